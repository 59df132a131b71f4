// The base of the camera library's video sources: the frame rate, the attached views and frame
// receivers, the recorders' list and the stop flags. Views and receivers attach themselves on the
// GUI thread and detach before they go; a source hands every finished frame to each of them
// (from any thread) and never frees them.
#pragma once

#include <atomic>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "media/core/vs_bitmap.h"
#include "media/core/vs_errors.h"
#include "media/core/vs_identity.h"
#include "media/core/vs_image_wrapper.h"
#include "platform/base/component.h"

class TVsVideoSource;
class TVsCamControl;

// The picture sizes a camera, a source or a view asks for; vsDefault is the device's own size.
enum TVsVideoResolution { vsDefault, vs160_120, vs320_240, vs640_480, vs1024_768, vs1280_720, vs1900_1280 };

// The size class of a picture (first matching row: both sides above 1280 x 720, 1024 x 768, ...);
// never vsDefault.
TVsVideoResolution ResolutionFromSize(int Width, int Height);

// What a source needs of an attached camera view; the view control implements it.
class TVsSourceView {
public:
  virtual ~TVsSourceView() = default;
  // Any thread.
  virtual void ReceiveFrame(const TVsMCustomBitmap& Frame) = 0;
  // The size this view draws a frame of Width x Height at, at most the frame's size: the decode
  // stage may shrink a frame that every view draws smaller. Any thread; the default keeps the
  // frame's own size.
  virtual TSize FrameSizeNeeded(int Width, int Height) const { return TSize{Width, Height}; }
  // Whether what the view shows can be seen now (it is on the screen): a source need not decode
  // pictures for a view nobody sees. Any thread; a view that cannot tell answers true.
  virtual bool Seen() const { return true; }
  virtual void SourceStarting() = 0;
  virtual void SourceStopped() = 0;
  virtual void ClearPicture() = 0;
  // The source goes away; the view forgets it.
  virtual void SourceFreed(TVsVideoSource* Source) = 0;
  // A pan/tilt move request of the camera Camera finished (main thread).
  virtual void DoEndMove(TObject* Camera, int Status) {
    (void)Camera;
    (void)Status;
  }
};

// Anything besides a view that takes the frames of a source (stream senders, recorders).
class TVsFrameReceiver {
public:
  virtual ~TVsFrameReceiver() = default;
  virtual void ReceiveFrame(const TVsMCustomBitmap& Frame) = 0;
  // The camera's draw thread hands a receiver (a stream sender) its frame this way: Image holds
  // the picture (the smoothed one when the camera smooths), Index and Guid name the stream. The
  // image is reused for the next frame once the call returns.
  virtual void SendImage(TVsImageWrapper& Image, TVsVideoSource* Source, std::uint16_t Index, const TGUID& Guid) {
    (void)Source;
    (void)Index;
    (void)Guid;
    ReceiveFrame(Image.GetBitmap());
  }
  // The camera Camera starts a stream, after its views heard of it. Receivers that do not care
  // keep this empty default.
  virtual void SourceStarting(TObject* Camera) { (void)Camera; }
  // The camera Camera's stream ended with Status (0 or the source's last error), after its views
  // heard of it.
  virtual void SourceStopped(TObject* Camera, int Status) {
    (void)Camera;
    (void)Status;
  }
  // A pan/tilt move request of the camera Camera finished (main thread); after the views heard
  // of it. Receivers that do not care keep this empty default.
  virtual void DoEndMove(TObject* Camera, int Status) {
    (void)Camera;
    (void)Status;
  }
};

// The motion analysis the camera's draw stage runs on every frame while OnGetRegions is
// assigned. The detector compares the frame with its reference picture, finds the changed areas
// and brings the reference up to date (the whole frame in test mode, the changed areas
// otherwise); the draw stage then passes it to OnGetRegions.
class TVsMotionAnalysis {
public:
  virtual ~TVsMotionAnalysis() = default;
  // The number of changed areas found.
  virtual int AnalyzeFrame(TVsMCustomBitmap& Frame) = 0;
};

// OnGetRegions of a camera: the draw thread, after the motion analysis of Frame.
using TVsGetRegionsEvent = std::function<void(TObject* Sender, TVsMCustomBitmap& Frame, TVsMotionAnalysis& Detector)>;

class TVsMediaSource : public TComponent {
public:
  explicit TVsMediaSource(TComponent* AOwner) : TComponent(AOwner) {}
  // Recorders take the finished frames too. The draw thread reads the list while the GUI thread
  // changes it, so it is kept under a lock of its own; removing a recorder waits until a frame
  // being handed to it has been taken.
  void AddRecorder(TVsFrameReceiver* Recorder);
  // Removing a recorder that is not attached changes nothing.
  void RemoveRecorder(TVsFrameReceiver* Recorder);
  std::vector<TVsFrameReceiver*> Recorders() const;
  bool HasRecorders() const;
  // Runs Fn for every recorder while holding the list's lock. Fn must not add or remove one.
  void ForEachRecorder(const std::function<void(TVsFrameReceiver&)>& Fn);

private:
  mutable std::mutex recordersLock_;
  std::vector<TVsFrameReceiver*> recorders_;
};

class TVsVideoSource : public TVsMediaSource {
public:
  explicit TVsVideoSource(TComponent* AOwner);
  ~TVsVideoSource() override;

  double FramePerSec() const { return framePerSec_; }
  // Never below 0.0001.
  virtual void SetFramePerSec(double Value);
  // The rate rounded (ties to even), at least 1: what URL templates and cameras are given.
  std::int64_t GetIntFramePerSec() const;
  // Stored in form data only when it differs from 25.
  bool IsFramePerSecStored() const;
  virtual TVsCamControl* GetCameraControl() const { return nullptr; }
  virtual void SetCameraControl(TVsCamControl*) {}
  // What a view's caption shows of a camera; false for sources that are not cameras. Address is
  // the address part (" [...]", trimmed), Alias the camera's alias, UrlEmpty whether the camera
  // has no URL.
  struct TCaptionInfo {
    std::string Address;
    std::string Alias;
    bool UrlEmpty = true;
  };
  virtual bool GetCaptionInfo(int Language, TCaptionInfo& Info) const {
    (void)Language;
    (void)Info;
    return false;
  }
  // A camera that plays.
  virtual bool SourcePlaying() const { return false; }
  // A view asks for the resolution that suits its size; a camera takes it when it differs.
  virtual void OfferVideoResolution(TVsVideoResolution Value) { (void)Value; }
  virtual int GetFrameCounter() const { return 0; }
  virtual std::int64_t GetFrameTime() const { return 0; }
  // Called by the source's settings objects when one of their values changes.
  virtual void ApplyDeviceType() {}

  // The same view may be added twice; removing takes the first occurrence. Removing a view or
  // receiver that is not attached raises EAssertionFailed and changes nothing.
  virtual void AddView(TVsSourceView* View);
  virtual void RemoveView(TVsSourceView* View);
  virtual void AddReceiver(TVsFrameReceiver* Receiver);
  virtual void RemoveReceiver(TVsFrameReceiver* Receiver);
  std::vector<TVsSourceView*> Views() const;
  std::vector<TVsFrameReceiver*> Receivers() const;

  // Hands a finished picture to every view and receiver.
  void DeliverFrame(const TVsMCustomBitmap& Frame);
  // Runs Fn for every view (receiver) while holding the lists' lock, so a view that detaches
  // waits until the call to it has returned. Fn must not attach or detach.
  void ForEachView(const std::function<void(TVsSourceView&)>& Fn);
  void ForEachReceiver(const std::function<void(TVsFrameReceiver&)>& Fn);
  bool HasViewsOrReceivers() const;
  // A view is attached that is seen now.
  bool AnyViewSeen() const;
  // Asks the running source to stop.
  virtual void Stop() = 0;

  bool Stopping() const { return stopping_; }
  bool Stopped() const { return stopped_; }

protected:
  std::atomic<bool> stopping_{false};
  std::atomic<bool> stopped_{false};

private:
  double framePerSec_ = 25.0;
  mutable std::mutex lock_;
  std::vector<TVsSourceView*> views_;
  std::vector<TVsFrameReceiver*> receivers_;
};
