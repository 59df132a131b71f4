// The scroll bar control: a position between Min and Max moved by the arrows (SmallChange), the
// track (LargeChange) and the thumb, horizontal or vertical. OnScroll tells each move with its
// kind; OnChange follows every change of the position, by the user or by the program.
#pragma once

#include <functional>

#include "platform/gui/controls.h"

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

class TScrollBar : public TWinControl {
public:
  explicit TScrollBar(TComponent* AOwner);

  TScrollBarKind Kind() const { return kind_; }
  void SetKind(TScrollBarKind Value);
  int Min() const { return min_; }
  int Max() const { return max_; }
  // Max below Min is refused (nothing changes).
  void SetParams(int APosition, int AMin, int AMax);
  void SetMin(int Value) { SetParams(position_, Value, max_); }
  void SetMax(int Value) { SetParams(position_, min_, Value); }
  int Position() const { return position_; }
  // Limited to Min..Max.
  void SetPosition(int Value) { SetParams(Value, min_, max_); }
  int SmallChange() const { return smallChange_; }
  void SetSmallChange(int Value);
  int LargeChange() const { return largeChange_; }
  void SetLargeChange(int Value);
  int PageSize() const { return pageSize_; }
  void SetPageSize(int Value);
  bool CustomPainted() const override { return false; }

  TNotifyEvent OnChange;
  TScrollEvent OnScroll;

  // --- platform internals: the user moved the bar (OnScroll may change the new position).
  void UserScroll(TScrollCode Code, int Pos);

private:
  TScrollBarKind kind_ = sbHorizontal;
  int min_ = 0, max_ = 100, position_ = 0;
  int smallChange_ = 1, largeChange_ = 1, pageSize_ = 0;
  bool syncing_ = false;
};
