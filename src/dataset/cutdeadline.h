#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class ConnectionCut;

// Cuts a server connection when the time is up, unless called off before (by
// going). A thread of its own, so that it also ends a wait that blocks the
// event loop.
class CutDeadline {
public:
    CutDeadline(std::shared_ptr<ConnectionCut> cut, int ms);
    ~CutDeadline();
    CutDeadline(const CutDeadline&) = delete;
    CutDeadline& operator=(const CutDeadline&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable calledOff_;
    bool off_ = false;
    std::thread thread_;  // last: starts once the rest is made
};
