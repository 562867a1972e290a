/*
 * Works out opening, period and closing figures per account from the ledger and lays them out as
 * trial balance, balance sheet or profit and loss. compute() reads the accounts and sums them by
 * type, singleColumn() condenses them to main accounts, and Menu keeps both results in figures_
 * and single_. The fills set up by describe() copy those members into an in-memory table when they
 * run, so build() has to come first, as report() and exportSheet() arrange. Running a report also
 * writes: compute() resets the opening of the year's result account, and for a balance sheet
 * stores the result there.
 */
#include "financialreports.h"

#include "dataset.h"
#include "format.h"
#include "latin1.h"
#include "memorytable.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace FinancialReports {

namespace {

const QString Money = QStringLiteral("###,##.00");

QString connectionName()
{
    // The counter gives each menu a connection name of its own (FinancialRows1, FinancialRows2),
    // so two menus do not share one set of rows.
    static int made = 0;
    return s("FinancialRows%1").arg(++made);
}

// The rows of the full and short forms, one per account.
TableDef accountTable()
{
    TableDef t;
    t.name = s("TblFinencial");
    t.key = s("Lineno");
    // The fills leave Lineno out and the reports sort by it, so rows print in the order they were
    // appended.
    t.columns << ColumnDef{s("Lineno"), FieldType::Integer, 0, true};
    for (const char* c : {"Acc1", "Acc2", "Acc3", "Acc4", "Seq", "Select"})
        t.columns << ColumnDef{s(c), FieldType::Integer};
    for (const char* c : {"Acc1Name", "Acc2name", "Acc3Name", "Acc4Name"})
        t.columns << ColumnDef{s(c), FieldType::Text, 100};
    // TNet: the period's movement on the income side, as the short profit
    // and loss prints and sums it.
    for (const char* c : {"FDR", "FCR", "TDR", "TCR", "BDR", "BCR", "Balance", "TNet"})
        t.columns << ColumnDef{s(c), FieldType::Float};
    return t;
}

// The result account of the current year (0: none set).
qint64 resultAccount(Connection& c)
{
    return c.scalar(c.dialect().expandNames(s("SELECT {fyearcuracc} FROM {AccountsSetup} ORDER BY {ID}"))).toLongLong();
}

// Overwrites the account's stored opening amounts; with `clearNumber` its Sub_Account is set to 0
// as well. Account 0 means that no result account is set, and nothing is written.
void setOpening(Connection& c, qint64 account, double dr, double cr, bool clearNumber)
{
    if (account == 0)
        return;
    c.execWrite(c.dialect().expandNames(clearNumber
                                            ? s("UPDATE {Sub_Accounts} SET {DR} = ?, {CR} = ?, {Sub_Account} = 0 WHERE {Lineno} = ?")
                                            : s("UPDATE {Sub_Accounts} SET {DR} = ?, {CR} = ? WHERE {Lineno} = ?")),
                {dr, cr, account})
        .finish();
}

// The ledger's sums per account before the period (odr, ocr) and within it
// (pdr, pcr), as `acc, odr, ocr, pdr, pcr`, and its parameters.
// SQLite reads each part as a range of the (Sub_Account, Date, DR, CR) index
// (one pass sorting every row into its part cost it twice the reading); a
// server scans the table once either way, and by two ranges would read the
// rows of the period through the Date index, row by row.
std::pair<QString, QVariantList> ledgerSums(const Dialect& d, const QVariant& from, const QVariant& end)
{
    const auto sum = [&](const char* column) { return d.amountSumSql(s(column)); };
    // An account with entries both before and within the period yields two part rows, such as
    // (100, 0, 0, 0) and (0, 0, 40, 0). The outer grouping merges them into odr 100 and pdr 40;
    // without it the join in readAccounts() would list the account twice.
    if (d.kind() == Dialect::Kind::Sqlite)
        return {s("SELECT acc, %1 AS odr, %2 AS ocr, %3 AS pdr, %4 AS pcr FROM ("
                 "SELECT {Sub_Account} AS acc, %5 AS odr, %6 AS ocr, 0 AS pdr, 0 AS pcr FROM {Transection} "
                 "WHERE {Date} < ? GROUP BY {Sub_Account} "
                 "UNION ALL SELECT {Sub_Account}, 0, 0, %5, %6 FROM {Transection} "
                 "WHERE {Date} >= ? AND {Date} < ? GROUP BY {Sub_Account}) parts GROUP BY acc")
                    .arg(sum("odr"), sum("ocr"), sum("pdr"), sum("pcr"), sum("{DR}"), sum("{CR}")),
                {from, from, end}};
    // One column's sum over the rows on one side of the period's start. The ">=" side needs no
    // upper limit here because the WHERE already stops at the end.
    const auto part = [&](const char* column, bool before) {
        return d.amountSumSql(s("CASE WHEN {Date} %1 ? THEN {%2} ELSE 0 END").arg(before ? s("<") : s(">="), s(column)));
    };
    // The four CASE markers stand in the select list, ahead of the WHERE, so the start is bound
    // four times before the end.
    return {s("SELECT {Sub_Account} AS acc, %1 AS odr, %2 AS ocr, %3 AS pdr, %4 AS pcr FROM {Transection} "
              "WHERE {Date} < ? GROUP BY {Sub_Account}")
                .arg(part("DR", true), part("CR", true), part("DR", false), part("CR", false)),
            {from, from, from, from, end}};
}

// Every account with its ledger sums before and within the period, the
// ledger grouped by account first and then joined to the chart.
std::vector<AccountFigures> readAccounts(Connection& c, const ReportPeriod& period)
{
    const Dialect& d = c.dialect();
    const QVariant from = d.toDatabase(FieldType::DateTime, period.start());
    const QVariant end = d.toDatabase(FieldType::DateTime, period.end());
    const auto [sums, params] = ledgerSums(d, from, end);
    // Outer joins keep an account that has no entries, no main account or no category; its missing
    // sums are null and read as 0. The order puts accounts of one type and one main account next
    // to each other, which the report's groups rely on.
    const QString sql = d.expandNames(
        s("SELECT a.{Lineno}, a.{Descriptoin}, a.{mainaccountytpe}, t.{AccountName}, a.{mainaccountid}, m.{Description}, "
          "m.{seq}, a.{drcr}, a.{DR}, a.{CR}, l.odr, l.ocr, l.pdr, l.pcr FROM {Sub_Accounts} a "
          "LEFT JOIN (%1) l ON l.acc = a.{Lineno} "
          "LEFT JOIN {MainAccount} m ON m.{Lineno} = a.{mainaccountid} "
          "LEFT JOIN {AccountsMainCatagory} t ON t.{Lineno} = a.{mainaccountytpe} "
          "ORDER BY a.{mainaccountytpe}, m.{seq}, a.{mainaccountid}, a.{Lineno}")
            .arg(sums));
    std::vector<AccountFigures> out;
    c.readRows(sql, params, 14, [&](std::vector<QVariant>& r) {
        AccountFigures a;
        a.account = r[0].toLongLong();
        a.title = r[1].toString();
        a.type = r[2].toInt();
        a.typeName = r[3].toString();
        a.main = r[4].toLongLong();
        a.mainName = r[5].toString();
        a.seq = r[6].toInt();
        a.drcr = r[7].toInt();
        // The opening is the amount stored on the account plus the ledger before the period:
        // 500.00 stored and 120.50 posted earlier give 620.50.
        a.firstDr = roundMoney(r[8].toDouble() + r[10].toDouble());
        a.firstCr = roundMoney(r[9].toDouble() + r[11].toDouble());
        a.transDr = roundMoney(r[12].toDouble());
        a.transCr = roundMoney(r[13].toDouble());
        out.push_back(std::move(a));
    });
    return out;
}

// Adds up closing balances, not turnovers, so an account enters its type on one side only. Types
// outside 1 to 5 are passed over, which also keeps the array index in range. Rounding after each
// addition stops binary remainders from piling up.
void sumTypes(Figures& f)
{
    f.typeDr.fill(0);
    f.typeCr.fill(0);
    for (const AccountFigures& a : f.accounts)
        if (a.type >= 1 && a.type <= 5) {
            f.typeDr[a.type] = roundMoney(f.typeDr[a.type] + a.balanceDr());
            f.typeCr[a.type] = roundMoney(f.typeCr[a.type] + a.balanceCr());
        }
}

// The trial balance takes accounts of any type, even one outside the five that sumTypes() adds up.
bool kept(Kind kind, int type)
{
    switch (kind) {
    case Kind::TrialBalance: return true;
    case Kind::BalanceSheet: return type == Assets || type == Liabilities || type == Equity;
    case Kind::ProfitLoss: return type == Income || type == Expenses;
    }
    return false;
}

QString title(Kind kind)
{
    switch (kind) {
    case Kind::TrialBalance: return s("Trail Balance");
    case Kind::BalanceSheet: return s("Balance Sheet");
    case Kind::ProfitLoss: return s("Profit & Loss");
    }
    return {};
}

QString caption(const char* label, double amount)
{
    return s(label) + formatNumber(roundMoney(amount), s("%n"));
}

ReportValue field(const char* name)
{
    return rpt::value(s(name));
}

// The returned function runs when the report is rendered and holds only the two pointers, so both
// arguments have to be string literals or live as long.
ReportValue prefixed(const char* prefix, const char* name)
{
    return [prefix, name](const RenderContext& c) { return QVariant(s(prefix) + c.field(s(name)).toString()); };
}

} // namespace

// The net of both sides, shown only when debit is the larger: debits of 150 and credits of 100
// give 50 here and 0 from balanceCr(). At most one of the two is above zero.
double AccountFigures::balanceDr() const
{
    return std::max(0.0, roundMoney(totalDr() - totalCr()));
}

double AccountFigures::balanceCr() const
{
    return std::max(0.0, roundMoney(totalCr() - totalDr()));
}

// Signed by the account's own nature: a credit excess of 50 is 50 with drcr 2 and -50 with drcr 1.
// With any other drcr there is no balance, which is not the same as a balance of zero.
std::optional<double> AccountFigures::balance() const
{
    if (drcr == 1)
        return roundMoney(balanceDr() - balanceCr());
    if (drcr == 2)
        return roundMoney(balanceCr() - balanceDr());
    return std::nullopt;
}

Figures compute(Connection& c, const ReportPeriod& period, Kind kind)
{
    Figures f;
    // Zeroing, reading and storing the result share one transaction, so the cleared opening is not
    // committed halfway through a balance sheet.
    Transaction tx = c.transaction();
    const qint64 result = resultAccount(c);
    // Cleared before the accounts are read; otherwise the result stored by an earlier balance
    // sheet would be counted again.
    setOpening(c, result, 0, 0, true);
    f.accounts = readAccounts(c, period);
    sumTypes(f);
    if (kind == Kind::BalanceSheet && result != 0) {
        // With 1000 of income in credit and 700 of expenses in debit, the result account opens
        // with debit 700 and credit 1000, a credit of 300. The type totals are not summed again
        // afterwards: singleColumn() adds the profit to equity itself.
        const double dr = roundMoney(f.typeDr[Income] + f.typeDr[Expenses]);
        const double cr = roundMoney(f.typeCr[Income] + f.typeCr[Expenses]);
        setOpening(c, result, dr, cr, false);
        // The account was read with its opening zeroed: the same figures as
        // reading it again now.
        for (AccountFigures& a : f.accounts)
            if (a.account == result) {
                a.firstDr = roundMoney(a.firstDr + dr);
                a.firstCr = roundMoney(a.firstCr + cr);
            }
    }
    tx.commit();
    return f;
}

// Takes the figures of compute() and returns one line per main account with a balance, plus the
// summary captions. The chart is read afresh, so main accounts come in its order and not in that
// of the accounts.
SingleColumn singleColumn(Connection& c, const Figures& f, Kind kind)
{
    struct Main {
        qint64 id;
        int type;
        QString description, typeCaption, typeName;
        int crdr;
        double dr = 0, cr = 0;
    };
    std::vector<Main> mains;
    c.readRows(c.dialect().expandNames(s("SELECT m.{Lineno}, m.{Accounttype}, m.{Description}, m.{Accountypename}, "
                                         "t.{AccountName}, m.{crdr} FROM {MainAccount} m "
                                         "LEFT JOIN {AccountsMainCatagory} t ON t.{Lineno} = m.{Accounttype} "
                                         "ORDER BY m.{Accounttype}, ")
                                       + (kind == Kind::BalanceSheet ? s("m.{seq}, m.{Lineno}") : s("m.{Lineno}"))),
               {}, 6, [&](std::vector<QVariant>& r) {
                   mains.push_back({r[0].toLongLong(), r[1].toInt(), r[2].toString(), r[3].toString(),
                                    r[4].toString(), r[5].toInt()});
               });
    // A main account's figures are those of the accounts under it.
    for (const AccountFigures& a : f.accounts)
        for (Main& m : mains)
            if (m.id == a.main) {
                // Accounts whose main account is not in the chart match nothing and add to no
                // line.
                m.dr += a.totalDr();
                m.cr += a.totalCr();
            }
    SingleColumn out;
    for (const Main& m : mains) {
        if (kind == Kind::BalanceSheet && !kept(kind, m.type))
            continue;
        // crdr 1 counts debit as positive and 2 credit: with debits of 200 and credits of 950,
        // crdr 2 gives 750. Any other value gives 0, and the line is dropped below.
        const double balance = m.crdr == 1 ? roundMoney(m.dr - m.cr) : m.crdr == 2 ? roundMoney(m.cr - m.dr) : 0;
        if (balance == 0)
            continue;
        out.lines.push_back({m.type, kind == Kind::BalanceSheet ? m.typeCaption : m.typeName, m.description, balance});
    }
    const auto& dr = f.typeDr;
    const auto& cr = f.typeCr;
    if (kind == Kind::TrialBalance) {
        // Income gathers the credit balances of both result types and expenses their debit
        // balances, so an expense account standing in credit counts towards income.
        out.summary = {caption("Total Assets         ", dr[Assets] - cr[Assets]),
                       caption("Total Liabalaites    ", cr[Liabilities] - dr[Liabilities]),
                       caption("Total Income         ", cr[Income] + cr[Expenses]),
                       caption("Total Expenses       ", dr[Income] + dr[Expenses]),
                       caption("Total Equity         ", cr[Equity] - dr[Equity])};
    } else {
        const double l = cr[Liabilities] - dr[Liabilities];
        // The type totals were taken with the result account's opening cleared, so the period's
        // profit has to be added to equity here.
        const double e = cr[Equity] - dr[Equity] + f.profit();
        out.summary = {caption("Total Assets            ", dr[Assets] - cr[Assets]),
                       caption("Total  liabilities      ", l), caption("Tota Equity             ", e),
                       caption(" liabilities + Equity   ", l + e)};
    }
    return out;
}

Menu::Menu(Connection& business) : ReportMenu(business), memory_(connectionName()), mains_(business)
{
    openMemoryTable(memory_, accountTable(), {});
}

Menu::~Menu() = default;

// Has to run before the description's fill does. single_ is emptied first so that lines of an
// earlier run cannot appear under another report; the single-column profit and loss needs no main
// lines, as it is filled from figures_ directly.
void Menu::build(const ReportRequest& request)
{
    const Kind kind = kindOf(request.kind);
    figures_ = compute(connection(), request.period, kind);
    single_ = {};
    if (formOf(request.kind) == Form::SingleColumn && kind != Kind::ProfitLoss)
        single_ = singleColumn(connection(), figures_, kind);
}

ReportDescription Menu::describe(const ReportRequest& request)
{
    const Kind kind = kindOf(request.kind);
    const Form form = formOf(request.kind);
    ReportDescription d;
    d.title = title(kind);
    d.fileName = s("Finencial");
    d.sheet = title(kind);
    // Only the sign is removed, so "Profit & Loss" keeps both blanks around it.
    d.sheet.remove(u'&');
    d.lineNumbers = false;
    d.rows = {.table = accountTable().name, .order = s("Lineno"), .connection = &memory_};
    const TableDef table = accountTable();

    if (form == Form::SingleColumn) {
        // The single-column rows sit in the same table under their own names.
        d.rows.fill = [this, kind](const WorkTable::Append& append) {
            // Lists accounts, not main accounts, and only those that moved in the period. The net
            // counts income as positive: credits of 300 and debits of 50 give 250, while an
            // expense of 80 gives -80.
            if (kind == Kind::ProfitLoss) {
                for (const AccountFigures& a : figures_.accounts)
                    if (kept(kind, a.type) && (a.transDr != 0 || a.transCr != 0))
                        append({{s("Acc1"), a.type}, {s("Acc1Name"), a.typeName}, {s("Acc3"), a.main},
                                {s("Acc4"), a.account}, {s("Acc4Name"), a.title}, {s("TDR"), a.transDr},
                                {s("TCR"), a.transCr}, {s("TNet"), roundMoney(a.transCr - a.transDr)}});
                return;
            }
            for (const MainLine& l : single_.lines)
                append({{s("Acc1"), l.type}, {s("Acc1Name"), l.group}, {s("Acc4Name"), l.description},
                        {s("Balance"), l.balance}});
        };
        // Grouping by type works because both sources of rows are sorted by type first.
        d.groups = {{.field = s("Acc1"), .heading = field("Acc1Name")}};
        if (kind == Kind::ProfitLoss)
            d.columns = {{s("Account Title"), s("Acc4Name")},
                         {s("Expenses"), s("TDR"), Money, true, 30},
                         {s("Income"), s("TCR"), Money, true, 30},
                         {s("Net"), s("TNet"), Money, true, 30}};
        else
            d.columns = {{s("Description"), s("Acc4Name")}, {s("Balance"), s("Balance"), Money, true, 40}};
        return d;
    }

    const bool showZero = request.option(ShowZero);
    const bool specific = request.option(SpecificAccount);
    const qint64 chosen = chosen_;
    // The choices are copied when the report is described, but figures_ is reached through `this`
    // and read when the fill runs.
    d.rows.fill = [this, kind, showZero, specific, chosen](const WorkTable::Append& append) {
        for (const AccountFigures& a : figures_.accounts) {
            if (!kept(kind, a.type))
                continue;
            // Without ShowZero, a balance of 0.75 is left out of the ordinary list but kept for a
            // specific account, and an account without any balance is left out of both.
            const std::optional<double> balance = a.balance();
            if (specific && a.main != chosen)
                continue;
            // Amounts under a cent either way are noise of the books, not a
            // balance; the specific account's list keeps every non-zero one.
            if (!showZero && (!balance || (specific ? *balance == 0 : std::fabs(*balance) <= 0.99)))
                continue;
            QVariantMap row{{s("Acc1"), a.type},        {s("Acc1Name"), a.typeName}, {s("Acc3"), a.main},
                            {s("Acc3Name"), a.mainName}, {s("Acc4"), a.account},      {s("Acc4Name"), a.title},
                            {s("FDR"), a.firstDr},       {s("FCR"), a.firstCr},       {s("TDR"), a.transDr},
                            {s("TCR"), a.transCr},       {s("BDR"), a.balanceDr()},   {s("BCR"), a.balanceCr()},
                            {s("Seq"), a.seq},           {s("TNet"), roundMoney(a.transCr - a.transDr)}};
            // An account without a balance leaves the column unset, so it does not pass for a
            // balance of zero.
            if (balance)
                row.insert(s("Balance"), *balance);
            append(row);
        }
    };
    const ReportGrouping byMain{.field = s("Acc3"), .heading = field("Acc3Name"), .footing = prefixed("Total of ", "Acc3Name")};
    const ReportGrouping byType{.field = s("Acc1"), .heading = field("Acc1Name"), .footing = prefixed("Total ", "Acc1Name")};
    if (form == Form::Short && kind == Kind::ProfitLoss) {
        // The outer group comes first: main accounts are totalled inside their type.
        d.groups = {byType, byMain};
        d.columns = {{s("Account #"), s("Acc4"), {}, false, 20},
                     {s("Account Name"), s("Acc4Name")},
                     {s("Debit"), s("TDR"), Money, true, 30},
                     {s("Credit"), s("TCR"), Money, true, 30},
                     {s("Balance"), s("TNet"), Money, true, 30}};
    } else if (form == Form::Short && kind == Kind::BalanceSheet) {
        d.groups = {byType, byMain};
        d.columns = {{s("Account #"), s("Acc4"), {}, false, 20},
                     {s("Account Name"), s("Acc4Name")},
                     {s("Balance"), s("Balance"), Money, true, 36}};
    } else {
        // The trial balance has no short form: it prints in full.
        d.landscape = true;
        auto byMainBalances = byMain;
        // The footing names only the closing sides as its sums.
        byMainBalances.sums = {s("BDR"), s("BCR")};
        d.groups = {byMainBalances};
        d.columns = {{s("Account #"), s("Acc4"), {}, false, 20}, {s("Account Name"), s("Acc4Name")}};
        // The second letter tells the side: "FDR" is headed Debit and "FCR" Credit. report()
        // places its own headings by the same 28 mm width and this order of columns, so a change
        // here has to be made there as well.
        for (const char* f : {"FDR", "FCR", "TDR", "TCR", "BDR", "BCR"})
            d.columns.push_back({f[1] == 'D' ? s("Debit") : s("Credit"), s(f), Money, true, 28});
    }
    return d;
}

Report Menu::report(const ReportRequest& request)
{
    // Comes before the base class call, which works from the description whose fill reads these
    // figures.
    build(request);
    Report r = ReportMenu::report(request);
    const Kind kind = kindOf(request.kind);
    const Form form = formOf(request.kind);
    const double W = r.pageSizeMm().width();
    const TextStyle bold{.size = 9, .bold = true};
    if (form == Form::SingleColumn) {
        r.paper = PaperSize::Letter;
        if (kind == Kind::ProfitLoss) {
            // Sums the credits of income and expense accounts alike, as the expenses below sum the
            // debits of both. Credits of 1000 and debits of 700 give a net of 300.
            const double income = [&] {
                double sum = 0;
                for (const AccountFigures& a : figures_.accounts)
                    if (kept(kind, a.type))
                        sum += a.transCr;
                return roundMoney(sum);
            }();
            const double expenses = [&] {
                double sum = 0;
                for (const AccountFigures& a : figures_.accounts)
                    if (kept(kind, a.type))
                        sum += a.transDr;
                return roundMoney(sum);
            }();
            single_.summary = {caption("Net Profit / Loss    ", income - expenses), caption("Total Expenses       ", expenses),
                               caption("Total Income         ", income)};
        }
        // Starts 2 mm below what the summary already holds and moves 5.5 mm per line. From a
        // height of 0, three lines stand at 2, 7.5 and 13, and the height becomes 19.5.
        double y = r.summary.height + 2;
        for (const QString& line : single_.summary) {
            r.summary.items.push_back(rpt::text({0, y, W, 5}, line, bold));
            y += 5.5;
        }
        r.summary.height = y + 1;
        return r;
    }
    if (form == Form::Short && kind == Kind::BalanceSheet)
        r.titleBand.items.push_back(rpt::text({0, 28, W, 5}, QDateTime::currentDateTime().toString(s("dd/MM/yyyy hh:mm")),
                                              {.size = 8, .align = Qt::AlignHCenter}));
    // The same cases as the last branch of describe(), the only one with the six amount columns
    // that these headings span.
    if (form == Form::Full || kind == Kind::TrialBalance) {
        // "Opening Balance", "Transaction" and "Balance" over their debit and credit columns.
        const double h = 5;
        // The existing headings are moved down before the new ones are added; the other way round,
        // the new row would move as well.
        for (ReportItem& item : r.columnHeader.items)
            item.rect.translate(0, h);
        // The amount columns end at the right edge. On a page 297 mm wide they begin at 129, and
        // the three headings stand at 129, 185 and 241, each over two columns.
        const double first = W - 6 * 28;
        const char* heads[] = {"Opening Balance", "Transaction", "Balance"};
        for (int i = 0; i < 3; ++i)
            r.columnHeader.items.push_back(
                rpt::text({first + i * 56, 0, 56, h}, s(heads[i]), {.size = 8.5, .bold = true, .align = Qt::AlignHCenter}));
        r.columnHeader.height += h;
        // The difference of the closing sides: zero when the books balance.
        r.summary.items.push_back(rpt::text({first, r.summary.height, 56, 5}, s("Difference"), bold));
        // Lies under the last two columns, the closing debit and credit. The sums are taken at
        // rendering, and an excess of credit shows as positive.
        r.summary.items.push_back(rpt::expr({first + 4 * 28, r.summary.height, 54.5, 5},
                                            [](const RenderContext& c) { return QVariant(c.sum(s("BCR")) - c.sum(s("BDR"))); },
                                            {.size = 8.5, .bold = true, .align = Qt::AlignRight, .mask = Money}));
        // Raised only after both items are placed, as they use the old height as their top.
        r.summary.height += 6;
    }
    return r;
}

bool Menu::exportSheet(const ReportRequest& request, const QString& path)
{
    // The figures are computed anew for the sheet, so it does not depend on a report having been
    // shown before.
    build(request);
    return ReportMenu::exportSheet(request, path);
}

} // namespace FinancialReports
