#include "media/core/vs_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/graphics/bitmap.h"

namespace {

// A buffer whose averaging clock the test sets.
class ClockedBitmap : public TVsMBitmap {
public:
  std::uint32_t now = 1000;

protected:
  std::uint32_t Now() const override { return now; }
};

TVsMBitmap Solid(int w, int h, std::uint32_t pixel) {
  TVsMBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.ScanLine(y)[x] = pixel;
  return b;
}

// Pixel (x, y) holds x in blue and y in green, alpha 0x80.
TVsMBitmap Coordinates(int w, int h) {
  TVsMBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.ScanLine(y)[x] = 0x80000000u | (static_cast<std::uint32_t>(y) << 8) | x;
  return b;
}

}  // namespace

TEST(VsBitmap, LoadFromBitsConvertsEachDepthAndOrientation) {
  // Two rows of three pixels; 24-bit rows are padded to 12 bytes, 16-bit rows to 8.
  const std::vector<std::uint8_t> bits24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE,
                                            11, 12, 13, 14, 15, 16, 17, 18, 19, 0xEE, 0xEE, 0xEE};
  const std::vector<std::uint8_t> bits32 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                            21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
  // 5-6-5: pure red, pure green, pure blue; second row white, black, white.
  const std::vector<std::uint8_t> bits16 = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xEE, 0xEE,
                                            0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xEE, 0xEE};
  struct Case {
    const char* name;
    int bpp;
    const std::vector<std::uint8_t>* bits;
    bool bottomUp;
    bool swap;
    std::uint32_t topLeft, topRight, bottomLeft;
  };
  const Case cases[] = {
      {"24 top-down skips the row gap", 24, &bits24, false, false, 0xFF030201, 0xFF090807, 0xFF0D0C0B},
      {"24 bottom-up: first source row is the last", 24, &bits24, true, false, 0xFF0D0C0B, 0xFF131211, 0xFF030201},
      {"24 swapped red and blue", 24, &bits24, false, true, 0xFF010203, 0xFF070809, 0xFF0B0C0D},
      {"32 top-down copied byte for byte", 32, &bits32, false, false, 0x04030201, 0x0C0B0A09, 0x18171615},
      {"32 bottom-up keeps alpha", 32, &bits32, true, false, 0x18171615, 0x201F1E1D, 0x04030201},
      {"16 bits 5-6-5 opaque", 16, &bits16, false, false, 0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVsMBitmap b;
    ASSERT_TRUE(b.LoadFromBits(c.bpp, 3, 2, c.bits->data(), c.bits->size(), c.bottomUp, c.swap));
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    EXPECT_EQ(b.Pixel(0, 0), c.topLeft);
    EXPECT_EQ(b.Pixel(2, 0), c.topRight);
    EXPECT_EQ(b.Pixel(0, 1), c.bottomLeft);
  }
  TVsMBitmap one;
  const std::uint8_t pixel[4] = {10, 20, 30, 0};
  ASSERT_TRUE(one.LoadFromBits(24, 1, 1, pixel, sizeof pixel, true, false));
  EXPECT_EQ(one.Pixel(0, 0), 0xFF1E140Au);
}

TEST(VsBitmap, LoadFromBitsWidensEveryPixelOfRowsOfAnyWidth) {
  // Widths around the block steps of the widening, rows padded to four bytes; the buffer ends
  // right after the last row (an over-read shows under the address sanitizer).
  for (int w : {1, 2, 5, 6, 7, 9, 10, 31, 64, 67}) {
    SCOPED_TRACE(w);
    const int h = 3;
    const std::size_t rowBytes = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t(3);
    std::vector<std::uint8_t> bits(rowBytes * h);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (bool bottomUp : {false, true}) {
      TVsMBitmap b;
      ASSERT_TRUE(b.LoadFromBits(24, w, h, bits.data(), bits.size(), bottomUp, false));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const std::uint8_t* p = bits.data() + static_cast<std::size_t>(bottomUp ? h - 1 - y : y) * rowBytes + 3 * x;
          ASSERT_EQ(b.Pixel(x, y), 0xFF000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0])
              << x << "," << y;
        }
    }
  }
}

TEST(VsBitmap, LoadFromBitsRefusesABufferShorterThanItsRows) {
  TVsMBitmap b = Solid(2, 2, 0xFF112233u);
  const std::vector<std::uint8_t> bits(23);  // 3 x 2 at 24 bits needs 24 bytes
  EXPECT_FALSE(b.LoadFromBits(24, 3, 2, bits.data(), bits.size(), false, false));
  EXPECT_FALSE(b.LoadFromBits(32, 1, 1, nullptr, 0, false, false));
  // 15-bit pixels take two bytes: 17 of them need rows of 36 bytes, not 32.
  const std::vector<std::uint8_t> row15(32);
  EXPECT_FALSE(b.LoadFromBits(15, 17, 1, row15.data(), row15.size(), false, false));
  EXPECT_FALSE(b.LoadFromBits(32, 0x7FFFFFFF, 0x7FFFFFFF, bits.data(), bits.size(), false, false));
  EXPECT_EQ(b.Width(), 2);  // left as it was
  EXPECT_EQ(b.Pixel(1, 1), 0xFF112233u);
  EXPECT_TRUE(b.LoadFromBits(24, 0, 5, nullptr, 0, false, false));
  EXPECT_TRUE(b.IsEmpty());
}

TEST(VsBitmap, SizesAndFills) {
  TVsMBitmap white(4, 2);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(white.Pixels()[i], 0xFFFFFFFFu);
  TVsMBitmap b = Coordinates(640, 480);
  const std::uint32_t* before = b.Pixels();
  b.SetSize(480, 640);  // same pixel count: the array and its bytes stay
  EXPECT_EQ(b.Pixels(), before);
  EXPECT_EQ(b.Pixels()[641], 0x80000101u);
  b.FillRectWhite(TRect{-5, -5, 2, 1});
  EXPECT_EQ(b.Pixel(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(b.Pixel(2, 0), 0x80000002u);

  // Growing keeps the pixels there were and clears the new ones; a size for overwriting only
  // promises the room (the caller writes every pixel).
  TVsMBitmap grown = Coordinates(5, 2);
  grown.SetSize(5, 40000);
  EXPECT_EQ(grown.Pixel(4, 1), 0x80000104u);
  for (int y : {2, 20000, 39999}) EXPECT_EQ(grown.Pixel(3, y), 0u) << y;
  grown.SetSizeForOverwrite(7, 3);
  EXPECT_EQ(grown.Width(), 7);
  EXPECT_EQ(grown.GetDataSize(), 84u);
  grown.SetSize(7, 5);
  for (int x = 0; x < 7; ++x) EXPECT_EQ(grown.Pixel(x, 4), 0u) << x;
}

TEST(VsBitmap, CopyRectScalesByTheRules) {
  TVsMBitmap src = Coordinates(640, 480);
  {
    SCOPED_TRACE("half size: two neighbours averaged, alpha 255");
    TVsMBitmap dst(320, 240);
    dst.StretchDraw(dst.GetBounds(), src);
    EXPECT_EQ(dst.Pixel(0, 0), 0xFF000000u);           // (0 + 1) / 2, row 0
    EXPECT_EQ(dst.Pixel(10, 3), 0xFF000614u);          // columns 20 and 21 -> 20, row 6
    EXPECT_EQ(dst.Pixel(319, 239) & 0xFF, (638 + 639) / 2 & 0xFF);
  }
  {
    SCOPED_TRACE("reduction by 1.28: nearest pixel, alpha kept");
    TVsMBitmap dst(500, 375);
    dst.StretchDraw(dst.GetBounds(), src);
    EXPECT_EQ(dst.Pixel(1, 1), 0x80000101u);  // 1.28 -> 1
    EXPECT_EQ(dst.Pixel(2, 2), 0x80000303u);  // 2.56 -> 3
  }
  {
    SCOPED_TRACE("enlargement: columns 0 0 1 2 2 2 3 4 4 4 (ties to even)");
    TVsMBitmap small = Coordinates(8, 8);
    TVsMBitmap dst(16, 16);
    dst.StretchDraw(dst.GetBounds(), small);
    const int expected[] = {0, 0, 1, 2, 2, 2, 3, 4, 4, 4};
    for (int c = 0; c < 10; ++c) EXPECT_EQ(dst.Pixel(c, 0) & 0xFF, static_cast<unsigned>(expected[c])) << c;
    for (int k = 0; k < 10; ++k) EXPECT_EQ((dst.Pixel(0, k) >> 8) & 0xFF, static_cast<unsigned>(expected[k])) << k;
  }
  {
    SCOPED_TRACE("same-size rectangles copy only the rectangle; transparency keeps the destination");
    TVsMBitmap dst = Solid(8, 8, 0xFF0000FFu);
    TVsMBitmap part = Coordinates(8, 8);
    part.ScanLine(2)[3] = 0x00ABCDEF;
    dst.CopyRect(TRect{1, 1, 4, 4}, part, TRect{2, 2, 5, 5}, true, 0x00ABCDEF);
    EXPECT_EQ(dst.Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(dst.Pixel(1, 1), 0x80000202u);  // source (2, 2)
    EXPECT_EQ(dst.Pixel(2, 1), 0xFF0000FFu);  // source (3, 2) is the transparent colour
    EXPECT_EQ(dst.Pixel(3, 3), 0x80000404u);
    EXPECT_EQ(dst.Pixel(4, 4), 0xFF0000FFu);
  }
}

TEST(VsBitmap, SmoothingAveragesThreeFramesAndRestartsOnGapsAndSceneChanges) {
  ClockedBitmap shown;
  shown.SetSmoothImage(true);
  auto frame = [](std::uint8_t v) { return Solid(10, 10, 0xFF000000u | v); };
  shown.CopyFrom(frame(30));
  EXPECT_EQ(shown.Pixel(0, 0) & 0xFF, 30u);  // first frame as it is
  shown.now += 40;
  shown.CopyFrom(frame(36));
  EXPECT_EQ(shown.Pixel(0, 0) & 0xFF, 33u);  // average of two
  shown.now += 40;
  shown.CopyFrom(frame(39));
  EXPECT_EQ(shown.Pixel(0, 0) & 0xFF, 35u);  // (30 + 36 + 39) / 3
  shown.now += 40;
  shown.CopyFrom(frame(42));
  EXPECT_EQ(shown.Pixel(0, 0) & 0xFF, 39u);  // the oldest left: (36 + 39 + 42) / 3
  EXPECT_EQ(shown.SmoothCount(), 3);

  shown.now += 150;  // a gap: shown as it is, a new average starts
  shown.CopyFrom(frame(60));
  EXPECT_EQ(shown.Pixel(0, 0) & 0xFF, 60u);
  EXPECT_EQ(shown.SmoothCount(), 1);

  shown.now += 40;
  TVsMBitmap change = frame(60);
  for (int i = 0; i < 11; ++i) change.Pixels()[i] = 0xFF0000C8u;  // 11 of 100 pixels jump by 140
  shown.CopyFrom(change);
  EXPECT_EQ(shown.Pixel(0, 0) & 0xFF, 200u);  // scene change: the new frame as it is
  EXPECT_EQ(shown.Pixel(5, 5) & 0xFF, 60u);
  EXPECT_EQ(shown.SmoothCount(), 1);

  shown.now += 40;
  TVsMBitmap small = change;
  for (int i = 50; i < 60; ++i) small.Pixels()[i] = 0xFF0000C8u;  // 10 % is not yet a scene change
  shown.CopyFrom(small);
  EXPECT_EQ(shown.SmoothCount(), 2);
  EXPECT_EQ(shown.Pixel(0, 5) & 0xFF, 130u);  // (60 + 200) / 2
  EXPECT_EQ(shown.Pixel(0, 0) & 0xFF, 200u);
  EXPECT_EQ(shown.Pixel(5, 7) & 0xFF, 60u);
}

TEST(VsBitmap, PlatformBitmapBridgeKeepsBothSidesInStep) {
  TVsMBitmap b = Coordinates(4, 3);
  TBitmap* cached = b.GetBitmap();
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(cached->ScanLine(2)[3] & 0xFFFFFF, 0x000203u);
  cached->ScanLine(0)[0] = 0xFF123456u;  // drawn on the bitmap
  b.CanvasChanged();
  EXPECT_EQ(b.Pixel(0, 0), 0xFF123456u);
  EXPECT_FALSE(b.PixelsDirty());

  TBitmap grey(2, 2);
  grey.ScanLine(1)[0] = 0x00FFFFFF;
  grey.SetPixelFormat(TPixelFormat::pf8bit);
  TVsMBitmap fromGrey;
  fromGrey.LoadFromBitmap(grey, true);  // bottom-up: bitmap row 1 becomes row 0
  EXPECT_EQ(fromGrey.Pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(fromGrey.Pixel(0, 1) & 0xFF000000u, 0xFF000000u);
}

TEST(VsBitmap, AnAdoptedBufferIsUsedInPlaceUntilTheSizeChanges) {
  std::shared_ptr<std::uint32_t> buffer(new std::uint32_t[6]{1, 2, 3, 4, 5, 6}, std::default_delete<std::uint32_t[]>());
  std::uint32_t* raw = buffer.get();
  TVsMBitmap b(8, 8);
  b.AdoptPixels(buffer, 3, 2);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
  EXPECT_EQ(b.Pixels(), raw);  // no copy
  EXPECT_EQ(b.Pixel(2, 1), 6u);
  b.ScanLine(1)[0] = 40;
  EXPECT_EQ(raw[3], 40u);
  EXPECT_EQ(buffer.use_count(), 2);

  // Copies and swaps carry the pixels, not the buffer.
  TVsMBitmap copy;
  copy.CopyFrom(b);
  EXPECT_NE(copy.Pixels(), raw);
  EXPECT_EQ(copy.Pixel(0, 1), 40u);
  TVsMBitmap other(3, 2);
  other.SwapPixels(b);
  EXPECT_EQ(other.Pixels(), raw);
  EXPECT_EQ(b.Pixel(0, 0), 0xFFFFFFFFu);
  // The same size keeps writing into the buffer; another size lets it go.
  other.SetSize(3, 2);
  EXPECT_EQ(other.Pixels(), raw);
  other.SetSize(4, 2);
  EXPECT_EQ(buffer.use_count(), 1);
  EXPECT_EQ(other.GetDataSize(), 32u);
  other.Fill(0);
  // Nothing to adopt empties the bitmap.
  other.AdoptPixels(nullptr, 3, 2);
  EXPECT_TRUE(other.IsEmpty());
}

TEST(VsBitmap, HeldPixelsAreNeverWrittenAgainAndComeBackWhenLetGo) {
  TVsMBitmap frame(4, 2);
  frame.Fill(0x11);
  const std::uint32_t* memory = std::as_const(frame).Pixels();
  TVsSharedPixels held = frame.SharePixels();
  EXPECT_EQ(held.Data(), memory);  // held where it lies, not copied
  EXPECT_EQ(held.Holders(), 2);
  EXPECT_TRUE(frame.PixelsHeldElsewhere());

  // The owner writes: into a copy of its own, the held pixels stay.
  frame.ScanLine(0)[0] = 0xFF123456u;
  EXPECT_NE(std::as_const(frame).Pixels(), memory);
  EXPECT_EQ(frame.Pixel(1, 0), 0x11111111u);
  EXPECT_EQ(held.Data()[0], 0x11111111u);
  EXPECT_EQ(held.Holders(), 1);

  // A decoder that overwrites every pixel takes fresh memory while they are held (no copy), and
  // the memory itself once nobody holds it any more.
  TVsMBitmap decoded(4, 2);
  TVsMBitmap view;
  view.ShareFrom(decoded);
  const std::uint32_t* shown = std::as_const(view).Pixels();
  EXPECT_EQ(shown, std::as_const(decoded).Pixels());
  decoded.SetSizeForOverwrite(4, 2);
  EXPECT_NE(std::as_const(decoded).Pixels(), shown);
  std::fill(decoded.Pixels(), decoded.Pixels() + 8, 0xFF000000u);
  EXPECT_EQ(view.Pixel(3, 1), 0xFFFFFFFFu);
  // The last holder writes into the memory again: recycled, not made anew.
  TVsMBitmap spare;
  spare.SwapPixels(view);
  EXPECT_FALSE(spare.PixelsHeldElsewhere());
  spare.SetSizeForOverwrite(4, 2);
  EXPECT_EQ(std::as_const(spare).Pixels(), shown);

  // Swaps carry the hold; a copy of a held bitmap holds the same memory; the last holder frees it.
  TVsMBitmap other;
  other.SwapPixels(frame);
  TVsSharedPixels first = other.SharePixels(), second = first;
  EXPECT_EQ(first.Holders(), 3);
  other.SetSize(0, 0);
  first.Reset();
  EXPECT_EQ(second.Holders(), 1);
  EXPECT_EQ(second.Data()[0], 0xFF123456u);

  // Whether the pixels are known opaque travels with them; a write forgets it.
  TVsMBitmap opaque(2, 2);
  opaque.MarkOpaque();
  TVsMBitmap taker;
  taker.ShareFrom(opaque);
  EXPECT_TRUE(taker.KnownOpaque());
  taker.ScanLine(0)[0] = 0;
  EXPECT_FALSE(taker.KnownOpaque());
  EXPECT_TRUE(opaque.KnownOpaque());
  TVsSharedPixels none = TVsMBitmap().SharePixels();
  EXPECT_TRUE(none.IsEmpty());
}
