#include "media/core/vs_media_source.h"

#include <algorithm>


TVsVideoSource::TVsVideoSource(TComponent* AOwner) : TVsMediaSource(AOwner) {}

TVsVideoSource::~TVsVideoSource() {
  // Views outlive a freed source: they forget it.
  std::vector<TVsSourceView*> views;
  {
    std::lock_guard<std::mutex> guard(lock_);
    views.swap(views_);
  }
  for (TVsSourceView* view : views) view->SourceFreed(this);
}

void TVsVideoSource::SetFramePerSec(double Value) { framePerSec_ = std::max(0.0001, Value); }

void TVsVideoSource::AddView(TVsSourceView* View) {
  std::lock_guard<std::mutex> guard(lock_);
  if (std::find(views_.begin(), views_.end(), View) == views_.end()) views_.push_back(View);
}

void TVsVideoSource::RemoveView(TVsSourceView* View) {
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

std::vector<TVsSourceView*> TVsVideoSource::Views() const {
  std::lock_guard<std::mutex> guard(lock_);
  return views_;
}

void TVsVideoSource::DeliverFrame(const TVsMCustomBitmap& Frame) {
  if (stopping_) return;
  std::lock_guard<std::mutex> guard(lock_);
  for (TVsSourceView* view : views_) view->ReceiveFrame(Frame);
  for (TVsFrameReceiver* receiver : receivers_) receiver->ReceiveFrame(Frame);
}

void TVsVideoSource::NotifyViewsStarting() {
  for (TVsSourceView* view : Views()) view->SourceStarting();
}

void TVsVideoSource::NotifyViewsStopped(int) {
  for (TVsSourceView* view : Views()) view->SourceStopped();
}

void TVsVideoSource::ClearViews() {
  for (TVsSourceView* view : Views()) view->ClearPicture();
}
