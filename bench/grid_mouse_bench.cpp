// Mouse events over a string grid of 1,000,000 rows and 20 columns (an 800 x 600 view) with the
// mouse handling registered: clicks on cells (press and release), hover moves across the cells
// and wheel notches, each event delivered as the window system delivers it and followed by the
// repaints it causes (the event loop run until nothing is pending); next to a QTableView over a
// QAbstractTableModel with the same texts getting the same events at the same points. Both sides
// run in one process, alternating in rounds over the same event lists; the medians of the
// microseconds per event and their ratios are printed (goal: at most 1.5 times QTableView's time).
// Optional argument: the row count (default 1,000,000).
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_stats.h"
#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "text_table_model.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/string_grid.h"

namespace {

constexpr int W = 800, H = 600, Cols = 20, ColW = 64, RowH = 22, Rounds = 5;
constexpr int Clicks = 10000, Moves = 100000, Notches = 1000;

std::string TextOf(int c, int r) { return "R" + std::to_string(r) + "C" + std::to_string(c); }

// Delivers a mouse event to the widget as the window system would, then lets every repaint it
// asked for happen.
void Deliver(QWidget* W, QEvent& E) {
  QSpontaneKeyEvent::setSpontaneous(&E);
  qApp->notify(W, &E);
  QApplication::processEvents();
}

void Mouse(QWidget* W, QEvent::Type Type, QPoint P, Qt::MouseButton Button, Qt::MouseButtons Buttons) {
  QMouseEvent e(Type, QPointF(P), QPointF(W->mapToGlobal(P)), Button, Buttons, Qt::NoModifier);
  Deliver(W, e);
}

void Wheel(QWidget* W, QPoint P, int Delta) {
  QWheelEvent e(QPointF(P), QPointF(W->mapToGlobal(P)), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  Deliver(W, e);
}

struct Events {
  std::vector<QPoint> clicks, moves;
  std::vector<int> notches;
};

Events MakeEvents() {
  std::mt19937 rng(11);
  Events e;
  // Inside the cells both views show (below the grid's fixed row and right of its fixed column).
  auto point = [&] { return QPoint(ColW + 5 + int(rng() % (W - 2 * ColW)), RowH + 5 + int(rng() % (H - 3 * RowH))); };
  for (int i = 0; i < Clicks; ++i) e.clicks.push_back(point());
  // Hover moves walk in small steps, as a mouse does, so they cross cell borders now and then.
  QPoint at = point();
  for (int i = 0; i < Moves; ++i) {
    at += QPoint(int(rng() % 9) - 4, int(rng() % 9) - 4);
    at.setX(std::clamp(at.x(), ColW + 2, W - 30));
    at.setY(std::clamp(at.y(), RowH + 2, H - 30));
    e.moves.push_back(at);
  }
  // Turns toward the user first, so that the views have rows above to come back to.
  for (int i = 0; i < Notches; ++i) e.notches.push_back(i < Notches / 2 ? -120 : 120);
  return e;
}

// The microseconds per event of one round of each kind.
struct Round {
  double click = 0, move = 0, wheel = 0;
};

Round RunRound(QWidget* Target, const Events& E) {
  Round r;
  r.click = Millis([&] {
              for (const QPoint& p : E.clicks) {
                Mouse(Target, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
                Mouse(Target, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
              }
            }) * 1000.0 / Clicks;
  r.move = Millis([&] {
             for (const QPoint& p : E.moves) Mouse(Target, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
           }) * 1000.0 / Moves;
  const QPoint middle(W / 2, H / 2);
  r.wheel = Millis([&] {
              for (int d : E.notches) Wheel(Target, middle, d);
            }) * 1000.0 / Notches;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rows = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000000;
  RegisterGridInteractionWithGrid();
  RegisterGridDataWithGrid();

  TForm form(nullptr);
  form.SetBounds(0, 0, W + 40, H + 40);
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, W, H);
  grid->SetColCount(Cols);
  grid->SetRowCount(rows);
  grid->SetDefaultColWidth(ColW);
  grid->SetDefaultRowHeight(RowH);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < Cols; ++c) grid->SetCells(c, r, TextOf(c, r));
  form.Show();
  Application->ProcessMessages();

  TextTableModel model(rows, Cols, TextOf);
  QTableView view;
  view.setModel(&model);
  view.horizontalHeader()->setDefaultSectionSize(ColW);
  view.verticalHeader()->setDefaultSectionSize(RowH);
  view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view.verticalHeader()->setFixedWidth(ColW);
  view.horizontalHeader()->setFixedHeight(RowH);
  view.resize(W, H);
  // The grid follows the mouse (hover zones, sizing borders, links, hints); a view without mouse
  // tracking never hears of a move with no button down (the application drops it), so the
  // hover figures would set the grid's handling against none at all.
  view.viewport()->setMouseTracking(true);
  view.show();
  QApplication::processEvents();

  const Events events = MakeEvents();
  QWidget* ours = grid->Widget();
  QWidget* theirs = view.viewport();
  std::vector<double> oc, om, ow, tc, tm, tw;
  for (int round = 0; round < Rounds; ++round) {
    const Round o = RunRound(ours, events);
    const Round t = RunRound(theirs, events);
    oc.push_back(o.click), om.push_back(o.move), ow.push_back(o.wheel);
    tc.push_back(t.click), tm.push_back(t.move), tw.push_back(t.wheel);
  }
  const struct {
    const char* what;
    int count;
    double ours, theirs;
  } lines[] = {{"click", Clicks, Median(oc), Median(tc)},
               {"hover move", Moves, Median(om), Median(tm)},
               {"wheel notch", Notches, Median(ow), Median(tw)}};
  std::printf("grid mouse: %d x %d cells, %dx%d view, medians of %d rounds\n", rows, Cols, W, H, Rounds);
  for (const auto& l : lines)
    std::printf("  %-11s (%6d per round): string grid %8.2f us, QTableView %8.2f us per event, ratio %.2f (goal <= 1.5: "
                "%s)\n",
                l.what, l.count, l.ours, l.theirs, l.ours / l.theirs, l.ours <= 1.5 * l.theirs ? "met" : "not met");
  std::printf("  current cell after the run: column %d, row %d\n", grid->Col(), grid->Row());
  return 0;
}
