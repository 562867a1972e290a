// Scanning one barcode into an open sales invoice through the data module,
// as the invoice screen does, on a business database of 100k items.

#include "generator.h"
#include "connections.h"
#include "databasecreation.h"
#include "datamodule.h"
#include "dberror.h"
#include "prompter.h"
#include "salesinvoice.h"
#include "session.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {

// Times SalesInvoice::addByBarcode() on a temporary SQLite database. ScanDb fills that database,
// sets up the session and keeps one SalesInvoice open on the shared data module; scanDb() builds
// it once, before the timed loop. The benchmark then adds random items and starts a new invoice
// whenever the current one is full.
constexpr int Items = 100000;
constexpr int LinesPerInvoice = 20;

// Item 42 becomes B000042. The filling and the scanning both use this, so every number below Items
// gives a barcode that exists.
QString barcodeOf(int item)
{
    return QStringLiteral("B%1").arg(item, 6, 10, QLatin1Char('0'));
}

// Members are destroyed in reverse order, so the invoice goes before the prompter it was given and
// the directory goes last.
struct ScanDb {
    QTemporaryDir dir;
    ScriptedPrompter prompter{true};
    std::unique_ptr<SalesInvoice> invoice;

    ScanDb()
    {
        DataModule& dm = sdata();
        Connections::openWorkstation(dm, dir.path());
        Connection& c = dm.VaredizovADO;
        c.open(ConnectionParams::sqlite(dir.filePath(QStringLiteral("Varedizov2.db"))));
        DatabaseCreation::createBusinessDatabase(c, StarterContent::Without);
        auto run = [&c](const QString& sql, const QVariantList& params = {}) {
            c.execWrite(c.dialect().expandNames(sql), params).finish();
        };
        // One transaction for the whole filling; otherwise SQLite would commit each of the 200,000
        // item and store rows separately.
        Transaction tx = c.transaction();
        run(QStringLiteral("INSERT INTO {Users} ({User_Name}, {Salesnostock}) VALUES ('Bench', 1)"));
        run(QStringLiteral("INSERT INTO {Branch} ({name}) VALUES ('Shop')"));
        for (int i = 0; i < Items; ++i) {
            run(QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Arabic_Name}, {Sub_Catagory_id}, {Unit_Prince}, {VAT}, "
                               "{Sales_Price}, {Qty}) VALUES (?, ?, ?, 60, 5, 100, 1000000)"),
                {barcodeOf(i), QStringLiteral("ITEM %1").arg(i), i});
            run(QStringLiteral("INSERT INTO {Branch_stock} ({branchid}, {Barcode}, {Arabic_Name}, {Qty}, {location}) "
                               "VALUES (1, ?, ?, 1000000, 'A-1')"),
                {barcodeOf(i), QStringLiteral("ITEM %1").arg(i)});
        }
        tx.commit();
        dm.CompanyADO.execWrite(dm.CompanyADO.dialect().expandNames(QStringLiteral("UPDATE {Company} SET {POSName} = 1, {defualtsotre} = 1")))
            .finish();
        Session::setUser(1, QStringLiteral("Bench 1"));
        Session::setPrompter(&prompter);
        dm.openAtLogin();
        // The Company row was changed by plain SQL above, so this dataset is read again before the
        // invoice is created.
        dm.CompanyLoc.refresh();
        invoice = std::make_unique<SalesInvoice>(dm, prompter);
        invoice->openWorkstationList();
    }
};

std::unique_ptr<ScanDb> database;

ScanDb& scanDb()
{
    if (!database)
        database = std::make_unique<ScanDb>();
    return *database;
}

// One barcode typed or scanned into the item search box of an invoice that
// holds 0 to 19 lines: item look-up, price, store and location, the line
// stored with its rules, the header totals summed again.
void BM_ScanBarcode(benchmark::State& state)
{
    try {
        ScanDb& db = scanDb();
        // The fixed seed gives the same order of items on every run, which keeps the timings
        // comparable.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, Items - 1);
        // Starting at the full count makes the first iteration open an invoice; the next ones come
        // before scans 21, 41 and so on.
        int lines = LinesPerInvoice;
        for (auto _ : state) {
            if (lines == LinesPerInvoice) {
                state.PauseTiming();
                db.invoice->newInvoice();
                lines = 0;
                state.ResumeTiming();
            }
            if (db.invoice->addByBarcode(barcodeOf(pick(random))) != SalesInvoice::Result::Done) {
                state.SkipWithError("the line was not added");
                break;
            }
            ++lines;
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_ScanBarcode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {
        // The invoice works on the data module, so it has to go first.
        database.reset();
        destroyDataModule();
    });
}
