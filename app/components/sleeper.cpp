/*
 * Waits without stalling the program by alternating message processing with naps of at most 1 ms.
 * Sleep keeps its deadline in a local variable, so a nested call cannot disturb it; WaitForTimer
 * watches finished_, which TimerElapsed sets. Both loops also end once the application is
 * terminating.
 */
#include "app/components/sleeper.h"

#include <chrono>
#include <thread>

#include "platform/kernel/application.h"
#include "platform/kernel/timer.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

TSleeper::TSleeper(TComponent* AOwner) : TComponent(AOwner), timer_(new TTimer(this)) {
  timer_->SetEnabled(false);
  timer_->OnTimer = [this](TObject* sender) { TimerElapsed(sender); };
}

TSleeper::~TSleeper() { timer_ = nullptr; }

std::uint32_t TSleeper::Interval() const { return timer_ != nullptr ? timer_->Interval() : 0; }

void TSleeper::SetInterval(std::uint32_t Value) {
  if (timer_ != nullptr) timer_->SetInterval(Value);
}

void TSleeper::TimerElapsed(TObject*) {
  if (timer_ != nullptr) timer_->SetEnabled(false);
  finished_ = true;
}

std::int64_t TSleeper::Sleep(std::uint32_t Ms) {
  const Clock::time_point start = Clock::now();
  if (timer_ == nullptr) return MsSince(start);
  const Clock::time_point deadline = start + std::chrono::milliseconds(Ms);
  // The test comes last, so Sleep(0) still processes messages once.
  do {
    Application->ProcessMessages();
    if (Application->Terminated()) break;
    const auto left = deadline - Clock::now();
    if (left > Clock::duration::zero())
      std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(1)));
  } while (Clock::now() < deadline);
  return MsSince(start);
}

void TSleeper::WaitForTimer() {
  if (timer_ == nullptr) return;
  // Cleared before the timer starts; a flag left over from an earlier wait would end this one at
  // once.
  finished_ = false;
  timer_->SetEnabled(true);
  while (!finished_ && !Application->Terminated()) {
    Application->ProcessMessages();
    if (!finished_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
