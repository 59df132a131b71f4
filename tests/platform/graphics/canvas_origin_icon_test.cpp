/*
 * Checks drawing with a moved viewport origin, and the reading, drawing, saving and copying of
 * icons. The drawing tests paint into a small bitmap and then look at single pixels of its image
 * in image coordinates, which show where moved drawing really landed. Icon data is made in memory
 * from Qt images, so no files on disk are needed. A refused load must leave the earlier picture in
 * place.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/icon.h"

namespace {

// Reads past the canvas, so its origin does not matter here. Release comes first to end the
// painting on the image. QRgb keeps red in the highest colour byte and TColor in the lowest, hence
// the shifts.
TColor At(TBitmap& b, int x, int y) {
  b.Canvas().Release();
  const QRgb v = b.Image().pixel(x, y);
  return static_cast<TColor>(qRed(v) | (qGreen(v) << 8) | (qBlue(v) << 16));
}

TBitmap White(int w, int h) {
  TBitmap b(w, h);
  b.Canvas().Brush().SetColor(clWhite);
  b.Canvas().FillRect(Rect(0, 0, w, h));
  return b;
}

std::vector<std::uint8_t> Bytes(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

TEST(ViewportOrigin, MovesDrawingClippingAndPixelReads) {
  TBitmap b = White(20, 20);
  TCanvas& c = b.Canvas();
  c.SetViewportOrg(5, 3);
  EXPECT_EQ(c.GetViewportOrg().X, 5);
  EXPECT_EQ(c.GetViewportOrg().Y, 3);
  c.Brush().SetColor(clRed);
  // With the origin at (5, 3) this lands on pixels 5..6 across and 3..4 down.
  c.FillRect(Rect(0, 0, 2, 2));
  EXPECT_EQ(At(b, 5, 3), clRed);
  EXPECT_EQ(At(b, 6, 4), clRed);
  EXPECT_EQ(At(b, 0, 0), clWhite);
  EXPECT_EQ(At(b, 7, 5), clWhite);
  // Reads take drawing coordinates too, also after the painting was ended.
  EXPECT_EQ(c.Pixel(0, 0), clRed);
  // A clip rectangle lies in drawing coordinates.
  c.SetClipRect(Rect(0, 0, 4, 4));
  c.Brush().SetColor(clBlue);
  c.FillRect(Rect(0, 0, 10, 10));
  // The clip lands on pixels 5..8 across and 3..6 down, so (8, 6) is the last one painted.
  EXPECT_EQ(At(b, 8, 6), clBlue);
  EXPECT_EQ(At(b, 9, 7), clWhite);
  // An empty rectangle lifts the clip; otherwise the fills at pixels (0, 0) and (19, 19) below
  // would be cut off.
  c.SetClipRect(TRect{});
  // Negative origins move drawing up and left (a parent painting into a child's canvas).
  c.SetViewportOrg(-10, -10);
  c.Brush().SetColor(clLime);
  c.FillRect(Rect(10, 10, 11, 11));
  EXPECT_EQ(At(b, 0, 0), clLime);
  c.SetViewportOrg(0, 0);
  c.Brush().SetColor(clBlack);
  c.FillRect(Rect(19, 19, 20, 20));
  EXPECT_EQ(At(b, 19, 19), clBlack);
}

TEST(ViewportOrigin, SaveAndRestoreBringTheOriginBack) {
  TBitmap b = White(10, 10);
  TCanvas& c = b.Canvas();
  c.SetViewportOrg(2, 2);
  const int saved = c.SaveState();
  c.SetViewportOrg(-4, 7);
  c.RestoreState(saved);
  EXPECT_EQ(c.GetViewportOrg().X, 2);
  EXPECT_EQ(c.GetViewportOrg().Y, 2);
  c.Brush().SetColor(clRed);
  c.FillRect(Rect(0, 0, 1, 1));
  EXPECT_EQ(At(b, 2, 2), clRed);
  EXPECT_EQ(At(b, 0, 0), clWhite);
}

TEST(Icon, ReadsItsLargestPictureAndBlendsItsAlpha) {
  QImage small(8, 8, QImage::Format_ARGB32);
  small.fill(qRgba(0, 0, 255, 255));
  QImage large(16, 16, QImage::Format_ARGB32);
  large.fill(qRgba(0, 0, 0, 0));
  for (int x = 0; x < 16; ++x) large.setPixel(x, 0, qRgba(255, 0, 0, 255));
  for (int x = 0; x < 16; ++x) large.setPixel(x, 1, qRgba(0, 0, 0, 128));

  TIcon icon;
  EXPECT_TRUE(icon.Empty());
  if (QImageWriter::supportedImageFormats().contains("ico")) {
    // One icon file with both sizes, joined from two single-picture files: the header, the two
    // directory entries with their data offsets moved, then the two pictures.
    const std::vector<std::uint8_t> a = Bytes(small, "ICO"), b = Bytes(large, "ICO");
    ASSERT_GT(a.size(), 22u);
    ASSERT_GT(b.size(), 22u);
    // 22 bytes are the 6-byte header and one 16-byte directory entry, as each of these files holds
    // one picture.
    auto data = [](const std::vector<std::uint8_t>& f) { return std::vector<std::uint8_t>(f.begin() + 22, f.end()); };
    const std::vector<std::uint8_t> da = data(a), db = data(b);
    std::vector<std::uint8_t> file = {0, 0, 1, 0, 2, 0};
    auto entry = [&](const std::vector<std::uint8_t>& f, std::uint32_t offset) {
      // Copies the first 12 bytes of the entry; its last four, the data offset, are written anew
      // below, low byte first.
      file.insert(file.end(), f.begin() + 6, f.begin() + 18);
      for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(offset >> (8 * i)));
    };
    // The first picture starts behind the header and two entries, at 6 + 32 = 38.
    entry(a, 6 + 32);
    entry(b, static_cast<std::uint32_t>(6 + 32 + da.size()));
    file.insert(file.end(), da.begin(), da.end());
    file.insert(file.end(), db.begin(), db.end());
    icon.LoadFromBytes(file);
  } else {
    // Without Qt's ICO writer the large picture is loaded alone, and serves the size and alpha
    // checks below.
    icon.LoadFromBytes(Bytes(large, "PNG"));
  }
  ASSERT_EQ(icon.Width(), 16);
  ASSERT_EQ(icon.Height(), 16);

  TBitmap b = White(16, 16);
  icon.Draw(b.Canvas(), Rect(0, 0, 16, 16));
  EXPECT_EQ(At(b, 3, 0), clRed);
  EXPECT_EQ(At(b, 3, 5), clWhite);  // transparent: the background stays
  // Alpha 128 of 255 leaves about 127 of the white; the wide limits allow for rounding.
  const TColor half = At(b, 3, 1);  // half black over white
  EXPECT_GT(half & 0xFF, 100u);
  EXPECT_LT(half & 0xFF, 155u);

  // Saved and read again, it is the same picture; a copy is independent of its source.
  TIcon again;
  again.LoadFromBytes(icon.SaveToBytes());
  EXPECT_EQ(again.Width(), 16);
  std::unique_ptr<TGraphic> copy = again.Clone();
  again.LoadFromBytes(Bytes(small, "PNG"));
  EXPECT_EQ(copy->Width(), 16);
  EXPECT_EQ(again.Width(), 8);
}

TEST(Icon, BadBytesRaiseAndKeepThePicture) {
  TIcon icon;
  EXPECT_THROW(icon.SaveToBytes(), EInvalidGraphic);
  QImage one(4, 4, QImage::Format_ARGB32);
  one.fill(qRgba(0, 255, 0, 255));
  icon.LoadFromBytes(Bytes(one, "PNG"));
  for (const std::vector<std::uint8_t>& bad :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0, 0, 1, 0, 1, 0, 16, 16}, std::vector<std::uint8_t>(64, 0xFF)}) {
    // An empty file, a directory cut off after 8 bytes and 64 bytes of FF: after each refusal the
    // picture 4 pixels wide must still be there.
    EXPECT_THROW(icon.LoadFromBytes(bad), EInvalidGraphic);
    EXPECT_EQ(icon.Width(), 4);
  }
}

TEST(Icon, TakesATransparentBitmapWithItsKeyColourClear) {
  TBitmap src = White(4, 4);
  src.Canvas().Brush().SetColor(clBlue);
  src.Canvas().FillRect(Rect(0, 0, 2, 2));
  src.SetTransparent(true);  // the bottom left pixel (white) is the key
  TIcon icon;
  icon.AssignBitmap(src);
  TBitmap b(4, 4);
  b.Canvas().Brush().SetColor(clRed);
  b.Canvas().FillRect(Rect(0, 0, 4, 4));
  icon.Draw(b.Canvas(), Rect(0, 0, 4, 4));
  EXPECT_EQ(At(b, 0, 0), clBlue);
  // The key works by colour, not by place: this white pixel is clear as well and lets the red
  // through.
  EXPECT_EQ(At(b, 3, 3), clRed);
}
