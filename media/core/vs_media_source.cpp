/*
 * Keeps the lists of recorders, views and receivers and passes finished frames to the attached
 * objects. Recorders have a lock of their own; views and receivers share lock_. The ForEach
 * methods and DeliverFrame call out with the lock held, which makes a detaching object wait for a
 * running call. The mutexes are not recursive, so a callback that uses the same list's methods on
 * its own thread would block itself.
 */
#include "media/core/vs_media_source.h"

#include <algorithm>
#include <cmath>

TVsVideoResolution ResolutionFromSize(int Width, int Height) {
  // Both sides must be strictly larger, so a picture of exactly 640 x 480 is vs320_240. 1280 x 720
  // fails the first two rows (720 is not above 768) and gives vs1024_768; 1920 x 1080 gives
  // vs1900_1280.
  if (Width > 1280 && Height > 720) return vs1900_1280;
  if (Width > 1024 && Height > 768) return vs1280_720;
  if (Width > 640 && Height > 480) return vs1024_768;
  if (Width > 320 && Height > 240) return vs640_480;
  if (Width > 160 && Height > 120) return vs320_240;
  return vs160_120;
}

void TVsMediaSource::AddRecorder(TVsFrameReceiver* Recorder) {
  std::lock_guard<std::mutex> guard(recordersLock_);
  recorders_.push_back(Recorder);
}

void TVsMediaSource::RemoveRecorder(TVsFrameReceiver* Recorder) {
  std::lock_guard<std::mutex> guard(recordersLock_);
  // Drops every occurrence of the recorder, unlike RemoveView and RemoveReceiver, which drop one.
  recorders_.erase(std::remove(recorders_.begin(), recorders_.end(), Recorder), recorders_.end());
}

std::vector<TVsFrameReceiver*> TVsMediaSource::Recorders() const {
  std::lock_guard<std::mutex> guard(recordersLock_);
  // A copy, so the caller can walk it without the lock; the pointers in it are not kept alive and
  // a recorder may detach meanwhile.
  return recorders_;
}

bool TVsMediaSource::HasRecorders() const {
  std::lock_guard<std::mutex> guard(recordersLock_);
  return !recorders_.empty();
}

void TVsMediaSource::ForEachRecorder(const std::function<void(TVsFrameReceiver&)>& Fn) {
  std::lock_guard<std::mutex> guard(recordersLock_);
  for (TVsFrameReceiver* recorder : recorders_) Fn(*recorder);
}

TVsVideoSource::TVsVideoSource(TComponent* AOwner) : TVsMediaSource(AOwner) {}

TVsVideoSource::~TVsVideoSource() {
  // Views outlive a freed source: they forget it.
  std::vector<TVsSourceView*> views;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Emptied under the lock but called after it is released, so a view may use the source's lists
    // from SourceFreed. The view is no longer listed by then, and RemoveView would raise.
    views.swap(views_);
  }
  for (TVsSourceView* view : views) view->SourceFreed(this);
}

void TVsVideoSource::SetFramePerSec(double Value) { framePerSec_ = std::max(0.0001, Value); }

std::int64_t TVsVideoSource::GetIntFramePerSec() const {
  // 12.5 gives 12, 13.5 gives 14, and 0.3 rounds to 0 and is raised to 1.
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::nearbyint(framePerSec_)));
}

// Compared with a tolerance, so a rate that differs from 25 only by floating-point noise counts as
// the default.
bool TVsVideoSource::IsFramePerSecStored() const { return std::fabs(framePerSec_ - 25.0) > 0.00001; }

namespace {
template <class T>
void RemoveFirst(std::vector<T*>& List, T* Item, const char* What) {
  // Callers hold lock_. The throw comes before the erase, so the list stays as it was, and the
  // caller's guard frees the lock.
  auto it = std::find(List.begin(), List.end(), Item);
  if (it == List.end()) throw EAssertionFailed(std::string(What) + " is not attached to the source");
  List.erase(it);
}
}  // namespace

void TVsVideoSource::AddView(TVsSourceView* View) {
  std::lock_guard<std::mutex> guard(lock_);
  views_.push_back(View);
}

void TVsVideoSource::RemoveView(TVsSourceView* View) {
  std::lock_guard<std::mutex> guard(lock_);
  RemoveFirst(views_, View, "The view");
}

void TVsVideoSource::AddReceiver(TVsFrameReceiver* Receiver) {
  std::lock_guard<std::mutex> guard(lock_);
  receivers_.push_back(Receiver);
}

void TVsVideoSource::RemoveReceiver(TVsFrameReceiver* Receiver) {
  std::lock_guard<std::mutex> guard(lock_);
  RemoveFirst(receivers_, Receiver, "The receiver");
}

std::vector<TVsSourceView*> TVsVideoSource::Views() const {
  std::lock_guard<std::mutex> guard(lock_);
  return views_;
}

std::vector<TVsFrameReceiver*> TVsVideoSource::Receivers() const {
  std::lock_guard<std::mutex> guard(lock_);
  return receivers_;
}

void TVsVideoSource::DeliverFrame(const TVsMCustomBitmap& Frame) {
  // Checked under the lock: a stop that clears the views after this cannot be overtaken by a frame.
  std::lock_guard<std::mutex> guard(lock_);
  if (stopping_ || stopped_) return;
  // Views come before receivers, one after another on the calling thread; a slow one delays the
  // rest and anyone waiting for lock_.
  for (TVsSourceView* view : views_) view->ReceiveFrame(Frame);
  for (TVsFrameReceiver* receiver : receivers_) receiver->ReceiveFrame(Frame);
}

void TVsVideoSource::ForEachView(const std::function<void(TVsSourceView&)>& Fn) {
  std::lock_guard<std::mutex> guard(lock_);
  for (TVsSourceView* view : views_) Fn(*view);
}

void TVsVideoSource::ForEachReceiver(const std::function<void(TVsFrameReceiver&)>& Fn) {
  std::lock_guard<std::mutex> guard(lock_);
  for (TVsFrameReceiver* receiver : receivers_) Fn(*receiver);
}

bool TVsVideoSource::HasViewsOrReceivers() const {
  std::lock_guard<std::mutex> guard(lock_);
  return !views_.empty() || !receivers_.empty();
}

bool TVsVideoSource::AnyViewSeen() const {
  std::lock_guard<std::mutex> guard(lock_);
  // False for an empty list. Seen runs under lock_, so it must not call back into the view list.
  return std::any_of(views_.begin(), views_.end(), [](const TVsSourceView* View) { return View->Seen(); });
}
