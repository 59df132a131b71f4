// Text of the flat drawing layer: string formats, font families looked up among the installed
// fonts (with the substitutes the forms' font names map to), measuring and drawing. Text is laid
// out in lines and drawn as outlines, so every brush kind can fill it.
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTextLayout>

#include <cmath>

#include "platform/graphics/gdiplus/gdiplus_internal.h"
#include "platform/graphics/graphics.h"

// Null gives an empty string. A negative length requires a terminating zero; a length of 0 or more
// is used as given, without looking for one.
QString TextFrom(const char16_t* text, int length) {
  if (text == nullptr) return {};
  if (length < 0) {
    length = 0;
    while (text[length] != 0) ++length;
  }
  return QString::fromUtf16(text, length);
}

namespace {

constexpr int NoWrap = 0x1000;
constexpr int NoClip = 0x4000;

// Turns the font's size into whole pixels. Unit 3 counts 72nds of an inch and unit 4 inches, both
// at the device's vertical resolution or at 96 without a device: size 12 in unit 3 at 96 gives 12
// * 96 / 72 = 16 pixels.
QFont ToFont(const GpFont& f, const QPaintDevice* device, int textHint) {
  QFont q(f.family);
  double pixels = f.size;
  if (f.unit == 3) pixels = f.size * (device != nullptr ? device->logicalDpiY() : 96) / 72.0;
  if (f.unit == 4) pixels = f.size * (device != nullptr ? device->logicalDpiY() : 96);
  // Qt refuses pixel sizes of 0 or less, so a tiny font is held at 1.
  q.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  q.setBold((f.style & 1) != 0);
  q.setItalic((f.style & 2) != 0);
  q.setUnderline((f.style & 4) != 0);
  q.setStrikeOut((f.style & 8) != 0);
  q.setKerning(true);
  q.setStyleStrategy(textHint == 1 || textHint == 2 ? QFont::NoAntialias : QFont::PreferAntialias);
  return q;
}

// One laid-out line. The top is measured from the top of the text block, and top + ascent is the
// baseline, which is where addText expects its position.
struct Line {
  QString text;
  double width = 0;
  double top = 0;
  double ascent = 0;
};

// Lays the text out in the layout rectangle's width (none when 0 or no-wrap) and returns the
// lines with their size.
std::vector<Line> Layout(const QString& text, const QFont& font, const QPaintDevice* device, const GpRectF& box,
                         int flags, double& width, double& height) {
  std::vector<Line> lines;
  width = height = 0;
  QTextLayout layout(text, font, const_cast<QPaintDevice*>(device));
  QTextOption option;
  option.setWrapMode((flags & NoWrap) != 0 || box.Width <= 0 ? QTextOption::NoWrap
                                                             : QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  double y = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // Without wrapping the line gets a width far beyond real text, so the box never limits it.
    // This condition must agree with the wrap mode chosen above.
    line.setLineWidth(box.Width > 0 && (flags & NoWrap) == 0 ? box.Width : 1e6);
    line.setPosition(QPointF(0, y));
    Line l;
    // Line-end characters are cut from the copy so that they don't reach addText; the width still
    // comes from the layout itself.
    l.text = text.mid(line.textStart(), line.textLength());
    while (l.text.endsWith(QChar('\n')) || l.text.endsWith(QChar('\r'))) l.text.chop(1);
    l.width = line.naturalTextWidth();
    l.top = y;
    l.ascent = line.ascent();
    lines.push_back(l);
    width = std::max(width, l.width);
    // Tops are running sums of line heights: three lines of 20 stand at 0, 20 and 40, and the
    // block's height is 60.
    y += line.height();
  }
  layout.endLayout();
  height = y;
  return lines;
}

// Shifts text by none, half or the whole of the spare room. Room is negative when the text is
// larger than its box: a line of 140 centred in 100 gives -20, so it sticks out equally on both
// sides.
double Offset(int align, double room) { return align == 1 ? room / 2 : align == 2 ? room : 0; }

}  // namespace

GpStatus GdipCreateStringFormat(int flags, int language, GpStringFormat** format) {
  if (format == nullptr) return StatusInvalidParameter;
  *format = nullptr;
  if (!GdiplusStarted()) return StatusNotInitialized;
  (void)language;
  *format = new GpStringFormat;
  (*format)->flags = flags;
  return StatusOk;
}

GpStatus GdipDeleteStringFormat(GpStringFormat* format) {
  if (format == nullptr) return StatusInvalidParameter;
  delete format;
  return StatusOk;
}

// The accepted range matches the three cases of Offset, which would treat other values as 0.
GpStatus GdipSetStringFormatAlign(GpStringFormat* format, int align) {
  if (format == nullptr || align < 0 || align > 2) return StatusInvalidParameter;
  format->align = align;
  return StatusOk;
}

GpStatus GdipSetStringFormatLineAlign(GpStringFormat* format, int align) {
  if (format == nullptr || align < 0 || align > 2) return StatusInvalidParameter;
  format->lineAlign = align;
  return StatusOk;
}

GpStatus GdipSetStringFormatTrimming(GpStringFormat* format, int trimming) {
  if (format == nullptr || trimming < 0 || trimming > 5) return StatusInvalidParameter;
  format->trimming = trimming;
  return StatusOk;
}

GpStatus GdipSetStringFormatHotkeyPrefix(GpStringFormat* format, int prefix) {
  if (format == nullptr || prefix < 0 || prefix > 2) return StatusInvalidParameter;
  format->hotkeyPrefix = prefix;
  return StatusOk;
}

// Searches the installed families only, so a collection is refused. The handle keeps the installed
// spelling: "tahoma" can yield "DejaVu Sans" through the substitutes.
GpStatus GdipCreateFontFamilyFromName(const char16_t* name, void* collection, GpFontFamily** family) {
  if (family == nullptr) return StatusInvalidParameter;
  *family = nullptr;
  if (!GdiplusStarted()) return StatusNotInitialized;
  if (name == nullptr || collection != nullptr) return StatusInvalidParameter;
  const QString asked = TextFrom(name, -1);
  const QString wanted = QString::fromStdString(SubstituteFontFamily(asked.toLatin1().toStdString()));
  for (const QString& installed : QFontDatabase::families()) {
    // The substitute lookup works on Latin-1 bytes, which not every name survives; comparing the
    // name as asked still finds such a family. Whichever match comes first in Qt's list wins.
    if (installed.compare(wanted, Qt::CaseInsensitive) == 0 || installed.compare(asked, Qt::CaseInsensitive) == 0) {
      *family = new GpFontFamily{installed};
      return StatusOk;
    }
  }
  return StatusFontFamilyNotFound;
}

GpStatus GdipDeleteFontFamily(GpFontFamily* family) {
  if (family == nullptr) return StatusInvalidParameter;
  delete family;
  return StatusOk;
}

// The font copies the family's name, so the family handle may be deleted while the font is in use.
GpStatus GdipCreateFont(const GpFontFamily* family, float size, int style, int unit, GpFont** font) {
  if (font == nullptr) return StatusInvalidParameter;
  *font = nullptr;
  if (!GdiplusStarted()) return StatusNotInitialized;
  if (family == nullptr || size <= 0 || unit < 0 || unit > 6 || unit == 1) return StatusInvalidParameter;
  *font = new GpFont{family->name, size, style, unit};
  return StatusOk;
}

GpStatus GdipDeleteFont(GpFont* font) {
  if (font == nullptr) return StatusInvalidParameter;
  delete font;
  return StatusOk;
}

GpStatus GdipMeasureString(GpGraphics* graphics, const char16_t* text, int length, const GpFont* font,
                           const GpRectF* layout, const GpStringFormat* format, GpRectF* bounds) {
  if (graphics == nullptr || text == nullptr || font == nullptr || layout == nullptr || bounds == nullptr)
    return StatusInvalidParameter;
  // A null format means these defaults: no flags, text at the left and top.
  const GpStringFormat plain;
  const GpStringFormat& f = format != nullptr ? *format : plain;
  const QFont q = ToFont(*font, graphics->painter->device(), graphics->textHint);
  double w = 0, h = 0;
  Layout(TextFrom(text, length), q, graphics->painter->device(), *layout, f.flags, w, h);
  // Places the block by its widest line: a box at X 10, 100 wide, with centred text 60 wide gives
  // X = 30. A box width or height of 0 sets no limit, so nothing is aligned along it. The bounds
  // are not cut to the box and may exceed it.
  bounds->X = layout->X + float(layout->Width > 0 ? Offset(f.align, layout->Width - w) : 0);
  bounds->Y = layout->Y + float(layout->Height > 0 ? Offset(f.lineAlign, layout->Height - h) : 0);
  bounds->Width = float(w);
  bounds->Height = float(h);
  return StatusOk;
}

// Builds one outline from the text's lines, cuts it to the box and hands it to FillShape. Layout
// gets the same font, device and flags as in GdipMeasureString, so lines break where they were
// measured.
GpStatus GdipDrawString(GpGraphics* graphics, const char16_t* text, int length, const GpFont* font,
                        const GpRectF* layout, const GpStringFormat* format, const GpBrush* brush) {
  if (graphics == nullptr || text == nullptr || font == nullptr || layout == nullptr || brush == nullptr)
    return StatusInvalidParameter;
  const GpStringFormat plain;
  const GpStringFormat& f = format != nullptr ? *format : plain;
  const QFont q = ToFont(*font, graphics->painter->device(), graphics->textHint);
  double w = 0, h = 0;
  const std::vector<Line> lines = Layout(TextFrom(text, length), q, graphics->painter->device(), *layout, f.flags, w, h);
  const double top = layout->Y + (layout->Height > 0 ? Offset(f.lineAlign, layout->Height - h) : 0);
  QPainterPath shape;
  for (const Line& line : lines) {
    // Lines are aligned one by one by their own width, while the vertical offset above moves the
    // block as a whole.
    const double x = layout->X + (layout->Width > 0 ? Offset(f.align, layout->Width - line.width) : 0);
    shape.addText(QPointF(x, top + line.top + line.ascent), q, line.text);
  }
  // Text without outlines, such as blanks, counts as drawn.
  if (shape.isEmpty()) return StatusOk;
  // Cutting the outline itself leaves the painter's clip untouched. A box missing either dimension
  // does not cut at all.
  if (layout->Width > 0 && layout->Height > 0 && (f.flags & NoClip) == 0) {
    QPainterPath box;
    box.addRect(QRectF(layout->X, layout->Y, layout->Width, layout->Height));
    shape = shape.intersected(box);
  }
  // GpGraphics::Smooth() is true for 4 and false for 3, so the text hint replaces the caller's
  // smoothing for this one fill. The old value must be put back before returning, whatever the
  // status.
  const int saved = graphics->smoothing;
  graphics->smoothing = graphics->textHint == 1 || graphics->textHint == 2 ? 3 : 4;
  const GpStatus status = FillShape(graphics, brush, shape);
  graphics->smoothing = saved;
  return status;
}
