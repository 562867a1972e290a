#pragma once

#include "connection.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <benchmark/benchmark.h>
#include <functional>

// The bare statements the benchmarks set beside the program's paths, written
// with names in braces as the program writes them.
// A statement that changes data, finished at once.
void execRaw(Connection& c, const QString& sqlWithBraces, const QVariantList& params = {});
// Reads every row of a query, as a caller of the bare statement would, and
// gives the first row's values (empty when there is none); rows, when
// given, receives how many rows were read.
QVariantList readRaw(Connection& c, const QString& sqlWithBraces, const QVariantList& params = {},
                     long long* rows = nullptr);

// The server STORVANE_BENCH_PG{HOST,PORT,USER} name (scripts/bench starts
// one), on the given database.
ConnectionParams benchPgParams(const QString& database);
// Whether the posting benchmarks run on that server
// (STORVANE_BENCH_ENGINE=postgres) instead of a SQLite file.
bool benchOnPostgres();
// Opens c on a new database for one benchmark program, filled by fill: a
// file in dir, or on the server a copy of a template of that name that is
// filled once per schema version and kept (filling it there takes minutes).
void openBenchDatabase(Connection& c, const QTemporaryDir& dir, const QString& name,
                       const std::function<void(Connection&)>& fill);

// A business database of the full schema (no starter content) filled once
// by fill and kept for later runs, for benchmarks that only read: a SQLite
// file <name>_schema<N>.sqlite under $STORVANE_BENCH_DIR, or on the server
// the database <name>_schema<N>. The schema version in the name keeps a
// database made at an older schema from being measured.
void openKeptBenchDatabase(Connection& c, const QString& name, const std::function<void(Connection&)>& fill,
                           bool onServer = benchOnPostgres());

// The user "Admin" with the rights a new database's Admin gets, unless the
// shop has one (a generated shop opened in the program shows every screen);
// nothing on a database without the users' table.
void addShopAdmin(Connection& c);

// Runs fill with the tables' indexes and row triggers taken off, and puts
// them back after: millions of rows load many times faster so. The
// triggers' work (the ledger's change marks) is not done for those rows.
void withoutIndexes(Connection& c, const QStringList& tables, const std::function<void()>& fill);

// What a timed action sends on one connection, given per action as the
// counters "statements", "commits" and "round_trips" (every request that
// waits for an answer: a workstation pays each as a trip over the network).
class ActionCounts {
public:
    explicit ActionCounts(const Connection& c) : conn_(c) {}
    void begin() { before_ = conn_.counts(); }
    void end();
    void report(benchmark::State& state) const;

private:
    const Connection& conn_;
    Connection::Counts before_;
    double statements_ = 0;
    double commits_ = 0;
    double roundTrips_ = 0;
    long long actions_ = 0;
};

// The barcode of the i-th item of a BenchShop ("B000042").
QString shopBarcode(int item);

// Items "ITEM n", each with a row in the store, all holding qty, written
// inside the caller's transaction.
void addItemsWithStoreRows(Connection& c, int items, qint64 store, double qty);

// A business database with the full schema in a temporary folder, filled
// through plain SQL: 100k items, each with a row in one store, a few posting
// accounts and 100k ledger rows spread over them. What each benchmark sets
// up beyond that (the default accounts, the company's switches) it writes
// itself.
class BenchShop {
public:
    static constexpr int Items = 100000;
    static constexpr int LedgerRows = 100000;

    struct Options {
        QString connectionName;
        int accounts = 0;     // posting accounts made, in `accounts`
        double itemQty = 0;   // every item's and store row's quantity
        QString ledgerType;   // Tran_Type of the ledger rows
    };
    explicit BenchShop(const Options& options);

    QTemporaryDir dir;
    Connection conn;
    QList<qint64> accounts;
    qint64 store = 0;

    QSqlQuery& run(const QString& sqlWithBraces, const QVariantList& params = {})
    {
        return conn.execWrite(conn.dialect().expandNames(sqlWithBraces), params);
    }
    void write(const QString& sqlWithBraces, const QVariantList& params = {}) { execRaw(conn, sqlWithBraces, params); }
    QVariantList read(const QString& sqlWithBraces, const QVariantList& params = {})
    {
        return readRaw(conn, sqlWithBraces, params);
    }
    // The key of the row an INSERT made.
    qint64 insert(const QString& sqlWithBraces, const QVariantList& params, const QString& key);
    // The barcode of the next item for a document line: the items are taken
    // in a fixed scattered order, each once before any again.
    QString nextBarcode();

private:
    int nextItem_ = 0;
};
