#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <exception>
#include <memory>
#include <vector>

class Connection;
class QSocketNotifier;

// A query sent to a server without waiting for its answer: the event loop
// goes on while the server works, and answered() follows once the rows are
// here. Anything else the program sends on the connection first reads the
// answer, so that the driver never meets it. cancel() asks the server to stop
// the query and reads what is left of its answer: the connection is then free
// for the next statement at once. While the answer is due the server watch
// looks after the connection as for any statement: a server that stops
// answering is given up, and a lost connection is the lost-connection error
// every statement reports.
class SentQuery : public QObject {
    Q_OBJECT
public:
    using Rows = std::vector<std::vector<QVariant>>;

    explicit SentQuery(QObject* parent = nullptr);
    // Cancels a query still under way.
    ~SentQuery() override;

    // Sends a SELECT with "?" marks and its values; an earlier query of this
    // object still under way is cancelled first. False, with nothing sent,
    // where the query cannot be sent this way now (a local file, a
    // transaction or a statement being read on the connection, a value that
    // cannot be written into the text): the caller runs it as usual.
    bool send(Connection& connection, const QString& sql, const QVariantList& params);
    // Sent and its answer not yet taken.
    bool pending() const { return state_ != State::Idle; }
    // The answer is here (or the query failed): take() gives it without waiting.
    bool answeredYet() const { return state_ == State::Answered; }
    // The rows; waits for them when they have not come yet. Throws DbError as
    // the statement run at once would have (logged as such, once).
    Rows take();
    // Asks the server to stop the query and reads its answer to its end; the
    // answer is dropped. A query already answered is just dropped.
    void cancel();

    // What a connection's driver may leave unread after a statement it has
    // finished (the end of its answer), read when it is all here.
    static void readLeftover(void* pgconn);

    // Test hook: the server waits this long before each query sent from now
    // on answers (a server busy with it); 0 off.
    static void setTestPauseMs(int ms);

signals:
    // From the event loop, once per query sent: take() has its answer.
    void answered();
    // At once, wherever the answer was read (perhaps within another
    // statement's call, which then goes on): the connection no longer waits
    // on this query. Not for a cancelled query.
    void answerRead();

private:
    enum class State { Idle, Sent, Answered };
    void readable();
    // Reads the answer to its end, waiting for what has not come.
    void readToEnd();
    void release();

    Connection* connection_ = nullptr;
    std::weak_ptr<void> alive_;
    void* server_ = nullptr;
    void* cancel_ = nullptr;  // libpq's cancel object, made when sent
    struct Watch;
    std::unique_ptr<Watch> watch_;
    std::unique_ptr<QSocketNotifier> notifier_;
    State state_ = State::Idle;
    quint64 sent_ = 0;  // counts the queries sent: a late signal of an earlier one is dropped
    bool dropping_ = false;
    QString sql_;
    Rows rows_;
    std::exception_ptr failure_;
};
