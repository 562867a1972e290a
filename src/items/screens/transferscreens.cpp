/*
 * Runs an editor for one stock transfer at a time and a separate window listing transfer lines. In
 * the editor, clicks, edits and previewed keys become calls on `logic_`, mostly wrapped in act()
 * or guarded(), and refresh() copies the current header back into the boxes and decides what may
 * be pressed. While the code itself fills those boxes, `showing_` is true and the handlers that
 * store stores or date do nothing. The list window has no document behind it: its search boxes and
 * navigator work straight on the dataset of its TransferLineList.
 */
#include "screens/transferscreens.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "latin1.h"
#include "output.h"
#include "ruleutil.h"
#include "session.h"
#include "stores.h"
#include "transfers.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QKeyEvent>

namespace {

// Line grid columns, in order.
enum Col { ColCode, ColName, ColQty, ColLoc, ColCount };

// The store list's entry for a code; -1 when the code is no store.
int entryOf(QComboBox* box, const QVariant& code)
{
    // A null would convert to 0 and be looked up as store 0, so it becomes -1 first; as a combo
    // box index, -1 shows no selection.
    return code.isNull() ? -1 : box->findData(code.toLongLong());
}

// The way back from entryOf(): a box with nothing selected gives 0, and setStores() receives that
// 0 for the side not yet chosen.
qint64 chosenStore(QComboBox* box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toLongLong();
}

} // namespace

TTransferitems::TTransferitems(QWidget* parent)
    : DocumentScreen(parent, {}), logic_(std::make_unique<TransferDocument>(sdata(), prompter()))
{
    setupUi(this);
    DataModule& dm = sdata();
    setStyleIcons({{NavFirst, QStyle::SP_MediaSkipBackward},
                   {NavPrior, QStyle::SP_MediaSeekBackward},
                   {NavNext, QStyle::SP_MediaSeekForward},
                   {NavLast, QStyle::SP_MediaSkipForward}});
    // The base class is constructed before `logic_`, so the document can only be handed to it here
    // in the body.
    attach(*logic_);
    bindField(DBEdit1, &dm.Transfer_Main, s("Transfer_Main_Id"));

    auto* list = new DatasetModel(&logic_->storeRows, this);
    list->setColumns({{s("Barcode"), s("Item Code"), 120, {}, true},
                      {s("Arabic_Name"), s("Item Name"), 240, {}, true},
                      {s("Qty"), s("Qty"), QuantityColumnWidth, plainNumber, true},
                      {s("location"), s("Loc"), 70, {}, true}});
    setUpGrid(DBGrid1, list);
    // Col numbers these columns, so their order must follow the enum: ColQty is 2 and has to stay
    // the quantity, because afterAdding() and gridEnter() place the cursor by these numbers.
    setUpLines(DBGrid2,
               {{s("barcode"), s("Item Code"), 120, {}, true},
                {s("Sub_Catagory_Name"), s("Item Name"), 230, {}, true},
                {s("Qty"), s("Qty"), QuantityColumnWidth, plainNumber, false},
                {s("Remarks"), s("Loc"), 80, {}, false}},
               {.numbers = {ColQty}});
    // Typing, the edit key or a click on an already selected cell opens the editor; a double-click
    // is not among the triggers.
    DBGrid2->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::SelectedClicked);

    // The two searches exclude each other. textEdited comes from the user's typing and not from
    // clear(), so emptying the other box does not set off its handler in turn.
    connect(Edit1, &QLineEdit::textEdited, this, [this] {
        Edit2->clear();
        filterList();
    });
    connect(Edit2, &QLineEdit::textEdited, this, [this] {
        Edit1->clear();
        filterList();
    });
    connect(DBGrid1, &QTableView::doubleClicked, this, &TTransferitems::addChosenLine);
    // Closing either store list stores the header.
    for (QComboBox* box : {DBLookupComboBox1, DBLookupComboBox2})
        connect(box, &QComboBox::activated, this, &TTransferitems::storeStores);
    connect(DBDateTimePicker1, &QDateEdit::editingFinished, this, [this] {
        if (!showing_)
            act([this] { logic_->setDate(DBDateTimePicker1->date()); });
    });
    using Move = Document::Move;
    // Each button's handler keeps its own copy of `to`, as the loop variable is gone by the time
    // of a click.
    for (const auto& [button, to] : {std::pair{NavFirst, Move::First}, std::pair{NavPrior, Move::Prior},
                                     std::pair{NavNext, Move::Next}, std::pair{NavLast, Move::Last}})
        connect(button, &QToolButton::clicked, this, [this, to] { act([&] { logic_->move(to); }); });
    connect(BitBtn1, &QPushButton::clicked, this, &TTransferitems::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TTransferitems::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TTransferitems::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TTransferitems::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::close);
    connect(BitBtn6, &QPushButton::clicked, this, &TTransferitems::BitBtn6Click);
}

TTransferitems::~TTransferitems()
{
    // The dialog hides itself once this part of it is gone: the date box
    // losing the focus then must not reach the transfer.
    DBDateTimePicker1->disconnect(this);
}

// The base is called for its part of the opening; its own answer is dropped in favour of Modal.
Screen::MenuOpening TTransferitems::fromMainMenu()
{
    DocumentScreen::fromMainMenu();
    return MenuOpening::Modal;
}

void TTransferitems::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, for example when the window is restored.
    // They skip the reload, so the user stays on the same transfer.
    if (!event->spontaneous()) {
        guarded([this] {
            logic_->showing();
            showing_ = true;
            // The lists must be filled before refresh() can select a store, since entryOf()
            // searches these entries by code. An empty combo box selects the first entry it gets,
            // so the selection means nothing until then.
            for (QComboBox* box : {DBLookupComboBox1, DBLookupComboBox2}) {
                box->clear();
                for (const auto& [code, name] : storesByCode(sdata()))
                    box->addItem(name, code);
            }
            showing_ = false;
        });
    }
    DocumentScreen::showEvent(event);
    Edit1->setFocus();
}

// A saved transfer is read-only until "Edit"; an open one cannot be edited.
void TTransferitems::refresh()
{
    Dataset& h = sdata().Transfer_Main;
    showing_ = true;
    DBLookupComboBox1->setCurrentIndex(entryOf(DBLookupComboBox1, RuleUtil::currentValue(h, s("FromId"))));
    DBLookupComboBox2->setCurrentIndex(entryOf(DBLookupComboBox2, RuleUtil::currentValue(h, s("Branch_ID"))));
    const QVariant date = RuleUtil::currentValue(h, s("Date"));
    // A header without a date shows today; this only sets the box and writes nothing to the
    // record.
    DBDateTimePicker1->setDate(date.isNull() ? QDate::currentDate() : date.toDateTime().date());
    showing_ = false;
    filterList();
    // With current() at 0 there is no transfer, and delete, save and GroupBox1 stay off. For an
    // existing transfer `saved` swaps the two sides: false enables those three and disables
    // BitBtn6, true does the reverse.
    bool saved = false;
    bool has = false;
    guarded([&] {
        has = logic_->current() != 0;
        saved = logic_->saved();
    });
    BitBtn2->setEnabled(has && !saved);
    BitBtn3->setEnabled(has && !saved);
    GroupBox1->setEnabled(has && !saved);
    BitBtn6->setEnabled(saved);
}

// Both codes are sent whichever box was used, so the header's two stores are set together.
void TTransferitems::storeStores()
{
    if (showing_)
        return;
    act([this] { logic_->setStores(chosenStore(DBLookupComboBox1), chosenStore(DBLookupComboBox2)); });
}

// The name goes first and the code second, the reverse of the boxes' numbering.
void TTransferitems::filterList()
{
    guarded([this] { logic_->filterList(Edit2->text(), Edit1->text()); });
}

void TTransferitems::addChosenLine()
{
    act([this] { logic_->addLine(logic_->storeRows); });
    afterAdding();
}

// The cursor on the new line's quantity.
void TTransferitems::afterAdding()
{
    // recNo() serves as the zero-based grid row, and a negative position is raised to row 0.
    const Dataset& lines = sdata().Transfer_Details;
    if (lines.isEmpty())
        return;
    DBGrid2->setFocus();
    DBGrid2->setCurrentIndex(DBGrid2->model()->index(qMax(0, lines.recNo()), ColQty));
}

void TTransferitems::BitBtn1Click()
{
    act([this] { logic_->newTransfer(); });
}

void TTransferitems::BitBtn2Click()
{
    act([this] { logic_->deleteLine(); });
}

void TTransferitems::BitBtn3Click()
{
    // The user's right is looked up at each click and handed to save(), which takes it as a flag.
    act([this] { logic_->save(Session::hasRight(s("Salesnostock"))); });
}

void TTransferitems::BitBtn6Click()
{
    act([this] { logic_->reopen(); });
}

// Works in two steps: note() fills the report, using the store names as the boxes show them, and
// the preview opens only if it returned true. `made` starts false, so a note that was not
// completed shows nothing.
void TTransferitems::BitBtn4Click()
{
    Report note;
    bool made = false;
    guarded([&] { made = logic_->note(note, DBLookupComboBox1->currentText(), DBLookupComboBox2->currentText()); });
    if (!made)
        return;
    guarded([&] { previewReport(note, this); });
}

// Sorts keys by the widget they are meant for and returns true for those dealt with here.
// Ctrl+Delete in either grid also returns true although nothing is done, which keeps it from being
// passed on as an unhandled key.
bool TTransferitems::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    const int k = key->key();
    const bool enter = isEnter(k);
    if (receiver == Edit1 || receiver == Edit2) {
        if (enter) {
            // Only the row whose barcode is the one typed is added.
            TransferDocument::Added added = TransferDocument::Added::Stopped;
            // `added` starts as Stopped, so unless addTyped() reports Added the focus stays in the
            // search box for another try.
            act([&] { added = logic_->addTyped(Edit1->text()); });
            if (added == TransferDocument::Added::Added)
                afterAdding();
            return true;
        }
        if (k == Qt::Key_Down) {
            DBGrid1->setFocus();
            return true;
        }
        return false;
    }
    if (receiver == DBGrid1) {
        if (enter) {
            addChosenLine();
            return true;
        }
        return k == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier);
    }
    // While a cell is being edited the keys reach its editor, not DBGrid2. The typed value has to
    // be committed before gridEnter() stores the line, or the line would be stored without it.
    if (enter && commitCellEditor(DBGrid2, receiver)) {
        gridEnter(key->modifiers() & Qt::ShiftModifier);
        return true;
    }
    if (receiver == DBGrid2) {
        if (enter) {
            gridEnter(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        // Escape on the grid does not discard: it stores the line and returns to an emptied Edit1.
        if (k == Qt::Key_Escape) {
            act([this] { logic_->storeLine(); });
            Edit1->clear();
            Edit1->setFocus();
            return true;
        }
        return k == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier);
    }
    return false;
}

// Enter stores the line and moves on (Shift+Enter back); past the row's end
// to the "Barcode" box for the next item.
void TTransferitems::gridEnter(bool backwards)
{
    DBGrid2->setFocus();
    // The cell is noted before storeLine(), so the move starts from where Enter was pressed
    // whatever storing does to the grid.
    const QModelIndex at = DBGrid2->currentIndex();
    act([this] { logic_->storeLine(); });
    if (!at.isValid())
        return;
    // Enter on the quantity (2) goes to the location (3) in the same row; Enter there gives 4,
    // which equals ColCount, and leaves the grid for Edit1.
    int col = at.column() + (backwards ? -1 : 1);
    int row = at.row();
    if (col >= ColCount) {
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    // Shift+Enter on the quantity gives 1, left of the editable cells, so the cursor goes to the
    // location of the row above. In row 0 there is none above, and it lands on that row's own
    // location.
    if (col < ColQty) {
        col = ColLoc;
        row = qMax(0, row - 1);
    }
    DBGrid2->setCurrentIndex(DBGrid2->model()->index(row, col));
}

// ------------------------------------------------------------ the list of all lines

TItemTransfersList::TItemTransfersList(QWidget* parent)
    : Screen(parent, Qt::Window), list_(std::make_unique<TransferLineList>(sdata()))
{
    setupUi(this);
    setStyleIcons({{NavFirst, QStyle::SP_MediaSkipBackward},
                   {NavPrior, QStyle::SP_MediaSeekBackward},
                   {NavNext, QStyle::SP_MediaSeekForward},
                   {NavLast, QStyle::SP_MediaSkipForward},
                   {SpeedButton1, QStyle::SP_FileDialogContentsView}});
    model_ = new DatasetModel(&list_->lines, this);
    model_->setColumns({{s("barcode"), s("Item Code"), 120, {}, true},
                        {s("date"), s("Date"), 80, masked("dd/mm/yyyy"), true},
                        {s("Transfer_Main_Id"), s("Ref #"), 60, {}, true},
                        {s("Sub_Catagory_Name"), s("Name"), 260, {}, true},
                        {s("Qty"), s("Qty"), QuantityColumnWidth, plainNumber, true},
                        {s("FromName"), s("From"), 120, {}, true},
                        {s("ToName"), s("To"), 120, {}, true},
                        {s("Remarks"), s("Location"), 80, {}, true}});
    setUpGrid(DBGrid1, model_);
    // Unlike on the transfer screen, typing in one box leaves the other's text alone; each passes
    // only its own text to its own filter.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { guarded([this] { list_->filterByCode(Edit1->text()); }); });
    connect(Edit2, &QLineEdit::textEdited, this, [this] { guarded([this] { list_->filterByName(Edit2->text()); }); });
    // The navigator moves the dataset's cursor, not the grid's selection directly.
    connect(NavFirst, &QToolButton::clicked, this, [this] { guarded([this] { list_->lines.first(); }); });
    connect(NavPrior, &QToolButton::clicked, this, [this] { guarded([this] { list_->lines.prior(); }); });
    connect(NavNext, &QToolButton::clicked, this, [this] { guarded([this] { list_->lines.next(); }); });
    connect(NavLast, &QToolButton::clicked, this, [this] { guarded([this] { list_->lines.last(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        guarded([this] { previewReport(gridReport(s("Items Transfer Details"), DBGrid1, model_), this); });
    });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
}

TItemTransfersList::~TItemTransfersList() = default;

// There is no spontaneous() test here, so the lines are opened again on every show event, a
// restored window included.
void TItemTransfersList::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    guarded([this] { list_->open(); });
    Edit1->setFocus();
}
