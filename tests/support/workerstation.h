#pragma once

#include "connection.h"
#include "databasecreation.h"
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
