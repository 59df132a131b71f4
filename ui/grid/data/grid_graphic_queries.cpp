// What a cell's graphic makes of it (check box, radio group or button, push button, expand cell,
// shape, balloon) and the few values a graphic keeps, asked by the mouse and key handling,
// painting and filtering. Cells are judged by the base cell of their merge unless said otherwise.
#include <cmath>

#include "ui/grid/cell_graphic.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"

namespace {

// Radio buttons are in none of these sets, so IsCheckBoxHit tests for ctRadioButton separately.
// Plain and tri-state check boxes are missing from the data set below, so they do not make a
// column count as a check box column.
const TCellTypes kCheckBoxes{ctCheckBox, ctDataCheckBox, ctVirtCheckBox, ctRowCheckBox, ctTriStateCheckBox};
const TCellTypes kDataCheckBoxes{ctDataCheckBox, ctVirtCheckBox, ctRowCheckBox};
const TCellTypes kButtons{ctButton, ctBitButton, ctVirtButton};

// Halves round away from zero: 13 at a scale of 1.5 is 19.5 and gives 20.
int Scaled(double Value, double Scale) { return static_cast<int>(std::lround(Value * Scale)); }

}  // namespace

// ACol is a real column. Negative coordinates are turned away before the merge lookup, and callers
// must expect null for a cell without a graphic.
TCellGraphic* TGridDataFeatures::BaseGraphic(int ACol, int ARow) {
  if (ACol < 0 || ARow < 0) return nullptr;
  const TPoint base = g_.GetBaseCell(ACol, ARow);
  return g_.GetCellGraphicObject(base.X, base.Y);
}

bool TGridDataFeatures::HasCellGraphicOfType(int ACol, int ARow, TCellTypes Types) {
  const TCellGraphic* graphic = BaseGraphic(ACol, ARow);
  return graphic && static_cast<int>(graphic->CellType()) <= 39 && Types.Contains(graphic->CellType());
}

bool TGridDataFeatures::IsCheckBoxCell(int ACol, int ARow) { return HasCellGraphicOfType(ACol, ARow, kCheckBoxes); }
bool TGridDataFeatures::IsDataCheckBoxCell(int ACol, int ARow) {
  return HasCellGraphicOfType(ACol, ARow, kDataCheckBoxes);
}
bool TGridDataFeatures::IsRadioCell(int ACol, int ARow) { return HasCellGraphicOfType(ACol, ARow, {ctRadio}); }
bool TGridDataFeatures::IsExpandCell(int ACol, int ARow) { return HasCellGraphicOfType(ACol, ARow, {ctExpand}); }
bool TGridDataFeatures::IsRatingCell(int ACol, int ARow) { return HasCellGraphicOfType(ACol, ARow, {ctRating}); }
bool TGridDataFeatures::IsButtonCell(int ACol, int ARow) { return HasCellGraphicOfType(ACol, ARow, kButtons); }

// Only the first two rows below the fixed ones are looked at. With one fixed row and five rows in
// all, rows 1 and 2 must both hold data check boxes; with two rows in all, row 1 decides alone;
// with no row below the fixed ones the answer is false.
bool TGridDataFeatures::IsCheckBoxColumn(int ACol) {
  const int first = g_.TBaseGrid::FixedRows();
  if (first >= g_.RowCount() || !IsDataCheckBoxCell(ACol, first)) return false;
  return first + 1 >= g_.RowCount() || IsDataCheckBoxCell(ACol, first + 1);
}

// Asks the cell itself, not the base of its merge. A CellAngle of 1 marks an icon, check box or
// radio button that carries a balloon as well. The three outputs are written only when CellData
// holds a string list, so a caller should set them beforehand.
bool TGridDataFeatures::GetCellBalloon(int ACol, int ARow, int& Icon, std::string& Text, std::string& Title) {
  const TCellGraphic* graphic = g_.GetCellGraphicObject(ACol, ARow);
  if (!graphic) return false;
  const TCellType type = graphic->CellType();
  const bool balloon = type == ctBalloon || ((type == ctIcon || type == ctCheckBox || type == ctDataCheckBox ||
                                              type == ctRadioButton) &&
                                             graphic->CellAngle() == 1);
  if (!balloon) return false;
  if (const TStrings* texts = SlotObject<TStrings>(graphic->CellData)) {
    // The first string is the title and the second the text; a list of one string gives a title
    // and an empty text.
    Title = texts->Count() > 0 ? texts->Get(0) : std::string();
    Text = texts->Count() > 1 ? texts->Get(1) : std::string();
    Icon = graphic->CellIndex();
  }
  return true;
}

// Index is written for a graphic of any type, so it means a radio choice only when the result is
// true.
bool TGridDataFeatures::GetRadioIndex(int ACol, int ARow, int& Index) {
  const TCellGraphic* graphic = g_.GetCellGraphicObject(ACol, ARow);
  if (!graphic) return false;
  Index = graphic->CellIndex();
  return graphic->CellType() == ctRadio;
}

bool TGridDataFeatures::SetRadioIndex(int ACol, int ARow, int Index) {
  TCellGraphic* graphic = g_.GetCellGraphicObject(ACol, ARow);
  if (!graphic) return false;
  graphic->SetCellIndex(Index);
  // An index of -1 also empties the cell's text; other indexes leave the text alone.
  if (Index == -1) g_.SetPlainCell(ACol, ARow, "");
  g_.RepaintCell(g_.RealToDisplCol(ACol), ARow);
  return graphic->CellType() == ctRadio;
}

// The list handed out is the one the graphic holds, so changes to it change the group.
TStrings* TGridDataFeatures::GetRadioGroupItems(int ACol, int ARow) {
  const TCellGraphic* graphic = BaseGraphic(ACol, ARow);
  return graphic && graphic->CellType() == ctRadio ? SlotObject<TStrings>(graphic->CellData) : nullptr;
}

bool TGridDataFeatures::ToggleExpandCell(int ACol, int ARow) {
  TCellGraphic* graphic = BaseGraphic(ACol, ARow);
  if (!graphic) return false;
  const bool* value = std::get_if<bool>(&graphic->CellVariant);
  // A variant that holds no bool yet counts as collapsed, so the first toggle gives true. The
  // caller must do any repainting and row resizing.
  const bool toggled = !(value && *value);
  graphic->CellVariant = toggled;
  return toggled;
}

// The graphic keeps both heights: CellAngle for the expanded row, CellIndex for the collapsed one.
int TGridDataFeatures::GetExpandCellHeight(int ACol, int ARow, bool Expanded) {
  const TCellGraphic* graphic = BaseGraphic(ACol, ARow);
  if (!graphic) return g_.DefaultRowHeight();
  return Expanded ? graphic->CellAngle() : graphic->CellIndex();
}

TRect TGridDataFeatures::GetExpandButtonRect(int ACol, int ARow) {
  if (!IsExpandCell(ACol, ARow)) return TRect{};
  const TRect r = g_.GetMergedCellRect(g_.RealToDisplCol(ACol), ARow);
  // An 11 by 11 square, 2 pixels in from the top right corner: a cell with its right edge at 100
  // and top at 40 gives 87, 42, 98, 53.
  return TRect{r.Right - 13, r.Top + 2, r.Right - 2, r.Top + 13};
}

bool TGridDataFeatures::GetCellComment(int ACol, int ARow, std::string& Text) {
  const TCellGraphic* graphic = g_.GetCellGraphicObject(ACol, ARow);
  if (!graphic) return false;
  bool found = false;
  if (!graphic->CellComment().empty()) Text = graphic->CellComment(), found = true;
  // Tested last, so a picture's own text wins over the comment when both are set. Text stays
  // untouched when neither is.
  if (graphic->CellType() == ctPicture && !graphic->CellText().empty()) Text = graphic->CellText(), found = true;
  return found;
}

TColor TGridDataFeatures::GetCellShapeColor(int ACol, int ARow) {
  if (g_.GetCellType(ACol, ARow) != ctShape) return clNone;
  // A shape keeps its colour in CellIndex. The pointer is used without a null test, which relies
  // on ctShape being reported only for cells that have a graphic.
  return static_cast<TColor>(g_.GetCellGraphicObject(ACol, ARow)->CellIndex());
}

void TGridDataFeatures::SetCellShapeColor(int ACol, int ARow, TColor Color) {
  if (g_.GetCellType(ACol, ARow) != ctShape) return;
  g_.GetCellGraphicObject(ACol, ARow)->SetCellIndex(static_cast<int>(Color));
  g_.RepaintCell(g_.RealToDisplCol(ACol), ARow);
}

// Takes a display column, unlike most methods here. A node graphic keeps its CellBoolean, since
// the pressed state is not written to it.
void TGridDataFeatures::SetCellButtonDown(int ADisplCol, int ARow, bool Down) {
  TCellGraphic* graphic = g_.GetCellGraphicObject(g_.DisplToRealCol(ADisplCol), ARow);
  if (!graphic || graphic->CellType() == ctNode) return;
  graphic->SetCellBoolean(Down);
  g_.RepaintCell(ADisplCol, ARow);
}

TRect TGridDataFeatures::GetCellButtonRect(int ADisplCol, int ARow) {
  const TCellGraphic* graphic = g_.GetCellGraphicObject(g_.DisplToRealCol(ADisplCol), ARow);
  if (!graphic) return TRect{};
  const TRect r = g_.GetMergedCellRect(ADisplCol, ARow);
  const double scale = g_.GetScaleFactor();
  // The offset in the cell packed into CellValue (x low, y high), the unscaled size into
  // CellIndex (width low, height high).
  const auto at = static_cast<std::int32_t>(std::lround(graphic->CellValue()));
  // With 1310780 (20 * 65536 + 60) the size is 60 by 20, or 90 by 30 at a scale of 1.5. Unsigned,
  // so the shift for the height brings in no sign bits.
  const auto size = static_cast<std::uint32_t>(graphic->CellIndex());
  TRect b;
  b.Left = r.Left + (at & 0xFFFF);
  b.Top = r.Top + at / 65536;
  b.Right = b.Left + Scaled(size & 0xFFFFu, scale);
  b.Bottom = b.Top + Scaled(size >> 16, scale);
  // Full alignment replaces the edges computed above with those of the cell, separately for each
  // direction.
  if (graphic->CellVAlign() == vaFull) b.Top = r.Top, b.Bottom = r.Bottom;
  if (graphic->CellHAlign() == haFull) b.Left = r.Left, b.Right = r.Right;
  return b;
}

// Note the order of the last two parameters: Y comes before X. Without PreciseCheckBoxCheck the
// whole cell counts as a hit.
bool TGridDataFeatures::IsCheckBoxHit(int ACol, int ARow, int Y, int X) {
  const TCellGraphic* graphic = g_.GetCellGraphicObject(ACol, ARow);
  if (!graphic) return false;
  const TCellType type = graphic->CellType();
  if (!kCheckBoxes.Contains(type) && type != ctRadioButton) return false;
  if (!g_.MouseActions()->PreciseCheckBoxCheck()) return true;
  const int displ = g_.RealToDisplCol(ACol);
  const TRect r = g_.GetMergedCellRect(displ, ARow);
  const double s = g_.GetScaleFactor();
  const int k = g_.ControlLook()->GetCheckSize();
  TVAlignment va = graphic->CellVAlign() == vaBottom ? vtaBottom : graphic->CellVAlign() == vaCenter ? vtaCenter : vtaTop;
  TAlignment ha = taLeftJustify;
  g_.DoGetAlignment(ACol, ARow, ha, va);
  int top = r.Top + Scaled(2, s);
  if (va == vtaCenter) top = r.Top + (r.Bottom - r.Top - k) / 2;
  if (va == vtaBottom) top = r.Bottom - Scaled(2, s) - k;
  const int bottom = top + Scaled(k, s);
  // Receives a vertical alignment that is not used: top is already settled, and only ha is wanted
  // from this call.
  TVAlignment cellVa = vtaTop;
  g_.GetCellAlignment(displ, ARow, ha, cellVa);
  TSize extent{};
  if (!g_.GetCells(ACol, ARow).empty()) g_.GetCellTextExtent(displ, ARow, extent, false, false);
  int left = r.Left + Scaled(2, s);
  // The box stands left of the text. With a cell from 0 to 100, a check size of 15, text 30 wide
  // and a scale of 1, right alignment puts it at 53 and centring at 27.
  if (ha == taRightJustify) left = r.Right - Scaled(2, s) - Scaled(k, s) - extent.cx;
  if (ha == taCenter) left = r.Left + (r.Right - r.Left - extent.cx - Scaled(k, s)) / 2;
  const int right = left + Scaled(k, s);
  return X >= left && X < right && Y >= top && Y < bottom;
}

bool TGridDataFeatures::IsRadioButtonCell(int ACol, int ARow) {
  if (ACol < 0 || ARow < 0) return false;
  const TPoint base = g_.GetBaseCell(ACol, ARow);
  return g_.GetCellType(base.X, base.Y) == ctRadioButton;
}

// The mode shares CellAngle with the balloon mark: GetCellBalloon takes a radio button with the
// value 1 as having a balloon.
bool TGridDataFeatures::HasRadioButtonMode(int ACol, int ARow, int Value) {
  const TCellGraphic* graphic = BaseGraphic(ACol, ARow);
  return graphic && graphic->CellType() == ctRadioButton && graphic->CellAngle() == Value;
}

// True means the cell is a radio button, not that its state changed; an unchanged state costs no
// repaint.
bool TGridDataFeatures::SetRadioButtonState(int ACol, int ARow, bool Checked) {
  TCellGraphic* graphic = BaseGraphic(ACol, ARow);
  if (!graphic || graphic->CellType() != ctRadioButton) return false;
  if (graphic->CellBoolean() != Checked) {
    graphic->SetCellBoolean(Checked);
    g_.RepaintCell(g_.RealToDisplCol(ACol), ARow);
  }
  return true;
}

// Runs over real columns, hidden ones included, between the fixed columns on both sides. Cells
// without a radio button are passed over by SetRadioButtonState.
void TGridDataFeatures::CheckRadioButtonInRow(int ARow, int ACol) {
  for (int k = g_.TBaseGrid::FixedCols(); k < g_.GetAllColCount() - g_.FixedRightCols(); ++k)
    SetRadioButtonState(k, ARow, k == ACol);
}

// The same down a column, leaving out fixed rows and footers: ten rows with one of each walk rows
// 1 to 8.
void TGridDataFeatures::CheckRadioButtonInColumn(int ACol, int ARow) {
  for (int r = g_.TBaseGrid::FixedRows(); r < g_.RowCount() - g_.FixedFooters(); ++r)
    SetRadioButtonState(ACol, r, r == ARow);
}
