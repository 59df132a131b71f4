/*
 * Checks the wavelet picture codec from its parts up to whole streams: symbol and value packing,
 * the transform, the stream layout, and encoding followed by decoding. Pictures are generated from
 * fixed seeds, coded by Encode and judged in one of three ways: by signal-to-noise ratio, against
 * kept reference files, or by a hash of the exact bytes and pixels. A stream must be rewound
 * before it is decoded, and decoding leaves it just behind the picture it read. Later tests also
 * reuse decoders, forge streams and decode on several threads, always against the result of a new
 * decoder working alone.
 */
#include "media/codec/vs_wavelet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/streams.h"

using namespace wavelet;

namespace {

// Pictures made here: a colour gradient with a few shapes and a little noise, or pure noise.
TVsMBitmap TestPicture(int w, int h, bool noise, unsigned seed = 7) {
  TVsMBitmap b(w, h);
  // The C++ standard fixes the number sequence of mt19937, so a seed gives the same picture
  // everywhere. The pinned hashes depend on that, and also on the number and order of the draws
  // below.
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t r, g, bl;
      if (noise) {
        r = rng() & 255;
        g = rng() & 255;
        bl = rng() & 255;
      } else {
        r = x * 255 / w;
        g = y * 255 / h;
        // Wraps at 256, which puts sharp diagonal edges into an otherwise smooth picture.
        bl = ((x + y) * 2) & 255;
        const int dx = x - w / 3, dy = y - h / 2;
        // Centre (w / 3, h / 2) and radius h / 5: at 160 x 120 this is (53,60) and 24.
        if (dx * dx + dy * dy < (h / 5) * (h / 5)) r = 230, g = 40, bl = 40;  // a disc
        if (x > w * 2 / 3 && x < w * 5 / 6 && y > h / 4 && y < h * 3 / 4) r = g = bl = 20;  // a bar
        const int n = static_cast<int>(rng() % 7) - 3;
        // The sum is unsigned, so 0 - 3 wraps; converted back to int it is -3 again, and the clamp
        // makes it 0. Blue gets no noise.
        r = std::clamp<int>(r + n, 0, 255);
        g = std::clamp<int>(g + n, 0, 255);
      }
      b.ScanLine(y)[x] = 0xFF000000u | (r << 16) | (g << 8) | bl;
    }
  return b;
}

// Peak signal-to-noise ratio in dB, higher meaning closer. Both pictures must have the same size,
// as the loops follow the first one. With greyOnly just the lowest byte of each pixel is compared.
double Psnr(const TVsMCustomBitmap& a, const TVsMCustomBitmap& b, bool greyOnly) {
  double sum = 0;
  std::size_t n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (int c = 0; c < (greyOnly ? 1 : 3); ++c) {
        const int d = static_cast<int>((a.Pixel(x, y) >> (8 * c)) & 255) - static_cast<int>((b.Pixel(x, y) >> (8 * c)) & 255);
        sum += d * d;
        ++n;
      }
  const double mse = sum / n;
  // Equal pictures would divide by zero, so they count as 99. A mean squared error of 65.025 gives
  // 10 * log10(1000) = 30 dB.
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Gives the coded bytes of one picture. The other tests that encode follow the same order: load,
// reset the parameters, set the quality, encode.
std::vector<std::uint8_t> Encode(const TVsMBitmap& picture, int quality, int depth = 24) {
  TWavelet codec;
  codec.SetBitDepth(depth);
  codec.LoadBitmap(picture);
  codec.ResetCodingParameters();
  codec.SetQuality(quality);
  TMemoryStream s;
  codec.EncodeToStream(s);
  return s.Bytes();
}

TEST(WaveletCoder, QualityTable) {
  const struct {
    int q, threshold, levels, y, u, v;
  } rows[] = {{100, 0, 0, 8, 8, 8}, {90, 2, 0, 7, 7, 7}, {75, 5, 1, 6, 6, 6},
              {50, 10, 3, 4, 4, 4}, {25, 15, 5, 3, 2, 2}, {0, 20, 7, 3, 1, 1}};
  // The rows fit a threshold of (100 - q) / 5 and (100 - q) * 7 / 100 levels, rounded down:
  // quality 75 gives 5 and 1. No picture is loaded here, so its size does not limit the levels
  // yet.
  for (const auto& r : rows) {
    TWavelet codec;
    codec.SetQuality(r.q);
    EXPECT_EQ(codec.Threshold(), r.threshold) << r.q;
    EXPECT_EQ(codec.Levels(), r.levels) << r.q;
    EXPECT_EQ(codec.ValueBitsY(), r.y) << r.q;
    EXPECT_EQ(codec.ValueBitsU(), r.u) << r.q;
    EXPECT_EQ(codec.ValueBitsV(), r.v) << r.q;
  }
}

TEST(WaveletCoder, SymbolCoding) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> ints;
    int bits;
    std::vector<std::uint8_t> symbols, values;
  };
  std::vector<std::int32_t> elevenZerosThenFive(11, 0);
  elevenZerosThenFive.push_back(5);
  // Symbol 0 is a single zero, 2 a positive and 3 a negative value whose size goes to the values.
  // Symbol 1 starts a zero run: the next symbol holds the high part of the length minus one, the
  // value its low part. Forty zeros at 3 bits show it: 3 * 8 + 7 + 1 = 32, then 6 + 1 = 7, then
  // one single zero.
  const std::vector<Case> cases = {
      {"eleven zeros and a 5: one run of 10 + 1", elevenZerosThenFive, 8, {1, 0, 2}, {10, 5}},
      {"three zeros are single symbols", {0, 0, 0, -3}, 8, {0, 0, 0, 3}, {3}},
      {"a run never covers the last coefficient", std::vector<std::int32_t>(12, 0), 8, {1, 0, 0}, {10}},
      {"a long run carries its high part in a symbol", std::vector<std::int32_t>(40, 0), 3, {1, 3, 1, 0, 0}, {7, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPlaneSymbols out;
    EncodePlaneSymbols(c.ints.data(), static_cast<int>(c.ints.size()), 1, c.bits, out);
    EXPECT_EQ(out.Symbols, c.symbols);
    EXPECT_EQ(out.Values, c.values);
    // Filled with 99 so that a zero the decoder fails to write is noticed.
    std::vector<std::int32_t> back(c.ints.size(), 99);
    DecodePlaneSymbols(out.Symbols.data(), out.Symbols.size(), out.Values.data(), out.Values.size(), c.bits,
                       static_cast<int>(c.ints.size()), 1, back.data());
    EXPECT_EQ(back, c.ints);
  }
  // A forged run that would reach the last coefficient stops the decoding; the rest stays 0.
  const std::uint8_t symbols[] = {2, 1, 0, 2};
  const std::uint8_t values[] = {4, 200, 9};
  std::vector<std::int32_t> out(8, 99);
  // After the 4, the run asks for 200 + 1 = 201 zeros where only 7 places are left. Decoding stops
  // there, and the last symbol with its value 9 is not used.
  DecodePlaneSymbols(symbols, 4, values, 3, 8, 8, 1, out.data());
  EXPECT_EQ(out, (std::vector<std::int32_t>{4, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(WaveletCoder, PackingIsLeastSignificantFirst) {
  std::vector<std::uint8_t> packed;
  PackSymbols({1, 2, 3, 0, 2}, packed);
  // Two bits per symbol, the first one lowest: 1 + 2 * 4 + 3 * 16 + 0 * 64 = 57 = 0x39. The fifth
  // symbol starts a new byte.
  EXPECT_EQ(packed, (std::vector<std::uint8_t>{0x39, 0x02}));
  PackValues({5, 3, 7}, 3, packed);  // 101 011 111 -> bits 0..8
  // 5 + 3 * 8 + 7 * 64 = 477 = 0x1DD, low byte first. The vector still held the packed symbols, so
  // packing replaces the contents and does not append.
  EXPECT_EQ(packed, (std::vector<std::uint8_t>{0xDD, 0x01}));
  std::vector<std::uint8_t> values;
  UnpackValues(packed.data(), 3, 3, values);
  EXPECT_EQ(values, (std::vector<std::uint8_t>{5, 3, 7}));
}

TEST(WaveletTransform, RoundTripAndBlending) {
  const int w = 16, h = 8;
  std::mt19937 rng(3);
  std::vector<double> plane(w * h), coeff(w * h);
  for (double& v : plane) v = 1 + rng() % 200;
  // The level argument counts from zero: 1 means that the plane is halved twice.
  WaveletForward(plane.data(), coeff.data(), w, 1, w, h);
  std::vector<double> back(w * h);
  WaveletInverse(coeff.data(), back.data(), w, 1, w, h);
  // Noise leaves no zero detail, so the inverse is exact up to rounding.
  for (int i = 0; i < w * h; ++i) EXPECT_NEAR(back[i], plane[i], 1e-9) << i;

  // Rows of four pairs with zero detail and rising low-pass values: the inner pairs blend.
  std::vector<double> row = {20, 40, 60, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<double> outRows(16);
  // The first row holds the low-pass values 20, 40, 60, 80 and all details are zero. The unblended
  // pixel pairs would be 10, 20, 30, 40, half of each value.
  WaveletInverse(row.data(), outRows.data(), 8, 0, 8, 2);
  const double* outRow = outRows.data() + 8;  // both rows alike; the second one
  EXPECT_NEAR(outRow[0], 10, 1e-9);
  EXPECT_NEAR(outRow[1], 10, 1e-9);
  EXPECT_NEAR(outRow[2], 18, 1e-9);  // 0.2 * 10 + 0.8 * 20
  EXPECT_NEAR(outRow[3], 22, 1e-9);  // 0.2 * 30 + 0.8 * 20
  // 0.2 * 20 + 0.8 * 30 = 28, and the next pixel is 0.2 * 40 + 0.8 * 30 = 32. The outer pairs have
  // a neighbour on one side only and keep 10 and 40.
  EXPECT_NEAR(outRow[4], 28, 1e-9);
  EXPECT_NEAR(outRow[5], 32, 1e-9);
  EXPECT_NEAR(outRow[6], 40, 1e-9);

  // A constant plane keeps only its low-low band.
  std::vector<double> flat(w * h, 77.0);
  std::vector<std::int32_t> ints(w * h);
  double table[kScaleEntries];
  // Input and output are the same buffer here, so the transform must also work in place.
  WaveletForward(flat.data(), flat.data(), w, 1, w, h);
  QuantizePlane(flat.data(), ints.data(), w, h, 1, 6, table);
  // The first two entries are the scales of the detail bands, which are all zero for a flat plane;
  // the third belongs to the low-low band.
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[1], 0);
  EXPECT_GT(table[2], 0);
  // Two halvings leave 16 / 4 = 4 by 8 / 4 = 2 low-low coefficients in the top left corner, and
  // only these may differ from zero.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(ints[y * w + x] != 0, x < 4 && y < 2) << x << "," << y;
}

TEST(WaveletCodec, TwoByTwoColourStreamLayout) {
  TVsMBitmap tiny(2, 2);
  tiny.ScanLine(0)[0] = 0xFF102030u;
  tiny.ScanLine(0)[1] = 0xFF405060u;
  tiny.ScanLine(1)[0] = 0xFF708090u;
  tiny.ScanLine(1)[1] = 0xFFA0B0C0u;
  const std::vector<std::uint8_t> s = Encode(tiny, 100);
  // A header of 36 bytes, then the scale tables: three planes with two doubles each, 48 bytes.
  ASSERT_GE(s.size(), 36u + 48u);
  EXPECT_EQ(std::string(s.begin(), s.begin() + 3), "HWL");
  EXPECT_EQ(s[3] | s[4] << 8, 2);
  EXPECT_EQ(s[5] | s[6] << 8, 2);
  EXPECT_EQ(s[7], 24);
  EXPECT_EQ(s[8], 0);  // one level
  std::size_t sections = 0;
  for (int p = 0; p < 3; ++p) {
    // Four bytes, lowest first. The symbol counts of the three planes stand at 9, 13 and 17, the
    // value counts at 21, 25 and 29.
    auto le32 = [&](int at) { return s[at] | s[at + 1] << 8 | s[at + 2] << 16 | s[at + 3] << 24; };
    const std::size_t symbols = le32(9 + 4 * p), values = le32(21 + 4 * p);
    EXPECT_EQ(s[33 + p], 8);
    // Four two-bit symbols share a byte and a started byte counts in full, hence the + 3. At 8
    // bits a value takes one byte.
    sections += (symbols + 3) / 4 + values;  // 8-bit values
  }
  EXPECT_EQ(s.size(), 36u + 3 * 16 + sections);
}

TEST(WaveletCodec, LevelsFollowQualityAndPictureSize) {
  const TVsMBitmap picture = TestPicture(640, 480, false);
  // Quality 0 asks for 7 levels in the quality table, but a 640 x 480 picture allows 4, so 4 is
  // what the stream records.
  for (const auto& [q, levels] : {std::pair{100, 0}, std::pair{0, 4}}) {
    TWavelet codec;
    codec.LoadBitmap(picture);
    codec.ResetCodingParameters();
    codec.SetQuality(q);
    TMemoryStream s;
    codec.EncodeToStream(s);
    EXPECT_EQ(s.Memory()[8], levels) << q;
    EXPECT_EQ(codec.MaximumLevels(), 4);
  }
}

TEST(WaveletCodec, RoundTripQualityRisesWithTheSetting) {
  struct Shot {
    const char* name;
    TVsMBitmap picture;
    int depth;
    // Lowest ratio in dB accepted at quality 75. Pure noise compresses badly, so its limit is far
    // below that of the gradients.
    double atLeastAt75;
  };
  const std::vector<Shot> shots = {
      {"colour gradient and shapes", TestPicture(160, 120, false), 24, 30},
      {"grey gradient and shapes", TestPicture(160, 120, false), 8, 30},
      {"colour noise, odd size", TestPicture(61, 47, true), 24, 12},
  };
  for (const Shot& shot : shots) {
    std::string record = shot.name;
    double last = 0;
    for (int q : {0, 25, 50, 75, 90, 100}) {
      const std::vector<std::uint8_t> bytes = Encode(shot.picture, q, shot.depth);
      TMemoryStream s;
      s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
      // Writing leaves the position at the end; without the rewind the decoder would find nothing
      // to read.
      s.SetPosition(0);
      TWavelet decoder;
      ASSERT_TRUE(decoder.DecodeFromStream(s)) << shot.name << " Q " << q;
      EXPECT_EQ(s.Position(), static_cast<std::int64_t>(bytes.size()));
      const TVsMBitmap& out = decoder.GetBitmap();
      ASSERT_EQ(out.Width(), shot.picture.Width());
      ASSERT_EQ(out.Height(), shot.picture.Height());
      // For 8-bit streams the grey result is held against the lowest byte of the colour picture.
      const double psnr = Psnr(shot.picture, out, shot.depth == 8);
      record += " Q" + std::to_string(q) + "=" + std::to_string(psnr).substr(0, 5) + "dB/" +
                std::to_string(bytes.size()) + "B";
      // Each step up in quality may lose at most 0.5 dB against the one before, so small dips pass
      // and real drops fail.
      EXPECT_GE(psnr, last - 0.5) << shot.name << " Q " << q;
      if (q == 75) {
        EXPECT_GE(psnr, shot.atLeastAt75) << shot.name;
      }
      last = psnr;
    }
    // Puts the ratios and sizes into the test report as well as on the console, where changes in
    // compression can be compared between runs.
    RecordProperty(shot.name, record);
    std::printf("%s\n", record.c_str());
  }
}

TEST(WaveletCodec, PicturesFollowOneAnotherInOneStream) {
  const TVsMBitmap first = TestPicture(64, 48, false, 1), second = TestPicture(32, 40, false, 2);
  TMemoryStream s;
  TWavelet coder;
  // One coder writes both pictures, the second smaller in width, so its settings and buffers must
  // adapt to each picture.
  for (const TVsMBitmap* p : {&first, &second}) {
    coder.LoadBitmap(*p);
    coder.ResetCodingParameters();
    coder.SetQuality(90);
    coder.EncodeToStream(s);
  }
  s.SetPosition(0);
  TWavelet decoder;
  ASSERT_TRUE(decoder.DecodeFromStream(s));
  EXPECT_EQ(decoder.GetBitmap().Width(), 64);
  EXPECT_GE(Psnr(first, decoder.GetBitmap(), false), 30);
  // Starts where the first decode stopped. This works only if that one consumed exactly its own
  // bytes.
  ASSERT_TRUE(decoder.DecodeFromStream(s));
  EXPECT_EQ(decoder.GetBitmap().Width(), 32);
  EXPECT_GE(Psnr(second, decoder.GetBitmap(), false), 30);
  EXPECT_EQ(s.Position(), s.Size());
  // At the end of the stream decoding reports failure, which lets a reader loop until false.
  EXPECT_FALSE(decoder.DecodeFromStream(s));
}

TEST(WaveletCodec, BadStreamsLeaveTheOutputAsItWas) {
  const std::vector<std::uint8_t> good = Encode(TestPicture(40, 30, false), 75);
  // Decodes a good stream first, so that there is a picture which a failed decode could damage.
  TWavelet decoder;
  {
    TMemoryStream s;
    s.WriteBuffer(good.data(), static_cast<std::int64_t>(good.size()));
    s.SetPosition(0);
    ASSERT_TRUE(decoder.DecodeFromStream(s));
  }
  // A copy and not a reference, as the decoder's own bitmap is what the bad streams might change.
  const TVsMBitmap before = decoder.GetBitmap();
  auto forged = [&](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> b = good;
    b[at] = value;
    return b;
  };
  // Writes a 16-bit field low byte first: 3001 becomes 185 and 11, since 11 * 256 + 185 = 3001.
  auto le16 = [&](std::size_t at, int value) {
    std::vector<std::uint8_t> b = good;
    b[at] = value & 255;
    b[at + 1] = value >> 8;
    return b;
  };
  // Each case breaks one thing. Bytes 12 and 28 are the top bytes of a symbol count and a value
  // count, so 0x40 there claims more than a thousand million symbols. Bytes 33 and 35 are the
  // value bits of the first and the last plane, tried just outside 1 to 8.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"shorter than a header", std::vector<std::uint8_t>(good.begin(), good.begin() + 35)},
      {"one byte short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
      {"signature", forged(0, 'X')},
      {"depth 16", forged(7, 16)},
      {"levels 17", forged(8, 17)},
      {"width 3001", le16(3, 3001)},
      {"height 0", le16(5, 0)},
      {"value bits 0", forged(33, 0)},
      {"value bits 9", forged(35, 9)},
      {"symbol count beyond the stream", forged(12, 0x40)},
      {"value count beyond the stream", forged(28, 0x7F)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream s;
    s.WriteBuffer(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()));
    s.SetPosition(0);
    EXPECT_FALSE(decoder.DecodeFromStream(s));
    // A refused stream is put back to where decoding began, so the caller can still read it in
    // another way.
    EXPECT_EQ(s.Position(), 0);
    const TVsMBitmap& after = decoder.GetBitmap();
    ASSERT_EQ(after.Width(), before.Width());
    ASSERT_EQ(after.Height(), before.Height());
    EXPECT_EQ(std::memcmp(after.Pixels(), before.Pixels(), before.GetDataSize()), 0);
  }
}

// A file that cannot be opened gives an empty vector and no error, so callers must check for that.
std::vector<std::uint8_t> ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Streams written before the encoder moved to single precision and the decoder to row-pair
// passes decode to the pictures they decoded to then (kept as binary PPM files), within one step
// per channel; and the pictures re-encoded now read back as closely as those streams did.
TEST(WaveletCodec, EarlierStreamsDecodeToTheSamePictures) {
  for (const char* name : {"colour_q75_64x48", "colour_q90_80x60", "colour_q0_128x96", "grey_q40_96x64",
                           "noise_q50_61x47"}) {
    SCOPED_TRACE(name);
    const std::string base = std::string(QV_WAVELET_VECTORS) + "/" + name;
    const std::vector<std::uint8_t> stream = ReadFile(base + ".hwl"), expected = ReadFile(base + ".ppm");
    ASSERT_FALSE(stream.empty());
    ASSERT_FALSE(expected.empty());
    TMemoryStream s;
    s.WriteBuffer(stream.data(), static_cast<std::int64_t>(stream.size()));
    s.SetPosition(0);
    TWavelet decoder;
    ASSERT_TRUE(decoder.DecodeFromStream(s));
    const TVsMBitmap& out = decoder.GetBitmap();
    // The reference must carry exactly this header, as the pixel bytes are found by its length.
    const std::string head = "P6\n" + std::to_string(out.Width()) + " " + std::to_string(out.Height()) + "\n255\n";
    // Three bytes per pixel after the header. The size is checked first because the loop below
    // indexes the file without further checks.
    ASSERT_EQ(expected.size(), head.size() + 3u * out.GetPixelCount());
    ASSERT_EQ(std::string(expected.begin(), expected.begin() + head.size()), head);
    int worst = 0;
    for (std::size_t i = 0; i < out.GetPixelCount(); ++i)
      for (int c = 0; c < 3; ++c) {
        // The shifts 16, 8 and 0 take red, green and blue, the order in which a PPM file stores
        // them.
        const int got = (out.Pixels()[i] >> (16 - 8 * c)) & 255;
        worst = std::max(worst, std::abs(got - expected[head.size() + 3 * i + c]));
      }
    EXPECT_LE(worst, 1);
  }
}

// The planes and buffers a decoder keeps from a larger or other picture change nothing: each
// stream decodes to the same pixels with a used decoder as with a fresh one.
TEST(WaveletCodec, AUsedDecoderGivesTheSamePicturesAsAFreshOne) {
  // The sizes go down and up, and noise, grey and different level counts alternate, so leftovers
  // in a used decoder have many chances to show.
  const std::vector<std::vector<std::uint8_t>> streams = {
      Encode(TestPicture(160, 120, true, 3), 90), Encode(TestPicture(64, 48, false, 4), 75),
      Encode(TestPicture(61, 47, false, 5), 50, 8), Encode(TestPicture(96, 40, false, 6), 0),
      Encode(TestPicture(33, 70, true, 7), 100)};
  // Lives across the whole loop, whereas the comparison decoder is new for every stream.
  TWavelet used;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    SCOPED_TRACE(i);
    // Returns the bitmap by value, so the result does not change with the decoder's next picture.
    // The check inside is an EXPECT because a gtest ASSERT cannot be used in a function that
    // returns a value.
    auto decode = [&](TWavelet& decoder) {
      TMemoryStream s;
      s.WriteBuffer(streams[i].data(), static_cast<std::int64_t>(streams[i].size()));
      s.SetPosition(0);
      EXPECT_TRUE(decoder.DecodeFromStream(s));
      return decoder.GetBitmap();
    };
    TWavelet fresh;
    const TVsMBitmap expected = decode(fresh), got = decode(used);
    ASSERT_EQ(got.Width(), expected.Width());
    ASSERT_EQ(got.Height(), expected.Height());
    EXPECT_EQ(std::memcmp(got.Pixels(), expected.Pixels(), expected.GetDataSize()), 0);
  }
}

}  // namespace

namespace {

// 64-bit FNV-1a: each byte is mixed in before the multiplication. Any change here, even of that
// order, makes all pinned hashes wrong. Pixels are hashed as they lie in memory, so the result
// also depends on the machine's byte order.
std::uint64_t Fnv(const void* Data, std::size_t Size) {
  std::uint64_t h = 14695981039346656037ull;
  const auto* p = static_cast<const std::uint8_t*>(Data);
  for (std::size_t i = 0; i < Size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Always 16 digits with leading zeros, as the pinned texts are compared character by character.
std::string Hex(std::uint64_t V) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(V));
  return text;
}

// The hash of the pixels a stream decodes to ("" when it does not decode).
std::string DecodedHash(const std::vector<std::uint8_t>& Stream) {
  TMemoryStream s;
  s.WriteBuffer(Stream.data(), static_cast<std::int64_t>(Stream.size()));
  s.SetPosition(0);
  TWavelet decoder;
  // The empty text differs from every pinned hash, so a stream that does not decode fails the
  // comparison.
  if (!decoder.DecodeFromStream(s)) return "";
  const TVsMBitmap& out = decoder.GetBitmap();
  // The size goes in front because equal pixel bytes could also belong to a picture of another
  // shape.
  return std::to_string(out.Width()) + "x" + std::to_string(out.Height()) + " " +
         Hex(Fnv(out.Pixels(), out.GetDataSize()));
}

}  // namespace

// Stored and exchanged streams must not change with the coder's speed work: the bytes a picture
// codes to and the pixels they decode to are pinned, bit for bit, across sizes (odd, tiny, deep
// level counts, large enough for the decoder to share its rows among threads), grey and colour,
// and qualities from 0 to 100.
TEST(WaveletCodec, StreamsAndPicturesStayBitForBit) {
  // The hashes hold for exactly these seeds, sizes and qualities. A change in TestPicture breaks
  // them just as a change in the coder does.
  const struct {
    const char* name;
    TVsMBitmap picture;
    int quality, depth;
    const char* stream;
    const char* pixels;
  } cases[] = {
      {"colour 320x240 Q75", TestPicture(320, 240, false, 11), 75, 24, "0x21111dbd8bcae3bf", "320x240 0xc2397875fcd65b3e"},
      {"colour 1024x600 Q60, rows shared among threads", TestPicture(1024, 600, false, 22), 60, 24, "0xe599972f7a4dad9e",
       "1024x600 0xbf368f640f1b2e4f"},
      {"colour 256x192 Q0, five levels", TestPicture(256, 192, false, 12), 0, 24, "0xc63cbb2a6d85fa00", "256x192 0x9ab8ffe4359bf177"},
      {"colour 150x106 Q25", TestPicture(150, 106, false, 13), 25, 24, "0x2446bff871ebb8f4", "150x106 0xca0db6c9b59dff91"},
      {"grey 150x106 Q40", TestPicture(150, 106, false, 14), 40, 8, "0x034ae2e56d881f0b", "150x106 0xedeaa6fcfd258a1e"},
      {"noise 61x47 Q50", TestPicture(61, 47, true, 15), 50, 24, "0x22cce6feb4d7443e", "61x47 0x742c980b007f2edb"},
      {"noise 33x70 Q100", TestPicture(33, 70, true, 16), 100, 24, "0x44d17ab3a0e2cca2", "33x70 0x38295f12b7c27a80"},
      {"colour 96x40 Q90", TestPicture(96, 40, false, 17), 90, 24, "0x641847ea357c5a24", "96x40 0x8cb8d4c989ac1ec8"},
      {"colour 2x2 Q75", TestPicture(2, 2, true, 18), 75, 24, "0xa80b963c12ad4fc2", "2x2 0x660dcae79fceae25"},
      {"colour 5x3 Q60", TestPicture(5, 3, true, 19), 60, 24, "0xf42eab7ba446e4d0", "5x3 0x9394e67d44ff3142"},
      {"grey 9x8 Q10", TestPicture(9, 8, true, 20), 10, 8, "0x1f7b7c057e8816f0", "9x8 0x4b2b88c210151918"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> stream = Encode(c.picture, c.quality, c.depth);
    // The stream and its pixels are checked apart: if only the second check fails, the coder gave
    // the same bytes and the decoder changed.
    EXPECT_EQ(Hex(Fnv(stream.data(), stream.size())), c.stream);
    EXPECT_EQ(DecodedHash(stream), c.pixels);
  }
}

// The kept streams of earlier versions, and streams forged with extreme scales (infinite and
// not-a-number coefficients on the way), decode to exactly the pixels they gave before.
TEST(WaveletCodec, KeptAndForgedStreamsDecodeBitForBit) {
  const struct {
    const char* name;
    const char* pixels;
  } kept[] = {{"colour_q75_64x48", "64x48 0xb2a9e87faf375066"}, {"colour_q90_80x60", "80x60 0x004aab7ba757858c"}, {"colour_q0_128x96", "128x96 0xb3c8a8780907842d"},
              {"grey_q40_96x64", "96x64 0x093b5b49fdc58aa7"},  {"noise_q50_61x47", "61x47 0x168318be8689c78d"}};
  for (const auto& k : kept) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(DecodedHash(ReadFile(std::string(QV_WAVELET_VECTORS) + "/" + k.name + ".hwl")), k.pixels);
  }
  // Scale tables start at byte 36: 3 doubles per plane for a one-level-plus-one stream (L = 1).
  const std::vector<std::uint8_t> good = Encode(TestPicture(64, 48, false, 21), 75);
  // The entry numbers below count three scales per plane, which is true only at this level count.
  ASSERT_EQ(good[8], 1);
  auto forged = [&](int Entry, double Scale) {
    std::vector<std::uint8_t> b = good;
    // Entry 4 lies at 36 + 32 = 68 and is the middle scale of the second plane; entry 6 is the
    // first scale of the third plane.
    std::memcpy(b.data() + 36 + 8 * Entry, &Scale, 8);
    return b;
  };
  const struct {
    const char* name;
    std::vector<std::uint8_t> stream;
    const char* pixels;
  } forgedCases[] = {
      {"tiny detail scale: huge details", forged(0, 1e-305), "64x48 0x948c9e896c9a764d"},
      {"tiny low-low scale: infinite low band", forged(2, 1e-308), "64x48 0x5e8f2097ebe00325"},
      {"negative scale", forged(4, -0.5), "64x48 0xc2dd9e1359034489"},
      {"not-a-number scale", forged(6, std::nan("")), "64x48 0x5e8f2097ebe00325"},
      {"huge level-one scale: vanishing details", forged(1, 1e300), "64x48 0x7b2668e9891c106c"},
  };
  for (const auto& f : forgedCases) {
    SCOPED_TRACE(f.name);
    // Extreme values must still decode, as a refusal would give the empty text. The infinite low
    // band and the not-a-number scale are expected to give the same pixels.
    EXPECT_EQ(DecodedHash(f.stream), f.pixels);
  }
}

// Decoders on several threads at once (one of them holding the worker threads, the others doing
// their rows themselves) give each stream the pixels it gives alone.
TEST(WaveletCodec, DecodersOnSeveralThreadsAtOnceGiveTheSamePictures) {
  const std::vector<std::vector<std::uint8_t>> streams = {Encode(TestPicture(640, 480, false, 31), 75),
                                                          Encode(TestPicture(1024, 600, false, 32), 60),
                                                          Encode(TestPicture(320, 240, false, 33), 40, 8),
                                                          Encode(TestPicture(480, 272, true, 34), 90)};
  std::vector<std::string> expected;
  // Worked out one by one before any thread starts, so these are the results of decoding without
  // competition.
  for (const auto& s : streams) expected.push_back(DecodedHash(s));
  // Sized before the threads start. Each thread appends only to its own inner vector, so no lock
  // is needed.
  std::vector<std::vector<std::string>> got(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      TWavelet decoder;  // one per thread, kept from picture to picture
      for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < streams.size(); ++i) {
          // Each thread starts at another stream, so different sizes are decoded at the same time:
          // thread 1 takes 1, 2, 3, 0.
          const std::vector<std::uint8_t>& stream = streams[(i + t) % streams.size()];
          TMemoryStream s;
          s.WriteBuffer(stream.data(), static_cast<std::int64_t>(stream.size()));
          s.SetPosition(0);
          const bool ok = decoder.DecodeFromStream(s);
          const TVsMBitmap& out = decoder.GetBitmap();
          got[t].push_back(ok ? std::to_string(out.Width()) + "x" + std::to_string(out.Height()) + " " +
                                    Hex(Fnv(out.Pixels(), out.GetDataSize()))
                              : "");
        }
    });
  // All threads must be finished before their results are read.
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 4; ++t)
    for (std::size_t k = 0; k < got[t].size(); ++k) {
      SCOPED_TRACE("thread " + std::to_string(t) + ", picture " + std::to_string(k));
      // Picture k of thread t is stream (k + t) modulo 4: for thread 3, picture 5, this is (1 + 3)
      // % 4 = 0.
      EXPECT_EQ(got[t][k], expected[(k % streams.size() + t) % streams.size()]);
    }
}
