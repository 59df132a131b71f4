// The string grid's scrolling: flat bar binding, proportional thumbs, thumb-tracking hints,
// synchronous scrolling, the cell scroll bar, drag scrolling and the swipe glide.
#include "ui/grid/grid_scroll.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/gui/cursor_pos.h"
#include "platform/gui/flat_scrollbars.h"
#include "platform/gui/grid/grid_scrollbars.h"
#include "platform/gui/scrollbar.h"
#include "platform/kernel/application.h"
#include "platform/kernel/timer.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/html_hint_window.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/scroll_control.h"
#include "ui/grid/string_grid.h"

// --- arithmetic

std::optional<TWindowScrollInfo> ProportionalHThumb(int Avail, int Fixed, int Total, int Before, int CurrentPos) {
  // No columns to scroll: nothing to be proportional to.
  if (Total <= 0) return std::nullopt;
  // The share of the scrolling columns that fits beside the fixed ones. With Avail 300, Fixed 50
  // and Total 1000 it is 0.25, which gives Max 169 and Page 43, so the thumb covers about a
  // quarter of the bar.
  const float f = static_cast<float>(Avail - Fixed) / static_cast<float>(Total);
  // A share close to 1 means there is nothing to scroll, and the division by 1 - f below would
  // blow up.
  if (f >= 0.99999f) return std::nullopt;
  const double max = (f + 127.0) / (1.0 - f);
  // Before / (Total - Avail) is how far the grid is scrolled, put on a scale of 128: 350 of 700
  // pixels gives 64. When the columns fit, the divisor would be zero or negative, so the current
  // position is kept.
  const double pos =
      Total > Avail ? static_cast<double>(Before) / static_cast<double>(Total - Avail) * 128.0 : CurrentPos;
  if (static_cast<long long>(Total) + Fixed - Avail < 0) return std::nullopt;
  // Checked before the cast to int, which is undefined for a value out of range.
  if (!(max < 1e9)) return std::nullopt;
  TWindowScrollInfo info;
  info.Max = static_cast<int>(std::trunc(max));
  // Keeping Max and Page 126 apart leaves 127 as the last position the thumb can reach, the same
  // scale ThumbPosToCell divides by.
  info.Page = info.Max - 126;
  info.Pos = static_cast<int>(std::trunc(pos));
  if (info.Page >= 10000) return std::nullopt;
  return info;
}

// The same sums as for the horizontal thumb, with two differences: rows that already fit put the
// thumb at 127 instead of keeping a current position, and there is no upper limit on the page.
std::optional<TWindowScrollInfo> ProportionalVThumb(int Avail, int Fixed, int Total, int Before) {
  if (Total <= 0) return std::nullopt;
  const float f = static_cast<float>(Avail - Fixed) / static_cast<float>(Total);
  if (f >= 0.9999f) return std::nullopt;
  const double max = (f + 127.0) / (1.0 - f);
  if (!(max < 1e9)) return std::nullopt;
  const double pos = Total > Avail ? static_cast<double>(Before) / static_cast<double>(Total - Avail) * 128.0 : 127.0;
  TWindowScrollInfo info;
  info.Max = static_cast<int>(std::trunc(max));
  info.Page = info.Max - 126;
  info.Pos = static_cast<int>(std::trunc(pos));
  return info;
}

// Maps a thumb position of 0 to 127 onto the first scrolled cell, rounding to the nearest. With
// Count 100, Visible 19 and Fixed 1, position 0 gives 1, 64 gives 41 and 127 gives 81, from where
// the last 19 cells show.
int ThumbPosToCell(int Pos, int Count, int Visible, int Fixed) {
  return MulDiv(Pos, Count - Visible - Fixed, 127) + Fixed;
}

// Returns true only when the position really changed; WMVScroll relies on this to redraw the bar
// and raise its event just for real moves. Codes not listed leave the position alone.
bool TCellScrollBar::Scroll(int Code, int Pos) {
  int next = Position;
  switch (Code) {
    case SB_LINEUP: next = std::max(Min, Position - 10); break;
    case SB_LINEDOWN: next = std::min(Max, Position + 10); break;
    case SB_PAGEUP: next = std::max(Min, Position - 100); break;
    case SB_PAGEDOWN: next = std::min(Max, Position + 100); break;
    // The inner max keeps the upper bound from falling below Min, which std::clamp does not allow.
    case SB_THUMBTRACK: next = std::clamp(Pos, Min, std::max(Min, Max)); break;
    default: break;
  }
  if (next == Position) return false;
  Position = next;
  return true;
}

// --- grid state

struct TQvStringGrid::TScrollState {
  // Set only once the flat library's initialising function was found and called; the property,
  // show and sync helpers do nothing while it is false.
  bool flatInitialised = false;
  // Indexed by SB_HORZ and SB_VERT. A Page of 0 means that no proportional values are held for
  // that bar.
  TWindowScrollInfo info[2];
  std::unique_ptr<THTMLHintWindow> hint;
  bool hintShowing = false;
  // The code of the latest vertical scroll message, -1 before the first one.
  int lastCode = -1;
  std::unique_ptr<TCellScrollBar> cellBar;
  // The grid owns it: a timer left behind would tick into a grid that is gone.
  std::unique_ptr<TTimer> dragTimer;
  // Written by DragOver and read by the timer's ticks, so the grid goes on scrolling while the
  // mouse rests in a border zone.
  TDragScrollDirection dragDirs = 0;
  std::unique_ptr<TTimer> swipeTimer;
  int swipeStep = 0;
  // Ticks left in the glide; each tick takes one off, whether or not the grid could move.
  int swipeCount = 0;
  bool swipeColumns = false;
  bool updating = false;
  // Owned by the grid as their owner and parent.
  TScrollControl* metro[2] = {nullptr, nullptr};
};

// The state is made on first use, even from const methods. Queries that should not create it test
// scroll_ first.
TQvStringGrid::TScrollState& TQvStringGrid::Scroll() const {
  if (!scroll_) scroll_ = std::make_shared<TScrollState>();
  return *scroll_;
}

namespace {
using InitFlatSBProc = int (*)(HWND);
using UninitFlatSBProc = int (*)(HWND);
using FlatSetScrollPropProc = int (*)(HWND, int, std::intptr_t, int);
using FlatSetScrollInfoProc = int (*)(HWND, int, const TWindowScrollInfo*, int);
using FlatShowScrollBarProc = int (*)(HWND, int, int);

// The cast is unchecked, so the function type given must match the named function exactly. Callers
// test the result for null before calling it.
template <class Proc>
Proc FlatProc(const char* Name) {
  return reinterpret_cast<Proc>(FindFlatScrollBarFunction(Name));
}

bool BarIncluded(TScrollStyle Bars, int Bar) {
  return Bars == ssBoth || (Bar == SB_VERT ? Bars == ssVertical : Bars == ssHorizontal);
}
}  // namespace

// --- flat scroll bars

bool TQvStringGrid::FlatScrollBarsInitialised() const { return scroll_ && scroll_->flatInitialised; }

void TQvStringGrid::InitFlatScrollBars() {
  if (auto proc = FlatProc<InitFlatSBProc>("InitializeFlatSB")) {
    proc(Handle());
    Scroll().flatInitialised = true;
  }
}

void TQvStringGrid::DoneFlatScrollBars() {
  // Cleared before the library lets go of the window, so that scroll work set off by that call
  // already skips the flat functions.
  Scroll().flatInitialised = false;
  if (auto proc = FlatProc<UninitFlatSBProc>("UninitializeFlatSB")) proc(Handle());
}

void TQvStringGrid::FlatSetScrollProp(int Index, int Value) {
  if (!FlatScrollBarsInitialised()) return;
  if (auto proc = FlatProc<FlatSetScrollPropProc>("FlatSB_SetScrollProp")) proc(Handle(), Index, Value, -1);
}

// Does not look at the initialised flag itself; SyncFlatVScroll and SyncFlatHScroll test it before
// they call. The result is 0 when the library function is not found.
int TQvStringGrid::FlatSetScrollInfo(int Bar, const TWindowScrollInfo& Info, bool Redraw) {
  if (auto proc = FlatProc<FlatSetScrollInfoProc>("FlatSB_SetScrollInfo"))
    return proc(Handle(), Bar, &Info, Redraw ? 1 : 0);
  return 0;
}

void TQvStringGrid::FlatShowScrollBar(int Bar, bool Show) {
  if (!FlatScrollBarsInitialised() || !BarIncluded(ScrollBars(), Bar)) return;
  if (auto proc = FlatProc<FlatShowScrollBarProc>("FlatSB_ShowScrollBar")) proc(Handle(), Bar, Show ? 1 : 0);
}

void TQvStringGrid::ApplyFlatScrollStyle() {
  int mode;
  switch (ScrollType) {
    case ssNormal: mode = FSB_REGULAR_MODE; break;
    case ssFlat: mode = FSB_FLAT_MODE; break;
    case ssEncarta: mode = FSB_ENCARTA_MODE; break;
    // The metro type has no flat mode, so the bar styles stay as they are.
    default: return;
  }
  FlatSetScrollProp(WSB_PROP_VSTYLE, mode);
  FlatSetScrollProp(WSB_PROP_HSTYLE, mode);
}

void TQvStringGrid::ApplyFlatScrollColor() {
  if (ScrollColor == clNone) return;
  FlatSetScrollProp(WSB_PROP_VBKGCOLOR, static_cast<int>(ScrollColor));
  FlatSetScrollProp(WSB_PROP_HBKGCOLOR, static_cast<int>(ScrollColor));
}

void TQvStringGrid::ApplyFlatScrollWidth() {
  FlatSetScrollProp(WSB_PROP_CXVSCROLL, ScrollWidth);
  FlatSetScrollProp(WSB_PROP_CYHSCROLL, ScrollWidth);
}

void TQvStringGrid::SyncFlatVScroll() {
  if (!BarIncluded(ScrollBars(), SB_VERT) || !FlatScrollBarsInitialised()) return;
  // WindowScrollInfo hands over the held proportional values if there are some, so syncing after a
  // scroll does not reset the thumb to the framework's size.
  FlatSetScrollInfo(SB_VERT, WindowScrollInfo(SB_VERT), true);
}

void TQvStringGrid::SyncFlatHScroll() {
  if (!BarIncluded(ScrollBars(), SB_HORZ) || !FlatScrollBarsInitialised()) return;
  FlatSetScrollInfo(SB_HORZ, WindowScrollInfo(SB_HORZ), true);
}

void TQvStringGrid::UpdateFlatScrollBars() {
  ApplyFlatScrollStyle();
  ApplyFlatScrollColor();
  ApplyFlatScrollWidth();
  // A bar is wanted only when the fixed and visible cells together do not cover them all. It is
  // shown first and given its range afterwards.
  const bool vert = VisibleRowCount() + FixedRows() < RowCount();
  FlatShowScrollBar(SB_VERT, vert);
  if (vert) SyncFlatVScroll();
  const bool horz = VisibleColCount() + FixedCols() < ColCount();
  FlatShowScrollBar(SB_HORZ, horz);
  if (horz) SyncFlatHScroll();
}

TScrollControl* TQvStringGrid::MetroScrollControl(int Bar) const {
  // The bar number indexes a two-element array, so other values are turned away here.
  return scroll_ && (Bar == SB_HORZ || Bar == SB_VERT) ? scroll_->metro[Bar] : nullptr;
}

void TQvStringGrid::MakeMetroScrollControls() {
  TScrollState& state = Scroll();
  // One for each bar the grid shows: the vertical one along the right edge, the horizontal one
  // along the bottom, 6 pixels thick; they follow the grid's size by their alignment.
  const TScrollStyle bars = ScrollBars();
  for (int bar : {SB_VERT, SB_HORZ}) {
    // A control that already exists is kept, so a repeated call neither doubles nor replaces it.
    if (state.metro[bar] != nullptr || !BarIncluded(bars, bar)) continue;
    auto* control = new TScrollControl(this);
    control->SetDirection(bar == SB_VERT ? sdVertical : sdHorizontal);
    control->SetDoubleBuffered(true);
    control->SetParent(this);
    if (bar == SB_VERT) {
      control->SetBounds(ClientWidth() - 6, 0, 6, ClientHeight());
      control->SetAlign(alRight);
    } else {
      control->SetBounds(0, ClientHeight() - 6, ClientWidth(), 6);
      control->SetAlign(alBottom);
    }
    control->Show();
    state.metro[bar] = control;
  }
  // Has to come after the loop, which works from the style the grid had before. With ssNone set, a
  // further call finds no bars to make controls for.
  SetScrollBars(ssNone);
}

// --- property writers

void TQvStringGrid::SetScrollType(TScrollType Value) {
  if (Value != ScrollType) {
    ScrollType = Value;
    if (Value == ssFlat || Value == ssEncarta) {
      InitFlatScrollBars();
      UpdateFlatScrollBars();
    } else {
      // Runs for the normal and metro types alike, since neither draws through the flat library.
      DoneFlatScrollBars();
    }
    if (HandleCreated()) {
      TScrollState& state = Scroll();
      if (Value == ssMetro) {
        data_->CreateMetroScrollBars();
      } else {
        // The pointers are cleared as the controls go, so a later switch to metro builds new ones
        // and MetroScrollControl returns no dead control.
        for (TScrollControl*& control : state.metro) {
          delete control;
          control = nullptr;
        }
        // Gives the window its own bars back, as MakeMetroScrollControls had set the style to
        // ssNone.
        SetScrollBars(ssBoth);
      }
    }
  }
  ApplyFlatScrollStyle();
}

void TQvStringGrid::SetScrollBarAlways(TScrollBarAlways Value) {
  ScrollBarAlways = Value;
  UpdateScrollBarVisibility(false);
}

void TQvStringGrid::SizeChanged(int OldColCount, int OldRowCount) {
  // Without a parent, while loading or while the program ends, only the engine follows.
  const bool own = Parent() != nullptr && !HasState(csLoading) && !HasState(csDestroying) &&
                   !(Application != nullptr && Application->Terminated());
  // Columns are stretched before the base class deals with the new counts; the visible counts
  // further down are read after it, when both steps are done.
  if (own && HandleCreated() && columnSize_->Stretch()) StretchColumns();
  TBaseGrid::SizeChanged(OldColCount, OldRowCount);
  if (!own || !HandleCreated()) return;
  const bool vert = VisibleRowCount() + FixedRows() < RowCount();
  FlatShowScrollBar(SB_VERT, vert);
  SyncFlatVScroll();
  const bool horz = VisibleColCount() + FixedCols() < ColCount();
  FlatShowScrollBar(SB_HORZ, horz);
  SyncFlatHScroll();
}

void TQvStringGrid::SetScrollColor(TColor Value) {
  ScrollColor = Value;
  ApplyFlatScrollColor();
}

void TQvStringGrid::SetScrollWidth(int Value) {
  ScrollWidth = Value;
  ApplyFlatScrollWidth();
}

void TQvStringGrid::SetScrollHints(TScrollHintType Value) {
  if (Value == ScrollHints) return;
  ScrollHints = Value;
  // Before the window exists only the setting is stored. The scroll handlers test for the hint
  // window, so a missing one just means no hint.
  if (Value != shNone && HandleCreated()) CreateScrollHintWindow();
}

void TQvStringGrid::CreateScrollHintWindow() {
  if (!Scroll().hint) Scroll().hint = std::make_unique<THTMLHintWindow>(this);
}

void TQvStringGrid::SetScrollProportional(bool Value) {
  ScrollProportional = Value;
  if (Value) {
    UpdateProportionalVScroll();
    UpdateProportionalHScroll();
  } else {
    // Flat and Encarta bars need the library to stay attached, so it is released only for the
    // normal type.
    if (FlatScrollBarsInitialised() && ScrollType == ssNormal) {
      DoneFlatScrollBars();
      // A zero page makes WindowScrollInfo fall back to the framework's range and position.
      Scroll().info[SB_HORZ].Page = 0;
      Scroll().info[SB_VERT].Page = 0;
    }
    // The window's bars give up the proportional page in any case (else the thumbs would keep
    // their proportional size after the switch).
    SetScrollPage(SB_HORZ, 0);
    SetScrollPage(SB_VERT, 0);
  }
}

// --- proportional thumbs

TWindowScrollInfo TQvStringGrid::WindowScrollInfo(int Bar) const {
  if (Bar != SB_HORZ && Bar != SB_VERT) return {};
  if (scroll_) {
    const TWindowScrollInfo& kept = scroll_->info[Bar];
    if (kept.Page != 0) return kept;
  }
  const TGridScrollInfo framework = ScrollInfo(Bar);
  // The framework's values carry no page, so 0 is passed on.
  return TWindowScrollInfo{framework.Min, framework.Max, 0, framework.Pos};
}

void TQvStringGrid::UpdateProportionalHScroll() {
  if (HasState(csLoading) || HasState(csDesigning) || !BarIncluded(ScrollBars(), SB_HORZ) || !ScrollProportional ||
      ScrollType == ssMetro || Scroll().updating)
    return;
  const int line = GridLineWidth();
  int avail = Width();
  // If the rows overflow, a vertical bar takes part of the width.
  if (VisibleRowCount() + FixedRows() < RowCount()) avail -= ScrollBarExtent();
  // Each sum starts with one grid line and adds a line per column. With lines of 1, a fixed column
  // of 20 and five columns of 64, fixed is 22 and total 326; with the third scrolling column
  // leftmost, before is 131. The sums are 64-bit so that huge grids cannot overflow, and are
  // capped at INT32_MAX when passed on.
  long long fixed = line, total = line, before = line;
  for (int c = 0; c < FixedCols() && c < ColCount(); ++c) fixed += line + ColWidths(c);
  for (int c = FixedCols(); c < ColCount(); ++c) {
    total += line + ColWidths(c);
    if (c < LeftCol()) before += line + ColWidths(c);
  }
  const auto thumb = ProportionalHThumb(avail, static_cast<int>(std::min<long long>(fixed, INT32_MAX)),
                                        static_cast<int>(std::min<long long>(total, INT32_MAX)),
                                        static_cast<int>(std::min<long long>(before, INT32_MAX)),
                                        WindowScrollInfo(SB_HORZ).Pos);
  if (!thumb) return;
  // Stored before the sync, because SyncFlatHScroll reads these values back through
  // WindowScrollInfo.
  Scroll().info[SB_HORZ] = *thumb;
  SetScrollPage(SB_HORZ, thumb->Page);
  SyncFlatHScroll();
}

void TQvStringGrid::UpdateProportionalVScroll() {
  // Unlike the horizontal update, this one also stops when all rows fit.
  if (HasState(csLoading) || HasState(csDesigning) || !ScrollProportional || ScrollType == ssMetro ||
      !BarIncluded(ScrollBars(), SB_VERT) || Scroll().updating || VisibleRowCount() + FixedRows() >= RowCount())
    return;
  const int line = GridLineWidth();
  int avail = Height();
  if (VisibleColCount() + FixedCols() < ColCount()) avail -= ScrollBarExtent();
  long long fixed = line, total = line, before = line;
  for (int r = 0; r < FixedRows() && r < RowCount(); ++r) fixed += line + RowHeights(r);
  for (int r = FixedRows(); r < RowCount(); ++r) {
    total += line + RowHeights(r);
    if (r < TopRow()) before += line + RowHeights(r);
  }
  const auto thumb = ProportionalVThumb(avail, static_cast<int>(std::min<long long>(fixed, INT32_MAX)),
                                        static_cast<int>(std::min<long long>(total, INT32_MAX)),
                                        static_cast<int>(std::min<long long>(before, INT32_MAX)));
  if (!thumb) return;
  Scroll().info[SB_VERT] = *thumb;
  SetScrollPage(SB_VERT, thumb->Page);
  SyncFlatVScroll();
}

// --- thumb tracking hints

std::string TQvStringGrid::ScrollHintText(int Bar, int Pos) {
  const bool horz = Bar == SB_HORZ;
  // Uses the same mapping as synchronous scrolling, so the hint names the cell that a ScrollSynch
  // drag would bring to the edge, apart from the limits applied there.
  const int cell = horz ? ThumbPosToCell(Pos, ColCount(), VisibleColCount(), FixedCols())
                        : ThumbPosToCell(Pos, RowCount(), VisibleRowCount(), FixedRows());
  std::string text = (horz ? "Col : " : "Row : ") + std::to_string(cell);
  if (OnScrollHint) OnScrollHint(this, cell, text);
  return text;
}

THTMLHintWindow* TQvStringGrid::ScrollHintWindow() const { return scroll_ ? scroll_->hint.get() : nullptr; }
bool TQvStringGrid::ScrollHintShowing() const { return scroll_ && scroll_->hintShowing; }

namespace {
void ShowScrollHint(THTMLHintWindow& Hint, const std::string& Text, TColor Color) {
  // Only the size of the measured rectangle is used, with 100 as the width limit; the hint is then
  // placed 10 pixels right of the cursor to keep clear of it.
  TRect r = Hint.CalcHintRect(100, Text);
  const TPoint at = GetCursorPos();
  r = Bounds(at.X + 10, at.Y, r.Width(), r.Height());
  Hint.SetColor(Color);
  Hint.ActivateHint(r, Text);
}
}  // namespace

// --- cell scroll bar

void TQvStringGrid::ShowCellScrollBar(int ACol, int ARow, int Min, int Max, int Position) {
  auto& bar = Scroll().cellBar;
  if (!bar) bar = std::make_unique<TCellScrollBar>();
  // The real column is stored, and turned into a display column wherever the cell is located, so
  // the bar stays with its cell when columns are hidden or moved.
  bar->Col = ACol;
  bar->Row = ARow;
  bar->Min = Min;
  // A Max below Min is raised to Min, leaving a bar that cannot move and a valid range for the
  // clamp on the next line.
  bar->Max = std::max(Min, Max);
  bar->Position = std::clamp(Position, bar->Min, bar->Max);
  if (!cellHoverBar_) return;  // none at design time
  // Laid along the right edge of the cell, as tall as the cell.
  const TRect r = CellRect(RealToDisplCol(ACol), ARow);
  cellHoverBar_->SetParams(bar->Position, bar->Min, bar->Max);
  cellHoverBar_->SetBounds(r.Right - cellHoverBar_->Width(), r.Top, cellHoverBar_->Width(), r.Height());
  cellHoverBar_->Show();
}

void TQvStringGrid::HideCellScrollBar() {
  // Destroys the state, so a pointer obtained earlier from CellScrollBar must not be used after
  // this.
  Scroll().cellBar.reset();
  if (cellHoverBar_) cellHoverBar_->Hide();
}
TCellScrollBar* TQvStringGrid::CellScrollBar() const { return scroll_ ? scroll_->cellBar.get() : nullptr; }
// The state's address serves as the sender's identity in a scroll message's LParam; it is 0 while
// no cell bar exists.
LPARAM TQvStringGrid::CellScrollBarSource() const { return reinterpret_cast<LPARAM>(CellScrollBar()); }
int TQvStringGrid::LastScrollCode() const { return scroll_ ? scroll_->lastCode : -1; }

// --- scroll messages

namespace {
bool SameCells(const TGridRect& A, const TGridRect& B) {
  return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
}
}  // namespace

void TQvStringGrid::RepaintFixedBackground(const std::optional<TGridRect>& Before, int Code) {
  // Nothing is repainted during thumb tracking; the comparison is left to the messages with other
  // codes.
  if (!Before || Code == SB_THUMBTRACK) return;
  const std::optional<TGridRect> after = FixedBackgroundCells(0, 0);
  if (!after || SameCells(*Before, *after)) return;
  // Both ranges are needed: the old cells still show the background, and the new ones do not show
  // it yet.
  RepaintCellRange(*Before);
  RepaintCellRange(*after);
}

void TQvStringGrid::EndScrollEditing() {
  if (EditorActive())
    CloseCellEditor();
  else if (EditorMode())
    HideEditor();
}

// Looks at every cell when none is merged, which is slow on large grids. WMHScroll therefore asks
// only at the end of a scroll and only for right-to-left grids.
bool TQvStringGrid::HasMergedCells() const {
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < GetAllColCount(); ++c)
      if (IsMergedCell(c, r)) return true;
  return false;
}

void TQvStringGrid::WMHScroll(TMessage& Message) {
  TScrollState& state = Scroll();
  // The low word of WParam holds the scroll code and the high word the thumb position.
  const int code = static_cast<int>(Message.WParam & 0xFFFF);
  int pos = static_cast<int>((Message.WParam >> 16) & 0xFFFF);
  if ((ScrollHints == shHorizontal || ScrollHints == shBoth) && state.hint) {
    if (code == SB_ENDSCROLL) {
      state.hint->ReleaseHandle();
      state.hintShowing = false;
    } else if (code == SB_THUMBTRACK) {
      ShowScrollHint(*state.hint, ScrollHintText(SB_HORZ, pos), HintColor);
      state.hintShowing = true;
    }
  }
  if (Navigation()->AlwaysEdit()) EndScrollEditing();
  if (state.flatInitialised && code == SB_THUMBPOSITION && ColCount() > 0) {
    // The visible columns' share on a scale of 128. With 10 of 40 visible it is 32, so the flat
    // thumb's positions 0 to 96 are stretched to 0 to 127.
    const int a = static_cast<int>(std::lround(VisibleColCount() * 128.0 / ColCount()));
    // At 128 all columns are visible and the divisor below would be zero.
    if (a != 128) {
      pos = static_cast<int>(std::lround(pos * 127.0 / (128 - a)));
      // The base handler reads the position from the message, so the corrected one has to be
      // written back.
      Message.WParam = MakeScrollWParam(code, pos);
    }
  }
  const int target = ThumbPosToCell(pos, ColCount(), VisibleColCount(), FixedCols());
  // The inner max keeps the range valid when MaxLeftCol lies below the first scrolling column.
  if (code == SB_THUMBTRACK && ScrollSynch) SetLeftCol(std::clamp(target, FixedCols(), std::max(FixedCols(), MaxLeftCol())));
  // Has to be taken before the base handler moves the columns, to be compared with the range
  // afterwards.
  const std::optional<TGridRect> background = FixedBackgroundCells(0, 0);
  if (FixedCols() == 0 && target >= Col()) EndScrollEditing();
  TBaseGrid::WMHScroll(Message);
  RepaintFixedBackground(background, code);
  if (code == SB_ENDSCROLL) {
    if (UseRightToLeftAlignment() && HasMergedCells()) Invalidate();
    if (ColCount() == 1) Repaint();
  }
  // The base handler has moved the grid by now, so the flat bars are given the resulting
  // positions.
  SyncFlatHScroll();
  SyncFlatVScroll();
  if (EditorMode() && HasCheckBox(Col(), Row())) HideEditor();
  // The footer's column values follow the columns.
  if (TWinControl* footer = FooterPanel()) footer->Repaint();
}

void TQvStringGrid::WMVScroll(TMessage& Message) {
  // At design time the base handler does all the work, without hints, editor handling or
  // synchronous scrolling.
  if (HasState(csDesigning)) {
    TBaseGrid::WMVScroll(Message);
    return;
  }
  TScrollState& state = Scroll();
  const int code = static_cast<int>(Message.WParam & 0xFFFF);
  const int pos = static_cast<int>((Message.WParam >> 16) & 0xFFFF);
  state.lastCode = code;
  // The LParam tells the cell's own bar from the grid's. Such a message ends in this block even
  // when the bar did not move, so the grid itself does not scroll.
  if (state.cellBar && Message.LParam != 0 && Message.LParam == CellScrollBarSource()) {
    TCellScrollBar& bar = *state.cellBar;
    if (bar.Scroll(code, pos)) {
      Message.Result = 1;
      // The new position is stored and the bar redrawn before DoScrollCell runs, so whatever that
      // calls finds them up to date.
      SetCellScrollBarPosition(RealToDisplCol(bar.Col), bar.Row, bar.Position);
      if (cellHoverBar_) cellHoverBar_->SetPosition(bar.Position);
      DoScrollCell(bar.Col, bar.Row, bar.Position, bar.Min, bar.Max);
    }
    return;
  }
  if ((ScrollHints == shVertical || ScrollHints == shBoth) && state.hint) {
    if (code == SB_ENDSCROLL) {
      state.hint->ReleaseHandle();
      state.hintShowing = false;
    } else if (code == SB_THUMBTRACK) {
      ShowScrollHint(*state.hint, ScrollHintText(SB_VERT, pos), HintColor);
      state.hintShowing = true;
    }
  }
  if (Navigation()->AlwaysEdit()) EndScrollEditing();
  if (code == SB_THUMBTRACK && ScrollSynch) {
    const int target = ThumbPosToCell(pos, RowCount(), VisibleRowCount(), FixedRows());
    // A target outside the scrolling rows is ignored, where the horizontal handler would clamp it.
    if (target >= FixedRows() && target < RowCount()) SetTopRow(std::min(target, std::max(FixedRows(), MaxTopRow())));
  }
  const std::optional<TGridRect> background = FixedBackgroundCells(0, 0);
  TBaseGrid::WMVScroll(Message);
  RepaintFixedBackground(background, code);
  SyncFlatVScroll();
  SyncFlatHScroll();
  if (EditorMode() && HasCheckBox(Col(), Row())) HideEditor();
}

// --- drag scrolling

TTimer* TQvStringGrid::DragScrollTimerObject() const { return scroll_ ? scroll_->dragTimer.get() : nullptr; }
TDragScrollDirection TQvStringGrid::PendingDragScroll() const { return scroll_ ? scroll_->dragDirs : 0; }

namespace {
// Stops the timer before destroying it, and does nothing when there is none.
void FreeTimer(std::unique_ptr<TTimer>& Timer) {
  if (!Timer) return;
  Timer->SetEnabled(false);
  Timer.reset();
}
}  // namespace

void TQvStringGrid::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  TScrollState& state = Scroll();
  TDragScrollOptions& options = *DragScrollOptions();
  if (!options.Active()) {
    FreeTimer(state.dragTimer);
  } else {
    // The previous directions are kept to tell entering a border zone from moving on within one.
    const TDragScrollDirection before = state.dragDirs;
    state.dragDirs = 0;
    if (State == dsDragLeave) {
      FreeTimer(state.dragTimer);
    } else {
      const TDragScrollMargins& m = options.Margins();
      // Up is tested before down and left before right, so the first wins where margins overlap on
      // a small grid. The two axes combine: a point near the top left corner scrolls both ways.
      if (Y < m.TopMargin())
        state.dragDirs |= dsdUp;
      else if (Y > Height() - m.BottomMargin())
        state.dragDirs |= dsdDown;
      if (X < m.LeftMargin())
        state.dragDirs |= dsdLeft;
      else if (X > Width() - m.RightMargin())
        state.dragDirs |= dsdRight;
      // A negative delay becomes 0 first, as the unsigned cast would turn it into a huge interval.
      const auto initial = static_cast<std::uint32_t>(std::max(0, options.Delays().InitialDelay()));
      if (state.dragDirs != 0) {
        // The timer is made on entering a zone and left running while the mouse moves inside it;
        // restarting it on each drag-over would keep the first tick from ever coming.
        if (!state.dragTimer) {
          state.dragTimer = std::make_unique<TTimer>(nullptr);
          state.dragTimer->SetEnabled(false);
          state.dragTimer->SetInterval(initial);
          state.dragTimer->OnTimer = [this](TObject*) { DragScrollTimer(); };
          state.dragTimer->SetEnabled(true);
        } else if (before == 0) {
          state.dragTimer->SetInterval(initial);
        }
      } else {
        FreeTimer(state.dragTimer);
      }
    }
  }
  TBaseGrid::DragOver(Source, X, Y, State, Accept);
}

void TQvStringGrid::DragScrollTimer() {
  TScrollState& state = Scroll();
  TDragScrollOptions& options = *DragScrollOptions();
  if (!options.Active()) {
    // Stopped only: this may run inside the timer's own tick; the next drag-over frees it.
    if (state.dragTimer) state.dragTimer->SetEnabled(false);
    return;
  }
  // The first tick came after the initial delay; from here on the repeat delay sets the pace.
  if (state.dragTimer) state.dragTimer->SetInterval(static_cast<std::uint32_t>(std::max(0, options.Delays().RepeatDelay())));
  // A copy, so that the handler cannot change the directions DragOver recorded for later ticks.
  TDragScrollDirection dirs = state.dragDirs;
  bool can = true;
  if (OnDragScroll) OnDragScroll(this, TopRow(), LeftCol(), dirs, can);
  // A refusal skips this tick only; the timer runs on and the handler is asked again.
  if (!can) return;
  if ((dirs & dsdUp) && TopRow() > FixedRows()) SetTopRow(TopRow() - 1);
  // With TopRow 5, 10 visible rows and 15 in all, the last row already shows and the grid stays
  // put.
  if ((dirs & dsdDown) && TopRow() + VisibleRowCount() < RowCount()) SetTopRow(TopRow() + 1);
  if ((dirs & dsdLeft) && LeftCol() > FixedCols()) SetLeftCol(LeftCol() - 1);
  if ((dirs & dsdRight) && VisibleColCount() + LeftCol() < ColCount()) SetLeftCol(LeftCol() + 1);
}

// --- swipe glide

void TQvStringGrid::StartSwipeScroll(int Step, bool Columns) {
  TScrollState& state = Scroll();
  // Only the sign of Step counts, and 0 glides forward. Calling this during a glide starts the ten
  // ticks afresh with the new direction, on the same timer.
  state.swipeStep = Step < 0 ? -1 : 1;
  state.swipeCount = 10;
  state.swipeColumns = Columns;
  if (!state.swipeTimer) {
    state.swipeTimer = std::make_unique<TTimer>(nullptr);
    state.swipeTimer->SetEnabled(false);
    state.swipeTimer->OnTimer = [this](TObject*) { SwipeScrollTimer(); };
  }
  // Ten ticks of 10 milliseconds make a glide of about a tenth of a second and at most ten cells.
  state.swipeTimer->SetInterval(10);
  state.swipeTimer->SetEnabled(true);
}

bool TQvStringGrid::SwipeScrolling() const { return scroll_ && scroll_->swipeTimer && scroll_->swipeTimer->Enabled(); }

void TQvStringGrid::SwipeScrollTimer() {
  TScrollState& state = Scroll();
  if (state.swipeCount > 0) {
    if (state.swipeColumns) {
      const int next = std::max(FixedCols(), LeftCol() + state.swipeStep);
      // Beyond the last position nothing moves, but the count still runs down, so the glide ends
      // at the edge too.
      if (next <= MaxLeftCol()) SetLeftCol(next);
    } else {
      const int next = std::max(FixedRows(), TopRow() + state.swipeStep);
      if (next <= MaxTopRow()) SetTopRow(next);
    }
    --state.swipeCount;
  }
  // Disabled rather than freed, because this runs inside the timer's own tick; StartSwipeScroll
  // enables it again.
  if (state.swipeCount <= 0 && state.swipeTimer) state.swipeTimer->SetEnabled(false);
}
