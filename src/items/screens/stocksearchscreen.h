#pragma once

#include "ui/screen.h"

#include <QDialog>
#include <memory>

class DatasetModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class StockSearch;

// The item search "Item Search ": the stock enquiry and the shared item
// picker. A caller writes its code into the hidden `Edit2` before showing
// it; "Select" then writes the chosen item back by that code.
class TStock_Search : public Screen {
    Q_OBJECT
public:
    explicit TStock_Search(QWidget* parent = nullptr);
    ~TStock_Search() override;

    StockSearch& search() { return *search_; }

    QLineEdit* Edit2 = nullptr;   // hidden: the caller code
    QLineEdit* Edit1 = nullptr;   // "Item Code"
    QLineEdit* Edit3 = nullptr;   // "Item name"
    QLineEdit* Edit4 = nullptr;   // "Part No./Barcode"
    QCheckBox* CheckBox1 = nullptr;  // "Partial"
    QLineEdit* Edit5 = nullptr;   // "Substitute"
    QLineEdit* Edit6 = nullptr;   // "Less Qty"
    QToolButton* SpeedButton1 = nullptr;  // ":::" beside Less Qty
    QLabel* StaticText1 = nullptr;  // the last barcode entered
    QCheckBox* CheckBox2 = nullptr;  // shows the cost columns
    QTableView* DBGrid1 = nullptr;   // items
    QPushButton* BitBtn1 = nullptr;  // "Select"
    QPushButton* BitBtn2 = nullptr;  // "Details"
    QPushButton* BitBtn5 = nullptr;  // "Refresh"
    QPushButton* BitBtn3 = nullptr;  // "Item Flow"
    QPushButton* BitBtn4 = nullptr;  // "Substitute"
    QPushButton* BitBtn6 = nullptr;  // "Exit"
    QToolButton* SpeedButton2 = nullptr;  // prints the item list
    QTabWidget* PageControl1 = nullptr;   // the history tabs
    QLineEdit* Edit7 = nullptr;   // supplier search above the purchases
    QLineEdit* Edit8 = nullptr;   // customer search above the sales
    QTableView* DBGrid2 = nullptr;  // purchases
    QTableView* DBGrid3 = nullptr;  // sales
    QTableView* DBGrid4 = nullptr;  // purchase returns
    QTableView* DBGrid5 = nullptr;  // sales returns
    QTableView* DBGrid6 = nullptr;  // tax-free purchases
    QTableView* DBGrid7 = nullptr;  // tax-free sales
    QTableView* DBGrid8 = nullptr;  // open orders
    QTableView* DBGrid9 = nullptr;  // stores
    QLabel* DBText1 = nullptr;  // OB Qty
    QLabel* DBText2 = nullptr;  // Substitute1
    QLabel* DBText3 = nullptr;  // Menufacture/Brand
    QLabel* DBText4 = nullptr;  // Location
    QLabel* DBText5 = nullptr;  // Catagory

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
