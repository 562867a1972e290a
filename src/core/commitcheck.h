#pragma once

#include <QString>
#include <functional>

class Connection;
class Prompter;

// A posting whose COMMIT got no answer (the connection broke on the way) may
// be stored or not. Reporting it as failed once made users post an invoice
// that was already posted; reporting it as done could hide a lost one. So
// the program connects again, asks the database, and says plainly which.
namespace CommitCheck {

enum class Outcome { Stored, NotStored, Unknown };

// How the user is told: "invoice 5", "posted", "Post it again."
struct Words {
    QString subject;
    QString done;
    QString again;
};

// Connects `connection` again to the same database (a second try after a
// second), asks `stored` on it, and shows the answer. Unknown when the
// database cannot be reached.
Outcome settle(Connection& connection, Prompter& prompter, const Words& words,
               const std::function<bool(Connection&)>& stored);

// The three answers, as shown.
QString message(Outcome outcome, const Words& words);

} // namespace CommitCheck
