// The size a cell's text needs as painting draws it: the same text, font, margins, kinds and
// wrapping, without drawing.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/draw_text.h"
#include "platform/gui/richedit/richedit.h"
#include "ui/core/cell_text.h"
#include "ui/core/text_utils.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_paint_state.h"
#include "ui/grid/grid_text_draw.h"

namespace {
// The ranges are positions in TEditorType, so adding or moving an enum value shifts which editors
// count as having a button.
bool TakesButtonRoom(TEditorType E, bool DropDown, bool Spin) {
  const int e = static_cast<int>(E);
  if (DropDown && ((e >= 2 && e <= 4) || (e >= 35 && e <= 43))) return true;
  return Spin && (E == edSpinEdit || E == edFloatSpinEdit);
}
}  // namespace

void TQvStringGrid::GetCellTextExtent(int ACol, int ARow, TSize& Size, bool ButtonRoom, bool WordWrapped) {
  MeasureCellText(RealToDisplCol(ACol), ACol, Size, ButtonRoom, WordWrapped, false, ARow);
}

void TQvStringGrid::SizeRowToCell(int ACol, int ARow) {
  // ACol is a display column here, while GetCellTextExtent wants the real one, hence the
  // conversion below. Cells without a text scroll bar are left alone.
  if (!IsTextScrollBarCell(ACol, ARow)) return;
  TSize size;
  GetCellTextExtent(DisplToRealCol(ACol), ARow, size, true, true);
  // The scroll bar gets the row's height as the visible part and the wrapped text's height as the
  // whole. The row itself is not resized.
  SetCellScrollBarRange(ACol, ARow, RowHeights(ARow), size.cy);
}

void TQvStringGrid::MeasureCellText(int ADisplCol, int ARealCol, TSize& Size, bool ButtonRoom, bool WordWrapped,
                                    bool Unbounded, int ARow) {
  Size = {0, 0};
  // Made at the first measurement and kept. One pixel is enough, as only the canvas's font and
  // text measuring are used.
  if (!measureBitmap_) measureBitmap_ = std::make_unique<TBitmap>(1, 1);
  TCanvas& c = measureBitmap_->Canvas();

  // 1. The text (the editor's while the current cell is being edited).
  std::string text;
  const bool editing = InplaceEditor() && InplaceEditor()->Visible() && ADisplCol == Col() && ARow == Row();
  if (editing)
    text = InplaceEditor()->Text();
  else
    GetFormattedCellText(ARealCol, ARow, text);
  int kind = GetCellTextKind(text, EnableHTML);

  // 2. The font painting would use.
  ApplyCellFont(ADisplCol, ARow, c.Brush(), c.Font(), 0);
  // Fixed cells are measured bold whether or not they belong to the active cell, so their text
  // still fits when the active cell moves to them.
  if ((ADisplCol < FixedCols() || ARow < FixedRows()) && ActiveCellShow && (ActiveCellFont()->Style() & fsBold))
    c.Font().SetStyle(c.Font().Style() | fsBold);
  ApplyZoomStep(c.Font());
  // 3.
  if (kind == ctkFormula) {
    // The formula's result is what gets drawn, and it may be of another kind, such as HTML, so the
    // kind is worked out again.
    GetFormulaDisplayText(ARealCol, ARow, text);
    kind = GetCellTextKind(text, EnableHTML);
  }

  // 4-5. The room.
  TRect r = GetMergedCellRect(ADisplCol, ARow);
  // Takes off painting's margins. With an X offset of 2, a cell from 0 to 100 leaves 3 to 97 for
  // the text.
  r = Rect(r.Left + kTextOffset.X + 1, r.Top + kTextOffset.Y + 1, r.Right - kTextOffset.X - 1, r.Bottom - kTextOffset.Y);
  // A fixed 17 pixels on the caller's request. The room for buttons that are always visible comes
  // off separately and is scaled, so both can apply.
  if (ButtonRoom) r.Right -= 17;
  if (ControlLook()->DropDownAlwaysVisible() || ControlLook()->SpinButtonsAlwaysVisible()) {
    TEditorType editor = DefaultEditor;
    GetEditorType(ARealCol, ARow, editor);
    if (TakesButtonRoom(editor, ControlLook()->DropDownAlwaysVisible(), ControlLook()->SpinButtonsAlwaysVisible()))
      r.Right -= static_cast<int>(std::lround(17 * GetScaleFactor()));
  }

  // 6. By kind.
  if (kind == ctkHtml) {
    // A width this large keeps lines from wrapping, so the result is the text's natural width.
    if (Unbounded) r.Right = 65535;
    r.Bottom = 65535;
    int height = 0;
    TGridHTMLState state;
    state.PictureCache = htmlPictureCache_.get();
    const int width = DrawGridHTML(c, text, r, URLColor, !EnhTextSize, true, 0, GetScaleFactor(), &height, gridImages_,
                                   pictureContainer_, &state);
    Size = {width + 2, height + 2};
    return;
  }
  if (kind == ctkWide) {
    const std::u16string wide = DecodeWideCellText(text);
    TRect m = r;
    const int h = DrawTextExW(c, wide, m,
                              DT_CALCRECT | DT_NOPREFIX | ((WordWrap() || Multilinecells) ? DT_WORDBREAK : DT_SINGLELINE));
    // The width is that of the room, not of the text; only the height is measured.
    Size = {std::max(0, r.Right - r.Left), h};
    return;
  }
  TRichEdit* rich = nullptr;
  if (kind == ctkRichText) {
    // The edit is shared between cells, so it is cleared before this cell's text goes in. Its font
    // and plain text then serve the plain measurement below.
    rich = RichCellEdit();
    rich->Clear();
    rich->SetBounds(0, 0, std::max(0, r.Width()), std::max(0, r.Height()));
    rich->SetWordWrap(false);
    CellToRichEdit(ARealCol, ARow, rich);
    c.Font().SetName(rich->SelAttributes().Name());
    c.Font().SetSize(rich->SelAttributes().Size());
    c.Font().SetStyle(rich->SelAttributes().Style());
    text = rich->Text();
  }

  // 7. Plain texts, turned when the cell is a rotated one.
  int angle = 0;
  if (const auto* g = dynamic_cast<const TCellGraphic*>(GetCellGraphic(ARealCol, ARow)); g && g->CellType() == ctRotated)
    angle = g->CellAngle();
  if (!text.empty()) {
    if (WordWrapped) {
      // While the user types, a line break at the end opens a new line that is still empty; the
      // added letter makes it count in the height.
      if (editing && text.back() == '\n') text += "w";
      if (Unbounded) r.Right = 65535;
      if (URLShow && !URLFull && kind == ctkUrl) StripUrlScheme(text);
      // DT_CALCRECT changes the rectangle it is given, so a copy goes in and r keeps the room's
      // width for the result.
      TRect m = r;
      const int h = DrawTextEx(c, text, m,
                               DT_EDITCONTROL | DT_NOPREFIX | DT_CALCRECT | DT_EXPANDTABS |
                                   (angle != 0 ? DT_SINGLELINE : DT_WORDBREAK));
      Size = {std::max(0, r.Right - r.Left), h};
    } else {
      std::string rest = text;
      int lines = 0, widest = 0;
      while (true) {
        std::string line = Multilinecells ? CutFirstLine(rest, true) : rest;
        if (!Multilinecells) rest.clear();
        if (URLShow && !URLFull && kind == ctkUrl) StripUrlScheme(line);
        widest = std::max(widest, c.TextWidth(line));
        ++lines;
        if (rest.empty()) break;
      }
      Size = {widest, c.TextHeight("gh") * lines};
    }
    if (angle != 0) {
      const double a = angle * std::numbers::pi / 180.0;
      const auto p = [](double v) { return std::abs(static_cast<long>(std::lround(v))); };
      const long hs = p(Size.cy * std::sin(a)), wc = p(Size.cx * std::cos(a)), hc = p(Size.cy * std::cos(a)),
                 ws = p(Size.cx * std::sin(a));
      Size = {static_cast<int>(std::abs(hs - wc) + 12), static_cast<int>(std::abs(hc - ws) + 12)};
    }
  }

  // 8. Rich text asks its edit for the room it needs.
  if (rich) {
    rich->SetBounds(0, 0, Unbounded ? std::max(0, r.Width()) : 1024, std::max(0, r.Height()));
    // Bounds and wrapping must be set before the size is asked for, since the height depends on
    // where lines break.
    rich->SetWordWrap(WordWrap());
    const TSize need = rich->RequestedSize();
    // The larger of the plain and the rich measurement wins in each direction, with 4 pixels added
    // to the rich height.
    Size = {std::max(Size.cx, need.cx), std::max(Size.cy, need.cy + 4)};
  }
}
