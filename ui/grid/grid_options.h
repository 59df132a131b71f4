// The string grid's option objects: search bar, keyboard navigation, mouse actions, partner
// grid, row bands and focus frame. They hold values; the grid reads them where it acts.
#pragma once

#include <memory>
#include <string>

#include "platform/base/persistent.h"
#include "platform/base/strings.h"
#include "platform/graphics/graphics.h"
#include "ui/grid/settings_props.h"

// Only pointers to the grid are held here, so a forward declaration is enough; the .cpp includes
// the grid header for the call it makes through them.
class TStringGrid;
class TBaseGrid;

enum TSearchDirection { sdTopBottom, sdLeftRight };
enum TSearchType { stSearch, stNarrowDown };
enum THighlightType { hMatchingText, hFullCell };

// The search bar's captions, colours and search rules, together with the state of the last search.
// The font is held by a unique_ptr, so the object has no copy constructor; values pass from one
// object to another through Assign.
class TSearchFooter : public TPersistent {
public:
  // PlacedInDesigner: the owning grid is being placed newly in a form designer.
  explicit TSearchFooter(bool PlacedInDesigner = false);
  void Assign(const TPersistent* Source) override;
  TNotifyEvent OnChange;

  // The QV_ lines also bring in the f-prefixed fields, such as fFindNextCaption, which the
  // constructor in the .cpp writes directly. Renaming a property therefore renames its field too.
  QV_STORED(bool, AlwaysHighLight, false)
  bool AutoSearch() const { return fAutoSearch; }
  // Clears the stored search text on each call, even when the value stays the same. LastResult and
  // MatchCount keep their values, and no notice is sent.
  void SetAutoSearch(bool Value) {
    fAutoSearch = Value;
    LastSearch.clear();
  }
  QV_NOTIFY(TColor, Color, clWhite)
  QV_NOTIFY(TColor, ColorTo, clBtnFace)
  QV_NOTIFY(std::string, FindNextCaption, "")
  QV_NOTIFY(std::string, FindPrevCaption, "")
  TFont& Font() { return *font_; }
  // Copies into the owned font with its OnChange still attached. Unlike in Assign, a change
  // reported by the font goes on to Changed().
  void SetFont(const TFont& Value) { font_->Assign(Value); }
  QV_STORED(THighlightType, HighLight, hMatchingText)
  QV_NOTIFY(std::string, HighLightCaption, "")
  QV_NOTIFY(std::string, HintClose, "")
  QV_NOTIFY(std::string, HintFindNext, "")
  QV_NOTIFY(std::string, HintFindPrev, "")
  QV_NOTIFY(std::string, HintHighlight, "")
  QV_STORED(bool, IgnoreHTML, true)
  QV_STORED(bool, IgnoreAccents, false)
  QV_NOTIFY(std::string, MatchCaseCaption, "")
  QV_STORED(std::string, ResultFormat, "(%d of %d)")
  QV_STORED(bool, SearchActiveColumnOnly, false)
  QV_STORED(int, SearchColumn, -1)
  QV_STORED(bool, SearchMatchStart, false)
  QV_STORED(bool, SearchFixedCells, false)
  QV_STORED(bool, SearchHiddenRows, false)
  QV_NOTIFY_CHANGED(TColor, SearchColor, clWindow)
  QV_NOTIFY_CHANGED(TColor, SearchTextColor, clWindowText)
  QV_STORED(TColor, SearchErrorColor, clRed)
  QV_STORED(TColor, SearchErrorTextColor, clWhite)
  QV_STORED(TSearchDirection, SearchDirection, sdTopBottom)
  QV_STORED(bool, SearchFromFocusCell, false)
  QV_NOTIFY_CHANGED(TSearchType, SearchType, stSearch)
  QV_NOTIFY(bool, ShowClose, true)
  QV_NOTIFY_CHANGED(bool, ShowFindNext, true)
  QV_NOTIFY_CHANGED(bool, ShowFindPrev, true)
  QV_NOTIFY_CHANGED(bool, ShowHighLight, true)
  QV_NOTIFY_CHANGED(bool, ShowMatchCase, true)
  QV_NOTIFY_CHANGED(bool, ShowResults, false)
  QV_NOTIFY_CHANGED(bool, Visible, false)

  bool AutoThemeAdapt() const { return autoThemeAdapt_; }
  // Sends the notice on each call, without comparing the old and new values.
  void SetAutoThemeAdapt(bool Value) {
    autoThemeAdapt_ = Value;
    Changed();
  }
  // The last search: its text, result (1 found, -1 not found) and the matches counted.
  std::string LastSearch;
  // Starts at 0, which is neither of the two results, until a search sets it.
  int LastResult = 0;
  int MatchCount = 0;

protected:
  // The font's callback and SetAutoThemeAdapt both come through here. Without a listener it does
  // nothing.
  void Changed() {
    if (OnChange) OnChange(this);
  }

private:
  bool fAutoSearch = true;
  // Created in the constructor and not replaced afterwards, so Font() can dereference it without a
  // check.
  std::unique_ptr<TFont> font_;
  bool autoThemeAdapt_ = false;
};

// Used for both AdvanceDirection and TabAdvanceDirection, so a new value has to make sense for
// either.
enum TAdvanceDirection { adLeftRight, adTopBottom, adLeftRightInRow, adTopBottomInCol };
enum TInsertPosition { pInsertBefore, pInsertAfter };
enum TClipboardPasteAction { paReplace, paInsert };
// An unscoped enum: caClear and caRemove share one scope with caDefault, caSnake and caLoop of
// TCursorAdvance, so a new name must be unique across both.
enum TClipboardCutAction { caClear, caRemove };
enum THomeEndAction { heFirstLastColumn, heFirstLastRow, heFirstLastCell, heDefault };
enum TCursorAdvance { caDefault, caSnake, caLoop };
enum TToggleTriStateCheck { tsAllStates, tsCheckUnCheck };

// Keyboard, editing and clipboard rules kept as values. The one dependency written out in this
// class is SetAdvanceAuto, which also acts on AdvanceOnEnter.
class TNavigation : public TPersistent {
public:
  void Assign(const TPersistent* Source) override;
  // The grid's change notice (a virtual step of its own).
  TNotifyEvent OnChange;

  QV_STORED(bool, AdvanceOnEnter, false)
  QV_STORED(bool, AdvanceOnEnterLoop, true)
  QV_NOTIFY_CHANGED(bool, AdvanceInsert, false)
  QV_STORED(bool, AdvanceAutoEdit, true)
  QV_STORED(bool, AdvanceSkipReadOnlyCells, true)
  QV_NOTIFY_CHANGED(TAdvanceDirection, AdvanceDirection, adLeftRight)
  bool AdvanceAuto() const { return fAdvanceAuto; }
  // Switching this on forces AdvanceOnEnter on as well; switching it off leaves AdvanceOnEnter
  // alone. A repeated true returns early, so an AdvanceOnEnter that was switched off in between
  // stays off.
  void SetAdvanceAuto(bool Value) {
    if (fAdvanceAuto == Value) return;
    fAdvanceAuto = Value;
    if (Value) fAdvanceOnEnter = true;
  }
  QV_STORED(TCursorAdvance, CursorAdvance, caDefault)
  QV_STORED(bool, CursorMoveRows, false)
  QV_STORED(bool, AutoGotoWhenSorted, false)
  QV_STORED(bool, AutoGotoIncremental, false)
  QV_STORED(bool, AllowInsertRow, false)
  QV_STORED(bool, AllowDeleteRow, false)
  QV_STORED(bool, AllowDeleteCells, false)
  QV_STORED(TInsertPosition, InsertPosition, pInsertBefore)
  QV_STORED(bool, AllowClipboardShortCuts, false)
  QV_STORED(bool, AppendOnArrowDown, false)
  QV_STORED(THomeEndAction, HomeEndKey, heFirstLastColumn)
  QV_STORED(bool, KeepHorizScroll, false)
  QV_STORED(bool, LeftRightRowSelect, true)
  QV_STORED(bool, MoveScrollOnly, false)
  QV_STORED(bool, SkipFixedCells, true)
  QV_STORED(bool, SkipReadOnly, false)
  QV_STORED(TAdvanceDirection, TabAdvanceDirection, adLeftRight)
  QV_STORED(bool, TabToNextAtEnd, false)
  QV_STORED(bool, AlwaysEdit, false)
  QV_STORED(bool, EditSelectAll, true)
  QV_STORED(bool, CursorWalkEditor, false)
  QV_STORED(bool, CursorWalkAlwaysEdit, true)
  QV_STORED(bool, AllowCtrlEnter, true)
  QV_STORED(bool, LineFeedOnEnter, false)
  QV_STORED(bool, ImproveMaskSel, false)
  QV_STORED(bool, ComboGetUpDown, true)
  QV_STORED(bool, AutoComboDropSize, false)
  QV_STORED(bool, AutoComboSelect, true)
  QV_STORED(bool, SkipDisabledRows, true)
  QV_STORED(bool, AllowEditButtonCells, false)
  QV_STORED(TToggleTriStateCheck, ToggleTriStateCheck, tsAllStates)
  QV_STORED(bool, AllowSmartClipboard, false)
  QV_STORED(bool, AllowRTFClipboard, false)
  QV_STORED(bool, AllowFmtClipboard, false)
  QV_STORED(bool, AllowClipboardAlways, false)
  QV_STORED(bool, AllowClipboardRowGrow, true)
  QV_STORED(bool, AllowClipboardColGrow, true)
  QV_STORED(bool, CopyHTMLTagsToClipboard, true)
  QV_STORED(TClipboardPasteAction, ClipboardPasteAction, paReplace)
  QV_STORED(TClipboardCutAction, ClipboardCutAction, caClear)
  QV_STORED(bool, MoveRowOnSort, false)
  QV_STORED(bool, KeepScrollOnSort, false)
  QV_STORED(bool, MoveRowOnScroll, false)

protected:
  void Changed() {
    if (OnChange) OnChange(this);
  }

private:
  bool fAdvanceAuto = false;
};

enum TGridFixedCellEdit { fceNone, fceDblClick, fceLeftClick, fceRightClick };
enum TGridFixedCellEditor { fceEdit, fceComboEdit, fceComboList };
enum TWheelAction { waMoveSelection, waScroll };
// These names share one scope with those of TWheelAction, so the common wa prefix does not keep
// them apart.
enum TWheelActive { waFocus, waMouseOver };

// Selection, editing, sizing, node and wheel options. The callbacks tie the object to its grid;
// with none of them set it still stores values and acts as at run time.
class TMouseActions : public TPersistent {
public:
  TMouseActions();
  void Assign(const TPersistent* Source) override;
  // Wired by the grid: the selection style changed (repaint), the wheel action changed, and the
  // design-mode query.
  TNotifyEvent OnSelectionStyleChange;
  TNotifyEvent OnWheelChange;
  // Asked anew whenever a disjunct mode is switched on, so the answer may change during the
  // object's life.
  std::function<bool()> IsDesigning;

  QV_STORED(bool, AllSelect, false)
  QV_STORED(bool, AllSelectAllFixedColumns, true)
  QV_STORED(bool, ColSelect, false)
  QV_STORED(bool, RowSelect, false)
  QV_STORED(bool, RowSelectPersistent, false)
  bool DisjunctRowSelect() const { return fDisjunctRowSelect; }
  void SetDisjunctRowSelect(bool Value);
  QV_STORED(bool, DisjunctRowSelectDrag, false)
  QV_STORED(bool, DisjunctRowSelectNoCtrl, false)
  bool DisjunctColSelect() const { return fDisjunctColSelect; }
  void SetDisjunctColSelect(bool Value);
  QV_STORED(bool, DisjunctColSelectNoCtrl, false)
  bool DisjunctCellSelect() const { return fDisjunctCellSelect; }
  void SetDisjunctCellSelect(bool Value);
  bool HotmailRowSelect() const { return fHotmailRowSelect; }
  void SetHotmailRowSelect(bool Value);
  QV_STORED(bool, CheckAllCheck, false)
  QV_STORED(bool, SelectOnRightClick, false)
  QV_STORED(bool, SelectOnRightClickNewSelectionOnly, false)
  QV_STORED(bool, RangeSelectAndEdit, false)
  QV_STORED(bool, DirectEdit, false)
  QV_STORED(bool, EditOnDblClickOnly, false)
  QV_STORED(bool, CaretPositioning, false)
  QV_STORED(bool, DirectComboDrop, false)
  QV_STORED(bool, DirectComboClose, false)
  QV_STORED(bool, DirectDateDrop, false)
  QV_STORED(bool, DirectDateClose, false)
  QV_STORED(bool, AutoFocus, false)
  QV_STORED(TGridFixedCellEdit, FixedRowsEdit, fceNone)
  QV_STORED(TGridFixedCellEdit, FixedColsEdit, fceNone)
  QV_STORED(TGridFixedCellEditor, FixedRowsEditor, fceEdit)
  QV_STORED(TGridFixedCellEditor, FixedColsEditor, fceEdit)
  TStrings& GetFixedComboValues() { return *fixedComboValues_; }
  // The same list as GetFixedComboValues(), by reference: edits go straight into the stored
  // values, and this class attaches no notice to them.
  TStrings& FixedComboValues() { return *fixedComboValues_; }
  // Copies the strings into the owned list, so references handed out earlier keep pointing at the
  // current values.
  void SetFixedComboValues(const TStrings& Value) { fixedComboValues_->Assign(&Value); }
  QV_STORED(bool, AllColumnSize, false)
  QV_STORED(bool, AllRowSize, false)
  QV_STORED(bool, AutoSizeColOnDblClick, true)
  QV_STORED(bool, SizeFixedCol, false)
  QV_STORED(bool, SizeFixedRow, false)
  QV_STORED(bool, PreciseNodeClick, true)
  QV_STORED(bool, PreciseCheckBoxCheck, false)
  QV_STORED(bool, MoveRowOnNodeClick, false)
  QV_STORED(bool, NodeAllExpandContract, false)
  QV_STORED(bool, ToggleNodeOnDblClick, false)
  QV_STORED(bool, NoAutoRangeScroll, false)
  QV_STORED(bool, NoScrollOnPartialRow, false)
  QV_STORED(bool, NoScrollOnPartialCol, false)
  QV_STORED(int, PartialScrollDelta, 0)
  QV_STORED(bool, TouchScroll, false)
  QV_STORED(int, WheelIncrement, 0)
  TWheelAction WheelAction() const { return fWheelAction; }
  // Returns early on an equal value, so OnWheelChange fires only for a real change and after the
  // new value is stored.
  void SetWheelAction(TWheelAction Value) {
    if (fWheelAction == Value) return;
    fWheelAction = Value;
    if (OnWheelChange) OnWheelChange(this);
  }
  QV_STORED(TWheelActive, WheelActive, waFocus)

private:
  // An unset query counts as run time, so an object that no grid has wired does not apply the
  // design-time exclusion.
  bool Designing() const { return IsDesigning && IsDesigning(); }
  // These four have setters with side effects and are declared by hand; fCheckAllCheck, which
  // SetHotmailRowSelect also writes, comes from its QV_STORED line.
  bool fDisjunctRowSelect = false;
  bool fDisjunctColSelect = false;
  bool fDisjunctCellSelect = false;
  bool fHotmailRowSelect = false;
  TWheelAction fWheelAction = waMoveSelection;
  // Created in the constructor; the accessors dereference it without a check.
  std::unique_ptr<TStringList> fixedComboValues_;
};

// Links the owning grid to a second one, with switches for what the two share. Both pointers are
// borrowed: nothing in this class deletes a grid.
class TSyncGrid : public TPersistent {
public:
  // The owner stays the same for the object's life. With a null owner, SetGrid stores the partner
  // but requests no free notification.
  explicit TSyncGrid(TStringGrid* AOwner) : owner_(AOwner) {}
  void Assign(const TPersistent* Source) override;
  TStringGrid* Owner() const { return owner_; }
  TStringGrid* Grid() const { return fGrid; }
  // The owning grid itself is never its own partner: such a value is ignored. The owner is told
  // when the partner goes, so that it drops the partner.
  void SetGrid(TStringGrid* Value);
  QV_STORED(bool, ScrollVertical, false)
  QV_STORED(bool, ScrollHorizontal, false)
  QV_STORED(bool, SelectionRow, false)
  QV_STORED(bool, SelectionColumn, false)
  QV_STORED(bool, MoveRow, false)
  QV_STORED(bool, MoveColumn, false)

private:
  TStringGrid* owner_;
  // Null means no partner. SetGrid is the writer to use, since it keeps the owner out and requests
  // the notification.
  TStringGrid* fGrid = nullptr;
};

// Two colours that alternate down the rows in runs of the given lengths. The length setters keep
// cycle_ equal to the sum of both, which RowColor depends on.
class TBands : public TPersistent {
public:
  void Assign(const TPersistent* Source) override;
  TNotifyEvent OnChange;

  bool Active() const { return fActive; }
  void SetActive(bool Value);
  TColor PrimaryColor() const { return fPrimaryColor; }
  void SetPrimaryColor(TColor Value);
  int PrimaryLength() const { return fPrimaryLength; }
  void SetPrimaryLength(int Value);
  TColor SecondaryColor() const { return fSecondaryColor; }
  void SetSecondaryColor(TColor Value);
  int SecondaryLength() const { return fSecondaryLength; }
  void SetSecondaryLength(int Value);
  QV_STORED(bool, Print, false)
  int CycleLength() const { return cycle_; }
  // The band colour of a data row (FixedRows below it), for a cycle length above 0.
  TColor RowColor(int Row, int FixedRows) const;

private:
  // A colour or length set while the bands are inactive is stored without a notice; a later
  // SetActive(true) sends one.
  void Notify() {
    if (fActive && OnChange) OnChange(this);
  }
  bool fActive = false;
  TColor fPrimaryColor = clInfoBk;
  int fPrimaryLength = 1;
  TColor fSecondaryColor = clWindow;
  int fSecondaryLength = 1;
  // The sum of the two lengths, 1 + 1 at the start. If a default length above changes, this value
  // must change with it.
  int cycle_ = 2;
};

// Holds a single switch and has no event of its own, so a reader sees a new value the next time it
// looks.
class TFocusHelper : public TPersistent {
public:
  void Assign(const TPersistent* Source) override;
  QV_STORED(bool, Enabled, false)
};
