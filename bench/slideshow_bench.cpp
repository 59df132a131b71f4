// Frames per second of every transition style at 1920 x 1080: one frame is what the picture
// show does per tick (the old picture copied into the screen bitmap, the effect, and the copy of
// the frame onto the window surface). The anchor, measured in the same run on the same pictures,
// is a plain QPainter blit of a full frame. Every figure is the median of several rounds; the
// report gives each family's slowest style as frames per second and as a ratio to the blit.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/rastercopy.h"
#include "slideshow/effects/effects.h"
#include "bench_stats.h"

namespace {

constexpr int kW = 1920, kH = 1080, kRounds = 5, kFrames = 12;

using Clock = std::chrono::steady_clock;

// A picture with detail everywhere, so no effect profits from flat colour.
TBitmap Pattern(int seed) {
  TBitmap b(kW, kH);
  for (int y = 0; y < kH; ++y) {
    std::uint32_t* row = b.ScanLine(y);
    for (int x = 0; x < kW; ++x)
      row[x] = 0xFF000000u | static_cast<std::uint32_t>((x * 7 + seed) & 0xFF) << 16 |
               static_cast<std::uint32_t>((y * 5 + seed) & 0xFF) << 8 | static_cast<std::uint32_t>((x ^ y) & 0xFF);
  }
  return b;
}

// Milliseconds per frame over kFrames frames at progress values spread over the transition.
template <typename FrameFn>
double MsPerFrame(FrameFn frame) {
  std::vector<double> rounds;
  for (int r = 0; r < kRounds; ++r) {
    const auto start = Clock::now();
    for (int i = 0; i < kFrames; ++i) frame(1 + (i * 98) / (kFrames - 1));
    rounds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kFrames);
  }
  return Median(rounds);
}

const char* Family(int s) {
  if (s == 119) return "fade";
  if ((s >= 14 && s <= 15) || (s >= 31 && s <= 32)) return "unroll";
  if (s == 58 || s == 59 || s == 69 || s == 70 || (s >= 80 && s <= 85) || s == 128 || (s >= 137 && s <= 143) ||
      (s >= 146 && s <= 149) || s == 153)
    return "rounded shapes and grids";
  if ((s >= 60 && s <= 68) || (s >= 71 && s <= 79) || (s >= 86 && s <= 109) || (s >= 124 && s <= 127))
    return "bars, shreds, speckles";
  if ((s >= 110 && s <= 118) || s == 144 || s == 145 || (s >= 150 && s <= 152) || (s >= 154 && s <= 167))
    return "polygons and sweeps";
  if (s >= 120 && s <= 123) return "pivot";
  if (s >= 168 && s <= 172) return "pixelate, dissolve, bars, mix";
  return "slide, expand, reveal, push";
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  TBitmap old = Pattern(0), picture = Pattern(97), screen(kW, kH), window(kW, kH);

  // The anchor: one full-frame QPainter blit onto a window-sized surface.
  const QImage& frame = old.Image();
  QImage surface(kW, kH, QImage::Format_RGB32);
  const double blitMs = MsPerFrame([&](int) {
    QPainter p(&surface);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, frame);
  });
  const double blitFps = 1000.0 / blitMs;
  std::printf("QPainter full-frame blit %dx%d: %.2f ms, %.0f frames/s\n\n", kW, kH, blitMs, blitFps);

  struct Worst {
    int style = 0;
    double fps = 1e18;
  };
  std::map<std::string, Worst> families;
  std::map<std::string, int> counts;
  Worst slowest;
  for (int style = 1; style <= EffectCount; ++style) {
    const double ms = MsPerFrame([&](int progress) {
      CopyBits(screen, 0, 0, kW, kH, old, 0, 0);
      RunEffect(style, screen, picture, progress, 4711);
      StretchBitsToCanvas(window.Canvas(), Rect(0, 0, kW, kH), screen, Rect(0, 0, kW, kH));
      window.Canvas().Release();
    });
    const double fps = 1000.0 / ms;
    Worst& w = families[Family(style)];
    ++counts[Family(style)];
    if (fps < w.fps) w = {style, fps};
    if (fps < slowest.fps) slowest = {style, fps};
    if (argc > 1 && std::string(argv[1]) == "--all") std::printf("style %3d %-56s %7.1f frames/s\n", style, EffectName(style).c_str(), fps);
  }
  std::printf("%-32s %7s %14s %10s  %s\n", "family (slowest style)", "styles", "frames/s", "to blit", "slowest");
  for (const auto& [name, w] : families)
    std::printf("%-32s %7d %14.1f %10.3f  %d \"%s\"\n", name.c_str(), counts[name], w.fps, w.fps / blitFps, w.style,
                EffectName(w.style).c_str());
  std::printf("\nslowest style: %d \"%s\" at %.1f frames/s (%.3f of the blit); goal 60 frames/s: %s\n", slowest.style,
              EffectName(slowest.style).c_str(), slowest.fps, slowest.fps / blitFps, slowest.fps >= 60 ? "met" : "MISSED");
  return 0;
}
