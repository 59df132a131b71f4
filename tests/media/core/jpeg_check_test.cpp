/*
 * Checks how JPEG pictures are validated, counted and cut out of a byte stream, and how decoded
 * bitmaps are rotated and adjusted. Small flat pictures are encoded on the spot, then damaged,
 * joined or wrapped in noise, so each expected offset follows from the sizes of the parts. The
 * integrity check judges one picture, the frame counter carries its state from block to block, and
 * the cutter reports how much of an accumulated buffer is used up. The last tests work on pixels,
 * where exact values can be stated.
 */
#include "media/core/vs_jpeg_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/core/vs_image_wrapper.h"
#include "platform/base/streams.h"
#include "platform/graphics/jpeg.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes SolidJpeg(std::uint32_t Rgb, int W = 32, int H = 16, int Quality = 90) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(W) * H, Rgb);
  return EncodeJpeg(pixels.data(), W, H, Quality);
}

// Compares raw byte pairs without following segment lengths, so it gives the first match even
// inside a payload. The tests use it for the quantisation table, which stands near the front.
std::size_t FindMarker(const Bytes& J, std::uint8_t Marker) {
  for (std::size_t i = 0; i + 1 < J.size(); ++i)
    if (J[i] == 0xFF && J[i + 1] == Marker) return i;
  return std::string::npos;
}

Bytes Cat(std::initializer_list<Bytes> Parts) {
  Bytes all;
  for (const Bytes& p : Parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// An APP1 segment whose payload holds a whole small JPEG (a thumbnail with its own markers).
Bytes WithThumbnail(const Bytes& Jpeg, const Bytes& Thumb) {
  Bytes app1 = {0xFF, 0xE1, 0, 0};
  // A segment length counts its own two bytes but not the marker, and is stored high byte first.
  // It has 16 bits, so the thumbnail must stay small.
  const std::size_t len = Thumb.size() + 2;
  app1[2] = static_cast<std::uint8_t>(len >> 8);
  app1[3] = static_cast<std::uint8_t>(len);
  app1.insert(app1.end(), Thumb.begin(), Thumb.end());
  Bytes out = Jpeg;
  // Application segments belong directly behind the two-byte start marker.
  out.insert(out.begin() + 2, app1.begin(), app1.end());
  return out;
}

// The outputs are optional here, so that table-driven cases can ask for the verdict alone.
bool Check(const Bytes& B, TVsJpegIntegrity Mode, std::int64_t* Start = nullptr, std::int64_t* Length = nullptr) {
  std::int64_t s = 0, l = 0;
  const bool ok = CheckJpegIntegrity(B.data(), B.size(), s, l, Mode);
  if (Start) *Start = s;
  if (Length) *Length = l;
  return ok;
}

}  // namespace

TEST(JpegCheck, MarkerWalkInBothModes) {
  const Bytes good = SolidJpeg(0x336699);
  // The last two bytes are the end marker FF D9.
  Bytes truncated(good.begin(), good.end() - 2);
  Bytes secondFrame = good;  // a frame header after the scan
  // Inserted just before the end marker. The length 4 covers itself and two payload bytes, so the
  // segment is well formed and only its place is wrong.
  secondFrame.insert(secondFrame.end() - 2, {0xFF, 0xC0, 0x00, 0x04, 0x08, 0x00});
  Bytes dqtFF = good;  // FF and a non-zero byte inside the quantisation table
  const std::size_t dqt = FindMarker(dqtFF, 0xDB);
  ASSERT_NE(dqt, std::string::npos);
  // Marker and length take four bytes and the table id one, so offsets 10 and 11 fall on table
  // values.
  dqtFF[dqt + 10] = 0xFF;
  dqtFF[dqt + 11] = 0x07;
  // Keeps everything up to and including the two length bytes; the high one then becomes 0x7F,
  // which claims more than 32000 bytes where none follow.
  Bytes lengthPastEnd(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(FindMarker(good, 0xDB) + 4));
  lengthPastEnd[lengthPastEnd.size() - 2] = 0x7F;  // DQT length far beyond the end
  Bytes zeroLength = good;
  // The length includes its own two bytes, so anything below 2 is impossible, and a walk that
  // trusted 0 would not get past the segment.
  zeroLength[FindMarker(good, 0xDB) + 2] = 0;
  zeroLength[FindMarker(good, 0xDB) + 3] = 0;
  const Bytes thumb = WithThumbnail(good, SolidJpeg(0xFF0000, 8, 8));
  Bytes oddOffset = Cat({{0x00, 0x11, 0x22}, good});  // the picture starts at an odd offset

  // The modes differ only for marker-like bytes inside a segment payload: the fast one accepts
  // them, the full one does not. The full mode therefore also refuses an intact picture that
  // carries a thumbnail.
  struct Case {
    const char* name;
    const Bytes& bytes;
    bool fast, full;
  } cases[] = {
      {"complete", good, true, true},
      {"cut before its end marker", truncated, false, false},
      {"second frame header after the scan", secondFrame, false, false},
      {"FF 07 in the quantisation table", dqtFF, true, false},
      {"thumbnail inside an application segment", thumb, true, false},
      {"segment length past the end", lengthPastEnd, false, false},
      {"segment length below two", zeroLength, false, false},
      {"start at an odd offset", oddOffset, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Check(c.bytes, vsjiFast), c.fast);
    EXPECT_EQ(Check(c.bytes, vsjiFull), c.full);
    // With vsjiNone the answer is false even for a complete picture, so false doesn't always mean
    // damage.
    EXPECT_FALSE(Check(c.bytes, vsjiNone));
  }
  std::int64_t start = -1, length = -1;
  ASSERT_TRUE(Check(oddOffset, vsjiFull, &start, &length));
  EXPECT_EQ(start, 3);
  EXPECT_EQ(length, static_cast<std::int64_t>(good.size()));
  EXPECT_FALSE(Check(Bytes{0x12, 0x34, 0x56}, vsjiFast));
  EXPECT_FALSE(Check(Bytes{}, vsjiFull));

  // Over a stream: the position where the picture starts counts from the stream's start.
  TMemoryStream s;
  s.WriteBuffer(oddOffset.data(), static_cast<std::int64_t>(oddOffset.size()));
  // Starting at 1 shows that the reported start is not relative to the position at the call: it is
  // 3, not 2. Afterwards the stream stands right behind the picture, ready for the next read.
  s.SetPosition(1);
  ASSERT_TRUE(CheckJpegIntegrity(s, start, length, vsjiFast));
  EXPECT_EQ(start, 3);
  EXPECT_EQ(s.Position(), 3 + static_cast<std::int64_t>(good.size()));
}

TEST(JpegCheck, FrameCountCarriesMarkersAcrossBlocks) {
  const Bytes a = SolidJpeg(0x112233), b = SolidJpeg(0x445566);
  const Bytes stream = Cat({a, {0x0D, 0x0A}, b});
  // The splits fall inside the first start marker, right after it, inside the first end marker,
  // between the pictures and at the very end, where the second block is empty. The three state
  // variables must join the halves, so the total is 2 each time.
  for (std::size_t split : {std::size_t(1), std::size_t(2), a.size() - 1, a.size(), stream.size()}) {
    SCOPED_TRACE(split);
    std::uint8_t last = 0;
    bool seeking = true, inPicture = false;
    int n = CountMJPEGFrames(stream.data(), split, last, seeking, inPicture);
    n += CountMJPEGFrames(stream.data() + split, stream.size() - split, last, seeking, inPicture);
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(inPicture);
  }
  // An empty block must leave the remembered byte alone, or a marker whose FF ended the block
  // before would be lost.
  std::uint8_t last = 0xFF;
  bool seeking = true, inPicture = false;
  EXPECT_EQ(CountMJPEGFrames(nullptr, 0, last, seeking, inPicture), 0);
  EXPECT_EQ(last, 0xFF);
}

TEST(JpegCheck, CutterTakesTheNewestCompletePicture) {
  const Bytes a = SolidJpeg(0x0000FF), b = SolidJpeg(0x00FF00), c = SolidJpeg(0xFF0000);
  const Bytes thumbA = WithThumbnail(a, SolidJpeg(0x777777, 8, 8));
  // Consumed is the number of bytes the caller may discard. It is 0 while a started picture still
  // waits for its end, and it stops at the end of a complete picture so that the beginning of the
  // next one stays in the buffer.
  struct Case {
    const char* name;
    Bytes data;
    bool found;
    std::size_t start, length, consumed;
  } cases[] = {
      {"nothing complete yet", Bytes(a.begin(), a.end() - 1), false, 0, 0, 0},
      {"one picture after noise", Cat({{1, 2, 3}, a}), true, 3, a.size(), 3 + a.size()},
      {"three pictures: the newest", Cat({a, b, c}), true, a.size() + b.size(), c.size(), a.size() + b.size() + c.size()},
      {"doubled end marker dropped", Cat({a, {0xFF, 0xD9}}), true, 0, a.size(), a.size() + 2},
      {"a picture and the start of the next", Cat({a, Bytes(b.begin(), b.begin() + 40)}), true, 0, a.size(), a.size()},
      {"thumbnail does not cut the picture", Cat({b, thumbA}), true, b.size(), thumbA.size(), b.size() + thumbA.size()},
      {"end marker without start", Bytes{9, 9, 0xFF, 0xD9, 7}, false, 0, 0, 4},
      // Marker bytes without their FF around the real markers: searched from the back, they
      // must not be taken for markers, nor hide the ones before them.
      {"stray D8 and D9 bytes after the picture", Cat({{0xD8, 0xD9}, a, {0xD9, 0xD8, 0xD9}}), true, 2, a.size(),
       2 + a.size()},
      {"end marker at the front is not a picture's end", Cat({{0xFF, 0xD9}, Bytes(b.begin(), b.end() - 2)}), false, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const TVsJpegCut cut = FindNewestJpeg(k.data.data(), k.data.size());
    EXPECT_EQ(cut.Found, k.found);
    // Start and Length have no meaning unless a picture was found; the zeros in those cases are
    // fillers.
    if (k.found) {
      EXPECT_EQ(cut.Start, k.start);
      EXPECT_EQ(cut.Length, k.length);
    }
    EXPECT_EQ(cut.Consumed, k.consumed);
  }
  // A start marker never followed by an end marker is given up at the cap.
  Bytes endless(VS_MAX_ACCUMULATED, 0x55);
  endless[0] = 0xFF;
  endless[1] = 0xD8;
  EXPECT_EQ(FindNewestJpeg(endless.data(), endless.size()).Consumed, endless.size());
}

TEST(JpegCheck, MjpegPartIsHeaderThenJpeg) {
  EXPECT_EQ(MJPEGPartHeader(1234), "--myboundary\r\nContent-length: 1234\r\nContent-type: image/jpeg\r\n\r\n");
  TVsMBitmap picture(24, 16);
  picture.Fill(0x40);
  TMemoryStream file;
  WriteMJPEGFrame(file, picture);
  WriteMJPEGFrame(file, picture);  // parts back to back
  const std::string all(reinterpret_cast<const char*>(file.Memory()), static_cast<std::size_t>(file.Size()));
  ASSERT_EQ(all.rfind("--myboundary\r\nContent-length: ", 0), 0u);
  // The boundary line takes 14 bytes and "Content-length: " another 16, so the digits begin at 30.
  const std::size_t digits = 30, crlf = all.find("\r\n", digits);
  const std::size_t length = std::stoul(all.substr(digits, crlf - digits));
  const std::size_t body = crlf + std::string("\r\nContent-type: image/jpeg\r\n\r\n").size();
  EXPECT_EQ(all.substr(crlf, body - crlf), "\r\nContent-type: image/jpeg\r\n\r\n");
  // Two equal parts fill the file exactly: nothing is written between or after them.
  ASSERT_EQ(all.size(), 2 * (body + length));
  const std::uint8_t* jpeg = file.Memory() + body;
  std::int64_t s = 0, l = 0;
  EXPECT_TRUE(CheckJpegIntegrity(jpeg, length, s, l, vsjiFull));
  EXPECT_EQ(static_cast<std::size_t>(l), length);
  TVsImageWrapper w;
  TMemoryStream in;
  in.WriteBuffer(jpeg, static_cast<std::int64_t>(length));
  // Writing leaves the position at the end, so the stream is rewound before decoding.
  in.SetPosition(0);
  ASSERT_TRUE(w.Decode(in, 0));
  EXPECT_EQ(w.GetBitmap().Width(), 24);
  // JPEG is lossy, hence the tolerance of 3 on the grey value.
  EXPECT_NEAR(static_cast<int>(w.GetBitmap().Pixel(5, 5) & 0xFF), 0x40, 3);
}

TEST(JpegCheck, RotationsMoveCornersAndRoundTrip) {
  // 3 x 2: pixel value = 10 * row + column.
  TVsMBitmap b(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) b.ScanLine(y)[x] = 0xFF000000u | std::uint32_t(10 * y + x);
  auto at = [](const TVsMBitmap& m, int x, int y) { return int(m.Pixel(x, y) & 0xFF); };
  // Three corners fix both the turn and the direction: a quarter turn swaps width and height, and
  // a mirrored result would put at least one corner wrong.
  struct Case {
    TVsRotation r;
    int w, h;
    int topLeft, topRight, bottomLeft;
  } cases[] = {
      {vsrNone, 3, 2, 0, 2, 10},
      {vsr90, 2, 3, 10, 0, 12},   // clockwise: the old bottom-left comes to the top-left
      {vsr180, 3, 2, 12, 10, 2},
      {vsr270, 2, 3, 2, 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    // Rotation works in place and can change the size, so each case starts from a fresh copy.
    TVsMBitmap m(b);
    RotatePixelBuffer(m, c.r);
    ASSERT_EQ(m.Width(), c.w);
    ASSERT_EQ(m.Height(), c.h);
    EXPECT_EQ(at(m, 0, 0), c.topLeft);
    EXPECT_EQ(at(m, c.w - 1, 0), c.topRight);
    EXPECT_EQ(at(m, 0, c.h - 1), c.bottomLeft);
  }
  // Opposite quarter turns must cancel. All six pixels are compared here, which also covers the
  // inner ones that the corner checks leave out.
  TVsMBitmap m(b);
  RotatePixelBuffer90(m);
  RotatePixelBuffer270(m);
  EXPECT_EQ(m.Width(), 3);
  EXPECT_EQ(std::vector<std::uint32_t>(m.Pixels(), m.Pixels() + 6), std::vector<std::uint32_t>(b.Pixels(), b.Pixels() + 6));
}

TEST(JpegCheck, BrightnessContrastTable) {
  std::array<std::uint8_t, 256> t{};
  // 128 is neutral for both settings. Contrast acts around the middle grey: at 192 the value 160
  // lies 32 above 128 and ends 64 above it, at 192, while contrast 0 pulls 10 up to 128. Results
  // are clamped to 0 to 255, so 5 + 253 gives 255.
  struct Case {
    int br, ct, in, out;
  } cases[] = {
      {128, 128, 0, 0},     {128, 128, 77, 77},   {128, 128, 255, 255},  // identity
      {128, 256, 127, 0},   {128, 256, 128, 255},                         // threshold
      {255, 128, 0, 253},   {255, 128, 5, 255},                           // +253 before clamping
      {0, 128, 255, 0},     {128, 0, 10, 128},    {128, 192, 160, 192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.br << "/" << c.ct << " at " << c.in);
    BuildBrightnessContrastTable(t, c.br, c.ct);
    EXPECT_EQ(t[static_cast<std::size_t>(c.in)], c.out);
  }
  TVsMBitmap b(2, 1);
  b.ScanLine(0)[0] = 0x12C8C805u;  // alpha 0x12 stays
  b.ScanLine(0)[1] = 0xFF7F8081u;
  // These settings are the threshold case, applied to each colour byte on its own: C8, C8, 05
  // become FF, FF, 00, and 7F, 80, 81 become 00, FF, FF.
  AdjustBrightnessContrast(b, 128, 256);
  EXPECT_EQ(b.Pixel(0, 0), 0x12FFFF00u);
  EXPECT_EQ(b.Pixel(1, 0), 0xFF00FFFFu);
}
