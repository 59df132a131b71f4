// Qt edge of the graphics objects: conversions between our colour values, fonts and rectangles
// and Qt's. Included only by platform sources.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <string>

#include "platform/graphics/graphics.h"

inline QColor ToQColor(TColor color) {
  const std::uint32_t rgb = ColorToRGB(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

inline TColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

inline TRect FromQRect(const QRect& r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }

// The painter's brush for shapes: none for a clear brush, else the brush colour.
template <class Painter>
void SetShapeBrush(Painter& p, const TBrush& brush) {
  if (brush.Style() == TBrushStyle::bsClear)
    p.setBrush(Qt::NoBrush);
  else
    p.setBrush(ToQColor(brush.Color()));
}

// The Qt font that draws a font description (family substituted, pixel size, style).
QFont ToQFont(const TFont& font);
