// A large JPEG drawn smaller than it is: decoded and shrunk straight to the place's size, kept at
// that size for the repaints, decoded anew for a place of another size.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/base/streams.h"
#include "platform/graphics/area_scale.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/jpeg_scan.h"
#include "platform/graphics/picture.h"

namespace {

// A photo-like picture (ramps and fine texture), large enough to be cut for several threads;
// Seed shifts its red ramp.
std::vector<std::uint8_t> PhotoJpeg(int w, int h, int Seed = 0) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned r = static_cast<unsigned>((x * 255 / w + Seed) & 0xFF), g = static_cast<unsigned>(y * 255 / h);
      const unsigned b = static_cast<unsigned>((x * 13 + y * 7 + ((x * y) >> 5)) & 0xFF);
      pixels[static_cast<std::size_t>(y) * w + x] = (r << 16) | (g << 8) | b;
    }
  return EncodeJpeg(pixels.data(), w, h, 90);
}

// The whole decode at 1/Denom.
QImage Whole(const std::vector<std::uint8_t>& Bytes, int Denom) {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  DecodeJpeg(Bytes.data(), Bytes.size(), w, h, pixels, Denom);
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels.data() + static_cast<std::size_t>(y) * w, w, reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
  return image;
}

// The whole decode at 1/Denom averaged by area onto TW x TH.
QImage AreaShrunk(const std::vector<std::uint8_t>& Bytes, int Denom, int TW, int TH) {
  const QImage whole = Whole(Bytes, Denom);
  QImage out(TW, TH, QImage::Format_RGB32);
  EXPECT_TRUE(AreaScale(reinterpret_cast<const std::uint32_t*>(whole.constBits()), whole.width(), whole.height(),
                        whole.bytesPerLine(), reinterpret_cast<std::uint32_t*>(out.bits()), TW, TH, out.bytesPerLine()));
  return out;
}

// The drawing before pictures were shrunk in one: the decode at 1/Denom stretched by QPainter's
// smooth transform.
QImage Stretched(const std::vector<std::uint8_t>& Bytes, int Denom, int TW, int TH) {
  QImage out(TW, TH, QImage::Format_RGB32);
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.drawImage(QRect(0, 0, TW, TH), Whole(Bytes, Denom));
  return out;
}

// Channels of the place (X, Y, W, H) of a bitmap that differ from Expected's, and their largest
// and mean difference.
struct Difference {
  int differing = 0, largest = 0;
  double mean = 0;
};
Difference Compare(TBitmap& Drawn, int X, int Y, const QImage& Expected) {
  Difference d;
  long long sum = 0;
  for (int y = 0; y < Expected.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(Expected.constScanLine(y));
    const std::uint32_t* drawn = Drawn.ScanLine(Y + y) + X;
    for (int x = 0; x < Expected.width(); ++x)
      for (int shift : {0, 8, 16}) {
        const int delta = std::abs(static_cast<int>((drawn[x] >> shift) & 0xFF) - static_cast<int>((row[x] >> shift) & 0xFF));
        d.differing += delta != 0;
        d.largest = std::max(d.largest, delta);
        sum += delta;
      }
  }
  d.mean = static_cast<double>(sum) / (3.0 * Expected.width() * Expected.height());
  return d;
}

TBitmap Filled(int W, int H, TColor Color) {
  TBitmap bitmap;
  bitmap.SetSize(W, H);
  bitmap.Canvas().Brush().SetColor(Color);
  bitmap.Canvas().FillRect(Rect(0, 0, W, H));
  return bitmap;
}

}  // namespace

// A 4000 x 3000 photo drawn onto 900 x 700 and 450 x 350 places (a picture page's stretch):
// the pixels of the covering DCT decode averaged by area (within the tolerance of our own shrunk
// decode, which takes such a picture without restarts), within what the former stretched
// drawing gave; the place alone is drawn; a repaint at the same size draws the same, and a place of
// another size gets the picture at that size.
TEST(JpegDraw, ALargePictureDrawnSmallerIsTheCoveringDecodeShrunkByArea) {
  const std::vector<std::uint8_t> bytes = PhotoJpeg(4000, 3000);
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(bytes);
  struct Case {
    int x, y, w, h, denom;
  };
  for (const Case& c : {Case{50, 20, 900, 700, 4}, Case{3, 7, 450, 350, 8}, Case{50, 20, 900, 700, 4}}) {
    for (int paint = 0; paint < 2; ++paint) {
      TBitmap canvas = Filled(1000, 760, clRed);
      jpeg.Draw(canvas.Canvas(), Rect(c.x, c.y, c.x + c.w, c.y + c.h));
      canvas.Canvas().Release();
      const Difference exact = Compare(canvas, c.x, c.y, AreaShrunk(bytes, c.denom, c.w, c.h));
      EXPECT_LE(exact.largest, kScaledRowsTolerance) << c.w << " x " << c.h << ", paint " << paint;
      const Difference former = Compare(canvas, c.x, c.y, Stretched(bytes, c.denom, c.w, c.h));
      EXPECT_LT(former.mean, 4.0) << c.w << " x " << c.h;
      // Around the place the canvas is untouched.
      EXPECT_EQ(canvas.ScanLine(c.y - 1 >= 0 ? c.y - 1 : c.y + c.h)[c.x] & 0xFFFFFFu, 0xFF0000u);
      EXPECT_EQ(canvas.ScanLine(c.y)[c.x + c.w] & 0xFFFFFFu, 0xFF0000u);
    }
  }
  // A copy of the picture draws the same.
  TJPEGImage copy(jpeg);
  TBitmap canvas = Filled(900, 700, clRed);
  copy.Draw(canvas.Canvas(), Rect(0, 0, 900, 700));
  canvas.Canvas().Release();
  EXPECT_LE(Compare(canvas, 0, 0, AreaShrunk(bytes, 4, 900, 700)).largest, kScaledRowsTolerance);
}

// Places that are not smaller than the decode, and pictures too small to be cut, are drawn as
// before: the covering decode stretched; a picture loaded anew replaces the one kept.
TEST(JpegDraw, OtherPlacesAndNewPicturesDrawAsTheyDid) {
  const std::vector<std::uint8_t> small = PhotoJpeg(640, 480);
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(small);
  for (int paint = 0; paint < 2; ++paint) {
    TBitmap canvas = Filled(320, 240, clRed);
    jpeg.Draw(canvas.Canvas(), Rect(0, 0, 300, 200));
    canvas.Canvas().Release();
    EXPECT_EQ(Compare(canvas, 0, 0, Stretched(small, 2, 300, 200)).differing, 0) << "paint " << paint;
  }
  const std::vector<std::uint8_t> large = PhotoJpeg(3000, 2000);
  jpeg.LoadFromBytes(large);
  TBitmap enlarged = Filled(3100, 2100, clRed);
  jpeg.Draw(enlarged.Canvas(), Rect(0, 0, 3100, 2100));
  enlarged.Canvas().Release();
  EXPECT_EQ(Compare(enlarged, 0, 0, Stretched(large, 1, 3100, 2100)).differing, 0);
  TBitmap shrunk = Filled(1400, 900, clRed);
  jpeg.Draw(shrunk.Canvas(), Rect(0, 0, 1400, 900));
  shrunk.Canvas().Release();
  EXPECT_EQ(Compare(shrunk, 0, 0, AreaShrunk(large, 2, 1400, 900)).differing, 0);
  jpeg.LoadFromBytes(small);
  TBitmap again = Filled(300, 200, clRed);
  jpeg.Draw(again.Canvas(), Rect(0, 0, 300, 200));
  again.Canvas().Release();
  EXPECT_EQ(Compare(again, 0, 0, Stretched(small, 2, 300, 200)).differing, 0);
}

// A picture kept shrunk for its place and then loaded anew from a stream (as a file is read) draws
// the new picture at the same place, not the one kept; a copy taken before shares the old bytes
// and still draws the old picture.
TEST(JpegDraw, APictureLoadedAnewFromAStreamReplacesTheOneKeptShrunk) {
  const std::vector<std::uint8_t> first = PhotoJpeg(3000, 2000), second = PhotoJpeg(3000, 2000, 128);
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(first);
  TBitmap canvas = Filled(1400, 900, clRed);
  jpeg.Draw(canvas.Canvas(), Rect(0, 0, 1400, 900));
  canvas.Canvas().Release();
  ASSERT_EQ(Compare(canvas, 0, 0, AreaShrunk(first, 2, 1400, 900)).differing, 0);
  TJPEGImage copy(jpeg);
  TMemoryStream stream;
  stream.Write(second.data(), static_cast<std::int64_t>(second.size()));
  stream.SetPosition(0);
  jpeg.LoadFromStream(stream);
  EXPECT_EQ(jpeg.SaveToBytes(), second);
  TBitmap again = Filled(1400, 900, clRed);
  jpeg.Draw(again.Canvas(), Rect(0, 0, 1400, 900));
  again.Canvas().Release();
  EXPECT_EQ(Compare(again, 0, 0, AreaShrunk(second, 2, 1400, 900)).differing, 0);
  EXPECT_EQ(copy.SaveToBytes(), first);
  TBitmap old = Filled(1400, 900, clRed);
  copy.Draw(old.Canvas(), Rect(0, 0, 1400, 900));
  old.Canvas().Release();
  EXPECT_EQ(Compare(old, 0, 0, AreaShrunk(first, 2, 1400, 900)).differing, 0);
}

// A stream of several megabytes, read from the middle of a stream (what lies before is not the
// picture's): the picture keeps exactly the bytes from there to the end, none left unread or
// changed, and draws from them.
TEST(JpegDraw, ALargeStreamReadFromTheMiddleOfAStreamIsKeptWhole) {
  const std::vector<std::uint8_t> picture = PhotoJpeg(600, 400);
  std::vector<std::uint8_t> bytes = picture;
  std::uint32_t noise = 12345;
  for (int i = 0; i < 5 << 20; ++i) {  // after the end marker: kept, not decoded
    noise = noise * 1103515245u + 12345u;
    bytes.push_back(static_cast<std::uint8_t>(noise >> 24));
  }
  TMemoryStream stream;
  const std::vector<std::uint8_t> before(4099, 0xAB);
  stream.Write(before.data(), static_cast<std::int64_t>(before.size()));
  stream.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream.SetPosition(static_cast<std::int64_t>(before.size()));
  TJPEGImage jpeg;
  jpeg.LoadFromStream(stream);
  EXPECT_EQ(jpeg.SaveToBytes(), bytes);
  EXPECT_EQ(jpeg.Width(), 600);
  TBitmap canvas = Filled(600, 400, clRed);
  jpeg.Draw(canvas.Canvas(), Rect(0, 0, 600, 400));
  canvas.Canvas().Release();
  EXPECT_EQ(Compare(canvas, 0, 0, Whole(picture, 1)).differing, 0);
}

namespace {

// A stream that says it holds more than it gives: its reads stop short after Gives bytes.
class TShortStream : public TMemoryStream {
public:
  explicit TShortStream(std::int64_t Gives) : gives_(Gives) {}
  std::int64_t Read(void* buffer, std::int64_t count) override {
    const std::int64_t n = TMemoryStream::Read(buffer, std::min(count, std::max<std::int64_t>(gives_ - given_, 0)));
    given_ += n;
    return n;
  }

private:
  std::int64_t gives_, given_ = 0;
};

std::vector<std::uint8_t> WithTail(const std::vector<std::uint8_t>& Picture, int Bytes, std::uint32_t Seed) {
  std::vector<std::uint8_t> bytes = Picture;
  for (int i = 0; i < Bytes; ++i) {
    Seed = Seed * 1103515245u + 12345u;
    bytes.push_back(static_cast<std::uint8_t>(Seed >> 24));
  }
  return bytes;
}

}  // namespace

// Large streams are read into memory that is not cleared first and that earlier streams may have
// used: each picture keeps exactly its own bytes, and a stream that ends before the size it gave
// raises and leaves the picture as it was.
TEST(JpegDraw, LargeStreamsKeepExactlyTheirBytesAndAShortReadKeepsThePicture) {
  const std::vector<std::uint8_t> first = WithTail(PhotoJpeg(600, 400), 6 << 20, 1);
  const std::vector<std::uint8_t> second = WithTail(PhotoJpeg(400, 300, 64), 5 << 20, 2);
  TJPEGImage jpeg;
  for (const std::vector<std::uint8_t>* bytes : {&first, &second, &first}) {
    TMemoryStream stream;
    stream.Write(bytes->data(), static_cast<std::int64_t>(bytes->size()));
    stream.SetPosition(0);
    jpeg.LoadFromStream(stream);
    EXPECT_EQ(jpeg.SaveToBytes(), *bytes);
  }
  TShortStream shortStream(static_cast<std::int64_t>(second.size()) - 1000);
  shortStream.Write(second.data(), static_cast<std::int64_t>(second.size()));
  shortStream.SetPosition(0);
  EXPECT_THROW(jpeg.LoadFromStream(shortStream), EReadError);
  EXPECT_EQ(jpeg.SaveToBytes(), first);
  EXPECT_EQ(jpeg.Width(), 600);
}

// A picture read from the middle of a file: a large one in parts side by side, a smaller one as
// it comes; either way the picture keeps exactly the file's bytes from there to its end, and the
// file is left at its end, as one read leaves it.
TEST(JpegDraw, APictureReadFromTheMiddleOfAFileKeepsItsBytesAndLeavesTheFileAtItsEnd) {
  const std::string name = (std::filesystem::temp_directory_path() /
                            ("jpeg-from-file-" + std::to_string(std::random_device{}()) + ".bin")).string();
  const std::vector<std::uint8_t> before(4099, 0xAB);
  for (const int tail : {9 << 20, 1 << 20}) {
    const std::vector<std::uint8_t> bytes = WithTail(PhotoJpeg(600, 400), tail, 3);
    {
      TFileStream out(name, fmCreate);
      out.WriteBuffer(before.data(), static_cast<std::int64_t>(before.size()));
      out.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
    TFileStream in(name, fmOpenRead);
    in.SetPosition(static_cast<std::int64_t>(before.size()));
    TJPEGImage jpeg;
    jpeg.LoadFromStream(in);
    EXPECT_EQ(jpeg.SaveToBytes(), bytes) << tail;
    EXPECT_EQ(jpeg.Width(), 600) << tail;
    EXPECT_EQ(in.Position(), static_cast<std::int64_t>(before.size() + bytes.size())) << tail;
  }
  std::remove(name.c_str());
}

// Where RenderScaled says it writes every pixel of its target (an opaque JPEG picture, shrunk in
// pieces, decoded whole when it is too small to be cut or when it is cut off, or an opaque
// bitmap), what it draws does not depend on what the target held: a target made at its size
// without setting its pixels gets the same pixels as one filled first. A transparent bitmap is
// drawn over the target, and an empty picture draws nothing: neither says so.
TEST(JpegDraw, RenderScaledWritesEveryPixelWhereItSaysSo) {
  std::vector<std::uint8_t> damaged = PhotoJpeg(2400, 1800);
  damaged.resize(damaged.size() * 3 / 4);  // cut off: the pieces refuse it, the whole decode fills it in
  TJPEGImage large, small, broken;
  large.LoadFromBytes(PhotoJpeg(3000, 2000));
  small.LoadFromBytes(PhotoJpeg(640, 480));
  broken.LoadFromBytes(damaged);
  TBitmap opaque = Filled(500, 400, clBlue);
  struct Case {
    const char* name;
    const TGraphic* graphic;
  };
  for (const Case& c : {Case{"large JPEG", &large}, Case{"small JPEG", &small}, Case{"damaged JPEG", &broken},
                        Case{"bitmap", &opaque}}) {
    ASSERT_TRUE(RenderScaledCovers(*c.graphic)) << c.name;
    TBitmap filled = Filled(300, 200, clRed), fresh;
    fresh.SetSizeForOverwrite(300, 200);
    ASSERT_EQ(fresh.Width(), 300) << c.name;
    ASSERT_EQ(fresh.Image().format(), filled.Image().format()) << c.name;
    std::fill_n(fresh.ScanLine(0), 300, 0x00FF00FFu);  // left as any memory might hold it
    RenderScaled(*c.graphic, filled);
    RenderScaled(*c.graphic, fresh);
    int differing = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) differing += filled.ScanLine(y)[x] != fresh.ScanLine(y)[x];
    EXPECT_EQ(differing, 0) << c.name;
  }
  TBitmap see = Filled(500, 400, clBlue);
  see.SetTransparent(true);
  EXPECT_FALSE(RenderScaledCovers(see));
  EXPECT_FALSE(RenderScaledCovers(TJPEGImage()));
  EXPECT_FALSE(RenderScaledCovers(TBitmap()));
}
