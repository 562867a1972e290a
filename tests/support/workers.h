#pragma once

#include "connection.h"
#include "testdb.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Other workstations working at the same moment: copies of the running test
// program started with "--worker", each on a connection of its own. Each gets
// ready (connects, reads what it needs), says so and waits; the test then
// lets them all go at once, a barrier across processes.
class Workers {
public:
    Workers() = default;
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // One more worker on the database `db`, given `args`.
    void start(const ConnectionParams& db, const QStringList& args);
    // Waits until every worker is ready, then lets all go at once. False,
    // with the reason, when one ended or kept silent first.
    bool releaseTogether(QString* why = nullptr);

    struct Ending {
        int code = -1;     // the worker's exit code; -1 when it crashed or hung
        QString messages;  // what it wrote on its error channel
    };
    // Waits for every worker to end.
    QList<Ending> finish();

    // In a worker: whether this process is one, its connection parameters,
    // its own arguments, and the barrier.
    static bool isWorker(int argc, char** argv);
    static ConnectionParams params(const QStringList& arguments);
    static QStringList args(const QStringList& arguments);
    static void awaitGo();

private:
    std::vector<std::unique_ptr<QProcess>> procs_;
};

// As STORVANE_TEST_MAIN_BACKENDS, and a worker process runs `worker`
// (int worker(const QStringList& arguments)) instead of the tests.
#define STORVANE_TEST_MAIN_BACKENDS_WITH_WORKER(TestClass, worker) \
    int main(int argc, char** argv)                                \
    {                                                              \
        if (Workers::isWorker(argc, argv)) {                       \
            QCoreApplication app(argc, argv);                      \
            return worker(app.arguments());                        \
        }                                                          \
        return runOnEveryBackend<TestClass>(argc, argv);           \
    }
