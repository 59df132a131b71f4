// The grid's resource bitmaps, drawn here: check boxes and radio buttons in two looks (enabled
// and disabled, checked and not), the leaf and XP node glyphs, the filter glyph and the nine
// filter-type glyphs. Transparent parts are filled with the bottom-left pixel's colour (white
// for the filter types, which the image list masks).
#include <mutex>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/resources.h"
#include "ui/grid/grid_resources.h"

namespace {
constexpr TColor kKey = clFuchsia;

void Blank(TBitmap& B, int W, int H, TColor Back = kKey) {
  B.SetSize(W, H);
  TCanvas& c = B.Canvas();
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(Back);
  c.FillRect(Rect(0, 0, W, H));
}

void Tick(TCanvas& C, int X, int Y, TColor Color) {
  C.Pen().SetColor(Color);
  C.Pen().SetWidth(2);
  C.MoveTo(X + 3, Y + 7);
  C.LineTo(X + 6, Y + 10);
  C.LineTo(X + 12, Y + 3);
  C.Pen().SetWidth(1);
}

// A 16 x 16 check box: flat in the ZUV look, rounded in the XP look.
void CheckBitmap(TBitmap& B, bool Xp, bool Checked, bool Enabled) {
  Blank(B, 16, 16);
  TCanvas& c = B.Canvas();
  const TColor frame = !Enabled ? RGB(0xB0, 0xB0, 0xB0) : Xp ? RGB(0x1C, 0x51, 0x80) : RGB(0x40, 0x40, 0x40);
  c.Pen().SetColor(frame);
  c.Brush().SetColor(Enabled ? clWhite : Xp ? RGB(0xF4, 0xF3, 0xEE) : RGB(0xF0, 0xF0, 0xF0));
  if (Xp)
    c.RoundRect(1, 1, 14, 14, 3, 3);
  else
    c.Rectangle(1, 1, 14, 14);
  if (Checked) Tick(c, 0, 0, Enabled ? (Xp ? RGB(0x21, 0xA1, 0x21) : clBlack) : RGB(0xA0, 0xA0, 0xA0));
}

void RadioBitmap(TBitmap& B, bool Xp, bool On, bool Enabled) {
  Blank(B, 16, 16);
  TCanvas& c = B.Canvas();
  c.Pen().SetColor(!Enabled ? RGB(0xB0, 0xB0, 0xB0) : Xp ? RGB(0x1C, 0x51, 0x80) : RGB(0x40, 0x40, 0x40));
  c.Brush().SetColor(Enabled ? clWhite : Xp ? RGB(0xF4, 0xF3, 0xEE) : RGB(0xF0, 0xF0, 0xF0));
  c.Ellipse(1, 1, 14, 14);
  if (On) {
    const TColor dot = !Enabled ? RGB(0xA0, 0xA0, 0xA0) : Xp ? RGB(0x21, 0xA1, 0x21) : clBlack;
    c.Pen().SetColor(dot);
    c.Brush().SetColor(dot);
    c.Ellipse(5, 5, 10, 10);
  }
}

void NodeBitmap(TBitmap& B, bool Leaf, bool Open) {
  const int size = Leaf ? 12 : 10;
  Blank(B, size, size);
  TCanvas& c = B.Canvas();
  if (Leaf) {
    c.Pen().SetColor(RGB(0x60, 0x60, 0x60));
    c.Brush().SetColor(clBlack);
    if (Open)
      c.Polygon({Point(2, 4), Point(10, 4), Point(6, 9)});
    else
      c.Polygon({Point(4, 2), Point(9, 6), Point(4, 10)});
    return;
  }
  c.Pen().SetColor(RGB(0x7A, 0x98, 0xAF));
  c.Brush().SetColor(clWhite);
  c.Rectangle(0, 0, 9, 9);
  c.Pen().SetColor(clBlack);
  c.MoveTo(2, 4);
  c.LineTo(7, 4);
  if (!Open) {
    c.MoveTo(4, 2);
    c.LineTo(4, 7);
  }
}

void FunnelBitmap(TBitmap& B) {
  Blank(B, 16, 16);
  TCanvas& c = B.Canvas();
  c.Pen().SetColor(clBlack);
  c.Brush().SetColor(clBlack);
  c.Polygon({Point(3, 4), Point(12, 4), Point(9, 8), Point(9, 12), Point(6, 12), Point(6, 8)});
}

// The filter-type glyphs: a short sign for each kind of condition, on white.
void FilterTypeBitmap(TBitmap& B, int Kind) {
  Blank(B, 16, 16, clWhite);
  TCanvas& c = B.Canvas();
  c.Pen().SetColor(clNavy);
  c.Brush().SetColor(clNavy);
  auto line = [&](int x0, int y0, int x1, int y1) {
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
  };
  switch (Kind) {
    case 0:  // starts with: a bar on the left, a text run to the right
      line(3, 3, 3, 13);
      line(5, 8, 13, 8);
      break;
    case 1:  // ends with
      line(12, 3, 12, 13);
      line(2, 8, 10, 8);
      break;
    case 2:  // contains
      c.Rectangle(3, 5, 13, 11);
      break;
    case 3:  // does not contain
      c.Brush().SetColor(clWhite);
      c.Rectangle(3, 5, 13, 11);
      line(2, 13, 14, 3);
      break;
    case 4:  // equal
      line(3, 6, 13, 6);
      line(3, 10, 13, 10);
      break;
    case 5:  // not equal
      line(3, 6, 13, 6);
      line(3, 10, 13, 10);
      line(5, 13, 11, 3);
      break;
    case 6:  // larger
      line(4, 3, 11, 8);
      line(11, 8, 4, 13);
      break;
    case 7:  // smaller
      line(11, 3, 4, 8);
      line(4, 8, 11, 13);
      break;
    default:  // clear: a cross
      c.Pen().SetColor(clRed);
      line(3, 3, 13, 13);
      line(12, 3, 2, 13);
      break;
  }
}

const char* const kFilterTypeNames[9] = {"BQVGRDSTARTSWITH", "BQVGRDENDSWITH", "BQVGRDCONTAINS",
                                         "BQVGRDNOTCONTAINS", "BQVGRDEQUAL", "BQVGRDNOTEQUAL",
                                         "BQVGRDLARGER", "BQVGRDSMALLER", "BQVGRDCLEAR"};
}  // namespace

const char* const* GridFilterTypeResourceNames() { return kFilterTypeNames; }

void RegisterGridResourceBitmaps() {
  static std::once_flag once;
  std::call_once(once, [] {
    // QSGCHK01..04 ZUV, 05..08 XP: checked/unchecked enabled, then checked/unchecked disabled.
    for (int i = 0; i < 8; ++i) {
      const bool xp = i >= 4, checked = i % 2 == 0, enabled = (i % 4) < 2;
      const std::string n = std::to_string(i + 1);
      RegisterResourceBitmap("QSGCHK0" + n, [=](TBitmap& b) { CheckBitmap(b, xp, checked, enabled); });
      RegisterResourceBitmap("QSGRAD0" + n, [=](TBitmap& b) { RadioBitmap(b, xp, checked, enabled); });
    }
    RegisterResourceBitmap("QSGLEAFOPEN", [](TBitmap& b) { NodeBitmap(b, true, true); });
    RegisterResourceBitmap("QSGLEAFCLOSE", [](TBitmap& b) { NodeBitmap(b, true, false); });
    RegisterResourceBitmap("XPNODEO", [](TBitmap& b) { NodeBitmap(b, false, true); });
    RegisterResourceBitmap("XPNODEC", [](TBitmap& b) { NodeBitmap(b, false, false); });
    RegisterResourceBitmap("QSGFILT", [](TBitmap& b) { FunnelBitmap(b); });
    for (int k = 0; k < 9; ++k)
      RegisterResourceBitmap(kFilterTypeNames[k], [k](TBitmap& b) { FilterTypeBitmap(b, k); });
  });
}
