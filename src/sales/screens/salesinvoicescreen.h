#pragma once

#include "invoiceprint.h"
#include "salesinvoice.h"
#include "ui/messageboxprompter.h"

#include <QWidget>
#include <memory>

class DBImage;
class DatasetModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

// The sales invoice screen "Sales Invoice": the header of the current
// invoice of `Sales_Main`, its lines, the customer, item, serial and account
// panels. Every handler hands the work to SalesInvoice.
class TSales : public QWidget {
    Q_OBJECT
public:
    explicit TSales(QWidget* parent = nullptr);
    ~TSales() override;

    SalesInvoice& logic() { return *logic_; }
    // Messages go to message boxes unless one is given here (tests).
    void setPrompter(Prompter& prompter);

    // The main window's "Sales Invoice" command: this workstation's invoices
    // at the last one, the print switches from the workstation, then shown.
    void showFromMainMenu();
    // Screens that open an invoice (the item search's sales history) make it
    // current on `Sales_Main` first; it is shown with the cost prices.
    void showInvoice();
    // Where F10 and the two notes send their pages: as the layout says
    // (preview or printer) unless told otherwise, e.g. a PDF file in tests.
    void setPrintOutput(InvoiceOutput output, const QString& target = {});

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
    void showStorePicker();  // "Select Store" of a line

    // Commands whose windows belong to parts of the program not built yet;
    // they do nothing and their controls stay disabled.
    void BitBtn18Click();   // "Import  Quotation"
    void Button6Click();    // "Inv. Search": sales search window
    void BitBtn22Click();   // "Send Invoice"
    void showCostCenterPicker();  // "Cost Center" of a line
    void showSalesmanPicker();    // click on the salesman name
    void showSerialEnquiry();     // the button beside the serial box
    void showNewCustomer();       // "Add New Customer"

    // Key preview: every key pressed in this window passes here first.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void FormShow();
    void FormClose();
    void refreshHeader();
    void refreshItemBox();
    void applyState();
    void storeHeaderBox(QLineEdit* box, const QString& field);
    void focusQtyColumn();
    void gridEnter(bool backwards);
    void hidePasswordBox();
    void showGridMenu(const QPoint& at);
    template <class Fn>
    void guarded(Fn fn);
    Prompter& prompter();

    template <class W>
    W* child(const char* name) const;

    // The logic talks to whichever prompter is set now.
    class Forward : public Prompter {
    public:
        Prompter* to = nullptr;
        void info(const QString& text) override { to->info(text); }
        bool confirm(const QString& text) override { return to->confirm(text); }
        void error(const QString& text) override { to->error(text); }
    };
    MessageBoxPrompter boxes_{this};
    Forward forward_;
    std::unique_ptr<SalesInvoice> logic_;
    DatasetModel* linesModel_ = nullptr;
    bool costShown_ = true;
    InvoiceOutput printOutput_ = InvoiceOutput::AsLayout;
    QString printTarget_;
};
