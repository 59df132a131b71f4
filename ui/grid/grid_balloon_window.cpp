#include "ui/grid/grid_balloon_window.h"

#include "platform/gui/cursor_pos.h"
#include "platform/gui/tooltip_notify.h"
#include "platform/kernel/timer.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

TGridBalloonWindow::TGridBalloonWindow(TQvStringGrid& Grid)
    : grid_(Grid), timer_(std::make_unique<TTimer>(nullptr)) {
  handle_ = AllocateHWnd([this](TMessage& Message) { WndProc(Message); });
  timer_->SetEnabled(false);
  timer_->OnTimer = [this](TObject*) { Elapsed(); };
}

TGridBalloonWindow::~TGridBalloonWindow() {
  timer_->SetEnabled(false);
  tip_.Hide();
  DeallocateHWnd(handle_);
}

void TGridBalloonWindow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case TTM_SETMAXTIPWIDTH: tip_.SetMaxWidth(static_cast<int>(Message.LParam)); break;
    case TTM_SETTIPTEXTCOLOR: tip_.SetTextColor(static_cast<TColor>(Message.WParam)); break;
    case TTM_SETTIPBKCOLOR: tip_.SetColor(static_cast<TColor>(Message.WParam)); break;
    case TTM_SETTITLEA: {
      icon_ = static_cast<int>(Message.WParam);
      const char* title = reinterpret_cast<const char*>(Message.LParam);
      title_ = title ? title : "";
      break;
    }
    default: break;
  }
}

void TGridBalloonWindow::MouseAt(int ACol, int ARow) {
  if (ACol == col_ && ARow == row_) return;
  const bool wasShowing = tip_.Showing();
  Hide();
  col_ = ACol;
  row_ = ARow;
  if (ACol < 0 || ARow < 0) return;
  const TBalloonSettings& s = *grid_.Balloon();
  const int delay = wasShowing ? Delay(s.ReshowDelay(), kReshowDelay) : Delay(s.InitialDelay(), kInitialDelay);
  hiding_ = false;
  timer_->SetInterval(static_cast<std::uint32_t>(delay));
  timer_->SetEnabled(true);
}

void TGridBalloonWindow::Hide() {
  timer_->SetEnabled(false);
  tip_.Hide();
}

void TGridBalloonWindow::Elapsed() {
  timer_->SetEnabled(false);
  if (hiding_) {
    tip_.Hide();
    return;
  }
  // The grid answers the request for the cell under the mouse and sends the looks back here.
  TNMTTDispInfo info;
  info.hdr.hwndFrom = handle_;
  info.hdr.code = TTN_NEEDTEXTA;
  title_.clear();
  icon_ = 0;
  grid_.Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
  if (!info.Text || !*info.Text) return;
  tip_.Show(GetCursorPos(), title_, info.Text, icon_);
  hiding_ = true;
  timer_->SetInterval(static_cast<std::uint32_t>(Delay(grid_.Balloon()->AutoHideDelay(), kAutoHideDelay)));
  timer_->SetEnabled(true);
}
