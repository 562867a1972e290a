// The maintenance routines that rebuild totals from the ledger and the
// documents, against the bare aggregate query each stands on, on a SQLite
// database of the full schema with 1M ledger rows, 1M sales lines and 1M items.

#include "benchshop.h"
#include "connection.h"
#include "datamodule.h"
#include "generator.h"
#include "maintenance.h"
#include "prompter.h"
#include "session.h"

#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

constexpr int Rows = 1000000;
// Raise when the copied data changes, so that the cached file is made again.
constexpr int MaintenanceDataVersion = 1;

void run(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
}

// The generator's tables copied into the program's schema, with 2000
// parties on the ledger's accounts (customers and suppliers in turn), every
// invoice on credit to one of them, sales lines spread over five stores, and
// the company's per-store stock switched on.
void copyGenerated(Connection& conn, const QString& source)
{
    QSqlQuery q(conn.database());
    run(q, QStringLiteral("ATTACH DATABASE '%1' AS g").arg(source));
    run(q, QStringLiteral("BEGIN"));
    run(q, QStringLiteral("INSERT INTO Stock (Barcode, Arabic_Name, Sub_Catagory_Name, Main_Catagory_id, Qty, "
                          "Unit_Prince, Sales_Price, VAT) SELECT Barcode, Arabic_Name, Sub_Catagory_Name, "
                          "Main_Catagory_id, Qty, Unit_Prince, Sales_Price, VAT FROM g.Stock"));
    run(q, QStringLiteral("INSERT INTO Sales_Main (Sales_Main_Id, Date, Costumer_Id, Costumer_Name, Total_Amount, "
                          "Net_Amount, Save1, computer_id, Cash, AccNo) SELECT Sales_Main_Id, Date, Costumer_Id, "
                          "Costumer_Name, Total_Amount, Net_Amount, Save1, computer_id, 1, Costumer_Id * 2 "
                          "FROM g.Sales_Main"));
    run(q, QStringLiteral("INSERT INTO Sales_Detial (Sales_Main_Id, barcode, Sub_Catagory_Name, Qty, Unit_Prince, "
                          "T_Prince, Netamount, date, sotreid, freeqty, AccountType) SELECT Sales_Main_Id, "
                          "barcode, Sub_Catagory_Name, Qty, Unit_Prince, T_Prince, Netamount, date, "
                          "Sales_id % 5 + 1, 0, 0 FROM g.Sales_Detial"));
    run(q, QStringLiteral("INSERT INTO Transection (Main_Account, Sub_Account, Date, Description, DR, CR, "
                          "Tran_Type, Refno) SELECT Main_Account, Sub_Account, Date, Description, DR, CR, "
                          "Tran_Type, Refno FROM g.Transection"));
    run(q, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                          "INSERT INTO AccountsList (AccTpey, AccNo, AccountName) "
                          "SELECT 2 - i % 2, i, 'Party ' || i FROM n"));
    run(q, QStringLiteral("UPDATE Company SET stores = 1"));
    run(q, QStringLiteral("COMMIT"));
    run(q, QStringLiteral("DETACH DATABASE g"));
    run(q, QStringLiteral("ANALYZE"));
}

Connection& business()
{
    Connection& c = sdata().VaredizovADO;
    if (!c.isOpen()) {
        const GeneratorSize size = GeneratorSize::uniform(Rows);
        const QString source = cachedBenchDatabase(size);
        openKeptBenchDatabase(c, QStringLiteral("maint_v%1_%2").arg(MaintenanceDataVersion).arg(size.tag().replace(u'-', u'_')),
                              [&source](Connection& made) { copyGenerated(made, source); }, false);
    }
    return c;
}

// Reads every row of a query, as a caller of the bare aggregate would.
long long readAll(Connection& c, const QString& sqlWithBraces)
{
    QSqlQuery& q = c.exec(c.dialect().expandNames(sqlWithBraces));
    long long rows = 0;
    while (q.next()) {
        benchmark::DoNotOptimize(q.value(1));
        ++rows;
    }
    q.finish();
    return rows;
}

void BM_AccUpdate(benchmark::State& state)
{
    try {
        DataModule& dm = sdata();
        business();
        for (auto _ : state)
            Maintenance::updatePartyBalances(dm);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// The ledger totals per account that the party balances are made of.
void BM_AccUpdateBareAggregate(benchmark::State& state)
{
    try {
        Connection& c = business();
        long long rows = 0;
        for (auto _ : state)
            rows = readAll(c, QStringLiteral("SELECT {Sub_Account}, SUM({DR}), SUM({CR}) FROM {Transection} "
                                             "GROUP BY {Sub_Account}"));
        state.counters["rows"] = double(rows);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

void BM_StockStoresUpdate(benchmark::State& state)
{
    try {
        DataModule& dm = sdata();
        business();
        ScriptedPrompter answersOk(true);
        Session::setPrompter(&answersOk);
        for (auto _ : state)
            Maintenance::rebuildStockAndStores(dm);
        Session::setPrompter(nullptr);
    } catch (const DbError& e) {
        Session::setPrompter(nullptr);
        state.SkipWithError(e.what());
    }
}

// The sold quantity per store and item over the saved invoices: the bulk of
// what the stock rebuild reads.
void BM_StockStoresBareAggregate(benchmark::State& state)
{
    try {
        Connection& c = business();
        long long rows = 0;
        for (auto _ : state)
            rows = readAll(c, QStringLiteral("SELECT d.{sotreid}, d.{barcode}, SUM(d.{Qty}) FROM {Sales_Detial} d "
                                             "JOIN {Sales_Main} h ON h.{Sales_Main_Id} = d.{Sales_Main_Id} "
                                             "WHERE h.{Save1} = 1 GROUP BY d.{sotreid}, d.{barcode}"));
        state.counters["rows"] = double(rows);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

BENCHMARK(BM_AccUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AccUpdateBareAggregate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StockStoresUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StockStoresBareAggregate)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {
        destroyDataModule();
    });
}
