#include "item_rules.h"

#include "datamodule.h"
#include "postedguard.h"
#include "dberror.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"
#include "rights.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <cstdlib>
#include <vector>

namespace {

QString normalised(const Field& f)
{
    return f.asString().toUpper().trimmed();
}

void normalise(Dataset& ds, const QString& name)
{
    Field& f = ds.field(name);
    if (!f.isNull())
        f.setValue(normalised(f));
}

// The quantity of an item held by one store, read from the table itself so
// that another screen's filter or position on `Branch_Stock` cannot hide the
// row; null when the store has no row for the item.
QVariant storeQuantity(DataModule& dm, const QVariant& storeId, const QVariant& barcode)
{
    Connection& c = dm.VaredizovADO;
    const Dialect& d = c.dialect();
    QStringList conds;
    QVariantList params;
    if (storeId.isNull()) {
        conds << QStringLiteral("{branchid} IS NULL");
    } else {
        conds << QStringLiteral("{branchid} = ?");
        params << d.toDatabase(FieldType::Integer, storeId);
    }
    if (barcode.isNull()) {
        conds << QStringLiteral("{Barcode} IS NULL");
    } else {
        conds << RuleUtil::textEquals(c, QStringLiteral("Barcode"));
        params << d.toDatabase(FieldType::Text, barcode);
    }
    const QString sql = QStringLiteral("SELECT {Lineno}, {Qty} FROM {Branch_stock} WHERE %1 ORDER BY {Lineno}")
                            .arg(conds.join(QStringLiteral(" AND ")));
    const auto row = RuleUtil::firstRow(c, sql, params, 2);
    if (!row)
        return {};
    const QVariant& qty = row->at(1);
    // A row whose quantity was never written holds nothing.
    return qty.isNull() ? QVariant(0.0) : QVariant(qty.toDouble());
}

// The quantity promised on quotations not yet invoiced for each barcode (0
// when there is none, or no barcode), read from the table itself in one
// statement for all of them: a grid asks it for a window of rows at once,
// and no other screen's cursor on the quotation lines is moved or filtered.
std::vector<QVariant> quantitiesOnOrder(Connection& c, const std::vector<QVariant>& barcodes)
{
    std::vector<QVariant> out(barcodes.size(), QVariant(0.0));
    std::vector<int> column(barcodes.size(), -1);
    QHash<QString, int> asked;
    QVariantList params;
    for (size_t i = 0; i < barcodes.size(); ++i) {
        if (barcodes[i].isNull())
            continue;
        const QString barcode = barcodes[i].toString();
        auto it = asked.find(barcode);
        if (it == asked.end()) {
            it = asked.insert(barcode, static_cast<int>(params.size()));
            params << barcode;
        }
        column[i] = it.value();
    }
    if (params.isEmpty())
        return out;
    // One grouped join over the asked barcodes: a scalar subquery per barcode
    // made the server plan and start a hundred subplans for each window of
    // rows (tens of milliseconds a key typed into a search). An unmarked line
    // is not invoiced.
    QStringList rows;
    for (qsizetype i = 0; i < params.size(); ++i)
        rows << QStringLiteral("(%1, ?)").arg(i);
    const QString sql = QStringLiteral("SELECT v.column1, COALESCE(SUM(d.{Qty}), 0) FROM (VALUES %1) AS v "
                                       "LEFT JOIN {Deman_Detail} d ON %2 "
                                       "AND (d.{invoiced} <> 1 OR d.{invoiced} IS NULL) GROUP BY v.column1")
                            .arg(rows.join(QStringLiteral(", ")),
                                 c.dialect().compareTextCaseInsensitive(QStringLiteral("d.{Barcode}"), QStringLiteral("="),
                                                                        QStringLiteral("v.column2")));
    std::vector<QVariant> read(static_cast<size_t>(params.size()));
    c.readRows(c.dialect().expandNames(sql), params, 2, [&read](std::vector<QVariant>& v) {
        const qsizetype at = v[0].toLongLong();
        if (at >= 0 && static_cast<size_t>(at) < read.size())
            read[static_cast<size_t>(at)] = v[1];
    });
    for (size_t i = 0; i < barcodes.size(); ++i)
        if (column[i] >= 0)
            out[i] = RuleUtil::num(read[static_cast<size_t>(column[i])]);
    return out;
}

void addQuantityOnOrder(Dataset& items)
{
    items.addLookupField(QStringLiteral("QtyOrd"), FieldType::Float, QStringLiteral("Barcode"),
                         [&items](const std::vector<QVariant>& barcodes) {
                             return quantitiesOnOrder(*items.connection(), barcodes);
                         });
}

void StockBeforePost(Dataset& ds)
{
    normalise(ds, QStringLiteral("Barcode"));

    const double markup = ds.field(QStringLiteral("Salespriceper")).asDouble();
    if (markup > 0) {
        const double cost = ds.field(QStringLiteral("Unit_Prince")).asDouble();
        ds.field(QStringLiteral("Sales_Price")).setValue(cost + cost / 100 * markup);
    }

    Field& name = ds.field(QStringLiteral("Sub_Catagory_Name"));
    if (name.asString().isEmpty())
        name.setValue(normalised(ds.field(QStringLiteral("Arabic_Name"))));

    const double level = ds.field(QStringLiteral("lesqty")).asDouble();
    const double qty = ds.field(QStringLiteral("Qty")).asDouble();
    ds.field(QStringLiteral("lesqtydef")).setValue(qty < level ? level - qty : 0.0);

    Field& cost = ds.field(QStringLiteral("Unit_Prince"));
    if (cost.asDouble() < 0)
        cost.setValue(0.0);

    QString printed = name.asString();
    if (ds.field(QStringLiteral("SpeShowinItemName")).asBool())
        printed += QLatin1Char(' ') + ds.field(QStringLiteral("specification")).asString();
    if (ds.field(QStringLiteral("DimShowinItemName")).asBool())
        printed += QLatin1Char(' ') + ds.field(QStringLiteral("Dimention")).asString();
    ds.field(QStringLiteral("Arabic_Name")).setValue(printed);
}

void StockCalcFields(Dataset& ds)
{
    const double qty = ds.field(QStringLiteral("Qty")).asDouble();
    const double cost = ds.field(QStringLiteral("Unit_Prince")).asDouble();
    ds.field(QStringLiteral("Totalamountpur")).setValue(cost * qty);
    ds.field(QStringLiteral("totalcost")).setValue(cost * qty);
    ds.field(QStringLiteral("Totalsale")).setValue(ds.field(QStringLiteral("Sales_Price")).asDouble() * qty);

    // An item never purchased has no age.
    const QDateTime bought = ds.field(QStringLiteral("Lastpurchasedate")).asDateTime();
    if (bought.isValid())
        ds.field(QStringLiteral("Days")).setValue(std::abs(bought.date().daysTo(QDate::currentDate())));

    const double onOrder = ds.field(QStringLiteral("QtyOrd")).asDouble();
    ds.field(QStringLiteral("QtyNet")).setValue(qty - onOrder);
    ds.field(QStringLiteral("TQty")).setValue(qty + ds.field(QStringLiteral("Qty2")).asDouble());
}

void Stock2CalcFields(Dataset& ds)
{
    const double both = ds.field(QStringLiteral("Qty")).asDouble() + ds.field(QStringLiteral("Qty2")).asDouble();
    ds.field(QStringLiteral("Tqty")).setValue(both);
    ds.field(QStringLiteral("TotalCost")).setValue(both * ds.field(QStringLiteral("Unit_Prince")).asDouble());
}

void Branch_StockBeforePost(Dataset& ds)
{
    normalise(ds, QStringLiteral("Barcode"));
    normalise(ds, QStringLiteral("Arabic_Name"));
    normalise(ds, QStringLiteral("Sub_Catagory_Name"));
}

void Branch_StockCalcFields(Dataset& ds)
{
    ds.field(QStringLiteral("totalamount"))
        .setValue(ds.field(QStringLiteral("Qty")).asDouble() * ds.field(QStringLiteral("Unit_Prince")).asDouble());
}

void Transfer_DetailsBeforePost(Dataset& ds)
{
    DataModule& dm = sdata();
    Dataset& header = dm.Transfer_Main;
    ds.field(QStringLiteral("Branch_ID")).setValue(header.field(QStringLiteral("Branch_ID")).value());
    ds.field(QStringLiteral("storeIdFrom")).setValue(header.field(QStringLiteral("FromId")).value());

    // A store without a row for the item holds nothing, and the transfer's
    // other lines of the item take from the same holding.
    const QVariant held = storeQuantity(dm, ds.field(QStringLiteral("storeIdFrom")).value(),
                                        ds.field(QStringLiteral("barcode")).value());
    Connection& c = dm.VaredizovADO;
    const auto others = RuleUtil::firstRow(
        c,
        QStringLiteral("SELECT COALESCE(SUM({Qty}), 0) FROM {Transfer_Details} WHERE {Transfer_Main_Id} = ? "
                       "AND %1 AND {Transfer_Id} <> ?")
            .arg(RuleUtil::textEquals(c, QStringLiteral("barcode"))),
        {ds.field(QStringLiteral("Transfer_Main_Id")).asInteger(), ds.field(QStringLiteral("barcode")).asString(),
         ds.field(QStringLiteral("Transfer_Id")).isNull() ? qint64(0) : ds.field(QStringLiteral("Transfer_Id")).asInteger()},
        1);
    Field& qty = ds.field(QStringLiteral("Qty"));
    const double wanted = qty.asDouble() + (others ? RuleUtil::num(others->at(0)) : 0.0);
    if (RuleUtil::num(held) < wanted && !Session::hasRight(QStringLiteral("Salesnostock"))) {
        Session::prompter().info(Rights::refusal(QStringLiteral("Qty Not Available"), "Salesnostock"));
        // The line stays open with nothing to move, for the user to correct.
        qty.setValue(0.0);
        throw AbortOperation();
    }
}

void Transfer_DetailsAfterPost(Dataset& ds)
{
    // Read the transfer's lines again so the list shows what was stored.
    const QVariant line = ds.field(QStringLiteral("Transfer_Id")).value();
    ds.close();
    ds.open();
    ds.locate(QStringLiteral("Transfer_Id"), line);
}

void Enventory_MainAfterInsert(Dataset& ds)
{
    ds.field(QStringLiteral("Date")).setValue(QDate::currentDate().startOfDay());
}

void Enventory_MainAfterPost(Dataset& ds)
{
    ds.refresh();
}

// The serial numbers of a closed opening stock document stay as they were
// counted (its header and lines are guarded as posted documents).
bool documentClosed(const QVariant& document)
{
    const auto h = RuleUtil::firstRow(sdata().VaredizovADO,
                                      QStringLiteral("SELECT {save} FROM {Enventorymain} WHERE {Enverntoryid} = ?"),
                                      {document.isNull() ? qint64(0) : document.toLongLong()}, 1);
    return h && h->at(0).toInt() == 1;
}

void StockSubInventoryBeforeChange(Dataset& ds)
{
    if (documentClosed(ds.field(QStringLiteral("InventoryMainId")).value()))
        throw AbortOperation();
}

void Enventory_DetaislBeforePost(Dataset& ds)
{
    // The document's store applies to all its lines.
    Dataset& header = sdata().Enventory_Main;
    ds.field(QStringLiteral("StoreId")).setValue(header.field(QStringLiteral("StoreId")).value());
    ds.field(QStringLiteral("StoreName")).setValue(header.field(QStringLiteral("StoreName")).value());
}

void Enventory_DetaislCalcFields(Dataset& ds)
{
    const double qty = ds.field(QStringLiteral("Qty")).asDouble();
    ds.field(QStringLiteral("ptotal")).setValue(qty * ds.field(QStringLiteral("Cost_Price")).asDouble());
    ds.field(QStringLiteral("stotal")).setValue(qty * ds.field(QStringLiteral("Sales_Price")).asDouble());
}

void Sales_QTYCalcFields(Dataset& ds)
{
    ds.field(QStringLiteral("profit"))
        .setValue(ds.field(QStringLiteral("SumOfQty")).asDouble() * ds.field(QStringLiteral("Expr1")).asDouble());
}

} // namespace

void applyItemStoreRule(Dataset& items)
{
    items.onBeforePost(StockBeforePost);
}

void applyItemCalcFields(Dataset& items)
{
    for (const char* f : {"Totalamountpur", "QtyNet", "totalcost", "Totalsale", "TQty"})
        items.addCalculatedField(QString::fromLatin1(f), FieldType::Float);
    items.addCalculatedField(QStringLiteral("Days"), FieldType::Integer);
    addQuantityOnOrder(items);
    items.onCalcFields(StockCalcFields);
}

void registerItemRules(DataModule& dm)
{
    dm.Stock.onBeforePost(StockBeforePost);
    addQuantityOnOrder(dm.Stock);
    dm.Stock.onCalcFields(StockCalcFields);
    dm.Stock2.onCalcFields(Stock2CalcFields);
    dm.Branch_Stock.onBeforePost(Branch_StockBeforePost);
    dm.Branch_Stock.onCalcFields(Branch_StockCalcFields);
    dm.Transfer_Details.onBeforePost(Transfer_DetailsBeforePost);
    dm.Transfer_Details.onAfterPost(Transfer_DetailsAfterPost);
    dm.Enventory_Main.onAfterInsert(Enventory_MainAfterInsert);
    dm.Enventory_Main.onAfterPost(Enventory_MainAfterPost);
    dm.Enventory_Detaisl.onBeforePost(Enventory_DetaislBeforePost);
    dm.StockSubInventory.onBeforePost(StockSubInventoryBeforeChange);
    dm.StockSubInventory.onBeforeDelete(StockSubInventoryBeforeChange);
    dm.Enventory_Detaisl.onCalcFields(Enventory_DetaislCalcFields);
    dm.Sales_QTY.onCalcFields(Sales_QTYCalcFields);

    // Saved transfers and opening stock change only after they are un-posted.
    const PostedDocument transfer{QStringLiteral("Transfer_Main"), QStringLiteral("Transfer_Main_Id"),
                                  QStringLiteral("Save1"), QStringLiteral("transfer")};
    for (Dataset* ds : {&dm.Transfer_Main, &dm.Transfer_Details, &dm.Transfer_Details1})
        PostedGuard::guard(*ds, transfer, QStringLiteral("Transfer_Main_Id"));
    const PostedDocument opening{QStringLiteral("Enventorymain"), QStringLiteral("Enverntoryid"), QStringLiteral("save"),
                                 QStringLiteral("opening stock")};
    PostedGuard::guard(dm.Enventory_Main, opening, QStringLiteral("Enverntoryid"));
    for (Dataset* ds : {&dm.Enventory_Detaisl, &dm.EnventoryDetails1})
        PostedGuard::guard(*ds, opening, QStringLiteral("Enventorymain"));
}
