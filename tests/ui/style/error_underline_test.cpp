// The red error underline: its span measured by a hidden single-line edit on the parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/gui/forms.h"
#include "ui/style/paint_utils.h"

namespace {

// The columns and rows holding red pixels (left, top, right, bottom; right < left when none).
TRect RedBounds(TBitmap& b) {
  TRect r = Rect(b.Width(), b.Height(), -1, -1);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Canvas().Pixel(x, y) == clRed) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x);
        r.Bottom = std::max(r.Bottom, y);
      }
  return r;
}

struct Underline {
  TBitmap bmp{400, 60};
  Underline() {
    bmp.Canvas().Brush().SetColor(clWhite);
    bmp.Canvas().FillRect(Rect(0, 0, 400, 60));
  }
  TRect Draw(TWinControl* parent, const std::string& text, int length, int start, int yOffset, const TRect& r) {
    DrawErrorUnderline(parent, bmp.Canvas(), text, length, start, yOffset, r);
    return RedBounds(bmp);
  }
};

}  // namespace

TEST(ErrorUnderline, SpansTheMarkedCharactersBelowTheLine) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 500, 200);
  const std::string text = "Hallo Welt und mehr";
  const TRect cell = Rect(10, 5, 300, 25);

  const TRect whole = Underline().Draw(&form, text, static_cast<int>(text.size()), 0, 0, cell);
  const TRect word = Underline().Draw(&form, text, 4, 6, 0, cell);  // "Welt"
  ASSERT_GE(whole.Right, whole.Left);
  ASSERT_GE(word.Right, word.Left);
  // "Welt" starts right of the text's start, by about the width of "Hallo ", and is shorter.
  TBitmap probe(10, 10);
  probe.Canvas().Font().Assign(form.Font());
  const int hallo = probe.Canvas().TextWidth("Hallo ");
  EXPECT_NEAR(word.Left - whole.Left, hallo, 4);
  EXPECT_LT(word.Right - word.Left, whole.Right - whole.Left);
  // A zig-zag of pen width 2 between the offsets 0 and 3: at most about 5 rows high, in the
  // cell's rows, and moved down by the offset.
  EXPECT_LE(word.Bottom - word.Top, 5);
  EXPECT_GE(word.Top, cell.Top - 1);  // the 2-pixel pen reaches one row above its line
  const TRect lower = Underline().Draw(&form, text, 4, 6, 7, cell);
  EXPECT_EQ(lower.Top - word.Top, 7);
  EXPECT_EQ(lower.Left, word.Left);
}

TEST(ErrorUnderline, FollowsTheCellAcrossTheCanvas) {
  // The edit's positions are within the cell: the underline moves with the cell's left edge too.
  TForm form(nullptr);
  form.SetBounds(0, 0, 500, 200);
  const TRect a = Underline().Draw(&form, "Tor Tor", 3, 4, 0, Rect(0, 5, 150, 25));
  const TRect b = Underline().Draw(&form, "Tor Tor", 3, 4, 0, Rect(200, 5, 350, 25));
  ASSERT_GE(a.Right, a.Left);
  EXPECT_EQ(b.Left - a.Left, 200);
  EXPECT_EQ(b.Top, a.Top);
}

TEST(ErrorUnderline, OddSpansDrawSafely) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 500, 200);
  const TRect cell = Rect(0, 5, 300, 25);
  struct Case {
    TWinControl* parent;
    std::string text;
    int length, start;
    bool drawn;
  } cases[] = {
      {&form, "", 3, 0, false},          // no text
      {&form, "abc", 0, 0, false},       // nothing marked
      {&form, "abc", -2, 1, false},      // a negative length
      {nullptr, "abc", 3, 0, false},     // no parent to measure on
      {&form, "abc", 5, 1, true},        // past the end: up to after the last character
      {&form, "abc", 2, 10, true},       // starting past the end: a short mark after the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.length) + "@" + std::to_string(c.start));
    const TRect red = Underline().Draw(c.parent, c.text, c.length, c.start, 0, cell);
    EXPECT_EQ(red.Right >= red.Left, c.drawn);
    if (c.drawn) {
      EXPECT_LT(red.Right, 120);
    }
  }
}
