// Cell painting of the string grid: where a cell's colours come from (later sources win), the
// order of the layers, the text layer's kinds and rules, and the focus rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "paint_stage.h"
#include "platform/graphics/draw_text.h"
#include "tests/support/ui_rig.h"
#include "ui/core/int_list.h"
#include "ui/controls/check_box.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/search_panel.h"
#include "ui/html/html_picture.h"
#include "platform/gui/scrollbar.h"
#include "platform/graphics/resources.h"

namespace {

struct Colors {
  TColor brush;
  TColor font;
  TGridDrawState state;
};

Colors Resolve(TQvStringGrid& g, int c, int r, bool ApplyDisjunct = true, TGridDrawState Arrived = 0) {
  TCellGradientDirection dir = GradientVertical;
  bool wrap = true;
  TVAlignment va = vtaTop;
  TAlignment ha = taLeftJustify;
  TFont font;
  TBrush brush;
  TColor mt = clNone, m = clNone, t = clNone;
  TGridDrawState st = Arrived;
  g.GetCellColors(c, r, dir, wrap, va, ha, font, mt, m, t, brush, true, ApplyDisjunct, false, st);
  return {brush.Color(), font.Color(), st};
}

TEST(GridPaintColors, LaterSourcesWin) {
  // Each row adds one more source on cell (2, 2); the expected colours are what wins then.
  struct Step {
    const char* what;
    std::function<void(TQvStringGrid&)> apply;
    TColor brush;
    TColor font;
  };
  const TColor band1 = RGB(10, 20, 30), band2 = RGB(40, 50, 60), own = RGB(200, 100, 0);
  const Step steps[] = {
      {"grid colour", [](TQvStringGrid&) {}, clWhite, clWindowText},
      {"bands", [&](TQvStringGrid& g) {
         g.Bands()->SetPrimaryColor(band1);
         g.Bands()->SetSecondaryColor(band2);
         g.Bands()->SetActive(true);
       }, band2, clWindowText},
      {"auto colour", [](TQvStringGrid& g) {
         g.SetCells(2, 2, "-5");
         g.AutoColor()->NegativeNumber().SetBkgColor(clAqua);
         g.AutoColor()->NegativeNumber().SetTextColor(clRed);
       }, clAqua, clRed},
      {"cell property", [&](TQvStringGrid& g) { g.SetCellColor(2, 2, own); }, own, clRed},
      {"colour event", [](TQvStringGrid& g) {
         g.OnGetCellColor = [](TObject*, int, int, TGridDrawState, TBrush& B, TFont& F) {
           B.SetColor(clLime);
           F.SetColor(clPurple);
         };
       }, clLime, clPurple},
      {"gradient event", [](TQvStringGrid& g) {
         g.OnGetCellGradient = [](TObject*, int, int, TColor& C, TColor&, TColor&, TColor&, TCellGradientDirection&) {
           C = clTeal;
         };
       }, clTeal, clPurple},
      {"selection", [](TQvStringGrid& g) {
         g.SelectionColorMixer = false;
         g.SetSelection(TGridRect{1, 1, 3, 3});
       }, 0xEACAB6, clBlack},
      {"disabled grid", [](TQvStringGrid& g) { g.SetEnabled(false); }, 0xEACAB6, clSilver},
  };
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  s.Show();
  for (const Step& step : steps) {
    step.apply(g);
    const Colors c = Resolve(g, 2, 2);
    EXPECT_EQ(c.brush, step.brush) << step.what;
    EXPECT_EQ(c.font, step.font) << step.what;
  }
}

TEST(GridPaintColors, FixedCellsBandsAndOwnColours) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetFixedColor(clBtnFace);
  g.SetFixedFooters(1);
  g.Bands()->SetPrimaryColor(clYellow);
  g.Bands()->SetSecondaryColor(clAqua);
  g.Bands()->SetPrimaryLength(2);
  g.Bands()->SetSecondaryLength(1);
  g.Bands()->SetActive(true);
  // Rows 1, 2 primary, 3 secondary, 4 primary; the footer row 5 and fixed cells the fixed colour.
  const TColor expected[] = {clBtnFace, clYellow, clYellow, clAqua, clYellow, clBtnFace};
  for (int r = 0; r < 6; ++r) EXPECT_EQ(Resolve(g, 2, r).brush, expected[r]) << r;
  EXPECT_EQ(Resolve(g, 0, 2).brush, clBtnFace);
  EXPECT_TRUE(Resolve(g, 0, 2).state & gdFixed);

  // In a fixed row a plain cell keeps its own colour; a progress cell shows the fixed colour.
  g.SetCellColor(1, 0, clRed);
  EXPECT_EQ(Resolve(g, 1, 0).brush, clRed);
  EXPECT_FALSE(Resolve(g, 1, 0).state & gdFixed);
  auto* progress = new TCellGraphic;
  progress->SetCellType(ctProgress);
  g.SetCellGraphic(2, 0, progress);
  g.SetCellColor(2, 0, clRed);
  EXPECT_EQ(Resolve(g, 2, 0).brush, clBtnFace);
}

TEST(GridPaintColors, SelectionMixesWithTheCellsColour) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SelectionColor = RGB(0, 0, 200);
  g.Bands()->SetPrimaryColor(RGB(200, 100, 0));
  g.Bands()->SetSecondaryColor(RGB(200, 100, 0));
  g.Bands()->SetActive(true);
  g.SetSelection(TGridRect{1, 1, 3, 3});
  g.SelectionColorMixer = true;
  struct Case {
    int factor;
    TColor brush;
  } cases[] = {{50, RGB(100, 50, 100)}, {100, RGB(0, 0, 200)}, {0, RGB(200, 100, 0)}};
  for (const Case& c : cases) {
    g.SetSelectionColorMixerFactor(c.factor);
    EXPECT_EQ(Resolve(g, 2, 2).brush, c.brush) << c.factor;
    EXPECT_TRUE(Resolve(g, 2, 2).state & gdSelected);
  }
  EXPECT_FALSE(Resolve(g, 2, 2, false).state & gdSelected);  // the content pass does not select
}

TEST(GridPaintColors, MixColorsRules) {
  struct Case {
    TColor c1, c2;
    int percent;
    TColor mixed;
  } cases[] = {
      {RGB(255, 0, 0), RGB(0, 0, 255), 100, RGB(255, 0, 0)}, {RGB(255, 0, 0), RGB(0, 0, 255), 0, RGB(0, 0, 255)},
      {clNone, RGB(0, 0, 255), 50, RGB(0, 0, 255)},         {RGB(255, 0, 0), clNone, 50, RGB(255, 0, 0)},
      {RGB(255, 0, 0), RGB(0, 0, 255), 25, RGB(64, 0, 191)}, {RGB(1, 1, 1), RGB(2, 2, 2), 50, RGB(2, 2, 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(TQvStringGrid::MixColors(c.c1, c.c2, c.percent), c.mixed) << c.percent;
}

// The pixels near one colour in a rectangle.
int Ink(const ControlPicture& p, const TRect& R, TColor Color) { return CountNear(p, R, Color); }

TEST(GridPaintText, LayersAndTheFocusRectangle) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetCells(1, 1, "WWWW");
  g.SetCells(2, 1, "WWWW");
  g.GetCellProperties(2, 1)->FontColor = clRed;
  TRect drawn{};
  g.OnCustomCellDraw = [&drawn](TObject*, TCanvas& C, int ACol, int ARow, TGridDrawState, const TRect& R, bool) {
    if (ACol == 2 && ARow == 1) {
      drawn = R;
      C.Brush().SetColor(clBlue);
      C.FillRect(Rect(R.Left, R.Top, R.Left + 10, R.Bottom));
    }
  };
  s.Show();
  g.SetFocus();
  g.SetCurrentCol(3);
  g.SetCurrentRow(3);
  ControlPicture p(&g);
  const TRect c2 = s.Cell(2, 1);
  // The text is drawn although the event is assigned; the event paints over it.
  EXPECT_GT(Ink(p, Rect(c2.Left + 10, c2.Top, c2.Right, c2.Bottom), clRed), 10);
  EXPECT_EQ(p.Count(clBlue, Rect(drawn.Left, drawn.Top, drawn.Left + 10, drawn.Bottom)), 10 * drawn.Height());

  // The focus rectangle in the current cell only, not with HideFocusRect.
  const TRect cur = s.Cell(3, 3);
  ControlPicture focus(&g);
  const int dotted = focus.Count(clBlack, cur);
  EXPECT_GT(dotted, 20);
  g.HideFocusRect = true;
  ControlPicture hidden(&g);
  EXPECT_EQ(hidden.Count(clBlack, cur), 0);
}

TEST(GridPaintText, TextKindsAndRules) {
  PaintStage s(400, 144);
  TQvStringGrid& g = *s.grid;
  g.SetColWidths(1, 120);
  g.SetColWidths(2, 120);
  g.SetWordWrap(false);
  g.SetRowCount(7);
  s.Show();
  g.SetCurrentCol(3);
  g.SetCurrentRow(6);
  auto inkOf = [&](int c, int r, const std::string& text) {
    g.SetCells(c, r, text);
    ControlPicture p(&g);
    const TRect R = s.Cell(c, r);
    return CountNot(p, Rect(R.Left, R.Top, R.Right - 1, R.Bottom - 1), clWhite);
  };
  // The grid notes the vertical placement of the text it painted last.
  g.SetVAlignment(vtaBottom);
  inkOf(1, 1, "low");
  EXPECT_EQ(g.LastTextVAlignFlags, static_cast<unsigned>(DT_BOTTOM));
  g.SetVAlignment(vtaTop);
  // Only the first line of "a" CR "b" without word wrap or multi-line cells.
  EXPECT_EQ(inkOf(1, 5, "a\rb"), inkOf(2, 5, "a"));
  // A password cell shows its password characters.
  g.OnIsPasswordCell = [](TObject*, int, int ACol, bool& P) { P = ACol == 1; };
  EXPECT_EQ(inkOf(1, 2, "abc"), inkOf(2, 2, "***"));
  g.OnIsPasswordCell = nullptr;
  // A link without its scheme; mini-HTML without its tags; wide text as its characters.
  g.URLShow = true;
  g.URLUnderline = false;
  g.URLColor = clBlack;
  EXPECT_EQ(inkOf(1, 3, "http://ab.c"), inkOf(2, 3, "ab.c"));
  g.URLShow = false;
  EXPECT_GT(inkOf(1, 4, "<b>bold</b>"), inkOf(2, 4, "bold"));
  EXPECT_GT(inkOf(1, 4, "<b>bold</b>"), 0);
}

// Highlighted HTML text takes the highlight colours of the grid that paints it.
TEST(GridPaintText, HighlightedHTMLTextTakesTheGridsHighlightColours) {
  PaintStage s(400, 144);
  TQvStringGrid& g = *s.grid;
  g.SetColWidths(1, 120);
  g.HighlightColor = clLime;
  g.HighlightTextColor = clNavy;
  s.Show();
  g.SetCurrentCol(4);
  g.SetCurrentRow(5);
  g.SetCells(1, 1, "<HI>Abseits</HI>");
  ControlPicture p(&g);
  EXPECT_GT(CountNear(p, s.Cell(1, 1), clLime, 0), 20);
  EXPECT_GT(CountNear(p, s.Cell(1, 1), clNavy, 40), 5);
  EXPECT_EQ(CountNear(p, s.Cell(1, 1), clHighlight, 0), 0);
}

TEST(GridPaintText, HTMLCellsShowTheHoveredLinkAndTheBlinkPhase) {
  PaintStage s(400, 144);
  TQvStringGrid& g = *s.grid;
  g.SetColWidths(1, 120);
  g.URLColor = clBlue;
  s.Show();
  g.SetCurrentCol(4);
  g.SetCurrentRow(5);
  g.SetCells(1, 1, "<a href=\"x\">link</a>");
  g.SetCells(2, 1, "<a href=\"x\">link</a>");
  auto inkOf = [&](int c, int r) {
    ControlPicture p(&g);
    const TRect R = s.Cell(c, r);
    return CountNot(p, Rect(R.Left, R.Top, R.Right - 1, R.Bottom - 1), clWhite);
  };
  const int underlined = inkOf(1, 1);
  g.URLUnderlineOnHover = true;
  const int bare = inkOf(1, 1);
  EXPECT_GT(underlined, bare);
  // With underlining on hover only the hovered link of this very cell is underlined.
  struct {
    TQvStringGrid::THoverAnchor at;
    bool underline;
  } cases[] = {{{1, 1, 1}, true}, {{2, 1, 1}, false}, {{1, 2, 1}, false}, {{1, 1, 2}, false}, {{1, 1, -1}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.Col << "," << c.at.Row << " #" << c.at.Index);
    g.HoverAnchor = c.at;
    EXPECT_EQ(inkOf(1, 1), c.underline ? underlined : bare);
  }
  g.HoverAnchor = {};

  // Blinking text is hidden while nothing turns the blink phase on.
  g.SetCells(1, 2, "<blink>WWW</blink>");
  EXPECT_FALSE(g.BlinkOn());
  EXPECT_EQ(inkOf(1, 2), 0);
}

TEST(GridPaintText, LongTextAndFilterRowPlaceholder) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetWordWrap(false);
  g.EnhTextSize = true;
  g.SetCells(1, 1, "a text much wider than the cell");
  s.Show();
  ControlPicture p(&g);
  const TRect R = s.Cell(1, 1);
  EXPECT_GT(CountNear(p, Rect(R.Left, R.Top, R.Right - 6, R.Bottom - 1), clBlack), 20);

  // An empty filter-row cell shows its filter type name in grey.
  g.FilterEdit()->TypeNames().Add("Contains");
  g.FilterEdit()->SetRow(1);
  g.FilterEdit()->SetEnabled(true);
  g.SetCells(2, 1, "");
  ControlPicture f(&g);
  const TRect F = s.Cell(2, 1);
  const int grey = CountNear(f, F, static_cast<TColor>(0x808080), 30);
  EXPECT_GT(grey, 10);
  g.SetCells(2, 1, "x");
  ControlPicture typed(&g);
  EXPECT_LT(CountNear(typed, Rect(F.Left, F.Top, F.Right - 1, F.Bottom - 1), static_cast<TColor>(0x808080), 30),
            grey / 3);
  EXPECT_GT(CountNear(typed, F, clBlack), 3);
}

// The filter row takes its colour only in the cells that have a filter edit: OnHasFilterEdit may
// refuse one.
TEST(GridPaintColors, FilterRowColourAsksTheHandler) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.FilterEdit()->SetRow(1);
  g.FilterEdit()->SetColor(static_cast<TColor>(0x00E0FF));
  g.FilterEdit()->SetEnabled(true);
  std::vector<int> asked;
  g.OnHasFilterEdit = [&](TObject*, int ACol, bool& HasFilter) {
    asked.push_back(ACol);
    if (ACol == 2) HasFilter = false;
  };
  s.Show();
  ControlPicture p(&g);
  const TRect refused = s.Cell(2, 1), kept = s.Cell(3, 1);
  EXPECT_LT(CountNear(p, refused, static_cast<TColor>(0x00E0FF), 8), 5);
  EXPECT_GT(CountNear(p, kept, static_cast<TColor>(0x00E0FF), 8), (kept.Width() - 2) * (kept.Height() - 2) / 2);
  EXPECT_NE(std::find(asked.begin(), asked.end(), 2), asked.end());
}

}  // namespace

namespace {

// The pixels of one pure colour in a rectangle and the widths of the first and the last row
// that hold any.
struct Shape {
  int topWidth = 0, bottomWidth = 0, pixels = 0;
};
Shape ShapeOf(const ControlPicture& P, const TRect& R, TColor Color) {
  Shape s;
  int first = -1;
  for (int y = R.Top; y < R.Bottom; ++y) {
    int n = 0;
    for (int x = R.Left; x < R.Right; ++x)
      if (P.Pixel(x, y) == Color) ++n;
    s.pixels += n;
    if (n > 0) {
      if (first < 0) {
        first = y;
        s.topWidth = n;
      }
      s.bottomWidth = n;
    }
  }
  return s;
}

TEST(GridPaintText, SortIndicatorPointsByDirection) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetCells(2, 0, "Name");
  g.SortSettings()->SetColumn(2);
  g.SortSettings()->SetShow(true);
  s.Show();
  const TRect head = s.Cell(2, 0);
  g.SortSettings()->SetDirection(sdAscending);
  ControlPicture up(&g);
  Shape a = ShapeOf(up, Rect(head.Left + 36, head.Top, head.Right - 1, head.Bottom - 2), clBlack);
  ASSERT_GT(a.pixels, 10);
  EXPECT_LT(a.topWidth, a.bottomWidth);  // pointing up
  g.SortSettings()->SetDirection(sdDescending);
  ControlPicture down(&g);
  Shape d = ShapeOf(down, Rect(head.Left + 36, head.Top, head.Right - 1, head.Bottom - 2), clBlack);
  EXPECT_GT(d.topWidth, d.bottomWidth);  // pointing down
  // Another column shows no mark.
  const TRect other = s.Cell(3, 0);
  EXPECT_EQ(ShapeOf(down, other, clBlack).pixels, 0);

  // The index marks: the first sort column descending, the second ascending, in IndexColor.
  g.SortSettings()->SetIndexShow(true);
  g.SortSettings()->SetIndexColor(clYellow);
  g.SetCells(3, 0, "Ort");
  g.SortIndexes()->AddIndex(2, false);
  g.SortIndexes()->AddIndex(3, true);
  ControlPicture idx(&g);
  Shape first = ShapeOf(idx, Rect(head.Left + 36, head.Top, head.Right - 1, head.Bottom - 2), clYellow);
  Shape second = ShapeOf(idx, Rect(other.Left + 20, other.Top, other.Right - 1, other.Bottom - 2), clYellow);
  ASSERT_GT(first.pixels, 10);
  ASSERT_GT(second.pixels, 10);
  EXPECT_GT(first.topWidth, first.bottomWidth);
  EXPECT_LT(second.topWidth, second.bottomWidth);
}

}  // namespace

namespace {

TEST(GridPaintColors, DisjunctColumnsCellsAndMouseRanges) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  const TColor sel = RGB(100, 100, 200), band = RGB(200, 100, 0);
  g.SelectionColor = sel;
  g.SelectionColorMixer = true;  // a disjunct column is never mixed
  g.Bands()->SetPrimaryColor(band);
  g.Bands()->SetSecondaryColor(band);
  g.Bands()->SetActive(true);
  g.MouseActions()->SetDisjunctColSelect(true);
  g.SetColSelected(2, true);
  g.SetColSelected(3, true);
  g.SetSelection(TGridRect{1, 1, 4, 4});  // the range selection does not count
  g.SetCurrentCol(3);
  ASSERT_EQ(g.Col(), 3);
  struct Case {
    int col, row;
    bool ranging;
    TGridDrawState arrived;
    bool selected;
  } cases[] = {
      {2, 2, false, 0, true},  {3, 2, false, 0, true},  {4, 2, false, 0, false},
      {2, 0, false, 0, false},                             // fixed rows stay out
      {3, 2, true, 0, false},                              // the current column waits for the release
      {4, 2, true, gdSelected, true},                      // swept over by the mouse
      {4, 2, true, 0, false},
  };
  for (const Case& c : cases) {
    g.MouseRangeSelecting = c.ranging;
    const Colors r = Resolve(g, c.col, c.row, true, c.arrived);
    EXPECT_EQ((r.state & gdSelected) != 0, c.selected) << c.col << "," << c.row << " " << c.ranging;
    if (c.selected) {
      EXPECT_EQ(r.brush, sel) << c.col;
    }
  }
  g.MouseRangeSelecting = false;

  // Disjunct cells: the listed cells paint selected (mixed), the current cell only when listed.
  g.MouseActions()->SetDisjunctColSelect(false);
  g.MouseActions()->SetDisjunctCellSelect(true);
  g.SelectedCells()->Add(TQvStringGrid::SelectedCellKey(1, 1));
  g.SelectedCells()->Add(TQvStringGrid::SelectedCellKey(4, 3));
  g.SetCurrentCol(2);
  g.SetCurrentRow(2);
  g.SetSelection(TGridRect{2, 2, 2, 2});
  EXPECT_TRUE(Resolve(g, 1, 1).state & gdSelected);
  EXPECT_EQ(Resolve(g, 1, 1).brush, TQvStringGrid::MixColors(sel, band, 50));
  EXPECT_TRUE(Resolve(g, 4, 3).state & gdSelected);
  const Colors current = Resolve(g, 2, 2, true, gdSelected);
  EXPECT_FALSE(current.state & gdSelected);
  EXPECT_EQ(current.brush, band);
  EXPECT_FALSE(Resolve(g, 3, 3).state & gdSelected);
}

TEST(GridPaintColors, DisjunctRowsDisabledRowsAndModifiedBar) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SelectionColor = RGB(100, 100, 200);
  g.MouseActions()->SetDisjunctRowSelect(true);
  g.SetRowSelected(2, true);
  g.SetRowSelected(4, true);
  g.SetCurrentRow(4);
  // A selected row is painted selected, a shade darker unless it is the current row; the range
  // selection does not count.
  EXPECT_EQ(Resolve(g, 2, 2).state, static_cast<TGridDrawState>(gdSelected));
  EXPECT_EQ(Resolve(g, 2, 2).brush, RGB(90, 90, 180));
  EXPECT_EQ(Resolve(g, 2, 4).brush, RGB(100, 100, 200));
  EXPECT_EQ(Resolve(g, 2, 3).brush, clWhite);
  EXPECT_FALSE(Resolve(g, 2, 3).state & gdSelected);

  g.SetRowEnabled(3, false);
  EXPECT_EQ(Resolve(g, 2, 3).font, g.DisabledFontColor);
  EXPECT_NE(Resolve(g, 2, 1).font, g.DisabledFontColor);
  EXPECT_NE(Resolve(g, 2, 0).font, g.DisabledFontColor);

  g.ShowModified()->SetEnabled(true);
  g.ShowModified()->SetColor(clRed);
  g.SetRowModified(2, true);
  s.Show();
  ControlPicture p(&g);
  const TRect m = s.Cell(0, 2), n = s.Cell(0, 3);
  EXPECT_GT(p.Count(clRed, Rect(m.Right - 6, m.Top, m.Right, m.Bottom)), 20);
  EXPECT_EQ(p.Count(clRed, Rect(n.Right - 6, n.Top, n.Right, n.Bottom)), 0);
}

TEST(GridPaintText, ZoomStepGrowsTheTextFontInEveryRow) {
  // The colour hook sets size 10; the zoom step comes on top of it, also in the rows a disjunct
  // row selection leaves unselected (the text layer runs the hook there once more), and a zoom
  // down to 0 gives size 1.
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SelectionColor = RGB(100, 100, 200);
  g.OnGetCellColor = [](TObject*, int, int, TGridDrawState, TBrush&, TFont& F) { F.SetSize(10); };
  std::map<int, int> painted;
  g.OnCustomCellDraw = [&painted](TObject*, TCanvas& C, int ACol, int ARow, TGridDrawState, const TRect&, bool) {
    if (ACol == 2) painted[ARow] = C.Font().Size();
  };
  s.Show();
  struct {
    bool disjunct;
    int zoom;
    int size;
  } cases[] = {{false, 4, 14}, {true, 4, 14}, {false, -10, 1}, {true, -10, 1}, {true, 0, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "disjunct " << c.disjunct << ", zoom " << c.zoom);
    g.MouseActions()->SetDisjunctRowSelect(c.disjunct);
    if (c.disjunct) g.SetRowSelected(2, true);
    g.ZoomStep = c.zoom;
    painted.clear();
    ControlPicture p(&g);
    EXPECT_EQ(painted[2], c.size);  // selected when disjunct
    EXPECT_EQ(painted[3], c.size);  // not selected
  }
}

}  // namespace

namespace {

TEST(GridPaintText, SelectionOutlineAndResizer) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SelectionRectangle = true;
  g.SelectionResizer = true;
  g.SelectionColor = clWhite;  // only the outline is black
  g.SetSelection(TGridRect{1, 1, 3, 3});
  s.Show();
  ControlPicture p(&g);
  const TRect first = s.Cell(1, 2), middle = s.Cell(2, 2), last = s.Cell(3, 3);
  EXPECT_GT(p.Count(clBlack, Rect(first.Left - 1, first.Top + 4, first.Left + 2, first.Bottom - 4)), 10);
  EXPECT_EQ(p.Count(clBlack, Rect(middle.Left - 1, middle.Top + 2, middle.Right - 2, middle.Bottom - 2)), 0);
  EXPECT_GT(p.Count(clBlack, Rect(last.Right - 6, last.Bottom - 6, last.Right, last.Bottom)), 12);  // resizer
  g.SelectionRectangle = false;
  ControlPicture none(&g);
  EXPECT_EQ(none.Count(clBlack, Rect(first.Left - 1, first.Top + 4, first.Left + 2, first.Bottom - 4)), 0);
}

TEST(GridPaintText, BackgroundPictureAndGradient) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  TBitmap pic(100, 40);
  pic.Canvas().Brush().SetColor(clRed);
  pic.Canvas().FillRect(Rect(0, 0, 100, 40));
  pic.Canvas().Release();
  g.BackGround()->SetBitmap(pic);
  g.BackGround()->SetDisplay(bdFixed);
  g.BackGround()->SetLeft(64);
  g.BackGround()->SetTop(24);
  s.Show();
  ControlPicture placed(&g);
  EXPECT_EQ(placed.Pixel(80, 30), clRed);    // cell (1, 1) under the picture
  EXPECT_EQ(placed.Pixel(250, 100), clWhite);  // cell (3, 4) beyond it
  g.SetCellColor(1, 1, clAqua);               // a cell colour of its own wins
  EXPECT_EQ(ControlPicture(&g).Pixel(80, 30), clAqua);
  g.SetCellColor(1, 1, clNone);

  g.BackGround()->SetDisplay(bdTile);
  ControlPicture tiled(&g);
  EXPECT_EQ(tiled.Pixel(250, 100), clRed);

  g.BackGround()->SetBitmap(TBitmap());
  g.BackGround()->SetDisplay(bdGradientHorz);
  g.BackGround()->SetColor(clBlack);
  g.BackGround()->SetColorTo(clWhite);
  ControlPicture grad(&g);
  const TColor l = grad.Pixel(70, 30), r = grad.Pixel(290, 30);
  EXPECT_LT(l & 0xFF, r & 0xFF);  // darker at the left, lighter at the right
}

}  // namespace

namespace {

TEST(GridPaintText, EditorButtonsShownWithoutEditing) {
  struct Case {
    TEditorType editor;
    bool dropDown, spin;
  } cases[] = {{edComboList, true, false}, {edEditBtn, true, false}, {edSpinEdit, false, true}};
  for (const Case& c : cases) {
    PaintStage s;
    TQvStringGrid& g = *s.grid;
    g.SetDefaultAlignment(taRightJustify);
    g.SetCells(2, 2, "42");
    s.Show();
    const TRect cell = s.Cell(2, 2);
    const TRect buttonArea = Rect(cell.Right - 14, cell.Top + 3, cell.Right - 3, cell.Bottom - 3);
    ControlPicture plain(&g);
    g.DefaultEditor = c.editor;
    g.ControlLook()->SetDropDownAlwaysVisible(c.dropDown);
    g.ControlLook()->SetSpinButtonsAlwaysVisible(c.spin);
    ControlPicture buttons(&g);
    int changed = 0;
    for (int y = buttonArea.Top; y < buttonArea.Bottom; ++y)
      for (int x = buttonArea.Left; x < buttonArea.Right; ++x)
        if (plain.Pixel(x, y) != buttons.Pixel(x, y)) ++changed;
    EXPECT_GT(changed, 20) << c.editor;
    // The text moves left of the button.
    EXPECT_EQ(CountNear(buttons, Rect(cell.Left, cell.Top, cell.Right - 17, cell.Bottom), clBlack, 40) > 0, true)
        << c.editor;
    // Fixed cells show none.
    EXPECT_EQ(ControlPicture(&g).Pixel(s.Cell(0, 2).Right - 8, s.Cell(0, 2).Top + 12),
              plain.Pixel(s.Cell(0, 2).Right - 8, s.Cell(0, 2).Top + 12));
  }
}

}  // namespace

namespace {

TEST(GridPaintColors, HoveredAndPressedHeaders) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetLook(glXP);  // hover #D1D0CF.., pressed #888786..
  g.HoverFixedCells = hfAll;
  g.FixedHoverPos = Point(2, 0);
  s.Show();
  const TRect h = s.Cell(2, 0), other = s.Cell(3, 0);
  auto near = [](TColor a, TColor b) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 20) return false;
    return true;
  };
  const TColor hover = RGB(0xD1, 0xD0, 0xCF), down = RGB(0x88, 0x87, 0x86);
  ControlPicture p(&g);
  EXPECT_TRUE(near(p.Pixel(h.Left + 20, h.Top + 2), hover));
  EXPECT_FALSE(near(p.Pixel(other.Left + 20, other.Top + 2), hover));

  g.FixedCellPressed = true;
  ControlPicture pressed(&g);
  EXPECT_TRUE(near(pressed.Pixel(h.Left + 20, h.Top + 2), down));

  // With a drop-down part pressed: the part in the pressed colours, the rest hovered.
  g.ControlLook()->SetFixedDropDownButton(true);
  g.FixedDropDownPressed = true;
  ControlPicture part(&g);
  EXPECT_TRUE(near(part.Pixel(h.Right - 4, h.Top + 2), down));
  EXPECT_TRUE(near(part.Pixel(h.Left + 20, h.Top + 2), hover));
  // Nothing hovers with HoverFixedCells off.
  g.HoverFixedCells = hfNone;
  g.FixedCellPressed = false;
  ControlPicture off(&g);
  EXPECT_FALSE(near(off.Pixel(h.Left + 20, h.Top + 2), hover));
}

TEST(GridPaintColors, ClassicHeadersAreRaisedButtons) {
  // A raised edge: highlight at the left and top (over the grid lines there), shadow inside
  // the black right and bottom line; flat headers and normal cells get none of it.
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.Look = glClassic;
  g.SetFixedColor(clBtnFace);
  s.Show();
  const TRect h = s.Cell(2, 0), n = s.Cell(2, 2);
  const TColor light = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow);
  const TRect v = s.Cell(0, 2);  // a row header, for the top edge
  ControlPicture p(&g);
  const int x = h.Left + 20, y = h.Top + 10;
  EXPECT_EQ(p.Pixel(h.Left - 1, y), light);
  EXPECT_EQ(p.Pixel(h.Right - 2, y), clBlack);
  EXPECT_EQ(p.Pixel(h.Right - 3, y), shadow);
  EXPECT_EQ(p.Pixel(x, h.Bottom - 2), clBlack);
  EXPECT_EQ(p.Pixel(x, h.Bottom - 3), shadow);
  EXPECT_EQ(p.Pixel(v.Left + 20, v.Top - 1), light);
  EXPECT_EQ(p.Pixel(n.Left + 20, n.Bottom - 3), clWhite);
  g.SetFlat(true);
  ControlPicture flat(&g);
  EXPECT_NE(flat.Pixel(h.Left - 1, y), light);
  EXPECT_NE(flat.Pixel(h.Right - 2, y), clBlack);
}

}  // namespace

namespace {

// A grid whose rows 2 and 3 are one level down in a tree.
class TreeGrid : public TQvStringGrid {
public:
  using TQvStringGrid::TQvStringGrid;
  bool HasNodes() override { return true; }
  int GetNodeIndent(int ARow) override { return ARow == 2 || ARow == 3 ? 12 : 0; }
};

TEST(GridPaintColors, TreeLinesRightFixedColumnsAndListViewHeaders) {
  PaintStage s;
  auto* t = new TreeGrid(s.form.get());
  t->SetParent(s.form.get());
  t->SetScrollBars(ssNone);
  t->SetBounds(0, 0, 320, 144);
  t->SetDefaultColWidth(64);
  t->SetDefaultRowHeight(24);
  t->SetColor(clWhite);
  t->Look = glStandard;
  t->SetColCount(5);
  t->SetRowCount(6);
  t->CellNode()->SetTreeColor(clRed);
  s.grid->SetVisible(false);
  s.Show();
  ControlPicture p(t);
  const TRect r2 = t->CellRect(0, 2), r4 = t->CellRect(0, 4);  // the node column is column 0
  EXPECT_GT(p.Count(clRed, r2), 10);   // a level-1 row has its lines
  EXPECT_EQ(p.Count(clRed, r4), 0);    // a top-level row has none
  EXPECT_EQ(p.Count(clRed, t->CellRect(1, 2)), 0);  // only in the node column

  TQvStringGrid& g = *s.grid;
  g.SetVisible(true);
  t->SetVisible(false);
  g.SetFixedRightCols(1);
  g.SetFlat(true);
  ControlPicture flat(&g);
  const TRect rc = s.Cell(4, 2);
  EXPECT_GT(flat.Count(static_cast<TColor>(0x808080), Rect(rc.Left, rc.Top, rc.Left + 3, rc.Bottom)), 10);

  g.SetFlat(false);
  ControlPicture standard(&g);
  g.Look = glListView;
  ControlPicture list(&g);
  const TRect h = s.Cell(2, 0);
  int differ = 0;
  for (int y = h.Top; y < h.Bottom - 1; ++y)
    for (int x = h.Left; x < h.Right - 1; ++x)
      if (list.Pixel(x, y) != standard.Pixel(x, y)) ++differ;
  EXPECT_GT(differ, 10);
}

}  // namespace

namespace {

// The search bar's text is marked in the cells it searches, while the bar has the focus or
// always highlights.
TEST(GridPaintText, SearchTextHighlighted) {
  PaintStage s(400, 144);
  TQvStringGrid& g = *s.grid;
  g.SetWordWrap(false);
  const TColor hi = static_cast<TColor>(ColorToRGB(clHighlight));
  s.Show();
  g.SetCurrentCol(4);
  g.SetCurrentRow(5);
  g.SearchFooter()->SetVisible(true);
  g.SearchPanel()->EditControl()->SetText("ab");
  struct Case {
    const char* what;
    std::function<void()> set;
    int col;
    std::string text;
    bool marked;
  } cases[] = {
      {"focus elsewhere", [] {}, 1, "xxabxx", false},
      {"always", [&] { g.SearchFooter()->SetAlwaysHighLight(true); }, 1, "xxabxx", true},
      {"no match", [] {}, 1, "x<y", false},
      {"any case", [] {}, 2, "xxABxx", true},
      {"match case", [&] { g.SearchPanel()->MatchCaseCheck()->SetChecked(true); }, 2, "xxABxx", false},
      {"case matches", [] {}, 2, "xxabxx", true},
      {"other column", [&] { g.SearchFooter()->SetSearchColumn(1); }, 2, "xxabxx", false},
      {"search column", [] {}, 1, "xxabxx", true},
      {"full cell only", [&] { g.SearchFooter()->SetHighLight(hFullCell); }, 1, "xxabxx", false},
      {"whole text", [] {}, 1, "ab", true},
      {"fixed row", [&] { g.SearchFooter()->SetSearchColumn(-1); }, 3, "ab", false},
  };
  for (const Case& c : cases) {
    c.set();
    const int row = std::string(c.what) == "fixed row" ? 0 : 2;
    g.SetCells(c.col, row, c.text);
    ControlPicture p(&g);
    const TRect R = s.Cell(c.col, row);
    EXPECT_EQ(p.Count(hi, R) > 10, c.marked) << c.what;
    g.SetCells(c.col, row, "");
  }
  // Without the highlight tag the text "x<y" is drawn as it stands.
  g.SetCells(1, 3, "x<y");
  g.SetCells(2, 3, "x<y");
  g.SearchFooter()->SetSearchColumn(1);
  ControlPicture p(&g);
  EXPECT_EQ(CountNot(p, s.Cell(1, 3), clWhite), CountNot(p, s.Cell(2, 3), clWhite));
}

}  // namespace

namespace {

TEST(GridPaintText, FilterValuesOfAColumn) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetCells(1, 1, " b ");
  g.SetCells(1, 2, "a");
  g.SetCells(1, 3, "b");
  g.SetCells(1, 4, "two words");
  g.SetFixedFooters(1);
  g.SetCells(1, 5, "footer");
  TGridItem* hidden = g.HiddenRowItems()->Add();
  hidden->SetIdx(9);
  hidden->Items().Add("");
  hidden->Items().Add("c");
  // Without automatic lists and without the event a column offers nothing.
  EXPECT_FALSE(g.GetColumnFilterList(1, false, false));
  g.SetFilterDropDownAuto(true);
  // Trimmed, once each, hidden rows included, sorted after the clear entry; a text with a blank
  // carries its quoted condition after a TAB.
  EXPECT_TRUE(g.GetColumnFilterList(1, false, false));
  ASSERT_EQ(g.FilterValues()->Count(), 5);
  EXPECT_EQ(g.FilterValues()->Get(0), "(All)");
  EXPECT_EQ(g.FilterValues()->Get(1), "a");
  EXPECT_EQ(g.FilterValues()->Get(2), "b");
  EXPECT_EQ(g.FilterValues()->Get(3), "c");
  EXPECT_EQ(g.FilterValues()->Get(4), "two words\t\"two words\"");
  EXPECT_TRUE(g.GetColumnFilterList(1, true, false));
  EXPECT_EQ(g.FilterValues()->Count(), 2);
  // An empty column offers the entry that matches empty cells.
  EXPECT_TRUE(g.GetColumnFilterList(3, false, false));
  EXPECT_EQ(g.FilterValues()->CommaText(), "(All),\"\t\"\"\"\"\"");
  // Check-box columns are the data features' to tell (their filter tests).
  // The event has the last word.
  g.OnGetColumnFilter = [](TObject*, int, TStrings* F) {
    F->Clear();
    F->Add("x");
  };
  EXPECT_TRUE(g.GetColumnFilterList(3, false, false));
  EXPECT_EQ(g.FilterValues()->CommaText(), "x");
  hidden->Items().Clear();
}

TEST(GridPaintText, FilterGlyphAndFilterTypeOfTheFilterRow) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetCells(2, 2, "value");
  g.SetFixedColor(clWhite);
  s.Show();
  g.SetCurrentCol(4);
  g.SetCurrentRow(5);
  const TRect h2 = s.Cell(2, 0), h3 = s.Cell(3, 0);
  auto funnel = [&](const ControlPicture& p, const TRect& h) {
    return p.Count(clBlack, Rect(h.Right - 17, h.Top, h.Right, h.Top + 16));
  };
  EXPECT_EQ(funnel(ControlPicture(&g), h2), 0);
  g.SetFilterDropDownAuto(true);
  ControlPicture p(&g);
  EXPECT_GT(funnel(p, h2), 15);  // a column with values
  EXPECT_GT(funnel(p, h3), 15);  // an empty column offers the clear entry and its empty cells
  // A glyph of its own, the active one while the column is filtered.
  TBitmap own(10, 10), active(10, 10);
  own.Canvas().Brush().SetColor(clRed);
  own.Canvas().FillRect(Rect(0, 0, 10, 10));
  own.Canvas().SetPixel(0, 9, clWhite);  // the transparent corner
  active.Canvas().Brush().SetColor(clBlue);
  active.Canvas().FillRect(Rect(0, 0, 10, 10));
  active.Canvas().SetPixel(0, 9, clWhite);
  g.FilterDropDown()->SetGlyph(own);
  g.FilterDropDown()->SetGlyphActive(active);
  EXPECT_GT(ControlPicture(&g).Count(clRed, Rect(h2.Right - 12, h2.Top, h2.Right, h2.Top + 12)), 50);
  g.Filter()->GetColumnFilter(2)->SetCondition("v*");
  EXPECT_GT(ControlPicture(&g).Count(clBlue, Rect(h2.Right - 12, h2.Top, h2.Right, h2.Top + 12)), 50);

  // The filter-edit row shows each column's filter type glyph and name.
  g.FilterEdit()->TypeNames().SetCommaText("Starts,Ends,Contains,NotContains,Equal");
  g.FilterEdit()->SetRow(1);
  g.FilterEdit()->SetEnabled(true);
  g.Filter()->GetColumnFilter(3)->FilterType = ftEqual;
  g.Filter()->GetColumnFilter(2)->FilterType = ftContains;
  ControlPicture f(&g);
  const TRect c2 = s.Cell(2, 1), c3 = s.Cell(3, 1);
  EXPECT_GT(f.Count(clNavy, Rect(c2.Left, c2.Top, c2.Left + 18, c2.Bottom)), 5);
  EXPECT_GT(f.Count(clNavy, Rect(c3.Left, c3.Top, c3.Left + 18, c3.Bottom)), 5);
  // Different glyphs and names for "Contains" and "Equal".
  int differ = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      differ += f.Pixel(c2.Left + x, c2.Top + 1 + y) != f.Pixel(c3.Left + x, c3.Top + 1 + y);
  EXPECT_GT(differ, 3);
  EXPECT_NE(CountNear(f, Rect(c2.Left + 18, c2.Top, c2.Right, c2.Bottom), static_cast<TColor>(0x808080), 30),
            CountNear(f, Rect(c3.Left + 18, c3.Top, c3.Right, c3.Bottom), static_cast<TColor>(0x808080), 30));
}

TEST(GridPaintText, ErrorSpanUnderlinedInRed) {
  PaintStage s(400, 144);
  TQvStringGrid& g = *s.grid;
  g.SetColWidths(1, 150);
  g.SetCells(1, 2, "wrong word here");
  s.Show();
  g.SetCurrentCol(2);
  g.SetCurrentRow(1);
  const TRect R = s.Cell(1, 2);
  EXPECT_EQ(ControlPicture(&g).Count(clRed, R), 0);
  auto* mark = new TCellGraphic;
  mark->SetCellType(ctEmpty);
  mark->SetCellErrFrom(6);
  mark->SetCellErrLen(4);
  g.SetCellGraphic(1, 2, mark);
  g.RepaintCell(1, 2);
  ControlPicture p(&g);
  int left = R.Right, right = R.Left;
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      if (p.Pixel(x, y) == clRed) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_LT(left, right);
  // Under "word" only: right of "wrong ", left of " here".
  EXPECT_GT(left, R.Left + 2 + g.Canvas().TextWidth("wrong") );
  EXPECT_LT(right, R.Left + 2 + g.Canvas().TextWidth("wrong word") + 6);
}

TEST(GridPaintText, ScrollBarCellScrollsItsText) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetRowHeights(2, 40);
  g.SetCells(1, 2, "A");
  g.SetCells(2, 2, "A");
  auto* bar = new TCellGraphic;
  bar->SetCellType(ctScrollbar);
  bar->SetCellAngle(40);     // page
  bar->SetCellErrFrom(100);  // limit
  g.SetCellGraphic(1, 2, bar);
  s.Show();
  g.SetCurrentCol(4);
  g.SetCurrentRow(5);
  const TRect R = s.Cell(1, 2), plain = s.Cell(2, 2);
  auto inkTop = [](const ControlPicture& p, const TRect& r, int right) {
    for (int y = r.Top; y < r.Bottom - 1; ++y)
      for (int x = r.Left; x < right; ++x)
        if (p.Pixel(x, y) != clWhite) return y - r.Top;
    return -1;
  };
  ControlPicture p(&g);
  // The bar stands at the right of the cell.
  EXPECT_GT(CountNot(p, Rect(R.Right - 12, R.Top + 2, R.Right - 2, R.Bottom - 2), clWhite), 50);
  EXPECT_EQ(inkTop(p, R, R.Right - 20), inkTop(p, plain, plain.Right - 20));
  // Moved by 3: the text stands 3 pixels higher and stays inside its cell.
  bar->SetCellIndex(3);
  g.Invalidate();
  ControlPicture moved(&g);
  ASSERT_GE(inkTop(moved, plain, plain.Right - 20), 3);
  EXPECT_EQ(inkTop(moved, R, R.Right - 20), inkTop(moved, plain, plain.Right - 20) - 3);
  EXPECT_EQ(CountNot(moved, s.Cell(1, 1), clWhite), CountNot(p, s.Cell(1, 1), clWhite));
  // The grid's own paint bar carried the cell's range and position.
  ASSERT_NE(g.CellPaintBar(), nullptr);
  EXPECT_EQ(g.CellPaintBar()->Position(), 3);
  EXPECT_EQ(g.CellPaintBar()->Max(), 100);
  EXPECT_EQ(g.CellPaintBar()->PageSize(), 40);
}

TEST(GridPaintText, HTMLCellPicturesAreLoadedOnceIntoTheGridsCache) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetRowHeights(1, 40);
  // Red over a white bottom row (the bottom-left colour is the transparent one).
  TBitmap red(8, 8);
  red.Canvas().Brush().SetColor(clWhite);
  red.Canvas().FillRect(Rect(0, 0, 8, 8));
  red.Canvas().Brush().SetColor(clRed);
  red.Canvas().FillRect(Rect(0, 0, 8, 7));
  RegisterResourceData("GRIDCELLPICTURE", red.SaveToBytes());
  const std::string source = "res://GRIDCELLPICTURE";
  g.SetCells(1, 1, "<IMG src=\"" + source + "\">");
  g.SetCells(2, 1, "<IMG src=\"" + source + "\">");
  s.Show();
  ControlPicture first(&g);
  ASSERT_NE(g.HTMLPictureCache(), nullptr);
  ASSERT_EQ(g.HTMLPictureCache()->Count(), 1);
  THTMLPicture* picture = g.HTMLPictureCache()->FindByIdentifier(source);
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(picture->Empty());
  // The loaded picture is what the cell shows; painting again loads nothing new.
  EXPECT_GE(CountNear(first, s.Cell(1, 1), clRed, 10), 56);
  EXPECT_GE(CountNear(first, s.Cell(2, 1), clRed, 10), 56);
  g.Invalidate();
  ControlPicture again(&g);
  EXPECT_EQ(g.HTMLPictureCache()->Count(), 1);
  EXPECT_EQ(g.HTMLPictureCache()->FindByIdentifier(source), picture);
}

}  // namespace

namespace {

TEST(GridPaintText, RowIndicatorInTheCurrentRow) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetFixedColor(clWhite);
  TBitmap arrow(8, 8);
  arrow.Canvas().Brush().SetColor(clRed);
  arrow.Canvas().FillRect(Rect(0, 0, 8, 8));
  arrow.Canvas().SetPixel(0, 7, clWhite);  // the transparent corner
  g.SetRowIndicator(arrow);
  g.SetCells(0, 2, "W");
  g.SetCells(0, 3, "W");
  s.Show();
  g.SetCurrentCol(2);
  g.SetCurrentRow(2);
  ControlPicture p(&g);
  const TRect cur = s.Cell(0, 2), other = s.Cell(0, 3);
  EXPECT_GT(p.Count(clRed, Rect(cur.Left + 2, cur.Top, cur.Left + 10, cur.Top + 8)), 50);  // at the top left
  EXPECT_EQ(p.Count(clRed, other), 0);
  // The text moves right of the picture.
  auto firstInk = [&](const TRect& r) {
    for (int x = r.Left; x < r.Right; ++x)
      for (int y = r.Top; y < r.Bottom - 1; ++y)
        if (CountNear(p, Rect(x, y, x + 1, y + 1), clBlack, 60) > 0) return x - r.Left;
    return -1;
  };
  EXPECT_EQ(firstInk(cur), firstInk(other) + 8);
  g.SetVAlignment(vtaBottom);
  g.RepaintCell(0, 2);
  ControlPicture bottom(&g);
  EXPECT_GT(bottom.Count(clRed, Rect(cur.Left + 2, cur.Bottom - 9, cur.Left + 10, cur.Bottom)), 50);
}

}  // namespace
