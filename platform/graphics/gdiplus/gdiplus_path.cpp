// Paths, regions and matrices of the flat drawing layer. Angles are in degrees, clockwise on the
// screen (y grows downwards); matrix operations are prepended (order 0) or appended (order 1).
#include "platform/graphics/gdiplus/gdiplus_internal.h"

// The stored path never carries the fill rule; it is set on a copy here, so callers need this
// rather than the path field when filling matters. Two nested outlines running the same way leave
// a hole under mode 0 and fill solid under mode 1.
QPainterPath GpPath::Shape() const {
  QPainterPath shape = path;
  shape.setFillRule(fillMode == 1 ? Qt::WindingFill : Qt::OddEvenFill);
  return shape;
}

// The out pointer is cleared before the remaining checks, so a failed call leaves null instead of
// a stale handle. The caller owns the result until GdipDeletePath.
GpStatus GdipCreatePath(int fillMode, GpPath** path) {
  if (path == nullptr) return StatusInvalidParameter;
  *path = nullptr;
  if (!GdiplusStarted()) return StatusNotInitialized;
  if (fillMode < 0 || fillMode > 1) return StatusInvalidParameter;
  *path = new GpPath;
  (*path)->fillMode = fillMode;
  return StatusOk;
}

GpStatus GdipDeletePath(GpPath* path) {
  if (path == nullptr) return StatusInvalidParameter;
  delete path;
  return StatusOk;
}

// The fill mode survives a reset; only the geometry and the open figure go.
GpStatus GdipResetPath(GpPath* path) {
  if (path == nullptr) return StatusInvalidParameter;
  path->path = QPainterPath();
  path->figureOpen = false;
  return StatusOk;
}

// Clearing figureOpen makes the next line or arc start a new figure instead of joining this one.
GpStatus GdipClosePathFigure(GpPath* path) {
  if (path == nullptr) return StatusInvalidParameter;
  if (path->figureOpen) path->path.closeSubpath();
  path->figureOpen = false;
  return StatusOk;
}

GpStatus GdipAddPathLine(GpPath* path, float x1, float y1, float x2, float y2) {
  if (path == nullptr) return StatusInvalidParameter;
  // An open figure is joined to the new line's start: (0,0)-(10,0) followed by (10,5)-(0,5) also
  // gets the segment (10,0)-(10,5).
  if (path->figureOpen)
    path->path.lineTo(x1, y1);
  else
    path->path.moveTo(x1, y1);
  path->path.lineTo(x2, y2);
  path->figureOpen = true;
  return StatusOk;
}

GpStatus GdipAddPathArc(GpPath* path, float x, float y, float w, float h, float startAngle, float sweepAngle) {
  if (path == nullptr || w <= 0 || h <= 0) return StatusInvalidParameter;
  const QRectF r(x, y, w, h);
  // arcTo draws a line from the current point to the arc's start. That is wanted inside an open
  // figure, but a new one must first move to the start or it would trail a line from the old
  // position. Qt counts angles counter-clockwise, hence the minus signs: start 0, sweep 90 runs
  // from the right edge to the bottom.
  if (!path->figureOpen) path->path.arcMoveTo(r, -startAngle);
  path->path.arcTo(r, -startAngle, -sweepAngle);
  path->figureOpen = true;
  return StatusOk;
}

GpStatus GdipAddPathEllipse(GpPath* path, float x, float y, float w, float h) {
  if (path == nullptr) return StatusInvalidParameter;
  if (path->figureOpen) path->path.closeSubpath();
  path->path.addEllipse(QRectF(x, y, w, h));
  path->figureOpen = false;
  return StatusOk;
}

GpStatus GdipAddPathPolygonI(GpPath* path, const GpPoint* points, int count) {
  if (path == nullptr || points == nullptr || count < 3) return StatusInvalidParameter;
  if (path->figureOpen) path->path.closeSubpath();
  path->path.moveTo(points[0].X, points[0].Y);
  for (int i = 1; i < count; ++i) path->path.lineTo(points[i].X, points[i].Y);
  path->path.closeSubpath();
  path->figureOpen = false;
  return StatusOk;
}

// Counts Qt's path elements, where a curve takes three: an ellipse in an empty path gives 13, one
// move and four curves.
GpStatus GdipGetPointCount(const GpPath* path, int* count) {
  if (path == nullptr || count == nullptr) return StatusInvalidParameter;
  *count = path->path.elementCount();
  return StatusOk;
}

GpStatus GdipCreateRegionRect(const GpRectF* rect, GpRegion** region) {
  if (region == nullptr) return StatusInvalidParameter;
  *region = nullptr;
  if (!GdiplusStarted()) return StatusNotInitialized;
  if (rect == nullptr) return StatusInvalidParameter;
  *region = new GpRegion;
  (*region)->path.addRect(QRectF(rect->X, rect->Y, rect->Width, rect->Height));
  return StatusOk;
}

// The region keeps its own copy with the fill rule already set, so the path may be changed or
// deleted afterwards.
GpStatus GdipCreateRegionPath(const GpPath* path, GpRegion** region) {
  if (region == nullptr) return StatusInvalidParameter;
  *region = nullptr;
  if (!GdiplusStarted()) return StatusNotInitialized;
  if (path == nullptr) return StatusInvalidParameter;
  *region = new GpRegion{path->Shape()};
  return StatusOk;
}

GpStatus GdipDeleteRegion(GpRegion* region) {
  if (region == nullptr) return StatusInvalidParameter;
  delete region;
  return StatusOk;
}

GpStatus GdipCreateMatrix(GpMatrix** matrix) {
  if (matrix == nullptr) return StatusInvalidParameter;
  *matrix = nullptr;
  if (!GdiplusStarted()) return StatusNotInitialized;
  *matrix = new GpMatrix;
  return StatusOk;
}

GpStatus GdipDeleteMatrix(GpMatrix* matrix) {
  if (matrix == nullptr) return StatusInvalidParameter;
  delete matrix;
  return StatusOk;
}

static GpStatus Combine(GpMatrix* matrix, const QTransform& step, int order) {
  if (matrix == nullptr || order < 0 || order > 1) return StatusInvalidParameter;
  // Qt applies the left factor first. With a matrix that moves by (10,0) and a 90 degree turn as
  // the step, (1,0) goes to (10,1) when prepended and to (0,11) when appended.
  matrix->m = order == 0 ? step * matrix->m : matrix->m * step;
  return StatusOk;
}

GpStatus GdipTranslateMatrix(GpMatrix* matrix, float dx, float dy, int order) {
  return Combine(matrix, QTransform::fromTranslate(dx, dy), order);
}

GpStatus GdipRotateMatrix(GpMatrix* matrix, float angle, int order) {
  QTransform r;
  r.rotate(angle);
  return Combine(matrix, r, order);
}

// The array must hold six floats. A point maps as x' = e[0] * x + e[2] * y + e[4] and y' = e[1] *
// x + e[3] * y + e[5].
GpStatus GdipGetMatrixElements(const GpMatrix* matrix, float* e) {
  if (matrix == nullptr || e == nullptr) return StatusInvalidParameter;
  const QTransform& m = matrix->m;
  e[0] = float(m.m11());
  e[1] = float(m.m12());
  e[2] = float(m.m21());
  e[3] = float(m.m22());
  e[4] = float(m.dx());
  e[5] = float(m.dy());
  return StatusOk;
}

// Overwrites the points in place and includes the translation, so it suits positions, not
// directions. A count of 0 succeeds and changes nothing.
GpStatus GdipTransformMatrixPoints(const GpMatrix* matrix, GpPointF* points, int count) {
  if (matrix == nullptr || points == nullptr || count < 0) return StatusInvalidParameter;
  for (int i = 0; i < count; ++i) {
    const QPointF p = matrix->m.map(QPointF(points[i].X, points[i].Y));
    points[i] = {float(p.x()), float(p.y())};
  }
  return StatusOk;
}
