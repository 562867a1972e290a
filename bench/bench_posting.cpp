// Posting a 20-line sales invoice on a large business database (the full
// schema, 100k items each with a store row, 100k ledger rows), beside the
// bare cost of the statements the posting runs; posting and reopening a
// 20-line sales return on the same database; posting a 10-line cash
// receipt voucher, beside its bare statements.

#include "generator.h"
#include "benchshop.h"
#include "connection.h"
#include "databasecreation.h"
#include "prompter.h"
#include "salesposting.h"
#include "salesreturnposting.h"
#include "session.h"
#include "vouchers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Six benchmarks share one BenchDb, built at the first call of benchDb and reset by the cleanup
// that main hands over. In each round newInvoice, newReturn or newVoucher first stores an unposted
// document with the clock stopped, and the id it returns is then posted, either by the program's
// posting class or by statements written out here. The raw versions depend on the amounts, ids and
// accounts that those three methods store, so a change to one side needs the same change to the
// other. Documents and ledger rows pile up in the database as the rounds go on. A result other
// than success, or a DbError, turns into a skipped benchmark.
constexpr int LinesPerInvoice = 20;
constexpr int LinesPerVoucher = 10;

// Adds to BenchShop the account setup and the cash account that the postings need, and the three
// methods that enter documents. The constructor reads accounts[0] to accounts[5], so the shop must
// supply at least six accounts.
struct BenchDb : BenchShop {
    qint64 counterCash = 0;

    BenchDb() : BenchShop({QStringLiteral("bench-posting"), 6, 1000000, QStringLiteral("SI")})
    {
        counterCash = accounts[0];
        // Eight settings share six accounts: accounts[1] takes both sales and sales returns,
        // accounts[5] both VAT settings. accounts[0] is the counter cash and is kept out of the
        // voucher lines further down.
        write(QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = ?, {SalesAcc} = ?, {CustomersAdvanceAcc} = ?, "
                             "{CostofGoodSolds} = ?, {InventoryAcc} = ?, {VatSalAcc} = ?, {Sales_Ret_Acc} = ?, {VatPurAcc} = ?"),
              {accounts[0], accounts[1], accounts[2], accounts[3], accounts[4], accounts[5], accounts[1], accounts[5]});
        write(QStringLiteral("UPDATE {Company} SET {stores} = TRUE, {SalesPriceUpdate} = TRUE"));
        // Runs after counterCash is set, because the cash account is tied to that number. The new
        // row's ID is kept for the voucher headers.
        cashAccountId = insert(QStringLiteral("INSERT INTO {Cash_Accounts} ({accountname}, {accno}) VALUES ('Counter', ?)"),
                               {counterCash}, QStringLiteral("ID"));
    }
    // Standing below the constructor does no harm: the 0 is set before the constructor's body
    // runs, and the body then stores the real ID.
    qint64 cashAccountId = 0;

    // A cash receipt of 10 lines, each crediting one of the other posting
    // accounts, entered as the screen leaves it: stored, not posted.
    qint64 newVoucher()
    {
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        Transaction tx = conn.transaction();
        // 10 lines of 10 make 100, stored as both dr and cr of the header. The lines below carry
        // the 10 as a literal, and the raw voucher posting writes the 100 and the 10 as literals
        // too.
        const double total = 10.0 * LinesPerVoucher;
        const qint64 id = insert(QStringLiteral("INSERT INTO {CashReciveMain} ({Date}, {Description}, {CashAccID}, {CashAccAccno}, "
                                                "{PaymentType}, {PDCClear}, {Save}, {dr}, {cr}, {userid}) "
                                                "VALUES (?, 'Takings', ?, ?, 0, 0, 0, ?, ?, 1)"),
                                 {now, cashAccountId, counterCash, total, total}, QStringLiteral("lineno"));
        for (int l = 0; l < LinesPerVoucher; ++l)
            run(QStringLiteral("INSERT INTO {CashReciveDetails} ({Trasection_Main_Id}, {Accounts_id}, {date}, {description}, "
                               "{CR}) VALUES (?, ?, ?, 'Takings', 10)"),
                {id, accounts[1 + l % (accounts.size() - 1)], now})
                .finish();
        // Header and lines are committed together before the id is handed out, so the posting that
        // follows runs in a transaction of its own.
        tx.commit();
        return id;
    }

    // A cash invoice of 20 items not sold before, entered as the screen
    // leaves it: header and lines stored, nothing posted.
    qint64 newInvoice()
    {
        Transaction tx = conn.transaction();
        // The figures agree with the lines: 20 lines at 100 make 2000, and 100 of tax gives 2100,
        // paid in full. Total_Cost 1200 leaves 900, which is also 20 times the 45 of profit on
        // each line. Save1 starts at 0, the state the posting expects.
        const qint64 id = insert(QStringLiteral("INSERT INTO {Sales_Main} ({Date}, {Save1}, {Cash}, {Costumer_Id}, {Costumer_Name}, "
                                                "{AccNo}, {Net_Amount}, {Paid}, {Salestext}, {Total_Cost}, {OrdAmount}, {TrnNumber}) "
                                                "VALUES (?, 0, 0, 0, 'Cash Customer', ?, 2100, 2100, 100, 1200, 0, 'TRN')"),
                                 {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), counterCash},
                                 QStringLiteral("Sales_Main_Id"));
        for (int l = 0; l < LinesPerInvoice; ++l) {
            // Each line takes the next barcode, at the same store that the raw statements look up
            // later.
            run(QStringLiteral("INSERT INTO {Sales_Detial} ({Sales_Main_Id}, {barcode}, {Sub_Catagory_Name}, {Qty}, {Unit_Prince}, "
                               "{T_Prince}, {profit}, {sotreid}, {storename}) VALUES (?, ?, 'ITEM', 1, 100, 100, 45, ?, 'Shop')"),
                {id, nextBarcode(), store})
                .finish();
        }
        tx.commit();
        return id;
    }

    // A cash return of 20 items, entered as the screen leaves it.
    qint64 newReturn()
    {
        Transaction tx = conn.transaction();
        // Same sums as the invoice: 20 lines at 100 plus 100 of tax make 2100. Save1 at 0 marks
        // the return as not posted.
        const qint64 id = insert(QStringLiteral("INSERT INTO {Sales_Main_Return} ({Date}, {Save1}, {cash}, {Costumer_Id}, "
                                                "{Costumer_Name}, {AccNo}, {Netamount}, {paid}, {taxt}, {Total_Cost}, {trn}) "
                                                "VALUES (?, 0, 0, 0, 'Cash Sales Return', ?, 2100, 2100, 100, 1200, 'TRN')"),
                                 {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), counterCash},
                                 QStringLiteral("Sales_Main_Return_ID"));
        for (int l = 0; l < LinesPerInvoice; ++l) {
            // Returns draw from the same run of barcodes as invoices, so each return entered moves
            // the next invoice 20 items further on.
            run(QStringLiteral("INSERT INTO {Sales_Detial_Return} ({Sales_Main_Return_Id}, {barcode}, {Sub_Catagory_Name}, {Qty}, "
                               "{Unit_Prince}, {T_Prince}, {StoreId}) VALUES (?, ?, 'ITEM', 1, 100, 100, ?)"),
                {id, nextBarcode(), store})
                .finish();
        }
        tx.commit();
        return id;
    }
};

// Kept outside the benchmark functions because the library may call a function several times while
// it settles on a number of rounds; the large database is then built only once.
std::unique_ptr<BenchDb> database;

// Building takes place inside the caller's try, so a DbError there skips that benchmark. The
// pointer stays null in that case and the next call tries again.
BenchDb& benchDb()
{
    if (!database)
        database = std::make_unique<BenchDb>();
    return *database;
}

// The posting object is made inside the timed part, so its construction counts towards the cost.
// The counts begin after the invoice is stored and leave its inserts out.
void BM_PostInvoice(benchmark::State& state)
{
    try {
        BenchDb& db = benchDb();
        Session::setUser(1, QStringLiteral("Bench 1"));
        ScriptedPrompter prompter;
        ActionCounts counts(db.conn);
        for (auto _ : state) {
            state.PauseTiming();
            const qint64 invoice = db.newInvoice();
            state.ResumeTiming();
            counts.begin();
            if (SalesPosting(db.conn, SalesBook::Taxed, prompter).post(invoice) != SalesPostResult::Posted) {
                // Leaves the loop with counts.end() not reached for this round; the break is
                // needed because SkipWithError does not stop the loop body.
                state.SkipWithError("the invoice was not posted");
                break;
            }
            counts.end();
        }
        counts.report(state);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// The posting's statements for the same invoice, written out by hand with
// no logic between them: the reference for the posting's own cost.
void BM_RawStatements(benchmark::State& state)
{
    try {
        BenchDb& db = benchDb();
        Connection& c = db.conn;
        // Short names for the shop's own read and write, so that the statements below stand close
        // together; they add no logic.
        auto read = [&db](const QString& sql, const QVariantList& params = {}) { return db.read(sql, params); };
        auto write = [&db](const QString& sql, const QVariantList& params = {}) { db.write(sql, params); };
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        ActionCounts counts(c);
        for (auto _ : state) {
            state.PauseTiming();
            const qint64 invoice = db.newInvoice();
            state.ResumeTiming();
            counts.begin();
            // Opened after the clock is running again, so both the opening and the commit are
            // measured. The invoice itself was committed by newInvoice.
            Transaction tx = c.transaction();
            read(QStringLiteral("SELECT {Save1}, {Costumer_Id}, {outstanding} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {invoice});
            // Customer 0 is the Costumer_Id that newInvoice stores.
            read(QStringLiteral("SELECT {balancelimet} FROM {Costumers} WHERE {costumer_id} = 0"));
            // Matches only a header whose Save1 is not yet 1, with null read as 0. That is why
            // each round needs a new invoice.
            write(QStringLiteral("UPDATE {Sales_Main} SET {Save1} = 1 WHERE {Sales_Main_Id} = ? AND COALESCE({Save1}, 0) <> 1"), {invoice});
            read(QStringLiteral("SELECT {stores}, {SalesPriceUpdate}, {Cashaccountid} FROM {Company}"));
            read(QStringLiteral("SELECT {accno} FROM {Cash_Accounts} WHERE {ID} = 0"));
            read(QStringLiteral("SELECT {SalesAcc}, {CounterCash} FROM {AccountsSetup}"));
            read(QStringLiteral("SELECT * FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {invoice});
            // q is a reference to a statement of the connection, not a copy. The barcodes are
            // therefore read to the end and the query finished before the loop runs other
            // statements on that connection.
            QSqlQuery& q = c.exec(c.dialect().expandNames(QStringLiteral(
                                      "SELECT {barcode} FROM {Sales_Detial} WHERE {Sales_Main_Id} = ? ORDER BY {Sales_id}")),
                                  {invoice});
            QStringList barcodes;
            while (q.next())
                barcodes << q.value(0).toString();
            q.finish();
            // as_const keeps the loop from detaching the shared Qt list, which would copy it. Four
            // statements run for each barcode, 80 for the 20 lines.
            for (const QString& barcode : std::as_const(barcodes)) {
                // The row is looked up by barcode first and then updated by its Lineno, two steps
                // for the item and two for its store row.
                const QVariant item = read(QStringLiteral("SELECT {Lineno} FROM {Stock} WHERE {Barcode} = ? ORDER BY {Lineno}"), {barcode}).value(0);
                // COALESCE makes a null quantity count as 0, so such a row ends at -1 instead of
                // staying null. Sales_Price is set to the 100 that the invoice lines carry.
                write(QStringLiteral("UPDATE {Stock} SET {Qty} = COALESCE({Qty}, 0) - 1, {Lastsalesdate} = ?, {Sales_Price} = 100 "
                                     "WHERE {Lineno} = ?"),
                      {now, item});
                const QVariant row = read(QStringLiteral("SELECT {Lineno} FROM {Branch_stock} WHERE {branchid} = ? AND {Barcode} = ? "
                                                         "ORDER BY {Lineno}"),
                                          {db.store, barcode})
                                         .value(0);
                write(QStringLiteral("UPDATE {Branch_stock} SET {Qty} = COALESCE({Qty}, 0) - 1, {Lastsalesdate} = ? WHERE {Lineno} = ?"),
                      {now, row});
            }
            read(QStringLiteral("SELECT {barcode} FROM {StockSubSales} WHERE {SalesMainId} = ?"), {invoice});
            // 900 is the invoice's profit worked out beforehand: 20 lines at 45.
            write(QStringLiteral("UPDATE {Sales_Main} SET {profit} = 900, {Username_Edit} = 'Bench 1' WHERE {Sales_Main_Id} = ?"), {invoice});
            read(QStringLiteral("SELECT {Id} FROM {AccountsList} WHERE {AccNo} = ?"), {db.counterCash});
            // Each of the five rows costs one read of the account and one insert, ten statements
            // in all. The amounts are fixed, since only the work of writing them is measured.
            for (int row = 0; row < 5; ++row) {
                read(QStringLiteral("SELECT {mainaccountid}, {mainaccountytpe}, {drcr} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {row + 1});
                write(QStringLiteral("INSERT INTO {Transection} ({Date}, {Sub_Account}, {Main_Account}, {Account_Type}, {DrCr}, "
                                     "{Description}, {DR}, {Refno}, {Tran_Type}, {TRN}, {userid}, {username}) "
                                     "VALUES (?, ?, 1, 1, 1, 'Cash Customer', 100, ?, 'SI', 'TRN', 1, 'Bench 1')"),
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

// F2 on a stored receipt voucher of 10 lines: the checks, the question,
// then in one transaction the flag, the voucher read again, a ledger row a
// line and the cash side, the header's totals.
void BM_PostVoucher(benchmark::State& state)
{
    try {
        BenchDb& db = benchDb();
        Session::setUser(1, QStringLiteral("Bench 1"));
        ScriptedPrompter prompter;  // "Are you Sure to Save ": OK
        ActionCounts counts(db.conn);
        for (auto _ : state) {
            state.PauseTiming();
            const qint64 id = db.newVoucher();
            state.ResumeTiming();
            counts.begin();
            if (Vouchers::Posting(db.conn, Vouchers::Kind::Receipt, prompter).post(id) != Vouchers::Result::Done) {
                state.SkipWithError("the voucher was not posted");
                break;
            }
            counts.end();
        }
        counts.report(state);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// The statements such a posting cannot do without, by hand: the voucher and
// its lines read, the flag, the lines' accounts' places in the chart, the
// ledger rows, the header's totals.
void BM_PostVoucherRaw(benchmark::State& state)
{
    try {
        BenchDb& db = benchDb();
        Connection& c = db.conn;
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        ActionCounts counts(c);
        for (auto _ : state) {
            state.PauseTiming();
            const qint64 id = db.newVoucher();
            state.ResumeTiming();
            counts.begin();
            Transaction tx = c.transaction();
            // The flag comes first in the transaction and changes a row only while Save is not 1;
            // newVoucher stores it as 0.
            db.write(QStringLiteral("UPDATE {CashReciveMain} SET {Save} = 1 WHERE {lineno} = ? AND COALESCE({Save}, 0) <> 1"), {id});
            db.read(QStringLiteral("SELECT {Date}, {Description}, {CashAccAccno}, {cr} FROM {CashReciveMain} WHERE {lineno} = ?"), {id});
            // The order by lineid matters at the end, where the first account in the list goes
            // into the header. The list is filled and q finished before the connection is used for
            // anything else.
            QSqlQuery& q = c.exec(c.dialect().expandNames(QStringLiteral(
                                      "SELECT {Accounts_id}, {CR} FROM {CashReciveDetails} WHERE {Trasection_Main_Id} = ? "
                                      "ORDER BY {lineid}")),
                                  {id});
            QVariantList lineAccounts;
            while (q.next())
                lineAccounts << q.value(0);
            q.finish();
            // A single query covers the accounts of all lines and the counter cash. IN gives each
            // account once however many lines name it, so with six accounts the ten lines and the
            // cash side need six rows.
            db.read(QStringLiteral("SELECT {Lineno}, {mainaccountid}, {mainaccountytpe}, {drcr} FROM {Sub_Accounts} WHERE {Lineno} IN "
                                   "(SELECT {Accounts_id} FROM {CashReciveDetails} WHERE {Trasection_Main_Id} = ?) OR {Lineno} = ?"),
                    {id, db.counterCash});
            // One row a line, not one an account: ten credits of 10, even where two lines share an
            // account.
            for (const QVariant& account : std::as_const(lineAccounts))
                db.write(QStringLiteral("INSERT INTO {Transection} ({Date}, {Sub_Account}, {Main_Account}, {Account_Type}, {DrCr}, "
                                        "{Description}, {CR}, {Refno}, {Tran_Type}, {userid}, {username}) "
                                        "VALUES (?, ?, 1, 1, 1, 'Takings', 10, ?, 'RV', 1, 'Bench 1')"),
                         {now, account, id});
            // The cash side: one debit of 100 against the ten credits of 10, so the voucher's rows
            // balance.
            db.write(QStringLiteral("INSERT INTO {Transection} ({Date}, {Sub_Account}, {Main_Account}, {Account_Type}, {DrCr}, "
                                    "{Description}, {DR}, {Refno}, {Tran_Type}, {userid}, {username}) "
                                    "VALUES (?, ?, 1, 1, 1, 'Takings', 100, ?, 'RV', 1, 'Bench 1')"),
                     {now, db.counterCash, id});
            // value(0) yields an empty QVariant when the list has no entry, where an index would
            // be out of range. Here it is the first line's account, accounts[1].
            db.write(QStringLiteral("UPDATE {CashReciveMain} SET {dr} = 100, {cr} = 100, {TragetAccno} = ? WHERE {lineno} = ?"),
                     {lineAccounts.value(0), id});
            tx.commit();
            counts.end();
        }
        counts.report(state);
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// "Save" and "Edit Invoice" of the sales return screen, without the questions.
void BM_PostReturn(benchmark::State& state)
{
    try {
        BenchDb& db = benchDb();
        Session::setUser(1, QStringLiteral("Bench 1"));
        ScriptedPrompter prompter;
        for (auto _ : state) {
            state.PauseTiming();
            const qint64 id = db.newReturn();
            state.ResumeTiming();
            // Only the time is taken here, with no ActionCounts. The posting object is again made
            // within the timed part.
            if (SalesReturnPosting(db.conn, prompter).post(id) != ReturnPostResult::Done) {
                state.SkipWithError("the return was not posted");
                break;
            }
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

void BM_ReopenReturn(benchmark::State& state)
{
    try {
        BenchDb& db = benchDb();
        Session::setUser(1, QStringLiteral("Bench 1"));
        ScriptedPrompter prompter;
        for (auto _ : state) {
            state.PauseTiming();
            const qint64 id = db.newReturn();
            // Unlike in the other benchmarks, the posting object is made while the clock is
            // stopped, and the same object does both steps. Only a posted return can be reopened,
            // so the posting is preparation here and is not measured.
            SalesReturnPosting posting(db.conn, prompter);
            const bool posted = posting.post(id) == ReturnPostResult::Done;
            state.ResumeTiming();
            // When the posting failed, reopen is not called at all, and the one message stands for
            // either failure.
            if (!posted || posting.reopen(id) != ReturnPostResult::Done) {
                state.SkipWithError("the return was not reopened");
                break;
            }
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

// The library runs benchmarks in the order they are registered, so this list, not the order of the
// functions above, decides how much data the earlier ones have left in the shared database.
BENCHMARK(BM_PostInvoice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostVoucher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostVoucherRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawStatements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostReturn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReopenReturn)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Resetting here closes the database under the control of runBenchmarks instead of leaving it
    // to the destruction of static objects after main has returned.
    return runBenchmarks(argc, argv, [] {
        database.reset();
    });
}
