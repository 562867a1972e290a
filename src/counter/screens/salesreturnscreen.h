#pragma once

#include "ui/documentscreen.h"

#include "salesreturn.h"
#include "ui/documentboxes.h"
#include "ui_salesreturn.h"

#include <memory>

// "Sales Return": a credit note per return, its lines and the serial
// numbers of returned serial items; saving posts it, "Edit Invoice" reopens
// it, "Print" previews the credit note. The return is the data module's
// current `S_Return_Main` row; the screen stays on top of other windows.
class TSales_Return : public DocumentScreen, public Ui::TSales_Return {
    Q_OBJECT
public:
    explicit TSales_Return(QWidget* parent = nullptr);
    ~TSales_Return() override;

    SalesReturn& logic() { return *logic_; }

    // Controls, from salesreturn.ui: BtnNew "Creat New"; Edit2 "Retrive by
    // Sale ID" and BtnRetrive ":::"; Edit5 "Serial/IMEI"; Edit1 "Barcode"
    // and Edit3 "Item Name" over the item list DBGrid4 (ItemPanel); DBGrid1
    // the lines; DBGrid6 the current line's serials and BtnDeleteSerial
    // "Delete Selected"; BtnCustomer "C&ustomer   " (the party list as its
    // picker); BtnCash "X"; DBSalesManName the salesman picker;
    // BtnDeleteOne, BtnDeleteAll, BtnSave, BtnEdit, BtnPrint, BtnExit; the
    // header strip Panel1 and the totals.

protected:
    void showEvent(QShowEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;
    void refresh() override;

private:
    void bind();
    void storeHeaderBox(QLineEdit* box, const QString& field);
    void addSerial();
    void showCustomers();
    void showSalesmanPicker();
    void showCostCenterPicker();

    std::unique_ptr<SalesReturn> logic_;
    QList<DocumentBox> headerBoxes_;
};

// The sales return screen, created on first use and kept to the end.
TSales_Return& salesReturnScreen();
