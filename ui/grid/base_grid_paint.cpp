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

void TBaseGrid::PaintCell(TCanvas& ACanvas, int ACol, int ARow, TRect ARect, TGridDrawState AState,
                          bool WithContents) {
  if (footerInLastRow_ && ARow == RowCount() - 1) {
    ACanvas.Brush().SetColor(Color());
    ACanvas.Pen().SetColor(Color());
    ACanvas.FillRect(ARect);
    return;
  }
  if (RowHeights(ARow) == 0) return;
  const int real = ToRealCol(ACol);
  if (IsMergedNonBaseCell(real, ARow)) {
    const TPoint base = GetBaseCell(real, ARow);
    TCellProperties* bp = GetExistingCellProperties(base.X, base.Y);
    if (bp && bp->PaintStamp != paintPass_) {
      bp->PaintStamp = paintPass_;
      const int displBase = ToDisplCol(base.X);
      TGridDrawState state = AState;
      const TGridRect sel = Selection();
      const bool inSel = displBase >= sel.Left && displBase <= sel.Right && base.Y >= sel.Top &&
                         base.Y <= sel.Bottom;
      if (!inSel) state &= ~gdSelected;
      PaintMergedCell(ACanvas, displBase, base.Y, GetMergedCellRect(displBase, base.Y), state);
    }
    return;
  }
  const bool fixedAt = IsFixedCellAt(ACol, ARow);
  if (fixedAt && WithContents) {
    AState &= ~gdSelected;
    AState |= gdFixed;
  }
  if (WithContents) ARect = GetMergedCellRect(ACol, ARow);
  // The base of a merge paints the whole area once per pass, whichever of its cells asks first.
  if (WithContents && IsMergedCell(real, ARow)) {
    TCellProperties* p = GetExistingCellProperties(real, ARow);
    if (p->PaintStamp == paintPass_) return;
    p->PaintStamp = paintPass_;
  }
  // Cells scrolled partly under the fixed ones are clipped to the scrollable area.
  const int x0 = ACol < FixedCols() ? 0 : FixedColsWidth();
  const int y0 = ARow < FixedRows() ? 0 : FixedRowsHeight();
  const bool clip = (ACol >= FixedCols() && FixedCols() > 0 && ARect.Left < x0) ||
                    (ARow >= FixedRows() && FixedRows() > 0 && ARect.Top < y0);
  if (clip) ACanvas.SetClipRect(Rect(x0, y0, Width(), Height()));

  ACanvas.Pen().SetWidth(1);
  ACanvas.Font() = Font();
  TCellGradientDirection dir = GradientVertical;
  bool wrap = defaultWordWrap_;
  TVAlignment va = vtaTop;
  TAlignment ha = GetDefaultAlignment();
  TColor mirrorTo = clNone, mirror = clNone, to = clNone;
  ACanvas.Brush().SetColor(Color());
  GetCellColors(ACol, ARow, dir, wrap, va, ha, ACanvas.Font(), mirrorTo, mirror, to, ACanvas.Brush(),
                true, true, false, AState);
  const bool fixed = (AState & gdFixed) != 0;
  const bool selected = (AState & gdSelected) != 0;

  // Hover row.
  bool excluded = (selected && !(hoverRowCells_ & hcSelected)) || (fixed && !(hoverRowCells_ & hcFixed));
  if (HasNodes()) {
    if (IsNodeRow(ARow) && !(hoverRowCells_ & hcGroupHeader)) excluded = true;
    if (IsSummaryRow(ARow) && !(hoverRowCells_ & hcGroupSummary)) excluded = true;
  }
  if (ARow == hoverRowIndex_ && hoverRow_ && !excluded) {
    ACanvas.Brush().SetColor(hoverRowColor_);
    to = hoverRowColorTo_;
    mirror = mirrorTo = clNone;
    dir = GradientVertical;
  }
  // Active row.
  if (activeRowShow_ && ARow == Row() && !IsFixedCellAt(ACol, ARow) && ACol >= FixedCols() &&
      (ACol != Col() || !selectionFill_ || (Options() & goRowSelect))) {
    ACanvas.Brush().SetColor(activeRowColor_);
    to = ActiveRowColorTo;
    mirror = ActiveRowColorMirror;
    mirrorTo = ActiveRowColorMirrorTo;
  } else if (!WithContents && selected) {
    to = ActiveRowColorTo;
    mirror = ActiveRowColorMirror;
    mirrorTo = ActiveRowColorMirrorTo;
  }
  ACanvas.Pen().SetColor(ACanvas.Brush().Color());

  // Background.
  if (selected && selectionLook_ != 0 && selectionFill_) {
    const TGridRect sel = Selection();
    int left = sel.Left, right = sel.Right;
    if (left > right) std::swap(left, right);
    int part = 0;
    if (ACol == left && left < right) part = 1;
    else if (ACol == right && right > left) part = 2;
    else if (left < ACol && ACol < right) part = 3;
    TRect r = ARect;
    if (!(Options() & goHorzLine)) r.Bottom += 1;
    if (!(Options() & goVertLine)) r.Right += 1;
    if (UseRightToLeftAlignment()) {
      r.Bottom += 1;
      r.Right += 1;
    }
    const bool focused = Focused() || (InplaceEditor() && InplaceEditor()->Focused()) ||
                         (Options() & goDrawFocusSelected);
    const SelectionColors& c = kLookColors[focused ? selectionLook_ - 1 : 3];
    DrawSelectionGradient(ACanvas, c.from, c.to, part, r, Color(), c.innerCorner, c.border,
                                     c.innerBottom, c.innerTop, c.mirrorTo, c.mirror);
  } else if (!((fixed || selected) && GetNoSelectionFill())) {
    const TColor brush = ACanvas.Brush().Color();
    if (mirrorTo == clNone)
      DrawGradient(ACanvas, brush, to, dir == GradientHorizontal, ARect, 64);
    else
      DrawCellBackgroundGradient(ACanvas, ARect, brush, true, false, clNone, dir, mirrorTo,
                                            mirror, to);
  }

  // Lines, drawn over the cell's own right and bottom edge.
  const int width = fixed ? gridFixedLineWidth_ : gridLineWidth_;
  TColor lineColor = ACanvas.Brush().Color();
  if (fixed && gridFixedLineWidth_ > 0) lineColor = gridFixedLineColor_;
  if (!fixed && gridLineWidth_ > 0) lineColor = gridLineColor_;
  const int e = (width + 1) / 2;
  const TGridOptions o = Options();
  auto band = [&](int x0b, int y0b, int x1b, int y1b) {
    // A line of the pen's width centred on the segment.
    if (width <= 0) return;
    const int half = width / 2;
    TRect r = x0b == x1b ? Rect(x0b - half, std::min(y0b, y1b), x0b - half + width, std::max(y0b, y1b) + 1)
                         : Rect(std::min(x0b, x1b), y0b - half, std::max(x0b, x1b) + 1, y0b - half + width);
    ACanvas.Brush().SetColor(lineColor);
    ACanvas.FillRect(r);
  };
  if (o & (fixed ? goFixedHorzLine : goHorzLine))
    band(ARect.Left - e, ARect.Bottom - e, ARect.Right - e, ARect.Bottom - e);
  if (o & (fixed ? goFixedVertLine : goVertLine)) {
    const int x = ARect.Right - e + (UseRightToLeftAlignment() ? 1 : 0);
    band(x, ARect.Bottom - e, x, ARect.Top - e);
  }

  // Contents.
  TRect content = ARect;
  if (fixed) {
    content.Right -= 1;
    content.Bottom -= 2;
  } else {
    content = Rect(ARect.Left + gridLineWidth_, ARect.Top + gridLineWidth_,
                   ARect.Right - gridLineWidth_, ARect.Bottom - gridLineWidth_);
  }
  if (WithContents) DrawCellContent(ACanvas, ACol, ARow, content, AState);
  if (clip) ACanvas.SetClipRect(TRect{});
  ACanvas.Brush().SetStyle(TBrushStyle::bsSolid);
  ACanvas.Pen().SetStyle(TPenStyle::psSolid);
}
