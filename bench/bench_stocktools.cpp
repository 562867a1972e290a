// The Excel import of sheets of 2 500 and 10 000 rows (its time should grow
// with the rows, not faster) and the movement card of an item
// with 100 000 sales lines, through what their screens call, each beside
// the bare statements it cannot avoid, on SQLite and (when scripts/bench
// has started a server) on PostgreSQL.

#include "benchshop.h"
#include "corefixture.h"
#include "datamodule.h"
#include "dataset.h"
#include "excelimport.h"
#include "fixtureshops.h"
#include "generator.h"
#include "itemmovement.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"
#include "xlsfile.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Sales lines of the one item FLOW1. They are spaced half an hour apart from 1 January 2020 09:00,
// so the last, number 99 999, falls on 14 September 2025 at 16:30, daylight saving aside.
constexpr int MovementLines = 100000;

// The directory is made on the first call and lives until the process ends, when QTemporaryDir
// removes it with the sheets in it.
QTemporaryDir& sheetDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A sheet of `count` new items, each barcode starting with `prefix`.
QString sheet(const QString& prefix, int count)
{
    QList<QVariantList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.push_back({QStringLiteral("%1%2").arg(prefix).arg(i, 6, 10, QLatin1Char('0')),
                        QStringLiteral("Imported item %1").arg(i), 1 + i % 7, 2.5, 4.75,
                        QStringLiteral("Category %1").arg(i % 20), QStringLiteral("Maker %1").arg(i % 15),
                        QStringLiteral("R%1").arg(i % 40)});
    // The prefix is also the file name, so two sheets with one prefix would share a path; callers
    // pass a different prefix for each sheet.
    const QString path = sheetDir().filePath(prefix + QStringLiteral(".xls"));
    // The values of a row follow the order of these eight headings; a change to one list needs the
    // same change to the other.
    if (!writeXls(path, {"PartNo", "Name", "Qty", "CostPrice", "SalesPrice", "CategoryName", "MenuFactureName", "location"},
                  rows))
        throw DbError(QStringLiteral("the sheet could not be written (python3-xlwt)"));
    return path;
}

struct Shop {
    std::unique_ptr<CoreFixture> f;
    explicit Shop(const QString& engine) : f(std::make_unique<CoreFixture>(engine))
    {
        f->setCompany({{"SalesTaxt", 5}});
    }
};

FixtureShops<Shop> shop([](const QString& engine) { return std::make_unique<Shop>(engine); });

// Opens the data module's own header dataset if it is not yet active and stores a row with save 0
// in store 1. BM_ImportSheet does this before each import, with the clock stopped.
void openingStockDocument(CoreFixture& f)
{
    Dataset& header = f.dm().Enventory_Main;
    if (!header.isActive())
        header.open();
    CoreFixture::store(header, {{"save", 0}, {"StoreId", 1}}, QStringLiteral("Enverntoryid"));
}

void BM_ImportSheet(benchmark::State& state, const QString& engine)
{
    CoreFixture& f = *shop(engine).f;
    // The row count comes from the Arg values given in main, 2500 or 10000.
    const int rows = int(state.range(0));
    ActionCounts counts(f.db());
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The engine, the row count and the run number together keep barcodes from repeating
        // between runs, so each sheet holds new items. For postgres, 2500 rows and run 0, the
        // prefix is POI2500N0X and the first barcode POI2500N0X000000.
        const QString path = sheet(QStringLiteral("%1I%2N%3X").arg(engine.left(2).toUpper()).arg(rows).arg(run++), rows);
        openingStockDocument(f);
        state.ResumeTiming();
        counts.begin();
        // Any result but Done is reported as an error in place of a time.
        if (ExcelImport::run(f.dm(), path, QStringLiteral("Inv"), false, f.prompter()) != BatchResult::Done)
            state.SkipWithError("the import failed");
        counts.end();
    }
    counts.report(state);
    state.counters["rows"] = rows;
}

// What any import must do: look each row's item up, insert the new item and
// give it its code, look it up again for its line and insert the line, in
// one transaction.
void BM_ImportRawStatements(benchmark::State& state, const QString& engine)
{
    CoreFixture& f = *shop(engine).f;
    Connection& c = f.db();
    const int rows = int(state.range(0));
    ActionCounts counts(c);
    int run = 0;
    for (auto _ : state) {
        // The R stands where BM_ImportSheet has an I, so the two benchmarks never make the same
        // barcode even in one shop.
        const QString prefix = QStringLiteral("%1R%2N%3X").arg(engine.left(2).toUpper()).arg(rows).arg(run++);
        counts.begin();
        // One transaction spans both loops, so a run pays for a single commit: five calls a row,
        // 12 500 for 2 500 rows.
        Transaction tx = c.transaction();
        for (int i = 0; i < rows; ++i) {
            const QString code = QStringLiteral("%1%2").arg(prefix).arg(i, 6, 10, QLatin1Char('0'));
            // The answer is dropped; only the cost of looking for a code that is not there yet is
            // wanted.
            RuleUtil::itemByBarcode(c, code, {QStringLiteral("Lineno")});
            RuleUtil::write(c, QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Sub_Catagory_Name}, {Units}, {Unit_Id}, "
                                              "{Sales_Price}) VALUES (?, ?, 'No', 1, 4.75)"),
                            {code, QStringLiteral("IMPORTED ITEM %1").arg(i)});
            // The insert does not name Lineno, so its value can be copied into Sub_Catagory_id
            // only once the row exists.
            RuleUtil::write(c, QStringLiteral("UPDATE {Stock} SET {Sub_Catagory_id} = {Lineno} WHERE {Barcode} = ?"), {code});
        }
        // The second pass starts when all the items are in, and its lookups read rows that this
        // same transaction has not yet committed.
        for (int i = 0; i < rows; ++i) {
            const QString code = QStringLiteral("%1%2").arg(prefix).arg(i, 6, 10, QLatin1Char('0'));
            const auto item = RuleUtil::itemByBarcode(c, code, {QStringLiteral("Lineno")});
            // The lines go under the fixed Enventorymain 1, and no header is written here. An item
            // that was not found would leave Sub_Catatory_id null.
            RuleUtil::write(c, QStringLiteral("INSERT INTO {Enventorydetails} ({Enventorymain}, {barcode}, "
                                              "{Sub_Catatory_id}, {Qty}, {Cost_Price}, {Sales_Price}) "
                                              "VALUES (1, ?, ?, 1, 2.5, 4.75)"),
                            {code, item ? item->at(0) : QVariant()});
        }
        tx.commit();
        counts.end();
    }
    counts.report(state);
    state.counters["rows"] = rows;
}

// The item's 100 000 saved sales lines, made once per engine.
void movementLines(CoreFixture& f)
{
    Connection& c = f.db();
    // Both movement benchmarks call this, and one FLOW1 line is taken as proof of them all, which
    // holds because the lines are committed together.
    if (RuleUtil::firstRow(c, QStringLiteral("SELECT 1 FROM {Sales_Detial} WHERE {barcode} = 'FLOW1'"), {}, 1))
        return;
    // Save1 must not be 0, or the join in BM_MovementRawStatements would leave out every line of
    // this invoice.
    const qint64 invoice = f.insertRow(QStringLiteral("Sales_Main"), {{"Save1", 1}});
    const QDateTime start(QDate(2020, 1, 1), QTime(9, 0));
    Transaction tx = c.transaction();
    for (int i = 0; i < MovementLines; ++i)
        RuleUtil::write(c, QStringLiteral("INSERT INTO {Sales_Detial} ({Sales_Main_Id}, {barcode}, {Qty}, {date}, "
                                          "{sotreid}, {Costumer_Name}) VALUES (?, 'FLOW1', 1, ?, 1, 'Walk-in')"),
                        {invoice, c.dialect().toDatabase(FieldType::DateTime, start.addSecs(qint64(i) * 1800))});
    tx.commit();
}

// "Print" up to the preview: the work table rebuilt, the balance brought
// forward and the period's rows (one year of the five) read.
void BM_MovementCard(benchmark::State& state, const QString& engine)
{
    CoreFixture& f = *shop(engine).f;
    movementLines(f);
    DataModule& dm = f.dm();
    // The dataset reads the work table through CompanyADO, the connection that rebuild is also
    // given, not the one with the sales lines.
    Dataset flow(&dm.CompanyADO, QStringLiteral("benchflow"));
    flow.setTableName(QStringLiteral("Catagory_Flow"));
    const QDate from(2022, 1, 1), to(2022, 12, 31);
    for (auto _ : state) {
        // The rebuild comes first in each pass, as the balance and the period are then read from
        // its result.
        ItemMovement::rebuild(dm.VaredizovADO, dm.CompanyADO, QStringLiteral("FLOW1"));
        benchmark::DoNotOptimize(ItemMovement::broughtForward(dm.CompanyADO, QStringLiteral("FLOW1"), from));
        ItemMovement::selectPeriod(flow, QStringLiteral("FLOW1"), from, to, false);
        benchmark::DoNotOptimize(flow.recordCount());
    }
    state.counters["lines"] = MovementLines;
}

// The same work as bare statements: the lines read, the work table emptied
// and written in one transaction, the two sums and the period counted.
void BM_MovementRawStatements(benchmark::State& state, const QString& engine)
{
    CoreFixture& f = *shop(engine).f;
    movementLines(f);
    // Two connections are in play: b reads the sales lines, w holds the work table and its
    // transaction.
    Connection& b = f.db();
    Connection& w = f.dm().CompanyADO;
    const QVariant from = w.dialect().toDatabase(FieldType::DateTime, QDate(2022, 1, 1).startOfDay());
    // The end is the first moment after the period and is compared with <, so a line of 31
    // December 2022 at 23:30 still counts.
    const QVariant to = w.dialect().toDatabase(FieldType::DateTime, QDate(2023, 1, 1).startOfDay());
    for (auto _ : state) {
        // All the lines are held in memory before the work table is touched. The columns are used
        // by position below: date, quantity, invoice, store, customer.
        const auto lines = RuleUtil::allRows(
            b, QStringLiteral("SELECT l.{date}, l.{Qty}, l.{Sales_Main_Id}, l.{sotreid}, l.{Costumer_Name} FROM {Sales_Detial} l "
                              "JOIN {Sales_Main} h ON h.{Sales_Main_Id} = l.{Sales_Main_Id} "
                              "WHERE h.{Save1} <> 0 AND l.{barcode} = 'FLOW1'"),
            {}, 5);
        Transaction tx = w.transaction();
        RuleUtil::write(w, QStringLiteral("DELETE FROM {Catagory_Flow}"));
        // Each line is a sale, so In is 0 and the quantity goes to Out. The order of the values
        // differs from that of the select: l[4], the customer, becomes the description, before the
        // invoice l[2] and the store l[3].
        for (const QVariantList& l : lines)
            RuleUtil::write(w, QStringLiteral("INSERT INTO {Catagory_Flow} ({Date1}, {In}, {Out}, {Description}, {refno}, "
                                              "{Branch_id}, {barcode}) VALUES (?, 0, ?, ?, ?, ?, 'FLOW1')"),
                            {w.dialect().toDatabase(FieldType::DateTime, l[0]), l[1], l[4], l[2], l[3]});
        tx.commit();
        // With 48 lines a day, 35 070 fall before 2022 (731 days, less the 18 half hours before
        // the first 09:00), so the balance is -35 070. The count below gives 365 * 48 = 17 520.
        RuleUtil::firstRow(w, QStringLiteral("SELECT SUM({In}) - SUM({Out}) FROM {Catagory_Flow} WHERE {Date1} < ?"), {from}, 1);
        RuleUtil::firstRow(w, QStringLiteral("SELECT COUNT(*) FROM {Catagory_Flow} WHERE {Date1} >= ? AND {Date1} < ?"),
                           {from, to}, 1);
    }
    state.counters["lines"] = MovementLines;
}

} // namespace

// Each benchmark runs three iterations and is timed by the wall clock, since work done in a
// database server does not show in this process's CPU time. The two sizes of the import differ by
// a factor of four, so a time that grows with the rows should grow about fourfold. The shops are
// cleared through the callback given to runBenchmarks.
int main(int argc, char** argv)
{
    // Each engine's benchmarks registered by name, so that a filter picks them.
    for (const QString& engine : fixtureEngines()) {
        const std::string e = engine.toStdString();
        benchmark::RegisterBenchmark(("BM_ImportSheet/" + e).c_str(), BM_ImportSheet, engine)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(2500)->Arg(10000);
        benchmark::RegisterBenchmark(("BM_ImportRawStatements/" + e).c_str(), BM_ImportRawStatements, engine)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(2500)->Arg(10000);
        benchmark::RegisterBenchmark(("BM_MovementCard/" + e).c_str(), BM_MovementCard, engine)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
        benchmark::RegisterBenchmark(("BM_MovementRawStatements/" + e).c_str(), BM_MovementRawStatements, engine)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    }
    return runBenchmarks(argc, argv, [] { shop.clear(); });
}
