/*
 * Drives the stock quantity menu and holds the main menu entries of the stock and purchase
 * reports. The stock menu works in two steps: BitBtn3Click prepares the data for the chosen
 * period, and the preview or export set up in the constructor then uses the same report object.
 * Item code, manufacturer and category are criteria set beforehand, and closing the window clears
 * the prepared data.
 */
#include "stockrepscreen.h"

#include "datamodule.h"
#include "latin1.h"
#include "mainmenu.h"
#include "reportpicks.h"
#include "purchasereportscreens.h"
#include "screens/screens.h"
#include "stocksearchscreen.h"
#include "suppliertransactionscreen.h"
#include "ui/boundcontrols.h"

#include <QCloseEvent>
#include <QPointer>

namespace {

QPointer<TStock_rep_Menu> theStockRepMenu;
QPointer<TPur_Trasection_Menu> thePurTrasectionMenu;

} // namespace

TStock_rep_Menu& stockRepMenu() { return screenOnFirstUse(theStockRepMenu); }
TPur_Trasection_Menu& purTrasectionMenu() { return screenOnFirstUse(thePurTrasectionMenu); }

void registerStockAndPurchaseReports()
{
    MainMenu::registerCommand(s("StockFlowDatewize1"), [] { stockRepMenu().showFromMainMenu(); });
    MainMenu::registerCommand(s("SupTran"), [] { purTrasectionMenu().showFromMainMenu(); });
    MainMenu::registerCommand(s("rep_purchase"), [] { purRepMenu().showFromMainMenu(); });
    MainMenu::registerCommand(s("rep_pur_ret"), [] { purRepReturnMenu().showFromMainMenu(); });
    MainMenu::registerCommand(s("InvoiceReport1"), [] { purInoviceMenu().showFromMainMenu(); });
}

// Deletes the two screens held here, then passes on to the purchase screens, whose commands are
// registered above but whose pointers are kept elsewhere.
void destroyStockAndPurchaseReports()
{
    delete theStockRepMenu.data();
    delete thePurTrasectionMenu.data();
    destroyPurchaseReportScreens();
}

TStock_rep_Menu::TStock_rep_Menu(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    setUpReport({.from = DateTimePicker1,
                 .to = DateTimePicker2,
                 .kinds = RadioGroup1,
                 .preview = BitBtn1,
                 .excel = Button1,
                 .exit = BitBtn2,
                 .progress = ProgressBar1},
                [] { return std::make_unique<StockQuantityReport>(sdata()); });
    connect(BitBtn3, &QPushButton::clicked, this, &TStock_rep_Menu::BitBtn3Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TStock_rep_Menu::SpeedButton1Click);
    // textChanged also fires for setText(), so a code put in by stockReportItem() reaches the
    // report by the same path as a typed one.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& code) { report().setItemCode(code); });
    choiceOf(*this, DBLookupComboBox1, ReportPick::Manufacturer);
    choiceOf(*this, DBLookupComboBox2, ReportPick::Category);
}

TStock_rep_Menu::~TStock_rep_Menu() = default;

StockQuantityReport& TStock_rep_Menu::report()
{
    return static_cast<StockQuantityReport&>(menu());
}

// The choices are filled before the base class opens the menu, on each opening from the main menu.
Screen::MenuOpening TStock_rep_Menu::fromMainMenu()
{
    showChoices();
    return ReportScreen::fromMainMenu();
}

void TStock_rep_Menu::showChoices()
{
    // The leading :: is needed: inside the class the plain name would find this method, which
    // takes no arguments.
    guarded([this] {
        ::showChoices(DBLookupComboBox1, ReportPick::Manufacturer);
        ::showChoices(DBLookupComboBox2, ReportPick::Category);
    });
}

// The period is read from the controls before the long run starts. The message is inside the run,
// after prepare(), so it does not appear if prepare() throws.
void TStock_rep_Menu::BitBtn3Click()
{
    const ReportPeriod period = request().period;
    runLong(s("Preparing the stock report"), [&](const Progress& progress) {
        report().prepare(period, progress);
        prompter().info(s("Report is Rady"));
    });
}

void TStock_rep_Menu::SpeedButton1Click()
{
    pickItem(*this, [this](const PickedItem& item) { stockReportItem(item); });
}

void TStock_rep_Menu::stockReportItem(const PickedItem& item)
{
    Edit1->setText(item.barcode);
}

// clear() is guarded, so the bar is reset and the base class still gets the event after a failure
// there.
void TStock_rep_Menu::closeEvent(QCloseEvent* event)
{
    guarded([this] { report().clear(); });
    ProgressBar1->setValue(0);
    ReportScreen::closeEvent(event);
}
