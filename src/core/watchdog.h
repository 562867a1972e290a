#pragma once

#include <QString>
#include <functional>

class Connection;
class Prompter;

// The main window's check, every few seconds, that the business database
// still answers.
namespace Watchdog {

// A server that stops answering is reported within five seconds: it is asked
// at most IntervalMs after its last answer and given DeadlineMs to answer
// again, the window never waiting. The question reads one row, so asking this
// often costs the server nothing.
inline constexpr int IntervalMs = 1500;
inline constexpr int DeadlineMs = 3000;
static_assert(IntervalMs + DeadlineMs < 5000);
inline constexpr auto LostMessage = "Connection to Server loss, Check Connection ";

// The check's question. It reads a one-row table, not just "SELECT 1": an
// embedded database file that has gone away is only noticed when a page is
// read. No shared dataset is touched, so open screens keep their rows and
// edits.
QString question(Connection& connection);

// Asks the question and waits for the answer; false when it fails.
bool connectionAlive(Connection& connection);

// The database did not answer: the timer is stopped before anything is shown
// (so the message comes once), the user is told, and the login is opened to
// connect again. The error itself is not shown.
void noAnswer(Prompter& prompter, const std::function<void()>& stopTimer, const std::function<void()>& login);

} // namespace Watchdog
