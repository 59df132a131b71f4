// Searches and grouping over a string grid with the data features. Random texts (numbers shown
// through a float format, accents, tags, empty cells), fixed rows, columns and footers, nodes
// nested and folded; then, in any order:
// - a search with a random flag combination, checked against a plain scan of its range: the
//   first match, find-next and find-previous from every match (each gives the neighbouring match
//   in scan order, none past either end) and the count of FindFirstAndCount; the same search
//   moving the focus;
// - the search footer's edit with ShowResults and random settings, and its find-next and
//   find-previous buttons, continued or not at the end;
// - grouping by a column, sub-groups added and removed, ungrouping, folding and opening nodes.
// A search that tests more cells than its range holds (twice for a footer step that starts
// over) is reported as one that does not end. A sub-group level removed again gives the grouped
// rows back; ungrouping without a sub-group level in between gives every row back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_bytes.h"
#include "fuzz/support/offscreen_app.h"
#include "platform/gui/forms.h"
#include "ui/controls/check_box.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/search_panel.h"
#include "ui/grid/string_grid.h"

namespace {

// Cell and search texts: numbers, tags, accents, quotes, or a few characters of them.
std::string SomeText(FuzzBytes& In, int MaxLen) {
  static const char* const kWhole[] = {"7000", "ab", "<b>a</b>b", "\xE4\x62", ""};
  if (In.Next(4) == 0) return kWhole[In.Next(5)];
  return In.Text(MaxLen, "abAB 7,0.<>/\"\xE4\xC4-");
}

// Counts the cells a search tests (the progress call before each) and stops a search that runs
// past its limit.
class TCountingGrid : public TQvStringGrid {
public:
  using TQvStringGrid::TQvStringGrid;
  void OperationProgress(int Kind, int Value) override {
    TQvStringGrid::OperationProgress(Kind, Value);
    if (Kind == 6 && limit >= 0) FuzzCheck(++tested <= limit, "a search tested more cells than its range holds");
  }
  void Limit(long Cells) {
    tested = 0;
    limit = Cells;
  }
  void NoLimit() { limit = -1; }

private:
  long tested = 0, limit = -1;
};

constexpr unsigned kMatchCase = 0x1, kByRows = 0x8, kMatchStart = 0x10, kCurrentColumn = 0x40, kFixedCells = 0x80,
                   kFocus = 0x100, kStripHTML = 0x200, kBackwards = 0x400, kHiddenRows = 0x8000,
                   kNoAccents = 0x10000;

// The cells a search with these flags runs over, as the find flags define them.
struct Range {
  int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
  long Cells() const { return c1 < c0 || r1 < r0 ? 0 : static_cast<long>(c1 - c0 + 1) * (r1 - r0 + 1); }
};

Range RangeOf(TQvStringGrid& G, unsigned Flags) {
  Range r;
  if (G.ColCount() <= G.FixedCols() || G.GetRowCountWithHidden() <= G.FixedRows()) return r;
  r.c0 = G.FixedCols();
  r.c1 = G.ColCount() - G.FixedRightCols() - 1;
  r.r0 = G.FixedRows();
  r.r1 = G.RowCount() - G.FixedFooters() - 1;
  if (Flags & kFixedCells) {
    r.c0 = r.r0 = 0;
    r.c1 = G.ColCount() - 1;
    r.r1 = G.RowCount() - 1;
  }
  if (Flags & kHiddenRows) r.r1 += G.HiddenRowCount();
  if (Flags & kCurrentColumn) r.c0 = r.c1 = G.Col();
  return r;
}

struct Cell {
  int c, r;
  bool operator==(const Cell&) const = default;
};

unsigned RandomFlags(FuzzBytes& In) {
  static const unsigned kBits[] = {kMatchCase, kByRows,    kMatchStart, kCurrentColumn, kFixedCells,
                                   kStripHTML, kBackwards, kHiddenRows, kNoAccents};
  unsigned flags = 0;
  const int pick = In.Next(256) | In.Next(2) << 8;
  for (int i = 0; i < 9; ++i)
    if (pick & (1 << i)) flags |= kBits[i];
  return flags;
}

// One search checked against a plain scan of its range.
void SearchAndCompare(TCountingGrid& G, TGridDataFeatures& F, FuzzBytes& In) {
  const std::string text = SomeText(In, 3);
  const unsigned flags = RandomFlags(In);
  const Range range = RangeOf(G, flags);
  const long limit = range.Cells() + 2;
  int col = -1, row = -1, count = -1;
  G.Limit(limit);
  const bool any = F.FindFirstAndCount(text, flags, col, row, count);
  // The stored text and flags now test single cells; the plain scan in the flags' order.
  std::vector<Cell> matches;
  const bool byRows = flags & kByRows, back = flags & kBackwards;
  const int outerLo = byRows ? range.r0 : range.c0, outerHi = byRows ? range.r1 : range.c1;
  const int innerLo = byRows ? range.c0 : range.r0, innerHi = byRows ? range.c1 : range.r1;
  for (int o = back ? outerHi : outerLo; back ? o >= outerLo : o <= outerHi; o += back ? -1 : 1)
    for (int i = back ? innerHi : innerLo; back ? i >= innerLo : i <= innerHi; i += back ? -1 : 1) {
      const Cell cell = byRows ? Cell{i, o} : Cell{o, i};
      if (byRows && G.IsIgnoredColumn(G.DisplToRealCol(cell.c))) continue;
      if (F.MatchCell(cell.c, cell.r)) matches.push_back(cell);
    }
  FuzzCheck(any == !matches.empty(), "FindFirstAndCount finds a match exactly when the range holds one");
  FuzzCheck(count == static_cast<int>(matches.size()), "FindFirstAndCount counts every match once");
  if (any) FuzzCheck(Cell{col, row} == matches.front(), "the first match comes first in scan order");
  // Find-next and find-previous from every match: the neighbouring match, none past either end.
  for (std::size_t k = 0; k < matches.size() && k < 24; ++k) {
    for (const bool forward : {true, false}) {
      G.Limit(limit);
      const bool found = F.FindCell(matches[k].c, matches[k].r, text, col, row, forward ? flags : flags ^ kBackwards);
      const bool expected = forward ? k + 1 < matches.size() : k > 0;
      FuzzCheck(found == expected, forward ? "find-next ends after the last match and only there"
                                       : "find-previous ends before the first match and only there");
      if (found) {
        const Cell want = forward ? matches[k + 1] : matches[k - 1];
        FuzzCheck(Cell{col, row} == want, "find-next and find-previous give the neighbouring match");
      }
    }
  }
  // A chain of find-next steps ends after the matches.
  G.Limit(limit);
  int steps = 0;
  if (F.FindCell(-1, -1, text, col, row, flags)) {
    ++steps;
    while (F.FindNextCell(col, row)) {
      ++steps;
      FuzzCheck(steps <= static_cast<int>(matches.size()), "find-next never starts over");
      G.Limit(limit);
    }
  }
  FuzzCheck(steps == static_cast<int>(matches.size()), "find-next reaches every match");
  // The same search moving the focus (which may open nodes around a hidden match).
  if (In.Next(3) == 0) {
    G.Limit(limit);
    F.FindFirstAndCount(text, flags | kFocus, col, row, count);
  }
  G.NoLimit();
}

// The search footer, typed into and stepped with its buttons.
void FooterSearch(TCountingGrid& G, TGridDataFeatures& F, FuzzBytes& In) {
  TSearchFooter& footer = *G.SearchFooter();
  TSearchPanel& panel = *G.SearchPanel();
  footer.SetShowResults(In.Next(4) != 0);
  footer.SetSearchColumn(In.Next(G.ColCount() + 2) - 1);
  footer.SetSearchFromFocusCell(In.Next(2) != 0);
  footer.SetSearchDirection(In.Next(2) ? sdLeftRight : sdTopBottom);
  footer.SetSearchMatchStart(In.Next(3) == 0);
  footer.SetSearchActiveColumnOnly(In.Next(4) == 0);
  footer.SetSearchFixedCells(In.Next(4) == 0);
  footer.SetSearchHiddenRows(In.Next(2) != 0);
  footer.SetIgnoreHTML(In.Next(2) != 0);
  footer.SetIgnoreAccents(In.Next(2) != 0);
  panel.MatchCaseCheck()->SetChecked(In.Next(3) == 0);
  const bool continueAtEnd = In.Next(3) != 0;
  G.OnSearchFooterSearchEnd = [continueAtEnd](TObject*, bool& Continue) { Continue = continueAtEnd; };
  const long cells = static_cast<long>(G.ColCount()) * (G.RowCount() + G.HiddenRowCount());
  G.Limit(2 * (cells + 2));
  panel.EditControl()->SetText(SomeText(In, 3));
  G.Limit(2 * (cells + 2));
  F.SearchFooterEditChange(&panel);
  const int steps = In.Next(8);
  for (int i = 0; i < steps; ++i) {
    G.Limit(2 * (cells + 2));
    if (In.Next(3) == 0) F.SearchFooterFindPrevious(&panel);
    else F.SearchFooterFindNext(&panel);
  }
  G.NoLimit();
  G.OnSearchFooterSearchEnd = nullptr;
}

using Rows = std::vector<std::vector<std::string>>;

// The texts of the rows from Top to the footers, in order; summary rows left out.
Rows RowTexts(TQvStringGrid& G, TGridDataFeatures& F) {
  Rows rows;
  for (int r = G.FixedRows(); r < G.RowCount() - G.FixedFooters(); ++r) {
    if (F.IsSummaryRow(r)) continue;
    std::vector<std::string> row{F.IsNodeRow(r) ? "node" : "row"};
    for (int c = 0; c < G.ColCount(); ++c) row.push_back(G.GetPlainCell(c, r));
    rows.push_back(std::move(row));
  }
  return rows;
}

Rows Sorted(Rows R) {
  std::sort(R.begin(), R.end());
  return R;
}

// The grouping state the model follows.
struct Grouping {
  bool grouped = false;
  int subColumn = -1;      // the sub-group level open, -1 none
  bool checkable = false;  // no sub-group level since Group: ungrouping gives every row back
  Rows before;             // the rows before grouping, sorted
  Rows groupedRows;        // the grouped rows before the sub-group level, in order
};

void GroupStep(TCountingGrid& G, TGridDataFeatures& F, FuzzBytes& In, Grouping& M) {
  switch (In.Next(6)) {
    case 0: {
      if (M.grouped) break;
      F.RemoveAllNodes();
      // Rows a node in the fixed rows or around the footer keeps hidden are not in the picture.
      const bool hidden = G.HiddenRowCount() > 0;
      M.before = Sorted(RowTexts(G, F));
      const int col = In.Next(G.ColCount());
      F.Group(col);
      M.grouped = F.IsGrouped();
      // The group values stand in the header rows' column 1 (2 when grouping by 1) while the
      // column is out, and the nodes in column 0: only a grid that keeps both can give its rows
      // back.
      M.checkable = M.grouped && col >= 1 && G.ColCount() >= 2 && !hidden;
      M.subColumn = -1;
      break;
    }
    case 1: {
      if (!M.grouped || M.subColumn >= 0) break;
      const int col = G.FixedCols() + In.Next(std::max(1, G.ColCount() - G.FixedCols() - 1));
      if (col + 1 >= G.ColCount()) break;
      F.ExpandAllNodes();
      M.groupedRows = RowTexts(G, F);
      F.SubGroupByColumn(col);
      M.subColumn = col;
      M.checkable = false;
      break;
    }
    case 2: {
      if (M.subColumn < 0) break;
      F.RemoveGroupLevel(M.subColumn);
      M.subColumn = -1;
      FuzzCheck(RowTexts(G, F) == M.groupedRows, "removing the sub-group level gives the grouped rows back");
      break;
    }
    case 3: {
      if (!M.grouped) break;
      F.UnGroup();
      if (M.checkable) FuzzCheck(Sorted(RowTexts(G, F)) == M.before, "ungrouping gives every row back");
      M = Grouping{};
      break;
    }
    case 4: {
      const int r = In.Next(G.RowCount());
      if (F.IsNodeRow(r)) F.ToggleNode(G.DisplToRealRow(r));
      break;
    }
    default:
      F.ExpandAllNodes();
      break;
  }
}

void Fill(TCountingGrid& G, TGridDataFeatures& F, FuzzBytes& In) {
  const int cols = 2 + In.Next(4), rows = 2 + In.Next(11);
  G.SetColCount(cols);
  G.SetRowCount(rows);
  G.SetFixedCols(In.Next(2));
  G.SetFixedRows(In.Next(3) % std::max(1, rows - 1));
  G.SetFixedFooters(In.Next(4) == 0 ? 1 : 0);
  G.SetFixedRightCols(In.Next(4) == 0 ? 1 : 0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) G.SetCells(c, r, SomeText(In, 3));
  G.Grouping()->SetSummary(In.Next(3) == 0);
  if (In.Next(3) == 0)
    G.OnGetFloatFormat = [](TObject*, int, int, bool& IsFloat, std::string& Format) {
      IsFloat = true;
      Format = "%.0n";
    };
  // Nested nodes, some folded.
  const int nodes = In.Next(4);
  for (int i = 0; i < nodes; ++i) F.AddNode(G.DisplToRealRow(In.Next(G.RowCount())), 1 + In.Next(5));
  for (int i = 0; i < nodes; ++i) {
    const int r = In.Next(G.RowCount());
    if (F.IsNodeRow(r)) F.ToggleNode(G.DisplToRealRow(r));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartOffscreenApplication(argc, argv);
  RegisterGridDataWithGrid();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 600) return 0;
  // Each input gets a grid of its own: nothing a search or a grouping kept reaches the next.
  static TForm* form = [] {
    auto* f = new TForm(nullptr);
    f->SetBounds(0, 0, 300, 200);
    return f;
  }();
  auto* grid = new TCountingGrid(form);
  grid->SetParent(form);
  grid->SetBounds(0, 0, 280, 180);
  grid->SearchFooter()->SetVisible(true);
  TGridDataFeatures& f = *GridDataFeatures(*grid);
  FuzzBytes in(data, size);
  Fill(*grid, f, in);
  Grouping model;
  for (int step = 0; step < 24 && in.More(); ++step) {
    switch (in.Next(4)) {
      case 0:
      case 1:
        SearchAndCompare(*grid, f, in);
        break;
      case 2:
        FooterSearch(*grid, f, in);
        break;
      default:
        GroupStep(*grid, f, in, model);
        break;
    }
    FuzzCheck(grid->Row() >= 0 && grid->Row() < grid->RowCount() && grid->Col() >= 0 && grid->Col() < grid->ColCount(),
          "the current cell lies inside the grid");
  }
  delete grid;
  return 0;
}
