// Random filter conditions (typed texts with random operations, methods and cell kinds), stacked
// levels, narrow-down sequences and node contractions, mixed in any order, through the string
// grid's data features. With the filters off and the nodes expanded the grid holds its rows again,
// each once and in their order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/offscreen_app.h"
#include "fuzz/support/data_grid_stage.h"
#include "fuzz/support/fuzz_bytes.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/string_grid.h"

namespace {

constexpr std::string_view kChars = "ab AB1290*?<>=!&|;^()\"-.,\t";

// The shared grid stage with four columns.
struct Stage : DataGridStage {
  Stage() { grid->SetColCount(4); }
};

void AddCondition(TQvStringGrid& G, FuzzBytes& In) {
  TFilterData* f = G.Filter()->Add();
  f->SetColumn(In.Next(6) - 1);
  f->SetCondition(In.Text(8, kChars));
  f->Operation = static_cast<TFilterOperation>(In.Next(5));
  f->Method = In.Next(2) ? fmLiteral : fmExpression;
  f->Data = static_cast<TFilterCells>(In.Next(5));
  f->CaseSensitive = In.Next(2) != 0;
  f->RemoveAccented = In.Next(4) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartOffscreenApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Stage stage;
  TQvStringGrid& g = *stage.grid;
  TGridDataFeatures& f = *GridDataFeatures(g);
  FuzzBytes in(data, size);
  const int rows = 2 + in.Next(14);
  g.FilterType = in.Next(3) == 0 ? ftSuppress : ftHide;
  g.SetRowCount(rows);
  g.SetFixedRows(in.Next(2));
  g.FilterNormalCellsOnly = in.Next(2) != 0;
  std::vector<std::string> tags;
  for (int r = 0; r < rows; ++r) {
    tags.push_back("#" + std::to_string(r));
    g.SetCells(0, r, tags.back());
    for (int c = 1; c < 4; ++c) g.SetCells(c, r, in.Text(4, kChars));
  }
  std::string narrow;
  for (int step = 0; step < 40 && in.More(); ++step) {
    switch (in.Next(8)) {
      case 0:
        AddCondition(g, in);
        break;
      case 1:
        f.SetFilterActive(!g.FilterActive);
        break;
      case 2: {
        // Typing, backspace or a pasted text.
        const int kind = in.Next(3);
        if (kind == 0) narrow += in.Text(1, kChars);
        else if (kind == 1 && !narrow.empty()) narrow.pop_back();
        else narrow = in.Text(5, kChars);
        f.NarrowDownFilter(narrow, static_cast<unsigned>(in.Next(4)), in.Next(5) - 1);
        break;
      }
      case 3:
        f.RemoveLastFilter();
        break;
      case 4:
        f.AddNode(g.DisplToRealRow(in.Next(g.RowCount())), in.Next(5));
        break;
      case 5: {
        const int r = in.Next(g.RowCount());
        if (f.IsNodeRow(r)) f.ToggleNode(g.DisplToRealRow(r));
        break;
      }
      case 6:
        f.ExpandAllNodes();
        break;
      case 7:
        f.RemoveAllFilters();
        break;
    }
  }
  f.RemoveAllFilters();
  f.NarrowDownFilter("", 0, -1);
  f.ExpandAllNodes();
  g.UnSuppressAllRows();
  FuzzCheck(g.RowCount() == rows, "every row is back");
  std::vector<std::string> now;
  for (int r = 0; r < rows; ++r) now.push_back(g.GetPlainCell(0, r));
  FuzzCheck(now == tags, "the rows are back in their order");
  f.RemoveAllNodes();
  g.Filter()->Clear();
  return 0;
}
