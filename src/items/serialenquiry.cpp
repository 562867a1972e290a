/*
 * Follows a serial number through the purchase, sales, return and opening stock tables, builds the
 * values printed on labels, and keeps the item and serial lists of the enquiry. The SerialEnquiry
 * functions query the connection directly and do not depend on what the lists show.
 * SerialEnquiryLists narrows two datasets by filter: its own `items`, and a serial dataset that
 * belongs to the data module, so filters, cursor and edits made there are shared with its other
 * users. The rows that listed() collects have the form serialSheet() takes.
 */
#include "serialenquiry.h"

#include "connection.h"
#include "datamodule.h"
#include "filter.h"
#include "fieldtype.h"
#include "format.h"
#include "ruleutil.h"

#include <algorithm>

namespace {

// The condition contains the placeholder that the trimmed number fills in both serial queries of
// retrieve().
QString matchNumber(Connection& c, const QString& column)
{
    return RuleUtil::textEquals(c, column);
}

// Values of a plain query carry no field type, so they are converted as a DateTime field's would
// be; the trace and the sorting of passages rely on the same conversion.
QDateTime dateOf(const QVariant& v)
{
    return toFieldValue(FieldType::DateTime, v).toDateTime();
}

} // namespace

namespace SerialEnquiry {

// Looks up the purchase and the sale independently, so a number that was only bought or only sold
// still fills its half. Whatever is not found keeps the default of Trace.
Trace retrieve(Connection& c, const QString& number)
{
    Trace t;
    const QString n = number.trimmed();
    if (const auto bought = RuleUtil::firstRow(
            c, QStringLiteral("SELECT {PurchaseMainId}, {CostPrice}, {TaxFree} FROM {StockSubPurchase} WHERE %1 "
                              "ORDER BY {Lineno} DESC")
                   .arg(matchNumber(c, QStringLiteral("productid"))),
            {n}, 3)) {
        // Set before the invoice is looked up, so the cost is known even when its header is not
        // found.
        t.cost = bought->at(1);
        // The row's book says whose invoice its number is.
        const bool taxFree = bought->at(2).toInt() == 1;
        t.purchaseTaxFree = taxFree;
        if (const auto h = RuleUtil::firstRow(c, QStringLiteral("SELECT {Purchase_Main_Id}, {Suplier_Name}, {Date} "
                                                                "FROM {%1} WHERE {Purchase_Main_Id} = ?")
                                                     .arg(taxFree ? QStringLiteral("Purchase_MainNT") : QStringLiteral("Purchase_Main")),
                                              {bought->at(0)}, 3)) {
            t.purchase = h->at(0);
            t.supplier = h->at(1).toString();
            t.purchaseDate = dateOf(h->at(2));
        }
    }
    if (const auto sold = RuleUtil::firstRow(
            c, QStringLiteral("SELECT {SalesMainId}, {SalesDetailId}, {TaxFree} FROM {StockSubSales} WHERE %1 "
                              "ORDER BY {Lineno} DESC")
                   .arg(matchNumber(c, QStringLiteral("productid"))),
            {n}, 3)) {
        // The row's book says whose invoice and line its numbers are.
        const bool taxFree = sold->at(2).toInt() == 1;
        // Header and line table must come from the same book, since the ids in the serial row
        // refer to that book alone. A null TaxFree converts to 0 and so means the taxed book, as
        // COALESCE does in passages().
        const QString header = taxFree ? QStringLiteral("Sales_MainNT") : QStringLiteral("Sales_Main");
        const QString lines = taxFree ? QStringLiteral("Sales_DetialNT") : QStringLiteral("Sales_Detial");
        if (const auto h = RuleUtil::firstRow(c, QStringLiteral("SELECT {Sales_Main_Id}, {Costumer_Name}, {Date} "
                                                                "FROM {%1} WHERE {Sales_Main_Id} = ?").arg(header),
                                              {sold->at(0)}, 3)) {
            t.sale = h->at(0);
            t.saleTaxFree = taxFree;
            t.customer = h->at(1).toString();
            t.saleDate = dateOf(h->at(2));
            // The line is matched by its own id and the invoice's. If there is none, invoice,
            // customer and date still stand and only the price stays unset.
            if (const auto line = RuleUtil::firstRow(c, QStringLiteral("SELECT {Unit_Prince} FROM {%1} "
                                                                       "WHERE {Sales_id} = ? AND {Sales_Main_Id} = ?")
                                                            .arg(lines),
                                                     {sold->at(1), sold->at(0)}, 1))
                t.salePrice = line->at(0);
        }
    }
    return t;
}

// Runs one query for each kind of document and merges the results by date. The inner join yields
// one passage per matching serial row, so a number entered twice in a document appears twice, and
// a serial row without its header is left out.
QList<Passage> passages(Connection& c, const QString& number)
{
    // These names are inserted into the SQL text itself, so they must stay fixed literals; only
    // the serial number is bound as a parameter.
    struct Source {
        const char* document;
        const char* serials;
        const char* link;
        const char* header;
        const char* key;
        const char* party;  // nullptr: none
        const char* rows;   // which rows of the serial table are the document's; nullptr: all
    };
    static const Source sources[] = {
        {"Opening Stock", "StockSubInventory", "InventoryMainId", "Enventorymain", "Enverntoryid", nullptr, nullptr},
        // The two purchase books share one serial table too.
        {"Purchase", "StockSubPurchase", "PurchaseMainId", "Purchase_Main", "Purchase_Main_Id", "Suplier_Name",
         "COALESCE(x.{TaxFree}, 0) <> 1"},
        {"Purchase NT", "StockSubPurchase", "PurchaseMainId", "Purchase_MainNT", "Purchase_Main_Id", "Suplier_Name",
         "x.{TaxFree} = 1"},
        {"Purchase Return", "StockSubPReturn", "PRMainId", "Purchase_Main_Return", "Purchase_Main_Return_Id", "Suplier_Name",
         nullptr},
        // The two sales books share one serial table; older rows are taxed.
        {"Sales", "StockSubSales", "SalesMainId", "Sales_Main", "Sales_Main_Id", "Costumer_Name", "COALESCE(x.{TaxFree}, 0) <> 1"},
        {"Sales NT", "StockSubSales", "SalesMainId", "Sales_MainNT", "Sales_Main_Id", "Costumer_Name", "x.{TaxFree} = 1"},
        {"Sales Return", "StockSubSReturn", "SRMainId", "Sales_Main_Return", "Sales_Main_Return_ID", "Costumer_Name", nullptr},
    };
    QList<Passage> out;
    for (const Source& s : sources) {
        // A document without a party selects NULL, which keeps the result at three columns so that
        // r[2] exists and becomes an empty string.
        const QString party = s.party ? QStringLiteral("h.{%1}").arg(QLatin1String(s.party)) : QStringLiteral("NULL");
        // For "Sales NT" this reads Sales_Main_Id, Date and Costumer_Name from Sales_MainNT,
        // joined to StockSubSales on SalesMainId, for rows whose productid equals the number in
        // any letter case and whose TaxFree is 1.
        const auto rows = RuleUtil::allRows(
            c,
            QStringLiteral("SELECT h.{%1}, h.{Date}, %2 FROM {%3} h JOIN {%4} x ON x.{%5} = h.{%1} WHERE %6")
                .arg(QLatin1String(s.key), party, QLatin1String(s.header), QLatin1String(s.serials),
                     QLatin1String(s.link),
                     c.dialect().compareTextCaseInsensitive(QStringLiteral("x.") + c.quote(QStringLiteral("productid")),
                                                            QStringLiteral("="), QStringLiteral("?"))
                         + (s.rows ? QStringLiteral(" AND ") + QLatin1String(s.rows) : QString())),
            {number.trimmed()}, 3);
        for (const QVariantList& r : rows)
            out << Passage{QLatin1String(s.document), r[0].toLongLong(), dateOf(r[1]), r[2].toString()};
    }
    // Stable, so documents with equal dates keep the order of `sources`: a purchase and a sale at
    // the same moment list the purchase first.
    std::stable_sort(out.begin(), out.end(), [](const Passage& a, const Passage& b) { return a.date < b.date; });
    return out;
}

} // namespace SerialEnquiry

namespace LabelData {

LabelValues item(const QString& company, const QString& name, double salesPrice, const QVariant& itemCode)
{
    return {{QStringLiteral("company"), company},
            {QStringLiteral("name"), name},
            {QStringLiteral("price"), QStringLiteral("Price ") + price(salesPrice)},
            {QStringLiteral("barcode"), itemCode.toString()}};
}

// Here `price` is finished text and hides the function of that name; no "Price " is put before it
// as in item(). A switched-off company or price keeps its key with an empty value, so the set of
// keys is the same for every label.
LabelValues serial(const QString& company, const QString& itemName, const QString& price, const QString& number,
                   bool printCompany, bool printPrice)
{
    return {{QStringLiteral("company"), printCompany ? company : QString()},
            {QStringLiteral("itemname"), itemName},
            {QStringLiteral("remarks"), printPrice ? price : QString()},
            {QStringLiteral("barcode"), number}};
}

QString price(double value)
{
    return formatMoney(value);
}

// Without `all` the result is one label made from the boxes and `rows` is ignored. With it each
// row gives a label in list order, the company still coming from the boxes, and no rows give an
// empty list.
QList<LabelValues> serialSheet(const SerialBoxes& boxes, bool all, const QList<SerialRow>& rows, bool printCompany,
                               bool printPrice)
{
    if (!all)
        return {serial(boxes.company, boxes.itemName, boxes.price, boxes.number, printCompany, printPrice)};
    QList<LabelValues> out;
    for (const SerialRow& r : rows)
        out << serial(boxes.company, r.itemName, price(r.price), r.number, printCompany, printPrice);
    return out;
}

// A setting of blanks alone counts as not set; otherwise it is returned without its outer blanks,
// while the fallback is returned as given.
QString labelFile(const QString& configured, const QString& fallback)
{
    return configured.trimmed().isEmpty() ? fallback : configured.trimmed();
}

} // namespace LabelData

// ------------------------------------------------------------ the enquiry's lists


SerialEnquiryLists::SerialEnquiryLists(DataModule& dm) : items(&dm.VaredizovADO, QStringLiteral("SerialEnquiryItems")), dm_(dm)
{
    items.setTableName(QStringLiteral("Stock"));
    items.setOrder(QStringLiteral("Lineno"));
    items.setReadOnly(true);
}

Dataset& SerialEnquiryLists::serials()
{
    return dm_.StockSubAll;
}

namespace {

// An empty filter switches filtering off and shows all rows. The filter is set before opening, so
// a closed dataset opens already narrowed; an open one is not reopened.
void narrow(Dataset& ds, const QString& filter)
{
    ds.setFilter(filter);
    ds.setFiltered(!filter.isEmpty());
    if (!ds.isActive())
        ds.open();
}

} // namespace

// narrow() clears the filters but does not reopen an open dataset, so each is closed and opened
// again to read its rows afresh.
void SerialEnquiryLists::open()
{
    narrow(items, {});
    items.close();
    items.open();
    narrow(serials(), {});
    serials().close();
    serials().open();
}

void SerialEnquiryLists::filterItems(const QString& typed)
{
    narrow(items, typed.isEmpty() ? QString() : FilterText::contains(QStringLiteral("Arabic_Name"), typed));
}

void SerialEnquiryLists::itemClicked()
{
    // Without a current item there is no barcode to go by, and the serial list stays as it was.
    if (!items.isActive() || items.isEmpty())
        return;
    narrow(serials(), QStringLiteral("barcode = ") + FilterText::quoted(items.field(QStringLiteral("Barcode")).asString()));
}

void SerialEnquiryLists::filterSerials(const QString& typed)
{
    if (typed.isEmpty()) {
        narrow(serials(), {});
        return;
    }
    narrow(serials(), FilterText::contains(QStringLiteral("ProductId"), typed));
    if (!serials().isEmpty()) {
        // An earlier item search could be hiding the serial's item, so that filter is lifted
        // before locate() looks for it. When no serial matches, the item list is left untouched.
        narrow(items, {});
        items.locate(QStringLiteral("Barcode"), serials().field(QStringLiteral("barcode")).value(), Dataset::CaseInsensitive);
    }
}

// Narrows the visible list to exactly this number, unlike the partial match of filterSerials(),
// and then takes the trace from the database.
SerialEnquiry::Trace SerialEnquiryLists::retrieve(const QString& number)
{
    narrow(serials(), QStringLiteral("ProductId = ") + FilterText::quoted(number.trimmed()));
    return SerialEnquiry::retrieve(dm_.VaredizovADO, number);
}

// Does nothing when no edit is pending. If post() fails, the edit is cancelled and its changes are
// lost, so the shared dataset is not left in an edit state.
void SerialEnquiryLists::storeEdit()
{
    Dataset& ss = serials();
    if (ss.isActive() && ss.state() != DatasetState::Browse && !ss.post())
        ss.cancel();
}

QList<LabelData::SerialRow> SerialEnquiryLists::listed()
{
    QList<LabelData::SerialRow> rows;
    Dataset& ss = serials();
    if (!ss.isActive())
        return rows;
    // Reads by row number instead of stepping the cursor, with one item lookup per row. A serial
    // whose barcode finds no item is kept with an empty name and price 0.0, so three serials
    // always give three rows.
    for (int row = 0; row < ss.recordCount(); ++row) {
        const QString barcode = ss.valueAt(row, QStringLiteral("barcode")).toString();
        const auto item = RuleUtil::itemByBarcode(dm_.VaredizovADO, barcode, {QStringLiteral("Arabic_Name"), QStringLiteral("Sales_Price")});
        rows.push_back({ss.valueAt(row, QStringLiteral("ProductId")).toString(), item ? item->at(0).toString() : QString(),
                        item ? RuleUtil::num(item->at(1)) : 0.0});
    }
    return rows;
}
