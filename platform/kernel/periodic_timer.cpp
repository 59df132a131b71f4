/*
 * Gives each periodic timer a thread that sleeps on a condition variable until the next due time,
 * runs the callback and moves the due time on. A global map from id to shared state lets Kill find
 * the timer, set its stop flag and wake the thread. The thread holds the state too, so the state
 * outlives its map entry.
 */
#include "platform/kernel/periodic_timer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/kernel/thread_name.h"

namespace {

struct TimerState {
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;
};

std::mutex timersMutex;
std::map<std::uint32_t, std::shared_ptr<TimerState>> timers;
std::uint32_t nextId = 1;

void Run(std::shared_ptr<TimerState> state, std::uint32_t period, std::function<void()> callback) {
  using Clock = std::chrono::steady_clock;
  auto due = Clock::now() + std::chrono::milliseconds(period);
  std::unique_lock lock(state->mutex);
  while (!state->stop) {
    if (state->wake.wait_until(lock, due, [&] { return state->stop; })) break;
    // Unlocked during the callback, so that Kill can set stop meanwhile, even from within the
    // callback.
    lock.unlock();
    callback();
    lock.lock();
    due += std::chrono::milliseconds(period);
    const auto now = Clock::now();
    // With period 10 and due 100, a callback ending at 104 leaves the next tick at 110. One ending
    // at 135 moves it from 110 to 135: one tick at once, then 145.
    if (due < now) due = now;  // a callback longer than the period: no burst of late ticks
  }
}

}  // namespace

std::int64_t TPeriodicTimers::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool TPeriodicTimers::GetCaps(TTimerCaps& Caps) {
  Caps.PeriodMin = 1;
  Caps.PeriodMax = 1000000;
  return true;
}

std::uint32_t TPeriodicTimers::Start(std::uint32_t Period, std::uint32_t, std::function<void()> Callback) {
  if (Period == 0 || !Callback) return 0;
  auto state = std::make_shared<TimerState>();
  state->thread = std::thread([state, Period, Callback = std::move(Callback)] {
    SetCurrentThreadName("periodic timer");
    Run(state, Period, Callback);
  });
  std::lock_guard guard(timersMutex);
  const std::uint32_t id = nextId++;
  // After the counter wraps, 0 is skipped because it means that no timer was started.
  if (nextId == 0) nextId = 1;
  timers[id] = state;
  return id;
}

void TPeriodicTimers::Kill(std::uint32_t Id) {
  std::shared_ptr<TimerState> state;
  {
    std::lock_guard guard(timersMutex);
    auto it = timers.find(Id);
    if (it == timers.end()) return;
    state = it->second;
    timers.erase(it);
  }
  {
    std::lock_guard lock(state->mutex);
    state->stop = true;
  }
  state->wake.notify_all();
  // A thread cannot join itself, so a Kill from the callback detaches it; the loop ends once the
  // callback returns.
  if (state->thread.get_id() == std::this_thread::get_id())
    state->thread.detach();
  else if (state->thread.joinable())
    state->thread.join();
}

TPeriodicTimers& TPeriodicTimers::System() {
  static TPeriodicTimers service;
  return service;
}
