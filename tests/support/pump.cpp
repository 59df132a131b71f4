/*
 * Two kinds of waiting on the steady clock: PumpUntil and PumpFor run Application's messages
 * between checks, while WaitUntil and HoldsFor only sleep, so a condition that needs a handler on
 * the calling thread belongs with the first kind. These loops poll in sleeps of 1 or 2 ms and
 * measure from their own start, so a sleep or a long handler can overrun the limit. Gate blocks on
 * a condition variable instead, and ExceptionCatcher occupies Application's one OnException slot
 * while it lives.
 */
#include "tests/support/pump.h"

#include <fstream>
#include <thread>

#include <unistd.h>

#include "platform/kernel/application.h"

long long MsSince(SteadyClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t).count();
}

bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs) {
  const auto start = SteadyClock::now();
  while (!Done()) {
    if (MsSince(start) > TimeoutMs) return false;
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void PumpFor(int Ms) {
  const auto start = SteadyClock::now();
  while (MsSince(start) < Ms) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs) {
  const auto start = SteadyClock::now();
  while (!Done()) {
    if (MsSince(start) > TimeoutMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

int ThreadKernelId() { return static_cast<int>(::gettid()); }

namespace {

// The state letter of /proc/self/task/<Tid>/stat: R running, S sleeping, D in uninterruptible I/O.
char ThreadState(int Tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(Tid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return '?';
  const std::size_t close = line.rfind(')');  // the name may hold spaces and parentheses
  // The state follows the last parenthesis and a space: in "123 (a b) S" close is 8 and the letter
  // is at 10.
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

}  // namespace

bool WaitBlocked(int Tid, int TimeoutMs) {
  return WaitUntil([Tid] {
    const char state = ThreadState(Tid);
    return state == 'S' || state == 'D';
  }, TimeoutMs);
}

bool HoldsFor(const std::function<bool()>& Holds, int Ms) {
  const auto start = SteadyClock::now();
  while (MsSince(start) < Ms) {
    if (!Holds()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // One last check after the window, so Holds() is asked at least once even when Ms is 0.
  return Holds();
}

void PeerPause(int Ms) { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }

void BusyFor(int Ms) { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }

void Gate::Open() {
  {
    // Setting the flag under the lock keeps a waiter that has just found it false from missing the
    // notification before it sleeps.
    std::lock_guard<std::mutex> guard(lock_);
    open_ = true;
  }
  opened_.notify_all();
}

void Gate::Wait() {
  std::unique_lock<std::mutex> guard(lock_);
  opened_.wait(guard, [this] { return open_.load(); });
}

bool Gate::WaitFor(int Ms) {
  std::unique_lock<std::mutex> guard(lock_);
  return opened_.wait_for(guard, std::chrono::milliseconds(Ms), [this] { return open_.load(); });
}

ExceptionCatcher::ExceptionCatcher() {
  Application->OnException = [this](const std::exception& e) {
    messages.push_back(TApplication::ExceptionMessage(e));
  };
}

// The handler captures this, so it must be gone before the object is. The slot is emptied, not
// given back to an earlier handler.
ExceptionCatcher::~ExceptionCatcher() { Application->OnException = nullptr; }
