// Alignment and shown texts of cells (number alignment, the float format event) and the edit
// texts and per-cell and per-row accessors.
#include <gtest/gtest.h>

#include <string>

#include "paint_stage.h"
#include "tests/support/locale_fixture.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_support.h"

namespace {

// Exposes the edit-text protocol the in-place editor uses.
class EditGrid : public TQvStringGrid {
public:
  using TQvStringGrid::GetEditText;
  using TQvStringGrid::SetEditText;
  using TQvStringGrid::TQvStringGrid;
};

// GetCellAlignment fills both alignments by reference, so a vertical one has to be passed too, and
// it is dropped here.
TAlignment HAlignOf(TQvStringGrid& g, int c, int r) {
  TAlignment h;
  TVAlignment v;
  g.GetCellAlignment(c, r, h, v);
  return h;
}

// The same value is written as either locale spells it: 12,5 is tried only under German settings
// and 12.5 only under English ones. A date, a number with a unit and an empty text count as text
// and stay left.
TEST(GridFormat, NumbersAlignRightUnderBothLocales) {
  struct Case {
    const char* english;
    const char* german;
    TAlignment expected;
  } cases[] = {
      {"12.5", "12,5", taRightJustify}, {"-3", "-3", taRightJustify},       {"1E5", "1E5", taRightJustify},
      {"12 kg", "12 kg", taLeftJustify}, {"3.1.2020", "3.1.2020", taLeftJustify}, {"", "", taLeftJustify},
      {"abc", "abc", taLeftJustify},
  };
  for (bool german : {false, true}) {
    ScopedLocale locale(german ? GermanLocale() : EnglishLocale());
    // Declared after the locale object, so the grid is built later and destroyed before it.
    PaintStage s;
    TQvStringGrid& g = *s.grid;
    g.AutoNumAlign = true;
    for (const Case& c : cases) {
      g.SetCells(1, 1, german ? c.german : c.english);
      EXPECT_EQ(HAlignOf(g, 1, 1), c.expected) << (german ? c.german : c.english);
    }
  }
}

TEST(GridFormat, CellAlignmentEventAndHotmailColumn) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetCells(1, 1, "text");
  // Nothing has given this cell properties yet, so the test relies on GetCellProperties handing
  // out a record it can write to.
  g.GetCellProperties(1, 1)->Alignment = taCenter;
  EXPECT_EQ(HAlignOf(g, 1, 1), taCenter);  // the cell's own alignment without AutoNumAlign
  g.AutoNumAlign = true;
  EXPECT_EQ(HAlignOf(g, 1, 1), taLeftJustify);  // ...is not consulted with it

  // A formula aligns by the text the formula hook shows.
  struct FormulaGrid : TQvStringGrid {
    using TQvStringGrid::TQvStringGrid;
    // The stored text =A1+B1 is no number, so a right alignment can only come from this 42.
    void GetFormulaDisplayText(int, int, std::string& Text) override { Text = "42"; }
  };
  auto* f = new FormulaGrid(s.form.get());
  f->AutoNumAlign = true;
  f->SetCells(1, 1, "=A1+B1");
  EXPECT_EQ(HAlignOf(*f, 1, 1), taRightJustify);

  // AutoNumAlign is still on, so the centred answer for column 0 shows that the row select decides
  // that column before the number rule does.
  g.MouseActions()->SetHotmailRowSelect(true);
  EXPECT_EQ(HAlignOf(g, 0, 1), taCenter);
  // The event names its second int as the column, while GetCellAlignment takes the column first. H
  // and V arrive by reference, so what the handler leaves there wins, here even over the centring
  // of column 0.
  g.OnGetAlignment = [](TObject*, int, int ACol, TAlignment& H, TVAlignment& V) {
    if (ACol == 0) H = taRightJustify;
    V = vtaBottom;
  };
  TAlignment h;
  TVAlignment v;
  g.GetCellAlignment(0, 1, h, v);
  EXPECT_EQ(h, taRightJustify);
  EXPECT_EQ(v, vtaBottom);
}

// With ftVCL, 7.6 under %d is rounded to 8 rather than cut to 7, and 255 under %x gives FF. A
// format without a conversion letter (%5), an empty format and ftExcel leave the cell text as it
// was stored.
TEST(GridFormat, FloatFormatEventShapesNumbers) {
  struct Case {
    const char* text;
    const char* format;
    TFormatType type;
    const char* shown;
  } cases[] = {
      {"3.14159", "%.1f", ftVCL, "3.1"},   {"7.6", "%d", ftVCL, "8"},       {"3.14159", "%5", ftVCL, "3.14159"},
      {"3.14159", "%.1f", ftExcel, "3.14159"}, {"abc", "%.1f", ftVCL, "abc"}, {"12", "%.2f", ftVCL, "12.00"},
      {"255", "%x", ftVCL, "FF"},           {"2", "", ftVCL, "2"},
  };
  ScopedLocale locale(EnglishLocale());
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  std::string text;
  g.SetCells(1, 1, "3.14159");
  g.GetFormattedCellText(1, 1, text);
  EXPECT_EQ(text, "3.14159");  // FloatFormat alone changes nothing
  int fired = 0;
  for (const Case& c : cases) {
    g.SetCells(1, 1, c.text);
    g.SetFormatType(c.type);
    g.OnGetFloatFormat = [&](TObject*, int, int, bool& IsFloat, std::string& Format) {
      ++fired;
      EXPECT_TRUE(IsFloat);
      // The grid offers this format although the test sets none. The handler then replaces it, and
      // the text is shaped by what it leaves in Format.
      EXPECT_EQ(Format, "%.2f");
      Format = c.format;
    };
    g.GetFormattedCellText(1, 1, text);
    EXPECT_EQ(text, c.shown) << c.text << " " << c.format;
  }
  // Eight cases less the text abc make seven. The event is thus raised once for a number, even
  // where the format or the format type then leaves the text unchanged.
  EXPECT_EQ(fired, 7);  // not for a text that is no number
}

TEST(GridFormat, FloatFormatUnderGermanSettings) {
  ScopedLocale locale(GermanLocale());
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  // The comma has to be understood on the way in and written on the way out: 3,14159 under %.2f
  // becomes 3,14. The handler leaves IsFloat alone, so the grid itself must have recognised the
  // number.
  g.SetCells(1, 1, "3,14159");
  g.OnGetFloatFormat = [](TObject*, int, int, bool&, std::string& Format) { Format = "%.2f"; };
  std::string text;
  g.GetFormattedCellText(1, 1, text);
  EXPECT_EQ(text, "3,14");
}

TEST(GridCellAccess, EditTextStripsTagsAndFollowsMergesAndHiddenColumns) {
  PaintStage s;
  auto* g = new EditGrid(s.form.get());
  g->SetParent(s.form.get());
  g->SetColCount(6);
  g->SetCells(1, 1, "<b>bold</b> text");
  // Only the edit text loses its tags; the stored text keeps them, as the next read with
  // EditWithTags shows.
  EXPECT_EQ(g->GetEditText(1, 1), "bold text");
  g->EditWithTags = true;
  EXPECT_EQ(g->GetEditText(1, 1), "<b>bold</b> text");

  // The merge starts at (2, 2) and is two columns by two rows, so (3, 3) is its far corner. A text
  // entered there is stored in the base cell, and the covered cell stays empty.
  g->MergeCells(2, 2, 2, 2);
  g->SetEditText(3, 3, "into the base");
  EXPECT_EQ(g->GetPlainCell(2, 2), "into the base");
  EXPECT_EQ(g->GetPlainCell(3, 3), "");

  g->SetColVisible(1, false);  // display column 3 is real column 4
  g->SetEditText(3, 1, "moved");
  // GetPlainCell counts real columns while SetEditText counts shown ones, so the same cell is 4
  // here and 3 there.
  EXPECT_EQ(g->GetPlainCell(4, 1), "moved");
}

TEST(GridCellAccess, PlainTextAndCurrentCellTexts) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetCells(1, 1, "a<BR>b <i>c</i>");
  // A BR tag turns into a CR LF pair, while the other tags vanish without a trace.
  EXPECT_EQ(g.GetPlainCellText(1, 1), "a\r\nb c");
  g.SetCells(2, 1, "<CONTROL TYPE=\"CHECK\" ID=\"c1\">");
  EXPECT_TRUE(g.HasCellControls(2, 1));
  EXPECT_FALSE(g.HasCellControls(1, 1));

  // Covers (1, 2) and (2, 2). The current cell is then put on the covered one, so the read and
  // both writes below must find their way to the base cell.
  g.MergeCells(1, 2, 2, 1);
  g.SetCells(1, 2, "base");
  g.SetCurrentCol(2);
  g.SetCurrentRow(2);
  EXPECT_EQ(g.GetCurrentCellText(), "base");
  g.SetCurrentCellText("new");
  EXPECT_EQ(g.GetPlainCell(1, 2), "new");
  g.SetCurrentEditText("edited");
  EXPECT_EQ(g.GetPlainCell(1, 2), "edited");
}

TEST(GridCellAccess, CellAccessorsCreateNothingOnRead) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  EXPECT_EQ(g.GetCellColor(1, 1), clNone);
  EXPECT_FALSE(g.GetCellReadOnly(1, 1));
  EXPECT_EQ(g.GetCellControl(1, 1), nullptr);
  // Has to stand before the setters: it shows that the three reads above answered with defaults
  // without making a properties record.
  EXPECT_FALSE(g.HasCellProperties(1, 1));
  g.SetCellColor(1, 1, clRed);
  g.SetCellFontColor(1, 1, clBlue);
  g.SetCellColorTo(1, 1, clYellow);
  EXPECT_EQ(g.GetCellColor(1, 1), clRed);
  EXPECT_EQ(g.GetCellProperties(1, 1)->FontColor, clBlue);
  EXPECT_EQ(g.GetCellProperties(1, 1)->BrushColorTo(), clYellow);
}

TEST(GridCellAccess, RowColoursClearedKeepWhatCellsStillCarry) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetRowColor(2, clRed);
  for (int c = 1; c < 5; ++c) EXPECT_EQ(g.GetCellColor(c, 2), clRed);
  EXPECT_FALSE(g.HasCellProperties(0, 2));  // fixed columns are never touched
  auto* check = new TCellGraphic;
  check->SetCellType(ctCheckBox);
  g.SetCellGraphic(2, 2, check);
  g.MergeCells(3, 2, 2, 1);
  // Clearing a row colour drops a cell's properties only if nothing else is left in them. Column 1
  // had the colour alone, column 2 also has a graphic and column 3 is the base of a merge.
  g.SetRowColor(2, clNone);
  EXPECT_FALSE(g.HasCellProperties(1, 2));  // only a colour: its properties go
  ASSERT_TRUE(g.HasCellProperties(2, 2));   // the check box stays, without colour
  EXPECT_EQ(g.GetCellColor(2, 2), clNone);
  ASSERT_TRUE(g.HasCellProperties(3, 2));  // the merge stays
  EXPECT_EQ(g.GetCellColor(3, 2), clNone);

  g.SetCellColor(1, 3, clYellow);
  g.SetRowFontColor(3, clBlue);
  g.SetRowFontColor(3, clNone);
  ASSERT_TRUE(g.HasCellProperties(1, 3));  // a cell with a background keeps its font colour
  EXPECT_EQ(g.GetCellProperties(1, 3)->FontColor, clBlue);

  g.SetRowColorTo(3, clGreen);
  EXPECT_EQ(g.GetCellProperties(4, 3)->BrushColorTo(), clGreen);
  // Unlike the font colour case above, clearing this colour removes the whole record of (1, 3),
  // although a background and a font colour had been set on it.
  g.SetRowColorTo(3, clNone);
  EXPECT_FALSE(g.HasCellProperties(1, 3));
}

TEST(GridCellAccess, HiddenRowsReadThroughTheirItems) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetCells(1, 2, "shown");
  g.SetCellColor(1, 2, clRed);
  // Real row 1 is taken out of the grid: two stored texts, the second with properties.
  TGridItem* hidden = g.HiddenRowItems()->Add();
  hidden->SetIdx(1);
  // The position in the list is the column: a is column 0 without properties, b is column 1 with
  // its properties as the attached object.
  hidden->Items().Add("a");
  TCellProperties props(&g, 1, 1);
  hidden->Items().AddObject("b", &props);
  // The row handed to the event is the real one, which is why the mark appears on the texts of
  // hidden row 1.
  g.OnGetDisplText = [](TObject*, int, int ARow, std::string& Value) {
    if (ARow == 1) Value += "!";
  };
  EXPECT_EQ(g.GetAllCellText(1, 1), "b!");
  EXPECT_EQ(g.GetAllCellProperties(1, 1), &props);
  EXPECT_EQ(g.GetAllCellProperties(0, 1), nullptr);
  // A column beyond the stored entries: no properties (no index error) and an empty text,
  // the list padded up to that column.
  EXPECT_EQ(g.GetAllCellProperties(4, 1), nullptr);
  EXPECT_EQ(g.GetAllCellText(3, 1), "!");
  // The text read of column 3 grew the list from two entries to four (0 to 3). The properties read
  // of column 4 came earlier and added nothing, or the count would be five.
  EXPECT_EQ(hidden->Items().Count(), 4);
  // A shown row by its real index: real row 3 is display row 2.
  EXPECT_EQ(g.GetAllCellText(1, 3), "shown");
  EXPECT_EQ(g.GetAllCellProperties(1, 3), g.GetExistingCellProperties(1, 2));
  EXPECT_EQ(g.GetAllCellProperties(2, 3), nullptr);
  EXPECT_EQ(g.GetAllCellText(-1, 3), "");
  // Real row 3 is on display, so no hidden item stands for it.
  EXPECT_EQ(g.GetHiddenRowItems(3), nullptr);
  // The list holds only a pointer to props, a local that is destroyed before the grid is, so the
  // entry is taken out first.
  hidden->Items().Clear();
}

}  // namespace
