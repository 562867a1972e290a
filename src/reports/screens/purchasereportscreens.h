#pragma once

#include "purchasereports.h"
#include "ui/reportscreen.h"
#include "ui_purinovicemenu.h"
#include "ui_purrepmenu.h"
#include "ui_purrepreturnmenu.h"

// "Purchase Reports": purchased lines of a period by date, supplier,
// category or manufacturer.
class TPur_Rep_Menu : public ReportScreen, public Ui::TPur_Rep_Menu {
    Q_OBJECT
public:
    explicit TPur_Rep_Menu(QWidget* parent = nullptr);
    ~TPur_Rep_Menu() override;

    // Controls, from purrepmenu.ui: DateTimePicker1 "From", DateTimePicker2
    // "To", RadioGroup1 with the kinds Kind0 ... Kind5, Label3 "Supplier"
    // (the party list) with LblSupplier, DBLookupComboBox2 the categories,
    // DBLookupComboBox1 the manufacturers, Label6 "Item" (the item search)
    // with LblItem, ChkNT "NT Reports", CheckBox1 "Item", BitBtn1 "Print"
    // (the preview), BitBtn2 "Exit".

protected:
    MenuOpening fromMainMenu() override;
    // Closing clears "NT Reports": the next opening starts on the taxed book.
    void closeEvent(QCloseEvent* event) override;
};

// "Purcahse Return": purchase return lines of a period, all or a supplier's.
class TPur_Rep_Return_Menu : public ReportScreen, public Ui::TPur_Rep_Return_Menu {
    Q_OBJECT
public:
    explicit TPur_Rep_Return_Menu(QWidget* parent = nullptr);
    ~TPur_Rep_Return_Menu() override;

    // Controls, from purrepreturnmenu.ui: DateTimePicker1 "From",
    // DateTimePicker2 "To", RadioGroup1 with Kind0 "Purchase Return by Date"
    // and Kind1 "Purchase Return bye Supplirer", Label3 "Supplier" (the
    // party list) with LblSupplier, BitBtn1 "Print" (the preview), BitBtn2
    // "Exit".

protected:
    // The menu goes out of the way of its report and stays closed after it.
    void preview(const Report& report) override;
};

// "Purchase Invoice Report Menu": the purchase invoices of a period, all or a
// supplier's; shown modally.
class TPur_inovice_Menu : public ReportScreen, public Ui::TPur_inovice_Menu {
    Q_OBJECT
public:
    explicit TPur_inovice_Menu(QWidget* parent = nullptr);
    ~TPur_inovice_Menu() override;

    // Controls, from purinovicemenu.ui: DateTimePicker1 "From",
    // DateTimePicker2 "To", TreeView1 with "All Inovice " and "Invoice by
    // Supplier", Label3 "Supplier" (the party list) with LblSupplier, ChkNT
    // "NT Report", BitBtn1 "Print" (the preview), BitBtn2 "Exit".

    // The tree's node: 0 all invoices, 1 by supplier.
    int kindIndex() const override;

protected:
    MenuOpening fromMainMenu() override;
};

TPur_Rep_Menu& purRepMenu();
TPur_Rep_Return_Menu& purRepReturnMenu();
TPur_inovice_Menu& purInoviceMenu();
void destroyPurchaseReportScreens();
