/*
 * Reads a workbook's first sheet into plain rows, creates the items the item file lacks and then,
 * for most caller codes, adds the rows as lines of the document that caller has open. `run` drives
 * it: `readRows` checks the whole sheet before anything is written, then one `Importer` runs
 * `createItems` and at most one line pass inside a single transaction. The order matters, because
 * the line passes look up by barcode the items just made. They share `openLines`, which checks the
 * document, and `add`, which posts through the caller's own dataset. When the transaction fails,
 * `undoEdits` brings those datasets back in step with the database.
 */
#include "excelimport.h"

#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "item_rules.h"
#include "latin1.h"
#include "prompter.h"
#include "ruleutil.h"
#include "xlsreader.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using RuleUtil::currentValue;

// One row of the sheet as the passes read it. An empty row (every cell
// empty) stands as a row with nothing in it: it ends the passes that stop
// at an empty `PartNo`.
struct SheetRow {
    // Matched against item barcodes. A cell of nothing but blanks becomes empty here and so counts
    // as a row without a part number.
    QString partNo;  // trimmed
    QString name;    // as typed
    double qty = 0;
    double cost = 0;
    double sales = 0;
    QString category;
    QString manufacturer;
    QString location;
};

// These texts are looked up in the sheet's header row, and a missing one refuses the import. The
// message in `readRows` spells the same names out, so the two must change together.
const char* const textColumns[] = {"PartNo", "Name", "CategoryName", "MenuFactureName", "location"};
// `readRows` pairs these by position with its `targets`: 0 is `qty`, 1 is `cost`, 2 is `sales`.
// Reordering one list alone would put costs into quantities.
const char* const numberColumns[] = {"Qty", "CostPrice", "SalesPrice"};

QString text(const QVariant& v)
{
    // A part number held as a number is turned into text here, so a double 1234 reads as "1234",
    // without decimals.
    return v.isNull() ? QString() : v.toString();
}

// A number cell; empty reads as 0, a number typed as text is taken. Nothing
// for anything else.
std::optional<double> number(const QVariant& v)
{
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return 0.0;
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    bool ok = false;
    // Cells that are neither empty nor text end here. A value with no numeric form, such as a
    // date, leaves `ok` false and is reported as a bad cell.
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// The rows in sheet order, or the message naming what is wrong.
std::optional<QList<SheetRow>> readRows(const XlsSheet& sheet, QString& problem)
{
    // Column positions are found once by header text, so the sheet may hold its columns in any
    // order. A negative position means the header is missing.
    QHash<QString, int> col;
    for (const char* name : textColumns)
        col[QLatin1String(name)] = sheet.column(QLatin1String(name));
    for (const char* name : numberColumns)
        col[QLatin1String(name)] = sheet.column(QLatin1String(name));
    // The hash has no fixed order, so when several columns are missing, which of them the message
    // names is arbitrary.
    for (auto it = col.cbegin(); it != col.cend(); ++it)
        if (it.value() < 0) {
            problem = s("The sheet has no column \"%1\". Its first row must hold the column names PartNo, Name, Qty, "
                        "CostPrice, SalesPrice, CategoryName, MenuFactureName and location.")
                          .arg(it.key());
            return std::nullopt;
        }
    QList<SheetRow> rows;
    // Row 1 holds the headers, so data is expected from row 2 on.
    int previous = 1;
    for (int i = 0; i < sheet.rows.size(); ++i) {
        // A jump in the row numbers means the reader left out empty rows. One empty `SheetRow`
        // stands for the whole gap: with rows 2, 3 and 6, row 6 is above 3 + 1, so a single blank
        // goes in before it. That is enough to end a pass that stops at an empty `PartNo`. A row
        // that has no number counts as following the previous one.
        const int number_ = sheet.rowNumbers.value(i, previous + 1);
        if (number_ > previous + 1)
            rows.push_back({});
        previous = number_;
        const QVariantList& cells = sheet.rows[i];
        // `value` gives an invalid variant past the end of a short row, so cells missing at the
        // right read as empty instead of failing.
        auto cell = [&](const char* name) { return cells.value(col.value(QLatin1String(name))); };
        SheetRow r;
        r.partNo = text(cell("PartNo")).trimmed();
        // Kept as typed because purchase lines store it unchanged; the other passes trim it
        // themselves.
        r.name = text(cell("Name"));
        r.category = text(cell("CategoryName")).trimmed();
        r.manufacturer = text(cell("MenuFactureName")).trimmed();
        r.location = text(cell("location"));
        double* targets[] = {&r.qty, &r.cost, &r.sales};
        for (int n = 0; n < 3; ++n) {
            const QVariant v = cell(numberColumns[n]);
            const auto d = number(v);
            // The first bad number gives up the whole sheet. No transaction has begun at this
            // point, which is why the message can promise that nothing was imported.
            if (!d) {
                problem = s("Row %1, column \"%2\": \"%3\" is not a number. Correct the cell in the workbook and "
                            "import again; nothing has been imported.")
                              .arg(number_)
                              .arg(QLatin1String(numberColumns[n]), v.toString());
                return std::nullopt;
            }
            *targets[n] = *d;
        }
        rows.push_back(r);
    }
    return rows;
}

// The sheet ordered by `PartNo` as Excel orders it, letter case ignored.
bool byPartNo(const SheetRow& a, const SheetRow& b)
{
    // "ab1" and "AB1" count as equal here. The callers use a stable sort, so such rows stay in
    // sheet order.
    return a.partNo.compare(b.partNo, Qt::CaseInsensitive) < 0;
}

// The key of the row of `table` whose `nameColumn` is `name`, made when missing.
QVariant findOrMake(Dataset& list, const QString& keyColumn, const QString& nameColumn, const QString& name)
{
    Connection& c = *list.connection();
    // The dialect writes the comparison, so "filters" finds an existing "FILTERS" whether or not
    // the database itself minds letter case.
    const QString same = c.dialect().compareTextCaseInsensitive(c.quote(c.table(list.tableName()).column(nameColumn)->name),
                                                                s("="), s("?"));
    // When several rows carry the name, the lowest key is taken, so repeated imports choose the
    // same one. The query runs on the dataset's own connection and therefore also sees rows made
    // earlier in this run: a new category used by ten sheet rows is created once.
    const auto found = RuleUtil::firstRow(
        c, s("SELECT {%1} FROM {%2} WHERE %3 ORDER BY {%1}").arg(keyColumn, list.tableName(), same), {name}, 1);
    if (found)
        return found->at(0);
    // Opened at the first missing name and left open for the later ones.
    if (!list.isActive())
        list.open();
    list.insert();
    list.field(nameColumn).setValue(name);
    list.post();
    // The key is read back from the row just posted, so the dataset must still be standing on it.
    return list.field(keyColumn).value();
}

// The state of one import run: the progress count, private datasets for the tables it fills and
// the list of caller datasets it has used. It keeps references to the rows and the progress
// callback, so both must outlive it.
class Importer {
public:
    Importer(DataModule& dm, const QList<SheetRow>& rows, const BatchProgress& progress)
        : dm_(dm), c_(dm.VaredizovADO), rows_(rows), progress_(progress)
    {
        // A cursor of its own on `Stock`, so creating items does not move the data module's shared
        // one.
        items_.setTableName(s("Stock"));
        applyItemStoreRule(items_);
        categories_.setTableName(s("Main_Catagory"));
        manufacturers_.setTableName(s("Menufacturer"));
    }

    // Set by `run` before the first pass: the row count, doubled when a line pass follows.
    int total = 0;
    // Carries on from one pass to the next. A line pass that stops at an empty `PartNo` leaves it
    // below `total`.
    int done = 0;
    QVariant document;  // the document the caller opened the import for

    // Pass 1: every `PartNo` the item file lacks becomes an item.
    void createItems()
    {
        // A sorted copy, because the passes that stop at a blank row still need `rows_` in sheet
        // order.
        QList<SheetRow> sorted = rows_;
        std::stable_sort(sorted.begin(), sorted.end(),
                         byPartNo);
        for (const SheetRow& r : sorted) {
            step();
            // Asked of the database for each row, so a `PartNo` repeated in the sheet finds the
            // item its first row made. That first row therefore supplies the name, price, category
            // and manufacturer. Existing items are left as they are.
            if (r.partNo.isEmpty() || RuleUtil::itemByBarcode(c_, r.partNo, {s("Lineno")}))
                continue;
            // These stay null when the sheet's cell is blank, so the item is stored without a
            // manufacturer or category.
            QVariant manufacturer, manufacturerName, category, categoryName;
            if (!r.manufacturer.isEmpty()) {
                // The item gets the key of the row found or made, along with the name as this
                // sheet spells it.
                manufacturer = findOrMake(manufacturers_, s("id"), s("menufacturername"), r.manufacturer);
                manufacturerName = r.manufacturer;
            }
            // A row without a category leaves the item without one: a blank
            // category would keep the category list from closing.
            if (!r.category.isEmpty()) {
                category = findOrMake(categories_, s("Main_Catagory_Id"), s("Name_Arabic"), r.category);
                categoryName = r.category;
            }
            if (!items_.isActive())
                items_.open();
            items_.insert();
            // Of the amounts, the item takes just the sales price. Quantity, cost and location are
            // read by the line passes alone, so "Additems" makes no use of them.
            const QList<std::pair<const char*, QVariant>> values{
                {"Sub_Catagory_Name", r.name.trimmed()},
                {"Barcode", r.partNo},
                {"Units", s("No")},
                {"Unit_Id", 1},
                {"VAT", currentValue(dm_.Company, s("SalesTaxt"))},
                {"Sales_Price", r.sales},
                {"menufacturer_id", manufacturer},
                {"menufacturer_name", manufacturerName},
                {"Main_Catagory_id", category},
                {"Main_Catagory_name", categoryName}};
            for (const auto& [field, value] : values)
                items_.field(QLatin1String(field)).setValue(value);
            items_.post();
            // `Sub_Catagory_id` repeats the item's own `Lineno`, which is known once the row has
            // been posted. Hence the second edit and post.
            items_.edit();
            items_.field(s("Sub_Catagory_id")).setValue(items_.field(s("Lineno")).value());
            items_.post();
        }
    }

    // Pass 2 for opening stock: sheet order, up to the first empty `PartNo`.
    void openingStockLines()
    {
        // Throws when the document is missing or has changed, which fails the transaction together
        // with the items made in pass 1.
        Dataset& lines = openLines(dm_.Enventory_Main, dm_.Enventory_Detaisl);
        for (const SheetRow& r : rows_) {
            step();
            if (r.partNo.isEmpty())
                break;
            // A missing name skips this one row, whereas a missing `PartNo` above ends the pass.
            if (r.name.trimmed().isEmpty())
                continue;
            // The values come back in the order of this list and are used below by position, so a
            // column added in the middle shifts the indexes after it. The description comes from
            // the item; quantity, location, cost and price come from the sheet.
            const auto item = RuleUtil::itemByBarcode(
                c_, r.partNo,
                {s("Barcode"), s("Sub_Catagory_id"), s("Sub_Catagory_Name"), s("Main_Catagory_id"), s("VAT"),
                 s("Unit_Id"), s("menufacturer_id"), s("menufacturer_name"), s("sub1"), s("sub2")});
            if (!item)
                continue;
            const QVariantList& i = *item;
            add(lines, {{"barcode", i[0]},
                        {"Sub_Catatory_id", i[1]},
                        {"Description", i[2].toString().trimmed()},
                        {"Main_catagory_id", i[3]},
                        {"Qty", r.qty},
                        {"VAT", i[4]},
                        {"unit_id", i[5]},
                        {"menufactuere_id", i[6]},
                        {"menufacturer_name", i[7]},
                        {"sub1", i[8]},
                        {"sub2", i[9]},
                        {"location", r.location},
                        {"Cost_Price", r.cost},
                        {"Sales_Price", r.sales}});
        }
    }

    // Pass 2 for a quotation: `PartNo` order, rows without one skipped.
    void quotationLines()
    {
        Dataset& lines = openLines(dm_.Orders_Main, dm_.Orders_Details);
        QList<SheetRow> sorted = rows_;
        std::stable_sort(sorted.begin(), sorted.end(),
                         byPartNo);
        const QVariant store = currentValue(dm_.Company, s("defualtsotre"));
        // Used when the item is not found or its own rate is negative. An item rate of 0 is kept
        // as 0, while -1 gives the company's rate.
        const QVariant rate = currentValue(dm_.Company, s("SalesTaxt"));
        for (const SheetRow& r : sorted) {
            step();
            if (r.partNo.isEmpty())
                continue;
            const auto item = RuleUtil::itemByBarcode(
                c_, r.partNo, {s("Sub_Catagory_id"), s("Arabic_Name"), s("VAT"), s("Main_Catagory_id"), s("Main_Catagory_name")});
            QString name = r.name.trimmed();
            // Five blank values stand in for an item that was not found, so the indexes below stay
            // valid and the line is still added with its sheet values.
            QVariantList i = item ? *item : QVariantList(5);
            // The sheet's name wins; a blank one falls back on the item's `Arabic_Name`.
            if (item && name.isEmpty())
                name = i[1].toString();
            // The line takes its own item's category.
            add(lines, {{"Barcode", r.partNo},
                        {"Sub_Catagory_Name", name},
                        {"Qty", r.qty},
                        {"Unit_Prince", r.sales},
                        {"Main_Catagory_id", i[3]},
                        {"Main_Catagory_Name", i[4]},
                        {"storeId", store},
                        // A negative item rate stands for the company's.
                        {"VAT", item && RuleUtil::num(i[2]) >= 0 ? i[2] : rate},
                        {"invoiced", 0},
                        {"Sub_Catagory_id", i[0]}});
        }
    }

    // Pass 2 for a purchase invoice (either book) or a purchase order: sheet
    // order, up to the first empty `PartNo`. An invoice line carries its
    // item's sales price, unit and VAT rate; an order line its item's
    // location at the company's VAT rate, as typed order lines do.
    enum class Purchase { Invoice, TaxFreeInvoice, Order };
    void purchaseLines(Purchase target, bool foreignPrice)
    {
        const bool order = target == Purchase::Order;
        // A tax-free invoice has its own header and line datasets, so the two invoice books never
        // mix here.
        Dataset& lines = order                                ? openLines(dm_.PO_MAIN, dm_.PO_Details)
                         : target == Purchase::TaxFreeInvoice ? openLines(dm_.Purchase_MainNT, dm_.PurchasesNT)
                                                              : openLines(dm_.Purchase_Main, dm_.Purchases);
        // Used by order lines alone; invoice lines take the rate of their item.
        const QVariant rate = currentValue(dm_.Company, s("SalesTaxt"));
        for (const SheetRow& r : rows_) {
            step();
            if (r.partNo.isEmpty())
                break;
            const auto item = RuleUtil::itemByBarcode(
                c_, r.partNo,
                {s("Main_Catagory_id"), s("Main_Catagory_name"), s("Unit_Id"), s("Sub_Catagory_id"), s("Sales_Price"),
                 s("Units"), s("VAT"), s("location")});
            // Eight blanks, one for each column asked for above; the two counts must stay equal.
            const QVariantList i = item ? *item : QVariantList(8);
            // The price comes from the sheet's cost, not from the item. With `foreignPrice`, a
            // cost of 12.5 goes into `ForgenPrice` and `Unit_Prince` is not set here.
            QList<std::pair<const char*, QVariant>> values{{"barcode", r.partNo},
                                                           {"Sub_Catagory_Name", r.name},
                                                           {"Qty", r.qty},
                                                           {foreignPrice ? "ForgenPrice" : "Unit_Prince", r.cost},
                                                           {"Main_Catagory_id", i[0]},
                                                           {"Main_Catagory_Name", i[1]},
                                                           {"units_id", i[2]},
                                                           {"Sub_Catagory_id", i[3]}};
            if (order)
                values << std::pair{"location", i[7]} << std::pair{"AccountType", QVariant(0)} << std::pair{"vat", rate};
            else
                values << std::pair{"sale_price", i[4]} << std::pair{"Unit", i[5]} << std::pair{"VAT", i[6]};
            add(lines, values);
        }
    }

    // Puts back what the screens show after a failed run.
    void undoEdits()
    {
        // Every pending row is dropped before anything is read again: reading
        // the header again would store a line still being inserted.
        for (Dataset* ds : touched_)
            if (ds->isActive() && ds->state() != DatasetState::Browse)
                ds->cancel();
        // Lines posted before the failure are still in the datasets though no longer in the
        // database, so the rows are read again. The header comes before its lines, in the order
        // `openLines` recorded them.
        for (Dataset* ds : touched_)
            if (ds->isActive())
                ds->refresh();
    }

private:
    DataModule& dm_;
    Connection& c_;
    const QList<SheetRow>& rows_;
    const BatchProgress& progress_;
    Dataset items_{&c_, s("ImportItems")};
    Dataset categories_{&c_, s("ImportCategories")};
    Dataset manufacturers_{&c_, s("ImportManufacturers")};
    // Filled by `openLines` once its checks pass. It stays empty when pass 1 fails, and
    // `undoEdits` then has nothing to do.
    QList<Dataset*> touched_;

    void step()
    {
        // The passes call this before their own tests, so rows they skip are counted as well.
        ++done;
        if (progress_)
            progress_(done, total);
    }

    // The lines of the caller's current document, through their dataset so
    // that the document's rules price them and total the header.
    Dataset& openLines(Dataset& header, Dataset& lines)
    {
        // Both checks come before either dataset is changed. An invalid `document` turns the
        // second one off. Keys are compared as text, so 12 matches whether it is held as a number
        // or a string.
        if (!header.isActive() || header.isEmpty())
            throw DbError(s("There is no document open to add the lines to. Open the document, then import."));
        // The import window stays open beside its document's screen, which may
        // have moved on to another document meanwhile.
        if (document.isValid() && header.currentKey().toString() != document.toString())
            throw DbError(s("The import was opened for document %1, which is no longer the one on its screen; "
                            "nothing has been imported. Open it again, then import.")
                              .arg(document.toString()));
        if (!lines.isActive())
            lines.open();
        touched_ << &header << &lines;
        return lines;
    }

    void add(Dataset& lines, const QList<std::pair<const char*, QVariant>>& values)
    {
        // If setting a value or posting throws, the row is left in insert state for `undoEdits` to
        // cancel.
        lines.insert();
        for (const auto& [field, value] : values)
            lines.field(QLatin1String(field)).setValue(value);
        lines.post();
    }
};

} // namespace

namespace ExcelImport {

QString sheetPath(DataModule& dm)
{
    return currentValue(dm.CompanyLoc, s("salesoderfile")).toString();
}

void chooseSheet(DataModule& dm, const QString& chosen)
{
    // A cancelled dialog gives an empty name, which must not wipe the stored path.
    if (chosen.isEmpty())
        return;
    Dataset& ws = dm.CompanyLoc;
    if (!ws.isActive())
        ws.open();
    // Without a row there is nothing to edit, so the choice is not stored.
    if (ws.isEmpty())
        return;
    ws.edit();
    ws.field(s("salesoderfile")).setValue(chosen);
    ws.post();
}

bool closesAfterImport(const QString& callerCode)
{
    // "Additems" and unknown codes give false, so the import screen stays open for them.
    return callerCode == s("Inv") || callerCode == s("Ord") || callerCode == s("Pur") || callerCode == s("PurNT")
           || callerCode == s("PO");
}

BatchResult run(DataModule& dm, const QString& path, const QString& callerCode, bool foreignPrice, Prompter& prompter,
                const BatchProgress& progress, const QVariant& document)
{
    XlsSheet sheet;
    QString problem;
    // This refusal and the next return before the transaction starts, so there is nothing to undo.
    if (!readFirstXlsSheet(path, sheet, &problem)) {
        prompter.error(problem);
        return BatchResult::Refused;
    }
    const auto rows = readRows(sheet, problem);
    if (!rows) {
        prompter.error(problem);
        return BatchResult::Refused;
    }

    // Caller codes are compared exactly.
    enum class Lines { None, Inv, Ord, Pur, Stock, PurNT, PO } lines = Lines::None;
    // An unknown code leaves `None`, which still creates the items but adds no lines.
    if (callerCode == s("Inv"))
        lines = Lines::Inv;
    else if (callerCode == s("Ord"))
        lines = Lines::Ord;
    else if (callerCode == s("Pur"))
        lines = Lines::Pur;
    else if (callerCode == s("Additems"))
        lines = Lines::Stock;
    else if (callerCode == s("PurNT"))
        lines = Lines::PurNT;
    else if (callerCode == s("PO"))
        lines = Lines::PO;
    // Indexed by the value of `Lines`, so the order must follow the enum: `Stock` is 4 and picks
    // the "Stock List" text. A new enum value needs its message at the same place.
    const QString done[] = {QString(), s("All Item has been added to Inventory "), s("All Item has been added to Order"),
                            s("All Item has been added "), s("All Item has been added to Stock List "),
                            s("All Item has been added "), s("All Item has been added ")};

    // Built outside the transaction so that it is still there for `undoEdits` afterwards.
    Importer importer(dm, *rows, progress);
    importer.document = document;
    const bool withLines = lines != Lines::None && lines != Lines::Stock;
    // Forty rows give 80 steps for "Inv", once for the items and once for the lines, but 40 for
    // "Additems".
    importer.total = int(rows->size()) * (withLines ? 2 : 1);
    const BatchResult result = BatchRun::inOneTransaction(dm.VaredizovADO, prompter, done[int(lines)], [&] {
        importer.createItems();
        switch (lines) {
        case Lines::Inv: importer.openingStockLines(); break;
        case Lines::Ord: importer.quotationLines(); break;
        case Lines::Pur: importer.purchaseLines(Importer::Purchase::Invoice, foreignPrice); break;
        case Lines::PurNT: importer.purchaseLines(Importer::Purchase::TaxFreeInvoice, foreignPrice); break;
        case Lines::PO: importer.purchaseLines(Importer::Purchase::Order, foreignPrice); break;
        default: break;
        }
    });
    // Done after the transaction has ended, so the refresh reads what the database really kept.
    if (result == BatchResult::Failed)
        importer.undoEdits();
    return result;
}

} // namespace ExcelImport
