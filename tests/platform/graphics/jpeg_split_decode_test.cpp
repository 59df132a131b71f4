#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics/jpeg.h"

namespace {

// A photo-like picture big enough to be decoded in pieces: ramps, waves and fine texture, with
// colour that changes across every row so the smoothing of the colour rows matters.
std::vector<std::uint32_t> Photo(int w, int h) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned r = static_cast<unsigned>(x * 255 / w);
      const unsigned g = static_cast<unsigned>(127 + 120 * std::sin(y / 3.0 + x / 50.0));
      const unsigned b = static_cast<unsigned>((x * 13 + y * 7 + ((x * y) >> 5)) & 0xFF);
      pixels[static_cast<std::size_t>(y) * w + x] = (r << 16) | (g << 8) | b;
    }
  return pixels;
}

// The picture decoded whole, one stream from its start, at 1/Denom.
std::vector<std::uint32_t> Whole(const std::vector<std::uint8_t>& Bytes, int Denom, int& W, int& H) {
  std::vector<std::uint32_t> pixels;
  DecodeJpeg(Bytes.data(), Bytes.size(), W, H, pixels, Denom);
  return pixels;
}

}  // namespace

// Restarts every block row and every third block row, at every shrink: the picture decoded in
// pieces is the whole decode, pixel for pixel, including the rows where the pieces meet; without
// restarts it is decoded whole.
TEST(JpegPieces, APictureWithRestartsDecodesInPiecesToTheSamePixels) {
  const int w = 2400, h = 1800;
  const std::vector<std::uint32_t> photo = Photo(w, h);
  for (int restartRows : {1, 3, 0}) {
    const std::vector<std::uint8_t> bytes = EncodeJpeg(photo.data(), w, h, 90, restartRows);
    for (int denom : {1, 2, 4, 8}) {
      int ww = 0, wh = 0;
      const std::vector<std::uint32_t> whole = Whole(bytes, denom, ww, wh);
      TJPEGImage jpeg;
      jpeg.LoadFromBytes(bytes);
      TBitmap decoded = jpeg.DecodeCovering((w + denom - 1) / denom, (h + denom - 1) / denom);
      ASSERT_EQ(decoded.Width(), ww) << restartRows << " " << denom;
      ASSERT_EQ(decoded.Height(), wh) << restartRows << " " << denom;
      int differing = 0, firstRow = -1;
      for (int y = 0; y < wh; ++y) {
        const std::uint32_t* row = decoded.ScanLine(y);
        for (int x = 0; x < ww; ++x)
          if ((row[x] & 0xFFFFFFu) != (whole[static_cast<std::size_t>(y) * ww + x] & 0xFFFFFFu)) {
            ++differing;
            if (firstRow < 0) firstRow = y;
          }
      }
      EXPECT_EQ(differing, 0) << "restart rows " << restartRows << ", 1/" << denom << ", first in row " << firstRow;
    }
  }
}

// A stream whose restarts are not where they should be (a marker broken, the end cut off) is
// decoded whole, as it was before: the same pixels as the plain decode, damage and all.
TEST(JpegPieces, ADamagedStreamIsDecodedWhole) {
  const int w = 2400, h = 1800;
  const std::vector<std::uint32_t> photo = Photo(w, h);
  std::vector<std::uint8_t> bytes = EncodeJpeg(photo.data(), w, h, 90, 1);
  for (std::size_t i = bytes.size() / 2; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] >= 0xD0 && bytes[i + 1] <= 0xD7) {
      bytes[i + 1] = 0x01;
      break;
    }
  bytes.resize(bytes.size() * 3 / 4);
  int ww = 0, wh = 0;
  const std::vector<std::uint32_t> whole = Whole(bytes, 4, ww, wh);
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(bytes);
  TBitmap decoded = jpeg.DecodeCovering(600, 450);
  ASSERT_EQ(decoded.Width(), ww);
  ASSERT_EQ(decoded.Height(), wh);
  int differing = 0;
  for (int y = 0; y < wh; ++y)
    for (int x = 0; x < ww; ++x) differing += (decoded.ScanLine(y)[x] & 0xFFFFFFu) != (whole[static_cast<std::size_t>(y) * ww + x] & 0xFFFFFFu);
  EXPECT_EQ(differing, 0);
}
