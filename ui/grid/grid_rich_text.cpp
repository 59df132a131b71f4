// Rich-text (RTF) cells: loading a cell into the grid's hidden rich edit, the edit's content as
// RTF, a cell's plain text, and painting a rich-text cell into its rectangle.
#include <algorithm>

#include "platform/gui/richedit/richedit.h"
#include "ui/grid/grid_paint_state.h"
#include "ui/grid/grid_rich_edit.h"
#include "ui/html/control_tags.h"

// Made on the first call with the grid as owner. CellEditor stays false, so loading text into it
// records the requested size and resizes no row.
TRichEdit* TQvStringGrid::RichCellEdit() {
  if (!richCellEdit_) {
    auto* converter = new TQvRichEdit(this);
    converter->SetVisible(false);
    converter->SetBounds(0, 0, 0, 0);
    converter->SetBorderStyle(bsNone);
    richCellEdit_ = converter;
  }
  return richCellEdit_;
}

void TQvStringGrid::CellToRichEdit(int ACol, int ARow, TRichEdit* RichEdit) {
  if (!RichEdit) return;
  const std::string text = GetCells(ACol, ARow);
  if (text.empty())
    RichEdit->Clear();
  else
    RichEdit->SetRtfText(text);
}

std::string TQvStringGrid::RichEditToString(TRichEdit* RichEdit) {
  if (!RichEdit || destroying_) return {};
  std::string rtf = RichEdit->RtfText();
  // Null characters are dropped, so the stored RTF is not cut short where it is read as a C
  // string.
  rtf.erase(std::remove(rtf.begin(), rtf.end(), '\0'), rtf.end());
  return rtf;
}

std::string TQvStringGrid::GetPlainCellText(int ACol, int ARow) {
  const std::string text = GetCells(ACol, ARow);
  // An RTF group opens with this pair. Such text goes through the shared hidden edit, replacing
  // what it held; other text just loses its HTML tags.
  if (text.find("{\\") != std::string::npos) {
    TRichEdit* re = RichCellEdit();
    CellToRichEdit(ACol, ARow, re);
    return re->Text();
  }
  return StripHTML(text);
}

void TQvStringGrid::DrawRichTextCell(int ACol, int ARow, const TRect& R, TCanvas& ACanvas, TGridDrawState AState) {
  TRichEdit* re = RichCellEdit();
  CellToRichEdit(ACol, ARow, re);
  const TGridRect sel = Selection();
  const int displ = RealToDisplCol(ACol);
  // The selection is in display columns, hence the converted column; min and max allow for a
  // selection whose corners are swapped.
  const bool inSelection = displ >= std::min(sel.Left, sel.Right) && displ <= std::max(sel.Left, sel.Right) &&
                           ARow >= std::min(sel.Top, sel.Bottom) && ARow <= std::max(sel.Top, sel.Bottom);
  // Without goDrawFocusSelected the current cell counts as unselected and keeps its own text
  // colours.
  const bool focusedCurrent = displ == Col() && ARow == Row() && !(Options() & goDrawFocusSelected);
  const bool selected = ((AState & gdSelected) || inSelection) && !focusedCurrent;
  if (selected && !SelectionRTFKeep && SelectionTextColor != clNone) {
    re->SelectAll();
    re->SelAttributes().SetColor(SelectionTextColor);
  }
  // A rectangle turned inside out counts as empty.
  re->SetBounds(0, 0, std::max(0, R.Width()), std::max(0, R.Height()));
  re->PaintTo(ACanvas, R);
}
