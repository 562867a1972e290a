#include "answercheck.h"

#include "connection.h"
#include "cutdeadline.h"
#include "dberror.h"
#include "sentquery.h"

#include <QSocketNotifier>
#include <QTimer>

#include <libpq-fe.h>

AnswerCheck::AnswerCheck(QObject* parent) : QObject(parent)
{
    expiry_ = new QTimer(this);
    expiry_->setSingleShot(true);
    // A cut socket reports itself readable; this is for a notifier that
    // never hears of it.
    connect(expiry_, &QTimer::timeout, this, [this] {
        if (running_ && !alive_.expired())
            readToEnd();
    });
}

AnswerCheck::~AnswerCheck()
{
    if (running_ && !alive_.expired())
        connection_->beforeNextUse({});
}

void AnswerCheck::start(Connection& connection, const QString& sql, int deadlineMs)
{
    if (running_)
        return;
    running_ = true;
    gotRows_ = false;
    connection_ = &connection;
    alive_ = connection.lifetime();
    server_ = connection.serverHandle();
    auto* pg = static_cast<PGconn*>(server_);
    // The driver leaves the end of a finished statement's answer unread
    // until it sends the next one; nobody wants it.
    if (!connection.statementBeingRead())
        SentQuery::readLeftover(pg);
    const bool idleServer = pg && PQstatus(pg) == CONNECTION_OK && PQtransactionStatus(pg) == PQTRANS_IDLE;
    if (!idleServer) {
        // A local file, a broken connection, or one whose statement or
        // transaction is under way (its answers are the driver's to read):
        // asked through the driver, the deadline still guarding a server.
        bool answered = false;
        {
            std::unique_ptr<CutDeadline> guard;
            if (pg)
                guard = std::make_unique<CutDeadline>(connection.cut(), deadlineMs);
            try {
                connection.scalar(sql);
                answered = true;
            } catch (const DbError&) {
            }
        }
        QTimer::singleShot(0, this, [this, answered] { end(answered); });
        return;
    }
    deadline_ = std::make_unique<CutDeadline>(connection.cut(), deadlineMs);
    if (!PQsendQuery(pg, sql.toUtf8().constData())) {
        QTimer::singleShot(0, this, [this] { end(false); });
        return;
    }
    // Anything else the program sends on the connection first reads this
    // answer, so that the driver never meets it.
    connection.beforeNextUse([this] { readToEnd(); });
    notifier_ = std::make_unique<QSocketNotifier>(PQsocket(pg), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &AnswerCheck::readable);
    expiry_->start(deadlineMs + 500);
}

void AnswerCheck::readable()
{
    auto* pg = static_cast<PGconn*>(server_);
    if (!running_ || !notifier_)
        return;
    if (!PQconsumeInput(pg)) {
        readToEnd();
        return;
    }
    if (!PQisBusy(pg))
        readToEnd();
}

void AnswerCheck::readToEnd()
{
    if (!running_ || !notifier_)
        return;
    notifier_.reset();
    expiry_->stop();
    if (!alive_.expired())
        connection_->beforeNextUse({});
    auto* pg = static_cast<PGconn*>(server_);
    // Blocks only while the rest is on its way; a cut ends it.
    while (PGresult* r = PQgetResult(pg)) {
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            gotRows_ = true;
        PQclear(r);
    }
    const bool answered = gotRows_ && PQstatus(pg) == CONNECTION_OK;
    deadline_.reset();
    // Told from the event loop: this may run inside another statement's call.
    QTimer::singleShot(0, this, [this, answered] { end(answered); });
}

void AnswerCheck::end(bool answered)
{
    notifier_.reset();
    expiry_->stop();
    deadline_.reset();
    running_ = false;
    emit finished(answered);
}
