#pragma once

#include "connection.h"
#include "databasecreation.h"
#include "datamodule.h"
#include "prompter.h"
#include "workers.h"

#include <cstdio>

// A worker's workstation: a connection of its own on the test's database, at
// the current schema. False, the reason on its error channel, when it cannot
// start.
inline bool openWorkerDatabase(Connection& c, const QStringList& arguments)
{
    try {
        c.open(Workers::params(arguments));
        DatabaseCreation::upgradeBusinessDatabase(c);
        return true;
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return false;
    }
}

// What the worker was told, on its error channel for the test to read.
inline void reportMessages(const ScriptedPrompter& prompter)
{
    for (const auto& m : prompter.messages())
        std::fprintf(stderr, "%s\n", qPrintable(m.text));
}

// A worker that works as the program does, on the shared data module's
// connection: opens it (101 when it cannot), waits for the others, runs
// `work(dm, its own arguments, a prompter answering yes)` and reports what it
// was told. Exits with `work`'s code, or 102 on a database error.
template <class Work>
int runWorkstation(const QStringList& arguments, Work work)
{
    DataModule& dm = sdata();
    if (!openWorkerDatabase(dm.VaredizovADO, arguments))
        return 101;
    ScriptedPrompter prompter;
    prompter.setDefaultAnswer(true);
    Workers::awaitGo();
    try {
        const int code = work(dm, Workers::args(arguments), prompter);
        reportMessages(prompter);
        return code;
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 102;
    }
}
