// The cell graphics of the string grid: every kind placed in its cell and nothing outside it,
// the check box looks, progress percentages and the drawn resource bitmaps.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <string>

#include "paint_stage.h"
#include "platform/base/strings.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/resources.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/grid_resources.h"
#include "ui/html/html_picture.h"

namespace {

// Paints a fixed square of 6 by 6 pixels, two pixels in from the corner of the rectangle it is
// given. That leaves 36 red pixels, well over the five that EveryKindStaysInsideItsCell asks for.
class RedBlock : public IGridCellDraw {
public:
  void Draw(TCanvas& C, const TRect& R, TQvStringGrid*, bool, int, int) override {
    C.Brush().SetColor(clRed);
    C.FillRect(Rect(R.Left + 2, R.Top + 2, R.Left + 8, R.Top + 8));
  }
};

// The caller takes over the raw pointer. The tests either give it to a graphic marked with
// SetCellCreated(true) or hold it in a unique_ptr.
TBitmap* RedBitmap() {
  auto* b = new TBitmap(10, 10);
  b->Canvas().Brush().SetColor(clRed);
  b->Canvas().FillRect(Rect(0, 0, 10, 10));
  return b;
}

// A record of that kind with what the kind needs to show something.
TCellGraphic* Record(TCellType Type, std::unique_ptr<TPicture>& Picture, std::unique_ptr<TStringList>& Items,
                     RedBlock& Block) {
  // Picture, Items and Block belong to the caller because CellData takes only their raw addresses.
  // They must live until the cell's properties are freed.
  auto* g = new TCellGraphic;
  g->SetCellType(Type);
  switch (Type) {
    // CellData is given pointers of several classes and plain integers, so the cast fixes the type
    // the assignment sees: the base class TGraphic, not TBitmap.
    case ctBitmap: g->CellData = static_cast<TGraphic*>(RedBitmap()); g->SetCellCreated(true); break;
    case ctIcon: g->CellIcon = static_cast<TGraphic*>(RedBitmap()); g->SetCellCreated(true); break;
    case ctCheckBox: case ctRowCheckBox: g->SetCellBoolean(true); break;
    case ctRadio:
      Items = std::make_unique<TStringList>();
      Items->Add("A");
      Items->Add("B");
      g->CellData = static_cast<TStrings*>(Items.get());
      g->SetCellIndex(1);
      break;
    case ctPicture: {
      Picture = std::make_unique<TPicture>();
      std::unique_ptr<TBitmap> b(RedBitmap());
      Picture->SetGraphic(b.get());
      g->CellData = Picture.get();
      break;
    }
    // For the XP bar these two are the ends of the range and not a start and a length, so the cell
    // text 50 fills half of 0 to 100.
    case ctProgress: case ctXPProgress: g->SetCellErrFrom(0); g->SetCellErrLen(100); g->SetCellValue(1); break;
    // Two sizes share one integer, 16 in the upper sixteen bits and 30 in the lower.
    case ctButton: case ctBitButton: case ctVirtButton: g->SetCellIndex((16 << 16) | 30); break;
    case ctProgressPie: g->SetCellAngle(60); g->SetCellErrFrom(clRed); break;
    case ctRangeIndicator: g->SetCellIndex(100); g->CellData = std::int32_t{clRed}; g->CellIcon = std::int32_t{clGreen}; break;
    case ctInterface: g->CellData = static_cast<IGridCellDraw*>(&Block); break;
    case ctShape: g->SetCellIndex(clRed); g->CellData = std::int32_t{clBlack}; g->SetCellAngle(1); break;
    case ctRating: g->SetCellAngle(3); g->SetCellIndex(clYellow); g->CellData = std::int32_t{clWhite}; break;
    case ctRotated: g->SetCellAngle(90); break;
    case ctTriStateCheckBox: g->SetCellCheckBoxState(cbChecked); break;
    default: break;
  }
  return g;
}

// Counts differing pixels on one side of R only, chosen by Inside. Right and Bottom lie outside R.
// The loops run over the size of A, so B must be at least as large.
int CountDiff(const ControlPicture& A, const ControlPicture& B, const TRect& R, bool Inside) {
  int n = 0;
  for (int y = 0; y < A.Height(); ++y)
    for (int x = 0; x < A.Width(); ++x) {
      const bool in = x >= R.Left && x < R.Right && y >= R.Top && y < R.Bottom;
      if (in == Inside && A.Pixel(x, y) != B.Pixel(x, y)) ++n;
    }
  return n;
}

TEST(GridGraphic, EveryKindStaysInsideItsCell) {
  // Kinds that show nothing by themselves (images without an image list, empty, value, comment,
  // summary, scroll bar, balloon, a file picture without file, a container picture without
  // container).
  const TCellTypes silent{ctImageList, ctDataImage, ctImages, ctNone, ctEmpty, ctValue, ctComment, ctSummary,
                          ctBalloon, ctFilePicture, ctDataPicture};
  PaintStage s(400, 144);
  TQvStringGrid& g = *s.grid;
  g.SetColWidths(2, 90);
  g.SetRowHeights(2, 40);
  s.Show();
  // The current cell is moved away from (2, 2), so its own look does not mix into the pixels
  // compared there.
  g.SetCurrentCol(4);
  g.SetCurrentRow(4);
  const TRect cell = s.Cell(2, 2);
  // Walks the kinds by number, so a new kind below kCellTypeCount is tested too: it must change
  // more than five pixels in its cell or be listed as silent.
  for (int t = 0; t < kCellTypeCount; ++t) {
    const auto type = static_cast<TCellType>(t);
    g.SetCells(2, 2, type == ctRotated ? "turned" : "50");
    g.FreeCellProperties(2, 2);
    // Taken with the text already in place and no properties, so the graphic is the only thing the
    // second picture adds.
    ControlPicture before(&g);
    std::unique_ptr<TPicture> picture;
    std::unique_ptr<TStringList> items;
    RedBlock block;
    g.SetCellGraphic(2, 2, Record(type, picture, items, block));
    // The text is written again after the graphic, so both pictures show the same one whatever
    // SetCellGraphic did to it.
    g.SetCells(2, 2, type == ctRotated ? "turned" : "50");
    ControlPicture after(&g);
    // Holds for the silent kinds as well; they are excused only from the check for a visible
    // change.
    EXPECT_EQ(CountDiff(before, after, cell, false), 0) << "kind " << t;
    if (!silent.Contains(type)) {
      EXPECT_GT(CountDiff(before, after, cell, true), 5) << "kind " << t;
    }
    // Must come before the end of the loop body, where picture, items and block are destroyed
    // while the record still points to them.
    g.FreeCellProperties(2, 2);
  }
}

TEST(GridGraphic, OversizedButtonStaysInItsCell) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  s.Show();
  g.SetCurrentCol(4);
  g.SetCurrentRow(4);
  ControlPicture before(&g);
  auto* b = new TCellGraphic;
  b->SetCellType(ctButton);
  b->SetCellIndex((60000 << 16) | 60000);  // a size from the record far beyond the cell
  g.SetCellGraphic(2, 2, b);
  ControlPicture after(&g);
  EXPECT_EQ(CountDiff(before, after, s.Cell(2, 2), false), 0);
  // The check outside the cell alone would also pass if the button were not painted, so some
  // change inside is required too.
  EXPECT_GT(CountDiff(before, after, s.Cell(2, 2), true), 5);
}

TEST(GridGraphic, PlacementBesideTheText) {
  PaintStage s(400, 144);
  TQvStringGrid& g = *s.grid;
  g.SetColWidths(2, 120);
  s.Show();
  g.SetCurrentCol(4);
  g.SetCurrentRow(4);
  // A bitmap after a left-aligned text starts right of the text; with no text at the left.
  auto firstRed = [&](const std::string& text) {
    g.FreeCellProperties(2, 2);
    g.SetCells(2, 2, text);
    auto* gr = new TCellGraphic;
    gr->SetCellType(ctBitmap);
    gr->CellData = static_cast<TGraphic*>(RedBitmap());
    gr->SetCellCreated(true);
    gr->SetCellHAlign(haAfterText);
    g.SetCellGraphic(2, 2, gr);
    g.SetCells(2, 2, text);
    ControlPicture p(&g);
    const TRect c = s.Cell(2, 2);
    // Goes column by column, so the first hit is the leftmost red pixel, given as its distance
    // from the cell's left edge. Row by row it would be the topmost one, which may lie further
    // right.
    for (int x = c.Left; x < c.Right; ++x)
      for (int y = c.Top; y < c.Bottom; ++y)
        if (p.Pixel(x, y) == clRed) return x - c.Left;
    // No red at all gives -1, which the lower bound of 0 on the first result turns into a failure.
    return -1;
  };
  const int empty = firstRed(" ");
  const int after = firstRed("abc");
  EXPECT_GE(empty, 0);
  EXPECT_LE(empty, 4);
  // Compared with the blank text and not with a fixed position, so the font's exact widths do not
  // matter: abc has to push the bitmap more than ten pixels further.
  EXPECT_GT(after, empty + 10);
}

// Runs Fn on a white 24 by 24 bitmap, so two looks can be compared as whole images. The grid
// argument is not used.
QImage Paint(TQvStringGrid&, std::function<void(TCanvas&)> Fn) {
  TBitmap b(24, 24);
  b.Canvas().Brush().SetColor(clWhite);
  b.Canvas().FillRect(Rect(0, 0, 24, 24));
  Fn(b.Canvas());
  b.Canvas().Release();
  // The bitmap dies on return, so the pixels are copied into an image of their own.
  return b.Image().copy();
}

TEST(GridGraphic, CheckBoxLooks) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  s.Show();
  for (TControlStyle style : {csClassic, csFlat, csWinXP, csKestrel, csZUV, csTheme}) {
    // The defaults ask for a plain two-state box. Tri matters once IsTri is set: Checked is false
    // in the tri-state calls, yet cbChecked must give the same image as a checked plain box.
    auto check = [&](bool Checked, bool Enabled, TCheckBoxState Tri = cbUnchecked, bool IsTri = false) {
      return Paint(g, [&](TCanvas& C) {
        g.DrawCheck(C, Rect(2, 2, 18, 18), Checked, Tri, IsTri, style, false, Enabled);
      });
    };
    const QImage on = check(true, true), off = check(false, true);
    EXPECT_NE(on, off) << style;
    EXPECT_EQ(check(false, true, cbChecked, true), on) << style;  // the tri-state checked look
    // Only these three styles are held to a mixed look of their own; for the others nothing is
    // claimed.
    if (style == csClassic || style == csFlat || style == csTheme) {
      EXPECT_NE(check(false, true, cbGrayed, true), off) << style;  // the mixed look
    }
    if (style == csWinXP || style == csZUV) {
      // In these two styles a disabled box looks different until CheckAlwaysActive is set, after
      // which it matches the enabled one.
      EXPECT_NE(check(true, false), on) << style;
      g.ControlLook()->SetCheckAlwaysActive(true);
      EXPECT_EQ(check(true, false), on) << style;
      // The grid is shared by the whole loop, so the switch is put back before the next style is
      // drawn.
      g.ControlLook()->SetCheckAlwaysActive(false);
    }
  }
  // Glyphs: nothing without them, the glyph with them.
  const QImage blank = Paint(g, [](TCanvas&) {});
  EXPECT_EQ(Paint(g, [&](TCanvas& C) { g.DrawCheck(C, Rect(2, 2, 18, 18), true, cbUnchecked, false, csGlyph, false, true); }),
            blank);
  std::unique_ptr<TBitmap> glyph(RedBitmap());
  // With a red corner the whole red glyph would count as transparent and the result would equal
  // the blank image.
  glyph->Canvas().SetPixel(0, 0, clWhite);  // the transparent colour
  g.ControlLook()->SetCheckedGlyph(*glyph);
  EXPECT_NE(Paint(g, [&](TCanvas& C) { g.DrawCheck(C, Rect(2, 2, 18, 18), true, cbUnchecked, false, csGlyph, false, true); }),
            blank);
}

TEST(GridGraphic, RadioGroupSelectsByIndexOrText) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  s.Show();
  TStringList items;
  items.Add("one");
  items.Add("two");
  items.Add("three");
  auto radios = [&](int Index) {
    return Paint(g, [&](TCanvas& C) {
      // The last two arguments are the chosen index and the number of buttons. No caption list is
      // passed, so the images can differ only in which button is marked.
      g.DrawRadio(C, Rect(0, 0, 24, 24), false, 1.0, csClassic, 1, 1, false, nullptr, false, true, Index, 2);
    });
  };
  EXPECT_NE(radios(0), radios(1));
  // Index -2 marks a different state from index 0 and, unlike -1 below, comes without captions to
  // match a cell text against.
  EXPECT_NE(radios(0), radios(-2));
  // Index -1: the item whose caption equals the cell text, none when no caption matches.
  g.SetCells(1, 1, "two");
  auto byText = [&]() {
    TBitmap b(200, 60);
    b.Canvas().Brush().SetColor(clWhite);
    b.Canvas().FillRect(Rect(0, 0, 200, 60));
    // The cell given as 1, 1 supplies the text that index -1 looks up among the captions, so
    // changing that cell is enough to move the mark.
    g.DrawRadio(b.Canvas(), Rect(0, 0, 200, 60), false, 1.0, csWinXP, 1, 1, false, &items, false, false, -1, 3);
    b.Canvas().Release();
    return b.Image().copy();
  };
  const QImage two = byText();
  g.SetCells(1, 1, "none");
  const QImage none = byText();
  g.SetCells(1, 1, "two");
  EXPECT_NE(two, none);
  // Going back to the first text must bring back the same image: the choice follows the current
  // text, and nothing of the earlier drawing is kept.
  EXPECT_EQ(byText(), two);
}

TEST(GridGraphic, ProgressPercentages) {
  struct Case {
    double value;
    int percent;
  } clamps[] = {{150, 100}, {-5, 0}, {49.6, 50}, {100, 100}, {0, 0}};
  for (const Case& c : clamps) EXPECT_EQ(TQvStringGrid::ClampPercent(c.value), c.percent) << c.value;
  struct XP {
    int value, minimum, maximum, percent;
  } xps[] = {
      {50, 0, 100, 50}, {150, 0, 100, 100}, {0, 50, 100, 0},  // below the minimum: empty, not full
      {75, 50, 100, 50}, {5, 10, 10, 0},                       // an empty range: an empty bar
      {25, 100, 0, 75},
  };
  // The percentage is the way covered from minimum to maximum: 75 in 50..100 is 25 of 50, so 50. A
  // reversed range works the same way: 25 in 100..0 is -75 of -100, so 75. In 10..10 the divisor
  // would be zero, and the answer is 0.
  for (const XP& x : xps)
    EXPECT_EQ(TQvStringGrid::XPProgressPercent(x.value, x.minimum, x.maximum), x.percent)
        << x.value << " in " << x.minimum << ".." << x.maximum;
}

TEST(GridGraphic, XPProgressWithAnEmptyRangePaintsAnEmptyBar) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  // The percentage text is switched off so that only the bar can add pixels near the bar's colour.
  g.ProgressAppearance()->SetShowPercentage(false);
  s.Show();
  g.SetCurrentCol(4);
  g.SetCurrentRow(4);
  auto paint = [&](int from, int to, const char* value) {
    g.FreeCellProperties(2, 2);
    auto* gr = new TCellGraphic;
    gr->SetCellType(ctXPProgress);
    gr->SetCellErrFrom(from);
    gr->SetCellErrLen(to);
    g.SetCellGraphic(2, 2, gr);
    g.SetCells(2, 2, value);
    ControlPicture p(&g);
    const TRect c = s.Cell(2, 2);
    // Counts pixels near the bar's first level colour, with a tolerance of 40, as a measure of how
    // much bar is shown.
    return CountNear(p, c, g.ProgressAppearance()->Level0Color(), 40);
  };
  EXPECT_EQ(paint(10, 10, "10"), 0);
  EXPECT_EQ(paint(50, 100, "0"), 0);
  // Without a bar that does show, the two zero counts above would also pass if the bar were never
  // painted or had another colour.
  EXPECT_GT(paint(0, 100, "50"), 20);
}

TEST(GridGraphic, ResourceBitmapsAreDrawn) {
  // Registration has to come first, since the loop below loads the bitmaps by name.
  RegisterGridResourceBitmaps();
  std::vector<std::string> names;
  for (int i = 1; i <= 8; ++i) {
    names.push_back("QSGCHK0" + std::to_string(i));
    names.push_back("QSGRAD0" + std::to_string(i));
  }
  for (const char* n : {"QSGLEAFOPEN", "QSGLEAFCLOSE", "XPNODEO", "XPNODEC", "QSGFILT"}) names.push_back(n);
  for (int k = 0; k < 9; ++k) names.push_back(GridFilterTypeResourceNames()[k]);
  std::vector<QImage> seen;
  for (const std::string& n : names) {
    TBitmap b;
    // An assertion that stops the test, because the checks below mean nothing for a bitmap that
    // was not loaded.
    ASSERT_TRUE(LoadResourceBitmap(n, b)) << n;
    EXPECT_FALSE(b.Empty()) << n;
    b.Canvas().Release();
    const QImage img = b.Image().copy();
    // A new image is compared with those before it, so all 30 names (16 numbered, 5 single, 9
    // filter types) are checked in pairs. Two names that load the same picture fail here.
    for (const QImage& other : seen) EXPECT_NE(img, other) << n << " looks like another bitmap";
    seen.push_back(img);
  }
}

}  // namespace

namespace {

TEST(GridGraphic, NodesInEveryLook) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  s.Show();
  g.SetCurrentCol(4);
  g.SetCurrentRow(4);
  const TRect cell = s.Cell(1, 2);
  // Taken before any node exists and used as the reference for all node types, so the grid must
  // otherwise stay as it is during the loop.
  ControlPicture empty(&g);
  std::unique_ptr<TBitmap> open(RedBitmap()), closed(RedBitmap());
  for (TBitmap* b : {open.get(), closed.get()}) {  // the transparent colour in the corners
    b->Canvas().SetPixel(0, 0, clWhite);
    b->Canvas().SetPixel(0, 9, clWhite);
  }
  // Both glyphs are the same red block up to here. This one pixel lets the expanded and contracted
  // pictures differ for cnGlyph.
  closed->Canvas().SetPixel(5, 5, clBlue);
  g.CellNode()->SetExpandGlyph(*open);
  g.CellNode()->SetContractGlyph(*closed);
  for (TNodeType type : {cnFlat, cn3D, cnGlyph, cnLeaf, cnXP}) {
    g.CellNode()->SetNodeType(type);
    auto paint = [&](bool contracted) {
      g.FreeCellProperties(1, 2);
      auto* n = new TCellGraphic;
      n->SetCellType(ctNode);
      // True stands for a contracted node, so the glyph from SetContractGlyph belongs to it.
      n->SetCellBoolean(contracted);
      g.SetCellGraphic(1, 2, n);
      return ControlPicture(&g);
    };
    const ControlPicture expanded = paint(false), contracted = paint(true);
    EXPECT_GT(CountDiff(empty, expanded, cell, true), 5) << type;
    EXPECT_EQ(CountDiff(empty, expanded, cell, false), 0) << type;
    EXPECT_GT(CountDiff(expanded, contracted, cell, true), 0) << type;
  }
  g.FreeCellProperties(1, 2);
}

}  // namespace

namespace {

// A drawing object filling the whole cell in cyan, under or over the text as it asks.
class CyanFill : public IGridCellDraw {
public:
  // Asked for through IsBackground when the grid needs it, so a test can flip it between two
  // paintings without making a new record.
  bool background = false;
  TQvStringGrid* grid = nullptr;
  // Start values that no drawn cell has, so a Draw that never ran is noticed.
  int row = -1, col = -1;
  // The row comes before the column here, the other way round than in SetCellGraphic.
  void Draw(TCanvas& C, const TRect& R, TQvStringGrid* Grid, bool, int ARow, int ACol) override {
    grid = Grid;
    row = ARow;
    col = ACol;
    C.Brush().SetColor(clAqua);
    C.FillRect(R);
  }
  int GetWidth() override { return 30; }
  int GetHeight() override { return 12; }
  bool IsBackground() override { return background; }
};

TEST(GridGraphic, DrawingObjectsUnderOrOverTheText) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  s.Show();
  g.SetCurrentCol(4);
  g.SetCurrentRow(4);
  CyanFill fill;
  auto* rec = new TCellGraphic;
  rec->SetCellType(ctInterface);
  rec->SetCellHAlign(haFull);
  rec->SetCellVAlign(vaFull);
  rec->CellData = static_cast<IGridCellDraw*>(&fill);
  g.SetCellGraphic(2, 2, rec);
  TCellVAlign va;
  TCellHAlign ha;
  // Starts as the opposite of the expected answer, so the check passes only if the call really
  // writes it. The sizes start at 0 for the same reason.
  bool text = false;
  int h = 0, w = 0;
  // The sizes come from the object's GetWidth and GetHeight, 30 and 12, even though the record
  // asks for the full cell.
  EXPECT_EQ(g.GetCellGraphicLayout(2, 2, va, ha, text, h, w), rec);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 12);
  EXPECT_TRUE(text);
  const TRect c = s.Cell(2, 2);
  // Two pixels are left off on each side so that lines at the cell's edge are not counted as text.
  const TRect inside = Rect(c.Left + 2, c.Top + 2, c.Right - 2, c.Bottom - 2);
  g.SetCells(2, 2, "WWW");
  ControlPicture over(&g);
  EXPECT_EQ(CountNear(over, inside, clBlack, 60), 0);  // the fill covers the text
  EXPECT_GT(over.Count(clAqua, inside), 200);
  fill.background = true;
  // The flag was changed on the object itself, which tells the grid nothing, so the cell has to be
  // repainted by hand.
  g.RepaintCell(2, 2);
  ControlPicture under(&g);
  EXPECT_GT(CountNear(under, inside, clBlack, 60), 10);  // the text stands on the fill
  EXPECT_GT(under.Count(clAqua, inside), 200);
  // The object is told its grid, row and column.
  CyanFill probe;
  auto* second = new TCellGraphic;
  second->SetCellType(ctInterface);
  second->CellData = static_cast<IGridCellDraw*>(&probe);
  // Column 3 and row 1 differ on purpose: in cell (2, 2) a swap of the two arguments would go
  // unnoticed.
  g.SetCellGraphic(3, 1, second);
  ControlPicture withProbe(&g);
  EXPECT_EQ(probe.grid, &g);
  EXPECT_EQ(probe.row, 1);
  EXPECT_EQ(probe.col, 3);
}

}  // namespace

namespace {

// The horizontal extent of the pixels near a colour in a rectangle.
std::pair<int, int> InkSpan(const ControlPicture& P, const TRect& R, TColor Color) {
  // The bounds start crossed. If no pixel matches, left stays greater than right, which the
  // callers can tell from a real span; otherwise both ends are inclusive.
  int left = R.Right, right = R.Left - 1;
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      if (CountNear(P, Rect(x, y, x + 1, y + 1), Color, 60) > 0) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return {left, right};
}

TEST(GridGraphic, RightToLeftMirrorsTextGraphicAndSortMark) {
  PaintStage s(400, 144);
  TQvStringGrid& g = *s.grid;
  g.SetColWidths(2, 120);
  g.SetWordWrap(false);
  g.SetCells(2, 1, "WW");
  g.SetCells(2, 0, "WW");
  g.SortSettings()->SetColumn(2);
  g.SortSettings()->SetShow(true);
  auto* bmp = new TCellGraphic;
  bmp->SetCellType(ctBitmap);
  bmp->CellData = static_cast<TGraphic*>(RedBitmap());
  bmp->SetCellCreated(true);
  bmp->SetCellHAlign(haLeft);
  g.SetCellGraphic(2, 2, bmp);
  s.Show();
  g.SetCurrentCol(4);
  g.SetCurrentRow(4);
  // Only text is a span. The pair red holds two pixel counts, for the left and the right 20 pixels
  // of the bitmap's cell, and mark holds the header ink's distances from the left and the right
  // edge.
  struct Spans {
    std::pair<int, int> text, red, mark;
    TRect cell;
  };
  auto measure = [&] {
    Spans sp;
    ControlPicture p(&g);
    sp.cell = s.Cell(2, 1);
    sp.text = InkSpan(p, Rect(sp.cell.Left, sp.cell.Top, sp.cell.Right - 1, sp.cell.Bottom - 1), clBlack);
    const TRect c2 = s.Cell(2, 2);
    sp.red = {p.Count(clRed, Rect(c2.Left, c2.Top, c2.Left + 20, c2.Bottom)),
              p.Count(clRed, Rect(c2.Right - 20, c2.Top, c2.Right, c2.Bottom))};
    const TRect h = s.Cell(2, 0);
    const auto head = InkSpan(p, Rect(h.Left, h.Top, h.Right - 1, h.Bottom - 2), clBlack);
    // Right lies one past the cell while head.second is the last inked pixel, so the second
    // distance is one larger than the gap it measures.
    sp.mark = {head.first - h.Left, h.Right - head.second};
    return sp;
  };
  const Spans ltr = measure();
  // Stops the test if no text was found, since the crossed bounds from InkSpan would make the
  // distance checks below meaningless.
  ASSERT_LT(ltr.text.first, ltr.text.second);
  EXPECT_LT(ltr.text.first - ltr.cell.Left, 10);  // left-aligned text at the left
  // The bitmap has 100 red pixels, so more than 50 in one strip and none in the other settles its
  // side.
  EXPECT_GT(ltr.red.first, 50);                    // the bitmap at the left
  EXPECT_EQ(ltr.red.second, 0);
  // The header's text and its sort mark right of it: a span from the left edge.
  EXPECT_LT(ltr.mark.first, 10);
  EXPECT_GT(ltr.mark.second, 60);

  g.SetRightToLeft(true);
  // The cell rectangles are read afresh in measure, so the distances are taken from where the
  // cells lie after the switch.
  const Spans rtl = measure();
  ASSERT_LT(rtl.text.first, rtl.text.second);
  EXPECT_LT(rtl.cell.Right - rtl.text.second, 10);  // at the right now
  EXPECT_EQ(rtl.red.first, 0);
  EXPECT_GT(rtl.red.second, 50);
  // The header's text at the right and its mark left of it: the same span from the right edge.
  EXPECT_NEAR(rtl.mark.second, ltr.mark.first + 1, 2);
  EXPECT_NEAR(rtl.mark.first, ltr.mark.second - 1, 2);
}

}  // namespace

namespace {

TEST(GridGraphic, ContainerPicturesAndMarkedUpButtonCaptions) {
  PaintStage s(400, 144);
  TQvStringGrid& g = *s.grid;
  g.SetColWidths(2, 90);
  s.Show();
  g.SetCurrentCol(4);
  g.SetCurrentRow(4);
  // A data picture: the container's picture named by the cell text, instead of the text.
  TPictureContainer container(nullptr);
  TPictureItem* item = container.Items().Add();
  item->SetName("Logo");
  std::unique_ptr<TBitmap> red(RedBitmap());
  red->Canvas().SetPixel(0, 9, clWhite);  // a picture may show its corner's colour transparent
  item->SetPicture(red.get());
  g.SetPictureContainer(&container);
  auto* rec = new TCellGraphic;
  rec->SetCellType(ctDataPicture);
  g.SetCellGraphic(2, 1, rec);
  // Written in lower case although the item is named Logo: the lookup must ignore case.
  g.SetCells(2, 1, "logo");
  TCellVAlign va;
  TCellHAlign ha;
  // Starts true, so the false expected below must have been written by the call. It says that the
  // picture replaces the text, while the drawing object in the earlier test leaves it shown.
  bool text = true;
  int h = 0, w = 0;
  g.GetCellGraphicLayout(2, 1, va, ha, text, h, w);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 10);
  EXPECT_FALSE(text);
  ControlPicture p(&g);
  const TRect c = s.Cell(2, 1);
  // The picture is 10 by 10 with one white corner pixel, which leaves 99 red ones. Reaching that
  // number means it is neither cut off nor scaled down.
  EXPECT_GE(p.Count(clRed, c), 99);
  EXPECT_EQ(CountNear(p, c, clBlack, 60), 0);
  g.SetCells(2, 1, "unknown");  // no picture of that name: the text shows
  ControlPicture missing(&g);
  EXPECT_EQ(missing.Count(clRed, c), 0);
  // Mini-HTML of a cell shows the container's pictures too.
  g.SetCells(3, 1, "<img src=\"logo\">");
  ControlPicture html(&g);
  EXPECT_GE(html.Count(clRed, s.Cell(3, 1)), 99);

  // A button caption with markup shows its text, not its tags.
  auto ink = [&](int row, const std::string& caption) {
    auto* b = new TCellGraphic;
    b->SetCellType(ctButton);
    b->SetCellIndex((20 << 16) | 80);
    b->SetCellText(caption);
    g.SetCellGraphic(2, row, b);
    // The cell text is emptied so that the caption alone supplies the dark pixels.
    g.SetCells(2, row, "");
    ControlPicture bp(&g);
    const TRect r = s.Cell(2, row);
    return CountNear(bp, r, clBlack, 60);
  };
  const int plain = ink(2, "Go"), marked = ink(3, "<i>Go</i>");
  // Both captions show the same two letters, so their ink must agree within a factor of two, which
  // leaves room for the slant. Drawn with its tags, the second would have nine characters instead
  // of two.
  EXPECT_GT(marked, plain / 2);
  EXPECT_LT(marked, plain * 2);
  // The container is a local that is destroyed before the grid, so the grid has to let go of it
  // first.
  g.SetPictureContainer(nullptr);
}

}  // namespace
