/*
 * Paints a grid's footer strip and turns mouse positions over it into footer cells for clicks,
 * hints and balloon tips. Measuring, hit testing and painting the last row walk the columns in one
 * order, the fixed ones and then those from the grid's left column, and must stay in step for a
 * hit to match what is painted. Rectangles are worked out left to right and then mirrored for a
 * right-to-left grid. Paint changes two settings on the grid around the chosen style's painting.
 * hintColumn_ and balloonCell_ remember what is on show, so that a mouse move can take it away.
 */
#include "ui/grid/data/footer_panel.h"

#include <algorithm>
#include <cctype>

#include "platform/gui/cursor_pos.h"
#include "platform/gui/hint_windows.h"
#include "platform/gui/tooltip_notify.h"
#include "ui/grid/grid_balloon_window.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/grid_text_draw.h"
#include "ui/grid/string_grid.h"

TFooterPanel::TFooterPanel(TQvStringGrid* AGrid) : TCustomPanel(AGrid), grid_(AGrid) {
  SetBevelOuter(bvNone);
  SetBorderWidth(0);
  // The panel is always asked for its hint: the footer's ShowHint decides whether it shows.
  SetShowHint(true);
}

TFooterPanel::~TFooterPanel() = default;

int TFooterPanel::ContentWidth() const {
  int width = 0;
  for (int c = 0; c < grid_->FixedCols(); ++c) width += grid_->ColWidths(c);
  // Starting at the larger of the two keeps a fixed column from being counted twice when LeftCol
  // is below FixedCols.
  for (int c = std::max(grid_->LeftCol(), grid_->FixedCols()); c < grid_->ColCount(); ++c) width += grid_->ColWidths(c);
  return width;
}

int TFooterPanel::ColumnAt(int X) const {
  // A right-to-left grid's cells are painted mirrored in the panel's width.
  if (grid_->UseRightToLeftAlignment()) X = Width() - 1 - X;
  // The running right edge decides: with widths 20, 50 and 30, an X of 65 is not below 20 but is
  // below 70, which gives the second column. A negative X gives the first column walked.
  int right = 0;
  for (int c = 0; c < grid_->FixedCols(); ++c) {
    right += grid_->ColWidths(c);
    if (X < right) return c;
  }
  for (int c = std::max(grid_->LeftCol(), grid_->FixedCols()); c < grid_->ColCount(); ++c) {
    right += grid_->ColWidths(c);
    if (X < right) return c;
  }
  return -1;
}

// The panel's window is made as it joins the grid: it takes the footer's height while the
// footer shows, and the grid tells that its footer exists.
void TFooterPanel::ParentChanged() {
  TCustomPanel::ParentChanged();
  if (!Parent()) return;
  TFloatingFooter& footer = *grid_->FloatingFooter();
  SetBounds(Left(), Top(), Width(), footer.Visible() ? footer.Height() : 0);
  // The balloon window is made once; a later change of parent keeps the one there is.
  if (!balloonWindow_ && grid_->Balloon()->Enable()) CreateBalloonWindow();
  if (grid_->OnCreatedFloatingFooter) grid_->OnCreatedFloatingFooter(grid_);
}

void TFooterPanel::CreateBalloonWindow() {
  balloonWindow_ = std::make_unique<TGridBalloonWindow>(TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON, this);
  balloonWindow_->AddOwnerTool(*this);
  const HWND window = balloonWindow_->Handle();
  SendMessage(window, TTM_SETTITLEA, 3, reinterpret_cast<LPARAM>("ToolTipText"));
  grid_->ApplyBalloonSettings(window);
}

TPoint TFooterPanel::FooterCellAt(int X) const {
  // ColumnAt counts shown columns while merges go by real column, so the index is converted before
  // the base cell is looked up.
  const int col = ColumnAt(X);
  if (col < 0) return Point(-1, -1);
  return grid_->GetBaseCell(grid_->DisplToRealCol(col), grid_->RowCount() - 1);
}

void TFooterPanel::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NOTIFY: WMNotify(Message); return;
    case CM_HINTSHOW: CMHintShow(Message); return;
    case CM_MOUSELEAVE:
      hintColumn_ = -1;
      if (balloonWindow_) balloonWindow_->RelayMouseLeave();
      break;
    default: break;
  }
  TCustomPanel::WndProc(Message);
}

void TFooterPanel::CMHintShow(TMessage& Message) {
  auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
  if (!info) return;
  const int col = ColumnAt(info->CursorPos.X);
  if (grid_->OnGridHint && col >= 0) grid_->OnGridHint(grid_, grid_->RowCount() - 1, col, info->HintStr);
  // CM_HINTSHOW is answered with 0 to let the hint appear and 1 to refuse it. OnGridHint comes
  // before this choice, so it runs even when the footer's ShowHint is off.
  if (grid_->FloatingFooter()->ShowHint()) {
    hintColumn_ = col;
    Message.Result = 0;
  } else {
    hintColumn_ = -1;
    Message.Result = 1;
  }
}

void TFooterPanel::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  // Another column takes a shown hint away.
  if (hintColumn_ >= 0 && ColumnAt(X) != hintColumn_) {
    CancelHint();
    hintColumn_ = -1;
  }
  if (!balloonWindow_) return;
  // The comparison is by base cell, so moving within one merged area leaves the tip up. After the
  // pop, (-2, -2) stands for no cell and differs from the (-1, -1) of a miss; it stays until
  // WMNotify stores a cell again.
  if (FooterCellAt(X) != balloonCell_) {
    SendMessage(balloonWindow_->Handle(), TTM_POP);
    balloonCell_ = Point(-2, -2);
  }
  balloonWindow_->RelayMouseMove(Point(X, Y));
}

void TFooterPanel::WMNotify(TMessage& Message) {
  auto* hdr = reinterpret_cast<TNMHdr*>(Message.LParam);
  if (!hdr || hdr->code != TTN_NEEDTEXTA || !grid_->Balloon()->Enable()) return;
  // The cell is found from the cursor's place on the screen, and balloonCell_ then marks it for
  // the next MouseMove. Title and text are members, not locals, so the strings are still alive
  // after this call returns.
  const TPoint cell = FooterCellAt(ScreenToClient(GetCursorPos()).X);
  balloonCell_ = cell;
  grid_->AnswerBalloonRequest(*hdr, cell.X, cell.Y, this, balloonTitle_, balloonText_);
}

void TFooterPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseUp(Button, Shift, X, Y);
  if (grid_->OnClick) grid_->OnClick(grid_);
  grid_->DoClickCell(ColumnAt(X), grid_->RowCount() - 1);
}

TRect TFooterPanel::Mirrored(const TRect& R) const {
  if (!grid_->UseRightToLeftAlignment()) return R;
  // Left and right swap as they mirror: in a panel 100 wide, 10 to 30 becomes 70 to 90.
  return Rect(Width() - R.Right, R.Top, Width() - R.Left, R.Bottom);
}

void TFooterPanel::Paint() {
  TCanvas& C = Canvas();
  TFloatingFooter& footer = *grid_->FloatingFooter();
  // Selected cells paint in their normal colour here, and the grid paints its last row.
  const bool selectionText = grid_->UseSelectionTextColor;
  grid_->UseSelectionTextColor = false;
  grid_->SetFooterPainting(true);
  int painted = 0;
  switch (footer.FooterStyle()) {
    case fsFixedLastRow:
      painted = PaintLastRow(C);
      break;
    case fsColumnPreview:
      painted = PaintColumnPreview(C);
      break;
    case fsCustomPreview:
      painted = PaintCustomPreview(C);
      break;
    case fsCustomPaint:
      painted = PaintCustom(C);
      break;
  }
  // These two lines undo the settings made before the switch, which would otherwise stay on the
  // grid for its own painting.
  grid_->UseSelectionTextColor = selectionText;
  grid_->SetFooterPainting(false);
  if (footer.BorderColor() != clNone) {
    C.Pen().SetColor(footer.BorderColor());
    const TRect line = Mirrored(Rect(0, 0, painted, 1));
    C.MoveTo(line.Left, 0);
    C.LineTo(line.Right, 0);
  }
}

void TFooterPanel::PaintFooterCell(TCanvas& C, int ACol, int ARow, const TRect& R) {
  // With a handler set the grid's cell painter does not run, which is why PaintLastRow fills the
  // cell's own colour beforehand.
  if (grid_->OnFooterPaint) {
    grid_->OnFooterPaint(this, ACol, &C, R);
    return;
  }
  grid_->PaintCell(C, ACol, ARow, R, gdFixed, true);
}

void TFooterPanel::FillFooterCellColor(TCanvas& C, int ACol, int ARow, const TRect& R) {
  TBrush brush;
  brush.SetColor(clNone);
  TFont font;
  font.Assign(grid_->Font());
  grid_->DoGetCellColor(ACol, ARow, gdFixed, brush, font);
  // clNone, set above, marks a brush that was left alone, so a cell without a colour of its own
  // keeps the footer's fill beneath it.
  if (brush.Color() == clNone) return;
  C.Brush().SetColor(brush.Color());
  C.FillRect(R);
}

int TFooterPanel::PaintLastRow(TCanvas& C) {
  TFloatingFooter& footer = *grid_->FloatingFooter();
  const int content = ContentWidth();
  C.Brush().SetColor(footer.Color());
  C.FillRect(Mirrored(Rect(0, 0, content, Height())));
  C.Brush().SetColor(grid_->Color());
  C.FillRect(Mirrored(Rect(content, 0, Width(), Height())));
  const int row = grid_->RowCount() - 1;
  if (row < 0) return content;
  const bool vertLines = (grid_->Options() & goFixedVertLine) != 0;
  const bool horzLines = (grid_->Options() & goFixedHorzLine) != 0;
  const TGridLook look = grid_->Look;
  // In these looks a cell starts one pixel further in, which leaves a strip of the footer's
  // background uncovered beside it.
  const bool shifted = horzLines && !grid_->Flat() &&
                       (look == glSoft || look == glZUV || look == glXP || look == glVista);
  int x = 0;
  auto paintColumn = [&](int c, bool fixed) {
    const int w = grid_->ColWidths(c);
    if (w <= 0) return;
    // Merges are kept by real column: a merged cell spans the shown columns up to its last one.
    const int real = grid_->DisplToRealCol(c);
    // A column inside a merge paints nothing, as its area belongs to the merge's base, but x still
    // moves on so that later columns keep their place.
    if (!grid_->IsBaseCell(real, row)) {
      x += w;
      return;
    }
    int span = w;
    // The span counts further columns: a base at real column 3 with a span of 2 reaches real
    // column 5. If column 4 is hidden, only the widths of 3 and 5 are added.
    const int lastReal = real + std::max(0, grid_->GetCellSpan(real, row).X);
    for (int k = c + 1; k < grid_->ColCount() && grid_->DisplToRealCol(k) <= lastReal; ++k) span += grid_->ColWidths(k);
    const TRect r = Mirrored(Rect(x + (shifted ? 1 : 0), horzLines ? 1 : 0, x + span, Height()));
    // The cell painter fills a cell's own colour by itself; OnFooterPaint draws on top of it.
    if (grid_->OnFooterPaint) FillFooterCellColor(C, c, row, r);
    PaintFooterCell(C, c, row, r);
    x += w;
    if (vertLines) {
      C.Pen().SetColor(fixed || look == glVista ? grid_->Color() : static_cast<TColor>(0x808080));
      // The line is mirrored as a strip one pixel wide: with x at 50 in a panel 200 wide it is
      // drawn at 49, or at 150 in a right-to-left grid.
      const TRect edge = Mirrored(Rect(x - 1, 0, x, Height()));
      C.MoveTo(edge.Left, 0);
      C.LineTo(edge.Left, Height());
    }
  };
  for (int c = 0; c < grid_->FixedCols(); ++c) paintColumn(c, true);
  for (int c = std::max(grid_->LeftCol(), grid_->FixedCols()); c < grid_->ColCount(); ++c) paintColumn(c, false);
  return content;
}

void TFooterPanel::DrawRaisedFrame(TCanvas& C, const TRect& R) {
  C.Pen().SetColor(static_cast<TColor>(0x808080));
  C.MoveTo(R.Right - 1, R.Top);
  C.LineTo(R.Right - 1, R.Bottom - 1);
  C.LineTo(R.Left, R.Bottom - 1);
  C.Pen().SetColor(clWhite);
  C.MoveTo(R.Left, R.Bottom - 1);
  C.LineTo(R.Left, R.Top);
  C.LineTo(R.Right - 1, R.Top);
}

TRect TFooterPanel::PaintPreviewArea(TCanvas& C) {
  const int content = ContentWidth();
  const TRect area = Mirrored(Rect(0, 0, content, Height()));
  C.Brush().SetColor(grid_->Color());
  C.FillRect(Mirrored(Rect(content, 0, Width(), Height())));
  C.Brush().SetColor(grid_->FloatingFooter()->Color());
  C.FillRect(area);
  return area;
}

int TFooterPanel::PaintColumnPreview(TCanvas& C) {
  TFloatingFooter& footer = *grid_->FloatingFooter();
  const TRect area = PaintPreviewArea(C);
  // The column counts shown columns, as the grid's painting does; a cell inside a merge shows
  // its merge's base, which holds the text and the looks of the whole area.
  const int col = footer.Column();
  if (col >= 0 && col < grid_->ColCount() && grid_->Row() >= 0) {
    const TPoint base = grid_->GetBaseCell(grid_->DisplToRealCol(col), grid_->Row());
    // PaintFooterCell takes a display column, so the base's real column is turned back into one.
    // The rectangle leaves a pixel on each side for the frame drawn afterwards.
    PaintFooterCell(C, grid_->RealToDisplCol(base.X), base.Y,
                    Rect(area.Left + 1, area.Top + 1, area.Right - 1, area.Bottom - 1));
  }
  DrawRaisedFrame(C, area);
  return area.Width();
}

int TFooterPanel::PaintCustomPreview(TCanvas& C) {
  TFloatingFooter& footer = *grid_->FloatingFooter();
  const TRect area = PaintPreviewArea(C);
  DrawRaisedFrame(C, area);
  const TRect text = Rect(area.Left + 2, area.Top + 2, area.Right - 2, area.Bottom);
  if (grid_->ComponentState() & csDesigning) {
    C.TextOut(text.Left, text.Top, footer.CustomTemplate());
    return area.Width();
  }
  const std::string html = ExpandFooterTemplate(*grid_, footer.CustomTemplate(), grid_->Row());
  DrawGridHTML(C, html, text, grid_->URLColor, false, false, 0, grid_->ScaleFactor, nullptr,
               grid_->GridImages(), grid_->PictureContainer());
  return area.Width();
}

int TFooterPanel::PaintCustom(TCanvas& C) {
  const int content = ContentWidth();
  if (grid_->OnFooterPaint)
    grid_->OnFooterPaint(this, grid_->FloatingFooter()->Column(), &C, Mirrored(Rect(0, 0, content, Height())));
  return content;
}

std::string ExpandFooterTemplate(const TQvStringGrid& Grid, const std::string& Template, int ARow) {
  std::string out;
  std::size_t i = 0;
  // Text before a placeholder is copied, then i jumps past its closing mark: "Sum <#2> net" copies
  // "Sum ", adds the text of column 2 and leaves " net" for the append after the loop. An opening
  // that is not closed ends the loop, so the rest is kept as it stands.
  while (i < Template.size()) {
    const std::size_t open = Template.find("<#", i);
    if (open == std::string::npos) break;
    const std::size_t close = Template.find('>', open + 2);
    if (close == std::string::npos) break;
    out.append(Template, i, open - i);
    const std::string number = Template.substr(open + 2, close - open - 2);
    // At most nine digits get through, so stoi cannot overflow: 999999999 fits an int.
    const bool digits = !number.empty() && number.size() < 10 &&
                        std::all_of(number.begin(), number.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
    if (digits) {
      const int col = std::stoi(number);
      // Placeholders name columns of the cell store, hidden ones counted.
      if (col < Grid.GetAllColCount() && ARow >= 0 && ARow < Grid.RowCount()) out += Grid.Cells(col, ARow);
    }
    i = close + 1;
  }
  out.append(Template, std::min(i, Template.size()), std::string::npos);
  return out;
}
