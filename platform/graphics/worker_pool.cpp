#include "platform/graphics/worker_pool.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <pthread.h>
#include <sched.h>

#include "platform/kernel/thread_name.h"

namespace {

// Binds Thread to Processor alone, or with Processor < 0 to every processor in Allowed.
void BindThread(std::thread& Thread, int Processor, const cpu_set_t& Allowed) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (Processor >= 0)
    CPU_SET(Processor, &set);
  else
    set = Allowed;
  // Only a placement: a helper that cannot be bound runs wherever the system puts it.
  (void)pthread_setaffinity_np(Thread.native_handle(), sizeof set, &set);
}

// The processors the calling thread may run on.
cpu_set_t CurrentProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0)
    for (int c = 0; c < CPU_SETSIZE; ++c) CPU_SET(c, &set);  // the system keeps those that exist
  return set;
}

// Gives the calling helper back the processors it was started with (those of the thread that made
// the pool, so that a process confined to a few stays there).
void UnbindCurrentThread(const cpu_set_t& Home) { (void)pthread_setaffinity_np(pthread_self(), sizeof Home, &Home); }

}  // namespace

bool TBusyProcessors::Parse(const std::string& Text, std::vector<TTimes>& Times) {
  Times.clear();
  std::istringstream lines(Text);
  bool any = false;
  for (std::string line; std::getline(lines, line);) {
    // "cpuN user nice system idle iowait irq softirq steal ..."; the line "cpu " sums them all.
    if (line.size() < 4 || line.compare(0, 3, "cpu") != 0 || line[3] < '0' || line[3] > '9') continue;
    std::istringstream fields(line.substr(3));
    int processor = -1;
    fields >> processor;
    if (!fields || processor < 0 || processor >= CPU_SETSIZE) continue;
    std::uint64_t value = 0, busy = 0, total = 0;
    for (int i = 0; i < 8 && fields >> value; ++i) {
      total += value;
      if (i != 3 && i != 4) busy += value;  // idle and I/O wait
    }
    if (static_cast<int>(Times.size()) <= processor) Times.resize(static_cast<std::size_t>(processor) + 1);
    Times[static_cast<std::size_t>(processor)] = TTimes{busy, total};
    any = true;
  }
  return any;
}

void TBusyProcessors::Update(const std::vector<TTimes>& Times) {
  if (states_.size() < Times.size()) states_.resize(Times.size());
  for (std::size_t p = 0; p < Times.size(); ++p) {
    TState& state = states_[p];
    const TTimes& now = Times[p];
    if (!state.seen || now.total < state.last.total || now.busy < state.last.busy) {
      state = TState{now, true, false};  // first look, or counters started again
      continue;
    }
    const std::uint64_t total = now.total - state.last.total, busy = now.busy - state.last.busy;
    if (total < MinTicks) continue;
    state.busy = 2 * busy > total;
    state.last = now;
  }
}

void TBusyProcessors::Look() {
  const auto now = std::chrono::steady_clock::now();
  if (read_ && now - lastRead_ < MinInterval) return;
  read_ = true;
  lastRead_ = now;
  std::ifstream file("/proc/stat");
  if (!file) return;
  std::ostringstream text;
  text << file.rdbuf();
  std::vector<TTimes> times;
  if (Parse(text.str(), times)) Update(times);
}

bool TBusyProcessors::Busy(int Processor) const {
  return Processor >= 0 && static_cast<std::size_t>(Processor) < states_.size() &&
         states_[static_cast<std::size_t>(Processor)].busy;
}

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

TWorkerPool::TWorkerPool(int Helpers, const std::string& Name, bool Spread)
    : home_(CurrentProcessors()), spread_(Spread) {
  if (spread_) busy_.Look();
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

// Every helper (any of them may be the one woken) gets a processor of its own that the caller may
// run on, other than the one the caller is on and other than one something else keeps busy;
// helpers beyond the processors there are get all of them. Nothing is bound when the caller may
// run on one processor only.
void TWorkerPool::BindHelpers() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return;
  busy_.Look();
  const int callerProcessor = sched_getcpu();
  int processor = 0;
  for (std::thread& helper : threads_) {
    while (processor < CPU_SETSIZE &&
           (!CPU_ISSET(processor, &allowed) || processor == callerProcessor || busy_.Busy(processor)))
      ++processor;
    BindThread(helper, processor < CPU_SETSIZE ? processor++ : -1, allowed);
  }
}

bool TWorkerPool::Run(TWorkerJob& Job) {
  std::unique_lock caller(callers_, std::try_to_lock);
  if (!caller.owns_lock()) return false;
  if (spread_ && Job.count > 1) BindHelpers();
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
    if (job == nullptr || job->next.load() >= job->count) {
      if (spread_) {
        guard.unlock();
        UnbindCurrentThread(home_);
        guard.lock();
      }
      continue;
    }
    ++job->users;
    guard.unlock();
    job->Work();
    if (spread_) UnbindCurrentThread(home_);
    guard.lock();
    if (--job->users == 0) left_.notify_all();
  }
}
