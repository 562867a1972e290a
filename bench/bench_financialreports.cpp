// The trial balance as the financial report reads it (the chart with every
// account's sums before and within the period, the result account zeroed in
// the same transaction) beside the bare GROUP BY of the ledger per account,
// on a SQLite database of the full schema with 1M and 10M ledger rows.

#include "connection.h"
#include "databasecreation.h"
#include "financialreports.h"
#include "generator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// Raise when the copied data changes, so that the cached file is made again.
constexpr int FinancialDataVersion = 1;

void run(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
}

// The generator's ledger copied into a database of the program's schema,
// with a chart over its accounts: each account under its rows' main account,
// the five types and both sides in turn, a result account of the year.
QString financialDatabase(int ledgerRows)
{
    const GeneratorSize size{.items = 1000, .invoices = 1000, .linesPerInvoice = 1, .ledgerRows = ledgerRows};
    const QString source = cachedBenchDatabase(size);
    const QString path = QFileInfo(source).dir().filePath(
        QStringLiteral("fin-v%1-%2.sqlite").arg(FinancialDataVersion).arg(size.tag()));
    if (QFile::exists(path))
        return path;

    const QString tmp = path + QStringLiteral(".tmp%1").arg(QCoreApplication::applicationPid());
    QFile::remove(tmp);
    std::fprintf(stderr, "generating %s ...\n", qPrintable(path));
    {
        Connection conn(QStringLiteral("fingen"));
        conn.open(ConnectionParams::sqlite(tmp));
        DatabaseCreation::createBusinessDatabase(conn, StarterContent::Without);
        QSqlQuery q(conn.database());
        run(q, QStringLiteral("ATTACH DATABASE '%1' AS g").arg(source));
        run(q, QStringLiteral("BEGIN"));
        run(q, QStringLiteral("INSERT INTO Transection (Main_Account, Sub_Account, Date, Description, DR, CR, "
                              "Tran_Type, Refno) SELECT Main_Account, Sub_Account, Date, Description, DR, CR, "
                              "Tran_Type, Refno FROM g.Transection"));
        run(q, QStringLiteral("DELETE FROM AccountsMainCatagory"));
        run(q, QStringLiteral("INSERT INTO AccountsMainCatagory (Lineno, AccountName) VALUES (1, 'Assets'), "
                              "(2, 'Liabilities'), (3, 'Income'), (4, 'Expenses'), (5, 'Equity')"));
        run(q, QStringLiteral("INSERT INTO MainAccount (Lineno, Description, Accounttype, crdr, seq) "
                              "SELECT DISTINCT Main_Account, 'Main ' || Main_Account, Main_Account, "
                              "1 + Main_Account % 2, Main_Account FROM g.Transection"));
        run(q, QStringLiteral("INSERT INTO Sub_Accounts (Lineno, Descriptoin, mainaccountid, mainaccountytpe, drcr, DR, CR) "
                              "SELECT Sub_Account, 'Account ' || Sub_Account, MIN(Main_Account), MIN(Main_Account), "
                              "1 + Sub_Account % 2, 0, 0 FROM g.Transection GROUP BY Sub_Account"));
        run(q, QStringLiteral("DELETE FROM AccountsSetup"));
        run(q, QStringLiteral("INSERT INTO AccountsSetup (fyearcuracc) VALUES (1)"));
        run(q, QStringLiteral("COMMIT"));
        run(q, QStringLiteral("DETACH DATABASE g"));
        run(q, QStringLiteral("ANALYZE"));
        q.finish();
        conn.close();
    }
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        if (!QFile::exists(path))
            throw DbError(QStringLiteral("Cannot rename %1 to %2").arg(tmp, path));
    }
    return path;
}

std::map<int, std::unique_ptr<Connection>> opened;

Connection& business(int ledgerRows)
{
    std::unique_ptr<Connection>& c = opened[ledgerRows];
    if (!c) {
        c = std::make_unique<Connection>(QStringLiteral("fin%1").arg(ledgerRows));
        c->open(ConnectionParams::sqlite(financialDatabase(ledgerRows)));
    }
    return *c;
}

// The generated ledger runs over about a year; the period is its second half.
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
        size_t accounts = 0;
        for (auto _ : state)
            accounts = FinancialReports::compute(c, p, FinancialReports::Kind::TrialBalance).accounts.size();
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
        const QString sql = c.dialect().expandNames(
            QStringLiteral("SELECT {Sub_Account}, SUM({DR}), SUM({CR}) FROM {Transection} WHERE {Date} < ? GROUP BY {Sub_Account}"));
        const QVariant end = c.dialect().toDatabase(FieldType::DateTime, p.end());
        long long rows = 0;
        for (auto _ : state) {
            QSqlQuery& q = c.exec(sql, {end});
            rows = 0;
            while (q.next()) {
                benchmark::DoNotOptimize(q.value(1));
                ++rows;
            }
            q.finish();
        }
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
