#pragma once

#include "invoiceprint.h"
#include "salesinvoice.h"
#include "ui/documentscreen.h"
#include "ui/scanburst.h"

#include <memory>

namespace Ui {
class TSales;
}
class DatasetModel;
class DropPanel;
class QLineEdit;
class QTimer;

// The sales invoice screen "Sales Invoice": the header of the current
// invoice of `Sales_Main`, its lines, the customer, item, serial and account
// panels. Every handler hands the work to SalesInvoice. Built on the
// tax-free book it is "Sales NT" (TSalesNt).
class TSales : public DocumentScreen {
    Q_OBJECT
public:
    explicit TSales(QWidget* parent = nullptr, SalesBook book = SalesBook::Taxed);
    ~TSales() override;

    SalesInvoice& logic() { return *logic_; }

    // Screens that open an invoice (the item search's sales history) make it
    // current on `Sales_Main` first; it is shown with the cost prices.
    void showInvoice();

    // Buttons and keys.
    void BitBtn2Click();   // F1 new invoice
    void Button1Click();   // F2 save and post
    void BitBtn10Click();  // F3 customer search
    void BitBtn3Click();   // F12 exit
    void BitBtn1Click();   // "Cash Invoice"
    void Button2Click();   // "&Del One"
    void BitBtn13Click();  // "Show All Invoice"
    void BitBtn17Click();  // "Change Store"
    void DBGrid3DblClick();  // the account of the customer list becomes the customer
    void DBGrid5DblClick();  // the item of the item panel onto a line
    void Image4Click();      // the hidden serial number onto the current line
    void Edit10KeyPress();   // Enter in the serial box
    void Button4Click();     // F10 print
    void BitBtn20Click();    // "Delivery Note"
    void BitBtn5Click();     // "Stock Issuing"
    void Button5Click();     // "&Edit Invoice": the password box
    void Button11Click();    // "Edit" of the password box: un-posting
    void Button12Click();    // "Exit" of the password box
    void BitBtn6Click();     // "Del All"
    void Label44Click();     // "Replace with Selected" of the item panel
    void BitBtn4Click();     // "Create &Item": the quick item dialog
    void Button3Click();     // "Stock Inquiry": the item search
    void BitBtn23Click();    // "Paper Print Type": the layout chooser
    void BitBtn22Click();    // "Send Invoice": shows or hides the "Send to" panel
    // The "Send to" panel.
    void SpeedButton1Click();  // "X"
    void BtnPDFClick();        // "PDF File"
    void BtrnPDFPrintClick();  // "PDF Print"
    void BitBtn14Click();      // "Email"
    void Button10Click();      // "WhatsApp"
    void BitBtn7Click();       // "Sales Invioce to Excel"
    void BitBtn21Click();      // "Packing list to Excel"
    void showStorePicker();  // "Select Store" of a line
    void showNewCustomer();  // "Add New Customer": the new-party dialog

    // Commands whose windows belong to parts of the program not built yet;
    // they do nothing and their controls stay disabled.
    void BitBtn18Click();   // "Import  Quotation"
    void Button6Click();    // "Inv. Search": sales search window
    void showCostCenterPicker();  // "Cost Center" of a line
    void showSalesmanPicker();    // click on the salesman name
    void showSerialEnquiry();     // the button beside the serial box

    // The item list follows the item search box once typing pauses this
    // long: a scanner types a whole barcode faster and ends it with Enter,
    // so its burst runs no search per character.
    static constexpr int ItemSearchPauseMs = 50;

protected:
    // The main window's "Sales Invoice" command: this workstation's invoices
    // at the last one, the print switches from the workstation, then shown.
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;
    void refresh() override;

private:
    SalesBooks::Datasets books() const;
    bool taxFree() const;
    void leaveOutOfTaxFreeBook();
    void bind();
    void FormShow();
    bool FormClose();  // false: the screen stays open
    void filterItemList();
    void flushItemSearch();
    void refreshItemBox();
    void applyState();
    void storeHeaderBox(QLineEdit* box, const QString& field);
    void focusQtyColumn();
    void dropCustomerPanel();
    void gridEnter(bool backwards, bool typed = false);
    void hidePasswordBox();
    InvoicePrintOptions printOptions() const;
    // Files the panel wrote are shown in the desktop's program for them.
    void openFile(const QString& path);
    void showGridMenu(const QPoint& at);
    void typeAhead(QLineEdit* box, DropPanel& panel, QSize size, bool (SalesInvoice::*filter)(const QString&));
    bool linesKey(QKeyEvent* key);
    void addScanned(const QString& code);

    std::unique_ptr<Ui::TSales> ui;
    std::unique_ptr<SalesInvoice> logic_;
    DatasetModel* linesModel_ = nullptr;
    DropPanel* customerPanel_ = nullptr;
    DropPanel* itemPanel_ = nullptr;
    DropPanel* serialPanel_ = nullptr;
    DropPanel* accountPanel_ = nullptr;
    DropPanel* passwordBox_ = nullptr;
    QTimer* itemSearchPause_ = nullptr;
    ScanBurst scans_;
    bool costShown_ = true;
};

// "Sales NT": the sales invoice screen on the tax-free book (`Sales_MainNT`,
// `Qty2`, journal code "SIN").
class TSalesNt : public TSales {
    Q_OBJECT
public:
    explicit TSalesNt(QWidget* parent = nullptr) : TSales(parent, SalesBook::TaxFree) {}
};
