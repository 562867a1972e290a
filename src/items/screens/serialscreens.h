#pragma once

#include "serialenquiry.h"
#include "ui/screen.h"
#include "ui_barcodelabels.h"
#include "ui_serialimeiprint.h"
#include "ui_serialimeisearch.h"

#include <functional>
#include <memory>

class DatasetModel;

// The serial label screen: one label per serial number, for the purchase
// screen ("Pur"), the opening stock screen ("Env") and the serial enquiry
// ("SS"), the caller code in the hidden `Sec`.
class TSerialIMEIPrint : public Screen, public Ui::TSerialIMEIPrint {
    Q_OBJECT
public:
    explicit TSerialIMEIPrint(QWidget* parent = nullptr);

    // Controls, from serialimeiprint.ui: Edit1 "Company", Edit2 "Item Name",
    // Edit3 "Serial/IMEI", Edit4 "Price", CheckBox1 "Print All", CheckBox2
    // "Preview", BitBtn1 "Print", BitBtn2 "Exit", Sec the caller code.

    using SerialList = std::function<QList<LabelData::SerialRow>()>;
    // Before showing it: the boxes and the caller's whole list, for "Print All".
    void fillFor(const QString& callerCode, const LabelData::SerialBoxes& boxes, SerialList list);
    // The labels "Print" would print now.
    QList<LabelValues> labels();

    void BitBtn1Click();

private:
    SerialList list_;
};

// The serial enquiry "Serial/IMEI Search": the serials in stock by item, and
// for one number the purchase that brought it in and the sale that took it out.
class TSerialImeiSearch : public Screen, public Ui::TSerialImeiSearch {
    Q_OBJECT
public:
    explicit TSerialImeiSearch(QWidget* parent = nullptr);
    ~TSerialImeiSearch() override;

    // Controls, from serialimeisearch.ui: Edit1 "Item Search", DBGrid1 the
    // items, Edit2 "Serial/IMEI Search", DBGrid2 the serials with Label10
    // their count, BitBtn4 "Edit", Edit3 "IMEI/Serial" and BitBtn1 "Retrive",
    // the read-only boxes Supplier, PurchaseNo ("Purchase #"), PurchaseDate,
    // CostPrice, Customer, SalesNo ("Sales #"), SalesDate, SalePrice;
    // BitBtn2 "Goto Purchase", BitBtn3 "Goto Sales", BitBtn5 "Print Label",
    // BitBtn6 "Print List", SpeedButton1 printing the items, DBGrid3 every
    // document the number passed through, BitBtn7 "Exit".

    void BitBtn1Click();  // "Retrive"
    // The enquiry on a number another screen holds, as if typed into
    // "IMEI/Serial" and retrieved; an empty number only shows the lists.
    void retrieve(const QString& number);
    void BitBtn2Click();  // "Goto Purchase"
    void BitBtn3Click();  // "Goto Sales"
    void BitBtn4Click();  // "Edit"
    void BitBtn5Click();  // "Print Label"
    void BitBtn6Click();  // "Print List"

protected:
    // Chosen again while shown: the lists are read again, as showing reads them.
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;

private:
    void clearTrace();
    void countSerials();
    std::unique_ptr<SerialEnquiryLists> lists_;
    DatasetModel* items_ = nullptr;
    DatasetModel* serials_ = nullptr;
    bool saleTaxFree_ = false;  // "Sales #" is a tax-free invoice
    bool purchaseTaxFree_ = false;  // "Purchase #" is a tax-free invoice
};

// The item label and barcode change screen "Barcode".
class TBarcodelabels : public Screen, public Ui::TBarcodelabels {
    Q_OBJECT
public:
    explicit TBarcodelabels(QWidget* parent = nullptr);
    ~TBarcodelabels() override;

    // Controls, from barcodelabels.ui: Edit1 the name search, Edit2 the
    // barcode search, DBGrid1 the items, Label1 the note, BitBtn1 "Print",
    // GroupBox1 "Change " with Edit3 "New Barcode", Edit4 "Item Name" and
    // BitBtn2 "Change"; BitBtn3 "Exit"; CheckBox1 "Preview".

    void BitBtn1Click();  // "Print"
    void BitBtn2Click();  // "Change"
    void BitBtn3Click();  // "Exit"
    void itemClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Dataset> list_;  // the items, a cursor of its own
    DatasetModel* items_ = nullptr;
};
