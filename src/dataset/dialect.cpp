#include "dialect.h"

#include "charactertokens.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

QString Dialect::likeCaseless(const QString&, FieldType, const QString&) const
{
    return {};
}

QString Dialect::quote(const QString& canonical) const
{
    if (const auto hit = quoted_.constFind(canonical); hit != quoted_.cend())
        return *hit;
    QString folded = foldIdentifier(canonical);
    folded.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const QString out = QLatin1Char('"') + folded + QLatin1Char('"');
    if (quoted_.size() >= 4000)
        quoted_.clear();
    quoted_.insert(canonical, out);
    return out;
}

QString Dialect::returningClause(const QString& keyCanonical) const
{
    return QStringLiteral(" RETURNING ") + quote(keyCanonical);
}

QString Dialect::indexName(const TableDef& table, const QStringList& columns)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_]"));
    QString name = QStringLiteral("ix_%1_%2").arg(table.name, columns.join(QLatin1Char('_')));
    name.replace(unsafe, QStringLiteral("_"));
    return name;
}

QStringList Dialect::createIndexSql(const TableDef& table) const
{
    QStringList out;
    for (const QStringList& cols : table.indexes) {
        QStringList exact;
        QStringList folded;
        bool hasText = false;
        for (const QString& c : cols) {
            const ColumnDef* col = table.column(c);
            const bool text = col && col->type == FieldType::Text;
            hasText = hasText || text;
            exact << quote(c);
            folded << (text ? caseFoldedIndexExpression(quote(c)) : quote(c));
        }
        const QString name = indexName(table, cols);
        out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                   .arg(quote(name), quote(table.name), exact.join(QStringLiteral(", ")));
        // Filters compare text without regard to case; give them an index too
        // where the engine needs a separate one for that.
        if (hasText && folded != exact)
            out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                       .arg(quote(name + QStringLiteral("_fold")), quote(table.name), folded.join(QStringLiteral(", ")));
    }
    const QString search = keyOrderSearchIndexSql(table);
    if (!search.isEmpty())
        out << search;
    return out + characterIndexSql(table);
}

QStringList Dialect::createUniqueIndexSql(const TableDef& table) const
{
    QStringList out;
    for (const QStringList& cols : table.uniqueIndexes) {
        QStringList folded;
        QStringList present;
        for (const QString& c : cols) {
            const ColumnDef* col = table.column(c);
            const bool text = col && col->type == FieldType::Text;
            folded << (text ? caseFoldedIndexExpression(quote(c)) : quote(c));
            present << (text ? QStringLiteral("%1 <> ''").arg(quote(c)) : QStringLiteral("%1 IS NOT NULL").arg(quote(c)));
        }
        QString name = indexName(table, cols);
        name.replace(0, 2, QStringLiteral("ux"));
        out << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3) WHERE %4")
                   .arg(quote(name), quote(table.name), folded.join(QStringLiteral(", ")), present.join(QStringLiteral(" AND ")));
    }
    return out;
}

QString Dialect::keyOrderSearchIndexSql(const TableDef&) const
{
    return {};
}

Dialect::RangeQuery Dialect::searchRangeQuery(const TableDef&, const QString&, const QString&) const
{
    return {};
}

bool Dialect::searchIndexFoldsAlike(const QString&) const
{
    return true;
}

QString Dialect::joinRangeQueries(const QStringList&, bool) const
{
    return {};
}

QString Dialect::searchRangeSql(const TableDef&, const QString&, bool, bool) const
{
    return {};
}

QStringList Dialect::characterIndexSql(const TableDef&) const
{
    return {};
}

QList<Dialect::SearchIndexFill> Dialect::searchIndexFillSql(const TableDef&) const
{
    return {};
}

QString Dialect::characterCandidatesSql(const TableDef&, const QString&) const
{
    return {};
}

QString Dialect::characterProbeSql(const TableDef&, const QString&) const
{
    return {};
}

QString Dialect::expandNames(const QString& sql) const
{
    if (const auto hit = expanded_.constFind(sql); hit != expanded_.cend())
        return *hit;
    static const QRegularExpression name(QStringLiteral("\\{([^}]+)\\}"));
    QString out;
    qsizetype last = 0;
    auto it = name.globalMatch(sql);
    while (it.hasNext()) {
        const auto m = it.next();
        out += sql.mid(last, m.capturedStart() - last);
        out += quote(m.captured(1));
        last = m.capturedEnd();
    }
    out += sql.mid(last);
    // Statements made up on the fly (lists of marks) must not pile up.
    if (expanded_.size() >= 4000)
        expanded_.clear();
    expanded_.insert(sql, out);
    return out;
}

QVariant Dialect::typedValue(FieldType type, const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (type) {
    case FieldType::Bool: return QVariant(v.toBool());
    case FieldType::Date:
        return QVariant(v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate());
    case FieldType::DateTime:
        return QVariant(v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime());
    case FieldType::Integer: return QVariant(v.toLongLong());
    case FieldType::Float: return QVariant(v.toDouble());
    case FieldType::Text: return QVariant(v.toString());
    case FieldType::Blob: return QVariant(v.toByteArray());
    }
    return v;
}

QString Dialect::marks(qsizetype n)
{
    QString out;
    out.reserve(n * 3);
    for (qsizetype i = 0; i < n; ++i)
        out += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return out;
}

QString Dialect::amountSumSql(const QString& columnSql) const
{
    return QStringLiteral("SUM(%1)").arg(columnSql);
}

QString Dialect::lockTablesSql(const QStringList&) const
{
    return {};
}

QString Dialect::createTableSql(const TableDef& t) const
{
    if (t.isView)
        return QStringLiteral("CREATE VIEW %1 AS %2").arg(quote(t.name), expandNames(t.viewSql));
    QStringList cols;
    for (const ColumnDef& c : t.columns) {
        const bool isKey = c.name.compare(t.key, Qt::CaseInsensitive) == 0;
        if (isKey && c.autoIncrement)
            cols << quote(c.name) + QLatin1Char(' ') + autoIncrementKeySql();
        else if (isKey)
            cols << quote(c.name) + QLatin1Char(' ') + columnTypeSql(c) + QStringLiteral(" PRIMARY KEY NOT NULL");
        else
            cols << quote(c.name) + QLatin1Char(' ') + columnTypeSql(c) + defaultSql(c);
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quote(t.name), cols.join(QStringLiteral(", ")));
}

QString Dialect::addColumnSql(const TableDef& t, const ColumnDef& c) const
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3%4").arg(quote(t.name), quote(c.name), columnTypeSql(c), defaultSql(c));
}

QString Dialect::defaultSql(const ColumnDef& c) const
{
    const QVariant v = typedValue(c.type, c.defaultValue);
    if (v.isNull())
        return {};
    switch (c.type) {
    case FieldType::Integer: return QStringLiteral(" DEFAULT %1").arg(v.toLongLong());
    case FieldType::Float: return QStringLiteral(" DEFAULT %1").arg(v.toDouble(), 0, 'g', 17);
    case FieldType::Bool:
        return kind() == Kind::Postgres ? QStringLiteral(" DEFAULT %1").arg(v.toBool() ? u"TRUE" : u"FALSE")
                                        : QStringLiteral(" DEFAULT %1").arg(v.toBool() ? 1 : 0);
    case FieldType::Text: {
        QString text = v.toString();
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QStringLiteral(" DEFAULT '%1'").arg(text);
    }
    default: return {};  // dates and pictures have no default
    }
}

namespace {

class SqliteDialect final : public Dialect {
public:
    Kind kind() const override { return Kind::Sqlite; }
    QString name() const override { return QStringLiteral("SQLite"); }
    QString foldIdentifier(const QString& canonical) const override { return canonical; }

    QString likeCaseInsensitive(const QString& col, FieldType, const QString& param) const override
    {
        // like() is replaced on every connection by one that folds every
        // letter (registerSqliteTextFolding).
        return QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(col, param);
    }
    QString compareTextCaseInsensitive(const QString& col, const QString& op,
                                       const QString& param) const override
    {
        // Text columns are declared COLLATE NOCASE (replaced, like like(), by
        // one that folds every letter), so the plain comparison ignores case
        // and can use the column's index.
        return QStringLiteral("%1 %2 %3").arg(col, op, param);
    }
    QString caseFoldedIndexExpression(const QString& col) const override { return col; }
    QVariant toDatabase(FieldType type, const QVariant& v) const override
    {
        // SQLite keeps dates as ISO text and switches as 0/1.
        const QVariant typed = typedValue(type, v);
        if (typed.isNull())
            return QVariant();
        switch (type) {
        case FieldType::Bool: return QVariant(typed.toBool() ? 1 : 0);
        case FieldType::Date:
            return typed.toDate().isValid() ? QVariant(typed.toDate().toString(Qt::ISODate)) : QVariant();
        case FieldType::DateTime:
            return typed.toDateTime().isValid()
                ? QVariant(typed.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                : QVariant();
        default: return typed;
        }
    }
    QString columnTypeSql(const ColumnDef& c) const override
    {
        switch (c.type) {
        case FieldType::Integer: return QStringLiteral("INTEGER");
        case FieldType::Float: return QStringLiteral("REAL");
        case FieldType::Text: return c.size > 0 ? QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(c.size)
                                                : QStringLiteral("TEXT COLLATE NOCASE");
        case FieldType::Bool: return QStringLiteral("BOOLEAN");
        case FieldType::Date: return QStringLiteral("DATE");
        case FieldType::DateTime: return QStringLiteral("DATETIME");
        case FieldType::Blob: return QStringLiteral("BLOB");
        }
        return QStringLiteral("TEXT");
    }
    // AUTOINCREMENT: a deleted document's number never comes back.
    QString autoIncrementKeySql() const override { return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"); }
    // Only outside a transaction; FULL is what every connection runs with.
    LaterSync laterSyncSql() const override
    {
        return {{QStringLiteral("PRAGMA synchronous = NORMAL")}, {}, {QStringLiteral("PRAGMA synchronous = FULL")}};
    }

    // Two full-text tables of the search columns, kept by triggers and
    // filled once from the rows already there: one of trigrams, for texts of
    // three characters or more, and one of each row's characters and pairs
    // of adjacent characters (charactertokens.h), for shorter ones. The
    // triggers use nothing but SQLite's own functions, so that whatever
    // writes the file (another program, an ODBC driver) keeps both. The
    // tables' letter case folding covers every letter, more than LIKE's;
    // the LIKE that follows them decides. The table of characters is made
    // last, in the same transaction, so that it proves both.
    QString searchIndexTable(const TableDef& t) const override { return characterTable(t); }
    QStringList createSearchIndexSql(const TableDef& t) const override
    {
        if (characterTable(t).isEmpty())
            return {};
        return trigramTableSql(t) + characterTableSql(t);
    }
    QList<SearchIndexFill> searchIndexFillSql(const TableDef& t) const override
    {
        if (characterTable(t).isEmpty())
            return {};
        const QString table = quote(t.name);
        const QString key = quote(t.key);
        const QString range = QStringLiteral("WHERE %1.%2 BETWEEN ? AND ?").arg(table, key);
        QStringList cols, values;
        for (const QString& c : t.searchColumns) {
            cols << quote(c);
            values << table + QLatin1Char('.') + quote(c);
        }
        const QString trigrams = quote(trigramTable(t));
        const QString characters = quote(characterTable(t));
        return {
            // A trigram table takes the rows as its triggers give them to it.
            {QStringLiteral("SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM %1)").arg(quote(trigramTable(t) + QStringLiteral("_docsize"))),
             QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT %3.%4, %5 FROM %3 %6")
                 .arg(trigrams, cols.join(QStringLiteral(", ")), table, key, values.join(QStringLiteral(", ")), range)},
            // The first row a full-text table takes leaves its totals
            // record (id 1) no longer empty.
            {QStringLiteral("SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE id = 1 AND length(block) > 0)")
                 .arg(quote(characterTable(t) + QStringLiteral("_data"))),
             QStringLiteral("INSERT INTO %1 (rowid, tokens) SELECT %2.%3, %4 FROM %2 %5")
                 .arg(characters, table, key, characterTokensSql(t, t.name), range)},
        };
    }
    QString searchCandidatesSql(const TableDef& t, const QString& column) const override
    {
        return QStringLiteral("%1.%2 IN (SELECT rowid FROM %3 WHERE %4)")
            .arg(quote(t.name), quote(t.key), quote(trigramTable(t)), phraseMatch(t, column));
    }
    QString searchProbeSql(const TableDef& t, const QString& column) const override
    {
        return QStringLiteral("SELECT COUNT(*) FROM (SELECT rowid FROM %1 WHERE %2 LIMIT ?) p")
            .arg(quote(trigramTable(t)), phraseMatch(t, column));
    }
    QString characterCandidatesSql(const TableDef& t, const QString& column) const override
    {
        if (characterMatch(t, column).isEmpty())
            return {};
        return QStringLiteral("%1.%2 IN (SELECT rowid FROM %3 WHERE %4)")
            .arg(quote(t.name), quote(t.key), quote(characterTable(t)), characterMatch(t, column));
    }
    QString characterProbeSql(const TableDef& t, const QString& column) const override
    {
        if (characterMatch(t, column).isEmpty())
            return {};
        return QStringLiteral("SELECT COUNT(*) FROM (SELECT rowid FROM %1 WHERE %2 LIMIT ?) p")
            .arg(quote(characterTable(t)), characterMatch(t, column));
    }

    // The trigram table for a text of three characters or more, the table
    // of characters for a shorter one; their rowids are the table's keys.
    RangeQuery searchRangeQuery(const TableDef& t, const QString& column, const QString& text) const override
    {
        const qsizetype i = searchColumnIndex(t, column);
        const qsizetype length = QStringView(text).toUcs4().size();
        if (i < 0 || length == 0 || characterTable(t).isEmpty())
            return {};
        if (length < 3)
            return {characterTable(t), CharacterTokens::query(text, characterTag(i))};
        const QString phrases = CharacterTokens::trigramPhrases(text);
        if (phrases.isEmpty())
            return {};
        return {trigramTable(t), QStringLiteral("%1 : %2").arg(quote(t.searchColumns[i]), phrases)};
    }
    bool searchIndexFoldsAlike(const QString& text) const override { return !CharacterTokens::foldedApart(text); }
    QString joinRangeQueries(const QStringList& queries, bool all) const override
    {
        return QLatin1Char('(') + queries.join(all ? QStringLiteral(") AND (") : QStringLiteral(") OR (")) + QLatin1Char(')');
    }
    QString searchRangeSql(const TableDef&, const QString& index, bool descending, bool bounded) const override
    {
        const QString fts = quote(index);
        return QStringLiteral("SELECT rowid AS search_key FROM %1 WHERE %1 MATCH ? AND rowid %2 ?%3 ORDER BY rowid%4 LIMIT ?")
            .arg(fts, descending ? QStringLiteral("<") : QStringLiteral(">"),
                 bounded ? (descending ? QStringLiteral(" AND rowid >= ?") : QStringLiteral(" AND rowid <= ?")) : QString(),
                 descending ? QStringLiteral(" DESC") : QString());
    }

private:
    // The positions of a text the triggers read (a trigger cannot count by
    // itself): more than the widest search column, so that only a text
    // longer than its column (which the program never stores) is marked
    // as one that every short text may be in.
    static constexpr int CharacterPositions = 256;

    QString trigramTable(const TableDef& t) const
    {
        return t.searchColumns.isEmpty() || t.key.isEmpty() ? QString() : t.name + QStringLiteral("_search");
    }
    // Its tokens name each column by its place among the search columns: a
    // change of them needs the table made again.
    QString characterTable(const TableDef& t) const
    {
        return t.searchColumns.isEmpty() || t.key.isEmpty() || t.isView ? QString() : t.name + QStringLiteral("_chars");
    }
    QStringList trigramTableSql(const TableDef& t) const
    {
        const QString fts = trigramTable(t);
        QStringList cols, newValues, oldValues;
        for (const QString& c : t.searchColumns) {
            cols << quote(c);
            newValues << QStringLiteral("new.") + quote(c);
            oldValues << QStringLiteral("old.") + quote(c);
        }
        const QString table = quote(t.name);
        const QString key = quote(t.key);
        const QString colList = cols.join(QStringLiteral(", "));
        const QString add = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (new.%3, %4);")
                                .arg(quote(fts), colList, key, newValues.join(QStringLiteral(", ")));
        const QString drop = QStringLiteral("INSERT INTO %1 (%1, rowid, %2) VALUES ('delete', old.%3, %4);")
                                 .arg(quote(fts), colList, key, oldValues.join(QStringLiteral(", ")));
        return {
            QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(%2, content=%3, content_rowid=%4, "
                           "tokenize='trigram')")
                .arg(quote(fts), colList, quote(t.name), key),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN %3 END")
                .arg(quote(fts + QStringLiteral("_ai")), table, add),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN %3 END")
                .arg(quote(fts + QStringLiteral("_ad")), table, drop),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE OF %2 ON %3 BEGIN %4 %5 END")
                .arg(quote(fts + QStringLiteral("_au")), colList, table, drop, add),
        };
    }
    // The table holds tokens only (no copy of the texts, no positions): a
    // row's tokens are written again from its old values to take them out.
    QStringList characterTableSql(const TableDef& t) const
    {
        const QString fts = quote(characterTable(t));
        const QString positions = quote(QStringLiteral("Search_positions"));
        const QString table = quote(t.name);
        const QString key = quote(t.key);
        QStringList cols, changed;
        for (const QString& c : t.searchColumns) {
            cols << quote(c);
            // Compared as bytes: a change of letter case alone is a change.
            changed << QStringLiteral("CAST(old.%1 AS BLOB) IS NOT CAST(new.%1 AS BLOB)").arg(quote(c));
        }
        const QString add = QStringLiteral("INSERT INTO %1 (rowid, tokens) VALUES (new.%2, %3);")
                                .arg(fts, key, characterTokensSql(t, QStringLiteral("new")));
        const QString drop = QStringLiteral("INSERT INTO %1 (%1, rowid, tokens) VALUES ('delete', old.%2, %3);")
                                 .arg(fts, key, characterTokensSql(t, QStringLiteral("old")));
        return {
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (n INTEGER PRIMARY KEY)").arg(positions),
            QStringLiteral("WITH RECURSIVE p(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM p WHERE n < %2) "
                           "INSERT OR IGNORE INTO %1 (n) SELECT n FROM p")
                .arg(positions)
                .arg(CharacterPositions),
            QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(tokens, content='', detail=none, "
                           "columnsize=0, tokenize='ascii')")
                .arg(fts),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN %3 END")
                .arg(quote(characterTable(t) + QStringLiteral("_ai")), table, add),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN %3 END")
                .arg(quote(characterTable(t) + QStringLiteral("_ad")), table, drop),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE OF %2, %3 ON %4 WHEN old.%2 IS NOT new.%2 OR %5 "
                           "BEGIN %6 %7 END")
                .arg(quote(characterTable(t) + QStringLiteral("_au")), key, cols.join(QStringLiteral(", ")), table,
                     changed.join(QStringLiteral(" OR ")), drop, add),
        };
    }
    // The tokens of charactertokens.h for one row (`row`: new, old or the
    // table), as a text the "ascii" tokenizer cuts at the commas. A token
    // repeated in a row is kept once by the table itself: asking for
    // DISTINCT here made every item stored five times slower (a sort in a
    // temporary file per statement).
    QString characterTokensSql(const TableDef& t, const QString& row) const
    {
        const QString positions = quote(QStringLiteral("Search_positions"));
        const QString prefix = row == t.name ? quote(row) : row;
        QStringList parts;
        for (qsizetype i = 0; i < t.searchColumns.size(); ++i) {
            const QString tag = QStringLiteral("'%1'").arg(characterTag(i));
            const QString v = QStringLiteral("CAST(%1.%2 AS TEXT)").arg(prefix, quote(t.searchColumns[i]));
            const QString at = QStringLiteral("unicode(substr(%1, n, 1))").arg(v);
            const QString next = QStringLiteral("unicode(substr(%1, n + 1, 1))").arg(v);
            parts << QStringLiteral("coalesce((SELECT group_concat(%1 || %2) FROM %3 WHERE n <= length(%4)), '')")
                         .arg(tag, at, positions, v)
                  << QStringLiteral("coalesce((SELECT group_concat(%1 || %2 || 'x' || %3) FROM %4 "
                                    "WHERE n < length(%5)), '')")
                         .arg(tag, at, next, positions, v)
                  << QStringLiteral("CASE WHEN length(%1) > %2 THEN %3 || 'z' ELSE '' END").arg(v).arg(CharacterPositions).arg(tag);
        }
        return parts.join(QStringLiteral(" || ',' || "));
    }
    static QChar characterTag(qsizetype column) { return QChar(char16_t(u'a' + column)); }
    static qsizetype searchColumnIndex(const TableDef& t, const QString& column)
    {
        qsizetype i = t.searchColumns.size() - 1;
        while (i >= 0 && t.searchColumns[i].compare(column, Qt::CaseInsensitive) != 0)
            --i;
        return i;
    }

    // The rows whose column may hold the text between the pattern's "%"s.
    QString characterMatch(const TableDef& t, const QString& column) const
    {
        const qsizetype i = searchColumnIndex(t, column);
        if (i < 0 || characterTable(t).isEmpty())
            return {};
        return QStringLiteral("%1 MATCH search_characters(?, '%2')").arg(quote(characterTable(t))).arg(characterTag(i));
    }
    // The rows whose column holds the text between the pattern's two "%"s,
    // as a phrase of trigrams: unlike the index's LIKE, a phrase is found
    // from the index alone, without reading each candidate row to check it.
    QString phraseMatch(const TableDef& t, const QString& column) const
    {
        return QStringLiteral("%1 MATCH '%2 : \"' || replace(trim(?, '%'), '\"', '\"\"') || '\"'")
            .arg(quote(trigramTable(t)), quote(column));
    }

public:
    QStringList createRowTriggerSql(const QString& name, const QString& table, const QString& event,
                                    const QString& statement) const override
    {
        return {QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quote(name)),
                QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW BEGIN %4; END")
                    .arg(quote(name), event, table, statement)};
    }
};

class PostgresDialect final : public Dialect {
public:
    explicit PostgresDialect(const QString& foldCollation)
        : collate_(foldCollation.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + quoteName(foldCollation)) {}
    Kind kind() const override { return Kind::Postgres; }
    QString name() const override { return QStringLiteral("PostgreSQL"); }
    QString foldIdentifier(const QString& canonical) const override { return canonical.toLower(); }

    // lower() folds only A to Z under the C locale a server may run with;
    // under the ICU root collation it folds every letter.
    QString likeCaseInsensitive(const QString& col, FieldType type, const QString& param) const override
    {
        const QString lhs = type == FieldType::Text ? col : QStringLiteral("CAST(%1 AS TEXT)").arg(col);
        return QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(likeOperand(lhs), folded(QStringLiteral("CAST(%1 AS TEXT)").arg(param)));
    }
    // Folding through the collation that folds every letter costs several
    // times what the match does: a scan of many rows (a barcode's digits
    // typed into a search) spends most of its time folding.
    QString likeCaseless(const QString& col, FieldType type, const QString& param) const override
    {
        const QString lhs = type == FieldType::Text ? col : QStringLiteral("CAST(%1 AS TEXT)").arg(col);
        return QStringLiteral("%1 LIKE CAST(%2 AS TEXT) ESCAPE '\\'").arg(lhs, param);
    }
    // The text column as the pattern match reads it; the search index is
    // made on the same expression, so that the match uses it.
    QString likeOperand(const QString& col) const { return folded(col); }
    QString compareTextCaseInsensitive(const QString& col, const QString& op,
                                       const QString& param) const override
    {
        return QStringLiteral("%1 %2 %3").arg(folded(col), op, folded(QStringLiteral("CAST(%1 AS TEXT)").arg(param)));
    }
    QString caseFoldedIndexExpression(const QString& col) const override { return folded(col); }
    QVariant toDatabase(FieldType type, const QVariant& v) const override
    {
        if (!v.isNull() && v.isValid())
            return typedValue(type, v);
        // Typed nulls keep the server from guessing a parameter's type.
        switch (type) {
        case FieldType::Integer: return QVariant(QMetaType::fromType<qlonglong>());
        case FieldType::Float: return QVariant(QMetaType::fromType<double>());
        case FieldType::Bool: return QVariant(QMetaType::fromType<bool>());
        case FieldType::Date: return QVariant(QMetaType::fromType<QDate>());
        case FieldType::DateTime: return QVariant(QMetaType::fromType<QDateTime>());
        case FieldType::Blob: return QVariant(QMetaType::fromType<QByteArray>());
        case FieldType::Text: return QVariant(QMetaType::fromType<QString>());
        }
        return QVariant();
    }
    // The driver sends a date-time with the workstation's offset, and a
    // TIMESTAMP column keeps the server-zone reading of it: the wall-clock
    // value typed here is sent without a zone instead, so that it is stored
    // and read back as typed whatever the server's zone.
    QVariant bindable(const QVariant& v) const override
    {
        if (v.typeId() == QMetaType::QDateTime && !v.isNull() && v.toDateTime().isValid())
            return QVariant(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        return v;
    }
    // The workers add in no fixed order, so the last bits of a sum vary
    // from plan to plan: rounded well below the smallest coin, the sum is
    // the same whatever order the rows came in, for one conversion a group
    // (converting every amount to decimal doubled the ledger's grouping).
    QString amountSumSql(const QString& columnSql) const override
    {
        return QStringLiteral("CAST(ROUND(CAST(SUM(%1) AS NUMERIC), 6) AS DOUBLE PRECISION)").arg(columnSql);
    }
    QString lockTablesSql(const QStringList& quotedTables) const override
    {
        return QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(quotedTables.join(QStringLiteral(", ")));
    }
    // The trigger runs a function of the same name.
    QStringList createRowTriggerSql(const QString& name, const QString& table, const QString& event,
                                    const QString& statement) const override
    {
        return {QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$BEGIN %2; RETURN NULL; END$$")
                    .arg(quote(name), statement),
                QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(quote(name), table),
                QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()")
                    .arg(quote(name), event, table)};
    }
    QString columnTypeSql(const ColumnDef& c) const override
    {
        switch (c.type) {
        case FieldType::Integer: return QStringLiteral("BIGINT");
        case FieldType::Float: return QStringLiteral("DOUBLE PRECISION");
        case FieldType::Text: return c.size > 0 ? QStringLiteral("VARCHAR(%1)").arg(c.size)
                                                : QStringLiteral("TEXT");
        case FieldType::Bool: return QStringLiteral("BOOLEAN");
        case FieldType::Date: return QStringLiteral("DATE");
        case FieldType::DateTime: return QStringLiteral("TIMESTAMP");
        case FieldType::Blob: return QStringLiteral("BYTEA");
        }
        return QStringLiteral("TEXT");
    }
    // Ends with the transaction by itself.
    LaterSync laterSyncSql() const override { return {{}, {QStringLiteral("SET LOCAL synchronous_commit TO OFF")}, {}}; }
    QString autoIncrementKeySql() const override
    {
        return QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    }

    // Trigram indexes of the folded columns serve the contains-searches as
    // they stand, those of the search boxes and the lists' contains-filters
    // alike; the extension is missing where the server's administrator did
    // not allow it.
    QString searchIndexTable(const TableDef&) const override { return QString(); }
    QStringList createSearchIndexSql(const TableDef& t) const override
    {
        if (t.isView || (t.searchColumns.isEmpty() && t.containsColumns.isEmpty()))
            return {};
        QStringList out{QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm")};
        for (const QString& c : t.searchColumns + t.containsColumns)
            out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 USING gin ((%3) gin_trgm_ops)")
                       .arg(quote(QStringLiteral("ix_%1_%2_foldsearch").arg(t.name, c)), quote(t.name), likeOperand(quote(c)));
        return out;
    }
    QString searchCandidatesSql(const TableDef&, const QString&) const override { return QString(); }
    QString searchProbeSql(const TableDef&, const QString&) const override { return QString(); }
    // A search list reads its first rows in key order until enough match.
    // Folding each row's text under the collation that folds every letter
    // costs more than reading it; this index holds the folded texts in key
    // order, so the server reads them from it instead (the search's own
    // comparison is written on the same expressions). The plain columns are
    // in it only so that the server may answer from the index alone.
    QString keyOrderSearchIndexSql(const TableDef& t) const override
    {
        if (t.searchColumns.isEmpty() || t.key.isEmpty() || t.isView)
            return {};
        QStringList folded, plain;
        for (const QString& c : t.searchColumns) {
            folded << likeOperand(quote(c));
            plain << quote(c);
        }
        return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3, %4) INCLUDE (%5)")
            .arg(quote(QStringLiteral("ix_%1_keysearch").arg(t.name)), quote(t.name), quote(t.key),
                 folded.join(QStringLiteral(", ")), plain.join(QStringLiteral(", ")));
    }
    // A text of one or two characters is held by no trigram: each row's
    // folded text split into its characters, in a GIN index, finds the rows
    // that hold them all, for any alphabet whatever the server's character
    // type. The pattern decides after it, so its rows are those of the scan.
    QStringList characterIndexSql(const TableDef& t) const override
    {
        if (t.key.isEmpty() || t.isView)
            return {};
        QStringList out;
        for (const QString& c : t.searchColumns)
            out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 USING gin (%3)")
                       .arg(quote(QStringLiteral("ix_%1_%2_foldchars").arg(t.name, c)), quote(t.name), characters(quote(c)));
        return out;
    }
    QString characterCandidatesSql(const TableDef& t, const QString& column) const override
    {
        if (t.key.isEmpty() || t.isView)
            return {};
        return QStringLiteral("%1 @> %2").arg(characters(quote(column)), characters(QStringLiteral("trim(CAST(? AS TEXT), '%')")));
    }
private:
    QString characters(const QString& sql) const { return QStringLiteral("regexp_split_to_array(%1, '')").arg(folded(sql)); }
    static QString quoteName(QString name)
    {
        name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + name + QLatin1Char('"');
    }
    QString folded(const QString& sql) const { return QStringLiteral("lower(%1%2)").arg(sql, collate_); }

    QString collate_;
};

} // namespace

std::unique_ptr<Dialect> Dialect::create(Kind kind, const QString& foldCollation)
{
    if (kind == Kind::Postgres)
        return std::make_unique<PostgresDialect>(foldCollation);
    return std::make_unique<SqliteDialect>();
}
