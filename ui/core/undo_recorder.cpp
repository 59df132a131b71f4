/*
 * Appends cell changes and sequence markers to one collection in the order they are reported, and
 * follows the lifetime of the linked grid. After each append level_ is set to the number of
 * entries, markers included. Only recording a change trims the collection, so markers can carry it
 * past the limit until the next change.
 */
#include "ui/core/undo_recorder.h"

#include "ui/core/component_link.h"

void TUndoRedoItem::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TUndoRedoItem*>(Source);
  // A source of another type is ignored and the item keeps its values.
  if (!src) return;
  row_ = src->row_;
  col_ = src->col_;
  value_ = src->value_;
  origValue_ = src->origValue_;
  start_ = src->start_;
  stop_ = src->stop_;
}

TUndoRedoCollection::TUndoRedoCollection()
    : TCollection([](TCollection* owner) { return new TUndoRedoItem(owner); }) {}

TQvGridUndoRedo::TQvGridUndoRedo(TComponent* AOwner) : TComponent(AOwner) {}

// The free notification of ~TComponent tells the grid, which drops its link to the recorder;
// unlinking here first would cut that notice off.
TQvGridUndoRedo::~TQvGridUndoRedo() = default;

void TQvGridUndoRedo::SetGrid(TComponent* Value) { LinkComponent(this, grid_, Value); }

void TQvGridUndoRedo::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Lets go of grid_ when the grid is the component being removed, so the pointer does not outlive
  // it.
  Unlinked(grid_, AComponent, Operation);
}

void TQvGridUndoRedo::AddChange(int Col, int Row, const std::string& OrigValue, const std::string& Value) {
  // Makes room before adding: with a limit of 3 and three entries, one is deleted and the new one
  // brings the count back to 3. The loop also removes any excess left by markers or a lowered
  // limit.
  if (maxLevel_ > 0)
    while (items_.Count() >= maxLevel_) items_.Delete(0);
  TUndoRedoItem* item = items_.Add();
  item->SetCol(Col);
  item->SetRow(Row);
  item->SetValue(Value);
  item->SetOrigValue(OrigValue);
  level_ = items_.Count();
}

void TQvGridUndoRedo::AddMarker(bool Start) {
  TUndoRedoItem* item = items_.Add();
  // Real cells have no column or row of -1, which sets markers apart from changes.
  item->SetCol(-1);
  item->SetRow(-1);
  item->SetSequenceStart(Start);
  item->SetSequenceStop(!Start);
  level_ = items_.Count();
}

void TQvGridUndoRedo::StartSequence() { AddMarker(true); }
void TQvGridUndoRedo::StopSequence() { AddMarker(false); }
