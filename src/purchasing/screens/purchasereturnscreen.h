#pragma once

#include "ui/documentscreen.h"

#include "purchasereturn.h"
#include "ui/documentboxes.h"
#include "ui_purchasereturn.h"

#include <memory>

// "Purchase Return": goods sent back to a supplier, their lines and the
// serial numbers of returned serial items; "Save" posts it, "Edit Invoice"
// reopens it, "Print" previews the debit note. The return is the data
// module's current `P_Main_Return` row.
class TPruchase_Return : public DocumentScreen, public Ui::TPruchase_Return {
    Q_OBJECT
public:
    explicit TPruchase_Return(QWidget* parent = nullptr);
    ~TPruchase_Return() override;

    PurchaseReturn& logic() { return *logic_; }

    // Controls, from purchasereturn.ui: Button1 "Creat New"; DBNavigator1
    // (NavFirst, NavPrior, NavNext, NavLast); Edit2 the return number (Enter
    // finds it); the header panel Panel1 with Label2 "Supplier Name" (the
    // party list as its picker), BitBtn5 "X", the payment kind RadioGroup1
    // (RBCash, RBCredit), DBSupRef "Cridet Not Ref #", DBSupInvRef "Purchase
    // Invoice #", BtnCostCenter "Cost Center", Edit5 "Serial/IMEI"; Edit1
    // "Item Code" and Edit3 "Item Name" over the item list DBGrid4
    // (ItemPanel); DBGrid1 the lines; DBGrid2 the current line's serials and
    // BitBtn7 "Delete"; the totals ("Deduction", "Vat", "RoundOff"); BitBtn6
    // "Delete", BitBtn3 "Save", BitBtn4 "Edit Invoice", Button2 "Print", Ex
    // "Exit".

protected:
    void closeEvent(QCloseEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void refresh() override;

private:
    void bind();
    void storeReference(QLineEdit* box, const QString& field);
    void addSerial();
    void showSuppliers();
    void showCostCentres();

    std::unique_ptr<PurchaseReturn> logic_;
    QList<DocumentBox> headerBoxes_;
};

// The purchase return screen, created on first use and kept to the end.
TPruchase_Return& purchaseReturnScreen();
