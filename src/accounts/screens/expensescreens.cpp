/*
 * Runs two windows over datasets of the shared data module: the expense heads, and the VAT payment
 * sessions with their lines. Handlers pass the typed text or the current row to ExpenseHeads or
 * VatPayments, which do the work on the data. In the VAT window the signals of the session dataset
 * lead back to refresh(), which sets dates, locks and grid columns from the current session. Both
 * windows are created on first use, through the commands registered at the end.
 */
#include "expensescreens.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "expenseheads.h"
#include "latin1.h"
#include "mainmenu.h"
#include "screens.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"
#include "vatpayments.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {

QPointer<TExpancessentry> theExpancessentry;
QPointer<TVAT_Payment> theVatPayment;

} // namespace

TExpancessentry& expancessentry()
{
    return screenOnFirstUse(theExpancessentry);
}

TExpancessentry::TExpancessentry(QWidget* parent) : Screen(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    // The last value of a column makes it read-only, so heads are changed through add and delete,
    // not in the grid.
    listOf(DBGrid1, sdata().Expancess,
           {{s("ID"), s("ID"), 60, {}, true}, {s("name"), s("Expenses  Title"), 260, {}, true},
            {s("accountno"), s("accountno"), 80, {}, true}},
           this);
    connect(Edit1, &QLineEdit::textChanged, this, &TExpancessentry::Edit1Change);
    connect(DBGrid1, &QTableView::clicked, this, &TExpancessentry::DBGrid1CellClick);
    connect(Image2, &QToolButton::clicked, this, &TExpancessentry::Image2Click);
    connect(Edit4, &QLineEdit::returnPressed, this, &TExpancessentry::Image2Click);
    connect(Button1, &QPushButton::clicked, this, &TExpancessentry::Button1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
}

TExpancessentry::~TExpancessentry() = default;

Screen::MenuOpening TExpancessentry::fromMainMenu()
{
    // Edit1 is connected through textChanged, which also fires when code clears the box. Without
    // the block a search would run before the list is opened.
    Edit1->blockSignals(true);
    Edit1->clear();
    Edit1->blockSignals(false);
    guarded([] { ExpenseHeads::openList(sdata()); });
    return MenuOpening::Modeless;
}

void TExpancessentry::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    centreOnMainWindow(*this);
    Edit1->setFocus();
}

void TExpancessentry::closeEvent(QCloseEvent* event)
{
    // The dataset is shared through the data module, so the search is reset here and does not stay
    // on it after closing.
    guarded([] { ExpenseHeads::search(sdata(), QString()); });
    Screen::closeEvent(event);
}

void TExpancessentry::Edit1Change()
{
    guarded([&] { ExpenseHeads::search(sdata(), Edit1->text()); });
}

void TExpancessentry::DBGrid1CellClick()
{
    Dataset& heads = sdata().Expancess;
    // A field can be read only with a current row; otherwise the title is emptied.
    Expancessname->setText(heads.isActive() && !heads.isEmpty() ? heads.field(s("name")).asString() : QString());
}

void TExpancessentry::Image2Click()
{
    // The id stays 0 when add() throws. Only a positive id empties Edit4, so a name that was not
    // added remains there to be corrected.
    qint64 id = 0;
    guarded([&] { id = ExpenseHeads::add(sdata(), Edit4->text()); });
    if (id > 0)
        Edit4->clear();
    Edit4->setFocus();
}

void TExpancessentry::Button1Click()
{
    Dataset& heads = sdata().Expancess;
    if (!heads.isActive() || heads.isEmpty())
        return;
    // The id is taken from the current row first, and remove() works by that id and can ask
    // through the prompter.
    const qint64 head = heads.field(s("ID")).asInteger();
    guarded([&] { ExpenseHeads::remove(sdata(), head, prompter()); });
}

// ------------------------------------------------------------ TVAT_Payment

TVAT_Payment& vatPayment()
{
    return screenOnFirstUse(theVatPayment);
}

TVAT_Payment::TVAT_Payment(QWidget* parent) : Screen(parent, Qt::Window)
{
    setupUi(this);
    DataModule& dm = sdata();
    // Only the model is attached here. Its columns are set in refresh(), because their read-only
    // flag depends on whether the session is posted.
    lines_ = new DatasetModel(&dm.VAT_Expences, this);
    setUpGrid(DBGrid1, lines_);
    bindField(RefID, &dm.Vat_Exp_Main, s("RefID"));
    bindMoney(VatAmount, &dm.Vat_Exp_Main, s("VatAmount"));
    bindLookup(PaidFrom, &dm.Vat_Exp_Main, s("PaidFrom"));
    // activated fires only when the user picks an entry, so filling the list or moving to another
    // session does not write an account back.
    connect(PaidFrom, &QComboBox::activated, this, [this](int index) {
        const qint64 account = PaidFrom->itemData(index).toLongLong();
        guarded([&] { VatPayments::choosePaidFrom(sdata(), account); });
        refresh();
    });
    for (QDateEdit* box : {DateFrom, DateTo})
        connect(box, &QDateEdit::editingFinished, this, [this] {
            // editingFinished also fires when a box merely loses focus. Comparing with the dates
            // last read from the session avoids a write then: with 1 to 31 January shown, tabbing
            // through does nothing, while changing the end to 28 January calls setDates().
            if (DateFrom->date() == dateShown_.first && DateTo->date() == dateShown_.second)
                return;
            guarded([&] { VatPayments::setDates(sdata(), DateFrom->date(), DateTo->date()); });
            refresh();
        });
    const std::pair<QToolButton*, VatPayments::Move> moves[] = {{NavFirst, VatPayments::Move::First},
                                                                {NavPrior, VatPayments::Move::Prior},
                                                                {NavNext, VatPayments::Move::Next},
                                                                {NavLast, VatPayments::Move::Last}};
    // The init capture copies the move into the lambda; a structured binding cannot be captured by
    // its plain name before C++20.
    for (const auto& [button, to] : moves)
        connect(button, &QToolButton::clicked, this, [this, to = to] {
            guarded([&] { VatPayments::move(sdata(), to); });
        });
    // Moving to another session, reloading and changing a row all end in refresh(), which is why
    // the navigation buttons do not call it themselves.
    connect(&dm.Vat_Exp_Main, &Dataset::currentChanged, this, &TVAT_Payment::refresh);
    connect(&dm.Vat_Exp_Main, &Dataset::reset, this, &TVAT_Payment::refresh);
    connect(&dm.Vat_Exp_Main, &Dataset::rowChanged, this, &TVAT_Payment::refresh);
    connect(BitBtn3, &QPushButton::clicked, this, &TVAT_Payment::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TVAT_Payment::BitBtn2Click);
    connect(Button4, &QPushButton::clicked, this, &TVAT_Payment::Button4Click);
    connect(Button3, &QPushButton::clicked, this, &TVAT_Payment::Button3Click);
    connect(Button7, &QPushButton::clicked, this, &TVAT_Payment::Button7Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
}

TVAT_Payment::~TVAT_Payment() = default;

// Gives 0 when there is no current session; posting and opening again stop on that value.
qint64 TVAT_Payment::session() const
{
    Dataset& sessions = sdata().Vat_Exp_Main;
    return sessions.isActive() && !sessions.isEmpty() ? sessions.field(s("RefID")).asInteger() : 0;
}

Screen::MenuOpening TVAT_Payment::fromMainMenu()
{
    guarded([] {
        VatPayments::openSessions(sdata());
    });
    guarded([&] { setChoices(PaidFrom, VatPayments::paidFromChoices(sdata().VaredizovADO)); });
    refresh();
    return MenuOpening::Modeless;
}

// The dates and the grid follow the session: a posted one is read-only.
void TVAT_Payment::refresh()
{
    Dataset& sessions = sdata().Vat_Exp_Main;
    // The order of the tests matters: save1 is read only if a session row exists. The value 1
    // means posted.
    const bool any = sessions.isActive() && !sessions.isEmpty();
    const bool posted = any && sessions.field(s("save1")).asInteger() == 1;
    dateShown_ = {any ? sessions.field(s("DateFrom")).value().toDate() : QDate(),
                  any ? sessions.field(s("DateTo")).value().toDate() : QDate()};
    for (auto [box, date] : {std::pair{DateFrom, dateShown_.first}, std::pair{DateTo, dateShown_.second}}) {
        // Filling or disabling a box could otherwise come back as a finished edit and start
        // another write. The blocker ends with each turn of the loop.
        const QSignalBlocker quiet(box);
        // QDateEdit ignores an invalid date and would keep showing the previous session's, so
        // today stands in for a missing one.
        box->setDate(date.isValid() ? date : QDate::currentDate());
        box->setEnabled(any && !posted);
    }
    PaidFrom->setEnabled(any && !posted);
    // A posted session is locked twice: the grid starts no editor, and the columns below carry the
    // read-only flag.
    DBGrid1->setEditTriggers(posted ? QAbstractItemView::NoEditTriggers
                                    : QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                          | QAbstractItemView::EditKeyPressed);
    lines_->setColumns({{s("date"), s("Date"), 100, masked("dd/mm/yyyy"), posted},
                        {s("docref"), s("Ref No"), 100, {}, posted},
                        {s("supliername"), s("Supplier Name"), 180, {}, posted},
                        {s("amount"), s("VAT Amount"), 100, masked("#.00"), posted},
                        {s("trn"), s("TRN"), 120, {}, posted},
                        {s("description"), s("Description"), 180, {}, posted}});
}

void TVAT_Payment::BitBtn3Click()
{
    guarded([] { VatPayments::newSession(sdata()); });
    refresh();
}

void TVAT_Payment::BitBtn2Click()
{
    bool added = false;
    guarded([&] { added = VatPayments::addLine(sdata()); });
    // The cursor goes to the last row, column 1 ("Ref No"), past the date: with three lines that
    // is row index 2. If nothing was added it stays where it was.
    if (added) {
        DBGrid1->setFocus();
        DBGrid1->setCurrentIndex(lines_->index(lines_->rowCount() - 1, 1));
    }
}

void TVAT_Payment::Button4Click()
{
    guarded([] { VatPayments::deleteLine(sdata()); });
}

void TVAT_Payment::Button3Click()
{
    const qint64 id = session();
    if (id <= 0)
        return;
    // The order counts: the open cell editor is committed first, then the line is stored, then the
    // session is posted, so the value just typed is part of the posting. An exception from
    // storeLine() skips post().
    commitCellEditor(DBGrid1, QApplication::focusWidget());
    guarded([&] {
        VatPayments::storeLine(sdata());
        VatPayments::post(sdata().VaredizovADO, id, VatPayments::currentYear(sdata()), prompter());
        sdata().Vat_Exp_Main.refresh();
    });
    refresh();
}

void TVAT_Payment::Button7Click()
{
    const qint64 id = session();
    if (id <= 0)
        return;
    guarded([&] {
        VatPayments::unpost(sdata().VaredizovADO, id, prompter());
        // The session row is read again so that refresh() sees the new save1 and unlocks the
        // controls.
        sdata().Vat_Exp_Main.refresh();
    });
    refresh();
}

// Enter in the grid stores the line being typed.
bool TVAT_Payment::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // While a cell is being edited the key goes to the editor, a descendant of the grid, so the
    // grid's own pointer is not enough to test.
    if (enter && (receiver == DBGrid1 || DBGrid1->isAncestorOf(receiver))) {
        commitCellEditor(DBGrid1, receiver);
        guarded([] { VatPayments::storeLine(sdata()); });
        return true;
    }
    return Screen::keyPreview(receiver, key);
}

void TVAT_Payment::closeEvent(QCloseEvent* event)
{
    // The current line is stored before the base class handles the close, so leaving the window
    // does not need Enter first.
    guarded([] { VatPayments::storeLine(sdata()); });
    Screen::closeEvent(event);
}

void registerExpenseCommands()
{
    // The lambdas put off creating each window until its command is first chosen.
    MainMenu::registerCommand(s("ExpancessEntry1"), [] { expancessentry().showFromMainMenu(); });
    MainMenu::registerCommand(s("VATPaymentsExpencess1"), [] { vatPayment().showFromMainMenu(); });
}
