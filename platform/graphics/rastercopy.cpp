#include "platform/graphics/rastercopy.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/graphics/qt_graphics.h"
#include "platform/graphics/region.h"

namespace {

// The parts of a destination rectangle that may be written: inside the bitmap and inside the
// canvas's clipping region when one is selected.
std::vector<TRect> WritableParts(TBitmap& dst, const TRect& r) {
  TRect inside = Rect(std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, dst.Width()),
                      std::min(r.Bottom, dst.Height()));
  if (inside.IsEmpty()) return {};
  const TRegion* clip = dst.Canvas().ClipRegion();
  if (clip == nullptr) return {inside};
  std::vector<TRect> parts;
  for (const TRect& c : clip->Rects()) {
    TRect p = Rect(std::max(c.Left, inside.Left), std::max(c.Top, inside.Top), std::min(c.Right, inside.Right),
                   std::min(c.Bottom, inside.Bottom));
    if (!p.IsEmpty()) parts.push_back(p);
  }
  return parts;
}

}  // namespace

void CopyBits(TBitmap& dst, int x, int y, int w, int h, TBitmap& src, int sx, int sy) {
  if (w <= 0 || h <= 0) return;
  // Only the part whose source lies inside the source bitmap is copied.
  const int dx0 = std::max(x, x + (0 - sx)), dy0 = std::max(y, y + (0 - sy));
  const int dx1 = std::min(x + w, x + (src.Width() - sx)), dy1 = std::min(y + h, y + (src.Height() - sy));
  const std::vector<TRect> parts = WritableParts(dst, Rect(dx0, dy0, dx1, dy1));
  if (parts.empty()) return;
  QImage& out = dst.Image();
  const QImage& in = src.Image();
  const bool same = &dst == &src;
  for (const TRect& p : parts) {
    const std::size_t bytes = static_cast<std::size_t>(p.Width()) * 4;
    const int rows = p.Height();
    // Within one bitmap, rows are walked away from the overlap and moved with memmove.
    const bool upward = same && sy - y < 0;
    for (int i = 0; i < rows; ++i) {
      const int row = upward ? p.Bottom - 1 - i : p.Top + i;
      auto* d = reinterpret_cast<std::uint32_t*>(out.scanLine(row)) + p.Left;
      const auto* s = reinterpret_cast<const std::uint32_t*>(in.constScanLine(row - y + sy)) + (p.Left - x + sx);
      std::memmove(d, s, bytes);
    }
  }
}

void StretchBits(TBitmap& dst, int x, int y, int w, int h, TBitmap& src, int sx, int sy, int sw, int sh) {
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return;
  // Normalise both rectangles to positive extents and remember the mirroring.
  const bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
  const int dl = w < 0 ? x + w + 1 : x, dt = h < 0 ? y + h + 1 : y;
  const int dw = std::abs(w), dh = std::abs(h);
  const int sl = sw < 0 ? sx + sw + 1 : sx, st = sh < 0 ? sy + sh + 1 : sy;
  const std::int64_t aw = std::abs(sw), ah = std::abs(sh);
  const std::vector<TRect> parts = WritableParts(dst, Bounds(dl, dt, dw, dh));
  if (parts.empty()) return;
  // A source that is also the destination is read from a copy taken first.
  QImage copy;
  if (&dst == &src) copy = src.Image().copy();
  const QImage& in = &dst == &src ? copy : src.Image();
  QImage& out = dst.Image();
  const int srcW = in.width(), srcH = in.height();
  std::vector<int> columns(static_cast<std::size_t>(dw));
  for (int i = 0; i < dw; ++i) {
    const int k = flipX ? dw - 1 - i : i;
    columns[static_cast<std::size_t>(i)] = sl + static_cast<int>(((2 * static_cast<std::int64_t>(k) + 1) * aw) / (2 * dw));
  }
  for (const TRect& p : parts) {
    for (int row = p.Top; row < p.Bottom; ++row) {
      const int j = row - dt;
      const int k = flipY ? dh - 1 - j : j;
      const int srow = st + static_cast<int>(((2 * static_cast<std::int64_t>(k) + 1) * ah) / (2 * dh));
      if (srow < 0 || srow >= srcH) continue;
      auto* d = reinterpret_cast<std::uint32_t*>(out.scanLine(row));
      const auto* s = reinterpret_cast<const std::uint32_t*>(in.constScanLine(srow));
      for (int col = p.Left; col < p.Right; ++col) {
        const int scol = columns[static_cast<std::size_t>(col - dl)];
        if (scol >= 0 && scol < srcW) d[col] = s[scol];
      }
    }
  }
}

void CopyBitsInRegion(TBitmap& dst, TBitmap& src, const TRegion& region) {
  QImage& out = dst.Image();
  const QImage& in = src.Image();
  const int w = std::min(out.width(), in.width()), h = std::min(out.height(), in.height());
  for (const TRect& c : region.Rects()) {
    const int l = std::max(c.Left, 0), t = std::max(c.Top, 0);
    const int r = std::min(c.Right, w), b = std::min(c.Bottom, h);
    if (l >= r || t >= b) continue;
    for (int row = t; row < b; ++row)
      std::memcpy(reinterpret_cast<std::uint32_t*>(out.scanLine(row)) + l,
                  reinterpret_cast<const std::uint32_t*>(in.constScanLine(row)) + l,
                  static_cast<std::size_t>(r - l) * 4);
  }
}

void StretchBitsToCanvas(TCanvas& canvas, const TRect& dest, TBitmap& src, const TRect& source, bool smooth) {
  if (dest.IsEmpty() || source.IsEmpty() || src.Empty()) return;
  QPainter* p = canvas.Painter();
  if (p == nullptr) return;
  const QImage& image = src.Image();
  p->save();
  p->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->drawImage(ToQRect(dest), image, ToQRect(source));
  p->restore();
}
