#include "screens/purchaseorderscreen.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "itemscreens.h"
#include "latin1.h"
#include "partyscreens.h"
#include "purchaseorderprint.h"
#include "ruleutil.h"
#include "screens.h"
#include "screens/itemcardscreens.h"
#include "screens/stocksearchscreen.h"
#include "screens/stocktoolscreens.h"
#include "session.h"
#include "stores.h"
#include "screens/stocktools.h"
#include "ui/boundcontrols.h"
#include "ui/droppanel.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QKeyEvent>
#include <QPointer>

namespace {

// Line grid columns, in order.
enum Col { ColBarcode, ColName, ColQty, ColPrice, ColNet, ColVat, ColReceiving, ColReceived, ColOpen, ColStore };

// Hot pink: a line received in full; in the list, an order still open.
const QColor hotPink(0xFF, 0x69, 0xB4);

QString plain(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15);
}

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
    : DocumentScreen(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      logic_(std::make_unique<PurchaseOrder>(sdata(), prompter()))
{
    setupUi(this);
    attach(*logic_);
    DataModule& dm = sdata();
    Dataset* h = &dm.PO_MAIN;
    const std::pair<QLineEdit*, const char*> fields[] = {
        {DBEdit19, "Purchase_Main_Id"}, {DBEdit1, "invoiceno"},     {DBEdit20, "Suplier_Name"}, {DBEdit21, "phone"},
        {DBEdit22, "address"},          {DBEdit23, "trn"},           {DBEdit24, "Descripton"},   {DBEdit25, "AccNo"},
        {DBEdit26, "username"},         {DBEdit27, "Username_Edit"}, {DBEdit17, "TotalQty"}};
    for (const auto& [box, field] : fields)
        bindField(box, h, s(field));
    const std::pair<QLineEdit*, const char*> amounts[] = {
        {DBEdit10, "Total_Amount"}, {DBEdit11, "discount"}, {DBEdit12, "salestax"}, {DBEdit13, "Roundoff"},
        {DBEdit14, "Net_Amount"},   {DBEdit15, "paid"},     {DBEdit16, "outstanding"}};
    for (const auto& [box, field] : amounts)
        bindMoney(box, h, s(field));
    showChoice(DBRadioGroup1, h, s("cash"));
    showChoice(DBRadioGroup2, h, s("VatType"));

    Dataset& lines = dm.PO_Details;
    setUpLines(DBGrid1,
               {{s("barcode"), s("Barcode"), 110, {}, false},
                {s("Sub_Catagory_Name"), s("Item Name"), 240, {}, false},
                {s("Qty"), s("Qty"), 60, plain, false},
                {s("Unit_Prince"), s("Price"), 80, masked("#,##0.00"), false},
                {s("Net_Amount"), s("Net_Amount"), 90, masked("#,##0.00"), true},
                {s("vat"), s("VAT %"), 50, plain, false},
                {s("QtyReceiving"), s("QtyReceiving"), 90, plain, false},
                {s("QtyReceived"), s("QtyReceived"), 90, plain, true},
                {s("QtyNet"), s("QtyNet"), 70, plain, true},
                {s("StoreName"), s("Store"), 110, {}, true}},
               {.numbers = {ColQty, ColPrice, ColNet, ColVat, ColReceiving, ColReceived, ColOpen},
                .own = [&lines](const QModelIndex& index, int role) -> QVariant {
                    if (role != Qt::BackgroundRole)
                        return {};
                    const double qty = RuleUtil::num(lines.valueAt(index.row(), s("Qty")));
                    const double got = RuleUtil::num(lines.valueAt(index.row(), s("QtyReceived")));
                    return qty > 0 && got == qty ? QVariant(hotPink) : QVariant();
                }});
    listOf(DBGrid4, logic_->itemChoices,
           {{s("Barcode"), s("Barcode"), 120, {}, true},
            {s("Arabic_Name"), s("Item Name"), 280, {}, true},
            {s("Qty"), s("Stock Qty"), 70, plain, true},
            {s("Unit_Prince"), s("Cost Price"), 80, masked("#,##0.00"), true},
            {s("Sales_Price"), s("Sales Price"), 80, masked("#,##0.00"), true},
            {s("location"), s("Location"), 90, {}, true}},
           this);
    listOf(DBGrid5, logic_->purchaseHistory,
           {{s("date"), s("Date"), 90, masked("dd/mm/yyyy"), true},
            {s("Purchase_Main_ID"), s("Ref #"), 70, {}, true},
            {s("Unit_Prince"), s("Amount"), 80, masked("#,##0.00"), true}},
           this);
    listOf(DBGrid6, logic_->customerOrders,
           {{s("date"), s("Date"), 90, masked("dd/mm/yyyy"), true},
            {s("Demand_Main_ID"), s("Ref #"), 70, {}, true},
            {s("Qty"), s("Qty"), 60, plain, true},
            {s("Unit_Prince"), s("Price"), 80, masked("#,##0.00"), true},
            {s("Costumer_Name"), s("Customer"), 160, {}, true}},
           this);
    enterLines({.codeBox = Edit3, .nameBox = Edit1, .itemPanel = ItemPanel, .itemList = DBGrid4, .lines = DBGrid1,
                .lineData = &lines, .qtyColumn = ColQty, .handOverColumn = ColNet},
               {.scanned = [this](const QString& code) {
                    PurchaseDocument::Added added = PurchaseDocument::Added::Stopped;
                    act([&] { added = logic_->addBarcode(code); });
                    return added == PurchaseDocument::Added::Added;
                }});
    connect(Edit3, &QLineEdit::textChanged, this, [this](const QString& text) { LblCount->setText(QString::number(text.size())); });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { guarded([&] { logic_->showLineHistory(); }); });

    connect(BitBtn18, &QPushButton::clicked, this, &TPurchaseOrder::BitBtn18Click);

    const std::pair<QPushButton*, void (TPurchaseOrder::*)()> buttons[] = {
        {BitBtn4, &TPurchaseOrder::BitBtn4Click},   {BitBtn2, &TPurchaseOrder::BitBtn2Click},
        {BitBtn10, &TPurchaseOrder::BitBtn10Click}, {BitBtn14, &TPurchaseOrder::BitBtn14Click},
        {BitBtn1, &TPurchaseOrder::BitBtn1Click},   {BitBtn25, &TPurchaseOrder::BitBtn25Click},
        {BitBtn22, &TPurchaseOrder::BitBtn22Click}, {BitBtn15, &TPurchaseOrder::BitBtn15Click},
        {BitBtn12, &TPurchaseOrder::BitBtn12Click}, {BitBtn17, &TPurchaseOrder::BitBtn17Click},
        {BtnStock, &TPurchaseOrder::BtnStockClick}, {BitBtn13, &TPurchaseOrder::BitBtn13Click},
        {BitBtn21, &TPurchaseOrder::BitBtn21Click}};
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, handler);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::close);
    connect(DBRadioGroup1, &QComboBox::activated, this, [this](int kind) { act([&] { logic_->setPayment(kind); }); });
    connect(DBRadioGroup2, &QComboBox::activated, this, [this](int kind) { act([&] { logic_->setVatType(kind); }); });
    connect(Edit6, &QLineEdit::returnPressed, this,
            [this] { act([&] { logic_->find(PurchaseDocument::Find::RefNo, Edit6->text()); }); });
    connect(Edit7, &QLineEdit::returnPressed, this,
            [this] { act([&] { logic_->find(PurchaseDocument::Find::SupplierInvoice, Edit7->text()); }); });
    setStyleIcons({{NavFirst, QStyle::SP_MediaSkipBackward},
                   {NavPrior, QStyle::SP_MediaSeekBackward},
                   {NavNext, QStyle::SP_MediaSeekForward},
                   {NavLast, QStyle::SP_MediaSkipForward}});
    for (const auto& [button, to] : {std::pair{NavFirst, Document::Move::First}, std::pair{NavPrior, Document::Move::Prior},
                                     std::pair{NavNext, Document::Move::Next}, std::pair{NavLast, Document::Move::Last}})
        connect(button, &QPushButton::clicked, this, [this, to = to] {
            storeLine();
            act([&] { logic_->move(to); });
        });
    setPrintOutput(InvoiceOutput::Preview);
    // F3 deletes the current line, whatever the supplier button says.
    setKeys({{Qt::Key_F1, BitBtn4}, {Qt::Key_F2, BitBtn2}, {Qt::Key_F3, BitBtn10}, {Qt::Key_F10, BitBtn1},
             {Qt::Key_F12, BitBtn3}});
}

TPurchaseOrder::~TPurchaseOrder() = default;

void TPurchaseOrder::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        const bool prices = Session::hasRight(s("pprice"));
        for (int col : {ColPrice, ColNet})
            DBGrid1->setColumnHidden(col, !prices);
        fillStores();
    }
    DocumentScreen::showEvent(event);
    Edit3->setFocus();
}

void TPurchaseOrder::fillStores()
{
    DBLookupComboBox1->clear();
    guarded([&] {
        for (const auto& [code, name] : storesByCode(sdata()))
            DBLookupComboBox1->addItem(name, code);
    });
}

// The header's dates; a locked order is shown read-only.
void TPurchaseOrder::refresh()
{
    Dataset& h = sdata().PO_MAIN;
    for (auto [box, field] : {std::pair{DBEdit2, "Date"}, std::pair{DBEdit32, "EntryDate"}}) {
        const QVariant date = RuleUtil::currentValue(h, s(field));
        if (!box->hasFocus())
            box->setText(date.isNull() ? QString() : date.toDateTime().date().toString(s("dd/MM/yyyy")));
    }
    const bool open = logic_->editable();
    DBGrid1->setEditTriggers(open ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                        | QAbstractItemView::SelectedClicked
                                  : QAbstractItemView::NoEditTriggers);
    Panel3->setEnabled(open);
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn10, BitBtn2})
        w->setEnabled(open);
    for (QLineEdit* box : {DBEdit11, DBEdit13})
        box->setReadOnly(!open);
    guarded([&] { logic_->showLineHistory(); });
}

void TPurchaseOrder::storeLine()
{
    if (Document::editing(sdata().PO_Details))
        act([&] { logic_->storeLine(); });
}

void TPurchaseOrder::BitBtn4Click()
{
    storeLine();
    std::optional<PurchaseDocument::NewDocument> made;
    act([&] { made = logic_->newOrder(); });
    if (!made)
        return;
    if (DBLookupComboBox1->count() > 0)
        DBLookupComboBox1->setCurrentIndex(0);
    DBEdit1->setFocus();
}

void TPurchaseOrder::BitBtn2Click()
{
    act([&] { logic_->receive(); });
}

void TPurchaseOrder::BitBtn10Click()
{
    act([&] { logic_->deleteLine(); });
}

void TPurchaseOrder::BitBtn14Click()
{
    act([&] { logic_->deleteAll(); });
}

// The order prints as it stands; the screen steps aside while the preview is up.
void TPurchaseOrder::BitBtn1Click()
{
    storeLine();
    if (!logic_->current())
        return;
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
    act([&] { PurchaseOrderSend(sdata(), prompter()).send(Session::hasRight(s("pprice"))); });
}

void TPurchaseOrder::BitBtn15Click()
{
    if (!logic_->editable())
        return;
    pickParty(*this, [this](const Parties::Picked& party) {
        act([&] { logic_->pickSupplier(party.id); });
        Edit3->clear();
        Edit3->setFocus();
    });
}

void TPurchaseOrder::BitBtn12Click()
{
    act([&] { logic_->cashPurchase(); });
}

void TPurchaseOrder::BitBtn17Click()
{
    const QVariant store = DBLookupComboBox1->currentData();
    if (store.isNull())
        return;
    act([&] { logic_->storeForAllLines(store.toLongLong()); });
}

void TPurchaseOrder::BtnStockClick()
{
    storeLine();
    if (TStock_Search* search = stockEnquiryFor(RuleUtil::currentValue(sdata().PO_Details, s("barcode")).toString()))
        guarded([&] { search->search().refresh(); });
}

// The new item is made alone: its barcode is then typed here.
void TPurchaseOrder::BitBtn13Click()
{
    newItemFor(*this, nullptr);
}

void TPurchaseOrder::BitBtn21Click()
{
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
    lineEntry().dropPendingSearch();
    lineEntry().itemPanel().close();
    act([&] { added = logic_->addBarcode(Edit3->text()); });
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
    if (key->type() != QEvent::KeyPress)
        return false;
    const int k = key->key();
    const bool enter = isEnter(k);
    if (receiver == Edit3 && enter) {
        addTypedBarcode();
        return true;
    }
    if (const auto handled = documentKeys(receiver, key))
        return *handled;
    // Enter in a date stores it and goes on to the supplier.
    if ((receiver == DBEdit2 || receiver == DBEdit32) && enter) {
        bool stored = false;
        act([&] { stored = receiver == DBEdit2 ? logic_->setDate(DBEdit2->text()) : logic_->setEntryDate(DBEdit32->text()); });
        if (stored)
            BitBtn15Click();
        return true;
    }
    if (receiver == DBEdit20 && k == Qt::Key_Escape) {
        Edit3->setFocus();
        return true;
    }
    // Enter in a header or total box stores the header.
    for (QLineEdit* box : {DBEdit1, DBEdit11, DBEdit13, DBEdit20, DBEdit21, DBEdit22, DBEdit23, DBEdit24})
        if (receiver == box && enter) {
            act([&] { logic_->storeHeader(); });
            if (box == DBEdit1)
                DBEdit2->setFocus();
            else
                focusNextChild();
            return true;
        }
    if (receiver == DBGrid1 && k == Qt::Key_Escape) {
        storeLine();
        Edit3->clear();
        Edit3->setFocus();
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
    if (!order_) {
        order_ = &screen.logic();
        Dataset& orders = order_->orderList;
        auto* model = new PaintedModel(
            &orders,
            [&orders](int row) { return RuleUtil::num(orders.valueAt(row, s("QtyNet"))) != 0 ? hotPink : QColor(); }, this);
        const auto amount = masked("#,##0.00");
        model->setColumns({{s("AccNo"), s("AccNo"), 70, {}, true},
                           {s("Suplier_Name"), s("Suplier_Name"), 220, {}, true},
                           {s("Purchase_Main_Id"), s("PO #"), 60, {}, true},
                           {s("Date"), s("Date"), 90, masked("dd/mm/yyyy"), true},
                           {s("Total_Amount"), s("Total_Amount"), 100, amount, true},
                           {s("TotalQty"), s("TotalQty"), 70, plain, true},
                           {s("QtyReceived"), s("QtyReceived"), 80, plain, true},
                           {s("QtyNet"), s("QtyNet"), 70, plain, true}});
        setUpGrid(DBGrid1, model);
        connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
            if (isVisible())
                guarded([&] { order_->showListed(); });
        });
    }
    guarded([&] { order_->openList(); });
    bringUpOver(*this, screen);
    DBGrid1->setFocus();
}
