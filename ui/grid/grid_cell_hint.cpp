// The hint of a cell: what the hint record gets when the mouse rests over the grid (the comment
// of a comment cell, an anchor's title, the text of a cell too small for it, or what the
// application says), where the hint goes, in which colour and window.
#include <memory>

#include "platform/base/textconv.h"
#include "ui/core/cell_text.h"
#include "ui/grid/grid_paint_state.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/html_hint_window.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/html/html_draw.h"

namespace {

// The hint record's window kind for mini-HTML and wide-encoded hints: the grid's own window
// with its images.
THintWindowClass HTMLHintClass(TCustomImageList* Images, TPictureContainer* Container) {
  return [Images, Container]() -> std::unique_ptr<THintWindowBase> {
    auto window = std::make_unique<THTMLHintWindow>(nullptr);
    window->SetImages(Images);
    window->SetPictureContainer(Container);
    return window;
  };
}

}  // namespace

void TQvStringGrid::PrepareCellHint(std::string& HintStr, THintInfo& HintInfo) {
  int col = -1, row = -1;
  const TPoint cursor = HintInfo.CursorPos;
  MouseToCell(cursor.X, cursor.Y, col, row);
  if (ControlLook()->HintMaxWidth() > 0) HintInfo.HintMaxWidth = ControlLook()->HintMaxWidth();
  SetHTMLHintFontName(Font().Name());
  TPoint hintPos = cursor;
  if (col < 0 || row < 0) {
    std::u16string wide;
    DoGridHint(-1, -1, HintStr, wide);
  } else {
    hintPos = CellHintText(col, row, cursor, HintStr, HintInfo);
  }
  HintInfo.HintPos = ClientToScreen(hintPos);
  HintInfo.HintColor = HintColor;
}

TPoint TQvStringGrid::CellHintText(int ACol, int ARow, const TPoint& Cursor, std::string& HintStr,
                                   THintInfo& HintInfo) {
  // The hint cell and the cell reads count real columns; the events name the shown column, as the
  // grid's clicks do.
  const TPoint base = GetBaseCell(DisplToRealCol(ACol), ARow);
  HintCell = base;
  const int displBase = RealToDisplCol(base.X);
  const TRect r = GetMergedCellRect(displBase, base.Y);
  HintInfo.CursorRect = r;
  // The comment shows at the cell's top right corner, any other hint below the cell.
  TPoint pos{Cursor.X, r.Bottom + 6};
  std::string comment;
  if (data_->GetCellComment(base.X, base.Y, comment)) {
    HintStr = comment;
    pos = Point(r.Right, r.Top);
  }
  const std::string text = Cells(base.X, base.Y);
  const int kind = GetCellTextKind(text, EnableHTML);
  if (kind == ctkHtml && AnchorHint) {
    std::string title;
    if (CellAnchorTitleAt(base.X, base.Y, Cursor, title)) {
      if (OnAnchorHint) OnAnchorHint(this, base.Y, displBase, title);
      AnchorHintText = title;
      HintStr = title;
      pos = Point(Cursor.X + 8, Cursor.Y - 16);
    }
  }
  const bool normalCell = displBase >= FixedCols() && displBase <= ColCount() - FixedRightCols() - 1 &&
                          base.Y >= FixedRows() && base.Y <= RowCount() - FixedFooters() - 1;
  if (HintShowCells && normalCell) {
    pos.Y = r.Top;
    HintStr = kind == ctkWide ? Utf16ToCp1252(DecodeWideCellText(text)) : HTMLHint ? text : GetPlainCellText(base.X, base.Y);
  }
  if (HintShowLargeText && CellTextOverflows(base.X, base.Y, r)) {
    if (HintShowLargeTextPos == hpCell) pos = Point(r.Left, r.Top);
    HintStr = kind == ctkWide || kind != ctkHtml || HTMLHint ? text : GetPlainCellText(base.X, base.Y);
  }
  if (!(FloatingFooter()->Visible() && base.Y == RowCount() - 1)) {
    std::u16string wide;
    DoGridHint(displBase, base.Y, HintStr, wide);
  }
  const int hintKind = GetCellTextKind(HintStr, true);
  if ((hintKind == ctkHtml || hintKind == ctkWide) && UseInternalHintClass)
    HintInfo.HintWindowClass = HTMLHintClass(GridImages(), PictureContainer());
  return pos;
}

bool TQvStringGrid::CellTextOverflows(int ACol, int ARow, const TRect& R) {
  // Measured as painted, without the enhanced text size.
  const bool enhanced = EnhTextSize;
  EnhTextSize = false;
  TSize size;
  GetCellTextExtent(ACol, ARow, size, false, false);
  EnhTextSize = enhanced;
  return size.cx > R.Width() || size.cy > R.Height();
}

bool TQvStringGrid::CellAnchorTitleAt(int ACol, int ARow, const TPoint& P, std::string& Title) {
  TRect r = GetMergedCellRect(RealToDisplCol(ACol), ARow);
  r = Rect(r.Left + kTextOffset.X + 1, r.Top + kTextOffset.Y + 1, r.Right - kTextOffset.X, r.Bottom);
  std::string anchor, plain, focusAnchor, title, controlId, value, type;
  int width = 0, height = 0, anchors = 0, mouseAnchor = -1;
  TRect hover{}, controlRect{};
  const bool over = DrawHTMLMarkup(&Canvas(), Cells(ACol, ARow), r, GridImages(), P.X, P.Y, -1, -1, 1, true, false,
                                   false, false, false, false, !EnhTextSize, false, "", 1.0, URLColor, clNone, clNone,
                                   clGray, anchor, plain, focusAnchor, title, width, height, anchors, mouseAnchor,
                                   hover, controlRect, controlId, value, type, HTMLPictureCache(), PictureContainer(),
                                   Handle(), GetScaleFactor(), bdLeftToRight);
  if (!over || anchor.empty()) return false;
  Title = title.empty() ? anchor : title;
  return true;
}
