/*
 * Copies the grid's interaction settings from one object to another and passes the ones that need
 * action on to the grid. The column and drop setters reach the grid through IGridSettingsHost, an
 * interface found by a cast at each use, so a setting can be stored even where no host answers.
 * Each Assign first casts its source and leaves the target untouched when the type does not match
 * or the source is null. Hover buttons report upwards instead: an item tells its collection, which
 * raises a flag for the grid to read.
 */
#include "ui/grid/interaction_settings.h"

#include "ui/grid/base_grid.h"
#include "ui/grid/grid_settings_host.h"

namespace {
// Gives null both for a null grid and for a grid that does not implement the interface, so callers
// test the result before use.
IGridSettingsHost* HostOf(TBaseGrid* Grid) { return dynamic_cast<IGridSettingsHost*>(Grid); }
}  // namespace

// --- column sizing

void TColumnSize::StretchNow() {
  // Without a parent nothing is stretched now, but the setters have stored their flag by then.
  if (grid_ && grid_->Parent())
    if (IGridSettingsHost* h = HostOf(grid_)) h->StretchColumns();
}

void TColumnSize::SetStretch(bool Value) {
  // There is no test for an equal value, so setting true again stretches the columns once more.
  fStretch = Value;
  StretchNow();
}

void TColumnSize::SetStretchAll(bool Value) {
  if (fStretchAll == Value) return;
  // Stretching all columns replaces the choice of a single one. The index is cleared before
  // StretchNow, so the host already sees -1; switching StretchAll off does not bring the old index
  // back.
  if (Value) fStretchColumn = -1;
  fStretchAll = Value;
  StretchNow();
}

void TColumnSize::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TColumnSize*>(Source);
  if (!src) return;
  QV_COPY(Rows);
  QV_COPY(Save);
  QV_COPY(Key);
  QV_COPY(Section);
  QV_COPY(Location);
  QV_COPY(Stretch);
  QV_COPY(StretchColumn);
  QV_COPY(SynchWithGrid);
  QV_COPY(SynchNormalCellsOnly);
}

// --- drag and drop

void TDragDropSettings::SetOleDropRTF(bool Value) {
  fOleDropRTF = Value;
  if (IGridSettingsHost* h = HostOf(grid_)) h->SetRichTextDrop(Value);
}

void TDragDropSettings::SetOleDropTarget(bool Value) {
  if (fOleDropTarget == Value) return;
  // The wish is stored before the host is consulted, so it survives in the designer or without a
  // host, where no registration takes place.
  fOleDropTarget = Value;
  IGridSettingsHost* h = HostOf(grid_);
  if (!h || h->SettingsDesigning()) return;
  if (Value) {
    // Keeps the host's answer: after a failed registration registered_ is false, and switching the
    // setting off later revokes nothing.
    registered_ = h->RegisterDropTarget();
  } else if (registered_) {
    h->RevokeDropTarget();
    registered_ = false;
  }
}

void TDragDropSettings::RegisterAgain() {
  IGridSettingsHost* h = HostOf(grid_);
  if (!fOleDropTarget || !h || h->SettingsDesigning()) return;
  // Revoking first keeps registrations and revocations paired; the new answer then replaces the
  // old one.
  if (registered_) h->RevokeDropTarget();
  registered_ = h->RegisterDropTarget();
}

void TDragDropSettings::Assign(const TPersistent* Source) {
  // The drag in progress (DragStartRow, DragOffset) and registered_ are not copied, as they
  // describe this grid's own state.
  const auto* src = dynamic_cast<const TDragDropSettings*>(Source);
  if (!src) return;
  QV_COPY(OleDropRTF);
  QV_COPY(OleAcceptText);
  QV_COPY(OleEntireRows);
  QV_COPY(OleDropSource);
  QV_COPY(OleRemoveRows);
  QV_COPY(OleAcceptFiles);
  QV_COPY(OleAcceptURLs);
  QV_COPY(OleDropTarget);
  QV_COPY(OleInsertRows);
  QV_COPY(OleAppendRows);
  QV_COPY(OleCopyAlways);
  QV_COPY(OleColumnDragDrop);
  QV_COPY(OleColumnReorder);
  QV_COPY(OleColumnsOnly);
  QV_COPY(ShowCells);
  QV_COPY(OleColumnPicker);
}

// --- scrolling while dragging

void TDragScrollDelays::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TDragScrollDelays*>(Source);
  if (!src) return;
  QV_COPY(InitialDelay);
  QV_COPY(RepeatDelay);
}

void TDragScrollMargins::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TDragScrollMargins*>(Source);
  if (!src) return;
  QV_COPY(TopMargin);
  QV_COPY(BottomMargin);
  QV_COPY(LeftMargin);
  QV_COPY(RightMargin);
}

void TDragScrollOptions::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TDragScrollOptions*>(Source);
  if (!src) return;
  QV_COPY(Active);
  // The nested objects are copied by content, so references handed out by Delays() and Margins()
  // stay valid.
  delays_.Assign(&src->delays_);
  margins_.Assign(&src->margins_);
}

// --- balloon and modified mark

void TBalloonSettings::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TBalloonSettings*>(Source);
  if (!src) return;
  QV_COPY(BackgroundColor);
  QV_COPY(TextColor);
  QV_COPY(ReshowDelay);
  QV_COPY(InitialDelay);
  QV_COPY(AutoHideDelay);
  QV_COPY(Enable);
  QV_COPY(ShowCell);
}

void TShowModified::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TShowModified*>(Source);
  if (!src) return;
  QV_COPY(Color);
  QV_COPY(Enabled);
}

// --- hover buttons

THoverButtonsCollectionItem::THoverButtonsCollectionItem(TCollection* ACollection)
    : TCollectionItem(ACollection), picture_(std::make_unique<TPicture>()) {}

THoverButtonsCollectionItem::~THoverButtonsCollectionItem() = default;

// False stands for a change of this one item rather than of the whole collection.
void THoverButtonsCollectionItem::Changed() { TCollectionItem::Changed(false); }

void THoverButtonsCollectionItem::SetPicture(const TPicture& Value) {
  picture_->Assign(Value);
  Changed();
}

void THoverButtonsCollectionItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const THoverButtonsCollectionItem*>(Source);
  if (!src) return;
  QV_COPY(Tag);
  QV_COPY(Flat);
  QV_COPY(Enabled);
  QV_COPY(Caption);
  QV_COPY(Hint);
  picture_->Assign(*src->picture_);
  QV_COPY(Width);
}

// The factory makes every new item a THoverButtonsCollectionItem, which is what lets Items and Add
// use static_cast without a check.
THoverButtonsCollection::THoverButtonsCollection(TPersistent* AOwner)
    : TOwnedCollection(AOwner, [](TCollection* C) { return new THoverButtonsCollectionItem(C); }) {}

THoverButtonsCollectionItem* THoverButtonsCollection::Items(int Index) const {
  return static_cast<THoverButtonsCollectionItem*>(TOwnedCollection::Items(Index));
}

THoverButtonsCollectionItem* THoverButtonsCollection::Add() {
  return static_cast<THoverButtonsCollectionItem*>(TOwnedCollection::Add());
}

// The base runs first, then the flag is raised whichever item changed, or when Item is null.
void THoverButtonsCollection::Update(TCollectionItem* Item) {
  TOwnedCollection::Update(Item);
  Updated = true;
}

THoverButtons::THoverButtons(TBaseGrid* AGrid)
    : grid_(AGrid), buttons_(std::make_unique<THoverButtonsCollection>(this)) {}

THoverButtons::~THoverButtons() = default;

void THoverButtons::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const THoverButtons*>(Source);
  if (!src) return;
  QV_COPY(Enabled);
  QV_COPY(Column);
  QV_COPY(Position);
  // Copies the buttons into the existing collection, so buttons_ and its owner stay the same.
  buttons_->Assign(src->buttons_.get());
  QV_COPY(Rows);
  QV_COPY(MoveActiveRow);
}
