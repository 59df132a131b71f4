// How a cell's text is aligned and which text a cell shows: the automatic right alignment of
// numbers, the cell's own alignment, the alignment event, and numbers shown through the format
// the float-format event gives.
#include <string_view>

#include "platform/base/exception.h"
#include "platform/base/sysutils.h"
#include "ui/core/cell_text.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

namespace {
bool IsNumericKind(int Kind) { return Kind == nkInteger || Kind == nkDecimal || Kind == nkExponent; }
}  // namespace

void TQvStringGrid::SetFormatType(TFormatType Value) {
  if (formatType_ == Value) return;
  formatType_ = Value;
  Invalidate();
}

void TQvStringGrid::GetRawCellText(int ACol, int ARow, std::string& Text) { Text = GetCells(ACol, ARow); }

void TQvStringGrid::GetFormulaDisplayText(int, int, std::string&) {}

void TQvStringGrid::GetCellAlignment(int ACol, int ARow, TAlignment& HAlign, TVAlignment& VAlign) {
  HAlign = defaultAlignment_;
  VAlign = VAlignment();
  if (AutoNumAlign) {
    std::string text = GetCells(ACol, ARow);
    if (!text.empty()) {
      const bool formula = text[0] == '=' || (text.size() > 3 && text.compare(0, 2, "|\\") == 0 && text[3] == '=');
      if (formula) GetFormulaDisplayText(ACol, ARow, text);
      if (IsNumericKind(GetNumberKind(Trim(text)))) HAlign = taRightJustify;
    }
  } else if (TCellProperties* p = GetExistingCellProperties(ACol, ARow)) {
    HAlign = p->Alignment;
  }
  DoGetAlignment(ACol, ARow, HAlign, VAlign);
}

void TQvStringGrid::GetFormattedCellText(int ACol, int ARow, std::string& Text) {
  GetRawCellText(ACol, ARow, Text);
  if (!OnGetFloatFormat || !IsNumericKind(GetNumberKind(Trim(Text)))) return;
  bool isFloat = true;
  std::string format = FloatFormat;
  OnGetFloatFormat(this, ACol, ARow, isFloat, format);
  if (!isFloat || format.empty() || formatType_ != ftVCL) return;
  // A value the typed getters cannot read, or a format that does not fit, shows the stored text.
  std::string shown;
  try {
    if (format.find('d') == std::string::npos && format.find('x') == std::string::npos)
      shown = Format(format, {GetCellFloat(ACol, ARow)});
    else
      shown = Format(format, {static_cast<long long>(GetCellInt(ACol, ARow))});
  } catch (const Exception&) {
    return;
  }
  Text = shown;
}
