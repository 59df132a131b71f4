/*
 * Measures a hint, sizes and places a pop-up for it, and paints it. ActivateHint runs the whole
 * sequence: it stores the text, measures it on a scratch bitmap, fits the window to its monitor
 * and shows it. Measure leaves the text size and the decoded wide text in fields that Paint reads
 * later, so both must belong to the text being shown. A wide-encoded hint is drawn as one line of
 * UTF-16, any other as mini-HTML through the same helper that measured it.
 */
#include "ui/grid/html_hint_window.h"

#include <algorithm>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/draw_text.h"
#include "platform/gui/forms.h"
#include "platform/gui/hint_windows.h"
#include "ui/core/cell_text.h"
#include "ui/html/html_draw.h"

namespace {

constexpr int kMaxHintWidth = 1008;

bool IsWideHint(const std::string& Hint) { return GetCellTextKind(Hint, false) == ctkWide; }

// Draws or measures the hint as mini-HTML in R; the measured size comes back.
TSize HtmlHint(TCanvas& Canvas, const std::string& Hint, const TRect& R, TCustomImageList* Images,
               TPictureContainer* Container, bool MeasureOnly) {
  std::string anchor, plain, focusAnchor, title, controlId, controlValue, controlType;
  int width = 0, height = 0, anchors = 0, mouseAnchor = -1;
  TRect hover{}, control{};
  DrawHTMLMarkup(&Canvas, Hint, R, Images, -1, -1, -1, -1, 1, false, MeasureOnly, false, false, false, false, true,
                 false, "", 1.0, clBlue, clNone, clNone, clGray, anchor, plain, focusAnchor, title, width, height,
                 anchors, mouseAnchor, hover, control, controlId, controlValue, controlType, nullptr, Container,
                 0, 1.0, bdLeftToRight);
  return TSize{width, height};
}

// The monitor whose area holds the point, else the nearest one.
TRect NearestMonitor(const TPoint& P) {
  TRect best{};
  long long bestDistance = -1;
  for (int i = 0; i < Screen->MonitorCount(); ++i) {
    const TMonitor m = Screen->Monitors(i);
    const TRect r = Bounds(m.Left, m.Top, m.Width, m.Height);
    // Right and bottom edges lie outside a monitor, hence the + 1: for a monitor spanning 0 to
    // 1920, X = 1919 gives 0 and X = 1920 gives 1, so a neighbour starting at 1920 wins with 0.
    const long long dx = P.X < r.Left ? r.Left - P.X : (P.X >= r.Right ? P.X - r.Right + 1 : 0);
    const long long dy = P.Y < r.Top ? r.Top - P.Y : (P.Y >= r.Bottom ? P.Y - r.Bottom + 1 : 0);
    const long long d = dx * dx + dy * dy;
    // The strict comparison keeps the first of several equally near monitors. With no monitors the
    // result stays an empty rectangle, which ActivateHint tests for.
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = r;
    }
  }
  return best;
}

std::string& HintFontNameSetting() {
  static std::string name;
  return name;
}

}  // namespace

void SetHTMLHintFontName(const std::string& Name) { HintFontNameSetting() = Name; }
const std::string& HTMLHintFontName() { return HintFontNameSetting(); }

THTMLHintWindow::THTMLHintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clInfoBk);
  SetVisible(false);
  if (Widget() != nullptr) MakeNonActivatingPopup(Widget());
}

// The name comes from the owning control first, then from the shared setting, then from the
// window's own font. Measure and Paint both ask here, so a wide text is drawn in the font it was
// measured in.
std::string THTMLHintWindow::HintFontName() const {
  if (const auto* owner = dynamic_cast<const TControl*>(Owner())) return owner->Font().Name();
  if (!HTMLHintFontName().empty()) return HTMLHintFontName();
  return Font().Name();
}

void THTMLHintWindow::Measure(TCanvas& Canvas, int MaxWidth, const std::string& Hint) {
  Canvas.Font().Assign(Font());
  if (IsWideHint(Hint)) {
    wideCaption_ = DecodeWideCellText(Hint);
    Canvas.Font().SetName(HintFontName());
    const TSize size = TextExtentW(Canvas, wideCaption_);
    textWidth_ = size.cx;
    textHeight_ = size.cy;
    return;
  }
  // Paint picks its branch by this field, so the text of an earlier wide hint must go before an
  // HTML hint is shown.
  wideCaption_.clear();
  const TSize size = HtmlHint(Canvas, Hint, Rect(0, 0, std::max(1, MaxWidth), 4096), images_, pictureContainer_, true);
  textWidth_ = size.cx;
  textHeight_ = size.cy;
}

TRect THTMLHintWindow::CalcHintRect(int MaxWidth, const std::string& Hint) {
  TBitmap scratch(1, 1);
  Measure(scratch.Canvas(), MaxWidth, Hint);
  return Rect(0, 0, textWidth_, textHeight_);
}

void THTMLHintWindow::SetCaption(const std::string& Value) {
  TCustomControl::SetCaption(Value);
  Invalidate();
}

void THTMLHintWindow::ActivateHint(const TRect& Where, const std::string& Hint) {
  TRect R = Where;
  SetCaption(Hint);
  TBitmap scratch(1, 1);
  Measure(scratch.Canvas(), kMaxHintWidth, Hint);
  const bool wide = !wideCaption_.empty() || IsWideHint(Hint);
  // Paint takes 4 pixels from each side, so a wide text gets exactly its measured width and HTML
  // gets 8 pixels to spare: a markup width of 100 makes a window of 116 with 108 for the text.
  R.Right = R.Left + textWidth_ + (wide ? 8 : 16);
  R.Bottom = R.Top + textHeight_ + 4;
  const TRect monitor = NearestMonitor(TPoint{R.Left, R.Top});
  int left = R.Left, top = R.Top;
  if (!monitor.IsEmpty()) {
    // An overhanging window ends 2 pixels inside the edge: with R.Right at 1930 and the monitor's
    // at 1920, left moves back by 12 and the right edge lands on 1918.
    if (R.Right > monitor.Right) left -= R.Right - (monitor.Right - 2);
    if (R.Bottom > monitor.Bottom) top -= R.Bottom - (monitor.Bottom - 2);
  }
  SetBounds(left, top, R.Width(), R.Height());
  Show();
  BringToFront();
  Invalidate();
}

void THTMLHintWindow::ReleaseHandle() { Hide(); }

bool THTMLHintWindow::Showing() const { return Visible(); }

void THTMLHintWindow::Paint() {
  TCanvas& canvas = Canvas();
  const TRect r = ClientRect();
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(Color());
  canvas.FillRect(r);
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetColor(cl3DLight);
  canvas.MoveTo(r.Left, r.Bottom - 1);
  canvas.LineTo(r.Left, r.Top);
  canvas.LineTo(r.Right - 1, r.Top);
  canvas.Pen().SetColor(cl3DDkShadow);
  canvas.LineTo(r.Right - 1, r.Bottom - 1);
  // Going on to r.Left - 1 colours the bottom left corner pixel even where LineTo leaves out its
  // end point.
  canvas.LineTo(r.Left - 1, r.Bottom - 1);
  // The text stands 4 pixels in from the sides, centred for its measured height.
  TRect tr = Rect(r.Left + 4, r.Top, r.Right - 4, r.Bottom);
  tr.Top += (r.Height() - textHeight_) / 2;
  canvas.Font().Assign(Font());
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  if (!wideCaption_.empty()) {
    canvas.Font().SetName(HintFontName());
    DrawTextExW(canvas, wideCaption_, tr, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
    return;
  }
  HtmlHint(canvas, Hint(), tr, images_, pictureContainer_, false);
}
