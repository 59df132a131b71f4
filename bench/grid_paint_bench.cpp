// Grid painting: a full repaint of a 1920 x 1080 string grid (80 x 22 cells: plain texts,
// numbers, mini-HTML, check boxes, progress bars and small images) rendered into a QImage, next
// to a QTableView over a QAbstractTableModel with the same texts rendered the same way
// (QWidget::render into an image of the same size). Both run in one process, alternating, in
// rounds; the medians of the milliseconds per repaint and their ratio are printed (goal: at most
// 16 ms per repaint).
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"
#include "bench_stats.h"
#include "text_table_model.h"

namespace {

constexpr int W = 1920, H = 1080, ColW = 80, RowH = 22, Rounds = 15;
constexpr int Cols = W / ColW + 1, Rows = H / RowH + 1;

// The text of a cell and what it shows besides: 0 plain, 1 number, 2 HTML, 3 check box,
// 4 progress, 5 image.
int KindOf(int c, int r) { return (c * 7 + r * 3) % 6; }

std::string TextOf(int c, int r) {
  switch (KindOf(c, r)) {
    case 0: return "Tribune " + std::to_string(r) + "-" + std::to_string(c);
    case 1: return std::to_string((r * 37 + c * 11) % 1000) + "." + std::to_string(r % 10) + "5";
    case 2: return "<b>Tor</b> <i>" + std::to_string(c) + "'</i>";
    case 3: return "";
    case 4: return std::to_string((r * 13 + c * 7) % 101);
    default: return "Logo";
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  TForm form(nullptr);
  form.SetBounds(0, 0, W + 20, H + 20);
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  grid->SetScrollBars(ssNone);
  grid->SetBounds(0, 0, W, H);
  grid->SetColCount(Cols);
  grid->SetRowCount(Rows);
  grid->SetDefaultColWidth(ColW);
  grid->SetDefaultRowHeight(RowH);
  grid->SetFixedCols(0);
  grid->SetFixedRows(0);
  grid->AutoNumAlign = true;
  TBitmap logo(16, 16);
  logo.Canvas().Brush().SetColor(clRed);
  logo.Canvas().FillRect(Rect(0, 0, 16, 16));
  logo.Canvas().Release();
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < Cols; ++c) {
      grid->SetCells(c, r, TextOf(c, r));
      const int kind = KindOf(c, r);
      if (kind < 3) continue;
      auto* g = new TCellGraphic;
      if (kind == 3) {
        g->SetCellType(ctCheckBox);
        g->SetCellBoolean(r % 2 == 0);
      } else if (kind == 4) {
        g->SetCellType(ctProgress);
        g->SetCellErrFrom(0);
        g->SetCellErrLen(100);
        g->SetCellValue(1);
        g->SetCellText("%.0f%%");
        g->CellData = std::int32_t{clLime};
        g->CellIcon = std::int32_t{clWhite};
      } else {
        g->SetCellType(ctBitmap);
        g->CellData = static_cast<TGraphic*>(new TBitmap(logo));
        g->SetCellCreated(true);
        g->SetCellHAlign(haAfterText);
      }
      grid->SetCellGraphic(c, r, g);
      if (kind == 3) grid->SetCells(c, r, " ");
    }
  form.Show();
  Application->ProcessMessages();

  TextTableModel model(Rows, Cols, TextOf);
  QTableView view;
  view.setModel(&model);
  view.horizontalHeader()->hide();
  view.verticalHeader()->hide();
  view.horizontalHeader()->setDefaultSectionSize(ColW);
  view.verticalHeader()->setDefaultSectionSize(RowH);
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.resize(W, H);
  view.show();
  QApplication::processEvents();

  QImage ours(W, H, QImage::Format_RGB32), theirs(W, H, QImage::Format_RGB32);
  QWidget* gridWidget = grid->Widget();
  auto paintOurs = [&] { gridWidget->render(&ours, QPoint(), QRegion(), QWidget::DrawChildren); };
  auto paintTheirs = [&] { view.render(&theirs, QPoint(), QRegion(), QWidget::DrawChildren); };
  paintOurs();  // warm caches (fonts, glyphs, resource bitmaps) on both sides
  paintTheirs();

  std::vector<double> a, b;
  for (int i = 0; i < Rounds; ++i) {
    a.push_back(Millis(paintOurs));
    b.push_back(Millis(paintTheirs));
  }
  const double ma = Median(a), mb = Median(b);
  std::printf("grid paint: full repaint %dx%d (%d cells): string grid %.2f ms, QTableView %.2f ms (medians of %d), "
              "ratio %.2f (goal <= 16 ms: %s)\n",
              W, H, Cols * Rows, ma, mb, Rounds, ma / mb, ma <= 16.0 ? "met" : "not met");
  return 0;
}
