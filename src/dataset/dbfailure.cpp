/*
 * Turns a database driver's error into a DbError with a kind that callers can test and a text for
 * the user, and keeps the technical details in a log file. translate() is the way through it all:
 * it picks the driver's text, has classify() find the kind from the code or the wording, writes a
 * log entry with quoted values masked, and returns the error for its caller to throw. The wording
 * comes from message(), or from fileMessage() when a database file is named. The log is one file
 * per working directory, and a mutex lets the threads of the program write to it in turn.
 */
#include "dbfailure.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>

namespace {

// The two text limits count QString characters and the log limit counts bytes.
constexpr qsizetype kMaxLoggedStatement = 2000;
constexpr qsizetype kMaxLoggedText = 500;
constexpr qint64 kMaxLogSize = 1024 * 1024;

bool any(const QString& text, std::initializer_list<const char*> parts)
{
    for (const char* p : parts)
        if (text.contains(QLatin1String(p), Qt::CaseInsensitive))
            return true;
    return false;
}

// The note comes on top of the limit: a statement of 2100 characters cut at 2000 keeps its first
// 2000 and ends with " [... 100 more characters]".
QString cut(const QString& text, qsizetype max)
{
    return text.size() <= max ? text : text.left(max) + QStringLiteral(" [... %1 more characters]").arg(text.size() - max);
}

// These names go into the log only; the user reads message() instead. The switch has no default,
// so a compiler that checks enum switches can point out a new kind that has no name here.
QString kindName(DbFailure kind)
{
    switch (kind) {
    case DbFailure::General: return QStringLiteral("error");
    case DbFailure::ConnectionLost: return QStringLiteral("connection lost");
    case DbFailure::Conflict: return QStringLiteral("conflict");
    case DbFailure::Busy: return QStringLiteral("busy");
    case DbFailure::Duplicate: return QStringLiteral("duplicate");
    case DbFailure::Missing: return QStringLiteral("missing value");
    case DbFailure::TooLong: return QStringLiteral("text too long");
    case DbFailure::OutOfRange: return QStringLiteral("number out of range");
    case DbFailure::BadText: return QStringLiteral("bad character");
    case DbFailure::DiskFull: return QStringLiteral("disk full");
    case DbFailure::ReadOnly: return QStringLiteral("read-only");
    case DbFailure::Damaged: return QStringLiteral("damaged");
    case DbFailure::FileError: return QStringLiteral("file error");
    case DbFailure::FileMoved: return QStringLiteral("file moved");
    }
    return {};
}

// General here means "not recognised", and classify() then tries the text. The class 08 is matched
// by its prefix, so 08006 is a lost connection; the other codes must match in full, as 57014 is
// Busy while its neighbour 57P01 is ConnectionLost.
DbFailure fromSqlState(const QString& s)
{
    if (s.startsWith(u"08") || s == u"57P01" || s == u"57P02" || s == u"57P03")
        return DbFailure::ConnectionLost;
    if (s == u"40001" || s == u"40P01")
        return DbFailure::Conflict;
    if (s == u"55P03" || s == u"57014" || s == u"HYT00" || s == u"HYT01")
        return DbFailure::Busy;
    if (s == u"23505")
        return DbFailure::Duplicate;
    if (s == u"23502")
        return DbFailure::Missing;
    if (s == u"22001")
        return DbFailure::TooLong;
    if (s == u"22003" || s == u"22008")
        return DbFailure::OutOfRange;
    if (s == u"22021" || s == u"22P05")
        return DbFailure::BadText;
    if (s == u"53100")
        return DbFailure::DiskFull;
    if (s == u"42501" || s == u"25006")
        return DbFailure::ReadOnly;
    if (s == u"XX001" || s == u"XX002")
        return DbFailure::Damaged;
    return DbFailure::General;
}

DbFailure fromSqliteCode(int code, const QString& text)
{
    // SQLite's extended result codes keep the primary code in the low byte: 2067 & 0xff is 19, so
    // a detailed constraint code lands in the same case as the plain one.
    switch (code & 0xff) {
    case 5:   // SQLITE_BUSY
    case 6:   // SQLITE_LOCKED
        return DbFailure::Busy;
    case 8: return DbFailure::ReadOnly;
    case 10: return DbFailure::FileError;  // SQLITE_IOERR
    case 11:  // SQLITE_CORRUPT
    case 26:  // SQLITE_NOTADB
        return DbFailure::Damaged;
    case 13: return DbFailure::DiskFull;
    case 14: return DbFailure::ConnectionLost;  // SQLITE_CANTOPEN
    case 18: return DbFailure::TooLong;         // SQLITE_TOOBIG
    // One primary code covers every kind of constraint, so the text has to tell them apart.
    // "UNIQUE constraint failed" gives Duplicate, while a foreign key failure matches neither test
    // and stays General.
    case 19:                                    // SQLITE_CONSTRAINT
        if (any(text, {"UNIQUE", "PRIMARY KEY"}))
            return DbFailure::Duplicate;
        if (any(text, {"NOT NULL"}))
            return DbFailure::Missing;
        return DbFailure::General;
    default: return DbFailure::General;
    }
}

// The first group that matches wins, so the order counts: a text with both "connection to server"
// and "statement timeout" is reported as a lost connection.
DbFailure fromText(const QString& text)
{
    if (any(text, {"server closed the connection", "no connection to the server", "terminating connection",
                   "could not connect", "connection refused", "connection timed out", "could not send data",
                   "could not receive data", "connection to server", "SSL SYSCALL", "broken pipe",
                   "unable to open database"}))
        return DbFailure::ConnectionLost;
    if (any(text, {"deadlock detected", "could not serialize"}))
        return DbFailure::Conflict;
    if (any(text, {"database is locked", "statement timeout", "lock timeout"}))
        return DbFailure::Busy;
    if (any(text, {"UNIQUE constraint failed", "duplicate key"}))
        return DbFailure::Duplicate;
    if (any(text, {"out of range"}))
        return DbFailure::OutOfRange;
    if (any(text, {"value too long"}))
        return DbFailure::TooLong;
    return DbFailure::General;
}

} // namespace

namespace DbFailures {

// The five-character shape is tested first, so "23505" is looked up as an SQLSTATE and not read as
// an SQLite number; "2067" has four characters and goes to the SQLite table. An empty code is
// neither. Whatever the code leaves at General gets a second chance from the driver's text.
DbFailure classify(const QString& nativeCode, const QString& driverText)
{
    const QString code = nativeCode.trimmed();
    static const QRegularExpression sqlState(QStringLiteral("^[0-9A-Z]{5}$"));
    if (sqlState.match(code).hasMatch()) {
        const DbFailure k = fromSqlState(code);
        if (k != DbFailure::General)
            return k;
    } else {
        bool numeric = false;
        const int n = code.toInt(&numeric);
        if (numeric) {
            const DbFailure k = fromSqliteCode(n, driverText);
            if (k != DbFailure::General)
                return k;
        }
    }
    return fromText(driverText);
}

QString message(DbFailure kind)
{
    switch (kind) {
    case DbFailure::ConnectionLost:
        return QStringLiteral("The connection to the database was lost. Check the network and the server, then try again.");
    case DbFailure::Conflict:
        return QStringLiteral("Another workstation was changing the same records at the same moment, so this change "
                              "was not stored. Please try again.");
    case DbFailure::Busy:
        return QStringLiteral("The database is busy with another workstation's work. Please wait a moment and try again.");
    case DbFailure::Duplicate:
        return QStringLiteral("This number or code is already used by another record. Change it and try again.");
    case DbFailure::Missing:
        return QStringLiteral("A required value is empty. Fill it in and try again.");
    case DbFailure::TooLong:
        return QStringLiteral("A text is longer than its box allows. Shorten it and try again.");
    case DbFailure::OutOfRange:
        return QStringLiteral("A number is too large. Check the quantities and amounts typed and try again.");
    case DbFailure::BadText:
        return QStringLiteral("A text holds a character that cannot be stored or searched (an invisible control "
                              "character). Remove it and try again.");
    case DbFailure::DiskFull:
        return QStringLiteral("The disk that holds the database is full, so the change was not stored. Free some space "
                              "and try again.");
    case DbFailure::ReadOnly:
        return QStringLiteral("The database cannot be changed from this workstation: it is read-only or the user "
                              "has no right to write it. Ask your administrator.");
    case DbFailure::Damaged:
        return QStringLiteral("The database file is damaged. Restore the latest backup or ask your administrator.");
    case DbFailure::FileError:
        return QStringLiteral("The database file could not be read or written, so the change was not stored. Check "
                              "that its folder can be written and the disk works, then try again.");
    case DbFailure::FileMoved:
        return QStringLiteral("The database file was removed or moved while the program had it open, so nothing "
                              "more can be stored in it. Close the program and put the file back.");
    case DbFailure::General:
        // General leaves the switch for the text below, which also serves a value outside the
        // enum.
        break;
    }
    // The log's name is written out here and again in ErrorLog::path(); change both together. The
    // promise that the details are there holds because translate() writes the entry before it
    // returns the error.
    return QStringLiteral("The database could not carry out this operation. The details were written to the "
                          "error log \"Storvane.log\"; please tell your administrator.");
}

QString where(const QString& path)
{
    const QFileInfo info(path);
    // Both values go into one arg() call, so a "%2" that happens to be in a file name is not taken
    // for a place marker.
    return QStringLiteral("\"%1\" in %2").arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath()));
}

QString fileMessage(DbFailure kind, const QString& path)
{
    const QString file = where(path);
    switch (kind) {
    case DbFailure::ConnectionLost:  // SQLite cannot open a file it needs
        return QStringLiteral("The database file %1 cannot be opened: the folder or the disk that holds it is gone, "
                              "or it cannot be written. Nothing was stored. Check the folder, then try again.")
            .arg(file);
    case DbFailure::ReadOnly:
        return QStringLiteral("The database file %1 cannot be written: the file or its folder is read-only, or this "
                              "user may not change it. Nothing was stored. Ask your administrator to make it "
                              "writable, then try again.")
            .arg(file);
    case DbFailure::DiskFull:
        return QStringLiteral("The disk that holds the database file %1 is full. Nothing was stored. Free some space "
                              "on it, then try again.")
            .arg(file);
    case DbFailure::Damaged:
        return QStringLiteral("The database file %1 is damaged. Nothing was stored. Close the program and restore "
                              "the latest backup, or ask your administrator.")
            .arg(file);
    case DbFailure::FileError:
        return QStringLiteral("The database file %1 could not be read or written (the disk or its folder failed). "
                              "Nothing was stored. Check the folder and the disk, then try again.")
            .arg(file);
    case DbFailure::FileMoved:
        return QStringLiteral("The database file %1 was removed or moved while the program had it open, so nothing "
                              "more can be stored in it. Close the program, put the file back (or restore the "
                              "latest backup), then start again.")
            .arg(file);
    // Kinds that have nothing to do with the file itself, such as Busy or Duplicate, get the
    // general wording without its name.
    default:
        return message(kind);
    }
}

// Copies the text piece by piece: what lies between quoted parts is kept, and each quoted part is
// kept or masked. With a statement on "items", the text: invalid value "abc" for "items" becomes:
// invalid value "..." for "items".
QString withoutValues(const QString& driverText, const QString& sql)
{
    QString first = driverText.trimmed();
    const qsizetype nl = first.indexOf(QLatin1Char('\n'));
    if (nl >= 0)
        first = first.left(nl).trimmed();
    // PostgreSQL's texts quote identifiers and values alike; an identifier is
    // in the statement, a bound value never is.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\"|'([^']*)'"));
    QString out;
    qsizetype last = 0;
    auto it = quoted.globalMatch(first);
    while (it.hasNext()) {
        const auto m = it.next();
        // Group 1 is null when the single-quoted form matched; the quoted text is then in group 2.
        const QString inner = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
        out += first.mid(last, m.capturedStart() - last);
        // The empty text has to be ruled out first, because every string contains it. Case is
        // ignored since a server may report a name in another letter case than the statement uses.
        const bool known = !inner.isEmpty() && sql.contains(inner, Qt::CaseInsensitive);
        out += known ? m.captured(0) : QStringLiteral("\"...\"");
        last = m.capturedEnd();
    }
    // The rest after the last quoted part, or the whole line if nothing was quoted.
    out += first.mid(last);
    return cut(out, kMaxLoggedText);
}

// The kind is settled first, since both the log entry and the user's text depend on it. An entry
// begins like "[main] duplicate (23505): " and goes on with the masked driver text. The returned
// error carries only the user's wording and the kind.
DbError translate(const QSqlError& error, const QString& sql, const QString& connectionName, const QString& file)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    const QString code = error.nativeErrorCode();
    DbFailure kind = classify(code, text);
    // The error type is a last resort: it counts only when neither code nor text gave a kind, so a
    // more exact finding such as Damaged is not overwritten.
    if (kind == DbFailure::General && error.type() == QSqlError::ConnectionError)
        kind = DbFailure::ConnectionLost;
    QString entry = QStringLiteral("[%1] %2").arg(connectionName, kindName(kind));
    if (!code.isEmpty())
        entry += QStringLiteral(" (%1)").arg(code);
    entry += QStringLiteral(": ") + withoutValues(text, sql);
    // simplified() folds line breaks and runs of spaces, so a statement laid out over many lines
    // takes one line in the log and the limit is not spent on indentation.
    if (!sql.isEmpty())
        entry += QStringLiteral("\n    statement: ") + cut(sql.simplified(), kMaxLoggedStatement);
    ErrorLog::write(entry);
    return DbError(file.isEmpty() ? message(kind) : fileMessage(kind, file), kind);
}

} // namespace DbFailures

namespace ErrorLog {

QString path()
{
    // Worked out afresh on each call, so a change of the working directory sends later entries to
    // another file.
    return QDir::current().absoluteFilePath(QStringLiteral("Storvane.log"));
}

void write(const QString& entry)
{
    // Static, so that all callers share it: the size check, the renaming and the append must not
    // mix with those of another thread.
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    const QString file = path();
    // A missing file has size 0 and skips this. The size is tested before the entry is added, so a
    // log may pass the limit by its last entry.
    if (QFileInfo(file).size() > kMaxLogSize) {
        // QFile::rename() does not replace an existing file, so the older copy has to go first.
        // One earlier log is kept.
        QFile::remove(file + QStringLiteral(".old"));
        QFile::rename(file, file + QStringLiteral(".old"));
    }
    QFile log(file);
    // Asked before open(), which creates the file in append mode. A log that was just moved aside
    // counts as new too, so its successor gets the same permissions.
    const bool isNew = !log.exists();
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return;
    // Statements name the shop's tables; other local users have no business there.
    if (isNew)
        log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + entry
                         + QLatin1Char('\n');
    log.write(line.toUtf8());
}

} // namespace ErrorLog
