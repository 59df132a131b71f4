/*
 * Paints fills, captions and bitmaps on the caller's canvas and measures or shortens text with the
 * font selected there. Brush and pen changes stay on that canvas afterwards, so callers must set
 * what they need next. The DPI scale comes from font heights measured on a scratch bitmap, not
 * from the ratio of the DPI values.
 */
#include "ui/dropdown/dropdown_draw.h"

#include <algorithm>
#include <cmath>

#include "platform/base/sysutils.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/draw_text.h"
#include "platform/graphics/image_list.h"
#include "platform/gui/control_paint.h"
#include "platform/gui/controls.h"
#include "ui/dropdown/dropdown.h"
#include "ui/html/html_draw.h"

void DrawColorRect(TCanvas* Canvas, const TRect& R, TColor Color, bool Vertical, int PenWidth, TColor PenColor,
                   TColor ColorTo) {
  if (Canvas == nullptr) return;
  if (ColorTo != clNone) {
    DrawStepGradient(*Canvas, Color, ColorTo, !Vertical, R, 80);
  } else if (Color != clNone) {
    Canvas->Brush().SetStyle(TBrushStyle::bsSolid);
    Canvas->Brush().SetColor(Color);
    Canvas->FillRect(R);
  }
  if (PenColor == clNone || PenWidth <= 0) return;
  // Rectangle also fills with the current brush; a clear one keeps the fill just painted. The
  // solid style is set again afterwards for later fills.
  Canvas->Brush().SetStyle(TBrushStyle::bsClear);
  Canvas->Pen().SetWidth(PenWidth);
  Canvas->Pen().SetColor(PenColor);
  Canvas->Rectangle(R);
  Canvas->Brush().SetStyle(TBrushStyle::bsSolid);
}

TColor BlendColors(TColor Color1, TColor Color2, int Percent) {
  if (Percent >= 100) return Color1;
  if (Percent <= 0) return Color2;
  // System colours must be resolved to RGB before their channels can be mixed. For example, 25
  // percent of 200 with 100 gives 0.25 * 200 + 0.75 * 100 = 125.
  const std::uint32_t a = ColorToRGB(Color1), b = ColorToRGB(Color2);
  const double p = Percent / 100.0;
  auto mix = [p](int x, int y) { return static_cast<std::uint8_t>(std::lround(p * x + (1 - p) * y)); };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

TColor ShadeColor(TColor Color, int DeltaRed, int DeltaGreen, int DeltaBlue) {
  const std::uint32_t c = ColorToRGB(Color);
  auto shade = [](int v, int d) {
    // A percentage of zero would stay zero, so here the delta is the new channel value itself: 30
    // gives 30, and a negative delta gives 0.
    if (v == 0) return static_cast<std::uint8_t>(std::clamp(d, 0, 255));
    // The cap of 100 percent stops a positive delta from brightening: 200 with -25 becomes 150,
    // with +25 it stays 200.
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(std::min(100, 100 + d) / 100.0 * v)), 0, 255));
  };
  return RGB(shade(GetRValue(c), DeltaRed), shade(GetGValue(c), DeltaGreen), shade(GetBValue(c), DeltaBlue));
}

void DrawImageCaption(TCanvas* Canvas, const TRect& R, const std::string& Caption, int ImageIndex,
                      TCustomImageList* Images) {
  if (Canvas == nullptr) return;
  TRect text = R;
  bool image = false;
  if (ImageIndex >= 0 && Images != nullptr) {
    Images->Draw(*Canvas, R.Left + 4, R.Top + (R.Height() - Images->Height()) / 2, ImageIndex);
    // Leaves 4 pixels on each side of the image: one 16 wide puts the text 24 pixels in.
    text.Left = R.Left + Images->Width() + 8;
    image = true;
  }
  if (Caption.empty()) return;
  unsigned format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
  if (!image) format |= DT_CENTER;
  DrawTextEx(*Canvas, Caption, text, format);
}

void DrawTransparentBitmap(TCanvas& Canvas, TBitmap& Bitmap, TColor BackColor, const TRect& R) {
  // Composed off-screen at the bitmap's own size, so Canvas receives background and image in a
  // single copy.
  TBitmap temp(Bitmap.Width(), Bitmap.Height());
  const TRect all = Rect(0, 0, Bitmap.Width(), Bitmap.Height());
  temp.Canvas().Brush().SetColor(BackColor);
  temp.Canvas().FillRect(all);
  temp.Canvas().BrushCopy(all, Bitmap, all, Bitmap.Canvas().Pixel(0, 0));
  Canvas.CopyRect(R, temp.Canvas(), all);
}

TSize GetTextSize(TCanvas& Canvas, const std::string& Text) {
  if (Text.empty()) return {0, 0};
  TRect r = Rect(0, 0, 1000, 500);
  DrawTextEx(Canvas, Text, r, DT_CALCRECT | DT_SINGLELINE);
  return {r.Width(), r.Height()};
}

std::string FitText(TCanvas& Canvas, const std::string& Text, int MaxWidth, bool Ellipsis) {
  if (Canvas.TextWidth(Text) <= MaxWidth) return Text;
  // Drops one more char from the end each round and measures again, so the first hit is the
  // longest. The last candidate is empty, or just "..." with Ellipsis.
  for (std::size_t cut = 1; cut <= Text.size(); ++cut) {
    std::string candidate = Text.substr(0, Text.size() - cut);
    if (Ellipsis) candidate += "...";
    if (Canvas.TextWidth(candidate) < MaxWidth) return candidate;
  }
  return Text;
}

TSize GetHTMLTextSize(TCanvas& Canvas, const std::string& Text, const TRect& R, bool Draw,
                      TCustomImageList* Images, double Scale) {
  if (Text.empty()) return {0, 0};
  std::string anchor, plain, focusAnchor, title, controlId, controlValue, controlType;
  int width = 0, height = 0, anchors = 0, mouseAnchor = 0;
  TRect hover, control;
  // One call serves both uses: !Draw asks for the layout alone, and the size comes back through
  // width and height. The anchor and control results are dropped.
  DrawHTMLMarkup(&Canvas, Text, R, Images, -1, -1, -1, -1, 1, false, !Draw, false, false, true, false, true, false,
                 "", 1.0, clBlue, clNone, clNone, clGray, anchor, plain, focusAnchor, title, width, height, anchors,
                 mouseAnchor, hover, control, controlId, controlValue, controlType, nullptr, nullptr, 0, Scale,
                 bdLeftToRight);
  return {width, height};
}

int FontHeightAtDPI(int PixelsPerInch, int PointSize) {
  TBitmap bmp(1, 1);
  // Adding 36, half of 72, rounds to the nearest pixel: 9 points at 96 DPI give 900 / 72 = 12. The
  // negative sign asks for character height rather than cell height.
  bmp.Canvas().Font().SetHeight(-((PointSize * PixelsPerInch + 36) / 72));
  return bmp.Canvas().TextHeight("0");
}

double ScreenDPIScale(const TControl*) {
  if (ScreenPixelsPerInch == 96) return 1.0;
  // At 144 DPI this compares an 18-pixel font with a 12-pixel one, so the result follows real text
  // heights and need not be exactly 1.5.
  return static_cast<float>(FontHeightAtDPI(ScreenPixelsPerInch, 9)) / static_cast<float>(FontHeightAtDPI(96, 9));
}

std::string UpperCaseUnless(const std::string& Text, bool CaseSensitive) {
  return CaseSensitive ? Text : AnsiUpperCase(Text);
}

int ComboButtonFramed() { return 0; }
int ComboButtonFrameWidth() { return 0; }

void PaintChildControls(TWinControl* Control, TCanvas& Canvas, TControl* FirstControl) {
  if (Control == nullptr) return;
  bool painting = FirstControl == nullptr;
  for (int i = 0; i < Control->ControlCount(); ++i) {
    TControl* child = Control->Controls(i);
    // Tested before visibility, so a hidden FirstControl still starts the painting though it is
    // skipped itself. If it is not a child of Control, nothing is painted.
    if (child == FirstControl) painting = true;
    if (painting && child->Visible()) PaintControlTo(*child, Canvas, child->Left(), child->Top());
  }
}
