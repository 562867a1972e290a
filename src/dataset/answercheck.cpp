#include "answercheck.h"

#include "connection.h"
#include "cutdeadline.h"
#include "dberror.h"
#include "sentquery.h"

#include <QTimer>

AnswerCheck::AnswerCheck(QObject* parent) : QObject(parent), query_(std::make_unique<SentQuery>())
{
    connect(query_.get(), &SentQuery::answerRead, this, &AnswerCheck::read);
    connect(query_.get(), &SentQuery::answered, this, &AnswerCheck::answered);
    expiry_ = new QTimer(this);
    expiry_->setSingleShot(true);
    // A cut socket reports itself readable; this is for a notifier that
    // never hears of it.
    connect(expiry_, &QTimer::timeout, this, &AnswerCheck::answered);
}

AnswerCheck::~AnswerCheck()
{
    // A question still out is cancelled by its query, with nothing to tell.
    query_->disconnect(this);
}

void AnswerCheck::start(Connection& connection, const QString& sql, int deadlineMs)
{
    if (running_)
        return;
    running_ = true;
    const bool server = connection.serverHandle() != nullptr;
    // The deadline is the question's own: an answer still due to another
    // query on the connection is read first, as long as its server works on
    // it (the server watch looks after that one).
    if (server && query_->send(connection, sql, {})) {
        deadline_ = std::make_unique<CutDeadline>(connection.cut(), deadlineMs);
        expiry_->start(deadlineMs + 500);
        return;
    }
    // A local file, a broken connection, or one whose statement or
    // transaction is under way (its answers are the driver's to read):
    // asked through the driver, the deadline still guarding a server.
    bool answered = false;
    {
        std::unique_ptr<CutDeadline> guard;
        if (server)
            guard = std::make_unique<CutDeadline>(connection.cut(), deadlineMs);
        try {
            connection.scalar(sql);
            answered = true;
        } catch (const DbError&) {
        }
    }
    QTimer::singleShot(0, this, [this, answered] { end(answered); });
}

void AnswerCheck::read()
{
    // Perhaps inside another statement's call, which must not be cut later
    // for this question's deadline.
    deadline_.reset();
    expiry_->stop();
}

void AnswerCheck::answered()
{
    if (!running_ || !query_->pending())
        return;
    bool answered = false;
    try {
        // Waits only where the expiry came first; the deadline has cut the
        // connection by then.
        answered = !query_->take().empty();
    } catch (const DbError&) {
    }
    end(answered);
}

void AnswerCheck::end(bool answered)
{
    read();
    running_ = false;
    emit finished(answered);
}
