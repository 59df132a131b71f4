// Internal to the platform layer: the per-thread wake-up signal behind every wait, and the wait
// loop that keeps the GUI thread answering Synchronize calls and sent window messages.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace platform_detail {

using Clock = std::chrono::steady_clock;

// A generation counter: whoever changes something a thread may be waiting for bumps the
// counter of that thread's signal. A waiter reads the generation, checks its condition and then
// waits for the generation to change, so no wake-up is lost.
class WakeSignal {
public:
  void Wake() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++generation_;
    }
    cv_.notify_all();
  }
  std::uint64_t Generation() {
    std::lock_guard<std::mutex> lock(mutex_);
    return generation_;
  }
  // False when the deadline passed without a change.
  bool WaitChanged(std::uint64_t seen, const Clock::time_point* deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!deadline) {
      cv_.wait(lock, [&] { return generation_ != seen; });
      return true;
    }
    return cv_.wait_until(lock, *deadline, [&] { return generation_ != seen; });
  }

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::uint64_t generation_ = 0;
};

// The signal of the calling thread (messages.cpp: part of the thread's message queue).
std::shared_ptr<WakeSignal> CurrentWakeSignal();
// Runs what a waiting thread must keep answering: on the GUI thread the pending Synchronize
// calls, on every thread the window messages other threads sent to its windows.
void ServiceWhileWaiting();
// Waits until ready() is true (returns true) or the time-out passes (returns false); timeoutMs
// INFINITE (0xFFFFFFFF) waits without limit. Services the thread on every wake-up.
bool WaitWithService(const std::function<bool()>& ready, std::uint32_t timeoutMs);

// Wakes the GUI thread: its signal and, when a Qt application exists, its event loop, which then
// drains the GUI thread's messages and Synchronize calls (messages.cpp).
void WakeMainThread();

}  // namespace platform_detail

namespace platform_detail {

// Milliseconds until the next timer of the calling thread's windows comes due (0 when one is due),
// INFINITE without timers.
std::uint32_t MillisecondsToNextTimer();
// True when sent or posted messages wait for the calling thread's windows.
bool MessagesPending();
// On the GUI thread: lets a Qt event loop pick up what is pending for the GUI thread.
void ScheduleMainDrain();

}  // namespace platform_detail
