// A string grid with the data features on an offscreen form, made once per fuzz target and kept
// to the end of the process.
#pragma once

#include <memory>

#include "platform/gui/forms.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/string_grid.h"

struct DataGridStage {
  std::unique_ptr<TForm> form;
  TQvStringGrid* grid = nullptr;
  DataGridStage() {
    RegisterGridDataWithGrid();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    grid = new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 280, 180);
  }
  TGridDataFeatures& Data() const { return *GridDataFeatures(*grid); }
};
