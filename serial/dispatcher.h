// The per-port engine under the com port component: the 8192-byte dispatch ring that received
// characters are moved into, the output ring's bookkeeping, the cached device control block,
// modem and line status, the triggers (length, timer, data, status) and the handlers that fired
// triggers are delivered to as window messages. The device itself is reached through the
// abstract device operations, which TSerWin32Dispatcher implements.
//
// Every dispatcher has a slot in one process-wide dispatcher list; the slot index is its
// handle, carried in the high word of every trigger message.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/messages.h"
#include "platform/base/object.h"
#include "platform/os/serial_device.h"
#include "platform/kernel/sync.h"
#include "serial/base.h"
#include "serial/buffers.h"
#include "serial/trace_log.h"

class TSerCustomComPort;
class TThread;

// Trigger and notification messages.
constexpr UINT APW_TRIGGERAVAIL = 0x7E01;
constexpr UINT APW_TRIGGERDATA = 0x7E02;
constexpr UINT APW_TRIGGERTIMER = 0x7E03;
constexpr UINT APW_TRIGGERSTATUS = 0x7E04;
constexpr UINT APW_PORTOPEN = 0x7E08;
constexpr UINT APW_PORTCLOSE = 0x7E09;
constexpr UINT APW_CLOSEPENDING = 0x7E0A;

constexpr uint32_t kDispatchBufferSize = 8192;
// A blocking hand-over of a trigger message gives up after this time.
constexpr uint32_t kTriggerSendTimeoutMs = 3000;

// Status trigger kinds (the low three bits of a status trigger's handle).
enum : uint8_t { stNotActive = 0, stModem = 1, stLine = 2, stOutBuffFree = 3, stOutBuffUsed = 4, stOutSent = 5 };

// Line-error codes answered by TakeLineError.
enum : int { leNoError = 0, leBuffer = 1, leOverrun = 2, leParity = 3, leFraming = 4, leBreak = 9, leDevice = 10 };

// Modem status byte: lines in the high nibble, change bits in the low one.
constexpr uint8_t msDCTS = 0x01, msDDSR = 0x02, msTERI = 0x04, msDDCD = 0x08, msCTS = 0x10, msDSR = 0x20,
                  msRI = 0x40, msDCD = 0x80;

// Option bits of the open's option byte.
constexpr uint8_t ipAssertDTR = 0x01, ipAssertRTS = 0x02, ipAutoDTR = 0x10, ipAutoRTS = 0x20;
// Hardware flow option word.
constexpr uint16_t hfUseDTR = 1, hfUseRTS = 2, hfRequireDSR = 4, hfRequireCTS = 8;
// Software flow directions.
constexpr uint16_t sfTransmitFlow = 1, sfReceiveFlow = 2;

struct TTimerTrigger {
  uint16_t Handle = 0;
  TickTimer Timer;
  int32_t Ticks = 0;
  bool Armed = false;
};

constexpr size_t kMaxTriggerLength = 255;

struct TDataTrigger {
  uint16_t Handle = 0;
  std::vector<uint16_t> Progress;  // one match-progress slot per character of the text
  bool Matched = false;
  bool IgnoreCase = false;
  std::string Text;
  size_t Length() const { return Text.size(); }
};

struct TStatusTrigger {
  uint16_t Handle = 0;
  uint8_t Kind = stNotActive;
  uint16_t Value = 0;
  bool Armed = false;
  bool Fired = false;
};

// Triggers kept by a port across a close and restored at the next open.
struct TSavedTriggers {
  uint16_t LengthTrigger = 0;
  std::vector<TTimerTrigger> Timers;
  std::vector<TDataTrigger> Data;
  std::vector<TStatusTrigger> Status;
};

class TSerBaseDispatcher : public TObject {
public:
  explicit TSerBaseDispatcher(TSerCustomComPort* owner);
  ~TSerBaseDispatcher() override;

  // Frees the dispatcher once every worker thread has ended: at once when none runs, otherwise
  // the last thread to end frees it. Use this rather than delete.
  void Free();

  TSerCustomComPort* Owner() const { return owner_; }
  void ClearOwner() { owner_ = nullptr; }
  int Handle() const { return handle_; }
  // Unique for the life of the process (handles are reused).
  uint64_t Serial() const { return serial_; }
  const std::string& DeviceName() const { return deviceName_; }
  void SetDeviceName(const std::string& name) { deviceName_ = name; }
  bool DeviceValid() const { return deviceHandle_ >= 0; }

  // --- used by the port ------------------------------------------------------------------
  int OpenPort(const std::string& name, uint32_t baud, uint8_t options, uint32_t outSize, uint32_t inSize,
               int stopBits, int dataBits, int parity);
  int ClosePort();
  int SetLine(uint32_t baud, int parity, int stopBits, int dataBits);
  void ReadLineSettings(uint32_t& baud, int& parity, int& dataBits, int& stopBits);
  int SetDtrLine(bool on);
  int SetRtsLine(bool on);
  int ApplyHardwareFlow(uint32_t fullLevel, uint32_t resumeLevel, uint16_t options);
  int ApplySoftwareFlow(uint32_t fullLevel, uint32_t resumeLevel, uint16_t directions);
  int DisableSoftwareFlow();
  int ApplyFlowChars(char xon, char xoff);
  void ReadFlowOptions(uint16_t& hardware, uint16_t& software, char& xon, char& xoff);
  int SwitchRS485Mode(bool on);
  int SetQueueSizesWhileOpen(uint32_t inSize, uint32_t outSize);

  bool CharReady();
  int PeekRingChar(uint32_t n, char& c);
  int GetChar(char& c);
  uint32_t WaitingCount();
  bool RingFull();
  int PutBlock(const void* block, uint32_t length);
  uint32_t OutputFree();
  uint32_t OutputSize() const { return outQueueSize_; }
  void DiscardOutput();
  int DiscardInput();

  int TakeLineError();
  bool TakeBreakFlag();
  void RefreshLineError();
  uint8_t ReadModemLines(uint8_t mask);
  uint8_t TakeModemStatus();
  void RefreshModemStatus();
  uint8_t ModemStatus();

  void SetLengthTrigger(uint16_t length);
  uint16_t LengthTrigger();
  void ClearAllTriggers();
  void SaveTriggers(TSavedTriggers& saved);
  void RestoreTriggers(const TSavedTriggers& saved);

  // Trigger records. Handles start at 1; a status trigger's low three bits hold its kind.
  int AddTimerTrigger();
  int AddDataTrigger(const std::string& text, bool ignoreCase);
  int AddStatusTrigger(uint8_t kind);
  int RemoveTrigger(uint16_t handle);
  int SetTimerTrigger(uint16_t handle, int32_t ticks, bool activate);
  int SetStatusTrigger(uint16_t handle, uint16_t value, bool activate);
  static uint8_t StatusKind(uint16_t handle) { return handle & 0x07; }

  void RegisterWndTriggerHandler(HWND window);
  void DeregisterWndTriggerHandler(HWND window);
  virtual void RecomputeDelivery(int mode);
  void SetOptionFlag(uint32_t flag);
  void ClearOptionFlag(uint32_t flag);
  bool DeliveryNeeded();

  // A trigger is being delivered (the dispatch thread hands one over, or a handler that the
  // hand-over gave up on still runs).
  bool InDelivery();
  bool ClosePending();
  // The port window's procedure brackets the handlers of every trigger message with these, so
  // that a delivery the dispatch thread gave up on ends only when its handlers have returned.
  void HandlerEntered();
  void HandlerLeft();

  virtual void SetThreadPriorities(int boost);
  int PriorityBoost() const { return priorityBoost_; }
  virtual int PumpDispatcher() = 0;

  // --- trace and dispatch log ------------------------------------------------------------
  int StartTraceBuffer(uint32_t n) { return trace_.Start(n); }
  void ResetTraceBuffer() { trace_.Reset(); }
  void DropTraceBuffer() { trace_.Drop(); }
  void ResumeTraceRecording() { trace_.Resume(); }
  void PauseTraceRecording() { trace_.Pause(); }
  void RecordTraceEntry(char kind, uint8_t byte) { trace_.Record(kind, byte); }
  int WriteTraceFile(const std::string& name, bool append, bool hex, bool allHex) {
    return trace_.WriteFile(name, append, hex, allHex);
  }
  void StartDispatchLog(uint32_t limit) { log_.Start(limit); }
  void DropDispatchLog() { log_.Drop(); }
  void ResumeDispatchLog() { log_.Resume(); }
  void PauseDispatchLog() { log_.Pause(); }
  void ResetDispatchLog() { log_.Reset(); }
  void RecordDispatchEntry(uint8_t type, uint16_t subType, uint32_t size, const void* data, uint32_t value) {
    log_.Record(type, subType, size, data, value);
  }
  // The device name the log file shows; the device path when none was set.
  void SetLogDeviceName(const std::string& name) { logDeviceName_ = name; }
  int WriteDispatchLogFile(const std::string& name, bool append, bool hex, bool allHex) {
    return log_.WriteFile(name, append, hex, allHex, logDeviceName_.empty() ? deviceName_ : logDeviceName_);
  }
  const TTraceRecorder& Trace() const { return trace_; }
  const TDispatchLog& DispatchLog() const { return log_; }

  // --- used by the threads ---------------------------------------------------------------
  void ProcessQueues();
  void PollTimerAndStatusTriggers();
  void ThreadStarted();
  void ThreadFinished(TThread* thread, int result);
  TIOQueue& ReceiveQueue() { return receiveQueue_; }
  bool Killed() const { return killThreads_; }
  void Kill();
  int RunningThreads() const { return runningThreads_; }
  int LastThreadError() const { return lastThreadError_; }
  void SetLastThreadError(int error) { lastThreadError_ = error; }

  // --- process-wide list -----------------------------------------------------------------
  static void LockDispatcherList();
  static void UnlockDispatcherList();
  // The listed dispatcher with the handle; null when none.
  static TSerBaseDispatcher* FindDispatcherByHandle(int handle);

  // The pause after the output ring drained: the time of 18 characters at the line settings.
  uint32_t DrainPauseMs();
  static uint32_t TranslateBaud(uint32_t baud);

protected:
  // --- device operations -----------------------------------------------------------------
  virtual int LineFunction(uint32_t function) = 0;
  virtual int PurgeQueue(int which) = 0;
  virtual uint32_t TakeDeviceErrors(TCommQueueStatus& status) = 0;
  virtual int ReadFailed(int code) = 0;
  virtual int ReadControlBlock(TDeviceControlBlock& block) = 0;
  virtual int ReadReceived(uint8_t* buffer, uint32_t size) = 0;
  virtual int WriteControlBlock(const TDeviceControlBlock& block) = 0;
  virtual int QueueOutput(const uint8_t* block, uint32_t length) = 0;
  virtual bool SetQueueSizes(uint32_t inSize, uint32_t outSize) = 0;
  virtual void ReleaseBuffers();
  virtual void StartThreads() = 0;
  virtual void StopThreads() = 0;
  virtual uint32_t OutputUsed() = 0;
  virtual uint32_t ReceiveQueueUsed() { return 0; }
  virtual int OpenDevice(const std::string& name) = 0;
  virtual int CloseDevice() = 0;
  // The device's modem lines as the high nibble of the modem status byte.
  virtual uint8_t DeviceModemLines() = 0;
  // Queued output not yet on the line below the output ring (0 when unknown).
  virtual uint32_t DeviceOutputQueued() { return 0; }

  int ApplyComState(TDeviceControlBlock& block);
  void WaitForOutputDrain();
  bool FillDispatchBuffer();
  bool CheckDataTriggers();
  bool CheckStatusTriggers();
  bool CheckTimerTriggers();
  bool CheckAllTriggers();
  void ResetStatusHits();
  bool SendTriggerToHandlers(UINT msg, WPARAM wParam, uint16_t data);
  static bool MatchDataTriggerChar(TDataTrigger& trigger, char c);

  // Ends a delivery: advances the dispatch ring past what the handlers took. Answers whether
  // an avail delivery's handlers took all it announced.
  bool FinishReadAhead(UINT msg, WPARAM wParam);
  void EndDelivery();

  // Waits, answering messages sent to this thread, until the thread reference is cleared or
  // the time has run out; true when it was cleared.
  bool WaitThreadEnd(TThread* const& thread, uint32_t timeoutMs);

  TSerCustomComPort* owner_;
  int handle_ = -1;
  uint64_t serial_ = 0;
  std::string deviceName_;
  int deviceHandle_ = -1;

  TCriticalSection generalLock_;
  TCriticalSection outputLock_;
  TCriticalSection dispatchLock_;

  // Dispatch ring (dispatch lock).
  std::unique_ptr<uint8_t[]> dBuffer_;
  uint32_t dHead_ = 0;  // write position
  uint32_t dTail_ = 0;  // read position
  bool dBufferFull_ = false;
  bool delivering_ = false;  // read-ahead mode
  uint32_t readAheadCount_ = 0;
  uint32_t largestReadAhead_ = 0;
  // Data-trigger scan: the next character to scan, how many were written into the ring and not
  // yet scanned, and whether characters were scanned since the last avail notification (a
  // count, not a position, so that a ring filled all the way round is still announced).
  uint32_t dataScanPos_ = 0;
  uint32_t unscanned_ = 0;
  bool newSinceNotify_ = false;
  bool reannounce_ = false;
  int handlersRunning_ = 0;
  uint64_t handlerEntries_ = 0;
  uint64_t handlerThread_ = 0;
  bool deliveryDetached_ = false;
  UINT detachedMsg_ = 0;
  WPARAM detachedWParam_ = 0;

  // Output ring (output lock).
  std::unique_ptr<uint8_t[]> oBuffer_;
  uint32_t oHead_ = 0;
  uint32_t oTail_ = 0;
  bool oBufferFull_ = false;
  std::atomic<bool> outSentPending_{false};  // set under the output lock, taken under the general one

  uint32_t inQueueSize_ = 0;
  uint32_t outQueueSize_ = 0;

  // Line and modem state (general lock).
  TDeviceControlBlock dcb_;
  uint32_t lastBaud_ = 115200;
  bool dtrState_ = true;
  bool dtrAuto_ = false;
  bool rtsState_ = true;
  bool rtsAuto_ = false;
  bool rs485Mode_ = false;
  TCommQueueStatus comStatus_;
  int lastError_ = 0;
  uint8_t modemStatus_ = 0;
  bool ringFlag_ = false;
  uint32_t lastStatusWord_ = 0;
  uint32_t flagsWord_ = 0;

  // Triggers (general lock).
  uint16_t lengthTrigger_ = 0;
  std::vector<TTimerTrigger> timerTriggers_;
  std::vector<TDataTrigger> dataTriggers_;
  std::vector<TStatusTrigger> statusTriggers_;
  uint16_t nextTriggerHandle_ = 1;
  bool statusHit_ = false;

  // Handlers (general lock).
  struct WndHandler {
    HWND Window;
    bool Removed;
  };
  std::vector<WndHandler> wndHandlers_;
  bool portWindowInstalled_ = false;
  bool deliveryNeeded_ = false;
  bool removedDuringDelivery_ = false;

  std::atomic<bool> inDelivery_{false};
  std::atomic<bool> closePending_{false};
  std::atomic<bool> releaseOnThreadEnd_{false};

  TIOQueue receiveQueue_;
  TTraceRecorder trace_;
  TDispatchLog log_;
  std::string logDeviceName_;

  // Threads.
  TThread* readThread_ = nullptr;
  TThread* dispThread_ = nullptr;
  TThread* writeThread_ = nullptr;
  TThread* statusThread_ = nullptr;
  std::atomic<int> runningThreads_{0};
  std::atomic<bool> threadsStarted_{false};
  std::atomic<bool> killThreads_{false};
  bool closeInProgress_ = false;
  std::atomic<int> lastThreadError_{0};
  int priorityBoost_ = 0;
  uint32_t openTime_ = 0;

  TPollEvent generalEvent_{false, false};
  TPollEvent outputEvent_{false, false};
  TPollEvent flushEvent_{false, false};
  TPollEvent killEvent_{true, false};
  TEvent threadEndedEvent_{false, false};

  // Held by a delivery, so that a thread that ends with a device error and checks the status
  // triggers does not deliver at the same time as the dispatch thread.
  std::recursive_mutex deliveryMutex_;
  std::mutex lifeMutex_;
  bool orphaned_ = false;
};
