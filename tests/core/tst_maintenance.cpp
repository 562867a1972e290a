/*
 * Drives the Maintenance routines, which recompute stored totals from ledger rows and documents,
 * and compares what they leave in the tables with figures worked out by hand. A test seeds rows
 * through small writers such as row(), doc(), opening() and sale(), calls a routine on the
 * fixture's data module, then reads the tables back with scalar queries, storeRows() or
 * snapshot(). Tests with a matching _data slot run once for each row of that slot. The fixture in
 * f_ is the state they share, and it is replaced around each run, so a helper works only between
 * init() and cleanup(). Apart from totals, the tests pin down prompts, cancelling, rollback and a
 * second connection writing at the same time.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "dberror.h"
#include "maintenance.h"
#include "screens/mainwindow.h"

#include <QAbstractButton>
#include <QLabel>
#include "testdb.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTest>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <tuple>

namespace {

// One posting to account 1001 in partyBalances(). The main account varies between rows to show
// that a party's sums go by the sub account alone.
struct LedgerRow {
    int mainAccount;
    double dr;
    double cr;
};

// A credit invoice to seed. daysAgo is taken off today's date and saved goes into Save1, where 0
// leaves the invoice unposted.
struct Invoice {
    double net;
    int daysAgo;
    int saved;
};

// The figures expected on the invoice at the same index of the Invoice list, so the two lists must
// have the same length and order.
struct PaidOut {
    double paid;
    double outstanding;
};

// A line of a posted sale from store 1. With accountType 1 the barcode names an account and the
// line must move no stock, even where an item has the same code.
struct SaleLine {
    QString barcode;
    double qty;
    int free;
    int accountType;
};

// A per-store count written before the routine runs, so a test can tell whether the old row is
// kept, changed or dropped.
struct StoreRow {
    int store;
    QString barcode;
    double qty;
    QString location;
};

// Lets a data row name the routine to run. The test bodies turn the value into the call, as a
// switch or a plain choice between two.
enum class Routine { Parties, Cash, StockAndStores, Transfers, SalesBalances };

} // namespace

// QTest::addColumn and QFETCH carry their values through Qt's metatype system, so the types used
// as columns are declared here. The macro has to stand at global scope, after the types and
// outside their namespace.
Q_DECLARE_METATYPE(QList<LedgerRow>)
Q_DECLARE_METATYPE(QList<Invoice>)
Q_DECLARE_METATYPE(QList<PaidOut>)
Q_DECLARE_METATYPE(QList<SaleLine>)
Q_DECLARE_METATYPE(QList<StoreRow>)
Q_DECLARE_METATYPE(Routine)

class TestMaintenance : public QObject {
    Q_OBJECT
public:
    // The backend name is kept because init() needs it again for each fixture, and
    // partyBalancesBesideAWriter() runs for one backend only.
    explicit TestMaintenance(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Holds a fixture from init() to cleanup() and is empty otherwise. The helpers below use it
    // without a check.
    std::unique_ptr<CoreFixture> f_;

    DataModule& dm() { return f_->dm(); }
    // Returns the key of the new row. Tests keep it to link lines to a header or to read the same
    // row back after a routine has run.
    qint64 row(const QString& table, const QVariantMap& values) { return f_->insertRow(table, values); }

    // A document: its header, then its lines linked to it by linkColumn.
    qint64 doc(const QString& headerTable, const QVariantMap& header, const QString& lineTable,
               const QString& linkColumn, const QList<QVariantMap>& lines)
    {
        // The header goes in first because its key is the value the lines are linked by.
        const qint64 id = row(headerTable, header);
        // Each line is copied, as the caller's list is const and the link column has to be added
        // to it.
        for (QVariantMap line : lines) {
            line.insert(linkColumn, id);
            row(lineTable, line);
        }
        return id;
    }
    // The lines carry the document's store, as the opening stock rule gives it them.
    void opening(int store, int saved, QList<QVariantMap> lines)
    {
        // QVariantMap::insert replaces a value already there, so a StoreId given in a line gives
        // way to the document's store. The list is taken by value, which leaves the caller's own
        // lines as they were.
        for (QVariantMap& line : lines)
            line.insert(QStringLiteral("StoreId"), store);
        doc(QStringLiteral("Enventorymain"), {{"save", saved}, {"StoreId", store}}, QStringLiteral("Enventorydetails"),
            QStringLiteral("Enventorymain"), lines);
    }
    // Unlike opening(), this takes no store. Each line names its own in sotreid, so one sale can
    // draw on several stores, as the one in stockAndStores() does with stores 1 and 2.
    void sale(int saved, const QList<QVariantMap>& lines)
    {
        doc(QStringLiteral("Sales_Main"), {{"Save1", saved}}, QStringLiteral("Sales_Detial"),
            QStringLiteral("Sales_Main_Id"), lines);
    }
    // Writes a transfer of one line, with both stores on the header and on the line. The remark
    // "T" is what the tests later look for as the location of the receiving store's row.
    void transfer(int from, int to, int saved, double qty, const QString& barcode = QStringLiteral("A1"))
    {
        doc(QStringLiteral("Transfer_Main"), {{"Save1", saved}, {"FromId", from}, {"Branch_ID", to}},
            QStringLiteral("Transfer_Details"), QStringLiteral("Transfer_Main_Id"),
            {{{"barcode", barcode}, {"Qty", qty}, {"storeIdFrom", from}, {"Branch_ID", to}, {"Remarks", "T"},
              {"Sub_Catagory_Name", "Item " + barcode}}});
    }

    QVariant item(const QString& barcode, const QString& column)
    {
        // The column name is put inside the braces first, so the name expansion sees for example
        // {Qty}. The barcode is bound as a value.
        return f_->scalar(QStringLiteral("SELECT {%1} FROM {Stock} WHERE {Barcode} = ?").arg(column), {barcode});
    }
    // Tells whether an item row was made, or made twice, which item() can't show since it yields a
    // single value.
    int itemCount(const QString& barcode)
    {
        return f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Stock} WHERE {Barcode} = ?"), {barcode}).toInt();
    }

    // Per-store rows as "store barcode qty location", a "dated" mark for a
    // row dated today, in store and barcode order.
    QStringList storeRows()
    {
        Connection& c = f_->db();
        QSqlQuery& q = c.exec(c.dialect().expandNames(
            QStringLiteral("SELECT {branchid}, {Barcode}, {Qty}, {location}, {Lastsalesdate} FROM {Branch_stock} "
                           "ORDER BY {branchid}, {Barcode}")));
        QStringList out;
        while (q.next()) {
            // An empty location would leave a blank at the end, which trimmed() takes off: store
            // 1, Z9, -2 comes out as "1 Z9 -2". The quantity goes through a double so that 14.0
            // and 14 read the same on any backend.
            QString text = QStringLiteral("%1 %2 %3 %4")
                               .arg(q.value(0).toString(), q.value(1).toString(),
                                    QString::number(q.value(2).toDouble()), q.value(3).toString())
                               .trimmed();
            const QVariant date = q.value(4);
            if (!date.isNull()) {
                // The value may convert to a date-time or not, depending on how the backend hands
                // it over. If it doesn't, the first ten characters are read as an ISO date.
                const QDate day = date.toDateTime().isValid() ? date.toDateTime().date()
                                                              : QDate::fromString(date.toString().left(10), Qt::ISODate);
                // A date other than today's is spelled out after the mark, so the row fails the
                // comparison and shows which date it held.
                text += day == QDate::currentDate() ? QStringLiteral(" dated") : QStringLiteral(" dated ") + date.toString();
            }
            out << text;
        }
        // Ends the result set now that its rows are copied, so that it doesn't stay open while
        // later statements run.
        q.finish();
        return out;
    }
    // Leaves Lastsalesdate out, so a "dated" mark in storeRows() comes from the routine and not
    // from the seeding.
    void addStoreRows(const QList<StoreRow>& rows)
    {
        for (const StoreRow& r : rows)
            row(QStringLiteral("Branch_stock"), {{"branchid", r.store},
                                                  {"Barcode", r.barcode},
                                                  {"Qty", r.qty},
                                                  {"location", r.location}});
    }

    // Every row of a table, as text, in key order.
    QStringList snapshot(const QString& table)
    {
        Connection& c = f_->db();
        const TableDef& t = c.table(table);
        // Ordering by the key makes two snapshots comparable row by row, since SQL promises no
        // order without it. SELECT * takes in all columns, so a change to a column the test never
        // names shows as well.
        QSqlQuery& q = c.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(c.quote(t.name), c.quote(t.key)));
        QStringList out;
        while (q.next()) {
            QStringList values;
            // Values are compared as text, which means a null and an empty string look alike here.
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            out << values.join(QLatin1Char('|'));
        }
        q.finish();
        return out;
    }
    QList<QStringList> snapshot(const QStringList& tables)
    {
        // Keeps one list for each table, in the order asked for. Two results can be compared only
        // if they were taken with the same table list.
        QList<QStringList> out;
        for (const QString& t : tables)
            out << snapshot(t);
        return out;
    }

    // A little of everything every routine reads, with totals that have
    // drifted.
    void everyKindOfDocument()
    {
        // Stores are switched on so that the stock rebuild also goes through the purchase, sale
        // and opening lines store by store, not just the transfers.
        f_->setCompany({{QStringLiteral("stores"), true}});
        row(QStringLiteral("AccountsList"), {{"AccTpey", 2}, {"AccNo", 1001}, {"dr", 9.0}, {"netbalance", 250.0}});
        // Account 1001 is both a party and a cash account here, so this one posting of 500 puts
        // two stored totals out of date: dr 9 on the party and DR 3 on the cash account.
        row(QStringLiteral("Transection"), {{"Main_Account", 1}, {"Sub_Account", 1001}, {"DR", 500.0}});
        row(QStringLiteral("Cash_Accounts"), {{"accno", 1001}, {"DR", 3.0}});
        // Two credit invoices of 500 in total against a balance of 250, so the reallocation has a
        // payment of 250 to spread over them.
        row(QStringLiteral("Sales_Main"), {{"Save1", 1}, {"Cash", 1}, {"AccNo", 1001}, {"Net_Amount", 200.0}});
        row(QStringLiteral("Sales_Main"), {{"Save1", 1}, {"Cash", 1}, {"AccNo", 1001}, {"Net_Amount", 300.0}});
        row(QStringLiteral("Stock"), {{"Barcode", "A1"}, {"Qty", 99.0}});
        // No document speaks of B2, so a full rebuild has an old store row to drop. Z9 below is
        // the opposite case: it is sold without having an item row, so one must be made.
        addStoreRows({{1, "B2", 5, ""}});
        opening(1, 1, {{{"barcode", "A1"}, {"Qty", 10.0}}});
        sale(1, {{{"barcode", "Z9"}, {"Qty", 2.0}, {"sotreid", 1}}});
        transfer(1, 2, 1, 4);
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // Qt Test calls this before each data row, not just once for each test function. The tests
    // compare whole tables and exact row counts, so they rely on finding nothing from the run
    // before.
    void init() { f_ = std::make_unique<CoreFixture>(backend_); }
    void cleanup() { f_.reset(); }

    void partyBalances_data()
    {
        // The dr and cr columns are plain sums of the postings. The net balance depends on the
        // party type: dr - cr for type 2, cr - dr for type 1, and 0 for other types.
        QTest::addColumn<int>("accTpey");
        QTest::addColumn<QList<LedgerRow>>("ledger");
        QTest::addColumn<double>("dr");
        QTest::addColumn<double>("cr");
        QTest::addColumn<double>("netbalance");

        // The debits add up over both main accounts: 100 + 50 = 150, less 30 credited, gives 120.
        QTest::newRow("customer under two main accounts") << 2 << QList<LedgerRow>{{1, 100, 0}, {2, 50, 0}, {1, 0, 30}}
                                                          << 150.0 << 30.0 << 120.0;
        // A supplier's balance counts the other way round: 200 - 20 = 180.
        QTest::newRow("supplier") << 1 << QList<LedgerRow>{{1, 20, 0}, {3, 0, 200}} << 20.0 << 200.0 << 180.0;
        QTest::newRow("no ledger rows, opening balance not added") << 2 << QList<LedgerRow>{} << 0.0 << 0.0 << 0.0;
        QTest::newRow("neither customer nor supplier") << 3 << QList<LedgerRow>{{1, 10, 0}} << 10.0 << 0.0 << 0.0;
    }

    void partyBalances()
    {
        QFETCH(int, accTpey);
        QFETCH(QList<LedgerRow>, ledger);
        QFETCH(double, dr);
        QFETCH(double, cr);
        QFETCH(double, netbalance);
        // The three totals start at values no case expects, so a figure the routine fails to write
        // can't pass by chance. Start_balance_dr is there to show that it is neither added in nor
        // changed.
        const qint64 party = row(QStringLiteral("AccountsList"), {{"AccTpey", accTpey},
                                                                  {"AccNo", 1001},
                                                                  {"dr", 999.0},
                                                                  {"cr", 888.0},
                                                                  {"netbalance", 777.0},
                                                                  {"Start_balance_dr", 40.0}});
        for (const LedgerRow& l : ledger)
            row(QStringLiteral("Transection"),
                {{"Main_Account", l.mainAccount}, {"Sub_Account", 1001}, {"DR", l.dr}, {"CR", l.cr}});
        // Belongs to an account no party has here. If the sums were not limited to the party's
        // account, dr would come out 5 too high and cr 1 too high.
        row(QStringLiteral("Transection"), {{"Main_Account", 1}, {"Sub_Account", 2002}, {"DR", 5.0}, {"CR", 1.0}});

        Maintenance::updatePartyBalances(dm());

        auto stored = [&](const char* column) {
            return f_->scalar(QStringLiteral("SELECT {%1} FROM {AccountsList} WHERE {Id} = ?").arg(QLatin1String(column)),
                              {party})
                .toDouble();
        };
        QCOMPARE(stored("dr"), dr);
        QCOMPARE(stored("cr"), cr);
        QCOMPARE(stored("netbalance"), netbalance);
        QCOMPARE(stored("Start_balance_dr"), 40.0);
        // This routine asks and reports nothing, unlike the stock rebuild and the invoice
        // reallocation, which confirm first and announce the end.
        QVERIFY(f_->prompter().messages().isEmpty());
    }

    // Another workstation changes two parties' rows in the other order than
    // the routine meets them, while the routine runs: neither waits on the
    // other for good; both go through and the balances follow the ledger.
    void partyBalancesBesideAWriter()
    {
        // The test also reads pg_locks below, which exists in PostgreSQL only.
        if (backend_ != QStringLiteral("postgres"))
            QSKIP("SQLite lets one writer at a time in anyway");
        const qint64 first = row(QStringLiteral("AccountsList"), {{"AccTpey", 2}, {"AccNo", 1001}});
        const qint64 second = row(QStringLiteral("AccountsList"), {{"AccTpey", 2}, {"AccNo", 1002}});
        row(QStringLiteral("Transection"), {{"Main_Account", 1}, {"Sub_Account", 1001}, {"DR", 10.0}, {"CR", 0.0}});
        row(QStringLiteral("Transection"), {{"Main_Account", 1}, {"Sub_Account", 1002}, {"DR", 20.0}, {"CR", 0.0}});

        // Makes the order certain: the routine starts only once the writer has updated the second
        // party inside an open transaction, so it is bound to meet that row while it is locked.
        std::promise<void> holdsSecond;
        std::future<void> held = holdsSecond.get_future();
        QString writerFailure;
        std::thread writer([&] {
            // A Qt database connection may be used only in the thread that opened it, so the
            // writer opens its own under a separate name.
            const std::unique_ptr<Connection> c = f_->database().connect(QStringLiteral("workstation-2"));
            QSqlDatabase db = c->database();
            // Touches Phone, a column that is no balance. If either side overwrote the other's
            // work, it would show in the count of 'x' or in the dr figures at the end.
            const QString touch = c->dialect().expandNames(QStringLiteral("UPDATE {AccountsList} SET {Phone} = 'x' WHERE {Id} = ?"));
            auto run = [&](const QString& sql, const QVariantList& params = {}) {
                QSqlQuery q(db);
                q.prepare(sql);
                for (const QVariant& p : params)
                    q.addBindValue(p);
                // Keeps the first error only. Once a statement fails, PostgreSQL rejects the rest
                // of the transaction, and those later messages would hide the cause.
                if (!q.exec() && writerFailure.isEmpty())
                    writerFailure = q.lastError().text();
                return q;
            };
            db.transaction();
            run(touch, {second});
            // Signals even when the update above failed, as run() records errors and does not
            // throw. Otherwise the main thread would wait on the future without end.
            holdsSecond.set_value();
            // Until the routine waits on this workstation.
            for (int i = 0; i < 200; ++i) {
                QSqlQuery q = run(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted"));
                if (q.next() && q.value(0).toInt() > 0)
                    break;
                QThread::msleep(25);
            }
            // Now asks for the first party while still holding the second. If the routine held the
            // first and waited for the second, the two would form a cycle, and PostgreSQL would
            // end it by failing one of them.
            run(touch, {first});
            if (!db.commit() && writerFailure.isEmpty())
                writerFailure = db.lastError().text();
        });
        held.wait();
        QString routineFailure;
        // The error is kept for later instead of leaving the function, because destroying a
        // std::thread that has not been joined ends the whole program.
        try {
            Maintenance::updatePartyBalances(dm());
        } catch (const DbError& e) {
            routineFailure = e.message();
        }
        // Must come before the checks: a failing QVERIFY2 returns from the function at once. After
        // the join writerFailure can also be read without a lock, as the other thread is done with
        // it.
        writer.join();
        QVERIFY2(writerFailure.isEmpty(), qPrintable(writerFailure));
        QVERIFY2(routineFailure.isEmpty(), qPrintable(routineFailure));
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {dr} FROM {AccountsList} WHERE {Id} = ?"), {first}).toDouble(), 10.0);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {dr} FROM {AccountsList} WHERE {Id} = ?"), {second}).toDouble(), 20.0);
        // Both of the writer's updates are still there, so the routine did not write an older copy
        // of a party's row over them.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {AccountsList} WHERE {Phone} = 'x'")).toInt(), 2);
    }

    // F1 brings only the changed parties up to date: whatever was written
    // since, the balances come out as the whole rebuild makes them.
    void changedPartyBalances_data()
    {
        QTest::addColumn<QString>("change");
        // True if the balances read after the change differ from those before it. It guards
        // against a case that passes only because its change had no effect.
        QTest::addColumn<bool>("figuresMove");

        QTest::newRow("nothing written") << QString() << false;
        QTest::newRow("ledger row added")
            << QStringLiteral("INSERT INTO {Transection} ({Sub_Account}, {DR}) VALUES (1001, 7)") << true;
        QTest::newRow("ledger row removed") << QStringLiteral("DELETE FROM {Transection} WHERE {Sub_Account} = 1002") << true;
        // Takes 100 from party 1001 and gives it to 1003, so both the old and the new account of a
        // moved row have to be brought up to date.
        QTest::newRow("ledger row moved to another party")
            << QStringLiteral("UPDATE {Transection} SET {Sub_Account} = 1003 WHERE {Sub_Account} = 1001 AND {DR} = 100")
            << true;
        QTest::newRow("ledger amount changed") << QStringLiteral("UPDATE {Transection} SET {CR} = 45 WHERE {CR} = 30") << true;
        // No party holds account 2002 at this point, so the new posting must leave the list as it
        // was.
        QTest::newRow("other account's row written")
            << QStringLiteral("INSERT INTO {Transection} ({Sub_Account}, {DR}) VALUES (2002, 9)") << false;
        // Same sums, other sign: with dr 100 and cr 30 the balance goes from 70 to -70.
        QTest::newRow("party changes side") << QStringLiteral("UPDATE {AccountsList} SET {AccTpey} = 1 WHERE {AccNo} = 1001")
                                            << true;
        // No posting is written here. The party's figures must still change to those of account
        // 2002, dr 5 and cr 1, so a change to the party row counts as well as one to the ledger.
        QTest::newRow("party takes another account")
            << QStringLiteral("UPDATE {AccountsList} SET {AccNo} = 2002 WHERE {AccNo} = 1003") << true;
        QTest::newRow("party added on an account with rows")
            << QStringLiteral("INSERT INTO {AccountsList} ({AccTpey}, {AccNo}) VALUES (2, 2002)") << true;
        // The totals are pushed up by 300 behind the ledger's back. The update has to put them
        // back to 20 and 200, which is why the figures end as they were before the change.
        QTest::newRow("running totals written without the ledger")
            << QStringLiteral("UPDATE {AccountsList} SET {cr} = {cr} + 300, {dr} = {dr} + 300 WHERE {AccNo} = 1002")
            << false;
    }

    void changedPartyBalances()
    {
        QFETCH(QString, change);
        QFETCH(bool, figuresMove);
        // The seeded dr of 5 and cr of 8 don't match the ledger. Account 1003 has no postings at
        // all, so its 8 has to become 0.
        row(QStringLiteral("AccountsList"), {{"AccTpey", 2}, {"AccNo", 1001}, {"dr", 5.0}});
        row(QStringLiteral("AccountsList"), {{"AccTpey", 1}, {"AccNo", 1002}});
        row(QStringLiteral("AccountsList"), {{"AccTpey", 2}, {"AccNo", 1003}, {"cr", 8.0}});
        for (const auto& [account, dr, cr] : {std::tuple{1001, 100.0, 0.0}, std::tuple{1001, 0.0, 30.0},
                                              std::tuple{1002, 20.0, 200.0}, std::tuple{2002, 5.0, 1.0}})
            row(QStringLiteral("Transection"), {{"Sub_Account", account}, {"DR", dr}, {"CR", cr}});
        // Reads the figures as text in key order, so two results can be compared as a whole and a
        // party that was added shows as an extra line.
        auto balances = [this] {
            QStringList out;
            QSqlQuery& q = f_->db().exec(f_->db().dialect().expandNames(
                QStringLiteral("SELECT {Id}, {AccNo}, {dr}, {cr}, {netbalance} FROM {AccountsList} ORDER BY {Id}")));
            while (q.next())
                out << QStringLiteral("%1 %2: %3 %4 %5")
                           .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                q.value(4).toString());
            q.finish();
            return out;
        };
        // The first time takes every party (they are all new).
        Maintenance::updateChangedPartyBalances(dm());
        const QStringList before = balances();
        Maintenance::updatePartyBalances(dm());
        QCOMPARE(balances(), before);

        if (!change.isEmpty())
            f_->exec(change);
        // The changed-only update has to run first. The whole rebuild after it is the yardstick,
        // and the other way round it would hide a party the partial update had passed over.
        Maintenance::updateChangedPartyBalances(dm());
        const QStringList changed = balances();
        Maintenance::updatePartyBalances(dm());
        QCOMPARE(changed, balances());
        QCOMPARE(changed != before, figuresMove);
        // Nothing is left for the next time but what these updates wrote.
        Maintenance::updateChangedPartyBalances(dm());
        QCOMPARE(balances(), changed);
    }

    // However many changes there are and however they fall on the parties,
    // F1's rebuild writes what the whole rebuild writes, to the cent, and
    // leaves nothing to take the next time.
    void changedPartyBalancesInBulk_data()
    {
        QTest::addColumn<int>("parties");
        QTest::addColumn<int>("rowsEach");
        // When set, each account is held by a customer and a supplier, so one change in the ledger
        // has to reach two rows.
        QTest::addColumn<bool>("twoPartiesAnAccount");

        QTest::newRow("one party, many ledger rows") << 1 << 300 << false;
        QTest::newRow("a few parties") << 12 << 3 << false;
        // Chosen to be so many that the parties are no longer summed singly. The small cases above
        // keep to the other way, and both must give the same figures.
        QTest::newRow("more parties than are summed one by one") << 700 << 2 << false;
        QTest::newRow("two parties on each account") << 8 << 2 << true;
    }

    void changedPartyBalancesInBulk()
    {
        QFETCH(int, parties);
        QFETCH(int, rowsEach);
        QFETCH(bool, twoPartiesAnAccount);
        // Yields the numbers i from 1 to the first argument and j from 1 to the second. Selecting
        // from both without a join condition gives each pair, so one statement writes all the test
        // rows.
        const QString numbers = QStringLiteral("WITH RECURSIVE a(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM a WHERE i < %1), "
                                               "r(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM r WHERE j < %2) ");
        // Customers and suppliers by turns, with figures their ledger does not hold.
        for (int copy = 0; copy < (twoPartiesAnAccount ? 2 : 1); ++copy)
            f_->exec(QStringLiteral("INSERT INTO {AccountsList} ({AccTpey}, {AccNo}, {dr}, {cr}, {netbalance}) ") +
                     numbers.arg(parties).arg(1) +
                     QStringLiteral("SELECT 1 + (i + %1) % 2, 1000 + i, 999, 1, 5 FROM a").arg(copy));
        // Posts the given number of rows to each account whose number divides by every, so 1
        // reaches all and 2 reaches the even ones. Amounts depend on i and j, which makes a sum
        // that lands on the wrong party stand out.
        auto post = [&](int every, int rows) {
            f_->exec(QStringLiteral("INSERT INTO {Transection} ({Sub_Account}, {DR}, {CR}) ") + numbers.arg(parties).arg(rows) +
                     QStringLiteral("SELECT 1000 + i, ROUND(i * 1.07 + j * 0.13, 2), ROUND(j * 0.31, 2) FROM a, r "
                                    "WHERE i % %1 = 0")
                         .arg(every));
            // One more posting on an account that no party has, which must not count as a changed
            // party.
            f_->exec(QStringLiteral("INSERT INTO {Transection} ({Sub_Account}, {DR}, {CR}) VALUES (9999, 4.5, 0)"));
        };
        post(1, rowsEach);

        // Returns how many parties it brought up to date. On the first run that is all of them,
        // each copy counted: 8 accounts with two parties give 16.
        const int first = Maintenance::rebuildChangedPartyBalances(f_->db());
        QCOMPARE(first, parties * (twoPartiesAnAccount ? 2 : 1));
        const QStringList afterChanged = snapshot(QStringLiteral("AccountsList"));
        Maintenance::updatePartyBalances(dm());
        QCOMPARE(snapshot(QStringLiteral("AccountsList")), afterChanged);
        // The expected figure is the closed form of the sum over j for i = 1. With 3 rows: debits
        // 1.20 + 1.33 + 1.46 = 3.99, credits 0.31 + 0.62 + 0.93 = 1.86, and 3 * (1.07 + 0.26 -
        // 0.62) = 2.13. The division by 2 comes after a multiplication with a double, so an odd
        // rowsEach + 1 is not rounded down.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {dr} - {cr} FROM {AccountsList} WHERE {AccNo} = 1001 AND {AccTpey} = 2"))
                     .toDouble(),
                 rowsEach * (1.07 + 0.13 * (rowsEach + 1) / 2 - 0.31 * (rowsEach + 1) / 2));

        // Then every other party's ledger grows.
        post(2, 1);
        Maintenance::updateChangedPartyBalances(dm());
        const QStringList afterMore = snapshot(QStringLiteral("AccountsList"));
        // With a single party there is no even number to post to, so only the posting on 9999 is
        // new and the list must stay the same.
        QCOMPARE(afterMore != afterChanged, parties >= 2);
        Maintenance::updatePartyBalances(dm());
        QCOMPARE(snapshot(QStringLiteral("AccountsList")), afterMore);
        // The whole rebuild has just written the parties as well. Neither that nor the update
        // before it may leave work behind, so the count has to be 0.
        QCOMPARE(Maintenance::rebuildChangedPartyBalances(f_->db()), 0);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {LedgerChanges} WHERE {Taken} <> 0")).toInt(), 0);
    }

    void partyBalancesShownAgain()
    {
        Dataset& list = dm().AccountsList;
        row(QStringLiteral("AccountsList"), {{"AccTpey", 2}, {"AccNo", 1001}, {"dr", 1.0}});
        row(QStringLiteral("Transection"), {{"Sub_Account", 1001}, {"DR", 70.0}});
        // The rows were written straight to the database, so the dataset has to be read again
        // before it can be positioned on the party.
        list.refresh();
        QVERIFY(list.locate(QStringLiteral("AccNo"), 1001));

        Maintenance::updatePartyBalances(dm());

        // Read without a refresh in the test: the routine itself has to bring the open list up to
        // date, or the old 1 would still show.
        QCOMPARE(list.field(QStringLiteral("dr")).asDouble(), 70.0);
    }

    // The main window's hidden button is how other screens run it.
    void hiddenButtonRunsIt()
    {
        Dataset& list = dm().AccountsList;
        row(QStringLiteral("AccountsList"), {{"AccTpey", 2}, {"AccNo", 1002}, {"dr", 5.0}});
        row(QStringLiteral("Transection"), {{"Sub_Account", 1002}, {"DR", 40.0}});
        list.refresh();
        TForm1 window;
        // The control is looked up by name, and the cast gives null if it isn't there or is no
        // button. The check has to come before the click.
        auto* button = qobject_cast<QAbstractButton*>(window.control(QStringLiteral("AccUpdate")));
        QVERIFY(button);
        // click() works on a button that is hidden, and a directly connected handler has finished
        // by the time it returns. The results can therefore be checked right after.
        button->click();
        QVERIFY(list.locate(QStringLiteral("AccNo"), 1002));
        QCOMPARE(list.field(QStringLiteral("dr")).asDouble(), 40.0);
        // The wait notice must be hidden again once the update is over.
        QVERIFY(window.wait->isHidden());
    }

    void cashAccountTotals()
    {
        const qint64 cash = row(QStringLiteral("Cash_Accounts"), {{"accountname", "CASH"},
                                                                  {"accno", 5001},
                                                                  {"ODR", 100.0},
                                                                  {"OCR", 20.0},
                                                                  {"DR", 1.0},
                                                                  {"CR", 1.0},
                                                                  {"Balance", 1.0}});
        // This account has no postings. Its old DR of 50 must fall to 0, and the balance is left
        // with the opening credit alone: 0 - 10 = -10.
        const qint64 bank = row(QStringLiteral("Cash_Accounts"),
                                {{"accountname", "BANK"}, {"accno", 5002}, {"OCR", 10.0}, {"DR", 50.0}, {"Balance", 50.0}});
        row(QStringLiteral("Transection"), {{"Sub_Account", 5001}, {"DR", 300.0}, {"CR", 0.0}});
        row(QStringLiteral("Transection"), {{"Sub_Account", 5001}, {"DR", 0.5}, {"CR", 80.0}});
        // Account 5003 is no cash account, so its 9 must not turn up in either total.
        row(QStringLiteral("Transection"), {{"Sub_Account", 5003}, {"DR", 9.0}});

        Maintenance::updateCashAccountTotals(dm());

        auto stored = [&](qint64 id, const char* column) {
            return f_->scalar(QStringLiteral("SELECT {%1} FROM {Cash_Accounts} WHERE {ID} = ?").arg(QLatin1String(column)),
                              {id})
                .toDouble();
        };
        // Balance = (ODR + DR) - (OCR + CR).
        QCOMPARE(stored(cash, "DR"), 300.5);
        QCOMPARE(stored(cash, "CR"), 80.0);
        // (100 + 300.5) - (20 + 80) = 300.5. That it equals DR is chance: the opening 80 and the
        // credits of 80 cancel out.
        QCOMPARE(stored(cash, "Balance"), 300.5);
        QCOMPARE(stored(bank, "DR"), 0.0);
        QCOMPARE(stored(bank, "CR"), 0.0);
        QCOMPARE(stored(bank, "Balance"), -10.0);
    }

    // Once an account has its totals, the ledger's writes keep them: each
    // case changes the ledger after a first update, and the next update
    // gives what the ledger then sums to. An account that becomes a cash
    // account later gets its rows so far, counted once.
    void cashTotalsFollowTheLedger_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("cashDr");
        QTest::addColumn<double>("cashCr");
        QTest::addColumn<double>("bankDr");
        QTest::newRow("nothing") << "" << 300.0 << 80.0 << 0.0;
        // The credit is null and must count as 0, so the credit total stays at 80 while the debit
        // total becomes 300 + 12.25.
        QTest::newRow("a row written") << "INSERT INTO {Transection} ({Sub_Account}, {DR}, {CR}) VALUES (5001, 12.25, NULL)"
                                       << 312.25 << 80.0 << 0.0;
        QTest::newRow("an amount changed") << "UPDATE {Transection} SET {CR} = 30 WHERE {CR} = 80" << 300.0 << 30.0 << 0.0;
        // One change with two ends: the row has to leave the cash account's total and join the
        // bank's.
        QTest::newRow("a row moved to the bank") << "UPDATE {Transection} SET {Sub_Account} = 5002 WHERE {DR} = 300"
                                                 << 0.0 << 80.0 << 300.0;
        QTest::newRow("a row removed") << "DELETE FROM {Transection} WHERE {DR} = 300" << 0.0 << 80.0 << 0.0;
        QTest::newRow("another account's row") << "INSERT INTO {Transection} ({Sub_Account}, {DR}) VALUES (5003, 7)"
                                               << 300.0 << 80.0 << 0.0;
        // The row of 9 was written before 5003 was a cash account, so it has to be picked up
        // afterwards, and only once.
        QTest::newRow("a cash account moved to an account with rows")
            << "UPDATE {Cash_Accounts} SET {accno} = 5003 WHERE {accno} = 5002" << 300.0 << 80.0 << 9.0;
    }

    void cashTotalsFollowTheLedger()
    {
        QFETCH(QString, change);
        QFETCH(double, cashDr);
        QFETCH(double, cashCr);
        QFETCH(double, bankDr);
        const qint64 cash = row(QStringLiteral("Cash_Accounts"), {{"accountname", "CASH"}, {"accno", 5001}});
        const qint64 bank = row(QStringLiteral("Cash_Accounts"), {{"accountname", "BANK"}, {"accno", 5002}});
        row(QStringLiteral("Transection"), {{"Sub_Account", 5001}, {"DR", 300.0}, {"CR", 0.0}});
        row(QStringLiteral("Transection"), {{"Sub_Account", 5001}, {"CR", 80.0}});
        row(QStringLiteral("Transection"), {{"Sub_Account", 5003}, {"DR", 9.0}});
        // The first update gives the accounts their totals. Without it the change below would just
        // be part of a first count, and following the ledger would go untested.
        Maintenance::updateCashAccountTotals(dm());

        if (!change.isEmpty())
            f_->db().execWrite(f_->db().dialect().expandNames(change)).finish();
        Maintenance::updateCashAccountTotals(dm());

        auto stored = [&](qint64 id, const char* column) {
            return f_->scalar(QStringLiteral("SELECT {%1} FROM {Cash_Accounts} WHERE {ID} = ?").arg(QLatin1String(column)),
                              {id})
                .toDouble();
        };
        QCOMPARE(stored(cash, "DR"), cashDr);
        QCOMPARE(stored(cash, "CR"), cashCr);
        // No opening figures are seeded in this test, so the balance is the debits less the
        // credits.
        QCOMPARE(stored(cash, "Balance"), cashDr - cashCr);
        QCOMPARE(stored(bank, "DR"), bankDr);
        // Folded: the next update reads one row an account, however many
        // postings came between.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT {Sub_Account}) FROM {CashTotals}")).toInt(), 0);
    }

    void stockAndStores_data()
    {
        // The switch decides only which documents reach the store rows. The item figures checked
        // in the test are the same for both cases.
        QTest::addColumn<bool>("stores");
        QTest::addColumn<QStringList>("expected");

        // Store 1, A1: opening 10 + 2 (the second line is met again: dated,
        // its location), sale -4 (free goods stay in the store's count),
        // return +1, transfer in +5 (location "T"): 14.
        // Store 2, A1: purchase 20 (creates the row: dated, its location),
        // purchase return -3, transfer out -5: 12. D4 nets to 0 and goes;
        // the purchase return from store 3 creates nothing.
        QTest::newRow("stores on") << true
                                   << QStringList{"1 A1 14 T dated", "1 C3 3 R3", "1 Z9 -2", "2 A1 12 P-LOC dated"};
        // Only the transfers, whose source store has no row left.
        QTest::newRow("stores off") << false << QStringList{"1 A1 5 T", "2 A1 -5"};
    }

    void stockAndStores()
    {
        QFETCH(bool, stores);
        QFETCH(QStringList, expected);
        f_->setCompany({{QStringLiteral("stores"), stores}});
        // The old counts are wrong on purpose, so the rebuild can't pass by adding to what it
        // finds.
        row(QStringLiteral("Stock"), {{"Barcode", "A1"}, {"Qty", 99.0}, {"Qty_Enventory", 50.0}, {"Unit_Prince", 1.0}});
        row(QStringLiteral("Stock"), {{"Barcode", "B2"}, {"Qty", 42.0}, {"Qty_Enventory", 3.0}});
        row(QStringLiteral("Stock"), {{"Barcode", "C3"},
                                      {"Qty", 7.0},
                                      {"lesqty", 10.0},
                                      {"Salespriceper", 50.0},
                                      {"Unit_Prince", 2.0},
                                      {"Sales_Price", 3.0}});
        row(QStringLiteral("Stock"), {{"Barcode", "D4"}, {"Qty", 1.0}});
        // Two old store rows to be dropped: B2 has no posted document, and D4's movements in store
        // 2 cancel out.
        addStoreRows({{1, "B2", 5, "OLD"}, {2, "D4", 9, ""}});

        // A1 appears twice in one document, with different costs and locations. The counts must
        // add up, and the second line finds the store row that the first one made.
        opening(1, 1, {{{"barcode", "A1"}, {"Qty", 10.0}, {"Cost_Price", 4.0}, {"location", "R1"}},
                       {{"barcode", "C3"}, {"Qty", 3.0}, {"Cost_Price", 6.0}, {"location", "R3"}},
                       {{"barcode", "A1"}, {"Qty", 2.0}, {"Cost_Price", 0.0}, {"location", "R1B"}}});
        opening(2, 1, {{{"barcode", "D4"}, {"Qty", 2.0}, {"Cost_Price", 8.0}}});
        // Not posted, like the second purchase, sale and transfer below. Their quantities are
        // large, so one that slipped in would be plain in the figures.
        opening(1, 0, {{{"barcode", "B2"}, {"Qty", 100.0}}});
        // The 2 free goods here are in none of the expected counts: A1 gains 20, both as an item
        // and in store 2.
        doc(QStringLiteral("Purchase_Main"), {{"Save1", 1}}, QStringLiteral("Purchase_Detial"),
            QStringLiteral("Purchase_Main_ID"),
            {{{"barcode", "A1"}, {"Qty", 20.0}, {"freeqty", 2}, {"Unit_Prince", 5.0}, {"storeId", 2}, {"Location", "P-LOC"}}});
        doc(QStringLiteral("Purchase_Main"), {{"Save1", 0}}, QStringLiteral("Purchase_Detial"),
            QStringLiteral("Purchase_Main_ID"), {{{"barcode", "B2"}, {"Qty", 1000.0}, {"storeId", 1}}});
        sale(1, {{{"barcode", "A1"}, {"Qty", 4.0}, {"freeqty", 1}, {"sotreid", 1}},
                 {{"barcode", "Z9"}, {"Qty", 2.0}, {"sotreid", 1}, {"Sub_Catagory_Name", "NEW ITEM"}},
                 {{"barcode", "D4"}, {"Qty", 2.0}, {"sotreid", 2}}});
        sale(0, {{{"barcode", "A1"}, {"Qty", 50.0}, {"sotreid", 1}}});
        // A sales line without a header. There is nothing to say it was posted, so its 30 must not
        // count.
        row(QStringLiteral("Sales_Detial"), {{"Sales_Main_Id", 999}, {"barcode", "A1"}, {"Qty", 30.0}, {"sotreid", 1}});
        // Return lines keep the barcode as typed.
        doc(QStringLiteral("Sales_Main_Return"), {{"Save1", 1}}, QStringLiteral("Sales_Detial_Return"),
            QStringLiteral("Sales_Main_Return_Id"), {{{"barcode", "a1"}, {"Qty", 1.0}, {"StoreId", 1}}});
        doc(QStringLiteral("Purchase_Main_Return"), {{"Save1", 1}}, QStringLiteral("Purchase_Detial_Return"),
            QStringLiteral("Purchase_Main_Return_ID"),
            {{{"barcode", "A1"}, {"Qty", 3.0}, {"StoreId", 2}}, {{"barcode", "A1"}, {"Qty", 1.0}, {"StoreId", 3}}});
        // A transfer moves goods between stores and leaves the item's own count alone, so the 5
        // appear in the store rows but not in the sum for A1.
        transfer(2, 1, 1, 5);
        transfer(2, 1, 0, 100);
        // Serial numbers in stock and sold are not the rebuild's to touch.
        row(QStringLiteral("StockSub"), {{"barcode", "A1"}, {"ProductId", "A1-1"}});
        row(QStringLiteral("StockSubSales"), {{"barcode", "A1"}, {"productid", "A1-2"}, {"SalesMainId", 1}});
        const auto serials = snapshot(QStringList{"StockSub", "StockSubSales"});

        // No answer is queued, yet the routine must report that it ran. cancelChangesNothing()
        // covers the refusal.
        QVERIFY(Maintenance::rebuildStockAndStores(dm()));

        QCOMPARE(snapshot(QStringList{"StockSub", "StockSubSales"}), serials);

        // A1: 10 + 2 + 20 - (4 + 1) + 1 - 3 - 1; cost from the purchase,
        // which comes after the opening stock.
        QCOMPARE(item("A1", "Qty").toDouble(), 24.0);
        // The opening count takes in the opening stock alone, 10 + 2, whatever was bought or sold
        // later.
        QCOMPARE(item("A1", "Qty_Enventory").toDouble(), 12.0);
        QCOMPARE(item("A1", "Unit_Prince").toDouble(), 5.0);
        // B2 has only documents that were not posted, so both old counts go to 0 and the item
        // itself stays.
        QCOMPARE(item("B2", "Qty").toDouble(), 0.0);
        QCOMPARE(item("B2", "Qty_Enventory").toDouble(), 0.0);
        // Stored as the item rule stores it: 6 + 50 %, 10 - 3 below the level.
        QCOMPARE(item("C3", "Qty").toDouble(), 3.0);
        QCOMPARE(item("C3", "Unit_Prince").toDouble(), 6.0);
        // The sale price follows the new cost: 6 plus 50 % is 9, in place of the old 3.
        QCOMPARE(item("C3", "Sales_Price").toDouble(), 9.0);
        QCOMPARE(item("C3", "lesqtydef").toDouble(), 7.0);
        // 2 opened less 2 sold. The opening figure keeps its 2, so the two columns must be
        // computed apart.
        QCOMPARE(item("D4", "Qty").toDouble(), 0.0);
        QCOMPARE(item("D4", "Qty_Enventory").toDouble(), 2.0);
        // Sold without an item row: the row is made from the line.
        QCOMPARE(itemCount("Z9"), 1);
        // Selling what was never received gives a count below zero, and the rebuild keeps it so
        // rather than stopping at 0.
        QCOMPARE(item("Z9", "Qty").toDouble(), -2.0);
        QCOMPARE(item("Z9", "Arabic_Name").toString(), QStringLiteral("NEW ITEM"));

        QCOMPARE(storeRows(), expected);
        // Comparing the whole list checks the wording and also that the question is asked exactly
        // once.
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Confirm),
                 QStringList{"Are you Sure to Update All Stock and Stores Qty"});
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info),
                 QStringList{"All Stock and Stores Qty has been updated"});
    }

    void salesLinesThatMoveNoStock_data()
    {
        QTest::addColumn<QList<SaleLine>>("lines");
        QTest::addColumn<double>("a1");
        // Free goods count for the item and not for the store: 10 - 2 - 1 = 7 against 10 - 2 = 8.
        // In the service case just the 2 of A1 move, which leaves 8 in both places.
        QTest::addColumn<QStringList>("stores");

        // Both items open at 10 in store 1; account 4010 is also an item code.
        QTest::newRow("free goods leave the item as the posting takes them")
            << QList<SaleLine>{{"A1", 2, 1, 0}} << 7.0 << QStringList{"1 4010 10", "1 A1 8"};
        QTest::newRow("service line on an account")
            << QList<SaleLine>{{"A1", 2, 0, 0}, {"4010", 1, 0, 1}, {"4020", 1, 0, 1}} << 8.0
            << QStringList{"1 4010 10", "1 A1 8"};
    }

    void salesLinesThatMoveNoStock()
    {
        QFETCH(QList<SaleLine>, lines);
        QFETCH(double, a1);
        QFETCH(QStringList, stores);
        f_->setCompany({{QStringLiteral("stores"), true}});
        row(QStringLiteral("Stock"), {{"Barcode", "A1"}});
        row(QStringLiteral("Stock"), {{"Barcode", "4010"}});
        // The item 4010 gets stock of its own, so a service line wrongly matched by its code would
        // bring the 10 down to 9.
        opening(1, 1, {{{"barcode", "A1"}, {"Qty", 10.0}}, {{"barcode", "4010"}, {"Qty", 10.0}}});
        QList<QVariantMap> saleLines;
        for (const SaleLine& l : lines)
            saleLines << QVariantMap{{"barcode", l.barcode}, {"Qty", l.qty}, {"freeqty", l.free},
                                     {"AccountType", l.accountType}, {"sotreid", 1}};
        sale(1, saleLines);

        QVERIFY(Maintenance::rebuildStockAndStores(dm()));

        QCOMPARE(item("A1", "Qty").toDouble(), a1);
        QCOMPARE(item("4010", "Qty").toDouble(), 10.0);
        // A service line on an account without an item must not have one made for it, as happens
        // for goods sold without an item row.
        QCOMPARE(itemCount("4020"), 0);
        QCOMPARE(storeRows(), stores);
    }

    // Sales lines keep barcodes wider than the item's column. The rebuild
    // makes the item and store rows of the barcode cut to that width, the
    // same on every engine, and lines that agree within the width count for
    // the one row.
    void soldBarcodeWiderThanItsColumn()
    {
        f_->setCompany({{QStringLiteral("stores"), true}});
        // Ten characters five times over make 50, so the two barcodes sold below differ only in
        // what comes after the cut.
        const QString wide = QStringLiteral("long-code-").repeated(5);
        // The item row made from a sales line carries its barcode in capitals, so the lookups
        // below use that form.
        const QString cut = wide.toUpper();
        QCOMPARE(cut.size(), 50);
        sale(1, {{{"barcode", wide + "A1"}, {"Qty", 2.0}, {"sotreid", 1}, {"Sub_Catagory_Name", "WIDE"}},
                 {{"barcode", wide + "B2"}, {"Qty", 1.0}, {"sotreid", 1}}});

        QVERIFY(Maintenance::rebuildStockAndStores(dm()));

        QCOMPARE(itemCount(cut), 1);
        // Both lines fall on one barcode once cut: -2 and -1 make -3. Without that there would be
        // two items or a clash between them.
        QCOMPARE(item(cut, "Qty").toDouble(), -3.0);
        QCOMPARE(storeRows(), QStringList{"1 " + cut + " -3"});
    }

    // Each item's figures come from its own barcode's lines, whatever the
    // order of keys and barcodes and whatever their letter case; an item
    // nobody moved keeps nothing of its old count.
    void sumsReachTheirItems()
    {
        f_->setCompany({{QStringLiteral("stores"), true}});
        // Inserted in falling order, so the keys rise while the barcodes fall. A rebuild that
        // matched sums to items by position would give them to the wrong ones.
        const QStringList barcodes{"E5", "D4", "C3", "B2", "A1"};
        QMap<QString, qint64> ids;
        for (const QString& b : barcodes)
            ids[b] = row(QStringLiteral("Stock"), {{"Barcode", b}, {"Qty", 77.0}});
        QList<QVariantMap> lines;
        // Gives A1 to D4 the quantities 1 to 4 and leaves E5 without a line, so its old 77 has to
        // become 0.
        for (int i = 0; i < 4; ++i)
            lines << QVariantMap{{"barcode", barcodes.at(4 - i)}, {"Qty", double(i + 1)}};
        opening(1, 1, lines);
        // The lower-case spelling has to join the same item: A1 gets 1 + 10 = 11, while the stores
        // keep 1 and 10 apart.
        opening(2, 1, {{{"barcode", "a1"}, {"Qty", 10.0}}});
        sale(1, {{{"barcode", "B2"}, {"Qty", 1.0}, {"sotreid", 2}}});

        QVERIFY(Maintenance::rebuildStockAndStores(dm()));

        // Reads by the key kept at insertion and not by barcode, so the figure is checked on the
        // very row that was seeded.
        auto qty = [this](qint64 id) {
            return f_->scalar(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Lineno} = ?"), {id}).toDouble();
        };
        const QList<std::pair<QString, double>> expected{{"A1", 11}, {"B2", 1}, {"C3", 3}, {"D4", 4}, {"E5", 0}};
        // The exact comparison of doubles holds because the quantities are small whole numbers.
        // The barcode is the message, to tell which item failed.
        for (const auto& [barcode, figure] : expected)
            QVERIFY2(qty(ids.value(barcode)) == figure, qPrintable(barcode));
        QCOMPARE(storeRows(), (QStringList{"1 A1 1", "1 B2 2", "1 C3 3", "1 D4 4", "2 A1 10", "2 B2 -1"}));
    }

    void transfers_data()
    {
        QTest::addColumn<QList<StoreRow>>("before");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("saved");
        // The transfer works on the counts it finds: 10 - 5 and 1 + 5. The receiving row takes the
        // remark as its location and the sending row keeps its own. A store without a row gets
        // one, which for the sender starts at -5.
        QTest::addColumn<QStringList>("after");

        // Each moves 5 of A1 into store 2 with the remark "T".
        QTest::newRow("open transfer moves nothing") << QList<StoreRow>{{1, "A1", 10, "OLD"}} << 1 << 0
                                                     << QStringList{"1 A1 10 OLD"};
        QTest::newRow("between existing rows") << QList<StoreRow>{{1, "A1", 10, "OLD"}, {2, "A1", 1, "OLD2"}} << 1 << 1
                                               << QStringList{"1 A1 5 OLD", "2 A1 6 T"};
        QTest::newRow("from a store without a row") << QList<StoreRow>{{1, "A1", 10, "OLD"}} << 3 << 1
                                                    << QStringList{"1 A1 10 OLD", "2 A1 5 T", "3 A1 -5"};
    }

    void transfers()
    {
        QFETCH(QList<StoreRow>, before);
        QFETCH(int, from);
        QFETCH(int, saved);
        QFETCH(QStringList, after);
        addStoreRows(before);
        transfer(from, 2, saved, 5);

        Maintenance::applyTransfersToStores(dm());

        // Only Branch_stock matters here. No items are seeded, and the routine has to work without
        // them and without asking.
        QCOMPARE(storeRows(), after);
        QVERIFY(f_->prompter().messages().isEmpty());
    }

    void salesBalances_data()
    {
        // What the customer has paid is the invoice total less this balance, handed out from the
        // oldest invoice on. With 500 invoiced and 250 owed, 250 is paid: 200 settles the invoice
        // of five days ago and 50 goes to the newer one, leaving 250.
        QTest::addColumn<double>("netbalance");
        QTest::addColumn<QList<Invoice>>("invoices");
        QTest::addColumn<QList<PaidOut>>("expected");

        // Invoices in the order stored; the older one is stored last, so
        // the payment follows the date, not the number.
        QTest::newRow("owes nothing: all paid")
            << 0.0 << QList<Invoice>{{300, 1, 1}, {200, 5, 1}} << QList<PaidOut>{{300, 0}, {200, 0}};
        QTest::newRow("owes the total: all outstanding")
            << 500.0 << QList<Invoice>{{300, 1, 1}, {200, 5, 1}} << QList<PaidOut>{{0, 300}, {0, 200}};
        QTest::newRow("paid in part, oldest first")
            << 250.0 << QList<Invoice>{{300, 1, 1}, {200, 5, 1}} << QList<PaidOut>{{50, 250}, {200, 0}};
        QTest::newRow("owes more than the invoices: nothing paid, nothing negative")
            << 600.0 << QList<Invoice>{{300, 1, 1}, {200, 5, 1}} << QList<PaidOut>{{0, 300}, {0, 200}};
        // The unposted invoice keeps what it had (7 paid, 8 outstanding).
        QTest::newRow("unposted invoices are left out")
            << 300.0 << QList<Invoice>{{300, 1, 1}, {200, 5, 0}} << QList<PaidOut>{{0, 300}, {7, 8}};
    }

    void salesBalances()
    {
        QFETCH(double, netbalance);
        QFETCH(QList<Invoice>, invoices);
        QFETCH(QList<PaidOut>, expected);
        // The balance is set directly and no ledger rows are written: the routine goes by the
        // stored netbalance, so a figure that has drifted carries over into the invoices.
        row(QStringLiteral("AccountsList"), {{"AccTpey", 2}, {"AccNo", 1001}, {"netbalance", netbalance}});
        row(QStringLiteral("AccountsList"), {{"AccTpey", 2}, {"AccNo", 1002}, {"netbalance", 0.0}});
        QList<qint64> ids;
        // Paid 7 and outstanding 8 fit none of the computed results, so an invoice the routine
        // leaves alone can be told from one it has written.
        for (const Invoice& inv : invoices)
            ids << row(QStringLiteral("Sales_Main"), {{"Cash", 1},
                                                      {"AccNo", 1001},
                                                      {"Save1", inv.saved},
                                                      {"Date", QDate::currentDate().addDays(-inv.daysAgo)},
                                                      {"Net_Amount", inv.net},
                                                      {"Paid", 7.0},
                                                      {"outstanding", 8.0}});
        // A cash sale and another customer's invoice.
        const qint64 cashSale = row(QStringLiteral("Sales_Main"), {{"Cash", 0}, {"AccNo", 1001}, {"Save1", 1},
                                                                   {"Net_Amount", 40.0}, {"Paid", 7.0}});
        // Customer 1002 owes nothing, so this invoice has to come out as fully paid. It also shows
        // that payments are worked out for each customer apart.
        const qint64 other = row(QStringLiteral("Sales_Main"), {{"Cash", 1}, {"AccNo", 1002}, {"Save1", 1},
                                                                {"Net_Amount", 40.0}, {"Paid", 7.0}});

        QVERIFY(Maintenance::reallocateCreditInvoicePayments(dm()));

        auto stored = [&](qint64 id, const char* column) {
            return f_->scalar(
                         QStringLiteral("SELECT {%1} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?").arg(QLatin1String(column)),
                         {id})
                .toDouble();
        };
        for (int i = 0; i < ids.size(); ++i) {
            QCOMPARE(stored(ids[i], "Paid"), expected[i].paid);
            QCOMPARE(stored(ids[i], "outstanding"), expected[i].outstanding);
        }
        QCOMPARE(stored(cashSale, "Paid"), 7.0);
        QCOMPARE(stored(other, "Paid"), 40.0);
        QCOMPARE(stored(other, "outstanding"), 0.0);
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"ARE YOU SURE TO UPATE"});
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Finish invoice balancess update"});
    }

    void cancelChangesNothing_data()
    {
        // Only the two routines that ask before they start are listed, as the others have no
        // question to refuse.
        QTest::addColumn<Routine>("routine");
        QTest::newRow("stock and stores") << Routine::StockAndStores;
        QTest::newRow("sales invoice balances") << Routine::SalesBalances;
    }

    void cancelChangesNothing()
    {
        QFETCH(Routine, routine);
        everyKindOfDocument();
        // Covers the tables of both routines, so one list serves whichever is run.
        const QStringList tables{"Stock", "Branch_stock", "Sales_Main"};
        const auto before = snapshot(tables);
        // Has to be queued before the call, since the routine asks during it.
        f_->prompter().queueAnswer(false);

        const bool ran = routine == Routine::StockAndStores ? Maintenance::rebuildStockAndStores(dm())
                                                            : Maintenance::reallocateCreditInvoicePayments(dm());

        QVERIFY(!ran);
        QCOMPARE(snapshot(tables), before);
        // A refused run must not announce that it has finished.
        QVERIFY(f_->prompter().texts(ScriptedPrompter::Kind::Info).isEmpty());
    }

    void failurePartWayKeepsOldTotals_data()
    {
        QTest::addColumn<Routine>("routine");
        // The tables the routine writes its results to, which are the ones that must be unchanged
        // after a failure.
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("party balances") << Routine::Parties << QStringList{"AccountsList"};
        QTest::newRow("cash accounts") << Routine::Cash << QStringList{"Cash_Accounts"};
        QTest::newRow("stock and stores") << Routine::StockAndStores << QStringList{"Stock", "Branch_stock"};
        QTest::newRow("transfers") << Routine::Transfers << QStringList{"Branch_stock"};
        QTest::newRow("sales invoice balances") << Routine::SalesBalances << QStringList{"Sales_Main"};
    }

    // Every write of the routine in turn fails; each time every table it
    // writes is as before. The first run without a failure ends the loop.
    void failurePartWayKeepsOldTotals()
    {
        QFETCH(Routine, routine);
        QFETCH(QStringList, tables);
        everyKindOfDocument();
        const std::function<void()> run = [&] {
            switch (routine) {
            case Routine::Parties: Maintenance::updatePartyBalances(dm()); break;
            case Routine::Cash: Maintenance::updateCashAccountTotals(dm()); break;
            case Routine::StockAndStores: Maintenance::rebuildStockAndStores(dm()); break;
            case Routine::Transfers: Maintenance::applyTransfersToStores(dm()); break;
            case Routine::SalesBalances: Maintenance::reallocateCreditInvoicePayments(dm()); break;
            }
        };
        const auto before = snapshot(tables);
        int failures = 0;
        // Starts at 1 because 0 switches the failures off. A routine with three writes fails at n
        // = 1, 2 and 3, and goes through at n = 4, where the loop ends.
        for (int n = 1;; ++n) {
            f_->db().failNthWrite(n);
            try {
                run();
            } catch (const DbError&) {
                ++failures;
                // A transaction left open would also hide the failure from the comparison below
                // and swallow the next attempt, so the depth is checked first.
                QCOMPARE(f_->db().transactionDepth(), 0);
                QCOMPARE(snapshot(tables), before);
                // Since the tables are as before, the next attempt starts from the same state and
                // meets the same writes in the same order.
                continue;
            }
            break;
        }
        f_->db().failNthWrite(0);
        // At least one write must have failed, or the loop would have shown nothing about
        // rollback.
        QVERIFY(failures >= 1);
        // The last run has to change something. If the seeded totals had been right already,
        // tables that stay the same after a failure would prove nothing.
        QVERIFY(snapshot(tables) != before);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestMaintenance)

#include "tst_maintenance.moc"
