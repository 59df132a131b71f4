// Filling a string grid of 1,000,000 rows x 5 columns through Cells, next to QStandardItemModel
// ::setItem with the same texts (made once beforehand, so both sides only store). Prints the
// medians of repeated runs and their ratio.
#include <QApplication>
#include <QStandardItemModel>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ui/grid/string_grid.h"
#include "bench_stats.h"

namespace {

constexpr int kRows = 1000000, kCols = 5, kRuns = 5;

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<std::string> texts;
  std::vector<QString> qtexts;
  texts.reserve(static_cast<std::size_t>(kRows) * kCols);
  qtexts.reserve(static_cast<std::size_t>(kRows) * kCols);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      texts.push_back("R" + std::to_string(r) + "C" + std::to_string(c));
      qtexts.push_back(QString::fromStdString(texts.back()));
    }

  std::vector<double> grid, model;
  for (int run = 0; run < kRuns; ++run) {
    {
      auto g = std::make_unique<TQvStringGrid>(nullptr);
      g->SetColCount(kCols);
      g->SetRowCount(kRows);
      grid.push_back(Millis([&] {
        std::size_t i = 0;
        for (int r = 0; r < kRows; ++r)
          for (int c = 0; c < kCols; ++c) g->SetCells(c, r, texts[i++]);
      }));
      if (g->GetCells(4, kRows - 1) != texts.back()) std::printf("grid lost a cell\n");
    }
    {
      auto m = std::make_unique<QStandardItemModel>(kRows, kCols);
      model.push_back(Millis([&] {
        std::size_t i = 0;
        for (int r = 0; r < kRows; ++r)
          for (int c = 0; c < kCols; ++c) m->setItem(r, c, new QStandardItem(qtexts[i++]));
      }));
    }
  }
  const double g = Median(grid), m = Median(model);
  std::printf("Fill 1,000,000 x 5 cells, median of %d: TQvStringGrid.Cells %.0f ms, "
              "QStandardItemModel::setItem %.0f ms, speed-up %.2fx (goal >= 2)\n",
              kRuns, g, m, m / g);
  return 0;
}
