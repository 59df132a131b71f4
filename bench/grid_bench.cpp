// The drawn grid at scale: a full 1920 x 1080 paint of a 1,000,000 x 20 grid at its top, middle
// and end against the same paint of a 1,000 x 20 grid (the row count must not show in the cost:
// offsets come from prefix sums); and the memory per cell of 100,000 x 20 texts in the grid's
// cell store against a QStandardItemModel holding the same texts. Prints medians of repeated
// runs and the ratios.
#include <QApplication>
#include <QStandardItemModel>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "ui/grid/base_grid.h"
#include "bench_stats.h"

namespace {

std::string CellText(int Col, int Row) { return "R" + std::to_string(Row) + "C" + std::to_string(Col); }

std::unique_ptr<TBaseGrid> MakeGrid(TForm& Form, int Rows) {
  auto grid = std::make_unique<TBaseGrid>(&Form);
  grid->SetParent(&Form);
  grid->SetBounds(0, 0, 1920, 1080);
  grid->SetColCount(20);
  grid->SetRowCount(Rows);
  grid->SetDefaultColWidth(95);
  grid->SetDefaultRowHeight(22);
  // A few rows of their own height, so offsets come from the tree rather than a multiplication.
  for (int r = 3; r < Rows; r += Rows / 7) grid->SetRowHeights(r, 30);
  return grid;
}

// Fills the rows a paint at this top row shows.
void FillView(TBaseGrid& Grid, int Top) {
  for (int r = Top; r < std::min(Grid.RowCount(), Top + 60); ++r)
    for (int c = 0; c < Grid.ColCount(); ++c) Grid.SetCells(c, r, CellText(c, r));
}

double PaintMs(TBaseGrid& Grid, TBitmap& Shot) {
  Grid.Show();
  const auto start = std::chrono::steady_clock::now();
  GrabControl(&Grid, Shot);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  Grid.Hide();
  return ms;
}

// Both grids at their place, painted in turns so that the machine's load falls on both alike.
std::pair<double, double> MedianPaintMs(TBaseGrid& Big, int BigTop, TBaseGrid& Small, int SmallTop) {
  for (auto [grid, top] : {std::pair{&Big, BigTop}, std::pair{&Small, SmallTop}}) {
    grid->SetTopRow(top);
    FillView(*grid, grid->TopRow());
  }
  TBitmap shot;
  PaintMs(Big, shot);  // warm-up
  PaintMs(Small, shot);
  std::vector<double> big, small;
  for (int i = 0; i < 15; ++i) {
    big.push_back(PaintMs(Big, shot));
    small.push_back(PaintMs(Small, shot));
  }
  return {Median(big), Median(small)};
}

std::size_t HeapInUse() {
  malloc_trim(0);
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  {
    TForm form(nullptr);
    form.SetBounds(0, 0, 1920, 1080);
    auto big = MakeGrid(form, 1000000);
    auto small = MakeGrid(form, 1000);
    big->Hide();
    small->Hide();
    form.Show();
    std::printf("Full 1920x1080 paint, 20 columns, median of 15 (ms)\n");
    struct Place {
      const char* name;
      int bigTop, smallTop;
    } places[] = {{"top", 1, 1}, {"middle", 500000, 500}, {"end", 1000000, 1000}};
    for (const Place& p : places) {
      const auto [b, sm] = MedianPaintMs(*big, p.bigTop, *small, p.smallTop);
      std::printf("  %-7s 1,000,000 rows %8.2f   1,000 rows %8.2f   ratio %.2f (goal <= 1.2)\n", p.name, b, sm,
                  b / sm);
    }
  }

  constexpr int kRows = 100000, kCols = 20;
  std::vector<double> ours, theirs;
  for (int run = 0; run < 3; ++run) {
    {
      const std::size_t before = HeapInUse();
      auto grid = std::make_unique<TStringGrid>(nullptr);
      grid->SetColCount(kCols);
      grid->SetRowCount(kRows);
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) grid->SetCells(c, r, CellText(c, r));
      ours.push_back(static_cast<double>(HeapInUse() - before) / (kRows * kCols));
    }
    {
      const std::size_t before = HeapInUse();
      auto model = std::make_unique<QStandardItemModel>(kRows, kCols);
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
          model->setItem(r, c, new QStandardItem(QString::fromStdString(CellText(c, r))));
      theirs.push_back(static_cast<double>(HeapInUse() - before) / (kRows * kCols));
    }
  }
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  std::printf("Memory per cell, 100,000 x 20 texts, median of 3: grid %.1f bytes, QStandardItemModel %.1f bytes, "
              "ratio %.2f (goal <= 0.5)\n",
              ours[1], theirs[1], ours[1] / theirs[1]);
  return 0;
}
