// What the widget bridge asks of the control a Qt widget carries: the widget passes its paint,
// mouse, hint, focus and geometry events through these calls and asks the liveness token before
// each of them. TControl implements it; the bridge knows controls only through it.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/graphics.h"
#include "platform/gui/qt/input_codes.h"

class QWidget;

// A hint as the bridge shows it: the text, where the hint window's top left corner goes (screen
// coordinates) and the rectangle of the client area the mouse may move in while it stays.
struct TBridgeHint {
  std::string Text;
  TPoint Pos;
  TRect CursorRect;
  // The control showed the hint in a window of its own kind: the bridge shows nothing.
  bool Shown = false;
};

class TBridgedControl {
public:
  // True until the control's destruction begins.
  virtual std::shared_ptr<const bool> LivenessToken() const = 0;
  // The widget that carries the control.
  virtual QWidget* Widget() const = 0;
  // Whether the control paints its widget itself (false: the Qt widget paints and takes the
  // mouse as usual, the control only hears of it).
  virtual bool CustomPainted() const = 0;
  virtual void DispatchPaint(void* QtPainter) = 0;
  virtual void DispatchMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, bool Double) = 0;
  virtual void DispatchMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) = 0;
  virtual void DispatchMouseMove(TShiftState Shift, int X, int Y) = 0;
  // The pointer moves over the control: it chooses its cursor (sent before the move).
  virtual void DispatchSetCursor() = 0;
  virtual void DispatchMouseEnter() = 0;
  virtual void DispatchMouseLeave() = 0;
  // A context-menu request at a screen point; false when the control has no menu to show.
  virtual bool DispatchContextMenu(int ScreenX, int ScreenY) = 0;
  // The hint at a point of the client area; false: no hint shows.
  virtual bool DispatchHint(TPoint ClientPos, TBridgeHint& Hint) = 0;
  // The widget took or lost the keyboard focus (FocusStaysInProgram: another widget of the
  // program has it now).
  virtual void DispatchFocusIn() = 0;
  virtual void DispatchFocusOut(bool FocusStaysInProgram) = 0;
  virtual void DispatchResize(int W, int H) = 0;
  virtual void DispatchMove(int X, int Y) = 0;
  // The widget came on the screen or left it (itself or a window or page it lies on shown or
  // hidden).
  virtual void DispatchShowing(bool Shown) = 0;

protected:
  ~TBridgedControl() = default;
};
