// The string grid's event hooks, rows inserted and removed at a row, and the display text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "platform/kernel/application.h"
#include "tests/support/grid_data_scope.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

namespace {

// Row 2 heads a node of five rows: the grid knows its node row, its data features the node's
// span and the rows added to it.
class NodeGrid : public TQvStringGrid {
public:
  using TQvStringGrid::TQvStringGrid;
  bool IsNodeRow(int ARow) override { return ARow == 2; }
};

// The count is held by reference, so a test can change its own variable and the grid sees the new
// number at its next question. That variable must outlive the grid.
struct NodeData : TGridDataServices {
  NodeData(TBaseGrid& Grid, const int& Added) : TGridDataServices(&Grid), added(Added) {}
  const int& added;
  // The span counts the node row itself, so 5 means four rows below it; other rows answer -1.
  int GetNodeSpan(int ARow) override { return ARow == 2 ? 5 : -1; }
  int GetNodeAddedRowCount(int ARow, int) override { return ARow == 2 ? added : 0; }
};

}  // namespace

// Each text must come back with exactly one anchor. The second holds two links, and only the http
// one is wrapped while the ftp one stays plain.
TEST(StringGridDisplayText, LinksAreWrappedFirstPrefixOnly) {
  struct Case {
    const char* text;
    const char* anchored;  // the link that must sit inside the anchor
    const char* plain;     // a link that must stay outside any anchor, or ""
  } cases[] = {
      {"see www.example.org now", "www.example.org", ""},
      {"http://a.example and ftp://b.example", "http://a.example", "ftp://b.example"},
      {"mail mailto:x@example.org", "mailto:x@example.org", ""},
  };
  TQvStringGrid g(nullptr);
  g.URLShowInText = true;
  for (const Case& c : cases) {
    g.SetCells(1, 1, c.text);
    const std::string shown = g.GetCells(1, 1);
    // The link must stand directly between the end of the opening tag and the closing tag, so the
    // check does not depend on how the tag's attributes are written.
    const std::string href = std::string(">") + c.anchored + "</a>";
    EXPECT_NE(shown.find(href), std::string::npos) << shown;
    // The first and the last closing tag are at the same place only when there is a single one.
    EXPECT_EQ(shown.find("</a>"), shown.rfind("</a>")) << "one anchor only: " << shown;
    if (*c.plain) {
      EXPECT_EQ(shown.find(std::string(">") + c.plain), std::string::npos) << shown;
    }
  }
  g.URLShowInText = false;
  g.SetCells(1, 1, "www.example.org");
  EXPECT_EQ(g.GetCells(1, 1), "www.example.org");
}

TEST(StringGridDisplayText, GroupCountFollowsNodeRowsInColumnOne) {
  int added = 0;
  // The scope is opened before the grid is built so that the grid gets NodeData as its data
  // services. The counter is declared before both, because the services keep a reference to it.
  GridDataServicesScope data([&added](TBaseGrid& Grid) { return std::make_unique<NodeData>(Grid, added); });
  NodeGrid g(nullptr);
  g.SetCells(1, 2, "Group");
  g.SetCells(2, 2, "Other");
  EXPECT_EQ(g.GetCells(1, 2), "Group");
  g.Grouping()->SetShowGroupCount(true);
  // A span of 5 less the node row itself gives 4. Column 2 of the same row stays bare, as the
  // count belongs to column 1.
  EXPECT_EQ(g.GetCells(1, 2), "Group (4)");
  EXPECT_EQ(g.GetCells(2, 2), "Other");
  added = 1;
  g.Grouping()->SetGroupCountFormat(" [%d]");
  // One added row is taken off as well: 5 - 1 - 1 = 3. The format supplies its own leading space
  // and brackets.
  EXPECT_EQ(g.GetCells(1, 2), "Group [3]");
  EXPECT_EQ(g.GetPlainCell(1, 2), "Group");  // the stored text stays as written
}

TEST(StringGridHooks, SmallAnswersWithAndWithoutHandlers) {
  TQvStringGrid g(nullptr);
  EXPECT_TRUE(g.DoColumnSize(2));
  g.OnColumnSize = [](TObject*, int ACol, bool& Allow) { Allow = ACol != 2; };
  EXPECT_FALSE(g.DoColumnSize(2));
  EXPECT_TRUE(g.DoCanShowFixedDropDown(1));

  EXPECT_FALSE(g.WantsTabFromEditor());
  // The handler does nothing; its being assigned is enough to make the grid want the Tab key.
  g.OnCellValidate = [](TObject*, int, int, std::string&, bool&) {};
  EXPECT_TRUE(g.WantsTabFromEditor());

  // Starts as true so that the false below must have been written by the call.
  bool designing = true;
  EXPECT_FALSE(g.GetDesigning(designing));
  EXPECT_FALSE(designing);

  g.SetOptions(g.Options() | goEditing);
  g.DisableEditing();
  EXPECT_FALSE(g.Options() & goEditing);

  // Rows 0 and 1 are fixed, so the first row that can be current is 2, not 0.
  g.SetFixedRows(2);
  g.SetCurrentRow(6);
  g.GoToFirstRow();
  EXPECT_EQ(g.Row(), 2);

  std::vector<int> rects;
  g.OnSelectionChanged = [&](TObject*, int L, int T, int R, int B) { rects = {L, T, R, B}; };
  g.DoSelectionChanged(1, 2, 3, 4);
  EXPECT_EQ(rects, (std::vector<int>{1, 2, 3, 4}));
  // Calling the handler does not settle the change: the pending flag is set afterwards.
  EXPECT_TRUE(g.SelectionChangePending);
}

TEST(StringGridHooks, EllipsisClickNamesTheRealColumnAndKeepsTheHandlersText) {
  TQvStringGrid g(nullptr);
  g.SetColCount(5);
  g.HideColumn(1);  // display column 2 is real column 3
  g.SetCurrentCol(2);
  g.SetCurrentRow(3);
  // Without a handler the text comes back unchanged.
  EXPECT_EQ(g.DoEllipsClick("abc"), "abc");
  int col = -1, row = -1;
  g.OnEllipsClick = [&](TObject*, int ACol, int ARow, std::string& S) {
    col = ACol;
    row = ARow;
    S += "!";
  };
  EXPECT_EQ(g.DoEllipsClick("abc"), "abc!");
  // The column is translated from display to real, 2 to 3, while the row is passed as it is.
  EXPECT_EQ(col, 3);
  EXPECT_EQ(row, 3);
}

// The form is shown and messages are processed after each focus change, so that the grid's answer
// rests on real focus. Unfocused, the selection shows until AutoHideSelection is set; focus brings
// it back, and clNone hides it even then.
TEST(StringGridHooks, SelectionVisibleFollowsFocusOnlyWithAutoHide) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* g = new TQvStringGrid(&form);
  g->SetParent(&form);
  auto* other = new TEdit(&form);
  other->SetParent(&form);
  form.Show();
  other->SetFocus();
  Application->ProcessMessages();
  EXPECT_TRUE(g->SelectionVisible());
  g->AutoHideSelection = true;
  EXPECT_FALSE(g->SelectionVisible());
  g->SetFocus();
  Application->ProcessMessages();
  EXPECT_TRUE(g->SelectionVisible());
  g->SelectionColor = clNone;
  EXPECT_FALSE(g->SelectionVisible());
}

// The button's tag is the index of the item and HoverButtonRow supplies the row. With two items,
// tag 1 names the second; tag 7 and a null sender match none, so just one entry is logged.
TEST(StringGridHooks, HoverButtonClickNamesTheItemByTag) {
  TQvStringGrid g(nullptr);
  g.HoverButtons()->Buttons().Add();
  g.HoverButtons()->Buttons().Add();
  g.HoverButtonRow = 4;
  std::vector<std::pair<int, int>> log;
  g.OnHoverButtonClick = [&](TObject*, int ARow, THoverButtonsCollectionItem* Item) {
    log.emplace_back(ARow, Item->Index());
  };
  TButton button(nullptr);
  button.SetTag(1);
  g.DoHoverButtonClick(&button);
  button.SetTag(7);  // no such item: nothing fires
  g.DoHoverButtonClick(&button);
  g.DoHoverButtonClick(nullptr);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], std::make_pair(4, 1));
}

// The rows go from r1, r2, r3 to r1, blank, r2, r3 after the insertion. Deleting row 3 takes r2
// and moves r3 up into its place; deleting row 1 twice takes r1 and then the blank row, which
// leaves r3 in row 1.
TEST(StringGridHooks, RowsInsertedAndRemovedAtARow) {
  TQvStringGrid g(nullptr);
  g.SetColCount(2);
  g.SetFixedRows(1);
  g.SetRowCount(4);
  for (int r = 1; r < 4; ++r) g.SetCells(0, r, "r" + std::to_string(r));
  g.InsertRowAt(2);
  EXPECT_EQ(g.RowCount(), 5);
  EXPECT_EQ(g.GetCells(0, 1), "r1");
  EXPECT_EQ(g.GetCells(0, 2), "");
  EXPECT_EQ(g.GetCells(0, 3), "r2");
  std::vector<int> deleted;
  g.OnAutoDeleteRow = [&](TObject*, int ARow) { deleted.push_back(ARow); };
  g.DeleteRowAt(3);
  EXPECT_EQ(g.RowCount(), 4);
  EXPECT_EQ(g.GetCells(0, 3), "r3");
  g.DeleteRowAt(1);
  g.DeleteRowAt(1);
  EXPECT_EQ(g.RowCount(), 2);
  // The only data row is emptied, not removed.
  EXPECT_EQ(g.GetCells(0, 1), "r3");
  g.DeleteRowAt(1);
  EXPECT_EQ(g.RowCount(), 2);
  EXPECT_EQ(g.GetCells(0, 1), "");
  // The handler is told about all four deletions, including the last, which only emptied the row.
  EXPECT_EQ(deleted, (std::vector<int>{3, 1, 1, 1}));
  g.DeleteRowAt(9);  // out of range: nothing
  g.InsertRowAt(-1);
  EXPECT_EQ(g.RowCount(), 2);
}

// The second insertion is at row 3, directly above the footer by then in row 4 with r2 between
// them moving down: r1, blank and r2 must shift while "sum" stays last.
TEST(StringGridHooks, ARowInsertedAboveAFloatingFooterLeavesTheFooterLast) {
  TQvStringGrid g(nullptr);
  g.SetColCount(2);
  g.SetFixedRows(1);
  g.SetRowCount(4);
  g.FloatingFooter()->SetVisible(true);
  for (int r = 1; r < 3; ++r) g.SetCells(0, r, "r" + std::to_string(r));
  g.SetCells(0, 3, "sum");
  for (const int at : {1, 3}) {
    SCOPED_TRACE(at);
    // Taken before the insertion, the old row count is the index of the last row after it: 4 on
    // the first pass and 5 on the second.
    const int rows = g.RowCount();
    g.InsertRowAt(at);
    EXPECT_EQ(g.GetCells(0, at), "");
    EXPECT_EQ(g.GetCells(0, rows), "sum");
  }
  // The first pass moves r1 to row 2 and r2 to row 3. The second inserts at 3, so r1 keeps its
  // place and r2 goes on to row 4.
  EXPECT_EQ(g.GetCells(0, 2), "r1");
  EXPECT_EQ(g.GetCells(0, 4), "r2");
}
