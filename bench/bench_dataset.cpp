// Cost of the dataset layer against the bare SQL it stands on, on SQLite
// databases of 10k, 100k and 1M rows per table.

#include "connection.h"
#include "dataset.h"
#include "generator.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <random>

namespace {

// Members are destroyed in reverse order, so the dataset in stock goes before the connection it
// points to. Keep conn declared above it.
struct BenchDb {
    Connection conn;
    int items = 0;
    int siRefs = 0;                  // reference numbers the 'SI' ledger entries use
    std::unique_ptr<Dataset> stock;  // unfiltered, opened on first use

    explicit BenchDb(const QString& name) : conn(name) {}
};

// One open database per size for the whole run: Google Benchmark calls each
// function several times while it settles the iteration count. main() closes
// them while Qt's database registry still exists.
std::map<int, std::unique_ptr<BenchDb>> openDbs;

// The map slot is filled last, by the move. If opening the file or reading the highest number
// throws, the slot stays null and the next call for this size starts again.
BenchDb& benchDb(int rows)
{
    auto& db = openDbs[rows];
    if (!db) {
        const GeneratorSize size = GeneratorSize::uniform(rows);
        const QString path = cachedBenchDatabase(size);
        auto fresh = std::make_unique<BenchDb>(QStringLiteral("bench-%1").arg(rows));
        addBenchTables(fresh->conn.catalog());
        fresh->conn.open(ConnectionParams::sqlite(path));
        fresh->items = size.items;
        // MAX over no matching rows is NULL, which toInt() turns into 0; refFor() raises that to 1
        // before it divides.
        fresh->siRefs = fresh->conn
                            .scalar(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3 = ?")
                                        .arg(fresh->conn.quote(QStringLiteral("Refno")),
                                             fresh->conn.quote(QStringLiteral("Transection")),
                                             fresh->conn.quote(QStringLiteral("Tran_Type"))),
                                    {QStringLiteral("SI")})
                            .toInt();
        db = std::move(fresh);
    }
    return *db;
}

// Spreads the looked-up reference numbers over the table.
int refFor(int iteration, int refs)
{
    // With 1000 references, iterations 0, 1 and 2 give 1, 920 and 839. The product is taken in 64
    // bits because a 32-bit int would overflow from iteration 271182 on.
    return 1 + int((qint64(iteration) * 7919) % std::max(1, refs));
}

// Times a dataset's whole life: built, filtered to one ledger entry, opened, searched and closed.
// BM_BareQuery walks the same sequence of reference numbers, so the two can be compared.
void BM_OpenFilteredAndLocate(benchmark::State& state)
{
    try {
        BenchDb& db = benchDb(int(state.range(0)));
        int iteration = 0;
        double selected = 0;
        for (auto _ : state) {
            Dataset ds(&db.conn, QStringLiteral("Transection"));
            ds.setTableName(QStringLiteral("Transection"));
            ds.setFilter(QStringLiteral("Tran_Type = 'SI' AND Refno = %1").arg(refFor(iteration++, db.siRefs)));
            ds.setFiltered(true);
            ds.open();
            const int rows = ds.recordCount();
            selected += rows;
            // Looks for the last row, so a search from the front has to pass all the others. An
            // entry without rows has no last row and skips the search.
            if (rows > 0 && !ds.locate(QStringLiteral("Lineno"), ds.valueAt(rows - 1, QStringLiteral("Lineno")))) {
                state.SkipWithError("locate did not find a row of the dataset");
                break;
            }
            ds.close();
        }
        // The counter divides the sum by the iterations: 30 rows over 10 iterations show as 3.
        state.counters["rows"] = benchmark::Counter(selected, benchmark::Counter::kAvgIterations);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// Times the search alone. The open dataset is kept in BenchDb and made ahead of the timed loop, so
// later calls for the same size reuse it.
void BM_LocateByKeyUnfiltered(benchmark::State& state)
{
    try {
        BenchDb& db = benchDb(int(state.range(0)));
        if (!db.stock) {
            db.stock = std::make_unique<Dataset>(&db.conn, QStringLiteral("Stock"));
            db.stock->setTableName(QStringLiteral("Stock"));
            db.stock->open();
        }
        Dataset& ds = *db.stock;
        // The fixed seed makes every call look up the same sequence of barcodes, so runs stay
        // comparable.
        std::mt19937 rng(7);
        for (auto _ : state) {
            // The remainder keeps the index within 0 to items - 1, the range in which a barcode is
            // expected to exist; items must not be zero.
            if (!ds.locate(QStringLiteral("Barcode"), benchBarcode(int(rng() % db.items)))) {
                state.SkipWithError("locate did not find an existing barcode");
                break;
            }
        }
        state.counters["rows"] = ds.recordCount();
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// The baseline for BM_OpenFilteredAndLocate: one prepared text with bound values, its columns
// named from the catalog and quoted once before timing starts.
void BM_BareQuery(benchmark::State& state)
{
    try {
        BenchDb& db = benchDb(int(state.range(0)));
        Connection& c = db.conn;
        QStringList columns;
        for (const ColumnDef& col : c.table(QStringLiteral("Transection")).columns)
            columns << c.quote(col.name);
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                                .arg(columns.join(QStringLiteral(", ")), c.quote(QStringLiteral("Transection")),
                                     c.quote(QStringLiteral("Tran_Type")), c.quote(QStringLiteral("Refno")));
        int iteration = 0;
        double selected = 0;
        for (auto _ : state) {
            QSqlQuery& q = c.exec(sql, {QStringLiteral("SI"), refFor(iteration++, db.siRefs)});
            while (q.next()) {
                // Fetching a row does not by itself hand over its values, so each column is read,
                // and the compiler is kept from dropping the reads.
                for (int i = 0; i < columns.size(); ++i)
                    benchmark::DoNotOptimize(q.value(i));
                ++selected;
            }
            // Ends the result before the connection runs its next statement.
            q.finish();
        }
        state.counters["rows"] = benchmark::Counter(selected, benchmark::Counter::kAvgIterations);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// The argument is the row count that the benchmarks read back as state.range(0) and pass to
// benchDb().
void tableSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_OpenFilteredAndLocate)->Apply(tableSizes);
BENCHMARK(BM_LocateByKeyUnfiltered)->Apply(tableSizes);
BENCHMARK(BM_BareQuery)->Apply(tableSizes);

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {
        openDbs.clear();
    });
}
