#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "effect_support.h"

namespace {

// Smooth pictures whose every part looks different: the old one dark, the new one bright, each
// with ramps across and down, so a cell's mean tells where its pixels came from.
TBitmap Ramps(int w, int h, bool New) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t across = static_cast<std::uint32_t>(x * 255 / w), down = static_cast<std::uint32_t>(y * 255 / h);
      row[x] = New ? 0xFF0000FFu | across << 16 | down << 8 : 0xFF000000u | (255 - down) << 16 | across << 8;
    }
  }
  return b;
}

constexpr int kCellsAcross = 48, kCellsDown = 27;

// The frame's mean colour bytes over a grid of cells of equal share of the picture.
std::vector<double> CellMeans(TBitmap& frame) {
  const int w = frame.Width(), h = frame.Height(), cw = w / kCellsAcross, ch = h / kCellsDown;
  std::vector<double> means(kCellsAcross * kCellsDown * 3, 0.0);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = frame.ScanLine(y);
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) means[static_cast<std::size_t>(((y / ch) * kCellsAcross + x / cw) * 3 + c)] += (row[x] >> (8 * c)) & 0xFF;
  }
  for (double& m : means) m /= cw * ch;
  return means;
}

std::vector<double> FrameMeans(int Style, int W, int H, int Progress) {
  TBitmap screen = Ramps(W, H, false), picture = Ramps(W, H, true);
  RunEffect(Style, screen, picture, Progress, 4711);
  return CellMeans(screen);
}

}  // namespace

// A frame on a 3840 x 2160 page is the 1920 x 1080 frame at twice the size: over cells of
// 40 x 40 pixels (80 x 80 on the large page) the means agree up to the pixels a rounded edge
// moves. One style of every family, at a progress in each half. The roll's shading steps by whole
// levels over a strip twice as wide, and the dissolve's pixels fall by chance, so those two
// agree less closely.
TEST(EffectPageSizes, AFrameOnA4KPageIsTheFullHdFrameScaled) {
  struct Case {
    int style;
    double worst, mean;  // the largest difference of a cell's mean, and the mean of them all
  };
  const Case cases[] = {{52, 8, 0.5},  {129, 8, 0.5}, {15, 32, 2},   {84, 8, 0.5},  {60, 8, 0.5}, {165, 8, 0.5},
                        {116, 8, 0.5}, {119, 1, 0.1}, {123, 8, 0.5}, {168, 8, 0.5}, {169, 16, 2.5}};
  for (const Case& c : cases) {
    for (int progress : {37, 71}) {
      const std::vector<double> small = FrameMeans(c.style, 1920, 1080, progress);
      const std::vector<double> large = FrameMeans(c.style, 3840, 2160, progress);
      double worst = 0, total = 0;
      for (std::size_t i = 0; i < small.size(); ++i) {
        const double d = std::abs(small[i] - large[i]);
        worst = std::max(worst, d);
        total += d;
      }
      EXPECT_LT(worst, c.worst) << "style " << c.style << " at " << progress;
      EXPECT_LT(total / static_cast<double>(small.size()), c.mean) << "style " << c.style << " at " << progress;
    }
  }
}
