// Waiting in tests: running the test thread's messages until a condition holds, for a time, or
// waiting without running them (for conditions another thread makes true); waiting until a
// thread blocks, checking that nothing changes for a while, a gate to open, and the named pauses
// of slow peers and busy threads, the only places where a test spends time on purpose.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using SteadyClock = std::chrono::steady_clock;

long long MsSince(SteadyClock::time_point t);

// Runs the thread's messages (and, on the GUI thread, Qt's events) until Done() holds or
// TimeoutMs passed; answers Done().
bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs = 10000);
// Runs the thread's messages for Ms milliseconds.
void PumpFor(int Ms);
// Waits without running messages until Done() holds or TimeoutMs passed; answers Done().
bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = 5000);

// The calling thread's kernel id, for WaitBlocked.
int ThreadKernelId();
// Waits until the thread with the kernel id sleeps in the kernel (blocked in a wait, an accept,
// a poll), or TimeoutMs passed; answers whether it does. For tests of what wakes a blocked call:
// the call has been reached before it is woken.
bool WaitBlocked(int Tid, int TimeoutMs = 5000);

// Checks for Ms milliseconds, without running messages, that Holds() stays true; answers false
// as soon as it does not. For what must not happen (a parked thread stays parked, a killed timer
// ticks no more): there is no event to wait for, only a window in which nothing may change.
bool HoldsFor(const std::function<bool()>& Holds, int Ms);

// Time spent on purpose, where the time itself is what a test is about; never a way to wait
// for something (that is PumpUntil or WaitUntil).
// A scripted peer that is slow on purpose: a camera sending a picture every Ms, a client
// dripping bytes, a server answering late.
void PeerPause(int Ms);
// Keeps the calling thread busy for Ms without running messages: a handler or a frame that
// takes long, a GUI thread that does not pump while a time-out runs out elsewhere.
void BusyFor(int Ms);

// A flag one thread opens and others wait on, without polling.
class Gate {
public:
  void Open();
  bool IsOpen() const { return open_.load(); }
  // Blocks until the gate is open.
  void Wait();
  // Blocks until the gate is open or Ms passed; answers IsOpen().
  bool WaitFor(int Ms);

private:
  std::atomic<bool> open_{false};
  std::mutex lock_;
  std::condition_variable opened_;
};

// Collects the messages of Application->HandleException for the lifetime of the object.
class ExceptionCatcher {
public:
  ExceptionCatcher();
  ~ExceptionCatcher();
  ExceptionCatcher(const ExceptionCatcher&) = delete;
  ExceptionCatcher& operator=(const ExceptionCatcher&) = delete;
  std::vector<std::string> messages;
};
