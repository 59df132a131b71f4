// The video-capture panel: a panel that hosts the system's capture window as a child, connects
// it to a capture driver (a Video4Linux device, /dev/video<Driver>) and shows the driver's live
// picture. It captures into a file or into memory, grabs single frames, copies the current frame
// to the clipboard, saves it as a DIB file, and reports the driver's callbacks as events. Its
// settings live in the four parameter objects of qxcap32_params.h.
//
// Connected := True looks for the first installed driver (0..9), makes any other panel of the
// program let go of it, creates the capture window, connects and applies the settings; without a
// driver the operator sees "Connect failed" and Error reads "No Driver Found".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/qxcap32_params.h"
#include "media/core/vs_errors.h"
#include "platform/gui/extctrls.h"
#include "platform/media/capture/capture_window.h"

class TBitmap;

class EqxCap32 : public EVsMediaError {
public:
  using EVsMediaError::EVsMediaError;
};

enum TqxCap32CapOrder { coStart, coStop, coSave, coGrab };

class TqxCap32 : public TCustomPanel {
public:
  explicit TqxCap32(TComponent* AOwner);
  ~TqxCap32() override;

  bool Connected() const { return connected_; }
  // True connects (see above), false disconnects (stopping a running capture first).
  void SetConnected(bool Value);
  int Driver() const { return driver_; }
  void SetDriver(int Value) { driver_ = Value; }
  TqxCap32CapOrder CapOrder() const { return coStart; }
  // Performs the order by the capture technique; nothing while disconnected.
  void SetCapOrder(TqxCap32CapOrder Value);
  bool Hide() const { return hide_; }
  void SetHide(bool Value);
  bool Logo() const { return logo_; }
  void SetLogo(bool Value);
  bool StartTwiceEnabled() const { return startTwiceEnabled_; }
  void SetStartTwiceEnabled(bool Value) { startTwiceEnabled_ = Value; }
  static bool PreventMessageHook();
  static void SetPreventMessageHook(bool Value);
  const std::string& Error() const { return error_; }
  bool CopyToClipBoard() const { return false; }
  // True copies the current frame to the clipboard (and hands it to OnDib/OnBitmap).
  void SetCopyToClipBoard(bool Value);
  const TqxFileName& SaveAsBMP() const { return saveAsBMP_; }
  // Saves the current frame as a DIB file; raises "Not Connected" while disconnected.
  void SetSaveAsBMP(const TqxFileName& Value);
  std::string AboutAuthor() const;
  std::string AboutVersion() const;
  int Taborder() const { return TabOrder(); }
  void SetTaborder(int Value) { SetTabOrder(Value); }

  TqxCap32Parameter& Parameter() { return parameter_; }
  TqxCap32DriverCaps& DriverCaps() { return driverCaps_; }
  TqxCap32AudioParameter& AudioParameter() { return audioParameter_; }
  TqxCap32CapWndDimensions& CapWndDimensions() { return capWndDimensions_; }

  // The names and versions of drivers 0..9 ("-" where there is none), read at construction.
  const std::vector<std::string>& DriverNames() const { return driverNames_; }
  const std::vector<std::string>& DriverVersions() const { return driverVersions_; }
  // The name of the connected driver's card, empty while disconnected.
  std::string CardName() const;
  HWND CaptureWindow() const { return capWnd_; }
  bool IsCapturing();

  std::function<void(TObject* Sender, bool Status)> OnConnected;
  TNotifyEvent OnError;
  std::function<void(TObject* Sender, VIDEOHDR* pVidHdr)> OnFrame;
  std::function<void(TObject* Sender, VIDEOHDR* pVidHdr)> OnVideoStream;
  TNotifyEvent OnYield;
  std::function<void(TObject* Sender, WAVEHDR* lpWHdr)> OnWaveStream;
  std::function<void(TObject* Sender, int nID, const std::string& lpsz)> OnStatus;
  std::function<void(TObject* Sender, int nState)> OnCapControl;
  // The frame as a packed DIB: pBmi the header (and table), pBits the pixels.
  std::function<void(TObject* Sender, const BITMAPINFOHEADER* pBmi, const std::uint8_t* pBits,
                     std::uint32_t msSinceFirstFrame)> OnDib;
  // The frame as a bitmap; the handler owns it.
  std::function<void(TObject* Sender, std::unique_ptr<TBitmap> Bitmap, std::uint32_t msSinceFirstFrame)> OnBitmap;
  TNotifyEvent OnSyncExternalCtrls;

  // Applies a Connected value stored while the form was read.
  void Loaded() override;

  // --- operations of the capture orders
  virtual void StartSingleFrameCapture();
  virtual void GrabFrame();
  virtual void StopSingleFrameCapture();

protected:
  virtual void DoFrame(VIDEOHDR* pVidHdr);
  virtual void DoVideoStream(VIDEOHDR* pVidHdr);
  virtual void DoError();
  virtual void DoYield();
  virtual void DoWaveStream(WAVEHDR* lpWHdr);
  virtual void DoStatus(int nID, const std::string& lpsz);
  virtual void DoCapControl(int nState);

  void WndProc(TMessage& Message) override;
  void Paint() override;
  void Resize() override;

public:
  // --- used by the parameter objects
  // Sets Error, fires OnError and, with Raise, throws EqxCap32.
  void ReportError(const std::string& Text, bool Raise);
  LRESULT SendCapMessage(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  bool SetCaptureParms();
  void GetCaptureParms();
  void GetStatus();
  void GetVideoFormat();
  bool SetScale(bool On);
  void SyncExternalCtrls();
  CAPTUREPARMS& CaptureParms() { return capParms_; }
  const CAPSTATUS& Status() const { return capStatus_; }
  bool ManualCaptureActive() const { return manualActive_; }
  void MoveCaptureWindow(int X, int Y, int W, int H);
  void SaveCapture();

private:
  friend class TqxCap32MessageRedirecter;
  friend struct TqxCap32CallbackAccess;
  int FindDriver();
  void BroadcastConnectRequest();
  void InstallCallbacks(bool On);
  bool SetFrameCallback(bool On);
  void ApplySettings();
  void Disconnect();
  void StartStreaming();
  void StopStreaming();
  void DeliverFrame(const std::uint8_t* Bits, std::size_t Length, std::uint32_t Time);
  bool NeedsMessageHook() const;
  // Waits Ms milliseconds, serving the program's queues meanwhile.
  static void BusyWait(int Ms);

  TqxCap32Parameter parameter_;
  TqxCap32DriverCaps driverCaps_;
  TqxCap32AudioParameter audioParameter_;
  TqxCap32CapWndDimensions capWndDimensions_;
  HWND capWnd_ = 0;
  int driver_ = 0;
  bool connected_ = false;
  bool connectedFromForm_ = false;
  bool hide_ = false;
  bool logo_ = true;
  bool startTwiceEnabled_ = false;
  std::string error_ = "No Error";
  TqxFileName saveAsBMP_;
  std::vector<std::string> driverNames_;
  std::vector<std::string> driverVersions_;
  UINT connectRequestMsg_ = 0;
  CAPTUREPARMS capParms_;
  CAPSTATUS capStatus_;
  std::vector<std::uint8_t> videoFormat_;
  bool savedPreview_ = false;
  bool savedOverlay_ = false;
  bool manualActive_ = false;
  bool frameRequested_ = true;
  bool parmsWritten_ = false;
  bool destroying_ = false;
};
