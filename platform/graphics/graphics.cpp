/*
 * Resolves colours, font names and font sizes into values that drawing code can use, and keeps the
 * state of fonts, pens and brushes. The setters return early when nothing changes; otherwise they
 * store the value and then call Changed, so a listener already sees the new state. For fonts,
 * Changed runs the OnChange handler if one is set. Font size in points is not stored: it is worked
 * out from the height through MulDiv.
 */
#include "platform/graphics/graphics.h"

#include <cstdlib>

namespace {

// System colours as the classic Windows scheme defines them.
std::uint32_t SystemColor(int index) {
  // Blue is in the high byte and red in the low one, as in a Windows COLORREF: highlight 0x6A240A
  // is red 0x0A, green 0x24, blue 0x6A.
  switch (index) {
    case 0: return 0xC8C8C8;   // scroll bar
    case 1: return 0x000000;   // background (desktop)
    case 5: return 0xFFFFFF;   // window
    case 8: return 0x000000;   // window text
    case 13: return 0x6A240A;  // highlight
    case 14: return 0xFFFFFF;  // highlight text
    case 15: return 0xC8D0D4;  // button face
    case 16: return 0x808080;  // button shadow
    case 17: return 0x808080;  // grey text
    case 18: return 0x000000;  // button text
    case 20: return 0xFFFFFF;  // button highlight
    case 21: return 0x404040;  // 3-D dark shadow
    case 22: return 0xC8D0D4;  // 3-D light
    case 24: return 0xE1FFFF;  // tool tip background
    default: return 0xC8D0D4;
  }
}

}  // namespace

std::uint32_t ColorToRGB(TColor color) {
  // A negative colour names a system colour by its low byte: 0x0F gives index 15, button face.
  // Other colours keep their low 24 bits.
  if (color < 0) return SystemColor(color & 0xFF);
  if (color == clNone || color == clDefault) return 0x000000;
  return static_cast<std::uint32_t>(color) & 0xFFFFFF;
}

// Rounds to nearest, halves away from zero. The sign is taken off first because adding q / 2 to a
// negative product would round it the wrong way: -11 * 72 / 96 becomes (792 + 48) / 96 = 8, then
// -8. The product is 64-bit so that it can't overflow before the division.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = static_cast<long long>(a) * b;
  long long q = c;
  bool negative = (p < 0) != (q < 0);
  p = std::llabs(p);
  q = std::llabs(q);
  long long r = (p + q / 2) / q;
  return static_cast<int>(negative ? -r : r);
}

// ---- TFont

TFont::TFont() : name_("MS Sans Serif"), height_(-11) {}

// OnChange is not copied: listeners belong to one font object, not to its value.
TFont::TFont(const TFont& other)
    : name_(other.name_), height_(other.height_), style_(other.style_), color_(other.color_),
      pitch_(other.pitch_), orientation_(other.orientation_) {}

TFont& TFont::operator=(const TFont& other) {
  Assign(other);
  return *this;
}

// An equal source causes no notification, and this font's own OnChange stays in place.
void TFont::Assign(const TFont& source) {
  if (&source == this) return;
  if (*this == source) return;
  name_ = source.name_;
  height_ = source.height_;
  style_ = source.style_;
  color_ = source.color_;
  pitch_ = source.pitch_;
  orientation_ = source.orientation_;
  Changed();
}

void TFont::SetName(const std::string& name) {
  if (name.empty() || name == name_) return;
  name_ = name;
  Changed();
}

void TFont::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  Changed();
}

// Negative heights give positive points. At 96 pixels per inch, height -11 reads as size 8, and
// SetSize(8) gives -11 again.
int TFont::Size() const { return -MulDiv(height_, 72, ScreenPixelsPerInch); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, ScreenPixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
  if (pitch == pitch_) return;
  pitch_ = pitch;
  Changed();
}

void TFont::SetOrientation(int tenths) {
  if (tenths == orientation_) return;
  orientation_ = tenths;
  Changed();
}

// A negative height is the em size itself, and 0 falls back to the default font's 11. A positive
// one is scaled down, dropping the fraction: 20 gives 17.
int TFont::PixelSize() const {
  if (height_ < 0) return -height_;
  if (height_ == 0) return 11;
  // A cell height holds the internal leading too; the fonts we draw with have about 15 % of it.
  int em = height_ * 87 / 100;
  return em < 1 ? 1 : em;
}

void TFont::Changed() {
  if (OnChange) OnChange(*this);
}

// Compares whole names, ignoring case for A to Z only. A name without an entry comes back
// unchanged, so callers can use the result directly.
std::string SubstituteFontFamily(const std::string& name) {
  struct Entry {
    const char* from;
    const char* to;
  };
  static const Entry table[] = {
      {"Arial", "Liberation Sans"},
      {"Arial Narrow", "Liberation Sans Narrow"},
      {"Helvetica", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"},
      {"Microsoft Sans Serif", "Liberation Sans"},
      {"Tahoma", "DejaVu Sans"},
      {"Verdana", "DejaVu Sans"},
      {"Segoe UI", "DejaVu Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
      {"Courier", "Liberation Mono"},
      {"Liberation Sans Narrow", "Liberation Sans Narrow"},
      {"Liberation Mono", "Liberation Mono"},
  };
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
  };
  const std::string key = lower(name);
  for (const Entry& e : table)
    if (lower(e.from) == key) return e.to;
  return name;
}

// ---- TPen, TBrush

void TPen::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TPen::SetWidth(int width) {
  // Clamping before the comparison means a negative width on a pen of width 0 is no change.
  if (width < 0) width = 0;
  if (width == width_) return;
  width_ = width;
  Changed();
}

void TPen::SetStyle(TPenStyle style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}

void TPen::SetMode(TPenMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  Changed();
}

// Unlike TFont::Assign, this notifies even when the source is equal.
void TPen::Assign(const TPen& source) {
  color_ = source.color_;
  width_ = source.width_;
  style_ = source.style_;
  mode_ = source.mode_;
  Changed();
}

void TBrush::SetColor(TColor color) {
  // Colouring a clear brush makes it solid, so the same colour still counts as a change while the
  // brush is clear.
  if (color == color_ && style_ != TBrushStyle::bsClear) return;
  color_ = color;
  if (style_ == TBrushStyle::bsClear) style_ = TBrushStyle::bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}

// Fields are copied directly because going through SetColor could turn a clear brush solid.
void TBrush::Assign(const TBrush& source) {
  color_ = source.color_;
  style_ = source.style_;
  Changed();
}
