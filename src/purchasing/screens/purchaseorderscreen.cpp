/*
 * Runs the purchase order window and the list of orders that goes with it. Buttons, keys and boxes
 * lead to calls on one PurchaseOrder object, mostly wrapped in act or guarded, and several
 * handlers call storeLine first so that a line being edited is dealt with before the order is
 * used. The list window borrows the same object on its first showFor, so a move to another row
 * there acts on the order window's own logic. Key presses go through keyPreview, which tries the
 * barcode box, then the shared handlers, then the header boxes.
 */
#include "screens/purchaseorderscreen.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "itemscreens.h"
#include "latin1.h"
#include "purchaseorderprint.h"
#include "ruleutil.h"
#include "screens.h"
#include "screens/itemcardscreens.h"
#include "screens/stocktoolscreens.h"
#include "session.h"
#include "screens/stocktools.h"
#include "ui/documentboxes.h"
#include "ui/droppanel.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QKeyEvent>
#include <QPointer>

namespace {

// Line grid columns, in order; "No" is the line's place.
enum Col { ColNo, ColBarcode, ColName, ColQty, ColPrice, ColNet, ColVat, ColReceiving, ColReceived, ColOpen, ColStore };

// Hot pink: a line received in full; in the list, an order still open.
const QColor hotPink(0xFF, 0x69, 0xB4);

// A QPointer turns null by itself when its window is destroyed, so no stale address is kept here.
QPointer<TPurchaseOrder> thePurchaseOrder;
QPointer<TPurchaseOrderList> thePurchaseOrderList;

} // namespace

TPurchaseOrder& purchaseOrder()
{
    return screenOnFirstUse(thePurchaseOrder);
}

TPurchaseOrderList& purchaseOrderList()
{
    return screenOnFirstUse(thePurchaseOrderList);
}

TPurchaseOrder::TPurchaseOrder(QWidget* parent)
    : PurchaseWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      logic_(std::make_unique<PurchaseOrder>(sdata(), prompter()))
{
    attachPurchase(*logic_);
    Dataset& lines = sdata().PO_Details;
    setUpNumberedLines({{s("barcode"), s("Barcode"), 110, {}, false},
                        {s("Sub_Catagory_Name"), s("Item Name"), 240, {}, false},
                        {s("Qty"), s("Qty"), QuantityColumnWidth, plainNumber, false},
                        {s("Unit_Prince"), s("Price"), PriceColumnWidth, masked("#,##0.00"), false},
                        {s("Net_Amount"), s("Net_Amount"), MoneyColumnWidth, masked("#,##0.00"), true},
                        {s("vat"), s("VAT %"), 50, plainNumber, false},
                        {s("QtyReceiving"), s("QtyReceiving"), QuantityColumnWidth, plainNumber, false},
                        {s("QtyReceived"), s("QtyReceived"), QuantityColumnWidth, plainNumber, true},
                        {s("QtyNet"), s("QtyNet"), QuantityColumnWidth, plainNumber, true},
                        {s("StoreName"), s("Store"), 110, {}, true}},
                       {.numbers = {ColQty, ColPrice, ColNet, ColVat, ColReceiving, ColReceived, ColOpen},
                        .own = [&lines](const QModelIndex& index, int role) -> QVariant {
                            if (role != Qt::BackgroundRole)
                                return {};
                            // Only an exact match paints the cell: Qty 10 with QtyReceived 10
                            // turns pink, while 8 or 12 received does not. The test for qty > 0
                            // keeps a line with nothing ordered and nothing received, where 0
                            // equals 0, from counting as complete.
                            const double qty = RuleUtil::num(lines.valueAt(index.row(), s("Qty")));
                            const double got = RuleUtil::num(lines.valueAt(index.row(), s("QtyReceived")));
                            return qty > 0 && got == qty ? QVariant(hotPink) : QVariant();
                        }});
    listOf(DBGrid4, logic_->itemChoices,
           {{s("Barcode"), s("Barcode"), 120, {}, true},
            {s("Arabic_Name"), s("Item Name"), 250, {}, true},
            {s("Qty"), s("Stock Qty"), QuantityColumnWidth, plainNumber, true},
            {s("Unit_Prince"), s("Cost Price"), 80, masked("#,##0.00"), true},
            {s("Sales_Price"), s("Sales Price"), 80, masked("#,##0.00"), true},
            {s("location"), s("Location"), 90, {}, true}},
           this);
    enterLines({.codeBox = Edit3, .nameBox = Edit1, .itemPanel = ItemPanel, .itemList = DBGrid4, .lines = DBGrid1,
                .lineData = &lines, .qtyColumn = ColQty, .handOverColumn = ColNet},
               {.scanned = [this](const QString& code) {
                    // Starting from Stopped means that a call which ends before the assignment is
                    // reported as not added.
                    PurchaseDocument::Added added = PurchaseDocument::Added::Stopped;
                    act([&] { added = logic_->addBarcode(code); });
                    return added == PurchaseDocument::Added::Added;
                }});
    // textChanged fires for typing and for clear() alike, so the character count also returns to 0
    // after a barcode is taken.
    connect(Edit3, &QLineEdit::textChanged, this, [this](const QString& text) { LblCount->setText(QString::number(text.size())); });

    const std::pair<QPushButton*, void (TPurchaseOrder::*)()> buttons[] = {
        {BitBtn4, &TPurchaseOrder::BitBtn4Click},   {BitBtn2, &TPurchaseOrder::BitBtn2Click},
        {BitBtn1, &TPurchaseOrder::BitBtn1Click},   {BitBtn25, &TPurchaseOrder::BitBtn25Click},
        {BitBtn22, &TPurchaseOrder::BitBtn22Click}, {BitBtn13, &TPurchaseOrder::BitBtn13Click},
        {BitBtn21, &TPurchaseOrder::BitBtn21Click}, {BitBtn18, &TPurchaseOrder::BitBtn18Click}};
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, handler);
    setPrintOutput(InvoiceOutput::Preview);
    // F3 deletes the current line, whatever the supplier button says.
    setKeys({{Qt::Key_F1, BitBtn4}, {Qt::Key_F2, BitBtn2}, {Qt::Key_F3, BitBtn10}, {Qt::Key_F10, BitBtn1},
             {Qt::Key_F12, BitBtn3}});
}

TPurchaseOrder::~TPurchaseOrder() = default;

void TPurchaseOrder::showEvent(QShowEvent* event)
{
    // The window is kept between uses, so the price columns and the stores are set again each time
    // the program shows it, not once in the constructor. A restore by the window system skips
    // this.
    if (!event->spontaneous()) {
        showPriceColumns(ColPrice, ColNet);
        fillStores();
    }
    PurchaseWindow::showEvent(event);
    Edit3->setFocus();
}

// A locked order is shown read-only.
void TPurchaseOrder::refresh()
{
    refreshPurchase();
}

void TPurchaseOrder::BitBtn4Click()
{
    // The line is stored while its own order is still the current one; newOrder changes that.
    storeLine();
    std::optional<PurchaseDocument::NewDocument> made;
    act([&] { made = logic_->newOrder(); });
    // An empty optional means no order was made, and the store choice and the focus then stay as
    // they were.
    if (!made)
        return;
    // A new order starts with the first store in the list; with no stores there is no index 0 to
    // select.
    if (DBLookupComboBox1->count() > 0)
        DBLookupComboBox1->setCurrentIndex(0);
    DBEdit1->setFocus();
}

void TPurchaseOrder::BitBtn2Click()
{
    act([&] { logic_->receive(); });
}

// The order prints as it stands; the screen steps aside while the preview is up.
void TPurchaseOrder::BitBtn1Click()
{
    storeLine();
    if (!logic_->current())
        return;
    // The window has the stay-on-top flag and would cover the preview. bringUp stands outside the
    // guarded call, so the window also returns when printing ends early inside it.
    hide();
    guarded([&] { printPurchaseOrder(sdata(), Session::hasRight(s("pprice")), printOutput(), printTarget(), this); });
    bringUp(*this);
}

void TPurchaseOrder::BitBtn25Click()
{
    storeLine();
    purchaseOrderList().showFor(*this);
}

void TPurchaseOrder::BitBtn22Click()
{
    storeLine();
    // The right is read at the moment of sending, and the sender object lives for this one call.
    act([&] { PurchaseOrderSend(sdata(), prompter()).send(Session::hasRight(s("pprice"))); });
}

// The new item is made alone: its barcode is then typed here.
void TPurchaseOrder::BitBtn13Click()
{
    newItemFor(*this, nullptr);
}

void TPurchaseOrder::BitBtn21Click()
{
    // The callback runs later, when the reorder list hands over a barcode. Its answer tells that
    // list whether a line was added, and it stays false when act ends before addFromReorderList
    // has answered.
    lesQty().pickFor(
        [this](const QString& barcode) {
            bool added = false;
            act([&] { added = logic_->addFromReorderList(barcode); });
            return added;
        },
        *this);
}

// The import adds its lines to this order only, and only while it is open.
void TPurchaseOrder::BitBtn18Click()
{
    storeLine();
    if (!logic_->editable())
        return;
    orderFromFile().showFor(s("PO"), logic_->current());
}

void TPurchaseOrder::addTypedBarcode()
{
    PurchaseDocument::Added added = PurchaseDocument::Added::Stopped;
    // The pending search is dropped and the item panel closed before the add, so neither is left
    // over when the focus moves to the quantity or the new item screen opens.
    lineEntry().dropPendingSearch();
    lineEntry().itemPanel().close();
    act([&] { added = logic_->addBarcode(Edit3->text()); });
    // NotFound leads to creating the item and leaves the barcode in the box. Other results short
    // of Added also keep the text, so it can be corrected or tried again; only a line that was
    // added clears it.
    if (added == PurchaseDocument::Added::NotFound) {
        BitBtn13Click();
        return;
    }
    if (added != PurchaseDocument::Added::Added)
        return;
    Edit3->clear();
    lineEntry().focusQtyColumn();
}

bool TPurchaseOrder::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    // One stroke also arrives as other event types, such as the release, and must act only once.
    if (key->type() != QEvent::KeyPress)
        return false;
    const int k = key->key();
    const bool enter = isEnter(k);
    // This comes before the shared handlers, so Enter in the barcode box is settled here and does
    // not reach them.
    if (receiver == Edit3 && enter) {
        addTypedBarcode();
        return true;
    }
    // The test is on the optional, not on the value in it: a handler that answers false has still
    // decided, and the later checks are skipped. Only an empty optional lets the key go on.
    if (const auto handled = documentKeys(receiver, key))
        return *handled;
    if (const auto handled = purchaseKeys(receiver, key))
        return *handled;
    if (receiver == DBEdit20 && k == Qt::Key_Escape) {
        Edit3->setFocus();
        return true;
    }
    // Enter in a header or total box stores the header.
    for (QLineEdit* box : {DBEdit1, DBEdit11, DBEdit13, DBEdit20, DBEdit21, DBEdit22, DBEdit23, DBEdit24})
        if (receiver == box && enter) {
            // The header is stored before the focus moves. From DBEdit1 the focus goes to DBEdit2
            // by name, from the other boxes to the next one in tab order.
            act([&] { logic_->storeHeader(); });
            if (box == DBEdit1)
                DBEdit2->setFocus();
            else
                focusNextChild();
            return true;
        }
    return false;
}

// ------------------------------------------------------------ the list

TPurchaseOrderList::TPurchaseOrderList(QWidget* parent) : Screen(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    setModal(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
}

void TPurchaseOrderList::showFor(TPurchaseOrder& screen)
{
    // The model and the connection are set up on the first call and kept. order_ does not own the
    // logic, so the order screen must outlive this window, and each later call must pass the same
    // screen.
    if (!order_) {
        order_ = &screen.logic();
        Dataset& orders = order_->orderList;
        // The row colour depends on QtyNet alone: 3 gives pink, 0 gives an invalid colour, and a
        // negative value is pink too.
        auto* model = new PaintedModel(
            &orders,
            [&orders](int row) { return RuleUtil::num(orders.valueAt(row, s("QtyNet"))) != 0 ? hotPink : QColor(); }, this);
        const auto amount = masked("#,##0.00");
        model->setColumns({{s("AccNo"), s("AccNo"), 70, {}, true},
                           {s("Suplier_Name"), s("Suplier_Name"), 220, {}, true},
                           {s("Purchase_Main_Id"), s("PO #"), 60, {}, true},
                           {s("Date"), s("Date"), 90, masked("dd/mm/yyyy"), true},
                           {s("Total_Amount"), s("Total_Amount"), 100, amount, true},
                           {s("TotalQty"), s("TotalQty"), QuantityColumnWidth, plainNumber, true},
                           {s("QtyReceived"), s("QtyReceived"), QuantityColumnWidth, plainNumber, true},
                           {s("QtyNet"), s("QtyNet"), QuantityColumnWidth, plainNumber, true}});
        setUpGrid(DBGrid1, model);
        // A Qt view gets a new selection model whenever its model is set, so this connection has
        // to follow setUpGrid.
        connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
            // Loading the list below can move the current row while the window is still hidden.
            // The check keeps such moves from calling showListed, so the order screen follows only
            // a list that can be seen.
            if (isVisible())
                guarded([&] { order_->showListed(); });
        });
    }
    guarded([&] { order_->openList(); });
    bringUpOver(*this, screen);
    DBGrid1->setFocus();
}
