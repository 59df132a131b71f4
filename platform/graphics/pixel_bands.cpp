#include "platform/graphics/pixel_bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One call's bands: taken by number, the first one that throws keeps its exception.
struct TBandJob {
  const std::function<void(int, int)>* band;
  int rows = 0, count = 0;
  std::atomic<int> next{0};
  int users = 0;  // helpers inside the job (under the workers' mutex)
  std::mutex errorLock;
  std::exception_ptr error;

  // Takes bands until none is left.
  void Work() {
    for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      try {
        (*band)(static_cast<int>(static_cast<std::int64_t>(rows) * i / count),
                static_cast<int>(static_cast<std::int64_t>(rows) * (i + 1) / count));
      } catch (...) {
        std::lock_guard guard(errorLock);
        if (!error) error = std::current_exception();
      }
    }
  }
};

// Helper threads that wait for jobs. At most three beside the caller: the copies and effects are
// bound by memory, which more threads do not widen.
class TBandWorkers {
public:
  TBandWorkers() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int helpers = static_cast<int>(std::min(cores, 4u)) - 1;
    for (int i = 0; i < helpers; ++i) threads_.emplace_back([this] { Help(); });
  }

  ~TBandWorkers() {
    {
      std::lock_guard guard(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  int Threads() const { return static_cast<int>(threads_.size()) + 1; }

  // False when another caller has the helpers (the caller then takes every band itself).
  bool Run(TBandJob& Job) {
    std::unique_lock caller(callers_, std::try_to_lock);
    if (!caller.owns_lock()) return false;
    {
      std::lock_guard guard(mutex_);
      job_ = &Job;
      ++generation_;
    }
    wake_.notify_all();
    Job.Work();
    std::unique_lock guard(mutex_);
    job_ = nullptr;  // no helper comes in any more
    left_.wait(guard, [&] { return Job.users == 0; });
    return true;
  }

private:
  void Help() {
    std::uint64_t seen = 0;
    std::unique_lock guard(mutex_);
    for (;;) {
      wake_.wait(guard, [&] { return quit_ || generation_ != seen; });
      if (quit_) return;
      seen = generation_;
      TBandJob* job = job_;
      if (job == nullptr) continue;
      ++job->users;
      guard.unlock();
      job->Work();
      guard.lock();
      if (--job->users == 0) left_.notify_all();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex callers_;
  std::mutex mutex_;
  std::condition_variable wake_, left_;
  TBandJob* job_ = nullptr;
  std::uint64_t generation_ = 0;
  bool quit_ = false;
};

TBandWorkers& Workers() {
  static TBandWorkers workers;
  return workers;
}

}  // namespace

void ForEachBand(int Rows, int MinRows, const std::function<void(int First, int Last)>& Band) {
  if (Rows <= 0) return;
  // Four bands per thread, so that a late helper leaves little for the others to wait on.
  const int count = std::clamp(Rows / std::max(MinRows, 1), 1, 4 * Workers().Threads());
  if (count == 1) {
    Band(0, Rows);
    return;
  }
  TBandJob job;
  job.band = &Band;
  job.rows = Rows;
  job.count = count;
  if (!Workers().Run(job)) job.Work();
  if (job.error) std::rethrow_exception(job.error);
}
