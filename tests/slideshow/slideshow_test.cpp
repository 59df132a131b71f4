#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/application.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "slideshow/slideshow.h"

namespace {

TBitmap Picture(int w, int h, TColor c) {
  TBitmap b;
  b.Canvas().Brush().SetColor(c);
  b.SetSize(w, h);
  return b;
}

}  // namespace

TEST(SlideShow, ExecuteShowsThePictureCentredProportionallyAndStretched) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 400);
  form.SetColor(clBlack);
  auto* show = new TSlideShow(&form);
  show->SetParent(&form);
  show->SetAlign(alClient);
  show->SetColor(clBlack);
  show->SetStyle(119);
  show->SetBgMode(bmCentered);
  show->SetCenter(true);
  show->SetProportional(true);
  show->SetStretch(true);
  std::vector<std::string> events;
  show->OnComplete = [&](TObject*) { events.push_back("complete"); };
  show->OnStop = [&](TObject*) { events.push_back("stop"); };
  form.Show();

  show->Execute();  // no picture: nothing
  EXPECT_TRUE(events.empty());

  TBitmap red = Picture(200, 100, clRed);
  show->Picture().SetGraphic(&red);
  show->Execute();
  EXPECT_FALSE(show->Busy());
  EXPECT_EQ(events, (std::vector<std::string>{"complete"}));
  EXPECT_EQ(show->PictureRect(), Rect(0, 100, 400, 300));
  Application->ProcessMessages();
  TBitmap shot;
  GrabControl(&form, shot);
  EXPECT_EQ(shot.Canvas().Pixel(200, 200), clRed);
  EXPECT_EQ(shot.Canvas().Pixel(200, 50), clBlack);
}

TEST(SlideShow, StopEndsARunningTransitionWithoutCompleting) {
  TForm form(nullptr);
  auto* show = new TSlideShow(&form);
  show->SetParent(&form);
  show->SetManual(true);
  int completes = 0, stops = 0;
  show->OnComplete = [&](TObject*) { ++completes; };
  show->OnStop = [&](TObject*) { ++stops; };
  TBitmap blue = Picture(10, 10, clBlue);
  show->Picture().SetGraphic(&blue);
  show->Execute();
  EXPECT_TRUE(show->Busy());
  show->Execute();  // busy: ignored
  show->SetProgress(40);
  EXPECT_EQ(show->Progress(), 40);
  show->Stop();
  EXPECT_FALSE(show->Busy());
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(completes, 0);
  show->Stop();  // nothing runs: nothing happens
  EXPECT_EQ(stops, 1);
}
