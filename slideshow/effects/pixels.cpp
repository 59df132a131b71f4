#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/graphics/pixel_bands.h"
#include "platform/graphics/rastercopy.h"
#include "slideshow/effects/blocks.h"
#include "slideshow/effects/families.h"
#include "slideshow/effects/random.h"

namespace {

// A half-open range of whole numbers [From, To).
struct TRange {
  std::int64_t From, To;
};

std::int64_t FloorDiv(std::int64_t n, std::int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

// The x (whole numbers) for which Low <= Start + x x Step < High.
TRange WhereWithin(std::int64_t Start, std::int64_t Step, std::int64_t Low, std::int64_t High) {
  constexpr std::int64_t kAll = std::numeric_limits<std::int32_t>::max();
  if (Step == 0) return Start >= Low && Start < High ? TRange{-kAll, kAll} : TRange{0, 0};
  if (Step > 0) return {FloorDiv(Low - Start + Step - 1, Step), FloorDiv(High - Start + Step - 1, Step)};
  // Falling: Start + x x Step >= Low while x <= (Start - Low) / -Step, and < High once
  // x > (Start - High) / -Step.
  return {FloorDiv(Start - High, -Step) + 1, FloorDiv(Start - Low, -Step) + 1};
}

// Picture turned by t about (OX, OY), where OY counts from the bottom edge; Screen pixels whose
// source lies outside the picture keep the old picture. Along a row both source coordinates grow
// by a constant step, so the pixels whose source lies inside form one run, worked out before the
// row is copied. The frame is walked in tiles, whose source pixels lie close together, instead of
// in whole rows, which read across the picture. Drawn over Old, each tile's row takes the old
// pixels on both sides of the run from there, so every pixel of Screen is written once.
void RotateBitmap(const TEffectFrame& F, int OX, int OY, double t) {
  const std::int64_t ks = static_cast<std::int64_t>(std::sin(-t) * 65536);
  const std::int64_t kc = static_cast<std::int64_t>(std::cos(-t) * 65536);
  const int W = F.W, H = F.H;
  constexpr int kTile = 64;
  const TRows screen(F.Screen), picture(F.Picture);
  const TRows old(F.Old != nullptr ? *F.Old : F.Screen);
  const bool fromOld = F.Old != nullptr;
  ForEachBand(H, kTile, [&](int First, int Last) {
    for (int top = First; top < Last; top += kTile)
      for (int left = 0; left < W; left += kTile)
        for (int y = top; y < std::min(top + kTile, Last); ++y) {
          std::uint32_t* out = screen[y];
          const std::int64_t w = H - y - OY, u = left + 1 - OX;
          // sx = OX + (a >> 16) and sb = OY + (b >> 16), with a = u x kc - w x ks and
          // b = u x ks + w x kc moving on by kc and ks per pixel from x = left.
          const std::int64_t a0 = u * kc - w * ks, b0 = u * ks + w * kc;
          const TRange across = WhereWithin(a0, kc, -static_cast<std::int64_t>(OX) * 65536,
                                            static_cast<std::int64_t>(W - OX) * 65536);
          const TRange down = WhereWithin(b0, ks, -static_cast<std::int64_t>(OY) * 65536,
                                          static_cast<std::int64_t>(H - OY) * 65536);
          const std::int64_t from = std::max<std::int64_t>({across.From, down.From, 0});
          const std::int64_t to = std::min<std::int64_t>({across.To, down.To, std::min(kTile, W - left)});
          const int width = std::min(kTile, W - left);
          if (fromOld) {
            const std::uint32_t* before = old[y] + left;
            const int oldTo = static_cast<int>(std::clamp<std::int64_t>(from, 0, width));
            const int oldFrom = static_cast<int>(std::clamp<std::int64_t>(to, oldTo, width));
            std::memcpy(out + left, before, static_cast<std::size_t>(oldTo) * 4);
            std::memcpy(out + left + oldFrom, before + oldFrom, static_cast<std::size_t>(width - oldFrom) * 4);
          }
          std::int64_t a = a0 + from * kc, b = b0 + from * ks;
          for (std::int64_t i = from; i < to; ++i, a += kc, b += ks)
            out[left + i] = picture[H - 1 - static_cast<int>(OY + (b >> 16))][OX + (a >> 16)];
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

using Words4 = std::uint32_t __attribute__((vector_size(16)));
using Signed4 = std::int32_t __attribute__((vector_size(16)));

// One row of the dissolve: pixel x is taken from the picture when the generator's (x + 1)-th
// number is below the progress. Random(100) < P holds exactly when the new seed is below
// ceil(P x 2^32 / 100), so eight seeds are stepped and compared side by side (in two groups of
// four, the width plain processors work in), each moving on eight numbers per step. The pixels not
// taken come from Old (Out itself when the old picture is there). With Stream the pixels go to Out
// (16-byte aligned, not read here) past the caches: a frame is written whole and read next by
// the window's copy, and streaming stores save fetching every line before it is overwritten.
template <bool Stream>
[[gnu::always_inline]] inline void DissolveRowBody(std::uint32_t* out, const std::uint32_t* old, const std::uint32_t* in,
                                                  int W, std::uint32_t Below, TEffectRandom& random) {
  int x = 0;
  if (W >= 8) {
    Words4 low{}, high{};
    TEffectRandom lane = random;
    for (int j = 0; j < 8; ++j) {
      lane.Skip(1);
      if (j < 4)
        low[j] = lane.Seed();
      else
        high[j - 4] = lane.Seed();
    }
    const TEffectRandom::TStep eight = TEffectRandom::StepOf(8);
    // Compared as signed numbers with the top bit turned over, which orders them as unsigned:
    // plain processors compare only signed lanes.
    const Signed4 limit = (Signed4)(Words4{} + (Below ^ 0x80000000u));
    auto mix = [&](std::uint32_t* o, const std::uint32_t* q, const std::uint32_t* p, const Words4& seeds) {
      Words4 a, b;
      std::memcpy(&a, q, sizeof a);
      std::memcpy(&b, p, sizeof b);
      const Words4 take = (Words4)((Signed4)(seeds ^ 0x80000000u) < limit);  // all ones where taken
      const Words4 mixed = (b & take) | (a & ~take);
#if defined(__SSE2__)
      if constexpr (Stream) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(o), (__m128i)mixed);
        return;
      }
#endif
      std::memcpy(o, &mixed, sizeof mixed);
    };
    for (;;) {
      mix(out + x, old + x, in + x, low);
      mix(out + x + 4, old + x + 4, in + x + 4, high);
      x += 8;
      if (x + 8 > W) break;
      low = low * eight.Mul + eight.Add;
      high = high * eight.Mul + eight.Add;
    }
    random = TEffectRandom(high[3]);
  }
  for (; x < W; ++x) {
    random.Skip(1);
    out[x] = random.Seed() < Below ? in[x] : old[x];
  }
}

template <bool Stream>
void DissolveRowPlain(std::uint32_t* out, const std::uint32_t* old, const std::uint32_t* in, int W, std::uint32_t Below,
                      TEffectRandom& random) {
  DissolveRowBody<Stream>(out, old, in, W, Below, random);
}

// The same built for AVX2, which multiplies 32-bit lanes in one instruction.
template <bool Stream>
[[gnu::target("avx2")]] void DissolveRowWide(std::uint32_t* out, const std::uint32_t* old, const std::uint32_t* in, int W,
                                             std::uint32_t Below, TEffectRandom& random) {
  DissolveRowBody<Stream>(out, old, in, W, Below, random);
}

// Streams the row when it is drawn over the old picture kept apart (Out is then only written)
// and Out lies on a 16-byte boundary; the streamed stores are fenced before the row is done, so
// whoever reads the frame after the bands sees them.
void DissolveRow(std::uint32_t* out, const std::uint32_t* old, const std::uint32_t* in, int W, std::uint32_t Below,
                 TEffectRandom& random) {
#if defined(__SSE2__)
  if (old != out && (reinterpret_cast<std::uintptr_t>(out) & 15) == 0) {
    if (WideVectors())
      DissolveRowWide<true>(out, old, in, W, Below, random);
    else
      DissolveRowPlain<true>(out, old, in, W, Below, random);
    _mm_sfence();
    return;
  }
#endif
  if (WideVectors())
    DissolveRowWide<false>(out, old, in, W, Below, random);
  else
    DissolveRowPlain<false>(out, old, in, W, Below, random);
}

// Walks the pixels from the bottom row upward, each row from the left, one number per pixel;
// bands of rows start the generator as far on as their first pixel lies.
void Dissolve(const TEffectFrame& F) {
  const std::uint32_t below =
      static_cast<std::uint32_t>(((static_cast<std::uint64_t>(F.Progress) << 32) + 99) / 100);
  const TRows screen(F.Screen), old(F.Old != nullptr ? *F.Old : F.Screen), picture(F.Picture);
  ForEachBand(F.H, 32, [&](int First, int Last) {
    TEffectRandom random(F.Seed);
    random.Skip(static_cast<std::uint64_t>(F.H - Last) * static_cast<std::uint64_t>(F.W));
    for (int y = Last - 1; y >= First; --y) DissolveRow(screen[y], old[y], picture[y], F.W, below, random);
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
