// A grid base on a shown form, counting the contents it paints and the last-row notices.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "ui/grid/base_grid.h"

class CountingBaseGrid : public TBaseGrid {
public:
  using TBaseGrid::KeyDown;
  using TBaseGrid::TBaseGrid;
  std::map<std::pair<int, int>, int> contents;
  int lastRowChanges = 0;
  void DrawCellContent(TCanvas& ACanvas, int ACol, int ARow, const TRect& ARect,
                       TGridDrawState AState) override {
    ++contents[{ACol, ARow}];
    TBaseGrid::DrawCellContent(ACanvas, ACol, ARow, ARect, AState);
  }
  void LastRowChanged() override { ++lastRowChanges; }
};

// Columns 64 wide, rows 24 high, cells abutting (the base draws its lines inside the cells); no
// scroll bars.
struct BaseGridStage {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  CountingBaseGrid* grid;
  explicit BaseGridStage(int Width = 320, int Height = 144) {
    form->SetBounds(0, 0, Width + 20, Height + 20);
    grid = new CountingBaseGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, Width, Height);
    grid->SetDefaultColWidth(64);
    grid->SetDefaultRowHeight(24);
    grid->SetColor(clWhite);
    grid->SetScrollBars(ssNone);
  }
  void Show() {
    form->Show();
    grid->SetFocus();
    Application->ProcessMessages();
  }
};
