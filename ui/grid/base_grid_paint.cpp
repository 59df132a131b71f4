// Cell painting of the grid base: background with hover and active rows and the selection
// looks, its own grid lines, merged areas painted once per pass, then the cell's contents.
#include <algorithm>

#include "ui/grid/base_grid.h"
#include "ui/style/paint_utils.h"

namespace {
struct SelectionColors {
  TColor from, to, innerCorner, border, innerBottom, innerTop, mirrorTo, mirror;
};

// The selection looks 1 (Vista), 2 (Windows 7) and 3 (Office 2007) focused, and any look
// without the focus.
const SelectionColors kLookColors[4] = {
    {RGB(241, 248, 253), RGB(213, 239, 252), RGB(203, 237, 252), RGB(153, 222, 253),
     RGB(231, 245, 253), RGB(246, 251, 253), clNone, clNone},
    {RGB(220, 235, 252), RGB(193, 219, 252), RGB(174, 197, 224), RGB(125, 162, 206),
     RGB(219, 234, 253), RGB(235, 244, 253), clNone, clNone},
    {RGB(253, 255, 215), RGB(252, 212, 88), RGB(223, 217, 195), RGB(211, 215, 141),
     RGB(255, 248, 202), RGB(255, 254, 244), RGB(252, 241, 179), RGB(252, 212, 88)},
    {RGB(248, 248, 248), RGB(229, 229, 229), RGB(239, 239, 239), RGB(217, 217, 217),
     RGB(240, 240, 240), RGB(250, 250, 251), clNone, clNone},
};
}  // namespace

void TBaseGrid::Paint() {
  TObjStringGrid::Paint();
  ++paintPass_;
}

void TBaseGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  PaintCell(Canvas(), ACol, ARow, ARect, AState, true);
}

void TBaseGrid::DrawCellContent(TCanvas& ACanvas, int ACol, int ARow, const TRect& ARect,
                                TGridDrawState) {
  const std::string text = GetCells(ToRealCol(ACol), ARow);
  if (text.empty()) return;
  const TSize size = ACanvas.TextExtent(text);
  ACanvas.Brush().SetStyle(TBrushStyle::bsClear);
  ACanvas.TextRect(ARect, ARect.Left + (ARect.Width() - size.cx) / 2,
                   ARect.Top + (ARect.Height() - size.cy) / 2, text);
  ACanvas.Brush().SetStyle(TBrushStyle::bsSolid);
}

void TBaseGrid::GetCellColors(int, int, TCellGradientDirection&, bool&, TVAlignment&, TAlignment&,
                              TFont&, TColor&, TColor&, TColor&, TBrush&, bool, bool, bool,
                              TGridDrawState&) {}

// One cell's frame on its way to the canvas: its colours with the hover and active rows, its
// background (the selection look's gradient or the cell's own), its grid lines, then its contents.
struct TBaseGrid::TCellFramePaint {
  TBaseGrid& G;
  TCanvas& C;
  const int ACol, ARow;
  const TRect ARect;
  TGridDrawState AState;
  const bool WithContents;
  TCellGradientDirection dir = GradientVertical;
  TColor mirrorTo = clNone, mirror = clNone, to = clNone;
  bool fixed = false, selected = false;

  void ReadColors();
  void HoverRow();
  void ActiveRow();
  void Background();
  void SelectionGradient();
  void Lines();
  void Contents();
};

void TBaseGrid::TCellFramePaint::ReadColors() {
  C.Pen().SetWidth(1);
  C.Font() = G.Font();
  bool wrap = G.defaultWordWrap_;
  TVAlignment va = vtaTop;
  TAlignment ha = G.GetDefaultAlignment();
  C.Brush().SetColor(G.Color());
  G.GetCellColors(ACol, ARow, dir, wrap, va, ha, C.Font(), mirrorTo, mirror, to, C.Brush(), true, true, false, AState);
  fixed = (AState & gdFixed) != 0;
  selected = (AState & gdSelected) != 0;
}

void TBaseGrid::TCellFramePaint::HoverRow() {
  bool excluded = (selected && !(G.hoverRowCells_ & hcSelected)) || (fixed && !(G.hoverRowCells_ & hcFixed));
  if (G.HasNodes()) {
    if (G.IsNodeRow(ARow) && !(G.hoverRowCells_ & hcGroupHeader)) excluded = true;
    if (G.IsSummaryRow(ARow) && !(G.hoverRowCells_ & hcGroupSummary)) excluded = true;
  }
  if (ARow != G.hoverRowIndex_ || !G.hoverRow_ || excluded) return;
  C.Brush().SetColor(G.hoverRowColor_);
  to = G.hoverRowColorTo_;
  mirror = mirrorTo = clNone;
  dir = GradientVertical;
}

void TBaseGrid::TCellFramePaint::ActiveRow() {
  if (G.activeRowShow_ && ARow == G.Row() && !G.IsFixedCellAt(ACol, ARow) && ACol >= G.FixedCols() &&
      (ACol != G.Col() || !G.selectionFill_ || (G.Options() & goRowSelect))) {
    C.Brush().SetColor(G.activeRowColor_);
    to = G.ActiveRowColorTo;
    mirror = G.ActiveRowColorMirror;
    mirrorTo = G.ActiveRowColorMirrorTo;
  } else if (!WithContents && selected) {
    to = G.ActiveRowColorTo;
    mirror = G.ActiveRowColorMirror;
    mirrorTo = G.ActiveRowColorMirrorTo;
  }
  C.Pen().SetColor(C.Brush().Color());
}

void TBaseGrid::TCellFramePaint::Background() {
  if (selected && G.selectionLook_ != 0 && G.selectionFill_) {
    SelectionGradient();
  } else if (!((fixed || selected) && G.GetNoSelectionFill())) {
    const TColor brush = C.Brush().Color();
    if (mirrorTo == clNone)
      DrawGradient(C, brush, to, dir == GradientHorizontal, ARect, 64);
    else
      DrawCellBackgroundGradient(C, ARect, brush, true, false, clNone, dir, mirrorTo, mirror, to);
  }
}

// The selection look's gradient, in parts along the selected row: its left end, right end or
// middle.
void TBaseGrid::TCellFramePaint::SelectionGradient() {
  const TGridRect sel = G.Selection();
  int left = sel.Left, right = sel.Right;
  if (left > right) std::swap(left, right);
  int part = 0;
  if (ACol == left && left < right) part = 1;
  else if (ACol == right && right > left) part = 2;
  else if (left < ACol && ACol < right) part = 3;
  TRect r = ARect;
  if (!(G.Options() & goHorzLine)) r.Bottom += 1;
  if (!(G.Options() & goVertLine)) r.Right += 1;
  if (G.UseRightToLeftAlignment()) {
    r.Bottom += 1;
    r.Right += 1;
  }
  const bool focused = G.Focused() || (G.InplaceEditor() && G.InplaceEditor()->Focused()) ||
                       (G.Options() & goDrawFocusSelected);
  const SelectionColors& c = kLookColors[focused ? G.selectionLook_ - 1 : 3];
  DrawSelectionGradient(C, c.from, c.to, part, r, G.Color(), c.innerCorner, c.border, c.innerBottom, c.innerTop,
                        c.mirrorTo, c.mirror);
}

// Lines, drawn over the cell's own right and bottom edge.
void TBaseGrid::TCellFramePaint::Lines() {
  const int width = fixed ? G.gridFixedLineWidth_ : G.gridLineWidth_;
  TColor lineColor = C.Brush().Color();
  if (fixed && G.gridFixedLineWidth_ > 0) lineColor = G.gridFixedLineColor_;
  if (!fixed && G.gridLineWidth_ > 0) lineColor = G.gridLineColor_;
  const int e = (width + 1) / 2;
  const TGridOptions o = G.Options();
  auto band = [&](int x0b, int y0b, int x1b, int y1b) {
    // A line of the pen's width centred on the segment.
    if (width <= 0) return;
    const int half = width / 2;
    TRect r = x0b == x1b ? Rect(x0b - half, std::min(y0b, y1b), x0b - half + width, std::max(y0b, y1b) + 1)
                         : Rect(std::min(x0b, x1b), y0b - half, std::max(x0b, x1b) + 1, y0b - half + width);
    C.Brush().SetColor(lineColor);
    C.FillRect(r);
  };
  if (o & (fixed ? goFixedHorzLine : goHorzLine)) band(ARect.Left - e, ARect.Bottom - e, ARect.Right - e, ARect.Bottom - e);
  if (o & (fixed ? goFixedVertLine : goVertLine)) {
    const int x = ARect.Right - e + (G.UseRightToLeftAlignment() ? 1 : 0);
    band(x, ARect.Bottom - e, x, ARect.Top - e);
  }
}

void TBaseGrid::TCellFramePaint::Contents() {
  if (!WithContents) return;
  TRect content = ARect;
  if (fixed) {
    content.Right -= 1;
    content.Bottom -= 2;
  } else {
    const int gl = G.gridLineWidth_;
    content = Rect(ARect.Left + gl, ARect.Top + gl, ARect.Right - gl, ARect.Bottom - gl);
  }
  G.DrawCellContent(C, ACol, ARow, content, AState);
}

// A merged cell that is not the base paints the base's whole area once per pass.
void TBaseGrid::PaintMergeFromBase(TCanvas& ACanvas, int ARealCol, int ARow, TGridDrawState AState) {
  const TPoint base = GetBaseCell(ARealCol, ARow);
  TCellProperties* bp = GetExistingCellProperties(base.X, base.Y);
  if (!bp || bp->PaintStamp == paintPass_) return;
  bp->PaintStamp = paintPass_;
  const int displBase = ToDisplCol(base.X);
  const TGridRect sel = Selection();
  const bool inSel = displBase >= sel.Left && displBase <= sel.Right && base.Y >= sel.Top && base.Y <= sel.Bottom;
  if (!inSel) AState &= ~gdSelected;
  PaintMergedCell(ACanvas, displBase, base.Y, GetMergedCellRect(displBase, base.Y), AState);
}

void TBaseGrid::PaintCell(TCanvas& ACanvas, int ACol, int ARow, TRect ARect, TGridDrawState AState,
                          bool WithContents) {
  // The last row under the footer panel is the panel's to paint.
  if (footerInLastRow_ && !footerPainting_ && ARow == RowCount() - 1) {
    ACanvas.Brush().SetColor(Color());
    ACanvas.Pen().SetColor(Color());
    ACanvas.FillRect(ARect);
    return;
  }
  // The footer panel paints its cells (the last row, or the previewed cell) on its own canvas,
  // each in the rectangle it laid out (a merge already over its merged width): the grid's own cell
  // places and the scrolled area's clipping do not apply there, and it may paint again before the
  // grid does.
  const bool onFooterPanel = footerPainting_;
  if (RowHeights(ARow) == 0) return;
  const int real = ToRealCol(ACol);
  if (IsMergedNonBaseCell(real, ARow)) {
    PaintMergeFromBase(ACanvas, real, ARow, AState);
    return;
  }
  if (IsFixedCellAt(ACol, ARow) && WithContents) {
    AState &= ~gdSelected;
    AState |= gdFixed;
  }
  if (WithContents && !onFooterPanel) ARect = GetMergedCellRect(ACol, ARow);
  // The base of a merge paints the whole area once per pass, whichever of its cells asks first.
  if (WithContents && !onFooterPanel && IsMergedCell(real, ARow)) {
    TCellProperties* p = GetExistingCellProperties(real, ARow);
    if (p->PaintStamp == paintPass_) return;
    p->PaintStamp = paintPass_;
  }
  // Cells scrolled partly under the fixed ones are clipped to the scrollable area.
  const int x0 = ACol < FixedCols() ? 0 : FixedColsWidth();
  const int y0 = ARow < FixedRows() ? 0 : FixedRowsHeight();
  const bool clip = !onFooterPanel && ((ACol >= FixedCols() && FixedCols() > 0 && ARect.Left < x0) ||
                                       (ARow >= FixedRows() && FixedRows() > 0 && ARect.Top < y0));
  if (clip) ACanvas.SetClipRect(Rect(x0, y0, Width(), Height()));
  TCellFramePaint frame{*this, ACanvas, ACol, ARow, ARect, AState, WithContents};
  frame.ReadColors();
  frame.HoverRow();
  frame.ActiveRow();
  frame.Background();
  frame.Lines();
  frame.Contents();
  if (clip) ACanvas.SetClipRect(TRect{});
  ACanvas.Brush().SetStyle(TBrushStyle::bsSolid);
  ACanvas.Pen().SetStyle(TPenStyle::psSolid);
}
