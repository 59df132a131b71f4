// The objects behind the flat drawing handles. Included only by the flat layer's sources.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <array>
#include <memory>
#include <vector>

#include "platform/graphics/gdiplus/gdiplus_flat.h"

struct GpGraphics {
  QPainter* painter = nullptr;
  QTransform base;      // the surface's transform when the graphics was made
  QTransform world;     // the world transform on top of it
  bool baseClipped = false;
  QPainterPath baseClip;  // in device coordinates
  int smoothing = 0;
  int textHint = 0;
  bool Smooth() const { return smoothing == 2 || smoothing == 4; }
  QTransform Full() const { return world * base; }
};

struct GpPen {
  ARGB color = 0;
  float width = 1;
  int dash = 0;
};

// A brush tells the colour of any point; solid brushes are drawn by the painter directly.
struct GpBrush {
  enum Kind { Solid, Hatch, Texture, Linear, PathGradient } kind = Solid;
  explicit GpBrush(Kind k) : kind(k) {}
  virtual ~GpBrush() = default;
  // Non-premultiplied ARGB at a point in world coordinates (w) and page coordinates (p).
  virtual ARGB At(double wx, double wy, double px, double py) const = 0;
  // Premultiplied colours of Count pixels in a row: pixel i stands at w + i * dw in world and at
  // p + i * dp in page coordinates.
  virtual void Row(QPointF W, QPointF DW, QPointF P, QPointF DP, int Count, QRgb* Out) const;
};

struct GpSolidBrush : GpBrush {
  GpSolidBrush() : GpBrush(Solid) {}
  ARGB color = 0;
  ARGB At(double, double, double, double) const override { return color; }
};

struct GpHatchBrush : GpBrush {
  GpHatchBrush() : GpBrush(Hatch) {}
  int style = 0;
  ARGB fore = 0, back = 0;
  ARGB At(double, double, double px, double py) const override;
};

struct GpTextureBrush : GpBrush {
  GpTextureBrush() : GpBrush(Texture) {}
  QImage image;  // ARGB32
  int wrap = 0;
  ARGB At(double, double, double px, double py) const override;
};

struct GpLinearBrush : GpBrush {
  GpLinearBrush() : GpBrush(Linear) {}
  // t = (x * ax + y * ay + c); colour 1 at t = 0, colour 2 at t = 1.
  double ax = 0, ay = 0, c = 0;
  ARGB color1 = 0, color2 = 0;
  int wrap = 0;
  bool gamma = false;
  mutable std::vector<ARGB> table;  // the ramp, made on first use
  ARGB At(double wx, double wy, double, double) const override;
};

struct GpPathGradientBrush : GpBrush {
  GpPathGradientBrush() : GpBrush(PathGradient) {}
  std::vector<QPointF> points;  // the outline, closed
  QPointF centre;
  ARGB centreColor = 0xFFFFFFFF;
  std::vector<ARGB> surround{0xFFFFFFFF};
  std::vector<ARGB> blendColors;
  std::vector<float> blendPositions;
  int pointCount = 0;  // the points of the path it was made from
  int wrap = 4;
  QPainterPath source;  // the path it was made from
  bool ellipse = false;  // that path is one ellipse
  ARGB At(double wx, double wy, double, double) const override;
  // Filling its own ellipse from the ellipse's centre with one outline colour and no blend, the
  // brush is a radial gradient; returns false when it is not.
  bool AsRadial(const QPainterPath& Shape, QBrush& Out) const;
  void Row(QPointF W, QPointF DW, QPointF P, QPointF DP, int Count, QRgb* Out) const override;

private:
  // The colour at a point inside the outline.
  ARGB Inner(double wx, double wy) const;
  // Edge lists made on first use (again when the centre moves): the edges that span each horizontal
  // band of the outline's height, and the edges seen from the centre in each sector of directions
  // (an edge in line with the centre stands in every sector). Lists are slices of one array.
  struct EdgeLists {
    std::vector<int> start;  // list i is edges[start[i] .. start[i + 1])
    std::vector<int> edges;
  };
  // An edge seen from the centre: its start less the centre, its direction, and their cross
  // product (the ray's distance to the edge, times the ray's cross product with the edge).
  struct EdgeRay {
    double ax, ay, ex, ey, reach;
  };
  struct Lookup {
    QPointF centre;
    double top = 0, bottom = 0, bandHeight = 1;
    EdgeLists bands, sectors;
    std::vector<EdgeRay> rays;
  };
  void MakeLookup() const;
  bool Inside(double x, double y) const;
  mutable Lookup lookup;
};

struct GpPath {
  int fillMode = 0;
  QPainterPath path;
  bool figureOpen = false;
  QPainterPath Shape() const;
};

struct GpRegion {
  QPainterPath path;
};

struct GpMatrix {
  QTransform m;
};

struct GpStringFormat {
  int flags = 0;
  int align = 0;
  int lineAlign = 0;
  int trimming = 1;
  int hotkeyPrefix = 0;
};

struct GpFontFamily {
  QString name;
};

struct GpFont {
  QString family;
  float size = 0;
  int style = 0;
  int unit = 3;
};

struct GpImage {
  QImage image;  // ARGB32 (not premultiplied)
  int rawFormat = ImageFormatUnknown;
  int pixelFormat = PixelFormat32bppARGB;
};

struct GpImageAttributes {
  bool keyed = false;
  ARGB low = 0, high = 0;
};

// The 8 x 8 pattern of a hatch style: row y, bit 7 - x set for the fore colour.
const std::array<std::uint8_t, 8>& HatchPattern(int style);

// Fills a shape given in world coordinates with a brush (shared by every fill call).
GpStatus FillShape(GpGraphics* g, const GpBrush* brush, const QPainterPath& shape, bool isRect = false,
                   const QRectF& rect = QRectF());
// Decodes a TIFF file (uncompressed or PackBits, 8-bit samples, either byte order).
bool DecodeTiff(const std::uint8_t* data, std::size_t size, QImage& out, int& pixelFormat);
// QString from UTF-16 text of a given length (-1: up to the terminating zero).
QString TextFrom(const char16_t* text, int length);
inline QColor ToColor(ARGB c) { return QColor::fromRgba(c); }
