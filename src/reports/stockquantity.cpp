/*
 * Condenses the purchase, sales and return lines of a period into one row per moved item, stores
 * those rows in a work table and describes how they are printed. prepare() does the heavy part and
 * remembers its period in prepared_; report() and exportSheet() then use the stored rows without
 * computing them again. The documents are read through VaredizovADO while the work table sits in
 * CompanyADO, so the rows pass through memory between the two. Another kind only changes filter,
 * grouping or order over the same rows, whereas another period needs a new prepare().
 */
#include "stockquantity.h"

#include "connection.h"
#include "datamodule.h"
#include "fieldtype.h"
#include "filter.h"
#include "latin1.h"
#include "reportpick.h"
#include "ruleutil.h"
#include "worktable.h"

namespace {

const QString WorkTableName = s("StocQtyTMP");

// prepare() appends its values in exactly this order, so a column added or moved here must be
// added or moved there too. QTY2 is the closing balance.
const QStringList workColumns{s("itemcode"), s("itemname"),      s("OBqty"),         s("P"),
                              s("Pr"),       s("S"),             s("SR"),            s("QTY2"),
                              s("location"), s("MenufactureID"), s("MenufactureName"), s("CatagoryId"),
                              s("CatagoryName")};

// Every line that moves stock, up to the end of the period: `k` the kind
// (0 purchase, 1 return to a supplier, 2 sale, 3 customer return) and `id`
// the line's key, which order the lines as the documents were entered.
// Lines of invoices not posted count nowhere; returns count as entered.
// Expense lines of a purchase carry an account number, not an item.
const char* linesBeforeEnd = R"(
    SELECT 0 AS k, d.{Lineno} AS id, d.{barcode} AS code, d.{Sub_Catagory_Name} AS name,
           COALESCE(d.{Qty}, 0) AS qty, d.{date} AS dt
      FROM {Purchase_Detial} d JOIN {Purchase_Main} h ON h.{Purchase_Main_Id} = d.{Purchase_Main_ID}
     WHERE h.{Save1} = 1 AND COALESCE(d.{AccountType}, 0) <> 1 AND d.{date} < ?
    UNION ALL
    SELECT 1, {Lineno}, {barcode}, {Sub_Catagory_Name}, COALESCE({Qty}, 0), {date}
      FROM {Purchase_Detial_Return} WHERE {date} < ?
    UNION ALL
    SELECT 2, d.{Sales_id}, d.{barcode}, d.{Sub_Catagory_Name}, COALESCE(d.{Qty}, 0), d.{date}
      FROM {Sales_Detial} d JOIN {Sales_Main} h ON h.{Sales_Main_Id} = d.{Sales_Main_Id}
     WHERE h.{Save1} = 1 AND d.{date} < ?
    UNION ALL
    SELECT 3, {Sales_Return_id}, {barcode}, {Sub_Catagory_Name}, COALESCE({Qty}, 0), {date}
      FROM {Sales_Detial_Return} WHERE {date} < ?)";

// One row per item with a line of a non-zero quantity in the period: the
// period's quantities by kind, what moved before it, the name on the first
// such line (found by its kind and key: kind * Kinds + key), and the item's
// opening stock and places from the item file.
const char* movedItems = R"(
WITH lines AS (%1),
sums AS (
    SELECT code,
           SUM(CASE WHEN dt >= ? AND k = 0 THEN qty ELSE 0 END) AS p,
           SUM(CASE WHEN dt >= ? AND k = 1 THEN qty ELSE 0 END) AS pr,
           SUM(CASE WHEN dt >= ? AND k = 2 THEN qty ELSE 0 END) AS s,
           SUM(CASE WHEN dt >= ? AND k = 3 THEN qty ELSE 0 END) AS sr,
           SUM(CASE WHEN dt < ? THEN CASE WHEN k IN (0, 3) THEN qty ELSE -qty END ELSE 0 END) AS before,
           MIN(CASE WHEN dt >= ? AND qty <> 0 THEN k * 10000000000000 + id END) AS first
      FROM lines WHERE code IS NOT NULL
     GROUP BY code
    HAVING MIN(CASE WHEN dt >= ? AND qty <> 0 THEN k * 10000000000000 + id END) IS NOT NULL)
SELECT sums.code, COALESCE(pl.{Sub_Catagory_Name}, rl.{Sub_Catagory_Name}, sl.{Sub_Catagory_Name}, cl.{Sub_Catagory_Name}),
       sums.p, sums.pr, sums.s, sums.sr,
       sums.before + COALESCE(st.{Qty_Enventory}, 0),
       st.{location}, st.{menufacturer_id}, st.{menufacturer_name}, st.{Main_Catagory_id}, st.{Main_Catagory_name}
  FROM sums
  LEFT JOIN {Purchase_Detial} pl ON sums.first < 10000000000000 AND pl.{Lineno} = sums.first
  LEFT JOIN {Purchase_Detial_Return} rl
         ON sums.first >= 10000000000000 AND sums.first < 20000000000000 AND rl.{Lineno} = sums.first - 10000000000000
  LEFT JOIN {Sales_Detial} sl
         ON sums.first >= 20000000000000 AND sums.first < 30000000000000 AND sl.{Sales_id} = sums.first - 20000000000000
  LEFT JOIN {Sales_Detial_Return} cl ON sums.first >= 30000000000000 AND cl.{Sales_Return_id} = sums.first - 30000000000000
  LEFT JOIN {Stock} st ON st.{Barcode} = sums.code
 ORDER BY sums.code)";

double qty(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

StockQuantityReport::StockQuantityReport(DataModule& dm) : ReportMenu(dm.VaredizovADO), dm_(dm) {}

// Reads first and writes second: the query has finished before the work table is touched, so a
// failed read leaves both the table and prepared_ as they were. The callback may be empty;
// otherwise it hears 10, 60 and 100 out of 100.
void StockQuantityReport::prepare(const ReportPeriod& period, const std::function<void(int, int)>& progress)
{
    const auto step = [&](int done) {
        if (progress)
            progress(done, 100);
    };
    step(10);
    Connection& business = connection();
    const Dialect& d = business.dialect();
    // The start is inclusive and the end exclusive in the SQL (dt >= start, dt < end), so a line
    // dated exactly at the end counts in the following period, not in this one.
    const QVariant start = d.toDatabase(FieldType::DateTime, period.start());
    const QVariant end = d.toDatabase(FieldType::DateTime, period.end());
    const QString sql = s(movedItems).arg(s(linesBeforeEnd));
    // Parameters bind by position: four ends for the four parts of the line query, then seven
    // starts for the four period sums, the sum before the period, the first line and the HAVING. A
    // placeholder added to either text shifts this list. The 12 is the width of the SELECT list.
    const QList<QVariantList> items =
        RuleUtil::allRows(business, sql, {end, end, end, end, start, start, start, start, start, start, start}, 12);
    step(60);

    WorkTable table(dm_.CompanyADO, WorkTableName);
    table.refill(workColumns, [&](const WorkTable::AppendValues& append) {
        for (const QVariantList& v : items) {
            // The indexes follow the SELECT list. v[6] is already the full opening quantity: with
            // 4 in the item file, 8 purchased and 2 sold before the start, it is 4 + 8 - 2 = 10.
            const double p = qty(v[2]), pr = qty(v[3]), sold = qty(v[4]), sr = qty(v[5]), opening = qty(v[6]);
            // Purchases and customer returns add, sales and supplier returns subtract: opening 10,
            // purchased 20, returned to suppliers 2, sold 5 and returned by customers 1 give 20 +
            // 1 - 5 - 2 + 10 = 24.
            append({v[0], v[1], opening, p, pr, sold, sr, p + sr - sold - pr + opening, v[7], v[8], v[9], v[10],
                    v[11]});
        }
    });
    // Set only once the refill has returned, so prepared_ does not name a period whose rows failed
    // to be written.
    prepared_ = period;
    step(100);
}

void StockQuantityReport::clear()
{
    // A refill that appends nothing leaves the table empty. Resetting prepared_ along with it
    // makes the next report start from the unprepared state.
    WorkTable(dm_.CompanyADO, WorkTableName).refill(workColumns, [](const WorkTable::AppendValues&) {});
    prepared_.reset();
}

// Does not look at the request's period or at prepared_: the stored rows are already limited to
// one period, and report() and exportSheet() see to the unprepared case.
ReportDescription StockQuantityReport::describe(const ReportRequest& request)
{
    const auto quantity = [](const char* caption, const char* field) {
        return ReportColumn{s(caption), s(field), s("#.##"), true, 25};
    };
    // The connection is named because the menu itself was built on VaredizovADO, where this work
    // table is not kept. The order starts with the group field so that a manufacturer's items stay
    // together under one heading.
    ReportDescription d{.title = s("Stock Quantity Report "),
                        .columns = {{s("Item Code"), s("itemcode"), {}, false, 30},
                                    {s("Item Name"), s("itemname")},
                                    quantity("O-B", "OBqty"),
                                    quantity("Purchase Qty", "P"),
                                    quantity("P Return Qty", "Pr"),
                                    quantity("Sales Qty", "S"),
                                    quantity("S Return Qty", "SR"),
                                    quantity("Net Balance Qty", "QTY2"),
                                    {s("Location"), s("location"), {}, false, 24}},
                        .lineNumbers = false,
                        .landscape = true,
                        .groups = {{.field = s("MenufactureID"), .heading = rpt::value(s("MenufactureName"))}},
                        .rows = {.table = WorkTableName,
                                 .order = s("MenufactureID;itemcode"),
                                 .connection = &dm_.CompanyADO},
                        .sheet = s("Stock"),
                        .fileName = s("Stock Quantity Report")};
    const QString manufacturer = pickFilter(dm_, ReportPick::Manufacturer, s("MenufactureID"));
    const QString category = pickFilter(dm_, ReportPick::Category, s("CatagoryId"));
    const QString manufacturerName = pickedName(dm_, ReportPick::Manufacturer);
    const QString categoryName = pickedName(dm_, ReportPick::Category);
    switch (request.kind) {
    case ByManufacturer:
        d.kindLabel = manufacturerName;
        d.rows.filter = manufacturer;
        break;
    case ByCategory:
        d.kindLabel = categoryName;
        d.rows.filter = category;
        break;
    case ByManufacturerAndCategory:
        d.kindLabel = s("Catagory ") + categoryName + s(" Manufacture ") + manufacturerName;
        d.rows.filter = manufacturer + s(" and ") + category;
        break;
    case ByItem:
        d.kindLabel = itemCode_;
        // An exact match on the trimmed code, not a search for part of it.
        d.rows.filter = s("[itemcode] = ") + FilterText::quoted(itemCode_);
        break;
    case CategoryTotal:
        // Every item, each category under its own heading and total.
        d.kindLabel = s("All Catagory");
        // Group field and leading sort field are replaced together; changing just one would
        // scatter a category over several headings.
        d.groups = {{.field = s("CatagoryId"), .heading = rpt::value(s("CatagoryName"))}};
        d.rows.order = s("CatagoryId;itemcode");
        break;
    default:
        d.kindLabel = s("All Catagory");
        break;
    }
    return d;
}

ReportRequest StockQuantityReport::preparedRequest(const ReportRequest& request) const
{
    // Works on a copy, so the caller's request keeps the period its pickers show.
    ReportRequest r = request;
    if (prepared_)
        r.period = *prepared_;
    return r;
}

Report StockQuantityReport::report(const ReportRequest& request)
{
    // Nothing prepared in this session: an empty report, not what an
    // earlier run left behind.
    if (!prepared_)
        clear();
    return ReportMenu::report(preparedRequest(request));
}

bool StockQuantityReport::exportSheet(const ReportRequest& request, const QString& path)
{
    // The same guard as in report(), needed here because an export can come first, without any
    // report having been printed.
    if (!prepared_)
        clear();
    return ReportMenu::exportSheet(preparedRequest(request), path);
}
