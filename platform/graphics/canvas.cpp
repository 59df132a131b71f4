#include "platform/graphics/canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/qt_graphics.h"
#include "platform/graphics/region.h"
#include "platform/graphics/qt_text.h"
#include "platform/kernel/qtext.h"

namespace {

QFont MakeQFont(const TFont& font) {
  QFont f(QString::fromStdString(SubstituteFontFamily(font.Name())));
  f.setPixelSize(font.PixelSize());
  f.setBold((font.Style() & fsBold) != 0);
  f.setItalic((font.Style() & fsItalic) != 0);
  f.setUnderline((font.Style() & fsUnderline) != 0);
  f.setStrikeOut((font.Style() & fsStrikeOut) != 0);
  if (font.Pitch() == TFontPitch::fpFixed) f.setFixedPitch(true);
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferFullHinting);
  f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferMatch | QFont::NoAntialias));
  return f;
}

}  // namespace

QFont ToQFont(const TFont& font) {
  // The last fonts asked for, per thread: making a QFont resolves its family each time.
  struct Entry {
    std::string name;
    int height;
    TFontStyles style;
    TFontPitch pitch;
    QFont font;
  };
  thread_local std::vector<Entry> cache;
  for (const Entry& e : cache)
    if (e.height == font.Height() && e.style == font.Style() && e.pitch == font.Pitch() && e.name == font.Name())
      return e.font;
  if (cache.size() >= 16) cache.erase(cache.begin());
  cache.push_back({font.Name(), font.Height(), font.Style(), font.Pitch(), MakeQFont(font)});
  return cache.back().font;
}

TCanvas::TCanvas() = default;

TCanvas::~TCanvas() { Release(); }

void TCanvas::BindPainter(QPainter* painter, int width, int height) {
  Release();
  if (painter_ != nullptr && painter_->isActive() && (appliedOrg_.X != 0 || appliedOrg_.Y != 0))
    painter_->translate(-appliedOrg_.X, -appliedOrg_.Y);
  appliedOrg_ = TPoint{};
  painter_ = painter;
  width_ = width;
  height_ = height;
  clip_ = TRect{};
}

void TCanvas::BindDevice(QPaintDevice* device, int width, int height) {
  Release();
  painter_ = nullptr;
  device_ = device;
  width_ = width;
  height_ = height;
}

QPainter* TCanvas::Painter() {
  BeforeDraw();
  if (painter_ == nullptr && device_ != nullptr) {
    ownPainter_ = std::make_unique<QPainter>(device_);
    painter_ = ownPainter_.get();
  }
  if (painter_ != nullptr) {
    painter_->setRenderHint(QPainter::Antialiasing, false);
    ApplyViewportOrg();
    ApplyClip();
  }
  return painter_;
}

void TCanvas::ApplyViewportOrg() {
  if (viewportOrg_.X == appliedOrg_.X && viewportOrg_.Y == appliedOrg_.Y) return;
  painter_->translate(viewportOrg_.X - appliedOrg_.X, viewportOrg_.Y - appliedOrg_.Y);
  appliedOrg_ = viewportOrg_;
}

void TCanvas::SetViewportOrg(int x, int y) {
  viewportOrg_ = {x, y};
  if (painter_ != nullptr) {
    ApplyViewportOrg();
    ApplyClip();
  }
}

void TCanvas::ApplyClip() {
  if (clipRegion_) {
    QRegion region = clipRegion_->QtRegion();
    if (!clip_.IsEmpty()) region = region.intersected(ToQRect(clip_));
    painter_->setClipRegion(region);
  } else if (clip_.IsEmpty()) {
    painter_->setClipping(false);
  } else {
    painter_->setClipRect(ToQRect(clip_));
  }
}

void TCanvas::SelectClipRegion(const TRegion* region) {
  if (region == nullptr) {
    clipRegion_.reset();
    clip_ = TRect{};
  } else {
    clipRegion_ = std::make_unique<TRegion>(*region);
  }
  if (painter_ != nullptr) ApplyClip();
}

void TCanvas::Release() {
  if (ownPainter_) {
    ownPainter_->end();
    ownPainter_.reset();
    painter_ = nullptr;
    appliedOrg_ = TPoint{};
  }
}

void TCanvas::SetClipRect(const TRect& r) {
  clip_ = r;
  if (painter_ != nullptr) ApplyClip();
}

TRect TCanvas::ClipRect() const { return clip_.IsEmpty() ? Rect(0, 0, width_, height_) : clip_; }

void TCanvas::ApplyPen(QPainter& p) {
  if (pen_.Style() == TPenStyle::psClear) {
    p.setPen(Qt::NoPen);
    return;
  }
  QPen qp(ToQColor(pen_.Color()));
  qp.setWidth(pen_.Width() < 1 ? 1 : pen_.Width());
  qp.setCapStyle(Qt::RoundCap);
  qp.setJoinStyle(Qt::RoundJoin);
  switch (pen_.Style()) {
    case TPenStyle::psDash: qp.setStyle(Qt::DashLine); break;
    case TPenStyle::psDot: qp.setStyle(Qt::DotLine); break;
    case TPenStyle::psDashDot: qp.setStyle(Qt::DashDotLine); break;
    case TPenStyle::psDashDotDot: qp.setStyle(Qt::DashDotDotLine); break;
    default: qp.setStyle(Qt::SolidLine); break;
  }
  p.setPen(qp);
  switch (pen_.Mode()) {
    case TPenMode::pmXor: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case TPenMode::pmNotXor: p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
    default: p.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
  }
}

// A one-pixel solid line by Bresenham's rule, without its end point (as GDI draws it).
void TCanvas::DrawThinLine(QPainter& p, int x0, int y0, int x1, int y1) {
  const QColor color = ToQColor(pen_.Color());
  if (y0 == y1) {
    if (x0 == x1) return;
    const int l = x0 < x1 ? x0 : x1 + 1;
    const int r = x0 < x1 ? x1 : x0 + 1;
    p.fillRect(QRect(l, y0, r - l, 1), color);
    return;
  }
  if (x0 == x1) {
    const int t = y0 < y1 ? y0 : y1 + 1;
    const int b = y0 < y1 ? y1 : y0 + 1;
    p.fillRect(QRect(x0, t, 1, b - t), color);
    return;
  }
  QPolygon points;
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int x = x0, y = y0;
  while (!(x == x1 && y == y1)) {
    points << QPoint(x, y);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  p.setPen(QPen(color, 1));
  p.drawPoints(points);
}

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  QPainter* p = Painter();
  if (p != nullptr && pen_.Style() != TPenStyle::psClear) {
    p->save();
    ApplyPen(*p);
    if (pen_.Width() <= 1 && pen_.Style() == TPenStyle::psSolid)
      DrawThinLine(*p, penPos_.X, penPos_.Y, x, y);
    else
      p->drawLine(penPos_.X, penPos_.Y, x, y);
    p->restore();
  }
  penPos_ = {x, y};
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  const TPoint saved = penPos_;
  MoveTo(points[0].X, points[0].Y);
  for (std::size_t i = 1; i < points.size(); ++i) LineTo(points[i].X, points[i].Y);
  penPos_ = saved;
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  QPainter* p = Painter();
  if (p == nullptr || points.size() < 2) return;
  QPolygon poly;
  for (const TPoint& pt : points) poly << QPoint(pt.X, pt.Y);
  p->save();
  ApplyPen(*p);
  SetShapeBrush(*p, brush_);
  p->drawPolygon(poly);
  p->restore();
}

void TCanvas::FillRect(const TRect& r) {
  QPainter* p = Painter();
  if (p == nullptr || r.IsEmpty() || brush_.Style() == TBrushStyle::bsClear) return;
  p->fillRect(ToQRect(r), ToQColor(brush_.Color()));
}

void TCanvas::FrameRect(const TRect& r) {
  QPainter* p = Painter();
  if (p == nullptr || r.IsEmpty()) return;
  const QColor c = ToQColor(brush_.Color());
  p->fillRect(QRect(r.Left, r.Top, r.Width(), 1), c);
  p->fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
  p->fillRect(QRect(r.Left, r.Top, 1, r.Height()), c);
  p->fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  QPainter* p = Painter();
  if (p == nullptr) return;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  if (right == left || bottom == top) return;
  if (brush_.Style() != TBrushStyle::bsClear)
    p->fillRect(QRect(left, top, right - left, bottom - top), ToQColor(brush_.Color()));
  if (pen_.Style() == TPenStyle::psClear) return;
  const int w = pen_.Width() < 1 ? 1 : pen_.Width();
  const QColor c = ToQColor(pen_.Color());
  const int width = right - left, height = bottom - top;
  p->fillRect(QRect(left, top, width, std::min(w, height)), c);
  p->fillRect(QRect(left, bottom - std::min(w, height), width, std::min(w, height)), c);
  p->fillRect(QRect(left, top, std::min(w, width), height), c);
  p->fillRect(QRect(right - std::min(w, width), top, std::min(w, width), height), c);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  QPainter* p = Painter();
  if (p == nullptr) return;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  if (right - left < 1 || bottom - top < 1) return;
  // Pixel-exact inside the bounding box, as GDI draws it: the interior in the brush, a ring of
  // the pen's width in the pen.
  const QRegion outer(QRect(left, top, right - left, bottom - top), QRegion::Ellipse);
  QRegion ring;
  if (pen_.Style() != TPenStyle::psClear) {
    const int w = std::max(1, pen_.Width());
    const QRect inner(left + w, top + w, right - left - 2 * w, bottom - top - 2 * w);
    ring = inner.isValid() && !inner.isEmpty() ? outer.subtracted(QRegion(inner, QRegion::Ellipse)) : outer;
  }
  p->save();
  if (pen_.Mode() == TPenMode::pmXor) p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  if (brush_.Style() != TBrushStyle::bsClear) {
    const QColor c = ToQColor(brush_.Color());
    for (const QRect& r : outer.subtracted(ring)) p->fillRect(r, c);
  }
  const QColor pc = ToQColor(pen_.Color());
  for (const QRect& r : ring) p->fillRect(r, pc);
  p->restore();
}

TSize TCanvas::TextExtent(const std::string& text) {
  // Extents measured before, per thread, by font and text: cells and labels measure the same
  // texts again at every paint, and shaping a text costs far more than finding it here.
  thread_local std::unordered_map<std::string, TSize> known;
  if (text.size() > 256) {  // long texts are rarely measured twice: not kept
    const QFontMetrics fm(ToQFont(font_));
    return {fm.horizontalAdvance(ToQString(text)), fm.height()};
  }
  std::string key;
  key.reserve(font_.Name().size() + text.size() + 16);
  key += font_.Name();
  key += '\0';
  key += std::to_string(font_.Height());
  key += '/';
  key += std::to_string(static_cast<int>(font_.Style()));
  key += '/';
  key += std::to_string(static_cast<int>(font_.Pitch()));
  key += '\0';
  key += text;
  const auto it = known.find(key);
  if (it != known.end()) return it->second;
  const QFontMetrics fm(ToQFont(font_));
  const TSize size{fm.horizontalAdvance(ToQString(text)), fm.height()};
  if (known.size() >= 4096) known.clear();
  known.emplace(std::move(key), size);
  return size;
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  QPainter* p = Painter();
  const QFont f = ToQFont(font_);
  const QFontMetrics fm(f);
  const QString s = ToQString(text);
  const int w = fm.horizontalAdvance(s);
  if (p != nullptr) {
    p->save();
    if (font_.Orientation() != 0) {
      // Turned about the text's top left corner, counter-clockwise.
      p->translate(x, y);
      p->rotate(-font_.Orientation() / 10.0);
      p->translate(-x, -y);
    }
    if (brush_.Style() != TBrushStyle::bsClear && bkMode_ != TRANSPARENT)
      p->fillRect(QRect(x, y, w, fm.height()), ToQColor(brush_.Color()));
    p->setPen(ToQColor(font_.Color()));
    DrawTextLine(*p, f, QPointF(x, y + fm.ascent()), s, textRendering_);
    p->restore();
  }
  penPos_ = {x + w, y};
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
  QPainter* p = Painter();
  if (p == nullptr) return;
  const QFont f = ToQFont(font_);
  const QFontMetrics fm(f);
  p->save();
  p->setClipRect(ToQRect(r), Qt::IntersectClip);
  if (brush_.Style() != TBrushStyle::bsClear && bkMode_ != TRANSPARENT)
    p->fillRect(ToQRect(r), ToQColor(brush_.Color()));
  p->setPen(ToQColor(font_.Color()));
  DrawTextLine(*p, f, QPointF(x, y + fm.ascent()), ToQString(text), textRendering_);
  p->restore();
}

void TCanvas::GradientFill(const TRect& r, TColor color1, std::uint8_t alpha1, TColor color2, std::uint8_t alpha2,
                           bool horizontal) {
  QPainter* p = Painter();
  if (p == nullptr || r.IsEmpty()) return;
  QColor c1 = ToQColor(color1), c2 = ToQColor(color2);
  c1.setAlpha(alpha1);
  c2.setAlpha(alpha2);
  p->save();
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (c1 == c2) {
    p->fillRect(ToQRect(r), c1);
  } else {
    QLinearGradient g(QPointF(r.Left, r.Top), horizontal ? QPointF(r.Right, r.Top) : QPointF(r.Left, r.Bottom));
    g.setColorAt(0, c1);
    g.setColorAt(1, c2);
    p->fillRect(ToQRect(r), QBrush(g));
  }
  p->restore();
}

void TCanvas::FrameRectAlpha(const TRect& r, TColor color, std::uint8_t alpha, int width) {
  QPainter* p = Painter();
  if (p == nullptr || r.IsEmpty() || width <= 0) return;
  QColor c = ToQColor(color);
  c.setAlpha(alpha);
  const int w = std::min({width, r.Width(), r.Height()});
  p->save();
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->fillRect(QRect(r.Left, r.Top, r.Width(), w), c);
  p->fillRect(QRect(r.Left, r.Bottom - w, r.Width(), w), c);
  p->fillRect(QRect(r.Left, r.Top + w, w, r.Height() - 2 * w), c);
  p->fillRect(QRect(r.Right - w, r.Top + w, w, r.Height() - 2 * w), c);
  p->restore();
}

void TCanvas::Draw(int x, int y, TGraphic& graphic) {
  if (graphic.Empty()) return;
  graphic.Draw(*this, Bounds(x, y, graphic.Width(), graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& dest, TGraphic& graphic) {
  if (graphic.Empty() || dest.IsEmpty()) return;
  graphic.Draw(*this, dest);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
  // Only bitmap canvases can be read: they bind a QImage as their device.
  source.Release();
  auto* image = dynamic_cast<QImage*>(source.device_);
  QPainter* p = Painter();
  if (p == nullptr || image == nullptr) return;
  p->drawImage(ToQRect(dest), *image, ToQRect(sourceRect).translated(source.viewportOrg_.X, source.viewportOrg_.Y));
}

TColor TCanvas::Pixel(int x, int y) {
  Release();
  auto* image = dynamic_cast<QImage*>(device_);
  x += viewportOrg_.X;
  y += viewportOrg_.Y;
  if (image == nullptr || !image->valid(x, y)) return clNone;
  return FromQColor(QColor::fromRgb(image->pixel(x, y)));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  QPainter* p = Painter();
  if (p == nullptr) return;
  p->fillRect(QRect(x, y, 1, 1), ToQColor(color));
}
