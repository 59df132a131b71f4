/*
 * Passes samples through one slot, waiting_, from Offer to Loop, which runs on the thread the
 * constructor starts. Under lock_, wake_ signals a filled slot, taken_ an emptied one and idle_
 * the end of a delivery. Samples go back through release_, called without lock_ held so that it
 * cannot block the other side. A stop is BeginStop followed by Drain, which also makes Offer wait
 * again.
 */
#include "media/gstreamer/vs_gst_handover.h"

#include "media/core/vs_runtime.h"

TVsGstHandover::TVsGstHandover(TCall Deliver, TCall Release)
    : deliver_(std::move(Deliver)), release_(std::move(Release)), thread_([this] { Loop(); }) {}

TVsGstHandover::~TVsGstHandover() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    quit_ = true;
  }
  wake_.notify_all();
  taken_.notify_all();
  idle_.notify_all();
  thread_.join();
  if (waiting_.Sample != nullptr) release_(waiting_);
}

void TVsGstHandover::Offer(const TVsGstPicture& Picture) {
  TVsGstPicture unseen;
  {
    std::unique_lock<std::mutex> guard(lock_);
    // During a stop or shutdown this returns at once, and the new picture pushes out the waiting
    // one, which counts as dropped.
    taken_.wait(guard, [this] { return waiting_.Sample == nullptr || stopping_ || quit_; });
    unseen = waiting_;
    waiting_ = Picture;
    if (unseen.Sample != nullptr) ++dropped_;
  }
  wake_.notify_one();
  if (unseen.Sample != nullptr) release_(unseen);
}

void TVsGstHandover::Flush() {
  std::unique_lock<std::mutex> guard(lock_);
  idle_.wait(guard, [this] { return quit_ || (!busy_ && waiting_.Sample == nullptr); });
}

void TVsGstHandover::BeginStop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  taken_.notify_all();
}

void TVsGstHandover::Drain() {
  TVsGstPicture unseen;
  {
    std::unique_lock<std::mutex> guard(lock_);
    unseen = waiting_;
    waiting_ = {};
    idle_.wait(guard, [this] { return !busy_; });
    stopping_ = false;
  }
  if (unseen.Sample != nullptr) release_(unseen);
}

std::uint64_t TVsGstHandover::Dropped() const {
  std::lock_guard<std::mutex> guard(lock_);
  return dropped_;
}

void TVsGstHandover::Loop() {
  for (;;) {
    TVsGstPicture picture;
    {
      std::unique_lock<std::mutex> guard(lock_);
      wake_.wait(guard, [this] { return quit_ || waiting_.Sample != nullptr; });
      if (quit_) return;
      picture = waiting_;
      waiting_ = {};
      // Set under the same lock that empties the slot, so Flush and Drain cannot mistake a picture
      // about to be delivered for an idle thread.
      busy_ = true;
    }
    taken_.notify_all();
    VsSwallow("TVsGstHandover.Deliver", [&] { deliver_(picture); });
    release_(picture);
    {
      std::lock_guard<std::mutex> guard(lock_);
      busy_ = false;
    }
    idle_.notify_all();
  }
}
