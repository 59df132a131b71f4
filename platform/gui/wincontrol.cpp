// TWinControl: windowed controls, their children, alignment and keyboard dispatch.
#include "platform/gui/controls.h"

#include <QWidget>

#include <algorithm>

#include "platform/gui/qt_controls.h"
#include "platform/kernel/application.h"

// ---- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::TWinControl(TComponent* AOwner, QWidget* AWidget) : TControl(AOwner, AWidget) {}

TWinControl::~TWinControl() {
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

void TWinControl::DispatchKeyDown(std::uint16_t& Key, TShiftState Shift) {
  SafeCall([&] { KeyDown(Key, Shift); });
}

void TWinControl::DispatchKeyUp(std::uint16_t& Key, TShiftState Shift) {
  SafeCall([&] { KeyUp(Key, Shift); });
}

void TWinControl::DispatchKeyPress(char& Key) {
  SafeCall([&] { KeyPress(Key); });
}

void TWinControl::DispatchEnter() {
  SafeCall([this] { DoEnter(); });
}

void TWinControl::DispatchExit() {
  SafeCall([this] { DoExit(); });
}
