#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "platform/graphics/area_scale.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/jpeg_scan.h"
#include "platform/graphics/picture.h"
#include "tests/support/libjpeg_writer.h"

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

// The colour or grey picture encoded by libjpeg with the given sampling of the colour components
// (luma HxV blocks per MCU) and optimised Huffman tables if asked: other coders than our own.
std::vector<std::uint8_t> Encode(const std::vector<std::uint32_t>& Pixels, int W, int H, int Quality, int SampH,
                                 int SampV, bool Grey, bool Optimize) {
  return EncodeWithLibjpeg(
      W, H, 4, JCS_EXT_BGRX,
      [&](jpeg_compress_struct& c) {
        if (Grey) jpeg_set_colorspace(&c, JCS_GRAYSCALE);
        jpeg_set_quality(&c, Quality, TRUE);
        c.optimize_coding = Optimize ? TRUE : FALSE;
        if (!Grey) {
          c.comp_info[0].h_samp_factor = SampH;
          c.comp_info[0].v_samp_factor = SampV;
        }
      },
      [&](int Y) { return reinterpret_cast<const std::uint8_t*>(Pixels.data() + static_cast<std::size_t>(Y) * W); });
}

// Pixels (colour only) that differ between two decodes of the same size, by more than Tolerance
// in a channel.
int Differing(const std::vector<std::uint32_t>& A, const std::vector<std::uint32_t>& B, int Tolerance = 0) {
  if (A.size() != B.size()) return -1;
  int n = 0;
  for (std::size_t i = 0; i < A.size(); ++i) {
    bool differs = false;
    for (int shift = 0; shift < 24; shift += 8)
      differs = differs || std::abs(static_cast<int>((A[i] >> shift) & 0xFF) - static_cast<int>((B[i] >> shift) & 0xFF)) > Tolerance;
    n += differs;
  }
  return n;
}

// How far the pieces of a stream without restarts may differ from libjpeg's whole decode at
// 1/Denom: shrunk, they may be decoded by our own reader (DecodeScaledRows).
int ShrunkTolerance(int Denom) { return Denom > 1 ? kScaledRowsTolerance : 0; }

// The whole decode at 1/Denom averaged by area onto TW x TH: what the show drew of the picture
// before a picture was decoded and shrunk in one.
std::vector<std::uint32_t> WholeShrunk(const std::vector<std::uint8_t>& Bytes, int Denom, int TW, int TH) {
  int w = 0, h = 0;
  const std::vector<std::uint32_t> whole = Whole(Bytes, Denom, w, h);
  std::vector<std::uint32_t> shrunk(static_cast<std::size_t>(TW) * TH);
  if (!AreaScale(whole.data(), w, h, w * 4, shrunk.data(), TW, TH, TW * 4)) shrunk.clear();
  return shrunk;
}

// A bitmap's pixels, rows back to back.
std::vector<std::uint32_t> Pixels(TBitmap& Bitmap) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < Bitmap.Height(); ++y)
    pixels.insert(pixels.end(), Bitmap.ScanLine(y), Bitmap.ScanLine(y) + Bitmap.Width());
  return pixels;
}

// Where the coded data of a stream starts (after the scan header).
std::size_t ScanData(const std::vector<std::uint8_t>& Bytes) {
  for (std::size_t i = 2; i + 3 < Bytes.size();) {
    const std::size_t length = static_cast<std::size_t>(Bytes[i + 2]) << 8 | Bytes[i + 3];
    if (Bytes[i + 1] == 0xDA) return i + 2 + length;
    i += 2 + length;
  }
  return Bytes.size();
}

}  // namespace

// Without restarts, the rows' starts are found by reading the data in chunks side by side: for
// every sampling of the colour, grey, the coder's standard and optimised tables, sizes that end
// inside a block row, any number of pieces and chunks and every shrink, the pieces give the pixels
// of the whole decode. With the standard tables every stream can be cut.
TEST(JpegPieces, APictureWithoutRestartsDecodesInPiecesToTheSamePixels) {
  struct Case {
    const char* name;
    int w, h, quality, sampH, sampV;
    bool grey, optimize;
  };
  const Case cases[] = {{"4:2:0", 333, 277, 90, 2, 2, false, false}, {"4:2:2", 301, 250, 75, 2, 1, false, false},
                        {"4:4:0", 256, 303, 95, 1, 2, false, false}, {"4:4:4", 250, 190, 100, 1, 1, false, false},
                        {"grey", 330, 241, 85, 1, 1, true, false},   {"4:2:0 optimised", 333, 277, 90, 2, 2, false, true},
                        {"grey optimised", 330, 241, 50, 1, 1, true, true}};
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = Encode(Photo(c.w, c.h), c.w, c.h, c.quality, c.sampH, c.sampV, c.grey, c.optimize);
    for (int denom : {1, 2, 4, 8}) {
      int ww = 0, wh = 0;
      const std::vector<std::uint32_t> whole = Whole(bytes, denom, ww, wh);
      for (const auto& [pieces, chunks] : {std::pair{2, 1}, std::pair{3, 5}, std::pair{7, 16}, std::pair{64, 64}}) {
        std::vector<std::uint32_t> cut;
        int cw = 0, ch = 0;
        const bool done = DecodeJpegInPieces(bytes.data(), bytes.size(), cw, ch, cut, denom, pieces, chunks);
        const std::string where = std::string(c.name) + ", 1/" + std::to_string(denom) + ", " + std::to_string(pieces) +
                                  " pieces, " + std::to_string(chunks) + " chunks";
        if (!c.optimize) {
          EXPECT_TRUE(done) << where;
        }
        if (!done) continue;
        EXPECT_EQ(cw, ww) << where;
        EXPECT_EQ(ch, wh) << where;
        EXPECT_EQ(Differing(cut, whole, ShrunkTolerance(denom)), 0) << where;
      }
    }
  }
}

// However many chunks the data is read in, odd or even, every block row starts where one reading
// from the data's start finds it, with the same DC values; for samplings of the colour, grey,
// optimised tables and noise coded up to the last coefficient of nearly every block.
TEST(JpegPieces, RowStartsFoundInAnyNumberOfChunksAreThoseOfOneReading) {
  std::vector<std::uint32_t> noise(static_cast<std::size_t>(256) * 192);
  std::uint32_t state = 777;
  for (std::uint32_t& pixel : noise) {
    state = state * 1103515245u + 12345u;
    pixel = state >> 8;
  }
  const std::pair<const char*, std::vector<std::uint8_t>> pictures[] = {
      {"4:2:0", Encode(Photo(333, 277), 333, 277, 90, 2, 2, false, false)},
      {"4:4:4 optimised", Encode(Photo(250, 190), 250, 190, 95, 1, 1, false, true)},
      {"grey", Encode(Photo(330, 241), 330, 241, 60, 1, 1, true, false)},
      {"noise", Encode(noise, 256, 192, 100, 2, 2, false, false)}};
  for (const auto& [name, bytes] : pictures) {
    TJpegScan scan;
    std::vector<TMcuStart> one;
    ASSERT_TRUE(ReadJpegScan(bytes.data(), bytes.size(), scan) && FindRowStarts(scan, 1, one)) << name;
    ASSERT_EQ(one.size(), static_cast<std::size_t>(scan.mcuRows) + 1) << name;
    for (int chunks : {2, 3, 7, 16, 64}) {
      std::vector<TMcuStart> rows;
      ASSERT_TRUE(FindRowStarts(scan, chunks, rows)) << name << ", " << chunks << " chunks";
      ASSERT_EQ(rows.size(), one.size()) << name;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r].bit, one[r].bit) << name << ", " << chunks << " chunks, row " << r;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(rows[r].dc[c], one[r].dc[c]) << name << ", " << chunks << " chunks, row " << r;
      }
    }
  }
}

// The search read a chunk at a time on another thread, in any order, while this one waits for the
// rows one after another: each row waited for is already the one a single reading finds, and the
// search ends found. A search given up (a chunk that cannot be read) answers its waiters false.
TEST(JpegPieces, RowStartsWaitedForWhileChunksAreReadAreThoseOfOneReading) {
  const std::vector<std::uint8_t> bytes = Encode(Photo(333, 277), 333, 277, 90, 2, 2, false, false);
  TJpegScan scan;
  std::vector<TMcuStart> one;
  ASSERT_TRUE(ReadJpegScan(bytes.data(), bytes.size(), scan) && FindRowStarts(scan, 1, one));
  const auto inOrder = [](int T, int) { return T; };
  const auto reversed = [](int T, int Count) { return Count - 1 - T; };
  const auto leapfrog = [](int T, int Count) { return T * 5 % Count; };  // 5 and the counts below share no factor
  const struct {
    const char* name;
    int chunks;
    int (*order)(int T, int Count);
  } cases[] = {{"in order", 7, +inOrder}, {"reversed", 7, +reversed}, {"leapfrog", 16, +leapfrog}, {"one chunk", 1, +inOrder}};
  for (const auto& c : cases) {
    std::vector<TMcuStart> rows;
    TRowStartSearch search(scan, c.chunks, rows);
    ASSERT_EQ(search.Chunks(), c.chunks) << c.name;
    std::thread reader([&] {
      for (int t = 0; t < search.Chunks(); ++t) search.ReadChunk(c.order(t, search.Chunks()));
    });
    for (int r = 0; r <= scan.mcuRows; ++r) {
      ASSERT_TRUE(search.WaitForRows(r)) << c.name << ", row " << r;
      EXPECT_EQ(rows[static_cast<std::size_t>(r)].bit, one[static_cast<std::size_t>(r)].bit) << c.name << ", row " << r;
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(rows[static_cast<std::size_t>(r)].dc[k], one[static_cast<std::size_t>(r)].dc[k]) << c.name << ", row " << r;
    }
    reader.join();
    EXPECT_TRUE(search.Done()) << c.name;
  }
  // Given up before any chunk was read, and cut off before the picture's last row.
  std::vector<TMcuStart> rows;
  TRowStartSearch failed(scan, 4, rows);
  failed.Fail();
  EXPECT_FALSE(failed.WaitForRows(0));
  EXPECT_FALSE(failed.Done());
  TJpegScan cut = scan;
  cut.bitCount = scan.bitCount / 2;
  TRowStartSearch shortened(cut, 4, rows);
  std::thread reader([&] {
    for (int t = shortened.Chunks(); t-- > 0;) shortened.ReadChunk(t);
  });
  EXPECT_FALSE(shortened.WaitForRows(scan.mcuRows));
  reader.join();
  EXPECT_FALSE(shortened.Done());
}

// Damaged data in a stream without restarts (bits flipped at many places, a marker in the data,
// the end cut off): the pieces either refuse the stream or give the pixels of the whole decode,
// and the picture as the show decodes it is the whole decode's, damage and all.
TEST(JpegPieces, DamageWithoutRestartsIsNeverCutWrongly) {
  const int w = 2400, h = 1800;
  const std::vector<std::uint8_t> good = EncodeJpeg(Photo(w, h).data(), w, h, 90);
  const std::size_t data = ScanData(good), length = good.size() - 2 - data;
  struct Damage {
    const char* name;
    std::size_t at;  // in the coded data
    int kind;        // 0: a byte's bits flipped, 1: a restart marker put in, 2: cut off there
  };
  std::vector<Damage> damages;
  for (int i = 1; i < 8; ++i) damages.push_back({"flipped", length * static_cast<std::size_t>(i) / 8 + 17, 0});
  damages.push_back({"flipped in the last bytes", length - 3, 0});
  damages.push_back({"marker", length / 3, 1});
  damages.push_back({"cut", length / 2, 2});
  damages.push_back({"cut before the last MCU", length - 40, 2});
  int refused = 0;
  for (const Damage& d : damages) {
    std::vector<std::uint8_t> bytes = good;
    const std::size_t at = data + d.at;
    if (d.kind == 0) bytes[at] = static_cast<std::uint8_t>(bytes[at] ^ 0x5A);
    if (d.kind == 0 && bytes[at] == 0xFF) bytes[at] = 0x7F;
    if (d.kind == 0 && bytes[at - 1] == 0xFF) bytes[at - 1] = 0x7F;  // no marker made by the flip
    if (d.kind == 1) {
      bytes[at] = 0xFF;
      bytes[at + 1] = 0xD3;
    }
    if (d.kind == 2) {
      bytes.resize(at);
      bytes.push_back(0xFF);
      bytes.push_back(0xD9);
    }
    const std::string where = std::string(d.name) + " at " + std::to_string(d.at);
    for (int denom : {1, 4}) {
      int ww = 0, wh = 0;
      std::vector<std::uint32_t> whole;
      bool wholeDone = true;
      try {
        whole = Whole(bytes, denom, ww, wh);
      } catch (const EJPEG&) {
        wholeDone = false;
      }
      std::vector<std::uint32_t> cut;
      int cw = 0, ch = 0;
      if (DecodeJpegInPieces(bytes.data(), bytes.size(), cw, ch, cut, denom, 8, 16)) {
        ASSERT_TRUE(wholeDone) << where;
        EXPECT_EQ(Differing(cut, whole, ShrunkTolerance(denom)), 0) << where;
      } else {
        ++refused;
      }
      std::vector<std::uint32_t> shrunk(580 * 440);
      if (DecodeJpegShrunkInPieces(bytes.data(), bytes.size(), denom, shrunk.data(), 580, 440, 580 * 4, 8, 16)) {
        ASSERT_TRUE(wholeDone) << where;
        EXPECT_EQ(Differing(shrunk, WholeShrunk(bytes, denom, 580, 440), ShrunkTolerance(denom)), 0) << where;
      }
      if (denom != 4 || !wholeDone) continue;
      TJPEGImage jpeg;
      jpeg.LoadFromBytes(bytes);
      TBitmap shown = jpeg.DecodeCovering(600, 450);
      ASSERT_EQ(shown.Width(), ww) << where;
      ASSERT_EQ(shown.Height(), wh) << where;
      std::vector<std::uint32_t> shownPixels;
      for (int y = 0; y < wh; ++y) shownPixels.insert(shownPixels.end(), shown.ScanLine(y), shown.ScanLine(y) + ww);
      EXPECT_EQ(Differing(shownPixels, whole, ShrunkTolerance(4)), 0) << where;
      TBitmap drawn;
      drawn.SetSize(580, 440);
      RenderScaled(jpeg, drawn);
      EXPECT_EQ(Differing(Pixels(drawn), WholeShrunk(bytes, 4, 580, 440), ShrunkTolerance(4)), 0) << where;
    }
  }
  EXPECT_GT(refused, 0);
}

// A picture decoded and shrunk onto a place in one, piece by piece from only the rows each piece
// needs: for samplings of the colour and grey, restarts or none, places just below the decoded
// size and far below it, proportional or not, and any number of pieces, the pixels of the whole
// decode averaged by area, including the rows where the pieces meet; and the show's drawing of
// a large picture onto a smaller bitmap is that too.
TEST(JpegPieces, APictureShrunkInPiecesIsTheWholeDecodeAveraged) {
  struct Case {
    const char* name;
    int w, h, sampH, sampV;
    bool grey;
    int restartRows, denom, tw, th;
  };
  const Case cases[] = {{"4:2:0, 1/4 onto just below", 2400, 1800, 2, 2, false, 0, 4, 580, 440},
                        {"4:2:0, 1/2 onto far below", 1333, 777, 2, 2, false, 0, 2, 97, 61},
                        {"4:2:2, 1/1 onto a stretch", 640, 517, 2, 1, false, 0, 1, 639, 100},
                        {"4:4:0, 1/8", 1200, 1303, 1, 2, false, 0, 8, 150, 150},
                        {"grey, 1/4", 1000, 700, 1, 1, true, 0, 4, 200, 99},
                        {"4:2:0, restarts every row, 1/4", 2400, 1800, 2, 2, false, 1, 4, 580, 440},
                        {"4:2:0, restarts every third row, 1/2", 1600, 1200, 2, 2, false, 3, 2, 640, 360}};
  for (const Case& c : cases) {
    const std::vector<std::uint32_t> photo = Photo(c.w, c.h);
    const std::vector<std::uint8_t> bytes =
        c.restartRows != 0 ? EncodeJpeg(photo.data(), c.w, c.h, 90, c.restartRows)
                           : Encode(photo, c.w, c.h, 90, c.sampH, c.sampV, c.grey, false);
    const std::vector<std::uint32_t> expected = WholeShrunk(bytes, c.denom, c.tw, c.th);
    ASSERT_FALSE(expected.empty()) << c.name;
    for (const auto& [pieces, chunks] : {std::pair{2, 1}, std::pair{7, 16}, std::pair{64, 9}, std::pair{16, 256}}) {
      std::vector<std::uint32_t> shrunk(expected.size());
      const std::string where =
          std::string(c.name) + ", " + std::to_string(pieces) + " pieces, " + std::to_string(chunks) + " chunks";
      ASSERT_TRUE(DecodeJpegShrunkInPieces(bytes.data(), bytes.size(), c.denom, shrunk.data(), c.tw, c.th, c.tw * 4,
                                           pieces, chunks))
          << where;
      EXPECT_EQ(Differing(shrunk, expected, c.restartRows != 0 ? 0 : ShrunkTolerance(c.denom)), 0) << where;
    }
  }
  // A place larger than the decoded picture in one direction is not shrunk so.
  const std::vector<std::uint8_t> bytes = EncodeJpeg(Photo(800, 600).data(), 800, 600, 90);
  std::vector<std::uint32_t> shrunk(201 * 100);
  EXPECT_FALSE(DecodeJpegShrunkInPieces(bytes.data(), bytes.size(), 4, shrunk.data(), 201, 100, 201 * 4, 4, 4));

  // The show's drawing: a 4000 x 3000 picture onto 900 x 700 comes from the 1/4 decode, shrunk.
  const std::vector<std::uint8_t> large = EncodeJpeg(Photo(4000, 3000).data(), 4000, 3000, 90);
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(large);
  TBitmap target;
  target.SetSize(900, 700);
  RenderScaled(jpeg, target);
  EXPECT_EQ(Differing(Pixels(target), WholeShrunk(large, 4, 900, 700), ShrunkTolerance(4)), 0);
}

// The pieces of a shrunk decode shrink towards its end, and a target row whose source rows two
// pieces share gets the sums of both: the pixels are the same, bit for bit, whatever the number
// of pieces, up to more pieces than the picture has block rows (113 here), with our own reader
// (no restarts) and with libjpeg's pieces (restarts every row).
TEST(JpegPieces, AShrunkPictureIsTheSameBitForBitWhateverItsPieces) {
  const std::vector<std::uint32_t> photo = Photo(2400, 1800);
  for (const int restartRows : {0, 1}) {
    const std::vector<std::uint8_t> bytes = EncodeJpeg(photo.data(), 2400, 1800, 90, restartRows);
    std::vector<std::uint32_t> one(580 * 440);
    ASSERT_TRUE(DecodeJpegShrunkInPieces(bytes.data(), bytes.size(), 4, one.data(), 580, 440, 580 * 4, 1, 16));
    for (const int pieces : {2, 3, 48, 112, 113, 300}) {
      std::vector<std::uint32_t> shrunk(one.size());
      ASSERT_TRUE(DecodeJpegShrunkInPieces(bytes.data(), bytes.size(), 4, shrunk.data(), 580, 440, 580 * 4, pieces, 16))
          << restartRows << " restart rows, " << pieces << " pieces";
      EXPECT_EQ(Differing(shrunk, one, 0), 0) << restartRows << " restart rows, " << pieces << " pieces";
    }
  }
}

// Restarts every block row and every third block row, and none, at every shrink: the picture
// decoded in pieces is the whole decode, pixel for pixel with restarts (within the tolerance of our
// own reader shrunk without), including the rows where the pieces meet.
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
          if (Differing({row[x]}, {whole[static_cast<std::size_t>(y) * ww + x]}, restartRows != 0 ? 0 : ShrunkTolerance(denom)) != 0) {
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
  // A marker after the scan that the whole decode refuses: no piece holds it, but the pieces
  // refuse the stream too.
  std::vector<std::uint8_t> trailing = EncodeJpeg(photo.data(), w, h, 90, 1);
  trailing.back() = 0x2F;
  EXPECT_THROW(Whole(trailing, 4, ww, wh), EJPEG);
  std::vector<std::uint32_t> cut(600 * 450);
  EXPECT_FALSE(DecodeJpegInPieces(trailing.data(), trailing.size(), ww, wh, cut, 4, 8, 16));
  EXPECT_FALSE(DecodeJpegShrunkInPieces(trailing.data(), trailing.size(), 4, cut.data(), 580, 440, 580 * 4, 8, 16));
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

// Restart markers numbered out of turn (one repeated, one skipped, one from the round before, one
// beyond the next two) make the whole decode resync: it drops data or fills blocks with grey (or
// passes over the marker). Rows cut out at the restarts get their markers numbered afresh and would
// be decoded as if nothing were wrong, so the stream is not cut, and what is shown is the whole
// decode's.
TEST(JpegPieces, RestartsOutOfTurnAreDecodedWhole) {
  const int w = 64, h = 256;  // 16 block rows, one restart each
  const std::vector<std::uint32_t> photo = Photo(w, h);
  const std::vector<std::uint8_t> good = EncodeJpeg(photo.data(), w, h, 90, 1);
  std::vector<std::size_t> markers;
  for (std::size_t i = ScanData(good); i + 1 < good.size(); ++i)
    if (good[i] == 0xFF && good[i + 1] >= 0xD0 && good[i + 1] <= 0xD7) markers.push_back(i + 1);
  ASSERT_EQ(markers.size(), 15u);
  struct Case {
    int marker;         // which restart (0 the first)
    std::uint8_t code;  // the number it is given instead of its own
  };
  for (const Case c : {Case{1, 0xD0}, Case{1, 0xD2}, Case{6, 0xD4}, Case{9, 0xD5}}) {
    std::vector<std::uint8_t> bytes = good;
    bytes[markers[static_cast<std::size_t>(c.marker)]] = c.code;
    const std::string name = "restart " + std::to_string(c.marker) + " numbered " + std::to_string(c.code - 0xD0);
    int ww = 0, wh = 0;
    const std::vector<std::uint32_t> whole = Whole(bytes, 1, ww, wh);
    std::vector<std::uint32_t> cut;
    int cw = 0, ch = 0;
    if (DecodeJpegInPieces(bytes.data(), bytes.size(), cw, ch, cut, 1, 4, 4)) {
      EXPECT_EQ(Differing(cut, whole), 0) << name;
    }
    std::vector<std::uint32_t> shrunk(static_cast<std::size_t>(48) * 200);
    if (DecodeJpegShrunkInPieces(bytes.data(), bytes.size(), 1, shrunk.data(), 48, 200, 48 * 4, 4, 4)) {
      EXPECT_EQ(Differing(shrunk, WholeShrunk(bytes, 1, 48, 200)), 0) << name;
    }
  }
  // Numbered in turn, the same picture is still cut.
  int ww = 0, wh = 0;
  std::vector<std::uint32_t> cut;
  EXPECT_TRUE(DecodeJpegInPieces(good.data(), good.size(), ww, wh, cut, 1, 4, 4));
  std::vector<std::uint32_t> shrunk(static_cast<std::size_t>(48) * 200);
  EXPECT_TRUE(DecodeJpegShrunkInPieces(good.data(), good.size(), 1, shrunk.data(), 48, 200, 48 * 4, 4, 4));
}

// The scan's data of a large stream is searched for stuffed bytes and its end marker in parts side
// by side: the result is that of one search from the scan's start, with a stuffed 0xFF every few
// bytes so that parts begin and end between a 0xFF and its zero; a marker anywhere in the data
// (in the middle, right after a stuffed byte, a fill byte before the end) or no end marker at all
// refuses the stream.
TEST(JpegPieces, TheScanDataSearchedInPartsIsFoundAsFromItsStart) {
  const std::vector<std::uint8_t> small = EncodeJpeg(Photo(64, 48).data(), 64, 48, 90);
  const std::vector<std::uint8_t> headers(small.begin(), small.begin() + static_cast<std::ptrdiff_t>(ScanData(small)));
  // Three megabytes of data: bytes that are never 0xFF, and 0xFF with its zero every 3 to 9 bytes.
  std::vector<std::uint8_t> data;
  std::uint32_t seed = 12345;
  while (data.size() < 3u << 20) {
    seed = seed * 1103515245u + 12345u;
    const int gap = 1 + static_cast<int>((seed >> 16) % 7);
    for (int i = 0; i < gap; ++i) data.push_back(static_cast<std::uint8_t>((seed >> (i % 3 * 8)) % 0xFF));
    data.push_back(0xFF);
    data.push_back(0x00);
  }
  enum Change { kNone, kMarker, kMarkerAfterStuffed, kFillBeforeEnd, kNoEnd };
  const std::pair<const char*, Change> cases[] = {{"whole", kNone},
                                                  {"a marker in the middle", kMarker},
                                                  {"a marker after a stuffed byte", kMarkerAfterStuffed},
                                                  {"a fill byte before the end", kFillBeforeEnd},
                                                  {"no end marker", kNoEnd}};
  for (const auto& [name, change] : cases) {
    std::vector<std::uint8_t> bytes = headers;
    std::vector<std::uint8_t> body = data;
    std::size_t at = body.size() / 3;
    if (change == kMarker) {
      while (body[at] == 0xFF || body[at - 1] == 0xFF) ++at;
      body[at] = 0xFF;
      body[at + 1] = 0xD3;
    } else if (change == kMarkerAfterStuffed) {
      while (!(body[at] == 0xFF && body[at + 1] == 0x00)) ++at;
      body[at + 2] = 0xFF;
      body[at + 3] = 0xD3;
    } else if (change == kFillBeforeEnd) {
      body.push_back(0xFF);
    }
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (change != kNoEnd) {
      bytes.push_back(0xFF);
      bytes.push_back(0xD9);
    }
    // One search from the start: stuffed bytes counted without the stuffed zeros, up to the first
    // marker, which must be the end.
    std::vector<std::uint32_t> stuffed;
    std::size_t end = 0;
    bool ok = false;
    for (std::size_t i = headers.size(); i + 1 < bytes.size(); ++i) {
      if (bytes[i] != 0xFF) continue;
      if (bytes[i + 1] == 0x00) {
        stuffed.push_back(static_cast<std::uint32_t>(i - headers.size() - stuffed.size()));
        ++i;
        continue;
      }
      ok = bytes[i + 1] == 0xD9;
      end = i;
      break;
    }
    ASSERT_EQ(ok, change == kNone) << name;
    TJpegScan scan;
    ASSERT_TRUE(ReadJpegScanHeaders(bytes.data(), bytes.size(), scan)) << name;
    const bool read = ReadJpegScanData(bytes.data(), bytes.size(), scan);
    EXPECT_EQ(read, ok) << name;
    if (!read || !ok) continue;
    EXPECT_EQ(scan.scanEnd, end) << name;
    EXPECT_EQ(scan.stuffed, stuffed) << name;
    EXPECT_EQ(scan.bitCount, (end - headers.size() - stuffed.size()) * 8) << name;
  }
}

// Block rows decoded shrunk by our own reader: for the samplings and shrinks it takes, sizes that
// end inside a block and an MCU, and a stretch of rows from the middle of the picture to its end
// kept from its second decoded row on, libjpeg's scaled decode of the whole picture within the
// tolerance, and nearly all channels the same (a fault in the weights, the quantizers or the
// colour conversion would move many). What it does not take is left to libjpeg.
TEST(JpegScaledRows, BlockRowsDecodedShrunkAreLibjpegsScaledDecode) {
  struct Case {
    const char* name;
    int w, h, quality, sampH, sampV;
    bool grey, optimize;
    int denom;
  };
  const Case cases[] = {{"4:2:0, 1/4", 333, 277, 90, 2, 2, false, false, 4},
                        {"4:2:0, 1/8", 333, 277, 75, 2, 2, false, false, 8},
                        {"4:2:0 optimised, 1/4", 517, 301, 95, 2, 2, false, true, 4},
                        {"4:4:4, 1/2", 250, 190, 100, 1, 1, false, false, 2},
                        {"4:4:4, 1/4", 250, 190, 85, 1, 1, false, false, 4},
                        {"4:4:4, 1/8", 250, 190, 60, 1, 1, false, false, 8},
                        {"grey, 1/2", 330, 241, 85, 1, 1, true, false, 2},
                        {"grey, 1/4", 330, 241, 30, 1, 1, true, false, 4},
                        {"grey, 1/8", 330, 241, 95, 1, 1, true, false, 8}};
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = Encode(Photo(c.w, c.h), c.w, c.h, c.quality, c.sampH, c.sampV, c.grey, c.optimize);
    TJpegScan scan;
    std::vector<TMcuStart> rows;
    ASSERT_TRUE(ReadJpegScan(bytes.data(), bytes.size(), scan) && FindRowStarts(scan, 3, rows)) << c.name;
    ASSERT_TRUE(CanDecodeScaledRows(scan, c.denom)) << c.name;
    int ww = 0, wh = 0;
    const std::vector<std::uint32_t> whole = Whole(bytes, c.denom, ww, wh);
    const int first = scan.mcuRows / 3, rowsPerMcu = scan.mcuHeight / c.denom;
    const int keepFrom = 1, count = wh - first * rowsPerMcu - keepFrom;
    std::vector<std::uint32_t> decoded;
    ASSERT_TRUE(DecodeScaledRows(scan, rows, first, scan.mcuRows, c.denom, keepFrom, count,
                                 [&](const std::uint32_t* Rows, int Count) {
                                   decoded.insert(decoded.end(), Rows, Rows + static_cast<std::size_t>(Count) * ww);
                                 }))
        << c.name;
    const std::vector<std::uint32_t> expected(whole.begin() + static_cast<std::ptrdiff_t>(first * rowsPerMcu + keepFrom) * ww, whole.end());
    ASSERT_EQ(decoded.size(), expected.size()) << c.name;
    EXPECT_EQ(Differing(decoded, expected, kScaledRowsTolerance), 0) << c.name;
    std::size_t same = 0;
    for (std::size_t i = 0; i < decoded.size(); ++i)
      for (int shift = 0; shift < 24; shift += 8) same += ((decoded[i] ^ expected[i]) >> shift & 0xFF) == 0;
    EXPECT_GT(same, decoded.size() * 3 * 9 / 10) << c.name;
  }
  // Colour drawn up from fewer samples in one direction than the other, or more than a block's
  // worth of pixels per block, is left to libjpeg.
  for (const auto& [sampH, sampV, denom] : {std::tuple{2, 1, 4}, std::tuple{1, 2, 8}, std::tuple{2, 2, 2}, std::tuple{1, 1, 1}}) {
    const std::vector<std::uint8_t> bytes = Encode(Photo(200, 150), 200, 150, 90, sampH, sampV, false, false);
    TJpegScan scan;
    ASSERT_TRUE(ReadJpegScan(bytes.data(), bytes.size(), scan));
    EXPECT_FALSE(CanDecodeScaledRows(scan, denom)) << sampH << "x" << sampV << " at 1/" << denom;
  }
}

// Noise at the highest quality codes nearly every block up to its last coefficient, where the block
// ends without an end code and the code that follows (read in the same table lookup as the last
// one) belongs to the next block: the rows still come out as libjpeg decodes them.
TEST(JpegScaledRows, BlocksCodedUpToTheirLastCoefficient) {
  const int w = 256, h = 128;
  std::vector<std::uint32_t> noise(static_cast<std::size_t>(w) * h);
  std::uint32_t state = 12345;
  for (std::uint32_t& pixel : noise) {
    state = state * 1103515245u + 12345u;
    pixel = state >> 8;
  }
  for (const auto& [sampH, denom] : {std::pair{2, 4}, std::pair{1, 2}, std::pair{1, 4}}) {
    const std::vector<std::uint8_t> bytes = Encode(noise, w, h, 100, sampH, sampH, false, false);
    TJpegScan scan;
    std::vector<TMcuStart> rows;
    ASSERT_TRUE(ReadJpegScan(bytes.data(), bytes.size(), scan) && FindRowStarts(scan, 3, rows));
    ASSERT_TRUE(CanDecodeScaledRows(scan, denom));
    int ww = 0, wh = 0;
    const std::vector<std::uint32_t> whole = Whole(bytes, denom, ww, wh);
    std::vector<std::uint32_t> decoded;
    ASSERT_TRUE(DecodeScaledRows(scan, rows, 0, scan.mcuRows, denom, 0, wh, [&](const std::uint32_t* Rows, int Count) {
      decoded.insert(decoded.end(), Rows, Rows + static_cast<std::size_t>(Count) * ww);
    })) << sampH << " at 1/" << denom;
    ASSERT_EQ(decoded.size(), whole.size());
    EXPECT_EQ(Differing(decoded, whole, kScaledRowsTolerance), 0) << sampH << " at 1/" << denom;
  }
}

namespace {

// Block rows First..Last-1 decoded shrunk by our own reader in one call, rows back to back.
bool ScaledRows(const TJpegScan& Scan, const std::vector<TMcuStart>& Rows, int First, int Last, int Denom, int Width,
                std::vector<std::uint32_t>& Out) {
  const int height = (std::min(Last * Scan.mcuHeight, Scan.height) - First * Scan.mcuHeight + Denom - 1) / Denom;
  return DecodeScaledRows(Scan, Rows, First, Last, Denom, 0, height, [&](const std::uint32_t* Pixels, int Count) {
    Out.insert(Out.end(), Pixels, Pixels + static_cast<std::size_t>(Count) * Width);
  });
}

}  // namespace

// A stretch of block rows is read two rows side by side, the second from its start as found: its
// pixels are exactly those of the rows decoded one at a time, for stretches of odd and even length,
// colour and grey, at every shrink. Row starts that the data does not bear out (a row's start
// moved by a bit, a DC value changed) are refused rather than decoded from.
TEST(JpegScaledRows, RowsReadSideBySideAreTheRowsReadOneAtATime) {
  struct Case {
    const char* name;
    int sampH;
    bool grey;
    int denom;
  };
  const Case cases[] = {{"4:2:0, 1/4", 2, false, 4}, {"4:2:0, 1/8", 2, false, 8}, {"4:4:4, 1/2", 1, false, 2},
                        {"grey, 1/4", 1, true, 4}};
  for (const Case& c : cases) {
    const int w = 301, h = 203;
    const std::vector<std::uint8_t> bytes = Encode(Photo(w, h), w, h, 90, c.sampH, c.sampH, c.grey, false);
    TJpegScan scan;
    std::vector<TMcuStart> rows;
    ASSERT_TRUE(ReadJpegScan(bytes.data(), bytes.size(), scan) && FindRowStarts(scan, 2, rows)) << c.name;
    ASSERT_TRUE(CanDecodeScaledRows(scan, c.denom)) << c.name;
    const int width = (w + c.denom - 1) / c.denom;
    std::vector<std::uint32_t> single;
    for (int r = 0; r < scan.mcuRows; ++r) ASSERT_TRUE(ScaledRows(scan, rows, r, r + 1, c.denom, width, single)) << c.name;
    for (const auto& [first, last] : {std::pair{0, scan.mcuRows}, std::pair{1, scan.mcuRows}, std::pair{2, 5}}) {
      std::vector<std::uint32_t> together;
      ASSERT_TRUE(ScaledRows(scan, rows, first, last, c.denom, width, together)) << c.name << " " << first << ".." << last;
      const auto from = single.begin() + static_cast<std::ptrdiff_t>(first * scan.mcuHeight / c.denom) * width;
      EXPECT_TRUE(std::equal(together.begin(), together.end(), from, from + static_cast<std::ptrdiff_t>(together.size())))
          << c.name << " " << first << ".." << last;
    }
    std::vector<TMcuStart> moved = rows;
    ++moved[3].bit;
    std::vector<std::uint32_t> ignored;
    EXPECT_FALSE(ScaledRows(scan, moved, 2, 6, c.denom, width, ignored)) << c.name;
    moved = rows;
    ++moved[3].dc[0];
    EXPECT_FALSE(ScaledRows(scan, moved, 2, 6, c.denom, width, ignored)) << c.name;
  }
}
