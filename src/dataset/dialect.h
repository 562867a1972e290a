#pragma once

#include "catalog.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// Everything that differs between the database engines lives here; nothing
// else in the program asks which database it is on.
class Dialect {
public:
    enum class Kind { Sqlite, Postgres };
    virtual ~Dialect() = default;

    virtual Kind kind() const = 0;
    virtual QString name() const = 0;

    // The name as the engine stores it (PostgreSQL folds to lower case).
    virtual QString foldIdentifier(const QString& canonical) const = 0;
    // Always quoted: names such as "disc%", "Date", "Lineno" or with blanks
    // must never reach SQL bare.
    QString quote(const QString& canonical) const;

    // Letter case is ignored as TextFold::fold does, on every engine.
    // Case-insensitive pattern match of a column against a bound parameter
    // whose wildcards are % and _ and whose escape character is a backslash.
    virtual QString likeCaseInsensitive(const QString& columnSql, FieldType type,
                                        const QString& paramSql) const = 0;
    // The same match for a pattern no letter case touches (TextFold::caseless),
    // written without folding the column, where folding each row costs the
    // engine more than matching it; empty where it does not.
    virtual QString likeCaseless(const QString& columnSql, FieldType type, const QString& paramSql) const;
    // Case-insensitive comparison of a text column with a bound text parameter
    // (op is one of = <> < <= > >=).
    virtual QString compareTextCaseInsensitive(const QString& columnSql, const QString& op,
                                               const QString& paramSql) const = 0;

    // The indexed expression that lets compareTextCaseInsensitive use an index.
    virtual QString caseFoldedIndexExpression(const QString& columnSql) const = 0;

    // The value as it must be bound for this engine.
    virtual QVariant toDatabase(FieldType type, const QVariant& value) const = 0;
    // Any bound value as the driver must receive it (every statement's
    // parameters pass through here).
    virtual QVariant bindable(const QVariant& value) const { return value; }

    // Locks the tables (quoted names) for the rest of the transaction against
    // other writers; readers go on. Empty where one writer holds the whole
    // database anyway.
    virtual QString lockTablesSql(const QStringList& quotedTables) const;

    // DDL for one table (or view), with its auto-increment key.
    QString createTableSql(const TableDef& table) const;
    // ALTER TABLE ... ADD COLUMN with the column's type and default.
    QString addColumnSql(const TableDef& table, const ColumnDef& column) const;
    virtual QString columnTypeSql(const ColumnDef& column) const = 0;
    // Type and constraints of an auto-increment key column.
    virtual QString autoIncrementKeySql() const = 0;
    // " DEFAULT x" for a column that has a default, else empty.
    QString defaultSql(const ColumnDef& column) const;

    // A value as the Qt type of its field type; null stays null.
    static QVariant typedValue(FieldType type, const QVariant& value);

    // The name of the index over a table's columns (the folded one adds "_fold").
    static QString indexName(const TableDef& table, const QStringList& columns);
    // CREATE INDEX statements for a table's indexes.
    QStringList createIndexSql(const TableDef& table) const;
    // CREATE UNIQUE INDEX statements for a table's unique indexes: over the
    // folded texts, rows with an empty text left out.
    QStringList createUniqueIndexSql(const TableDef& table) const;
    // An index that lets a contains-search of a table's search columns read
    // the rows in key order without working out each row's folded text
    // again; empty where the engine has no use for one.
    virtual QString keyOrderSearchIndexSql(const TableDef& table) const;
    // What makes a table's contains-searches of its search columns (and,
    // where the engine has such an index apart from the search's, of its
    // contains columns) use an index, created when missing. Each statement
    // may fail where the server lacks what it needs; the search then reads
    // the whole table.
    virtual QStringList createSearchIndexSql(const TableDef& table) const = 0;
    // A search index that createSearchIndexSql makes empty and that is then
    // filled from the table's rows a range of keys at a time, so that a fill
    // over a large table can show how far it has come. `unfilled` returns a
    // row while the index still has to be filled; `fill` adds the rows whose
    // key lies between its two values (both included).
    struct SearchIndexFill {
        QString unfilled;
        QString fill;
    };
    virtual QList<SearchIndexFill> searchIndexFillSql(const TableDef& table) const;
    // The table that proves the search index exists; empty when the index
    // needs no rewriting of the search.
    virtual QString searchIndexTable(const TableDef& table) const = 0;
    // The searchSql of a filter column (see FilterColumn), for one of the
    // table's search columns; empty when the search needs no help.
    virtual QString searchCandidatesSql(const TableDef& table, const QString& column) const = 0;
    // How many rows the search index finds for a pattern ("?"), counted up
    // to a limit ("?"); empty when searchCandidatesSql is.
    virtual QString searchProbeSql(const TableDef& table, const QString& column) const = 0;
    // Indexes of each search column's folded characters, made with the
    // table's other indexes: they find a text of one or two characters,
    // which no trigram holds. Empty where the engine has none.
    virtual QStringList characterIndexSql(const TableDef& table) const;
    // The searchSql of a filter column for a contains-pattern ("?") of one
    // or two characters: a condition that holds for at least every row whose
    // column holds them, served by those indexes; empty where there are none.
    virtual QString characterCandidatesSql(const TableDef& table, const QString& column) const;
    // How many rows that index finds for such a pattern ("?"), counted up to
    // a limit ("?"); empty where the engine weighs the condition by itself.
    virtual QString characterProbeSql(const TableDef& table, const QString& column) const;
    // A search index read in key ranges, from the last key read: the index
    // (its rows are the table's keys) and its query of the rows whose column
    // holds at least every row whose column holds `text` (as the program's
    // LIKE finds it). Empty where the engine has no index read that way.
    struct RangeQuery {
        QString index;
        QString query;
    };
    virtual RangeQuery searchRangeQuery(const TableDef& table, const QString& column, const QString& text) const;
    // Whether the search index folds the letters of `text` as the program's
    // LIKE does (an engine's own folding may be older than the program's), so
    // that a query of the text alone finds every row the LIKE finds.
    virtual bool searchIndexFoldsAlike(const QString& text) const;
    // Queries of one index joined: rows every one finds (all) or any finds.
    virtual QString joinRangeQueries(const QStringList& queries, bool all) const;
    // The keys, one column named search_key, in key order (descending: from the highest), of
    // the rows a query ("?") of `index` finds past a key ("?"), up to a key
    // ("?") when bounded, at most "?" of them.
    virtual QString searchRangeSql(const TableDef& table, const QString& index, bool descending, bool bounded) const;
    // A trigger that runs statement (which reads the row as NEW and OLD)
    // after each row that event ("INSERT", "DELETE", "UPDATE OF ...") changes
    // in table (quoted); made again when it exists.
    virtual QStringList createRowTriggerSql(const QString& name, const QString& table, const QString& event,
                                            const QString& statement) const = 0;
    // The sum of an amount column over a group, the same whichever plan
    // reads the group's rows: two statements that sum the same rows compare
    // equal. PostgreSQL rounds the sum to six decimals, since its workers
    // read the rows in no fixed order; SQLite reads a group in the order of
    // the index that serves it, on one thread.
    virtual QString amountSumSql(const QString& columnSql) const;
    // Statements that let a commit return before its work is on the disk:
    // the work stays whole, and is synced with the next commit that waits
    // (a power cut before that may undo it). Run before BEGIN, just after it,
    // and once the transaction has ended.
    struct LaterSync {
        QStringList before, inside, after;
    };
    virtual LaterSync laterSyncSql() const = 0;
    // SQL whose identifiers are written {Name}, quoted for this engine.
    QString expandNames(const QString& sql) const;
    // n parameter marks for an IN list: "?, ?, ?".
    static QString marks(qsizetype n);

    // Text appended to an INSERT so that it hands back the new key.
    QString returningClause(const QString& keyCanonical) const;

    // foldCollation: on PostgreSQL, the collation under which lower() folds
    // every letter ("und-x-icu"); empty uses the database's own.
    static std::unique_ptr<Dialect> create(Kind kind, const QString& foldCollation = {});

private:
    // The same few hundred statements run all day: each is expanded once.
    // A dialect belongs to one connection, used by one thread.
    mutable QHash<QString, QString> expanded_;
    // Names are quoted all the time (every statement a dataset makes): each
    // once. The names are the schema's, a bounded set.
    mutable QHash<QString, QString> quoted_;
};
