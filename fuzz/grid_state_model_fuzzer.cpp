// Random sequences of the string grid's features at once, against a plain model: rows hidden and
// shown, filter levels on and off, sorts by the API and by header clicks (also with hidden
// columns and the index sort), rows inserted and removed by the API and by the Insert and Delete
// keys, modified and disabled flags set, rows and columns moved, columns hidden, shown, inserted
// and removed. The model holds every real row's identity, flags and hidden state and every real
// column's identity, hidden state and width; after every step the grid must show the model's rows
// in its order with each cell naming its row and column, keep every flag on its row (hidden rows
// included), keep the current row on a shown row and show the columns in the model's order and
// widths. A mismatch aborts.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/fuzz_bytes.h"
#include "support/offscreen_app.h"
#include "ui/core/int_list.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

namespace {

int lastOp = -1, lastStep = -1;

#define Check(Ok)                                                                                        \
  do {                                                                                                   \
    if (!(Ok)) {                                                                                         \
      std::fprintf(stderr, "mismatch at line %d after step %d (operation %d): %s\n", __LINE__, lastStep, \
                   lastOp, #Ok);                                                                         \
      std::abort();                                                                                      \
    }                                                                                                    \
  } while (false)

struct RowModel {
  std::string tag;
  bool modified = false, disabled = false;
  bool hidden = false;  // by HideRows
  int level = 0;        // the filter level that hides it; 0: none
  bool Shown() const { return !hidden && level == 0; }
};

struct ColModel {
  std::string tag;
  bool hidden = false;
  int width = 0;  // -1: not checked (a column made by an insertion)
};

struct Model {
  std::vector<RowModel> rows;  // real rows; row 0 is the fixed header
  std::vector<ColModel> cols;  // real columns; column 0 is fixed
  int levels = 0;
  int nextTag = 0;

  int Shown() const {
    int n = 0;
    for (const RowModel& r : rows) n += r.Shown() ? 1 : 0;
    return n;
  }
  // The real row of displayed row D; rows.size() past the shown ones.
  int RealOfDisplayed(int D) const {
    int shown = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].Shown() && shown++ == D) return static_cast<int>(i);
    return static_cast<int>(rows.size());
  }
  int ShownCols() const {
    int n = 0;
    for (const ColModel& c : cols) n += c.hidden ? 0 : 1;
    return n;
  }
  int RealOfDisplayedCol(int D) const {
    int shown = 0;
    for (std::size_t i = 0; i < cols.size(); ++i)
      if (!cols[i].hidden && shown++ == D) return static_cast<int>(i);
    return static_cast<int>(cols.size());
  }
  std::string NewTag() {
    // A letter that sorts the rows differently from their order, then a unique number.
    const int n = nextTag++;
    return std::string(1, static_cast<char>('a' + (n * 11) % 26)) + std::to_string(100 + n);
  }
  std::string Cell(int RealCol, int RealRow) const {
    if (RealRow == 0) return "H" + cols[static_cast<std::size_t>(RealCol)].tag;
    return rows[static_cast<std::size_t>(RealRow)].tag + "." + cols[static_cast<std::size_t>(RealCol)].tag;
  }
};

struct Stage {
  std::unique_ptr<TForm> form;
  TQvStringGrid* grid = nullptr;
  Qt::MouseButtons buttons = Qt::NoButton;

  void Make() {
    if (!form) {
      RegisterGridInteractionWithGrid();
      RegisterGridDataWithGrid();
      form = std::make_unique<TForm>(nullptr);
      form->SetBounds(0, 0, 700, 500);
      form->Show();
    }
    delete grid;
    grid = new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 680, 480);
    grid->SetScrollBars(ssNone);
    grid->SetDefaultRowHeight(18);
    grid->SetFocus();
    Application->ProcessMessages();
  }
  void Send(QEvent::Type Type, TPoint P, Qt::MouseButton Button) {
    QWidget* w = grid->Widget();
    const QPointF local(P.X, P.Y);
    QMouseEvent e(Type, local, w->mapToGlobal(local), Button, buttons, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
    Application->ProcessMessages();
  }
  // A click in the middle of a header cell.
  void ClickHeader(int DisplCol) {
    const TRect r = grid->CellRect(DisplCol, 0);
    const TPoint p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    buttons = Qt::LeftButton;
    Send(QEvent::MouseButtonPress, p, Qt::LeftButton);
    buttons = Qt::NoButton;
    Send(QEvent::MouseButtonRelease, p, Qt::LeftButton);
  }
};

void Fill(TQvStringGrid& G, Model& M) {
  for (std::size_t r = 0; r < M.rows.size(); ++r)
    for (std::size_t c = 0; c < M.cols.size(); ++c)
      G.SetCells(static_cast<int>(c), static_cast<int>(r), M.Cell(static_cast<int>(c), static_cast<int>(r)));
}

void CheckGrid(TQvStringGrid& G, const Model& M) {
  Check(G.RowCount() == M.Shown());
  Check(G.GetRowCountWithHidden() == static_cast<int>(M.rows.size()));
  Check(G.ColCount() == M.ShownCols());
  Check(G.GetAllColCount() == static_cast<int>(M.cols.size()));
  int d = 0;
  for (std::size_t r = 0; r < M.rows.size(); ++r) {
    const RowModel& row = M.rows[r];
    const int real = static_cast<int>(r);
    if (row.Shown()) {
      Check(G.DisplToRealRow(d) == real);
      for (std::size_t c = 0; c < M.cols.size(); ++c) Check(G.Cells(static_cast<int>(c), d) == M.Cell(static_cast<int>(c), real));
      ++d;
    } else {
      for (std::size_t c = 0; c < M.cols.size(); ++c)
        Check(G.GetAllCellText(static_cast<int>(c), real) == M.Cell(static_cast<int>(c), real));
    }
    if (r == 0) continue;
    Check(G.GetRowModified(real) == row.modified);
    Check(G.GetRowEnabled(real) == !row.disabled);
  }
  int dc = 0;
  for (std::size_t c = 0; c < M.cols.size(); ++c) {
    Check(G.IsHiddenColumn(static_cast<int>(c)) == M.cols[c].hidden);
    if (M.cols[c].hidden) continue;
    Check(G.DisplToRealCol(dc) == static_cast<int>(c));
    if (M.cols[c].width >= 0) Check(G.ColWidths(dc) == M.cols[c].width);
    ++dc;
  }
  Check(G.Row() >= 0 && G.Row() < G.RowCount());
}

// Sorts the shown data rows among the real places they stand on, by column C's text.
void SortModel(Model& M, int RealCol, bool Descending) {
  std::vector<int> places;
  std::vector<RowModel> shown;
  for (std::size_t r = 1; r < M.rows.size(); ++r)
    if (M.rows[r].Shown()) {
      places.push_back(static_cast<int>(r));
      shown.push_back(M.rows[r]);
    }
  const std::string suffix = "." + M.cols[static_cast<std::size_t>(RealCol)].tag;
  std::stable_sort(shown.begin(), shown.end(), [&](const RowModel& A, const RowModel& B) {
    return Descending ? A.tag + suffix > B.tag + suffix : A.tag + suffix < B.tag + suffix;
  });
  for (std::size_t i = 0; i < places.size(); ++i) M.rows[static_cast<std::size_t>(places[i])] = shown[i];
}

// A new data row at real place At, written through the grid at displayed row D.
void NewRowAt(TQvStringGrid& G, Model& M, int At, int D) {
  RowModel row;
  row.tag = M.NewTag();
  M.rows.insert(M.rows.begin() + At, row);
  for (std::size_t c = 0; c < M.cols.size(); ++c) G.SetCells(static_cast<int>(c), D, M.Cell(static_cast<int>(c), At));
}

// Every shown data row except one, at random, for a filter level.
std::vector<int> PickFilteredRows(Model& M, FuzzBytes& In) {
  std::vector<int> displayed;
  int d = 0;
  for (std::size_t r = 0; r < M.rows.size(); ++r) {
    if (!M.rows[r].Shown()) continue;
    if (r > 0 && In.Next(3) == 0) displayed.push_back(d);
    ++d;
  }
  if (static_cast<int>(displayed.size()) >= M.Shown() - 1) displayed.pop_back();
  return displayed;
}

void Step(Stage& S, Model& M, FuzzBytes& In) {
  TQvStringGrid& g = *S.grid;
  TGridDataFeatures& f = *GridDataFeatures(g);
  const int shown = g.RowCount();
  const int op = lastOp = In.Next(20);
  const int d = 1 + In.Next(std::max(1, shown - 1));  // a displayed data row
  const int real = 1 + In.Next(std::max(1, static_cast<int>(M.rows.size()) - 1));
  const int n = 1 + In.Next(3);
  if (std::getenv("GRID_MODEL_TRACE"))
    std::fprintf(stderr, "op %d d %d real %d n %d shown %d hidden %d\n", op, d, real, n, shown, g.HiddenRowCount());
  switch (op) {
    case 0: {  // hide a run of real rows (one row stays shown)
      const int last = std::min(real + n - 1, static_cast<int>(M.rows.size()) - 1);
      int going = 0;
      for (int r = real; r <= last; ++r) going += M.rows[static_cast<std::size_t>(r)].Shown() ? 1 : 0;
      if (going >= shown - 1 || M.levels > 0) break;
      f.HideRows(real, last);
      for (int r = real; r <= last; ++r) M.rows[static_cast<std::size_t>(r)].hidden = true;
      break;
    }
    case 1: {  // show a run again
      if (M.levels > 0) break;
      const int last = std::min(real + n - 1, static_cast<int>(M.rows.size()) - 1);
      f.UnHideRows(real, last);
      // Nothing comes back unless the first row of the run is hidden.
      if (!M.rows[static_cast<std::size_t>(real)].hidden) break;
      for (int r = real; r <= last; ++r) M.rows[static_cast<std::size_t>(r)].hidden = false;
      break;
    }
    case 2: {  // a filter level on
      if (M.levels >= 3) break;
      std::vector<int> rows = PickFilteredRows(M, In);
      if (rows.empty()) break;
      std::vector<int> reals;
      for (int r : rows) reals.push_back(M.RealOfDisplayed(r));
      f.HideFilteredRows(rows);
      ++M.levels;
      for (int r : reals) M.rows[static_cast<std::size_t>(r)].level = M.levels;
      break;
    }
    case 3: {  // the top filter level off
      if (M.levels == 0) break;
      f.UnHideFilteredRows();
      for (RowModel& r : M.rows)
        if (r.level == M.levels) r.level = 0;
      --M.levels;
      break;
    }
    case 4: {  // sort by the API
      const int col = M.RealOfDisplayedCol(1 + In.Next(std::max(1, g.ColCount() - 1)));
      if (col >= static_cast<int>(M.cols.size())) break;
      const bool descending = In.Next(2) == 1;
      g.SortSettings()->SetIndexShow(false);
      g.SortSettings()->SetDirection(descending ? sdDescending : sdAscending);
      f.SortByColumn(col);
      SortModel(M, col, descending);
      break;
    }
    case 5: {  // sort by a header click (with the index sort at random)
      if (M.levels > 0 || g.ColCount() < 2 || g.RowCount() <= 2) break;
      const int displ = 1 + In.Next(g.ColCount() - 1);
      const int col = M.RealOfDisplayedCol(displ);
      TSortSettings& ss = *g.SortSettings();
      const bool index = In.Next(2) == 1;
      if (index != ss.IndexShow()) {
        ss.SetIndexShow(index);
        g.SortIndexes()->Clear();
        ss.SetColumn(-1);
      }
      // The direction the click gives: the initial one for a new column, else the other one.
      bool same = false;
      if (index)
        same = g.SortIndexes()->Count() == 1 && g.SortIndexes()->GetIndex(0) == col;
      else
        same = ss.Column() == col;
      const bool descending = same && (index ? g.SortIndexes()->IsAscending(0) : ss.Direction() == sdAscending);
      S.ClickHeader(displ);
      Check(index || ss.Column() == col);
      SortModel(M, col, descending);
      break;
    }
    case 6: {  // insert rows by the API
      if (M.levels > 0 || d > shown) break;
      const int at = M.RealOfDisplayed(d);
      f.InsertRows(d, n, true);
      for (int k = 0; k < n; ++k) NewRowAt(g, M, at + k, d + k);
      break;
    }
    case 7: {  // remove rows by the API
      if (M.levels > 0 || d + n > shown || shown - n < 2) break;
      std::vector<int> reals;
      for (int k = 0; k < n; ++k) reals.push_back(M.RealOfDisplayed(d + k));
      f.RemoveRows(d, n);
      for (auto it = reals.rbegin(); it != reals.rend(); ++it) M.rows.erase(M.rows.begin() + *it);
      break;
    }
    case 8: {  // the Insert key on the current row
      if (M.levels > 0) break;
      g.Navigation()->SetAllowInsertRow(true);
      g.Navigation()->SetInsertPosition(In.Next(2) ? pInsertAfter : pInsertBefore);
      g.MoveColRow(std::min(1, g.ColCount() - 1), d, true, true);
      if (g.Row() != d) break;
      // The new row comes before the displayed row at its place, after any hidden rows before it.
      const int displAt = d + (g.Navigation()->InsertPosition() == pInsertAfter ? 1 : 0);
      const int at = M.RealOfDisplayed(displAt);
      SendKey(&g, VK_INSERT);
      NewRowAt(g, M, at, displAt);
      break;
    }
    case 9: {  // the Delete key on the current row
      if (M.levels > 0 || shown < 3) break;
      g.Navigation()->SetAllowDeleteRow(true);
      g.Navigation()->SetAllowDeleteCells(false);
      g.MoveColRow(std::min(1, g.ColCount() - 1), d, true, true);
      if (g.Row() != d) break;
      const int at = M.RealOfDisplayed(d);
      SendKey(&g, VK_DELETE);
      M.rows.erase(M.rows.begin() + at);
      break;
    }
    case 10: {  // a modified mark by real row
      const bool on = In.Next(3) != 0;
      g.SetRowModified(real, on);
      M.rows[static_cast<std::size_t>(real)].modified = on;
      break;
    }
    case 11: {  // a disabled flag by real row
      if (real >= static_cast<int>(M.rows.size())) break;
      const bool off = In.Next(3) != 0;
      g.SetRowEnabled(real, !off);
      M.rows[static_cast<std::size_t>(real)].disabled = off;
      break;
    }
    case 12: {  // move a displayed row
      if (M.levels > 0) break;
      const int to = 1 + In.Next(std::max(1, shown - 1));
      if (to >= shown || d >= shown) break;
      const int from = M.RealOfDisplayed(d), target = M.RealOfDisplayed(to);
      g.MoveRow(d, to);
      // The shown rows between rotate over their real places; hidden ones stay.
      std::vector<int> places;
      for (int k = std::min(d, to); k <= std::max(d, to); ++k) places.push_back(M.RealOfDisplayed(k));
      std::vector<RowModel> moved;
      for (int p : places) moved.push_back(M.rows[static_cast<std::size_t>(p)]);
      if (from < target)
        std::rotate(moved.begin(), moved.begin() + 1, moved.end());
      else
        std::rotate(moved.rbegin(), moved.rbegin() + 1, moved.rend());
      for (std::size_t i = 0; i < places.size(); ++i) M.rows[static_cast<std::size_t>(places[i])] = moved[i];
      break;
    }
    case 13: {  // move a displayed column
      if (g.ColCount() < 3) break;
      const int from = 1 + In.Next(g.ColCount() - 1), to = 1 + In.Next(g.ColCount() - 1);
      if (from == to) break;
      const int realFrom = M.RealOfDisplayedCol(from), realTo = M.RealOfDisplayedCol(to);
      g.MoveColumn(from, to);
      const ColModel moved = M.cols[static_cast<std::size_t>(realFrom)];
      M.cols.erase(M.cols.begin() + realFrom);
      M.cols.insert(M.cols.begin() + realTo, moved);
      break;
    }
    case 14: {  // hide a column (two stay shown)
      const int col = 1 + In.Next(static_cast<int>(M.cols.size()) - 1);
      if (M.cols[static_cast<std::size_t>(col)].hidden || M.ShownCols() <= 2) break;
      g.HideColumn(col);
      M.cols[static_cast<std::size_t>(col)].hidden = true;
      break;
    }
    case 15: {  // show a column
      const int col = 1 + In.Next(static_cast<int>(M.cols.size()) - 1);
      g.UnHideColumn(col);
      M.cols[static_cast<std::size_t>(col)].hidden = false;
      break;
    }
    case 16: {  // exchange two displayed rows as a sort does
      if (M.levels > 0) break;
      const int other = 1 + In.Next(std::max(1, shown - 1));
      if (other >= shown || d >= shown || other == d) break;
      f.SwapRows(d, other);
      std::swap(M.rows[static_cast<std::size_t>(M.RealOfDisplayed(d))],
                M.rows[static_cast<std::size_t>(M.RealOfDisplayed(other))]);
      break;
    }
    case 17: {  // remove a column
      if (M.ShownCols() <= 2) break;
      const int col = 1 + In.Next(static_cast<int>(M.cols.size()) - 1);
      if (M.cols[static_cast<std::size_t>(col)].hidden) break;
      f.RemoveCols(col, 1);
      M.cols.erase(M.cols.begin() + col);
      break;
    }
    default: {  // current cell somewhere
      g.MoveColRow(std::min(1, g.ColCount() - 1), std::min(d, shown - 1), true, true);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartOffscreenApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Kept to the end of the process: the form goes with the application, not after it.
  static Stage& stage = *new Stage;
  FuzzBytes in(data, size);
  stage.Make();
  TQvStringGrid& g = *stage.grid;
  g.ShowModified()->SetEnabled(true);
  g.SortSettings()->SetShow(true);
  g.SortSettings()->SetUndoSort(false);
  Model m;
  const int rows = 3 + in.Next(10), cols = 3 + in.Next(4);
  g.SetColCount(cols);
  g.SetRowCount(rows);
  g.SetFixedRows(1);
  g.SetFixedCols(1);
  for (int c = 0; c < cols; ++c) {
    m.cols.push_back(ColModel{"c" + std::to_string(c), false, 40 + 3 * c});
    g.SetColWidths(c, 40 + 3 * c);
  }
  m.rows.resize(static_cast<std::size_t>(rows));
  m.rows[0].tag = "head";
  for (int r = 1; r < rows; ++r) m.rows[static_cast<std::size_t>(r)].tag = m.NewTag();
  Fill(g, m);
  lastStep = -1;
  CheckGrid(g, m);
  for (int step = 0; step < 40 && in.More(); ++step) {
    lastStep = step;
    Step(stage, m, in);
    CheckGrid(g, m);
  }
  return 0;
}
