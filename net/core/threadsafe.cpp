#include "net/core/threadsafe.h"

#include <chrono>

TNetScheduler::TNetScheduler(TComponent* owner) : TNetBaseComponent(owner) {}

TNetScheduler::~TNetScheduler() = default;

void TNetScheduler::ReleaseYarn(TNetYarn* yarn) { activeYarns_.Remove(yarn); }

bool TNetScheduler::TerminateAllYarns(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (;;) {
    {
      auto& list = activeYarns_.LockList();
      if (list.empty() && tracker_->Live() == 0) {
        activeYarns_.UnlockList();
        return true;
      }
      try {
        const std::vector<TNetYarn*> yarns = list;  // terminating may free yarns
        for (auto it = yarns.rbegin(); it != yarns.rend(); ++it)
          if (activeYarns_.Contains(*it)) TerminateYarn(*it);
      } catch (...) {
        activeYarns_.UnlockList();
        throw;
      }
      activeYarns_.UnlockList();
    }
    // One pause between passes (500 ms), cut short when a worker goes; on the GUI thread the
    // wait keeps serving the hand-offs of the workers, so none of them can block on it.
    const auto passStart = Clock::now();
    for (;;) {
      if (activeYarns_.Count() == 0 && tracker_->Live() == 0) break;
      const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - passStart).count();
      if (passed >= 500) break;
      if (timeoutMs >= 0) {
        const auto total = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (total >= timeoutMs) return activeYarns_.Count() == 0 && tracker_->Live() == 0;
      }
      tracker_->WaitForChange(20);
    }
  }
}
