// Layout, drawing and hit testing of mini-HTML texts on a bitmap with the pinned test font:
// line breaking and fitting, alignment, anchors, measuring, pictures and in-cell controls, as
// the grid's cells and hints call it. Sizes are checked against TextHeight("gh") and text widths.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/image_list.h"
#include "tests/support/html_call.h"
#include "ui/html/control_tags.h"
#include "platform/graphics/resources.h"
#include "ui/html/html_picture.h"

namespace {

struct Cell {
  TBitmap bmp;
  Cell(int w, int h) : bmp(w, h) {
    Clear();
    bmp.Canvas().Font().SetName("DejaVu Sans");
    bmp.Canvas().Font().SetHeight(-12);
    bmp.Canvas().Font().SetColor(clBlack);
  }
  void Clear() {
    bmp.Canvas().Brush().SetStyle(TBrushStyle::bsSolid);
    bmp.Canvas().Brush().SetColor(clWhite);
    bmp.Canvas().FillRect(Rect(0, 0, bmp.Width(), bmp.Height()));
  }
  TCanvas& C() { return bmp.Canvas(); }
  int Ink(const TRect& r) {
    int n = 0;
    for (int y = std::max(0, r.Top); y < std::min(bmp.Height(), r.Bottom); ++y)
      for (int x = std::max(0, r.Left); x < std::min(bmp.Width(), r.Right); ++x)
        n += bmp.Canvas().Pixel(x, y) != clWhite;
    return n;
  }
  int Count(TColor c, const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += bmp.Canvas().Pixel(x, y) == c;
    return n;
  }
  // The leftmost and rightmost columns with ink.
  std::pair<int, int> InkColumns() {
    int l = bmp.Width(), r = -1;
    for (int x = 0; x < bmp.Width(); ++x)
      if (Ink(Rect(x, 0, x + 1, bmp.Height())) > 0) l = std::min(l, x), r = x;
    return {l, r};
  }
  int GH() { return bmp.Canvas().TextHeight("gh"); }
};

TBitmap Solid(int w, int h, TColor c) {
  TBitmap b(w, h);
  b.Canvas().Brush().SetColor(c);
  b.Canvas().FillRect(Rect(0, 0, w, h));
  return b;
}

}  // namespace

TEST(HtmlLayout, EmptyTextDrawsNothingAndIsOneLineHigh) {
  Cell cell(100, 40);
  HtmlCall h;
  EXPECT_FALSE(h.Run(cell.C(), "", Rect(0, 0, 100, 40)));
  EXPECT_EQ(h.width, 0);
  EXPECT_EQ(h.height, cell.GH());
  EXPECT_EQ(cell.Ink(Rect(0, 0, 100, 40)), 0);
  EXPECT_EQ(h.mouseAnchor, -1);
}

TEST(HtmlLayout, LineBreaksAndPlainText) {
  Cell cell(100, 60);
  const int gh = cell.GH();
  struct Case {
    const char* text;
    int lines;
    std::string plain;
  } cases[] = {{"a<BR>b", 2, "a\rb"}, {"a\r\nb", 2, "a\rb"}, {"<b>bold</b> <i>it</i>", 1, "bold it"},
               {"x<qq tag>y", 1, "xy"}, {"&amp;lt;", 1, "&lt;"}, {"&Eacute;t&eacute;", 1, "\xC9t\xE9"},
               {"&#65;&#x42;", 1, "AB"}, {"a<Z>hidden</Z>b", 1, "ahiddenb"}, {"<#name>", 1, "#name"}};
  for (const Case& c : cases) {
    HtmlCall h;
    h.measureOnly = true;
    h.Run(cell.C(), c.text, Rect(0, 0, 100, 60));
    EXPECT_EQ(h.height, c.lines * gh) << c.text;
    EXPECT_EQ(h.plainText, c.plain) << c.text;
  }
  HtmlCall h;
  h.measureOnly = true;
  h.Run(cell.C(), "a<Z>hidden</Z>b", Rect(0, 0, 100, 60));
  EXPECT_EQ(h.width, cell.C().TextWidth("ab"));  // hidden text takes no room
}

TEST(HtmlLayout, WordWrapBreaksOnlyAtBlanks) {
  Cell cell(200, 100);
  const int gh = cell.GH();
  const int word = cell.C().TextWidth("aaaa");
  const TRect narrow = Rect(0, 0, cell.C().TextWidth("aaaa ") + 4, 100);
  HtmlCall h;
  h.measureOnly = true;
  h.Run(cell.C(), "aaaa bbbb cccc", narrow);
  EXPECT_EQ(h.height, 3 * gh);
  EXPECT_EQ(h.width, std::max({word, cell.C().TextWidth("bbbb"), cell.C().TextWidth("cccc")}));
  // A word longer than the line stays whole on its line.
  HtmlCall w;
  w.measureOnly = true;
  w.Run(cell.C(), "averyveryverylongword", Rect(0, 0, 50, 100));
  EXPECT_EQ(w.height, gh);
  EXPECT_EQ(w.width, cell.C().TextWidth("averyveryverylongword"));
  // A word split by a tag is never broken.
  HtmlCall t;
  t.measureOnly = true;
  t.Run(cell.C(), "aaaa<b>bbbb</b>", narrow);
  EXPECT_EQ(t.height, gh);
}

TEST(HtmlLayout, WithoutWordWrapTheLineIsCutWithAnEllipsis) {
  Cell cell(300, 30);
  HtmlCall h;
  h.wordWrap = false;
  h.Run(cell.C(), "aaaa bbbb cccc dddd <b>eeee</b> <i>more</i>", Rect(0, 0, 60, 30));
  EXPECT_EQ(cell.Ink(Rect(60, 0, 300, 30)), 0);  // nothing beyond the right edge
  EXPECT_GT(cell.Ink(Rect(0, 0, 60, 30)), 0);
  // The first fragment that does not fit stays on the line; the rest of the text is dropped.
  EXPECT_EQ(h.plainText, "aaaa bbbb cccc dddd eeee");
}

TEST(HtmlLayout, ParagraphAlignment) {
  Cell right(200, 30);
  HtmlCall h;
  h.Run(right.C(), "<P align=\"right\">x</P>", Rect(0, 0, 200, 30));
  auto [l1, r1] = right.InkColumns();
  EXPECT_GE(l1, 200 - right.C().TextWidth("x") - 1);
  EXPECT_LE(r1, 199);
  Cell centre(200, 30);
  HtmlCall c;
  c.Run(centre.C(), "<P align=\"center\">x</P>", Rect(0, 0, 200, 30));
  auto [l2, r2] = centre.InkColumns();
  EXPECT_NEAR((l2 + r2) / 2.0, 100, 4);
}

// A floating paragraph keeps its side: the text after it goes on beside it from its top, until
// the lines pass it; a float on the right stands against the right edge. Without room beside it
// the text goes on below.
TEST(HtmlLayout, FloatingParagraphsLetTheTextFlowBesideThem) {
  struct Case {
    const char* name;
    std::string text;
    int width;
    bool beside;  // the second word on the float's first line
    bool right;   // the float's word at the right edge
  };
  const Case cases[] = {
      {"left", "<P FLOAT=\"LEFT\">WWW</P>ii", 200, true, false},
      {"right", "<P FLOAT=\"RIGHT\">WWW</P>ii", 200, true, true},
      {"no room", "<P FLOAT=\"LEFT\">WWW</P>ii", 0, false, false},
      {"plain paragraph", "<P>WWW</P>ii", 200, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cell cell(200, 60);
    const int www = cell.C().TextWidth("WWW"), gh = cell.GH();
    const int width = c.width > 0 ? c.width : www + 3;  // no room left beside the float
    HtmlCall h;
    h.Run(cell.C(), c.text, Rect(0, 0, width, 60));
    const int firstLineInk = cell.Ink(Rect(0, 0, width, gh));
    const int secondLineInk = cell.Ink(Rect(0, gh, width, 2 * gh));
    auto [left, right] = cell.InkColumns();
    if (c.beside) {
      EXPECT_EQ(secondLineInk, 0) << "both words stand on one line";
      EXPECT_EQ(h.height, gh);
      if (c.right) {
        EXPECT_GE(right, width - 3) << "the float at the right edge";
        EXPECT_LE(left, 3) << "the text at the left edge";
      } else {
        // The text begins right of the float and its reserve.
        EXPECT_EQ(cell.Ink(Rect(www + 2, 0, www + 3, gh)), 0);
        EXPECT_GT(cell.Ink(Rect(www + 3, 0, width, gh)), 0);
        EXPECT_LE(left, 3);
      }
    } else {
      EXPECT_GT(firstLineInk, 0);
      EXPECT_GT(secondLineInk, 0) << "the text goes on below";
      EXPECT_EQ(h.height, 2 * gh);
    }
  }
  // Lines that pass the float's bottom have the whole width again.
  Cell cell(200, 100);
  const int gh = cell.GH();
  HtmlCall h;
  h.Run(cell.C(), "<P FLOAT=\"LEFT\">WWW<BR>WWW</P>a<BR>b<BR>c<BR>d", Rect(0, 0, 200, 100));
  const int www = cell.C().TextWidth("WWW");
  EXPECT_GT(cell.Ink(Rect(www + 3, 0, 200, gh)), 0) << "a beside the float";
  EXPECT_GT(cell.Ink(Rect(0, 3 * gh, www, 4 * gh)), 0) << "d at the left edge again";
  EXPECT_EQ(h.height, 4 * gh);
}

// The red zig-zag under marked text ends where the text is cut: a word wider than its line marks
// nothing beyond the layout rectangle.
TEST(HtmlDraw, ErrorMarkingStaysWithinTheLine) {
  Cell cell(160, 30);
  HtmlCall h;
  h.Run(cell.C(), "<E>Abseitsfehlentscheidung</E>", Rect(0, 0, 60, 30));
  EXPECT_GT(cell.Count(clRed, Rect(0, 0, 60, 30)), 10);
  EXPECT_EQ(cell.Count(clRed, Rect(62, 0, 160, 30)), 0);
}

TEST(HtmlLayout, MeasureOnlyDrawsNothingAndLaysOutEverything) {
  Cell cell(100, 20);
  const int gh = cell.GH();
  HtmlCall h;
  h.measureOnly = true;
  h.x = 5;
  h.y = 5;
  EXPECT_FALSE(h.Run(cell.C(), "<A HREF=\"h\">a</A><BR>b<BR>c<BR>d", Rect(0, 0, 100, 20)));
  EXPECT_EQ(cell.Ink(Rect(0, 0, 100, 20)), 0);
  EXPECT_EQ(h.height, 4 * gh);

  // Painting stops before a line that would start below the rectangle.
  Cell paint(100, 100);
  HtmlCall p;
  p.Run(paint.C(), "a<BR>b<BR>c<BR>d", Rect(0, 0, 100, 2 * gh + 1));
  EXPECT_GT(paint.Ink(Rect(0, 0, 100, 2 * gh)), 0);
  EXPECT_EQ(paint.Ink(Rect(0, 2 * gh + 1, 100, 100)), 0);
}

TEST(HtmlHitTest, AnchorUnderThePoint) {
  Cell cell(200, 40);
  const int gh = cell.GH();
  const std::string text = "go <A HREF=\"h\" TITLE=\"t\">link</A> and <A HREF=\"g\">more</A>";
  const int linkX = 1 + cell.C().TextWidth("go ") + 3;
  HtmlCall h;
  h.x = linkX;
  h.y = gh / 2;
  h.controlQuery = true;  // as the grid asks: no painting
  EXPECT_TRUE(h.Run(cell.C(), text, Rect(0, 0, 200, 40)));
  EXPECT_EQ(h.anchorValue, "h");
  EXPECT_EQ(h.anchorTitle, "t");
  EXPECT_EQ(h.mouseAnchor, 1);
  EXPECT_EQ(h.anchorCount, 2);
  EXPECT_EQ(h.hoverRect.Left, 1 + cell.C().TextWidth("go "));
  EXPECT_EQ(h.hoverRect.Right, h.hoverRect.Left + cell.C().TextWidth("link"));
  EXPECT_EQ(cell.Ink(Rect(0, 0, 200, 40)), 0);

  HtmlCall second;
  second.x = 1 + cell.C().TextWidth("go link and ") + 2;
  second.y = gh / 2;
  second.controlQuery = true;
  EXPECT_TRUE(second.Run(cell.C(), text, Rect(0, 0, 200, 40)));
  EXPECT_EQ(second.anchorValue, "g");
  EXPECT_EQ(second.mouseAnchor, 2);

  for (auto [x, y] : {std::pair{linkX, gh + 5}, std::pair{2, gh / 2}}) {  // below the line; beside the link
    HtmlCall miss;
    miss.x = x;
    miss.y = y;
    miss.controlQuery = true;
    EXPECT_FALSE(miss.Run(cell.C(), text, Rect(0, 0, 200, 40)));
    EXPECT_EQ(miss.anchorValue, "");
    EXPECT_EQ(miss.mouseAnchor, -1);
  }
}

TEST(HtmlDraw, AnchorsTakeTheUrlColourAndTheFocusAnchorItsValue) {
  Cell cell(200, 30);
  HtmlCall h;
  h.urlColor = clRed;
  h.focusAnchor = 0;
  h.Run(cell.C(), "<A HREF=\"first\">link</A>", Rect(0, 0, 200, 30));
  EXPECT_GT(cell.Count(clRed, Rect(0, 0, 200, 30)), 0);
  EXPECT_EQ(h.focusAnchorValue, "first");
}

TEST(HtmlDraw, HighlightColours) {
  SetHTMLHighlightColors(clLime, clBlue);
  Cell cell(200, 30);
  HtmlCall h;
  h.Run(cell.C(), "a <HI>hit</HI> b", Rect(0, 0, 200, 30));
  EXPECT_GT(cell.Count(clLime, Rect(0, 0, 200, 30)), 20);
  SetHTMLHighlightColors(clHighlight, clHighlightText);
}

TEST(HtmlImages, SourcesAndSizes) {
  TImageList list;
  list.SetSize(16, 16);
  TBitmap strip = Solid(16 * 5, 16, clRed);
  list.AddMasked(strip, clWhite);
  TPictureContainer container;
  TPictureItem* item = container.Items().Add();
  item->SetName("logo");
  TBitmap logo = Solid(64, 48, clBlue);
  logo.Canvas().SetPixel(0, 47, clLime);  // the corner pixel gives a bitmap's transparent colour
  item->Picture().LoadFromBytes(logo.SaveToBytes());
  ASSERT_EQ(item->Picture().Width(), 64);

  Cell cell(200, 60);
  HtmlCall h;
  h.images = &list;
  h.container = &container;
  h.Run(cell.C(), "<IMG SRC=\"IDX:7\">", Rect(0, 0, 200, 60));
  EXPECT_EQ(h.width, 2);  // a picture past the list takes only its gap
  EXPECT_EQ(cell.Ink(Rect(0, 0, 200, 60)), 0);

  h.Run(cell.C(), "<IMG SRC=\"IDX:2\">", Rect(0, 0, 200, 60));
  EXPECT_EQ(h.width, 18);
  EXPECT_EQ(cell.Count(clRed, Rect(0, 0, 200, 60)), 16 * 16);

  cell.Clear();
  h.Run(cell.C(), "<IMG SRC=\"LOGO\" WIDTH=\"32\">", Rect(0, 0, 200, 60));
  EXPECT_GE(cell.Count(clBlue, Rect(1, 0, 33, 24)), 32 * 24 - 1);
  EXPECT_EQ(cell.Count(clBlue, Rect(0, 0, 200, 60)), cell.Count(clBlue, Rect(1, 0, 33, 24)));
  EXPECT_EQ(h.height, 24);

  // A picture inside an anchor is hit-tested.
  HtmlCall hit;
  hit.container = &container;
  hit.x = 10;
  hit.y = 10;
  hit.controlQuery = true;
  EXPECT_TRUE(hit.Run(cell.C(), "<A HREF=\"pic\"><IMG SRC=\"logo\" HEIGHT=\"24\"></A>", Rect(0, 0, 200, 60)));
  EXPECT_EQ(hit.anchorValue, "pic");

  // A "://" source other than RES and FILE stays empty and takes no picture room.
  THTMLPictureCache cache;
  HtmlCall web;
  web.cache = &cache;
  web.measureOnly = true;
  web.Run(cell.C(), "<IMG SRC=\"http://example.invalid/x.png\">", Rect(0, 0, 200, 60));
  EXPECT_EQ(web.width, 2);
  ASSERT_EQ(cache.Count(), 1);
  EXPECT_TRUE(cache.ItemAt(0)->Empty());
  EXPECT_FALSE(cache.ItemAt(0)->Busy());
}

TEST(HtmlControls, DrawnFromTheirTagsAndHitTested) {
  const int gh = [] {
    Cell c(10, 10);
    return c.GH();
  }();
  Cell checked(100, 40), unchecked(100, 40);
  HtmlCall h;
  h.Run(checked.C(), "<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"true\" WIDTH=\"20\">", Rect(0, 0, 100, 40));
  h.Run(unchecked.C(), "<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"FALSE\" WIDTH=\"20\">", Rect(0, 0, 100, 40));
  EXPECT_GT(checked.Ink(Rect(0, 0, 100, 40)), 0);
  EXPECT_NE(checked.Ink(Rect(0, 0, 100, 40)), unchecked.Ink(Rect(0, 0, 100, 40)));

  // Without WIDTH nothing is drawn, but a check box still takes its box.
  Cell none(100, 40);
  HtmlCall n;
  n.Run(none.C(), "<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"TRUE\">x", Rect(0, 0, 100, 40));
  EXPECT_EQ(n.width, 16 + none.C().TextWidth("x"));
  EXPECT_EQ(none.Ink(Rect(0, 0, 17, 40)), 0);

  const std::string text =
      "<CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"abc\" WIDTH=\"60\"> <CONTROL TYPE=\"BUTTON\" ID=\"b1\" VALUE=\"Go\" "
      "WIDTH=\"40\">";
  // The control under the point.
  HtmlCall hit;
  hit.x = 30;
  hit.y = 5;
  hit.controlQuery = true;
  Cell c(200, 40);
  EXPECT_TRUE(hit.Run(c.C(), text, Rect(0, 0, 200, 40)));
  EXPECT_EQ(hit.anchorValue, "ctrl");
  EXPECT_EQ(hit.controlId, "e1");
  EXPECT_EQ(hit.controlValue, "abc");
  EXPECT_EQ(hit.controlType, "EDIT");
  EXPECT_EQ(hit.controlRect, Rect(1, 0, 61, gh + 10));
  // By ID, wherever the point is.
  HtmlCall byId;
  byId.controlQuery = true;
  byId.controlId = "b1";
  EXPECT_TRUE(byId.Run(c.C(), text, Rect(0, 0, 200, 40)));
  EXPECT_EQ(byId.controlValue, "Go");
  EXPECT_EQ(byId.controlType, "BUTTON");
  EXPECT_EQ(byId.controlRect.Left, 1 + 60 + c.C().TextWidth(" "));
  EXPECT_EQ(byId.controlRect.Height(), 25);

  // A click on a check box as the grid handles it: toggled through its tag, drawn checked.
  std::string cellText = "<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"FALSE\" WIDTH=\"20\">";
  ASSERT_TRUE(SetControlValue(cellText, "c1", "TRUE"));
  Cell toggled(100, 40);
  h.Run(toggled.C(), cellText, Rect(0, 0, 100, 40));
  EXPECT_EQ(toggled.Ink(Rect(0, 0, 100, 40)), checked.Ink(Rect(0, 0, 100, 40)));
}

TEST(HtmlPictures, GifFramesAndSources) {
  // A GIF of three frames: header, logical screen 10 x 8, three extension + descriptor pairs.
  std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 10, 0, 8, 0, 0, 0, 0};
  for (int f = 0; f < 3; ++f) {
    const std::uint8_t ext[] = {0x21, 0xF9, 0x04, 0, 0, 0, 0, 0};
    gif.insert(gif.end(), std::begin(ext), std::end(ext));
    const std::uint8_t desc[] = {0x2C, static_cast<std::uint8_t>(f * 2), 0, static_cast<std::uint8_t>(f), 0, 4, 0, 3, 0, 0,
                                 2, 2, 0x4C, 0x01, 0};
    gif.insert(gif.end(), std::begin(desc), std::end(desc));
  }
  gif.push_back(0x3B);
  THTMLPicture p;
  p.LoadFromBytes(gif);
  EXPECT_EQ(p.CountFrames(), 3);
  p.SetFrame(2);
  EXPECT_EQ(p.FrameXPos(), 2);
  EXPECT_EQ(p.FrameYPos(), 1);
  EXPECT_EQ(p.AnimationWidth(), 10);

  // Truncated after the second extension's start: no read past the end.
  THTMLPicture cut;
  cut.LoadFromBytes(std::vector<std::uint8_t>(gif.begin(), gif.begin() + 13 + 23 + 4));
  EXPECT_EQ(cut.CountFrames(), 1);
  cut.SetFrame(2);
  EXPECT_EQ(cut.FrameXPos(), 0);

  THTMLPicture bmp;
  bmp.LoadFromBytes(Solid(3, 3, clRed).SaveToBytes());
  EXPECT_EQ(bmp.CountFrames(), -1);
  EXPECT_EQ(bmp.Width(), 3);

  RegisterResourceData("logo", Solid(5, 4, clRed).SaveToBytes());
  THTMLPicture res;
  res.LoadFromSource("res://logo");
  EXPECT_EQ(res.ID(), "res://logo");
  EXPECT_EQ(res.Width(), 5);
  THTMLPicture missing;
  missing.LoadFromSource("FILE:///nonexistent/picture.png");
  EXPECT_TRUE(missing.Empty());

  TPictureContainer container;
  container.Items().Add()->SetName("logo");
  container.Items().Items(0)->Picture().Assign(&bmp);
  EXPECT_NE(container.PictureByName("LOGO"), nullptr);
  EXPECT_EQ(container.PictureByName("other"), nullptr);
  TPicture* first = container.BitmapByName("logo");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Width(), 3);
  EXPECT_NE(container.BitmapByName("logo"), nullptr);  // the first one is freed (ASan would tell)
  EXPECT_EQ(container.BitmapByName("none"), nullptr);
}

TEST(HtmlLayout, ListsScriptsAndFontSizes) {
  Cell cell(200, 100);
  const int gh = cell.GH();
  const int th = cell.C().TextHeight("2");
  TFont big = cell.C().Font();
  big.SetSize(16);
  TBitmap probe(10, 10);
  probe.Canvas().Font().Assign(big);
  struct Case {
    const char* text;
    int height;
    int width;  // -1: not checked
  } cases[] = {
      {"<UL><LI>a<LI>b</UL>", 2 * gh, 12 + cell.C().TextWidth("a")},
      {"<UL><LI>a<UL><LI>b</UL></UL>", 2 * gh, 24 + cell.C().TextWidth("b")},
      {"x<SUB>2</SUB>", gh + th / 4, -1},
      {"x<SUP>2</SUP>", gh + th / 4, -1},
      {"<FONT SIZE=\"5\">big</FONT>", probe.Canvas().TextHeight("big"), probe.Canvas().TextWidth("big")},
      {"a<HR>b", 2 * gh, -1},
      {"<IN x=\"40\">a", gh, 40 + cell.C().TextWidth("a")},
  };
  for (const Case& c : cases) {
    HtmlCall h;
    h.measureOnly = true;
    h.Run(cell.C(), c.text, Rect(0, 0, 200, 100));
    EXPECT_EQ(h.height, c.height) << c.text;
    if (c.width >= 0) {
      EXPECT_EQ(h.width, c.width) << c.text;
    }
  }
  // Bullets and numbers are drawn left of the item text.
  HtmlCall ol;
  ol.Run(cell.C(), "<OL><LI>a<LI>b</OL>", Rect(0, 0, 200, 100));
  EXPECT_GT(cell.Ink(Rect(0, 0, 13, 2 * gh)), 0);
}

TEST(HtmlLayout, MalformedMarkupIsHarmless) {
  const char* texts[] = {"<", "a<", "a<b", "<<<<", "<A HREF=\"x", "</A></A></FONT></P></UL></OL>", "&", "&#",
                         "&&#65;", "&amp", "<CONTROL ", "<CONTROL TYPE=\"CHECK\"", "<IMG SRC=\"IDX:99999999999\">",
                         "<FONT SIZE=\"99999999\">x", "<P LINE-HEIGHT=\"1e308\">x", "<IN x=\"-5\">x",
                         "<R a=\"-7200\">x</R>", "<LI><LI><LI>", "\t\t<BR>\r\r\n", "<BODY FONT-SIZE:>x"};
  for (const char* t : texts) {
    for (int mode = 0; mode < 3; ++mode) {
      Cell cell(64, 48);
      HtmlCall h;
      h.measureOnly = mode == 0;
      h.controlQuery = mode == 1;
      h.x = 5;
      h.y = 5;
      h.Run(cell.C(), t, Rect(0, 0, 64, 48));
      EXPECT_GE(h.width, 0) << t;
      EXPECT_GT(h.height, 0) << t;
    }
  }
}

TEST(HtmlImages, SystemIconsTakeTheirSizes) {
  // The gap of two pixels after a picture is part of the line's width, as with image list pictures.
  struct Case {
    const char* markup;
    int width, height;
  } cases[] = {
      {"<IMG SRC=\"SSYS:0\">", 18, 16},
      {"<IMG SRC=\"ssys:1\">", 18, 16},
      {"<IMG SRC=\"LSYS:1\">", 34, 32},
      {"<IMG SRC=\"LSYS:/no/such/file.txt\">", 34, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    Cell cell(200, 60);
    HtmlCall h;
    h.Run(cell.C(), c.markup, Rect(0, 0, 200, 60));
    EXPECT_EQ(h.width, c.width);
    EXPECT_EQ(h.height, std::max(c.height, cell.GH()));
    EXPECT_GT(cell.Ink(Rect(0, 0, c.width, c.height)), 0);
    EXPECT_EQ(cell.Ink(Rect(c.width, 0, 200, 60)), 0);
    HtmlCall measure;
    measure.measureOnly = true;
    measure.Run(cell.C(), c.markup, Rect(0, 0, 200, 60));
    EXPECT_EQ(measure.width, c.width);
  }
}

// Markup painted in a rectangle inside a picture of one colour leaves the frame around it as it
// was: glyphs of control characters drawn wider than they measure, a line taller than the room
// left, the text beside a float. A caller's clipping narrows the layout further and comes back.
TEST(HtmlDraw, LayoutStaysInsideItsRectangle) {
  const TColor frame = static_cast<TColor>(0x123456);
  const std::string cases[] = {
      std::string("<P FLOATT\" BGCOB>Halbzeit</B> \x10\0t\xfe@0E0\">2:1</P><B>\x02<CONTRHa0\">2:1</P><B>\x02"
                  "<CONTRHalbzeit</B>OL TYPE=\"EDIT\" I ",
                  108),
  };
  for (bool wrap : {true, false})
    for (const std::string& text : cases) {
      SCOPED_TRACE(testing::PrintToString(text) + (wrap ? " wrapped" : ""));
      TBitmap surface(80, 64);
      TCanvas& c = surface.Canvas();
      c.Brush().SetColor(frame);
      c.FillRect(Rect(0, 0, 80, 64));
      const TRect r = Rect(8, 8, 72, 56);
      HtmlCall h;
      h.wordWrap = wrap;
      h.Run(c, text, r);
      int outside = 0;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 80; ++x)
          if ((x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom) && c.Pixel(x, y) != frame) {
            if (outside < 5) ADD_FAILURE() << "ink at " << x << "," << y;
            ++outside;
          }
      EXPECT_EQ(outside, 0);
    }
  Cell cell(120, 40);
  cell.C().SetClipRect(Rect(0, 0, 30, 40));
  HtmlCall h;
  h.Run(cell.C(), "Anpfiff Anpfiff", Rect(0, 0, 120, 40));
  EXPECT_GT(cell.Ink(Rect(0, 0, 30, 40)), 0);
  EXPECT_EQ(cell.Ink(Rect(30, 0, 120, 40)), 0);
  EXPECT_EQ(cell.C().ClipRect(), Rect(0, 0, 30, 40));
  // A rectangle without room paints nothing at all.
  Cell none(120, 40);
  h.Run(none.C(), "Anpfiff", Rect(10, 10, 10, 40));
  EXPECT_EQ(none.Ink(Rect(0, 0, 120, 40)), 0);
}
