// The hand-over of decoded pictures to their own delivery thread: every picture arrives in order
// while the pipeline plays, nothing waits after a flush, and a stopping pipeline's waiting picture
// is released unseen; every sample is released exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "media/gstreamer/vs_gst_handover.h"
#include "tests/support/pump.h"

namespace {

struct Log {
  std::mutex lock;
  std::vector<std::intptr_t> delivered, released;
  std::atomic<int> delayMs{0};   // each delivery takes this long
  Gate* hold = nullptr;          // or, when set, lasts until it opens
  std::atomic<int> entered{0};  // deliveries begun
  TVsGstHandover::TCall Deliver() {
    return [this](const TVsGstPicture& P) {
      ++entered;
      if (hold != nullptr) hold->Wait();
      else BusyFor(delayMs.load());
      std::lock_guard<std::mutex> guard(lock);
      delivered.push_back(reinterpret_cast<std::intptr_t>(P.Sample));
    };
  }
  TVsGstHandover::TCall Release() {
    return [this](const TVsGstPicture& P) {
      std::lock_guard<std::mutex> guard(lock);
      released.push_back(reinterpret_cast<std::intptr_t>(P.Sample));
    };
  }
};

void* Sample(std::intptr_t N) { return reinterpret_cast<void*>(N); }

}  // namespace

TEST(GstHandover, EveryPictureArrivesInOrderAndIsReleasedOnce) {
  Log log;
  log.delayMs = 2;
  {
    TVsGstHandover h(log.Deliver(), log.Release());
    for (std::intptr_t i = 1; i <= 30; ++i) h.Offer({Sample(i), 24, 4, 4});
    h.Flush();
    std::lock_guard<std::mutex> guard(log.lock);
    ASSERT_EQ(log.delivered.size(), 30u);
    for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(log.delivered[i], static_cast<std::intptr_t>(i + 1));
    EXPECT_EQ(log.released, log.delivered);
    EXPECT_EQ(h.Dropped(), 0u);
  }
}

TEST(GstHandover, AStoppingPipelinesWaitingPictureIsReleasedUnseen) {
  Log log;
  Gate deliveryOfOneEnds;
  log.hold = &deliveryOfOneEnds;
  TVsGstHandover h(log.Deliver(), log.Release());
  h.Offer({Sample(1), 24, 4, 4});
  ASSERT_TRUE(WaitUntil([&] { return log.entered == 1; }));  // 1 is being delivered
  h.Offer({Sample(2), 24, 4, 4});                              // 2 waits
  std::atomic<int> streamingTid{0};
  std::thread streaming([&] {
    streamingTid = ThreadKernelId();
    h.Offer({Sample(3), 24, 4, 4});  // waits for 2 to be taken
  });
  ASSERT_TRUE(WaitUntil([&] { return streamingTid != 0; }));
  EXPECT_TRUE(WaitBlocked(streamingTid));
  h.BeginStop();
  streaming.join();  // no longer waits: 2 is released unseen
  // The delivery of 1 ends while the drain waits for it.
  const int draining = ThreadKernelId();
  std::thread deliveryEnd([&] {
    WaitBlocked(draining);
    deliveryOfOneEnds.Open();
  });
  h.Drain();  // 3 too; the delivery of 1 has ended
  deliveryEnd.join();
  std::lock_guard<std::mutex> guard(log.lock);
  EXPECT_EQ(log.delivered, std::vector<std::intptr_t>{1});
  std::vector<std::intptr_t> released = log.released;
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, (std::vector<std::intptr_t>{1, 2, 3}));
  EXPECT_EQ(h.Dropped(), 1u);
}

TEST(GstHandover, APictureWaitingAtTheEndIsReleasedWithTheHandover) {
  Log log;
  log.delayMs = 50;
  {
    TVsGstHandover h(log.Deliver(), log.Release());
    h.Offer({Sample(1), 24, 4, 4});
    ASSERT_TRUE(WaitUntil([&] { return log.entered == 1; }));  // 1 is being delivered: 2 waits
    h.Offer({Sample(2), 24, 4, 4});
  }
  std::lock_guard<std::mutex> guard(log.lock);
  std::vector<std::intptr_t> released = log.released;
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, (std::vector<std::intptr_t>{1, 2}));
}
