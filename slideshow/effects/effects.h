// The transition effects of the picture show: 176 numbered styles, each a named procedure that
// draws one frame of the change from an old to a new picture.
//
// The contract of a procedure: Screen and Picture are 32-bit bitmaps of the same size W x H;
// Screen holds an exact copy of the old picture on entry, Picture is the new one. X and Y are
// the horizontal and vertical extents of the progress (Progress 1..99), in the picture's aspect
// ratio (see EffectExtents). The procedure draws the part of the new picture that shows at this
// progress into Screen, only inside the bitmaps, and leaves no clipping region selected. It
// keeps no state between frames. Seed is fixed for one transition: the styles with a random
// pattern (random squares, dissolve, random bars, channel mix, the turning direction of the
// rotating shapes) take it from there, so their pattern stays the same in every frame.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/bitmap.h"

struct TEffectFrame {
  TBitmap& Screen;
  TBitmap& Picture;
  int W;
  int H;
  int X;
  int Y;
  int Progress;
  std::uint32_t Seed;
  // Null: Screen holds the old picture. Otherwise the old picture, which the procedures that
  // write every pixel of the frame (see RunEffectFrom) read instead of Screen.
  TBitmap* Old;
};

using TEffectProc = void (*)(const TEffectFrame& F);

struct TEffect {
  const char* Name;
  TEffectProc Proc;
};

constexpr int EffectCount = 176;

// Table entry Style (1..EffectCount).
const TEffect& Effect(int Style);
// "Custom" for 0, the table name for 1..EffectCount, empty otherwise.
std::string EffectName(int Style);
// The style of a name, compared without regard to case: "Custom" first (0), then the table in
// order, the first match winning; -1 when no name matches.
int FindEffect(const std::string& Name);

// The extents of a progress: the longer side moves with the progress, the other one follows in
// the picture's aspect ratio (MulDiv rounding).
void EffectExtents(int W, int H, int Progress, int& X, int& Y);

// Draws the frame of Style (1..EffectCount) at Progress 1..99 into Screen, which holds the old
// picture. Screen and Picture must be 32-bit bitmaps of one size.
void RunEffect(int Style, TBitmap& Screen, TBitmap& Picture, int Progress, std::uint32_t Seed);
// The same frame drawn over Old instead of a copy of it in Screen (all three of one size): the
// styles that write every pixel of the frame (fade, dissolve, channel mix, pivot, the inward
// expansions, the pushes and squeezes) write Screen from Old and Picture; the others copy Old
// into Screen and run RunEffect.
void RunEffectFrom(int Style, TBitmap& Screen, TBitmap& Old, TBitmap& Picture, int Progress, std::uint32_t Seed);
