// Colour-keyed windows: the key colour's pixels are left out of the window's shape.
#include <gtest/gtest.h>

#include "platform/gui/color_key.h"
#include "platform/gui/extctrls.h"
#include "tests/support/pump.h"

namespace {

TEST(ColorKey, KeyColouredPartsAreLeftOut) {
  TForm form(nullptr);
  form.SetBorderStyle(bsNone);
  form.SetColor(clBlack);
  form.SetBounds(0, 0, 200, 100);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBevelOuter(bvNone);
  panel->SetColor(clNavy);
  panel->SetBounds(50, 20, 100, 60);

  EXPECT_TRUE(ColorKeyShows(&form, 5, 5));  // no key: everything shows
  SetColorKey(&form, true, clBlack);
  EXPECT_TRUE(ColorKeyEnabled(&form));
  form.Show();
  ASSERT_TRUE(PumpUntil([&] { return !ColorKeyShows(&form, 5, 5); }));
  EXPECT_TRUE(ColorKeyShows(&form, 100, 50));
  EXPECT_TRUE(ColorKeyShows(&form, 50, 20));
  EXPECT_FALSE(ColorKeyShows(&form, 49, 20));
  EXPECT_FALSE(ColorKeyShows(&form, 150, 80));

  // The content moves: the shape follows once it is taken again.
  panel->SetBounds(0, 0, 40, 40);
  UpdateColorKey(&form);
  EXPECT_TRUE(ColorKeyShows(&form, 5, 5));
  EXPECT_FALSE(ColorKeyShows(&form, 100, 50));

  // A resize takes it again by itself.
  panel->SetBounds(150, 60, 40, 30);
  form.SetBounds(0, 0, 220, 100);
  ASSERT_TRUE(PumpUntil([&] { return ColorKeyShows(&form, 160, 70); }));
  EXPECT_FALSE(ColorKeyShows(&form, 5, 5));

  SetColorKey(&form, false, clBlack);
  EXPECT_FALSE(ColorKeyEnabled(&form));
  EXPECT_TRUE(ColorKeyShows(&form, 5, 5));
}

}  // namespace
