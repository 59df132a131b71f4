// Random sequences of the string grid's features at once, against a plain model: rows hidden and
// shown (filter levels on too), filter levels on and off, a filter condition (a literal list of
// texts in one column) on and off with rows removed, inserted by the Insert key, deleted by the
// Delete key, written and sorted under it, the narrow-down typed on (a character more or less, a
// new text, none; by a column or the whole row; taking rows out or giving them height 0) with the
// same steps under it, nodes added, contracted, expanded and removed, sorts by the API and by header clicks
// (also with hidden columns and the index sort), rows inserted and removed by the API and by the
// Insert and Delete keys, rows cut and pasted elsewhere, modified and disabled flags and the
// disjunct row selection (kept by displayed or by real row) set, the selected rows cut and pasted
// (filter levels on too), rows, blocks of rows and columns moved and rows exchanged (also past rows
// hidden, folded into a contracted node or held by a filter level), columns hidden, shown, inserted
// (by the API too, at a displayed or a real place beside hidden ones) and removed (the node
// column too while nodes stand, which removes them),
// groupings with and without summary rows, objects of the caller's own put into cells (node rows'
// too), in grids with a fixed column and without; texts with blanks and accented letters narrowed
// down on, a caller's filter level on narrow-down levels, a narrow-down started on the condition
// filter, a caller's level under ftSuppress, and the caller's own filter (OnCustomFilter) with a
// progress report judging every filter pass; nodes and groupings under ftSuppress (contracted
// nodes folding their rows to height 0), the condition filter set over narrow-down levels and
// with the accent option, a caller's level over narrow-down levels taken off by
// UnHideFilteredRows, narrow-down texts extended and shortened through accented letters, rows
// given heights of their own (0 too, under ftSuppress reading as suppressed rows that get the
// height the grid kept for them back when a filter goes off or their node opens); sorts, cuts
// and HideRows under ftSuppress with contracted
// nodes, the Insert and Delete keys under filter levels with nodes, groupings over rows of height
// 0 and ungrouping under filter levels; rows exchanged over the sort column alone (SingleColumn),
// Tab on the last cell adding a row (before a floating footer too), and drags of cells dropped
// within the grid, from another grid onto it and from it onto another, moved or copied, into a
// grid that edits or not (also under ftSuppress and with the disjunct row selection, where a move
// takes the selected rows away), drags whose block holds node and summary rows (whole rows from
// column 0 on, their marks landing where the block does, where every node's block stays nested),
// drops that write over contracted nodes (opened first), and texts dropped as another program
// drops them (rows inserted for them or not, the grid growing for their lines or not, into
// disabled rows too). The model holds every real row's identity, texts, height, flags,
// selection, node, summary and hidden state and its cells' caller objects and node levels (kept
// in their cells, whichever column holds the nodes), and every real
// column's identity, hidden state and width; after every step the grid must show the model's rows
// in its order with each cell holding its text and object and each row its height (0 for a row a
// suppressing filter or node holds), keep every flag, summary mark and
// selection on its row (hidden rows included), show each node with its span and state, keep the
// current row on the row the step leaves it on (after a narrow-down: on its displayed row, or the
// first data row when that is gone) and show the columns in the model's order and widths; a cut
// or paste of rows must leave change records naming each cell by its real column and real row. A
// caller's object the grid freed or wrote into, or a mismatch, aborts.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/fuzz_bytes.h"
#include "support/offscreen_app.h"
#include "ui/core/int_list.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/gui/qt/ole_drag_drop.h"
#include "platform/kernel/application.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_drop_target.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/core/control_list.h"
#include "ui/core/undo_recorder.h"
#include "platform/gui/stdctrls.h"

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

// The grid's default row height: rows made by the grid (inserted, pasted, group headers and
// summary rows) take it.
constexpr int kDefaultHeight = 18;

struct RowModel {
  std::string tag;
  // The row's height while it is shown and not suppressed; it travels with the row wherever it
  // goes (hidden, filtered, folded, sorted, moved).
  int height = kDefaultHeight;
  bool modified = false, disabled = false, selected = false;
  bool hidden = false;  // by HideRows or folded into a contracted node
  int level = 0;        // the filter level that hides it; 0: none
  int span = 0;         // a node row's span; 0: no node
  bool contracted = false;
  // The node levels the row's cells keep, by column tag: a node's block raises them in the node
  // column, and they stay in their cells when the node column changes or moves away from them.
  std::map<std::string, int> levels;
  bool summary = false;  // a group's summary row (its mark in column 0)
  bool suppressed = false;  // shown with height 0 by a filter of ftSuppress
  // The height the grid keeps for the row under ftSuppress: the one it had when it was last given
  // height 0 by a filter or a contracted node (a row of height 0 then keeps what it kept). A row
  // of height 0 of its own gets it back where a suppressed row gets its height back. -1: not known
  // (a row never suppressed keeps what the grid chose when it made the row).
  int kept = -1;
  // Cells that hold another text than their row's and column's names (a pasted row), by column tag.
  std::map<std::string, std::string> texts;
  // Objects a caller put into cells (not the grid's property objects), by column tag: their ids.
  std::map<std::string, int> objects;
  // Controls placed in the row's cells, by column tag: their ids. They go with the row's property
  // objects: a removed row, a cleared one or a removed column takes them out of the grid.
  std::map<std::string, int> controls;
  bool Shown() const { return !hidden && level == 0; }
  // Given height 0 by a filter or a contracted node under ftSuppress.
  void Suppress() {
    if (!suppressed && height > 0) kept = height;
    suppressed = true;
  }
  // Its height back under ftSuppress; a row of height 0 of its own gets the kept one, if any.
  void UnSuppress() {
    suppressed = false;
    if (height == 0 && kept > 0) height = kept;
  }
};

struct ColModel {
  std::string tag;
  bool hidden = false;
  int width = 0;  // -1: not checked (a column made by an insertion)
  bool blank = false;  // inserted by the API: its cells, the header's too, start empty
};

struct Model {
  std::vector<RowModel> rows;  // real rows; row 0 is the fixed header
  std::vector<ColModel> cols;  // real columns
  int fixedCols = 1;           // 0 or 1: whether column 0 is fixed
  int levels = 0;
  int nextTag = 0;
  int nextHeight = 0;  // the rows given heights of their own so far: each gets another one
  int nodeCol = 0;  // the real column the nodes live in
  int insertedCols = 0;  // the columns inserted by the API so far: each gets a tag of its own
  bool disjunct = false, persistent = false;
  // The column grouped by (its real place when it left) and the column itself; -1: not grouped.
  int grouped = -1;
  ColModel groupedCol;
  // Whether the column grouped by was the node column: ungrouping then gives the nodes back to
  // its place, else to the column that holds them, wherever column moves took it.
  bool groupedNodeCol = false;
  bool summary = false;  // grouped with a summary row after each group
  bool summaryOnGroup = false;  // whether a grouping of this input makes summary rows
  // The tag of the row the current cell should stand on after the step; empty: not checked.
  std::string current;
  // The grid's filter condition (a literal list of texts in one column) and whether it is on; on,
  // its level is the top one.
  // The condition follows its column through column moves, insertions and removals; a removed
  // column's condition goes, and every row passes then.
  struct Condition {
    bool active = false;
    int col = 0;
    std::vector<std::string> values;
    bool noAccents = false;  // texts and values compared without accents
    bool gone = false;  // its column was removed
  } filter;
  // The narrow-down: one condition per level it holds (the top one last), the text of its last
  // call, and whether the grid filters by height 0 (ftSuppress) instead of taking rows out.
  struct Narrowed {
    std::string text;
    bool caseSensitive = false;
    int col = -1;  // the real column; -1: the whole row
    // A level that started the narrow-down anew reads a column's condition unquoted (blanks
    // dropped) and may strip accents; an extended one quotes a text with blanks and keeps accents.
    bool first = false;
    bool noAccents = false;
    bool gone = false;  // its column was removed: every row passes
  };
  std::vector<Narrowed> narrowed;
  std::string narrowLast;
  int narrowCol = 1;
  unsigned narrowOptions = 0;
  bool suppress = false;
  bool trace = false;  // set on the model the grid is compared with, under GRID_MODEL_TRACE
  bool custom = false;  // the grid's OnCustomFilter is set
  // The condition filter was switched off over narrow-down levels: they stay, the filter is off
  // until the next narrow-down or condition level comes on.
  bool filterOff = false;
  // The caller's filter levels on top of every condition level, taken off first.
  int callerOnTop = 0;
  // The step just checked sorted: the sort's moves of the focus select no row.
  bool sorted = false;
  // A narrow-down call found no data row to judge (only the fixed row shown): it added no level,
  // yet the filter reads as on with its condition until the next call.
  bool onWithoutLevel = false;
  // The grid's FilterActive.
  bool FilterOn() const { return !filterOff && (filter.active || !narrowed.empty() || onWithoutLevel); }

  // The shown rows a filter left their height: every shown row unless the grid suppresses, where
  // a row of height 0 of its own counts as suppressed too.
  int Visible() const {
    int n = 0;
    for (const RowModel& r : rows) n += r.Shown() && !r.suppressed && !(suppress && r.height == 0) ? 1 : 0;
    return n;
  }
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
    const ColModel& column = cols[static_cast<std::size_t>(RealCol)];
    const std::string& col = column.tag;
    if (RealRow == 0) return column.blank ? std::string() : "H" + col;
    const RowModel& row = rows[static_cast<std::size_t>(RealRow)];
    const auto text = row.texts.find(col);
    if (text != row.texts.end()) return text->second;
    return column.blank ? std::string() : row.tag + "." + col;
  }
  // The real row after a node's block.
  int BlockEnd(int Node) const {
    return std::min(Node + rows[static_cast<std::size_t>(Node)].span, static_cast<int>(rows.size()));
  }
  // The node column's tag; empty once removals left it past the last column.
  std::string NodeTag() const {
    return nodeCol >= 0 && nodeCol < static_cast<int>(cols.size()) ? cols[static_cast<std::size_t>(nodeCol)].tag
                                                                     : std::string();
  }
  // The node level of a real row: its node-column cell's.
  int Level(int Real) const { return CellLevel(rows[static_cast<std::size_t>(Real)], NodeTag()); }
  static int CellLevel(const RowModel& Row, const std::string& Tag) {
    const auto it = Row.levels.find(Tag);
    return it == Row.levels.end() ? 0 : it->second;
  }
  static void SetCellLevel(RowModel& Row, const std::string& Tag, int Level) {
    if (Tag.empty()) return;
    if (Level == 0)
      Row.levels.erase(Tag);
    else
      Row.levels[Tag] = Level;
  }
  void SetLevel(int Real, int Level) { SetCellLevel(rows[static_cast<std::size_t>(Real)], NodeTag(), Level); }
  // A node row's level in the node column; a node row of no level there reads as 0.
  int LevelOf(const RowModel& Row) const { return CellLevel(Row, NodeTag()); }
  int Nodes() const {
    int n = 0;
    for (const RowModel& r : rows) n += r.span > 0 ? 1 : 0;
    return n;
  }
  // The grid's parent node of a row, in real rows: a node row whose level lies below the row's
  // (65535 for a plain row, its own for a node row), shown, nearest above, whose span reaches the
  // row; a node row nothing encloses is its own parent; -1 for a plain row outside. The place past
  // the last row (rows.size()) lies inside a node whose span reaches past the grid.
  int ParentNode(int Real) const {
    int result = -1, level = 65535;
    if (Real < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(Real)].span > 0) {
      result = Real;
      level = Level(Real);
    }
    for (int i = std::min(Real, static_cast<int>(rows.size()) - 1); i >= 1; --i) {
      const RowModel& r = rows[static_cast<std::size_t>(i)];
      if (!r.Shown() || r.span == 0 || LevelOf(r) >= level) continue;
      if (Real < i + r.span) return i;
    }
    return result;
  }
  // The innermost shown node whose row or block holds the real row; -1 outside every node.
  int InnermostShownNode(int Real) const {
    for (int n = std::min(Real, static_cast<int>(rows.size()) - 1); n >= 1; --n)
      if (rows[static_cast<std::size_t>(n)].span > 0 && rows[static_cast<std::size_t>(n)].Shown() && Real < BlockEnd(n))
        return n;
    return -1;
  }
  // Whether a new node's block [At, At + Span) lies outside, inside or around every other.
  bool Nests(int At, int Span) const {
    for (int n = 1; n < static_cast<int>(rows.size()); ++n) {
      if (rows[static_cast<std::size_t>(n)].span == 0) continue;
      const int e = BlockEnd(n);
      const bool apart = At + Span <= n || e <= At;
      const bool inside = n < At && At + Span <= e;
      const bool around = At < n && e <= At + Span;
      if (!apart && !inside && !around) return false;
    }
    return true;
  }
  int DisplayedOf(int Real) const {
    int d = 0;
    for (int i = 0; i < Real; ++i) d += rows[static_cast<std::size_t>(i)].Shown() ? 1 : 0;
    return d;
  }
  // Whether under ftSuppress a contracted node folds rows to height 0.
  // Whether a row has height 0 of its own.
  bool OwnHeightZero() const {
    return std::any_of(rows.begin(), rows.end(), [](const RowModel& r) { return r.height == 0; });
  }
  bool Folded() const {
    return suppress && std::any_of(rows.begin(), rows.end(), [](const RowModel& r) { return r.contracted; });
  }
  // Rows taken out of the grid (hidden, filtered by a level or folded under ftHide).
  int TakenOut() const {
    int n = 0;
    for (const RowModel& r : rows) n += r.Shown() ? 0 : 1;
    return n;
  }
  // Rows taken out, and under ftSuppress contracted nodes (their rows folded to height 0).
  int AnyHidden() const {
    int n = 0;
    for (const RowModel& r : rows) n += (r.Shown() ? 0 : 1) + (suppress && r.contracted ? 1 : 0);
    return n;
  }
  // Whether a caller's object lies in the real column in any row.
  bool ObjectsIn(int RealCol) const {
    if (RealCol < 0 || RealCol >= static_cast<int>(cols.size())) return false;
    const std::string& tag = cols[static_cast<std::size_t>(RealCol)].tag;
    for (const RowModel& r : rows)
      if (r.objects.count(tag)) return true;
    return false;
  }
  std::string TagAtDisplayed(int D) const {
    const int real = RealOfDisplayed(D);
    return real < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(real)].tag : std::string();
  }
};

// An object a caller keeps in a cell: the grid must neither free it nor write into it.
struct CallerObject : TObject {
  explicit CallerObject(int Id) : id(Id) { fence.fill(kFence ^ Id); }
  bool Intact() const {
    return std::all_of(fence.begin(), fence.end(), [this](int v) { return v == (kFence ^ id); });
  }
  static constexpr int kFence = 0x5a17c3e1;
  int id;
  std::array<int, 24> fence{};
};

struct Stage {
  std::unique_ptr<TForm> form;
  TQvStringGrid* grid = nullptr;
  // A second grid that drags cells onto the grid or takes a drag from it; its cells name
  // themselves.
  TQvStringGrid* other = nullptr;
  // The callers' objects of the current input; freed only after the grid that held them.
  std::vector<std::unique_ptr<CallerObject>> objects;
  // The controls placed in cells by id, children of the grid (they go with it); null once the
  // caller took one out and freed it.
  std::vector<TEdit*> controls;
  Qt::MouseButtons buttons = Qt::NoButton;
  // What OnFilterProgress reported during a step.
  std::vector<int> progress;
  // The grid's change recorder: the edits on the user's behalf name their cells by real column
  // and row. Made anew with each grid.
  std::unique_ptr<TQvGridUndoRedo> undo;

  void Make() {
    if (!form) {
      RegisterGridInteractionWithGrid();
      RegisterGridDataWithGrid();
      form = std::make_unique<TForm>(nullptr);
      form->SetBounds(0, 0, 700, 500);
      form->Show();
    }
    delete grid;
    delete other;
    other = new TQvStringGrid(form.get());
    other->SetParent(form.get());
    other->SetBounds(0, 0, 400, 300);
    other->SetDefaultRowHeight(kDefaultHeight);
    other->SetColCount(4);
    other->SetRowCount(8);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 4; ++c) other->SetCells(c, r, "o" + std::to_string(r) + "." + std::to_string(c));
    other->SetOptions(other->Options() | goEditing);
    objects.clear();
    controls.clear();
    progress.clear();
    grid = new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 680, 480);
    grid->SetScrollBars(ssNone);
    grid->SetDefaultRowHeight(kDefaultHeight);
    undo = std::make_unique<TQvGridUndoRedo>();
    grid->SetUndoRedo(undo.get());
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
  // A click on the expand glyph of the node at displayed row Row, in real column NodeCol (the
  // default look: 4 pixels from the cell's left, one indent more per level); false when the cell
  // is too narrow to hold it.
  bool ClickNodeGlyph(int NodeCol, int Row, int Level) {
    const TRect r = grid->CellRect(grid->RealToDisplCol(NodeCol), Row);
    const TPoint p{r.Left + (Level - 1) * grid->CellNode()->NodeIndent() + 7, (r.Top + r.Bottom) / 2};
    if (p.X >= r.Right - 1 || r.Bottom <= r.Top) return false;
    buttons = Qt::LeftButton;
    Send(QEvent::MouseButtonPress, p, Qt::LeftButton);
    buttons = Qt::NoButton;
    Send(QEvent::MouseButtonRelease, p, Qt::LeftButton);
    return true;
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

// Every real row's disjunct selection flag, hidden rows included, and the shown rows' answers.
// A row the current cell came to may have been selected by the move (the selection follows the
// current row); the model takes that over, except after a sort, which selects no row: the flags
// travel with their rows and the current row keeps its own.
void CheckSelection(TQvStringGrid& G, Model& M) {
  const bool sorted = std::exchange(M.sorted, false);
  if (!M.disjunct) return;
  const int currentReal = G.DisplToRealRow(G.Row());
  const std::vector<bool>& flags = G.RowSelectedFlags();
  int count = 0;
  int d = 0;
  for (std::size_t r = 0; r < M.rows.size(); ++r) {
    RowModel& row = M.rows[r];
    const int real = static_cast<int>(r);
    const bool flag = r < flags.size() && flags[r];
    if (flag && !row.selected && real == currentReal && !sorted) row.selected = true;
    if (r > 0) Check(flag == row.selected);
    if (row.Shown()) {
      if (r > 0) Check(G.GetRowSelected(M.persistent ? real : d) == row.selected);
      ++d;
    }
    if (r > 0 && row.selected && (row.Shown() || M.persistent)) ++count;
  }
  Check(G.GetSelectedRowCount() == count);
}

// The filter's state: on while a condition or narrow-down level holds, one condition level per
// narrow-down level (or the condition filter's), the levels taking rows out counted.
void CheckFilterLevels(TQvStringGrid& G, const Model& M) {
  TGridDataFeatures& f = *GridDataFeatures(G);
  Check(G.FilterActive == M.FilterOn());
  Check(f.FilterLevels() == static_cast<int>(M.narrowed.size()) + (M.filter.active ? 1 : 0));
  if (!M.suppress) Check(f.FilterLevelCount() == M.levels);
}

void CheckNodes(TQvStringGrid& G, const Model& M) {
  Check(G.HasNodes() == (M.Nodes() > 0));
  if (M.Nodes() == 0) return;
  int d = 0;
  for (const RowModel& row : M.rows) {
    if (!row.Shown()) continue;
    Check(G.IsNodeRow(d) == (row.span > 0));
    if (row.span > 0) {
      Check(G.GetNodeSpan(d) == row.span);
      Check(G.IsNodeContracted(d) == row.contracted);
      Check(GridDataFeatures(G)->GetNodeLevel(d) == M.LevelOf(row));
    }
    ++d;
  }
}

// With GRID_MODEL_TRACE set: the model's rows and the grid's shown rows, for reading a finding.
void Dump(TQvStringGrid& G, const Model& M) {
  if (!std::getenv("GRID_MODEL_TRACE")) return;
  std::fprintf(stderr, "model:");
  for (const RowModel& r : M.rows) {
    std::fprintf(stderr, " %s%s%s%s%s%s%s/%d/%d/h%d", r.tag.c_str(), r.hidden ? "h" : "", r.level ? "L" : "",
                 r.suppressed ? "z" : "", r.disabled ? "x" : "",
                 r.contracted ? "c" : "", r.summary ? "S" : "", r.span, M.LevelOf(r), r.height);
    for (const auto& [tag, level] : r.levels) std::fprintf(stderr, "[%s:%d]", tag.c_str(), level);
    for (const auto& [tag, id] : r.objects) std::fprintf(stderr, "{%s:o%d}", tag.c_str(), id);
  }
  std::fprintf(stderr, "\ngrid: ");
  TGridDataFeatures& f = *GridDataFeatures(G);
  for (int d = 0; d < G.RowCount(); ++d)
    std::fprintf(stderr, " %d:%s%s%s/%d/%d/h%d", G.DisplToRealRow(d), G.Cells(1, d).c_str(), f.IsNodeContracted(d) ? "c" : "",
                 G.RowHeights(d) == 0 ? "z" : "", f.GetNodeSpan(d), f.GetNodeLevel(d), G.RowHeights(d));
  for (int d = 0; d < G.RowCount(); ++d)
    for (int c = 0; c < G.GetColCountWithHidden(); ++c)
      if (const auto* o = dynamic_cast<const CallerObject*>(G.Objects(c, d)))
        std::fprintf(stderr, " {%d,%d:o%d}", c, d, o->id);
  std::fprintf(stderr, " (rows with hidden %d) filter:", G.GetRowCountWithHidden());
  for (int i = 0; i < G.Filter()->Count(); ++i)
    std::fprintf(stderr, " %d '%s'", G.Filter()->Items(i)->Column(), G.Filter()->Items(i)->Condition().c_str());
  std::fprintf(stderr, "\nselected:");
  for (std::size_t r = 0; r < M.rows.size(); ++r) {
    const std::vector<bool>& flags = G.RowSelectedFlags();
    std::fprintf(stderr, " %d%d", M.rows[r].selected ? 1 : 0, r < flags.size() && flags[r] ? 1 : 0);
  }
  std::fprintf(stderr, " current %d,%d node column %d (model %d)\n", G.Col(), G.Row(), G.CellNode()->NodeColumn(),
               M.nodeCol);
}

// A cell's object as the model sees it: a caller's object's id, -1 for none or a property object.
int CallerObjectId(TObject* Object) {
  const auto* o = dynamic_cast<const CallerObject*>(Object);
  if (!o) return -1;
  Check(o->Intact());
  return o->id;
}

int ModelObjectId(const Model& M, const RowModel& Row, std::size_t Col) {
  const auto it = Row.objects.find(M.cols[Col].tag);
  return it == Row.objects.end() ? -1 : it->second;
}

// Whether a hidden row's column 0 holds a summary mark.
bool HiddenSummaryMark(TQvStringGrid& G, int Real) {
  const TCellProperties* p = G.GetAllCellProperties(0, Real);
  const auto* graphic = p ? dynamic_cast<const TBaseCellGraphic*>(p->Graphic) : nullptr;
  return graphic && graphic->CellType() == ctSummary;
}

// The node level a cell's property object keeps; 0 without one.
int ObjectLevel(TObject* Object) {
  const auto* p = dynamic_cast<const TCellProperties*>(Object);
  return p ? p->NodeLevel : 0;
}

// The callers' objects and the node levels in every cell, hidden rows' included, and the summary
// marks.
void CheckObjectsAndSummaries(TQvStringGrid& G, const Model& M) {
  int d = 0;
  for (std::size_t r = 1; r < M.rows.size(); ++r) {
    const RowModel& row = M.rows[r];
    const int real = static_cast<int>(r);
    if (row.Shown()) {
      ++d;
      Check(G.IsSummaryRow(d) == row.summary);
      for (std::size_t c = 0; c < M.cols.size(); ++c) {
        Check(CallerObjectId(G.Objects(static_cast<int>(c), d)) == ModelObjectId(M, row, c));
        const TCellProperties* p = G.GetExistingCellProperties(static_cast<int>(c), d);
        Check((p ? p->NodeLevel : 0) == Model::CellLevel(row, M.cols[c].tag));
      }
      continue;
    }
    Check(HiddenSummaryMark(G, real) == row.summary);
    TStrings* items = G.GetHiddenRowItems(real);
    Check(items != nullptr);
    for (std::size_t c = 0; c < M.cols.size(); ++c) {
      TObject* o = static_cast<int>(c) < items->Count() ? items->GetObject(static_cast<int>(c)) : nullptr;
      Check(CallerObjectId(o) == ModelObjectId(M, row, c));
      Check(ObjectLevel(o) == Model::CellLevel(row, M.cols[c].tag));
    }
  }
}

// A shown row's height: the model's, or 0 for a row a suppressing filter or a contracted node
// holds (its own height is kept for when it opens).
void CheckHeight(TQvStringGrid& G, const Model& M, const RowModel& Row, int Displ) {
  const int height = G.RowHeights(Displ);
  if (std::getenv("GRID_MODEL_TRACE") && height != (M.suppress && Row.suppressed ? 0 : Row.height))
    std::fprintf(stderr, "row %d (%s) is %d high, the model's %d%s\n", Displ, Row.tag.c_str(), height, Row.height,
                 Row.suppressed ? " (suppressed)" : "");
  if (M.suppress && Row.suppressed)
    Check(height == 0);
  else
    Check(height == Row.height);
}

// The control a hidden row's cell holds in its property object.
TControl* HiddenCellControl(TQvStringGrid& G, int Real, int Col) {
  TStrings* items = G.GetHiddenRowItems(Real);
  Check(items != nullptr);
  const auto* p = Col < items->Count() ? dynamic_cast<const TCellProperties*>(items->GetObject(Col)) : nullptr;
  return p ? p->Control : nullptr;
}

// Whether a control the grid placed lies on its cell: shown exactly when its row and column are
// shown with a size and its cell in view (or fixed), over the cell's rectangle less its lines.
bool ControlOnCell(TQvStringGrid& G, const TControl& Control, int DisplCol, int DisplRow) {
  const bool sized = G.ColWidths(DisplCol) > 0 && G.RowHeights(DisplRow) > 0;
  const TRect r = G.CellRect(DisplCol, DisplRow);
  const bool inView = r.Right > r.Left && r.Bottom > r.Top;
  const bool fixed = DisplCol < G.TBaseGrid::FixedCols() || DisplRow < G.TBaseGrid::FixedRows();
  if (!sized || (!inView && !fixed)) return !Control.Visible();
  if (std::getenv("GRID_MODEL_TRACE"))
    std::fprintf(stderr, "control at %d,%d: %s %d,%d %dx%d, cell %d,%d-%d,%d\n", DisplCol, DisplRow,
                 Control.Visible() ? "shown" : "hidden", Control.Left(), Control.Top(), Control.Width(), Control.Height(),
                 r.Left, r.Top, r.Right, r.Bottom);
  return Control.Visible() && Control.Left() == r.Left && Control.Top() == r.Top &&
         Control.Width() == r.Right - r.Left - 1 && Control.Height() == r.Bottom - r.Top - 1;
}

// Every control placed in a cell travels with its row and column: its cell's property object
// names it (a hidden row's too), it shows on its cell exactly when its row and column are shown,
// the grid lists it at its real column and displayed row while its row is shown, and a control
// whose row or column went is neither listed nor visible.
void CheckCellControls(Stage& S, const Model& M) {
  TQvStringGrid& g = *S.grid;
  std::vector<bool> held(S.controls.size(), false);
  std::map<const TControl*, std::pair<int, int>> listed;  // by control: real column, displayed row
  int d = 0;
  for (std::size_t r = 0; r < M.rows.size(); ++r) {
    const RowModel& row = M.rows[r];
    for (const auto& [tag, id] : row.controls) {
      Check(id >= 0 && static_cast<std::size_t>(id) < S.controls.size() && S.controls[static_cast<std::size_t>(id)]);
      held[static_cast<std::size_t>(id)] = true;
      const TControl& control = *S.controls[static_cast<std::size_t>(id)];
      int col = 0;
      while (col < static_cast<int>(M.cols.size()) && M.cols[static_cast<std::size_t>(col)].tag != tag) ++col;
      Check(col < static_cast<int>(M.cols.size()));
      if (!row.Shown()) {
        Check(HiddenCellControl(g, static_cast<int>(r), col) == &control);
        Check(!control.Visible());
        continue;
      }
      Check(g.GetCellControl(col, d) == &control);
      listed[&control] = {col, d};
      if (M.cols[static_cast<std::size_t>(col)].hidden)
        Check(!control.Visible());
      else
        Check(ControlOnCell(g, control, g.RealToDisplCol(col), d));
    }
    d += row.Shown() ? 1 : 0;
  }
  for (std::size_t id = 0; id < S.controls.size(); ++id)
    if (S.controls[id] && !held[id]) Check(!S.controls[id]->Visible());
  const TQvControlList& list = *g.CellControls();
  Check(list.Count() == static_cast<int>(listed.size()));
  for (int i = 0; i < list.Count(); ++i) {
    const TControlItem& item = *list.GetItem(i);
    const auto it = listed.find(item.Control);
    Check(it != listed.end());
    Check(item.Column == it->second.first && item.RowIndex == it->second.second);
  }
}

void CheckGrid(TQvStringGrid& G, Model& M) {
  Dump(G, M);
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
      for (std::size_t c = 0; c < M.cols.size(); ++c) {
        if (std::getenv("GRID_MODEL_TRACE") && G.Cells(static_cast<int>(c), d) != M.Cell(static_cast<int>(c), real))
          std::fprintf(stderr, "cell %zu,%d holds %s, the model's %s\n", c, d, G.Cells(static_cast<int>(c), d).c_str(),
                       M.Cell(static_cast<int>(c), real).c_str());
        Check(G.Cells(static_cast<int>(c), d) == M.Cell(static_cast<int>(c), real));
      }
      CheckHeight(G, M, row, d);
      ++d;
    } else {
      for (std::size_t c = 0; c < M.cols.size(); ++c)
        Check(G.GetAllCellText(static_cast<int>(c), real) == M.Cell(static_cast<int>(c), real));
    }
    if (r == 0) continue;
    Check(G.GetRowModified(real) == row.modified);
    Check(G.GetRowEnabled(real) == !row.disabled);
  }
  CheckSelection(G, M);
  CheckFilterLevels(G, M);
  CheckNodes(G, M);
  CheckObjectsAndSummaries(G, M);
  if (!M.current.empty() && std::getenv("GRID_MODEL_TRACE") && M.TagAtDisplayed(G.Row()) != M.current)
    std::fprintf(stderr, "current row %d holds %s, the model's %s\n", G.Row(), M.TagAtDisplayed(G.Row()).c_str(),
                 M.current.c_str());
  if (!M.current.empty()) Check(M.TagAtDisplayed(G.Row()) == M.current);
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

// Sorts the shown data rows among the real places they stand on, by column C's text; false
// (nothing sorted) when two of them hold the same text there, as the grid's sort need not keep
// their order.
bool SortModel(Model& M, int RealCol, bool Descending) {
  std::vector<int> places;
  std::vector<std::pair<std::string, RowModel>> shown;
  for (std::size_t r = 1; r < M.rows.size(); ++r)
    if (M.rows[r].Shown()) {
      places.push_back(static_cast<int>(r));
      shown.emplace_back(M.Cell(RealCol, static_cast<int>(r)), M.rows[r]);
    }
  std::stable_sort(shown.begin(), shown.end(), [&](const auto& A, const auto& B) {
    return Descending ? A.first > B.first : A.first < B.first;
  });
  for (std::size_t i = 1; i < shown.size(); ++i)
    if (shown[i].first == shown[i - 1].first) return false;
  for (std::size_t i = 0; i < places.size(); ++i) M.rows[static_cast<std::size_t>(places[i])] = shown[i].second;
  return true;
}

// A header click with nodes: the shown rows of each shown, expanded node of the deepest level
// (among the shown node rows) are sorted among the places they stand on; false (nothing sorted)
// when two rows of one node hold the same text there.
bool SortWithinNodesModel(Model& M, int RealCol, bool Descending) {
  int deepest = -1;
  for (std::size_t r = 1; r < M.rows.size(); ++r)
    if (M.rows[r].Shown() && M.rows[r].span > 0) deepest = std::max(deepest, M.Level(static_cast<int>(r)));
  for (int n = 1; n < static_cast<int>(M.rows.size()); ++n) {
    const RowModel& node = M.rows[static_cast<std::size_t>(n)];
    if (!node.Shown() || node.span == 0 || M.LevelOf(node) != deepest || node.contracted) continue;
    std::vector<int> places;
    std::vector<std::pair<std::string, RowModel>> children;
    for (int r = n + 1; r < M.BlockEnd(n); ++r)
      if (M.rows[static_cast<std::size_t>(r)].Shown()) {
        places.push_back(r);
        children.emplace_back(M.Cell(RealCol, r), M.rows[static_cast<std::size_t>(r)]);
      }
    std::stable_sort(children.begin(), children.end(), [&](const auto& A, const auto& B) {
      return Descending ? A.first > B.first : A.first < B.first;
    });
    for (std::size_t i = 1; i < children.size(); ++i)
      if (children[i].first == children[i - 1].first) return false;
    for (std::size_t i = 0; i < places.size(); ++i) M.rows[static_cast<std::size_t>(places[i])] = children[i].second;
  }
  return true;
}

// Whether every node inside another's block lies deeper than it. A row move can carry a node into
// the block of a node of its own level; sorting within the deepest nodes names no order there.
bool LevelsNest(const Model& M) {
  for (int n = 1; n < static_cast<int>(M.rows.size()); ++n) {
    if (M.rows[static_cast<std::size_t>(n)].span == 0) continue;
    for (int k = n + 1; k < M.BlockEnd(n); ++k)
      if (M.rows[static_cast<std::size_t>(k)].span > 0 && M.Level(k) <= M.Level(n)) return false;
  }
  return true;
}

// Whether the shown data rows hold different texts in the column.
bool SortsUniquely(const Model& M, int RealCol) {
  Model copy = M;
  return SortModel(copy, RealCol, false);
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
  if (!displayed.empty() && static_cast<int>(displayed.size()) >= M.Shown() - 1) displayed.pop_back();
  return displayed;
}

// The shown rows' tags, the current one's before a step.
std::string CurrentTag(TQvStringGrid& G, const Model& M) { return M.TagAtDisplayed(G.Row()); }

// Rows cut from the grid as the clipboard has them: each row's texts in the shown scrollable
// columns.
std::vector<std::vector<std::string>> ShownTexts(const Model& M, const std::vector<int>& Reals) {
  std::vector<std::vector<std::string>> texts;
  for (int r : Reals) {
    std::vector<std::string> line;
    for (std::size_t c = static_cast<std::size_t>(M.fixedCols); c < M.cols.size(); ++c)
      if (!M.cols[c].hidden) line.push_back(M.Cell(static_cast<int>(c), r));
    texts.push_back(line);
  }
  return texts;
}

// Sets the clipboard up for a cut of the rows and an inserting paste: rows inside a node's block
// are cut out (the core removal and insertion leave every span as it is); a run with a node row
// is only emptied, its nodes kept. True when the rows go.
// The change records the grid's recorder took from index First on, its sequence markers left out.
std::vector<const TUndoRedoItem*> RecordsSince(Stage& S, int First) {
  std::vector<const TUndoRedoItem*> records;
  TUndoRedoCollection& items = S.undo->Items();
  for (int i = First; i < items.Count(); ++i)
    if (!items.Items(i)->SequenceStart() && !items.Items(i)->SequenceStop()) records.push_back(items.Items(i));
  return records;
}

// A cut of whole shown rows (every cell taking it) records each cell it empties, row by row from
// the top and in displayed column order, by the cell's real column and real row with the text the
// cell held (Before: the model before the cut).
void CheckCutRecords(Stage& S, const Model& Before, const std::vector<int>& Reals, int First) {
  const std::vector<const TUndoRedoItem*> records = RecordsSince(S, First);
  std::size_t i = 0;
  for (const int r : Reals)
    for (int d = Before.fixedCols; d < Before.ShownCols(); ++d) {
      Check(i < records.size());
      const TUndoRedoItem& record = *records[i++];
      const int col = Before.RealOfDisplayedCol(d);
      Check(record.Col() == col && record.Row() == r);
      Check(record.OrigValue() == Before.Cell(col, r) && record.Value().empty());
    }
  Check(i == records.size());
  if (std::getenv("GRID_MODEL_TRACE")) std::fprintf(stderr, "%zu cut records\n", records.size());
}

// A paste of Count rows inserted at real row At records each cell it writes by the cell's real
// column and the real row it landed on, with the text written; the last record is the last row's.
void CheckPasteRecords(Stage& S, const Model& M, int At, int Count, int First) {
  const std::vector<const TUndoRedoItem*> records = RecordsSince(S, First);
  for (const TUndoRedoItem* record : records) {
    Check(record->Row() >= At && record->Row() < At + Count);
    Check(record->Col() >= 0 && record->Col() < static_cast<int>(M.cols.size()));
    Check(!M.cols[static_cast<std::size_t>(record->Col())].hidden);
    Check(record->Value() == M.Cell(record->Col(), record->Row()));
  }
  if (!records.empty()) Check(records.back()->Row() == At + Count - 1);
  if (std::getenv("GRID_MODEL_TRACE")) std::fprintf(stderr, "%zu paste records at real %d\n", records.size(), At);
}

bool ReadyCut(TQvStringGrid& G, const Model& M, const std::vector<int>& Reals) {
  bool plain = true;
  for (int r : Reals) plain = plain && M.rows[static_cast<std::size_t>(r)].span == 0;
  TNavigation& nav = *G.Navigation();
  nav.SetAllowClipboardAlways(true);
  nav.SetClipboardCutAction(plain ? caRemove : caClear);
  nav.SetClipboardPasteAction(paInsert);
  return plain;
}

// A cut row whose shown cells were all empty gives an empty line, for which an inserting paste
// adds no row (it writes the line into the row below instead): not modelled.
bool HasEmptyLine(const std::vector<std::vector<std::string>>& Texts) {
  return std::any_of(Texts.begin(), Texts.end(), [](const std::vector<std::string>& line) {
    return std::all_of(line.begin(), line.end(), [](const std::string& t) { return t.empty(); });
  });
}

// A pasted row at real place At: its texts in the shown scrollable columns, every other cell
// empty.
void PastedRowAt(Model& M, int At, const std::vector<std::string>& Texts) {
  RowModel row;
  row.tag = M.NewTag();
  row.modified = true;
  std::size_t k = 0;
  for (std::size_t c = 0; c < M.cols.size(); ++c)
    row.texts[M.cols[c].tag] =
        static_cast<int>(c) >= M.fixedCols && !M.cols[c].hidden ? Texts[k++] : std::string();
  M.rows.insert(M.rows.begin() + At, row);
}

void ExpandModel(Model& M, int Node) {
  if (M.suppress) {
    // Every shown row of the block gets its height back, also one a filter gave height 0, and
    // the shown nodes inside are marked expanded. A row HideRows took out while folded gets its
    // height back too, for when it comes back.
    for (int r = Node + 1; r < M.BlockEnd(Node); ++r) {
      if (M.rows[static_cast<std::size_t>(r)].hidden) M.rows[static_cast<std::size_t>(r)].UnSuppress();
      if (!M.rows[static_cast<std::size_t>(r)].Shown()) continue;
      M.rows[static_cast<std::size_t>(r)].UnSuppress();
      M.rows[static_cast<std::size_t>(r)].contracted = false;
    }
    M.rows[static_cast<std::size_t>(Node)].contracted = false;
    return;
  }
  for (int r = Node + 1; r < M.BlockEnd(Node); ++r) M.rows[static_cast<std::size_t>(r)].hidden = false;
  M.rows[static_cast<std::size_t>(Node)].contracted = false;
}

// Rows hidden while a node is contracted: the shown rows of its block fold into it. A contracted
// node inside whose block reaches past it opens first; every node inside is marked expanded, its
// rows folded with the block's.
void ContractModel(Model& M, int Node) {
  const int end = M.BlockEnd(Node);
  if (M.suppress) {
    // The block's shown rows get height 0; the nodes inside keep their marks. A row HideRows
    // took out comes back with its own height, as under ftHide.
    for (int r = Node + 1; r < end; ++r)
      if (M.rows[static_cast<std::size_t>(r)].Shown()) M.rows[static_cast<std::size_t>(r)].Suppress();
    M.rows[static_cast<std::size_t>(Node)].contracted = true;
    return;
  }
  for (int k = Node + 1; k < end; ++k) {
    const RowModel& inner = M.rows[static_cast<std::size_t>(k)];
    if (inner.span > 0 && inner.Shown() && inner.contracted && M.BlockEnd(k) > end) ExpandModel(M, k);
  }
  for (int k = Node + 1; k < end; ++k) M.rows[static_cast<std::size_t>(k)].contracted = false;
  for (int r = Node + 1; r < end; ++r)
    if (M.rows[static_cast<std::size_t>(r)].Shown()) M.rows[static_cast<std::size_t>(r)].hidden = true;
  M.rows[static_cast<std::size_t>(Node)].contracted = true;
}

// A node made over real rows [At, At + Span) (the node row shown): their node levels rise, the
// rows taken out too.
void AddNodeModel(Model& M, int At, int Span) {
  M.rows[static_cast<std::size_t>(At)].span = Span;
  M.rows[static_cast<std::size_t>(At)].contracted = false;
  for (int r = At; r < At + Span && r < static_cast<int>(M.rows.size()); ++r) M.SetLevel(r, M.Level(r) + 1);
}

// The shown row above a real row.
int ShownAbove(const Model& M, int Real) {
  int r = Real - 1;
  while (r > 0 && !M.rows[static_cast<std::size_t>(r)].Shown()) --r;
  return r;
}

void GrowModel(Model& M, int Node, int By) {
  RowModel& node = M.rows[static_cast<std::size_t>(Node)];
  if (By < 0 && node.span <= 1) return;
  node.span += By;
  if (node.contracted) ExpandModel(M, Node);
}

// The Insert key's row inside a node, at the row of real P: the node (P itself when it is a node
// row) grows by one and opens, and so does each node around it found by level: going up from the
// node, the parent node of the shown row above, passing those of no lower level. The row goes in
// after P's displayed row with the node's level. Gives the new row's real place.
int InsertInNodeModel(Model& M, int P) {
  const bool nodeRow = P < static_cast<int>(M.rows.size()) && M.rows[static_cast<std::size_t>(P)].span > 0;
  const int parent = nodeRow ? P : M.ParentNode(P);
  GrowModel(M, parent, 1);
  int current = parent, currentLevel = M.Level(parent);
  while (currentLevel > 1 && current > 1) {
    const int up = M.ParentNode(ShownAbove(M, current));
    if (up < 0) break;
    current = up;
    if (M.Level(up) >= currentLevel) continue;
    GrowModel(M, up, 1);
    currentLevel = M.Level(up);
  }
  const int level = M.Level(parent);
  const int at = M.RealOfDisplayed(M.DisplayedOf(P) + 1);
  RowModel row;
  row.tag = M.NewTag();
  M.rows.insert(M.rows.begin() + at, row);
  M.SetLevel(at, level);
  return at;
}

// The Delete key's row inside a node: a node row's node goes first (its rows back, their levels
// down), then the row's parent node shrinks by one (a span of 1 stays), and so does each node
// around it of a lower level, from parent to parent.
void DeleteInNodeModel(Model& M, int At) {
  RowModel& row = M.rows[static_cast<std::size_t>(At)];
  if (row.span > 0) {
    if (row.contracted) ExpandModel(M, At);
    for (int r = At; r < M.BlockEnd(At); ++r)
      M.SetLevel(r, std::max(0, M.Level(r) - 1));
    row.span = 0;
    row.contracted = false;
  }
  int parent = M.ParentNode(At);
  if (parent >= 0 && parent != At) {
    const int depth = M.Level(parent);
    GrowModel(M, parent, -1);
    while (M.Level(parent) > 1 && parent > 1) {
      parent = M.ParentNode(parent);
      if (parent < 0 || M.Level(parent) >= depth) break;
      GrowModel(M, parent, -1);
    }
  }
  M.rows.erase(M.rows.begin() + At);
}

// The top filter level off: its rows come back, those inside a node contracted meanwhile stay
// folded into it. With no level left (UnHideFilteredRows took a narrow-down's level off while its
// condition stayed) nothing comes back and the count stays at 0.
void LevelOffModel(Model& M) {
  if (M.levels == 0) return;
  std::vector<bool> folded(M.rows.size(), false);
  for (int n = 1; n < static_cast<int>(M.rows.size()); ++n) {
    const RowModel& node = M.rows[static_cast<std::size_t>(n)];
    if (node.span == 0 || !node.contracted || !(node.Shown() || node.level == M.levels)) continue;
    for (int r = n + 1; r < M.BlockEnd(n); ++r) folded[static_cast<std::size_t>(r)] = true;
  }
  for (std::size_t r = 0; r < M.rows.size(); ++r) {
    if (M.rows[r].level != M.levels) continue;
    M.rows[r].level = 0;
    if (folded[r]) M.rows[r].hidden = true;
  }
  --M.levels;
  if (M.callerOnTop > 0) --M.callerOnTop;
}

// A displayed row moved from displayed row From to To: the shown rows between rotate, each with
// the rows folded into it (a contracted node's block, up to the next shown row) and everything of
// theirs (a node row its node, a row its own height); the other rows taken out (hidden,
// filtered) between two of them stay between the same two places of the run.
void MoveRowModel(Model& M, int From, int To) {
  const int lo = std::min(From, To), hi = std::max(From, To);
  std::vector<int> starts;
  for (int k = lo; k <= hi; ++k) starts.push_back(M.RealOfDisplayed(k));
  const int afterRun = M.RealOfDisplayed(hi + 1);
  std::vector<int> ends;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const int real = starts[k], next = k + 1 < starts.size() ? starts[k + 1] : afterRun;
    const RowModel& row = M.rows[static_cast<std::size_t>(real)];
    const int folded = row.span > 0 && row.contracted ? M.BlockEnd(real) - 1 : real;
    ends.push_back(std::clamp(folded, real, next - 1));
  }
  std::vector<std::size_t> units(starts.size());
  for (std::size_t k = 0; k < units.size(); ++k) units[k] = k;
  if (From < To)
    std::rotate(units.begin(), units.begin() + 1, units.end());
  else
    std::rotate(units.rbegin(), units.rbegin() + 1, units.rend());
  std::vector<RowModel> order;
  for (std::size_t k = 0; k < units.size(); ++k) {
    const std::size_t u = units[k];
    for (int r = starts[u]; r <= ends[u]; ++r) order.push_back(M.rows[static_cast<std::size_t>(r)]);
    if (k + 1 < units.size())
      for (int r = ends[k] + 1; r < starts[k + 1]; ++r) order.push_back(M.rows[static_cast<std::size_t>(r)]);
  }
  for (std::size_t q = 0; q < order.size(); ++q) M.rows[static_cast<std::size_t>(starts.front()) + q] = order[q];
}

// Under ftSuppress: the displayed rows of the outermost contracted block that holds displayed row
// D (the node's row and its rows of height 0), or D alone.
std::pair<int, int> SuppressedUnitModel(const Model& M, int D) {
  std::pair<int, int> unit{D, D};
  if (D < 1 || D >= M.Shown()) return unit;
  const int real = M.RealOfDisplayed(D);
  for (int k = D; k >= 1; --k) {
    const int at = M.RealOfDisplayed(k);
    const RowModel& row = M.rows[static_cast<std::size_t>(at)];
    if (row.span <= 0 || !row.contracted || M.BlockEnd(at) - 1 < real) continue;
    int end = 0;
    for (int r = 0; r < M.BlockEnd(at); ++r) end += M.rows[static_cast<std::size_t>(r)].Shown() ? 1 : 0;
    unit = {k, end - 1};
  }
  return unit;
}

// A displayed row moved as the grid's MoveRow moves it: under ftSuppress a contracted node takes
// its rows of height 0 along, and a row moved onto a contracted block lands past it going down and
// before it going up.
void MoveRowAsGridModel(Model& M, int From, int To) {
  if (!M.suppress || From == To) {
    MoveRowModel(M, From, To);
    return;
  }
  const std::pair<int, int> own = SuppressedUnitModel(M, From);
  const int last = own.first == From ? own.second : From;
  const std::pair<int, int> onto = SuppressedUnitModel(M, To);
  const bool down = To > From;
  if ((down && To <= last) || (!down && onto.second >= From)) {
    MoveRowModel(M, From, To);
    return;
  }
  for (int i = 0; i < last - From + 1; ++i) {
    if (down)
      MoveRowModel(M, From, onto.second);
    else
      MoveRowModel(M, From + i, onto.first + i);
  }
}

void StepRows(Stage& S, Model& M, FuzzBytes& In, int Op);
void CheckGrid(TQvStringGrid& G, Model& M);

// Under ftSuppress the top level off gives every shown row its height back but those folded
// into a contracted node.
void TopLevelOffModel(Model& M) {
  if (!M.suppress) {
    LevelOffModel(M);
    return;
  }
  for (int r = 1; r < static_cast<int>(M.rows.size()); ++r) {
    RowModel& row = M.rows[static_cast<std::size_t>(r)];
    if (!row.Shown()) continue;
    row.UnSuppress();
    if (row.span > 0 && row.contracted) r = M.BlockEnd(r) - 1;
  }
}

// Upper case as Windows-1252 has it: the accented small letters too.
std::string Upper(std::string Text) {
  for (char& c : Text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
      c = static_cast<char>(u - 0x20);
    else
      c = static_cast<char>(std::toupper(u));
  }
  return Text;
}

// The accented letters the model writes, each with its plain letter.
constexpr const char* kAccented = "\xE9\xC9\xFC\xDC\xF1\xF6\xD6\xE0";
constexpr const char* kPlain = "eEuUnoOa";

std::string StripAccents(std::string Text) {
  for (char& c : Text)
    if (const char* at = std::strchr(kAccented, c); at && c != 0) c = kPlain[at - kAccented];
  return Text;
}

std::string WithoutBlanks(std::string Text) {
  Text.erase(std::remove(Text.begin(), Text.end(), ' '), Text.end());
  return Text;
}

// A narrow-down condition on a real row: the text anywhere in the column's cell (case-sensitive or
// not), or, for the whole row, anywhere in one of the shown columns' cells, case aside.
// A level that started anew with the accents option compares texts without accents; one that
// started anew by a column drops the blanks of its text, as the unquoted condition reads it.
bool NarrowMatches(const Model& M, const Model::Narrowed& C, int Real) {
  const auto plain = [&C](const std::string& Text) { return C.noAccents ? StripAccents(Text) : Text; };
  if (C.gone) return true;
  if (C.col < 0) {
    std::string all;
    for (std::size_t c = 0; c < M.cols.size(); ++c)
      if (!M.cols[c].hidden) all += M.Cell(static_cast<int>(c), Real) + "\r\n";
    return Upper(plain(all)).find(Upper(plain(C.text))) != std::string::npos;
  }
  const std::string cell = plain(C.col < static_cast<int>(M.cols.size()) ? M.Cell(C.col, Real) : std::string());
  const std::string text = C.first ? WithoutBlanks(plain(C.text)) : C.text;
  return C.caseSensitive ? cell.find(text) != std::string::npos
                         : Upper(cell).find(Upper(text)) != std::string::npos;
}

// Whether a real row passes the grid's conditions: the condition filter's, else the top
// narrow-down level's.
// Whether the caller's own filter takes a real row out: one of its shown cells holds a 7.
bool CustomRejects(const Model& M, int Real) {
  if (!M.custom) return false;
  for (std::size_t c = 0; c < M.cols.size(); ++c)
    if (!M.cols[c].hidden && M.Cell(static_cast<int>(c), Real).find('7') != std::string::npos) return true;
  return false;
}

bool PassesConditions(const Model& M, int Real) {
  if (!M.filter.active) return M.narrowed.empty() || NarrowMatches(M, M.narrowed.back(), Real);
  if (M.filter.gone) return true;
  const int col = M.filter.col < static_cast<int>(M.cols.size()) ? M.filter.col : -1;
  const std::string text = col < 0 ? std::string() : M.Cell(col, Real);
  if (!M.filter.noAccents)
    return std::find(M.filter.values.begin(), M.filter.values.end(), text) != M.filter.values.end();
  return std::any_of(M.filter.values.begin(), M.filter.values.end(),
                     [&text](const std::string& V) { return StripAccents(V) == StripAccents(text); });
}

// The caller's filter, when set, has the last word.
bool PassesModel(const Model& M, int Real) { return PassesConditions(M, Real) && !CustomRejects(M, Real); }

// The conditions applied as a new level: every shown data row but node and summary rows that
// fails them leaves (or, under ftSuppress, gets height 0 and no level counts). A level that hides
// nothing counts as one too.
void ApplyConditionModel(Model& M) {
  if (!M.suppress) {
    ++M.levels;
    M.callerOnTop = 0;
  }
  for (std::size_t r = 1; r < M.rows.size(); ++r) {
    RowModel& row = M.rows[r];
    if (!row.Shown() || row.span > 0 || row.summary || PassesModel(M, static_cast<int>(r))) continue;
    if (M.suppress)
      row.Suppress();
    else
      row.level = M.levels;
  }
}

// Whether a shown data row other than node and summary rows passes the condition: the grid keeps
// one, so that no step leaves it without data rows.
bool ConditionLeavesARow(const Model& M) {
  Model trial = M;
  ApplyConditionModel(trial);
  return trial.Visible() >= 2;
}

// Rows removed under the condition filter: the filter goes off, the rows go at their real places
// and the filter comes on again, judging every shown row afresh.
void RemoveUnderConditionModel(Model& M, const std::vector<int>& Reals) {
  TopLevelOffModel(M);
  for (auto it = Reals.rbegin(); it != Reals.rend(); ++it) M.rows.erase(M.rows.begin() + *it);
  ApplyConditionModel(M);
}

// The Insert key under the condition filter: the filter goes off, an empty row goes in before or
// after the current row (tag Current) and the filter comes on again.
void InsertUnderConditionModel(Model& M, const std::string& Current, bool After) {
  TopLevelOffModel(M);
  int current = 1;
  for (std::size_t r = 1; r < M.rows.size(); ++r)
    if (M.rows[r].tag == Current) current = static_cast<int>(r);
  const int at = M.RealOfDisplayed(M.DisplayedOf(current) + (After ? 1 : 0));
  // With nodes a row the grid counts inside a node goes in after it, into the node.
  const bool inNode = M.Nodes() > 0 && M.ParentNode(at) >= 0;
  const int added = inNode ? InsertInNodeModel(M, at) : at;
  if (!inNode) {
    RowModel row;
    row.tag = M.NewTag();
    M.rows.insert(M.rows.begin() + at, row);
  }
  for (const ColModel& c : M.cols) M.rows[static_cast<std::size_t>(added)].texts[c.tag] = "";
  ApplyConditionModel(M);
}

// The Delete key under the condition filter or a narrow-down: the filter goes off, the row goes
// (inside a node as the key takes it there: its node first, the nodes around it shrinking) and
// the filter comes on again, judging every shown row afresh.
void DeleteKeyUnderFilterModel(Model& M, int At) {
  TopLevelOffModel(M);
  if (M.Nodes() > 0 && M.ParentNode(At) >= 0)
    DeleteInNodeModel(M, At);
  else
    M.rows.erase(M.rows.begin() + At);
  ApplyConditionModel(M);
}

// Whether a removal under the condition filter leaves a data row shown.
bool RemovalLeavesARow(const Model& M, const std::vector<int>& Reals) {
  if (!M.FilterOn()) return true;
  Model trial = M;
  RemoveUnderConditionModel(trial, Reals);
  return trial.Visible() >= 2;
}

// The condition filter on: a literal list of some shown rows' texts in a shown column (texts the
// literal reading takes as they stand). With the accent option a value is at times given without
// its accents, which only the option lets match.
void ConditionOn(TQvStringGrid& G, Model& M, FuzzBytes& In, bool NoAccents = false) {
  const int col = M.RealOfDisplayedCol(In.Next(G.ColCount()));
  if (col >= static_cast<int>(M.cols.size())) return;
  std::vector<std::string> values;
  for (std::size_t r = 1; r < M.rows.size(); ++r) {
    if (!M.rows[r].Shown() || In.Next(3) != 0) continue;
    std::string text = M.Cell(col, static_cast<int>(r));
    if (text.empty() || text.find_first_of("|\"\\") != std::string::npos) continue;
    if (NoAccents && In.Next(2) == 0) text = StripAccents(text);
    if (std::find(values.begin(), values.end(), text) == values.end()) values.push_back(text);
  }
  if (values.empty()) return;
  Model::Condition condition{true, col, values, NoAccents};
  std::swap(M.filter, condition);
  const bool leaves = ConditionLeavesARow(M);
  std::swap(M.filter, condition);
  if (!leaves) return;
  TFilter& filter = *G.Filter();
  filter.Clear();
  TFilterData* item = filter.Add();
  item->SetColumn(col);
  item->Data = fcNormal;
  item->Method = fmLiteral;
  std::string joined;
  for (const std::string& v : values) joined += (joined.empty() ? "" : "|") + v;
  item->SetCondition(joined);
  item->RemoveAccented = NoAccents;
  GridDataFeatures(G)->SetFilterActive(true);
  M.filter = Model::Condition{true, col, values, NoAccents};
  M.filterOff = false;
  ApplyConditionModel(M);
}

// A cut under the disjunct row selection in row selection mode, filter levels on or not: the copy
// takes the selected shown rows in the shown columns from the first scrollable one, the cut empties
// them in every column (hidden ones too) and marks them modified; rows a filter or anything else
// hides keep their cells, selected or not. With caRemove (no node row among them) the row
// selection is cleared, hidden rows' included, and the rows go. The rows are then pasted, inserted
// before another shown row (after the hidden rows before it).
void CutSelectedRows(Stage& S, Model& M, FuzzBytes& In) {
  TQvStringGrid& g = *S.grid;
  TGridDataFeatures& f = *GridDataFeatures(g);
  const TGridOptions options = g.Options();
  g.SetOptions(options | goRowSelect);
  // Row selection mode may select the current row; the model takes that over.
  CheckSelection(g, M);
  std::vector<int> reals;
  for (std::size_t r = 1; r < M.rows.size(); ++r)
    if (M.rows[r].Shown() && M.rows[r].selected) reals.push_back(static_cast<int>(r));
  const int n = static_cast<int>(reals.size());
  if (n == 0 || M.Shown() - n < 2) {
    g.SetOptions(options);
    return;
  }
  const bool plain = ReadyCut(g, M, reals);
  const std::vector<std::vector<std::string>> texts = ShownTexts(M, reals);
  f.CutSelectionToClipboard();
  // Clearing a row frees its property objects, so a summary row loses its mark and a row inside a
  // node its node level (a node row keeps its node); callers' objects stay in their cells.
  for (int r : reals) {
    RowModel& row = M.rows[static_cast<std::size_t>(r)];
    row.modified = true;
    row.summary = false;
    // A node row keeps its node-column object, so its level there.
    const int kept = row.span > 0 ? M.LevelOf(row) : 0;
    row.levels.clear();
    Model::SetCellLevel(row, M.NodeTag(), kept);
    for (const ColModel& c : M.cols) row.texts[c.tag] = "";
    // The controls went with the property objects.
    row.controls.clear();
  }
  if (!plain) {
    g.SetOptions(options);
    return;
  }
  for (RowModel& r : M.rows) r.selected = false;
  // The list's rows go as they are, the filter on or not (no row is judged again).
  for (auto it = reals.rbegin(); it != reals.rend(); ++it) M.rows.erase(M.rows.begin() + *it);
  CheckGrid(g, M);
  const int to = 1 + In.Next(std::max(1, M.Shown() - 2));
  if (to < M.Shown() && !HasEmptyLine(texts)) {
    g.MoveColRow(M.fixedCols, to, true, true);
    CheckSelection(g, M);
    if (g.Row() == to) {
      const int at = M.RealOfDisplayed(g.Selection().Top);
      const int first = S.undo->Items().Count();
      f.PasteFromClipboard();
      for (int k = 0; k < n; ++k) PastedRowAt(M, at + k, texts[static_cast<std::size_t>(k)]);
      CheckPasteRecords(S, M, at, n, first);
    }
  }
  g.SetOptions(options);
}

// A data row's cells in every column but one, which tell the rows apart (a group header holds
// only its value).
std::string RowKey(const Model& M, int RealRow, int SkipCol) {
  std::string key;
  for (std::size_t c = 0; c < M.cols.size(); ++c)
    if (static_cast<int>(c) != SkipCol) key += M.Cell(static_cast<int>(c), RealRow) + "|";
  return key;
}

std::string GridRowKey(TQvStringGrid& G, int DisplRow) {
  std::string key;
  for (int c = 0; c < G.GetAllColCount(); ++c) key += G.Cells(c, DisplRow) + "|";
  return key;
}

// The node marks' levels moved from one column's cells to another's: each row whose cell in From
// holds a level (or a node) exchanges it with To's.
void MoveLevels(Model& M, const std::string& From, const std::string& To) {
  if (From == To || From.empty() || To.empty()) return;
  for (RowModel& r : M.rows) {
    if (Model::CellLevel(r, From) == 0 && r.span == 0) continue;
    const int from = Model::CellLevel(r, From), to = Model::CellLevel(r, To);
    Model::SetCellLevel(r, From, to);
    Model::SetCellLevel(r, To, from);
  }
}

// A grouping by the node column moves the levels into the column taking its place (the one before
// it when it is the last column).
void MoveLevelsOutOfGroupColumn(Model& M, int Col) {
  if (Col != M.nodeCol) return;
  const bool last = Col == static_cast<int>(M.cols.size()) - 1 && Col > 0;
  const int to = last ? Col - 1 : Col + 1;
  if (to < static_cast<int>(M.cols.size()))
    MoveLevels(M, M.cols[static_cast<std::size_t>(Col)].tag, M.cols[static_cast<std::size_t>(to)].tag);
}

// Grouping by real column Col (nothing hidden): the grid sorts the rows by the column (in the sort
// direction; rows of one value in the order the grid chose, taken over from it), puts a header
// row before each run of one value with the value in the header column, makes it a node over
// the run and takes the column out.
void GroupModel(TQvStringGrid& G, Model& M, int Col) {
  std::map<std::string, int> byKey;
  for (std::size_t r = 1; r < M.rows.size(); ++r) byKey[RowKey(M, static_cast<int>(r), Col)] = static_cast<int>(r);
  const std::string tag = M.cols[static_cast<std::size_t>(Col)].tag;
  const int headerCol = Col == 1 ? 2 : 1;
  const std::string headerTag = M.cols[static_cast<std::size_t>(headerCol)].tag;
  std::vector<RowModel> data;
  // A data row may read like a group header (a pasted row, empty but for the column that holds
  // the headers' texts): only the rows that are no header are looked up.
  TGridDataFeatures& f = *GridDataFeatures(G);
  for (int d = 1; d < G.RowCount(); ++d) {
    if (f.IsNodeRow(d) || f.IsSummaryRow(d)) continue;
    const auto it = byKey.find(GridRowKey(G, d));
    if (it == byKey.end()) continue;
    data.push_back(M.rows[static_cast<std::size_t>(it->second)]);
    byKey.erase(it);
  }
  Check(byKey.empty());
  const bool descending = G.SortSettings()->Direction() == sdDescending;
  for (std::size_t i = 1; i < data.size(); ++i) {
    const std::string& a = data[i - 1].texts[tag];
    const std::string& b = data[i].texts[tag];
    Check(descending ? !(a < b) : !(b < a));
  }
  M.rows.resize(1);
  const std::string nodeTag = M.NodeTag();
  for (std::size_t i = 0; i < data.size();) {
    const std::string value = data[i].texts[tag];
    std::size_t end = i;
    while (end < data.size() && data[end].texts[tag] == value) ++end;
    RowModel header;
    header.tag = M.NewTag();
    for (const ColModel& c : M.cols) header.texts[c.tag] = "";
    header.texts[headerTag] = value;
    header.span = static_cast<int>(end - i) + 1;
    Model::SetCellLevel(header, nodeTag, 1);
    M.rows.push_back(header);
    for (; i < end; ++i) {
      Model::SetCellLevel(data[i], nodeTag, Model::CellLevel(data[i], nodeTag) + 1);
      M.rows.push_back(data[i]);
    }
    // With a summary, an empty summary row after each group, outside its node.
    if (M.summary) {
      RowModel sum;
      sum.tag = M.NewTag();
      sum.summary = true;
      for (const ColModel& c : M.cols) sum.texts[c.tag] = "";
      M.rows.push_back(sum);
    }
  }
  MoveLevelsOutOfGroupColumn(M, Col);
  // The grouped column's cells go with it; it comes back empty.
  for (RowModel& r : M.rows) {
    r.objects.erase(tag);
    r.controls.erase(tag);
    r.levels.erase(tag);
  }
  M.groupedCol = M.cols[static_cast<std::size_t>(Col)];
  M.groupedNodeCol = Col == M.nodeCol;
  if (Col < M.nodeCol || (Col == M.nodeCol && Col == static_cast<int>(M.cols.size()) - 1)) --M.nodeCol;
  M.cols.erase(M.cols.begin() + Col);
  M.grouped = Col;
}

// Ungrouping: every node opens (every hidden row comes back), the column returns at its place,
// and walking down, each node row gives its header text to the rows after it, loses its node and
// goes; rows above the first node row get an empty text. With a summary every row that still
// holds its summary mark goes: the one right after a node's block before the node row, any other
// where the walk meets it.
void UnGroupModel(Model& M) {
  // Every row HideRows or a contraction took out comes back; a filter level's rows stay out,
  // their cells written as the shown rows' are, and header and summary rows go, hidden ones too.
  for (RowModel& r : M.rows) r.hidden = false;
  // Under ftSuppress each contracted node opens, top down, giving its rows their heights back.
  if (M.suppress)
    for (int n = 1; n < static_cast<int>(M.rows.size()); ++n)
      if (M.rows[static_cast<std::size_t>(n)].span > 0 && M.rows[static_cast<std::size_t>(n)].contracted) ExpandModel(M, n);
  for (RowModel& r : M.rows) r.contracted = false;
  const int col = std::min(M.grouped, static_cast<int>(M.cols.size()));
  M.cols.insert(M.cols.begin() + col, M.groupedCol);
  // The conditions keep naming their columns: those at or right of the returned one step right.
  if (M.filter.col >= col) ++M.filter.col;
  for (Model::Narrowed& n : M.narrowed)
    if (n.col >= col) ++n.col;
  const int holder = M.nodeCol + (M.nodeCol >= col ? 1 : 0);
  M.nodeCol = M.groupedNodeCol ? col : holder;
  if (holder != M.nodeCol && holder < static_cast<int>(M.cols.size()))
    MoveLevels(M, M.cols[static_cast<std::size_t>(holder)].tag, M.NodeTag());
  M.groupedNodeCol = false;
  const std::string tag = M.groupedCol.tag;
  int headerCol = col == 1 ? 2 : 1;
  if (headerCol >= static_cast<int>(M.cols.size())) headerCol = 0;
  std::string value;
  for (int b = 1; b < static_cast<int>(M.rows.size());) {
    RowModel& row = M.rows[static_cast<std::size_t>(b)];
    if (row.span == 0) {
      if (M.summary && row.summary) {
        M.rows.erase(M.rows.begin() + b);
        continue;
      }
      if (!row.summary) row.texts[tag] = value;
      ++b;
      continue;
    }
    const int after = b + row.span;
    if (M.summary && after < static_cast<int>(M.rows.size()) && M.rows[static_cast<std::size_t>(after)].summary)
      M.rows.erase(M.rows.begin() + after);
    value = M.Cell(headerCol, b);
    for (int r = b; r < M.BlockEnd(b); ++r)
      M.SetLevel(r, std::max(0, M.Level(r) - 1));
    M.rows.erase(M.rows.begin() + b);
  }
  M.grouped = -1;
  M.summary = false;
}

// One call of the narrow-down as the grid takes it: a text one character longer than the last one
// narrows on top of the levels there; one character shorter takes the top level off while more
// than one is left (not under ftSuppress); an empty text takes every narrow-down level off; any
// other text starts anew: every narrow-down level off, then one level of the text. A grid that
// shows no data row then judges none and takes no level; its filter still reads as on.
// True for a new start.
bool NarrowModel(Model& M, const std::string& Text, unsigned Options, int Col) {
  const std::string last = M.narrowLast;
  Model::Narrowed condition{Text, (Options & 1) != 0, Col};
  auto allOff = [&M] {
    for (; !M.narrowed.empty(); M.narrowed.pop_back()) TopLevelOffModel(M);
  };
  auto levelOn = [&M](const Model::Narrowed& Condition) {
    M.onWithoutLevel = M.Shown() < 2;
    if (M.onWithoutLevel) return;
    M.narrowed.push_back(Condition);
    ApplyConditionModel(M);
  };
  M.onWithoutLevel = false;
  const char* kind = "new start";
  if (Text.empty()) {
    kind = "emptied";
    allOff();
  } else if (!last.empty() && Text.size() == last.size() + 1 && Text.compare(0, last.size(), last) == 0) {
    kind = "extended";
    levelOn(condition);
    M.filterOff = false;
  } else if (!last.empty() && Text.size() + 1 == last.size() && last.compare(0, Text.size(), Text) == 0 &&
             M.narrowed.size() > 1 && !M.suppress) {
    kind = "shortened";
    TopLevelOffModel(M);
    M.narrowed.pop_back();
  } else {
    // A new start gives every shown row its height back under ftSuppress, also one suppressed by
    // a level taken off before the row was hidden and shown again.
    allOff();
    if (M.suppress) TopLevelOffModel(M);
    condition.first = true;
    condition.noAccents = (Options & 2) != 0;
    levelOn(condition);
    // The grid puts the new level on with the filter on, whatever was switched off before.
    M.filterOff = false;
  }
  if (M.narrowed.empty()) M.filterOff = false;
  M.narrowLast = Text;
  if (M.trace) std::fprintf(stderr, "narrowed: %s, %zu levels\n", kind, M.narrowed.size());
  return std::string_view(kind) == "new start";
}

// The texts a narrow-down could look at in a real row: the column's cell, or every shown cell.
std::vector<std::string> NarrowSources(const Model& M, int Real, int Col) {
  if (Col >= 0) return {M.Cell(Col, Real)};
  std::vector<std::string> texts;
  for (std::size_t c = 0; c < M.cols.size(); ++c)
    if (!M.cols[c].hidden) texts.push_back(M.Cell(static_cast<int>(c), Real));
  return texts;
}

// A text of a shown data row: a piece of one of its cells, or (Base given) Base with the
// character that follows it in such a cell, any case; at times a character no cell holds.
std::string NarrowText(const Model& M, FuzzBytes& In, int Col, const std::string& Base) {
  std::vector<std::string> texts;
  for (std::size_t r = 1; r < M.rows.size(); ++r)
    if (M.rows[r].Shown() && !M.rows[r].suppressed)
      for (const std::string& t : NarrowSources(M, static_cast<int>(r), Col)) texts.push_back(t);
  std::string text = Base;
  const std::string& from = texts.empty() ? Base : texts[static_cast<std::size_t>(In.Next(static_cast<int>(texts.size())))];
  if (In.Next(8) == 0 || from.empty()) {
    text += "xq.9"[In.Next(4)];
  } else if (Base.empty()) {
    // A piece of a text with a blank or an accented letter starts at it or just before it.
    const std::size_t special = from.find_first_of(std::string(" ") + kAccented);
    const int at = special == std::string::npos
                       ? In.Next(static_cast<int>(from.size()))
                       : std::max(0, static_cast<int>(special) - In.Next(2));
    text = from.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(1 + In.Next(3)));
  } else {
    const std::size_t at = Upper(from).find(Upper(Base));
    text += at != std::string::npos && at + Base.size() < from.size() ? from[at + Base.size()] : from[0];
  }
  if (In.Next(4) == 0) text.back() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
  return text;
}

// The first narrow-down of an input may switch the grid to ftSuppress, while it holds no node,
// group and hidden row; nodes and groups are not made then.
void MaybeSuppress(TQvStringGrid& G, Model& M, FuzzBytes& In) {
  if (!M.narrowLast.empty() || M.suppress || M.Nodes() > 0 || M.grouped >= 0 || M.OwnHeightZero() ||
      M.AnyHidden() > 0 || M.levels > 0 || M.FilterOn())
    return;
  if (In.Next(3) != 0) return;
  G.FilterType = ftSuppress;
  M.suppress = true;
}

// One narrow-down call on the grid and the model. The current cell keeps its displayed row (the
// rows below it move up into it as rows leave, or down as they come back); when that row is gone
// or was the fixed row (no data row was left), it goes to the first data row.
// A new start first gives every open row of height 0 the height the grid kept for it (a row
// suppressed before, whose height the model does not keep); a shown row of height 0 of its own
// reads as one, so it takes the height the grid kept for it then, if any. Under ftSuppress the
// model keeps those heights itself.
void NarrowCall(TQvStringGrid& G, Model& M, const std::string& Text) {
  const int row = G.Row();
  std::vector<std::pair<int, int>> keptOfZero;
  for (std::size_t r = 1; r < M.rows.size() && !M.suppress; ++r)
    if (M.rows[r].Shown() && M.rows[r].height == 0 && G.KeptRowHeight(static_cast<int>(r)) > 0)
      keptOfZero.emplace_back(static_cast<int>(r), G.KeptRowHeight(static_cast<int>(r)));
  GridDataFeatures(G)->NarrowDownFilter(Text, M.narrowOptions, M.narrowCol);
  M.trace = std::getenv("GRID_MODEL_TRACE") != nullptr;
  if (NarrowModel(M, Text, M.narrowOptions, M.narrowCol))
    for (const auto& [real, kept] : keptOfZero) M.rows[static_cast<std::size_t>(real)].height = kept;
  M.trace = false;
  const int shown = M.Shown();
  M.current = M.TagAtDisplayed(row >= 1 && row < shown ? row : std::min(1, shown - 1));
}

// A narrow-down call with the text on grid and model; one that would leave no data row is made at
// times and the text emptied right after it.
void NarrowTo(TQvStringGrid& G, Model& M, FuzzBytes& In, const std::string& Text) {
  Model trial = M;
  NarrowModel(trial, Text, M.narrowOptions, M.narrowCol);
  const bool empties = trial.Visible() < 2;
  if (empties && In.Next(2) == 0) return;
  if (std::getenv("GRID_MODEL_TRACE"))
    std::fprintf(stderr, "narrow-down '%s' after '%s' options %u column %d%s\n", Text.c_str(), M.narrowLast.c_str(),
                 M.narrowOptions, M.narrowCol, M.suppress ? " (suppressing)" : "");
  NarrowCall(G, M, Text);
  if (!empties) return;
  CheckGrid(G, M);
  NarrowCall(G, M, "");
}

// A narrow-down call: the text extended by a character, shortened by one, started anew or
// emptied, by a column or the whole row, with or without case and accents. A call that would
// leave no data row is made at times and the text emptied right after it.
void NarrowDownStep(Stage& S, Model& M, FuzzBytes& In) {
  TQvStringGrid& g = *S.grid;
  if (M.filter.active) {
    M.current.clear();
    return;
  }
  MaybeSuppress(g, M, In);
  if (In.Next(4) == 0) {
    M.narrowCol = In.Next(5) == 0 ? -1 : In.Next(static_cast<int>(M.cols.size()));
    M.narrowOptions = static_cast<unsigned>(In.Next(4));
  }
  if (M.narrowCol >= static_cast<int>(M.cols.size())) M.narrowCol = -1;
  std::string text;
  switch (In.Next(4)) {
    case 0:
      text = NarrowText(M, In, M.narrowCol, M.narrowLast);
      break;
    case 1:
      text = M.narrowLast.empty() ? std::string() : M.narrowLast.substr(0, M.narrowLast.size() - 1);
      break;
    case 2:
      text = NarrowText(M, In, M.narrowCol, std::string());
      break;
    default:
      break;
  }
  NarrowTo(g, M, In, text);
}

// A filter level of the caller's own (rows it chose): the rows leave, their level on top.
void CallerLevelOn(TGridDataFeatures& F, Model& M, FuzzBytes& In) {
  std::vector<int> rows = PickFilteredRows(M, In);
  if (rows.empty()) return;
  std::vector<int> reals;
  for (int r : rows) reals.push_back(M.RealOfDisplayed(r));
  F.HideFilteredRows(rows);
  ++M.levels;
  for (int r : reals) M.rows[static_cast<std::size_t>(r)].level = M.levels;
}

// Under ftSuppress a caller's filter level only gives its rows height 0 (rows that have it
// already too), and counts no level; the next narrow-down start gives every shown row its height
// back.
void SuppressingCallerLevel(TGridDataFeatures& F, Model& M, FuzzBytes& In) {
  M.current.clear();
  if (!M.suppress) return;
  const std::vector<int> rows = PickFilteredRows(M, In);
  if (rows.empty()) return;
  Model trial = M;
  for (int r : rows) trial.rows[static_cast<std::size_t>(trial.RealOfDisplayed(r))].Suppress();
  if (trial.Visible() < 2) return;
  F.HideFilteredRows(rows);
  M = trial;
}

// A shown data row's cell written with a text holding a blank or an accented letter (after the
// row's tag, so that sorting still tells the rows apart by it), for the narrow-down to find.
void BlankOrAccentedText(TQvStringGrid& G, Model& M, FuzzBytes& In, int D) {
  static const char* const kEndings[] = {" x", "\xE9", " \xC9\x62", "\xFC n", "\xF1", "a \xD6", "\xE0 q"};
  if (D >= G.RowCount()) return;
  RowModel& row = M.rows[static_cast<std::size_t>(M.RealOfDisplayed(D))];
  if (row.span > 0 || row.summary) return;
  const int col = In.Next(static_cast<int>(M.cols.size()));
  const std::string text = "s" + row.tag + kEndings[In.Next(7)];
  G.SetCells(col, D, text);
  row.texts[M.cols[static_cast<std::size_t>(col)].tag] = text;
}

// A narrow-down started while the condition filter is on: taking every level off first takes
// the condition filter's level and conditions too, and the filter is off.
void NarrowOverConditionStep(Stage& S, Model& M, FuzzBytes& In) {
  M.current.clear();
  if (!M.filter.active || !M.narrowLast.empty() || M.suppress) return;
  if (M.narrowCol >= static_cast<int>(M.cols.size())) M.narrowCol = -1;
  const std::string text = NarrowText(M, In, M.narrowCol, std::string());
  auto conditionOff = [](Model& Of) {
    TopLevelOffModel(Of);
    Of.filter.active = false;
  };
  Model trial = M;
  conditionOff(trial);
  NarrowModel(trial, text, M.narrowOptions, M.narrowCol);
  if (trial.Visible() < 2) return;
  conditionOff(M);
  NarrowCall(*S.grid, M, text);
}

// The caller's own filter (OnCustomFilter, taking out rows with a 7 in a shown cell) and a
// progress report set, or both taken away again; they judge the next filter pass on.
void ToggleCallerFilter(Stage& S, Model& M) {
  TQvStringGrid& g = *S.grid;
  M.custom = !M.custom;
  if (!M.custom) {
    g.OnCustomFilter = nullptr;
    g.OnFilterProgress = nullptr;
    return;
  }
  // The grid's cells are read by real column: the hidden ones are skipped.
  g.OnCustomFilter = [&g](TObject*, int ARow, bool& AcceptRow) {
    for (int c = 0; c < g.GetAllColCount(); ++c)
      if (!g.IsHiddenColumn(c) && g.Cells(c, ARow).find('7') != std::string::npos) AcceptRow = false;
  };
  g.OnFilterProgress = [&S](TObject*, std::int16_t Progress) { S.progress.push_back(Progress); };
}

// A filter pass reports its progress from 0 to 100, ending at 100.
void CheckProgress(Stage& S) {
  if (S.progress.empty()) return;
  Check(std::all_of(S.progress.begin(), S.progress.end(), [](int p) { return p >= 0 && p <= 100; }));
  Check(S.progress.back() == 100);
  S.progress.clear();
}

// A caller's object put into a cell of a shown node row outside the node column, or taken out.
void NodeRowObject(Stage& S, Model& M, FuzzBytes& In, int D) {
  TQvStringGrid& g = *S.grid;
  std::vector<int> nodes;
  for (int k = 1; k < g.RowCount(); ++k)
    if (M.rows[static_cast<std::size_t>(M.RealOfDisplayed(k))].span > 0) nodes.push_back(k);
  if (nodes.empty()) return;
  const int shownAt = nodes[static_cast<std::size_t>(D) % nodes.size()];
  RowModel& row = M.rows[static_cast<std::size_t>(M.RealOfDisplayed(shownAt))];
  const int col = In.Next(static_cast<int>(M.cols.size()));
  const std::string& tag = M.cols[static_cast<std::size_t>(col)].tag;
  if (row.objects.count(tag)) {
    g.SetObjects(col, shownAt, nullptr);
    row.objects.erase(tag);
    return;
  }
  if (col == M.nodeCol || g.Objects(col, shownAt)) return;
  S.objects.push_back(std::make_unique<CallerObject>(static_cast<int>(S.objects.size())));
  g.SetObjects(col, shownAt, S.objects.back().get());
  row.objects[tag] = S.objects.back()->id;
}

// A control placed in a shown cell as a caller places one: the cell's property object names it
// and the grid lists its controls anew. Not in the fixed column, the node column or a summary
// row (the grid keeps objects of its own there), nor in a cell holding a caller's object.
void PlaceControlStep(Stage& S, Model& M, FuzzBytes& In, int D) {
  TQvStringGrid& g = *S.grid;
  if (D >= g.RowCount()) return;
  RowModel& row = M.rows[static_cast<std::size_t>(M.RealOfDisplayed(D))];
  const int col = In.Next(static_cast<int>(M.cols.size()));
  const std::string& tag = M.cols[static_cast<std::size_t>(col)].tag;
  if (col < M.fixedCols || col == M.nodeCol || row.summary || row.objects.count(tag) || row.controls.count(tag))
    return;
  auto* edit = new TEdit(nullptr);
  edit->SetParent(&g);
  g.GetCellProperties(col, D)->Control = edit;
  g.UpdateCellControls(true);
  row.controls[tag] = static_cast<int>(S.controls.size());
  S.controls.push_back(edit);
}

// A control of a shown row taken out of its cell and freed by the caller; the grid lists its
// controls anew.
void TakeOutControlStep(Stage& S, Model& M, FuzzBytes& In, int D) {
  TQvStringGrid& g = *S.grid;
  const int shown = g.RowCount();
  for (int k = 0; k < shown; ++k) {
    const int at = (D + k) % shown;
    RowModel& row = M.rows[static_cast<std::size_t>(M.RealOfDisplayed(at))];
    if (row.controls.empty()) continue;
    auto it = row.controls.begin();
    std::advance(it, In.Next(static_cast<int>(row.controls.size())));
    int col = 0;
    while (M.cols[static_cast<std::size_t>(col)].tag != it->first) ++col;
    TCellProperties* p = g.GetExistingCellProperties(col, at);
    Check(p && p->Control == S.controls[static_cast<std::size_t>(it->second)]);
    p->Control = nullptr;
    g.UpdateCellControls(true);
    delete S.controls[static_cast<std::size_t>(it->second)];
    S.controls[static_cast<std::size_t>(it->second)] = nullptr;
    row.controls.erase(it);
    return;
  }
}

// Grouping by a shown column (no row hidden, no nodes), its values written first.
void GroupStep(Stage& S, Model& M, FuzzBytes& In) {
  TQvStringGrid& g = *S.grid;
  TGridDataFeatures& f = *GridDataFeatures(g);
  const int col = M.fixedCols + In.Next(static_cast<int>(M.cols.size()) - M.fixedCols);
  if (M.cols[static_cast<std::size_t>(col)].hidden) return;
  // A grouping that leaves no scrollable column shown (the others hidden) lowers FixedCols
  // to the columns left until ungrouping, and the current cell then stands in what was the
  // fixed column: not modelled.
  if (g.ColCount() - 1 <= g.FixedCols()) return;
  // The marks move into the column beside the grouped one, the headers take the node column's
  // and column 0's cells: no caller's object may stand there.
  const int headerCol = col == 1 ? 2 : 1;
  // A current cell left on a disabled row (by a removal) leaves it as the sort moves it, and
  // the disjunct selection follows it to a row the model does not judge.
  if (M.disjunct && M.rows[static_cast<std::size_t>(M.RealOfDisplayed(g.Row()))].disabled) return;
  if (M.ObjectsIn(M.nodeCol) || M.ObjectsIn(0) || M.ObjectsIn(col - 1) || M.ObjectsIn(col + 1) ||
      M.ObjectsIn(headerCol))
    return;
  // The nodes keep their place: a node column right of the column taken out goes left with
  // it; the marks in the column taken out step into the column taking its place, or into the
  // one before it when it is the last column.
  const std::string& tag = M.cols[static_cast<std::size_t>(col)].tag;
  for (std::size_t r = 1; r < M.rows.size(); ++r) {
    const std::string value = "g" + std::to_string(In.Next(3));
    M.rows[r].texts[tag] = value;
    g.SetCells(col, static_cast<int>(r), value);
  }
  // The rows must be told apart without the column.
  std::map<std::string, int> keys;
  for (std::size_t r = 1; r < M.rows.size(); ++r) keys[RowKey(M, static_cast<int>(r), col)] = 0;
  if (keys.size() != M.rows.size() - 1) return;
  const std::string before = CurrentTag(g, M);
  g.Grouping()->SetSummary(M.summaryOnGroup);
  M.summary = M.summaryOnGroup;
  f.Group(col);
  GroupModel(g, M, col);
  // The sort keeps the current cell on its row (the disjunct selection follows it there)
  // before the grouping puts it on the first row.
  const std::vector<bool>& flags = g.RowSelectedFlags();
  for (std::size_t r = 1; r < M.rows.size(); ++r)
    if (M.rows[r].tag == before && r < flags.size() && flags[r]) M.rows[r].selected = true;
}

// A narrow-down text made for the accented letters and blanks: the last text extended by the
// character that follows it in a shown cell holding a blank or an accented letter after it
// (started at such a character when there is no text), or shortened by one character.
void NarrowAccentStep(Stage& S, Model& M, FuzzBytes& In) {
  if (M.filter.active) {
    M.current.clear();
    return;
  }
  if (M.narrowCol >= static_cast<int>(M.cols.size())) M.narrowCol = -1;
  if (In.Next(3) == 0) M.narrowOptions = static_cast<unsigned>(In.Next(4));
  const std::string special = std::string(" ") + kAccented;
  const std::string& base = M.narrowLast;
  std::vector<std::string> texts;
  for (std::size_t r = 1; r < M.rows.size(); ++r) {
    if (!M.rows[r].Shown() || M.rows[r].suppressed) continue;
    for (const std::string& t : NarrowSources(M, static_cast<int>(r), M.narrowCol)) {
      if (t.find_first_of(special) == std::string::npos) continue;
      const std::size_t at = base.empty() ? t.find_first_of(special) : Upper(t).find(Upper(base));
      if (at != std::string::npos && at + base.size() < t.size()) texts.push_back(t.substr(at, base.size() + 1));
    }
  }
  std::string text;
  if (!base.empty() && (texts.empty() || In.Next(3) == 0))
    text = base.substr(0, base.size() - 1);
  else if (!texts.empty())
    text = base.empty() ? texts[static_cast<std::size_t>(In.Next(static_cast<int>(texts.size())))]
                        : base + texts[static_cast<std::size_t>(In.Next(static_cast<int>(texts.size())))].back();
  if (text.empty() && base.empty()) return;
  NarrowTo(*S.grid, M, In, text);
}

// A node made under ftSuppress over shown rows that lie outside every other node (its rows
// fold to height 0 when contracted).
void SuppressedNodeStep(Stage& S, Model& M, FuzzBytes& In, int Real) {
  M.current.clear();
  const int span = 2 + In.Next(3);
  if (!M.suppress || M.nodeCol >= static_cast<int>(M.cols.size())) return;
  if (M.Nodes() >= 4 || M.levels > 0 || M.AnyHidden() > 0 || M.grouped >= 0 ||
      Real + span > static_cast<int>(M.rows.size()))
    return;
  if (!M.Nests(Real, span) || M.ObjectsIn(M.nodeCol)) return;
  GridDataFeatures(*S.grid)->AddNode(Real, span);
  AddNodeModel(M, Real, span);
}

// Grouping under ftSuppress while no filter is on; rows a caller's level gave height 0 go into
// their groups with it.
void SuppressedGroupStep(Stage& S, Model& M, FuzzBytes& In) {
  M.current.clear();
  if (!M.suppress || M.FilterOn() || M.grouped >= 0 || M.levels > 0 || M.Nodes() > 0 || M.AnyHidden() > 0 ||
      M.cols.size() < 3 || M.rows.size() < 3)
    return;
  GroupStep(S, M, In);
}

// The grid switched to ftSuppress while nothing is filtered, hidden or folded (nodes and a
// grouping may stand).
void SuppressNowStep(Stage& S, Model& M) {
  if (M.suppress || M.FilterOn() || M.levels > 0 || M.AnyHidden() > 0 || !M.narrowed.empty() || M.filter.active ||
      M.OwnHeightZero())
    return;
  for (const RowModel& r : M.rows)
    if (r.contracted) return;
  S.grid->FilterType = ftSuppress;
  M.suppress = true;
}

// The condition filter set while a narrow-down is on, as a caller refilters after changing the
// conditions: the filter off (the top narrow-down level comes off, the others stay), the
// condition set and the filter on again, a level over the narrow-down levels left.
void ConditionOverNarrowStep(Stage& S, Model& M, FuzzBytes& In) {
  M.current.clear();
  if (M.narrowed.empty() || M.filter.active || !M.FilterOn() || M.callerOnTop > 0) return;
  GridDataFeatures(*S.grid)->SetFilterActive(false);
  TopLevelOffModel(M);
  M.narrowed.pop_back();
  M.filterOff = !M.narrowed.empty();
  CheckGrid(*S.grid, M);
  ConditionOn(*S.grid, M, In, In.Next(3) == 0);
}

// UnHideFilteredRows taking off a caller's level that lies over narrow-down levels: its rows come
// back, the narrow-down levels and their conditions stay.
void CallerLevelOffStep(Stage& S, Model& M) {
  M.current.clear();
  if (M.callerOnTop == 0 || M.suppress) return;
  GridDataFeatures(*S.grid)->UnHideFilteredRows();
  LevelOffModel(M);
}

// A shown data row at full height (chosen among the model's rows) given a height of its own, one
// no other row was given in this input.
void RowHeightStep(Stage& S, Model& M, FuzzBytes& In) {
  std::vector<int> reals;
  for (std::size_t r = 1; r < M.rows.size(); ++r)
    if (M.rows[r].Shown() && !M.rows[r].suppressed) reals.push_back(static_cast<int>(r));
  if (reals.empty()) return;
  const int real = reals[static_cast<std::size_t>(In.Next(static_cast<int>(reals.size())))];
  const int height = kDefaultHeight + 1 + M.nextHeight++;
  S.grid->SetRowHeights(M.DisplayedOf(real), height);
  M.rows[static_cast<std::size_t>(real)].height = height;
}

// A shown data row at full height given height 0 of its own, not under ftSuppress (where height
// 0 reads as a suppressed row, which a filter going off gives its kept height back).
void OwnHeightZeroStep(Stage& S, Model& M, FuzzBytes& In) {
  if (M.suppress) return;
  std::vector<int> reals;
  for (std::size_t r = 1; r < M.rows.size(); ++r)
    if (M.rows[r].Shown() && M.rows[r].height > 0) reals.push_back(static_cast<int>(r));
  if (reals.empty()) return;
  const int real = reals[static_cast<std::size_t>(In.Next(static_cast<int>(reals.size())))];
  S.grid->SetRowHeights(M.DisplayedOf(real), 0);
  M.rows[static_cast<std::size_t>(real)].height = 0;
}

// Under ftSuppress, a shown row at full height whose kept height the model knows given height 0 of
// its own: it counts as suppressed, so a filter going off or its node opening gives it the kept
// height back (a row that keeps none stays at 0). A data row keeps its height.
void OwnHeightZeroSuppressedStep(Stage& S, Model& M, FuzzBytes& In) {
  if (!M.suppress || M.Visible() < 3) return;
  std::vector<int> reals;
  for (std::size_t r = 1; r < M.rows.size(); ++r) {
    const RowModel& row = M.rows[r];
    if (row.Shown() && !row.suppressed && row.height > 0 && row.kept >= 0) reals.push_back(static_cast<int>(r));
  }
  if (reals.empty()) return;
  const int real = reals[static_cast<std::size_t>(In.Next(static_cast<int>(reals.size())))];
  S.grid->SetRowHeights(M.DisplayedOf(real), 0);
  M.rows[static_cast<std::size_t>(real)].height = 0;
}

// A block of Count displayed rows from displayed row From moved to To: the block leaves, and goes
// in again at To, less Count when To lay past the block, one row after the other as single moves.
// The block ends on the data rows.
void MoveRowBlockStep(Stage& S, Model& M, FuzzBytes& In, int From, int Count) {
  M.current.clear();
  const int shown = S.grid->RowCount();
  const int to = 1 + In.Next(std::max(1, shown - 1 + In.Next(2)));
  if (From + Count > shown || to > shown) return;
  S.grid->MoveRowBlock(From, to, Count);
  int target = From + Count < to ? to - Count : to;
  if (target == From) return;
  // Under ftSuppress the block passes whole contracted blocks, never a part of one.
  if (M.suppress)
    target = target > From ? SuppressedUnitModel(M, target + Count - 1).second - Count + 1
                           : SuppressedUnitModel(M, target).first;
  if (target > From) {
    for (int i = 0; i < Count; ++i) MoveRowModel(M, From, std::min(target + Count - 1, shown - 1));
  } else {
    for (int i = 0; i < Count; ++i) MoveRowModel(M, From + i, target + i);
  }
}

// A shown node removed by the API (not in a grouped grid, whose headers ungrouping takes): a
// contracted one opens first, then the levels of its block's real rows drop, the rows taken out
// too, and the row is a plain row.
void RemoveNodeModel(Model& M, int Node) {
  RowModel& row = M.rows[static_cast<std::size_t>(Node)];
  if (row.contracted) ExpandModel(M, Node);
  for (int r = Node; r < M.BlockEnd(Node); ++r)
    M.SetLevel(r, std::max(0, M.Level(r) - 1));
  row.span = 0;
  row.contracted = false;
}

void RemoveNodeStep(Stage& S, Model& M, int Real) {
  M.current.clear();
  if (M.Nodes() == 0 || M.grouped >= 0) return;
  const int node = M.InnermostShownNode(Real);
  if (node < 0) return;
  GridDataFeatures(*S.grid)->RemoveNode(node);
  RemoveNodeModel(M, node);
}

// Two displayed rows exchanged as a sort by one column exchanges them with
// SortSettings.SingleColumn: only the sort column's cell changes rows, its text and its object (a
// caller's object or the property object with its node level and control), and the rows' enabled
// flags; heights, marks, selection and modified flags stay. Not over a node row's node-column cell
// (its node would leave its block) nor a summary mark's.
void SwapSingleColumnStep(Stage& S, Model& M, FuzzBytes& In, int D) {
  M.current.clear();
  TQvStringGrid& g = *S.grid;
  const int shown = g.RowCount();
  const int other = 1 + In.Next(std::max(1, shown - 1));
  const int col = In.Next(static_cast<int>(M.cols.size()));
  if (other >= shown || D >= shown || other == D) return;
  RowModel& a = M.rows[static_cast<std::size_t>(M.RealOfDisplayed(D))];
  RowModel& b = M.rows[static_cast<std::size_t>(M.RealOfDisplayed(other))];
  if (col == M.nodeCol && (a.span > 0 || b.span > 0)) return;
  if (col == 0 && (a.summary || b.summary)) return;
  const std::string& tag = M.cols[static_cast<std::size_t>(col)].tag;
  TSortSettings& ss = *g.SortSettings();
  const int sortCol = ss.Column();
  ss.SetColumn(col);
  ss.SetSingleColumn(true);
  GridDataFeatures(g)->SwapRows(D, other);
  ss.SetSingleColumn(false);
  ss.SetColumn(sortCol);
  const std::string textA = M.Cell(col, M.RealOfDisplayed(D)), textB = M.Cell(col, M.RealOfDisplayed(other));
  a.texts[tag] = textB;
  b.texts[tag] = textA;
  auto exchange = [&tag](auto& MapA, auto& MapB) {
    auto itA = MapA.find(tag), itB = MapB.find(tag);
    const bool hasA = itA != MapA.end(), hasB = itB != MapB.end();
    const auto valueA = hasA ? itA->second : decltype(itA->second){};
    const auto valueB = hasB ? itB->second : decltype(itB->second){};
    MapA.erase(tag);
    MapB.erase(tag);
    if (hasB) MapA[tag] = valueB;
    if (hasA) MapB[tag] = valueA;
  };
  exchange(a.objects, b.objects);
  exchange(a.controls, b.controls);
  exchange(a.levels, b.levels);
  std::swap(a.disabled, b.disabled);
}

// Tab on the last cell of the last data row with AdvanceInsert: a new, empty row after it, the
// current cell on its first cell. A floating footer shown for the step (as the last row or as a
// preview below it) stays the grid's last row: the new row goes in before it.
void TabNewRowStep(Stage& S, Model& M, FuzzBytes& In) {
  M.current.clear();
  TQvStringGrid& g = *S.grid;
  const int footer = In.Next(3);  // 0: none, 1: the last row, 2: a preview with a row of its own
  if (footer == 1 && g.RowCount() < 3) return;
  const TGridOptions options = g.Options();
  const bool fixedRowAlways = g.FixedRowAlways;
  TFloatingFooter& ff = *g.FloatingFooter();
  g.SetOptions(options | goTabs);
  g.Navigation()->SetAdvanceInsert(true);
  if (footer > 0) {
    ff.SetFooterStyle(footer == 1 ? fsFixedLastRow : fsColumnPreview);
    ff.SetVisible(true);
  }
  const int last = footer > 0 ? g.RowCount() - 2 : g.RowCount() - 1;
  // With the last row as the footer the new row goes in before the model's last shown row.
  const int at = footer == 1 ? M.RealOfDisplayed(last + 1) : static_cast<int>(M.rows.size());
  g.MoveColRow(g.ColCount() - 1, last, true, true);
  const bool placed = g.Row() == last && g.Col() == g.ColCount() - 1;
  const int before = g.RowCount();
  if (placed) SendKey(&g, VK_TAB);
  if (std::getenv("GRID_MODEL_TRACE"))
    std::fprintf(stderr, "tab from %d (footer %d): %d rows, then %d\n", last, footer, before, g.RowCount());
  ff.SetVisible(false);
  ff.SetFooterStyle(fsFixedLastRow);
  g.FixedRowAlways = fixedRowAlways;
  g.Navigation()->SetAdvanceInsert(false);
  g.SetOptions(options);
  if (!placed) return;
  RowModel row;
  row.tag = M.NewTag();
  for (const ColModel& c : M.cols) row.texts[c.tag] = "";
  M.rows.insert(M.rows.begin() + at, row);
  // The new row is current, and with the disjunct selection the only one selected.
  M.current = row.tag;
  if (M.disjunct) {
    for (RowModel& r : M.rows) r.selected = false;
    M.rows[static_cast<std::size_t>(at)].selected = true;
  }
  CheckGrid(g, M);
  // The row takes the texts that tell it apart.
  M.rows[static_cast<std::size_t>(at)].texts.clear();
  for (std::size_t c = 0; c < M.cols.size(); ++c)
    g.SetCells(static_cast<int>(c), M.DisplayedOf(at), M.Cell(static_cast<int>(c), at));
}

// A cell of a dragged block as the cell stream carries it: its text and, when it has a property
// object, that object's node level.
struct DraggedCell {
  std::string text;
  bool props = false;
  int level = 0;
  // The mark the cell's graphic carries: a node (the node column's cell of a node row, with its
  // span) or a summary row's (column 0).
  enum Mark { kNone, kNode, kSummary } mark = kNone;
  int span = 0;
};

// The screen point in the middle of a displayed cell; false when the cell is out of view.
bool ScreenAt(TQvStringGrid& G, int DisplCol, int DisplRow, TPoint& At) {
  const TRect r = G.CellRect(DisplCol, DisplRow);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return false;
  At = G.ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  return true;
}

// The plan of a drag of cells: the origin block in the source grid's displayed cells, where it
// drops, and how.
struct DragPlan {
  TQvStringGrid* source = nullptr;
  TQvStringGrid* target = nullptr;
  TGridRect origin{};
  int dropCol = 0, dropRow = 0;
  bool move = false, insert = false, rows = false, editing = false;
  // Whole rows from column 0 on (OleEntireRows): the stream holds them from column 0, fixed or
  // not, and the drop writes them from column 0.
  bool entire = false;
  int StreamLeft() const { return entire ? 0 : origin.Left; }
  int WriteCol() const { return entire ? 0 : dropCol; }
  std::vector<std::vector<DraggedCell>> cells;  // by row and column of the block
  std::vector<int> heights;                      // the block's rows' heights
};

// The block's cells and heights read from the source grid before the drag.
void ReadDraggedCells(DragPlan& P) {
  TQvStringGrid& s = *P.source;
  for (int r = P.origin.Top; r <= P.origin.Bottom; ++r) {
    std::vector<DraggedCell> line;
    for (int c = P.StreamLeft(); c <= P.origin.Right; ++c) {
      const int real = s.DisplToRealCol(c);
      const TCellProperties* p = s.GetExistingCellProperties(real, r);
      line.push_back(DraggedCell{s.Cells(real, r), p != nullptr, p ? p->NodeLevel : 0});
    }
    P.cells.push_back(line);
    P.heights.push_back(s.RowHeights(r));
  }
}

// Whether the grid takes a dropped block: as for a paste.
bool TakesDrop(TQvStringGrid& G) {
  return (G.Options() & goEditing) || G.Navigation()->AllowClipboardAlways() || G.MouseActions()->RangeSelectAndEdit();
}

// A dropped cell's mark replaces the graphic of the cell it lands on: a node mark in the node
// column makes the row a node of the dragged span, open (the rows folded into a contracted one did
// not travel); a summary mark in column 0 makes it a summary row. A node or summary mark written
// over is gone.
void WriteMarkOnModel(Model& M, RowModel& Row, int RealCol, const DraggedCell& Cell) {
  if (RealCol == M.nodeCol) {
    Row.span = Cell.mark == DraggedCell::kNode ? Cell.span : 0;
    Row.contracted = false;
  }
  if (RealCol == 0) Row.summary = Cell.mark == DraggedCell::kSummary;
}

// The drop on the grid in the model: with OleInsertRows as many new rows as the block has go in
// before the drop row (after the hidden rows before it) with the dragged rows' heights; the
// block's cells are written from the drop cell on, in displayed columns, each its text and, with
// a property object, its node level, where the cell takes pasted cells (no fixed column; a
// disabled row takes them). A block written over rows opens the contracted nodes among them
// first, one after the other from the top, and goes on over the rows each brings back (Opened:
// each node's displayed row and the rows it brought into view). Gives the displayed rows the block
// was written to.
std::pair<int, int> DropOnModel(TQvStringGrid& G, Model& M, const DragPlan& P, std::vector<std::pair<int, int>>& Opened) {
  const int n = static_cast<int>(P.cells.size());
  if (!P.insert)
    for (int d = P.dropRow; d < P.dropRow + n && d < M.Shown(); ++d) {
      const int real = M.RealOfDisplayed(d);
      if (M.rows[static_cast<std::size_t>(real)].span == 0 || !M.rows[static_cast<std::size_t>(real)].contracted) continue;
      const int before = M.Shown();
      ExpandModel(M, real);
      if (M.Shown() > before) Opened.emplace_back(d, M.Shown() - before);
    }
  if (P.insert) {
    const int at = M.RealOfDisplayed(P.dropRow);
    for (int k = 0; k < n; ++k) {
      RowModel row;
      row.tag = M.NewTag();
      for (const ColModel& c : M.cols) row.texts[c.tag] = "";
      row.height = P.heights[static_cast<std::size_t>(k)];
      M.rows.insert(M.rows.begin() + at + k, row);
    }
  }
  const bool always = G.Navigation()->AllowClipboardAlways();
  for (int k = 0; k < n; ++k) {
    const int d = P.dropRow + k;
    if (d >= M.Shown()) break;
    RowModel& row = M.rows[static_cast<std::size_t>(M.RealOfDisplayed(d))];
    const std::vector<DraggedCell>& line = P.cells[static_cast<std::size_t>(k)];
    for (std::size_t j = 0; j < line.size(); ++j) {
      const int col = M.RealOfDisplayedCol(P.WriteCol() + static_cast<int>(j));
      if (col >= static_cast<int>(M.cols.size())) break;
      if (!always && col < M.fixedCols) continue;
      const std::string& tag = M.cols[static_cast<std::size_t>(col)].tag;
      row.texts[tag] = line[j].text;
      // A cell has one object: a dropped property object takes the place of a caller's object
      // there, which the grid leaves unfreed to its caller.
      if (line[j].props) {
        Model::SetCellLevel(row, tag, line[j].level);
        row.objects.erase(tag);
      }
      if (line[j].mark != DraggedCell::kNone) WriteMarkOnModel(M, row, col, line[j]);
    }
  }
  return {P.dropRow, P.dropRow + n - 1};
}

// A moved drag's origin in the grid goes, moved down by the rows the drop inserted at or above
// it and below each node the drop opened above its rows by the rows that node brought back: whole
// rows (not those the drop wrote) are removed, cells (not those the drop wrote) are emptied,
// their property objects freed.
void RemoveOriginInModel(Model& M, const DragPlan& P, int Offset, TGridRect Dropped,
                         const std::vector<std::pair<int, int>>& Opened) {
  const auto written = [&Dropped](int C, int R) {
    return R >= Dropped.Top && R <= Dropped.Bottom && C >= Dropped.Left && C <= Dropped.Right;
  };
  std::vector<int> origin;
  for (int d = P.origin.Top + Offset; d <= P.origin.Bottom + Offset; ++d) {
    int now = d;
    for (const auto& [at, count] : Opened)
      if (now > at) now += count;
    if (now < M.Shown()) origin.push_back(now);
  }
  if (P.rows) {
    std::vector<int> reals;
    for (const int d : origin)
      if (!(d >= Dropped.Top && d <= Dropped.Bottom)) reals.push_back(M.RealOfDisplayed(d));
    // A node row's node goes first: the rows folded into it come back and stay.
    for (auto it = reals.rbegin(); it != reals.rend(); ++it)
      if (M.rows[static_cast<std::size_t>(*it)].span > 0) RemoveNodeModel(M, *it);
    for (auto it = reals.rbegin(); it != reals.rend(); ++it) M.rows.erase(M.rows.begin() + *it);
    return;
  }
  for (const int d : origin) {
    RowModel& row = M.rows[static_cast<std::size_t>(M.RealOfDisplayed(d))];
    for (int c = P.origin.Left; c <= P.origin.Right && c < M.ShownCols(); ++c) {
      if (written(c, d)) continue;
      const int real = M.RealOfDisplayedCol(c);
      const std::string& tag = M.cols[static_cast<std::size_t>(real)].tag;
      row.texts[tag] = "";
      // A node row keeps its node (and with it the cell's level and control); a summary row's mark
      // goes with the property object of its column-0 cell.
      if (row.span > 0 && real == M.nodeCol) continue;
      if (real == 0) row.summary = false;
      row.levels.erase(tag);
      row.controls.erase(tag);
    }
  }
}

// Picks the drag: the origin block (whole data rows, or cells right of the fixed column), the
// grids, the drop cell and the settings. False when the block holds a node or summary row of the
// grid (unless Marks), or the drop cell is out of view. With Marks a drag within the grid drops on
// the block's own columns, so that a node mark lands in the node column and a summary mark in
// column 0.
bool PlanDrag(Stage& S, const Model& M, FuzzBytes& In, DragPlan& P, bool Marks = false) {
  const int way = In.Next(3);  // 0: within the grid, 1: from the other grid, 2: onto the other grid
  P.source = way == 1 ? S.other : S.grid;
  P.target = way == 2 ? S.other : S.grid;
  P.editing = In.Next(4) != 0;
  P.move = In.Next(2) == 0;
  P.insert = In.Next(2) == 0;
  P.rows = In.Next(2) == 0;
  TQvStringGrid& s = *P.source;
  TQvStringGrid& t = *P.target;
  const int count = 1 + In.Next(3);
  const int top = 1 + In.Next(std::max(1, s.RowCount() - 1));
  const int fixed = s.TBaseGrid::FixedCols();
  const int left = fixed + In.Next(std::max(1, s.ColCount() - fixed));
  const int width = 1 + In.Next(2);
  P.origin = TGridRect{P.rows ? fixed : left, top, P.rows ? s.ColCount() - 1 : std::min(left + width - 1, s.ColCount() - 1),
                       std::min(top + count - 1, s.RowCount() - 1)};
  if (P.origin.Top >= s.RowCount() || P.origin.Left >= s.ColCount()) return false;
  P.dropRow = 1 + In.Next(std::max(1, t.RowCount() - 1));
  const int tfixed = t.TBaseGrid::FixedCols();
  P.dropCol = P.rows ? P.origin.Left : tfixed + In.Next(std::max(1, t.ColCount() - tfixed));
  if (Marks && P.source == P.target) P.dropCol = P.origin.Left;
  P.entire = Marks && P.rows;
  if (P.dropRow >= t.RowCount() || P.dropCol >= t.ColCount()) return false;
  if (P.source == S.grid && !Marks)
    for (int d = P.origin.Top; d <= P.origin.Bottom; ++d) {
      const RowModel& row = M.rows[static_cast<std::size_t>(M.RealOfDisplayed(d))];
      if (row.span > 0 || row.summary) return false;
    }
  TPoint at;
  return ScreenAt(t, P.dropCol, P.dropRow, at);
}

// Picks a drag of whole rows (streamed from column 0, so that the marks travel) whose block takes
// one of the grid's shown summary rows, within the grid or onto the other grid; within the grid it
// drops on the block's own columns. False when no summary row is shown or the drop cell is out of
// view.
bool PlanSummaryDrag(Stage& S, const Model& M, FuzzBytes& In, DragPlan& P) {
  std::vector<int> summaries;
  for (int d = 1; d < S.grid->RowCount(); ++d)
    if (M.rows[static_cast<std::size_t>(M.RealOfDisplayed(d))].summary) summaries.push_back(d);
  if (summaries.empty()) return false;
  P.source = S.grid;
  P.target = In.Next(3) == 0 ? S.other : S.grid;
  P.editing = In.Next(4) != 0;
  P.move = In.Next(2) == 0;
  P.insert = In.Next(2) == 0;
  P.rows = P.entire = true;
  TQvStringGrid& s = *P.source;
  TQvStringGrid& t = *P.target;
  const int count = 1 + In.Next(3);
  const int at = summaries[static_cast<std::size_t>(In.Next(static_cast<int>(summaries.size())))];
  const int top = std::max(1, at - In.Next(count));
  const int fixed = s.TBaseGrid::FixedCols();
  P.origin = TGridRect{fixed, top, s.ColCount() - 1, std::min(top + count - 1, s.RowCount() - 1)};
  if (P.origin.Left >= s.ColCount()) return false;
  P.dropRow = 1 + In.Next(std::max(1, t.RowCount() - 1));
  P.dropCol = P.origin.Left;
  if (P.dropRow >= t.RowCount() || P.dropCol >= t.ColCount()) return false;
  TPoint point;
  return ScreenAt(t, P.dropCol, P.dropRow, point);
}

// A moved drag's origin under the disjunct row selection: the selected shown rows go (whole rows,
// row selection with OleRemoveRows) or are emptied in every column, their property objects freed,
// except the rows the drop wrote, which leave the selection. Removing rows clears the selection.
void RemoveSelectedInModel(Model& M, const DragPlan& P, TGridRect Dropped) {
  int d = 0;
  std::vector<int> reals;
  for (std::size_t r = 0; r < M.rows.size(); ++r) {
    RowModel& row = M.rows[r];
    if (!row.Shown()) continue;
    const bool written = d >= Dropped.Top && d <= Dropped.Bottom;
    if (written) row.selected = false;
    if (r > 0 && row.selected) reals.push_back(static_cast<int>(r));
    ++d;
  }
  if (P.rows) {
    for (auto it = reals.rbegin(); it != reals.rend(); ++it) M.rows.erase(M.rows.begin() + *it);
    for (RowModel& r : M.rows) r.selected = false;
    return;
  }
  for (int r : reals) {
    RowModel& row = M.rows[static_cast<std::size_t>(r)];
    for (const ColModel& c : M.cols) row.texts[c.tag] = "";
    row.levels.clear();
    row.controls.clear();
  }
}

// Whether the model reaches a drag that the first drag step leaves out: under ftSuppress the
// dragged rows all hold their height (a suppressed row would come back as one of height 0 of its
// own); under the disjunct row selection no selected row is a node or summary row.
bool WiderDragModelled(Stage& S, const Model& M, const DragPlan& P) {
  if (P.source != S.grid) return true;
  if (M.suppress)
    for (int d = P.origin.Top; d <= P.origin.Bottom; ++d) {
      const RowModel& row = M.rows[static_cast<std::size_t>(M.RealOfDisplayed(d))];
      // A row of height 0 of its own would come back as a new row whose kept height is the grid's
      // own matter.
      if (row.suppressed || row.height == 0) return false;
    }
  if (M.disjunct)
    for (const RowModel& row : M.rows)
      if (row.selected && (row.span > 0 || row.summary)) return false;
  return true;
}

// The marks of the block's cells in the grid: a node row's node-column cell and a summary row's
// column-0 cell.
void ReadDraggedMarks(const Model& M, DragPlan& P) {
  for (int r = P.origin.Top; r <= P.origin.Bottom; ++r) {
    const RowModel& row = M.rows[static_cast<std::size_t>(M.RealOfDisplayed(r))];
    for (int c = P.StreamLeft(); c <= P.origin.Right; ++c) {
      DraggedCell& cell = P.cells[static_cast<std::size_t>(r - P.origin.Top)][static_cast<std::size_t>(c - P.StreamLeft())];
      const int real = M.RealOfDisplayedCol(c);
      if (row.span > 0 && real == M.nodeCol) {
        cell.mark = DraggedCell::kNode;
        cell.span = row.span;
      } else if (row.summary && real == 0) {
        cell.mark = DraggedCell::kSummary;
      }
    }
  }
}

// Whether every node's block still lies inside, around or apart from every other's.
bool NodesNest(const Model& M) {
  for (int n = 1; n < static_cast<int>(M.rows.size()); ++n) {
    if (M.rows[static_cast<std::size_t>(n)].span == 0) continue;
    for (int k = n + 1; k < M.BlockEnd(n); ++k)
      if (M.rows[static_cast<std::size_t>(k)].span > 0 && M.BlockEnd(k) > M.BlockEnd(n)) return false;
  }
  return true;
}

// What a drag does to the model once its drop was taken (or refused): the block written where the
// target is the grid, and a move's origin gone where the source is (the rows the drop inserted at
// or above the origin move it down).
void DragOnModel(Stage& S, Model& M, const DragPlan& P, bool Takes) {
  const bool same = P.source == P.target;
  const int offset = same && Takes && P.insert && P.origin.Top >= P.dropRow ? static_cast<int>(P.cells.size()) : 0;
  TGridRect written{-1, -1, -1, -1};
  std::vector<std::pair<int, int>> opened;
  if (Takes && P.target == S.grid) {
    const auto [first, last] = DropOnModel(*P.target, M, P, opened);
    if (same) written = TGridRect{P.WriteCol(), first, P.WriteCol() + static_cast<int>(P.cells[0].size()) - 1, last};
  }
  if (!Takes || !P.move || P.source != S.grid || P.source->DragDropSettings()->OleCopyAlways()) return;
  if (M.disjunct)
    RemoveSelectedInModel(M, P, written);
  else
    RemoveOriginInModel(M, P, offset, written, opened);
}

// A drag that carries node marks is modelled where the nodes that arrive (and those whose rows a
// move takes away) leave every block nested: tried on a copy of the model first.
bool NodesNestAfter(Stage& S, const Model& M, const DragPlan& P, bool Takes) {
  Model after = M;
  DragOnModel(S, after, P, Takes);
  return NodesNest(after);
}

// A drag of cells, as a user drags them within the grid, from the other grid onto it or from it
// onto the other grid: the block is dropped (rows inserted for it with OleInsertRows), and a move
// then takes the origin away where the drop did not write; whole rows (row selection with
// OleRemoveRows) are removed, cells emptied. A grid that takes no pasted cells (no editing)
// refuses the drop, and a refused move keeps its origin. The first drag step runs neither under
// ftSuppress nor with the disjunct selection; the wider one (Wider) runs under both, where a move
// takes the selected rows away instead of the origin.
void DropStep(Stage& S, Model& M, FuzzBytes& In, bool Wider, bool Marks = false, bool Summary = false) {
  M.current.clear();
  if (!Wider && !Marks && (M.suppress || M.disjunct)) return;
  if (Marks && M.disjunct) return;
  DragPlan p;
  if (!(Summary ? PlanSummaryDrag(S, M, In, p) : PlanDrag(S, M, In, p, Marks))) return;
  if ((Wider || Marks) && !WiderDragModelled(S, M, p)) return;
  TQvStringGrid& s = *p.source;
  TQvStringGrid& t = *p.target;
  const TGridOptions sourceOptions = s.Options(), targetOptions = t.Options();
  if (p.rows) s.SetOptions(s.Options() | goRowSelect);
  t.SetOptions(p.editing ? t.Options() | goEditing : t.Options() & ~goEditing);
  for (TQvStringGrid* g : {&s, &t}) {
    g->DragDropSettings()->SetOleInsertRows(p.insert);
    g->DragDropSettings()->SetOleRemoveRows(p.rows);
    g->DragDropSettings()->SetOleEntireRows(p.entire);
  }
  s.SetSelection(p.origin);
  if (s.Selection().Top != p.origin.Top || s.Selection().Bottom != p.origin.Bottom ||
      s.Selection().Left != p.origin.Left || s.Selection().Right != p.origin.Right) {
    s.SetOptions(sourceOptions);
    t.SetOptions(targetOptions);
    return;
  }
  if (Wider && p.source == S.grid) CheckSelection(s, M);
  ReadDraggedCells(p);
  if (p.source == S.grid) ReadDraggedMarks(M, p);
  if (std::getenv("GRID_MODEL_TRACE"))
    for (const auto& line : p.cells)
      for (const DraggedCell& c : line)
        if (c.mark != DraggedCell::kNone) std::fprintf(stderr, "  carries a %s mark\n", c.mark == DraggedCell::kNode ? "node" : "summary");
  const bool takes = TakesDrop(t);
  if (Marks && !NodesNestAfter(S, M, p, takes)) {
    s.SetOptions(sourceOptions);
    t.SetOptions(targetOptions);
    return;
  }
  if (std::getenv("GRID_MODEL_TRACE"))
    std::fprintf(stderr, "drag %s %d,%d-%d,%d onto %s %d,%d: %s%s%s%s%s\n", p.source == S.grid ? "grid" : "other",
                 p.origin.Left, p.origin.Top, p.origin.Right, p.origin.Bottom, p.target == S.grid ? "grid" : "other",
                 p.dropCol, p.dropRow, p.move ? "move" : "copy", p.insert ? ", inserting" : "", p.rows ? ", rows" : "",
                 p.editing ? ", editing" : "", takes ? "" : ", refused");
  if (std::getenv("GRID_MODEL_TRACE") && (M.disjunct || M.suppress))
    std::fprintf(stderr, "  under%s%s\n", M.disjunct ? " the disjunct selection" : "", M.suppress ? " ftSuppress" : "");
  GridDataFeatures(s)->BeginCellDrag();
  TMemoryStream cells;
  GridDataFeatures(s)->SaveCellsToStream(TRect{p.StreamLeft(), p.origin.Top, p.origin.Right, p.origin.Bottom}, cells, false);
  TPoint at;
  ScreenAt(t, p.dropCol, p.dropRow, at);
  TGridDropTarget drop(&t);
  const bool dropped = drop.DropCells(at, cells);
  Check(dropped == takes);
  DragOnModel(S, M, p, takes);
  const DWORD effect = !takes ? DROPEFFECT_NONE : p.move ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  GridDataFeatures(s)->EndCellDrag(int(effect));
  s.SetOptions(sourceOptions);
  t.SetOptions(targetOptions);
}

// A drag whose block takes a summary row; at times the grid takes dropped cells into its fixed
// column (AllowClipboardAlways) for the step, so that the summary mark lands in column 0 there too.
void SummaryDragStep(Stage& S, Model& M, FuzzBytes& In) {
  TNavigation& nav = *S.grid->Navigation();
  const bool always = nav.AllowClipboardAlways();
  if (In.Next(2) == 0) nav.SetAllowClipboardAlways(true);
  DropStep(S, M, In, false, true, true);
  nav.SetAllowClipboardAlways(always);
}

// A text another program drops: one to three lines of one to three TAB-separated fields (empty
// ones too), each line ending in CR LF but the last, which may end in one.
std::string DroppedText(Model& M, FuzzBytes& In, std::vector<std::vector<std::string>>& Lines) {
  std::string text;
  const int lines = 1 + In.Next(3);
  for (int l = 0; l < lines; ++l) {
    const int n = 1 + In.Next(3);
    for (int f = 0; f < n; ++f)
      text += (f > 0 ? "\t" : "") + (In.Next(4) == 0 ? std::string() : "t" + std::to_string(M.nextTag++));
    if (l + 1 < lines || In.Next(2) == 0) text += "\r\n";
  }
  // The lines at each CR LF, the part after the last one too (empty after a final line end), and
  // their fields at each TAB.
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::vector<std::string> fields;
    std::size_t f = 0;
    for (std::size_t tab; (tab = line.find('\t', f)) != std::string::npos; f = tab + 1) fields.push_back(line.substr(f, tab - f));
    fields.push_back(line.substr(f));
    Lines.push_back(fields);
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return text;
}

// The text drop in the model: with OleInsertRows the text's rows go in before the drop row (after
// the hidden rows before it); the fields are written from the drop cell on, in displayed columns,
// line by line, where the cell takes pasted text (no fixed column; a disabled row takes it), the empty
// last field of the last line not at all. A line past the last row adds a row at the end while the
// clipboard may grow the grid. The rows from the first to the last one written are marked
// modified.
void TextDropOnModel(TQvStringGrid& G, Model& M, int Col, int Row, int Count,
                     const std::vector<std::vector<std::string>>& Lines) {
  if (G.DragDropSettings()->OleInsertRows()) {
    const int at = M.RealOfDisplayed(Row);
    for (int k = 0; k < Count; ++k) {
      RowModel row;
      row.tag = M.NewTag();
      for (const ColModel& c : M.cols) row.texts[c.tag] = "";
      M.rows.insert(M.rows.begin() + at + k, row);
    }
  }
  const bool always = G.Navigation()->AllowClipboardAlways();
  int first = -1, last = -1, row = Row;
  for (std::size_t l = 0; l < Lines.size(); ++l) {
    const bool lastLine = l + 1 == Lines.size();
    for (std::size_t j = 0; j < Lines[l].size() && row < M.Shown(); ++j) {
      if (lastLine && j + 1 == Lines[l].size() && Lines[l][j].empty()) break;
      const int col = M.RealOfDisplayedCol(Col + static_cast<int>(j));
      if (col >= static_cast<int>(M.cols.size())) break;
      RowModel& r = M.rows[static_cast<std::size_t>(M.RealOfDisplayed(row))];
      if (!always && col < M.fixedCols) continue;
      r.texts[M.cols[static_cast<std::size_t>(col)].tag] = Lines[l][j];
      if (std::getenv("GRID_MODEL_TRACE"))
        std::fprintf(stderr, "model writes '%s' at %d,%d\n", Lines[l][j].c_str(), col, row);
      if (first < 0) first = row;
      last = row;
    }
    const bool emptyLast = Lines.back().size() == 1 && Lines.back()[0].empty();
    const bool follows = l + 2 < Lines.size() || (l + 2 == Lines.size() && !emptyLast);
    if (!follows) continue;
    ++row;
    if (row >= M.Shown() && G.Navigation()->AllowClipboardRowGrow()) {
      RowModel grown;
      grown.tag = M.NewTag();
      for (const ColModel& c : M.cols) grown.texts[c.tag] = "";
      M.rows.push_back(grown);
    }
  }
  if (first < 0) return;
  for (int d = first; d <= last; ++d) M.rows[static_cast<std::size_t>(M.RealOfDisplayed(d))].modified = true;
}

// A text dropped on the grid as another program drops it (no drag of the grid's own runs): onto a
// shown cell, rows inserted for it or not, with row selection or not, into a grid that edits or
// not; a grid that takes no pasted text refuses it and keeps everything.
void TextDropStep(Stage& S, Model& M, FuzzBytes& In) {
  M.current.clear();
  TQvStringGrid& g = *S.grid;
  const TGridOptions options = g.Options();
  TNavigation& nav = *g.Navigation();
  const TClipboardPasteAction action = nav.ClipboardPasteAction();
  const bool rowGrow = nav.AllowClipboardRowGrow(), colGrow = nav.AllowClipboardColGrow();
  const bool editing = In.Next(4) != 0, rowSelect = In.Next(3) == 0;
  g.SetOptions(editing ? g.Options() | goEditing : g.Options() & ~goEditing);
  if (rowSelect) g.SetOptions(g.Options() | goRowSelect);
  g.DragDropSettings()->SetOleInsertRows(In.Next(2) == 0);
  g.DragDropSettings()->SetOleRemoveRows(false);
  g.DragDropSettings()->SetOleEntireRows(false);
  nav.SetClipboardPasteAction(paReplace);
  nav.SetAllowClipboardRowGrow(In.Next(2) == 0);
  nav.SetAllowClipboardColGrow(false);
  const int dropRow = 1 + In.Next(std::max(1, g.RowCount() - 1));
  const int dropCol = In.Next(std::max(1, g.ColCount()));
  std::vector<std::vector<std::string>> lines;
  const std::string text = DroppedText(M, In, lines);
  TPoint at;
  if (dropRow < g.RowCount() && dropCol < g.ColCount() && ScreenAt(g, dropCol, dropRow, at)) {
    const bool takes = TakesDrop(g);
    if (std::getenv("GRID_MODEL_TRACE"))
      std::fprintf(stderr, "text dropped on %d,%d%s%s%s: '%s'\n", dropCol, dropRow,
                   g.DragDropSettings()->OleInsertRows() ? ", inserting" : "", rowSelect ? ", row selection" : "",
                   takes ? "" : ", refused", text.c_str());
    int columns = 0, rows = 0;
    GetTextDimensions(text, columns, rows);
    TGridDropTarget drop(&g);
    Check(drop.DropText(at, text) == takes);
    if (takes) TextDropOnModel(g, M, rowSelect ? g.FixedCols() : dropCol, dropRow, rows + 1, lines);
  }
  g.SetOptions(options);
  nav.SetClipboardPasteAction(action);
  nav.SetAllowClipboardRowGrow(rowGrow);
  nav.SetAllowClipboardColGrow(colGrow);
}

// Columns inserted (Count > 0) or removed (Count < 0) by the API at At: the conditions, the
// condition filter's and the narrow-down levels', follow their columns; a removed column's goes.
void ConditionsFollowColumnShift(Model& M, int At, int Count) {
  const auto follow = [At, Count](int& Col, bool& Gone) {
    if (Gone || Col < At) return;
    if (Count < 0 && Col < At - Count)
      Gone = true;
    else
      Col += Count;
  };
  follow(M.filter.col, M.filter.gone);
  for (Model::Narrowed& level : M.narrowed) follow(level.col, level.gone);
}

// The steps named by the bytes 255, 0 and the byte after them.
// The first five kinds were named by the byte modulo 5; the later ones by their own byte, so the
// bytes past them keep the meaning they had.
constexpr int kFirstLaterStep = 34, kLaterSteps = 5, kNewerSteps = 10;
// The node steps after those, by their own bytes too (the bytes after them read as before).
constexpr int kFirstNodeKind = 15, kNodeKinds = 1;

// A column inserted by the API before a displayed column (the real column it shows) or before a
// real one, hidden ones too, or after the last: it comes shown and empty, with the width kept for
// its place or else the default one; every other column keeps its cells, hidden flag and width.
// Column 0 keeps the summary marks, so nothing goes in before column 1. Conditions follow their
// columns; while the grid holds nodes the node column follows its cells, as through a column move.
void InsertColumnStep(Stage& S, Model& M, FuzzBytes& In) {
  TQvStringGrid& g = *S.grid;
  const int first = std::max(1, M.fixedCols);
  const int all = static_cast<int>(M.cols.size());
  int place = 0;
  if (In.Next(2) == 0) {
    const int shown = g.ColCount();
    if (shown <= first) return;
    place = M.RealOfDisplayedCol(first + In.Next(shown - first + 1));
  } else {
    place = first + In.Next(all - first + 1);
  }
  const int count = 1 + In.Next(3);
  if (M.grouped >= 0 || all + count > 12) return;
  // The kept widths are the columns' own: each new column takes the one kept for its place.
  std::vector<int> kept = g.ColWidthsKept();
  std::vector<int> widths;
  for (int k = 0; k < count; ++k) {
    const std::size_t at = static_cast<std::size_t>(place + k);
    const int keptWidth = at < kept.size() ? kept[at] : 0;
    widths.push_back(keptWidth != 0 ? keptWidth : g.DefaultColWidth());
  }
  if (place <= static_cast<int>(kept.size())) kept.insert(kept.begin() + place, widths.begin(), widths.end());
  if (std::getenv("GRID_MODEL_TRACE")) std::fprintf(stderr, "%d columns inserted at real %d\n", count, place);
  GridDataFeatures(g)->InsertCols(place, count);
  ConditionsFollowColumnShift(M, place, count);
  for (int k = 0; k < count; ++k) {
    ColModel inserted{"i" + std::to_string(M.insertedCols++), false, widths[static_cast<std::size_t>(k)]};
    inserted.blank = true;
    M.cols.insert(M.cols.begin() + place + k, inserted);
  }
  if (M.Nodes() > 0 && place <= M.nodeCol) M.nodeCol += count;
  Check(g.ColWidthsKept() == kept);
}

// The node column removed by the API while nodes stand, at times with the column before or after
// it: the nodes go first, and the node column keeps its number for nodes added later. Removing
// every node expands them all first: under ftHide every row taken out by HideRows or a
// contraction comes back (filter levels keep theirs), under ftSuppress each shown contracted node
// opens (a contracted node taken out is left out of the step). Not while grouped (grouping takes
// its column out its own way).
// A column gone from the model, with what every row held in it.
void EraseModelColumn(Model& M, int Col) {
  const std::string tag = M.cols[static_cast<std::size_t>(Col)].tag;
  M.cols.erase(M.cols.begin() + Col);
  for (RowModel& r : M.rows) {
    r.levels.erase(tag);
    r.texts.erase(tag);
    r.objects.erase(tag);
    r.controls.erase(tag);
  }
}

void RemoveNodeColumnStep(Stage& S, Model& M, FuzzBytes& In) {
  M.current.clear();
  const int first = M.nodeCol - In.Next(2);
  const int count = 1 + In.Next(2);
  const int all = static_cast<int>(M.cols.size());
  if (M.Nodes() == 0 || M.grouped >= 0 || first < M.fixedCols || first + count <= M.nodeCol || first + count > all) return;
  for (int c = first; c < first + count; ++c)
    if (M.cols[static_cast<std::size_t>(c)].hidden) return;
  if (M.ShownCols() - count < 2) return;
  if (M.suppress)
    for (const RowModel& r : M.rows)
      if (r.span > 0 && r.contracted && !r.Shown()) return;
  if (std::getenv("GRID_MODEL_TRACE")) std::fprintf(stderr, "%d columns removed at real %d\n", count, first);
  GridDataFeatures(*S.grid)->RemoveCols(first, count);
  ConditionsFollowColumnShift(M, first, -count);
  if (M.suppress) {
    for (int r = 1; r < static_cast<int>(M.rows.size()); ++r)
      if (M.rows[static_cast<std::size_t>(r)].span > 0 && M.rows[static_cast<std::size_t>(r)].contracted) ExpandModel(M, r);
  } else {
    for (RowModel& r : M.rows) r.hidden = false;
  }
  for (RowModel& r : M.rows) {
    r.span = 0;
    r.contracted = false;
  }
  for (int c = first + count - 1; c >= first; --c) EraseModelColumn(M, c);
}

void Step(Stage& S, Model& M, FuzzBytes& In) {
  TQvStringGrid& g = *S.grid;
  // Bytes 248 and up name the later steps; below, the byte modulo 31 names the first ones. A 255
  // followed by a 0 names one of the steps after those by the byte after them; a 255 followed by
  // anything else stays what it was.
  const int raw = In.Next(256);
  int op = raw < 248 ? raw % 31 : raw < 254 ? 31 : raw == 254 ? 32 : 33;
  if (raw == 255 && In.Peek() == 0) {
    In.Next(256);
    const int kind = In.Next(256);
    if (std::getenv("GRID_MODEL_TRACE")) std::fprintf(stderr, "later step kind %d\n", kind);
    op = kFirstLaterStep + (kind < kLaterSteps + kNewerSteps ? kind : kind % kLaterSteps);
    if (kind >= kFirstNodeKind && kind < kFirstNodeKind + kNodeKinds) op = kFirstLaterStep + kind;
    // Kinds 20 and 21: a control placed in a cell and taken out again; 22: rows exchanged over
    // one column; 23: Tab adding a row; 24: a drag of cells dropped.
    if (kind >= 20 && kind <= 24) op = kFirstLaterStep + kind;
    // Kind 25: a text dropped as another program drops it.
    // 26: a drag of cells under ftSuppress or the disjunct row selection too.
    if (kind == 25 || kind == 26) op = kFirstLaterStep + kind;
    // 27: a drag whose block holds node and summary rows (under ftSuppress too).
    if (kind == 27) op = kFirstLaterStep + kind;
    // 28: a drag whose block takes a summary row; 29: a row's own height 0 under ftSuppress.
    if (kind == 28 || kind == 29) op = kFirstLaterStep + kind;
    // 30: one to three columns inserted by the API with columns hidden.
    if (kind == 30) op = kFirstLaterStep + kind;
    // 31: the node column removed while nodes stand.
    if (kind == 31) op = kFirstLaterStep + kind;
  }
  lastOp = op;
  // The current row stays on its row unless the step says otherwise.
  M.current = CurrentTag(g, M);
  StepRows(S, M, In, op);
}

void StepRows(Stage& S, Model& M, FuzzBytes& In, int Op) {
  TQvStringGrid& g = *S.grid;
  TGridDataFeatures& f = *GridDataFeatures(g);
  const int shown = g.RowCount();
  const int op = Op;
  const int d = 1 + In.Next(std::max(1, shown - 1));  // a displayed data row
  const int real = 1 + In.Next(std::max(1, static_cast<int>(M.rows.size()) - 1));
  const int n = 1 + In.Next(3);
  if (std::getenv("GRID_MODEL_TRACE"))
    std::fprintf(stderr, "op %d d %d real %d n %d shown %d hidden %d row %d\n", op, d, real, n, shown,
                 g.HiddenRowCount(), g.Row());
  switch (op) {
    case 0: {  // hide a run of real rows (one row stays shown)
      M.current.clear();
      const int last = std::min(real + n - 1, static_cast<int>(M.rows.size()) - 1);
      int going = 0;
      for (int r = real; r <= last; ++r) going += M.rows[static_cast<std::size_t>(r)].Shown() ? 1 : 0;
      if (going >= shown - 1) break;
      // Under filter levels too: rows a level hides are hidden already and come back with it.
      f.HideRows(real, last);
      for (int r = real; r <= last; ++r)
        if (M.rows[static_cast<std::size_t>(r)].Shown()) M.rows[static_cast<std::size_t>(r)].hidden = true;
      break;
    }
    case 1: {  // show a run again
      M.current.clear();
      const int last = std::min(real + n - 1, static_cast<int>(M.rows.size()) - 1);
      f.UnHideRows(real, last);
      // Nothing comes back unless the first row of the run is hidden; then every hidden row of the
      // run comes back, a filter level's too (its level goes on without it).
      if (M.rows[static_cast<std::size_t>(real)].Shown()) break;
      for (int r = real; r <= last; ++r) {
        M.rows[static_cast<std::size_t>(r)].hidden = false;
        M.rows[static_cast<std::size_t>(r)].level = 0;
      }
      break;
    }
    case 2: {  // a filter level on
      M.current.clear();
      if (M.levels >= 3 || M.FilterOn() || M.suppress) break;
      CallerLevelOn(f, M, In);
      break;
    }
    case 3: {  // the top filter level off
      M.current.clear();
      if (M.levels == 0 || M.FilterOn() || M.suppress) break;
      f.UnHideFilteredRows();
      LevelOffModel(M);
      break;
    }
    case 4: {  // sort by the API (with nodes within them, as a header click; rows taken out stay
               // at their real places)
      M.current.clear();
      const int col = M.RealOfDisplayedCol(M.fixedCols + In.Next(std::max(1, g.ColCount() - M.fixedCols)));
      if (col >= static_cast<int>(M.cols.size())) break;
      const bool descending = In.Next(2) == 1;
      if (M.Nodes() > 0) {
        if (!LevelsNest(M)) break;
        Model trial = M;
        if (!SortWithinNodesModel(trial, col, descending)) break;
      } else if (!SortsUniquely(M, col)) {
        break;
      }
      g.SortSettings()->SetIndexShow(false);
      g.SortSettings()->SetDirection(descending ? sdDescending : sdAscending);
      f.SortByColumn(col);
      if (M.Nodes() > 0)
        SortWithinNodesModel(M, col, descending);
      else
        SortModel(M, col, descending);
      M.sorted = true;
      break;
    }
    case 5: {  // sort by a header click (with the index sort at random)
      M.current.clear();
      if (g.ColCount() < 2 || g.RowCount() <= 2) break;
      const int displ = M.fixedCols + In.Next(g.ColCount() - M.fixedCols);
      const int col = M.RealOfDisplayedCol(displ);
      // With nodes only the rows sorted within each node need to differ.
      if (M.Nodes() > 0 && !LevelsNest(M)) break;
      Model trial = M;
      if (M.Nodes() > 0 ? !SortWithinNodesModel(trial, col, false) : !SortsUniquely(M, col)) break;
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
      if (M.Nodes() > 0)
        SortWithinNodesModel(M, col, descending);
      else
        SortModel(M, col, descending);
      M.sorted = true;
      break;
    }
    case 6: {  // insert rows by the API
      M.current.clear();
      if (d > shown) break;
      // Inside a node's block too: the core insertion leaves every span as it is, so the block
      // counts the new rows and its last rows step out of it. Under filter levels the rows go in
      // before the shown row's real row, after the hidden rows before it.
      const int at = M.RealOfDisplayed(d);
      f.InsertRows(d, n, true);
      for (int k = 0; k < n; ++k) NewRowAt(g, M, at + k, d + k);
      break;
    }
    case 7: {  // remove rows by the API
      M.current.clear();
      if (d + n > shown || shown - n < 2) break;
      std::vector<int> reals;
      for (int k = 0; k < n; ++k) reals.push_back(M.RealOfDisplayed(d + k));
      // Rows inside a node's block too (the spans stay); node rows not.
      bool plain = true;
      for (int r : reals) plain = plain && M.rows[static_cast<std::size_t>(r)].span == 0;
      if (!plain || !RemovalLeavesARow(M, reals)) break;
      f.RemoveRows(d, n);
      // Under the condition filter or a narrow-down the rows go with the filter off, and it judges
      // the rows again.
      if (M.FilterOn())
        RemoveUnderConditionModel(M, reals);
      else
        for (auto it = reals.rbegin(); it != reals.rend(); ++it) M.rows.erase(M.rows.begin() + *it);
      break;
    }
    case 8: {  // the Insert key on the current row (under filter levels too)
      g.Navigation()->SetAllowInsertRow(true);
      g.Navigation()->SetInsertPosition(In.Next(2) ? pInsertAfter : pInsertBefore);
      // Column 1 also without a fixed column: with nodes the current cell may not stand in column 0.
      g.MoveColRow(std::min(1, g.ColCount() - 1), d, true, true);
      M.current = CurrentTag(g, M);
      if (g.Row() != d) break;
      // A grid left with the node column alone (grouped down to one column) keeps the current
      // cell in it, where no move is taken: the cell stays at its displayed row, not checked.
      const bool stuck = M.Nodes() > 0 && g.Col() == 0 && !(g.Options() & goRowSelect);
      // The new row comes before the displayed row at its place, after any hidden rows before it.
      const bool after = g.Navigation()->InsertPosition() == pInsertAfter;
      if (M.FilterOn()) {
        // The key inserts with the filter off and filters again: the new, empty row fails the
        // condition at once. Where the current cell goes then is not checked.
        Model trial = M;
        InsertUnderConditionModel(trial, M.current, after);
        if (trial.Visible() < 2) break;
        SendKey(&g, VK_INSERT);
        InsertUnderConditionModel(M, M.current, after);
        M.current.clear();
        break;
      }
      const int displAt = d + (after ? 1 : 0);
      const int at = M.RealOfDisplayed(displAt);
      if (M.Nodes() > 0 && M.ParentNode(at) >= 0) {
        // A row the grid counts inside a node goes in after it, into the node.
        SendKey(&g, VK_INSERT);
        const int added = InsertInNodeModel(M, at);
        const int displAdded = M.DisplayedOf(added);
        for (std::size_t c = 0; c < M.cols.size(); ++c)
          g.SetCells(static_cast<int>(c), displAdded, M.Cell(static_cast<int>(c), added));
        // The current cell goes to the row at the displayed place the insertion was asked for.
        const int now = M.RealOfDisplayed(displAt);
        M.current = M.rows[static_cast<std::size_t>(now)].disabled || stuck ? std::string() : M.rows[static_cast<std::size_t>(now)].tag;
        break;
      }
      SendKey(&g, VK_INSERT);
      NewRowAt(g, M, at, displAt);
      // The current cell goes to the new row.
      M.current = stuck ? std::string() : M.rows[static_cast<std::size_t>(at)].tag;
      break;
    }
    case 9: {  // the Delete key on the current row (under filter levels too)
      if (shown < 3) break;
      g.Navigation()->SetAllowDeleteRow(true);
      g.Navigation()->SetAllowDeleteCells(false);
      g.MoveColRow(std::min(1, g.ColCount() - 1), d, true, true);
      M.current = CurrentTag(g, M);
      if (g.Row() != d) break;
      const int at = M.RealOfDisplayed(d);
      const bool inNode = M.Nodes() > 0 && M.ParentNode(at) >= 0;
      // As for the Insert key: a current cell held in the node column, the one column a grouping
      // left, takes no move, so where it ends after the removal is not checked.
      const bool stuck = M.Nodes() > 0 && g.Col() == 0 && !(g.Options() & goRowSelect);
      if (M.FilterOn()) {
        // The row goes with the filter off, as the key takes it there; where the current cell
        // goes then is not checked.
        Model trial = M;
        DeleteKeyUnderFilterModel(trial, at);
        if (trial.Visible() < 2) break;
        SendKey(&g, VK_DELETE);
        DeleteKeyUnderFilterModel(M, at);
        M.current.clear();
        break;
      }
      if (!RemovalLeavesARow(M, {at})) break;
      SendKey(&g, VK_DELETE);
      if (inNode)
        DeleteInNodeModel(M, at);
      else
        M.rows.erase(M.rows.begin() + at);
      // The current cell stays at its place, on the last row when the deleted row was the last;
      // a disabled row there refuses it (where it goes then is not checked).
      const int stays = M.RealOfDisplayed(std::min(d, M.Shown() - 1));
      M.current = M.rows[static_cast<std::size_t>(stays)].disabled || stuck ? std::string() : M.rows[static_cast<std::size_t>(stays)].tag;
      break;
    }
    case 10: {  // a modified mark by real row
      const bool on = In.Next(3) != 0;
      g.SetRowModified(real, on);
      M.rows[static_cast<std::size_t>(real)].modified = on;
      break;
    }
    case 11: {  // a disabled flag by real row
      M.current.clear();  // the current cell leaves a row that is disabled
      if (real >= static_cast<int>(M.rows.size())) break;
      const bool off = In.Next(3) != 0;
      g.SetRowEnabled(real, !off);
      M.rows[static_cast<std::size_t>(real)].disabled = off;
      break;
    }
    case 12: {  // move a displayed row (a contracted node takes its folded rows along)
      const int to = 1 + In.Next(std::max(1, shown - 1));
      if (to >= shown || d >= shown) break;
      const bool movingCurrent = g.Row() == d;
      g.MoveRow(d, to);
      MoveRowAsGridModel(M, d, to);
      // The moved row takes the current cell along; other rows' moves are not checked.
      if (!movingCurrent) M.current.clear();
      break;
    }
    case 13: {  // move a displayed column
      if (g.ColCount() < 3) break;
      const int F = M.fixedCols;
      const int from = F + In.Next(g.ColCount() - F), to = F + In.Next(g.ColCount() - F);
      if (from == to) break;
      const int realFrom = M.RealOfDisplayedCol(from), realTo = M.RealOfDisplayedCol(to);
      // With nodes the node column follows its column as the sort column does, in a grouped grid
      // too (ungrouping counts it again with the returned column).
      // Without nodes the node column stays while levels left in its cells move with them
      // (column 0 too, in a grid without a fixed column).
      if (M.grouped >= 0 && (to == F || from == F)) {
        // In a grouped grid the group headers' texts stay in the first scrollable column: the
        // column moved there takes them over, and moving the first one away hands them to the
        // column after it, hidden headers too.
        const int taker = to == F ? realFrom : M.RealOfDisplayedCol(F + 1), giver = M.RealOfDisplayedCol(F);
        const std::string& takerTag = M.cols[static_cast<std::size_t>(taker)].tag;
        const std::string& giverTag = M.cols[static_cast<std::size_t>(giver)].tag;
        // A text of the taking column in a node row is not lost: it goes to the cell the header
        // text leaves.
        if (In.Next(2) == 1) {
          for (int r = 1; r < static_cast<int>(M.rows.size()); ++r) {
            if (M.rows[static_cast<std::size_t>(r)].span == 0 || !M.rows[static_cast<std::size_t>(r)].Shown()) continue;
            const std::string note = "n" + M.rows[static_cast<std::size_t>(r)].tag;
            M.rows[static_cast<std::size_t>(r)].texts[takerTag] = note;
            g.SetCells(taker, M.DisplayedOf(r), note);
            break;
          }
        }
        for (std::size_t r = 1; r < M.rows.size(); ++r) {
          if (M.rows[r].span == 0) continue;
          const std::string taken = M.Cell(taker, static_cast<int>(r));
          M.rows[r].texts[takerTag] = M.Cell(giver, static_cast<int>(r));
          M.rows[r].texts[giverTag] = taken;
        }
      }
      // The summary marks stay in column 0: a move that takes column 0 away or puts another there
      // exchanges a caller's object in the mark's new cell with the mark, so the object stays in
      // the column that was column 0.
      if (realFrom == 0 || realTo == 0) {
        const std::size_t next = static_cast<std::size_t>(realTo == 0 ? realFrom : 1);
        for (RowModel& r : M.rows) {
          const auto it = r.summary && next < M.cols.size() ? r.objects.find(M.cols[next].tag) : r.objects.end();
          if (it == r.objects.end()) continue;
          if (std::getenv("GRID_MODEL_TRACE")) std::fprintf(stderr, "object %d exchanged with a summary mark\n", it->second);
          r.objects[M.cols[0].tag] = it->second;
          r.objects.erase(M.cols[next].tag);
        }
      }
      g.MoveColumn(from, to);
      // The conditions follow their column, those in force and those each narrow-down level
      // keeps for when it is on top again.
      auto follow = [&](int& Col) {
        if (Col == realFrom)
          Col = realTo;
        else if (realTo < realFrom && Col >= realTo && Col < realFrom)
          ++Col;
        else if (realTo > realFrom && Col > realFrom && Col <= realTo)
          --Col;
      };
      if (M.filter.active) follow(M.filter.col);
      for (Model::Narrowed& level : M.narrowed) follow(level.col);
      if (M.Nodes() > 0) {
        if (M.nodeCol == realFrom)
          M.nodeCol = realTo;
        else if (realFrom < M.nodeCol && M.nodeCol <= realTo)
          --M.nodeCol;
        else if (realTo <= M.nodeCol && M.nodeCol < realFrom)
          ++M.nodeCol;
      }
      const ColModel moved = M.cols[static_cast<std::size_t>(realFrom)];
      M.cols.erase(M.cols.begin() + realFrom);
      M.cols.insert(M.cols.begin() + realTo, moved);
      break;
    }
    case 14: {  // hide a column (two stay shown)
      M.current.clear();  // the current cell may move off the column
      const int col = M.fixedCols + In.Next(static_cast<int>(M.cols.size()) - M.fixedCols);
      if (M.cols[static_cast<std::size_t>(col)].hidden || M.ShownCols() <= 2) break;
      g.HideColumn(col);
      M.cols[static_cast<std::size_t>(col)].hidden = true;
      break;
    }
    case 15: {  // show a column
      const int col = M.fixedCols + In.Next(static_cast<int>(M.cols.size()) - M.fixedCols);
      g.UnHideColumn(col);
      M.cols[static_cast<std::size_t>(col)].hidden = false;
      break;
    }
    case 16: {  // exchange two displayed rows as a sort does
      M.current.clear();
      const int other = 1 + In.Next(std::max(1, shown - 1));
      if (other >= shown || d >= shown || other == d) break;
      f.SwapRows(d, other);
      RowModel& a = M.rows[static_cast<std::size_t>(M.RealOfDisplayed(d))];
      RowModel& b = M.rows[static_cast<std::size_t>(M.RealOfDisplayed(other))];
      std::swap(a, b);
      // The disjunct selection moves with a sorted row only under MoveRowOnSort.
      if (!g.Navigation()->MoveRowOnSort()) std::swap(a.selected, b.selected);
      break;
    }
    case 17: {  // remove a column
      M.current.clear();
      if (M.ShownCols() <= 2 || M.grouped >= 0) break;
      const int col = M.fixedCols + In.Next(static_cast<int>(M.cols.size()) - M.fixedCols);
      if (M.cols[static_cast<std::size_t>(col)].hidden) break;
      // Without nodes, levels left in cells go with their column; a column removed before the
      // node column hands it the cells of the column after it, the number staying.
      if (M.Nodes() > 0 && col <= M.nodeCol) break;
      f.RemoveCols(col, 1);
      ConditionsFollowColumnShift(M, col, -1);
      EraseModelColumn(M, col);
      break;
    }
    case 18: {  // a node over shown rows, nested in other nodes or around them, rows taken out elsewhere
      M.current.clear();
      const int span = 2 + In.Next(3);
      if (M.nodeCol >= static_cast<int>(M.cols.size())) break;  // columns removed since it was chosen
      if (M.suppress || M.Nodes() >= 4 || M.grouped >= 0 || real + span > static_cast<int>(M.rows.size())) break;
      // Rows taken out (hidden, folded, held by a filter level) may stand, inside the span too:
      // the levels rise over the block's real rows, stored ones too. The node row is shown.
      if (!M.rows[static_cast<std::size_t>(real)].Shown()) break;
      // Nested in another node's block or around it, never half over it.
      if (!M.Nests(real, span)) break;
      // The node levels need the node column's cells for the grid's own objects.
      if (M.ObjectsIn(M.nodeCol)) break;
      f.AddNode(real, span);
      AddNodeModel(M, real, span);
      break;
    }
    case 19: {  // contract or expand a shown node
      M.current.clear();
      if (M.Nodes() == 0) break;
      const int node = M.InnermostShownNode(real);
      if (node < 0 || !M.rows[static_cast<std::size_t>(node)].Shown()) break;
      if (M.rows[static_cast<std::size_t>(node)].contracted) {
        f.ExpandNode(node);
        ExpandModel(M, node);
      } else {
        f.ContractNode(node);
        ContractModel(M, node);
      }
      break;
    }
    case 20: {  // the disjunct selection of a shown row (or of a hidden one by its real row)
      if (!M.disjunct) break;
      const bool on = In.Next(4) != 0;
      const bool byReal = M.persistent && In.Next(2) == 1;
      if (byReal) {
        if (real >= static_cast<int>(M.rows.size())) break;
        g.SetRowSelected(real, on);
        M.rows[static_cast<std::size_t>(real)].selected = on;
      } else {
        if (d >= shown) break;
        const int at = M.RealOfDisplayed(d);
        g.SetRowSelected(M.persistent ? at : d, on);
        M.rows[static_cast<std::size_t>(at)].selected = on;
      }
      break;
    }
    case 21: {  // a run of shown rows selected, or the selection cleared
      if (!M.disjunct) break;
      if (In.Next(4) == 0) {
        g.ClearRowSelection();
        for (RowModel& r : M.rows) r.selected = false;
        break;
      }
      if (d >= shown) break;
      g.SelectRows(d, n);
      for (int k = d; k < std::min(d + n, shown); ++k) M.rows[static_cast<std::size_t>(M.RealOfDisplayed(k))].selected = true;
      break;
    }
    case 22: {  // cut a run of shown rows and paste them at another place, or only empty them
      M.current.clear();
      if (M.disjunct) {
        CutSelectedRows(S, M, In);
        break;
      }
      if (d + n > shown || shown - n < 2) break;
      std::vector<int> reals;
      for (int k = 0; k < n; ++k) reals.push_back(M.RealOfDisplayed(d + k));
      if (!RemovalLeavesARow(M, reals)) break;
      const bool plain = ReadyCut(g, M, reals);
      const std::vector<std::vector<std::string>> texts = ShownTexts(M, reals);
      const TGridOptions options = g.Options();
      g.SetOptions(options | goRowSelect);
      g.MoveColRow(M.fixedCols, d, true, true);
      g.SetSelectionRect(TGridRect{M.fixedCols, d, g.ColCount() - 1, d + n - 1});
      if (g.Selection().Top != d || g.Selection().Bottom != d + n - 1) {
        g.SetOptions(options);
        break;
      }
      const Model before = M;
      const int firstRecord = S.undo->Items().Count();
      f.CutSelectionToClipboard();
      CheckCutRecords(S, before, reals, firstRecord);
      if (!plain) {
        for (int r : reals) {
          RowModel& row = M.rows[static_cast<std::size_t>(r)];
          row.modified = true;
          // Only the texts go: the property objects, and so the controls, stay in their cells.
          for (std::size_t c = static_cast<std::size_t>(M.fixedCols); c < M.cols.size(); ++c)
            if (!M.cols[c].hidden) row.texts[M.cols[c].tag] = "";
        }
        g.SetOptions(options);
        break;
      }
      // Under the condition filter or a narrow-down the removal judges the rows left again.
      if (M.FilterOn())
        RemoveUnderConditionModel(M, reals);
      else
        for (auto it = reals.rbegin(); it != reals.rend(); ++it) M.rows.erase(M.rows.begin() + *it);
      const int to = 1 + In.Next(std::max(1, M.Shown() - 2));
      if (to < M.Shown() && !HasEmptyLine(texts)) {
        g.MoveColRow(M.fixedCols, to, true, true);
        if (g.Row() == to) {
          // The paste goes to the selection's top: a move onto the current row keeps the
          // selection the cut left behind.
          const int at = M.RealOfDisplayed(g.Selection().Top);
          const int first = S.undo->Items().Count();
          f.PasteFromClipboard();
          for (int k = 0; k < n; ++k) PastedRowAt(M, at + k, texts[static_cast<std::size_t>(k)]);
          CheckPasteRecords(S, M, at, n, first);
        }
      }
      g.SetOptions(options);
      break;
    }
    case 23: {  // the node column: chosen while the grid holds no nodes, a node's glyph clicked else
      if (M.Nodes() > 0) {
        M.current.clear();
        if (d >= shown || M.disjunct) break;
        const int at = M.RealOfDisplayed(d);
        if (M.rows[static_cast<std::size_t>(at)].span == 0 || M.cols[static_cast<std::size_t>(M.nodeCol)].hidden) break;
        // A node row an API sort took out of the node that counted it can end at level 0; its
        // glyph then sits at the cell's left edge, left of where the click below aims.
        if (M.Level(at) < 1) break;
        if (!S.ClickNodeGlyph(M.nodeCol, d, M.Level(at))) break;
        if (M.rows[static_cast<std::size_t>(at)].contracted)
          ExpandModel(M, at);
        else
          ContractModel(M, at);
        break;
      }
      // Levels left in cells stay there: the new node column reads its own cells'.
      if (M.grouped >= 0) break;
      const int col = In.Next(std::min(3, static_cast<int>(M.cols.size())));
      g.CellNode()->SetNodeColumn(col);
      M.nodeCol = col;
      break;
    }
    case 24: {  // group by a shown column (no row hidden, no nodes), its values written first
      M.current.clear();
      if (M.suppress || M.grouped >= 0 || M.levels > 0 || M.Nodes() > 0 || M.AnyHidden() > 0 || M.cols.size() < 3 ||
          M.rows.size() < 3)
        break;
      GroupStep(S, M, In);
      break;
    }
    case 25: {  // ungroup (filter levels on too)
      M.current.clear();
      if (M.grouped < 0) break;
      // A filter level that shows only header and summary rows leaves no data row after it: the
      // steps after it keep one.
      Model trial = M;
      UnGroupModel(trial);
      if (trial.Visible() < 2) break;
      f.UnGroup();
      UnGroupModel(M);
      break;
    }
    case 26: {  // a caller's object put into a shown cell, or taken out again
      // In a grid grouped with summary rows, often into a summary row.
      int shownAt = d;
      if (M.summary && In.Next(2) == 1) {
        std::vector<int> summaries;
        for (int k = 1; k < shown; ++k)
          if (M.rows[static_cast<std::size_t>(M.RealOfDisplayed(k))].summary) summaries.push_back(k);
        if (!summaries.empty()) shownAt = summaries[static_cast<std::size_t>(In.Next(static_cast<int>(summaries.size())))];
      }
      if (shownAt >= shown) break;
      const int at = M.RealOfDisplayed(shownAt);
      RowModel& row = M.rows[static_cast<std::size_t>(at)];
      const int col = In.Next(static_cast<int>(M.cols.size()));
      const std::string& tag = M.cols[static_cast<std::size_t>(col)].tag;
      if (row.objects.count(tag)) {
        g.SetObjects(col, shownAt, nullptr);
        row.objects.erase(tag);
        break;
      }
      // Cells the grid keeps its own objects in are not the caller's: any cell holding an object
      // already (a summary row's mark in column 0, a node level in the node column) and node
      // rows. Column 0 and the node column of other rows, and summary rows' other cells, are.
      if (row.span > 0 || g.Objects(col, shownAt)) break;
      S.objects.push_back(std::make_unique<CallerObject>(static_cast<int>(S.objects.size())));
      g.SetObjects(col, shownAt, S.objects.back().get());
      row.objects[tag] = S.objects.back()->id;
      break;
    }
    case 27: {  // a text written into a shown summary row's cell
      if (d >= shown) break;
      RowModel& row = M.rows[static_cast<std::size_t>(M.RealOfDisplayed(d))];
      if (!row.summary) break;
      const int col = In.Next(static_cast<int>(M.cols.size()));
      const std::string text = "s" + row.tag + "." + std::to_string(In.Next(4));
      g.SetCells(col, d, text);
      row.texts[M.cols[static_cast<std::size_t>(col)].tag] = text;
      break;
    }
    case 28: {  // the condition filter on
      M.current.clear();
      if (M.filter.active || g.FilterActive) break;
      ConditionOn(g, M, In);
      break;
    }
    case 29: {  // the condition filter off: its level's rows come back
      M.current.clear();
      if (!M.filter.active) break;
      f.SetFilterActive(false);
      TopLevelOffModel(M);
      M.filter.active = false;
      // Narrow-down levels below stay, the filter off.
      M.filterOff = !M.narrowed.empty();
      break;
    }
    case 30: {  // a shown data row's cell written (a value the filter takes, or another)
      if (d >= shown) break;
      const int at = M.RealOfDisplayed(d);
      RowModel& row = M.rows[static_cast<std::size_t>(at)];
      if (row.span > 0 || row.summary) break;
      const int col = In.Next(static_cast<int>(M.cols.size()));
      std::string text = "e" + row.tag + "." + std::to_string(In.Next(3));
      if (!M.filter.values.empty() && In.Next(2) == 1)
        text = M.filter.values[static_cast<std::size_t>(In.Next(static_cast<int>(M.filter.values.size())))];
      g.SetCells(col, d, text);
      row.texts[M.cols[static_cast<std::size_t>(col)].tag] = text;
      break;
    }
    case 31:  // a narrow-down step
      NarrowDownStep(S, M, In);
      break;
    case 32:  // a caller's object in a node row's cell
      NodeRowObject(S, M, In, d);
      break;
    case kFirstLaterStep + 20:
      PlaceControlStep(S, M, In, d);
      break;
    case kFirstLaterStep + 21:
      TakeOutControlStep(S, M, In, d);
      break;
    case kFirstLaterStep + 22:
      SwapSingleColumnStep(S, M, In, d);
      break;
    case kFirstLaterStep + 23:
      TabNewRowStep(S, M, In);
      break;
    case kFirstLaterStep + 24:
      DropStep(S, M, In, false);
      break;
    case kFirstLaterStep + 26:
      DropStep(S, M, In, true);
      break;
    case kFirstLaterStep + 27:
      DropStep(S, M, In, false, true);
      break;
    case kFirstLaterStep + 28:
      SummaryDragStep(S, M, In);
      break;
    case kFirstLaterStep + 29:
      OwnHeightZeroSuppressedStep(S, M, In);
      break;
    case kFirstLaterStep + 25:
      TextDropStep(S, M, In);
      break;
    case kFirstLaterStep + 30:
      InsertColumnStep(S, M, In);
      break;
    case kFirstLaterStep + 31:
      RemoveNodeColumnStep(S, M, In);
      break;
    case 34:
      BlankOrAccentedText(g, M, In, d);
      break;
    case 35:  // a caller's filter level on top of narrow-down levels
      M.current.clear();
      if (M.narrowed.empty() || M.filter.active || M.suppress || M.levels >= 5) break;
      {
        const int before = M.levels;
        CallerLevelOn(f, M, In);
        if (M.levels > before) ++M.callerOnTop;
      }
      break;
    case 36:
      NarrowOverConditionStep(S, M, In);
      break;
    case 37:
      SuppressingCallerLevel(f, M, In);
      break;
    case 38:
      ToggleCallerFilter(S, M);
      break;
    case 39:
      SuppressedNodeStep(S, M, In, real);
      break;
    case 40:
      SuppressedGroupStep(S, M, In);
      break;
    case 41:
      SuppressNowStep(S, M);
      break;
    case 42:  // the condition filter with the accent option
      M.current.clear();
      if (M.filter.active || g.FilterActive) break;
      ConditionOn(g, M, In, true);
      break;
    case 43:
      ConditionOverNarrowStep(S, M, In);
      break;
    case 44:
      CallerLevelOffStep(S, M);
      break;
    case 45:
      NarrowAccentStep(S, M, In);
      break;
    case 46:
      RowHeightStep(S, M, In);
      break;
    case 47:
      OwnHeightZeroStep(S, M, In);
      break;
    case 48:
      MoveRowBlockStep(S, M, In, d, n);
      break;
    case 49:
      RemoveNodeStep(S, M, real);
      break;
    default: {  // current cell somewhere
      const int target = std::min(d, shown - 1);
      g.MoveColRow(std::min(1, g.ColCount() - 1), target, true, true);
      // A disabled row may refuse the current cell.
      if (g.Row() == target) M.current = M.TagAtDisplayed(target);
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
  // The disjunct row selection, kept by displayed or by real row; it travels with sorted rows.
  // The first byte's high bit: a grid without a fixed column.
  m.fixedCols = size > 0 && (data[0] & 0x80) != 0 ? 0 : 1;
  // Its next bit: groupings make a summary row after each group.
  m.summaryOnGroup = size > 0 && (data[0] & 0x40) != 0;
  const int mode = in.Next(3);
  m.disjunct = mode > 0;
  m.persistent = mode == 2;
  g.MouseActions()->SetDisjunctRowSelect(m.disjunct);
  g.MouseActions()->SetRowSelectPersistent(m.persistent);
  g.Navigation()->SetMoveRowOnSort(m.disjunct);
  const int rows = 3 + in.Next(10), cols = 3 + in.Next(4);
  g.SetColCount(cols);
  g.SetRowCount(rows);
  g.SetFixedRows(1);
  g.SetFixedCols(m.fixedCols);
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
    CheckCellControls(stage, m);
    CheckProgress(stage);
  }
  // What the next input starts from: no selection mode left behind.
  g.MouseActions()->SetDisjunctRowSelect(false);
  g.MouseActions()->SetRowSelectPersistent(false);
  return 0;
}
