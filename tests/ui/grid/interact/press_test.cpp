// The left button's press: the modifier rule, cell kinds that answer the press themselves
// (ratings, check boxes, links), vetoes, merged cells and the fixed-column sizing it starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/os/shell.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/grid_options.h"
#include "tests/ui/grid/interact/mouse_stage.h"

namespace {

TCellGraphic* Put(TQvStringGrid& G, int ACol, int ARow, TCellType Type) {
  auto* graphic = new TCellGraphic;
  graphic->SetCellType(Type);
  G.SetCellGraphic(ACol, ARow, graphic);
  return graphic;
}

}  // namespace

TEST(GridPress, OnlyOneModifierCountsAltBeforeShiftBeforeCtrl) {
  MouseStage s;
  const struct {
    Qt::KeyboardModifiers mods;
    TShiftState expected;
  } cases[] = {
      {Qt::NoModifier, 0},
      {Qt::ControlModifier, ssCtrl},
      {Qt::ShiftModifier, ssShift},
      {Qt::ControlModifier | Qt::ShiftModifier, ssShift},
      {Qt::AltModifier | Qt::ShiftModifier, ssAlt},
  };
  for (const auto& c : cases) {
    s.Click(s.Middle(2, 2), c.mods);
    EXPECT_EQ(s.Mouse().PressShift(), c.expected) << static_cast<int>(c.mods);
  }
}

TEST(GridPress, VetoedClickLeavesTheGridAsItWas) {
  MouseStage s;
  s.grid->OnCanClickCell = [](TObject*, int, int, bool& Allow) { Allow = false; };
  s.Click(s.Middle(3, 4));
  EXPECT_EQ(s.grid->Col(), 1);
  EXPECT_EQ(s.grid->Row(), 1);
  // The release that follows is an ordinary one.
  EXPECT_EQ(s.events, std::vector<std::string>{"up"});
}

TEST(GridPress, PressOnAMergedCellsLowerPartSelectsItsBaseCell) {
  MouseStage s;
  s.grid->MergeCells(2, 2, 1, 3);
  s.Click(s.Middle(2, 4));
  EXPECT_EQ(s.grid->Col(), 2);
  EXPECT_EQ(s.grid->Row(), 2);
}

TEST(GridPress, RatingCellTakesHalfAPointPerFullNinePixels) {
  const struct {
    int dx;
    double rate;
    bool allow;
  } cases[] = {{44, 2.0, true}, {45, 2.5, true}, {8, 0.0, true}, {45, 2.5, false}};
  for (const auto& c : cases) {
    MouseStage s;
    s.grid->SetOptions(s.grid->Options() | goEditing);
    Put(*s.grid, 2, 2, ctRating);
    s.grid->SetCells(2, 2, "1");
    double seen = -1;
    s.grid->OnRatingChange = [&](TObject*, int, int, double Rate, bool& Allow) {
      seen = Rate;
      Allow = c.allow;
    };
    const TPoint corner = s.Corner(2, 2);
    s.Click({corner.X + c.dx, corner.Y + 10});
    EXPECT_DOUBLE_EQ(seen, c.rate) << c.dx;
    if (c.allow)
      EXPECT_NE(s.grid->Cells(2, 2), "1");
    else
      EXPECT_EQ(s.grid->Cells(2, 2), "1");
  }
}

TEST(GridPress, CheckBoxToggledByAPressFiresTheClickWithTheNewState) {
  MouseStage s;
  s.grid->SetOptions(s.grid->Options() | goEditing);
  Put(*s.grid, 2, 3, ctCheckBox);
  std::vector<bool> states;
  s.grid->OnCheckBoxClick = [&](TObject*, int, int, bool State) { states.push_back(State); };
  s.Click(s.Middle(2, 3));
  s.Click(s.Middle(2, 3));
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

// A link in a cell: "CELL://" jumps inside the grid, web and mail links open outside, anything
// else only reaches OnAnchorClick; the release after it does nothing.
TEST(GridPress, LinksJumpOpenOrAreLeftToTheApplication) {
  const struct {
    std::string anchor;
    TPoint current;
    bool opened;
  } cases[] = {
      {"CELL://r5c2", {2, 5}, false}, {"CELL://R5C2", {2, 5}, false}, {"CELL://x", {1, 1}, false},
      {"http://example.com/", {1, 1}, true}, {"mailto:ops@example.com", {1, 1}, true},
      {"file:///etc/passwd", {1, 1}, false}, {"javascript:alert(1)", {1, 1}, false},
  };
  for (const auto& c : cases) {
    MouseStage s;
    std::vector<std::string> opened, clicked;
    auto previous = SetShellOpenHandler([&](const std::string& Target) {
      opened.push_back(Target);
      return true;
    });
    s.grid->OnAnchorClick = [&](TObject*, int, int, const std::string& Anchor, bool&) { clicked.push_back(Anchor); };
    s.grid->SetCells(3, 3, "<A href=\"" + c.anchor + "\">jump jump</A>");
    const TPoint corner = s.Corner(3, 3);
    s.Click({corner.X + 8, corner.Y + 10});
    SetShellOpenHandler(previous);
    EXPECT_EQ(s.grid->Col(), c.current.X) << c.anchor;
    EXPECT_EQ(s.grid->Row(), c.current.Y) << c.anchor;
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.anchor;
    EXPECT_EQ(clicked, std::vector<std::string>{c.anchor});
    EXPECT_EQ(std::count(s.events.begin(), s.events.end(), "up"), 0) << c.anchor;
  }
}
