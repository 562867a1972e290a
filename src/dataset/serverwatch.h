#pragma once

#include <QByteArray>
#include <memory>

class ConnectionCut;
struct ConnectionParams;

// Keeps a statement from waiting for ever on a server that has stopped
// answering. A server process that is paused, or a machine or network that
// hangs, keeps the connection open: the operating system answers for it, so
// neither keepalives nor the connection's user timeout ever fire, and the
// statement waits with the window frozen.
//
// When a statement has waited WaitMs, a thread of the watch asks the server
// over a connection of its own whether the session is working on it. A
// session that is busy (a long statement, a lock held by another
// workstation) is left alone and asked again later. The connection is cut,
// ending the statement with the lost-connection error, when the server does
// not answer within AnswerMs, or when the session has not even read the
// statement (it shows as idle while nothing has come back). Such a session is
// ended on the server first, so that a COMMIT it never read cannot take
// effect after the user has been told it did not.
class ServerWatch {
public:
    static constexpr int WaitMs = 1000;
    static constexpr int AnswerMs = 3000;

    ServerWatch(const ConnectionParams& params, int backendPid, std::shared_ptr<ConnectionCut> cut);
    // Never waits for a question under way: it ends on its own deadline.
    ~ServerWatch();
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    struct State;

    // Marks the time the program waits on the server; nests. Without a
    // watch (a local file) it does nothing.
    class Waiting {
    public:
        explicit Waiting(std::shared_ptr<State> state = {});
        ~Waiting();
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

    private:
        std::shared_ptr<State> state_;
    };
    Waiting waiting() const;

    // How many times the watch cut the connection (for tests).
    int cuts() const;

private:
    std::shared_ptr<State> state_;
};
