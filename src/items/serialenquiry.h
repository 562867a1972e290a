#pragma once

#include "dataset.h"
#include "labels.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class Connection;

// Where a serial/IMEI number came from and where it went.
namespace SerialEnquiry {

// "Retrive": the purchase that brought the number in and the sale that took
// it out; a side the number never passed leaves its fields null.
struct Trace {
    QVariant purchase;  // Purchase_Main_Id
    bool purchaseTaxFree = false;  // the purchase is an invoice of the tax-free book
    QString supplier;
    QDateTime purchaseDate;
    QVariant cost;      // the purchased serial's CostPrice
    QVariant sale;      // Sales_Main_Id
    bool saleTaxFree = false;  // the sale is an invoice of the tax-free book
    QString customer;
    QDateTime saleDate;
    QVariant salePrice; // the sales line's Unit_Prince
};
Trace retrieve(Connection& c, const QString& number);

// Every document the number passed through, oldest first.
struct Passage {
    QString document;  // "Opening Stock", "Purchase", "Purchase Return", "Sales", "Sales NT", "Sales Return"
    qint64 number = 0;
    QDateTime date;
    QString party;
};
QList<Passage> passages(Connection& c, const QString& number);

} // namespace SerialEnquiry

// What the label projects are given for each label.
namespace LabelData {

// An item's label: "company", "name", "price" ("Price " and the sales
// price) and "barcode", the item code the label encodes.
LabelValues item(const QString& company, const QString& name, double salesPrice, const QVariant& itemCode);

// A serial's label: "company" and "remarks" (the price) only when the
// workstation prints them, "itemname" and "barcode" (the number).
LabelValues serial(const QString& company, const QString& itemName, const QString& price, const QString& number,
                   bool printCompany, bool printPrice);

// One serial of a caller's list, as its label prints it.
struct SerialRow {
    QString number;
    QString itemName;
    double price = 0;
};

// The price as the boxes and labels show it: money's two decimals ("80.00").
QString price(double value);

// What "Print" of the serial label screen prints: with "Print All" a label
// for every serial of the caller's list (the boxes' company kept), else one
// label from the boxes as the user left them.
struct SerialBoxes {
    QString company, itemName, number, price;
};
QList<LabelValues> serialSheet(const SerialBoxes& boxes, bool all, const QList<SerialRow>& rows, bool printCompany,
                               bool printPrice);

// The label definition a workstation setting names, or the default one of
// that name in the working folder when the setting is empty.
QString labelFile(const QString& configured, const QString& fallback);

} // namespace LabelData

class DataModule;

// The enquiry screen's two lists: the items (a cursor of its own over
// `Stock`, so no other screen's view moves) and the serials in stock
// (`StockSubAll`).
class SerialEnquiryLists {
public:
    explicit SerialEnquiryLists(DataModule& dm);

    Dataset items;
    Dataset& serials();

    // On showing: both lists read again, without filters.
    void open();
    // "Item Search": items whose name contains the text; empty, every item.
    void filterItems(const QString& typed);
    // Clicking an item: its serials.
    void itemClicked();
    // "Serial/IMEI Search": serials whose number contains the text, the item
    // list moved to the first one's item; empty, every serial.
    void filterSerials(const QString& typed);
    // "Retrive": the serial list narrowed to the number, and its trace.
    SerialEnquiry::Trace retrieve(const QString& number);
    // A number or cost typed after "Edit" stored (closing, Enter).
    void storeEdit();
    // The listed serials with their items' names and sales prices.
    QList<LabelData::SerialRow> listed();

private:
    DataModule& dm_;
};
