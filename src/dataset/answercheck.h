#pragma once

#include <QObject>
#include <QString>
#include <memory>

class Connection;
class CutDeadline;
class SentQuery;
class QTimer;

// Asks a database one question without making the window wait: on a server
// the question is sent and its answer read as it arrives, while the event
// loop goes on. When no answer has come within the deadline, the connection
// is cut (ConnectionCut), which also ends any statement the program sends on
// it meanwhile; the check then ends unanswered. A local file is asked at once:
// it answers or fails without waiting on anybody.
class AnswerCheck : public QObject {
    Q_OBJECT
public:
    explicit AnswerCheck(QObject* parent = nullptr);
    ~AnswerCheck() override;

    // Starts asking; finished() follows from the event loop, never from
    // within start(). Does nothing while a check runs. The question reads a
    // row: an answer without one counts as none.
    void start(Connection& connection, const QString& sql, int deadlineMs);
    bool isRunning() const { return running_; }

signals:
    void finished(bool answered);

private:
    // The answer is read: the connection is free of the deadline again.
    void read();
    void answered();
    void end(bool answered);

    std::unique_ptr<SentQuery> query_;
    std::unique_ptr<CutDeadline> deadline_;
    QTimer* expiry_ = nullptr;
    bool running_ = false;
};
