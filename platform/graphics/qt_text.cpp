#include "platform/graphics/qt_text.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

namespace {

QFont::StyleStrategy StrategyFor(TTextRendering Rendering) {
  return Rendering == TTextRendering::trGreyscale
             ? QFont::StyleStrategy(QFont::PreferMatch | QFont::PreferAntialias | QFont::NoSubpixelAntialias)
             : QFont::PreferMatch;
}

// The family of a raw font, or an empty text for the stand-in font that draws boxes for
// characters no installed font holds (a script without any font here). That stand-in has no family
// at all, and QRawFont::familyName would read the first of an empty list; it is told apart by its
// size, which is never set.
QString FamilyOf(const QRawFont& Raw) {
  if (!Raw.isValid() || Raw.pixelSize() <= 0) return {};
  return Raw.familyName();
}

// Whether the font engine behind a raw font smooths its glyphs with grey levels. A desktop that
// switched smoothing off (fontconfig or the X resources) yields black-and-white glyphs even when
// the font asks for smoothing; asked once per face and size.
bool SmoothsGlyphs(const QRawFont& Raw) {
  static QHash<QString, bool> known;
  const QString key = FamilyOf(Raw) + u'/' + Raw.styleName() + u'/' + QString::number(Raw.pixelSize());
  const auto it = known.constFind(key);
  if (it != known.constEnd()) return *it;
  bool smooth = false;
  const QList<quint32> glyphs = Raw.glyphIndexesForString(QStringLiteral("O"));
  if (!glyphs.isEmpty()) {
    const QImage map = Raw.alphaMapForGlyph(glyphs.first(), QRawFont::PixelAntialiasing)
                           .convertToFormat(QImage::Format_Alpha8);
    for (int y = 0; y < map.height() && !smooth; ++y) {
      const uchar* line = map.constScanLine(y);
      for (int x = 0; x < map.width(); ++x)
        if (line[x] != 0 && line[x] != 255) {
          smooth = true;
          break;
        }
    }
  }
  known.insert(key, smooth);
  return smooth;
}

// The glyphs of a run filled as outlines with the painter's smoothing: grey levels whatever the
// font engine was told by the desktop.
void FillGlyphOutlines(QPainter& Painter, const QPointF& Origin, const QGlyphRun& Run) {
  const QRawFont raw = Run.rawFont();
  const QList<quint32> glyphs = Run.glyphIndexes();
  const QList<QPointF> positions = Run.positions();
  QPainterPath path;
  for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
    path.addPath(raw.pathForGlyph(glyphs[i]).translated(Origin + positions[i]));
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing, true);
  Painter.fillPath(path, Painter.pen().brush());
  Painter.restore();
}

}  // namespace

QFont RenderFont(const QFont& MetricsFont, TTextRendering Rendering) {
  QFont f = MetricsFont;
  f.setStyleStrategy(StrategyFor(Rendering));
  return f;
}

namespace {

// A line of text laid out once: its glyph runs with their rasterising fonts, for the next time
// the same text is drawn in the same font (grid cells repaint the same texts over and over).
struct LaidOutLine {
  qreal ascent = 0;
  QList<QGlyphRun> runs;
  QList<bool> outlines;  // per run: filled as outlines (grey levels the engine would not give)
};

struct LineKey {
  QFont font;
  QString text;
  int rendering;
  bool operator==(const LineKey& o) const {
    return rendering == o.rendering && text == o.text && font == o.font;
  }
};

size_t qHash(const LineKey& k, size_t seed = 0) {
  return ::qHash(k.text, seed) ^ (::qHash(k.font, seed) * 31u) ^ static_cast<size_t>(k.rendering);
}

LaidOutLine LayOutLine(const QFont& MetricsFont, const QString& Text, TTextRendering Rendering) {
  LaidOutLine out;
  QTextLayout layout(Text, MetricsFont);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return out;
  out.ascent = line.ascent();
  QHash<QString, QRawFont> renderFonts;
  for (QGlyphRun run : line.glyphRuns()) {
    // The run keeps the glyphs and places of the measuring font; only the rasterisation changes.
    const QString family = FamilyOf(run.rawFont());
    if (family.isEmpty()) {  // boxes for characters no font holds: drawn as they are
      out.outlines.append(false);
      out.runs.append(run);
      continue;
    }
    auto it = renderFonts.find(family);
    if (it == renderFonts.end()) {
      // Making a raw font lays out a sample text: each one is made once per thread.
      thread_local QHash<QString, QRawFont> made;
      const QString key = MetricsFont.key() + u'|' + family + u'|' + QString::number(static_cast<int>(Rendering));
      auto known = made.find(key);
      if (known == made.end()) {
        QFont face = RenderFont(MetricsFont, Rendering);
        face.setFamily(family);
        if (made.size() > 256) made.clear();
        known = made.insert(key, QRawFont::fromFont(face));
      }
      it = renderFonts.insert(family, *known);
    }
    if (it->isValid()) run.setRawFont(*it);
    out.outlines.append(Rendering == TTextRendering::trGreyscale && !SmoothsGlyphs(run.rawFont()));
    out.runs.append(run);
  }
  return out;
}

}  // namespace

void DrawTextLine(QPainter& Painter, const QFont& MetricsFont, const QPointF& Baseline, const QString& Text,
                  TTextRendering Rendering) {
  if (Text.isEmpty()) return;
  auto draw = [&](const LaidOutLine& line) {
    const QPointF origin(Baseline.x(), Baseline.y() - line.ascent);
    for (qsizetype i = 0; i < line.runs.size(); ++i) {
      if (line.outlines[i])
        FillGlyphOutlines(Painter, origin, line.runs[i]);
      else
        Painter.drawGlyphRun(origin, line.runs[i]);
    }
  };
  if (Text.size() > 256) {  // long lines are rarely drawn twice: not kept
    draw(LayOutLine(MetricsFont, Text, Rendering));
    return;
  }
  thread_local QHash<LineKey, LaidOutLine> lines;
  LineKey key{MetricsFont, Text, static_cast<int>(Rendering)};
  auto it = lines.constFind(key);
  if (it == lines.constEnd()) {
    if (lines.size() >= 2048) lines.clear();
    it = lines.insert(std::move(key), LayOutLine(MetricsFont, Text, Rendering));
  }
  draw(*it);
}
