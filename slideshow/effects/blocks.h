// Building blocks shared by the effect procedures: copies and scaled copies of the new picture
// into Screen (or of Screen's own old picture), and copying the new picture through a region.
#pragma once

#include <cstdint>

#include "platform/graphics/region.h"
#include "slideshow/effects/effects.h"

// Integer division that rounds toward zero (C++'s own), named as the formulas use it.
constexpr int Div(int a, int b) { return a / b; }

// Picture's w x h block at (sx, sy) to Screen at (x, y).
void Copy(const TEffectFrame& F, int x, int y, int w, int h, int sx, int sy);
// Picture's rectangle (sx, sy, sw, sh) scaled onto Screen's rectangle (x, y, w, h); negative
// w or h mirror.
void Stretch(const TEffectFrame& F, int x, int y, int w, int h, int sx, int sy, int sw, int sh);
// The same with Screen's content as the source.
void CopyOld(const TEffectFrame& F, int x, int y, int w, int h, int sx, int sy);
void StretchOld(const TEffectFrame& F, int x, int y, int w, int h, int sx, int sy, int sw, int sh);
// Selects the region as Screen's clipping, copies all of Picture, and removes the clipping.
void Clip(const TEffectFrame& F, const TRegion& Region);

// Screen's byte moves from old toward new by w/256, rounding toward minus infinity.
inline std::uint8_t Blend(std::uint8_t Old, std::uint8_t New, int w) {
  return static_cast<std::uint8_t>(Old + (((static_cast<int>(New) - static_cast<int>(Old)) * w) >> 8));
}
