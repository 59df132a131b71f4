/*
 * Reads the desktop through Qt and turns parts of it into plain 32-bit pixels. Work on screens,
 * forms and pixmaps goes through OnGuiThread, and its results come back in locals captured by
 * reference. GrabImage cuts or composes the area and brings it to the wanted size and format.
 * GrabScreenRect then copies that image into the caller's memory, while GrabScreenPixels hands out
 * the image's own buffer.
 */
#include "platform/media/screen_grab.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <cstring>

#include "platform/gui/controls.h"
#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "platform/kernel/threads.h"

namespace {

// Callers capture locals by reference, so Fn must have finished by the time this returns.
void OnGuiThread(const std::function<void()>& Fn) { TThread::Synchronize(nullptr, Fn); }

// Right and Bottom lie one past the last pixel: a 1920 x 1080 screen at 0,0 gives 1920 and 1080,
// where QRect::right() would give 1919.
TRect ToRect(const QRect& R) { return Rect(R.x(), R.y(), R.x() + R.width(), R.y() + R.height()); }

}  // namespace

TRect VirtualDesktopRect() {
  TRect r{};
  OnGuiThread([&] {
    QRect all;
    // Starts from a null rectangle, which united() ignores. Screens left of or above the primary
    // one make Left or Top negative.
    for (QScreen* s : QGuiApplication::screens()) all = all.united(s->geometry());
    r = ToRect(all);
  });
  return r;
}

std::vector<TScreenMonitor> ScreenMonitors() {
  std::vector<TScreenMonitor> out;
  OnGuiThread([&] {
    QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    // Moves the primary screen to the front, where it gets number 0; the stable sort keeps the
    // others in Qt's order.
    std::stable_sort(screens.begin(), screens.end(), [primary](QScreen* a, QScreen* b) {
      return a == primary && b != primary;
    });
    int n = 0;
    for (QScreen* s : screens) out.push_back({n++, ToRect(s->geometry())});
  });
  return out;
}

bool MainWindowRect(TRect& Result) {
  bool ok = false;
  OnGuiThread([&] {
    auto* form = dynamic_cast<TControl*>(Application ? Application->MainForm() : nullptr);
    // Without a main form Result keeps what the caller had in it.
    if (!form) return;
    Result = form->BoundsRect();
    ok = true;
  });
  return ok;
}

namespace {

// Area as an OutWidth x OutHeight picture in 32-bit pixels; null image when it cannot be had.
QImage GrabImage(const TRect& Area, int OutWidth, int OutHeight) {
  const int w = Area.Right - Area.Left, h = Area.Bottom - Area.Top;
  if (w <= 0 || h <= 0 || OutWidth <= 0 || OutHeight <= 0) return {};
  QImage image;
  OnGuiThread([&] {
    const QRect want(Area.Left, Area.Top, w, h);
    for (QScreen* s : QGuiApplication::screens()) {
      const QRect g = s->geometry();
      if (g.contains(want)) {
        // grabWindow counts from the screen's own corner: with a screen at x 1920, an area
        // starting at 2000 is grabbed from 80.
        image = s->grabWindow(0, want.x() - g.x(), want.y() - g.y(), w, h).toImage();
        return;
      }
    }
    // Across screens or partly outside them: composed on black.
    QImage whole(w, h, QImage::Format_RGB32);
    whole.fill(Qt::black);
    QPainter p(&whole);
    for (QScreen* s : QGuiApplication::screens()) {
      const QRect part = s->geometry().intersected(want);
      if (part.isEmpty()) continue;
      const QRect g = s->geometry();
      p.drawPixmap(part.topLeft() - want.topLeft(),
                   s->grabWindow(0, part.x() - g.x(), part.y() - g.y(), part.width(), part.height()));
    }
    // The painter must let go of the picture before it is moved away.
    p.end();
    image = std::move(whole);
  });
  if (image.isNull()) return image;
  // Also catches grabs that come back larger than the area because of a display scale factor.
  if (image.width() != OutWidth || image.height() != OutHeight)
    image = image.scaled(OutWidth, OutHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
  return image;
}

}  // namespace

bool GrabScreenRect(const TRect& Area, int OutWidth, int OutHeight, std::uint32_t* Into) {
  if (!Into) return false;
  const QImage image = GrabImage(Area, OutWidth, OutHeight);
  if (image.isNull()) return false;
  const std::size_t row = static_cast<std::size_t>(OutWidth) * 4;
  auto* out = reinterpret_cast<std::uint8_t*>(Into);
  if (static_cast<std::size_t>(image.bytesPerLine()) == row)
    std::memcpy(out, image.constBits(), row * static_cast<std::size_t>(OutHeight));
  else
    for (int y = 0; y < OutHeight; ++y) std::memcpy(out + row * static_cast<std::size_t>(y), image.constScanLine(y), row);
  return true;
}

std::shared_ptr<std::uint32_t> GrabScreenPixels(const TRect& Area, int OutWidth, int OutHeight) {
  auto image = std::make_shared<QImage>(GrabImage(Area, OutWidth, OutHeight));
  if (image->isNull()) return nullptr;
  // 32-bit rows never have gaps. The image is its buffer's only owner: bits() copies nothing.
  auto* pixels = reinterpret_cast<std::uint32_t*>(image->bits());
  // The pointer shares ownership of the QImage while pointing at its pixels, so the buffer lives
  // as long as the last copy of the pointer.
  return std::shared_ptr<std::uint32_t>(image, pixels);
}
