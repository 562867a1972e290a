#pragma once

#include "catalog.h"
#include "dberror.h"
#include "dialect.h"
#include "serverwatch.h"
#include "sqliterows.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Transaction;

// Ends every wait on a server connection at once, from any thread, as a
// pulled cable would: the connection's socket is shut down (not closed, so
// its number cannot pass to another file meanwhile). The connection is of no
// use afterwards; opening it again makes a new one.
class ConnectionCut {
public:
    void cut();
    bool wasCut() const;
    // Whether the connection is still there with nothing come back to read.
    bool silent() const;

private:
    friend class Connection;
    void attach(int socket);
    void detach();
    mutable std::mutex mutex_;
    int socket_ = -1;
    bool cut_ = false;
};

// The connection broke while COMMIT was on its way: the database may have
// stored the work or not, and only asking it again tells which.
class CommitUnknown : public DbError {
public:
    using DbError::DbError;
};

// How to reach a database.
struct ConnectionParams {
    enum class Type { Sqlite, Postgres, Odbc };
    Type type = Type::Sqlite;
    QString database;   // SQLite: file path; PostgreSQL: database name; ODBC: DSN
    QString host;       // PostgreSQL: host name or socket folder
    int port = 5432;
    QString user;
    QString password;
    int connectTimeoutSeconds = 10;
    int statementTimeoutSeconds = 600;
    // SQLite: how long a statement waits for another connection's write
    // (one workstation's transaction on a shared file) before it is refused
    // as busy. Writes begin by taking the lock, so they queue for it.
    int sqliteBusyMs = 5000;
    // A PostgreSQL connection whose sent data stays unacknowledged this long
    // is given up.
    static constexpr int UnansweredDataMs = 10000;

    // "host" or "host:port" as the workstation row keeps it.
    static ConnectionParams postgres(const QString& server, const QString& database,
                                     const QString& user, const QString& password);
    static ConnectionParams sqlite(const QString& path);
    static ConnectionParams odbc(const QString& dsn, const QString& user = {},
                                 const QString& password = {});
};

// One open database: a QSqlDatabase plus its dialect and the schema of its
// tables. Every statement of the program runs through exec(), so the dialect's
// value conversion, the prepared-statement cache and the write-failure test
// hook apply everywhere.
class Connection {
public:
    explicit Connection(QString connectionName);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Throws DbError when the database cannot be reached or opened.
    void open(const ConnectionParams& params);
    void close();
    bool isOpen() const;

    const QString& connectionName() const { return name_; }
    const ConnectionParams& params() const { return params_; }
    const Dialect& dialect() const;
    QSqlDatabase database() const;
    // Server connections: the driver's PGconn, null for other databases.
    void* serverHandle() const;
    std::shared_ptr<ConnectionCut> cut() const { return cut_; }
    // How many times a statement that got no answer was ended by cutting the
    // connection (ServerWatch).
    int statementsCut() const { return watch_ ? watch_->cuts() : 0; }
    // Whether a caller is still reading the rows of a statement run here.
    bool statementBeingRead() const;
    // Called once before the connection's next use (a statement, a
    // transaction, closing it), so that a question sent without waiting
    // (AnswerCheck) has its answer read before anything else is sent.
    void beforeNextUse(std::function<void()> hook) { beforeUse_ = std::move(hook); }

    Catalog& catalog() { return catalog_; }
    const Catalog& catalog() const { return catalog_; }
    // The table in the catalog; throws DbError when it is unknown.
    const TableDef& table(const QString& anyCase) const;
    QString quote(const QString& canonical) const { return dialect().quote(canonical); }

    // Runs a statement with positional "?" parameters; throws DbError in
    // words the user understands (the driver's text goes to the error log).
    // A text holding a NUL is refused before it reaches the driver.
    // The returned query is positioned before the first row. It is the
    // connection's prepared statement for this text, valid until the same
    // text runs again: read it, then finish() it. A statement that has not
    // been finished is never freed by the cache, so a caller may keep reading
    // it while it runs other statements.
    QSqlQuery& exec(const QString& sql, const QVariantList& params = {});
    // A statement without parameters that the engine cannot prepare (CREATE
    // TABLE ... AS, DROP TABLE on PostgreSQL); no rows are read.
    void execDirect(const QString& sql);
    // Statements that change data go through here (counted by the test hook).
    // Returns the executed statement (rows affected, RETURNING values).
    QSqlQuery& execWrite(const QString& sql, const QVariantList& params = {});
    // The same for a statement whose result nobody reads (the rows of a long
    // multi-row insert): on SQLite the values are bound on the driver's
    // handle directly, as readRows binds them; the driver's own binding cost
    // as much as the insert.
    void execWriteOnly(const QString& sql, const QVariantList& params);
    // Runs a SELECT of `columns` columns (-1: all) and hands each row's
    // values, as exec()'s query gives them, to `row` (it may move them out),
    // at most `atMost` rows (-1: all). On SQLite the rows are read without
    // the driver's description of every column at each run; a handler may
    // run other statements, the same one too.
    void readRows(const QString& sql, const QVariantList& params, int columns, const SqliteRows::Row& row,
                  int atMost = -1);
    // A single value (first column of the first row), null when no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // How far a long change of the database's shape has come, for the user
    // to see: the catalog's tables worked through, and a search index's rows
    // filled while it is filled (`table` the table it searches).
    struct ShapeProgress {
        std::function<void(int done, int total)> tables;
        std::function<void(const QString& table, qint64 done, qint64 total)> searchIndex;
    };

    // Creates the catalog's tables that the database does not have yet, and
    // the search indexes of every table that has search columns.
    void createMissingTables();
    // Brings the database up to the catalog in one transaction: missing tables
    // and views, missing columns (with their defaults), missing indexes and
    // search indexes; unique indexes only with the tables made here, since
    // stored rows may have to be made to fit them first.
    // Nothing is dropped or narrowed, so no stored row is lost.
    void addMissingSchema(const ShapeProgress& progress = {});
    // The unique indexes of the tables that have none yet. Throws DbError
    // (the table named) when stored rows share a value.
    void addUniqueIndexes(const ShapeProgress& progress = {});
    bool tableExists(const QString& canonical) const;
    // The columns the database has for a table, in its own spelling.
    QStringList existingColumns(const QString& canonical) const;

    // After each commit (or a write outside a transaction) the connection
    // announces the canonical names of the tables that were written, so that
    // open screens refresh what they show. Returns an id for unsubscribe().
    using TablesChanged = std::function<void(const QSet<QString>& tables)>;
    int subscribe(TablesChanged listener);
    void unsubscribe(int id);
    // Expires when the connection object is destroyed (for subscribers that
    // may outlive it).
    std::weak_ptr<void> lifetime() const { return alive_; }
    // Whether contains-searches of the table can be narrowed by its search index.
    bool searchIndexReady(const TableDef& table);

    // Inside a transaction: the tables (any letter case) are taken against
    // other writers until it ends, where the engine locks single tables.
    void lockTables(const QStringList& tables);

    // How a transaction's commit reaches the disk: at once, or with the next
    // commit that waits for it (the work stays whole; a power cut before then
    // may undo it). For work recomputed from what is stored anyway, followed
    // at once by the work that matters. Inside an open transaction the
    // outer one decides.
    enum class CommitSync { Now, WithNextCommit };
    // How a transaction begun inside another one stands apart from it.
    enum class Nesting {
        // On a savepoint of its own: a failure undoes its own work only, and
        // the work around it may go on.
        Savepoint,
        // Work that stands or falls whole (a dataset's store with what its
        // rules store beside it, a document's rows written together). Begun
        // inside another such it takes no savepoint, which saves a round
        // trip each way on a server: a failure in it spoils the work around
        // it, which can then only be rolled back (committing it is refused).
        Whole,
    };
    // Starts a transaction, or a savepoint inside one that is already open.
    Transaction transaction(CommitSync sync = CommitSync::Now, Nesting nesting = Nesting::Savepoint);
    int transactionDepth() const { return depth_; }
    // Inside a transaction, a value that stays the same only while nothing
    // at all is asked of the database: rows read under it are still what a
    // read would give. -1 outside a transaction, where others write at will.
    qint64 quietMark() const { return depth_ > 0 ? roundTrips_ : -1; }
    // Runs `undone` once the work of the open transaction has been rolled
    // back at the level that can be undone by itself (at once when no
    // transaction is open), so that what was written and undone is read
    // again after it is gone.
    void whenUndone(std::function<void()> undone);

    // What the open transaction has made sure of about a table's rows (a
    // document taken against postings, say), so that it is not made sure of
    // again: forgotten when the transaction ends, when the savepoint it was
    // noted in is rolled back, and when a statement writes the table.
    bool holds(const QString& table, const QString& fact) const;
    void noteHeld(const QString& table, const QString& fact);

    // Called (once per failure) when a statement or a commit on a server
    // fails because the connection is gone (PostgreSQL's SQLSTATE classes 08
    // and 57P, the driver's connection errors), so that the program can tell
    // the user and log in again at once instead of at its next check.
    void setLostHandler(std::function<void()> handler) { lostHandler_ = std::move(handler); }

    // Test hook: runs once, just before the next COMMIT of an outermost
    // transaction.
    void setBeforeCommitHook(std::function<void()> hook) { beforeCommit_ = std::move(hook); }

    // Test hook: the n-th write from now on (1 = the next one) fails with a
    // DbError, as if the database had refused it. 0 switches it off.
    void failNthWrite(int n) { failCountdown_ = n; }
    int writesSinceHookSet() const { return writeCount_; }

    // What a piece of work cost the database, for the benchmarks: statements
    // run, commits (a write outside any transaction commits on its own), and
    // round trips: every request that waits for the database's answer
    // (a statement, preparing one, BEGIN, COMMIT, a savepoint), each of which
    // a workstation pays as a trip over the network to a server.
    struct Counts {
        qint64 statements = 0;
        qint64 commits = 0;
        qint64 roundTrips = 0;
    };
    Counts counts() const
    {
        Counts c = counts_;
        c.roundTrips = roundTrips_;
        return c;
    }

private:
    friend class Transaction;
    friend class SentQuery;
    void begin(CommitSync sync, Nesting nesting);
    // Whether the innermost level joined the one around it (no savepoint).
    bool joinedLevel() const { return !levels_.empty() && levels_.back().joined; }
    // The innermost level that a rollback undoes by itself.
    int undoableLevel() const;
    // BEGIN as the engine needs it; the error when it failed.
    std::optional<QSqlError> beginWriting(QSqlDatabase& db);
    // Back to syncing every commit once a later-synced transaction ended.
    void endLaterSync();
    bool laterSync_ = false;
    void commit();
    void rollback();
    QSqlQuery& prepared(const QString& sql);
    // On a server, a statement text not seen before is sent with its values
    // in one round trip (most of a login's statements run once); the second
    // time it is prepared, so that statements run many times pay for their
    // parsing once. Null when the statement is to be prepared.
    QSqlQuery* runOnce(const QString& sql, const QVariantList& params);
    void createTable(const TableDef& table);
    void runDdl(const QString& sql, const QString& table);

    // Runs a write's statement, counted, made to fail by the test hook,
    // its table noted as written and, outside a transaction, announced.
    template <typename Run>
    void writing(const QString& sql, Run&& run);
    void noteWrite(const QString& sql);
    void forgetHeld(const QString& table);
    void forgetHeldAbove(int depth, bool keep);
    void announce();
    DbError failure(const QSqlError& e, const QString& sql);
    static void refuseNul(const QVariant& value);

    void used() const;
    // Held while a statement waits for the server's answer.
    ServerWatch::Waiting waiting() const;
    DbError closed();
    // The database file on this computer, empty for a server.
    QString localFile() const;
    // Refuses to write to a database file that was removed or moved while
    // open, after copying out what it holds.
    void refuseMovedFile();
    QString rescued_;

    QString name_;
    ConnectionParams params_;
    std::shared_ptr<ConnectionCut> cut_ = std::make_shared<ConnectionCut>();
    std::unique_ptr<ServerWatch> watch_;
    mutable std::function<void()> beforeUse_;
    QSet<QString> written_;
    QHash<int, TablesChanged> listeners_;
    int nextListener_ = 1;
    std::shared_ptr<void> alive_ = std::make_shared<int>(0);
    std::unique_ptr<Dialect> dialect_;
    Catalog catalog_;
    // SQLite's rows read straight from the driver's handle (readRows).
    std::unique_ptr<SqliteRows> sqliteRows_;
    // Prepared statements by text, with the tick of their last use. Past
    // CacheLimit entries, the least recently used statements that nobody is
    // reading (finished ones) are freed.
    struct Cached {
        QSqlQuery* query = nullptr;
        quint64 lastUse = 0;
        // The table a write statement writes, as the catalog named it when
        // it was worked out (writtenFor: the catalog's changes() then).
        QString written;
        std::optional<quint64> writtenFor;
    };
    static constexpr int CacheLimit = 256;
    void trimCache();
    void createSearchIndexes(const ShapeProgress& progress = {});
    void fillSearchIndex(const TableDef& table, const Dialect::SearchIndexFill& fill, const ShapeProgress& progress);
    QHash<QString, Cached> cache_;
    // The texts run once so far, and the statements sent that way: kept
    // while a caller may still read them (until finished), like the cache's.
    QSet<QString> seen_;
    std::vector<std::unique_ptr<QSqlQuery>> once_;
    static constexpr int SeenLimit = 4096;
    quint64 tick_ = 0;
    QHash<QString, bool> searchReady_;
    int depth_ = 0;
    // The open levels, outermost first (depth_ of them).
    struct Level {
        bool joined = false;  // no savepoint: stands or falls with the level around it
        bool whole = false;   // Nesting::Whole: levels of that kind begun inside join it
        std::vector<std::function<void()>> whenUndone;
    };
    std::vector<Level> levels_;
    // The level whose work a failure in a level joined to it spoiled, -1
    // when none: it can only be rolled back.
    int spoiled_ = -1;
    // Canonical table name: fact, and the transaction depth it was noted at.
    QHash<QString, QHash<QString, int>> held_;
    std::function<void()> lostHandler_;
    std::function<void()> beforeCommit_;
    int failCountdown_ = 0;
    int writeCount_ = 0;
    Counts counts_;
    // Counted where the connection waits for an answer, which may be a
    // const look-up (the tables, a table's columns).
    mutable qint64 roundTrips_ = 0;
};

// Rolls back on destruction unless commit() was called. Nested guards use
// savepoints, so an inner failure rolls back only its own work when caught.
class Transaction {
public:
    explicit Transaction(Connection& c, Connection::CommitSync sync = Connection::CommitSync::Now,
                         Connection::Nesting nesting = Connection::Nesting::Savepoint);
    // Whether it joined the transaction around it instead of taking a savepoint.
    bool joined() const { return joined_; }
    Transaction(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Connection* conn_;
    bool done_ = false;
    bool joined_ = false;
};
