#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "capture/qxdib.h"
#include "platform/graphics/bitmap.h"

namespace {
BITMAPINFOHEADER Header(int W, int H, int Bits, std::uint32_t Compression = BI_RGB, std::uint32_t ClrUsed = 0) {
  BITMAPINFOHEADER h;
  h.biWidth = W;
  h.biHeight = H;
  h.biBitCount = std::uint16_t(Bits);
  h.biCompression = Compression;
  h.biClrUsed = ClrUsed;
  return h;
}
}  // namespace

TEST(Dib, HeaderAndImageSizes) {
  struct Case {
    BITMAPINFOHEADER h;
    std::int64_t headerSize, imageSize;
  } cases[] = {
      {Header(640, 480, 24), 40, 921600},
      {Header(640, -480, 24), 40, 921600},  // top-down: the height's magnitude
      {Header(640, 480, 8), 40 + 1024, 307200},
      {Header(640, 480, 8, BI_RGB, 16), 40 + 64, 307200},
      {Header(16, 2, 4), 40 + 64, 16},
      {Header(16, 2, 4, BI_RGB, 3), 40 + 12, 16},
      {Header(33, 1, 1), 40 + 8, 8},
      {Header(1, 1, 24), 40, 4},  // a row of 3 bytes is padded to 4
      {Header(3, 2, 16), 40, 16},
      {Header(3, 2, 32, BI_BITFIELDS), 40 + 12, 0},  // compressed: biSizeImage (0 here)
      {Header(2, 2, 8, BI_RGB, 100000), -1, 8},       // a table no frame can have
      {Header(0x7FFFFFFF, 0x7FFFFFFF, 0xFFFF), 40, -1},  // more bytes than can be counted
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DibHeaderSize(c.h), c.headerSize) << c.h.biWidth << "x" << c.h.biHeight << "x" << c.h.biBitCount;
    EXPECT_EQ(DibImageSize(c.h), c.imageSize) << c.h.biWidth << "x" << c.h.biHeight << "x" << c.h.biBitCount;
  }
}

TEST(Dib, BitmapFromAPackedDibAndFromSeparateBits) {
  // 2 x 2, 24 bits, bottom-up: the first row in memory is the bottom one.
  BITMAPINFOHEADER h = Header(2, 2, 24);
  const std::uint8_t bits[16] = {0, 0, 255, 0, 255, 0, 0, 0,      // bottom: red, green (B G R)
                                 255, 0, 0, 255, 255, 255, 0, 0};  // top: blue, white
  std::vector<std::uint8_t> packed(sizeof h);
  std::memcpy(packed.data(), &h, sizeof h);
  packed.insert(packed.end(), bits, bits + 16);

  const std::vector<std::uint8_t> file = PackedDibToBmpFile(packed.data(), packed.size());
  ASSERT_EQ(file.size(), 14u + 40 + 16);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(file[2], 14 + 40 + 16);
  EXPECT_EQ(file[10], 54);  // pixel offset

  for (int separate = 0; separate < 2; ++separate) {
    auto bitmap = separate ? PackedDibToBitmap(&h, sizeof h, bits, sizeof bits) : PackedDibToBitmap(packed.data(), packed.size());
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->Width(), 2);
    ASSERT_EQ(bitmap->Height(), 2);
    EXPECT_EQ(bitmap->ScanLine(0)[0] & 0xFFFFFF, 0x0000FFu);  // blue top left
    EXPECT_EQ(bitmap->ScanLine(0)[1] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(bitmap->ScanLine(1)[0] & 0xFFFFFF, 0xFF0000u);  // red bottom left
    EXPECT_EQ(bitmap->ScanLine(1)[1] & 0xFFFFFF, 0x00FF00u);
  }
  EXPECT_EQ(CopyPackedDib(&h, sizeof h, bits, sizeof bits), packed);
}

TEST(Dib, RefusedBlocks) {
  BITMAPINFOHEADER h = Header(640, 480, 24);
  std::vector<std::uint8_t> shortBits(921600 - 1);
  EXPECT_TRUE(CopyPackedDib(&h, sizeof h, shortBits.data(), shortBits.size()).empty());
  EXPECT_EQ(PackedDibToBitmap(&h, sizeof h, shortBits.data(), shortBits.size()), nullptr);
  EXPECT_TRUE(CopyPackedDib(&h, sizeof h).empty());       // no pixels behind the header
  EXPECT_TRUE(CopyPackedDib(&h, sizeof h - 1).empty());   // not even a header
  BITMAPINFOHEADER masks = Header(2, 2, 32, BI_BITFIELDS);
  masks.biSizeImage = 16;
  std::vector<std::uint8_t> block(40 + 12 + 16);
  std::memcpy(block.data(), &masks, sizeof masks);
  EXPECT_EQ(PackedDibToBitmap(block.data(), block.size()), nullptr);  // only uncompressed DIBs
  EXPECT_EQ(CopyPackedDib(block.data(), block.size()).size(), block.size());
}
