// Graphics objects of the flat drawing layer: start-up, surface state (smoothing, transform,
// clip), fills and outlines of shapes, and pictures.
#include <QPaintDevice>
#include <QPen>

#include <atomic>
#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/graphics/gdiplus/gdiplus_internal.h"

namespace {

// Draws shapes, outlines and pictures with the painter borrowed from a canvas. A graphics object
// saves the painter's state when it is created and restores it when deleted, so transform, clip
// and render hints set in between last only as long as the object. Fills meet in FillShape, which
// makes one painter fill for a single colour, tries a radial brush for a path gradient and
// otherwise colours a picture pixel by pixel; outlines meet in Stroke. The start count gates the
// creation of graphics and pens, so GdiplusStartup has to come first.
std::atomic<int> startCount{0};
// Tokens count up from 1, which leaves 0 free to mean "no token" in GdiplusShutdown.
std::atomic<std::uintptr_t> nextToken{1};

QPen ToPen(const GpPen& pen) {
  QPen q(ToColor(pen.color));
  // Qt treats width 0 as a cosmetic pen, one device pixel wide under any transform. Using 1.0
  // instead lets a thin pen scale with the world transform like the others.
  q.setWidthF(pen.width <= 0 ? 1.0 : pen.width);
  // Qt's default square cap would lengthen a line by half the pen width at each end: from 0 to 10
  // with width 4 it would cover -2 to 12. The flat cap stops at the end points.
  q.setCapStyle(Qt::FlatCap);
  q.setJoinStyle(Qt::MiterJoin);
  switch (pen.dash) {
    case 1: q.setStyle(Qt::DashLine); break;
    case 2: q.setStyle(Qt::DotLine); break;
    case 3: q.setStyle(Qt::DashDotLine); break;
    case 4: q.setStyle(Qt::DashDotDotLine); break;
    default: q.setStyle(Qt::SolidLine); break;
  }
  return q;
}

GpStatus Stroke(GpGraphics* g, const GpPen* pen, const QPainterPath& shape) {
  if (g == nullptr || g->painter == nullptr || pen == nullptr) return StatusInvalidParameter;
  if ((pen->color >> 24) == 0) return StatusOk;
  // Set on each stroke, because the smoothing mode may have changed since the last call and the
  // painter keeps whatever hint was used before.
  g->painter->setRenderHint(QPainter::Antialiasing, g->Smooth());
  g->painter->strokePath(shape, ToPen(*pen));
  return StatusOk;
}

// Has to run after each change of the world matrix, and after the clip code has put the painter
// into device coordinates.
void ApplyTransform(GpGraphics* g) { g->painter->setTransform(g->Full()); }

// Without an enabled key the source comes back as it is; otherwise the result is a changed copy,
// and the image object keeps its own pixels.
QImage Keyed(const QImage& source, const GpImageAttributes* attributes) {
  if (attributes == nullptr || !attributes->keyed) return source;
  QImage out = source.convertToFormat(QImage::Format_ARGB32);
  const ARGB lo = attributes->low, hi = attributes->high;
  // The bounds are inclusive and tested for red, green and blue separately; alpha is not compared.
  // With low F0F0F0 and high FFFFFF, F8F0FF is keyed, but F8EFFF is not, as its green EF lies
  // below F0.
  auto inside = [&](ARGB c, int shift) {
    const unsigned v = (c >> shift) & 0xFF;
    return v >= ((lo >> shift) & 0xFF) && v <= ((hi >> shift) & 0xFF);
  };
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if (inside(line[x], 16) && inside(line[x], 8) && inside(line[x], 0)) line[x] = 0;
  }
  return out;
}

}  // namespace

GpStatus GdiplusStartup(std::uintptr_t* token, const GdiplusStartupInput* input) {
  if (token == nullptr) return StatusInvalidParameter;
  // A null input is accepted and skips the version check. A refused version leaves the count
  // unchanged, so it needs no matching shutdown.
  if (input != nullptr && input->GdiplusVersion != 1) return StatusUnsupportedVersion;
  ++startCount;
  *token = nextToken++;
  return StatusOk;
}

void GdiplusShutdown(std::uintptr_t token) {
  if (token == 0) return;
  int n = startCount.load();
  // Stops at zero: a plain decrement would let a surplus shutdown reach -1, and the next start-up
  // would then only bring the count to 0, which reads as not started. A failed exchange reloads n,
  // so n > 0 is tested again.
  while (n > 0 && !startCount.compare_exchange_weak(n, n - 1)) {
  }
}

bool GdiplusStarted() { return startCount.load() > 0; }

GpStatus GdipCreateFromCanvas(TCanvas* canvas, GpGraphics** graphics) {
  if (graphics == nullptr) return StatusInvalidParameter;
  *graphics = nullptr;
  if (!GdiplusStarted()) return StatusNotInitialized;
  if (canvas == nullptr) return StatusInvalidParameter;
  QPainter* p = canvas->Painter();
  if (p == nullptr || !p->isActive()) return StatusInvalidParameter;
  auto* g = new GpGraphics;
  g->painter = p;
  // Paired with the restore in GdipDeleteGraphics. Saved states form a stack, so two graphics on
  // the same painter have to be deleted in reverse order of creation, and the painter must still
  // be there at deletion.
  p->save();
  g->base = p->transform();
  g->baseClipped = p->hasClipping();
  // clipPath gives the clip in the painter's current coordinates. Mapping it to device coordinates
  // lets ClipTo and GdipResetClip put it back later, whatever the world transform is by then.
  if (g->baseClipped) g->baseClip = p->transform().map(p->clipPath());
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->setRenderHint(QPainter::Antialiasing, false);
  // Nothing below changes this hint, so scaled pictures are interpolated whatever the smoothing
  // mode; that mode governs only the edges of fills and strokes.
  p->setRenderHint(QPainter::SmoothPixmapTransform, true);
  *graphics = g;
  return StatusOk;
}

GpStatus GdipDeleteGraphics(GpGraphics* graphics) {
  if (graphics == nullptr) return StatusInvalidParameter;
  if (graphics->painter != nullptr) graphics->painter->restore();
  delete graphics;
  return StatusOk;
}

GpStatus GdipSetSmoothingMode(GpGraphics* graphics, int mode) {
  if (graphics == nullptr || mode < 0 || mode > 5) return StatusInvalidParameter;
  // Only stored here; the next fill or stroke hands it to the painter through Smooth().
  graphics->smoothing = mode;
  return StatusOk;
}

GpStatus GdipGetSmoothingMode(GpGraphics* graphics, int* mode) {
  if (graphics == nullptr || mode == nullptr) return StatusInvalidParameter;
  *mode = graphics->smoothing;
  return StatusOk;
}

GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, int hint) {
  if (graphics == nullptr || hint < 0 || hint > 5) return StatusInvalidParameter;
  graphics->textHint = hint;
  return StatusOk;
}

GpStatus GdipGetDpiY(GpGraphics* graphics, float* dpi) {
  if (graphics == nullptr || dpi == nullptr || graphics->painter == nullptr) return StatusInvalidParameter;
  *dpi = static_cast<float>(graphics->painter->device()->logicalDpiY());
  return StatusOk;
}

GpStatus GdipSetWorldTransform(GpGraphics* graphics, const GpMatrix* matrix) {
  if (graphics == nullptr || matrix == nullptr) return StatusInvalidParameter;
  // Replaces the earlier world matrix rather than multiplying with it, and copies the values, so
  // the caller may delete its matrix afterwards. A clip already set stays where it is on the
  // surface.
  graphics->world = matrix->m;
  ApplyTransform(graphics);
  return StatusOk;
}

GpStatus GdipResetWorldTransform(GpGraphics* graphics) {
  if (graphics == nullptr) return StatusInvalidParameter;
  graphics->world = QTransform();
  ApplyTransform(graphics);
  return StatusOk;
}

// The shape is in world coordinates. Intersecting narrows the present clip; replacing first goes
// back to the clip the canvas had when the graphics object was created.
static GpStatus ClipTo(GpGraphics* g, const QPainterPath& shape, int combineMode) {
  if (g == nullptr) return StatusInvalidParameter;
  QPainter& p = *g->painter;
  if (combineMode == 1) {
    p.setClipPath(shape, Qt::IntersectClip);
    return StatusOk;
  }
  if (combineMode != 0) return StatusNotImplemented;
  // baseClip is in device coordinates, so the painter needs the identity transform while it is
  // set; otherwise the transform would be applied to it a second time.
  p.setTransform(QTransform());
  if (g->baseClipped)
    p.setClipPath(g->baseClip, Qt::ReplaceClip);
  else
    p.setClipping(false);
  ApplyTransform(g);
  // Replacing still respects the canvas's own clip: if that covers x 0 to 100 and the shape 50 to
  // 150, drawing is limited to 50 to 100.
  p.setClipPath(shape, g->baseClipped ? Qt::IntersectClip : Qt::ReplaceClip);
  return StatusOk;
}

GpStatus GdipSetClipRegion(GpGraphics* graphics, const GpRegion* region, int combineMode) {
  if (region == nullptr) return StatusInvalidParameter;
  return ClipTo(graphics, region->path, combineMode);
}

GpStatus GdipSetClipPath(GpGraphics* graphics, const GpPath* path, int combineMode) {
  if (path == nullptr) return StatusInvalidParameter;
  return ClipTo(graphics, path->Shape(), combineMode);
}

// Goes back to the clip the canvas had at creation, which is not necessarily an unclipped surface.
// The transform is dropped and reapplied for the same reason as in ClipTo.
GpStatus GdipResetClip(GpGraphics* graphics) {
  if (graphics == nullptr) return StatusInvalidParameter;
  QPainter& p = *graphics->painter;
  p.setTransform(QTransform());
  if (graphics->baseClipped)
    p.setClipPath(graphics->baseClip, Qt::ReplaceClip);
  else
    p.setClipping(false);
  ApplyTransform(graphics);
  return StatusOk;
}

// When isRect is set, rect has to describe the same rectangle as shape, both in world coordinates,
// since either may be the one that is drawn.
GpStatus FillShape(GpGraphics* g, const GpBrush* brush, const QPainterPath& shape, bool isRect, const QRectF& rect) {
  if (g == nullptr || g->painter == nullptr || brush == nullptr) return StatusInvalidParameter;
  QPainter& p = *g->painter;
  ARGB single = 0;
  bool plain = false;
  if (brush->kind == GpBrush::Solid) {
    single = static_cast<const GpSolidBrush*>(brush)->color;
    plain = true;
  } else if (brush->kind == GpBrush::Linear) {
    const auto* lb = static_cast<const GpLinearBrush*>(brush);
    // A gradient between two equal colours is the same everywhere, so it can take the quick
    // single-colour route.
    if (lb->color1 == lb->color2) {
      single = lb->color1;
      plain = true;
    }
  }
  if (plain) {
    if ((single >> 24) == 0) return StatusOk;
    p.setRenderHint(QPainter::Antialiasing, g->Smooth());
    // One colour over a rectangle: a single fill of the painter, exact to the byte.
    if (isRect && !g->Smooth())
      p.fillRect(rect, ToColor(single));
    else
      p.fillPath(shape, ToColor(single));
    return StatusOk;
  }
  QBrush radial;
  // AsRadial returns false when the gradient cannot be expressed as a radial brush for this shape;
  // control then falls through to the pixel-by-pixel route.
  if (brush->kind == GpBrush::PathGradient && static_cast<const GpPathGradientBrush*>(brush)->AsRadial(shape, radial)) {
    p.setRenderHint(QPainter::Antialiasing, g->Smooth());
    p.fillPath(shape, radial);
    return StatusOk;
  }
  const QTransform full = g->Full();
  const QPainterPath device = full.map(shape);
  const QRect surface(0, 0, p.device()->width(), p.device()->height());
  // One spare pixel on each side leaves room for smoothed edges, and cutting to the surface keeps
  // the picture's size bounded. A shape from 10.5 to 20.5 aligns to 10 to 21 and grows to 9 to 22.
  const QRect area = device.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(surface);
  if (area.isEmpty()) return StatusOk;
  bool invertible = false;
  const QTransform toWorld = full.inverted(&invertible);
  // A transform without an inverse flattens the shape to a line or point, so there is no area to
  // fill and that counts as success.
  if (!invertible) return StatusOk;
  // Page coordinates undo only the canvas's base transform, not the world transform. The brush
  // gets both positions and can anchor its pattern to either.
  const QTransform toPage = g->base.inverted();
  QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
  const bool affine = toWorld.isAffine() && toPage.isAffine();
  // In an affine map, one device pixel to the right is the same step everywhere, so Row needs only
  // a start and a step. If the full transform scales by 2, dw is (0.5, 0).
  const QPointF dw = toWorld.map(QPointF(1, 0)) - toWorld.map(QPointF(0, 0));
  const QPointF dp = toPage.map(QPointF(1, 0)) - toPage.map(QPointF(0, 0));
  for (int y = 0; y < area.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    if (affine) {
      // Adding 0.5 samples at the pixel's centre: column 9 is looked up at 9.5.
      const QPointF d(area.x() + 0.5, area.y() + y + 0.5);
      brush->Row(toWorld.map(d), dw, toPage.map(d), dp, area.width(), line);
      continue;
    }
    // With perspective the step changes along the row, so each pixel is mapped by itself. At gives
    // plain ARGB, while the picture holds premultiplied colours.
    for (int x = 0; x < area.width(); ++x) {
      const QPointF d(area.x() + x + 0.5, area.y() + y + 0.5);
      const QPointF w = toWorld.map(d);
      const QPointF pg = toPage.map(d);
      line[x] = qPremultiply(brush->At(w.x(), w.y(), pg.x(), pg.y()));
    }
  }
  p.save();
  // The path is already in device coordinates, so the transform must be off here. The clip is kept
  // on the device and still applies.
  p.resetTransform();
  p.setRenderHint(QPainter::Antialiasing, g->Smooth());
  QBrush qb(image);
  // Moves the picture's first pixel to the corner of area, so each colour lands on the pixel it
  // was computed for instead of being tiled from the surface's origin.
  qb.setTransform(QTransform::fromTranslate(area.x(), area.y()));
  p.fillPath(device, qb);
  p.restore();
  return StatusOk;
}

GpStatus GdipFillRectangle(GpGraphics* graphics, const GpBrush* brush, float x, float y, float w, float h) {
  // An empty rectangle is a success that draws nothing, but null arguments are still reported.
  if (w <= 0 || h <= 0) return graphics && brush ? StatusOk : StatusInvalidParameter;
  QPainterPath shape;
  const QRectF r(x, y, w, h);
  shape.addRect(r);
  return FillShape(graphics, brush, shape, true, r);
}

GpStatus GdipFillPath(GpGraphics* graphics, const GpBrush* brush, const GpPath* path) {
  if (path == nullptr) return StatusInvalidParameter;
  return FillShape(graphics, brush, path->Shape());
}

GpStatus GdipFillEllipse(GpGraphics* graphics, const GpBrush* brush, float x, float y, float w, float h) {
  QPainterPath shape;
  shape.addEllipse(QRectF(x, y, w, h));
  return FillShape(graphics, brush, shape);
}

GpStatus GdipFillRegion(GpGraphics* graphics, const GpBrush* brush, const GpRegion* region) {
  if (region == nullptr) return StatusInvalidParameter;
  return FillShape(graphics, brush, region->path);
}

GpStatus GdipDrawPath(GpGraphics* graphics, const GpPen* pen, const GpPath* path) {
  if (path == nullptr) return StatusInvalidParameter;
  // Outlines use the stored path directly, while fills and clips go through Shape().
  return Stroke(graphics, pen, path->path);
}

GpStatus GdipDrawRectangle(GpGraphics* graphics, const GpPen* pen, float x, float y, float w, float h) {
  QPainterPath shape;
  // The pen is centred on the edge: at x = 10 with width 2, the left side covers 9 to 11.
  shape.addRect(QRectF(x, y, w, h));
  return Stroke(graphics, pen, shape);
}

GpStatus GdipDrawEllipse(GpGraphics* graphics, const GpPen* pen, float x, float y, float w, float h) {
  QPainterPath shape;
  shape.addEllipse(QRectF(x, y, w, h));
  return Stroke(graphics, pen, shape);
}

GpStatus GdipDrawLine(GpGraphics* graphics, const GpPen* pen, float x1, float y1, float x2, float y2) {
  QPainterPath shape(QPointF(x1, y1));
  shape.lineTo(x2, y2);
  return Stroke(graphics, pen, shape);
}

GpStatus GdipDrawImageI(GpGraphics* graphics, const GpImage* image, int x, int y) {
  if (graphics == nullptr || image == nullptr) return StatusInvalidParameter;
  // One image pixel covers one world unit, so the world transform alone scales the picture.
  graphics->painter->drawImage(QPointF(x, y), image->image);
  return StatusOk;
}

GpStatus GdipDrawImageRect(GpGraphics* graphics, const GpImage* image, float x, float y, float w, float h) {
  if (graphics == nullptr || image == nullptr) return StatusInvalidParameter;
  graphics->painter->drawImage(QRectF(x, y, w, h), image->image);
  return StatusOk;
}

GpStatus GdipDrawImageRectRect(GpGraphics* graphics, const GpImage* image, float dx, float dy, float dw, float dh,
                               float sx, float sy, float sw, float sh, int srcUnit,
                               const GpImageAttributes* attributes) {
  if (graphics == nullptr || image == nullptr) return StatusInvalidParameter;
  if (srcUnit != 2) return StatusNotImplemented;
  // Keying comes before scaling, so the key is compared with the picture's own colours and not
  // with interpolated ones.
  const QImage source = Keyed(image->image, attributes);
  graphics->painter->drawImage(QRectF(dx, dy, dw, dh), source, QRectF(sx, sy, sw, sh));
  return StatusOk;
}

GpStatus GdipCreatePen1(ARGB color, float width, int unit, GpPen** pen) {
  if (pen == nullptr) return StatusInvalidParameter;
  *pen = nullptr;
  if (!GdiplusStarted()) return StatusNotInitialized;
  if (unit != 0 && unit != 2) return StatusInvalidParameter;
  *pen = new GpPen{color, width, 0};
  return StatusOk;
}

GpStatus GdipDeletePen(GpPen* pen) {
  if (pen == nullptr) return StatusInvalidParameter;
  delete pen;
  return StatusOk;
}

GpStatus GdipSetPenDashStyle(GpPen* pen, int dashStyle) {
  // The range matches the styles ToPen translates; a refused value leaves the earlier style in
  // place.
  if (pen == nullptr || dashStyle < 0 || dashStyle > 4) return StatusInvalidParameter;
  pen->dash = dashStyle;
  return StatusOk;
}
