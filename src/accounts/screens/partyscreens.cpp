/*
 * Lets the user find, pick and add parties on the shared AccountsList cursor. A screen that wants
 * a party leaves a callback and itself with the list through pickParty; a pick closes the list and
 * then hands the row to the callback. Typing in the name or mobile box only notes that box and
 * restarts a timer, and flushSearch runs the waiting search, called by the timer or earlier by a
 * key. The new-party dialog runs modally, saves through Parties::open, asks for the cursor to show
 * the new party and returns its id, or nothing when left without saving.
 */
#include "partyscreens.h"

#include "accountsscreens.h"
#include "partycard.h"
#include "ui/boundcontrols.h"
#include "ui/fieldinput.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "listrows.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>

// ------------------------------------------------------------ TAccountsList2

TAccountsList2::TAccountsList2(QWidget* parent) : Screen(parent, Qt::Window)
{
    setupUi(this);
    for (QLineEdit* box : {Edit1, Edit2, Edit3})
        refuseNul(box);

    model_ = new DatasetModel(&sdata().AccountsList, this);
    model_->setColumns({{QStringLiteral("AccNo"), QStringLiteral("Acc #"), 70, {}, true},
                        {QStringLiteral("AccountName"), QStringLiteral("Customer Name"), 280, {}, true},
                        {QStringLiteral("mobile"), QStringLiteral("Mobile #"), 130, {}, true},
                        {QStringLiteral("acctypename"), QStringLiteral("Account Type"), 100, {}, true}});
    setUpGrid(DBGrid1, model_);

    pause_ = new QTimer(this);
    // Each key restarts the single shot, so keys at 0, 100 and 200 ms lead to one search at about
    // 350 ms.
    pause_->setSingleShot(true);
    pause_->setInterval(SearchPauseMs);
    connect(pause_, &QTimer::timeout, this, &TAccountsList2::flushSearch);
    connect(Edit1, &QLineEdit::textEdited, this, [this] {
        // Only one box can be waiting: typing in the other one within the pause replaces it, and
        // the earlier search is dropped.
        pending_ = Edit1;
        pause_->start();
    });
    connect(Edit2, &QLineEdit::textEdited, this, [this] {
        pending_ = Edit2;
        pause_->start();
    });
    connect(DBGrid1, &QTableView::doubleClicked, this, &TAccountsList2::DBGrid1DblClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TAccountsList2::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TAccountsList2::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TAccountsList2::BitBtn3Click);
}

TAccountsList2::~TAccountsList2() = default;

void TAccountsList2::pickFor(QWidget& opener, PartyTaker take)
{
    // Replaces the callback of an earlier caller that has not picked yet; only the latest opener
    // gets the party.
    take_ = std::move(take);
    opener_ = &opener;
    bringUpOver(*this, opener);
}

void pickParty(QWidget& opener, PartyTaker take)
{
    accountsList2().pickFor(opener, std::move(take));
}

Screen::MenuOpening TAccountsList2::fromMainMenu()
{
    // Drops a callback left by another screen, so a double click in a list opened from the menu
    // does not write into that screen.
    take_ = {};
    return MenuOpening::Modeless;
}

void TAccountsList2::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // Read again at each showing: balances have just been rebuilt, and
    // other workstations add parties.
    Dataset& list = sdata().AccountsList;
    guarded([&list] {
        if (list.isActive())
            list.refresh();
        else
            list.open();
    });
    Edit1->setFocus();
}

void TAccountsList2::search(const QString& filter)
{
    guarded([&filter] { ListRows::showOnly(sdata().AccountsList, filter); });
}

void TAccountsList2::flushSearch()
{
    pause_->stop();
    // Emptying pending_ here makes a second call harmless: it finds null and runs no search.
    QLineEdit* box = std::exchange(pending_, nullptr);
    if (box == Edit1)
        Edit1Change();
    else if (box == Edit2)
        Edit2Change();
}

void TAccountsList2::Edit1Change()
{
    search(Parties::nameFilter(Edit1->text()));
}

void TAccountsList2::Edit2Change()
{
    search(Parties::mobileFilter(Edit2->text()));
}

void TAccountsList2::Edit3KeyPress()
{
    // A waiting search runs first; left to the timer, it would change the rows after the number
    // had been located.
    flushSearch();
    guarded([this] { Parties::locateNumber(sdata().AccountsList, Edit3->text(), prompter()); });
}

void TAccountsList2::DBGrid1DblClick()
{
    if (!take_)
        return;
    // Read before close(), while the cursor is still on the chosen row.
    const auto picked = Parties::current(sdata().AccountsList);
    if (!picked)
        return;
    // Moved out before close(), because closeEvent clears take_. It also lets the callback open
    // the list again with pickParty, as the new take_ is not touched afterwards.
    PartyTaker take = std::exchange(take_, nullptr);
    const QPointer<QWidget> opener = opener_;
    close();
    // Tested after the close, as the callback may use its screen and must not run once that is
    // gone.
    if (opener)
        guarded([&] { take(*picked); });
}

void TAccountsList2::BitBtn1Click()
{
    // The waiting search is dropped and not run, since the boxes it would read are about to be
    // emptied.
    pause_->stop();
    pending_ = nullptr;
    for (QLineEdit* box : {Edit1, Edit2, Edit3})
        box->clear();
    // Called directly because clear() emits no textEdited, so emptying the boxes does not change
    // the filter.
    search(QString());
    addNewParty(Parties::NoKind);
    DBGrid1->setFocus();
}

void TAccountsList2::BitBtn2Click()
{
    // The card shows the cursor's current row, so without one it is not opened.
    if (Parties::current(sdata().AccountsList))
        bringUp(accountsList());
}

void TAccountsList2::BitBtn3Click()
{
    close();
}

void TAccountsList2::closeEvent(QCloseEvent* event)
{
    // Closed without a pick: the caller gets nothing.
    take_ = {};
    Screen::closeEvent(event);
}

bool TAccountsList2::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    const int k = keyOf(key);
    if (isEnter(k)) {
        if (receiver == Edit3) {
            Edit3KeyPress();
            return true;
        }
        if (receiver == DBGrid1) {
            DBGrid1DblClick();
            return true;
        }
        // Enter does not wait for the pause; with no search pending it does nothing more.
        if (receiver == Edit1 || receiver == Edit2) {
            flushSearch();
            return true;
        }
    }
    if (k == Qt::Key_Down && (receiver == Edit1 || receiver == Edit2)) {
        // Searching before the focus moves means the grid already holds the matching rows when the
        // user arrives there.
        flushSearch();
        DBGrid1->setFocus();
        return true;
    }
    return Screen::keyPreview(receiver, key);
}

// -------------------------------------------------------------- TAccount_Add

void fillChoices(QComboBox* box, const QList<Parties::Choice>& choices)
{
    QList<std::pair<qint64, QString>> entries;
    for (const Parties::Choice& c : choices)
        entries.append({c.id.toLongLong(), c.name});
    setChoices(box, entries);
}

TAccount_Add::TAccount_Add(QWidget* parent) : Screen(parent)
{
    setupUi(this);
    setModal(true);
    for (QLineEdit* box : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8})
        refuseNul(box);
    // The box itself enforces the limit: a pasted text of 120 characters is cut to 100.
    Edit1->setMaxLength(100);
    Edit2->setMaxLength(50);
    Edit3->setMaxLength(50);
    Edit5->setMaxLength(50);
    Edit6->setMaxLength(50);
    connect(BitBtn1, &QPushButton::clicked, this, &TAccount_Add::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TAccount_Add::BitBtn2Click);
}

TAccount_Add::~TAccount_Add() = default;

std::optional<qint64> TAccount_Add::addFor(Parties::Kind preset)
{
    if (preset == Parties::Supplier)
        AccTypeSupplier->setChecked(true);
    else if (preset == Parties::Customer)
        AccTypeCustomer->setChecked(true);
    // Without this, leaving the dialog would return the id of an earlier save.
    created_.reset();
    // Blocks until accept() or reject(); only a successful BitBtn1Click sets created_ in between.
    exec();
    return created_;
}

void TAccount_Add::fillLists()
{
    guarded([this] {
        Connection& c = sdata().VaredizovADO;
        fillChoices(DBLookupComboBox1, Parties::vatAreas(c));
        fillChoices(DBLookupComboBox2, Parties::areas(c));
        fillChoices(DBLookupComboBox3, Parties::salesmen(c));
        fillChoices(ComboBox1, Parties::currencies(c));
    });
}

void TAccount_Add::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    fillLists();
    Edit1->setFocus();
}

void TAccount_Add::BitBtn1Click()
{
    Parties::NewParty p;
    p.name = Edit1->text();
    p.address = Edit2->text();
    p.phone = Edit3->text();
    p.email = Edit4->text();
    p.trn = Edit5->text();
    p.whatsApp = Edit6->text();
    p.kind = AccTypeSupplier->isChecked() ? Parties::Supplier
        : AccTypeCustomer->isChecked()    ? Parties::Customer
                                          : Parties::NoKind;
    p.payment = PaymentTypeCash->isChecked() ? Parties::Cash
        : PaymentTypeCredit->isChecked()     ? Parties::Credit
                                             : Parties::NoPayment;
    p.areaTax = DBLookupComboBox1->currentData();
    p.areaId = DBLookupComboBox2->currentData();
    // An entry without an id leaves the name null as well, so the two are set together or not at
    // all.
    p.areaName = p.areaId.isValid() ? QVariant(DBLookupComboBox2->currentText()) : QVariant();
    p.salesmanId = DBLookupComboBox3->currentData();

    bool ok = false;
    // The C locale takes a point as the decimal sign whatever the machine's settings: "1500.50" is
    // read as 1500.5, while "1500,50" and an empty box are refused.
    p.balanceLimit = QLocale::c().toDouble(Edit7->text().trimmed(), &ok);
    if (!ok) {
        prompter().info(QStringLiteral("\"%1\" is not a number: type the balance limit as a number, 0 for none.").arg(Edit7->text()));
        Edit7->setFocus();
        return;
    }
    // Whole numbers only: "30" passes, "30.5" and an empty box do not. Both numbers are checked
    // before Parties::open, so a bad one stores nothing.
    p.dueDays = Edit8->text().trimmed().toInt(&ok);
    if (!ok) {
        prompter().info(QStringLiteral("\"%1\" is not a whole number: type the number of due days, 0 for none.").arg(Edit8->text()));
        Edit8->setFocus();
        return;
    }

    Parties::Refusal why = Parties::Refusal::None;
    std::optional<qint64> id;
    guarded([&] { id = Parties::open(sdata().VaredizovADO, p, prompter(), &why); });
    // No id means a refusal or a failure. The dialog stays open with its entries, and the focus
    // goes to the box to correct when the reason is known.
    if (!id) {
        if (why == Parties::Refusal::PhoneTaken)
            Edit3->setFocus();
        else if (why == Parties::Refusal::Name)
            Edit1->setFocus();
        return;
    }
    // Guarded apart from the save: the party is already stored, so a failure to show it must not
    // keep its id from the caller.
    guarded([&] { Parties::showParty(sdata().AccountsList, *id); });
    created_ = id;
    // Cleared only after a save. Edit6, Edit7, Edit8 and the radio buttons are not reset here and
    // keep their values.
    for (QLineEdit* box : {Edit1, Edit2, Edit5, Edit3, Edit4})
        box->clear();
    accept();
}

void TAccount_Add::BitBtn2Click()
{
    reject();
}

bool TAccount_Add::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    if (!isEnter(keyOf(key)))
        return Screen::keyPreview(receiver, key);
    // From Edit1, five presses of Enter reach BitBtn1 and a sixth saves; Edit6 leads straight to
    // the button.
    const std::pair<QWidget*, QWidget*> next[] = {{Edit1, Edit2}, {Edit2, Edit3}, {Edit3, Edit4},
                                                  {Edit4, Edit5}, {Edit5, BitBtn1}, {Edit6, BitBtn1}};
    for (const auto& [from, to] : next)
        if (receiver == from) {
            to->setFocus();
            return true;
        }
    if (receiver == BitBtn1) {
        BitBtn1Click();
        return true;
    }
    return Screen::keyPreview(receiver, key);
}

std::optional<qint64> addNewParty(Parties::Kind preset)
{
    return accountAdd().addFor(preset);
}
