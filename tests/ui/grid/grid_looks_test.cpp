// Looks and colour styles: the key colours each writes, the selection it paints, and a form
// styler restyling the grid.
#include <gtest/gtest.h>

#include <functional>

#include "paint_stage.h"
#include "tests/support/ui_rig.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/grid_options.h"
#include "ui/style/app_styler.h"

namespace {

// Takes a colour written as 0xRRGGBB and passes its bytes to RGB, which puts red in the lowest
// byte, so Hex(0xB6CAEA) gives 0xEACAB6. A raw literal would compare with red and blue exchanged.
constexpr TColor Hex(std::uint32_t v) {
  return RGB(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v));
}

TEST(GridLooks, LooksWriteTheirColours) {
  struct Case {
    TGridLook look;
    TColor selection;
    TColor fixedFrom;  // the fixed colour painting reads (LookColors)
    int selectionLook;
    DERIRerur style;
  } cases[] = {
      {glStandard, clHighlight, clBtnFace, 0, tsCustom},
      {glXP, Hex(0xB6CAEA), clWhite, 0, tsCustom},
      {glZUV, Hex(0xB6CAEA), clWhite, 0, tsCustom},
      {glVista, Hex(0xB6CAEA), clWhite, 1, tsWindowsVista},
      {glWin7, Hex(0xB6CAEA), Hex(0xFAFCFD), 2, tsWindows7},
      {glOffice2007, Hex(0xF1C15E), Hex(0xF6F9FB), 3, tsOffice2007Luna},
  };
  for (const Case& c : cases) {
    PaintStage s;
    TQvStringGrid& g = *s.grid;
    // Both fields are written directly to give each case a known start. The start look must differ
    // from the look under test, because setting the current look again writes nothing.
    g.Look = glClassic;
    g.UIStyle = tsCustom;
    g.SetLook(c.look);
    EXPECT_EQ(g.Look, c.look);
    EXPECT_EQ(g.SelectionColor, c.selection) << c.look;
    // LookColors holds resolved colours, so an expected system colour such as clBtnFace goes
    // through ColorToRGB first. SelectionColor is compared as written and keeps clHighlight
    // unresolved.
    EXPECT_EQ(g.LookColors().Fixed, static_cast<TColor>(ColorToRGB(c.fixedFrom))) << c.look;
    EXPECT_EQ(g.SelectionLook(), c.selectionLook) << c.look;
    EXPECT_EQ(g.UIStyle, c.style) << c.look;
    EXPECT_EQ(g.BorderColor(), Hex(0x7F9DB9)) << c.look;
  }
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetLook(glVista);
  EXPECT_EQ(g.LookColors().Hover, Hex(0xE3F7FF));
  EXPECT_EQ(g.LookColors().HoverBorder, Hex(0x93C9E3));
  // A colour no look in the table writes: had the second call done its work again, the selection
  // would be back at 0xB6CAEA.
  g.SelectionColor = clRed;
  g.SetLook(glVista);  // the same look again changes nothing
  EXPECT_EQ(g.SelectionColor, clRed);
  // The preset text shows whether GetLookName writes at all. For glCustom it leaves the string
  // alone, so a caller has to initialise it.
  std::string name = "unchanged";
  TQvStringGrid::GetLookName(glCustom, name);
  EXPECT_EQ(name, "unchanged");
  TQvStringGrid::GetLookName(glXP, name);
  EXPECT_EQ(name, "Windows XP");
}

TEST(GridLooks, StylesWriteTheirColours) {
  struct Case {
    DERIRerur style;
    TColor selection, selectionText, gridLine, fixedLine, fixed;
  } cases[] = {
      {tsOffice2003Blue, Hex(0xFBE694), clBlack, Hex(0xC0C0C0), Hex(0x808080), Hex(0xCBE1FC)},
      {tsOffice2007Luna, Hex(0xF1C15E), clBlack, Hex(0xEBEDF1), Hex(0xA4BBD1), Hex(0xF6F9FB)},
      {tsWindows8, Hex(0x26A0DA), clWhite, Hex(0xDADBDC), Hex(0xDADBDC), Hex(0xF5F6F7)},
      {tsOffice2010Black, Hex(0xB7DBFF), clBlack, Hex(0xC0C0C0), Hex(0x444444), Hex(0x6A6A6A)},
      {tsOffice2013Gray, Hex(0x26A0DA), clWhite, Hex(0xABABAB), Hex(0xABABAB), Hex(0xF3F3F3)},
      {tsOffice2016Gray, Hex(0xC6C6C6), clBlack, Hex(0xD4D4D4), Hex(0xD3D3D3), Hex(0x6A6A6A)},
      {tsOffice2019Black, Hex(0x605E5C), clWhite, Hex(0xD4D4D4), Hex(0x999999), Hex(0x262626)},
  };
  for (const Case& c : cases) {
    // A new stage for each style, so a colour that a style fails to write cannot be left over from
    // the one before.
    PaintStage s;
    TQvStringGrid& g = *s.grid;
    g.SetUIStyle(c.style);
    EXPECT_EQ(g.UIStyle, c.style);
    EXPECT_EQ(g.SelectionColor, c.selection) << c.style;
    EXPECT_EQ(g.SelectionTextColor, c.selectionText) << c.style;
    EXPECT_EQ(g.GridLineColor(), c.gridLine) << c.style;
    EXPECT_EQ(g.GridFixedLineColor(), c.fixedLine) << c.style;
    EXPECT_EQ(g.LookColors().Fixed, c.fixed) << c.style;
    EXPECT_EQ(g.SearchFooter()->Color(), c.fixed) << c.style;
  }
}

TEST(GridLooks, ApplicationColourAndCustomStyle) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.ApplyUIStyle(tsOffice2016White, Hex(0x0078D7));
  // From 0x0078D7: green 120 * 1.6 = 192 = 0xC0, blue 215 * 1.6 = 344 is held at 0xFF, and red
  // stays 0.
  EXPECT_EQ(g.ControlLook()->FixedGradientHoverFrom(), Hex(0x00C0FF));  // lightened by 60 %, capped
  EXPECT_EQ(g.ActiveCellFont()->Color(), Hex(0x0078D7));
  // The same style without an application colour: the hover gradient must return to white, not
  // keep the value derived by the call before.
  g.ApplyUIStyle(tsOffice2016White, clNone);
  EXPECT_EQ(g.ControlLook()->FixedGradientHoverFrom(), clWhite);

  const TColor before = g.SelectionColor;
  // Set to metro first, so that the two calls below can be told apart: tsCustom leaves the scroll
  // type and colours alone, a real style such as tsWindows7 resets the scroll type to ssNormal.
  g.ScrollType = ssMetro;
  g.SetUIStyle(tsCustom);
  EXPECT_EQ(g.UIStyle, tsCustom);
  EXPECT_EQ(g.SelectionColor, before);
  EXPECT_EQ(g.ScrollType, ssMetro);
  g.SetUIStyle(tsWindows7);
  EXPECT_EQ(g.ScrollType, ssNormal);
}

TEST(GridLooks, SelectionIsPaintedInTheStylesColour) {
  for (DERIRerur style : {tsOffice2003Blue, tsWindows8, tsOffice2010Blue, tsOffice2019Gray}) {
    PaintStage s;
    TQvStringGrid& g = *s.grid;
    g.SetUIStyle(style);
    // Without a second gradient colour the selection is a flat fill, so a single pixel can be
    // compared exactly.
    g.SelectionColorTo = clNone;
    g.SetSelection(TGridRect{1, 1, 3, 3});
    s.Show();
    ControlPicture p(&g);
    const TRect c = s.Cell(2, 2);
    EXPECT_EQ(p.Pixel(c.Left + 10, c.Top + 10), static_cast<TColor>(ColorToRGB(g.SelectionColor))) << style;
  }
}

}  // namespace

namespace {

TEST(GridLooks, AFormStylerRestylesTheGrid) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  // Owned by the form, so the test does not delete it. The grid is never handed to the styler; it
  // is reached through the form they share.
  auto* styler = new TQvFormStyler(s.form.get());
  styler->SetStyle(tsOffice2007Luna);
  EXPECT_EQ(g.UIStyle, tsOffice2007Luna);
  EXPECT_EQ(g.SelectionColor, Hex(0xF1C15E));

  const TMetroColors m = MakeMetroColors(true, clBlue);
  styler->ApplyMetro(m);
  EXPECT_TRUE(g.MetroInUse());
  EXPECT_EQ(g.Look, glClassic);
  EXPECT_TRUE(g.Flat());
  EXPECT_EQ(g.ScrollType, ssMetro);
  EXPECT_EQ(g.Color(), m[0]);
  EXPECT_EQ(g.FixedColor(), m[3]);
  EXPECT_EQ(g.SelectionColor, m[6]);
  EXPECT_EQ(g.ControlLook()->ControlStyle(), csGlyph);
  EXPECT_EQ(g.BorderStyle, bsNone);
  // The next style takes the metro scroll bars back.
  g.SetUIStyle(tsOffice2010Blue);
  EXPECT_EQ(g.ScrollType, ssNormal);
}

}  // namespace

namespace {

// Button cells and always-visible editor buttons of a metro grid take the record's colours by
// state: fill #1 normal, #10 hot, #7 pressed; the caption #3 while normal.
TEST(GridLooks, MetroButtonsPaintInTheRecordsColours) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  TMetroColors m = MakeMetroColors(true, RGB(0, 0, 200));
  // The record numbers above count from one and the array from zero: #1 is m[0], #3 is m[2], #7 is
  // m[6] and #10 is m[9]. The colours are far apart, so a pixel count tells which entry was used.
  m[0] = RGB(250, 240, 10);   // button colour
  m[2] = RGB(200, 0, 0);      // text colour
  m[9] = RGB(0, 150, 0);      // hot
  m[6] = RGB(0, 0, 150);      // pressed
  g.ApplyMetroStyle(m);
  g.ScrollType = ssNormal;
  g.SetScrollBars(ssNone);
  // Has to follow ApplyMetroStyle, since a metro style also writes m[0] as the grid's own colour.
  // On a background of m[0] the counts below would pass with no button drawn.
  g.SetColor(clWhite);
  auto* b = new TCellGraphic;
  b->SetCellType(ctButton);
  // Packs 18 into the high 16 bits and 50 into the low ones. The rectangle counted below ends 50
  // pixels across and 18 down from the cell's corner to match.
  b->SetCellIndex((18 << 16) | 50);
  b->SetCellText("WWW");
  // The pointer stays in use after this call: the pressed case changes the graphic in place.
  g.SetCellGraphic(2, 2, b);
  g.DefaultEditor = edComboList;
  g.ControlLook()->SetDropDownAlwaysVisible(true);
  s.Show();
  // Moves the current cell away from (2, 2) and (3, 3), so that the colours read there are not
  // those of a current cell.
  g.SetCurrentCol(4);
  g.SetCurrentRow(4);
  const TRect c = s.Cell(2, 2);
  const TRect inside = Rect(c.Left + 3, c.Top + 3, c.Left + 50, c.Top + 18);
  struct Case {
    const char* what;
    std::function<void()> set;
    TColor fill;
  } cases[] = {
      {"normal", [] {}, m[0]},
      {"hot", [&] { g.HoverButtonCell = Point(2, 2); }, m[9]},
      {"pressed", [&] { b->SetCellBoolean(true); }, m[6]},
  };
  // The order matters, as each state adds to the last. The cell is still hot when it is pressed,
  // so the third case also shows that pressed wins over hot.
  for (const Case& k : cases) {
    k.set();
    ControlPicture p(&g);
    // The rectangle is 47 x 15 = 705 pixels; asking for more than 200 leaves room for the caption
    // and the edges.
    EXPECT_GT(p.Count(k.fill, inside), 200) << k.what;
    if (k.fill == m[0]) {
      EXPECT_GT(CountNear(p, inside, m[2], 50), 10) << k.what;  // caption
    }
  }
  // A combo cell's always-visible button in the same look.
  ControlPicture p(&g);
  // This cell is neither hot nor pressed, and the grid is white, so m[0] in its last 16 pixels can
  // only come from the drop-down button.
  const TRect combo = s.Cell(3, 3);
  EXPECT_GT(p.Count(m[0], Rect(combo.Right - 16, combo.Top, combo.Right, combo.Bottom)), 40);
}

}  // namespace
