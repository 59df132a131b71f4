/*
 * Status bar, page control, up-down and track bar that draw themselves on their canvas and work
 * out mouse hits from their own geometry. Setters store a value and ask for a repaint or new
 * layout, and Paint builds the picture from that state. Tab sheets and their page control point at
 * each other, and whichever goes first clears the link. The up-down shares its value with an
 * associated edit, whose text counts before the stored position. Numbers used for drawing must
 * match those in the mouse code.
 */
#include "platform/gui/comctrls.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <charconv>

#include "platform/kernel/application.h"
#include "platform/graphics/qt_graphics.h"
#include "platform/graphics/qt_text.h"
#include "platform/kernel/qtext.h"
#include "platform/gui/stdctrls.h"

// ---- status bar

void TStatusPanel::SetText(const std::string& Value) {
  // An unchanged text costs no repaint of the bar.
  if (Value == text_) return;
  text_ = Value;
  owner_->Invalidate();
}

void TStatusPanel::SetWidth(int Value) {
  width_ = Value;
  owner_->Invalidate();
}

void TStatusPanel::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  owner_->Invalidate();
}

TStatusPanel* TStatusPanels::Add() {
  panels_.push_back(std::make_unique<TStatusPanel>(owner_));
  owner_->Invalidate();
  // The panel belongs to the list, and the pointer holds until Clear. Panels are allocated one by
  // one, so adding more does not move them.
  return panels_.back().get();
}

void TStatusPanels::Clear() {
  panels_.clear();
  owner_->Invalidate();
}

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner), panels_(this) {
  SetBounds(0, 0, 200, 19);
  SetAlign(alBottom);
  SetColor(clBtnFace);
}

void TStatusBar::SetSimplePanel(bool Value) {
  simplePanel_ = Value;
  Invalidate();
}

void TStatusBar::SetSimpleText(const std::string& Value) {
  simpleText_ = Value;
  Invalidate();
}

void TStatusBar::Paint() {
  QPainter* p = Canvas().Painter();
  if (p == nullptr) return;
  const QFont font = ToQFont(Font());
  const QFontMetrics fm(font);
  p->setFont(font);
  auto cell = [&](int left, int width, const std::string& text, TAlignment align) {
    // Two pixels are left free on the right as a gap to the next panel, and two above.
    const QRect r(left, 2, width - 2, Height() - 2);
    // Dark lines at the top and left with light ones at the bottom and right make the panel look
    // sunken.
    p->setPen(ToQColor(clBtnShadow));
    p->drawLine(r.left(), r.top(), r.right(), r.top());
    p->drawLine(r.left(), r.top(), r.left(), r.bottom());
    p->setPen(ToQColor(clBtnHighlight));
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p->drawLine(r.right(), r.top(), r.right(), r.bottom());
    const QString s = ToQString(text);
    const int tw = fm.horizontalAdvance(s);
    int x = r.left() + 3;
    if (align == taRightJustify) x = r.right() - 3 - tw;
    // In a cell 98 wide, a text of 40 starts (98 - 40) / 2 = 29 pixels from the left edge.
    if (align == taCenter) x = r.left() + (r.width() - tw) / 2;
    p->save();
    // Keeps a long text off the border lines and out of the neighbouring panel.
    p->setClipRect(r.adjusted(1, 1, -1, -1));
    p->setPen(ToQColor(Font().Color()));
    // Text is placed by its baseline, so the ascent is added to the top of the centred line.
    DrawTextLine(*p, font, QPointF(x, r.top() + (r.height() - fm.height()) / 2 + fm.ascent()), s,
                 Canvas().TextRendering());
    p->restore();
  };
  // A bar without panels shows the simple text too, even if the simple mode is off.
  if (simplePanel_ || panels_.Count() == 0) {
    cell(0, Width(), simpleText_, taLeftJustify);
    return;
  }
  int left = 0;
  for (int i = 0; i < panels_.Count(); ++i) {
    TStatusPanel* panel = panels_[i];
    // The last panel takes the rest of the bar but never less than its own width: in a bar of 200
    // with two panels of 50, it gets 150.
    const int width = i == panels_.Count() - 1 ? std::max(panel->Width(), Width() - left) : panel->Width();
    cell(left, width, panel->Text(), panel->Alignment());
    left += width;
  }
}

// ---- tab sheets and page control

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  SetAlign(alClient);
  // Hidden until the page control makes it the active page.
  SetVisible(false);
}

TTabSheet::~TTabSheet() {
  // Without this the page control would keep a pointer to a destroyed sheet.
  if (pageControl_ != nullptr) pageControl_->RemovePage(this);
}

TColor TTabSheet::BackgroundColor() const { return Color(); }

void TTabSheet::SetPageControl(TPageControl* Value) {
  if (Value == pageControl_) return;
  // The old control lets go first, so a sheet is never in two lists. InsertPage sets the new link,
  // and null just detaches.
  if (pageControl_ != nullptr) pageControl_->RemovePage(this);
  if (Value != nullptr) Value->InsertPage(this);
}

void TTabSheet::SetTabVisible(bool Value) {
  if (Value == tabVisible_) return;
  tabVisible_ = Value;
  // Changes the row of tabs alone; an active page stays active without its tab.
  if (pageControl_ != nullptr) pageControl_->UpdateTabs();
}

int TTabSheet::PageIndex() const {
  if (pageControl_ == nullptr) return -1;
  for (int i = 0; i < pageControl_->PageCount(); ++i)
    if (pageControl_->Pages(i) == this) return i;
  return -1;
}

TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
}

TPageControl::~TPageControl() {
  // Sheets that outlive this destructor must not call RemovePage on a control that is gone.
  for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
  pages_.clear();
  active_ = nullptr;
}

void TPageControl::InsertPage(TTabSheet* Page) {
  pages_.push_back(Page);
  // The link has to stand before the activation below, as SetActivePage refuses a page of another
  // control.
  Page->pageControl_ = this;
  Page->SetParent(this);
  Page->SetVisible(false);
  // The first page becomes active by itself, which also runs its OnShow.
  if (active_ == nullptr) SetActivePage(Page);
  UpdateTabs();
}

void TPageControl::RemovePage(TTabSheet* Page) {
  auto it = std::find(pages_.begin(), pages_.end(), Page);
  if (it == pages_.end()) return;
  const int index = static_cast<int>(it - pages_.begin());
  pages_.erase(it);
  Page->pageControl_ = nullptr;
  if (active_ == Page) {
    // Cleared first, so that SetActivePage does not hide or notify the leaving page, which may be
    // in its destructor.
    active_ = nullptr;
    // The page that moved into the gap follows, or the new last one: of A, B, C, removing B at 1
    // activates C, and removing C at 2 gives min(2, 1), so B.
    if (!pages_.empty()) SetActivePage(pages_[std::min<std::size_t>(static_cast<std::size_t>(index), pages_.size() - 1)]);
  }
  UpdateTabs();
}

void TPageControl::SetActivePage(TTabSheet* Page) {
  if (Page != nullptr && Page->pageControl_ != this) return;
  if (Page == active_) return;
  TTabSheet* old = active_;
  // Set before the events, so handlers already see the new page. The new page is shown before the
  // old one is hidden, and OnShow runs before OnHide.
  active_ = Page;
  if (Page != nullptr) {
    Page->SetVisible(true);
    Page->BringToFront();
    if (Page->OnShow) SafeCall([Page] { Page->OnShow(Page); });
  }
  if (old != nullptr) {
    old->SetVisible(false);
    if (old->OnHide) SafeCall([old] { old->OnHide(old); });
  }
  Invalidate();
}

int TPageControl::ActivePageIndex() const { return active_ != nullptr ? active_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int Index) {
  if (Index < 0 || Index >= PageCount())
    SetActivePage(nullptr);
  else
    SetActivePage(pages_[static_cast<std::size_t>(Index)]);
}

void TPageControl::SetStyle(TTabStyle Value) {
  style_ = Value;
  UpdateTabs();
}

void TPageControl::UpdateTabs() {
  // The first tab to show or the last to go changes the room left for the pages, so a repaint
  // alone is not enough.
  Realign();
  Invalidate();
}

bool TPageControl::AnyTabVisible() const {
  return std::any_of(pages_.begin(), pages_.end(), [](TTabSheet* p) { return p->tabVisible_; });
}

int TPageControl::TabHeight() const {
  const QFontMetrics fm(ToQFont(Font()));
  return fm.height() + 6;
}

void TPageControl::WndProc(TMessage& Message) {
  // Handles the direction from window to display area; the opposite one goes to the base class. A
  // control of 289 by 193 with tabs 19 high gives left 4, top 25, right 285, bottom 189.
  if (Message.Msg == TCM_ADJUSTRECT && Message.WParam == 0 && Message.LParam != 0) {
    // The display area inside the frame: 4 pixels on each side, 2 more at the top, below the
    // row of tabs when one shows.
    auto* r = reinterpret_cast<TRect*>(Message.LParam);
    r->Left += 4;
    r->Right -= 4;
    r->Bottom -= 4;
    r->Top += 6 + (AnyTabVisible() ? TabHeight() : 0);
    Message.Result = 0;
    return;
  }
  TCustomControl::WndProc(Message);
}

TRect TPageControl::DisplayRect() {
  TRect r = Rect(0, 0, Width(), Height());
  // Asked by message, so a window procedure that changes the answer also changes where the pages
  // lie.
  Perform(TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&r));
  // A control narrower than its frame would give a negative width: 5 wide leaves left 4 and right
  // 1, which becomes an empty area at 4.
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

void TPageControl::AdjustClientRect(TRect& R) { R = DisplayRect(); }

void TPageControl::Paint() {
  if (!AnyTabVisible()) return;
  QPainter* p = Canvas().Painter();
  if (p == nullptr) return;
  const QFont font = ToQFont(Font());
  const QFontMetrics fm(font);
  p->setFont(font);
  int x = 2;
  const int h = TabHeight();
  for (TTabSheet* page : pages_) {
    if (!page->tabVisible_) continue;
    const QString text = ToQString(page->Caption());
    // Six pixels on either side of the text. MouseDown repeats this sum, the start at 2 and the
    // gap of 2, and must change with it.
    const int w = fm.horizontalAdvance(text) + 12;
    const QRect r(x, 2, w, h - 2);
    p->fillRect(r, ToQColor(page == active_ ? clBtnHighlight : clBtnFace));
    p->setPen(ToQColor(clBtnShadow));
    // Qt draws an outline one pixel beyond the rectangle's size, hence the smaller one.
    p->drawRect(r.adjusted(0, 0, -1, -1));
    p->setPen(ToQColor(Font().Color()));
    DrawTextLine(*p, font, QPointF(x + 6, 2 + (h - 2 - fm.height()) / 2 + fm.ascent()), text, Canvas().TextRendering());
    x += w + 2;
  }
}

void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !AnyTabVisible() || Y > TabHeight()) return;
  const QFontMetrics fm(ToQFont(Font()));
  int x = 2;
  for (TTabSheet* page : pages_) {
    if (!page->tabVisible_) continue;
    const int w = fm.horizontalAdvance(ToQString(page->Caption())) + 12;
    // With texts 30 and 40 wide the tabs begin at 2 and 46; a click at 44 or 45 falls in the gap
    // and hits neither.
    if (X >= x && X < x + w) {
      if (page != active_) {
        SetActivePage(page);
        // Runs for a click on another tab. A page set from code gets OnShow and OnHide but not
        // this event.
        if (OnChange) OnChange(this);
      }
      return;
    }
    x += w + 2;
  }
}

// ---- up-down

TUpDown::TUpDown(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 17, 21); }

TUpDown::~TUpDown() {
  // Otherwise the edit would later notify an up-down that no longer exists.
  if (associate_ != nullptr) associate_->RemoveFreeNotification(this);
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // The edit is being destroyed, so its pointer must not be used again.
  if (Operation == TOperation::opRemove && AComponent == associate_) associate_ = nullptr;
}

void TUpDown::SetMin(int Value) {
  min_ = Value;
  SetPosition(position_);
}

void TUpDown::SetMax(int Value) {
  max_ = Value;
  SetPosition(position_);
}

int TUpDown::Position() const {
  if (associate_ != nullptr) {
    const std::string& text = associate_->Text();
    int value = 0;
    const char* first = text.data();
    while (first < text.data() + text.size() && *first == ' ') ++first;
    auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    // The text counts if all of it after leading spaces is a number in range. With a range of 0 to
    // 100, " 42" gives 42, while "42x", "150" and an empty text fall back to the stored position.
    if (ec == std::errc() && end == text.data() + text.size() && value >= std::min(min_, max_) &&
        value <= std::max(min_, max_))
      return value;
  }
  return position_;
}

void TUpDown::SetPosition(int Value) {
  // Min may be larger than Max, so the bounds are put in order before clamping.
  const int lo = std::min(min_, max_), hi = std::max(min_, max_);
  position_ = std::clamp(Value, lo, hi);
  if (associate_ != nullptr) {
    const std::string text = std::to_string(position_);
    // Writing the same text again is avoided, so the edit is not changed for nothing.
    if (associate_->Text() != text) associate_->SetText(text);
  }
}

void TUpDown::SetOrientation(TUDOrientation Value) {
  orientation_ = Value;
  Invalidate();
}

void TUpDown::SetAssociate(TEdit* Value) {
  if (associate_ != nullptr) associate_->RemoveFreeNotification(this);
  associate_ = Value;
  if (associate_ != nullptr) {
    associate_->FreeNotification(this);
    // Attaches itself to the right edge of the edit, takes its height and keeps its own width.
    SetBounds(associate_->Left() + associate_->Width(), associate_->Top(), Width(), associate_->Height());
    SetPosition(position_);
  }
}

void TUpDown::Step(TUDBtnType Button) {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return;
  const int lo = std::min(min_, max_), hi = std::max(min_, max_);
  // Starts from Position(), so a number typed into the edit is counted on.
  int next = Position() + (Button == btNext ? increment_ : -increment_);
  // Wrapping lands on the other end and carries nothing over: with 0 to 100 and a step of 10, 95
  // goes to 0, or stays at 100 without wrapping.
  if (next > hi) next = wrap_ ? lo : hi;
  if (next < lo) next = wrap_ ? hi : lo;
  SetPosition(next);
  if (OnClick) OnClick(this, Button);
}

void TUpDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // Next is the upper half when vertical and the right half when horizontal.
  const bool next = orientation_ == udVertical ? Y < Height() / 2 : X >= Width() / 2;
  Step(next ? btNext : btPrev);
}

void TUpDown::Paint() {
  QPainter* p = Canvas().Painter();
  if (p == nullptr) return;
  const int w = Width(), h = Height();
  p->setPen(ToQColor(clBtnShadow));
  // A disabled up-down shows its arrows greyed, as its disabled edit shows its text.
  p->setBrush(ToQColor(Enabled() ? clBtnText : clGrayText));
  if (orientation_ == udVertical) {
    p->drawRect(0, 0, w - 1, h / 2 - 1);
    // The lower button takes the odd pixel: at a height of 21 the upper one covers rows 0 to 9 and
    // the lower one 10 to 20.
    p->drawRect(0, h / 2, w - 1, h - h / 2 - 1);
    const int cx = w / 2;
    p->drawPolygon(QPolygon({QPoint(cx - 3, h / 4 + 2), QPoint(cx + 3, h / 4 + 2), QPoint(cx, h / 4 - 1)}));
    p->drawPolygon(QPolygon({QPoint(cx - 3, 3 * h / 4 - 2), QPoint(cx + 3, 3 * h / 4 - 2), QPoint(cx, 3 * h / 4 + 1)}));
  } else {
    p->drawRect(0, 0, w / 2 - 1, h - 1);
    p->drawRect(w / 2, 0, w - w / 2 - 1, h - 1);
  }
}

// ---- track bar

namespace {
// Room at both ends of the track, so the thumb, which reaches 5 pixels to either side, stays
// inside the control.
constexpr int kTrackMargin = 11;
}

TTrackBar::TTrackBar(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 150, 45);
  SetTabStop(true);
}

void TTrackBar::SetMin(int Value) {
  min_ = Value;
  // The other bound is pushed along, so min_ never exceeds max_, which std::clamp requires.
  if (max_ < min_) max_ = min_;
  SetPosition(position_);
  Invalidate();
}

void TTrackBar::SetMax(int Value) {
  max_ = Value;
  if (min_ > max_) min_ = max_;
  SetPosition(position_);
  Invalidate();
}

void TTrackBar::SetFrequency(int Value) {
  frequency_ = Value;
  Invalidate();
}

void TTrackBar::SetPosition(int Value) {
  const int next = std::clamp(Value, min_, max_);
  // OnChange runs for real changes only, but also for those made by code.
  if (next == position_) return;
  position_ = next;
  Invalidate();
  if (OnChange) OnChange(this);
}

int TTrackBar::ThumbCenter(int APosition) const {
  const int span = std::max(1, Width() - 2 * kTrackMargin);
  if (max_ == min_) return kTrackMargin;
  // Width 150 leaves a span of 128, so position 5 of 0 to 10 lies at 11 + 5 * 128 / 10 = 75. The
  // wide type keeps the product from overflowing.
  return kTrackMargin + static_cast<int>(static_cast<long long>(APosition - min_) * span / (max_ - min_));
}

int TTrackBar::PositionAt(int X) const {
  const int span = std::max(1, Width() - 2 * kTrackMargin);
  const long long offset = static_cast<long long>(X - kTrackMargin) * (max_ - min_);
  // Reverses ThumbCenter, rounding to the nearest position: X 82 in that example gives (710 + 64)
  // / 128 = 6. Points beyond the ends give values out of range, which SetPosition clamps.
  return min_ + static_cast<int>((offset + (offset >= 0 ? span / 2 : -span / 2)) / span);
}

void TTrackBar::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  switch (Key) {
    case VK_LEFT:
    case VK_UP: SetPosition(position_ - 1); break;
    case VK_RIGHT:
    case VK_DOWN: SetPosition(position_ + 1); break;
    case VK_PRIOR: SetPosition(position_ - pageSize_); break;
    case VK_NEXT: SetPosition(position_ + pageSize_); break;
    case VK_HOME: SetPosition(min_); break;
    case VK_END: SetPosition(max_); break;
    default: return;
  }
  // Tells the caller that the key was used; other keys leave above with their value intact.
  Key = 0;
}

void TTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (CanFocus()) SetFocus();
  const int thumb = ThumbCenter(position_);
  // The same 5 pixels as half the painted thumb. A press elsewhere moves one page towards the
  // pointer.
  if (std::abs(X - thumb) <= 5) {
    dragging_ = true;
    return;
  }
  SetPosition(X < thumb ? position_ - pageSize_ : position_ + pageSize_);
}

void TTrackBar::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (dragging_) SetPosition(PositionAt(X));
}

void TTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) dragging_ = false;
}

void TTrackBar::WndProc(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // Claims the arrow keys, which a dialog would otherwise use to move the focus.
    Message.Result = DLGC_WANTARROWS;
    return;
  }
  TCustomControl::WndProc(Message);
}

void TTrackBar::Paint() {
  QPainter* p = Canvas().Painter();
  if (p == nullptr) return;
  const int w = Width();
  p->fillRect(0, 0, w, Height(), ToQColor(Color()));
  p->setPen(ToQColor(clBtnShadow));
  p->setBrush(ToQColor(clWindow));
  p->drawRect(kTrackMargin - 2, 8, std::max(4, w - 2 * kTrackMargin + 3), 4);
  if (frequency_ > 0 && max_ > min_) {
    p->setPen(ToQColor(clBtnText));
    // Marks count from the minimum and may miss the maximum: 0 to 10 by 3 gives 0, 3, 6 and 9.
    for (int v = min_; v <= max_; v += frequency_) p->drawLine(ThumbCenter(v), 28, ThumbCenter(v), 31);
  }
  const int x = ThumbCenter(position_);
  p->setPen(ToQColor(clBtnShadow));
  p->setBrush(ToQColor(Focused() ? clHighlight : clBtnFace));
  p->drawPolygon(QPolygon({QPoint(x - 5, 2), QPoint(x + 5, 2), QPoint(x + 5, 18), QPoint(x, 23), QPoint(x - 5, 18)}));
}
