#include "statementbound.h"

#include "connection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <sqlite3.h>

namespace {

// Steps of the engine between two looks at the clock: a look costs far less
// than the steps.
constexpr int StepsBetweenChecks = 100;
// The server's code for a statement ended by its timeout.
const QString ServerTimedOut = QStringLiteral("57014");

// The bound in force; the program runs its statements on one thread.
StatementBound* current = nullptr;
int testLimitMs = -1;
int testStoppedResets = 0;

QString timeoutSql(qint64 ms)
{
    return QStringLiteral("SET statement_timeout = %1").arg(ms);
}

} // namespace

StatementBound::StatementBound(Connection& c, int ms) : ms_(testLimitMs >= 0 ? testLimitMs : ms)
{
    clock_.start();
    // Inside a transaction an abandoned statement could take the
    // transaction's work with it: left unbounded there.
    if (current || !c.isOpen() || c.transactionDepth() > 0)
        return;
    switch (c.params().type) {
    case ConnectionParams::Type::Sqlite: {
        const QVariant handle = c.database().driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
            return;
        sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
        if (!h)
            return;
        sqlite_ = h;
        sqlite3_progress_handler(h, StepsBetweenChecks, &StatementBound::check, this);
        break;
    }
    case ConnectionParams::Type::Postgres:
        // The server takes 0 for no limit.
        c.execDirect(timeoutSql(std::max<qint64>(ms_, 1)));
        break;
    case ConnectionParams::Type::Odbc:
        return;
    }
    conn_ = &c;
    current = this;
}

StatementBound::~StatementBound()
{
    if (!conn_)
        return;
    current = nullptr;
    if (sqlite_) {
        sqlite3_progress_handler(static_cast<sqlite3*>(sqlite_), 0, nullptr, nullptr);
        return;
    }
    // The statement putting the limit back runs under the bound's own limit,
    // and a server that loses the processor for longer stops it too (seen
    // under load); left there, the bound's few milliseconds would stop every
    // later statement of the session. Each try is as unlikely to be stopped.
    for (int attempt = 0; attempt < 5; ++attempt) {
        try {
            if (testStoppedResets > 0) {
                --testStoppedResets;
                conn_->execDirect(QStringLiteral("SELECT pg_sleep(%1)").arg(std::max<qint64>(ms_, 1) * 10 / 1000.0));
            }
            if (conn_->isOpen())
                conn_->execDirect(timeoutSql(conn_->params().statementTimeoutSeconds * 1000LL));
            return;
        } catch (...) {
            // A connection lost meanwhile is set up anew when it is opened again.
        }
    }
}

int StatementBound::check(void* bound)
{
    auto* b = static_cast<StatementBound*>(bound);
    if (!b->exceeded_ && b->clock_.elapsed() >= b->ms_)
        b->exceeded_ = true;
    return b->exceeded_ ? 1 : 0;
}

bool StatementBound::abandoned(const QSqlError& error)
{
    if (!current)
        return false;
    if (current->sqlite_)
        return current->exceeded_ && error.nativeErrorCode() == QString::number(SQLITE_INTERRUPT);
    if (error.nativeErrorCode() != ServerTimedOut)
        return false;
    current->exceeded_ = true;
    return true;
}

void StatementBound::setTestLimitMs(int ms)
{
    testLimitMs = ms;
}

void StatementBound::setTestStoppedResets(int n)
{
    testStoppedResets = n;
}
