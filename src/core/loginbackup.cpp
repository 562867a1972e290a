#include "loginbackup.h"

#include "connection.h"
#include "connections.h"
#include "databasebackup.h"

#include <QDir>

namespace {

// A live database is copied through SQLite itself, never as a file, and
// written to a temporary name first, so a crash leaves the older copy whole.
bool copyTo(Connection& c, const QString& target)
{
    try {
        DatabaseBackup::backupTo(c, target);
    } catch (const DbError&) {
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
