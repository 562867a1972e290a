#include "statementbound.h"

#include "connection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace {

// Steps of the engine between two looks at the clock: a look costs far less
// than the steps.
constexpr int StepsBetweenChecks = 100;

// The bound in force; the program runs its statements on one thread.
StatementBound* current = nullptr;
int testLimitMs = -1;

} // namespace

StatementBound::StatementBound(Connection& c, int ms) : ms_(testLimitMs >= 0 ? testLimitMs : ms), outer_(current)
{
    clock_.start();
    // Inside a transaction an abandoned statement could take the
    // transaction's work with it: left unbounded there.
    if (c.params().type != ConnectionParams::Type::Sqlite || !c.isOpen() || c.transactionDepth() > 0)
        return;
    const QVariant handle = c.database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    if (!h)
        return;
    handle_ = h;
    current = this;
    sqlite3_progress_handler(h, StepsBetweenChecks, &StatementBound::check, this);
}

StatementBound::~StatementBound()
{
    if (!handle_)
        return;
    sqlite3_progress_handler(static_cast<sqlite3*>(handle_), 0, nullptr, nullptr);
    current = outer_;
    if (outer_ && outer_->handle_ == handle_)
        sqlite3_progress_handler(static_cast<sqlite3*>(handle_), StepsBetweenChecks, &StatementBound::check, outer_);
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
    for (const StatementBound* b = current; b; b = b->outer_)
        if (b->exceeded_)
            return error.nativeErrorCode() == QString::number(SQLITE_INTERRUPT);
    return false;
}

void StatementBound::setTestLimitMs(int ms)
{
    testLimitMs = ms;
}
