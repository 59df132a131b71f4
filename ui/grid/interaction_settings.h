// The string grid's settings of column sizing and persistence, sizing while typing, OLE drag and
// drop, scrolling while dragging, balloon hints, the modified-row mark and the buttons shown
// over a hovered row.
#pragma once

#include <memory>
#include <string>

#include "platform/base/collection.h"
#include "platform/base/persistent.h"
#include "platform/graphics/picture.h"
#include "ui/grid/settings_props.h"

// A forward declaration is enough here, since the settings only hold pointers to the grid; code
// that calls into it needs the full header.
class TBaseGrid;

enum TAutoSizeRows { arAll, arNormal, arFixed, arVisible };
enum TColumnSizeLocation { clRegistry, clIniFile };

// Column width settings: stretching acts on the grid at once, while the QV_STORED values are kept
// here to be read.
class TColumnSize : public TPersistent {
public:
  explicit TColumnSize(TBaseGrid* AGrid) : grid_(AGrid) {}
  void Assign(const TPersistent* Source) override;
  QV_STORED(TAutoSizeRows, Rows, arAll)
  QV_STORED(bool, Save, false)
  QV_STORED(std::string, Key, "")
  QV_STORED(std::string, Section, "")
  QV_STORED(TColumnSizeLocation, Location, clRegistry)
  bool Stretch() const { return fStretch; }
  void SetStretch(bool Value);
  bool StretchAll() const { return fStretchAll; }
  void SetStretchAll(bool Value);
  QV_STORED(int, StretchColumn, -1)
  QV_STORED(bool, SynchWithGrid, false)
  QV_STORED(bool, SynchNormalCellsOnly, false)

private:
  void StretchNow();
  // Not owned, and may be null: StretchNow tests it before use.
  TBaseGrid* grid_;
  bool fStretch = false;
  bool fStretchAll = false;
};

// Two independent switches, both off by default; the class holds no grid pointer, so it cannot act
// on a change itself.
class TSizeWhileTyping : public TPersistent {
public:
  QV_STORED(bool, Height, false)
  QV_STORED(bool, Width, false)
};

// OLE drag and drop settings together with the state of the grid's registration as a drop target.
// Two of them, OleDropRTF and OleDropTarget, have written-out setters because the grid has to be
// told of the change.
class TDragDropSettings : public TPersistent {
public:
  explicit TDragDropSettings(TBaseGrid* AGrid) : grid_(AGrid) {}
  void Assign(const TPersistent* Source) override;
  bool OleDropRTF() const { return fOleDropRTF; }
  void SetOleDropRTF(bool Value);
  QV_STORED(bool, OleAcceptText, true)
  QV_STORED(bool, OleEntireRows, false)
  QV_STORED(bool, OleDropSource, false)
  QV_STORED(bool, OleRemoveRows, false)
  QV_STORED(bool, OleAcceptFiles, true)
  QV_STORED(bool, OleAcceptURLs, true)
  bool OleDropTarget() const { return fOleDropTarget; }
  void SetOleDropTarget(bool Value);
  QV_STORED(bool, OleInsertRows, false)
  QV_STORED(bool, OleAppendRows, false)
  QV_STORED(bool, OleCopyAlways, false)
  QV_STORED(bool, OleColumnDragDrop, false)
  QV_STORED(bool, OleColumnReorder, false)
  QV_STORED(bool, OleColumnsOnly, false)
  QV_STORED(bool, ShowCells, true)
  QV_STORED(bool, OleColumnPicker, false)
  // The start row and offset of a running drag.
  int DragStartRow = -1;
  // Public like DragStartRow, and working data rather than a setting: Assign leaves both alone.
  int DragOffset = 0;
  bool DropTargetRegistered() const { return registered_; }
  // Registers the grid's drop target again for a new window (revoked first when it was).
  void RegisterAgain();

private:
  // Not owned; a null grid makes the setters store their value and do nothing more.
  TBaseGrid* grid_;
  bool fOleDropRTF = false;
  bool fOleDropTarget = false;
  // What the last registration returned, not what was asked for: in the designer fOleDropTarget
  // can be true while this stays false. It decides whether there is anything to revoke.
  bool registered_ = false;
};

// Plain values without a change notice, so a reader has to fetch them when a drag needs them.
class TDragScrollDelays : public TPersistent {
public:
  void Assign(const TPersistent* Source) override;
  QV_STORED(int, InitialDelay, 1000)
  QV_STORED(int, RepeatDelay, 250)
};

class TDragScrollMargins : public TPersistent {
public:
  void Assign(const TPersistent* Source) override;
  QV_STORED(int, TopMargin, 50)
  QV_STORED(int, BottomMargin, 50)
  QV_STORED(int, LeftMargin, 50)
  QV_STORED(int, RightMargin, 50)
};

// Groups the switch for scrolling while dragging with its delays and margins. Both parts are held
// by value and live exactly as long as this object.
class TDragScrollOptions : public TPersistent {
public:
  void Assign(const TPersistent* Source) override;
  QV_STORED(bool, Active, false)
  TDragScrollDelays& Delays() { return delays_; }
  // Copies the values in; the caller keeps its own object.
  void SetDelays(const TDragScrollDelays& Value) { delays_.Assign(&Value); }
  TDragScrollMargins& Margins() { return margins_; }
  void SetMargins(const TDragScrollMargins& Value) { margins_.Assign(&Value); }

private:
  TDragScrollDelays delays_;
  TDragScrollMargins margins_;
};

// Balloon hint settings. A change of Enable is announced through OnEnableChange, which lets the
// owner react to it.
class TBalloonSettings : public TPersistent {
public:
  void Assign(const TPersistent* Source) override;
  // Belongs to the listener of this object and is not copied by Assign.
  TNotifyEvent OnEnableChange;
  QV_STORED(TColor, BackgroundColor, clNone)
  QV_STORED(TColor, TextColor, clNone)
  QV_STORED(int, ReshowDelay, -1)
  QV_STORED(int, InitialDelay, -1)
  QV_STORED(int, AutoHideDelay, -1)
  QV_STORED(std::uint8_t, Transparency, 0)
  bool Enable() const { return fEnable; }
  void SetEnable(bool Value) {
    // An equal value ends here, so the handler runs on real switches only: setting true twice
    // calls it once.
    if (fEnable == Value) return;
    fEnable = Value;
    // Called after the field is written, so a handler that reads Enable() gets the new value.
    if (OnEnableChange) OnEnableChange(this);
  }
  QV_STORED(bool, ShowCell, true)
  // Whether the owner's balloon window exists (neither stored nor copied).
  bool Initialized() const { return initialized_; }
  void SetInitialized(bool Value) { initialized_ = Value; }

private:
  bool fEnable = false;
  bool initialized_ = false;
};

// The mark of modified rows: whether it is shown and in which colour.
class TShowModified : public TPersistent {
public:
  void Assign(const TPersistent* Source) override;
  // May be empty, which Changed allows for; Assign does not carry it over to the target.
  TNotifyEvent OnChange;
  QV_STORED(bool, Enabled, false)
  QV_NOTIFY(TColor, Color, clYellow)

protected:
  void Changed() {
    if (OnChange) OnChange(this);
  }
};

// One button of the hover set. It owns its picture and reports changes to the collection it sits
// in.
class THoverButtonsCollectionItem : public TCollectionItem {
public:
  explicit THoverButtonsCollectionItem(TCollection* ACollection);
  ~THoverButtonsCollectionItem() override;
  void Assign(const TPersistent* Source) override;
  QV_NOTIFY_CHANGED(bool, Enabled, true)
  QV_NOTIFY_CHANGED(std::string, Hint, "")
  TPicture& Picture() { return *picture_; }
  void SetPicture(const TPicture& Value);
  QV_NOTIFY_CHANGED(std::string, Caption, "")
  QV_STORED(int, Tag, 0)
  QV_NOTIFY_CHANGED(int, ImageIndex, -1)
  QV_NOTIFY_CHANGED(bool, Flat, false)
  QV_STORED(int, Width, 0)

protected:
  // Hides the base class's Changed(bool), so code in this class can report a change without an
  // argument.
  void Changed();

private:
  // Created in the constructor and only assigned into afterwards, so Picture() can dereference it
  // without a test.
  std::unique_ptr<TPicture> picture_;
};

// The list of hover buttons, typed so that callers need no casts.
class THoverButtonsCollection : public TOwnedCollection {
public:
  explicit THoverButtonsCollection(TPersistent* AOwner);
  THoverButtonsCollectionItem* Items(int Index) const;
  THoverButtonsCollectionItem* Add();
  // Set by every change of an item: the grid rebuilds its buttons before it shows them again.
  bool Updated = false;

protected:
  // Only raises Updated; no method of this class lowers it, so whoever rebuilds the buttons has to
  // clear it.
  void Update(TCollectionItem* Item) override;
};

enum THoverButtonPosition {
  hbLeftFromColumnLeft, hbRightFromColumnLeft, hbLeftFromColumnRight, hbRightFromColumnRight,
};
enum THoverRows { hrAll, hrNormal };

// Settings of the buttons shown over a hovered row. The collection is owned here and has this
// object as its owner, which leads on to the grid through GetOwner.
class THoverButtons : public TPersistent {
public:
  explicit THoverButtons(TBaseGrid* AGrid);
  ~THoverButtons() override;
  void Assign(const TPersistent* Source) override;
  TBaseGrid* GetOwner() const { return grid_; }
  QV_STORED(bool, Enabled, false)
  QV_STORED(int, Column, 0)
  QV_STORED(THoverButtonPosition, Position, hbLeftFromColumnLeft)
  THoverButtonsCollection& Buttons() { return *buttons_; }
  // Replaces the contents, not the collection, so a reference from Buttons() stays valid.
  void SetButtons(const THoverButtonsCollection& Value) { buttons_->Assign(&Value); }
  QV_STORED(THoverRows, Rows, hrNormal)
  QV_STORED(bool, MoveActiveRow, true)

private:
  // Not owned: the grid has to outlive any use made of this pointer.
  TBaseGrid* grid_;
  std::unique_ptr<THoverButtonsCollection> buttons_;
};
