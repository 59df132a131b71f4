// The thin scroll bars of the metro scroll type: a thumb drawn over the grid that pages the grid
// when clicked before or after it and scrolls it while dragged.
#pragma once

#include "platform/gui/controls.h"

class TQvStringGrid;

enum TScrollDirection { sdVertical, sdHorizontal };

class TScrollControl : public TCustomControl {
public:
  explicit TScrollControl(TComponent* AOwner);

  int ScrollWidth() const { return scrollWidth_; }
  void SetScrollWidth(int Value) { scrollWidth_ = Value; }
  TScrollDirection Direction() const { return direction_; }
  void SetDirection(TScrollDirection Value) { direction_ = Value; }

  // Its grid: the parent when that is a string grid, else null (the control does nothing).
  TQvStringGrid* Grid() const;
  // The thumb along the control's length: its start and length.
  int ThumbStart() const;
  int ThumbLength() const;
  // Whether the thumb is drawn: only while not every scrolling row (column) is in view.
  bool ThumbShown() const;
  bool Dragging() const { return dragging_; }

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  void Thumb(int& Start, int& Length) const;
  int scrollWidth_ = 4;
  TScrollDirection direction_ = sdVertical;
  bool dragging_ = false;
  int dragFrom_ = 0;
  int dragFirst_ = 0;
};
