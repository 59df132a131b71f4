/*
 * Exercises the list of received frames, the per-sender clocks behind it and the multi-channel
 * sound track. Frames are stored under a sender and stream, and the depth given with each store
 * decides what is replaced or dropped. The clocks map a sender's time to local ticks, which is how
 * Purge knows how late a frame is. They are shared by all lists, so the fixture clears them around
 * each test.
 */
#include "media/core/vs_image_list.h"

#include <gtest/gtest.h>

#include <cstring>

#include "media/core/vs_errors.h"
#include "media/core/vs_threads.h"
#include "platform/kernel/tick_clock.h"

namespace {

// Only D1 varies with Id, which is enough to make two headers count as different senders.
TVsQueueHeader FromSender(std::uint8_t Id) {
  TVsQueueHeader h;
  h.Sender.D1 = 0x5EED0000u + Id;
  return h;
}

// The fill value can be read back from the low byte of a pixel, so it tells which stored frame a
// test is looking at.
TVsMBitmap Picture(std::uint8_t Value) {
  TVsMBitmap b(4, 2);
  b.Fill(Value);
  return b;
}

class ImageList : public ::testing::Test {
protected:
  void SetUp() override { ClearSenderClocks(); }
  void TearDown() override { ClearSenderClocks(); }
};

}  // namespace

TEST_F(ImageList, StoreReplacesAtDepthOneAndDropsTheOldestBeyondDepth) {
  TVsImageList list;
  const TVsQueueHeader a = FromSender(1), b = FromSender(2);
  TVsImageItem& first = list.Store(a, 0, false, 1, 0, 100, 0, Picture(1));
  list.Store(b, 0, false, 1, 0, 100, 0, Picture(2));
  // At depth 1 the entry is overwritten in place: its address stays the same and only time, extra
  // value and picture change.
  TVsImageItem& again = list.Store(a, 0, false, 1, 40, 140, 7, Picture(3));
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(first.Time, 140u);
  EXPECT_EQ(first.Extra, 7u);
  EXPECT_EQ(first.Picture.Pixel(0, 0) & 0xFF, 3u);
  list.Store(a, 1, false, 1, 0, 150, 0, Picture(4));  // another stream of the same sender
  EXPECT_EQ(list.Count(), 3);

  TVsImageList deep;
  // Above depth 1 a sender may hold one frame more than the depth, so 51 frames fit at depth 50
  // and the next one pushes out time 0.
  for (int i = 0; i < 51; ++i) deep.Store(a, 0, false, 50, 40, static_cast<std::uint32_t>(i), 0, Picture(1));
  deep.Store(b, 0, false, 50, 40, 0, 0, Picture(1));
  EXPECT_EQ(deep.Count(), 52);
  deep.Store(a, 0, false, 50, 40, 51, 0, Picture(1));  // the oldest of sender a goes first
  EXPECT_EQ(deep.Count(), 52);
  deep.Lock();
  EXPECT_EQ(deep.Item(0).Time, 1u);
  deep.Unlock();
}

TEST_F(ImageList, StoreTakingHandsBackTheBufferOfTheFrameItReplacesOrDrops) {
  const TVsQueueHeader a = FromSender(1), b = FromSender(2);
  TVsImageList list;
  TVsMBitmap frame = Picture(1);
  // The address is kept to prove later that the very same memory comes back, not a copy of it.
  const std::uint32_t* firstBuffer = frame.Pixels();
  list.StoreTaking(a, 0, false, 2, 40, 0, 0, frame);
  EXPECT_TRUE(frame.IsEmpty());  // nothing replaced or dropped: nothing comes back
  frame = Picture(2);
  list.StoreTaking(b, 0, false, 2, 40, 0, 0, frame);
  for (std::uint8_t v = 3; v <= 4; ++v) {
    frame = Picture(v);
    list.StoreTaking(a, 0, false, 2, 40, v, 0, frame);
  }
  // Depth 2 holds three frames of sender a; the fourth drops the first, whose pixels come back.
  EXPECT_TRUE(frame.IsEmpty());
  frame = Picture(5);
  list.StoreTaking(a, 0, false, 2, 40, 5, 0, frame);
  EXPECT_EQ(frame.Pixels(), firstBuffer);
  EXPECT_EQ(frame.Pixel(0, 0) & 0xFF, 1u);
  // Three frames of sender a and one of b remain, in order of arrival: 2, 3, 4, 5.
  ASSERT_EQ(list.Count(), 4);
  list.Lock();
  EXPECT_EQ(list.Item(0).Picture.Pixel(0, 0) & 0xFF, 2u);  // sender b's frame stays
  EXPECT_EQ(list.Item(3).Picture.Pixel(0, 0) & 0xFF, 5u);
  list.Unlock();

  // Depth 1: the frame it replaces.
  TVsImageList one;
  TVsMBitmap older = Picture(6), newer = Picture(7);
  const std::uint32_t* olderBuffer = older.Pixels();
  one.StoreTaking(a, 0, false, 1, 0, 0, 0, older);
  one.StoreTaking(a, 0, false, 1, 0, 1, 0, newer);
  EXPECT_EQ(newer.Pixels(), olderBuffer);
}

TEST_F(ImageList, SenderClockResyncsOnlyAfterABackwardJump) {
  const TGUID g = FromSender(3).Sender;
  TVsGUIDInfoItem c;
  EXPECT_TRUE(UpdateSenderClock(g, 1000, true, 50000));    // offset 49000
  // The result is true only for the call that creates the clock, not when the offset is merely
  // lowered to 50090 - 1100.
  EXPECT_FALSE(UpdateSenderClock(g, 1100, true, 50090));   // smaller delay: offset 48990
  ASSERT_TRUE(FindSenderClock(g, c));
  EXPECT_EQ(c.LocalBase - c.SenderBase, 48990);
  // 50300 - 1200 would be 49100; a larger offset only means that this frame travelled longer, so
  // the smallest one seen stays.
  UpdateSenderClock(g, 1200, true, 50300);                 // growing delay keeps the offset
  ASSERT_TRUE(FindSenderClock(g, c));
  EXPECT_EQ(c.LocalBase - c.SenderBase, 48990);
  UpdateSenderClock(g, 1150, true, 50400);                 // back 50 ms: no resync
  ASSERT_TRUE(FindSenderClock(g, c));
  EXPECT_EQ(c.LocalBase - c.SenderBase, 48990);
  // The jump is measured from the last sender time, 1150, not from the highest, 1200. The new
  // offset is 50500 - 950.
  UpdateSenderClock(g, 950, true, 50500);                  // back 200 ms: the current delay
  ASSERT_TRUE(FindSenderClock(g, c));
  EXPECT_EQ(c.LocalBase - c.SenderBase, 49550);
  EXPECT_EQ(c.LastSenderTime, 950);
}

TEST_F(ImageList, PurgeRemovesLateFramesAcrossTheTickWrap) {
  // The tick stands still and is moved by hand: once far from the wrap, once just before it.
  UseManualTickClock(true);
  for (std::uint32_t base : {100000u, 0xFFFFFF00u}) {
    SCOPED_TRACE(base);
    // The unsigned difference is the forward distance modulo 2^32, so the clock reaches base from
    // wherever it stands.
    AdvanceTickClock(base - TickCount());
    ClearSenderClocks();
    TVsImageList list;
    const TVsQueueHeader h = FromSender(4);
    list.Store(h, 0, true, 50, 0, 0, 0, Picture(1));     // the clock: offset base
    list.Store(h, 0, false, 50, 0, 10, 0, Picture(2));   // due base + 10
    list.Store(h, 0, false, 50, 0, 110, 0, Picture(3));  // due base + 110
    // In the second round 0xFFFFFF00 + 660 wraps to 404, while the due times lie before the wrap;
    // lateness must come from a wrapping difference, not from comparing ticks.
    AdvanceTickClock(660);                                // 650 and 550 ms late; the tick wraps
    list.Purge(500, 0);
    // The newest frame survives although it is 550 ms late; the two older ones go.
    ASSERT_EQ(list.Count(), 1);
    list.Lock();
    EXPECT_EQ(list.Item(0).Time, 110u);
    list.Unlock();
  }
  // Back to the real tick, so that later tests don't run on a frozen clock.
  UseManualTickClock(false);
  TVsImageList list;
  list.Store(FromSender(5), 0, false, 50, 0, 0, 0, Picture(1));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // The clocks live outside the list, yet Clear must leave none behind.
  EXPECT_EQ(SenderClockCount(), 0);
}

TEST_F(ImageList, ClockTimerForgetsClocksUnusedForAnHour) {
  const TGUID g = FromSender(6).Sender;
  UpdateSenderClock(g, 0, true, TickCount());
  // The time is passed in, so an hour can be simulated without waiting or moving the tick.
  SenderClockTimer(TickCount() + 59 * 60000u);
  EXPECT_EQ(SenderClockCount(), 1);
  SenderClockTimer(TickCount() + 61 * 60000u);
  EXPECT_EQ(SenderClockCount(), 0);
}

TEST(VsMTrack, AppendAndExtractKeepChannelsInStep) {
  TVsMTrack a(2), b(2);
  for (int ch = 0; ch < 2; ++ch) {
    const char text[] = "abcdef";
    b.Channel(ch)->WriteBuffer(text, 6);
  }
  TMemoryStream* streams[8] = {b.Channel(0), b.Channel(1)};
  // Takes the first four bytes of each channel, "abcd", although writing left the source streams
  // at their end. The unused slots of the array stay null.
  a.AppendStreams(streams, 4);
  // Appending a track to itself must copy only what was there before the call.
  a.Append(a);  // "abcdabcd"
  EXPECT_EQ(a.Length(), 8);
  char out[8] = {};
  // Extraction removes the bytes from the front, and the rest moves up to the start of the channel
  // memory.
  a.Extract(out, 3, 0);
  EXPECT_EQ(std::string(out, 3), "abc");
  EXPECT_EQ(a.Length(), 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.Channel(0)->Memory()), 5), "dabcd");
  a.Extract(out, 5, 0);
  EXPECT_EQ(a.Length(), 0);
  EXPECT_THROW(a.Extract(out, 1, 0), EAssertionFailed);
  EXPECT_EQ(a.Channel(2), nullptr);
}
