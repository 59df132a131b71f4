// A column's own state (hidden flag, width kept while hidden, kept width, in-cell control, sort
// column and direction) stays with the column when columns are inserted, removed or moved around
// hidden ones, whatever its real number becomes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/gui/stdctrls.h"
#include "tests/ui/grid/interact/mouse_stage.h"
#include "ui/core/control_list.h"
#include "ui/core/int_list.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"

namespace {

// Column k is named "Hk" in the header; an inserted column has an empty header and is called -1.
// Its width is 30 + 4k, and the widths are recorded as the kept ones.
constexpr int kCols = 7, kRows = 6;
int WidthOf(int Id) { return 30 + 4 * Id; }

// The columns as the grid should hold them, by real column.
struct ColumnsModel {
  std::vector<int> ids;
  std::vector<int> widths, kept;
  std::set<int> hidden;
  int RealOf(int Id) const {
    const auto at = std::find(ids.begin(), ids.end(), Id);
    return at == ids.end() ? -1 : static_cast<int>(at - ids.begin());
  }
  int DisplayedOf(int Id) const {
    int d = 0;
    for (const int id : ids) {
      if (id == Id) return d;
      d += hidden.count(id) ? 0 : 1;
    }
    return -1;
  }
  int RealOfDisplayed(int D) const {
    for (std::size_t c = 0, d = 0; c < ids.size(); ++c)
      if (!hidden.count(ids[c]) && static_cast<int>(d++) == D) return static_cast<int>(c);
    return -1;
  }
  // A column moved from one real place to another, the others closing up.
  void Move(int RealFrom, int RealTo) {
    for (std::vector<int>* list : {&ids, &widths, &kept}) {
      const int v = (*list)[static_cast<std::size_t>(RealFrom)];
      list->erase(list->begin() + RealFrom);
      list->insert(list->begin() + RealTo, v);
    }
  }
};

int IdOf(TQvStringGrid& G, int RealCol) {
  const std::string header = G.GetAllCellText(RealCol, 0);
  return header.empty() ? -1 : std::stoi(header.substr(1));
}

struct Stage {
  MouseStage s{kCols, kRows};
  TQvStringGrid& g = *s.grid;
  ColumnsModel m;
  TEdit* edit = nullptr;
  std::vector<int> moved;  // OnColumnMoved's numbers

  // Column 4 sorted ascending by a header click (one column, or the index sort), an edit in
  // column 5 at row 2, then the given columns hidden.
  Stage(const std::set<int>& Hidden, bool Index) {
    g.SetOptions(g.Options() | goColMoving);
    g.DragDropSettings()->SetShowCells(false);
    g.SortSettings()->SetShow(true);
    g.SortSettings()->SetIndexShow(Index);
    for (int c = 0; c < kCols; ++c) {
      g.SetCells(c, 0, "H" + std::to_string(c));
      // Each column sorts its rows in another order.
      for (int r = 1; r < kRows; ++r) g.SetCells(c, r, std::string(1, static_cast<char>('a' + (r * (c + 2)) % 7)) + std::to_string(r));
      g.SetColWidths(c, WidthOf(c));
      m.ids.push_back(c);
      m.widths.push_back(WidthOf(c));
    }
    ResetGridColumnOrder(g);
    m.kept = m.widths;
    s.Click(s.Middle(4, 0));
    EXPECT_EQ(g.SortSettings()->Column(), 4);
    edit = new TEdit(s.form.get());
    edit->SetParent(&g);
    g.CellControls()->AddControl(5, 2, edit);
    g.UpdateCellControls(false);
    g.OnColumnMoved = [this](TObject*, int From, int To) {
      moved.push_back(From);
      moved.push_back(To);
    };
    for (const int c : Hidden) g.HideColumn(c);
    m.hidden = Hidden;
  }

  void Insert(int Id) {
    const int real = m.RealOf(Id);
    // The new column takes the width kept for its place.
    const int width = m.kept[static_cast<std::size_t>(real)];
    GridDataFeatures(g)->InsertCols(real, 1);
    m.ids.insert(m.ids.begin() + real, -1);
    m.widths.insert(m.widths.begin() + real, width);
    m.kept.insert(m.kept.begin() + real, width);
  }
  void Remove(int Id) {
    const int real = m.RealOf(Id);
    GridDataFeatures(g)->RemoveCols(real, 1);
    m.ids.erase(m.ids.begin() + real);
    m.widths.erase(m.widths.begin() + real);
    m.kept.erase(m.kept.begin() + real);
    m.hidden.erase(Id);
  }
  // Column From moved to where column To is shown; by the API or dragged by its header.
  void Move(int From, int To, bool Drag) {
    const int from = m.DisplayedOf(From), to = m.DisplayedOf(To);
    const int realFrom = m.RealOf(From), realTo = m.RealOf(To);
    if (Drag) {
      const TPoint a = s.Middle(from, 0), b = s.Middle(to, 0);
      s.Press(a);
      s.Move({a.X + (b.X > a.X ? 20 : -20), a.Y});
      s.Move(b);
      s.Release(b);
    } else {
      g.MoveColumn(from, to);
    }
    m.Move(realFrom, realTo);
    EXPECT_EQ(moved, (std::vector<int>{realFrom, realTo}));
  }

  void Check() {
    ASSERT_EQ(g.GetAllColCount(), static_cast<int>(m.ids.size()));
    std::vector<int> ids;
    for (int c = 0; c < g.GetAllColCount(); ++c) ids.push_back(IdOf(g, c));
    ASSERT_EQ(ids, m.ids);
    for (int c = 0; c < g.GetAllColCount(); ++c) {
      SCOPED_TRACE("real column " + std::to_string(c));
      const bool hidden = m.hidden.count(m.ids[static_cast<std::size_t>(c)]) > 0;
      EXPECT_EQ(g.IsHiddenColumn(c), hidden);
      EXPECT_EQ(g.RealColWidth(c), m.widths[static_cast<std::size_t>(c)]);
    }
    EXPECT_EQ(g.ColWidthsKept(), m.kept);
    // The edit stays in its column's cell, hidden while its column is.
    ASSERT_EQ(g.CellControls()->Count(), 1);
    EXPECT_EQ(g.CellControls()->GetItem(0)->Column, m.RealOf(5));
    EXPECT_EQ(edit->Visible(), m.hidden.count(5) == 0);
    EXPECT_EQ(g.SortSettings()->Column(), m.RealOf(4));
    if (g.SortSettings()->IndexShow()) {
      ASSERT_EQ(g.SortIndexes()->Count(), 1);
      EXPECT_EQ(g.SortIndexes()->GetIndex(0), m.RealOf(4));
    }

    // Every column shown again: widths and the edit back at their columns; the sorted column's
    // header sorts it descending now.
    g.UnHideAllColumns();
    m.hidden.clear();
    for (int c = 0; c < g.ColCount(); ++c) EXPECT_EQ(g.ColWidths(c), m.widths[static_cast<std::size_t>(c)]) << c;
    const TRect cell = g.CellRect(m.RealOf(5), 2);
    EXPECT_TRUE(edit->Visible());
    EXPECT_EQ(edit->Left(), cell.Left);
    const int sorted = m.RealOf(4);
    s.Click(s.Middle(sorted, 0));
    EXPECT_EQ(g.SortSettings()->Column(), sorted);
    std::vector<std::string> column, expected;
    for (int r = 1; r < kRows; ++r) column.push_back(g.Cells(sorted, r));
    expected = column;
    std::sort(expected.rbegin(), expected.rend());
    EXPECT_EQ(column, expected);
  }
};

struct Case {
  const char* what;
  std::function<void(Stage&)> act;
};

}  // namespace

// Columns hidden left of, right of and at the place of each operation, sorted by one column or by
// the index sort; every column's state is checked by the column it belongs to.
TEST(ColumnState, EveryColumnKeepsItsStateThroughInsertRemoveAndMoveWithColumnsHidden) {
  const Case cases[] = {
      {"a column inserted before column 3", [](Stage& S) { S.Insert(3); }},
      {"a column inserted before column 6", [](Stage& S) { S.Insert(6); }},
      {"column 3 removed", [](Stage& S) { S.Remove(3); }},
      {"column 2 removed", [](Stage& S) { S.Remove(2); }},
      {"column 1 moved to column 4's place", [](Stage& S) { S.Move(1, 4, false); }},
      {"column 4 moved to column 1's place", [](Stage& S) { S.Move(4, 1, false); }},
      {"column 6 moved to column 1's place", [](Stage& S) { S.Move(6, 1, false); }},
      {"column 1 dragged to column 4's place", [](Stage& S) { S.Move(1, 4, true); }},
      {"column 4 dragged to column 1's place", [](Stage& S) { S.Move(4, 1, true); }},
  };
  const std::vector<std::set<int>> hiddens = {{}, {2}, {3}, {6}, {2, 5}, {3, 6}};
  for (const bool index : {false, true})
    for (const std::set<int>& hidden : hiddens)
      for (const Case& c : cases) {
        std::string names;
        for (const int h : hidden) names += " " + std::to_string(h);
        SCOPED_TRACE(std::string(c.what) + ", hidden:" + names + (index ? ", index sort" : ""));
        // A hidden column is not moved: the user sees it nowhere.
        if (hidden.count(6) && std::string(c.what) == "column 6 moved to column 1's place") continue;
        Stage stage(hidden, index);
        c.act(stage);
        stage.Check();
      }
}

// The nodes are objects of the node column's cells: a column inserted or removed before that
// column, with a column hidden, takes the node column along, so the nodes still contract and
// expand their rows.
TEST(ColumnState, TheNodeColumnFollowsItsCellsThroughInsertAndRemove) {
  for (const bool insert : {true, false}) {
    SCOPED_TRACE(insert ? "inserted" : "removed");
    MouseStage s(kCols, 8);
    TQvStringGrid& g = *s.grid;
    TGridDataFeatures& f = *GridDataFeatures(g);
    for (int r = 1; r < 8; ++r) g.SetCells(4, r, "r" + std::to_string(r));
    g.CellNode()->SetNodeColumn(3);
    f.AddNode(2, 3);
    g.HideColumn(1);
    if (insert)
      f.InsertCols(2, 1);
    else
      f.RemoveCols(2, 1);
    const int node = insert ? 4 : 2;
    EXPECT_EQ(g.CellNode()->NodeColumn(), node);
    ASSERT_TRUE(f.IsNodeRow(2));
    EXPECT_EQ(f.GetNodeSpan(2), 3);
    f.ContractNode(2);
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.Cells(node + 1, 3), "r5");
    f.ExpandNode(2);
    EXPECT_EQ(g.RowCount(), 8);
    EXPECT_EQ(g.Cells(node + 1, 3), "r3");
  }
}
