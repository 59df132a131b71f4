// The grid's selection looks: each writer stores a new value and repaints; the same value changes
// nothing.
#include <algorithm>

#include "ui/grid/grid_parts.h"
#include "ui/grid/string_grid.h"

namespace {

// T is deduced from both Field and Value, so the field must have exactly the type of the value
// passed. Field refers to a member of Grid itself, and writing that member directly would skip the
// repaint.
template <typename T>
void StoreAndRepaint(TQvStringGrid& Grid, T& Field, T Value) {
  if (Field == Value) return;
  Field = Value;
  Grid.Invalidate();
}

}  // namespace

void TQvStringGrid::SetSelectionColor(TColor Value) { StoreAndRepaint(*this, SelectionColor, Value); }
void TQvStringGrid::SetSelectionColorTo(TColor Value) { StoreAndRepaint(*this, SelectionColorTo, Value); }
void TQvStringGrid::SetSelectionMirrorColor(TColor Value) { StoreAndRepaint(*this, SelectionMirrorColor, Value); }
void TQvStringGrid::SetSelectionMirrorColorTo(TColor Value) { StoreAndRepaint(*this, SelectionMirrorColorTo, Value); }
void TQvStringGrid::SetSelectionTextColor(TColor Value) { StoreAndRepaint(*this, SelectionTextColor, Value); }
void TQvStringGrid::SetSelectionColorMixer(bool Value) { StoreAndRepaint(*this, SelectionColorMixer, Value); }
void TQvStringGrid::SetSelectionRectangle(bool Value) { StoreAndRepaint(*this, SelectionRectangle, Value); }
void TQvStringGrid::SetSelectionResizer(bool Value) { StoreAndRepaint(*this, SelectionResizer, Value); }

// The clamp keeps what is stored within 0..100: 150 is stored as 100 and -5 as 0.
void TQvStringGrid::SetSelectionColorMixerFactor(int Value) {
  if (Value == selectionColorMixerFactor_) return;
  selectionColorMixerFactor_ = std::clamp(Value, 0, 100);
  Invalidate();
}

// ==== the fixed-cell editors' change relays

void TQvStringGrid::FixedEditChange(TGridTransEdit& Edit) {
  // With no handler assigned the change goes unreported; calling an empty handler would fail.
  if (OnEditChange) OnEditChange(this, Edit.Col(), Edit.Row(), Edit.Text());
}

void TQvStringGrid::FixedComboChange(TGridTransCombo& Combo) {
  const int index = Combo.ItemIndex();
  // A negative index means no item is chosen. The handler then gets that index with an empty text,
  // and the item list is not read.
  if (OnComboChange) OnComboChange(this, Combo.Col(), Combo.Row(), index, index >= 0 ? Combo.Items().Strings(index) : "");
}
