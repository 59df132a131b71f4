// The values a column offers in its filter drop-down: with automatic filter lists the check texts
// of a check-box column or the distinct trimmed texts of the column's data rows and hidden rows,
// sorted numbers first, after the clear or check-all entry; the column-filter event may change
// the list. An entry is a value, or a display text, a TAB and the condition it stands for. The
// header paints its filter glyph only where the list is not empty.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/strings.h"
#include "platform/base/sysutils.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/string_grid.h"
#include "ui/grid/string_grid_init.h"
#include "ui/html/control_tags.h"

namespace {

// The entry a cell text makes: empty cells match through two double quotes; with expressions a
// text holding a blank is matched as one quoted literal.
std::string FilterListEntry(const std::string& Text, bool Expression) {
  if (Text.empty()) return "\t\"\"";
  if (!Expression || Text.find(' ') == std::string::npos) return Text;
  std::string quoted = "\"";
  for (char c : Text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return Text + "\t" + quoted + "\"";
}

}  // namespace

int CompareFilterListItems(const std::string& A, const std::string& B) {
  double x = 0, y = 0;
  if (TryStrToFloat(A, x) && TryStrToFloat(B, y)) return x < y ? -1 : (x > y ? 1 : 0);
  return NaturalCompareStr(A, B);
}

bool TQvStringGrid::GetColumnFilterList(int ACol, bool StopAtFirst, bool WithHiddenRows) {
  if (restoringFilteredRows_) return true;
  TStringList& list = *filterValues_;
  list.Clear();
  list.SetCaseSensitive(FilterDropDown()->CaseSensitive());
  list.SetSorted(false);
  const bool autoList = FilterDropDownAuto() && ACol >= 0 && ACol < GetColCountWithHidden() &&
                        (ACol >= FixedCols() || FilterDropDownColumns == fdAll);
  if (autoList) {
    const int first = FixedRows(), last = RowCount() - FixedFooters() - 1;
    const bool checkColumn = DataServices().IsCheckBoxColumn(ACol) && !FilterDropDown()->TextChecked().empty() &&
                             !FilterDropDown()->TextUnChecked().empty();
    const bool expression = FilterDropDown()->Method() == fmExpression;
    if (checkColumn) {
      list.Add(FilterDropDown()->TextChecked());
      list.Add(FilterDropDown()->TextUnChecked());
    } else {
      TStringList seen;
      seen.SetCaseSensitive(false);
      seen.SetSorted(true);
      for (int r = first; r <= last; ++r) {
        if (IsNodeRow(r)) continue;
        const std::string text =
            Trim(FilterDropDown()->IgnoreHTML() ? GetPlainCellText(ACol, r) : GetCells(ACol, r));
        int at = 0;
        if (seen.Find(text, at)) continue;
        seen.Add(text);
        list.Add(FilterListEntry(text, expression));
        if (StopAtFirst) break;
      }
    }
    const bool addHidden = WithHiddenRows || (!checkColumn && (!FilterDropDownMultiCol ||
                                                               Filter()->HasColumnFilter(ACol) ||
                                                               HiddenRowCount() > 0));
    if (addHidden && !(StopAtFirst && list.Count() > 0)) {
      for (int i = 0; i < HiddenRowCount(); ++i) {
        const TGridItem& item = *HiddenRowItems()->Items(i);
        std::string text = item.CellText(ACol);
        if (OnGetDisplText) OnGetDisplText(this, ACol, item.Idx(), text);
        if (FilterDropDown()->IgnoreHTML()) text = StripHTML(text);
        const std::string entry = FilterListEntry(Trim(text), expression);
        if (list.IndexOf(entry) >= 0) continue;
        list.Add(entry);
        if (StopAtFirst) break;
      }
    }
    if (FilterDropDown()->Sorted()) {
      std::vector<std::string> entries;
      for (int i = 0; i < list.Count(); ++i) entries.push_back(list.Get(i));
      std::stable_sort(entries.begin(), entries.end(), [](const std::string& A, const std::string& B) {
        return CompareFilterListItems(A, B) < 0;
      });
      list.Clear();
      for (const std::string& e : entries) list.Add(e);
    }
    if (!FilterDropDownCheck && !FilterDropDownClear.empty()) list.Insert(0, FilterDropDownClear);
    if (FilterDropDownCheck && !FilterDropDownCheckUnCheckAll.empty())
      list.Insert(0, FilterDropDownCheckUnCheckAll);
  }
  if (OnGetColumnFilter) OnGetColumnFilter(this, ACol, &list);
  return list.Count() > 0;
}
