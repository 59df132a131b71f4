/*
 * Scrolls by moving the child controls themselves, so a child's Left and Top hold its place less
 * the scrolled distance. A bar's move goes out as a scroll message to the container, comes back
 * through WndProc to ScrollMessage and ends in TControlScrollBar::SetPosition, which shifts the
 * children and updates the bar. UpdateScrollBars measures the children, decides which bars show
 * and pulls positions back into range. The bars are children too, so measuring and moving must
 * skip them.
 */
#include "platform/gui/scrolling_control.h"

#include <algorithm>

#include "platform/gui/combobox.h"

namespace {

int ScrollCodeOf(TScrollCode Code) {
  switch (Code) {
    case scLineUp: return SB_LINEUP;
    case scLineDown: return SB_LINEDOWN;
    case scPageUp: return SB_PAGEUP;
    case scPageDown: return SB_PAGEDOWN;
    case scPosition: return SB_THUMBPOSITION;
    case scTrack: return SB_THUMBTRACK;
    case scTop: return SB_TOP;
    case scBottom: return SB_BOTTOM;
    default: return SB_ENDSCROLL;
  }
}

}  // namespace

int TControlScrollBar::MaxPosition() const {
  const int client = kind_ == sbVertical ? owner_.ClientHeight() : owner_.ClientWidth();
  return std::max(0, range_ - client);
}

// Children move against the position: from 0 to 30 they go up or left by 30. An unchanged position
// returns early, so the children are shifted only by real differences.
void TControlScrollBar::SetPosition(int Value) {
  const int next = std::clamp(Value, 0, MaxPosition());
  if (next == position_) return;
  const int delta = next - position_;
  position_ = next;
  if (kind_ == sbVertical) owner_.MoveChildren(0, -delta);
  else owner_.MoveChildren(-delta, 0);
  owner_.SyncBar(*this);
}

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner)
    : TWinControl(AOwner), vert_(*this, sbVertical), horz_(*this, sbHorizontal) {
  // The bar starts hidden, and UpdateScrollBars decides when it shows. The member pointers stay
  // null until makeBar returns, which PlaceBars and SyncBar allow for.
  auto makeBar = [this](TControlScrollBar& Bar) {
    auto* bar = new TScrollBar(this);
    bar->SetKind(Bar.Kind());
    bar->SetTabStop(false);
    bar->SetVisible(false);
    bar->SetParent(this);
    const UINT message = Bar.Kind() == sbVertical ? WM_VSCROLL : WM_HSCROLL;
    bar->OnScroll = [this, &Bar, message](TObject*, TScrollCode Code, int& Pos) {
      // The thumb position travels beside the message: its high word holds only 16 bits.
      relayedThumb_ = Pos;
      relaying_ = true;
      Perform(message, MakeScrollWParam(ScrollCodeOf(Code), Pos), 0);
      relaying_ = false;
      // The bar takes over the container's own position, so a move that was limited or ignored
      // also shows that way on the bar.
      Pos = Bar.Position();
    };
    return bar;
  };
  vertBar_ = makeBar(vert_);
  horzBar_ = makeBar(horz_);
}

TScrollingWinControl::~TScrollingWinControl() = default;

int TScrollingWinControl::ScrollBarExtent() { return VerticalScrollBarWidth(); }

void TScrollingWinControl::SetAutoScroll(bool Value) {
  if (autoScroll_ == Value) return;
  autoScroll_ = Value;
  UpdateScrollBars();
}

int TScrollingWinControl::ClientWidth() const {
  return std::max(0, Width() - (vert_.visible_ ? ScrollBarExtent() : 0));
}

int TScrollingWinControl::ClientHeight() const {
  return std::max(0, Height() - (horz_.visible_ ? ScrollBarExtent() : 0));
}

void TScrollingWinControl::MoveChildren(int DeltaX, int DeltaY) {
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (IsBar(c)) continue;
    c->SetBounds(c->Left() + DeltaX, c->Top() + DeltaY, c->Width(), c->Height());
  }
}

void TScrollingWinControl::UpdateScrollBars() {
  // Placing bars and moving children below must not start a second measurement halfway through
  // this one.
  if (updating_) return;
  updating_ = true;
  int right = 0, bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    const TControl* c = Controls(i);
    if (IsBar(c) || !c->Visible() || c->Align() != alNone) continue;
    // Adding the position undoes the scrolling: a child at Top 20, 50 high, scrolled by 100, ends
    // at 170. Without it the range would shrink while scrolling.
    right = std::max(right, c->Left() + c->Width() + horz_.position_);
    bottom = std::max(bottom, c->Top() + c->Height() + vert_.position_);
  }
  horz_.range_ = right;
  vert_.range_ = bottom;
  const int e = ScrollBarExtent();
  bool v = false, h = false;
  if (autoScroll_) {
    // Each bar takes room from the other direction. With a height of 200, a bar of 16 and children
    // ending at 195, no vertical bar is needed until a horizontal one leaves 184. No third round
    // follows, since the horizontal bar is then already on.
    v = bottom > Height();
    h = right > Width() - (v ? e : 0);
    if (h && !v) v = bottom > Height() - e;
  }
  // Set before the positions are limited, because MaxPosition reads the client size, which depends
  // on these flags.
  vert_.visible_ = v;
  horz_.visible_ = h;
  // A shorter content or a larger client area may leave the position beyond its end.
  for (TControlScrollBar* bar : {&vert_, &horz_}) {
    if (!bar->visible_) bar->SetPosition(0);
    else if (bar->position_ > bar->MaxPosition()) bar->SetPosition(bar->MaxPosition());
  }
  PlaceBars();
  updating_ = false;
}

void TScrollingWinControl::PlaceBars() {
  const int e = ScrollBarExtent();
  if (vertBar_ != nullptr) {
    // Each bar stops short of the other, which leaves the corner free when both show.
    vertBar_->SetBounds(Width() - e, 0, e, std::max(0, Height() - (horz_.visible_ ? e : 0)));
    vertBar_->SetVisible(vert_.visible_);
    if (vert_.visible_) vertBar_->BringToFront();
    SyncBar(vert_);
  }
  if (horzBar_ != nullptr) {
    horzBar_->SetBounds(0, Height() - e, std::max(0, Width() - (vert_.visible_ ? e : 0)), e);
    horzBar_->SetVisible(horz_.visible_);
    if (horz_.visible_) horzBar_->BringToFront();
    SyncBar(horz_);
  }
}

void TScrollingWinControl::SyncBar(TControlScrollBar& Bar) {
  TScrollBar* bar = Bar.kind_ == sbVertical ? vertBar_ : horzBar_;
  if (bar == nullptr) return;
  const int client = Bar.kind_ == sbVertical ? ClientHeight() : ClientWidth();
  // The last pixel is Range - 1: a range of 500 and a client of 300 give 0 to 499 with a page of
  // 300, so the thumb stops at 200, the same as MaxPosition. The range goes first because
  // SetPageSize limits the page to it.
  bar->SetParams(Bar.position_, 0, std::max(0, Bar.range_ - 1));
  bar->SetPageSize(client);
  bar->SetLargeChange(std::max(1, client));
  bar->SetSmallChange(Bar.increment_);
  bar->SetPosition(Bar.position_);
}

void TScrollingWinControl::Resize() {
  TWinControl::Resize();
  UpdateScrollBars();
}

void TScrollingWinControl::WndProc(TMessage& Message) {
  if (Message.Msg == WM_VSCROLL || Message.Msg == WM_HSCROLL) {
    TControlScrollBar& bar = Message.Msg == WM_VSCROLL ? vert_ : horz_;
    // A thumb position of 70000 would arrive in the high word as 4464, so a relayed message takes
    // the full value kept beside it.
    const int thumb = relaying_ ? relayedThumb_ : static_cast<int>(HiWord(Message.WParam));
    ScrollMessage(bar, static_cast<int>(LoWord(Message.WParam)), thumb);
    Message.Result = 0;
    return;
  }
  TWinControl::WndProc(Message);
}

// The steps need no checks of their own, as SetPosition limits them: a line up from 5 with an
// increment of 8 stops at 0.
void TScrollingWinControl::ScrollMessage(TControlScrollBar& Bar, int Code, int ThumbPos) {
  const int page = Bar.Kind() == sbVertical ? ClientHeight() : ClientWidth();
  switch (Code) {
    case SB_LINEUP: Bar.SetPosition(Bar.Position() - Bar.Increment()); break;
    case SB_LINEDOWN: Bar.SetPosition(Bar.Position() + Bar.Increment()); break;
    case SB_PAGEUP: Bar.SetPosition(Bar.Position() - page); break;
    case SB_PAGEDOWN: Bar.SetPosition(Bar.Position() + page); break;
    case SB_THUMBPOSITION: Bar.SetPosition(ThumbPos); break;
    case SB_TOP: Bar.SetPosition(0); break;
    case SB_BOTTOM: Bar.SetPosition(Bar.MaxPosition()); break;
    default: break;  // SB_THUMBTRACK and SB_ENDSCROLL
  }
}
