// Combo, push and spin buttons in the four looks, small triangles and bitmaps, the error
// underline, text measuring, the DPI factor and the layered-window calls.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/base/errors.h"
#include "platform/graphics/device_caps.h"
#include "platform/graphics/draw_text.h"
#include "platform/graphics/resources.h"
#include "platform/gui/color_key.h"
#include "platform/gui/forms.h"
#include "platform/gui/frame_control.h"
#include "platform/gui/layered_window.h"
#include "platform/gui/stdctrls.h"
#include "ui/style/paint_utils.h"
#include "ui/style/xp_theme.h"

namespace {

// Under the default rounding mode halves go to the even neighbour: 22.5 gives 22 and 23.5 gives
// 24.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Draws a themed part; false when the visual-style library is not there (the caller falls back
// to the classic look).
bool DrawThemed(TCanvas& canvas, HWND window, const char16_t* cls, int part, int state, const TRect& r) {
  // The function pointers are tested before use because they are null until the library supplies
  // them. The closing one is tested separately after drawing.
  if (!ThemeLibraryLoaded || OpenThemeDataPtr == nullptr || DrawThemeBackgroundPtr == nullptr) return false;
  const HTHEME theme = OpenThemeDataPtr(window, cls);
  // No theme data for this class counts as not drawn, so the caller goes on to its next look.
  if (theme == 0) return false;
  DrawThemeBackgroundPtr(theme, &canvas, part, state, &r, nullptr);
  if (CloseThemeDataPtr != nullptr) CloseThemeDataPtr(theme);
  return true;
}

// The indexes count from 1, as TButtonColors defines them. An unknown state gets the normal fill,
// and BorderOf does the same for borders.
TColor FillOf(const TButtonColors& c, int state) {
  switch (state) {
    case bsHotState: return c[10];
    case bsPressedState: return c[7];
    case bsDisabledState: return c[13];
    default: return c[1];
  }
}

TColor BorderOf(const TButtonColors& c, int state) {
  switch (state) {
    case bsHotState: return c[11];
    case bsPressedState: return c[8];
    case bsDisabledState: return c[14];
    default: return c[2];
  }
}

// Sets style, colour and width together, so nothing an earlier painter left on the canvas shows
// through.
void PenBrush(TCanvas& canvas, TColor pen, TColor brush) {
  canvas.Pen().SetStyle(TPenStyle::psSolid);
  canvas.Pen().SetColor(pen);
  canvas.Pen().SetWidth(1);
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(brush);
}

}  // namespace

// Tries the looks in turn: a themed button that cannot be drawn falls through to the classic frame
// control, because the test there is for anything but blCustom. Hot and pressed states change the
// custom look alone; the others distinguish just disabled from enabled.
void DrawComboButton(TCanvas& Canvas, HWND Window, const TRect& R, double Scale, const TButtonColors& Colors,
                     int State, int Look) {
  const int bw = RoundEven(16 * Scale);
  // With R from 0 to 100 across and Scale 1, the button spans 82 to 98, which leaves 2 pixels at
  // the right of R and 1 above and below.
  TRect b = Rect(R.Right - bw - 2, R.Top + 1, R.Right - 2, R.Bottom - 1);
  const bool disabled = State == bsDisabledState;
  if (Look == blThemed && DrawThemed(Canvas, Window, u"combobox", CP_DROPDOWNBUTTON, disabled ? 4 : 1, b)) return;
  if (Look != blCustom) {
    unsigned flags = DFCS_SCROLLCOMBOBOX | (disabled ? DFCS_INACTIVE : 0u);
    if (Look == blFlat) flags |= DFCS_FLAT;
    DrawFrameControl(Canvas, b, DFC_SCROLL, flags);
    return;
  }
  // The custom button gives up 3 pixels on its left side, so at Scale 1 it is 13 wide instead of
  // 16.
  b.Left += 3;
  const TColor fill = FillOf(Colors, State);
  PenBrush(Canvas, fill, fill);
  Canvas.Rectangle(b);
  // Only the pen changes here, for the divider line one pixel inside the left edge. The brush is
  // set again for the arrow.
  Canvas.Pen().SetColor(Colors[2]);
  Canvas.MoveTo(b.Left + 1, b.Top);
  Canvas.LineTo(b.Left + 1, b.Bottom);
  PenBrush(Canvas, Colors[3], Colors[3]);
  // The arrow is 6 pixels wide and 3 high. Its offsets are plain pixels from the button's corner;
  // Scale affects the button width alone.
  Canvas.Polygon({{b.Left + 5, b.Top + 8}, {b.Left + 11, b.Top + 8}, {b.Left + 8, b.Top + 11}});
}

void DrawThemedButton(TCanvas& Canvas, HWND Window, const TRect& R, const std::string& Caption, bool ShowPrefix,
                      const TButtonColors& Colors, int State, int Look) {
  // The theme numbers its push button states from 1, so each of the four states maps to its own
  // value plus 1. An unknown state is drawn as normal.
  const int themeState = State == bsHotState ? 2 : State == bsPressedState ? 3 : State == bsDisabledState ? 4 : 1;
  bool drawn = Look == blThemed && DrawThemed(Canvas, Window, u"button", BP_PUSHBUTTON, themeState, R);
  // A themed look that failed enters here and becomes a classic button. The branch below is
  // therefore reached by blCustom alone.
  if (!drawn && Look != blCustom) {
    unsigned flags = DFCS_BUTTONPUSH;
    if (State == bsHotState) flags |= DFCS_HOT;
    if (State == bsPressedState) flags |= DFCS_PUSHED;
    if (State == bsDisabledState) flags |= DFCS_INACTIVE;
    if (Look == blFlat) flags |= DFCS_FLAT;
    DrawFrameControl(Canvas, R, DFC_BUTTON, flags);
  } else if (!drawn) {
    PenBrush(Canvas, BorderOf(Colors, State), FillOf(Colors, State));
    Canvas.Rectangle(R);
  }
  if (Caption.empty()) return;
  // A clear brush keeps the caption from painting a background box over the button face just
  // drawn.
  Canvas.Brush().SetStyle(TBrushStyle::bsClear);
  TRect tr = Rect(R.Left, R.Top + 4, R.Right, R.Bottom - 3);
  // Without DT_NOPREFIX an ampersand in the caption marks the next letter as an access key instead
  // of being shown.
  DrawTextEx(Canvas, Caption, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | (ShowPrefix ? 0u : DT_NOPREFIX));
}

void DrawSpinButtons(TCanvas& Canvas, HWND Window, const TRect& R, double Scale, const TButtonColors& Colors,
                     int State, int Look) {
  const int bw = RoundEven(15 * Scale);
  // The pair sits one pixel up and left of R's edge. For R 0,0,100,20 at Scale 1 the area is
  // 84,-1,99,19 and mid is 9.
  const TRect area = Rect(R.Right - bw - 1, R.Top - 1, R.Right - 1, R.Bottom - 1);
  const int mid = area.Top + area.Height() / 2;
  const bool disabled = State == bsDisabledState;
  const TRect up = Rect(area.Left, area.Top, area.Right, mid);
  // The upper half decides for both: if it cannot be themed, neither half is, so the two never mix
  // looks by this test.
  if (Look == blThemed && DrawThemed(Canvas, Window, u"spin", SPNP_UP, disabled ? 4 : 1, up)) {
    DrawThemed(Canvas, Window, u"spin", SPNP_DOWN, disabled ? 4 : 1, Rect(area.Left, mid, area.Right, area.Bottom));
    return;
  }
  // The unthemed looks start the lower half one pixel below mid, which leaves a gap row between
  // the buttons. The themed halves touch.
  const TRect down = Rect(area.Left, mid + 1, area.Right, area.Bottom);
  if (Look != blCustom) {
    unsigned extra = disabled ? DFCS_INACTIVE : 0u;
    if (Look == blFlat) extra |= DFCS_FLAT;
    DrawFrameControl(Canvas, up, DFC_SCROLL, DFCS_SCROLLUP | extra);
    DrawFrameControl(Canvas, down, DFC_SCROLL, DFCS_SCROLLDOWN | extra);
    return;
  }
  const TColor fill = FillOf(Colors, State);
  PenBrush(Canvas, fill, fill);
  Canvas.Rectangle(up);
  Canvas.Rectangle(down);
  PenBrush(Canvas, clBlack, clBlack);
  // Base 4 pixels wide with the tip 2 pixels above it; the lower arrow is the same shape turned
  // over.
  Canvas.Polygon({{up.Left + 5, up.Top + 5}, {up.Left + 9, up.Top + 5}, {up.Left + 7, up.Top + 3}});
  Canvas.Polygon({{down.Left + 5, down.Top + 1}, {down.Left + 9, down.Top + 1}, {down.Left + 7, down.Top + 3}});
}

void DrawDownTriangle(TCanvas& Canvas, int X, int Y, TColor Color) {
  PenBrush(Canvas, Color, Color);
  // X is the middle of the base and Y its row, so the tip lies 3 pixels lower.
  Canvas.Polygon({{X - 3, Y}, {X + 3, Y}, {X, Y + 3}});
}

void DrawBitmapAt(TCanvas& Canvas, int X, int Y, TBitmap& Bitmap) { Canvas.Draw(X, Y, Bitmap); }

void DrawResourceBitmapScaled(TCanvas& Canvas, TColor BackColor, const TRect& R, double Scale,
                              const std::string& ResourceName) {
  TBitmap bitmap;
  // A name that cannot be loaded draws nothing.
  if (!LoadResourceBitmap(ResourceName, bitmap)) return;
  DrawScaledTransparentBitmap(Canvas, bitmap, BackColor, Scale, R);
}

// Builds the picture off screen over BackColor and copies the finished block. Transparent parts
// thus show BackColor, not what was on the canvas before. R gives just the top left corner; the
// block is not cut to R's size.
void DrawScaledTransparentBitmap(TCanvas& Canvas, TBitmap& Bitmap, TColor BackColor, double Scale, const TRect& R) {
  if (Bitmap.Empty()) return;
  const int w = RoundEven(Bitmap.Width() * Scale), h = RoundEven(Bitmap.Height() * Scale);
  // A small bitmap at a small scale can round to zero, for example 1 pixel at 0.5, and then there
  // is nothing to create or copy.
  if (w <= 0 || h <= 0) return;
  TBitmap work(w, h);
  work.Canvas().Brush().SetColor(BackColor);
  work.Canvas().FillRect(Rect(0, 0, w, h));
  if (Scale != 1.0) {
    work.Canvas().StretchDraw(Rect(0, 0, w, h), Bitmap);
  } else {
    // The top left pixel names the transparent colour. BrushCopy replaces that colour with the
    // brush's, which is why the brush must already hold BackColor.
    const TColor key = Bitmap.Canvas().Pixel(0, 0);
    work.Canvas().BrushCopy(Rect(0, 0, w, h), Bitmap, Rect(0, 0, Bitmap.Width(), Bitmap.Height()), key);
  }
  Canvas.CopyRect(Bounds(R.Left, R.Top, w, h), work.Canvas(), Rect(0, 0, w, h));
}

void DrawErrorUnderline(TWinControl* Parent, TCanvas& Canvas, const std::string& Text, int Length, int Start,
                        int YOffset, const TRect& R) {
  if (Parent == nullptr || Text.empty() || Length <= 0) return;
  TPoint from, to;
  {
    // The block destroys the hidden edit before the painting starts. It needs Parent for a window
    // that can answer position messages.
    auto edit = std::make_unique<TEdit>(nullptr);
    edit->SetVisible(false);
    edit->SetParent(Parent);
    edit->SetBoundsRect(R);
    edit->SetText(Text);
    auto position = [&](int index, bool& past) {
      // The message answers -1 for an index past the text. Otherwise the low word is x and the
      // high word y, both signed, since a character scrolled out of view has negative coordinates.
      LRESULT p = edit->Perform(EM_POSFROMCHAR, static_cast<WPARAM>(index));
      past = p == -1;
      // Past the end, the last character's position plus 4 pixels stands in for the missing one.
      // Text is not empty here, so the index is valid.
      if (past) p = edit->Perform(EM_POSFROMCHAR, static_cast<WPARAM>(Text.size() - 1));
      TPoint pt{static_cast<std::int16_t>(p & 0xFFFF), static_cast<std::int16_t>((p >> 16) & 0xFFFF)};
      if (past) pt.X += 4;
      return pt;
    };
    bool pastStart = false, pastEnd = false;
    from = position(Start, pastStart);
    to = position(Start + Length - 1, pastEnd);
    if (pastEnd) to.Y = from.Y;
  }
  // The edit's positions are within R.
  const int y = R.Top + from.Y + YOffset;
  from.X += R.Left;
  to.X += R.Left;
  Canvas.Pen().SetStyle(TPenStyle::psSolid);
  Canvas.Pen().SetColor(clRed);
  Canvas.Pen().SetWidth(2);
  std::vector<TPoint> zigzag;
  bool low = true;
  // Taking the larger end gives at least one point even when the end lies left of the start. From
  // 10 to 20 the points are at 10, 13, 16 and 19, alternately low and high.
  for (int x = from.X; x <= std::max(to.X, from.X); x += 3) {
    zigzag.push_back({x, y + (low ? 3 : 0)});
    low = !low;
  }
  // A line needs two points, so a lone one gets a partner 3 pixels to the right.
  if (zigzag.size() == 1) zigzag.push_back({from.X + 3, y});
  Canvas.Polyline(zigzag);
  // Width 1 is put back because some painters, such as SolidRect in the fills, use the pen width
  // they find.
  Canvas.Pen().SetWidth(1);
}

std::string GetWidestLine(TCanvas& Canvas, const std::string& Text) {
  std::string widest;
  // Starting below zero lets an empty first line of width 0 count as a result.
  int best = -1;
  std::size_t start = 0;
  while (start <= Text.size()) {
    std::size_t end = Text.find('\r', start);
    if (end == std::string::npos) end = Text.size();
    std::string line = Text.substr(start, end - start);
    // Splitting at the carriage return leaves the line feed of a CR LF pair at the head of the
    // next line, where it would be measured as text.
    if (!line.empty() && line[0] == '\n') line.erase(0, 1);
    const int w = Canvas.TextWidth(line);
    if (w > best) {
      best = w;
      widest = line;
    }
    // The last line sets start one past the size, which ends the loop. Text ending in a carriage
    // return still yields a final empty line.
    start = end + 1;
  }
  return widest;
}

// The canvas decides when there is one: 144 dots per inch give 1.5. The control is not consulted.
double GetDPIScale(TControl*, TCanvas* Canvas) {
  if (Canvas != nullptr) {
    const int dpi = GetDeviceCaps(Canvas, LOGPIXELSY);
    return dpi > 0 ? dpi / 96.0 : 1.0;
  }
  return Screen->PixelsPerInch() / 96.0;
}

bool DynSetLayeredWindowAttributes(HWND Window, TColor ColorKey, std::uint8_t Alpha, std::uint32_t Flags) {
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* form = Screen->Forms(i);
    // Both flags may act in one call. The colour key can be switched on here but not off.
    if (form->Handle() != Window) continue;
    if (Flags & LWA_ALPHA) SetFormOpacity(form, Alpha);
    if (Flags & LWA_COLORKEY) SetColorKey(form, true, ColorKey);
    return true;
  }
  // A window that is no form (a balloon tip's) takes only an opacity.
  if (Flags & LWA_ALPHA) SetWindowOpacity(Window, Alpha);
  return true;
}

bool DynUpdateLayeredWindow(HWND, void*, const TPoint*, const TSize*, void*, const TPoint*, TColor, const void*,
                            std::uint32_t) {
  return true;
}
