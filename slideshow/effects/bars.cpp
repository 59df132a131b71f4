/*
 * Picks a region maker and its modes from the style number, then copies the new picture through
 * the region it returns. Within a range, the distance from the first style indexes a mode table,
 * so range and table must stay equally long. If a maker returns no region, Screen keeps the old
 * picture.
 */
#include "slideshow/effects/blocks.h"
#include "slideshow/effects/families.h"
#include "slideshow/effects/regions.h"

namespace {

void ClipWith(const TEffectFrame& F, const std::optional<TRegion>& Region) {
  if (Region) Clip(F, *Region);
}

struct Modes {
  int row, column;
};

}  // namespace

void BarEffect(int Style, const TEffectFrame& F) {
  const int W = F.W, H = F.H, X = F.X, Y = F.Y;
  // Styles 60 to 63 and 71 to 74 share this table: style 62 takes entry 2, mode 4. Mode 3 has its
  // own branches because it goes with X or Y undoubled.
  static constexpr int kRowModes[] = {1, 2, 4, 5};
  static constexpr int kShredModes[] = {1, 2, 3, 4};
  static constexpr Modes kCrissCross[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {4, 4}, {4, 5}, {5, 4}, {5, 5}};
  // Each pair contains mode 3, so these styles also pass X and Y undoubled.
  static constexpr Modes kCrissCrossBoth[] = {{1, 3}, {2, 3}, {3, 1}, {3, 2}, {3, 3}};
  static constexpr Modes kShredBoth[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 3},
                                         {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 4}};
  if (Style >= 60 && Style <= 63) {
    ClipWith(F, BarRegion(2 * X, 0, W, H, kRowModes[Style - 60], 0));
  } else if (Style == 64) {
    ClipWith(F, BarRegion(X, 0, W, H, 3, 0));
  } else if (Style >= 65 && Style <= 68) {
    ClipWith(F, ShredRegion(X, 0, W, H, kShredModes[Style - 65], 0));
  } else if (Style >= 71 && Style <= 74) {
    ClipWith(F, BarRegion(0, 2 * Y, W, H, 0, kRowModes[Style - 71]));
  } else if (Style == 75) {
    ClipWith(F, BarRegion(0, Y, W, H, 0, 3));
  } else if (Style >= 76 && Style <= 79) {
    ClipWith(F, ShredRegion(0, Y, W, H, 0, kShredModes[Style - 76]));
  } else if (Style >= 86 && Style <= 93) {
    const Modes m = kCrissCross[Style - 86];
    ClipWith(F, BarRegion(2 * X, 2 * Y, W, H, m.row, m.column));
  } else if (Style >= 94 && Style <= 98) {
    const Modes m = kCrissCrossBoth[Style - 94];
    ClipWith(F, BarRegion(X, Y, W, H, m.row, m.column));
  } else if (Style == 99) {
    std::optional<TRegion> a = BarRegion(2 * X, 2 * Y, W, H, 1, 1);
    const std::optional<TRegion> b = BarRegion(2 * X, 2 * Y, W, H, 2, 2);
    // The result is the overlap, so both regions must exist; Combine stores it in a.
    if (a && b) {
      a->Combine(*b, TRegionOp::roAnd);
      Clip(F, *a);
    }
  } else if (Style >= 100 && Style <= 109) {
    const Modes m = kShredBoth[Style - 100];
    ClipWith(F, ShredRegion(X, Y, W, H, m.row, m.column));
  } else if (Style == 124 || Style == 125) {
    ClipWith(F, SpeckleRegion(X, Y, W, H, Style - 123, 0));
  } else if (Style == 126 || Style == 127) {
    ClipWith(F, SpeckleRegion(X, Y, W, H, 0, Style - 125));
  }
}
