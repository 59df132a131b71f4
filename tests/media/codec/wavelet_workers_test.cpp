#include "media/codec/vs_wavelet_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace wavelet;

namespace {

// Runs Count tasks through ShareWork and checks that each ran once, on a slot in range, and that
// no slot ran two tasks at once. Nested: the tasks at index 0 share work of their own.
void RunAndCheck(int Count, bool Nested) {
  std::vector<std::atomic<int>> ran(static_cast<std::size_t>(Count));
  std::atomic<int> inSlot[kMaxShares] = {};
  std::atomic<int> overlaps{0}, badSlots{0};
  auto task = [&](int Slot, int Index) {
    if (Slot < 0 || Slot >= SharingThreads()) {
      ++badSlots;
      return;
    }
    if (inSlot[Slot].fetch_add(1) != 0) ++overlaps;
    volatile std::uint32_t spin = 0;
    for (int i = 0; i < 2000; ++i) spin = spin * 31 + i;
    if (Nested && Index == 0) RunAndCheck(5, false);
    inSlot[Slot].fetch_sub(1);
    ++ran[static_cast<std::size_t>(Index)];
  };
  ShareWork(Count, task);
  for (int i = 0; i < Count; ++i) ASSERT_EQ(ran[static_cast<std::size_t>(i)].load(), 1) << "task " << i << " of " << Count;
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(badSlots.load(), 0);
}

}  // namespace

TEST(WaveletWorkers, EveryTaskRunsOnceAndASlotRunsOneAtATime) {
  ASSERT_GE(SharingThreads(), 1);
  ASSERT_LE(SharingThreads(), kMaxShares);
  for (int count : {0, 1, 2, 3, 12, 200}) {
    SCOPED_TRACE(count);
    RunAndCheck(count, true);
  }
}

// Decoders on several threads share the workers: the one holding them waits for no other, the
// rest run their tasks themselves.
TEST(WaveletWorkers, CallersOnSeveralThreadsAtOnce) {
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t)
    callers.emplace_back([t] {
      for (int round = 0; round < 40; ++round) RunAndCheck(3 + (round + t) % 20, round % 5 == 0);
    });
  for (std::thread& c : callers) c.join();
}

TEST(WaveletWorkers, ATaskThatThrowsReachesTheCallerAndTheWorkersStayUsable) {
  std::atomic<int> ran{0};
  auto task = [&](int, int Index) {
    if (Index == 7) throw std::runtime_error("task 7");
    ++ran;
  };
  EXPECT_THROW(ShareWork(40, task), std::runtime_error);
  EXPECT_LE(ran.load(), 39);
  RunAndCheck(30, false);
}
