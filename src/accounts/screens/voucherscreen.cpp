/*
 * Edits receipts, payments and journal vouchers on one form, with the kind deciding the columns,
 * captions and buttons. The voucher's rules live in the Voucher object; the screen sends changes
 * to it through act or guarded and copies its state back into the controls in followState. Some
 * header boxes are bound to the dataset, while the dates, payment type and cash account go through
 * headerValue. The following_ flag keeps those two directions from feeding each other. Lines are
 * typed in a loop: search for an account, add it, enter its amount, then return to the search.
 */
#include "voucherscreen.h"

#include "cheques.h"

#include "costcentrescreens.h"
#include "datamodule.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "latin1.h"
#include "report.h"
#include "screens.h"
#include "cashrecivesalesinvoices.h"
#include "voucherlist.h"
#include "ui/boundcontrols.h"
#include "ui/droppanel.h"
#include "ui/grids.h"
#include "ui/widgets.h"
#include "ui/windowrequests.h"
#include "voucherprint.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

using namespace Vouchers;

namespace {

// The wait in milliseconds after the last keystroke before the accounts are searched. Letters
// typed at 0, 100 and 200 ms give a single search at 450 ms, because each one restarts the timer.
const int SearchPauseMs = 250;

} // namespace

VoucherScreen::VoucherScreen(Kind kind, QWidget* parent)
    : DocumentScreen(parent, Qt::Window), kind_(kind), voucher_(std::make_unique<Voucher>(sdata(), kind, prompter())),
      accounts_(std::make_unique<AccountChoices>(sdata()))
{
    setupUi(this);
    attach(*voucher_);
    DataModule& dm = sdata();
    Dataset& header = headerOf(dm, kind);
    Dataset& lines = linesOf(dm, kind);
    setCaptions();

    // ------------------------------------------------ lines
    auto money = masked("#,##0.00");
    auto day = masked("dd/mm/yyyy");
    linesModel_ = new DatasetModel(&lines, this);
    // These two columns come first for all kinds. amountColumn and gridEnter use fixed column
    // numbers, so a change in the order here has to be carried over to them.
    QList<DatasetModel::Column> cols{{s("Accounts_id"), s("Account No."), 80, {}, true},
                                     {s("AccName"), s("Account Title"), 220, {}, true}};
    switch (kind) {
    case Kind::Receipt:
        cols << DatasetModel::Column{s("date"), s("Tran Date"), 90, day, false}
             << DatasetModel::Column{s("description"), s("Description"), 240, {}, false}
             << DatasetModel::Column{s("Refno"), s("Doc #"), 80, {}, false}
             << DatasetModel::Column{s("CR"), s("Amount"), 100, money, false};
        break;
    case Kind::Payment:
        cols << DatasetModel::Column{s("date"), s("Tran Date"), 90, day, false}
             << DatasetModel::Column{s("description"), s("Description"), 220, {}, false}
             << DatasetModel::Column{s("Refno"), s("Doc #"), 80, {}, false}
             << DatasetModel::Column{s("DR"), s("Amount"), 100, money, false}
             << DatasetModel::Column{s("drf"), s("F-Amount"), 80, money, false}
             << DatasetModel::Column{s("CostCEnterName"), s("Cost Center"), 110, {}, true};
        break;
    case Kind::Journal:
        cols << DatasetModel::Column{s("description"), s("Description"), 220, {}, false}
             << DatasetModel::Column{s("Refno"), s("Doc #"), 80, {}, false}
             << DatasetModel::Column{s("DR"), s("Debit"), 100, money, false}
             << DatasetModel::Column{s("CR"), s("Credit"), 100, money, false}
             << DatasetModel::Column{s("CostCEnterName"), s("Const Center"), 110, {}, true};
        break;
    }
    linesModel_->setColumns(cols);
    setUpGrid(DBGrid1, linesModel_);
    // The payment and journal lines' cost-centre cell opens the picker.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) {
        // value() gives a default column for a position outside the list, so a click there matches
        // no field and opens nothing.
        if (linesModel_->columns().value(at.column()).field == u"CostCEnterName")
            pickCostCentre();
    });

    // ------------------------------------------------ header
    bindField(DBDescription, &header, s("Description"));
    bindMoney(DBTotal, &header, s("dr"));
    // The journal shows both sides, dr and cr, and has no document number; the other kinds show
    // one total and a DocNo.
    if (kind == Kind::Journal) {
        bindMoney(DBCredit, &header, s("cr"));
    } else {
        bindField(DBDocNo, &header, s("DocNo"));
    }
    // editingFinished, clicked and activated answer to the user and do not fire merely because
    // followState sets a value. The box can still emit editingFinished when it loses the focus,
    // which headerValue ignores while following_ is set.
    connect(DBDate, &QDateEdit::editingFinished, this, [this] { headerValue("Date", DBDate->dateTime()); });
    connect(DBChequeDate, &QDateEdit::editingFinished, this, [this] {
        // The field's name depends on the kind. The temporary byte array lives until headerValue
        // returns, so the pointer stays valid for the whole call.
        headerValue(policy(kind_).chequeDate.toLatin1().constData(), DBChequeDate->dateTime());
    });
    // PaymentType holds 0 for cash and 1 for a cheque; followState reads the same values back.
    connect(RadioCash, &QRadioButton::clicked, this, [this] { headerValue("PaymentType", 0); });
    connect(RadioCheque, &QRadioButton::clicked, this, [this] { headerValue("PaymentType", 1); });
    connect(CashAccount, &QComboBox::activated, this, [this](int index) {
        headerValue("CashAccID", CashAccount->itemData(index));
    });
    connect(DBDescription, &QLineEdit::returnPressed, this, [this] { AccountSearch->setFocus(); });

    // ------------------------------------------------ account search
    QList<DatasetModel::Column> accountCols{{s("Lineno"), s("Acc No"), 70, {}, true},
                                            {s("Descriptoin"), s("Account Title"), 220, {}, true},
                                            {s("MainAccName"), s("Group"), 140, {}, true}};
    auto* accountModel = new DatasetModel(&accounts_->list(), this);
    accountModel->setColumns(accountCols);
    setUpGrid(AccountGrid, accountModel);
    accountPanel_ = new DropPanel(AccountPanel, AccountSearch);
    searchPause_ = new QTimer(this);
    searchPause_->setSingleShot(true);
    searchPause_->setInterval(SearchPauseMs);
    connect(searchPause_, &QTimer::timeout, this, &VoucherScreen::searchAccounts);
    connect(AccountSearch, &QLineEdit::textEdited, this, [this] {
        // Moving into the search box stores a header being typed.
        guarded([&] { voucher_->storePending(); });
        if (AccountSearch->text().isEmpty()) {
            // An emptied box is searched at once, and the waiting timer is stopped so that the
            // same search does not run again a moment later.
            searchPause_->stop();
            searchAccounts();
        } else {
            searchPause_->start();
        }
    });
    connect(AccountGrid, &QTableView::doubleClicked, this, &VoucherScreen::addChosenAccount);

    // ------------------------------------------------ buttons
    connect(BtnNew, &QPushButton::clicked, this, &VoucherScreen::newVoucher);
    connect(BtnSave, &QPushButton::clicked, this, &VoucherScreen::save);
    connect(BtnPrintFull, &QPushButton::clicked, this, &VoucherScreen::printFull);
    connect(BtnPrintSingle, &QPushButton::clicked, this, &VoucherScreen::printSingle);
    connect(Button7, &QPushButton::clicked, this, &VoucherScreen::reopen);
    connect(BtnClearPdc, &QPushButton::clicked, this, &VoucherScreen::openClearance);
    connect(BtnClearCheque, &QPushButton::clicked, this, &VoucherScreen::clearCheque);
    connect(BtnPrintCheque, &QPushButton::clicked, this, &VoucherScreen::printCheque);
    connect(BtnClearX, &QPushButton::clicked, ClearBox, &QWidget::hide);
    connect(BtnList, &QPushButton::clicked, this, &VoucherScreen::showList);
    connect(BtnOne, &QPushButton::clicked, this, &VoucherScreen::deleteOne);
    connect(BtnAll, &QPushButton::clicked, this, &VoucherScreen::deleteAll);
    connect(BtnInvoices, &QPushButton::clicked, this, &VoucherScreen::pickInvoices);
    connect(BtnSequential, &QPushButton::clicked, this, &VoucherScreen::receiveSequentially);
    connect(BtnLocate, &QPushButton::clicked, this, &VoucherScreen::locate);
    connect(EditNo, &QLineEdit::returnPressed, this, &VoucherScreen::locate);
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    ClearBox->hide();
    // The journal has no keys of its own.
    if (kind != Kind::Journal)
        setKeys({{Qt::Key_F1, BtnNew}, {Qt::Key_F2, BtnSave}, {Qt::Key_F3, BtnPrintFull}, {Qt::Key_F4, BtnPrintSingle},
                 {Qt::Key_F12, BtnExit}});
}

VoucherScreen::~VoucherScreen()
{
    // The dialog hides itself once this part of it is gone: a date box losing
    // the focus then must not reach the voucher.
    DBDate->disconnect(this);
    DBChequeDate->disconnect(this);
}

void VoucherScreen::setCaptions()
{
    const bool journal = kind_ == Kind::Journal;
    const bool payment = kind_ == Kind::Payment;
    Panel1->setTitle(policy(kind_).title);
    setWindowTitle(journal ? s("JV-Entry") : policy(kind_).title);
    switch (kind_) {
    // A receipt keeps the texts that setupUi gave; the other two kinds overwrite what differs for
    // them.
    case Kind::Receipt:
        break;
    case Kind::Payment:
        BtnPrintFull->setText(s("F3:Print Full "));
        LblChequeDate->setText(s("Date Withdraw"));
        BtnInvoices->setText(s("Payment in Purchase Invoice"));
        break;
    case Kind::Journal:
        BtnNew->setText(s("New"));
        BtnSave->setText(s("S&ave"));
        BtnPrintFull->setText(s("Print"));
        BtnExit->setText(s("Exit"));
        BtnInvoices->setText(s("Receive in Sales Invoice"));
        LblTotal->setText(s("Debit"));
        break;
    }
    // For receipts and payments this shows the cheque's fields as well, until followState hides
    // them for a voucher paid in cash.
    for (QWidget* w : std::initializer_list<QWidget*>{LblCash, CashAccount, PaymentType, LblChequeDate, DBChequeDate,
                                                      LblDocNo, DBDocNo, BtnPrintSingle, BtnClearPdc, BtnList})
        w->setVisible(!journal);
    LblCredit->setVisible(journal);
    DBCredit->setVisible(journal);
    BtnSequential->setVisible(kind_ == Kind::Receipt);
    BtnPrintCheque->setVisible(payment);
}

void VoucherScreen::fillCashAccounts()
{
    if (kind_ == Kind::Journal)
        return;
    // The box is refilled at each showing, so it is emptied first to avoid listing accounts twice.
    // This loses the selection, and followState picks the voucher's account again by its id.
    CashAccount->clear();
    guarded([&] {
        for (const Vouchers::CashAccount& a : cashAccounts(sdata().VaredizovADO))
            CashAccount->addItem(a.name, a.id);
    });
}

void VoucherScreen::showVoucher(qint64 voucher)
{
    bool found = false;
    // If the voucher is not found, or the lookup fails, the screen is not brought forward.
    guarded([&] { found = Vouchers::standOn(sdata(), kind_, voucher); });
    if (found)
        showVoucher();
}

void VoucherScreen::showVoucher()
{
    // show() comes first because its show event refills the cash accounts, and followState can
    // select one only after that. When the window is already open no show event follows, yet
    // followState still brings the controls up to date.
    show();
    raise();
    activateWindow();
    followState();
}

void VoucherScreen::showEvent(QShowEvent* event)
{
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. The cash accounts and an open ClearBox are then left alone.
    if (!event->spontaneous()) {
        fillCashAccounts();
        ClearBox->hide();
    }
    // The rights by the class the screen is (TJvEntry's "Edit"), as the last
    // login allows.
    DocumentScreen::showEvent(event);
}

// Brings the controls in line with the current voucher: what may be edited, which buttons work and
// what the unbound boxes show.
void VoucherScreen::followState()
{
    if (following_)
        return;
    // Set before the controls are touched, because changing them can send signals back. Hiding
    // DBChequeDate while it has the focus, for example, makes it emit editingFinished, and
    // headerValue would then write to the voucher.
    following_ = true;
    DataModule& dm = sdata();
    Dataset& h = headerOf(dm, kind_);
    const bool any = h.isActive() && !h.isEmpty();
    const bool posted = voucher_->posted();
    // False without a voucher, so the PaymentType field is read only when there is a row to read
    // it from.
    const bool cheque = any && kind_ != Kind::Journal && h.field(s("PaymentType")).asInteger() == 1;
    // Cells open for typing only on an unposted voucher. A posted one, or an empty dataset, gets
    // no edit triggers at all.
    DBGrid1->setEditTriggers(posted || !any ? QAbstractItemView::NoEditTriggers
                                            : QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                                  | QAbstractItemView::EditKeyPressed);
    Panel1->setEnabled(any && !posted);
    BtnSave->setEnabled(any && !posted);
    BtnOne->setEnabled(any && !posted);
    BtnAll->setEnabled(any && !posted);
    // The reverse of the buttons above: a full print needs a posted voucher.
    BtnPrintFull->setEnabled(posted);
    AccountSearch->setEnabled(any && !posted);
    // The journal shares the sales invoice picker with the receipt. The button is enabled only
    // when the matching request has something to answer it.
    const bool picker = kind_ == Kind::Payment ? WindowRequests::answered<PickPurchaseInvoices>()
                                               : WindowRequests::answered<PickSalesInvoices>();
    BtnInvoices->setEnabled(any && !posted && picker);
    BtnSequential->setEnabled(any && !posted);
    // A receipt by cheque with PDCClear at 0 shows the button; once PDCClear is 1, or for a cash
    // receipt, it is hidden. Payments keep the visibility set in setCaptions.
    if (kind_ == Kind::Receipt)
        BtnClearPdc->setVisible(cheque && h.field(s("PDCClear")).asInteger() != 1);
    if (any) {
        EditNo->setText(h.field(s("lineno")).asString());
        DBDate->setDateTime(h.field(s("Date")).value().toDateTime());
        if (kind_ != Kind::Journal) {
            RadioCash->setChecked(!cheque);
            RadioCheque->setChecked(cheque);
            DBChequeDate->setDateTime(h.field(policy(kind_).chequeDate).value().toDateTime());
            // An id that is not in the list gives index -1, which leaves the box without a
            // selection instead of showing another account's name.
            CashAccount->setCurrentIndex(CashAccount->findData(QVariant(h.field(s("CashAccID")).asInteger())));
        }
    }
    // The cheque's fields only for a cheque.
    if (kind_ != Kind::Journal)
        for (QWidget* w : std::initializer_list<QWidget*>{LblChequeDate, DBChequeDate, LblDocNo, DBDocNo})
            w->setVisible(cheque);
    following_ = false;
}

void VoucherScreen::headerValue(const char* field, const QVariant& value)
{
    // A value that followState is only displaying must not be stored as though the user had
    // entered it.
    if (following_)
        return;
    act([&] { voucher_->setHeaderValue(s(field), value); });
}

void VoucherScreen::newVoucher()
{
    // The focus moves only when the new voucher was made; otherwise the user stays where they
    // were.
    if (act([&] { voucher_->newVoucher(); })) {
        if (kind_ == Kind::Journal)
            DBDescription->setFocus();
        else
            DBDate->setFocus();
    }
}

void VoucherScreen::save()
{
    // F2 in a cell being typed into: the amount typed goes with it.
    commitCellEditor(DBGrid1, QApplication::focusWidget());
    act([&] { voucher_->post(); });
}

void VoucherScreen::printFull()
{
    guarded([&] { printVoucher(sdata(), kind_, PrintKind::Full, printFile_, this); });
}

void VoucherScreen::printCheque()
{
    if (kind_ == Kind::Payment)
        guarded([&] { Cheques::printCheque(sdata(), printFile_, this); });
}

void VoucherScreen::printSingle()
{
    if (kind_ == Kind::Journal)
        return;
    guarded([&] { printVoucher(sdata(), kind_, PrintKind::Single, printFile_, this); });
}

void VoucherScreen::reopen()
{
    act([&] { voucher_->reopen(); });
}

void VoucherScreen::openClearance()
{
    bool clearable = false;
    // clearable starts as false, so a failed check keeps the date box closed just as a refusal
    // does. This method only asks for the date; clearCheque does the clearing.
    guarded([&] { clearable = voucher_->clearable(); });
    if (!clearable)
        return;
    ClearDate->setDate(QDate::currentDate());
    ClearBox->show();
    ClearBox->raise();
    ClearDate->setFocus();
}

void VoucherScreen::clearCheque()
{
    // Starts as Stopped so that a call that fails midway counts as not done. ClearBox then stays
    // open and another date can be tried.
    Result result = Result::Stopped;
    act([&] { result = voucher_->clearCheque(ClearDate->date()); });
    if (result == Result::Done)
        ClearBox->hide();
}

void VoucherScreen::showList()
{
    voucherList(kind_).showList();
}

void VoucherScreen::deleteOne()
{
    act([&] { voucher_->deleteLine(); });
}

void VoucherScreen::deleteAll()
{
    act([&] { voucher_->deleteAll(); });
}

// "Paid" and "JV": the centre goes on the voucher's current line.
void VoucherScreen::pickCostCentre()
{
    // The centre needs a line to go on, and the voucher must still be open to change. Receipts
    // have no cost-centre column.
    if (kind_ == Kind::Receipt || voucher_->posted() || !voucher_->hasLines())
        return;
    // What is still being typed is stored before the other window works on the line; if that
    // fails, the picker does not open.
    if (!guarded([&] { voucher_->storePending(); }))
        return;
    TConstCenter& picker = constCenter();
    picker.pickFor(kind_ == Kind::Payment ? s("Paid") : s("JV"));
    bringUp(picker);
}

void VoucherScreen::pickInvoices()
{
    if (voucher_->posted())
        return;
    // Invoices are added to a voucher whose pending edits are already stored, and the request is
    // dropped if storing them fails.
    if (!guarded([&] { voucher_->storePending(); }))
        return;
    // The callback may be kept by the picker after this screen is deleted. The QPointer is then
    // null and take answers false, so the picker learns that nothing was added.
    QPointer<VoucherScreen> self(this);
    auto take = [self](const PickedInvoice& picked) {
        bool added = false;
        if (self)
            self->act([&] { added = self->voucher_->addInvoice(picked); });
        return added;
    };
    // The sales request carries the kind because receipts and journals both use it.
    if (kind_ == Kind::Payment)
        WindowRequests::ask(PickPurchaseInvoices{this, take});
    else
        WindowRequests::ask(PickSalesInvoices{this, kind_, take});
}

void VoucherScreen::receiveSequentially()
{
    if (kind_ != Kind::Receipt || voucher_->posted())
        return;
    cashReciveSalesInvoices().show();
    cashReciveSalesInvoices().raise();
}

void VoucherScreen::locate()
{
    act([&] { voucher_->locate(EditNo->text()); });
}

// Counts into the column lists built in the constructor. Accounts_id and AccName take 0 and 1; a
// receipt goes on with date 2, description 3, Refno 4 and CR 5, and a payment has DR at 5 in the
// same way. The journal has no date column, so its DR comes at 4.
int VoucherScreen::amountColumn() const
{
    // A new line is typed in from its amount (the journal's debit).
    return kind_ == Kind::Journal ? 4 : 5;
}

void VoucherScreen::searchAccounts()
{
    guarded([&] {
        // The filter's answer decides whether the list drops down under the search box or closes.
        if (accounts_->filter(AccountSearch->text()))
            accountPanel_->dropUnder({460, 240});
        else
            accountPanel_->close();
    });
}

void VoucherScreen::addChosenAccount()
{
    const qint64 account = accounts_->current();
    if (account == 0)
        return;
    bool added = false;
    act([&] { added = voucher_->addAccount(account); });
    // When the account was not added, the search text and the open list stay for another choice.
    if (!added)
        return;
    AccountSearch->clear();
    accountPanel_->close();
    Dataset& lines = linesOf(sdata(), kind_);
    DBGrid1->setFocus();
    // Puts the cursor on the amount of the line the dataset stands on, relying on addAccount to
    // leave it at the new one. qMax turns a negative record number into row 0.
    DBGrid1->setCurrentIndex(linesModel_->index(qMax(0, lines.recNo()), amountColumn()));
}

// Stores the line and moves one cell on, or one back with Shift, wrapping between rows. Stepping
// forward past the last cell of the last row goes to the account search, ready for the next line.
void VoucherScreen::gridEnter(bool backwards)
{
    // Taken before the line is stored, so the step is counted from the cell where Enter was
    // pressed.
    const QModelIndex at = DBGrid1->currentIndex();
    guarded([&] { voucher_->storeLine(); });
    if (!at.isValid())
        return;
    const int columns = linesModel_->columnCount();
    int row = at.row();
    int column = at.column() + (backwards ? -1 : 1);
    if (!backwards && at.column() == 1) {
        // Enter in the account title goes back to the search.
        AccountSearch->setFocus();
        return;
    }
    // With a receipt's six columns, Enter at row 2, column 5 gives column 6, so the cursor goes to
    // row 3, column 0. If row 2 was the last row it goes to the search box instead.
    if (column >= columns) {
        column = 0;
        if (++row >= linesModel_->rowCount()) {
            AccountSearch->setFocus();
            return;
        }
    } else if (column < 0) {
        // Going back from column 0 lands on the last column of the row above. In row 0 there is
        // none above, so it lands on the last column of row 0 itself.
        column = columns - 1;
        row = qMax(0, row - 1);
    }
    DBGrid1->setCurrentIndex(linesModel_->index(row, column));
}

// Returns true for a key dealt with here and false to let the focused control have it. The order
// of the tests matters: the document's shared keys come before the handling for each control.
bool VoucherScreen::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    if (key->type() != QEvent::KeyPress)
        return false;
    const int k = key->key();
    // Ctrl+Delete never deletes a row by itself.
    if (k == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
        return true;
    if (const auto handled = documentKeys(receiver, key))
        return *handled;
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    // Here the receiver is an open cell editor inside the grid. Its text has to be committed
    // before gridEnter stores the line, or the typed value would be left out.
    if (enter && receiver != DBGrid1 && DBGrid1->isAncestorOf(receiver)) {
        commitCellEditor(DBGrid1, receiver);
        gridEnter(key->modifiers() & Qt::ShiftModifier);
        return true;
    }
    if (receiver == DBGrid1) {
        if (enter) {
            gridEnter(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (k == Qt::Key_Escape) {
            AccountSearch->setFocus();
            return true;
        }
        // Pending edits are stored, but the key is still passed on so that the grid moves the
        // cursor itself.
        if (k == Qt::Key_Left || k == Qt::Key_Right)
            guarded([&] { voucher_->storePending(); });
        return false;
    }
    if (receiver == AccountSearch && k == Qt::Key_Down && accountPanel_->isOpen()) {
        AccountGrid->setFocus();
        return true;
    }
    // Enter adds the account and Escape returns to the search box; the arrow keys and the rest
    // stay with the grid so the user can move through the list.
    if (receiver == AccountGrid) {
        if (enter) {
            addChosenAccount();
            return true;
        }
        if (k == Qt::Key_Escape) {
            accountPanel_->close();
            AccountSearch->setFocus();
            return true;
        }
        return false;
    }
    // Enter works like Tab in these two boxes. Leaving the date box also makes it report its date
    // as finished.
    if (enter && (receiver == DBDate || receiver == CashAccount)) {
        focusNextChild();
        return true;
    }
    return false;
}

namespace {
QPointer<TCashRecive> theReceipt;
QPointer<TCashPaid> thePayment;
QPointer<TJvEntry> theJournal;
} // namespace

VoucherScreen& voucherScreen(Kind kind)
{
    switch (kind) {
    case Kind::Receipt:
        return screenOnFirstUse(theReceipt);
    case Kind::Payment:
        return screenOnFirstUse(thePayment);
    case Kind::Journal:
        // Leaves the switch so that the journal is returned after it, which gives the function a
        // result on every path.
        break;
    }
    return screenOnFirstUse(theJournal);
}

void destroyVoucherScreens()
{
    destroyVoucherLists();
    // Asks for the invoice screen only if it exists, so closing down does not create one just to
    // delete it.
    delete cashReciveSalesInvoicesIfAny();
    delete theJournal.data();
    delete thePayment.data();
    delete theReceipt.data();
}
