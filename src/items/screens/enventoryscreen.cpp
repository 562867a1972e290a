/*
 * The stock count document's screen: it collects input and shows the result, while `logic_` works
 * on the shared datasets of documents, lines and serial numbers. An item is typed or scanned into
 * a box, or picked from the search list, which puts its barcode into the same box; adding it moves
 * the cursor to the new line's quantity, and Enter then walks the cells until it returns to the
 * box. Changes to the document run through `act`, plain questions and searches through `guarded`.
 * Printing, exporting, importing a file and starting a new document store the line being edited
 * first.
 */
#include "screens/enventoryscreen.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "itemscreens.h"
#include "latin1.h"
#include "openingstock.h"
#include "output.h"
#include "ruleutil.h"
#include "screens/inventorylists.h"
#include "screens/itemcardscreens.h"
#include "screens/itemfilescreen.h"
#include "screens/serialscreens.h"
#include "screens/storescreens.h"
#include "screens/stocktoolscreens.h"
#include "session.h"
#include "stocktools.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTimer>

namespace {

// Line grid columns, in order.
enum Col { ColPartNo, ColName, ColStock, ColQty, ColCost, ColSales, ColLocation, ColVAT, ColCount };

// The item list follows the boxes once typing pauses, so a scanner's burst
// runs no search per character.
constexpr int SearchPauseMs = 50;

} // namespace

// `logic_` is made in the initialiser list because the body already hands it to `attach` and puts
// a grid over its `itemChoices`.
TEnventory::TEnventory(QWidget* parent)
    : DocumentScreen(parent, Qt::Window), logic_(std::make_unique<InventoryDocument>(sdata(), prompter()))
{
    setupUi(this);
    DataModule& dm = sdata();
    setStyleIcons({{NavFirst, QStyle::SP_MediaSkipBackward},
                   {NavPrior, QStyle::SP_MediaSeekBackward},
                   {NavNext, QStyle::SP_MediaSeekForward},
                   {NavLast, QStyle::SP_MediaSkipForward},
                   {BitBtn12, QStyle::SP_FileDialogContentsView},
                   {BitBtn13, QStyle::SP_DialogOpenButton}});
    attach(*logic_);
    bindField(DBEdit1, &dm.Enventory_Main, s("Enverntoryid"));
    bindField(DBEdit3, &dm.Enventory_Main, s("StoreName"));

    // The columns must stay in the order of `Col`, since hiding the cost, the double-click and the
    // Enter path all go by those numbers. The first three are read-only, which is why the Enter
    // path begins at `ColQty`.
    setUpLines(DBGrid1,
               {{s("barcode"), s("Part No"), 100, {}, true},
                {s("Description"), s("Item Name"), 190, {}, true},
                {s("stockqty"), s("Stock Qty"), QuantityColumnWidth, plainNumber, true},
                {s("Qty"), s("Qty"), QuantityColumnWidth, plainNumber, false},
                {s("Cost_Price"), s("Cost Price"), 80, masked("#,##0.00"), false},
                {s("Sales_Price"), s("Sales Price"), 80, masked("#,##0.00"), false},
                {s("location"), s("Location"), 90, {}, false},
                {s("VAT"), s("VAT"), 50, plainNumber, false}},
               {.numbers = {ColStock, ColQty, ColCost, ColSales, ColVAT}});
    DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::SelectedClicked);

    auto* serials = new DatasetModel(&dm.StockSubInventory, this);
    serials->setColumns({{s("productid"), s("Serial/IME/Product Id"), 220, {}, true}});
    setUpGrid(DBGrid3, serials);

    auto* choices = new DatasetModel(&logic_->itemChoices, this);
    choices->setColumns({{s("Barcode"), s("Barcode"), 140, {}, true},
                         {s("Arabic_Name"), s("Item Name"), 320, {}, true},
                         {s("Qty"), s("Qty"), QuantityColumnWidth, plainNumber, true},
                         {s("Sales_Price"), s("Sales Price"), 80, masked("#,##0.00"), true}});
    setUpGrid(DBGrid2, choices);
    DBGrid2->hide();

    searchPause_ = new QTimer(this);
    searchPause_->setSingleShot(true);
    searchPause_->setInterval(SearchPauseMs);
    connect(searchPause_, &QTimer::timeout, this, [this] { filterItems(searchByName_); });
    // `textEdited` reports only what the user types, so filling or clearing the box by code starts
    // no search. Each key restarts the single-shot timer, and `searchByName_` remembers which box
    // the delayed search must read.
    connect(Edit1, &QLineEdit::textEdited, this, [this] {
        searchByName_ = false;
        searchPause_->start();
    });
    connect(Edit2, &QLineEdit::textEdited, this, [this] {
        searchByName_ = true;
        searchPause_->start();
    });

    using Move = Document::Move;
    // The direction is captured by value, because the handler outlives the loop. The inner lambda
    // may capture by reference, as `act` runs it before returning.
    for (const auto& [button, to] : {std::pair{NavFirst, Move::First}, std::pair{NavPrior, Move::Prior},
                                     std::pair{NavNext, Move::Next}, std::pair{NavLast, Move::Last}})
        connect(button, &QToolButton::clicked, this, [this, to] { act([&] { logic_->move(to); }); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TEnventory::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TEnventory::SpeedButton2Click);
    connect(DBGrid2, &QTableView::doubleClicked, this, &TEnventory::DBGrid2Pick);
    connect(Image1, &QToolButton::clicked, this, &TEnventory::Image1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TEnventory::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
    connect(BitBtn3, &QPushButton::clicked, this, &TEnventory::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TEnventory::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TEnventory::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TEnventory::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &TEnventory::BitBtn7Click);
    connect(BitBtn9, &QPushButton::clicked, this, &TEnventory::BitBtn9Click);
    connect(BitBtn10, &QPushButton::clicked, this, &TEnventory::BitBtn10Click);
    connect(BitBtn11, &QPushButton::clicked, this, &TEnventory::BitBtn11Click);
    connect(BitBtn12, &QPushButton::clicked, this, &TEnventory::BitBtn12Click);
    connect(BitBtn13, &QPushButton::clicked, this, &TEnventory::BitBtn13Click);
    connect(BitBtn8, &QPushButton::clicked, this, &TEnventory::BitBtn8Click);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& at) {
        // Only the read-only columns open the item file; a double-click on the others is left to
        // the cell editor.
        if (at.column() != ColPartNo && at.column() != ColName && at.column() != ColStock)
            return;
        bool found = false;
        guarded([&] { found = logic_->standItemFileOnLine(); });
        if (found)
            bringUp(items());
    });
}

TEnventory::~TEnventory() = default;

Screen::MenuOpening TEnventory::fromMainMenu()
{
    guarded([&] { logic_->openFromMainMenu(); });
    // Without the right the documents are read again and nothing opens.
    return Session::hasRight(s("Enventory")) ? MenuOpening::Modeless : MenuOpening::Refused;
}

void TEnventory::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, such as restoring a minimised window, and
    // must not start the document again. A `show` called by code is not spontaneous, so coming
    // back from the report preview does run this.
    if (!event->spontaneous())
        guarded([&] { logic_->showing(); });
    // Decided at each showing, so the column follows the rights of the current session.
    // `gridEnter` steps over it when it is hidden.
    DBGrid1->setColumnHidden(ColCost, !Session::hasRight(s("pprice")));
    DocumentScreen::showEvent(event);
    Edit1->setFocus();
}

void TEnventory::closeEvent(QCloseEvent* event)
{
    guarded([&] { logic_->closing(); });
    event->accept();
}

// A closed document is shown read-only: nothing that adds, deletes or closes.
void TEnventory::refresh()
{
    // Without a current document the date is null and the box is left empty.
    const QVariant date = RuleUtil::currentValue(sdata().Enventory_Main, s("Date"));
    DBEdit2->setText(date.isNull() ? QString() : date.toDateTime().date().toString(s("dd/MM/yyyy")));
    // Both start as false and `closed` is asked only when there is a document. No document: adding
    // and deleting are off, creating an item is on. Open document: all are on. Closed document:
    // all are off.
    bool has = false;
    bool closed = false;
    guarded([&] {
        has = logic_->current() != 0;
        closed = has && logic_->closed();
    });
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn6, BitBtn4, BitBtn5, GroupBox3})
        w->setEnabled(has && !closed);
    // Without any document "&Create Item" makes the first one.
    BitBtn7->setEnabled(!closed);
}

void TEnventory::filterItems(bool byName)
{
    // Stays false when the search does not finish, which hides the list instead of leaving old
    // matches on view.
    bool shown = false;
    guarded([&] {
        shown = byName ? logic_->filterItemsByName(Edit2->text()) : logic_->filterItemsByCode(Edit1->text());
    });
    DBGrid2->setVisible(shown);
}

void TEnventory::storeLine()
{
    // Called ahead of steps that read the document or leave it, so that values typed into the
    // current line are not missed.
    act([this] { logic_->storeLine(); });
}

void TEnventory::SpeedButton1Click()
{
    // Starts as true, so if the state cannot be read the picker does not open.
    bool closed = true;
    guarded([&] { closed = logic_->closed(); });
    if (closed)
        return;
    TBranchfile& picker = branchfile();
    picker.pickFor(s("Inv"), [](const StoreChoice& store) { return OpeningStock::takeStore(sdata(), store); });
    // Blocks until the picker is closed; only then can `refresh` show the chosen store.
    picker.exec();
    refresh();
}

void TEnventory::SpeedButton2Click()
{
    // A search still waiting would fire after the line is added and bring the list back up.
    searchPause_->stop();
    // Starts as `Stopped`, the outcome that changes nothing: the boxes and the list stay as they
    // are. `NotFound` goes on to creating the item, and only `Added` clears the boxes and moves to
    // the new line.
    InventoryDocument::Added added = InventoryDocument::Added::Stopped;
    act([&] { added = logic_->addLine(Edit1->text()); });
    if (added == InventoryDocument::Added::NotFound) {
        BitBtn7Click();
        return;
    }
    if (added != InventoryDocument::Added::Added)
        return;
    DBGrid2->hide();
    Edit1->clear();
    Edit2->clear();
    DBGrid1->setFocus();
    // The dataset's record number is used directly as the grid row, with a negative one raised to
    // 0. The cursor lands on the quantity, the first cell that can be edited.
    DBGrid1->setCurrentIndex(DBGrid1->model()->index(qMax(0, sdata().Enventory_Detaisl.recNo()), ColQty));
}

void TEnventory::DBGrid2Pick()
{
    // A picked item takes the same path as a scanned one, so both get the same checks and the same
    // cursor move.
    Edit1->setText(logic_->chosenBarcode());
    SpeedButton2Click();
}

void TEnventory::Image1Click()
{
    act([this] { logic_->addSerial(Edit5->text()); });
    // Cleared whether or not the serial was taken, so the next scan does not join onto the old
    // text.
    Edit5->clear();
    Edit5->setFocus();
}

void TEnventory::BitBtn11Click()
{
    act([this] { logic_->deleteSerial(); });
}

void TEnventory::BitBtn12Click()
{
    DataModule& dm = sdata();
    Dataset& line = dm.Enventory_Detaisl;
    if (!line.isActive() || line.isEmpty())
        return;
    const QString name = line.field(s("Description")).asString();
    const double price = line.field(s("Sales_Price")).asDouble();
    // Name and price are copied into the lambda, so moving to another line later does not change
    // them. The serials are read when the list is asked for, by row number, and a closed dataset
    // gives an empty list.
    auto listed = [name, price] {
        QList<LabelData::SerialRow> rows;
        Dataset& ss = sdata().StockSubInventory;
        for (int row = 0; ss.isActive() && row < ss.recordCount(); ++row)
            rows.push_back({ss.valueAt(row, s("productid")).toString(), name, price});
        return rows;
    };
    TSerialIMEIPrint& print = serialIMEIPrint();
    // The single label is filled from the current serial; `listed` supplies the rows when all of
    // the serials are wanted.
    print.fillFor(s("Env"),
                  {RuleUtil::currentValue(dm.Company, s("Compnayname")).toString(), name,
                   RuleUtil::currentValue(dm.StockSubInventory, s("productid")).toString(), LabelData::price(price)},
                  listed);
    bringUp(print);
}

void TEnventory::BitBtn13Click()
{
    // The current directory stands in when no folder has been set.
    act([this] { logic_->importSerials(serialFolder_.isEmpty() ? QDir::currentPath() : serialFolder_); });
}

void TEnventory::BitBtn1Click()
{
    // Stored before the report is built, so the printed lines include what was just typed. The
    // right to see purchase prices is passed on to the report, as the hidden column affects only
    // the grid.
    storeLine();
    hide();
    guarded([] { previewReport(OpeningStock::report(sdata(), Session::hasRight(s("pprice"))), nullptr); });
    show();
}

void TEnventory::BitBtn3Click()
{
    // The pending line must be stored while its own document is still the current one.
    storeLine();
    act([this] { logic_->newInventory(); });
}

void TEnventory::BitBtn4Click()
{
    act([this] { logic_->deleteLine(); });
}

void TEnventory::BitBtn5Click()
{
    // "&Items List": every item, to pick from with Enter or a double-click.
    act([this] { logic_->listAllItems(); });
    // Shown directly, whatever the search boxes hold. With the focus in the list, `keyPreview`
    // turns Enter into a pick.
    DBGrid2->show();
    DBGrid2->setFocus();
}

void TEnventory::BitBtn6Click()
{
    act([this] { logic_->updateStock(); });
}

void TEnventory::BitBtn7Click()
{
    Edit1->clear();
    Edit2->clear();
    DBGrid2->hide();
    DataModule& dm = sdata();
    act([this] { logic_->readyForNewItem(); });
    // The lambda may run after this method has returned: `dm` refers to the shared data module,
    // not to a local object. `readyForNewItem` has to come first, so that the document can take
    // the item's line.
    newItemFor(*this, [&dm](const NewItemLine& item) { return OpeningStock::addNewItem(dm, item); }, {&dm.Enventory_Detaisl});
}

void TEnventory::BitBtn8Click()
{
    storeLine();
    // A closed document takes no lines: the button then does nothing.
    bool open = false;
    // `open` becomes true only once the document is known not to be closed.
    guarded([&] { open = !logic_->closed(); });
    if (open)
        orderFromFile().showFor(s("Inv"));
}

void TEnventory::BitBtn9Click()
{
    storeLine();
    // A path set beforehand skips the file dialog. Otherwise document 12 is offered as "Inventory
    // 12.xlsx" in the user's documents folder, and cancelling gives an empty path and writes
    // nothing, though the line has been stored by then.
    QString path = exportPath_;
    if (path.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        path = QFileDialog::getSaveFileName(this, QString(),
                                            QDir(folder).filePath(s("Inventory %1.xlsx").arg(logic_->current())),
                                            s("*.xlsx"));
        if (path.isEmpty())
            return;
    }
    guarded([&] { OpeningStock::exportLines(sdata(), path, Session::hasRight(s("pprice"))); });
}

void TEnventory::BitBtn10Click()
{
    bringUp(search_enventory());
}

// Sorts keys by the widget that receives them; true means the key is used up and goes no further.
// The grid comes last and in two parts, because while a cell is edited the keys reach the editor
// and not `DBGrid1`.
bool TEnventory::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    const int k = key->key();
    const bool enter = isEnter(k);
    if (receiver == Edit1 || receiver == Edit2) {
        // Remembered for Escape in the line grid, which goes back to the barcode box only if that
        // box has been used.
        if (receiver == Edit1)
            barcodeHadFocus_ = true;
        if (enter) {
            SpeedButton2Click();
            return true;
        }
        if (k == Qt::Key_Down && DBGrid2->isVisible()) {
            // The waiting search is run at once, so the list matches the typed text before the
            // focus moves into it.
            searchPause_->stop();
            filterItems(searchByName_);
            DBGrid2->setFocus();
            return true;
        }
        return false;
    }
    if (receiver == DBGrid2) {
        if (enter) {
            DBGrid2Pick();
            return true;
        }
        if (k == Qt::Key_Escape) {
            DBGrid2->hide();
            Edit1->setFocus();
            return true;
        }
        return false;
    }
    if (receiver == Edit3 && enter) {
        guarded([this] { logic_->findByBarcode(Edit3->text()); });
        return true;
    }
    if (receiver == Edit4 && enter) {
        guarded([this] { logic_->findByItemCode(Edit4->text()); });
        return true;
    }
    if (receiver == Edit5 && enter) {
        Image1Click();
        return true;
    }
    // The editor's text has to be committed before `gridEnter` stores the line, or the old value
    // would be stored.
    if (enter && commitCellEditor(DBGrid1, receiver)) {
        gridEnter(key->modifiers() & Qt::ShiftModifier);
        return true;
    }
    if (receiver == DBGrid1) {
        // Ctrl+Delete is swallowed, so the grid does not act on it.
        if (k == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
            return true;
        if (enter) {
            gridEnter(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (k == Qt::Key_Escape) {
            // Escape keeps the line and stores it. Using up the key also stops the dialog from
            // closing, which is what Escape does by default.
            storeLine();
            if (barcodeHadFocus_) {
                Edit1->clear();
                Edit1->setFocus();
            }
            return true;
        }
    }
    return false;
}

// Enter stores the line and moves to the next cell (Shift+Enter the
// previous), wrapping at the row's ends; from "Location" back to the
// "Barcode" box for the next item.
void TEnventory::gridEnter(bool backwards)
{
    DBGrid1->setFocus();
    // Taken before storing, so the step is counted from the cell where Enter was pressed even if
    // storing moves the cursor. The line is stored even when there is no current cell.
    const QModelIndex at = DBGrid1->currentIndex();
    storeLine();
    if (!at.isValid())
        return;
    // Going forward, the walk ends here and never enters the VAT column. That cell is reached with
    // the mouse or by going backwards from the quantity.
    if (!backwards && at.column() == ColLocation) {
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    const int rows = DBGrid1->model()->rowCount();
    int row = at.row();
    int col = at.column() + (backwards ? -1 : 1);
    // Past the VAT column: in row 2 of 5, column 7 + 1 is 8, so the cursor goes to the quantity in
    // row 3. From the last row, 4, it stays in row 4.
    if (col >= ColCount) {
        col = ColQty;
        row = qMin(row + 1, rows - 1);
    } else if (col < ColQty) {
        // Backwards from the quantity, 3 - 1 is 2, a read-only column, so the cursor goes to the
        // VAT cell of the row above, or of the same row when that is row 0.
        col = ColVAT;
        row = qMax(row - 1, 0);
    }
    // With the cost hidden, forward from the quantity 3 becomes 4 and then 5, and backwards from
    // the sales price 5 becomes 4 and then 3. One extra step is enough, as the columns on both
    // sides of the cost are shown.
    if (DBGrid1->isColumnHidden(col))
        col += backwards ? -1 : 1;
    DBGrid1->setCurrentIndex(DBGrid1->model()->index(row, col));
}
