/*
 * Turns schema text into a catalogue of tables, views and indexes. parse() goes line by line: an
 * unindented line closes the open table and starts a new one or states a version or index, and an
 * indented line adds to the open table. Index, unique, search and contains lines are gathered and
 * resolved after the last line, so they may stand before their table in the same file, but a table
 * from another file must have been loaded earlier. business() and workstation() each load their
 * files once and hand out the same catalogue afterwards.
 */
#include "schema.h"

#include "dberror.h"
#include "dialect.h"

#include <QFile>

namespace {

// Splits a line into words; "double quoted" words may hold blanks.
QStringList words(const QString& line)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    // Kept apart from `cur` being empty, so that "" still counts as a word: a default of "" is an
    // empty text, not a missing value.
    bool inWord = false;
    for (const QChar c : line) {
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else
                cur += c;
        } else if (c == u'"') {
            // A quote may open inside a word and does not split it: ab"c d"e is the one word abc
            // de.
            quoted = true;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                out << cur;
            cur.clear();
            inWord = false;
        } else {
            cur += c;
            inWord = true;
        }
    }
    if (inWord)
        out << cur;
    return out;
}

// Sets the column's type from its word, ignoring case. Several words share a type, so smallint
// becomes Integer and memo becomes Text. An unknown word returns false with `col` unchanged, and
// the caller reports it with its line.
bool columnType(const QString& word, ColumnDef& col)
{
    const QString w = word.toLower();
    if (w == u"autoinc") {
        col.type = FieldType::Integer;
        col.autoIncrement = true;
    } else if (w == u"integer" || w == u"smallint") {
        col.type = FieldType::Integer;
    } else if (w == u"float") {
        col.type = FieldType::Float;
    } else if (w == u"text" || w == u"memo") {
        col.type = FieldType::Text;
    } else if (w == u"bool") {
        col.type = FieldType::Bool;
    } else if (w == u"date") {
        col.type = FieldType::Date;
    } else if (w == u"datetime") {
        col.type = FieldType::DateTime;
    } else if (w == u"blob") {
        col.type = FieldType::Blob;
    } else {
        return false;
    }
    return true;
}

Catalog load(const QStringList& files)
{
    // All files fill one catalogue in the order given, so a table defined in two of them is
    // refused and their version lines must agree.
    Catalog c;
    for (const QString& f : files) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw DbError(QStringLiteral("Cannot read the schema file %1").arg(f));
        Schema::parse(QString::fromUtf8(file.readAll()), f, c);
    }
    return c;
}

} // namespace

namespace Schema {

void parse(const QString& text, const QString& fileName, Catalog& into)
{
    // The table being read; it enters the catalogue only when finish() runs. If a later line
    // fails, tables finished before it stay in `into`.
    std::optional<TableDef> current;
    QList<std::pair<QString, QStringList>> indexes;
    QList<std::pair<QString, QStringList>> uniques;
    QList<std::pair<QString, QStringList>> searches;
    QList<std::pair<QString, QStringList>> contains;
    int lineNo = 0;
    // Always throws, so the code after a failed check may rely on it, as w[1] does after the size
    // test.
    auto fail = [&](const QString& why) {
        throw DbError(QStringLiteral("%1:%2: %3").arg(fileName).arg(lineNo).arg(why));
    };
    // Runs at each unindented line and once after the last; with no table open it does nothing.
    // The key is checked only here because the table line names it before any column is known.
    auto finish = [&] {
        if (!current)
            return;
        if (into.table(current->name))
            fail(QStringLiteral("table %1 is defined twice").arg(current->name));
        if (!current->key.isEmpty() && current->columnIndex(current->key) < 0)
            fail(QStringLiteral("key %1 is not a column of %2").arg(current->key, current->name));
        into.add(*current);
        current.reset();
    };

    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Looks at the raw line, since the trimmed one has lost its indentation.
        const bool indented = raw.startsWith(QLatin1Char(' ')) || raw.startsWith(QLatin1Char('\t'));
        const QStringList w = words(line);
        if (!indented) {
            finish();
            // value() gives an empty text where a word is missing, instead of reading past the
            // end.
            const QString kw = w.value(0).toLower();
            if (kw == u"table" || kw == u"view") {
                if (w.size() < 2)
                    fail(QStringLiteral("a table needs a name"));
                TableDef t;
                t.name = w[1];
                t.isView = kw == u"view";
                // Four words carry a key, as in `table Users key Id`; two words leave it empty, to
                // be set by an autoinc column if there is one.
                if (w.size() == 4 && w[2].toLower() == u"key")
                    t.key = w[3];
                else if (w.size() != 2)
                    fail(QStringLiteral("expected: table NAME [key COLUMN]"));
                current = t;
            } else if (kw == u"version") {
                bool ok = false;
                const int v = w.value(1).toInt(&ok);
                if (w.size() != 2 || !ok || v <= 0)
                    fail(QStringLiteral("expected: version NUMBER"));
                // 0 means no version has been read yet. The same number may be repeated, in this
                // file or another; a different one is refused.
                if (into.version != 0 && into.version != v)
                    fail(QStringLiteral("the schema version is given twice"));
                into.version = v;
            } else if (kw == u"index") {
                if (w.size() < 3)
                    fail(QStringLiteral("expected: index TABLE COLUMN..."));
                // The first word after the keyword is the table and the rest its columns in order:
                // `index Sales Day Id` is kept as Sales with [Day, Id].
                indexes.append({w[1], w.mid(2)});
            } else if (kw == u"unique") {
                if (w.size() < 3)
                    fail(QStringLiteral("expected: unique TABLE COLUMN..."));
                uniques.append({w[1], w.mid(2)});
            } else if (kw == u"search") {
                if (w.size() < 3)
                    fail(QStringLiteral("expected: search TABLE COLUMN..."));
                searches.append({w[1], w.mid(2)});
            } else if (kw == u"contains") {
                if (w.size() < 3)
                    fail(QStringLiteral("expected: contains TABLE COLUMN..."));
                contains.append({w[1], w.mid(2)});
            } else {
                fail(QStringLiteral("unknown line \"%1\"").arg(line));
            }
            continue;
        }
        // An index or version line also closes the table above it, so columns cannot continue
        // after one.
        if (!current)
            fail(QStringLiteral("a column outside a table"));
        if (current->isView) {
            if (w.value(0) == u"sql") {
                // Taken from the line and not from the words, because splitting would strip the
                // double quotes and blanks the SQL needs. 3 is the length of `sql`; successive
                // parts are joined by one blank.
                const QString part = line.mid(3).trimmed();
                current->viewSql += (current->viewSql.isEmpty() ? QString() : QStringLiteral(" ")) + part;
                continue;
            }
            if (w.value(0) != u"column" || w.size() < 3)
                fail(QStringLiteral("expected: sql ... or column NAME TYPE"));
            ColumnDef col;
            col.name = w[1];
            if (!columnType(w[2], col))
                fail(QStringLiteral("unknown type %1").arg(w[2]));
            current->columns.append(col);
            continue;
        }
        QStringList rest = w;
        ColumnDef col;
        // The search starts after the name and type, so a column may itself be called default. In
        // `Name text 50 default x` it is found at 3, which is 5 - 2, so exactly one value follows
        // it.
        const qsizetype def = rest.indexOf(QStringLiteral("default"), 2);
        if (def >= 0) {
            if (def != rest.size() - 2)
                fail(QStringLiteral("expected: COLUMN TYPE [SIZE] [default VALUE]"));
            col.defaultValue = rest.last();
            // Cut off after the value is taken, leaving the name, the type and perhaps a size for
            // the checks below.
            rest = rest.mid(0, def);
        }
        if (rest.size() < 2 || rest.size() > 3)
            fail(QStringLiteral("expected: COLUMN TYPE [SIZE] [default VALUE]"));
        col.name = rest[0];
        if (!columnType(rest[1], col))
            fail(QStringLiteral("unknown type %1").arg(rest[1]));
        if (rest.size() == 3) {
            bool ok = false;
            col.size = rest[2].toInt(&ok);
            // Tests the word and not the type, so memo takes no size although it is stored as Text
            // too.
            if (rest[1].toLower() != u"text")
                fail(QStringLiteral("a size goes only with text"));
            if (!ok || col.size <= 0)
                fail(QStringLiteral("the size of %1 must be a positive whole number").arg(col.name));
        }
        if (current->column(col.name))
            fail(QStringLiteral("column %1 is defined twice in %2").arg(col.name, current->name));
        if (col.autoIncrement) {
            // A key named on the table line must be this column, letter case aside. A second
            // autoinc column fails here as well, because the first has already become the key.
            if (!current->key.isEmpty() && current->key.compare(col.name, Qt::CaseInsensitive) != 0)
                fail(QStringLiteral("the auto-increment column must be the key"));
            // Also brings the key to the spelling the column is declared with.
            current->key = col.name;
        }
        current->columns.append(col);
    }
    // No unindented line follows the last table, so it is closed here, before the index lines look
    // for it.
    finish();

    // The member pointer chooses which list of the table grows. Each line adds a column list of
    // its own, so two index lines on one table stay two indexes. Errors name only the file, as the
    // line counter has already reached the end.
    const auto addIndexes = [&](const QList<std::pair<QString, QStringList>>& list, QList<QStringList> TableDef::*into_) {
        for (const auto& [tableName, cols] : list) {
            const TableDef* t = into.table(tableName);
            if (!t)
                throw DbError(QStringLiteral("%1: index on unknown table %2").arg(fileName, tableName));
            // The catalogue hands out a const table, so a copy is changed and added back under the
            // same name.
            TableDef copy = *t;
            QStringList canonical;
            for (const QString& c : cols) {
                const ColumnDef* col = copy.column(c);
                if (!col)
                    throw DbError(QStringLiteral("%1: index on unknown column %2.%3").arg(fileName, tableName, c));
                // Stores the column's declared spelling instead of the one on the index line.
                canonical << col->name;
            }
            (copy.*into_).append(canonical);
            into.add(copy);
        }
    };
    addIndexes(indexes, &TableDef::indexes);
    addIndexes(uniques, &TableDef::uniqueIndexes);
    // Unlike indexes, several lines for one table extend a single flat list. Views are refused,
    // every column must be text, and `needsKey` also demands a key, which search lines need and
    // contains lines do not.
    const auto addTextColumns = [&](const QList<std::pair<QString, QStringList>>& list, const char* kind, bool needsKey,
                                    QStringList TableDef::*into_) {
        for (const auto& [tableName, cols] : list) {
            const TableDef* t = into.table(tableName);
            if (!t || t->isView || (needsKey && t->key.isEmpty()))
                throw DbError(QStringLiteral("%1: %2 on unknown%3 table %4")
                                  .arg(fileName, QLatin1String(kind), needsKey ? QStringLiteral(" or keyless") : QString(), tableName));
            TableDef copy = *t;
            for (const QString& c : cols) {
                const ColumnDef* col = copy.column(c);
                if (!col || col->type != FieldType::Text)
                    throw DbError(QStringLiteral("%1: %2 on unknown or non-text column %3.%4")
                                      .arg(fileName, QLatin1String(kind), tableName, c));
                (copy.*into_).append(col->name);
            }
            into.add(copy);
        }
    };
    addTextColumns(searches, "search", true, &TableDef::searchColumns);
    addTextColumns(contains, "contains", false, &TableDef::containsColumns);
}

const Catalog& business()
{
    // Loaded at the first call; later calls, from any thread, get the same object. If loading
    // throws, nothing is kept and the next call tries again. A file whose index lines name another
    // file's table must come after it in this list.
    static const Catalog c = load({
        QStringLiteral(":/schema/business/company.schema"),
        QStringLiteral(":/schema/business/items.schema"),
        QStringLiteral(":/schema/business/sales.schema"),
        QStringLiteral(":/schema/business/counter.schema"),
        QStringLiteral(":/schema/business/purchasing.schema"),
        QStringLiteral(":/schema/business/accounts.schema"),
        QStringLiteral(":/schema/business/reports.schema"),
        QStringLiteral(":/schema/business/views.schema"),
    });
    return c;
}

const Catalog& workstation()
{
    // A catalogue of its own, so its table names and version are not checked against the business
    // schema's.
    static const Catalog c = load({QStringLiteral(":/schema/workstation.schema")});
    return c;
}

} // namespace Schema
