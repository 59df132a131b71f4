// The colours and font of a cell, resolved in a fixed order where a later source wins: the
// cell's own properties, bands, fixed cells and the looks, the filter row, automatic number
// colours, the colour and gradient events, the selection and disabled text.
#include <algorithm>
#include <cmath>

#include "platform/base/sysutils.h"
#include "ui/core/cell_text.h"
#include "ui/core/int_list.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/string_grid.h"
#include "ui/style/paint_utils.h"

namespace {
int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
}  // namespace

TColor TQvStringGrid::MixColors(TColor Color1, TColor Color2, int Percent) {
  if (Percent >= 100) return Color1;
  if (Percent <= 0 || Color1 == clNone) return Color2;
  if (Color2 == clNone) return Color1;
  const std::uint32_t c1 = ColorToRGB(Color1), c2 = ColorToRGB(Color2);
  const double p = Percent / 100.0;
  auto mix = [&](int shift) {
    const double v = p * Channel(c1, shift) + (1 - p) * Channel(c2, shift);
    return static_cast<std::uint8_t>(std::min(255L, std::lround(v)));
  };
  return RGB(mix(0), mix(8), mix(16));
}

TColor TQvStringGrid::GetSelectionMixColor(TColor Selection, TColor Cell, bool Mixer, int Factor) {
  return Mixer ? MixColors(Selection, Cell, Factor) : Selection;
}

// From, To and the borders come only when set; the mirror colours always.
void TQvStringGrid::SetFixedGradientColors(const TFixedCellColors& C) {
  if (C.From != clNone) lookColors_.Fixed = C.From;
  if (C.To != clNone) lookColors_.FixedTo = C.To;
  lookColors_.FixedMirror = C.MirrorFrom;
  lookColors_.FixedMirrorTo = C.MirrorTo;
  Invalidate();
}

void TQvStringGrid::SetFixedHoverColors(const TFixedCellColors& C) {
  if (C.From != clNone) lookColors_.Hover = C.From;
  if (C.To != clNone) lookColors_.HoverTo = C.To;
  lookColors_.HoverMirror = C.MirrorFrom;
  lookColors_.HoverMirrorTo = C.MirrorTo;
  if (C.Border != clNone) lookColors_.HoverBorder = C.Border;
}

void TQvStringGrid::SetFixedDownColors(const TFixedCellColors& C) {
  if (C.From != clNone) lookColors_.Down = C.From;
  if (C.To != clNone) lookColors_.DownTo = C.To;
  lookColors_.DownMirror = C.MirrorFrom;
  lookColors_.DownMirrorTo = C.MirrorTo;
  if (C.Border != clNone) lookColors_.DownBorder = C.Border;
}

void TQvStringGrid::ApplyCellFont(int ACol, int ARow, TBrush& ABrush, TFont& AFont, TGridDrawState AState) {
  const bool fixed = ACol < FixedCols() || ARow < FixedRows();
  AFont.Assign(fixed && UseFixedFont ? *FixedFont() : Font());
  if (const TCellProperties* p = GetExistingCellProperties(ToRealCol(ACol), ARow)) {
    if (p->FontColor != clNone) AFont.SetColor(p->FontColor);
    if (p->FontStyle != 0) AFont.SetStyle(p->FontStyle);
    if (p->FontSize != 0) AFont.SetHeight(p->FontSize);
    if (!p->FontName.empty()) AFont.SetName(p->FontName);
  }
  DoGetCellColor(ACol, ARow, AState, ABrush, AFont);
}

void TQvStringGrid::GetCellDrawStyle(int ACol, int ARow, TCellGradientDirection& Direction, bool& WordWrap,
                                     TVAlignment& VAlign, TAlignment& HAlign, TColor& ColorMirrorTo,
                                     TColor& ColorMirror, TColor& ColorTo, TBrush& ABrush, TFont& AFont) {
  // A new property object takes the cell's look, but never a selection, band or fixed colour
  // as its own (it would then win over them for good).
  ApplyDisabledFont = false;
  TGridDrawState state = 0;
  GetCellColors(ACol, ARow, Direction, WordWrap, VAlign, HAlign, AFont, ColorMirrorTo, ColorMirror, ColorTo, ABrush,
                false, false, false, state);
  ApplyDisabledFont = true;
  if (IsFixedCellAt(RealToDisplCol(ACol), ARow) || (state & (gdFixed | gdSelected)) || Bands()->Active()) {
    ABrush.SetColor(clNone);
    ColorTo = clNone;
  }
  AFont.SetHeight(static_cast<int>(std::lround(AFont.Height() * GetScaleFactor())));
}

namespace {

// A cell's colours on their way through the steps of GetCellColors: where the cell is, what the
// caller asked for, and the results the steps refine one after another.
struct TCellColorPass {
  int row, real, displ;
  bool fixedCell, fixedRight, footer;
  bool applyDisjunct, printing;
  TCellGradientDirection& direction;
  bool& wordWrap;
  TFont& font;
  TColor& mirrorTo;
  TColor& mirror;
  TColor& colorTo;
  TBrush& brush;
  TGridDrawState& state;
  const TCellProperties* props = nullptr;
  // A plain cell's own brush colour wins over the fixed colour.
  bool cellColorWins = false;
  // Set by the selection steps: whether a selection shows, the state before them, the row to
  // look up in the row lists, and the colours the events left.
  bool shown = false, fixedNow = false, arrivedSelected = false;
  int testRow = 0;
  TColor afterEvents = clNone, fontAfterEvents = clNone;
};

// 3-5. The cell's property object: brush, gradient, font colour and style, word wrap; a
// selected cell's gradient runs vertically.
void ApplyCellPropertyColors(TQvStringGrid& G, TCellColorPass& P) {
  P.brush.SetColor(clNone);
  P.colorTo = P.mirror = P.mirrorTo = clNone;
  P.props = G.GetExistingCellProperties(P.real, P.row);
  if (const TCellProperties* props = P.props) {
    const auto* g = dynamic_cast<const TCellGraphic*>(TQvStringGrid::GetPropertiesGraphic(props));
    const TCellType kind = g ? g->CellType() : ctEmpty;
    if (kind == ctNone || kind == ctRotated || kind == ctEmpty) {
      if (props->BrushColor() != clNone) {
        P.brush.SetColor(props->BrushColor());
        P.cellColorWins = true;
      }
    } else {
      P.brush.SetColor(props->BrushColor());
    }
    if (props->FontColor != clNone) P.font.SetColor(props->FontColor);
    if (props->FontStyle != 0) P.font.SetStyle(props->FontStyle);
    P.wordWrap = props->WordWrap();
    P.colorTo = props->BrushColorTo();
    P.direction = props->GradientDirection;
  }
  if (P.state & gdSelected) P.direction = GradientVertical;
}

// 6. Without a colour of its own: the grid colour and bands; fixed rows and columns take the
// fixed colour.
void ApplyGridAndBandColor(TQvStringGrid& G, TCellColorPass& P) {
  if (P.brush.Color() != clNone) return;
  P.brush.SetColor(G.Color());
  TBands& b = *G.Bands();
  const bool normal = P.displ >= G.FixedCols() && P.real < G.GetColCountWithHidden() - G.FixedRightCols() &&
                      P.row >= G.FixedRows() && P.row < G.RowCount() - G.FixedFooters();
  if (b.Active() && (!P.printing || b.Print()) && normal && b.PrimaryLength() + b.SecondaryLength() > 0) {
    const int total = b.PrimaryLength() + b.SecondaryLength();
    P.brush.SetColor((P.row - G.FixedRows()) % total < b.PrimaryLength() ? b.PrimaryColor() : b.SecondaryColor());
  }
  if (P.fixedCell || P.fixedRight || P.footer) P.brush.SetColor(G.FixedColor());
}

// 7. Fixed cells: the fixed colour and font, and the looks' fixed gradient.
void ApplyFixedCellLook(TQvStringGrid& G, TCellColorPass& P) {
  if (!(G.IsFixedCellAt(P.displ, P.row) || P.fixedCell) || P.cellColorWins) return;
  P.brush.SetColor(G.FixedColor());
  if (G.UseFixedFont) {
    P.font.Assign(*G.FixedFont());
    if (P.props && P.props->FontColor != clNone) P.font.SetColor(P.props->FontColor);
    if (P.props && P.props->FontStyle != 0) P.font.SetStyle(P.props->FontStyle);
  }
  P.state |= gdFixed;
  const TGridLookColors& look = G.LookColors();
  if (G.Look > glClassic && G.Look != glListView && look.Fixed != clNone) {
    P.brush.SetColor(look.Fixed);
    P.colorTo = look.FixedTo;
    P.mirror = look.FixedMirror;
    P.mirrorTo = look.FixedMirrorTo;
  }
}

// 8-9. The filter row's colour; automatic colours of number cells.
void ApplyFilterAndNumberColors(TQvStringGrid& G, TCellColorPass& P) {
  if (G.HasFilterEdit(P.real, P.row)) {
    P.brush.SetColor(G.FilterEdit()->Color());
    P.colorTo = P.mirror = P.mirrorTo = G.FilterEdit()->Color();
  }
  if (!G.AutoColor()->IsActive()) return;
  const std::string text = G.GetCells(P.real, P.row);
  const int kind = GetNumberKind(text);
  double value = 0;
  if ((kind == nkInteger || kind == nkDecimal) && TryStrToFloat(NormalizeNumberText(Trim(text)), value, '.')) {
    TColor font = P.font.Color(), brush = P.brush.Color();
    G.AutoColor()->Apply(value, font, brush);
    P.font.SetColor(font);
    P.brush.SetColor(brush);
  }
}

// 10-11. The colour and gradient events.
void ApplyCellColorEvents(TQvStringGrid& G, TCellColorPass& P) {
  G.DoGetCellColor(P.displ, P.row, P.state, P.brush, P.font);
  if (G.OnGetCellGradient) {
    TColor c = P.brush.Color();
    G.OnGetCellGradient(&G, P.row, P.real, c, P.colorTo, P.mirror, P.mirrorTo, P.direction);
    P.brush.SetColor(c);
  }
}

// The selection colours, mixed with the cell's own colour when asked to and it has one.
void PaintCellSelected(TQvStringGrid& G, TCellColorPass& P, bool Mix) {
  const bool plain = P.brush.Color() == G.Color();
  P.brush.SetColor(plain || !Mix ? G.SelectionColor
                                 : TQvStringGrid::GetSelectionMixColor(G.SelectionColor, P.brush.Color(),
                                                                       G.SelectionColorMixer,
                                                                       G.SelectionColorMixerFactor()));
  P.colorTo = G.SelectionColorTo;
  P.mirror = G.SelectionMirrorColor;
  P.mirrorTo = G.SelectionMirrorColorTo;
  if (G.SelectionTextColor != clNone) P.font.SetColor(G.SelectionTextColor);
}

// 12. Disjunct selection: the selected rows (or columns) paint selected, the others not. While
// the mouse selects a range the current row (column) waits for the release, and the range it
// sweeps over shows selected.
void ApplyDisjunctSelectionColors(TQvStringGrid& G, TCellColorPass& P) {
  P.shown = G.ShowSelection() && G.SelectionColor != clNone && (!G.AutoHideSelection || G.Focused());
  P.fixedNow = (P.state & gdFixed) != 0;
  TMouseActions& ma = *G.MouseActions();
  const bool disjunctRows = ma.DisjunctRowSelect();
  const bool disjunctCols = ma.DisjunctColSelect();
  P.testRow = disjunctRows && ma.RowSelectPersistent() ? G.DisplToRealRow(P.row) : P.row;
  P.afterEvents = P.brush.Color();
  P.fontAfterEvents = P.font.Color();
  P.arrivedSelected = (P.state & gdSelected) != 0;
  auto disjunct = [&](bool listed, bool current, bool mix) {
    if ((listed && !(G.MouseRangeSelecting && current)) || (G.MouseRangeSelecting && !listed && P.arrivedSelected)) {
      P.state = gdSelected;
      PaintCellSelected(G, P, mix);
    } else {
      P.state &= ~gdSelected;
    }
  };
  if (!P.applyDisjunct || P.printing || !P.shown || P.fixedNow) return;
  if (disjunctRows)
    disjunct(G.GetRowSelected(P.testRow), P.row == G.Row(), true);
  else if (disjunctCols && P.row >= G.FixedRows())
    disjunct(P.displ >= 0 && P.displ < G.ColCount() && G.GetColSelected(P.displ), P.displ == G.Col(), false);
}

// 13. The selection rectangle (without a disjunct selection) and the range the mouse sweeps.
void ApplyRangeSelectionColors(TQvStringGrid& G, TCellColorPass& P) {
  TMouseActions& ma = *G.MouseActions();
  bool inSelection = false;
  if (P.applyDisjunct && !P.printing && P.shown && !P.fixedNow && !ma.DisjunctRowSelect() &&
      !ma.DisjunctColSelect()) {
    const TGridRect sel = G.Selection();
    inSelection = P.displ >= std::min(sel.Left, sel.Right) && P.displ <= std::max(sel.Left, sel.Right) &&
                  P.row >= std::min(sel.Top, sel.Bottom) && P.row <= std::max(sel.Top, sel.Bottom);
    // The current cell shows as current, not as selected, unless the options say otherwise.
    if (!(G.Options() & (goRowSelect | goDrawFocusSelected)) && P.displ == G.Col() && P.row == G.Row())
      inSelection = false;
  }
  if (inSelection || (P.arrivedSelected && G.MouseRangeSelecting && P.shown)) {
    PaintCellSelected(G, P, true);
    P.state |= gdSelected;
  }
}

// 14. Disjunct cells: the listed cells paint selected; the current cell only when listed.
void ApplyDisjunctCellColors(TQvStringGrid& G, TCellColorPass& P) {
  if (!G.MouseActions()->DisjunctCellSelect() || !P.shown || P.fixedNow) return;
  if (G.IsInSelectedCells(P.displ, P.row)) {
    PaintCellSelected(G, P, true);
    P.state |= gdSelected;
  } else if (P.displ == G.Col() && P.row == G.Row()) {
    P.state &= ~gdSelected;
    P.brush.SetColor(P.afterEvents);
    P.font.SetColor(P.fontAfterEvents);
  }
}

// 15-16. Disabled text (cells of a disabled row, every cell of a disabled grid); a selected row
// other than the current one, without a gradient, shows a shade darker.
void ApplyDisabledAndShadedColors(TQvStringGrid& G, TCellColorPass& P) {
  if (G.ApplyDisabledFont &&
      ((G.DisabledRows()->Count() > 0 && !G.GetRowEnabled(G.DisplToRealRow(P.row))) || !G.Enabled()))
    P.font.SetColor(G.DisabledFontColor);
  if (G.MouseActions()->DisjunctRowSelect() && (P.state & gdSelected) && P.row != G.Row() &&
      G.SelectionColorTo == clNone && G.ShowFocusedSelectionColor)
    P.brush.SetColor(ChangeColorBrightness(P.brush.Color(), -10));
}

}  // namespace

void TQvStringGrid::GetCellColors(int ACol, int ARow, TCellGradientDirection& Direction, bool& WordWrap,
                                  TVAlignment& VAlign, TAlignment& HAlign, TFont& AFont, TColor& ColorMirrorTo,
                                  TColor& ColorMirror, TColor& ColorTo, TBrush& ABrush, bool ColIsDisplay,
                                  bool ApplyDisjunct, bool Printing, TGridDrawState& AState) {
  const int real = ColIsDisplay ? DisplToRealCol(ACol) : ACol;
  const int displ = ColIsDisplay ? ACol : RealToDisplCol(ACol);
  TCellColorPass p{ARow,
                   real,
                   displ,
                   displ < FixedCols() || ARow < FixedRows(),
                   displ >= ColCount() - FixedRightCols(),
                   ARow >= RowCount() - FixedFooters(),
                   ApplyDisjunct,
                   Printing,
                   Direction,
                   WordWrap,
                   AFont,
                   ColorMirrorTo,
                   ColorMirror,
                   ColorTo,
                   ABrush,
                   AState};
  // 1. Base font.
  AFont.Assign(p.fixedCell && UseFixedFont ? *FixedFont() : Font());
  ApplyCellPropertyColors(*this, p);
  ApplyGridAndBandColor(*this, p);
  ApplyFixedCellLook(*this, p);
  ApplyFilterAndNumberColors(*this, p);
  ApplyCellColorEvents(*this, p);
  ApplyDisjunctSelectionColors(*this, p);
  ApplyRangeSelectionColors(*this, p);
  ApplyDisjunctCellColors(*this, p);
  ApplyDisabledAndShadedColors(*this, p);
  // 17. Word wrap and alignment.
  DoGetWordWrap(real, ARow, WordWrap);
  GetCellAlignment(real, ARow, HAlign, VAlign);
}
