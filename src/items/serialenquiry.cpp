#include "serialenquiry.h"

#include "connection.h"
#include "fieldtype.h"
#include "ruleutil.h"

#include <algorithm>

namespace {

QString matchNumber(Connection& c, const QString& column)
{
    return RuleUtil::textEquals(c, column);
}

QDateTime dateOf(const QVariant& v)
{
    return toFieldValue(FieldType::DateTime, v).toDateTime();
}

} // namespace

namespace SerialEnquiry {

Trace retrieve(Connection& c, const QString& number)
{
    Trace t;
    const QString n = number.trimmed();
    if (const auto bought = RuleUtil::firstRow(
            c, QStringLiteral("SELECT {PurchaseMainId}, {CostPrice} FROM {StockSubPurchase} WHERE %1 ORDER BY {Lineno} DESC")
                   .arg(matchNumber(c, QStringLiteral("productid"))),
            {n}, 2)) {
        t.cost = bought->at(1);
        if (const auto h = RuleUtil::firstRow(c, QStringLiteral("SELECT {Purchase_Main_Id}, {Suplier_Name}, {Date} "
                                                                "FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"),
                                              {bought->at(0)}, 3)) {
            t.purchase = h->at(0);
            t.supplier = h->at(1).toString();
            t.purchaseDate = dateOf(h->at(2));
        }
    }
    if (const auto sold = RuleUtil::firstRow(
            c, QStringLiteral("SELECT {SalesMainId}, {SalesDetailId} FROM {StockSubSales} WHERE %1 ORDER BY {Lineno} DESC")
                   .arg(matchNumber(c, QStringLiteral("productid"))),
            {n}, 2)) {
        if (const auto h = RuleUtil::firstRow(c, QStringLiteral("SELECT {Sales_Main_Id}, {Costumer_Name}, {Date} "
                                                                "FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"),
                                              {sold->at(0)}, 3)) {
            t.sale = h->at(0);
            t.customer = h->at(1).toString();
            t.saleDate = dateOf(h->at(2));
            if (const auto line = RuleUtil::firstRow(c, QStringLiteral("SELECT {Unit_Prince} FROM {Sales_Detial} "
                                                                       "WHERE {Sales_id} = ?"),
                                                     {sold->at(1)}, 1))
                t.salePrice = line->at(0);
        }
    }
    return t;
}

QList<Passage> passages(Connection& c, const QString& number)
{
    struct Source {
        const char* document;
        const char* serials;
        const char* link;
        const char* header;
        const char* key;
        const char* party;  // nullptr: none
    };
    static const Source sources[] = {
        {"Opening Stock", "StockSubInventory", "InventoryMainId", "Enventorymain", "Enverntoryid", nullptr},
        {"Purchase", "StockSubPurchase", "PurchaseMainId", "Purchase_Main", "Purchase_Main_Id", "Suplier_Name"},
        {"Purchase Return", "StockSubPReturn", "PRMainId", "Purchase_Main_Return", "Purchase_Main_Return_Id", "Suplier_Name"},
        {"Sales", "StockSubSales", "SalesMainId", "Sales_Main", "Sales_Main_Id", "Costumer_Name"},
        {"Sales Return", "StockSubSReturn", "SRMainId", "Sales_Main_Return", "Sales_Main_Return_ID", "Costumer_Name"},
    };
    QList<Passage> out;
    for (const Source& s : sources) {
        const QString party = s.party ? QStringLiteral("h.{%1}").arg(QLatin1String(s.party)) : QStringLiteral("NULL");
        const auto rows = RuleUtil::allRows(
            c,
            QStringLiteral("SELECT h.{%1}, h.{Date}, %2 FROM {%3} h JOIN {%4} x ON x.{%5} = h.{%1} WHERE %6")
                .arg(QLatin1String(s.key), party, QLatin1String(s.header), QLatin1String(s.serials),
                     QLatin1String(s.link),
                     c.dialect().compareTextCaseInsensitive(QStringLiteral("x.") + c.quote(QStringLiteral("productid")),
                                                            QStringLiteral("="), QStringLiteral("?"))),
            {number.trimmed()}, 3);
        for (const QVariantList& r : rows)
            out << Passage{QLatin1String(s.document), r[0].toLongLong(), dateOf(r[1]), r[2].toString()};
    }
    std::stable_sort(out.begin(), out.end(), [](const Passage& a, const Passage& b) { return a.date < b.date; });
    return out;
}

} // namespace SerialEnquiry

namespace LabelData {

LabelValues item(const QString& company, const QString& name, double salesPrice, const QVariant& itemCode)
{
    return {{QStringLiteral("company"), company},
            {QStringLiteral("name"), name},
            {QStringLiteral("price"), QStringLiteral("Price ") + QString::number(salesPrice)},
            {QStringLiteral("barcode"), itemCode.toString()}};
}

LabelValues serial(const QString& company, const QString& itemName, const QString& price, const QString& number,
                   bool printCompany, bool printPrice)
{
    return {{QStringLiteral("company"), printCompany ? company : QString()},
            {QStringLiteral("itemname"), itemName},
            {QStringLiteral("remarks"), printPrice ? price : QString()},
            {QStringLiteral("barcode"), number}};
}

} // namespace LabelData
