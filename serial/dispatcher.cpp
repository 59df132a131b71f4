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

constexpr uint32_t kRingMask = kDispatchBufferSize - 1;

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

// ---------------------------------------------------------------------------------------------
// Character input

bool TSerBaseDispatcher::CharReady() {
  TCriticalSectionGuard d(dispatchLock_);
  if (!dBuffer_) return false;
  if (!delivering_) return dHead_ != dTail_ || dBufferFull_;
  if (((dTail_ + readAheadCount_) & kRingMask) != dHead_) return true;
  return dBufferFull_ && readAheadCount_ < kDispatchBufferSize;
}

int TSerBaseDispatcher::PeekRingChar(uint32_t n, char& c) {
  TCriticalSectionGuard d(dispatchLock_);
  if (!dBuffer_) return ecBufferIsEmpty;
  const uint32_t count = dBufferFull_ ? kDispatchBufferSize : ((dHead_ - dTail_) & kRingMask);
  if (n == 0 || count < n) return ecBufferIsEmpty;
  c = static_cast<char>(dBuffer_[(dTail_ + n - 1) & kRingMask]);
  return 0;
}

int TSerBaseDispatcher::GetChar(char& c) {
  TCriticalSectionGuard d(dispatchLock_);
  if (delivering_) {
    ++readAheadCount_;
    const int r = PeekRingChar(readAheadCount_, c);
    if (r < 0) --readAheadCount_;
    return r;
  }
  const int r = PeekRingChar(1, c);
  if (r == 0) {
    dTail_ = (dTail_ + 1) & kRingMask;
    dBufferFull_ = false;
  }
  return r;
}

uint32_t TSerBaseDispatcher::WaitingCount() {
  TCriticalSectionGuard d(dispatchLock_);
  if (!dBuffer_) return 0;
  uint32_t count = dBufferFull_ ? kDispatchBufferSize : ((dHead_ - dTail_) & kRingMask);
  if (delivering_) count -= std::min(count, readAheadCount_);
  return count;
}

bool TSerBaseDispatcher::RingFull() {
  TCriticalSectionGuard d(dispatchLock_);
  return dBufferFull_;
}

int TSerBaseDispatcher::DiscardInput() {
  TCriticalSectionGuard d(dispatchLock_);
  const int result = PurgeQueue(1);
  if (dBuffer_) {
    const uint32_t count = dBufferFull_ ? kDispatchBufferSize : ((dHead_ - dTail_) & kRingMask);
    if (delivering_) {
      largestReadAhead_ = count;  // the delivery's end empties the ring
      readAheadCount_ = count;
    } else {
      dTail_ = dHead_;
      readAheadCount_ = 0;
    }
  }
  dBufferFull_ = false;
  dataScanPos_ = dHead_;
  unscanned_ = 0;
  TCriticalSectionGuard g(generalLock_);
  for (TDataTrigger& t : dataTriggers_) {
    std::fill(t.Progress.begin(), t.Progress.end(), 0);
    t.Matched = false;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Block output

int TSerBaseDispatcher::PutBlock(const void* block, uint32_t length) {
  if (length == 0) return 0;
  bool refused = false;
  uint32_t errors = 0;
  {
    TCriticalSectionGuard o(outputLock_);
    if (!oBuffer_) return ecPutBlockFail;
    const uint32_t used = OutputUsed();
    if (length > outQueueSize_ - used) return ecOutputBufferTooSmall;
    if (length == outQueueSize_ - used) oBufferFull_ = true;
    if (QueueOutput(static_cast<const uint8_t*>(block), length) <= 0) {
      refused = true;
      TCommQueueStatus status;
      errors = TakeDeviceErrors(status);
    }
    outSentPending_ = true;
  }
  if (!refused) return 0;
  TCriticalSectionGuard g(generalLock_);
  if (lastError_ != -1) lastError_ |= static_cast<int>(errors & 0x1F);
  return ecPutBlockFail;
}

uint32_t TSerBaseDispatcher::OutputFree() {
  TCriticalSectionGuard o(outputLock_);
  return outQueueSize_ - OutputUsed();
}

void TSerBaseDispatcher::DiscardOutput() { PurgeQueue(0); }

// ---------------------------------------------------------------------------------------------
// Triggers

void TSerBaseDispatcher::SetLengthTrigger(uint16_t length) {
  TCriticalSectionGuard g(generalLock_);
  lengthTrigger_ = length;
}

uint16_t TSerBaseDispatcher::LengthTrigger() {
  TCriticalSectionGuard g(generalLock_);
  return lengthTrigger_;
}

void TSerBaseDispatcher::ClearAllTriggers() {
  TCriticalSectionGuard g(generalLock_);
  lengthTrigger_ = 0;
  timerTriggers_.clear();
  dataTriggers_.clear();
  statusTriggers_.clear();
  nextTriggerHandle_ = 1;
}

void TSerBaseDispatcher::SaveTriggers(TSavedTriggers& saved) {
  TCriticalSectionGuard g(generalLock_);
  saved.LengthTrigger = lengthTrigger_;
  saved.Timers = timerTriggers_;
  saved.Data = dataTriggers_;
  saved.Status = statusTriggers_;
}

void TSerBaseDispatcher::RestoreTriggers(const TSavedTriggers& saved) {
  TCriticalSectionGuard g(generalLock_);
  lengthTrigger_ = saved.LengthTrigger;
  timerTriggers_ = saved.Timers;
  dataTriggers_ = saved.Data;
  statusTriggers_ = saved.Status;
  uint16_t highest = 0;
  for (const auto& t : timerTriggers_) highest = std::max(highest, t.Handle);
  for (const auto& t : dataTriggers_) highest = std::max(highest, t.Handle);
  for (const auto& t : statusTriggers_) highest = std::max<uint16_t>(highest, t.Handle >> 3);
  nextTriggerHandle_ = static_cast<uint16_t>(std::max<int>(nextTriggerHandle_, highest + 1));
}

int TSerBaseDispatcher::AddTimerTrigger() {
  TCriticalSectionGuard g(generalLock_);
  if (nextTriggerHandle_ >= 0x1FFF) return -5001;
  TTimerTrigger t;
  t.Handle = nextTriggerHandle_++;
  timerTriggers_.push_back(t);
  return t.Handle;
}

int TSerBaseDispatcher::AddDataTrigger(const std::string& text, bool ignoreCase) {
  if (text.empty()) return ecBadArgument;
  if (text.size() > kMaxTriggerLength) return -5002;
  TCriticalSectionGuard g(generalLock_);
  if (nextTriggerHandle_ >= 0x1FFF) return -5001;
  TDataTrigger t;
  t.Handle = nextTriggerHandle_++;
  t.IgnoreCase = ignoreCase;
  t.Text = text;
  if (ignoreCase)
    for (char& c : t.Text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  t.Progress.assign(t.Text.size(), 0);
  dataTriggers_.push_back(t);
  return t.Handle;
}

int TSerBaseDispatcher::AddStatusTrigger(uint8_t kind) {
  if (kind < stModem || kind > stOutSent) return ecBadArgument;
  TCriticalSectionGuard g(generalLock_);
  if (nextTriggerHandle_ >= 0x1FFF) return -5001;
  TStatusTrigger t;
  t.Handle = static_cast<uint16_t>((nextTriggerHandle_++ << 3) | kind);
  t.Kind = kind;
  statusTriggers_.push_back(t);
  return t.Handle;
}

int TSerBaseDispatcher::RemoveTrigger(uint16_t handle) {
  TCriticalSectionGuard g(generalLock_);
  auto erase = [handle](auto& list) {
    auto it = std::find_if(list.begin(), list.end(), [handle](const auto& t) { return t.Handle == handle; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
  };
  if (StatusKind(handle) != 0 && erase(statusTriggers_)) return 0;
  if (erase(timerTriggers_) || erase(dataTriggers_)) return 0;
  return -5003;
}

int TSerBaseDispatcher::SetTimerTrigger(uint16_t handle, int32_t ticks, bool activate) {
  TCriticalSectionGuard g(generalLock_);
  for (TTimerTrigger& t : timerTriggers_) {
    if (t.Handle != handle) continue;
    t.Ticks = ticks;
    t.Armed = activate;
    if (activate) SetTickTimer(t.Timer, ticks);
    return 0;
  }
  return -5003;
}

int TSerBaseDispatcher::SetStatusTrigger(uint16_t handle, uint16_t value, bool activate) {
  TCriticalSectionGuard g(generalLock_);
  for (TStatusTrigger& t : statusTriggers_) {
    if (t.Handle != handle) continue;
    t.Value = value;
    t.Armed = activate;
    t.Fired = false;
    if (activate && t.Kind == stOutSent) outSentPending_ = false;
    return 0;
  }
  return -5003;
}

void TSerBaseDispatcher::ResetStatusHits() {
  TCriticalSectionGuard g(generalLock_);
  for (TStatusTrigger& t : statusTriggers_) t.Fired = false;
  statusHit_ = false;
}

bool TSerBaseDispatcher::MatchDataTriggerChar(TDataTrigger& trigger, char c) {
  if (trigger.IgnoreCase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string& text = trigger.Text;
  const size_t n = text.size();
  if (n == 0) return false;
  std::vector<uint16_t>& p = trigger.Progress;
  bool restarted = false;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && !(p[i] > 0 || (!restarted && text[0] == c))) break;
    if (text[p[i]] == c) {
      ++p[i];
      if (p[i] == n) {
        std::fill(p.begin(), p.end(), 0);
        return true;
      }
    } else if (text[0] == c) {
      p[i] = 1;
    } else {
      p[i] = 0;
    }
    if (p[i] == 1) restarted = true;
  }
  return false;
}

bool TSerBaseDispatcher::CheckDataTriggers() {
  for (;;) {
    char c;
    uint32_t position;
    {
      TCriticalSectionGuard d(dispatchLock_);
      if (!dBuffer_ || unscanned_ == 0) break;
      position = dataScanPos_;
      c = static_cast<char>(dBuffer_[position]);
    }
    size_t longest = 0;
    std::vector<std::pair<uint16_t, uint16_t>> matched;  // handle, length
    {
      TCriticalSectionGuard g(generalLock_);
      for (TDataTrigger& t : dataTriggers_) {
        if (t.Length() == 0 || t.Matched) continue;
        if (MatchDataTriggerChar(t, c)) {
          t.Matched = true;
          longest = std::max(longest, t.Length());
        }
      }
      if (longest > 0) {
        for (auto it = dataTriggers_.rbegin(); it != dataTriggers_.rend(); ++it) {
          if (!it->Matched) continue;
          it->Matched = false;
          matched.emplace_back(it->Handle, static_cast<uint16_t>(it->Length()));
        }
      }
    }
    bool announceBefore = false;
    uint32_t beforeCount = 0;
    {
      TCriticalSectionGuard d(dispatchLock_);
      if (longest > 0) {
        const uint16_t length = LengthTrigger();
        const uint32_t upToHere = ((position - dTail_) & kRingMask) + 1;
        // (The owner may have taken characters directly before they were scanned.)
        const bool waiting = upToHere <= WaitingCount();
        if (length != 0 && newSinceNotify_ && waiting && upToHere > longest && upToHere - longest >= length) {
          announceBefore = true;
          beforeCount = static_cast<uint32_t>(upToHere - longest);
          newSinceNotify_ = false;
          reannounce_ = false;
        }
      }
      dataScanPos_ = (position + 1) & kRingMask;
      --unscanned_;
      newSinceNotify_ = true;
    }
    if (longest == 0) continue;
    bool result = true;
    if (announceBefore) result = SendTriggerToHandlers(APW_TRIGGERAVAIL, beforeCount, 0);
    for (const auto& [handle, length] : matched) {
      if (closePending_) return false;
      result = SendTriggerToHandlers(APW_TRIGGERDATA, handle, length);
    }
    return result;
  }
  const uint16_t length = LengthTrigger();
  uint32_t count = 0;
  {
    TCriticalSectionGuard d(dispatchLock_);
    if (length == 0 || !(newSinceNotify_ || reannounce_)) return false;
    count = WaitingCount();
    if (count < length) return false;
    newSinceNotify_ = false;
    reannounce_ = false;
  }
  return SendTriggerToHandlers(APW_TRIGGERAVAIL, count, 0);
}

bool TSerBaseDispatcher::CheckStatusTriggers() {
  uint16_t handle = 0;
  uint16_t data = 0;
  {
    TCriticalSectionGuard g(generalLock_);
    TStatusTrigger* hit = nullptr;
    for (TStatusTrigger& t : statusTriggers_) {
      if (!t.Armed || t.Fired) continue;
      bool holds = false;
      switch (t.Kind) {
        case stModem: {
          const uint8_t mask = static_cast<uint8_t>(t.Value >> 8);
          const uint8_t expected = static_cast<uint8_t>(t.Value & 0xFF);
          holds = ((modemStatus_ ^ expected) & mask) != 0;
          break;
        }
        case stLine:
          if ((lastError_ & t.Value) != 0) {
            holds = true;
            t.Value = static_cast<uint16_t>(lastError_ == -1 ? t.Value : lastError_);
          }
          break;
        case stOutBuffFree: {
          const uint32_t free = OutputFree();
          holds = free >= t.Value;
          data = static_cast<uint16_t>(std::min<uint32_t>(free, 0xFFFF));
          break;
        }
        case stOutBuffUsed: {
          uint32_t used;
          {
            TCriticalSectionGuard o(outputLock_);
            used = OutputUsed();
          }
          holds = used <= t.Value;
          data = static_cast<uint16_t>(std::min<uint32_t>(used, 0xFFFF));
          break;
        }
        case stOutSent:
          if (outSentPending_) {
            holds = true;
            outSentPending_ = false;
          }
          break;
        default:
          break;
      }
      if (holds) {
        hit = &t;
        break;
      }
    }
    if (!hit) return false;
    hit->Armed = false;
    hit->Fired = true;
    statusHit_ = true;
    handle = hit->Handle;
    if (hit->Kind != stOutBuffFree && hit->Kind != stOutBuffUsed) data = 0;
  }
  return SendTriggerToHandlers(APW_TRIGGERSTATUS, handle, data);
}

bool TSerBaseDispatcher::CheckTimerTriggers() {
  uint16_t handle = 0;
  {
    TCriticalSectionGuard g(generalLock_);
    auto it = std::find_if(timerTriggers_.begin(), timerTriggers_.end(),
                           [](const TTimerTrigger& t) { return t.Armed && TickTimerExpired(t.Timer); });
    if (it == timerTriggers_.end()) return false;
    it->Armed = false;
    handle = it->Handle;
  }
  return SendTriggerToHandlers(APW_TRIGGERTIMER, handle, 0);
}

bool TSerBaseDispatcher::CheckAllTriggers() {
  if (CheckTimerTriggers()) return true;
  if (CheckStatusTriggers()) return true;
  return CheckDataTriggers();
}

// ---------------------------------------------------------------------------------------------
// Dispatch step

bool TSerBaseDispatcher::FillDispatchBuffer() {
  TCriticalSectionGuard d(dispatchLock_);
  if (!dBuffer_) return false;
  if (dBufferFull_) return true;
  const uint32_t n = ReceiveQueueUsed();
  {
    TCriticalSectionGuard g(generalLock_);
    comStatus_.InQueue = n;
  }
  if (n == 0) return false;
  uint32_t freeSpace, contiguous;
  if (dHead_ == dTail_) {
    freeSpace = kDispatchBufferSize;
    contiguous = kDispatchBufferSize - dHead_;
  } else if (dTail_ < dHead_) {
    freeSpace = kDispatchBufferSize + dTail_ - dHead_;
    contiguous = kDispatchBufferSize - dHead_;
  } else {
    freeSpace = contiguous = dTail_ - dHead_;
  }
  const uint32_t m = std::min(freeSpace, n);
  uint32_t second = contiguous < m ? m - contiguous : 0;
  if (contiguous != 0) {
    int r = ReadReceived(dBuffer_.get() + dHead_, contiguous);
    if (r < 0) {
      ReadFailed(-1);
      r = 0;
    }
    dHead_ += static_cast<uint32_t>(r);
    unscanned_ += static_cast<uint32_t>(r);
    if (static_cast<uint32_t>(r) < contiguous) second = 0;
    if (dHead_ == kDispatchBufferSize) dHead_ = 0;
    if (r > 0) dBufferFull_ = dHead_ == dTail_;
  }
  if (second != 0) {
    int r = ReadReceived(dBuffer_.get() + dHead_, second);
    if (r < 0) {
      ReadFailed(-1);
      r = 0;
    }
    dHead_ = (dHead_ + static_cast<uint32_t>(r)) & kRingMask;
    unscanned_ += static_cast<uint32_t>(r);
    if (r > 0) dBufferFull_ = dHead_ == dTail_;
  }
  return true;
}

void TSerBaseDispatcher::ProcessQueues() {
  uint32_t status = 0;
  if (TIOBuffer* b = receiveQueue_.Peek()) {
    if (auto* sb = dynamic_cast<TStatusBuffer*>(b)) {
      status = sb->Status();
      delete receiveQueue_.Pop();
    } else {
      receiveQueue_.Release(b);
    }
  }
  {
    TCriticalSectionGuard g(generalLock_);
    lastStatusWord_ = status;
    if (status & (EV_RING | EV_RINGTE)) ringFlag_ = true;
  }
  bool anyFired = false;
  auto statusLoop = [&] {
    if (InDelivery()) return;
    while (!closePending_ && CheckStatusTriggers()) anyFired = true;
    if (anyFired) ResetStatusHits();
  };
  if (status & (EV_CTS | EV_DSR | EV_RLSD | EV_RING | EV_RINGTE)) {
    RefreshModemStatus();
    statusLoop();
  }
  if (status & (EV_BREAK | EV_ERR)) {
    RefreshLineError();
    statusLoop();
  }
  FillDispatchBuffer();
  if (!InDelivery()) {
    const uint8_t modem = TakeModemStatus();
    {
      TCriticalSectionGuard g(generalLock_);
      modemStatus_ = modem;
    }
    while (!closePending_ && CheckStatusTriggers()) anyFired = true;
    while (!closePending_ && !InDelivery() && CheckDataTriggers()) {
    }
  }
  if (anyFired) ResetStatusHits();
}

void TSerBaseDispatcher::PollTimerAndStatusTriggers() {
  if (closePending_ || InDelivery()) return;
  {
    TCriticalSectionGuard g(generalLock_);
    statusHit_ = false;
  }
  bool anyStatus = false;
  while (!closePending_ && !InDelivery()) {
    if (CheckStatusTriggers()) {
      anyStatus = true;
      continue;
    }
    if (!CheckTimerTriggers()) break;
  }
  if (anyStatus) ResetStatusHits();
}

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
}

void TSerBaseDispatcher::DeregisterWndTriggerHandler(HWND window) {
  TCriticalSectionGuard g(generalLock_);
  auto it = std::find_if(wndHandlers_.begin(), wndHandlers_.end(),
                         [window](const WndHandler& h) { return h.Window == window && !h.Removed; });
  if (it == wndHandlers_.end()) {
    RecomputeDelivery(0);
    return;
  }
  if (InDelivery()) {
    it->Removed = true;
    removedDuringDelivery_ = true;
  } else {
    wndHandlers_.erase(it);
  }
}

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

bool TSerBaseDispatcher::FinishReadAhead(UINT msg, WPARAM wParam) {
  TCriticalSectionGuard d(dispatchLock_);
  delivering_ = false;
  const uint32_t largest = std::max(largestReadAhead_, readAheadCount_);
  if (dBuffer_ && largest != 0) {
    dTail_ = (dTail_ + largest) & kRingMask;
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

bool TSerBaseDispatcher::SendTriggerToHandlers(UINT msg, WPARAM wParam, uint16_t data) {
  std::lock_guard<std::recursive_mutex> delivery(deliveryMutex_);
  std::vector<HWND> windows;
  {
    TCriticalSectionGuard g(generalLock_);
    if (!deliveryNeeded_) return true;
    inDelivery_ = true;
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
  const LPARAM lParam = static_cast<LPARAM>(handle_) * 65536 + data;
  bool result = true;
  for (HWND window : windows) {
    {
      TCriticalSectionGuard g(generalLock_);
      auto it = std::find_if(wndHandlers_.begin(), wndHandlers_.end(),
                             [window](const WndHandler& h) { return h.Window == window; });
      if (it == wndHandlers_.end() || it->Removed) continue;
    }
    uint64_t entriesBefore;
    {
      TCriticalSectionGuard d(dispatchLock_);
      readAheadCount_ = 0;
      entriesBefore = handlerEntries_;
    }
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
  killThreads_ = true;
  killEvent_.Set();
}

void TSerBaseDispatcher::ThreadFinished(TThread* thread, int result) {
  if (result == ecDeviceWrite || result == ecDeviceRead) {
    {
      TCriticalSectionGuard g(generalLock_);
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
    if (--runningThreads_ == 0) {
      threadsStarted_ = false;
      deleteMe = orphaned_;
    }
  }
  // Nothing of this dispatcher may be touched from here on unless it is ours to free.
  if (deleteMe) delete this;
}

bool TSerBaseDispatcher::WaitThreadEnd(TThread* const& thread, uint32_t timeoutMs) {
  const uint32_t start = MillisecondClock();
  for (;;) {
    {
      TCriticalSectionGuard g(generalLock_);
      if (thread == nullptr) return true;
    }
    if (MillisecondClock() - start >= timeoutMs) return false;
    threadEndedEvent_.WaitFor(10);
  }
}

void TSerBaseDispatcher::SetThreadPriorities(int boost) {
  TCriticalSectionGuard g(generalLock_);
  if (boost == priorityBoost_) return;
  priorityBoost_ = boost;
  auto priority = [](int step) {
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
  if (writeThread_) writeThread_->SetPriority(static_cast<TThreadPriority>(std::clamp(priorityBoost_ + (on ? 4 : 3), 0, 6)));
  return 0;
}

int TSerBaseDispatcher::SetQueueSizesWhileOpen(uint32_t inSize, uint32_t outSize) {
  return SetQueueSizes(inSize, outSize) ? 0 : -GetLastSystemError();
}
