// The item selector of the pickers: cell arrangement, the caption layouts around colour boxes and
// pictures, hot and selected looks, keys, type-ahead and scrolling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/exception.h"
#include "platform/graphics/bitmap.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "tests/support/ui_rig.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/item_selector.h"

namespace {

// Builds a selector on a form, fills it with items, and checks cell rectangles, painted pixels,
// selection events and scroll positions. The outer control holds the items, columns, appearance
// and scroll bars, while hit tests, mouse input and pictures go through the inner control it
// carries. Tests add items first and call UpdateLayout before they read a Cell. Those that look at
// pixels also show the form, then take a picture of the inner control and measure it with the two
// extent helpers. The last test uses a plain scrolling control instead, to set its handling of the
// thumb apart from the selector's.
struct SelectorStage {
  // Declared before the selector because the selector's constructor takes the form as owner. The
  // form then deletes it, so the stage needs no destructor.
  TForm form{nullptr};
  TQvCustomItemSelector* outer;
  SelectorStage() : outer(new TQvCustomItemSelector(&form)) {
    form.SetBounds(0, 0, 400, 400);
    outer->SetParent(&form);
    outer->SetBounds(0, 0, 300, 300);
    // The pixel tests rely on white: it is far too bright for TextExtent to count as text, and an
    // unselected cell is compared with it directly.
    outer->SetColor(clWhite);
  }
  TCustomItemSelector& inner() { return *outer->Selector(); }
  TSelectorItem* Add(const std::string& Caption, TColor Color = clNone) {
    TSelectorItem* item = outer->Items().Add();
    item->SetCaption(Caption);
    item->SetColor(Color);
    return item;
  }
};

// The bounding box of the pixels of one colour (empty when there are none).
TRect Extent(const ControlPicture& P, TColor C) {
  // Starts inverted, so the first match sets all four sides. Right and Bottom are exclusive: a
  // single match at (5, 7) gives (5, 7, 6, 8). Right is still -1 only when nothing matched, which
  // is what the return tests.
  TRect r{P.Width(), P.Height(), -1, -1};
  for (int y = 0; y < P.Height(); ++y)
    for (int x = 0; x < P.Width(); ++x)
      if (P.Pixel(x, y) == C) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r.Right < 0 ? TRect{} : r;
}

// The bounding box of the dark (text) pixels outside a rectangle.
TRect TextExtent(const ControlPicture& P, const TRect& Outside) {
  TRect r{P.Width(), P.Height(), -1, -1};
  for (int y = 0; y < P.Height(); ++y)
    for (int x = 0; x < P.Width(); ++x) {
      // Skips the rectangle and a one-pixel rim around it. Right and Bottom are exclusive, so
      // comparing with <= already covers the rim on those sides. The exclusion matters because
      // pure red and pure lime each sum to 255 and would pass the darkness test below as text.
      if (x >= Outside.Left - 1 && x <= Outside.Right && y >= Outside.Top - 1 && y <= Outside.Bottom) continue;
      const std::uint32_t c = ColorToRGB(P.Pixel(x, y));
      // White sums to 765 and black to 0. The limit of 300 also lets in the darker part of
      // smoothed glyph edges, so the box may be slightly smaller than the glyphs.
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) > 300) continue;
      r.Left = std::min(r.Left, x);
      r.Top = std::min(r.Top, y);
      r.Right = std::max(r.Right, x + 1);
      r.Bottom = std::max(r.Bottom, y + 1);
    }
  return r.Right < 0 ? TRect{} : r;
}

}  // namespace

TEST(ItemSelector, NineColourBoxesInFourColumnsAndNoItems) {
  SelectorStage s;
  TSize size{};
  // With no items the size is still a fixed 100 x 50, not zero.
  s.outer->GetSelectorSize(size);
  EXPECT_EQ(size.cx, 100);
  EXPECT_EQ(size.cy, 50);
  s.outer->SetSelectorType(stColor);
  s.outer->SetColumns(4);
  for (int i = 0; i < 9; ++i) s.Add("", clRed);
  s.outer->UpdateLayout();
  // A 14 x 14 box with the item offsets of 4: 22 x 22 cells from (2, 2).
  const std::vector<TRect> expected = {Rect(2, 2, 24, 24),   Rect(24, 2, 46, 24),  Rect(46, 2, 68, 24),
                                       Rect(68, 2, 90, 24),  Rect(2, 24, 24, 46),  Rect(24, 24, 46, 46),
                                       Rect(46, 24, 68, 46), Rect(68, 24, 90, 46), Rect(2, 46, 24, 68)};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(s.outer->Items().Items(i)->Cell, expected[static_cast<std::size_t>(i)]) << i;
  s.outer->GetSelectorSize(size);
  // Nine items in four columns need three rows, the last holding one item. The 4 is the 2-pixel
  // margin on both sides, so the size is 92 x 70.
  EXPECT_EQ(size.cx, 4 * 22 + 4);
  EXPECT_EQ(size.cy, 3 * 22 + 4);
  s.outer->SetColumns(0);  // ignored
  EXPECT_EQ(s.outer->Columns(), 4);
  // Cells own their left and top edges but not their right and bottom ones: x = 24 is already the
  // second cell, while (23, 23) is still the first. The point (30, 60) lies in the third row
  // beside its only item, so it hits nothing.
  EXPECT_EQ(s.inner().ItemAtPos(24, 2), 1);
  EXPECT_EQ(s.inner().ItemAtPos(23, 23), 0);
  EXPECT_EQ(s.inner().ItemAtPos(30, 60), -1);
}

TEST(ItemSelector, CaptionLayoutsAroundAColourBoxAndAPicture) {
  // Wider than high, so a mix-up of width and height would show in the checks.
  TBitmap picture(32, 16);
  picture.Canvas().Brush().SetColor(clLime);
  picture.Canvas().FillRect(Rect(0, 0, 32, 16));
  for (bool box : {true, false})
    for (TItemLayout layout : {ilCaptionLeft, ilCaptionRight, ilCaptionTop, ilCaptionBottom}) {
      SCOPED_TRACE(std::string(box ? "colour box " : "picture ") + std::to_string(layout));
      SelectorStage s;
      s.outer->SetSelectorType(box ? stColor : stImage);
      s.outer->SetItemLayout(layout);
      TSelectorItem* item = s.Add("Wg", clRed);
      if (!box) item->Image().SetGraphic(&picture);
      s.outer->UpdateLayout();
      s.form.Show();
      ControlPicture p(&s.inner());
      const TRect cell = item->Cell;
      // The box's red area lies inside a one-pixel frame, so the measured 12 x 12 has to grow by
      // one on each side to give the full 14 x 14.
      TRect pic = Extent(p, box ? clRed : clLime);
      if (box) pic = Rect(pic.Left - 1, pic.Top - 1, pic.Right + 1, pic.Bottom + 1);  // the black frame
      const int w = box ? 14 : 32, h = box ? 14 : 16;
      // Asserted rather than expected, because the text search and the position checks below
      // depend on this rectangle.
      ASSERT_EQ(pic.Width(), w);
      ASSERT_EQ(pic.Height(), h);
      const TRect text = TextExtent(p, pic);
      ASSERT_GT(text.Width(), 0);
      switch (layout) {
        case ilCaptionLeft: EXPECT_GE(pic.Left, text.Right + 4 - 1); break;
        case ilCaptionRight:
          EXPECT_EQ(pic.Left, cell.Left + 4);
          EXPECT_GE(text.Left, pic.Right + 4);
          break;
        case ilCaptionTop:
          EXPECT_LT(text.Bottom, pic.Top);
          EXPECT_EQ(pic.Left, cell.Left + (cell.Width() - w) / 2);
          break;
        case ilCaptionBottom:
          // The picture centred at the cell's top, the caption a picture height and a gap below it.
          EXPECT_EQ(pic.Top, cell.Top + 4);
          EXPECT_EQ(pic.Left, cell.Left + 4 + (cell.Width() - 8 - w) / 2);
          EXPECT_GE(text.Top, pic.Top + h + 4);
          // The upper bound leaves four pixels for blank rows between the top of the text line and
          // its first dark pixel.
          EXPECT_LE(text.Top, pic.Top + h + 4 + 4);
          break;
      }
    }
}

TEST(ItemSelector, At144DpiBoxesAreDrawn21PixelsWhileCellsCount14) {
  SelectorStage s;
  s.outer->SetSelectorType(stColor);
  s.outer->SetDPIScale(1.5);
  s.Add("", clRed);
  s.outer->UpdateLayout();
  // The cell stays at 14 + 2 * 4 = 22 pixels; only the drawn box follows the scale, 14 * 1.5 = 21.
  EXPECT_EQ(s.outer->Items().Items(0)->Cell, Rect(2, 2, 24, 24));
  s.form.Show();
  ControlPicture p(&s.inner());
  const TRect red = Extent(p, clRed);
  // The 2 adds the frame's pixel on either side of the red fill.
  EXPECT_EQ(red.Width() + 2, 21);
  EXPECT_EQ(red.Height() + 2, 21);
}

TEST(ItemSelector, HotAndSelectedLooksPaintTheirFillsAndFrames) {
  SelectorStage s;
  // Serves only to apply a style to the selector's own appearance object; it is never shown or
  // given a parent.
  TQvCustomDropDown styler(nullptr);
  styler.SetItemAppearanceStyle(&s.outer->ItemAppearance(), tsOffice2013White);
  for (const char* c : {"one", "two", "three"}) s.Add(c);
  s.outer->UpdateLayout();
  s.inner().SelectItem(0);
  s.inner().SetHotItem(1);
  s.form.Show();
  ControlPicture p(&s.inner());
  const TRect sel = s.outer->Items().Items(0)->Cell, hot = s.outer->Items().Items(1)->Cell,
              plain = s.outer->Items().Items(2)->Cell;
  // The left edge, five pixels down, samples the frame clear of the corner; two pixels in from
  // both edges samples the fill.
  EXPECT_EQ(p.Pixel(sel.Left, sel.Top + 5), static_cast<TColor>(0xE59D56));
  EXPECT_EQ(p.Pixel(sel.Left + 2, sel.Top + 2), static_cast<TColor>(0xFCE2C8));
  EXPECT_EQ(p.Pixel(hot.Left, hot.Top + 5), static_cast<TColor>(0xEAB47E));
  EXPECT_EQ(p.Pixel(hot.Left + 2, hot.Top + 2), static_cast<TColor>(0xFCF0E4));
  EXPECT_EQ(p.Pixel(plain.Left, plain.Top + 5), clWhite);
  // Selection style 1 draws the rounded gradient frame: no longer the plain background.
  s.outer->ItemAppearance().SetSelectionStyle(0);
  s.outer->ItemAppearance().SetSelectionStyle(1);
  s.outer->ItemAppearance().BorderColorSelected = clNone;
  ControlPicture q(&s.inner());
  EXPECT_NE(q.Pixel(sel.Left + sel.Width() / 2, sel.Top + 2), clWhite);
  // Compares two points in one column, two rows in from the top and from the bottom. A flat fill
  // would make them equal.
  EXPECT_NE(q.Pixel(sel.Left + sel.Width() / 2, sel.Top + 2), q.Pixel(sel.Left + sel.Width() / 2, sel.Bottom - 3))
      << "a gradient";
}

TEST(ItemSelector, DisabledItemsRefuseSelectionAndHover) {
  SelectorStage s;
  for (const char* c : {"a", "b", "c", "d"}) s.Add(c);
  s.outer->Items().Items(2)->Enabled = false;
  s.outer->UpdateLayout();
  std::vector<int> selects;
  s.outer->OnItemSelect = [&](TObject* Sender) {
    // The event names the outer control as sender even when the click arrived at the inner one.
    EXPECT_EQ(Sender, s.outer);
    selects.push_back(s.outer->ItemIndex());
  };
  s.form.Show();
  const TRect c = s.outer->Items().Items(2)->Cell;
  const TRect b = s.outer->Items().Items(1)->Cell;
  // An enabled item is made hot first, so the -1 that follows shows the hot item being cleared,
  // not merely never set.
  s.inner().DispatchMouseMove(0, b.Left + 2, b.Top + 2);
  EXPECT_EQ(s.outer->GetHotItem(), 1);
  s.inner().DispatchMouseMove(0, c.Left + 2, c.Top + 2);
  EXPECT_EQ(s.outer->GetHotItem(), -1) << "moving onto a disabled item clears the hot item";
  s.inner().DispatchMouseDown(TMouseButton::mbLeft, 0, c.Left + 2, c.Top + 2, false);
  EXPECT_EQ(s.outer->ItemIndex(), -1);
  s.inner().DispatchMouseDown(TMouseButton::mbLeft, 0, b.Left + 2, b.Top + 2, false);
  EXPECT_EQ(s.outer->ItemIndex(), 1);
  s.outer->SelectNext();  // onto the disabled item: refused
  EXPECT_EQ(s.outer->ItemIndex(), 1);
  s.outer->SelectPrevious();
  s.outer->SelectPrevious();  // at the first item: stays
  s.outer->SelectLast();
  s.outer->SelectNext();  // at the last item: stays
  s.inner().SelectItem(3);  // the same item again is reported again
  // Refused moves and moves past either end report nothing. The entries come from the click on b,
  // the first SelectPrevious, SelectLast and the repeated SelectItem(3).
  EXPECT_EQ(selects, (std::vector<int>{1, 0, 3, 3}));
  s.inner().SetHotItem(0);
  s.inner().Perform(CM_MOUSELEAVE);
  EXPECT_EQ(s.outer->GetHotItem(), -1);
}

TEST(ItemSelector, TypeAheadMovesOnWrapsAndSkipsMarkupAndDisabledItems) {
  SelectorStage s;
  for (const char* c : {"Apple", "<b>Apricot</b>", "Banana", "  apple pie", "Avocado"}) s.Add(c);
  s.outer->Items().Items(4)->Enabled = false;
  s.outer->UpdateLayout();
  struct Case {
    int from;
    const char* text;
    bool found;
    int to;
  };
  // The search starts after the selected item and runs round to it. From 3, item 4 is disabled, so
  // "AP" wraps to 0; from 2, "BANANA" passes 3, 4, 0 and 1 before it returns to 2. A failed lookup
  // leaves the selection alone, and an empty text matches the first item.
  const Case cases[] = {
      {-1, "AP", true, 0},      // from the top
      {0, "AP", true, 1},       // the selected item's own prefix moves on (markup stripped)
      {1, "AP", true, 3},       // trimmed and upper-cased
      {3, "AP", true, 0},       // no later one: wraps
      {2, "BANANA", true, 2},   // wrapping may land on the selected item itself
      {0, "AV", false, 0},      // only a disabled item matches
      {-1, "apple", false, -1}, // the text is compared as it is given
      {-1, "", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
    // Clears the choice left by the previous case, so each one starts from its own index.
    s.inner().SelectItem(-1);
    if (c.from >= 0) s.inner().SelectItem(c.from);
    EXPECT_EQ(s.outer->LookupItem(c.text), c.found);
    EXPECT_EQ(s.outer->ItemIndex(), c.to);
  }
}

TEST(ItemSelector, AnInnerSelectorNeedsTheOuterOneAsOwner) {
  TForm form(nullptr);
  try {
    new TCustomItemSelector(&form);
    // Reached only if the constructor did not throw. When it does throw, the language frees the
    // memory of the unfinished object.
    FAIL() << "no exception";
  } catch (const Exception& E) {
    EXPECT_STREQ(E.what(), "Invalid parent");
  }
}

TEST(ItemSelector, TheItemsFollowADraggedThumbAndPagesAndScrollIntoView) {
  SelectorStage s;
  for (int i = 0; i < 40; ++i) s.Add("item " + std::to_string(i));
  s.outer->SetBounds(0, 0, 200, 100);
  s.outer->UpdateLayout();
  s.form.Show();
  ASSERT_TRUE(s.outer->VertScrollBar().Visible());
  const int cell = s.outer->Items().Items(0)->Cell.Height();
  // Only whole cells count towards a page; the integer division drops a partly visible one.
  EXPECT_EQ(s.outer->GetPageItemCount(), 100 / cell);
  s.outer->Perform(WM_VSCROLL, MakeScrollWParam(SB_THUMBTRACK, 120));
  EXPECT_EQ(s.outer->VertScrollBar().Position(), 120);
  // The selector follows the thumb while it is still being dragged. Scrolling moves the inner
  // control, so its Top is the negated position.
  EXPECT_EQ(s.inner().Top(), -120);
  // Through the bar control as the window system reports a drag.
  s.outer->VertScrollBarControl()->UserScroll(scTrack, 60);
  EXPECT_EQ(s.inner().Top(), -60);
  s.outer->SetItemIndex(39);
  const TRect last = s.outer->Items().Items(39)->Cell;
  // Cells are in the inner control's coordinates, so adding its Top gives the place in the view.
  // Scrolling down to an item stops once its bottom edge meets the bottom of the client area.
  EXPECT_EQ(last.Bottom + s.inner().Top(), s.outer->ClientHeight());
  s.outer->SetItemIndex(0);
  EXPECT_EQ(s.outer->Items().Items(0)->Cell.Top + s.inner().Top(), 0) << "the first cell's top at the top";
}

TEST(ScrollingControl, ADraggedThumbAloneMovesNothingItsReleaseDoes) {
  TForm form(nullptr);
  auto* box = new TScrollingWinControl(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 100, 100);
  auto* child = new TPanel(box);
  child->SetParent(box);
  child->SetBounds(0, 0, 80, 400);
  box->UpdateScrollBars();
  EXPECT_TRUE(box->VertScrollBar().Visible());
  EXPECT_FALSE(box->HorzScrollBar().Visible());
  // The furthest position is the content height less the visible height, 400 - 100.
  EXPECT_EQ(box->VertScrollBar().MaxPosition(), 300);
  box->Perform(WM_VSCROLL, MakeScrollWParam(SB_THUMBTRACK, 50));
  // Unlike the selector, the base control ignores tracking messages and moves its children only
  // when the thumb is released.
  EXPECT_EQ(child->Top(), 0);
  box->Perform(WM_VSCROLL, MakeScrollWParam(SB_THUMBPOSITION, 50));
  EXPECT_EQ(child->Top(), -50);
  box->Perform(WM_VSCROLL, MakeScrollWParam(SB_BOTTOM, 0));
  EXPECT_EQ(child->Top(), -300);
  child->SetHeight(150);  // a shorter content pulls the position back
  box->UpdateScrollBars();
  // With 150 pixels of content the furthest position is 150 - 100 = 50, so the old 300 is cut to
  // that and the child moves along with it.
  EXPECT_EQ(box->VertScrollBar().Position(), 50);
  EXPECT_EQ(child->Top(), -50);
}
