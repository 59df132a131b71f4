/*
 * Moves bytes between a serial device and the dispatcher through four threads that StartThreads
 * starts one after another. Received bytes and line events share one receive queue, so they keep
 * their order until the dispatch thread works through it. Output goes the other way, from
 * QueueOutput into a ring that the write thread empties. Killed() is the common stop signal, and a
 * device failure in the read or write thread raises it for the others too. Closing ends the
 * dispatch thread last, after the threads that feed it.
 */
#include "serial/device_dispatcher.h"

#include <cstring>
#include <new>
#include <thread>

#include "platform/kernel/application.h"
#include "platform/os/system_errors.h"
#include "serial/errors.h"

namespace {
constexpr uint32_t kReadChunk = 256;
// Longest idle wait of the read and dispatch threads; in the latter it also bounds how long timer
// triggers go unpolled when no data arrives.
constexpr int kReadWaitMs = 50;
constexpr int kWriteWaitMs = 100;
constexpr uint32_t kThreadStartWaitMs = 3000;
constexpr uint32_t kFlushWaitMs = 5000;
// The read, write and status threads end within one wait step of being told to; these bounds
// only keep a close from hanging when something is badly wrong.
constexpr uint32_t kWorkerEndWaitMs = 2000;
// CloseDevice grants the dispatch thread up to two of these steps before a last wait based on the
// trigger send time-out.
constexpr uint32_t kDispatchEndStepMs = 36 * kMsPerTick;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Threads

TSerDispatcherThread::TSerDispatcherThread(TSerWin32Dispatcher* dispatcher)
    : TThread(true), dispatcher_(dispatcher) {
  // The object deletes itself after Execute, so the dispatcher's thread pointers must not be used
  // to delete it. It is created suspended, which lets StartThread finish its bookkeeping before
  // Execute runs.
  SetFreeOnTerminate(true);
}

// Killed is tested before the queue is processed, so a stop request does not fire more triggers,
// and again afterwards together with ClosePending, because a handler run in between may have
// closed the port.
void TDispThread::Execute() {
  TSerWin32Dispatcher* d = dispatcher_;
  d->ThreadStarted();
  try {
    for (;;) {
      d->ReceiveQueue().WaitForBuffer(kReadWaitMs);
      if (d->Killed()) break;
      d->ProcessQueues();
      d->PollTimerAndStatusTriggers();
      if (d->Killed() || d->ClosePending()) break;
      // A full ring leaves the queue filled; wait a little for the reader instead of spinning.
      if (d->RingFull()) WaitForPollEvents({&d->killEvent_}, 5);
    }
  } catch (const std::exception& e) {
    // The handler stands outside the loop: an exception ends the thread, but the closing steps
    // below still run.
    if (Application) Application->HandleException(e);
  }
  d->generalEvent_.Set();
  if (d->ClosePending() || d->Killed()) d->releaseOnThreadEnd_ = true;
  d->ThreadFinished(this, 0);
}

// The inner loop drains the device before waiting again. With 600 bytes waiting it can queue
// buffers of 256, 256 and 88 bytes, then a read of 0 ends the pass. Push hands the buffer over; an
// unfilled one is kept for the next pass and deleted at the end.
void TReadThread::Execute() {
  TSerWin32Dispatcher* d = dispatcher_;
  d->ThreadStarted();
  int result = 0;
  TDataBuffer* buffer = nullptr;
  while (!Terminated() && !d->Killed()) {
    // Received bytes wake the wait at once; otherwise the device is looked at every 50 ms.
    const int waited = d->device_.WaitReadable({&d->killEvent_, &d->serialDataEvent_}, kReadWaitMs);
    if (waited == TSerialDevice::wrFailed) {
      d->SetLastThreadError(GetLastSystemError());
      result = ecDeviceRead;
      d->Kill();
      break;
    }
    if (d->Killed()) break;
    bool failed = false;
    for (;;) {
      if (!buffer) {
        try {
          buffer = new TDataBuffer(kReadChunk);
        } catch (...) {
          result = ecTapiNoMem;
          d->Kill();
          failed = true;
          break;
        }
      }
      const long n = d->device_.Read(buffer->Data(), kReadChunk);
      if (n > 0) {
        buffer->SetUsed(static_cast<uint32_t>(n));
        d->ReceiveQueue().Push(buffer);
        buffer = nullptr;
        continue;
      }
      if (n < 0) {
        d->Kill();
        // An invalid handle ends the thread without reporting a read error.
        if (GetLastSystemError() != sys_error::InvalidHandle) {
          d->SetLastThreadError(GetLastSystemError());
          result = ecDeviceRead;
        }
        failed = true;
      }
      break;
    }
    if (failed) break;
  }
  delete buffer;
  d->ThreadFinished(this, result);
}

// Takes the whole ring as one block under the lock and writes it outside the lock, so QueueOutput
// can refill the ring while the device is slow. It repeats until the ring is found empty. Bytes
// already taken no longer count in OutputUsed.
int TWriteThread::WriteSerial() {
  TSerWin32Dispatcher* d = dispatcher_;
  for (;;) {
    std::unique_ptr<uint8_t[]> block;
    uint32_t length = 0;
    {
      TCriticalSectionGuard o(d->outputLock_);
      if (!d->oBuffer_) return 0;
      // OutputUsed enters outputLock_ again, so that lock must be reentrant.
      length = d->OutputUsed();
      if (length == 0) return 0;
      block.reset(new uint8_t[length]);
      const uint32_t size = d->outQueueSize_;
      // A full ring has head equal to tail and belongs in the wrapped branch. With size 100, tail
      // 80 and head 30, length is 50: 20 bytes come from the end and 30 from the start.
      if (d->oTail_ < d->oHead_) {
        std::memcpy(block.get(), d->oBuffer_.get() + d->oTail_, length);
      } else {
        const uint32_t first = size - d->oTail_;
        std::memcpy(block.get(), d->oBuffer_.get() + d->oTail_, first);
        std::memcpy(block.get() + first, d->oBuffer_.get(), d->oHead_);
      }
      d->oHead_ = d->oTail_ = 0;
      d->oBufferFull_ = false;
    }
    uint32_t written = 0;
    while (written < length) {
      const long n = d->device_.Write(block.get() + written, length - written);
      if (n > 0) {
        written += static_cast<uint32_t>(n);
        continue;
      }
      if (n < 0) {
        // An aborted write is what a purge with PURGE_TXABORT causes, so the rest of the block is
        // dropped without an error.
        if (GetLastSystemError() == sys_error::OperationAborted) return 0;
        d->SetLastThreadError(GetLastSystemError());
        return ecDeviceWrite;
      }
      // The driver's queue is full: wait until it takes more, the output is flushed or the
      // thread is told to end.
      const int waited = d->device_.WaitWritable({&d->flushEvent_, &d->killEvent_}, kWriteWaitMs);
      // WaitWritable numbers the events from 1, whereas WaitForPollEvents in Execute numbers them
      // from 0. After a time-out the write is simply tried again.
      if (waited == 1) {
        d->generalEvent_.Set();  // confirms the flush; the rest of the block is dropped
        return 0;
      }
      if (waited == 2) return 0;
      if (waited == TSerialDevice::wrFailed) {
        d->SetLastThreadError(GetLastSystemError());
        return ecDeviceWrite;
      }
    }
  }
}

void TWriteThread::Execute() {
  TSerWin32Dispatcher* d = dispatcher_;
  d->ThreadStarted();
  int result = 0;
  while (!Terminated() && !d->Killed()) {
    const int waited = WaitForPollEvents({&d->outputEvent_, &d->flushEvent_, &d->killEvent_}, kWriteWaitMs);
    if (waited == 0 && !d->Killed()) {
      if (WriteSerial() != 0) {
        d->Kill();
        if (d->LastThreadError() != sys_error::InvalidHandle) result = ecDeviceWrite;
      }
    } else if (waited == 1) {
      // No block is being written here, but PurgeQueue still waits for this confirmation.
      d->generalEvent_.Set();
    }
  }
  d->ThreadFinished(this, result);
}

// Wakes the read thread for received characters and queues the other events as status buffers,
// which ReadReceived treats as boundaries in the data.
void TStatusThread::Execute() {
  TSerWin32Dispatcher* d = dispatcher_;
  d->ThreadStarted();
  int result = 0;
  const uint32_t mask = EV_RXCHAR | EV_CTS | EV_DSR | EV_RLSD | EV_BREAK | EV_ERR | EV_RING | EV_RINGTE;
  while (!Terminated() && !d->Killed()) {
    // Serves as the polling interval, yet a kill ends it early.
    WaitForPollEvents({&d->killEvent_}, kStatusPollMs);
    if (d->Killed()) break;
    const uint32_t events = d->device_.PollEvents(mask);
    if (events & EV_RXCHAR) d->serialDataEvent_.Set();
    if (events & (EV_CTS | EV_DSR | EV_RLSD | EV_BREAK | EV_ERR | EV_RING | EV_RINGTE)) {
      TStatusBuffer* buffer = new (std::nothrow) TStatusBuffer(events);
      if (!buffer) {
        result = ecTapiNoMem;
        d->Kill();
        break;
      }
      d->ReceiveQueue().Push(buffer);
    }
  }
  d->ThreadFinished(this, result);
}

// ---------------------------------------------------------------------------------------------
// Dispatcher

TSerWin32Dispatcher::TSerWin32Dispatcher(TSerCustomComPort* owner) : TSerBaseDispatcher(owner) {}

// The port must be closed here, while the overrides of this class can still be called; in the base
// destructor they no longer could. A pending close leaves just the buffers to release. The wait
// then gives running threads time to stop using the members.
TSerWin32Dispatcher::~TSerWin32Dispatcher() {
  if (closePending_)
    ReleaseBuffers();
  else
    ClosePort();
  TickTimer timer;
  SetTickTimer(timer, 36);
  while (runningThreads_ > 0 && !TickTimerExpired(timer)) threadEndedEvent_.WaitFor(10);
  device_.Close();
}

// The thread is counted and its pointer stored before it starts, so neither is missing once
// Execute runs. The wait on generalEvent_ is bounded, so a slow start does not block the opening
// for good.
template <class T>
void TSerWin32Dispatcher::StartThread(TThread*& reference) {
  T* thread = new T(this);
  {
    std::lock_guard<std::mutex> lock(lifeMutex_);
    ++runningThreads_;
  }
  {
    TCriticalSectionGuard g(generalLock_);
    reference = thread;
  }
  thread->Start();
  generalEvent_.WaitFor(kThreadStartWaitMs);
}

void TSerWin32Dispatcher::StartThreads() {
  {
    TCriticalSectionGuard g(generalLock_);
    if (threadsStarted_) throw Exception("Dispatcher already started.");
    threadsStarted_ = true;
    // The old stop signal has to be cleared before the first start, or the new threads would leave
    // their loops at once.
    killThreads_ = false;
    killEvent_.Reset();
  }
  StartThread<TReadThread>(readThread_);
  StartThread<TDispThread>(dispThread_);
  StartThread<TWriteThread>(writeThread_);
  StartThread<TStatusThread>(statusThread_);
}

// Goes through CloseDevice, so the device is closed along with the threads.
void TSerWin32Dispatcher::StopThreads() {
  if (threadsStarted_) CloseDevice();
}

int TSerWin32Dispatcher::CloseDevice() {
  {
    TCriticalSectionGuard g(generalLock_);
    // A nested or concurrent call returns at once with 0, without waiting for the close in
    // progress.
    if (closeInProgress_) return 0;
    closeInProgress_ = true;
  }
  if (threadsStarted_) {
    Kill();
    WaitThreadEnd(statusThread_, kWorkerEndWaitMs);
    // Wakes the write thread even if it is waiting for the driver to take more output;
    // serialDataEvent_ does the same for the read thread below.
    flushEvent_.Set();
    WaitThreadEnd(writeThread_, kWorkerEndWaitMs);
    serialDataEvent_.Set();
    generalEvent_.Reset();
    WaitThreadEnd(readThread_, kWorkerEndWaitMs);
    bool insideHandler;
    {
      TCriticalSectionGuard d(dispatchLock_);
      insideHandler = handlersRunning_ > 0 && handlerThread_ == CurrentThreadID();
    }
    // Inside a trigger handler the dispatch thread may be waiting for this very handler: it
    // ends on its own once the handler returns, and the port completes its close later.
    // Otherwise messages that it sends to this thread are answered while we wait, and a
    // hand-over to another thread gives up within its time-out.
    if (!insideHandler && !WaitThreadEnd(dispThread_, kDispatchEndStepMs) &&
        !WaitThreadEnd(dispThread_, kDispatchEndStepMs))
      WaitThreadEnd(dispThread_, kTriggerSendTimeoutMs + 1000);
  }
  int result = 0;
  if (device_.IsOpen()) {
    result = device_.Close() ? 0 : -1;
    if (result == 0) deviceHandle_ = -1;
  }
  {
    TCriticalSectionGuard g(generalLock_);
    closeInProgress_ = false;
  }
  return result;
}

int TSerWin32Dispatcher::LineFunction(uint32_t function) {
  device_.EscapeFunction(function);
  return 0;
}

// 0 clears the output, any other value the input. A device that is not open counts as purged.
int TSerWin32Dispatcher::PurgeQueue(int which) {
  if (which == 0) {
    {
      TCriticalSectionGuard o(outputLock_);
      oBufferFull_ = false;
      oHead_ = oTail_ = 0;
    }
    const bool purged = !device_.IsOpen() || device_.Purge(PURGE_TXABORT | PURGE_TXCLEAR);
    bool writer;
    {
      TCriticalSectionGuard g(generalLock_);
      writer = writeThread_ != nullptr;
    }
    // Clearing the ring does not reach a block the write thread has already taken, so it is told
    // to drop that and confirm through generalEvent_.
    if (writer) {
      flushEvent_.Set();
      generalEvent_.WaitFor(kFlushWaitMs);
    }
    return purged ? 0 : -GetLastSystemError();
  }
  const bool purged = !device_.IsOpen() || device_.Purge(PURGE_RXABORT | PURGE_RXCLEAR);
  receiveQueue_.Clear();
  return purged ? 0 : -GetLastSystemError();
}

uint32_t TSerWin32Dispatcher::TakeDeviceErrors(TCommQueueStatus& status) {
  const uint32_t errors = device_.IsOpen() ? device_.TakeErrors(&status) : 0;
  TCriticalSectionGuard o(outputLock_);
  // Reports the fill of the output ring in place of any count the device supplied.
  status.OutQueue = oBuffer_ ? OutputUsed() : 0;
  return errors;
}

int TSerWin32Dispatcher::ReadFailed(int) { return 0; }

int TSerWin32Dispatcher::ReadControlBlock(TDeviceControlBlock& block) { return device_.GetState(block) ? 0 : -1; }

int TSerWin32Dispatcher::WriteControlBlock(const TDeviceControlBlock& block) {
  return device_.SetState(block) ? 0 : -GetLastSystemError();
}

// Asked for 300 bytes with buffers of 256 and 100 queued, it deletes the first and takes 44 from
// the second, leaving 56 for the next call. A status buffer stops the copy, so the result may be
// short or 0.
int TSerWin32Dispatcher::ReadReceived(uint8_t* buffer, uint32_t size) {
  uint32_t copied = 0;
  while (copied < size) {
    TIOBuffer* b = receiveQueue_.Peek();
    if (!b) break;
    auto* data = dynamic_cast<TDataBuffer*>(b);
    if (!data) {
      receiveQueue_.Release(b);  // a status event: handled in its order among the data
      break;
    }
    const uint32_t available = data->Used() - data->Taken();
    const uint32_t n = std::min(size - copied, available);
    std::memcpy(buffer + copied, data->Data() + data->Taken(), n);
    copied += n;
    data->SetTaken(data->Taken() + n);
    if (data->Taken() < data->Used()) {
      receiveQueue_.Release(b);
    } else {
      delete receiveQueue_.Pop();
    }
  }
  return static_cast<int>(copied);
}

// The caller must ensure that the block fits into the free space. With size 100, head 90 and
// length 25, 10 bytes go to the end, 15 to the start, and head becomes 15.
int TSerWin32Dispatcher::QueueOutput(const uint8_t* block, uint32_t length) {
  {
    TCriticalSectionGuard o(outputLock_);
    if (!oBuffer_) return 0;
    const uint32_t size = outQueueSize_;
    if (length > size - oHead_) {
      const uint32_t first = size - oHead_;
      std::memcpy(oBuffer_.get() + oHead_, block, first);
      std::memcpy(oBuffer_.get(), block + first, length - first);
      oHead_ = length - first;
    } else {
      std::memcpy(oBuffer_.get() + oHead_, block, length);
      oHead_ += length;
      // A block ending exactly at the end of the ring takes this branch, so head must wrap here.
      if (oHead_ == size) oHead_ = 0;
    }
  }
  outputEvent_.Set();
  return static_cast<int>(length);
}

bool TSerWin32Dispatcher::SetQueueSizes(uint32_t inSize, uint32_t outSize) {
  return device_.SetupQueues(inSize, outSize);
}

// Equal head and tail mean empty unless oBufferFull_ is set. With size 100, head 30 and tail 80,
// the result is 50.
uint32_t TSerWin32Dispatcher::OutputUsed() {
  TCriticalSectionGuard o(outputLock_);
  if (oBufferFull_) return outQueueSize_;
  if (oHead_ >= oTail_) return oHead_ - oTail_;
  return oHead_ + outQueueSize_ - oTail_;
}

// Looks at the front buffer alone; a status buffer there counts as 0, matching where ReadReceived
// stops.
uint32_t TSerWin32Dispatcher::ReceiveQueueUsed() {
  TIOBuffer* b = receiveQueue_.Peek();
  if (!b) return 0;
  uint32_t used = 0;
  if (auto* data = dynamic_cast<TDataBuffer*>(b)) used = data->Used() - data->Taken();
  receiveQueue_.Release(b);
  return used;
}

int TSerWin32Dispatcher::OpenDevice(const std::string& name) {
  if (!device_.Open(name)) return -1;
  return device_.Handle();
}

int TSerWin32Dispatcher::PumpDispatcher() {
  std::this_thread::yield();
  return 0;
}

uint8_t TSerWin32Dispatcher::DeviceModemLines() {
  uint32_t lines = 0;
  if (device_.IsOpen()) device_.GetModemStatus(lines);
  // The upper four bits hold the CTS, DSR, ring and carrier states; a closed device gives 0.
  return static_cast<uint8_t>(lines & 0xF0);
}

// Asks the device, not the ring that OutputUsed counts.
uint32_t TSerWin32Dispatcher::DeviceOutputQueued() { return device_.IsOpen() ? device_.OutputQueued() : 0; }
