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

void TQvStringGrid::DrawCellContent(TCanvas& ACanvas, int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  TCellPaint P;
  P.Canvas = &ACanvas;
  P.DisplCol = ACol;
  P.Col = DisplToRealCol(ACol);
  P.Row = ARow;
  P.Rect = ARect;
  P.FilterGlyph = ARow == FilterDropDownRow && GetColumnFilterList(P.Col, true, false);

  // A cell scroll bar at the right: the text scrolls by its position.
  if (IsScrollBarCell(P.Col, ARow)) {
    TScrollBar& bar = CellPaintScrollBar();
    int page = 0, limit = 0;
    GetCellScrollBarRange(P.Col, ARow, page, limit);
    if (limit > page) {
      bar.SetPageSize(page);
      bar.SetParams(GetCellScrollBarPosition(P.Col, ARow), 0, limit);
    } else {
      bar.SetPosition(GetCellScrollBarPosition(P.Col, ARow));
    }
    P.ScrollOffset = bar.Position();
    bar.SetBounds(bar.Left(), bar.Top(), bar.Width(), P.Rect.Height());
    P.Rect.Right -= bar.Width();
    bar.PaintTo(ACanvas, P.Rect.Right, P.Rect.Top);
  }

  TCellGradientDirection dir = GradientVertical;
  TColor mirrorTo = clNone, mirror = clNone, to = clNone;
  P.WordWrap = WordWrap();
  GetCellColors(ACol, ARow, dir, P.WordWrap, P.VAlign, P.HAlign, ACanvas.Font(), mirrorTo, mirror, to,
                ACanvas.Brush(), true, false, false, AState);
  P.State = AState;

  P.Graphic = GetCellGraphicLayout(P.Col, ARow, P.GraphicVAlign, P.GraphicHAlign, P.TextFlag, P.GraphicHeight,
                                   P.GraphicWidth);

  if ((AState & gdSelected) && !(AState & gdFocused) && SelectionColor == clNone)
    ACanvas.Brush().SetColor(clHighlight);
  ApplyZoomStep(ACanvas.Font());
  P.BrushColor = ACanvas.Brush().Color();
  P.FontColor = ACanvas.Font().Color();
  P.Fixed = IsFixedCellAt(ACol, ARow) || ACol < FixedCols() || ARow < FixedRows();
  if (P.Fixed && ARow == HoverRowIndex() && (HoverRowCells() & hcFixed)) P.Fixed = false;

  // Fixed cells in the gradient looks.
  const bool gradientLook = Look == glZUV || Look == glXP || Look == glVista || Look == glWin7 ||
                            Look == glOffice2007;
  if (P.Fixed && gradientLook) {
    const TColor frame = Look == glVista ? clWhite : clNone;
    if (Look != glXP) {
      P.Rect.Right -= 1;
      P.Rect.Bottom -= 1;
    }
    TSortSettings& ss = *SortSettings();
    const bool sortHeader = ARow < FixedRows() && ss.Column() != -1 && ss.Column() == P.Col &&
                            ss.HeaderColor() != clNone && (P.Col >= FixedCols() || ss.FixedCols());
    const bool moving = MovingColumn >= 0;
    const bool hovered = IsFixedHoverCell(ACol, ARow) &&
                         ((FixedHoverPos == Point(ACol, ARow) && !moving) || MovingColumn == ACol) &&
                         !SettingsDesigning();
    if (hovered) {
      const TGridLookColors& lc = lookColors_;
      P.Rect.Bottom += 1;
      const bool dropDown = ControlLook()->FixedDropDownButton() && DoCanShowFixedDropDown(P.Col);
      auto fill = [&](const TRect& r, bool down) {
        if (down)
          DrawCellBackgroundGradient(ACanvas, r, lc.Down, true, false, lc.DownBorder, kVerticalFill, lc.DownMirrorTo,
                                     lc.DownMirror, lc.DownTo);
        else
          DrawCellBackgroundGradient(ACanvas, r, lc.Hover, true, false, lc.HoverBorder, kVerticalFill,
                                     lc.HoverMirrorTo, lc.HoverMirror, lc.HoverTo);
      };
      if (!FixedCellPressed || moving) {
        fill(P.Rect, false);
      } else if (dropDown) {
        const TRect button = Rect(P.Rect.Right - 16, P.Rect.Top, P.Rect.Right, P.Rect.Bottom);
        const TRect rest = Rect(P.Rect.Left, P.Rect.Top, P.Rect.Right - 16, P.Rect.Bottom);
        fill(button, FixedDropDownPressed);
        fill(rest, !FixedDropDownPressed);
      } else {
        fill(P.Rect, true);
      }
      if (dropDown) {
        ACanvas.Pen().SetColor(FixedCellPressed ? lc.DownBorder : lc.HoverBorder);
        ACanvas.MoveTo(P.Rect.Right - 16, P.Rect.Top);
        ACanvas.LineTo(P.Rect.Right - 16, P.Rect.Bottom);
        DrawDownTriangle(ACanvas, P.Rect.Right - 8, P.Rect.Top + 8, clBlack);
        P.Rect.Right -= 16;
      }
    } else if (ActiveCellShow && ((ACol < FixedCols() && ARow == Row()) || (ARow < FixedRows() && ACol == Col()))) {
      DrawCellBackgroundGradient(ACanvas, P.Rect, ActiveCellColor, true, false, clNone, kVerticalFill, clNone,
                                 clNone, ActiveCellColorTo);
    } else if (sortHeader) {
      DrawCellBackgroundGradient(ACanvas, P.Rect, ss.HeaderColor(), true, false, frame, kVerticalFill,
                                 ss.HeaderMirrorColorTo(), ss.HeaderMirrorColor(), ss.HeaderColorTo());
    } else if (!Flat && (to != clNone || mirror != clNone || frame != clNone)) {
      DrawCellBackgroundGradient(ACanvas, P.Rect, P.BrushColor, true, false, frame, kVerticalFill, mirrorTo,
                                 mirror, to);
    }
  }

  // The row indicator in the first column of the current row; the rest of the cell moves right
  // of it until the borders are drawn.
  int indicatorShift = 0;
  TBitmap& indicator = *rowIndicator_;
  if (P.Col == 0 && ARow == Row() && FixedCols() > 0 && !indicator.Empty() &&
      !(FixedRowAlways && RowCount() <= FixedRows())) {
    const int h = indicator.Height();
    const int y = VAlignment == vtaTop      ? P.Rect.Top
                  : VAlignment == vtaCenter ? P.Rect.Top + (P.Rect.Height() - h) / 2
                                            : P.Rect.Bottom - h;
    indicator.SetTransparent(true);
    ACanvas.Draw(P.Rect.Left + 2, y, indicator);
    indicatorShift = indicator.Width();
    P.Rect.Left += indicatorShift;
  }

  // List-view headers: the platform's header look, normal or hot.
  if (P.Fixed && Look == glListView && !Flat) {
    if (IsThemeActive()) {
      TRect hr = P.Rect;
      hr.Bottom += 1;
      const HTHEME theme = OpenThemeData(Handle(), u"header");
      const bool hot = FixedHoverPos == Point(ACol, ARow);
      DrawThemeBackground(theme, &ACanvas, HP_HEADERITEM, hot ? (FixedCellPressed ? 3 : 2) : 1, &hr, nullptr);
      CloseThemeData(theme);
      ACanvas.Pen().SetColor(clWhite);
      ACanvas.MoveTo(hr.Left, hr.Top);
      ACanvas.LineTo(hr.Right, hr.Top);
    } else {
      ACanvas.Brush().SetColor(clBtnFace);
      ACanvas.Pen().SetColor(clWhite);
      ACanvas.Rectangle(P.Rect);
    }
    ACanvas.Brush().SetColor(P.BrushColor);
  }

  // The bar of a modified row.
  if (ShowModified()->Enabled() && ACol == 0 && ModifiedRows()->HasValue(ARow)) {
    ACanvas.Brush().SetColor(ShowModified()->Color());
    ACanvas.Pen().SetColor(ShowModified()->Color());
    ACanvas.Rectangle(P.Rect.Right - 4, P.Rect.Top, P.Rect.Right, P.Rect.Bottom);
    ACanvas.Brush().SetColor(P.BrushColor);
  }

  if (OnCustomCellBkgDraw) OnCustomCellBkgDraw(this, ACanvas, P.Col, ARow, AState, P.Rect, false);

  const int savedRight = P.Rect.Right;
  // Editor buttons shown without editing: combo, edit-button and spin cells.
  TControlLook& cl = *ControlLook();
  if (!P.Fixed && (cl.DropDownAlwaysVisible() || cl.SpinButtonsAlwaysVisible())) {
    int look = cl.FlatButton() ? blFlat : IsThemeActive() ? blThemed : blClassic;
    if (Flat && metroInUse_) look = blCustom;
    bool canEdit = true;
    CanEditCell(P.Col, ARow, canEdit);
    const int state = canEdit ? bsNormalState : bsDisabledState;
    TEditorType editor = DefaultEditor;
    GetEditorType(P.Col, ARow, editor);
    const TButtonColors colors = MetroButtonColors();
    const double scale = GetScaleFactor();
    TRect& r = P.Rect;
    if (cl.DropDownAlwaysVisible() && HasComboBox(P.Col, ARow, editor)) {
      DrawComboButton(ACanvas, Handle(), Rect(r.Left - 2, r.Top - 1, r.Right + 1, r.Bottom), scale, colors, state, look);
      r.Right -= static_cast<int>(std::lround(cl.DropDownButtonWidth() * scale));
    } else if (cl.DropDownAlwaysVisible() && HasEditBtn(P.Col, ARow, editor)) {
      DrawThemedButton(ACanvas, Handle(), Rect(r.Right - cl.DropDownButtonWidth() - 3, r.Top - 1, r.Right - 1, r.Bottom - 1),
                       "...", cl.ButtonPrefix(), colors, state, look);
      r.Right -= cl.DropDownButtonWidth();
    }
    if (cl.SpinButtonsAlwaysVisible() && HasSpinEdit(ACol, ARow, editor)) {
      DrawSpinButtons(ACanvas, Handle(), r, scale, colors, state, look);
      r.Right -= static_cast<int>(std::lround(16 * scale));
    }
    ACanvas.Brush().SetColor(P.BrushColor);
    ACanvas.Font().SetColor(P.FontColor);
  }
  // A drawing object that asks to be under the text comes first.
  IGridCellDraw* drawObject =
      P.Graphic && P.Graphic->CellType() == ctInterface ? SlotObject<IGridCellDraw>(P.Graphic->CellData) : nullptr;
  const bool drawnFirst = drawObject && drawObject->IsBackground();
  if (drawnFirst) {
    TCellPaint G = P;
    G.Rect = Rect(P.Rect.Left - 1, P.Rect.Top - 1, P.Rect.Right + 1, P.Rect.Bottom + 1);
    DrawCellGraphic(G);
  }
  DrawCellText(P);
  P.Rect.Right = savedRight;
  ACanvas.Brush().SetColor(P.BrushColor);
  ACanvas.Font().SetColor(P.FontColor);

  DrawCellBorders(ACanvas, ACol, ARow,
                  Rect(P.Rect.Left - 1, P.Rect.Top - 1, P.Rect.Right + 1, P.Rect.Bottom + 1));
  P.Rect.Left -= indicatorShift;

  // Bevels of fixed cells that are not filter-row cells.
  const bool filterCell = FilterEdit()->Enabled() && ARow == FilterEdit()->Row();
  if (P.Fixed && !filterCell && !Flat) {
    const TRect r = P.Rect;
    if (Look == glClassic) {
      // A raised button edge over the grid lines above, left and below the cell, closed by a
      // black line at the right and the bottom.
      TRect e = Rect(r.Left - 1, r.Top - 1, r.Right, r.Bottom + 1);
      DrawEdge(ACanvas, e, BDR_RAISEDINNER, BF_LEFT);
      DrawEdge(ACanvas, e, BDR_RAISEDINNER, BF_TOP);
      DrawEdge(ACanvas, e, EDGE_RAISED, BF_RIGHT | BF_BOTTOM);
      ACanvas.Pen().SetColor(clBlack);
      ACanvas.MoveTo(e.Right - 1, e.Top);
      ACanvas.LineTo(e.Right - 1, e.Bottom - 1);
      ACanvas.LineTo(e.Left - 1, e.Bottom - 1);
      ACanvas.Brush().SetColor(P.BrushColor);
    } else if ((Look == glZUV || Look == glXP) && (Options() & goFixedHorzLine)) {
      ACanvas.Pen().SetColor(DarkenColorHalf(FixedColor()));
      ACanvas.MoveTo(r.Left, r.Bottom);
      ACanvas.LineTo(r.Right, r.Bottom);
      ACanvas.Pen().SetColor(clWhite);
      ACanvas.MoveTo(r.Left, r.Bottom - 1);
      ACanvas.LineTo(r.Left, r.Top);
      ACanvas.LineTo(r.Right, r.Top);
    } else if (Look == glSoft) {
      // A raised bevel on the sides whose fixed lines are on.
      const bool horz = (Options() & goFixedHorzLine) != 0, vert = (Options() & goFixedVertLine) != 0;
      ACanvas.Pen().SetColor(!Flat ? DarkenColorHalf(FixedColor()) : clBlack);
      if (horz) {
        ACanvas.MoveTo(r.Left, r.Bottom - 1);
        ACanvas.LineTo(r.Right, r.Bottom - 1);
      }
      if (vert) {
        ACanvas.MoveTo(r.Right - 1, r.Top);
        ACanvas.LineTo(r.Right - 1, r.Bottom);
      }
      if (!Flat) {
        ACanvas.Pen().SetColor(clWhite);
        if (horz) {
          ACanvas.MoveTo(r.Left, r.Top);
          ACanvas.LineTo(r.Right - 1, r.Top);
        }
        if (vert) {
          ACanvas.MoveTo(r.Left, r.Top);
          ACanvas.LineTo(r.Left, r.Bottom - 1);
        }
      }
    }
  }
  // Right fixed columns outside the classic look draw their own lines.
  if (ACol >= ColCount() - FixedRightCols() && Look != glClassic && !!Flat) {
    const TRect r = P.Rect;
    ACanvas.Pen().SetColor(Flat ? static_cast<TColor>(0x808080) : clBlack);
    if (Options() & goFixedHorzLine) {
      ACanvas.MoveTo(r.Left, r.Bottom - 1);
      ACanvas.LineTo(r.Right, r.Bottom - 1);
    }
    if (Options() & goFixedVertLine) {
      ACanvas.MoveTo(r.Left, r.Top);
      ACanvas.LineTo(r.Left, r.Bottom);
    }
  }

  // Tree lines of the node column below the fixed rows.
  TCellNode& cn = *CellNode();
  if (HasNodes() && cn.ShowTree() && P.Col == cn.NodeColumn() && ARow >= FixedRows()) {
    const int indent = GetNodeIndent(ARow), I = cn.NodeIndent();
    const int x = P.Rect.Left + indent + I / 2 - I + 2;
    const int mid = (P.Rect.Top + P.Rect.Bottom) / 2;
    ACanvas.Pen().SetColor(cn.TreeColor());
    ACanvas.Pen().SetWidth(1);
    if (indent / std::max(1, I) > 0) {
      ACanvas.MoveTo(x, mid);
      ACanvas.LineTo(cn.ShowTreeFull() ? P.Rect.Right : P.Rect.Left + indent + 4, mid);
    }
    if (indent > 0) {
      const bool last = ARow + 1 >= RowCount() || GetNodeIndent(ARow + 1) < indent;
      ACanvas.MoveTo(x, P.Rect.Top);
      ACanvas.LineTo(x, last ? mid : P.Rect.Bottom + 4);
    }
    ACanvas.Pen().SetColor(clBlack);
  }

  // The graphic; fixed cells place it one pixel lower.
  if (P.Graphic && !drawnFirst) {
    TCellPaint G = P;
    if (P.Fixed) G.Rect.Top += 1;
    // Whatever the record says, the graphic stays within its cell.
    const TRect oldClip = ACanvas.ClipRect();
    TRect clip = Rect(P.Rect.Left - 1, P.Rect.Top - 1, P.Rect.Right + 1, P.Rect.Bottom + 1);
    if (!oldClip.IsEmpty())
      clip = Rect(std::max(clip.Left, oldClip.Left), std::max(clip.Top, oldClip.Top),
                  std::min(clip.Right, oldClip.Right), std::min(clip.Bottom, oldClip.Bottom));
    if (!clip.IsEmpty()) {
      ACanvas.SetClipRect(clip);
      DrawCellGraphic(G);
      ACanvas.SetClipRect(oldClip);
    }
  }

  if (OnDrawCell) {
    TRect r = P.Rect;
    r.Right -= GridLineWidth();
    r.Bottom -= GridLineWidth();
    OnDrawCell(this, ACol, ARow, r, AState);
  }
  if (OnCustomCellDraw) OnCustomCellDraw(this, ACanvas, P.Col, ARow, AState, P.Rect, false);

  // The focus rectangle of the current cell (or of the merge that covers it).
  if (!HideFocusRect && Focused() && !P.Fixed) {
    const TPoint cur = GetBaseCell(DisplToRealCol(Col()), Row());
    if (cur.X == P.Col && cur.Y == ARow) {
      const int g = GridLineWidth() - 1;
      const TRect r = Rect(P.Rect.Left - g, P.Rect.Top - g, P.Rect.Right + g - 1, P.Rect.Bottom + g - 1);
      ACanvas.Font().SetColor(clBlack);
      ACanvas.Brush().SetColor(clWhite);
      ACanvas.DrawFocusRect(r);
    }
  }
  DrawDesignColumnNumber(ACanvas, P.Col, ARow, P.Rect);
}

void TQvStringGrid::ApplyZoomStep(TFont& AFont) const {
  if (ZoomStep == 0) return;
  const int size = AFont.Size() + ZoomStep;
  AFont.SetSize(size == 0 ? 1 : size);
}

TScrollBar& TQvStringGrid::CellPaintScrollBar() {
  if (!cellPaintBar_) {
    cellPaintBar_ = new TScrollBar(this);
    cellPaintBar_->SetKind(sbVertical);
    cellPaintBar_->SetVisible(false);
    cellPaintBar_->SetParent(this);
  }
  return *cellPaintBar_;
}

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
    R.Left += (pen.Width() + 1) / 2;
    R.Right -= (pen.Width() + 1) / 2;
  }
  if (Options() & goHorzLine) {
    f = (pen.Width() + 1) / 2;
    R.Top += f;
    R.Bottom -= f;
  }
  auto line = [&](const TPen& p, int x0, int y0, int x1, int y1) {
    ACanvas.Pen().Assign(p);
    ACanvas.MoveTo(x0, y0);
    ACanvas.LineTo(x1, y1);
  };
  if (borders & cbLeft) line(left, std::max(0, R.Left), R.Top - f - 1, std::max(0, R.Left), R.Bottom);
  if (borders & cbRight) line(right, R.Right - 1, R.Top - f - 1, R.Right - 1, R.Bottom);
  if (borders & cbTop) {
    const int y = GridLineWidth() == 0 ? R.Top + 1 : std::max(0, R.Top - GridLineWidth());
    line(top, R.Left - 1, y, R.Right - 1, y);
  }
  if (borders & cbBottom) line(bottom, R.Left, R.Bottom, R.Right, R.Bottom);
  ACanvas.Pen().Assign(saved);
}

bool TQvStringGrid::IsFixedHoverCell(int ACol, int ARow) {
  bool is = false;
  if (HoverFixedCells == hfNone) return false;
  if (ACol < FixedCols()) is = HoverFixedCells == hfAll || HoverFixedCells == hfFixedColumns;
  if (ARow < FixedRows()) is = is || HoverFixedCells == hfAll || HoverFixedCells == hfFixedRows;
  if (OnIsFixedHoverCell) OnIsFixedHoverCell(this, ARow, ACol, is);
  return is;
}
