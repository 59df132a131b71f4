/*
 * Keeps the settings of a serial port and passes them to a dispatcher while the port is open.
 * OpenPort creates the dispatcher, runs the stored settings through the setters with forceApply_
 * set and registers a window for the dispatcher's messages. ComWindowProc finds the port again
 * from the dispatcher handle in a message and calls its events. ClosePort dumps the trace and log,
 * saves the triggers for the next open and frees the dispatcher, either at once or, during a
 * delivery, through a posted message.
 */
#include "serial/com_port.h"

#include <exception>

#include "platform/base/swallow.h"
#include "platform/kernel/application.h"
#include "platform/os/settings_store.h"
#include "platform/kernel/threads.h"
#include "serial/device_dispatcher.h"
#include "serial/errors.h"
#include "serial/port_probe.h"

// Asked by ValidateComNumber when no port number is set and prompting is on. It returns true and
// fills in the number; false or a number of 0 counts as no port selected.
std::function<bool(uint16_t& comNumber)> ComPortPromptHook;

std::string ComSettingName(uint16_t comNumber) { return "COM" + std::to_string(comNumber); }

// Port numbers start at 1 and the device names at 0, so COM3 falls back to /dev/ttyS2; number 0 is
// held at /dev/ttyS0 instead of going below it. An empty entry in the settings also gives the
// fallback.
std::string ComDevicePath(uint16_t comNumber) {
  const std::string fallback = "/dev/ttyS" + std::to_string(comNumber == 0 ? 0 : comNumber - 1);
  // An unreadable settings file leaves the default devices.
  std::string path;
  Swallow("reading the serial devices from the settings", [&] {
    TSettingsStore store(TSettingsStore::DefaultFileName());
    path = store.ReadString("Serial", ComSettingName(comNumber), fallback);
  });
  return path.empty() ? fallback : path;
}

namespace {

// Option word of the dispatcher's open.
uint8_t OpenOptions(bool dtr, bool rts, THWFlowOptionSet hw) {
  uint8_t options = 0;
  if (dtr) options |= ipAssertDTR;
  if (rts) options |= ipAssertRTS;
  if (hw & hwfUseDTR) options |= ipAutoDTR;
  if (hw & hwfUseRTS) options |= ipAutoRTS;
  return options;
}

uint16_t SoftwareFlowWord(TSWFlowOptions value) {
  switch (value) {
    case swfReceive: return sfReceiveFlow;
    case swfTransmit: return sfTransmitFlow;
    case swfBoth: return sfReceiveFlow | sfTransmitFlow;
    default: return 0;
  }
}

// What a new trace or log value does to a recorder of the open port (see ApplyRecorder).
struct TRecorderOps {
  std::function<int()> Start;        // a fresh (or emptied) recorder
  std::function<void()> Drop;
  std::function<void()> Resume;
  std::function<void()> Pause;
  std::function<void()> Clear;
  std::function<int(bool append)> Write;
};

// The new property value; the recorder follows it. Errors of the recorder are raised.
TTraceLogState ApplyRecorder(const TComponent* port, TTraceLogState old, TTraceLogState value, bool open,
                             const TRecorderOps& ops) {
  // There is no recorder to act on while the port is not open, so only tlOn is remembered, for
  // OpenPort to start it; anything else comes out as off. The operations may be empty here and are
  // not touched.
  if (!open) return value == tlOn ? tlOn : tlOff;
  const bool running = old == tlOn || old == tlPause;
  switch (value) {
    case tlOff:
      if (running) ops.Drop();
      return tlOff;
    case tlOn:
      if (old == tlPause)
        ops.Resume();
      else
        CheckSerResult(port, ops.Start());
      return tlOn;
    case tlDump:
    case tlAppend:
      // Both values write the recorder and leave the property off; a recorder that is not running
      // writes nothing. The write comes after Resume, so a paused recorder is written too.
      if (running) {
        ops.Resume();
        CheckSerResult(port, ops.Write(value == tlAppend));
      }
      return tlOff;
    case tlClear:
      if (!running) return tlOff;
      ops.Clear();
      return old;
    case tlPause:
      if (old == tlOn) {
        ops.Pause();
        return tlPause;
      }
      return old == tlPause ? tlPause : tlOff;
    case tlAppendAndContinue:
      if (!running) return tlOff;
      ops.Resume();
      CheckSerResult(port, ops.Write(true));
      return tlOn;
  }
  return tlOff;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TSerCustomComPort::TSerCustomComPort(TComponent* AOwner) : TSerBaseComponent(AOwner) {}

TSerCustomComPort::~TSerCustomComPort() {
  // The error is swallowed because an exception leaving a destructor would end the program.
  if (portState_ == psOpen) {
    Swallow("closing a serial port on destruction", [this] { ClosePort(); });
  }
  if (dispatcher_) {
    // A close that waits for a trigger delivery: the window goes (and the completion message
    // with it); the dispatcher is freed once its threads have ended.
    openPending_ = false;
    RegisterComWindow(false);
    FreeDispatcher();
  }
}

// ---------------------------------------------------------------------------------------------
// Open and close

void TSerCustomComPort::SetOpen(bool value) {
  // While a deferred close is pending the wish is only noted; the last call wins, and
  // CompleteDeferredClose opens the port again if it was true.
  if (portState_ == psClosing) {
    openPending_ = value;
    return;
  }
  if (value == open_) return;
  // Other properties may still be unread while the form loads, so the open waits for Loaded; while
  // designing, the value is only stored.
  if (HasState(csLoading) || HasState(csDesigning)) {
    open_ = value;
    if (value) streamedOpen_ = true;
    return;
  }
  if (!value)
    ClosePort();
  else if (portState_ == psClosed)
    OpenPort();
}

// Raises ecNoPortSelected unless a number is set or the prompt hook supplies one. A chosen number
// is kept, so the next open does not ask again.
void TSerCustomComPort::ValidateComNumber() {
  if (comNumber_ != 0) return;
  if (!promptForPort_) RaiseSerResult(ecNoPortSelected);
  uint16_t chosen = 0;
  if (!ComPortPromptHook || !ComPortPromptHook(chosen) || chosen == 0) RaiseSerResult(ecNoPortSelected);
  comNumber_ = chosen;
}

TSerBaseDispatcher* TSerCustomComPort::CreateDispatcher() {
  if (deviceLayer_ != dlWin32) RaiseSerResult(ecNullApi);
  return new TSerWin32Dispatcher(this);
}

void TSerCustomComPort::OpenDispatcherPort() {
  int result = dispatcher_->OpenPort(ComDevicePath(comNumber_), static_cast<uint32_t>(baud_),
                                     OpenOptions(dtr_, rts_, hwFlowOptions_), outSize_, inSize_, stopBits_,
                                     dataBits_, parity_);
  // The device's file errors are turned into port errors: access denied counts as a port already
  // open, a missing device file or path as a bad port id.
  if (result == ecAccessDenied) result = ecAlreadyOpen;
  if (result == ecFileNotFound || result == ecPathNotFound) result = ecBadId;
  if (result != 0) CheckSerResult(this, result);
}

void TSerCustomComPort::OpenPort() {
  if (tapiMode_ != tmOn) ValidateComNumber();
  dispatcher_ = CreateDispatcher();
  dispatcher_->SetDeviceName(ComDevicePath(comNumber_));
  dispatcher_->SetLogDeviceName(FormatComDeviceName(comNumber_));
  try {
    // Telephony hands no call handle to this program.
    if (tapiMode_ == tmOn && callHandle_ == 0) RaiseSerResult(ecNotOpenedByTapi);
    OpenDispatcherPort();
    // Must come before the setters below: they reach the dispatcher only in this state.
    portState_ = psOpen;
    UpdateTriggerHandler();
    // The setters are given the values already stored, so without this flag many would see no
    // change, return early and leave the device without them.
    forceApply_ = true;
    SetTracing(tracing_);
    SetLogging(logging_);
    // If RTS or CTS flow and RS485 mode are both stored, flow control wins: this call switches
    // rs485Mode_ off, and the later SetRS485Mode passes on false.
    SetHWFlowOptions(hwFlowOptions_);
    SetSWFlowOptions(swFlowOptions_);
    SetXOnChar(xOnChar_);
    SetXOffChar(xOffChar_);
    SetLengthTriggerValue(lengthTrigger_);
    SetDTR(dtr_);
    SetRTS(rts_);
    SetUseEventWord(useEventWord_);
    SetRS485Mode(rs485Mode_);
    SetPriorityBoost(priorityBoost_);
    forceApply_ = false;
    open_ = true;
    RegisterComWindow(true);
    // Triggers saved by the last close, or copied by CopySettingsFrom, are put back once. The
    // length trigger of that set replaces the property value applied above.
    if (restoreTriggers_) {
      restoreTriggers_ = false;
      dispatcher_->RestoreTriggers(savedTriggers_);
      lengthTrigger_ = savedTriggers_.LengthTrigger;
    }
    // Runs inside the try block, so an exception from the OnPortOpen handler undoes the open.
    DoPortOpen();
  } catch (...) {
    forceApply_ = false;
    open_ = false;
    portState_ = psClosed;
    if (dispatcher_) {
      if (comWindow_) RegisterComWindow(false);
      FreeDispatcher();
    }
    throw;
  }
}

// Does nothing unless the port is open, so a second call, also during a deferred close, has no
// effect.
void TSerCustomComPort::ClosePort() {
  if (portState_ != psOpen) return;
  // A dump that fails does not keep the port open: its error is raised once the port is closed.
  std::exception_ptr dumpError;
  try {
    // The dumps need the port still open: once portState_ is psClosing, nothing would be written.
    // A dump also turns the recorder off, so tracing_ and logging_ are off afterwards.
    SetTracing(tlDump);
  } catch (...) {
    dumpError = std::current_exception();
  }
  try {
    SetLogging(tlDump);
  } catch (...) {
    if (!dumpError) dumpError = std::current_exception();
  }
  portState_ = psClosing;
  DoPortClosing();
  dispatcher_->SaveTriggers(savedTriggers_);
  restoreTriggers_ = true;
  dispatcher_->ClosePort();
  // Freeing the dispatcher here would pull it away from the delivery still using it, so that case
  // only posts a message and stays psClosing with open_ still true.
  if (dispatcher_->InDelivery()) {
    // Called from a trigger handler, or while the dispatch thread hands one over: the close
    // completes once the dispatcher's threads have ended (message 0x7E0A).
    PostMessage(comWindow_, APW_CLOSEPENDING, 0, static_cast<LPARAM>(dispatcher_->Handle()) << 16);
  } else {
    RegisterComWindow(false);
    FreeDispatcher();
    portState_ = psClosed;
    open_ = false;
  }
  DoPortClose();
  if (dumpError) std::rethrow_exception(dumpError);
}

void TSerCustomComPort::CompleteDeferredClose() {
  if (!dispatcher_) return;
  if (dispatcher_->RunningThreads() > 0) {
    // Posted again until no thread is left, instead of blocking the message loop with a wait. The
    // handle goes into the upper half of LParam, where ComWindowProc looks for it: handle 3 gives
    // 0x30000.
    PostMessage(comWindow_, APW_CLOSEPENDING, 0, static_cast<LPARAM>(dispatcher_->Handle()) << 16);
    return;
  }
  RegisterComWindow(false);
  FreeDispatcher();
  portState_ = psClosed;
  open_ = false;
  if (openPending_) {
    openPending_ = false;
    OpenPort();
  }
}

void TSerCustomComPort::FreeDispatcher() {
  TSerBaseDispatcher* d = dispatcher_;
  // The member is cleared first, so code that runs during the freeing finds no dispatcher;
  // ClearOwner then makes ComWindowProc ignore messages still queued for it.
  dispatcher_ = nullptr;
  if (!d) return;
  d->ClearOwner();
  d->Free();
}

void TSerCustomComPort::RegisterComWindow(bool enable) {
  if (enable) {
    comWindow_ = AllocateHWnd([](TMessage& message) { ComWindowProc(message); });
    if (dispatcher_) dispatcher_->RegisterWndTriggerHandler(comWindow_);
    return;
  }
  if (!comWindow_) return;
  if (dispatcher_) dispatcher_->DeregisterWndTriggerHandler(comWindow_);
  DeallocateHWnd(comWindow_);
  comWindow_ = 0;
}

void TSerCustomComPort::Loaded() {
  TSerBaseComponent::Loaded();
  if (HasState(csDesigning)) return;
  if (streamedOpen_) open_ = true;
  if (!open_) return;
  streamedOpen_ = false;
  open_ = false;
  // A failure to open goes to the application's handler and does not break off the loading of the
  // form; without an Application it is dropped.
  try {
    OpenPort();
  } catch (const std::exception& e) {
    open_ = false;
    if (Application) Application->HandleException(e);
  }
}

// ---------------------------------------------------------------------------------------------
// Events

void TSerCustomComPort::UpdateTriggerHandler() {
  if (portState_ != psOpen || !dispatcher_) return;
  // OnPortOpen and OnPortClose do not count here, since the component calls them itself and not
  // through a trigger message.
  const bool any = OnTrigger || OnTriggerAvail || OnTriggerData || OnTriggerStatus || OnTriggerTimer ||
                   OnTriggerLineError || OnTriggerModemStatus || OnTriggerOutbuffFree || OnTriggerOutbuffUsed ||
                   OnTriggerOutSent;
  dispatcher_->RecomputeDelivery(any ? 1 : 2);
}

void TSerCustomComPort::DoTrigger(uint16_t msg, uint16_t triggerHandle, uint16_t data) {
  if (OnTrigger) OnTrigger(this, msg, triggerHandle, data);
}
void TSerCustomComPort::DoTriggerAvail(uint16_t count) {
  if (OnTriggerAvail) OnTriggerAvail(this, count);
}
void TSerCustomComPort::DoTriggerData(uint16_t triggerHandle) {
  if (OnTriggerData) OnTriggerData(this, triggerHandle);
}
void TSerCustomComPort::DoTriggerStatus(uint16_t triggerHandle) {
  if (OnTriggerStatus) OnTriggerStatus(this, triggerHandle);
}
void TSerCustomComPort::DoTriggerTimer(uint16_t triggerHandle) {
  if (OnTriggerTimer) OnTriggerTimer(this, triggerHandle);
}
void TSerCustomComPort::DoTriggerLineError(uint16_t error, bool lineBreak) {
  if (OnTriggerLineError) OnTriggerLineError(this, error, lineBreak);
}
void TSerCustomComPort::DoTriggerModemStatus() {
  if (OnTriggerModemStatus) OnTriggerModemStatus(this);
}
void TSerCustomComPort::DoTriggerOutbuffFree() {
  if (OnTriggerOutbuffFree) OnTriggerOutbuffFree(this);
}
void TSerCustomComPort::DoTriggerOutbuffUsed() {
  if (OnTriggerOutbuffUsed) OnTriggerOutbuffUsed(this);
}
void TSerCustomComPort::DoTriggerOutSent() {
  if (OnTriggerOutSent) OnTriggerOutSent(this);
}
void TSerCustomComPort::DoPortOpen() {
  if (OnPortOpen) OnPortOpen(this);
}
void TSerCustomComPort::DoPortClose() {
  if (OnPortClose) OnPortClose(this);
}
void TSerCustomComPort::DoPortClosing() {}

// Messages carry the dispatcher's handle and no pointer, so one that arrives after the dispatcher
// was freed finds nothing and is dropped.
void ComWindowProc(TMessage& message) {
  switch (message.Msg) {
    case APW_TRIGGERAVAIL:
    case APW_TRIGGERDATA:
    case APW_TRIGGERTIMER:
    case APW_TRIGGERSTATUS:
    case APW_CLOSEPENDING:
      break;
    default:
      DefWindowProc(message);
      return;
  }
  message.Result = 0;
  // The list lock is held while the handlers run.
  TSerBaseDispatcher::LockDispatcherList();
  struct Unlock {
    ~Unlock() { TSerBaseDispatcher::UnlockDispatcherList(); }
  } unlock;
  // The upper half of the low 32 bits is the dispatcher handle and the lower half the data:
  // 0x30005 means handle 3 with data 5.
  const int handle = static_cast<int>((static_cast<uintptr_t>(message.LParam) >> 16) & 0xFFFF);
  TSerBaseDispatcher* d = TSerBaseDispatcher::FindDispatcherByHandle(handle);
  if (!d || !d->Owner()) return;
  // If a new dispatcher took over both the handle and the address, the serial would still tell it
  // from the old one.
  const uint64_t serial = d->Serial();
  TSerCustomComPort* port = d->Owner();
  // The handlers may close the port or free it: every step looks again.
  auto alive = [&] {
    TSerBaseDispatcher* again = TSerBaseDispatcher::FindDispatcherByHandle(handle);
    return again == d && again->Serial() == serial && again->Owner() == port;
  };
  // A standard exception from a handler stops here, so the remaining steps and HandlerLeft still
  // run; off the main thread, or without an Application, it is dropped.
  auto guarded = [&](const std::function<void()>& step) {
    try {
      step();
    } catch (const std::exception& e) {
      if (IsMainThread() && Application) Application->HandleException(e);
    }
  };
  if (message.Msg == APW_CLOSEPENDING) {
    guarded([&] { port->CompleteDeferredClose(); });
    return;
  }
  const uint16_t w = static_cast<uint16_t>(message.WParam);
  const uint16_t data = static_cast<uint16_t>(message.LParam & 0xFFFF);
  d->HandlerEntered();
  switch (message.Msg) {
    case APW_TRIGGERAVAIL:
      guarded([&] { port->DoTrigger(APW_TRIGGERAVAIL, w, w); });
      if (alive()) guarded([&] { port->DoTriggerAvail(w); });
      break;
    case APW_TRIGGERDATA:
      guarded([&] { port->DoTrigger(APW_TRIGGERDATA, w, data); });
      if (alive()) guarded([&] { port->DoTriggerData(w); });
      break;
    case APW_TRIGGERTIMER:
      guarded([&] { port->DoTrigger(APW_TRIGGERTIMER, w, data); });
      if (alive()) guarded([&] { port->DoTriggerTimer(w); });
      break;
    case APW_TRIGGERSTATUS:
      guarded([&] { port->DoTrigger(APW_TRIGGERSTATUS, w, data); });
      if (alive()) guarded([&] { port->DoTriggerStatus(w); });
      if (!alive()) break;
      switch (TSerBaseDispatcher::StatusKind(w)) {
        case stModem:
          guarded([&] { port->DoTriggerModemStatus(); });
          break;
        case stLine: {
          // Both are taken before the handler runs, because the handler may close the port and d
          // may be gone afterwards.
          const bool lineBreak = d->TakeBreakFlag();
          const uint16_t error = static_cast<uint16_t>(d->TakeLineError());
          guarded([&] { port->DoTriggerLineError(error, lineBreak); });
          break;
        }
        case stOutBuffFree:
          guarded([&] { port->DoTriggerOutbuffFree(); });
          break;
        case stOutBuffUsed:
          guarded([&] { port->DoTriggerOutbuffUsed(); });
          break;
        case stOutSent:
          guarded([&] { port->DoTriggerOutSent(); });
          break;
        default:
          break;
      }
      break;
  }
  // The owner is not compared here, unlike in alive: a dispatcher that has lost its port still
  // needs the HandlerLeft that matches HandlerEntered.
  TSerBaseDispatcher* again = TSerBaseDispatcher::FindDispatcherByHandle(handle);
  if (again == d && again->Serial() == serial) d->HandlerLeft();
}

// ---------------------------------------------------------------------------------------------
// Dispatcher access and character I/O

TSerBaseDispatcher* TSerCustomComPort::GetDispatcher() {
  // Only a fully closed port is opened on demand; during loading, designing or a deferred close
  // the caller gets the present dispatcher, which may be null.
  if (autoOpen_ && portState_ == psClosed && !dispatcher_ && !HasState(csLoading) && !HasState(csDesigning))
    SetOpen(true);
  return dispatcher_;
}

TSerBaseDispatcher* TSerCustomComPort::ValidDispatcher() {
  TSerBaseDispatcher* d = GetDispatcher();
  if (!d) RaiseSerResult(ecCommNotOpen);
  return d;
}

bool TSerCustomComPort::CharReady() {
  if (Closing()) return false;
  return ValidDispatcher()->CharReady();
}

char TSerCustomComPort::GetChar() {
  if (Closing()) return '\0';
  char c = '\0';
  CheckSerResult(this, ValidDispatcher()->GetChar(c));
  return c;
}

void TSerCustomComPort::PutString(const std::string& S) {
  if (Closing()) return;
  // Looked up before the empty check, so even an empty string opens the port when autoOpen_ is
  // set, or raises ecCommNotOpen.
  TSerBaseDispatcher* d = ValidDispatcher();
  if (S.empty()) return;
  CheckSerResult(this, d->PutBlock(S.data(), static_cast<uint32_t>(S.size())));
}

void TSerCustomComPort::PumpDispatcher() {
  if (Closing()) return;
  ValidDispatcher()->PumpDispatcher();
}

// ---------------------------------------------------------------------------------------------
// Line settings

void TSerCustomComPort::SetDeviceLayer(TDeviceLayer value) {
  if (portState_ != psClosed || value != dlWin32) return;  // the only layer this library has
  deviceLayer_ = value;
}

void TSerCustomComPort::SetComNumber(uint16_t value) {
  if (value == comNumber_) return;
  if (portState_ != psOpen) {
    comNumber_ = value;
    return;
  }
  TSavedTriggers saved;
  dispatcher_->SaveTriggers(saved);
  // The close dumps the trace and log and turns them off, so their states are kept aside and put
  // back before the open, which applies them again.
  const TTraceLogState tracing = tracing_;
  const TTraceLogState logging = logging_;
  SetOpen(false);
  comNumber_ = value;
  tracing_ = tracing;
  logging_ = logging;
  // When the close was deferred, this only sets openPending_; CompleteDeferredClose then opens the
  // port with the new number, and the triggers return through restoreTriggers_.
  SetOpen(true);
  if (portState_ == psOpen && dispatcher_) dispatcher_->RestoreTriggers(saved);
}

// The dispatcher takes the line settings as one set, so changing one sends all four. The setters
// store their value first, so it stays in the property even when CheckSerResult raises an error.
#define APPLY_LINE()                                                                           \
  if (portState_ == psOpen && dispatcher_)                                                     \
    CheckSerResult(this, dispatcher_->SetLine(static_cast<uint32_t>(baud_), parity_, stopBits_, dataBits_));

void TSerCustomComPort::SetBaud(int32_t value) {
  baud_ = value;
  APPLY_LINE()
}

void TSerCustomComPort::SetParity(TParity value) {
  parity_ = value;
  APPLY_LINE()
}

void TSerCustomComPort::SetDataBits(uint16_t value) {
  dataBits_ = value;
  APPLY_LINE()
}

void TSerCustomComPort::SetStopBits(uint16_t value) {
  stopBits_ = value;
  APPLY_LINE()
}

#undef APPLY_LINE

void TSerCustomComPort::SetInSize(uint16_t value) {
  inSize_ = value;
  if (portState_ == psOpen && dispatcher_) dispatcher_->SetQueueSizesWhileOpen(inSize_, outSize_);
}

void TSerCustomComPort::SetOutSize(uint16_t value) {
  outSize_ = value;
  if (portState_ == psOpen && dispatcher_) dispatcher_->SetQueueSizesWhileOpen(inSize_, outSize_);
}

// ---------------------------------------------------------------------------------------------
// Flow control, lines and modes

void TSerCustomComPort::SetHWFlowOptions(THWFlowOptionSet value) {
  if (value == hwFlowOptions_ && !forceApply_) return;
  if (value != 0) {
    // Levels that are unset or do not fit are derived from the input size: 4096 gives 3686 for
    // full and 409 for resume.
    if (bufferFull_ == 0 || bufferFull_ > inSize_) bufferFull_ = static_cast<uint16_t>(inSize_ * 9 / 10);
    if (bufferResume_ == 0 || bufferResume_ > bufferFull_) bufferResume_ = static_cast<uint16_t>(inSize_ / 10);
  }
  if (portState_ == psOpen && dispatcher_)
    CheckSerResult(this, dispatcher_->ApplyHardwareFlow(bufferFull_, bufferResume_, value));
  hwFlowOptions_ = value;
  // RS485 mode and RTS or CTS flow exclude each other. The call passes false, which does not lead
  // back here, so the two setters do not call each other endlessly.
  if ((value & (hwfUseRTS | hwfRequireCTS)) && rs485Mode_) SetRS485Mode(false);
}

void TSerCustomComPort::SetSWFlowOptions(TSWFlowOptions value) {
  if (value == swFlowOptions_ && !forceApply_) return;
  const uint16_t word = SoftwareFlowWord(value);
  if (word != 0) {
    // A size of 4096 gives 3072 and 1024 here. The levels are shared with hardware flow and valid
    // ones are kept: if both flows are on and no levels are set, OpenPort applies hardware flow
    // first, so 3686 and 409 stand.
    if (bufferFull_ == 0 || bufferFull_ > inSize_) bufferFull_ = static_cast<uint16_t>(inSize_ * 3 / 4);
    if (bufferResume_ == 0 || bufferResume_ > bufferFull_) bufferResume_ = static_cast<uint16_t>(inSize_ / 4);
  }
  if (portState_ == psOpen && dispatcher_) {
    if (word != 0) {
      CheckSerResult(this, dispatcher_->ApplySoftwareFlow(bufferFull_, bufferResume_, word));
      // Switching the flow on sets the standard characters; keep the port's own.
      if (xOnChar_ != 17 || xOffChar_ != 19) CheckSerResult(this, dispatcher_->ApplyFlowChars(xOnChar_, xOffChar_));
    } else {
      CheckSerResult(this, dispatcher_->DisableSoftwareFlow());
    }
  }
  swFlowOptions_ = value;
}

void TSerCustomComPort::SetXOnChar(char value) {
  if (value == xOnChar_ && !forceApply_) return;
  xOnChar_ = value;
  if (portState_ == psOpen && dispatcher_) CheckSerResult(this, dispatcher_->ApplyFlowChars(xOnChar_, xOffChar_));
}

void TSerCustomComPort::SetXOffChar(char value) {
  if (value == xOffChar_ && !forceApply_) return;
  xOffChar_ = value;
  if (portState_ == psOpen && dispatcher_) CheckSerResult(this, dispatcher_->ApplyFlowChars(xOnChar_, xOffChar_));
}

void TSerCustomComPort::ApplyFlowLevelsChanged() {
  const bool old = forceApply_;
  // The options themselves have not changed, so the setters need the flag to pass the new levels
  // on. The old value is put back on failure too, or later setters would stop skipping unchanged
  // values.
  forceApply_ = true;
  try {
    SetHWFlowOptions(hwFlowOptions_);
    SetSWFlowOptions(swFlowOptions_);
  } catch (...) {
    forceApply_ = old;
    throw;
  }
  forceApply_ = old;
}

void TSerCustomComPort::SetBufferFull(uint16_t value) {
  if (value > inSize_) value = static_cast<uint16_t>(value * 9 / 10);
  bufferFull_ = value;
  ApplyFlowLevelsChanged();
}

void TSerCustomComPort::SetBufferResume(uint16_t value) {
  // Measured against the full level of the moment, so that one is to be set first: with 3000 in
  // force, a resume level of 3500 becomes 300.
  if (value > bufferFull_) value = static_cast<uint16_t>(bufferFull_ / 10);
  bufferResume_ = value;
  ApplyFlowLevelsChanged();
}

void TSerCustomComPort::SetDTR(bool value) {
  if (value == dtr_ && !forceApply_) return;
  // On a port that is not open the value is only kept, for OpenPort to apply. On an open port it
  // is kept only if the line took it.
  if (portState_ != psOpen || !dispatcher_) {
    dtr_ = value;
    return;
  }
  if (CheckSerResult(this, dispatcher_->SetDtrLine(value)) == 0) dtr_ = value;
}

void TSerCustomComPort::SetRTS(bool value) {
  if (value == rts_ && !forceApply_) return;
  if (portState_ != psOpen || !dispatcher_) {
    rts_ = value;
    return;
  }
  if (CheckSerResult(this, dispatcher_->SetRtsLine(value)) == 0) rts_ = value;
}

void TSerCustomComPort::SetRS485Mode(bool value) {
  if (value == rs485Mode_ && !forceApply_) return;
  rs485Mode_ = value;
  if (portState_ == psOpen && dispatcher_) dispatcher_->SwitchRS485Mode(value);
  if (value) {
    SetHWFlowOptions(static_cast<THWFlowOptionSet>(hwFlowOptions_ & ~(hwfUseRTS | hwfRequireCTS)));
    SetRTS(false);
  }
}

void TSerCustomComPort::SetUseEventWord(bool value) {
  useEventWord_ = value;
  if (portState_ == psOpen && dispatcher_) {
    if (value)
      dispatcher_->SetOptionFlag(4);
    else
      dispatcher_->ClearOptionFlag(4);
  }
}

void TSerCustomComPort::SetLengthTriggerValue(uint16_t value) {
  lengthTrigger_ = value;
  if (portState_ == psOpen && dispatcher_) dispatcher_->SetLengthTrigger(value);
}

void TSerCustomComPort::SetPriorityBoost(int value) {
  priorityBoost_ = value;
  if (portState_ == psOpen && dispatcher_) dispatcher_->SetThreadPriorities(value);
}

// ---------------------------------------------------------------------------------------------
// Trace and log settings

void TSerCustomComPort::ApplyTracing(TTraceLogState value) {
  if (Closing()) return;
  TSerBaseDispatcher* d = dispatcher_;
  TRecorderOps ops;
  // Without a dispatcher the operations stay empty; ApplyRecorder is then told the port is not
  // open and calls none of them.
  if (d != nullptr) {
    ops.Start = [this, d] { return d->StartTraceBuffer(traceSize_); };
    ops.Drop = [d] { d->DropTraceBuffer(); };
    ops.Resume = [d] { d->ResumeTraceRecording(); };
    ops.Pause = [d] { d->PauseTraceRecording(); };
    ops.Clear = [d] { d->ResetTraceBuffer(); };
    ops.Write = [this, d](bool append) { return d->WriteTraceFile(traceName_, append, traceHex_, traceAllHex_); };
  }
  // Off while the recorder changes: a failed start or write leaves it off.
  const TTraceLogState old = tracing_;
  tracing_ = tlOff;
  tracing_ = ApplyRecorder(this, old, value, portState_ == psOpen && d != nullptr, ops);
}

void TSerCustomComPort::ApplyLogging(TTraceLogState value) {
  if (Closing()) return;
  TSerBaseDispatcher* d = dispatcher_;
  TRecorderOps ops;
  if (d != nullptr) {
    ops.Start = [this, d] {
      d->StartDispatchLog(logSize_);
      return 0;
    };
    ops.Drop = [d] { d->DropDispatchLog(); };
    ops.Resume = [d] { d->ResumeDispatchLog(); };
    ops.Pause = [d] { d->PauseDispatchLog(); };
    ops.Clear = [d] { d->ResetDispatchLog(); };
    ops.Write = [this, d](bool append) { return d->WriteDispatchLogFile(logName_, append, logHex_, logAllHex_); };
  }
  const TTraceLogState old = logging_;
  logging_ = tlOff;
  logging_ = ApplyRecorder(this, old, value, portState_ == psOpen && d != nullptr, ops);
}

void TSerCustomComPort::SetTracing(TTraceLogState value) {
  // Dump, append and clear are commands that ApplyRecorder does not return as a state, so giving
  // the same one twice is not taken for an unchanged value.
  if (value == tracing_ && !forceApply_) return;
  ApplyTracing(value);
}

void TSerCustomComPort::SetLogging(TTraceLogState value) {
  if (value == logging_ && !forceApply_) return;
  ApplyLogging(value);
}

void TSerCustomComPort::SetTraceSize(uint32_t value) {
  // A size beyond the maximum is refused, never allocated.
  if (value > kMaxTraceSize) RaiseSerResult(ecBadArgument);
  traceSize_ = value;
  // Changing the size of a running recorder drops it. One that was on starts again with the new
  // size; a paused one ends as off.
  if (portState_ != psOpen || dispatcher_ == nullptr || (tracing_ != tlOn && tracing_ != tlPause)) return;
  const TTraceLogState old = tracing_;
  dispatcher_->DropTraceBuffer();
  // Off first, or SetTracing(tlOn) would see no change and start nothing.
  tracing_ = tlOff;
  if (old == tlOn) SetTracing(tlOn);
}

void TSerCustomComPort::SetLogSize(uint32_t value) {
  if (value > kMaxLogSize) RaiseSerResult(ecBadArgument);
  logSize_ = value;
  if (portState_ != psOpen || dispatcher_ == nullptr || (logging_ != tlOn && logging_ != tlPause)) return;
  const TTraceLogState old = logging_;
  dispatcher_->DropDispatchLog();
  logging_ = tlOff;
  if (old == tlOn) SetLogging(tlOn);
}

// ---------------------------------------------------------------------------------------------
// Triggers

uint16_t TSerCustomComPort::AddDataTrigger(const std::string& data, bool ignoreCase) {
  return static_cast<uint16_t>(CheckSerResult(this, ValidDispatcher()->AddDataTrigger(data, ignoreCase)));
}

uint16_t TSerCustomComPort::AddTimerTrigger() {
  return static_cast<uint16_t>(CheckSerResult(this, ValidDispatcher()->AddTimerTrigger()));
}

uint16_t TSerCustomComPort::AddStatusTrigger(uint8_t kind) {
  return static_cast<uint16_t>(CheckSerResult(this, ValidDispatcher()->AddStatusTrigger(kind)));
}

void TSerCustomComPort::SetTimerTrigger(uint16_t handle, int32_t ticks, bool activate) {
  CheckSerResult(this, ValidDispatcher()->SetTimerTrigger(handle, ticks, activate));
}

void TSerCustomComPort::SetStatusTrigger(uint16_t handle, uint16_t value, bool activate) {
  CheckSerResult(this, ValidDispatcher()->SetStatusTrigger(handle, value, activate));
}

void TSerCustomComPort::RemoveTrigger(uint16_t handle) {
  CheckSerResult(this, ValidDispatcher()->RemoveTrigger(handle));
}

// ---------------------------------------------------------------------------------------------

void TSerCustomComPort::CopySettingsFrom(TSerCustomComPort& other) {
  if (&other == this) return;
  ClosePort();  // the copy describes a closed port
  if (other.portState_ == psOpen && other.dispatcher_) {
    // Replaces what the ClosePort above may have saved, so the next open of this port gets the
    // other port's triggers.
    other.dispatcher_->SaveTriggers(savedTriggers_);
    restoreTriggers_ = true;
  }
  forceApply_ = other.forceApply_;
  deviceLayer_ = other.deviceLayer_;
  comNumber_ = other.comNumber_;
  baud_ = other.baud_;
  parity_ = other.parity_;
  dataBits_ = other.dataBits_;
  stopBits_ = other.stopBits_;
  inSize_ = other.inSize_;
  outSize_ = other.outSize_;
  autoOpen_ = other.autoOpen_;
  promptForPort_ = other.promptForPort_;
  rs485Mode_ = other.rs485Mode_;
  priorityBoost_ = other.priorityBoost_;
  dtr_ = other.dtr_;
  rts_ = other.rts_;
  bufferFull_ = other.bufferFull_;
  bufferResume_ = other.bufferResume_;
  hwFlowOptions_ = other.hwFlowOptions_;
  swFlowOptions_ = other.swFlowOptions_;
  xOnChar_ = other.xOnChar_;
  xOffChar_ = other.xOffChar_;
  // Assigned directly, without the setter: a copied tlOn starts a recorder of this port's own at
  // the next open.
  tracing_ = other.tracing_;
  traceSize_ = other.traceSize_;
  traceName_ = other.traceName_;
  traceHex_ = other.traceHex_;
  traceAllHex_ = other.traceAllHex_;
  logging_ = other.logging_;
  logSize_ = other.logSize_;
  logName_ = other.logName_;
  logHex_ = other.logHex_;
  logAllHex_ = other.logAllHex_;
  lengthTrigger_ = other.lengthTrigger_;
  OnTrigger = other.OnTrigger.Handler();
  OnTriggerAvail = other.OnTriggerAvail.Handler();
  OnTriggerData = other.OnTriggerData.Handler();
  OnTriggerStatus = other.OnTriggerStatus.Handler();
  OnTriggerTimer = other.OnTriggerTimer.Handler();
  OnPortOpen = other.OnPortOpen;
  OnPortClose = other.OnPortClose;
  tapiMode_ = other.tapiMode_;
  // The copy counts as closed even when the other port is open; opening it is left to the caller.
  open_ = false;
}
