/*
 * A thread sleeps until the time is up or the destructor wakes and joins it.
 */
#include "cutdeadline.h"

#include "connection.h"

#include <chrono>

CutDeadline::CutDeadline(std::shared_ptr<ConnectionCut> cut, int ms)
    : thread_([this, cut = std::move(cut), ms] {
          std::unique_lock lock(mutex_);
          if (!calledOff_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return off_; }))
              cut->cut();
      })
{
}

CutDeadline::~CutDeadline()
{
    {
        // Without the lock the notice could fall between the thread's check and its sleep, and be
        // lost.
        const std::lock_guard lock(mutex_);
        off_ = true;
    }
    calledOff_.notify_all();
    thread_.join();
}
