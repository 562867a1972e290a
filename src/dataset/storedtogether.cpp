#include "dataset.h"

#include "dialect.h"
#include "rowcheck.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

// A statement takes at most this many rows, and about this many parameters:
// each column's CASE lists every row that changed it, so a longer one costs
// the database more per row than it saves, and SQLite caps the parameters.
constexpr size_t HeldRowsPerStatement = 100;
constexpr qsizetype HeldParamsPerStatement = 20000;

} // namespace

void Dataset::setStoringTogether(bool on)
{
    storingTogether_ = on;
    if (on)
        heldSince_ = false;
    else
        writeStoredTogether();
}

void Dataset::dropStoredTogether() noexcept
{
    storingTogether_ = false;
    heldStores_.clear();
    heldAt_.clear();
}

void Dataset::holdStore(HeldStore store)
{
    heldSince_ = true;
    const QString key = store.key.toString();
    const auto at = heldAt_.constFind(key);
    if (at == heldAt_.cend()) {
        heldAt_.insert(key, heldStores_.size());
        heldStores_.push_back(std::move(store));
        return;
    }
    // Stored again before it was written: one write with the latest values,
    // checked against what the row held when it was read.
    HeldStore& held = heldStores_[static_cast<size_t>(*at)];
    for (size_t i = 0; i < store.fields.size(); ++i) {
        const auto f = std::find(held.fields.cbegin(), held.fields.cend(), store.fields[i]);
        if (f != held.fields.cend()) {
            held.values[f - held.fields.cbegin()] = store.values.at(static_cast<qsizetype>(i));
            continue;
        }
        held.fields.push_back(store.fields[i]);
        held.values << store.values.at(static_cast<qsizetype>(i));
        held.was << store.was.at(static_cast<qsizetype>(i));
    }
}

void Dataset::writeStoredTogether()
{
    if (heldStores_.empty())
        return;
    // Taken first: whatever happens, nothing is held afterwards.
    std::vector<HeldStore> held;
    held.swap(heldStores_);
    heldAt_.clear();
    // Key and value per column set, the value read per condition, the key twice more.
    const auto paramsOf = [](const HeldStore& s) { return 3 * static_cast<qsizetype>(s.fields.size()) + 2; };
    for (size_t from = 0; from < held.size();) {
        size_t to = from + 1;
        qsizetype params = paramsOf(held[from]);
        while (to < held.size() && to - from < HeldRowsPerStatement && params + paramsOf(held[to]) <= HeldParamsPerStatement)
            params += paramsOf(held[to++]);
        writeHeld(held, from, to);
        from = to;
    }
}

// One UPDATE for the rows: each changed column takes its row's value by key
// and keeps its own elsewhere; each row is written only while the columns it
// changed still hold what they were read with, as a single row's store asks.
void Dataset::writeHeld(const std::vector<HeldStore>& held, size_t from, size_t to)
{
    const QString key = conn_->quote(fields_[keyIndex_]->name());
    std::vector<int> columns;
    for (size_t r = from; r < to; ++r)
        columns.insert(columns.end(), held[r].fields.cbegin(), held[r].fields.cend());
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());

    QString sql = QLatin1String("UPDATE ") + conn_->quote(table_->name) + QLatin1String(" SET ");
    QVariantList params;
    for (size_t c = 0; c < columns.size(); ++c) {
        const QString col = conn_->quote(fields_[columns[c]]->name());
        if (c > 0)
            sql += QLatin1String(", ");
        sql += col + QLatin1String(" = CASE ") + key;
        for (size_t r = from; r < to; ++r) {
            const HeldStore& s = held[r];
            const auto f = std::find(s.fields.cbegin(), s.fields.cend(), columns[c]);
            if (f == s.fields.cend())
                continue;
            sql += QLatin1String(" WHEN ? THEN ?");
            params << s.key << s.values.at(f - s.fields.cbegin());
        }
        sql += QLatin1String(" ELSE ") + col + QLatin1String(" END");
    }
    sql += QLatin1String(" WHERE ") + key + QLatin1String(" IN (") + Dialect::marks(static_cast<int>(to - from))
        + QLatin1String(") AND CASE ") + key;
    for (size_t r = from; r < to; ++r)
        params << held[r].key;
    for (size_t r = from; r < to; ++r) {
        const HeldStore& s = held[r];
        sql += QLatin1String(" WHEN ? THEN (");
        params << s.key;
        bool any = false;
        for (size_t i = 0; i < s.fields.size(); ++i) {
            const Field& f = *fields_[s.fields[i]];
            if (f.type() == FieldType::Blob)
                continue;
            if (any)
                sql += QLatin1String(" AND ");
            any = true;
            appendStillHolds(sql, params, conn_->quote(f.name()), s.was.at(static_cast<qsizetype>(i)));
        }
        sql += any ? QLatin1String(")") : QLatin1String("1 = 1)");
    }
    sql += QLatin1String(" END");
    QSqlQuery& q = conn_->execWrite(sql, params);
    const int affected = q.numRowsAffected();
    q.finish();
    if (affected != static_cast<int>(to - from))
        throwRowNotLocated();
}
