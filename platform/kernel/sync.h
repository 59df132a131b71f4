// Stands in for the framework's synchronisation objects: a recursive critical section and an
// event object with timed waits (the Windows event semantics: manual or automatic reset).
//
// Every wait of a TEvent made on the GUI thread keeps running CheckSynchronize and the window
// messages other threads send to it (see threads.h, messages.h), so a worker that calls
// Synchronize or SendMessage while the GUI thread waits for it cannot deadlock.
// TCriticalSection::Enter is a plain lock and services nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

constexpr std::uint32_t INFINITE = 0xFFFFFFFFu;

class TCriticalSection {
public:
  TCriticalSection() = default;
  TCriticalSection(const TCriticalSection&) = delete;
  TCriticalSection& operator=(const TCriticalSection&) = delete;

  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  bool TryEnter() { return mutex_.try_lock(); }
  // Acquire/Release: the same as Enter/Leave.
  void Acquire() { Enter(); }
  void Release() { Leave(); }

  // For std::lock_guard / std::unique_lock.
  void lock() { Enter(); }
  void unlock() { Leave(); }
  bool try_lock() { return TryEnter(); }

private:
  std::recursive_mutex mutex_;
};

// Holds a critical section for the lifetime of the guard.
class TCriticalSectionGuard {
public:
  explicit TCriticalSectionGuard(TCriticalSection& cs) : cs_(cs) { cs_.Enter(); }
  ~TCriticalSectionGuard() { cs_.Leave(); }
  TCriticalSectionGuard(const TCriticalSectionGuard&) = delete;
  TCriticalSectionGuard& operator=(const TCriticalSectionGuard&) = delete;

private:
  TCriticalSection& cs_;
};

enum class TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

class TEvent {
public:
  // ManualReset: a signalled event stays signalled until ResetEvent; otherwise one successful
  // wait consumes the signal.
  explicit TEvent(bool ManualReset = true, bool InitialState = false);
  ~TEvent();
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  void SetEvent();
  void ResetEvent();
  bool IsSet() const;
  // Timeout in milliseconds; INFINITE waits without limit, 0 only tests.
  TWaitResult WaitFor(std::uint32_t Timeout = INFINITE);

private:
  struct State;
  std::shared_ptr<State> state_;
};

// An event that is created with manual reset and cleared.
class TSimpleEvent : public TEvent {
public:
  TSimpleEvent() : TEvent(true, false) {}
};
