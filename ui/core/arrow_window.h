// The small green arrows that show where a dragged column or row will land: a pop-up panel over
// the grid, cut to an arrow by its window region. Direction 0 points up, 1 down, 2 right, 3 left.
#pragma once

#include "platform/gui/extctrls.h"

#include <array>
#include <cstdint>

class TArrowWindow : public TPanel {
public:
  // Owned by the grid, parented to it, invisible until the grid shows it.
  TArrowWindow(TWinControl* Grid, std::uint8_t Direction);

  std::uint8_t Direction() const { return direction_; }
  const std::array<TPoint, 7>& Shape() const { return shape_; }
  // The arrow's polygon for a direction (0..3; others give direction 0).
  static std::array<TPoint, 7> ArrowShape(std::uint8_t Direction);

protected:
  void Paint() override;

private:
  std::uint8_t direction_;
  std::array<TPoint, 7> shape_;
};
