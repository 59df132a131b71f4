#include "platform/graphics/region.h"

#include <QPainterPath>
#include <QPolygon>
#include <QRegion>

#include <algorithm>

#include "platform/graphics/qt_graphics.h"

TRegion::TRegion() : region_(std::make_unique<QRegion>()) {}

TRegion::TRegion(const TRect& r) : region_(std::make_unique<QRegion>()) {
  if (!r.IsEmpty()) *region_ = QRegion(ToQRect(r));
}

TRegion::TRegion(const QRegion& region) : region_(std::make_unique<QRegion>(region)) {}

TRegion::TRegion(const TRegion& other) : region_(std::make_unique<QRegion>(*other.region_)) {}

TRegion::TRegion(TRegion&& other) noexcept : region_(std::make_unique<QRegion>()) {
  region_->swap(*other.region_);
}

TRegion& TRegion::operator=(const TRegion& other) {
  if (this != &other) *region_ = *other.region_;
  return *this;
}

TRegion& TRegion::operator=(TRegion&& other) noexcept {
  region_->swap(*other.region_);
  return *this;
}

TRegion::~TRegion() = default;

namespace {

// Unions neighbouring halves so every merge joins regions of similar size (one rectangle at a
// time would copy the growing region once per rectangle).
QRegion UniteRange(const std::vector<QRect>& rects, std::size_t from, std::size_t to) {
  if (to - from == 1) return QRegion(rects[from]);
  const std::size_t mid = from + (to - from) / 2;
  return UniteRange(rects, from, mid).united(UniteRange(rects, mid, to));
}

}  // namespace

TRegion TRegion::FromRects(const std::vector<TRect>& rects) {
  std::vector<QRect> list;
  list.reserve(rects.size());
  for (const TRect& r : rects)
    if (!r.IsEmpty()) list.push_back(ToQRect(r));
  if (list.empty()) return TRegion();
  return TRegion(UniteRange(list, 0, list.size()));
}

TRegion TRegion::Polygon(const std::vector<TPoint>& points) {
  if (points.size() < 3) return TRegion();
  QPolygon polygon;
  polygon.reserve(static_cast<int>(points.size()));
  for (const TPoint& p : points) polygon.append(QPoint(p.X, p.Y));
  return TRegion(QRegion(polygon, Qt::WindingFill));
}

TRegion TRegion::Ellipse(const TRect& bounds) {
  if (bounds.IsEmpty()) return TRegion();
  return TRegion(QRegion(ToQRect(bounds), QRegion::Ellipse));
}

TRegion TRegion::RoundRect(const TRect& r, int cornerWidth, int cornerHeight) {
  if (r.IsEmpty()) return TRegion();
  const double rx = std::min(std::abs(cornerWidth), r.Width()) / 2.0;
  const double ry = std::min(std::abs(cornerHeight), r.Height()) / 2.0;
  if (rx < 1 || ry < 1) return TRegion(r);
  QPainterPath path;
  path.addRoundedRect(QRectF(r.Left, r.Top, r.Width(), r.Height()), rx, ry);
  return TRegion(QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill));
}

void TRegion::Combine(const TRegion& other, TRegionOp op) {
  switch (op) {
    case TRegionOp::roOr: *region_ = region_->united(*other.region_); break;
    case TRegionOp::roAnd: *region_ = region_->intersected(*other.region_); break;
    case TRegionOp::roXor: *region_ = region_->xored(*other.region_); break;
    case TRegionOp::roDiff: *region_ = region_->subtracted(*other.region_); break;
  }
}

bool TRegion::IsEmpty() const { return region_->isEmpty(); }

bool TRegion::Contains(int x, int y) const { return region_->contains(QPoint(x, y)); }

TRect TRegion::BoundingRect() const { return region_->isEmpty() ? TRect{} : FromQRect(region_->boundingRect()); }

std::vector<TRect> TRegion::Rects() const {
  std::vector<TRect> out;
  out.reserve(static_cast<std::size_t>(region_->rectCount()));
  for (const QRect& r : *region_) out.push_back(FromQRect(r));
  return out;
}
