/*
 * Lays text out into lines and paints them through a QPainter, or only measures them. Both string
 * versions convert to QString and meet in DrawLines, which splits the text into paragraphs, breaks
 * these at blanks when asked, strips the prefix marks, shortens what is too wide and then either
 * adjusts the rectangle or paints line by line. One Measurer serves the whole call, so breaking,
 * alignment and underlining rest on the same widths. The remaining functions handle a single
 * unformatted line straight from the font metrics.
 */
#include "platform/graphics/draw_text.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "platform/graphics/qt_graphics.h"
#include "platform/graphics/qt_text.h"
#include "platform/kernel/qtext.h"

namespace {

// One line ready to paint: the prefix marks are already gone from text, and width belongs to the
// text as it stands after trimming and shortening.
struct Line {
  QString text;
  int prefixAt = -1;  // index of the underlined prefix character in text, -1 none
  int width = 0;
};

// "&x" marks x (the last such mark counts), "&&" is one "&"; a lone "&" at the end stays.
QString StripPrefix(const QString& s, int& prefixAt) {
  QString out;
  out.reserve(s.size());
  prefixAt = -1;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == u'&' && i + 1 < s.size()) {
      ++i;
      // The index counts in the stripped text, not in s: "Save &As" gives 5, the place of "A" once
      // the mark is gone.
      if (s[i] != u'&') prefixAt = static_cast<int>(out.size());
    }
    out += s[i];
  }
  return out;
}

class Measurer {
public:
  Measurer(const QFont& font, bool expandTabs) : fm_(font), expandTabs_(expandTabs) {
    // At least 1, because tab positions are found by dividing by this value.
    if (expandTabs_) tab_ = std::max(1, 8 * fm_.averageCharWidth());
  }
  // The last text measured is kept: a line is often asked for again as it stands.
  int Width(const QString& s) const {
    // hasLast_ tells an empty text that was measured from the initial state, in which last_ is
    // empty too.
    if (hasLast_ && s == last_) return lastWidth_;
    lastWidth_ = Measure(s);
    last_ = s;
    hasLast_ = true;
    return lastWidth_;
  }
  const QFontMetrics& Metrics() const { return fm_; }
  int Tab() const { return tab_; }

private:
  int Measure(const QString& s) const {
    if (!expandTabs_ || !s.contains(u'\t')) return fm_.horizontalAdvance(s);
    int x = 0;
    qsizetype start = 0;
    // Runs one step past the end so that the piece after the last tab is added as well.
    for (qsizetype i = 0; i <= s.size(); ++i) {
      if (i == s.size() || s[i] == u'\t') {
        x += fm_.horizontalAdvance(s.mid(start, i - start));
        // Moves on to the next stop, even from a stop: with tab_ 48, both 48 and 50 go to 96.
        if (i < s.size()) x = (x / tab_ + 1) * tab_;
        start = i + 1;
      }
    }
    return x;
  }

  QFontMetrics fm_;
  bool expandTabs_;
  int tab_ = 8;
  mutable QString last_;
  mutable int lastWidth_ = 0;
  mutable bool hasLast_ = false;
};

QString WithoutTrailingBlanks(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == u' ') --n;
  return s.left(n);
}

// Breaks one paragraph at blanks so that each line fits the width; a word wider than the width
// stays whole unless EDITCONTROL breaks it by characters.
void BreakWords(const QString& para, int width, bool breakLongWords, const Measurer& m, std::vector<QString>& out) {
  QString line;
  qsizetype i = 0;
  if (para.isEmpty()) {
    // An empty paragraph still yields a line, so blank lines keep their height.
    out.push_back(QString());
    return;
  }
  // A paragraph that fits as it stands is one line (measured once, as it will be drawn).
  if (m.Width(WithoutTrailingBlanks(para)) <= width) {
    out.push_back(para);
    return;
  }
  while (i < para.size()) {
    qsizetype j = i;
    while (j < para.size() && para[j] != u' ') ++j;
    while (j < para.size() && para[j] == u' ') ++j;  // the word with its trailing blanks
    const QString word = para.mid(i, j - i);
    const QString candidate = line + word;
    // Trailing blanks don't count towards the fit. The first word is taken however wide it is, so
    // no empty line is pushed ahead of it.
    if (line.isEmpty() || m.Width(candidate.trimmed()) <= width) {
      line = candidate;
    } else {
      out.push_back(line);
      line = word;
    }
    if (breakLongWords && m.Width(line.trimmed()) > width) {
      // Cut by characters where the word itself overflows.
      while (line.size() > 1 && m.Width(line.trimmed()) > width) {
        // At least one character is cut off per pass, so the loop ends even when the width is less
        // than one character. What is left stays in line, and the next word may join it.
        qsizetype n = line.size() - 1;
        while (n > 1 && m.Width(line.left(n)) > width) --n;
        out.push_back(line.left(n));
        line = line.mid(n);
      }
    }
    i = j;
  }
  out.push_back(line);
}

QString Ellipsis(const QString& s, int width, const Measurer& m) {
  if (m.Width(s) <= width) return s;
  const QString dots = QStringLiteral("...");
  // Drops one character at a time from the end. When not even one character fits beside the dots,
  // the dots alone are returned, whatever their width.
  for (qsizetype n = s.size() - 1; n > 0; --n) {
    const QString t = s.left(n) + dots;
    if (m.Width(t) <= width) return t;
  }
  return dots;
}

int DrawLines(TCanvas& canvas, const QString& text, TRect& r, unsigned format) {
  const TFont& font = canvas.Font();
  const QFont qf = ToQFont(font);
  const Measurer m(qf, (format & DT_EXPANDTABS) != 0);
  const int lineHeight = m.Metrics().height() + ((format & DT_EXTERNALLEADING) ? std::max(0, m.Metrics().leading()) : 0);
  const bool single = (format & DT_SINGLELINE) != 0;
  const int width = r.Width();

  std::vector<QString> paragraphs;
  if (single) {
    QString t = text;
    // CR goes and LF becomes a blank, so "a\r\nb" turns into "a b" with one blank.
    t.remove(u'\r');
    t.replace(u'\n', u' ');
    paragraphs.push_back(t);
  } else {
    qsizetype start = 0;
    // The step past the end adds the last paragraph. Empty text thus gives one empty line, and
    // "a\n" gives two lines.
    for (qsizetype i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == u'\r' || text[i] == u'\n') {
        paragraphs.push_back(text.mid(start, i - start));
        // Skips the LF of a CR LF pair, which would otherwise add an empty paragraph.
        if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
      }
    }
  }
  std::vector<Line> lines;
  for (const QString& para : paragraphs) {
    std::vector<QString> parts;
    if ((format & DT_WORDBREAK) && !single)
      BreakWords(para, width, (format & DT_EDITCONTROL) != 0, m, parts);
    else
      parts.push_back(para);
    for (QString& part : parts) {
      Line line;
      if ((format & DT_NOPREFIX) || !part.contains(u'&'))
        line.text = part;
      else
        line.text = StripPrefix(part, line.prefixAt);
      // Blanks left at a break would shift centred and right-aligned lines, so they go before
      // measuring.
      if ((format & DT_WORDBREAK) && !single) {
        while (line.text.endsWith(u' ')) line.text.chop(1);
      }
      line.width = m.Width(line.text);
      if ((format & DT_END_ELLIPSIS) && line.width > width) {
        line.text = Ellipsis(line.text, width, m);
        // The mark is dropped when its character was cut off: in "abc..." an index of 3 or more
        // would underline a dot.
        if (line.prefixAt >= line.text.size() - 3) line.prefixAt = -1;
        line.width = m.Width(line.text);
      }
      lines.push_back(line);
    }
  }
  const int total = lineHeight * static_cast<int>(lines.size());
  int top = r.Top;
  if (single && (format & DT_VCENTER)) top = r.Top + (r.Height() - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM)) top = r.Bottom - lineHeight;
  // With height 30 and a line of 16, DT_VCENTER starts 7 below the top and the answer is 23.
  const int answer = (single && (format & (DT_VCENTER | DT_BOTTOM))) ? top - r.Top + total : total;

  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    // Word-broken text of several lines keeps the caller's right edge unless some line is wider
    // than the rectangle.
    if (single || !(format & DT_WORDBREAK) || widest > width || lines.size() <= 1) r.Right = r.Left + widest;
    r.Bottom = r.Top + total;
    return answer;
  }
  QPainter* p = canvas.Painter();
  // Without a painter the measured answer is still returned.
  if (p == nullptr) return answer;
  p->save();
  if (!(format & DT_NOCLIP)) p->setClipRect(ToQRect(r), Qt::IntersectClip);
  const bool fill = canvas.Brush().Style() != TBrushStyle::bsClear && canvas.BkMode() != TRANSPARENT;
  const QColor color = ToQColor(font.Color());
  int y = top;
  for (const Line& line : lines) {
    int x = r.Left;
    if (format & DT_CENTER) x = r.Left + (width - line.width) / 2;
    else if (format & DT_RIGHT) x = r.Right - line.width;
    p->save();
    // Orientation is in tenths of a degree and counterclockwise, while QPainter turns clockwise,
    // hence the minus: 900 becomes -90. The two translations make the line's top left corner the
    // fixed point.
    if (font.Orientation() != 0) {
      p->translate(x, y);
      p->rotate(-font.Orientation() / 10.0);
      p->translate(-x, -y);
    }
    if (fill) p->fillRect(QRect(x, y, line.width, lineHeight), ToQColor(canvas.Brush().Color()));
    p->setPen(color);
    const int baseline = y + m.Metrics().ascent();
    if (!(format & DT_EXPANDTABS) || !line.text.contains(u'\t')) {
      DrawTextLine(*p, qf, QPointF(x, baseline), line.text, canvas.TextRendering());
    } else {
      // Tab stops: each piece placed on its own.
      int px = 0;
      qsizetype start = 0;
      for (qsizetype i = 0; i <= line.text.size(); ++i) {
        if (i == line.text.size() || line.text[i] == u'\t') {
          const QString piece = line.text.mid(start, i - start);
          DrawTextLine(*p, qf, QPointF(x + px, baseline), piece, canvas.TextRendering());
          px += m.Metrics().horizontalAdvance(piece);
          if (i < line.text.size()) px = (px / m.Tab() + 1) * m.Tab();
          start = i + 1;
        }
      }
    }
    if (line.prefixAt >= 0 && !(format & DT_HIDEPREFIX)) {
      // Measuring the text before the mark includes its tabs. The bar is painted before the
      // restore, so it turns with the line.
      const int ux = x + m.Width(line.text.left(line.prefixAt));
      const int uw = m.Metrics().horizontalAdvance(line.text.mid(line.prefixAt, 1));
      p->fillRect(QRect(ux, baseline + 1, uw, 1), color);
    }
    p->restore();
    y += lineHeight;
  }
  p->restore();
  return answer;
}

}  // namespace

int DrawTextEx(TCanvas& Canvas, std::string_view Text, TRect& R, unsigned Format) {
  return DrawLines(Canvas, ToQString(Text), R, Format);
}

int DrawTextExW(TCanvas& Canvas, std::u16string_view Text, TRect& R, unsigned Format) {
  return DrawLines(Canvas, ToQString(Text), R, Format);
}

void DrawTextLineAt(TCanvas& Canvas, int X, int Bottom, std::string_view Text, bool ExternalLeading) {
  QPainter* p = Canvas.Painter();
  if (p == nullptr || Text.empty()) return;
  const QFont qf = ToQFont(Canvas.Font());
  const QFontMetrics fm(qf);
  // The cell's top is worked back from its bottom: bottom 100, height 16 and leading 2 give 82.
  // Leading therefore lies below the glyphs, as in DrawLines.
  const int top = Bottom - fm.height() - (ExternalLeading ? std::max(0, fm.leading()) : 0);
  p->save();
  if (Canvas.Font().Orientation() != 0) {
    p->translate(X, top);
    p->rotate(-Canvas.Font().Orientation() / 10.0);
    p->translate(-X, -top);
  }
  p->setPen(ToQColor(Canvas.Font().Color()));
  DrawTextLine(*p, qf, QPointF(X, top + fm.ascent()), ToQString(Text), Canvas.TextRendering());
  p->restore();
}

TSize TextExtentW(TCanvas& Canvas, std::u16string_view Text) {
  // Measures the text as one run: tabs, line breaks and "&" get no special treatment here.
  const QFontMetrics fm(ToQFont(Canvas.Font()));
  return {fm.horizontalAdvance(ToQString(Text)), fm.height()};
}

int TextLineHeight(TCanvas& Canvas, bool ExternalLeading) {
  const QFontMetrics fm(ToQFont(Canvas.Font()));
  return fm.height() + (ExternalLeading ? std::max(0, fm.leading()) : 0);
}
