// Building blocks shared by the effect procedures: copies and scaled copies of the new picture
// into Screen (or of Screen's own old picture), and copying the new picture through a region.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/region.h"
#include "slideshow/effects/effects.h"

// The rows of a bitmap, found once on the calling thread so that band threads can address them
// without calling into the bitmap.
class TRows {
public:
  explicit TRows(TBitmap& Bitmap)
      : base_(reinterpret_cast<std::uint8_t*>(Bitmap.ScanLine(0))),
        stride_(Bitmap.Height() > 1 ? reinterpret_cast<std::uint8_t*>(Bitmap.ScanLine(1)) - base_ : 0) {}
  std::uint32_t* operator[](int y) const { return reinterpret_cast<std::uint32_t*>(base_ + y * stride_); }

private:
  std::uint8_t* base_;
  std::ptrdiff_t stride_;
};

// Whether the processor has the wide vector instructions (AVX2), which the pixel loops that
// multiply in lanes are also built for.
inline bool WideVectors() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

// Integer division that rounds toward zero (C++'s own), named as the formulas use it.
constexpr int Div(int a, int b) { return a / b; }

// Picture's w x h block at (sx, sy) to Screen at (x, y).
void Copy(const TEffectFrame& F, int x, int y, int w, int h, int sx, int sy);
// Picture's rectangle (sx, sy, sw, sh) scaled onto Screen's rectangle (x, y, w, h); negative
// w or h mirror.
void Stretch(const TEffectFrame& F, int x, int y, int w, int h, int sx, int sy, int sw, int sh);
// The same with Screen's content on entry as the source (the old picture).
void CopyOld(const TEffectFrame& F, int x, int y, int w, int h, int sx, int sy);
void StretchOld(const TEffectFrame& F, int x, int y, int w, int h, int sx, int sy, int sw, int sh);
// Selects the region as Screen's clipping, copies all of Picture, and removes the clipping.
void Clip(const TEffectFrame& F, const TRegion& Region);

// Screen's byte moves from old toward new by w/256, rounding toward minus infinity.
inline std::uint8_t Blend(std::uint8_t Old, std::uint8_t New, int w) {
  return static_cast<std::uint8_t>(Old + (((static_cast<int>(New) - static_cast<int>(Old)) * w) >> 8));
}

// Blend over Screen's rectangle R (inside the bitmaps), each byte of a pixel by its own weight
// (0..256; byte 0 blue, 1 green, 2 red, 3 the fourth): 0 keeps the old byte, 256 takes the new
// one. The old bytes come from F.Old when it is set (R is then all of the frame). The rows are
// shared out over threads.
void BlendBytes(const TEffectFrame& F, const TRect& R, const int (&Weights)[4]);
