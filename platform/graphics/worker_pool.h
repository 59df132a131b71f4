// Helper threads that wait for jobs of numbered tasks. A job's tasks are taken by number by the
// calling thread and the helpers alike; the call returns when every task is done. Pictures are
// worked on in bands or pieces many times a second, and starting threads for each would cost more
// than the small pieces gain.
#pragma once

#include <atomic>
#include <chrono>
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

// How busy each processor was between two looks at the system's processor times (/proc/stat).
// A spreading pool leaves a processor that something else keeps busy to it: a helper bound there
// could not move away and would hold up the whole job.
class TBusyProcessors {
public:
  // Busy and total time of one processor, in the system's clock ticks.
  struct TTimes {
    std::uint64_t busy = 0, total = 0;
  };
  // A processor's times, by processor number, as /proc/stat's "cpuN" lines give them (idle and
  // I/O wait count as not busy); processors it does not list are left out. False when Text holds
  // no processor line.
  static bool Parse(const std::string& Text, std::vector<TTimes>& Times);
  // Takes new times: a processor whose times went on by at least MinTicks since the last look is
  // judged busy when more than half of that time was busy; one whose times moved less keeps its
  // verdict (a job right after another judges by the same look).
  void Update(const std::vector<TTimes>& Times);
  // Reads /proc/stat and updates; on a system without it nothing is ever busy. A look sooner than
  // MinInterval after the last read reads nothing: no processor's times could have gone on by
  // MinTicks (at the usual 100 ticks a second), and a picture's decode runs several jobs.
  void Look();
  bool Busy(int Processor) const;

  static constexpr std::uint64_t MinTicks = 20;
  static constexpr std::chrono::milliseconds MinInterval{100};

private:
  struct TState {
    TTimes last;
    bool seen = false, busy = false;
  };
  std::vector<TState> states_;
  std::chrono::steady_clock::time_point lastRead_{};
  bool read_ = false;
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
  // the caller may run on, the caller's present one left to the caller and those that something
  // else kept busy more than half of the time since the last look left out (a helper for which
  // none is left stays free), and each helper is free again once it leaves the job. A helper that
  // has slept a while is otherwise often woken onto a processor where another of the job's
  // threads already runs, and the two share it for the whole job while other processors stay
  // idle: a picture's decode, which takes every core for a few tens of milliseconds, then took
  // half as long again whenever it came after a pause.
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
  TBusyProcessors busy_;  // looked at by the caller of Run only (under callers_)
};
