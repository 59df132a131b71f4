// Regions: areas made of rectangles, used as clipping areas of bitmap canvases. Stands in for the
// GDI region objects: regions from rectangle lists, polygons (winding fill), ellipses and rounded
// rectangles, combined by union, intersection, exclusive or and difference. A rectangle covers
// its left/top edge but not its right/bottom edge; rectangles whose right or bottom edge lies at
// or before their left or top edge count as empty.
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/graphics.h"

class QRegion;

enum class TRegionOp { roOr, roAnd, roXor, roDiff };

class TRegion {
public:
  TRegion();
  explicit TRegion(const TRect& r);
  TRegion(const TRegion& other);
  TRegion(TRegion&& other) noexcept;
  TRegion& operator=(const TRegion& other);
  TRegion& operator=(TRegion&& other) noexcept;
  ~TRegion();

  // The union of the rectangles, built in one go (empty rectangles are skipped).
  static TRegion FromRects(const std::vector<TRect>& rects);
  // The inside of the polygon by the winding rule; fewer than three points give an empty region.
  static TRegion Polygon(const std::vector<TPoint>& points);
  // The ellipse inscribed in the rectangle.
  static TRegion Ellipse(const TRect& bounds);
  // The rectangle with corners of quarter ellipses cornerWidth wide and cornerHeight high.
  static TRegion RoundRect(const TRect& r, int cornerWidth, int cornerHeight);

  // This region combined with another.
  void Combine(const TRegion& other, TRegionOp op);
  bool IsEmpty() const;
  bool Contains(int x, int y) const;
  TRect BoundingRect() const;
  // Non-overlapping rectangles that together make the region, top to bottom.
  std::vector<TRect> Rects() const;

  // --- platform internals
  const QRegion& QtRegion() const { return *region_; }
  explicit TRegion(const QRegion& region);

private:
  std::unique_ptr<QRegion> region_;
};
