/*
 * Describes the sales side's reports: invoice lists, overdue lists, invoice details, returns,
 * general accounts and the monthly graph. For invoices, describe starts from one of three layouts,
 * invoiceList, overDue or invoiceDetails, and the case then sets the filter, and where needed the
 * order and label, from the period and the current rows of the shared lists; report adds an
 * overall margin to the lists. The account statement first works out an opening balance that its
 * Balance column starts from. The graph needs refresh to run before describe, because year, kind
 * and months pass between them in members.
 */
#include "salesinvoicereports.h"

#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "latin1.h"
#include "linereports.h"
#include "reportpick.h"
#include "ruleutil.h"
#include "session.h"
#include "users.h"

#include <cfenv>
#include <cmath>

namespace {

const QString Amount = s("###,##.00");
const QString Day = s("dd/mm/yyyy");

// Indexed by kind in kindCaption, so the entries have to stand in the order of the kind numbers,
// with one for each number below KindCount.
const char* const invoiceKinds[] = {"All Inovice ",
                                    "Invoice by Customer",
                                    "Report of Open Invoices",
                                    "Invoice Details",
                                    "Invoice Details by Customer",
                                    "Invoice by User",
                                    "Invoice by Area",
                                    "Invoice by  OverDue ",
                                    "Invoice OverDue bye Date",
                                    "Invoices -OverDue by Customer",
                                    "Invoices by Salesman",
                                    "Invoices Balances by Salesman"};

// The invoice list: costs and profits only for the users who may see them.
ReportDescription invoiceList()
{
    ReportDescription d{.title = s("Sales Invoice Report"), .landscape = true};
    d.columns = {{s("Ref #"), s("Sales_Main_Id"), {}, false, 14},
                 {s("Date"), s("Date"), Day, false, 20},
                 {s("Customer"), s("Costumer_Name"), {}, false, 0},
                 {s("Acc#"), s("AccNo"), {}, false, 14},
                 {s("Qty"), s("TotalQty"), s("#.##"), true, 14},
                 {s("Total"), s("Total_Amount"), Amount, true, 22},
                 {s("Disc"), s("totaldiscount"), Amount, true, 18},
                 {s("Net Amount"), s("Net_Amount"), Amount, true, 22}};
    if (Session::hasRight(s("pprice")))
        d.columns.push_back({s("Cost"), s("Total_Cost"), Amount, true, 22});
    // report() places the overall margin under whatever column comes last, so a column added after
    // the percentage would move that figure.
    if (Session::hasRight(s("profit"))) {
        d.columns.push_back({s("Profit"), s("profit"), Amount, true, 20});
        // A zero net amount prints as the division gives it (inf or nan).
        d.columns.push_back({s("%"), {}, s("##.00"), false, 14, [](const RenderContext& c) {
                                 return QVariant(RuleUtil::num(c.field(s("profit"))) * 100
                                                 / RuleUtil::num(c.field(s("Net_Amount"))));
                             }});
    }
    d.rows.table = s("Sales_Main");
    return d;
}

ReportDescription overDue()
{
    // Sets the order by due date but no filter; describe adds the test on outstanding that makes
    // it a list of owed invoices.
    ReportDescription d{.title = s("Over Due Sales Invoices"), .landscape = true};
    d.columns = {{s("Ref #"), s("Sales_Main_Id"), {}, false, 14},
                 {s("Date"), s("Date"), Day, false, 20},
                 {s("Customer"), s("Costumer_Name"), {}, false, 0},
                 {s("Acc#"), s("AccNo"), {}, false, 14},
                 {s("Amount"), s("Net_Amount"), Amount, true, 24},
                 {s("Received"), s("Paid"), Amount, true, 24},
                 {s("Balance"), s("outstanding"), Amount, true, 24},
                 {s("Due Date"), s("DueDate"), Day, false, 20},
                 {s("Days"), {}, {}, false, 12, [](const RenderContext& c) {
                      // The invoice's age while something is owed on it.
                      if (RuleUtil::num(c.field(s("outstanding"))) == 0)
                          return QVariant(0);
                      // Counted from Date, not from DueDate: an invoice of 1 March shows 10 on 11
                      // March. A date still to come gives a negative count, a missing one 0.
                      const QDate dated = c.field(s("Date")).toDateTime().date();
                      return QVariant(dated.isValid() ? dated.daysTo(QDate::currentDate()) : 0);
                  }}};
    d.rows = {.table = s("Sales_Main"), .order = s("DueDate")};
    return d;
}

ReportDescription invoiceDetails()
{
    ReportDescription d{.title = s("Sales Report")};
    d.columns = {{s("Item code"), s("barcode"), {}, false, 26},
                 {s("Item Name"), s("Sub_Catagory_Name"), {}, false, 0},
                 {s("Category"), s("Main_Catagory_Name"), {}, false, 30},
                 {s("Qty"), s("Qty"), s("#.##"), true, 14},
                 {s("F-Qty"), s("freeqty"), s("#.##"), true, 14},
                 {s("Price"), s("Unit_Prince"), Amount, false, 20},
                 {s("Amount"), s("T_Prince"), Amount, true, 22}};
    // One arg call fills all five places in a single pass, so a percent sign in a name is not
    // taken for a place marker. QDate::toString writes the month as MM, which is why the Day mask
    // cannot serve here.
    d.groups = {{.field = s("Sales_Main_Id"), .heading = [](const RenderContext& c) {
                     return QVariant(s("%1   Invoice # %2   %3   Salesman: %4   Area: %5")
                                         .arg(c.field(s("Costumer_Name")).toString(),
                                              c.field(s("Sales_Main_Id")).toString(),
                                              c.field(s("date")).toDateTime().date().toString(s("dd/MM/yyyy")),
                                              c.field(s("salesman_name")).toString(),
                                              c.field(s("Area_name")).toString()));
                 }}};
    // Sales_Main_Id comes before Sales_id so that invoices of the same date do not mix their lines
    // under the grouping by invoice.
    d.rows = {.table = s("Sales_Detial"), .order = s("date;Sales_Main_Id;Sales_id")};
    return d;
}

} // namespace

// ------------------------------------------------------------ invoices

SalesInvoiceReports::SalesInvoiceReports(DataModule& dm) : ReportMenu(dm.VaredizovADO), dm_(dm) {}

QString SalesInvoiceReports::kindCaption(int kind)
{
    // The range test runs first, so a number outside the table gives an empty caption instead of a
    // read past the array.
    return kind >= 0 && kind < KindCount ? s(invoiceKinds[kind]) : QString();
}

ReportDescription SalesInvoiceReports::describe(const ReportRequest& request)
{
    const QString dated = request.period.filter(s("Date"));
    const QString customer = pickFilter(dm_, ReportPick::Party, s("Costumer_Id"));
    const QString salesman = pickFilter(dm_, ReportPick::Salesman, s("salesman_id"));
    ReportDescription d;
    switch (request.kind) {
    case All:
        d = invoiceList();
        d.rows.filter = dated;
        d.rows.order = s("Sales_Main_Id");
        break;
    case ByCustomer:
        d = invoiceList();
        d.rows.filter = allOf({customer, dated});
        d.rows.order = s("Date;Sales_Main_Id");
        break;
    case Open:
        d = invoiceList();
        d.rows.filter = allOf({s("Save1 <> 1"), dated});
        d.rows.order = s("Sales_Main_Id");
        break;
    case Details:
    case DetailsByCustomer:
        d = invoiceDetails();
        // The lines are read from Sales_Detial, where the field is written date, so the filter is
        // built again instead of taking dated.
        d.rows.filter = request.period.filter(s("date"));
        if (request.kind == DetailsByCustomer)
            d.rows.filter = allOf({customer, d.rows.filter});
        break;
    case ByUser: {
        d = invoiceList();
        d.rows.filter = allOf({s("userid = %1").arg(user_), dated});
        d.rows.order = s("Sales_Main_Id");
        for (const Users::Named& u : Users::byName(connection()))
            if (u.id == user_)
                d.kindLabel = u.name;
        break;
    }
    case ByArea:
        d = invoiceList();
        // Open invoices only: the list of what is to be collected there.
        d.rows.filter = allOf({pickFilter(dm_, ReportPick::Area, s("AreaID")), s("Save1 <> 1"), dated});
        d.rows.order = s("Sales_Main_Id");
        d.kindLabel = s("Area: ") + pickedName(dm_, ReportPick::Area);
        break;
    case OverDue:
        d = overDue();
        // A balance of 0.99 or of -1 is left out, while 1.00 and -1.01 are listed. The period
        // plays no part in this filter, so periodShown goes off and the report does not name dates
        // that were not applied. The brackets keep the "or" together should another condition be
        // joined with "and".
        d.rows.filter = s("(outstanding > .99 or outstanding < -1)");
        d.periodShown = false;
        break;
    case OverDueByDate:
        d = overDue();
        // Every balance other than zero counts here, so 0.50 is listed though the kind above skips
        // it.
        d.rows.filter = allOf({s("outstanding <> 0"), dated});
        break;
    case OverDueByCustomer:
        d = overDue();
        d.rows.filter = allOf({customer, s("outstanding <> 0"), dated});
        d.kindLabel = pickedName(dm_, ReportPick::Party);
        break;
    case BySalesman:
    case BalancesBySalesman:
        d = request.kind == BySalesman ? invoiceList() : overDue();
        d.rows.filter = allOf({salesman, s("outstanding <> 0"), dated});
        d.rows.order = request.kind == BySalesman ? s("Date;Sales_Main_Id") : s("DueDate");
        d.kindLabel = pickedName(dm_, ReportPick::Salesman);
        break;
    // A kind without a case keeps the empty description, with no table and no columns.
    default: break;
    }
    // Set after the switch because the cases assign d as a whole and would wipe a name given
    // earlier.
    d.fileName = s("Sales Invoice Report");
    return d;
}

Report SalesInvoiceReports::report(const ReportRequest& request)
{
    Report r = ReportMenu::report(request);
    const int kind = request.kind;
    // The kinds that describe builds from invoiceList. A new kind with that layout has to be added
    // here too, or it prints without the overall margin.
    const bool list = kind == All || kind == ByCustomer || kind == Open || kind == ByUser || kind == ByArea
                      || kind == BySalesman;
    if (list && !r.detail.items.empty() && !r.summary.items.empty()) {
        // The overall margin: the profit over the net amount of every listed
        // invoice, under the last column.
        const ReportItem& last = r.detail.items.back();
        // A ratio of sums, not a mean of the rows' percentages: profits of 10 on 100 and 90 on 300
        // give 100 * 100 / 400 = 25, where the mean of 10 and 30 would be 20. The left edge and
        // size come from the last detail item, so the figure lines up with its column.
        r.summary.items.push_back(rpt::expr({last.rect.left(), 1, last.rect.width(), last.rect.height()},
                                            [](const RenderContext& c) {
                                                return QVariant(c.sum(s("profit")) * 100 / c.sum(s("Net_Amount")));
                                            },
                                            {.size = 8.5, .bold = true, .align = Qt::AlignRight, .mask = s("##.00")}));
    }
    return r;
}

// ------------------------------------------------------------ returns

SalesReturnReports::SalesReturnReports(DataModule& dm) : ReportMenu(dm.VaredizovADO), dm_(dm) {}

ReportDescription SalesReturnReports::describe(const ReportRequest& request)
{
    if (request.kind == Lines)
        return {.title = s("Sales Return Report"),
                .columns = {{s("Date"), s("date"), Day, false, 20},
                            {s("Ref #"), s("Sales_Main_Return_Id"), {}, false, 14},
                            {s("Item code"), s("barcode"), {}, false, 26},
                            {s("Item Name"), s("Sub_Catagory_Name"), {}, false, 0},
                            {s("Qty"), s("Qty"), s("#.##"), false, 14},
                            {s("Price"), s("Unit_Prince"), Amount, false, 20},
                            {s("Amount"), s("T_Prince"), Amount, true, 22},
                            {s("Profit"), {}, Amount, false, 22, [](const RenderContext& c) {
                                 return QVariant(RuleUtil::num(c.field(s("T_Prince")))
                                                 - RuleUtil::num(c.field(s("Total_Cost"))));
                             }}},
                .rows = {.table = s("Sales_Detial_Return"), .filter = request.period.filter(s("date")),
                         .order = s("date;Sales_Main_Return_Id;Sales_Return_id")},
                .fileName = s("Sales Return Report")};
    QString filter = request.period.filter(s("Date"));
    QString label;
    if (request.kind == ByCustomer || request.kind == BySalesman) {
        // The salesman kind narrows by both picks: the customer's condition stays and the
        // salesman's is joined to it, and the label names both with a slash between.
        QString picked = pickFilter(dm_, ReportPick::Party, s("Costumer_Id"));
        label = pickedName(dm_, ReportPick::Party);
        if (request.kind == BySalesman) {
            picked = allOf({picked, pickFilter(dm_, ReportPick::Salesman, s("SalesManId"))});
            label += s(" / ") + pickedName(dm_, ReportPick::Salesman);
        }
        filter = allOf({picked, filter});
    }
    return {.title = s("Sales Return Invoices"),
            .kindLabel = label,
            .columns = {{s("Ref #"), s("Sales_Main_Return_ID"), {}, false, 14},
                        {s("Date"), s("Date"), Day, false, 20},
                        {s("Customer"), s("Costumer_Name"), {}, false, 0},
                        {s("Total"), s("Total_Amount"), Amount, true, 22},
                        {s("Deduction"), s("deduction"), Amount, true, 20},
                        {s("Net Amount"), s("Netamount"), Amount, true, 22},
                        {s("VAT"), s("taxt"), Amount, true, 18},
                        {s("Profit"), {}, Amount, false, 22, [](const RenderContext& c) {
                             return QVariant(RuleUtil::num(c.field(s("Netamount"))) - RuleUtil::num(c.field(s("Total_Cost"))));
                         }}},
            .rows = {.table = s("Sales_Main_Return"), .filter = filter, .order = s("Date;Sales_Main_Return_ID")},
            .fileName = s("Sales Return Invoices")};
}

// ------------------------------------------------------------ general accounts

GeneralAccountReports::GeneralAccountReports(DataModule& dm) : ReportMenu(dm.VaredizovADO), dm_(dm) {}

// Gives credits less debits from the start balance and from the transactions dated earlier than
// the given day, whose own entries are left out. The sums fall back to 0 through COALESCE when the
// account has no earlier entries. With a start credit of 100, earlier credits of 50.25 and debits
// of 20, the result is 130.25.
double GeneralAccountReports::opening(qint64 account, const QDate& before)
{
    Connection& c = connection();
    const Dialect& d = c.dialect();
    const FieldType dateType = c.table(s("SalesMan_Transection")).column(s("Date"))->type;
    // The question marks bind in the order of the text: the subquery's account, the outer account,
    // the date. The closing 2 keeps step with the two values selected.
    const auto row = RuleUtil::firstRow(
        c,
        s("SELECT COALESCE(SUM({CR}), 0) - COALESCE(SUM({DR}), 0), "
          "(SELECT COALESCE({Start_balance_cr}, 0) - COALESCE({Start_balance_dr}, 0) FROM {Salesmane} "
          "WHERE {Salesmane_id} = ?) FROM {SalesMan_Transection} WHERE {salesman_id} = ? AND {Date} < ?"),
        {account, account, d.toDatabase(dateType, before.startOfDay())}, 2);
    if (!row)
        return 0;
    // Rounds to whole cents, halves away from zero: 130.254 becomes 13025 and then 130.25.
    return std::llround((RuleUtil::num(row->at(0)) + RuleUtil::num(row->at(1))) * 100) / 100.0;
}

ReportDescription GeneralAccountReports::describe(const ReportRequest& request)
{
    const QString money = s("##,###,###.##");
    if (request.kind == Totals)
        return {.title = s("General Accounts Total"),
                .columns = {{s("Id"), s("Salesmane_id"), {}, false, 12},
                            {s("Account Title"), s("name"), {}, false, 0},
                            {s("Opening Debit"), s("Start_balance_dr"), s("#.##"), true, 32},
                            {s("Opening Credit"), s("Start_balance_cr"), s("#.##"), true, 32},
                            {s("Transection Debit"), s("dr"), s("#.##"), true, 32},
                            {s("Transection Credit"), s("cr"), s("#.##"), true, 32},
                            {s("Balance"), s("balance"), s("#.##"), true, 24}},
                .landscape = true,
                .periodShown = false,
                .rows = {.table = s("Salesmane"), .order = s("Salesmane_id")},
                .fileName = s("General Accounts Total")};
    const QVariant account = pickedKey(dm_, ReportPick::Salesman);
    // With no account picked the opening query is skipped and the balance starts at 0.
    const double open = account.isNull() ? 0 : opening(account.toLongLong(), request.period.from);
    return {.title = s("Accounts Transaction"),
            .kindLabel = s("Account: %1   Balance: %2")
                             .arg(pickedName(dm_, ReportPick::Salesman), QString::number(open, 'f', 2)),
            .columns = {{s("Date"), s("Date"), Day, false, 20},
                        {s("Description"), s("Description"), {}, false, 0},
                        {s("Ref No"), s("Refno"), {}, false, 20},
                        {s("Debit"), s("DR"), money, true, 26},
                        {s("Credit"), s("CR"), money, true, 26},
                        {s("Balance"), {}, money, false, 28, [open](const RenderContext& c) {
                             // The opening balance was captured by value when the report was
                             // described; on 100, summed credits of 50 and debits of 20 give 130.
                             // Sorting by Date lets the balance follow the entries in time.
                             return QVariant(open + c.sum(s("CR")) - c.sum(s("DR")));
                         }}},
            .lineNumbers = false,
            .rows = {.table = s("SalesMan_Transection"),
                     .filter = allOf({pickFilter(dm_, ReportPick::Salesman, s("salesman_id")),
                                      request.period.filter(s("Date"))}),
                     .order = s("Date")},
            .fileName = s("Accounts Transaction")};
}

// ------------------------------------------------------------ graph

SalesGraph::SalesGraph(DataModule& dm) : ReportMenu(dm.CompanyADO), dm_(dm) {}

QString SalesGraph::title(int year, Kind kind)
{
    return (kind == Profit ? s("Monthly Profit - ") : s("Monthly sales - ")) + QString::number(year);
}

// Computes the twelve amounts, keeps them in months_ and only then hands describe's result to
// rows, since the fill function in that description reads months_.
QList<SalesGraph::Month> SalesGraph::refresh(int year, Kind kind)
{
    year_ = year;
    kind_ = kind;
    // The twelve sums in one statement over the year's invoices.
    Connection& business = dm_.VaredizovADO;
    const Dialect& d = business.dialect();
    const FieldType dateType = business.table(s("Sales_Main")).column(s("Date"))->type;
    const QString column = kind == Profit ? s("{profit}") : s("{Total_Amount}");
    QStringList sums;
    QVariantList params;
    for (int m = 1; m <= 12; ++m) {
        // Outside its month the CASE yields null, which SUM skips; COALESCE turns a month without
        // invoices into 0. March runs from 1 March up to but not including 1 April, so any hour of
        // 31 March counts.
        sums << s("COALESCE(SUM(CASE WHEN {Date} >= ? AND {Date} < ? THEN %1 END), 0)").arg(column);
        // Two bounds a month, in the order of the question marks above; December's upper bound
        // falls on 1 January of the next year.
        params << d.toDatabase(dateType, QDate(year, m, 1).startOfDay())
               << d.toDatabase(dateType, QDate(year, m, 1).addMonths(1).startOfDay());
    }
    params << d.toDatabase(dateType, QDate(year, 1, 1).startOfDay()) << d.toDatabase(dateType, QDate(year + 1, 1, 1).startOfDay());
    QList<Month>& months = months_;
    months.clear();
    const auto totals =
        RuleUtil::firstRow(business, s("SELECT %1 FROM {Sales_Main} WHERE {Date} >= ? AND {Date} < ?").arg(sums.join(s(", "))), params, 12);
    // Whole amounts, halves to the even neighbour.
    const int mode = std::fegetround();
    // nearbyint follows the current rounding mode, so the mode is set for the loop and put back
    // after it, leaving later arithmetic as it was.
    std::fesetround(FE_TONEAREST);
    // Amounts go to cents first and then to whole numbers: 100.504 becomes 100.50 and then 100,
    // while 101.50 becomes 102. Without a result row all twelve months are still there, at 0.
    for (int m = 1; m <= 12; ++m)
        months.push_back({m, totals ? std::nearbyint(std::llround(RuleUtil::num(totals->at(m - 1)) * 100) / 100.0) : 0.0});
    std::fesetround(mode);
    rows(describe({.kind = kind}));
    return months;
}

ReportDescription SalesGraph::describe(const ReportRequest& request)
{
    Q_UNUSED(request);
    return {.title = title(year_, kind_),
            .columns = {{s("Month"), s("Amount2"), {}, false, 20}, {s("Amount"), s("Amount1"), s("#,##0"), true, 40}},
            .lineNumbers = false,
            .periodShown = false,
            .rows = {.table = s("GharphData"),
                     .order = s("Amount2"),
                     .fill =
                         [this](const WorkTable::Append& append) {
                             // Reads months_ through this when the fill runs, not when the
                             // description is made, so the menu object has to outlive the
                             // description. The month serves as both the sort field and the ID,
                             // giving 1 to 12 without repeats.
                             for (const Month& m : months_)
                                 append({{s("Amount2"), m.month}, {s("Amount1"), m.amount}, {s("ID"), m.month}});
                         },
                     .connection = &dm_.CompanyADO}};
}
