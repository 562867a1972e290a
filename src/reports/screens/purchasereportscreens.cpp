/*
 * Connects the windows of the purchase menus to the report classes that do the work. Each
 * constructor hands its controls to setUpReport() with a function that makes the matching report
 * menu, then ties labels and drop-downs to the picks of the shared lists. The screens are made on
 * first use by the accessor functions and live until destroyPurchaseReportScreens().
 */
#include "purchasereportscreens.h"

#include "datamodule.h"
#include "latin1.h"
#include "reportpicks.h"
#include "screens/screens.h"
#include "stocksearchscreen.h"
#include "ui/boundcontrols.h"

#include <QCloseEvent>
#include <QPointer>

namespace {

// A QPointer turns null when its widget is destroyed, so these never dangle.
QPointer<TPur_Rep_Menu> thePurRepMenu;
QPointer<TPur_Rep_Return_Menu> thePurRepReturnMenu;
QPointer<TPur_inovice_Menu> thePurInoviceMenu;

} // namespace

TPur_Rep_Menu& purRepMenu() { return screenOnFirstUse(thePurRepMenu); }
TPur_Rep_Return_Menu& purRepReturnMenu() { return screenOnFirstUse(thePurRepReturnMenu); }
TPur_inovice_Menu& purInoviceMenu() { return screenOnFirstUse(thePurInoviceMenu); }

void destroyPurchaseReportScreens()
{
    // Deleting a null pointer does nothing, so a screen that was never opened needs no check.
    delete thePurInoviceMenu.data();
    delete thePurRepReturnMenu.data();
    delete thePurRepMenu.data();
}

// ------------------------------------------------------------ purchase reports

TPur_Rep_Menu::TPur_Rep_Menu(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    setUpReport({.from = DateTimePicker1,
                 .to = DateTimePicker2,
                 .kinds = RadioGroup1,
                 .options = {ChkNT, CheckBox1},
                 .preview = BitBtn1,
                 .exit = BitBtn2},
                [] { return std::make_unique<PurchaseReports>(sdata()); });
    addPick(Label3, LblSupplier, ReportPick::Party, [this] { pickPartyForReport(*this); });
    // The callback is empty because the menu takes nothing from the chosen item directly: the
    // report reads the shared list's current row.
    addPick(Label6, LblItem, ReportPick::Item, [this] { pickItem(*this, [](const PickedItem&) {}); });
    choiceOf(*this, DBLookupComboBox2, ReportPick::Category);
    choiceOf(*this, DBLookupComboBox1, ReportPick::Manufacturer);
}

TPur_Rep_Menu::~TPur_Rep_Menu() = default;

Screen::MenuOpening TPur_Rep_Menu::fromMainMenu()
{
    // The lists are refilled at each opening, so they follow changes made since the last one. The
    // result of guarded() is not looked at, and the menu goes on to open even if the filling
    // failed.
    guarded([this] {
        showChoices(DBLookupComboBox2, ReportPick::Category);
        showChoices(DBLookupComboBox1, ReportPick::Manufacturer);
    });
    return ReportScreen::fromMainMenu();
}

void TPur_Rep_Menu::closeEvent(QCloseEvent* event)
{
    ChkNT->setChecked(false);
    ReportScreen::closeEvent(event);
}

// ------------------------------------------------------------ purchase returns

TPur_Rep_Return_Menu::TPur_Rep_Return_Menu(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    setUpReport({.from = DateTimePicker1, .to = DateTimePicker2, .kinds = RadioGroup1, .preview = BitBtn1, .exit = BitBtn2},
                [] { return std::make_unique<PurchaseReturnReports>(sdata()); });
    addPick(Label3, LblSupplier, ReportPick::Party, [this] { pickPartyForReport(*this); });
}

TPur_Rep_Return_Menu::~TPur_Rep_Return_Menu() = default;

void TPur_Rep_Return_Menu::preview(const Report& report)
{
    // Hiding sends no close event and keeps the window, so its settings are still there at the
    // next opening.
    hide();
    ReportScreen::preview(report);
}

// ------------------------------------------------------------ purchase invoices

TPur_inovice_Menu::TPur_inovice_Menu(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    // No .kinds is given here: the kind comes from the tree through kindIndex().
    setUpReport({.from = DateTimePicker1,
                 .to = DateTimePicker2,
                 .options = {ChkNT},
                 .preview = BitBtn1,
                 .exit = BitBtn2},
                [] { return std::make_unique<PurchaseInvoiceReports>(sdata()); });
    addPick(Label3, LblSupplier, ReportPick::Party, [this] { pickPartyForReport(*this); });
    TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
}

TPur_inovice_Menu::~TPur_inovice_Menu() = default;

int TPur_inovice_Menu::kindIndex() const
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    // indexOfTopLevelItem() gives -1 for a node that is not at the top level, and max() turns that
    // into 0, all invoices. The second top node gives 1.
    return node ? std::max(0, TreeView1->indexOfTopLevelItem(node)) : 0;
}

Screen::MenuOpening TPur_inovice_Menu::fromMainMenu()
{
    // The base's answer is dropped, since this menu opens modally in every case.
    ReportScreen::fromMainMenu();
    TreeView1->setFocus();
    return MenuOpening::Modal;
}
