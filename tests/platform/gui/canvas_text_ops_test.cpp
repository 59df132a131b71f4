// Formatted text (DrawTextEx), flood fill, brush copy, the focus frame, saved states, image
// lists, program resources and the edit's character positions.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/draw_edge.h"
#include "platform/graphics/draw_text.h"
#include "platform/graphics/region.h"
#include "platform/graphics/image_list.h"
#include "platform/graphics/resources.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"

namespace {

// The brush stays white afterwards, so a test that wants to see its own painting sets another
// colour first.
TBitmap White(int w, int h) {
  TBitmap b(w, h);
  b.Canvas().Brush().SetColor(clWhite);
  b.Canvas().FillRect(Rect(0, 0, w, h));
  return b;
}

// Anything not exactly white counts, so the blended edge pixels of smoothed glyphs are ink too.
// Right and Bottom are exclusive.
int CountInk(TBitmap& b, const TRect& r) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += b.Canvas().Pixel(x, y) != clWhite;
  return n;
}

int CountColor(TBitmap& b, TColor c, const TRect& r) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += b.Canvas().Pixel(x, y) == c;
  return n;
}

}  // namespace

TEST(DrawTextEx, MeasuresLinesBreaksAndPrefixes) {
  TBitmap b = White(200, 100);
  TCanvas& c = b.Canvas();
  // Expected sizes come from the same canvas that is measured, so they hold for whatever font is
  // in use.
  const int lh = c.TextHeight("gh");
  struct Case {
    const char* text;
    unsigned format;
    int width;  // of the rectangle
    int lines;
    std::string widest;  // the line whose width the answer takes
  } cases[] = {
      {"abc", DT_SINGLELINE, 100, 1, "abc"},
      {"a\r\nbb\nccc", 0, 100, 3, "ccc"},
      {"aaaa bbbb cccc", DT_WORDBREAK, 0, 3, "aaaa"},  // width set below to fit one word
      {"&File", 0, 100, 1, "File"},
      {"&File", DT_NOPREFIX, 100, 1, "&File"},
      {"a&&b", 0, 100, 1, "a&b"},
      {"a\r\nb", DT_SINGLELINE, 100, 1, "a b"},
  };
  for (const Case& k : cases) {
    // Width 0 stands for one word, its space and 2 pixels more: "aaaa" fits but "aaaa bbbb" does
    // not, which gives three lines.
    const int width = k.width == 0 ? c.TextWidth("aaaa ") + 2 : k.width;
    TRect r = Rect(0, 0, width, 50);
    // DT_CALCRECT only measures: nothing is drawn, and r comes back with the text's size in place
    // of the height of 50 it went in with.
    const int h = DrawTextEx(c, k.text, r, k.format | DT_CALCRECT);
    EXPECT_EQ(h, k.lines * lh) << k.text;
    EXPECT_EQ(r.Bottom, k.lines * lh) << k.text;
    if (!(k.format & DT_WORDBREAK)) {
      EXPECT_EQ(r.Right, c.TextWidth(k.widest)) << k.text;
    }
  }
  // A word wider than the rectangle stays whole on its line.
  TRect narrow = Rect(0, 0, 5, 50);
  // The only break is at the space, so there are two lines, and the rectangle grows from 5 pixels
  // to the wider of the two words.
  EXPECT_EQ(DrawTextEx(c, "wide word", narrow, DT_WORDBREAK | DT_CALCRECT), 2 * lh);
  EXPECT_EQ(narrow.Right, std::max(c.TextWidth("wide"), c.TextWidth("word")));
}

TEST(DrawTextEx, PlacesAndCutsSingleLines) {
  TBitmap b = White(100, 40);
  TCanvas& c = b.Canvas();
  c.Font().SetColor(clBlack);
  c.SetBkMode(TRANSPARENT);
  TRect r = Rect(0, 0, 100, 40);
  const int lh = c.TextHeight("gh");
  // With DT_BOTTOM the result is the distance from the rectangle's top to the bottom of the text,
  // so it is the full 40 and not the line height.
  EXPECT_EQ(DrawTextEx(c, "x", r, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT), 40);
  // Everything drawn lies in the bottom right corner.
  const int w = c.TextWidth("x");
  EXPECT_GT(CountInk(b, Rect(100 - w, 40 - lh, 100, 40)), 0);
  EXPECT_EQ(CountInk(b, Rect(0, 0, 100 - w, 40)), 0);

  // The ellipsis keeps the text inside the rectangle.
  TBitmap e = White(200, 20);
  e.Canvas().Font().SetColor(clBlack);
  TRect er = Rect(0, 0, 40, 20);
  // DT_NOCLIP matters here: clipping cannot hide an overflow, so a clean area right of x = 40
  // proves that the text itself was shortened.
  DrawTextEx(e.Canvas(), "a rather long text that cannot fit", er, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  EXPECT_GT(CountInk(e, Rect(0, 0, 40, 20)), 0);
  EXPECT_EQ(CountInk(e, Rect(40, 0, 200, 20)), 0);
}

// Characters of a script no installed font holds are drawn as boxes by a stand-in font without a
// family; the letters around them are drawn as usual, whichever way the glyphs are rasterised.
TEST(DrawTextEx, DrawsCharactersNoFontHoldsNextToOrdinaryText) {
  for (TTextRendering rendering : {TTextRendering::trDesktop, TTextRendering::trGreyscale}) {
    SCOPED_TRACE(static_cast<int>(rendering));
    TBitmap b = White(200, 30);
    TCanvas& c = b.Canvas();
    c.Font().SetColor(clBlack);
    c.SetBkMode(TRANSPARENT);
    c.SetTextRendering(rendering);
    // Syriac (U+0710 ..) between Latin letters.
    const std::u16string text = u"ab\u0710\u0712\u0713cd";
    TRect r = Rect(0, 0, 200, 30);
    DrawTextExW(c, text, r, DT_SINGLELINE | DT_LEFT | DT_TOP);
    EXPECT_GT(CountInk(b, Rect(0, 0, c.TextWidth("ab"), 30)), 0);
    // The three Syriac characters must take up room of their own; if they were dropped, the extent
    // would be that of "abcd".
    EXPECT_GT(TextExtentW(c, text).cx, c.TextWidth("abcd"));
  }
}

TEST(CanvasOps, FloodFillSurfaceAndBorder) {
  TBitmap b = White(20, 20);
  TCanvas& c = b.Canvas();
  c.Pen().SetColor(clBlack);
  c.Brush().SetStyle(TBrushStyle::bsClear);
  // The outline covers pixels 5 to 14 each way, a 10 x 10 block with an 8 x 8 inside. The clear
  // brush leaves that inside white for the fill.
  c.Rectangle(5, 5, 15, 15);
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(clRed);
  EXPECT_TRUE(c.FloodFill(10, 10, clBlack, TFillStyle::fsBorder));
  EXPECT_EQ(CountColor(b, clRed, Rect(0, 0, 20, 20)), 8 * 8);
  c.Brush().SetColor(clBlue);
  // A surface fill spreads over connected pixels of the given colour, a border fill up to it. From
  // the corner it takes all the white around the frame, 400 - 100 pixels, and stops at the black
  // outline.
  EXPECT_TRUE(c.FloodFill(0, 0, clWhite, TFillStyle::fsSurface));
  EXPECT_EQ(CountColor(b, clBlue, Rect(0, 0, 20, 20)), 400 - 100);
  EXPECT_FALSE(c.FloodFill(50, 50, clWhite, TFillStyle::fsSurface));  // outside
}

TEST(CanvasOps, BrushCopyFocusRectAndSavedStates) {
  TBitmap src = White(4, 4);
  src.Canvas().SetPixel(1, 1, clRed);
  TBitmap dst = White(4, 4);
  dst.Canvas().Brush().SetColor(clLime);
  // Source pixels of the given colour, white, arrive in the brush's colour and the others as they
  // are: 16 pixels less the red one make 15 lime.
  dst.Canvas().BrushCopy(Rect(0, 0, 4, 4), src, Rect(0, 0, 4, 4), clWhite);
  EXPECT_EQ(CountColor(dst, clLime, Rect(0, 0, 4, 4)), 15);
  EXPECT_EQ(dst.Canvas().Pixel(1, 1), clRed);

  TBitmap f = White(10, 10);
  f.Canvas().DrawFocusRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(CountColor(f, clBlack, Rect(0, 0, 10, 10)), 18);  // every other pixel of the 36
  // Drawing the frame again at the same place takes it away, so all 100 pixels are white once
  // more.
  f.Canvas().DrawFocusRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(CountColor(f, clWhite, Rect(0, 0, 10, 10)), 100);

  TCanvas& c = f.Canvas();
  c.Brush().SetColor(clRed);
  c.Font().SetOrientation(900);
  // Brush, font and clip are all changed after this point, and restoring by the id must bring back
  // each of them; the clip was the whole bitmap.
  const int id = c.SaveState();
  c.Brush().SetColor(clBlue);
  c.Font().SetOrientation(0);
  c.SetClipRect(Rect(1, 1, 2, 2));
  c.RestoreState(id);
  EXPECT_EQ(c.Brush().Color(), clRed);
  EXPECT_EQ(c.Font().Orientation(), 900);
  EXPECT_EQ(c.ClipRect(), Rect(0, 0, 10, 10));
}

TEST(ImageLists, DrawByIndexWithTransparency) {
  TImageList list;
  list.SetSize(4, 4);
  TBitmap strip = White(8, 4);
  strip.Canvas().SetPixel(1, 1, clRed);
  strip.Canvas().SetPixel(6, 2, clBlue);
  // The strip is twice the image width, so it is cut into two images; the result is the index of
  // the first. The blue pixel at (6, 2) becomes (2, 2) of image 1, and white becomes transparent.
  EXPECT_EQ(list.AddMasked(strip, clWhite), 0);
  EXPECT_EQ(list.Count(), 2);
  TBitmap out(8, 8);
  out.Canvas().Brush().SetColor(clLime);
  out.Canvas().FillRect(Rect(0, 0, 8, 8));
  // Drawn at (2, 2), the blue pixel lands on (4, 4) and is the only one of 64 to change.
  list.Draw(out.Canvas(), 2, 2, 1);
  list.Draw(out.Canvas(), 0, 0, 7);  // past the end: nothing
  EXPECT_EQ(out.Canvas().Pixel(4, 4), clBlue);
  EXPECT_EQ(CountColor(out, clLime, Rect(0, 0, 8, 8)), 63);
}

TEST(ProgramResources, NamesCompareWithoutCase) {
  RegisterResourceData("Logo", {1, 2, 3});
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(FindResourceData("LOGO", bytes));
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(FindResourceData("nothing", bytes));
  // A bitmap is registered as a function that paints into the bitmap it is given, which sets its
  // size as well.
  RegisterResourceBitmap("dot", [](TBitmap& b) {
    b.SetSize(2, 2);
    b.Canvas().Brush().SetColor(clRed);
    b.Canvas().FillRect(Rect(0, 0, 2, 2));
  });
  TBitmap b;
  EXPECT_TRUE(LoadResourceBitmap("DOT", b));
  EXPECT_EQ(b.Canvas().Pixel(1, 1), clRed);
  EXPECT_FALSE(LoadResourceBitmap("none", b));
}

TEST(EditPositions, PositionFromCharGrowsAlongTheText) {
  TForm form(nullptr);
  // Declared after the form, the edit is destroyed before its owner and parent.
  TEdit edit(&form);
  edit.SetParent(&form);
  edit.SetText("abcdef");
  const LRESULT p0 = edit.Perform(EM_POSFROMCHAR, 0);
  const LRESULT p3 = edit.Perform(EM_POSFROMCHAR, 3);
  EXPECT_NE(p0, -1);
  // The low word of the answer is the x position, the high word y, so only x is compared.
  EXPECT_GT(p3 & 0xFFFF, p0 & 0xFFFF);
  // The characters have indexes 0 to 5; 6 is just past the end and has no position.
  EXPECT_EQ(edit.Perform(EM_POSFROMCHAR, 6), -1);
}

TEST(CanvasOps, EdgesAndCombinedClipping) {
  TBitmap b = White(10, 10);
  TRect r = Rect(0, 0, 10, 10);
  // A sunken edge is two lines thick on each side, and BF_ADJUST shrinks r to what is left inside,
  // from 10 x 10 to 6 x 6.
  EXPECT_TRUE(DrawEdge(b.Canvas(), r, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
  EXPECT_EQ(r, Rect(2, 2, 8, 8));
  // System colours are resolved to plain RGB before comparing, as the bitmap holds real colours:
  // shadow at the left and highlight at the right look sunken.
  EXPECT_EQ(b.Canvas().Pixel(0, 5), static_cast<TColor>(ColorToRGB(clBtnShadow)));
  EXPECT_EQ(b.Canvas().Pixel(9, 5), static_cast<TColor>(ColorToRGB(clBtnHighlight)));
  EXPECT_EQ(b.Canvas().Pixel(5, 5), clWhite);
  TRect top = Rect(0, 0, 10, 10);
  TBitmap t = White(10, 10);
  DrawEdge(t.Canvas(), top, BDR_RAISEDINNER, BF_TOP);
  EXPECT_EQ(CountColor(t, clWhite, Rect(0, 1, 10, 10)), 90);  // only the top line

  // Excluding a rectangle and or-ing another: only their difference and union get paint.
  TBitmap c = White(10, 10);
  c.Canvas().SetClipRect(Rect(0, 0, 5, 10));
  c.Canvas().ExcludeClipRect(Rect(0, 0, 5, 5));
  // The square lies outside the first clip rectangle, so it can be painted only because the region
  // is or-ed in.
  c.Canvas().CombineClipRegion(TRegion(Rect(8, 8, 10, 10)), static_cast<int>(TRegionOp::roOr));
  c.Canvas().Brush().SetColor(clRed);
  c.Canvas().FillRect(Rect(0, 0, 10, 10));
  // The fill asks for the whole bitmap; the clip leaves columns 0 to 4 of rows 5 to 9, 25 pixels,
  // and the 2 x 2 square.
  EXPECT_EQ(CountColor(c, clRed, Rect(0, 0, 10, 10)), 25 + 4);
  EXPECT_EQ(c.Canvas().Pixel(2, 2), clWhite);
  EXPECT_EQ(c.Canvas().Pixel(9, 9), clRed);
}
