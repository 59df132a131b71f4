// The com port component: the line settings, buffer sizes, flow control and diagnostics
// settings of a serial port as properties with defaults; opens and closes the device when
// Open changes; hands the dispatcher's trigger messages to its events on the thread that
// opened the port, through a hidden port window.
//
// Port number n names the device given by the value "COM<n>" of section "Serial" of the
// program's settings file, by default /dev/ttyS<n-1>.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/component.h"
#include "platform/kernel/messages.h"
#include "serial/base.h"
#include "serial/dispatcher.h"

enum TDeviceLayer { dlWin32, dlWinsock };
enum TParity { pNone, pOdd, pEven, pMark, pSpace };
// Hardware flow options, a set of these bits.
enum : uint8_t { hwfUseDTR = 0x01, hwfUseRTS = 0x02, hwfRequireDSR = 0x04, hwfRequireCTS = 0x08 };
using THWFlowOptionSet = uint8_t;
enum TSWFlowOptions { swfNone, swfReceive, swfTransmit, swfBoth };
enum TTraceLogState { tlOff, tlOn, tlDump, tlAppend, tlClear, tlPause, tlAppendAndContinue };
enum TTapiMode { tmNone, tmAuto, tmOn, tmOff };

using TTriggerEvent = std::function<void(TObject* CP, uint16_t Msg, uint16_t TriggerHandle, uint16_t Data)>;
using TTriggerAvailEvent = std::function<void(TObject* CP, uint16_t Count)>;
using TTriggerDataEvent = std::function<void(TObject* CP, uint16_t TriggerHandle)>;
using TTriggerStatusEvent = std::function<void(TObject* CP, uint16_t TriggerHandle)>;
using TTriggerTimerEvent = std::function<void(TObject* CP, uint16_t TriggerHandle)>;
using TTriggerLineErrorEvent = std::function<void(TObject* CP, uint16_t Error, bool LineBreak)>;

// The settings value that names the device of port n, and the device path it gives.
std::string ComSettingName(uint16_t comNumber);
std::string ComDevicePath(uint16_t comNumber);

// Asks the user for a port when a port with ComNumber 0 is opened and PromptForPort is set.
// Set by the port selection dialog; answers false when the user cancels. Without it the
// prompt counts as cancelled.
extern std::function<bool(uint16_t& comNumber)> ComPortPromptHook;

class TSerCustomComPort;

// A trigger event property: assigning it tells the port whether its window wants trigger
// messages.
template <class F>
class TTriggerEventProperty {
public:
  explicit TTriggerEventProperty(TSerCustomComPort* port) : port_(port) {}
  TTriggerEventProperty& operator=(F handler);
  TTriggerEventProperty& operator=(std::nullptr_t) { return *this = F(); }
  explicit operator bool() const { return static_cast<bool>(handler_); }
  template <class... A>
  void operator()(A&&... args) const {
    handler_(std::forward<A>(args)...);
  }
  const F& Handler() const { return handler_; }

private:
  TSerCustomComPort* port_;
  F handler_;
};

// All behaviour of the com port.
class TSerCustomComPort : public TSerBaseComponent {
public:
  explicit TSerCustomComPort(TComponent* AOwner = nullptr);
  ~TSerCustomComPort() override;

  // --- properties ------------------------------------------------------------------------
  TDeviceLayer DeviceLayer() const { return deviceLayer_; }
  void SetDeviceLayer(TDeviceLayer value);
  uint16_t ComNumber() const { return comNumber_; }
  void SetComNumber(uint16_t value);
  int32_t Baud() const { return baud_; }
  void SetBaud(int32_t value);
  bool PromptForPort() const { return promptForPort_; }
  void SetPromptForPort(bool value) { promptForPort_ = value; }
  TParity Parity() const { return parity_; }
  void SetParity(TParity value);
  uint16_t DataBits() const { return dataBits_; }
  void SetDataBits(uint16_t value);
  uint16_t StopBits() const { return stopBits_; }
  void SetStopBits(uint16_t value);
  uint16_t InSize() const { return inSize_; }
  void SetInSize(uint16_t value);
  uint16_t OutSize() const { return outSize_; }
  void SetOutSize(uint16_t value);
  bool AutoOpen() const { return autoOpen_; }
  void SetAutoOpen(bool value) { autoOpen_ = value; }
  bool Open() const { return open_; }
  void SetOpen(bool value);
  bool DTR() const { return dtr_; }
  void SetDTR(bool value);
  bool RTS() const { return rts_; }
  void SetRTS(bool value);
  THWFlowOptionSet HWFlowOptions() const { return hwFlowOptions_; }
  void SetHWFlowOptions(THWFlowOptionSet value);
  TSWFlowOptions SWFlowOptions() const { return swFlowOptions_; }
  void SetSWFlowOptions(TSWFlowOptions value);
  char XOnChar() const { return xOnChar_; }
  void SetXOnChar(char value);
  char XOffChar() const { return xOffChar_; }
  void SetXOffChar(char value);
  uint16_t BufferFull() const { return bufferFull_; }
  void SetBufferFull(uint16_t value);
  uint16_t BufferResume() const { return bufferResume_; }
  void SetBufferResume(uint16_t value);
  TTraceLogState Tracing() const { return tracing_; }
  void SetTracing(TTraceLogState value);
  uint32_t TraceSize() const { return traceSize_; }
  void SetTraceSize(uint32_t value);
  const std::string& TraceName() const { return traceName_; }
  void SetTraceName(const std::string& value) { traceName_ = value.substr(0, 255); }
  bool TraceHex() const { return traceHex_; }
  void SetTraceHex(bool value) { traceHex_ = value; }
  bool TraceAllHex() const { return traceAllHex_; }
  void SetTraceAllHex(bool value) { traceAllHex_ = value; }
  TTraceLogState Logging() const { return logging_; }
  void SetLogging(TTraceLogState value);
  uint32_t LogSize() const { return logSize_; }
  void SetLogSize(uint32_t value);
  const std::string& LogName() const { return logName_; }
  void SetLogName(const std::string& value) { logName_ = value.substr(0, 255); }
  bool LogHex() const { return logHex_; }
  void SetLogHex(bool value) { logHex_ = value; }
  bool LogAllHex() const { return logAllHex_; }
  void SetLogAllHex(bool value) { logAllHex_ = value; }
  bool UseMSRShadow() const { return true; }
  virtual void SetUseMSRShadow(bool) {}
  bool UseEventWord() const { return useEventWord_; }
  void SetUseEventWord(bool value);
  uint16_t CommNotificationLevel() const { return commNotificationLevel_; }
  void SetCommNotificationLevel(uint16_t value) { commNotificationLevel_ = value; }
  TTapiMode TapiMode() const { return tapiMode_; }
  void SetTapiMode(TTapiMode value) { tapiMode_ = value; }
  bool RS485Mode() const { return rs485Mode_; }
  void SetRS485Mode(bool value);

  // --- events ----------------------------------------------------------------------------
  TNotifyEvent OnPortClose;
  TNotifyEvent OnPortOpen;
  TTriggerEventProperty<TTriggerEvent> OnTrigger{this};
  TTriggerEventProperty<TTriggerAvailEvent> OnTriggerAvail{this};
  TTriggerEventProperty<TTriggerDataEvent> OnTriggerData{this};
  TTriggerEventProperty<TTriggerStatusEvent> OnTriggerStatus{this};
  TTriggerEventProperty<TTriggerTimerEvent> OnTriggerTimer{this};
  TTriggerEventProperty<TTriggerLineErrorEvent> OnTriggerLineError{this};
  TTriggerEventProperty<TNotifyEvent> OnTriggerModemStatus{this};
  TTriggerEventProperty<TNotifyEvent> OnTriggerOutbuffFree{this};
  TTriggerEventProperty<TNotifyEvent> OnTriggerOutbuffUsed{this};
  TTriggerEventProperty<TNotifyEvent> OnTriggerOutSent{this};

  // --- operations ------------------------------------------------------------------------
  // True when a received character waits that the caller has not taken yet (inside an avail
  // event: past those the handler took already). False while closing.
  bool CharReady();
  // The next waiting character; #0 while closing; raises EBufferIsEmpty when none waits.
  char GetChar();
  // Queues all of S for transmission or nothing: EOutputBufferTooSmall when it does not fit
  // into the free part of the output ring, EPutBlockFail when the dispatcher refuses it.
  void PutString(const std::string& S);
  void PumpDispatcher();

  void SetLengthTriggerValue(uint16_t value);
  uint16_t LengthTriggerValue() const { return lengthTrigger_; }
  void SetPriorityBoost(int value);
  int PriorityBoostValue() const { return priorityBoost_; }

  // Triggers beyond the length trigger; the answers are trigger handles for the events.
  uint16_t AddDataTrigger(const std::string& data, bool ignoreCase);
  uint16_t AddTimerTrigger();
  uint16_t AddStatusTrigger(uint8_t kind);
  void SetTimerTrigger(uint16_t handle, int32_t ticks, bool activate);
  void SetStatusTrigger(uint16_t handle, uint16_t value, bool activate);
  void RemoveTrigger(uint16_t handle);

  void CopySettingsFrom(TSerCustomComPort& other);
  void Loaded() override;

  // The dispatcher of the open port (null while closed), and the port window.
  TSerBaseDispatcher* Dispatcher() const { return dispatcher_; }
  HWND ComWindow() const { return comWindow_; }
  // The dispatcher, opening the port first when AutoOpen is set; raises ECommNotOpen when
  // there is none.
  TSerBaseDispatcher* ValidDispatcher();

  enum TPortState { psClosed, psClosing, psOpen };
  TPortState PortState() const { return portState_; }

  // Called when a trigger event is assigned.
  virtual void UpdateTriggerHandler();

protected:
  virtual TSerBaseDispatcher* CreateDispatcher();
  virtual void OpenDispatcherPort();
  virtual void RegisterComWindow(bool enable);
  virtual void ValidateComNumber();
  virtual void DoTrigger(uint16_t msg, uint16_t triggerHandle, uint16_t data);
  virtual void DoTriggerAvail(uint16_t count);
  virtual void DoTriggerData(uint16_t triggerHandle);
  virtual void DoTriggerStatus(uint16_t triggerHandle);
  virtual void DoTriggerTimer(uint16_t triggerHandle);
  virtual void DoTriggerLineError(uint16_t error, bool lineBreak);
  virtual void DoTriggerModemStatus();
  virtual void DoTriggerOutbuffFree();
  virtual void DoTriggerOutbuffUsed();
  virtual void DoTriggerOutSent();
  virtual void ClosePort();
  virtual void DoPortOpen();
  virtual void DoPortClose();
  virtual void DoPortClosing();
  virtual void OpenPort();

private:
  friend void ComWindowProc(TMessage& message);
  TSerBaseDispatcher* GetDispatcher();
  bool Closing() const { return portState_ == psClosing; }
  void ApplyFlowLevelsChanged();
  void ApplyTracing(TTraceLogState value);
  void ApplyLogging(TTraceLogState value);
  // Completes a close that had to wait for a trigger delivery (message 0x7E0A).
  void CompleteDeferredClose();
  void FreeDispatcher();

  TDeviceLayer deviceLayer_ = dlWin32;
  uint16_t comNumber_ = 0;
  int32_t baud_ = 19200;
  bool promptForPort_ = true;
  TParity parity_ = pNone;
  uint16_t dataBits_ = 8;
  uint16_t stopBits_ = 1;
  uint16_t inSize_ = 4096;
  uint16_t outSize_ = 4096;
  bool autoOpen_ = true;
  bool open_ = false;
  bool dtr_ = true;
  bool rts_ = true;
  THWFlowOptionSet hwFlowOptions_ = 0;
  TSWFlowOptions swFlowOptions_ = swfNone;
  char xOnChar_ = 17;
  char xOffChar_ = 19;
  uint16_t bufferFull_ = 0;
  uint16_t bufferResume_ = 0;
  TTraceLogState tracing_ = tlOff;
  uint32_t traceSize_ = 10000;
  std::string traceName_ = "APRO.TRC";
  bool traceHex_ = true;
  bool traceAllHex_ = false;
  TTraceLogState logging_ = tlOff;
  uint32_t logSize_ = 10000;
  std::string logName_ = "APRO.LOG";
  bool logHex_ = true;
  bool logAllHex_ = false;
  bool useEventWord_ = true;
  uint16_t commNotificationLevel_ = 10;
  TTapiMode tapiMode_ = tmAuto;
  bool rs485Mode_ = false;

  TPortState portState_ = psClosed;
  TSerBaseDispatcher* dispatcher_ = nullptr;
  HWND comWindow_ = 0;
  bool openPending_ = false;
  bool streamedOpen_ = false;
  bool forceApply_ = false;
  bool restoreTriggers_ = false;
  TSavedTriggers savedTriggers_;
  uint16_t lengthTrigger_ = 1;
  int priorityBoost_ = 0;
  uint32_t callHandle_ = 0;
};

// Publishes the port's properties; adds nothing.
class TSerComPort : public TSerCustomComPort {
public:
  using TSerCustomComPort::TSerCustomComPort;
};

// The port window's procedure (class "awComWindow"): trigger messages become the port's
// events, and message 0x7E0A completes a deferred close.
void ComWindowProc(TMessage& message);

template <class F>
TTriggerEventProperty<F>& TTriggerEventProperty<F>::operator=(F handler) {
  handler_ = std::move(handler);
  port_->UpdateTriggerHandler();
  return *this;
}
