// The grid drop-down: its pop-up hosts a whole string grid whose rows come from the drop-down's
// items (UseItems) or from the grid's own cells. The edit shows the selected row's lookup-column
// text; typing looks the text up (first match or narrowing the grid down) and completes it; a
// click, Enter or a click outside takes the grid's row, Esc restores the item from before. The
// inner grid's events are re-published as OnGrid… events of the drop-down.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/dropdown_columns.h"
#include "ui/dropdown/lookup_index.h"
#include "ui/grid/string_grid.h"

class TCustomQvGridDropDown;

namespace grid_dropdown {

struct Tag {};
using TDropDownColumn = TDropDownColumnOf<Tag>;
using TDropDownColumns = TDropDownCollectionOf<TDropDownColumn>;
using TDropDownItem = TDropDownItemOf<Tag>;
using TDropDownItems = TDropDownCollectionOf<TDropDownItem>;


// The inner grid: a string grid that copies its columns and look from the drop-down at every
// opening, fills its cells from the drop-down's items (column 0's cell object holds the item's
// index, so rows and items stay matched through sorting and filtering), sizes its columns and
// rows to their content and reports a chosen row through OnSelect.
class TQvColGrid : public TQvStringGrid {
public:
  explicit TQvColGrid(TComponent* AOwner);
  void SetOwnerDropDown(TCustomQvGridDropDown* Dropdown) { owner_ = Dropdown; }
  TCustomQvGridDropDown* OwnerDropDown() const { return owner_; }
  void CopyFromDropDown(TCustomQvGridDropDown* Dropdown);
  void FillFromItems();
  void AutoSizeItemColumns();
  void AutoSizeItemColumn(int Col);
  // The columns collection counts real columns: a column the application hid keeps its place in
  // it, and the shown columns take their own entry's width.
  void MatchColumnCount(int Count);
  void SetItemColumnWidth(int RealCol, int Width);
  // Whether the entry's real column stands in the grid and is shown.
  bool ShowsItemColumn(int RealCol) const { return RealCol < GetAllColCount() && !IsHiddenColumn(RealCol); }
  void SizeWordWrapRows();
  // Border, column widths and, when not every row fits, the vertical scroll bar.
  int GetContentWidth() const;
  double GridScaleFactor() const { return ScaleFactor; }
  virtual void DoSelectRow();

  TDropDownColumns& Columns() { return columns_; }
  void SetColumns(const TDropDownColumns& Value) { columns_.Assign(&Value); }
  TColor LineColor = static_cast<TColor>(0x808080);
  TColor FixedLineColor = clBlack;
  TColor HeaderColor = clWhite;
  TColor HeaderColorTo = static_cast<TColor>(0x808080);
  int HeaderHeight = 25;
  TFont& HeaderFont() { return headerFont_; }
  void SetHeaderFont(const TFont& Value) { headerFont_.Assign(Value); }
  // Stored (the grid paints with the string grid's own look).
  int OwnLineWidth() const { return lineWidth_; }
  void SetOwnLineWidth(int Value);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value);
  TDropDownDrawItemEvent OnDrawItem;
  TGetCellPropEvent OnGetCellProp;
  TGetCellTextEvent OnGetCellText;
  TNotifyEvent OnSelect;
  // Set by a key-down, a mouse press and Enter in the edit; cleared by a wheel turn and by every
  // close with acceptance.
  bool UserNavigated = false;

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The drop-down scales the columns to its pop-up (ColumnSizeWithDropDown).
  bool ColumnsFittedByOwner() const override;

private:
  bool InPopup() const;
  TCustomQvGridDropDown* owner_ = nullptr;
  TDropDownColumns columns_;
  TFont headerFont_;
  TCustomImageList* images_ = nullptr;
  int lineWidth_ = 1;
};

}  // namespace grid_dropdown

enum TLookupMethod { lmLookup, lmNarrowDown, lmNone };
enum TDropDownStyle { dsDropDown, dsDropDownList };
enum TGridSorting { gsNone, gsSingleColumn, gsMultiColumn };

class TCustomQvGridDropDown : public TQvCustomDropDown {
public:
  using TDropDownColumns = grid_dropdown::TDropDownColumns;
  using TDropDownItems = grid_dropdown::TDropDownItems;

  explicit TCustomQvGridDropDown(TComponent* AOwner);
  ~TCustomQvGridDropDown() override;

  // The inner grid (made with the drop-down).
  virtual grid_dropdown::TQvColGrid* GetGrid() const { return grid_; }
  // The same grid as the string grid it derives from.
  virtual TQvStringGrid* GetStringGrid() const { return grid_; }
  std::uint32_t GetVersionNr() const override { return (6u << 24) | (2u << 16) | (2u << 8) | 3u; }

  // Items and lookup.
  int ItemCount() const;
  int ItemIndex() const { return itemIndex_; }
  virtual void SetItemIndex(int Value);
  bool UseItems = true;
  // Clears and refills the lookup list from the items' lookup-column texts (nothing without items).
  virtual void RefreshLookupList() { BuildLookupList(); }
  // The first item whose lookup text equals the text exactly; -1 when none.
  virtual int IndexOfLookupText(const std::string& Text);
  // The first item (or, without items, grid row) whose lookup text starts with the text (folded
  // by CaseSensitive): its text as stored and its index. An empty text matches nothing.
  bool FindLookupMatch(const std::string& Text, std::string& Match, int& Index);
  virtual void FindLookupMatch(const std::string& Text, bool& Found, int& Index);
  void EmptyHook() {}
  int ItemOfRow(int Row) const;
  int RowOfItem(int Index) const;
  const TStringList& LookupList() const { return lookupList_; }
  // The characters typed since the last reset (the lookup key).
  const std::string& TypedText() const { return typedText_; }

  // Moving the selection (the edit's navigation keys and the wheel).
  void SelectFirst();
  void SelectLast();
  void SelectNext();
  void SelectPrevious();
  void SelectPageDown();
  void SelectPageUp();
  virtual void DoSelect();

  TDropDownItems& Items() { return *items_; }
  void SetItems(const TDropDownItems& Value) { items_->Assign(&Value); }
  TDropDownColumns& Columns() { return columns_; }
  void SetColumns(const TDropDownColumns& Value) { columns_.Assign(&Value); }
  TFont& HeaderFont() { return headerFont_; }
  void SetHeaderFont(const TFont& Value) { headerFont_.Assign(Value); }
  TSearchFooter& SearchFooter() { return *searchFooter_; }
  TBands& Bands() { return *bands_; }
  TNavigation& Navigation() { return *navigation_; }
  TMouseActions& MouseActions() { return *mouseActions_; }
  TCustomImageList* GridImages() const { return gridImages_; }
  void SetGridImages(TCustomImageList* Value);

  bool CaseSensitive = false;
  bool ColumnSizing = false;
  bool ColumnMoving = false;
  int LookupColumn = 0;
  TLookupMethod LookupMethod = lmLookup;
  TColor HeaderColorTo = static_cast<TColor>(0x808080);
  TColor HeaderColor = clWhite;
  TColor LineColor = static_cast<TColor>(0xC0C0C0);
  int HeaderHeight = 25;
  TColor FixedLineColor = clBlack;
  bool RowSelect = true;
  bool DropDownAutoWidth = true;
  bool ColumnSizeWithDropDown = true;
  TColor SelectionTextColor = clBlack;
  int DropDownRowHeight() const { return dropDownRowHeight_; }
  // The height arithmetic divides by it: values of 0 or less are refused (the old one stays).
  void SetDropDownRowHeight(int Value);
  TDropDownStyle Style() const { return style_; }
  // dsDropDown edits, dsDropDownList only picks.
  void SetStyle(TDropDownStyle Value);
  bool HoverRow = false;
  TColor HoverRowColor = clInfoBk;
  TColor HoverRowColorTo = clNone;
  TGridSorting Sorting = gsNone;
  bool GridEditable = false;
  bool RowMoving = false;
  bool RowSizing = false;
  bool AutoShowDropDown = false;
  bool AutoSizeColumns = true;

  TNotifyEvent OnSelect;
  TSelectCellEvent OnGridSelectCell;
  // The re-published events of the inner grid.
  decltype(TQvStringGrid::OnAnchorClick) OnGridAnchorClick;
  decltype(TQvStringGrid::OnAnchorEnter) OnGridAnchorEnter;
  decltype(TQvStringGrid::OnAnchorExit) OnGridAnchorExit;
  decltype(TQvStringGrid::OnAnchorHint) OnGridAnchorHint;
  decltype(TQvStringGrid::OnCanSort) OnGridCanSort;
  std::function<void(TObject* Sender, int ACol)> OnGridClickSort;
  decltype(TQvStringGrid::OnCustomCompare) OnGridCustomCompare;
  decltype(TQvStringGrid::OnRawCompare) OnGridRawCompare;
  decltype(TQvStringGrid::OnCustomCellDraw) OnGridCustomCellDraw;
  decltype(TQvStringGrid::OnCustomCellBkgDraw) OnGridCustomCellBkgDraw;
  decltype(TQvStringGrid::OnGetAlignment) OnGridGetAlignment;
  decltype(TQvStringGrid::OnGetCellColor) OnGridGetCellColor;
  decltype(TQvStringGrid::OnGetCellGradient) OnGridGetCellGradient;
  decltype(TQvStringGrid::OnGetDisplText) OnGridGetDiplText;
  decltype(TQvStringGrid::OnGetFloatFormat) OnGridGetFloatFormat;
  decltype(TQvStringGrid::OnGetFormat) OnGridGetFormat;
  decltype(TQvStringGrid::OnGridHint) OnGridHint;
  decltype(TQvStringGrid::OnRightClickCell) OnGridRightClickCell;
  decltype(TQvStringGrid::OnScrollHint) OnGridScrollHint;
  TMouseMoveEvent OnGridMouseMove;
  TMouseEvent OnGridMouseDown;
  TMouseEvent OnGridMouseUp;
  TKeyEvent OnGridKeyDown;
  TKeyEvent OnGridKeyUp;
  TKeyPressEvent OnGridKeyPress;
  decltype(TQvStringGrid::OnButtonClick) OnGridButtonClick;
  decltype(TQvStringGrid::OnCheckBoxClick) OnGridCheckBoxClick;
  decltype(TQvStringGrid::OnColumnSize) OnGridColumnSize;
  decltype(TQvStringGrid::OnColumnSizing) OnGridColumnSizing;
  decltype(TQvStringGrid::OnEndColumnSize) OnGridEndColumnSize;
  decltype(TQvStringGrid::OnRowSize) OnGridRowSize;
  decltype(TQvStringGrid::OnRowSizing) OnGridRowSizing;
  decltype(TQvStringGrid::OnEndRowSize) OnGridEndRowSize;
  decltype(TQvStringGrid::OnGetEditorType) OnGridGetEditorType;
  std::function<void(TObject* Sender, int ACol, int ARow)> OnGridGetEditorProp;
  decltype(TQvStringGrid::OnCanEditCell) OnGridCanEditCell;
  decltype(TQvStringGrid::OnEllipsClick) OnGridEllipsClick;
  decltype(TQvStringGrid::OnCellBalloon) OnGridCellBalloon;
  decltype(TQvStringGrid::OnAutoInsertCol) OnGridInsertCol;
  decltype(TQvStringGrid::OnAutoInsertRow) OnGridInsertRow;
  decltype(TQvStringGrid::OnAutoDeleteRow) OnGridDeleteRow;
  decltype(TQvStringGrid::OnAutoAddRow) OnGridAutoAddRow;
  decltype(TQvStringGrid::OnCanAddRow) OnGridCanAddRow;
  decltype(TQvStringGrid::OnCanDeleteRow) OnGridCanDeleteRow;
  decltype(TQvStringGrid::OnCanInsertRow) OnGridCanInsertRow;
  decltype(TQvStringGrid::OnColumnMove) OnGridColumnMove;
  decltype(TQvStringGrid::OnColumnMoved) OnGridColumnMoved;
  decltype(TQvStringGrid::OnColumnMoving) OnGridColumnMoving;
  decltype(TQvStringGrid::OnRowMove) OnGridRowMove;
  decltype(TQvStringGrid::OnRowMoving) OnGridRowMoving;
  decltype(TQvStringGrid::OnRowMoved) OnGridRowMoved;
  TNotifyEvent OnGridTopLeftChanged;
  decltype(TQvStringGrid::OnSearchEditChange) OnGridSearchEditChange;
  decltype(TQvStringGrid::OnSpinClick) OnGridSpinClick;
  decltype(TQvStringGrid::OnOfficeHint) OnGridOfficeHint;

  void Loaded() override;
  void DoDropDown() override;
  void DoDropUp(bool Cancel) override;
  void SetSelectionColorStyle(int Style) override;
  void SetComponentStyle(DERIRerur Style) override;
  void DropDownResized() override;
  // Column widths scaled to the pop-up's width (grid widths only).
  void SizeColumnsToDropDown();
  // One typed character looked up (or narrowed down); the found item index (UseItems) or grid
  // row, -1 when none.
  int IncrementalLookup(char Char);
  // The found row current at the top of the open grid; unchanged when it stands there already.
  void ShowLookupRow(int Row);
  // The overrides the grid's editor calls.
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Change() override;
  // A text set by the program is not completed (as with the caret before it).
  void SetText(const std::string& Value) override;

protected:
  // Makes the items collection.
  virtual std::unique_ptr<TDropDownItems> CreateItems();
  void CreateDropDownForm() override;
  void BeforeDropDown() override;
  void PlaceDropDownControl() override;
  void AdjustDropDownHeight(int& Height) override;
  void UpdateDropDownSize() override;
  void ControlKeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void ControlKeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void ControlKeyPress(char& Key) override;
  void WheelDown() override { SelectNext(); }
  void WheelUp() override { SelectPrevious(); }
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void DoEnter() override;
  void TextChanged() override;
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class grid_dropdown::TQvColGrid;
  void BuildLookupList();
  // The items' lookup-column texts, folded by CaseSensitive, rebuilt when the items, the lookup
  // column or the case flag changed since.
  const TLookupIndex& ItemLookupIndex();
  // The lookup list upper-cased (completion and the Enter and Esc look-ups), rebuilt after the
  // list was refilled.
  const TLookupIndex& CompletionIndex();
  // Steps of BeforeDropDown.
  void ConfigureInnerGrid();
  void ConnectGridEvents();
  void PlaceRowOfItems();
  void PlaceRowOfLookup();
  // Steps of IncrementalLookup.
  bool TypedBackspace();
  int NarrowDownStep(const std::string& Key);
  int LookupStep(const std::string& Key, char Char);
  void ShowLookupMatch(int Index, const std::string& Match, bool SelectRest);
  void SelectRestAfterTyped();
  int ShownRowOfItem(int Index) const;
  int RowOfFilledItem(int Index) const;
  // The inner grid's events.
  void GridSelectCell(int ACol, int ARow, bool& CanSelect);
  void GridRowChosen();
  void GridSortStart(int ACol, bool& DoSort);
  void GridSortDone(int ACol);
  void AcceptGridRow();
  void EditKeyDownSteps(std::uint16_t Key, TShiftState Shift);
  bool GridEditing() const;
  // Completion in Change.
  void CompleteText();
  // Writes the text as it is, without completing it.
  void SetProgramText(const std::string& Value);

  grid_dropdown::TQvColGrid* grid_ = nullptr;
  std::unique_ptr<TDropDownItems> items_;
  TDropDownColumns columns_;
  TFont headerFont_;
  std::unique_ptr<TSearchFooter> searchFooter_;
  std::unique_ptr<TBands> bands_;
  std::unique_ptr<TNavigation> navigation_;
  std::unique_ptr<TMouseActions> mouseActions_;
  TCustomImageList* gridImages_ = nullptr;
  TStringList lookupList_;
  TLookupIndex itemLookup_;
  std::uint64_t itemLookupGeneration_ = 0;
  int itemLookupColumn_ = -1;
  bool itemLookupCaseSensitive_ = false;
  bool itemLookupBuilt_ = false;
  TLookupIndex completionIndex_;
  bool completionIndexStale_ = true;
  std::string typedText_;
  int itemIndex_ = -1;
  int savedIndex_ = -1;
  int lookupHitIndex_ = -1;
  int lastGridRow_ = 0;
  int pendingIndex_ = 0;
  int typedLength_ = 0;
  int indexBeforeSort_ = -1;
  int dropDownRowHeight_ = 22;
  TDropDownStyle style_ = dsDropDown;
  bool completionEnabled_ = true;
  bool completionPending_ = false;
  bool beforeDropDownFired_ = false;
  bool settingUp_ = false;
  bool balloonRefreshed_ = false;
  bool nodeClicked_ = false;
  // Set while the completion rewrites the text (its own change is not completed again).
  bool completing_ = false;
  DERIRerur appliedStyle_ = tsCustom;
};
