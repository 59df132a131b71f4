// Panning with the middle button (IntelliPan): a middle press marks the pan origin and starts a
// 10 ms timer; each tick moves the view (or the current cell) one step toward the mouse pointer
// and shows a cursor pointing that way. The next press or key ends it.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/resources.h"
#include "platform/gui/cursor_pos.h"
#include "platform/gui/custom_cursors.h"
#include "platform/gui/paint_overlay.h"
#include "platform/gui/set_cursor.h"
#include "platform/kernel/messages.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/string_grid.h"

namespace {

constexpr int kMarkSize = 32;
constexpr int kMid = kMarkSize / 2;
// The pan cursors by direction: neutral, down, left, right, up, up-right, up-left, down-right,
// down-left.
constexpr TCursor kPanNeutral = 8000;
// This colour marks the pixels that stay see-through. The ring leaves the corner untouched, so
// PanMarkOnWhite can read the colour from the top-left pixel.
constexpr TColor kClear = clFuchsia;

// The row step comes first, the column step second: (1, -1) is down-left and gives 8008. The
// numbers must agree with the table in RegisterPanResources.
TCursor PanCursorFor(int DRow, int DCol) {
  if (DRow == 0 && DCol == 0) return kPanNeutral;
  if (DCol == 0) return DRow > 0 ? 8001 : 8004;
  if (DRow == 0) return DCol < 0 ? 8002 : 8003;
  if (DRow < 0) return DCol > 0 ? 8005 : 8006;
  return DCol > 0 ? 8007 : 8008;
}

// A filled triangle pointing (Dx, Dy) away from the middle, Distance pixels out.
void Arrow(TCanvas& C, int Dx, int Dy, int Distance) {
  // For direction (1, 0) and distance 13 the tip is at (29, 16) and the back corners are at (24,
  // 20) and (24, 12), all inside the 32-pixel picture.
  const int tipX = kMid + Dx * Distance, tipY = kMid + Dy * Distance;
  const int backX = kMid + Dx * (Distance - 5), backY = kMid + Dy * (Distance - 5);
  // Across the arrow: (-Dy, Dx), widened for the diagonals' shorter steps.
  const int w = (Dx != 0 && Dy != 0) ? 3 : 4;
  C.Polygon(std::vector<TPoint>{{tipX, tipY}, {backX - Dy * w, backY + Dx * w}, {backX + Dy * w, backY - Dx * w}});
}

void PanPicture(TBitmap& B, const std::vector<TPoint>& Directions, bool Ring) {
  B.SetSize(kMarkSize, kMarkSize);
  TCanvas& c = B.Canvas();
  c.Brush().SetColor(kClear);
  c.FillRect(Rect(0, 0, kMarkSize, kMarkSize));
  c.Pen().SetColor(clBlack);
  if (Ring) {
    c.Brush().SetColor(clWhite);
    c.Ellipse(Rect(1, 1, kMarkSize - 1, kMarkSize - 1));
  }
  c.Brush().SetColor(clBlack);
  c.Ellipse(Rect(kMid - 2, kMid - 2, kMid + 3, kMid + 3));
  for (const TPoint& d : Directions) Arrow(c, d.X, d.Y, 13);
}

void RegisterPanResources() {
  // Pictures and cursors are registered once per process, when panning first starts.
  static std::once_flag once;
  std::call_once(once, [] {
    const std::vector<TPoint> vertical{{0, -1}, {0, 1}}, horizontal{{-1, 0}, {1, 0}};
    const std::vector<TPoint> both{{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    // The lists are captured by value because the painters can be called after these locals are
    // gone.
    RegisterResourceBitmap("INTLI1", [both](TBitmap& b) { PanPicture(b, both, true); });
    RegisterResourceBitmap("INTLI2", [horizontal](TBitmap& b) { PanPicture(b, horizontal, true); });
    RegisterResourceBitmap("INTLI3", [vertical](TBitmap& b) { PanPicture(b, vertical, true); });
    // Cursor 8000 shows all four ways; the others the way the view moves.
    const std::vector<std::pair<TCursor, TPoint>> ways{{8001, {0, 1}},  {8002, {-1, 0}}, {8003, {1, 0}},
                                                       {8004, {0, -1}}, {8005, {1, -1}}, {8006, {-1, -1}},
                                                       {8007, {1, 1}},  {8008, {-1, 1}}};
    TBitmap neutral;
    PanPicture(neutral, both, false);
    // The hot spot is the middle of the picture, where the dot is.
    SetCustomCursor(kPanNeutral, neutral, kClear, kMid, kMid);
    for (const auto& [number, way] : ways) {
      TBitmap b;
      PanPicture(b, {way}, false);
      SetCustomCursor(number, b, kClear, kMid, kMid);
    }
  });
}

// The default covers vertical panning and any other value, so a name always comes back.
const char* PanMarkName(TIntelliPan Pan) {
  switch (Pan) {
    case ipHorizontal: return "INTLI2";
    case ipBoth: return "INTLI1";
    default: return "INTLI3";
  }
}

// The mark on white: every pixel of the picture except those of its top-left pixel's colour.
TBitmap PanMarkOnWhite(TIntelliPan Pan) {
  TBitmap mark;
  LoadResourceBitmap(PanMarkName(Pan), mark);
  TBitmap out(mark.Width(), mark.Height());
  out.Canvas().Brush().SetColor(clWhite);
  out.Canvas().FillRect(Rect(0, 0, out.Width(), out.Height()));
  // An empty picture has no first pixel to take the key colour from.
  if (mark.Width() == 0 || mark.Height() == 0) return out;
  const std::uint32_t key = mark.ScanLine(0)[0];
  for (int y = 0; y < mark.Height(); ++y) {
    const std::uint32_t* from = mark.ScanLine(y);
    std::uint32_t* to = out.ScanLine(y);
    for (int x = 0; x < mark.Width(); ++x)
      if (from[x] != key) to[x] = from[x];
  }
  return out;
}

}  // namespace

// Refuses when panning already runs, is switched off, or the grid has no row below the fixed ones
// for the current cell to stand in.
bool TGridInteraction::StartPanning(TMessage& Message) {
  TQvStringGrid& g = grid_;
  if (panning_ || g.IntelliPan == ipNone || g.RowCount() <= g.FixedRows()) return false;
  // This has to come before the cursor is set, since cursor 8000 does not exist until then.
  RegisterPanResources();
  // Noted before the pan cursor replaces it, so that StopPanning can put it back.
  panPreviousCursor_ = ShownControlCursor(g);
  panCursor_ = kPanNeutral;
  SetControlCursorShape(g, kPanNeutral);
  panning_ = true;
  SetTimer(g.Handle(), kPanTimer, kPanPeriod);
  // Kept in client coordinates, the ones PanStep converts the pointer to.
  panOrigin_ = {static_cast<std::int16_t>(Message.LParam & 0xFFFF),
                static_cast<std::int16_t>((Message.LParam >> 16) & 0xFFFF)};
  g.SetMouseCapture(true);
  g.SetShowHint(false);
  DrawPanMark();
  return true;
}

// Does nothing unless panning is on, so WindowBranches can call it for every left or right press
// and every key.
void TGridInteraction::StopPanning() {
  if (!panning_) return;
  TQvStringGrid& g = grid_;
  // Cleared first: KillTimer does not remove a timer message already in the queue, and
  // WindowBranches ignores such a late tick once this is false.
  panning_ = false;
  g.SetMouseCapture(false);
  KillTimer(g.Handle(), kPanTimer);
  SetControlCursorShape(g, panPreviousCursor_);
  panCursor_ = 0;
  g.SetShowHint(true);
  // The mark is erased while the overlay still exists, since the overlay is what invalidates its
  // area.
  ErasePanMark();
  panOverlay_.reset();
}

void TGridInteraction::DrawPanMark() {
  panMarkShown_ = true;
  // The overlay is created once per pan. Its painter checks the flag at each paint, so showing or
  // hiding the mark takes only the flag and an invalidation.
  if (!panOverlay_)
    panOverlay_ = std::make_unique<TPaintOverlay>(&grid_, [this](TCanvas& C) {
      if (!panMarkShown_) return;
      TBitmap mark = PanMarkOnWhite(grid_.IntelliPan);
      C.Draw(panOrigin_.X, panOrigin_.Y, mark);
    });
  panOverlay_->Invalidate();
}

void TGridInteraction::ErasePanMark() {
  panMarkShown_ = false;
  if (panOverlay_) panOverlay_->Invalidate();
}

// One tick of the pan timer: the pointer's side of the origin (5 pixels either way count as none)
// gives the direction.
void TGridInteraction::PanStep() {
  TQvStringGrid& g = grid_;
  const TPoint p = g.ScreenToClient(GetCursorPos());
  // With the origin at 100, positions 95 to 105 give 0, 106 gives 1 and 94 gives -1.
  int dRow = p.Y < panOrigin_.Y - 5 ? -1 : p.Y > panOrigin_.Y + 5 ? 1 : 0;
  int dCol = p.X > panOrigin_.X + 5 ? 1 : p.X < panOrigin_.X - 5 ? -1 : 0;
  if (g.IntelliPan == ipHorizontal) dRow = 0;
  if (g.IntelliPan == ipVertical) dCol = 0;
  // Taken before the current cell is brought into range, so that this correction also counts as a
  // selection change at the end.
  const TGridRect before = g.Selection();
  // The current cell first comes into the normal cells.
  const int lastRow = g.RowCount() - g.FixedFooters() - 1, lastCol = g.ColCount() - g.FixedRightCols() - 1;
  // std::clamp needs a lower bound no greater than the upper one; std::max keeps that true when
  // fixed rows and footers leave no normal row.
  const int row = std::clamp(g.Row(), g.FixedRows(), std::max(g.FixedRows(), lastRow));
  const int col = std::clamp(g.Col(), g.FixedCols(), std::max(g.FixedCols(), lastCol));
  if (row != g.Row()) g.SetRow(row);
  if (col != g.Col()) g.SetCol(col);
  // Both step methods take the column first, whereas PanCursorFor takes the row first.
  if (g.MouseActions()->WheelAction() == waScroll)
    PanScrollStep(dCol, dRow);
  else
    PanSelectionStep(dCol, dRow);
  panCursor_ = PanCursorFor(dRow, dCol);
  SetControlCursorShape(g, panCursor_);
  // A step that scrolls hides the mark, so each tick ends by showing it again.
  DrawPanMark();
  const TGridRect after = g.Selection();
  if (after.Left != before.Left || after.Top != before.Top || after.Right != before.Right ||
      after.Bottom != before.Bottom)
    NotifySelectionChange();
}

// Moves the view by one column and one row at most and leaves the current cell alone. Each axis is
// checked separately, so a diagonal pan goes on along one after the other has reached its end.
void TGridInteraction::PanScrollStep(int DCol, int DRow) {
  TQvStringGrid& g = grid_;
  const int left = g.LeftCol(), top = g.TopRow();
  // With 10 columns of which 4 are visible, the left column can advance up to 6; the other way it
  // stops at the first column that is not fixed.
  const bool colRoom = DCol > 0 ? left < g.ColCount() - g.VisibleColCount() : left > g.FixedCols();
  if (DCol != 0 && colRoom) {
    // The mark is hidden before the contents shift, so it does not travel with them.
    ErasePanMark();
    g.SetLeftCol(left + DCol);
  }
  const bool rowRoom = DRow > 0 ? top < g.RowCount() - g.VisibleRowCount() : top > g.FixedRows();
  if (DRow != 0 && rowRoom) {
    ErasePanMark();
    g.SetTopRow(top + DRow);
  }
}

// Moves the current cell one step within the normal cells. At an edge the clamped position equals
// the present one and nothing happens.
void TGridInteraction::PanSelectionStep(int DCol, int DRow) {
  TQvStringGrid& g = grid_;
  const int lastRow = g.RowCount() - g.FixedFooters() - 1, lastCol = g.ColCount() - g.FixedRightCols() - 1;
  const int row = std::clamp(g.Row() + DRow, g.FixedRows(), std::max(g.FixedRows(), lastRow));
  const int col = std::clamp(g.Col() + DCol, g.FixedCols(), std::max(g.FixedCols(), lastCol));
  if (row == g.Row() && col == g.Col()) return;
  const int left = g.LeftCol(), top = g.TopRow();
  g.MoveColRow(col, row, true, true);
  // The mark is hidden only if the move scrolled the view; otherwise it is still in the right
  // place.
  if (g.LeftCol() != left || g.TopRow() != top) ErasePanMark();
}
