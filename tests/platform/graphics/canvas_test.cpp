/*
 * Checks the canvas's pixel rules (edges, end points, text cells, fonts), then bitmaps and their
 * files, then JPEG pictures. Drawing goes into small bitmaps and is read back pixel by pixel. JPEG
 * data comes from the picture class itself, from headers that declare huge sizes, and from libjpeg
 * for grey and CMYK. Decoding follows need: a loaded picture knows its size from the header, and
 * its pixels are decoded at the smallest scale that covers the place they are drawn to.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <cstdio>
#include <jpeglib.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/qt_graphics.h"
#include "tests/support/libjpeg_writer.h"
#include "tests/support/media/testclip.h"
#include "platform/base/streams.h"

namespace {

// Makes an empty directory named after the running test, under TMPDIR or else /tmp. What an
// earlier run left under that name is deleted first, so the files a test finds there are its own.
std::filesystem::path TempDir(const std::string& name) {
  const char* base = std::getenv("TMPDIR");
  auto dir = std::filesystem::path(base ? base : "/tmp") /
             (name + "_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Which pixels of a row carry the colour, as a string of '#' and '.'.
std::string Row(TBitmap& b, int y, TColor color) {
  std::string s;
  for (int x = 0; x < b.Width(); ++x) s += b.Canvas().Pixel(x, y) == color ? '#' : '.';
  return s;
}

TBitmap Blank(int w, int h) {
  TBitmap b;
  // The brush comes before SetSize because a resize fills the new area with the brush colour; this
  // is what makes the bitmap black.
  b.Canvas().Brush().SetColor(clBlack);
  b.SetSize(w, h);
  return b;
}

}  // namespace

TEST(Canvas, RectanglesExcludeTheirRightAndBottomEdge) {
  TBitmap b = Blank(8, 7);
  b.Canvas().Brush().SetColor(clRed);
  // Left and top count, right and bottom do not: x 1..3, y 1..2.
  b.Canvas().FillRect(Rect(1, 1, 4, 3));
  EXPECT_EQ(Row(b, 0, clRed), "........");
  EXPECT_EQ(Row(b, 1, clRed), ".###....");
  EXPECT_EQ(Row(b, 2, clRed), ".###....");
  EXPECT_EQ(Row(b, 3, clRed), "........");

  TBitmap r = Blank(8, 7);
  r.Canvas().Pen().SetColor(clWhite);
  r.Canvas().Brush().SetColor(clBlue);
  // The outline lies inside the rectangle, x 2..6 and y 1..4, and leaves 3 x 2 pixels to the
  // brush.
  r.Canvas().Rectangle(2, 1, 7, 5);
  EXPECT_EQ(Row(r, 1, clWhite), "..#####.");
  EXPECT_EQ(Row(r, 2, clWhite), "..#...#.");
  EXPECT_EQ(Row(r, 2, clBlue), "...###..");
  EXPECT_EQ(Row(r, 4, clWhite), "..#####.");
  EXPECT_EQ(Row(r, 5, clWhite), "........");

  TBitmap f = Blank(6, 4);
  f.Canvas().Brush().SetColor(clLime);
  // The frame takes its colour from the brush, not from the pen.
  f.Canvas().FrameRect(Rect(0, 0, 4, 3));
  EXPECT_EQ(Row(f, 0, clLime), "####..");
  EXPECT_EQ(Row(f, 1, clLime), "#..#..");
  EXPECT_EQ(Row(f, 2, clLime), "####..");
}

TEST(Canvas, LinesLeaveOutTheirEndPoint) {
  TBitmap b = Blank(8, 8);
  TCanvas& c = b.Canvas();
  c.Pen().SetColor(clYellow);
  c.MoveTo(1, 1);
  // Paints x 1..4, yet the pen moves on to 5.
  c.LineTo(5, 1);
  EXPECT_EQ(Row(b, 1, clYellow), ".####...");
  EXPECT_EQ(c.PenPos(), Point(5, 1));
  c.LineTo(5, 4);  // continues from the pen position; the corner is drawn once by the second line
  EXPECT_EQ(Row(b, 1, clYellow), ".#####..");
  EXPECT_EQ(Row(b, 3, clYellow), ".....#..");
  EXPECT_EQ(Row(b, 4, clYellow), "........");
  c.MoveTo(7, 7);
  // Paints (7, 7), (6, 6) and (5, 5): the target is left out whichever way the line runs.
  c.LineTo(4, 4);  // diagonal, drawn backwards
  EXPECT_EQ(c.Pixel(7, 7), clYellow);
  EXPECT_EQ(c.Pixel(5, 5), clYellow);
  EXPECT_NE(c.Pixel(4, 4), clYellow);
}

TEST(Canvas, TextUsesFontColourAndBrushBackground) {
  TBitmap b = Blank(80, 30);
  TCanvas& c = b.Canvas();
  c.Font().SetName("Arial");
  c.Font().SetHeight(-20);
  c.Font().SetColor(clWhite);
  c.Brush().SetColor(clNavy);
  const TSize extent = c.TextExtent("HH");
  EXPECT_GT(extent.cx, 10);
  EXPECT_GE(extent.cy, 20);
  c.TextOut(2, 3, "HH");
  EXPECT_EQ(c.PenPos(), Point(2 + extent.cx, 3));
  EXPECT_EQ(c.Pixel(2, 3), clNavy);  // background of the text cell
  int white = 0;
  for (int y = 3; y < 3 + extent.cy; ++y)
    for (int x = 2; x < 2 + extent.cx; ++x) white += c.Pixel(x, y) == clWhite;
  // Counts fully white pixels; smoothed glyph edges do not match, so the limit is low.
  EXPECT_GT(white, 20);
  EXPECT_EQ(c.Pixel(2 + extent.cx + 1, 3), clBlack);  // nothing beyond the extent

  c.Brush().SetStyle(TBrushStyle::bsClear);
  c.TextOut(40, 3, "HH");
  EXPECT_EQ(c.Pixel(40, 3), clBlack);  // clear brush: background stays
}

TEST(Canvas, WindowsFontNamesDrawWithInstalledFonts) {
  struct Case {
    const char* name;
    const char* family;
  } cases[] = {{"Arial", "Liberation Sans"},
               {"Arial Narrow", "Liberation Sans Narrow"},
               {"MS Sans Serif", "Liberation Sans"},
               {"Tahoma", "DejaVu Sans"},
               {"Courier New", "Liberation Mono"},
               {"Liberation Sans Narrow", "Liberation Sans Narrow"},
               {"Liberation Mono", "Liberation Mono"}};
  for (const Case& k : cases) {
    TFont font;
    font.SetName(k.name);
    EXPECT_EQ(SubstituteFontFamily(k.name), k.family) << k.name;
    // QFontInfo names the font really in use, not the one asked for, so a font missing on the
    // machine shows here although the name mapping above was right.
    EXPECT_EQ(QFontInfo(ToQFont(font)).family().toStdString(), k.family) << k.name << " not installed";
  }
  TFont narrow, wide;
  narrow.SetName("Arial Narrow");
  wide.SetName("Arial");
  TBitmap b(1, 1);
  b.Canvas().Font() = narrow;
  const int narrowWidth = b.Canvas().TextWidth("Gaeste Heim");
  b.Canvas().Font() = wide;
  EXPECT_LT(narrowWidth, b.Canvas().TextWidth("Gaeste Heim"));
}

TEST(Font, PixelHeightAndPointSizeAt96Dpi) {
  TFont f;
  f.SetHeight(-11);
  // 11 x 72 / 96 = 8.25, rounded to 8; the other way, 24 x 96 / 72 = 32.
  EXPECT_EQ(f.Size(), 8);
  f.SetSize(24);
  EXPECT_EQ(f.Height(), -32);
  EXPECT_EQ(f.PixelSize(), 32);
  int changes = 0;
  f.OnChange = [&](TFont&) { ++changes; };
  // The size is already 24, so the handler is not called; the style change below gives the one
  // call counted.
  f.SetSize(24);
  f.SetStyle(fsBold);
  EXPECT_EQ(changes, 1);
  TFont copy(f);
  EXPECT_FALSE(copy.OnChange);  // a copy does not call the original's owner
}

TEST(Bitmap, ResizingKeepsPixelsAndFillsNewAreaWithBrush) {
  TBitmap b = Blank(4, 4);
  b.Canvas().SetPixel(3, 3, clRed);
  b.Canvas().Brush().SetColor(clBlue);
  // Grows 4 x 4 to 6 x 5: the old pixels stay in their places, and (5, 4) lies in the new area.
  b.SetSize(6, 5);
  EXPECT_EQ(b.Canvas().Pixel(3, 3), clRed);
  EXPECT_EQ(b.Canvas().Pixel(0, 0), clBlack);
  EXPECT_EQ(b.Canvas().Pixel(5, 4), clBlue);
  b.SetSize(0, 0);
  EXPECT_TRUE(b.Empty());
  b.SetSize(2, 2);  // after 0 x 0 the whole area is new
  EXPECT_EQ(b.Canvas().Pixel(0, 0), clBlue);
  // Scan lines hold blue in the lowest byte.
  b.Canvas().SetPixel(1, 0, RGB(0x12, 0x34, 0x56));
  // RGB puts red in the lowest byte, a scan line in the third; the mask drops the top byte.
  EXPECT_EQ(b.ScanLine(0)[1] & 0xFFFFFF, 0x123456u);
}

TEST(Bitmap, BmpRoundTripIsExact) {
  const auto dir = TempDir("bmp");
  TBitmap b = Blank(5, 3);
  b.Canvas().SetPixel(0, 0, RGB(1, 2, 3));
  b.Canvas().SetPixel(4, 2, RGB(250, 128, 7));
  b.SaveToFile((dir / "a.bmp").string());
  TPicture p;
  p.LoadFromFile((dir / "a.bmp").string());
  // A failed ASSERT leaves the test, so the static_cast below does not meet another class.
  ASSERT_NE(dynamic_cast<TBitmap*>(p.Graphic()), nullptr);
  auto& loaded = *static_cast<TBitmap*>(p.Graphic());
  EXPECT_EQ(loaded.Width(), 5);
  EXPECT_EQ(loaded.Canvas().Pixel(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(loaded.Canvas().Pixel(4, 2), RGB(250, 128, 7));
}

TEST(Jpeg, RoundTripThroughLibjpeg) {
  const auto dir = TempDir("jpeg");
  TBitmap b = Blank(64, 48);
  b.Canvas().Brush().SetColor(RGB(200, 40, 30));
  b.Canvas().FillRect(Rect(0, 0, 32, 48));
  b.Canvas().Brush().SetColor(RGB(20, 60, 220));
  b.Canvas().FillRect(Rect(32, 0, 64, 48));
  TJPEGImage jpeg;
  jpeg.Assign(b);
  jpeg.SetCompressionQuality(95);
  const std::string file = (dir / "Pic.JPG").string();
  jpeg.SaveToFile(file);

  std::ifstream in(file, std::ios::binary);
  unsigned char soi[2] = {};
  in.read(reinterpret_cast<char*>(soi), 2);
  EXPECT_EQ(soi[0], 0xFF);
  EXPECT_EQ(soi[1], 0xD8);

  TPicture picture;
  picture.LoadFromFile(file);  // extension in capitals still means JPEG
  auto* loaded = dynamic_cast<TJPEGImage*>(picture.Graphic());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Width(), 64);
  EXPECT_EQ(loaded->Height(), 48);
  // JPEG is lossy, so each channel may be off by up to 11.
  auto near = [](TColor a, TColor b) {
    const auto ra = ColorToRGB(a), rb = ColorToRGB(b);
    return std::abs(GetRValue(ra) - GetRValue(rb)) < 12 && std::abs(GetGValue(ra) - GetGValue(rb)) < 12 &&
           std::abs(GetBValue(ra) - GetBValue(rb)) < 12;
  };
  TBitmap drawn = Blank(64, 48);
  drawn.Canvas().Draw(0, 0, *loaded);
  // Both points lie 24 pixels from the colour edge at x = 32, where compression blurs.
  EXPECT_TRUE(near(drawn.Canvas().Pixel(8, 20), RGB(200, 40, 30)));
  EXPECT_TRUE(near(drawn.Canvas().Pixel(56, 20), RGB(20, 60, 220)));
}

TEST(Jpeg, DamagedOrForeignFilesRaiseAndKeepThePicture) {
  const auto dir = TempDir("badjpeg");
  {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(dir / "bad.jpg", std::ios::binary) << "this is not a picture";
    std::ofstream(dir / "x.gif", std::ios::binary) << "GIF89a";
  }
  TPicture picture;
  TBitmap b = Blank(3, 3);
  picture.SetGraphic(&b);
  // The error tells the stage that failed: foreign content under .jpg fails in the decoder, .gif
  // is refused as a format, and a missing file fails on opening.
  EXPECT_THROW(picture.LoadFromFile((dir / "bad.jpg").string()), EJPEG);
  EXPECT_THROW(picture.LoadFromFile((dir / "x.gif").string()), EInvalidGraphic);
  EXPECT_THROW(picture.LoadFromFile((dir / "missing.jpg").string()), EFOpenError);
  EXPECT_EQ(picture.Width(), 3);

  // A stream cut off after its header still yields a picture of the right size.
  TBitmap big = Blank(120, 120);
  // Changing colours keep the coded data long, so the cut at three quarters falls into the picture
  // data, behind the header.
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) big.Canvas().SetPixel(x, y, RGB(x * 2, y * 2, (x * y) & 0xFF));
  TJPEGImage whole;
  whole.Assign(big);
  std::vector<std::uint8_t> bytes = whole.SaveToBytes();
  bytes.resize(bytes.size() * 3 / 4);
  TJPEGImage cut;
  cut.LoadFromBytes(bytes);
  EXPECT_EQ(cut.Bitmap().Width(), 120);
}

TEST(Jpeg, SmallFileDeclaringAHugePictureCostsOnlyWhatItsPlaceNeeds) {
  // 144 million pixels declared in a few hundred bytes: decoded whole that is 576 MB.
  TJPEGImage bomb;
  bomb.LoadFromBytes(JpegDeclaringSize(12000, 12000));
  EXPECT_EQ(bomb.Width(), 12000);
  struct Case {
    int placeWidth, placeHeight, decodedWidth;
  };
  // The smallest shrink (1/8, 1/4, 1/2) that still covers the place; a larger place later
  // decodes again, larger, a smaller one keeps what is there.
  const Case cases[] = {{300, 200, 1500}, {2000, 1000, 3000}, {640, 480, 3000}};
  // One picture serves the three cases, so their order matters: 12000 / 8 = 1500 covers 300 but
  // not 2000, so 1/4 is decoded next; 640 could do with 1500 but keeps the 3000 already there.
  for (const Case& k : cases) {
    TBitmap place = Blank(k.placeWidth, k.placeHeight);
    place.Canvas().StretchDraw(Rect(0, 0, k.placeWidth, k.placeHeight), bomb);
    EXPECT_EQ(bomb.Bitmap().Width(), k.decodedWidth) << k.placeWidth;
  }

  // Beyond the pixel limit a picture is refused when loaded, before anything is allocated.
  TJPEGImage huge;
  // 65500 x 65500 is about 4.29 billion pixels, more than a signed 32-bit count holds.
  EXPECT_THROW(huge.LoadFromBytes(JpegDeclaringSize(65500, 65500)), EJPEG);
  EXPECT_TRUE(huge.Empty());
  const std::vector<uint8_t> bytes = JpegDeclaringSize(65500, 65500);
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  // The decoder called directly keeps the limit too and leaves the vector empty.
  EXPECT_THROW(DecodeJpeg(bytes.data(), bytes.size(), w, h, pixels), EJPEG);
  EXPECT_TRUE(pixels.empty());

  // An ordinary picture drawn small keeps its colours.
  TBitmap b = Blank(64, 48);
  b.Canvas().Brush().SetColor(RGB(200, 40, 30));
  b.Canvas().FillRect(Rect(0, 0, 64, 48));
  TJPEGImage source;
  source.Assign(b);
  TJPEGImage small;
  small.LoadFromBytes(source.SaveToBytes());
  TBitmap place = Blank(16, 12);
  place.Canvas().StretchDraw(Rect(0, 0, 16, 12), small);
  // 1/4 of 64 x 48 is exactly 16 x 12; 1/8 would be 8 x 6, too small.
  EXPECT_EQ(small.Bitmap().Width(), 16);
  const auto c = ColorToRGB(place.Canvas().Pixel(8, 6));
  EXPECT_NEAR(GetRValue(c), 200, 16);
  EXPECT_NEAR(GetGValue(c), 40, 16);
}

TEST(Jpeg, CoveringDecodesReadTheHeaderAndShrinkWhileDecoding) {
  const std::vector<std::uint8_t> bytes = JpegDeclaringSize(12000, 8000);
  int w = 0, h = 0;
  ASSERT_TRUE(ReadJpegSize(bytes.data(), bytes.size(), w, h));
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(12000, 8000));
  // Three bytes end before any size, and the header reader reports that instead of raising.
  EXPECT_FALSE(ReadJpegSize(bytes.data(), 3, w, h));
  TJPEGImage picture;
  picture.LoadFromBytes(bytes);
  struct Case {
    int coverWidth, coverHeight, denom;
  };
  // 1500 x 1000 at 1/8 still covers 1500 x 1000 but not 1501 wide; nothing to cover keeps it whole.
  for (const Case& c : {Case{1500, 1000, 8}, Case{1501, 1000, 4}, Case{640, 1001, 4}, Case{5000, 3000, 2},
                        Case{7000, 3000, 1}, Case{0, 0, 1}}) {
    // Both sides must be covered: for 640 x 1001, 1/8 would be wide enough but 1000 high, one row
    // short, so the answer is 4.
    EXPECT_EQ(JpegScaleCovering(12000, 8000, c.coverWidth, c.coverHeight), c.denom) << c.coverWidth;
    // Whole decodes are left out: 96 million pixels at four bytes take 384 MB.
    if (c.denom >= 2) {
      const TBitmap decoded = picture.DecodeCovering(c.coverWidth, c.coverHeight);
      EXPECT_EQ(decoded.Width(), 12000 / c.denom) << c.coverWidth;
      EXPECT_EQ(decoded.Height(), 8000 / c.denom) << c.coverWidth;
    }
  }
  std::vector<std::uint32_t> pixels;
  // The 8 is the shrink; w and h come back as the reduced size, not the declared one.
  DecodeJpeg(bytes.data(), bytes.size(), w, h, pixels, 8);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(1500, 1000));
  EXPECT_EQ(pixels.size(), 1500u * 1000);
}

namespace {

// A 16 x 8 picture of one grey level or one CMYK colour (inverted, as Adobe writes it), through
// libjpeg itself: the platform codec only writes colour pictures.
std::vector<std::uint8_t> OneToneJpeg(J_COLOR_SPACE Space, const std::vector<std::uint8_t>& Sample) {
  std::vector<std::uint8_t> row;
  for (int x = 0; x < 16; ++x) row.insert(row.end(), Sample.begin(), Sample.end());
  // The length of the sample gives the components per pixel, one for grey and four for CMYK. The
  // same row buffer serves all 8 lines.
  return EncodeWithLibjpeg(
      16, 8, static_cast<int>(Sample.size()), Space, [](jpeg_compress_struct& c) { jpeg_set_quality(&c, 95, TRUE); },
      [&](int) { return row.data(); });
}

}  // namespace

// Grey pictures are decoded straight into the caller's rows, CMYK ones through a row buffer; both
// come opaque in their colours, into a vector or into storage the caller gives.
TEST(Jpeg, GreyAndCmykPicturesDecodeOpaqueIntoEitherStorage) {
  struct Case {
    J_COLOR_SPACE space;
    std::vector<std::uint8_t> sample;
    std::uint32_t rgb;
  };
  // CMYK (255-C, 255-M, 255-Y, K) = (200, 100, 50, 255) stands for red 200, green 100, blue 50.
  const Case cases[] = {{JCS_GRAYSCALE, {90}, 0x5A5A5Au}, {JCS_CMYK, {200, 100, 50, 255}, 0xC86432u}};
  for (const Case& k : cases) {
    const std::vector<std::uint8_t> jpeg = OneToneJpeg(k.space, k.sample);
    auto expectTone = [&](const std::uint32_t* pixels, const char* where) {
      // First, last and a middle pixel: 7 x 16 + 15 = 127 ends the 16 x 8 picture.
      for (int i : {0, 7 * 16 + 15, 4 * 16 + 8}) {
        EXPECT_EQ(pixels[i] >> 24, 0xFFu) << where << " " << k.space;
        // Goes from the lowest byte up, so blue, green, red, with 4 levels allowed for JPEG loss.
        for (int ch = 0; ch < 3; ++ch)
          EXPECT_NEAR(int(pixels[i] >> (8 * ch) & 0xFF), int(k.rgb >> (8 * ch) & 0xFF), 4) << where << " " << k.space;
      }
    };
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
    DecodeJpeg(jpeg.data(), jpeg.size(), w, h, pixels);
    ASSERT_EQ(std::make_pair(w, h), std::make_pair(16, 8));
    expectTone(pixels.data(), "vector");
    std::vector<std::uint32_t> given;
    // The decoder asks for storage once it knows the size and writes through the returned pointer,
    // so the vector must not be resized until the call is over.
    DecodeJpeg(jpeg.data(), jpeg.size(), w, h,
               [&](int Width, int Height) {
                 given.assign(static_cast<std::size_t>(Width) * Height, 0);
                 return given.data();
               },
               1, true);
    ASSERT_EQ(given.size(), 16u * 8);
    expectTone(given.data(), "given, fast");
  }
  // Storage refused: the picture is refused.
  int w = 0, h = 0;
  const std::vector<std::uint8_t> grey = OneToneJpeg(JCS_GRAYSCALE, {90});
  EXPECT_THROW(DecodeJpeg(grey.data(), grey.size(), w, h, [](int, int) -> std::uint32_t* { return nullptr; }), EJPEG);
}
