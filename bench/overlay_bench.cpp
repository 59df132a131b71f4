// The wall's text-table overlay: the smooth label painting a 1920 x 1080 black overlay at alpha
// 100 into an image, next to the painter's own fillRect of the same colour on the same image.
// Both sides run in one process on the same start image, alternating, in rounds; the medians of
// the rounds and their ratio are printed (goal: the label at most 1.2 times the fillRect).
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "ui/controls/smooth_label.h"
#include "bench_stats.h"

namespace {

constexpr int W = 1920, H = 1080, Paints = 50, Rounds = 15;

QImage Start() {
  QImage image(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x + y) & 0xFF));
  return image;
}

template <class F>
double Time(F paint) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < Paints; ++i) paint();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / Paints;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QImage start = Start();

  TQvSmoothLabel label(nullptr);
  label.SetBounds(0, 0, W, H);
  label.SetTransparent(false);
  label.Fill().SetGradientType(gtHorizontal);
  label.Fill().SetColor(clBlack);
  label.Fill().SetColorTo(clBlack);
  label.Fill().SetOpacity(100);
  label.Fill().SetOpacityTo(100);

  std::vector<double> labelTimes, fillRectTimes;
  for (int round = 0; round < Rounds; ++round) {
    TBitmap target;
    target.SetImage(start);
    labelTimes.push_back(Time([&] {
      label.DrawLabel(target.Canvas());
      target.Canvas().Release();
    }));
    QImage image = start;
    fillRectTimes.push_back(Time([&] {
      QPainter p(&image);
      p.fillRect(QRectF(0, 0, W - 1, H - 1), QColor(0, 0, 0, 100));
    }));
  }
  const double l = Median(labelTimes), f = Median(fillRectTimes);
  std::printf("overlay %dx%d, %d rounds of %d paints (median per paint)\n", W, H, Rounds, Paints);
  std::printf("  smooth label      %9.1f us\n", l);
  std::printf("  QPainter fillRect %9.1f us\n", f);
  std::printf("  ratio label / fillRect: %.3f (goal <= 1.2)\n", l / f);
  return 0;
}
