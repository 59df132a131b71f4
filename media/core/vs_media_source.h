// The base of the camera library's video sources: the frame rate, the attached views and frame
// receivers, and the stop flags. Views and receivers attach themselves on the GUI thread; a
// source hands every finished frame to each of them (from any thread).
#pragma once

#include <mutex>
#include <vector>

#include "media/core/vs_bitmap.h"
#include "platform/base/component.h"

class TVsVideoSource;

// What a source needs of an attached camera view; the view control implements it.
class TVsSourceView {
public:
  virtual ~TVsSourceView() = default;
  // Any thread.
  virtual void ReceiveFrame(const TVsMCustomBitmap& Frame) = 0;
  virtual void SourceStarting() = 0;
  virtual void SourceStopped() = 0;
  virtual void ClearPicture() = 0;
  // The source goes away; the view forgets it.
  virtual void SourceFreed(TVsVideoSource* Source) = 0;
};

// Anything besides a view that takes the frames of a source (stream senders, recorders).
class TVsFrameReceiver {
public:
  virtual ~TVsFrameReceiver() = default;
  virtual void ReceiveFrame(const TVsMCustomBitmap& Frame) = 0;
};

class TVsMediaSource : public TComponent {
public:
  explicit TVsMediaSource(TComponent* AOwner) : TComponent(AOwner) {}
};

class TVsVideoSource : public TVsMediaSource {
public:
  explicit TVsVideoSource(TComponent* AOwner);
  ~TVsVideoSource() override;

  double FramePerSec() const { return framePerSec_; }
  // Never below 0.0001.
  virtual void SetFramePerSec(double Value);

  virtual void AddView(TVsSourceView* View);
  virtual void RemoveView(TVsSourceView* View);
  virtual void AddReceiver(TVsFrameReceiver* Receiver);
  virtual void RemoveReceiver(TVsFrameReceiver* Receiver);
  std::vector<TVsSourceView*> Views() const;

  // Hands a finished picture to every view and receiver.
  void DeliverFrame(const TVsMCustomBitmap& Frame);
  // The views show "no picture" (a source starts, stops or is cleared).
  void NotifyViewsStarting();
  void NotifyViewsStopped(int Status);
  void ClearViews();

  bool Stopping() const { return stopping_; }
  bool Stopped() const { return stopped_; }

protected:
  bool stopping_ = false;
  bool stopped_ = false;

private:
  double framePerSec_ = 25.0;
  mutable std::mutex lock_;
  std::vector<TVsSourceView*> views_;
  std::vector<TVsFrameReceiver*> receivers_;
};
