// The effect families; each draws the styles it holds (the table in table.cpp says which).
#pragma once

#include "slideshow/effects/effects.h"

using TStyleProc = void (*)(int Style, const TEffectFrame& F);

// Fade (119): every colour byte moves from old to new by the progress.
void FadeEffect(int Style, const TEffectFrame& F);
// Slide, expand, reveal, build up, unroll, push, push and squeeze, slide out.
void SlideEffect(int Style, const TEffectFrame& F);
// Bars, criss-cross, uneven shreds, speckles.
void BarEffect(int Style, const TEffectFrame& F);
// Diagonal reveals and sweeps, starburst, triangles, clock sweeps, rotating shapes, V, bow tie,
// diagonal cross, zigzag, diamonds.
void PolygonEffect(int Style, const TEffectFrame& F);
// Curved and elliptic reveals, random squares, blinds, rectangles, rectangular and circular shred.
void ShapeEffect(int Style, const TEffectFrame& F);
// Pivot, pixelate, dissolve, random bars, channel mix.
void PixelEffect(int Style, const TEffectFrame& F);
