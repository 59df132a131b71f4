// Text drawing of every control and canvas (Qt side). Glyphs are placed by the metrics of the
// font as layouts measure it (ToQFont: hinted for plain black-and-white pixels, so sizes and fits
// never depend on the desktop's font settings) and rasterised as the surface wants: with the
// desktop's own settings (smoothing and sub-pixel order from fontconfig and the X resources) for
// the operator's windows, or with grey levels only for surfaces watched from a distance, where
// the coloured fringes of sub-pixel text are wrong. Included only by platform sources.
#pragma once

#include <QFont>
#include <QPointF>
#include <QString>

#include "platform/graphics/canvas.h"

class QPainter;

// The font that rasterises the glyphs of a measuring font in the given way.
QFont RenderFont(const QFont& MetricsFont, TTextRendering Rendering);

// One line of text whose baseline starts at Baseline, placed by MetricsFont's advances. The
// painter's pen gives the colour; clipping and transformation apply as for QPainter::drawText.
void DrawTextLine(QPainter& Painter, const QFont& MetricsFont, const QPointF& Baseline, const QString& Text,
                  TTextRendering Rendering);
