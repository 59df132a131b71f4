// The links and in-cell controls under the mouse: the hit test of a cell's text (plain URLs and
// mini-HTML anchors), and what a press on an in-cell control does to the cell's markup.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/base/sysutils.h"
#include "platform/gui/combobox.h"
#include "ui/core/cell_text.h"
#include "ui/core/text_utils.h"
#include "ui/grid/drop_lists.h"
#include "ui/grid/grid_paint_state.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/html/control_tags.h"
#include "ui/html/html_draw.h"

TGridInteraction::TAnchorHit TGridInteraction::AnchorAt(int ACol, int ARow, int X, int Y) {
  TAnchorHit hit;
  if (ACol < 0 || ARow < 0) return hit;
  const int real = grid_.DisplToRealCol(ACol);
  const TPoint base = grid_.GetBaseCell(real, ARow);
  const std::string text = grid_.Cells(base.X, base.Y);
  const bool html = grid_.EnableHTML && GetCellTextKind(text, true) == 1;
  if (!html) {
    if (grid_.URLShow && IsUrl(text)) hit.Anchor = text;
    return hit;
  }
  TRect r = grid_.GetMergedCellRect(grid_.RealToDisplCol(base.X), base.Y);
  r = TRect{r.Left + kTextOffset.X + 1, r.Top + kTextOffset.Y + 1, r.Right - kTextOffset.X, r.Bottom};
  // A cell with its own scroll bar shows its text beside the bar, moved up by the bar's position.
  if (grid_.IsScrollBarCell(base.X, base.Y)) {
    r.Right -= VerticalScrollBarWidth();
    r.Top -= std::max(0, grid_.GetCellScrollBarPosition(base.X, base.Y));
  }
  bool checked = false;
  if (grid_.GetCheckBoxState(base.X, base.Y, checked))
    r.Left += static_cast<int>(std::nearbyint(grid_.ControlLook()->CheckSize() * grid_.GetScaleFactor()));
  // A query lays the text out without drawing it.
  std::string anchor, plain, focusAnchor, title, controlId, value, type;
  int width = 0, height = 0, anchors = 0, mouseAnchor = -1;
  TRect hover{}, controlRect{};
  const bool over =
      DrawHTMLMarkup(&grid_.Canvas(), text, r, grid_.GridImages(), X, Y, -1, -1, 1, true, false, false, false, false,
                     false, !grid_.EnhTextSize, false, "", 1.0, grid_.URLColor, clNone, clNone, clGray, anchor, plain,
                     focusAnchor, title, width, height, anchors, mouseAnchor, hover, controlRect, controlId, value, type,
                     grid_.HTMLPictureCache(), grid_.PictureContainer(), grid_.Handle(), grid_.GetScaleFactor(),
                     bdLeftToRight);
  hit.Title = title;
  hit.Index = mouseAnchor;
  if (!over) return hit;
  hit.Anchor = anchor;
  hit.ControlId = controlId;
  hit.ControlType = AnsiUpperCase(type);
  hit.ControlValue = value;
  hit.ControlRect = controlRect;
  return hit;
}

void TGridInteraction::PressCellControl(TPressContext& P, const TAnchorHit& Hit) {
  // A control editor still open stores its value first; the text is read after it.
  grid_.DoneCellControlEditor();
  std::string text = grid_.Cells(P.RealCol, P.Row);
  const std::string& type = Hit.ControlType;
  const std::string pressed = ReadControlAttributes(ControlTagOf(text, Hit.ControlId)).Value;
  if (type == "BUTTON") {
    grid_.CellControlDown = true;
    grid_.CellControlDownCell = TPoint{P.RealCol, P.Row};
    grid_.CellControlDownId = Hit.ControlId;
    grid_.RepaintCell(P.Col, P.Row);
  } else if (type == "CHECK") {
    const bool on = AnsiUpperCase(pressed) == "TRUE";
    SetControlValue(text, Hit.ControlId, on ? "FALSE" : "TRUE");
    grid_.SetCells(P.RealCol, P.Row, text);
  } else if (type == "RADIO") {
    text = UncheckRadioControls(text);
    SetControlValue(text, Hit.ControlId, "TRUE");
    grid_.SetCells(P.RealCol, P.Row, text);
  }
  if (grid_.OnControlClick) grid_.OnControlClick(&grid_, P.Row, P.Col, Hit.ControlId, type, pressed);
  grid_.ShowCellControlEditor(text, type, Hit.ControlId, pressed, Hit.ControlRect, P.Col, P.RealCol, P.Row);
}

std::string TGridInteraction::ControlTagOf(const std::string& Text, const std::string& Id) {
  // The text of the CONTROL tag with that ID (from after its "<" to its ">").
  const std::string upper = AnsiUpperCase(Text);
  std::size_t at = 0;
  while ((at = upper.find("<CONTROL", at)) != std::string::npos) {
    const std::size_t end = Text.find('>', at);
    if (end == std::string::npos) break;
    const std::string tag = Text.substr(at + 1, end - at - 1);
    if (ReadControlAttributes(tag).Id == Id) return tag;
    at = end;
  }
  return {};
}
