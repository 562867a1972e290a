/*
 * Prints the cost-centre report by copying its rows into an in-memory table, which the report then
 * reads like any other Dataset. printReport fills and opens the table and layout builds the bands
 * over it; both depend on columnName for matching field names. The connection, the cursor and the
 * report are locals of printReport, so the data lasts only as long as that call.
 */
#include "costcentreprint.h"

#include "connection.h"
#include "dataset.h"
#include "latin1.h"
#include "memorytable.h"
#include "output.h"
#include "report.h"

namespace CostCentres {

namespace {

// The printed columns, as the screen's grid shows them: caption, report
// column (0 = col1 ... 12 = cOL13), width in millimetres (0: what is left).
struct Column {
    const char* caption;
    int from;
    double width;
};
// The order is the printed one and differs from the row's own. Exactly one width may be 0, since
// each such column would take the whole remainder. The fixed widths add up to 210 mm, which the
// page must exceed. Index 8 is not printed.
const Column columns[] = {{"Pur-Date", 10, 20}, {"Item Name", 0, 0},     {"Qty", 1, 18},         {"QTY-R", 12, 14},
                          {"Price", 2, 18},     {"Amount", 3, 22},       {"Sale Qty", 4, 18},    {"QTY-R", 11, 14},
                          {"Net Qty", 7, 18},   {"Sales Amount", 5, 24}, {"Profit", 6, 22},      {"Stock Value", 9, 22}};

QString columnName(int from)
{
    // Turns the zero-based index into the one-based name: 0 gives col1 and 11 gives col12.
    return from == 12 ? s("cOL13") : s("col%1").arg(from + 1);
}

TableDef rowTable()
{
    // The cells are text because the rows arrive already formatted; RowNo is the key and keeps
    // their order.
    TableDef t;
    t.name = s("CostCenterRows");
    t.key = s("RowNo");
    t.columns << ColumnDef{s("RowNo"), FieldType::Integer};
    for (int i = 0; i < 13; ++i)
        t.columns << ColumnDef{columnName(i), FieldType::Text};
    t.columns << ColumnDef{s("kind"), FieldType::Text};
    return t;
}

Report layout(Dataset& rows, const QString& centreName)
{
    Report r;
    r.title = s("Cost Center Report");
    r.landscape = true;
    // The report holds only a pointer, so the cursor must outlive it.
    r.data = &rows;
    const double W = r.pageSizeMm().width();
    const double rowHeight = 5.5;

    Band& t = r.titleBand;
    t.items.push_back(rpt::text({0, 0, W, 8}, s("Cost Center Report"), {.size = 14, .bold = true, .align = Qt::AlignHCenter}));
    t.items.push_back(rpt::text({0, 9, W, 6}, centreName, {.size = 11, .bold = true, .align = Qt::AlignHCenter}));
    t.height = 18;

    double fixedWidth = 0;
    for (const Column& c : columns)
        fixedWidth += c.width;
    // Heading and total rows print in bold: each cell has a plain and a bold
    // item, of which only the one matching the row's kind shows its text.
    auto cell = [](int from, bool marked) -> ReportValue {
        // Field name and flag are captured by value because the returned function runs at
        // rendering time, after layout has ended.
        const QString field = columnName(from);
        return [field, marked](const RenderContext& ctx) {
            const QString kind = ctx.field(s("kind")).toString();
            const bool isMarked = kind == u"H" || kind == u"T";
            return isMarked == marked ? ctx.field(field) : QVariant();
        };
    };
    double x = 0;
    r.columnHeader.height = 7;
    r.detail.height = rowHeight;
    for (const Column& c : columns) {
        // The item name gets what the fixed columns leave: on a usable width of 277 mm that would
        // be 67 mm.
        const double w = c.width > 0 ? c.width : W - fixedWidth;
        const Qt::Alignment align = c.from == 0 || c.from == 10 ? Qt::AlignLeft : Qt::AlignRight;
        r.columnHeader.items.push_back(rpt::box({x, 0, w, 7}));
        r.columnHeader.items.push_back(rpt::text({x + 1, 0, w - 2, 7}, s(c.caption), {.size = 8, .bold = true, .align = align}));
        // Both items share one rectangle. Stretching lets a long text make its row taller.
        for (bool marked : {false, true})
            r.detail.items.push_back(
                rpt::stretch(rpt::expr({x + 1, 0, w - 2, rowHeight}, cell(c.from, marked), {.size = 8, .bold = marked, .align = align})));
        x += w;
    }
    ReportItem rule = rpt::line({0, rowHeight}, {W, rowHeight}, 0.1);
    // Keeps the line under the row when a stretched cell has made it higher than 5.5 mm.
    rule.atBottom = true;
    r.detail.items.push_back(rule);

    r.pageFooter = {6, {rpt::pageNumber({0, 1, W, 4.5}, s("Page %1 of %2"), {.size = 8, .align = Qt::AlignHCenter})}};
    return r;
}

} // namespace

bool printReport(const QList<ReportRow>& rows, const QString& centreName, const QString& pdfPath, QWidget* parent)
{
    if (rows.isEmpty())
        return false;
    QList<QVariantList> values;
    int n = 0;
    for (const ReportRow& row : rows) {
        // Values must follow the order of rowTable: RowNo, the thirteen cells, then kind. A row
        // with fewer cells gives empty ones.
        QVariantList v{++n};
        for (int i = 0; i < 13; ++i)
            v << row.cols.value(i);
        v << row.kind;
        values << v;
    }
    // The rows live in a private in-memory table for as long as the print.
    static int prints = 0;
    // The running number gives each print its own connection name. The cursor is declared after
    // the connection and so is destroyed before it.
    Connection memory(s("CostCenterPrint%1").arg(++prints));
    openMemoryTable(memory, rowTable(), values);
    Dataset data(&memory, s("CostCenterRows"));
    data.setTableName(s("CostCenterRows"));
    data.setReadOnly(true);
    // A table promises no order of its own, and totals must stay below their lines.
    data.setOrder(s("RowNo"));
    data.open();
    const Report r = layout(data, centreName);
    if (pdfPath.isEmpty())
        previewReport(r, parent);
    else
        savePdf(r, pdfPath);
    return true;
}

} // namespace CostCentres
