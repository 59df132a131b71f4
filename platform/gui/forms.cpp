/*
 * Puts forms, the screen and data modules on Qt widgets. A form has an outer window and a child
 * client widget that is kept below an optional menu bar. Close requests and activation come in
 * through the window, key presses through an event filter on the application; both find the
 * control behind the widget and call its Dispatch methods. Size changes pass through SetBounds,
 * which applies the constraints, and then through the geometry methods that lay out menu bar and
 * client area. Forms enter the global screen's list when constructed and leave it when destroyed,
 * and a changed menu walks that list to find the bars to rebuild.
 */
#include "platform/gui/forms.h"

#include "platform/base/textconv.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPoint>
#include <QPointer>
#include <QScreen>
#include <QSize>
#include <QTimer>

#include <algorithm>

#include "platform/base/textconv.h"
#include "platform/gui/dialog_place.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/qt/keymap.h"
#include "platform/gui/menus.h"
#include "platform/gui/custom_cursors.h"
#include "platform/gui/qt/widget_bridge.h"
#include "platform/kernel/qtext.h"

namespace {

TScreen gScreen;

// The window of a form: passes close requests, activation and window geometry to the form.
class QvFormWindow : public QvWidget<QWidget> {
public:
  // Keeps this window out of Qt's count of windows whose closing may end the program.
  QvFormWindow() { setAttribute(Qt::WA_QuitOnClose, false); }

protected:
  void closeEvent(QCloseEvent* e) override {
    // An accepted close event would make Qt hide the window itself. Ignoring it leaves the
    // decision to the form, whose handlers may refuse or choose another action.
    e->ignore();
    if (auto* form = dynamic_cast<TCustomForm*>(Control())) form->DispatchCloseRequest();
  }
  bool event(QEvent* e) override {
    // The form hears of the change before Qt's own handling, which still runs afterwards because
    // the event is not swallowed.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) {
      if (auto* form = dynamic_cast<TCustomForm*>(Control()))
        form->DispatchActivation(e->type() == QEvent::WindowActivate);
    }
    return QvWidget<QWidget>::event(e);
  }
};

// Routes key presses as the framework does: main-menu short-cuts first, then the form's key
// preview, then the control with the focus; a handler that sets the key to 0 consumes it.
class KeyRouter : public QObject {
protected:
  // Returning true ends the event here, and false lets Qt deliver it to the widget. Installed on
  // the application, the filter sees the events of other objects too, so anything that is not a
  // key event for a widget is passed over at the start.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (w == nullptr) return false;
    // Only the first receiver: the focus widget of its window, or the window when nothing in it
    // has the focus (a key passed on to the parents is not routed twice).
    QWidget* focus = w->window()->focusWidget();
    const bool first = w == focus || (w->isWindow() && (focus == nullptr || focus == w));
    if (!first) return false;
    TControl* control = ControlOfWidget(w);
    TWinControl* target = nullptr;
    // Climbs from the control under the widget to the nearest one that is a TWinControl, since
    // that is the type with the key dispatch methods.
    for (TControl* c = control; c != nullptr; c = c->Parent())
      if ((target = dynamic_cast<TWinControl*>(c)) != nullptr) break;
    if (target == nullptr) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    TCustomForm* form = target->GetParentForm();
    const TShiftState shift = ShiftFromQt(key->modifiers(), Qt::NoButton);
    // From here on 0 has two meanings: before a dispatch it is a key without a virtual code, after
    // one it is a key that a handler consumed.
    std::uint16_t vk = VirtualKeyFromQtKey(key->key());
    const bool keypad = (key->modifiers() & Qt::KeypadModifier) != 0;
    // Qt gives the same key code for a digit on the main row and on the keypad, and tells them
    // apart by the modifier alone. Keypad 7 therefore becomes VK_NUMPAD0 + 7, while the 7 of the
    // main row keeps its ordinary code.
    if (keypad && key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9)
      vk = static_cast<std::uint16_t>(VK_NUMPAD0 + (key->key() - Qt::Key_0));
    // The keypad's decimal key yields a period or a comma depending on the keyboard layout; both
    // become VK_DECIMAL. The flag goes along to the target, which could not tell the key's origin
    // from the character.
    const bool keypadDecimal = keypad && (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma);
    if (keypadDecimal) vk = VK_DECIMAL;
    // Tab moves the focus unless the control claims it (CM_WANTSPECIALKEY, WM_GETDLGCODE); a
    // claimed Tab never reaches the window system's focus chain.
    const bool tab = vk == VK_TAB && !(shift & (ssCtrl | ssAlt));
    const bool tabClaimed = tab && target != form && target->WantsSpecialKey(VK_TAB);
    // A handler may destroy the widget that received the key. The pointer then turns null, and
    // each check after a dispatch returns true at once, so neither this method nor Qt goes on with
    // the dead receiver.
    QPointer<QWidget> guard(w);
    if (e->type() == QEvent::KeyRelease) {
      if (vk == 0) return false;
      // When the form itself is the target, the preview is skipped, or it would get the same key
      // twice.
      if (form != nullptr && form != target && form->KeyPreview()) {
        form->DispatchKeyUp(vk, shift);
        if (vk == 0 || guard.isNull()) return true;
      }
      // An unclaimed Tab is left to Qt's focus chain, but only after the form's preview has had
      // its chance at it.
      if (tab && !tabClaimed) return false;
      target->DispatchKeyUp(vk, shift, keypadDecimal);
      return vk == 0 || guard.isNull() || tabClaimed;
    }
    if (vk != 0) {
      bool taken = false;
      // The menu is asked before any key handler, so a short-cut works whatever control has the
      // focus.
      if (form != nullptr) SafeCall([&] { taken = form->IsShortCut(vk, shift); });
      if (taken || guard.isNull()) return true;
      if (form != nullptr && form != target && form->KeyPreview()) {
        form->DispatchKeyDown(vk, shift);
        if (vk == 0 || guard.isNull()) return true;
      }
      if (tab && !tabClaimed) return false;
      target->DispatchKeyDown(vk, shift, keypadDecimal);
      if (vk == 0 || guard.isNull()) return true;
      // A letter or digit typed with Alt is offered to the form's controls as an accelerator.
      if ((shift & ssAlt) && !(shift & ssCtrl) && form != nullptr &&
          ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) {
        // Virtual codes of letters are the capitals, and the accelerator is offered in lower case:
        // 'A' (65) becomes 'a' (97). Digits go through unchanged.
        const char ch = static_cast<char>(vk >= 'A' && vk <= 'Z' ? vk + 32 : vk);
        bool taken = false;
        SafeCall([&] { taken = form->DialogChar(ch, KF_ALTDOWN_DATA | 1); });
        if (taken || guard.isNull()) return true;
      }
    }
    // A claimed Tab arrives as the character 9 as well, as keyboards send it.
    const QString text = tabClaimed && key->text().isEmpty() ? QString("\t") : key->text();
    // This path takes characters that code page 1252 cannot hold. A Greek omega (U+03A9) goes this
    // way; the euro sign (U+20AC) is also above 255 but has a place in that code page, so it takes
    // the single-byte path below. Ctrl and Alt combinations are not treated as typed text on
    // either path.
    if (text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        text[0].unicode() > 255 && CodePointToCp1252(text[0].unicode()) < 0 && target->WantsWideChars()) {
      char16_t wide = text[0].unicode();
      // A control that keeps wide text inserts the character itself.
      target->DispatchWideKeyPress(wide, keypadDecimal);
      return true;
    }
    if (text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      const std::string ansi = FromQString(text);
      // A character whose conversion yields nothing becomes 0 and is not dispatched, as 0 would
      // read as already consumed.
      char ch = ansi.empty() ? '\0' : ansi[0];
      if (ch != '\0') {
        if (form != nullptr && form != target && form->KeyPreview()) {
          form->DispatchKeyPress(ch);
          if (ch == '\0' || guard.isNull()) return true;
        }
        target->DispatchKeyPress(ch, keypadDecimal);
        if (ch == '\0' || guard.isNull()) return true;
      }
    }
    // A claimed Tab stops here even if no handler set it to 0; passing it on would let Qt move the
    // focus.
    return tabClaimed;
  }
};

bool gGlueInstalled = false;

}  // namespace

TScreen* Screen = &gScreen;

// May be called any number of times. Without a QApplication it returns before setting the flag, so
// a later call can still do the work; once installed, the flag prevents a second filter, which
// would dispatch each key twice.
void InstallFormsGlue() {
  if (gGlueInstalled || QApplication::instance() == nullptr) return;
  gGlueInstalled = true;
  qApp->installEventFilter(new KeyRouter());
  // Only Application->Terminate ends the program, not the closing of some last window.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  Application->MainFormShowHook = [] {
    if (auto* form = dynamic_cast<TCustomForm*>(Application->MainForm())) form->Show();
  };
  Application->ShowExceptionHook = [](const std::string& message) {
    std::string text = message;
    // Ends the report with a full stop: "Disk full" becomes "Disk full.", while an empty message
    // stays empty.
    if (!text.empty() && text.back() != '.') text += '.';
    MessageBox(0, text, Application->Title(), MB_OK | MB_ICONERROR);
  };
}

// ---- TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner, new QvFormWindow()) {
  InstallFormsGlue();
  // The form has two widgets attached to it: the outer window, and this child, which ClientWidget
  // returns.
  auto* client = new QvWidget<QWidget>(Widget());
  client->Attach(this);
  client->clientRole = true;
  client_ = client;
  // The window must live as long as the form, which frees itself through Release or its owner and
  // not through Qt's close handling.
  Widget()->setAttribute(Qt::WA_DeleteOnClose, false);
  Widget()->hide();
  // No handler is assigned yet, so this hides the form without running OnHide.
  SetVisible(false);
  // Runs after each change of a limit. The window gets the new limits first, then the present
  // bounds go through SetBounds again to be clamped: a form 300 wide whose minimum width becomes
  // 400 grows to 400 at once.
  constraints_.OnChange = [this] {
    ApplyConstraints();
    SetBounds(left_, top_, width_, height_);
  };
  ApplyWindowFlags();
  Screen->AddForm(this);
  Font().SetName("MS Sans Serif");
  Font().SetHeight(-11);
}

TCustomForm::~TCustomForm() {
  // A derived form has gone by now: its own handlers must not run any more.
  OnResize = nullptr;
  OnShow = nullptr;
  OnHide = nullptr;
  OnActivate = nullptr;
  OnDeactivate = nullptr;
  DisableAlign();
  // Runs before DestroyComponents, so the handler can still use the components the form owns.
  if (OnDestroy) SafeCall([this] { OnDestroy(this); });
  // Leaving the list first keeps TMainMenu::MenuChanged from reaching a form that is being taken
  // apart.
  Screen->RemoveForm(this);
  if (Application != nullptr && Application->MainForm() == this) Application->SetMainForm(nullptr);
  // The menu may outlive the form and must not notify it once it is gone.
  if (menu_ != nullptr) menu_->RemoveFreeNotification(this);
  // Done in this body and not left to the base destructor, so that virtual calls made meanwhile
  // still arrive at TCustomForm's overrides.
  DestroyComponents();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  // The menu is being destroyed: the pointer is cleared first, so the rebuild removes the bar
  // instead of filling it from a dying object.
  if (Operation == TOperation::opRemove && AComponent == menu_) {
    menu_ = nullptr;
    RebuildMenuBar();
  }
}

int TCustomForm::MenuHeight() const {
  // Tests isHidden and not isVisible, because a bar inside a window that is not shown yet is
  // invisible without being hidden. Its height counts already, so the client height is right
  // before the first showing.
  return (menuBar_ != nullptr && !menuBar_->isHidden()) ? menuBar_->sizeHint().height() : 0;
}

int TCustomForm::ClientHeight() const {
  // A form 100 high with a 22-pixel menu bar has 78 left for its client area; one lower than its
  // bar gets 0, not a negative height.
  const int h = height_ - MenuHeight();
  return h < 0 ? 0 : h;
}

void TCustomForm::LayoutClient() {
  const int menu = MenuHeight();
  if (menuBar_ != nullptr) menuBar_->setGeometry(0, 0, width_, menu);
  client_->setGeometry(0, menu, width_, ClientHeight());
}

void TCustomForm::UpdateWidgetGeometry() {
  QWidget* w = Widget();
  applyingFlags_ = true;
  MarkProgrammaticMove();
  w->move(left_, top_);
  w->resize(width_, height_);
  applyingFlags_ = false;
  // The layout works from the stored width and height, so it need not wait for the window's resize
  // event.
  LayoutClient();
}

void TCustomForm::Resize() {
  // The client area is sized first, so whatever the base class does next finds it at its new size.
  LayoutClient();
  TWinControl::Resize();
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // A limit of 0 is skipped. The maximum is applied after the minimum and so wins when the two
  // conflict: with a minimum of 400 and a maximum of 300, a width of 350 goes to 400 and ends at
  // 300.
  if (constraints_.MinWidth() > 0 && AWidth < constraints_.MinWidth()) AWidth = constraints_.MinWidth();
  if (constraints_.MinHeight() > 0 && AHeight < constraints_.MinHeight()) AHeight = constraints_.MinHeight();
  if (constraints_.MaxWidth() > 0 && AWidth > constraints_.MaxWidth()) AWidth = constraints_.MaxWidth();
  if (constraints_.MaxHeight() > 0 && AHeight > constraints_.MaxHeight()) AHeight = constraints_.MaxHeight();
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomForm::ApplyConstraints() {
  QWidget* w = Widget();
  // Hands the limits to Qt as well, so that they also hold when the user drags the window's edge;
  // SetBounds covers sizes set by the program. Qt has no 0 for "no maximum", hence
  // QWIDGETSIZE_MAX.
  w->setMinimumSize(std::max(0, constraints_.MinWidth()), std::max(0, constraints_.MinHeight()));
  w->setMaximumSize(constraints_.MaxWidth() > 0 ? constraints_.MaxWidth() : QWIDGETSIZE_MAX,
                    constraints_.MaxHeight() > 0 ? constraints_.MaxHeight() : QWIDGETSIZE_MAX);
}

// Works out the flags afresh from border style, border icons, form style and the top-most state,
// so each setter just stores its value and calls this. The border icons count only for the styles
// that reach the default case.
void TCustomForm::ApplyWindowFlags() {
  QWidget* w = Widget();
  Qt::WindowFlags flags = Qt::Window;
  switch (borderStyle_) {
    case bsNone: flags |= Qt::FramelessWindowHint; break;
    // Assigns instead of adding: Qt::Dialog and Qt::Tool are window types of their own that
    // already include Qt::Window.
    case bsDialog: flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    default:
      flags |= Qt::WindowTitleHint;
      if (borderIcons_ & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      if (borderIcons_ & biMinimize) flags |= Qt::WindowMinimizeButtonHint;
      if (borderIcons_ & biMaximize) flags |= Qt::WindowMaximizeButtonHint;
      break;
  }
  if (formStyle_ == fsStayOnTop || topMost_) flags |= Qt::WindowStaysOnTopHint;
  // Leaves a window alone whose flags are already right, sparing it the hiding and showing below.
  if (w->windowFlags() == flags) return;
  // Changing the flags hides a window; put it back as it was.
  const bool shown = w->isVisible();
  applyingFlags_ = true;
  MarkProgrammaticMove();
  w->setWindowFlags(flags);
  w->move(left_, top_);
  w->resize(width_, height_);
  if (shown) w->show();
  applyingFlags_ = false;
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (Value == borderStyle_) return;
  borderStyle_ = Value;
  ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (Value == borderIcons_) return;
  borderIcons_ = Value;
  ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  // The same style still has work to do while topMost_ is set, because this call also ends that
  // state.
  if (Value == formStyle_ && !topMost_) return;
  formStyle_ = Value;
  topMost_ = false;
  ApplyWindowFlags();
}

void TCustomForm::SetWindowTopMost(bool Value) {
  if (Value == topMost_) return;
  topMost_ = Value;
  ApplyWindowFlags();
}

bool TCustomForm::WindowTopMost() const {
  // Reads the window's real flags, so it is also true for a form whose style is fsStayOnTop.
  return (Widget()->windowFlags() & Qt::WindowStaysOnTopHint) != 0;
}

void TCustomForm::SetTextRendering(TTextRendering Value) {
  if (Value == textRendering_) return;
  textRendering_ = Value;
  Invalidate();
}

void TCustomForm::SetWindowState(TWindowState Value) {
  // The state is stored even while the form is hidden; SetVisible applies it when the form is
  // shown.
  windowState_ = Value;
  if (!Visible()) return;
  QWidget* w = Widget();
  switch (Value) {
    case wsMinimized: w->showMinimized(); break;
    case wsMaximized: w->showMaximized(); break;
    default:
      // Calls showNormal only to leave another state; a window that is already normal is not
      // touched.
      if (w->isMinimized() || w->isMaximized()) w->showNormal();
      break;
  }
}

void TCustomForm::SetMenu(TMainMenu* Value) {
  if (Value == menu_) return;
  // The notification moves from the old menu to the new one. Without it, destroying the menu would
  // leave menu_ dangling.
  if (menu_ != nullptr) menu_->RemoveFreeNotification(this);
  menu_ = Value;
  if (menu_ != nullptr) menu_->FreeNotification(this);
  RebuildMenuBar();
}

void TCustomForm::RebuildMenuBar() {
  if (menu_ == nullptr) {
    if (menuBar_ != nullptr) {
      menuBar_->hide();
      // Deletion waits for the event loop, so code started from the bar itself can take the menu
      // away.
      menuBar_->deleteLater();
      menuBar_ = nullptr;
      LayoutClient();
      ClientResized();
    }
    return;
  }
  // Remembers the height because filling the bar may change it, for instance from 0 when the bar
  // is new. The controls are told of a resized client area only if it did change.
  const int before = MenuHeight();
  if (menuBar_ == nullptr) {
    menuBar_ = new QMenuBar(Widget());
    // Shown explicitly so that MenuHeight counts it, even while the form's window is hidden.
    menuBar_->show();
  }
  menu_->FillMenuBar(menuBar_);
  LayoutClient();
  if (MenuHeight() != before) ClientResized();
}

bool TCustomForm::Active() const { return Widget()->isActiveWindow(); }

void TCustomForm::PlaceForShowing() {
  // Placement happens at the first showing only; later ones keep the position the form has by
  // then.
  if (placed_) return;
  placed_ = true;
  if (position_ == poScreenCenter || position_ == poDesktopCenter || position_ == poMainFormCenter ||
      position_ == poOwnerFormCenter) {
    // A centred form is a dialog: it opens over the operator's window, on that window's screen.
    const QPoint p = OperatorForm() != this ? CentredOnOperatorWindow(QSize(width_, height_))
                                            : QPoint((Screen->Width() - width_) / 2, (Screen->Height() - height_) / 2);
    SetBounds(p.x(), p.y(), width_, height_);
  }
}

void TCustomForm::DoShow() {
  if (OnShow) SafeCall([this] { OnShow(this); });
}

void TCustomForm::DoHide() {
  if (OnHide) SafeCall([this] { OnHide(this); });
}

void TCustomForm::SetVisible(bool Value) {
  if (Value == Visible()) {
    // The form counts as visible but its window is not on the screen: only the window is shown,
    // without another OnShow.
    if (Value && !Widget()->isVisible()) Widget()->show();
    return;
  }
  if (Value) {
    // OnShow runs before the window appears, so a size or position set by the handler is in place
    // when placement and showing follow.
    DoShow();
    if (Visible()) return;  // the show handler showed it already
    PlaceForShowing();
    TWinControl::SetVisible(true);
    // Has to come after the form is visible, as SetWindowState only stores the value before that.
    if (windowState_ != wsNormal) SetWindowState(windowState_);
  } else {
    TWinControl::SetVisible(false);
    // Unlike OnShow, which precedes the change, OnHide finds the form already hidden.
    DoHide();
  }
}

void TCustomForm::Show() {
  // Read before SetVisible changes it. A window already on the screen is raised without being
  // activated, so repeated calls do not take the focus from another window.
  const bool wasShowing = Widget()->isVisible();
  SetVisible(true);
  BringToFront();
  if (!wasShowing) Widget()->activateWindow();
}

void TCustomForm::BringToFront() {
  QWidget* w = Widget();
  if (!w->isVisible()) return;
  // Above the other windows without taking the keyboard focus; the offscreen platform has no
  // stacking order to change.
  if (!IsHeadlessDisplay()) w->raise();
}

bool TCustomForm::CloseQuery() {
  // Without a handler the form may close; a handler has to set the flag to false to refuse.
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  // A modal form only records the cancel here. The loop in ShowModal then runs the query and
  // OnClose, so they are not asked twice.
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  // The handler's last chance to keep the form open. For the main form any other action ends the
  // program, whichever it is.
  if (action == caNone) return;
  if (Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
  }
}

void TCustomForm::Release() {
  Hide();
  auto* self = this;
  // The zero timer fires from the event loop, after the running handlers have returned, so a form
  // can release itself from one of its own events.
  QTimer::singleShot(0, qApp, [self] { delete self; });
}

void TCustomForm::DispatchCloseRequest() {
  SafeCall([this] { Close(); });
}

void TCustomForm::DispatchActivation(bool active) {
  if (active && OnActivate) SafeCall([this] { OnActivate(this); });
  if (!active && OnDeactivate) SafeCall([this] { OnDeactivate(this); });
}

TModalResult TCustomForm::ShowModal() {
  // The form must be hidden at the start, and a second call during the loop is refused.
  if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  modal_ = true;
  modalResult_ = mrNone;
  // Set before showing, because Qt ignores a change of modality on a visible window.
  Widget()->setWindowModality(Qt::ApplicationModal);
  Show();
  while (true) {
    // Ending the program counts as a cancel unless a result is set already, and the query below is
    // then not asked.
    if (Application->Terminated()) {
      if (modalResult_ == mrNone) modalResult_ = mrCancel;
    }
    if (modalResult_ != mrNone) {
      if (Application->Terminated() || CloseQuery()) {
        TCloseAction action = caHide;
        if (OnClose) SafeCall([&] { OnClose(this, action); });
        if (action != caNone) break;
      }
      // The query or OnClose refused: the result is cleared, so the loop goes on until a new one
      // is set.
      modalResult_ = mrNone;
    }
    Application->HandleMessage();
  }
  // Cleared before hiding, so an OnHide handler finds the form no longer modal. The result stays
  // stored and can be read after the return.
  modal_ = false;
  Hide();
  Widget()->setWindowModality(Qt::NonModal);
  return modalResult_;
}

bool TCustomForm::IsShortCut(std::uint16_t Key, TShiftState Shift) {
  return menu_ != nullptr && menu_->IsShortCut(Key, Shift);
}

// A form's caption is its window's title, drawn by the window system: nothing in the client
// area shows it, so nothing there is repainted (the display's clock retitles its form every
// second, and repainting the whole wall for that would redraw every picture on it).
void TCustomForm::TextChanged() { Widget()->setWindowTitle(ToQString(Caption())); }

// ---- TDataModule

TDataModule::~TDataModule() {
  // The handler runs while the module's components still exist.
  if (OnDestroy) SafeCall([this] { OnDestroy(this); });
  DestroyComponents();
}

// ---- TScreen

int TScreen::Width() const {
  if (!testMonitors_.empty()) return testMonitors_.front().Width;
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 0;
}

int TScreen::Height() const {
  if (!testMonitors_.empty()) return testMonitors_.front().Height;
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 0;
}

TRect TScreen::WorkAreaRect() const {
  if (!testMonitors_.empty()) return testMonitors_.front().WorkareaRect;
  QScreen* s = QGuiApplication::primaryScreen();
  if (s == nullptr) return Rect(0, 0, 0, 0);
  const QRect a = s->availableGeometry();
  // Builds the rectangle from position and size; QRect's own right and bottom lie one pixel inside
  // the edges used here.
  return Bounds(a.x(), a.y(), a.width(), a.height());
}

int TScreen::MonitorCount() const {
  if (!testMonitors_.empty()) return static_cast<int>(testMonitors_.size());
  return static_cast<int>(QGuiApplication::screens().size());
}

TMonitor TScreen::Monitors(int Index) const {
  if (!testMonitors_.empty()) {
    // Test monitors are returned in the order given, without the sorting below.
    if (Index < 0 || Index >= static_cast<int>(testMonitors_.size()))
      throw EInvalidOperation("Monitor index out of range");
    return testMonitors_[static_cast<std::size_t>(Index)];
  }
  QList<QScreen*> screens = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  // The primary screen comes first, the others from left to right. With the primary at 0 and
  // others at 1920 and -1280, the order is 0, -1280, 1920.
  std::stable_sort(screens.begin(), screens.end(), [primary](QScreen* a, QScreen* b) {
    if (a == primary || b == primary) return a == primary && b != primary;
    return a->geometry().x() < b->geometry().x();
  });
  if (Index < 0 || Index >= screens.size()) throw EInvalidOperation("Monitor index out of range");
  const QRect g = screens[Index]->geometry();
  const QRect a = screens[Index]->availableGeometry();
  // The number is the index in this sorted order, not Qt's own.
  TMonitor m{Index, g.x(), g.y(), g.width(), g.height(), screens[Index] == primary, {}};
  m.WorkareaRect = Bounds(a.x(), a.y(), a.width(), a.height());
  return m;
}

bool TScreen::MonitorFromPoint(TPoint P, TMonitor& Result) const {
  const int count = MonitorCount();
  // -1 stands for "none yet". With no monitors it stays so, the method returns false and Result is
  // left untouched.
  long long best = -1;
  for (int i = 0; i < count; ++i) {
    const TMonitor m = Monitors(i);
    const TRect b = m.BoundsRect();
    // Distance to the monitor's rectangle (0 inside).
    const long long dx = P.X < b.Left ? b.Left - P.X : P.X >= b.Right ? P.X - b.Right + 1 : 0;
    const long long dy = P.Y < b.Top ? b.Top - P.Y : P.Y >= b.Bottom ? P.Y - b.Bottom + 1 : 0;
    const long long d = dx * dx + dy * dy;
    // Squared distances are enough for comparing; on a tie the monitor with the lower index stays.
    if (best < 0 || d < best) {
      best = d;
      Result = m;
    }
  }
  return best >= 0;
}

TRect TScreen::DesktopRect() const {
  // Starts as a null rectangle, which Qt ignores when uniting, so the origin is not drawn into the
  // result.
  QRect r;
  for (QScreen* s : QGuiApplication::screens()) r = r.united(s->geometry());
  return Bounds(r.x(), r.y(), r.width(), r.height());
}

void TScreen::SetCursor(TCursor Value) {
  if (Value == cursor_) return;
  // Qt keeps override cursors on a stack. Taking the old one off before putting a new one on
  // leaves at most one entry from here, so crDefault brings back the controls' own cursors in one
  // step.
  if (cursor_ != crDefault) QApplication::restoreOverrideCursor();
  cursor_ = Value;
  if (cursor_ != crDefault) QApplication::setOverrideCursor(QtCursor(cursor_));
}

TCustomForm* TScreen::ActiveForm() const {
  QWidget* active = QApplication::activeWindow();
  for (TCustomForm* f : forms_)
    if (f->Widget() == active) return f;
  // Reached when no window is active or the active one is not a form's, such as a message box.
  return nullptr;
}

void TScreen::RemoveForm(TCustomForm* Form) {
  // A form that is not in the list changes nothing, and the rest keep their order.
  forms_.erase(std::remove(forms_.begin(), forms_.end(), Form), forms_.end());
}

// ---- what the control base and the menus ask of forms (here, so that they need no forms)

TTextRendering TControl::TextRendering() const {
  const TCustomForm* form = GetParentForm();
  // A control that is not yet placed on a form falls back to the desktop's rendering.
  return form != nullptr ? form->TextRendering() : TTextRendering::trDesktop;
}

TCustomForm* TControl::GetParentForm() const {
  // Follows the parents to the topmost control, which for a form without a parent is the form
  // itself. The result is null when that control is not a form.
  const TControl* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

void TMainMenu::MenuChanged() {
  // The forms that show this menu rebuild their menu bars.
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Menu() == this) Screen->Forms(i)->RebuildMenuBar();
}
