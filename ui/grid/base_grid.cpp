// The grid base: cell property objects, merge-aware cell texts and the property setters.
#include "ui/grid/base_grid.h"

#include <algorithm>

#include "ui/core/cell_text.h"
#include "ui/core/undo_recorder.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/graphic_release.h"

// --- TCellProperties

TCellProperties::TCellProperties(TBaseGrid* AGrid, int ACol, int ARow)
    : OwnerCol(ACol), OwnerRow(ARow), grid_(AGrid) {
  // Set here and in PutCellProperties, because the freeing passes skip a grid without the flag and
  // would leave this object behind. An object made with a null grid keeps the initial word wrap of
  // true.
  if (grid_) {
    grid_->hasPropertyObjects_ = true;
    wordWrap_ = grid_->DefaultWordWrap();
  }
}

// OwnerCol is a real column while RepaintCell takes a shown one, so the column is mapped first.
// Without a grid the new value is only stored.
void TCellProperties::Changed() {
  if (grid_) grid_->RepaintCell(grid_->ToDisplCol(OwnerCol), OwnerRow);
}

// This and the three setters below repaint even when the value is the same. Code that fills many
// properties at once can write the private fields instead, as CreateCellProperties does.
void TCellProperties::SetBrushColor(TColor Value) {
  brushColor_ = Value;
  Changed();
}

void TCellProperties::SetBrushColorTo(TColor Value) {
  brushColorTo_ = Value;
  Changed();
}

void TCellProperties::SetVAlignment(TVAlignment Value) {
  vAlignment_ = Value;
  Changed();
}

void TCellProperties::SetWordWrap(bool Value) {
  wordWrap_ = Value;
  Changed();
}

// In a cell that is not a base, the two spans hold the distance back to the base: at (5, 7) with
// spans 2 and 1 the base is (3, 6). The initial -1 means no merge. While SpanCollapsed is set the
// row distance reads as 0, so the same cell looks for its base at (3, 7), in its own row.
TPoint TCellProperties::GetBaseCell(int ACol, int ARow) const {
  if (IsBaseCell || CellSpanX == -1 || CellSpanY() < 0) return {ACol, ARow};
  const TPoint base{ACol - CellSpanX, ARow - CellSpanY()};
  // The offset names the base only while the merge's rows stand together: a cell whose base row
  // is hidden, filtered, folded or sorted away stands by itself.
  if (grid_ && !grid_->MergeReaches(base.X, base.Y, ACol, ARow)) return {ACol, ARow};
  return base;
}

// IsBaseCell starts as true, so a property object that was never part of a merge answers true as
// well. For the others, GetBaseCell returning the cell itself means that the base is out of reach.
bool TCellProperties::StandsInMerge(int ACol, int ARow) const {
  if (IsBaseCell) return true;
  const TPoint base = GetBaseCell(ACol, ARow);
  return base.X != ACol || base.Y != ARow;
}

// A cell may hold no object, an object of another kind, or a graphic of another class; each of
// these ends in null, so callers need just one test.
TCellGraphic* CellGraphicOfType(const TObject* CellObject, TCellType Type) {
  const TCellProperties* p = AsCellProperties(CellObject);
  auto* graphic = p ? dynamic_cast<TCellGraphic*>(p->Graphic) : nullptr;
  return graphic && graphic->CellType() == Type ? graphic : nullptr;
}

// A null source or one of another kind changes nothing. Fields are written directly, so no repaint
// follows. Graphic is not taken over, since a graphic is released together with its cell's object
// and two cells would then release the same one. The owner position is copied, so a copy meant for
// another cell needs its own OwnerCol and OwnerRow before a setter is used, or the source's cell
// is repainted.
void TCellProperties::Assign(const TPersistent* Source) {
  const auto* src = AsCellProperties(Source);
  if (!src) return;
  IsBaseCell = src->IsBaseCell;
  CellSpanX = src->CellSpanX;
  cellSpanY_ = src->CellSpanY();
  OwnerRow = src->OwnerRow;
  OwnerCol = src->OwnerCol;
  CellObject = src->CellObject;
  Alignment = src->Alignment;
  BorderColor = src->BorderColor;
  BorderWidth = src->BorderWidth;
  brushColor_ = src->brushColor_;
  BrushStyle = src->BrushStyle;
  FontColor = src->FontColor;
  FontStyle = src->FontStyle;
  FontName = src->FontName;
  FontSize = src->FontSize;
  ReadOnly = src->ReadOnly;
  Editor = src->Editor;
  vAlignment_ = src->vAlignment_;
  wordWrap_ = src->wordWrap_;
  NodeLevel = src->NodeLevel;
  Control = src->Control;
  SpanCollapsed = src->SpanCollapsed;
}

// --- TBaseGrid

TBaseGrid::TBaseGrid(TComponent* AOwner)
    : TObjStringGrid(AOwner), formatFont_(std::make_unique<TFont>()),
      formatBrush_(std::make_unique<TBrush>()) {
  // The engine must count no room for lines, because CalcCellRect adds up bare column widths and
  // row heights. The call is qualified to reach the engine's setter and not the one of this class.
  TCustomGrid::SetGridLineWidth(0);
}

TBaseGrid::~TBaseGrid() {
  // Set before anything is released: from here on SetCellGraphic can only clear a pointer and
  // makes no new property object, which would need a working grid.
  destroying_ = true;
  formatFont_.reset();
  formatBrush_.reset();
  // Virtual steps called from here reach the versions of this class, as the derived part is
  // already gone; CellControlFreed therefore does nothing at this point.
  FreeAllCellProperties();
}

// The text is read from the merge's base, so every cell standing in a merge gives the same text.
// Handlers see only rows below the limit: with a limit of 3 they are asked for rows 0 to 2, and
// with the initial 0 for none.
std::string TBaseGrid::GetCells(int ACol, int ARow) {
  TPoint base{ACol, ARow};
  if (const TCellProperties* p = GetExistingCellProperties(ACol, ARow)) base = p->GetBaseCell(ACol, ARow);
  std::string text = GetPlainCell(base.X, base.Y);
  if (base.Y < displTextRowLimit_) {
    GetDisplText(base.X, base.Y, text);
    // The handler is tested before the step is called to spare the conversion to wide text and
    // back. An override of GetDisplWideText is therefore not reached from here while no handler is
    // set.
    if (OnGetDisplWideText) {
      std::u16string wide = DecodeWideCellText(text);
      GetDisplWideText(base.X, base.Y, wide);
      text = EncodeWideCellText(wide);
    }
  }
  return text;
}

// Text written to any cell standing in a merge lands in its base, matching GetCells.
void TBaseGrid::SetCells(int ACol, int ARow, const std::string& Value) {
  if (const TCellProperties* p = GetExistingCellProperties(ACol, ARow)) {
    const TPoint base = p->GetBaseCell(ACol, ARow);
    SetPlainCell(base.X, base.Y, Value);
    if (Parent()) RepaintCell(ToDisplCol(ACol), ARow);
  } else {
    // Raised just for the duration of the write, so that code running inside it can tell through
    // WritingPlainCell that the cell has no property object.
    writingPlainCell_ = true;
    SetPlainCell(ACol, ARow, Value);
    writingPlainCell_ = false;
  }
  if (footerInLastRow_ && ARow == RowCount() - 1) LastRowChanged();
}

void TBaseGrid::GetDisplText(int ACol, int ARow, std::string& Value) {
  if (OnGetDisplText) OnGetDisplText(this, ACol, ARow, Value);
}

void TBaseGrid::GetDisplWideText(int ACol, int ARow, std::u16string& Value) {
  if (OnGetDisplWideText) OnGetDisplWideText(this, ACol, ARow, Value);
}

bool TBaseGrid::HasCellProperties(int ACol, int ARow) const {
  return ACol >= 0 && ACol < GetAllColCount() && GetExistingCellProperties(ACol, ARow) != nullptr;
}

// A cell's object is its property object only when it is one: a caller may keep an object of
// another kind in a cell, which the grid neither reads nor writes.
TCellProperties* TBaseGrid::GetExistingCellProperties(int ACol, int ARow) const {
  if (ACol < 0 || ARow < 0) return nullptr;
  return AsCellProperties(Objects(ACol, ARow));
}

// Makes the object on first use, so merely asking can add one to the cell; use
// GetExistingCellProperties to look without side effects. The result is null outside the grid.
TCellProperties* TBaseGrid::GetCellProperties(int ACol, int ARow) {
  if (TCellProperties* p = GetExistingCellProperties(ACol, ARow)) return p;
  return CreateCellProperties(ACol, ARow);
}

TCellProperties* TBaseGrid::CreateCellProperties(int ACol, int ARow) {
  // Cells are kept by real column: a hidden column's cells take properties too.
  if (ACol < 0 || ARow < 0 || ACol >= GetAllColCount() || ARow >= RowCount()) return nullptr;
  // No check is made for an object already in the cell, so callers look first, as
  // GetCellProperties does.
  auto* p = new TCellProperties(this, ACol, ARow);
  p->Alignment = GetDefaultAlignment();
  // The object is put into its cell before the style is asked for, so an override of
  // GetCellDrawStyle that looks the cell up finds it and does not start a second creation.
  SetObjects(ACol, ARow, p);
  TCellGradientDirection dir = GradientVertical;
  bool wrap = defaultWordWrap_;
  TVAlignment va = vtaTop;
  TAlignment ha = p->Alignment;
  TColor mirrorTo = clNone, mirror = clNone, to = clNone;
  // The brush and font are scratch objects shared by all calls; their values are copied out below
  // before another cell can overwrite them. The two mirror colours are not kept.
  GetCellDrawStyle(ACol, ARow, dir, wrap, va, ha, mirrorTo, mirror, to, *formatBrush_, *formatFont_);
  p->CalcKind = 0;
  p->Alignment = ha;
  p->vAlignment_ = va;
  p->wordWrap_ = wrap;
  p->FontName = formatFont_->Name();
  // FontSize carries the font's Height value, not its point size.
  p->FontSize = formatFont_->Height();
  p->FontStyle = formatFont_->Style();
  p->FontColor = formatFont_->Color();
  p->brushColor_ = formatBrush_->Color();
  p->brushColorTo_ = to;
  p->GradientDirection = dir;
  return p;
}

void TBaseGrid::GetCellDrawStyle(int, int, TCellGradientDirection& Direction, bool& WordWrap,
                                 TVAlignment& VAlign, TAlignment& HAlign, TColor& ColorMirrorTo,
                                 TColor& ColorMirror, TColor& ColorTo, TBrush& ABrush, TFont& AFont) {
  // Every output is assigned, since the brush and font can arrive with the values of the previous
  // cell. An override has to do the same or call this version first.
  AFont.Assign(Font());
  ABrush.SetColor(Color());
  ColorMirrorTo = ColorMirror = ColorTo = clNone;
  HAlign = GetDefaultAlignment();
  VAlign = vtaTop;
  WordWrap = defaultWordWrap_;
  Direction = GradientVertical;
}

// The object may have been made without a grid, so the flag is raised here too. Whatever the cell
// held is not freed; ReplaceCellProperties does that.
void TBaseGrid::PutCellProperties(int ACol, int ARow, TCellProperties* Props) {
  if (Props) hasPropertyObjects_ = true;
  SetObjects(ACol, ARow, Props);
}

void TBaseGrid::ReplaceCellProperties(int ACol, int ARow, TCellProperties* Props) {
  TCellProperties* old = GetExistingCellProperties(ACol, ARow);
  // Putting the same object back must stop here, or it would be freed and its dead pointer stored
  // again.
  if (old == Props) return;
  FreeCellProperties(ACol, ARow);
  PutCellProperties(ACol, ARow, Props);
}

void TBaseGrid::FreeCellProperties(int ACol, int ARow) {
  FreeCellPropertiesRange(ACol, ARow, ACol, ARow);
}

void TBaseGrid::FreeCellPropertiesRange(int ALeft, int ATop, int ARight, int ABottom) {
  if (!hasPropertyObjects_) return;
  // Only the grid's property objects are freed; a caller's object of another kind stays in its cell.
  std::vector<std::pair<TPoint, TCellProperties*>> found;
  // Objects are collected first and freed afterwards, because SetObjects writes to the store that
  // this walk is reading. The range includes its last column and row.
  Store().ForEachObject(ALeft, ATop, ARight, ABottom, [&](int c, int r, TObject* o) {
    if (auto* props = AsCellProperties(o)) found.push_back({TPoint{c, r}, props});
  });
  for (auto& [cell, props] : found) {
    if (props->Graphic) FreeCellGraphic(props->Graphic);
    // The control is reported while the property object still exists, and the slot is emptied once
    // the object is deleted.
    if (props->Control) CellControlFreed(*props->Control);
    delete props;
    SetObjects(cell.X, cell.Y, nullptr);
  }
}

// Every cell the store holds, hidden columns included: they lie past the shown count.
void TBaseGrid::FreeAllCellProperties() {
  FreeCellPropertiesRange(0, 0, Store().ColCount() - 1, Store().RowCount() - 1);
}

void TBaseGrid::ReleaseCellObjects(int ALeft, int ATop, int ARight, int ABottom) {
  FreeCellPropertiesRange(ALeft, ATop, ARight, ABottom);
}

void TBaseGrid::ClearCell(int ACol, int ARow) {
  SetCells(ACol, ARow, "");
  SetObjects(ACol, ARow, nullptr);
}

void TBaseGrid::ClearRowCells(int ARow) {
  for (int c = 0; c < ColCount(); ++c) {
    // The object leaves first, so SetCells finds no merge and empties this cell's own text instead
    // of writing to a base that may lie in another row. ClearColumnCells keeps the same order.
    SetObjects(c, ARow, nullptr);
    SetCells(c, ARow, "");
  }
}

void TBaseGrid::ClearColumnCells(int ACol) {
  for (int r = 0; r < RowCount(); ++r) {
    SetObjects(ACol, r, nullptr);
    SetCells(ACol, r, "");
  }
}

std::intptr_t TBaseGrid::GetCellObject(int ACol, int ARow) const {
  const TCellProperties* p = GetExistingCellProperties(ACol, ARow);
  // A result of 0 means either a stored 0 or no property object.
  return p ? p->CellObject : 0;
}

void TBaseGrid::SetCellObject(int ACol, int ARow, std::intptr_t Value) {
  // An empty cell holds a space while its property object is made, so a style override reading the
  // text sees a cell with content. The plain setter keeps this out of the repainting done by
  // SetCells.
  const bool blank = GetPlainCell(ACol, ARow).empty();
  if (blank) SetPlainCell(ACol, ARow, " ");
  if (TCellProperties* p = GetCellProperties(ACol, ARow)) p->CellObject = Value;
  if (blank) SetPlainCell(ACol, ARow, "");
}

TObject* TBaseGrid::GetCellGraphic(int ACol, int ARow) const {
  const TCellProperties* p = GetExistingCellProperties(ACol, ARow);
  return p ? p->Graphic : nullptr;
}

TObject* TBaseGrid::GetPropertiesGraphic(const TCellProperties* Props) {
  return Props ? Props->Graphic : nullptr;
}

void TBaseGrid::SetCellGraphic(int ACol, int ARow, TObject* Graphic) {
  // During destruction a graphic can only be detached; a new one is not taken, and nothing is
  // freed here.
  if (destroying_) {
    if (!Graphic)
      if (TCellProperties* p = GetExistingCellProperties(ACol, ARow)) p->Graphic = nullptr;
    return;
  }
  const bool blank = GetPlainCell(ACol, ARow).empty();
  if (blank) SetCells(ACol, ARow, " ");
  TCellProperties* p = GetExistingCellProperties(ACol, ARow);
  if (!p && ACol >= 0 && ARow >= 0 && ACol < GetAllColCount() && ARow < RowCount()) {
    p = new TCellProperties(this, ACol, ARow);
    p->Alignment = GetDefaultAlignment();
    SetObjects(ACol, ARow, p);
    // Local objects are used here, so the grid's shared scratch font and brush stay untouched.
    TFont font;
    TBrush brush;
    TCellGradientDirection dir = GradientVertical;
    bool wrap = defaultWordWrap_;
    TVAlignment va = vtaTop;
    TAlignment ha = p->Alignment;
    TColor mirrorTo = clNone, mirror = clNone, to = clNone;
    GetCellDrawStyle(ACol, ARow, dir, wrap, va, ha, mirrorTo, mirror, to, brush, font);
    p->Alignment = ha;
    p->SetVAlignment(va);
    p->SetWordWrap(wrap);
    p->FontName = font.Name();
    p->FontSize = font.Height();
    p->FontStyle = font.Style();
    p->FontColor = font.Color();
    p->SetBrushColor(brush.Color());
    p->SetBrushColorTo(to);
    p->GradientDirection = dir;
  }
  if (blank) SetCells(ACol, ARow, "");
  // Outside the grid there is no place for the graphic, so it stays with the caller.
  if (!p) return;
  // The new pointer is stored before the old graphic is freed, so the cell never points at a freed
  // one. Setting the same graphic again frees nothing.
  TObject* old = p->Graphic;
  p->Graphic = Graphic;
  // The graphic that was there goes with the cell unless it is a shared check box.
  if (old && old != Graphic && CellOwnsGraphic(old)) FreeCellGraphic(old);
}

// --- geometry

TRect TBaseGrid::CalcCellRect(int ACol, int ARow) const {
  // Offsets come from the prefix sums of the sizes; the engine's lines are kept at 0.
  const int x = ColumnStart(ACol), y = RowStart(ARow);
  TRect r = Rect(x, y, x + ColWidths(ACol), y + RowHeights(ARow));
  int dx = 0, dy = 0;
  // Scrolling moves only cells that are not fixed. With one fixed column of 20, others of 50 and
  // LeftCol 3, column 3 starts at 120; the shift is -(120 - 20) = -100, which puts it at 20, right
  // beside the fixed column.
  if (ACol >= FixedCols()) dx -= ColumnStart(LeftCol()) - FixedColsWidth();
  if (ARow >= FixedRows()) dy -= RowStart(TopRow()) - FixedRowsHeight();
  const TRect g = GridClientRect();
  r.Left += dx + g.Left;
  r.Right += dx + g.Left;
  r.Top += dy + g.Top;
  r.Bottom += dy + g.Top;
  return r;
}

void TBaseGrid::RepaintCell(int ACol, int ARow) {
  if (!Parent()) return;
  // The column is a shown one. The whole merged area is invalidated, as its text and looks are
  // painted across all of it.
  const TRect r = GetMergedCellRect(ACol, ARow);
  if (!r.IsEmpty()) InvalidateRect(r);
}

// --- properties

void TBaseGrid::SetActiveRowShow(bool Value) {
  if (activeRowShow_ == Value) return;
  activeRowShow_ = Value;
  Invalidate();
}

void TBaseGrid::SetActiveRowColor(TColor Value) {
  if (activeRowColor_ == Value) return;
  activeRowColor_ = Value;
  Invalidate();
}

void TBaseGrid::SetGridLineWidth(int Value) {
  gridLineWidth_ = std::max(0, Value);
  // The requested width is kept only for this class's own painting; the engine's stays 0 for the
  // sake of the cell offsets.
  TCustomGrid::SetGridLineWidth(0);
  Invalidate();
}

void TBaseGrid::SetGridLineColor(TColor Value) {
  if (gridLineColor_ == Value) return;
  gridLineColor_ = Value;
  Invalidate();
}

void TBaseGrid::SetGridFixedLineWidth(int Value) {
  if (gridFixedLineWidth_ == Value) return;
  gridFixedLineWidth_ = std::max(0, Value);
  Invalidate();
}

void TBaseGrid::SetGridFixedLineColor(TColor Value) {
  if (gridFixedLineColor_ == Value) return;
  gridFixedLineColor_ = Value;
  Invalidate();
}

void TBaseGrid::SetSelectionLook(std::uint8_t Value) {
  // Limited before the comparison, so 7 becomes 3 and causes no repaint when 3 is already set.
  Value = std::min<std::uint8_t>(Value, 3);
  if (selectionLook_ == Value) return;
  selectionLook_ = Value;
  Invalidate();
}

void TBaseGrid::SetUndoRedo(TQvGridUndoRedo* Value) {
  if (undoRedo_ == Value) return;
  // The recorder is not owned: the grid asks to be told when it is destroyed, and withdraws that
  // request from the old one before switching.
  if (undoRedo_) RemoveFreeNotification(undoRedo_);
  undoRedo_ = Value;
  if (undoRedo_) {
    FreeNotification(undoRedo_);
    undoRedo_->SetGrid(this);
  }
}

void TBaseGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TObjStringGrid::Notification(AComponent, Operation);
  // The field is cleared directly, as the component is already on its way out and must not be
  // called again.
  if (Operation == TOperation::opRemove && AComponent == undoRedo_) undoRedo_ = nullptr;
}

void TBaseGrid::ChangeScale(int M, int D) {
  // The engine's scaling already takes DefaultRowHeight by M / D (outside design mode too), so
  // the default row height is not scaled a second time here.
  TObjStringGrid::ChangeScale(M, D);
}
