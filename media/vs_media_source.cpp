/*
 * Keeps the views and frame receivers of a video source and passes frames and start, stop and
 * clear notices on to them. One mutex guards both lists. DeliverFrame holds it while calling out,
 * whereas the notices walk a copy taken by Views, so a view may remove itself during a notice but
 * not from inside ReceiveFrame.
 */
#include "media/vs_media_source.h"

#include <algorithm>

#include "media/vs_camview.h"

TVsVideoSource::TVsVideoSource(TComponent* AOwner) : TVsMediaSource(AOwner) {}

TVsVideoSource::~TVsVideoSource() {
  // Views outlive a freed source: they forget it.
  std::vector<TVsCamView*> views;
  {
    // The views are called after the lock is released, so a SourceFreed that calls RemoveView does
    // not deadlock.
    std::lock_guard<std::mutex> guard(lock_);
    views.swap(views_);
  }
  for (TVsCamView* view : views) view->SourceFreed(this);
}

// Keeps the rate above zero: 0 or a negative value becomes 0.0001.
void TVsVideoSource::SetFramePerSec(double Value) { framePerSec_ = std::max(0.0001, Value); }

void TVsVideoSource::AddView(TVsCamView* View) {
  std::lock_guard<std::mutex> guard(lock_);
  if (std::find(views_.begin(), views_.end(), View) == views_.end()) views_.push_back(View);
}

// Waits for a running DeliverFrame to finish, so after the return no frame reaches the view from
// here unless it is added again.
void TVsVideoSource::RemoveView(TVsCamView* View) {
  std::lock_guard<std::mutex> guard(lock_);
  views_.erase(std::remove(views_.begin(), views_.end(), View), views_.end());
}

void TVsVideoSource::AddReceiver(TVsFrameReceiver* Receiver) {
  std::lock_guard<std::mutex> guard(lock_);
  if (std::find(receivers_.begin(), receivers_.end(), Receiver) == receivers_.end()) receivers_.push_back(Receiver);
}

void TVsVideoSource::RemoveReceiver(TVsFrameReceiver* Receiver) {
  std::lock_guard<std::mutex> guard(lock_);
  receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), Receiver), receivers_.end());
}

std::vector<TVsCamView*> TVsVideoSource::Views() const {
  std::lock_guard<std::mutex> guard(lock_);
  return views_;
}

void TVsVideoSource::DeliverFrame(const TVsMCustomBitmap& Frame) {
  if (stopping_) return;
  std::lock_guard<std::mutex> guard(lock_);
  for (TVsCamView* view : views_) view->ReceiveFrame(Frame);
  for (TVsFrameReceiver* receiver : receivers_) receiver->ReceiveFrame(Frame);
}

void TVsVideoSource::NotifyViewsStarting() {
  for (TVsCamView* view : Views()) view->SourceStarting();
}

void TVsVideoSource::NotifyViewsStopped(int) {
  for (TVsCamView* view : Views()) view->SourceStopped();
}

void TVsVideoSource::ClearViews() {
  for (TVsCamView* view : Views()) view->ClearPicture();
}
