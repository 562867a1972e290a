/*
 * Edits one party on a card and imports parties from a workbook in a second dialog. The card's
 * controls are bound to the shared AccountsList cursor, so the card shows whatever row that cursor
 * is on, including after another screen has moved it. Since the cursor's state can change outside
 * the card, a timer polls it while the card is shown and sets the buttons to match. Showing the
 * card fills the drop-downs and starts the timer; closing it stops the timer, ends the work on the
 * cursor and locks the contact block again.
 */
#include "partycard.h"

#include "parties.h"
#include "partyscreens.h"
#include "ui/boundcontrols.h"
#include "ui/fieldinput.h"
#include "ui/widgets.h"

#include "datamodule.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>

namespace {

Dataset& parties()
{
    return sdata().AccountsList;
}

bool editing(const Dataset& ds)
{
    // A new row that is not yet saved counts as being edited too.
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

} // namespace

// ------------------------------------------------------------- TAccountsList

TAccountsList::TAccountsList(QWidget* parent) : Screen(parent, Qt::Window)
{
    setupUi(this);
    Dataset& list = parties();
    const std::pair<QLineEdit*, const char*> boxes[] = {
        {DBEdit1, "AccNo"},        {DBEdit2, "AccountName"},       {DBEdit3, "Address"},       {DBEdit4, "Phone"},
        {DBEdit5, "Trnnumber"},    {DBEdit6, "mobile"},            {DBEdit7, "emailaddress"},  {DBEdit8, "WhatsAppNo"},
        {DBEdit9, "ShipmentAdddress"}, {DBEdit10, "username"},     {DBEdit11, "balancelimet"}, {DBEdit12, "duedays"},
        {DBEdit13, "netbalance"},  {DBEdit14, "dr"},               {DBEdit15, "cr"},           {DBEdit16, "DiscountPer"},
    };
    for (const auto& [box, field] : boxes)
        bindField(box, &list, QString::fromLatin1(field));
    bindLookup(DBLookupComboBox1, &list, QStringLiteral("areyaid"), QStringLiteral("areyaname"));
    bindLookup(DBLookupComboBox2, &list, QStringLiteral("CurrencyID"), QStringLiteral("CurrencyName"));
    bindLookup(DBLookupComboBox3, &list, QStringLiteral("salesmanid"), QStringLiteral("salesmanname"));
    bindLookup(DBLookupComboBox4, &list, QStringLiteral("AreaTax"));

    auto* kinds = new QButtonGroup(this);
    // The ids are given by hand, because a QButtonGroup otherwise hands out negative ones from -2
    // down.
    kinds->addButton(DBRadioGroup1_1, 1);
    kinds->addButton(DBRadioGroup1_2, 2);
    bindRadios(kinds, &list, QStringLiteral("AccTpey"));
    auto* payments = new QButtonGroup(this);
    payments->addButton(DBRadioGroup2_0, 0);
    payments->addButton(DBRadioGroup2_1, 1);
    bindRadios(payments, &list, QStringLiteral("PaymentType"));
    auto* prices = new QButtonGroup(this);
    // The buttons are found by object name, DBRadioGroup3_0 to DBRadioGroup3_6, with the number at
    // the end as the id. Renaming one in the form still compiles, but findChild then returns null.
    for (int id = 0; id <= 6; ++id)
        prices->addButton(findChild<QRadioButton*>(QStringLiteral("DBRadioGroup3_%1").arg(id)), id);
    bindRadios(prices, &list, QStringLiteral("pricetype"));

    // The contact block stays locked until BitBtn4Click opens it; a finished save or closing the
    // card locks it again.
    GroupBox1->setEnabled(false);
    DBEdit1->installEventFilter(this);

    connect(BitBtn1, &QPushButton::clicked, this, &TAccountsList::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TAccountsList::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TAccountsList::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TAccountsList::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TAccountsList::BitBtn5Click);
    connect(Button1, &QPushButton::clicked, this, &TAccountsList::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAccountsList::Button2Click);
    connect(NavFirst, &QPushButton::clicked, this, [this] { guarded([] { parties().first(); }); });
    connect(NavPrior, &QPushButton::clicked, this, [this] { guarded([] { parties().prior(); }); });
    connect(NavNext, &QPushButton::clicked, this, [this] { guarded([] { parties().next(); }); });
    connect(NavLast, &QPushButton::clicked, this, [this] { guarded([] { parties().last(); }); });

    // Only created here: showEvent starts it and closeEvent stops it, so a hidden card does not
    // poll the cursor.
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &TAccountsList::Timer1Timer);
}

TAccountsList::~TAccountsList() = default;

void TAccountsList::fillLists()
{
    // The four reads share one guarded call, so if one throws, the boxes after it keep their
    // former choices.
    guarded([this] {
        Connection& c = sdata().VaredizovADO;
        fillChoices(DBLookupComboBox1, Parties::areas(c));
        fillChoices(DBLookupComboBox2, Parties::currencies(c));
        fillChoices(DBLookupComboBox3, Parties::salesmen(c));
        fillChoices(DBLookupComboBox4, Parties::vatAreas(c));
    });
}

void TAccountsList::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    fillLists();
    // Run once by hand, or the buttons would show a stale state until the first tick 100 ms later.
    Timer1Timer();
    timer_->start();
}

void TAccountsList::Timer1Timer()
{
    Dataset& list = parties();
    const bool inEdit = editing(list);
    BitBtn1->setEnabled(!inEdit);
    BitBtn3->setEnabled(inEdit);
    DBNavigator1->setVisible(!inEdit);
    // The order of the tests matters: the field is read only once the cursor is known to be open
    // and to have a row. A row with account number 1205 locks the account type; one with number 0,
    // or an empty list, leaves it open.
    const bool numbered = list.isActive() && !list.isEmpty() && list.field(QStringLiteral("AccNo")).asInteger() > 0;
    DBRadioGroup1->setEnabled(!numbered);
}

void TAccountsList::BitBtn1Click()
{
    // addNewParty runs a modal event loop in which the timer would go on firing, so polling pauses
    // until the dialog is closed.
    timer_->stop();
    guarded([] { Parties::listAll(parties()); });
    // The returned id is not needed: after a save the dialog has itself asked for the shared
    // cursor to show the new party, and the bound controls follow.
    addNewParty(Parties::NoKind);
    timer_->start();
}

void TAccountsList::BitBtn2Click()
{
    guarded([&] { Parties::removeCurrent(parties(), prompter()); });
}

void TAccountsList::BitBtn3Click()
{
    // Locks the block only if the save went through and the cursor has left its edit state;
    // otherwise the fields stay open for correction.
    if (guarded([] { Parties::saveCard(parties()); }) && !editing(parties()))
        GroupBox1->setEnabled(false);
}

void TAccountsList::BitBtn4Click()
{
    // Enabled first, because a disabled widget cannot take the focus.
    GroupBox1->setEnabled(true);
    DBEdit2->setFocus();
}

void TAccountsList::BitBtn5Click()
{
    close();
}

void TAccountsList::Button1Click()
{
    guarded([this] { Parties::updateAreas(parties(), prompter()); });
}

void TAccountsList::Button2Click()
{
    guarded([this] { Parties::findMissingAccount(parties(), prompter()); });
}

bool TAccountsList::eventFilter(QObject* watched, QEvent* event)
{
    // A double click opens the account number for typing until closeEvent makes it read-only
    // again. The event is still passed on, so the box handles it as usual.
    if (watched == DBEdit1 && event->type() == QEvent::MouseButtonDblClick)
        DBEdit1->setReadOnly(false);
    return Screen::eventFilter(watched, event);
}

bool TAccountsList::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    if (!isEnter(keyOf(key)))
        return Screen::keyPreview(receiver, key);
    // Enter walks this chain: from DBEdit2, four presses reach BitBtn3 and a fifth saves. A
    // receiver not listed here falls through to the base class.
    const std::pair<QWidget*, QWidget*> next[] = {{DBEdit2, DBEdit3}, {DBEdit3, DBEdit4}, {DBEdit4, DBEdit5}, {DBEdit5, BitBtn3}};
    for (const auto& [from, to] : next)
        if (receiver == from) {
            to->setFocus();
            return true;
        }
    if (receiver == BitBtn3) {
        BitBtn3Click();
        return true;
    }
    return Screen::keyPreview(receiver, key);
}

void TAccountsList::closeEvent(QCloseEvent* event)
{
    // Stopped first, so that no tick reads the cursor while closeCard works on it or afterwards.
    timer_->stop();
    // The result is not looked at: the card locks and closes even if this fails.
    guarded([] { Parties::closeCard(parties()); });
    GroupBox1->setEnabled(false);
    DBEdit1->setReadOnly(true);
    Screen::closeEvent(event);
}

// ------------------------------------------------------------ TImportAccList

TImportAccList::TImportAccList(QWidget* parent) : Screen(parent), folder(QDir::currentPath())
{
    setupUi(this);
    connect(BitBtn1, &QPushButton::clicked, this, &TImportAccList::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TImportAccList::BitBtn2Click);
}

TImportAccList::~TImportAccList() = default;

void TImportAccList::BitBtn1Click()
{
    // With neither button checked the import runs with NoKind.
    const Parties::Kind kind = RadioCustomers->isChecked() ? Parties::Customer
        : RadioSuppliers->isChecked()                      ? Parties::Supplier
                                                           : Parties::NoKind;
    // Stays 0 if the import throws, which keeps the dialog open for another try.
    int imported = 0;
    guarded([&] {
        // filePath joins the two parts, so a folder "C:/data" gives "C:/data/Accounts List.xls".
        imported = Parties::importSheet(sdata().VaredizovADO, QDir(folder).filePath(QStringLiteral("Accounts List.xls")),
                                        kind, prompter());
        // The import writes through the connection and not through the shared cursor, so an open
        // cursor has to be read again to show the new parties. Should that fail, imported is
        // already set and the dialog still closes.
        if (imported > 0)
            Parties::rereadIfOpen(parties());
    });
    if (imported > 0)
        close();
}

void TImportAccList::BitBtn2Click()
{
    close();
}
