/*
 * Scope guard that hides a grid's floating footer when it is made and shows it again when it is
 * destroyed. A row that the footer added to the grid is first lifted into this object, texts and
 * object pointers by real column, and is written into the grid's last row at the end.
 */
#include "ui/grid/data/footer_parked.h"

#include <algorithm>

#include "ui/grid/grid_parts.h"
#include "ui/grid/string_grid.h"

TFooterParked::TFooterParked(TQvStringGrid& Grid, bool KeepPreview)
    : g_(Grid), visible_(Grid.FloatingFooter()->Visible()), footers_(Grid.FixedFooters()),
      parked_(visible_ && !(KeepPreview && Grid.FloatingFooter()->FooterStyle() != fsFixedLastRow)) {
  if (!parked_) return;
  if (g_.FloatingFooter()->RowAdded() && g_.RowCount() > 0) TakeAddedRow();
  g_.FloatingFooter()->SetVisible(false);
}

TFooterParked::~TFooterParked() {
  if (parked_) {
    g_.FloatingFooter()->SetVisible(true);
    if (rowTaken_) PutAddedRowBack();
  }
  if (g_.FixedFooters() != footers_) g_.SetFixedFooters(footers_);
}

// The row under the panel, every real column: its texts, and its objects taken out of the cells
// so that the row's removal frees none of them.
void TFooterParked::TakeAddedRow() {
  const int row = g_.RowCount() - 1;
  for (int c = 0; c < g_.GetAllColCount(); ++c) {
    texts_.push_back(g_.GetPlainCell(c, row));
    objects_.push_back(g_.Objects(c, row));
    g_.SetObjects(c, row, nullptr);
  }
  rowTaken_ = true;
}

void TFooterParked::PutAddedRowBack() {
  const int row = g_.RowCount() - 1;
  if (row < 0) return;
  const int cols = std::min(g_.GetAllColCount(), static_cast<int>(texts_.size()));
  for (int c = 0; c < cols; ++c) {
    g_.SetPlainCell(c, row, texts_[std::size_t(c)]);
    TObject* object = objects_[std::size_t(c)];
    if (!object) continue;
    // The cell's present properties are freed before the kept object goes in. OwnerRow is set anew
    // because the scope may have changed the number of rows.
    g_.FreeCellProperties(c, row);
    g_.SetObjects(c, row, object);
    if (auto* p = AsCellProperties(object)) p->OwnerRow = row;
  }
  g_.RepaintFooterPanel();
}
