/*
 * Runs SELECT texts on a borrowed SQLite handle and turns each row into Qt variants. A read finds
 * or prepares the statement for its text, binds the parameters, steps through the rows and hands
 * them to a callback, then resets the statement for its next use. The cache of statements is
 * shared by all reads, and a callback may read again, even the same text, so entries in use are
 * marked and left alone when the cache is trimmed. The statements must be finalized before the
 * handle can close.
 */
#include "sqliterows.h"

#include <sqlite3.h>

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace {

// A variant holding a null QString or QByteArray does not itself count as null in Qt 6, so the
// value inside is asked too. An empty string that is not null is bound as empty text, not as NULL.
bool nullForDriver(const QVariant& v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    default: return false;
    }
}

// Texts and blobs are bound without a copy, so the parameters must outlive the bindings. Sizes are
// in bytes: a text of 3 UTF-16 units is passed as 6. The last case takes any other type as an
// integer, so callers check with bindsAsDriver first.
int bind(sqlite3_stmt* stmt, int at, const QVariant& v)
{
    if (nullForDriver(v))
        return sqlite3_bind_null(stmt, at);
    switch (v.typeId()) {
    case QMetaType::QString: {
        const auto* s = static_cast<const QString*>(v.constData());
        return sqlite3_bind_text16(stmt, at, s->utf16(), int(s->size() * sizeof(QChar)), SQLITE_STATIC);
    }
    case QMetaType::QByteArray: {
        const auto* b = static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(stmt, at, b->constData(), int(b->size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
    case QMetaType::Bool: return sqlite3_bind_int(stmt, at, v.toInt());
    case QMetaType::Double: return sqlite3_bind_double(stmt, at, v.toDouble());
    default: return sqlite3_bind_int64(stmt, at, v.toLongLong());  // UInt, LongLong
    }
}

// Tests the high bit of eight bytes at once: 19 bytes take two words and three single looks. The
// copy into a word avoids an unaligned read, and size 0 gives true without touching the pointer.
bool plainAscii(const unsigned char* text, int size)
{
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, text + i, sizeof word);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < size; ++i)
        if (text[i] & 0x80)
            return false;
    return true;
}

// The value of a column as Qt's SQLite driver gives it.
QVariant columnValue(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_NULL: {
        static const QVariant nullText{QMetaType::fromType<QString>()};
        return nullText;
    }
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i)));
    default: {
        // Text is stored as UTF-8 and decoded here; only bytes that are not
        // well-formed UTF-8 go through SQLite's own conversion, as the
        // driver reads them, so that they come out as the driver gives them.
        const unsigned char* utf8 = sqlite3_column_text(stmt, i);
        // Asked after the text, so that it counts the bytes of the UTF-8 form.
        const int size = sqlite3_column_bytes(stmt, i);
        const char* bytes = reinterpret_cast<const char*>(utf8);
        if (plainAscii(utf8, size))
            return QVariant(QString::fromLatin1(bytes, size));
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString decoded = decode(QByteArrayView(bytes, size));
        if (!decode.hasError())
            return QVariant(std::move(decoded));
        // This converts the column's value to UTF-16, after which the UTF-8 pointer above must not
        // be used. The byte count is again asked after the text.
        const auto* text = static_cast<const QChar*>(sqlite3_column_text16(stmt, i));
        return QVariant(QString(text, sqlite3_column_bytes16(stmt, i) / qsizetype(sizeof(QChar))));
    }
    }
}

} // namespace

SqliteRows::SqliteRows(sqlite3* db) : db_(db) {}

// Only the statements are released; the handle belongs to the driver.
SqliteRows::~SqliteRows()
{
    for (const Statement& s : std::as_const(statements_))
        sqlite3_finalize(s.stmt);
}

void SqliteRows::driverClosed()
{
    if (!db_)
        return;
    // SQLite refuses to close a handle that still has statements. With none kept, the driver's
    // close has already freed the handle, and closing it again would touch freed memory.
    const bool leftOpen = !statements_.isEmpty();
    for (const Statement& s : std::as_const(statements_))
        sqlite3_finalize(s.stmt);
    statements_.clear();
    if (leftOpen)
        sqlite3_close(db_);
    db_ = nullptr;
}

bool SqliteRows::bindsAsDriver(const QVariantList& params)
{
    return std::all_of(params.cbegin(), params.cend(), [](const QVariant& v) {
        if (nullForDriver(v))
            return true;
        // These types must match the cases in bind, whose default would turn any other value into
        // an integer.
        switch (v.typeId()) {
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::Int:
        case QMetaType::Bool:
        case QMetaType::Double:
        case QMetaType::UInt:
        case QMetaType::LongLong: return true;
        default: return false;
        }
    });
}

// Reads the handle's latest message, so it has to be called before anything else runs on that
// handle.
QSqlError SqliteRows::lastError(int code, const QString& what) const
{
    return QSqlError(what, QString::fromUtf8(sqlite3_errmsg(db_)), QSqlError::StatementError, QString::number(code));
}

// Drops the least recently used half of the limit at once, so that not every new text costs a
// sort. With 128 kept and 3 being read, 125 are idle and 64 of them go. Those being read stay, as
// a read further up the stack still steps them.
void SqliteRows::trim()
{
    QList<std::pair<quint64, QString>> idle;
    for (auto it = statements_.cbegin(); it != statements_.cend(); ++it)
        if (!it->reading)
            idle.append({it->lastUse, it.key()});
    std::sort(idle.begin(), idle.end());
    const qsizetype drop = std::min<qsizetype>(idle.size(), CacheLimit / 2);
    for (qsizetype i = 0; i < drop; ++i)
        sqlite3_finalize(statements_.take(idle[i].second).stmt);
}

std::optional<QSqlError> SqliteRows::read(const QString& sql, const QVariantList& params, int columns, const Row& row,
                                          int atMost)
{
    auto it = statements_.find(sql);
    sqlite3_stmt* own = nullptr;  // a second, unkept statement while the kept one is being read
    // A statement has one cursor: stepping the kept one from inside its own row callback would
    // disturb the outer read.
    if (it == statements_.end() || it->reading) {
        sqlite3_stmt* stmt = nullptr;
        const void* tail = nullptr;
        const int rc = sqlite3_prepare16_v3(db_, sql.utf16(), int(sql.size() * sizeof(QChar)),
                                            it == statements_.end() ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return lastError(rc, QStringLiteral("Unable to execute statement"));
        }
        // One statement at a time, as the driver takes them.
        const auto* rest = static_cast<const QChar*>(tail);
        // What follows the first statement: "SELECT 1; " leaves only a blank and passes, "SELECT
        // 1; SELECT 2" is refused. An empty text or a lone comment prepares without error but
        // gives no statement, and is refused as well.
        const qsizetype restSize = rest ? sql.size() - (rest - sql.constData()) : 0;
        if (!stmt || QStringView(rest, restSize).trimmed().size() > 0) {
            sqlite3_finalize(stmt);
            return QSqlError(QStringLiteral("Unable to execute multiple statements at a time"),
                             QStringLiteral("Only one sql statement is allowed"), QSqlError::StatementError,
                             QString::number(SQLITE_MISUSE));
        }
        if (it == statements_.end()) {
            if (statements_.size() >= CacheLimit)
                trim();
            // Trimming may have changed the hash, so the iterator is taken from the insertion.
            it = statements_.insert(sql, Statement{stmt});
        } else {
            own = stmt;
        }
    }
    sqlite3_stmt* stmt = own ? own : it->stmt;
    if (!own)
        it->lastUse = ++tick_;
    // Reset and unbound however the reading ends (the bound texts are the
    // caller's), so that the statement holds no read lock afterwards.
    struct Done {
        SqliteRows& rows;
        sqlite3_stmt* stmt;
        sqlite3_stmt* own;
        QString sql;
        ~Done()
        {
            if (own) {
                sqlite3_finalize(own);
                return;
            }
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            // Looked up by text again, since reads made by the callback may have inserted entries
            // and made the earlier iterator invalid.
            if (auto at = rows.statements_.find(sql); at != rows.statements_.end())
                at->reading = false;
        }
    } done{*this, stmt, own, own ? QString() : sql};
    if (!own)
        it->reading = true;

    // SQLite numbers parameters from 1. Those not given stay NULL, as the bindings were cleared
    // after the last use.
    for (int i = 0; i < params.size(); ++i)
        if (const int rc = bind(stmt, i + 1, params.at(i)); rc != SQLITE_OK)
            return lastError(rc, QStringLiteral("Unable to bind parameters"));
    // Columns asked for beyond the statement's read as invalid values, as the driver's.
    const int count = sqlite3_column_count(stmt);
    // With 5 columns asked of a statement that has 3, three are read and the last two values stay
    // invalid; with 2 asked, the third is never converted.
    const int n = columns < 0 ? count : std::min(columns, count);
    std::vector<QVariant> values(columns < 0 ? count : columns);
    // With a limit of 0 the statement is prepared and bound but not stepped.
    for (int read = 0; atMost < 0 || read < atMost; ++read) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            return std::nullopt;
        if (rc != SQLITE_ROW) {
            // The code of the failure is what reset reports.
            const int code = sqlite3_reset(stmt);
            return lastError(code != SQLITE_OK ? code : rc, QStringLiteral("Unable to fetch row"));
        }
        for (int i = 0; i < n; ++i)
            values[i] = columnValue(stmt, i);
        // The same vector serves every row, so the callback must take what it wants to keep. If it
        // throws, the guard above still resets the statement.
        row(values);
    }
    // The row limit was reached with the statement perhaps unfinished; the guard's reset ends it.
    return std::nullopt;
}
