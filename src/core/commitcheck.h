#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

class Connection;
class Prompter;

// Thrown inside a posting's transaction when a check finds the document
// cannot be posted as it stands now (another workstation changed it, a
// default account is missing): nothing is written and the user reads the
// message; an empty one stops silently.
class PostingRefused : public std::runtime_error {
public:
    explicit PostingRefused(const QString& message = QString())
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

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

// How a posting run by `run` ended, as the document's own result:
// `as(R::Done)` gives R::Stopped, R::Refused or R::Failed otherwise.
struct Ending {
    enum class Kind { Done, Stopped, Refused, Failed };
    Kind kind;

    template <class R>
    R as(R done) const
    {
        switch (kind) {
        case Kind::Done:
            return done;
        case Kind::Stopped:
            return R::Stopped;
        case Kind::Refused:
            if constexpr (requires { R::Refused; })
                return R::Refused;
            else
                break;
        case Kind::Failed:
            break;
        }
        return R::Failed;
    }
};

// Runs one posting, un-posting or reopening: `write` opens its transaction,
// writes and commits, and returns false when it found nothing to do. Every
// document ends the same way: a COMMIT without an answer is settled through
// settle() with `words` and `stored`; a PostingRefused is shown as
// information; any other database error as an error, every write undone.
Ending run(Connection& connection, Prompter& prompter, const Words& words,
           const std::function<bool(Connection&)>& stored, const std::function<bool()>& write);

} // namespace CommitCheck
