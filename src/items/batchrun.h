#pragma once

#include <QString>
#include <functional>

class Connection;
class Prompter;

// How a batch tool (price change, profit update, Excel import) ended.
enum class BatchResult {
    Cancelled,  // the user did not confirm, or there was nothing to do
    Refused,    // a check failed and its message was shown; nothing written
    Done,
    Failed      // the database refused a statement: every write undone, error shown
};

// Called after each row of a long run: rows done so far and their number.
using BatchProgress = std::function<void(int done, int total)>;

namespace BatchRun {

// Runs the writes in one transaction: all of them or, when the database
// refuses one, none, with the database's error shown. `done` is shown after
// the commit when not empty.
BatchResult inOneTransaction(Connection& c, Prompter& prompter, const QString& done,
                             const std::function<void()>& writes);

} // namespace BatchRun
