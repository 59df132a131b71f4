// TControl, TGraphicControl and TCustomControl: geometry, appearance, mouse and paint dispatch.
#include "platform/gui/controls.h"

#include <QApplication>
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

#include "platform/base/sysutils.h"
#include "platform/kernel/application.h"
#include "platform/gui/custom_cursors.h"
#include "platform/gui/double_buffer.h"
#include "platform/gui/hint_windows.h"
#include "platform/gui/set_cursor.h"
#include "platform/gui/qt/paint_area.h"
#include "platform/gui/qt/widget_bridge.h"
#include "platform/graphics/qt_graphics.h"
#include "platform/graphics/qt_text.h"
#include "platform/kernel/qtext.h"

// ---- TControl

TControl* ControlOfBridged(TBridgedControl* Control) {
  // Every control the widget bridge carries is a TControl.
  return static_cast<TControl*>(Control);
}

TControl* ControlOfWidget(QWidget* Widget) { return ControlOfBridged(BridgedControlOfWidget(Widget)); }

TControl::TControl(TComponent* AOwner) : TControl(AOwner, new QvWidget<QWidget>()) {}

// alive_ is a shared flag: the mouse dispatch methods hold a copy, so after a handler has
// destroyed the control they can still read it and stop.
TControl::TControl(TComponent* AOwner, QWidget* AWidget)
    : TComponent(AOwner), widget_(AWidget), alive_(std::make_shared<bool>(true)) {
  Init();
}

void TControl::Init() {
  // A widget that is not a ControlBridge is accepted too; it just gets no link back to this
  // control.
  if (auto* bridge = dynamic_cast<ControlBridge*>(widget_)) bridge->Attach(this);
  widget_->setAttribute(Qt::WA_NoMousePropagation, false);
  // WindowProc can be replaced from outside. Perform and the window handle below both go through
  // it, so a replacement sees the messages of both routes.
  WindowProc = [this](TMessage& m) { WndProc(m); };
  handle_ = AllocateHWnd([this](TMessage& m) {
    // WindowProc is looked up for each message, so a later replacement takes effect here. When it
    // is empty, handle messages go to DefWindowProc, whereas Perform falls back to WndProc.
    if (WindowProc)
      WindowProc(m);
    else
      DefWindowProc(m);
  });
  // A font change made directly on this control ends its following of the parent's font.
  // fontFromParent_ marks the changes that come from the parent, which must not do so.
  font_.OnChange = [this](TFont&) {
    if (!fontFromParent_) parentFont_ = false;
    Perform(CM_FONTCHANGED);
  };
  widget_->setFont(RenderFont(ToQFont(font_), TTextRendering::trDesktop));
}

TControl::~TControl() {
  *alive_ = false;
  // The cleanup below still needs widget_ and parent_, so the control leaves its menu, parent and
  // window handle first. A mouse grab is released before the widget goes, and the widget is
  // disposed of last.
  SetPopupMenu(nullptr);
  if (parent_ != nullptr) parent_->RemoveControl(this);
  DeallocateHWnd(handle_);
  handle_ = 0;
  if (QWidget::mouseGrabber() == widget_) widget_->releaseMouse();
  DisposeWidget(widget_);
  widget_ = nullptr;
}

// Runs the message synchronously, so LParam may point to a local of the caller. The result is 0
// unless a handler sets it.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m{Msg, WParam, LParam, 0};
  if (WindowProc)
    WindowProc(m);
  else
    WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETREDRAW:
      // WParam 0 locks the window's drawing (nothing is painted); 1 unlocks it (the caller
      // invalidates what changed meanwhile). A control that keeps its picture shows that one
      // while locked (else the toolkit would leave its area to what lies below).
      if (KeepsPicture()) {
        // The picture is taken only on the step from unlocked to locked, and not while painting is
        // already held. Taking it again on a repeated lock would capture changes made since the
        // first one.
        if (Message.WParam == 0 && !redrawOff_ && !PaintHeld()) KeepShownPicture();
        redrawOff_ = Message.WParam == 0;
        // redrawOff_ must be cleared before this call, because PaintOwed drops the kept picture
        // only when it finds the lock gone.
        if (!redrawOff_) PaintOwed();
        return;
      }
      widget_->setUpdatesEnabled(Message.WParam != 0);
      return;
    case CM_ENABLEDCHANGED: EnabledChanged(); return;
    case CM_COLORCHANGED: ColorChanged(); return;
    case CM_FONTCHANGED: FontChanged(); return;
    case CM_TEXTCHANGED: TextChanged(); return;
    case CM_VISIBLECHANGED: VisibleChanged(); return;
    case CM_CURSORCHANGED:
      shapeChosen_ = false;
      // With crDefault the widget gives up its own cursor, and Qt then shows the one of its parent
      // widget.
      if (cursor_ == crDefault)
        widget_->unsetCursor();
      else
        widget_->setCursor(QtCursor(cursor_));
      return;
    case CM_PARENTCOLORCHANGED:
      // WParam non-zero: LParam is the colour to take; else the parent's colour.
      if (parentColor_) {
        const TColor c = Message.WParam != 0 ? static_cast<TColor>(Message.LParam)
                                             : (parent_ != nullptr ? parent_->Color() : color_);
        // An equal colour ends here, so CM_COLORCHANGED and its repaint happen only for a real
        // change.
        if (c != color_) {
          color_ = c;
          Perform(CM_COLORCHANGED);
        }
      }
      return;
    case CM_PARENTFONTCHANGED:
      if (parentFont_) {
        const TFont* source = Message.WParam != 0 ? reinterpret_cast<const TFont*>(Message.LParam)
                                                  : (parent_ != nullptr ? &parent_->Font() : nullptr);
        if (source != nullptr && source != &font_) {
          // The flag surrounds the Assign so that font_.OnChange leaves parentFont_ set; without
          // it, the first font taken from the parent would also be the last.
          fontFromParent_ = true;
          font_.Assign(*source);
          fontFromParent_ = false;
        }
      }
      return;
    // For CM_HINTSHOW a result of 0 lets the hint appear, while for CM_DIALOGCHAR it means the key
    // was not used; DispatchHintShow and DialogChar read it that way.
    case CM_HINTSHOW:
    case CM_CANCELMODE:
    case CM_DIALOGCHAR:
      Message.Result = 0;
      return;
    default:
      DefWindowProc(Message);
  }
}

// parent_ is not assigned here; RemoveControl and InsertControl do the work. The old parent lets
// go before the new one takes the control.
void TControl::SetParent(TWinControl* AParent) {
  if (AParent == parent_) return;
  if (AParent == this) throw EComponentError("A control cannot have itself as its parent");
  if (parent_ != nullptr) parent_->RemoveControl(this);
  if (AParent != nullptr) AParent->InsertControl(this);
}

// Negative sizes become 0, so a width of -10 is stored as 0. Unchanged bounds return early,
// without a widget update, notification or new alignment.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  // This has to be worked out before the fields are overwritten. When size and position change
  // together, only the resize branch runs and Moved is not called.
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
  // Qt may report the new geometry back while setGeometry runs. DispatchResize and DispatchMove
  // ignore such reports while the counter is above zero; a counter rather than a flag keeps nested
  // updates correct.
  ++updatingFromWidget_;
  widget_->setGeometry(left_, top_, width_, height_);
  --updatingFromWidget_;
}

// Stores a geometry the widget already has, so unlike SetBounds it neither sets the widget's
// geometry nor asks the parent to align.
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

// Keeps the difference between outer and client width. With a width of 200 and a client width of
// 180, asking for 150 gives 200 + 150 - 180 = 170.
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
  // The widget is shown or hidden before CM_VISIBLECHANGED, so handlers of the message find it
  // already switched. The parent is asked to align last.
  SyncWidgetVisibility();
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0);
  if (align_ != alNone) RequestAlign();
}

void TControl::SyncWidgetVisibility() { widget_->setVisible(visible_); }

// Differs from visible_: Qt also counts the ancestors, so a control with visible_ set is not
// showing inside a hidden parent.
bool TControl::Showing() const { return widget_->isVisible(); }

void TControl::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  widget_->setEnabled(Value);
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor Value) {
  // Cleared before the comparison, so setting even the present colour stops the control from
  // following its parent.
  parentColor_ = false;
  if (Value == color_) return;
  color_ = Value;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool Value) {
  parentColor_ = Value;
  if (Value && parent_ != nullptr) ParentColorChanged(parent_->Color());
}

void TControl::ParentColorChanged(TColor ParentColor) {
  Perform(CM_PARENTCOLORCHANGED, 1, static_cast<LPARAM>(ParentColor));
}

void TControl::SetParentFont(bool Value) {
  parentFont_ = Value;
  if (Value && parent_ != nullptr) ParentFontChanged(parent_->Font());
}

void TControl::ParentFontChanged(const TFont& ParentFont) {
  // The font travels as a bare pointer, which works because Perform returns only after the message
  // is handled. A handler must not keep the pointer.
  Perform(CM_PARENTFONTCHANGED, 1, reinterpret_cast<LPARAM>(&ParentFont));
}

void TControl::SetCaption(const std::string& Value) {
  if (Value == caption_) return;
  caption_ = Value;
  Perform(CM_TEXTCHANGED);
}

void TControl::SetHint(const std::string& Value) {
  hint_ = Value;
  widget_->setToolTip(ToQString(Value));
}

void TControl::SetShowHint(bool Value) { showHint_ = Value; }

void TControl::SetCursor(TCursor Value) {
  if (Value == cursor_) return;
  cursor_ = Value;
  Perform(CM_CURSORCHANGED);
}

void TControl::FontChanged() {
  widget_->setFont(RenderFont(ToQFont(font_), TTextRendering::trDesktop));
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

void TControl::InvalidateRect(const TRect& R) { widget_->update(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top); }

void TControl::Repaint() {
  // QWidget::repaint paints at once but does nothing for a hidden widget, so a hidden one gets an
  // update request instead.
  if (widget_->isVisible())
    widget_->repaint();
  else
    widget_->update();
}

// Only schedules a paint, as Invalidate does; code that needs the pixels at once has to call
// Repaint.
void TControl::Update() { widget_->update(); }

void TControl::BringToFront() {
  widget_->raise();
  if (parent_ != nullptr) {
    // The parent's list is kept in step with Qt's stacking order: the last entry is the frontmost
    // control, and SendToBack puts its control first.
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
  // For a windowed control, client coordinates count from its client widget, which need not start
  // at the outer widget's corner.
  if (asWinControl_ != nullptr) w = asWinControl_->ClientWidget();
  const QPoint g = w->mapToGlobal(QPoint(P.X, P.Y));
  return {g.x(), g.y()};
}

TPoint TControl::ScreenToClient(TPoint P) const {
  const QWidget* w = widget_;
  if (asWinControl_ != nullptr) w = asWinControl_->ClientWidget();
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

// Goes through the setters so that the widget and the messages follow each change. Visibility
// comes last, so a control that becomes visible here already has its other properties.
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
    // Cleared explicitly, so the control stops following its parent's font even if Assign reports
    // no change.
    parentFont_ = false;
  }
  SetCaption(Source.caption_);
  SetHint(Source.hint_);
  SetShowHint(Source.showHint_);
  SetCursor(Source.cursor_);
  SetPopupMenu(Source.popupMenu_);
  doubleBuffered_ = Source.doubleBuffered_;
  // The handlers are copied after the bounds, so the SetBounds above calls the OnResize this
  // control had before, not the copied one.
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
  HintPointerMoved(widget_, {}, false);
  if (!enabled_) return;
  // Any handler below may destroy this control. The local copy keeps the flag readable, and it
  // must be checked before a member is touched again.
  auto alive = alive_;
  // The control with the focus ends what it has open before the press is handled.
  if (TControl* focused = ControlOfBridged(ControlFocusedBeforePress())) {
    SafeCall([&] { focused->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(this)); });
    if (!*alive) return;
  }
  // A double press runs DblClick and then MouseDown with ssDouble set. If doubleClicks_ is off, it
  // counts as an ordinary press.
  if (Double && doubleClicks_) {
    Shift |= ssDouble;
    if (Button == mbLeft) {
      // With pressed_ cleared, the release that ends a double click does not produce a further
      // Click.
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
  // Decided before MouseUp runs, since pressed_ is reset next. The release must lie inside the
  // control: at a width of 80, X from 0 to 79 counts and 80 does not.
  const bool click = Button == mbLeft && pressed_ && X >= 0 && Y >= 0 && X < width_ && Y < height_;
  if (Button == mbLeft) pressed_ = false;
  SafeCall([&] { MouseUp(Button, Shift, X, Y); });
  // The alive check comes first because the other conditions read members. enabled_ is read again
  // since the MouseUp handler may have disabled the control.
  if (!*alive || !click || !enabled_ || !clickOnRelease_) return;
  SafeCall([&] { Click(); });
}

// Fills Info with defaults that a CM_HINTSHOW handler may change through the pointer. The hint is
// wanted only if the result is 0 and the text is not empty afterwards.
bool TControl::DispatchHintShow(TPoint ClientPos, THintInfo& Info) {
  if (!showHint_) return false;
  Info = THintInfo{};
  Info.HintControl = this;
  Info.CursorPos = ClientPos;
  Info.CursorRect = ClientRect();
  const TPoint screen = ClientToScreen(ClientPos);
  // The hint starts 20 pixels below the pointer: a pointer at screen (300, 400) gives (300, 420).
  Info.HintPos = {screen.X, screen.Y + 20};
  Info.HintStr = hint_;
  // Starts as suppressed, so no hint appears if the call ends without delivering a result.
  LRESULT suppressed = 1;
  SafeCall([&] { suppressed = Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info)); });
  return suppressed == 0 && !Info.HintStr.empty();
}

bool TControl::DispatchHint(TPoint ClientPos, TBridgeHint& Hint) {
  THintInfo info;
  if (!DispatchHintShow(ClientPos, info)) return false;
  Hint = TBridgeHint{info.HintStr, info.HintPos, info.CursorRect};
  // A hint in its own colour, width or window kind shows in a window of ours.
  if (info.HintWindowClass || info.HintColor != clInfoBk || info.HintMaxWidth > 0) {
    // CursorRect is in client coordinates, while the hint window is given a screen rectangle; only
    // the corner is mapped and the size stays.
    const TPoint topLeft = ClientToScreen(Point(info.CursorRect.Left, info.CursorRect.Top));
    const TRect screenRect = Bounds(topLeft.X, topLeft.Y, info.CursorRect.Width(), info.CursorRect.Height());
    ShowHintWindow(widget_, info.HintWindowClass, info.HintColor, info.HintMaxWidth, info.HintPos, screenRect,
                   info.HintStr);
    Hint.Shown = true;
  }
  return true;
}

bool TControl::DispatchContextMenu(int ScreenX, int ScreenY) {
  if (PopupMenu() == nullptr) return false;
  DispatchContextPopup(ScreenX, ScreenY);
  return true;
}

void TControl::DispatchMouseEnter() {
  SafeCall([&] { Perform(CM_MOUSEENTER); });
}

void TControl::DispatchMouseLeave() {
  HintPointerMoved(widget_, {}, false);
  SafeCall([&] { Perform(CM_MOUSELEAVE); });
}

bool TControl::DialogChar(char Key, LPARAM KeyData) {
  // The cast stops a char with a negative value from being sign-extended: byte 0xE9 arrives as
  // 233, not as a huge WPARAM.
  return Perform(CM_DIALOGCHAR, static_cast<unsigned char>(Key), KeyData) != 0;
}

// The first single ampersand decides, and case is ignored. In "Save && E&xit" the doubled pair is
// skipped as literal text, so X matches and S does not. An empty caption or a lone ampersand at
// the end matches nothing.
bool IsAccel(char Key, const std::string& Caption) {
  for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != '&') continue;
    if (Caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return AnsiUpperCase(std::string(1, Caption[i + 1])) == AnsiUpperCase(std::string(1, Key));
  }
  return false;
}

void TControl::DispatchMouseMove(TShiftState Shift, int X, int Y) {
  // Only a hint showing needs the screen point (mapping it costs on every move).
  if (ShowingHintWindow() != nullptr) HintPointerMoved(widget_, ClientToScreen(Point(X, Y)), true);
  SafeCall([&] { MouseMove(Shift, X, Y); });
}

void TControl::SetOpaquePaint(bool Value) { widget_->setAttribute(Qt::WA_OpaquePaintEvent, Value); }

void TControl::DispatchPaint(void* QtPainter) {
  auto* target = static_cast<QPainter*>(QtPainter);
  // A control with a background colour paints all of itself opaque (PaintThrough fills it first).
  const bool opaque = BackgroundColor() != clNone;
  // While drawing is locked or held, Paint is not called and the kept picture is shown. It may not
  // exist yet if nothing was captured, so an empty one is created.
  if (KeepsPicture() && (redrawOff_ || PaintHeld())) {
    if (!keptPicture_) keptPicture_ = std::make_unique<TKeptPicture>();
    keptPicture_->Show(*target, width_, height_);
    return;
  }
  if (doubleBuffered_ && BuffersPaint()) {
    PaintDoubleBuffered(*target, width_, height_, [this](QPainter& Painter) { PaintThrough(&Painter); }, opaque);
    return;
  }
  PaintThrough(target);
}

void TControl::KeepShownPicture() {
  if (!KeepsPicture()) return;
  if (!keptPicture_) keptPicture_ = std::make_unique<TKeptPicture>();
  // A control not shown shows nothing to keep; its first paint comes after the suspension.
  const bool shown = widget_->isVisible();
  const TPaintAreaScope painting(Rect(0, 0, width_, height_));
  // A control that is not shown passes a size of 0 by 0. The device pixel ratio is passed along so
  // the picture can match the screen's resolution.
  keptPicture_->Take(shown ? width_ : 0, shown ? height_ : 0, widget_->devicePixelRatioF(),
                     [this](QPainter& Painter) { PaintThrough(&Painter); }, BackgroundColor() != clNone);
}

void TControl::PaintOwed() {
  if (!keptPicture_) return;
  const QRegion owed = keptPicture_->TakeOwed();
  // This update is only scheduled, so the picture can be dropped below before the paint arrives,
  // and that paint then goes through Paint. If a lock or hold remains, the picture stays.
  if (!owed.isEmpty()) widget_->update(owed);
  if (!redrawOff_ && !PaintHeld()) keptPicture_.reset();
}

// Binds the canvas to the painter just for this one paint. Font and brush colour are set anew each
// time, so what an earlier Paint left in them does not carry over.
void TControl::PaintThrough(QPainter* painter) {
  canvas_.BindPainter(painter, width_, height_);
  canvas_.SetTextRendering(TextRendering());
  canvas_.Font() = font_;
  canvas_.Brush().SetColor(color_ == clNone ? clBlack : color_);
  const TColor background = BackgroundColor();
  if (background != clNone) painter->fillRect(QRect(0, 0, width_, height_), ToQColor(background));
  SafeCall([this] { Paint(); });
  // The painter belongs to the caller, so the canvas must not hold on to it after the paint.
  canvas_.BindPainter(nullptr, 0, 0);
}

void TControl::DispatchResize(int W, int H) {
  // Qt reports sizes we set ourselves; only a window resized from outside changes ours.
  if (updatingFromWidget_ > 0 || !widget_->isWindow()) return;
  if (W == width_ && H == height_) return;
  // Resize handlers run inside TakeGeometry; raising the counter makes size and move reports
  // arriving meanwhile be ignored.
  ++updatingFromWidget_;
  TakeGeometry(left_, top_, W, H);
  --updatingFromWidget_;
}

void TControl::DispatchShowing(bool Shown) {
  SafeCall([this, Shown] { Perform(CM_SHOWINGCHANGED, Shown ? 1 : 0); });
}

void TControl::MarkProgrammaticMove() { lastProgrammaticMove_ = QDateTime::currentMSecsSinceEpoch(); }

void TControl::DispatchMove(int X, int Y) {
  if (updatingFromWidget_ > 0) return;
  // Window systems can report a move late, after the counter has dropped back to zero. Reports
  // within 500 ms of MarkProgrammaticMove are therefore ignored: marked at 10000, one at 10499 is
  // dropped and one at 10500 is taken.
  if (QDateTime::currentMSecsSinceEpoch() - lastProgrammaticMove_ < 500) return;
  if (X == left_ && Y == top_) return;
  // The position is stored before Moved runs, so its handlers read the new one. The widget has
  // already moved and is not set again.
  left_ = X;
  top_ = Y;
  SafeCall([this] { Moved(); });
}

// ---- TGraphicControl, TCustomControl

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
