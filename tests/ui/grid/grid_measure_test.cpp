// Measured cell texts: what MeasureCellText gives is what painting draws, for plain, mini-HTML,
// rich and wide texts; multi-line and turned cells; rich-text cells read through the rich edit.
#include <gtest/gtest.h>

#include <string>

#include "paint_stage.h"
#include "platform/gui/richedit/richedit.h"
#include "ui/core/cell_text.h"
#include "ui/grid/cell_graphic.h"

namespace {

// The ink of a cell: the box of pixels darker than mid grey.
TRect InkBox(const ControlPicture& P, const TRect& Cell) {
  // Starts inside out, so the first dark pixel sets all four sides. A cell without ink keeps Left
  // greater than Right, which callers can test. Right and Bottom are exclusive: one dark pixel at
  // x = 5 gives 5 to 6, width 1.
  TRect box{Cell.Right, Cell.Bottom, Cell.Left, Cell.Top};
  // The last pixel row and column of the cell are left out, so that a dark line there does not
  // stretch the box.
  for (int y = Cell.Top; y < Cell.Bottom - 1; ++y)
    for (int x = Cell.Left; x < Cell.Right - 1; ++x) {
      const TColor c = P.Pixel(x, y);
      // All three channels must be below 128. Pure red or blue text is therefore no ink here, and
      // the pale edges of smoothed letters drop out, which makes the box slightly narrower than
      // the drawn text.
      if ((c & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && ((c >> 16) & 0xFF) < 128) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
    }
  return box;
}

TEST(GridMeasure, MeasuredWidthIsThePaintedWidth) {
  PaintStage s(420, 144);
  TQvStringGrid& g = *s.grid;
  // Wide enough for each text on one line, with wrapping off; clipped or wrapped ink would be
  // narrower than the measure.
  g.SetColWidths(1, 300);
  g.SetWordWrap(false);
  s.Show();
  // Keeps the current cell out of rows 1 to 3, whose ink is read below.
  g.SetCurrentRow(4);
  struct Case {
    const char* what;
    std::string text;
    int extra;  // what the measure adds to the ink
  } cases[] = {
      {"plain", "Halbzeit 2:1 Tribune", 0},
      {"html", "<b>Tor</b> in der <i>63.</i> Minute", 2},
      {"rich", "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs20 Rich \\b bold\\b0  text\\par}", 0},
  };
  for (const Case& c : cases) {
    g.SetCells(1, 1, c.text);
    TSize size{0, 0};
    g.GetCellTextExtent(1, 1, size, false, false);
    // The picture is taken on construction, so it must come after SetCells and be made anew for
    // each case.
    ControlPicture p(&g);
    const TRect ink = InkBox(p, s.Cell(1, 1));
    ASSERT_LT(ink.Left, ink.Right) << c.what;
    // The 3 pixels of tolerance cover the faint edges InkBox skips and the space beside the outer
    // letters. The height is only a lower bound, since a line is higher than the letters in it.
    EXPECT_NEAR(size.cx - c.extra, ink.Width(), 3) << c.what;
    EXPECT_GE(size.cy, ink.Height()) << c.what;
  }
  // Wide text: one line as high as the same text in 8 bits.
  g.SetCells(1, 2, EncodeWideCellText(u"Tribune"));
  g.SetCells(1, 3, "Tribune");
  TSize wide{0, 0}, plain{0, 0};
  g.GetCellTextExtent(1, 2, wide, false, false);
  g.GetCellTextExtent(1, 3, plain, false, false);
  EXPECT_EQ(wide.cy, plain.cy);
  ControlPicture p(&g);
  // The same letters must give exactly the same ink, so no tolerance is needed between the wide
  // and the 8-bit cell.
  EXPECT_EQ(InkBox(p, s.Cell(1, 2)).Width(), InkBox(p, s.Cell(1, 3)).Width());
}

TEST(GridMeasure, LinesTurnsAndEmptyCells) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  TSize gh{0, 0};
  // The height of this one-line text is the unit for the line counts below.
  g.SetCells(1, 1, "gh");
  g.GetCellTextExtent(1, 1, gh, false, false);
  struct Case {
    const char* text;
    bool multi;
    bool wrapped;
    int lines;  // 0: (0, 0)
  } cases[] = {{"", false, false, 0}, {"", false, true, 0}, {"a\rb\rc", true, false, 3}, {"a\rb\rc", false, false, 1}};
  for (const Case& c : cases) {
    // This switch decides whether a carriage return breaks the line: "a\rb\rc" measures three line
    // heights with it on and one with it off.
    g.Multilinecells = c.multi;
    g.SetCells(1, 2, c.text);
    // Starts at -1 to show that an empty cell writes (0, 0) and does not merely leave the size
    // untouched.
    TSize size{-1, -1};
    g.GetCellTextExtent(1, 2, size, false, c.wrapped);
    if (c.lines == 0) {
      EXPECT_EQ(size.cx, 0);
      EXPECT_EQ(size.cy, 0);
    } else {
      EXPECT_EQ(size.cy, gh.cy * c.lines) << c.text << c.multi;
    }
  }
  g.Multilinecells = false;
  g.SetCells(1, 3, "turned text");
  TSize flat{0, 0};
  g.GetCellTextExtent(1, 3, flat, false, false);
  auto* turned = new TCellGraphic;
  turned->SetCellType(ctRotated);
  turned->SetCellAngle(90);
  g.SetCellGraphic(1, 3, turned);
  TSize size{0, 0};
  g.GetCellTextExtent(1, 3, size, false, false);
  // A quarter turn swaps the sides and adds 12 to each: a flat text of 60 x 15 would measure 27 x
  // 72.
  EXPECT_EQ(size.cx, flat.cy + 12);
  EXPECT_EQ(size.cy, flat.cx + 12);
}

TEST(GridRichText, PlainTextAndRtfRoundTrip) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetCells(1, 1, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Erste\\par Zweite \\b fett\\b0\\par}");
  // Two \par give only one line break: the one that closes the last paragraph adds no empty line,
  // and the bold marks vanish.
  EXPECT_EQ(g.GetPlainCellText(1, 1), "Erste\r\nZweite fett");
  TRichEdit re(nullptr);
  g.CellToRichEdit(1, 1, &re);
  EXPECT_EQ(re.Text(), "Erste\r\nZweite fett");
  const std::string rtf = g.RichEditToString(&re);
  // The result goes back into a cell as a string, so no zero byte may come along from the rich
  // edit.
  EXPECT_EQ(rtf.find('\0'), std::string::npos);
  g.SetCells(2, 1, rtf);
  EXPECT_EQ(g.GetPlainCellText(2, 1), "Erste\r\nZweite fett");
  g.SetCells(3, 1, "");
  // The control still holds the text of cell (1, 1), so an empty cell has to clear it, not skip
  // the copy.
  g.CellToRichEdit(3, 1, &re);
  EXPECT_EQ(re.Text(), "");
}

TEST(GridRichText, RichCellIsPaintedInItsColours) {
  PaintStage s(420, 144);
  TQvStringGrid& g = *s.grid;
  g.SetColWidths(1, 200);
  g.SetRowHeights(1, 40);  // a line that does not fit whole is not drawn
  g.SetCells(1, 1, "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs28\\cf1 RED\\par}");
  s.Show();
  g.SetCurrentRow(4);
  ControlPicture p(&g);
  EXPECT_GT(CountNear(p, s.Cell(1, 1), clRed), 10);
  // Selected, its text takes the selection text colour.
  g.SelectionTextColor = clBlue;
  g.SetSelection(TGridRect{1, 1, 2, 2});
  ControlPicture sel(&g);
  EXPECT_GT(CountNear(sel, s.Cell(1, 1), clBlue), 10);
  // Not one red pixel may remain: the selection colour replaces the document's colour for the
  // whole text.
  EXPECT_EQ(CountNear(sel, s.Cell(1, 1), clRed), 0);
  // The selection is unchanged; the switch alone lets the text keep its own red.
  g.SelectionRTFKeep = true;
  ControlPicture kept(&g);
  EXPECT_GT(CountNear(kept, s.Cell(1, 1), clRed), 10);
}

}  // namespace

// A scroll-bar cell sized from its text scrolls over the text's wrapped height a row's height at a
// time; a scroll-bar cell of its own range and a plain cell are left alone.
TEST(GridMeasure, TextScrollBarCellsScrollOverTheirText) {
  PaintStage s(420, 144);
  TQvStringGrid& g = *s.grid;
  g.SetColWidths(1, 120);
  g.SetRowHeights(2, 30);
  g.Multilinecells = true;
  const std::string text = "erste Zeile\r\nzweite Zeile\r\ndritte Zeile\r\nvierte Zeile";
  struct Case {
    const char* name;
    bool scrollBar, fromText;
    bool sized;
  } cases[] = {
      {"text scroll bar", true, true, true},
      {"own range", true, false, false},
      {"plain cell", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes away the bar of the case before, so that the plain cell really has no graphic.
    g.RemoveCellGraphic(1, 2);
    g.SetCells(1, 2, text);
    if (c.scrollBar) {
      TCellGraphic* bar = g.NewCellGraphic(1, 2);
      bar->SetCellType(ctScrollbar);
      bar->SetCellBoolean(c.fromText);
      // Both kinds of bar start with page 5 and limit 50. SizeRowToCell must replace them for the
      // bar sized from its text and keep them for the other.
      g.SetCellScrollBarRange(1, 2, 5, 50);
    }
    g.SizeRowToCell(1, 2);
    int page = 0, limit = 0;
    g.GetCellScrollBarRange(1, 2, page, limit);
    if (!c.scrollBar) {
      // page was 0 before the call, so -1 is written by it and marks a cell without a scroll bar.
      EXPECT_EQ(page, -1);
      continue;
    }
    // Measured with wrapping on, to match the height the bar scrolls over. The page is the row
    // height of 30 set above; four lines of 15 would give a limit of 60.
    TSize size{0, 0};
    g.GetCellTextExtent(1, 2, size, true, true);
    if (c.sized) {
      EXPECT_EQ(page, 30);
      EXPECT_EQ(limit, size.cy);
      EXPECT_GT(limit, page) << "four lines are higher than the row";
    } else {
      EXPECT_EQ(page, 5);
      EXPECT_EQ(limit, 50);
    }
  }
}
