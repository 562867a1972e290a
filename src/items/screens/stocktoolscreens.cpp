/*
 * Drives the item movement card, the reorder list, the top sales list, the price change, the
 * profit update and the Excel import. The first three give setUpReport a factory for their report
 * object and reach that object through menu(), so setUpReport must come before any use of card()
 * or list(). The other three are plain screens that read their boxes and hand the work to a run
 * function together with a progress callback. Where the outcome matters, a result variable outside
 * the guarded lambda starts at a value other than Done, so only a finished run clears the boxes or
 * closes the screen.
 */
#include "screens/stocktoolscreens.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "excelimport.h"
#include "latin1.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"
#include "itemmovement.h"
#include "output.h"
#include "pricechange.h"
#include "profitupdate.h"
#include "session.h"
#include "ui/progress.h"
#include "ui/widgets.h"

#include <QFileDialog>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>

namespace {

std::function<QString(const QVariant&)> twoDecimals()
{
    return masked("#,##0.00");
}

} // namespace

// ------------------------------------------------------------ item movement

TItems_Flow::TItems_Flow(QWidget* parent) : ReportScreen(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setupUi(this);
    setUpReport({.from = DateTimePicker1, .to = DateTimePicker2, .options = {CheckBox1}, .preview = BitBtn1,
                 .exit = BitBtn2},
                [] { return std::make_unique<ItemFlowCard>(sdata().VaredizovADO, sdata().CompanyADO); });
    // textEdited fires for typing only, not for setText, so showItem can fill in code and name
    // without this lookup overwriting the name it was given.
    connect(Edit1, &QLineEdit::textEdited, this, &TItems_Flow::Edit1Change);
    // textChanged fires for typed and for set text alike, so the card follows both boxes whichever
    // way they change. Setting code and then name may pass the new code with the old name for a
    // moment; the second signal puts it right.
    for (QLineEdit* box : {Edit1, Edit2})
        connect(box, &QLineEdit::textChanged, this, [this] { card().setItem(Edit1->text(), Edit2->text()); });
}

TItems_Flow::~TItems_Flow() = default;

ItemFlowCard& TItems_Flow::card()
{
    // The cast holds because the factory given to setUpReport builds nothing but an ItemFlowCard.
    // A different factory type would need this changed too.
    return static_cast<ItemFlowCard&>(menu());
}

void TItems_Flow::openFor(const QString& barcode, const QString& name, QWidget& opener)
{
    showItem(barcode, name);
    bringUpOver(*this, opener);
}

Screen::MenuOpening TItems_Flow::fromMainMenu()
{
    // The screen is kept between uses, so empty texts remove the item left from the last opening.
    showItem({}, {});
    return MenuOpening::Modeless;
}

void TItems_Flow::showItem(const QString& barcode, const QString& name)
{
    showOpeningPeriod();
    Edit1->setText(barcode);
    Edit2->setText(name);
    Edit1->setFocus();
}

void TItems_Flow::Edit1Change()
{
    // Setting the name fires textChanged on Edit2, which is how the looked-up name reaches the
    // card.
    guarded([this] { Edit2->setText(ItemMovement::itemName(sdata().VaredizovADO, Edit1->text())); });
}

void TItems_Flow::preview(const Report& report)
{
    // The preview gets no parent because this window is hidden while it runs; the window comes
    // back once previewReport returns.
    hide();
    previewReport(report, nullptr);
    show();
}

namespace {

// The window's outline: its rectangle with corner ellipses of 40 by 40.
QPainterPath outlineOf(const QRect& r)
{
    QPainterPath outline;
    // A radius of 20 on both axes gives the ellipses of 40 by 40.
    outline.addRoundedRect(QRectF(r), 20, 20);
    return outline;
}

} // namespace

void TItems_Flow::resizeEvent(QResizeEvent* event)
{
    ReportScreen::resizeEvent(event);
    // The mask is cut from the current size, so it has to be renewed at each resize or the window
    // would keep its old outline. QRegion takes whole-pixel polygons, hence the conversion.
    setMask(QRegion(outlineOf(rect()).toFillPolygon().toPolygon()));
}

void TItems_Flow::paintEvent(QPaintEvent* event)
{
    ReportScreen::paintEvent(event);
    // Without a frame the window needs an edge of its own to stand out.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Dark), 2));
    // The pen is 2 wide and reaches 1 to each side of the path, so the outline is drawn 1 inside
    // the rectangle. In a window 400 wide the path runs from 1 to 399 and the stroke from 0 to
    // 400; on the bare rectangle its outer half would be cut off.
    p.drawPath(outlineOf(rect().adjusted(1, 1, -1, -1)));
}

// ------------------------------------------------------------ reorder list

TLesQty::TLesQty(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    setUpReport({.kinds = RadioGroup1, .preview = BitBtn2, .excel = BitBtn4, .exit = BitBtn3},
                [] { return std::make_unique<ReorderList>(sdata().VaredizovADO); });
    auto* categories = new DatasetModel(&list().categories(), this);
    categories->setColumns({{s("Name_Arabic"), s("Categories"), 180, {}, true}});
    setUpGrid(DBGrid2, categories);
    auto* items = new DatasetModel(&list().items(), this);
    items->setColumns({{s("Barcode"), s("Barcode"), 130, {}, true},
                       {s("Arabic_Name"), s("Item Name"), 280, {}, true},
                       {s("Qty"), s("Qty"), QuantityColumnWidth, masked("#,##0.###"), true},
                       {s("RequiredQty"), s("Required Qty"), 100, masked("#,##0.###"), true}});
    BitBtn1Click();
    setUpGrid(DBGrid1, items);

    connect(Edit1, &QLineEdit::textChanged, this,
            [this](const QString& typed) { guarded([&] { list().findCategories(typed); }); });
    // Clicking a category also switches the choice to "Catagory", so the user need not set the
    // radio button first.
    connect(DBGrid2, &QAbstractItemView::clicked, this, [this] { RadioByCatagory->setChecked(true); });
    connect(BitBtn1, &QPushButton::clicked, this, &TLesQty::BitBtn1Click);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TLesQty::DBGrid1DblClick);
}

TLesQty::~TLesQty() = default;

ReorderList& TLesQty::list()
{
    return static_cast<ReorderList&>(menu());
}

void TLesQty::showEvent(QShowEvent* event)
{
    ReportScreen::showEvent(event);
    // Selects again at each show, because the screen outlives its closing and would otherwise come
    // back with the rows of its last use.
    BitBtn1Click();
}

void TLesQty::pickFor(std::function<bool(const QString& barcode)> add, QWidget& opener)
{
    // The callback and the "PO" code belong together: DBGrid1DblClick does nothing unless both are
    // set. They are set before the window comes up, so the first double-click already counts.
    addToPurchaseOrder = std::move(add);
    Sel->setText(s("PO"));
    bringUpOver(*this, opener);
}

void TLesQty::closeEvent(QCloseEvent* event)
{
    // Ends the picking mode, so a later opening from the menu cannot add items to a purchase order
    // that is no longer waiting for them.
    Sel->clear();
    addToPurchaseOrder = {};
    ReportScreen::closeEvent(event);
}

void TLesQty::BitBtn1Click()
{
    guarded([this] { list().select(request()); });
}

void TLesQty::DBGrid1DblClick()
{
    Dataset& items = list().items();
    if (Sel->text() != s("PO") || !addToPurchaseOrder || items.isEmpty())
        return;
    // The message depends on the callback returning true; an item the caller turns down gives no
    // message here.
    if (addToPurchaseOrder(items.field(s("Barcode")).asString()))
        prompter().info(s("Item Added"));
}

// ------------------------------------------------------------ fast-moving items

TItemsfastmoving::TItemsfastmoving(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    setUpReport({.from = DateTimePicker1, .to = DateTimePicker2, .kinds = RadioGroup1, .preview = BitBtn2,
                 .exit = BitBtn3},
                [] { return std::make_unique<FastMovingList>(sdata().VaredizovADO); });
    auto* model = new DatasetModel(&list().sold(), this);
    model->setColumns({{s("barcode"), s("Part No."), 130, {}, true},
                       {s("ItemName"), s("Item Name"), 280, {}, true},
                       {s("OrdersSold"), s("Orders"), 80, twoDecimals(), true},
                       {s("QtySold"), s("Qty"), QuantityColumnWidth, twoDecimals(), true},
                       {s("ProfitSold"), s("Profit"), 100, twoDecimals(), true}});
    setUpGrid(DBGrid1, model);
    // start() on a running single-shot timer begins the wait anew. Keys at 0, 100 and 200 ms thus
    // lead to one query at 450 ms, not three.
    typing_.setSingleShot(true);
    typing_.setInterval(250);
    connect(&typing_, &QTimer::timeout, this, [this] {
        // Typing narrows a list that is already open; before the first "Apply" it only sets the
        // filter and runs no query.
        if (list().sold().isActive())
            BitBtn1Click();
    });
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& typed) {
        // The filter is set at once and only the query waits, so "Apply" pressed within the pause
        // already uses the full text.
        list().setBarcodeLike(typed);
        typing_.start();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TItemsfastmoving::BitBtn1Click);
}

TItemsfastmoving::~TItemsfastmoving() = default;

FastMovingList& TItemsfastmoving::list()
{
    return static_cast<FastMovingList&>(menu());
}

void TItemsfastmoving::BitBtn1Click()
{
    guarded([this] { list().select(request()); });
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

Screen::MenuOpening TPriceUpdate::fromMainMenu()
{
    // Without the "stock" right the menu entry is refused before the screen is shown.
    return Session::hasRight(QStringLiteral("stock")) ? MenuOpening::Modeless : MenuOpening::Refused;
}

void TPriceUpdate::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // Each show starts from zero percentages, so figures from an earlier use cannot be applied
    // again by accident.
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
    // An empty result means the boxes gave no usable percentages; nothing has been changed and the
    // entries stay for correction.
    const auto p = PriceChange::read(Edit1->text(), Edit2->text(), Edit3->text(), prompter());
    if (!p)
        return;
    BatchResult result = BatchResult::Cancelled;
    guarded([&] {
        result = PriceChange::run(sdata().VaredizovADO, *p, prompter(), [this](int done, int total) {
            // The maximum goes first because QProgressBar ignores a value outside its range.
            ProgressBar1->setMaximum(total);
            ProgressBar1->setValue(done);
            // Events are handled every 200 items and at the end, with 450 items at 200, 400 and
            // 450, so the bar repaints at little cost. User input is left out, so a second click
            // on "Update" cannot start a run inside this one.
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

Screen::MenuOpening TUpdateprofit::fromMainMenu()
{
    // Only the menu opening resets the dates; while the window stays open, the chosen period is
    // kept from one run to the next.
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
    return MenuOpening::Modeless;
}

void TUpdateprofit::BitBtn1Click()
{
    guarded([this] {
        // The progress display lives inside the lambda, so it goes away when the run ends, also
        // when an exception ends it.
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
    // Held in a std::function so that the dialog can be replaced without changing
    // SpeedButton1Click.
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
    // Code and document key are set as a pair before the screen comes up; BitBtn1Click passes both
    // to the import.
    document_ = document;
    bringUp(*this);
}

Screen::MenuOpening TOrderFromFile::fromMainMenu()
{
    Edit2->setText(QStringLiteral("Additems"));
    // A null key stands for no document, and it also removes the key of an earlier caller.
    document_ = QVariant();
    return MenuOpening::Modeless;
}

void TOrderFromFile::SpeedButton1Click()
{
    const QString chosen = chooseFile(this);
    guarded([&] { ExcelImport::chooseSheet(sdata(), chosen); });
}

void TOrderFromFile::BitBtn1Click()
{
    // Copied first, because Edit2 is cleared after a finished import while closesAfterImport still
    // needs the code.
    const QString code = Edit2->text();
    BatchResult result = BatchResult::Refused;
    guarded([&] {
        ProgressShown shown(this, s("Import from Excel"));
        result = ExcelImport::run(sdata(), DBEdit1->text().trimmed(), code, CheckBox1->isChecked(), prompter(),
                                  shown.callback(), document_);
    });
    if (result != BatchResult::Done)
        return;
    // Reached only after a finished import. If the window stays open, another "Import" no longer
    // carries the old caller's code or document; after any other result both stay for a new try.
    Edit2->clear();
    document_ = QVariant();
    if (ExcelImport::closesAfterImport(code))
        close();
}
