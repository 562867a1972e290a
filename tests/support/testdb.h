#pragma once

#include "connection.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The databases the suite runs on: "sqlite" always, "postgres" when the test
// script has started a server and exported STORVANE_TEST_PGHOST (and
// STORVANE_TEST_PGPORT, STORVANE_TEST_PGUSER).
QStringList testBackends();

// The program logs database failures in its working directory: a test's go
// to a folder of the run's own, removed at its end, never into the build
// folder (worker processes inherit it). testBackends() moves there; a test
// that never asks for the backends calls this first.
void useRunFolder();

// A fresh, empty database on one backend, dropped again when the object goes.
class TestDatabase {
public:
    explicit TestDatabase(const QString& backend);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& backend() const { return backend_; }
    const ConnectionParams& params() const { return params_; }
    // A new connection to this database (a second workstation, say).
    std::unique_ptr<Connection> connect(const QString& name = {}) const;

private:
    QString backend_;
    ConnectionParams params_;
    std::unique_ptr<QTemporaryDir> dir_;
};

// QTest::qExec for a test object that may not be the process's first: the
// crash handler a finished qExec leaves behind would otherwise be taken for
// the one to hand a crash back to, and a crash in a later run would print its
// stack trace over and over until the suite's timeout instead of ending. An
// exception a test function lets out fails the run (1) instead of aborting.
int execTest(QObject& test, int argc, char** argv);

// Runs a test class once for every backend; the class takes the backend name.
#ifdef QT_WIDGETS_LIB
#include <QApplication>
#define STORVANE_TEST_APP QApplication
#else
#include <QCoreApplication>
#define STORVANE_TEST_APP QCoreApplication
#endif

template <class TestClass>
int runOnEveryBackend(int argc, char** argv)
{
    STORVANE_TEST_APP app(argc, argv);
    int status = 0;
    for (const QString& backend : testBackends()) {
        TestClass test(backend);
        status |= execTest(test, argc, argv);
    }
    return status;
}

#define STORVANE_TEST_MAIN_BACKENDS(TestClass)                     \
    int main(int argc, char** argv) { return runOnEveryBackend<TestClass>(argc, argv); }
