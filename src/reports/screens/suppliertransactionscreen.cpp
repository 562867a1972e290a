/*
 * Lets the user choose a supplier, or all of them, and a period for a statement. The supplier list
 * is refilled at each opening from the main menu, and a choice in it goes straight to the
 * SupplierStatements object that the preview uses.
 */
#include "suppliertransactionscreen.h"

#include "datamodule.h"
#include "latin1.h"
#include "screens/screens.h"
#include "ui/boundcontrols.h"

TPur_Trasection_Menu::TPur_Trasection_Menu(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    setUpReport({.from = DateTimePicker1,
                 .to = DateTimePicker2,
                 .kinds = RadioGroup1,
                 .options = {CheckBox1, CheckBox2},
                 .preview = BitBtn1,
                 .exit = BitBtn2},
                [] { return std::make_unique<SupplierStatements>(sdata().VaredizovADO); });
    connect(Label3, &QToolButton::clicked, this, [this] {
        Kind0->setChecked(true);
        ComboSupplier->setFocus();
    });
    // A selection above index 0 also switches to the single supplier kind. Index 0 leaves the kind
    // alone, and so does -1, an emptied box, whose missing item data converts to supplier 0.
    connect(ComboSupplier, &QComboBox::currentIndexChanged, this, [this](int index) {
        statements().chooseSupplier(ComboSupplier->itemData(index).toLongLong());
        if (index > 0)
            Kind0->setChecked(true);
    });
}

TPur_Trasection_Menu::~TPur_Trasection_Menu() = default;

SupplierStatements& TPur_Trasection_Menu::statements()
{
    return static_cast<SupplierStatements&>(menu());
}

Screen::MenuOpening TPur_Trasection_Menu::fromMainMenu()
{
    showSuppliers();
    return ReportScreen::fromMainMenu();
}

void TPur_Trasection_Menu::showSuppliers()
{
    guarded([this] { setChoices(ComboSupplier, statements().suppliers()); });
}
