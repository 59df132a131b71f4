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

void TQvStringGrid::GetCellColors(int ACol, int ARow, TCellGradientDirection& Direction, bool& WordWrap,
                                  TVAlignment& VAlign, TAlignment& HAlign, TFont& AFont, TColor& ColorMirrorTo,
                                  TColor& ColorMirror, TColor& ColorTo, TBrush& ABrush, bool ColIsDisplay,
                                  bool ApplyDisjunct, bool Printing, TGridDrawState& AState) {
  const int allCols = GetColCountWithHidden();
  const int real = ColIsDisplay ? DisplToRealCol(ACol) : ACol;
  const int displ = ColIsDisplay ? ACol : RealToDisplCol(ACol);
  const bool fixedCell = displ < FixedCols() || ARow < FixedRows();
  const bool fixedRight = displ >= ColCount() - FixedRightCols();
  const bool footer = ARow >= RowCount() - FixedFooters();

  // 1. Base font.
  AFont.Assign(fixedCell && UseFixedFont ? *FixedFont() : Font());

  // 3-4. Cell properties.
  ABrush.SetColor(clNone);
  ColorTo = ColorMirror = ColorMirrorTo = clNone;
  bool cellColorWins = false;
  const TCellProperties* props = GetExistingCellProperties(real, ARow);
  if (props) {
    const auto* g = dynamic_cast<const TCellGraphic*>(GetPropertiesGraphic(props));
    const TCellType kind = g ? g->CellType() : ctEmpty;
    if (kind == ctNone || kind == ctRotated || kind == ctEmpty) {
      if (props->BrushColor() != clNone) {
        ABrush.SetColor(props->BrushColor());
        cellColorWins = true;
      }
    } else {
      ABrush.SetColor(props->BrushColor());
    }
    if (props->FontColor != clNone) AFont.SetColor(props->FontColor);
    if (props->FontStyle != 0) AFont.SetStyle(props->FontStyle);
    WordWrap = props->WordWrap();
    ColorTo = props->BrushColorTo();
    Direction = props->GradientDirection;
  }
  // 5.
  if (AState & gdSelected) Direction = GradientVertical;

  // 6. Grid colour and bands; fixed rows and columns take the fixed colour.
  if (ABrush.Color() == clNone) {
    ABrush.SetColor(Color());
    TBands& b = *Bands();
    const bool normal = displ >= FixedCols() && real < allCols - FixedRightCols() && ARow >= FixedRows() &&
                        ARow < RowCount() - FixedFooters();
    if (b.Active() && (!Printing || b.Print()) && normal && b.PrimaryLength() + b.SecondaryLength() > 0) {
      const int total = b.PrimaryLength() + b.SecondaryLength();
      ABrush.SetColor((ARow - FixedRows()) % total < b.PrimaryLength() ? b.PrimaryColor() : b.SecondaryColor());
    }
    if (fixedCell || fixedRight || footer) ABrush.SetColor(FixedColor());
  }

  // 7. Fixed cells and the looks' fixed gradient.
  if ((IsFixedCellAt(displ, ARow) || fixedCell) && !cellColorWins) {
    ABrush.SetColor(FixedColor());
    if (UseFixedFont) {
      AFont.Assign(*FixedFont());
      if (props && props->FontColor != clNone) AFont.SetColor(props->FontColor);
      if (props && props->FontStyle != 0) AFont.SetStyle(props->FontStyle);
    }
    AState |= gdFixed;
    if (Look > glClassic && Look != glListView && lookColors_.Fixed != clNone) {
      ABrush.SetColor(lookColors_.Fixed);
      ColorTo = lookColors_.FixedTo;
      ColorMirror = lookColors_.FixedMirror;
      ColorMirrorTo = lookColors_.FixedMirrorTo;
    }
  }

  // 8. The filter row.
  if (HasFilterEdit(real, ARow)) {
    ABrush.SetColor(FilterEdit()->Color());
    ColorTo = ColorMirror = ColorMirrorTo = FilterEdit()->Color();
  }

  // 9. Automatic number colours.
  if (AutoColor()->IsActive()) {
    const std::string text = GetCells(real, ARow);
    const int kind = GetNumberKind(text);
    double value = 0;
    if ((kind == nkInteger || kind == nkDecimal) && TryStrToFloat(NormalizeNumberText(Trim(text)), value, '.')) {
      TColor font = AFont.Color(), brush = ABrush.Color();
      AutoColor()->Apply(value, font, brush);
      AFont.SetColor(font);
      ABrush.SetColor(brush);
    }
  }

  // 10-11. The colour and gradient events.
  DoGetCellColor(displ, ARow, AState, ABrush, AFont);
  if (OnGetCellGradient) {
    TColor c = ABrush.Color();
    OnGetCellGradient(this, ARow, real, c, ColorTo, ColorMirror, ColorMirrorTo, Direction);
    ABrush.SetColor(c);
  }

  // 12. Disjunct selection: the selected rows (or columns) paint selected, the others not.
  // While the mouse selects a range the current row (column) waits for the release, and the
  // range it sweeps over shows selected.
  const bool shown = ShowSelection && SelectionColor != clNone && (!AutoHideSelection || Focused());
  const bool fixedNow = (AState & gdFixed) != 0;
  TMouseActions& ma = *MouseActions();
  const bool disjunctRows = ma.DisjunctRowSelect();
  const bool disjunctCols = ma.DisjunctColSelect();
  const int testRow = (disjunctRows && ma.RowSelectPersistent()) || DisabledRows()->Count() > 0
                          ? DisplToRealRow(ARow)
                          : ARow;
  const TColor afterEvents = ABrush.Color(), fontAfterEvents = AFont.Color();
  auto paintSelected = [&](bool mix) {
    const bool plain = ABrush.Color() == Color();
    ABrush.SetColor(plain || !mix ? SelectionColor
                                  : GetSelectionMixColor(SelectionColor, ABrush.Color(), SelectionColorMixer,
                                                         SelectionColorMixerFactor));
    ColorTo = SelectionColorTo;
    ColorMirror = SelectionMirrorColor;
    ColorMirrorTo = SelectionMirrorColorTo;
    if (SelectionTextColor != clNone) AFont.SetColor(SelectionTextColor);
  };
  const bool arrivedSelected = (AState & gdSelected) != 0;
  auto disjunct = [&](bool listed, bool current, bool mix) {
    if ((listed && !(MouseRangeSelecting && current)) || (MouseRangeSelecting && !listed && arrivedSelected)) {
      AState = gdSelected;
      paintSelected(mix);
    } else {
      AState &= ~gdSelected;
    }
  };
  if (ApplyDisjunct && !Printing && shown && !fixedNow) {
    if (disjunctRows)
      disjunct(GetRowSelected(testRow), ARow == Row(), true);
    else if (disjunctCols && ARow >= FixedRows())
      disjunct(displ >= 0 && displ < ColCount() && GetColSelected(displ), displ == Col(), false);
  }

  // 13. The selection.
  bool inSelection = false;
  if (ApplyDisjunct && !Printing && shown && !fixedNow && !disjunctRows && !disjunctCols) {
    const TGridRect sel = Selection();
    inSelection = displ >= std::min(sel.Left, sel.Right) && displ <= std::max(sel.Left, sel.Right) &&
                  ARow >= std::min(sel.Top, sel.Bottom) && ARow <= std::max(sel.Top, sel.Bottom);
    // The current cell shows as current, not as selected, unless the options say otherwise.
    if (!(Options() & (goRowSelect | goDrawFocusSelected)) && displ == Col() && ARow == Row())
      inSelection = false;
  }
  if (inSelection || (arrivedSelected && MouseRangeSelecting && shown)) {
    paintSelected(true);
    AState |= gdSelected;
  }

  // 14. Disjunct cells: the listed cells paint selected; the current cell only when listed.
  if (ma.DisjunctCellSelect() && shown && !fixedNow) {
    if (IsInSelectedCells(displ, ARow)) {
      paintSelected(true);
      AState |= gdSelected;
    } else if (displ == Col() && ARow == Row()) {
      AState &= ~gdSelected;
      ABrush.SetColor(afterEvents);
      AFont.SetColor(fontAfterEvents);
    }
  }

  // 15. Disabled text: cells of a disabled row, every cell of a disabled grid.
  if (ApplyDisabledFont && ((DisabledRows()->Count() > 0 && DisabledRows()->HasValue(testRow)) || !Enabled()))
    AFont.SetColor(DisabledFontColor);

  // 16. A selected row other than the current one, without a gradient, shows a shade darker.
  if (disjunctRows && (AState & gdSelected) && ARow != Row() && SelectionColorTo == clNone &&
      ShowFocusedSelectionColor)
    ABrush.SetColor(ChangeColorBrightness(ABrush.Color(), -10));

  // 17. Word wrap and alignment.
  DoGetWordWrap(real, ARow, WordWrap);
  GetCellAlignment(real, ARow, HAlign, VAlign);
}
