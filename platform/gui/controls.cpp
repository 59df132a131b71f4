#include "platform/gui/controls.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>

#include "platform/kernel/application.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/gui/qt_controls.h"
#include "platform/graphics/qt_graphics.h"
#include "platform/kernel/qtext.h"

namespace {

int gDispatchDepth = 0;

struct DispatchScope {
  DispatchScope() { ++gDispatchDepth; }
  ~DispatchScope() { --gDispatchDepth; }
};

TMouseButton ButtonFromQt(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

}  // namespace

int ControlDispatchDepth() { return gDispatchDepth; }

void DisposeWidget(QWidget* widget) {
  if (widget == nullptr) return;
  if (auto* bridge = dynamic_cast<ControlBridge*>(widget)) bridge->control = nullptr;
  widget->hide();
  if (gDispatchDepth > 0) {
    widget->setParent(nullptr);
    widget->deleteLater();
  } else {
    delete widget;
  }
}

TShiftState ShiftFromQt(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
  TShiftState s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

TControl* ControlOfWidget(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget())
    if (auto* bridge = dynamic_cast<ControlBridge*>(w))
      if (bridge->control != nullptr) return bridge->control;
  return nullptr;
}

Qt::CursorShape QtCursor(TCursor c) {
  switch (c) {
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
  }
}

bool HandleControlEvent(QWidget* widget, ControlBridge& bridge, QEvent* e) {
  TControl* control = bridge.control;
  const bool custom = control->CustomPainted();
  DispatchScope scope;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint p = me->position().toPoint();
      control->DispatchMouseDown(ButtonFromQt(me->button()),
                                 ShiftFromQt(me->modifiers(), me->buttons()), p.x(), p.y(),
                                 e->type() == QEvent::MouseButtonDblClick);
      if (custom) {
        e->accept();
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint p = me->position().toPoint();
      TShiftState shift = ShiftFromQt(me->modifiers(), me->buttons());
      control->DispatchMouseUp(ButtonFromQt(me->button()), shift, p.x(), p.y());
      if (custom) {
        e->accept();
        return true;
      }
      return false;
    }
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint p = me->position().toPoint();
      control->DispatchMouseMove(ShiftFromQt(me->modifiers(), me->buttons()), p.x(), p.y());
      if (custom) {
        e->accept();
        return true;
      }
      return false;
    }
    case QEvent::ContextMenu: {
      auto* ce = static_cast<QContextMenuEvent*>(e);
      if (control->PopupMenu() != nullptr) {
        control->DispatchContextPopup(ce->globalPos().x(), ce->globalPos().y());
        return true;
      }
      return false;
    }
    case QEvent::Enter:
      SafeCall([&] { control->Perform(CM_MOUSEENTER); });
      return false;
    case QEvent::Leave:
      SafeCall([&] { control->Perform(CM_MOUSELEAVE); });
      return false;
    case QEvent::FocusIn:
      if (auto* win = dynamic_cast<TWinControl*>(control)) win->DispatchEnter();
      return false;
    case QEvent::FocusOut:
      if (auto* win = dynamic_cast<TWinControl*>(control)) win->DispatchExit();
      return false;
    case QEvent::Resize:
      if (!bridge.clientRole) {
        auto* re = static_cast<QResizeEvent*>(e);
        control->DispatchResize(re->size().width(), re->size().height());
      }
      return false;
    case QEvent::Move:
      if (!bridge.clientRole && widget->isWindow()) {
        control->DispatchMove(widget->pos().x(), widget->pos().y());
      }
      return false;
    default:
      return false;
  }
}

void PaintControl(QWidget* widget, ControlBridge& bridge, QPaintEvent*) {
  DispatchScope scope;
  QPainter painter(widget);
  bridge.control->DispatchPaint(&painter);
}

// ---- TControl

TControl::TControl(TComponent* AOwner) : TControl(AOwner, new QvWidget<QWidget>()) {}

TControl::TControl(TComponent* AOwner, QWidget* AWidget)
    : TComponent(AOwner), widget_(AWidget), alive_(std::make_shared<bool>(true)) {
  Init();
}

void TControl::Init() {
  if (auto* bridge = dynamic_cast<ControlBridge*>(widget_)) bridge->control = this;
  widget_->setAttribute(Qt::WA_NoMousePropagation, false);
  WindowProc = [this](TMessage& m) { WndProc(m); };
  handle_ = AllocateHWnd([this](TMessage& m) {
    if (WindowProc)
      WindowProc(m);
    else
      DefWindowProc(m);
  });
  font_.OnChange = [this](TFont&) {
    if (!fontFromParent_) parentFont_ = false;
    FontChanged();
  };
  widget_->setFont(ToQFont(font_));
}

TControl::~TControl() {
  *alive_ = false;
  if (popupMenu_ != nullptr) popupMenu_->RemoveFreeNotification(this);
  if (parent_ != nullptr) parent_->RemoveControl(this);
  DeallocateHWnd(handle_);
  handle_ = 0;
  if (QWidget::mouseGrabber() == widget_) widget_->releaseMouse();
  DisposeWidget(widget_);
  widget_ = nullptr;
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m{Msg, WParam, LParam, 0};
  if (WindowProc)
    WindowProc(m);
  else
    WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) { DefWindowProc(Message); }

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == parent_) return;
  if (AParent == this) throw EComponentError("A control cannot have itself as its parent");
  if (parent_ != nullptr) parent_->RemoveControl(this);
  if (AParent != nullptr) AParent->InsertControl(this);
}

TCustomForm* TControl::GetParentForm() const {
  const TControl* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  const bool sized = AWidth != width_ || AHeight != height_;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  UpdateWidgetGeometry();
  if (sized) {
    if (auto* win = dynamic_cast<TWinControl*>(this)) win->ClientResized();
    Resize();
  } else {
    Moved();
  }
  if (align_ != alNone) RequestAlign();
}

void TControl::UpdateWidgetGeometry() {
  ++updatingFromWidget_;
  widget_->setGeometry(left_, top_, width_, height_);
  --updatingFromWidget_;
}

void TControl::TakeGeometry(int ALeft, int ATop, int AWidth, int AHeight) {
  const bool sized = AWidth != width_ || AHeight != height_;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  if (sized) {
    if (auto* win = dynamic_cast<TWinControl*>(this)) win->ClientResized();
    Resize();
  }
}

void TControl::SetClientWidth(int Value) { SetWidth(width_ + Value - ClientWidth()); }

void TControl::SetClientHeight(int Value) { SetHeight(height_ + Value - ClientHeight()); }

void TControl::SetAlign(TAlign Value) {
  if (Value == align_) return;
  align_ = Value;
  RequestAlign();
}

void TControl::RequestAlign() {
  if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetVisible(bool Value) {
  if (Value == visible_) return;
  visible_ = Value;
  SyncWidgetVisibility();
  VisibleChanged();
  if (align_ != alNone) RequestAlign();
}

void TControl::SyncWidgetVisibility() { widget_->setVisible(visible_); }

bool TControl::Showing() const { return widget_->isVisible(); }

void TControl::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  widget_->setEnabled(Value);
  EnabledChanged();
}

void TControl::SetColor(TColor Value) {
  parentColor_ = false;
  if (Value == color_) return;
  color_ = Value;
  ColorChanged();
}

void TControl::SetParentColor(bool Value) {
  parentColor_ = Value;
  if (Value && parent_ != nullptr) ParentColorChanged(parent_->Color());
}

void TControl::ParentColorChanged(TColor ParentColor) {
  if (!parentColor_ || ParentColor == color_) return;
  color_ = ParentColor;
  ColorChanged();
}

void TControl::SetParentFont(bool Value) {
  parentFont_ = Value;
  if (Value && parent_ != nullptr) ParentFontChanged(parent_->Font());
}

void TControl::ParentFontChanged(const TFont& ParentFont) {
  if (!parentFont_) return;
  fontFromParent_ = true;
  font_.Assign(ParentFont);
  fontFromParent_ = false;
}

void TControl::SetCaption(const std::string& Value) {
  if (Value == caption_) return;
  caption_ = Value;
  TextChanged();
}

void TControl::SetHint(const std::string& Value) {
  hint_ = Value;
  widget_->setToolTip(ToQString(Value));
}

void TControl::SetShowHint(bool Value) { showHint_ = Value; }

void TControl::SetCursor(TCursor Value) {
  cursor_ = Value;
  if (Value == crDefault)
    widget_->unsetCursor();
  else
    widget_->setCursor(QtCursor(Value));
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (Value == popupMenu_) return;
  if (popupMenu_ != nullptr) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = Value;
  if (popupMenu_ != nullptr) popupMenu_->FreeNotification(this);
}

void TControl::FontChanged() {
  widget_->setFont(ToQFont(font_));
  AdjustSize();
  Invalidate();
}

void TControl::ColorChanged() { Invalidate(); }

void TControl::TextChanged() {
  AdjustSize();
  Invalidate();
}

void TControl::EnabledChanged() { Invalidate(); }

void TControl::VisibleChanged() {}

void TControl::Invalidate() { widget_->update(); }

void TControl::Repaint() {
  if (widget_->isVisible())
    widget_->repaint();
  else
    widget_->update();
}

void TControl::Update() { widget_->update(); }

void TControl::BringToFront() {
  widget_->raise();
  if (parent_ != nullptr) {
    auto& list = parent_->controls_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) {
      list.erase(it);
      list.push_back(this);
    }
  }
}

void TControl::SendToBack() {
  widget_->lower();
  if (parent_ != nullptr) {
    auto& list = parent_->controls_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) {
      list.erase(it);
      list.insert(list.begin(), this);
    }
  }
}

TPoint TControl::ClientToScreen(TPoint P) const {
  const QWidget* w = widget_;
  if (auto* win = dynamic_cast<const TWinControl*>(this)) w = win->ClientWidget();
  const QPoint g = w->mapToGlobal(QPoint(P.X, P.Y));
  return {g.x(), g.y()};
}

TPoint TControl::ScreenToClient(TPoint P) const {
  const QWidget* w = widget_;
  if (auto* win = dynamic_cast<const TWinControl*>(this)) w = win->ClientWidget();
  const QPoint l = w->mapFromGlobal(QPoint(P.X, P.Y));
  return {l.x(), l.y()};
}

bool TControl::MouseCapture() const { return QWidget::mouseGrabber() == widget_; }

void TControl::SetMouseCapture(bool Value) {
  if (Value)
    widget_->grabMouse();
  else if (MouseCapture())
    widget_->releaseMouse();
}

void TControl::AssignProperties(const TControl& Source) {
  if (&Source == this) return;
  SetTag(Source.Tag());
  SetAlign(Source.align_);
  SetAnchors(Source.anchors_);
  SetBounds(Source.left_, Source.top_, Source.width_, Source.height_);
  SetEnabled(Source.enabled_);
  if (Source.parentColor_)
    SetParentColor(true);
  else
    SetColor(Source.color_);
  if (Source.parentFont_) {
    SetParentFont(true);
  } else {
    font_.Assign(Source.font_);
    parentFont_ = false;
  }
  SetCaption(Source.caption_);
  SetHint(Source.hint_);
  SetShowHint(Source.showHint_);
  SetCursor(Source.cursor_);
  SetPopupMenu(Source.popupMenu_);
  doubleBuffered_ = Source.doubleBuffered_;
  OnClick = Source.OnClick;
  OnDblClick = Source.OnDblClick;
  OnMouseDown = Source.OnMouseDown;
  OnMouseUp = Source.OnMouseUp;
  OnMouseMove = Source.OnMouseMove;
  OnResize = Source.OnResize;
  SetVisible(Source.visible_);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::Resize() {
  if (OnResize) SafeCall([this] { OnResize(this); });
}

void TControl::DispatchMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, bool Double) {
  if (!enabled_) return;
  auto alive = alive_;
  if (Double) {
    Shift |= ssDouble;
    if (Button == mbLeft) {
      pressed_ = false;
      SafeCall([&] { DblClick(); });
      if (!*alive) return;
    }
  } else if (Button == mbLeft) {
    pressed_ = true;
  }
  SafeCall([&] { MouseDown(Button, Shift, X, Y); });
}

void TControl::DispatchMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  auto alive = alive_;
  const bool click = Button == mbLeft && pressed_ && X >= 0 && Y >= 0 && X < width_ && Y < height_;
  if (Button == mbLeft) pressed_ = false;
  SafeCall([&] { MouseUp(Button, Shift, X, Y); });
  if (!*alive || !click || !enabled_ || !clickOnRelease_) return;
  SafeCall([&] { Click(); });
}

void TControl::DispatchMouseMove(TShiftState Shift, int X, int Y) {
  SafeCall([&] { MouseMove(Shift, X, Y); });
}

void TControl::DispatchPaint(void* QtPainter) {
  auto* painter = static_cast<QPainter*>(QtPainter);
  canvas_.BindPainter(painter, width_, height_);
  canvas_.Font() = font_;
  canvas_.Brush().SetColor(color_ == clNone ? clBlack : color_);
  const TColor background = BackgroundColor();
  if (background != clNone) painter->fillRect(QRect(0, 0, width_, height_), ToQColor(background));
  SafeCall([this] { Paint(); });
  canvas_.BindPainter(nullptr, 0, 0);
}

void TControl::DispatchResize(int W, int H) {
  // Qt reports sizes we set ourselves; only a window resized from outside changes ours.
  if (updatingFromWidget_ > 0 || !widget_->isWindow()) return;
  if (W == width_ && H == height_) return;
  ++updatingFromWidget_;
  TakeGeometry(left_, top_, W, H);
  --updatingFromWidget_;
}

void TControl::MarkProgrammaticMove() { lastProgrammaticMove_ = QDateTime::currentMSecsSinceEpoch(); }

void TControl::DispatchMove(int X, int Y) {
  if (updatingFromWidget_ > 0) return;
  if (QDateTime::currentMSecsSinceEpoch() - lastProgrammaticMove_ < 500) return;
  if (X == left_ && Y == top_) return;
  left_ = X;
  top_ = Y;
  SafeCall([this] { Moved(); });
}

void TControl::DispatchContextPopup(int ScreenX, int ScreenY) {
  if (popupMenu_ != nullptr) SafeCall([&] { popupMenu_->Popup(ScreenX, ScreenY); });
}

// ---- TGraphicControl, TCustomControl

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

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

// ---- virtual keys

std::uint16_t VirtualKeyFromQtKey(int k) {
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<std::uint16_t>(k);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<std::uint16_t>(k);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<std::uint16_t>(VK_F1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Minus: return VK_OEM_MINUS;
    case Qt::Key_Period: return VK_OEM_PERIOD;
    case Qt::Key_Slash: return VK_OEM_2;
    case Qt::Key_Semicolon: return VK_OEM_1;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_NumberSign: return VK_OEM_2;
    case Qt::Key_Less:
    case Qt::Key_Greater: return VK_OEM_102;
    case Qt::Key_BracketLeft: return VK_OEM_4;
    case Qt::Key_Backslash: return VK_OEM_5;
    case Qt::Key_BracketRight: return VK_OEM_6;
    case Qt::Key_Apostrophe: return VK_OEM_7;
    case Qt::Key_QuoteLeft: return VK_OEM_3;
    case Qt::Key_Udiaeresis: return VK_OEM_1;
    case Qt::Key_Odiaeresis: return VK_OEM_3;
    case Qt::Key_Adiaeresis: return VK_OEM_7;
    case Qt::Key_ssharp: return VK_OEM_4;
    default: return 0;
  }
}

int QtKeyFromVirtualKey(std::uint16_t vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + (vk - VK_F1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return Qt::Key_0 + (vk - VK_NUMPAD0);
  for (int k : {Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Shift, Qt::Key_Control,
                Qt::Key_Alt, Qt::Key_Pause, Qt::Key_CapsLock, Qt::Key_Escape, Qt::Key_Space,
                Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home, Qt::Key_Left,
                Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Print, Qt::Key_Insert,
                Qt::Key_Delete, Qt::Key_Help, Qt::Key_Meta, Qt::Key_Menu, Qt::Key_Asterisk,
                Qt::Key_Plus, Qt::Key_Comma, Qt::Key_Minus, Qt::Key_Period, Qt::Key_Slash})
    if (VirtualKeyFromQtKey(k) == vk) return k;
  return 0;
}
