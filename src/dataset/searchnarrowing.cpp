#include "searchnarrowing.h"

#include "catalog.h"
#include "charactertokens.h"
#include "connection.h"
#include "dialect.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// Measured on a million items: a row of a posting list read costs about
// 0.025 us, a candidate looked up in the table and checked 3 to 5 us.
constexpr double CandidateCost = 150.0;
// Each trigram added to a phrase keeps about this share of its candidates
// (0.08 to 0.6 on the generated barcodes).
constexpr double KeptByATrigram = 0.2;
// A trigram's rows are counted up to this many (half a millisecond at
// most); a trigram held by more is weighed by how far into the keys its
// first rows reach (within a fifth of its rows on a million items).
constexpr int CountedRows = 4096;
// Counts change slowly as items are stored: kept a while for the next keys
// and texts, then counted again.
constexpr qint64 KeptMs = 10 * 60 * 1000;
constexpr qsizetype MaxKept = 50000;

struct Counted {
    double rows = 0;
    qint64 at = 0;
};

QMutex countsLock;
QHash<QString, Counted>& counts()
{
    static QHash<QString, Counted> c;
    return c;
}

// The rows each query of the index finds, from what was counted lately or
// counted now, all in one statement.
std::vector<double> rowsOf(Connection& conn, const TableDef& table, const QString& index, const QStringList& queries)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString where = conn.params().database + QChar(0x1f) + index + QChar(0x1f);
    std::vector<double> rows(static_cast<size_t>(queries.size()), -1.0);
    QList<qsizetype> missing;  // each query not counted lately, once
    {
        const QMutexLocker lock(&countsLock);
        for (qsizetype i = 0; i < queries.size(); ++i) {
            const auto hit = counts().constFind(where + queries[i]);
            if (hit != counts().cend() && now - hit->at < KeptMs)
                rows[static_cast<size_t>(i)] = hit->rows;
            else if (queries.indexOf(queries[i]) == i)
                missing << i;
        }
    }
    if (missing.isEmpty())
        return rows;

    const QString key = conn.quote(table.key);
    const QString name = conn.quote(table.name);
    QStringList parts{QStringLiteral("SELECT -1, (SELECT MIN(%1) FROM %2), (SELECT MAX(%1) FROM %2)").arg(key, name)};
    QVariantList params;
    const QString firstRows = conn.dialect().searchRangeSql(table, index, false, false);
    for (const qsizetype i : missing) {
        parts << QStringLiteral("SELECT %1, COUNT(*), MAX(search_key) FROM (%2) c%1").arg(i).arg(firstRows);
        params << queries[i] << std::numeric_limits<qlonglong>::min() << CountedRows;
    }
    qlonglong firstKey = 0, lastKey = 0;
    QHash<qsizetype, std::pair<qlonglong, qlonglong>> read;  // query: rows, the last key they reach
    conn.readRows(parts.join(QStringLiteral(" UNION ALL ")), params, 3, [&](std::vector<QVariant>& v) {
        const qsizetype i = v[0].toLongLong();
        if (i < 0) {
            firstKey = v[1].toLongLong();
            lastKey = v[2].toLongLong();
        } else {
            read.insert(i, {v[1].toLongLong(), v[2].toLongLong()});
        }
    });
    const double span = std::max<double>(1.0, static_cast<double>(lastKey - firstKey) + 1.0);
    const QMutexLocker lock(&countsLock);
    if (counts().size() > MaxKept)
        counts().clear();
    for (const qsizetype i : missing) {
        const auto [found, reach] = read.value(i);
        double r = static_cast<double>(found);
        if (found >= CountedRows)
            r = std::min(span, found * span / std::max<double>(1.0, static_cast<double>(reach - firstKey) + 1.0));
        counts().insert(where + queries[i], {r, now});
        for (qsizetype j = i; j < queries.size(); ++j)
            if (queries[j] == queries[i])
                rows[static_cast<size_t>(j)] = r;
    }
    return rows;
}

} // namespace

namespace SearchNarrowing {

Run cheapestRun(const std::vector<double>& rows)
{
    const auto n = static_cast<qsizetype>(rows.size());
    Run best{0, n};
    double bestCost = std::numeric_limits<double>::infinity();
    for (qsizetype first = 0; first < n; ++first) {
        double read = 0;
        double fewest = std::numeric_limits<double>::infinity();
        double kept = 1.0;
        for (qsizetype count = 1; first + count <= n; ++count) {
            const double r = rows[static_cast<size_t>(first + count - 1)];
            read += r;
            fewest = std::min(fewest, r);
            const double cost = read + CandidateCost * fewest * kept;
            // Of two that cost alike the longer: it hands over fewer rows.
            if (cost < bestCost || (cost == bestCost && count > best.count)) {
                bestCost = cost;
                best = {first, count};
            }
            kept *= KeptByATrigram;
        }
    }
    return best;
}

QString cheapestPart(Connection& conn, const TableDef& table, const QString& column, const QString& text)
{
    const QList<uint> characters = QStringView(text).toUcs4();
    if (characters.size() < 4)
        return text;
    const Dialect& dialect = conn.dialect();
    const Dialect::RangeQuery whole = dialect.searchRangeQuery(table, column, text);
    if (whole.query.isEmpty())
        return text;
    auto part = [&characters](qsizetype first, qsizetype length) {
        const QList<uint> some = characters.mid(first, length);
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(some.constData()), some.size());
    };
    // Each trigram counted in every column: a posting list is read whole
    // whatever the column asked (a trigram every barcode holds costs as
    // much to a search of the names), and a count per column would read
    // all of it to find the few rows of another column.
    QStringList trigrams;
    for (qsizetype i = 0; i + 3 <= characters.size(); ++i) {
        const QString phrases = CharacterTokens::trigramPhrases(part(i, 3));
        if (phrases.isEmpty())
            return text;
        trigrams << phrases;
    }
    const Run run = cheapestRun(rowsOf(conn, table, whole.index, trigrams));
    const QString cheapest = part(run.first, run.count + 2);
    const Dialect::RangeQuery asked = dialect.searchRangeQuery(table, column, cheapest);
    return !asked.query.isEmpty() && asked.index == whole.index ? cheapest : text;
}

void forgetCounts()
{
    const QMutexLocker lock(&countsLock);
    counts().clear();
}

} // namespace SearchNarrowing
