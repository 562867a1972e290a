#include "loginbackup.h"

#include "connection.h"
#include "connections.h"
#include "privatefile.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <system_error>

namespace {

// A live database is copied through SQLite itself, never as a file, and
// written to a temporary name first, so a crash leaves the older copy whole.
bool copyTo(Connection& c, const QString& target)
{
    const QString temp = target + QStringLiteral(".tmp");
    QFile::remove(temp);
    // Made empty and private first: SQLite fills an empty file as it is.
    if (!PrivateFile::create(temp))
        return false;
    try {
        c.exec(QStringLiteral("VACUUM INTO ?"), {temp}).finish();
    } catch (const DbError&) {
        QFile::remove(temp);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(target).toStdString(), ec);
    if (ec) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace

namespace LoginBackup {

bool copyAtLogin(Connection& business, const QString& folder, const QDate& today)
{
    if (!business.isOpen() || business.params().type != ConnectionParams::Type::Sqlite)
        return false;
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("Backup")))
        return false;
    const QString latest = dir.filePath(QStringLiteral("Backup/") + QString::fromLatin1(Connections::BusinessFile));
    const QString daily = dir.filePath(QStringLiteral("Backup/Backup-%1.db").arg(today.day()));
    const bool a = copyTo(business, latest);
    const bool b = copyTo(business, daily);
    return a && b;
}

} // namespace LoginBackup
