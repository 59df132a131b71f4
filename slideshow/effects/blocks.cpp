#include "slideshow/effects/blocks.h"

#include <cstring>

#include "platform/graphics/pixel_bands.h"
#include "platform/graphics/rastercopy.h"

void Copy(const TEffectFrame& F, int x, int y, int w, int h, int sx, int sy) {
  CopyBits(F.Screen, x, y, w, h, F.Picture, sx, sy);
}

void Stretch(const TEffectFrame& F, int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
  StretchBits(F.Screen, x, y, w, h, F.Picture, sx, sy, sw, sh);
}

// The old picture kept apart is what Screen held on entry: reading it is reading Screen as if
// before the copy, without the care a copy within one bitmap takes.
void CopyOld(const TEffectFrame& F, int x, int y, int w, int h, int sx, int sy) {
  CopyBits(F.Screen, x, y, w, h, F.Old != nullptr ? *F.Old : F.Screen, sx, sy);
}

void StretchOld(const TEffectFrame& F, int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
  StretchBits(F.Screen, x, y, w, h, F.Old != nullptr ? *F.Old : F.Screen, sx, sy, sw, sh);
}

// Copying all of Picture through the region as clipping is copying Picture's pixels where the
// region lies.
void Clip(const TEffectFrame& F, const TRegion& Region) {
  if (Region.IsEmpty()) return;
  CopyBitsInRegion(F.Screen, F.Picture, Region);
}

namespace {

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words16 = std::uint16_t __attribute__((vector_size(32)));

// old + ((new - old) x w >> 8) is (old x (256 - w) + new x w) >> 8: no term is negative and the
// sum stays below 65536, so four pixels at a time are blended in 16-bit lanes.
[[gnu::always_inline]] inline void BlendRowBody(std::uint8_t* s, const std::uint8_t* o, const std::uint8_t* p, int Bytes,
                                               const int (&Weights)[4]) {
  Words16 wNew, wOld;
  for (int i = 0; i < 16; ++i) {
    wNew[i] = static_cast<std::uint16_t>(Weights[i % 4]);
    wOld[i] = static_cast<std::uint16_t>(256 - Weights[i % 4]);
  }
  int i = 0;
  for (; i + 16 <= Bytes; i += 16) {
    Bytes16 a, b;
    std::memcpy(&a, o + i, 16);
    std::memcpy(&b, p + i, 16);
    const Words16 mixed = (__builtin_convertvector(a, Words16) * wOld + __builtin_convertvector(b, Words16) * wNew) >> 8;
    const Bytes16 out = __builtin_convertvector(mixed, Bytes16);
    std::memcpy(s + i, &out, 16);
  }
  for (; i < Bytes; ++i) s[i] = Blend(o[i], p[i], Weights[i % 4]);
}

void BlendRowPlain(std::uint8_t* s, const std::uint8_t* o, const std::uint8_t* p, int Bytes, const int (&Weights)[4]) {
  BlendRowBody(s, o, p, Bytes, Weights);
}

[[gnu::target("avx2")]] void BlendRowWide(std::uint8_t* s, const std::uint8_t* o, const std::uint8_t* p, int Bytes,
                                          const int (&Weights)[4]) {
  BlendRowBody(s, o, p, Bytes, Weights);
}

void BlendRow(std::uint8_t* s, const std::uint8_t* o, const std::uint8_t* p, int Bytes, const int (&Weights)[4]) {
  if (WideVectors())
    BlendRowWide(s, o, p, Bytes, Weights);
  else
    BlendRowPlain(s, o, p, Bytes, Weights);
}

}  // namespace

void BlendBytes(const TEffectFrame& F, const TRect& R, const int (&Weights)[4]) {
  if (R.IsEmpty()) return;
  const int bytes = 4 * R.Width();
  const TRows screen(F.Screen), old(F.Old != nullptr ? *F.Old : F.Screen), picture(F.Picture);
  ForEachBand(R.Height(), 64, [&](int First, int Last) {
    for (int y = R.Top + First; y < R.Top + Last; ++y)
      BlendRow(reinterpret_cast<std::uint8_t*>(screen[y] + R.Left), reinterpret_cast<const std::uint8_t*>(old[y] + R.Left),
               reinterpret_cast<const std::uint8_t*>(picture[y] + R.Left), bytes, Weights);
  });
}
