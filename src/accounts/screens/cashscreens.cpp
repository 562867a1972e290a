/*
 * Three cash screens: the file of cash accounts with its cheque layout, the deposit of counter
 * cash into an account, and the menu of the cash account reports. The screens keep to the controls
 * and pass the work to CashAccounts, Vouchers, Maintenance and CashAccountReport, mostly inside
 * guarded. Each is reached through an accessor that creates it on first use, and
 * registerCashCommands ties them, with two cheque screens, to the main menu.
 */
#include "cashscreens.h"

#include "cashaccountreport.h"
#include "cashaccounts.h"
#include "chequescreens.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "latin1.h"
#include "mainmenu.h"
#include "maintenance.h"
#include "output.h"
#include "screens.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QIntValidator>
#include <QPointer>

namespace {

QPointer<TCashAccount> theCashAccount;
QPointer<TCashtransfer> theCashtransfer;
QPointer<TCash_Accounts_Menu> theCashAccountsMenu;

} // namespace

TCashAccount& cashAccount()
{
    return screenOnFirstUse(theCashAccount);
}

TCash_Accounts_Menu& cashAccountsMenu()
{
    return screenOnFirstUse(theCashAccountsMenu);
}

TCashtransfer& cashtransfer()
{
    return screenOnFirstUse(theCashtransfer);
}

// ------------------------------------------------------------ TCashAccount

TCashAccount::TCashAccount(QWidget* parent) : Screen(parent, Qt::Window)
{
    setupUi(this);
    Dataset* accounts = &sdata().Cashaccounts;
    // The code ties the account to the ledger and the balance is rebuilt
    // from it: neither is typed here.
    listOf(DBGrid1, *accounts,
           {{s("accno"), s("Code"), 70, {}, true},
            {s("accountname"), s("Name"), 260, {}, true},
            {s("Balance"), s("Balance"), 110, masked("#.##"), true}},
           this);
    // Each box edits one cheque layout field of the current cash account; the pairs here are the
    // only link between the box names and the fields.
    const std::pair<QLineEdit*, const char*> positions[] = {
        {DBEdit1, "datetop"},       {DBEdit2, "Datelet"},      {DBEdit3, "amounttexttop"}, {DBEdit4, "amountextlet"},
        {DBEdit5, "accnametop"},    {DBEdit6, "accnameleft"},  {DBEdit7, "amounttop"},     {DBEdit8, "amountlet"}};
    for (const auto& [box, field] : positions) {
        // Whole numbers from 0 to 99999 only; the box owns its validator and deletes it.
        box->setValidator(new QIntValidator(0, 99999, box));
        bindField(box, accounts, QString::fromLatin1(field));
    }
    bindField(DBText1, accounts, s("accountname"));
    connect(Image2, &QToolButton::clicked, this, &TCashAccount::Image2Click);
    connect(Edit4, &QLineEdit::returnPressed, this, &TCashAccount::Image2Click);
    connect(SearchBox1, &QLineEdit::textChanged, this, &TCashAccount::SearchBox1Change);
    connect(BitBtn5, &QPushButton::clicked, this, &TCashAccount::BitBtn5Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
}

TCashAccount::~TCashAccount() = default;

// The accounts are opened with their totals before the window is shown. closeEvent closes the file
// again, so the two belong together.
Screen::MenuOpening TCashAccount::fromMainMenu()
{
    guarded([] { CashAccounts::openWithTotals(sdata()); });
    Edit4->setFocus();
    return MenuOpening::Modeless;
}

void TCashAccount::Image2Click()
{
    // With no id above 0 the typed name stays in the box to be corrected; the focus returns there
    // either way, ready for the next name.
    qint64 id = 0;
    guarded([&] { id = CashAccounts::add(sdata(), Edit4->text(), prompter()); });
    if (id > 0)
        Edit4->clear();
    Edit4->setFocus();
}

void TCashAccount::SearchBox1Change()
{
    guarded([&] { CashAccounts::search(sdata(), SearchBox1->text()); });
}

void TCashAccount::BitBtn5Click()
{
    guarded([] { CashAccounts::resetChequeLayout(sdata()); });
}

void TCashAccount::closeEvent(QCloseEvent* event)
{
    guarded([] { CashAccounts::closeFile(sdata()); });
    // Clearing a box that holds text emits textChanged, so SearchBox1Change runs here too, with an
    // empty text.
    SearchBox1->clear();
    Screen::closeEvent(event);
}

// ------------------------------------------------------------ TCashtransfer

TCashtransfer::TCashtransfer(QWidget* parent) : Screen(parent, Qt::Window)
{
    setupUi(this);
    connect(BitBtn1, &QPushButton::clicked, this, &TCashtransfer::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
}

TCashtransfer::~TCashtransfer() = default;

// The account list and the available cash are read again at each showing, so accounts added since
// then appear.
void TCashtransfer::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    DateTimePicker1->setDate(QDate::currentDate());
    DBLookupComboBox1->clear();
    guarded([&] {
        for (const Vouchers::CashAccount& a : Vouchers::cashAccounts(sdata().VaredizovADO))
            DBLookupComboBox1->addItem(a.name, a.id);
        Edit3->setText(CashAccounts::availableCash(sdata()));
    });
    // Qt makes the first item added to an empty list current. Taking that choice away means a
    // deposit cannot go to the first account just because nobody chose one.
    DBLookupComboBox1->setCurrentIndex(-1);
    DateTimePicker1->setFocus();
}

void TCashtransfer::BitBtn1Click()
{
    // With no account chosen currentData is an invalid QVariant, which reads as id 0.
    const CashAccounts::Deposit d{DateTimePicker1->date(), DBLookupComboBox1->currentData().toLongLong(), Edit1->text(),
                                  Edit2->text()};
    // Starts as Stopped, so a deposit that ends without returning a result is not taken for a
    // stored one and the typed boxes are kept.
    Vouchers::Result done = Vouchers::Result::Stopped;
    guarded([&] { done = CashAccounts::deposit(sdata().VaredizovADO, d, prompter()); });
    if (done != Vouchers::Result::Done)
        return;
    // Only the two typed boxes are emptied; the date and the account stay for a further deposit.
    Edit1->clear();
    Edit2->clear();
    // What is left in the counter cash after the deposit.
    guarded([&] { Edit3->setText(CashAccounts::availableCash(sdata())); });
}

// ------------------------------------------------------------ TCash_Accounts_Menu

TCash_Accounts_Menu::TCash_Accounts_Menu(QWidget* parent) : ReportScreen(parent, Qt::Window)
{
    setupUi(this);
    setUpReport({.from = DateTimePicker1, .to = DateTimePicker2, .kinds = RadioGroup1, .preview = BitBtn1, .exit = BitBtn2},
                [] { return std::make_unique<CashAccountReport>(sdata()); });
    // This also fires while fillAccounts rebuilds the list. With the second of three accounts
    // chosen, clear passes 0 to choose, the first item added passes the first id, and the final
    // setCurrentIndex passes the second id, so the report ends on the account shown. The cast
    // holds because the factory given to setUpReport makes a CashAccountReport.
    connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        guarded([&] { static_cast<CashAccountReport&>(menu()).choose(DBLookupComboBox1->currentData().toLongLong()); });
    });
}

TCash_Accounts_Menu::~TCash_Accounts_Menu() = default;

void TCash_Accounts_Menu::showEvent(QShowEvent* event)
{
    ReportScreen::showEvent(event);
    fillAccounts();
    DBLookupComboBox1->setFocus();
}

void TCash_Accounts_Menu::fillAccounts()
{
    // Remembered before the list is emptied, so that a new showing keeps the account chosen
    // earlier.
    const QVariant chosen = DBLookupComboBox1->currentData();
    DBLookupComboBox1->clear();
    guarded([&] {
        for (const Vouchers::CashAccount& a : Vouchers::cashAccounts(sdata().VaredizovADO))
            DBLookupComboBox1->addItem(a.name, a.id);
    });
    // findData gives -1 for an account no longer in the list, and max turns that into 0, the first
    // account.
    DBLookupComboBox1->setCurrentIndex(std::max(0, DBLookupComboBox1->findData(chosen)));
}

// Previews the totals of the cash accounts without showing this window. The totals are updated
// first because the report would otherwise be built before they are brought up to date. The
// request carries only its kind, so the dates and the account in the window's controls are not put
// into it.
void TCash_Accounts_Menu::previewTotals()
{
    guarded([&] {
        Maintenance::updateCashAccountTotals(sdata());
        ReportRequest request;
        request.kind = CashAccountReport::Total;
        previewReport(menu().report(request));
    });
}

// ------------------------------------------------------------ the menu

void registerCashCommands()
{
    MainMenu::registerCommand(s("CashFile1"), [] { cashAccount().showFromMainMenu(); });
    MainMenu::registerCommand(s("cash1"), [] { cashtransfer().showFromMainMenu(); });
    MainMenu::registerCommand(s("ChecksTransaction1"), [] { cechkTans().showFromMainMenu(); });
    MainMenu::registerCommand(s("ChecksWithDraw1"), [] { cheksInfo().showFromMainMenu(); });
    MainMenu::registerCommand(s("CashAccount1"), [] { cashAccountsMenu().showFromMainMenu(); });
    // Uses the same screen object as CashAccount1, created here if need be, but only for its
    // report.
    MainMenu::registerCommand(s("CashAccountsSummary1"), [] { cashAccountsMenu().previewTotals(); });
}
