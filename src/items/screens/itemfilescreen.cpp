#include "screens/itemfilescreen.h"

#include "datamodule.h"
#include "format.h"
#include "itemcard.h"
#include "itemfile.h"
#include "itemscreens.h"
#include "output.h"
#include "categories.h"
#include "rights.h"
#include "ruleutil.h"
#include "screens/classifications.h"
#include "ui/screen.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"
#include "screens/itemcardscreens.h"
#include "ui/widgets.h"
#include "screens/stocksearchscreen.h"
#include "session.h"
#include "stocksearch.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDoubleValidator>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString s(const char* text)
{
    return QString::fromLatin1(text);
}

QLineEdit* box(QWidget* owner, const char* name, bool readOnly = false)
{
    auto* b = new QLineEdit(owner);
    b->setObjectName(s(name));
    b->setReadOnly(readOnly);
    b->installEventFilter(owner);
    return b;
}

QCheckBox* check(QWidget* owner, const char* name, const QString& caption, bool on)
{
    auto* c = new QCheckBox(caption, owner);
    c->setObjectName(s(name));
    c->setChecked(on);
    return c;
}

QTableView* grid(QWidget* owner, const char* name)
{
    auto* g = new QTableView(owner);
    g->setObjectName(s(name));
    g->installEventFilter(owner);
    return g;
}

QString plainNumber(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

TItems::TItems(QWidget* parent)
    : Screen(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , lists_(std::make_unique<ItemLists>(sdata()))
{
    setObjectName(s("Items"));
    setWindowTitle(s("Stock"));
    DataModule& dm = sdata();
    Dataset* item = &dm.Stock;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(s("PageControl1"));

    // ------------------------------------------------------------ Items
    auto* card = new QWidget(PageControl1);
    struct Bound {
        QLineEdit*& box;
        const char* name;
        const char* field;
        bool readOnly;
    };
    const Bound bound[] = {
        {DBEdit1, "DBEdit1", "Sub_Catagory_id", true},   {DBMemo1, "DBMemo1", "Sub_Catagory_Name", false},
        {DBEdit2, "DBEdit2", "Arabic_Name", true},       {DBEdit3, "DBEdit3", "Barcode", true},
        {DBEdit4, "DBEdit4", "Qty", true},               {DBEdit5, "DBEdit5", "Unit_Prince", false},
        {DBEdit6, "DBEdit6", "Qty2", true},              {DBEdit7, "DBEdit7", "Qty_Enventory", true},
        {DBEdit8, "DBEdit8", "Main_Catagory_name", true}, {DBEdit9, "DBEdit9", "menufacturer_name", false},
        {DBEdit10, "DBEdit10", "Lastpurchasedate", true}, {DBEdit11, "DBEdit11", "Lastsalesdate", true},
        {DBEdit12, "DBEdit12", "Remarks", false},        {DBEdit13, "DBEdit13", "location", false},
        {DBEdit14, "DBEdit14", "sub1", false},           {DBEdit15, "DBEdit15", "sub2", false},
        {DBEdit16, "DBEdit16", "Sales_Price", false},    {DBEdit17, "DBEdit17", "wholesaleprice", false},
        {DBEdit18, "DBEdit18", "VAT", false},            {DBEdit19, "DBEdit19", "Sprice1", false},
        {DBEdit20, "DBEdit20", "SPrice2", false},        {DBEdit21, "DBEdit21", "Salespriceper", false},
        {DBEdit22, "DBEdit22", "Maib_Code", false},      {DBEdit23, "DBEdit23", "mainitemqty", false},
        {DBEdit24, "DBEdit24", "lesqty", false},         {DBEdit25, "DBEdit25", "lesqtydef", true},
        {DBEdit26, "DBEdit26", "weight", false},         {DBEdit27, "DBEdit27", "hscode", false},
        {DBEdit28, "DBEdit28", "specification", false},  {DBEdit29, "DBEdit29", "Dimention", false},
        {DBEdit30, "DBEdit30", "model", false}};
    for (const Bound& b : bound) {
        b.box = box(this, b.name, b.readOnly);
        bindField(b.box, item, s(b.field));
    }
    auto* numbers = new QDoubleValidator(this);
    for (QLineEdit* e : {DBEdit5, DBEdit16, DBEdit17, DBEdit18, DBEdit19, DBEdit20, DBEdit21, DBEdit22, DBEdit23,
                         DBEdit24, DBEdit26})
        e->setValidator(numbers);
    DBCheckBox1 = check(this, "DBCheckBox1", s("Show in POS"), false);
    bindField(DBCheckBox1, item, s("Production_item"));
    DBCheckBox2 = check(this, "DBCheckBox2", s("Add to Item Name"), false);
    bindField(DBCheckBox2, item, s("SpeShowinItemName"));
    DBCheckBox3 = check(this, "DBCheckBox3", s("Add to Item Name"), false);
    bindField(DBCheckBox3, item, s("DimShowinItemName"));
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(s("DBLookupComboBox1"));
    DBImage1 = new QLabel(this);
    DBImage1->setObjectName(s("DBImage1"));
    DBImage1->setFixedSize(150, 120);
    DBImage1->setFrameShape(QFrame::StyledPanel);
    DBImage1->setAlignment(Qt::AlignCenter);

    auto nav = [this](QToolButton*& b, const char* name, QStyle::StandardPixmap icon) {
        b = new QToolButton(this);
        b->setObjectName(s(name));
        b->setIcon(style()->standardIcon(icon));
    };
    nav(DBNavigatorFirst, "DBNavigatorFirst", QStyle::SP_MediaSkipBackward);
    nav(DBNavigatorPrior, "DBNavigatorPrior", QStyle::SP_MediaSeekBackward);
    nav(DBNavigatorNext, "DBNavigatorNext", QStyle::SP_MediaSeekForward);
    nav(DBNavigatorLast, "DBNavigatorLast", QStyle::SP_MediaSkipForward);
    BtnSave = makeButton(this, "BtnSave", s("Save"), QStyle::SP_DialogSaveButton);
    BtnCancel = makeButton(this, "BtnCancel", s("Cancel "), QStyle::SP_DialogCancelButton);
    BtnExit = makeButton(this, "BtnExit", s("Exit"), QStyle::SP_DialogCloseButton);
    BtnAddItem = makeButton(this, "BtnAddItem", s("Add Item"), QStyle::SP_FileDialogNewFolder);
    SpeedButton1 = dots(this, "SpeedButton1");
    SpeedButton2 = dots(this, "SpeedButton2");
    SpeedButton3 = dots(this, "SpeedButton3");
    SpeedButton4 = dots(this, "SpeedButton4");
    SpeedButton5 = dots(this, "SpeedButton5");
    SpeedButton6 = dots(this, "SpeedButton6");
    BtnTransfer = makeButton(this, "BtnTransfer", s("Transfer Qty "));
    BtnPicture = makeButton(this, "BtnPicture", s("Upload Picture"));
    Edit1 = box(this, "Edit1");
    Edit1->setPlaceholderText(s("Add new Serial/IMEI"));
    DBGrid2 = grid(this, "DBGrid2");
    serials_ = new DatasetModel(&dm.StockSub, this);
    serials_->setColumns({{s("ProductId"), s("Serial/IME/Product ID"), 200, {}, true}});
    setUpGrid(DBGrid2, serials_);
    BtnDeleteSerial = makeButton(this, "BtnDeleteSerial", s("Delete"), QStyle::SP_TrashIcon);

    auto row = [this](std::initializer_list<QWidget*> ws) {
        auto* holder = new QWidget(this);
        auto* l = new QHBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        for (QWidget* w : ws)
            l->addWidget(w, qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ? 1 : 0);
        return holder;
    };
    auto* left = new QFormLayout;
    left->addRow(s("Code"), DBEdit1);
    left->addRow(s("Item Name"), DBMemo1);
    left->addRow(s("Item Full Name with Specificatoin && Dimension"), DBEdit2);
    left->addRow(s("Barcode"), DBEdit3);
    left->addRow(s("Unit"), row({DBLookupComboBox1, SpeedButton3, SpeedButton4}));
    left->addRow(s("Qantity"), row({DBEdit4, new QLabel(s("Qty 2"), this), DBEdit6, new QLabel(s("O- Balance"), this), DBEdit7}));
    left->addRow(s("Category"), row({DBEdit8, SpeedButton1}));
    left->addRow(s("Manufacture Name"), row({DBEdit9, SpeedButton2}));
    left->addRow(s("L-P-Date"), row({DBEdit10, new QLabel(s("L-S-Date"), this), DBEdit11}));
    left->addRow(s("Remarks"), DBEdit12);
    left->addRow(s("Location"), DBEdit13);
    left->addRow(s("Sub1"), row({DBEdit14, DBEdit15}));
    left->addRow(s("Weight (Kg)"), row({DBEdit26, new QLabel(s("HS Code"), this), DBEdit27}));
    left->addRow(s("Specification"), row({DBEdit28, DBCheckBox2}));
    left->addRow(s("Dimension"), row({DBEdit29, DBCheckBox3}));
    left->addRow(s("Model"), DBEdit30);

    auto* prices = new QGroupBox(s("Prices"), this);
    auto* p = new QFormLayout(prices);
    p->addRow(s("Cost Price"), DBEdit5);
    p->addRow(s("Sales Price"), DBEdit16);
    p->addRow(s("Wholesale Price"), DBEdit17);
    p->addRow(s("VAT (TAX)"), DBEdit18);
    p->addRow(s("Special Price 1"), DBEdit19);
    p->addRow(s("Special Price 2"), DBEdit20);
    p->addRow(s("Sales Price % on Cost Price"), DBEdit21);
    auto* pack = new QGroupBox(s("Open Pack (Box)"), this);
    auto* pk = new QFormLayout(pack);
    pk->addRow(s("Main  Item Code"), row({DBEdit22, SpeedButton5}));
    pk->addRow(s("Main Item Qty"), row({DBEdit23, BtnTransfer}));
    auto* less = new QGroupBox(s("Reporting on Less Qty"), this);
    auto* lq = new QFormLayout(less);
    lq->addRow(s("Less Qty"), row({DBEdit24, SpeedButton6}));
    lq->addRow(s("Qty Def"), DBEdit25);
    auto* middle = new QVBoxLayout;
    middle->addWidget(prices);
    middle->addWidget(pack);
    middle->addWidget(less);
    middle->addWidget(DBCheckBox1);
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(DBImage1, 0, Qt::AlignHCenter);
    right->addWidget(BtnPicture);
    right->addWidget(Edit1);
    right->addWidget(DBGrid2, 1);
    right->addWidget(BtnDeleteSerial);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 5);
    columns->addLayout(middle, 3);
    columns->addLayout(right, 2);
    auto* cardButtons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(DBNavigatorFirst), static_cast<QWidget*>(DBNavigatorPrior),
                       static_cast<QWidget*>(DBNavigatorNext), static_cast<QWidget*>(DBNavigatorLast)})
        cardButtons->addWidget(w);
    cardButtons->addStretch(1);
    for (QWidget* w : {BtnAddItem, BtnSave, BtnCancel, BtnExit})
        cardButtons->addWidget(w);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->addLayout(columns, 1);
    cardLayout->addLayout(cardButtons);
    PageControl1->addTab(card, s("Items"));

    // ------------------------------------------------------------ All Items
    auto* all = new QWidget(PageControl1);
    Edit2 = box(this, "Edit2");
    Edit2->setPlaceholderText(s("Item Name"));
    Edit3 = box(this, "Edit3");
    Edit3->setPlaceholderText(s("Barcode"));
    DBGrid1 = grid(this, "DBGrid1");
    allItems_ = new PaintedModel(
        item,
        [item](int r) {
            // Items below one unit stand out in money green.
            return item->valueAt(r, s("Qty")).toDouble() < 1 ? QColor(0xC0, 0xDC, 0xC0) : QColor();
        },
        this);
    allItems_->setColumns({{s("Sub_Catagory_id"), s("Code"), 60, {}, true},
                           {s("Barcode"), s("Barcode"), 130, {}, true},
                           {s("Arabic_Name"), s("Item Name"), 330, {}, true},
                           {s("Qty"), s("Qty"), 70, {}, true},
                           {s("Qty2"), s("Qty2"), 70, {}, true},
                           {s("TQty"), s("TQty"), 70, {}, true},
                           {s("Unit_Prince"), s("P-Price"), 80, masked("#,##0.00"), true},
                           {s("Sales_Price"), s("Sales Price"), 80, masked("#,##0.00"), true},
                           {s("location"), s("Location"), 90, {}, true}});
    setUpGrid(DBGrid1, allItems_);
    Edit4 = box(this, "Edit4", true);
    Edit5 = box(this, "Edit5", true);
    BtnPrint = makeButton(this, "BtnPrint", s("Print"), QStyle::SP_FileDialogContentsView);
    BtnNTPrint = makeButton(this, "BtnNTPrint", s("NT Print"), QStyle::SP_FileDialogContentsView);
    BtnPriceList = makeButton(this, "BtnPriceList", s("Print Price List"), QStyle::SP_FileDialogContentsView);
    CheckBox1 = check(this, "CheckBox1", s("Retail Price List"), true);
    CheckBox2 = check(this, "CheckBox2", s("Wholesale Price List"), true);
    CheckBox3 = check(this, "CheckBox3", s("Quantity"), true);
    CheckBox4 = check(this, "CheckBox4", s("Print Zero Qty (All)"), false);
    BtnExport = makeButton(this, "BtnExport", s("Export"), QStyle::SP_DialogSaveButton);
    BtnDeleteItem = makeButton(this, "BtnDeleteItem", s("Delete Item"), QStyle::SP_TrashIcon);
    auto* allExit = makeButton(this, "BtnExit2", s("Exit"), QStyle::SP_DialogCloseButton);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(s("Item Name"), this));
    searchRow->addWidget(Edit2, 2);
    searchRow->addWidget(new QLabel(s("Barcode"), this));
    searchRow->addWidget(Edit3, 1);
    auto* totalsRow = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(BtnPrint), static_cast<QWidget*>(BtnNTPrint),
                       static_cast<QWidget*>(BtnPriceList), static_cast<QWidget*>(CheckBox1),
                       static_cast<QWidget*>(CheckBox2), static_cast<QWidget*>(CheckBox3),
                       static_cast<QWidget*>(CheckBox4), static_cast<QWidget*>(BtnExport),
                       static_cast<QWidget*>(BtnDeleteItem)})
        totalsRow->addWidget(w);
    totalsRow->addStretch(1);
    totalsRow->addWidget(new QLabel(s("Total Qty"), this));
    totalsRow->addWidget(Edit4);
    totalsRow->addWidget(new QLabel(s("Total Cost"), this));
    totalsRow->addWidget(Edit5);
    totalsRow->addWidget(allExit);
    auto* allLayout = new QVBoxLayout(all);
    allLayout->addLayout(searchRow);
    allLayout->addWidget(DBGrid1, 1);
    allLayout->addLayout(totalsRow);
    PageControl1->addTab(all, s("All Items"));

    // ------------------------------------------------------------ Items - Catagory
    auto* cats = new QWidget(PageControl1);
    Edit6 = box(this, "Edit6");
    Edit6->setPlaceholderText(s("Search"));
    DBGrid3 = grid(this, "DBGrid3");
    catagories_ = new DatasetModel(&dm.CatagoryT, this);
    catagories_->setColumns({{s("Name_Arabic"), s("Catagory"), 200, {}, true}});
    setUpGrid(DBGrid3, catagories_);
    DBGrid4 = grid(this, "DBGrid4");
    catagoryItems_ = new DatasetModel(&dm.Stock2, this);
    catagoryItems_->setColumns({{s("Barcode"), s("Barcode"), 120, {}, true},
                                {s("Arabic_Name"), s("Item Name"), 280, {}, true},
                                {s("Qty"), s("Qty"), 60, {}, true},
                                {s("Qty2"), s("Qty2"), 60, {}, true},
                                {s("Tqty"), s("Tqty"), 60, {}, true},
                                {s("Unit_Prince"), s("P- Price"), 80, masked("#,##0.00"), true},
                                {s("TotalCost"), s("TotalCost"), 90, masked("#,##0.00"), true},
                                {s("Sales_Price"), s("Sales Price"), 80, masked("#,##0.00"), true}});
    setUpGrid(DBGrid4, catagoryItems_);
    Edit7 = box(this, "Edit7", true);
    Edit8 = box(this, "Edit8", true);
    Edit9 = box(this, "Edit9", true);
    Edit10 = box(this, "Edit10", true);
    CheckBox5 = check(this, "CheckBox5", s("Selected Catagory"), true);
    CheckBox6 = check(this, "CheckBox6", s("Less Quantity"), false);
    Edit11 = box(this, "Edit11");
    Edit11->setValidator(numbers);
    Edit11->setMaximumWidth(70);
    BtnCatPrint = makeButton(this, "BtnCatPrint", s("Print"), QStyle::SP_FileDialogContentsView);
    BtnCatPrintNT = makeButton(this, "BtnCatPrintNT", s("Print NT"), QStyle::SP_FileDialogContentsView);
    BtnCatTotal = makeButton(this, "BtnCatTotal", s("Print Total"), QStyle::SP_FileDialogContentsView);
    BtnCatPriceList = makeButton(this, "BtnCatPriceList", s("Print Price List"), QStyle::SP_FileDialogContentsView);
    BtnCatPictures = makeButton(this, "BtnCatPictures", s("Report with Pictures"), QStyle::SP_FileDialogContentsView);
    BtnCatPictures->setEnabled(false);  // its layout is not built yet
    auto* catExit = makeButton(this, "BtnExit3", s("Exit"), QStyle::SP_DialogCloseButton);
    auto* catLeft = new QVBoxLayout;
    catLeft->addWidget(Edit6);
    catLeft->addWidget(DBGrid3, 1);
    auto* catTotals = new QHBoxLayout;
    catTotals->addWidget(new QLabel(s("Total Cost"), this));
    catTotals->addWidget(Edit7);
    catTotals->addWidget(new QLabel(s("Qty"), this));
    catTotals->addWidget(Edit8);
    catTotals->addWidget(new QLabel(s("Qty2"), this));
    catTotals->addWidget(Edit9);
    catTotals->addWidget(new QLabel(s("Total Qty"), this));
    catTotals->addWidget(Edit10);
    auto* catButtons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(CheckBox5), static_cast<QWidget*>(CheckBox6),
                       static_cast<QWidget*>(Edit11), static_cast<QWidget*>(BtnCatPrint),
                       static_cast<QWidget*>(BtnCatPrintNT), static_cast<QWidget*>(BtnCatTotal),
                       static_cast<QWidget*>(BtnCatPriceList), static_cast<QWidget*>(BtnCatPictures)})
        catButtons->addWidget(w);
    catButtons->addStretch(1);
    catButtons->addWidget(catExit);
    auto* catRight = new QVBoxLayout;
    catRight->addWidget(DBGrid4, 1);
    catRight->addLayout(catTotals);
    catRight->addLayout(catButtons);
    auto* catLayout = new QHBoxLayout(cats);
    catLayout->addLayout(catLeft, 1);
    catLayout->addLayout(catRight, 4);
    PageControl1->addTab(cats, s("Items - Catagory"));

    // ------------------------------------------------------------ Manufacture
    auto* makers = new QWidget(PageControl1);
    Edit12 = box(this, "Edit12");
    Edit12->setPlaceholderText(s("Search"));
    DBGrid5 = grid(this, "DBGrid5");
    makers_ = new DatasetModel(&dm.Mantufacturer, this);
    makers_->setColumns({{s("menufacturername"), s("Manufacture"), 200, {}, true}});
    setUpGrid(DBGrid5, makers_);
    DBGrid6 = grid(this, "DBGrid6");
    makerItems_ = new DatasetModel(item, this);
    makerItems_->setColumns({{s("Barcode"), s("Barcode"), 120, {}, true},
                             {s("Arabic_Name"), s("Item Name"), 300, {}, true},
                             {s("Qty"), s("Qty"), 60, {}, true},
                             {s("Unit_Prince"), s("P- Price"), 80, masked("#,##0.00"), true},
                             {s("Totalamountpur"), s("Total"), 90, masked("#,##0.00"), true}});
    setUpGrid(DBGrid6, makerItems_);
    Edit13 = box(this, "Edit13", true);
    Edit14 = box(this, "Edit14", true);
    CheckBox7 = check(this, "CheckBox7", s("Selected Manufacture"), true);
    BtnManDetails = makeButton(this, "BtnManDetails", s("Print (Details)"), QStyle::SP_FileDialogContentsView);
    BtnManShort = makeButton(this, "BtnManShort", s("Print (Short)"), QStyle::SP_FileDialogContentsView);
    auto* manExit = makeButton(this, "BtnExit4", s("Exit"), QStyle::SP_DialogCloseButton);
    auto* manLeft = new QVBoxLayout;
    manLeft->addWidget(Edit12);
    manLeft->addWidget(DBGrid5, 1);
    auto* manButtons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(new QLabel(s("Qty"), this)), static_cast<QWidget*>(Edit13),
                       static_cast<QWidget*>(new QLabel(s("Total"), this)), static_cast<QWidget*>(Edit14),
                       static_cast<QWidget*>(CheckBox7), static_cast<QWidget*>(BtnManDetails),
                       static_cast<QWidget*>(BtnManShort)})
        manButtons->addWidget(w);
    manButtons->addStretch(1);
    manButtons->addWidget(manExit);
    auto* manRight = new QVBoxLayout;
    manRight->addWidget(DBGrid6, 1);
    manRight->addLayout(manButtons);
    auto* manLayout = new QHBoxLayout(makers);
    manLayout->addLayout(manLeft, 1);
    manLayout->addLayout(manRight, 4);
    PageControl1->addTab(makers, s("Manufacture"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    resize(1180, 700);

    // ------------------------------------------------------------ handlers
    auto guard = [this](auto fn) { return [this, fn] { guarded(prompter(), fn); }; };
    connect(DBNavigatorFirst, &QToolButton::clicked, this, guard([] { sdata().Stock.first(); }));
    connect(DBNavigatorPrior, &QToolButton::clicked, this, guard([] { sdata().Stock.prior(); }));
    connect(DBNavigatorNext, &QToolButton::clicked, this, guard([] { sdata().Stock.next(); }));
    connect(DBNavigatorLast, &QToolButton::clicked, this, guard([] { sdata().Stock.last(); }));
    connect(BtnSave, &QPushButton::clicked, this, &TItems::BtnSaveClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TItems::BtnCancelClick);
    for (QPushButton* b : {BtnExit, allExit, catExit, manExit})
        connect(b, &QPushButton::clicked, this, &TItems::BtnExitClick);
    connect(BtnAddItem, &QPushButton::clicked, this, &TItems::BtnAddItemClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TItems::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TItems::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TItems::UnitClick);
    connect(SpeedButton4, &QToolButton::clicked, this, &TItems::UnitClick);
    connect(SpeedButton5, &QToolButton::clicked, this, &TItems::MainItemClick);
    connect(SpeedButton6, &QToolButton::clicked, this, &TItems::MainItemClick);
    connect(BtnTransfer, &QPushButton::clicked, this, &TItems::BtnTransferClick);
    connect(BtnPicture, &QPushButton::clicked, this, &TItems::BtnPictureClick);
    connect(BtnDeleteSerial, &QPushButton::clicked, this, &TItems::BtnDeleteSerialClick);
    connect(Edit2, &QLineEdit::textChanged, this, &TItems::Edit2Change);
    connect(Edit3, &QLineEdit::textChanged, this, &TItems::Edit3Change);
    connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(false); });
    connect(BtnNTPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(true); });
    connect(BtnPriceList, &QPushButton::clicked, this, [this] { BtnPriceListClick(false); });
    connect(BtnCatPriceList, &QPushButton::clicked, this, [this] { BtnPriceListClick(true); });
    connect(BtnExport, &QPushButton::clicked, this, &TItems::BtnExportClick);
    connect(BtnDeleteItem, &QPushButton::clicked, this, &TItems::BtnDeleteItemClick);
    connect(Edit6, &QLineEdit::textChanged, this, &TItems::Edit6Change);
    connect(DBGrid3, &QTableView::clicked, this, &TItems::DBGrid3Click);
    connect(BtnCatPrint, &QPushButton::clicked, this, [this] { BtnCatPrintClick(false); });
    connect(BtnCatPrintNT, &QPushButton::clicked, this, [this] { BtnCatPrintClick(true); });
    connect(BtnCatTotal, &QPushButton::clicked, this, &TItems::BtnCatTotalClick);
    connect(Edit12, &QLineEdit::textChanged, this, &TItems::Edit12Change);
    connect(DBGrid5, &QTableView::clicked, this, &TItems::DBGrid5Click);
    connect(BtnManDetails, &QPushButton::clicked, this, [this] { BtnManPrintClick(true); });
    connect(BtnManShort, &QPushButton::clicked, this, [this] { BtnManPrintClick(false); });
    connect(PageControl1, &QTabWidget::currentChanged, this, &TItems::tabChanged);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            guard([] { sdata().Stock.setOrder(s("Arabic_Name")); }));
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            guarded(prompter(), [&] {
                ItemCard::chooseUnit(sdata(), DBLookupComboBox1->itemData(index), DBLookupComboBox1->itemText(index));
            });
    });
    auto showUnit = [this, item] {
        const QVariant unit = RuleUtil::currentValue(*item, s("Unit_Id"));
        const QSignalBlocker quiet(DBLookupComboBox1);
        DBLookupComboBox1->setCurrentIndex(unit.isNull() ? -1 : DBLookupComboBox1->findData(unit.toInt()));
    };
    connect(item, &Dataset::currentChanged, this, showUnit);
    connect(item, &Dataset::reset, this, showUnit);
    connect(item, &Dataset::currentChanged, this, &TItems::showPicture);
    connect(item, &Dataset::reset, this, &TItems::showPicture);
}

TItems::~TItems() = default;

void TItems::applyVisibility()
{
    DataModule& dm = sdata();
    const bool nt = RuleUtil::currentValue(dm.Company, s("NTSystem")).toBool();
    const bool cost = Session::hasRight(s("pprice"));
    BtnNTPrint->setVisible(nt);
    BtnCatPrintNT->setVisible(nt);
    Edit9->setVisible(nt);
    Edit10->setVisible(nt);
    DBGrid1->setColumnHidden(4, !nt);
    DBGrid1->setColumnHidden(5, !nt);
    DBGrid4->setColumnHidden(3, !nt);
    DBGrid4->setColumnHidden(4, !nt);
    DBEdit5->setVisible(cost);
    DBGrid1->setColumnHidden(6, !cost);
    DBGrid4->setColumnHidden(5, !cost);
    DBGrid4->setColumnHidden(6, !cost);
    DBGrid6->setColumnHidden(3, !cost);
    DBGrid6->setColumnHidden(4, !cost);
}

void TItems::showTotals()
{
    guarded(prompter(), [this] {
        const ItemFile::Totals t = ItemFile::prepareShow(sdata());
        Edit4->setText(plainNumber(t.qty));
        Edit5->setText(formatNumber(t.cost, s("%n")));
    });
}

void TItems::showPicture()
{
    Dataset& item = sdata().Stock;
    QPixmap picture;
    if (item.isActive() && !item.isEmpty())
        picture.loadFromData(item.field(s("picture")).value().toByteArray());
    DBImage1->setPixmap(picture.isNull() ? QPixmap() : picture.scaled(DBImage1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TItems::fillUnits()
{
    Dataset& units = sdata().Units;
    const QSignalBlocker quiet(DBLookupComboBox1);
    DBLookupComboBox1->clear();
    if (!units.isActive())
        return;
    for (int r = 0; r < units.recordCount(); ++r)
        DBLookupComboBox1->addItem(units.valueAt(r, s("Name_Eng")).toString(), units.valueAt(r, s("Uni_Id")).toInt());
    const QVariant unit = RuleUtil::currentValue(sdata().Stock, s("Unit_Id"));
    DBLookupComboBox1->setCurrentIndex(unit.isNull() ? -1 : DBLookupComboBox1->findData(unit.toInt()));
}

void TItems::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    closing_ = false;
    applyVisibility();
    applyRights();
    // The caption goes with the cost box.
    if (auto* form = qobject_cast<QFormLayout*>(DBEdit5->parentWidget()->layout()))
        form->setRowVisible(DBEdit5, !DBEdit5->isHidden());
    fillUnits();
    showTotals();
    showPicture();
}

void TItems::reject()
{
    // Esc does not close it: only the "Exit" buttons do.
}

void TItems::closeEvent(QCloseEvent* event)
{
    if (!closing_) {
        event->ignore();
        return;
    }
    guarded(prompter(), [] { ItemFile::close(sdata()); });
    event->accept();
}

void TItems::BtnExitClick()
{
    if (!ItemFile::canExit(sdata(), prompter()))
        return;
    closing_ = true;
    close();
    closing_ = false;
}

void TItems::BtnSaveClick()
{
    guarded(prompter(), [this] { ItemFile::save(sdata(), prompter()); });
}

void TItems::BtnCancelClick()
{
    guarded(prompter(), [] { ItemFile::cancel(sdata()); });
}

void TItems::BtnAddItemClick()
{
    TFrmAddItem& dialog = frmAddItem();
    dialog.s->setText(s("Stock"));
    bringUp(dialog);
}

void TItems::SpeedButton1Click()
{
    TCatagory& list = catagory();
    openPicker(list, *list.Edit3, s("cat"));
}

void TItems::SpeedButton2Click()
{
    TMantufacturerfile& list = mantufacturerfile();
    openPicker(list, *list.Edit1, s("stock"));
}

void TItems::UnitClick()
{
    bringUp(units());
}

void TItems::MainItemClick()
{
    const QVariant lineno = RuleUtil::currentValue(sdata().Stock, s("Lineno"));
    if (lineno.isNull())
        return;
    TStock_Search& search = stock_Search();
    search.search().rememberCardItem(lineno.toLongLong());
    openPicker(search, *search.Edit2, s("stock_mainitem"));
}

void TItems::BtnTransferClick()
{
    guarded(prompter(), [this] { ItemFile::openPack(sdata(), prompter()); });
}

void TItems::BtnPictureClick()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), s("*.bmp"),
                                                      s("Pictures (*.bmp *.png *.jpg *.jpeg);;All files (*)"));
    if (path.isEmpty())
        return;  // no file chosen: the item stays as it was
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        prompter().error(file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    guarded(prompter(), [&] { ItemFile::setPicture(sdata(), bytes); });
    showPicture();
}

void TItems::Edit1Enter()
{
    guarded(prompter(), [this] { ItemFile::addSerial(sdata(), prompter(), Edit1->text()); });
    Edit1->clear();
}

void TItems::BtnDeleteSerialClick()
{
    guarded(prompter(), [this] { ItemFile::deleteSerial(sdata(), prompter()); });
}

void TItems::Edit2Change()
{
    guarded(prompter(), [this] { ItemFile::searchName(sdata(), Edit2->text()); });
}

void TItems::Edit3Change()
{
    guarded(prompter(), [this] { ItemFile::searchBarcode(sdata(), Edit3->text()); });
}

void TItems::preview(const Report& report, bool hideMeanwhile)
{
    if (hideMeanwhile)
        hide();
    try {
        previewReport(report, hideMeanwhile ? nullptr : this);
    } catch (const ReportError& e) {
        prompter().error(e.message());
    }
    if (hideMeanwhile)
        show();
}

void TItems::BtnPrintClick(bool taxFree)
{
    const bool cost = Session::hasRight(s("pprice"));
    guarded(prompter(), [&] {
        const Report r = lists_->stockList(s("Stock List"), ItemFile::printFilter(taxFree, Edit2->text()), s("Arabic_Name"),
                                           taxFree ? s("Qty2") : s("Qty"), cost);
        preview(r);
    });
}

void TItems::BtnPriceListClick(bool catagory)
{
    const ItemLists::PriceColumns columns{CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked()};
    guarded(prompter(), [&] {
        if (catagory) {
            const qint64 id = RuleUtil::currentValue(sdata().CatagoryT, s("Main_Catagory_Id")).toLongLong();
            preview(lists_->priceList(ItemFile::priceListFilter(id), s("Main_Catagory_id"), columns));
        } else {
            preview(lists_->priceList(ItemFile::priceListFilter(0), s("BARCODE"), columns), true);
        }
    });
}

void TItems::BtnExportClick()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(s("Stock.xlsx"));
    bool written = false;
    guarded(prompter(), [&] {
        try {
            ItemFile::exportWorkbook(sdata(), path, CheckBox4->isChecked(), Session::hasRight(s("pprice")));
            written = true;
        } catch (const ReportError& e) {
            prompter().error(e.message());
        }
    });
    if (written)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TItems::BtnDeleteItemClick()
{
    guarded(prompter(), [this] {
        if (ItemFile::deleteItem(sdata(), prompter()))
            showTotals();
    });
}

void TItems::Edit6Change()
{
    guarded(prompter(), [this] { Catagories::search(sdata().CatagoryT, Edit6->text()); });
}

void TItems::DBGrid3Click()
{
    guarded(prompter(), [this] {
        const ItemFile::CatagoryTotals t = ItemFile::catagoryTotals(sdata());
        Edit7->setText(formatNumber(t.cost, s("%n")));
        Edit8->setText(formatNumber(t.qty, s("%n")));
        Edit9->setText(formatNumber(t.qty2, s("%n")));
        Edit10->setText(formatNumber(t.both, s("%n")));
    });
}

void TItems::BtnCatPrintClick(bool taxFree)
{
    const qint64 id = RuleUtil::currentValue(sdata().CatagoryT, s("Main_Catagory_Id")).toLongLong();
    const QString filter = ItemFile::catagoryFilter(CheckBox5->isChecked(), id, CheckBox6->isChecked(), taxFree,
                                                    Edit11->text().toDouble());
    const bool cost = Session::hasRight(s("pprice"));
    guarded(prompter(), [&] {
        preview(lists_->stockList(s("Stock List by Catagory"), filter, s("Main_Catagory_id"),
                                  taxFree ? s("Qty2") : s("Qty"), cost));
    });
}

void TItems::BtnCatTotalClick()
{
    const bool cost = Session::hasRight(s("pprice"));
    guarded(prompter(), [&] { preview(lists_->catagoryTotals(cost), true); });
}

void TItems::Edit12Change()
{
    guarded(prompter(), [this] { Manufacturers::search(sdata().Mantufacturer, Edit12->text()); });
}

void TItems::DBGrid5Click()
{
    guarded(prompter(), [this] {
        const ItemFile::Totals t = ItemFile::showManufacturer(sdata());
        Edit13->setText(plainNumber(t.qty));
        Edit14->setText(plainNumber(t.cost));
    });
}

void TItems::BtnManPrintClick(bool details)
{
    const qint64 id = RuleUtil::currentValue(sdata().Mantufacturer, s("id")).toLongLong();
    const QString filter = ItemFile::manufacturerFilter(CheckBox7->isChecked(), id, !details);
    const bool cost = Session::hasRight(s("pprice"));
    guarded(prompter(), [&] {
        preview(lists_->stockList(details ? s("Stock by Manufacture") : s("Stock by Manufacture (Short)"), filter,
                                  s("menufacturer_id"), s("Qty"), cost));
    });
}

void TItems::tabChanged(int index)
{
    const int catagoryTab = 2;
    const int makerTab = 3;
    guarded(prompter(), [&] {
        if (lastTab_ == makerTab && index != makerTab)
            ItemFile::leaveManufacturer(sdata());
        if (index == catagoryTab) {
            sdata().Stock2.close();
            sdata().Stock2.open();
        }
    });
    lastTab_ = index;
}

void TItems::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

bool TItems::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Delete never deletes a list row.
    if (qobject_cast<QTableView*>(watched) && key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
        return true;
    if (!isEnter(key->key()))
        return QDialog::eventFilter(watched, event);
    if (watched == Edit1) {
        Edit1Enter();
        return true;
    }
    // Enter moves to a fixed next box.
    QWidget* next = nullptr;
    if (watched == DBEdit11)
        next = DBEdit10;
    else if (watched == DBEdit10)
        next = DBEdit5;
    else if (watched == DBEdit16 || watched == DBEdit17 || watched == DBEdit20)
        next = DBEdit12;
    else if (watched == DBEdit7 || watched == DBEdit28 || watched == DBEdit29)
        next = DBEdit13;
    if (next) {
        next->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
