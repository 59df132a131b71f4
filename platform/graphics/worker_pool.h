// Helper threads that wait for jobs of numbered tasks. A job's tasks are taken by number by the
// calling thread and the helpers alike; the call returns when every task is done. Pictures are
// worked on in bands or pieces many times a second, and starting threads for each would cost more
// than the small pieces gain.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

// One call's tasks, taken by number; the first exception a task throws is kept and the other
// tasks still run.
struct TWorkerJob {
  const std::function<void(int)>* task = nullptr;
  int count = 0;
  std::atomic<int> next{0};
  int users = 0;  // helpers inside the job (under the pool's mutex)
  std::mutex errorLock;
  std::exception_ptr error;

  // Takes tasks until none is left.
  void Work();
  // Throws the first exception a task threw, if any.
  void Rethrow() const;
};

class TWorkerPool {
public:
  // The helpers carry Name as their thread name (what profilers and the benchmarks see). With
  // Spread, each job's helpers run on processors of their own, none on the caller's (see Run).
  TWorkerPool(int Helpers, const std::string& Name, bool Spread = false);
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  int Helpers() const { return static_cast<int>(threads_.size()); }
  // Runs the job on the calling thread and as many helpers as it has tasks beside the caller's
  // first. False, with nothing run, when another caller has the helpers.
  //
  // A pool that spreads its helpers first binds each helper to a processor of its own among those
  // the caller may run on, the caller's present one left to the caller, and each helper is free
  // again once it leaves the job. A helper that has slept a while is otherwise often woken onto a
  // processor where another of the job's threads already runs, and the two share it for the
  // whole job while other processors stay idle: a picture's decode, which takes every core for a
  // few tens of milliseconds, then took half as long again whenever it came after a pause.
  bool Run(TWorkerJob& Job);

private:
  void Help();
  void BindHelpers();

  std::vector<std::thread> threads_;
  std::mutex callers_, mutex_;
  std::condition_variable wake_, left_;
  TWorkerJob* job_ = nullptr;
  std::uint64_t generation_ = 0;
  bool quit_ = false;
  // The processors the helpers were started with, which a spreading pool gives back after a job.
  cpu_set_t home_;
  bool spread_ = false;
};
