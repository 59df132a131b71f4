#include "serial/dispatcher.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/kernel/application.h"
#include "platform/os/system_errors.h"
#include "platform/kernel/threads.h"
#include "serial/errors.h"

namespace {

struct DispatcherList {
  TCriticalSection lock;
  std::vector<TSerBaseDispatcher*> slots;
  int cachedHandle = -1;
  TSerBaseDispatcher* cached = nullptr;
  uint64_t nextSerial = 1;
};

DispatcherList& List() {
  static DispatcherList* list = new DispatcherList;  // lives to the end of the process
  return *list;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Process-wide list

void TSerBaseDispatcher::LockDispatcherList() { List().lock.Enter(); }

void TSerBaseDispatcher::UnlockDispatcherList() { List().lock.Leave(); }

TSerBaseDispatcher* TSerBaseDispatcher::FindDispatcherByHandle(int handle) {
  DispatcherList& list = List();
  TCriticalSectionGuard guard(list.lock);
  if (handle < 0) return nullptr;
  if (handle == list.cachedHandle && list.cached) return list.cached;
  if (static_cast<size_t>(handle) >= list.slots.size()) return nullptr;
  TSerBaseDispatcher* d = list.slots[handle];
  if (d) {
    list.cachedHandle = handle;
    list.cached = d;
  }
  return d;
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction

TSerBaseDispatcher::TSerBaseDispatcher(TSerCustomComPort* owner) : owner_(owner) {
  DispatcherList& list = List();
  TCriticalSectionGuard guard(list.lock);
  serial_ = list.nextSerial++;
  auto empty = std::find(list.slots.begin(), list.slots.end(), nullptr);
  if (empty != list.slots.end()) {
    *empty = this;
    handle_ = static_cast<int>(empty - list.slots.begin());
  } else {
    list.slots.push_back(this);
    handle_ = static_cast<int>(list.slots.size() - 1);
  }
}

TSerBaseDispatcher::~TSerBaseDispatcher() {
  // The list lock first: a port window procedure that is still using this dispatcher (it holds
  // the lock while its handlers run) finishes before anything here is torn down.
  DispatcherList& list = List();
  TCriticalSectionGuard guard(list.lock);
  if (handle_ >= 0 && static_cast<size_t>(handle_) < list.slots.size() && list.slots[handle_] == this)
    list.slots[handle_] = nullptr;
  while (!list.slots.empty() && list.slots.back() == nullptr) list.slots.pop_back();
  if (list.cached == this) {
    list.cached = nullptr;
    list.cachedHandle = -1;
  }
  // Derived classes have stopped their threads and closed the device already; what is left
  // (queues, locks, events) goes with the members.
}

void TSerBaseDispatcher::Free() {
  if (closePending_)
    ReleaseBuffers();
  else
    ClosePort();
  // Threads still running after the close's bounded waits free the dispatcher when the last
  // one ends.
  // Inside a trigger handler the dispatch thread waits for this very handler: no use waiting.
  bool insideHandler;
  {
    TCriticalSectionGuard d(dispatchLock_);
    insideHandler = handlersRunning_ > 0 && handlerThread_ == CurrentThreadID();
  }
  TickTimer timer;
  SetTickTimer(timer, 36);
  while (!insideHandler && runningThreads_ > 0 && !TickTimerExpired(timer)) threadEndedEvent_.WaitFor(10);
  bool now;
  {
    std::lock_guard<std::mutex> lock(lifeMutex_);
    now = runningThreads_ == 0;
    if (!now) orphaned_ = true;
  }
  if (now) delete this;
}

// ---------------------------------------------------------------------------------------------
// Open and close

int TSerBaseDispatcher::OpenPort(const std::string& name, uint32_t baud, uint8_t options, uint32_t outSize,
                                 uint32_t inSize, int stopBits, int dataBits, int parity) {
  {
    TCriticalSectionGuard g(generalLock_);
    ringFlag_ = false;
    inDelivery_ = false;
    removedDuringDelivery_ = false;
  }
  {
    TCriticalSectionGuard d(dispatchLock_);
    dHead_ = dTail_ = 0;
  }
  {
    TCriticalSectionGuard o(outputLock_);
    oHead_ = oTail_ = 0;
  }

  int result = 0;
  do {
    const int h = OpenDevice(name);
    if (h < 0) {
      result = h == ecOutOfMemory ? ecOutOfMemory : -GetLastSystemError();
      break;
    }
    deviceHandle_ = h;
    if (!SetQueueSizes(inSize, outSize)) {
      result = -GetLastSystemError();
      break;
    }
    {
      TCriticalSectionGuard d(dispatchLock_);
      dBuffer_.reset(new (std::nothrow) uint8_t[kDispatchBufferSize]());
      dHead_ = dTail_ = 0;
      dBufferFull_ = false;
      readAheadCount_ = largestReadAhead_ = 0;
      delivering_ = false;
      deliveryDetached_ = false;
      dataScanPos_ = unscanned_ = 0;
      newSinceNotify_ = reannounce_ = false;
    }
    {
      TCriticalSectionGuard o(outputLock_);
      oBuffer_.reset(new (std::nothrow) uint8_t[outSize == 0 ? 1 : outSize]());
      oHead_ = oTail_ = 0;
      oBufferFull_ = false;
      outSentPending_ = false;
    }
    if (!dBuffer_ || !oBuffer_) {
      result = ecOutOfMemory;
      break;
    }
    {
      TCriticalSectionGuard g(generalLock_);
      inQueueSize_ = inSize;
      outQueueSize_ = outSize;
      lastError_ = 0;
      closePending_ = false;
      modemStatus_ = 0;
      rs485Mode_ = false;
      if (ReadControlBlock(dcb_) != 0) {
        result = -GetLastSystemError();
        break;
      }
      dtrAuto_ = (options & ipAutoDTR) != 0;
      if (!dtrAuto_) dtrState_ = (options & ipAssertDTR) != 0;
      rtsAuto_ = (options & ipAutoRTS) != 0;
      if (!rtsAuto_) rtsState_ = (options & ipAssertRTS) != 0;
    }
    ClearAllTriggers();
    ResetStatusHits();
    ReadModemLines(0xF0);
    {
      TCriticalSectionGuard g(generalLock_);
      lastBaud_ = 115200;
    }
    result = SetLine(baud, parity, stopBits, dataBits);
    if (result != 0) break;
    RefreshLineError();
    openTime_ = MillisecondClock();
    log_.SetOpenTime(openTime_);
    StartThreads();
    return 0;
  } while (false);
  ClosePort();
  return result;
}

int TSerBaseDispatcher::ClosePort() {
  if (DeviceValid()) {
    DiscardOutput();
    DiscardInput();
    CloseDevice();
  }
  if (InDelivery())
    closePending_ = true;  // the dispatch thread's end releases the buffers
  else
    ReleaseBuffers();
  return 0;
}

void TSerBaseDispatcher::ReleaseBuffers() {
  releaseOnThreadEnd_ = false;
  if (threadsStarted_) StopThreads();
  {
    // A dispatch thread that is still running (the close's waits are bounded) frees them
    // itself when it ends.
    TCriticalSectionGuard g(generalLock_);
    if (dispThread_ != nullptr) {
      releaseOnThreadEnd_ = true;
      return;
    }
  }
  {
    TCriticalSectionGuard o(outputLock_);
    oBuffer_.reset();
    oHead_ = oTail_ = 0;
    oBufferFull_ = false;
  }
  {
    TCriticalSectionGuard d(dispatchLock_);
    dBuffer_.reset();
    dHead_ = dTail_ = 0;
    dBufferFull_ = false;
  }
}
