/*
 * Fills, closes and prints the opening stock document. While it is open, takeStore and addNewItem
 * write through the data module's datasets, so the posting rules of the header and lines apply.
 * updateStock checks the document, asks the user and then lets a Closer set the document's flag
 * and book its lines by direct statements in one transaction. The flag `save` in the table decides
 * whether a document may still change, and isClosed reads it afresh. The report and the export
 * share one column layout.
 */
#include "openingstock.h"
#include "commitcheck.h"

#include "connection.h"
#include "datamodule.h"
#include "dberror.h"
#include "fieldtype.h"
#include "latin1.h"
#include "listreport.h"
#include "output.h"
#include "prompter.h"
#include "ruleutil.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

namespace {

// Writes the fields into the current row and stores it; false when there is none.
bool writeLine(Dataset& line, const QList<std::pair<QString, QVariant>>& values)
{
    // Without a current row an edit would have nothing to write to, so the caller gets false and
    // no field is touched.
    if (!line.isActive() || line.isEmpty())
        return false;
    // A row already being edited or inserted keeps its pending values and is posted together with
    // the new ones.
    if (line.state() == DatasetState::Browse)
        line.edit();
    for (const auto& [field, value] : values)
        line.field(field).setValue(value);
    line.post();
    return true;
}

} // namespace

namespace OpeningStock {

// Posts the header and then each line inside one transaction. An error is thrown on to the caller
// after the datasets have been brought back in step with the tables.
bool takeStore(DataModule& dm, const StoreChoice& store)
{
    // The closed flag is read from the table, not from the header's loaded row, which may be older
    // than a close made on another workstation.
    Dataset& header = dm.Enventory_Main;
    if (!header.isActive() || header.isEmpty()
        || isClosed(*header.connection(), header.field(s("Enverntoryid")).asInteger()))
        return false;
    Dataset& lines = dm.Enventory_Detaisl;
    Connection& c = *header.connection();
    try {
        Transaction tx = c.transaction();
        // The header goes first: the lines copy their store from it, both in the loop below and in
        // their own before-post rule.
        writeLine(header, {{s("StoreId"), store.store}, {s("StoreName"), store.name}});
        if (!lines.isActive())
            lines.open();
        // Controls bound to the lines stay disabled while the loop moves through the rows.
        RuleUtil::ControlsDisabled still(lines);
        for (int row = 0; row < lines.recordCount(); ++row) {
            lines.moveTo(row);
            // The values come from the posted header field, so the lines carry what the header
            // holds rather than the raw choice.
            writeLine(lines, {{s("StoreId"), header.field(s("StoreId")).value()},
                              {s("StoreName"), header.field(s("StoreName")).value()}});
        }
        tx.commit();
    } catch (...) {
        // Nothing was written: show the document as it stands.
        if (header.state() != DatasetState::Browse)
            header.cancel();
        // A line that failed to post is still in edit state, and its pending values must be
        // dropped before the rows are read again.
        if (lines.isActive() && lines.state() != DatasetState::Browse)
            lines.cancel();
        // Leaving the try block has already ended the transaction, but the datasets may still show
        // rows posted within it. Reading them again removes those values.
        header.refresh();
        if (lines.isActive())
            lines.refresh();
        throw;
    }
    return true;
}

// Refuses under the same conditions as takeStore, then inserts one line with the values of the new
// item.
bool addNewItem(DataModule& dm, const NewItemLine& item)
{
    Dataset& header = dm.Enventory_Main;
    Dataset& lines = dm.Enventory_Detaisl;
    if (!header.isActive() || header.isEmpty()
        || isClosed(*header.connection(), header.field(s("Enverntoryid")).asInteger()))
        return false;
    if (!lines.isActive())
        lines.open();
    lines.insert();
    // Names are the table's own column spellings. The store is absent because the lines'
    // before-post rule copies it from the header.
    const QList<std::pair<const char*, QVariant>> values{
        {"Sub_Catatory_id", item.code},          {"Description", item.name},
        {"barcode", item.barcode},               {"Main_Catagory_Name", item.categoryName},
        {"Main_catagory_id", item.categoryId},   {"VAT", item.vat},
        {"menufactuere_id", item.manufacturerId}, {"menufacturer_name", item.manufacturerName},
        {"Cost_Price", item.costPrice},          {"Sales_Price", item.salesPrice},
        {"wholesalepeice", item.wholesalePrice}, {"Qty", item.qty}};
    for (const auto& [field, value] : values)
        lines.field(s(field)).setValue(value);
    lines.post();
    return true;
}

} // namespace OpeningStock

// ------------------------------------------------------------ closing

namespace {

using RuleUtil::num;

// A price or date from a count line replaces the item's only when the line
// holds one: a line imported without a cost must not wipe the item's cost.
bool given(const QVariant& v)
{
    // Null is tested first, since the conversions below would turn it into an ordinary empty value
    // or 0.
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString)
        return !v.toString().trimmed().isEmpty();
    // An invalid date counts as absent, so an item keeps its expiry date when the line has none.
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return v.toDateTime().isValid();
    // A numeric 0 counts as absent, so a count line with price 0 leaves the item's price as it
    // was.
    return v.toDouble() != 0;
}

// Books one document into stock. It opens no transaction itself: run() must be called inside one,
// because it sets the closed flag before the lines are booked, and an error in a later line has to
// undo both.
class Closer {
public:
    Closer(Connection& c, qint64 document, bool storeRequired)
        : c_(c), d_(c.dialect()), doc_(document), storeRequired_(storeRequired) {}

    // False when the document was closed meanwhile. Refused when the
    // document's store was taken away after the user confirmed.
    bool run()
    {
        // The condition on `save` makes this update the claim on the document. One changed row
        // means this call closed it; none means it was closed already or does not exist, and
        // nothing has been booked.
        if (RuleUtil::write(c_, QStringLiteral("UPDATE {Enventorymain} SET {save} = 1 "
                                               "WHERE {Enverntoryid} = ? AND COALESCE({save}, 0) = 0"),
                            {doc_})
            != 1)
            return false;
        // The store is read after the claim, so the lines are booked to the store the header holds
        // now, not the one seen before the user confirmed.
        const auto h = RuleUtil::firstRow(c_, QStringLiteral("SELECT {StoreId} FROM {Enventorymain} WHERE {Enverntoryid} = ?"),
                                          {doc_}, 1);
        // A null store becomes 0. That is accepted when stores are not required, and the branch
        // rows are then kept under branch 0.
        store_ = h ? h->at(0).toLongLong() : 0;
        if (storeRequired_ && store_ == 0)
            throw PostingRefused(QStringLiteral("Please select store"));
        // Taken once, so the lines carry the same day even if the run passes midnight.
        today_ = d_.toDatabase(FieldType::DateTime, QDate::currentDate().startOfDay());
        // addLine reads these columns by position, so a change to their order must be made there
        // too. Line order matters when a barcode occurs twice: quantities add up, while the later
        // line's given prices replace the earlier ones.
        const auto lines = RuleUtil::allRows(
            c_,
            QStringLiteral("SELECT {lineno}, {barcode}, {Qty}, {Cost_Price}, {Sales_Price}, {wholesalepeice}, "
                           "{dateexpiry}, {VAT}, {Main_catagory_id}, {Main_Catagory_Name}, {Sub_Catatory_id}, "
                           "{Description}, {picture}, {location}, {menufactuere_id}, {menufacturer_name}, {sub1}, "
                           "{sub2} FROM {Enventorydetails} WHERE {Enventorymain} = ? ORDER BY {lineno}"),
            {doc_}, 18);
        for (const QVariantList& l : lines)
            addLine(l);
        return true;
    }

private:
    Connection& c_;
    const Dialect& d_;
    qint64 doc_;
    bool storeRequired_;
    qint64 store_ = 0;
    QVariant today_;

    QVariant dbDate(const QVariant& v) const { return d_.toDatabase(FieldType::DateTime, v); }

    // Books one count line in four steps: the item master, the item's serials, the store's holding
    // and the store's serials. The serials are read once and used for both lists.
    void addLine(const QVariantList& l)
    {
        // Trimmed and in capitals, the form in which the item's own posting rule stores a barcode.
        const QString barcode = l[1].toString().trimmed().toUpper();
        const double qty = num(l[2]);
        const QVariant cost = l[3], price = l[4], wholesale = l[5], expiry = l[6], vat = l[7];
        const QString name = l[11].toString().trimmed().toUpper();

        // Three outcomes follow: the item exists and is updated, it is missing and is inserted, or
        // the insert finds the barcode taken and the item is looked up again.
        auto item = RuleUtil::itemByBarcode(c_, barcode, {QStringLiteral("Lineno")});
        // An item another workstation makes meanwhile takes the line as one found.
        if (!item && !RuleUtil::insertItemUnlessTaken(
                         c_,
                         QStringLiteral("INSERT INTO {Stock} ({Qty_Enventory}, {Qty}, {Main_Catagory_id}, "
                                        "{Main_Catagory_name}, {Sub_Catagory_id}, {Sub_Catagory_Name}, {Arabic_Name}, "
                                        "{Unit_Prince}, {Sales_Price}, {picture}, {Barcode}, {location}, "
                                        "{wholesaleprice}, {menufacturer_id}, {menufacturer_name}, {expirydate}, {VAT}, "
                                        "{sub1}, {sub2}, {lesqtydef}) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                         {qty, qty, l[8], l[9], l[10], name, name, std::max(0.0, num(cost)), num(price), l[12], barcode,
                          l[13], num(wholesale), l[14], l[15], dbDate(expiry), vat, l[16], l[17]})) {
            item = RuleUtil::itemByBarcode(c_, barcode, {QStringLiteral("Lineno")});
            // Going on without an item would close the document with this line missing from stock,
            // so the error ends the transaction instead.
            if (!item)
                throw DbError(QStringLiteral("The item %1 could not be stored. Close the document again.").arg(barcode));
        }
        // Skipped after a successful insert, which has already stored the quantity; adding it here
        // would count it twice.
        if (item) {
            // Counted stock is added to what is there: 5 on hand and 3 counted give 8. VAT is
            // taken over as the line has it, without the test the prices go through.
            QString sets = QStringLiteral("{Qty_Enventory} = COALESCE({Qty_Enventory}, 0) + ?, "
                                          "{Qty} = COALESCE({Qty}, 0) + ?, {VAT} = ?");
            QVariantList params{qty, qty, vat};
            const std::pair<const char*, QVariant> guarded[] = {
                {"Unit_Prince", cost}, {"Sales_Price", price}, {"wholesaleprice", wholesale}};
            // Each column added to the statement adds its parameter at the same moment, which
            // keeps the placeholders and values in the same order.
            for (const auto& [column, value] : guarded)
                if (given(value)) {
                    sets += QStringLiteral(", {%1} = ?").arg(QLatin1String(column));
                    params << num(value);
                }
            if (given(expiry)) {
                sets += QStringLiteral(", {expirydate} = ?");
                params << dbDate(expiry);
            }
            // Two updates use this key, and the second needs the values stored by the first. With
            // a `lesqty` of 10 and a new quantity of 8, `lesqtydef` becomes 2. With a cost of 50
            // and a `Salespriceper` of 20, the sales price becomes 60, whatever price the line
            // gave.
            const qint64 key = item->at(0).toLongLong();
            // The key is appended last because its placeholder stands at the end, in the WHERE
            // clause.
            RuleUtil::write(c_, QStringLiteral("UPDATE {Stock} SET %1 WHERE {Lineno} = ?").arg(sets), params << key);
            // What the item's own rule derives from quantity and cost.
            RuleUtil::write(c_,
                            QStringLiteral("UPDATE {Stock} SET "
                                           "{lesqtydef} = CASE WHEN COALESCE({Qty}, 0) < COALESCE({lesqty}, 0) "
                                           "THEN COALESCE({lesqty}, 0) - COALESCE({Qty}, 0) ELSE 0 END, "
                                           "{Sales_Price} = CASE WHEN {Salespriceper} > 0 THEN COALESCE({Unit_Prince}, 0) "
                                           "+ COALESCE({Unit_Prince}, 0) / 100 * {Salespriceper} ELSE {Sales_Price} END, "
                                           "{Unit_Prince} = CASE WHEN {Unit_Prince} < 0 THEN 0 ELSE {Unit_Prince} END "
                                           "WHERE {Lineno} = ?"),
                            {key});
        }

        // Serials hang on the detail line, not on the document or barcode, so two lines of one
        // item keep their serials apart.
        const auto serials = RuleUtil::allRows(
            c_, QStringLiteral("SELECT {productid}, {barcode} FROM {StockSubInventory} WHERE {InventoryDetailID} = ? "
                               "ORDER BY {Lineno}"),
            {l[0]}, 2);
        // Marks where the serial came from: document 12 gives "Enventory # 12".
        const QString supplier = QStringLiteral("Enventory # ") + QString::number(doc_);
        // Here `barcode` is the serial row's own, brought to the same form as the item barcodes,
        // and the cost is that of the count line.
        for (const QVariantList& s : serials)
            RuleUtil::write(c_, QStringLiteral("INSERT INTO {StockSub} ({ProductId}, {barcode}, {CostPrice}, {SupplierName}) "
                                               "VALUES (?, ?, ?, ?)"),
                            {s[0], s[1].toString().trimmed().toUpper(), num(cost), supplier});

        // The comparison ignores case, so a branch row whose barcode was stored in small letters
        // is found instead of being doubled.
        const QString match = d_.compareTextCaseInsensitive(c_.quote(QStringLiteral("Barcode")), QStringLiteral("="),
                                                            QStringLiteral("?"));
        // If the store has several rows for the barcode, the one with the lowest `Lineno` takes
        // the quantity.
        const auto row = RuleUtil::firstRow(
            c_, QStringLiteral("SELECT {Lineno} FROM {Branch_stock} WHERE {branchid} = ? AND %1 ORDER BY {Lineno}").arg(match),
            {store_, barcode}, 1);
        if (row) {
            // The quantity is added, while the date and location are replaced by those of this
            // count.
            QString sets = QStringLiteral("{Qty} = COALESCE({Qty}, 0) + ?, {Lastsalesdate} = ?, {location} = ?");
            QVariantList params{qty, today_, l[13]};
            // The same guard as for the item: a line without a cost leaves the store's cost alone.
            if (given(cost)) {
                sets += QStringLiteral(", {Unit_Prince} = ?");
                params << num(cost);
            }
            RuleUtil::write(c_, QStringLiteral("UPDATE {Branch_stock} SET %1 WHERE {Lineno} = ?").arg(sets),
                            params << row->at(0));
        } else {
            // The store has not held this item before, so its row starts with the counted
            // quantity.
            RuleUtil::write(c_, QStringLiteral("INSERT INTO {Branch_stock} ({Sub_Catagory_id}, {Barcode}, {Arabic_Name}, "
                                               "{Qty}, {branchid}, {location}, {Lastsalesdate}, {Unit_Prince}) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                            {l[10], barcode, name, qty, store_, l[13], today_, num(cost)});
        }

        // In this table `barcode` is the item's barcode from the count line, unlike in `StockSub`,
        // where the serial row's own is stored.
        for (const QVariantList& s : serials)
            RuleUtil::write(c_, QStringLiteral("INSERT INTO {BranchStockSub} ({barcode}, {productid}, {BranchID}) "
                                               "VALUES (?, ?, ?)"),
                            {barcode, s[0], store_});
    }
};

} // namespace

namespace OpeningStock {

bool isClosed(Connection& c, qint64 document)
{
    const auto h = RuleUtil::firstRow(c, QStringLiteral("SELECT {save} FROM {Enventorymain} WHERE {Enverntoryid} = ?"),
                                      {document}, 1);
    // A document that is not found, or whose flag is null, counts as open.
    return h && h->at(0).toInt() == 1;
}

// Looks through the stored lines, so edits not yet posted are not seen. A null cost or quantity
// counts as 0.
std::optional<qint64> lineToCheck(Connection& c, qint64 document)
{
    for (const char* column : {"Cost_Price", "Qty"}) {
        const auto l = RuleUtil::firstRow(c,
                                          QStringLiteral("SELECT {lineno} FROM {Enventorydetails} WHERE {Enventorymain} = ? "
                                                         "AND COALESCE({%1}, 0) = 0 ORDER BY {lineno}")
                                              .arg(QLatin1String(column)),
                                          {document}, 1);
        if (l)
            return l->at(0).toLongLong();
    }
    return std::nullopt;
}

// The checks and the question come before the transaction, so none is held open while the user
// decides. It does not call lineToCheck; pointing out empty costs is left to the caller.
CloseResult updateStock(Connection& c, qint64 document, Prompter& prompter)
{
    const auto h = RuleUtil::firstRow(c, QStringLiteral("SELECT {save}, {StoreId} FROM {Enventorymain} WHERE {Enverntoryid} = ?"),
                                      {document}, 2);
    // A document that does not exist is treated like a closed one: no message and no change.
    if (!h || h->at(0).toInt() == 1)
        return CloseResult::Stopped;
    const auto company = RuleUtil::firstRow(c, QStringLiteral("SELECT {stores} FROM {Company} ORDER BY {lineno}"), {}, 1);
    // Without a company row, stores count as switched off and a document without a store may be
    // closed.
    const bool stores = company && toFieldValue(FieldType::Bool, company->at(0)).toBool();
    if (stores && h->at(1).toLongLong() == 0) {
        prompter.info(QStringLiteral("Please select store"));
        return CloseResult::Refused;
    }
    if (!prompter.confirm(QStringLiteral("Are You Sure to Close Inventory")))
        return CloseResult::Cancelled;
    // Returns false when the document was closed in the meantime. The transaction then ends
    // without a commit.
    const auto write = [&] {
        Transaction tx = c.transaction();
        if (!Closer(c, document, stores).run())
            return false;
        tx.commit();
        return true;
    };
    // Uses the connection it is handed rather than `c`, so the stored flag can be asked for over
    // another one.
    const auto closed = [document](Connection& again) { return isClosed(again, document); };
    return CommitCheck::run(c, prompter,
                            {QStringLiteral("inventory %1").arg(document), QStringLiteral("closed"), QStringLiteral("Close it again.")},
                            closed, write)
        .as(CloseResult::Closed);
}

} // namespace OpeningStock

namespace OpeningStock {

// Builds the layout over the data module's live datasets. The report holds a pointer to the lines,
// so the data module must outlive it.
Report report(DataModule& dm, bool withCost)
{
    using ListReport::Column;
    Dataset& header = dm.Enventory_Main;
    Report r;
    r.title = s("Enventory Report");
    r.data = &dm.Enventory_Detaisl;
    ListReport::titleBand(r, RuleUtil::currentValue(dm.Company, s("Compnayname")).toString(), s("Inventory Report"));
    const double W = r.pageSizeMm().width();
    r.titleBand.items.push_back(rpt::text({0, 16, 15, 5}, s("Ref No"), ListReport::headStyle));
    r.titleBand.items.push_back(rpt::field({15, 16, 30, 5}, header, s("Enverntoryid"), {.size = 8.5}));
    r.titleBand.items.push_back(rpt::text({50, 16, 12, 5}, s("Date"), ListReport::headStyle));
    r.titleBand.items.push_back(rpt::field({62, 16, 30, 5}, header, s("Date"), {.size = 8.5, .mask = s("dd/mm/yyyy")}));
    // Placed from the right edge: with a width of 200 the caption starts at 120 and the name fills
    // 135 to 200.
    r.titleBand.items.push_back(rpt::text({W - 80, 16, 15, 5}, s("Store"), ListReport::headStyle));
    r.titleBand.items.push_back(rpt::field({W - 65, 16, 65, 5}, header, s("StoreName"), {.size = 8.5}));
    r.titleBand.height = 23;

    const QString qty = s("#,##0.###"), money = s("#,##0.00");
    // The last entry names the field to total. Quantity and the amounts have one; unit prices do
    // not, as their sum would mean nothing.
    std::vector<Column> cols{{s("S/No."), 12, ListReport::lineNumber(), {}, {}},
                             {s("Part No."), 28, rpt::value(s("barcode")), {}, {}},
                             {s("Item Name"), 0, rpt::value(s("Description")), {}, {}},
                             {s("Qty"), 15, rpt::value(s("Qty")), qty, s("Qty")},
                             {s("S Price"), 18, rpt::value(s("Sales_Price")), money, {}}};
    // Added between the sales price and the totals, so the order of these calls is the order of
    // the columns.
    if (withCost)
        cols.push_back({s("P Price"), 18, rpt::value(s("Cost_Price")), money, {}});
    cols.push_back({s("Total"), 22, rpt::value(s("stotal")), money, s("stotal")});
    // Both amount columns are headed "Total": the first is at sales price, this one at cost.
    // Quantity 3, price 10 and cost 7 give 30 and 21.
    if (withCost)
        cols.push_back({s("Total"), 22, rpt::value(s("ptotal")), money, s("ptotal")});
    cols.push_back({s("Location"), 18, rpt::value(s("location")), {}, {}});
    ListReport::table(r, cols, false);
    return r;
}

void exportLines(DataModule& dm, const QString& path, bool withCost)
{
    // Built from the same report, so a column hidden from the print is missing in the workbook
    // too.
    saveXlsx(report(dm, withCost), path);
}

} // namespace OpeningStock
