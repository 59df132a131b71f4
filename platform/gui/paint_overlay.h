// A picture drawn over a control after the window system painted it (its frame, fields and
// buttons): a layer on top of the control's window, as large as it, that never takes the mouse
// or the focus and calls Paint with a canvas of the control's size on every repaint.
#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/canvas.h"

class TControl;
class QWidget;

class TPaintOverlay {
public:
  TPaintOverlay(TControl* Control, std::function<void(TCanvas& Canvas)> Paint);
  ~TPaintOverlay();
  TPaintOverlay(const TPaintOverlay&) = delete;
  TPaintOverlay& operator=(const TPaintOverlay&) = delete;
  // Paints the layer again.
  void Invalidate();
  QWidget* Widget() const { return widget_; }

private:
  QWidget* widget_ = nullptr;
};
