#pragma once

#include "ui/screen.h"
#include "ui_itemfile.h"

#include <QDialog>
#include <memory>

class DatasetModel;
class ItemLists;
struct Report;

// The item file "Stock": the card of the current item, the lists of all
// items, of a category and of a manufacturer, their prints and the export.
// No title-bar buttons: it closes through its "Exit" buttons.
class TItems : public Screen, public Ui::TItems {
    Q_OBJECT
public:
    explicit TItems(QWidget* parent = nullptr);
    ~TItems() override;

    // Controls, from itemfile.ui, on the tabs of PageControl1:
    // "Items", the card: DBNavigatorFirst/Prior/Next/Last; DBEdit1 Code,
    // DBMemo1 Item Name, DBEdit2 the full name, DBEdit3 Barcode,
    // DBLookupComboBox1 Unit (SpeedButton3-4), DBEdit4 Qantity, DBEdit6 Qty 2,
    // DBEdit7 O- Balance, DBEdit8 Category (SpeedButton1), DBEdit9
    // Manufacture Name (SpeedButton2), DBEdit10-11 the last purchase and sale
    // dates, DBEdit12 Remarks, DBEdit13 Location, DBEdit14-15 Sub1, DBEdit26
    // Weight, DBEdit27 HS Code, DBEdit28 Specification, DBEdit29 Dimension
    // (DBCheckBox2-3 "Add to Item Name"), DBEdit30 Model; prices DBEdit5 (the
    // `pprice` right), DBEdit16-21; open pack DBEdit22 (SpeedButton5),
    // DBEdit23, BtnTransfer; less quantity DBEdit24 (SpeedButton6), DBEdit25;
    // DBCheckBox1 Show in POS; DBImage1, BtnPicture, Edit1 "Add new
    // Serial/IMEI", DBGrid2 the serials, BtnDeleteSerial; BtnAddItem,
    // BtnSave, BtnCancel, BtnExit.
    // "All Items": Edit2 name and Edit3 barcode boxes, DBGrid1, Edit4-5 total
    // quantity and cost, BtnPrint, BtnNTPrint, BtnPriceList, CheckBox1-4,
    // BtnExport, BtnDeleteItem, BtnExit2.
    // "Items - Catagory": Edit6 search, DBGrid3 categories, DBGrid4 their
    // items, Edit7-10 totals, CheckBox5-6, Edit11, BtnCatPrint,
    // BtnCatPrintNT, BtnCatTotal, BtnCatPriceList, BtnCatPictures, BtnExit3.
    // "Manufacture": Edit12 search, DBGrid5, DBGrid6, Edit13-14 totals,
    // CheckBox7, BtnManDetails, BtnManShort, BtnExit4.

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
    // The menu's "Item File": the items read again, shown modally only with
    // the right to them.
    MenuOpening fromMainMenu() override;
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
