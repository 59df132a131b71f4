// A string grid with the data features registered, on a shown form, filled with texts that name
// their row ("r3") in column 1 and their cell in the others.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "ui/core/control_list.h"
#include "ui/grid/base_grid.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/string_grid.h"

struct DataGrid {
  explicit DataGrid(int Rows = 10, int Cols = 5) {
    RegisterGridDataWithGrid();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 500, 400);
    grid = new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 480, 380);
    grid->SetColCount(Cols);
    grid->SetRowCount(Rows);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c)
        grid->SetCells(c, r, c == 1 ? "r" + std::to_string(r) : std::to_string(c) + "," + std::to_string(r));
    features = GridDataFeatures(*grid);
  }
  TQvStringGrid& g() { return *grid; }
  TGridDataFeatures& data() { return *features; }
  // Edits placed in the cells of column ACol in the given rows, listed as the grid's cell controls.
  std::vector<TEdit*> PlaceEdits(int ACol, std::initializer_list<int> Rows) {
    std::vector<TEdit*> edits;
    for (const int row : Rows) {
      auto* edit = new TEdit(form.get());
      edit->SetParent(grid);
      grid->CellControls()->AddControl(ACol, row, edit);
      edits.push_back(edit);
    }
    return edits;
  }
  // The row names of column 1, top to bottom.
  std::vector<std::string> Names() {
    std::vector<std::string> v;
    for (int r = 0; r < grid->RowCount(); ++r) v.push_back(grid->GetPlainCell(1, r));
    return v;
  }
  std::unique_ptr<TForm> form;
  TQvStringGrid* grid = nullptr;  // owned by the form
  TGridDataFeatures* features = nullptr;
};
