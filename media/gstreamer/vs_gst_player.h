// The streaming-framework player: one camera played through a pipeline on its own thread. The
// camera makes it suspended, copies its settings in (Settings()), resumes it and asks it to start
// and stop. The thread builds the pipeline (1.0: a launch text; 0.10: an element graph), sets it
// playing and polls its bus every 100 ms; decoded pictures arrive on the framework's streaming
// thread and go out through OnFrame (or OnRawFrame). A refused authorisation asks OnLogin for new
// credentials and builds again, up to LoginAttemptCount questions, then OnLoginFailed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "media/core/vs_bitmap.h"
#include "media/core/vs_media_source.h"
#include "media/core/vs_threads.h"
#include "media/gstreamer/vs_gst_binding.h"
#include "media/gstreamer/vs_gst_handover.h"
#include "media/gstreamer/vs_gst_launch.h"
#include "platform/base/object.h"

class TVsGstGraph;

using TVsGNeedData = std::function<std::uint32_t(TObject* Sender, void* Buffer)>;
using TVsGstLoginEvent = std::function<void(TObject* Sender, const std::string& Realm, std::string& UserName,
                                            std::string& Password, bool& Proceed)>;

class TVsMGstreamer : public TVsBaseThread {
public:
  // Camera is the sender of OnLogin (any object; may be null).
  TVsMGstreamer(bool CreateSuspended, TObject* Camera, TVsGstBinding* Binding = nullptr);
  ~TVsMGstreamer() override;

  // Settings copied by the camera; change them while the player is idle (or through the setters).
  TVsGstSettings& Settings() { return settings_; }

  void RequestStart();
  // Asks the running pipeline to stop; with Wait sleeps (running Synchronize calls) until it is
  // idle. Answers whether it was active.
  bool RequestStop(bool Wait);
  // A build in progress or a pipeline set playing.
  bool IsActive() const { return startPending_ || pipelineState_ == 4; }
  void SetSourceType(std::uint8_t Kind);
  void SetPort(std::uint16_t Port);
  void SetLocation(const std::string& Location);
  void SetVideoResolution(TVsVideoResolution Value);
  TVsVideoResolution VideoResolution() const { return videoResolution_; }
  void SettingsChanged() {}

  int PipelineState() const { return pipelineState_; }
  // 0 none yet, 1 playing, 2 end of stream, 3 paused, 4 error.
  std::uint8_t Status() const { return status_; }
  bool AuthError() const { return authError_; }
  bool StartPending() const { return startPending_; }
  bool SyncFrames = false;

  // Whether a picture of Pts arrives late enough to be dropped, given the last picture's time
  // stamp and duration (nanoseconds) and the threshold in percent of that duration.
  static bool ShouldDeliver(std::uint64_t LastPts, std::uint64_t LastDuration, int ThresholdPercent,
                            std::uint64_t Pts);
  // The bits per pixel of a picture from its caps fields; 0 when the picture cannot be read.
  // Caps without depth, bpp or masks are read by their format name (the caps filter fixes "BGR").
  static int PictureBpp(int Width, int Height, int Depth, int Bpp, int RedMask, int GreenMask, int BlueMask,
                        const std::string& Format);

  std::function<void(TObject* Sender, int Status)> OnStatus;
  std::function<void(TObject* Sender, int Code, const std::string& Text)> OnError;
  std::function<void(TObject* Sender, const std::string& Text)> OnLog;
  std::function<void(TObject* Sender, const TVsMCustomBitmap& Bitmap)> OnFrame;
  std::function<void(TObject* Sender, const void* Bits, std::size_t ByteCount, int BitsPerPixel, int Width,
                     int Height)>
      OnRawFrame;
  std::function<void(TObject* Sender, const void* Bits, std::size_t ByteCount, int Width, int Height)> OnBufferInfo;
  TVsGNeedData OnNeedData;
  TVsGstLoginEvent OnLogin;
  std::function<void(TObject* Sender, const std::string& Url)> OnLoginFailed;
  TNotifyEvent OnStartVideoStream;
  std::function<void(TObject* Sender, int Status)> OnEndVideoStream;

  // Framework callbacks (public for the C trampolines).
  int OnNewBuffer();
  int OnPreroll();
  void OnNeedDataSignal(void* Source);

protected:
  void Run() override;

private:
  bool BuildAndPlay();
  bool Build10();
  bool Build010();
  bool Teardown();
  void HandleBusMessage(void* Message);
  void SetStatus(std::uint8_t Status, int Code = 0);
  void Log(const std::string& Text);
  void Error(int Code, const std::string& Text);
  std::string StructureText(void* Structure);
  void DeliverBits(const void* Bits, std::size_t Length, int Bpp, int Width, int Height);
  void Restart(const std::function<void()>& Change);
  TVsGstApi& Api() { return binding_->Api; }

  TObject* camera_;
  TVsGstBinding* binding_;
  TVsGstSettings settings_;
  std::atomic<bool> startRequested_{false};
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> startPending_{false};
  std::atomic<int> pipelineState_{1};
  std::atomic<std::uint8_t> status_{0};
  std::atomic<bool> authError_{false};
  int loginAttempts_ = 0;
  void* pipeline_ = nullptr;
  void* sink_ = nullptr;
  void* source_ = nullptr;
  void* bus_ = nullptr;
  std::unique_ptr<TVsGstGraph> graph_;
  TVsGstAppSinkCallbacks sinkCallbacks_{};
  std::uint64_t lastPts_ = 0;
  std::uint64_t lastDuration_ = 0;
  std::uint64_t sourceTime_ = 0;
  std::mutex frameLock_;
  TVsMBitmap bitmap_;
  TVsVideoResolution videoResolution_ = vsDefault;
  // Pictures for OnFrame are converted off the streaming thread (not with SyncFrames or the
  // camera's raw buffer). Last: it goes first.
  std::unique_ptr<TVsGstHandover> handover_;
};
