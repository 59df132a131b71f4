// The values a column offers for filtering: what the column-filter event gives, else with
// automatic filter lists the check texts of a check-box column or the distinct texts of the
// column's normal and hidden rows. The header paints its filter glyph only where there are any.
#include "platform/base/strings.h"
#include "platform/base/sysutils.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/string_grid.h"

bool TQvStringGrid::GetColumnFilterList(int ACol, bool StopAtFirst, bool /*Refresh*/) {
  TStringList& list = *filterValues_;
  list.Clear();
  if (OnGetColumnFilter) OnGetColumnFilter(this, ACol, &list);
  if (list.Count() > 0 || !FilterDropDownAuto || ACol < 0 || ACol >= GetColCountWithHidden()) return list.Count() > 0;
  const int first = FixedRows(), last = RowCount() - FixedFooters() - 1;
  switch (first <= last ? GetCellType(ACol, first) : ctEmpty) {
    case ctCheckBox: case ctDataCheckBox: case ctVirtCheckBox: case ctRowCheckBox: case ctTriStateCheckBox:
      for (const std::string& t : {FilterDropDown()->TextChecked(), FilterDropDown()->TextUnChecked()})
        if (!t.empty()) list.Add(t);
      return list.Count() > 0;
    default:
      break;
  }
  const bool quote = FilterDropDown()->Method() == fmExpression;
  auto add = [&](const std::string& Text) {
    std::string t = Trim(Text);
    if (t.empty()) return false;
    if (quote && t.find(' ') != std::string::npos) t = "\"" + t + "\"";
    list.Add(t);
    return StopAtFirst;
  };
  for (int r = first; r <= last; ++r)
    if (add(GetCells(ACol, r))) return true;
  for (int i = 0; i < HiddenRowCount(); ++i) {
    const TStrings& items = HiddenRowItems()->Items(i)->Items();
    if (ACol < items.Count() && add(items.Get(ACol))) return true;
  }
  return list.Count() > 0;
}
