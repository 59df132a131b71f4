/*
 * Makes a lime pop-up panel whose window is clipped to a seven-point arrow, so painting needs only
 * a plain fill of the client rectangle.
 */
#include "ui/core/arrow_window.h"

#include "platform/gui/window_region.h"

std::array<TPoint, 7> TArrowWindow::ArrowShape(std::uint8_t Direction) {
  switch (Direction) {
    case 1: return {{{3, 0}, {7, 0}, {7, 4}, {9, 4}, {5, 8}, {1, 4}, {3, 4}}};
    case 2: return {{{0, 3}, {0, 7}, {4, 7}, {4, 10}, {8, 5}, {4, 0}, {4, 3}}};
    case 3: return {{{0, 5}, {4, 10}, {4, 7}, {8, 7}, {8, 3}, {4, 3}, {4, 0}}};
    default: return {{{5, 0}, {10, 5}, {7, 5}, {7, 9}, {3, 9}, {3, 5}, {0, 5}}};
  }
}

TArrowWindow::TArrowWindow(TWinControl* Grid, std::uint8_t Direction)
    : TPanel(Grid), direction_(Direction), shape_(ArrowShape(Direction)) {
  SetColor(clLime);
  SetBevelOuter(bvNone);
  SetVisible(false);
  SetParent(Grid);
  MakePopupWindow(this);
  // The region takes its points from shape_, which the initialiser list has already filled. For
  // direction 1 the tip is (5, 8), below a shaft starting at y 0.
  SetWindowPolygonRegion(this, shape_.data(), static_cast<int>(shape_.size()), true);
}

void TArrowWindow::Paint() {
  TCanvas& c = Canvas();
  c.Brush().SetColor(Color());
  c.Pen().SetColor(Color());
  c.FillRect(ClientRect());
}
