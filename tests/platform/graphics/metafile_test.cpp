/*
 * Records a small two-colour picture through a TMetafileCanvas, stores and reloads it by stream or
 * byte vector, and judges the result by single pixels drawn onto a black bitmap. Black is not a
 * recorded colour, so a black pixel means that nothing was painted there. The tests for empty and
 * for damaged data load into a metafile that already holds the picture, so that replacing it and
 * keeping it can be told apart.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/base/streams.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"

namespace {

// A 10 x 10 frame: red left half, blue right half.
void RecordHalves(TMetafile& metafile) {
  TMetafileCanvas canvas(metafile, 10, 10);
  canvas.Brush().SetColor(clRed);
  canvas.FillRect(TRect{0, 0, 5, 10});
  canvas.Brush().SetColor(clBlue);
  canvas.FillRect(TRect{5, 0, 10, 10});
}

TBitmap Black(int w, int h) {
  TBitmap b;
  b.Canvas().Brush().SetColor(clBlack);
  b.SetSize(w, h);
  return b;
}

}  // namespace

// Recorded orders survive the stored form and play back scaled into the rectangle, nothing
// outside it.
TEST(Metafile, RecordedPictureStoresAndPlaysScaled) {
  TMetafile recorded;
  RecordHalves(recorded);
  EXPECT_EQ(recorded.Width(), 10);
  EXPECT_EQ(recorded.Height(), 10);

  TMemoryStream stream;
  recorded.SaveToStream(stream);
  // Saving leaves the position behind the written bytes; loading has to start at the first one.
  stream.SetPosition(0);
  TMetafile loaded;
  loaded.LoadFromStream(stream);
  EXPECT_EQ(loaded.Width(), 10);

  TBitmap b = Black(50, 30);
  loaded.Draw(b.Canvas(), TRect{10, 5, 50, 25});  // 40 x 20: each half 20 wide
  // The scale is 4 across and 2 down, so the colours meet at x = 10 + 5 * 4 = 30; row 24 is the
  // last one painted, row 25 the first left black.
  EXPECT_EQ(b.Canvas().Pixel(12, 10), clRed);
  EXPECT_EQ(b.Canvas().Pixel(28, 24), clRed);
  EXPECT_EQ(b.Canvas().Pixel(31, 6), clBlue);
  EXPECT_EQ(b.Canvas().Pixel(49, 20), clBlue);
  EXPECT_EQ(b.Canvas().Pixel(9, 10), clBlack);
  EXPECT_EQ(b.Canvas().Pixel(20, 4), clBlack);
  EXPECT_EQ(b.Canvas().Pixel(20, 25), clBlack);
}

TEST(Metafile, EmptyMetafileStoresAndDrawsNothing) {
  TMetafile empty;
  EXPECT_TRUE(empty.Empty());
  TMetafile loaded;
  RecordHalves(loaded);
  loaded.LoadFromBytes(empty.SaveToBytes());
  EXPECT_TRUE(loaded.Empty());
  TBitmap b = Black(4, 4);
  loaded.Draw(b.Canvas(), TRect{0, 0, 4, 4});
  EXPECT_EQ(b.Canvas().Pixel(1, 1), clBlack);
}

TEST(Metafile, DamagedDataRaisesAndKeepsThePicture) {
  TMetafile good;
  RecordHalves(good);
  const std::vector<std::uint8_t> stored = good.SaveToBytes();
  // garbage keeps the first 12 bytes as stored and departs from good data only after them.
  std::vector<std::uint8_t> foreign = stored, negative = stored, garbage(stored.begin(), stored.begin() + 12);
  foreign[0] = 'X';
  negative[7] = 0x80;  // width below zero
  garbage.insert(garbage.end(), {1, 2, 3, 4, 5, 6, 7, 8});
  const std::vector<std::uint8_t> cases[] = {{}, {'Q', 'V', 'M'}, foreign, negative, garbage};
  for (const auto& data : cases) {
    TMetafile m;
    RecordHalves(m);
    EXPECT_THROW(m.LoadFromBytes(data), EInvalidGraphic) << data.size();
    EXPECT_EQ(m.Width(), 10);
    TBitmap b = Black(10, 10);
    m.Draw(b.Canvas(), TRect{0, 0, 10, 10});
    EXPECT_EQ(b.Canvas().Pixel(7, 5), clBlue);
  }
}
