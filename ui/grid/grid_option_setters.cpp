// Writers of the grid's look and editing options and of its settings objects: a new value is
// stored and shown; the settings writers copy the given settings into the grid's own.
#include "ui/grid/data_settings.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/style/hint_info.h"

void TQvStringGrid::SetFlat(bool Value) {
  flat_ = Value;
  if (!HasState(csLoading)) Invalidate();
}

void TQvStringGrid::SetShowSelection(bool Value) {
  if (Value == showSelection_) return;
  showSelection_ = Value;
  Invalidate();
}

void TQvStringGrid::SetMaxEditLength(int Value) {
  maxEditLength_ = Value;
  if (TInplaceEdit* editor = InplaceEditor()) editor->SetMaxLength(Value > 0 ? Value : 0);
}

void TQvStringGrid::SetVAlignment(TVAlignment Value) {
  vAlignment_ = Value;
  if (UpdateCount == 0) Invalidate();
}

void TQvStringGrid::SetFilterDropDownAuto(bool Value) {
  filterDropDownAuto_ = Value;
  if (Value) FixedRowAlways = true;
  else FilterValues()->Clear();
}

void TQvStringGrid::SetAutoColor(const TAutoColor& Value) { AutoColor()->Assign(&Value); }
void TQvStringGrid::SetSortSettings(const TSortSettings& Value) { SortSettings()->Assign(&Value); }
void TQvStringGrid::SetDragScrollOptions(const TDragScrollOptions& Value) { DragScrollOptions()->Assign(&Value); }
void TQvStringGrid::SetOfficeHint(const TQvHintInfo& Value) { OfficeHint()->Assign(&Value); }
void TQvStringGrid::SetFilterEdit(const TFilterEdit& Value) { FilterEdit()->Assign(&Value); }
