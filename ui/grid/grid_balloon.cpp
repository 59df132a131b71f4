// Balloon tool tips: the balloon window made, given its tool and settings, and freed; the text
// and title it asks for when the mouse rests on a cell, shaped to what a balloon can show.
#include "platform/gui/cursor_pos.h"
#include "platform/gui/key_state.h"
#include "platform/gui/richedit/richedit.h"
#include "platform/gui/tooltip_notify.h"
#include "ui/core/cell_text.h"
#include "ui/grid/grid_balloon_window.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/html/control_tags.h"
#include "ui/style/theme.h"

namespace {
constexpr std::size_t kMaxBalloonText = 1024;
constexpr std::size_t kMaxBalloonTitle = 100;

// Each code unit below 256 keeps its value as one byte and every other becomes '?', so a character
// stored as a surrogate pair gives two question marks.
std::string Narrow(const std::u16string& Wide) {
  std::string s;
  for (char16_t c : Wide) s += c < 256 ? static_cast<char>(c) : '?';
  return s;
}
}  // namespace

void TQvStringGrid::BalloonEnableChanged(TObject*) {
  // Loading and destruction are left out: a balloon enabled while the grid loads gets no window
  // from here.
  if (HasState(csLoading) || destroying_) return;
  if (balloon_->Enable())
    InitBalloon();
  else
    DoneBalloon();
}

void TQvStringGrid::InitBalloon() {
  // The tool covers the grid's window: without one the window's creation does this.
  if (balloon_->Initialized() || HasState(csDesigning) || !HandleCreated()) return;
  // This flag makes a second InitBalloon return at once; DoneBalloon clears it.
  balloon_->SetInitialized(true);
  CreateBalloonWindow();
  // Icon and title are only a start: AnswerBalloonRequest sends new ones before a balloon shows.
  AddBalloonTool(3, "ToolTipText");
  ApplyBalloonSettings(balloonWindow_->Handle());
}

void TQvStringGrid::DoneBalloon() {
  if (balloon_->Initialized()) DestroyBalloonWindow();
  balloon_->SetInitialized(false);
}

void TQvStringGrid::CreateBalloonWindow() {
  balloonWindow_ = std::make_unique<TGridBalloonWindow>(TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON, this);
}

void TQvStringGrid::DestroyBalloonWindow() {
  balloonWindow_.reset();
  // (-2, -2) stands for no cell asked for. It differs from (-1, -1), the value for a mouse outside
  // the cells, so the next move counts as a change.
  balloonCell_ = Point(-2, -2);
}

void TQvStringGrid::AddBalloonTool(int Icon, const std::string& Title) {
  if (!balloonWindow_ || !HandleCreated()) return;
  balloonWindow_->AddOwnerTool(*this);
  // Icon numbers outside 0 to 3 fall back to 0.
  if (Icon < 0 || Icon > 3) Icon = 0;
  SendMessage(balloonWindow_->Handle(), TTM_SETTITLEA, static_cast<WPARAM>(Icon),
              reinterpret_cast<LPARAM>(Title.c_str()));
}

void TQvStringGrid::ApplyBalloonSettings(HWND Window) {
  const TBalloonSettings& b = *balloon_;
  // A delay of -1 sends nothing, so the window keeps the one it has.
  if (b.InitialDelay() != -1) SendMessage(Window, TTM_SETDELAYTIME, TTDT_INITIAL, b.InitialDelay());
  if (b.ReshowDelay() != -1) SendMessage(Window, TTM_SETDELAYTIME, TTDT_RESHOW, b.ReshowDelay());
  if (b.AutoHideDelay() != -1) SendMessage(Window, TTM_SETDELAYTIME, TTDT_AUTOPOP, b.AutoHideDelay());
  // Transparency is the reverse of opacity: 55 gives an alpha of 200. With 0 the window's opacity
  // is not touched.
  if (b.Transparency() != 0)
    SetWindowTransparency(Window, static_cast<std::uint8_t>(255 - b.Transparency()), Rect(0, 0, 100, 100));
}

void TQvStringGrid::DestroyWnd() {
  TBaseGrid::DestroyWnd();
  // The tool holds the handle of the grid's window, so the balloon must go with that window and be
  // made again for the next one.
  if (!HasState(csDesigning)) DoneBalloon();
}

void TQvStringGrid::SetParent(TWinControl* AParent) {
  TBaseGrid::SetParent(AParent);
  if (AParent && balloon_->Enable() && !HasState(csDesigning) && !HasState(csLoading)) InitBalloon();
}

// Needs an existing balloonWindow_. Cells are compared by their base cell, so moving about inside
// a merged cell keeps its balloon.
void TQvStringGrid::BalloonMouseMove(int X, int Y, int ACol, int ARow) {
  // Another cell than the one asked for takes the balloon away; the window hears of every move.
  const TPoint base = ACol >= 0 && ARow >= 0 ? GetBaseCell(DisplToRealCol(ACol), ARow) : Point(-1, -1);
  if (base != balloonCell_) {
    // The pop has to come before the relay: it sets a showing balloon to idle, so that the same
    // move can already start the wait for the next one, with the shorter reshow delay.
    SendMessage(balloonWindow_->Handle(), TTM_POP);
    balloonCell_ = Point(-2, -2);
  }
  balloonWindow_->RelayMouseMove(Point(X, Y));
}

// Fills the text in layers: the cell's text, then what data_ holds for the cell, then the event,
// each able to replace what came before. The shaping at the end therefore applies to all of them.
void TQvStringGrid::BalloonContent(int ACol, int ARow, std::string& Title, std::string& Text, int& Icon,
                                   TObject* Sender) {
  Text.clear();
  if (ACol >= 0 && ARow >= 0) {
    const std::string cell = GetCells(ACol, ARow);
    switch (GetCellTextKind(cell, EnableHTML)) {
      case ctkHtml: Text = StripHTML(cell); break;
      case ctkRichText: Text = GetPlainCellText(ACol, ARow); break;
      case ctkWide: Text = Narrow(DecodeWideCellText(cell)); break;
      default: Text = cell; break;
    }
  }
  Icon = 1;
  Title.assign(1, ' ');
  // With ShowCell off the later layers start from empty strings; if they add nothing, the text
  // stays empty and no balloon appears.
  if (!Balloon()->ShowCell()) {
    Title.clear();
    Text.clear();
  }
  // A cell's own balloon texts come before the event.
  if (ACol >= 0 && ARow >= 0) data_->GetCellBalloon(ACol, ARow, Icon, Text, Title);
  // The event is also called outside the cells, with -1 for column and row, so handlers must
  // expect that.
  if (OnCellBalloon) OnCellBalloon(Sender ? Sender : this, ACol, ARow, Title, Text, Icon);
  // Leading tabs and line breaks are dropped, the other tabs show as blanks; long texts are cut.
  const std::size_t start = Text.find_first_not_of("\t\n\r");
  // A text of nothing but tabs and line breaks becomes empty. "\n\tAB\tC" becomes "AB\tC" here and
  // "AB C" after the loop.
  Text.erase(0, start == std::string::npos ? Text.size() : start);
  for (char& c : Text)
    if (c == '\t') c = ' ';
  // The three dots count towards the limit: a text of 1030 bytes keeps its first 1021 and ends up
  // 1024 long.
  auto cut = [](std::string& S, std::size_t Max) {
    if (S.size() <= Max) return;
    S.resize(Max - 3);
    S.append(3, '.');
  };
  cut(Text, kMaxBalloonText);
  cut(Title, kMaxBalloonTitle);
}

void TQvStringGrid::WMNotify(TMessage& Message) {
  auto* hdr = reinterpret_cast<TNMHdr*>(Message.LParam);
  if (!hdr) return;
  // These two notices end here and do not reach the base class.
  if (hdr->code == TTN_SHOW || hdr->code == TTN_POP) return;
  if (hdr->code != TTN_NEEDTEXTA || !Balloon()->Enable()) {
    TBaseGrid::WndProc(Message);
    return;
  }
  // The notice carries no mouse position, so the cell is found from where the cursor is now.
  const TPoint p = ScreenToClient(GetCursorPos());
  int col = -1, row = -1;
  MouseToCell(p.X, p.Y, col, row);
  if (col >= 0 && row >= 0) {
    const TPoint base = GetBaseCell(DisplToRealCol(col), row);
    col = base.X;
    row = base.Y;
    // While the floating footer shows, the last row counts as no cell.
    if (FloatingFooter()->Visible() && row == RowCount() - 1) col = row = -1;
  }
  // BalloonMouseMove compares against this cell to tell when the balloon has to go.
  balloonCell_ = Point(col, row);
  // Title and text are members because the window reads the text through a pointer after this
  // method has returned; local strings would be gone by then.
  AnswerBalloonRequest(*hdr, col, row, this, balloonTitle_, balloonText_);
}

void TQvStringGrid::AnswerBalloonRequest(TNMHdr& Request, int ACol, int ARow, TObject* Sender, std::string& Title,
                                         std::string& Text) {
  int icon = 1;
  BalloonContent(ACol, ARow, Title, Text, icon, Sender);
  // Only the pointer is handed over, so Text must stay alive and unchanged until the balloon is
  // shown.
  reinterpret_cast<TNMTTDispInfo*>(&Request)->Text = Text.c_str();
  const HWND tip = Request.hwndFrom;
  SendMessage(tip, TTM_SETMAXTIPWIDTH, 0, 300);
  // For clNone no message is sent, and the window keeps the colour it was last given.
  if (Balloon()->TextColor() != clNone) SendMessage(tip, TTM_SETTIPTEXTCOLOR, ColorToRGB(Balloon()->TextColor()), 0);
  if (Balloon()->BackgroundColor() != clNone)
    SendMessage(tip, TTM_SETTIPBKCOLOR, ColorToRGB(Balloon()->BackgroundColor()), 0);
  SendMessage(tip, TTM_SETTITLEA, static_cast<WPARAM>(icon), reinterpret_cast<LPARAM>(Title.c_str()));
}

void TQvStringGrid::OwnWndProc(TMessage& Message) {
  if (Message.Msg == WM_NOTIFY) {
    // WMNotify passes on what it does not handle itself, so the base call below must not run a
    // second time.
    WMNotify(Message);
    return;
  }
  if (Message.Msg == CM_MOUSELEAVE) {
    PopupToolBarMouseLeave();
    // The mouse leave still goes on to the base class after this.
    if (balloonWindow_) balloonWindow_->RelayMouseLeave();
  }
  if (Message.Msg == WM_GETDLGCODE) {
    WMGetDlgCode(Message);
    return;
  }
  if ((Message.Msg == WM_THEMECHANGED || Message.Msg == WM_OFFICETHEMECHANGED) && AutoThemeAdapt)
    FollowSystemStyle();
  TBaseGrid::WndProc(Message);
}

void TQvStringGrid::WMGetDlgCode(TMessage& Message) {
  // The base class comes first because it fills in Result, whose bits are then changed.
  TBaseGrid::WndProc(Message);
  if (Navigation()->AutoGotoWhenSorted() || !(Options() & goEditing)) Message.Result |= DLGC_WANTCHARS;
  // A negative key state means the key is down: with Ctrl held the grid gives up the Tab key,
  // leaving Ctrl+Tab to the dialog handling.
  if ((Options() & goTabs) && GetKeyState(VK_CONTROL) < 0) Message.Result &= ~DLGC_WANTTAB;
}
