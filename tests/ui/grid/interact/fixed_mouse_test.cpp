// Presses and releases on fixed cells: the drop-down button's menu, the header editors a click
// opens, the filter row's type menu and the filter lists below the headers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/menus.h"
#include "tests/ui/grid/interact/mouse_stage.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/drop_lists.h"
#include "ui/grid/edit/editor_wrappers.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/look_settings.h"

// Clicks a live grid at points taken from CellRect plus a pixel offset, so the tests pin down
// where one zone of a fixed cell ends and the next begins. Settings and handlers must be in place
// before the click they affect: the stage delivers the event and runs the message loop before
// returning, so menus, editors and lists can be checked on the next line. Each test, and each row
// of a case table, builds its own stage, which keeps an open popup or editor from leaking into the
// next case.
TEST(GridFixedMouse, DropDownButtonPopsTheMenuTaggedWithTheColumn) {
  MouseStage s;
  TQvStringGrid& g = *s.grid;
  TPopupMenu menu(g.Owner());
  auto* item = new TMenuItem(&menu);
  item->SetCaption("Sort");
  menu.Items()->Add(item);
  g.HoverFixedCells = hfAll;
  g.ControlLook()->SetFixedDropDownButton(true);
  g.SetFixedDropDownMenu(&menu);
  std::vector<int> asked;
  // Records the column only and leaves the menu and the flag passed by reference untouched, so the
  // menu set on the grid is the one that pops.
  g.OnFixedDropDownClick = [&](TObject*, int ACol, int, TPopupMenu*&, bool&) { asked.push_back(ACol); };
  const TRect header = g.CellRect(3, 0);
  s.Click({header.Right - 10, header.Top + 8});
  EXPECT_EQ(asked, (std::vector<int>{3}));
  EXPECT_EQ(menu.Tag(), 3);
  ASSERT_NE(menu.ShownMenu(), nullptr);
  menu.CloseUp();
  // Left of the button zone the press is an ordinary header press; a vetoing handler shows none.
  s.Click({header.Right - 20, header.Top + 8});
  EXPECT_EQ(asked.size(), 1u);
  // The count staying at 1 after this click shows that the veto is asked before
  // OnFixedDropDownClick, which then does not fire.
  g.OnCanShowFixedDropDown = [](TObject*, int, bool& CanShow) { CanShow = false; };
  s.Click({header.Right - 10, header.Top + 8});
  EXPECT_EQ(asked.size(), 1u);
  // The menu is declared after the stage and so is destroyed before it; clearing the pointer keeps
  // the grid from holding a dead menu during teardown.
  g.SetFixedDropDownMenu(nullptr);
}

TEST(GridFixedMouse, HeaderEditorOpensByTheConfiguredButtonAwayFromSizingBorders) {
  // Left-click editing covers the header row and the fixed column, right-click editing the header
  // row alone. With column sizing on, 3 pixels from the edge belongs to the border and 30 to the
  // editor.
  const struct {
    const char* what;
    TGridFixedCellEdit edit;
    Qt::MouseButton button;
    int col, row, dx;  // dx: pixels from the cell's left edge
    bool colSizing, opens;
  } cases[] = {
      {"left click in the header row", fceLeftClick, Qt::LeftButton, 3, 0, 30, false, true},
      {"left click in a fixed column", fceLeftClick, Qt::LeftButton, 0, 3, 30, false, true},
      {"right button with left-click editing", fceLeftClick, Qt::RightButton, 3, 0, 30, false, false},
      {"right click in the header row", fceRightClick, Qt::RightButton, 3, 0, 30, false, true},
      {"right click in a fixed column only", fceRightClick, Qt::RightButton, 0, 3, 30, false, false},
      {"near a border with column sizing", fceLeftClick, Qt::LeftButton, 3, 0, 3, true, false},
      {"inside with column sizing", fceLeftClick, Qt::LeftButton, 3, 0, 30, true, true},
  };
  for (const auto& c : cases) {
    MouseStage s;
    TQvStringGrid& g = *s.grid;
    if (c.colSizing) g.SetOptions(g.Options() | goColSizing);
    g.MouseActions()->SetFixedRowsEdit(c.edit);
    g.SetCells(c.col, c.row, "Name");
    const TRect r = g.CellRect(c.col, c.row);
    const TPoint at{r.Left + c.dx, r.Top + 10};
    // Press and Release are sent separately because the stage's Click takes no button and would
    // send the left one.
    s.Press(at, Qt::NoModifier, c.button);
    s.Release(at, Qt::NoModifier, c.button);
    const bool shown = g.FilterRowEdit()->Visible();
    EXPECT_EQ(shown, c.opens) << c.what;
    if (shown) {
      EXPECT_EQ(g.FixedEditCell(), (TPoint{c.col, c.row})) << c.what;
      EXPECT_EQ(g.FilterRowEdit()->Text(), "Name") << c.what;
    }
  }
}

TEST(GridFixedMouse, FilterTypeMenuShowsTheTypeNamesTheApplicationLetsThrough) {
  MouseStage s;
  TQvStringGrid& g = *s.grid;
  g.SetFixedRows(2);
  g.FilterEdit()->SetRow(1);
  g.FilterEdit()->SetEnabled(true);
  TStringList names;
  for (const char* n : {"Enthält", "Beginnt mit", "Endet mit", "Gleich"}) names.Add(n);
  g.FilterEdit()->SetTypeNames(names);
  // Index 2 is "Endet mit". It is hidden rather than removed: the menu still counts 4 items, so
  // item positions keep matching the type names.
  g.OnShowFilterEdit = [](TObject*, int, int AIndex, bool& DoShow) { DoShow = AIndex != 2; };
  const TRect r = g.CellRect(2, 1);
  s.Click({r.Left + 6, r.Top + 6});
  TPopupMenu* menu = s.Mouse().FilterTypeMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Tag(), 2);
  ASSERT_EQ(menu->Items()->Count(), 4);
  std::vector<bool> visible;
  for (int i = 0; i < 4; ++i) visible.push_back(menu->Items()->Items(i)->Visible());
  EXPECT_EQ(visible, (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(menu->Items()->Items(1)->Caption(), "Beginnt mit");
  EXPECT_EQ(g.GridState(), gsNormal);
  menu->CloseUp();
  // A press past the icon opens the filter row's editor instead.
  s.Click({r.Left + 30, r.Top + 10});
  EXPECT_TRUE(g.FilterRowEdit()->Visible());
}

TEST(GridFixedMouse, FilterListOpensBelowItsButtonAndStaysInsideTheGrid) {
  const struct {
    int col;
    bool columnWidth;
  } cases[] = {{2, false}, {5, false}, {3, true}};
  for (const auto& c : cases) {
    MouseStage s;
    TQvStringGrid& g = *s.grid;
    g.SetFilterDropDownAuto(true);
    g.FilterDropDownRow = 0;
    g.FilterDropDown()->SetWidth(150);
    g.FilterDropDown()->SetHeight(100);
    g.FilterDropDown()->SetColumnWidth(c.columnWidth);
    // Odd rows get "Rot" and even rows "Blau", so the automatic list has two distinct values to
    // gather.
    for (int r = 1; r < g.RowCount(); ++r) g.SetCells(c.col, r, r % 2 ? "Rot" : "Blau");
    std::vector<std::string> log;
    g.OnFilterShow = [&](TObject*, int ACol, bool&) { log.push_back("show " + std::to_string(ACol)); };
    g.OnFilterClose = [&](TObject*, int ACol) { log.push_back("close " + std::to_string(ACol)); };
    const TRect header = g.CellRect(c.col, 0);
    s.Click({header.Right - 10, header.Top + 8});
    TDropList& list = *g.FilterList();
    ASSERT_TRUE(list.Visible()) << c.col;
    EXPECT_EQ(list.Column, c.col);
    EXPECT_GE(list.Items().IndexOf("Rot"), 0);
    EXPECT_GE(list.Items().IndexOf("Blau"), 0);
    // The list starts 16 pixels down, under the button but still within the 22-pixel header.
    EXPECT_EQ(list.Top(), header.Top + 16);
    if (c.columnWidth) {
      EXPECT_EQ(list.Left(), header.Left);
      EXPECT_EQ(list.Width(), header.Right - header.Left);
    } else {
      EXPECT_EQ(list.Width(), 150);
      const int wanted = header.Right - 16;
      // Column 2 ends near x 194, so the list starts near 178 and ends near 328, inside the
      // 440-wide grid. Column 5 ends near 389; starting at 373 would reach 523, so the list is
      // right-aligned to the header instead.
      EXPECT_EQ(list.Left(), wanted + 150 > g.Width() ? header.Right - 150 : wanted) << c.col;
      EXPECT_LE(list.Left() + list.Width(), g.Width());
    }
    // A release elsewhere closes it.
    s.Click(s.Middle(1, 3));
    EXPECT_FALSE(list.Visible());
    // Comparing the whole log also catches a repeated show or close, or one naming another column.
    EXPECT_EQ(log, (std::vector<std::string>{"show " + std::to_string(c.col), "close " + std::to_string(c.col)}));
  }
}
