#include "inventorydocument.h"

#include "connection.h"
#include "connections.h"
#include "datamodule.h"
#include "filter.h"
#include "itemfile.h"
#include "fieldtype.h"
#include "openingstock.h"
#include "prompter.h"
#include "ruleutil.h"
#include "writtentogether.h"

namespace {

QString s(const char* text)
{
    return QString::fromLatin1(text);
}

bool editing(Dataset& ds)
{
    return ds.isActive() && ds.state() != DatasetState::Browse;
}

} // namespace

InventoryDocument::InventoryDocument(DataModule& dm, Prompter& prompter)
    : itemChoices(&dm.VaredizovADO, s("InventoryItemChoices")), dm_(dm), prompter_(prompter)
{
    itemChoices.setTableName(s("Stock"));
    itemChoices.setOrder(s("Lineno"));
    itemChoices.setReadOnly(true);
}

bool InventoryDocument::filterItemsByBarcode(const QString& typed)
{
    return ItemFilter::showMatches(itemChoices, typed, FilterText::contains(s("barcode"), typed));
}

bool InventoryDocument::filterItemsByName(const QString& typed)
{
    return ItemFilter::showMatches(itemChoices, typed, FilterText::contains(s("Arabic_Name"), typed));
}

void InventoryDocument::listAllItems()
{
    itemChoices.setFiltered(false);
    itemChoices.close();
    itemChoices.open();
}

QString InventoryDocument::chosenBarcode()
{
    return itemChoices.isActive() && !itemChoices.isEmpty() ? itemChoices.field(s("Barcode")).asString() : QString();
}

Dataset& InventoryDocument::header()
{
    return dm_.Enventory_Main;
}

Dataset& InventoryDocument::lines()
{
    Dataset& l = dm_.Enventory_Detaisl;
    if (!l.isActive())
        l.open();
    return l;
}

Dataset& InventoryDocument::serials()
{
    Dataset& ss = dm_.StockSubInventory;
    if (!ss.isActive())
        ss.open();
    return ss;
}

bool InventoryDocument::hasDocument()
{
    return header().isActive() && !header().isEmpty() && header().state() != DatasetState::Insert;
}

qint64 InventoryDocument::current()
{
    return hasDocument() ? header().field(s("Enverntoryid")).asInteger() : 0;
}

bool InventoryDocument::closed()
{
    return !hasDocument() || OpeningStock::isClosed(*header().connection(), current());
}

bool InventoryDocument::storesKept()
{
    return RuleUtil::currentValue(dm_.Company, s("stores")).toBool();
}

// A failure rolls the database back; the cursors are read again, on the
// document and the line the user was on, so the screen shows what is stored.
template <class Fn>
auto InventoryDocument::written(Fn fn)
{
    const qint64 doc = current();
    const QVariant line = lines().isEmpty() ? QVariant() : lines().field(s("lineno")).value();
    // The serials' cursor is opened only when it is read again.
    return writtenTogether(*header().connection(), {&dm_.StockSubInventory, &lines(), &header()}, fn, [&] {
        header().refresh();
        header().locate(s("Enverntoryid"), doc);
        lines().refresh();
        if (!line.isNull())
            lines().locate(s("lineno"), line);
        serials().refresh();
    });
}

qint64 InventoryDocument::newDocument()
{
    Dataset& h = header();
    if (!h.isActive())
        h.open();
    if (editing(h))
        h.post();
    h.insert();
    h.field(s("Date")).setValue(QDate::currentDate().startOfDay());
    h.field(s("StoreId")).setValue(0);
    h.field(s("StoreName")).setValue(QString());
    h.field(s("save")).setValue(0);
    h.post();
    return current();
}

void InventoryDocument::ensureDocument()
{
    if (!header().isActive())
        header().open();
    if (header().isEmpty())
        newDocument();
}

InventoryDocument::Added InventoryDocument::addLine(const QString& barcode)
{
    if (closed())
        return Added::Stopped;
    if (editing(header()))
        header().post();
    if (storesKept() && header().field(s("StoreId")).asInteger() <= 0) {
        prompter_.info(s("Please select Store"));
        return Added::Refused;
    }
    static const QStringList columns{s("Sub_Catagory_id"), s("Arabic_Name"), s("Main_Catagory_id"), s("VAT"),
                                     s("Unit_Id"),         s("menufacturer_id"), s("menufacturer_name"),
                                     s("Unit_Prince"),     s("Sales_Price"),  s("wholesaleprice"),
                                     s("location"),        s("sub1"),         s("sub2"), s("Barcode")};
    const auto item = barcode.trimmed().isEmpty()
                          ? std::nullopt
                          : RuleUtil::itemByBarcode(*header().connection(), barcode.trimmed(), columns);
    if (!item) {
        prompter_.info(s("Item Not found"));
        return Added::NotFound;
    }
    static const char* const into[] = {"Sub_Catatory_id", "Description",       "Main_catagory_id", "VAT",
                                       "unit_id",         "menufactuere_id",   "menufacturer_name", "Cost_Price",
                                       "Sales_Price",     "wholesalepeice",    "location",          "sub1",
                                       "sub2",            "barcode"};
    Dataset& l = lines();
    if (editing(l))
        l.post();
    l.insert();
    for (int i = 0; i < columns.size(); ++i)
        l.field(s(into[i])).setValue(item->at(i));
    l.field(s("Qty")).setValue(0.0);
    if (!l.post()) {
        l.cancel();
        return Added::Stopped;
    }
    return Added::Added;
}

int InventoryDocument::lineSerials()
{
    return serials().recordCount();
}

void InventoryDocument::storeLineQty()
{
    Dataset& l = lines();
    l.edit();
    l.field(s("Qty")).setValue(double(lineSerials()));
    if (!l.post())
        l.cancel();
}

InventoryDocument::Added InventoryDocument::addSerial(const QString& typed)
{
    const QString number = typed.trimmed();
    if (number.isEmpty() || closed())
        return Added::Stopped;
    Dataset& l = lines();
    if (editing(l))
        l.post();
    if (l.isEmpty()) {
        prompter_.info(s("There is no Item Inserted"));
        return Added::Refused;
    }
    Dataset& ss = serials();
    for (int row = 0; row < ss.recordCount(); ++row)
        if (ss.valueAt(row, s("productid")).toString().compare(number, Qt::CaseInsensitive) == 0) {
            prompter_.info(s("Allrady inserted"));
            return Added::Refused;
        }
    return written([&] {
        ss.insert();
        ss.field(s("barcode")).setValue(l.field(s("barcode")).value());
        ss.field(s("productid")).setValue(number);
        ss.field(s("InventoryMainId")).setValue(current());
        ss.field(s("InventoryDetailID")).setValue(l.field(s("lineno")).value());
        if (!ss.post()) {
            ss.cancel();
            return Added::Stopped;
        }
        storeLineQty();
        return Added::Added;
    });
}

bool InventoryDocument::deleteSerial()
{
    if (closed() || lines().isEmpty() || serials().isEmpty())
        return false;
    return written([&] {
        serials().remove();
        storeLineQty();
        return true;
    });
}

bool InventoryDocument::deleteLine()
{
    if (closed() || lines().isEmpty())
        return false;
    if (!prompter_.confirm(s("Are you sure to delete")))
        return false;
    return written([&] {
        Dataset& ss = serials();
        while (!ss.isEmpty()) {
            ss.first();
            ss.remove();
        }
        lines().remove();
        return true;
    });
}

int InventoryDocument::importSerials(const QString& folder)
{
    if (closed())
        return 0;
    int added = 0;
    for (const QString& number : Connections::serialWorkbookNumbers(dm_, folder)) {
        if (addSerial(number) != Added::Added)
            break;
        ++added;
    }
    return added;
}

void InventoryDocument::storeLine()
{
    Dataset& l = lines();
    if (!editing(l))
        return;
    if (closed()) {
        l.cancel();
        return;
    }
    if (!l.post())
        l.cancel();
}

bool InventoryDocument::findByBarcode(const QString& barcode)
{
    if (!hasDocument() || !lines().locate(s("barcode"), barcode.trimmed(), Dataset::CaseInsensitive)) {
        prompter_.info(s("Item not found"));
        return false;
    }
    return true;
}

bool InventoryDocument::findByItemCode(const QString& code)
{
    bool ok = false;
    const qint64 item = code.trimmed().toLongLong(&ok);
    if (hasDocument() && ok && lines().locate(s("Sub_Catatory_id"), item)) {
        prompter_.info(s("item found"));
        return true;
    }
    prompter_.info(s("Item Not  found"));
    return false;
}

namespace InventoryTotals {

QList<Row> between(Connection& c, const QDate& from, const QDate& to)
{
    const Dialect& d = c.dialect();
    const QList<QVariantList> rows = RuleUtil::allRows(
        c,
        QStringLiteral("SELECT h.{Enverntoryid}, h.{Date}, h.{StoreName}, "
                       "SUM(COALESCE(l.{Qty}, 0)), SUM(COALESCE(l.{Qty}, 0) * COALESCE(l.{Cost_Price}, 0)) "
                       "FROM {Enventorymain} h LEFT JOIN {Enventorydetails} l ON l.{Enventorymain} = h.{Enverntoryid} "
                       "WHERE h.{Date} >= ? AND h.{Date} < ? "
                       "GROUP BY h.{Enverntoryid}, h.{Date}, h.{StoreName} ORDER BY h.{Enverntoryid}"),
        {d.toDatabase(FieldType::DateTime, from.startOfDay()), d.toDatabase(FieldType::DateTime, to.addDays(1).startOfDay())},
        5);
    QList<Row> out;
    for (const QVariantList& r : rows)
        out.push_back({r[0].toLongLong(), toFieldValue(FieldType::DateTime, r[1]).toDateTime(), r[2].toString(),
                       RuleUtil::num(r[3]), RuleUtil::num(r[4])});
    return out;
}

} // namespace InventoryTotals

// ------------------------------------------------------------ search in all documents

InventoryLineSearch::InventoryLineSearch(DataModule& dm)
    : lines(&dm.VaredizovADO, s("InventoryLineSearch")), items(&dm.VaredizovADO, s("InventoryLineSearchItems")),
      headers(&dm.VaredizovADO, s("InventoryLineSearchHeaders"))
{
    items.setTableName(s("Stock"));
    headers.setTableName(s("Enventorymain"));
    lines.setTableName(s("Enventorydetails"));
    lines.setOrder(s("Enventorymain"));
    lines.addLookupField(s("ItemName"), FieldType::Text, s("Sub_Catatory_id"), &items, s("Sub_Catagory_id"), s("Arabic_Name"));
    lines.addLookupField(s("DocDate"), FieldType::DateTime, s("Enventorymain"), &headers, s("Enverntoryid"), s("Date"));
    lines.addLookupField(s("DocStore"), FieldType::Integer, s("Enventorymain"), &headers, s("Enverntoryid"), s("StoreId"));
    for (Dataset* ds : {&lines, &items, &headers})
        ds->setReadOnly(true);
}

void InventoryLineSearch::open()
{
    for (Dataset* ds : {&items, &headers, &lines}) {
        ds->close();
        ds->open();
    }
}

void InventoryLineSearch::filterByBarcode(const QString& typed)
{
    ItemFilter::contains(lines, s("barcode"), typed);
}

void InventoryLineSearch::filterByName(const QString& typed)
{
    ItemFilter::contains(lines, s("Description"), typed);
}
