// The focus frame window and its alpha mask: premultiplied pixels, copies between masks of
// different sizes, the blur, and the popup that shows the picture without taking clicks.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gui/forms.h"
#include "platform/gui/layered_window.h"
#include "platform/kernel/application.h"
#include "ui/controls/grid_focus_window.h"

namespace {

// Returns the pixel as one 32-bit word: alpha in the top byte, then red, green and blue. The
// 24-bit bitmaps of these tests are read the same way, with the top byte masked off where it does
// not matter.
std::uint32_t PixelOf(TBitmap& B, int X, int Y) { return B.ScanLine(Y)[X]; }

// The pixel format is set before the size and the fill. The canvas is released before the bitmap
// is handed out, because the callers go on to its raw rows.
TBitmap Filled(int W, int H, TColor Color, TPixelFormat Format) {
  TBitmap b;
  b.SetPixelFormat(Format);
  b.SetSize(W, H);
  b.Canvas().Brush().SetColor(Color);
  b.Canvas().FillRect(Rect(0, 0, W, H));
  b.Canvas().Release();
  return b;
}

// The grey mask becomes the alpha and each colour is scaled by it: 200 * 128 / 255 = 100, 100 *
// 128 / 255 = 50 and 50 * 128 / 255 = 25, fractions dropped.
TEST(GridAlphaMask, BuildsPremultipliedPixels) {
  TBitmap mask = Filled(4, 3, RGB(128, 128, 128), TPixelFormat::pf24bit);
  TBitmap image = Filled(4, 3, RGB(200, 100, 50), TPixelFormat::pf24bit);
  TGridAlphaMask m;
  m.BuildFromMask(mask, image, clNone);
  ASSERT_EQ(m.Width(), 4);
  ASSERT_EQ(m.Height(), 3);
  const std::uint32_t p = PixelOf(m, 2, 1);
  EXPECT_EQ(p >> 24, 128u);
  EXPECT_EQ((p >> 16) & 0xFF, 100u);
  EXPECT_EQ((p >> 8) & 0xFF, 50u);
  EXPECT_EQ(p & 0xFF, 25u);

  // A 32-bit image leaves the mask as it was.
  TBitmap wide = Filled(8, 8, clWhite, TPixelFormat::pf32bit);
  m.BuildFromMask(mask, wide, clNone);
  EXPECT_EQ(m.Width(), 4);
  EXPECT_EQ(PixelOf(m, 2, 1), p);
}

// Assign has to take over size, opacity and format as well as pixels. Pixel (29, 19) is the last
// one of the source, so a copy that stopped at the old 3 by 2 size would show here.
TEST(GridAlphaMask, AssignBetweenMasksOfDifferentSizes) {
  TBitmap mask = Filled(30, 20, RGB(200, 200, 200), TPixelFormat::pf24bit);
  TBitmap image = Filled(30, 20, RGB(10, 20, 30), TPixelFormat::pf24bit);
  TGridAlphaMask big;
  big.BuildFromMask(mask, image, clNone);
  big.Opacity = 77;
  TGridAlphaMask small;
  small.SetSize(3, 2);
  small.Assign(big);  // the target grows instead of being written past its rows
  EXPECT_EQ(small.Width(), 30);
  EXPECT_EQ(small.Height(), 20);
  EXPECT_EQ(small.Opacity, 77);
  EXPECT_EQ(PixelOf(small, 29, 19), PixelOf(big, 29, 19));
  EXPECT_EQ(small.PixelFormat(), TPixelFormat::pf32bit);

  // The other direction: a larger target comes down to the size of its source.
  TGridAlphaMask shrunk;
  shrunk.SetSize(50, 50);
  shrunk.Assign(small);
  EXPECT_EQ(shrunk.Width(), 30);

  // An ordinary 24-bit bitmap may be assigned too, but the mask stays 32-bit, since it needs the
  // alpha byte.
  TBitmap plain = Filled(5, 5, clRed, TPixelFormat::pf24bit);
  shrunk.Assign(plain);
  EXPECT_EQ(shrunk.Width(), 5);
  EXPECT_EQ(shrunk.PixelFormat(), TPixelFormat::pf32bit);
}

// Averaging white with white must give white right into the corners. Neighbours beyond the edge
// counted as black would darken (0, 0) and (59, 49).
TEST(GridAlphaMask, BlurKeepsWhiteAndRefusesOtherFormats) {
  TBitmap white = Filled(60, 50, clWhite, TPixelFormat::pf24bit);
  BlurBitmap(white, 3);
  for (auto [x, y] : {std::pair{0, 0}, {30, 25}, {59, 49}, {10, 40}})
    EXPECT_EQ(PixelOf(white, x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;

  TBitmap wide = Filled(10, 10, clWhite, TPixelFormat::pf32bit);
  try {
    BlurBitmap(wide, 3);
    // FAIL leaves the test at once, so a blur that accepts the 32-bit bitmap cannot pass. The
    // catch is written out because the message text is checked too.
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Blur only works for 24-bit bitmaps");
  }
}

TEST(GridAlphaMask, RoundRectMaskIsASoftRing) {
  TBitmap mask;
  DrawRoundRectMask(mask, 60, 40, 3, 5, 4);
  EXPECT_EQ(mask.PixelFormat(), TPixelFormat::pf24bit);
  ASSERT_EQ(mask.Width(), 60);
  // The mask is grey, so one channel is enough to measure its strength.
  const auto red = [&](int x, int y) { return (PixelOf(mask, x, y) >> 16) & 0xFF; };
  EXPECT_GT(red(4, 20), 50u);           // on the ring
  EXPECT_EQ(red(30, 20), 0u);           // inside it
  EXPECT_LT(red(0, 0), red(4, 20));     // the corner outside it
  EXPECT_GT(red(1, 20), 0u);            // the blur spreads the ring outwards
  EXPECT_LT(red(1, 20), red(4, 20));
}

TEST(GridFocusWindow, ShowsItsPictureWithoutTakingClicksOrFocus) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(10, 10, 200, 120);
  form->Show();
  auto* w = new TGridFocusWindow(form.get());
  // These window states let the frame lie above the grid while clicks and activation go to what is
  // below it.
  const TLayeredState s = LayeredState(w);
  EXPECT_TRUE(s.Layered);
  EXPECT_TRUE(s.ClickThrough);
  EXPECT_TRUE(s.NoActivate);
  EXPECT_TRUE(s.TopMost);
  EXPECT_TRUE(s.ToolWindow);
  EXPECT_EQ(w->Color(), clRed);
  EXPECT_FALSE(w->Showing());  // nothing to show yet

  // The cell is 64 by 24 and the picture is 9 larger each way, 73 by 33. Its origin lies 4 left of
  // and above the cell, at (46, 56), which leaves 5 at the right and the bottom.
  w->ShowAroundCell(Rect(50, 60, 114, 84));
  Application->ProcessMessages();
  EXPECT_TRUE(w->Visible());
  EXPECT_TRUE(w->Showing());
  EXPECT_FALSE(w->Focused());
  EXPECT_EQ(LayeredState(w).Opacity, 230);
  TBitmap pic = LayeredPicture(w);
  ASSERT_EQ(pic.Width(), 64 + 9);
  ASSERT_EQ(pic.Height(), 24 + 9);
  // Row 16 is the middle of the 33 rows; column 4 lies on the left side of the ring and column 36
  // in the middle of the picture.
  const std::uint32_t ring = pic.ScanLine(16)[4];
  const std::uint32_t inside = pic.ScanLine(16)[36];
  EXPECT_GT(ring >> 24, 50u);
  EXPECT_LT(inside >> 24, 10u);
  // The colour is the frame colour multiplied by the alpha.
  const std::uint32_t a = ring >> 24;
  // At an alpha of 128 a red of 0x97 (151) would give 151 * 128 / 255 + 0.5, cut to 76. A
  // difference of 1 is allowed for rounding.
  EXPECT_NEAR(static_cast<int>((ring >> 16) & 0xFF), static_cast<int>(0x97 * a / 255.0 + 0.5), 1);
  EXPECT_NEAR(static_cast<int>(ring & 0xFF), static_cast<int>(0xFD * a / 255.0 + 0.5), 1);
  const TPoint at = w->ClientToScreen(Point(0, 0));
  EXPECT_EQ(at.X, 46);
  EXPECT_EQ(at.Y, 56);
}

}  // namespace
