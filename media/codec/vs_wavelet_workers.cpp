#include "media/codec/vs_wavelet_workers.h"

#include "platform/base/swallow.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace wavelet {

namespace {

class TWorkers {
public:
  using TTask = void (*)(void*, int, int);

  TWorkers() {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int wanted = std::min(cores, kMaxShares) - 1;
    // Without more threads to be had, the ones started (or the caller alone) do the work.
    for (int i = 0; i < wanted; ++i) {
      const auto start = [&] { threads_.emplace_back(&TWorkers::Serve, this, i + 1); };
      if (!Swallow("wavelet codec: starting a worker thread", start)) break;
    }
  }
  ~TWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  TWorkers(const TWorkers&) = delete;
  TWorkers& operator=(const TWorkers&) = delete;

  int Threads() const { return 1 + static_cast<int>(threads_.size()); }

  void Run(int Count, TTask Task, void* Context) {
    if (Count < 2 || threads_.empty() || inUse_.exchange(true, std::memory_order_acquire)) {
      for (int i = 0; i < Count; ++i) Task(Context, 0, i);
      return;
    }
    struct Release {
      std::atomic<bool>& flag;
      ~Release() { flag.store(false, std::memory_order_release); }
    } release{inUse_};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      task_ = Task;
      context_ = Context;
      count_ = Count;
      next_.store(0, std::memory_order_relaxed);
      error_ = nullptr;
      open_ = true;
      ++generation_;
    }
    wake_.notify_all();
    Take(0);
    std::exception_ptr error;
    {
      // Workers that have not woken yet stay out; the ones inside finish their tasks.
      std::unique_lock<std::mutex> lock(mutex_);
      open_ = false;
      idle_.wait(lock, [this] { return busy_ == 0; });
      error = std::exchange(error_, nullptr);
    }
    if (error) std::rethrow_exception(error);
  }

private:
  // Takes tasks of the current run until none is left.
  void Take(int Slot) {
    for (int i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < count_;) {
      try {
        task_(context_, Slot, i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!error_) error_ = std::current_exception();
        next_.store(count_, std::memory_order_relaxed);
      }
    }
  }

  void Serve(int Slot) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || (open_ && generation_ != seen); });
      if (stop_) return;
      seen = generation_;
      ++busy_;
      lock.unlock();
      Take(Slot);
      lock.lock();
      if (--busy_ == 0) idle_.notify_one();
    }
  }

  std::atomic<bool> inUse_{false};  // true while one thread's tasks hold the workers
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::vector<std::thread> threads_;
  // The current run (written under mutex_ while no worker is inside it).
  TTask task_ = nullptr;
  void* context_ = nullptr;
  int count_ = 0;
  std::atomic<int> next_{0};
  std::exception_ptr error_;
  bool open_ = false, stop_ = false;
  std::uint64_t generation_ = 0;
  int busy_ = 0;  // workers inside the current run
};

TWorkers& Workers() {
  static TWorkers workers;
  return workers;
}

}  // namespace

int SharingThreads() { return Workers().Threads(); }

void ShareWork(int Count, void (*Task)(void* Context, int Slot, int Index), void* Context) {
  Workers().Run(Count, Task, Context);
}

}  // namespace wavelet
