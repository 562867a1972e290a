/*
 * Checks queries that go out on a PostgreSQL connection without blocking the caller. A test sends
 * through SentQuery, lets the event loop deliver answered(), then collects rows or the error with
 * take(); calling take() straight after send() works too. One database and one connection serve
 * nearly all tests, so each must leave the connection usable and the four Goods rows in place for
 * those after it. The test of a lost server breaks a server of its own instead. AnswerCheck joins
 * in where its question shares the connection and the test pause with other queries.
 */
#include "answercheck.h"
#include "connection.h"
#include "dberror.h"
#include "dbfailure.h"
#include "ownserver.h"
#include "sentquery.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {

// Values as text, a null as "<null>": what the driver and libpq give for one
// column compares whatever the QVariant's type.
QStringList flat(const SentQuery::Rows& rows)
{
    // Row boundaries are dropped: {1, "a"}, {2, null} becomes "1", "a", "2", "<null>". Two results
    // compare fairly only when they come from the same column list.
    QStringList out;
    for (const auto& row : rows)
        for (const QVariant& v : row)
            out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    return out;
}

// A log that cannot be opened reads as empty, so its size still serves as the starting offset when
// nothing has been logged yet.
QString errorLog()
{
    QFile f(ErrorLog::path());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A macro because QSKIP returns from the function it stands in; inside a helper it would leave
// only the helper and the test would run on. It calls server(), so it works in members of the test
// class only.
#define NEED_SERVER()                                                    \
    if (!server())                                                       \
    QSKIP("a query is sent without waiting to a server only")

// Long enough that only a cancel or a lost connection ends it within a test.
const QString LongQuery = QStringLiteral("SELECT 1 FROM pg_sleep(60)");

} // namespace

class TestSentQuery : public QObject {
    Q_OBJECT
public:
    explicit TestSentQuery(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Connection> conn_;

    bool server() const { return backend_ == QLatin1String("postgres"); }
    // The reference answer: the same SQL and values on the same connection, read by the blocking
    // path.
    SentQuery::Rows asUsual(const QString& sql, const QVariantList& params)
    {
        SentQuery::Rows rows;
        conn_->readRows(sql, params, -1, [&rows](std::vector<QVariant>& v) { rows.push_back(v); });
        return rows;
    }

private slots:
    void initTestCase()
    {
        db_ = std::make_unique<TestDatabase>(backend_);
        conn_ = db_->connect();
        conn_->execDirect(QStringLiteral("CREATE TABLE Goods (Lineno INTEGER PRIMARY KEY, Name VARCHAR(40), Price DOUBLE PRECISION)"));
        // Each row serves later cases: Arabic text, a quote, nulls in both nullable columns, and a
        // percent sign with a backslash for LIKE. Tests further down count on exactly four rows.
        const QList<QVariantList> rows = {
            {1, QStringLiteral("ظرف 1"), 2.5},
            {2, QStringLiteral("O'Brien's cup"), 3.0},
            {3, QVariant(), QVariant()},
            {4, QStringLiteral("50% off \\ back"), 0.1},
        };
        for (const QVariantList& r : rows)
            conn_->execWrite(QStringLiteral("INSERT INTO Goods (Lineno, Name, Price) VALUES (?, ?, ?)"), r).finish();
    }
    void cleanupTestCase()
    {
        // The connection goes before the database it is open on, the same order in which the
        // members would be destroyed.
        conn_.reset();
        db_.reset();
    }

    // The rows are those the statement run at once gives, in its order,
    // whatever the values written into it.
    void answersAsTheStatementDoes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::newRow("every row") << "SELECT Lineno, Name, Price FROM Goods ORDER BY Lineno" << QVariantList{};
        QTest::newRow("arabic text") << "SELECT Lineno FROM Goods WHERE Name LIKE ? ORDER BY Lineno" << QVariantList{QStringLiteral("%ظرف%")};
        QTest::newRow("quote in the value") << "SELECT Lineno, Name FROM Goods WHERE Name = ?" << QVariantList{QStringLiteral("O'Brien's cup")};
        QTest::newRow("none found") << "SELECT Lineno FROM Goods WHERE Lineno > ? ORDER BY Lineno" << QVariantList{100};
        // The limit is a bound value too. Keys above 1 are 2, 3 and 4; descending and cut at two
        // they give 4, 3, so a lost order or limit shows.
        QTest::newRow("limit and key") << "SELECT Lineno FROM Goods WHERE Lineno > ? ORDER BY Lineno DESC LIMIT ?" << QVariantList{1, 2};
        // The server receives %50\%%: anything, then 50, a literal percent sign, then anything.
        // Only row 4 matches.
        QTest::newRow("like with its escape") << "SELECT Lineno FROM Goods WHERE Name LIKE ? ESCAPE '\\' ORDER BY Lineno"
                                               << QVariantList{QStringLiteral("%50\\%%")};
        // The first question mark is text, so the single value belongs to the second. Row 3 has a
        // null Name, for which <> is not true, so of the keys above 2 only 4 is left.
        QTest::newRow("a mark inside a quoted text") << "SELECT Lineno FROM Goods WHERE Name <> 'what?' AND Lineno > ? ORDER BY Lineno"
                                                      << QVariantList{2};
        // Name = NULL is never true in SQL, so row 3 is found by IS NULL alone; the case shows
        // that a null value can be sent at all.
        QTest::newRow("null value") << "SELECT Lineno FROM Goods WHERE Name IS NULL OR Name = ?" << QVariantList{QVariant()};
    }
    void answersAsTheStatementDoes()
    {
        NEED_SERVER();
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        const QStringList expected = flat(asUsual(sql, params));
        SentQuery q;
        QSignalSpy answered(&q, &SentQuery::answered);
        // Taken after the reference run, so the differences below cover the sent query alone.
        const Connection::Counts before = conn_->counts();
        QVERIFY(q.send(*conn_, sql, params));
        QVERIFY(q.pending());
        QVERIFY(answered.wait(10000));
        // Compared before take(): sending and receiving together cost one round trip and one
        // statement, with no separate prepare.
        QCOMPARE(conn_->counts().roundTrips - before.roundTrips, 1);
        QCOMPARE(conn_->counts().statements - before.statements, 1);
        QCOMPARE(flat(q.take()), expected);
        QVERIFY(!q.pending());
        // Runs the event loop a little longer, so that a second signal for the same answer would
        // be counted.
        QTest::qWait(20);
        QCOMPARE(answered.count(), 1);
    }

    // Where a query cannot go out this way nothing is sent, and the
    // connection runs it as usual.
    void notSentWhereItCannotBe()
    {
        SentQuery q;
        if (!server()) {
            QVERIFY(!q.send(*conn_, QStringLiteral("SELECT Lineno FROM Goods"), {}));
            return;
        }
        {
            // An open transaction is reason enough to refuse. It is left uncommitted and ends with
            // this block, before the next attempt.
            Transaction t(*conn_);
            QVERIFY(!q.send(*conn_, QStringLiteral("SELECT Lineno FROM Goods"), {}));
        }
        // The literal keeps its embedded zero character, which a PostgreSQL text value cannot
        // hold. The query must be refused rather than sent with the value cut to "a".
        QVERIFY(!q.send(*conn_, QStringLiteral("SELECT Lineno FROM Goods WHERE Name = ?"), {QStringLiteral("a\u0000b")}));
        QVERIFY(!q.pending());
        QCOMPARE(conn_->scalar(QStringLiteral("SELECT COUNT(*) FROM Goods")).toInt(), 4);
    }

    // A query the server refuses is the statement's error, logged once,
    // and the connection goes on.
    void aFailedQueryIsReportedOnce()
    {
        NEED_SERVER();
        const QString logBefore = errorLog();
        SentQuery q;
        QSignalSpy answered(&q, &SentQuery::answered);
        // The divisor is 0 for each row but the SQL is well formed, so send() succeeds and the
        // failure arrives with the answer.
        QVERIFY(q.send(*conn_, QStringLiteral("SELECT Lineno / (Lineno - Lineno) FROM Goods"), {}));
        QVERIFY(answered.wait(10000));
        QVERIFY_THROWS_EXCEPTION(DbError, q.take());
        // Only what was appended since logBefore is searched, so errors of earlier tests do not
        // count.
        QCOMPARE(errorLog().mid(logBefore.size()).count(QStringLiteral("statement:")), 1);
        QVERIFY(!q.pending());
        // The throw used up the failure: a second take() gives no rows instead of throwing again.
        QCOMPARE(flat(q.take()), QStringList{});
        QCOMPARE(conn_->scalar(QStringLiteral("SELECT COUNT(*) FROM Goods")).toInt(), 4);
    }

    // Anything sent on the connection while the answer is due reads it
    // first; the answer still comes, once.
    void aStatementSentMeanwhileReadsTheAnswerFirst_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("a statement") << "statement";
        QTest::newRow("a transaction") << "transaction";
        QTest::newRow("another sent query") << "sent";
    }
    void aStatementSentMeanwhileReadsTheAnswerFirst()
    {
        NEED_SERVER();
        QFETCH(QString, meanwhile);
        SentQuery q;
        QSignalSpy answered(&q, &SentQuery::answered);
        // pg_sleep in FROM yields one row, so this gives a single 7 after 0.2 s, long enough for
        // the next step to find the answer still due.
        QVERIFY(q.send(*conn_, QStringLiteral("SELECT 7 FROM pg_sleep(0.2)"), {}));
        if (meanwhile == u"statement") {
            // Must give 3; a 7 here would mean the statement took the sent query's answer for its
            // own.
            QCOMPARE(conn_->scalar(QStringLiteral("SELECT ?"), {3}).toInt(), 3);
        } else if (meanwhile == u"transaction") {
            Transaction t(*conn_);
            // Writes the price back unchanged, so the transaction does real work without altering
            // the shared rows.
            conn_->execWrite(QStringLiteral("UPDATE Goods SET Price = Price WHERE Lineno = ?"), {1}).finish();
            t.commit();
        } else {
            SentQuery other;
            QVERIFY(other.send(*conn_, QStringLiteral("SELECT 5"), {}));
            QCOMPARE(flat(other.take()), QStringList{QStringLiteral("5")});
        }
        // wait() sees only signals emitted after it is called; the count covers one that came
        // during the step above.
        QVERIFY(answered.wait(10000) || answered.count() == 1);
        QCOMPARE(flat(q.take()), QStringList{QStringLiteral("7")});
        QTest::qWait(20);
        QCOMPARE(answered.count(), 1);
    }

    // A cancelled query ends at once, says nothing and logs nothing; the
    // connection takes the next statement, and the next sent query.
    void aCancelLeavesTheConnectionUsable_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("mid-statement") << LongQuery;
        QTest::newRow("already answered") << "SELECT 1";
    }
    void aCancelLeavesTheConnectionUsable()
    {
        NEED_SERVER();
        QFETCH(QString, sql);
        const QString logBefore = errorLog();
        SentQuery q;
        QSignalSpy answered(&q, &SentQuery::answered);
        QVERIFY(q.send(*conn_, sql, {}));
        // The event loop runs here, so the short query's answered() is emitted before the cancel,
        // while the long one stays pending.
        QTest::qWait(100);  // the server has it, or has answered
        QElapsedTimer clock;
        clock.start();
        q.cancel();
        // Stopped, not waited for to its end.
        QVERIFY(clock.elapsed() < 30000);
        QVERIFY(!q.pending());
        QCOMPARE(conn_->scalar(QStringLiteral("SELECT ?"), {2}).toInt(), 2);
        // The same object is used again after its cancel. take() follows at once and reads the
        // answer itself, so this query adds no signal to the count below.
        QVERIFY(q.send(*conn_, QStringLiteral("SELECT Lineno FROM Goods WHERE Lineno = ?"), {4}));
        QCOMPARE(flat(q.take()), QStringList{QStringLiteral("4")});
        QTest::qWait(20);
        // The long query was cancelled before it could answer, hence 0; "SELECT 1" had already
        // announced its answer, hence 1.
        QCOMPARE(answered.count(), sql == LongQuery ? 0 : 1);
        QCOMPARE(errorLog(), logBefore);
        // A cancel the caller asked for is not counted as a cut statement. The comparison is with
        // zero, so no earlier test may have had one cut on this connection.
        QCOMPARE(conn_->statementsCut(), 0);
    }

    // A query sent anew while the earlier one runs stops the earlier.
    void aNewQueryCancelsTheEarlier()
    {
        NEED_SERVER();
        SentQuery q;
        QVERIFY(q.send(*conn_, LongQuery, {}));
        QTest::qWait(50);
        QElapsedTimer clock;
        clock.start();
        // send() on a pending object drops the earlier query itself, without cancel() being
        // called. Finishing within 30 s, half of the 60 s sleep, shows that the earlier one was
        // not waited out.
        QVERIFY(q.send(*conn_, QStringLiteral("SELECT ?"), {9}));
        QCOMPARE(flat(q.take()), QStringList{QStringLiteral("9")});
        QVERIFY(clock.elapsed() < 30000);
    }

    // The server lost or hung while the answer is due: the lost-connection
    // error every statement reports, the program told once, never a hang.
    // The check that the server answers ends unanswered within its deadline.
    void aLostOrHungServer_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::addColumn<bool>("cancelled");  // a key typed meanwhile
        QTest::addColumn<bool>("check");      // the question is the answer check's
        QTest::newRow("server killed") << "kill" << false << false;
        QTest::newRow("session ended") << "terminate" << false << false;
        QTest::newRow("server stopped") << "stop" << false << false;
        QTest::newRow("server paused") << "pause-server" << false << false;
        QTest::newRow("server paused, cancelled") << "pause-server" << true << false;
        QTest::newRow("session paused, cancelled") << "pause-session" << true << false;
        QTest::newRow("check, server killed") << "kill" << false << true;
        QTest::newRow("check, session ended") << "terminate" << false << true;
        QTest::newRow("check, session paused") << "pause-session" << false << true;
        QTest::newRow("check, server paused") << "pause-server" << false << true;
    }
    void aLostOrHungServer()
    {
        NEED_SERVER();
        QFETCH(QString, loss);
        QFETCH(bool, cancelled);
        QFETCH(bool, check);
        // A separate server, because it is killed or paused below and the shared connection has to
        // survive for the tests that follow.
        OwnServer own;
        if (!own.isInstalled())
            QSKIP(qPrintable(own.failure()));
        QVERIFY2(own.isRunning(), qPrintable(own.failure()));
        Connection c(QStringLiteral("lost"));
        c.open(own.params());
        int lost = 0;
        c.setLostHandler([&lost] { ++lost; });
        // Asked before the long query goes out; afterwards any statement on this connection would
        // first have to read the answer that is due.
        const qint64 backend = OwnServer::backendOf(c);
        SentQuery q;
        QSignalSpy answered(&q, &SentQuery::answered);
        const int deadlineMs = 1000;
        AnswerCheck checker;
        QSignalSpy checked(&checker, &AnswerCheck::finished);
        if (check) {
            // Lost while the server works on the question.
            SentQuery::setTestPauseMs(60000);
            // Ends with this block, also when a check in it fails. The pause is picked up as a
            // question is sent, so it still holds for the one just started.
            const auto pauseOff = qScopeGuard([] { SentQuery::setTestPauseMs(0); });
            checker.start(c, QStringLiteral("SELECT 1"), deadlineMs);
            QVERIFY(checker.isRunning());
        } else {
            QVERIFY(q.send(c, LongQuery, {}));
        }
        // Gives the server time to begin, yet stays well inside the 1000 ms deadline, so the loss
        // strikes while the answer is due.
        QTest::qWait(200);
        QElapsedTimer since;
        since.start();
        if (loss == u"kill")
            QVERIFY(own.kill());
        else if (loss == u"stop")
            QVERIFY(own.stop());
        else if (loss == u"terminate")
            own.psql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
        else if (loss == u"pause-session")
            own.pause(backend);
        else {
            // PostgreSQL takes a cancel request over a new connection, so pausing the main process
            // as well keeps even the cancel from getting through. With only the session paused,
            // the request is accepted but the session cannot act on it.
            own.pause(backend);
            own.pause(own.serverPid());
        }
        if (check) {
            QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 1, 4 * deadlineMs);
            // The clock started about 200 ms after the check did, so a 1000 ms deadline should end
            // it near 800 ms; 2000 ms leaves room for a slow machine.
            QVERIFY2(since.elapsed() < 2 * deadlineMs, qPrintable(QString::number(since.elapsed())));
            QCOMPARE(checked.first().first().toBool(), false);
        } else if (cancelled) {
            // The cancel must return without throwing even though the server cannot respond; the
            // loss surfaces at the next statement instead.
            q.cancel();
            QVERIFY(!q.pending());
            // The next statement finds the connection given up.
            try {
                c.scalar(QStringLiteral("SELECT 1"));
                QFAIL("the connection was not given up");
            } catch (const DbError& e) {
                QCOMPARE(e.kind(), DbFailure::ConnectionLost);
            }
            QCOMPARE(answered.count(), 0);
        } else {
            // 20 s is far below the query's 60 s, so the signal can only come from noticing the
            // loss. answered() announces a failure as well as rows, and take() tells which.
            QVERIFY(answered.wait(20000));
            try {
                q.take();
                QFAIL("a lost connection was taken for an answer");
            } catch (const DbError& e) {
                QCOMPARE(e.kind(), DbFailure::ConnectionLost);
                QCOMPARE(e.message(), DbFailures::message(DbFailure::ConnectionLost));
            }
        }
        // Holds on each path above: the handler ran once, even where a further statement met the
        // lost connection.
        QCOMPARE(lost, 1);
    }

    // The check that the server answers shares the connection with the
    // queries sent meanwhile: whichever is due is read first, each answer
    // goes to its own, and the check's deadline is its question's alone,
    // neither cutting a busy server's other query nor a statement run after
    // the check's answer was read.
    void anAnswerCheckBesideASentQuery_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("check while a query is due") << "check after";
        QTest::newRow("query sent while the check is due") << "query after";
        QTest::newRow("query due beyond the check's deadline") << "slow query";
        QTest::newRow("statement beyond the check's deadline") << "slow statement";
    }
    void anAnswerCheckBesideASentQuery()
    {
        NEED_SERVER();
        QFETCH(QString, order);
        const int deadlineMs = 500;
        // Set up before any pause is switched on, since a failing check returns from the test and
        // would leave later queries slowed.
        const auto pauseOff = qScopeGuard([] { SentQuery::setTestPauseMs(0); });
        const int cutsBefore = conn_->statementsCut();
        AnswerCheck check;
        QSignalSpy checked(&check, &AnswerCheck::finished);
        SentQuery q;
        QSignalSpy answered(&q, &SentQuery::answered);
        // A failed check in a lambda leaves only the lambda; the test is still marked as failed.
        const auto startCheck = [&] {
            check.start(*conn_, QStringLiteral("SELECT COUNT(*) FROM Goods"), deadlineMs);
            QVERIFY(check.isRunning());
        };
        QStringList expected{QStringLiteral("7")};
        if (order == u"check after" || order == u"slow query") {
            // With "slow query" the pause is 3 * 500 = 1500 ms, so the check waits behind q for
            // longer than its own 500 ms deadline and must still succeed.
            SentQuery::setTestPauseMs(order == u"slow query" ? 3 * deadlineMs : 100);
            QVERIFY(q.send(*conn_, QStringLiteral("SELECT 7"), {}));
            // Cleared before the check starts: only q is slowed, and the check's own question is
            // answered without delay.
            SentQuery::setTestPauseMs(0);
            startCheck();
        } else if (order == u"query after") {
            SentQuery::setTestPauseMs(200);
            startCheck();
            SentQuery::setTestPauseMs(0);
            QVERIFY(q.send(*conn_, QStringLiteral("SELECT ?"), {7}));
        } else {
            startCheck();
            // Sleeps 3.0 * 500 / 1000 = 1.5 s. The check's answer is read before this statement
            // runs, and its deadline has to end there or it would cut the sleep at 500 ms.
            QCOMPARE(conn_->scalar(QStringLiteral("SELECT 7 FROM pg_sleep(?)"), {3.0 * deadlineMs / 1000}).toInt(), 7);
            // Nothing was sent through q in this order, so there is no answer to take from it.
            expected.clear();
        }
        QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 1, 10000);
        QCOMPARE(checked.first().first().toBool(), true);
        if (!expected.isEmpty()) {
            // The count is tried first because the answer may have been announced while the check
            // was awaited, and wait() would not see that signal.
            QVERIFY(answered.count() == 1 || answered.wait(10000));
            QCOMPARE(flat(q.take()), expected);
        }
        QTest::qWait(deadlineMs);  // a deadline left running would cut by now
        QCOMPARE(conn_->statementsCut(), cutsBefore);
        QCOMPARE(conn_->scalar(QStringLiteral("SELECT ?"), {2}).toInt(), 2);
        QCOMPARE(checked.count(), 1);
        QVERIFY(!check.isRunning());
    }
};

// The class with Q_OBJECT is declared in a .cpp, so moc's output has to be included after it,
// under this source file's own name.
STORVANE_TEST_MAIN_BACKENDS(TestSentQuery)
#include "tst_sentquery.moc"
