// Posting a 20-line purchase invoice, and posting and reopening a 20-line
// purchase return, on a large business database (the full schema, 100k items
// each with a store row, 100k ledger rows), beside the bare cost of the
// statements the posting runs.

#include "generator.h"
#include "benchshop.h"
#include "connection.h"
#include "databasecreation.h"
#include "prompter.h"
#include "purchaseposting.h"
#include "purchasereturnposting.h"
#include "session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Measures how long posting a purchase invoice, posting a return and reopening a return take, next
// to hand-written runs of similar SQL. The benchmarks share one BenchDb, which benchDb() builds on
// first use, so documents committed by one benchmark are still there for the next. Every iteration
// stores a fresh document while the timer is paused and then times the work on it. A DbError, or a
// result other than Done, marks the benchmark as skipped with a message instead of ending the
// program.
constexpr int LinesPerInvoice = 20;

struct BenchDb : BenchShop {
    qint64 supplierAccount = 0;

    BenchDb() : BenchShop({QStringLiteral("bench-purchase"), 4, 100, QStringLiteral("PI")})
    {
        // The first three accounts go into the setup row below, so the supplier takes the fourth
        // and shares none of them.
        supplierAccount = accounts[3];
        // One account fills both VAT columns. The raw purchase run reads VatPurAcc and the raw
        // return run reads VatSalAcc, so both have to be set.
        write(QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = ?, {InventoryAcc} = ?, {VatPurAcc} = ?, {VatSalAcc} = ?"),
              {accounts[0], accounts[1], accounts[2], accounts[2]});
        // The raw runs find this row by its AccNo and then add to its dr and cr.
        write(QStringLiteral("INSERT INTO {AccountsList} ({AccNo}, {AccountName}, {AccTpey}) VALUES (?, 'Supplier', 1)"),
              {supplierAccount});
        // There is no WHERE, so every Company row gets both flags. The raw purchase run reads the
        // same two columns.
        write(QStringLiteral("UPDATE {Company} SET {stores} = TRUE, {purchaseprice} = TRUE"));
    }

    // A credit invoice of 20 items with VAT, as F2 leaves it for the posting;
    // with newItems, of 20 barcodes no item has yet.
    qint64 newInvoice(bool newItems = false)
    {
        // Header and lines go in under one transaction, so storing an invoice costs one commit and
        // not one for each line.
        Transaction tx = conn.transaction();
        // The header amounts are fixed literals that match the lines: 20 lines of 50 make 1000, 5
        // percent of that is 50 of tax, and the net is 1050. A change to LinesPerInvoice needs new
        // amounts here. Save1 starts at 0, the state from which the raw run's guarded update can
        // set it to 1.
        const qint64 id = insert(QStringLiteral("INSERT INTO {Purchase_Main} ({Date}, {Save1}, {cash}, {Supler_id}, {Suplier_Name}, "
                                                "{AccNo}, {Net_Amount}, {paid}, {salestax}, {invoiceno}, {Trn}) "
                                                "VALUES (?, 0, 1, 1, 'Supplier', ?, 1050, 0, 50, 12, 'TRN')"),
                                 {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), supplierAccount},
                                 QStringLiteral("Purchase_Main_Id"));
        for (int l = 0; l < LinesPerInvoice; ++l) {
            // With newItems the counter goes up before it is used and is padded to seven digits,
            // so the first line gets N0000001 and the twenty-first, on the second invoice,
            // N0000021.
            run(QStringLiteral("INSERT INTO {Purchase_Detial} ({Purchase_Main_ID}, {AccountType}, {barcode}, {Sub_Catagory_Name}, {Qty}, "
                               "{Unit_Prince}, {costprice}, {T_Prince}, {Net_Amount}, {VAT}, {storeId}) "
                               "VALUES (?, 0, ?, 'ITEM', 1, 50, 52, 50, 50, 5, ?)"),
                {id, newItems ? QStringLiteral("N%1").arg(++newBarcodes_, 7, 10, QLatin1Char('0')) : nextBarcode(), store})
                .finish();
        }
        // Committed before the id is handed out, so the timed part finds the document stored and
        // opens its own transaction after this one.
        tx.commit();
        return id;
    }

private:
    // Number of the last N barcode given out. It is kept across invoices, because starting again
    // would repeat barcodes that an earlier posting has already met.
    int newBarcodes_ = 0;
};

// A credit return of 20 items with VAT to the supplier, as the return
// screen leaves it for "Save".
qint64 newReturn(BenchDb& db)
{
    Transaction tx = db.conn.transaction();
    // The amounts follow from the lines below: 20 times 50 is the total of 1000, 20 times 2.5 is
    // the tax of 50, together 1050. No userid is given, which the raw return run fills in
    // afterwards.
    const qint64 id = db.insert(QStringLiteral("INSERT INTO {Purchase_Main_Return} ({Date}, {Save1}, {cash}, {Supler_id}, "
                                               "{Suplier_Name}, {Accno}, {Total_Amount}, {Tax}, {netamount}, {trn}) "
                                               "VALUES (?, 0, 1, 1, 'Supplier', ?, 1000, 50, 1050, 'TRN')"),
                                {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), db.supplierAccount},
                                QStringLiteral("Purchase_Main_Return_Id"));
    for (int l = 0; l < LinesPerInvoice; ++l) {
        // TAX is the amount for the line and VAT the rate: 5 percent of 50 is 2.5.
        db.run(QStringLiteral("INSERT INTO {Purchase_Detial_Return} ({Purchase_Main_Return_ID}, {barcode}, {Sub_Catagory_Name}, "
                              "{Qty}, {Unit_Prince}, {T_Prince}, {VAT}, {TAX}, {StoreId}) VALUES (?, ?, 'ITEM', 1, 50, 50, 5, 2.5, ?)"),
               {id, db.nextBarcode(), db.store})
            .finish();
    }
    tx.commit();
    return id;
}

// Held by pointer so that main can free it through a callback; otherwise it would live until
// static destruction, after main has returned.
std::unique_ptr<BenchDb> database;

// Each benchmark calls this before its loop, so the long filling of the database is never part of
// a timed iteration. If the constructor throws, the pointer stays empty and the next benchmark
// tries again.
BenchDb& benchDb()
{
    if (!database)
        database = std::make_unique<BenchDb>();
    return *database;
}

// What "Save" of the payment box runs; with newItems every line makes its
// item (the insert that yields to one another workstation made meanwhile).
void postPurchase(benchmark::State& state, bool newItems)
{
    try {
        BenchDb& db = benchDb();
        // The same user id and name that the raw statements write into their ledger rows.
        Session::setUser(1, QStringLiteral("Bench 1"));
        ScriptedPrompter prompter;
        ActionCounts counts(db.conn);
        for (auto _ : state) {
            // Only the posting is to be timed, so the invoice is stored with the clock stopped.
            // The statement counts likewise begin after it.
            state.PauseTiming();
            const qint64 invoice = db.newInvoice(newItems);
            state.ResumeTiming();
            counts.begin();
            if (PurchasePosting(db.conn, prompter).post(invoice) != PurchasePostResult::Done) {
                // The posting reports its reasons through the prompter, so the last message goes
                // into the error. The list is checked first because last() may not be called on an
                // empty one.
                state.SkipWithError(qPrintable(QStringLiteral("the invoice was not posted: ")
                                               + (prompter.messages().isEmpty() ? QString() : prompter.messages().last().text)));
                // SkipWithError does not leave the loop by itself, so the break is needed.
                break;
            }
            counts.end();
        }
        counts.report(state);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// Uses the same kind of invoice as BM_RawPurchaseStatements, which makes these two the pair to
// compare.
void BM_PostPurchase(benchmark::State& state) { postPurchase(state, false); }
void BM_PostPurchaseNewItems(benchmark::State& state) { postPurchase(state, true); }

// The posting's statements for the same invoice written out by hand, with no
// logic between them: the reference for the posting's own cost.
void BM_RawPurchaseStatements(benchmark::State& state)
{
    try {
        BenchDb& db = benchDb();
        Connection& c = db.conn;
        auto read = [&db](const QString& sql, const QVariantList& params = {}) { return db.read(sql, params); };
        auto write = [&db](const QString& sql, const QVariantList& params = {}) { db.write(sql, params); };
        // Formatted once before the loop, so that making the text is not counted as statement
        // cost.
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        ActionCounts counts(c);
        for (auto _ : state) {
            state.PauseTiming();
            const qint64 invoice = db.newInvoice();
            state.ResumeTiming();
            counts.begin();
            // All statements for one invoice share this transaction, and its commit falls inside
            // the timed part.
            Transaction tx = c.transaction();
            // The condition lets the update match only while Save1 is null or not 1, so an invoice
            // already marked is not marked again.
            write(QStringLiteral("UPDATE {Purchase_Main} SET {Save1} = 1 WHERE {Purchase_Main_Id} = ? AND COALESCE({Save1}, 0) <> 1"),
                  {invoice});
            // The results of this read and several below are dropped, since only the cost of
            // running them matters here.
            read(QStringLiteral("SELECT {purchaseprice}, {stores} FROM {Company}"));
            read(QStringLiteral("SELECT * FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {invoice});
            read(QStringLiteral("SELECT {InventoryAcc}, {VatPurAcc} FROM {AccountsSetup}"));
            // The query is held by reference and belongs to the connection. Its rows are copied
            // out and it is finished before the loop below runs other statements on that
            // connection.
            QSqlQuery& q = c.exec(c.dialect().expandNames(QStringLiteral(
                                      "SELECT {barcode} FROM {Purchase_Detial} WHERE {Purchase_Main_ID} = ? ORDER BY {Lineno}")),
                                  {invoice});
            QStringList barcodes;
            while (q.next())
                barcodes << q.value(0).toString();
            q.finish();
            read(QStringLiteral("SELECT {productid} FROM {StockSubPurchase} WHERE {PurchaseMainId} = ?"), {invoice});
            for (const QString& barcode : std::as_const(barcodes)) {
                const QVariant item = read(QStringLiteral("SELECT {Lineno} FROM {Stock} WHERE {Barcode} = ? ORDER BY {Lineno}"), {barcode}).value(0);
                // Moving average cost: 9 pieces at 50 plus one at 52 give (50 * 9 + 52) / 10 =
                // 50.2. With no stock or a negative quantity the old cost has no weight and 52 is
                // taken. SQL evaluates both assignments from the old row, so the price still sees
                // the quantity before the increase.
                write(QStringLiteral("UPDATE {Stock} SET {Unit_Prince} = CASE WHEN {Qty} > 0 THEN ({Unit_Prince} * {Qty} + 52) / ({Qty} + 1) "
                                     "ELSE 52 END, {Qty} = {Qty} + 1, {Lastpurchasedate} = ? WHERE {Lineno} = ?"),
                      {now, item});
                // The new average was worked out inside the database, so it has to be read back
                // before the store row can take it.
                const QVariant cost = read(QStringLiteral("SELECT {Unit_Prince} FROM {Stock} WHERE {Lineno} = ?"), {item}).value(0);
                const QVariant row = read(QStringLiteral("SELECT {Lineno} FROM {Branch_stock} WHERE {branchid} = ? AND {Barcode} = ? "
                                                         "ORDER BY {Lineno}"),
                                          {db.store, barcode})
                                         .value(0);
                write(QStringLiteral("UPDATE {Branch_stock} SET {Qty} = {Qty} + 1, {Lastsalesdate} = ?, {Unit_Prince} = ? WHERE {Lineno} = ?"),
                      {now, cost, row});
            }
            const QVariant party = read(QStringLiteral("SELECT {Id} FROM {AccountsList} WHERE {AccNo} = ?"), {db.supplierAccount}).value(0);
            // The full 1050 goes to the credit side, as nothing was paid. Adding 0 to dr changes
            // no amount but turns a null into 0.
            write(QStringLiteral("UPDATE {AccountsList} SET {dr} = COALESCE({dr}, 0) + 0, {cr} = COALESCE({cr}, 0) + 1050 WHERE {Id} = ?"),
                  {party});
            // Three ledger rows, each preceded by a look-up of its sub-account, Lineno 1 to 3.
            // Refno ties them to the invoice.
            for (int row = 0; row < 3; ++row) {
                read(QStringLiteral("SELECT {mainaccountid}, {mainaccountytpe}, {drcr} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {row + 1});
                write(QStringLiteral("INSERT INTO {Transection} ({Date}, {Sub_Account}, {Main_Account}, {Account_Type}, {DrCr}, "
                                     "{Description}, {DR}, {Refno}, {Tran_Type}, {TRN}, {userid}, {username}) "
                                     "VALUES (?, ?, 1, 1, 1, 'Supplier', 100, ?, 'PI', 'TRN', 1, 'Bench 1')"),
                      {now, row + 1, invoice});
            }
            tx.commit();
            counts.end();
        }
        counts.report(state);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// What the purchase return's "Save" runs once confirmed.
void BM_PostPurchaseReturn(benchmark::State& state)
{
    try {
        BenchDb& db = benchDb();
        Session::setUser(1, QStringLiteral("Bench 1"));
        ScriptedPrompter prompter;
        for (auto _ : state) {
            state.PauseTiming();
            const qint64 id = newReturn(db);
            state.ResumeTiming();
            // Time is the only result here; unlike postPurchase(), this one reports no statement
            // counts.
            if (PurchaseReturnPosting(db.conn, prompter).post(id) != PurchasePostResult::Done) {
                state.SkipWithError("the return was not posted");
                break;
            }
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// What "Edit Invoice" runs once confirmed, on a return posted outside the
// timing.
void BM_ReopenPurchaseReturn(benchmark::State& state)
{
    try {
        BenchDb& db = benchDb();
        Session::setUser(1, QStringLiteral("Bench 1"));
        ScriptedPrompter prompter;
        for (auto _ : state) {
            state.PauseTiming();
            const qint64 id = newReturn(db);
            // Reopening needs a posted return, so the posting is done first with the clock stopped
            // and its outcome kept for the check below.
            const bool posted = PurchaseReturnPosting(db.conn, prompter).post(id) == PurchasePostResult::Done;
            state.ResumeTiming();
            // The || stops at a failed posting, so reopen() runs only on a return that was posted.
            // It is called on a new PurchaseReturnPosting, not on the object that did the posting.
            if (!posted || PurchaseReturnPosting(db.conn, prompter).reopen(id) != PurchasePostResult::Done) {
                state.SkipWithError("the return was not posted and reopened");
                break;
            }
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// The return posting's statements written out by hand, with no logic
// between them.
void BM_RawPurchaseReturnStatements(benchmark::State& state)
{
    try {
        BenchDb& db = benchDb();
        Connection& c = db.conn;
        auto read = [&db](const QString& sql, const QVariantList& params = {}) { return db.read(sql, params); };
        auto write = [&db](const QString& sql, const QVariantList& params = {}) { db.write(sql, params); };
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        for (auto _ : state) {
            state.PauseTiming();
            const qint64 id = newReturn(db);
            state.ResumeTiming();
            Transaction tx = c.transaction();
            write(QStringLiteral("UPDATE {Purchase_Main_Return} SET {Save1} = 1 WHERE {Purchase_Main_Return_Id} = ? "
                                 "AND COALESCE({Save1}, 0) <> 1"),
                  {id});
            // Fills in the user only where none is recorded: null counts as 0, and an id of 1 or
            // more is kept.
            write(QStringLiteral("UPDATE {Purchase_Main_Return} SET {userid} = 1 WHERE {Purchase_Main_Return_Id} = ? "
                                 "AND COALESCE({userid}, 0) < 1"),
                  {id});
            read(QStringLiteral("SELECT * FROM {Purchase_Main_Return} WHERE {Purchase_Main_Return_Id} = ?"), {id});
            read(QStringLiteral("SELECT {stores} FROM {Company}"));
            QSqlQuery& q = c.exec(c.dialect().expandNames(QStringLiteral(
                                      "SELECT {barcode} FROM {Purchase_Detial_Return} WHERE {Purchase_Main_Return_ID} = ? "
                                      "ORDER BY {Lineno}")),
                                  {id});
            QStringList barcodes;
            while (q.next())
                barcodes << q.value(0).toString();
            q.finish();
            for (const QString& barcode : std::as_const(barcodes)) {
                const QVariant item = read(QStringLiteral("SELECT {Lineno} FROM {Stock} WHERE {Barcode} = ? ORDER BY {Lineno}"), {barcode}).value(0);
                // Only the quantity goes down. The average cost stays as it is, unlike in the
                // purchase run, so there is no price to read back for the store row.
                write(QStringLiteral("UPDATE {Stock} SET {Qty} = {Qty} - 1 WHERE {Lineno} = ?"), {item});
                const QVariant row = read(QStringLiteral("SELECT {Lineno} FROM {Branch_stock} WHERE {branchid} = ? AND {Barcode} = ? "
                                                         "ORDER BY {Lineno}"),
                                          {db.store, barcode})
                                         .value(0);
                write(QStringLiteral("UPDATE {Branch_stock} SET {Qty} = {Qty} - 1, {Lastsalesdate} = ? WHERE {Lineno} = ?"), {now, row});
            }
            read(QStringLiteral("SELECT {productid} FROM {StockSubPReturn} WHERE {PRMainId} = ?"), {id});
            // One statement clears the cost centre on all lines of the return, outside the loop
            // over the barcodes.
            write(QStringLiteral("UPDATE {Purchase_Detial_Return} SET {CostCenterId} = NULL, {CostCenterName} = NULL "
                                 "WHERE {Purchase_Main_Return_ID} = ?"),
                  {id});
            const QVariant party = read(QStringLiteral("SELECT {Id} FROM {AccountsList} WHERE {AccNo} = ?"), {db.supplierAccount}).value(0);
            // The opposite side from a purchase: the debit grows and the credit gets 0 added.
            write(QStringLiteral("UPDATE {AccountsList} SET {dr} = COALESCE({dr}, 0) + 1000, {cr} = COALESCE({cr}, 0) + 0 WHERE {Id} = ?"),
                  {party});
            read(QStringLiteral("SELECT {InventoryAcc}, {VatSalAcc} FROM {AccountsSetup}"));
            for (int row = 0; row < 3; ++row) {
                read(QStringLiteral("SELECT {mainaccountid}, {mainaccountytpe}, {drcr} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {row + 1});
                // Same shape as the purchase's ledger rows, but marked PR, so that equal ids of an
                // invoice and a return can be told apart.
                write(QStringLiteral("INSERT INTO {Transection} ({Date}, {Sub_Account}, {Main_Account}, {Account_Type}, {DrCr}, "
                                     "{Description}, {DR}, {Refno}, {Tran_Type}, {TRN}, {userid}, {username}) "
                                     "VALUES (?, ?, 1, 1, 1, 'Supplier', 100, ?, 'PR', 'TRN', 1, 'Bench 1')"),
                      {now, row + 1, id});
            }
            tx.commit();
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

// Benchmarks run in the order they are registered, so the later ones work on a database that
// already holds the documents of the earlier ones.
BENCHMARK(BM_PostPurchase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostPurchaseNewItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPurchaseStatements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostPurchaseReturn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReopenPurchaseReturn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPurchaseReturnStatements)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] { database.reset(); });
}
