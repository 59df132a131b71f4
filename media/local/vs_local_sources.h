// Frames made on this machine for a camera whose device type is vsdtDesktop or vsdtUserData:
// TVsCustomBase is the frame loop (one frame per interval of the camera's frame rate, the time a
// frame took subtracted from the next wait), TVsDesktop grabs the screen (the whole desktop, a
// monitor, a fixed rectangle or the main window, zoomed 1-10000 %), TVsUserVideoPlayer lets the
// application paint each frame in the camera's OnNewImage. Every frame goes to
// TVsCamera::PushFrame. The camera makes the source, starts and stops it any number of times on
// the same object, and frees it when its device type changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "media/camera/vs_camera.h"
#include "media/core/vs_bitmap.h"
#include "media/core/vs_threads.h"
#include "platform/media/screen_grab.h"

// What the desktop source needs of the screen (the platform's, or a stand-in).
class TVsScreenAccess {
public:
  virtual ~TVsScreenAccess() = default;
  virtual TRect DesktopRect() = 0;
  virtual std::vector<TScreenMonitor> Monitors() = 0;
  virtual bool MainWindowRect(TRect& Rect) = 0;
  // Width x Height pixels (blue, green, red, 255) of Area into Into.
  virtual bool Grab(const TRect& Area, int Width, int Height, std::uint32_t* Into) = 0;
  // The same into Frame, which takes Width x Height; a screen that can hand its picture over
  // without a copy does so.
  virtual bool GrabFrame(const TRect& Area, int Width, int Height, TVsMCustomBitmap& Frame) {
    Frame.SetSize(Width, Height);
    return Grab(Area, Width, Height, Frame.Pixels());
  }
};
TVsScreenAccess& PlatformScreenAccess();

class TVsCustomBase : public TVsBaseThread {
public:
  TVsCustomBase(bool CreateSuspended, TVsCamera* Camera);
  ~TVsCustomBase() override;

  virtual void ProduceFrame() = 0;
  virtual int GetSourceCount() = 0;
  virtual void GetSourceName(int Index, std::string& Name) = 0;
  virtual void SetSourceIndex(int Index) = 0;
  virtual void SetVideoResolution(TVsVideoResolution Value) = 0;
  bool GetOption0() const { return (options_ & 1) != 0; }
  bool GetOption1() const { return (options_ & 2) != 0; }
  void SetOption0(bool Value) { SetOptions(Value, GetOption1()); }
  void SetOption1(bool Value) { SetOptions(GetOption0(), Value); }
  bool SetOptions(bool Bit0, bool Bit1);
  void SetBrightness(int Value) { brightness_ = Value; }
  void SetContrast(int Value) { contrast_ = Value; }
  int Brightness() const { return brightness_; }
  int Contrast() const { return contrast_; }
  // Interval := 1000 / Value rounded (ties to even), at least 1 ms; takes effect at the next wait.
  void SetFramePerSec(double Value);
  int Interval() const { return interval_; }
  // 1..10000; other values are ignored.
  void SetZoomPercent(int Value);
  int ZoomPercent() const { return zoomPercent_; }
  // True while the source produces frames (between Start and Stop).
  bool IsRunning() const { return producing_ && !haltRequested_; }
  void Start();
  // The camera's stop: ends production; the loop keeps running, so a later Start resumes on the
  // same object. (Stop, inherited, ends the thread.)
  void StopSource();
  void ResumeProduction();
  // Ends the frame loop for good.
  void HaltProduction();
  void BuildSourceList();
  void SelectSource(int Index) { SetSourceIndex(Index); }
  const std::vector<std::string>& SourceNames() const { return sourceNames_; }
  int SourceIndex() const { return sourceIndex_; }
  TVsCamera* Camera() const { return camera_; }

  TNotifyEvent OnVideoStart;
  TNotifyEvent OnStartVideoStream;
  TVsCamDoneEvent OnEndVideoStream;
  TNotifyEvent OnStartVideoFile;
  // The frame-data handler (camera, source name, byte count), called on the source's thread after
  // each frame; may be set while the loop runs.
  void SetFrameInfoHandler(TVsFrameInfoHandler Handler);
  // Watches the waits of the loop (milliseconds), for pacing checks; none by default. May be set
  // while the loop runs.
  void SetOnWait(std::function<void(std::uint32_t Wait)> Hook);

protected:
  void Run() override;
  // Hands Frame on: PushFrame and the frame-data handler (SourceName, byte count).
  void Deliver(const char* SourceName);

  TVsCamera* camera_;
  TVsMBitmap frame_;
  std::atomic<int> sourceIndex_{0};
  std::atomic<int> brightness_{96};
  std::atomic<int> contrast_{4};
  std::vector<std::string> sourceNames_;
  TVsVideoResolution videoResolution_ = vs160_120;
  std::atomic<int> zoomPercent_{100};
  std::atomic<bool> stopGuard_{false};
  std::uint32_t options_ = 0;
  std::atomic<bool> haltRequested_{false};
  std::atomic<bool> producing_{false};
  int frameWidth_ = 160;
  int frameHeight_ = 120;
  std::atomic<int> interval_{1000};

private:
  std::mutex hookLock_;
  TVsFrameInfoHandler frameInfoHandler_;
  std::function<void(std::uint32_t Wait)> onWait_;
};

class TVsDesktop : public TVsCustomBase {
public:
  TVsDesktop(bool CreateSuspended, TVsCamera* Camera, TVsScreenAccess* Screen = nullptr);

  void ProduceFrame() override;
  int GetSourceCount() override;
  void GetSourceName(int Index, std::string& Name) override;
  void SetSourceIndex(int Index) override;
  void SetVideoResolution(TVsVideoResolution) override {}
  void SetDesktopMode(TVsDesktopMode Value);
  TVsDesktopMode DesktopMode() const { return desktopMode_; }
  TRect CaptureArea() const;
  TRect FixedRect() const { return fixedRect_; }
  // The frame size of an area at a zoom (rounded, ties to even).
  static void ZoomedSize(int Width, int Height, int ZoomPercent, int& OutWidth, int& OutHeight);

private:
  void UpdateCaptureArea();

  TVsScreenAccess& screen_;
  mutable std::mutex areaLock_;
  TRect captureArea_{};
  std::atomic<TVsDesktopMode> desktopMode_{vsdmFull};
  TRect fixedRect_{};
  std::vector<TScreenMonitor> monitors_;
};

class TVsUserVideoPlayer : public TVsCustomBase {
public:
  TVsUserVideoPlayer(bool CreateSuspended, TVsCamera* Camera);

  void ProduceFrame() override;
  int GetSourceCount() override { return 1; }
  void GetSourceName(int, std::string& Name) override { Name = "User mode"; }
  void SetSourceIndex(int) override { sourceIndex_ = 0; }
  // Sets the frame size handed to OnNewImage (vsDefault: 0 x 0).
  void SetVideoResolution(TVsVideoResolution Value) override;
  int FrameWidth() const { return frameWidth_; }
  int FrameHeight() const { return frameHeight_; }
};

// The camera's link to its desktop or user-data source: makes the source in the camera's order
// (resolution, zoom, frame rate, desktop mode, handlers, source list, source index), runs its
// thread, and ends and frees it with the link.
class TVsLocalSourceAdapter : public TVsLocalSourceLink {
public:
  TVsLocalSourceAdapter(TVsCamera* Camera, TVsDeviceType Type, TVsScreenAccess* Screen = nullptr);
  ~TVsLocalSourceAdapter() override;
  void Start() override { source_->Start(); }
  void Stop() override { source_->StopSource(); }
  bool IsRunning() const override { return source_->IsRunning(); }
  void SetFramePerSec(double Value) override { source_->SetFramePerSec(Value); }
  void SetZoomPercent(int Value) override { source_->SetZoomPercent(Value); }
  void SetDesktopMode(TVsDesktopMode Value) override;
  void SetVideoResolution(TVsVideoResolution Value) override { source_->SetVideoResolution(Value); }
  void SetFrameInfoHandler(const TVsFrameInfoHandler& Handler) override { source_->SetFrameInfoHandler(Handler); }
  TVsCustomBase& Source() { return *source_; }

private:
  TVsCustomBase* source_;
};

// Makes cameras of device types vsdtDesktop, vsdtUserData and vsdtFile produce frames (Screen: the screen
// the desktop sources grab, the platform's when null).
void RegisterLocalSources(TVsScreenAccess* Screen = nullptr);
