// Regions: areas made of rectangles, used as clipping areas of bitmap canvases. Stands in for the
// GDI region objects: regions from rectangle lists, polygons (winding fill), ellipses and rounded
// rectangles, combined by union, intersection, exclusive or and difference. A rectangle covers
// its left/top edge but not its right/bottom edge; rectangles whose right or bottom edge lies at
// or before their left or top edge count as empty.
//
// A union (from a rectangle list or by Combine with roOr) is kept as the parts it was made of
// until something needs it worked out (another operation, Rects, the Qt region); what only
// covers or copies through the region takes the parts as they are (CoveringRects).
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
  // Moves the region by dx, dy.
  void Offset(int dx, int dy);
  bool IsEmpty() const;
  bool Contains(int x, int y) const;
  TRect BoundingRect() const;
  // Non-overlapping rectangles that together make the region, top to bottom.
  std::vector<TRect> Rects() const;
  // Rectangles that together make the region; they may overlap (the parts of a union that was
  // not worked out yet), so they suit covering or copying through the region, not counting.
  std::vector<TRect> CoveringRects() const;

  // --- platform internals
  const QRegion& QtRegion() const;
  explicit TRegion(const QRegion& region);

private:
  // Unites the pending parts into region_.
  void Settle() const;
  mutable std::unique_ptr<QRegion> region_;
  // Parts still to be united with region_: rectangles (none empty) and regions.
  mutable std::vector<TRect> pendingRects_;
  mutable std::vector<QRegion> pendingRegions_;
};
