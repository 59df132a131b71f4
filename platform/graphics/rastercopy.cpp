#include "platform/graphics/rastercopy.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define QV_STREAM_AVX2 1
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/graphics/pixel_bands.h"
#include "platform/graphics/pixel_memory.h"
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

// Rows of 32-bit pixels of an image, found on the calling thread so that band threads address
// them without calling into the image (which may detach it). A const image's rows are only read.
class TPixelRows {
public:
  explicit TPixelRows(QImage& image) : bits_(image.bits()), stride_(image.bytesPerLine()) {}
  explicit TPixelRows(const QImage& image)
      : bits_(const_cast<std::uint8_t*>(image.constBits())), stride_(image.bytesPerLine()) {}
  std::uint32_t* operator[](int y) const { return reinterpret_cast<std::uint32_t*>(bits_ + y * stride_); }

private:
  std::uint8_t* bits_;
  std::ptrdiff_t stride_;
};

// Rows per band: small copies stay on the calling thread.
int MinBandRows(int width) { return std::max(1, (1 << 17) / std::max(width, 1)); }

// Reads src's rectangle scaled onto dst's rectangle with nearest pixels, both normalised to
// positive extents.
struct TStretchMap {
  int dl, dt, dw, dh;
  std::vector<int> columns;  // the source column of each destination column, from dl on
  bool unscaledColumns = false;  // each destination column reads the source column a fixed step away
  // The destination columns whose source column lies inside the source bitmap: the columns run
  // one way, so they are one range.
  int insideFrom = 0, insideTo = 0;
  int st, dh2;
  std::int64_t ah;
  bool flipY;
  int SourceRow(int row) const {
    const int j = row - dt;
    const int k = flipY ? dh - 1 - j : j;
    return st + static_cast<int>(((2 * static_cast<std::int64_t>(k) + 1) * ah) / (2 * dh));
  }
};

// One destination row from one source row (which may be a saved copy).
void StretchRow(std::uint32_t* d, const std::uint32_t* s, const TStretchMap& map, const TRect& p, int srcW) {
  if (map.unscaledColumns) {
    // Columns copied one to one, shifted: the part whose source lies inside in one move.
    const int shift = map.columns.empty() ? 0 : map.columns[0] - map.dl;
    const int from = std::max(p.Left, -shift), to = std::min(p.Right, srcW - shift);
    if (from < to) std::memmove(d + from, s + from + shift, static_cast<std::size_t>(to - from) * 4);
    return;
  }
  const int from = std::max(p.Left, map.insideFrom), to = std::min(p.Right, map.insideTo);
  const int* columns = map.columns.data() - map.dl;
  for (int col = from; col < to; ++col) d[col] = s[columns[col]];
}

// A bitmap stretched onto itself, as if the source were read first: the rows are written in an
// order in which no row is overwritten while another still has to read it, each source row read
// into a spare row before its destination is written; rows that wait for each other in a circle
// (as a mirrored copy makes them) have their source rows saved beforehand.
void StretchWithin(QImage& image, const TStretchMap& map, const std::vector<TRect>& parts) {
  const int height = image.height(), width = image.width();
  const TPixelRows rows(image);
  // Destination rows with their parts, and how many other destination rows read each row.
  std::vector<std::vector<TRect>> partsOf(static_cast<std::size_t>(height));
  for (const TRect& p : parts)
    for (int row = p.Top; row < p.Bottom; ++row) partsOf[static_cast<std::size_t>(row)].push_back(p);
  std::vector<int> readers(static_cast<std::size_t>(height), 0), pending;
  for (int row = 0; row < height; ++row) {
    if (partsOf[static_cast<std::size_t>(row)].empty()) continue;
    const int s = map.SourceRow(row);
    if (s < 0 || s >= height) continue;
    pending.push_back(row);
    if (s != row) ++readers[static_cast<std::size_t>(s)];
  }
  if (std::all_of(pending.begin(), pending.end(), [&](int row) { return map.SourceRow(row) == row; })) {
    // Every row reads only itself: the rows go their own ways on several threads.
    ForEachBand(static_cast<int>(pending.size()), MinBandRows(width), [&](int first, int last) {
      std::vector<std::uint32_t> own(static_cast<std::size_t>(width));
      for (int i = first; i < last; ++i) {
        const int row = pending[static_cast<std::size_t>(i)];
        std::memcpy(own.data(), rows[row], own.size() * 4);
        for (const TRect& p : partsOf[static_cast<std::size_t>(row)]) StretchRow(rows[row], own.data(), map, p, width);
      }
    });
    return;
  }
  std::vector<std::uint32_t> spare(static_cast<std::size_t>(width));
  std::vector<char> done(static_cast<std::size_t>(height), 0);
  auto write = [&](int row, const std::uint32_t* source) {
    for (const TRect& p : partsOf[static_cast<std::size_t>(row)]) StretchRow(rows[row], source, map, p, width);
    done[static_cast<std::size_t>(row)] = 1;
  };
  std::vector<int> ready;
  for (int row : pending)
    if (readers[static_cast<std::size_t>(row)] == 0) ready.push_back(row);
  while (!ready.empty()) {
    const int row = ready.back();
    ready.pop_back();
    const int s = map.SourceRow(row);
    std::memcpy(spare.data(), rows[s], spare.size() * 4);
    write(row, spare.data());
    if (s != row && --readers[static_cast<std::size_t>(s)] == 0 && !partsOf[static_cast<std::size_t>(s)].empty() &&
        !done[static_cast<std::size_t>(s)])
      ready.push_back(s);
  }
  // What is left waits in circles: save every row they read, then write them.
  std::vector<int> left;
  for (int row : pending)
    if (!done[static_cast<std::size_t>(row)]) left.push_back(row);
  if (left.empty()) return;
  std::vector<std::uint32_t> saved(left.size() * static_cast<std::size_t>(width));
  for (std::size_t i = 0; i < left.size(); ++i)
    std::memcpy(saved.data() + i * static_cast<std::size_t>(width), rows[map.SourceRow(left[i])],
                static_cast<std::size_t>(width) * 4);
  for (std::size_t i = 0; i < left.size(); ++i) write(left[i], saved.data() + i * static_cast<std::size_t>(width));
}

}  // namespace

void CopyBits(TBitmap& dst, int x, int y, int w, int h, TBitmap& src, int sx, int sy) {
  if (w <= 0 || h <= 0) return;
  // Only the part whose source lies inside the source bitmap is copied.
  const int dx0 = std::max(x, x + (0 - sx)), dy0 = std::max(y, y + (0 - sy));
  const int dx1 = std::min(x + w, x + (src.Width() - sx)), dy1 = std::min(y + h, y + (src.Height() - sy));
  const std::vector<TRect> parts = WritableParts(dst, Rect(dx0, dy0, dx1, dy1));
  if (parts.empty()) return;
  const bool same = &dst == &src;
  const TPixelRows out(dst.Image());
  const TPixelRows in(static_cast<const TBitmap&>(src).Image());
  for (const TRect& p : parts) {
    const std::size_t bytes = static_cast<std::size_t>(p.Width()) * 4;
    const int rows = p.Height();
    if (same && sy != y) {
      // Within one bitmap, rows are walked away from the overlap and moved with memmove.
      const bool upward = sy - y < 0;
      for (int i = 0; i < rows; ++i) {
        const int row = upward ? p.Bottom - 1 - i : p.Top + i;
        std::memmove(out[row] + p.Left, in[row - y + sy] + (p.Left - x + sx), bytes);
      }
      continue;
    }
    // From another bitmap, or along the rows of this one (each row moved within itself).
    ForEachBand(rows, MinBandRows(p.Width()), [&](int first, int last) {
      for (int row = p.Top + first; row < p.Top + last; ++row)
        std::memmove(out[row] + p.Left, in[row - y + sy] + (p.Left - x + sx), bytes);
    });
  }
}

void StretchBits(TBitmap& dst, int x, int y, int w, int h, TBitmap& src, int sx, int sy, int sw, int sh) {
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return;
  // Normalise both rectangles to positive extents and remember the mirroring.
  const bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
  TStretchMap map;
  map.dl = w < 0 ? x + w + 1 : x;
  map.dt = h < 0 ? y + h + 1 : y;
  map.dw = std::abs(w);
  map.dh = std::abs(h);
  const int sl = sw < 0 ? sx + sw + 1 : sx;
  map.st = sh < 0 ? sy + sh + 1 : sy;
  const std::int64_t aw = std::abs(sw);
  map.ah = std::abs(sh);
  map.flipY = flipY;
  const std::vector<TRect> parts = WritableParts(dst, Bounds(map.dl, map.dt, map.dw, map.dh));
  if (parts.empty()) return;
  map.columns.resize(static_cast<std::size_t>(map.dw));
  for (int i = 0; i < map.dw; ++i) {
    const int k = flipX ? map.dw - 1 - i : i;
    map.columns[static_cast<std::size_t>(i)] = sl + static_cast<int>(((2 * static_cast<std::int64_t>(k) + 1) * aw) / (2 * map.dw));
  }
  map.unscaledColumns = true;
  for (int i = 1; i < map.dw && map.unscaledColumns; ++i)
    map.unscaledColumns = map.columns[static_cast<std::size_t>(i)] == map.columns[static_cast<std::size_t>(i - 1)] + 1;
  {
    const int srcW = src.Width();
    const auto inside = [&](int i) {
      const int c = map.columns[static_cast<std::size_t>(i)];
      return c >= 0 && c < srcW;
    };
    int first = 0;
    while (first < map.dw && !inside(first)) ++first;
    int last = first;
    while (last < map.dw && inside(last)) ++last;
    map.insideFrom = map.dl + first;
    map.insideTo = map.dl + last;
  }
  QImage& out = dst.Image();
  if (&dst == &src) {
    StretchWithin(out, map, parts);
    return;
  }
  const QImage& in = src.Image();
  const int srcW = in.width(), srcH = in.height();
  const TPixelRows outRows(out), inRows(in);
  for (const TRect& p : parts) {
    // A row enlarged downward repeats the row above it: that row is copied, not read again pixel
    // by pixel.
    const int from = std::max(p.Left, map.insideFrom), to = std::min(p.Right, map.insideTo);
    ForEachBand(p.Height(), MinBandRows(p.Width()), [&](int first, int last) {
      int previous = -1, previousSource = -1;
      for (int row = p.Top + first; row < p.Top + last; ++row) {
        const int srow = map.SourceRow(row);
        if (srow < 0 || srow >= srcH) continue;
        if (srow == previousSource && !map.unscaledColumns && from < to)
          std::memcpy(outRows[row] + from, outRows[previous] + from, static_cast<std::size_t>(to - from) * 4);
        else
          StretchRow(outRows[row], inRows[srow], map, p, srcW);
        previous = row;
        previousSource = srow;
      }
    });
  }
}

void CopyBitsInRegion(TBitmap& dst, TBitmap& src, const TRegion& region) {
  QImage& out = dst.Image();
  const QImage& in = src.Image();
  const int w = std::min(out.width(), in.width()), h = std::min(out.height(), in.height());
  // Rectangles that overlap copy the same pixels twice, so the region's parts need not be united.
  const std::vector<TRect> rects = region.CoveringRects();
  const TPixelRows outRows(out), inRows(in);
  // Bands of rows, each copying the parts of the rectangles that fall into it.
  ForEachBand(h, MinBandRows(w), [&](int first, int last) {
    for (const TRect& c : rects) {
      const int l = std::max(c.Left, 0), t = std::max(c.Top, first);
      const int r = std::min(c.Right, w), b = std::min(c.Bottom, last);
      if (l >= r || t >= b) continue;
      for (int row = t; row < b; ++row)
        std::memcpy(outRows[row] + l, inRows[row] + l, static_cast<std::size_t>(r - l) * 4);
    }
  });
}

namespace {

// The image a painter paints into when an opaque 32-bit image may be copied into it row by row:
// a raster image (a window's backing store, a bitmap) of an opaque or alpha 32-bit format, at one
// device pixel per pixel, not shared with another image nor with the source.
QImage* PlainTarget(QPainter& p, const QImage& image) {
  if (image.format() != QImage::Format_RGB32 || image.devicePixelRatio() != 1.0) return nullptr;
  QPaintEngine* engine = p.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster) return nullptr;
  QPaintDevice* device = engine->paintDevice();
  if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
  auto* target = static_cast<QImage*>(device);
  const QImage::Format f = target->format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) return nullptr;
  if (target->devicePixelRatio() != 1.0 || !target->isDetached() || target->constBits() == image.constBits())
    return nullptr;
  return target;
}

// One row of an opaque image: the colours as they are, the alpha byte full (as a painter writes
// them, whatever the source's unused byte holds).
void CopyOpaqueRow(std::uint32_t* out, const std::uint32_t* in, int n) {
  for (int x = 0; x < n; ++x) out[x] = in[x] | 0xFF000000u;
}

// Copies of at least this many pixels bypass the caches on their way into the target: a frame's
// copy is not read again soon by this thread, and streaming stores need not fetch the lines
// they overwrite (on x86 they take half the time of plain ones for a 1080p frame).
constexpr qsizetype kStreamedCopyPixels = 64 * 1024;

#if defined(QV_STREAM_AVX2)
// The same 32 bytes at a time, where the target is 32-byte aligned: a frame's copy is bound by
// its writes, and wider streaming stores fill the write-combining buffers with half as many of
// them (a camera's 1080p frames, 25 a second, then cost the window's thread about a third less).
__attribute__((target("avx2"))) void StreamOpaqueRowAvx2(std::uint32_t* out, const std::uint32_t* in, int n) {
  int x = 0;
  for (; x < n && (reinterpret_cast<std::uintptr_t>(out + x) & 31) != 0; ++x) out[x] = in[x] | 0xFF000000u;
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 8 <= n; x += 8)
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x)), alpha));
  for (; x < n; ++x) out[x] = in[x] | 0xFF000000u;
}

// The same a whole cache line (64 bytes) per store, where the target is 64-byte aligned: each
// store fills a write-combining buffer at once, which goes out without waiting for its other
// half (a camera's 1080p frames, 25 a second, then cost the window's thread about a third less
// again, most of all while other programs keep the memory busy).
__attribute__((target("avx512f"))) void StreamOpaqueRowAvx512(std::uint32_t* out, const std::uint32_t* in, int n) {
  int x = 0;
  for (; x < n && (reinterpret_cast<std::uintptr_t>(out + x) & 63) != 0; ++x) out[x] = in[x] | 0xFF000000u;
  const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 16 <= n; x += 16)
    _mm512_stream_si512(reinterpret_cast<__m512i*>(out + x), _mm512_or_si512(_mm512_loadu_si512(in + x), alpha));
  for (; x < n; ++x) out[x] = in[x] | 0xFF000000u;
}
#endif

// The same as CopyOpaqueRow with streaming stores where the target is 16-byte aligned (32 where
// the processor has AVX2, 64 where it has AVX-512); the caller ends its rows with
// StreamedRowsDone before another thread may read them.
std::atomic<int> streamedStoreBits{512};

void StreamOpaqueRow(std::uint32_t* out, const std::uint32_t* in, int n) {
#if defined(QV_STREAM_AVX2)
  const int bits = streamedStoreBits.load(std::memory_order_relaxed);
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  if (avx512 && bits >= 512) {
    StreamOpaqueRowAvx512(out, in, n);
    return;
  }
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && bits >= 256) {
    StreamOpaqueRowAvx2(out, in, n);
    return;
  }
#endif
#if defined(__SSE2__)
  int x = 0;
  for (; x < n && (reinterpret_cast<std::uintptr_t>(out + x) & 15) != 0; ++x) out[x] = in[x] | 0xFF000000u;
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= n; x += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), alpha));
  for (; x < n; ++x) out[x] = in[x] | 0xFF000000u;
#else
  CopyOpaqueRow(out, in, n);
#endif
}

void StreamedRowsDone() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// A target that takes whole frames again and again (a window's backing store) is asked for large
// pages once, as the pictures copied into it are (pixel_memory.h): its writes then cost far fewer
// address translations.
void AdviseLargeTarget(QImage& Target) {
  thread_local const uchar* advised = nullptr;
  thread_local qsizetype advisedBytes = 0;
  const uchar* bits = Target.constBits();
  const qsizetype bytes = Target.sizeInBytes();
  if (bits == advised && bytes == advisedBytes) return;
  advised = bits;
  advisedBytes = bytes;
  AdviseLargePages(Target.bits(), static_cast<std::size_t>(bytes));
}

// An unscaled copy of an opaque image onto the painter's image by the rows themselves, in bands
// on several threads (a painter copies a whole frame on one). Only where the painter may paint:
// inside its image, its clipping and the area being painted (the system clip a widget's paint
// sets). False when the painter's state asks for more than a copy; the caller then draws through
// the painter. With CallerOnly the calling thread copies every row itself.
bool CopyOntoPainterImage(QPainter& p, const QRect& dest, const QImage& image, const QRect& source, bool CallerOnly) {
  if (dest.size() != source.size() || p.opacity() != 1.0) return false;
  QImage* target = PlainTarget(p, image);
  if (target == nullptr) return false;
  const QTransform& m = p.deviceTransform();
  if (m.type() > QTransform::TxTranslate) return false;
  const int dx = static_cast<int>(m.dx()), dy = static_cast<int>(m.dy());
  if (dx != m.dx() || dy != m.dy()) return false;
  // Device coordinates: the destination where its source lies inside the image.
  const QPoint shift = dest.topLeft() - source.topLeft() + QPoint(dx, dy);
  QRegion region(source.intersected(image.rect()).translated(shift));
  region &= dest.translated(dx, dy) & target->rect();
  if (p.hasClipping()) region &= p.clipRegion().translated(dx, dy);
  const QRegion system = p.paintEngine()->systemClip();
  if (!system.isEmpty()) region &= system;
  if (region.isEmpty()) return true;
  std::uint8_t* out = target->bits();
  const std::uint8_t* in = image.constBits();
  const qsizetype outStride = target->bytesPerLine(), inStride = image.bytesPerLine();
  const QRect box = region.boundingRect();
  const std::vector<QRect> rects(region.begin(), region.end());
  const bool streamed = static_cast<qsizetype>(box.width()) * box.height() >= kStreamedCopyPixels;
  if (streamed) AdviseLargeTarget(*target);
  const auto band = [&](int first, int last) {
    const int top = box.top() + first, bottom = box.top() + last;
    for (const QRect& r : rects)
      for (int y = std::max(r.top(), top); y < std::min(r.bottom() + 1, bottom); ++y) {
        auto* to = reinterpret_cast<std::uint32_t*>(out + y * outStride) + r.left();
        const auto* from =
            reinterpret_cast<const std::uint32_t*>(in + (y - shift.y()) * inStride) + (r.left() - shift.x());
        if (streamed) StreamOpaqueRow(to, from, r.width());
        else CopyOpaqueRow(to, from, r.width());
      }
    if (streamed) StreamedRowsDone();
  };
  if (CallerOnly) band(0, box.height());
  else ForEachBand(box.height(), MinBandRows(box.width()), band);
  return true;
}

// Qt's raster engine hands a scaled draw of about a hundred rows or more to its pool of helper
// threads, waking them for every draw; a draw clipped to fewer rows runs on the calling thread.
// For a camera's pictures, scaled many times a second into a view of modest size, the wake-ups
// cost far more CPU than the scaling itself (a 960 x 540 picture into 640 x 360: a third of the
// CPU, and less time too). The pixels are the same: each band is the same scaled draw, clipped.
constexpr int kCallerScaledRows = 80;
// Larger scaled draws (a 4K view) keep the helpers: alone the caller would take half as long again.
constexpr qsizetype kCallerScaledPixels = 1920 * 1080;

bool DrawScaledOnCaller(QPainter& p, const QRect& dest, const QImage& image, const QRect& source) {
  const QRect box = dest.normalized();
  if (static_cast<qsizetype>(box.width()) * box.height() > kCallerScaledPixels) return false;
  for (int top = box.top(); top <= box.bottom(); top += kCallerScaledRows) {
    p.save();
    p.setClipRect(QRect(box.left(), top, box.width(), std::min(kCallerScaledRows, box.bottom() + 1 - top)),
                  Qt::IntersectClip);
    p.drawImage(dest, image, source);
    p.restore();
  }
  return true;
}

void DrawImageToCanvas(TCanvas& canvas, const TRect& dest, const QImage& image, const TRect& source, bool smooth,
                       bool callerOnly = false) {
  QPainter* p = canvas.Painter();
  if (p == nullptr) return;
  if (CopyOntoPainterImage(*p, ToQRect(dest), image, ToQRect(source), callerOnly)) return;
  p->save();
  p->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  p->setCompositionMode(QPainter::CompositionMode_Source);
  if (!callerOnly || !DrawScaledOnCaller(*p, ToQRect(dest), image, ToQRect(source)))
    p->drawImage(ToQRect(dest), image, ToQRect(source));
  p->restore();
}

}  // namespace

void StretchBitsToCanvas(TCanvas& canvas, const TRect& dest, TBitmap& src, const TRect& source, bool smooth) {
  if (dest.IsEmpty() || source.IsEmpty() || src.Empty()) return;
  DrawImageToCanvas(canvas, dest, src.Image(), source, smooth);
}

void StretchPixelsToCanvas(TCanvas& canvas, const TRect& dest, const std::uint32_t* pixels, int width, int height,
                           const TRect& source, bool smooth, bool callerOnly) {
  if (dest.IsEmpty() || source.IsEmpty() || pixels == nullptr || width <= 0 || height <= 0) return;
  // Read where they lie: an image over memory it may not write never copies it.
  const QImage image(reinterpret_cast<const uchar*>(pixels), width, height, static_cast<qsizetype>(width) * 4,
                     QImage::Format_RGB32);
  DrawImageToCanvas(canvas, dest, image, source, smooth, callerOnly);
}

void LimitStreamedStoreBits(int Bits) { streamedStoreBits.store(Bits, std::memory_order_relaxed); }
