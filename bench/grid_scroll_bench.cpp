// Grid scrolling: thumb tracking across a 1,000,000-row string grid (5 columns of 384 pixels, a
// 1920 x 1080 view), each step a thumb-track message that moves the view at once (ScrollSynch)
// followed by the repaint of the whole view into a QImage; next to a QTableView over a
// QAbstractTableModel with the same texts, its vertical bar set to the same share of its range
// and the view rendered the same way. Both run in one process, alternating, over the same thumb
// positions in rounds; the medians of the milliseconds per step and their ratio are printed
// (goal: at most 1.0 times QTableView's time per step).
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "ui/grid/string_grid.h"
#include "bench_stats.h"
#include "text_table_model.h"

namespace {

constexpr int W = 1920, H = 1080, Cols = 5, ColW = W / Cols, RowH = 22, Rows = 1000000, Rounds = 5;

std::string TextOf(int c, int r) { return "Tribune " + std::to_string(r) + " / Block " + std::to_string(c); }

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  TForm form(nullptr);
  form.SetBounds(0, 0, W + 40, H + 40);
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, W, H);
  grid->SetColCount(Cols);
  grid->SetRowCount(Rows);
  grid->SetDefaultColWidth(ColW);
  grid->SetDefaultRowHeight(RowH);
  grid->SetFixedCols(0);
  grid->SetFixedRows(0);
  grid->ScrollSynch = true;
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < Cols; ++c) grid->SetCells(c, r, TextOf(c, r));
  form.Show();
  Application->ProcessMessages();

  TextTableModel model(Rows, Cols, TextOf);
  QTableView view;
  view.setModel(&model);
  view.horizontalHeader()->hide();
  view.verticalHeader()->hide();
  view.horizontalHeader()->setDefaultSectionSize(ColW);
  view.verticalHeader()->setDefaultSectionSize(RowH);
  view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view.resize(W, H);
  view.show();
  QApplication::processEvents();

  QImage ours(W, H, QImage::Format_RGB32), theirs(W, H, QImage::Format_RGB32);
  QWidget* gridWidget = grid->Widget();
  QScrollBar* bar = view.verticalScrollBar();
  auto stepOurs = [&](int pos) {
    grid->Perform(WM_VSCROLL, MakeScrollWParam(SB_THUMBTRACK, pos), 0);
    gridWidget->render(&ours, QPoint(), QRegion(), QWidget::DrawChildren);
  };
  auto stepTheirs = [&](int pos) {
    bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * pos / 127));
    view.render(&theirs, QPoint(), QRegion(), QWidget::DrawChildren);
  };
  stepOurs(64);  // warm caches on both sides
  stepTheirs(64);

  std::vector<double> a, b;
  for (int round = 0; round < Rounds; ++round) {
    // Each step its own thumb position: 0 .. 127 and back, as a dragged thumb goes.
    std::vector<double> ra, rb;
    for (int i = 0; i < 256; ++i) {
      const int pos = i < 128 ? i : 255 - i;
      ra.push_back(Millis([&] { stepOurs(pos); }));
      rb.push_back(Millis([&] { stepTheirs(pos); }));
    }
    a.push_back(Median(ra));
    b.push_back(Median(rb));
  }
  if (grid->TopRow() != 0) std::printf("warning: the grid did not come back to the top (%d)\n", grid->TopRow());
  const double ma = Median(a), mb = Median(b);
  std::printf("grid scroll: thumb tracking over %d rows, repaint %dx%d per step: string grid %.3f ms, QTableView "
              "%.3f ms per step (medians of %d rounds of 256 steps), ratio %.2f (goal <= 1.0: %s)\n",
              Rows, W, H, ma, mb, Rounds, ma / mb, ma <= mb ? "met" : "not met");
  return 0;
}
