/*
 * Puts the sales report menus and the sales graph on screen and registers the main menu commands
 * that open them. Each constructor passes its controls and a function making its report class to
 * setUpReport(), and the salesman, area, party and item windows set the shared picks that the
 * reports read. The graph differs: refresh() gets the months from SalesGraph and draws a new
 * chart, which can then be saved as PNG or PDF. All screens but the area file are kept in the
 * pointers below and freed by destroySalesReportScreens().
 */
#include "salesreportscreens.h"

#include "datamodule.h"
#include "latin1.h"
#include "mainmenu.h"
#include "reportpicks.h"
#include "salesinvoicereports.h"
#include "salesreports.h"
#include "screens.h"
#include "screens/counterscreens.h"
#include "stocksearchscreen.h"
#include "screens/salesmanscreen.h"
#include "screens/userchoices.h"
#include "ui/widgets.h"
#include "vatscreens.h"

#include <QChartView>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QValueAxis>

namespace {

QPointer<TInvoice_Rep_Menu> theInvoiceRepMenu;
QPointer<TMenu_sal_return> theSalReturn;
QPointer<TSaleman_Rep_Menu> theSalemanRep;
QPointer<TSale_graphi> theGraph;
QPointer<TSal_Rep_Menu> theSalRepMenu;

// The salesman list as the menus' picker: its current row is the pick.
void pickSalesman(QWidget& opener)
{
    // The chosen salesman is ignored here, since the reports read the list's current row.
    salesman().pickFor(opener, [](const SalesmanChoice&) { return true; });
}

} // namespace

TInvoice_Rep_Menu& invoiceRepMenu() { return screenOnFirstUse(theInvoiceRepMenu); }
TMenu_sal_return& menuSalReturn() { return screenOnFirstUse(theSalReturn); }
TSaleman_Rep_Menu& salemanRepMenu() { return screenOnFirstUse(theSalemanRep); }
TSale_graphi& saleGraphi() { return screenOnFirstUse(theGraph); }
TSal_Rep_Menu& salRepMenu() { return screenOnFirstUse(theSalRepMenu); }

void registerSalesReportCommands()
{
    // The screens are asked for inside the functions, so registering the commands builds no
    // window; that waits until a command first runs.
    MainMenu::registerCommand(s("salerep1"), [] { salRepMenu().showFromMainMenu(); });
    MainMenu::registerCommand(s("N11"), [] { invoiceRepMenu().showFromMainMenu(); });
    MainMenu::registerCommand(s("Sales3"), [] { menuSalReturn().showFromMainMenu(); });
    MainMenu::registerCommand(s("GeneralAccounts1"), [] { salemanRepMenu().showFromMainMenu(); });
    MainMenu::registerCommand(s("MonthlySummary1"), [] { saleGraphi().showFromMainMenu(); });
    MainMenu::registerCommand(s("AreyaFile1"), [] { areyafile().showFromMainMenu(); });
}

void destroySalesReportScreens()
{
    delete theInvoiceRepMenu.data();
    delete theSalReturn.data();
    delete theSalemanRep.data();
    delete theGraph.data();
    delete theSalRepMenu.data();
}

// ---------------------------------------------------------------- invoices

TInvoice_Rep_Menu::TInvoice_Rep_Menu(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    setUpReport({.from = DateTimePicker1, .to = DateTimePicker2, .preview = BitBtn1, .exit = BitBtn2},
                [] { return std::make_unique<SalesInvoiceReports>(sdata()); });
    addPick(Label3, DBText1, ReportPick::Party, [this] { pickPartyForReport(*this); });
    addPick(Label4, DBText2, ReportPick::Area, [this] { areyafile().pickFor(*this); });
    addPick(Label5, DBText3, ReportPick::Salesman, [this] { pickSalesman(*this); });
    // currentIndexChanged also fires when the box is filled by code, so the report learns the user
    // shown before anybody touches the list. With no entry current the data is null and the user
    // becomes 0. The cast holds because the function given to setUpReport() makes a
    // SalesInvoiceReports.
    connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        static_cast<SalesInvoiceReports&>(menu()).chooseUser(DBLookupComboBox1->currentData().toLongLong());
    });
}

TInvoice_Rep_Menu::~TInvoice_Rep_Menu() = default;

int TInvoice_Rep_Menu::kindIndex() const
{
    const QTreeWidgetItem* item = TreeView1->currentItem();
    // The position in the tree is used as SalesInvoiceReports::Kind, so the nodes must keep the
    // enum's order: index 3 is Details. The const_cast is there only because Qt's lookup takes a
    // non-const pointer.
    return item ? TreeView1->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : 0;
}

Screen::MenuOpening TInvoice_Rep_Menu::fromMainMenu()
{
    guarded([this] { showUsers(DBLookupComboBox1); });
    return ReportScreen::fromMainMenu();
}

// ---------------------------------------------------------------- sales lines

TSal_Rep_Menu::TSal_Rep_Menu(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    // The check boxes stand in the order of SalesReports::Option, with ChkNt in the place of
    // TaxFree; changing one order means changing the other.
    setUpReport({.from = DateTimePicker1,
                 .to = DateTimePicker2,
                 .kinds = RadioGroup1,
                 .options = {CheckBox1, CheckBox2, CheckBox3, ChkNt},
                 .preview = BitBtn1,
                 .excel = BitBtn3,
                 .exit = BitBtn2},
                [] { return std::make_unique<SalesReports>(sdata()); });
    addPick(Label3, LblCustomer, ReportPick::Party, [this] { pickPartyForReport(*this); });
    addPick(Label6, LblItem, ReportPick::Item, [this] { pickItem(*this, [](const PickedItem&) {}); });
    choiceOf(*this, DBLookupComboBox1, ReportPick::Manufacturer);
    choiceOf(*this, DBLookupComboBox2, ReportPick::Category);
}

TSal_Rep_Menu::~TSal_Rep_Menu() = default;

Screen::MenuOpening TSal_Rep_Menu::fromMainMenu()
{
    // Refilled at each opening, so both boxes show the present rows and picks.
    guarded([this] {
        showChoices(DBLookupComboBox1, ReportPick::Manufacturer);
        showChoices(DBLookupComboBox2, ReportPick::Category);
    });
    return ReportScreen::fromMainMenu();
}

// ---------------------------------------------------------------- returns

TMenu_sal_return::TMenu_sal_return(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    setUpReport({.from = DateTimePicker1, .to = DateTimePicker2, .kinds = RadioGroup1, .preview = BitBtn1, .exit = BitBtn2},
                [] { return std::make_unique<SalesReturnReports>(sdata()); });
    addPick(Label3, DBText1, ReportPick::Party, [this] { pickPartyForReport(*this); });
    addPick(Label4, DBText2, ReportPick::Salesman, [this] { pickSalesman(*this); });
}

TMenu_sal_return::~TMenu_sal_return() = default;

// ---------------------------------------------------------------- general accounts

TSaleman_Rep_Menu::TSaleman_Rep_Menu(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    setUpReport({.from = DateTimePicker1, .to = DateTimePicker2, .kinds = RadioGroup1, .preview = BitBtn1, .exit = BitBtn2},
                [] { return std::make_unique<GeneralAccountReports>(sdata()); });
    // The accounts are kept in the salesman file, so the salesman list serves as the account
    // picker.
    addPick(Label3, DBText1, ReportPick::Salesman, [this] { pickSalesman(*this); });
}

TSaleman_Rep_Menu::~TSaleman_Rep_Menu() = default;

// ---------------------------------------------------------------- graph

TSale_graphi::TSale_graphi(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    // No dates and no preview button: the period is the year typed in Edit1 and the result is the
    // chart.
    setUpReport({.kinds = RadioGroup1, .exit = BitBtn2}, [] { return std::make_unique<SalesGraph>(sdata()); });
    // The validator limits typing but still lets an unfinished entry such as "19" or an empty box
    // stand, so refresh() checks the year again.
    Edit1->setValidator(new QIntValidator(1900, 9999, Edit1));
    view_ = new QChartView(new QChart, Chart1);
    view_->setRenderHint(QPainter::Antialiasing);
    auto* box = new QVBoxLayout(Chart1);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(view_);
    connect(BtnRefresh, &QPushButton::clicked, this, &TSale_graphi::refresh);
    connect(BtnPng, &QPushButton::clicked, this, [this] {
        const QString path = askFile(s("Sales Graph"), s("png"));
        if (!path.isEmpty())
            savePng(path);
    });
    connect(BtnPdf, &QPushButton::clicked, this, [this] {
        const QString path = askFile(s("Sales Graph"), s("pdf"));
        if (!path.isEmpty())
            savePdf(path);
    });
}

TSale_graphi::~TSale_graphi() = default;

SalesGraph& TSale_graphi::graph()
{
    return static_cast<SalesGraph&>(menu());
}

Screen::MenuOpening TSale_graphi::fromMainMenu()
{
    // Each opening starts from the current year, whatever was typed before, and refresh() then
    // draws it.
    Edit1->setText(QString::number(QDate::currentDate().year()));
    const MenuOpening opening = ReportScreen::fromMainMenu();
    refresh();
    return opening;
}

void TSale_graphi::refresh()
{
    bool whole = false;
    const int year = Edit1->text().trimmed().toInt(&whole);
    // An empty box or 1899 stops here and leaves the chart as it is; 1900 is the first year taken.
    if (!whole || year < 1900) {
        prompter().info(s("Type the year as a number, for example %1.").arg(QDate::currentDate().year()));
        return;
    }
    // The radio buttons must follow the enum: 0 is Sales, 1 is Profit.
    const auto kind = SalesGraph::Kind(kindIndex());
    QList<SalesGraph::Month> months;
    // The new chart is built only after the figures have arrived, so after a failure the old one
    // stays in view.
    if (!guarded([&] { months = graph().refresh(year, kind); }))
        return;
    auto* chart = new QChart;
    chart->setTitle(SalesGraph::title(year, kind));
    chart->legend()->hide();
    auto* bars = new QBarSet(kind == SalesGraph::Profit ? s("Profit") : s("Sales"));
    QStringList monthNames;
    // Bars and month names are paired by position, so both are filled in the same pass.
    for (const SalesGraph::Month& m : months) {
        *bars << m.amount;
        monthNames << QString::number(m.month);
    }
    auto* series = new QBarSeries;
    series->append(bars);
    series->setLabelsVisible(true);
    // Qt replaces @value with the bar's amount.
    series->setLabelsFormat(s("@value"));
    chart->addSeries(series);
    auto* months12 = new QBarCategoryAxis;
    months12->append(monthNames);
    // An axis can be attached to a series only when both belong to the same chart, so addSeries()
    // and addAxis() come before attachAxis().
    chart->addAxis(months12, Qt::AlignBottom);
    series->attachAxis(months12);
    auto* amounts = new QValueAxis;
    amounts->setLabelFormat(s("%.0f"));
    chart->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(amounts);
    // setChart() takes ownership of the new chart and gives the previous one back to the caller,
    // so it is fetched first and deleted after the exchange.
    QChart* old = view_->chart();
    view_->setChart(chart);
    delete old;
}

bool TSale_graphi::savePng(const QString& path)
{
    // Saves the view at its present size on screen. The format is named, so the file is a PNG
    // whatever its extension.
    const bool saved = view_->grab().save(path, "PNG");
    if (!saved)
        prompter().error(s("The picture could not be written to %1.").arg(path));
    return saved;
}

bool TSale_graphi::savePdf(const QString& path)
{
    QPdfWriter pdf(path);
    // Set before painting begins, so that it applies to the first page.
    pdf.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    // begin() fails when the file cannot be opened for writing, which is why the painter is not
    // given the device in its constructor.
    if (!painter.begin(&pdf)) {
        prompter().error(s("The PDF file could not be written to %1.").arg(path));
        return false;
    }
    // Scales the view to the page and keeps its proportions.
    view_->render(&painter);
    // Ending the painter completes the document before success is returned.
    painter.end();
    return true;
}
