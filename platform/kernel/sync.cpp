/*
 * Lets a thread wait for a condition while it goes on answering messages sent to it, and builds
 * TEvent on that. A waiting thread adds its own WakeSignal to the event's list; SetEvent marks the
 * event and wakes the listed signals, and each woken thread then tries to consume the event
 * itself.
 */
#include "platform/kernel/sync.h"

#include "platform/kernel/wait_internal.h"

#include <algorithm>
#include <vector>

namespace platform_detail {

bool WaitWithService(const std::function<bool()>& ready, std::uint32_t timeoutMs) {
  std::shared_ptr<WakeSignal> signal = CurrentWakeSignal();
  Clock::time_point deadline{};
  const bool limited = timeoutMs != INFINITE;
  if (limited) deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Read before ready is tested: a wake between the test and the wait changes the generation, so
    // WaitChanged does not sleep through it.
    const std::uint64_t seen = signal->Generation();
    ServiceWhileWaiting();
    if (ready()) return true;
    if (limited && Clock::now() >= deadline) return false;
    signal->WaitChanged(seen, limited ? &deadline : nullptr);
  }
}

}  // namespace platform_detail

struct TEvent::State {
  std::mutex mutex;
  bool manualReset = true;
  bool signaled = false;
  std::vector<std::shared_ptr<platform_detail::WakeSignal>> waiters;

  // Test and reset share one lock, so with an auto-reset event one SetEvent lets a single waiter
  // through.
  bool TryConsume() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!signaled) return false;
    if (!manualReset) signaled = false;
    return true;
  }
};

TEvent::TEvent(bool ManualReset, bool InitialState) : state_(std::make_shared<State>()) {
  state_->manualReset = ManualReset;
  state_->signaled = InitialState;
}

TEvent::~TEvent() = default;

void TEvent::SetEvent() {
  std::vector<std::shared_ptr<platform_detail::WakeSignal>> toWake;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->signaled = true;
    toWake = state_->waiters;
  }
  for (auto& w : toWake) w->Wake();
}

void TEvent::ResetEvent() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->signaled = false;
}

bool TEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->signaled;
}

TWaitResult TEvent::WaitFor(std::uint32_t Timeout) {
  // Keeps the state alive if the TEvent is destroyed during the wait, for instance by a message
  // served in it.
  std::shared_ptr<State> state = state_;
  if (state->TryConsume()) return TWaitResult::wrSignaled;
  if (Timeout == 0) return TWaitResult::wrTimeout;
  std::shared_ptr<platform_detail::WakeSignal> me = platform_detail::CurrentWakeSignal();
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->waiters.push_back(me);
  }
  bool ok = false;
  try {
    ok = platform_detail::WaitWithService([&] { return state->TryConsume(); }, Timeout);
  } catch (...) {
    std::lock_guard<std::mutex> lock(state->mutex);
    auto& w = state->waiters;
    w.erase(std::find(w.begin(), w.end(), me));
    throw;
  }
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    auto& w = state->waiters;
    // Removes one entry only: a nested wait on the same thread may have listed the same signal
    // twice.
    w.erase(std::find(w.begin(), w.end(), me));
  }
  return ok ? TWaitResult::wrSignaled : TWaitResult::wrTimeout;
}
