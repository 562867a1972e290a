#include "sentquery.h"

#include "connection.h"
#include "cutdeadline.h"
#include "inlinedstatement.h"

#include <QSocketNotifier>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <libpq-fe.h>

namespace {

int testPauseMs = 0;

// libpq's type numbers of the columns read as numbers.
constexpr Oid BoolOid = 16;
constexpr Oid Int8Oid = 20;
constexpr Oid Int2Oid = 21;
constexpr Oid Int4Oid = 23;
constexpr Oid Float4Oid = 700;
constexpr Oid Float8Oid = 701;

QVariant valueOf(const PGresult* r, int row, int column)
{
    if (PQgetisnull(r, row, column))
        return QVariant();
    const char* text = PQgetvalue(r, row, column);
    switch (PQftype(r, column)) {
    case Int8Oid:
    case Int4Oid:
    case Int2Oid: return QVariant(QByteArray(text).toLongLong());
    case Float4Oid:
    case Float8Oid: return QVariant(QByteArray(text).toDouble());
    case BoolOid: return QVariant(text[0] == 't');
    default: return QVariant(QString::fromUtf8(text));
    }
}

// The statement's "?" marks as the server's numbered parameters ($1, ...).
// Quoted texts are left as they are: the server reads a backslash in them as
// a plain character.
std::optional<QByteArray> numberedMarks(const QString& sql, int values)
{
    const std::optional<QString> out = replacedMarks(
        sql, values, [](qsizetype i, bool) -> std::optional<QString> { return u'$' + QString::number(i + 1); });
    if (!out)
        return std::nullopt;
    return out->toUtf8();
}

// A value as the server reads a parameter's text; empty for a kind this
// does not send (the caller then runs the statement as usual).
std::optional<QByteArray> parameterText(const QVariant& v)
{
    if (v.isNull())
        return QByteArray();
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString text = v.toString();
        if (text.contains(QChar(0)))
            return std::nullopt;  // refused, with the user told, by the usual path
        return text.toUtf8();
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return v.toString().toLatin1();
    case QMetaType::Bool: return QByteArray(v.toBool() ? "t" : "f");
    default: return std::nullopt;
    }
}

// The cancel request goes over a connection of its own to the server's main
// process, which libpq makes and waits on without a time limit: on its own
// thread, so that a server that stopped answering cannot hold the window.
// True when the server had the request within `ms`.
bool cancelWithin(PGcancel* cancel, int ms)
{
    struct Call {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    auto call = std::make_shared<Call>();
    std::thread([call, cancel] {
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
        {
            const std::lock_guard lock(call->mutex);
            call->done = true;
        }
        call->ended.notify_all();
    }).detach();
    std::unique_lock lock(call->mutex);
    return call->ended.wait_for(lock, std::chrono::milliseconds(ms), [&call] { return call->done; });
}

} // namespace

// The connection's server watch, held while the answer is due.
struct SentQuery::Watch {
    explicit Watch(Connection& c) : waiting(c.waiting()) {}
    ServerWatch::Waiting waiting;
};

SentQuery::SentQuery(QObject* parent) : QObject(parent) {}

SentQuery::~SentQuery()
{
    cancel();
}

void SentQuery::setTestPauseMs(int ms)
{
    testPauseMs = ms;
}

void SentQuery::readLeftover(void* pgconn)
{
    auto* pg = static_cast<PGconn*>(pgconn);
    if (!pg || PQstatus(pg) != CONNECTION_OK || PQtransactionStatus(pg) != PQTRANS_ACTIVE)
        return;
    PQconsumeInput(pg);
    while (!PQisBusy(pg)) {
        PGresult* r = PQgetResult(pg);
        if (!r)
            break;
        PQclear(r);
    }
}

bool SentQuery::send(Connection& connection, const QString& sql, const QVariantList& params)
{
    cancel();
    auto* pg = static_cast<PGconn*>(connection.serverHandle());
    if (!pg)
        return false;
    // Another question still out has its answer read first.
    connection.used();
    if (PQstatus(pg) != CONNECTION_OK || connection.transactionDepth() > 0 || connection.statementBeingRead())
        return false;
    readLeftover(pg);
    if (PQtransactionStatus(pg) != PQTRANS_IDLE)
        return false;
    std::vector<QByteArray> texts;
    texts.reserve(static_cast<size_t>(params.size()));
    for (const QVariant& p : params) {
        std::optional<QByteArray> text = parameterText(connection.dialect().bindable(p));
        if (!text)
            return false;
        texts.push_back(std::move(*text));
    }
    std::optional<QByteArray> query = numberedMarks(sql, static_cast<int>(params.size()));
    if (!query)
        return false;
    std::vector<const char*> values;
    values.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        values.push_back(params.at(static_cast<qsizetype>(i)).isNull() ? nullptr : texts[i].constData());
    PGcancel* cancel = PQgetCancel(pg);
    if (!cancel)
        return false;
    // The server waits before it gives the rows, in their order.
    if (testPauseMs > 0)
        query = QStringLiteral("SELECT * FROM (%1) paused WHERE (SELECT true FROM pg_sleep(%2))")
                    .arg(QString::fromUtf8(*query))
                    .arg(testPauseMs / 1000.0)
                    .toUtf8();
    if (!PQsendQueryParams(pg, query->constData(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                           nullptr, 0)) {
        // A broken connection: the usual path reports it as every statement does.
        PQfreeCancel(cancel);
        return false;
    }
    ++connection.counts_.statements;
    watch_ = std::make_unique<Watch>(connection);
    connection_ = &connection;
    alive_ = connection.lifetime();
    server_ = pg;
    cancel_ = cancel;
    sql_ = sql;
    rows_.clear();
    failure_ = nullptr;
    dropping_ = false;
    state_ = State::Sent;
    ++sent_;
    connection.beforeNextUse([this] { readToEnd(); });
    notifier_ = std::make_unique<QSocketNotifier>(PQsocket(pg), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SentQuery::readable);
    return true;
}

void SentQuery::readable()
{
    if (state_ != State::Sent)
        return;
    auto* pg = static_cast<PGconn*>(server_);
    if (!PQconsumeInput(pg) || !PQisBusy(pg))
        readToEnd();
}

void SentQuery::readToEnd()
{
    if (state_ != State::Sent)
        return;
    notifier_.reset();
    const bool connected = !alive_.expired();
    if (connected)
        connection_->beforeNextUse({});
    auto* pg = static_cast<PGconn*>(server_);
    // Waits only for what is still on its way; the server watch ends a wait
    // on a server that stopped answering.
    QSqlError error;
    while (PGresult* r = PQgetResult(pg)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_TUPLES_OK && !dropping_) {
            const int columns = PQnfields(r);
            for (int row = 0, n = PQntuples(r); row < n; ++row) {
                std::vector<QVariant> values;
                values.reserve(static_cast<size_t>(columns));
                for (int c = 0; c < columns; ++c)
                    values.push_back(valueOf(r, row, c));
                rows_.push_back(std::move(values));
            }
        } else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && !error.isValid()) {
            const char* code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            error = QSqlError(QStringLiteral("Unable to create query"), QString::fromUtf8(PQresultErrorMessage(r)),
                              QSqlError::StatementError, QString::fromLatin1(code ? code : ""));
        }
        PQclear(r);
    }
    if (PQstatus(pg) != CONNECTION_OK && !error.isValid())
        error = QSqlError(QStringLiteral("Unable to create query"), QString::fromUtf8(PQerrorMessage(pg)),
                          QSqlError::ConnectionError);
    else if (PQstatus(pg) != CONNECTION_OK)
        error = QSqlError(error.driverText(), error.databaseText(), QSqlError::ConnectionError, error.nativeErrorCode());
    watch_.reset();
    if (cancel_) {
        PQfreeCancel(static_cast<PGcancel*>(cancel_));
        cancel_ = nullptr;
    }
    state_ = State::Answered;
    if (dropping_)
        return;
    if (error.isValid() && connected) {
        rows_.clear();
        failure_ = std::make_exception_ptr(connection_->failure(error, sql_));
    }
    emit answerRead();
    // Told from the event loop: this may run inside another statement's call.
    QTimer::singleShot(0, this, [this, sent = sent_] {
        if (sent == sent_ && state_ == State::Answered && !dropping_)
            emit answered();
    });
}

SentQuery::Rows SentQuery::take()
{
    readToEnd();
    const std::exception_ptr failure = failure_;
    Rows rows = std::move(rows_);
    release();
    if (failure)
        std::rethrow_exception(failure);
    return rows;
}

void SentQuery::cancel()
{
    if (state_ == State::Sent && !alive_.expired()) {
        dropping_ = true;
        auto* pg = static_cast<PGconn*>(server_);
        PQconsumeInput(pg);
        if (PQisBusy(pg) && PQstatus(pg) == CONNECTION_OK && cancel_) {
            auto* cancel = static_cast<PGcancel*>(cancel_);
            cancel_ = nullptr;
            // Until the server has the request, the next statement could be
            // the one it stops; a server that does not take it within the
            // watch's time is given up, as the watch would.
            if (!cancelWithin(cancel, ServerWatch::AnswerMs) && !alive_.expired())
                connection_->cut()->cut();
        }
        // A stopped query ends at once; a session that does not end it within
        // the watch's time has stopped answering (the watch leaves a session
        // that shows as working alone).
        const CutDeadline deadline(connection_->cut(), ServerWatch::AnswerMs);
        readToEnd();
    }
    release();
}

void SentQuery::release()
{
    state_ = State::Idle;
    dropping_ = false;
    rows_.clear();
    failure_ = nullptr;
    notifier_.reset();
    watch_.reset();
    if (cancel_) {
        PQfreeCancel(static_cast<PGcancel*>(cancel_));
        cancel_ = nullptr;
    }
}
