// Building blocks under the threaded TCP server: lock-guarded containers, the task (a unit of
// work with before-run, run, after-run and exception steps; every connection context is one),
// the yarn (the handle of whatever executes a task) and the scheduler base that hands out
// yarns, starts tasks on them and terminates them.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "net/core/basecomponent.h"
#include "platform/base/exception.h"
#include "platform/kernel/sync.h"

class TNetThreadSafe {
public:
  TNetThreadSafe() = default;
  virtual ~TNetThreadSafe() = default;
  TNetThreadSafe(const TNetThreadSafe&) = delete;
  TNetThreadSafe& operator=(const TNetThreadSafe&) = delete;

  void Lock() { lock_.Enter(); }
  void ReleaseLock() { lock_.Leave(); }

protected:
  TCriticalSection lock_;
};

class TNetThreadSafeInteger : public TNetThreadSafe {
public:
  int Value() {
    TCriticalSectionGuard g(lock_);
    return value_;
  }
  void SetValue(int v) {
    TCriticalSectionGuard g(lock_);
    value_ = v;
  }
  // Return the value before the change.
  int Increment() {
    TCriticalSectionGuard g(lock_);
    return value_++;
  }
  int Decrement() {
    TCriticalSectionGuard g(lock_);
    return value_--;
  }

private:
  int value_ = 0;
};

// A list of pointers with its own (recursive) lock.
template <class T>
class TNetThreadSafeList {
public:
  TNetThreadSafeList() = default;
  virtual ~TNetThreadSafeList() = default;
  TNetThreadSafeList(const TNetThreadSafeList&) = delete;
  TNetThreadSafeList& operator=(const TNetThreadSafeList&) = delete;

  // Locks the list and gives access to it; UnlockList() must follow.
  std::vector<T*>& LockList() {
    lock_.Enter();
    return items_;
  }
  void UnlockList() { lock_.Leave(); }

  // Appends the item unless it is listed already.
  void Add(T* item) {
    TCriticalSectionGuard g(lock_);
    if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
  }
  // True when the item was listed.
  bool Remove(T* item) {
    TCriticalSectionGuard g(lock_);
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
  }
  bool Contains(T* item) {
    TCriticalSectionGuard g(lock_);
    return std::find(items_.begin(), items_.end(), item) != items_.end();
  }
  int Count() {
    TCriticalSectionGuard g(lock_);
    return static_cast<int>(items_.size());
  }
  bool IsCountLessThan(unsigned n) { return static_cast<unsigned>(Count()) < n; }
  void Clear() {
    TCriticalSectionGuard g(lock_);
    items_.clear();
  }

protected:
  TCriticalSection lock_;
  std::vector<T*> items_;
};

// "A missing list counts as empty."
template <class T>
bool IsCountLessThan(TNetThreadSafeList<T>* list, unsigned n) {
  return list == nullptr || list->IsCountLessThan(n);
}

template <class T>
class TNetThreadSafeObjectList : public TNetThreadSafeList<T> {
public:
  ~TNetThreadSafeObjectList() override {
    if (ownsObjects_) ClearAndFree();
  }
  bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool v) { ownsObjects_ = v; }

  // Frees every listed object in order, then empties the list.
  void ClearAndFree() {
    TCriticalSectionGuard g(this->lock_);
    std::vector<T*> items;
    items.swap(this->items_);
    for (T* item : items) delete item;
  }

private:
  bool ownsObjects_ = false;
};

// The handle of whatever executes a task.
class TNetYarn {
public:
  TNetYarn() = default;
  virtual ~TNetYarn() = default;
  TNetYarn(const TNetYarn&) = delete;
  TNetYarn& operator=(const TNetYarn&) = delete;
};

// Something attached to a task or thread and freed with it.
class TNetTaskData {
public:
  virtual ~TNetTaskData() = default;
};

class TNetTask {
public:
  explicit TNetTask(TNetYarn* yarn) : yarn_(yarn) {}
  virtual ~TNetTask() = default;
  TNetTask(const TNetTask&) = delete;
  TNetTask& operator=(const TNetTask&) = delete;

  bool BeforeRunDone() const { return beforeRunDone_; }
  TNetYarn* Yarn() const { return yarn_; }
  TNetTaskData* Data() const { return data_.get(); }
  void SetData(std::unique_ptr<TNetTaskData> data) { data_ = std::move(data); }

  void DoBeforeRun() {
    beforeRunDone_ = true;
    PrepareRunPass();
  }
  bool DoRun() { return Run(); }
  void DoAfterRun() { FinishRunPass(); }
  void RaiseExceptionEvent(const Exception& e) { TaskExceptionHook(e); }

protected:
  virtual void FinishRunPass() {}
  virtual void PrepareRunPass() {}
  // One step of the work; False when the task is finished.
  virtual bool Run() = 0;
  virtual void TaskExceptionHook(const Exception&) {}

private:
  bool beforeRunDone_ = false;
  TNetYarn* yarn_;
  std::unique_ptr<TNetTaskData> data_;
};

// Counts the workers (threads) a scheduler made that have not yet been destroyed, so that
// stopping can wait until the last one is gone, not only until it gave up its yarn. Shared
// between the scheduler and its workers, so a worker that outlives its scheduler stays safe.
class TNetWorkerTracker {
public:
  void Added() {
    live_.fetch_add(1);
    changed_.SetEvent();
  }
  void Removed() {
    live_.fetch_sub(1);
    changed_.SetEvent();
  }
  int Live() const { return live_.load(); }
  // Waits up to ms for the next change (on the GUI thread the wait keeps serving hand-offs).
  void WaitForChange(std::uint32_t ms) { changed_.WaitFor(ms); }

private:
  std::atomic<int> live_{0};
  TEvent changed_{false, false};
};

class TNetScheduler : public TNetBaseComponent {
public:
  explicit TNetScheduler(TComponent* owner = nullptr);
  ~TNetScheduler() override;

  TNetThreadSafeObjectList<TNetYarn>& ActiveYarns() { return activeYarns_; }

  virtual TNetYarn* AcquireYarn() = 0;
  virtual void Init() {}
  virtual void ReleaseYarn(TNetYarn* yarn);
  virtual void StartYarn(TNetYarn* yarn, TNetTask* task) = 0;
  virtual void TerminateYarn(TNetYarn* yarn) = 0;
  // Terminates every active yarn, pass after pass, until all of them and their workers are
  // gone. A time limit in ms (negative: none) bounds the wait; the result tells whether
  // everything ended in time.
  virtual bool TerminateAllYarns(int timeoutMs = -1);

  // Workers made by this scheduler that still exist.
  int LiveWorkers() const { return tracker_->Live(); }
  const std::shared_ptr<TNetWorkerTracker>& Tracker() const { return tracker_; }

private:
  TNetThreadSafeObjectList<TNetYarn> activeYarns_;
  std::shared_ptr<TNetWorkerTracker> tracker_ = std::make_shared<TNetWorkerTracker>();
};
