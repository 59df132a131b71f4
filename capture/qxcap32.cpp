/*
 * Connects a panel to a capture driver through a child capture window and turns the driver's
 * callbacks into the panel's events. SetConnected finds a driver, asks other panels to release it,
 * creates the window, reads the driver's state and applies the stored settings; Disconnect takes
 * this down again. The callbacks are free functions that know just the window handle, so they find
 * the panel in a shared list kept by the constructor and destructor. Mouse input takes a separate
 * route, through one map from window to panel. Failures go through ReportError, which throws on
 * request.
 */
#include "capture/qxcap32.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "capture/qxdib.h"
#include "platform/graphics/bitmap.h"
#include "platform/gui/dialogs.h"
#include "platform/kernel/application.h"
#include "platform/kernel/tickcount.h"

namespace {

// Non-owning list of the live panels, in order of construction. As a local static it exists from
// the first call on, whichever panel comes first.
std::vector<TqxCap32*>& Instances() {
  static std::vector<TqxCap32*> instances;
  return instances;
}

bool preventMessageHook = false;

// The last live panel whose capture window is Wnd.
TqxCap32* PanelOf(HWND Wnd) {
  const auto& all = Instances();
  // A disconnected panel has window 0, so without the Wnd != 0 test a zero handle would match the
  // newest such panel.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->CaptureWindow() == Wnd && Wnd != 0) return *it;
  return nullptr;
}

}  // namespace

// Mouse input on a panel's capture window goes to the panel, in panel coordinates, for panels
// that want mouse events (or the focus, or a popup menu). One map from capture window to panel.
class TqxCap32MessageRedirecter {
public:
  void AddCapture(TqxCap32& Panel) {
    if (!Panel.Connected()) return;
    panels_[Panel.CaptureWindow()] = &Panel;
    const HWND wnd = Panel.CaptureWindow();
    // The hook holds the window and not the panel: Forward looks the panel up on each event, so
    // one that arrives after RemoveCapture finds no entry and is dropped.
    SetCaptureWindowMouseHook(wnd, [this, wnd](TCaptureMouseKind Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
      Forward(wnd, Kind, Button, Shift, X, Y);
    });
  }
  // Must run while the panel still has its window handle, since that is the key. An entry that
  // belongs to another panel is left alone.
  void RemoveCapture(TqxCap32& Panel) {
    auto it = panels_.find(Panel.CaptureWindow());
    if (it == panels_.end() || it->second != &Panel) return;
    SetCaptureWindowMouseHook(it->first, nullptr);
    panels_.erase(it);
  }
  std::size_t Count() const { return panels_.size(); }

private:
  void Forward(HWND Wnd, TCaptureMouseKind Kind, TMouseButton Button, TShiftState Shift, int X, int Y) {
    auto it = panels_.find(Wnd);
    if (it == panels_.end()) return;
    TqxCap32& panel = *it->second;
    // Moves the point from window to panel coordinates: with the window at (10, 20), a click at
    // (5, 5) is sent on as (15, 25).
    const int px = X + panel.CapWndDimensions().x(), py = Y + panel.CapWndDimensions().y();
    switch (Kind) {
      case TCaptureMouseKind::Down:
        if ((Button == mbLeft || Button == mbRight) && panel.Connected() && panel.CanFocus()) panel.SetFocus();
        panel.DispatchMouseDown(Button, Shift, px, py, false);
        break;
      case TCaptureMouseKind::Up:
        panel.DispatchMouseUp(Button, Shift, px, py);
        break;
      case TCaptureMouseKind::Move:
        panel.DispatchMouseMove(Shift, px, py);
        break;
    }
  }
  std::map<HWND, TqxCap32*> panels_;
};

namespace {
TqxCap32MessageRedirecter& Redirecter() {
  static TqxCap32MessageRedirecter redirecter;
  return redirecter;
}

// The capture window's callbacks: each finds its panel by the window.
LRESULT ErrorCallback(HWND Wnd, int, const char* Text) {
  if (TqxCap32* panel = PanelOf(Wnd)) panel->ReportError(Text ? Text : "", false);
  return 1;
}
LRESULT StatusCallback(HWND Wnd, int ID, const char* Text);
LRESULT YieldCallback(HWND Wnd);
LRESULT FrameCallback(HWND Wnd, VIDEOHDR* Header);
LRESULT VideoStreamCallback(HWND Wnd, VIDEOHDR* Header);
LRESULT WaveStreamCallback(HWND Wnd, WAVEHDR* Header);
LRESULT CapControlCallback(HWND Wnd, int State);
}  // namespace

// Lets the free callbacks reach the panel's protected handlers.
struct TqxCap32CallbackAccess {
  static void Status(TqxCap32& P, int ID, const char* Text) { P.DoStatus(ID, Text ? Text : ""); }
  static void Yield(TqxCap32& P) { P.DoYield(); }
  static void Frame(TqxCap32& P, VIDEOHDR* H) { P.DoFrame(H); }
  static void VideoStream(TqxCap32& P, VIDEOHDR* H) { P.DoVideoStream(H); }
  static void WaveStream(TqxCap32& P, WAVEHDR* H) { P.DoWaveStream(H); }
  static void CapControl(TqxCap32& P, int State) { P.DoCapControl(State); }
};

namespace {
LRESULT StatusCallback(HWND Wnd, int ID, const char* Text) {
  if (TqxCap32* panel = PanelOf(Wnd)) TqxCap32CallbackAccess::Status(*panel, ID, Text);
  return 1;
}
LRESULT YieldCallback(HWND Wnd) {
  if (TqxCap32* panel = PanelOf(Wnd)) TqxCap32CallbackAccess::Yield(*panel);
  return 1;
}
LRESULT FrameCallback(HWND Wnd, VIDEOHDR* Header) {
  if (TqxCap32* panel = PanelOf(Wnd)) TqxCap32CallbackAccess::Frame(*panel, Header);
  return 1;
}
LRESULT VideoStreamCallback(HWND Wnd, VIDEOHDR* Header) {
  if (TqxCap32* panel = PanelOf(Wnd)) TqxCap32CallbackAccess::VideoStream(*panel, Header);
  return 1;
}
LRESULT WaveStreamCallback(HWND Wnd, WAVEHDR* Header) {
  if (TqxCap32* panel = PanelOf(Wnd)) TqxCap32CallbackAccess::WaveStream(*panel, Header);
  return 1;
}
LRESULT CapControlCallback(HWND Wnd, int State) {
  if (TqxCap32* panel = PanelOf(Wnd)) TqxCap32CallbackAccess::CapControl(*panel, State);
  return 1;
}
}  // namespace

TqxCap32::TqxCap32(TComponent* AOwner)
    : TCustomPanel(AOwner), parameter_(*this), driverCaps_(*this), audioParameter_(*this), capWndDimensions_(*this) {
  SetBounds(0, 0, 370, 280);
  SetColor(clBlack);
  Font().SetName("Arial");
  Font().SetSize(7);
  Font().SetColor(7902526);
  SetCaption("");
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  for (int i = 0; i <= 9; ++i) {
    std::string name, version;
    // An empty slot becomes "-", so both lists hold ten entries and the index equals the driver
    // number, which FindDriver and CardName rely on.
    if (!capGetDriverDescription(i, name, version)) name = version = "-";
    driverNames_.push_back(name);
    driverVersions_.push_back(version);
  }
  connectRequestMsg_ = RegisterWindowMessage("qxMsg_ConnectRequest");
  // No handler can be attached yet, so this just leaves the text in Error; without a message
  // number BroadcastConnectRequest returns at once.
  if (!connectRequestMsg_) ReportError("Messageregistration failed!", false);
  Instances().push_back(this);
}

// destroying_ is set first so that the disconnect does not fire OnSyncExternalCtrls for a panel
// that is going away. The panel leaves the list last, since callbacks that arrive during the
// disconnect still look it up there.
TqxCap32::~TqxCap32() {
  destroying_ = true;
  if (connected_) SafeCall([this] { SetConnected(false); });
  if (capWnd_) DestroyCaptureWindow(capWnd_);
  auto& all = Instances();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool TqxCap32::PreventMessageHook() { return preventMessageHook; }
void TqxCap32::SetPreventMessageHook(bool Value) { preventMessageHook = Value; }

std::string TqxCap32::AboutAuthor() const { return "Video capture panel"; }
std::string TqxCap32::AboutVersion() const { return "Version 2.0 (Video4Linux)"; }

std::string TqxCap32::CardName() const {
  return connected_ && driver_ >= 0 && driver_ <= 9 ? driverNames_[std::size_t(driver_)] : std::string();
}

void TqxCap32::SetLogo(bool Value) {
  logo_ = Value;
  Invalidate();
}

void TqxCap32::SetHide(bool Value) {
  if (connected_ && capWnd_) ShowCaptureWindow(capWnd_, !Value);
  hide_ = Value;
}

void TqxCap32::ReportError(const std::string& Text, bool Raise) {
  error_ = Text;
  DoError();
  if (Raise) throw EqxCap32(Text);
}

LRESULT TqxCap32::SendCapMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!capWnd_) return 0;
  return SendMessage(capWnd_, Msg, WParam, LParam);
}

void TqxCap32::BusyWait(int Ms) {
  // Sleeps in short steps and serves the program's queues meanwhile, so that the GUI thread is
  // never spun for the length of a retry loop.
  const std::uint32_t start = GetTickCount();
  // Unsigned subtraction keeps the elapsed time right when the tick counter wraps: from 0xFFFFFFF0
  // to 0x10 is 32 ms. ProcessMessages can run event handlers, so callers must expect the panel's
  // state to have changed on return.
  while (GetTickCount() - start < std::uint32_t(Ms)) {
    if (Application) Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(5, Ms)));
  }
}

int TqxCap32::FindDriver() {
  // Names cached by the constructor or an earlier search win, without asking the driver again.
  for (int index = 0; index <= 9; ++index)
    if (driverNames_[std::size_t(index)] != "-") return index;
  // A device may have appeared since the panel was made.
  for (int index = 0; index <= 9; ++index) {
    std::string name, version;
    if (capGetDriverDescription(index, name, version)) {
      driverNames_[std::size_t(index)] = name;
      driverVersions_[std::size_t(index)] = version;
      return index;
    }
  }
  ReportError("No Driver Found", true);
  return -1;
}

void TqxCap32::BroadcastConnectRequest() {
  if (!connectRequestMsg_) return;
  // Every other panel of the program hears the request; one that holds the driver lets it go.
  const std::vector<TqxCap32*> panels = Instances();
  // Works on a copy, as handlers may create or destroy panels during the loop; the search in the
  // live list skips a panel that is gone by then.
  for (TqxCap32* panel : panels)
    if (panel != this && std::find(Instances().begin(), Instances().end(), panel) != Instances().end())
      SendMessage(panel->Handle(), connectRequestMsg_, WPARAM(driver_), 0);
}

void TqxCap32::WndProc(TMessage& Message) {
  if (connectRequestMsg_ && Message.Msg == connectRequestMsg_) {
    // Lets go just when this panel holds the requested driver number; other panels swallow the
    // message.
    if (connected_ && Message.WParam == WPARAM(driver_)) SetConnected(false);
    return;
  }
  TCustomPanel::WndProc(Message);
}

void TqxCap32::Loaded() {
  TCustomPanel::Loaded();
  if (connectedFromForm_) SetConnected(true);
}

void TqxCap32::SetConnected(bool Value) {
  if (!Value) {
    if (connected_) Disconnect();
    connectedFromForm_ = false;
    return;
  }
  // During loading the other properties may not be set yet, so the request is stored and Loaded
  // carries it out.
  if (HasState(csLoading)) {
    connectedFromForm_ = true;
    return;
  }
  if (connected_) return;
  try {
    driver_ = FindDriver();
  } catch (const Exception&) {
    MessageBox(Handle(), "Connect failed", "", MB_OK | MB_ICONERROR);
    return;
  }
  // Comes after FindDriver because the request carries driver_, and before the connect so that the
  // device can be free by then.
  BroadcastConnectRequest();
  capWnd_ = capCreateCaptureWindow("QXCap32", true, 0, 0, 200, 100, this, 0);
  if (!capWnd_) ReportError("Open the Capturewindow failed", true);
  try {
    // connected_ has to be true before the steps below: Refresh, GetVideoFormat, ReadFormat and
    // InstallCallbacks do not query the driver without it.
    if (SendCapMessage(WM_CAP_DRIVER_CONNECT, WPARAM(driver_), 0)) connected_ = true;
    else ReportError("connect-message was not processed by the capture driver", true);
    // The capabilities are needed before ApplySettings, where SetOverlay asks whether the driver
    // has an overlay.
    driverCaps_.Refresh();
    GetStatus();
    GetCaptureParms();
    GetVideoFormat();
    audioParameter_.ReadFormat();
    InstallCallbacks(true);
    SetFrameCallback(false);  // only manual capture into memory wants every frame
    ApplySettings();
    Resize();
    // Decided once per connection: a mouse handler, tab stop or popup menu set later does not
    // install the hook until the panel connects again.
    if (NeedsMessageHook() && !preventMessageHook) Redirecter().AddCapture(*this);
    if (OnConnected) OnConnected(this, true);
    SyncExternalCtrls();
  } catch (const Exception& e) {
    // The window is torn down before the error is reported, so an OnError handler sees a
    // disconnected panel; ReportError then throws EqxCap32 to the caller.
    connected_ = false;
    DestroyCaptureWindow(capWnd_);
    capWnd_ = 0;
    ReportError("connect failed - exception message: " + e.Message(), true);
  }
}

// The order matters. The mouse hook goes first because its map is keyed by the window handle. A
// running capture is stopped and the callbacks are removed while connected_ is still true, as
// SetCapOrder and InstallCallbacks do nothing without it.
void TqxCap32::Disconnect() {
  Redirecter().RemoveCapture(*this);
  if (capWnd_) {
    if (IsCapturing()) SetCapOrder(coStop);
    if (manualActive_) StopSingleFrameCapture();
    InstallCallbacks(false);
  }
  connected_ = false;
  if (capWnd_) {
    if (!SendMessage(capWnd_, WM_CAP_DRIVER_DISCONNECT, WPARAM(driver_), 0)) ReportError("Disconnect failed", false);
    if (!DestroyCaptureWindow(capWnd_)) ReportError("CloseWindow failed", false);
  }
  capWnd_ = 0;
  videoFormat_.clear();
  if (OnConnected) OnConnected(this, false);
  Invalidate();
  driverCaps_.Refresh();
  SyncExternalCtrls();
}

bool TqxCap32::NeedsMessageHook() const {
  return TabStop() || OnMouseMove || OnMouseUp || OnMouseDown || PopupMenu() != nullptr;
}

void TqxCap32::InstallCallbacks(bool On) {
  struct Entry {
    UINT msg;
    LPARAM proc;
    const char* name;
  } entries[] = {
      {WM_CAP_SET_CALLBACK_ERROR, LPARAM(&ErrorCallback), "Errorcallback"},
      {WM_CAP_SET_CALLBACK_VIDEOSTREAM, LPARAM(&VideoStreamCallback), "VideoStreamcallback"},
      {WM_CAP_SET_CALLBACK_FRAME, LPARAM(&FrameCallback), "Framecallback"},
      {WM_CAP_SET_CALLBACK_YIELD, LPARAM(&YieldCallback), "Yieldcallback"},
      {WM_CAP_SET_CALLBACK_CAPCONTROL, LPARAM(&CapControlCallback), "CapControlcallback"},
      {WM_CAP_SET_CALLBACK_WAVESTREAM, LPARAM(&WaveStreamCallback), "Wavestreamcallback"},
      {WM_CAP_SET_CALLBACK_STATUS, LPARAM(&StatusCallback), "Statuscallback"},
  };
  for (const Entry& e : entries) {
    if (!connected_) continue;
    if (!SendCapMessage(e.msg, 0, On ? e.proc : 0))
      ReportError(std::string("Installation or Deinstallation of ") + e.name + " failed", false);
  }
}

bool TqxCap32::SetFrameCallback(bool On) {
  if (!connected_) return false;
  if (SendCapMessage(WM_CAP_SET_CALLBACK_FRAME, 0, On ? LPARAM(&FrameCallback) : 0)) return true;
  ReportError("Installation or Deinstallation of Framecallback failed", false);
  return false;
}

void TqxCap32::ApplySettings() {
  parameter_.Apply();
  audioParameter_.Apply();
  SetScale(true);
  if (parameter_.Overlay() && capWndDimensions_.ScaleOrder() == soFitIn) capWndDimensions_.SetScaleOrder(soFitInPower2);
  capWndDimensions_.Recalculate();
}

void TqxCap32::GetCaptureParms() {
  // Makes up to 20 tries with 50 ms between them, so the driver gets about 0.95 s before this
  // throws. Success overwrites capParms_, and with it changes that were not yet sent.
  for (int attempt = 1; attempt <= 20; ++attempt) {
    if (SendCapMessage(WM_CAP_GET_SEQUENCE_SETUP, sizeof capParms_, LPARAM(&capParms_))) return;
    if (attempt < 20) BusyWait(50);
  }
  ReportError("GetCaptureparameter failed", true);
}

bool TqxCap32::SetCaptureParms() {
  if (!connected_) return false;
  if (SendCapMessage(WM_CAP_SET_SEQUENCE_SETUP, sizeof capParms_, LPARAM(&capParms_))) {
    parmsWritten_ = true;
    return true;
  }
  ReportError("SetCaptureParameter failed", false);
  return false;
}

void TqxCap32::GetStatus() {
  if (!SendCapMessage(WM_CAP_GET_STATUS, sizeof capStatus_, LPARAM(&capStatus_)))
    ReportError("Get Status failed - capture window is not connected to a driver", false);
}

void TqxCap32::GetVideoFormat() {
  if (!connected_) return;
  videoFormat_.clear();
  // The first call, without a buffer, returns the size and the second fills the buffer. On failure
  // the format is left empty and this throws.
  const LRESULT size = SendCapMessage(WM_CAP_GET_VIDEOFORMAT, 0, 0);
  if (size > 0) {
    videoFormat_.assign(std::size_t(size), 0);
    if (SendCapMessage(WM_CAP_GET_VIDEOFORMAT, WPARAM(size), LPARAM(videoFormat_.data()))) return;
  }
  videoFormat_.clear();
  ReportError("GetVideoformat failed", true);
}

bool TqxCap32::SetScale(bool On) {
  if (SendCapMessage(WM_CAP_SET_SCALE, On ? 1 : 0, 0)) return On;
  ReportError("scaling failed or not supported", false);
  return false;
}

void TqxCap32::SyncExternalCtrls() {
  if (!destroying_ && !HasState(csDestroying) && OnSyncExternalCtrls) OnSyncExternalCtrls(this);
}

bool TqxCap32::IsCapturing() {
  if (!connected_) return false;
  GetStatus();
  return capStatus_.fCapturingNow;
}

void TqxCap32::MoveCaptureWindow(int X, int Y, int W, int H) {
  if (connected_ && capWnd_) ::MoveCaptureWindow(capWnd_, X, Y, W, H, true);
}

// --- callbacks
void TqxCap32::DoError() {
  if (OnError) OnError(this);
}

void TqxCap32::DoStatus(int nID, const std::string& lpsz) {
  // A capture that ends by itself is noticed here and gets back the preview that StartStreaming
  // turned off; StopStreaming returns early once the capture is over.
  if (nID == IDS_CAP_END || nID == 402) {
    SyncExternalCtrls();
    if (!parameter_.Overlay()) parameter_.SetPreview(savedPreview_);
  }
  if (OnStatus) OnStatus(this, nID, lpsz);
}

void TqxCap32::DoYield() {
  if (OnYield) OnYield(this);
}

void TqxCap32::DoWaveStream(WAVEHDR* lpWHdr) {
  if (OnWaveStream) OnWaveStream(this, lpWHdr);
}

void TqxCap32::DoCapControl(int nState) {
  if (OnCapControl) OnCapControl(this, nState);
}

void TqxCap32::DeliverFrame(const std::uint8_t* Bits, std::size_t Length, std::uint32_t Time) {
  // Without a stored header the bits cannot be described, so the frame is dropped. The header
  // passed to OnDib points into videoFormat_, which the next GetVideoFormat replaces, so a handler
  // must copy what it wants to keep.
  if (videoFormat_.size() < sizeof(BITMAPINFOHEADER)) return;
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(videoFormat_.data());
  if (OnDib) OnDib(this, header, Bits, Time);
  if (OnBitmap) {
    std::unique_ptr<TBitmap> bitmap = PackedDibToBitmap(videoFormat_.data(), videoFormat_.size(), Bits, Length);
    if (bitmap) OnBitmap(this, std::move(bitmap), Time);
  }
}

void TqxCap32::DoFrame(VIDEOHDR* pVidHdr) {
  if (OnFrame) OnFrame(this, pVidHdr);
  // frameRequested_ lets one frame through per GrabFrame, while OnFrame above sees each one. The
  // flag is cleared before delivery, so a handler that calls GrabFrame can ask for the next frame.
  if (!frameRequested_ || !pVidHdr) return;
  frameRequested_ = false;
  DeliverFrame(pVidHdr->lpData, pVidHdr->dwBytesUsed, pVidHdr->dwTimeCaptured);
}

void TqxCap32::DoVideoStream(VIDEOHDR* pVidHdr) {
  if (OnVideoStream) OnVideoStream(this, pVidHdr);
  if (pVidHdr) DeliverFrame(pVidHdr->lpData, pVidHdr->dwBytesUsed, pVidHdr->dwTimeCaptured);
}

// --- window handling
void TqxCap32::Paint() {
  if (connected_) return;
  Canvas().Brush().SetColor(clBlack);
  Canvas().FillRect(ClientRect());
}

void TqxCap32::Resize() {
  const bool hidden = hide_;
  // The window is hidden while it is moved; SetHide then shows it again unless hide_ was set.
  if (connected_ && capWnd_) ShowCaptureWindow(capWnd_, false);
  if (capWndDimensions_.RecalcOnResize()) capWndDimensions_.Recalculate();
  SetHide(hidden);
  // The inherited handling raises OnResize: last, so that a handler sees the capture window's
  // new place.
  TCustomPanel::Resize();
}
