#pragma once

#include <QObject>
#include <QString>
#include <memory>

class Connection;
class CutDeadline;
class QSocketNotifier;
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
    // within start(). Does nothing while a check runs.
    void start(Connection& connection, const QString& sql, int deadlineMs);
    bool isRunning() const { return running_; }

signals:
    void finished(bool answered);

private:
    void readable();
    // Reads the rest of the answer, waiting for it (the deadline still holds).
    void readToEnd();
    void end(bool answered);

    Connection* connection_ = nullptr;
    std::weak_ptr<void> alive_;
    void* server_ = nullptr;
    std::unique_ptr<CutDeadline> deadline_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer* expiry_ = nullptr;
    bool running_ = false;
    bool gotRows_ = false;
};
