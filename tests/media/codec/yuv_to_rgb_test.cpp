#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "media/codec/vs_yuv_to_rgb.h"

namespace {

// The colour equations in exact decimal arithmetic, rounded half to even.
int RoundHalfEven(long long Numerator, long long Denominator) {
  long long q = Numerator / Denominator;
  long long r = Numerator % Denominator;
  if (r < 0) {
    r += Denominator;
    --q;
  }
  if (2 * r > Denominator || (2 * r == Denominator && (q & 1))) ++q;
  return int(q);
}
int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
std::uint32_t Reference(int Y, int U, int V) {
  const long long u = U - 128, v = V - 128;
  const int b = Clamp(RoundHalfEven(Y * 1000LL + 1779 * u, 1000));
  const int g = Clamp(RoundHalfEven(Y * 10000LL - 3455 * u - 7169 * v, 10000));
  const int r = Clamp(RoundHalfEven(Y * 10000LL + 14075 * v, 10000));
  return std::uint32_t(b | (g << 8) | (r << 16));
}
std::uint32_t Bgr(int b, int g, int r) { return std::uint32_t(b | (g << 8) | (r << 16)); }

}  // namespace

TEST(YuvToRgb, KnownValues) {
  struct Case {
    int y, u, v;
    std::uint32_t expected;
  } cases[] = {
      {16, 128, 128, Bgr(16, 16, 16)},      // video black
      {235, 128, 128, Bgr(235, 235, 235)},  // video white
      {255, 255, 255, Bgr(255, 120, 255)},  // blue and red clamp high
      {0, 0, 0, Bgr(0, 136, 0)},            // blue and red clamp low
      {128, 128, 128, Bgr(128, 128, 128)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(YuvToRgbPixel(std::uint8_t(c.y), std::uint8_t(c.u), std::uint8_t(c.v)), c.expected)
        << c.y << "," << c.u << "," << c.v;
}

// Every Y, U, V against the exact equations: the fixed-point path must not drift by one
// anywhere, including the chroma pairs whose green term ends exactly on a half.
TEST(YuvToRgb, EveryValueMatchesTheExactEquations) {
  int mismatches = 0;
  for (int u = 0; u < 256; ++u)
    for (int v = 0; v < 256; ++v)
      for (int y = 0; y < 256; ++y)
        if (YuvToRgbPixel(std::uint8_t(y), std::uint8_t(u), std::uint8_t(v)) != Reference(y, u, v) && ++mismatches < 5)
          ADD_FAILURE() << y << "," << u << "," << v;
  EXPECT_EQ(mismatches, 0);
}

TEST(YuvToRgb, PackedLayoutsShareTheirGroupsChroma) {
  // 4 x 2 frame: two groups a row; each group has its own chroma.
  const int W = 4, H = 2;
  const std::uint8_t Y[8] = {10, 60, 110, 160, 200, 220, 240, 250};
  const std::uint8_t U[4] = {40, 200, 128, 90};
  const std::uint8_t V[4] = {220, 30, 128, 170};
  std::vector<std::uint8_t> yuy2, uyvy, yvyu;
  for (int g = 0; g < 4; ++g) {
    const std::uint8_t y0 = Y[2 * g], y1 = Y[2 * g + 1];
    yuy2.insert(yuy2.end(), {y0, U[g], y1, V[g]});
    uyvy.insert(uyvy.end(), {U[g], y0, V[g], y1});
    yvyu.insert(yvyu.end(), {y0, V[g], y1, U[g]});
  }
  ASSERT_EQ(yuy2.size(), YuvFrameSize(TVsYuvLayout::YUY2, W, H));
  std::vector<std::uint32_t> expected(8);
  for (int i = 0; i < 8; ++i) expected[i] = Reference(Y[i], U[i / 2], V[i / 2]);
  struct Layout {
    const char* name;
    void (*convert)(const std::uint8_t*, std::uint32_t*, int, int);
    const std::vector<std::uint8_t>& frame;
  } layouts[] = {{"YUY2", ConvertYUY2, yuy2}, {"UYVY", ConvertUYVY, uyvy}, {"YVYU", ConvertYVYU, yvyu}};
  for (const Layout& l : layouts) {
    std::vector<std::uint32_t> out(8, 0xDEADBEEF);
    l.convert(l.frame.data(), out.data(), H, W);
    EXPECT_EQ(out, expected) << l.name;
  }
}

TEST(YuvToRgb, PlanarLayoutsTakeChromaAtHalfResolution) {
  // 4 x 4: chroma 2 x 2, each sample shared by a 2 x 2 block of pixels.
  const int W = 4, H = 4;
  std::vector<std::uint8_t> luma(16);
  for (int i = 0; i < 16; ++i) luma[i] = std::uint8_t(20 + 13 * i);
  const std::uint8_t U[4] = {30, 90, 160, 230};
  const std::uint8_t V[4] = {200, 140, 70, 10};
  std::vector<std::uint32_t> expected(16);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) expected[y * W + x] = Reference(luma[y * W + x], U[(y / 2) * 2 + x / 2], V[(y / 2) * 2 + x / 2]);

  std::vector<std::uint8_t> i420 = luma, yv12 = luma, nv12 = luma;
  i420.insert(i420.end(), U, U + 4);
  i420.insert(i420.end(), V, V + 4);
  yv12.insert(yv12.end(), V, V + 4);
  yv12.insert(yv12.end(), U, U + 4);
  for (int row = 0; row < 2; ++row)  // interleaved pairs, row stride W
    for (int k = 0; k < 2; ++k) nv12.insert(nv12.end(), {U[row * 2 + k], V[row * 2 + k]});
  ASSERT_EQ(i420.size(), YuvFrameSize(TVsYuvLayout::I420, W, H));
  ASSERT_EQ(nv12.size(), YuvFrameSize(TVsYuvLayout::NV12, W, H));

  struct Layout {
    const char* name;
    void (*convert)(const std::uint8_t*, std::uint32_t*, int, int);
    const std::vector<std::uint8_t>& frame;
  } layouts[] = {{"I420", ConvertI420, i420}, {"YV12", ConvertYV12, yv12}, {"NV12", ConvertNV12, nv12}};
  for (const Layout& l : layouts) {
    std::vector<std::uint32_t> out(16, 0xDEADBEEF);
    l.convert(l.frame.data(), out.data(), H, W);
    EXPECT_EQ(out, expected) << l.name;
  }
}

// The planar converters compute their chroma terms on a road of their own (eight samples at a
// time where the processor allows): every U, V pair with every Y, through planes of U and V and
// through interleaved pairs, in a frame of odd size whose chroma rows do not divide into eights.
TEST(YuvToRgb, PlanarConvertersMatchTheExactEquationsForEveryValue) {
  const int CW = 259, CH = 256, W = 2 * CW + 1, H = 2 * CH + 1;
  const auto chromaU = [](int Col) { return std::uint8_t(Col % 256); };
  const auto chromaV = [](int Row) { return std::uint8_t(Row); };
  const std::size_t area = std::size_t(W) * H;
  std::vector<std::uint8_t> i420(YuvFrameSize(TVsYuvLayout::I420, W, H)), nv12(YuvFrameSize(TVsYuvLayout::NV12, W, H));
  for (int row = 0; row < CH; ++row)
    for (int col = 0; col < CW; ++col) {
      i420[area + std::size_t(row) * CW + col] = chromaU(col);
      i420[area + area / 4 + std::size_t(row) * CW + col] = chromaV(row);  // V at W H + (W H) div 4
      nv12[area + std::size_t(row) * W + 2 * col] = chromaU(col);
      nv12[area + std::size_t(row) * W + 2 * col + 1] = chromaV(row);
    }
  std::vector<std::uint32_t> out(area);
  int mismatches = 0;
  for (int pass = 0; pass < 64; ++pass) {  // each 2 x 2 block takes Y 4 pass .. 4 pass + 3
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) i420[std::size_t(y) * W + x] = nv12[std::size_t(y) * W + x] = std::uint8_t(4 * pass + 2 * (y % 2) + x % 2);
    struct Layout {
      const char* name;
      void (*convert)(const std::uint8_t*, std::uint32_t*, int, int);
      const std::vector<std::uint8_t>* frame;
    };
    for (const auto& [name, convert, frame] : {Layout{"I420", ConvertI420, &i420}, Layout{"NV12", ConvertNV12, &nv12}}) {
      convert(frame->data(), out.data(), H, W);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const int Y = (*frame)[std::size_t(y) * W + x];
          const std::uint32_t expected = Reference(Y, chromaU(std::min(x / 2, CW - 1)), chromaV(std::min(y / 2, CH - 1)));
          if (out[std::size_t(y) * W + x] != expected && ++mismatches < 5)
            ADD_FAILURE() << name << " at " << x << "," << y << " Y " << Y << std::hex << " got " << out[std::size_t(y) * W + x] << " want " << expected;
        }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Frames of odd size stay inside their frame size: every converter is run on a buffer of
// exactly YuvFrameSize bytes (AddressSanitizer builds catch an over-read) and a one-pixel-wide
// planar frame comes out grey.
TEST(YuvToRgb, OddSizesStayInsideTheFrame) {
  struct Case {
    TVsYuvLayout layout;
    void (*convert)(const std::uint8_t*, std::uint32_t*, int, int);
  } cases[] = {{TVsYuvLayout::I420, ConvertI420}, {TVsYuvLayout::YV12, ConvertYV12}, {TVsYuvLayout::NV12, ConvertNV12},
               {TVsYuvLayout::YUY2, ConvertYUY2}, {TVsYuvLayout::UYVY, ConvertUYVY}, {TVsYuvLayout::YVYU, ConvertYVYU}};
  const int sizes[][2] = {{1, 1}, {1, 5}, {5, 1}, {3, 3}, {7, 5}};
  for (const Case& c : cases)
    for (const auto& s : sizes) {
      const int W = s[0], H = s[1];
      std::vector<std::uint8_t> frame(YuvFrameSize(c.layout, W, H), 100);
      std::vector<std::uint32_t> out(std::size_t(W) * H, 0);
      c.convert(frame.data(), out.data(), H, W);
    }
  std::vector<std::uint8_t> column(YuvFrameSize(TVsYuvLayout::I420, 1, 4), 0);  // Y 0, no chroma samples
  for (int i = 0; i < 4; ++i) column[i] = 77;
  std::vector<std::uint32_t> out(4, 0);
  ConvertI420(column.data(), out.data(), 4, 1);
  for (std::uint32_t p : out) EXPECT_EQ(p, Bgr(77, 77, 77));
}
