// Character input, block output and the dispatch step of the dispatcher: the receive ring
// filled from the device, reading and peeking characters, and the output queue.
#include "serial/dispatcher.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/kernel/application.h"
#include "platform/os/system_errors.h"
#include "platform/kernel/threads.h"
#include "serial/errors.h"

namespace {

// Characters move from the receive queue through the dispatch ring to the reader, and blocks go to
// the output queue. ProcessQueues is the dispatch step: it takes a status word, refreshes the
// modem and line state, fills the ring and fires status and data triggers. Outside a delivery
// GetChar moves the tail; during one it only counts ahead, and the delivery's end moves the tail.
// Ring positions are guarded by the dispatch lock, which must be reentrant because GetChar calls
// PeekRingChar while holding it. Where the general lock is needed too, it is taken second.
constexpr uint32_t kRingMask = kDispatchBufferSize - 1;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Character input

bool TSerBaseDispatcher::CharReady() {
  TCriticalSectionGuard d(dispatchLock_);
  if (!dBuffer_) return false;
  // Head and tail are equal both in an empty ring and in a full one; dBufferFull_ tells them
  // apart.
  if (!delivering_) return dHead_ != dTail_ || dBufferFull_;
  if (((dTail_ + readAheadCount_) & kRingMask) != dHead_) return true;
  // In a full ring the read position equals the head before the first character and again after
  // the last, so the count has to decide.
  return dBufferFull_ && readAheadCount_ < kDispatchBufferSize;
}

int TSerBaseDispatcher::PeekRingChar(uint32_t n, char& c) {
  TCriticalSectionGuard d(dispatchLock_);
  if (!dBuffer_) return ecBufferIsEmpty;
  // The mask also corrects a wrapped head: with head 5 and tail 8190 the count is 7.
  const uint32_t count = dBufferFull_ ? kDispatchBufferSize : ((dHead_ - dTail_) & kRingMask);
  if (n == 0 || count < n) return ecBufferIsEmpty;
  // n counts from 1 at the tail, so tail 8190 and n 3 read index 0.
  c = static_cast<char>(dBuffer_[(dTail_ + n - 1) & kRingMask]);
  return 0;
}

int TSerBaseDispatcher::GetChar(char& c) {
  TCriticalSectionGuard d(dispatchLock_);
  if (delivering_) {
    ++readAheadCount_;
    const int r = PeekRingChar(readAheadCount_, c);
    // Nothing was there to read, so the count is taken back; otherwise the delivery's end would
    // move the tail past characters no one saw.
    if (r < 0)
      --readAheadCount_;
    else
      trace_.Record('R', static_cast<uint8_t>(c));
    return r;
  }
  const int r = PeekRingChar(1, c);
  if (r == 0) {
    dTail_ = (dTail_ + 1) & kRingMask;
    dBufferFull_ = false;
    trace_.Record('R', static_cast<uint8_t>(c));
  }
  return r;
}

uint32_t TSerBaseDispatcher::WaitingCount() {
  TCriticalSectionGuard d(dispatchLock_);
  if (!dBuffer_) return 0;
  uint32_t count = dBufferFull_ ? kDispatchBufferSize : ((dHead_ - dTail_) & kRingMask);
  // The smaller value is subtracted so that the unsigned count cannot drop below zero.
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
      // The tail must not move under a running handler, so every character counts as read instead.
      largestReadAhead_ = count;  // the delivery's end empties the ring
      readAheadCount_ = count;
    } else {
      dTail_ = dHead_;
      readAheadCount_ = 0;
    }
  }
  dBufferFull_ = false;
  // Scanning resumes at the head, and the match progress is cleared below so that a text half
  // matched before the discard cannot be completed by characters after it.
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
    // Comparing with the free space avoids the overflow that adding length to the used count could
    // cause. A block goes in whole or not at all.
    if (length > outQueueSize_ - used) return ecOutputBufferTooSmall;
    // An exact fit brings the output head round to the tail, which without this flag would look
    // like an empty ring.
    if (length == outQueueSize_ - used) oBufferFull_ = true;
    if (QueueOutput(static_cast<const uint8_t*>(block), length) <= 0) {
      refused = true;
      TCommQueueStatus status;
      errors = TakeDeviceErrors(status);
    }
    outSentPending_ = true;
  }
  if (!refused) {
    trace_.Record('T', static_cast<const uint8_t*>(block), length);
    log_.Record(ltDispatch, lsWriteCom, length, block, length);
    return 0;
  }
  // Taken only after the output lock has been released, so the two are not nested here.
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
// Dispatch step

bool TSerBaseDispatcher::FillDispatchBuffer() {
  TCriticalSectionGuard d(dispatchLock_);
  if (!dBuffer_) return false;
  if (dBufferFull_) {
    log_.Record(ltDispatch, lsStatus, 21, "Dispatch buffer full.", 0);
    return true;
  }
  const uint32_t n = ReceiveQueueUsed();
  {
    TCriticalSectionGuard g(generalLock_);
    comStatus_.InQueue = n;
  }
  if (n == 0) return false;
  uint32_t freeSpace, contiguous;
  // A full ring has already returned above, so equal positions mean empty here.
  if (dHead_ == dTail_) {
    freeSpace = kDispatchBufferSize;
    contiguous = kDispatchBufferSize - dHead_;
  } else if (dTail_ < dHead_) {
    // With tail 100 and head 8000, 292 places are free, 192 of them before the end. If 250
    // characters wait, the second read asks for 58.
    freeSpace = kDispatchBufferSize + dTail_ - dHead_;
    contiguous = kDispatchBufferSize - dHead_;
  } else {
    freeSpace = contiguous = dTail_ - dHead_;
  }
  const uint32_t m = std::min(freeSpace, n);
  uint32_t second = contiguous < m ? m - contiguous : 0;
  if (contiguous != 0) {
    // Asks for the whole stretch rather than the counted n, so characters that arrived since the
    // count can come along.
    int r = ReadReceived(dBuffer_.get() + dHead_, contiguous);
    if (r < 0) {
      ReadFailed(-1);
      r = 0;
    }
    if (r > 0 && log_.Logging()) log_.Record(ltDispatch, lsReadCom, r, dBuffer_.get() + dHead_, r);
    dHead_ += static_cast<uint32_t>(r);
    unscanned_ += static_cast<uint32_t>(r);
    // A short read means that the queue had no more to give, and the head has not reached the end,
    // so the second read is dropped.
    if (static_cast<uint32_t>(r) < contiguous) second = 0;
    if (dHead_ == kDispatchBufferSize) dHead_ = 0;
    // Only a read that brought something can fill the ring; after an empty read, equal positions
    // still mean empty.
    if (r > 0) dBufferFull_ = dHead_ == dTail_;
  }
  if (second != 0) {
    // The first read filled the stretch to the end and the head is back at 0. The size is limited
    // by the free space, so the head can reach the tail but not pass it.
    int r = ReadReceived(dBuffer_.get() + dHead_, second);
    if (r < 0) {
      ReadFailed(-1);
      r = 0;
    }
    if (r > 0 && log_.Logging()) log_.Record(ltDispatch, lsReadCom, r, dBuffer_.get() + dHead_, r);
    dHead_ = (dHead_ + static_cast<uint32_t>(r)) & kRingMask;
    unscanned_ += static_cast<uint32_t>(r);
    if (r > 0) dBufferFull_ = dHead_ == dTail_;
  }
  return true;
}

void TSerBaseDispatcher::ProcessQueues() {
  uint32_t status = 0;
  // At most one status buffer is consumed per call, and only from the front of the queue. A buffer
  // of another kind is released without being popped.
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
  // Runs until no status trigger fires any more, since each firing calls handlers that may change
  // the state. It stays out of a delivery that is still open.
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
  // Runs even while a delivery is open: filling moves only the head, so what a handler is reading
  // stays in place.
  FillDispatchBuffer();
  if (!InDelivery()) {
    const uint8_t modem = TakeModemStatus();
    {
      TCriticalSectionGuard g(generalLock_);
      modemStatus_ = modem;
    }
    while (!closePending_ && CheckStatusTriggers()) anyFired = true;
    // A close in progress discards the input: delivering what is left would only hold it up.
    while (!closePending_ && !Killed() && !InDelivery() && CheckDataTriggers()) {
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
  // Status triggers go first: timers are checked only when no status trigger fires, and after a
  // timer fires the status triggers get another turn. The loop ends when neither kind fires.
  while (!closePending_ && !InDelivery()) {
    if (CheckStatusTriggers()) {
      anyStatus = true;
      continue;
    }
    if (!CheckTimerTriggers()) break;
  }
  if (anyStatus) ResetStatusHits();
}
