/*
 * Runs the purchase invoice window and its tax-free variant over a PurchaseInvoice made for the
 * chosen book. The constructor attaches that document, lays out the grids and wires buttons and
 * keys; showTaxFree() then takes away what the tax-free book does not use. Keys pass through
 * keyPreview(): a barcode, a listed item or an account adds a line, the cursor goes to its
 * quantity, and gridEnter() leads on to the price and back to the item box. Saving takes two
 * steps, as BitBtn2Click() opens the payment box and BitBtn8Click() posts.
 */
#include "screens/purchasingscreen.h"

#include "screens/purchaselistscreen.h"

#include "costcentres.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "itemscreens.h"
#include "latin1.h"
#include "purchaseprint.h"
#include "ruleutil.h"
#include "screens.h"
#include "costcentrescreens.h"
#include "screens/itemcardscreens.h"
#include "screens/serialscreens.h"
#include "screens/stocktoolscreens.h"
#include "screens/storescreens.h"
#include "stocktools.h"
#include "session.h"
#include "ui/boundcontrols.h"
#include "ui/documentboxes.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {

// Line grid columns, in order; "Price" to "Sale Price" need `pprice`.
enum Col { ColNo, ColBarcode, ColName, ColQty, ColPrice, ColNet, ColVAT, ColWVAT, ColFPrice, ColSale, ColStore, ColLocation, ColCost, ColCount };

// The item list follows the box once typing pauses, so a scanner's burst
// runs no search per character.
constexpr int SearchPauseMs = 50;

// A QPointer becomes null by itself when its window is destroyed, so no dangling pointer is left
// behind.
QPointer<TPurchasing> thePurchasing;
QPointer<TPurchasingNt> thePurchasingNT;

} // namespace

TPurchasing& purchasing()
{
    return screenOnFirstUse(thePurchasing);
}

TPurchasingNt& purchasingNT()
{
    return screenOnFirstUse(thePurchasingNT);
}

// The base is built first, so the controls exist before the document does. Both books run the
// whole body; the book decides which datasets `logic_` and sets() work on.
TPurchasing::TPurchasing(QWidget* parent, PurchaseBook book)
    : PurchaseWindow(parent, Qt::Window),
      logic_(std::make_unique<PurchaseInvoice>(sdata(), prompter(), PurchaseBooks::bookOf(book)))
{
    // Has to precede setUpNumberedLines(), whose row handler calls purchase().
    attachPurchase(*logic_);
    Dataset* h = &sets().header;
    // Discount, tax, net amount and outstanding are bound a second time here: the payment box and
    // the totals show the same header fields, not copies.
    const std::pair<QLineEdit*, const char*> amounts[] = {
        {DBEdit18, "cost"},     {DBEdit29, "discount"}, {DBEdit30, "salestax"},
        {DBEdit31, "Net_Amount"}, {DBEdit33, "outstanding"}};
    for (const auto& [box, field] : amounts)
        bindMoney(box, h, s(field));
    // The payment box shows the gross before its discount.
    bindMoney(DBEdit28, h, s("Total_Amount"));

    // The order must match `Col`, counting the "No" column put in front: barcode is first here and
    // ColBarcode is 1. A column added in one place alone would shift number formats, price hiding
    // and the Enter walk onto wrong columns.
    setUpNumberedLines({{s("barcode"), s("Barcode"), 110, {}, false},
                        {s("Sub_Catagory_Name"), s("Item Name"), 180, {}, false},
                        {s("Qty"), s("Qty"), QuantityColumnWidth, plainNumber, false},
                        {s("Unit_Prince"), s("Price"), PriceColumnWidth, masked("#,##0.00"), false},
                        {s("Net_Amount"), s("Net_Amount"), MoneyColumnWidth, masked("#,##0.00"), true},
                        {s("VAT"), s("VAT"), 50, plainNumber, false},
                        {s("WVAT"), s("WVAT"), MoneyColumnWidth, masked("#,##0.00"), true},
                        {s("ForgenPrice"), s("F-Price"), PriceColumnWidth, masked("#,##0.00"), false},
                        {s("sale_price"), s("Sale Price"), PriceColumnWidth, masked("#,##0.00"), false},
                        {s("StoreName"), s("Store"), 100, {}, true},
                        {s("Location"), s("Location"), 90, {}, false},
                        {s("costprice"), s("W-Cost"), PriceColumnWidth, masked("#,##0.00"), true}},
                       {.numbers = {ColQty, ColPrice, ColNet, ColVAT, ColWVAT, ColFPrice, ColSale, ColCost}});

    listOf(DBGrid4, logic_->itemChoices,
                      {{s("Barcode"), s("Barcode"), 120, {}, true},
                       {s("Arabic_Name"), s("Item Name"), 270, {}, true},
                       {s("Qty"), s("Stock Qty"), QuantityColumnWidth, plainNumber, true},
                       {s("Sales_Price"), s("Sales Price"), 80, masked("#,##0.00"), true},
                       {s("Unit_Prince"), s("Cost Price"), 80, masked("#,##0.00"), true},
                       {s("location"), s("Locaiton"), 90, {}, true}},
           this);
    listOf(DBGrid7, logic_->accountChoices,
           {{s("Descriptoin"), s("Account Title"), 240, {}, true}, {s("mainaccountid"), s("Group"), 60, plainNumber, true}}, this);
    listOf(DBGrid2, sets().serials, {{s("productid"), s("Searil/IMEI"), 220, {}, true}}, this);
    DBGrid4->hide();
    DBGrid7->hide();
    Label42->hide();
    LblManufacture->hide();
    // The invoice's item panel names no manufacturer.
    CapManufacture->hide();
    LblItemManufacture->hide();
    PnlSerial->hide();
    // The payment box stays hidden until BitBtn2Click() gets a Ready invoice.
    GroupBox1->hide();

    itemPause_ = new QTimer(this);
    itemPause_->setSingleShot(true);
    itemPause_->setInterval(SearchPauseMs);
    connect(itemPause_, &QTimer::timeout, this, [this] {
        bool shown = false;
        guarded([&] { shown = logic_->filterItems(Edit3->text()); });
        DBGrid4->setVisible(shown);
        // This counts the characters in the box, not the items found: a 13-digit barcode shows 13.
        LblCount->setText(QString::number(Edit3->text().size()));
    });
    // Starting a running timer begins its 50 ms again: keys at 0, 20 and 40 ms give one search, at
    // 90 ms.
    connect(Edit3, &QLineEdit::textEdited, this, [this] { itemPause_->start(); });
    // Unlike `textEdited`, this signal also comes when code clears the box, so each Edit3->clear()
    // in this file hides the item list and resets the count too.
    connect(Edit3, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty()) {
            DBGrid4->hide();
            LblCount->setText(s("0"));
        }
    });
    // Accounts are filtered at each typed character, without the pause the item box has.
    connect(ButtonedEdit1, &QLineEdit::textEdited, this, [this] {
        bool shown = false;
        guarded([&] { shown = logic_->filterAccounts(ButtonedEdit1->text()); });
        DBGrid7->setVisible(shown);
    });

    connect(BitBtn4, &QPushButton::clicked, this, &TPurchasing::BitBtn4Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TPurchasing::BitBtn2Click);
    connect(BitBtn13, &QPushButton::clicked, this, &TPurchasing::BitBtn13Click);
    connect(BitBtn8, &QPushButton::clicked, this, &TPurchasing::BitBtn8Click);
    // Only hides the payment box; the invoice is left unposted.
    connect(BitBtn16, &QPushButton::clicked, GroupBox1, &QWidget::hide);
    connect(BitBtn11, &QPushButton::clicked, this, &TPurchasing::BitBtn11Click);
    connect(BitBtn19, &QPushButton::clicked, this, &TPurchasing::BitBtn19Click);
    connect(BitBtn20, &QPushButton::clicked, this, &TPurchasing::BitBtn20Click);
    connect(BtnCost, &QPushButton::clicked, this, &TPurchasing::BtnCostClick);
    connect(Image1, &QToolButton::clicked, this, &TPurchasing::Image1Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TPurchasing::BitBtn5Click);
    connect(BtnSerialImport, &QPushButton::clicked, this, &TPurchasing::BtnSerialImportClick);
    connect(BitBtn6, &QPushButton::clicked, this, &TPurchasing::BitBtn6Click);
    connect(BitBtn9, &QPushButton::clicked, this, [this] {
        PnlSerial->hide();
        Edit3->setFocus();
    });
    setPrintOutput(InvoiceOutput::Preview);
    // showTaxFree() sets a table of its own in place of this one, so a key meant for both books
    // has to be added there as well.
    setKeys({{Qt::Key_F1, BitBtn4}, {Qt::Key_F2, BitBtn2}, {Qt::Key_F3, BitBtn15}, {Qt::Key_F4, BitBtn13},
             {Qt::Key_F10, BitBtn1}, {Qt::Key_F12, BitBtn3}});
    connect(DBGrid4, &QTableView::doubleClicked, this, &TPurchasing::addChosenItem);
    connect(DBGrid5, &QTableView::doubleClicked, this, &TPurchasing::chooseLineStore);
    // Without this policy the grid does not emit customContextMenuRequested, and showGridMenu()
    // would not run.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, &TPurchasing::showGridMenu);
    connect(DBGrid7, &QTableView::doubleClicked, this, &TPurchasing::addChosenAccount);
    connect(BitBtn1, &QPushButton::clicked, this, &TPurchasing::BitBtn1Click);
    connect(BitBtn18, &QPushButton::clicked, this, &TPurchasing::BitBtn18Click);
    connect(BitBtn25, &QPushButton::clicked, this, [this] { purchaseList().browse(this); });
    // Comes last because showTaxFree() hides controls, replaces the keys and needs the item list's
    // selection model, all set up above.
    connect(BitBtn7, &QPushButton::clicked, this, [this] { purchaseList().browse(this); });
    if (logic_->book().taxFree)
        showTaxFree();
}

// Callers take addresses such as `&sets().header` from this temporary. That works because the
// members are references to datasets that outlive it, so they must not become values.
PurchaseBooks::Datasets TPurchasing::sets() const
{
    return PurchaseBooks::datasetsOf(sdata(), logic_->book());
}

void TPurchasing::showTaxFree()
{
    setObjectName(s("TPurchasingNt"));
    setWindowTitle(s("Purchase NT"));
    // Hidden, not removed: shared code goes on writing to some of them, as showEvent() does to
    // Edit5 and Discount.
    for (QWidget* w : std::initializer_list<QWidget*>{Label13, DBRadioGroup2, Label22, DBEdit12, Label32, DBEdit30, BitBtn1,
                                                      BitBtn25, BitBtn7, Edit5, BitBtn19, Discount, BitBtn20})
        w->hide();
    // The manufacturer of the item chosen in the item list.
    Label42->show();
    LblManufacture->show();
    connect(DBGrid4->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        LblManufacture->setText(RuleUtil::currentValue(logic_->itemChoices, s("menufacturer_name")).toString());
    });
    // F10 prints nothing here: there is no tax-free invoice layout.
    setKeys({{Qt::Key_F1, BitBtn4}, {Qt::Key_F2, BitBtn2}, {Qt::Key_F3, BitBtn15}, {Qt::Key_F4, BitBtn13},
             {Qt::Key_F12, BitBtn3}});
}

TPurchasing::~TPurchasing() = default;

// Opens whichever invoice is current, so the caller has to make the right one current first.
// Without an opener the window simply comes up by itself.
void TPurchasing::showInvoice(QWidget* opener)
{
    act([&] { logic_->openOnCurrentInvoice(); });
    if (opener)
        bringUpOver(*this, *opener);
    else
        bringUp(*this);
}

void TPurchasing::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window, and must not wipe typed discounts or reload the stores. A show made by the program
    // does both and reads the rights again, also when the window returns after printing.
    if (!event->spontaneous()) {
        Edit5->setText(s("0"));
        Discount->setText(s("0"));
        showPriceColumns(ColPrice, ColSale);
        // Seeing the button takes the right `pedit`; using it also takes a posted invoice, which
        // refresh() checks.
        BitBtn11->setVisible(Session::hasRight(s("pedit")));
        fillStores();
    }
    PurchaseWindow::showEvent(event);
    Edit3->setFocus();
}

void TPurchasing::closeEvent(QCloseEvent* event)
{
    act([&] { logic_->close(); });
    PurchaseWindow::closeEvent(event);
}

// The header's dates and cost centre; a posted invoice is shown read-only,
// "Edit Invoice" takes it back.
void TPurchasing::refresh()
{
    refreshPurchase();
    const QString centre = RuleUtil::currentValue(sets().header, s("CostCEnterName")).toString();
    BtnCost->setText(centre.isEmpty() ? s("Cost Center") : centre);
    const bool open = logic_->editable();
    BitBtn11->setEnabled(logic_->posted());
    DBEdit18->setReadOnly(!open);
    // Covers a payment box still open when the current invoice becomes a posted one, for example
    // through the navigator.
    if (!open)
        GroupBox1->hide();
}

// True stops the step that asked: Enter in the item box then adds no line, and Enter in DBEdit1
// leaves the cursor there.
bool TPurchasing::duplicateStops()
{
    bool found = false;
    act([&] { found = logic_->duplicateFound(); });
    return found;
}

void TPurchasing::BitBtn4Click()
{
    storeLine();
    // Stays empty when no new invoice was made; the discount boxes, store and focus are then left
    // as they were.
    std::optional<PurchaseInvoice::NewInvoice> made;
    act([&] { made = logic_->newInvoice(); });
    if (!made)
        return;
    Edit5->setText(s("0"));
    Discount->setText(s("0"));
    if (DBLookupComboBox1->count() > 0)
        DBLookupComboBox1->setCurrentIndex(0);
    DBEdit1->setFocus();
}

// Nothing is posted yet. A missing invoice number sends the cursor to its box, any other result
// but Ready ends here, and Ready opens the payment box at the discount.
void TPurchasing::BitBtn2Click()
{
    storeLine();
    PurchaseInvoice::Saved saved = PurchaseInvoice::Saved::Stopped;
    act([&] { saved = logic_->save(); });
    if (saved == PurchaseInvoice::Saved::NoInvoiceNumber) {
        DBEdit1->setFocus();
        return;
    }
    if (saved != PurchaseInvoice::Saved::Ready)
        return;
    // Needed because BitBtn8Click() disables the button at each posting.
    BitBtn8->setEnabled(true);
    GroupBox1->show();
    DBEdit29->setFocus();
}

// The invoice prints as it stands, open or posted; the screen steps aside
// while the preview is up.
void TPurchasing::BitBtn1Click()
{
    // Stores a line still being edited, so it prints with its new values.
    storeLine();
    if (!logic_->current() || logic_->book().taxFree)
        return;
    hide();
    guarded([&] { printPurchaseInvoice(sdata(), Session::hasRight(s("pprice")), printOutput(), printTarget(), this); });
    bringUp(*this);
}

// The caller code of the import and of the cost-centre picker: the book's.
QString TPurchasing::callerCode() const
{
    return logic_->book().taxFree ? s("PurNT") : s("Pur");
}

// The import adds its lines to this invoice only, and only while it is open.
void TPurchasing::BitBtn18Click()
{
    storeLine();
    if (!logic_->current() || logic_->posted())
        return;
    orderFromFile().showFor(callerCode(), logic_->current());
}

void TPurchasing::BitBtn8Click()
{
    // Disabled before posting starts, so a second click cannot post the invoice again; the next
    // successful save enables it.
    BitBtn8->setEnabled(false);
    act([&] { logic_->post(); });
    GroupBox1->hide();
}

void TPurchasing::BitBtn11Click()
{
    act([&] { logic_->reopen(); });
}

// Also reached from addTypedBarcode() when a barcode is unknown. The callback reports true only if
// the new item really became a line of this invoice.
void TPurchasing::BitBtn13Click()
{
    newItemFor(
        *this, [this](const NewItemLine& item) { return logic_->addNewItem(item.lineno, item.vat) == Document::Result::Done; },
        {&sets().lines});
}

// Edit5 is taken as a percentage, while Discount in BitBtn20Click() is an amount. Both go over as
// raw text, so reading it is left to the document.
void TPurchasing::BitBtn19Click()
{
    act([&] { logic_->discountPercent(Edit5->text()); });
}

void TPurchasing::BitBtn20Click()
{
    act([&] { logic_->discountAmount(Discount->text()); });
}

void TPurchasing::BtnCostClick()
{
    if (!logic_->current() || logic_->posted())
        return;
    TConstCenter& picker = constCenter();
    picker.pickFor(callerCode(), [this](const CostCentres::Centre& centre) {
        // Stays false unless the centre was written, and the picker gets that as its answer.
        bool done = false;
        act([&] { done = CostCentres::apply(sdata(), callerCode(), centre) == CostCentres::Applied::Written; });
        return done;
    });
    bringUp(picker);
}

// Enter in Edit2 comes here too. The box is emptied and keeps the focus, so serial numbers can be
// scanned one after another without the mouse.
void TPurchasing::Image1Click()
{
    PnlSerial->show();
    act([&] { logic_->addSerial(Edit2->text()); });
    Edit2->clear();
    Edit2->setFocus();
}

void TPurchasing::BtnSerialImportClick()
{
    storeLine();
    // With no folder set, the import looks in the program's working directory.
    act([&] { logic_->importSerials(serialFolder_.isEmpty() ? QDir::currentPath() : serialFolder_); });
}

// The label of the chosen number; "Print All" prints the line's numbers.
void TPurchasing::BitBtn6Click()
{
    Dataset& line = sets().lines;
    Dataset& numbers = sets().serials;
    // A label needs both a current line, for name and price, and at least one serial number.
    if (!line.isActive() || line.isEmpty() || !numbers.isActive() || numbers.isEmpty())
        return;
    const QString name = line.field(s("Sub_Catagory_Name")).asString();
    const double price = line.field(s("sale_price")).asDouble();
    // Called later, when the whole list is wanted. Name and price are copies taken now, while the
    // numbers are read at that moment, which is why the loop tests isActive() again.
    auto listed = [&numbers, name, price] {
        QList<LabelData::SerialRow> rows;
        for (int row = 0; numbers.isActive() && row < numbers.recordCount(); ++row)
            rows.push_back({numbers.valueAt(row, s("productid")).toString(), name, price});
        return rows;
    };
    TSerialIMEIPrint& print = serialIMEIPrint();
    print.fillFor(s("Pur"),
                  {RuleUtil::currentValue(sdata().Company, s("Compnayname")).toString(), name,
                   numbers.field(s("productid")).asString(), LabelData::price(price)},
                  listed);
    bringUp(print);
}

// Serves the grid menu, a double click in DBGrid5 and gridEnter(). exec() blocks until the picker
// closes, so refresh() already shows the chosen store and gridEnter() moves the focus only
// afterwards.
void TPurchasing::chooseLineStore()
{
    storeLine();
    if (!logic_->editable() || !logic_->hasLines())
        return;
    TFrmStoresSelection& picker = frmStoresSelection();
    picker.pickFor(callerCode(), RuleUtil::currentValue(sets().lines, s("barcode")).toString(),
                   [this](const StoreChoice& store) {
                       bool taken = false;
                       act([&] { taken = logic_->setLineStore(store); });
                       return taken;
                   });
    keepOver(picker, *this);
    picker.exec();
    refresh();
}

// No pop-up menu on a posted invoice.
void TPurchasing::showGridMenu(const QPoint& at)
{
    if (!logic_->editable())
        return;
    QMenu menu(this);
    menu.addAction(s("Delete Item"), this, &TPurchasing::BitBtn10Click);
    menu.addAction(s("Select Store"), this, &TPurchasing::chooseLineStore);
    // The position arrives in viewport coordinates, so it is mapped from the viewport; mapping
    // from the grid would shift the menu by the headers.
    menu.exec(DBGrid1->viewport()->mapToGlobal(at));
}

void TPurchasing::BitBtn5Click()
{
    act([&] { logic_->deleteSerial(); });
}

// The new line's quantity takes the next keys.
void TPurchasing::toQtyOfCurrentLine()
{
    DBGrid1->setFocus();
    // The record number serves directly as the grid row; a negative one, as with no current
    // record, is raised to row 0.
    DBGrid1->setCurrentIndex(DBGrid1->model()->index(qMax(0, sets().lines.recNo()), ColQty));
}

void TPurchasing::addChosenItem()
{
    // Anything but Done leaves the list open and the search text in place, so another item can be
    // chosen at once. addChosenAccount() works the same way.
    Document::Result added = Document::Result::Stopped;
    act([&] { added = logic_->addChosenItem(); });
    if (added != Document::Result::Done)
        return;
    DBGrid4->hide();
    Edit3->clear();
    toQtyOfCurrentLine();
}

void TPurchasing::addChosenAccount()
{
    Document::Result added = Document::Result::Stopped;
    act([&] { added = logic_->addChosenAccount(); });
    if (added != Document::Result::Done)
        return;
    DBGrid7->hide();
    ButtonedEdit1->clear();
    toQtyOfCurrentLine();
}

void TPurchasing::addTypedBarcode()
{
    // A scanner sends Enter within the 50 ms pause. Were the timer left running, it would search
    // afterwards and could bring the list up again over the new line.
    itemPause_->stop();
    DBGrid4->hide();
    PurchaseInvoice::Added added = PurchaseInvoice::Added::Stopped;
    act([&] { added = logic_->addBarcode(Edit3->text()); });
    // An unknown barcode leads to the new-item window. The other failures keep the text in the box
    // for correction.
    if (added == PurchaseInvoice::Added::NotFound) {
        BitBtn13Click();
        return;
    }
    if (added != PurchaseInvoice::Added::Added)
        return;
    Edit3->clear();
    toQtyOfCurrentLine();
}

// True means the key is used up and the control does not see it. The order counts: general
// document keys come first, then this window's boxes and lists, the keys shared with the order
// window, the header boxes and last the line grid.
bool TPurchasing::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    if (key->type() != QEvent::KeyPress)
        return false;
    if (const auto handled = documentKeys(receiver, key))
        return *handled;
    const int k = key->key();
    const bool enter = isEnter(k);
    // Used up without effect, so neither a grid nor a text box acts on Ctrl+Delete.
    if (k == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
        return true;
    if (receiver == Edit3) {
        if (enter) {
            if (!duplicateStops())
                addTypedBarcode();
            return true;
        }
        if (k == Qt::Key_Down && DBGrid4->isVisible()) {
            DBGrid4->setFocus();
            return true;
        }
        return false;
    }
    if (receiver == DBGrid4 || receiver == DBGrid7) {
        if (enter) {
            receiver == DBGrid4 ? addChosenItem() : addChosenAccount();
            return true;
        }
        // Esc closes the list alone; passed on, it could close the whole window.
        if (k == Qt::Key_Escape) {
            receiver->hide();
            Edit3->setFocus();
            return true;
        }
        return false;
    }
    if (receiver == ButtonedEdit1 && k == Qt::Key_Down && DBGrid7->isVisible()) {
        DBGrid7->setFocus();
        return true;
    }
    if (receiver == Edit2 && enter) {
        Image1Click();
        return true;
    }
    // An empty result means the key was not one of the shared ones, and the checks below go on.
    if (const auto handled = purchaseKeys(receiver, key))
        return *handled;
    // First step of the keyboard path through the header: invoice number, date, supplier picker,
    // item box. purchaseKeys() does the later steps.
    if (receiver == DBEdit1 && enter) {
        if (!duplicateStops())
            DBEdit2->setFocus();
        return true;
    }
    // Enter in a header or total box stores the header.
    for (QLineEdit* box : {DBEdit11, DBEdit12, DBEdit13, DBEdit15, DBEdit18, DBEdit20, DBEdit21, DBEdit22, DBEdit23, DBEdit24,
                           DBEdit29, DBEdit30})
        if (receiver == box && enter) {
            act([&] { logic_->storeHeader(); });
            // In the payment box the next stop is the posting button; from the other boxes it is
            // the next control in tab order.
            if (box == DBEdit29 || box == DBEdit30)
                BitBtn8->setFocus();
            else
                focusNextChild();
            return true;
        }
    // While a cell is being edited the receiver is the editor, not DBGrid1, so it needs this test
    // of its own. The typed value has to be committed before gridEnter() stores the line.
    if (enter && commitCellEditor(DBGrid1, receiver)) {
        gridEnter(key->modifiers() & Qt::ShiftModifier);
        return true;
    }
    if (receiver == DBGrid1) {
        if (enter) {
            gridEnter(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    return false;
}

// Enter stores the line and moves on: quantity, price (the foreign price
// when the supplier has a currency), then back to the item search box.
void TPurchasing::gridEnter(bool backwards)
{
    DBGrid1->setFocus();
    // Read before the line is stored, so a refresh of the grid cannot change where the walk goes
    // on.
    const QModelIndex at = DBGrid1->currentIndex();
    storeLine();
    if (!at.isValid())
        return;
    const int row = at.row();
    // ColPrice is 4 and ColNet 5, so a forward Enter from any column from the price onwards ends
    // the line, the foreign price (8) included. Columns 0 to 3 take the step below.
    if (!backwards && (at.column() == ColPrice || at.column() == ColFPrice || at.column() >= ColNet)) {
        // The company setting asks for a store per line; the picker is closed again before the
        // focus goes to the item box.
        if (RuleUtil::currentValue(sdata().Company, s("AskStores")).toBool())
            chooseLineStore();
        Edit3->clear();
        Edit3->setFocus();
        return;
    }
    // Going forward, 1 leads to 2 and 2 to 3, while quantity (3) jumps to 4, or to 8 when the
    // header has a currency. Shift+Enter takes 4 back to 3, and 1 would give 0, which is raised to
    // 1 because the "No" column takes no input.
    int col = at.column() + (backwards ? -1 : 1);
    if (!backwards && at.column() == ColQty) {
        const bool foreign = RuleUtil::currentValue(sets().header, s("currencyid")).toLongLong() != 0;
        col = foreign ? ColFPrice : ColPrice;
    }
    if (col < ColBarcode)
        col = ColBarcode;
    // Without the right `pprice` columns 4 to 9 are hidden, so Enter on the quantity lands on the
    // store (10), and the next Enter ends the line.
    while (col < ColCount && DBGrid1->isColumnHidden(col))
        ++col;
    // With no visible column left to the right, the line counts as finished.
    if (col >= ColCount) {
        Edit3->clear();
        Edit3->setFocus();
        return;
    }
    DBGrid1->setCurrentIndex(DBGrid1->model()->index(row, col));
}
