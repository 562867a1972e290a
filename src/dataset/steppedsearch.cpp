#include "steppedsearch.h"

#include "dataset.h"
#include "dberror.h"
#include "dialect.h"
#include "fieldtype.h"
#include "searchnarrowing.h"
#include "sentquery.h"
#include "statementbound.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace {

// A slice this long leaves the event loop free between slices well within
// the time a typist notices.
constexpr double SliceTargetMs = 6.0;
constexpr int MinSliceRows = 250;
// A slice's rows cost what the engine takes to compare each (a server
// folding Arabic text takes a few microseconds a row): growing by at most
// twice a slice, and no further than this, keeps one misjudged slice short.
constexpr int MaxSliceRows = 50000;
// Rows read in slices without finding a short text: it goes to the index.
constexpr int NoneBeforeIndexRows = 2000;
// How long the search index may take to say whether it narrows a text down
// and to give its rows, at once (on a server only where the statement handed
// the rest cannot be sent without waiting: a transaction open). It is slow
// for a text whose pieces most rows hold (the first digits of a barcode: up
// to 0.2 s at a million items); the slices then find the rows, without
// holding the keys meanwhile.
constexpr int IndexBoundMs = 15;
// Rows of the index a range hands over at most, each looked up in the table
// and checked with the search's own condition (a microsecond or two each):
// twice the rows still wanted, so that a text most rows hold is not read
// twenty times over, and within these bounds.
constexpr int MinRangeCandidates = 256;
constexpr int RangeCandidates = 2000;
constexpr qlonglong MinRangeKeys = 1000;
// A range that costs next to nothing (a text few rows hold) grows fast: a
// text found nowhere is done in a few ranges of a large table.
constexpr double RangeGrowth = 8.0;

// Whether each text the condition looks for is of one or two characters.
bool onlyShortTexts(const SqlCondition& condition)
{
    bool any = false;
    for (const QVariant& p : condition.params) {
        if (p.typeId() != QMetaType::QString)
            continue;
        QString text = p.toString();
        if (text.size() >= 2 && text.startsWith(u'%') && text.endsWith(u'%'))
            text = text.mid(1, text.size() - 2);
        if (text.toUcs4().size() > 2)
            return false;
        any = true;
    }
    return any;
}

// The keys of the rows the server handed back.
void appendKeys(std::vector<QVariant>& keys, SentQuery::Rows rows, FieldType keyType)
{
    for (auto& row : rows)
        keys.push_back(takeFieldValue(keyType, row[0]));
}

} // namespace

SteppedSearch::SteppedSearch(Dataset& list, QObject* parent) : QObject(parent), list_(list) {}

SteppedSearch::~SteppedSearch() = default;

void SteppedSearch::start(const QString& filter)
{
    ++generation_;
    if (handOff_)
        handOff_->cancel();
    running_ = false;
    failure_ = nullptr;
    keys_.clear();
    after_ = QVariant();
    scanned_ = 0;
    indexChecked_ = false;
    range_ = {};
    boundsRead_ = false;
    filter_ = filter;

    Dataset& l = list_;
    if (!l.isActive() && l.conn_ && l.conn_->isOpen() && !l.fieldsCurrent())
        l.buildFields();
    const bool stepped = l.isActive() || (l.conn_ && l.conn_->isOpen());
    if (!stepped || !l.keyed_ || !l.table_ || !l.querySql_.isEmpty() || l.master_
        || l.conn_->params().type == ConnectionParams::Type::Odbc || !l.orderedByKeyOnly(&descending_)
        || filter.trimmed().isEmpty()) {
        if (l.isActive() && l.filtered() && l.filter() == filter) {
            l.refresh();
        } else {
            l.setFilter(filter);
            l.setFiltered(true);
            l.open();
        }
        emit done();
        return;
    }
    plain_ = l.conditionFor(filter, Dataset::SearchIndex::Skip, &searchable_);
    std::vector<QVariant> picked;
    if (l.pickAmongWhole(plain_, &picked)) {
        l.showSearched(filter_, std::move(picked), plain_, false);
        emit done();
        return;
    }
    // A broader text's first rows hold this one's up to the last of them:
    // the search reads on past it.
    QVariant past;
    fromFirst_ = l.pickAmongFirst(plain_, descending_, &keys_, &past);
    running_ = true;
    if (fromFirst_) {
        if (static_cast<int>(keys_.size()) >= Dataset::searchWanted()) {
            install();
            return;
        }
        after_ = past;
    }
    range_ = rangeQueryFor(filter);
    if (!range_.query.isEmpty()) {
        if (!readKeyBounds()) {
            install();  // an empty table
            return;
        }
        if (rangeStep())
            install();
        else
            queueStep();
        return;
    }
    // A text narrower than one the table's first rows held too rarely goes
    // to the index at once; read on past a broader text's first rows, the
    // slices go on from there.
    const bool sparse = searchable_ && !fromFirst_ && descending_ == l.sparseDescending_
        && Dataset::narrowerThan(plain_, l.sparse_);
    if (sparse) {
        // The index's time is the key's: the slices, if it does not serve,
        // start on the event loop.
        if (readByIndex())
            install();
        else
            queueStep();
        return;
    }
    if (step())
        install();
    else
        queueStep();
}

void SteppedSearch::finish()
{
    if (failure_) {
        const std::exception_ptr failure = failure_;
        failure_ = nullptr;
        std::rethrow_exception(failure);
    }
    if (!running_)
        return;
    ++generation_;
    if (handOffPending()) {
        // The rest is on its way: waited for.
        try {
            appendKeys(keys_, handOff_->take(), list_.fields_[list_.keyIndex_]->type());
        } catch (...) {
            running_ = false;
            throw;
        }
        install();
        return;
    }
    // The rest in one statement, served by the index where it narrows.
    const SqlCondition rest = searchable_ ? list_.conditionFor(filter_, Dataset::SearchIndex::Narrow) : plain_;
    const int wanted = Dataset::searchWanted() - static_cast<int>(keys_.size());
    for (QVariant& k : readRange(rest, QVariant(), wanted))
        keys_.push_back(std::move(k));
    install();
}

void SteppedSearch::stop()
{
    ++generation_;
    if (handOff_)
        handOff_->cancel();
    running_ = false;
    failure_ = nullptr;
}

bool SteppedSearch::typed(const QString& text, const QString& filter)
{
    if (text.isEmpty()) {
        stop();
        list_.close();
        return false;
    }
    start(filter);
    return true;
}

void SteppedSearch::queueStep()
{
    // The rest handed over: its answer ends the search.
    if (handOffPending())
        return;
    QTimer::singleShot(0, this, [this, generation = generation_] {
        if (generation != generation_ || !running_)
            return;
        try {
            if (step())
                install();
            else
                queueStep();
        } catch (const std::exception& e) {
            reportFailure(e);
        }
    });
}

// Called inside the handler of the failure.
void SteppedSearch::reportFailure(const std::exception& e)
{
    running_ = false;
    failure_ = std::current_exception();
    const auto* db = dynamic_cast<const DbError*>(&e);
    emit failed(db ? db->message() : QString::fromUtf8(e.what()));
}

bool SteppedSearch::step()
{
    if (!range_.query.isEmpty())
        return rangeStep();
    Dataset& l = list_;
    QElapsedTimer clock;
    clock.start();
    QVariant upTo;
    if (!after_.isNull() && l.fields_[l.keyIndex_]->type() == FieldType::Integer && readKeyBounds()) {
        // Past the first slice its end is worked out from the keys instead
        // of asked: one statement a slice (a round trip on a server). The
        // last is left open, so that rows added meanwhile are read too.
        const qlonglong past = after_.toLongLong();
        const qlonglong reach = descending_ ? past - sliceRows_ : past + sliceRows_;
        if (descending_ ? reach > firstKey_ : reach < lastKey_)
            upTo = QVariant(reach);
    } else {
        const QString key = l.conn_->quote(l.fields_[l.keyIndex_]->name());
        const QString past = after_.isNull() ? QString()
                                             : QStringLiteral(" WHERE %1 %2 ?").arg(key, descending_ ? QStringLiteral("<") : QStringLiteral(">"));
        QVariantList params;
        if (!after_.isNull())
            params << after_;
        params << sliceRows_ - 1;
        upTo = l.conn_->scalar(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %1%4 LIMIT 1 OFFSET ?")
                                   .arg(key, l.conn_->quote(l.table_->name), past, descending_ ? QStringLiteral(" DESC") : QString()),
                               params);
    }
    const int wanted = Dataset::searchWanted() - static_cast<int>(keys_.size());
    std::vector<QVariant> found = readRange(plain_, upTo, wanted);
    // A slice that found all it wanted stopped early: it tells nothing of
    // what a whole slice costs, so it grows none.
    const bool stoppedEarly = static_cast<int>(found.size()) >= wanted;
    for (QVariant& k : found)
        keys_.push_back(std::move(k));
    scanned_ += sliceRows_;

    const double ms = std::max(0.1, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    const double scaled = sliceRows_ * std::clamp(SliceTargetMs / ms, 0.25, stoppedEarly ? 1.0 : 2.0);
    sliceRows_ = std::clamp(static_cast<int>(scaled), MinSliceRows, MaxSliceRows);

    if (static_cast<int>(keys_.size()) >= Dataset::searchWanted() || upTo.isNull())
        return true;
    after_ = upTo;
    // The table's first rows held too few: as the list's own read does, ask
    // the index, when it narrows the text down, for the rest. A character or
    // two that none of the first slices' rows held is asked of it at once:
    // that rare, the index finds it sooner than more slices (a letter no
    // item holds). A longer text may be held only further on, by many rows
    // (the digits of a barcode grow with the items), which the slices find.
    const bool noneYet = keys_.empty() && scanned_ >= NoneBeforeIndexRows && onlyShortTexts(plain_);
    if (searchable_ && !indexChecked_ && (scanned_ >= Dataset::searchScanAhead() || noneYet)) {
        l.sparse_ = plain_;
        l.sparseDescending_ = descending_;
        return readByIndex();
    }
    return false;
}

bool SteppedSearch::readByIndex()
{
    indexChecked_ = true;
    // An engine that weighs a search by itself (it counts nothing first) is
    // handed the rest in one statement even where the condition is the
    // plain one: its planner takes the index where the text is rare.
    const bool weighs = list_.conn_->dialect().searchProbeSql(*list_.table_, QString()).isEmpty();
    // The server works on it while keys are typed, and the next key stops
    // it; the rows come when they come.
    if (weighs && sendRest(list_.conditionFor(filter_, Dataset::SearchIndex::Narrow)))
        return false;
    // Cut short, what it read may be part of what it would have: the slices
    // go on instead.
    const StatementBound bound(*list_.conn_, IndexBoundMs);
    std::vector<QVariant> found;
    try {
        const SqlCondition narrowed = list_.conditionFor(filter_, Dataset::SearchIndex::Narrow);
        if (narrowed.sql == plain_.sql && !weighs)
            return false;
        found = readRange(narrowed, QVariant(), Dataset::searchWanted() - static_cast<int>(keys_.size()));
    } catch (const DbError&) {
        if (!bound.exceeded())
            throw;
    }
    if (bound.exceeded())
        return false;
    for (QVariant& k : found)
        keys_.push_back(std::move(k));
    return true;
}

bool SteppedSearch::sendRest(const SqlCondition& condition)
{
    if (!handOff_) {
        handOff_ = std::make_unique<SentQuery>();
        connect(handOff_.get(), &SentQuery::answered, this, &SteppedSearch::handedOver);
    }
    QVariantList params;
    const QString sql = rangeSql(condition, QVariant(), Dataset::searchWanted() - static_cast<int>(keys_.size()), &params);
    return handOff_->send(*list_.conn_, sql, params);
}

bool SteppedSearch::handOffPending() const
{
    return handOff_ && handOff_->pending();
}

void SteppedSearch::handedOver()
{
    // Taken meanwhile by finish(), or dropped by a newer search.
    if (!running_ || !handOffPending())
        return;
    try {
        appendKeys(keys_, handOff_->take(), list_.fields_[list_.keyIndex_]->type());
        install();
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

bool SteppedSearch::readKeyBounds()
{
    if (!boundsRead_) {
        const Dataset& l = list_;
        QVariantList bounds;
        const QString key = l.conn_->quote(l.fields_[l.keyIndex_]->name());
        const QString table = l.conn_->quote(l.table_->name);
        l.conn_->readRows(QStringLiteral("SELECT (SELECT MIN(%1) FROM %2), (SELECT MAX(%1) FROM %2)").arg(key, table), {}, 2,
                          [&bounds](std::vector<QVariant>& v) { bounds << v[0] << v[1]; });
        boundsRead_ = true;
        hasKeys_ = bounds.size() == 2 && !bounds[0].isNull();
        firstKey_ = hasKeys_ ? bounds[0].toLongLong() : 0;
        lastKey_ = hasKeys_ ? bounds[1].toLongLong() : 0;
    }
    return hasKeys_;
}

Dialect::RangeQuery SteppedSearch::rangeQueryFor(const QString& filter) const
{
    const Dataset& l = list_;
    if (l.fields_[l.keyIndex_]->type() != FieldType::Integer || !l.conn_->searchIndexReady(*l.table_))
        return {};
    const Dialect& dialect = l.conn_->dialect();
    return indexQueryOf(
        filter,
        [&](const QString& field, const QString& text) -> Dialect::RangeQuery {
            int i = l.fieldIndex_.value(field.toLower(), -1);
            if (i < 0)
                i = l.fieldIndex_.value(field.trimmed().toLower(), -1);
            if (i < 0 || i >= l.dataFieldCount_ || l.fields_[i]->kind() != FieldKind::Data
                || !l.table_->searchColumns.contains(l.fields_[i]->name(), Qt::CaseInsensitive))
                return {};
            const QString& column = l.fields_[i]->name();
            return dialect.searchRangeQuery(*l.table_, column, SearchNarrowing::cheapestPart(*l.conn_, *l.table_, column, text));
        },
        dialect);
}

// The index's rows past the last key read, up to a range of keys sized to
// take a few milliseconds, each checked with the search's own condition in
// the same statement: the condition decides, so the rows are the plain
// search's, and the index only spares reading the rows that cannot pass.
bool SteppedSearch::rangeStep()
{
    Dataset& l = list_;
    QElapsedTimer clock;
    clock.start();
    const qlonglong past = after_.isNull() ? (descending_ ? lastKey_ + 1 : firstKey_ - 1) : after_.toLongLong();
    const qlonglong reach = descending_ ? past - rangeKeys_ : past + rangeKeys_;
    // The last range is left open, so that rows added meanwhile are read too.
    const bool bounded = descending_ ? reach > firstKey_ : reach < lastKey_;
    const QString key = l.conn_->quote(l.fields_[l.keyIndex_]->name());
    const QString table = l.conn_->quote(l.table_->name);
    const QString passes = plain_.sql.isEmpty()
        ? QStringLiteral("%1.%2 IS NOT NULL").arg(table, key)
        : QStringLiteral("CASE WHEN %1.%2 IS NOT NULL AND %3 THEN 1 ELSE 0 END").arg(table, key, plain_.sql);
    QVariantList params = plain_.params;
    params << range_.query << past;
    if (bounded)
        params << reach;
    const int wanted = Dataset::searchWanted() - static_cast<int>(keys_.size());
    const int candidates = std::clamp(2 * wanted, MinRangeCandidates, RangeCandidates);
    params << candidates;
    struct Candidate {
        qlonglong key;
        bool passes;
    };
    std::vector<Candidate> read;
    read.reserve(static_cast<size_t>(candidates));
    l.conn_->readRows(QStringLiteral("SELECT c.search_key, %1 FROM (%2) c LEFT JOIN %3 ON %3.%4 = c.search_key")
                          .arg(passes, l.conn_->dialect().searchRangeSql(*l.table_, range_.index, descending_, bounded), table, key),
                      params, 2, [&read](std::vector<QVariant>& v) {
                          read.push_back({v[0].toLongLong(), v[1].toInt() != 0});
                      });
    std::sort(read.begin(), read.end(), [this](const Candidate& a, const Candidate& b) {
        return descending_ ? a.key > b.key : a.key < b.key;
    });
    const FieldType keyType = l.fields_[l.keyIndex_]->type();
    for (const Candidate& c : read) {
        if (!c.passes)
            continue;
        QVariant k(c.key);
        keys_.push_back(takeFieldValue(keyType, k));
        if (static_cast<int>(keys_.size()) >= Dataset::searchWanted())
            return true;
    }
    // Handed as many as it may: the range is read to its last candidate.
    const bool cut = static_cast<int>(read.size()) >= candidates;
    const double ms = std::max(0.05, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    const double scaled = static_cast<double>(rangeKeys_) * std::clamp(SliceTargetMs / ms, 0.25, cut ? 1.0 : RangeGrowth);
    rangeKeys_ = std::max(MinRangeKeys, static_cast<qlonglong>(std::min(scaled, 4e15)));
    if (cut) {
        after_ = QVariant(read.back().key);
        return false;
    }
    if (!bounded)
        return true;
    after_ = QVariant(reach);
    return false;
}

std::vector<QVariant> SteppedSearch::readRange(const SqlCondition& condition, const QVariant& upTo, int limit) const
{
    QVariantList params;
    const QString sql = rangeSql(condition, upTo, limit, &params);
    return list_.readKeys(sql, params);
}

// The keys past the last one read, up to `upTo` (null: the table's end).
QString SteppedSearch::rangeSql(const SqlCondition& condition, const QVariant& upTo, int limit, QVariantList* params) const
{
    const Dataset& l = list_;
    const QString key = l.conn_->quote(l.fields_[l.keyIndex_]->name());
    QStringList parts;
    if (!after_.isNull()) {
        parts << key + (descending_ ? QStringLiteral(" < ?") : QStringLiteral(" > ?"));
        *params << after_;
    }
    if (!upTo.isNull()) {
        parts << key + (descending_ ? QStringLiteral(" >= ?") : QStringLiteral(" <= ?"));
        *params << upTo;
    }
    if (!condition.sql.isEmpty()) {
        parts << condition.sql;
        *params << condition.params;
    }
    *params << limit;
    const QString where = parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    return QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT ?").arg(key, l.conn_->quote(l.table_->name), where, l.orderSql());
}

void SteppedSearch::install()
{
    running_ = false;
    list_.showSearched(filter_, std::move(keys_), plain_, !fromFirst_);
    keys_.clear();
    emit done();
}
