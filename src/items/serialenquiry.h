#pragma once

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
    QString supplier;
    QDateTime purchaseDate;
    QVariant cost;      // the purchased serial's CostPrice
    QVariant sale;      // Sales_Main_Id
    QString customer;
    QDateTime saleDate;
    QVariant salePrice; // the sales line's Unit_Prince
};
Trace retrieve(Connection& c, const QString& number);

// Every document the number passed through, oldest first.
struct Passage {
    QString document;  // "Opening Stock", "Purchase", "Purchase Return", "Sales", "Sales Return"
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

} // namespace LabelData
