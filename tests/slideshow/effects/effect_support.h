// Pictures and pixel checks for the effect tests: 32-bit bitmaps filled with one colour, and
// a frame of one style drawn over them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "slideshow/effects/effects.h"

#include <gtest/gtest.h>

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

// Pictures whose every pixel names its place: bit 23 set for the new picture, x in bits 11..22,
// y in bits 0..10 (sizes up to 2047).
inline std::uint32_t Code(bool New, int x, int y) {
  return 0xFF000000u | (New ? 0x800000u : 0u) | (static_cast<std::uint32_t>(x) << 11) | static_cast<std::uint32_t>(y);
}

inline TBitmap Coded(int w, int h, bool New) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) row[x] = Code(New, x, y);
  }
  return b;
}

// The frame of Style at Progress over coded old and new pictures.
inline TBitmap CodedFrame(int Style, int W, int H, int Progress, std::uint32_t Seed = 12345) {
  TBitmap screen = Coded(W, H, false);
  TBitmap picture = Coded(W, H, true);
  RunEffect(Style, screen, picture, Progress, Seed);
  return screen;
}

// One sample of a frame: the pixel at (x, y) and where it must come from.
struct Sample {
  int x, y;
  bool fromNew;
  int sx, sy;
};

// A frame of a style at a progress with the samples it must show.
struct FrameCase {
  int style, w, h, progress;
  std::vector<Sample> samples;
};

inline void CheckCodedFrames(const std::vector<FrameCase>& Cases) {
  for (const FrameCase& c : Cases) {
    TBitmap frame = CodedFrame(c.style, c.w, c.h, c.progress);
    for (const Sample& s : c.samples)
      EXPECT_EQ(At(frame, s.x, s.y), Code(s.fromNew, s.sx, s.sy))
          << "style " << c.style << " at " << c.progress << ", pixel " << s.x << "," << s.y;
  }
}

// Black-and-white frames: whether the pixel shows the new picture.
struct Spot {
  int x, y;
  bool isNew;
};

struct SpotCase {
  int style, w, h, progress;
  std::vector<Spot> spots;
};

inline void CheckSpots(const std::vector<SpotCase>& Cases) {
  for (const SpotCase& c : Cases) {
    TBitmap frame = Frame(c.style, c.w, c.h, c.progress);
    for (const Spot& s : c.spots)
      EXPECT_EQ(At(frame, s.x, s.y), s.isNew ? kNew : kOld)
          << "style " << c.style << " " << c.w << "x" << c.h << " at " << c.progress << ", pixel " << s.x << "," << s.y;
  }
}
