// Filtering: conditions combined by their operations take failing rows out of the grid or give
// them height 0; levels stack for the narrow-down and come off again; the filter drop-down lists
// offer the column's values and a pick matches literally.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "data_grid.h"
#include "platform/base/sysutils.h"
#include "ui/core/cell_text.h"
#include "ui/core/filter_match.h"
#include "ui/core/int_list.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/drop_lists.h"
#include "ui/grid/grid_support.h"

using TextList = std::vector<std::string>;

namespace {

// One fixed row, then apple, banana, cherry, 10, 25 and an empty cell in column 1; column 2
// alternates x and y.
struct FilterGrid : DataGrid {
  FilterGrid() : DataGrid(7, 3) {
    const char* names[] = {"head", "apple", "banana", "cherry", "10", "25", ""};
    for (int r = 0; r < 7; ++r) {
      g().SetCells(1, r, names[r]);
      g().SetCells(2, r, r == 0 ? "h" : (r % 2 ? "x" : "y"));
      g().SetRowHeights(r, 20 + r);
    }
    g().SetFixedRows(1);
  }
  TFilterData* Add(int Col, const std::string& Condition, TFilterOperation Op = foNONE,
                   TFilterMethod Method = fmExpression) {
    TFilterData* f = g().Filter()->Add();
    f->SetColumn(Col);
    f->SetCondition(Condition);
    f->Operation = Op;
    f->Method = Method;
    return f;
  }
  TextList Shown() {
    TextList v;
    for (int r = 1; r < g().RowCount(); ++r)
      if (g().RowHeights(r) > 0) v.push_back(g().GetPlainCell(1, r));
    return v;
  }
};

const TextList kAll = {"apple", "banana", "cherry", "10", "25", ""};

struct FilterCase {
  const char* name;
  std::vector<std::tuple<int, std::string, TFilterOperation, TFilterMethod>> conditions;
  TextList shown;
};

TEST(GridFilter, ConditionsAndOperationsDecideTheShownRowsWhetherHiddenOrSuppressed) {
  const std::vector<FilterCase> cases = {
      {"wildcard", {{1, "a*", foNONE, fmExpression}}, {"apple"}},
      {"numeric range", {{1, ">=10&<20", foNONE, fmExpression}}, {"10"}},
      {"or", {{1, "a*", foNONE, fmExpression}, {2, "y", foOR, fmExpression}}, {"apple", "banana", "10", ""}},
      {"and", {{1, "*a*", foNONE, fmExpression}, {2, "y", foAND, fmExpression}}, {"banana"}},
      {"xor", {{1, "*a*", foNONE, fmExpression}, {2, "x", foXOR, fmExpression}}, {"banana", "cherry", "25"}},
      {"short stops", {{1, "b*", foSHORT, fmExpression}, {2, "x", foOR, fmExpression}}, {"banana"}},
      {"literal list", {{1, "apple|10", foNONE, fmLiteral}}, {"apple", "10"}},
      {"literal is exact", {{1, "app", foNONE, fmLiteral}}, {}},
      {"literal empty", {{1, "\"\"", foNONE, fmLiteral}}, {""}},
      {"negation", {{1, "!*e*", foNONE, fmExpression}}, {"banana", "10", "25", ""}},
  };
  for (TGridFilterType type : {ftHide, ftSuppress}) {
    for (const FilterCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (type == ftHide ? " hide" : " suppress"));
      FilterGrid grid;
      grid.g().FilterType = type;
      for (const auto& [col, cond, op, method] : c.conditions) grid.Add(col, cond, op, method);
      grid.data().SetFilterActive(true);
      EXPECT_TRUE(grid.g().FilterActive);
      // A grid without fixed rows would keep one; with a fixed row everything may go.
      EXPECT_EQ(grid.Shown(), c.shown);
      EXPECT_EQ(grid.g().RowCount(), type == ftHide ? 1 + static_cast<int>(c.shown.size()) : 7);
      grid.data().SetFilterActive(false);
      EXPECT_EQ(grid.Shown(), kAll);
      EXPECT_EQ(grid.g().RowCount(), 7);
      for (int r = 0; r < 7; ++r) EXPECT_EQ(grid.g().RowHeights(r), 20 + r) << r;
      EXPECT_EQ(grid.g().GetPlainCell(2, 4), "y");
    }
  }
}

// A plain cell is matched on its stored characters; the answers are those of the text read and
// trimmed first, as a column read through the calculated texts gets them.
TEST(GridFilter, PlainCellsMatchTheirTrimmedTextsAsTheReadTextsDo) {
  const std::vector<std::string> texts = {" Apple\t", "\r\nbanana ", "cherry", "APPLE PIE", "",
                                          EncodeWideCellText(u"pineapple")};
  struct Case {
    const char* condition;
    bool caseSensitive;
    std::vector<int> shown;  // indexes into texts
  };
  const std::vector<Case> cases = {
      {"*apple*", false, {0, 3, 5}}, {"apple", false, {0}},     {"*apple*", true, {5}},
      {"banana", true, {1}},         {"*an*|ch*", false, {1, 2}}, {"!*e*", false, {1, 4}},
  };
  for (const Case& c : cases) {
    for (TFilterCells data : {fcNormal, fcCalculated}) {
      SCOPED_TRACE(std::string(c.condition) + (data == fcNormal ? " stored" : " read"));
      DataGrid grid(static_cast<int>(texts.size()) + 1, 2);
      grid.g().SetFixedRows(1);
      for (std::size_t i = 0; i < texts.size(); ++i) {
        grid.g().SetPlainCell(0, static_cast<int>(i) + 1, std::to_string(i));
        grid.g().SetPlainCell(1, static_cast<int>(i) + 1, texts[i]);
      }
      TFilterData* f = grid.g().Filter()->Add();
      f->SetColumn(1);
      f->SetCondition(c.condition);
      f->CaseSensitive = c.caseSensitive;
      f->Data = data;
      grid.data().SetFilterActive(true);
      std::vector<int> shown;
      for (int r = 1; r < grid.g().RowCount(); ++r) shown.push_back(std::stoi(grid.g().GetPlainCell(0, r)));
      EXPECT_EQ(shown, c.shown);
    }
  }
}

TEST(GridFilter, DisabledConditionsPrefixesAndTheCustomHookJoinIn) {
  FilterGrid grid;
  grid.g().SetCells(1, 4, "EUR 10");
  TFilterData* f = grid.Add(1, "10");
  f->Prefix = "EUR ";
  grid.Add(2, "nothing matches", foAND)->Enabled = false;
  int asked = 0;
  grid.g().OnCustomFilter = [&](TObject*, int ARow, bool& Accept) {
    ++asked;
    if (ARow == 6) Accept = true;
  };
  EXPECT_TRUE(grid.data().MatchFilter(4));
  EXPECT_FALSE(grid.data().MatchFilter(1));
  grid.data().SetFilterActive(true);
  EXPECT_EQ(grid.Shown(), (TextList{"EUR 10", ""}));
  EXPECT_GT(asked, 6);
}

TEST(GridFilter, NarrowDownAddsALevelPerCharacterAndTakesThemOffAgain) {
  DataGrid grid(7, 3);
  const char* names[] = {"head", "abc", "abx", "axx", "zzz", "ABCD", "b"};
  for (int r = 0; r < 7; ++r) grid.g().SetCells(1, r, names[r]);
  grid.g().SetFixedRows(1);
  auto shown = [&] {
    TextList v;
    for (int r = 1; r < grid.g().RowCount(); ++r) v.push_back(grid.g().GetPlainCell(1, r));
    return v;
  };
  grid.data().NarrowDown("a", 1);
  EXPECT_EQ(shown(), (TextList{"abc", "abx", "axx", "ABCD"}));
  grid.data().NarrowDown("ab", 1);
  EXPECT_EQ(shown(), (TextList{"abc", "abx", "ABCD"}));
  grid.data().NarrowDown("abc", 1);
  EXPECT_EQ(shown(), (TextList{"abc", "ABCD"}));
  EXPECT_EQ(grid.data().FilterLevels(), 3);
  EXPECT_TRUE(grid.g().NarrowDownActive);
  // Backspace takes one level off, and its conditions are those of the level below again.
  grid.data().NarrowDown("ab", 1);
  EXPECT_EQ(shown(), (TextList{"abc", "abx", "ABCD"}));
  EXPECT_EQ(grid.data().FilterLevels(), 2);
  ASSERT_EQ(grid.g().Filter()->Count(), 1);
  EXPECT_EQ(grid.g().Filter()->Items(0)->Condition(), "*ab*");
  // A pasted text starts afresh with one level.
  grid.data().NarrowDown("xx", 1);
  EXPECT_EQ(shown(), (TextList{"axx"}));
  EXPECT_EQ(grid.data().FilterLevels(), 1);
  // The whole row, any case.
  grid.data().NarrowDown("ZZ", -1);
  EXPECT_EQ(shown(), (TextList{"zzz"}));
  grid.data().NarrowDown("", -1);
  EXPECT_EQ(shown(), (TextList{"abc", "abx", "axx", "zzz", "ABCD", "b"}));
  EXPECT_EQ(grid.data().FilterLevels(), 0);
  EXPECT_EQ(grid.data().GetHiddenRowCount(), 0);
  EXPECT_FALSE(grid.g().NarrowDownActive);
}

TEST(GridFilter, RemovingFiltersFromAnEmptyFilterIsHarmless) {
  FilterGrid grid;
  EXPECT_FALSE(grid.data().RemoveLastFilter());
  grid.data().RemoveAllFilters();
  EXPECT_EQ(grid.g().Filter()->Count(), 0);
  // A level applied and switched off leaves its conditions for the next switch-on.
  grid.Add(1, "c*");
  grid.data().SetFilterActive(true);
  grid.data().SetFilterActive(false);
  EXPECT_EQ(grid.g().Filter()->Count(), 1);
  EXPECT_FALSE(grid.data().RemoveLastFilter());
  grid.data().SetFilterActive(true);
  EXPECT_EQ(grid.Shown(), (TextList{"cherry"}));
  grid.data().RemoveAllFilters();
  EXPECT_EQ(grid.Shown(), kAll);
  EXPECT_EQ(grid.g().Filter()->Count(), 0);
  grid.data().RemoveAllFilters();
  EXPECT_FALSE(grid.data().RemoveLastFilter());
}

TEST(GridFilter, TheValueListIsSortedNumbersFirstAfterTheClearEntry) {
  DataGrid grid(6, 2);
  const char* values[] = {"head", "b", "a", "10", "9", "a"};
  for (int r = 0; r < 6; ++r) grid.g().SetCells(1, r, values[r]);
  grid.g().SetFixedRows(1);
  grid.g().SetFilterDropDownAuto(true);
  ASSERT_TRUE(grid.g().GetColumnFilterList(1, false, false));
  EXPECT_EQ(grid.g().FilterValues()->CommaText(), "(All),9,10,a,b");
  // Empty cells and texts with a blank get a condition of their own after a TAB.
  grid.g().SetCells(1, 1, "");
  grid.g().SetCells(1, 2, "two words");
  grid.g().GetColumnFilterList(1, false, false);
  TStringList& list = *grid.g().FilterValues();
  EXPECT_NE(list.IndexOf("\t\"\""), -1);
  EXPECT_NE(list.IndexOf("two words\t\"two words\""), -1);
  // Hidden rows offer their texts the same way, tags removed.
  grid.g().SetCells(1, 3, "<b>bold</b>");
  TFilterData* f = grid.g().Filter()->Add();
  f->SetColumn(1);
  f->SetCondition("a");
  grid.data().SetFilterActive(true);
  ASSERT_EQ(grid.g().RowCount(), 2);
  grid.g().GetColumnFilterList(1, false, false);
  EXPECT_NE(list.IndexOf("bold"), -1);
  EXPECT_EQ(list.IndexOf("<b>bold</b>"), -1);
  // Automatic lists keep the fixed row when no data row is left; switched off, the list goes.
  EXPECT_TRUE(grid.g().FixedRowAlways);
  grid.g().SetFilterDropDownAuto(false);
  EXPECT_EQ(list.Count(), 0);
}

// A column offers the check texts only when data check boxes stand in its first two data rows,
// as the pick of an entry judges the column; any other column offers its texts.
TEST(GridFilter, OnlyACheckBoxColumnOffersTheCheckTexts) {
  const struct {
    const char* name;
    std::vector<int> rows;  // the data rows holding a check box
    TCellType type;
    bool checkTexts;
  } cases[] = {
      {"data check boxes from the first data row", {1, 2, 3, 4}, ctDataCheckBox, true},
      {"check boxes starting in the second data row", {2, 3, 4}, ctDataCheckBox, false},
      {"a data check box in the first data row only", {1}, ctDataCheckBox, false},
      {"check boxes keeping their own state", {1, 2, 3, 4}, ctCheckBox, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DataGrid grid(5, 3);
    TQvStringGrid& g = grid.g();
    g.SetFixedRows(1);
    const char* texts[] = {"", "x", "Y", "N", "Y"};
    for (int r = 1; r < 5; ++r) g.SetCells(2, r, texts[r]);
    for (const int r : c.rows) {
      auto* box = new TCellGraphic;
      box->SetCellType(c.type);
      g.SetCellGraphic(2, r, box);
    }
    g.SetFilterDropDownAuto(true);
    g.FilterDropDown()->SetTextChecked("on");
    g.FilterDropDown()->SetTextUnChecked("off");
    ASSERT_TRUE(g.GetColumnFilterList(2, false, false));
    const TStringList& list = *g.FilterValues();
    EXPECT_EQ(list.IndexOf("on") >= 0 && list.IndexOf("off") >= 0, c.checkTexts) << list.CommaText();
    EXPECT_EQ(list.IndexOf("x") >= 0, !c.checkTexts) << list.CommaText();
    EXPECT_EQ(grid.data().IsCheckBoxColumn(2), c.checkTexts);
  }
}

TEST(GridFilter, APickedValueMatchesLiterallyWhateverItHolds) {
  for (const std::string special : {"a|b", "x;y", "p^q", "(r)", "s*", "t?", "<5", ">5", "!u", "v & w"}) {
    SCOPED_TRACE(special);
    DataGrid grid(5, 2);
    const std::string values[] = {"head", special, "a", "other", special + "z"};
    for (int r = 0; r < 5; ++r) grid.g().SetCells(1, r, values[r]);
    grid.g().SetFixedRows(1);
    grid.g().SetFilterDropDownAuto(true);
    grid.g().FilterDropDown()->SetSorted(false);
    grid.g().GetColumnFilterList(1, false, false);
    TDropList& list = *grid.g().FilterList();
    list.Items().Clear();
    for (int i = 0; i < grid.g().FilterValues()->Count(); ++i) list.Items().Add(grid.g().FilterValues()->Get(i));
    list.Column = 1;
    // Unsorted: the list follows the rows after the clear entry ("v & w" carries its
    // condition after a TAB).
    grid.data().FilterListSelect(&list, 1);
    ASSERT_EQ(grid.g().RowCount(), 2);
    EXPECT_EQ(grid.g().GetPlainCell(1, 1), special);
    EXPECT_EQ(list.Column, -1);
    // The clear entry brings every row back.
    list.Column = 1;
    grid.data().FilterListSelect(&list, 0);
    EXPECT_EQ(grid.g().RowCount(), 5);
  }
}

TEST(GridFilter, CheckListTicksJoinTheirValuesAndAllTickedFiltersNothing) {
  DataGrid grid(6, 2);
  const char* values[] = {"head", "a|b", "c", "d", "c", "e"};
  for (int r = 0; r < 6; ++r) grid.g().SetCells(1, r, values[r]);
  grid.g().SetFixedRows(1);
  grid.g().SetFilterDropDownAuto(true);
  grid.g().FilterDropDownCheck = true;
  grid.g().FilterDropDownCheckUnCheckAll = "(Check all)";
  grid.g().GetColumnFilterList(1, false, false);
  EXPECT_EQ(grid.g().FilterValues()->CommaText(), "\"(Check all)\",a|b,c,d,e");
  TDropCheckList& list = *grid.g().FilterCheckList();
  for (int i = 0; i < grid.g().FilterValues()->Count(); ++i) list.Items().Add(grid.g().FilterValues()->Get(i));
  list.Column = 1;
  list.SetChecked(1, true);
  grid.data().FilterCheckListClick(&list, 1);
  list.SetChecked(2, true);
  grid.data().FilterCheckListClick(&list, 2);
  TextList shown;
  for (int r = 1; r < grid.g().RowCount(); ++r) shown.push_back(grid.g().GetPlainCell(1, r));
  EXPECT_EQ(shown, (TextList{"a|b", "c", "c"}));
  for (int i = 3; i < 5; ++i) list.SetChecked(i, true);
  grid.data().FilterCheckListClick(&list, 4);
  EXPECT_EQ(grid.g().RowCount(), 6);
  EXPECT_FALSE(grid.g().FilterActive);
}

}  // namespace

namespace {

TEST(GridFilter, TheLastDataRowIsFilteredAboveAFooterRowAndProgressCountsEveryTestedRow) {
  // The last-row footer takes the grid's last row; a preview footer adds an empty row under its
  // panel. Neither row is data.
  for (TFooterStyle style : {fsFixedLastRow, fsColumnPreview}) {
    SCOPED_TRACE(style);
    const bool lastRow = style == fsFixedLastRow;
    FilterGrid grid;
    grid.g().FloatingFooter()->SetFooterStyle(style);
    grid.g().FloatingFooter()->SetVisible(true);
    const int rows = grid.g().RowCount();
    ASSERT_EQ(rows, lastRow ? 7 : 8);
    const TextList data = lastRow ? TextList{"apple", "banana", "cherry", "10", "25"} : kAll;
    if (lastRow) grid.g().SetCells(1, rows - 1, "footer");
    std::vector<int> progress;
    grid.g().OnFilterProgress = [&](TObject*, std::int16_t Percent) { progress.push_back(Percent); };
    grid.Add(1, "a*");
    grid.data().SetFilterActive(true);
    EXPECT_EQ(grid.g().RowCount(), 3);
    EXPECT_EQ(grid.g().GetPlainCell(1, 1), "apple");
    EXPECT_EQ(grid.g().GetPlainCell(1, 2), lastRow ? "footer" : "");
    // One report per tested row, rising to 100, and the closing one.
    EXPECT_EQ(progress.size(), data.size() + 1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress[progress.size() - 2], 100);
    grid.data().SetFilterActive(false);
    EXPECT_EQ(grid.g().RowCount(), rows);
    TextList back;
    for (int r = 1; r <= static_cast<int>(data.size()); ++r) back.push_back(grid.g().GetPlainCell(1, r));
    EXPECT_EQ(back, data);
    EXPECT_EQ(grid.g().GetPlainCell(1, rows - 1), lastRow ? "footer" : "");
  }
}

}  // namespace

// A narrow-down text that replaces the last one judges the hidden and the shown rows at once and
// moves only the rows whose answer changes. It must leave the grid as taking the level off and
// filtering again does: the reference grid is made to take that path by a row count handler.
TEST(GridFilter, AFreshNarrowDownTextEndsAsTakingTheLevelOffAndFilteringAgain) {
  const char* names[] = {"head", "ab", "b", "ca", "ax", "bc", "cc", "xa", "Ba", "c", "ab c", " ax "};
  const int rows = static_cast<int>(std::size(names));
  DataGrid fast(rows, 3), full(rows, 3);
  int counted = 0;
  full.g().OnRowCountChange = [&counted](TObject*, int, int) { ++counted; };
  std::vector<std::vector<TEdit*>> edits;
  for (DataGrid* grid : {&fast, &full}) {
    for (int r = 0; r < rows; ++r) {
      grid->g().SetCells(1, r, names[r]);
      grid->g().SetRowHeights(r, 18 + r);
    }
    grid->g().SetFixedRows(1);
    grid->g().SetRowModified(3, true);
    grid->g().SetRowEnabled(5, false);
    edits.push_back(grid->PlaceEdits(2, {2, 6}));
  }
  // Everything a caller can see of the rows: shown texts with their real rows, heights and state,
  // the hidden rows in the store's order, the controls' cells and the current cell.
  auto seen = [](DataGrid& G) {
    TextList v;
    TQvStringGrid& g = G.g();
    for (int r = 0; r < g.RowCount(); ++r) {
      const int real = g.DisplToRealRow(r);
      v.push_back(g.GetPlainCell(1, r) + "@" + std::to_string(real) + " h" + std::to_string(g.RowHeights(r)) +
                  (g.GetRowModified(real) ? " m" : "") + (g.GetRowEnabled(real) ? "" : " d"));
    }
    for (int i = 0; i < g.HiddenRowItems()->Count(); ++i) {
      const TGridItem& item = *g.HiddenRowItems()->Items(i);
      v.push_back("hidden " + g.GetAllCellText(1, item.Idx()) + "@" + std::to_string(item.Idx()) + " level " +
                  std::to_string(item.Level()));
    }
    for (int i = 0; i < g.CellControls()->Count(); ++i)
      v.push_back("control " + std::to_string(g.CellControls()->GetItem(i)->RowIndex));
    v.push_back("row " + std::to_string(g.Row()) + " levels " + std::to_string(G.data().FilterLevels()) +
                " condition " + (g.Filter()->Count() ? g.Filter()->Items(0)->Condition() : std::string()));
    return v;
  };
  const std::vector<std::pair<std::string, TextList>> steps = {
      {"a", {"ab", "ca", "ax", "xa", "Ba", "ab c", " ax "}},
      {"b", {"ab", "b", "bc", "Ba", "ab c"}},
      // Another text that leaves the same rows moves none.
      {"B", {"ab", "b", "bc", "Ba", "ab c"}},
      {"c", {"ca", "bc", "cc", "c", "ab c"}},
      {"x", {"ax", "xa", " ax "}},
      {"?", {"ab", "b", "ca", "ax", "bc", "cc", "xa", "Ba", "c", "ab c", " ax "}},
      {"q", {}},
      {"c", {"ca", "bc", "cc", "c", "ab c"}},
      {"", {"ab", "b", "ca", "ax", "bc", "cc", "xa", "Ba", "c", "ab c", " ax "}},
  };
  for (const auto& [text, shown] : steps) {
    SCOPED_TRACE("narrowed to '" + text + "'");
    fast.g().SetRow(fast.g().RowCount() - 1);
    full.g().SetRow(full.g().RowCount() - 1);
    fast.data().NarrowDown(text, 1);
    full.data().NarrowDown(text, 1);
    TextList texts;
    for (int r = 1; r < fast.g().RowCount(); ++r) texts.push_back(fast.g().GetPlainCell(1, r));
    EXPECT_EQ(texts, shown);
    EXPECT_EQ(seen(fast), seen(full));
    for (int k = 0; k < 2; ++k) EXPECT_EQ(edits[0][k]->Visible(), edits[1][k]->Visible());
  }
  EXPECT_GT(counted, 0);
  // Back in the first order, every row at its place with its height and state.
  for (int r = 0; r < rows; ++r) EXPECT_EQ(fast.g().RowHeights(r), 18 + r);
  EXPECT_TRUE(fast.g().GetRowModified(3));
  EXPECT_FALSE(fast.g().GetRowEnabled(5));
}

// The rows a replacing narrow-down moves (the hidden ones that come back, the shown ones that
// shift around them and those that leave) carry property objects that repaint their cell by its
// row: every object of a shown row names that row afterwards, and a row that comes back later
// names its new row too.
TEST(GridFilter, AReplacingNarrowDownTellsThePropertyObjectsTheirRows) {
  const char* names[] = {"head", "ab", "b", "ca", "ax", "bc", "cc", "xa", "ba", "c", "abc", "x", "bb", "a"};
  const int rows = static_cast<int>(std::size(names));
  DataGrid d(rows, 3);
  TQvStringGrid& g = d.g();
  for (int r = 0; r < rows; ++r) {
    g.SetCells(1, r, names[r]);
    // An object in columns 0 and 2 (column 1 of every other row), each knowing its cell.
    for (int c = 0; c < 3; ++c)
      if (c != 1 || r % 2 == 0) g.SetCellObject(c, r, r * 10 + c);
  }
  g.SetFixedRows(1);
  auto ownersWrong = [&g] {
    std::vector<std::string> wrong;
    for (int r = 0; r < g.RowCount(); ++r)
      for (int c = 0; c < 3; ++c)
        if (const TCellProperties* p = g.GetExistingCellProperties(c, r); p && (p->OwnerRow != r || p->OwnerCol != c))
          wrong.push_back(std::to_string(c) + "," + std::to_string(r) + " names " + std::to_string(p->OwnerCol) + "," +
                          std::to_string(p->OwnerRow));
    return wrong;
  };
  // Each text replaces the last one: rows come back, leave, or both at once.
  for (const std::string text : {"a", "b", "c", "x", "a", "bb", "q", "b", ""}) {
    SCOPED_TRACE("narrowed to '" + text + "'");
    d.data().NarrowDown(text, 1);
    EXPECT_EQ(ownersWrong(), std::vector<std::string>{});
    // The objects went with their rows.
    for (int r = 1; r < g.RowCount(); ++r) EXPECT_EQ(g.GetCellObject(0, r) / 10, g.DisplToRealRow(r));
  }
  EXPECT_EQ(g.RowCount(), rows);
}

// A column moved while rows are narrowed away moves their stored cells too; the property objects
// of the rows a replacing text brings back name the column their cell stands in now.
TEST(GridFilter, RowsAReplacingNarrowDownBringsBackNameTheirMovedColumns) {
  const char* names[] = {"head", "ab", "b", "ca", "ax", "bc", "cc", "xa", "ba", "c"};
  const int rows = static_cast<int>(std::size(names));
  DataGrid d(rows, 4);
  TQvStringGrid& g = d.g();
  for (int r = 0; r < rows; ++r) {
    g.SetCells(1, r, names[r]);
    g.SetCellObject(2, r, r * 10 + 2);
    g.SetCellObject(3, r, r * 10 + 3);
  }
  g.SetFixedRows(1);
  d.data().NarrowDown("a", 1);
  g.MoveColumn(3, 2);
  d.data().NarrowDown("b", 1);
  d.data().NarrowDown("c", 1);
  // Every data row shown went away and came back since the move ("ca" was shown at the move).
  ASSERT_EQ(g.RowCount(), 5);
  for (int r = 1; r < g.RowCount(); ++r)
    for (int c = 2; c < 4; ++c) {
      SCOPED_TRACE("cell " + std::to_string(c) + "," + std::to_string(r));
      const TCellProperties* p = g.GetExistingCellProperties(c, r);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->OwnerCol, c);
      EXPECT_EQ(p->OwnerRow, r);
      // The object that stood in column 3 stands in column 2 now.
      EXPECT_EQ(g.GetCellObject(c, r), g.DisplToRealRow(r) * 10 + (c == 2 ? 3 : 2));
    }
}

// Over many rows a replacing text brings back runs of hidden rows and takes out runs of shown
// ones between them, more rows coming back than leaving or fewer: the rows, their objects and
// the store's items in their order end as taking the level off and filtering again leaves them.
TEST(GridFilter, ReplacingNarrowDownsOverManyRowsEndAsFilteringAgain) {
  const int rows = 400;
  DataGrid fast(rows, 2), full(rows, 2);
  // The full path: a row count handler takes the level off and filters again.
  full.g().OnRowCountChange = [](TObject*, int, int) {};
  unsigned seed = 7;
  for (int r = 1; r < rows; ++r) {
    seed = seed * 1103515245u + 12345u;
    // Letters of falling frequency: a in most rows, e in few, runs of either.
    std::string text;
    for (int k = 0; k < 3; ++k) text += "aaaabbbcde"[(seed >> (8 + 4 * k)) % 10];
    text += " " + std::to_string(r);
    for (DataGrid* grid : {&fast, &full}) {
      grid->g().SetCells(1, r, text);
      grid->g().SetCellObject(0, r, r);
      grid->g().SetRowHeights(r, 10 + r % 7);
    }
  }
  for (DataGrid* grid : {&fast, &full}) grid->g().SetFixedRows(1);
  auto seen = [](DataGrid& G) {
    TextList v;
    TQvStringGrid& g = G.g();
    for (int r = 0; r < g.RowCount(); ++r) {
      const TCellProperties* p = g.GetExistingCellProperties(0, r);
      v.push_back(g.GetPlainCell(1, r) + "@" + std::to_string(g.DisplToRealRow(r)) + " h" +
                  std::to_string(g.RowHeights(r)) + " o" + std::to_string(g.GetCellObject(0, r)) +
                  (p && p->OwnerRow == r ? "" : " owner wrong"));
    }
    for (int i = 0; i < g.HiddenRowItems()->Count(); ++i) {
      const TGridItem& item = *g.HiddenRowItems()->Items(i);
      v.push_back("hidden " + std::to_string(item.Idx()) + " level " + std::to_string(item.Level()));
    }
    return v;
  };
  for (const std::string text : {"e", "a", "d", "b", "a", "c", "1", "e", "9", "b", "a", "x", "d", ""}) {
    SCOPED_TRACE("narrowed to '" + text + "'");
    fast.data().NarrowDown(text, 1);
    full.data().NarrowDown(text, 1);
    EXPECT_EQ(seen(fast), seen(full));
  }
  EXPECT_EQ(fast.g().RowCount(), rows);
}

// A narrow-down text is the condition "*text*": the rows left are those whose trimmed text the
// compiled condition matches, whether the text is the first narrowing or replaces another, in
// either case setting, for plain letters and digits (Windows-1252 ones too) as for texts with
// characters the condition language reads.
TEST(GridFilter, ANarrowDownTextLeavesTheRowsTheCompiledConditionMatches) {
  const TextList values = {"Apple", "aPPle pie", " banana ", "Cr\xE8me", "CR\xC8ME br\xFBl\xE9", "x12y", "112",
                           "a*b", "a b", "<5", "?", "ab?", "\xFF" "end", "\x9F" "END", "", "12 apples",
                           "\t\x01" "5a\r\n",
                           // The character at either side of an eight-byte step, and bars that
                           // start no wide mark.
                           "0123456a", "01234567A", "bcdefghijklmnop5", "bcdefghijklmnopq\xFF", "|a", "1|",
                           "pq|rs|tuvwxyz5", "bcdefghi",
                           // Texts of nine to sixteen bytes read as two overlapping words: the
                           // character in the first word alone, in the overlap, in the last
                           // byte; a bar in the second word alone.
                           "5cdefghijklmn", "bcdefghij5kl", "bcdefgh5ijklmn", "bcdefghijklmno1", "bcdefghi1",
                           "bcdefghijk|", "bcdefg5"};
  const std::vector<std::string> texts = {"a", "A", "pp", "PLE", "\xE8", "\xC8ME", "1", "12", "x1", "\xFF",
                                          "\x9F", "a b", "a*", "<5", "?", "b?", "5"};
  const int rows = static_cast<int>(values.size()) + 1;
  auto expected = [&values](const std::string& Text, bool CaseSensitive) {
    const CompiledFilter condition("*" + Text + "*", CaseSensitive);
    TextList v;
    for (const std::string& value : values)
      if (condition.Matches(Trim(value))) v.push_back(value);
    return v;
  };
  auto shown = [](DataGrid& G) {
    TextList v;
    for (int r = 1; r < G.g().RowCount(); ++r) v.push_back(G.g().GetPlainCell(1, r));
    return v;
  };
  for (const unsigned options : {0u, 1u}) {
    for (const std::string& text : texts) {
      SCOPED_TRACE("text '" + text + "' case sensitive " + std::to_string(options));
      DataGrid first(rows, 2), replaced(rows, 2);
      for (DataGrid* grid : {&first, &replaced}) {
        for (int r = 1; r < rows; ++r) grid->g().SetCells(1, r, values[static_cast<std::size_t>(r - 1)]);
        grid->g().SetFixedRows(1);
      }
      // The replaced grid is narrowed by another text first, so the text replaces it.
      replaced.data().NarrowDownFilter(text == "q" ? "w" : "q", options, 1);
      first.data().NarrowDownFilter(text, options, 1);
      replaced.data().NarrowDownFilter(text, options, 1);
      const TextList want = expected(text, options != 0);
      EXPECT_EQ(shown(first), want);
      EXPECT_EQ(shown(replaced), want);
    }
  }
}

// A summary row passes a narrow-down of normal cells, also when a fresh text replaces the last
// one; once no summary row is left the rows are judged by their texts alone.
TEST(GridFilter, ASummaryRowStaysThroughAReplacingNarrowDown) {
  DataGrid grid(8, 3);
  grid.g().SetFixedRows(1);
  grid.data().MakeSummaryRow(4);
  ASSERT_TRUE(grid.data().IsSummaryRow(4));
  grid.data().NarrowDown("5", 1);
  EXPECT_EQ(grid.Names(), (TextList{"r0", "r4", "r5"}));
  grid.data().NarrowDown("6", 1);
  EXPECT_EQ(grid.Names(), (TextList{"r0", "r4", "r6"}));
  grid.data().NarrowDown("", 1);
  dynamic_cast<TCellGraphic*>(grid.g().GetCellGraphic(0, 4))->SetCellType(ctNone);
  ASSERT_FALSE(grid.data().IsSummaryRow(4));
  grid.data().NarrowDown("5", 1);
  grid.data().NarrowDown("6", 1);
  EXPECT_EQ(grid.Names(), (TextList{"r0", "r6"}));
}

TEST(GridFilter, ALevelThatHidesNothingComesOffWithoutTakingTheLevelBelow) {
  DataGrid grid(6, 3);
  grid.g().SetFixedRows(1);
  grid.data().HideFilteredRows({2, 3});
  ASSERT_EQ(grid.Names(), (TextList{"r0", "r1", "r4", "r5"}));
  TFilterData* item = grid.g().Filter()->Add();
  item->SetColumn(1);
  item->SetCondition("r*");
  grid.data().SetFilterActive(true);
  EXPECT_EQ(grid.Names(), (TextList{"r0", "r1", "r4", "r5"}));
  EXPECT_EQ(grid.data().FilterLevelCount(), 2);
  // Off, the condition's own level goes: the rows the level below hides stay hidden.
  grid.data().SetFilterActive(false);
  EXPECT_EQ(grid.Names(), (TextList{"r0", "r1", "r4", "r5"}));
  EXPECT_EQ(grid.data().FilterLevelCount(), 1);
  grid.data().UnHideFilteredRows();
  EXPECT_EQ(grid.Names(), (TextList{"r0", "r1", "r2", "r3", "r4", "r5"}));
}

namespace {

// An object of the caller's own, whose every word would read as a pointer to nowhere.
struct ForeignObject : TObject {
  ForeignObject() { words.fill(reinterpret_cast<void*>(0x10)); }
  std::array<void*, 32> words{};
};

}  // namespace

TEST(GridFilter, ACallersObjectInColumnZeroOfAHiddenRowIsNoSummaryMark) {
  DataGrid grid(8, 3);
  grid.g().SetFixedRows(1);
  grid.data().MakeSummaryRow(4);
  ForeignObject object;
  grid.g().SetObjects(0, 7, &object);
  grid.data().NarrowDown("5", 1);
  ASSERT_EQ(grid.Names(), (TextList{"r0", "r4", "r5"}));
  // A replacing text judges the hidden rows' items; row 7's fails again and is asked whether it
  // is a summary row.
  grid.data().NarrowDown("6", 1);
  EXPECT_EQ(grid.Names(), (TextList{"r0", "r4", "r6"}));
  grid.data().NarrowDown("", 1);
  EXPECT_EQ(grid.g().Objects(0, 7), &object);
  grid.g().SetObjects(0, 7, nullptr);
}

// A narrow-down over the whole row reads the shown columns, wherever a hidden one lies: the text
// of a hidden column matches nothing, the last shown column's text matches, and so do the
// columns behind a hidden one when the ignored-column list shapes the text.
TEST(GridFilter, ANarrowDownOverTheWholeRowReadsTheShownColumns) {
  struct Case {
    const char* name;
    bool ignoring;
    const char* text;
    TextList shown;
  };
  const std::vector<Case> cases = {
      {"hidden column's text", false, "secret", {"r0"}},
      {"last column's text", false, "tail", {"r0", "r2", "r4"}},
      {"hidden column's text, ignored list", true, "secret", {"r0"}},
      {"last column's text, ignored list", true, "tail", {"r0", "r2", "r4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataGrid grid(6, 4);
    grid.g().SetFixedRows(1);
    for (int r = 1; r < 6; ++r) {
      grid.g().SetCells(2, r, "secret" + std::to_string(r));
      grid.g().SetCells(3, r, r % 2 == 0 ? "tail" : "end");
    }
    if (c.ignoring) grid.g().IgnoredColumns()->Add(0);
    grid.g().HideColumn(2);
    grid.data().NarrowDown(c.text, -1);
    EXPECT_EQ(grid.Names(), c.shown);
    grid.data().NarrowDown("", -1);
    EXPECT_EQ(grid.g().RowCount(), 6);
  }
}

// The conditions a narrow-down level keeps for when it is on top again follow a moved column:
// after a backspace the level below filters the column it was typed for, also when a removal
// filters again.
TEST(GridFilter, ALevelBelowKeepsFilteringItsColumnAfterTheColumnMoved) {
  DataGrid grid(6, 4);
  grid.g().SetFixedRows(1);
  const char* texts[] = {"head", "ab", "ax", "ab", "zz", "az"};
  for (int r = 0; r < 6; ++r) grid.g().SetCells(2, r, texts[r]);
  grid.data().NarrowDown("a", 2);
  grid.data().NarrowDown("ab", 2);
  ASSERT_EQ(grid.Names(), (TextList{"r0", "r1", "r3"}));
  grid.g().MoveColumn(2, 3);
  grid.data().NarrowDown("a", 3);
  EXPECT_EQ(grid.Names(), (TextList{"r0", "r1", "r2", "r3", "r5"}));
  ASSERT_EQ(grid.g().Filter()->Count(), 1);
  EXPECT_EQ(grid.g().Filter()->Items(0)->Column(), 3);
  // The removal takes the top level off and filters again by its conditions.
  grid.data().RemoveRows(2, 1);
  EXPECT_EQ(grid.Names(), (TextList{"r0", "r1", "r3", "r5"}));
}

// Columns inserted or removed by the API take the filter's conditions along: a removal of rows,
// which filters again, still filters the condition's own column, and a removed column's condition
// goes with it, so the rows it hid come back then.
TEST(GridFilter, ConditionsFollowTheirColumnThroughColumnsInsertedAndRemoved) {
  struct Case {
    const char* what;
    bool insert;
    int at, count;
    int column;  // the condition's column after the change; -1: none left
    TextList shown;  // after the removal of the shown row r3
  };
  const TextList matching = {"r0", "r1"};
  const TextList everyOther = {"r0", "r1", "r2", "r4", "r5"};
  for (const Case& c : {Case{"one inserted before", true, 2, 1, 4, matching},
                        Case{"two inserted before", true, 2, 2, 5, matching},
                        Case{"one inserted after", true, 4, 1, 3, matching},
                        Case{"one removed before", false, 2, 1, 2, matching},
                        Case{"one removed after", false, 4, 1, 3, matching},
                        Case{"its own removed", false, 3, 1, -1, everyOther},
                        Case{"its own removed with the one before", false, 2, 2, -1, everyOther}}) {
    SCOPED_TRACE(c.what);
    DataGrid grid(6, 6);
    grid.g().SetFixedRows(1);
    const char* texts[] = {"head", "ab", "ax", "ab", "zz", "az"};
    for (int r = 0; r < 6; ++r) grid.g().SetCells(3, r, texts[r]);
    grid.data().NarrowDown("ab", 3);
    ASSERT_EQ(grid.Names(), (TextList{"r0", "r1", "r3"}));
    if (c.insert)
      grid.data().InsertCols(c.at, c.count);
    else
      grid.data().RemoveCols(c.at, c.count);
    if (c.column >= 0) {
      ASSERT_EQ(grid.g().Filter()->Count(), 1);
      EXPECT_EQ(grid.g().Filter()->Items(0)->Column(), c.column);
    } else {
      EXPECT_EQ(grid.g().Filter()->Count(), 0);
    }
    grid.data().RemoveRows(2, 1);
    EXPECT_EQ(grid.Names(), c.shown);
  }
}

// With every data row hidden by a caller's level the header row stands alone, and the grid keeps
// one row that is not fixed: the header is still no data row for a narrow-down or a condition.
TEST(GridFilter, AHeaderRowLeftAloneIsNeitherJudgedNorHidden) {
  for (const bool narrow : {true, false}) {
    SCOPED_TRACE(narrow ? "narrow-down" : "condition");
    FilterGrid grid;
    grid.data().HideFilteredRows({1, 2, 3, 4, 5, 6});
    ASSERT_EQ(grid.g().RowCount(), 1);
    if (narrow) {
      grid.data().NarrowDown("zz", 1);
    } else {
      grid.Add(1, "zz*");
      grid.data().SetFilterActive(true);
    }
    EXPECT_EQ(grid.data().FilterLevelCount(), 1);
    EXPECT_EQ(grid.g().RowCount(), 1);
    EXPECT_EQ(grid.g().GetPlainCell(1, 0), "head");
    if (narrow)
      grid.data().NarrowDown("", 1);
    else
      grid.data().SetFilterActive(false);
    grid.data().UnHideFilteredRows();
    EXPECT_EQ(grid.data().FilterLevelCount(), 0);
    EXPECT_EQ(grid.g().FixedRows(), 1);
    EXPECT_EQ(grid.g().GetPlainCell(1, 0), "head");
    EXPECT_EQ(grid.Shown(), kAll);
  }
}
