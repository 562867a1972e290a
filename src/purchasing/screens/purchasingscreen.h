#pragma once

#include "purchaseinvoice.h"
#include "screens/purchasewindow.h"
#include "ui_purchasing.h"

#include <functional>
#include <memory>

class QTimer;

// The purchase invoice screen "Purchase Invoice": the current invoice of
// `Purchase_Main`, its lines and the serial numbers of the current line.
// Every handler hands the work to PurchaseInvoice.
class TPurchasing : public PurchaseWindow<Ui::TPurchasing> {
    Q_OBJECT
public:
    explicit TPurchasing(QWidget* parent = nullptr, PurchaseBook book = PurchaseBook::Taxed);
    ~TPurchasing() override;

    PurchaseInvoice& logic() { return *logic_; }

    // Controls, from purchasing.ui: Panel3 the header (DBEdit19 "Ref No",
    // DBEdit2 "Date", DBEdit32 "Entry Date", DBEdit1 "Supplier Invoice #",
    // BitBtn15 "F3:Supplier   ", BitBtn12 "X", DBEdit20 the supplier,
    // DBEdit21-24 phone, address, TRN and remarks, DBEdit25 the account,
    // DBEdit26/27 "User Name" and "Edit by", DBRadioGroup1 the payment,
    // DBRadioGroup2 "Vat Type", DBLookupComboBox1 the stores with BitBtn17
    // "Select Store"); Edit3 the item search with DBGrid4 its list,
    // ButtonedEdit1 the expense box with DBGrid7 its accounts, Edit2 the
    // serial box with Image1 and PnlSerial (DBGrid2, BitBtn5 "Delete",
    // BitBtn9 "X"), BtnCost "Cost Center"; DBGrid1 the lines; Panel7 the
    // current line's item; PageControl1 "Purchase/Orders" (DBGrid5
    // purchases, a double click choosing the line's store; DBGrid6 orders);
    // the totals
    // DBEdit10-17; GroupBox3 with DBEdit18 "Cost", Edit5 and BitBtn19
    // "Discount %", Discount and BitBtn20 "Discount Amount"; GroupBox1 the
    // payment box (DBEdit28-31, DBEdit33, BitBtn8 "Save", BitBtn16 "Cancel");
    // Panel4 the buttons.

    // Other screens make an invoice current on `Purchase_Main` first.
    void showInvoice(QWidget* opener = nullptr);  // in front of `opener` when one is given

    void BitBtn4Click();   // F1 "F1:New Purchase"
    void BitBtn2Click();   // F2 "F2:Save"
    void BitBtn13Click();  // F4 "F4:Create Item"
    void BitBtn1Click();   // F10 "F10:Print"
    void BitBtn18Click();  // "Import"
    void BitBtn8Click();   // "Save" of the payment box: posting
    void BitBtn11Click();  // "Edit Invoice"
    void BitBtn19Click();  // "Discount %"
    void BitBtn20Click();  // "Discount Amount"
    void BtnCostClick();   // "Cost Center"
    void Image1Click();    // the serial box's number onto the current line
    void BitBtn5Click();   // serial "Delete"
    void BtnSerialImportClick();  // serial "Import": "SerialIMEI.xls"
    void BitBtn6Click();   // serial "Label"
    // The line store picker for the current line: the grid's "Select Store",
    // a double click on an earlier purchase, Enter past the price when the
    // company asks for stores.
    void chooseLineStore();
    // Where the serial import reads "SerialIMEI.xls"; the working folder by default.
    void setSerialFolder(const QString& folder) { serialFolder_ = folder; }
    void addChosenItem();  // the item list's item onto a line
    void addChosenAccount();  // the account list's account onto a line
    void addTypedBarcode();   // Enter in the item search box

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;
    void refresh() override;

private:
    PurchaseBooks::Datasets sets() const;
    QString callerCode() const;
    void showTaxFree();
    void gridEnter(bool backwards);
    void showGridMenu(const QPoint& at);
    bool duplicateStops();
    void toQtyOfCurrentLine();

    std::unique_ptr<PurchaseInvoice> logic_;
    QTimer* itemPause_ = nullptr;
    bool searchLeft_ = false;
    QString serialFolder_;
};

// "Purchase NT": the same screen on the tax-free book. It has no VAT, no
// print, no purchase list and no discount tools; its cost centre and import
// work on the tax-free invoice ("PurNT").
class TPurchasingNt : public TPurchasing {
    Q_OBJECT
public:
    explicit TPurchasingNt(QWidget* parent = nullptr) : TPurchasing(parent, PurchaseBook::TaxFree) {}
};

// The purchase invoice screens, created on first use and kept to the end.
TPurchasing& purchasing();
TPurchasingNt& purchasingNT();
