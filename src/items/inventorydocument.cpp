/*
 * Runs the opening stock document on the data module's shared header, line and serial datasets, on
 * top of the general `Document`. A line is copied from an item found by barcode and starts with
 * quantity 0; serial numbers added under it then set its quantity, and `updateStock` finally
 * closes the document into stock. The editing methods ask `closed` first, so a closed document is
 * left alone. Pending edits are stored before a step that depends on them. `InventoryTotals` reads
 * by its own query and `InventoryLineSearch` by read-only datasets of its own, so neither moves
 * the document's cursors.
 */
#include "inventorydocument.h"

#include "connection.h"
#include "connections.h"
#include "datamodule.h"
#include "filter.h"
#include "itemfile.h"
#include "fieldtype.h"
#include "latin1.h"
#include "openingstock.h"
#include "prompter.h"
#include "ruleutil.h"
#include "writtentogether.h"

DocumentShape InventoryDocument::shapeOf(DataModule& dm)
{
    // Tells `Document` how the three tables hang together. A serial row carries two links,
    // `InventoryDetailID` to its line and `InventoryMainId` to the document, and `addSerial` has
    // to fill both.
    return {.header = dm.Enventory_Main,
            .lines = dm.Enventory_Detaisl,
            .serials = &dm.StockSubInventory,
            .key = s("Enverntoryid"),
            .lineKey = s("lineno"),
            .lineLink = s("Enventorymain"),
            .serialLink = s("InventoryDetailID"),
            .postedFlag = s("save"),
            .noun = s("Opening Stock"),
            .serialOwner = s("InventoryMainId")};
}

InventoryDocument::InventoryDocument(DataModule& dm, Prompter& prompter) : Document(prompter, shapeOf(dm)), dm_(dm) {}

void InventoryDocument::listAllItems()
{
    // The search is stopped before its filter is lifted, and closing and opening then read the
    // items anew.
    itemSearch.stop();
    itemChoices.setFiltered(false);
    itemChoices.close();
    itemChoices.open();
}

QString InventoryDocument::chosenBarcode()
{
    // The search is finished before the row is read, so the barcode belongs to the list as last
    // typed. A closed list or one without a match gives an empty string.
    itemSearch.finish();
    return itemChoices.isActive() && !itemChoices.isEmpty() ? itemChoices.field(s("Barcode")).asString() : QString();
}

void InventoryDocument::showing()
{
    // Ordered by key so that `last` below lands on the document with the highest number.
    header().setOrder(s("Enverntoryid"));
    for (Dataset* ds : {&header(), &lines(), &serials(), &dm_.BranchStockSub})
        if (!ds->isActive())
            ds->open();
    header().last();
}

void InventoryDocument::closing()
{
    storeLine();
    // Items made from here show in the screens reading the second cursor.
    dm_.Stock2.close();
    dm_.Stock2.open();
}

bool InventoryDocument::closed() const
{
    // No document counts as closed, so one test stops the editing methods in both cases.
    return current() == 0 || OpeningStock::isClosed(db(), current());
}

bool InventoryDocument::storesKept()
{
    return RuleUtil::currentValue(dm_.Company, s("stores")).toBool();
}

qint64 InventoryDocument::newInventory()
{
    if (!header().isActive())
        header().open();
    // `save` is the posted flag, so 0 starts the document open. `StoreId` 0 means no store yet,
    // which `addLine` refuses while the company keeps stores.
    return newDocument([](Dataset& h) {
        set(h, "Date", QDate::currentDate().startOfDay());
        set(h, "StoreId", 0);
        set(h, "StoreName", QString());
        set(h, "save", 0);
    });
}

void InventoryDocument::readyForNewItem()
{
    dm_.Stock.setFiltered(false);
    if (!header().isActive())
        header().open();
    // A new item needs a document to go into, so one is started when there is none.
    if (header().isEmpty())
        newInventory();
}

InventoryDocument::Added InventoryDocument::addLine(const QString& barcode)
{
    if (closed())
        return Added::Stopped;
    // Stored first so that a store just picked on the screen is part of the header before it is
    // tested and a line is added.
    storeHeader();
    if (storesKept() && header().field(s("StoreId")).asInteger() <= 0) {
        prompter_.info(s("Please select Store"));
        return Added::Refused;
    }
    // Runs in step with `into` below: entry 7 copies the item's `Unit_Prince` into the line's
    // `Cost_Price`. Both lists hold 14 names, and a change to one needs the same change in the
    // other.
    static const QStringList columns{s("Sub_Catagory_id"), s("Arabic_Name"), s("Main_Catagory_id"), s("VAT"),
                                     s("Unit_Id"),         s("menufacturer_id"), s("menufacturer_name"),
                                     s("Unit_Prince"),     s("Sales_Price"),  s("wholesaleprice"),
                                     s("location"),        s("sub1"),         s("sub2"), s("Barcode")};
    const auto item = barcode.trimmed().isEmpty() ? std::nullopt
                                                   : RuleUtil::itemByBarcode(db(), barcode.trimmed(), columns);
    if (!item) {
        prompter_.info(s("Item Not found"));
        return Added::NotFound;
    }
    static const char* const into[] = {"Sub_Catatory_id", "Description",       "Main_catagory_id", "VAT",
                                       "unit_id",         "menufactuere_id",   "menufacturer_name", "Cost_Price",
                                       "Sales_Price",     "wholesalepeice",    "location",          "sub1",
                                       "sub2",            "barcode"};
    // The base version is enough, since `closed` was tested above. It stores the line being edited
    // before the insert moves off it.
    Document::storeLine();
    Dataset& l = lines();
    l.insert();
    for (int i = 0; i < columns.size(); ++i)
        set(l, into[i], item->at(i));
    set(l, "Qty", 0.0);
    // A refused post is cancelled, so no half-filled row stays behind.
    if (!l.post()) {
        l.cancel();
        return Added::Stopped;
    }
    return Added::Added;
}

InventoryDocument::Added InventoryDocument::addSerial(const QString& typed)
{
    const QString number = typed.trimmed();
    if (number.isEmpty() || closed())
        return Added::Stopped;
    // The line must be stored before its `lineno` is used as the serial's link.
    Document::storeLine();
    Dataset& l = lines();
    if (l.isEmpty()) {
        prompter_.info(s("There is no Item Inserted"));
        return Added::Refused;
    }
    Dataset& ss = serials();
    // Letter case is ignored, so "abc1" is refused when "ABC1" is among the rows of `serials`.
    for (int row = 0; row < ss.recordCount(); ++row)
        if (ss.valueAt(row, s("productid")).toString().compare(number, Qt::CaseInsensitive) == 0) {
            prompter_.info(s("Allrady inserted"));
            return Added::Refused;
        }
    // The serial and the line's new quantity belong to one write. The quantity is worked out after
    // the post, so that the new serial counts.
    return written([&] {
        ss.insert();
        set(ss, "barcode", l.field(s("barcode")).value());
        set(ss, "productid", number);
        set(ss, "InventoryMainId", current());
        set(ss, "InventoryDetailID", l.field(s("lineno")).value());
        if (!ss.post()) {
            ss.cancel();
            return Added::Stopped;
        }
        lineQtyFromSerials();
        return Added::Added;
    });
}

bool InventoryDocument::deleteSerial()
{
    if (closed() || lines().isEmpty() || serials().isEmpty())
        return false;
    // Removed first and recounted second, so the quantity no longer includes the deleted serial.
    return written([&] {
        serials().remove();
        lineQtyFromSerials();
        return true;
    });
}

bool InventoryDocument::deleteLine()
{
    if (closed() || lines().isEmpty())
        return false;
    // Asked after the checks, so the user is not questioned about a line that could not be
    // deleted. Declining gives false.
    if (!prompter_.confirm(s("Are you sure to delete")))
        return false;
    written([&] { removeLine(); });
    return true;
}

int InventoryDocument::importSerials(const QString& folder)
{
    if (closed())
        return 0;
    int added = 0;
    // Stops at the first number not added: A1, A2, A1, A3 adds two and never tries A3. The numbers
    // before it stay, and the count returned covers just those.
    for (const QString& number : Connections::serialWorkbookNumbers(dm_, folder)) {
        if (addSerial(number) != Added::Added)
            break;
        ++added;
    }
    return added;
}

void InventoryDocument::storeLine()
{
    if (!editing(lines()))
        return;
    // The document may have been closed while the line was in edit, so the change is dropped
    // instead of stored.
    if (closed()) {
        lines().cancel();
        return;
    }
    Document::storeLine();
}

OpeningStock::CloseResult InventoryDocument::updateStock()
{
    // The line in edit must be in the database before the check and the closing read it there.
    storeLine();
    const qint64 doc = current();
    if (doc == 0)
        return OpeningStock::CloseResult::Stopped;
    // The user is pointed at a line that may have been forgotten before the question.
    if (const auto line = OpeningStock::lineToCheck(db(), doc))
        lines().locate(s("lineno"), *line);
    const OpeningStock::CloseResult result = OpeningStock::updateStock(db(), doc, prompter_);
    // Any other result leaves the cursors and the item file as they are.
    if (result != OpeningStock::CloseResult::Closed)
        return result;
    // The lines' "Stock Qty" shows the quantities just added.
    standOn(doc);
    dm_.Stock.close();
    dm_.Stock.open();
    return result;
}

bool InventoryDocument::findByBarcode(const QString& barcode)
{
    if (current() == 0 || !lines().locate(s("barcode"), barcode.trimmed(), Dataset::CaseInsensitive)) {
        prompter_.info(s("Item not found"));
        return false;
    }
    return true;
}

bool InventoryDocument::findByItemCode(const QString& code)
{
    bool ok = false;
    // Text that is not a whole number, such as "12a", leaves `ok` false and ends in the not found
    // message.
    const qint64 item = code.trimmed().toLongLong(&ok);
    if (current() != 0 && ok && lines().locate(s("Sub_Catatory_id"), item)) {
        prompter_.info(s("item found"));
        return true;
    }
    prompter_.info(s("Item Not  found"));
    return false;
}

bool InventoryDocument::standItemFileOnLine()
{
    const QString barcode = RuleUtil::currentValue(lines(), s("barcode")).toString();
    if (barcode.isEmpty())
        return false;
    Dataset& items = dm_.Stock;
    // An item hidden by a filter could not be located, so the filter goes first.
    items.setFiltered(false);
    if (!items.isActive())
        items.open();
    return items.locate(s("Barcode"), barcode, Dataset::CaseInsensitive);
}

namespace InventoryTotals {

QList<Row> between(Connection& c, const QDate& from, const QDate& to)
{
    const Dialect& d = c.dialect();
    // The left join keeps documents without lines, and `COALESCE` turns their missing amounts into
    // 0. Lines of 3 at cost 10 and 2 at cost 5 give quantity 5 and value 40. The end is the start
    // of the day after `to`, exclusive: for 1 to 31 March everything before 1 April 00:00 counts,
    // including times late on the 31st.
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
    // The lines store just keys, so the item name, document date and store are looked up in the
    // two helper datasets.
    lines.addLookupField(s("ItemName"), FieldType::Text, s("Sub_Catatory_id"), &items, s("Sub_Catagory_id"), s("Arabic_Name"));
    lines.addLookupField(s("DocDate"), FieldType::DateTime, s("Enventorymain"), &headers, s("Enverntoryid"), s("Date"));
    lines.addLookupField(s("DocStore"), FieldType::Integer, s("Enventorymain"), &headers, s("Enverntoryid"), s("StoreId"));
    for (Dataset* ds : {&lines, &items, &headers})
        ds->setReadOnly(true);
}

void InventoryLineSearch::open()
{
    // The lookup datasets are opened before the lines that draw on them, and closing first makes a
    // repeated call read fresh rows.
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
    // Searches the description stored on the line, not the `ItemName` looked up from the item
    // file, so a later renaming of the item does not change what is found.
    ItemFilter::contains(lines, s("Description"), typed);
}
