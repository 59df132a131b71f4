// Which processors a benchmark's threads and helper processes run on, for benchmarks whose two
// sides the scheduler would otherwise place differently from run to run.
#pragma once

#include <pthread.h>
#include <sched.h>
#include <sys/types.h>

#include <vector>

// The processors this thread may run on, in order.
inline std::vector<int> AllowedProcessors() {
  cpu_set_t set;
  std::vector<int> cpus;
  if (pthread_getaffinity_np(pthread_self(), sizeof set, &set) != 0) return cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cpus.push_back(c);
  return cpus;
}

inline cpu_set_t ProcessorSet(const std::vector<int>& Cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const int c : Cpus) CPU_SET(c, &set);
  return set;
}

// Keeps this thread, and the threads it starts from now on, on the processors; none: unchanged.
inline void RunThisThreadOn(const std::vector<int>& Cpus) {
  if (Cpus.empty()) return;
  const cpu_set_t set = ProcessorSet(Cpus);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// Keeps a process (its first thread) on the processors; none: unchanged.
inline void RunProcessOn(pid_t Pid, const std::vector<int>& Cpus) {
  if (Cpus.empty() || Pid <= 0) return;
  const cpu_set_t set = ProcessorSet(Cpus);
  sched_setaffinity(Pid, sizeof set, &set);
}
