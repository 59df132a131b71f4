// Random operations on an offscreen grid base: counts, sizes, moves, deletes, exchanges,
// selection by keys, mouse and scroll messages, merges and splits, texts and property objects.
// After every step the current cell lies inside the scrollable cells, the top row and left column
// are clamped, and every text and property object sits where a plain model of the same steps
// says it should.
#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_bytes.h"
#include "ui/grid/base_grid.h"

namespace {

// Each input gets a fresh grid and a model of it, then up to 200 steps, each followed by a full
// comparison of the two. Changes reach the model in two ways. Counts, exchanges, texts, tags,
// merges and splits are applied beside the grid call, while row and column moves arrive only
// through the grid's notices, so a step must not apply a move itself. Scrolling and changes of the
// current cell leave the model alone.
int lastOp = -1;

struct Cell {
  std::string text;
  std::intptr_t tag = -1;  // -1: no property object; else the CellObject it carries
};
using Model = std::vector<std::vector<Cell>>;  // [row][col]

// The do-while makes the macro a single statement, so it can stand behind an if. The step number
// printed is the case label of the last operation, not its position in the run.
#define Check(Ok)                                                     \
  do {                                                                \
    if (!(Ok)) {                                                      \
      std::fprintf(stderr, "invariant broken at line %d after step %d: %s\n", __LINE__, lastOp, #Ok); \
      std::abort();                                                   \
    }                                                                 \
  } while (false)

// Cuts or adds at the end only; added cells have an empty text and no property object.
void Resize(Model& M, int Cols, int Rows) {
  M.resize(static_cast<std::size_t>(Rows));
  for (auto& row : M) row.resize(static_cast<std::size_t>(Cols));
}

// To is the index after the entry has been taken out: moving 0 to 2 in A B C D gives B C A D. V is
// the whole model for rows and a single row for columns. Both indexes must lie inside Items.
template <class V>
void MoveEntry(V& Items, int From, int To) {
  auto v = std::move(Items[static_cast<std::size_t>(From)]);
  Items.erase(Items.begin() + From);
  Items.insert(Items.begin() + To, std::move(v));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Must come before the application object, which picks its platform plugin while it is
  // constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes in(data, size);
  // A grid without a form: the steps need no window around it.
  auto grid = std::make_unique<TBaseGrid>(nullptr);
  TBaseGrid* g = grid.get();
  g->SetBounds(0, 0, 280, 180);
  g->SetOptions(g->Options() | goRangeSelect | goColSizing | goRowSizing | goColMoving | goRowMoving);
  Model m;
  Resize(m, g->ColCount(), g->RowCount());
  // Moves reach the model through the grid's notices: keys, mouse drags and deletes move too.
  g->OnRowMoved = [&m](TObject*, int From, int To) { MoveEntry(m, From, To); };
  g->OnColumnMoved = [&m](TObject*, int From, int To) {
    for (auto& row : m) MoveEntry(row, From, To);
  };
  // Starts at 1 because 0 in the model stands for a property object whose value is not compared.
  std::intptr_t nextTag = 1;
  for (int step = 0; step < 200 && in.More(); ++step) {
    // Taken before the step: they bound its random indexes and serve as the old counts when the
    // model is resized.
    const int cols = g->ColCount(), rows = g->RowCount();
    const int op = in.Next(18);
    lastOp = op;
    switch (op) {
      case 0: {
        const int n = 1 + in.Next(30);
        g->SetColCount(n);
        Resize(m, n, rows);
        break;
      }
      case 1: {
        // The new count may be no larger than the fixed rows; the checks below then require the
        // grid to have lowered those too.
        const int n = 1 + in.Next(120);
        g->SetRowCount(n);
        Resize(m, cols, n);
        break;
      }
      case 2:
        // A refused count needs no undoing here, since the model does not record fixed rows or
        // columns.
        try {
          g->SetFixedRows(in.Next(4));
        } catch (const EInvalidGridOperation&) {
        }
        break;
      case 3:
        try {
          g->SetFixedCols(in.Next(4));
        } catch (const EInvalidGridOperation&) {
        }
        break;
      case 4: g->SetColWidths(in.Next(cols), in.Next(4) == 0 ? 0 : in.Next(90)); break;
      case 5: g->SetRowHeights(in.Next(rows), in.Next(4) == 0 ? 0 : in.Next(50)); break;
      case 6: {
        g->MoveRow(in.Next(rows), in.Next(rows));
        break;
      }
      case 7: {
        g->MoveColumn(in.Next(cols), in.Next(cols));
        break;
      }
      case 8: {
        if (rows < 2) break;
        g->DeleteRow(in.Next(rows));
        // Cutting the last row is right only because the delete has already moved the doomed row
        // to the end through OnRowMoved. Deleting row 1 of 5 moves it to 4, then the model shrinks
        // to 4 rows.
        Resize(m, cols, rows - 1);
        break;
      }
      case 9: {
        const int a = in.Next(rows), b = in.Next(rows);
        g->ExchangeRows(a, b);
        std::swap(m[static_cast<std::size_t>(a)], m[static_cast<std::size_t>(b)]);
        break;
      }
      case 10: {
        const int c = in.Next(cols), r = in.Next(rows);
        // The step number makes each text unique within the run, so a misplaced cell cannot pass
        // for another.
        const std::string text = "t" + std::to_string(step);
        g->SetPlainCell(c, r, text);
        m[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].text = text;
        break;
      }
      case 11: {
        const int c = in.Next(cols), r = in.Next(rows);
        g->GetCellProperties(c, r)->CellObject = nextTag;
        m[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].tag = nextTag++;
        break;
      }
      case 12: {
        const int c = in.Next(cols), r = in.Next(rows), w = 1 + in.Next(3), h = 1 + in.Next(3);
        g->MergeCells(c, r, w, h);
        // The block is clipped at the grid's edges: in 5 columns, c = 4 with w = 3 covers column 4
        // alone. Cells that already have an object keep their tag.
        for (int y = r; y < std::min(rows, r + h); ++y)
          for (int x = c; x < std::min(cols, c + w); ++x)
            if (m[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)].tag < 0)
              m[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)].tag = 0;
        break;
      }
      case 13: {
        const int c = in.Next(cols), r = in.Next(rows);
        // Asked before the split, because afterwards the object would exist either way.
        if (g->GetExistingCellProperties(c, r) == nullptr) {
          // The split makes a property object for the cell it is given.
          m[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].tag = 0;
        }
        g->SplitCells(c, r);
        break;
      }
      case 14: {
        static const std::uint16_t keys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_NEXT, VK_PRIOR, VK_HOME, VK_END};
        g->Perform(WM_KEYDOWN, keys[in.Next(8)], 0);
        break;
      }
      case 15: {
        const UINT msgs[] = {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_CANCELMODE};
        // The x goes in the low word and y in the high word: 100, 50 packs to 50 * 65536 + 100 =
        // 3276900. Points may lie outside the 280 by 180 grid, and the messages come in any order,
        // such as a release without a press.
        const LPARAM pos = (in.Next(300) & 0xFFFF) | (static_cast<LPARAM>(in.Next(200)) << 16);
        g->Perform(msgs[in.Next(4)], in.Next(2) ? ssShift : 0, pos);
        break;
      }
      case 16: g->Perform(WM_VSCROLL, MakeScrollWParam(in.Next(9), in.Next(128))); break;
      case 17: g->MoveColRow(in.Next(cols), in.Next(rows), in.Next(2) == 0, in.Next(2) == 0); break;
    }
    // While bytes remain, a drag stays open so that other operations run in the middle of it; it
    // is cancelled only once the input is used up.
    if (g->GridState() != gsNormal && !in.More()) g->Perform(WM_CANCELMODE);

    // Invariants.
    Check(g->FixedRows() < g->RowCount() && g->FixedCols() < g->ColCount());
    Check(g->Col() >= g->FixedCols() && g->Col() < g->ColCount());
    Check(g->Row() >= g->FixedRows() && g->Row() < g->RowCount());
    const int top = g->TopRow(), left = g->LeftCol();
    Check(top >= g->FixedRows() && top < g->RowCount());
    Check(left >= g->FixedCols() && left < g->ColCount());
    // Goes far past the end and back: the setter has to cope with the excess, and the old top row
    // must be reachable again, which also leaves the view unchanged for the next step.
    g->SetTopRow(top + 1000000);
    g->SetTopRow(top);
    Check(g->TopRow() == top);
    // Has to hold before the loops below index the model by the grid's rows.
    Check(static_cast<int>(m.size()) == g->RowCount());
    for (int r = 0; r < g->RowCount(); ++r) {
      for (int c = 0; c < g->ColCount(); ++c) {
        const Cell& want = m[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        Check(g->GetPlainCell(c, r) == want.text);
        const TCellProperties* p = g->GetExistingCellProperties(c, r);
        Check((p != nullptr) == (want.tag >= 0));
        // With tag 0 only the presence of the object is known, so its value is not compared.
        if (p && want.tag > 0) Check(p->CellObject == want.tag);
      }
    }
  }
  return 0;
}
