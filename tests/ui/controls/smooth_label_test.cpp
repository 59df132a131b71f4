#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/kernel/application.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "ui/controls/smooth_label.h"

TEST(GDIPFill, SettersNotifyOnlyOnChange) {
  TGDIPFill fill;
  int changes = 0;
  fill.OnChange = [&](TObject*) { ++changes; };
  fill.SetColor(clBlack);
  fill.SetColor(clBlack);
  fill.SetColorTo(clBlack);
  fill.SetOpacity(120);
  fill.SetOpacityTo(120);
  fill.SetOpacityTo(120);
  EXPECT_EQ(changes, 4);
  fill.BeginUpdate();
  fill.SetOpacity(10);
  fill.EndUpdate();
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(fill.Opacity(), 10);
}

TEST(SmoothLabel, DimsWhatLiesBelowByTheFillOpacity) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 60);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetAlign(alClient);
  panel->SetBevelOuter(bvNone);
  panel->SetColor(clWhite);
  auto* label = new TQvSmoothLabel(&form);
  label->SetParent(panel);
  label->SetAlign(alClient);
  label->SetTransparent(false);
  label->Fill().SetGradientType(gtHorizontal);
  label->Fill().SetColorMirror(clNone);
  label->Fill().SetBorderColor(clNone);
  form.Show();

  auto shown = [&](int x, int y) {
    Application->ProcessMessages();
    TBitmap shot;
    GrabControl(&form, shot);
    return ColorToRGB(shot.Canvas().Pixel(x, y));
  };
  int changes = 0;
  label->OnChange = [&](TObject*) { ++changes; };
  label->Fill().SetColor(clBlack);
  label->Fill().SetColorTo(clBlack);
  label->Fill().SetOpacity(120);
  label->Fill().SetOpacityTo(120);
  EXPECT_EQ(changes, 4);
  const std::uint32_t dimmed = shown(50, 30);
  EXPECT_NEAR(GetRValue(dimmed), 255 - 120, 2);
  EXPECT_NEAR(GetBValue(dimmed), 255 - 120, 2);
  EXPECT_EQ(shown(99, 30), 0xFFFFFFu);  // the fill covers width - 1 pixels

  label->Fill().SetOpacity(120);  // unchanged: no repaint asked
  EXPECT_EQ(changes, 4);
  label->Fill().SetOpacity(0);
  label->Fill().SetOpacityTo(0);
  EXPECT_EQ(shown(50, 30), 0xFFFFFFu);
}
