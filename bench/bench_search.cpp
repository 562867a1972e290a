// One keystroke in the item search on a large business database (the full
// schema, 100k items, 200k sales lines): the shared item list filtered and
// the rows a grid shows read, as the window does on every key.

#include "benchshop.h"
#include "generator.h"
#include "connections.h"
#include "databasecreation.h"
#include "datamodule.h"
#include "prompter.h"
#include "session.h"
#include "itemfile.h"
#include "searchnarrowing.h"
#include "steppedsearch.h"
#include "stocksearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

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
struct PickerShop;
std::unique_ptr<PickerShop> pickerShop;

SearchDb& searchDb()
{
    if (!database) {
        pickerShop.reset();  // both stand on the one data module
        database = std::make_unique<SearchDb>();
    }
    return *database;
}

// What the grid reads once the search is done: the first screenful of rows,
// every column the item list shows (the calculated ones included).
void readScreenful(benchmark::State& state)
{
    SteppedSearch& search = searchDb().search->itemSearch;
    while (search.running())
        QCoreApplication::processEvents();
    Dataset& item = searchDb().search->Items;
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

// ------------------------------------------------------------ typed kinds

// The item panel of the invoice, the point of sale and the purchase screens,
// typed into key by key on a shop of STORVANE_BENCH_ITEMS items (100 000
// unless set), on SQLite or, with STORVANE_BENCH_ENGINE=postgres, on the
// bench server. Each kind of text is one benchmark: every key of it is timed
// from the key to the first screenful read, and the 90th percentile over
// all keys of all repetitions is reported with the statements per key.
const int TypedItems = qEnvironmentVariableIntValue("STORVANE_BENCH_ITEMS") > 0
    ? qEnvironmentVariableIntValue("STORVANE_BENCH_ITEMS")
    : 100000;
// One item in this many carries a name of its own, starting with a letter
// no other name holds.
constexpr int RareEvery = 20000;

struct TypedShop {
    Connection conn{QStringLiteral("bench_typed")};
    TypedShop() { open(conn); }
    static void open(Connection& conn)
    {
        openKeptBenchDatabase(conn, QStringLiteral("typed_items%1").arg(TypedItems), [](Connection& c) {
            // Rows come in by one statement per 500 items, the indexes
            // made once after them.
            withoutIndexes(c, {QStringLiteral("Stock")}, [&c] { fillTyped(c); });
            if (c.dialect().kind() == Dialect::Kind::Sqlite) {
                // The search tables, empty since their triggers were off,
                // are filled as an upgrade fills them.
                const TableDef& stock = c.table(QStringLiteral("Stock"));
                for (const QString& sql : c.dialect().createSearchIndexSql(stock))
                    c.execDirect(sql);
                const QVariantList all{c.scalar(QStringLiteral("SELECT MIN(\"Lineno\") FROM \"Stock\"")),
                                       c.scalar(QStringLiteral("SELECT MAX(\"Lineno\") FROM \"Stock\""))};
                for (const Dialect::SearchIndexFill& fill : c.dialect().searchIndexFillSql(stock))
                    if (!c.scalar(fill.unfilled).isNull())
                        c.exec(fill.fill, all).finish();
            } else
                // As the server's autovacuum leaves a shop in use: the
                // planner knows how common each text and character is.
                c.execDirect(QStringLiteral("VACUUM ANALYZE"));
        });
    }
    static void fillTyped(Connection& c)
    {
            Transaction tx = c.transaction();
            const QString insert = c.dialect().expandNames(
                QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Arabic_Name}, {Sub_Catagory_id}, {Unit_Prince}, "
                               "{Sales_Price}, {Qty}) VALUES "));
            QVariantList values;
            QStringList marks;
            for (int i = 0; i < TypedItems; ++i) {
                const bool rare = i % RareEvery == RareEvery / 2;
                values << benchBarcode(i)
                       << (rare ? QStringLiteral("ظرف %1").arg(i / RareEvery) : QStringLiteral("صنف رقم %1").arg(i + 1))
                       << i % 40 << 60 << 100 << i % 50;
                marks << QStringLiteral("(?, ?, ?, ?, ?, ?)");
                if (marks.size() == 500 || i + 1 == TypedItems) {
                    c.execWrite(insert + marks.join(QStringLiteral(", ")), values).finish();
                    values.clear();
                    marks.clear();
                }
            }
            tx.commit();
    }
};

std::unique_ptr<TypedShop> typedShop;

// The item search window (the picker, "Stock Enquiry") on the typed shop:
// the search on a data module of its own whose business connection is the
// kept shop.
struct PickerShop {
    std::unique_ptr<StockSearch> search;
    PickerShop()
    {
        database.reset();
        destroyDataModule();
        DataModule& m = sdata();
        TypedShop::open(m.VaredizovADO);
        search = std::make_unique<StockSearch>(m);
        search->openFromMenu();
        search->show();
    }
    ~PickerShop()
    {
        search.reset();
        destroyDataModule();
    }
};

// Which box a text is typed into.
enum class Box { Panel, PickerName, PickerBarcode };

// The panel's list as the documents make it: the items in key order,
// read-only, filtered by what is typed in the name or the barcode, the
// rows read in slices on the event loop as the screens read them. Or the
// item search window's name or barcode box ("Partial"), on its own list.
struct TypedPanel {
    Dataset panelList;
    SteppedSearch panelSearch{panelList};
    Box box;
    Dataset& list;
    SteppedSearch& search;
    // How long the event loop was held at once: by a key (typed()), or by
    // a slice of a search running meanwhile.
    std::vector<double> keysHeld;
    std::vector<double> slicesHeld;
    explicit TypedPanel(Connection& c, Box into = Box::Panel)
        : panelList(&c, QStringLiteral("BenchItemChoices")), box(into),
          list(into == Box::Panel ? panelList : pickerShop->search->Items),
          search(into == Box::Panel ? panelSearch : pickerShop->search->itemSearch)
    {
        panelList.setTableName(QStringLiteral("Stock"));
        panelList.setOrder(QStringLiteral("Lineno"));
        panelList.setReadOnly(true);
        if (into != Box::Panel)
            pickerShop->search->close();  // as a window just opened
    }
    // The key's own handling; the search may still run after it.
    void press(const QString& text)
    {
        QElapsedTimer t;
        t.start();
        if (box == Box::PickerName)
            pickerShop->search->nameChanged(text);
        else if (box == Box::PickerBarcode)
            pickerShop->search->barcodeChanged(text, true);
        else
            search.typed(text, FilterText::contains(QStringLiteral("Arabic_Name"), text) + QStringLiteral(" or ")
                                   + FilterText::contains(QStringLiteral("barcode"), text));
        keysHeld.push_back(t.nsecsElapsed() / 1e6);
        if (qEnvironmentVariableIsSet("STORVANE_BENCH_KEYS"))
            std::fprintf(stderr, "  key %s held\t%.2f ms\n", qPrintable(text), keysHeld.back());
    }
    // Runs the event loop for up to `slices` turns (all: until the search is done).
    void runSlices(int slices = -1)
    {
        for (int n = 0; search.running() && n != slices; ++n) {
            // The loop is free while the server works on the rest: waited
            // for as a window waits, not counted as held.
            if (search.awaitingServer()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                continue;
            }
            QElapsedTimer t;
            t.start();
            QCoreApplication::processEvents();
            slicesHeld.push_back(t.nsecsElapsed() / 1e6);
            if (qEnvironmentVariableIsSet("STORVANE_BENCH_KEYS"))
                std::fprintf(stderr, "  slice %d of %s\t%.2f ms\n", n, qPrintable(list.filter().left(40)), slicesHeld.back());
        }
    }
    void type(const QString& text)
    {
        press(text);
        runSlices();
        // What a grid shows first: the rows read so far, not a count.
        const int rows = list.isActive() ? std::min(VisibleRows, list.countedSoFar()) : 0;
        for (int r = 0; r < rows; ++r) {
            benchmark::DoNotOptimize(list.valueAt(r, QStringLiteral("Barcode")));
            benchmark::DoNotOptimize(list.valueAt(r, QStringLiteral("Arabic_Name")));
        }
    }
};

// The longest the event loop is held at once: what a key typed at any
// moment waits for at worst.
void reportHeld(benchmark::State& state, std::vector<double> held)
{
    std::sort(held.begin(), held.end());
    if (held.empty())
        return;
    state.counters["held_p90_ms"] = held[held.size() * 9 / 10];
    state.counters["held_max_ms"] = held.back();
}

void typeKeyByKey(benchmark::State& state, const QStringList& texts, Box box = Box::Panel)
{
    try {
        if (!typedShop)
            typedShop = std::make_unique<TypedShop>();
        if (box != Box::Panel && !pickerShop)
            pickerShop = std::make_unique<PickerShop>();
        Connection& c = box == Box::Panel ? typedShop->conn : sdata().VaredizovADO;
        state.SetLabel(benchOnPostgres() ? "postgres" : "sqlite");
        std::vector<double> keys;
        std::vector<double> held;
        ActionCounts counts(c);
        int next = 0;
        for (auto _ : state) {
            // A panel of its own per text, as a screen just opened: nothing
            // learnt from an earlier text helps this one, nor the rows of its
            // trigrams counted for an earlier one.
            SearchNarrowing::forgetCounts();
            TypedPanel panel(c, box);
            const auto keep = qScopeGuard([&] {
                held.insert(held.end(), panel.keysHeld.begin(), panel.keysHeld.end());
                held.insert(held.end(), panel.slicesHeld.begin(), panel.slicesHeld.end());
            });
            const QString text = texts.at(next++ % texts.size());
            for (int n = 1; n <= text.size(); ++n) {
                counts.begin();
                QElapsedTimer t;
                t.start();
                panel.type(text.left(n));
                keys.push_back(t.nsecsElapsed() / 1e6);
                counts.end();
                if (qEnvironmentVariableIsSet("STORVANE_BENCH_KEYS"))
                    std::fprintf(stderr, "%s\t%.2f ms\n", qPrintable(text.left(n)), keys.back());
            }
        }
        std::sort(keys.begin(), keys.end());
        if (!keys.empty()) {
            state.counters["key_median_ms"] = keys[keys.size() / 2];
            state.counters["key_p90_ms"] = keys[keys.size() * 9 / 10];
            state.counters["key_max_ms"] = keys.back();
        }
        reportHeld(state, held);
        counts.report(state);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// A letter that starts a few names only, and the names it starts.
void BM_TypedRareLetter(benchmark::State& state)
{
    typeKeyByKey(state, {QStringLiteral("ظرف 3"), QStringLiteral("ظرف 1"), QStringLiteral("ظرف 2")});
}

// The start of a barcode, which every item's barcode shares.
void BM_TypedCommonBarcodePrefix(benchmark::State& state)
{
    typeKeyByKey(state, {QStringLiteral("628000"), QStringLiteral("6280001"), QStringLiteral("6280009")});
}

// A text no item holds.
void BM_TypedFoundNowhere(benchmark::State& state)
{
    typeKeyByKey(state, {QStringLiteral("xqz7"), QStringLiteral("kwy"), QStringLiteral("zzv9")});
}

// A name as a cashier types it: a first word every name holds, then its number.
void BM_TypedName(benchmark::State& state)
{
    typeKeyByKey(state, {QStringLiteral("صنف رقم 4711"), QStringLiteral("صنف رقم 98765"), QStringLiteral("رقم 31")});
}

// A barcode typed whole, as read off a label.
void BM_TypedBarcode(benchmark::State& state)
{
    typeKeyByKey(state, {benchBarcode(TypedItems - 7), benchBarcode(4711), benchBarcode(TypedItems / 2)});
}

// The same kinds typed into the item search window: names into its name
// box, barcodes into its barcode box with "Partial" checked.
void BM_PickerRareLetter(benchmark::State& state)
{
    typeKeyByKey(state, {QStringLiteral("ظرف 3"), QStringLiteral("ظرف 1"), QStringLiteral("ظرف 2")}, Box::PickerName);
}

void BM_PickerCommonBarcodePrefix(benchmark::State& state)
{
    typeKeyByKey(state, {QStringLiteral("628000"), QStringLiteral("6280001"), QStringLiteral("6280009")},
                 Box::PickerBarcode);
}

void BM_PickerFoundNowhere(benchmark::State& state)
{
    typeKeyByKey(state, {QStringLiteral("xqz7"), QStringLiteral("kwy"), QStringLiteral("zzv9")}, Box::PickerName);
}

void BM_PickerName(benchmark::State& state)
{
    typeKeyByKey(state, {QStringLiteral("صنف رقم 4711"), QStringLiteral("صنف رقم 98765"), QStringLiteral("رقم 31")},
                 Box::PickerName);
}

void BM_PickerBarcode(benchmark::State& state)
{
    typeKeyByKey(state, {benchBarcode(TypedItems - 7), benchBarcode(4711), benchBarcode(TypedItems / 2)},
                 Box::PickerBarcode);
}

// A key typed while the search of the key before still runs (its text
// found far into the table, or nowhere): timed from the key until the event
// loop is free again, then the new text's rows.
void BM_KeyWhileSearching(benchmark::State& state)
{
    const QList<QStringList> pairs = {{QStringLiteral("ظ"), QStringLiteral("ظر")},
                                      {QStringLiteral("x"), QStringLiteral("xq")},
                                      {QStringLiteral("6289"), QStringLiteral("62891")}};
    try {
        if (!typedShop)
            typedShop = std::make_unique<TypedShop>();
        Connection& c = typedShop->conn;
        state.SetLabel(benchOnPostgres() ? "postgres" : "sqlite");
        std::vector<double> second;
        std::vector<double> held;
        int next = 0;
        for (auto _ : state) {
            SearchNarrowing::forgetCounts();
            TypedPanel panel(c);
            const QStringList& pair = pairs.at(next++ % pairs.size());
            panel.press(pair.at(0));
            panel.runSlices(3);
            const bool wasRunning = panel.search.running();
            panel.press(pair.at(1));
            if (wasRunning)
                second.push_back(panel.keysHeld.back());
            panel.runSlices();
            held.insert(held.end(), panel.keysHeld.begin(), panel.keysHeld.end());
            held.insert(held.end(), panel.slicesHeld.begin(), panel.slicesHeld.end());
        }
        std::sort(second.begin(), second.end());
        if (!second.empty()) {
            state.counters["key_during_p90_ms"] = second[second.size() * 9 / 10];
            state.counters["key_during_max_ms"] = second.back();
        }
        state.counters["keys_during"] = static_cast<double>(second.size());
        reportHeld(state, held);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

BENCHMARK(BM_KeyWhileSearching)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);
BENCHMARK(BM_TypedRareLetter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_TypedCommonBarcodePrefix)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_TypedFoundNowhere)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_TypedName)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_TypedBarcode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_PickerRareLetter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_PickerCommonBarcodePrefix)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_PickerFoundNowhere)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_PickerName)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_PickerBarcode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_NameKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarcodeKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearBox)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {
        pickerShop.reset();
        database.reset();
        typedShop.reset();
    });
}
