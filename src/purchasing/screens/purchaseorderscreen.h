#pragma once

#include "purchaseorder.h"
#include "screens/purchasewindow.h"
#include "ui/screen.h"
#include "ui_purchaseorder.h"
#include "ui_purchaseorderlist.h"

#include <memory>

// The purchase order screen "Purchase Order": the current order of `PO_MAIN`
// and its lines. Every handler hands the work to PurchaseOrder.
class TPurchaseOrder : public PurchaseWindow<Ui::TPurchaseOrder> {
    Q_OBJECT
public:
    explicit TPurchaseOrder(QWidget* parent = nullptr);
    ~TPurchaseOrder() override;

    PurchaseOrder& logic() { return *logic_; }

    // Controls, from purchaseorder.ui: Panel3 the header (DBEdit19 "Ref No",
    // DBEdit2 "Date", DBEdit32 "Delivery Date", DBEdit1 "Supplier Quotaion #",
    // BitBtn15 "F3:Supplier   ", DBEdit20 the supplier, BitBtn12 "X", DBEdit25
    // the account, DBEdit21-24 phone, TRN, address and remarks, DBEdit26/27
    // "User Name" and "Edit by", DBRadioGroup1 the payment, DBRadioGroup2
    // "Vat Type", DBLookupComboBox1 the stores with BitBtn17 "Select Store");
    // Edit3 the barcode box, Edit1 the name box, ItemPanel with DBGrid4 the
    // item list, BtnStock "Stock Enquity", BitBtn13 "Create Item", BitBtn21
    // "Required Stock  List", BitBtn18 "Import"; DBGrid1 the lines;
    // PageControl1 "Purchase/Orders" (DBGrid5 purchases, DBGrid6 orders);
    // Panel7 the current line's item; the totals DBEdit10-17; GroupBox2
    // "Search" (Edit6, Edit7, the navigator); Panel4 the buttons.

    void BitBtn4Click();   // F1 "F1:New Purchase"
    void BitBtn2Click();   // F2 "Recived"
    void BitBtn1Click();   // F10 "F10:Print"
    void BitBtn25Click();  // "Purchase Orders List"
    void BitBtn22Click();  // "Send"
    void BitBtn13Click();  // "Create Item"
    void BitBtn21Click();  // "Required Stock  List"
    void BitBtn18Click();  // "Import" ("PO")
    void addTypedBarcode();  // Enter in the barcode box

protected:
    void showEvent(QShowEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;
    void refresh() override;

private:
    std::unique_ptr<PurchaseOrder> logic_;
};

// "PurchaseOrderList": every order, stays on top; a row moves the order
// screen to its order.
class TPurchaseOrderList : public Screen, public Ui::TPurchaseOrderList {
    Q_OBJECT
public:
    explicit TPurchaseOrderList(QWidget* parent = nullptr);

    // Controls, from purchaseorderlist.ui: DBGrid1 the orders, BitBtn1 "&Exit".

    // Shown in front of the order screen, on its order.
    void showFor(TPurchaseOrder& screen);

private:
    PurchaseOrder* order_ = nullptr;
};

// The screens, created on first use and kept to the end.
TPurchaseOrder& purchaseOrder();
TPurchaseOrderList& purchaseOrderList();
