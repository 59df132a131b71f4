// Region builders shared by the effects: the rectangle collector and the bar, shred, speckle,
// sector and polygon shapes, and the point rotation of the turning shapes. Each builder gives a
// region the effect copies the new picture through (Clip in blocks.h); an empty region draws
// nothing.
#pragma once

#include <optional>
#include <vector>

#include "platform/graphics/region.h"

// Collects rectangles and makes one region of all of them in one go. Rectangles whose right or
// bottom edge lies at or before their left or top edge count as empty.
class TComplexRegion {
public:
  TComplexRegion() { Clear(); }
  void Clear();
  void AddRect(int Left, int Top, int Right, int Bottom);
  // None when nothing was added since the last Clear.
  std::optional<TRegion> CreateRegion() const;
  int Count() const { return static_cast<int>(rects_.size()); }
  // Room for rectangles; grows 500 at a time.
  int Capacity() const { return capacity_; }
  // The smallest rectangle around all added ones.
  TRect Bounds() const { return bounds_; }

private:
  std::vector<TRect> rects_;
  int capacity_ = 0;
  TRect bounds_;
};

// ax and ay are the horizontal and vertical extents, W x H the picture; a mode of 0 leaves that
// direction out. Rows: 1 from the right, 2 from the left, 3 both sides, 4 and 5 one side then
// the other; columns: 1 from the bottom, 2 from the top, 3 both, 4 and 5 one then the other.
std::optional<TRegion> BarRegion(int ax, int ay, int W, int H, int RowMode, int ColumnMode);
// Rows of random length around the extent (modes as above; 3 out from the middle, 4 in from
// both sides), drawn from the unseeded generator.
std::optional<TRegion> ShredRegion(int ax, int ay, int W, int H, int RowMode, int ColumnMode);
// A solid part behind the edge with random cells running ahead of it (modes 1 and 2).
std::optional<TRegion> SpeckleRegion(int ax, int ay, int W, int H, int RowMode, int ColumnMode);
// The sector from StartAngle to EndAngle (radians, growing clockwise on screen) as a polygon of
// the centre and Count points on the circle.
TRegion ArcRegion(int cx, int cy, int Radius, int Count, double EndAngle, double StartAngle);
// A polygon filled by the winding rule.
TRegion PolygonRegion(const std::vector<TPoint>& Points);
// Turns the points about (cx, cy) by Angle radians, rounding halves to even.
void RotatePoints(std::vector<TPoint>& Points, int cx, int cy, double Angle);
