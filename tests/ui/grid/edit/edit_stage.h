// A string grid with the full in-place editing on a shown form: 5 columns, 6 rows (one fixed
// each), columns 64 wide, rows 22 high, no scroll bars.
#pragma once

#include <memory>

#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/string_grid.h"

struct EditStage {
  std::unique_ptr<TForm> form;
  TQvStringGrid* grid = nullptr;
  explicit EditStage(int Cols = 5, int Rows = 6) {
    RegisterGridEditingWithGrid();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 420, 260);
    grid = new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 400, 240);
    grid->SetScrollBars(ssNone);
    grid->SetColCount(Cols);
    grid->SetRowCount(Rows);
    grid->SetDefaultColWidth(64);
    grid->SetDefaultRowHeight(22);
  }
  void Show() {
    form->Show();
    grid->SetFocus();
    Application->ProcessMessages();
  }
  TGridEditCycle& Cycle() const { return static_cast<TGridEditCycle&>(*grid->Editing()); }
};
