#include "slideshow/effects/blocks.h"

#include "platform/graphics/rastercopy.h"

void Copy(const TEffectFrame& F, int x, int y, int w, int h, int sx, int sy) {
  CopyBits(F.Screen, x, y, w, h, F.Picture, sx, sy);
}

void Stretch(const TEffectFrame& F, int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
  StretchBits(F.Screen, x, y, w, h, F.Picture, sx, sy, sw, sh);
}

void CopyOld(const TEffectFrame& F, int x, int y, int w, int h, int sx, int sy) {
  CopyBits(F.Screen, x, y, w, h, F.Screen, sx, sy);
}

void StretchOld(const TEffectFrame& F, int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
  StretchBits(F.Screen, x, y, w, h, F.Screen, sx, sy, sw, sh);
}

void Clip(const TEffectFrame& F, const TRegion& Region) {
  if (Region.IsEmpty()) return;
  F.Screen.Canvas().SelectClipRegion(&Region);
  CopyBits(F.Screen, 0, 0, F.W, F.H, F.Picture, 0, 0);
  F.Screen.Canvas().SelectClipRegion(nullptr);
}
