// Pictures and pixel checks for the effect tests: 32-bit bitmaps filled with one colour, and
// a frame of one style drawn over them.
#pragma once

#include <cstdint>

#include "platform/graphics/bitmap.h"
#include "slideshow/effects/effects.h"

inline TBitmap Solid(int w, int h, std::uint32_t rgb) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) row[x] = rgb;
  }
  return b;
}

constexpr std::uint32_t kOld = 0xFF000000u;  // black
constexpr std::uint32_t kNew = 0xFFFFFFFFu;  // white

// The frame of Style at Progress over a black old and a white new picture.
inline TBitmap Frame(int Style, int W, int H, int Progress, std::uint32_t Seed = 12345) {
  TBitmap screen = Solid(W, H, kOld);
  TBitmap picture = Solid(W, H, kNew);
  RunEffect(Style, screen, picture, Progress, Seed);
  return screen;
}

inline std::uint32_t At(TBitmap& b, int x, int y) { return b.ScanLine(y)[x]; }
