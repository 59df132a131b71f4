/*
 * Builds small image files in memory, byte by byte, and uses them to check how picture sizes are
 * read and how pictures load, draw, leave out a colour and rotate. Builders in the unnamed
 * namespace return plain byte vectors. Tests that depend on a file name pass them through Write,
 * which puts them on disk, and the others hand the bytes straight to LoadFromBytes. Drawing tests
 * fill a TBitmap with a known colour, draw over it, release its canvas and only then read single
 * pixels back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/base/streams.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "ui/gdiplus/gdip_picture.h"
#include "ui/gdiplus/picture_headers.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The folder is named after the running test, so equal file names in different tests do not
// overwrite each other. It must be called from inside a test, because current_test_info() is null
// elsewhere. Without TMPDIR it falls back to /tmp, and a folder that already exists is used again.
std::filesystem::path Dir() {
  const char* base = std::getenv("TMPDIR");
  auto dir = std::filesystem::path(base ? base : "/tmp") /
             ("pictures_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  std::filesystem::create_directories(dir);
  return dir;
}

std::string Write(const std::string& name, const Bytes& data) {
  const std::string path = (Dir() / name).string();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // caller opens the path.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  return path;
}

// The vector must already reach past at + 1, since nothing here grows it. 0x1234 is stored as 34
// 12, or as 12 34 when big is set.
void Put16(Bytes& b, std::size_t at, unsigned v, bool big = false) {
  b[at + (big ? 1 : 0)] = v & 0xFF;
  b[at + (big ? 0 : 1)] = (v >> 8) & 0xFF;
}
// The big flag swaps the two halves here and the bytes of each half in Put16; both swaps are
// needed. 70000 (0x00011170) becomes 00 01 11 70 when big.
void Put32(Bytes& b, std::size_t at, std::uint32_t v, bool big = false) {
  Put16(b, at + (big ? 2 : 0), v & 0xFFFF, big);
  Put16(b, at + (big ? 0 : 2), v >> 16, big);
}

// A 24-bit BMP; rgb(x, y) with y from the top.
Bytes Bmp(int w, int h, bool topDown, const std::function<std::uint32_t(int, int)>& rgb) {
  // BMP rows are padded to a multiple of four bytes. Five pixels take 15 bytes, and (15 + 3) & ~3
  // gives 16; six take 18 and give 20.
  const int stride = (w * 3 + 3) & ~3;
  Bytes b(54 + std::size_t(stride) * h, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, std::uint32_t(b.size()));
  // Pixel data starts after the 14-byte file header and the 40-byte info header.
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, std::uint32_t(w));
  // A negative height is how a BMP says that its first stored row is the top one.
  Put32(b, 22, std::uint32_t(topDown ? -h : h));
  Put16(b, 26, 1);
  Put16(b, 28, 24);
  for (int row = 0; row < h; ++row) {
    // In a bottom-up file of height 3, stored row 0 is picture row y = 2.
    const int y = topDown ? row : h - 1 - row;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = rgb(x, y);
      std::uint8_t* p = &b[54 + std::size_t(row) * stride + std::size_t(x) * 3];
      // BMP keeps blue first, so the low byte of the 0xRRGGBB value goes out first.
      p[0] = c & 0xFF;
      p[1] = (c >> 8) & 0xFF;
      p[2] = (c >> 16) & 0xFF;
    }
  }
  return b;
}

// An uncompressed RGB TIFF in either byte order, one strip.
Bytes Tiff(int w, int h, bool big) {
  // The directory starts at 8 and takes 2 + 8 * 12 + 4 bytes; six more hold the three bit depths.
  // That puts the bit depths at 110 and the pixels at 116.
  const std::size_t entries = 8, ifd = 8, pixels = ifd + 2 + entries * 12 + 4 + 6;
  Bytes b(pixels + std::size_t(w) * h * 3, 0x80);
  b[0] = b[1] = big ? 'M' : 'I';
  Put16(b, 2, 42, big);
  Put32(b, 4, ifd, big);
  Put16(b, ifd, entries, big);
  const std::size_t bitsAt = pixels - 6;
  struct Entry {
    unsigned tag, type;
    std::uint32_t value;
  } list[entries] = {{256, 3, std::uint32_t(w)}, {257, 4, std::uint32_t(h)}, {258, 3, std::uint32_t(bitsAt)},
                     {259, 3, 1}, {262, 3, 2}, {273, 4, std::uint32_t(pixels)}, {277, 3, 3},
                     {279, 4, std::uint32_t(w * h * 3)}};
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t e = ifd + 2 + i * 12;
    Put16(b, e, list[i].tag, big);
    Put16(b, e + 2, list[i].type, big);
    // Tag 258 lists one bit depth for each of the three channels; the other entries hold a single
    // value.
    Put32(b, e + 4, list[i].tag == 258 ? 3 : 1, big);
    // Entry 258 is typed as shorts, but three of them do not fit into four bytes, so its field
    // holds a 32-bit offset. A real short must not be written that way: in big-endian order a
    // width of 7 would become 00 00 00 07, and its first two bytes read as 0.
    if (list[i].type == 3 && list[i].tag != 258)
      Put16(b, e + 8, list[i].value, big);  // a short sits in the first two bytes
    else
      Put32(b, e + 8, list[i].value, big);
  }
  Put32(b, ifd + 2 + entries * 12, 0, big);
  for (int i = 0; i < 3; ++i) Put16(b, bitsAt + 2 * i, 8, big);
  return b;
}

Bytes Jpeg(int w, int h) {
  std::vector<std::uint32_t> pixels(std::size_t(w) * h, 0x336699);
  return EncodeJpeg(pixels.data(), w, h, 50);
}

// A GIF header whose global colour table (packed byte 0x91: 12 bytes) holds a 0x2C byte.
Bytes Gif() {
  // The logical screen is 5 x 5 while the image descriptor says 33 x 22, so a reader that takes
  // the wrong pair is noticed. The table is filled with the descriptor's own marker byte, which
  // catches a search that does not skip the table.
  Bytes b = {'G', 'I', 'F', '8', '9', 'a', 5, 0, 5, 0, 0x91, 0, 0};
  Bytes table(12, 0x2C);
  b.insert(b.end(), table.begin(), table.end());
  const Bytes descriptor = {0x2C, 0, 0, 0, 0, 33, 0, 22, 0, 0, 2, 0, 0x3B};
  b.insert(b.end(), descriptor.begin(), descriptor.end());
  return b;
}

// Holds the signature and an IHDR chunk whose checksum stays zero, 33 bytes in all. That is enough
// for reading the size, but there is no image to decode.
Bytes Png(std::uint32_t w, std::uint32_t h) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  b.resize(33, 0);
  Put32(b, 16, w, true);
  Put32(b, 20, h, true);
  return b;
}

// The top byte is masked off, so comparisons look at the colour alone and not at alpha.
std::uint32_t At(TBitmap& b, int x, int y) { return b.ScanLine(y)[x] & 0xFFFFFF; }

void Clear(TBitmap& b, std::uint32_t rgb) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.ScanLine(y)[x] = 0xFF000000u | rgb;
}

}  // namespace

// The extension picks the reader, whatever its letter case: the same JPEG bytes give 640 x 480 as
// .JPEG and nothing as .dat. Damaged or cut data must give {0, 0} and must not hang.
TEST(PictureHeaders, SizesFromTheFileHeaders) {
  Bytes zeroLength = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00, 0xFF, 0xC0};  // would never move on
  // Nothing but fill bytes follows the start marker, so the scan has to stop at the end of the
  // data.
  Bytes endless = {0xFF, 0xD8, 0xFF, 0xFF, 0xFF};
  const Bytes jpeg = Jpeg(640, 480);
  struct Case {
    std::string name;
    Bytes data;
    TPictureSize size;
  } cases[] = {
      {"photo.JPEG", jpeg, {640, 480}},
      {"photo2.jpg", jpeg, {640, 480}},
      {"photo.dat", jpeg, {0, 0}},
      {"cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + 20), {0, 0}},
      {"zero.jpg", zeroLength, {0, 0}},
      {"fill.jpg", endless, {0, 0}},
      {"wide.png", Png(70000, 3), {70000, 3}},
      {"up.bmp", Bmp(5, 3, false, [](int, int) { return 0u; }), {5, 3}},
      {"down.bmp", Bmp(5, 3, true, [](int, int) { return 0u; }), {5, 3}},
      {"le.tif", Tiff(7, 4, false), {7, 4}},
      {"be.TIFF", Tiff(7, 4, true), {7, 4}},
      {"colours.gif", Gif(), {33, 22}},
      {"empty.gif", Bytes{'G', 'I', 'F'}, {0, 0}},
      {"noise.png", Bytes(40, 0x89), {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFileImageSizes(Write(c.name, c.data)), c.size) << c.name;
  // A file that cannot be opened gives the zero size too.
  EXPECT_EQ(GetFileImageSizes((Dir() / "missing.jpg").string()), TPictureSize{});
}

TEST(QvGDIPPicture, LoadsFileBytesAndSizesThemWithoutDecoding) {
  TQvGDIPPicture picture;
  int changes = 0, clears = 0;
  picture.OnChange = [&](TObject*) { ++changes; };
  picture.OnClear = [&](TObject*) { ++clears; };
  const Bytes jpeg = Jpeg(64, 48);
  picture.LoadFromFile(Write("p.jpeg", jpeg));
  EXPECT_FALSE(picture.Empty());
  EXPECT_EQ(picture.Width(), 64);
  EXPECT_EQ(picture.Height(), 48);
  EXPECT_EQ(picture.Data(), jpeg);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(clears, 1);

  TQvGDIPPicture unknown;
  // The size lookup does not know .bin, so the width stays 0 until GetImageSizes is called.
  unknown.LoadFromFile(Write("p.bin", jpeg));
  EXPECT_EQ(unknown.Width(), 0);
  EXPECT_TRUE(unknown.GetImageSizes());  // the decoder knows it
  EXPECT_EQ(unknown.Width(), 64);

  TQvGDIPPicture missing;
  missing.LoadFromFile((Dir() / "nothing.jpg").string());
  EXPECT_TRUE(missing.Empty());

  TMemoryStream empty;
  // For this class an empty stream is no load at all: the old bytes stay and OnChange does not
  // fire again.
  picture.LoadFromStream(empty);
  EXPECT_EQ(picture.Data(), jpeg);  // unchanged
  EXPECT_EQ(changes, 1);

  // TGDIPPicture behaves differently here. After an empty stream it reports that it is not empty
  // although it has no bytes, and Draw must then leave the target untouched.
  TGDIPPicture hint;
  TMemoryStream none;
  hint.LoadFromStream(none);
  EXPECT_FALSE(hint.Empty());
  EXPECT_TRUE(hint.Data().empty());
  TBitmap target(10, 10);
  Clear(target, 0x123456);
  hint.Draw(target.Canvas(), Rect(0, 0, 10, 10));
  target.Canvas().Release();
  EXPECT_EQ(At(target, 5, 5), 0x123456u);

  TQvGDIPPicture copy;
  copy.Assign(&picture);
  EXPECT_EQ(copy.Data(), jpeg);
  EXPECT_EQ(copy.Width(), 64);
  copy.Assign(static_cast<const TGraphic*>(nullptr));
  EXPECT_TRUE(copy.Empty());
  EXPECT_TRUE(copy.Data().empty());
}

TEST(QvGDIPPicture, BitmapColourKeyLeavesItsColourOut) {
  // White with a red band in the middle rows; the bottom-left pixel is white.
  const Bytes bmp = Bmp(6, 4, false, [](int, int y) { return y == 1 || y == 2 ? 0xFF0000u : 0xFFFFFFu; });
  TQvGDIPPicture picture;
  picture.LoadFromBytes(bmp);
  picture.SetTransparent(true);
  auto draw = [&](TBitmap& target) {
    // Green occurs nowhere in the picture, so a green pixel afterwards is one that drawing left
    // out.
    Clear(target, 0x00FF00);
    {
      // The inner block destroys the graphics object before the canvas it draws on is released.
      TGPGraphics g(target.Canvas());
      picture.GDIPDraw(g, Rect(0, 0, 6, 4));
    }
    target.Canvas().Release();
  };
  TBitmap target(6, 4);
  draw(target);
  EXPECT_EQ(At(target, 0, 0), 0x00FF00u);
  EXPECT_EQ(At(target, 3, 1), 0xFF0000u);
  // With tmFixed the given colour is the key instead of the picture's own white, so the two
  // results swap.
  picture.SetBitmapTransparentMode(tmFixed);
  picture.SetBitmapTransparentColor(clRed);
  draw(target);
  EXPECT_EQ(At(target, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(At(target, 3, 1), 0x00FF00u);
  // The fixed colour is still set, but without transparency it has no effect and the red band is
  // drawn.
  picture.SetTransparent(false);
  draw(target);
  EXPECT_EQ(At(target, 3, 1), 0xFF0000u);
}

TEST(QvGDIPPicture, TopDownBitmapsAndBigEndianTiffsDecode) {
  TQvGDIPPicture down;
  // Only the top row is red, so a decoder that ignored the negative height would show red at y =
  // 2.
  down.LoadFromBytes(Bmp(5, 3, true, [](int, int y) { return y == 0 ? 0xFF0000u : 0x0000FFu; }));
  EXPECT_EQ(down.Height(), 3);
  TBitmap target(5, 3);
  Clear(target, 0);
  {
    TGPGraphics g(target.Canvas());
    down.GDIPDraw(g, Rect(0, 0, 5, 3));
  }
  target.Canvas().Release();
  EXPECT_EQ(At(target, 2, 0), 0xFF0000u);
  EXPECT_EQ(At(target, 2, 2), 0x0000FFu);

  TQvGDIPPicture tiff;
  tiff.LoadFromBytes(Tiff(7, 4, true));
  EXPECT_EQ(tiff.Width(), 7);
  EXPECT_EQ(tiff.Height(), 4);
}

TEST(GDIPPicture, RotationTurnsAboutTheCornerPlusHalfThePicture) {
  // 100 x 50: left half red, right half blue.
  const Bytes bmp = Bmp(100, 50, false, [](int x, int) { return x < 50 ? 0xFF0000u : 0x0000FFu; });
  TGDIPPicture picture;
  picture.LoadFromBytes(bmp);
  picture.SetTransparentBitmap(false);
  TBitmap target(130, 100);
  auto draw = [&] {
    Clear(target, 0xFFFFFF);
    picture.Draw(target.Canvas(), Rect(10, 10, 110, 60));
    target.Canvas().Release();
  };
  draw();
  EXPECT_EQ(At(target, 40, 20), 0xFF0000u);
  EXPECT_EQ(At(target, 80, 20), 0x0000FFu);
  EXPECT_EQ(At(target, 60, 80), 0xFFFFFFu);
  // The centre is (10 + 100 / 2, 10 + 50 / 2) = (60, 35). After the turn the picture covers x from
  // 35 to 85 and reaches down to y = 85, so (60, 80) becomes blue and (100, 20) falls outside.
  picture.SetAngle(90);
  draw();
  // A quarter turn clockwise about (60, 35): the red half lies above y = 35, the blue below.
  EXPECT_EQ(At(target, 60, 20), 0xFF0000u);
  EXPECT_EQ(At(target, 60, 50), 0x0000FFu);
  EXPECT_EQ(At(target, 60, 80), 0x0000FFu);
  EXPECT_EQ(At(target, 100, 20), 0xFFFFFFu);
}
