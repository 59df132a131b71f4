#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/graphics/pixel_bands.h"
#include "platform/graphics/rastercopy.h"
#include "slideshow/effects/blocks.h"
#include "slideshow/effects/families.h"
#include "slideshow/effects/random.h"

namespace {

// Picture turned by t about (OX, OY), where OY counts from the bottom edge; Screen pixels whose
// source lies outside the picture keep the old picture. Along a row both source coordinates grow
// by a constant step, so they are carried from pixel to pixel; the frame is walked in tiles, whose
// source pixels lie close together, instead of in whole rows, which read across the picture.
void RotateBitmap(const TEffectFrame& F, int OX, int OY, double t) {
  const std::int64_t ks = static_cast<std::int64_t>(std::sin(-t) * 65536);
  const std::int64_t kc = static_cast<std::int64_t>(std::cos(-t) * 65536);
  const int W = F.W, H = F.H;
  constexpr int kTile = 64;
  const TRows screen(F.Screen), picture(F.Picture);
  ForEachBand(H, kTile, [&](int First, int Last) {
    for (int top = First; top < Last; top += kTile)
      for (int left = 0; left < W; left += kTile)
        for (int y = top; y < std::min(top + kTile, Last); ++y) {
          std::uint32_t* out = screen[y];
          const std::int64_t w = H - y - OY, u = left + 1 - OX;
          // u x kc - w x ks and u x ks + w x kc, moving on by kc and ks per pixel.
          std::int64_t a = u * kc - w * ks, b = u * ks + w * kc;
          for (int x = left; x < std::min(left + kTile, W); ++x, a += kc, b += ks) {
            const std::int64_t sx = OX + (a >> 16), sb = OY + (b >> 16);
            if (sx >= 0 && sx < W && sb >= 0 && sb < H) out[x] = picture[H - 1 - static_cast<int>(sb)][sx];
          }
        }
  });
}

// Moves the colour bytes of Screen's rectangle toward Picture's by w/256.
void BlendRect(const TEffectFrame& F, const TRect& R, int w) { BlendBytes(F, R, {w, w, w, 0}); }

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

using Words8 = std::uint32_t __attribute__((vector_size(32)));

// One row of the dissolve: pixel x is taken from the picture when the generator's (x + 1)-th
// number is below the progress. Random(100) < P holds exactly when the new seed is below
// ceil(P x 2^32 / 100), so eight seeds are stepped and compared side by side, each moving on
// eight numbers per step.
void DissolveRow(std::uint32_t* out, const std::uint32_t* in, int W, std::uint32_t Below, TEffectRandom& random) {
  int x = 0;
  if (W >= 8) {
    Words8 seeds;
    TEffectRandom lane = random;
    for (int j = 0; j < 8; ++j) {
      lane.Skip(1);
      seeds[j] = lane.Seed();
    }
    const TEffectRandom::TStep eight = TEffectRandom::StepOf(8);
    const Words8 limit = Words8{} + Below;
    for (;; seeds = seeds * eight.Mul + eight.Add) {
      Words8 a, b;
      std::memcpy(&a, out + x, sizeof a);
      std::memcpy(&b, in + x, sizeof b);
      const Words8 take = (Words8)(seeds < limit);  // all ones where taken
      const Words8 mixed = (b & take) | (a & ~take);
      std::memcpy(out + x, &mixed, sizeof mixed);
      x += 8;
      if (x + 8 > W) break;
    }
    random = TEffectRandom(seeds[7]);
  }
  for (; x < W; ++x) {
    random.Skip(1);
    if (random.Seed() < Below) out[x] = in[x];
  }
}

// Walks the pixels from the bottom row upward, each row from the left, one number per pixel;
// bands of rows start the generator as far on as their first pixel lies.
void Dissolve(const TEffectFrame& F) {
  const std::uint32_t below =
      static_cast<std::uint32_t>(((static_cast<std::uint64_t>(F.Progress) << 32) + 99) / 100);
  const TRows screen(F.Screen), picture(F.Picture);
  ForEachBand(F.H, 32, [&](int First, int Last) {
    TEffectRandom random(F.Seed);
    random.Skip(static_cast<std::uint64_t>(F.H - Last) * static_cast<std::uint64_t>(F.W));
    for (int y = Last - 1; y >= First; --y) DissolveRow(screen[y], picture[y], F.W, below, random);
  });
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
  // Copied channels move all the way, the blended one by w, the others and the fourth byte not.
  int weights[4] = {0, 0, 0, 0};
  for (int c : copied)
    if (c >= 0) weights[c] = 256;
  weights[blended] = w;
  BlendBytes(F, Rect(0, 0, F.W, F.H), weights);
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
