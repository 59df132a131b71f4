// The text layer of a cell: selection colours, the text in its kind (plain, link, formula,
// password, mini-HTML, wide), margins and room for the graphic, wrapping, ellipsis and
// multi-line cells, the filter row's placeholder and the sort indicator.
#include <algorithm>
#include <cmath>

#include "platform/graphics/draw_text.h"
#include "ui/core/cell_text.h"
#include "ui/core/int_list.h"
#include "ui/grid/data_settings.h"
#include "platform/graphics/image_list.h"
#include "ui/grid/grid_editing.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/grid_paint_state.h"
#include "ui/grid/grid_text_draw.h"
#include "ui/controls/check_box.h"
#include "ui/grid/search_panel.h"
#include "ui/html/html_draw.h"
#include "ui/html/markup.h"
#include "ui/style/paint_utils.h"

namespace {
constexpr unsigned kHAlignFlags[3] = {DT_LEFT, DT_RIGHT, DT_CENTER};
constexpr unsigned kVAlignFlags[3] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
constexpr std::size_t kSingleLineLimit = 4096;

bool IsCheckKind(const TCellGraphic* G) {
  if (!G) return false;
  switch (G->CellType()) {
    case ctCheckBox: case ctDataCheckBox: case ctVirtCheckBox: case ctRowCheckBox: case ctTriStateCheckBox:
      return true;
    default:
      return false;
  }
}

// The lines of a text broken at CR, LF or CR LF.
std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}
}  // namespace

int DrawGridHTML(TCanvas& Canvas, const std::string& Text, const TRect& R, TColor LinkColor, bool WordWrap,
                 bool MeasureOnly, HWND Window, double Scale, int* Height, TCustomImageList* Images,
                 TPictureContainer* Container, const TGridHTMLState* State) {
  static const TGridHTMLState kNone;
  const TGridHTMLState& st = State ? *State : kNone;
  std::string anchor, plain, focusAnchor, title, controlId, controlValue, controlType;
  int width = 0, height = 0, anchors = 0, mouseAnchor = -1;
  TRect hover{}, controlRect{};
  DrawHTMLMarkup(&Canvas, Text, R, Images, R.Left, R.Top, -1, st.HoverAnchor, 1, false, MeasureOnly, false, false,
                 st.BlinkOn, st.HoverStyle, WordWrap, st.ControlDown, st.ControlDownId, 1.0, LinkColor, clNone, clNone,
                 static_cast<TColor>(0x808080), anchor, plain, focusAnchor, title, width, height, anchors, mouseAnchor,
                 hover, controlRect, controlId, controlValue, controlType, st.PictureCache, Container, Window, Scale,
                 bdLeftToRight);
  if (Height) *Height = height;
  return width;
}

unsigned GridTextFlags(const std::string& Text, TAlignment HAlign, TVAlignment VAlign, bool WordWrap,
                       bool MultiLineCells, bool EnhTextSize, std::string& Shown) {
  Shown = Text;
  unsigned flags = DT_EDITCONTROL;
  const bool oneLine = !MultiLineCells || SplitLines(Text).size() <= 1;
  if (oneLine && !WordWrap) {
    const std::size_t br = Shown.find_first_of("\r\n");
    if (br != std::string::npos) Shown.erase(br);
    flags = DT_SINGLELINE;
    if (EnhTextSize) flags |= DT_END_ELLIPSIS;
  }
  if (WordWrap && !MultiLineCells && EnhTextSize) flags |= DT_END_ELLIPSIS;
  flags |= DT_EXPANDTABS | DT_NOPREFIX | kHAlignFlags[HAlign] | kVAlignFlags[VAlign];
  flags |= WordWrap ? (DT_WORDBREAK | DT_EDITCONTROL) : DT_SINGLELINE;
  return flags;
}

bool TQvStringGrid::BlinkOn() const { return editing_ && editing_->BlinkPhase(); }

bool TQvStringGrid::IsSortIndicatorCell(int ARealCol, int ARow) {
  TSortSettings& ss = *SortSettings();
  if (!ss.Show() || ARow != ss.Row() || FixedRows() < 1) return false;
  if (RealToDisplCol(ARealCol) < FixedCols() && !ss.FixedCols()) return false;
  return ss.Column() == ARealCol || SortIndexes()->FindIndex(ARealCol) >= 0;
}

bool TQvStringGrid::SortIndicatorShown(int ARealCol) {
  const int position = SortIndexes()->FindIndex(ARealCol);
  return position < 1 || SortSettings()->IndexShow();
}

void TQvStringGrid::DrawSortIndicator(TCanvas& ACanvas, int ACol, int Y, int X) {
  TSortSettings& ss = *SortSettings();
  const double s = GetScaleFactor();
  auto sc = [s](int v) { return static_cast<int>(std::lround(v * s)); };
  const TColor brush = ACanvas.Brush().Color();
  ACanvas.Pen().SetColor(clBlack);
  ACanvas.Pen().SetWidth(1);
  ACanvas.Brush().SetStyle(TBrushStyle::bsSolid);
  if (ss.IndexShow()) {
    const int position = SortIndexes()->FindIndex(ACol);
    if (position < 0) return;
    const int q = sc(7), r = sc(4), d = sc(9);
    const bool glyphs = !ss.IndexUpGlyph().Empty() && !ss.IndexDownGlyph().Empty();
    const bool descending = !SortIndexes()->IsAscending(position);
    if (glyphs) {
      TBitmap& glyph = descending ? ss.IndexUpGlyph() : ss.IndexDownGlyph();
      glyph.SetTransparent(true);
      ACanvas.Draw(X - 7, Y - 7, glyph);
    } else {
      ACanvas.Brush().SetColor(ss.IndexColor());
      if (descending)
        ACanvas.Polygon({Point(X - q, Y - r), Point(X + q, Y - r), Point(X, Y + d)});
      else
        ACanvas.Polygon({Point(X - q, Y + d), Point(X + q, Y + d), Point(X, Y - r)});
    }
    const TFont saved = ACanvas.Font();
    const int oldBk = ACanvas.BkMode();
    ACanvas.SetBkMode(TRANSPARENT);
    ACanvas.Font().SetColor(clBlack);
    ACanvas.Font().SetSize(std::max(1, sc(6)));
    ACanvas.Font().SetStyle(0);
    const int shift = descending ? 0 : 1;
    TRect nr = Rect(X - q, Y - r + shift, X + q, Y + d + shift);
    DrawTextEx(ACanvas, std::to_string(position + 1), nr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    ACanvas.Font().Assign(saved);
    ACanvas.SetBkMode(oldBk);
  } else {
    const int q = sc(4), r = sc(2), d = sc(5);
    const bool glyphs = !ss.UpGlyph().Empty() && !ss.DownGlyph().Empty();
    const bool descending = ss.Direction() == sdDescending;
    if (glyphs) {
      TBitmap& glyph = descending ? ss.DownGlyph() : ss.UpGlyph();
      glyph.SetTransparent(true);
      ACanvas.Draw(X - 4, Y - 4, glyph);
    } else {
      ACanvas.Brush().SetColor(clBlack);
      if (descending)
        ACanvas.Polygon({Point(X - q, Y - r), Point(X + q, Y - r), Point(X, Y + d)});
      else
        ACanvas.Polygon({Point(X - q, Y + d), Point(X + q, Y + d), Point(X, Y - r)});
    }
  }
  ACanvas.Brush().SetColor(brush);
}

int TQvStringGrid::MirroredX(const TRect& Cell, int X, int Width) const {
  return UseRightToLeftAlignment() ? Cell.Left + Cell.Right - X - Width : X;
}

void TQvStringGrid::HighlightSearchText(const TCellPaint& P, std::string& Text) {
  TSearchFooter& sf = *SearchFooter();
  if (!sf.Visible() || !searchPanel_) return;
  TRetEdit* edit = searchPanel_->EditControl();
  if (!edit || !(edit->Focused() || sf.AlwaysHighLight())) return;
  const std::string& search = edit->Text();
  if (search.empty() || P.Row < FixedRows() || P.Row > RowCount() - FixedFooters() - 1) return;
  if (sf.SearchColumn() == -1 ? (P.Col < FixedCols() || P.Col > GetColCountWithHidden() - FixedRightCols() - 1)
                              : P.Col != sf.SearchColumn())
    return;
  const bool matchCase = searchPanel_->MatchCaseCheck() && searchPanel_->MatchCaseCheck()->Checked();
  std::string marked;
  // A text without a match stays as it is (its characters are not turned into entities).
  if (HighlightTextInHTML(Text, search, "hi", marked, sf.HighLight() == hFullCell, matchCase) > 0)
    Text = std::move(marked);
}

void TQvStringGrid::PaintCellBackground(TCellPaint& P, bool SelectionShown) {
  const TCellProperties* props = GetExistingCellProperties(P.Col, P.Row);
  TBackGround& bg = *BackGround();
  TCanvas& C = *P.Canvas;
  const bool fixedCell = P.DisplCol < FixedCols() || P.Row < FixedRows();
  const bool named = bg.Cells() == bcAll || (fixedCell ? bg.Cells() == bcFixed : bg.Cells() == bcNormal);
  const bool selected = (P.State & gdSelected) && SelectionShown;
  if (!named || selected) return;
  const int gl = GridLineWidth();
  if (!bg.Bitmap().Empty()) {
    if (props && props->BrushColor() != clNone) return;
    TBitmap& bmp = bg.Bitmap();
    const TRect cell = Rect(P.Rect.Left - (gl - 1), P.Rect.Top - (gl - 1), P.Rect.Right, P.Rect.Bottom);
    const int bw = bmp.Width(), bh = bmp.Height();
    if (bg.Display() != bdTile) {
      const TRect pic = Rect(bg.Left(), bg.Top(), bg.Left() + bw, bg.Top() + bh);
      const TRect o = Rect(std::max(pic.Left, cell.Left), std::max(pic.Top, cell.Top), std::min(pic.Right, cell.Right),
                           std::min(pic.Bottom, cell.Bottom));
      if (!o.IsEmpty()) C.CopyRect(o, bmp.Canvas(), Rect(o.Left - pic.Left, o.Top - pic.Top, o.Right - pic.Left, o.Bottom - pic.Top));
      return;
    }
    // Tiles continue across the cells from the first counted column and row.
    int ox = 0, oy = 0;
    const bool normalOnly = bg.Cells() == bcNormal;
    for (int c = normalOnly ? FixedCols() : 0; c < P.DisplCol; ++c) ox += ColWidths(c);
    for (int r = normalOnly ? FixedRows() : 0; r < P.Row; ++r) oy += RowHeights(r);
    ox %= bw;
    oy %= bh;
    for (int y = cell.Top - 1, sy = oy; y < cell.Bottom; y += bh - sy, sy = 0)
      for (int x = cell.Left - 1, sx = ox; x < cell.Right; x += bw - sx, sx = 0) {
        const int w = std::min(bw - sx, cell.Right - x), h = std::min(bh - sy, cell.Bottom - y);
        C.CopyRect(Rect(x, y, x + w, y + h), bmp.Canvas(), Rect(sx, sy, sx + w, sy + h));
      }
    return;
  }
  if (bg.Display() == bdGradientHorz || bg.Display() == bdGradientVert) {
    if (props && props->BrushColor() != clNone && P.Graphic) {
      const TCellType k = P.Graphic->CellType();
      if (k != ctCheckBox && k != ctDataCheckBox && k != ctRadio && k != ctButton && k != ctBitButton &&
          k != ctRadioButton && k != ctVirtButton)
        return;
    } else if (props && props->BrushColor() != clNone) {
      return;
    }
    const bool horz = bg.Display() == bdGradientHorz;
    TRect r = Rect(P.Rect.Left - 1, P.Rect.Top - gl, P.Rect.Right, P.Rect.Bottom + gl - 1);
    if (!(Options() & goHorzLine)) r.Bottom += 1;
    const int extent = std::max(1, horz ? Width() : Height());
    const TColor from = InterpolateColor(bg.Color(), bg.ColorTo(), 0, horz ? r.Left : r.Top, extent);
    const TColor to = InterpolateColor(bg.Color(), bg.ColorTo(), 0, horz ? r.Right : r.Bottom, extent);
    DrawGradient(C, from, to, horz, r, 128);
  }
}

void TQvStringGrid::DrawCellText(TCellPaint& P) {
  TCanvas& C = *P.Canvas;
  const double scale = GetScaleFactor();

  // 1. Selection colours.
  TColor linkColor = URLColor;
  const bool shown = ShowSelection && SelectionColor != clNone && (!AutoHideSelection || Focused());
  TMouseActions& ma = *MouseActions();
  const int listRow = ma.RowSelectPersistent() ? DisplToRealRow(P.Row) : P.Row;
  const bool rowListed = ma.DisjunctRowSelect() && listRow >= 0 && GetRowSelected(listRow);
  const bool selected = (P.State & gdSelected) ||
                        (rowListed && (Options() & goRowSelect) && P.DisplCol >= FixedCols() &&
                         P.DisplCol <= ColCount() - FixedRightCols() - 1);
  if (selected && !IsFixedCellAt(P.DisplCol, P.Row)) {
    if (shown) {
      C.Brush().SetColor(SelectionColor);
      if (SelectionTextColor != clNone && Enabled() && UseSelectionTextColor) {
        C.Font().SetColor(SelectionTextColor);
        linkColor = SelectionTextColor;
      }
    } else if (!Focused() || IsCheckKind(P.Graphic)) {
      C.Brush().SetColor(P.BrushColor);
      C.Font().SetColor(P.FontColor);
    }
  }

  // 2, 4. The text and its kind.
  std::string text;
  GetFormattedCellText(P.Col, P.Row, text);
  HighlightSearchText(P, text);
  int kind = GetCellTextKind(text, EnableHTML);
  if (kind == ctkFormula) {
    GetFormulaDisplayText(P.Col, P.Row, text);
    kind = GetCellTextKind(text, EnableHTML);
  }
  int errFrom = 0, errLen = 0;
  GetCellErrorRange(P.Col, P.Row, errFrom, errLen);
  bool password = false;
  DoIsPasswordCell(P.Col, P.Row, password);
  if (password) text.assign(text.size(), PasswordChar);

  // 8. In a disjunct selection a cell of a row (column) that is not selected shows its own
  // colours, whatever the range selection says.
  const bool normalCell = P.DisplCol >= FixedCols() && P.Row >= FixedRows();
  if (normalCell && !MouseRangeSelecting &&
      ((ma.DisjunctRowSelect() && !rowListed) ||
       (ma.DisjunctColSelect() && !(P.DisplCol < ColCount() && GetColSelected(P.DisplCol))))) {
    linkColor = URLColor;
    C.Brush().SetColor(Color());
    C.Font().SetColor(Font().Color());
    // The hook scales the height again.
    C.Font().SetHeight(static_cast<int>(std::lround(C.Font().Height() / ScaleFactor)));
    DoGetCellColor(P.DisplCol, P.Row, P.State, C.Brush(), C.Font());
    ApplyZoomStep(C.Font());
  }

  // 5. The text rectangle.
  TRect r = P.Rect;
  if (IsFixedCellAt(P.DisplCol, P.Row)) {
    r.Left += GridLineWidth();
    r.Top += GridLineWidth();
  }

  // A scrolled cell's text moves up, held within the cell.
  const TRect savedClip = C.ClipRect();
  struct ClipBack {
    TCanvas& C;
    TRect Clip;
    bool Set;
    ~ClipBack() {
      if (Set) C.SetClipRect(Clip);
    }
  } clipBack{C, savedClip, P.ScrollOffset > 0};
  if (P.ScrollOffset > 0) {
    TRect clip = P.Rect;
    if (!savedClip.IsEmpty())
      clip = Rect(std::max(clip.Left, savedClip.Left), std::max(clip.Top, savedClip.Top),
                  std::min(clip.Right, savedClip.Right), std::min(clip.Bottom, savedClip.Bottom));
    C.SetClipRect(clip);
    r.Top -= P.ScrollOffset;
  }

  // 9. The background picture or gradient, for cells without a colour of their own.
  PaintCellBackground(P, shown);

  // 6. The filter glyph at the top right, the active one while the column is filtered.
  if (P.FilterGlyph) {
    TBitmap& glyph = Filter()->HasColumnFilter(P.Col) ? FilterDropDown()->GlyphActive() : FilterDropDown()->Glyph();
    if (glyph.Empty()) {
      const int x = MirroredX(P.Rect, r.Right - 16, 16);
      DrawResourceBitmapScaled(C, FixedColor(), Rect(x, r.Top, x + 16, r.Top + 16), scale, "QSGFILT");
    } else {
      TBitmap shown24;
      shown24.Assign(glyph);
      if (shown24.PixelFormat() == TPixelFormat::pf32bit) shown24.SetPixelFormat(TPixelFormat::pf24bit);
      shown24.SetTransparent(true);
      C.Draw(MirroredX(P.Rect, r.Right - shown24.Width(), shown24.Width()), r.Top, shown24);
    }
  }

  // 10. The outline of the selection through this cell.
  if (SelectionRectangle && !IsFixedCellAt(P.DisplCol, P.Row) && !P.Fixed) {
    const TGridRect sel = Selection();
    const int left = std::min(sel.Left, sel.Right), right = std::max(sel.Left, sel.Right);
    const int top = std::min(sel.Top, sel.Bottom), bottom = std::max(sel.Top, sel.Bottom);
    const TPoint base = GetBaseCell(P.Col, P.Row);
    const int dc = RealToDisplCol(base.X), dr = base.Y;
    if (dc >= left && dc <= right && dr >= top && dr <= bottom) {
      const int pw = (Options() & (goHorzLine | goVertLine)) ? 2 : 1;
      const int gl = GridLineWidth();
      const TRect R = P.Rect;
      C.Pen().SetColor(clBlack);
      C.Pen().SetWidth(pw);
      const TPoint span = GetCellSpan(base.X, base.Y);
      const bool lastCol = dc + std::max(0, span.X) >= right, lastRow = dr + std::max(0, span.Y) >= bottom;
      const int xl = R.Left - gl + (pw == 2 ? 1 : 0), xr = R.Right - 1;
      const int yt = R.Top - gl + (pw == 2 ? 1 : 0), yb = R.Bottom - (pw == 1 ? 1 : 0);
      const int hx0 = dc == left ? xl : R.Left - 1, hx1 = lastCol ? xr : R.Right + 1;
      if (dc == left) {
        C.MoveTo(xl, yt);
        C.LineTo(xl, yb);
      }
      if (lastCol) {
        C.MoveTo(xr, yt);
        C.LineTo(xr, yb);
      }
      if (dr == top) {
        C.MoveTo(hx0, yt);
        C.LineTo(hx1, yt);
      }
      if (lastRow) {
        C.MoveTo(hx0, yb);
        C.LineTo(hx1, yb);
      }
      if (SelectionResizer && lastCol && lastRow) {
        const int q = static_cast<int>(std::lround(4 * scale));
        C.Brush().SetColor(clBlack);
        C.FillRect(Rect(R.Right - q, R.Bottom - q, R.Right, R.Bottom));
        C.Brush().SetColor(P.BrushColor);
      }
      C.Pen().SetWidth(1);
    }
  }

  // 11. Placement.
  if (!P.TextFlag) return;
  r.Left += kTextOffset.X;
  r.Right -= kTextOffset.X;
  r.Top += kTextOffset.Y;
  if (P.Graphic) P.LineHeight = C.TextHeight("hg");
  const int W = P.GraphicWidth, H = P.GraphicHeight;
  if (P.Graphic) {
    if (P.GraphicHAlign == haBeforeText) r.Left += W;
    if (P.GraphicHAlign == haAfterText) r.Right -= W;
    if (P.GraphicVAlign == vaAboveText) r.Top += H;
    if (P.GraphicVAlign == vaUnderText) r.Bottom -= H;
  }
  std::string placeholder;
  TFilterEdit& fe = *FilterEdit();
  const bool filterCell = HasFilterEdit(P.Col, P.Row);
  if (filterCell) {
    // The column's filter type: its glyph, and its name while nothing is typed.
    const TFilterType type = Filter()->GetColumnFilterType(P.Col);
    if (sortIndicatorGlyphs_) sortIndicatorGlyphs_->Draw(C, MirroredX(P.Rect, r.Left, 16), r.Top + 1, type);
    r.Left += static_cast<int>(std::lround(18 * scale));
    if (type < fe.TypeNames().Count()) placeholder = fe.TypeNames().Strings(type);
  }

  const bool sortCell = IsSortIndicatorCell(P.Col, P.Row);
  // 7. A merged cell reaching down over the sort row of the sort column leaves room for the mark.
  {
    TSortSettings& ss = *SortSettings();
    const TPoint span = GetCellSpan(P.Col, P.Row);
    if (ss.Show() && ss.Column() == P.Col && span.Y > 0 && P.Row <= ss.Row() && ss.Row() <= P.Row + span.Y)
      r.Right -= 12;
  }
  auto sortY = [&](const TRect& tr) {
    return P.VAlign == vtaTop ? tr.Top + 8 : P.VAlign == vtaBottom ? tr.Bottom - 8 : (tr.Top + tr.Bottom) / 2;
  };
  if (kind == ctkHtml) {
    if (P.FilterGlyph) r.Right -= 18;
    r.Left -= 1;
    if (sortCell) r.Right -= 10;
    TGridHTMLState state;
    if (HoverAnchor.Col == P.Col && HoverAnchor.Row == P.Row) state.HoverAnchor = HoverAnchor.Index;
    state.BlinkOn = BlinkOn();
    state.HoverStyle = URLUnderlineOnHover;
    state.ControlDown = CellControlDown && CellControlDownCell.X == P.Col && CellControlDownCell.Y == P.Row;
    if (state.ControlDown) state.ControlDownId = CellControlDownId;
    state.PictureCache = htmlPictureCache_.get();
    // Highlighted text (<HI>, search hits) takes this grid's highlight colours.
    SetHTMLHighlightColors(HighlightColor, HighlightTextColor);
    const int w = DrawGridHTML(C, text, r, linkColor, !EnhTextSize, false, Handle(), scale, nullptr, gridImages_,
                               pictureContainer_, &state);
    P.TextWidth = w + 2;
    if (sortCell && SortIndicatorShown(P.Col)) DrawSortIndicator(C, P.Col, sortY(r), MirroredX(P.Rect, r.Right + 2, 0));
    return;
  }
  if (kind == ctkRichText) {
    if (!((P.State & gdSelected) && !(P.State & gdFocused) && SelectionColor == clNone)) {
      C.Pen().SetColor(C.Brush().Color());
      C.FillRect(r);
    }
    C.Brush().SetStyle(TBrushStyle::bsClear);
    DrawRichTextCell(P.Col, P.Row, r, C, P.State);
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    return;
  }
  if (kind == ctkWide) {
    const std::u16string wide = DecodeWideCellText(text);
    if (sortCell) r.Right -= 10;
    unsigned flags = kVAlignFlags[P.VAlign] | kHAlignFlags[P.HAlign];
    flags |= (P.WordWrap || Multilinecells) ? (DT_END_ELLIPSIS | DT_NOPREFIX | DT_WORDBREAK)
                                            : (DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE);
    C.Brush().SetStyle(TBrushStyle::bsClear);
    DrawTextExW(C, wide, r, flags);
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    if (sortCell && SortIndicatorShown(P.Col)) DrawSortIndicator(C, P.Col, sortY(r), MirroredX(P.Rect, r.Right + 3, 0));
    return;
  }

  // 15. Plain, link and formula texts; centred text in the sort row leaves room for the mark.
  if (sortCell && P.HAlign == taCenter) r.Left += 10;
  const TRect textRect = r;
  const bool link = URLShow && IsUrl(text);
  const TFontStyles style = C.Font().Style();
  if (link) {
    if (!URLFull) StripUrlScheme(text);
    if (URLUnderline) C.Font().SetStyle(style | fsUnderline);
    C.Font().SetColor(linkColor);
  }
  std::string shownText;
  unsigned flags = GridTextFlags(text, P.HAlign, P.VAlign, P.WordWrap, Multilinecells, EnhTextSize, shownText);
  LastTextVAlignFlags = kVAlignFlags[P.VAlign];
  const int oldBk = C.BkMode();
  C.SetBkMode(TRANSPARENT);
  if (P.FilterGlyph) r.Right -= 16;
  // Right to left: the text reads from the right, its alignment and its room mirrored.
  if (UseRightToLeftAlignment()) {
    flags |= DT_RTLREADING;
    if (flags & DT_RIGHT) flags &= ~DT_RIGHT;
    else if (!(flags & DT_CENTER)) flags |= DT_RIGHT;
    const int left = MirroredX(P.Rect, r.Left, r.Width());
    r = Rect(left, r.Top, left + r.Width(), r.Bottom);
  }
  if (P.Graphic && !shownText.empty()) {
    TRect m = r;
    DrawTextEx(C, shownText, m, flags | DT_CALCRECT);
    P.TextWidth = m.Width() + 2;
  }
  const std::vector<std::string> lines = SplitLines(shownText);
  if (Multilinecells && lines.size() > 1) {
    TRect m = r;
    DrawTextEx(C, "gh", m, DT_CALCRECT | DT_SINGLELINE);
    const int lh = m.Height();
    const int total = lh * static_cast<int>(lines.size());
    TRect lr = r;
    if (flags & DT_VCENTER) lr.Top = r.Top + (r.Height() - total) / 2;
    else if (flags & DT_BOTTOM) lr.Top = r.Bottom - total;
    const unsigned lineFlags = flags & ~(DT_VCENTER | DT_BOTTOM);
    for (const std::string& line : lines) {
      TRect one = lr;
      const int h = DrawTextEx(C, line.empty() ? std::string() : line, one, lineFlags);
      lr.Top += h > 0 ? h : lh;
    }
  } else {
    std::string out = shownText;
    const TFontStyles before = C.Font().Style();
    const TColor beforeColor = C.Font().Color();
    if (out.empty() && !placeholder.empty()) {
      out = placeholder;
      C.Font().SetStyle(fsItalic);
      C.Font().SetColor(static_cast<TColor>(0x808080));
    } else if (filterCell) {
      C.Font().SetStyle(0);
      C.Font().SetColor(clBlack);
    }
    if ((flags & DT_SINGLELINE) && out.size() > kSingleLineLimit) out.resize(kSingleLineLimit);
    if ((C.Font().Style() & fsItalic) && (flags & DT_RIGHT)) out += ' ';
    if ((flags & DT_END_ELLIPSIS) && !(flags & (DT_RIGHT | DT_CENTER)) &&
        out.find_first_not_of(' ') != std::string::npos && C.TextWidth(out) > r.Width())
      out += "     ";
    DrawTextEx(C, out, r, flags);
    C.Font().SetStyle(before);
    C.Font().SetColor(beforeColor);
    // 7. The marked error span, underlined in red.
    if (errLen > 0 && P.Graphic && (P.Graphic->CellType() == ctEmpty || P.Graphic->CellType() == ctValue))
      DrawErrorUnderline(this, C, out, errLen, errFrom, C.TextHeight("hg"), r);
  }
  C.SetBkMode(oldBk);
  if (sortCell && SortIndicatorShown(P.Col)) {
    const int reserved = P.Graphic && P.GraphicHAlign == haLeft ? P.GraphicWidth : 0;
    const int w = std::max(0, std::min(textRect.Width() - reserved - 16, C.TextWidth(shownText)));
    const int x = P.HAlign == taLeftJustify    ? textRect.Left + w + reserved + 10
                  : P.HAlign == taRightJustify ? textRect.Right - w - 10
                                               : textRect.Left + 8;
    DrawSortIndicator(C, P.Col, sortY(P.Rect), MirroredX(P.Rect, x, 0));
  }
  if (link && URLUnderline) C.Font().SetStyle(style);
}
