#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/pixel_memory.h"
#include "platform/graphics/rastercopy.h"

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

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
