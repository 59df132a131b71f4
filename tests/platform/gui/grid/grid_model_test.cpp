#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "platform/gui/grid/grid_axis.h"

namespace {

// The first eight rows' texts (column 1) and heights of two grids are the same.
void ExpectSameRows(TStringGrid& g, TStringGrid& t) {
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(g.Cells(1, r), t.Cells(1, r)) << r;
    EXPECT_EQ(g.RowHeights(r), t.RowHeights(r)) << r;
  }
}

// Lists out of order, twice, outside the rows or more than the rows, given to Move: nothing moves.
void ExpectBadListsMoveNothing(const std::function<void(TStringGrid&, const std::vector<int>&)>& move) {
  GridStage s;
  TStringGrid& g = *s.grid;
  g.SetRowCount(4);
  for (int r = 0; r < 4; ++r) g.SetCells(0, r, std::to_string(r));
  // First and last within the rows but out of order between them too.
  for (const std::vector<int>& bad : {std::vector<int>{2, 1}, std::vector<int>{1, 1}, std::vector<int>{4},
                                      std::vector<int>{-1}, std::vector<int>{0, 1, 2, 3, 4}, std::vector<int>{0, 2, 1, 3},
                                      std::vector<int>{1, 5, 3}, std::vector<int>{0, 2, 2, 3}}) {
    move(g, bad);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(g.Cells(0, r), std::to_string(r));
  }
}

struct Token : TObject {};
}  // namespace

TEST(GridAxis, OffsetsAndHitsFollowSizesMovesAndExchangesLikeAPlainList) {
  std::mt19937 rng(7);
  TGridAxis axis;
  axis.SetDefaultSize(10);
  axis.SetLineWidth(1);
  axis.SetCount(300);
  std::vector<int> sizes(300, 10);
  for (int step = 0; step < 2000; ++step) {
    const int a = static_cast<int>(rng() % sizes.size()), b = static_cast<int>(rng() % sizes.size());
    switch (rng() % 4) {
      case 0: {
        const int v = static_cast<int>(rng() % 4 == 0 ? 0 : rng() % 30);
        axis.SetSize(a, v);
        sizes[static_cast<std::size_t>(a)] = v;
        break;
      }
      case 1: {
        axis.Move(a, b);
        const int v = sizes[static_cast<std::size_t>(a)];
        sizes.erase(sizes.begin() + a);
        sizes.insert(sizes.begin() + b, v);
        break;
      }
      case 2:
        axis.Exchange(a, b);
        std::swap(sizes[static_cast<std::size_t>(a)], sizes[static_cast<std::size_t>(b)]);
        break;
      default: break;
    }
    // Compare starts and hits at a few places.
    std::int64_t start = 0;
    for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
      const int extent = sizes[static_cast<std::size_t>(i)] > 0 ? sizes[static_cast<std::size_t>(i)] + 1 : 0;
      if (i % 37 == step % 37) {
        ASSERT_EQ(axis.Start(i), start) << "step " << step << " index " << i;
        if (extent > 0) {
          ASSERT_EQ(axis.IndexAt(start), i);
          ASSERT_EQ(axis.IndexAt(start + extent - 1), i);
        }
      }
      start += extent;
    }
    ASSERT_EQ(axis.Total(), start);
    ASSERT_EQ(axis.IndexAt(start), 300);
  }
  axis.SetDefaultSize(5);  // drops every individual size
  EXPECT_EQ(axis.Size(17), 5);
  EXPECT_EQ(axis.Start(10), 60);
}

// Before the offsets are laid out again (after a move) every offset hits the entry a plain
// list names, near the start as further down, on axes shorter and longer than the first few
// entries and with hidden entries among them.
TEST(GridAxis, HitsBeforeTheOffsetsAreLaidOutAreThoseOfAPlainList) {
  for (const int count : {1, 5, 63, 64, 65, 200}) {
    SCOPED_TRACE("count " + std::to_string(count));
    TGridAxis axis;
    axis.SetDefaultSize(10);
    axis.SetLineWidth(1);
    axis.SetCount(count);
    std::vector<int> sizes(static_cast<std::size_t>(count), 10);
    for (int i = 0; i < count; i += 3) {
      const int v = i % 2 == 0 ? 0 : 4 + i % 7;
      axis.SetSize(i, v);
      sizes[static_cast<std::size_t>(i)] = v;
    }
    axis.Move(0, count - 1);
    std::rotate(sizes.begin(), sizes.begin() + 1, sizes.end());
    std::vector<std::int64_t> ends;
    std::int64_t end = 0;
    for (int size : sizes) ends.push_back(end += size > 0 ? size + 1 : 0);
    for (std::int64_t offset = 0; offset <= end + 2; ++offset) {
      // The offset's entry: the first whose end lies past it.
      const int expected = static_cast<int>(std::upper_bound(ends.begin(), ends.end(), offset) - ends.begin());
      // A line width changed and changed back: the offsets are to be laid out again.
      axis.SetLineWidth(2);
      axis.SetLineWidth(1);
      ASSERT_EQ(axis.IndexAt(offset), expected) << "offset " << offset;
    }
  }
}

TEST(GridModel, CountChangesKeepTheRemainingCellsAndDropTheRest) {
  GridStage s;
  TStringGrid& g = *s.grid;
  Token t;
  g.SetCells(1, 1, "a");
  g.SetCells(4, 4, "corner");
  g.SetObjects(4, 4, &t);
  g.SetRowCount(3);
  g.SetColCount(3);
  EXPECT_EQ(g.Cells(1, 1), "a");
  EXPECT_EQ(g.Cells(4, 4), "");  // outside: nothing
  g.SetRowCount(5);
  g.SetColCount(5);
  EXPECT_EQ(g.Cells(1, 1), "a");
  EXPECT_EQ(g.Cells(4, 4), "");
  EXPECT_EQ(g.Objects(4, 4), nullptr);
  // Writing outside the grid is ignored rather than growing anything.
  g.SetCells(9, 9, "x");
  EXPECT_EQ(g.Cells(9, 9), "");
}

TEST(GridModel, FixedCountsMustLeaveAScrollableRowAndColumn) {
  GridStage s;
  TStringGrid& g = *s.grid;
  EXPECT_THROW(g.SetFixedRows(5), EInvalidGridOperation);
  EXPECT_THROW(g.SetFixedCols(-1), EInvalidGridOperation);
  EXPECT_EQ(g.FixedRows(), 1);
  g.SetRowCount(1);  // the fixed rows give way to a lower count
  EXPECT_EQ(g.FixedRows(), 0);
  EXPECT_EQ(g.Row(), 0);
}

TEST(GridModel, LoweringCountsClampsCurrentCellAndTopRow) {
  GridStage s(200, 105);
  TStringGrid& g = *s.grid;
  g.SetRowCount(50);
  g.SetRow(40);
  EXPECT_GT(g.TopRow(), 30);
  g.SetRowCount(10);
  EXPECT_EQ(g.Row(), 9);
  EXPECT_LE(g.TopRow(), 9);
  EXPECT_EQ(g.TopRow(), 7);  // rows 7..9 fill the 80 pixels below the fixed row
}

TEST(GridModel, RowsAssignmentCopiesTextsAndObjects) {
  GridStage s;
  TStringGrid& g = *s.grid;
  Token t;
  g.SetCells(0, 1, "x");
  g.SetCells(2, 1, "y");
  g.SetObjects(2, 1, &t);
  auto copy = g.Rows(1);
  g.SetRows(3, *copy);
  EXPECT_EQ(g.Cells(2, 3), "y");
  EXPECT_EQ(g.Objects(2, 3), &t);
  g.SetCells(2, 1, "changed");
  EXPECT_EQ(g.Cells(2, 3), "y");  // a copy, not a view
  auto col = g.Cols(2);
  EXPECT_EQ(col->Count(), 5);
  EXPECT_EQ(col->Get(1), "changed");
}

TEST(GridModel, MovesCarryTextsObjectsSizesAndTheCurrentCell) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  Token t;
  for (int r = 0; r < 5; ++r) g.SetCells(1, r, "r" + std::to_string(r));
  g.SetObjects(2, 1, &t);
  g.SetRowHeights(1, 40);
  g.SetRow(1);
  g.log.clear();
  g.MoveRow(1, 3);
  EXPECT_EQ(g.log, (std::vector<std::string>{"RowMoved 1,3"}));
  EXPECT_EQ(g.Cells(1, 1), "r2");
  EXPECT_EQ(g.Cells(1, 3), "r1");
  EXPECT_EQ(g.Objects(2, 3), &t);
  EXPECT_EQ(g.RowHeights(3), 40);
  EXPECT_EQ(g.RowHeights(1), 24);
  EXPECT_EQ(g.Row(), 3);

  g.SetCells(3, 0, "head3");
  g.MoveColumn(3, 1);
  EXPECT_EQ(g.Cells(1, 0), "head3");
  EXPECT_EQ(g.Cells(2, 3), "r1");

  g.log.clear();
  g.DeleteRow(2);  // through the row move, then one row less
  EXPECT_EQ(g.log, (std::vector<std::string>{"RowMoved 2,4"}));
  EXPECT_EQ(g.RowCount(), 4);
  EXPECT_EQ(g.Cells(2, 2), "r1");
}

TEST(GridModel, ExchangeSwapsTwoRowsOnly) {
  GridStage s;
  TStringGrid& g = *s.grid;
  for (int r = 0; r < 5; ++r) g.SetCells(0, r, std::to_string(r));
  g.SetRowHeights(1, 30);
  g.ExchangeRows(1, 4);
  EXPECT_EQ(g.Cells(0, 1), "4");
  EXPECT_EQ(g.Cells(0, 4), "1");
  EXPECT_EQ(g.Cells(0, 2), "2");
  EXPECT_EQ(g.RowHeights(4), 30);
  EXPECT_EQ(g.RowHeights(1), 24);
}

TEST(GridModel, ExchangingHeightsKeepsTheTopRowClamped) {
  GridStage s;  // 80 pixels below the fixed row
  TStringGrid& g = *s.grid;
  g.SetRowCount(8);
  g.SetRowHeights(7, 70);
  g.SetTopRow(99);
  EXPECT_EQ(g.TopRow(), 7);  // only the tall last row fits
  g.ExchangeRows(1, 7);      // now the last rows are short: the top may not stay at 7
  EXPECT_EQ(g.TopRow(), 5);
}

TEST(GridModel, PermutingRowsMovesContentsAndHeightsAtOnceAndIgnoresAnythingButAnOrder) {
  GridStage s;
  TStringGrid& g = *s.grid;
  g.SetRowCount(8);
  for (int r = 0; r < 8; ++r) g.SetCells(0, r, std::to_string(r));
  g.SetRowHeights(7, 70);
  g.SetTopRow(99);
  EXPECT_EQ(g.TopRow(), 7);
  const std::vector<int> order{0, 7, 2, 3, 4, 5, 6, 1};
  // Each a wrong order: too short, a row twice, a row out of range.
  for (const std::vector<int>& bad : {std::vector<int>{0, 1, 2}, std::vector<int>{0, 7, 2, 3, 4, 5, 6, 7},
                                      std::vector<int>{0, 8, 2, 3, 4, 5, 6, 1}}) {
    g.PermuteRows(bad);
    EXPECT_EQ(g.Cells(0, 1), "1");
  }
  g.PermuteRows(order);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(g.Cells(0, r), std::to_string(order[static_cast<std::size_t>(r)])) << r;
  EXPECT_EQ(g.RowHeights(1), 70);
  EXPECT_EQ(g.RowHeights(7), 24);
  // The tall row went up: the top row is clamped as after an exchange.
  EXPECT_EQ(g.TopRow(), 5);
}

TEST(GridModel, SpreadingRowsLeavesWhatTheMatchingPermutationLeaves) {
  struct Case {
    std::vector<int> places;
    bool lastRowsFilled;  // the rows that spread hold texts (else they were just added, empty)
  };
  const Case cases[] = {
      {{7}, false},        {{0}, false},        {{1, 2, 3}, false}, {{0, 3, 6}, false},
      {{5, 6, 7}, false},  {{0, 1, 2, 3, 4, 5, 6, 7}, false},     {{2, 5}, true}, {{0, 7}, true},
  };
  for (const Case& c : cases) {
    GridStage s, twin;
    TStringGrid& g = *s.grid;
    TStringGrid& t = *twin.grid;
    const std::size_t n = 8, m = c.places.size();
    for (TStringGrid* x : {&g, &t}) {
      x->SetRowCount(8);
      for (std::size_t r = 0; r < n; ++r) {
        if (c.lastRowsFilled || r < n - m) x->SetCells(1, int(r), "row " + std::to_string(r));
        x->SetRowHeights(int(r), 20 + int(r));
      }
    }
    std::vector<int> order;
    for (std::size_t i = 0, from = 0, p = 0; i < n; ++i)
      order.push_back(p < m && c.places[p] == int(i) ? int(n - m + p++) : int(from++));
    g.SpreadRows(c.places);
    t.PermuteRows(order);
    ExpectSameRows(g, t);
  }
  ExpectBadListsMoveNothing([](TStringGrid& g, const std::vector<int>& bad) { g.SpreadRows(bad); });
}

TEST(GridModel, SpreadingRowsThatFillTheirPlacesLeavesWhatSpreadingAndPuttingLeaves) {
  // The places take records of another grid (one of three columns: the third column's text and
  // object go, as with PutRowRecord); each place asks for its record once, from the last.
  // Fewer rows gathered than staying after the first, and more (between and around the staying).
  const std::vector<int> cases[] = {{7},          {0},          {1, 2, 3},       {0, 3, 6},      {5, 6, 7},
                                    {2, 5},       {0, 1, 2, 3, 4, 5, 6, 7},      {0, 1, 2, 4, 5, 7},
                                    {1, 2, 3, 4, 6, 7},         {2, 3, 4, 5, 6}, {0, 2, 3, 4, 5, 6, 7}};
  for (const bool lastRowsFilled : {false, true}) {
    for (const std::vector<int>& places : cases) {
      GridStage s, twin, source;
      TStringGrid& g = *s.grid;
      TStringGrid& t = *twin.grid;
      TStringGrid& src = *source.grid;
      const std::size_t n = 8, m = places.size();
      for (TStringGrid* x : {&g, &t}) {
        x->SetColCount(2);
        x->SetRowCount(8);
        for (std::size_t r = 0; r < n; ++r) {
          if (lastRowsFilled || r < n - m) x->SetCells(1, int(r), "row " + std::to_string(r));
          x->SetRowHeights(int(r), 20 + int(r));
        }
      }
      src.SetColCount(3);
      src.SetRowCount(int(m));
      Token kept, dropped;
      const auto fillSource = [&] {
        for (std::size_t k = 0; k < m; ++k) {
          src.SetCells(1, int(k), "placed " + std::to_string(k));
          src.SetCells(2, int(k), "past the columns");
          src.SetObjects(1, int(k), &kept);
          src.SetObjects(2, int(k), &dropped);
        }
      };
      fillSource();
      std::vector<std::size_t> asked;
      g.SpreadRowsFilling(places, [&](std::size_t K) {
        asked.push_back(K);
        return TGridCellStore::TIncoming{src.TakeRowRecord(int(K)), 3};
      });
      fillSource();
      t.SpreadRows(places);
      for (std::size_t k = 0; k < m; ++k) t.PutRowRecord(places[k], src.TakeRowRecord(int(k)));
      ExpectSameRows(g, t);
      std::vector<std::size_t> fromTheLast(m);
      for (std::size_t k = 0; k < m; ++k) fromTheLast[k] = m - 1 - k;
      EXPECT_EQ(asked, fromTheLast);
      for (int p : places) {
        EXPECT_EQ(g.Objects(1, p), &kept);
        EXPECT_EQ(g.Objects(2, p), nullptr);
        EXPECT_EQ(g.Cells(2, p), "");
      }
    }
  }
  GridStage s;
  TStringGrid& g = *s.grid;
  g.SetRowCount(4);
  g.SpreadRowsFilling({2, 1}, [](std::size_t) -> TGridCellStore::TIncoming {
    ADD_FAILURE() << "places out of order fill nothing";
    return {};
  });
}

TEST(GridModel, GatheringRowsLeavesWhatTheMatchingPermutationLeaves) {
  // Fewer rows gathered than staying after the first, and more (between and around the staying).
  const std::vector<int> cases[] = {{7},          {0},          {1, 2, 3},       {0, 3, 6},      {5, 6, 7},
                                    {2, 5},       {0, 1, 2, 3, 4, 5, 6, 7},      {0, 1, 2, 4, 5, 7},
                                    {1, 2, 3, 4, 6, 7},         {2, 3, 4, 5, 6}, {0, 2, 3, 4, 5, 6, 7}};
  for (const std::vector<int>& rows : cases) {
    GridStage s, twin;
    TStringGrid& g = *s.grid;
    TStringGrid& t = *twin.grid;
    for (TStringGrid* x : {&g, &t}) {
      x->SetRowCount(8);
      for (int r = 0; r < 8; ++r) {
        x->SetCells(1, r, "row " + std::to_string(r));
        x->SetRowHeights(r, 20 + r);
      }
    }
    std::vector<int> order;
    for (int r = 0; r < 8; ++r)
      if (!std::binary_search(rows.begin(), rows.end(), r)) order.push_back(r);
    order.insert(order.end(), rows.begin(), rows.end());
    g.GatherRows(rows);
    t.PermuteRows(order);
    ExpectSameRows(g, t);
  }
  ExpectBadListsMoveNothing([](TStringGrid& g, const std::vector<int>& bad) { g.GatherRows(bad); });
}

TEST(GridModel, DefaultRowHeightDropsIndividualHeights) {
  GridStage s;
  TStringGrid& g = *s.grid;
  g.SetRowHeights(2, 50);
  g.SetRowHeights(3, 0);
  g.SetDefaultRowHeight(30);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(g.RowHeights(r), 30);
}

TEST(GridModel, WindowStepsRunOnceWhenTheGridFirstGetsAParent) {
  struct WindowGrid : TStringGrid {
    using TStringGrid::TStringGrid;
    int created = 0;
    void CreateWnd() override { ++created; }
  };
  TForm form(nullptr), other(nullptr);
  auto* g = new WindowGrid(&form);
  EXPECT_EQ(g->created, 0);
  g->SetParent(&form);
  g->SetParent(&other);
  EXPECT_EQ(g->created, 1);
  EXPECT_TRUE(g->HandleCreated());
}
