#include "serverwatch.h"

#include "connection.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <cerrno>
#include <libpq-fe.h>
#include <poll.h>

using Clock = std::chrono::steady_clock;

struct ServerWatch::State {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    int depth = 0;
    Clock::time_point since;
    quint64 round = 0;  // one per outermost wait
    int cuts = 0;

    QByteArray host, port, database, user, password, backend;
    std::shared_ptr<ConnectionCut> cut;
};

namespace {

// The watch's own connection to the server, every wait on it bounded.
class Probe {
public:
    explicit Probe(Clock::time_point deadline) : deadline_(deadline) {}
    ~Probe()
    {
        if (conn_)
            PQfinish(conn_);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    enum class Result { Answered, Refused, Silent };

    Result connect(const ServerWatch::State& s)
    {
        const char* keys[7];
        const char* values[7];
        int n = 0;
        const auto add = [&](const char* key, const QByteArray& value) {
            if (!value.isEmpty()) {
                keys[n] = key;
                values[n++] = value.constData();
            }
        };
        add("host", s.host);
        add("port", s.port);
        add("dbname", s.database);
        add("user", s.user);
        add("password", s.password);
        keys[n] = "application_name";
        values[n++] = "storvane watch";
        keys[n] = nullptr;
        values[n] = nullptr;
        conn_ = PQconnectStartParams(keys, values, 0);
        if (!conn_ || PQstatus(conn_) == CONNECTION_BAD)
            return Result::Refused;
        PostgresPollingStatusType status = PGRES_POLLING_WRITING;
        while (status != PGRES_POLLING_OK) {
            if (status == PGRES_POLLING_FAILED)
                return Result::Refused;
            if (!waitFor(status == PGRES_POLLING_WRITING ? POLLOUT : POLLIN))
                return Result::Silent;
            status = PQconnectPoll(conn_);
        }
        return Result::Answered;
    }

    // The first value of the answer, in `value`.
    Result ask(const char* sql, const QByteArray& param, QByteArray* value = nullptr)
    {
        const char* params[1] = {param.constData()};
        if (PQsetnonblocking(conn_, 1) != 0 || !PQsendQueryParams(conn_, sql, 1, nullptr, params, nullptr, nullptr, 0))
            return Result::Refused;
        int flushed;
        while ((flushed = PQflush(conn_)) == 1)
            if (!waitFor(POLLOUT))
                return Result::Silent;
        if (flushed < 0)
            return Result::Refused;
        while (PQisBusy(conn_)) {
            if (!waitFor(POLLIN))
                return Result::Silent;
            if (!PQconsumeInput(conn_))
                return Result::Refused;
        }
        Result result = Result::Refused;
        while (PGresult* r = PQgetResult(conn_)) {
            if (PQresultStatus(r) == PGRES_TUPLES_OK) {
                result = Result::Answered;
                if (value && PQntuples(r) > 0)
                    *value = PQgetvalue(r, 0, 0);
            }
            PQclear(r);
        }
        return result;
    }

private:
    bool waitFor(short events)
    {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{PQsocket(conn_), events, 0};
            const int r = ::poll(&p, 1, int(left));
            if (r > 0)
                return true;
            if (r == 0 || errno != EINTR)
                return false;
        }
    }

    Clock::time_point deadline_;
    PGconn* conn_ = nullptr;
};

enum class Verdict { Working, Silent, NotRead };

// Asks the server what the session does. With NotRead the probe stays open,
// so that the session can be ended on it.
Verdict judge(const ServerWatch::State& s, Probe& probe)
{
    switch (probe.connect(s)) {
    case Probe::Result::Silent: return Verdict::Silent;
    // The server answered, if only to refuse: it is there, and a session it
    // lost shows on the connection itself.
    case Probe::Result::Refused: return Verdict::Working;
    case Probe::Result::Answered: break;
    }
    QByteArray state;
    switch (probe.ask("SELECT state FROM pg_stat_activity WHERE pid = $1::int", s.backend, &state)) {
    case Probe::Result::Silent: return Verdict::Silent;
    case Probe::Result::Refused: return Verdict::Working;
    case Probe::Result::Answered: break;
    }
    // A session behind a pooler has another process number: nothing to judge.
    return state.startsWith("idle") ? Verdict::NotRead : Verdict::Working;
}

void watch(const std::shared_ptr<ServerWatch::State>& s)
{
    std::unique_lock lock(s->mutex);
    quint64 askedRound = 0;
    Clock::time_point askedAt;
    int notRead = 0;  // times in a row the session showed it had not read the statement
    while (!s->stopping) {
        // A look four times a second costs nothing, where waking the thread
        // for each statement would cost every statement.
        s->wake.wait_for(lock, std::chrono::milliseconds(250), [&] { return s->stopping; });
        if (s->stopping || s->depth == 0)
            continue;
        const quint64 round = s->round;
        const Clock::time_point from = askedRound == round ? askedAt : s->since;
        if (Clock::now() - from < std::chrono::milliseconds(ServerWatch::WaitMs))
            continue;
        if (askedRound != round)
            notRead = 0;
        askedRound = round;
        lock.unlock();
        Probe probe(Clock::now() + std::chrono::milliseconds(ServerWatch::AnswerMs));
        const Verdict verdict = judge(*s, probe);
        lock.lock();
        askedAt = Clock::now();
        if (verdict == Verdict::Working || s->stopping || s->depth == 0 || s->round != round)
            continue;
        if (!s->cut->silent())
            continue;
        // A session that a loaded machine has not yet let run shows idle
        // once; one that stopped shows it again a second later.
        if (verdict == Verdict::NotRead && ++notRead < 2)
            continue;
        qWarning("The database server %s: the connection is given up.",
                 verdict == Verdict::Silent ? "did not answer within the deadline"
                                            : "session has not read a statement sent to it");
        if (verdict == Verdict::NotRead) {
            // Ended before the cut: the statement waits unread in the
            // session's socket, and a COMMIT there would otherwise still be
            // carried out once the process goes on.
            Probe ending(Clock::now() + std::chrono::milliseconds(ServerWatch::AnswerMs));
            if (ending.connect(*s) == Probe::Result::Answered)
                ending.ask("SELECT pg_terminate_backend($1::int)", s->backend);
        }
        s->cut->cut();
        ++s->cuts;
    }
}

} // namespace

ServerWatch::ServerWatch(const ConnectionParams& params, int backendPid, std::shared_ptr<ConnectionCut> cut)
    : state_(std::make_shared<State>())
{
    state_->host = params.host.toUtf8();
    state_->port = QByteArray::number(params.port);
    state_->database = params.database.toUtf8();
    state_->user = params.user.toUtf8();
    state_->password = params.password.toUtf8();
    state_->backend = QByteArray::number(backendPid);
    state_->cut = std::move(cut);
    std::thread(watch, state_).detach();
}

ServerWatch::~ServerWatch()
{
    {
        const std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
}

int ServerWatch::cuts() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->cuts;
}

ServerWatch::Waiting ServerWatch::waiting() const
{
    return Waiting(state_);
}

ServerWatch::Waiting::Waiting(std::shared_ptr<State> state) : state_(std::move(state))
{
    if (!state_)
        return;
    const std::lock_guard lock(state_->mutex);
    if (state_->depth++ == 0) {
        state_->since = Clock::now();
        ++state_->round;
    }
}

ServerWatch::Waiting::~Waiting()
{
    if (!state_)
        return;
    const std::lock_guard lock(state_->mutex);
    --state_->depth;
}
