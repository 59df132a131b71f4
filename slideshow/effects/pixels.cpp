#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/graphics/rastercopy.h"
#include "slideshow/effects/blocks.h"
#include "slideshow/effects/families.h"
#include "slideshow/effects/random.h"

namespace {

// Picture turned by t about (OX, OY), where OY counts from the bottom edge; Screen pixels whose
// source lies outside the picture keep the old picture.
void RotateBitmap(const TEffectFrame& F, int OX, int OY, double t) {
  const std::int64_t ks = static_cast<std::int64_t>(std::sin(-t) * 65536);
  const std::int64_t kc = static_cast<std::int64_t>(std::cos(-t) * 65536);
  const int W = F.W, H = F.H;
  std::vector<const std::uint32_t*> rows(static_cast<std::size_t>(H));
  for (int y = 0; y < H; ++y) rows[static_cast<std::size_t>(y)] = F.Picture.ScanLine(y);
  for (int y = 0; y < H; ++y) {
    std::uint32_t* out = F.Screen.ScanLine(y);
    const std::int64_t w = H - y - OY;
    for (int x = 0; x < W; ++x) {
      const std::int64_t u = x + 1 - OX;
      const std::int64_t sx = OX + ((u * kc - w * ks) >> 16);
      const std::int64_t sb = OY + ((u * ks + w * kc) >> 16);
      if (sx >= 0 && sx < W && sb >= 0 && sb < H)
        out[x] = rows[static_cast<std::size_t>(H - 1 - sb)][sx];
    }
  }
}

// Moves the colour bytes of Screen's rectangle toward Picture's by w/256.
void BlendRect(const TEffectFrame& F, const TRect& R, int w) {
  for (int y = R.Top; y < R.Bottom; ++y) {
    auto* s = reinterpret_cast<std::uint8_t*>(F.Screen.ScanLine(y));
    const auto* p = reinterpret_cast<const std::uint8_t*>(F.Picture.ScanLine(y));
    for (int i = 4 * R.Left; i < 4 * R.Right; i += 4)
      for (int b = 0; b < 3; ++b) s[i + b] = Blend(s[i + b], p[i + b], w);
  }
}

// The middle of the old picture zooms in ever deeper during the first half; the new picture
// zooms out the same way during the second, cross-fading from 41 to 59.
void Pixelate(const TEffectFrame& F) {
  const int W = F.W, H = F.H, P = F.Progress;
  TBitmap* source;
  int f, dx, dy;
  if (P > 50) {
    source = &F.Picture;
    f = MulDiv(P - 100, 82, 50) + 180;
    dx = W - F.X;
    dy = H - F.Y;
  } else {
    source = &F.Screen;
    f = 180 - MulDiv(P, 82, 50);
    dx = F.X;
    dy = F.Y;
  }
  const int sx = MulDiv(dx, f, 100), sy = MulDiv(dy, f, 100);
  const int sw = std::max(W - 2 * sx, 2), sh = std::max(H - 2 * sy, 2);
  // On pictures narrower or lower than the rectangle it is fitted inside.
  const int fw = std::min(sw, W), fh = std::min(sh, H);
  const TRect src = Bounds(std::clamp(sx, 0, W - fw), std::clamp(sy, 0, H - fh), fw, fh);
  if (P > 40 && P < 60) {
    BlendRect(F, src, MulDiv(256, 5 * P - 200, 100));
    source = &F.Screen;
  }
  StretchBits(F.Screen, -2 * sx, -2 * sy, W + 4 * sx, H + 4 * sy, *source, src.Left, src.Top, src.Width(),
              src.Height());
}

void Dissolve(const TEffectFrame& F) {
  TEffectRandom random(F.Seed);
  for (int y = F.H - 1; y >= 0; --y) {
    std::uint32_t* out = F.Screen.ScanLine(y);
    const std::uint32_t* in = F.Picture.ScanLine(y);
    for (int x = 0; x < F.W; ++x)
      if (random.Random(100) < F.Progress) out[x] = in[x];
  }
}

void RandomRows(const TEffectFrame& F) {
  TEffectRandom random(F.Seed);
  for (int y = F.H - 1; y >= 0; --y)
    if (random.Random(100) < F.Progress)
      std::memcpy(F.Screen.ScanLine(y), F.Picture.ScanLine(y), static_cast<std::size_t>(F.W) * 4);
}

void RandomColumns(const TEffectFrame& F) {
  TEffectRandom random(F.Seed);
  std::vector<bool> take(static_cast<std::size_t>(F.W));
  for (int x = 0; x < F.W; ++x) take[static_cast<std::size_t>(x)] = random.Random(100) < F.Progress;
  for (int y = 0; y < F.H; ++y) {
    std::uint32_t* out = F.Screen.ScanLine(y);
    const std::uint32_t* in = F.Picture.ScanLine(y);
    for (int x = 0; x < F.W; ++x)
      if (take[static_cast<std::size_t>(x)]) out[x] = in[x];
  }
}

// The colour channels change over one after the other, in an order drawn once per transition.
void ChannelMix(const TEffectFrame& F) {
  TEffectRandom random(F.Seed);
  const int first = random.Random(3);
  int second = random.Random(3);
  while (second == first) second = random.Random(3);
  const int third = 3 - first - second;
  const int P = F.Progress;
  int copied[2] = {-1, -1}, blended, w;
  if (P <= 33) {
    blended = first;
    w = MulDiv(256, P, 33);
  } else if (P <= 66) {
    copied[0] = first;
    blended = second;
    w = MulDiv(256, P - 33, 33);
  } else {
    copied[0] = first;
    copied[1] = second;
    blended = third;
    w = MulDiv(256, P - 66, 33);
  }
  for (int y = 0; y < F.H; ++y) {
    auto* s = reinterpret_cast<std::uint8_t*>(F.Screen.ScanLine(y));
    const auto* p = reinterpret_cast<const std::uint8_t*>(F.Picture.ScanLine(y));
    for (int i = 0; i < 4 * F.W; i += 4) {
      for (int c : copied)
        if (c >= 0) s[i + c] = p[i + c];
      s[i + blended] = Blend(s[i + blended], p[i + blended], w);
    }
  }
}

}  // namespace

void PixelEffect(int Style, const TEffectFrame& F) {
  const double quarter = std::numbers::pi / 200;
  switch (Style) {
    case 120: RotateBitmap(F, -1, -1, (100 - F.Progress) * quarter); break;
    case 121: RotateBitmap(F, -1, F.H, (F.Progress - 100) * quarter); break;
    case 122: RotateBitmap(F, F.W, -1, (F.Progress - 100) * quarter); break;
    case 123: RotateBitmap(F, F.W, F.H, (100 - F.Progress) * quarter); break;
    case 168: Pixelate(F); break;
    case 169: Dissolve(F); break;
    case 170: RandomRows(F); break;
    case 171: RandomColumns(F); break;
    case 172: ChannelMix(F); break;
    default: break;
  }
}
