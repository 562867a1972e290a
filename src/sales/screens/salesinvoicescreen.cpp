#include "screens/salesinvoicescreen.h"

#include "ui/screen.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"

#include "currencies.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "dberror.h"
#include "format.h"
#include "itemscreens.h"
#include "pickedlines.h"
#include "report.h"
#include "rights.h"
#include "ruleutil.h"
#include "sales_rules.h"
#include "salesunposting.h"
#include "screens.h"
#include "screens/itemcardscreens.h"
#include "screens/mainwindow.h"
#include "screens/settingsscreens.h"
#include "screens/stocksearchscreen.h"
#include "screens/storescreens.h"
#include "screens/invoicetype.h"
#include "session.h"
#include "stocksearch.h"
#include "stores.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using RuleUtil::currentValue;
using RuleUtil::num;

const QString Money = QStringLiteral("#,##0.00");

// Line grid columns, in order.
enum LineColumn { ColNo, ColBarcode, ColName, ColQty, ColPrice, ColPriceVat, ColTotal, ColVatPercent, ColVat, ColNet,
                  ColStore, ColCostCenter, ColOrder };

QString money(const QVariant& v)
{
    return formatNumber(num(v), Money);
}

QString plain(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15);
}

// The line grid's own look: the position in "No", the quantity above the
// stock on pink while the invoice is open, a price below cost on red.
class LineGridModel : public QIdentityProxyModel {
public:
    LineGridModel(Dataset& lines, Dataset& header, QObject* parent)
        : QIdentityProxyModel(parent), lines_(lines), header_(header) {}

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.column() == ColNo && role == Qt::DisplayRole)
            return index.row() + 1;
        if (role == Qt::BackgroundRole && index.row() < lines_.recordCount()) {
            if (index.column() == ColQty && !posted()
                && num(lines_.valueAt(index.row(), QStringLiteral("Qty")))
                       > num(lines_.valueAt(index.row(), QStringLiteral("QtyStock"))))
                return QColor(255, 104, 180);  // 11823615 as the system writes it
            if (index.column() == ColPrice
                && num(lines_.valueAt(index.row(), QStringLiteral("Unit_Prince")))
                       < num(lines_.valueAt(index.row(), QStringLiteral("p_price"))))
                return QColor(Qt::red);
        }
        if (role == Qt::TextAlignmentRole && index.column() >= ColQty && index.column() <= ColNet)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QIdentityProxyModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        if (posted())
            f &= ~Qt::ItemIsEditable;
        return f;
    }

private:
    bool posted() const { return currentValue(header_, QStringLiteral("Save1")).toInt() == 1; }
    Dataset& lines_;
    Dataset& header_;
};

// Header boxes: the box's name and the field it shows.
struct HeaderBox {
    const char* name;
    const char* field;
    bool editable;
    int maxLength;
    bool money;
};

const HeaderBox headerBoxes[] = {
    {"DBSales_Main_Id", "Sales_Main_Id", false, 0, false},
    {"DBCostumer_Name", "Costumer_Name", true, 100, false},
    {"DBAccNo", "AccNo", false, 0, false},
    {"DBDemand_Id", "Demand_Id", false, 0, false},
    {"DBTrnNumber", "TrnNumber", true, 50, false},
    {"DBAddress", "Address", true, 100, false},
    {"DBPhone", "Phone", true, 100, false},
    {"DBDescripton", "Descripton", true, 100, false},
    {"DBpbalance", "pbalance", false, 0, true},
    {"DBWhatsAppNo", "WhatsAppNo", true, 100, false},
    {"DBShipmentAdddress", "ShipmentAdddress", true, 100, false},
    {"DBusername", "username", false, 0, false},
    {"DBUsername_Edit", "Username_Edit", false, 0, false},
    {"DBTotal_Amount", "Total_Amount", false, 0, true},
    {"DBSalestext", "Salestext", false, 0, true},
    {"DBNet_Amount", "Net_Amount", false, 0, true},
    {"DBPaid", "Paid", false, 0, true},
    {"DBoutstanding", "outstanding", false, 0, true},
    {"DBTotalQty", "TotalQty", false, 0, false},
    {"DBotherdiscount", "otherdiscount", true, 0, false},
    {"DBNetAmountAfterDiscount", "NetAmountAfterDiscount", false, 0, true},
    {"DBroundoff", "roundoff", true, 0, false},
};

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit* box(QWidget* parent, const char* name, const QString& hint = {})
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) {
        e->setPlaceholderText(hint);
        e->setToolTip(hint);
    }
    return e;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color:#30405a;"));
    return l;
}

QTableView* grid(QWidget* parent, const char* name)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(22);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setAlternatingRowColors(true);
    return g;
}

QFrame* panel(QWidget* parent, const char* name)
{
    auto* p = new QFrame(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setFrameShape(QFrame::Box);
    p->setAutoFillBackground(true);
    p->setStyleSheet(QStringLiteral("QFrame#%1 { background:#f4f7fb; border:1px solid #7a8aa8; }").arg(QString::fromLatin1(name)));
    p->hide();
    return p;
}

} // namespace

template <class W>
W* TSales::child(const char* name) const
{
    return findChild<W*>(QString::fromLatin1(name));
}

TSales::TSales(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Sales"));
    setWindowTitle(QStringLiteral("Sales Invoice"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    forward_.to = &boxes_;
    logic_ = std::make_unique<SalesInvoice>(sdata(), forward_);
    build();
    qApp->installEventFilter(this);
    SalesRules::setSalesQtyCaption([this](const QString& text) {
        if (auto* l = child<QLabel>("qty"))
            l->setText(text);
    });
}

TSales::~TSales()
{
    SalesRules::setSalesQtyCaption({});
}

void TSales::setPrompter(Prompter& prompter)
{
    forward_.to = &prompter;
}

Prompter& TSales::prompter()
{
    return forward_;
}

template <class Fn>
void TSales::guarded(Fn fn)
{
    try {
        fn();
    } catch (const DbError& e) {
        prompter().error(e.message());
    }
    applyState();
}

void TSales::build()
{
    DataModule& dm = sdata();
    resize(1260, 780);
    setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background:#eef1f5; }"
                                 "QGroupBox { font-weight:bold; }"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 6, 8, 6);
    root->setSpacing(6);

    // ------------------------------------------------ header
    auto* top = new QHBoxLayout;
    auto* header = new QGroupBox(QStringLiteral("Invoice"), this);
    header->setObjectName(QStringLiteral("GroupBox1"));
    auto* hg = new QGridLayout(header);
    hg->setHorizontalSpacing(6);
    hg->setVerticalSpacing(4);
    QHash<QString, QLineEdit*> boxes;
    for (const HeaderBox& b : headerBoxes) {
        QLineEdit* e = box(this, b.name);
        e->setReadOnly(!b.editable);
        if (b.maxLength > 0)
            e->setMaxLength(b.maxLength);
        if (b.money)
            e->setAlignment(Qt::AlignRight);
        boxes.insert(QString::fromLatin1(b.name), e);
        if (b.editable) {
            const QString field = QString::fromLatin1(b.field);
            connect(e, &QLineEdit::editingFinished, this, [this, e, field] { storeHeaderBox(e, field); });
        }
    }
    boxes[QStringLiteral("DBShipmentAdddress")]->setPlaceholderText(QStringLiteral("Shiping Address"));
    boxes[QStringLiteral("DBShipmentAdddress")]->setToolTip(QStringLiteral("Shiping Address"));
    boxes[QStringLiteral("DBCostumer_Name")]->setStyleSheet(QStringLiteral("font-weight:bold;"));

    auto* date = new QDateEdit(header);
    date->setObjectName(QStringLiteral("DBDate"));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    auto* due = new QDateEdit(header);
    due->setObjectName(QStringLiteral("DBDueDate"));
    due->setCalendarPopup(true);
    due->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // An invoice without a due date shows an empty box.
    due->setSpecialValueText(QStringLiteral(" "));
    auto* cash = new QComboBox(header);
    cash->setObjectName(QStringLiteral("DBCash"));
    cash->addItems({QStringLiteral("Cash"), QStringLiteral("Credit"), QStringLiteral("Card")});
    auto* vatType = new QComboBox(header);
    vatType->setObjectName(QStringLiteral("DBNonTaxInv"));
    vatType->addItems({QStringLiteral("Default VAT"), QStringLiteral("Zero Rated"), QStringLiteral("Out of Scope")});
    auto* salesman = new QPushButton(header);
    salesman->setObjectName(QStringLiteral("DBsalesmanname"));
    salesman->setFlat(true);
    salesman->setStyleSheet(QStringLiteral("text-align:left; color:#1a4fa0; text-decoration:underline;"));
    salesman->setToolTip(QStringLiteral("Salesman for Cash Customer"));
    auto* f3 = button(header, "BitBtn10", QStringLiteral(" F3:Customer   "));
    auto* cashInvoice = button(header, "BitBtn1", QStringLiteral("Cash Invoice"));

    int r = 0;
    hg->addWidget(caption(QStringLiteral("Invoice No."), header), r, 0);
    hg->addWidget(boxes[QStringLiteral("DBSales_Main_Id")], r, 1);
    hg->addWidget(caption(QStringLiteral("Date"), header), r, 2);
    hg->addWidget(date, r, 3);
    hg->addWidget(cash, r, 4);
    hg->addWidget(caption(QStringLiteral("VAT Type"), header), r, 5);
    hg->addWidget(vatType, r, 6);
    ++r;
    hg->addWidget(f3, r, 0);
    hg->addWidget(boxes[QStringLiteral("DBCostumer_Name")], r, 1, 1, 3);
    hg->addWidget(boxes[QStringLiteral("DBAccNo")], r, 4);
    hg->addWidget(caption(QStringLiteral("Order Ref No."), header), r, 5);
    hg->addWidget(boxes[QStringLiteral("DBDemand_Id")], r, 6);
    ++r;
    hg->addWidget(caption(QStringLiteral("Address"), header), r, 0);
    hg->addWidget(boxes[QStringLiteral("DBAddress")], r, 1, 1, 3);
    hg->addWidget(caption(QStringLiteral("TRN #"), header), r, 4);
    hg->addWidget(boxes[QStringLiteral("DBTrnNumber")], r, 5, 1, 2);
    ++r;
    hg->addWidget(caption(QStringLiteral("Phone #"), header), r, 0);
    hg->addWidget(boxes[QStringLiteral("DBPhone")], r, 1);
    hg->addWidget(caption(QStringLiteral("Whats App #"), header), r, 2);
    hg->addWidget(boxes[QStringLiteral("DBWhatsAppNo")], r, 3);
    hg->addWidget(caption(QStringLiteral("Due Date"), header), r, 4);
    hg->addWidget(due, r, 5);
    hg->addWidget(cashInvoice, r, 6);
    ++r;
    hg->addWidget(caption(QStringLiteral("Remarks"), header), r, 0);
    hg->addWidget(boxes[QStringLiteral("DBDescripton")], r, 1, 1, 3);
    hg->addWidget(caption(QStringLiteral("Old Balance"), header), r, 4);
    hg->addWidget(boxes[QStringLiteral("DBpbalance")], r, 5, 1, 2);
    ++r;
    hg->addWidget(boxes[QStringLiteral("DBShipmentAdddress")], r, 1, 1, 3);
    hg->addWidget(caption(QStringLiteral("Salesman for Cash Customer"), header), r, 4);
    hg->addWidget(salesman, r, 5, 1, 2);
    ++r;
    hg->addWidget(caption(QStringLiteral("Prepaired By"), header), r, 0);
    hg->addWidget(boxes[QStringLiteral("DBusername")], r, 1);
    hg->addWidget(caption(QStringLiteral("Edit By"), header), r, 2);
    hg->addWidget(boxes[QStringLiteral("DBUsername_Edit")], r, 3);
    hg->setColumnStretch(1, 2);
    hg->setColumnStretch(3, 2);
    hg->setColumnStretch(5, 1);
    top->addWidget(header, 3);

    // Item box and logo.
    auto* itemBox = new QGroupBox(QStringLiteral("Item"), this);
    itemBox->setObjectName(QStringLiteral("GroupBox2"));
    auto* ig = new QFormLayout(itemBox);
    ig->setVerticalSpacing(3);
    auto* logo = new DBImage(itemBox);
    logo->setObjectName(QStringLiteral("DBImage1"));
    logo->setFixedHeight(56);
    logo->setDataField(&dm.Company, QStringLiteral("logo"));
    ig->addRow(logo);
    const std::pair<const char*, const char*> itemLabels[] = {
        {"ItemBarcode", "Barcode"}, {"StockQty", "Stock Qty"}, {"SalesPrice", "Sales Price"},
        {"CostPrice", "Cost Price"}, {"Location", "Location"}, {"Sub1", "Sub1"}};
    for (const auto& [name, text] : itemLabels) {
        auto* v = new QLabel(itemBox);
        v->setObjectName(QString::fromLatin1(name));
        v->setStyleSheet(QStringLiteral("font-weight:bold;"));
        auto* c = caption(QString::fromLatin1(text), itemBox);
        c->setObjectName(QString::fromLatin1(name) + QStringLiteral("Caption"));
        ig->addRow(c, v);
    }
    top->addWidget(itemBox, 1);
    root->addLayout(top);

    // ------------------------------------------------ search row
    auto* search = new QHBoxLayout;
    auto* itemSearch = box(this, "ItemSearch", QStringLiteral("Search: Add Item to Invoice"));
    itemSearch->setMinimumWidth(300);
    itemSearch->setStyleSheet(QStringLiteral("font-size:11pt;"));
    auto* serial = box(this, "Edit10", QStringLiteral("Serial"));
    auto* serialEnquiry = new QToolButton(this);
    serialEnquiry->setObjectName(QStringLiteral("Image3"));
    serialEnquiry->setText(QStringLiteral("?"));
    serialEnquiry->setEnabled(false);
    auto* account = box(this, "AccountSearch", QStringLiteral("Services/Income"));
    auto* lineSearch = box(this, "LineSearch", QStringLiteral("Search by code"));
    auto* invoiceNo = box(this, "InvoiceNo", QStringLiteral("Invoice No"));
    auto* orderNo = box(this, "OrderNo", QStringLiteral("Order No"));
    search->addWidget(itemSearch, 3);
    search->addWidget(serial, 2);
    search->addWidget(serialEnquiry);
    search->addWidget(account, 2);
    search->addWidget(lineSearch, 1);
    search->addWidget(invoiceNo, 1);
    search->addWidget(orderNo, 1);
    root->addLayout(search);

    // The serial number handed to the serial routine, and that routine.
    auto* hiddenSerial = box(this, "Edit11");
    hiddenSerial->hide();
    auto* image4 = new QToolButton(this);
    image4->setObjectName(QStringLiteral("Image4"));
    image4->hide();
    connect(image4, &QToolButton::clicked, this, &TSales::Image4Click);

    // ------------------------------------------------ lines
    auto* lines = grid(this, "DBGrid1");
    linesModel_ = new DatasetModel(&dm.Sales_Details, this);
    linesModel_->setColumns({
        {QStringLiteral("Sales_id"), QStringLiteral("No"), 36, {}, true},
        {QStringLiteral("barcode"), QStringLiteral("Barcode"), 110, {}, true},
        {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("Item Name"), 300, {}, false},
        {QStringLiteral("Qty"), QStringLiteral("Qty"), 60, plain, false},
        {QStringLiteral("Unit_Prince"), QStringLiteral("Price"), 80, money, false},
        {QStringLiteral("PriceWithVAT"), QStringLiteral("PW VAT"), 80, money, false},
        {QStringLiteral("T_Prince"), QStringLiteral("Total"), 90, money, true},
        {QStringLiteral("VAT"), QStringLiteral("VAT %"), 50, plain, true},
        {QStringLiteral("salstext"), QStringLiteral("VAT"), 70, money, true},
        {QStringLiteral("Netamount"), QStringLiteral("G-Total"), 90, money, true},
        {QStringLiteral("storename"), QStringLiteral("Store"), 90, {}, true},
        {QStringLiteral("CostCEnterName"), QStringLiteral("Cost- Cen"), 80, {}, false},
        {QStringLiteral("Demand_id"), QStringLiteral("Ord #"), 50, {}, false},
    });
    auto* proxy = new LineGridModel(dm.Sales_Details, dm.Sales_Main, this);
    proxy->setSourceModel(linesModel_);
    setUpGrid(lines, linesModel_, proxy);
    // Lines are typed into, unlike the pick lists.
    lines->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                           | QAbstractItemView::EditKeyPressed);
    lines->installEventFilter(this);
    root->addWidget(lines, 1);

    auto* below = new QHBoxLayout;
    below->addWidget(caption(QStringLiteral("Box No."), this));
    auto* boxNo = box(this, "DBBoxNo");
    below->addWidget(boxNo, 1);
    below->addWidget(caption(QStringLiteral("Remarks"), this));
    auto* remarks = box(this, "DBRemarks");
    below->addWidget(remarks, 3);
    below->addStretch(1);
    below->addWidget(caption(QStringLiteral("Total Qty"), this));
    auto* qty = new QLabel(QStringLiteral("0"), this);
    qty->setObjectName(QStringLiteral("qty"));
    qty->setStyleSheet(QStringLiteral("font-weight:bold; font-size:11pt; min-width:40px;"));
    below->addWidget(qty);
    root->addLayout(below);

    // ------------------------------------------------ totals
    auto* totals = new QGroupBox(this);
    totals->setObjectName(QStringLiteral("GroupBox3"));
    auto* tg = new QGridLayout(totals);
    const std::pair<const char*, const char*> totalBoxes[] = {
        {"Amount", "DBTotal_Amount"}, {"Discount", "DBotherdiscount"}, {"Amount", "DBNetAmountAfterDiscount"},
        {"VAT", "DBSalestext"},       {"Round off", "DBroundoff"},     {"Grand Total", "DBNet_Amount"},
        {"Received", "DBPaid"},       {"Balance", "DBoutstanding"},   {"Total Qty", "DBTotalQty"}};
    int col = 0;
    for (const auto& [text, name] : totalBoxes) {
        auto* c = caption(QString::fromLatin1(text), totals);
        c->setObjectName(QString::fromLatin1(name) + QStringLiteral("Caption"));
        tg->addWidget(c, 0, col);
        QLineEdit* e = boxes[QString::fromLatin1(name)];
        e->setAlignment(Qt::AlignRight);
        e->setParent(totals);
        tg->addWidget(e, 1, col);
        ++col;
    }
    boxes[QStringLiteral("DBNet_Amount")]->setStyleSheet(
        QStringLiteral("font-weight:bold; font-size:13pt; color:#0b3d91; background:#fffbe6;"));
    root->addWidget(totals);

    // ------------------------------------------------ buttons
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    auto add = [this](QHBoxLayout* row, const char* name, const QString& text) {
        QPushButton* b = button(this, name, text);
        row->addWidget(b);
        return b;
    };
    add(row1, "BitBtn2", QStringLiteral("F1:New Invoice"));
    add(row1, "Button1", QStringLiteral("F2:Save"));
    add(row1, "Button4", QStringLiteral("F10:Print     "));
    add(row1, "Button5", QStringLiteral("&Edit Invoice"));
    add(row1, "BitBtn4", QStringLiteral("Create &Item"));
    add(row1, "Button2", QStringLiteral("&Del One"));
    add(row1, "BitBtn6", QStringLiteral("Del All"));
    add(row1, "BitBtn18", QStringLiteral("Import  Quotation"));
    auto* stores = new QComboBox(this);
    stores->setObjectName(QStringLiteral("StoreList"));
    stores->setMinimumWidth(120);
    row1->addWidget(stores);
    add(row1, "BitBtn17", QStringLiteral("Change Store"));
    row1->addStretch(1);
    add(row1, "BitBtn3", QStringLiteral("F12:Exit"));
    add(row2, "Button3", QStringLiteral("Stock Inquiry"));
    add(row2, "Button6", QStringLiteral("Inv. Search"));
    add(row2, "BitBtn13", QStringLiteral("Show All Invoice"));
    add(row2, "BitBtn20", QStringLiteral("Delivery Note"));
    add(row2, "BitBtn5", QStringLiteral("Stock Issuing"));
    add(row2, "BitBtn22", QStringLiteral("Send Invoice"));
    add(row2, "BitBtn23", QStringLiteral("Paper Print Type"));
    for (const auto& [name, text] : {std::pair{"CheckBox2", "Print Item Code"}, std::pair{"CheckBox4", "Preview Invoice"},
                                     std::pair{"ChkSales", "C-Price"}}) {
        auto* c = new QCheckBox(QString::fromLatin1(text), this);
        c->setObjectName(QString::fromLatin1(name));
        c->setFocusPolicy(Qt::NoFocus);
        row2->addWidget(c);
    }
    row2->addStretch(1);
    // The navigator over the invoice list.
    for (const auto& [name, text] : {std::pair{"NavFirst", "|<"}, std::pair{"NavPrior", "<"}, std::pair{"NavNext", ">"},
                                     std::pair{"NavLast", ">|"}}) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        b->setFocusPolicy(Qt::NoFocus);
        row2->addWidget(b);
    }
    root->addLayout(row1);
    root->addLayout(row2);

    // ------------------------------------------------ panels
    auto* customerPanel = panel(this, "CustomerPanel");
    {
        auto* l = new QGridLayout(customerPanel);
        auto* name = box(customerPanel, "CustomerName", QStringLiteral("Search Customer by name"));
        auto* mobile = box(customerPanel, "CustomerMobile", QStringLiteral("Search by mobile #"));
        auto* all = new QCheckBox(QStringLiteral("All Accounts"), customerPanel);
        all->setObjectName(QStringLiteral("AllAccounts"));
        auto* addNew = new QLabel(QStringLiteral("<a href=\"#\">Add New Customer</a>"), customerPanel);
        addNew->setObjectName(QStringLiteral("AddNewCustomer"));
        addNew->setEnabled(false);
        auto* g = grid(customerPanel, "DBGrid3");
        auto* model = new DatasetModel(&dm.AccountsList, this);
        model->setColumns({{QStringLiteral("AccNo"), QStringLiteral("Account#"), 70, {}, true},
                           {QStringLiteral("AccountName"), QStringLiteral("Customer Name"), 230, {}, true},
                           {QStringLiteral("mobile"), QStringLiteral("Mobile #"), 110, {}, true},
                           {QStringLiteral("acctypename"), QStringLiteral("Account Type"), 90, {}, true}});
        setUpGrid(g, model);
        l->addWidget(name, 0, 0);
        l->addWidget(mobile, 0, 1);
        l->addWidget(all, 0, 2);
        l->addWidget(addNew, 0, 3);
        l->addWidget(g, 1, 0, 1, 4);
        connect(name, &QLineEdit::textEdited, this, [this, name, all] {
            guarded([&] { logic_->filterCustomersByName(name->text(), all->isChecked()); });
        });
        connect(all, &QCheckBox::toggled, this, [this, name, all] {
            guarded([&] { logic_->filterCustomersByName(name->text(), all->isChecked()); });
        });
        connect(mobile, &QLineEdit::textEdited, this, [this, mobile] {
            guarded([&] { logic_->filterCustomersByMobile(mobile->text()); });
        });
        connect(g, &QTableView::doubleClicked, this, &TSales::DBGrid3DblClick);
        connect(addNew, &QLabel::linkActivated, this, &TSales::showNewCustomer);
        name->installEventFilter(this);
        mobile->installEventFilter(this);
        g->installEventFilter(this);
    }

    auto* itemPanel = panel(this, "ItemPanel");
    {
        auto* l = new QVBoxLayout(itemPanel);
        auto* g = grid(itemPanel, "DBGrid5");
        auto* model = new DatasetModel(&dm.Stock, this);
        model->setColumns({{QStringLiteral("Barcode"), QStringLiteral("Barcode"), 120, {}, true},
                           {QStringLiteral("Arabic_Name"), QStringLiteral("Item Name"), 320, {}, true},
                           {QStringLiteral("Qty"), QStringLiteral("Qty"), 60, plain, true}});
        setUpGrid(g, model);
        l->addWidget(g);
        auto* replace = new QLabel(QStringLiteral("<a href=\"#\">Replace with Selected</a>"), itemPanel);
        replace->setObjectName(QStringLiteral("Label44"));
        replace->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        replace->setFocusPolicy(Qt::NoFocus);  // the item grid keeps the focus, so the panel stays
        l->addWidget(replace, 0, Qt::AlignRight);
        connect(g, &QTableView::doubleClicked, this, &TSales::DBGrid5DblClick);
        connect(replace, &QLabel::linkActivated, this, &TSales::Label44Click);
        g->installEventFilter(this);
    }

    // The password box of "&Edit Invoice".
    auto* passwordBox = new QGroupBox(QStringLiteral("Password"), this);
    passwordBox->setObjectName(QStringLiteral("PasswordBox"));
    passwordBox->setAutoFillBackground(true);
    passwordBox->hide();
    {
        auto* l = new QHBoxLayout(passwordBox);
        auto* password = box(passwordBox, "PasswordEdit");
        password->setEchoMode(QLineEdit::Password);
        l->addWidget(password, 1);
        QPushButton* edit = button(passwordBox, "Button11", QStringLiteral("Edit"));
        QPushButton* leave = button(passwordBox, "Button12", QStringLiteral("Exit"));
        l->addWidget(edit);
        l->addWidget(leave);
        connect(password, &QLineEdit::returnPressed, this, &TSales::Button11Click);
        connect(edit, &QPushButton::clicked, this, &TSales::Button11Click);
        connect(leave, &QPushButton::clicked, this, &TSales::Button12Click);
    }

    auto* serialPanel = panel(this, "SerialPanel");
    {
        auto* l = new QGridLayout(serialPanel);
        auto* onLine = grid(serialPanel, "SerialLines");
        auto* lineModel = new DatasetModel(&dm.StockSubSales, this);
        lineModel->setColumns({{QStringLiteral("productid"), QStringLiteral("Serial/Imei"), 200, {}, true}});
        onLine->setModel(lineModel);
        onLine->setEditTriggers(QAbstractItemView::NoEditTriggers);
        followCursor(onLine, &dm.StockSubSales);
        auto* inStock = grid(serialPanel, "SerialStock");
        auto* stockModel = new DatasetModel(&dm.StockSubAll, this);
        stockModel->setColumns({{QStringLiteral("ProductId"), QStringLiteral("Serial"), 200, {}, true}});
        inStock->setModel(stockModel);
        inStock->setEditTriggers(QAbstractItemView::NoEditTriggers);
        followCursor(inStock, &dm.StockSubAll);
        auto* del = button(serialPanel, "SerialDelete", QStringLiteral("Delete"));
        auto* addNew = box(serialPanel, "SerialAddNew", QStringLiteral("Add New"));
        auto* import = button(serialPanel, "SerialImport", QStringLiteral("Import"));
        auto* close = button(serialPanel, "SerialClose", QStringLiteral("X"));
        l->addWidget(onLine, 0, 0);
        l->addWidget(inStock, 0, 1);
        l->addWidget(del, 1, 0);
        l->addWidget(addNew, 1, 1);
        l->addWidget(import, 2, 0);
        l->addWidget(close, 2, 1);
        connect(inStock, &QTableView::doubleClicked, this, [serial](const QModelIndex& i) {
            serial->setText(i.data().toString());
            serial->setFocus();
        });
        connect(del, &QPushButton::clicked, this, [this] { guarded([&] { logic_->deleteSerial(); }); });
        connect(addNew, &QLineEdit::returnPressed, this, [this, addNew] {
            guarded([&] {
                if (logic_->addSerialToStock(addNew->text()))
                    addNew->clear();
            });
        });
        connect(import, &QPushButton::clicked, this, [this] { guarded([&] { logic_->importSerials(QDir::currentPath()); }); });
        connect(close, &QPushButton::clicked, serialPanel, &QWidget::hide);
    }

    auto* accountPanel = panel(this, "AccountPanel");
    {
        auto* l = new QVBoxLayout(accountPanel);
        auto* g = grid(accountPanel, "AccountGrid");
        auto* model = new DatasetModel(&dm.SubAccounts1, this);
        model->setColumns({{QStringLiteral("Descriptoin"), QStringLiteral("Account Title"), 240, {}, true},
                           {QStringLiteral("MainAccName"), QStringLiteral("Group"), 160, {}, true}});
        g->setModel(model);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        followCursor(g, &dm.SubAccounts1);
        l->addWidget(g);
        connect(g, &QTableView::doubleClicked, this, [this, account, lines] {
            guarded([&] {
                DataModule& d = sdata();
                if (!d.SubAccounts1.isActive() || d.SubAccounts1.isEmpty())
                    return;
                if (logic_->addAccountLine(d.SubAccounts1.field(QStringLiteral("Lineno")).asInteger())
                    == SalesInvoice::Added::Added) {
                    account->clear();
                    child<QFrame>("AccountPanel")->hide();
                    lines->setFocus();
                    focusQtyColumn();
                }
            });
        });
    }

    // ------------------------------------------------ wiring
    connect(child<QPushButton>("BitBtn2"), &QPushButton::clicked, this, &TSales::BitBtn2Click);
    connect(child<QPushButton>("Button1"), &QPushButton::clicked, this, &TSales::Button1Click);
    connect(f3, &QPushButton::clicked, this, &TSales::BitBtn10Click);
    connect(child<QPushButton>("BitBtn3"), &QPushButton::clicked, this, &TSales::BitBtn3Click);
    connect(cashInvoice, &QPushButton::clicked, this, &TSales::BitBtn1Click);
    connect(child<QPushButton>("Button2"), &QPushButton::clicked, this, &TSales::Button2Click);
    connect(child<QPushButton>("BitBtn13"), &QPushButton::clicked, this, &TSales::BitBtn13Click);
    connect(child<QPushButton>("BitBtn17"), &QPushButton::clicked, this, &TSales::BitBtn17Click);
    connect(salesman, &QPushButton::clicked, this, &TSales::showSalesmanPicker);
    connect(child<QPushButton>("Button4"), &QPushButton::clicked, this, &TSales::Button4Click);
    connect(child<QPushButton>("BitBtn20"), &QPushButton::clicked, this, &TSales::BitBtn20Click);
    connect(child<QPushButton>("BitBtn5"), &QPushButton::clicked, this, &TSales::BitBtn5Click);
    connect(child<QPushButton>("Button5"), &QPushButton::clicked, this, &TSales::Button5Click);
    connect(child<QPushButton>("BitBtn6"), &QPushButton::clicked, this, &TSales::BitBtn6Click);
    connect(child<QPushButton>("BitBtn4"), &QPushButton::clicked, this, &TSales::BitBtn4Click);
    connect(child<QPushButton>("Button3"), &QPushButton::clicked, this, &TSales::Button3Click);
    connect(child<QPushButton>("BitBtn23"), &QPushButton::clicked, this, &TSales::BitBtn23Click);
    // Their windows belong to parts of the program not built yet.
    for (const char* name : {"BitBtn18", "Button6", "BitBtn22"})
        child<QPushButton>(name)->setEnabled(false);

    // The line grid's pop-up menu and the button of its "Store" column.
    lines->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lines, &QWidget::customContextMenuRequested, this, &TSales::showGridMenu);
    connect(lines, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) {
        if (at.column() == ColStore)
            showStorePicker();
    });

    connect(child<QToolButton>("NavFirst"), &QToolButton::clicked, this, [this] { guarded([] { sdata().Sales_Main.first(); }); });
    connect(child<QToolButton>("NavPrior"), &QToolButton::clicked, this, [this] { guarded([] { sdata().Sales_Main.prior(); }); });
    connect(child<QToolButton>("NavNext"), &QToolButton::clicked, this, [this] { guarded([] { sdata().Sales_Main.next(); }); });
    connect(child<QToolButton>("NavLast"), &QToolButton::clicked, this, [this] { guarded([] { sdata().Sales_Main.last(); }); });

    connect(child<QCheckBox>("ChkSales"), &QCheckBox::toggled, this, [this](bool on) {
        costShown_ = on;
        child<QLabel>("CostPrice")->setVisible(on);
        child<QLabel>("CostPriceCaption")->setVisible(on);
    });

    connect(boxes[QStringLiteral("DBCostumer_Name")], &QLineEdit::returnPressed, itemSearch,
            [itemSearch] { itemSearch->setFocus(); });
    connect(boxes[QStringLiteral("DBotherdiscount")], &QLineEdit::returnPressed, this, [this] {
        guarded([&] { logic_->setDiscount(child<QLineEdit>("DBotherdiscount")->text().toDouble()); });
    });
    connect(boxes[QStringLiteral("DBroundoff")], &QLineEdit::returnPressed, this, [this] {
        guarded([&] { logic_->setRoundOff(child<QLineEdit>("DBroundoff")->text().toDouble()); });
    });
    connect(date, &QDateEdit::editingFinished, this, [this, date] {
        guarded([&] {
            Dataset& h = sdata().Sales_Main;
            if (!logic_->hasInvoice() || logic_->posted() || h.field(QStringLiteral("Date")).asDate() == date->date())
                return;
            h.edit();
            h.field(QStringLiteral("Date")).setValue(date->date());
            h.post();
        });
    });
    connect(due, &QDateEdit::editingFinished, this, [this, due] {
        guarded([&] {
            Dataset& h = sdata().Sales_Main;
            if (!logic_->hasInvoice() || logic_->posted() || h.field(QStringLiteral("DueDate")).asDate() == due->date())
                return;
            h.edit();
            h.field(QStringLiteral("DueDate")).setValue(due->date());
            h.post();
        });
    });
    connect(cash, &QComboBox::activated, this, [this](int i) { guarded([&] { logic_->setPaymentKind(i); }); });
    connect(vatType, &QComboBox::activated, this, [this](int i) { guarded([&] { logic_->setVatType(i); }); });

    connect(itemSearch, &QLineEdit::textEdited, this, [this, itemSearch, itemPanel] {
        guarded([&] {
            Dataset& stock = sdata().Stock;
            const QString t = itemSearch->text();
            if (t.isEmpty()) {
                itemPanel->hide();
                stock.setFilter(QString());
                return;
            }
            stock.setFiltered(true);
            stock.setFilter(FilterText::contains(QStringLiteral("Arabic_Name"), t) + QStringLiteral(" or ")
                            + FilterText::contains(QStringLiteral("barcode"), t));
            const QPoint at = itemSearch->mapTo(this, QPoint(0, itemSearch->height()));
            itemPanel->setGeometry(at.x(), at.y(), 560, 260);
            itemPanel->show();
            itemPanel->raise();
        });
    });
    connect(itemSearch, &QLineEdit::returnPressed, this, [this, itemSearch, itemPanel] {
        guarded([&] {
            const QString t = itemSearch->text();
            if (t.isEmpty())
                return;
            const auto added = logic_->addByBarcode(t);
            itemSearch->clear();
            itemPanel->hide();
            if (added == SalesInvoice::Added::Added)
                focusQtyColumn();
        });
    });
    itemSearch->installEventFilter(this);

    connect(serial, &QLineEdit::textEdited, this, [this, serial, serialPanel] {
        guarded([&] {
            Dataset& all = sdata().StockSubAll;
            all.open();
            const QString t = serial->text();
            if (t.isEmpty()) {
                all.setFilter(QString());
                serialPanel->hide();
                return;
            }
            all.setFiltered(true);
            all.setFilter(FilterText::contains(QStringLiteral("ProductId"), t));
            const QPoint at = serial->mapTo(this, QPoint(0, serial->height()));
            serialPanel->setGeometry(at.x(), at.y(), 440, 240);
            serialPanel->show();
            serialPanel->raise();
        });
    });
    connect(serial, &QLineEdit::returnPressed, this, &TSales::Edit10KeyPress);

    connect(account, &QLineEdit::textEdited, this, [this, account, accountPanel] {
        guarded([&] {
            Dataset& a = sdata().SubAccounts1;
            const QString t = account->text();
            if (t.isEmpty()) {
                a.setFilter(QString());
                accountPanel->hide();
                return;
            }
            a.setFiltered(true);
            a.setFilter(FilterText::contains(QStringLiteral("Descriptoin"), t));
            const QPoint at = account->mapTo(this, QPoint(0, account->height()));
            accountPanel->setGeometry(at.x(), at.y(), 440, 240);
            accountPanel->show();
            accountPanel->raise();
        });
    });
    account->installEventFilter(this);
    connect(lineSearch, &QLineEdit::returnPressed, this, [this, lineSearch] {
        guarded([&] { logic_->findLine(lineSearch->text()); });
    });
    connect(invoiceNo, &QLineEdit::returnPressed, this, [this, invoiceNo] {
        guarded([&] { logic_->findInvoice(invoiceNo->text()); });
    });
    connect(orderNo, &QLineEdit::returnPressed, this, [this, orderNo] {
        guarded([&] { logic_->findOrder(orderNo->text()); });
    });
    connect(boxNo, &QLineEdit::editingFinished, this, [this, boxNo] { storeHeaderBox(boxNo, QStringLiteral("BoxNo")); });
    connect(remarks, &QLineEdit::editingFinished, this, [this, remarks] { storeHeaderBox(remarks, QStringLiteral("Remarks")); });

    // Panels hide when the focus leaves them.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        auto* password = child<QGroupBox>("PasswordBox");
        if (password->isVisible() && now && !password->isAncestorOf(now))
            hidePasswordBox();
        for (const char* name : {"CustomerPanel", "ItemPanel", "SerialPanel", "AccountPanel"}) {
            QFrame* p = child<QFrame>(name);
            if (!p->isVisible() || !now)
                continue;
            if (p->isAncestorOf(now))
                continue;
            // The box that opens a panel keeps it while it has the focus.
            if ((qstrcmp(name, "ItemPanel") == 0 && now->objectName() == QStringLiteral("ItemSearch"))
                || (qstrcmp(name, "SerialPanel") == 0 && now->objectName() == QStringLiteral("Edit10"))
                || (qstrcmp(name, "AccountPanel") == 0 && now->objectName() == QStringLiteral("AccountSearch")))
                continue;
            p->hide();
        }
    });

    // The screen follows the invoice and its lines.
    for (Dataset* ds : {&dm.Sales_Main, &dm.Sales_Details}) {
        connect(ds, &Dataset::reset, this, [this] { refreshHeader(); });
        connect(ds, &Dataset::currentChanged, this, [this] { refreshHeader(); });
        connect(ds, &Dataset::rowChanged, this, [this] { refreshHeader(); });
    }
    refreshHeader();
}

// ------------------------------------------------------------ display

void TSales::refreshHeader()
{
    Dataset& h = sdata().Sales_Main;
    const bool live = h.isActive() && !h.isEmpty();
    for (const HeaderBox& b : headerBoxes) {
        QLineEdit* e = child<QLineEdit>(b.name);
        if (!e || (e->hasFocus() && e->isModified()))
            continue;
        QString text;
        if (live) {
            Field& f = h.field(QString::fromLatin1(b.field));
            if (b.money)
                text = money(f.value());
            else if (f.type() == FieldType::Float)
                text = plain(f.value());
            else
                text = f.asString();
        }
        e->setText(text);
        e->setCursorPosition(0);
    }
    auto* date = child<QDateEdit>("DBDate");
    auto* due = child<QDateEdit>("DBDueDate");
    {
        const QSignalBlocker a(date), b(due), c(child<QComboBox>("DBCash")), d(child<QComboBox>("DBNonTaxInv"));
        date->setDate(live ? h.field(QStringLiteral("Date")).asDate() : QDate());
        due->setDate(live && h.field(QStringLiteral("DueDate")).asDate().isValid() ? h.field(QStringLiteral("DueDate")).asDate()
                                                                                  : due->minimumDate());
        child<QComboBox>("DBCash")->setCurrentIndex(live ? qBound(0, h.field(QStringLiteral("Cash")).asInt(), 2) : 0);
        child<QComboBox>("DBNonTaxInv")->setCurrentIndex(live ? qBound(0, h.field(QStringLiteral("NonTaxInv")).asInt(), 2) : 0);
    }
    auto* salesman = child<QPushButton>("DBsalesmanname");
    const QString name = live ? h.field(QStringLiteral("salesmanname")).asString() : QString();
    salesman->setText(name.isEmpty() ? QStringLiteral("(none)") : name);
    if (live)
        child<QLineEdit>("DBNet_Amount")->setToolTip(QStringLiteral("Profit is ") + plain(h.field(QStringLiteral("profit")).value()));
    Dataset& lines = sdata().Sales_Details;
    const bool line = lines.isActive() && !lines.isEmpty() && lines.state() == DatasetState::Browse;
    for (const auto& [name, field] : {std::pair{"DBBoxNo", "BoxNo"}, std::pair{"DBRemarks", "Remarks"}}) {
        QLineEdit* e = child<QLineEdit>(name);
        if (!e->hasFocus())
            e->setText(line ? lines.field(QString::fromLatin1(field)).asString() : QString());
    }
    refreshItemBox();
    applyState();
}

// The item of the current line, read from the whole item table.
void TSales::refreshItemBox()
{
    Dataset& lines = sdata().Sales_Details;
    std::optional<QVariantList> item;
    if (lines.isActive() && !lines.isEmpty() && lines.field(QStringLiteral("AccountType")).asInt() != 1)
        item = RuleUtil::itemByBarcode(sdata().VaredizovADO, lines.field(QStringLiteral("barcode")).asString(),
                                       {QStringLiteral("Barcode"), QStringLiteral("Qty"), QStringLiteral("Sales_Price"),
                                        QStringLiteral("Unit_Prince"), QStringLiteral("location"), QStringLiteral("sub1")});
    const char* names[] = {"ItemBarcode", "StockQty", "SalesPrice", "CostPrice", "Location", "Sub1"};
    for (int i = 0; i < 6; ++i) {
        QString text;
        if (item) {
            const QVariant v = item->at(i);
            text = (i >= 2 && i <= 3) ? money(v) : (i == 1 ? plain(v) : v.toString());
        }
        child<QLabel>(names[i])->setText(text);
    }
}

void TSales::applyState()
{
    const bool invoice = logic_->hasInvoice();
    const bool posted = logic_->posted();
    const bool open = invoice && !posted;
    for (const char* name : {"Button2", "Button1", "BitBtn17", "BitBtn1", "BitBtn10"})
        child<QWidget>(name)->setEnabled(open);
    child<QWidget>("GroupBox1")->setEnabled(open);
    child<QWidget>("StoreList")->setEnabled(open);
    child<QWidget>("DBPaid")->setEnabled(open);
    child<QWidget>("DBoutstanding")->setEnabled(open);
    for (const char* name : {"DBotherdiscount", "DBroundoff"})
        child<QLineEdit>(name)->setReadOnly(!open);
    child<QWidget>("DBNonTaxInv")->setEnabled(open);
    for (const char* name : {"BitBtn4", "BitBtn6"})
        child<QWidget>(name)->setEnabled(open);
    child<QWidget>("Button5")->setEnabled(posted);
}

// ------------------------------------------------------------ showing, closing

void TSales::showFromMainMenu()
{
    guarded([&] {
        DataModule& dm = sdata();
        // The item list starts whole, whatever another screen left on it.
        dm.Stock.close();
        dm.CatagoryT.close();
        dm.CatagoryT.open();
        dm.Stock.setFilter(QString());
        dm.Stock.setFiltered(true);
        dm.Stock.open();
        logic_->openWorkstationList();
        const InvoicePrintOptions defaults = salesInvoicePrintDefaults(dm);
        child<QCheckBox>("CheckBox2")->setChecked(defaults.printItemCode);
        child<QCheckBox>("CheckBox4")->setChecked(defaults.preview);
        child<QCheckBox>("ChkSales")->setChecked(true);
    });
    show();
    raise();
}

void TSales::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TSales::FormShow()
{
    guarded([&] {
        DataModule& dm = sdata();
        dm.Users.open();
        dm.Users.locate(QStringLiteral("User_Id"), Session::userId());
        for (Dataset* ds : {&dm.StockSubAll, &dm.Stock, &dm.StockSubSalesAll}) {
            ds->close();
            ds->open();
        }
        dm.Sales_Main.open();
        dm.Sales_Details.open();
        dm.StockSubSales.open();
        dm.SubAccounts1.open();
        dm.AccountsList.open();

        Rights::applyToScreen(*this);
        child<QWidget>("Button5")->setVisible(Session::hasRight(QStringLiteral("sedit")));
        const bool cost = Session::hasRight(QStringLiteral("pprice"));
        child<QLabel>("CostPrice")->setVisible(cost);
        child<QLabel>("CostPriceCaption")->setVisible(cost);
        const bool roundOff = currentValue(dm.Company, QStringLiteral("roundofftype")).toInt() == 2;
        child<QWidget>("DBroundoff")->setVisible(roundOff);
        child<QWidget>("DBroundoffCaption")->setVisible(roundOff);
        QList<DatasetModel::Column> columns = linesModel_->columns();
        columns[ColPrice].readOnly = Session::hasRight(QStringLiteral("SalesPricesChanging"));
        linesModel_->setColumns(columns);

        // The store list of "Change Store".
        auto* stores = child<QComboBox>("StoreList");
        stores->clear();
        QSqlQuery& q = dm.VaredizovADO.exec(
            dm.VaredizovADO.dialect().expandNames(QStringLiteral("SELECT {Brachid}, {name} FROM {Branch} ORDER BY {Brachid}")));
        while (q.next())
            stores->addItem(q.value(1).toString(), q.value(0));
        q.finish();
        refreshHeader();
    });
    child<QLineEdit>("ItemSearch")->setFocus();
}

void TSales::closeEvent(QCloseEvent* event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TSales::FormClose()
{
    guarded([&] { logic_->close(); });
    for (const char* name : {"CustomerPanel", "ItemPanel", "SerialPanel", "AccountPanel"})
        child<QFrame>(name)->hide();
    hidePasswordBox();
}

// ------------------------------------------------------------ keys

bool TSales::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Delete && (modifiers & Qt::ControlModifier))
        return true;  // no grid deletes a row by the keyboard
    switch (key) {
    case Qt::Key_F1: BitBtn2Click(); return true;
    case Qt::Key_F2: Button1Click(); return true;
    case Qt::Key_F3: BitBtn10Click(); return true;
    case Qt::Key_F10: Button4Click(); return true;
    case Qt::Key_F12: BitBtn3Click(); return true;
    default: return false;
    }
}

bool TSales::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (FormKeyDown(key->key(), key->modifiers()))
        return true;

    const QString name = w->objectName();
    auto* lines = child<QTableView>("DBGrid1");
    if (w == lines) {
        Dataset& d = sdata().Sales_Details;
        switch (key->key()) {
        case Qt::Key_Down:
            // The grid never appends an empty line.
            return d.isEmpty() || lines->currentIndex().row() >= d.recordCount() - 1;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            gridEnter(key->modifiers() & Qt::ShiftModifier);
            return true;
        case Qt::Key_Escape:
            guarded([&] { logic_->storeLine(); });
            child<QLineEdit>("ItemSearch")->clear();
            child<QLineEdit>("ItemSearch")->setFocus();
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            guarded([&] { logic_->storeLine(); });
            return false;
        default:
            return false;
        }
    }
    if (name == QStringLiteral("ItemSearch")) {
        if (key->key() == Qt::Key_Down && !child<QLineEdit>("ItemSearch")->text().isEmpty()) {
            child<QTableView>("DBGrid5")->setFocus();
            return true;
        }
        return false;
    }
    if (name == QStringLiteral("DBGrid5")) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            DBGrid5DblClick();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            child<QFrame>("ItemPanel")->hide();
            child<QLineEdit>("ItemSearch")->setFocus();
            return true;
        }
        return false;
    }
    if (name == QStringLiteral("CustomerName") || name == QStringLiteral("CustomerMobile")) {
        if (key->key() == Qt::Key_Down) {
            child<QTableView>("DBGrid3")->setFocus();
            return true;
        }
        if (name == QStringLiteral("CustomerName") && key->key() == Qt::Key_Escape) {
            child<QFrame>("CustomerPanel")->hide();
            child<QLineEdit>("ItemSearch")->setFocus();
            return true;
        }
        if (name == QStringLiteral("CustomerName") && key->key() == Qt::Key_Up
            && currentValue(sdata().Sales_Main, QStringLiteral("Costumer_Id")).toLongLong() == 0) {
            child<QFrame>("CustomerPanel")->hide();
            child<QLineEdit>("DBCostumer_Name")->setFocus();
            return true;
        }
        return false;
    }
    if (name == QStringLiteral("DBGrid3") && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        DBGrid3DblClick();
        return true;
    }
    if (name == QStringLiteral("AccountSearch") && key->key() == Qt::Key_Down) {
        child<QTableView>("AccountGrid")->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Enter in the line grid: the next cell (Shift: the previous); landing on
// "Total" ends the line and the item search box takes the next scan.
void TSales::gridEnter(bool backwards)
{
    auto* lines = child<QTableView>("DBGrid1");
    Dataset& d = sdata().Sales_Details;
    lines->setFocus();
    const QModelIndex at = lines->currentIndex();
    if (!at.isValid() || d.isEmpty())
        return;
    const int columns = lines->model()->columnCount();
    int row = at.row();
    int col = at.column() + (backwards ? -1 : 1);
    if (col >= columns) {
        col = 0;
        row = qMin(row + 1, d.recordCount() - 1);
    } else if (col < 0) {
        col = columns - 1;
        row = qMax(row - 1, 0);
    }
    guarded([&] { logic_->storeLine(); });
    if (!backwards && col == ColTotal) {
        if (currentValue(sdata().Company, QStringLiteral("AskStores")).toBool())
            showStorePicker();
        child<QLineEdit>("ItemSearch")->clear();
        child<QLineEdit>("ItemSearch")->setFocus();
        return;
    }
    lines->setCurrentIndex(lines->model()->index(row, col));
}

void TSales::focusQtyColumn()
{
    auto* lines = child<QTableView>("DBGrid1");
    Dataset& d = sdata().Sales_Details;
    if (d.isEmpty())
        return;
    lines->setFocus();
    lines->setCurrentIndex(lines->model()->index(qMax(0, d.recNo()), ColQty));
}

void TSales::storeHeaderBox(QLineEdit* box, const QString& field)
{
    if (!box->isModified())
        return;
    box->setModified(false);
    guarded([&] {
        const bool line = field == QStringLiteral("BoxNo") || field == QStringLiteral("Remarks");
        Dataset& ds = line ? sdata().Sales_Details : sdata().Sales_Main;
        if (!logic_->hasInvoice() || logic_->posted() || ds.isEmpty())
            return;
        if (ds.state() == DatasetState::Browse)
            ds.edit();
        Field& f = ds.field(field);
        if (f.type() == FieldType::Float || f.type() == FieldType::Integer)
            f.setValue(box->text().isEmpty() ? QVariant() : QVariant(box->text().toDouble()));
        else
            f.setValue(box->text());
        if (!ds.post())
            ds.cancel();
    });
}

// ------------------------------------------------------------ handlers

void TSales::BitBtn2Click()
{
    guarded([&] {
        if (logic_->newInvoice() == SalesInvoice::NewInvoice::Created) {
            auto* stores = child<QComboBox>("StoreList");
            if (stores->count() > 0)
                stores->setCurrentIndex(0);
            child<QWidget>("Button1")->setEnabled(true);
            BitBtn10Click();
        }
    });
}

void TSales::Button1Click()
{
    SalesSaveOutcome out;
    guarded([&] { out = logic_->save(); });
    if (out.print)
        Button4Click();
    if (out.newInvoice)
        BitBtn2Click();
}

void TSales::BitBtn10Click()
{
    guarded([&] {
        if (!logic_->openCustomerSearch())
            return;
        auto* p = child<QFrame>("CustomerPanel");
        auto* name = child<QLineEdit>("DBCostumer_Name");
        const QPoint at = name->mapTo(this, QPoint(0, name->height()));
        p->setGeometry(at.x(), at.y(), 640, 300);
        p->show();
        p->raise();
        child<QLineEdit>("CustomerName")->clear();
        child<QLineEdit>("CustomerMobile")->clear();
        child<QLineEdit>("CustomerName")->setFocus();
    });
}

void TSales::BitBtn3Click()
{
    close();
}

void TSales::BitBtn1Click()
{
    guarded([&] { logic_->switchToCash(); });
}

void TSales::Button2Click()
{
    guarded([&] { logic_->deleteLine(); });
}

void TSales::BitBtn13Click()
{
    guarded([&] { logic_->showAllInvoices(); });
}

void TSales::BitBtn17Click()
{
    auto* stores = child<QComboBox>("StoreList");
    if (stores->currentIndex() < 0)
        return;
    guarded([&] { logic_->changeStore(stores->currentData().toLongLong(), stores->currentText()); });
}

void TSales::DBGrid3DblClick()
{
    guarded([&] {
        if (!logic_->chooseCustomer())
            return;
        child<QLineEdit>("ItemSearch")->clear();
        child<QFrame>("CustomerPanel")->hide();
        child<QLineEdit>("ItemSearch")->setFocus();
    });
}

void TSales::DBGrid5DblClick()
{
    guarded([&] {
        Dataset& stock = sdata().Stock;
        if (!stock.isActive() || stock.isEmpty())
            return;
        const auto added = logic_->addItemLine(stock.field(QStringLiteral("Lineno")).asInteger());
        child<QFrame>("ItemPanel")->hide();
        if (added == SalesInvoice::Added::Added)
            focusQtyColumn();
        else if (added == SalesInvoice::Added::Refused)
            child<QLineEdit>("Edit10")->setFocus();
    });
}

void TSales::Image4Click()
{
    auto* hidden = child<QLineEdit>("Edit11");
    guarded([&] { logic_->addSerialToLine(hidden->text()); });
    hidden->clear();
}

void TSales::Edit10KeyPress()
{
    auto* serial = child<QLineEdit>("Edit10");
    guarded([&] { logic_->addSerial(serial->text()); });
    serial->clear();
    child<QLineEdit>("Edit11")->clear();
    child<QLineEdit>("ItemSearch")->clear();
}

void TSales::setPrintOutput(InvoiceOutput output, const QString& target)
{
    printOutput_ = output;
    printTarget_ = target;
}

void TSales::showInvoice()
{
    child<QCheckBox>("ChkSales")->setChecked(true);
    show();
    raise();
    activateWindow();
}

void TSales::Button4Click()
{
    const InvoicePrintOptions options{child<QCheckBox>("CheckBox2")->isChecked(), child<QCheckBox>("CheckBox4")->isChecked()};
    InvoicePrintResult result = InvoicePrintResult::Nothing;
    guarded([&] {
        try {
            result = printSalesInvoice(sdata(), InvoiceLayout::current(sdata()), options, prompter(), printOutput_,
                                       printTarget_, this);
        } catch (const ReportError& e) {
            prompter().error(QString::fromUtf8(e.what()));
        }
    });
    // An invoice not yet posted stops before anything is read or reset.
    if (result == InvoicePrintResult::NotSaved)
        return;
    const InvoicePrintOptions defaults = salesInvoicePrintDefaults(sdata());
    child<QCheckBox>("CheckBox2")->setChecked(defaults.printItemCode);
    child<QCheckBox>("CheckBox4")->setChecked(defaults.preview);
}

void TSales::BitBtn20Click()
{
    guarded([&] {
        try {
            printSalesNote(sdata(), SalesNote::Delivery, printOutput_, printTarget_, this);
        } catch (const ReportError& e) {
            prompter().error(QString::fromUtf8(e.what()));
        }
    });
}

void TSales::BitBtn5Click()
{
    guarded([&] {
        try {
            printSalesNote(sdata(), SalesNote::StockIssuing, printOutput_, printTarget_, this);
        } catch (const ReportError& e) {
            prompter().error(QString::fromUtf8(e.what()));
        }
    });
}

void TSales::Button5Click()
{
    if (startSalesInvoiceEdit(sdata().VaredizovADO, SalesBook::Taxed, logic_->currentInvoice(), prompter())
        != SalesEditStart::AskPassword)
        return;
    auto* box = child<QGroupBox>("PasswordBox");
    auto* edit = child<QPushButton>("Button5");
    box->adjustSize();
    box->resize(qMax(box->width(), 320), box->height());
    const QPoint at = edit->mapTo(this, QPoint(0, 0));
    box->move(qBound(0, at.x(), width() - box->width()), qMax(0, at.y() - box->height() - 4));
    box->show();
    box->raise();
    child<QLineEdit>("PasswordEdit")->clear();
    child<QLineEdit>("PasswordEdit")->setFocus();
}

void TSales::Button11Click()
{
    // The un-posting compares the password typed into this box, nothing else.
    const QString typed = child<QLineEdit>("PasswordEdit")->text();
    hidePasswordBox();
    guarded([&] { unpostSalesInvoice(sdata(), SalesBook::Taxed, logic_->currentInvoice(), typed, prompter()); });
    refreshHeader();
}

void TSales::Button12Click()
{
    hidePasswordBox();
}

void TSales::hidePasswordBox()
{
    child<QLineEdit>("PasswordEdit")->clear();
    child<QGroupBox>("PasswordBox")->hide();
}

void TSales::BitBtn6Click()
{
    guarded([&] { deleteAllSalesLines(sdata(), SalesBook::Taxed, logic_->currentInvoice(), prompter()); });
    refreshHeader();
}

void TSales::Label44Click()
{
    SalesLinesResult result = SalesLinesResult::Stopped;
    guarded([&] {
        DataModule& dm = sdata();
        const QVariant line = currentValue(dm.Sales_Details, QStringLiteral("Sales_id"));
        const QVariant item = currentValue(dm.Stock, QStringLiteral("Lineno"));
        if (line.isNull() || item.isNull())
            return;
        result = replaceSalesLineItem(dm, SalesBook::Taxed, logic_->currentInvoice(), line.toLongLong(),
                                      item.toLongLong(), prompter());
    });
    if (result != SalesLinesResult::Done)
        return;
    child<QFrame>("ItemPanel")->hide();
    focusQtyColumn();
}

void TSales::BitBtn4Click()
{
    if (!logic_->hasInvoice() || logic_->posted())
        return;
    guarded([] { sdata().Stock.setFilter(QString()); });
    DataModule& dm = sdata();
    additme().takeLinesFor(
        QStringLiteral("Sal"), [&dm](const NewItemLine& item) { return SalesPickedLines::addNewItem(dm, SalesBook::Taxed, item); },
        {&dm.Sales_Details});
    TFrmAddItem& dialog = frmAddItem();
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

void TSales::Button3Click()
{
    // The main window's "Stock Enquiry" opens the search as the menu does.
    if (auto* enquiry = qobject_cast<QAbstractButton*>(form1().control(QStringLiteral("BTNStocSearch"))))
        enquiry->click();
    TStock_Search& search = stock_Search();
    if (!search.isVisible())
        return;  // the user may not open it
    const QString barcode = currentValue(sdata().Sales_Details, QStringLiteral("barcode")).toString();
    search.Edit4->setText(barcode);
    // As typing it would: the item list follows the barcode.
    guarded([&] { search.search().barcodeChanged(barcode, search.CheckBox1->isChecked()); });
    search.raise();
}

void TSales::BitBtn23Click()
{
    TInvoiceType& chooser = invoiceType();
    chooser.show();
    chooser.raise();
}

void TSales::showStorePicker()
{
    Dataset& lines = sdata().Sales_Details;
    if (!logic_->hasInvoice() || logic_->posted() || !lines.isActive() || lines.isEmpty())
        return;
    TStores& picker = stores();
    bool ready = false;
    guarded([&] {
        logic_->storeLine();
        ready = true;
    });
    if (!ready)
        return;
    DataModule& dm = sdata();
    picker.pickFor(QStringLiteral("Sal"), lines.field(QStringLiteral("barcode")).asString(),
                   [&dm](const StoreChoice& store) { return SalesPickedLines::takeStore(dm, SalesBook::Taxed, store); });
    picker.exec();
    refreshHeader();
}

void TSales::showGridMenu(const QPoint& at)
{
    if (!logic_->hasInvoice() || logic_->posted())
        return;  // no pop-up menu on a posted invoice
    auto* lines = child<QTableView>("DBGrid1");
    QMenu menu(this);
    menu.addAction(QStringLiteral("Delete Item"), this, &TSales::Button2Click);
    menu.addAction(QStringLiteral("Select Store"), this, &TSales::showStorePicker);
    menu.addAction(QStringLiteral("Cost Center"), this, &TSales::showCostCenterPicker)->setEnabled(false);
    menu.exec(lines->viewport()->mapToGlobal(at));
}

// Their windows belong to parts of the program not built yet.
void TSales::BitBtn18Click() {}
void TSales::Button6Click() {}
void TSales::BitBtn22Click() {}
void TSales::showCostCenterPicker() {}
void TSales::showSalesmanPicker() {}
void TSales::showSerialEnquiry() {}
void TSales::showNewCustomer() {}
