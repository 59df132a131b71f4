/*
 * Produces camera frames on a worker thread, from the screen or from the application's own
 * painting. The adapter creates a source suspended, configures it and then resumes its thread,
 * which ticks from then on whether or not frames are wanted. Start and StopSource only switch
 * production on and off; each productive tick goes through ProduceFrame to Deliver, which passes
 * the frame to the camera and then to the frame-data handler. Control flags are atomics, while the
 * replaceable hooks and the capture rectangle each have a mutex.
 */
#include "media/local/vs_local_sources.h"
#include "media/local/vs_player.h"

#include <cmath>

#include "media/core/vs_jpeg_check.h"
#include "media/core/vs_video_devices.h"

namespace {

class PlatformScreen : public TVsScreenAccess {
public:
  TRect DesktopRect() override { return VirtualDesktopRect(); }
  std::vector<TScreenMonitor> Monitors() override { return ScreenMonitors(); }
  // The leading :: is needed: without it the method would call itself.
  bool MainWindowRect(TRect& Rect) override { return ::MainWindowRect(Rect); }
  bool Grab(const TRect& Area, int Width, int Height, std::uint32_t* Into) override {
    return GrabScreenRect(Area, Width, Height, Into);
  }
  bool GrabFrame(const TRect& Area, int Width, int Height, TVsMCustomBitmap& Frame) override {
    // Overrides the copying default: the frame takes over the grabbed buffer through shared
    // ownership. A failed grab leaves Frame untouched.
    std::shared_ptr<std::uint32_t> pixels = GrabScreenPixels(Area, Width, Height);
    if (!pixels) return false;
    Frame.AdoptPixels(std::move(pixels), Width, Height);
    return true;
  }
};

// Rounded to the nearest integer, ties to even.
int RoundEven(double Value) { return static_cast<int>(std::nearbyint(Value)); }

}  // namespace

TVsScreenAccess& PlatformScreenAccess() {
  // Lives until the program ends, so sources may keep a reference to it.
  static PlatformScreen screen;
  return screen;
}

// --- TVsCustomBase

TVsCustomBase::TVsCustomBase(bool CreateSuspended, TVsCamera* Camera)
    : TVsBaseThread(CreateSuspended), camera_(Camera) {
  // Run, ResumeProduction and HaltProduction use the event without a null check, so it has to
  // exist before any of them runs.
  CreateWakeEvent();
}

TVsCustomBase::~TVsCustomBase() {
  // The derived part is already gone here, and the loop calls its ProduceFrame, so the thread must
  // have ended before the object is deleted.
  OnVideoStart = nullptr;
  OnStartVideoStream = nullptr;
  OnEndVideoStream = nullptr;
  OnStartVideoFile = nullptr;
  SetFrameInfoHandler(nullptr);
  sourceIndex_ = -1;
}

bool TVsCustomBase::SetOptions(bool Bit0, bool Bit1) {
  options_ = (options_ & ~3u) | (Bit0 ? 1u : 0u) | (Bit1 ? 2u : 0u);
  return true;
}

void TVsCustomBase::SetFramePerSec(double Value) {
  // Written as a negation so that NaN is rejected along with zero and negative rates. A rate of 25
  // gives 40 ms; 3000 rounds to 0 and is raised to 1 ms.
  if (!(Value > 0)) return;
  interval_ = std::max(1, RoundEven(1000.0 / Value));
}

void TVsCustomBase::SetZoomPercent(int Value) {
  if (Value >= 1 && Value <= 10000) zoomPercent_ = Value;
}

void TVsCustomBase::Start() {
  // A source that is already running, or is just being stopped, is not started again; only the
  // views are cleared.
  if (IsRunning() || stopGuard_) {
    if (camera_) camera_->ClearViews();
    return;
  }
  if (OnVideoStart) OnVideoStart(camera_);
  // The handler is tested again inside the lambda because it may have been cleared by the time the
  // main thread runs it. Production is switched on last, so handlers and views hear of the start
  // before its first frame.
  if (OnStartVideoStream) TThread::Synchronize(nullptr, [this] { if (OnStartVideoStream) OnStartVideoStream(camera_); });
  if (camera_) camera_->NotifyViewsStarting();
  ResumeProduction();
}

void TVsCustomBase::StopSource() {
  // The exchange lets one caller through at a time. While the guard is set, Start declines and
  // ProduceFrame makes nothing. The call does not wait for a frame already in progress.
  if (stopGuard_.exchange(true)) return;
  producing_ = false;
  stopGuard_ = false;
}

void TVsCustomBase::ResumeProduction() {
  producing_ = true;
  // Ends the current wait at once; otherwise the first frame could be a whole interval late.
  WakeEvent()->SetEvent();
}

void TVsCustomBase::HaltProduction() {
  // Nothing clears this flag again, so IsRunning stays false even after a later Start. It is set
  // before the event so that the woken loop sees it.
  haltRequested_ = true;
  producing_ = false;
  WakeEvent()->SetEvent();
}

void TVsCustomBase::BuildSourceList() {
  // Positions in the list equal source indexes. The list has no lock; the adapter builds it before
  // the thread runs.
  sourceNames_.clear();
  const int n = GetSourceCount();
  for (int i = 0; i < n; ++i) {
    std::string name;
    GetSourceName(i, name);
    sourceNames_.push_back(name);
  }
}

void TVsCustomBase::SetFrameInfoHandler(TVsFrameInfoHandler Handler) {
  std::lock_guard<std::mutex> g(hookLock_);
  frameInfoHandler_ = std::move(Handler);
}

void TVsCustomBase::SetOnWait(std::function<void(std::uint32_t Wait)> Hook) {
  std::lock_guard<std::mutex> g(hookLock_);
  onWait_ = std::move(Hook);
}

void TVsCustomBase::Run() {
  std::uint32_t wait = static_cast<std::uint32_t>(interval_.load());
  for (;;) {
    // The hook is copied under the lock and called outside it, so it may replace itself without
    // deadlock.
    std::function<void(std::uint32_t)> onWait;
    {
      std::lock_guard<std::mutex> g(hookLock_);
      onWait = onWait_;
    }
    if (onWait) onWait(wait);
    const TWaitResult r = WakeEvent()->WaitFor(wait);
    if (Terminated()) break;
    const std::uint32_t t0 = TickCount();
    // A signal and a timeout both count as a tick; any other wait result ends the loop.
    if (r != TWaitResult::wrSignaled && r != TWaitResult::wrTimeout) break;
    if (producing_ && !haltRequested_) ProduceFrame();
    WakeEvent()->ResetEvent();
    const std::uint32_t t1 = TickCount();
    // The unsigned difference survives a wrap of the tick counter, and the signed 64-bit
    // subtraction lets an overrun go negative. At 40 ms, a frame taking 15 ms leaves a wait of 25,
    // and one taking 60 gives -20, raised to 1.
    const std::int64_t rest = static_cast<std::int64_t>(interval_.load()) - static_cast<std::int64_t>(t1 - t0);
    wait = static_cast<std::uint32_t>(std::max<std::int64_t>(1, rest));
    if (haltRequested_ || Terminated()) break;
  }
}

void TVsCustomBase::Deliver(const char* SourceName) {
  if (!camera_ || Terminated()) return;
  camera_->PushFrame(frame_);
  TVsFrameInfoHandler handler;
  {
    std::lock_guard<std::mutex> g(hookLock_);
    handler = frameInfoHandler_;
  }
  // Termination is checked again because it may have been requested during PushFrame.
  if (handler && !Terminated()) handler(camera_, SourceName, static_cast<std::int64_t>(frame_.GetDataSize()));
}

// --- TVsDesktop

TVsDesktop::TVsDesktop(bool CreateSuspended, TVsCamera* Camera, TVsScreenAccess* Screen)
    : TVsCustomBase(CreateSuspended, Camera), screen_(Screen ? *Screen : PlatformScreenAccess()) {
  // Both values are snapshots: vsdmRect keeps capturing the desktop bounds found here, and the
  // monitor list is not refreshed. A Screen passed in must outlive the source, which holds a
  // reference.
  fixedRect_ = screen_.DesktopRect();
  monitors_ = screen_.Monitors();
  // 128 is the neutral value for this source, for which ProduceFrame skips the adjustment; the
  // base defaults of 96 and 4 are neutral only for the user player.
  SetBrightness(128);
  SetContrast(128);
  UpdateCaptureArea();
}

void TVsDesktop::ZoomedSize(int Width, int Height, int ZoomPercent, int& OutWidth, int& OutHeight) {
  // Small areas can round to nothing: 40 pixels at 1 % give 0, and ProduceFrame then skips the
  // frame.
  OutWidth = RoundEven(Width / 100.0 * ZoomPercent);
  OutHeight = RoundEven(Height / 100.0 * ZoomPercent);
}

TRect TVsDesktop::CaptureArea() const {
  std::lock_guard<std::mutex> lock(areaLock_);
  return captureArea_;
}

void TVsDesktop::UpdateCaptureArea() {
  TRect area = CaptureArea();
  switch (desktopMode_.load()) {
    case vsdmFull: {
      const int index = sourceIndex_;
      // Index 0 is the whole desktop, so index 2 reads monitors_[1]. An index past the list falls
      // back to the desktop.
      if (index > 0 && index - 1 < static_cast<int>(monitors_.size()))
        area = monitors_[static_cast<std::size_t>(index - 1)].Bounds;
      else
        area = screen_.DesktopRect();
      break;
    }
    case vsdmRect: area = fixedRect_; break;
    case vsdmWindow:
      if (!screen_.MainWindowRect(area)) area = screen_.DesktopRect();
      break;
  }
  // Taken only for the store, after the screen calls. CaptureArea locks the same non-recursive
  // mutex, so it must not be called while this is held.
  std::lock_guard<std::mutex> lock(areaLock_);
  captureArea_ = area;
}

void TVsDesktop::SetDesktopMode(TVsDesktopMode Value) {
  desktopMode_ = Value;
  UpdateCaptureArea();
}

int TVsDesktop::GetSourceCount() { return static_cast<int>(monitors_.size()) + 1; }

void TVsDesktop::GetSourceName(int Index, std::string& Name) {
  // Cleared first, so an index out of range yields an empty name.
  Name.clear();
  if (Index < 0 || Index >= GetSourceCount()) return;
  if (Index == 0) {
    const TRect d = screen_.DesktopRect();
    Name = "Desktop " + std::to_string(d.Right - d.Left) + "x" + std::to_string(d.Bottom - d.Top);
    return;
  }
  const TScreenMonitor& m = monitors_[static_cast<std::size_t>(Index - 1)];
  Name = "Monitor " + std::to_string(m.Number) + " " + std::to_string(m.Bounds.Right - m.Bounds.Left) + "x" +
         std::to_string(m.Bounds.Bottom - m.Bounds.Top);
}

void TVsDesktop::SetSourceIndex(int Index) {
  if (Index < 0 || Index >= GetSourceCount()) return;
  sourceIndex_ = Index;
  UpdateCaptureArea();
}

void TVsDesktop::ProduceFrame() {
  if (stopGuard_) return;  // a stop is under way: this tick makes no frame
  // Recomputed for each frame so that the capture follows a main window that moves or changes
  // size.
  UpdateCaptureArea();
  const TRect area = CaptureArea();
  const int srcW = area.Right - area.Left, srcH = area.Bottom - area.Top;
  int outW = 0, outH = 0;
  ZoomedSize(srcW, srcH, zoomPercent_, outW, outH);
  if (outW <= 0 || outH <= 0) return;
  if (!screen_.GrabFrame(area, outW, outH, frame_)) return;
  frame_.MarkPixelsChanged();
  if (brightness_ != 128 || contrast_ != 128) AdjustBrightnessContrast(frame_, brightness_, contrast_);
  Deliver("Desktop");
}

// --- TVsUserVideoPlayer

TVsUserVideoPlayer::TVsUserVideoPlayer(bool CreateSuspended, TVsCamera* Camera) : TVsCustomBase(CreateSuspended, Camera) {}

void TVsUserVideoPlayer::SetVideoResolution(TVsVideoResolution Value) {
  // The initial 160 x 120 frame size already matches the initial vs160_120, so skipping an equal
  // value leaves the size right.
  if (Value == videoResolution_) return;
  videoResolution_ = Value;
  VideoResolutionToSize(Value, frameWidth_, frameHeight_);
}

void TVsUserVideoPlayer::ProduceFrame() {
  if (stopGuard_) return;
  if (!camera_ || !camera_->OnNewImage) return;
  frame_.SetSize(frameWidth_, frameHeight_);
  // Called directly on the source's thread, not the main one, so the application's handler must be
  // fit for that.
  camera_->OnNewImage(camera_, frame_);
  if (brightness_ != 96 || contrast_ != 4) AdjustBrightnessContrast(frame_, brightness_, contrast_);
  Deliver("User player");
}

// --- the camera's link

TVsLocalSourceAdapter::TVsLocalSourceAdapter(TVsCamera* Camera, TVsDeviceType Type, TVsScreenAccess* Screen) {
  TVsDesktop* desktop = nullptr;
  if (Type == vsdtDesktop)
    source_ = desktop = new TVsDesktop(true, Camera, Screen);
  else
    source_ = new TVsUserVideoPlayer(true, Camera);
  source_->SetVideoResolution(Camera->VideoResolution());
  source_->SetZoomPercent(Camera->DesktopZoomPercent());
  source_->SetFramePerSec(Camera->FramePerSec());
  if (desktop) desktop->SetDesktopMode(Camera->DesktopMode());
  source_->OnVideoStart = Camera->OnVideoStart;
  source_->OnStartVideoStream = Camera->OnStartVideoStream;
  source_->OnEndVideoStream = Camera->OnEndVideoStream;
  source_->OnStartVideoFile = Camera->OnStartVideoFile;
  source_->SetFrameInfoHandler(Camera->GetFrameInfoHandler());
  source_->BuildSourceList();
  // Selecting the current index again runs the source's own handling, which for the desktop
  // recomputes the capture area.
  source_->SelectSource(source_->SourceIndex());
  // Resumed only after all settings are in place. The loop then ticks without frames until Start.
  ResumeIfSuspended(source_);
}

TVsLocalSourceAdapter::~TVsLocalSourceAdapter() {
  source_->OnVideoStart = nullptr;
  source_->OnStartVideoStream = nullptr;
  source_->OnEndVideoStream = nullptr;
  source_->OnStartVideoFile = nullptr;
  source_->SetFrameInfoHandler(nullptr);
  TVsCustomBase* ref = source_;
  // The thread runs on the object's own members and overrides, so it is stopped before the delete.
  StopAndWait(source_, ref, 500, true);
  delete source_;
}

void TVsLocalSourceAdapter::SetDesktopMode(TVsDesktopMode Value) {
  if (auto* desktop = dynamic_cast<TVsDesktop*>(source_)) desktop->SetDesktopMode(Value);
}

void RegisterLocalSources(TVsScreenAccess* Screen) {
  // Screen is captured as a bare pointer and must stay valid for as long as cameras can create
  // sources. A null result means the type has no local source.
  TVsCamera::SetLocalSourceMaker([Screen](TVsCamera* Camera, TVsDeviceType Type) -> TVsLocalSourceLink* {
    if (Type == vsdtFile) return new TVsFilePlayerLink(Camera);
    if (Type != vsdtDesktop && Type != vsdtUserData) return nullptr;
    return new TVsLocalSourceAdapter(Camera, Type, Screen);
  });
}
