#include "media/core/vs_image_wrapper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/core/vs_libjpeg.h"
#include "platform/base/streams.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"

namespace {

// 64 x 48 in four flat quadrants (red, green, blue, grey), blue in the lowest byte.
constexpr std::uint32_t kQuadrants[4] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x808080u};

std::vector<std::uint8_t> QuadrantJpeg(int Quality = 95) {
  std::vector<std::uint32_t> pixels(64 * 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) pixels[y * 64 + x] = kQuadrants[(y >= 24) * 2 + (x >= 32)];
  return EncodeJpeg(pixels.data(), 64, 48, Quality);
}

void Fill(TMemoryStream& s, const std::vector<std::uint8_t>& bytes) {
  if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  s.SetPosition(0);
}

void ExpectNear(std::uint32_t Got, std::uint32_t Want, const char* Where) {
  for (int ch = 0; ch < 3; ++ch) {
    const int g = (Got >> (8 * ch)) & 0xFF, w = (Want >> (8 * ch)) & 0xFF;
    EXPECT_LE(std::abs(g - w), 12) << Where << " channel " << ch << " got " << std::hex << Got;
  }
  EXPECT_EQ(Got >> 24, 0xFFu) << Where;
}

}  // namespace

TEST(VsJpeg, AutomaticChoiceIsTheRunTimeLibraryAndTheIntelEngineIsAbsent) {
  ASSERT_TRUE(LibJpegAvailable());
  EXPECT_FALSE(IJLAvailable());
  TVsImageWrapper w;
  EXPECT_EQ(w.DecodeEngine(), 2);
  EXPECT_EQ(w.EncodeEngine(), 2);
  w.SetEngine(3);  // not there: the built-in codec
  EXPECT_EQ(w.DecodeEngine(), 1);
  w.SetEngine(1);
  EXPECT_EQ(w.EncodeEngine(), 1);
}

TEST(VsJpeg, BothEnginesDecodeAPictureToItsColours) {
  const std::vector<std::uint8_t> jpeg = QuadrantJpeg();
  for (int engine : {1, 2}) {
    SCOPED_TRACE(engine);
    TVsImageWrapper w;
    w.SetEngine(engine);
    // The picture sits in the middle of a stream: 100 bytes before it, 40 after.
    TMemoryStream s;
    const std::vector<std::uint8_t> before(100, 0x55), after(40, 0xAA);
    s.WriteBuffer(before.data(), 100);
    s.WriteBuffer(jpeg.data(), static_cast<std::int64_t>(jpeg.size()));
    s.WriteBuffer(after.data(), 40);
    s.SetPosition(100);
    ASSERT_TRUE(w.Decode(s, static_cast<std::int64_t>(jpeg.size())));
    EXPECT_FALSE(w.DecodeFailed());
    TVsMBitmap& b = w.GetBitmap();
    ASSERT_EQ(b.Width(), 64);
    ASSERT_EQ(b.Height(), 48);
    ExpectNear(b.Pixel(8, 8), kQuadrants[0], "top left");
    ExpectNear(b.Pixel(56, 8), kQuadrants[1], "top right");
    ExpectNear(b.Pixel(8, 40), kQuadrants[2], "bottom left");
    ExpectNear(b.Pixel(56, 40), kQuadrants[3], "bottom right");
    EXPECT_LE(s.Position(), 100 + static_cast<std::int64_t>(jpeg.size()));  // nothing read past the picture
  }
}

TEST(VsJpeg, EveryRowIsDecodedAlsoWhenTheHeightIsNoMultipleOfABlockRow) {
  // 48 x 53 in bands of 16 rows, white and black; the last band has 5 rows. The target starts
  // white, so a row the decoder left out stays white.
  std::vector<std::uint32_t> pixels(48 * 53);
  for (int y = 0; y < 53; ++y)
    for (int x = 0; x < 48; ++x) pixels[y * 48 + x] = (y / 16) % 2 == 0 ? 0xFFFFFFu : 0u;
  const std::vector<std::uint8_t> jpeg = EncodeJpeg(pixels.data(), 48, 53, 95);
  for (int engine : {1, 2})
    for (int scale : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "engine " << engine << ", 1/" << scale);
      TVsImageWrapper w;
      w.SetEngine(engine);
      TMemoryStream s;
      Fill(s, jpeg);
      TVsMBitmap target;
      const int width = 48 / scale, height = (53 + scale - 1) / scale;
      target.SetSize(width, height);
      target.FillRectWhite();
      ASSERT_TRUE(w.Decode(s, 0, &target, scale));
      ASSERT_EQ(target.Height(), height);
      for (int y = 0; y < height; ++y) {
        if (y * scale % 16 == 15 || y * scale % 16 == 0) continue;  // band edges blur
        ExpectNear(target.Pixel(width / 2, y), (y * scale / 16) % 2 == 0 ? 0xFFFFFFFFu : 0xFF000000u, "row");
      }
    }
}

TEST(VsJpeg, TheRunTimeLibraryGivesTheBuiltInCodecsPixelsForEveryWidth) {
  // Noisy pictures of widths that end rows off any 8-pixel boundary, one after another on this
  // thread (wide, narrow, wide again), each into the target of the one before: every pixel of
  // every row must be the built-in codec's (the same decoder with the same settings).
  TVsMBitmap viaLibrary;
  for (const int width : {203, 61, 1, 8, 333}) {
    SCOPED_TRACE(width);
    const int height = 37;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    std::uint32_t noise = 99u + static_cast<std::uint32_t>(width);
    for (std::uint32_t& px : pixels) px = (noise = noise * 1103515245u + 12345u) >> 8;
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(pixels.data(), width, height, 90);
    TVsMBitmap viaCodec;
    for (int engine : {2, 1}) {
      TVsImageWrapper w;
      w.SetEngine(engine);
      ASSERT_TRUE(w.DecodeBytes(jpeg.data(), jpeg.size(), engine == 2 ? &viaLibrary : &viaCodec));
    }
    ASSERT_EQ(viaLibrary.Width(), width);
    ASSERT_EQ(viaLibrary.Height(), height);
    ASSERT_EQ(viaCodec.Width(), width);
    EXPECT_TRUE(viaLibrary.KnownOpaque());
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(viaLibrary.Pixel(x, y), viaCodec.Pixel(x, y)) << x << ", " << y;
  }
}

TEST(VsJpeg, EncodedPicturesDecodeBackThroughEitherEngine) {
  TVsImageWrapper w;
  TVsMBitmap& b = w.GetBitmap();
  b.SetSize(32, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) b.ScanLine(y)[x] = x < 16 ? 0xFF00FF00u : 0xFFFF00FFu;
  for (int engine : {2, 1}) {
    SCOPED_TRACE(engine);
    w.SetEngine(engine);
    TMemoryStream s;
    ASSERT_TRUE(w.Encode(s, nullptr, 90));
    ASSERT_GT(s.Size(), 100);
    s.SetPosition(0);
    TVsMBitmap back;
    ASSERT_TRUE(w.Decode(s, 0, &back));
    ExpectNear(back.Pixel(4, 8), 0xFF00FF00u, "left");
    ExpectNear(back.Pixel(28, 8), 0xFFFF00FFu, "right");
  }
}

TEST(VsJpeg, DamagedPicturesEndWithoutAHang) {
  const std::vector<std::uint8_t> jpeg = QuadrantJpeg();
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool engine2Result;
  };
  // Cut inside the picture data: the tables and the frame header stay whole.
  std::vector<std::uint8_t> cut(jpeg.begin(), jpeg.end() - 60);
  std::vector<std::uint8_t> headerOnly(jpeg.begin(), jpeg.begin() + 20);
  // A header that claims 65500 x 65500 pixels must not take that memory.
  std::vector<std::uint8_t> huge = jpeg;
  for (std::size_t i = 0; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = 0xFF, huge[i + 6] = 0xDC, huge[i + 7] = 0xFF, huge[i + 8] = 0xDC;
      break;
    }
  const Case cases[] = {
      {"cut in the middle: the rest comes out grey", cut, true},
      {"only the start of the header", headerOnly, false},
      {"not a JPEG at all", std::vector<std::uint8_t>(300, 0x42), false},
      {"empty", {}, false},
      {"huge dimensions", huge, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int engine : {2, 1}) {
      SCOPED_TRACE(engine);
      TVsImageWrapper w;
      w.SetEngine(engine);
      TMemoryStream s;
      Fill(s, c.bytes);
      const auto start = std::chrono::steady_clock::now();
      const bool ok = w.Decode(s, 0);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
      if (engine == 2) {
        EXPECT_EQ(ok, c.engine2Result);
      }
      EXPECT_EQ(w.DecodeFailed(), !ok);
    }
  }
}
