#pragma once

#include "ui/documentscreen.h"

#include "possale.h"
#include "ui_invoicecash.h"

#include <functional>
#include <memory>
#include <optional>

class DatasetModel;
class QTimer;

// "VelmoraSoft-POS": the point-of-sale screen of this workstation, on the
// shared sales datasets. Each handler calls `PosSale`.
class TInvoice_Cash : public DocumentScreen, public Ui::TInvoice_Cash {
    Q_OBJECT
public:
    explicit TInvoice_Cash(QWidget* parent = nullptr);
    ~TInvoice_Cash() override;

    PosSale& sale() { return *pos_; }

    // Controls, from invoicecash.ui: DBText1-3 the sale number, date and
    // net amount; Label2 the state; NavFirst..NavLast; Edit6 and
    // SpeedButton3 the sale-number search; DBRadioGroup1 (RadioCash,
    // RadioCredit, RadioCard); SpeedButton5 "X"; Edit2 the barcode box,
    // SpeedButton1 ":::"; Edit7 the item-name box with CheckBox1 "Partial"
    // and its list Panel14/DBGrid2; Edit5 quantity, Sprice price; DBGrid1
    // the lines; DBCtrlGrid1 the quick tiles; DBEdit1 the customer, BitBtn6
    // "C&ustomer   " (the party list as picker), BitBtn14 "Add New
    // Customer"; DBEdit2-4 discount, VAT, profit; GroupBox2 "Check Item
    // Details" (ButtonedEdit1, DBEdit5-9, SpeedButton6 save, BitBtn15
    // "More.."); BitBtn1 "F1: New", BitBtn4 "F2:&Save", BitBtn8 "F10:Print",
    // BitBtn2 "&Del One", BitBtn3 "Del &All", BitBtn7 "Sea&rch", BitBtn9
    // "Search Inv", BitBtn10 "Edit Inv", BitBtn11 "New Item", BitBtn13 the
    // keyboard switch, BitBtn12 "E&xit"; GroupBox1 the payment box
    // (DBEdit10-13, Edit3 "Cash", Edit4 "Return ", BitBtn5 "Save/Print",
    // BitBtn16 "Cancel"); TouchKeyboard1 the on-screen keypad.

    // Shown by the sales search, the summary or the day book: on the sale
    // current in `Sales_Main`.
    void showOnCurrentSale();

    void BitBtn1Click();      // F1: New
    void BitBtn4Click();      // F2:&Save
    void BitBtn5Click();      // Save/Print
    void BitBtn8Click();      // F10:Print
    void BitBtn10Click();     // Edit Inv
    void SpeedButton1Click();  // :::
    void Edit2KeyPress();     // Enter in the barcode box
    void Edit5KeyPress();
    void SpriceKeyPress();

    // "Edit Inv" asks the password here; tests answer it.
    std::function<std::optional<QString>()> askPassword;
    // Where Save/Print and F10 send the receipt; tests write PDF files.
    std::function<void(const QString& cash, const QString& change)> printReceipt;
    std::function<void()> reprintReceipt;

protected:
    // Shown from the main menu: this workstation's sales at the latest,
    // maximized and modal.
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void refresh() override;

private:
    void showPayment(bool on);
    void updateChange();
    void backToBarcode();
    void showItem(const QString& barcode);
    void addFromList();

    std::unique_ptr<PosSale> pos_;
    DatasetModel* tiles_ = nullptr;
    DatasetModel* items_ = nullptr;
    QTimer* itemPause_ = nullptr;
    qint64 shownItem_ = 0;  // the item in "Check Item Details"
};
