#pragma once

#include "ui/screen.h"

#include <QDialog>
#include <memory>

class DatasetModel;
class ItemLists;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
struct Report;

// The item file "Stock": the card of the current item, the lists of all
// items, of a category and of a manufacturer, their prints and the export.
// No title-bar buttons: it closes through its "Exit" buttons.
class TItems : public Screen {
    Q_OBJECT
public:
    explicit TItems(QWidget* parent = nullptr);
    ~TItems() override;

    QTabWidget* PageControl1 = nullptr;

    // "Items": the card.
    QToolButton* DBNavigatorFirst = nullptr;
    QToolButton* DBNavigatorPrior = nullptr;
    QToolButton* DBNavigatorNext = nullptr;
    QToolButton* DBNavigatorLast = nullptr;
    QLineEdit* DBEdit1 = nullptr;   // Code
    QLineEdit* DBMemo1 = nullptr;   // Item Name
    QLineEdit* DBEdit2 = nullptr;   // Item Full Name with Specificatoin && Dimension
    QLineEdit* DBEdit3 = nullptr;   // Barcode
    QComboBox* DBLookupComboBox1 = nullptr;  // Unit
    QLineEdit* DBEdit4 = nullptr;   // Qantity
    QLineEdit* DBEdit5 = nullptr;   // Cost Price (the `pprice` right)
    QLineEdit* DBEdit6 = nullptr;   // Qty 2
    QLineEdit* DBEdit7 = nullptr;   // O- Balance
    QLineEdit* DBEdit8 = nullptr;   // Category
    QLineEdit* DBEdit9 = nullptr;   // Manufacture Name
    QLineEdit* DBEdit10 = nullptr;  // L-P-Date
    QLineEdit* DBEdit11 = nullptr;  // L-S-Date
    QLineEdit* DBEdit12 = nullptr;  // Remarks
    QLineEdit* DBEdit13 = nullptr;  // Location
    QLineEdit* DBEdit14 = nullptr;  // Sub1
    QLineEdit* DBEdit15 = nullptr;  // Sub1 (second box)
    QLineEdit* DBEdit16 = nullptr;  // Sales Price
    QLineEdit* DBEdit17 = nullptr;  // Wholesale Price
    QLineEdit* DBEdit18 = nullptr;  // VAT (TAX)
    QLineEdit* DBEdit19 = nullptr;  // Special Price 1
    QLineEdit* DBEdit20 = nullptr;  // Special Price 2
    QLineEdit* DBEdit21 = nullptr;  // Sales Price % on Cost Price
    QLineEdit* DBEdit22 = nullptr;  // Main  Item Code
    QLineEdit* DBEdit23 = nullptr;  // Main Item Qty
    QLineEdit* DBEdit24 = nullptr;  // Less Qty
    QLineEdit* DBEdit25 = nullptr;  // Qty Def
    QLineEdit* DBEdit26 = nullptr;  // Weight (Kg)
    QLineEdit* DBEdit27 = nullptr;  // HS Code
    QLineEdit* DBEdit28 = nullptr;  // Specification
    QLineEdit* DBEdit29 = nullptr;  // Dimension
    QLineEdit* DBEdit30 = nullptr;  // Model
    QCheckBox* DBCheckBox1 = nullptr;  // Show in POS
    QCheckBox* DBCheckBox2 = nullptr;  // Specification: Add to Item Name
    QCheckBox* DBCheckBox3 = nullptr;  // Dimension: Add to Item Name
    QLabel* DBImage1 = nullptr;
    QPushButton* BtnSave = nullptr;     // "Save"
    QPushButton* BtnCancel = nullptr;   // "Cancel "
    QPushButton* BtnExit = nullptr;     // "Exit"
    QPushButton* BtnAddItem = nullptr;  // "Add Item"
    QToolButton* SpeedButton1 = nullptr;  // ":::" Category
    QToolButton* SpeedButton2 = nullptr;  // ":::" Manufacture Name
    QToolButton* SpeedButton3 = nullptr;  // ":::" Unit
    QToolButton* SpeedButton4 = nullptr;  // ":::" Unit
    QToolButton* SpeedButton5 = nullptr;  // ":::" Open Pack (Box)
    QToolButton* SpeedButton6 = nullptr;  // ":::" Reporting on Less Qty
    QPushButton* BtnTransfer = nullptr;   // "Transfer Qty "
    QPushButton* BtnPicture = nullptr;    // "Upload Picture"
    QLineEdit* Edit1 = nullptr;           // "Add new Serial/IMEI"
    QTableView* DBGrid2 = nullptr;        // serial numbers
    QPushButton* BtnDeleteSerial = nullptr;  // "Delete"

    // "All Items".
    QLineEdit* Edit2 = nullptr;  // name box
    QLineEdit* Edit3 = nullptr;  // barcode box
    QTableView* DBGrid1 = nullptr;
    QLineEdit* Edit4 = nullptr;  // total quantity
    QLineEdit* Edit5 = nullptr;  // total cost
    QPushButton* BtnPrint = nullptr;      // "Print"
    QPushButton* BtnNTPrint = nullptr;    // "NT Print"
    QPushButton* BtnPriceList = nullptr;  // "Print Price List"
    QCheckBox* CheckBox1 = nullptr;  // "Retail Price List"
    QCheckBox* CheckBox2 = nullptr;  // "Wholesale Price List"
    QCheckBox* CheckBox3 = nullptr;  // "Quantity"
    QCheckBox* CheckBox4 = nullptr;  // "Print Zero Qty (All)"
    QPushButton* BtnExport = nullptr;      // "Export"
    QPushButton* BtnDeleteItem = nullptr;  // "Delete Item"

    // "Items - Catagory".
    QLineEdit* Edit6 = nullptr;  // search box
    QTableView* DBGrid3 = nullptr;  // categories
    QTableView* DBGrid4 = nullptr;  // their items
    QLineEdit* Edit7 = nullptr;   // total cost
    QLineEdit* Edit8 = nullptr;   // Qty
    QLineEdit* Edit9 = nullptr;   // Qty2
    QLineEdit* Edit10 = nullptr;  // Qty + Qty2
    QCheckBox* CheckBox5 = nullptr;  // "Selected Catagory"
    QCheckBox* CheckBox6 = nullptr;  // "Less Quantity"
    QLineEdit* Edit11 = nullptr;     // its number
    QPushButton* BtnCatPrint = nullptr;       // "Print"
    QPushButton* BtnCatPrintNT = nullptr;     // "Print NT"
    QPushButton* BtnCatTotal = nullptr;       // "Print Total"
    QPushButton* BtnCatPriceList = nullptr;   // "Print Price List"
    QPushButton* BtnCatPictures = nullptr;    // "Report with Pictures"

    // "Manufacture".
    QLineEdit* Edit12 = nullptr;  // search box
    QTableView* DBGrid5 = nullptr;  // manufacturers
    QTableView* DBGrid6 = nullptr;  // their items in stock
    QLineEdit* Edit13 = nullptr;  // Qty
    QLineEdit* Edit14 = nullptr;  // total purchase value
    QCheckBox* CheckBox7 = nullptr;  // "Selected Manufacture"
    QPushButton* BtnManDetails = nullptr;  // "Print (Details)"
    QPushButton* BtnManShort = nullptr;    // "Print (Short)"

    void BtnSaveClick();
    void BtnCancelClick();
    void BtnExitClick();
    void BtnAddItemClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void UnitClick();
    void MainItemClick();
    void BtnTransferClick();
    void BtnPictureClick();
    void Edit1Enter();
    void BtnDeleteSerialClick();
    void Edit2Change();
    void Edit3Change();
    void BtnPrintClick(bool taxFree);
    void BtnPriceListClick(bool catagory);
    void BtnExportClick();
    void BtnDeleteItemClick();
    void Edit6Change();
    void DBGrid3Click();
    void BtnCatPrintClick(bool taxFree);
    void BtnCatTotalClick();
    void Edit12Change();
    void DBGrid5Click();
    void BtnManPrintClick(bool details);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyVisibility();
    void showTotals();
    void showPicture();
    void fillUnits();
    void tabChanged(int index);
    void preview(const Report& report, bool hideMeanwhile = false);

    DatasetModel* allItems_ = nullptr;
    DatasetModel* serials_ = nullptr;
    DatasetModel* catagories_ = nullptr;
    DatasetModel* catagoryItems_ = nullptr;
    DatasetModel* makers_ = nullptr;
    DatasetModel* makerItems_ = nullptr;
    std::unique_ptr<ItemLists> lists_;
    int lastTab_ = 0;
    bool closing_ = false;
};
