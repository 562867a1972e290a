#include "vatscreens.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "listrows.h"
#include "mainmenu.h"
#include "screens/screens.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"
#include "ui/widgets.h"
#include "vatreports.h"
#include "vatsalesexport.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString s(const char* text)
{
    return QString::fromLatin1(text);
}

QPointer<TVAT_Rep_Menu> theVatRepMenu;
QPointer<TVA_Sales_Export> theVaSalesExport;
QPointer<TVatArea> theVatArea;

// Report files the user did not name go where the other exports go.
QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    return folder;
}

} // namespace

TVAT_Rep_Menu& vatRepMenu() { return screenOnFirstUse(theVatRepMenu); }
TVA_Sales_Export& vaSalesExport() { return screenOnFirstUse(theVaSalesExport); }
TVatArea& vatArea() { return screenOnFirstUse(theVatArea); }

void registerReportCommands()
{
    MainMenu::registerCommand(s("VATReport1"), [] { vatRepMenu().openFromMenu(); });
    MainMenu::registerCommand(s("VATSalesExport1"), [] { vaSalesExport().openFromMenu(); });
    MainMenu::registerCommand(s("VatAreas1"), [] { vatArea().openFromMenu(); });
}

void destroyReportScreens()
{
    delete theVatArea.data();
    delete theVaSalesExport.data();
    delete theVatRepMenu.data();
}

// ---------------------------------------------------------------- VAT menu

TVAT_Rep_Menu::TVAT_Rep_Menu(QWidget* parent) : Screen(parent)
{
    setupUi(this);
    setModal(false);
    ProgressBar1->hide();
    connect(BitBtn1, &QPushButton::clicked, this, &TVAT_Rep_Menu::BitBtn1Click);
    connect(Button1, &QPushButton::clicked, this, &TVAT_Rep_Menu::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TVAT_Rep_Menu::Button2Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
}

TVAT_Rep_Menu::~TVAT_Rep_Menu() = default;

void TVAT_Rep_Menu::openFromMenu()
{
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
    bringUp(*this);
}

int TVAT_Rep_Menu::kindIndex() const
{
    const QRadioButton* kinds[VatKindCount] = {Kind0, Kind1, Kind2, Kind3, Kind4, Kind5, Kind6, Kind7, Kind8};
    for (int i = 0; i < VatKindCount; ++i)
        if (kinds[i]->isChecked())
            return i;
    return 0;
}

VatReports& TVAT_Rep_Menu::vat()
{
    if (!vat_)
        vat_ = std::make_unique<VatReports>(sdata().VaredizovADO);
    return *vat_;
}

void TVAT_Rep_Menu::preview(int kind)
{
    guarded([&] {
        const ReportPeriod period{DateTimePicker1->date(), DateTimePicker2->date()};
        previewReport(vat().report(VatKind(kind), period, ChkEntry->isChecked()), this);
    });
}

void TVAT_Rep_Menu::BitBtn1Click()
{
    preview(kindIndex());
}

void TVAT_Rep_Menu::Button1Click()
{
    const VatKind kind = VatKind(kindIndex());
    // The VAT payments are previewed instead; the summary has no workbook.
    if (kind == VatKind::Expenses) {
        preview(kindIndex());
        return;
    }
    const QString sheet = vatSheet(kind);
    if (sheet.isEmpty())
        return;
    const QString path = QDir(documentsFolder()).filePath(s("VAT ") + sheet + s(".xlsx"));
    bool written = false;
    guarded([&] {
        written = vat().exportSheet(kind, {DateTimePicker1->date(), DateTimePicker2->date()}, ChkEntry->isChecked(), path);
    });
    if (written)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TVAT_Rep_Menu::Button2Click()
{
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    bool written = false;
    guarded([&] {
        vat().exportAll({DateTimePicker1->date(), DateTimePicker2->date()}, ChkEntry->isChecked(), s("vat"),
                        [this](int step) { ProgressBar1->setValue(step); });
        written = true;
    });
    if (written)
        prompter().info(s("VAT Files in Excel has been created"));
    ProgressBar1->hide();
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
    bindField(EditTotal, &dm.VatSalExp_Main, s("VatAmout"));
    entries_ = new DatasetModel(&dm.Vat_Sales_Export, this);
    entries_->setColumns({{s("Date"), s("Date"), 90, masked("dd/mm/yyyy")},
                          {s("description"), s("Description"), 200},
                          {s("Amount"), s("Amount"), 90, masked("#,##0.00")},
                          {s("CustName"), s("Customer Name"), 160},
                          {s("docref"), s("Ref No"), 100}});
    setUpGrid(DBGrid1, entries_);
    DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                             | QAbstractItemView::DoubleClicked);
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

void TVA_Sales_Export::openFromMenu()
{
    guarded([] { VatSalesExport::open(sdata()); });
    bringUp(*this);
}

void TVA_Sales_Export::BtnNewClick()
{
    guarded([] { VatSalesExport::newSession(sdata()); });
    EditTo->setFocus();
}

void TVA_Sales_Export::BtnAddClick()
{
    if (guarded([] { VatSalesExport::addEntry(sdata()); })) {
        DBGrid1->setFocus();
        DBGrid1->setCurrentIndex(entries_->index(sdata().Vat_Sales_Export.recNo(), 1));
    }
}

bool TVA_Sales_Export::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    Dataset& entries = sdata().Vat_Sales_Export;
    auto storeEntry = [&] {
        guarded([&] {
            if (entries.state() == DatasetState::Edit || entries.state() == DatasetState::Insert)
                entries.post();
        });
    };
    const int k = key->key();
    if (isEnter(k) && commitCellEditor(DBGrid1, receiver)) {
        storeEntry();
        return true;
    }
    if (receiver == DBGrid1) {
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

TVatArea::TVatArea(QWidget* parent) : Screen(parent, Qt::Window)
{
    setupUi(this);
    setModal(false);
    DBGrid1->setUp(&sdata().AreaVat, {{s("areaname"), s("Area Name"), 300, {}}});
    DBGrid1->setPrompter(prompter());
    connect(BitBtn1, &QPushButton::clicked, this, &TVatArea::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
}

TVatArea::~TVatArea() = default;

void TVatArea::openFromMenu()
{
    // Chosen again while a row is being typed: the row is stored before
    // the list is read again, or kept on the screen when it cannot be.
    if (DBGrid1->storePending())
        guarded([] { ListRows::reopen(sdata().AreaVat); });
    bringUp(*this);
    DBGrid1->setFocus();
}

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
