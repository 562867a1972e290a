#include "testdb.h"
#include "dberror.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <csignal>
#include <cstdio>

void useRunFolder()
{
    static QTemporaryDir runFolder;
    if (runFolder.isValid())
        QDir::setCurrent(runFolder.path());
}

QStringList testBackends()
{
    useRunFolder();
    QStringList out{QStringLiteral("sqlite")};
    if (!qEnvironmentVariableIsEmpty("STORVANE_TEST_PGHOST"))
        out << QStringLiteral("postgres");
    else
        std::fprintf(stderr, "STORVANE_TEST_PGHOST is not set: PostgreSQL cases are not run (scripts/test sets it)\n");
    return out;
}

ConnectionParams testServerParams(const QString& database)
{
    ConnectionParams p;
    p.type = ConnectionParams::Type::Postgres;
    p.host = qEnvironmentVariable("STORVANE_TEST_PGHOST");
    p.port = qEnvironmentVariableIntValue("STORVANE_TEST_PGPORT");
    if (p.port == 0)
        p.port = 5432;
    p.user = qEnvironmentVariable("STORVANE_TEST_PGUSER", QStringLiteral("postgres"));
    p.database = database;
    return p;
}

// Statements on the server's maintenance database (CREATE/DROP DATABASE).
// Tried a few times: on a busy server another test's session may still be
// on its way out, and a database is only made or dropped once it has gone.
static QString adminExec(const QString& sql)
{
    QString failure;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0)
            QThread::msleep(500);
        try {
            Connection admin(QStringLiteral("sv_test_admin_") + QUuid::createUuid().toString(QUuid::Id128));
            admin.open(testServerParams(QStringLiteral("postgres")));
            QSqlQuery q(admin.database());
            if (q.exec(sql))
                return {};
            failure = q.lastError().text();
        } catch (const DbError& e) {
            failure = e.message();
        }
    }
    return failure;
}

TestDatabase::TestDatabase(const QString& backend) : backend_(backend)
{
    if (backend == u"postgres") {
        const QString name = QStringLiteral("sv_test_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        const QString sql = QStringLiteral("CREATE DATABASE %1").arg(name);
        if (const QString failure = adminExec(sql); !failure.isEmpty())
            qFatal("%s: %s", qPrintable(sql), qPrintable(failure));
        params_ = testServerParams(name);
    } else {
        dir_ = std::make_unique<QTemporaryDir>();
        params_ = ConnectionParams::sqlite(dir_->filePath(QStringLiteral("test.db")));
    }
}

TestDatabase::~TestDatabase()
{
    // A database left behind on the run's throw-away server harms nothing;
    // the tests that ran on it have their results.
    if (backend_ == u"postgres") {
        const QString sql = QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(params_.database);
        if (const QString failure = adminExec(sql); !failure.isEmpty())
            qWarning("%s: %s", qPrintable(sql), qPrintable(failure));
    }
}

std::unique_ptr<Connection> TestDatabase::connect(const QString& name) const
{
    auto c = std::make_unique<Connection>(name.isEmpty() ? QUuid::createUuid().toString(QUuid::Id128) : name);
    c->open(params_);
    return c;
}

int execTest(QObject& test, int argc, char** argv)
{
    // Every signal the test library catches, back to what a fresh process has.
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGPIPE, SIGTERM})
        std::signal(signal, SIG_DFL);
    // Qt Test logs an exception a test function lets out, then throws it on
    // out of qExec: caught here, the run fails instead of aborting.
    try {
        return QTest::qExec(&test, argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "The test run ended on an exception: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "The test run ended on an exception.\n");
    }
    return 1;
}
