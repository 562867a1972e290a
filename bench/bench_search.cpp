// One keystroke in the item search on a large business database (the full
// schema, 100k items, 200k sales lines): the shared item list filtered and
// the rows a grid shows read, as the window does on every key.

#include "generator.h"
#include "connections.h"
#include "databasecreation.h"
#include "datamodule.h"
#include "prompter.h"
#include "session.h"
#include "stocksearch.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Items = 100000;
constexpr int SalesLinesPerItem = 2;
constexpr int VisibleRows = 30;

QString barcodeOf(int item)
{
    return QStringLiteral("B%1").arg(item, 6, 10, QLatin1Char('0'));
}

struct SearchDb {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<StockSearch> search;

    SearchDb()
    {
        destroyDataModule();
        DataModule& m = sdata();
        Connections::openWorkstation(m, dir.path());
        Connection& c = m.VaredizovADO;
        c.open(ConnectionParams::sqlite(dir.filePath(QStringLiteral("Varedizov2.db"))));
        DatabaseCreation::createBusinessDatabase(c, StarterContent::Without);
        auto run = [&c](const QString& sql, const QVariantList& params = {}) {
            c.execWrite(c.dialect().expandNames(sql), params).finish();
        };
        Transaction tx = c.transaction();
        run(QStringLiteral("INSERT INTO {Users} ({User_Name}, {stock}, {pprice}) VALUES ('Bench', ?, ?)"),
            {c.dialect().toDatabase(FieldType::Bool, true), c.dialect().toDatabase(FieldType::Bool, true)});
        for (int i = 0; i < Items; ++i) {
            run(QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Arabic_Name}, {Sub_Catagory_Name}, {Sub_Catagory_id}, "
                               "{Unit_Prince}, {Sales_Price}, {Qty}, {sub1}) VALUES (?, ?, ?, ?, 60, 100, ?, ?)"),
                {barcodeOf(i), QStringLiteral("ITEM %1 STEEL").arg(i), QStringLiteral("ITEM %1").arg(i), i, i % 50,
                 barcodeOf((i + 1) % Items)});
            for (int l = 0; l < SalesLinesPerItem; ++l)
                run(QStringLiteral("INSERT INTO {Sales_Detial} ({Sales_Main_Id}, {barcode}, {Qty}, {Unit_Prince}, {Costumer_Name}) "
                                   "VALUES (?, ?, 1, 100, 'Cash Customer')"),
                    {i / 10 + 1, barcodeOf(i)});
        }
        tx.commit();
        Session::setUser(c.scalar(QStringLiteral("SELECT MAX(%1) FROM %2")
                                      .arg(c.quote(QStringLiteral("User_Id")), c.quote(QStringLiteral("Users"))))
                             .toLongLong(),
                         QStringLiteral("Bench 1"));
        Session::setPrompter(&prompter);
        m.openAtLogin();
        search = std::make_unique<StockSearch>(m);
        search->show();
    }
    ~SearchDb()
    {
        search.reset();
        Session::setPrompter(nullptr);
        destroyDataModule();
    }
};

std::unique_ptr<SearchDb> database;

SearchDb& searchDb()
{
    if (!database)
        database = std::make_unique<SearchDb>();
    return *database;
}

// What the grid reads after the filter: the first screenful of rows, every
// column the item list shows (the calculated ones included).
void readScreenful(benchmark::State& state)
{
    Dataset& item = sdata().Stock;
    static const QStringList columns{QStringLiteral("Barcode"), QStringLiteral("Arabic_Name"), QStringLiteral("Qty"),
                                     QStringLiteral("Qty2"),    QStringLiteral("TQty"),        QStringLiteral("Unit_Prince"),
                                     QStringLiteral("Sales_Price"), QStringLiteral("QtyOrd"),  QStringLiteral("QtyNet")};
    const int rows = std::min(VisibleRows, item.recordCount());
    for (int r = 0; r < rows; ++r)
        for (const QString& f : columns)
            benchmark::DoNotOptimize(item.valueAt(r, f));
    state.counters["rows"] = item.recordCount();
}

// Typing into "Item name": the text alternates between two lengths, so each
// iteration is a new filter over the whole item table.
void BM_NameKeystroke(benchmark::State& state)
{
    try {
        SearchDb& db = searchDb();
        const QString texts[2] = {QStringLiteral("item 4711"), QStringLiteral("item 47110")};
        int n = 0;
        for (auto _ : state) {
            db.search->nameChanged(texts[n++ % 2]);
            readScreenful(state);
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// Typing into "Part No./Barcode" with "Partial": the item filter, and the
// sales and purchase histories once the first item's barcode is the text.
void BM_BarcodeKeystroke(benchmark::State& state)
{
    try {
        SearchDb& db = searchDb();
        const QString texts[2] = {QStringLiteral("B04711"), QStringLiteral("B0471")};
        int n = 0;
        for (auto _ : state) {
            db.search->barcodeChanged(texts[n++ % 2], true);
            readScreenful(state);
            benchmark::DoNotOptimize(db.search->SalesList.recordCount());
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// Emptying the box: every item listed again.
void BM_ClearBox(benchmark::State& state)
{
    try {
        SearchDb& db = searchDb();
        for (auto _ : state) {
            state.PauseTiming();
            db.search->nameChanged(QStringLiteral("item 4711"));
            state.ResumeTiming();
            db.search->nameChanged(QString());
            readScreenful(state);
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

BENCHMARK(BM_NameKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarcodeKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearBox)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {
        database.reset();
    });
}
