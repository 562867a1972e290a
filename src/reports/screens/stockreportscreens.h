#pragma once

#include "ui/reportscreen.h"
#include "ui_expiremenu.h"
#include "ui_stockprogress.h"
#include "ui_storesreports.h"
#include "ui_transferrepmenu.h"

class DatasetModel;
class StoresReport;

// "Stores Report": every item's quantity store by store; opening it builds
// the list at once, closing it drops the rows.
class TStores_Reports : public ReportScreen, public Ui::TStores_Reports {
    Q_OBJECT
public:
    explicit TStores_Reports(QWidget* parent = nullptr);
    ~TStores_Reports() override;

    // Controls, from storesreports.ui: Edit1 "Search in  Item", BtnAll
    // "All", Edit2 the main store's total, DBGrid1 the items, BtnRefresh
    // "Refresh", BitBtn1 "Print", BitBtn2 "Exit".
    StoresReport& stores();
    void refresh();

protected:
    MenuOpening fromMainMenu() override;
    void closeEvent(QCloseEvent* event) override;
    // The window steps aside while its report is previewed.
    void preview(const Report& report) override;

private:
    void search(const QString& typed);
    void showColumns();
    DatasetModel* rows_ = nullptr;
};

// "Menu Expire Items".
class TExpire_Menu : public ReportScreen, public Ui::TExpire_Menu {
    Q_OBJECT
public:
    explicit TExpire_Menu(QWidget* parent = nullptr);
    ~TExpire_Menu() override;
    // Controls, from expiremenu.ui: DateTimePicker1-2, RadioGroup1 the
    // kinds, Label3 "Catagory" with DBText1, Label4 "Manufactrer" with
    // DBText2, BitBtn1 "Print", BitBtn2 "Exit".
};

// "Transfer Report Menu". Modeless: its store, category and item lists
// must take clicks while it is open.
class TTransfer_Rep_Menu11 : public ReportScreen, public Ui::TTransfer_Rep_Menu11 {
    Q_OBJECT
public:
    explicit TTransfer_Rep_Menu11(QWidget* parent = nullptr);
    ~TTransfer_Rep_Menu11() override;
    // Controls, from transferrepmenu.ui: DateTimePicker1-2, RadioGroup1 the
    // kinds, Label3 "Branch" with DBText1, Label4 "Catagory" with DBText2,
    // Label5 "Item" with DBText3, BitBtn1 "Print", BitBtn2 "Exit".
};

// "Items Profit ": choosing a ranking lists it at once.
class TStock_progress_menu1 : public ReportScreen, public Ui::TStock_progress_menu1 {
    Q_OBJECT
public:
    explicit TStock_progress_menu1(QWidget* parent = nullptr);
    ~TStock_progress_menu1() override;
    // Controls, from stockprogress.ui: RadioGroup1 "Items Sales Progress"
    // Kind0 ... Kind11, DBGrid1 the items, BitBtn1 "Print", BitBtn2 "Exit".
    void rank();

private:
    DatasetModel* rows_ = nullptr;
};

TStores_Reports& storesReports();
TExpire_Menu& expireMenu();
TTransfer_Rep_Menu11& transferRepMenu();
TStock_progress_menu1& stockProgressMenu();

void registerStockReportCommands();
void destroyStockReportScreens();
