/*
 * Tests with a count query whether the database still answers, and handles a lost one by stopping
 * the timer before the message and the login.
 */
#include "watchdog.h"

#include "connection.h"
#include "prompter.h"

namespace Watchdog {

QString question(Connection& connection)
{
    return QStringLiteral("SELECT COUNT(*) FROM %1").arg(connection.quote(connection.table(QStringLiteral("Company")).name));
}

bool connectionAlive(Connection& connection)
{
    // Only a DbError counts as no answer; any other exception reaches the caller.
    try {
        connection.scalar(question(connection));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void noAnswer(Prompter& prompter, const std::function<void()>& stopTimer, const std::function<void()>& login)
{
    stopTimer();
    prompter.info(QString::fromLatin1(LostMessage));
    login();
}

} // namespace Watchdog
