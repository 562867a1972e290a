#include "screens/stocktoolscreens.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "excelimport.h"
#include "filter.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"
#include "itemmovement.h"
#include "output.h"
#include "pricechange.h"
#include "profitupdate.h"
#include "ui/progress.h"
#include "ruleutil.h"
#include "stocklists.h"
#include "ui/widgets.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString s(const char* text)
{
    return QString::fromLatin1(text);
}

QString companyName()
{
    return RuleUtil::currentValue(sdata().Company, s("Compnayname")).toString();
}

std::function<QString(const QVariant&)> twoDecimals()
{
    return masked("#,##0.00");
}

} // namespace

// ------------------------------------------------------------ item movement

TItems_Flow::TItems_Flow(QWidget* parent)
    : Screen(parent, Qt::Dialog | Qt::FramelessWindowHint), flow_(&sdata().CompanyADO, s("ItemsFlowCard"))
{
    setupUi(this);
    setModal(false);
    flow_.setTableName(s("Catagory_Flow"));
    connect(Edit1, &QLineEdit::textEdited, this, &TItems_Flow::Edit1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TItems_Flow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
}

TItems_Flow::~TItems_Flow() = default;

void TItems_Flow::openFor(const QString& barcode, const QString& name, QWidget* opener)
{
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
    Edit1->setText(barcode);
    Edit2->setText(name);
    if (opener)
        bringUpOver(*this, *opener);
    else
        bringUp(*this);
    Edit1->setFocus();
}

void TItems_Flow::Edit1Change()
{
    guarded([this] { Edit2->setText(ItemMovement::itemName(sdata().VaredizovADO, Edit1->text())); });
}

void TItems_Flow::BitBtn1Click()
{
    const QString code = Edit1->text().trimmed();
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    const bool grouping = CheckBox1->isChecked();
    DataModule& dm = sdata();
    std::optional<Report> card;
    guarded([&] {
        ProgressShown shown(this, s("Item Flow"));
        ItemMovement::rebuild(dm.VaredizovADO, dm.CompanyADO, code, shown.callback());
        ItemMovement::selectPeriod(flow_, code, from, to, grouping);
        card = ItemMovement::card(flow_, dm.VaredizovADO,
                                  {companyName(), code, Edit2->text(), from, to,
                                   ItemMovement::broughtForward(dm.CompanyADO, code, from), grouping});
    });
    if (!card)
        return;
    hide();
    guarded([&] { previewReport(*card, nullptr); });
    show();
}

namespace {

// The window's outline: its rectangle with corner ellipses of 40 by 40.
QPainterPath outlineOf(const QRect& r)
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(r), 20, 20);
    return outline;
}

} // namespace

void TItems_Flow::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    setMask(QRegion(outlineOf(rect()).toFillPolygon().toPolygon()));
}

void TItems_Flow::paintEvent(QPaintEvent* event)
{
    Screen::paintEvent(event);
    // Without a frame the window needs an edge of its own to stand out.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Dark), 2));
    p.drawPath(outlineOf(rect().adjusted(1, 1, -1, -1)));
}

// ------------------------------------------------------------ reorder list

TLesQty::TLesQty(QWidget* parent)
    : Screen(parent), categories_(&sdata().VaredizovADO, s("LesQtyCategories")),
      items_(&sdata().VaredizovADO, s("LesQtyItems"))
{
    setupUi(this);
    setModal(false);
    categories_.setTableName(s("Main_Catagory"));
    categories_.setOrder(s("Name_Arabic"));
    categoryModel_ = new DatasetModel(&categories_, this);
    categoryModel_->setColumns({{s("Name_Arabic"), s("Categories"), 180, {}, true}});
    setUpGrid(DBGrid2, categoryModel_);
    itemModel_ = new DatasetModel(&items_, this);
    itemModel_->setColumns({{s("Barcode"), s("Barcode"), 130, {}, true},
                            {s("Arabic_Name"), s("Item Name"), 300, {}, true},
                            {s("Qty"), s("Qty"), 80, masked("#,##0.###"), true},
                            {s("RequiredQty"), s("Required Qty"), 100, masked("#,##0.###"), true}});
    guarded([this] { StockLists::selectReorder(items_, std::nullopt); });
    setUpGrid(DBGrid1, itemModel_);

    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& typed) {
        guarded([&] {
            categories_.setFilter(typed.isEmpty() ? QString() : FilterText::contains(s("Name_Arabic"), typed));
            categories_.setFiltered(!typed.isEmpty());
            categories_.refresh();
        });
    });
    connect(DBGrid2, &QAbstractItemView::clicked, this, [this] { RadioByCatagory->setChecked(true); });
    connect(BitBtn1, &QPushButton::clicked, this, &TLesQty::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TLesQty::BitBtn2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TLesQty::BitBtn4Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TLesQty::DBGrid1DblClick);
}

TLesQty::~TLesQty() = default;

void TLesQty::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    guarded([this] {
        if (!categories_.isActive())
            categories_.open();
    });
    BitBtn1Click();
}

void TLesQty::closeEvent(QCloseEvent* event)
{
    Sel->clear();
    Screen::closeEvent(event);
}

std::optional<qint64> TLesQty::chosenCategory()
{
    if (!RadioByCatagory->isChecked() || !categories_.isActive() || categories_.isEmpty())
        return std::nullopt;
    return categories_.field(s("Main_Catagory_Id")).asInteger();
}

void TLesQty::BitBtn1Click()
{
    guarded([this] { StockLists::selectReorder(items_, chosenCategory()); });
}

void TLesQty::BitBtn2Click()
{
    BitBtn1Click();
    const QString category = chosenCategory() ? categories_.field(s("Name_Arabic")).asString() : QString();
    guarded([&] { previewReport(StockLists::reorderReport(items_, companyName(), category), this); });
}

void TLesQty::BitBtn4Click()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(s("StockLesQTY.xlsx"));
    bool written = false;
    guarded([&] {
        saveXlsx(StockLists::reorderReport(items_, companyName(), QString()), path);
        written = true;
    });
    if (written)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TLesQty::DBGrid1DblClick()
{
    if (Sel->text() != s("PO") || !addToPurchaseOrder || items_.isEmpty())
        return;
    if (addToPurchaseOrder(items_.field(s("Barcode")).asString()))
        prompter().info(s("Item Added"));
}

// ------------------------------------------------------------ fast-moving items

TItemsfastmoving::TItemsfastmoving(QWidget* parent) : Screen(parent), sold_(&sdata().VaredizovADO, s("FastMoving"))
{
    setupUi(this);
    setModal(false);
    model_ = new DatasetModel(&sold_, this);
    model_->setColumns({{s("barcode"), s("Part No."), 130, {}, true},
                        {s("ItemName"), s("Item Name"), 280, {}, true},
                        {s("OrdersSold"), s("Orders"), 80, twoDecimals(), true},
                        {s("QtySold"), s("Qty"), 80, twoDecimals(), true},
                        {s("ProfitSold"), s("Profit"), 100, twoDecimals(), true}});
    setUpGrid(DBGrid1, model_);
    typing_.setSingleShot(true);
    typing_.setInterval(250);
    connect(&typing_, &QTimer::timeout, this, [this] {
        if (sold_.isActive())
            BitBtn1Click();
    });
    connect(Edit1, &QLineEdit::textEdited, &typing_, qOverload<>(&QTimer::start));
    connect(BitBtn1, &QPushButton::clicked, this, &TItemsfastmoving::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TItemsfastmoving::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
}

TItemsfastmoving::~TItemsfastmoving() = default;

void TItemsfastmoving::openFromMenu()
{
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
    bringUp(*this);
}

void TItemsfastmoving::BitBtn1Click()
{
    const StockLists::Rank rank = RadioQty->isChecked()      ? StockLists::Rank::Qty
                                  : RadioProfit->isChecked() ? StockLists::Rank::Profit
                                                             : StockLists::Rank::Orders;
    guarded([&] {
        StockLists::selectFastMoving(sold_, DateTimePicker1->date(), DateTimePicker2->date(), rank, Edit1->text());
    });
}

void TItemsfastmoving::BitBtn2Click()
{
    if (!sold_.isActive())
        BitBtn1Click();
    guarded([this] { previewReport(StockLists::fastMovingReport(sold_, companyName()), this); });
}

// ------------------------------------------------------------ price change

TPriceUpdate::TPriceUpdate(QWidget* parent) : Screen(parent)
{
    setupUi(this);
    setModal(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TPriceUpdate::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
}

TPriceUpdate::~TPriceUpdate() = default;

void TPriceUpdate::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    resetBoxes();
    Edit1->setFocus();
    Edit1->selectAll();
}

void TPriceUpdate::resetBoxes()
{
    for (QLineEdit* box : {Edit1, Edit2, Edit3})
        box->setText(s("0"));
    ProgressBar1->setValue(0);
}

void TPriceUpdate::BitBtn1Click()
{
    const auto p = PriceChange::read(Edit1->text(), Edit2->text(), Edit3->text(), prompter());
    if (!p)
        return;
    BatchResult result = BatchResult::Cancelled;
    guarded([&] {
        result = PriceChange::run(sdata().VaredizovADO, *p, prompter(), [this](int done, int total) {
            ProgressBar1->setMaximum(total);
            ProgressBar1->setValue(done);
            if (done % 200 == 0 || done == total)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    });
    if (result == BatchResult::Done)
        resetBoxes();
}

// ------------------------------------------------------------ profit update

TUpdateprofit::TUpdateprofit(QWidget* parent) : Screen(parent)
{
    setupUi(this);
    setModal(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TUpdateprofit::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
}

TUpdateprofit::~TUpdateprofit() = default;

void TUpdateprofit::openFromMenu()
{
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
    bringUp(*this);
}

void TUpdateprofit::BitBtn1Click()
{
    guarded([this] {
        ProgressShown shown(this, s("Update Profit"));
        ProfitUpdate::run(sdata().VaredizovADO, DateTimePicker1->date(), DateTimePicker2->date(), prompter(),
                          shown.callback());
    });
}

// ------------------------------------------------------------ Excel import

TOrderFromFile::TOrderFromFile(QWidget* parent) : Screen(parent)
{
    setupUi(this);
    setModal(false);
    Edit2->hide();
    bindField(DBEdit1, &sdata().CompanyLoc, s("salesoderfile"));
    chooseFile = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QString(), s("SALESORDERS.XLS"), s("SALESORDERS.XLS (*.xls *.XLS)"));
    };
    connect(SpeedButton1, &QPushButton::clicked, this, &TOrderFromFile::SpeedButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TOrderFromFile::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
}

TOrderFromFile::~TOrderFromFile() = default;

void TOrderFromFile::showFor(const QString& callerCode, const QVariant& document)
{
    Edit2->setText(callerCode);
    document_ = document;
    bringUp(*this);
}

void TOrderFromFile::SpeedButton1Click()
{
    const QString chosen = chooseFile(this);
    guarded([&] { ExcelImport::chooseSheet(sdata(), chosen); });
}

void TOrderFromFile::BitBtn1Click()
{
    const QString code = Edit2->text();
    BatchResult result = BatchResult::Refused;
    guarded([&] {
        ProgressShown shown(this, s("Import from Excel"));
        result = ExcelImport::run(sdata(), DBEdit1->text().trimmed(), code, CheckBox1->isChecked(), prompter(),
                                  shown.callback(), document_);
    });
    if (result != BatchResult::Done)
        return;
    Edit2->clear();
    document_ = QVariant();
    if (ExcelImport::closesAfterImport(code))
        close();
}
