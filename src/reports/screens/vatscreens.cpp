/*
 * Holds the VAT report menu, the VAT sales export window and two area lists, and gathers the
 * command registration and teardown of the report screens. The report menu works through
 * ReportScreen, while the export window binds its fields and grids to datasets of the shared data
 * module and leaves the work on them to VatSalesExport. Both area lists run on one class,
 * TVatArea, given a different dataset, column and heading. The accessors make each window when it
 * is first asked for.
 */
#include "vatscreens.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "latin1.h"
#include "listrows.h"
#include "mainmenu.h"
#include "screens/screens.h"
#include "salesreportscreens.h"
#include "stockreportscreens.h"
#include "stockrepscreen.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"
#include "ui/widgets.h"
#include "vatreports.h"
#include "vatsalesexport.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {

QPointer<TVAT_Rep_Menu> theVatRepMenu;
QPointer<TVA_Sales_Export> theVaSalesExport;
QPointer<TVatArea> theVatArea;
QPointer<TAreyafile> theAreyafile;

} // namespace

TVAT_Rep_Menu& vatRepMenu() { return screenOnFirstUse(theVatRepMenu); }
TVA_Sales_Export& vaSalesExport() { return screenOnFirstUse(theVaSalesExport); }
TVatArea& vatArea() { return screenOnFirstUse(theVatArea); }
TAreyafile& areyafile() { return screenOnFirstUse(theAreyafile); }

// Registers this group's own commands, then those of the other report groups. The Areyafile list
// has no entry here; pickFor() opens it over another window.
void registerReportCommands()
{
    MainMenu::registerCommand(s("VATReport1"), [] { vatRepMenu().showFromMainMenu(); });
    MainMenu::registerCommand(s("VATSalesExport1"), [] { vaSalesExport().showFromMainMenu(); });
    MainMenu::registerCommand(s("VatAreas1"), [] { vatArea().showFromMainMenu(); });
    registerStockAndPurchaseReports();
    registerSalesReportCommands();
    registerStockReportCommands();
}

void destroyReportScreens()
{
    destroyStockAndPurchaseReports();
    destroySalesReportScreens();
    destroyStockReportScreens();
    delete theVatArea.data();
    delete theAreyafile.data();
    delete theVaSalesExport.data();
    delete theVatRepMenu.data();
}

// ---------------------------------------------------------------- VAT menu

TVAT_Rep_Menu::TVAT_Rep_Menu(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    setUpReport({.from = DateTimePicker1,
                 .to = DateTimePicker2,
                 .kinds = RadioGroup1,
                 .options = {ChkEntry},
                 .preview = BitBtn1,
                 .excel = Button1,
                 .exit = BitBtn2,
                 .progress = ProgressBar1},
                [] { return std::make_unique<VatReports>(sdata().VaredizovADO); });
    connect(Button2, &QPushButton::clicked, this, &TVAT_Rep_Menu::exportAll);
}

TVAT_Rep_Menu::~TVAT_Rep_Menu() = default;

// Writes the workbooks for the period whichever kind is selected: only the period and the entry
// date option are taken from the request. Steps are reported against 100, so a step of 25 shows as
// a quarter done. The message follows only if exportAll() returns without throwing.
void TVAT_Rep_Menu::exportAll()
{
    const ReportRequest r = request(ReportRequest::Output::Workbook);
    runLong(s("Exporting the VAT workbooks"), [&](const Progress& progress) {
        static_cast<VatReports&>(menu()).exportAll(r.period, r.option(VatReports::EntryDate), s("vat"),
                                                   [&](int step) { progress(step, 100); });
        prompter().info(s("VAT Files in Excel has been created"));
    });
}

// ------------------------------------------------------ VAT sales export

TVA_Sales_Export::TVA_Sales_Export(QWidget* parent) : Screen(parent)
{
    setupUi(this);
    setModal(false);
    DataModule& dm = sdata();
    bindField(EditId, &dm.VatSalExp_Main, s("IdRef"));
    bindField(EditFrom, &dm.VatSalExp_Main, s("DateFrom"));
    bindField(EditTo, &dm.VatSalExp_Main, s("DateTo"));
    bindMoney(EditTotal, &dm.VatSalExp_Main, s("VatAmout"));
    entries_ = new DatasetModel(&dm.Vat_Sales_Export, this);
    entries_->setColumns({{s("Date"), s("Date"), 90, masked("dd/mm/yyyy")},
                          {s("description"), s("Description"), 200},
                          {s("Amount"), s("Amount"), 90, masked("#,##0.00")},
                          {s("CustName"), s("Customer Name"), 160},
                          {s("docref"), s("Ref No"), 100}});
    setUpGrid(DBGrid1, entries_);
    // SelectedClicked is left out, so a single click on the current cell only selects it; typing,
    // the edit key or a double click opens the editor.
    DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                             | QAbstractItemView::DoubleClicked);
    // The same dataset feeds the bound fields above and this grid, whose columns are all
    // read-only; the period is edited in the fields.
    periods_ = new DatasetModel(&dm.VatSalExp_Main, this);
    periods_->setColumns({{s("IdRef"), s("IdRef"), 50, {}, true},
                          {s("DateFrom"), s("DateFrom"), 85, masked("dd/mm/yyyy"), true},
                          {s("DateTo"), s("DateTo"), 85, masked("dd/mm/yyyy"), true},
                          {s("VatAmout"), s("VatAmout"), 80, masked("#,##0.00"), true}});
    setUpGrid(DBGrid2, periods_);
    followCursor(DBGrid2, &dm.VatSalExp_Main);
    connect(BtnNew, &QPushButton::clicked, this, &TVA_Sales_Export::BtnNewClick);
    connect(BtnAdd, &QPushButton::clicked, this, &TVA_Sales_Export::BtnAddClick);
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
}

TVA_Sales_Export::~TVA_Sales_Export() = default;

Screen::MenuOpening TVA_Sales_Export::fromMainMenu()
{
    guarded([] { VatSalesExport::open(sdata()); });
    return MenuOpening::Modeless;
}

void TVA_Sales_Export::BtnNewClick()
{
    guarded([] { VatSalesExport::newSession(sdata()); });
    EditTo->setFocus();
}

// Only when the entry was added does the focus move to the grid, to the dataset's current record.
// Column 1 is the description, as columns count from 0 and the date comes first.
void TVA_Sales_Export::BtnAddClick()
{
    if (guarded([] { VatSalesExport::addEntry(sdata()); })) {
        DBGrid1->setFocus();
        DBGrid1->setCurrentIndex(entries_->index(sdata().Vat_Sales_Export.recNo(), 1));
    }
}

// Returning true consumes the key, false lets it go on. Enter in an open cell editor commits the
// text first and then stores the entry, so the typed value is in the row when it is stored. Enter
// on the grid itself stores as well.
bool TVA_Sales_Export::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    auto storeEntry = [&] { guarded([] { VatSalesExport::storeEntry(sdata()); }); };
    const int k = key->key();
    if (isEnter(k) && commitCellEditor(DBGrid1, receiver)) {
        storeEntry();
        return true;
    }
    if (receiver == DBGrid1) {
        // Ctrl+Delete is swallowed, so the grid does not act on it.
        if (k == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
            return true;
        if (isEnter(k)) {
            storeEntry();
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------- VAT areas

TVatArea::TVatArea(QWidget* parent) : TVatArea(sdata().AreaVat, s("areaname"), s("VAT Areas"), parent) {}

// Keeps a reference to the dataset, which must outlive the window. The other constructor delegates
// here with the VAT areas, and TAreyafile passes its own list.
TVatArea::TVatArea(Dataset& areas, const QString& column, const QString& heading, QWidget* parent)
    : Screen(parent, Qt::Window), areas_(areas)
{
    setupUi(this);
    setModal(false);
    Label1->setText(heading);
    DBGrid1->setUp(&areas_, {{column, s("Area Name"), 300, {}}});
    DBGrid1->setPrompter(prompter());
    connect(BitBtn1, &QPushButton::clicked, this, &TVatArea::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
}

TVatArea::~TVatArea() = default;

Screen::MenuOpening TVatArea::fromMainMenu()
{
    // Chosen again while a row is being typed: the row is stored before
    // the list is read again, or kept on the screen when it cannot be.
    if (DBGrid1->storePending())
        guarded([this] { ListRows::reopen(areas_); });
    DBGrid1->setFocus();
    return MenuOpening::Modeless;
}

// Editing is switched on by this button, and closeEvent() switches it off again once the pending
// row is stored.
void TVatArea::BitBtn1Click()
{
    DBGrid1->setEditable(true);
    DBGrid1->setFocus();
}

// The row being typed is stored as leaving it would; one the database
// refuses keeps the window open with the typing.
void TVatArea::closeEvent(QCloseEvent* event)
{
    if (!DBGrid1->storePending()) {
        event->ignore();
        return;
    }
    DBGrid1->setEditable(false);
    QWidget::closeEvent(event);  // not the dialog's, which would ask reject()
}

// The name is set after the base constructor has run setupUi(), so it replaces the one given
// there.
TAreyafile::TAreyafile(QWidget* parent) : TVatArea(sdata().Areyafile, s("Areaname"), s("Area File"), parent)
{
    setObjectName(s("Areyafile"));
    // A double click closes the list with the clicked row current, but only while it is read-only;
    // in edit mode it must stay available for working in the cells.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (!DBGrid1->editable())
            close();
    });
}

// Goes through the main menu opening so that a pending row is stored and the list read again
// before the window comes up over its opener.
void TAreyafile::pickFor(QWidget& opener)
{
    fromMainMenu();
    bringUpOver(*this, opener);
}
