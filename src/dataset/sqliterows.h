#pragma once

#include <QHash>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Reads the rows of SELECT statements straight from an SQLite handle (the
// one Qt's driver opened), giving each value as that driver would. Qt's
// driver describes every column again each time a prepared statement runs,
// about 3 000 instructions a column: reading a row of fifty columns cost
// more than finding it. Statements are kept prepared by text.
class SqliteRows {
public:
    using Row = std::function<void(std::vector<QVariant>& values)>;

    explicit SqliteRows(sqlite3* db);
    ~SqliteRows();
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    // The driver was closed under these statements (not through their
    // connection): its close failed on them and left the handle open; they
    // are finalized and the handle closed. Nothing can be read afterwards.
    void driverClosed();

    // Whether every parameter binds here exactly as the driver binds it;
    // other values go through the driver.
    static bool bindsAsDriver(const QVariantList& params);

    // Runs the statement and hands each row (at most `columns` values, -1:
    // all the statement's, which the callee may move from) to `row`, up to
    // `atMost` rows (-1: all).
    // Returns the error the driver would have reported, with SQLite's code,
    // when the statement fails.
    std::optional<QSqlError> read(const QString& sql, const QVariantList& params, int columns, const Row& row,
                                  int atMost = -1);

private:
    struct Statement {
        sqlite3_stmt* stmt = nullptr;
        bool reading = false;  // a row handler ran the same text again
        quint64 lastUse = 0;
    };
    static constexpr int CacheLimit = 128;
    QSqlError lastError(int code, const QString& what) const;
    void trim();

    sqlite3* db_;
    QHash<QString, Statement> statements_;
    quint64 tick_ = 0;
};
