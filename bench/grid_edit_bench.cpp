// In-place editing: 10,000 edit cycles on the string grid (F2 opens the text editor on the
// current cell, ten typed characters, Enter commits and closes), every key a synthetic key event
// sent to the focused widget the way a keyboard sends it; next to a QTableView over a
// QStandardItemModel with a QStyledItemDelegate editing the same cells the same way (F2, ten
// characters, Enter). Both run in one process, alternating, in rounds of the same cells; the
// medians of the microseconds per cycle and their ratio are printed (goal: at most 1.5 times
// QTableView's time per cycle).
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/string_grid.h"
#include "bench_stats.h"

namespace {

constexpr int Cols = 5, Rows = 21, Cycles = 10000, Rounds = 5, PerRound = Cycles / Rounds;
const char kTyped[] = "abcdefghij";

// A key press and release to the widget that has the focus (the fallback when none has).
void Press(QWidget* Fallback, int Key, const QString& Text) {
  QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : Fallback;
  QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
  QApplication::sendEvent(w, &press);
  w = QApplication::focusWidget() ? QApplication::focusWidget() : Fallback;
  QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
  QApplication::sendEvent(w, &release);
}

void EditCycle(QWidget* Target) {
  Press(Target, Qt::Key_F2, QString());
  for (const char* c = kTyped; *c; ++c) Press(Target, Qt::Key_A + (*c - 'a'), QString(QChar(*c)));
  Press(Target, Qt::Key_Return, QString("\r"));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterGridEditingWithGrid();

  TForm form(nullptr);
  form.SetBounds(0, 0, 420, 520);
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 400, 500);
  grid->SetColCount(Cols);
  grid->SetRowCount(Rows);
  grid->SetDefaultColWidth(64);
  grid->SetDefaultRowHeight(22);
  grid->SetScrollBars(ssNone);
  grid->SetOptions(grid->Options() | goEditing);
  form.Show();
  grid->SetFocus();
  Application->ProcessMessages();

  QStandardItemModel model(Rows, Cols);
  QTableView view;
  view.setModel(&model);
  view.setItemDelegate(new QStyledItemDelegate(&view));
  view.setEditTriggers(QAbstractItemView::EditKeyPressed);
  view.horizontalHeader()->setDefaultSectionSize(64);
  view.verticalHeader()->setDefaultSectionSize(22);
  view.resize(400, 500);
  view.show();
  QApplication::processEvents();

  QWidget* gridWidget = grid->Widget();
  auto cellOf = [](int i, int& c, int& r) {
    c = 1 + i % (Cols - 1);
    r = 1 + (i / (Cols - 1)) % (Rows - 1);
  };
  auto roundOurs = [&] {
    gridWidget->window()->activateWindow();
    grid->SetFocus();
    for (int i = 0; i < PerRound; ++i) {
      int c = 0, r = 0;
      cellOf(i, c, r);
      grid->MoveColRow(c, r, true, false);
      EditCycle(gridWidget);
      Application->ProcessMessages();
    }
  };
  auto roundTheirs = [&] {
    view.activateWindow();
    view.setFocus();
    for (int i = 0; i < PerRound; ++i) {
      int c = 0, r = 0;
      cellOf(i, c, r);
      view.setCurrentIndex(model.index(r, c));
      EditCycle(&view);
      QApplication::processEvents();
    }
  };
  roundOurs();  // warm up both sides
  roundTheirs();
  int c = 0, r = 0;
  cellOf(PerRound - 1, c, r);
  const bool oursStored = grid->Cells(c, r) == kTyped;
  const bool theirsStored = model.data(model.index(r, c)).toString() == kTyped;

  std::vector<double> ours, theirs;
  for (int round = 0; round < Rounds; ++round) {
    ours.push_back(Millis(roundOurs) * 1000.0 / PerRound);
    theirs.push_back(Millis(roundTheirs) * 1000.0 / PerRound);
  }
  const double a = Median(ours), b = Median(theirs);
  std::printf("edit cycles: %d (%d rounds), texts stored: grid %s, table view %s\n", Cycles, Rounds,
              oursStored ? "yes" : "NO", theirsStored ? "yes" : "NO");
  std::printf("string grid   %9.1f us per cycle (median)\n", a);
  std::printf("QTableView    %9.1f us per cycle (median)\n", b);
  std::printf("ratio         %9.2f (goal <= 1.5)\n", b > 0 ? a / b : 0.0);
  return 0;
}
