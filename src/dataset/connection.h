#pragma once

#include "catalog.h"
#include "dberror.h"
#include "dialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>

class Transaction;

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

    // Throws DbError with the driver's text when the database cannot be reached.
    void open(const ConnectionParams& params);
    void close();
    bool isOpen() const;

    const QString& connectionName() const { return name_; }
    const ConnectionParams& params() const { return params_; }
    const Dialect& dialect() const;
    QSqlDatabase database() const;

    Catalog& catalog() { return catalog_; }
    const Catalog& catalog() const { return catalog_; }
    // The table in the catalog; throws DbError when it is unknown.
    const TableDef& table(const QString& anyCase) const;
    QString quote(const QString& canonical) const { return dialect().quote(canonical); }

    // Runs a statement with positional "?" parameters; throws DbError.
    // The returned query is positioned before the first row. It is the
    // connection's prepared statement for this text, valid until the same
    // text runs again: read it, then finish() it.
    QSqlQuery& exec(const QString& sql, const QVariantList& params = {});
    // Statements that change data go through here (counted by the test hook).
    // Returns the executed statement (rows affected, RETURNING values).
    QSqlQuery& execWrite(const QString& sql, const QVariantList& params = {});
    // A single value (first column of the first row), null when no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // Creates the catalog's tables that the database does not have yet.
    void createMissingTables();
    bool tableExists(const QString& canonical) const;

    // Starts a transaction, or a savepoint inside one that is already open.
    Transaction transaction();
    int transactionDepth() const { return depth_; }

    // Test hook: the n-th write from now on (1 = the next one) fails with a
    // DbError, as if the database had refused it. 0 switches it off.
    void failNthWrite(int n) { failCountdown_ = n; }
    int writesSinceHookSet() const { return writeCount_; }

private:
    friend class Transaction;
    void begin();
    void commit();
    void rollback();
    QSqlQuery& prepared(const QString& sql);

    QString name_;
    ConnectionParams params_;
    std::unique_ptr<Dialect> dialect_;
    Catalog catalog_;
    QHash<QString, QSqlQuery*> cache_;
    int depth_ = 0;
    int failCountdown_ = 0;
    int writeCount_ = 0;
};

// Rolls back on destruction unless commit() was called. Nested guards use
// savepoints, so an inner failure rolls back only its own work when caught.
class Transaction {
public:
    explicit Transaction(Connection& c);
    Transaction(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Connection* conn_;
    bool done_ = false;
};
