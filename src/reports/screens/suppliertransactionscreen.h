#pragma once

#include "supplierstatements.h"
#include "ui/reportscreen.h"
#include "ui_purtrasectionmenu.h"

// "Supplier Transaction Menu": one supplier's statement for a period, in the
// local or his foreign currency, or every supplier's balance.
class TPur_Trasection_Menu : public ReportScreen, public Ui::TPur_Trasection_Menu {
    Q_OBJECT
public:
    explicit TPur_Trasection_Menu(QWidget* parent = nullptr);
    ~TPur_Trasection_Menu() override;

    // Controls, from purtrasectionmenu.ui: RadioGroup1 "Supplier
    // Transaction" with Kind0 "Transaction By Supplier" and Kind1
    // "Transaction for All Supplier -Total", Label3 "Supplier" with the
    // window's own supplier list ComboSupplier, DateTimePicker1 "From",
    // DateTimePicker2 "To", CheckBox1 "Statment in Forgen Currency",
    // CheckBox2 "Show Zero Balances", BitBtn1 "Print" (the preview), BitBtn2
    // "Exit".

    SupplierStatements& statements();

protected:
    MenuOpening fromMainMenu() override;

private:
    void showSuppliers();
};

TPur_Trasection_Menu& purTrasectionMenu();
