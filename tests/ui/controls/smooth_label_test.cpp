/*
 * Checks a label with a gradient fill and a caption by counting and comparing the pixels it leaves
 * on a white panel. The whole form is grabbed, because the label blends with what lies below it
 * and only the composed picture shows the result. Most tests go through one stage object: they
 * change the label, let it handle pending messages and grab the form, then read pixels from that
 * last picture. Size, shadow text and font scaling are read from the label directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/kernel/application.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "ui/controls/smooth_label.h"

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
  // Without mirror colour and border the fill is one plain run from start to end colour, so equal
  // ends give an even tone that can be calculated.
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
  // One notice for each of the two colours and two opacities, as each of them really changes its
  // value.
  EXPECT_EQ(changes, 4);
  const std::uint32_t dimmed = shown(50, 30);
  // Black at opacity 120 over white leaves 255 * (1 - 120 / 255) = 135; 2 either way is allowed
  // for rounding.
  EXPECT_NEAR(GetRValue(dimmed), 255 - 120, 2);
  EXPECT_NEAR(GetBValue(dimmed), 255 - 120, 2);
  EXPECT_EQ(shown(99, 30), 0xFFFFFFu);  // the fill covers width - 1 pixels

  label->Fill().SetOpacity(120);  // unchanged: no repaint asked
  EXPECT_EQ(changes, 4);
  label->Fill().SetOpacity(0);
  label->Fill().SetOpacityTo(0);
  EXPECT_EQ(shown(50, 30), 0xFFFFFFu);
}

namespace {

// A white form with one smooth label on it; Shot() paints and grabs the form.
struct LabelStage {
  // The controls are created with this form as owner, so label is a plain pointer and is valid as
  // long as the stage.
  TForm form{nullptr};
  TQvSmoothLabel* label;
  TBitmap shot;
  LabelStage(int w, int h) {
    form.SetBounds(0, 0, w, h);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetAlign(alClient);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clWhite);
    label = new TQvSmoothLabel(&form);
    label->SetParent(panel);
    label->SetBounds(0, 0, w, h);
    form.Show();
  }
  void Shot() {
    Application->ProcessMessages();
    GrabControl(&form, shot);
  }
  // Reads the last picture taken, so Shot or Ink has to run after a change and before this.
  std::uint32_t At(int x, int y) { return ColorToRGB(shot.Canvas().Pixel(x, y)); }
  // The ink (non-white pixels): their count and bounding box.
  int Ink(TRect* box = nullptr) {
    Shot();
    int n = 0;
    // The start values lie beyond any picture, so the first ink pixel sets all four sides. Right
    // and Bottom are exclusive; without ink the box keeps these start values, so check the count
    // before using it.
    TRect b{1 << 20, 1 << 20, -1, -1};
    for (int y = 0; y < shot.Height(); ++y)
      for (int x = 0; x < shot.Width(); ++x)
        if (At(x, y) != 0xFFFFFFu) {
          ++n;
          b = Rect(std::min(b.Left, x), std::min(b.Top, y), std::max(b.Right, x + 1), std::max(b.Bottom, y + 1));
        }
    if (box != nullptr) *box = b;
    return n;
  }
};

}  // namespace

TEST(SmoothLabel, PaintsNothingWhenTooSmallOrTransparentWithoutText) {
  LabelStage stage(60, 40);
  stage.label->Fill().SetColor(clBlack);
  stage.label->Fill().SetColorTo(clBlack);
  EXPECT_EQ(stage.Ink(), 0);  // transparent, no caption
  stage.label->SetTransparent(false);
  // The label covers 60 * 40 = 2400 pixels, so more than 1000 means a filled area and not stray
  // dots.
  EXPECT_GT(stage.Ink(), 1000);
  // A width of 1 leaves nothing to paint, since the fill covers width - 1 pixels.
  stage.label->SetBounds(0, 0, 1, 40);
  EXPECT_EQ(stage.Ink(), 0);
}

TEST(SmoothLabel, CaptionTextFollowsLocationShadowAndBrush) {
  LabelStage stage(200, 60);
  TQvSmoothLabelCaption& caption = stage.label->Caption();
  caption.SetLocation(plTopLeft);
  caption.SetGradientType(gtSolid);
  caption.SetColorStart(clRed);
  caption.SetText("Heat 1");
  // The shadow's text was never set here; it follows the caption by default.
  EXPECT_EQ(stage.label->CaptionShadow().Text(), "Heat 1");
  TRect plain;
  ASSERT_GT(stage.Ink(&plain), 50);
  EXPECT_LT(plain.Left, 4);

  // A surrounding shadow of 4 moves the caption by 4 even with the fill not painted.
  stage.label->Fill().SetShadowType(stSurround);
  stage.label->Fill().SetShadowOffset(4);
  TRect moved;
  stage.Ink(&moved);
  EXPECT_EQ(moved.Left, plain.Left + 4);
  EXPECT_EQ(moved.Top, plain.Top + 4);

  // A vertical gradient whose end colour is missing is the plain start colour.
  stage.label->Fill().SetShadowOffset(0);
  caption.SetGradientType(gtVertical);
  caption.SetColorEnd(clNone);
  stage.Shot();
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      // Red text smoothed against white keeps full red while green and blue rise together, as in
      // (255, 128, 128) at half cover. A second gradient colour would break one of the two
      // equalities.
      const std::uint32_t p = stage.At(x, y);
      if (p == 0xFFFFFFu) continue;
      ASSERT_EQ(GetRValue(p), 255) << x << "," << y;
      ASSERT_EQ(GetGValue(p), GetBValue(p)) << x << "," << y;
    }
  // A radial gradient draws no caption at all, while a hatch does.
  caption.SetGradientType(gtRadial);
  EXPECT_EQ(stage.Ink(), 0);
  caption.SetGradientType(gtHatch);
  EXPECT_GT(stage.Ink(), 20);
}

TEST(SmoothLabel, UnknownFontFallsBackAndShadowCaptionFollowsOnlyWhenAsked) {
  LabelStage stage(200, 60);
  stage.label->Caption().Font().SetName("No Such Family Qv");
  stage.label->Caption().SetText("Lauf");
  EXPECT_GT(stage.Ink(), 50);
  // From here on the shadow keeps the last text it was given, "Lauf".
  stage.label->SetAutoShadowCaption(false);
  stage.label->Caption().SetText("Sprint");
  EXPECT_EQ(stage.label->CaptionShadow().Text(), "Lauf");
  TObject stranger;
  stage.label->Assign(&stranger);  // ignored
  // A scale of 120 / 96 = 1.25 reaches both fonts, even though the shadow no longer follows the
  // caption's text.
  stage.label->ChangeScale(96, 120);
  EXPECT_EQ(stage.label->Caption().Font().Size(), 16);
  EXPECT_EQ(stage.label->CaptionShadow().Font().Size(), 16);
}

TEST(SmoothLabel, AutoSizeFitsTheCaptionUntilSwitchedOff) {
  LabelStage stage(300, 80);
  stage.label->Caption().SetText("Final");
  stage.label->SetAutoSize(true);
  // The bounds are loose because the exact size depends on the font; they only rule out the old
  // width of 300 and an empty label.
  const int w = stage.label->Width(), h = stage.label->Height();
  EXPECT_LT(w, 200);
  EXPECT_GT(w, 30);
  EXPECT_GT(h, 15);
  stage.label->Caption().SetText("Final A and B");
  EXPECT_GT(stage.label->Width(), w);
  stage.label->SetBounds(0, 0, 250, 70);
  EXPECT_LT(stage.label->Width(), 250);  // resizing fits again
  const int wide = stage.label->Width();
  stage.label->SetAutoSize(false);  // sizes once more
  EXPECT_EQ(stage.label->Width(), wide);
  // With automatic sizing off, a much shorter caption no longer changes the width.
  stage.label->Caption().SetText("F");
  EXPECT_EQ(stage.label->Width(), wide);
}
