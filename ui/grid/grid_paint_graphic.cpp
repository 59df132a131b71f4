// The graphic layer of a cell: the size and placement of the cell's graphic, and its painting
// by kind (bitmaps, check boxes, radio buttons and groups, nodes, progress bars and pies, range
// indicators, ratings, shapes, buttons, pictures, rotated text, drawing objects) with the
// comment mark.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/base/strings.h"
#include "platform/base/sysutils.h"
#include "ui/core/cell_text.h"
#include "ui/core/file_picture.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/draw_edge.h"
#include "platform/graphics/draw_text.h"
#include "platform/gui/frame_control.h"
#include "platform/gui/qt/theme_parts.h"
#include "platform/gui/qt/visual_styles.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_paint_state.h"
#include "ui/grid/grid_text_draw.h"
#include "ui/html/html_picture.h"
#include "ui/grid/grid_resources.h"
#include "ui/style/paint_utils.h"

namespace {
// Rounds to the nearest pixel, so a size of 13 at scale 1.25 (16.25) becomes 16.
int Scaled(int V, double S) { return static_cast<int>(std::lround(V * S)); }

// The record's caption colour of each button state (normal, hot, pressed, disabled): each state
// keeps fill, border and text in three places of the fifteen.
constexpr int kMetroTextColor[4] = {3, 12, 9, 15};

// The kinds painted by the CheckBox painter, the single radio button among them. VerticalAlignment
// uses this to decide whose vertical place may follow the text.
bool IsCheckKind(TCellType T) {
  return T == ctCheckBox || T == ctDataCheckBox || T == ctVirtCheckBox || T == ctRowCheckBox ||
         T == ctRadioButton || T == ctTriStateCheckBox;
}

TGraphic* SlotGraphic(const TCellSlot& Slot) { return SlotObject<TGraphic>(Slot); }

// A slot may hold an object, a number or nothing. Only a 32-bit integer is read as a colour, so a
// cell that never had a colour stored gets the painter's default.
TColor SlotColor(const TCellSlot& Slot, TColor Default) {
  return std::holds_alternative<std::int32_t>(Slot) ? static_cast<TColor>(SlotValue(Slot)) : Default;
}
}  // namespace

// The text is trimmed, normalised and then parsed with '.' as the decimal sign. Empty or
// unreadable text gives Default, and so do infinity and NaN, which the painters could not round to
// an int.
double TQvStringGrid::GetCellFloatOr(int ACol, int ARow, double Default) {
  std::string text = GetCells(ACol, ARow);
  double v = 0;
  const std::string t = Trim(text);
  if (t.empty() || !TryStrToFloat(NormalizeNumberText(t), v, '.') || !std::isfinite(v)) return Default;
  return v;
}

int TQvStringGrid::ClampPercent(double Value) {
  // Written as a negated comparison so that NaN also ends here; Value <= 0 would be false for it
  // and let it through to the rounding.
  if (!(Value > 0)) return 0;
  return Value >= 100 ? 100 : static_cast<int>(std::lround(Value));
}

// Works for a range in either direction: with Minimum 100 and Maximum 0, a value of 25 gives (25 -
// 100) / (0 - 100) = 0.75, so 75 percent. A range of no width gives 0 and avoids the division by
// zero.
int TQvStringGrid::XPProgressPercent(int Value, int Minimum, int Maximum) {
  if (Maximum == Minimum) return 0;
  // std::clamp needs its lower bound first, so the limits are sorted for it, while the division
  // keeps the caller's direction.
  const int lo = std::min(Minimum, Maximum), hi = std::max(Minimum, Maximum);
  const double v = std::clamp(Value, lo, hi);
  return ClampPercent((v - Minimum) / static_cast<double>(Maximum - Minimum) * 100.0);
}

// Measures the graphic for the placement steps of TGraphicPaint. ACol is a real column, converted
// where a display column is needed. The outputs are set before the first return, so they hold
// defaults even when the result is null. A size left at 0 belongs to kinds that draw into the
// whole cell rectangle or find their own place, such as nodes and progress bars.
TCellGraphic* TQvStringGrid::GetCellGraphicLayout(int ACol, int ARow, TCellVAlign& VAlign, TCellHAlign& HAlign,
                                                  bool& TextFlag, int& Height, int& Width) {
  VAlign = vaTop;
  HAlign = haLeft;
  TextFlag = true;
  Height = Width = 0;
  // A graphic of another class fails the cast and is treated like no graphic at all.
  auto* g = dynamic_cast<TCellGraphic*>(GetCellGraphic(ACol, ARow));
  if (!g) return nullptr;
  VAlign = g->CellVAlign();
  HAlign = g->CellHAlign();
  const double s = GetScaleFactor();
  switch (g->CellType()) {
    case ctBitmap:
    case ctIcon:
      // An icon lives in CellIcon and a bitmap in CellData; the Bitmap painter makes the same
      // choice, and the two must agree. An empty slot leaves the size at 0.
      if (TGraphic* b = SlotGraphic(g->CellType() == ctIcon ? g->CellIcon : g->CellData)) {
        Width = b->Width();
        Height = b->Height();
      }
      break;
    case ctCheckBox:
    case ctTriStateCheckBox:
      Width = Height = Scaled(ControlLook()->CheckSize(), s);
      break;
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
      Width = Height = Scaled(ControlLook()->CheckSize(), s);
      // TextFlag goes false here and for other kinds whose graphic stands for the cell's content,
      // such as a progress value or a rating.
      TextFlag = false;
      break;
    case ctRotated:
    case ctRadio:
    case ctProgress:
    case ctRangeIndicator:
    case ctXPProgress:
      TextFlag = false;
      break;
    case ctPicture:
    case ctFilePicture: {
      // The picture is fitted to the whole merged area, not to the single cell, less the text
      // margins.
      const TPoint span = GetMergedCellSize(RealToDisplCol(ACol), ARow);
      TSize size{0, 0};
      g->FitPictureSize(span.X - kTextOffset.X, span.Y - kTextOffset.Y, size);
      Width = size.cx;
      Height = size.cy;
      break;
    }
    case ctButton:
    case ctBitButton:
    case ctVirtButton:
      // The unscaled size is packed in one integer, width in the low 16 bits and height in the
      // high 16. 0x00140050 is 80 by 20, which becomes 120 by 30 at scale 1.5.
      Width = Scaled(g->CellIndex() & 0xFFFF, s);
      Height = Scaled((g->CellIndex() >> 16) & 0xFFFF, s);
      break;
    case ctProgressPie:
      // Must match the fixed 20 by 20 square that ProgressPie paints.
      Width = Height = 20;
      break;
    case ctRadioButton:
      Width = Height = ControlLook()->RadioSize() + 4;
      break;
    case ctShape: {
      // The largest square that fits the smaller side of the cell within its margins; a cell
      // smaller than its margins gives 0, not a negative size.
      const int d = std::min(ColWidths(RealToDisplCol(ACol)), RowHeights(ARow)) - 2 * kTextOffset.Y;
      Width = Height = std::max(0, d);
      break;
    }
    case ctRating:
      // CellAngle holds the number of symbols here, each taking 18 pixels, so 5 of them need 90.
      // The Rating painter steps by the same 18.
      Width = 18 * g->CellAngle();
      Height = 16;
      TextFlag = false;
      break;
    case ctInterface:
      if (IGridCellDraw* d = SlotObject<IGridCellDraw>(g->CellData)) {
        Width = d->GetWidth();
        Height = d->GetHeight();
      }
      break;
    case ctDataPicture:
      // The cell's text is the name of the picture. When there is no container or no picture of
      // that name, the size stays 0 and TextFlag stays true.
      if (TGraphic* pic = pictureContainer_ ? pictureContainer_->PictureByName(GetCells(ACol, ARow)) : nullptr) {
        Width = pic->Width();
        Height = pic->Height();
        TextFlag = false;
      }
      break;
    default:
      break;
  }
  return g;
}

// Paints one check box in the given style. The tri-state argument is folded into Checked and
// Grayed first, so the style branches need only those two and look. Grayed is read only by the
// csTheme and default branches.
void TQvStringGrid::DrawCheck(TCanvas& ACanvas, const TRect& R, bool Checked, TCheckBoxState TriState,
                              bool IsTriState, TControlStyle Style, bool Grayed, bool Enabled) {
  RegisterGridResourceBitmaps();
  TControlLook& cl = *ControlLook();
  // True when the box is drawn in its enabled look: it is enabled, or one of two settings keeps
  // disabled boxes looking enabled.
  const bool look = Enabled || cl.NoDisabledCheckRadioLook() || cl.CheckAlwaysActive();
  // Without an active theme there are no theme parts to draw, so the style changes before the
  // switch is reached.
  if (Style == csTheme && !IsThemeActive()) Style = csClassic;
  if (IsTriState) {
    // In tri-state mode the Checked argument is overwritten; the CheckBox painter simply passes
    // false. cbGrayed leaves Checked false and raises Grayed, while a Grayed already passed as
    // true is kept.
    Checked = TriState == cbChecked;
    if (TriState == cbGrayed) Grayed = true;
  }
  const double s = GetScaleFactor();
  const TColor back = ACanvas.Brush().Color();
  switch (Style) {
    case csWinXP:
      DrawResourceBitmapScaled(ACanvas, back, R, 1.0, Checked ? (look ? "QSGCHK05" : "QSGCHK07")
                                                              : (look ? "QSGCHK06" : "QSGCHK08"));
      break;
    case csZUV:
      DrawResourceBitmapScaled(ACanvas, back, R, 1.0, Checked ? (look ? "QSGCHK01" : "QSGCHK03")
                                                              : (look ? "QSGCHK02" : "QSGCHK04"));
      break;
    case csKestrel: {
      TRect r = R;
      ACanvas.Brush().SetColor(look ? clBtnFace : clBtnShadow);
      ACanvas.Pen().SetColor(clBtnFace);
      ACanvas.Rectangle(r);
      ACanvas.Pen().SetColor(clBtnHighlight);
      ACanvas.MoveTo(r.Left, r.Bottom - 1);
      ACanvas.LineTo(r.Left, r.Top);
      ACanvas.LineTo(r.Right, r.Top);
      ACanvas.Pen().SetColor(clBtnShadow);
      ACanvas.MoveTo(r.Right - 1, r.Top);
      ACanvas.LineTo(r.Right - 1, r.Bottom - 1);
      ACanvas.LineTo(r.Left, r.Bottom - 1);
      if (Checked) {
        // The rectangle is moved up one pixel for the tick only. Each stroke is drawn twice, a
        // pixel apart, to make the tick two pixels thick.
        r.Top -= 1;
        r.Bottom -= 1;
        const int half = cl.CheckSize() / 2;
        ACanvas.Pen().SetColor(look ? cl.Color() : static_cast<TColor>(0x808080));
        ACanvas.MoveTo(r.Left + 2, r.Top + half + 1);
        ACanvas.LineTo(r.Left + 2, r.Bottom - 1);
        ACanvas.MoveTo(r.Left + 3, r.Top + half);
        ACanvas.LineTo(r.Left + 3, r.Bottom - 2);
        ACanvas.MoveTo(r.Left + 2, r.Bottom - 1);
        ACanvas.LineTo(r.Right - 2, r.Top + 3);
        ACanvas.MoveTo(r.Left + 3, r.Bottom - 1);
        ACanvas.LineTo(r.Right - 1, r.Top + 3);
      }
      break;
    }
    case csGlyph: {
      TBitmap& glyph = Checked ? cl.CheckedGlyph() : cl.UnCheckedGlyph();
      // With an empty glyph nothing is drawn.
      if (!glyph.Empty()) DrawScaledTransparentBitmap(ACanvas, glyph, back, 1.0, R);
      break;
    }
    case csTheme: {
      const HTHEME theme = OpenThemeData(Handle(), u"button");
      // The states come in groups starting at 1 (unchecked), 5 (checked) and 9 (mixed), with the
      // disabled state three further on: a checked box without the enabled look is 8. Grayed is
      // tested first and so wins over Checked.
      const int state = Grayed ? (look ? 9 : 12) : Checked ? (look ? 5 : 8) : (look ? 1 : 4);
      TSize size{cl.CheckSize(), cl.CheckSize()};
      GetThemePartSize(theme, &ACanvas, 3, 5, nullptr, 1, &size);
      // The box takes the part size asked from the theme and stands at R's top left corner; R's
      // own width and height are not used.
      const TRect r = Bounds(R.Left, R.Top, size.cx, size.cy);
      DrawThemeBackground(theme, &ACanvas, 3, state, &r, nullptr);
      CloseThemeData(theme);
      break;
    }
    default: {
      unsigned state = DFCS_BUTTONCHECK;
      if (Checked) state |= DFCS_CHECKED;
      // DrawFrameControl shows the mixed state for the checked and three-state flags together, so
      // a grayed box sets both whatever Checked is.
      if (Grayed) state |= DFCS_CHECKED | DFCS_BUTTON3STATE;
      if (Style == csFlat) state |= DFCS_FLAT;
      if (!look) state |= DFCS_INACTIVE;
      const int size = Scaled(cl.CheckSize(), s);
      // The scaled box is centred in R: a size of 13 in a width of 20 starts 3 pixels in.
      const TRect r = Bounds(R.Left + (R.Width() - size) / 2, R.Top + (R.Height() - size) / 2, size, size);
      DrawFrameControl(ACanvas, r, DFC_BUTTON, state);
      break;
    }
  }
}

// Paints Count radio buttons, below one another or in a row. Index is the zero-based selected
// button. With -1 the button whose caption equals the cell's text is on, and any other value
// outside the range leaves all of them off. Without Items the buttons have no captions and are
// centred in R.
void TQvStringGrid::DrawRadio(TCanvas& ACanvas, const TRect& R, bool Reverse, double Scale, TControlStyle Style,
                              int ARow, int ACol, bool Selected, const TStrings* Items, bool Disabled,
                              bool Horizontal, int Index, int Count) {
  RegisterGridResourceBitmaps();
  TControlLook& cl = *ControlLook();
  if (cl.NoDisabledCheckRadioLook() || cl.RadioAlwaysActive()) Disabled = false;
  if (Style == csTheme && !IsThemeActive()) Style = csClassic;
  const bool classic = Style == csClassic || Style == csFlat;
  // The styles other than classic and flat work in a box of 16; the csKestrel diamond below is
  // written in fixed offsets that assume it.
  const int size = classic ? cl.RadioSize() : 16;
  const int oldBk = ACanvas.BkMode();
  ACanvas.SetBkMode(TRANSPARENT);
  // A row is as high as the taller of the button and the text, so neither overlaps the next row.
  const int lineHeight = std::max(size, ACanvas.TextHeight("gh"));
  // Reverse makes each further button go up from R.Top instead of down.
  const int d = Reverse ? -1 : 1;
  const std::string cellText = GetCells(ACol, ARow);
  const bool shown = ShowSelection() && SelectionColor != clNone;
  if (Selected && shown && SelectionTextColor != clNone) ACanvas.Font().SetColor(SelectionTextColor);
  // The summed widths of the captions already drawn in a horizontal group. With a size of 16 and
  // captions 30 and 40 wide, the buttons start at R.Left + 2, + 48 and + 104.
  int o = 0;
  for (int i = 1; i <= Count; ++i) {
    std::string caption;
    // Count may be larger than the list; the buttons beyond it get an empty caption.
    if (Items && i - 1 < Items->Count()) caption = Items->Strings(i - 1);
    // i counts from 1 and Index from 0, hence the + 1.
    const bool on = (Index == -1 && Items && caption == cellText) || i == Index + 1;
    int left, top;
    TPoint captionAt;
    const int box = static_cast<int>(std::lround(Scale * size));
    if (Horizontal) {
      left = R.Left + 2 + (i - 1) * size + o;
      top = R.Top + (R.Height() - size) / 2;
      captionAt = Point(left + box, top - 2);
    } else if (Items) {
      left = R.Left + 2;
      top = R.Top + (i - 1) * lineHeight * d + 2;
      captionAt = Point(R.Left + 2 + static_cast<int>(std::lround(Scale * (size + 4))),
                        R.Top + (i - 1) * lineHeight * d);
    } else {
      left = R.Left + (R.Width() - box) / 2;
      top = R.Top + (i - 1) * lineHeight * d + 2;
    }
    const TRect br = Bounds(left, top, box, box);
    switch (Style) {
      case csWinXP:
        DrawResourceBitmapScaled(ACanvas, ACanvas.Brush().Color(), br, 1.0,
                                 on ? (Disabled ? "QSGRAD07" : "QSGRAD05") : (Disabled ? "QSGRAD08" : "QSGRAD06"));
        break;
      case csZUV:
        DrawResourceBitmapScaled(ACanvas, ACanvas.Brush().Color(), br, 1.0,
                                 on ? (Disabled ? "QSGRAD03" : "QSGRAD01") : (Disabled ? "QSGRAD04" : "QSGRAD02"));
        break;
      case csGlyph: {
        TBitmap& glyph = on ? cl.RadioOnGlyph() : cl.RadioOffGlyph();
        if (!glyph.Empty()) DrawScaledTransparentBitmap(ACanvas, glyph, ACanvas.Brush().Color(), 1.0, br);
        break;
      }
      case csKestrel: {
        const TColor brush = ACanvas.Brush().Color();
        ACanvas.Brush().SetColor(clBtnFace);
        ACanvas.Pen().SetColor(clBtnFace);
        ACanvas.Polygon({Point(left + 2, top + 8), Point(left + 8, top + 2), Point(left + 14, top + 8),
                         Point(left + 8, top + 14)});
        // The two edge colours swap when the button is on, which turns the diamond from raised to
        // sunken.
        const TColor a = on ? static_cast<TColor>(0x808080) : clWhite, b = on ? clWhite : static_cast<TColor>(0x808080);
        ACanvas.Pen().SetColor(a);
        ACanvas.MoveTo(left + 8, top + 14);
        ACanvas.LineTo(left + 2, top + 8);
        ACanvas.LineTo(left + 8, top + 2);
        ACanvas.Pen().SetColor(b);
        ACanvas.LineTo(left + 14, top + 8);
        ACanvas.LineTo(left + 8, top + 14);
        if (on) {
          ACanvas.Brush().SetColor(cl.Color());
          ACanvas.Pen().SetColor(cl.Color());
          ACanvas.Polygon({Point(left + 6, top + 8), Point(left + 8, top + 6), Point(left + 10, top + 8),
                           Point(left + 8, top + 10)});
        }
        ACanvas.Brush().SetColor(brush);
        break;
      }
      case csTheme: {
        const HTHEME theme = OpenThemeData(Handle(), u"button");
        const int state = on ? (Disabled ? 8 : 5) : (Disabled ? 4 : 1);
        DrawThemeBackground(theme, &ACanvas, 2, state, &br, nullptr);
        CloseThemeData(theme);
        break;
      }
      default: {
        unsigned state = DFCS_BUTTONRADIO;
        if (Style == csFlat) state |= DFCS_FLAT;
        if (Disabled) state |= DFCS_INACTIVE;
        if (on) state |= DFCS_CHECKED;
        const int sq = Style == csFlat ? box + 2 : box;
        DrawFrameControl(ACanvas, Bounds(left, top, sq, sq), DFC_BUTTON, state);
        break;
      }
    }
    if (!caption.empty() && (Horizontal || Items)) {
      ACanvas.TextOut(captionAt.X, captionAt.Y, caption);
      // Only a horizontal group needs this, as its next button starts behind the caption.
      if (Horizontal) o += ACanvas.TextWidth(caption);
    }
  }
  // The transparent background mode was set for the captions; the canvas gets its earlier mode
  // back for whatever is drawn next.
  ACanvas.SetBkMode(oldBk);
}

// One cell's graphic on its way to the canvas: where it stands in the cell, and a small painter
// per kind of cell. A painter returns whether the comment mark follows.
struct TQvStringGrid::TGraphicPaint {
  // These are references into the grid, the caller's paint record and its canvas, so a
  // TGraphicPaint must not outlive the DrawCellGraphic call that creates it.
  TQvStringGrid& G;
  TCellPaint& P;
  TCanvas& C;
  TCellGraphic& g;
  // Read from g in the constructor's initialiser list. Members are initialised in the order they
  // are declared, so g has to stay above it.
  const TCellType kind;
  const int W, H, T;  // the graphic's size, the text's width
  TRect R;            // the cell within its margins
  // The graphic's place, filled in by PlaceHorizontally and PlaceVertically. For haFull and
  // vaFull, right and bottom are the cell's edges instead of x + W and y + H.
  int x = 0, y = 0, right = 0, bottom = 0;
  bool rtl = false;
  // Changes only how the graphic looks, for example a check box drawn disabled.
  bool canEdit = true;
  TControlLook& cl;
  // Holds 1.0 until AskEditable fetches the grid's scale.
  double s = 1.0;

  // Dereferences the record's canvas and graphic, so both must be set before a TGraphicPaint is
  // made.
  TGraphicPaint(TQvStringGrid& AGrid, TCellPaint& AP)
      : G(AGrid), P(AP), C(*AP.Canvas), g(*AP.Graphic), kind(g.CellType()), W(AP.GraphicWidth),
        H(AP.GraphicHeight), T(AP.TextWidth), R(AP.Rect), cl(*AGrid.ControlLook()) {}

  // Right to left the cell is read from the right: the graphic stands mirrored in it.
  void Mirror(int& Left, int Width) const {
    // With R from 10 to 110, a graphic 20 wide at 11 moves to 10 + 110 - 11 - 20 = 89. It then
    // ends at 109, one pixel from the right edge as it was from the left.
    if (rtl) Left = R.Left + R.Right - Left - Width;
  }

  void ApplyMargins();
  void PlaceHorizontally();
  TCellVAlign VerticalAlignment() const;
  void PlaceVertically();
  void AskEditable();
  void PaintCommentMark();

  using Painter = bool (TGraphicPaint::*)();
  static Painter PainterOf(TCellType Kind);
  // Returns true so that a kind without a painter can still show its comment mark.
  bool Nothing() { return true; }
  bool Bitmap();
  bool CheckBox();
  bool RadioGroup();
  bool Node();
  void NodeGlyph(TCellNode& Node, const TRect& Where, TColor Back, bool Contracted);
  bool Progress();
  bool ProgressPie();
  bool RangeIndicator();
  bool XPProgress();
  bool Rating();
  bool Shape();
  bool Button();
  void ButtonCaption(const TRect& Button, int Look, int State, const TButtonColors& Colors);
  bool Picture();
  bool FilePicture();
  bool Rotated();
  bool DataPicture();
  bool Interface();
};

void TQvStringGrid::TGraphicPaint::ApplyMargins() {
  // These kinds keep the full cell: the bars apply the look's progress margins themselves, and a
  // node computes its place from P.Rect.
  if (kind == ctNode || kind == ctProgress || kind == ctRangeIndicator || kind == ctXPProgress) return;
  R.Left += kTextOffset.X - 1;
  R.Right -= kTextOffset.X - 1;
  R.Top += kTextOffset.Y - 1;
  R.Bottom -= kTextOffset.Y - 1;
}

// Finds x and right from the graphic's horizontal alignment. Before and after the text, the result
// also depends on the text's own alignment and its width T. A graphic too wide for the place
// starts at R.Left + 1 in the centred cases, so its beginning stays visible.
void TQvStringGrid::TGraphicPaint::PlaceHorizontally() {
  const int width = R.Width();
  x = R.Left + 1;
  switch (P.GraphicHAlign) {
    case haLeft: x = R.Left + 1; break;
    case haRight: x = R.Right - W - 1; break;
    case haCenter: x = W < width ? R.Left + (width - W) / 2 : R.Left + 1; break;
    case haFull: x = R.Left; break;
    case haBeforeText:
      // With R from 0 to 100, T = 30 and W = 16, right-aligned text puts the graphic at 100 - 30 -
      // 16 = 54 and centred text puts it at (100 - 46) / 2 = 27. Left-aligned text keeps the x set
      // above.
      if (P.HAlign == taRightJustify) x = std::max(R.Left + 1, R.Right - T - W);
      else if (P.HAlign == taCenter) x = std::max(R.Left + 1, R.Left + (width - T - W) / 2);
      break;
    case haAfterText:
      // Centred text of the same numbers covers 27 to 57, and the graphic follows it at 30 + 27 =
      // 57.
      if (P.HAlign == taLeftJustify) x = R.Left + T;
      else if (P.HAlign == taRightJustify) x = R.Right - W - 1;
      else x = std::max(R.Left + 1, R.Left + T + (width - T - W) / 2);
      break;
  }
  right = P.GraphicHAlign == haFull ? R.Right : x + W;
  rtl = G.UseRightToLeftAlignment();
  Mirror(x, right - x);
  // Mirror may have moved x, so right is worked out again. A haFull graphic spans the whole of R,
  // where mirroring changes nothing.
  if (P.GraphicHAlign != haFull) right = x + W;
}

// Check boxes follow the text's vertical alignment when it differs from the grid's.
TCellVAlign TQvStringGrid::TGraphicPaint::VerticalAlignment() const {
  // Other kinds, and check boxes in a cell that aligns like the grid, keep the alignment stored in
  // the graphic.
  if (!IsCheckKind(kind) || P.VAlign == G.VAlignment()) return P.GraphicVAlign;
  return P.VAlign == vtaTop ? vaTop : P.VAlign == vtaCenter ? vaCenter : vaBottom;
}

void TQvStringGrid::TGraphicPaint::PlaceVertically() {
  const int height = R.Height();
  switch (VerticalAlignment()) {
    case vaBottom: y = R.Bottom - H - 1; bottom = R.Bottom - 1; break;
    // With R from 0 to 20 and H = 13, y is 3 and bottom is 16. A graphic as high as the cell or
    // higher starts one pixel below the top, so only its lower part is cut.
    case vaCenter: y = H < height ? R.Top + (height - H) / 2 : R.Top + 1; bottom = y + H; break;
    case vaUnderText: y = R.Bottom - H; bottom = R.Bottom; break;
    case vaFull: y = R.Top; bottom = R.Bottom; break;
    default: y = R.Top + 1; bottom = y + H; break;
  }
}

// Has to run before the painter, which reads canEdit and s. The cell counts as editable unless
// DoCanEditCell says otherwise.
void TQvStringGrid::TGraphicPaint::AskEditable() {
  canEdit = true;
  G.DoCanEditCell(P.Col, P.Row, canEdit);
  s = G.GetScaleFactor();
}

// The comment mark, in the corner of the cell.
void TQvStringGrid::TGraphicPaint::PaintCommentMark() {
  // A picture's CellText counts as a comment too, so such a cell gets the mark without a
  // CellComment.
  if (g.CellComment().empty() && !(kind == ctPicture && !g.CellText().empty())) return;
  TColor color = cl.CommentColor();
  // The graphic's own colour applies only to a real CellComment whose CellIndex is not clNone; a
  // picture marked for its CellText takes the look's colour.
  if (!g.CellComment().empty() && static_cast<TColor>(g.CellIndex()) != clNone) color = g.CommentColor();
  if (color == clNone) return;
  // Undoes the margins of ApplyMargins and goes one pixel past them. For the kinds that have
  // margins, the triangle runs from 7 to 2 pixels left of the cell's right edge and starts at its
  // top.
  const int rr = R.Right + kTextOffset.X, tt = R.Top - kTextOffset.Y;
  C.Brush().SetColor(color);
  C.Pen().SetColor(color);
  C.Polygon({Point(rr - 8, tt + 1), Point(rr - 3, tt + 1), Point(rr - 3, tt + 6)});
  C.Brush().SetColor(G.Color());
}

// A new kind of cell needs an entry here and, if it is placed by its size, a case in
// GetCellGraphicLayout. Kinds not in the table get Nothing.
TQvStringGrid::TGraphicPaint::Painter TQvStringGrid::TGraphicPaint::PainterOf(TCellType Kind) {
  struct TEntry {
    TCellType Kind;
    Painter Paint;
  };
  static constexpr TEntry kPainters[] = {
      {ctBitmap, &TGraphicPaint::Bitmap},
      {ctIcon, &TGraphicPaint::Bitmap},
      {ctCheckBox, &TGraphicPaint::CheckBox},
      {ctDataCheckBox, &TGraphicPaint::CheckBox},
      {ctVirtCheckBox, &TGraphicPaint::CheckBox},
      {ctRowCheckBox, &TGraphicPaint::CheckBox},
      {ctTriStateCheckBox, &TGraphicPaint::CheckBox},
      {ctRadioButton, &TGraphicPaint::CheckBox},
      {ctRadio, &TGraphicPaint::RadioGroup},
      {ctNode, &TGraphicPaint::Node},
      {ctProgress, &TGraphicPaint::Progress},
      {ctProgressPie, &TGraphicPaint::ProgressPie},
      {ctRangeIndicator, &TGraphicPaint::RangeIndicator},
      {ctXPProgress, &TGraphicPaint::XPProgress},
      {ctRating, &TGraphicPaint::Rating},
      {ctShape, &TGraphicPaint::Shape},
      {ctButton, &TGraphicPaint::Button},
      {ctBitButton, &TGraphicPaint::Button},
      {ctExpand, &TGraphicPaint::Button},
      {ctVirtButton, &TGraphicPaint::Button},
      {ctPicture, &TGraphicPaint::Picture},
      {ctFilePicture, &TGraphicPaint::FilePicture},
      {ctRotated, &TGraphicPaint::Rotated},
      {ctDataPicture, &TGraphicPaint::DataPicture},
      {ctInterface, &TGraphicPaint::Interface},
  };
  for (const TEntry& e : kPainters)
    if (e.Kind == Kind) return e.Paint;
  return &TGraphicPaint::Nothing;
}

bool TQvStringGrid::TGraphicPaint::Bitmap() {
  if (TGraphic* b = SlotGraphic(kind == ctIcon ? g.CellIcon : g.CellData)) {
    // The flag is set on the stored bitmap itself and so stays set after this paint.
    if (kind == ctBitmap && g.CellTransparent()) b->SetTransparent(true);
    C.Draw(x, y, *b);
  }
  return true;
}

// Check boxes and the single radio button; with an alignment handler they follow the text's
// alignment.
bool TQvStringGrid::TGraphicPaint::CheckBox() {
  if (G.OnGetAlignment) {
    // These three kinds are aligned as if they stood alone in the cell; the others leave room for
    // a text of width T beside them.
    const bool own = kind == ctDataCheckBox || kind == ctVirtCheckBox || kind == ctRowCheckBox;
    // With R from 0 to 100, W = 13 and T = 30, right alignment gives x = 86 for the own kinds and
    // 56 for the others. Centred, they stand at 43 and 22.
    if (P.HAlign == taRightJustify) x = own ? R.Right - W - 1 : R.Right - T - W - 1;
    else if (P.HAlign == taCenter)
      x = (own || T < 1) ? R.Left + std::max(0, R.Right - W - R.Left) / 2
                         : R.Left + std::max(0, R.Right - T - R.Left) / 2 - W;
    else x = R.Left + 1;
    x = std::max(x, R.Left + 1);
    // x was computed afresh from the left, so the mirroring done in PlaceHorizontally has to be
    // repeated.
    Mirror(x, W);
  }
  const TRect box = Rect(x, y, x + W, y + H);
  if (kind == ctRadioButton) {
    const int rs = cl.RadioSize();
    // One button without captions: index 0 turns it on and -2 matches no button, which leaves it
    // off.
    G.DrawRadio(C, Bounds(x + kTextOffset.X, y, rs, rs), false, 1.0, cl.ControlStyle(), P.Row, P.Col, false,
                nullptr, !canEdit, false, g.CellBoolean() ? 0 : -2, 1);
  } else if (kind == ctTriStateCheckBox) {
    G.DrawCheck(C, box, false, g.CellCheckBoxState(), true, cl.ControlStyle(), g.CellAngle() > 0, canEdit);
  } else if (kind == ctDataCheckBox || kind == ctVirtCheckBox) {
    // These kinds keep their state in the cell's text: the box is checked when the text equals the
    // grid's check-true text exactly. The remaining kinds use the graphic's CellBoolean.
    std::string checkTrue;
    G.GetCheckTrue(P.Col, P.Row, checkTrue);
    G.DrawCheck(C, box, G.GetCells(P.Col, P.Row) == checkTrue, cbUnchecked, false, cl.ControlStyle(), false,
                canEdit);
  } else {
    G.DrawCheck(C, box, g.CellBoolean(), cbUnchecked, false, cl.ControlStyle(), g.CellAngle() > 0, canEdit);
  }
  return true;
}

// The captions come from the string list in CellData; without a list the count is 0 and nothing is
// drawn. CellBoolean lays the group out horizontally, and a CellIndex of -1 lets the cell's text
// choose the button.
bool TQvStringGrid::TGraphicPaint::RadioGroup() {
  const TStrings* items = SlotObject<TStrings>(g.CellData);
  const int count = items ? items->Count() : 0;
  G.DrawRadio(C, R, false, 1.0, cl.ControlStyle(), P.Row, P.Col, (P.State & gdSelected) != 0, items, !canEdit,
              g.CellBoolean(), g.CellIndex(), count);
  return true;
}

bool TQvStringGrid::TGraphicPaint::Node() {
  TCellNode& cn = *G.CellNode();
  const int N = G.GetNodeIndent(P.Row), I = cn.NodeIndent();
  // Either source is enough: the row's node state in the grid, or the flag in the graphic.
  const bool contracted = G.IsNodeContracted(P.Row) || g.CellBoolean();
  TRect r = P.Rect;
  // With N = 20 and I = 20 the glyph area starts 20 - 10 - 4 = 6 pixels in. With a small N the sum
  // turns negative, and the cell's own left edge is used.
  r.Left = std::max(P.Rect.Left, r.Left + N - I / 2 - 4);  // a top-level node starts in its cell
  // The glyphs' background: the cell's colour, or the selection's.
  TColor back = C.Brush().Color();
  // The glyph drawing needs a real colour behind it, so clNone is replaced before the selection
  // colour gets its turn.
  if (back == clNone) back = G.FixedCols() == 0 ? G.Color() : G.FixedColor();
  if (G.ShowSelection() && G.SelectionColor != clNone && (P.State & gdSelected)) back = G.SelectionColor;
  NodeGlyph(cn, r, back, contracted);
  // The bitmap and glyph looks carry no comment mark.
  return !(cn.NodeType() == cnLeaf || cn.NodeType() == cnXP ||
           (cn.NodeType() == cnGlyph && !cn.ExpandGlyph().Empty() && !cn.ContractGlyph().Empty()));
}

// Three node types may be drawn from bitmaps and return early. All others, and cnGlyph when one of
// its two glyphs is missing, go on to the small box drawn by hand.
void TQvStringGrid::TGraphicPaint::NodeGlyph(TCellNode& cn, const TRect& r, TColor back, bool contracted) {
  switch (cn.NodeType()) {
    case cnLeaf: {
      RegisterGridResourceBitmaps();
      const TRect lr = Rect(r.Left, r.Top + (r.Height() - 12) / 2, r.Right, r.Bottom);
      DrawResourceBitmapScaled(C, back, lr, s, contracted ? "QSGLEAFCLOSE" : "QSGLEAFOPEN");
      return;
    }
    case cnXP: {
      RegisterGridResourceBitmaps();
      // The left offset shrinks as the picture grows: 4 at scale 1, 2 at 1.5 and 0 at 2.
      const int dx = 4 - static_cast<int>(std::lround((s - 1) * 4));
      const TRect xr = Rect(r.Left + dx, r.Top + (r.Height() - 10) / 2, r.Right, r.Bottom);
      DrawResourceBitmapScaled(C, back, xr, s, contracted ? "XPNODEC" : "XPNODEO");
      return;
    }
    case cnGlyph:
      if (!cn.ExpandGlyph().Empty() && !cn.ContractGlyph().Empty()) {
        TBitmap& glyph = contracted ? cn.ContractGlyph() : cn.ExpandGlyph();
        glyph.SetTransparent(true);
        // Both states use the contracted glyph's height for centring, so the top edge stays in
        // place when the node is toggled.
        C.Draw(r.Left, r.Top + (r.Height() - cn.ContractGlyph().Height()) / 2, glyph);
        return;
      }
      break;
    default:
      break;
  }
  // The 3D type first fills the whole area as a raised panel; its box is then drawn on top by the
  // code below.
  if (cn.NodeType() == cn3D) {
    C.Brush().SetColor(cn.Color());
    C.FillRect(r);
    C.Pen().SetColor(clWhite);
    C.MoveTo(r.Left, r.Bottom - 1);
    C.LineTo(r.Left, r.Top);
    C.LineTo(r.Right, r.Top);
    C.Pen().SetColor(static_cast<TColor>(0x808080));
    C.MoveTo(r.Right - 1, r.Top);
    C.LineTo(r.Right - 1, r.Bottom - 1);
    C.LineTo(r.Left, r.Bottom - 1);
  }
  C.Brush().SetColor(cn.Color());
  const int left = r.Left + 4, top = r.Top + std::max(0, r.Height() - 8) / 2;
  if (cn.NodeType() == cnFlat) {
    C.Pen().SetColor(cn.NodeColor());
    C.Rectangle(left, top, left + 9, top + 9);
    C.MoveTo(left + 2, top + 4);
    C.LineTo(left + 7, top + 4);
    // The horizontal stroke is already there; the vertical one turns the minus into a plus.
    if (contracted) {
      C.MoveTo(left + 4, top + 2);
      C.LineTo(left + 4, top + 7);
    }
  } else {
    TRect box = Rect(left, top, left + 9, top + 9);
    C.FillRect(box);
    DrawEdge(C, box, contracted ? EDGE_RAISED : EDGE_SUNKEN, BF_RECT | BF_SOFT);
  }
}

// Draws the bar with theme parts when the style, the active theme and ProgressXP all allow it, and
// otherwise with the colours kept in the graphic. Text that is no number counts as 0.
bool TQvStringGrid::TGraphicPaint::Progress() {
  // A set bar height keeps the bar at the top of the cell.
  const TRect bar =
      cl.ProgressHeight() >= 1 ? Rect(R.Left, R.Top, R.Right, R.Top + 4 + Scaled(cl.ProgressHeight(), s)) : R;
  const double value = G.GetCellFloatOr(P.Col, P.Row, 0);
  const bool themed =
      (cl.ControlStyle() == csWinXP || cl.ControlStyle() == csTheme) && IsThemeActive() && cl.ProgressXP();
  if (themed) {
    const HTHEME theme = OpenThemeData(G.Handle(), u"Progress");
    TRect back = Rect(R.Left + cl.ProgressMarginX(), R.Top + cl.ProgressMarginY(), R.Right - cl.ProgressMarginX(),
                      R.Bottom - cl.ProgressMarginY());
    DrawThemeBackground(theme, &C, PP_BAR, 0, &back, nullptr);
    TRect fill = Rect(back.Left + 2, back.Top + 2, back.Right - 2, back.Bottom - 2);
    // ClampPercent keeps the fill inside its frame: 25 percent of a width of 96 is 24 pixels, and
    // a value of 150 fills all 96.
    fill.Right = fill.Left + static_cast<int>(std::lround(ClampPercent(value) * fill.Width() / 100.0));
    if (fill.Right > fill.Left) DrawThemeBackground(theme, &C, PP_CHUNK, 1, &fill, nullptr);
    CloseThemeData(theme);
    return true;
  }
  TColor fg = SlotColor(g.CellData, clRed), bk = SlotColor(g.CellIcon, clWhite);
  // With CellBoolean set, the two text colours are stored in CellIndex and CellAngle. Otherwise
  // each is the inverse of its bar colour, so 0x0000FF gives 0xFFFF00. DoProgressColor runs after
  // all four defaults are in place and before the bar is drawn with them.
  TColor tfg = g.CellBoolean() ? static_cast<TColor>(g.CellIndex()) : static_cast<TColor>(ColorToRGB(fg) ^ 0xFFFFFF);
  TColor tbk = g.CellBoolean() ? static_cast<TColor>(g.CellAngle()) : static_cast<TColor>(ColorToRGB(bk) ^ 0xFFFFFF);
  G.DoProgressColor(P.Col, P.Row, fg, bk, tfg, tbk);
  DrawProgressBar(C, bar, fg, false, cl.ProgressBorderColor(), g.CellText(), g.CellValue(), g.CellErrLen(),
                  g.CellErrFrom(), cl.ProgressMarginY(), cl.ProgressMarginX(), value, tbk, bk, tfg);
  return true;
}

bool TQvStringGrid::TGraphicPaint::ProgressPie() {
  // Nothing is read from the cell's text here: CellErrFrom carries the colour and CellAngle is
  // passed on from the graphic.
  DrawProgressPie(C, Bounds(x, y, 20, 20), static_cast<TColor>(g.CellErrFrom()), false, g.CellAngle());
  return true;
}

bool TQvStringGrid::TGraphicPaint::RangeIndicator() {
  const TRect r = Rect(R.Left + cl.ProgressMarginX(), R.Top + cl.ProgressMarginY(), R.Right - cl.ProgressMarginX(),
                       R.Bottom - cl.ProgressMarginY());
  // The value is the cell's text rounded to a whole number, with 0 for text that is none. The two
  // colours fall back to green and red when their slots hold no integer.
  DrawRangeIndicator(C, r, static_cast<int>(std::lround(G.GetCellFloatOr(P.Col, P.Row, 0))),
                     SlotColor(g.CellIcon, clGreen), SlotColor(g.CellData, clRed), g.CellBoolean(), g.CellIndex());
  return true;
}

// The style is rebuilt from the grid's ProgressAppearance on every paint, so a change there shows
// at the next repaint without touching the cells.
bool TQvStringGrid::TGraphicPaint::XPProgress() {
  TGridProgressAppearance& pa = *G.ProgressAppearance();
  TXPProgressStyle st;
  st.Level0Color = pa.Level0Color(); st.Level0ColorTo = pa.Level0ColorTo();
  st.Level1Color = pa.Level1Color(); st.Level1ColorTo = pa.Level1ColorTo();
  st.Level2Color = pa.Level2Color(); st.Level2ColorTo = pa.Level2ColorTo();
  st.Level3Color = pa.Level3Color(); st.Level3ColorTo = pa.Level3ColorTo();
  st.Level1Perc = pa.Level1Perc(); st.Level2Perc = pa.Level2Perc();
  st.ShowBorder = pa.ShowBorder(); st.BorderColor = pa.BorderColor();
  st.Stacked = pa.Stacked(); st.ShowPercentage = pa.ShowPercentage();
  st.CompletionSmooth = pa.CompletionSmooth(); st.ShowGradient = pa.ShowGradient();
  st.Steps = pa.Steps(); st.CompleteFontColor = pa.CompleteFontColor();
  st.Font.Assign(G.Font());
  // clNone stands for the grid's own colour here.
  st.UnCompleteColor = pa.UnCompleteColor() == clNone ? G.Color() : pa.UnCompleteColor();
  const TRect r = Rect(R.Left + cl.ProgressMarginX(), R.Top + cl.ProgressMarginY(),
                       R.Right - cl.ProgressMarginX() - 1, R.Bottom - cl.ProgressMarginY() - 1);
  const int value = static_cast<int>(std::lround(G.GetCellFloatOr(P.Col, P.Row, 0)));
  // CellErrFrom and CellErrLen hold the ends of the range for this kind: from 5 to 25, a value of
  // 10 gives 25 percent.
  DrawXPProgress(C, r, XPProgressPercent(value, g.CellErrFrom(), g.CellErrLen()), st);
  return true;
}

bool TQvStringGrid::TGraphicPaint::Rating() {
  // Rounds to the nearest half: 3.3 doubles to 6.6, rounds to 7 and gives 3.5, while 3.2 gives 3.
  const double rating = std::round(2 * G.GetCellFloatOr(P.Col, P.Row, 0)) / 2;
  for (int i = 1; i <= g.CellAngle(); ++i) {
    const int sx = x + 18 * (i - 1);
    DrawShape(C, sx, y, clBlack, i > rating ? SlotColor(g.CellData, clWhite) : static_cast<TColor>(g.CellIndex()), 13,
              16, 16);
    // True only for the symbol that a half value falls in. At 3.5 that is symbol 4, painted first
    // in the empty colour and then covered by the second shape; at 3 no symbol qualifies.
    if (i > rating && rating > i - 1) DrawShape(C, sx, y, clBlack, static_cast<TColor>(g.CellIndex()), 18, 16, 16);
  }
  return true;
}

bool TQvStringGrid::TGraphicPaint::Shape() {
  // The low byte of CellAngle selects the shape, CellIndex is one of its colours, and the other
  // comes from CellData or is black.
  DrawShape(C, x, y, SlotColor(g.CellData, clBlack), static_cast<TColor>(g.CellIndex()), g.CellAngle() & 0xFF,
            bottom - y - 1, right - x - 1);
  return true;
}

// Draws the face first and the caption or arrow after it. It also writes the button's position
// back into the graphic, so painting changes the cell's record.
bool TQvStringGrid::TGraphicPaint::Button() {
  // An expander ignores the placement and takes a 13 pixel square in the upper right corner of R.
  TRect br = kind == ctExpand ? Rect(R.Right - 13, R.Top, R.Right, R.Top + 13) : Rect(x, y, x + W, y + H);
  // A button never reaches beyond its cell (a size from the record may be anything).
  br = Rect(std::max(br.Left, P.Rect.Left), std::max(br.Top, P.Rect.Top), std::min(br.Right, P.Rect.Right),
            std::min(br.Bottom, P.Rect.Bottom));
  // Nothing of the button is inside the cell. The stored position keeps its earlier value, and the
  // comment mark still follows.
  if (br.IsEmpty()) return true;
  // The offset within the cell, top in the high 16 bits and left in the low 16: top 2 and left 60
  // give 0x0002003C. The clipping above keeps both from being negative.
  g.SetCellValue(((br.Top - P.Rect.Top) << 16) | ((br.Left - P.Rect.Left) & 0xFFFF));
  const bool enabled = cl.NoDisabledButtonLook() || canEdit;
  int look = cl.FlatButton() ? blFlat : (IsThemeActive() ? blThemed : blClassic);
  if (G.Flat() && G.metroInUse_) look = blCustom;
  int state = g.CellBoolean()                                 ? bsPressedState
              : G.HoverButtonCell == Point(P.DisplCol, P.Row) ? bsHotState
                                                              : bsNormalState;
  // Disabled overrides pressed and hot; an expander keeps its state even in a cell that can't be
  // edited.
  if (!enabled && kind != ctExpand) state = bsDisabledState;
  const TButtonColors colors = G.MetroButtonColors();
  // The face gets an empty caption because ButtonCaption writes the text, which may be marked up
  // or stand beside a glyph.
  DrawThemedButton(C, G.Handle(), br, "", cl.ButtonPrefix(), colors, state, look);
  // The content of a pressed button moves one pixel right and down; the face is already drawn and
  // stays.
  if (g.CellBoolean()) br = Rect(br.Left + 1, br.Top + 1, br.Right + 1, br.Bottom + 1);
  if (kind == ctExpand) {
    // A variant that holds anything but a bool counts as collapsed, which draws the arrow pointing
    // down.
    const bool expanded = std::holds_alternative<bool>(g.CellVariant) && std::get<bool>(g.CellVariant);
    C.Pen().SetColor(clBlack);
    const int r = R.Right, t = R.Top;
    if (!expanded) C.Polyline({Point(r - 10, t + 5), Point(r - 7, t + 8), Point(r - 3, t + 4)});
    else C.Polyline({Point(r - 10, t + 8), Point(r - 7, t + 5), Point(r - 3, t + 9)});
    return true;
  }
  ButtonCaption(br, look, state, colors);
  return true;
}

// The button's glyph (a bit button's) and caption.
void TQvStringGrid::TGraphicPaint::ButtonCaption(const TRect& br, int look, int state, const TButtonColors& colors) {
  const std::string& caption = g.CellText();
  TRect cr = br;
  if (TGraphic* glyph = kind == ctBitButton ? SlotGraphic(g.CellData) : nullptr; glyph && !glyph->Empty()) {
    int gy = (br.Height() - glyph->Height()) / 2;
    // A glyph about as high as the button or higher starts at 3 instead of above the edge.
    if (gy < 1) gy = 3;
    glyph->SetTransparent(true);
    // A glyph stands at the left when a caption follows or when it is too wide to centre. The
    // caption then starts behind it: for a width of 16, at 3 + 16 + 4 = 23, plus the one pixel
    // added below.
    if (!caption.empty() || glyph->Width() >= br.Width()) {
      C.Draw(br.Left + 3, br.Top + gy, *glyph);
      cr.Left += 3 + glyph->Width() + 4;
    } else {
      C.Draw(br.Left + (br.Width() - glyph->Width()) / 2, br.Top + gy, *glyph);
    }
  }
  if (caption.empty()) return;
  cr.Left += 1;
  const int oldBk = C.BkMode();
  C.SetBkMode(TRANSPARENT);
  // The custom look writes in the record's text colour of the state.
  if (look == blCustom) C.Font().SetColor(colors[kMetroTextColor[state]]);
  // A carriage return in the caption selects word-break drawing; any other caption stays on one
  // line.
  unsigned flags = caption.find('\r') != std::string::npos ? DT_WORDBREAK : DT_SINGLELINE;
  if (!cl.ButtonPrefix()) flags |= DT_NOPREFIX;
  // The upper-case copy serves only the search for tags, so that lower-case markup is found too.
  // The caption itself is drawn as written.
  const std::string upper = AnsiUpperCase(caption);
  if (upper.find("</") != std::string::npos || upper.find("<I") != std::string::npos)
    DrawGridHTML(C, caption, cr, G.URLColor, !G.EnhTextSize, false, G.Handle(), s, nullptr);  // a marked-up caption
  else
    DrawTextEx(C, caption, cr, flags | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);
  C.SetBkMode(oldBk);
}

bool TQvStringGrid::TGraphicPaint::Picture() {
  if (TPicture* pic = SlotObject<TPicture>(g.CellData)) {
    TRect pr = Rect(x, y, right, bottom);
    // With the grid lines switched off, the picture starts further out: one pixel left without
    // vertical lines, two pixels up without horizontal ones.
    if (!(G.Options() & goVertLine)) pr.Left -= 1;
    if (!(G.Options() & goHorzLine)) pr.Top -= 2;
    if (TGraphic* pg = pic->Graphic()) {
      // A nonzero CellAngle stretches the picture to the rectangle; zero draws it in its own size
      // from the top left corner.
      if (g.CellAngle() != 0) C.StretchDraw(pr, *pg);
      else C.Draw(pr.Left, pr.Top, *pg);
    }
  }
  return true;
}

bool TQvStringGrid::TGraphicPaint::FilePicture() {
  if (const TFilePicture* fp = SlotObject<TFilePicture>(g.CellData)) fp->Draw(C, Rect(x, y, right, bottom));
  return true;
}

namespace {
// The lines of a turned text: a text turned by 90 degrees keeps its lines when the cell shows
// several, any other keeps its first line.
std::vector<std::string> RotatedLines(const std::string& text, bool multi) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Runs one step past the last character, so that the end of the text closes the last line.
  for (std::size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || (multi && (text[i] == '\r' || text[i] == '\n'))) {
      // Empty pieces between breaks are dropped, which makes "\r\n" a single break. The last piece
      // is kept even when empty, so an empty text still yields one line.
      if (i > from || i == text.size()) lines.push_back(text.substr(from, i - from));
      from = i + 1;
    }
  // Without multi the loop has stored the whole text as one piece; it is cut at its first break
  // here.
  if (!multi && !lines.empty()) {
    const std::size_t br = lines[0].find_first_of("\r\n");
    if (br != std::string::npos) lines[0].erase(br);
  }
  return lines;
}
}  // namespace

// The text turned about its start; a turned multi-line text advances one line height per line
// across the cell.
bool TQvStringGrid::TGraphicPaint::Rotated() {
  std::string text;
  G.GetFormattedCellText(P.Col, P.Row, text);
  const std::vector<std::string> lines =
      RotatedLines(text, std::abs(g.CellAngle()) == 90 && (G.Multilinecells || P.WordWrap));
  const int lh = C.TextHeight("hg");
  // The lines stand side by side across the cell, so their summed heights take the place of a text
  // width in the alignment: two lines of 15 in a width of 100 start 35 pixels in when centred.
  const int total = lh * static_cast<int>(lines.size());
  int sx = R.Left + 1;
  if (P.HAlign == taCenter) sx = R.Left + (R.Width() - total) / 2;
  else if (P.HAlign == taRightJustify) sx = R.Right - total - 1;
  // A positive angle runs upwards and so starts at the bottom; zero or a negative angle starts at
  // the top.
  const int sy = g.CellAngle() > 0 ? R.Bottom - 2 : R.Top + 2;
  const int oldOrientation = C.Font().Orientation();
  // The font's orientation counts in tenths of a degree, so 90 becomes 900.
  C.Font().SetOrientation(g.CellAngle() * 10);
  const int oldBk = C.BkMode();
  C.SetBkMode(TRANSPARENT);
  const TRect oldClip = C.ClipRect();
  TRect clip = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  // An empty clip rectangle means that no clip was set. Otherwise the two are intersected, so that
  // the text never reaches outside the area the caller allowed.
  if (!oldClip.IsEmpty())
    clip = Rect(std::max(clip.Left, oldClip.Left), std::max(clip.Top, oldClip.Top),
                std::min(clip.Right, oldClip.Right), std::min(clip.Bottom, oldClip.Bottom));
  C.SetClipRect(clip);
  for (const std::string& line : lines) {
    // The rectangle is only a starting point. DT_NOCLIP keeps the text from being cut to its
    // single pixel, and the canvas clip above does the limiting.
    TRect tr = Rect(sx, sy, sx + 1, sy + 1);
    DrawTextEx(C, line, tr, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    sx += lh;
  }
  // Clip, background mode and orientation all go back to their earlier values; otherwise the next
  // text on this canvas would come out turned or cut.
  C.SetClipRect(oldClip);
  C.SetBkMode(oldBk);
  C.Font().SetOrientation(oldOrientation);
  return true;
}

bool TQvStringGrid::TGraphicPaint::DataPicture() {
  // The same lookup by the cell's text as in GetCellGraphicLayout, drawn in the picture's own size
  // at the place worked out from it.
  if (TGraphic* pic = G.pictureContainer_ ? G.pictureContainer_->PictureByName(G.GetCells(P.Col, P.Row)) : nullptr)
    C.StretchDraw(Bounds(x, y, pic->Width(), pic->Height()), *pic);
  return true;
}

bool TQvStringGrid::TGraphicPaint::Interface() {
  if (IGridCellDraw* d = SlotObject<IGridCellDraw>(g.CellData))
    d->Draw(C, Rect(R.Left - 1, R.Top - 1, R.Right, R.Bottom), &G, (P.State & gdSelected) != 0, P.Row, P.Col);
  return true;
}

// The order matters: both placements read the R that ApplyMargins has shrunk, and the painter
// needs the place, canEdit and s. P must carry the graphic and its measured size. The comment mark
// comes last so that it lies on top, and only when the painter returns true.
void TQvStringGrid::DrawCellGraphic(TCellPaint& P) {
  TGraphicPaint paint(*this, P);
  paint.ApplyMargins();
  paint.PlaceHorizontally();
  paint.PlaceVertically();
  paint.AskEditable();
  if ((paint.*TGraphicPaint::PainterOf(paint.kind))()) paint.PaintCommentMark();
}
