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
// Both tables are indexed by the ordinal of the alignment enum, so the entries must stay in
// enumerator order: left, right, centre here, and top, centre, bottom below. A reordered enum
// would still compile and align the text wrongly.
constexpr unsigned kHAlignFlags[3] = {DT_LEFT, DT_RIGHT, DT_CENTER};
constexpr unsigned kVAlignFlags[3] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
// Applied by PlainLine to single-line text only; wrapped text is passed on at full length.
constexpr std::size_t kSingleLineLimit = 4096;

// A cell without a graphic counts as no check kind. ChooseSelectionColors uses this to give a
// check box cell its own colours back when the selection is not shown, even while the grid has the
// focus.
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
  // Starting with one entry means the result is never empty: an empty text gives one empty line,
  // and "a\n" gives "a" and an empty line. Callers rely on this when they test for a size above 1.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == '\r' || c == '\n') {
      // CR LF is one break, so the LF is skipped here; otherwise "a\r\nb" would give three lines
      // instead of two. LF CR still counts as two breaks.
      if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}
}  // namespace

// Draws or, with MeasureOnly, just measures mini-HTML through DrawHTMLMarkup, and returns the
// width. Height may be null when the caller does not need it. The anchor, control and hover
// results the markup engine hands back are dropped here, so a caller that needs them has to call
// the engine itself.
int DrawGridHTML(TCanvas& Canvas, const std::string& Text, const TRect& R, TColor LinkColor, bool WordWrap,
                 bool MeasureOnly, HWND Window, double Scale, int* Height, TCustomImageList* Images,
                 TPictureContainer* Container, const TGridHTMLState* State) {
  // A null State falls back to one shared default, which is const and so the same for every call.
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

// Chooses the DrawText flags and puts the text to draw in Shown. With neither wrapping nor
// multi-line cells, "a\r\nb" is cut to "a" and drawn as a single line. With multi-line cells on,
// the text keeps its breaks even though DT_SINGLELINE is set below, because Plain then hands it to
// PlainLines, which draws each line by itself.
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
  // Wrapped text gets its ellipsis here, as the branch above handles unwrapped text only.
  // Multi-line cells get none when they wrap.
  if (WordWrap && !MultiLineCells && EnhTextSize) flags |= DT_END_ELLIPSIS;
  flags |= DT_EXPANDTABS | DT_NOPREFIX | kHAlignFlags[HAlign] | kVAlignFlags[VAlign];
  // DT_SINGLELINE is also what makes DT_VCENTER and DT_BOTTOM work, since DrawText ignores both
  // for text that may run over several lines.
  flags |= WordWrap ? (DT_WORDBREAK | DT_EDITCONTROL) : DT_SINGLELINE;
  return flags;
}

// Without an editing object the blink phase counts as off.
bool TQvStringGrid::BlinkOn() const { return editing_ && editing_->BlinkPhase(); }

// The mark belongs to the sort row alone, and only if the grid has a fixed row. A column within
// the fixed ones needs the FixedCols setting as well. The column qualifies as the current sort
// column or as a member of the sort index list. ARealCol is a real column, so it is converted
// before it is compared with FixedCols.
bool TQvStringGrid::IsSortIndicatorCell(int ARealCol, int ARow) {
  TSortSettings& ss = *SortSettings();
  if (!ss.Show() || ARow != ss.Row() || FixedRows() < 1) return false;
  if (RealToDisplCol(ARealCol) < FixedCols() && !ss.FixedCols()) return false;
  return ss.Column() == ARealCol || SortIndexes()->FindIndex(ARealCol) >= 0;
}

// The first sort column, and a column not in the index list (position -1), may show the mark at
// all times. Columns from the second position on show it only when the numbered marks are on. This
// is asked in addition to IsSortIndicatorCell, which has already reserved the room.
bool TQvStringGrid::SortIndicatorShown(int ARealCol) {
  const int position = SortIndexes()->FindIndex(ARealCol);
  return position < 1 || SortSettings()->IndexShow();
}

// Draws the mark around the centre point; note that Y comes before X in the parameters. With
// IndexShow the mark is larger and carries the column's place in the sort order, and a column
// missing from the index list gets no mark. Otherwise a small triangle shows the single sort
// direction.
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
    // At scale 1 the triangle is 14 wide and 13 high: for a descending column its flat side lies 4
    // above the centre and its tip 9 below it.
    const int q = sc(7), r = sc(4), d = sc(9);
    // Glyphs replace the triangle only if both are set, so one direction can't show a bitmap and
    // the other a drawn shape.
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
    // The canvas font is shared with the cell's text, so it is saved whole and put back after the
    // number is drawn.
    const TFont saved = ACanvas.Font();
    const int oldBk = ACanvas.BkMode();
    ACanvas.SetBkMode(TRANSPARENT);
    ACanvas.Font().SetColor(clBlack);
    ACanvas.Font().SetSize(std::max(1, sc(6)));
    ACanvas.Font().SetStyle(0);
    // An upward triangle is wide at the bottom, so its number sits one pixel lower.
    const int shift = descending ? 0 : 1;
    TRect nr = Rect(X - q, Y - r + shift, X + q, Y + d + shift);
    // Positions count from 0 and the number shown from 1, so the main sort column reads "1".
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

// Mirrors an item of the given width within the cell when the grid runs right to left. In a cell
// from 100 to 200, a 16 wide glyph at 184 moves to 100 + 200 - 184 - 16 = 100. A width of 0
// mirrors a point, as the centre of the sort mark needs. X must still be the left-to-right
// position, or it is mirrored twice.
int TQvStringGrid::MirroredX(const TRect& Cell, int X, int Width) const {
  return UseRightToLeftAlignment() ? Cell.Left + Cell.Right - X - Width : X;
}

// Wraps the search hits in "hi" tags, in place. It works only while the search panel shows, its
// edit has the focus or AlwaysHighLight is set, and the search text is not empty. Fixed rows and
// footer rows are left out. A SearchColumn of -1 stands for all columns between the fixed ones at
// the left and right; any other value limits the hits to that column.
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

// Paints the grid-wide background, a bitmap or a gradient, into this cell's part of it, so
// neighbouring cells join into one picture. It applies only to the cells the Cells setting names,
// and skips a selected cell whose selection is shown, which would otherwise lose its selection
// colour. A bitmap takes precedence over a gradient.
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
    // With a bitmap, a cell with a brush colour of its own keeps it, whatever graphic it holds;
    // the gradient branch below is less strict.
    if (props && props->BrushColor() != clNone) return;
    TBitmap& bmp = bg.Bitmap();
    const TRect cell = Rect(P.Rect.Left - (gl - 1), P.Rect.Top - (gl - 1), P.Rect.Right, P.Rect.Bottom);
    const int bw = bmp.Width(), bh = bmp.Height();
    if (bg.Display() != bdTile) {
      // The picture lies once at a fixed place in the grid, and each cell copies only its overlap.
      // With a 100 by 100 picture at 50,50 and a cell from 120 to 200 across, the strip from 120
      // to 150 is painted from source columns 70 to 100.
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
    // The offset within the tile at which this cell begins. With columns 100 wide in total before
    // it and a 32 wide bitmap, 100 % 32 = 4, so the first piece is the tile's last 28 pixels and
    // whole tiles follow. The bitmap's width and height must not be 0 here.
    ox %= bw;
    oy %= bh;
    // Each step advances by the part of the tile just used, then sets the source offset to 0, in
    // that order. Only the first piece of a row or column starts inside the tile.
    for (int y = cell.Top - 1, sy = oy; y < cell.Bottom; y += bh - sy, sy = 0)
      for (int x = cell.Left - 1, sx = ox; x < cell.Right; x += bw - sx, sx = 0) {
        const int w = std::min(bw - sx, cell.Right - x), h = std::min(bh - sy, cell.Bottom - y);
        C.CopyRect(Rect(x, y, x + w, y + h), bmp.Canvas(), Rect(sx, sy, sx + w, sy + h));
      }
    return;
  }
  if (bg.Display() == bdGradientHorz || bg.Display() == bdGradientVert) {
    // A cell with its own brush colour is skipped, unless its graphic is one of the check, radio
    // or button kinds listed here; those still get the gradient.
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
    // The gradient spans the whole control, and the cell takes its slice. In a grid 400 wide, a
    // cell whose rectangle runs from 100 to 200 starts a quarter of the way between the colours
    // and ends halfway. The lower bound of 1 keeps the extent from being 0 in a collapsed control.
    const int extent = std::max(1, horz ? Width() : Height());
    const TColor from = InterpolateColor(bg.Color(), bg.ColorTo(), 0, horz ? r.Left : r.Top, extent);
    const TColor to = InterpolateColor(bg.Color(), bg.ColorTo(), 0, horz ? r.Right : r.Bottom, extent);
    DrawGradient(C, from, to, horz, r, 128);
  }
}

// One cell's text on its way to the canvas: its colours, the text and its kind, its rectangle,
// the cell's marks (filter glyph, selection outline), then the text by kind.
struct TQvStringGrid::TTextPaint {
  // The grid, the cell's state and the canvas are borrowed by reference, so the object must not
  // outlive the DrawCellText call that creates it.
  TQvStringGrid& G;
  TCellPaint& P;
  TCanvas& C;
  const double scale;
  TMouseActions& ma;
  TColor linkColor = clNone;
  bool shown = false;      // the selection is shown
  bool rowListed = false;  // the row is in the disjunct row selection
  std::string text;
  int kind = ctkPlain;
  int errFrom = 0, errLen = 0;
  TRect r{};  // the text's rectangle
  std::string placeholder;
  // Set by PlaceWithinMargins together with sortCell and the placeholder; the drawing methods read
  // all three, so it has to run before them.
  bool filterCell = false;
  bool sortCell = false;
  // A scrolled cell's clip, given back when the cell is done.
  TRect savedClip{};
  bool clipSet = false;

  TTextPaint(TQvStringGrid& AGrid, TCellPaint& AP)
      : G(AGrid), P(AP), C(*AP.Canvas), scale(AGrid.GetScaleFactor()), ma(*AGrid.MouseActions()),
        linkColor(AGrid.URLColor) {}
  ~TTextPaint() {
    if (clipSet) C.SetClipRect(savedClip);
  }
  // A copy would put the saved clip back a second time, when its own life ends.
  TTextPaint(const TTextPaint&) = delete;
  TTextPaint& operator=(const TTextPaint&) = delete;

  void ChooseSelectionColors();
  void ReadText();
  void DisjunctSelectionColors();
  void PlaceTextRect();
  void PaintFilterGlyph();
  void PaintSelectionOutline();
  void PlaceWithinMargins();
  // The height of the sort mark's centre: 8 pixels in from the top or bottom edge, or the middle,
  // following the cell's vertical alignment.
  int SortY(const TRect& Where) const {
    return P.VAlign == vtaTop ? Where.Top + 8 : P.VAlign == vtaBottom ? Where.Bottom - 8 : (Where.Top + Where.Bottom) / 2;
  }
  void Html();
  void RichText();
  void Wide();
  void Plain();
  void PlainLines(const std::string& Shown, unsigned Flags);
  void PlainLine(const std::string& Shown, unsigned Flags);
  void PlainSortIndicator(const TRect& TextRect, const std::string& Shown);
};

// 1. Selection colours.
void TQvStringGrid::TTextPaint::ChooseSelectionColors() {
  // shown and rowListed are set before the early return below, because later steps read them for
  // unselected cells too: DrawCellText passes shown to PaintCellBackground, and
  // DisjunctSelectionColors tests rowListed.
  shown = G.ShowSelection() && G.SelectionColor != clNone && (!G.AutoHideSelection || G.Focused());
  const int listRow = ma.RowSelectPersistent() ? G.DisplToRealRow(P.Row) : P.Row;
  rowListed = ma.DisjunctRowSelect() && listRow >= 0 && G.GetRowSelected(listRow);
  // With row selection on, a row in the disjunct list counts as selected even where the range
  // selection does not reach, but only between the fixed columns at the left and right.
  const bool selected = (P.State & gdSelected) ||
                        (rowListed && (G.Options() & goRowSelect) && P.DisplCol >= G.FixedCols() &&
                         P.DisplCol <= G.ColCount() - G.FixedRightCols() - 1);
  if (!selected || G.IsFixedCellAt(P.DisplCol, P.Row)) return;
  if (shown) {
    C.Brush().SetColor(G.SelectionColor);
    if (G.SelectionTextColor != clNone && G.Enabled() && G.UseSelectionTextColor) {
      C.Font().SetColor(G.SelectionTextColor);
      // Links take the selection's text colour too, as Plain and Html would otherwise draw them in
      // the URL colour on the selection's background.
      linkColor = G.SelectionTextColor;
    }
  } else if (!G.Focused() || IsCheckKind(P.Graphic)) {
    C.Brush().SetColor(P.BrushColor);
    C.Font().SetColor(P.FontColor);
  }
}

// 2, 4. The text and its kind.
void TQvStringGrid::TTextPaint::ReadText() {
  G.GetFormattedCellText(P.Col, P.Row, text);
  // Runs before the kind is determined, so that the kind is judged from the text with its
  // highlight tags.
  G.HighlightSearchText(P, text);
  kind = GetCellTextKind(text, G.EnableHTML);
  if (kind == ctkFormula) {
    // The formula's display text can be of another kind than the formula itself, so the kind is
    // determined again.
    G.GetFormulaDisplayText(P.Col, P.Row, text);
    kind = GetCellTextKind(text, G.EnableHTML);
  }
  G.GetCellErrorRange(P.Col, P.Row, errFrom, errLen);
  bool password = false;
  G.DoIsPasswordCell(P.Col, P.Row, password);
  // Masking comes last, after the kind is settled, so the mask characters play no part in that
  // choice. The mask is as long as the stored text in bytes: "abc" gives three password
  // characters.
  if (password) text.assign(text.size(), G.PasswordChar);
}

// 8. In a disjunct selection a cell of a row (column) that is not selected shows its own
// colours, whatever the range selection says.
void TQvStringGrid::TTextPaint::DisjunctSelectionColors() {
  const bool normalCell = P.DisplCol >= G.FixedCols() && P.Row >= G.FixedRows();
  if (!normalCell || G.MouseRangeSelecting) return;
  // With both row and column selection on, the cell keeps its selection colours only if its row
  // and its column are both selected; failing either one resets it. While the mouse is dragging
  // out a range, the reset is skipped altogether.
  if (!((ma.DisjunctRowSelect() && !rowListed) ||
        (ma.DisjunctColSelect() && !(P.DisplCol < G.ColCount() && G.GetColSelected(P.DisplCol)))))
    return;
  linkColor = G.URLColor;
  C.Brush().SetColor(G.Color());
  C.Font().SetColor(G.Font().Color());
  // The hook scales the height again.
  C.Font().SetHeight(static_cast<int>(std::lround(C.Font().Height() / G.ScaleFactor)));
  G.DoGetCellColor(P.DisplCol, P.Row, P.State, C.Brush(), C.Font());
  G.ApplyZoomStep(C.Font());
}

// 5. The text rectangle; a scrolled cell's text moves up, held within the cell.
void TQvStringGrid::TTextPaint::PlaceTextRect() {
  r = P.Rect;
  // Fixed cells start their text further in by the grid line's width.
  if (G.IsFixedCellAt(P.DisplCol, P.Row)) {
    r.Left += G.GridLineWidth();
    r.Top += G.GridLineWidth();
  }
  savedClip = C.ClipRect();
  if (P.ScrollOffset <= 0) return;
  clipSet = true;
  TRect clip = P.Rect;
  // An empty saved clip is taken as no clip at all. Intersecting with it would leave nothing
  // visible, so the cell's rectangle is then used alone.
  if (!savedClip.IsEmpty())
    clip = Rect(std::max(clip.Left, savedClip.Left), std::max(clip.Top, savedClip.Top),
                std::min(clip.Right, savedClip.Right), std::min(clip.Bottom, savedClip.Bottom));
  C.SetClipRect(clip);
  // Only the top moves, so the rectangle grows upwards by the scroll offset while its bottom
  // stays. The clip set above cuts off what now lies above the cell.
  r.Top -= P.ScrollOffset;
}

// 6. The filter glyph at the top right, the active one while the column is filtered.
void TQvStringGrid::TTextPaint::PaintFilterGlyph() {
  if (!P.FilterGlyph) return;
  TBitmap& glyph =
      G.Filter()->HasColumnFilter(P.Col) ? G.FilterDropDown()->GlyphActive() : G.FilterDropDown()->Glyph();
  if (glyph.Empty()) {
    // The glyph is placed from r as PlaceTextRect left it, before the margins are taken off, so it
    // sits right in the corner. The type methods make room for it later.
    const int x = G.MirroredX(P.Rect, r.Right - 16, 16);
    DrawResourceBitmapScaled(C, G.FixedColor(), Rect(x, r.Top, x + 16, r.Top + 16), scale, "QSGFILT");
    return;
  }
  TBitmap shown24;
  // The change of pixel format and the transparency are made on a local bitmap, so the glyph held
  // by the drop-down settings is left as it is.
  shown24.Assign(glyph);
  if (shown24.PixelFormat() == TPixelFormat::pf32bit) shown24.SetPixelFormat(TPixelFormat::pf24bit);
  shown24.SetTransparent(true);
  C.Draw(G.MirroredX(P.Rect, r.Right - shown24.Width(), shown24.Width()), r.Top, shown24);
}

// 10. The outline of the selection through this cell.
void TQvStringGrid::TTextPaint::PaintSelectionOutline() {
  // Each cell draws only the parts of the outline that run along its own edges, and the cells
  // together form the frame. For a selection of columns 2 to 4, a cell in column 3 draws no
  // vertical line, and horizontal ones only in the first and last selected rows.
  if (!G.SelectionRectangle || G.IsFixedCellAt(P.DisplCol, P.Row) || P.Fixed) return;
  const TGridRect sel = G.Selection();
  // The selection can be stored with its ends in either order, so they are sorted before the
  // comparisons.
  const int left = std::min(sel.Left, sel.Right), right = std::max(sel.Left, sel.Right);
  const int top = std::min(sel.Top, sel.Bottom), bottom = std::max(sel.Top, sel.Bottom);
  // A merged cell is judged by its base cell. Its row and column spans then decide whether it
  // reaches the selection's last row or column.
  const TPoint base = G.GetBaseCell(P.Col, P.Row);
  const int dc = G.RealToDisplCol(base.X), dr = base.Y;
  if (dc < left || dc > right || dr < top || dr > bottom) return;
  const int pw = (G.Options() & (goHorzLine | goVertLine)) ? 2 : 1;
  const int gl = G.GridLineWidth();
  const TRect R = P.Rect;
  C.Pen().SetColor(clBlack);
  C.Pen().SetWidth(pw);
  const TPoint span = G.GetCellSpan(base.X, base.Y);
  const bool lastCol = dc + G.ShownSpanX(base.X, base.Y) >= right, lastRow = dr + std::max(0, span.Y) >= bottom;
  const int xl = R.Left - gl + (pw == 2 ? 1 : 0), xr = R.Right - 1;
  const int yt = R.Top - gl + (pw == 2 ? 1 : 0), yb = R.Bottom - (pw == 1 ? 1 : 0);
  // Where the outline goes on into the next cell, the horizontal line runs one pixel past this
  // one, so that the pieces join without a gap.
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
  if (G.SelectionResizer && lastCol && lastRow) {
    const int q = static_cast<int>(std::lround(4 * scale));
    C.Brush().SetColor(clBlack);
    C.FillRect(Rect(R.Right - q, R.Bottom - q, R.Right, R.Bottom));
    C.Brush().SetColor(P.BrushColor);
  }
  C.Pen().SetWidth(1);
}

// 11. Placement: the margins, the graphic's room, the filter row's type glyph and the sort mark's
// room.
void TQvStringGrid::TTextPaint::PlaceWithinMargins() {
  // Takes the room away step by step, in the order left to right. A cell from 0 to 100 first
  // becomes 2 to 98; a 16 wide graphic before the text makes that 18 to 98, and a filter type
  // glyph at scale 1 makes it 36 to 98. The bottom gets no margin.
  r.Left += kTextOffset.X;
  r.Right -= kTextOffset.X;
  r.Top += kTextOffset.Y;
  if (P.Graphic) {
    P.LineHeight = C.TextHeight("hg");
    if (P.GraphicHAlign == haBeforeText) r.Left += P.GraphicWidth;
    if (P.GraphicHAlign == haAfterText) r.Right -= P.GraphicWidth;
    if (P.GraphicVAlign == vaAboveText) r.Top += P.GraphicHeight;
    if (P.GraphicVAlign == vaUnderText) r.Bottom -= P.GraphicHeight;
  }
  filterCell = G.HasFilterEdit(P.Col, P.Row);
  if (filterCell) {
    // The column's filter type: its glyph, and its name while nothing is typed.
    TFilterEdit& fe = *G.FilterEdit();
    const TFilterType type = G.Filter()->GetColumnFilterType(P.Col);
    // Drawn before r.Left moves, so the glyph fills the room that the next line takes from the
    // text.
    if (G.sortIndicatorGlyphs_) G.sortIndicatorGlyphs_->Draw(C, G.MirroredX(P.Rect, r.Left, 16), r.Top + 1, type);
    r.Left += static_cast<int>(std::lround(18 * scale));
    // A type beyond the list of names leaves the placeholder empty, and PlainLine then shows
    // nothing in an empty filter cell.
    if (type < fe.TypeNames().Count()) placeholder = fe.TypeNames().Strings(type);
  }
  sortCell = G.IsSortIndicatorCell(P.Col, P.Row);
  // 7. A merged cell reaching down over the sort row of the sort column leaves room for the mark.
  TSortSettings& ss = *G.SortSettings();
  const TPoint span = G.GetCellSpan(P.Col, P.Row);
  if (ss.Show() && ss.Column() == P.Col && span.Y > 0 && P.Row <= ss.Row() && ss.Row() <= P.Row + span.Y)
    r.Right -= 12;
}

void TQvStringGrid::TTextPaint::Html() {
  if (P.FilterGlyph) r.Right -= 18;
  r.Left -= 1;
  // Reserves the sort mark's room before drawing, so the text can't run under it; the mark is then
  // centred 2 pixels right of the narrowed rectangle.
  if (sortCell) r.Right -= 10;
  TGridHTMLState state;
  // The hover and control-down states are kept once for the grid, so they are passed on only for
  // the one cell they belong to. The others keep the defaults.
  if (G.HoverAnchor.Col == P.Col && G.HoverAnchor.Row == P.Row) state.HoverAnchor = G.HoverAnchor.Index;
  state.BlinkOn = G.BlinkOn();
  state.HoverStyle = G.URLUnderlineOnHover;
  state.ControlDown = G.CellControlDown && G.CellControlDownCell.X == P.Col && G.CellControlDownCell.Y == P.Row;
  if (state.ControlDown) state.ControlDownId = G.CellControlDownId;
  state.PictureCache = G.htmlPictureCache_.get();
  // Highlighted text (<HI>, search hits) takes this grid's highlight colours.
  SetHTMLHighlightColors(G.HighlightColor, G.HighlightTextColor);
  const int w = DrawGridHTML(C, text, r, linkColor, !G.EnhTextSize, false, G.Handle(), scale, nullptr, G.gridImages_,
                             G.pictureContainer_, &state);
  P.TextWidth = w + 2;
  if (sortCell && G.SortIndicatorShown(P.Col))
    G.DrawSortIndicator(C, P.Col, SortY(r), G.MirroredX(P.Rect, r.Right + 2, 0));
}

void TQvStringGrid::TTextPaint::RichText() {
  // The background is left unfilled for a selected cell without the focus when the grid has no
  // selection colour.
  if (!((P.State & gdSelected) && !(P.State & gdFocused) && G.SelectionColor == clNone)) {
    C.Pen().SetColor(C.Brush().Color());
    C.FillRect(r);
  }
  // A clear brush keeps the rich text from painting over the background already there; the solid
  // style is restored for the steps and cells that follow.
  C.Brush().SetStyle(TBrushStyle::bsClear);
  G.DrawRichTextCell(P.Col, P.Row, r, C, P.State);
  C.Brush().SetStyle(TBrushStyle::bsSolid);
}

void TQvStringGrid::TTextPaint::Wide() {
  const std::u16string wide = DecodeWideCellText(text);
  if (sortCell) r.Right -= 10;
  unsigned flags = kVAlignFlags[P.VAlign] | kHAlignFlags[P.HAlign];
  flags |= (P.WordWrap || G.Multilinecells) ? (DT_END_ELLIPSIS | DT_NOPREFIX | DT_WORDBREAK)
                                            : (DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE);
  C.Brush().SetStyle(TBrushStyle::bsClear);
  DrawTextExW(C, wide, r, flags);
  C.Brush().SetStyle(TBrushStyle::bsSolid);
  if (sortCell && G.SortIndicatorShown(P.Col))
    G.DrawSortIndicator(C, P.Col, SortY(r), G.MirroredX(P.Rect, r.Right + 3, 0));
}

// 15. Plain, link and formula texts; centred text in the sort row leaves room for the mark.
void TQvStringGrid::TTextPaint::Plain() {
  if (sortCell && P.HAlign == taCenter) r.Left += 10;
  // Kept before the filter glyph's room and the mirroring change r. PlainSortIndicator mirrors its
  // own result, so it needs the left-to-right rectangle.
  const TRect textRect = r;
  const bool link = G.URLShow && IsUrl(text);
  const TFontStyles style = C.Font().Style();
  if (link) {
    if (!G.URLFull) StripUrlScheme(text);
    if (G.URLUnderline) C.Font().SetStyle(style | fsUnderline);
    C.Font().SetColor(linkColor);
  }
  std::string shownText;
  unsigned flags = GridTextFlags(text, P.HAlign, P.VAlign, P.WordWrap, G.Multilinecells, G.EnhTextSize, shownText);
  G.LastTextVAlignFlags = kVAlignFlags[P.VAlign];
  const int oldBk = C.BkMode();
  C.SetBkMode(TRANSPARENT);
  if (P.FilterGlyph) r.Right -= 16;
  // Right to left: the text reads from the right, its alignment and its room mirrored.
  if (G.UseRightToLeftAlignment()) {
    flags |= DT_RTLREADING;
    // Left alignment has no bit of its own (DT_LEFT is 0), so it shows as neither right nor
    // centre. Right turns into left by dropping its bit, left gains DT_RIGHT, and centre stays.
    if (flags & DT_RIGHT) flags &= ~DT_RIGHT;
    else if (!(flags & DT_CENTER)) flags |= DT_RIGHT;
    const int left = G.MirroredX(P.Rect, r.Left, r.Width());
    r = Rect(left, r.Top, left + r.Width(), r.Bottom);
  }
  if (P.Graphic && !shownText.empty()) {
    TRect m = r;
    // Measures on a copy, since DT_CALCRECT rewrites the rectangle. The width is handed back only
    // for a cell that has both a graphic and text.
    DrawTextEx(C, shownText, m, flags | DT_CALCRECT);
    P.TextWidth = m.Width() + 2;
  }
  if (G.Multilinecells && SplitLines(shownText).size() > 1) PlainLines(shownText, flags);
  else PlainLine(shownText, flags);
  C.SetBkMode(oldBk);
  PlainSortIndicator(textRect, shownText);
  if (link && G.URLUnderline) C.Font().SetStyle(style);
}

// A multi-line cell's lines, one below the other, the block placed as the text's alignment says.
void TQvStringGrid::TTextPaint::PlainLines(const std::string& shownText, unsigned flags) {
  const std::vector<std::string> lines = SplitLines(shownText);
  TRect m = r;
  DrawTextEx(C, "gh", m, DT_CALCRECT | DT_SINGLELINE);
  const int lh = m.Height();
  const int total = lh * static_cast<int>(lines.size());
  TRect lr = r;
  // Three lines of 16 are 48 high; centred in a height of 60 they start 6 below the top. A block
  // taller than the cell gives a negative offset and starts above it.
  if (flags & DT_VCENTER) lr.Top = r.Top + (r.Height() - total) / 2;
  else if (flags & DT_BOTTOM) lr.Top = r.Bottom - total;
  // The block is already placed, so the vertical flags are dropped; otherwise each line would
  // align itself within the rest of the cell.
  const unsigned lineFlags = flags & ~(DT_VCENTER | DT_BOTTOM);
  for (const std::string& line : lines) {
    TRect one = lr;
    const int h = DrawTextEx(C, line.empty() ? std::string() : line, one, lineFlags);
    // A line that reports no height, such as an empty one, still advances by the normal line
    // height, so blank lines keep their space.
    lr.Top += h > 0 ? h : lh;
  }
}

// One text (wrapped or not), the filter row's placeholder while it is empty, and the marked error
// span.
void TQvStringGrid::TTextPaint::PlainLine(const std::string& shownText, unsigned flags) {
  std::string out = shownText;
  const TFontStyles before = C.Font().Style();
  const TColor beforeColor = C.Font().Color();
  // The placeholder is tested first, so an empty filter cell shows it in grey italics, while typed
  // filter text is drawn upright and black. The font is put back after drawing in either case.
  if (out.empty() && !placeholder.empty()) {
    out = placeholder;
    C.Font().SetStyle(fsItalic);
    C.Font().SetColor(static_cast<TColor>(0x808080));
  } else if (filterCell) {
    C.Font().SetStyle(0);
    C.Font().SetColor(clBlack);
  }
  if ((flags & DT_SINGLELINE) && out.size() > kSingleLineLimit) out.resize(kSingleLineLimit);
  // The extra space keeps the slanted end of right-aligned italics off the edge.
  if ((C.Font().Style() & fsItalic) && (flags & DT_RIGHT)) out += ' ';
  if ((flags & DT_END_ELLIPSIS) && !(flags & (DT_RIGHT | DT_CENTER)) &&
      out.find_first_not_of(' ') != std::string::npos && C.TextWidth(out) > r.Width())
    out += "     ";
  DrawTextEx(C, out, r, flags);
  C.Font().SetStyle(before);
  C.Font().SetColor(beforeColor);
  // 7. The marked error span, underlined in red.
  if (errLen > 0 && P.Graphic && (P.Graphic->CellType() == ctEmpty || P.Graphic->CellType() == ctValue))
    DrawErrorUnderline(&G, C, out, errLen, errFrom, C.TextHeight("hg"), r);
}

// Puts the mark beside the text, held within the cell. With a text rectangle from 2 to 98 and left
// alignment, a text 40 wide puts the centre at 2 + 40 + 10 = 52. A text 200 wide is counted as 96
// - 16 = 80, which gives 92. The lower bound of 0 covers cells too narrow for both.
void TQvStringGrid::TTextPaint::PlainSortIndicator(const TRect& textRect, const std::string& shownText) {
  if (!sortCell || !G.SortIndicatorShown(P.Col)) return;
  const int reserved = P.Graphic && P.GraphicHAlign == haLeft ? P.GraphicWidth : 0;
  const int w = std::max(0, std::min(textRect.Width() - reserved - 16, C.TextWidth(shownText)));
  const int x = P.HAlign == taLeftJustify    ? textRect.Left + w + reserved + 10
                : P.HAlign == taRightJustify ? textRect.Right - w - 10
                                             : textRect.Left + 8;
  G.DrawSortIndicator(C, P.Col, SortY(P.Rect), G.MirroredX(P.Rect, x, 0));
}

void TQvStringGrid::DrawCellText(TCellPaint& P) {
  // Its destructor gives back the clip of a scrolled cell on each way out, including the early
  // return for a cell without text.
  TTextPaint paint(*this, P);
  paint.ChooseSelectionColors();
  paint.ReadText();
  // Must follow the two steps before it: it overrides the colours chosen for the selection, and it
  // needs rowListed.
  paint.DisjunctSelectionColors();
  paint.PlaceTextRect();
  // Painted after the colours are settled and before the glyph, the outline and the text, which it
  // would otherwise cover.
  PaintCellBackground(P, paint.shown);  // 9. for cells without a colour of their own
  paint.PaintFilterGlyph();
  paint.PaintSelectionOutline();
  // A cell whose text is switched off still gets its background, filter glyph and outline.
  // TextWidth and LineHeight then stay as they were.
  if (!P.TextFlag) return;
  paint.PlaceWithinMargins();
  switch (paint.kind) {
    case ctkHtml: paint.Html(); break;
    case ctkRichText: paint.RichText(); break;
    case ctkWide: paint.Wide(); break;
    default: paint.Plain(); break;
  }
}
