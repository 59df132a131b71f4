// The string grid's check box, radio and image cells, hidden columns and rows, suppressed rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/strings.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/string_grid.h"

namespace {

TBaseCellGraphic* MakeCell(TQvStringGrid& g, int Col, int Row, TCellType Type) {
  TCellGraphic* c = g.NewCellGraphic(Col, Row);
  c->SetCellType(Type);
  return c;
}

struct CheckLog {
  std::vector<std::pair<int, bool>> changes;  // (row, state)
  void Attach(TQvStringGrid& g) {
    g.OnCheckBoxChange = [this](TObject*, int, int ARow, bool State) {
      changes.emplace_back(ARow, State);
    };
  }
};

}  // namespace

TEST(StringGridCheckBoxes, DataCheckBoxTogglesItsTextAndReports) {
  TQvStringGrid g(nullptr);
  CheckLog log;
  log.Attach(g);
  MakeCell(g, 1, 1, ctDataCheckBox);
  g.SetCells(1, 1, "Y");
  EXPECT_TRUE(g.ToggleCheckBox(1, 1, false));
  EXPECT_EQ(g.GetCells(1, 1), "N");
  g.SetCells(1, 1, "maybe");
  EXPECT_TRUE(g.ToggleCheckBox(1, 1, false));
  EXPECT_EQ(g.GetCells(1, 1), "Y");
  EXPECT_EQ(log.changes, (std::vector<std::pair<int, bool>>{{1, false}, {1, true}}));
  bool state = false;
  EXPECT_TRUE(g.GetCheckBoxState(1, 1, state));
  EXPECT_TRUE(state);
  // A cell without a graphic is no check box.
  EXPECT_FALSE(g.ToggleCheckBox(2, 2, false));
  EXPECT_FALSE(g.GetCheckBoxState(2, 2, state));
}

// A tri-state box reports the state it now shows (checked counts as checked).
TEST(StringGridCheckBoxes, TriStateCyclesAndReportsItsNewState) {
  struct Case {
    TToggleTriStateCheck mode;
    std::vector<TCheckBoxState> states;
    std::vector<bool> reported;
  } cases[] = {
      {tsAllStates, {cbGrayed, cbChecked, cbUnchecked}, {false, true, false}},
      {tsCheckUnCheck, {cbChecked, cbUnchecked, cbChecked}, {true, false, true}},
  };
  for (const Case& c : cases) {
    TQvStringGrid g(nullptr);
    CheckLog log;
    log.Attach(g);
    g.Navigation()->SetToggleTriStateCheck(c.mode);
    TBaseCellGraphic* cell = MakeCell(g, 2, 3, ctTriStateCheckBox);
    std::vector<TCheckBoxState> seen;
    for (std::size_t i = 0; i < c.states.size(); ++i) {
      EXPECT_TRUE(g.ToggleCheckBox(2, 3, false));
      seen.push_back(cell->CellCheckBoxState());
    }
    EXPECT_EQ(seen, c.states);
    std::vector<bool> reported;
    for (auto& [row, state] : log.changes) reported.push_back(state);
    EXPECT_EQ(reported, c.reported);
    int draw = -1;
    EXPECT_TRUE(g.GetCheckBoxDrawState(2, 3, draw));
    EXPECT_EQ(draw, static_cast<int>(cell->CellCheckBoxState()));
  }
}

TEST(StringGridCheckBoxes, RefusedToggleAndRefusedEditLeaveTheCell) {
  TQvStringGrid g(nullptr);
  CheckLog log;
  log.Attach(g);
  TBaseCellGraphic* cell = MakeCell(g, 1, 1, ctCheckBox);
  g.OnCheckBoxCanToggle = [](TObject*, int, int, bool, bool& Allow) { Allow = false; };
  EXPECT_FALSE(g.ToggleCheckBox(1, 1, false));
  EXPECT_FALSE(cell->CellBoolean());
  g.OnCheckBoxCanToggle = nullptr;
  // Asking the editability: a grid without editing refuses a cell with properties.
  g.SetOptions(g.Options() & ~goEditing);
  EXPECT_FALSE(g.ToggleCheckBox(1, 1, true));
  g.ControlLook()->SetCheckAlwaysActive(true);
  EXPECT_TRUE(g.ToggleCheckBox(1, 1, true));
  EXPECT_TRUE(cell->CellBoolean());
  EXPECT_EQ(log.changes.size(), 1u);
}

TEST(StringGridCheckBoxes, SetAndChangeReportOnlyRealChanges) {
  TQvStringGrid g(nullptr);
  CheckLog log;
  log.Attach(g);
  MakeCell(g, 1, 1, ctCheckBox);
  MakeCell(g, 1, 2, ctVirtCheckBox);
  EXPECT_TRUE(g.SetCheckBoxState(1, 1, true));
  EXPECT_TRUE(g.ChangeCheckBoxState(1, 1, true));  // already checked: no report
  EXPECT_TRUE(g.ChangeCheckBoxState(1, 1, false));
  EXPECT_TRUE(g.ChangeCheckBoxState(1, 2, true));
  EXPECT_EQ(g.GetCells(1, 2), "Y");
  EXPECT_EQ(log.changes, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));
  // Row check boxes in column 0 show the row's selection.
  g.MouseActions()->SetHotmailRowSelect(true);
  EXPECT_EQ(g.GetCellType(0, 4), ctRowCheckBox);
  EXPECT_TRUE(g.ToggleCheckBox(0, 4, false));
  EXPECT_TRUE(g.GetRowSelected(4));
  bool state = false;
  EXPECT_TRUE(g.GetCheckBoxState(0, 4, state));
  EXPECT_TRUE(state);
}

TEST(StringGridRadio, VerticalGroupEndsAtTheFirstOtherCell) {
  TQvStringGrid g(nullptr);
  for (int r = 1; r <= 5; ++r)
    if (r != 4) MakeCell(g, 1, r, ctRadioButton)->SetCellAngle(1);
  for (int r : {1, 3, 5}) g.CellGraphicRecord(1, r)->SetCellBoolean(true);
  EXPECT_TRUE(g.SelectRadioButton(1, 2, false));
  std::vector<bool> on;
  for (int r = 1; r <= 5; ++r) on.push_back(r != 4 && g.CellGraphicRecord(1, r)->CellBoolean());
  // Rows 1 to 3 form the group; row 5 lies beyond the plain cell in row 4.
  EXPECT_EQ(on, (std::vector<bool>{false, true, false, false, true}));
  EXPECT_FALSE(g.SelectRadioButton(2, 2, false));
}

TEST(StringGridRadio, RadioGroupCellStepsAroundItsItems) {
  TQvStringGrid g(nullptr);
  TBaseCellGraphic* cell = MakeCell(g, 1, 1, ctRadio);
  TStringList items;
  items.Add("red");
  items.Add("green");
  items.Add("blue");
  cell->CellData = static_cast<TStrings*>(&items);
  cell->SetCellIndex(2);
  g.SelectNextRadio(1, 1, false);
  EXPECT_EQ(cell->CellIndex(), 0);
  EXPECT_EQ(g.GetCells(1, 1), "red");
  g.SelectNextRadio(1, 1, false);
  EXPECT_EQ(g.GetCells(1, 1), "green");
  cell->CellData = std::monostate{};
}

TEST(StringGridHiddenColumns, HiddenColumnKeepsItsCellsAndWidth) {
  TQvStringGrid g(nullptr);
  g.SetColCount(4);
  g.SetColWidths(1, 77);
  g.SetColWidths(2, 55);
  for (int c = 0; c < 4; ++c) g.SetCells(c, 2, "c" + std::to_string(c));
  g.HideColumn(1);
  EXPECT_EQ(g.ColCount(), 3);
  EXPECT_EQ(g.HiddenColCount(), 1);
  EXPECT_EQ(g.GetAllColCount(), 4);
  EXPECT_TRUE(g.IsHiddenColumn(1));
  EXPECT_FALSE(g.IsHiddenColumn(9));
  EXPECT_EQ(g.ColWidths(1), 55);  // display column 1 is real column 2
  for (int c = 0; c < 4; ++c) EXPECT_EQ(g.GetCells(c, 2), "c" + std::to_string(c));
  EXPECT_EQ(g.DisplToRealCol(2), 3);
  // A row cut off and grown again loses its texts in every column, hidden ones too.
  g.SetRowCount(2);
  g.SetRowCount(5);
  EXPECT_EQ(g.GetCells(3, 2), "");
  g.SetCells(3, 2, "back");
  g.UnHideColumn(1);
  EXPECT_EQ(g.ColCount(), 4);
  EXPECT_EQ(g.ColWidths(1), 77);
  EXPECT_EQ(g.ColWidths(2), 55);
  EXPECT_EQ(g.GetCells(3, 2), "back");
}

TEST(StringGridHiddenColumns, TheLastVisibleColumnStays) {
  TQvStringGrid g(nullptr);
  g.SetColCount(2);
  g.HideColumns(0, 1);
  EXPECT_EQ(g.ColCount(), 1);
  EXPECT_EQ(g.HiddenColCount(), 1);
  g.UnHideAllColumns();
  EXPECT_EQ(g.ColCount(), 2);
  EXPECT_EQ(g.HiddenColCount(), 0);
}

TEST(StringGridHiddenRows, DisplayAndRealRowsAroundHiddenRows) {
  TQvStringGrid g(nullptr);
  EXPECT_EQ(g.DisplToRealRow(3), 3);
  for (int idx : {4, 2}) g.HiddenRowItems()->Add()->SetIdx(idx);
  struct Case {
    int displ, real;
  } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 5}, {4, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(g.DisplToRealRow(c.displ), c.real) << c.displ;
    EXPECT_EQ(g.RealToDisplRow(c.real), c.displ) << c.real;
  }
}

TEST(StringGridSuppressedRows, SuppressedRowsComeBackWithTheirHeights) {
  TQvStringGrid g(nullptr);
  g.SetRowHeights(3, 40);
  g.SuppressRow(3);
  EXPECT_TRUE(g.IsRowSuppressed(3));
  g.SuppressRow(3);  // already at height 0: the kept height stays
  EXPECT_EQ(g.RowHeightsKept()[3], 40);
  g.SuppressRows(4, 5);
  g.UnSuppressRows(3, 4);
  EXPECT_EQ(g.RowHeights(3), 40);
  EXPECT_EQ(g.RowHeights(4), 22);
  EXPECT_TRUE(g.IsRowSuppressed(5));
  g.UnSuppressAllRows();
  EXPECT_EQ(g.RowHeights(5), 22);
  EXPECT_EQ(static_cast<int>(g.RowHeightsKept().size()), g.RowCount());
}

// Un-suppressing gives only rows of height 0 their kept heights: a shown row keeps the height it
// has, also when its real row still keeps an older one (suppressed once and sized since, or kept
// from the default the grid had when the row was made).
TEST(StringGridSuppressedRows, UnSuppressingLeavesShownRowsTheirOwnHeights) {
  TQvStringGrid g(nullptr);
  g.SetRowCount(6);           // every row keeps the default it was made with
  g.SetDefaultRowHeight(18);  // and shows 18 now
  g.SuppressRow(2);
  g.UnSuppressRows(2, 2);
  g.SetRowHeights(2, 30);  // keeps 18, from its suppression
  g.SetRowHeights(3, 35);
  g.SuppressRow(4);
  g.UnSuppressRows(1, 5);
  struct Case {
    int row, height;
  } cases[] = {{1, 18}, {2, 30}, {3, 35}, {4, 18}, {5, 18}};
  for (const Case& c : cases) EXPECT_EQ(g.RowHeights(c.row), c.height) << c.row;
}

TEST(StringGridCellKinds, PlainAndControlCells) {
  TQvStringGrid g(nullptr);
  EXPECT_TRUE(g.IsPlainCell(1, 1));
  EXPECT_EQ(g.GetCellType(-1, 1), ctEmpty);
  TCellGraphic* comment = g.NewCellGraphic(1, 1);
  comment->SetCellComment("note");
  EXPECT_FALSE(g.IsPlainCell(1, 1));
  MakeCell(g, 2, 2, ctButton);
  EXPECT_TRUE(g.IsControlCell(2, 2));
  g.Navigation()->SetAllowEditButtonCells(true);
  EXPECT_FALSE(g.IsControlCell(2, 2));
  MakeCell(g, 3, 1, ctRadioButton);
  g.MergeCells(3, 1, 1, 2);
  EXPECT_TRUE(g.IsControlCell(3, 2));  // judged by the base cell
  EXPECT_FALSE(g.IsControlCell(-1, 0));
}

// --- support classes

TEST(GridSupport, HiddenRowItemCopiesTheTextsItIsGiven) {
  TGridItems items;
  TGridItem* item = items.Add();
  {
    TStringList texts;
    texts.Add("a");
    texts.Add("b");
    item->SetItems(&texts);
  }
  EXPECT_EQ(item->Items().Count(), 2);
  EXPECT_EQ(item->Items().Get(1), "b");
  item->SetItems(nullptr);
  EXPECT_EQ(item->Items().Count(), 0);
}

TEST(GridSupport, ColumnFiltersOneItemPerAskAndAllRemoved) {
  TQvStringGrid g(nullptr);
  TFilter& f = *g.Filter();
  TFilterData* a = f.GetColumnFilter(3);
  EXPECT_EQ(f.GetColumnFilter(3), a);
  EXPECT_EQ(f.Count(), 1);
  EXPECT_EQ(a->Operation, foNONE);
  EXPECT_EQ(f.Add()->Operation, foAND);
  f.Add()->SetColumn(3);
  EXPECT_EQ(f.GetColumnFilterType(5), ftContains);
  f.RemoveColumnFilter(3);
  EXPECT_EQ(f.Count(), 1);
  EXPECT_FALSE(f.HasColumnFilter(3));
}

TEST(GridSupport, ConditionFromFilterKind) {
  struct Case {
    TFilterType type;
    const char* value;
    const char* condition;
  } cases[] = {
      {ftStartsWith, "ab", "ab*"},          {ftEndsWith, "ab", "*ab"},
      {ftContains, "ab", "*ab*"},           {ftNotContains, "a b", "!*\"a b\"*"},
      {ftEqual, "ab", "ab"},                {ftNotEqual, "ab", "!ab"},
      {ftLargerThan, "5", ">5"},            {ftSmallerThan, "5", "<5"},
      {ftClear, "x", "kept"},               {ftNone, "x", "kept"},
  };
  TFilter f(nullptr);
  for (const Case& c : cases) {
    TFilterData* d = f.Add();
    d->SetCondition("kept");
    d->FilterType = c.type;
    d->SetConditionFromType(c.value);
    EXPECT_EQ(d->Condition(), c.condition) << c.type;
  }
}

TEST(GridSupport, FilterDataCopiesOnlyFilterData) {
  TFilter f(nullptr);
  TFilterData* a = f.Add();
  a->SetColumn(4);
  a->SetCondition(">3");
  a->Enabled = false;
  TFilterData* b = f.Add();
  b->Assign(a);
  EXPECT_EQ(b->Column(), 4);
  EXPECT_EQ(b->Condition(), ">3");
  EXPECT_TRUE(b->Enabled);
  TGridItems items;
  b->Assign(items.Add());  // another kind of source changes nothing, and raises nothing
  b->Assign(nullptr);
  EXPECT_EQ(b->Condition(), ">3");
}

TEST(GridSupport, EditLinkKeepsTheKeysItWants) {
  TEditLink link(nullptr);
  link.WantKeyUpDown = true;
  EXPECT_FALSE(link.KeyGoesToGrid(VK_UP));
  EXPECT_FALSE(link.KeyGoesToGrid(VK_DOWN));
  EXPECT_TRUE(link.KeyGoesToGrid(VK_RETURN));
  EXPECT_TRUE(link.KeyGoesToGrid(VK_TAB));
  EXPECT_FALSE(link.KeyGoesToGrid(VK_HOME));
  EXPECT_FALSE(link.KeyGoesToGrid('A'));
  EXPECT_EQ(link.PopupLeft, -1);
}

// The merged size takes the shown column as the merged rectangle does: right of a hidden column
// it is the size of the merge shown there, and a single cell keeps its own size.
TEST(StringGridHiddenColumns, AMergeRightOfAHiddenColumnKeepsItsSize) {
  TQvStringGrid g(nullptr);
  g.SetColCount(6);
  g.SetRowCount(5);
  g.MergeCells(2, 1, 2, 2);
  g.HideColumn(1);
  const TRect merged = g.GetMergedCellRect(1, 1);
  EXPECT_EQ(merged.Width(), 2 * g.ColWidths(1));
  EXPECT_EQ(g.GetMergedCellSize(1, 1), (TPoint{merged.Width(), merged.Height()}));
  EXPECT_EQ(g.GetMergedCellSize(1, 2), (TPoint{merged.Width(), merged.Height()}));
  const TRect single = g.GetMergedCellRect(3, 1);
  EXPECT_EQ(g.GetMergedCellSize(3, 1), (TPoint{single.Width(), single.Height()}));
}

// Rows merged together are judged over every real column: a vertical merge that the hidden
// columns push past the shown count counts as one in view does.
TEST(StringGridHiddenColumns, RowsMergedTogetherSeeTheMergesPastTheShownCount) {
  for (bool apart : {false, true}) {
    SCOPED_TRACE(apart);
    TQvStringGrid g(nullptr);
    g.SetColCount(5);
    g.SetRowCount(5);
    if (apart) {
      g.MergeCells(2, 1, 1, 2);
      g.MergeCells(4, 0, 1, 2);  // rows 0..1 and 2..3 in two blocks: rows 1 and 2 apart
      g.MergeCells(4, 2, 1, 2);
    } else {
      g.MergeCells(4, 1, 1, 2);
    }
    g.HideColumn(1);
    g.HideColumn(3);
    ASSERT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.AreRowsMergedTogether(1, 2), !apart);
  }
}
