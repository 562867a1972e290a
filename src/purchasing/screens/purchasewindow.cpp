/*
 * Runs what the invoice and order windows have in common, as a template over the Designer form
 * that is instantiated for both at the end. The constructor only builds the controls;
 * attachPurchase() has to follow before purchase() is used, since it sets the pointer, binds the
 * header boxes and wires the buttons. User actions go through act() or guarded() to the document.
 * refreshPurchase() carries dates, edit permission and the current line's item back to the
 * controls, and a change of grid row refreshes just the history and the item panel.
 */
#include "screens/purchasewindow.h"

#include "datamodule.h"
#include "fieldtype.h"
#include "latin1.h"
#include "partyscreens.h"
#include "ruleutil.h"
#include "screens/stocksearchscreen.h"
#include "session.h"
#include "stores.h"
#include "ui/boundcontrols.h"
#include "ui/documentboxes.h"
#include "ui/grids.h"
#include "ui/widgets.h"
#include "ui_purchaseorder.h"
#include "ui_purchasing.h"

#include <QKeyEvent>

namespace {

// The history lists read their rows by a statement of their own, whose
// dates SQLite hands over as text: shown as dates all the same.
QString shownDate(const QVariant& v)
{
    static const auto mask = masked("dd/mm/yyyy");
    // The text becomes a date-time value first, so the mask formats a date and not a string.
    return mask(toFieldValue(FieldType::DateTime, v));
}

} // namespace

template <class Form>
PurchaseWindow<Form>::PurchaseWindow(QWidget* parent, Qt::WindowFlags flags) : DocumentScreen(parent, flags)
{
    // Controls come from the dependent base `Form`, so the template finds them only when they are
    // written with `this->`.
    this->setupUi(this);
}

// Call this once per window: a second call would connect the buttons again and run each click
// twice. The document is kept by address and stays owned by the caller.
template <class Form>
void PurchaseWindow<Form>::attachPurchase(PurchaseDocument& document)
{
    purchase_ = &document;
    attach(document);
    Dataset* h = &document.shape().header;
    const std::pair<QLineEdit*, const char*> fields[] = {
        {this->DBEdit19, "Purchase_Main_Id"}, {this->DBEdit1, "invoiceno"},     {this->DBEdit20, "Suplier_Name"},
        {this->DBEdit21, "phone"},            {this->DBEdit22, "address"},       {this->DBEdit23, "trn"},
        {this->DBEdit24, "Descripton"},       {this->DBEdit25, "AccNo"},         {this->DBEdit26, "username"},
        {this->DBEdit27, "Username_Edit"},    {this->DBEdit17, "TotalQty"}};
    for (const auto& [box, field] : fields)
        bindField(box, h, s(field));
    const std::pair<QLineEdit*, const char*> amounts[] = {
        {this->DBEdit10, "Total_Amount"}, {this->DBEdit11, "discount"}, {this->DBEdit12, "salestax"},
        {this->DBEdit13, "Roundoff"},     {this->DBEdit14, "Net_Amount"}, {this->DBEdit15, "paid"},
        {this->DBEdit16, "outstanding"}};
    for (const auto& [box, field] : amounts)
        bindMoney(box, h, s(field));
    showChoice(this->DBRadioGroup1, h, s("cash"));
    showChoice(this->DBRadioGroup2, h, s("VatType"));

    // showPriceColumns() hides this list's column 2 by number, so "Amount" has to stay third.
    listOf(this->DBGrid5, document.purchaseHistory,
           {{s("date"), s("Date"), 90, shownDate, true},
            {s("Purchase_Main_ID"), s("Ref #"), 70, {}, true},
            {s("Unit_Prince"), s("Amount"), 80, masked("#,##0.00"), true}},
           this);
    listOf(this->DBGrid6, document.customerOrders,
           {{s("date"), s("Date"), 90, shownDate, true},
            {s("Demand_Main_ID"), s("Ref #"), 70, {}, true},
            {s("Qty"), s("Qty"), QuantityColumnWidth, plainNumber, true},
            {s("Unit_Prince"), s("Price"), 80, masked("#,##0.00"), true},
            {s("Costumer_Name"), s("Customer"), 120, {}, true}},
           this);

    using Self = PurchaseWindow<Form>;
    const std::pair<QPushButton*, void (Self::*)()> buttons[] = {
        {this->BitBtn10, &Self::BitBtn10Click}, {this->BitBtn12, &Self::BitBtn12Click},
        {this->BitBtn14, &Self::BitBtn14Click}, {this->BitBtn15, &Self::BitBtn15Click},
        {this->BitBtn17, &Self::BitBtn17Click}, {this->BtnStock, &Self::BtnStockClick}};
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, handler);
    connect(this->BitBtn3, &QPushButton::clicked, this, &QDialog::close);
    // `activated` fires on a user's choice alone, so showing another document's payment kind does
    // not write it back as an edit.
    connect(this->DBRadioGroup1, &QComboBox::activated, this,
            [this](int kind) { act([&] { purchase().setPayment(kind); }); });
    connect(this->DBRadioGroup2, &QComboBox::activated, this,
            [this](int kind) { act([&] { purchase().setVatType(kind); }); });
    connect(this->Edit6, &QLineEdit::returnPressed, this,
            [this] { act([&] { purchase().find(PurchaseDocument::Find::RefNo, this->Edit6->text()); }); });
    connect(this->Edit7, &QLineEdit::returnPressed, this,
            [this] { act([&] { purchase().find(PurchaseDocument::Find::SupplierInvoice, this->Edit7->text()); }); });
    setStyleIcons({{this->NavFirst, QStyle::SP_MediaSkipBackward},
                   {this->NavPrior, QStyle::SP_MediaSeekBackward},
                   {this->NavNext, QStyle::SP_MediaSeekForward},
                   {this->NavLast, QStyle::SP_MediaSkipForward}});
    for (const auto& [button, to] :
         {std::pair{this->NavFirst, Document::Move::First}, std::pair{this->NavPrior, Document::Move::Prior},
          std::pair{this->NavNext, Document::Move::Next}, std::pair{this->NavLast, Document::Move::Last}})
        connect(button, &QPushButton::clicked, this, [this, to = to] {
            // A line still being edited is stored while its own document is current, before the
            // move. `to` is captured by value because the loop's pairs are gone by the time of a
            // click.
            storeLine();
            act([&] { purchase().move(to); });
        });
}

// Column 0 is put in front here, so the caller's first column becomes 1. Indexes in `look.numbers`
// and in showPriceColumns() must count that way.
template <class Form>
DatasetModel* PurchaseWindow<Form>::setUpNumberedLines(QList<DatasetModel::Column> columns, LineGridLook look)
{
    columns.prepend({s("Lineno"), s("No"), 36, {}, true});
    look.numbers.insert(0);
    look.own = [own = std::move(look.own)](const QModelIndex& index, int role) -> QVariant {
        if (index.column() == 0 && role == Qt::DisplayRole)
            return index.row() + 1;
        return own ? own(index, role) : QVariant();
    };
    // Has to come before the connect: a view gets its selection model together with its model.
    DatasetModel* model = setUpLines(this->DBGrid1, std::move(columns), std::move(look));
    // The item panel and the history lists follow the current line.
    connect(this->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        guarded([&] { purchase().showLineHistory(); });
        showItemPanel();
    });
    return model;
}

// The store's name is shown and its code kept as item data, which BitBtn17Click() reads back. With
// no stores that data is null and the button does nothing.
template <class Form>
void PurchaseWindow<Form>::fillStores()
{
    this->DBLookupComboBox1->clear();
    guarded([&] {
        for (const auto& [code, name] : storesByCode(sdata()))
            this->DBLookupComboBox1->addItem(name, code);
    });
}

// Does nothing when no line is being edited, so callers may use it unconditionally.
template <class Form>
void PurchaseWindow<Form>::storeLine()
{
    if (Document::editing(purchase().shape().lines))
        act([&] { purchase().storeLine(); });
}

template <class Form>
void PurchaseWindow<Form>::refreshPurchase()
{
    Dataset& h = purchase().shape().header;
    for (auto [box, field] : {std::pair{this->DBEdit2, "Date"}, std::pair{this->DBEdit32, "EntryDate"}}) {
        const QVariant date = RuleUtil::currentValue(h, s(field));
        // A date being typed is not overwritten.
        if (!box->hasFocus())
            box->setText(date.isNull() ? QString() : date.toDateTime().date().toString(s("dd/MM/yyyy")));
    }
    const bool open = purchase().editable();
    // Lines of a closed document can still be selected and read, but no key or click opens a cell
    // editor.
    this->DBGrid1->setEditTriggers(open ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                              | QAbstractItemView::SelectedClicked
                                        : QAbstractItemView::NoEditTriggers);
    this->Panel3->setEnabled(open);
    for (QWidget* w : std::initializer_list<QWidget*>{this->BitBtn10, this->BitBtn2})
        w->setEnabled(open);
    // Read-only instead of disabled, so the figures can still be selected and copied.
    for (QLineEdit* box : {this->DBEdit11, this->DBEdit13})
        box->setReadOnly(!open);
    guarded([&] { purchase().showLineHistory(); });
    showItemPanel();
}

// The item arrives as a list read by position, 0 to 5: quantity, cost, sales price, location, sub,
// manufacturer. Without an item `at` gives an empty QVariant, so the last three labels clear by
// themselves. The cost also needs the right `pprice`.
template <class Form>
void PurchaseWindow<Form>::showItemPanel()
{
    std::optional<QVariantList> item;
    guarded([&] { item = purchase().currentLineItem(); });
    const bool cost = Session::hasRight(s("pprice"));
    const auto at = [&item](int i) { return item ? item->at(i) : QVariant(); };
    // An item never counted has no quantity yet: it holds none.
    this->LblStockQty->setText(item ? plainNumber(RuleUtil::num(at(0))) : QString());
    this->LblCostPrice->setText(item && cost ? moneyText(at(1)) : QString());
    this->LblSalesPrice->setText(item ? moneyText(at(2)) : QString());
    this->LblLocation->setText(at(3).toString());
    this->LblSub1->setText(at(4).toString());
    this->LblItemManufacture->setText(at(5).toString());
}

// Both ends are included: the invoice passes 4 and 9, so columns 4 to 9 go and 10 stays.
template <class Form>
void PurchaseWindow<Form>::showPriceColumns(int first, int last)
{
    const bool prices = Session::hasRight(s("pprice"));
    for (int col = first; col <= last; ++col)
        this->DBGrid1->setColumnHidden(col, !prices);
    this->DBGrid5->setColumnHidden(2, !prices);
}

template <class Form>
std::optional<bool> PurchaseWindow<Form>::purchaseKeys(QWidget* receiver, QKeyEvent* key)
{
    const bool enter = isEnter(key->key());
    if ((receiver == this->DBEdit2 || receiver == this->DBEdit32) && enter) {
        bool stored = false;
        act([&] {
            stored = receiver == this->DBEdit2 ? purchase().setDate(this->DBEdit2->text())
                                               : purchase().setEntryDate(this->DBEdit32->text());
        });
        // The supplier picker follows only a date the document took; after a refused one the
        // cursor stays in the box. The key is consumed either way.
        if (stored)
            BitBtn15Click();
        return true;
    }
    // Consumed here because Esc passed on to a QDialog would close the window.
    if (receiver == this->DBGrid1 && key->key() == Qt::Key_Escape) {
        storeLine();
        this->Edit3->clear();
        this->Edit3->setFocus();
        return true;
    }
    return std::nullopt;
}

template <class Form>
void PurchaseWindow<Form>::BitBtn10Click()
{
    act([&] { purchase().deleteLine(); });
}

template <class Form>
void PurchaseWindow<Form>::BitBtn12Click()
{
    act([&] { purchase().cashPurchase(); });
}

template <class Form>
void PurchaseWindow<Form>::BitBtn14Click()
{
    act([&] { purchase().deleteAll(); });
}

// Reached from the button, from F3 and from Enter in a date box, so the check for an open document
// sits here and not in the callers.
template <class Form>
void PurchaseWindow<Form>::BitBtn15Click()
{
    if (!purchase().editable())
        return;
    pickParty(*this, [this](const Parties::Picked& party) {
        act([&] { purchase().pickSupplier(party.id); });
        this->Edit3->clear();
        this->Edit3->setFocus();
    });
}

template <class Form>
void PurchaseWindow<Form>::BitBtn17Click()
{
    const QVariant store = this->DBLookupComboBox1->currentData();
    if (store.isNull())
        return;
    act([&] { purchase().storeForAllLines(store.toLongLong()); });
}

// The line is stored first, so the enquiry reads the barcode as just typed. Without an enquiry
// window there is nothing to refresh.
template <class Form>
void PurchaseWindow<Form>::BtnStockClick()
{
    storeLine();
    if (TStock_Search* search = stockEnquiryFor(RuleUtil::currentValue(purchase().shape().lines, s("barcode")).toString()))
        guarded([&] { search->search().refresh(); });
}

// The method bodies are visible in this file alone, so a further form needs its own line here or
// its window will not link.
template class PurchaseWindow<Ui::TPurchasing>;
template class PurchaseWindow<Ui::TPurchaseOrder>;
