// A windowed control that scrolls its children: when they reach beyond its client area (and
// AutoScroll is on) it shows a vertical and/or horizontal scroll bar along its right and bottom
// edges, and moving a bar moves the children. The bars report through WM_VSCROLL and WM_HSCROLL
// (scroll_messages.h); the container follows line, page, end and thumb-release moves. A dragged
// thumb (SB_THUMBTRACK) moves nothing unless a derived control follows it.
#pragma once

#include "platform/gui/controls.h"
#include "platform/gui/scroll_messages.h"
#include "platform/gui/scrollbar.h"

class TScrollingWinControl;

// One of the container's two bars: its range is the extent of the children, its position the
// scrolled distance.
class TControlScrollBar {
public:
  TControlScrollBar(TScrollingWinControl& Owner, TScrollBarKind Kind) : owner_(Owner), kind_(Kind) {}
  TScrollBarKind Kind() const { return kind_; }
  // Shown now: the children reach beyond the client area.
  bool Visible() const { return visible_; }
  int Position() const { return position_; }
  // Limited to 0 .. Range − the client extent; moves the children.
  void SetPosition(int Value);
  // The extent of the children (at position 0).
  int Range() const { return range_; }
  // Pixels kept free above and below a control scrolled into view.
  int Margin() const { return margin_; }
  void SetMargin(int Value) { margin_ = Value; }
  // Pixels of one line step.
  int Increment() const { return increment_; }
  void SetIncrement(int Value) { increment_ = Value > 0 ? Value : 1; }
  // The highest position.
  int MaxPosition() const;

private:
  friend class TScrollingWinControl;
  TScrollingWinControl& owner_;
  TScrollBarKind kind_;
  bool visible_ = false;
  int position_ = 0;
  int range_ = 0;
  int margin_ = 0;
  int increment_ = 8;
};

class TScrollingWinControl : public TWinControl {
public:
  explicit TScrollingWinControl(TComponent* AOwner);
  ~TScrollingWinControl() override;

  TControlScrollBar& VertScrollBar() { return vert_; }
  const TControlScrollBar& VertScrollBar() const { return vert_; }
  TControlScrollBar& HorzScrollBar() { return horz_; }
  const TControlScrollBar& HorzScrollBar() const { return horz_; }
  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool Value);
  // The client area less the shown bars.
  int ClientWidth() const override;
  int ClientHeight() const override;
  // Measures the children again and shows, hides and limits the bars (call after a child changed
  // its size).
  void UpdateScrollBars();
  // The bar controls (for tests and the window system): null until made.
  TScrollBar* VertScrollBarControl() const { return vertBar_; }
  TScrollBar* HorzScrollBarControl() const { return horzBar_; }
  // Width of a vertical bar and height of a horizontal one.
  static int ScrollBarExtent();

protected:
  void WndProc(TMessage& Message) override;
  void Resize() override;
  // WM_VSCROLL and WM_HSCROLL: line, page, top, bottom and thumb-release moves.
  virtual void ScrollMessage(TControlScrollBar& Bar, int Code, int ThumbPos);

private:
  friend class TControlScrollBar;
  bool IsBar(const TControl* C) const { return C == vertBar_ || C == horzBar_; }
  void MoveChildren(int DeltaX, int DeltaY);
  void PlaceBars();
  void SyncBar(TControlScrollBar& Bar);
  TControlScrollBar vert_;
  TControlScrollBar horz_;
  TScrollBar* vertBar_ = nullptr;
  TScrollBar* horzBar_ = nullptr;
  bool autoScroll_ = true;
  bool updating_ = false;
  bool relaying_ = false;
  int relayedThumb_ = 0;
};
