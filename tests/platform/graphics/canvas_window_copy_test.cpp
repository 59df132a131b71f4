// A bitmap copied unscaled onto a window's canvas goes into the window's backing store row by
// row; what lands there must be the colours the painter would have drawn: only inside the
// control, its canvas clipping and the area being repainted, the source read only where it lies,
// every pixel opaque.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/rastercopy.h"
#include "platform/graphics/region.h"
#include "tests/support/pump.h"

namespace {

constexpr QPoint kChildAt(7, 5);
const QColor kWindowColour(200, 30, 40), kChildColour(10, 20, 230);

class PaintedWidget : public QWidget {
public:
  using QWidget::QWidget;
  std::function<void(QPainter&)> paint;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (paint) paint(p);
  }
};

// A bitmap whose unused byte holds anything: the copy must still come out opaque.
TBitmap Pattern(int w, int h) {
  TBitmap b;
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x)
      row[x] = (static_cast<std::uint32_t>(x * 37 + y * 11) << 24) | static_cast<std::uint32_t>(x * 5) << 16 |
               static_cast<std::uint32_t>(y * 9) << 8 | static_cast<std::uint32_t>((x ^ y) * 3 & 0xFF);
  }
  return b;
}

struct CopyCase {
  const char* name;
  QRect dest, source;
  std::vector<QRect> canvasClip;  // none: no clipping selected
  std::optional<QRect> repaint;   // the part repainted (child coordinates); none: all of it
};

TRect ToTRect(const QRect& r) { return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1); }

// The canvas clipping made of the given rectangles; none when there are none.
std::optional<TRegion> ClipOf(const std::vector<QRect>& Rects) {
  std::optional<TRegion> clip;
  for (const QRect& r : Rects) {
    if (!clip)
      clip.emplace(ToTRect(r));
    else
      clip->Combine(TRegion(ToTRect(r)), TRegionOp::roOr);
  }
  return clip;
}

// What Qt's pooled helper threads have done so far, by thread id: their kernel run time, how
// many times they were put on a processor, and whether one is awake now.
struct PooledThread {
  double cpuMs = 0;
  long long runs = 0;
  bool awake = false;
  bool operator==(const PooledThread&) const = default;
};

std::map<std::string, PooledThread> PooledThreads() {
  std::map<std::string, PooledThread> threads;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != "Thread (pooled)") continue;
    PooledThread t;
    std::ifstream schedstat(task.path() / "schedstat");
    double ns = 0, waitedNs = 0;
    schedstat >> ns >> waitedNs >> t.runs;
    t.cpuMs = ns / 1e6;
    // The state follows the name, which holds brackets and blanks of its own.
    std::ifstream stat(task.path() / "stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = line.rfind(')');
    t.awake = close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'S';
    threads[task.path().filename().string()] = t;
  }
  return threads;
}

// The helpers once every one is back asleep and stays so: a helper that finished a draw still
// runs for a moment, and on a busy machine it may wait a while for a processor to do so.
std::map<std::string, PooledThread> SettledPooledThreads() {
  const auto asleep = [](const std::map<std::string, PooledThread>& Threads) {
    for (const auto& [tid, t] : Threads)
      if (t.awake) return false;
    return true;
  };
  std::map<std::string, PooledThread> last = PooledThreads();
  for (int i = 0; i < 5000; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::map<std::string, PooledThread> now = PooledThreads();
    if (now == last && asleep(now)) break;
    last = std::move(now);
  }
  return last;
}

// The helpers' CPU and their times on a processor since Before; a thread started since counts whole.
struct PooledWork {
  double cpuMs = 0;
  long long runs = 0;
};

PooledWork PooledWorkSince(const std::map<std::string, PooledThread>& Before) {
  PooledWork work;
  for (const auto& [tid, t] : PooledThreads()) {
    const auto was = Before.find(tid);
    const PooledThread start = was == Before.end() ? PooledThread{} : was->second;
    work.cpuMs += t.cpuMs - start.cpuMs;
    work.runs += t.runs - start.runs;
  }
  return work;
}

QRect Scaled(const QRect& r, int k) { return QRect(r.x() * k, r.y() * k, r.width() * k, r.height() * k); }

// The cases with every size and place K times as large; the child stays at kChildAt, so its rows
// start off the alignment of the window's. K = 1 copies a few hundred pixels, K = 10 copies of a
// frame's size, which go past the caches.
void CheckCopies(const std::vector<CopyCase>& Cases, int K) {
  const int childW = 32 * K, childH = 24 * K, windowW = 64 * K, windowH = 48 * K;
  TBitmap bitmap = Pattern(40 * K, 30 * K);
  for (CopyCase c : Cases) {
    c.dest = Scaled(c.dest, K);
    c.source = Scaled(c.source, K);
    for (QRect& r : c.canvasClip) r = Scaled(r, K);
    if (c.repaint) c.repaint = Scaled(*c.repaint, K);
    SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(K));
    PaintedWidget window;
    window.setAttribute(Qt::WA_OpaquePaintEvent);
    window.setFixedSize(windowW, windowH);
    window.paint = [&](QPainter& p) { p.fillRect(QRect(0, 0, windowW, windowH), kWindowColour); };
    PaintedWidget child(&window);
    child.setAttribute(Qt::WA_OpaquePaintEvent);
    child.setGeometry(QRect(kChildAt, QSize(childW, childH)));
    bool copy = false;
    TCanvas canvas;
    child.paint = [&](QPainter& p) {
      p.fillRect(QRect(0, 0, childW, childH), kChildColour);
      if (!copy) return;
      canvas.BindPainter(&p, childW, childH);
      std::optional<TRegion> clip = ClipOf(c.canvasClip);
      if (clip) canvas.SelectClipRegion(&*clip);
      StretchBitsToCanvas(canvas, ToTRect(c.dest), bitmap, ToTRect(c.source));
      canvas.SelectClipRegion(nullptr);
      canvas.BindPainter(nullptr, 0, 0);
    };
    window.show();
    ASSERT_TRUE(PumpUntil([&] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); }));
    window.repaint();
    copy = true;
    if (c.repaint)
      child.repaint(*c.repaint);
    else
      child.repaint();
    ASSERT_NE(window.backingStore(), nullptr);
    auto* device = dynamic_cast<QImage*>(window.backingStore()->paintDevice());
    ASSERT_NE(device, nullptr);
    const QImage shown = device->convertToFormat(QImage::Format_ARGB32_Premultiplied);

    // The same scene drawn by a painter onto a plain image.
    QImage expected(windowW, windowH, QImage::Format_ARGB32_Premultiplied);
    {
      QPainter p(&expected);
      p.fillRect(expected.rect(), kWindowColour);
      p.translate(kChildAt);
      p.fillRect(QRect(0, 0, childW, childH), kChildColour);
      QRegion area(c.repaint.value_or(QRect(0, 0, childW, childH)));
      area &= QRect(0, 0, childW, childH);
      if (!c.canvasClip.empty()) {
        QRegion clip;
        for (const QRect& r : c.canvasClip) clip |= r;
        area &= clip;
      }
      p.setClipRegion(area);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(c.dest, bitmap.Image(), c.source);
    }
    // The colours as the painter draws them; the unused byte of the source comes out opaque
    // (a painter passes it on or not, depending on its clipping).
    int wrong = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < windowH; ++y)
      for (int x = 0; x < windowW; ++x)
        if (((shown.pixel(x, y) ^ expected.pixel(x, y)) & 0xFFFFFFu) != 0 || qAlpha(shown.pixel(x, y)) != 255)
          if (wrong++ == 0) first = QPoint(x, y);
    EXPECT_EQ(wrong, 0) << "first at " << first.x() << "," << first.y() << ": " << std::hex << shown.pixel(first)
                        << " instead of " << expected.pixel(first);
  }
}

}  // namespace

TEST(CanvasWindowCopy, UnscaledCopiesLandWhereThePainterWouldHaveDrawnThem) {
  const std::vector<CopyCase> cases = {
      {"larger than the control", QRect(0, 0, 40, 30), QRect(0, 0, 40, 30), {}, {}},
      {"moved, the source partly outside the bitmap", QRect(4, 3, 30, 20), QRect(20, 15, 30, 20), {}, {}},
      {"above and left of the control", QRect(-5, -4, 40, 30), QRect(0, 0, 40, 30), {}, {}},
      {"inside a clipping of two rectangles", QRect(0, 0, 40, 30), QRect(0, 0, 40, 30),
       {QRect(2, 2, 6, 5), QRect(12, 9, 15, 30)}, {}},
      {"a part repainted", QRect(0, 0, 40, 30), QRect(0, 0, 40, 30), {}, QRect(5, 6, 10, 8)},
      {"a part repainted inside a clipping", QRect(1, 1, 40, 30), QRect(0, 0, 40, 30), {QRect(8, 0, 30, 11)},
       QRect(5, 6, 10, 8)},
  };
  for (const int k : {1, 10}) CheckCopies(cases, k);
}

TEST(CanvasWindowCopy, FrameSizedCopiesKeepEveryPixelAtEveryOffsetAndWidth) {
  // Copies large enough to go past the caches, whose rows start at every offset from the
  // target's cache-line alignment and end at every place within one, beside untouched pixels:
  // each row's start, middle and end must be the source's colours, opaque, and nothing around
  // them written; so with each width of streaming store the processor has (the limit ends at
  // the default, the widest).
  constexpr int kHeight = 80;
  constexpr std::uint32_t kUntouched = 0xFF123456u;
  for (const int bits : {128, 256, 512}) {
    LimitStreamedStoreBits(bits);
    for (const int width : {1024, 1031, 1009}) {
      std::vector<std::uint32_t> source(static_cast<std::size_t>(width) * kHeight);
      for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = (static_cast<std::uint32_t>(i) * 2654435761u) & 0x00FFFFFFu;  // the unused byte left 0
      for (int x = 0; x < 17; ++x) {
        SCOPED_TRACE(testing::Message() << bits << "-bit stores, width " << width << " at " << x);
        QImage target(width + 40, kHeight + 2, QImage::Format_RGB32);
        target.fill(kUntouched);
        {
          QPainter p(&target);
          TCanvas canvas;
          canvas.BindPainter(&p, target.width(), target.height());
          StretchPixelsToCanvas(canvas, Rect(x, 1, x + width, 1 + kHeight), source.data(), width, kHeight,
                                Rect(0, 0, width, kHeight), false, true);
          canvas.BindPainter(nullptr, 0, 0);
        }
        int wrong = 0;
        for (int y = 0; y < target.height(); ++y) {
          const auto* row = reinterpret_cast<const std::uint32_t*>(target.constScanLine(y));
          for (int i = 0; i < target.width(); ++i) {
            const bool inside = y >= 1 && y <= kHeight && i >= x && i < x + width;
            const std::uint32_t want =
                inside ? source[static_cast<std::size_t>(y - 1) * width + (i - x)] | 0xFF000000u : kUntouched;
            if (row[i] != want && wrong++ == 0) ADD_FAILURE() << "first wrong at " << i << "," << y;
          }
        }
        EXPECT_EQ(wrong, 0);
      }
    }
  }
}

TEST(CanvasWindowCopy, ScaledCameraPicturesPaintOnTheCallerWithThePaintersPixels) {
  // A camera's picture scaled into a view (smoothed, as a view stretches it) by the caller alone:
  // the pixels of the painter's own scaled draw, band seams and all clipping included, and no
  // work for Qt's helper threads, whose wake-ups for each of 25 pictures a second cost more than
  // the scaling.
  struct Case {
    const char* name;
    QSize picture;
    QRect dest;
    std::vector<QRect> canvasClip;
    QPoint origin;
  };
  const std::vector<Case> cases = {
      {"shrunk for a small view", {960, 540}, QRect(3, 2, 640, 360), {}, {}},
      {"stretched up, the rows no whole number of bands", {320, 180}, QRect(0, 0, 700, 397), {}, {}},
      {"inside a clipping of two rectangles", {960, 540}, QRect(0, 0, 640, 360),
       {QRect(10, 10, 300, 100), QRect(200, 150, 400, 230)}, {}},
      {"the canvas's origin moved, partly outside the target", {960, 540}, QRect(-20, 0, 640, 360), {}, {9, 70}},
  };
  constexpr std::uint32_t kUntouched = 0xFF123456u;
  PooledWork pooled;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.picture.width()) * c.picture.height());
    for (int y = 0; y < c.picture.height(); ++y)
      for (int x = 0; x < c.picture.width(); ++x)
        pixels[static_cast<std::size_t>(y) * c.picture.width() + x] =
            0xFF000000u | static_cast<std::uint32_t>(x * 7 & 0xFF) << 16 | static_cast<std::uint32_t>(y * 3 & 0xFF) << 8 |
            static_cast<std::uint32_t>((x ^ y) & 0xFF);
    const auto paint = [&](bool CallerOnly) {
      QImage target(720, 420, QImage::Format_RGB32);
      target.fill(kUntouched);
      QPainter p(&target);
      p.translate(c.origin);
      TCanvas canvas;
      canvas.BindPainter(&p, target.width(), target.height());
      std::optional<TRegion> clip = ClipOf(c.canvasClip);
      if (clip) canvas.SelectClipRegion(&*clip);
      StretchPixelsToCanvas(canvas, ToTRect(c.dest), pixels.data(), c.picture.width(), c.picture.height(),
                            Rect(0, 0, c.picture.width(), c.picture.height()), true, CallerOnly);
      canvas.SelectClipRegion(nullptr);
      canvas.BindPainter(nullptr, 0, 0);
      p.end();
      return target;
    };
    const QImage expected = paint(false);
    const auto before = SettledPooledThreads();
    QImage shown;
    for (int i = 0; i < 3; ++i) shown = paint(true);
    const PooledWork work = PooledWorkSince(before);
    pooled.cpuMs += work.cpuMs;
    pooled.runs += work.runs;
    int wrong = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixel(x, y) != expected.pixel(x, y) && wrong++ == 0) first = QPoint(x, y);
    EXPECT_EQ(wrong, 0) << "first at " << first.x() << "," << first.y() << ": " << std::hex << shown.pixel(first)
                        << " instead of " << expected.pixel(first);
    EXPECT_NE(shown.pixel(c.dest.center() + c.origin), kUntouched);
  }
  // Handed a draw, the helpers are woken for every band of it; asleep, they ran not once.
  EXPECT_EQ(pooled.runs, 0) << pooled.cpuMs << " ms of the helpers' CPU";
}
