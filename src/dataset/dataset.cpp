#include "dataset.h"

#include "dbfailure.h"
#include "rowcheck.h"
#include "textfold.h"
#include "typedinput.h"

#include "filter.h"

#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

constexpr int PageSize = 100;
constexpr int MaxLoadedRows = 20000;
// Keys read at a time from a large selection.
constexpr int WindowRows = 2000;
// A large selection's first window is what a grid shows, a few screens of
// it: a text typed into a search list over a large table stops at the first
// rows that match instead of reading on for the first two thousand, which
// for a text one item in a hundred holds is most of the table.
constexpr int FirstWindowRows = 100;
// Rows read in key order before a search asks its index: a text that many
// rows hold fills the first window from them, and asking the index how many
// rows hold a common text is what costs most.
constexpr int ScanAheadRows = 10000;
// How long a search read whole stands for its narrower ones (see fetch).
constexpr qint64 WholeKeptMs = 5000;

// A contains-pattern ("%text%", the text plain) whose text a trigram
// index finds: three characters or more. Counted in code points, as the
// index cuts them: two characters beyond the first 65 536 are four units.
bool isTrigramText(const QString& pattern)
{
    qsizetype characters = 0;
    for (qsizetype i = 0; i < pattern.size() && characters < 5; ++i)
        if (!pattern.at(i).isLowSurrogate())
            ++characters;
    return characters >= 5;
}

// An engine whose indexes serve a search of any length without a count of
// what they find first (PostgreSQL, which weighs the search from its
// statistics).
bool weighsSearch(const Dialect& dialect, const TableDef& table, const QString& column)
{
    return dialect.searchProbeSql(table, column).isEmpty() && !dialect.characterCandidatesSql(table, column).isEmpty();
}

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    // The types a row holds, compared as QVariant compares them, without its
    // general path (a stored row is compared field by field).
    if (a.typeId() == b.typeId()) {
        switch (a.typeId()) {
        case QMetaType::LongLong: return *static_cast<const qlonglong*>(a.constData()) == *static_cast<const qlonglong*>(b.constData());
        case QMetaType::Double: return *static_cast<const double*>(a.constData()) == *static_cast<const double*>(b.constData());
        case QMetaType::QString: return *static_cast<const QString*>(a.constData()) == *static_cast<const QString*>(b.constData());
        default: break;
        }
    }
    return a == b;
}

QString keyText(const QVariant& v)
{
    return v.toString();
}

FieldType typeOfMeta(int metaType)
{
    switch (metaType) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::Bool: return FieldType::Bool;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Blob;
    default: return FieldType::Text;
    }
}

} // namespace

// ---------------------------------------------------------------- Field

QVariant Field::value() const
{
    return ds_->fieldValue(index_);
}

bool Field::isNull() const
{
    const QVariant v = value();
    return v.isNull() || !v.isValid();
}

double Field::asDouble() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    return v.toDouble();
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(std::nearbyint(v.toDouble()));
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? n : static_cast<qint64>(std::nearbyint(v.toString().trimmed().toDouble()));
    }
    return v.toLongLong();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default: return v.toString();
    }
}

bool Field::asBool() const
{
    const QVariant v = value();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString)
        return toFieldValue(FieldType::Bool, v).toBool();
    return v.toBool();
}

QDate Field::asDate() const
{
    return toFieldValue(FieldType::Date, value()).toDate();
}

QDateTime Field::asDateTime() const
{
    return toFieldValue(FieldType::DateTime, value()).toDateTime();
}

void Field::setValue(const QVariant& v)
{
    ds_->setFieldValue(index_, v);
}

int Field::maxLength() const
{
    return ds_->columnWidth(index_);
}

// ---------------------------------------------------------------- Dataset

Dataset::Dataset(Connection* connection, QString name, QObject* parent)
    : QObject(parent), conn_(connection), name_(std::move(name))
{
    setObjectName(name_);
}

Dataset::~Dataset()
{
    if (master_) {
        auto& d = master_->details_;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    for (Dataset* d : details_)
        d->master_ = nullptr;
}

void Dataset::setConnection(Connection* c)
{
    close();
    builtFor_ = nullptr;
    conn_ = c;
}

void Dataset::setTableName(const QString& table)
{
    close();
    builtFor_ = nullptr;
    tableName_ = table;
    querySql_.clear();
    queryParams_.clear();
}

void Dataset::setQuery(const QString& selectSql, const QVariantList& params)
{
    close();
    builtFor_ = nullptr;
    querySql_ = selectSql;
    queryParams_ = params;
    tableName_.clear();
}

void Dataset::setOrder(const QString& order)
{
    if (order_ == order)
        return;
    order_ = order;
    headUnread_ = false;
    if (isActive())
        refresh();
}

void Dataset::setFilter(const QString& filter)
{
    if (filter_ == filter)
        return;
    // A wrong filter must fail before the dataset changes.
    if (isActive() && filtered_) {
        const QString old = filter_;
        filter_ = filter;
        try {
            checkBrowseMode();
            headUnread_ = false;
            fetch();
        } catch (...) {
            filter_ = old;
            throw;
        }
        setCurrent(isEmpty() ? -1 : 0, true);
        emitReset();
    } else {
        filter_ = filter;
    }
}

void Dataset::setFiltered(bool on)
{
    if (filtered_ == on)
        return;
    filtered_ = on;
    if (isActive() && !filter_.trimmed().isEmpty()) {
        checkBrowseMode();
        headUnread_ = false;
        fetch();
        setCurrent(isEmpty() ? -1 : 0, true);
        emitReset();
    }
}

void Dataset::setMaster(Dataset* master, const QString& detailField, const QString& masterField)
{
    if (master_) {
        auto& d = master_->details_;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    master_ = master;
    detailField_ = detailField;
    masterField_ = masterField;
    if (master_)
        master_->details_.push_back(this);
}

void Dataset::addCalculatedField(const QString& name, FieldType type)
{
    if (isActive())
        throw DbError(QStringLiteral("%1: fields can be added only while the dataset is closed.").arg(name_));
    extras_.push_back({name, type, FieldKind::Calculated, {}, nullptr, {}, {}, {}});
    builtFor_ = nullptr;
}

void Dataset::addLookupField(const QString& name, FieldType type, const QString& keyField,
                             Dataset* lookupDataset, const QString& lookupKeyField,
                             const QString& resultField)
{
    if (isActive())
        throw DbError(QStringLiteral("%1: fields can be added only while the dataset is closed.").arg(name_));
    extras_.push_back({name, type, FieldKind::Lookup, keyField, lookupDataset, lookupKeyField, resultField, {}});
    builtFor_ = nullptr;
}

void Dataset::addLookupField(const QString& name, FieldType type, const QString& keyField, LookupRead read)
{
    if (isActive())
        throw DbError(QStringLiteral("%1: fields can be added only while the dataset is closed.").arg(name_));
    extras_.push_back({name, type, FieldKind::Lookup, keyField, nullptr, {}, {}, std::move(read)});
    builtFor_ = nullptr;
}

void Dataset::onFieldChange(const QString& field, FieldEvent e)
{
    pendingFieldChange_[field.toLower()].push_back(std::move(e));
    // Fields already made (open, or kept while closed) take it now.
    if (Field* f = findField(field))
        fieldChange_[f->index()].push_back(pendingFieldChange_[field.toLower()].back());
}

void Dataset::buildFields()
{
    fields_.clear();
    fieldIndex_.clear();
    spelledIndex_.clear();
    columnsSql_.clear();
    lookups_.clear();
    fieldChange_.clear();
    keyIndex_ = -1;
    table_ = nullptr;

    auto addField = [this](const QString& n, FieldType t, FieldKind k) {
        const int i = static_cast<int>(fields_.size());
        fields_.push_back(std::make_unique<Field>(this, i, n, t, k));
        fieldIndex_.insert(n.toLower(), i);
    };

    if (querySql_.isEmpty()) {
        table_ = &conn_->table(tableName_);
        for (const ColumnDef& c : table_->columns)
            addField(c.name, c.type, FieldKind::Data);
        keyed_ = !table_->key.isEmpty();
        if (keyed_)
            keyIndex_ = fieldIndex_.value(table_->key.toLower(), -1);
        keyed_ = keyIndex_ >= 0;
    } else {
        QSqlQuery& q = conn_->exec(QStringLiteral("SELECT * FROM (%1) q WHERE 1=0").arg(querySql_), queryParams_);
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            addField(rec.fieldName(i), typeOfMeta(rec.field(i).metaType().id()), FieldKind::Data);
        q.finish();
        keyed_ = false;
    }
    dataFieldCount_ = static_cast<int>(fields_.size());

    for (const ExtraDef& e : extras_) {
        if (fieldIndex_.contains(e.name.toLower())) {
            // A lookup or calculated field may shadow a stored column of the
            // same name; the defined field wins, as the screens expect.
            const int i = fieldIndex_.value(e.name.toLower());
            fields_[i] = std::make_unique<Field>(this, i, fields_[i]->name(), e.type, e.kind);
        } else {
            addField(e.name, e.type, e.kind);
        }
    }
    for (const ExtraDef& e : extras_) {
        if (e.kind != FieldKind::Lookup)
            continue;
        const int key = fieldIndex_.value(e.keyField.toLower(), -1);
        if (key < 0)
            throw DbError(QStringLiteral("%1: Field '%2' not found").arg(name_, e.keyField));
        lookups_.push_back({fieldIndex_.value(e.name.toLower()), key, e.lookupDataset, e.lookupKey, e.result, e.read});
    }
    for (auto it = pendingFieldChange_.cbegin(); it != pendingFieldChange_.cend(); ++it) {
        const int i = fieldIndex_.value(it.key(), -1);
        if (i >= 0)
            fieldChange_[i] = it.value();
    }
    // What every store checks, found once.
    textColumns_.clear();
    amountFields_.clear();
    for (int i = 0; i < dataFieldCount_; ++i) {
        if (const int width = columnWidth(i); width > 0)
            textColumns_.push_back({i, width});
        if (fields_[i]->type() == FieldType::Float && fields_[i]->kind() == FieldKind::Data)
            amountFields_.push_back(i);
    }
    builtFor_ = table_;
    builtCatalog_ = conn_->catalog().changes();
}

// A table's fields are made once and kept while nothing they are made from
// changes: a list reopened to show what changed keeps them.
bool Dataset::fieldsCurrent() const
{
    return builtFor_ && querySql_.isEmpty() && builtCatalog_ == conn_->catalog().changes()
        && conn_->catalog().table(tableName_) == builtFor_;
}

// The table, or the query as a table named q.
QString Dataset::fromSql() const
{
    return querySql_.isEmpty() ? conn_->quote(table_->name) : QStringLiteral("(%1) q").arg(querySql_);
}

QString Dataset::columnsSql() const
{
    if (columnsSql_.isEmpty()) {
        QStringList cols;
        for (int i = 0; i < dataFieldCount_; ++i)
            cols << conn_->quote(fields_[i]->name());
        columnsSql_ = cols.join(QStringLiteral(", "));
    }
    return columnsSql_;
}

SqlCondition Dataset::whereCondition(SearchIndex index, bool* indexWouldServe) const
{
    SqlCondition where;
    if (filtered_ && !filter_.trimmed().isEmpty()) {
        const auto resolve = [this, index, indexWouldServe](const QString& n) -> std::optional<FilterColumn> {
            const int i = fieldIndex_.value(n.toLower(), -1);
            if (i < 0 || i >= dataFieldCount_ || fields_[i]->kind() != FieldKind::Data)
                return std::nullopt;
            FilterColumn c{conn_->quote(fields_[i]->name()), fields_[i]->type(), {}};
            c.indexed = index == SearchIndex::Narrow;
            if (table_ && table_->searchColumns.contains(fields_[i]->name(), Qt::CaseInsensitive)) {
                if (index == SearchIndex::Narrow)
                    c.searchSql = [this, column = fields_[i]->name()](const QString& pattern) { return narrowingSql(column, pattern); };
                else if (conn_->searchIndexReady(*table_) || weighsSearch(conn_->dialect(), *table_, fields_[i]->name()))
                    c.searchSql = [this, indexWouldServe, column = fields_[i]->name()](const QString& pattern) {
                        if (indexWouldServe
                            && (isTrigramText(pattern) || weighsSearch(conn_->dialect(), *table_, column)
                                || !conn_->dialect().characterProbeSql(*table_, column).isEmpty()))
                            *indexWouldServe = true;
                        return QString();
                    };
            }
            return c;
        };
        where = compileFilter(filter_, resolve, conn_->dialect());
        if (!where.sql.isEmpty())
            where.sql = QLatin1Char('(') + where.sql + QLatin1Char(')');
    }
    if (master_) {
        const int i = fieldIndex_.value(detailField_.toLower(), -1);
        if (i < 0)
            throw DbError(QStringLiteral("%1: Field '%2' not found").arg(name_, detailField_));
        const QString cond = linkValue_.isNull() ? QStringLiteral("1=0")
                                                 : conn_->quote(fields_[i]->name()) + QStringLiteral(" = ?");
        where.sql = where.sql.isEmpty() ? cond : where.sql + QStringLiteral(" AND ") + cond;
        if (!linkValue_.isNull())
            where.params << conn_->dialect().toDatabase(fields_[i]->type(), linkValue_);
    }
    return where;
}

QString Dataset::orderSql(bool reversed) const
{
    QStringList parts;
    bool hasKey = false;
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    for (QString item : order_.split(separators, Qt::SkipEmptyParts)) {
        item = item.trimmed();
        bool desc = false;
        if (item.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive)) {
            desc = true;
            item.chop(5);
        } else if (item.endsWith(QStringLiteral(" ASC"), Qt::CaseInsensitive)) {
            item.chop(4);
        }
        item = item.trimmed();
        if (item.startsWith(QLatin1Char('[')) && item.endsWith(QLatin1Char(']')))
            item = item.mid(1, item.size() - 2);
        const int i = fieldIndex_.value(item.toLower(), -1);
        if (i < 0 || i >= dataFieldCount_)
            throw DbError(QStringLiteral("%1: Field '%2' not found").arg(name_, item));
        if (i == keyIndex_)
            hasKey = true;
        parts << conn_->quote(fields_[i]->name()) + (desc != reversed ? QStringLiteral(" DESC") : QString());
    }
    // Rows that sort equal keep their stored order.
    if (keyed_ && !hasKey)
        parts << conn_->quote(fields_[keyIndex_]->name()) + (reversed ? QStringLiteral(" DESC") : QString());
    return parts.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

void Dataset::fetch()
{
    // The lines of no document (a master without a row, or with a new one)
    // are none: no statement needed to know it.
    if (master_ && linkValue_.isNull()) {
        setAllRows({}, {});
        return;
    }
    bool descendingKeys = false;
    if (headUnread_ && keyed_ && orderedByKeyOnly(&descendingKeys)) {
        readTail();
        return;
    }
    std::vector<QVariant> keys;
    std::vector<std::unique_ptr<Record>> rows;
    if (keyed_ && conn_->params().type != ConnectionParams::Type::Odbc) {
        // One window more than fits tells a large selection, which is read
        // window by window and counted only when its size is asked for: a
        // grid shows the first window without it.
        const int wanted = FirstWindowRows + 1;
        // A search the index would serve, in key order, looks first among
        // the table's first rows in key order, without the index: what it
        // finds there is what the whole search finds first. Only when they
        // hold fewer rows than wanted, and the table has more, is the index
        // asked.
        bool searchable = false;
        bool descending = false;
        SqlCondition plain = whereCondition(SearchIndex::Skip, &searchable);
        const SqlCondition asked = plain;
        const bool picked = pickAmongWhole(plain, &keys);
        bool found = picked;
        if (!found && searchable && orderedByKeyOnly(&descending) && !(descending == sparseDescending_ && narrowerThan(plain, sparse_))) {
            const QString key = conn_->quote(fields_[keyIndex_]->name());
            const QString table = conn_->quote(table_->name);
            const QVariant bound = conn_->scalar(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1%3 LIMIT 1 OFFSET ?")
                                                     .arg(key, table, descending ? QStringLiteral(" DESC") : QString()),
                                                 {ScanAheadRows - 1});
            if (!bound.isNull()) {
                const QString within = key + (descending ? QStringLiteral(" >= ?") : QStringLiteral(" <= ?"));
                plain.sql = plain.sql.isEmpty() ? within : within + QStringLiteral(" AND ") + plain.sql;
                plain.params.prepend(bound);
            }
            plain.params << wanted;
            keys = readKeys(QStringLiteral("SELECT %1 FROM %2 WHERE %3%4 LIMIT ?").arg(key, table, plain.sql, orderSql()),
                            plain.params);
            found = bound.isNull() || static_cast<int>(keys.size()) >= wanted;
            if (!found) {
                keys.clear();
                sparse_ = asked;
                sparseDescending_ = descending;
            }
        }
        // Rows the table's first rows held are read anew too.
        const bool readAnew = !picked;
        if (!found)
            keys = selectKeys(false, wanted, 0);
        installKeys(std::move(keys), asked, readAnew);
        return;
    } else {
        // Every selected key, or of a table without one every row, at once.
        const SqlCondition where = whereCondition();
        const QString from = fromSql();
        const QString whereSql = where.clause();
        if (keyed_) {
            keys = readKeys(QStringLiteral("SELECT %1 FROM %2%3%4")
                                .arg(conn_->quote(fields_[keyIndex_]->name()), from, whereSql, orderSql()),
                            where.params);
            rows.resize(keys.size());
        } else {
            // The query's own parameters come first: its text stands before the filter's.
            conn_->readRows(QStringLiteral("SELECT %1 FROM %2%3%4").arg(columnsSql(), from, whereSql, orderSql()),
                            queryParams_ + where.params, dataFieldCount_, [&](std::vector<QVariant>& v) {
                                rows.push_back(recordFromValues(v));
                                keys.push_back(QVariant(static_cast<qlonglong>(keys.size())));
                            });
        }
    }
    const int loaded = keyed_ ? 0 : static_cast<int>(rows.size());
    setAllRows(std::move(keys), std::move(rows));
    loaded_ = loaded;
}

void Dataset::installKeys(std::vector<QVariant> keys, const SqlCondition& asked, bool readAnew)
{
    // A filtered selection read whole: the next key typed selects among
    // its keys. One cut at its first rows in key order: the next key typed
    // selects among those, and reads on past the last of them. Kept a few
    // seconds only, so that rows other workstations change show by the next
    // pause in the typing.
    const bool searched = !asked.sql.isEmpty() && filtered_;
    const bool whole = static_cast<int>(keys.size()) <= FirstWindowRows && searched;
    bool descending = false;
    const bool cut = searched && !whole && keyed_ && orderedByKeyOnly(&descending);
    whole_ = whole || cut ? asked : SqlCondition();
    wholeKeys_ = whole || cut ? keys : std::vector<QVariant>();
    wholeCut_ = cut;
    wholeDescending_ = descending;
    if ((whole || cut) && readAnew)
        wholeAtMs_ = steadyMs();
    if (static_cast<int>(keys.size()) > FirstWindowRows) {
        keys.pop_back();
        setAllRows({}, {});
        count_ = FirstWindowRows;
        countKnown_ = false;
        windowRows_ = WindowRows;
        firstWindowRows_ = FirstWindowRows;
        windows_[0] = std::make_unique<Window>();
        windows_[0]->rows.resize(keys.size());
        windows_[0]->keys = std::move(keys);
        loaded_ = 0;
        return;
    }
    std::vector<std::unique_ptr<Record>> rows(keys.size());
    setAllRows(std::move(keys), std::move(rows));
}

bool Dataset::wholeServes(const SqlCondition& plain) const
{
    return readOnly_ && !whole_.sql.isEmpty() && steadyMs() - wholeAtMs_ <= WholeKeptMs && surelyWithin(plain, whole_);
}

bool Dataset::pickAmongWhole(const SqlCondition& plain, std::vector<QVariant>* keys) const
{
    if (wholeCut_ || !wholeServes(plain))
        return false;
    *keys = keysAmongWhole(plain);
    return true;
}

// No row before the first of a cut selection's rows holds its text, nor
// one between them that is not among them: a narrower text's rows up to
// its last are among them.
bool Dataset::pickAmongFirst(const SqlCondition& plain, bool descending, std::vector<QVariant>* keys, QVariant* past) const
{
    if (!wholeCut_ || wholeDescending_ != descending || wholeKeys_.empty() || !wholeServes(plain))
        return false;
    *keys = keysAmongWhole(plain);
    *past = wholeKeys_.back();
    return true;
}

SqlCondition Dataset::conditionFor(const QString& filter, SearchIndex index, bool* indexWouldServe)
{
    const QString own = filter_;
    const bool ownFiltered = filtered_;
    filter_ = filter;
    filtered_ = true;
    const auto restore = qScopeGuard([&] {
        filter_ = own;
        filtered_ = ownFiltered;
    });
    return whereCondition(index, indexWouldServe);
}

void Dataset::showSearched(const QString& filter, std::vector<QVariant> keys, const SqlCondition& asked, bool readAnew)
{
    if (isActive())
        checkBrowseMode();
    filter_ = filter;
    filtered_ = true;
    headUnread_ = false;
    installKeys(std::move(keys), asked, readAnew);
    showFromFirst();
}

int Dataset::searchWanted() { return FirstWindowRows + 1; }
int Dataset::searchScanAhead() { return ScanAheadRows; }

void Dataset::setAllRows(std::vector<QVariant> keys, std::vector<std::unique_ptr<Record>> rows)
{
    wholeReadAt_ = -1;
    windows_.clear();
    auto all = std::make_unique<Window>();
    all->keys = std::move(keys);
    all->rows = std::move(rows);
    count_ = static_cast<int>(all->keys.size());
    countKnown_ = true;
    windows_.push_back(std::move(all));
    windowRows_ = 0;
    firstWindowRows_ = 0;
    keyPosValid_ = false;
    loaded_ = 0;
    headUnread_ = false;
}

// The last rows alone, positions counted from the first of them: going to
// the end of a large list (a new document's list) then costs what going to
// its start does, whatever the list's length.
void Dataset::readTail()
{
    std::vector<QVariant> keys = selectKeys(true, FirstWindowRows + 1, 0);
    const bool more = static_cast<int>(keys.size()) > FirstWindowRows;
    if (more)
        keys.pop_back();
    std::reverse(keys.begin(), keys.end());
    std::vector<std::unique_ptr<Record>> rows(keys.size());
    setAllRows(std::move(keys), std::move(rows));
    if (more) {
        countKnown_ = false;
        headUnread_ = true;
    }
}

// A row before the last ones is wanted, or the size: the selection is
// counted and laid out from its start; the rows held keep their places at
// its end and the cursor its row.
void Dataset::countHead()
{
    const QVariant current = cur_ >= 0 && cur_ < count_ ? keyAt(cur_) : QVariant();
    Window tail = std::move(*windows_[0]);
    const int held = count_;
    headUnread_ = false;
    const int count = countSelection();
    if (count <= FirstWindowRows) {
        fetch();
    } else {
        windows_.clear();
        windowRows_ = WindowRows;
        firstWindowRows_ = FirstWindowRows;
        count_ = count;
        countKnown_ = true;
        windows_.resize(static_cast<size_t>(windowOfRow(count_ - 1) + 1));
        keyPosValid_ = false;
        loaded_ = 0;
        const int shift = std::max(0, count_ - held);
        if (cur_ >= 0)
            cur_ += shift;
        if (insertFrom_ >= 0)
            insertFrom_ += shift;
        for (int i = 0; i < held && shift + i < count_; ++i) {
            auto& rec = tail.rows[static_cast<size_t>(i)];
            if (rec && sameValue(keyAt(shift + i), tail.keys[static_cast<size_t>(i)]) && !rowAt(shift + i)) {
                rowAt(shift + i) = std::move(rec);
                ++loaded_;
            }
        }
    }
    // Rows added or removed meanwhile moved the cursor's row.
    if (!current.isNull() && (cur_ < 0 || cur_ >= count_ || !sameValue(keyAt(cur_), current))) {
        const int row = findKey(current);
        cur_ = row >= 0 ? row : (count_ == 0 ? -1 : std::clamp(cur_, 0, count_ - 1));
    }
    if (cur_ >= 0)
        ensureLoaded(cur_, 1);
    emitReset();
}

// Keys of the selection in the dataset's order (or the reverse), limit from offset.
std::vector<QVariant> Dataset::selectKeys(bool reversed, int limit, int offset) const
{
    const SqlCondition where = whereCondition();
    const QString whereSql = where.clause();
    QVariantList params = where.params;
    params << limit << offset;
    return readKeys(QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT ? OFFSET ?")
                        .arg(conn_->quote(fields_[keyIndex_]->name()), conn_->quote(table_->name), whereSql,
                             orderSql(reversed)),
                    params);
}

std::vector<QVariant> Dataset::readKeys(const QString& sql, const QVariantList& params) const
{
    std::vector<QVariant> keys;
    keys.reserve(FirstWindowRows + 1);
    const FieldType kt = fields_[keyIndex_]->type();
    conn_->readRows(sql, params, 1, [&keys, kt](std::vector<QVariant>& v) {
        keys.push_back(takeFieldValue(kt, v[0]));
    });
    return keys;
}

// Whether a filter selects no more rows than an earlier one: the same
// condition, each text it looks for holding the earlier one's (a longer text
// typed into a search box). Only ever used to skip work that would find
// nothing, so a filter wrongly taken for narrower costs time, never rows.
bool Dataset::narrowerThan(const SqlCondition& now, const SqlCondition& before)
{
    if (before.sql.isEmpty() || now.sql != before.sql || now.params.size() != before.params.size())
        return false;
    for (qsizetype i = 0; i < now.params.size(); ++i) {
        const QVariant& a = now.params.at(i);
        const QVariant& b = before.params.at(i);
        if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
            const QString earlier = b.toString();
            const QStringView inner = earlier.size() >= 2 && earlier.startsWith(u'%') && earlier.endsWith(u'%')
                ? QStringView(earlier).mid(1, earlier.size() - 2)
                : QStringView(earlier);
            if (!a.toString().contains(inner))
                return false;
        } else if (a != b) {
            return false;
        }
    }
    return true;
}

// Whether every row the condition now selects was selected before: the
// same condition, the texts it looks for unchanged or, where a contains-text
// was plain before (no wildcard or escape), held in the new one. Negations
// turn that around, so a condition with one is never taken for narrower.
bool Dataset::surelyWithin(const SqlCondition& now, const SqlCondition& before)
{
    if (before.sql.isEmpty() || now.sql != before.sql || now.params.size() != before.params.size())
        return false;
    static const QRegularExpression negation(QStringLiteral("\\bNOT\\b|<>|!="), QRegularExpression::CaseInsensitiveOption);
    if (now.sql.contains(negation))
        return false;
    // The same selection again is a refresh: read anew.
    bool narrower = false;
    for (qsizetype i = 0; i < now.params.size(); ++i) {
        const QVariant& a = now.params.at(i);
        const QVariant& b = before.params.at(i);
        if (a == b)
            continue;
        narrower = true;
        if (a.typeId() != QMetaType::QString || b.typeId() != QMetaType::QString)
            return false;
        const QString earlier = b.toString();
        const QString later = a.toString();
        const auto contains = [](const QString& p) { return p.size() >= 2 && p.startsWith(u'%') && p.endsWith(u'%'); };
        if (!contains(earlier) || !contains(later))
            return false;
        const QStringView inner = QStringView(earlier).mid(1, earlier.size() - 2);
        for (const QChar c : inner)
            if (c == u'%' || c == u'_' || c == u'\\')
                return false;
        if (!QStringView(later).mid(1, later.size() - 2).contains(inner))
            return false;
    }
    return narrower;
}

std::vector<QVariant> Dataset::keysAmongWhole(const SqlCondition& plain) const
{
    if (wholeKeys_.empty())
        return {};
    const QString key = conn_->quote(fields_[keyIndex_]->name());
    QVariantList params;
    for (const QVariant& k : wholeKeys_)
        params << conn_->dialect().toDatabase(fields_[keyIndex_]->type(), k);
    params << plain.params;
    return readKeys(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (%3) AND %4%5")
                        .arg(key, conn_->quote(table_->name), Dialect::marks(static_cast<qsizetype>(wholeKeys_.size())),
                             plain.sql, orderSql()),
                    params);
}

// The index narrows a search down when it finds fewer rows than a window:
// a text that most rows hold is found faster by reading the table in order
// until a window is full. No trigram holds a text of one or two characters:
// the index of each row's characters finds it, where the engine keeps one.
// An engine that weighs the condition by itself (PostgreSQL, from its
// statistics) is handed it as it stands.
QString Dataset::narrowingSql(const QString& column, const QString& pattern) const
{
    const Dialect& dialect = conn_->dialect();
    const bool trigram = isTrigramText(pattern);
    const QString candidates = trigram ? dialect.searchCandidatesSql(*table_, column)
                                       : dialect.characterCandidatesSql(*table_, column);
    const QString probe = trigram ? dialect.searchProbeSql(*table_, column) : dialect.characterProbeSql(*table_, column);
    if (candidates.isEmpty() || probe.isEmpty())
        return candidates;
    // SQLite's table of characters is asked through a function of the
    // program's own, which a connection through an ODBC driver lacks.
    if (!trigram && conn_->params().type == ConnectionParams::Type::Odbc)
        return {};
    if (!conn_->searchIndexReady(*table_))
        return {};
    // A letter the index folds otherwise than the LIKE would be missed.
    if (trigram && !dialect.searchIndexFoldsAlike(pattern))
        return {};
    const QString key = column + QLatin1Char('\n') + pattern;
    auto it = narrows_.find(key);
    if (it == narrows_.end()) {
        if (narrows_.size() > 200)
            narrows_.clear();
        // A pattern is a text between two "%"s: a longer text holding one
        // that narrows is held by no more rows, so it narrows too, and the
        // keys typed after it need not ask the index again.
        const QStringView inner = QStringView(pattern).mid(1, pattern.size() - 2);
        bool narrows = false;
        for (auto known = narrows_.cbegin(); known != narrows_.cend() && !narrows; ++known) {
            const QStringView k(known.key());
            const qsizetype split = k.indexOf(QLatin1Char('\n'));
            narrows = *known && k.left(split) == column && inner.contains(k.mid(split + 2).chopped(1));
        }
        if (!narrows)
            narrows = conn_->scalar(probe, {pattern, WindowRows}).toInt() < WindowRows;
        it = narrows_.insert(key, narrows);
    }
    return *it ? candidates : QString();
}

int Dataset::countSelection() const
{
    const SqlCondition where = whereCondition();
    return conn_->scalar(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(conn_->quote(table_->name), where.clause()),
                         where.params)
        .toInt();
}

// The size of a large selection, counted when first needed.
void Dataset::countRows() const
{
    if (headUnread_) {
        const_cast<Dataset*>(this)->countHead();
        return;
    }
    if (countKnown_)
        return;
    const int count = countSelection();
    const int before = count_;
    count_ = std::max(count, count_);
    countKnown_ = true;
    windows_.resize(static_cast<size_t>(windowOfRow(count_ - 1) + 1));
    if (count_ > before)
        emit const_cast<Dataset*>(this)->rowsCounted(before, count_);
}

Dataset::Window& Dataset::windowOf(int row) const
{
    if (windowRows_ == 0)
        return *windows_[0];
    const int w = windowOfRow(row);
    if (!windows_[w]) {
        countRows();
        // Read from whichever end is nearer, so that the last rows cost as
        // little as the first.
        const int first = windowStart(w);
        const int size = std::min(w == 0 ? firstWindowRows_ : windowRows_, count_ - first);
        const int fromEnd = count_ - first - size;
        std::vector<QVariant> keys = fromEnd < first ? selectKeys(true, size, fromEnd) : selectKeys(false, size, first);
        if (fromEnd < first)
            std::reverse(keys.begin(), keys.end());
        // Rows deleted meanwhile by another workstation read as empty rows.
        keys.resize(static_cast<size_t>(size));
        auto window = std::make_unique<Window>();
        window->keys = std::move(keys);
        window->rows.resize(static_cast<size_t>(size));
        windows_[w] = std::move(window);
    }
    return *windows_[w];
}

int Dataset::windowOfRow(int row) const
{
    if (windowRows_ == 0 || row < firstWindowRows_)
        return 0;
    return 1 + (row - firstWindowRows_) / windowRows_;
}

int Dataset::windowStart(int window) const
{
    return window == 0 ? 0 : firstWindowRows_ + (window - 1) * windowRows_;
}

const QVariant& Dataset::keyAt(int row) const
{
    Window& w = windowOf(row);
    return w.keys[static_cast<size_t>(row - windowStart(windowOfRow(row)))];
}

std::unique_ptr<Dataset::Record>& Dataset::rowAt(int row)
{
    Window& w = windowOf(row);
    return w.rows[static_cast<size_t>(row - windowStart(windowOfRow(row)))];
}

// Makes a large selection one window again: every key read at once, the
// rows already read kept, the cursor on the row it was on.
void Dataset::readAllKeys()
{
    if (windowRows_ == 0)
        return;
    const QVariant current = cur_ >= 0 && cur_ < count_ ? keyAt(cur_) : QVariant();
    std::unordered_map<QString, std::unique_ptr<Record>> read;
    for (auto& w : windows_) {
        if (!w)
            continue;
        for (size_t i = 0; i < w->keys.size(); ++i)
            if (w->rows[i] && !w->keys[i].isNull())
                read.emplace(keyText(w->keys[i]), std::move(w->rows[i]));
    }
    std::vector<QVariant> keys = selectKeys(false, std::numeric_limits<int>::max(), 0);
    std::vector<std::unique_ptr<Record>> rows(keys.size());
    int loaded = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        auto it = read.find(keyText(keys[i]));
        if (it != read.end()) {
            rows[i] = std::move(it->second);
            read.erase(it);
            ++loaded;
        }
    }
    setAllRows(std::move(keys), std::move(rows));
    loaded_ = loaded;
    if (!current.isNull()) {
        const int row = findKey(current);
        if (row >= 0)
            cur_ = row;
        else
            cur_ = count_ == 0 ? -1 : std::min(cur_, count_ - 1);
    }
}

std::unique_ptr<Dataset::Record> Dataset::recordFromValues(std::vector<QVariant>& read) const
{
    // The read values are taken over, converted only where the database
    // gave another type than the field's; the row's values share them
    // until one is changed.
    auto rec = std::make_unique<Record>();
    rec->original.reserve(dataFieldCount_);
    bool shadowed = false;
    for (int i = 0; i < dataFieldCount_; ++i) {
        const Field& f = *fields_[i];
        rec->original.append(takeFieldValue(f.type(), read[static_cast<size_t>(i)]));
        shadowed = shadowed || f.kind() != FieldKind::Data;
    }
    rec->values = rec->original;
    rec->values.resize(static_cast<int>(fields_.size()));
    if (shadowed)
        for (int i = 0; i < dataFieldCount_; ++i)
            if (fields_[i]->kind() != FieldKind::Data)
                rec->values[i] = QVariant();
    rec->lookupDone.fill(false, static_cast<int>(fields_.size()));
    return rec;
}

void Dataset::ensureLoaded(int row, int rows)
{
    if (!keyed_ || row < 0 || row >= count_ || rowAt(row))
        return;
    if (loaded_ > MaxLoadedRows) {
        const Record* keep = cur_ >= 0 && cur_ < count_ ? rowAt(cur_).get() : nullptr;
        for (auto& w : windows_) {
            if (!w)
                continue;
            for (auto& r : w->rows)
                if (r && r.get() != keep) {
                    r.reset();
                    --loaded_;
                }
        }
    }
    const int end = std::min(count_, row + (rows > 0 ? rows : PageSize));
    QHash<QString, int> wanted;
    QVariantList params;
    const FieldType kt = fields_[keyIndex_]->type();
    for (int i = row; i < end; ++i) {
        if (rowAt(i))
            continue;
        if (keyAt(i).isNull()) {
            wanted.insert(QStringLiteral("\n%1").arg(i), i);
            continue;
        }
        wanted.insert(keyText(keyAt(i)), i);
        params << conn_->dialect().toDatabase(kt, keyAt(i));
    }
    if (!params.isEmpty()) {
        conn_->readRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                            .arg(columnsSql(), conn_->quote(table_->name), conn_->quote(fields_[keyIndex_]->name()),
                                 Dialect::marks(params.size())),
                        params, dataFieldCount_, [&](std::vector<QVariant>& v) {
                            auto rec = recordFromValues(v);
                            const int at = wanted.value(keyText(rec->original[keyIndex_]), -1);
                            if (at >= 0 && !rowAt(at)) {
                                rowAt(at) = std::move(rec);
                                ++loaded_;
                            }
                        });
    }
    // A row deleted by another workstation meanwhile reads as an empty row.
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (!rowAt(it.value())) {
            auto rec = std::make_unique<Record>();
            rec->values.resize(static_cast<int>(fields_.size()));
            rec->original.resize(dataFieldCount_);
            rec->lookupDone.fill(false, static_cast<int>(fields_.size()));
            rec->values[keyIndex_] = rec->original[keyIndex_] = keyAt(it.value());
            rowAt(it.value()) = std::move(rec);
            ++loaded_;
        }
    }
}

std::unique_ptr<Dataset::Record> Dataset::readRowByKey(const QVariant& key)
{
    std::unique_ptr<Record> rec;
    conn_->readRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                        .arg(columnsSql(), conn_->quote(table_->name), conn_->quote(fields_[keyIndex_]->name())),
                    {conn_->dialect().toDatabase(fields_[keyIndex_]->type(), key)}, dataFieldCount_,
                    [&](std::vector<QVariant>& v) {
                        if (!rec)
                            rec = recordFromValues(v);
                    });
    return rec;
}

void Dataset::open()
{
    openReading(1);
}

void Dataset::openShown()
{
    openReading(PageSize);
}

void Dataset::openReading(int firstRows)
{
    if (isActive())
        return;
    if (!conn_ || !conn_->isOpen())
        throw DbError(DbFailures::message(DbFailure::ConnectionLost), DbFailure::ConnectionLost);
    if (!fieldsCurrent())
        buildFields();
    if (master_) {
        Field* mf = master_->isActive() ? master_->findField(masterField_) : nullptr;
        linkValue_ = (mf && !master_->isEmpty()) ? mf->value() : QVariant();
    }
    fetch();
    showFromFirst(firstRows);
}

void Dataset::showFromFirst(int rows)
{
    state_ = DatasetState::Browse;
    modified_ = false;
    cur_ = -1;
    // The first row alone: a list reopened to show what changed is often
    // not on screen, and a grid that shows it asks for the rest.
    if (!isEmpty())
        ensureLoaded(0, rows);
    setCurrent(isEmpty() ? -1 : 0, true);
    emitReset();
}

void Dataset::openAtEnd()
{
    bool descending = false;
    if (isActive() || master_ || !conn_ || !conn_->isOpen() || conn_->params().type == ConnectionParams::Type::Odbc) {
        open();
        last();
        return;
    }
    if (!fieldsCurrent())
        buildFields();
    if (!keyed_ || !orderedByKeyOnly(&descending) || descending) {
        open();
        last();
        return;
    }
    headUnread_ = true;
    fetch();
    state_ = DatasetState::Browse;
    modified_ = false;
    cur_ = -1;
    last();
    emitReset();
}

void Dataset::close()
{
    if (!isActive())
        return;
    state_ = DatasetState::Inactive;
    buffer_.reset();
    setAllRows({}, {});
    cur_ = -1;
    eof_ = bof_ = true;
    modified_ = false;
    emitReset();
    for (Dataset* d : details_)
        d->masterChanged();
}

void Dataset::refresh()
{
    checkActive();
    checkBrowseMode();
    const QVariant key = currentKey();
    const int oldRow = cur_;
    // The rows read before (those a grid shows, mostly) are read again with
    // the current one, in one statement, instead of the current one now and
    // the others when the grid paints.
    std::vector<QVariant> wereRead;
    if (keyed_ && countKnown_ && windows_.size() == 1 && windows_[0]) {
        const Window& w = *windows_[0];
        for (size_t i = 0; i < w.rows.size() && static_cast<int>(wereRead.size()) < PageSize; ++i)
            if (w.rows[i])
                wereRead.push_back(w.keys[i]);
    }
    // A small selection read whole before (a document's lines) is read
    // again whole, its keys and rows in one statement.
    if (!wereRead.empty() && static_cast<int>(wereRead.size()) == count_ && readWhole()) {
        standAgain(key, oldRow);
        return;
    }
    fetch();
    if (!wereRead.empty() && keyed_ && countKnown_ && windows_.size() == 1 && !isEmpty()) {
        int first = -1, last = -1;
        const auto take = [&](int row) {
            if (row < 0)
                return;
            first = first < 0 ? row : std::min(first, row);
            last = std::max(last, row);
        };
        for (const QVariant& k : wereRead)
            take(findKey(k));
        const int current = key.isNull() ? -1 : findKey(key);
        take(current >= 0 ? current : std::clamp(oldRow, 0, count_ - 1));
        if (first >= 0 && last - first < PageSize)
            ensureLoaded(first, last - first + 1);
    }
    standAgain(key, oldRow);
}

bool Dataset::readWhole()
{
    if (!keyed_ || !querySql_.isEmpty() || (master_ && linkValue_.isNull())
        || conn_->params().type == ConnectionParams::Type::Odbc)
        return false;
    SqlCondition where = whereCondition();
    std::vector<QVariant> keys;
    std::vector<std::unique_ptr<Record>> rows;
    where.params << FirstWindowRows + 1;
    conn_->readRows(QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT ?").arg(columnsSql(), fromSql(), where.clause(), orderSql()),
                    where.params, dataFieldCount_, [&](std::vector<QVariant>& v) {
                        rows.push_back(recordFromValues(v));
                        keys.push_back(rows.back()->original[keyIndex_]);
                    });
    // Grown past what is read whole: read as any selection is.
    if (static_cast<int>(keys.size()) > FirstWindowRows)
        return false;
    const int loaded = static_cast<int>(rows.size());
    setAllRows(std::move(keys), std::move(rows));
    loaded_ = loaded;
    // Not a search's selection to pick the next one among.
    whole_ = SqlCondition();
    wholeKeys_.clear();
    wholeCut_ = false;
    wholeReadAt_ = conn_->quietMark();
    return true;
}

void Dataset::standAgain(const QVariant& key, int oldRow)
{
    int row = keyed_ && !key.isNull() ? findKey(key) : -1;
    if (row < 0)
        row = isEmpty() ? -1 : std::clamp(oldRow, 0, recordCount() - 1);
    cur_ = -1;
    setCurrent(row, true);
    emitReset();
}

void Dataset::rereadRows()
{
    checkActive();
    checkBrowseMode();
    // Whether the same rows come back can be told of a selection held whole.
    const bool whole = keyed_ && countKnown_ && windows_.size() == 1 && windows_[0];
    const std::vector<QVariant> before = whole ? windows_[0]->keys : std::vector<QVariant>();
    const QVariant key = currentKey();
    const int oldRow = cur_;
    fetch();
    const bool same = whole && countKnown_ && windows_.size() == 1 && windows_[0]->keys.size() == before.size()
        && std::equal(before.cbegin(), before.cend(), windows_[0]->keys.cbegin(), sameValue);
    if (!same) {
        standAgain(key, oldRow);
        return;
    }
    // The same rows in the same order: read anew where they stand, the
    // current one now and the others when asked for.
    if (cur_ >= 0)
        ensureLoaded(cur_, 1);
    emitRowChanged(AllRowsChanged);
    for (Dataset* d : details_)
        if (d->isActive() && d->state() == DatasetState::Browse)
            d->rereadRows();
}

bool Dataset::refreshCurrentRow()
{
    checkActive();
    if (!keyed_ || state_ != DatasetState::Browse || cur_ < 0 || keyAt(cur_).isNull())
        return false;
    std::unique_ptr<Record> rec = readRowByKey(keyAt(cur_));
    if (!rec)
        return false;
    rowAt(cur_) = std::move(rec);
    emitRowChanged(cur_);
    for (Dataset* d : details_)
        d->masterChanged();
    return true;
}

void Dataset::recalculate()
{
    checkActive();
    const auto forget = [this](Record& rec) {
        rec.calcDone = false;
        rec.lookupDone.fill(false, static_cast<int>(fields_.size()));
    };
    for (auto& w : windows_)
        if (w)
            for (auto& r : w->rows)
                if (r)
                    forget(*r);
    if (buffer_)
        forget(*buffer_);
    emitRowChanged(AllRowsChanged);
}

void Dataset::checkActive() const
{
    if (!isActive())
        throw DbError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(name_));
}

void Dataset::checkBrowseMode()
{
    // A pending detail row belongs to this row: store it before this row moves.
    for (Dataset* d : details_)
        d->checkBrowseMode();
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) {
        if (modified_)
            post();
        else
            cancel();
    }
}

bool Dataset::isEmpty() const
{
    return count_ == 0;
}

int Dataset::recordCount() const
{
    countRows();
    return count_;
}

void Dataset::setCurrent(int row, bool fireScrollEvent)
{
    const bool moved = row != cur_;
    cur_ = row;
    if (cur_ >= 0)
        ensureLoaded(cur_);
    if (isEmpty()) {
        eof_ = bof_ = true;
    }
    if (moved) {
        // Controls kept still hear of the move once, when they wake.
        if (disabled_ > 0)
            movePending_ = true;
        else
            emit currentChanged(cur_);
        for (Dataset* d : details_)
            d->masterChanged();
    }
    if (fireScrollEvent)
        fireScroll();
}

void Dataset::fireScroll()
{
    run(afterScroll_);
}

void Dataset::first()
{
    checkActive();
    checkBrowseMode();
    if (headUnread_) {
        headUnread_ = false;
        fetch();
        cur_ = -1;
        emitReset();
    }
    setCurrent(isEmpty() ? -1 : 0, true);
    bof_ = true;
    eof_ = isEmpty();
}

void Dataset::last()
{
    checkActive();
    checkBrowseMode();
    // In key order the last rows are read from the end, without counting
    // the rows before them.
    bool descending = false;
    if (windowRows_ != 0 && !countKnown_ && keyed_ && orderedByKeyOnly(&descending)) {
        readTail();
        cur_ = -1;
        emitReset();
    }
    setCurrent(headUnread_ ? count_ - 1 : recordCount() - 1, true);
    eof_ = true;
    bof_ = isEmpty();
}

void Dataset::next()
{
    checkActive();
    checkBrowseMode();
    if (cur_ + 1 >= count_ && (headUnread_ || cur_ + 1 >= recordCount())) {
        eof_ = true;
        return;
    }
    bof_ = false;
    eof_ = false;
    setCurrent(cur_ + 1, true);
}

void Dataset::prior()
{
    checkActive();
    checkBrowseMode();
    if (cur_ == 0 && headUnread_)
        countRows();
    if (cur_ <= 0) {
        bof_ = true;
        return;
    }
    bof_ = false;
    eof_ = false;
    setCurrent(cur_ - 1, true);
}

void Dataset::moveTo(int row)
{
    checkActive();
    checkBrowseMode();
    if (isEmpty())
        return;
    row = std::clamp(row, 0, (row < count_ || headUnread_ ? count_ : recordCount()) - 1);
    bof_ = eof_ = false;
    setCurrent(row, true);
}

bool Dataset::orderedByKeyOnly(bool* descending) const
{
    QString o = order_.trimmed();
    *descending = false;
    if (o.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive)) {
        *descending = true;
        o.chop(5);
    } else if (o.endsWith(QStringLiteral(" ASC"), Qt::CaseInsensitive)) {
        o.chop(4);
    }
    o = o.trimmed();
    if (o.startsWith(QLatin1Char('[')) && o.endsWith(QLatin1Char(']')))
        o = o.mid(1, o.size() - 2);
    return o.isEmpty() || fieldIndex_.value(o.toLower(), -1) == keyIndex_;
}

int Dataset::findKey(const QVariant& key)
{
    if (key.isNull())
        return -1;
    if (headUnread_) {
        const std::vector<QVariant>& keys = windows_[0]->keys;
        for (size_t i = 0; i < keys.size(); ++i)
            if (sameValue(keys[i], key))
                return static_cast<int>(i);
        countRows();
    }
    if (windowRows_ != 0) {
        // A key among the windows read stands where they hold it (a list read
        // again stands on a row of its first window, mostly).
        for (size_t w = 0; w < windows_.size(); ++w) {
            if (!windows_[w])
                continue;
            const std::vector<QVariant>& keys = windows_[w]->keys;
            for (size_t i = 0; i < keys.size(); ++i)
                if (sameValue(keys[i], key))
                    return windowStart(static_cast<int>(w)) + static_cast<int>(i);
        }
        // In key order a key among the last rows (a document just made) is
        // found there, the rows before it neither counted nor read; another
        // key's position is the number of selected keys before it, which the
        // key's index counts.
        bool descending = false;
        if (orderedByKeyOnly(&descending) && !countKnown_ && state_ == DatasetState::Browse) {
            SqlCondition where = whereCondition();
            QString cond = conn_->quote(fields_[keyIndex_]->name()) + (descending ? QStringLiteral(" <= ?") : QStringLiteral(" >= ?"));
            if (!where.sql.isEmpty())
                cond = where.sql + QStringLiteral(" AND ") + cond;
            where.params << conn_->dialect().toDatabase(fields_[keyIndex_]->type(), key) << FirstWindowRows + 1;
            const std::vector<QVariant> after = readKeys(
                QStringLiteral("SELECT %1 FROM %2 WHERE %3%4 LIMIT ?")
                    .arg(conn_->quote(fields_[keyIndex_]->name()), conn_->quote(table_->name), cond, orderSql()),
                where.params);
            if (!after.empty() && static_cast<int>(after.size()) <= FirstWindowRows && sameValue(after.front(), key)) {
                const QVariant current = cur_ >= 0 && cur_ < count_ ? keyAt(cur_) : QVariant();
                readTail();
                cur_ = -1;
                if (!current.isNull() && headUnread_) {
                    const std::vector<QVariant>& held = windows_[0]->keys;
                    for (size_t i = 0; i < held.size() && cur_ < 0; ++i)
                        if (sameValue(held[i], current))
                            cur_ = static_cast<int>(i);
                }
                emitReset();
                return findKey(key);
            }
        }
        if (orderedByKeyOnly(&descending)) {
            SqlCondition where = whereCondition();
            const FieldType kt = fields_[keyIndex_]->type();
            QString cond = conn_->quote(fields_[keyIndex_]->name()) + (descending ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
            if (!where.sql.isEmpty())
                cond = where.sql + QStringLiteral(" AND ") + cond;
            where.params << conn_->dialect().toDatabase(kt, key);
            const int row = conn_->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(conn_->quote(table_->name), cond),
                                          where.params)
                                .toInt();
            if ((row < count_ || row < recordCount()) && sameValue(keyAt(row), key))
                return row;
        }
        // Rows added or removed meanwhile, or another order: every key.
        readAllKeys();
    }
    if (!keyPosValid_) {
        const std::vector<QVariant>& keys = windows_[0]->keys;
        keyPos_.clear();
        keyPos_.reserve(static_cast<qsizetype>(keys.size()));
        for (size_t i = 0; i < keys.size(); ++i)
            keyPos_.insert(keyText(keys[i]), static_cast<int>(i));
        keyPosValid_ = true;
    }
    return keyPos_.value(keyText(key), -1);
}

bool Dataset::locate(const QString& field, const QVariant& value, int options)
{
    return locate(QStringList{field}, QVariantList{value}, options);
}

bool Dataset::locate(const QStringList& fieldNames, const QVariantList& values, int options)
{
    checkActive();
    checkBrowseMode();
    if (fieldNames.size() != values.size())
        throw DbError(QStringLiteral("%1: locate needs one value for each field").arg(name_));
    std::vector<int> idx;
    for (const QString& n : fieldNames)
        idx.push_back(field(n).index());

    auto matches = [&](int row) {
        for (size_t k = 0; k < idx.size(); ++k) {
            const QVariant have = valueAt(row, idx[k]);
            const QVariant want = toFieldValue(fields_[idx[k]]->type(), values[int(k)]);
            if (fields_[idx[k]]->type() == FieldType::Text && !have.isNull() && !want.isNull()) {
                const Qt::CaseSensitivity cs = (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
                const QString h = have.toString();
                const QString w = want.toString();
                if ((options & PartialKey) ? !h.startsWith(w, cs) : h.compare(w, cs) != 0)
                    return false;
            } else if (!sameValue(have, want)) {
                return false;
            }
        }
        return true;
    };

    bool allData = true;
    for (int i : idx)
        allData = allData && fields_[i]->kind() == FieldKind::Data;

    int found = -1;
    if (keyed_ && allData) {
        // Let the database find it among the rows this dataset selects.
        SqlCondition where = whereCondition();
        QStringList conds;
        if (!where.sql.isEmpty())
            conds << where.sql;
        const Dialect& d = conn_->dialect();
        for (size_t k = 0; k < idx.size(); ++k) {
            const Field& f = *fields_[idx[k]];
            const QString col = conn_->quote(f.name());
            const QVariant want = toFieldValue(f.type(), values[int(k)]);
            if (want.isNull()) {
                conds << col + QStringLiteral(" IS NULL");
            } else if (f.type() == FieldType::Text && (options & PartialKey)) {
                QString pattern = want.toString();
                pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                    .replace(QLatin1Char('%'), QStringLiteral("\\%"))
                    .replace(QLatin1Char('_'), QStringLiteral("\\_"));
                conds << d.likeCaseInsensitive(col, f.type(), QStringLiteral("?"));
                where.params << pattern + QLatin1Char('%');
            } else if (f.type() == FieldType::Text && (options & CaseInsensitive)) {
                conds << d.compareTextCaseInsensitive(col, QStringLiteral("="), QStringLiteral("?"));
                where.params << d.toDatabase(f.type(), want);
            } else {
                conds << col + QStringLiteral(" = ?");
                where.params << d.toDatabase(f.type(), want);
            }
        }
        const std::vector<QVariant> candidates =
            readKeys(QStringLiteral("SELECT %1 FROM %2 WHERE %3%4")
                         .arg(conn_->quote(fields_[keyIndex_]->name()), conn_->quote(table_->name),
                              conds.join(QStringLiteral(" AND ")), orderSql()),
                     where.params);
        // Candidates come in the dataset's order; the first one this cursor
        // holds wins (a case-sensitive match is confirmed on the row itself).
        for (const QVariant& key : candidates) {
            const int row = findKey(key);
            if (row >= 0 && matches(row)) {
                found = row;
                break;
            }
        }
    } else {
        for (int row = 0; row < recordCount() && found < 0; ++row)
            if (matches(row))
                found = row;
    }
    if (found < 0)
        return false;
    bof_ = eof_ = false;
    setCurrent(found, true);
    return true;
}

Field* Dataset::findField(const QString& name)
{
    auto it = spelledIndex_.constFind(name);
    if (it == spelledIndex_.cend()) {
        QString n = name;
        if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
            n = n.mid(1, n.size() - 2);
        // Names come from the code and from typed filters: a bounded set, kept short anyway.
        if (spelledIndex_.size() > 1000)
            spelledIndex_.clear();
        it = spelledIndex_.insert(name, fieldIndex_.value(n.toLower(), -1));
    }
    return *it < 0 ? nullptr : fields_[*it].get();
}

Field& Dataset::field(const QString& name)
{
    if (!isActive() && fields_.empty())
        throw DbError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(name_));
    Field* f = findField(name);
    if (!f)
        throw DbError(QStringLiteral("%1: Field '%2' not found").arg(name_, name));
    return *f;
}

Dataset::Record* Dataset::currentRecord()
{
    if (calcTarget_)
        return calcTarget_;
    if (buffer_)
        return buffer_.get();
    if (cur_ < 0 || cur_ >= count_)
        return nullptr;
    ensureLoaded(cur_);
    return rowAt(cur_).get();
}

const Dataset::Record* Dataset::currentRecord() const
{
    return const_cast<Dataset*>(this)->currentRecord();
}

QVariant Dataset::currentKey() const
{
    if (!keyed_ || cur_ < 0 || cur_ >= count_)
        return {};
    return keyAt(cur_);
}

QVariant Dataset::fieldValue(int index)
{
    Record* rec = currentRecord();
    if (!rec || state_ == DatasetState::Inactive)
        return {};
    const FieldKind kind = fields_[index]->kind();
    // Inside a calculation the row is the one being calculated, not the cursor's.
    const int row = rec == calcTarget_ ? calcRow_ : (rec == buffer_.get() ? -1 : cur_);
    if (kind == FieldKind::Calculated && !rec->calcDone && rec != calcTarget_)
        computeCalculated(rec, row);
    if (kind == FieldKind::Lookup && !rec->lookupDone[index])
        return computeLookup(rec, index, row);
    return rec->values[index];
}

QVariant Dataset::valueAt(int row, const QString& fieldName)
{
    return valueAt(row, field(fieldName).index());
}

QVariant Dataset::valueAt(int row, int fieldIndex)
{
    if (!isActive() || fieldIndex < 0 || fieldIndex >= static_cast<int>(fields_.size()))
        return {};
    if (buffer_ && ((state_ == DatasetState::Edit && row == cur_)
                    || (state_ == DatasetState::Insert && row == count_)))
        return fieldValue(fieldIndex);
    if (row < 0 || row >= count_)
        return {};
    ensureLoaded(row);
    Record* rec = rowAt(row).get();
    const FieldKind kind = fields_[fieldIndex]->kind();
    if (kind == FieldKind::Calculated && !rec->calcDone)
        computeCalculated(rec, row);
    if (kind == FieldKind::Lookup && !rec->lookupDone[fieldIndex])
        return computeLookup(rec, fieldIndex, row);
    return rec->values[fieldIndex];
}

QList<QVariantList> Dataset::storedValues(const QStringList& fieldNames)
{
    checkActive();
    std::vector<int> columns;
    for (const QString& name : fieldNames) {
        const Field* f = findField(name);
        if (!f || f->index() >= dataFieldCount_ || f->kind() != FieldKind::Data)
            throw DbError(QStringLiteral("%1: Field '%2' not found").arg(name_, name));
        columns.push_back(f->index());
    }
    QList<QVariantList> rows;
    if (state_ != DatasetState::Browse) {
        for (int row = 0; row < recordCount(); ++row) {
            QVariantList values;
            for (int c : columns)
                values << valueAt(row, c);
            rows << values;
        }
        return rows;
    }
    // Read whole with their rows in this transaction, nothing asked of the
    // database since: the rows held are what it holds.
    if (wholeReadAt_ >= 0 && wholeReadAt_ == conn_->quietMark()) {
        for (const auto& rec : windows_[0]->rows) {
            QVariantList values;
            values.reserve(static_cast<qsizetype>(columns.size()));
            for (int c : columns)
                values << rec->original[c];
            rows << values;
        }
        return rows;
    }
    QStringList cols;
    for (int c : columns)
        cols << conn_->quote(fields_[c]->name());
    const SqlCondition where = whereCondition();
    conn_->readRows(QStringLiteral("SELECT %1 FROM %2%3%4")
                        .arg(cols.join(QStringLiteral(", ")), fromSql(), where.clause(), orderSql()),
                    queryParams_ + where.params, static_cast<int>(columns.size()), [&](std::vector<QVariant>& v) {
                        QVariantList values;
                        values.reserve(static_cast<qsizetype>(columns.size()));
                        for (size_t i = 0; i < columns.size(); ++i)
                            values << takeFieldValue(fields_[columns[i]]->type(), v[i]);
                        rows << values;
                    });
    return rows;
}

void Dataset::computeCalculated(Record* rec, int row)
{
    if (calcFields_.empty()) {
        rec->calcDone = true;
        return;
    }
    Record* saved = calcTarget_;
    const int savedRow = calcRow_;
    calcTarget_ = rec;
    calcRow_ = row;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i]->kind() == FieldKind::Calculated)
            rec->values[int(i)] = QVariant();
    try {
        run(calcFields_);
    } catch (...) {
        calcTarget_ = saved;
        calcRow_ = savedRow;
        throw;
    }
    calcTarget_ = saved;
    calcRow_ = savedRow;
    rec->calcDone = true;
}

QVariant Dataset::computeLookup(Record* rec, int fieldIndex, int row)
{
    for (const LookupDef& l : lookups_) {
        if (l.fieldIndex != fieldIndex)
            continue;
        // A grid asks row by row each time the rows are read again: the rows
        // read around this one are looked up with it, in one statement.
        std::vector<Record*> batch{rec};
        const bool dataKey = l.keyIndex < dataFieldCount_ && fields_[l.keyIndex]->kind() == FieldKind::Data;
        if (row >= 0 && row < count_ && dataKey) {
            const int w = windowOfRow(row);
            const int start = windowStart(w);
            const auto& rows = windows_[static_cast<size_t>(w)]->rows;
            const int from = std::max(0, row - start - PageSize);
            const int to = std::min(static_cast<int>(rows.size()), row - start + PageSize);
            for (int i = from; i < to; ++i) {
                Record* r = rows[static_cast<size_t>(i)].get();
                if (r && r != rec && !r->lookupDone[fieldIndex])
                    batch.push_back(r);
            }
        }
        std::vector<QVariant> keys;
        std::vector<Record*> asking;
        for (Record* r : batch) {
            const QVariant& key = r->values[l.keyIndex];
            if (l.read || (!key.isNull() && l.dataset && l.dataset->isActive())) {
                keys.push_back(key);
                asking.push_back(r);
            } else {
                r->values[fieldIndex] = toFieldValue(fields_[fieldIndex]->type(), QVariant());
                r->lookupDone[fieldIndex] = true;
            }
        }
        std::vector<QVariant> found;
        if (l.read) {
            found = l.read(keys);
            if (found.size() != keys.size())
                throw DbError(QStringLiteral("%1: field '%2' was given %3 values for %4 rows.")
                                  .arg(name_, fields_[fieldIndex]->name())
                                  .arg(found.size())
                                  .arg(keys.size()));
        } else if (keys.size() == 1) {
            found = {l.dataset->lookupResult(l.lookupKey, keys[0], l.result)};
        } else if (!keys.empty()) {
            found = l.dataset->lookupResults(l.lookupKey, keys, l.result);
        }
        for (size_t i = 0; i < asking.size(); ++i) {
            asking[i]->values[fieldIndex] = toFieldValue(fields_[fieldIndex]->type(), found[i]);
            asking[i]->lookupDone[fieldIndex] = true;
        }
        return rec->values[fieldIndex];
    }
    return {};
}

std::vector<QVariant> Dataset::lookupResults(const QString& keyField, const std::vector<QVariant>& keys,
                                             const QString& result)
{
    Field& kf = field(keyField);
    Field& rf = field(result);
    std::vector<QVariant> out(keys.size());
    if (!keyed_ || kf.kind() != FieldKind::Data || rf.kind() != FieldKind::Data) {
        for (size_t i = 0; i < keys.size(); ++i)
            out[i] = lookupResult(keyField, keys[i], result);
        return out;
    }
    // A key matches as the database compares it: SQLite's text columns
    // ignore letter case (folded as TextFold folds), PostgreSQL's compare
    // exactly.
    const bool folded = kf.type() == FieldType::Text && conn_->dialect().kind() == Dialect::Kind::Sqlite;
    const auto matchText = [folded](const QVariant& v) { return folded ? TextFold::fold(keyText(v)) : keyText(v); };
    QHash<QString, QVariant> first;
    QHash<QString, bool> wanted;
    QVariantList asked;
    for (const QVariant& key : keys) {
        const QVariant want = toFieldValue(kf.type(), key);
        if (want.isNull())
            continue;
        const QString text = matchText(want);
        if (!wanted.contains(text)) {
            wanted.insert(text, true);
            asked << conn_->dialect().toDatabase(kf.type(), want);
        }
    }
    if (!asked.isEmpty()) {
        SqlCondition where = whereCondition();
        QString sql = conn_->quote(kf.name()) + QStringLiteral(" IN (%1)").arg(Dialect::marks(static_cast<int>(asked.size())));
        if (!where.sql.isEmpty())
            sql = where.sql + QStringLiteral(" AND ") + sql;
        where.params += asked;
        // In the dataset's order: the first row of each key is its answer.
        conn_->readRows(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4%5")
                            .arg(conn_->quote(kf.name()), conn_->quote(rf.name()), conn_->quote(table_->name), sql, orderSql()),
                        where.params, 2, [&](std::vector<QVariant>& v) {
                            const QString text = matchText(toFieldValue(kf.type(), v[0]));
                            if (!first.contains(text))
                                first.insert(text, toFieldValue(rf.type(), v[1]));
                        });
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        const QVariant want = toFieldValue(kf.type(), keys[i]);
        if (!want.isNull())
            out[i] = first.value(matchText(want));
    }
    return out;
}

QVariant Dataset::lookupResult(const QString& keyField, const QVariant& key, const QString& result)
{
    Field& kf = field(keyField);
    Field& rf = field(result);
    const QVariant want = toFieldValue(kf.type(), key);
    if (want.isNull())
        return {};
    // Only the rows this dataset shows take part, as with any
    // look-ups into a filtered or linked dataset.
    if (keyed_ && kf.kind() == FieldKind::Data) {
        SqlCondition where = whereCondition();
        QString sql = conn_->quote(kf.name()) + QStringLiteral(" = ?");
        if (!where.sql.isEmpty())
            sql = where.sql + QStringLiteral(" AND ") + sql;
        where.params << conn_->dialect().toDatabase(kf.type(), want);
        if (rf.kind() == FieldKind::Data) {
            const QVariant v = conn_->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3%4")
                                                 .arg(conn_->quote(rf.name()), conn_->quote(table_->name), sql, orderSql()),
                                             where.params);
            return toFieldValue(rf.type(), v);
        }
        const QVariant k = conn_->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3%4")
                                             .arg(conn_->quote(fields_[keyIndex_]->name()), conn_->quote(table_->name),
                                                  sql, orderSql()),
                                         where.params);
        const int row = k.isNull() ? -1 : findKey(toFieldValue(fields_[keyIndex_]->type(), k));
        return row < 0 ? QVariant() : valueAt(row, rf.index());
    }
    for (int row = 0; row < recordCount(); ++row)
        if (sameValue(valueAt(row, kf.index()), want))
            return valueAt(row, rf.index());
    return {};
}

void Dataset::setFieldValue(int index, const QVariant& v)
{
    Field& f = *fields_[index];
    if (f.kind() == FieldKind::Calculated && calcTarget_) {
        calcTarget_->values[index] = toFieldValue(f.type(), v);
        return;
    }
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        throw DbError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(name_));
    if (f.kind() == FieldKind::Lookup)
        throw DbError(QStringLiteral("%1: Field '%2' cannot be modified").arg(name_, f.name()));
    Record* rec = buffer_.get();
    rec->values[index] = toFieldValue(f.type(), checkedValue(f, v));
    rec->calcDone = false;
    for (const LookupDef& l : lookups_)
        if (l.keyIndex == index)
            rec->lookupDone[l.fieldIndex] = false;
    modified_ = true;
    auto it = fieldChange_.find(index);
    if (it != fieldChange_.end()) {
        const std::vector<FieldEvent> handlers = it.value();
        for (const FieldEvent& h : handlers)
            h(*this, f);
    }
    emitRowChanged(state_ == DatasetState::Insert ? count_ : cur_);
}

void Dataset::insert()
{
    checkActive();
    if (isReadOnly())
        throw DbError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name_));
    checkBrowseMode();
    if (!headUnread_)
        countRows();  // the new row goes after all of them
    run(beforeInsert_);
    auto rec = std::make_unique<Record>();
    rec->values.resize(static_cast<int>(fields_.size()));
    rec->original.resize(dataFieldCount_);
    rec->lookupDone.fill(false, static_cast<int>(fields_.size()));
    if (master_) {
        const int i = fieldIndex_.value(detailField_.toLower(), -1);
        if (i >= 0)
            rec->values[i] = toFieldValue(fields_[i]->type(), linkValue_);
    }
    insertFrom_ = cur_;
    buffer_ = std::move(rec);
    state_ = DatasetState::Insert;
    modified_ = false;
    emitReset();
    run(afterInsert_);
}

void Dataset::edit()
{
    checkActive();
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert)
        return;
    if (isReadOnly())
        throw DbError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name_));
    if (isEmpty()) {
        insert();
        return;
    }
    ensureLoaded(cur_);
    buffer_ = std::make_unique<Record>(*rowAt(cur_));
    state_ = DatasetState::Edit;
    modified_ = false;
}

QVariant Dataset::checkedValue(const Field& f, const QVariant& v) const
{
    // Typed text is stored as it is kept here: a lone surrogate would reach
    // the database as something else, and the next store would not find the row.
    if (f.type() == FieldType::Text && v.typeId() == QMetaType::QString)
        return TypedInput::wellFormed(v.toString());
    if (f.type() != FieldType::Integer && f.type() != FieldType::Float)
        return v;
    // Text reaching a number field (a grid cell, a box) must be a number:
    // letters never become a silent 0.
    if (v.typeId() == QMetaType::QString)
        return TypedInput::number(f.type(), v.toString());
    if (!TypedInput::numberFits(f.type(), v))
        throw DbError(DbFailures::message(DbFailure::OutOfRange), DbFailure::OutOfRange);
    return v;
}

int Dataset::columnWidth(int index) const
{
    if (!table_ || index < 0 || index >= dataFieldCount_ || index >= table_->columns.size())
        return 0;
    const ColumnDef& c = table_->columns[index];
    return c.type == FieldType::Text ? c.size : 0;
}

void Dataset::fitTextsToColumns()
{
    // A text copied from a wider column (a 255-character category name into
    // a line's 50) is cut here, so both databases store the same thing:
    // PostgreSQL would refuse it, SQLite would keep it whole.
    for (const auto& [i, width] : textColumns_) {
        QVariant& v = buffer_->values[i];
        if (!v.isValid() || v.isNull())
            continue;
        const qsizetype size =
            v.typeId() == QMetaType::QString ? static_cast<const QString*>(v.constData())->size() : v.toString().size();
        if (size > width)
            v = TypedInput::fitWidth(v.toString(), width);
    }
}

void Dataset::checkFinite() const
{
    for (const int i : amountFields_) {
        const QVariant& v = buffer_->values[i];
        if (!v.isNull() && !std::isfinite(v.toDouble()))
            throw DbError(QStringLiteral("%1: invalid amount in field '%2'; nothing was stored.")
                              .arg(name_, fields_[i]->name()));
    }
}

void Dataset::writeInsert()
{
    // The new row goes after every row this dataset holds. A large selection
    // in rising order of the keys the database gives keeps its windows: the
    // new row comes last in the database's order too, so only the last
    // window is read, before the row is stored so that it is not read twice.
    // Another order reads every key.
    bool descending = false;
    const ColumnDef* keyColumn = keyed_ && table_ ? table_->column(table_->key) : nullptr;
    if (windowRows_ != 0 && keyColumn && keyColumn->autoIncrement && buffer_->values[keyIndex_].isNull()
        && orderedByKeyOnly(&descending) && !descending) {
        countRows();
        if (count_ > 0)
            keyAt(count_ - 1);
    } else {
        readAllKeys();
    }
    QStringList cols;
    QStringList marks;
    QVariantList params;
    for (int i = 0; i < dataFieldCount_; ++i) {
        const QVariant& v = buffer_->values[i];
        if (fields_[i]->kind() != FieldKind::Data)
            continue;
        if (i == keyIndex_ && v.isNull())
            continue;
        cols << conn_->quote(fields_[i]->name());
        marks << QStringLiteral("?");
        params << conn_->dialect().toDatabase(fields_[i]->type(), v);
    }
    QString sql = cols.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(conn_->quote(table_->name))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(conn_->quote(table_->name), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    QVariant key;
    std::unique_ptr<Record> stored;
    if (keyed_) {
        // The row comes back with the statement, with its key and what the
        // database filled in: no second statement to read it.
        sql += QStringLiteral(" RETURNING ") + columnsSql();
        stored = returnedRow(conn_->execWrite(sql, params));
        if (stored)
            key = stored->original[keyIndex_];
    } else {
        conn_->execWrite(sql, params).finish();
    }

    if (!stored) {
        stored = std::move(buffer_);
        stored->original = stored->values.mid(0, dataFieldCount_);
    }
    stored->calcDone = false;
    stored->lookupDone.fill(false, static_cast<int>(fields_.size()));
    buffer_.reset();
    // Into the last window, or a new one when it is full.
    const int at = count_;
    const size_t w = static_cast<size_t>(windowOfRow(at));
    if (w >= windows_.size())
        windows_.resize(w + 1);
    if (!windows_[w])
        windows_[w] = std::make_unique<Window>();
    Window& last = *windows_[w];
    last.keys.push_back(keyed_ ? key : QVariant(static_cast<qlonglong>(at)));
    last.rows.push_back(std::move(stored));
    count_ = at + 1;
    if (keyPosValid_)
        keyPos_.insert(keyText(last.keys.back()), at);
    ++loaded_;
}

std::vector<int> Dataset::changedFields()
{
    const Record& orig = *rowAt(cur_);
    std::vector<int> changed;
    for (int i = 0; i < dataFieldCount_; ++i)
        if (fields_[i]->kind() == FieldKind::Data && !sameValue(buffer_->values[i], orig.original[i]))
            changed.push_back(i);
    return changed;
}

void Dataset::writeUpdate()
{
    Record* orig = rowAt(cur_).get();
    const Dialect& d = conn_->dialect();
    // The changed columns, each also as it was read: another workstation
    // may have changed the row since.
    HeldStore change;
    if (keyed_)
        change.key = d.toDatabase(fields_[keyIndex_]->type(), keyAt(cur_));
    for (int i : changedFields()) {
        change.fields.push_back(i);
        change.values << d.toDatabase(fields_[i]->type(), buffer_->values[i]);
        change.was << d.toDatabase(fields_[i]->type(), orig->original[i]);
    }
    if (change.fields.empty()) {
        *orig = *buffer_;
        buffer_.reset();
        return;
    }
    const bool held = keyed_ && holding_;
    std::unique_ptr<Record> stored;
    if (held)
        holdStore(std::move(change));
    else
        writeChange(change, *orig, keyed_ ? &stored : nullptr);

    if (!stored) {
        stored = std::move(buffer_);
        stored->original = stored->values.mid(0, dataFieldCount_);
    }
    stored->calcDone = false;
    stored->lookupDone.fill(false, static_cast<int>(fields_.size()));
    rowAt(cur_) = std::move(stored);
    buffer_.reset();
}

std::unique_ptr<Dataset::Record> Dataset::returnedRow(QSqlQuery& q)
{
    std::unique_ptr<Record> rec;
    if (q.next()) {
        std::vector<QVariant> values(static_cast<size_t>(dataFieldCount_));
        for (int i = 0; i < dataFieldCount_; ++i)
            values[static_cast<size_t>(i)] = q.value(i);
        rec = recordFromValues(values);
    }
    q.finish();
    return rec;
}

void Dataset::writeChange(const HeldStore& change, const Record& orig, std::unique_ptr<Record>* stored)
{
    QString sets;
    QString conds;
    QVariantList setParams;
    QVariantList whereParams;
    const Dialect& d = conn_->dialect();
    const auto condition = [&conds, &whereParams](const QString& col, const QVariant& was) {
        if (!conds.isEmpty())
            conds += QLatin1String(" AND ");
        appendStillHolds(conds, whereParams, col, was);
    };
    if (keyed_) {
        conds = conn_->quote(fields_[keyIndex_]->name()) + QLatin1String(" = ?");
        whereParams << change.key;
    }
    for (size_t n = 0; n < change.fields.size(); ++n) {
        const Field& f = *fields_[change.fields[n]];
        const QString col = conn_->quote(f.name());
        if (!sets.isEmpty())
            sets += QLatin1String(", ");
        sets += col + QLatin1String(" = ?");
        setParams << change.values.at(static_cast<qsizetype>(n));
        if (keyed_ && f.type() != FieldType::Blob)
            condition(col, change.was.at(static_cast<qsizetype>(n)));
    }
    if (!keyed_) {
        // Without a key the row is told by every value it was read with.
        for (int i = 0; i < dataFieldCount_; ++i)
            if (fields_[i]->type() != FieldType::Blob)
                condition(conn_->quote(fields_[i]->name()), d.toDatabase(fields_[i]->type(), orig.original[i]));
    }
    QString sql = QLatin1String("UPDATE ") + conn_->quote(table_->name) + QLatin1String(" SET ") + sets
        + QLatin1String(" WHERE ") + conds;
    if (stored) {
        // The row as now stored comes back with the change; none came back
        // when the row no longer holds what it was read with.
        sql += QStringLiteral(" RETURNING ") + columnsSql();
        *stored = returnedRow(conn_->execWrite(sql, setParams + whereParams));
        if (!*stored)
            throwRowNotLocated();
        return;
    }
    QSqlQuery& q = conn_->execWrite(sql, setParams + whereParams);
    const int affected = q.numRowsAffected();
    q.finish();
    if (affected == 0)
        throwRowNotLocated();
}

bool Dataset::post()
{
    checkActive();
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        return true;
    try {
        run(beforePost_);
    } catch (const AbortOperation&) {
        return false;
    }
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        return false;  // a handler cancelled the change
    checkFinite();
    fitTextsToColumns();
    guarded(state_ == DatasetState::Insert ? Write::Insert : Write::Update, [this] { storeRow(); });
    return true;
}

void Dataset::storeRow()
{
    const bool inserting = state_ == DatasetState::Insert;
    if (inserting)
        writeInsert();
    else
        writeUpdate();
    state_ = DatasetState::Browse;
    modified_ = false;
    const int row = inserting ? count_ - 1 : cur_;
    cur_ = -1;
    bof_ = eof_ = false;
    setCurrent(row, false);
    if (inserting)
        emitReset();
    else
        emitRowChanged(row);
    // Details follow a master whose link value appeared or changed.
    for (Dataset* d : details_)
        d->masterChanged();
    run(afterPost_);
}

bool Dataset::storedTogether() const
{
    return storingTogether_ && state_ == DatasetState::Edit && conn_->transactionDepth() > 0;
}

template <typename F>
void Dataset::guarded(Write w, F&& write)
{
    // The caller took the document in its own transaction; a failure rolls
    // that back whole, so the row needs no savepoint of its own.
    if (w == Write::Update && storedTogether()) {
        holding_ = true;
        try {
            write();
        } catch (...) {
            holding_ = false;
            throw;
        }
        holding_ = false;
        return;
    }
    // The rows held are written first, in the order they were stored.
    writeStoredTogether();
    // A row stored as it was read writes nothing (writeUpdate), so it takes
    // no document either: on a server the guard's savepoint, write and
    // release would be three round trips for nothing.
    if (w == Write::Update && buffer_ && changedFields().empty()) {
        write();
        return;
    }
    std::vector<WriteGuard> guards;
    for (const GuardDef& g : writeGuards_)
        if (w != Write::Insert || g.guardsInserts)
            guards.push_back(g.guard);
    if (guards.empty()) {
        write();
        return;
    }
    // The guards, the row and what the rules store after it stand or fall
    // together: a store made by a rule inside this one joins it.
    bool joined = false;
    try {
        Transaction tx = conn_->transaction(Connection::CommitSync::Now, Connection::Nesting::Whole);
        joined = tx.joined();
        for (const WriteGuard& g : guards)
            g(*this, w);
        write();
        tx.commit();
    } catch (...) {
        // Rolled back after the row was written: what the cursor shows is
        // read again, so that it shows what the database holds. A row whose
        // own write failed is still in edit and keeps the user's values.
        // Joined to another store, the row is undone with it, later.
        const auto reread = [self = QPointer<Dataset>(this)] {
            if (self && self->isActive() && self->state_ == DatasetState::Browse) {
                try {
                    self->refresh();
                } catch (const DbError&) {
                }
            }
        };
        if (joined)
            conn_->whenUndone(reread);
        else
            reread();
        throw;
    }
}

void Dataset::cancel()
{
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        return;
    const bool inserting = state_ == DatasetState::Insert;
    buffer_.reset();
    state_ = DatasetState::Browse;
    modified_ = false;
    if (inserting) {
        cur_ = -1;
        setCurrent(isEmpty() ? -1 : std::clamp(insertFrom_, 0, count_ - 1), false);
        emitReset();
    } else {
        emitRowChanged(cur_);
    }
}

void Dataset::remove()
{
    if (!prepareRemove())
        return;
    guarded(Write::Delete, [this] { deleteRow(QString(), {}); });
}

bool Dataset::removeIf(const QString& conditionSql, const QVariantList& params)
{
    if (!prepareRemove())
        return true;
    bool removed = false;
    guarded(Write::Delete, [&] { removed = deleteRow(conditionSql, params); });
    if (!removed)
        refresh();
    return removed;
}

bool Dataset::prepareRemove()
{
    checkActive();
    if (isReadOnly())
        throw DbError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name_));
    if (state_ == DatasetState::Insert) {
        cancel();
        return false;
    }
    if (state_ == DatasetState::Edit)
        cancel();
    if (isEmpty())
        throw DbError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(name_));
    try {
        run(beforeDelete_);
    } catch (const AbortOperation&) {
        return false;  // a rule refused the delete: the row stays
    }
    readAllKeys();
    ensureLoaded(cur_);
    return true;
}

bool Dataset::deleteRow(const QString& extraCondition, const QVariantList& extraParams)
{
    QStringList conds;
    QVariantList params;
    if (keyed_) {
        conds << conn_->quote(fields_[keyIndex_]->name()) + QStringLiteral(" = ?");
        params << conn_->dialect().toDatabase(fields_[keyIndex_]->type(), keyAt(cur_));
    } else {
        const Record* rec = rowAt(cur_).get();
        for (int i = 0; i < dataFieldCount_; ++i) {
            if (fields_[i]->type() == FieldType::Blob)
                continue;
            const QString col = conn_->quote(fields_[i]->name());
            if (rec->original[i].isNull()) {
                conds << col + QStringLiteral(" IS NULL");
            } else {
                conds << col + QStringLiteral(" = ?");
                params << conn_->dialect().toDatabase(fields_[i]->type(), rec->original[i]);
            }
        }
    }
    if (!extraCondition.isEmpty()) {
        conds << QStringLiteral("(%1)").arg(conn_->dialect().expandNames(extraCondition));
        params += extraParams;
    }
    QSqlQuery& q = conn_->execWrite(QStringLiteral("DELETE FROM %1 WHERE %2")
                                        .arg(conn_->quote(table_->name), conds.join(QStringLiteral(" AND "))),
                                    params);
    const int affected = q.numRowsAffected();
    q.finish();
    if (affected == 0 && !extraCondition.isEmpty())
        return false;
    Window& all = *windows_[0];
    if (all.rows[static_cast<size_t>(cur_)])
        --loaded_;
    all.keys.erase(all.keys.begin() + cur_);
    all.rows.erase(all.rows.begin() + cur_);
    count_ = static_cast<int>(all.keys.size());
    keyPosValid_ = false;
    // The last of the rows held from the end went: the rows before it come next.
    if (headUnread_ && count_ == 0) {
        readTail();
        cur_ = count_;
    }
    const int row = isEmpty() ? -1 : std::min(cur_, count_ - 1);
    cur_ = -2;
    setCurrent(row, false);
    eof_ = isEmpty() || row == count_ - 1;
    emitReset();
    run(afterDelete_);
    fireScroll();
    return true;
}

void Dataset::masterChanged()
{
    if (!master_ || !isActive())
        return;
    Field* mf = master_->isActive() ? master_->findField(masterField_) : nullptr;
    const QVariant value = (mf && !master_->isEmpty() && master_->state() != DatasetState::Insert)
        ? mf->value() : QVariant();
    if (sameValue(value, linkValue_))
        return;
    // A pending line is stored before the detail follows its master.
    checkBrowseMode();
    linkValue_ = value;
    headUnread_ = false;
    fetch();
    cur_ = -2;
    setCurrent(isEmpty() ? -1 : 0, true);
    bof_ = true;
    eof_ = isEmpty();
    emitReset();
}

void Dataset::disableControls()
{
    ++disabled_;
}

void Dataset::enableControls()
{
    if (disabled_ == 0 || --disabled_ > 0)
        return;
    // Rows read again tell of any change; changed values of the same rows
    // are told as changes, so that a grid keeps its place.
    if (resetPending_) {
        resetPending_ = false;
        changedPending_ = NoRowChanged;
        emit reset();
    } else if (changedPending_ != NoRowChanged) {
        const int row = changedPending_;
        changedPending_ = NoRowChanged;
        emit rowChanged(row);
    }
    if (movePending_) {
        movePending_ = false;
        emit currentChanged(cur_);
    }
}

void Dataset::emitReset()
{
    if (disabled_ > 0) {
        resetPending_ = true;
        return;
    }
    emit reset();
}

void Dataset::emitRowChanged(int row)
{
    if (disabled_ > 0) {
        changedPending_ = changedPending_ == NoRowChanged || changedPending_ == row ? row : AllRowsChanged;
        return;
    }
    emit rowChanged(row);
}

void Dataset::run(const std::vector<Event>& events)
{
    // Copy: a handler may register further handlers.
    const std::vector<Event> copy = events;
    for (const Event& e : copy)
        e(*this);
}
