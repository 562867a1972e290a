/*
 * Runs four report menus: stock per store, expiry, transfers and an item profit ranking. Each
 * constructor hands its controls, and a factory for its report object, to setUpReport, and the
 * shared ReportScreen code builds on those. Main menu commands reach the screens through accessors
 * backed by static pointers, which destroyStockReportScreens deletes at the end. The stores and
 * profit screens also list rows in their own grid, through a DatasetModel made at the first
 * display and kept, while the expiry and transfer screens add picks that open other list windows.
 */
#include "stockreportscreens.h"

#include "datamodule.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "format.h"
#include "latin1.h"
#include "mainmenu.h"
#include "screens.h"
#include "screens/classifications.h"
#include "screens/itemscreens.h"
#include "screens/storescreens.h"
#include "stockreports.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QPointer>

namespace {

// A QPointer turns null when its screen is deleted, so none of these is left dangling.
QPointer<TStores_Reports> theStores;
QPointer<TExpire_Menu> theExpire;
QPointer<TTransfer_Rep_Menu11> theTransfers;
QPointer<TStock_progress_menu1> theProgress;

// A shared list opened over the menu; its current row is the pick.
template <class List>
void openList(List& list, QWidget& opener)
{
    list.showFromMainMenu();
    bringUpOver(list, opener);
}

} // namespace

TStores_Reports& storesReports() { return screenOnFirstUse(theStores); }
TExpire_Menu& expireMenu() { return screenOnFirstUse(theExpire); }
TTransfer_Rep_Menu11& transferRepMenu() { return screenOnFirstUse(theTransfers); }
TStock_progress_menu1& stockProgressMenu() { return screenOnFirstUse(theProgress); }

// Each lambda calls the accessor only when its command runs, so registering constructs no screen.
void registerStockReportCommands()
{
    MainMenu::registerCommand(s("StoresReport1"), [] { storesReports().showFromMainMenu(); });
    MainMenu::registerCommand(s("ExpiryReport1"), [] { expireMenu().showFromMainMenu(); });
    MainMenu::registerCommand(s("TransferReports1"), [] { transferRepMenu().showFromMainMenu(); });
    MainMenu::registerCommand(s("StockProgress1"), [] { stockProgressMenu().showFromMainMenu(); });
}

// A screen that was not opened has a null pointer here, and deleting null does nothing.
void destroyStockReportScreens()
{
    delete theStores.data();
    delete theExpire.data();
    delete theTransfers.data();
    delete theProgress.data();
}

// ---------------------------------------------------------------- stores

TStores_Reports::TStores_Reports(QWidget* parent) : ReportScreen(parent, Qt::Window)
{
    setupUi(this);
    setUpReport({.preview = BitBtn1, .exit = BitBtn2}, [] { return std::make_unique<StoresReport>(sdata()); });
    connect(BtnRefresh, &QPushButton::clicked, this, &TStores_Reports::refresh);
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { search(Edit1->text()); });
    // textEdited reports typing only, not clear() or setText(). Emptying the box by hand therefore
    // lists everything again without Enter, while the "All" button and refresh() must run the
    // search themselves after clearing it.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.isEmpty())
            search(t);
    });
    connect(BtnAll, &QPushButton::clicked, this, [this] {
        Edit1->clear();
        search(QString());
    });
}

TStores_Reports::~TStores_Reports() = default;

// The cast holds because the factory given to setUpReport makes a StoresReport; changing one means
// changing the other.
StoresReport& TStores_Reports::stores()
{
    return static_cast<StoresReport&>(menu());
}

// The base opening runs first and decides how the window is shown; the list is then built before
// that answer is returned.
Screen::MenuOpening TStores_Reports::fromMainMenu()
{
    const MenuOpening opening = ReportScreen::fromMainMenu();
    refresh();
    return opening;
}

// The box is cleared first because showColumns() searches with its text, so a refresh ends with
// the unfiltered list.
void TStores_Reports::refresh()
{
    Edit1->clear();
    runLong(s("Building the stores report"), [&](const Progress&) { stores().refresh(); });
    showColumns();
}

// Lays out five fixed columns, one for each entry of stores() and the total last: with two such
// stores that makes 5 + 2 + 1 = 8 columns. The main store is the fixed Store1 column.
void TStores_Reports::showColumns()
{
    guarded([&] {
        Dataset* shown = nullptr;
        shown = &stores().search(Edit1->text());
        QList<DatasetModel::Column> columns{{s("Sub_catagory_id"), s("Item Code"), 80, {}, true},
                                            {s("sub_catagory_name"), s("Item Name"), 200, {}, true},
                                            {s("Menufacturer_name"), s("Menufacturer"), 120, {}, true},
                                            {s("Main_catagory_name"), s("Catagory"), 120, {}, true},
                                            {s("Store1"), s("Main"), QuantityColumnWidth, {}, true}};
        for (const StoresReport::Store& store : stores().stores())
            columns.push_back({store.column, store.name, QuantityColumnWidth, {}, true});
        columns.push_back({s("total"), s("Total"), QuantityColumnWidth, {}, true});
        // The model is made once, on the dataset the first search returned. Later calls replace
        // the columns only, which is how a changed set of stores reaches the grid.
        if (!rows_) {
            rows_ = new DatasetModel(shown, this);
            // The grid takes the columns' widths when it is set up, so they
            // come first; a store added later gets the grid's default width.
            rows_->setColumns(columns);
            setUpGrid(DBGrid1, rows_);
        } else {
            rows_->setColumns(columns);
        }
        Edit2->setText(formatNumber(stores().mainTotal(), s("%n")));
    });
}

// Filters the rows and renews the main store's total, leaving the columns as the last refresh laid
// them out.
void TStores_Reports::search(const QString& typed)
{
    guarded([&] {
        stores().search(typed);
        Edit2->setText(formatNumber(stores().mainTotal(), s("%n")));
    });
}

// hide() sends no close event, so closeEvent() does not drop the rows the report is about to
// print.
void TStores_Reports::preview(const Report& report)
{
    hide();
    ReportScreen::preview(report);
    show();
}

// The rows go before the base class handles the event; the next opening from the main menu builds
// them again.
void TStores_Reports::closeEvent(QCloseEvent* event)
{
    guarded([&] { stores().clear(); });
    ReportScreen::closeEvent(event);
}

// ---------------------------------------------------------------- expiry

TExpire_Menu::TExpire_Menu(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    setUpReport({.from = DateTimePicker1, .to = DateTimePicker2, .kinds = RadioGroup1, .preview = BitBtn1, .exit = BitBtn2},
                [] { return std::make_unique<ExpiryReports>(sdata()); });
    // Each pick ties a label and its text to one kind of criterion, and the last argument is what
    // opens the list to choose from.
    addPick(Label3, DBText1, ReportPick::Category, [this] { openList(catagory(), *this); });
    addPick(Label4, DBText2, ReportPick::Manufacturer, [this] { openList(mantufacturerfile(), *this); });
}

TExpire_Menu::~TExpire_Menu() = default;

// ---------------------------------------------------------------- transfers

TTransfer_Rep_Menu11::TTransfer_Rep_Menu11(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    setUpReport({.from = DateTimePicker1, .to = DateTimePicker2, .kinds = RadioGroup1, .preview = BitBtn1, .exit = BitBtn2},
                [] { return std::make_unique<TransferReports>(sdata()); });
    addPick(Label3, DBText1, ReportPick::Branch, [this] { openList(branchfile(), *this); });
    addPick(Label4, DBText2, ReportPick::Category, [this] { openList(catagory(), *this); });
    // The item search leaves its chosen item current in the shared stock.
    addPick(Label5, DBText3, ReportPick::Item, [] {
        // The search is looked up by its command name at the moment of the click; if none is
        // registered under it, the click does nothing.
        if (const auto* search = MainMenu::registeredCommand(s("Search1")))
            (*search)();
    });
}

TTransfer_Rep_Menu11::~TTransfer_Rep_Menu11() = default;

// ---------------------------------------------------------------- profit ranking

TStock_progress_menu1::TStock_progress_menu1(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    setUpReport({.kinds = RadioGroup1, .preview = BitBtn1, .exit = BitBtn2},
                [] { return std::make_unique<ItemsProfitProgress>(sdata()); });
    // clicked, unlike toggled, also fires for the button already chosen, so clicking the same
    // ranking again lists it afresh.
    for (QRadioButton* choice : RadioGroup1->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        connect(choice, &QRadioButton::clicked, this, &TStock_progress_menu1::rank);
}

TStock_progress_menu1::~TStock_progress_menu1() = default;

// The grid is hidden before the work and shown as its last step, so a ranking that throws leaves
// no rows of the previous choice on view.
void TStock_progress_menu1::rank()
{
    DBGrid1->hide();
    guarded([&] {
        Dataset& ranked = static_cast<ItemsProfitProgress&>(menu()).rank(kindIndex());
        // The columns are the same for each ranking, so they are set once, with the model. They
        // come before setUpGrid, which takes their widths.
        if (!rows_) {
            rows_ = new DatasetModel(&ranked, this);
            rows_->setColumns({{s("Main_Catagory_Name"), s("Item Type"), 140, {}, true},
                               {s("Sub_Catagory_id"), s("Item Code"), 80, {}, true},
                               {s("Sub_Catagory_Name"), s("Item Name"), 210, {}, true},
                               {s("Qty"), s("Qty"), QuantityColumnWidth, masked("#.##"), true},
                               {s("Unit_Prince"), s("Profit"), 90, masked("#,##0.00"), true}});
            setUpGrid(DBGrid1, rows_);
        }
        DBGrid1->show();
    });
}
