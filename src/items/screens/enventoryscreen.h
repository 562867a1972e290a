#pragma once

#include "inventorydocument.h"
#include "ui/documentscreen.h"
#include "ui_enventory.h"

#include <memory>

class DatasetModel;
class QTimer;

// The opening stock screen "Opening Stock": documents of `Enventory_Main`,
// their lines and the serials of the current line. Every handler hands the
// work to InventoryDocument or OpeningStock.
class TEnventory : public DocumentScreen, public Ui::TEnventory {
    Q_OBJECT
public:
    explicit TEnventory(QWidget* parent = nullptr);
    ~TEnventory() override;

    InventoryDocument& logic() { return *logic_; }

    // Controls, from enventory.ui: DBEdit1-3 the number, date and store,
    // SpeedButton1 the store picker, Edit3 "Part No.", Edit4 "Item Code",
    // BitBtn10 "All Inventory Search", Edit1 "Barcode" and Edit2 "Name" with
    // SpeedButton2 adding the item and DBGrid2 the item list, NavFirst to
    // NavLast the navigator, DBGrid1 the lines, Edit5 the serial box with
    // Image1 "Add", DBGrid3 the serials, BitBtn11 "Delete", BitBtn12 the
    // serial label, BitBtn13 the serial import; BitBtn1 "&Print", BitBtn2
    // "E&xit", BitBtn3 "New Inventory", BitBtn4 "&Delete", BitBtn5 "&Items
    // List", BitBtn6 "Update Stock", BitBtn7 "&Create Item", BitBtn8
    // "Import", BitBtn9 "Export".

    void SpeedButton1Click();  // the store
    void SpeedButton2Click();  // adds the item of the "Barcode" box
    void DBGrid2Pick();        // the list's item into the box, then added
    void Image1Click();        // adds the serial box's number
    void BitBtn11Click();      // serial "Delete"
    void BitBtn12Click();      // serial label
    void BitBtn13Click();      // serial import
    void BitBtn1Click();       // "&Print"
    void BitBtn3Click();       // "New Inventory"
    void BitBtn4Click();       // "&Delete"
    void BitBtn5Click();       // "&Items List"
    void BitBtn6Click();       // "Update Stock"
    void BitBtn7Click();       // "&Create Item"
    void BitBtn8Click();       // "Import": lines from the Excel sheet
    void BitBtn9Click();       // "Export"
    void BitBtn10Click();      // "All Inventory Search"
    // Where "Export" writes; empty asks the user.
    void setExportPath(const QString& path) { exportPath_ = path; }
    // Where the serial import reads "SerialIMEI.xls"; the working folder by default.
    void setSerialFolder(const QString& folder) { serialFolder_ = folder; }

protected:
    // The main window's "Opening Stock/Adjustment": the documents read again
    // at the last one, then shown.
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;
    // The header's date and what may be pressed on the document shown.
    void refresh() override;

private:
    void filterItems(bool byName);
    void storeLine();
    void gridEnter(bool backwards);

    std::unique_ptr<InventoryDocument> logic_;
    QTimer* searchPause_ = nullptr;
    bool searchByName_ = false;
    bool barcodeHadFocus_ = false;
    QString exportPath_;
    QString serialFolder_;
};
