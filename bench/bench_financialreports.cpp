// The trial balance as the financial report reads it (the chart with every
// account's sums before and within the period, the result account zeroed in
// the same transaction) beside the bare GROUP BY of the ledger per account,
// on a database of the full schema with 1M and 10M ledger rows. SQLite, and
// PostgreSQL on the server scripts/bench starts (STORVANE_BENCH_ENGINE=postgres).

#include "benchshop.h"
#include "connection.h"
#include "financialreports.h"
#include "generator.h"
#include "latin1.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// Raise when the data written changes, so that the kept database is made again.
constexpr int FinancialDataVersion = 2;
constexpr int Accounts = 2000;
constexpr int Days = 5 * 365;

// Rows 0 .. n-1 as `n(i)`, written for the engine.
QString series(Connection& c, int n)
{
    return c.dialect().kind() == Dialect::Kind::Postgres
        ? s("generate_series(0::bigint, %1) AS n(i)").arg(n - 1)
        : s("(WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT i FROM n) n").arg(n - 1);
}

// A ledger over five years, entries of two rows (a debit, then the credit
// on another account), the accounts taken in a fixed scattered order; a
// chart over its accounts under five main accounts, the five types and both
// sides in turn, and a result account of the year. The same rows on both engines.
void fillLedger(Connection& c, int ledgerRows)
{
    const bool pg = c.dialect().kind() == Dialect::Kind::Postgres;
    const QString account = s("(1 + (n.i * 1761) % %1)").arg(Accounts);
    const QString days = s("(n.i * %1 / %2)").arg(Days).arg(ledgerRows);
    const QString day = pg ? s("TIMESTAMP '2020-01-01 10:00' + %1 * INTERVAL '1 day'").arg(days)
                           : s("datetime('2020-01-01 10:00', '+' || %1 || ' days')").arg(days);
    const QString amount = s("((n.i / 2) * 7907 % 100000) / 100.0");
    withoutIndexes(c, {s("Transection")}, [&] {
        execRaw(c, s("INSERT INTO {Transection} ({Main_Account}, {Sub_Account}, {Date}, {Description}, {DR}, {CR}, "
                     "{Tran_Type}, {Refno}) SELECT 1 + (%1 - 1) % 5, %1, %2, 'JV ' || (n.i / 2), "
                     "CASE WHEN n.i % 2 = 0 THEN %3 ELSE 0 END, CASE WHEN n.i % 2 = 1 THEN %3 ELSE 0 END, 'JV', n.i / 2 FROM %4")
                       .arg(account, day, amount, series(c, ledgerRows)));
    });
    Transaction tx = c.transaction();
    execRaw(c, s("DELETE FROM {AccountsMainCatagory}"));
    execRaw(c, s("INSERT INTO {AccountsMainCatagory} ({Lineno}, {AccountName}) VALUES (1, 'Assets'), "
                 "(2, 'Liabilities'), (3, 'Income'), (4, 'Expenses'), (5, 'Equity')"));
    execRaw(c, s("INSERT INTO {MainAccount} ({Lineno}, {Description}, {Accounttype}, {crdr}, {seq}) "
                 "SELECT n.i + 1, 'Main ' || (n.i + 1), n.i + 1, 1 + (n.i + 1) % 2, n.i + 1 FROM %1")
                   .arg(series(c, 5)));
    execRaw(c, s("INSERT INTO {Sub_Accounts} ({Lineno}, {Descriptoin}, {mainaccountid}, {mainaccountytpe}, {drcr}, {DR}, {CR}) "
                 "SELECT n.i + 1, 'Account ' || (n.i + 1), 1 + n.i % 5, 1 + n.i % 5, 1 + (n.i + 1) % 2, 0, 0 FROM %1")
                   .arg(series(c, Accounts)));
    execRaw(c, s("DELETE FROM {AccountsSetup}"));
    execRaw(c, s("INSERT INTO {AccountsSetup} ({fyearcuracc}) VALUES (1)"));
    tx.commit();
    // The server reads the index alone only where its visibility map says so.
    c.execDirect(pg ? s("VACUUM ANALYZE") : s("ANALYZE"));
}

std::map<int, std::unique_ptr<Connection>> opened;

Connection& business(int ledgerRows)
{
    std::unique_ptr<Connection>& c = opened[ledgerRows];
    if (!c) {
        c = std::make_unique<Connection>(s("fin%1").arg(ledgerRows));
        openKeptBenchDatabase(*c, s("fin_v%1_t%2").arg(FinancialDataVersion).arg(ledgerRows),
                              [ledgerRows](Connection& made) { fillLedger(made, ledgerRows); });
    }
    return *c;
}

// The period is the second half of the ledger's days.
ReportPeriod period(Connection& c)
{
    const auto day = [&](const char* f) {
        return c.scalar(c.dialect().expandNames(QStringLiteral("SELECT %1({Date}) FROM {Transection}").arg(QString::fromLatin1(f))))
            .toDateTime()
            .date();
    };
    const QDate first = day("MIN");
    const QDate last = day("MAX");
    return {first.addDays(first.daysTo(last) / 2), last};
}

void BM_TrialBalance(benchmark::State& state)
{
    try {
        Connection& c = business(int(state.range(0)));
        const ReportPeriod p = period(c);
        ActionCounts counts(c);
        size_t accounts = 0;
        for (auto _ : state) {
            counts.begin();
            accounts = FinancialReports::compute(c, p, FinancialReports::Kind::TrialBalance).accounts.size();
            counts.end();
        }
        counts.report(state);
        state.counters["accounts"] = double(accounts);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// The ledger's debit and credit sums per account up to the period's end,
// read whole: what the report cannot do with less.
void BM_TrialBalanceBareGroupBy(benchmark::State& state)
{
    try {
        Connection& c = business(int(state.range(0)));
        const ReportPeriod p = period(c);
        const QVariant end = c.dialect().toDatabase(FieldType::DateTime, p.end());
        long long rows = 0;
        for (auto _ : state)
            readRaw(c, s("SELECT {Sub_Account}, SUM({DR}), SUM({CR}) FROM {Transection} WHERE {Date} < ? GROUP BY {Sub_Account}"),
                    {end}, &rows);
        state.counters["rows"] = double(rows);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

BENCHMARK(BM_TrialBalance)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrialBalanceBareGroupBy)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] { opened.clear(); });
}
