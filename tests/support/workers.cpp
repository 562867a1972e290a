/*
 * Starts copies of the running test program and steers them through their standard streams. A
 * child prints one line when ready and blocks on its input; the parent collects that line from
 * each child before it writes to any of them. The order is start, releaseTogether, finish, and the
 * destructor kills what is still running. start and the two argument readers share one layout by
 * position, so a change to one must be made in the others.
 */
#include "workers.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>

namespace {

constexpr int ReadyWithinMs = 60000;
constexpr int EndWithinMs = 300000;
const char* const WorkerFlag = "--worker";
// Before a worker's own arguments: the flag, then the connection's type,
// database, host, port and user.
constexpr int OwnArgumentsFrom = 7;

} // namespace

Workers::~Workers()
{
    for (auto& p : procs_)
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(10000);
        }
}

void Workers::start(const ConnectionParams& db, const QStringList& args)
{
    auto proc = std::make_unique<QProcess>();
    proc->start(QCoreApplication::applicationFilePath(),
                QStringList{QString::fromLatin1(WorkerFlag), QString::number(int(db.type)), db.database, db.host,
                            QString::number(db.port), db.user}
                    + args);
    procs_.push_back(std::move(proc));
}

bool Workers::releaseTogether(QString* why)
{
    for (auto& p : procs_) {
        QElapsedTimer t;
        t.start();
        // Polled in short waits so that a child that died is noticed at once; the time limit
        // starts afresh for each worker.
        while (!p->canReadLine()) {
            if (p->state() == QProcess::NotRunning || t.elapsed() > ReadyWithinMs) {
                if (why)
                    *why = QStringLiteral("a worker did not get ready: ") + QString::fromUtf8(p->readAllStandardError());
                return false;
            }
            p->waitForReadyRead(100);
        }
        p->readLine();
    }
    for (auto& p : procs_)
        p->write("go\n");
    // write only queues the bytes, so they are pushed out here, after every worker has its line.
    for (auto& p : procs_)
        p->waitForBytesWritten(10000);
    return true;
}

QList<Workers::Ending> Workers::finish()
{
    QList<Ending> out;
    for (auto& p : procs_) {
        Ending e;
        // waitForFinished also returns false for a process that had already ended, hence the
        // second test.
        if (p->waitForFinished(EndWithinMs) || p->state() == QProcess::NotRunning)
            e.code = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
        else
            p->kill();
        e.messages = QString::fromUtf8(p->readAllStandardError());
        out << e;
    }
    procs_.clear();
    return out;
}

bool Workers::isWorker(int argc, char** argv)
{
    return argc > 1 && std::strcmp(argv[1], WorkerFlag) == 0;
}

ConnectionParams Workers::params(const QStringList& arguments)
{
    ConnectionParams p;
    p.type = ConnectionParams::Type(arguments.value(2).toInt());
    p.database = arguments.value(3);
    p.host = arguments.value(4);
    p.port = arguments.value(5).toInt();
    p.user = arguments.value(6);
    return p;
}

QStringList Workers::args(const QStringList& arguments)
{
    return arguments.mid(OwnArgumentsFrom);
}

void Workers::awaitGo()
{
    std::fputs("ready\n", stdout);
    // Output to a pipe is held back until flushed; without this the parent would wait in vain.
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        std::exit(102);
}
