// The placement of a column's filter list below its header: the entries of the column's value
// list, checked where the column's filter holds them, sized to the texts or by the settings.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gui/grid/grid_scrollbars.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/drop_lists.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/string_grid.h"

namespace {

constexpr int kEdge = 2;  // the sunken edge of a list, each side

// The shown part of a value-list entry: what stands before its first TAB.
std::string ShownText(const std::string& Entry) { return Entry.substr(0, Entry.find('\t')); }

// The pieces of a filter condition split on "|".
std::vector<std::string> ConditionPieces(const std::string& Condition) {
  // Empty pieces are kept: "a||b" gives "a", "" and "b", and an empty condition gives one empty
  // piece.
  std::vector<std::string> pieces;
  std::size_t from = 0;
  for (;;) {
    const std::size_t bar = Condition.find('|', from);
    pieces.push_back(Condition.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  return pieces;
}

}  // namespace

// Brings the shown text into the form a condition uses, then looks for it among the pieces of the
// conditions set for this real column. Text is taken by value because it is rewritten on the way.
bool TQvStringGrid::FilterHoldsValue(int ARealCol, std::string Text) {
  const TFilterDropDown& fd = *FilterDropDown();
  // The list may show its own texts for checked and unchecked, while conditions hold CheckTrueText
  // and CheckFalseText. An empty setting is passed over, or an empty entry would be taken for a
  // check state.
  if (!fd.TextChecked().empty() && Text == fd.TextChecked()) Text = CheckTrueText;
  else if (!fd.TextUnChecked().empty() && Text == fd.TextUnChecked()) Text = CheckFalseText;
  // A text with a space is compared in quotes, so New York matches the piece "New York" with its
  // quotes. Pieces must match whole: the entry 5 is not found in the condition >5.
  if (Text.find(' ') != std::string::npos) Text = "\"" + Text + "\"";
  TFilter& filter = *Filter();
  for (int i = 0; i < filter.Count(); ++i) {
    const TFilterData& item = *filter.Items(i);
    if (item.Column() != ARealCol) continue;
    for (const std::string& piece : ConditionPieces(item.Condition()))
      if (piece == Text) return true;
  }
  return false;
}

void TQvStringGrid::ShowFilterDropDown(int ACol, int ARow) {
  TFilterDropDown& fd = *FilterDropDown();
  const bool check = FilterDropDownCheck;
  TListBox& list = check ? static_cast<TListBox&>(*filterCheckList_) : static_cast<TListBox&>(*filterList_);
  const int real = DisplToRealCol(ACol);
  const double s = GetScaleFactor();
  list.SetColor(fd.Color());
  list.Font().Assign(fd.Font());
  list.Font().SetHeight(static_cast<int>(std::nearbyint(fd.Font().Height() * s)));
  list.Items().Clear();
  // TextWidth measures with the canvas font, so the canvas borrows the list's font for the loop
  // and gets its own back afterwards.
  TFont kept;
  kept.Assign(Canvas().Font());
  Canvas().Font().Assign(list.Font());
  int need = 0;
  for (int i = 0; i < filterValues_->Count(); ++i) {
    const std::string text = ShownText(filterValues_->Get(i));
    list.Items().Add(text);
    if (check) {
      // The entry just added is the last one, hence Count() - 1. The check state comes from the
      // filter in force, so the list opens showing what is already filtered.
      filterCheckList_->SetChecked(list.Items().Count() - 1, FilterHoldsValue(real, text));
      need = std::max(need, Canvas().TextWidth(text) + 24);
    } else {
      need = std::max(need, Canvas().TextWidth(text) + 8);
    }
  }
  Canvas().Font().Assign(kept);
  // Only the plain list starts with a selected entry; the check list shows its state by the boxes.
  if (!check && list.Items().Count() > 0) list.SetItemIndex(0);
  PlaceFilterDropDown(list, ACol, ARow, need);
}

void TQvStringGrid::PlaceFilterDropDown(TListBox& List, int ACol, int ARow, int Need) {
  TFilterDropDown& fd = *FilterDropDown();
  int width = fd.Width(), height = fd.Height();
  // The configured width and height hold unless the list sizes itself.
  if (fd.AutoSize()) {
    int available = Height() - RowHeights(0);
    // Some columns are out of view here, so room is left for the horizontal scroll bar.
    if (VisibleColCount() + FixedCols() < ColCount()) available -= ScrollBarExtent();
    // Ten items of 16 pixels want 164 with both edges. If 120 are available, the list gets 120 and
    // Need grows by the width of the scroll bar it then shows.
    const int wanted = List.Items().Count() * List.ItemHeight() + 2 * kEdge;
    height = std::min(available, wanted);
    if (wanted > available) Need += ScrollBarExtent();
    width = Need + 2 * kEdge;
  }
  const TRect cell = CellRect(ACol, ARow);
  const TRect header = CellRect(ACol, 0);
  int left = UseRightToLeftAlignment() ? cell.Left : cell.Right - 16;
  // The column's width overrides both the configured and the automatic width.
  if (FilterDropDown()->ColumnWidth()) {
    left = cell.Left;
    width = cell.Right - cell.Left;
  }
  const int top = header.Top + 16;
  bool allow = true;
  // The handler is asked before the list is touched. On a refusal both lists lose their column and
  // nothing is shown.
  DoFilterShow(DisplToRealCol(ACol), allow);
  if (!allow) {
    filterList_->Column = -1;
    filterCheckList_->Column = -1;
    return;
  }
  // A list that would pass the grid's right edge is moved to end at the header's right edge, but
  // not beyond the grid's left edge.
  if (left + width > Width()) left = std::max(0, header.Right - width);
  List.SetParent(this);
  List.SetBounds(left, top, width, height);
  List.Show();
  List.BringToFront();
  if (List.CanFocus()) List.SetFocus();
}
