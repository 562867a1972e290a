/*
 * Runs a posting and turns its return value, a refusal or a database error into one of four
 * endings. When a commit got no answer, it connects again and lets the caller's own check decide
 * whether the document is stored. The user is then told which of the three answers was found.
 */
#include "commitcheck.h"

#include "connection.h"
#include "prompter.h"

#include <QThread>

namespace CommitCheck {

namespace {

// Gives false after the second failed attempt instead of throwing, so settle() can report the
// outcome as unknown.
bool reconnect(Connection& connection)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0)
            QThread::sleep(1);
        try {
            connection.open(connection.params());
            return true;
        } catch (const DbError&) {
        }
    }
    return false;
}

} // namespace

QString message(Outcome outcome, const Words& w)
{
    const QString broke = QStringLiteral("The connection to the server broke while %1 was being %2. ").arg(w.subject, w.done);
    switch (outcome) {
    case Outcome::Stored:
        return broke + QStringLiteral("Checked again on the server: %1 was %2.").arg(w.subject, w.done);
    case Outcome::NotStored:
        return broke + QStringLiteral("Checked again on the server: %1 was not %2 and nothing of it was stored. %3")
                           .arg(w.subject, w.done, w.again);
    case Outcome::Unknown:
        break;
    }
    return broke + QStringLiteral("The server cannot be reached to check whether %1 was %2. Log in again and look at "
                                  "it before doing anything more with it.")
                       .arg(w.subject, w.done);
}

Outcome settle(Connection& connection, Prompter& prompter, const Words& words,
               const std::function<bool(Connection&)>& stored)
{
    Outcome outcome = Outcome::Unknown;
    if (reconnect(connection)) {
        try {
            outcome = stored(connection) ? Outcome::Stored : Outcome::NotStored;
        } catch (const DbError&) {
            // The connection can break again during the check. Calling that "not stored" would
            // invite the user to post a second time, so it stays unknown.
            outcome = Outcome::Unknown;
        }
    }
    if (outcome == Outcome::Stored)
        prompter.info(message(outcome, words));
    else
        prompter.error(message(outcome, words));
    return outcome;
}

Ending run(Connection& connection, Prompter& prompter, const Words& words,
           const std::function<bool(Connection&)>& stored, const std::function<bool()>& write)
{
    using K = Ending::Kind;
    try {
        return {write() ? K::Done : K::Stopped};
    } catch (const CommitUnknown&) {
        // Only a confirmed Stored counts as done; an unknown outcome ends as failed, with its own
        // message already shown by settle().
        return {settle(connection, prompter, words, stored) == Outcome::Stored ? K::Done : K::Failed};
    } catch (const PostingRefused& r) {
        if (r.message().isEmpty())
            return {K::Stopped};
        prompter.info(r.message());
        return {K::Refused};
    } catch (const DbError& e) {
        prompter.error(e.message());
        return {K::Failed};
    }
}

} // namespace CommitCheck
