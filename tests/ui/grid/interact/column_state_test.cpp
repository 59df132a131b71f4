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

  // Count columns inserted before column Id, or Count columns removed from column Id on.
  void Insert(int Id, int Count = 1) {
    const int real = m.RealOf(Id);
    // Each new column takes the width kept for its place.
    std::vector<int> widths;
    for (int k = 0; k < Count; ++k) {
      const std::size_t at = static_cast<std::size_t>(real + k);
      widths.push_back(at < m.kept.size() ? m.kept[at] : g.DefaultColWidth());
    }
    GridDataFeatures(g)->InsertCols(real, Count);
    m.ids.insert(m.ids.begin() + real, static_cast<std::size_t>(Count), -1);
    m.widths.insert(m.widths.begin() + real, widths.begin(), widths.end());
    m.kept.insert(m.kept.begin() + real, widths.begin(), widths.end());
  }
  void Remove(int Id, int Count = 1) {
    const int real = m.RealOf(Id);
    GridDataFeatures(g)->RemoveCols(real, Count);
    for (int k = 0; k < Count; ++k) m.hidden.erase(m.ids[static_cast<std::size_t>(real + k)]);
    m.ids.erase(m.ids.begin() + real, m.ids.begin() + real + Count);
    m.widths.erase(m.widths.begin() + real, m.widths.begin() + real + Count);
    m.kept.erase(m.kept.begin() + real, m.kept.begin() + real + Count);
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
    // The edit stays in its column's cell, hidden while its column is; it goes with its column.
    const bool editKept = m.RealOf(5) >= 0, sortKept = m.RealOf(4) >= 0;
    ASSERT_EQ(g.CellControls()->Count(), editKept ? 1 : 0);
    if (editKept) {
      EXPECT_EQ(g.CellControls()->GetItem(0)->Column, m.RealOf(5));
    }
    EXPECT_EQ(edit->Visible(), editKept && m.hidden.count(5) == 0);
    EXPECT_EQ(g.SortSettings()->Column(), m.RealOf(4));
    if (g.SortSettings()->IndexShow()) {
      ASSERT_EQ(g.SortIndexes()->Count(), sortKept ? 1 : 0);
      if (sortKept) {
        EXPECT_EQ(g.SortIndexes()->GetIndex(0), m.RealOf(4));
      }
    }

    // Every column shown again: widths and the edit back at their columns; the sorted column's
    // header sorts it descending now.
    g.UnHideAllColumns();
    m.hidden.clear();
    for (int c = 0; c < g.ColCount(); ++c) EXPECT_EQ(g.ColWidths(c), m.widths[static_cast<std::size_t>(c)]) << c;
    if (editKept) {
      const TRect cell = g.CellRect(m.RealOf(5), 2);
      EXPECT_TRUE(edit->Visible());
      EXPECT_EQ(edit->Left(), cell.Left);
    }
    const int sorted = m.RealOf(4);
    if (!sortKept) return;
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
      {"two columns inserted before column 2", [](Stage& S) { S.Insert(2, 2); }},
      {"three columns inserted before column 5", [](Stage& S) { S.Insert(5, 3); }},
      {"columns 1 to 3 removed, the sorted one after them", [](Stage& S) { S.Remove(1, 3); }},
      {"columns 2 and 3 removed", [](Stage& S) { S.Remove(2, 2); }},
      {"columns 3 and 4 removed, the sorted one among them", [](Stage& S) { S.Remove(3, 2); }},
      {"columns 4 to 6 removed, the sorted one and the edit's among them", [](Stage& S) { S.Remove(4, 3); }},
      {"column 1 moved to column 4's place", [](Stage& S) { S.Move(1, 4, false); }},
      {"column 4 moved to column 1's place", [](Stage& S) { S.Move(4, 1, false); }},
      {"column 6 moved to column 1's place", [](Stage& S) { S.Move(6, 1, false); }},
      {"column 1 dragged to column 4's place", [](Stage& S) { S.Move(1, 4, true); }},
      {"column 4 dragged to column 1's place", [](Stage& S) { S.Move(4, 1, true); }},
  };
  const std::vector<std::set<int>> hiddens = {{}, {2}, {3}, {6}, {2, 3}, {2, 5}, {3, 6}};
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

// A removed column's check box or button goes with it, shown nowhere and out of the control list;
// the controls of the columns after it move with them and stand at their cells; the current cell,
// which was in the removed column, stays a cell of the grid.
TEST(ColumnState, ARemovedColumnsControlGoesAndTheLaterControlsFollowTheirColumns) {
  struct Removal {
    const char* what;
    int col, count;
  };
  const Removal removals[] = {{"the check box's column", 2, 1}, {"the button's column", 4, 1}, {"both columns and the one between", 2, 3}};
  for (const bool hideLeft : {false, true})
    for (const Removal& rm : removals) {
      SCOPED_TRACE(std::string(rm.what) + (hideLeft ? ", column 1 hidden" : ""));
      MouseStage s(kCols, kRows);
      TQvStringGrid& g = *s.grid;
      for (int c = 0; c < kCols; ++c) g.SetCells(c, 0, "H" + std::to_string(c));
      // A check box in column 2, a button in column 4 and a check box in column 5.
      auto* check = new TCheckBox(s.form.get());
      auto* button = new TButton(s.form.get());
      auto* later = new TCheckBox(s.form.get());
      const std::vector<std::pair<TControl*, int>> placed = {{check, 2}, {button, 4}, {later, 5}};
      for (const auto& [control, col] : placed) {
        static_cast<TWinControl*>(control)->SetParent(&g);
        g.CellControls()->AddControl(col, 3, control);
      }
      g.UpdateCellControls(false);
      if (hideLeft) g.HideColumn(1);
      g.GotoCell(g.RealToDisplCol(rm.col), 3);
      GridDataFeatures(g)->RemoveCols(rm.col, rm.count);
      g.UnHideAllColumns();

      struct Kept {
        TControl* control;
        int was, now;
      };
      std::vector<Kept> kept;
      for (const auto& [control, col] : placed) {
        const bool removed = col >= rm.col && col < rm.col + rm.count;
        if (removed) {
          EXPECT_FALSE(control->Visible()) << col;
        } else {
          kept.push_back({control, col, col < rm.col ? col : col - rm.count});
        }
      }
      ASSERT_EQ(g.CellControls()->Count(), static_cast<int>(kept.size()));
      for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE("control " + std::to_string(i));
        const TControlItem* item = nullptr;
        for (int k = 0; k < g.CellControls()->Count(); ++k)
          if (g.CellControls()->GetItem(k)->Control == kept[i].control) item = g.CellControls()->GetItem(k);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Column, kept[i].now);
        EXPECT_EQ(g.GetAllCellText(kept[i].now, 0), "H" + std::to_string(kept[i].was));
        EXPECT_TRUE(kept[i].control->Visible());
        const TRect cell = g.CellRect(kept[i].now, 3);
        EXPECT_EQ(kept[i].control->Left(), cell.Left);
        EXPECT_EQ(kept[i].control->Top(), cell.Top);
      }
      EXPECT_GE(g.Col(), 0);
      EXPECT_LT(g.Col(), g.ColCount());
      EXPECT_EQ(g.Row(), 3);
    }
}

// The node column removed while its nodes hold rows contracted, or a column left of it removed,
// with or without a column hidden left of both: no node shows on another column's cells, and
// every row comes back by ExpandAllNodes, none lost or left hidden.
TEST(ColumnState, RemovingTheNodeColumnOrOneBeforeItLeavesNoRowHidden) {
  struct Removal {
    const char* what;
    int col, count;
    int node;  // the node column afterwards; -1: the nodes went with it
  };
  const Removal removals[] = {{"the node column", 3, 1, -1},
                              {"a column before the node column", 2, 1, 2},
                              {"the node column and its neighbours", 2, 3, -1}};
  for (const bool hideLeft : {false, true})
    for (const bool contracted : {false, true})
      for (const Removal& rm : removals) {
        SCOPED_TRACE(std::string(rm.what) + (hideLeft ? ", column 1 hidden" : "") + (contracted ? ", contracted" : ""));
        MouseStage s(kCols, 8);
        TQvStringGrid& g = *s.grid;
        TGridDataFeatures& f = *GridDataFeatures(g);
        for (int r = 1; r < 8; ++r) g.SetCells(6, r, "r" + std::to_string(r));
        g.CellNode()->SetNodeColumn(3);
        f.AddNode(1, 3);
        f.AddNode(4, 4);
        if (hideLeft) g.HideColumn(1);
        if (contracted) f.ContractNode(4);
        if (contracted) f.ContractNode(1);
        f.RemoveCols(rm.col, rm.count);
        const int text = 6 - rm.count;

        if (rm.node < 0) {
          // No node is left on the column that took the node column's place.
          EXPECT_FALSE(f.HasNodes());
          for (int r = 0; r < g.RowCount(); ++r) EXPECT_FALSE(f.IsNodeRow(r)) << r;
        } else {
          EXPECT_EQ(g.CellNode()->NodeColumn(), rm.node);
          ASSERT_TRUE(f.IsNodeRow(1));
          f.ContractNode(1);
          f.ExpandNode(1);
        }
        f.ExpandAllNodes();
        g.UnHideAllColumns();
        ASSERT_EQ(g.RowCount(), 8);
        for (int r = 1; r < 8; ++r) EXPECT_EQ(g.Cells(text, r), "r" + std::to_string(r)) << r;
        if (rm.node >= 0) {
          f.ContractAllNodes();
          EXPECT_EQ(g.RowCount(), 3);
          f.ExpandAllNodes();
          EXPECT_EQ(g.RowCount(), 8);
        }
      }
}
