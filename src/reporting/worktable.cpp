/*
 * Empties and refills a table that holds one report run's rows. Each refill goes through run(),
 * which deletes old rows, calls the fill and commits in one transaction. When the table has a run
 * column, rows of several runs can stand side by side: every insert adds the run's key, and
 * select() filters a dataset to it. Without that column the whole table belongs to the last run.
 */
#include "worktable.h"

#include "connection.h"
#include "dataset.h"
#include "fieldtype.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString RunColumn = QStringLiteral("RunId");

// Milliseconds since 1970 times 1000 plus a random part: unique between
// workstations in practice, and ordered by time, so that rows of runs that
// never finished can be told by their key alone.
qint64 newRunId()
{
    // The random part is 0 to 999, so it never spills into the milliseconds.
    return QDateTime::currentMSecsSinceEpoch() * 1000 + QRandomGenerator::system()->bounded(1000);
}

qint64 runIdOfTime(const QDateTime& t)
{
    // The lowest key a run of that millisecond can have, which makes it a clean cut-off for "older
    // than".
    return t.toMSecsSinceEpoch() * 1000;
}

} // namespace

WorkTable::WorkTable(Connection& connection, QString table) : conn_(connection), table_(std::move(table))
{
    // The table's definition decides the mode: having a run column makes it shared.
    shared_ = conn_.table(table_).column(RunColumn) != nullptr;
}

// Deletes, fills and commits as one step. The fill gets the new run's key, or 0 when the table is
// not shared, and must write through the same connection to be part of the transaction.
void WorkTable::run(const std::function<void(qint64 run)>& fill)
{
    const QString table = conn_.quote(conn_.table(table_).name);
    const qint64 previous = runId_;
    const qint64 run = shared_ ? newRunId() : 0;

    Transaction t = conn_.transaction();
    if (shared_) {
        const QString col = conn_.quote(RunColumn);
        // Removes this object's previous run, whatever is more than a day old and rows without a
        // key. Younger rows of other runs stay, as someone may still be reading them.
        conn_.execWrite(QStringLiteral("DELETE FROM %1 WHERE %2 = ? OR %2 < ? OR %2 IS NULL").arg(table, col),
                        {previous, runIdOfTime(QDateTime::currentDateTimeUtc().addDays(-1))});
    } else {
        conn_.execWrite(QStringLiteral("DELETE FROM %1").arg(table));
    }
    fill(run);
    t.commit();
    // Set only after the commit: if the fill throws, select() still points to the previous run.
    runId_ = run;
}

// Builds an INSERT for `rows` rows and puts the columns' types into `types` in the same order. Two
// columns in a shared table and 2 rows give VALUES (?,?,?),(?,?,?). The run's mark is last in each
// row, so callers must bind the run after the row's values.
QString WorkTable::insertText(const QStringList& columns, QList<FieldType>& types, int rows) const
{
    const TableDef& def = conn_.table(table_);
    QStringList cols, marks;
    types.clear();
    for (const QString& name : columns) {
        const ColumnDef* c = def.column(name);
        if (!c)
            throw DbError(QStringLiteral("The work table %1 has no column %2.").arg(def.name, name));
        cols << conn_.quote(c->name);
        marks << QStringLiteral("?");
        types << c->type;
    }
    if (shared_) {
        cols << conn_.quote(RunColumn);
        marks << QStringLiteral("?");
    }
    const QString row = QStringLiteral("(%1)").arg(marks.join(u','));
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << row;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(conn_.quote(def.name), cols.join(u','), values.join(u','));
}

void WorkTable::refill(const Fill& fill)
{
    const Dialect& d = conn_.dialect();
    run([&](qint64 run) {
        // Rows mostly repeat one set of columns: its insert is made once.
        QHash<QStringList, std::pair<QString, QList<FieldType>>> inserts;
        fill([&](const QVariantMap& row) {
            // QVariantMap sorts by key, so keys() and the loop below go in the same order, and
            // types.at(i) belongs to the i-th value.
            const QStringList columns = row.keys();
            auto it = inserts.find(columns);
            if (it == inserts.end()) {
                QList<FieldType> types;
                QString sql = insertText(columns, types, 1);
                it = inserts.insert(columns, {std::move(sql), std::move(types)});
            }
            QVariantList values;
            values.reserve(row.size() + 1);
            qsizetype i = 0;
            for (auto v = row.begin(); v != row.end(); ++v, ++i)
                values << d.toDatabase(it->second.at(i), v.value());
            if (shared_)
                values << run;
            conn_.execWrite(it->first, values);
        });
    });
}

void WorkTable::refill(const QStringList& columns, const FillValues& fill)
{
    const Dialect& d = conn_.dialect();
    // Rows go in by the batch, each batch one statement: a statement's own
    // cost, not the row's, was most of a long report's writing. A batch
    // stays under SQLite's oldest limit of 999 parameters.
    const int width = int(columns.size()) + (shared_ ? 1 : 0);
    // Ten columns and the run key make 11 marks a row, so 990 / 11 = 90 rows go in one statement.
    // The inner max avoids dividing by zero, the outer one keeps at least one row for very wide
    // tables.
    const int batch = std::max(1, 990 / std::max(1, width));
    run([&](qint64 run) {
        QList<FieldType> types;
        const QString full = insertText(columns, types, batch);
        QVariantList bound;
        bound.reserve(qsizetype(batch) * width);
        int pending = 0;
        const auto flush = [&] {
            if (pending == 0)
                return;
            // The last batch is usually shorter and needs a statement with fewer rows; full ones
            // reuse the same text.
            conn_.execWriteOnly(pending == batch ? full : insertText(columns, types, pending), bound);
            bound.clear();
            pending = 0;
        };
        fill([&](const QVariantList& values) {
            // A row of the wrong length would shift every value bound after it in the batch.
            if (values.size() != columns.size())
                throw DbError(QStringLiteral("A row of the work table %1 has %2 values for %3 columns.")
                                  .arg(table_)
                                  .arg(values.size())
                                  .arg(columns.size()));
            for (qsizetype i = 0; i < values.size(); ++i)
                bound << d.toDatabase(types.at(i), values.at(i));
            if (shared_)
                bound << run;
            if (++pending == batch)
                flush();
        });
        // Writes what is left over; it must come before run() commits.
        flush();
    });
}

// Fills the table inside the database from a SELECT, whose columns must come in the order of
// `columns`, since they are matched by place.
void WorkTable::refillSelect(const QStringList& columns, const QString& select, const QVariantList& params)
{
    const TableDef& def = conn_.table(table_);
    QStringList cols;
    for (const QString& name : columns) {
        const ColumnDef* c = def.column(name);
        if (!c)
            throw DbError(QStringLiteral("The work table %1 has no column %2.").arg(def.name, name));
        cols << conn_.quote(c->name);
    }
    run([&](qint64 run) {
        if (!shared_) {
            conn_.execWrite(QStringLiteral("INSERT INTO %1 (%2) %3").arg(conn_.quote(def.name), cols.join(u','), select),
                            params);
            return;
        }
        // The run key goes first: its mark stands before the SELECT's own.
        cols << conn_.quote(RunColumn);
        // src.* stands for the SELECT's columns and the key follows them, just as the run column
        // was added last to `cols`.
        conn_.execWrite(QStringLiteral("INSERT INTO %1 (%2) SELECT src.*, CAST(? AS BIGINT) FROM (%3) src")
                            .arg(conn_.quote(def.name), cols.join(u','), select),
                        QVariantList{run} + params);
    });
}

void WorkTable::select(Dataset& ds) const
{
    ds.close();
    ds.setTableName(table_);
    // In a shared table the dataset sees this run's rows only; otherwise the filter is cleared,
    // since every row is this run's.
    ds.setFilter(shared_ ? QStringLiteral("%1 = %2").arg(RunColumn).arg(runId_) : QString());
    ds.setFiltered(shared_);
}
