// A string grid on a shown form for painting tests: columns 64 wide, rows 24 high, white cells,
// one fixed row and column, the standard look, no scroll bars.
#pragma once

#include <cstdlib>
#include <memory>

#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "tests/support/ui_rig.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

struct PaintStage {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TQvStringGrid* grid;
  explicit PaintStage(int Width = 320, int Height = 144) {
    form->SetBounds(0, 0, Width + 20, Height + 20);
    grid = new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetScrollBars(ssNone);
    grid->SetBounds(0, 0, Width, Height);
    grid->SetDefaultColWidth(64);
    grid->SetDefaultRowHeight(24);
    grid->SetColor(clWhite);
    grid->Look = glStandard;
    grid->SetRowCount(6);
    grid->SetColCount(5);
  }
  void Show() {
    form->Show();
    Application->ProcessMessages();
  }
  // The rectangle of a cell on the control (display column).
  TRect Cell(int ACol, int ARow) const { return grid->CellRect(ACol, ARow); }
};

// Pixels within Tolerance of a colour in every channel (text is smoothed, so its pixels only
// come near the font colour).
inline int CountNear(const ControlPicture& P, const TRect& R, TColor Color, int Tolerance = 60) {
  int n = 0;
  auto ch = [](TColor c, int s) { return static_cast<int>((static_cast<std::uint32_t>(c) >> s) & 0xFF); };
  for (int y = std::max(0, R.Top); y < std::min(P.Height(), R.Bottom); ++y)
    for (int x = std::max(0, R.Left); x < std::min(P.Width(), R.Right); ++x) {
      const TColor c = P.Pixel(x, y);
      if (std::abs(ch(c, 0) - ch(Color, 0)) <= Tolerance && std::abs(ch(c, 8) - ch(Color, 8)) <= Tolerance &&
          std::abs(ch(c, 16) - ch(Color, 16)) <= Tolerance)
        ++n;
    }
  return n;
}

// Pixels that differ from a background colour.
inline int CountNot(const ControlPicture& P, const TRect& R, TColor Background) {
  int n = 0;
  for (int y = std::max(0, R.Top); y < std::min(P.Height(), R.Bottom); ++y)
    for (int x = std::max(0, R.Left); x < std::min(P.Width(), R.Right); ++x)
      if (P.Pixel(x, y) != Background) ++n;
  return n;
}
