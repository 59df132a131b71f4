// The multi-column drop-down: items of several texts shown in configured columns with a header
// row in a list grid in the pop-up. The edit shows the lookup column's text of the selected item,
// completes typed text against that column and searches what is typed into the open list.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/gui/grid/grids.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/dropdown_columns.h"

class TQvMultiColumnDropDown;

// Two different tables carry the name TQvColGrid: the multi-column drop-down's table (a platform
// string grid drawn from the drop-down's items) and the grid drop-down's grid (a string grid of
// ui/grid). Each lives in its own namespace with its own columns and items.
namespace multicolumn_dropdown {

struct Tag {};
using TDropDownColumn = TDropDownColumnOf<Tag>;
using TDropDownColumns = TDropDownCollectionOf<TDropDownColumn>;
using TDropDownItem = TDropDownItemOf<Tag>;
using TDropDownItems = TDropDownCollectionOf<TDropDownItem>;


// The list grid: draws every cell from the owner's columns and items (its own cells stay empty),
// sizes its columns and rows, and reports a finished choice (click or Enter) through OnSelect.
class TQvColGrid : public TStringGrid {
public:
  explicit TQvColGrid(TComponent* AOwner);
  // Loads columns, rows, sizes and look from the owner; nothing without one.
  void LoadFromDropDown(TQvMultiColumnDropDown* Owner);
  TQvMultiColumnDropDown* OwnerDropDown() const { return owner_; }
  TDropDownColumns& Columns() { return columns_; }
  void SetColumns(const TDropDownColumns& Value) { columns_.Assign(&Value); }
  TColor HeaderColor = clWhite;
  TColor HeaderColorTo = static_cast<TColor>(0x808080);
  TColor LineColor = static_cast<TColor>(0x808080);
  TColor FixedLineColor = clBlack;
  int HeaderHeight = 25;
  TFont& HeaderFont() { return headerFont_; }
  void SetHeaderFont(const TFont& Value) { headerFont_.Assign(Value); }
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value);
  // The grid's own line width (the platform grid's stays 0: the cells draw their lines).
  int OwnLineWidth() const { return lineWidth_; }
  void SetOwnLineWidth(int Value);
  bool HoverSelect = false;
  // Stored; the owner's events serve instead.
  TDropDownDrawItemEvent OnDrawItem;
  TGetCellPropEvent OnGetCellProp;
  TGetCellTextEvent OnGetCellText;
  TNotifyEvent OnSelect;
  // True while a wheel turn moves the current row.
  bool WheelMoving() const { return wheelMoving_; }
  // The current row was chosen by a mouse button or a key, not by the wheel.
  bool RowChosen() const { return rowChosen_; }
  void SetRowChosen(bool Value) { rowChosen_ = Value; }
  // Border, columns and (when not every row fits) the vertical scroll bar.
  int TotalWidth() const;
  TRect CellRectOf(int ACol, int ARow) const;
  // Every AutoSize column measured anew (only in the pop-up form).
  void SizeAutoColumns();
  void AutoSizeColumn(int Index);
  // Rows of word-wrapped columns grow to fit their texts (only in the pop-up form).
  void AutoRowHeights();
  virtual void SelectNotify();

protected:
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  bool InPopup() const;
  void DrawGridLines(const TRect& R, bool Header);
  void DrawCellText(const TRect& R, const std::string& Text, const TDropDownColumn* Column, int ImageIndex,
                    bool Header, bool Selected);

  TQvMultiColumnDropDown* owner_ = nullptr;
  TDropDownColumns columns_;
  TFont headerFont_;
  TCustomImageList* images_ = nullptr;
  int lineWidth_ = 1;
  bool wheelMoving_ = false;
  bool rowChosen_ = false;
};

}  // namespace multicolumn_dropdown

using TDropDownCellClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, const std::string& AValue)>;

class TQvMultiColumnDropDown : public TQvCustomDropDown {
public:
  using TDropDownColumns = multicolumn_dropdown::TDropDownColumns;
  using TDropDownItems = multicolumn_dropdown::TDropDownItems;

  explicit TQvMultiColumnDropDown(TComponent* AOwner);
  ~TQvMultiColumnDropDown() override;

  // Lookup.
  virtual void RefreshLookupList() { BuildLookupList(); }
  // The first item whose lookup text equals the text exactly; -1 when none.
  virtual int IndexOfLookupText(const std::string& Text);
  // The first item whose lookup text starts with the text (folded by CaseSensitive).
  virtual void FindLookupMatch(const std::string& Text, bool& Found, int& Index);
  const TStringList& LookupList() const { return lookupList_; }
  int LookupColumn() const { return lookupColumn_; }
  void SetLookupColumn(int Value);
  // The lookup text of an item; empty when it has fewer strings.
  std::string LookupTextOf(int Index) const;
  std::string FoldCase(const std::string& Text) const;

  // Selection.
  int ItemIndex() const { return itemIndex_; }
  // Ignored at or past the item count; the edit shows the item's lookup text (empty for -1).
  virtual void SetItemIndex(int Value);
  bool UseItems = true;
  void EmptyHook() {}
  void SelectFirst();
  void SelectLast();
  void SelectNext();
  void SelectPrevious();
  void SelectPageDown();
  void SelectPageUp();
  void DoSelect();

  TDropDownItems& Items() { return items_; }
  void SetItems(const TDropDownItems& Value) { items_.Assign(&Value); }
  TDropDownColumns& Columns() { return columns_; }
  void SetColumns(const TDropDownColumns& Value) { columns_.Assign(&Value); }
  TFont& HeaderFont() { return headerFont_; }
  void SetHeaderFont(const TFont& Value) { headerFont_.Assign(Value); }
  multicolumn_dropdown::TQvColGrid* ListGrid() const { return grid_; }

  bool ColumnSizing = false;
  TColor HeaderColorTo = static_cast<TColor>(0x808080);
  TColor HeaderColor = clWhite;
  TColor LineColor = static_cast<TColor>(0xC0C0C0);
  int HeaderHeight = 25;
  TColor FixedLineColor = clBlack;
  bool DropDownAutoWidth = true;
  bool ColumnSizeWithDropDown = true;
  TColor SelectionTextColor = clBlack;
  int DropDownRowHeight() const { return dropDownRowHeight_; }
  // The height arithmetic divides by it: values of 0 or less are refused (the old one stays).
  void SetDropDownRowHeight(int Value);
  bool CaseSensitive = false;
  bool HoverSelect = false;
  bool LookupIncr = false;

  // Completion and search state.
  const std::string& IncrementalText() const { return incrementalText_; }
  const std::string& PopupSearchText() const { return popupSearchText_; }
  bool Completed() const { return completed_; }
  int CompletedIndex() const { return completedIndex_; }
  int TypedLength() const { return typedLength_; }
  int SavedItemIndex() const { return savedItemIndex_; }
  int EscapeItemIndex() const { return escapeItemIndex_; }
  bool Preparing() const { return preparing_; }

  TNotifyEvent OnSelect;
  TDropDownDrawItemEvent OnDropDownDrawItem;
  TGetCellPropEvent OnDropDownGetItemProp;
  TGetCellTextEvent OnDropDownGetItemText;
  TDropDownCellClickEvent OnDropDownCellClick;

  void Assign(const TObject* Source);
  void Loaded() override;
  void DoDropDown() override;
  void DoDropUp(bool Cancel) override;
  void SetSelectionColorStyle(int Style) override;
  void SetComponentStyle(DERIRerur Style) override;
  void DropDownResized() override;
  // The pop-up search for a character typed while the list has the focus.
  void PopupSearch(char Key);
  // Column widths scaled to the pop-up's width.
  void SizeColumnsToDropDown();

protected:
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
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void TextChanged() override;
  void WndProc(TMessage& Message) override;

private:
  void BuildLookupList();
  // The first item whose folded lookup text starts with the folded text; -1 when none.
  int PopupSearchMatch(const std::string& Text) const;
  void ShowSearchMatch(int Index, int TypedLength);
  void CompleteTypedText(std::uint16_t Key);
  void GridSelectCell(int ACol, int ARow);
  void GridSelect();
  void SelectStep(int Target);

  TFont headerFont_;
  TDropDownItems items_;
  TDropDownColumns columns_;
  TStringList lookupList_;
  multicolumn_dropdown::TQvColGrid* grid_ = nullptr;
  int lookupColumn_ = 0;
  int itemIndex_ = -1;
  int dropDownRowHeight_ = 22;
  bool preparing_ = false;
  std::string incrementalText_;
  std::string popupSearchText_;
  bool completed_ = false;
  int completedIndex_ = 0;
  int typedLength_ = 0;
  int savedItemIndex_ = -1;
  int escapeItemIndex_ = -1;
  // Esc returns to the item of the last opening only once the pop-up has opened.
  bool escapeValid_ = false;
  // The characters the key being held produced (the keyboard layout applied).
  std::string typedChars_;
};
