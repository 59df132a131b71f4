#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/pixel_memory.h"
#include "platform/graphics/rastercopy.h"

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// The process's band helpers' threads.
std::vector<std::filesystem::path> BandHelpers() {
  std::vector<std::filesystem::path> helpers;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == "TPixelBands") helpers.push_back(task.path());
  }
  return helpers;
}

// Nanoseconds on a CPU of the band helpers so far (each thread's scheduler statistics).
std::uint64_t BandHelperNanoseconds() {
  std::uint64_t total = 0;
  for (const auto& helper : BandHelpers()) {
    std::ifstream stat(helper / "schedstat");
    std::uint64_t ns = 0;
    stat >> ns;
    total += ns;
  }
  return total;
}

// Until every band helper has started (one per core beside the caller, at most three) and sleeps
// (one woken for a job it found done goes back to sleep).
bool BandHelpersAsleep() {
  const std::size_t helpers = std::min(std::max(1u, std::thread::hardware_concurrency()), 4u) - 1;
  for (int pass = 0; pass < 100000; ++pass) {
    const std::vector<std::filesystem::path> started = BandHelpers();
    bool asleep = started.size() == helpers;
    for (const auto& helper : started) {
      std::ifstream stat(helper / "stat");
      std::string line;
      std::getline(stat, line);
      const std::size_t close = line.rfind(')');
      if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'S') asleep = false;
    }
    if (asleep) return true;
    std::this_thread::yield();
  }
  return false;
}

}  // namespace

TEST(PixelMemory, BlocksOnEitherSideOfALargePageHoldWhatIsWrittenEndToEnd) {
  // Below a large page from the heap; from one on aligned to large pages, whatever the rounding.
  for (const std::size_t bytes :
       {std::size_t{64}, kLargePage - 1, kLargePage, kLargePage + 4, std::size_t{1920} * 1080 * 4}) {
    SCOPED_TRACE(bytes);
    auto* memory = static_cast<std::uint8_t*>(AllocatePixelMemory(bytes));
    ASSERT_NE(memory, nullptr);
    if (bytes >= kLargePage) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % kLargePage, 0u);
    }
    std::memset(memory, 0x5A, bytes);
    memory[0] = 1;
    memory[bytes - 1] = 2;
    EXPECT_EQ(memory[0], 1);
    EXPECT_EQ(memory[bytes / 2], 0x5A);
    EXPECT_EQ(memory[bytes - 1], 2);
    FreePixelMemory(memory, bytes);
  }
  FreePixelMemory(nullptr, kLargePage);
  // A vector that grows past a large page keeps its values on the way.
  std::vector<std::uint32_t, TPixelAllocator<std::uint32_t>> pixels(1000, 7);
  pixels.resize(kLargePage);
  EXPECT_EQ(pixels[999], 7u);
  pixels[kLargePage - 1] = 9;
  std::vector<std::uint32_t, TPixelAllocator<std::uint32_t>> copy = pixels;
  EXPECT_EQ(copy[0], 7u);
  EXPECT_EQ(copy[kLargePage - 1], 9u);
}

// A frame's memory freed and asked for again (a camera does so with every picture) comes back
// as it was left, without a new mapping the system would clear again; blocks of another size,
// and more blocks than are kept, are mapped afresh.
TEST(PixelMemory, AFreedFrameBlockServesTheNextFrameOfItsSize) {
  const std::size_t frame = std::size_t{1920} * 1080 * 4;
  auto* first = static_cast<std::uint8_t*>(AllocatePixelMemory(frame));
  std::memset(first, 0x33, frame);
  FreePixelMemory(first, frame);
  auto* again = static_cast<std::uint8_t*>(AllocatePixelMemory(frame));
  EXPECT_EQ(again, first);
  EXPECT_EQ(again[frame - 1], 0x33);  // not cleared: the caller writes it next
  auto* other = static_cast<std::uint8_t*>(AllocatePixelMemory(3 * kLargePage));
  EXPECT_NE(other, again);
  std::memset(other, 1, 3 * kLargePage);
  FreePixelMemory(other, 3 * kLargePage);
  FreePixelMemory(again, frame);
  // Many frames freed at once: each block is still whole and writable when asked for again.
  std::vector<std::uint8_t*> frames;
  for (int i = 0; i < 12; ++i) frames.push_back(static_cast<std::uint8_t*>(AllocatePixelMemory(frame)));
  for (std::uint8_t* f : frames) FreePixelMemory(f, frame);
  for (int i = 0; i < 12; ++i) {
    auto* f = static_cast<std::uint8_t*>(AllocatePixelMemory(frame));
    std::memset(f, i, frame);
    EXPECT_EQ(f[frame / 2], i);
    frames[static_cast<std::size_t>(i)] = f;
  }
  for (std::uint8_t* f : frames) FreePixelMemory(f, frame);
}

TEST(PixelMemory, AFrameCopiedTwiceOntoAnAdvisedTargetArrivesWholeAndTheRestStaysAsItWas) {
  // A frame-sized copy asks for large pages under its target (the memory moves to them while
  // in use): what was there before and what is copied must both stay.
  const int w = 1920, h = 1080, targetH = 1200;
  QImage target(w, targetH, QImage::Format_RGB32);
  target.fill(0xFF102030u);
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(w) * h);
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < frame.size(); ++i)
      frame[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u + static_cast<std::size_t>(round)) >> 8;
    {
      QPainter painter(&target);
      TCanvas canvas;
      canvas.BindPainter(&painter, w, targetH);
      StretchPixelsToCanvas(canvas, Rect(0, 60, w, 60 + h), frame.data(), w, h, Rect(0, 0, w, h));
      canvas.BindPainter(nullptr, 0, 0);
    }
    int wrong = 0;
    for (int y = 0; y < targetH; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(target.constScanLine(y));
      for (int x = 0; x < w; ++x) {
        const std::uint32_t want =
            y < 60 || y >= 60 + h ? 0xFF102030u : frame[static_cast<std::size_t>(y - 60) * w + x];
        if (row[x] != want) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "round " << round;
  }
}

TEST(PixelMemory, AFrameCopiedByTheCallerAloneArrivesWholeAndLeavesTheBandHelpersAsleep) {
  const int w = 1920, h = 1080, targetH = 1140;
  QImage target(w, targetH, QImage::Format_RGB32);
  target.fill(0xFF405060u);
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint32_t>(i * 2246822519u) >> 8;
  const auto copy = [&](bool callerOnly) {
    QPainter painter(&target);
    TCanvas canvas;
    canvas.BindPainter(&painter, w, targetH);
    StretchPixelsToCanvas(canvas, Rect(0, 30, w, 30 + h), frame.data(), w, h, Rect(0, 0, w, h), false, callerOnly);
    canvas.BindPainter(nullptr, 0, 0);
  };
  // A banded copy first, so that the helpers exist (a machine with one core has none).
  copy(false);
  ASSERT_TRUE(BandHelpersAsleep());
  const std::uint64_t before = BandHelperNanoseconds();
  for (int round = 0; round < 8; ++round) copy(true);
  EXPECT_EQ(BandHelperNanoseconds(), before);
  int wrong = 0;
  for (int y = 0; y < targetH; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(target.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      // Opaque whatever the source's unused byte holds.
      const std::uint32_t want =
          y < 30 || y >= 30 + h ? 0xFF405060u : (frame[static_cast<std::size_t>(y - 30) * w + x] | 0xFF000000u);
      if (row[x] != want) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A block given back at once is not kept for the next of its size: that one is a fresh mapping,
// cleared by the system. Small blocks go back to the heap; a vector on such memory keeps its
// values as it grows.
TEST(PixelMemory, AReturnedBlockIsNotKeptForTheNextOfItsSize) {
  const std::size_t bytes = 7 * kLargePage + 5;  // a size no other block of these tests has
  auto* block = static_cast<std::uint8_t*>(AllocatePixelMemory(bytes));
  std::memset(block, 0x44, bytes);
  ReturnPixelMemory(block, bytes);
  auto* next = static_cast<std::uint8_t*>(AllocatePixelMemory(bytes));
  EXPECT_EQ(next[0], 0);
  EXPECT_EQ(next[bytes - 1], 0);
  ReturnPixelMemory(next, bytes);
  ReturnPixelMemory(AllocatePixelMemory(100), 100);
  ReturnPixelMemory(nullptr, kLargePage);
  std::vector<std::uint8_t, TReturnedPixelAllocator<std::uint8_t>> stream(1000, 3);
  stream.resize(3 * kLargePage);
  EXPECT_EQ(stream[999], 3);
  stream[3 * kLargePage - 1] = 8;
  EXPECT_EQ(stream[3 * kLargePage - 1], 8);
}
