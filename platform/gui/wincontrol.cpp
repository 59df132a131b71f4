// TWinControl: windowed controls, their children, alignment and keyboard dispatch.
#include "platform/gui/controls.h"
#include "platform/gui/key_state.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/qt/widget_bridge.h"
#include "platform/kernel/application.h"

// ---- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) { asWinControl_ = this; }

TWinControl::TWinControl(TComponent* AOwner, QWidget* AWidget) : TControl(AOwner, AWidget) { asWinControl_ = this; }

void TWinControl::PaintTo(TCanvas& Canvas, int X, int Y) {
  QPainter* painter = Canvas.Painter();
  if (painter == nullptr) return;
  painter->save();
  Widget()->render(painter, QPoint(X, Y));
  painter->restore();
}

TWinControl::~TWinControl() {
  asWinControl_ = nullptr;
  // Children go with their parent, as windows do; nothing is laid out any more.
  ++alignDisabled_;
  while (!controls_.empty()) {
    TControl* child = controls_.back();
    controls_.pop_back();
    child->parent_ = nullptr;
    delete child;
  }
}

bool TWinControl::ContainsControl(const TControl* Control) const {
  for (const TControl* c = Control; c != nullptr; c = c->Parent())
    if (c == this) return true;
  return false;
}

void TWinControl::InsertControl(TControl* Control) {
  controls_.push_back(Control);
  Control->parent_ = this;
  Control->widget_->setParent(ClientWidget());
  Control->UpdateWidgetGeometry();
  Control->SyncWidgetVisibility();
  if (Control->parentFont_) Control->ParentFontChanged(Font());
  if (Control->parentColor_) Control->ParentColorChanged(Color());
  Control->ParentChanged();
  if (Control->align_ != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* Control) {
  auto it = std::find(controls_.begin(), controls_.end(), Control);
  if (it == controls_.end()) return;
  const bool aligned = Control->align_ != alNone;
  controls_.erase(it);
  Control->parent_ = nullptr;
  if (Control->widget_ != nullptr) {
    Control->widget_->hide();
    Control->widget_->setParent(nullptr);
  }
  if (aligned) Realign();
}

void TWinControl::SetTabStop(bool Value) {
  tabStop_ = Value;
  Widget()->setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c != nullptr; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EComponentError("Cannot focus a disabled or invisible window");
  Widget()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const { return Widget()->hasFocus(); }

void TWinControl::EnableAlign() {
  if (alignDisabled_ > 0 && --alignDisabled_ == 0) Realign();
}

void TWinControl::Realign() { AlignControls(); }

void TWinControl::AdjustClientRect(TRect&) {}

void TWinControl::AlignControls() {
  if (aligning_ || alignDisabled_ > 0) return;
  aligning_ = true;
  TRect r = ClientRect();
  AdjustClientRect(r);
  auto place = [&](TAlign kind) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->align_ == kind && c->visible_) list.push_back(c);
    std::stable_sort(list.begin(), list.end(), [kind](TControl* a, TControl* b) {
      switch (kind) {
        case alTop: return a->top_ < b->top_;
        case alBottom: return a->top_ + a->height_ > b->top_ + b->height_;
        case alLeft: return a->left_ < b->left_;
        case alRight: return a->left_ + a->width_ > b->left_ + b->width_;
        default: return false;
      }
    });
    for (TControl* c : list) {
      switch (kind) {
        case alTop:
          c->SetBounds(r.Left, r.Top, r.Width(), c->height_);
          r.Top += c->height_;
          break;
        case alBottom:
          c->SetBounds(r.Left, r.Bottom - c->height_, r.Width(), c->height_);
          r.Bottom -= c->height_;
          break;
        case alLeft:
          c->SetBounds(r.Left, r.Top, c->width_, r.Height());
          r.Left += c->width_;
          break;
        case alRight:
          c->SetBounds(r.Right - c->width_, r.Top, c->width_, r.Height());
          r.Right -= c->width_;
          break;
        case alClient:
          c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
          break;
        default: break;
      }
      if (r.Bottom < r.Top) r.Bottom = r.Top;
      if (r.Right < r.Left) r.Right = r.Left;
    }
  };
  place(alTop);
  place(alBottom);
  place(alLeft);
  place(alRight);
  place(alClient);
  aligning_ = false;
}

void TWinControl::ClientResized() {
  const int w = ClientWidth(), h = ClientHeight();
  if (lastClientWidth_ >= 0 && (w != lastClientWidth_ || h != lastClientHeight_)) {
    const int dx = w - lastClientWidth_, dy = h - lastClientHeight_;
    for (TControl* c : controls_) {
      if (c->align_ != alNone) continue;
      int l = c->left_, t = c->top_, cw = c->width_, ch = c->height_;
      if (c->anchors_ & akRight) {
        if (c->anchors_ & akLeft)
          cw += dx;
        else
          l += dx;
      } else if (!(c->anchors_ & akLeft)) {
        l += dx / 2;
      }
      if (c->anchors_ & akBottom) {
        if (c->anchors_ & akTop)
          ch += dy;
        else
          t += dy;
      } else if (!(c->anchors_ & akTop)) {
        t += dy / 2;
      }
      c->SetBounds(l, t, cw, ch);
    }
  }
  lastClientWidth_ = w;
  lastClientHeight_ = h;
  AlignControls();
}

void TWinControl::Resize() { TControl::Resize(); }

void TWinControl::FontChanged() {
  TControl::FontChanged();
  for (TControl* c : controls_) c->ParentFontChanged(Font());
}

void TWinControl::ColorChanged() {
  TControl::ColorChanged();
  for (TControl* c : controls_) c->ParentColorChanged(Color());
}

void TWinControl::AssignProperties(const TControl& Source) {
  TControl::AssignProperties(Source);
  if (auto* win = dynamic_cast<const TWinControl*>(&Source)) {
    SetTabStop(win->tabStop_);
    OnEnter = win->OnEnter;
    OnExit = win->OnExit;
    OnKeyDown = win->OnKeyDown;
    OnKeyUp = win->OnKeyUp;
    OnKeyPress = win->OnKeyPress;
  }
}

void TWinControl::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  if (KeyData & KF_ALTDOWN_DATA) shift |= ssAlt;
  return shift;
}

namespace {

LPARAM KeyData(TShiftState Shift, bool KeypadDecimal) {
  LPARAM data = 1;  // repeat count
  if (Shift & ssAlt) data |= KF_ALTDOWN_DATA;
  if (KeypadDecimal) data |= KF_KEYPAD_DECIMAL;
  return data;
}

// The control that lost the focus and still waits for its CM_EXIT (sent once the new control
// has its WM_SETFOCUS).
struct PendingExit {
  TWinControl* control = nullptr;
  std::weak_ptr<const bool> alive;
};
PendingExit gPendingExit;
// The control whose WM_SETFOCUS is under way and whose focus notices are still to be sent.
TWinControl* gFocusNotices = nullptr;

}  // namespace

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      auto key = static_cast<std::uint16_t>(Message.WParam);
      const TShiftState shift = KeyDataToShiftState(Message.LParam);
      if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) KeyDown(key, shift);
      else KeyUp(key, shift);
      Message.WParam = key;
      Message.Result = key == 0 ? 1 : 0;
      return;
    }
    case WM_CHAR: {
      // A wide character (above 255) shows as 255 to the 8-bit key handlers; when they leave it
      // standing the wide character comes back, any other answer replaces it.
      const auto code = static_cast<unsigned>(Message.WParam & 0xFFFF);
      char ch = static_cast<char>(static_cast<unsigned char>(code > 255 ? 255 : code));
      KeyPress(ch);
      const auto answer = static_cast<unsigned char>(ch);
      Message.WParam = code > 255 && answer == 255 ? code : answer;
      Message.Result = ch == '\0' ? 1 : 0;
      return;
    }
    case WM_SETFOCUS:
      SendFocusNotices();
      TControl::WndProc(Message);
      return;
    case CM_ENTER:
      DoEnter();
      return;
    case CM_EXIT:
      DoExit();
      return;
    case WM_GETDLGCODE:
    case CM_WANTSPECIALKEY:
      Message.Result = 0;
      return;
    case CM_DIALOGCHAR: {
      // Offered to the children in their order until one takes it; a copy of the list, since a
      // handler may change it.
      const std::vector<TControl*> children = controls_;
      Message.Result = 0;
      for (TControl* c : children) {
        if (!ContainsControl(c) || !c->Visible() || !c->Enabled()) continue;
        if (c->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) {
          Message.Result = 1;
          return;
        }
      }
      return;
    }
    default:
      TControl::WndProc(Message);
  }
}

namespace {

// Sends a message through the control's window procedure and gives the message back (the
// procedure may change WParam).
TMessage Send(TControl* Control, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m{Msg, WParam, LParam, 0};
  if (Control->WindowProc) Control->WindowProc(m);
  return m;
}

}  // namespace

void TWinControl::DispatchKeyDown(std::uint16_t& Key, TShiftState Shift, bool KeypadDecimal) {
  SafeCall([&] {
    const UINT msg = (Shift & ssAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    Key = static_cast<std::uint16_t>(Send(this, msg, Key, KeyData(Shift, KeypadDecimal)).WParam);
  });
}

void TWinControl::DispatchKeyUp(std::uint16_t& Key, TShiftState Shift, bool KeypadDecimal) {
  SafeCall([&] {
    const UINT msg = (Shift & ssAlt) ? WM_SYSKEYUP : WM_KEYUP;
    Key = static_cast<std::uint16_t>(Send(this, msg, Key, KeyData(Shift, KeypadDecimal)).WParam);
  });
}

void TWinControl::DispatchKeyPress(char& Key, bool KeypadDecimal) {
  SafeCall([&] {
    Key = static_cast<char>(static_cast<unsigned char>(
        Send(this, WM_CHAR, static_cast<unsigned char>(Key), KeyData(0, KeypadDecimal)).WParam));
  });
}

bool TWinControl::SelectNextControl(bool Forward) {
  QWidget* self = Widget();
  QWidget* next = Forward ? self->nextInFocusChain() : self->previousInFocusChain();
  // The control's own inner widgets (an edit inside a picker) are not the next control.
  while (next != nullptr && next != self) {
    if (next->window() == self->window() && !self->isAncestorOf(next) && next->isVisible() && next->isEnabled() &&
        (next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
      next->setFocus(Forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
    next = Forward ? next->nextInFocusChain() : next->previousInFocusChain();
  }
  return false;
}

void TWinControl::DispatchWideKeyPress(char16_t& Key, bool KeypadDecimal) {
  SafeCall([&] {
    Key = static_cast<char16_t>(Send(this, WM_CHAR, Key, KeyData(0, KeypadDecimal)).WParam & 0xFFFF);
  });
}

bool TWinControl::WantsSpecialKey(std::uint16_t Key) {
  bool wants = false;
  SafeCall([&] {
    if (Perform(CM_WANTSPECIALKEY, Key) != 0) {
      wants = true;
      return;
    }
    const LRESULT code = Perform(WM_GETDLGCODE, Key);
    if (code & DLGC_WANTALLKEYS) wants = true;
    else if (Key == VK_TAB) wants = (code & DLGC_WANTTAB) != 0;
    else if (Key >= VK_LEFT && Key <= VK_DOWN) wants = (code & DLGC_WANTARROWS) != 0;
  });
  return wants;
}

void TWinControl::DispatchFocusOut(bool FocusStaysInProgram) {
  SafeCall([this] { Perform(WM_KILLFOCUS); });
  if (FocusStaysInProgram) {
    gPendingExit = PendingExit{this, LivenessToken()};
    return;
  }
  gPendingExit = PendingExit{};
  SafeCall([this] { Perform(CM_EXIT); });
}

void TWinControl::DispatchFocusIn() {
  gFocusNotices = this;
  SafeCall([this] { Perform(WM_SETFOCUS); });
  SendFocusNotices();
}

// The exit notices of the control that lost the focus and the enter notices of this one: sent
// as WM_SETFOCUS passes the window procedure, before the control's own focus handling goes on (so
// a control that hands the focus on to a child of its own while it takes it is entered first);
// after WM_SETFOCUS when the control's handling did not pass it on. A container is left and
// entered with the controls inside it: the old control and each container of it that does not
// hold the new control get CM_EXIT, innermost first; then each container of the new control
// that does not hold the old one and the new control get CM_ENTER, outermost first. So focus
// moving into a control's own child (an in-place editor) neither exits nor enters the control,
// and leaving that child for a control outside exits both. A form ends the walk.
namespace {

bool EndsFocusWalk(const TWinControl* Control) {
  return Control->Widget() == nullptr || Control->Widget()->isWindow();
}

void SendFocusNotice(const std::vector<std::pair<TWinControl*, std::shared_ptr<const bool>>>& Controls,
                     UINT Msg) {
  for (const auto& [control, alive] : Controls)
    if (*alive) SafeCall([&, control = control] { control->Perform(Msg); });
}

}  // namespace

void TWinControl::SendFocusNotices() {
  if (gFocusNotices != this) return;
  gFocusNotices = nullptr;
  const PendingExit pending = gPendingExit;
  gPendingExit = PendingExit{};
  const auto alive = pending.alive.lock();
  TWinControl* old = pending.control != nullptr && pending.control != this && alive && *alive ? pending.control
                                                                                              : nullptr;
  std::vector<std::pair<TWinControl*, std::shared_ptr<const bool>>> exits, enters;
  for (TWinControl* c = old; c != nullptr && !c->ContainsControl(this); c = c->Parent()) {
    if (c != old && EndsFocusWalk(c)) break;
    exits.emplace_back(c, c->LivenessToken());
  }
  for (TWinControl* c = this; c != nullptr; c = c->Parent()) {
    if (old != nullptr && c->ContainsControl(old)) break;
    if (c != this && (old == nullptr || EndsFocusWalk(c))) break;
    enters.emplace_back(c, c->LivenessToken());
  }
  std::reverse(enters.begin(), enters.end());
  SendFocusNotice(exits, CM_EXIT);
  SendFocusNotice(enters, CM_ENTER);
}
