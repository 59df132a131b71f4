#include "platform/graphics/worker_pool.h"

#include <algorithm>

#include "platform/kernel/thread_name.h"

void TWorkerJob::Work() {
  for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
    try {
      (*task)(i);
    } catch (...) {
      std::lock_guard guard(errorLock);
      if (!error) error = std::current_exception();
    }
  }
}

void TWorkerJob::Rethrow() const {
  if (error) std::rethrow_exception(error);
}

TWorkerPool::TWorkerPool(int Helpers, const std::string& Name) {
  for (int i = 0; i < Helpers; ++i)
    threads_.emplace_back([this, Name] {
      SetCurrentThreadName(Name);
      Help();
    });
}

TWorkerPool::~TWorkerPool() {
  {
    std::lock_guard guard(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool TWorkerPool::Run(TWorkerJob& Job) {
  std::unique_lock caller(callers_, std::try_to_lock);
  if (!caller.owns_lock()) return false;
  {
    std::lock_guard guard(mutex_);
    job_ = &Job;
    ++generation_;
  }
  // A helper that comes finds the job's tasks taken and leaves at once, but the caller waits for
  // each that came: wake no more than there are tasks for.
  for (int i = std::min(Job.count - 1, Helpers()); i > 0; --i) wake_.notify_one();
  Job.Work();
  std::unique_lock guard(mutex_);
  job_ = nullptr;  // no helper comes in any more
  left_.wait(guard, [&] { return Job.users == 0; });
  return true;
}

void TWorkerPool::Help() {
  std::uint64_t seen = 0;
  std::unique_lock guard(mutex_);
  for (;;) {
    wake_.wait(guard, [&] { return quit_ || generation_ != seen; });
    if (quit_) return;
    seen = generation_;
    TWorkerJob* job = job_;
    if (job == nullptr || job->next.load() >= job->count) continue;
    ++job->users;
    guard.unlock();
    job->Work();
    guard.lock();
    if (--job->users == 0) left_.notify_all();
  }
}
