#include "testdb.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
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
static void adminExec(const QString& sql)
{
    Connection admin(QStringLiteral("sv_test_admin_") + QUuid::createUuid().toString(QUuid::Id128));
    admin.open(testServerParams(QStringLiteral("postgres")));
    QSqlQuery q(admin.database());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

TestDatabase::TestDatabase(const QString& backend) : backend_(backend)
{
    if (backend == u"postgres") {
        const QString name = QStringLiteral("sv_test_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        adminExec(QStringLiteral("CREATE DATABASE %1").arg(name));
        params_ = testServerParams(name);
    } else {
        dir_ = std::make_unique<QTemporaryDir>();
        params_ = ConnectionParams::sqlite(dir_->filePath(QStringLiteral("test.db")));
    }
}

TestDatabase::~TestDatabase()
{
    if (backend_ == u"postgres")
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(params_.database));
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
    return QTest::qExec(&test, argc, argv);
}
