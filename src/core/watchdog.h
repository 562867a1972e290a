#pragma once

#include <functional>

class Connection;
class Prompter;

// The main window's check, every few seconds, that the business database
// still answers.
namespace Watchdog {

inline constexpr int IntervalMs = 5000;
inline constexpr auto LostMessage = "Connection to Server loss, Check Connection ";

// Asks the database a question of its own; false when it does not answer.
// No shared dataset is touched, so open screens keep their rows and edits.
bool connectionAlive(Connection& connection);

// One tick. When the database does not answer: the timer is stopped before
// anything is shown (so the message comes once), the user is told, and the
// login is opened to connect again. The error itself is not shown.
// Returns whether the database answered.
bool tick(Connection& connection, Prompter& prompter, const std::function<void()>& stopTimer,
          const std::function<void()>& login);

} // namespace Watchdog
