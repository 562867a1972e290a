#include "watchdog.h"

#include "connection.h"
#include "prompter.h"

namespace Watchdog {

bool connectionAlive(Connection& connection)
{
    try {
        // Reading a one-row table, not just "SELECT 1": an embedded database
        // file that has gone away is only noticed when a page is read.
        connection.scalar(QStringLiteral("SELECT COUNT(*) FROM %1")
                              .arg(connection.quote(connection.table(QStringLiteral("Company")).name)));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

bool tick(Connection& connection, Prompter& prompter, const std::function<void()>& stopTimer,
          const std::function<void()>& login)
{
    if (connectionAlive(connection))
        return true;
    stopTimer();
    prompter.info(QString::fromLatin1(LostMessage));
    login();
    return false;
}

} // namespace Watchdog
