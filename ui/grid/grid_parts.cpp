#include "ui/grid/grid_parts.h"

#include <cmath>

#include "ui/grid/base_grid.h"
#include "ui/grid/string_grid.h"

TFloatingFooter::TFloatingFooter(TBaseGrid* AGrid) : TComponent(AGrid), grid_(AGrid) {}

void TFloatingFooter::Assign(const TFloatingFooter& Source) {
  CalculateHiddenRows = Source.CalculateHiddenRows;
  color_ = Source.color_;
  column_ = Source.column_;
  customTemplate_ = Source.customTemplate_;
  footerStyle_ = Source.footerStyle_;
  SetVisible(Source.visible_);
  SetShowHint(Source.showHint_);
}

bool TFloatingFooter::Designing() const { return grid_ && (grid_->ComponentState() & csDesigning) != 0; }

int TFloatingFooter::Height() const { return grid_ ? grid_->DefaultRowHeight() : 0; }

void TFloatingFooter::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  auto* grid = dynamic_cast<TQvStringGrid*>(grid_);
  if (!grid) return;
  if (TWinControl* panel = grid->FooterPanel()) {
    const int h = Value ? static_cast<int>(std::lround((Height() - 1) * grid->ScaleFactor)) : 0;
    panel->SetBounds(panel->Left(), panel->Top(), panel->Width(), h);
    panel->SetVisible(Value);
  }
  grid->SetFixedFooters(Value && footerStyle_ == fsFixedLastRow ? 1 : 0);
  if (!Designing()) {
    AdjustAddedRow();
    if (grid->FixedRows() > 0) grid->FixedRowAlways = true;
  }
  grid->SetFooterInLastRow(Value && footerStyle_ == fsFixedLastRow);
  grid->FloatingFooterVisibilityHook();
  grid->Invalidate();
}

void TFloatingFooter::SetFooterStyle(TFooterStyle Value) {
  footerStyle_ = Value;
  if (!grid_) return;
  // A shown footer that becomes the last row is a fixed footer row at once, as when it is shown.
  if (auto* grid = dynamic_cast<TQvStringGrid*>(grid_); grid && visible_)
    grid->SetFixedFooters(footerStyle_ == fsFixedLastRow ? 1 : 0);
  if (!Designing()) AdjustAddedRow();
  grid_->SetFooterInLastRow(visible_);
  grid_->Invalidate();
  RepaintPanel();
}

// The preview styles show the current row in the panel, so a row is added to lie under it; the
// last-row style shows a row of the grid's own, and a hidden footer needs none.
void TFloatingFooter::AdjustAddedRow() {
  const bool wanted = visible_ && footerStyle_ != fsFixedLastRow;
  if (wanted == rowAdded_) return;
  grid_->SetRowCount(grid_->RowCount() + (wanted ? 1 : -1));
  rowAdded_ = wanted;
}

void TFloatingFooter::SetColor(TColor Value) {
  if (color_ == Value) return;
  color_ = Value;
  RepaintPanel();
}

void TFloatingFooter::SetBorderColor(TColor Value) {
  if (borderColor_ == Value) return;
  borderColor_ = Value;
  RepaintPanel();
}

void TFloatingFooter::SetColumn(int Value) {
  if (column_ == Value) return;
  column_ = Value;
  RepaintPanel();
}

void TFloatingFooter::SetCustomTemplate(const std::string& Value) {
  if (customTemplate_ == Value) return;
  customTemplate_ = Value;
  RepaintPanel();
}

void TFloatingFooter::SetShowHint(bool Value) {
  // The panel reads it when it is asked for its hint.
  showHint_ = Value;
}

void TFloatingFooter::RepaintPanel() {
  auto* grid = dynamic_cast<TQvStringGrid*>(grid_);
  if (TWinControl* panel = grid ? grid->FooterPanel() : nullptr) panel->Invalidate();
}

void TQvStringGrid::ColorChanged() {
  TBaseGrid::ColorChanged();
  if (floatingFooter_ && floatingFooter_->Visible()) floatingFooter_->RepaintPanel();
}
