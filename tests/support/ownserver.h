#pragma once

#include "connection.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A PostgreSQL server of one test alone: initdb into a temporary folder, a
// Unix socket there, so that stopping, killing or pausing it disturbs no
// other test. Every wait is bounded; the server is stopped (and any paused
// process resumed) when the object goes.
class OwnServer {
public:
    OwnServer();
    ~OwnServer();
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    // Whether initdb and the first start worked (the test skips otherwise).
    bool isRunning() const { return running_; }
    bool isInstalled() const { return installed_; }
    const QString& failure() const { return failure_; }

    // The database "shop" on this server.
    ConnectionParams params() const;
    // "host" as the workstation row's `server` keeps it (the socket folder).
    QString server() const { return socketDir_; }

    bool start();
    // A clean shutdown: sessions are ended with "terminating connection due
    // to administrator command".
    bool stop();
    // As after a power cut: every server process killed at once.
    bool kill();

    // The server process behind a connection stops answering (SIGSTOP) and
    // goes on again (SIGCONT).
    static qint64 backendOf(Connection& c);
    // The server's main process, which takes new connections.
    qint64 serverPid() const;
    void pause(qint64 pid);
    void resume(qint64 pid);

    // From now on every user but the superuser "postgres" logs in with a
    // password, as on a shop's server.
    bool requirePasswords();

    // Runs SQL as the superuser through psql on the database "shop".
    QString psql(const QString& sql) const;

private:
    bool pgCtl(const QStringList& args, int timeoutMs = 30000) const;
    bool run(const QString& program, const QStringList& args, int timeoutMs, QString* out = nullptr,
             bool asServerUser = true) const;

    std::unique_ptr<QTemporaryDir> dir_;
    QString bin_;
    QString socketDir_;
    QString dataDir_;
    bool asPostgres_ = false;
    bool running_ = false;
    bool installed_ = true;
    QString failure_;
    QList<qint64> paused_;
};
