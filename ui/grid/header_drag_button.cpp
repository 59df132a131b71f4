/*
 * Paints a caption box that looks like a fixed cell of the grid it was given. The setters only
 * store a value and ask for a repaint, and Paint does the rest, from the background up to the
 * text. Without a grid, Paint falls back on the control's own colour and font, so SetGrid may come
 * later or not at all.
 */
#include "ui/grid/header_drag_button.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/draw_text.h"
#include "platform/gui/no_activate_window.h"
#include "ui/html/html_draw.h"
#include "ui/grid/string_grid.h"

THeaderDragButton::THeaderDragButton(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clBtnFace);
  MakeNoActivatePopup(this);
}

void THeaderDragButton::SetCaption(const std::string& Value) {
  TCustomControl::SetCaption(Value);
  Invalidate();
}

void THeaderDragButton::SetFlat(bool Value) {
  flat_ = Value;
  Invalidate();
}

void THeaderDragButton::Paint() {
  TCanvas& canvas = Canvas();
  const TRect r = ClientRect();
  // The fixed cell's fill and lines, then the frame of the pop-up.
  canvas.Brush().SetColor(grid_ != nullptr ? grid_->FixedColor() : Color());
  canvas.FillRect(r);
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetColor(grid_ != nullptr ? grid_->GridLineColor() : clGray);
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  canvas.Rectangle(r);
  // The light lines run one pixel inside the border along the left and top edges, which makes the
  // box look raised.
  if (!flat_) {
    canvas.Pen().SetColor(clBtnHighlight);
    canvas.MoveTo(r.Left + 1, r.Bottom - 2);
    canvas.LineTo(r.Left + 1, r.Top + 1);
    canvas.LineTo(r.Right - 1, r.Top + 1);
  }
  canvas.Font().Assign(grid_ != nullptr ? *grid_->FixedFont() : Font());
  const std::string& text = Caption();
  TRect tr = Rect(r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom - 1);
  // A closing tag is what marks a caption as markup: "<b>Name</b>" is drawn as mini-HTML, while "a
  // < b" is drawn as plain text on one line.
  if (text.find("</") != std::string::npos) {
    std::string anchor, plain, focusAnchor, title, controlId, controlValue, controlType;
    int w = 0, h = 0, anchors = 0, mouseAnchor = 0;
    TRect hover, control;
    DrawHTMLMarkup(&canvas, text, tr, grid_ != nullptr ? grid_->GridImages() : nullptr, -1, -1, -1, -1, 0, false,
                   false, false, false, false, false, false, false, "", 1.0, clBlue, clNone, clNone, clGray, anchor,
                   plain, focusAnchor, title, w, h, anchors, mouseAnchor, hover, control, controlId, controlValue,
                   controlType, nullptr, nullptr, Handle(), grid_ != nullptr ? grid_->GetScaleFactor() : 1.0,
                   bdLeftToRight);
    return;
  }
  DrawTextEx(canvas, text, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}
