/*
 * Holds an area as one united QRegion plus two lists of parts still waiting to be united with it.
 * Unions only append to those lists; Settle merges them into region_, and whatever needs the exact
 * shape (QtRegion, Contains, BoundingRect, Rects, the other set operations) calls it first.
 * IsEmpty, Offset and CoveringRects work on the parts directly and leave them pending. Because
 * Settle is const and rewrites mutable members, a call on a const region can change how the area
 * is stored, though not the area itself.
 */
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

TRegion::TRegion(const TRegion& other)
    : region_(std::make_unique<QRegion>(*other.region_)), pendingRects_(other.pendingRects_),
      pendingRegions_(other.pendingRegions_) {}

// Allocates a region of its own and swaps, so the source keeps a non-null region_ and stays usable
// as an empty region; the other methods dereference region_ unchecked.
TRegion::TRegion(TRegion&& other) noexcept : region_(std::make_unique<QRegion>()) {
  region_->swap(*other.region_);
  pendingRects_.swap(other.pendingRects_);
  pendingRegions_.swap(other.pendingRegions_);
}

TRegion& TRegion::operator=(const TRegion& other) {
  if (this != &other) {
    *region_ = *other.region_;
    pendingRects_ = other.pendingRects_;
    pendingRegions_ = other.pendingRegions_;
  }
  return *this;
}

// Swapping hands the old contents of this region to the source, and makes a self-move harmless.
TRegion& TRegion::operator=(TRegion&& other) noexcept {
  region_->swap(*other.region_);
  pendingRects_.swap(other.pendingRects_);
  pendingRegions_.swap(other.pendingRegions_);
  return *this;
}

TRegion::~TRegion() = default;

namespace {

// Unions neighbouring halves so every merge joins regions of similar size (one part at a time
// would copy the growing region once per part).
QRegion UniteRange(const std::vector<QRegion>& parts, std::size_t from, std::size_t to) {
  // The range must hold at least one part; an empty one would never reach this end of the
  // recursion. Five parts split at 2 into [0, 2) and [2, 5), the latter at 3 into [2, 3) and [3,
  // 5).
  if (to - from == 1) return parts[from];
  const std::size_t mid = from + (to - from) / 2;
  return UniteRange(parts, from, mid).united(UniteRange(parts, mid, to));
}

}  // namespace

TRegion TRegion::FromRects(const std::vector<TRect>& rects) {
  TRegion region;
  // Empty rectangles are dropped here because Settle and IsEmpty take each entry of pendingRects_
  // to cover something.
  for (const TRect& r : rects)
    if (!r.IsEmpty()) region.pendingRects_.push_back(r);
  return region;
}

void TRegion::Settle() const {
  if (pendingRects_.empty() && pendingRegions_.empty()) return;
  std::vector<QRegion> parts;
  parts.reserve(1 + pendingRects_.size() + pendingRegions_.size());
  // What is already united joins as one more part, hence the 1 in the reserve. If only empty
  // regions were pending, parts stays empty and UniteRange must not be called.
  if (!region_->isEmpty()) parts.push_back(*region_);
  for (const TRect& r : pendingRects_) parts.emplace_back(ToQRect(r));
  for (const QRegion& r : pendingRegions_)
    if (!r.isEmpty()) parts.push_back(r);
  *region_ = parts.empty() ? QRegion() : UniteRange(parts, 0, parts.size());
  pendingRects_.clear();
  pendingRegions_.clear();
}

const QRegion& TRegion::QtRegion() const {
  Settle();
  return *region_;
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
  // A corner can't be wider than the rectangle: cornerWidth 10 on a width of 6 gives rx = 3, so
  // the two arcs meet in the middle. A cornerWidth of 1 gives 0.5, too small to round, and the
  // plain rectangle is returned.
  const double rx = std::min(std::abs(cornerWidth), r.Width()) / 2.0;
  const double ry = std::min(std::abs(cornerHeight), r.Height()) / 2.0;
  if (rx < 1 || ry < 1) return TRegion(r);
  QPainterPath path;
  path.addRoundedRect(QRectF(r.Left, r.Top, r.Width(), r.Height()), rx, ry);
  return TRegion(QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill));
}

void TRegion::Combine(const TRegion& other, TRegionOp op) {
  if (op == TRegionOp::roOr) {
    // Kept as parts until needed.
    if (&other == this) return;
    // The other region's three stores are copied as they are, without settling it, so a long run
    // of unions costs one merge at the end.
    if (!other.region_->isEmpty()) pendingRegions_.push_back(*other.region_);
    pendingRects_.insert(pendingRects_.end(), other.pendingRects_.begin(), other.pendingRects_.end());
    pendingRegions_.insert(pendingRegions_.end(), other.pendingRegions_.begin(), other.pendingRegions_.end());
    return;
  }
  // Both sides must be whole here: intersecting or subtracting region_ alone would miss the
  // pending parts.
  Settle();
  other.Settle();
  switch (op) {
    case TRegionOp::roOr: break;
    case TRegionOp::roAnd: *region_ = region_->intersected(*other.region_); break;
    case TRegionOp::roXor: *region_ = region_->xored(*other.region_); break;
    case TRegionOp::roDiff: *region_ = region_->subtracted(*other.region_); break;
  }
}

void TRegion::Offset(int dx, int dy) {
  region_->translate(dx, dy);
  for (TRect& r : pendingRects_) r = Rect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy);
  for (QRegion& r : pendingRegions_) r.translate(dx, dy);
}

bool TRegion::IsEmpty() const {
  // A union is empty only if all its parts are, so this needs no merge.
  return region_->isEmpty() && pendingRects_.empty() &&
         std::all_of(pendingRegions_.begin(), pendingRegions_.end(), [](const QRegion& r) { return r.isEmpty(); });
}

bool TRegion::Contains(int x, int y) const {
  Settle();
  return region_->contains(QPoint(x, y));
}

TRect TRegion::BoundingRect() const {
  Settle();
  return region_->isEmpty() ? TRect{} : FromQRect(region_->boundingRect());
}

std::vector<TRect> TRegion::CoveringRects() const {
  std::vector<TRect> out;
  // Adds up the rectangles of all parts so that out is allocated once.
  std::size_t count = static_cast<std::size_t>(region_->rectCount()) + pendingRects_.size();
  for (const QRegion& r : pendingRegions_) count += static_cast<std::size_t>(r.rectCount());
  out.reserve(count);
  for (const QRect& r : *region_) out.push_back(FromQRect(r));
  out.insert(out.end(), pendingRects_.begin(), pendingRects_.end());
  for (const QRegion& part : pendingRegions_)
    for (const QRect& r : part) out.push_back(FromQRect(r));
  return out;
}

std::vector<TRect> TRegion::Rects() const {
  Settle();
  std::vector<TRect> out;
  out.reserve(static_cast<std::size_t>(region_->rectCount()));
  for (const QRect& r : *region_) out.push_back(FromQRect(r));
  return out;
}
