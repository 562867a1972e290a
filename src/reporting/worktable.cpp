#include "worktable.h"

#include "connection.h"
#include "dataset.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString RunColumn = QStringLiteral("RunId");

// Milliseconds since 1970 times 1000 plus a random part: unique between
// workstations in practice, and ordered by time, so that rows of runs that
// never finished can be told by their key alone.
qint64 newRunId()
{
    return QDateTime::currentMSecsSinceEpoch() * 1000 + QRandomGenerator::system()->bounded(1000);
}

qint64 runIdOfTime(const QDateTime& t)
{
    return t.toMSecsSinceEpoch() * 1000;
}

} // namespace

WorkTable::WorkTable(Connection& connection, QString table) : conn_(connection), table_(std::move(table))
{
    shared_ = conn_.table(table_).column(RunColumn) != nullptr;
}

void WorkTable::refill(const std::function<void(const Append& append)>& fill)
{
    const TableDef& def = conn_.table(table_);
    const Dialect& d = conn_.dialect();
    const QString table = conn_.quote(def.name);
    const qint64 previous = runId_;
    const qint64 run = shared_ ? newRunId() : 0;

    Transaction t = conn_.transaction();
    if (shared_) {
        const QString col = conn_.quote(RunColumn);
        conn_.execWrite(QStringLiteral("DELETE FROM %1 WHERE %2 = ? OR %2 < ? OR %2 IS NULL").arg(table, col),
                        {previous, runIdOfTime(QDateTime::currentDateTimeUtc().addDays(-1))});
    } else {
        conn_.execWrite(QStringLiteral("DELETE FROM %1").arg(table));
    }
    fill([&](const QVariantMap& row) {
        QStringList cols, marks;
        QVariantList values;
        for (auto it = row.begin(); it != row.end(); ++it) {
            const ColumnDef* c = def.column(it.key());
            if (!c)
                throw DbError(QStringLiteral("The work table %1 has no column %2.").arg(def.name, it.key()));
            cols << conn_.quote(c->name);
            marks << QStringLiteral("?");
            values << d.toDatabase(c->type, it.value());
        }
        if (shared_) {
            cols << conn_.quote(RunColumn);
            marks << QStringLiteral("?");
            values << run;
        }
        conn_.execWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u','), marks.join(u',')),
                        values);
    });
    t.commit();
    runId_ = run;
}

void WorkTable::select(Dataset& ds) const
{
    ds.close();
    ds.setTableName(table_);
    ds.setFilter(shared_ ? QStringLiteral("%1 = %2").arg(RunColumn).arg(runId_) : QString());
    ds.setFiltered(shared_);
}
