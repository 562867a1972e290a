#pragma once

#include "stockquantity.h"
#include "ui/reportscreen.h"
#include "ui_stockrepmenu.h"

struct PickedItem;

// "Stock Report": the stock quantity report of a period, prepared into the
// workstation's work table, then printed or exported kind by kind.
class TStock_rep_Menu : public ReportScreen, public Ui::TStock_rep_Menu {
    Q_OBJECT
public:
    explicit TStock_rep_Menu(QWidget* parent = nullptr);
    ~TStock_rep_Menu() override;

    // Controls, from stockrepmenu.ui: DateTimePicker1 "From", DateTimePicker2
    // "To", RadioGroup1 with the kinds Kind0 ... Kind5, DBLookupComboBox1 the
    // manufacturers, DBLookupComboBox2 the categories, Edit1 "Item Code" with
    // SpeedButton1 ":::", ProgressBar1, BitBtn3 "Prepare Report", BitBtn1
    // "Print" (the preview), Button1 "Export", BitBtn2 "Exit".

    void BitBtn3Click();
    void SpeedButton1Click();
    // The item search's pick for this menu: its code into "Item Code".
    void stockReportItem(const PickedItem& item);

    StockQuantityReport& report();

protected:
    MenuOpening fromMainMenu() override;
    // Closing empties the work table and resets the bar.
    void closeEvent(QCloseEvent* event) override;

private:
    void showChoices();
};

TStock_rep_Menu& stockRepMenu();

// The main menu's entries of the stock and purchase reports.
void registerStockAndPurchaseReports();
void destroyStockAndPurchaseReports();
