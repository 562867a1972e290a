/*
 * Turns each VAT kind into one description, holding its columns, source table, filter, order and
 * sheet, from which the printed report, a single workbook and the set of all workbooks are made.
 * Requests and direct calls meet in the four-argument describe(), so a change there reaches paper
 * and workbooks alike. The output travels with the call because the Purchase filter is narrower
 * when all workbooks are written. The summary takes another path: fillSummary() adds up one figure
 * per entry of summaryRows and appends it to a work table, so it needs neither filter nor sheet.
 */
#include "vatreports.h"

#include "connection.h"
#include "format.h"
#include "latin1.h"
#include "output.h"
#include "posteddocuments.h"

#include <QDir>

namespace {

// Money as everywhere: the document lists without separators, the
// summary with them.
const QString Amount = moneyMask(MoneySeparators::None);
const QString Day = s("dd/mm/yyyy");
const QString Money = moneyMask(MoneySeparators::Thousands);

// The columns of a document layout: reference, date, party, tax number, then
// the four amounts, summed.
std::vector<ReportColumn> documentColumns(const char* ref, const char* party, const char* partyCaption,
                                          const char* trn, const char* discount, const char* net, const char* tax)
{
    // The date and the total are called Date and Total_Amount in the document tables, so those
    // names are fixed here. The tax, net and discount columns are spelled differently from table
    // to table (Salestext, salestax, taxt, Tax), so the caller passes them.
    return {{s("Ref #"), s(ref), {}, false, 14},
            {s("Date"), s("Date"), Day, false, 20},
            {s(partyCaption), s(party), {}, false, 0},
            {s("TRN"), s(trn), {}, false, 28},
            {s("Total"), s("Total_Amount"), Amount, true, 18},
            {s("Disc"), s(discount), Amount, true, 14},
            {s("Net Amount"), s(net), Amount, true, 22},
            {s("Tax"), s(tax), Amount, true, 16}};
}

// One row of the summary: what is summed from where, and on which side.
struct SummaryRow {
    const char* description;
    const char* table;
    // Looked up in the table's definition together with the date column, so both names must exist
    // there; the query then uses the definition's spelling.
    const char* column;
    const char* date;
    // True writes the sum to Cr, false to Dr; the row's other amount is left unset.
    bool credit;
};

// Documents count once posted; the export entries have no drafts and the
// VAT paid on expenses is read from the lines of posted sessions.
const SummaryRow summaryRows[] = {
    {"Sales - Total VAT Recived", "Sales_Main", "Salestext", "Date", true},
    {"Sales Export Vat", "Vat_Sales_Eexpot", "Amount", "Date", false},
    {"Purchase - Total VAT Paid", "Purchase_Main", "salestax", "Date", false},
    {"Sales Return - Total VAT Returned", "Sales_Main_Return", "taxt", "Date", false},
    {"Purchase Return - Total VAT Recived", "Purchase_Main_Return", "Tax", "Date", true},
    {"Expenses - Total VAT Paid", "PostedVatExpenses", "amount", "date", false},
};

} // namespace

// The kind's number indexes the array directly, so the captions must stay in the order of VatKind
// and the kind must be one of the nine. Expenses, for example, is 6 and yields "VAT Payments
// (Expenses)".
QString vatKindCaption(VatKind kind)
{
    static const char* const captions[VatKindCount] = {"Sales ",
                                                       "Sales Out of Scope",
                                                       "Purchase",
                                                       "Purchase Out of Scope",
                                                       "Sales Return",
                                                       "Purchase Return",
                                                       "VAT Payments (Expenses)",
                                                       "VAT Sales Export (Zero Rated)",
                                                       "VAT Summary"};
    return s(captions[int(kind)]);
}

QString vatFilter(VatKind kind, VatOutput output, const ReportPeriod& period, bool entryDate)
{
    const QString dated = period.filter(s("Date"));
    // Only the two purchase kinds use this period condition. Purchase returns keep to Date even
    // when the entry date is asked for.
    const QString purchaseDated = period.filter(entryDate ? s("EntryDate") : s("Date"));
    const auto posted = [](const char* table, const QString& filter) {
        return PostedDocuments::filter(s(table), filter);
    };
    switch (kind) {
    // Sales puts no condition of its own on NonTaxInv or on the tax, so the out of scope and zero
    // rated invoices of the period are among its rows too. The three sales kinds overlap and their
    // totals must not be added together.
    case VatKind::Sales: return posted("Sales_Main", dated);
    case VatKind::SalesReturn: return posted("Sales_Main_Return", dated);
    case VatKind::PurchaseReturn: return posted("Purchase_Main_Return", dated);
    case VatKind::Expenses: return dated;  // its rows are those of posted sessions
    case VatKind::SalesOutOfScope: return posted("Sales_Main", s("NonTaxInv = 2 and ") + dated);
    // A purchase with VatType 0 and a total of 0 is selected for Print and for Export, but not for
    // ExportAll. The out of scope kind below has no such test for any output.
    case VatKind::Purchase:
        return posted("Purchase_Main",
                      (output == VatOutput::ExportAll ? s("Total_Amount <> 0 and VatType = 0 and ") : s("VatType = 0 and "))
                          + purchaseDated);
    case VatKind::PurchaseOutOfScope: return posted("Purchase_Main", s("VatType = 1 and ") + purchaseDated);
    // The test on the total keeps out invoices that carry no tax merely because they amount to
    // nothing.
    case VatKind::ZeroRated: return posted("Sales_Main", s("Total_Amount <> 0 and Salestext = 0 and ") + dated);
    case VatKind::Summary: break;
    }
    // Summary ends here with an empty filter; describe() returns before it would ask for one.
    return {};
}

// The order of the list is the order of writing, and the progress values rise with it: 30, 50, 70,
// 80, 90, no call for the purchase returns, then 100. A new entry needs a value between its
// neighbours' so that the bar does not run backwards.
const std::vector<VatWorkbook>& vatWorkbooks()
{
    static const std::vector<VatWorkbook> books{
        {VatKind::Sales, s("Sales"), s("Sales.xlsx"), 30},
        {VatKind::SalesOutOfScope, s("SalesOutofScoup"), s("SalesOutofScoup.xls"), 50},
        {VatKind::Purchase, s("Purchase"), s("Purchase.xls"), 70},
        {VatKind::PurchaseOutOfScope, s("PurchaseOuofScoup"), s("Purchaseoutofscoup.xls"), 80},
        {VatKind::SalesReturn, s("Sreturn"), s("Sales Return.xls"), 90},
        {VatKind::PurchaseReturn, s("Preturn"), s("Purchase Return.xls"), -1},
        {VatKind::ZeroRated, s("ZeroRated"), s("Sales Zero Rated.xls"), 100},
    };
    return books;
}

// Searches the workbook list, so a kind gets a sheet by being listed there. Expenses and Summary
// are not listed and get an empty name.
QString vatSheet(VatKind kind)
{
    for (const VatWorkbook& b : vatWorkbooks())
        if (b.kind == kind)
            return b.sheet;
    return {};
}

VatReports::VatReports(Connection& business) : ReportMenu(business) {}

namespace {

// Several kinds share a table, and only vatFilter() tells their rows apart. Summary leaves the
// switch and gets the name of the work table that fillSummary() fills.
const char* tableOf(VatKind kind)
{
    switch (kind) {
    case VatKind::Sales:
    case VatKind::SalesOutOfScope:
    case VatKind::ZeroRated: return "Sales_Main";
    case VatKind::Purchase:
    case VatKind::PurchaseOutOfScope: return "Purchase_Main";
    case VatKind::SalesReturn: return "Sales_Main_Return";
    case VatKind::PurchaseReturn: return "Purchase_Main_Return";
    case VatKind::Expenses: return "PostedVatExpenses";
    case VatKind::Summary: break;
    }
    return "VAT_Summary";
}

// Packs the arguments the way describe(request) unpacks them: the kind as its number and the entry
// date as the first option, which is the position of EntryDate. Unless told otherwise the output
// is Paper, which becomes Print there.
ReportRequest requestOf(VatKind kind, const ReportPeriod& period, bool entryDate,
                        ReportRequest::Output output = ReportRequest::Output::Paper)
{
    return {.period = period, .kind = int(kind), .options = {entryDate}, .output = output};
}

} // namespace

ReportDescription VatReports::describe(const ReportRequest& request)
{
    // A request can only lead to Export or Print. ExportAll never arrives this way; exportAll()
    // hands it to the other describe() itself.
    const VatOutput output = request.output == ReportRequest::Output::Workbook ? VatOutput::Export : VatOutput::Print;
    return describe(VatKind(request.kind), output, request.period, request.option(EntryDate));
}

ReportDescription VatReports::describe(VatKind kind, VatOutput output, const ReportPeriod& period, bool entryDate)
{
    ReportDescription d = description(kind);
    d.rows.table = s(tableOf(kind));
    if (kind == VatKind::Summary) {
        d.rows.order = s("id");
        // The period is captured by value because the function can be called after describe() has
        // returned. It also holds this object, so the description must not be used for filling
        // once the object is gone.
        d.rows.fill = [this, period](const WorkTable::Append& append) { fillSummary(period, append); };
        return d;
    }
    d.rows.filter = vatFilter(kind, output, period, entryDate);
    // Rows are sorted by Date and then by the table's key, which gives documents of one day a
    // fixed order; a table without a key uses id. The sort stays on Date even when purchases are
    // selected by EntryDate.
    const QString key = connection().table(d.rows.table).key;
    d.rows.order = s("Date;") + (key.isEmpty() ? s("id") : key);
    d.sheet = vatSheet(kind);
    // The VAT payments are previewed instead; the summary has no workbook.
    d.excelPreviews = kind == VatKind::Expenses;
    d.fileName = s("VAT ") + d.sheet;
    return d;
}

Dataset& VatReports::select(VatKind kind, VatOutput output, const ReportPeriod& period, bool entryDate)
{
    return rows(describe(kind, output, period, entryDate));
}

// Holds only what is fixed for a kind and reads nothing from the database. The table, filter,
// order and sheet are added by describe().
ReportDescription VatReports::description(VatKind kind) const
{
    ReportDescription d;
    switch (kind) {
    case VatKind::Sales:
    case VatKind::SalesOutOfScope:
    case VatKind::ZeroRated:
        d.title = s("VAT Report - Sales");
        // The three sales kinds share a title and a column layout, so this label is what
        // distinguishes them in the heading.
        d.kindLabel = kind == VatKind::Sales ? s("All") : kind == VatKind::SalesOutOfScope ? s("Out of Scoup") : s("Zero Rated");
        d.columns = documentColumns("Sales_Main_Id", "Costumer_Name", "Customer", "TrnNumber", "totaldiscount",
                                    "Net_Amount", "Salestext");
        break;
    case VatKind::Purchase:
    case VatKind::PurchaseOutOfScope:
        d.title = s("VAT Report - Purchase");
        d.columns = documentColumns("Purchase_Main_Id", "Suplier_Name", "Supplier Name", "trn", "discount",
                                    "Net_Amount", "salestax");
        break;
    case VatKind::SalesReturn:
        d.title = s("Sales Return VAT Report");
        d.columns = documentColumns("Sales_Main_Return_ID", "Costumer_Name", "Customer", "trn", "deduction",
                                    "netamount", "taxt");
        break;
    case VatKind::PurchaseReturn:
        d.title = s("Purchase Return VAT Report");
        d.columns = documentColumns("Purchase_Main_Return_Id", "Suplier_Name", "Supplier Name", "trn", "deduction",
                                    "netamount", "Tax");
        break;
    case VatKind::Expenses:
        d.title = s("VAT Report (VAT Payments)");
        // The payment's own document reference; the row id means nothing to a user.
        d.columns = {{s("Ref #"), s("docref"), {}, false, 20},
                     {s("Date"), s("date"), Day, false, 20},
                     {s("Description"), s("description"), {}, false, 0},
                     {s("Supplier Name"), s("supliername"), {}, false, 40},
                     {s("TRN"), s("trn"), {}, false, 28},
                     {s("VAT Amount"), s("amount"), Amount, true, 22}};
        break;
    case VatKind::Summary:
        d.title = s("VAT Summary");
        d.lineNumbers = false;
        // Balance has no field and is worked out row by row: a credit of 500, then debits of 20
        // and 300, show 500, 480 and 180. It is not marked as summed, since adding up running
        // balances would give a meaningless figure; report() adds the net instead.
        d.columns = {{s("Description"), s("Description"), {}, false, 0},
                     {s("Debit"), s("Dr"), Money, true, 32},
                     {s("Credit"), s("Cr"), Money, true, 32},
                     {s("Balance"), {}, Money, false, 34, [](const RenderContext& c) {
                          // Credits less debits down to this row, this row included.
                          return QVariant(c.sum(s("Cr")) - c.sum(s("Dr")));
                      }}};
        break;
    }
    return d;
}

Report VatReports::report(const ReportRequest& request)
{
    // The base class builds the whole report first, because the net is placed by the position of
    // an item already in the detail band. It takes the last item, so Balance must remain the last
    // column of the summary's layout.
    Report r = ReportMenu::report(request);
    if (VatKind(request.kind) == VatKind::Summary) {
        // The net under the balance column: what is payable, credits less debits.
        const ReportItem& balance = r.detail.items.back();
        // Takes the left edge and width of the balance column so that the figures line up. In the
        // summary band the sums cover all rows, so the net equals the balance of the last row.
        r.summary.items.push_back(rpt::expr({balance.rect.left(), 1, balance.rect.width(), balance.rect.height()},
                                            [](const RenderContext& c) { return QVariant(c.sum(s("Cr")) - c.sum(s("Dr"))); },
                                            {.size = 8.5, .bold = true, .align = Qt::AlignRight, .mask = Money}));
    }
    return r;
}

Report VatReports::report(VatKind kind, const ReportPeriod& period, bool entryDate)
{
    // Goes through the request version so that the summary gets its net on this path too.
    return report(requestOf(kind, period, entryDate));
}

bool VatReports::exportSheet(VatKind kind, const ReportPeriod& period, bool entryDate, const QString& path)
{
    // The two-argument exportSheet() comes from ReportMenu and is visible here through the using
    // declaration in the class; without it the four-argument version would hide it.
    return exportSheet(requestOf(kind, period, entryDate, ReportRequest::Output::Workbook), path);
}

void VatReports::exportAll(const ReportPeriod& period, bool entryDate, const QString& folder,
                           const std::function<void(int)>& progress)
{
    // Checked before anything is read or written; the folder is not created here.
    if (!QDir(folder).exists())
        throw ReportError(QStringLiteral("The folder \"%1\" does not exist. Create it, then export again.")
                              .arg(QDir::toNativeSeparators(QDir(folder).absolutePath())));
    // Read once, so that all the workbooks carry the same heading.
    const ReportHeading heading = ReportHeading::read(connection());
    for (const VatWorkbook& b : vatWorkbooks()) {
        // Described directly rather than through exportSheet(), whose request would turn into
        // Export and bring back the purchases with a total of 0. If a later book fails, the files
        // already written stay in the folder.
        const ReportDescription d = describe(b.kind, VatOutput::ExportAll, period, entryDate);
        saveSheet(describedSheet(d, rows(d), heading, period, b.sheet), QDir(folder).filePath(b.file));
        // Called only once the file is saved. An empty function is allowed, and a negative value
        // makes no call.
        if (progress && b.progress >= 0)
            progress(b.progress);
    }
}

Dataset& VatReports::summary(const ReportPeriod& period)
{
    // The output and the entry date have no effect here, because describe() returns for the
    // summary before using them.
    return select(VatKind::Summary, VatOutput::Print, period, false);
}

void VatReports::fillSummary(const ReportPeriod& period, const WorkTable::Append& append)
{
    Connection& conn = connection();
    const Dialect& d = conn.dialect();
    // Each entry is a query of its own, appended in the order of the array. The running balance
    // depends on that order, though the final net does not.
    for (const SummaryRow& row : summaryRows) {
        const TableDef& def = conn.table(s(row.table));
        const ColumnDef* date = def.column(s(row.date));
        // A table without a posted flag gets no extra condition, so all its rows in the period
        // count.
        const QString posted = PostedDocuments::flag(def.name).isEmpty()
            ? QString()
            : s(" AND ") + d.expandNames(PostedDocuments::condition(def.name));
        // The start of the period counts and its end does not: between 1 March and 1 April, a
        // document of 31 March 18:00 is in and one of 1 April 00:00 is out. COALESCE turns a
        // period without documents into 0, so the summary keeps its six rows.
        const QVariant vat = conn.scalar(
            s("SELECT COALESCE(SUM(%1), 0) FROM %2 WHERE %3 >= ? AND %3 < ?%4")
                .arg(conn.quote(def.column(s(row.column))->name), conn.quote(def.name), conn.quote(date->name), posted),
            {d.toDatabase(date->type, period.start()), d.toDatabase(date->type, period.end())});
        append({{s("Description"), s(row.description)}, {s(row.credit ? "Cr" : "Dr"), vat.toDouble()}});
    }
}
