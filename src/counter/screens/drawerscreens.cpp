/*
 * Runs two cash drawer screens: one has the logged-in user take over another user's drawer, the
 * other sets up a drawer report by user and dates. The first goes from the user list through
 * CashDrawers::choose to CashDrawers::takeOver, carrying the chosen user in from_ and fromName_
 * between the steps. Both work on the shared data module, so closing the transfer screen also
 * calls CashDrawers::forget.
 */
#include "drawerscreens.h"

#include "cashdrawers.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "latin1.h"
#include "mainmenu.h"
#include "screens/userchoices.h"
#include "screens.h"
#include "session.h"
#include "ui/grids.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>

namespace {

QPointer<TUsertousercash> theUsertousercash;
QPointer<TCash_Report_Menu> theCashReportMenu;

} // namespace

TUsertousercash& usertousercash()
{
    return screenOnFirstUse(theUsertousercash);
}

TCash_Report_Menu& cashReportMenu()
{
    return screenOnFirstUse(theCashReportMenu);
}

// ------------------------------------------------------------ TUsertousercash

TUsertousercash::TUsertousercash(QWidget* parent) : Screen(parent, Qt::Window)
{
    setupUi(this);
    DataModule& dm = sdata();
    listOf(DBGrid1, dm.Cash_Tran,
           {{s("Date"), s("Date"), 90, masked("dd/mm/yyyy"), true},
            {s("Description"), s("Description"), 220, {}, true},
            {s("Refno"), s("Refno"), 80, {}, true},
            {s("DR"), s("DR"), 90, masked("#.00"), true},
            {s("CR"), s("CR"), 90, masked("#.00"), true}},
           this);
    listOf(DBGrid2, dm.Users, {{s("User_Name"), s("User Name"), 260, {}, true}}, this);
    connect(Label1, &QLabel::linkActivated, this, &TUsertousercash::Label1Click);
    connect(DBGrid2, &QTableView::doubleClicked, this, &TUsertousercash::DBGrid2DblClick);
    // Lets the keyboard choose a user as the double click does.
    connect(DBGrid2, &QTableView::activated, this, &TUsertousercash::DBGrid2DblClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TUsertousercash::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
}

TUsertousercash::~TUsertousercash() = default;

Screen::MenuOpening TUsertousercash::fromMainMenu()
{
    // The screen object is kept between openings, so the last choice is wiped first; with from_ at
    // 0, BitBtn1Click does nothing until a user is chosen.
    from_ = 0;
    fromName_.clear();
    Label2->clear();
    Label4->setText(Session::userName());
    Label6->clear();
    showChosen(false);
    Label1Click();
    return MenuOpening::Modeless;
}

// Swaps the user box for the drawer's rows. After a finished takeover BitBtn1Click hides the rows
// as well, so neither is visible then.
void TUsertousercash::showChosen(bool shown)
{
    DBGrid1->setVisible(shown);
    GroupBox1->setVisible(!shown);
}

void TUsertousercash::Label1Click()
{
    guarded([] {
        // Users added since on other workstations are offered too.
        Dataset& users = sdata().Users;
        if (users.isActive())
            users.refresh();
        else
            users.open();
    });
    showChosen(false);
    DBGrid2->setFocus();
}

void TUsertousercash::DBGrid2DblClick()
{
    Dataset& users = sdata().Users;
    if (!users.isActive() || users.isEmpty())
        return;
    const qint64 user = users.field(s("User_Id")).asInteger();
    const QString name = users.field(s("User_Name")).asString();
    double balance = 0;
    // from_ and the labels change only once the drawer could be chosen; a failure keeps the
    // earlier choice and the user box on screen.
    if (!guarded([&] { balance = CashDrawers::choose(sdata(), user); }))
        return;
    from_ = user;
    fromName_ = name;
    Label2->setText(name);
    Label4->setText(Session::userName());
    // Fifteen significant digits without padding zeros: a balance of 250.50 shows as 250.5 where
    // the locale uses a decimal point.
    Label6->setText(QLocale().toString(balance, 'g', 15));
    showChosen(true);
    BitBtn1->setFocus();
}

void TUsertousercash::BitBtn1Click()
{
    if (from_ <= 0)
        return;
    // Starts as Stopped, so a takeOver that fails inside guarded leaves the screen as it was.
    CashDrawers::Result r = CashDrawers::Result::Stopped;
    guarded([&] { r = CashDrawers::takeOver(sdata().VaredizovADO, from_, fromName_, Session::userId(), prompter()); });
    if (r == CashDrawers::Result::Done) {
        DBGrid1->hide();
        // Choosing the same drawer again yields its balance after the transfer.
        guarded([&] { Label6->setText(QLocale().toString(CashDrawers::choose(sdata(), from_), 'g', 15)); });
    }
}

void TUsertousercash::closeEvent(QCloseEvent* event)
{
    guarded([] { CashDrawers::forget(sdata()); });
    Screen::closeEvent(event);
}

// ------------------------------------------------------------ TCash_Report_Menu

TCash_Report_Menu::TCash_Report_Menu(QWidget* parent)
    : ReportScreen(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setupUi(this);
    setUpReport({.from = DateTimePicker1, .to = DateTimePicker2, .options = {CheckBox1, CheckBox2}, .preview = BitBtn2,
                 .exit = BitBtn1},
                [] { return std::make_unique<CashDrawerReport>(sdata()); });
    connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        // The user's id is the combo box item's data; with no item selected it converts to 0. The
        // cast relies on the factory above making a CashDrawerReport.
        guarded([&] { static_cast<CashDrawerReport&>(menu()).chooseUser(DBLookupComboBox1->currentData().toLongLong()); });
    });
}

TCash_Report_Menu::~TCash_Report_Menu() = default;

Screen::MenuOpening TCash_Report_Menu::fromMainMenu()
{
    guarded([this] { showUsers(DBLookupComboBox1); });
    return ReportScreen::fromMainMenu();
}

// ------------------------------------------------------------ the menu

void registerDrawerCommands()
{
    MainMenu::registerCommand(s("UsertoUserTransfer1"), [] { usertousercash().showFromMainMenu(); });
    MainMenu::registerCommand(s("Cash3"), [] { cashReportMenu().showFromMainMenu(); });
    MainMenu::registerCommand(s("POSCashReport1"), [] { cashReportMenu().showFromMainMenu(); });
}
