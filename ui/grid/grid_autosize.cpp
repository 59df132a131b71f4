// The string grid sized to what it shows: columns and rows to their content, rows to a number of
// text lines, the zoom, the text margins and the layout of rotated text.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "ui/core/int_list.h"
#include "ui/core/text_utils.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_paint_state.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/style/theme.h"

namespace {

// Limits the sum of all zoom steps, 20 to either side of 0.
constexpr int kMaxZoom = 20;

// Grows every size above 0 that stays above 0 by Delta.
template <typename Get, typename Set>
void GrowSizes(int Count, int Delta, Get get, Set set) {
  // With a Delta of -5 a size of 20 becomes 15, a size of 5 stays 5, and a hidden size of 0 stays
  // hidden.
  for (int i = 0; i < Count; ++i) {
    const int size = get(i);
    if (size > 0 && size + Delta > 0) set(i, size + Delta);
  }
}


// The left edge rotated text starts from (c, d: the horizontal extents of its height and width).
int RotatedTextLeft(int Quadrant, TAlignment HAlign, const TRect& R, int c, int d) {
  // For a cell from 0 to 100 with c = 10 and d = 30, quadrant 1 starts at 0 on the left, at 60 on
  // the right and at 30 in the centre.
  const int left = R.Left, right = R.Right;
  switch (Quadrant) {
    case 1:
      return HAlign == taLeftJustify ? left : HAlign == taRightJustify ? right - d - c : left + (right - left - c - d) / 2;
    case 2:
      return HAlign == taLeftJustify ? left + d : HAlign == taRightJustify ? right - c : right - (right + c - left - d) / 2;
    case 3:
      return HAlign == taLeftJustify ? left + c + d : HAlign == taRightJustify ? right : right - (right - left - c - d) / 2;
    default:
      return HAlign == taLeftJustify ? left + c : HAlign == taRightJustify ? right - d : left + (right + c - left - d) / 2;
  }
}

// The top edge rotated text starts from (a, b: the vertical extents of its height and width).
int RotatedTextTop(int Quadrant, TVAlignment VAlign, const TRect& R, int a, int b) {
  const int top = R.Top, bottom = R.Bottom;
  // Half the free height, taken negative, so subtracting it moves the text down. For a cell from 0
  // to 100 with a = 10 and b = 30 it is -30, and centred text in quadrant 1 starts at 0 + 30 + 30
  // = 60.
  const int middle = (b + top + a - bottom) / 2;
  switch (Quadrant) {
    case 1:
      return VAlign == vtaTop ? top + b : VAlign == vtaBottom ? bottom - a : top + b - middle;
    case 2:
      return VAlign == vtaTop ? top + a + b : VAlign == vtaBottom ? bottom : top + a + b - middle;
    case 3:
      return VAlign == vtaTop ? top + a : VAlign == vtaBottom ? bottom - b : top + a - middle;
    default:
      return VAlign == vtaTop ? top : VAlign == vtaBottom ? bottom - a - b : top - middle;
  }
}

}  // namespace

void TQvStringGrid::Zoom(int Step) {
  const int zoom = ZoomStep + Step;
  // A step that would pass the limit is refused whole, not cut down: at 18 a step of 5 does
  // nothing.
  if (zoom < -kMaxZoom || zoom > kMaxZoom) return;
  zooming_ = true;
  ZoomStep = zoom;
  BeginUpdate();
  // A column or row grows by the scaled step only when it stays above 0 after it: a zoom out
  // never hides a column that was shown.
  const int delta = static_cast<int>(std::nearbyint(Step * GetScaleFactor()));
  // A step of 2 at a scale factor of 1.5 gives a delta of 3 pixels, used for columns and rows
  // alike.
  GrowSizes(ColCount(), delta, [this](int c) { return ColWidths(c); },
            [this](int c, int w) { SetColWidths(c, w); });
  rowsResizing_ = true;
  GrowSizes(RowCount(), delta, [this](int r) { return RowHeights(r); },
            [this](int r, int h) { SetRowHeights(r, h); });
  rowsResizing_ = false;
  // Called once for all rows, after the flag that marks the bulk change is down again.
  RowHeightsChanged();
  zooming_ = false;
  EndUpdate();
  // The scroll bars are brought up to date last, when the sizes are final and the update is
  // closed.
  if (ScrollProportional && ScrollType != ssMetro) {
    UpdateProportionalHScroll();
    UpdateProportionalVScroll();
  }
}

// ==== text margins

int TQvStringGrid::GetTextMarginWidth() const { return MarginsCountedOnce ? kTextOffset.X : 2 * kTextOffset.X; }

// With MarginsCountedOnce a single offset counts instead of one for each side;
// AutoSizeRowToContent then adds 2 pixels of its own.
int TQvStringGrid::GetTextMarginHeight() const { return MarginsCountedOnce ? kTextOffset.Y : 2 * kTextOffset.Y; }

// ==== columns to their content

void TQvStringGrid::MeasuredRows(int& First, int& Last) {
  switch (columnSize_->Rows()) {
    case arAll:
      First = 0;
      Last = RowCount() - 1;
      break;
    case arNormal:
      First = TBaseGrid::FixedRows();
      Last = RowCount() - fixedFooters_;
      break;
    case arFixed:
      First = 0;
      Last = TBaseGrid::FixedRows();
      break;
    case arVisible:
      First = TopRow();
      Last = TopRow() + VisibleRowCount();
      break;
  }
}

// Sums what stands side by side in the cell: graphic, text, and the room for a node glyph, a
// drop-down button, a filter button and a sort mark. The margins and grid lines are added by
// AutoSizeColToContent.
int TQvStringGrid::CellContentWidth(int ADisplCol, int ARealCol, int ARow) {
  TPoint graphic{0, 0};
  GetCellGraphicSize(ADisplCol, ARow, graphic);
  TSize text{0, 0};
  MeasureCellText(ADisplCol, ARealCol, text, false, false, true, ARow);
  int need = graphic.X + text.cx;
  if (ADisplCol == 0 && IsNodeRow(ARow)) need += 16;
  if (ControlLook()->DropDownAlwaysVisible() && HasComboBox(ADisplCol, ARow, DefaultEditor))
    need += static_cast<int>(std::nearbyint(ControlLook()->DropDownButtonWidth() * GetScaleFactor()));
  if (ARow == FilterDropDownRow && FilterDropDownAuto() && GetColumnFilterList(ARealCol, true, false)) need += 16;
  if (IsSortIndicatorCell(ARealCol, ARow)) need += 10;
  const TCellGraphic* g = GetCellGraphicObject(ADisplCol, ARow);
  // A graphic over the full width replaces the whole sum. The terms taken off here are those the
  // caller adds again, so with MarginsCountedOnce the column ends up exactly graphic.X wide.
  if (g && g->CellHAlign() == haFull) need = graphic.X - 2 * GridLineWidth() - kTextOffset.X - 2;
  return need;
}

void TQvStringGrid::AutoSizeColToContent(int ACol, bool OnlyGrow) {
  if (ACol < 0 || ACol >= ColCount()) return;
  const int real = DisplToRealCol(ACol);
  int first = 0, last = 0;
  MeasuredRows(first, last);
  int widest = 0;
  for (int r = first; r <= last; ++r) {
    // A row past the end holds nothing to measure.
    if (r < 0 || r >= RowCount()) continue;
    // Merges are kept by real column.
    if (GetCellSpan(real, r).X > 0) continue;
    // Cells spanning several columns were skipped above, since their content does not have to fit
    // into this one column.
    widest = std::max(widest, CellContentWidth(ACol, real, r));
  }
  // A widest cell of 50 with a margin of 4 and lines of 1 pixel gives 4 + 50 + 2 + 2 = 58.
  int width = GetTextMarginWidth() + widest + 2 * GridLineWidth() + 2;
  if (OnlyGrow && width <= ColWidths(ACol)) return;
  // The clamp comes after this call, so MinColWidth and MaxColWidth have the last word on the
  // width set.
  DoUpdateAutoColumnSize(ACol, width);
  SetColWidths(ACol, ClampToLimits(width, MinColWidth, MaxColWidth));
}

int TQvStringGrid::NodeColumnWidth() {
  TCellNode& node = *CellNode();
  int glyph = 4;
  switch (node.NodeType()) {
    case cn3D: glyph = 6; break;
    // Half the glyph's width counts, and a missing glyph counts as 0.
    case cnGlyph: glyph = node.ExpandGlyph().Empty() ? 0 : node.ExpandGlyph().Width() / 2; break;
    case cnLeaf: glyph = 8; break;
    case cnFlat:
    case cnXP: glyph = 4; break;
  }
  // The deepest row decides: a flat node with a glyph part of 4, level 3 and an indent of 12 needs
  // 4 + 36 = 40. A negative level counts as 0, so the result is at least the glyph part when there
  // are rows.
  int widest = 0;
  for (int r = 0; r < RowCount(); ++r)
    widest = std::max(widest, glyph + std::max(0, DataServices().GetNodeLevel(r)) * node.NodeIndent());
  return widest;
}

void TQvStringGrid::AutoSizeColumn(int ACol, int Extra) {
  if (ACol < 0 || ACol >= ColCount()) return;
  // The node column starts at the width its deepest level needs and only grows past it.
  const bool nodeColumn = ACol == 0 && HasNodes();
  if (nodeColumn) SetColWidths(0, NodeColumnWidth());
  AutoSizeColToContent(ACol, AutoSizeOnlyGrow || nodeColumn);
  // Extra goes on top of the width the column has now, also when the content pass left it alone,
  // and the sum is clamped again.
  if (Extra != 0) SetColWidths(ACol, ClampToLimits(ColWidths(ACol) + Extra, MinColWidth, MaxColWidth));
}

// ==== rows to their content

int TQvStringGrid::CellContentHeight(int ACol, int ARow, int Extra) {
  const int real = DisplToRealCol(ACol);
  TSize text{0, 0};
  MeasureCellText(ACol, real, text, false, false, false, ARow);
  TPoint graphic{0, 0};
  GetCellGraphicSizeEx(ACol, ARow, graphic, Extra);
  int textHeight = text.cy, graphicHeight = graphic.Y;
  const TCellGraphic* g = GetCellGraphicObject(ACol, ARow);
  // Without a graphic object the text alone decides, whatever graphic size was measured.
  if (!g) return textHeight;
  // A graphic over the full height follows the row instead of setting it, so it counts only in a
  // cell without text, and then as the default row height.
  if (g->CellVAlign() == vaFull) graphicHeight = GetCells(real, ARow).empty() ? DefaultRowHeight() : 0;
  const TCellType kind = g->CellType();
  // For these two kinds the cell's text no longer counts once the box has a height.
  if ((kind == ctDataCheckBox || kind == ctVirtCheckBox) && graphicHeight > 0) textHeight = 0;
  const bool beside = kind == ctCheckBox || kind == ctDataCheckBox || kind == ctButton || kind == ctBitButton ||
                      kind == ctVirtCheckBox || kind == ctRadioButton;
  // A control with text stands beside it, so the taller one decides; other graphics are stacked. A
  // text of 16 and a graphic of 20 need 20 for a button but 36 for a kind not in the list.
  if (beside && !GetCells(real, ARow).empty()) return std::max(textHeight, graphicHeight);
  return textHeight + graphicHeight;
}

void TQvStringGrid::AutoSizeRowToContent(int ARow, bool OnlyGrow, int Extra) {
  if (ARow < 0 || ARow >= RowCount()) return;
  // Has to be taken before the height changes, as the last step compares it with the state
  // afterwards.
  const bool allVisibleBefore = TopRow() == TBaseGrid::FixedRows() && VisibleRowCount() + FixedRows() >= RowCount();
  int tallest = 0;
  for (int c = 0; c < ColCount(); ++c) {
    // Merges are kept by real column.
    const int real = DisplToRealCol(c);
    // A cell merged over several rows does not set the height of a single one, and ignored columns
    // are left out.
    if (GetCellSpan(real, ARow).Y > 0 || IsIgnoredColumn(real)) continue;
    if (IsMergedNonBaseCell(real, ARow)) continue;
    tallest = std::max(tallest, CellContentHeight(c, ARow, Extra));
  }
  const int height = GetTextMarginHeight() + tallest + 2 * GridLineWidth() + (MarginsCountedOnce ? 2 : 0);
  if (OnlyGrow && height <= RowHeights(ARow)) return;
  SetRowHeights(ARow, ClampToLimits(height, MinRowHeight, MaxRowHeight));
  // The editor restarts only when this very change pushed rows out of view; if some were out of
  // view before, it is left alone.
  if (SizeWhileTyping()->Height() && EditorMode() && allVisibleBefore && VisibleRowCount() + FixedRows() < RowCount())
    RestartEditAtEnd();
}

// A row grown while typing that pushes rows out of view starts the editor again, keeping the text
// typed so far (starting the editor reloads the cell's stored text) with the caret after it.
void TQvStringGrid::RestartEditAtEnd() {
  const bool had = InplaceEditor() && InplaceEditor()->Visible();
  const std::string typed = had ? InplaceEditor()->Text() : std::string();
  StartCellEdit();
  TInplaceEdit* editor = InplaceEditor();
  if (!editor) return;
  // The text is set only when it differs, so an editor that already shows what was typed is not
  // written to again.
  if (had && editor->Text() != typed) editor->SetText(typed);
  editor->SetSelStart(static_cast<int>(editor->Text().size()));
}

void TQvStringGrid::AutoSizeRow(int ARow, int Extra) {
  if (ARow < 0 || ARow >= RowCount()) return;
  AutoSizeRowToContent(ARow, AutoSizeOnlyGrow, Extra);
  if (Extra != 0) SetRowHeights(ARow, ClampToLimits(RowHeights(ARow) + Extra, MinRowHeight, MaxRowHeight));
}

void TQvStringGrid::SizeRowToLines(int ARow, int Lines, int Extra) {
  if (ARow < 0 || ARow >= RowCount()) return;
  TCanvas& c = Canvas();
  // Starts from the grid's font so that nothing left on the canvas counts, then applies the font
  // of the first column after the fixed ones, which stands for the whole row.
  c.Font().Assign(Font());
  TBrush brush;
  ApplyCellFont(TBaseGrid::FixedCols(), ARow, brush, c.Font(), 0);
  // The letters "gh" reach above and below the line, so the height covers both.
  const int h = c.TextHeight("gh");
  // Three lines of 16 pixels without Extra give (16 + 2) * 3 = 54; the limits apply to that sum,
  // and the text offset is added afterwards.
  SetRowHeights(ARow, ClampToLimits(Extra + (h + 2) * Lines, MinRowHeight, MaxRowHeight) + kTextOffset.Y);
}

int TQvStringGrid::MaxCellLines(int ARow) {
  // One line is the least answer, also for a row outside the grid or with multi-line cells
  // switched off.
  if (!Multilinecells || ARow < 0 || ARow >= RowCount()) return 1;
  int lines = 1;
  // The shown cells, each at its real column.
  for (int c = 0; c < ColCount(); ++c) lines = std::max(lines, CountLines(GetCells(DisplToRealCol(c), ARow), true));
  return lines;
}

// ==== rotated text

void TQvStringGrid::GetRotatedTextRect(TRect& R, TSize& Size, int Angle, const std::string& Text,
                                       TAlignment HAlign, TVAlignment VAlign) {
  // R goes in as the cell and comes out with Left and Top as the point the text starts from; Right
  // and Bottom stay the cell's edges drawn in by 2. Size returns the unrotated text.
  Size = TSize{Canvas().TextWidth(Text), Canvas().TextHeight(Text)};
  R = Rect(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
  const double radians = Angle * M_PI / 180.0;
  // These are the extents of the rotated text's height (a, c) and width (b, d). A text of 40 by 16
  // at 90 degrees gives a = 0, b = 40, c = 16 and d = 0.
  const int a = std::abs(static_cast<int>(std::trunc(std::cos(radians) * Size.cy)));
  const int b = std::abs(static_cast<int>(std::trunc(std::sin(radians) * Size.cx)));
  const int c = std::abs(static_cast<int>(std::trunc(std::sin(radians) * Size.cy)));
  const int d = std::abs(static_cast<int>(std::trunc(std::cos(radians) * Size.cx)));
  // The upper bound belongs to the lower quadrant: 90 is still 1, 180 is 2 and 270 is 3.
  const int quadrant = Angle <= 90 ? 1 : Angle <= 180 ? 2 : Angle > 270 ? 4 : 3;
  R.Left = RotatedTextLeft(quadrant, HAlign, R, c, d);
  R.Top = RotatedTextTop(quadrant, VAlign, R, a, b);
}

// ==== proportional columns

void TQvStringGrid::SaveColumnProportions() {
  // The old widths are dropped first, so an entry's index is the display column it belongs to.
  TIntList& kept = *ColumnProportions();
  kept.Clear();
  for (int c = 0; c < ColCount(); ++c) kept.Add(ColWidths(c));
  int width = Width() + (BorderStyle == bsSingle ? 0 : 2);
  if (columnSize_->SynchNormalCellsOnly()) width -= GetFixedColsWidth();
  // The lines between the columns are taken off: 5 columns lose 4 pixels.
  if (Options() & goVertLine) width += 1 - ColCount();
  columnProportionsWidth_ = width;
}

void TQvStringGrid::ChangeScale(int M, int D) {
  TBaseGrid::ChangeScale(M, D);
  // The factor is read anew from the control's DPI after the base has scaled, not worked out from
  // M and D, and it is stored before the event so that handlers see the new value.
  ScaleFactor = GetControlDPIScale(this, &Canvas());
  if (OnChangeScale) OnChangeScale(this, static_cast<float>(ScaleFactor));
}
