/*
 * Runs a balloon tip as a small state machine driven by relayed mouse moves, window messages and
 * one timer. A move starts a wait; when the timer ends it, the tool's owner is asked for the text
 * by WM_NOTIFY and, while that call runs, sends width, colours and title back as messages. The
 * balloon then shows until the timer runs out, a TTM_POP arrives or the mouse leaves. A tool must
 * be added first, as moves are ignored without one.
 */
#include "ui/grid/grid_balloon_window.h"

#include "platform/gui/cursor_pos.h"
#include "platform/gui/layered_window.h"
#include "platform/kernel/timer.h"
#include "ui/style/paint_utils.h"

TGridBalloonWindow::TGridBalloonWindow(unsigned Style, TControl* Parent)
    : style_(Style), parent_(Parent), timer_(std::make_unique<TTimer>(nullptr)) {
  // The handlers set here capture this, so the object must not move; the destructor undoes the
  // window and the opacity entry.
  handle_ = AllocateHWnd([this](TMessage& Message) { WndProc(Message); });
  RegisterWindowOpacity(handle_, [this](std::uint8_t Alpha) { tip_.SetOpacity(Alpha); });
  timer_->SetEnabled(false);
  timer_->OnTimer = [this](TObject*) { Elapsed(); };
}

TGridBalloonWindow::~TGridBalloonWindow() {
  // The timer stops first so that no tick reaches a half-destroyed object, and the handle goes
  // last because the opacity entry is looked up by it.
  timer_->SetEnabled(false);
  tip_.Hide();
  UnregisterWindowOpacity(handle_);
  DeallocateHWnd(handle_);
}

void TGridBalloonWindow::AddOwnerTool(const TControl& Owner) {
  TToolInfo tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = Owner.Handle();
  tool.uId = Owner.Handle();
  tool.Rect = Owner.ClientRect();
  // With the callback value the text is asked for anew before each showing instead of being kept
  // in the tool.
  tool.lpszText = LPSTR_TEXTCALLBACKA;
  SendMessage(handle_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

int TGridBalloonWindow::Delay(WPARAM Which) const {
  switch (Which) {
    case TTDT_INITIAL: return initialDelay_;
    case TTDT_RESHOW: return reshowDelay_;
    case TTDT_AUTOPOP: return autoPopDelay_;
    default: return 0;
  }
}

void TGridBalloonWindow::SetDelay(WPARAM Which, int Value) {
  switch (Which) {
    // A negative value brings back the default: -1 makes the initial delay 500 again.
    case TTDT_INITIAL: initialDelay_ = Value >= 0 ? Value : kInitialDelay; break;
    case TTDT_RESHOW: reshowDelay_ = Value >= 0 ? Value : kReshowDelay; break;
    case TTDT_AUTOPOP: autoPopDelay_ = Value >= 0 ? Value : kAutoHideDelay; break;
    default: break;
  }
}

void TGridBalloonWindow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case TTM_ADDTOOLA:
      if (const auto* info = reinterpret_cast<const TToolInfo*>(Message.LParam)) {
        // There is a single tool: adding another replaces the one before.
        tool_ = *info;
        hasTool_ = true;
        Message.Result = 1;
      }
      break;
    case TTM_SETDELAYTIME: SetDelay(Message.WParam, static_cast<int>(Message.LParam)); break;
    case TTM_POP: Pop(); break;
    case TTM_SETMAXTIPWIDTH: tip_.SetMaxWidth(static_cast<int>(Message.LParam)); break;
    case TTM_SETTIPTEXTCOLOR: tip_.SetTextColor(static_cast<TColor>(Message.WParam)); break;
    case TTM_SETTIPBKCOLOR: tip_.SetColor(static_cast<TColor>(Message.WParam)); break;
    case TTM_SETTITLEA: {
      icon_ = static_cast<int>(Message.WParam);
      const char* title = reinterpret_cast<const char*>(Message.LParam);
      // The title is copied, so the sender's buffer may go once SendMessage returns.
      title_ = title ? title : "";
      break;
    }
    default: break;
  }
}

void TGridBalloonWindow::Pop() {
  // Only a shown (or spent) balloon is taken away; a wait for one goes on.
  if (state_ == TState::Idle || state_ == TState::Waiting) return;
  timer_->SetEnabled(false);
  // Only a balloon taken away while showing earns the short reshow delay; after a spent one the
  // next wait takes the full initial delay.
  reshow_ = state_ == TState::Showing;
  tip_.Hide();
  state_ = TState::Idle;
}

void TGridBalloonWindow::RelayMouseMove(const TPoint& ClientPos) {
  if (!hasTool_) return;
  // A tool that is a window covers all of it; another its rectangle.
  const TRect& r = tool_.Rect;
  if (!(tool_.uFlags & TTF_IDISHWND) &&
      (ClientPos.X < r.Left || ClientPos.X >= r.Right || ClientPos.Y < r.Top || ClientPos.Y >= r.Bottom)) {
    RelayMouseLeave();
    return;
  }
  // A spent balloon ignores moves too, or it would come back at every move over the same cell.
  if (state_ == TState::Showing || state_ == TState::Spent) return;
  // The mouse has to rest for the delay: every move to another point starts it again.
  if (state_ == TState::Waiting && ClientPos == lastPos_) return;
  lastPos_ = ClientPos;
  state_ = TState::Waiting;
  // With the default delays this is 500 ms for a first balloon and 100 ms just after another was
  // popped.
  timer_->SetInterval(static_cast<std::uint32_t>(reshow_ ? reshowDelay_ : initialDelay_));
  timer_->SetEnabled(true);
}

void TGridBalloonWindow::RelayMouseLeave() {
  // Out of the tool: what shows goes, a wait ends, and the next entry starts afresh.
  timer_->SetEnabled(false);
  tip_.Hide();
  state_ = TState::Idle;
  reshow_ = false;
}

// The one timer serves two ends: in Waiting it ends the mouse's rest, in Showing the balloon's
// display time.
void TGridBalloonWindow::Elapsed() {
  timer_->SetEnabled(false);
  if (state_ == TState::Showing) {
    tip_.Hide();
    state_ = TState::Spent;
    reshow_ = false;
    return;
  }
  if (state_ == TState::Waiting) ShowTip();
}

void TGridBalloonWindow::ShowTip() {
  // The tool's owner answers the request for its text and sends the looks back here.
  TNMTTDispInfo info;
  info.hdr.hwndFrom = handle_;
  info.hdr.idFrom = tool_.uId;
  info.hdr.code = TTN_NEEDTEXTA;
  if (tool_.lpszText != LPSTR_TEXTCALLBACKA) info.Text = tool_.lpszText;
  // SendMessage returns only after the owner has answered, so title, icon and colours are in place
  // before the tip is shown.
  SendMessage(tool_.hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
  reshow_ = false;
  if (!info.Text || !*info.Text) {
    // No text means no balloon, and Spent keeps the owner from being asked again until a TTM_POP
    // or the mouse leaving.
    state_ = TState::Spent;
    return;
  }
  tip_.Show(GetCursorPos(), title_, info.Text, icon_);
  state_ = TState::Showing;
  // The timer that measured the wait now measures how long the balloon stays.
  timer_->SetInterval(static_cast<std::uint32_t>(autoPopDelay_));
  timer_->SetEnabled(true);
}

void SetWindowTransparency(HWND Window, std::uint8_t Alpha, const TRect& R) {
  DynSetLayeredWindowAttributes(Window, 0, Alpha, LWA_ALPHA);
  const TPoint pos{R.Left, R.Top};
  const TSize size{R.Width(), R.Height()};
  const TPoint source{0, 0};
  DynUpdateLayeredWindow(Window, nullptr, &pos, &size, nullptr, &source, 0, nullptr, 0);
}
