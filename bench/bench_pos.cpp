// The point of sale on a business database of 100k items (or as many as
// STORVANE_BENCH_ITEMS asks for, a database of its own), each with a store
// row: one barcode scanned into a sale, and Save/Print of a 10-line sale
// (header stored, stock, store stock, drawer, journal, next sale), beside
// the bare cost of the statements that Save/Print writes.

#include "generator.h"
#include "benchshop.h"
#include "connections.h"
#include "databasecreation.h"
#include "datamodule.h"
#include "dberror.h"
#include "possale.h"
#include "prompter.h"
#include "session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {

// Three benchmarks share one PosDb, which the first call of posDb builds and the cleanup handed
// over by main destroys. Building it opens the workstation and the business database, points the
// account setup at accounts 101 to 105, sets the session user and only then opens the station of
// the one PosSale. The scan and save benchmarks drive that PosSale through startSale, addBarcode
// and save, while the raw one goes past it and writes to the same connection. A refused line, a
// sale not posted or a DbError becomes a skipped benchmark. Items falls back to 100000 when the
// variable is unset, not a number or not positive.
const int Items = qEnvironmentVariableIntValue("STORVANE_BENCH_ITEMS") > 0 ? qEnvironmentVariableIntValue("STORVANE_BENCH_ITEMS")
                                                                          : 100000;
constexpr int LinesPerSale = 10;

struct PosDb {
    QTemporaryDir dir;
    ScriptedPrompter prompter{false};  // "Print Invoice ": Cancel
    // Null until the end of the constructor. Declared after prompter, so it is destroyed before
    // the prompter it was built with.
    std::unique_ptr<PosSale> sale;
    QList<qint64> accounts;
    // The fixed seed repeats the same sequence of picks from run to run. The benchmarks draw from
    // this one generator, so where a benchmark starts in the sequence depends on how many rounds
    // ran before it.
    std::mt19937 random{7};
    std::uniform_int_distribution<int> pick{0, Items - 1};

    Connection& db() { return sdata().VaredizovADO; }
    // Expands the {names} on each call, so that work is part of what the raw benchmark measures.
    // finish() lets go of the statement before the next one runs.
    void run(const QString& sql, const QVariantList& params = {})
    {
        db().execWrite(db().dialect().expandNames(sql), params).finish();
    }

    PosDb()
    {
        DataModule& dm = sdata();
        Connections::openWorkstation(dm, dir.path());
        // The item count goes into the name, so a run with 5000 items uses bench_pos_items5000 and
        // never meets the data of the default size.
        const QString name = Items == 100000 ? QStringLiteral("bench_pos") : QStringLiteral("bench_pos_items%1").arg(Items);
        openBenchDatabase(dm.VaredizovADO, dir, name, [](Connection& c) {
            DatabaseCreation::createBusinessDatabase(c, StarterContent::Without);
            // The tables are created before this transaction begins; the starting rows and the
            // items then go in under a single commit.
            Transaction tx = c.transaction();
            execRaw(c, QStringLiteral("INSERT INTO {Users} ({User_Name}, {Salesnostock}) VALUES ('Bench', TRUE)"));
            execRaw(c, QStringLiteral("INSERT INTO {Branch} ({name}) VALUES ('Shop')"));
            for (int i = 0; i < 5; ++i)
                execRaw(c, QStringLiteral("INSERT INTO {Sub_Accounts} ({Lineno}, {Descriptoin}, {mainaccountid}, {mainaccountytpe}, "
                                          "{drcr}) VALUES (?, ?, 1, 1, 1)"),
                        {101 + i, QStringLiteral("Account %1").arg(i)});
            // These numbers are the Lineno values 101 + i inserted just above, so the two must be
            // changed together.
            execRaw(c, QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = 101, {SalesAcc} = 102, {CostofGoodSolds} = 103, "
                                      "{InventoryAcc} = 104, {VatSalAcc} = 105"));
            execRaw(c, QStringLiteral("UPDATE {Company} SET {stores} = TRUE, {defualtsotre} = 1, {SalesTaxt} = 5, "
                                      "{POSClosingType} = 0"));
            addItemsWithStoreRows(c, Items, 1, 1000000);
            tx.commit();
        });
        // Repeats the numbers 101 to 105 outside the callback, because the raw benchmark binds
        // them as the accounts of its five journal rows.
        for (int i = 0; i < 5; ++i)
            accounts << 101 + i;
        dm.CompanyADO.execWrite(dm.CompanyADO.dialect().expandNames(QStringLiteral("UPDATE {Company} SET {POSName} = 1")))
            .finish();
        // The user and the prompter are in place before openAtLogin and before the sale is built.
        // Session is given the address of the member, so PosDb has to stay where it was built; the
        // unique_ptr sees to that.
        Session::setUser(1, QStringLiteral("Bench 1"));
        Session::setPrompter(&prompter);
        dm.openAtLogin();
        dm.CompanyLoc.refresh();
        sale = std::make_unique<PosSale>(dm, prompter);
        sale->openStation();
    }

    // Starts a new sale and stops with false at the first barcode refused, leaving the lines
    // already added. Items are drawn independently, so one sale can hold the same barcode twice.
    bool ring(int lines)
    {
        sale->startSale();
        for (int l = 0; l < lines; ++l)
            if (!sale->addBarcode(shopBarcode(pick(random))))
                return false;
        return true;
    }
};

std::unique_ptr<PosDb> database;

// Called inside the try of each benchmark, so a DbError while building is reported there. The
// pointer then stays null and the next benchmark tries again.
PosDb& posDb()
{
    if (!database)
        database = std::make_unique<PosDb>();
    return *database;
}

// One barcode scanned into a sale that holds 0 to 9 lines: the item read,
// the line stored with its rules, the header summed again.
void BM_PosScan(benchmark::State& state)
{
    try {
        PosDb& db = posDb();
        // Starting at the full count makes the first round open a sale. Rounds 1 to 10 fill it,
        // round 11 finds lines at 10 again and opens the next one with the clock stopped.
        int lines = LinesPerSale;
        for (auto _ : state) {
            if (lines == LinesPerSale) {
                state.PauseTiming();
                db.sale->startSale();
                lines = 0;
                state.ResumeTiming();
            }
            if (!db.sale->addBarcode(shopBarcode(db.pick(db.random)))) {
                state.SkipWithError("the line was not added");
                // SkipWithError does not leave the loop body by itself; without the break the
                // round would go on as if the line were there.
                break;
            }
            ++lines;
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_PosScan)->Unit(benchmark::kMillisecond);

// "Save/Print" of a cash sale of 10 lines, as the payment box calls it.
void BM_PosSaveTenLines(benchmark::State& state)
{
    try {
        PosDb& db = posDb();
        ActionCounts counts(db.db());
        for (auto _ : state) {
            state.PauseTiming();
            if (!db.ring(LinesPerSale)) {
                state.SkipWithError("the sale was not rung up");
                break;
            }
            state.ResumeTiming();
            // Begun after the ringing up, so the counts cover the save alone, like the clock.
            counts.begin();
            if (db.sale->save() != PosSale::Saved::Posted) {
                state.SkipWithError("the sale was not posted");
                break;
            }
            counts.end();
        }
        counts.report(state);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_PosSaveTenLines)->Unit(benchmark::kMillisecond);

// The statements Save/Print writes for such a sale, alone, in one
// transaction: the flag, 10 items and store rows, the drawer row, the
// header, five journal rows and the closed mark.
void BM_PosSaveRaw(benchmark::State& state)
{
    try {
        PosDb& db = posDb();
        // Taken once before the loop, so formatting the time is not measured and each round binds
        // the same text.
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        ActionCounts counts(db.db());
        for (auto _ : state) {
            counts.begin();
            Transaction tx = db.db().transaction();
            // COALESCE lets a null Save1 pass as not yet set; a header already at 1 is left alone.
            db.run(QStringLiteral("UPDATE {Sales_Main} SET {Save1} = 1 WHERE {Sales_Main_Id} = 1 AND COALESCE({Save1}, 0) <> 1"));
            for (int l = 0; l < LinesPerSale; ++l) {
                // One barcode serves both updates, so the item and its row in branch 1 go down by
                // the same 1.
                const QString barcode = shopBarcode(db.pick(db.random));
                db.run(QStringLiteral("UPDATE {Stock} SET {Qty} = {Qty} - 1, {Lastsalesdate} = ? WHERE {Barcode} = ?"), {now, barcode});
                db.run(QStringLiteral("UPDATE {Branch_stock} SET {Qty} = {Qty} - 1, {Lastsalesdate} = ? WHERE {branchid} = 1 "
                                      "AND {Barcode} = ?"),
                       {now, barcode});
            }
            db.run(QStringLiteral("INSERT INTO {Cash_Transection} ({Date}, {Description}, {Refno}, {DR}, {User_Id}, {costumer_id}, "
                                  "{computer_id}, {sales_main_id}) VALUES (?, 'POS Cash Sales Invoice  ', '1', 1050, 1, 0, 1, 1)"),
                   {now});
            db.run(QStringLiteral("UPDATE {Sales_Main} SET {profit} = 400, {username} = 'Bench 1', {userid} = 1 "
                                  "WHERE {Sales_Main_Id} = 1"));
            for (int r = 0; r < 5; ++r)
                db.run(QStringLiteral("INSERT INTO {Transection} ({Sub_Account}, {Main_Account}, {Account_Type}, {DrCr}, {Date}, "
                                      "{Description}, {DR}, {Refno}, {Tran_Type}, {userid}) VALUES (?, 1, 1, 1, ?, 'POS', 100, 1, "
                                      "'SI', 1)"),
                       {db.accounts[r], now});
            db.run(QStringLiteral("UPDATE {Sales_Main} SET {POSClosed} = 1 WHERE {Sales_Main_Id} = 1"));
            tx.commit();
            counts.end();
        }
        counts.report(state);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_PosSaveRaw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {
        // The PosSale inside was built on the data module, so it has to go before the module does.
        database.reset();
        destroyDataModule();
    });
}
