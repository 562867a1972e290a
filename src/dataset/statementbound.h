#pragma once

#include <QElapsedTimer>

class Connection;
class QSqlError;

// Bounds the time the statements run on a connection take while it lives: a
// statement still running at the deadline is abandoned by the engine. SQLite
// looks at the clock between the steps of a statement (the search index's
// reads included); a server is given the time as the statement timeout of
// the session, put back afterwards. The abandoned statement fails, or a read
// of its rows ends early: exceeded() then tells the caller to throw away
// what was read meanwhile. An abandoned statement is no failure of the
// database and is not logged as one. Inside a transaction, and within
// another bound, nothing is bounded.
class StatementBound {
public:
    StatementBound(Connection& c, int ms);
    ~StatementBound();
    StatementBound(const StatementBound&) = delete;
    StatementBound& operator=(const StatementBound&) = delete;

    bool exceeded() const { return exceeded_; }
    // Whether this failure is a statement abandoned at a bound's deadline.
    static bool abandoned(const QSqlError& error);

    // Test hook: every bound made from now on allows this many milliseconds
    // instead of its own (0: the first look at the clock ends it); -1 off.
    static void setTestLimitMs(int ms);
    // Test hook: the next n times a server session's limit is put back, a
    // statement slower than the bound runs first in its place and is stopped
    // by it, as a busy server stops the statement putting the limit back.
    static void setTestStoppedResets(int n);

private:
    static int check(void* bound);
    Connection* conn_ = nullptr;  // null when not bounded
    void* sqlite_ = nullptr;      // SQLite's handle
    QElapsedTimer clock_;
    qint64 ms_;
    bool exceeded_ = false;
};
