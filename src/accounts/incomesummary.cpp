/*
 * Gathers a period's income, expense and cash figures with aggregate queries and places them as
 * text on a single printed band. compute() first runs two maintenance updates, because the
 * balances it then sums are stored columns, and it derives the net figures last, from sums already
 * read. layout() runs no queries and draws what it is given. Menu keeps the last result together
 * with its period, so printing repeats the applied figures and computes for itself when nothing
 * has been applied yet.
 */
#include "incomesummary.h"

#include "datamodule.h"
#include "format.h"
#include "latin1.h"
#include "maintenance.h"
#include "posteddocuments.h"
#include "report.h"
#include "reportdescription.h"

#include <QDateTime>
#include <QImage>

namespace IncomeSummary {

namespace {


// The columns of the first row of a statement, as numbers (0 for null).
std::vector<double> numbers(Connection& c, const QString& sqlWithBraces, const QVariantList& params, int columns)
{
    // Starts from zeros, so a query that returns no row, such as one on an empty setup table,
    // still yields the full number of values; the callers index the result without checking its
    // size.
    std::vector<double> out(columns, 0.0);
    // Names are expanded here, after the callers have inserted their sum expressions, so the
    // braces inside those expressions are resolved as well.
    c.readRows(c.dialect().expandNames(sqlWithBraces), params, columns,
               [&](std::vector<QVariant>& row) {
                   // A null converts to 0. Account numbers from the setup row pass through the
                   // same rounding, which leaves whole numbers unchanged.
                   for (int i = 0; i < columns; ++i)
                       out[i] = roundMoney(row[i].toDouble());
               },
               1);
    return out;
}

QString sum(const Dialect& d, const char* expression)
{
    return d.amountSumSql(s(expression));
}

} // namespace

Figures compute(DataModule& dm, const ReportPeriod& period)
{
    // Both updates must run before the reads below: the parties are summed from netbalance and the
    // cash from Balance, and these would otherwise lag behind the ledger.
    Maintenance::updatePartyBalances(dm);
    Maintenance::updateCashAccountTotals(dm);

    Connection& c = dm.VaredizovADO;
    const Dialect& d = c.dialect();
    const QVariant from = d.toDatabase(FieldType::DateTime, period.start());
    // The queries include the start and exclude the end, so a row stamped exactly at the end falls
    // outside the period.
    const QVariant end = d.toDatabase(FieldType::DateTime, period.end());
    Figures f;

    f.cash = numbers(c, s("SELECT %1 FROM {Cash_Accounts}").arg(sum(d, "{Balance}")), {}, 1)[0];
    // A null operand makes an SQL addition null, so each quantity falls back to 0 by itself: an
    // empty Qty with Qty2 3 at a price of 2 gives 6.
    f.stock = numbers(c, s("SELECT %1 FROM {Stock}")
                             .arg(sum(d, "(COALESCE({Qty}, 0) + COALESCE({Qty2}, 0)) * COALESCE({Unit_Prince}, 0)")),
                      {}, 1)[0];
    // One pass splits the parties by type: 2 goes to the customers, 1 to the suppliers, and an
    // account of another type adds 0 to both.
    const auto parties = numbers(c, s("SELECT %1, %2 FROM {AccountsList}")
                                        .arg(sum(d, "CASE WHEN {AccTpey} = 2 THEN {netbalance} ELSE 0 END"),
                                             sum(d, "CASE WHEN {AccTpey} = 1 THEN {netbalance} ELSE 0 END")),
                                 {}, 2);
    f.customers = parties[0];
    f.suppliers = parties[1];

    // A card sale is paid at the counter: it counts with the cash sales.
    const auto sales = numbers(c, s("SELECT %1, %2, %3, %4 FROM {Sales_Main} WHERE %5 AND {Date} >= ? AND {Date} < ?")
                                      .arg(sum(d, "{profit}"), sum(d, "{otherdiscount}"),
                                           sum(d, "CASE WHEN {Cash} IN (0, 2) THEN {Net_Amount} ELSE 0 END"),
                                           sum(d, "CASE WHEN {Cash} = 1 THEN {Net_Amount} ELSE 0 END"),
                                           PostedDocuments::condition(s("Sales_Main"))),
                               {from, end}, 4);
    f.totalProfit = sales[0];
    f.discount = sales[1];
    f.salCash = sales[2];
    f.salCredit = sales[3];
    // Rounded again because adding two rounded doubles can leave a tiny binary remainder.
    f.salTotal = roundMoney(f.salCash + f.salCredit);

    // The posted condition brings no placeholders of its own, so the two dates are the only values
    // to bind.
    const auto purchases = numbers(c, s("SELECT %1, %2 FROM {Purchase_Main} WHERE %3 AND {Date} >= ? AND {Date} < ?")
                                          .arg(sum(d, "CASE WHEN {cash} = 0 THEN {Net_Amount} ELSE 0 END"),
                                               sum(d, "CASE WHEN {cash} = 1 THEN {Net_Amount} ELSE 0 END"),
                                               PostedDocuments::condition(s("Purchase_Main"))),
                                   {from, end}, 2);
    f.purCash = purchases[0];
    f.purCredit = purchases[1];
    f.purTotal = roundMoney(f.purCash + f.purCredit);

    // The counter cash account and the expenses main account, in one pass
    // over the ledger rows up to the end of the period.
    const auto setup = numbers(c, s("SELECT {CounterCash}, {ExpenssesAcc} FROM {AccountsSetup} ORDER BY {ID}"), {}, 2);
    const qint64 counter = qint64(setup[0]);
    const qint64 expenses = qint64(setup[1]);
    // Values bind in the order of the question marks in the finished text: an account and the
    // start date for each of the four sums, then the end date and both accounts for the WHERE.
    // Moving a sum means moving its pair. The WHERE has no start date because the opening balance
    // needs the rows before the period.
    const auto ledger = numbers(
        c,
        s("SELECT %1, %2, %3, %4 FROM {Transection} WHERE {Date} < ? AND ({Sub_Account} = ? OR {Main_Account} = ?)")
            .arg(sum(d, "CASE WHEN {Sub_Account} = ? AND {Date} < ? THEN COALESCE({DR}, 0) - COALESCE({CR}, 0) ELSE 0 END"),
                 sum(d, "CASE WHEN {Sub_Account} = ? AND {Date} >= ? THEN {DR} ELSE 0 END"),
                 sum(d, "CASE WHEN {Sub_Account} = ? AND {Date} >= ? THEN {CR} ELSE 0 END"),
                 sum(d, "CASE WHEN {Main_Account} = ? AND {Date} >= ? THEN {DR} ELSE 0 END")),
        {counter, from, counter, from, counter, from, expenses, from, end, counter, expenses}, 4);
    f.cashOB = ledger[0];
    f.cashRec = ledger[1];
    f.cashPaid = ledger[2];
    // An opening balance of 100 with 50 received and 30 paid gives 120.
    f.cashNet = roundMoney(f.cashOB + f.cashRec - f.cashPaid);
    f.expenses = ledger[3];

    // A sale's profit already leaves its other discount out: the discount
    // lowers the income, it does not add to it.
    f.net = roundMoney(f.totalProfit - f.discount);
    // With a profit of 500, a discount of 20 and expenses of 100, net is 480 and the net profit
    // 380.
    f.netProfit = roundMoney(f.net - f.expenses);
    return f;
}

// The printout uses this for its amounts too, so paper and screen show the same text.
QString boxText(double v)
{
    return formatMoney(v);
}

Report layout(const Figures& f, const ReportPeriod& period, const ReportHeading& heading)
{
    Report r;
    r.title = s("Summary");
    const double W = r.pageSizeMm().width();
    const TextStyle plain{.size = 10};
    const TextStyle bold{.size = 10, .bold = true};
    const TextStyle head{.size = 11, .bold = true};
    const TextStyle amount{.size = 10, .align = Qt::AlignRight};
    Band& b = r.titleBand;
    const QImage logo = QImage::fromData(heading.logo);
    if (!logo.isNull())
        b.items.push_back(rpt::picture({0, 0, 28, 18}, logo));
    b.items.push_back(rpt::text({0, 0, W, 8}, heading.company, {.size = 14, .bold = true, .align = Qt::AlignHCenter}));
    // Read once, so the printed date and time belong to the same moment even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    b.items.push_back(rpt::text({W - 70, 10, 70, 5}, s("Print Date ") + now.toString(s("dd/MM/yyyy")),
                                {.size = 9, .align = Qt::AlignRight}));
    b.items.push_back(rpt::text({W - 70, 15, 70, 5}, s("Time ") + now.toString(s("hh:mm")), {.size = 9, .align = Qt::AlignRight}));
    b.items.push_back(rpt::text({0, 10, 80, 5}, s("From ") + period.fromText(), bold));
    b.items.push_back(rpt::text({0, 15, 80, 5}, s("To ") + period.toText(), bold));

    // The running vertical position in millimetres; the lambdas below capture it by reference, and
    // the order of their calls decides where things land.
    double y = 24;
    auto heading2 = [&](const char* text) {
        b.items.push_back(rpt::text({0, y, W, 6}, s(text), head));
        b.items.push_back(rpt::line({0, y + 6}, {W, y + 6}, 0.2));
        y += 8;
    };
    // Leaves y alone so that two captions can share a row; the caller moves down afterwards.
    auto line = [&](double x, const char* caption, double v) {
        b.items.push_back(rpt::text({x, y, 50, 5}, s(caption), plain));
        b.items.push_back(rpt::text({x + 50, y, 35, 5}, boxText(v), amount));
    };
    heading2("Balances Sumarry");
    line(0, "Cash", f.cash);
    line(W / 2, "Stock Value", f.stock);
    y += 6;
    line(0, "Customers Balance", f.customers);
    line(W / 2, "Suppliers Balance", f.suppliers);
    y += 10;
    heading2("Income & Expensess");
    const std::pair<const char*, double> income[] = {{"Total Sale Income", f.totalProfit}, {"Total Discount", f.discount},
                                                     {"Net Income", f.net},                {"Total Expenses", f.expenses},
                                                     {"Net Profit", f.netProfit}};
    for (const auto& [caption, v] : income) {
        line(0, caption, v);
        y += 6;
    }
    y += 4;
    heading2("Transaction Summary");
    const double third = W / 3;
    const double top = y;
    // Each column starts again at the same top and leaves y below its own last row. The amount box
    // stops 4 mm short of the next column: with a third of 70 it runs from 34 to 66.
    auto column = [&](double x, const char* title, const std::vector<std::pair<const char*, double>>& rows) {
        y = top;
        b.items.push_back(rpt::text({x, y, third, 5}, s(title), bold));
        y += 6;
        for (const auto& [caption, v] : rows) {
            b.items.push_back(rpt::text({x, y, 34, 5}, s(caption), {.size = 9}));
            b.items.push_back(rpt::text({x + 34, y, third - 38, 5}, boxText(v), {.size = 9, .align = Qt::AlignRight}));
            y += 6;
        }
    };
    column(0, "Purchase", {{"Cash Pruchase", f.purCash}, {"Credit Pruchase", f.purCredit}, {"Total Pruchase", f.purTotal}});
    column(third, "Sales", {{"Cash Sales", f.salCash}, {"Credit Sales", f.salCredit}, {"Total Sales", f.salTotal}});
    column(2 * third, "Cash",
           {{"Opening Balance", f.cashOB}, {"Cash Recived", f.cashRec}, {"Cash Paid", f.cashPaid}, {"Current Net Cash", f.cashNet}});
    // Relies on the last column drawn being the longest. Here its four rows take y from a top of
    // 98 to 128, giving a height of 132; a longer column drawn earlier would overrun the band.
    b.height = y + 4;
    return r;
}

// The data module is held by reference and must outlive the menu.
Menu::Menu(DataModule& dm) : ReportMenu(dm.VaredizovADO), dm_(dm) {}

// Members change after compute() returns, so if it throws, the previous figures and their period
// stay in place and still match.
const Figures& Menu::apply(const ReportPeriod& period)
{
    figures_ = compute(dm_, period);
    applied_ = period;
    done_ = true;
    return figures_;
}

ReportDescription Menu::describe(const ReportRequest&)
{
    return {.title = s("Summary")};
}

Report Menu::report(const ReportRequest& request)
{
    // The request's period matters only for this first computation; afterwards the applied period
    // is printed, whatever the request holds. The heading is read anew for each report.
    if (!done_)
        apply(request.period);
    return layout(figures_, applied_, ReportHeading::read(connection()));
}

} // namespace IncomeSummary
