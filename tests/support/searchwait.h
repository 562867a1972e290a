#pragma once

#include "steppedsearch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace SearchWait {

// Runs the event loop until the typed search is done (its rows in the list),
// as a user waits for the list to fill; false when it did not end in time.
inline bool done(const SteppedSearch& search, int timeoutMs = 60000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (search.running() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !search.running();
}

} // namespace SearchWait
