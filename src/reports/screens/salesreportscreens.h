#pragma once

#include "ui/reportscreen.h"
#include "ui_invoicerepmenu.h"
#include "ui_salegraph.h"
#include "ui_salemanrepmenu.h"
#include "ui_salreturnmenu.h"
#include "ui_salrepmenu.h"

class QChartView;
class SalesGraph;

// "Sale Invoice Report": twelve reports chosen in a tree; the customer,
// area and salesman from their lists, the user from the menu's own list.
class TInvoice_Rep_Menu : public ReportScreen, public Ui::TInvoice_Rep_Menu {
    Q_OBJECT
public:
    explicit TInvoice_Rep_Menu(QWidget* parent = nullptr);
    ~TInvoice_Rep_Menu() override;

    // Controls, from invoicerepmenu.ui: DateTimePicker1 "From",
    // DateTimePicker2 "To", TreeView1 the reports, Label3 "Customer" with
    // DBText1, Label4 "Area" with DBText2, Label5 "Salesman" with DBText3,
    // DBLookupComboBox1 the user, BitBtn1 "Print", BitBtn2 "Exit".
    int kindIndex() const override;

protected:
    MenuOpening fromMainMenu() override;
};

// "Sales Report Menu": sold item lines of a period by date, customer,
// category, manufacturer or item, and the period's lines as a workbook.
class TSal_Rep_Menu : public ReportScreen, public Ui::TSal_Rep_Menu {
    Q_OBJECT
public:
    explicit TSal_Rep_Menu(QWidget* parent = nullptr);
    ~TSal_Rep_Menu() override;

    // Controls, from salrepmenu.ui: DateTimePicker1 "From", DateTimePicker2
    // "To", RadioGroup1 with the kinds Kind0 ... Kind6, Label3 "Customer"
    // (the party list) with LblCustomer, DBLookupComboBox1 the
    // manufacturers, DBLookupComboBox2 the categories, Label6 "Item" (the
    // item search) with LblItem, CheckBox1 "Cash Customer", CheckBox2
    // "Include Category", CheckBox3 "Include Customer", ChkNt "NT Report",
    // BitBtn1 "Print" (the preview), BitBtn3 "Export", BitBtn2 "Exit".

protected:
    MenuOpening fromMainMenu() override;
};

// "Sales Return Report Menu".
class TMenu_sal_return : public ReportScreen, public Ui::TMenu_sal_return {
    Q_OBJECT
public:
    explicit TMenu_sal_return(QWidget* parent = nullptr);
    ~TMenu_sal_return() override;
    // Controls, from salreturnmenu.ui: DateTimePicker1-2, RadioGroup1 the
    // kinds, Label3 "Costumer" with DBText1, Label4 "Salesman" with
    // DBText2, BitBtn1 "Print", BitBtn2 "Exit".
};

// "General Accounts": the accounts of the salesman file.
class TSaleman_Rep_Menu : public ReportScreen, public Ui::TSaleman_Rep_Menu {
    Q_OBJECT
public:
    explicit TSaleman_Rep_Menu(QWidget* parent = nullptr);
    ~TSaleman_Rep_Menu() override;
    // Controls, from salemanrepmenu.ui: DateTimePicker1-2, RadioGroup1 the
    // kinds, Label3 "Account" with DBText1, BitBtn1 "Print", BitBtn2 "Exit".
};

// "Sales Graph": one bar a month of the year in the box.
class TSale_graphi : public ReportScreen, public Ui::TSale_graphi {
    Q_OBJECT
public:
    explicit TSale_graphi(QWidget* parent = nullptr);
    ~TSale_graphi() override;

    // Controls, from salegraph.ui: Edit1 the year, RadioGroup1 "Ghrap by"
    // ("Sales", "Profit"), BtnRefresh "Refresh", Chart1 the chart,
    // BtnPng "Save PNG", BtnPdf "Save PDF", BitBtn2 "Exit".

    void refresh();
    // The chart as a picture or a PDF page.
    bool savePng(const QString& path);
    bool savePdf(const QString& path);

protected:
    MenuOpening fromMainMenu() override;

private:
    SalesGraph& graph();
    QChartView* view_ = nullptr;
};

TInvoice_Rep_Menu& invoiceRepMenu();
TMenu_sal_return& menuSalReturn();
TSaleman_Rep_Menu& salemanRepMenu();
TSale_graphi& saleGraphi();
TSal_Rep_Menu& salRepMenu();

void registerSalesReportCommands();
void destroySalesReportScreens();
