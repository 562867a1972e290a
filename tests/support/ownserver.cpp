/*
 * Steers a private PostgreSQL cluster through the server's own command line programs. The
 * constructor finds them, then initialises, starts and fills the cluster in that order; a failure
 * up to the start leaves running_ false and a reason in failure_. Each program goes through run(),
 * which bounds the wait and changes to the postgres user under root. Processes held by pause() are
 * kept in paused_, which every way of shutting down works off first.
 */
#include "ownserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <QVersionNumber>

#include <csignal>
#include <unistd.h>

namespace {

QString serverBin()
{
    const QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    // Versions are compared as numbers, not as text: of the folders 9.6 and 16, text order would
    // pick 9.6, while here 16 wins. A folder name without a leading number gives a null version,
    // which is not greater than the null start value, so it is passed over.
    for (const QString& v : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QVersionNumber n = QVersionNumber::fromString(v);
        if (QFile::exists(lib.filePath(v + QStringLiteral("/bin/initdb"))) && n > bestVersion) {
            bestVersion = n;
            best = lib.filePath(v + QStringLiteral("/bin"));
        }
    }
    return best;
}

} // namespace

OwnServer::OwnServer() : dir_(std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/storvane-own-pg-XXXXXX")))
{
    bin_ = serverBin();
    if (bin_.isEmpty() || !dir_->isValid()) {
        failure_ = QStringLiteral("PostgreSQL server programs not found");
        installed_ = false;
        return;
    }
    socketDir_ = dir_->path();
    dataDir_ = dir_->filePath(QStringLiteral("data"));
    QFile::setPermissions(socketDir_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther);
    // The server refuses to run as root.
    asPostgres_ = geteuid() == 0;
    // The last argument keeps chown running as root: asPostgres_ is already set, and without it
    // run() would change to the postgres user, who may not give files away.
    if (asPostgres_ && !run(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), socketDir_}, 10000, nullptr, false)) {
        failure_ = QStringLiteral("cannot hand the server folder to the postgres user");
        return;
    }
    if (!run(bin_ + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), dataDir_, QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-A"),
              QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale")},
             60000)) {
        failure_ = QStringLiteral("initdb failed");
        return;
    }
    if (!start()) {
        failure_ = QStringLiteral("the server did not start");
        return;
    }
    QString out;
    run(bin_ + QStringLiteral("/createdb"),
        {QStringLiteral("-h"), socketDir_, QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("shop")},
        20000, &out);
}

OwnServer::~OwnServer()
{
    // A process held by SIGSTOP does not act on a shutdown signal until it is continued. The stop
    // has to happen in this body, because dir_ removes the folder when the members are destroyed
    // afterwards.
    for (qint64 pid : std::as_const(paused_))
        ::kill(pid_t(pid), SIGCONT);
    if (!dataDir_.isEmpty() && QFile::exists(dataDir_))
        pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")}, 20000);
}

ConnectionParams OwnServer::params() const
{
    ConnectionParams p = ConnectionParams::postgres(socketDir_, QStringLiteral("shop"), QStringLiteral("postgres"), {});
    p.connectTimeoutSeconds = 3;
    return p;
}

bool OwnServer::start()
{
    // pg_ctl gives up by itself after 30 s, before the 40 s limit of run() would kill it. With no
    // listen address there is no TCP port to clash over, only the socket in this folder.
    running_ = pgCtl({QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("30"),
                      QStringLiteral("-l"), dir_->filePath(QStringLiteral("server.log")), QStringLiteral("-o"),
                      QStringLiteral("-k %1 -c listen_addresses='' -c fsync=off -c full_page_writes=off").arg(socketDir_)},
                     40000);
    return running_;
}

bool OwnServer::stop()
{
    // Taking the list out leaves paused_ empty, so the destructor won't signal these process ids
    // again after the system may have given them to others.
    for (qint64 pid : std::exchange(paused_, {}))
        ::kill(pid_t(pid), SIGCONT);
    running_ = false;
    return pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                  QStringLiteral("-t"), QStringLiteral("30")},
                 40000);
}

bool OwnServer::kill()
{
    // The leading :: is needed, since inside the class plain kill means this method and not the
    // system call.
    for (qint64 pid : std::exchange(paused_, {}))
        ::kill(pid_t(pid), SIGCONT);
    running_ = false;
    return pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                  QStringLiteral("-t"), QStringLiteral("30")},
                 40000);
}

qint64 OwnServer::backendOf(Connection& c)
{
    // The connection itself is asked, so this must come before pause(): a stopped backend answers
    // no query.
    return c.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
}

qint64 OwnServer::serverPid() const
{
    QFile pidFile(dataDir_ + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    // The first line of postmaster.pid holds the main process id. The 0 returned for a file that
    // can't be opened is ignored by pause().
    return pidFile.readLine().trimmed().toLongLong();
}

void OwnServer::pause(qint64 pid)
{
    // For kill(), 0 or a negative number means a whole process group or more, the test itself
    // included, hence the check.
    if (pid > 0 && ::kill(pid_t(pid), SIGSTOP) == 0)
        paused_.append(pid);
}

void OwnServer::resume(qint64 pid)
{
    // Only ids noted by pause() are signalled. An id paused twice is in the list twice; both
    // entries go, and one SIGCONT is enough because stops don't add up.
    if (paused_.removeAll(pid) > 0)
        ::kill(pid_t(pid), SIGCONT);
}

bool OwnServer::requirePasswords()
{
    QFile hba(dataDir_ + QStringLiteral("/pg_hba.conf"));
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The first matching line decides, so the postgres line has to stand before the one for all
    // users. Otherwise psql() would be asked for a password too.
    hba.write("local all postgres trust\nlocal all all scram-sha-256\n");
    hba.close();
    if (!pgCtl({QStringLiteral("reload")}))
        return false;
    // The server reads the file again on the signal, a moment later.
    QThread::msleep(500);
    return true;
}

QString OwnServer::psql(const QString& sql) const
{
    QString out;
    // The flags leave bare values without headers or padding: SELECT 1, 2 comes back as "1|2".
    run(bin_ + QStringLiteral("/psql"),
        {QStringLiteral("-h"), socketDir_, QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"),
         QStringLiteral("shop"), QStringLiteral("-Atqc"), sql},
        20000, &out);
    return out.trimmed();
}

bool OwnServer::pgCtl(const QStringList& args, int timeoutMs) const
{
    return run(bin_ + QStringLiteral("/pg_ctl"), QStringList{QStringLiteral("-D"), dataDir_} + args, timeoutMs);
}

bool OwnServer::run(const QString& program, const QStringList& args, int timeoutMs, QString* out,
                    bool asServerUser) const
{
    QProcess p;
    // The "--" ends runuser's own options, so that those in args, such as -D, reach the program.
    if (asPostgres_ && asServerUser)
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args);
    else
        p.start(program, args);
    if (!p.waitForStarted(10000))
        return false;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    // Output is handed over before the exit code is looked at, so a caller also gets what a failed
    // program printed. After a timeout, out stays untouched.
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
