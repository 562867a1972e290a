/*
 * Runs each statement or query on a short-lived connection to the `postgres` database, using the
 * caller's server and login.
 */
#include "serveradmin.h"

#include <QUuid>

namespace ServerAdmin {

namespace {

ConnectionParams maintenance(const ConnectionParams& server)
{
    ConnectionParams admin = server;
    admin.database = QStringLiteral("postgres");
    return admin;
}

// A fresh UUID keeps connections open at the same time from sharing a name.
QString connectionName()
{
    return QStringLiteral("sv_admin_") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

void run(const ConnectionParams& server, const QString& sql)
{
    Connection c(connectionName());
    c.open(maintenance(server));
    c.execDirect(sql);
}

// Inner quotes are doubled: my"shop becomes "my""shop".
QString quoted(const QString& database)
{
    QString name = database;
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

bool exists(const ConnectionParams& server, const QString& database)
{
    Connection c(connectionName());
    c.open(maintenance(server));
    // The name is compared as a bound value, so pass it plain, not through quoted().
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {database}).toInt() > 0;
}

} // namespace ServerAdmin
