// Repainting part of the grid: a cell, a row's band, a column's band or a range of cells is
// painted again without the cells around it.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "ui/grid/string_grid.h"

namespace {

// Notes the cells each paint draws.
class TPaintLogGrid : public TQvStringGrid {
public:
  using TQvStringGrid::TQvStringGrid;
  std::set<std::pair<int, int>> Drawn;

protected:
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override {
    Drawn.insert({ACol, ARow});
    TQvStringGrid::DrawCell(ACol, ARow, ARect, AState);
  }
};

TEST(RepaintBand, OnlyTheAskedCellsPaintAgain) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 420, 320);
  auto* g = new TPaintLogGrid(&form);
  g->SetParent(&form);
  g->SetBounds(0, 0, 400, 300);
  g->SetScrollBars(ssNone);
  g->SetColCount(5);
  g->SetRowCount(10);
  g->SetDefaultColWidth(64);
  g->SetDefaultRowHeight(22);
  form.Show();
  Application->ProcessMessages();
  ASSERT_FALSE(g->Drawn.empty());

  struct Case {
    const char* name;
    std::function<void()> repaint;
    std::function<bool(int, int)> expected;  // the cells that must paint; no others may
  };
  const std::vector<Case> cases = {
      {"cell", [&] { g->RepaintCell(2, 4); }, [](int c, int r) { return c == 2 && r == 4; }},
      {"row", [&] { g->RepaintRow(3); }, [](int, int r) { return r == 3; }},
      // The column's scrolling part: the fixed row stays.
      {"column", [&] { g->RepaintCol(1); }, [](int c, int r) { return c == 1 && r >= 1; }},
      {"range", [&] { g->RepaintCellRange(TGridRect{1, 2, 2, 5}); },
       [](int c, int r) { return c >= 1 && c <= 2 && r >= 2 && r <= 5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g->Drawn.clear();
    c.repaint();
    Application->ProcessMessages();
    int wanted = 0;
    for (int col = 0; col < 5; ++col)
      for (int row = 0; row < 10; ++row) {
        if (!c.expected(col, row)) continue;
        ++wanted;
        EXPECT_TRUE(g->Drawn.count({col, row})) << col << "," << row;
      }
    ASSERT_GT(wanted, 0);
    // Neighbours that only touch the band at a grid line may paint along; nothing further.
    for (const auto& [col, row] : g->Drawn) {
      bool near = false;
      for (int dc = -1; dc <= 1; ++dc)
        for (int dr = -1; dr <= 1; ++dr) near = near || c.expected(col + dc, row + dr);
      EXPECT_TRUE(near) << col << "," << row;
    }
    EXPECT_LT(static_cast<int>(g->Drawn.size()), 50);
  }
}

}  // namespace
