// A cell's contents over the background the grid base painted: the fixed-cell looks, the
// custom background event, the text, the cell borders, the bevels of fixed cells, the graphic,
// the drawing events and the focus rectangle, in that order.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/graphics/draw_edge.h"
#include "platform/graphics/draw_text.h"
#include "platform/gui/qt/theme_parts.h"
#include "platform/gui/qt/visual_styles.h"
#include "platform/gui/scrollbar.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/core/int_list.h"
#include "ui/grid/grid_paint_state.h"
#include "ui/style/paint_utils.h"

namespace {
// The direction argument of the cell-background painter for top-to-bottom fills.
constexpr int kVerticalFill = 1;
}  // namespace

// P goes by reference through the steps, and a step that takes room at an edge narrows P.Rect for
// those after it, so moving a step changes where later ones draw. ARect keeps the full cell for
// the button edge.
void TQvStringGrid::DrawCellContent(TCanvas& ACanvas, int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  TCellPaint P;
  P.Canvas = &ACanvas;
  P.DisplCol = ACol;
  // Both column numbers are kept because the helpers differ: GetCellColors takes the display
  // column, GetCellGraphicLayout the real one.
  P.Col = DisplToRealCol(ACol);
  P.Row = ARow;
  P.Rect = ARect;
  P.FilterGlyph = ARow == FilterDropDownRow && GetColumnFilterList(P.Col, true, false);
  PaintCellScrollBar(P);
  ReadCellLook(P, AState);
  PaintFixedGradientLook(P);
  const int indicatorShift = PaintRowIndicator(P);
  PaintListViewHeader(P);
  PaintModifiedBar(P);
  if (OnCustomCellBkgDraw) OnCustomCellBkgDraw(this, ACanvas, P.Col, ARow, P.State, P.Rect, false);
  // The editor buttons cut off the right side for the text only; borders, bevels and the focus
  // rectangle get the full width back.
  const int savedRight = P.Rect.Right;
  PaintEditorButtons(P);
  // Remembered so that an object drawn under the text is not drawn a second time over it further
  // down.
  const bool drawnFirst = PaintBackgroundObject(P);
  DrawCellText(P);
  P.Rect.Right = savedRight;
  // Text drawing may leave other colours on the canvas; the later steps start again from the
  // cell's own.
  ACanvas.Brush().SetColor(P.BrushColor);
  ACanvas.Font().SetColor(P.FontColor);
  DrawCellBorders(ACanvas, ACol, ARow, Rect(P.Rect.Left - 1, P.Rect.Top - 1, P.Rect.Right + 1, P.Rect.Bottom + 1));
  // Gives back the indicator's room, so the bevels, lines and focus rectangle span the whole cell.
  // The shift is 0 without an indicator.
  P.Rect.Left -= indicatorShift;
  PaintFixedBevel(P);
  PaintFixedButtonEdge(P, ARect);
  PaintRightFixedLines(P);
  PaintTreeLines(P);
  if (P.Graphic && !drawnFirst) PaintClippedGraphic(P);
  FireCellDrawEvents(P);
  PaintFocusRect(P);
  DrawDesignColumnNumber(ACanvas, P.Col, ARow, P.Rect);
}

// A cell scroll bar at the right: the text scrolls by its position.
void TQvStringGrid::PaintCellScrollBar(TCellPaint& P) {
  if (!IsScrollBarCell(P.Col, P.Row)) return;
  TScrollBar& bar = CellPaintScrollBar();
  int page = 0, limit = 0;
  GetCellScrollBarRange(P.Col, P.Row, page, limit);
  // Page size and range are set only when there is something to scroll: page 5 with limit 20 sets
  // them, page 20 with limit 5 sets just the position.
  if (limit > page) {
    bar.SetPageSize(page);
    bar.SetParams(GetCellScrollBarPosition(P.Col, P.Row), 0, limit);
  } else {
    bar.SetPosition(GetCellScrollBarPosition(P.Col, P.Row));
  }
  // Read back from the bar, so the text offset and the painted bar use the same number.
  P.ScrollOffset = bar.Position();
  bar.SetBounds(bar.Left(), bar.Top(), bar.Width(), P.Rect.Height());
  // Narrowed before painting, so the new right edge is the bar's left one: with Right at 100 and a
  // bar 16 wide, the text ends at 84 and the bar starts there.
  P.Rect.Right -= bar.Width();
  bar.PaintTo(*P.Canvas, P.Rect.Right, P.Rect.Top);
}

// The cell's colours, font, alignment and graphic, and whether it paints as a fixed cell.
void TQvStringGrid::ReadCellLook(TCellPaint& P, TGridDrawState AState) {
  TCanvas& C = *P.Canvas;
  TCellGradientDirection dir = GradientVertical;
  P.WordWrap = WordWrap();
  // Fills the canvas font and brush in place, so the adjustments below have to come after it.
  GetCellColors(P.DisplCol, P.Row, dir, P.WordWrap, P.VAlign, P.HAlign, C.Font(), P.GradientMirrorTo,
                P.GradientMirror, P.GradientTo, C.Brush(), true, false, false, AState);
  P.State = AState;
  P.Graphic = GetCellGraphicLayout(P.Col, P.Row, P.GraphicVAlign, P.GraphicHAlign, P.TextFlag, P.GraphicHeight,
                                   P.GraphicWidth);
  // A selected cell without the focus falls back to the system highlight when no selection colour
  // is set. This must precede the saving of BrushColor, or later steps would restore the old
  // colour.
  if ((AState & gdSelected) && !(AState & gdFocused) && SelectionColor == clNone) C.Brush().SetColor(clHighlight);
  ApplyZoomStep(C.Font());
  P.BrushColor = C.Brush().Color();
  P.FontColor = C.Font().Color();
  P.Fixed = IsFixedCellAt(P.DisplCol, P.Row) || P.DisplCol < FixedCols() || P.Row < FixedRows();
  // In the hovered row, with hcFixed set, a fixed cell counts as a normal one: the gradient,
  // header, bevel and button steps skip it, and editor buttons or a focus rectangle become
  // possible.
  if (P.Fixed && P.Row == HoverRowIndex() && (HoverRowCells() & hcFixed)) P.Fixed = false;
}

// Fixed cells in the gradient looks: hovered, active, sort header or their own gradient.
void TQvStringGrid::PaintFixedGradientLook(TCellPaint& P) {
  const bool gradientLook = Look == glZUV || Look == glXP || Look == glVista || Look == glWin7 ||
                            Look == glOffice2007;
  if (!P.Fixed || !gradientLook) return;
  TCanvas& C = *P.Canvas;
  const int ACol = P.DisplCol, ARow = P.Row;
  const TColor frame = Look == glVista ? clWhite : clNone;
  // Leaves a pixel free at the right and bottom. The change stays in P.Rect for the steps that
  // follow.
  if (Look != glXP) {
    P.Rect.Right -= 1;
    P.Rect.Bottom -= 1;
  }
  TSortSettings& ss = *SortSettings();
  // A sort column of -1 means none. A sorted column among the fixed ones gets the header colours
  // only if ss.FixedCols() is on.
  const bool sortHeader = ARow < FixedRows() && ss.Column() != -1 && ss.Column() == P.Col &&
                          ss.HeaderColor() != clNone && (P.Col >= FixedCols() || ss.FixedCols());
  const bool moving = MovingColumn >= 0;
  // While a column is being moved, the hover look follows that column and not the pointer: with
  // MovingColumn 3 and the pointer over column 5, header 3 is lit and header 5 is not.
  const bool hovered = IsFixedHoverCell(ACol, ARow) &&
                       ((FixedHoverPos == Point(ACol, ARow) && !moving) || MovingColumn == ACol) &&
                       !SettingsDesigning();
  // The first match wins: hover, active header, sort header, own gradient. With the current cell
  // in column 2 and row 4, and one fixed row and column, the active headers are (0, 4) and (2, 0).
  if (hovered) {
    PaintFixedHover(P);
  } else if (ActiveCellShow && ((ACol < FixedCols() && ARow == Row()) || (ARow < FixedRows() && ACol == Col()))) {
    DrawCellBackgroundGradient(C, P.Rect, ActiveCellColor, true, false, clNone, kVerticalFill, clNone, clNone,
                               ActiveCellColorTo);
  } else if (sortHeader) {
    DrawCellBackgroundGradient(C, P.Rect, ss.HeaderColor(), true, false, frame, kVerticalFill,
                               ss.HeaderMirrorColorTo(), ss.HeaderMirrorColor(), ss.HeaderColorTo());
  } else if (!Flat() && (P.GradientTo != clNone || P.GradientMirror != clNone || frame != clNone)) {
    // Also reached without gradient colours in glVista, because of its white frame. With neither a
    // gradient nor a frame, the background already painted stays.
    DrawCellBackgroundGradient(C, P.Rect, P.BrushColor, true, false, frame, kVerticalFill, P.GradientMirrorTo,
                               P.GradientMirror, P.GradientTo);
  }
}

// A hovered (or pressed) fixed cell, with its drop-down button split off when it has one.
void TQvStringGrid::PaintFixedHover(TCellPaint& P) {
  TCanvas& C = *P.Canvas;
  const TGridLookColors& lc = lookColors_;
  // In the looks other than glXP this gives back the bottom pixel that the caller took off.
  P.Rect.Bottom += 1;
  const bool dropDown = ControlLook()->FixedDropDownButton() && DoCanShowFixedDropDown(P.Col);
  auto fill = [&](const TRect& r, bool down) {
    if (down)
      DrawCellBackgroundGradient(C, r, lc.Down, true, false, lc.DownBorder, kVerticalFill, lc.DownMirrorTo,
                                 lc.DownMirror, lc.DownTo);
    else
      DrawCellBackgroundGradient(C, r, lc.Hover, true, false, lc.HoverBorder, kVerticalFill, lc.HoverMirrorTo,
                                 lc.HoverMirror, lc.HoverTo);
  };
  if (!FixedCellPressed || MovingColumn >= 0) {
    fill(P.Rect, false);
  } else if (dropDown) {
    // The button is the rightmost 16 pixels: in a cell from 20 to 120 it covers 104 to 120.
    // FixedDropDownPressed decides which of the two parts looks pressed; the other keeps the hover
    // look.
    const TRect button = Rect(P.Rect.Right - 16, P.Rect.Top, P.Rect.Right, P.Rect.Bottom);
    const TRect rest = Rect(P.Rect.Left, P.Rect.Top, P.Rect.Right - 16, P.Rect.Bottom);
    fill(button, FixedDropDownPressed);
    fill(rest, !FixedDropDownPressed);
  } else {
    fill(P.Rect, true);
  }
  if (!dropDown) return;
  C.Pen().SetColor(FixedCellPressed ? lc.DownBorder : lc.HoverBorder);
  C.MoveTo(P.Rect.Right - 16, P.Rect.Top);
  C.LineTo(P.Rect.Right - 16, P.Rect.Bottom);
  DrawDownTriangle(C, P.Rect.Right - 8, P.Rect.Top + 8, clBlack);
  // DrawCellContent saves the right edge after this, so the button's strip stays reserved until
  // the cell is finished.
  P.Rect.Right -= 16;
}

// The row indicator in the first column of the current row; the rest of the cell moves right of
// it until the borders are drawn. Returns how far.
int TQvStringGrid::PaintRowIndicator(TCellPaint& P) {
  TBitmap& indicator = *rowIndicator_;
  // The last test covers a grid with nothing but fixed rows: the current row is then no data row
  // and gets no mark.
  if (P.Col != 0 || P.Row != Row() || FixedCols() <= 0 || indicator.Empty() ||
      (FixedRowAlways && RowCount() <= FixedRows()))
    return 0;
  const int h = indicator.Height();
  // When centred, a bitmap 10 high in a cell from 20 to 38 starts at 20 + (18 - 10) / 2 = 24.
  const int y = VAlignment() == vtaTop      ? P.Rect.Top
                : VAlignment() == vtaCenter ? P.Rect.Top + (P.Rect.Height() - h) / 2
                                          : P.Rect.Bottom - h;
  indicator.SetTransparent(true);
  P.Canvas->Draw(P.Rect.Left + 2, y, indicator);
  // Moves the following steps to the right; the returned width lets DrawCellContent undo it.
  P.Rect.Left += indicator.Width();
  return indicator.Width();
}

// List-view headers: the platform's header look, normal or hot.
void TQvStringGrid::PaintListViewHeader(TCellPaint& P) {
  if (!P.Fixed || Look != glListView || Flat()) return;
  TCanvas& C = *P.Canvas;
  if (IsThemeActive()) {
    TRect hr = P.Rect;
    hr.Bottom += 1;
    const HTHEME theme = OpenThemeData(Handle(), u"header");
    const bool hot = FixedHoverPos == Point(P.DisplCol, P.Row);
    // The header states are 1 normal, 2 hot and 3 pressed. A press counts only for the hovered
    // cell, so the other headers stay normal while one is held down.
    DrawThemeBackground(theme, &C, HP_HEADERITEM, hot ? (FixedCellPressed ? 3 : 2) : 1, &hr, nullptr);
    CloseThemeData(theme);
    C.Pen().SetColor(clWhite);
    C.MoveTo(hr.Left, hr.Top);
    C.LineTo(hr.Right, hr.Top);
  } else {
    C.Brush().SetColor(clBtnFace);
    C.Pen().SetColor(clWhite);
    C.Rectangle(P.Rect);
  }
  C.Brush().SetColor(P.BrushColor);
}

// The bar of a modified row (the flags are kept by real row).
void TQvStringGrid::PaintModifiedBar(TCellPaint& P) {
  // Tested by display position, so the bar stays in the first shown column whichever real column
  // stands there.
  if (!ShowModified()->Enabled() || P.DisplCol != 0 || !GetRowModified(DisplToRealRow(P.Row))) return;
  TCanvas& C = *P.Canvas;
  C.Brush().SetColor(ShowModified()->Color());
  C.Pen().SetColor(ShowModified()->Color());
  C.Rectangle(P.Rect.Right - 4, P.Rect.Top, P.Rect.Right, P.Rect.Bottom);
  C.Brush().SetColor(P.BrushColor);
}

// Editor buttons shown without editing: combo, edit-button and spin cells.
void TQvStringGrid::PaintEditorButtons(TCellPaint& P) {
  TControlLook& cl = *ControlLook();
  if (P.Fixed || !(cl.DropDownAlwaysVisible() || cl.SpinButtonsAlwaysVisible())) return;
  TCanvas& C = *P.Canvas;
  // Flat goes before themed, with classic as the fallback. The metro look overrides all three, but
  // only in a flat grid.
  int look = cl.FlatButton() ? blFlat : IsThemeActive() ? blThemed : blClassic;
  if (Flat() && metroInUse_) look = blCustom;
  // Preset because the call below may leave it alone, as with editor further down. A cell that
  // cannot be edited still shows its buttons, in the disabled state.
  bool canEdit = true;
  CanEditCell(P.Col, P.Row, canEdit);
  const int state = canEdit ? bsNormalState : bsDisabledState;
  TEditorType editor = DefaultEditor;
  GetEditorType(P.Col, P.Row, editor);
  const TButtonColors colors = MetroButtonColors();
  const double scale = GetScaleFactor();
  TRect& r = P.Rect;
  // A cell gets a combo or an edit button, the combo being tested first. The spin buttons are
  // tested separately and go into the room that is left.
  if (cl.DropDownAlwaysVisible() && HasComboBox(P.Col, P.Row, editor)) {
    DrawComboButton(C, Handle(), Rect(r.Left - 2, r.Top - 1, r.Right + 1, r.Bottom), scale, colors, state, look);
    // Scaled, then rounded to whole pixels: a width of 17 at scale 1.5 is 25.5, which becomes 26.
    r.Right -= static_cast<int>(std::lround(cl.DropDownButtonWidth() * scale));
  } else if (cl.DropDownAlwaysVisible() && HasEditBtn(P.Col, P.Row, editor)) {
    DrawThemedButton(C, Handle(), Rect(r.Right - cl.DropDownButtonWidth() - 3, r.Top - 1, r.Right - 1, r.Bottom - 1),
                     "...", cl.ButtonPrefix(), colors, state, look);
    r.Right -= cl.DropDownButtonWidth();
  }
  if (cl.SpinButtonsAlwaysVisible() && HasSpinEdit(P.DisplCol, P.Row, editor)) {
    DrawSpinButtons(C, Handle(), r, scale, colors, state, look);
    r.Right -= static_cast<int>(std::lround(16 * scale));
  }
  C.Brush().SetColor(P.BrushColor);
  C.Font().SetColor(P.FontColor);
}

// A drawing object that asks to be under the text comes first. Returns whether it was drawn.
bool TQvStringGrid::PaintBackgroundObject(TCellPaint& P) {
  // Only a ctInterface record yields a drawing object. For other graphics, or an object that wants
  // to lie on top, the result is false and PaintClippedGraphic draws it later.
  IGridCellDraw* drawObject =
      P.Graphic && P.Graphic->CellType() == ctInterface ? SlotObject<IGridCellDraw>(P.Graphic->CellData) : nullptr;
  if (!drawObject || !drawObject->IsBackground()) return false;
  // Works on a copy, so the rectangle enlarged by a pixel on each side does not reach the text
  // step.
  TCellPaint G = P;
  G.Rect = Rect(P.Rect.Left - 1, P.Rect.Top - 1, P.Rect.Right + 1, P.Rect.Bottom + 1);
  DrawCellGraphic(G);
  return true;
}

// Bevels of fixed cells that are not filter-row cells.
void TQvStringGrid::PaintFixedBevel(TCellPaint& P) {
  const bool filterCell = FilterEdit()->Enabled() && P.Row == FilterEdit()->Row();
  if (!P.Fixed || filterCell || Flat()) return;
  TCanvas& C = *P.Canvas;
  const TRect r = P.Rect;
  if (Look == glClassic) {
    // A raised button edge over the grid lines above, left and below the cell, closed by a
    // black line at the right and the bottom.
    TRect e = Rect(r.Left - 1, r.Top - 1, r.Right, r.Bottom + 1);
    DrawEdge(C, e, BDR_RAISEDINNER, BF_LEFT);
    DrawEdge(C, e, BDR_RAISEDINNER, BF_TOP);
    DrawEdge(C, e, EDGE_RAISED, BF_RIGHT | BF_BOTTOM);
    C.Pen().SetColor(clBlack);
    C.MoveTo(e.Right - 1, e.Top);
    C.LineTo(e.Right - 1, e.Bottom - 1);
    C.LineTo(e.Left - 1, e.Bottom - 1);
    C.Brush().SetColor(P.BrushColor);
  } else if ((Look == glZUV || Look == glXP) && (Options() & goFixedHorzLine)) {
    C.Pen().SetColor(DarkenColorHalf(FixedColor()));
    C.MoveTo(r.Left, r.Bottom);
    C.LineTo(r.Right, r.Bottom);
    C.Pen().SetColor(clWhite);
    C.MoveTo(r.Left, r.Bottom - 1);
    C.LineTo(r.Left, r.Top);
    C.LineTo(r.Right, r.Top);
  } else if (Look == glSoft) {
    PaintSoftBevel(C, r);
  }
}

// Fixed cells drawn as buttons, in every look: raised, and sunken while held down.
void TQvStringGrid::PaintFixedButtonEdge(TCellPaint& P, const TRect& ACellRect) {
  const TGridOptions o = Options();
  if (!P.Fixed || !FixedAsButtons || !(o & goFixedVertLine) || !(o & goFixedHorzLine)) return;
  // Compared in display columns; while another cell is held down, this one stays raised.
  const bool down = FixedCellPressed && FixedButtonCell == Point(P.DisplCol, P.Row);
  const unsigned edge = down ? BDR_SUNKENINNER : BDR_RAISEDINNER;
  TCanvas& C = *P.Canvas;
  // The full cell is used because P.Rect may have lost pixels to a scroll bar or a drop-down
  // button.
  TRect r = ACellRect;
  DrawEdge(C, r, edge, BF_RIGHT | BF_BOTTOM);
  DrawEdge(C, r, edge, BF_LEFT | BF_TOP);
  C.Brush().SetColor(P.BrushColor);
}

// The soft look: a raised bevel on the sides whose fixed lines are on.
void TQvStringGrid::PaintSoftBevel(TCanvas& C, const TRect& r) {
  const bool horz = (Options() & goFixedHorzLine) != 0, vert = (Options() & goFixedVertLine) != 0;
  C.Pen().SetColor(!Flat() ? DarkenColorHalf(FixedColor()) : clBlack);
  if (horz) {
    C.MoveTo(r.Left, r.Bottom - 1);
    C.LineTo(r.Right, r.Bottom - 1);
  }
  if (vert) {
    C.MoveTo(r.Right - 1, r.Top);
    C.LineTo(r.Right - 1, r.Bottom);
  }
  if (Flat()) return;
  // The white lines are drawn after the dark ones and end a pixel short, so they do not paint over
  // the dark right and bottom edges.
  C.Pen().SetColor(clWhite);
  if (horz) {
    C.MoveTo(r.Left, r.Top);
    C.LineTo(r.Right - 1, r.Top);
  }
  if (vert) {
    C.MoveTo(r.Left, r.Top);
    C.LineTo(r.Left, r.Bottom - 1);
  }
}

// Right fixed columns outside the classic look draw their own lines.
void TQvStringGrid::PaintRightFixedLines(TCellPaint& P) {
  if (P.DisplCol < ColCount() - FixedRightCols() || Look == glClassic || !Flat()) return;
  TCanvas& C = *P.Canvas;
  const TRect r = P.Rect;
  C.Pen().SetColor(Flat() ? static_cast<TColor>(0x808080) : clBlack);
  if (Options() & goFixedHorzLine) {
    C.MoveTo(r.Left, r.Bottom - 1);
    C.LineTo(r.Right, r.Bottom - 1);
  }
  if (Options() & goFixedVertLine) {
    C.MoveTo(r.Left, r.Top);
    C.LineTo(r.Left, r.Bottom);
  }
}

// Tree lines of the node column below the fixed rows.
void TQvStringGrid::PaintTreeLines(TCellPaint& P) {
  TCellNode& cn = *CellNode();
  if (!HasNodes() || !cn.ShowTree() || P.Col != cn.NodeColumn() || P.Row < FixedRows()) return;
  TCanvas& C = *P.Canvas;
  const int indent = GetNodeIndent(P.Row), I = cn.NodeIndent();
  // The middle of the node's last indent step plus 2 pixels: Left 100, indent 32 and step 16 give
  // 100 + 32 + 8 - 16 + 2 = 126.
  const int x = P.Rect.Left + indent + I / 2 - I + 2;
  const int mid = (P.Rect.Top + P.Rect.Bottom) / 2;
  C.Pen().SetColor(cn.TreeColor());
  C.Pen().SetWidth(1);
  // The max keeps a node indent of 0 from dividing by zero. An indent of less than one step gets
  // no horizontal arm.
  if (indent / std::max(1, I) > 0) {
    C.MoveTo(x, mid);
    C.LineTo(cn.ShowTreeFull() ? P.Rect.Right : P.Rect.Left + indent + 4, mid);
  }
  if (indent > 0) {
    // With no next row, or a less indented one, the vertical line stops at half height and forms a
    // corner. Otherwise it runs 4 pixels below the cell towards the next row's line: indents 32
    // and 32 continue, 32 and 16 end.
    const bool last = P.Row + 1 >= RowCount() || GetNodeIndent(P.Row + 1) < indent;
    C.MoveTo(x, P.Rect.Top);
    C.LineTo(x, last ? mid : P.Rect.Bottom + 4);
  }
  C.Pen().SetColor(clBlack);
}

// The graphic; fixed cells place it one pixel lower. Whatever the record says, the graphic stays
// within its cell.
void TQvStringGrid::PaintClippedGraphic(TCellPaint& P) {
  TCanvas& C = *P.Canvas;
  TCellPaint G = P;
  if (P.Fixed) G.Rect.Top += 1;
  const TRect oldClip = C.ClipRect();
  // The cell plus a pixel on each side, cut down to the present clip: a cell from 10 to 50 gives 9
  // to 51, and a present clip from 0 to 40 makes that 9 to 40. An empty present clip counts as no
  // limit.
  TRect clip = Rect(P.Rect.Left - 1, P.Rect.Top - 1, P.Rect.Right + 1, P.Rect.Bottom + 1);
  if (!oldClip.IsEmpty())
    clip = Rect(std::max(clip.Left, oldClip.Left), std::max(clip.Top, oldClip.Top),
                std::min(clip.Right, oldClip.Right), std::min(clip.Bottom, oldClip.Bottom));
  // Nothing would be visible, and an empty rectangle must not be set as the clip, since it is read
  // above as no limit.
  if (clip.IsEmpty()) return;
  C.SetClipRect(clip);
  DrawCellGraphic(G);
  C.SetClipRect(oldClip);
}

// The events differ in what they get: OnDrawCell the display column and a rectangle less the grid
// line width at the right and bottom, OnCustomCellDraw the canvas, the real column and the whole
// P.Rect.
void TQvStringGrid::FireCellDrawEvents(TCellPaint& P) {
  if (OnDrawCell) {
    TRect r = P.Rect;
    r.Right -= GridLineWidth();
    r.Bottom -= GridLineWidth();
    OnDrawCell(this, P.DisplCol, P.Row, r, P.State);
  }
  if (OnCustomCellDraw) OnCustomCellDraw(this, *P.Canvas, P.Col, P.Row, P.State, P.Rect, false);
}

// The focus rectangle of the current cell (or of the merge that covers it).
void TQvStringGrid::PaintFocusRect(TCellPaint& P) {
  if (HideFocusRect || !Focused() || P.Fixed) return;
  // Resolved to the base cell in real columns, so a merged area gets its rectangle only when that
  // cell is painted.
  const TPoint cur = GetBaseCell(DisplToRealCol(Col()), Row());
  if (cur.X != P.Col || cur.Y != P.Row) return;
  // The rectangle grows with the grid lines: width 1 gives 0, so it runs from Left to Right - 1;
  // width 3 gives 2, so from Left - 2 to Right + 1.
  const int g = GridLineWidth() - 1;
  const TRect r = Rect(P.Rect.Left - g, P.Rect.Top - g, P.Rect.Right + g - 1, P.Rect.Bottom + g - 1);
  P.Canvas->Font().SetColor(clBlack);
  P.Canvas->Brush().SetColor(clWhite);
  P.Canvas->DrawFocusRect(r);
}

// Adds to the size the font already has, so it must run once after GetCellColors has set the font;
// a second call would add the step again.
void TQvStringGrid::ApplyZoomStep(TFont& AFont) const {
  if (ZoomStep == 0) return;
  const int size = AFont.Size() + ZoomStep;
  // Avoids a size of 0: size 8 with step -8 becomes 1.
  AFont.SetSize(size == 0 ? 1 : size);
}

// Made on first use and then shared by the scroll bar cells, which paint its image with PaintTo.
// It is hidden before it gets its parent, so it does not appear as a control in the grid.
TScrollBar& TQvStringGrid::CellPaintScrollBar() {
  if (!cellPaintBar_) {
    cellPaintBar_ = new TScrollBar(this);
    cellPaintBar_->SetKind(sbVertical);
    cellPaintBar_->SetVisible(false);
    cellPaintBar_->SetParent(this);
  }
  return *cellPaintBar_;
}

// Asks for the sides and a common pen, and returns if no side is wanted. R is a copy, so the
// shifts below stay in here.
void TQvStringGrid::DrawCellBorders(TCanvas& ACanvas, int ACol, int ARow, TRect R) {
  TCellBorders borders = 0;
  TPen pen;
  pen.Assign(ACanvas.Pen());
  const int real = DisplToRealCol(ACol);
  DoGetCellBorder(real, ARow, pen, borders);
  if (borders == 0) return;
  TPen saved;
  saved.Assign(ACanvas.Pen());
  TPen left, top, right, bottom;
  // Each side starts from the common pen. The event may restyle single sides, but which sides are
  // drawn is already settled in borders.
  for (TPen* p : {&left, &top, &right, &bottom}) p->Assign(pen);
  if (OnGetCellBorderProp) OnGetCellBorderProp(this, ARow, real, left, top, right, bottom);
  const bool fixed = ACol < FixedCols() || ARow < FixedRows();
  if (fixed) {
    R.Top += 1;
  } else {
    R.Left -= 1;
    R.Bottom -= 1;
  }
  int f = 0;
  if (Options() & goVertLine) {
    // Half the pen width, rounded up: widths 1 and 2 give 1, width 3 gives 2. It follows the
    // common pen, not one set for a single side.
    R.Left += (pen.Width() + 1) / 2;
    R.Right -= (pen.Width() + 1) / 2;
  }
  if (Options() & goHorzLine) {
    // Kept in f because the side lines start at R.Top - f - 1, which undoes this inset at the top.
    f = (pen.Width() + 1) / 2;
    R.Top += f;
    R.Bottom -= f;
  }
  auto line = [&](const TPen& p, int x0, int y0, int x1, int y1) {
    ACanvas.Pen().Assign(p);
    ACanvas.MoveTo(x0, y0);
    ACanvas.LineTo(x1, y1);
  };
  // A normal cell passed as (9, 19, 51, 41), with pen width 1 and both line options on, has become
  // (9, 20, 50, 39): the left line runs at x 9 and the right one at x 49, both from y 18 to 39.
  // The max keeps x from going negative.
  if (borders & cbLeft) line(left, std::max(0, R.Left), R.Top - f - 1, std::max(0, R.Left), R.Bottom);
  if (borders & cbRight) line(right, R.Right - 1, R.Top - f - 1, R.Right - 1, R.Bottom);
  if (borders & cbTop) {
    // Moves up onto the grid line above the cell; without grid lines it lies a pixel inside.
    const int y = GridLineWidth() == 0 ? R.Top + 1 : std::max(0, R.Top - GridLineWidth());
    line(top, R.Left - 1, y, R.Right - 1, y);
  }
  if (borders & cbBottom) line(bottom, R.Left, R.Bottom, R.Right, R.Bottom);
  ACanvas.Pen().Assign(saved);
}

bool TQvStringGrid::IsFixedHoverCell(int ACol, int ARow) {
  bool is = false;
  // Returns before the event, so with hfNone a handler cannot switch hovering on.
  if (HoverFixedCells == hfNone) return false;
  if (ACol < FixedCols()) is = HoverFixedCells == hfAll || HoverFixedCells == hfFixedColumns;
  // A corner cell is in both areas, so a yes from the column test must survive: with
  // hfFixedColumns, cell (0, 0) stays true although the row test alone says no.
  if (ARow < FixedRows()) is = is || HoverFixedCells == hfAll || HoverFixedCells == hfFixedRows;
  // The handler has the last word. It receives the row before the column, the reverse of this
  // method's own parameters.
  if (OnIsFixedHoverCell) OnIsFixedHoverCell(this, ARow, ACol, is);
  return is;
}
