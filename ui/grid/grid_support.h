// Small classes that serve the string grid: hidden-row items, column filter conditions and the
// base of editors that an application writes itself.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/collection.h"
#include "platform/base/component.h"
#include "platform/base/strings.h"
#include "platform/gui/controls.h"
#include "platform/gui/grid/grid_store.h"
#include "ui/grid/grid_item_blocks.h"
#include "ui/grid/string_grid_types.h"

class TQvStringGrid;
class TForm;

// Sorts a list made of a few ascending runs (the hidden-row store's levels, each in the order of
// its rows) by merging the runs; a list of many runs is sorted as a whole.
void SortAscendingRuns(std::vector<int>& Values);

// One hidden row: its real index, its height before it was hidden, its texts and node level.
// The grid hides a row by handing its cell record to the item whole (SetRow); the texts and
// objects are read in place (CellCount, CellText, CellObject) and go back whole (TakeRow). Items()
// turns a held record into the item's own list once someone asks for the list.
class TGridItem final : public TCollectionItem {
public:
  using TRowRecord = TGridCellStore::Record;
  explicit TGridItem(TCollection* Collection);
  ~TGridItem() override;
  // Items live in blocks of their own (grid_item_blocks.h): those hidden together lie together.
  static void* operator new(std::size_t Size) { return grid_item_blocks::Allocate(Size); }
  static void operator delete(void* Object, std::size_t Size) noexcept { grid_item_blocks::Release(Object, Size); }
  int Idx() const { return idx_; }
  void SetIdx(int Value) { idx_ = Value; }
  int Height() const { return height_; }
  void SetHeight(int Value) { height_ = Value; }
  int Level() const { return level_; }
  // The store counts its items by level (TGridItems::LevelCount).
  void SetLevel(int Value);
  TStrings& Items();
  const TStrings& Items() const;
  // Copies the given texts; the item keeps its own list (null empties it).
  void SetItems(const TStrings* Value);
  void Assign(const TPersistent* Source) override;

  // The item takes a row's record of Cols cells (an empty one for a row that held nothing); a
  // list it had goes.
  void SetRow(TRowRecord&& Row, int Cols);
  // Whether the item still holds a record (no list was asked for since SetRow).
  bool HoldsRow() const { return holdsRow_; }
  // The held record leaves the item (an empty one when it holds none or the row held nothing).
  TRowRecord TakeRow() {
    holdsRow_ = false;
    return std::move(row_);
  }
  // The cells, held record or list alike: the count and a cell's text and object (empty and null
  // past the count).
  int CellCount() const {
    if (holdsRow_) return rowCols_;
    const TStringList* list = ListIfAny();
    return list ? list->Count() : 0;
  }
  std::string CellText(int Index) const;
  TObject* CellObject(int Index) const;
  // The cell's stored characters in place (empty past the count) while the item holds its
  // record; false once it keeps a list of its own.
  bool CellView(int Index, std::string_view& Text) const {
    if (!holdsRow_) return false;
    Text = Index >= 0 && Index < rowCols_ ? row_.Text(Index) : std::string_view();
    return true;
  }
  // A hint for a walk over many items: the held record's texts are read soon.
  void PrefetchRow() const {
    if (holdsRow_) row_.Prefetch();
  }
  // The held record, for a walk's hints (null when the item holds none).
  const TRowRecord* HeldRow() const { return holdsRow_ ? &row_ : nullptr; }
  // Marks an item that leaves the store together with others (TCollection::ExtractIf).
  bool Leaving() const { return leaving_; }
  void SetLeaving(bool Value) { leaving_ = Value; }

  // The controls that stood in the row's cells (by real column; not owned): they stand there
  // again when the row comes back.
  struct TCellControl {
    int Col;
    TControl* Control;
  };
  std::vector<TCellControl>& Controls();
  // Whether any control waits in the item (asks for no room, unlike Controls).
  bool HasControls() const { return extras_ && !extras_->controls.empty(); }

private:
  friend class TGridItems;
  // What few items have: a list of their own and controls. Kept apart, so an item fills one
  // cache line (walks over a million items read each once or twice).
  struct TExtras {
    std::unique_ptr<TStringList> list;
    std::vector<TCellControl> controls;
  };
  TExtras& Extras() const;
  TStringList* ListIfAny() const { return extras_ ? extras_->list.get() : nullptr; }
  TStringList& List() const;
  int idx_ = 0;
  int height_ = 0;
  int level_ = 0;
  int rowCols_ = 0;
  bool holdsRow_ = false;
  bool leaving_ = false;
  // In a store that counts it by level.
  bool counted_ = false;
  // Held in the item itself: hiding and showing a row makes and frees no box for it.
  mutable TRowRecord row_;
  mutable std::unique_ptr<TExtras> extras_;
};
static_assert(alignof(TGridItem) <= grid_item_blocks::Alignment);

// The hidden rows of a grid.
class TGridItems final : public TCollection {
public:
  TGridItems();
  ~TGridItems() override;
  TGridItem* Items(int Index) const { return static_cast<TGridItem*>(TCollection::Items(Index)); }
  TGridItem* Add() { return static_cast<TGridItem*>(TCollection::Add()); }
  // How many items stand at the level, known without a look at them; -1 for a level the store
  // does not count alone (negative or very deep ones).
  int LevelCount(int Level) const {
    if (Level < 0 || Level >= kCountedLevels) return -1;
    return levelCounts_[static_cast<std::size_t>(Level)];
  }

protected:
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

private:
  friend class TGridItem;
  static constexpr int kCountedLevels = 64;
  void CountLevel(int Level, int Delta) {
    if (Level >= 0 && Level < kCountedLevels) levelCounts_[static_cast<std::size_t>(Level)] += Delta;
  }
  std::array<int, kCountedLevels> levelCounts_{};
  // An item of the store's own making is under way (see the constructor).
  bool making_ = false;
};

// Inline: a hide or filter step sets the level of every row it takes out.
inline void TGridItem::SetLevel(int Value) {
  if (counted_) {
    auto* store = static_cast<TGridItems*>(Collection());
    store->CountLevel(level_, -1);
    store->CountLevel(Value, 1);
  }
  level_ = Value;
}

enum TFilterOperation { foSHORT, foNONE, foAND, foXOR, foOR };
enum TFilterCells { fcVirtual, fcNormal, fcStripHTML, fcCalculated, fcRow };

class TFilterData : public TCollectionItem {
public:
  explicit TFilterData(TCollection* Collection) : TCollectionItem(Collection) {}
  int Column() const { return column_; }
  void SetColumn(int Value);
  const std::string& Condition() const { return condition_; }
  void SetCondition(const std::string& Value);
  bool CaseSensitive = true;
  std::string Suffix;
  std::string Prefix;
  TFilterOperation Operation = foSHORT;
  TFilterCells Data = fcVirtual;
  TFilterMethod Method = fmExpression;
  bool Enabled = true;
  bool RemoveAccented = false;
  TFilterType FilterType = ftNone;
  // The name shown for a value picked in the filter drop-down.
  std::string DisplayText;
  // Sets Condition from the filter row's value by FilterType (quoted when it holds a blank);
  // the kinds without a pattern leave Condition as it was.
  void SetConditionFromType(const std::string& Value);
  // Copies another filter condition (not Method, Enabled or FilterType); any other source and
  // null are ignored.
  void Assign(const TPersistent* Source) override;

private:
  std::int16_t column_ = 0;
  std::string condition_;
};

// The column filter conditions of a grid.
class TFilter : public TCollection {
public:
  explicit TFilter(TQvStringGrid* AGrid);
  TFilterData* Items(int Index) const { return static_cast<TFilterData*>(TCollection::Items(Index)); }
  // The only item gets foNONE, every later one foAND.
  TFilterData* Add();
  // The column's first condition; a new one when it has none.
  TFilterData* GetColumnFilter(int Column);
  // Deletes every condition of the column and repaints its header cell.
  void RemoveColumnFilter(int Column);
  // The filter type of the column's first condition, ftContains without one.
  TFilterType GetColumnFilterType(int Column) const;
  bool HasColumnFilter(int Column) const;
  TQvStringGrid* GetOwner() const { return grid_; }

protected:
  void Update(TCollectionItem* Item) override;

private:
  TQvStringGrid* grid_;
};

enum TEditStyle { esInplace, esPopup };

// The base of a cell editor that the application writes itself (edCustom): which keys stay
// with the editor, how the editor is placed and how its text goes to the cell.
class TEditLink : public TComponent {
public:
  explicit TEditLink(TComponent* AOwner);
  // Puts the editor's own window procedure back and tells the grid the link is gone.
  ~TEditLink() override;

  bool WantKeyLeftRight = false;
  bool WantKeyUpDown = false;
  bool WantKeyHomeEnd = false;
  bool WantKeyPriorNext = false;
  bool WantKeyReturn = false;
  bool WantKeyEscape = false;
  TEditStyle EditStyle = esInplace;
  int PopupWidth = 0;
  int PopupHeight = 0;
  bool AutoPopupWidth = false;
  int PopupLeft = -1;
  int PopupTop = -1;
  bool DropDown = false;
  // Tab stays with the editor.
  bool WantTab = false;
  // The editor gets the cell's text with its mini-HTML tags.
  bool WantsTaggedText = false;

  TQvStringGrid* Grid() const { return grid_; }
  void SetGrid(TQvStringGrid* Value);
  int EditCol = -1;
  int EditRow = -1;
  // The cell's text when editing started (Esc brings it back).
  std::string StartText;

  // Whether the key goes to the grid; keys that stay with the editor leave it untouched.
  bool KeyGoesToGrid(std::uint16_t Key) const;
  // Hands Tab, Enter, Esc, page, End and arrow keys to the grid unless the link wants them:
  // Esc brings the start text back; the text is stored; the editor hides and the grid takes the
  // key. Key becomes 0 when the grid took it.
  virtual void EditorKeyHandback(std::uint16_t& Key, TShiftState Shift);
  virtual TWinControl* GetEditorControl() { return nullptr; }
  virtual void CreateEditorControl(TWinControl*) {}
  virtual void PopupClosed() {}
  // Stores the editor's text into the edited cell and hides the editor.
  virtual void FinishEdit();
  virtual void FocusEditor(bool Show);
  virtual void PlaceEditor(const TRect& R);
  virtual void SetEditorVisible(bool Visible);
  virtual void ApplyProperties() {}
  virtual void ApplyCellLook(TColor, const TFont&) {}
  virtual void ReadEditorText(std::string& Text) { Text.clear(); }
  virtual void WriteEditorText(const std::string&) {}
  void HideEditor();
  // Writes the text into the grid's current cell.
  void StoreValue(const std::string& Text);
  // Ends a pop-up edit: the grid ends editing, the value is stored, the grid takes the focus
  // and the form hides. An in-place link only finishes its edit.
  void ClosePopup();
  // The pop-up form lost the activation: the text goes to the grid's text editor; while the link
  // hands the focus to the grid it is stored, otherwise the pop-up closes.
  void PopupDeactivate();
  // The form a pop-up link edits in (made by the grid on the first pop-up edit, owned by the link).
  TForm* PopupForm = nullptr;
  // The editor control's window procedure is routed through the grid's key handling.
  bool Hooked() const { return hooked_; }
  // Set while the link hands the focus to the grid.
  bool FocusingGrid() const { return focusingGrid_; }
  // Gives the grid the focus with FocusingGrid set for the call.
  void FocusGrid();
  // Set when the pop-up closed because it lost the activation.
  bool ClosedByDeactivate = false;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void Unhook();
  // The hook in front of the editor's own window procedure: keys that go to the grid are handed
  // over (EditorKeyHandback); what the link leaves goes on to the editor.
  void HookedWndProc(TMessage& Message);
  TQvStringGrid* grid_ = nullptr;
  TWinControl* hookedControl_ = nullptr;
  TWndMethod savedProc_;
  bool hooked_ = false;
  bool focusingGrid_ = false;
};
