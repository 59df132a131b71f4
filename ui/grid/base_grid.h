// The grid base: the drawn string grid with a property object per cell (looks, graphic, merge
// span, editor settings) kept in the cell's object slot, merged cells, its own cell painting
// (lines of any width and colour, selection looks, hover and active rows) and the virtual steps
// through which the string grid supplies colours, fonts, display texts, column mapping and cell
// contents.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/base/persistent.h"
#include "platform/gui/grid/grids.h"
#include "ui/grid/grid_types.h"

class TBaseGrid;
class TCellGraphic;
class TQvGridUndoRedo;

// The framework string grid under the grid base; it adds nothing.
class TObjStringGrid : public TStringGrid {
public:
  using TStringGrid::TStringGrid;
};

class TCellProperties : public TPersistent {
public:
  TCellProperties(TBaseGrid* AGrid, int ACol, int ARow);

  TBaseGrid* Grid() const { return grid_; }
  int OwnerCol = 0;
  int OwnerRow = 0;
  std::intptr_t CellObject = 0;
  TObject* Graphic = nullptr;
  TBrushStyle BrushStyle = TBrushStyle::bsSolid;
  int FontSize = 0;
  TColor FontColor = clNone;
  TFontStyles FontStyle = 0;
  int CellSpanX = -1;
  int BorderWidth = 0;
  TColor BorderColor = 0;
  TAlignment Alignment = taLeftJustify;
  int PaintStamp = 0;
  bool IsBaseCell = true;
  std::uint8_t CalcKind = 0;
  TObject* CalcData = nullptr;
  int NodeLevel = 0;
  TEditorType Editor = edNormal;
  std::string FontName;
  bool ReadOnly = false;
  TCellGradientDirection GradientDirection = GradientVertical;
  TControl* Control = nullptr;
  bool SpanCollapsed = false;

  // The row span; 0 while the merge is collapsed.
  int CellSpanY() const { return SpanCollapsed ? 0 : cellSpanY_; }
  void SetCellSpanY(int Value) { cellSpanY_ = Value; }
  // The stored row span, whatever SpanCollapsed says.
  int RawCellSpanY() const { return cellSpanY_; }
  TColor BrushColor() const { return brushColor_; }
  void SetBrushColor(TColor Value);
  TColor BrushColorTo() const { return brushColorTo_; }
  void SetBrushColorTo(TColor Value);
  TVAlignment VAlignment() const { return vAlignment_; }
  void SetVAlignment(TVAlignment Value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);

  // The base cell of the merge this cell lies in, else the cell itself (also for a cell of a
  // merge whose base cell is not where its offset names).
  TPoint GetBaseCell(int ACol, int ARow) const;
  // A base cell, or a cell of a merge whose base cell stands where its offset names.
  bool StandsInMerge(int ACol, int ARow) const;

  void Assign(const TPersistent* Source) override;

private:
  friend class TBaseGrid;
  void Changed();
  TBaseGrid* grid_;
  int cellSpanY_ = -1;
  TColor brushColor_ = clNone;
  TColor brushColorTo_ = clNone;
  TVAlignment vAlignment_ = vtaTop;
  bool wordWrap_ = true;
};

// A cell's object as a property object; null for none and for an object of another kind a caller
// put into the cell, which the grid neither reads nor writes. Almost every cell object is a
// property object itself: its type is compared first, and only other objects take the general cast.
inline TCellProperties* AsCellProperties(TObject* Object) {
  if (!Object) return nullptr;
  if (typeid(*Object) == typeid(TCellProperties)) return static_cast<TCellProperties*>(Object);
  return dynamic_cast<TCellProperties*>(Object);
}
inline const TCellProperties* AsCellProperties(const TObject* Object) {
  return AsCellProperties(const_cast<TObject*>(Object));
}

enum TCellType : int;
// A cell's mark of the given type (a node or summary graphic): the graphic of the cell's property
// object when it is a cell graphic of that type; null otherwise.
TCellGraphic* CellGraphicOfType(const TObject* CellObject, TCellType Type);

using TGetDisplTextEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;
using TGetDisplWideTextEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, std::u16string& Value)>;

class TBaseGrid : public TObjStringGrid {
public:
  explicit TBaseGrid(TComponent* AOwner);
  ~TBaseGrid() override;

  // --- cell text
  std::string GetCells(int ACol, int ARow);
  void SetCells(int ACol, int ARow, const std::string& Value);
  std::string GetPlainCell(int ACol, int ARow) const { return TStringGrid::Cells(ACol, ARow); }
  // The stored text itself, valid until its row is written, moved or dropped.
  std::string_view PlainCellView(int ACol, int ARow) const { return TStringGrid::CellView(ACol, ARow); }
  void SetPlainCell(int ACol, int ARow, const std::string& Value) { TStringGrid::SetCells(ACol, ARow, Value); }

  // --- property objects (real columns)
  bool HasCellProperties(int ACol, int ARow) const;
  TCellProperties* GetCellProperties(int ACol, int ARow);
  TCellProperties* CreateCellProperties(int ACol, int ARow);
  TCellProperties* GetExistingCellProperties(int ACol, int ARow) const;
  void PutCellProperties(int ACol, int ARow, TCellProperties* Props);
  void ReplaceCellProperties(int ACol, int ARow, TCellProperties* Props);
  void FreeCellProperties(int ACol, int ARow);
  void FreeCellPropertiesRange(int ALeft, int ATop, int ARight, int ABottom);
  void FreeAllCellProperties();
  void ClearCell(int ACol, int ARow);
  void ClearRowCells(int ARow);
  void ClearColumnCells(int ACol);
  std::intptr_t GetCellObject(int ACol, int ARow) const;
  void SetCellObject(int ACol, int ARow, std::intptr_t Value);
  TObject* GetCellGraphic(int ACol, int ARow) const;
  static TObject* GetPropertiesGraphic(const TCellProperties* Props);
  void SetCellGraphic(int ACol, int ARow, TObject* Graphic);

  // --- geometry and repainting
  TRect CalcCellRect(int ACol, int ARow) const;
  void RepaintCell(int ACol, int ARow);

  // --- merged cells
  virtual void MergeCells(int ACol, int ARow, int ColCount, int RowCount);
  virtual void SplitCells(int ACol, int ARow);
  TPoint GetBaseCell(int ACol, int ARow) const;
  bool FindBaseCell(int ACol, int ARow, int& BaseCol, int& BaseRow) const;
  bool IsBaseCell(int ACol, int ARow) const;
  bool IsMergedCell(int ACol, int ARow) const;
  bool IsMergedNonBaseCell(int ACol, int ARow) const;
  bool HasColSpan(int ACol, int ARow) const;
  bool HasRowSpan(int ACol, int ARow) const;
  TPoint GetCellSpan(int ACol, int ARow) const;
  TRect GetMergedCellRect(int ACol, int ARow) const;
  TPoint GetMergedCellSize(int ACol, int ARow) const;
  void SnapToBaseCell();
  bool AreRowsMergedTogether(int ARow1, int ARow2) const;
  // Whether the cell at (BaseCol, BaseRow) is the base of a merge that reaches (ACol, ARow): the
  // rows between stand in the merge too.
  bool MergeReaches(int BaseCol, int BaseRow, int ACol, int ARow) const;
  // The rows of the merge based at (BaseCol, BaseRow) with row span SpanY that stand together
  // below its base: a row of it hidden, filtered, folded or sorted away ends it there.
  int StandingSpanY(int BaseCol, int BaseRow, int SpanY) const;
  // Across the same: the columns of the merge standing together right of its base (a column of it
  // moved away ends it there). SpanX as it stands when it is no span.
  int StandingSpanX(int BaseCol, int BaseRow, int SpanX) const;
  // The properties of the base of the merge the cell with properties P stands in (P itself for a
  // base cell) and the base's place; null when the cell's base has gone away.
  const TCellProperties* MergeBaseOf(const TCellProperties* P, int ACol, int ARow, TPoint& Base) const;
  // Merges are kept by real column and shown over the shown columns: a hidden column of a merge
  // takes no room in it. The last shown column of the real columns BaseCol..BaseCol+SpanX, and
  // the shown columns past its first shown one that the merge holding the real cell takes (0 for
  // a cell in no merge).
  int ShownMergeLast(int BaseCol, int SpanX) const;
  int ShownSpanX(int ARealCol, int ARow) const;
  int MergeCount() const { return mergeCount_; }

  // --- painting
  void PaintCell(TCanvas& ACanvas, int ACol, int ARow, TRect ARect, TGridDrawState AState,
                 bool WithContents);
  void PaintMergedCell(TCanvas& ACanvas, int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    PaintCell(ACanvas, ACol, ARow, ARect, AState, true);
  }
  void DrawCellBackground(TCanvas& ACanvas, int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    PaintCell(ACanvas, ACol, ARow, ARect, AState, false);
  }
  int PaintPass() const { return paintPass_; }

  // --- properties
  bool ActiveRowShow() const { return activeRowShow_; }
  void SetActiveRowShow(bool Value);
  TColor ActiveRowColor() const { return activeRowColor_; }
  void SetActiveRowColor(TColor Value);
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool Value) { defaultDrawing_ = Value; }
  int GetGridLineWidth() const { return gridLineWidth_; }
  int GridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(int Value);
  TColor GridLineColor() const { return gridLineColor_; }
  void SetGridLineColor(TColor Value);
  int GridFixedLineWidth() const { return gridFixedLineWidth_; }
  void SetGridFixedLineWidth(int Value);
  TColor GridFixedLineColor() const { return gridFixedLineColor_; }
  void SetGridFixedLineColor(TColor Value);
  std::uint8_t SelectionLook() const { return selectionLook_; }
  void SetSelectionLook(std::uint8_t Value);
  bool HoverRow() const { return hoverRow_; }
  void SetHoverRow(bool Value) { hoverRow_ = Value; }
  TColor HoverRowColor() const { return hoverRowColor_; }
  void SetHoverRowColor(TColor Value) { hoverRowColor_ = Value; }
  TColor HoverRowColorTo() const { return hoverRowColorTo_; }
  void SetHoverRowColorTo(TColor Value) { hoverRowColorTo_ = Value; }
  THoverRowCells HoverRowCells() const { return hoverRowCells_; }
  void SetHoverRowCells(THoverRowCells Value) { hoverRowCells_ = Value; }
  int HoverRowIndex() const { return hoverRowIndex_; }
  void SetHoverRowIndex(int Value) { hoverRowIndex_ = Value; }
  TQvGridUndoRedo* UndoRedo() const { return undoRedo_; }
  void SetUndoRedo(TQvGridUndoRedo* Value);
  bool FooterInLastRow() const { return footerInLastRow_; }
  void SetFooterInLastRow(bool Value) { footerInLastRow_ = Value; }
  // Set while the footer panel paints the last row through the cell painter.
  bool FooterPainting() const { return footerPainting_; }
  void SetFooterPainting(bool Value) { footerPainting_ = Value; }
  int DisplTextRowLimit() const { return displTextRowLimit_; }
  void SetDisplTextRowLimit(int Value) { displTextRowLimit_ = Value; }
  bool DefaultWordWrap() const { return defaultWordWrap_; }
  void SetDefaultWordWrap(bool Value) { defaultWordWrap_ = Value; }
  bool SelectionFill() const { return selectionFill_; }
  void SetSelectionFill(bool Value) { selectionFill_ = Value; }
  // Set once a property object was made; the freeing passes skip a grid without it. Clear it
  // only when no cell, and nothing kept beside the grid, holds an object any more.
  bool HasPropertyObjects() const { return hasPropertyObjects_; }
  void SetHasPropertyObjects(bool Value) { hasPropertyObjects_ = Value; }
  bool WritingPlainCell() const { return writingPlainCell_; }
  TColor ActiveRowColorTo = clNone;
  TColor ActiveRowColorMirror = clNone;
  TColor ActiveRowColorMirrorTo = clNone;

  TGetDisplTextEvent OnGetDisplText;
  TGetDisplWideTextEvent OnGetDisplWideText;

  // --- virtual steps of the string grid
  virtual double GetScaleFactor() { return 1.0; }
  virtual bool IsFixedCellAt(int, int) { return false; }
  virtual int GetNodeIndent(int) { return 0; }
  virtual bool HasNodes() { return false; }
  virtual bool IsNodeRow(int) { return false; }
  virtual bool IsSummaryRow(int) { return false; }
  virtual void DrawCellContent(TCanvas& ACanvas, int ACol, int ARow, const TRect& ARect,
                               TGridDrawState AState);
  virtual void LastRowChanged() {}
  // A cell's property object that names a control goes: the control belongs to no cell any more.
  virtual void CellControlFreed(TControl&) {}
  virtual bool HasCheckBox(int, int) { return false; }
  virtual void SetCheckBoxByText(int, int, const std::string&) {}
  virtual void GetDisplText(int ACol, int ARow, std::string& Value);
  virtual void GetDisplWideText(int ACol, int ARow, std::u16string& Value);
  virtual void GetCellDrawStyle(int ACol, int ARow, TCellGradientDirection& Direction,
                                bool& WordWrap, TVAlignment& VAlign, TAlignment& HAlign,
                                TColor& ColorMirrorTo, TColor& ColorMirror, TColor& ColorTo,
                                TBrush& ABrush, TFont& AFont);
  virtual TAlignment GetDefaultAlignment() { return taLeftJustify; }
  virtual void SizeRowToCell(int, int) {}
  virtual bool HasCellBorderEvent() { return false; }
  virtual bool GetNoSelectionFill() { return false; }
  virtual void GetCellColors(int ACol, int ARow, TCellGradientDirection& Direction,
                             bool& WordWrap, TVAlignment& VAlign, TAlignment& HAlign, TFont& AFont,
                             TColor& ColorMirrorTo, TColor& ColorMirror, TColor& ColorTo,
                             TBrush& ABrush, bool ColIsDisplay, bool ApplyDisjunct, bool Printing,
                             TGridDrawState& AState);
  virtual int ToRealCol(int ACol) const { return ACol; }
  virtual int ToDisplCol(int ACol) const { return ACol; }
  virtual int GetAllColCount() const { return ColCount(); }

protected:
  void Paint() override;
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  bool SelectCell(int ACol, int ARow) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void TopLeftChanged() override;
  void ChangeScale(int M, int D) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void ReleaseCellObjects(int ALeft, int ATop, int ARight, int ABottom) override;

private:
  friend class TCellProperties;
  bool Destroying() const { return destroying_; }

  bool defaultDrawing_ = false;
  int gridLineWidth_ = 1;
  TColor gridLineColor_ = clSilver;
  TColor gridFixedLineColor_ = clGray;
  int gridFixedLineWidth_ = 1;
  int paintPass_ = 1;
  // PaintCell's steps (base_grid_paint.cpp).
  struct TCellFramePaint;
  void PaintMergeFromBase(TCanvas& ACanvas, int ARealCol, int ARow, TGridDrawState AState);
  bool footerInLastRow_ = false;
  bool footerPainting_ = false;
  int displTextRowLimit_ = 0;
  TQvGridUndoRedo* undoRedo_ = nullptr;
  bool defaultWordWrap_ = true;
  bool activeRowShow_ = false;
  TColor activeRowColor_ = clInfoBk;
  std::uint8_t selectionLook_ = 0;
  std::unique_ptr<TFont> formatFont_;
  std::unique_ptr<TBrush> formatBrush_;
  int hoverRowIndex_ = -1;
  bool hoverRow_ = false;
  THoverRowCells hoverRowCells_ = hcNormal | hcSelected;
  TColor hoverRowColor_ = clInfoBk;
  TColor hoverRowColorTo_ = clNone;
  bool selectionFill_ = true;
  bool hasPropertyObjects_ = false;
  int mergeCount_ = 0;
  bool writingPlainCell_ = false;
  bool destroying_ = false;
};
