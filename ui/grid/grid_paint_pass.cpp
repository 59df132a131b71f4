// What the string grid paints over its cells: the frame of the cell being edited, the coloured
// border, the dotted lines that follow a dragged column or row border, and the focus helper's
// soft frame around the current cell in its own window.
#include <algorithm>
#include <memory>
#include <vector>

#include "ui/controls/grid_focus_window.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/look_settings.h"
#include "ui/style/paint_utils.h"
#include "ui/grid/string_grid.h"
#include "ui/grid/string_grid_init.h"

// Lays extra drawing over the base grid's painting and decides when that drawing allows scrolling
// by copied pixels. The sizing-line methods only edit the list sizingLines_ and invalidate; the
// lines reach the screen when Paint walks that list. PaintsBorder is the one test behind both
// drawing the border and keeping it out of the scrolled area. The focus helper appears on entering
// the grid, is repositioned during painting while visible, and is hidden on leaving.
void TQvStringGrid::Paint() {
  // What the grid's release does on its way out (expanding nodes, unhiding rows) is never shown.
  if (HasState(csDestroying)) return;
  Canvas().Pen().SetStyle(TPenStyle::psSolid);
  Canvas().Brush().SetStyle(TBrushStyle::bsSolid);
  TBaseGrid::Paint();
  TCanvas& c = Canvas();
  // The frame of the cell under edit.
  if (InplaceEditor() && InplaceEditor()->Visible()) {
    // With no grid lines to match, the frame takes the grid's own colour and so blends into the
    // background.
    const bool lines = GridLineWidth() >= 1 && (Options() & (goHorzLine | goVertLine));
    c.Pen().SetColor(lines ? GridLineColor() : Color());
    // Rectangle fills with the current brush; a solid one would paint over the cell's content.
    c.Brush().SetStyle(TBrushStyle::bsClear);
    c.Rectangle(GetMergedCellRect(Col(), Row()));
    c.Brush().SetStyle(TBrushStyle::bsSolid);
  }
  c.Pen().SetColor(clBlack);
  if (!BackGround()->Bitmap().Empty() || BackGround()->ColorTo() != clNone) PaintEmptyArea();
  PaintBorder();
  // The dotted lines of a dragged border, inverted over what lies below.
  for (const TSizingLine& l : sizingLines_) {
    // The dotted XOR pen must not leak into what follows, such as the design helper or an
    // OnPainted handler.
    TPen saved;
    saved.Assign(c.Pen());
    c.Pen().SetColor(clWhite);
    c.Pen().SetStyle(TPenStyle::psDot);
    c.Pen().SetMode(TPenMode::pmXor);
    c.Pen().SetWidth(1);
    if (l.Column) {
      // If the rows end above the window's bottom, Height wins and the line still crosses the
      // empty area.
      const int bottom = std::max(Height(), CellRect(0, RowCount() - 1).Bottom);
      c.MoveTo(l.Pos, 0);
      c.LineTo(l.Pos, bottom);
    } else {
      const int right = std::max(Width(), CellRect(ColCount() - 1, 0).Right);
      c.MoveTo(0, l.Pos);
      c.LineTo(right, l.Pos);
    }
    c.Pen().Assign(saved);
  }
  if (focusWindow_ && focusWindow_->Visible()) MoveFocusHelper();
  PaintDesignHelper();
  if (OnPainted) OnPainted(this);
  // A grid the keyboard does not reach (one on a drop-down, say) may have had its rows filled in
  // after its last size: its proportional vertical thumb follows them on its first paint.
  if (!firstPaintDone_) {
    // Set before the update, so a paint triggered from inside it would not run the update again.
    firstPaintDone_ = true;
    if (!TabStop()) UpdateProportionalVScroll();
  }
}

// Fills up to two strips, right of the last column and below the last row. Where both exist they
// overlap in the corner, which is harmless because both draw from the same origin.
void TQvStringGrid::PaintEmptyArea() {
  TBackGround& bg = *BackGround();
  const bool gradient = bg.Display() == bdGradientHorz || bg.Display() == bdGradientVert;
  // Paint also calls this for a bitmap alone, so a gradient display may arrive here without its
  // second colour.
  if (gradient && bg.ColorTo() == clNone) return;
  const bool moreCols = LeftCol() + VisibleColCount() < ColCount();
  const bool moreRows = TopRow() + VisibleRowCount() < RowCount();
  // One direction without further cells is enough to leave a strip; only cells continuing both
  // ways rule it out.
  if (moreCols && moreRows) return;
  const TRect client = GridClientRect();
  int bottom = client.Bottom;
  if (FloatingFooter()->Visible()) bottom -= RowHeights(RowCount() - 1);
  const int gl = GridLineWidth();
  std::vector<TRect> strips;
  const TRect lastCol = CellRect(ColCount() - 1, TopRow());
  // An empty rectangle yields no strip. With the last column ending at 300, a line width of 1 and
  // a client right of 400, the strip runs from 301 to 400.
  if (!lastCol.IsEmpty() && lastCol.Right + gl < client.Right)
    strips.push_back(Rect(lastCol.Right + gl, client.Top, client.Right, bottom));
  const TRect lastRow = CellRect(LeftCol(), RowCount() - 1);
  if (!lastRow.IsEmpty() && lastRow.Bottom + gl < bottom)
    strips.push_back(Rect(client.Left, lastRow.Bottom + gl, client.Right, bottom));
  TCanvas& c = Canvas();
  const TRect oldClip = c.ClipRect();
  for (const TRect& strip : strips) {
    c.SetClipRect(strip);
    if (bg.Bitmap().Empty()) {
      // The gradient spans the whole client area and the clip cuts out the strip, so colours line
      // up across both strips.
      if (gradient) DrawGradient(c, bg.Color(), bg.ColorTo(), bg.Display() == bdGradientHorz, client, 128);
    } else if (bg.Display() != bdTile) {
      TBitmap& bmp = bg.Bitmap();
      const TRect pic = Rect(bg.Left(), bg.Top(), bg.Left() + bmp.Width(), bg.Top() + bmp.Height());
      // Only the overlap of picture and strip is copied. A picture starting at 280 against a strip
      // starting at 301 is read from its own column 21.
      const TRect o = Rect(std::max(pic.Left, strip.Left), std::max(pic.Top, strip.Top),
                           std::min(pic.Right, strip.Right), std::min(pic.Bottom, strip.Bottom));
      if (!o.IsEmpty())
        c.CopyRect(o, bmp.Canvas(), Rect(o.Left - pic.Left, o.Top - pic.Top, o.Right - pic.Left, o.Bottom - pic.Top));
    } else if (bg.Cells() != bcFixed) {
      TBitmap& bmp = bg.Bitmap();
      TPoint origin{client.Left, client.Top};
      if (bg.Cells() == bcNormal) {
        const TRect first = CellRect(FixedCols(), FixedRows());
        origin = Point(first.Left + 2, first.Top + 2);
      }
      const int bw = bmp.Width(), bh = bmp.Height();
      // Steps back or forward in whole tiles to a start at or before the strip's edge, keeping the
      // pattern aligned with origin. Origin 52, strip left 301 and width 40 give -210 / 40 = -5,
      // so x0 is 252.
      const int x0 = origin.X - ((origin.X - strip.Left + bw - 1) / bw) * bw;
      const int y0 = origin.Y - ((origin.Y - strip.Top + bh - 1) / bh) * bh;
      for (int y = y0; y < strip.Bottom; y += bh)
        for (int x = x0; x < strip.Right; x += bw) c.CopyRect(Rect(x, y, x + bw, y + bh), bmp.Canvas(), Rect(0, 0, bw, bh));
    }
  }
  // The border is painted next and would otherwise be clipped to the last strip.
  c.SetClipRect(oldClip);
}

bool TQvStringGrid::PaintsBorder() const {
  // The >= comparison depends on the declaration order of the look values.
  const bool look = Look == glSoft || Look >= glZUV;
  return look && BorderStyle != bsNone && BorderColor() != clNone && !(Flat() && Look != glCustom);
}

void TQvStringGrid::PaintBorder() {
  if (!PaintsBorder()) return;
  if (UpdateCount > 0) return;
  TCanvas& c = Canvas();
  const int w = Width(), h = Height();
  c.Pen().SetColor(BorderColor());
  // In a 200 by 100 window this line runs at 1 and 198 across, 1 and 98 down; the parent-coloured
  // one below takes the outermost pixels.
  c.Polyline({Point(1, h), Point(1, 1), Point(w - 2, 1), Point(w - 2, h - 2), Point(1, h - 2)});
  if (Parent()) {
    c.Pen().SetColor(Parent()->Color());
    c.Polyline({Point(0, h), Point(0, 0), Point(w - 1, 0), Point(w - 1, h - 1), Point(0, h - 1)});
  }
}

// Copying pixels would drag along whatever is fixed to the window instead of the cells, so any
// such drawing gives false and leaves Area untouched. On true, Area may have been narrowed.
bool TQvStringGrid::ScrollsByCopy(TRect& Area) const {
  TBackGround& bg = *BackGround();
  const bool gradient = (bg.Display() == bdGradientHorz || bg.Display() == bdGradientVert) && bg.ColorTo() != clNone;
  const bool background = !bg.Bitmap().Empty() || gradient;
  const bool footers = FixedFooters() > 0 || FooterInLastRow() || FloatingFooter()->Visible();
  if (background || footers || !sizingLines_.empty() || SelectionRectangle || UseRightToLeftAlignment() ||
      HasState(csDesigning) || OnPainted)
    return false;
  // The border's two lines stay where they are.
  if (PaintsBorder()) Area = Rect(std::max(Area.Left, 2), std::max(Area.Top, 2), std::min(Area.Right, Width() - 2),
                                  std::min(Area.Bottom, Height() - 2));
  return true;
}

// The same call adds a line and removes it again, so moving one takes two calls: the old position,
// then the new.
void TQvStringGrid::ToggleSizingLine(bool Column, int Pos) {
  const auto it = std::find_if(sizingLines_.begin(), sizingLines_.end(),
                               [&](const TSizingLine& l) { return l.Column == Column && l.Pos == Pos; });
  if (it != sizingLines_.end())
    sizingLines_.erase(it);
  else
    sizingLines_.push_back({Column, Pos});
  Invalidate();
}

void TQvStringGrid::DrawColSizingLine(int X) { ToggleSizingLine(true, X); }
void TQvStringGrid::DrawRowSizingLine(int Y) { ToggleSizingLine(false, Y); }

// Unlike the plain toggles, this can be repeated safely with the same arguments. Any state other
// than gsColSizing is treated as a row.
void TQvStringGrid::DrawSizingLine(TGridState State, int Pos, bool Visible) {
  const bool column = State == gsColSizing;
  const bool shown = std::any_of(sizingLines_.begin(), sizingLines_.end(),
                                 [&](const TSizingLine& l) { return l.Column == column && l.Pos == Pos; });
  if (Visible != shown) ToggleSizingLine(column, Pos);
}

void TQvStringGrid::ShowFocusHelper(const TRect& R) {
  if (!focusWindow_) return;  // none at design time
  SetFocusHelperGrid(this);
  // Remembered in client coordinates, so MoveFocusHelper can tell whether the cell's rectangle has
  // changed.
  focusCell_ = R;
  focusWindow_->ShowAroundCell(Rect(ClientToScreen(Point(R.Left, R.Top)).X, ClientToScreen(Point(R.Left, R.Top)).Y,
                                    ClientToScreen(Point(R.Right, R.Bottom)).X,
                                    ClientToScreen(Point(R.Right, R.Bottom)).Y));
}

void TQvStringGrid::MoveFocusHelper() {
  // With LeftCol 3 and five visible columns, columns 3 to 7 pass; a current cell outside the range
  // hides the helper.
  const bool visible = Col() >= LeftCol() && Col() <= LeftCol() + VisibleColCount() - 1 && Row() >= TopRow() &&
                       Row() <= TopRow() + VisibleRowCount() - 1;
  if (!visible) {
    HideFocusHelper();
    return;
  }
  const TRect r = GetMergedCellRect(Col(), Row());
  if (focusWindow_ && focusWindow_->Visible() && r == focusCell_) {
    // Same size: only the window moves (the grid itself may have moved on the screen).
    const TPoint at = ClientToScreen(Point(r.Left - 4, r.Top - 4));
    // A cell from 100 to 180 across gives a window from 96 to 185: four pixels beyond it on the
    // left, five on the right.
    focusWindow_->SetBounds(at.X, at.Y, r.Width() + 9, r.Height() + 9);
    return;
  }
  ShowFocusHelper(r);
}

void TQvStringGrid::HideFocusHelper() {
  if (focusWindow_) focusWindow_->Hide();
  // Another grid may have registered itself meanwhile, and its entry must survive.
  if (FocusHelperGrid() == this) SetFocusHelperGrid(nullptr);
}

void TQvStringGrid::OwnDoEnter() {
  TBaseGrid::DoEnter();
  if (FocusHelper()->Enabled()) MoveFocusHelper();
}

void TQvStringGrid::OwnDoExit() {
  TBaseGrid::DoExit();
  // Hides without checking Enabled, so a helper shown before the option was turned off still
  // disappears.
  HideFocusHelper();
}
