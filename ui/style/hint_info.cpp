/*
 * Copies one hint's content into another, leaving the target untouched when the source is null,
 * foreign or itself.
 */
#include "ui/style/hint_info.h"

void TQvHintInfo::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TQvHintInfo*>(Source);
  if (s == nullptr || s == this) return;
  title_ = s->title_;
  notes_.Assign(&s->notes_);
  showHelp_ = s->showHelp_;
  picture_.Assign(&s->picture_);
  WideTitle = s->WideTitle;
  WideNotes = s->WideNotes;
}
