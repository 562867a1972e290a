#pragma once

#include "ui/screen.h"
#include "ui_stocksearch.h"

#include <QDialog>
#include <memory>

class DatasetModel;
class StockSearch;

// The item search "Item Search ": the stock enquiry and the shared item
// picker. A caller writes its code into the hidden `Edit2` before showing
// it; "Select" then writes the chosen item back by that code.
class TStock_Search : public Screen, public Ui::TStock_Search {
    Q_OBJECT
public:
    explicit TStock_Search(QWidget* parent = nullptr);
    ~TStock_Search() override;

    StockSearch& search() { return *search_; }

    // Controls, from stocksearch.ui: Edit2 (hidden: the caller code); the
    // boxes Edit1 "Item Code", Edit4 "Part No./Barcode" with CheckBox1
    // "Partial", Edit3 "Item name", Edit5 "Substitute", Edit6 "Less Qty" with
    // SpeedButton1 ":::"; DBGrid1 the items, BitBtn1 "Select", BitBtn2
    // "Details", BitBtn5 "Refresh", BitBtn3 "Item Flow", BitBtn4 "Substitute",
    // BitBtn6 "Exit", SpeedButton2 printing the list; CheckBox2 the cost
    // columns; PageControl1 the histories: DBGrid2 purchases (Edit7 supplier
    // search), DBGrid3 sales (Edit8 customer search), DBGrid4-5 returns,
    // DBGrid6-7 tax-free purchases and sales; DBGrid8 open orders, DBGrid9
    // stores; DBText1-5 OB Qty, Substitute1, Menufacture/Brand, Location,
    // Catagory; StaticText1 the last barcode entered.

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn5Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void SpeedButton1Click();
    void CheckBox2Click();
    void openDocument(int list);  // a StockSearch::History

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showItem();
    void printGrid(const QString& title, QTableView* view);

    std::unique_ptr<StockSearch> search_;
    DatasetModel* items_ = nullptr;
};

// A document line's "Stock Inquiry": the main window's "Stock Enquiry"
// pressed as the menu presses it, then the line's barcode written into the
// barcode box as if typed. Null when the user may not open the search.
TStock_Search* stockEnquiryFor(const QString& barcode);
