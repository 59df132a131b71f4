// Delivery of fired triggers to the registered handlers, and the dispatcher's threads.
#include "serial/dispatcher.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/kernel/application.h"
#include "platform/os/system_errors.h"
#include "platform/kernel/threads.h"
#include "serial/errors.h"

namespace {

// Fired triggers go out as window messages, and the dispatcher's threads are wound up here.
// SendTriggerToHandlers opens a delivery, sends the message to one window after another with no
// lock held, and notes how far each handler read ahead in the dispatch ring. FinishReadAhead then
// moves the ring past the furthest reader, and EndDelivery reopens the way for the next trigger.
// If a send times out while a handler still runs, the delivery stays open and HandlerLeft closes
// it later. ThreadFinished clears the thread references that WaitThreadEnd watches, and the last
// thread out may free the dispatcher.
constexpr uint32_t kRingMask = kDispatchBufferSize - 1;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Delivery

bool TSerBaseDispatcher::DeliveryNeeded() {
  TCriticalSectionGuard g(generalLock_);
  return deliveryNeeded_;
}

bool TSerBaseDispatcher::InDelivery() { return inDelivery_; }

bool TSerBaseDispatcher::ClosePending() { return closePending_; }

void TSerBaseDispatcher::RegisterWndTriggerHandler(HWND window) {
  TCriticalSectionGuard g(generalLock_);
  wndHandlers_.push_back({window, false});
  deliveryNeeded_ = true;
  log_.Record(ltHandlerAlloc, lsWindow, 0, nullptr, static_cast<uint32_t>(window));
}

// While a delivery is open the entry is only marked, so SendTriggerToHandlers skips the window
// from then on; EndDelivery erases it.
void TSerBaseDispatcher::DeregisterWndTriggerHandler(HWND window) {
  TCriticalSectionGuard g(generalLock_);
  auto it = std::find_if(wndHandlers_.begin(), wndHandlers_.end(),
                         [window](const WndHandler& h) { return h.Window == window && !h.Removed; });
  if (it == wndHandlers_.end()) {
    RecomputeDelivery(0);
    return;
  }
  log_.Record(ltHandlerDispose, lsWindow, 0, nullptr, static_cast<uint32_t>(window));
  if (InDelivery()) {
    it->Removed = true;
    removedDuringDelivery_ = true;
  } else {
    wndHandlers_.erase(it);
  }
}

// Mode 1 notes the port window as installed, mode 2 as gone, and mode 0 only works out
// deliveryNeeded_ again from the list and that flag. Other modes change nothing.
void TSerBaseDispatcher::RecomputeDelivery(int mode) {
  TCriticalSectionGuard g(generalLock_);
  const bool others = wndHandlers_.size() > 1;
  switch (mode) {
    case 0:
      deliveryNeeded_ = others || portWindowInstalled_;
      break;
    case 1:
      portWindowInstalled_ = true;
      deliveryNeeded_ = true;
      break;
    case 2:
      portWindowInstalled_ = false;
      deliveryNeeded_ = others;
      break;
    default:
      break;
  }
}

void TSerBaseDispatcher::SetOptionFlag(uint32_t flag) {
  TCriticalSectionGuard g(generalLock_);
  flagsWord_ |= flag;
}

void TSerBaseDispatcher::ClearOptionFlag(uint32_t flag) {
  TCriticalSectionGuard g(generalLock_);
  flagsWord_ &= ~flag;
}

// handlerEntries_ only counts up, so a sender whose message timed out can compare it with its
// earlier value and tell whether a handler started in between. handlersRunning_ goes up and down
// and tells whether one is still at work.
void TSerBaseDispatcher::HandlerEntered() {
  TCriticalSectionGuard d(dispatchLock_);
  ++handlersRunning_;
  ++handlerEntries_;
  handlerThread_ = CurrentThreadID();
}

void TSerBaseDispatcher::HandlerLeft() {
  bool finish = false;
  UINT msg = 0;
  WPARAM wParam = 0;
  {
    TCriticalSectionGuard d(dispatchLock_);
    if (handlersRunning_ > 0) --handlersRunning_;
    // Only the last handler to return ends a detached delivery. The flag is cleared under the
    // lock, so the ending runs once.
    if (handlersRunning_ == 0 && deliveryDetached_) {
      deliveryDetached_ = false;
      finish = true;
      msg = detachedMsg_;
      wParam = detachedWParam_;
    }
  }
  if (!finish) return;
  // The hand-over of this delivery gave up while the handler still read; it ends now.
  if (msg == APW_TRIGGERAVAIL || msg == APW_TRIGGERDATA) FinishReadAhead(msg, wParam);
  EndDelivery();
}

// With 30 characters announced and two handlers that read 10 and 25, the tail moves on by 25 and
// the answer is false, because 5 remain. Near the ring's end the mask wraps the tail: 8190 plus 5
// gives 3.
bool TSerBaseDispatcher::FinishReadAhead(UINT msg, WPARAM wParam) {
  TCriticalSectionGuard d(dispatchLock_);
  delivering_ = false;
  // The current count is included because a handler that outlived its send may have read further
  // since largestReadAhead_ was last updated.
  const uint32_t largest = std::max(largestReadAhead_, readAheadCount_);
  if (dBuffer_ && largest != 0) {
    dTail_ = (dTail_ + largest) & kRingMask;
    // Taking even one character makes room. If all 8192 were taken, the tail is back at the head,
    // and only this cleared flag makes that mean empty.
    dBufferFull_ = false;
  }
  readAheadCount_ = 0;
  largestReadAhead_ = 0;
  return !(msg == APW_TRIGGERAVAIL && largest != wParam);
}

void TSerBaseDispatcher::EndDelivery() {
  {
    TCriticalSectionGuard g(generalLock_);
    inDelivery_ = false;
    // Handlers removed during the delivery leave the list now, and whether delivery is still
    // needed is worked out from what remains.
    if (removedDuringDelivery_) {
      wndHandlers_.erase(std::remove_if(wndHandlers_.begin(), wndHandlers_.end(),
                                        [](const WndHandler& h) { return h.Removed; }),
                         wndHandlers_.end());
      removedDuringDelivery_ = false;
      RecomputeDelivery(0);
    }
  }
  TCriticalSectionGuard d(dispatchLock_);
  readAheadCount_ = 0;
}

// Answers true when nobody needs the delivery or it ran to its end. False means that a close
// began, that a handler outlived its send, or that the handlers of an avail message did not take
// exactly the announced count.
bool TSerBaseDispatcher::SendTriggerToHandlers(UINT msg, WPARAM wParam, uint16_t data) {
  std::lock_guard<std::recursive_mutex> delivery(deliveryMutex_);
  std::vector<HWND> windows;
  {
    TCriticalSectionGuard g(generalLock_);
    if (!deliveryNeeded_) return true;
    inDelivery_ = true;
    switch (msg) {
      case APW_TRIGGERAVAIL: log_.Record(ltTrigger, lsAvail, 0, nullptr, static_cast<uint32_t>(wParam)); break;
      case APW_TRIGGERTIMER: log_.Record(ltTrigger, lsTimer, 0, nullptr, static_cast<uint32_t>(wParam)); break;
      case APW_TRIGGERDATA: log_.Record(ltTrigger, lsData, 0, nullptr, static_cast<uint32_t>(wParam)); break;
      case APW_TRIGGERSTATUS: log_.Record(ltTrigger, lsStatus, 0, nullptr, static_cast<uint32_t>(wParam)); break;
      default: break;
    }
    // The windows are copied so that the general lock is free during the sends and handlers can
    // register or deregister from inside a message.
    if (wndHandlers_.size() > 1 || portWindowInstalled_)
      for (const WndHandler& h : wndHandlers_)
        if (!h.Removed) windows.push_back(h.Window);
  }
  const bool readAhead = msg == APW_TRIGGERAVAIL || msg == APW_TRIGGERDATA;
  {
    TCriticalSectionGuard d(dispatchLock_);
    largestReadAhead_ = 0;
    readAheadCount_ = 0;
    delivering_ = readAhead;
  }
  // The dispatcher's handle fills the high word and the data the low one: handle 3 with data 7
  // gives 196615.
  const LPARAM lParam = static_cast<LPARAM>(handle_) * 65536 + data;
  bool result = true;
  for (HWND window : windows) {
    {
      TCriticalSectionGuard g(generalLock_);
      auto it = std::find_if(wndHandlers_.begin(), wndHandlers_.end(),
                             [window](const WndHandler& h) { return h.Window == window; });
      // A handler called earlier in this loop may have deregistered this window.
      if (it == wndHandlers_.end() || it->Removed) continue;
    }
    uint64_t entriesBefore;
    {
      TCriticalSectionGuard d(dispatchLock_);
      // Each window starts reading at the unmoved tail again, so several handlers can read the
      // same characters.
      readAheadCount_ = 0;
      entriesBefore = handlerEntries_;
    }
    // No critical section may be held here: a handler on another thread needs the dispatch lock to
    // read, and would block until the send times out.
    const bool inTime = SendMessageTimeout(window, msg, wParam, lParam, kTriggerSendTimeoutMs);
    if (!inTime) {
      TCriticalSectionGuard d(dispatchLock_);
      if (handlerEntries_ == entriesBefore && msg == APW_TRIGGERAVAIL && IsWindow(window))
        reannounce_ = true;  // withdrawn unseen: announce the characters again
      if (handlersRunning_ > 0) {
        // A handler still runs on the port's thread and may go on reading ahead: the ring
        // must not move under it. The delivery stays open and ends when the handler returns
        // (HandlerLeft); until then no other trigger is delivered.
        largestReadAhead_ = std::max(largestReadAhead_, readAheadCount_);
        deliveryDetached_ = true;
        detachedMsg_ = msg;
        detachedWParam_ = wParam;
        return false;
      }
    }
    if (closePending_) {
      result = false;
      break;
    }
    TCriticalSectionGuard d(dispatchLock_);
    largestReadAhead_ = std::max(largestReadAhead_, readAheadCount_);
  }
  if (readAhead) {
    // In a close the ring stays where it is and only the read-ahead mode ends.
    if (closePending_) {
      TCriticalSectionGuard d(dispatchLock_);
      delivering_ = false;
    } else if (!FinishReadAhead(msg, wParam)) {
      result = false;
    }
  }
  EndDelivery();
  return result;
}

// ---------------------------------------------------------------------------------------------
// Threads

void TSerBaseDispatcher::ThreadStarted() { generalEvent_.Set(); }

void TSerBaseDispatcher::Kill() {
  // The flag is set before the event, so a thread woken by the event already finds it set.
  killThreads_ = true;
  killEvent_.Set();
}

void TSerBaseDispatcher::ThreadFinished(TThread* thread, int result) {
  if (result == ecDeviceWrite || result == ecDeviceRead) {
    {
      TCriticalSectionGuard g(generalLock_);
      // Marks a failed device; PutBlock leaves this value alone when it adds error bits.
      lastError_ = -1;
    }
    std::lock_guard<std::recursive_mutex> delivery(deliveryMutex_);
    if (!InDelivery()) CheckStatusTriggers();
  } else if (result != 0) {
    try {
      CheckSerResult(result);
    } catch (const std::exception& e) {
      if (Application) Application->HandleException(e);
    }
  }
  bool release = false;
  {
    TCriticalSectionGuard g(generalLock_);
    // WaitThreadEnd tests these references under the same lock, and the event set further down
    // wakes it early.
    if (thread == readThread_) readThread_ = nullptr;
    if (thread == writeThread_) writeThread_ = nullptr;
    if (thread == statusThread_) statusThread_ = nullptr;
    if (thread == dispThread_) {
      dispThread_ = nullptr;
      release = releaseOnThreadEnd_;
    }
  }
  if (release) ReleaseBuffers();
  threadEndedEvent_.SetEvent();
  bool deleteMe = false;
  {
    std::lock_guard<std::mutex> lock(lifeMutex_);
    // The count and the orphan flag are handled together under lifeMutex_, so only the thread that
    // brings the count to zero can decide to delete. The deletion waits until the mutex is
    // unlocked, since the mutex is itself a member.
    if (--runningThreads_ == 0) {
      threadsStarted_ = false;
      deleteMe = orphaned_;
    }
  }
  // Nothing of this dispatcher may be touched from here on unless it is ours to free.
  if (deleteMe) delete this;
}

// The pointer is taken by reference so that the loop sees ThreadFinished clear it. It is tested
// before the clock, so even a zero timeout reports a thread that has already ended.
bool TSerBaseDispatcher::WaitThreadEnd(TThread* const& thread, uint32_t timeoutMs) {
  const uint32_t start = MillisecondClock();
  for (;;) {
    {
      TCriticalSectionGuard g(generalLock_);
      if (thread == nullptr) return true;
    }
    if (MillisecondClock() - start >= timeoutMs) return false;
    // One event serves all the threads, so a wake may be for another one; the short wait makes the
    // loop look again in any case.
    threadEndedEvent_.WaitFor(10);
  }
}

void TSerBaseDispatcher::SetThreadPriorities(int boost) {
  TCriticalSectionGuard g(generalLock_);
  if (boost == priorityBoost_) return;
  priorityBoost_ = boost;
  auto priority = [](int step) {
    // Keeps the sum within the range of priority steps: a boost of 5 would give 8 and is cut to 6.
    step = std::clamp(step, 0, 6);
    return static_cast<TThreadPriority>(step);
  };
  if (readThread_) readThread_->SetPriority(priority(boost + 3));
  if (dispThread_) dispThread_->SetPriority(priority(boost + 3));
  if (statusThread_) statusThread_->SetPriority(priority(boost + 3));
  if (writeThread_) writeThread_->SetPriority(priority(boost + (rs485Mode_ ? 4 : 3)));
}

int TSerBaseDispatcher::SwitchRS485Mode(bool on) {
  TCriticalSectionGuard g(generalLock_);
  rs485Mode_ = on;
  // Set directly, because SetThreadPriorities returns early when the boost has not changed. In
  // this mode the write thread runs one step above the others.
  if (writeThread_) writeThread_->SetPriority(static_cast<TThreadPriority>(std::clamp(priorityBoost_ + (on ? 4 : 3), 0, 6)));
  return 0;
}

int TSerBaseDispatcher::SetQueueSizesWhileOpen(uint32_t inSize, uint32_t outSize) {
  // The system error is negated so that a failure comes back below zero, like the other error
  // results.
  return SetQueueSizes(inSize, outSize) ? 0 : -GetLastSystemError();
}
