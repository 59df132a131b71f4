/*
 * Puts a camera view on a form, feeds it frames and checks its state and what it paints, by
 * grabbing the control into a bitmap and reading single pixels. Frames come through a push camera,
 * which passes them on once it plays, or straight into the view by ReceiveFrame. A frame is taken
 * at once but painted later, while messages are processed, so most checks for a new colour wait in
 * PumpUntil. Placement and resolution are also checked as plain functions without a window. Sizes
 * are chosen so that the expected rectangles can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <memory>

#include "media/camera/vs_camera.h"
#include "media/view/vs_camview.h"
#include "platform/base/datetime.h"
#include "platform/kernel/application.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "tests/support/camera/push_camera.h"
#include "tests/support/pump.h"

namespace {

// Runs the pending messages first, so that frames and repaints already queued are in the grab. The
// point is in the view's own coordinates. Frame pixels are written as red, green, blue and TColor
// as blue, green, red, so a frame of 0xFF0000FF reads back as clBlue.
TColor Shown(TVsCamView* view, int x, int y) {
  Application->ProcessMessages();
  TBitmap shot;
  GrabControl(view, shot);
  return shot.Canvas().Pixel(x, y);
}

}  // namespace

TEST(CamView, ShowsTheFramesOfItsSourceAndNoVideoOtherwise) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  auto* camera = new PushCamera(&form);
  auto* view = new TVsCamView(&form);
  view->SetParent(&form);
  view->SetAlign(alClient);
  view->SetColor(clBlack);
  view->SetShowFrameRect(false);
  view->SetShowCaption(false);
  view->SetLanguage(vsmlGerman);
  view->SetVideoSource(camera);
  form.Show();
  EXPECT_EQ(view->NoVideoText(), "Kein Video");
  EXPECT_EQ(Shown(view, 2, 2), clBlack);

  camera->PushFrame(Solid(40, 20, 0xFF0000FFu));  // not started: ignored
  EXPECT_FALSE(view->HasPicture());

  camera->SetURL("rtsp://127.0.0.1:9/stream");  // no grab thread: frames come by PushFrame
  camera->Play();
  camera->PushFrame(Solid(40, 20, 0xFF0000FFu));  // blue, 2:1 fills the 2:1 view
  EXPECT_EQ(camera->CameraState(), TVsCameraState::Playing);
  EXPECT_TRUE(PumpUntil([&] { return Shown(view, 100, 50) == clBlue; }));

  camera->Stop();
  EXPECT_FALSE(view->HasPicture());
  // This point lay inside the blue picture, so black here shows that stopping also repainted the
  // view.
  EXPECT_EQ(Shown(view, 100, 10), clBlack);

  // The form owns both, and the camera goes first here; a view that kept its pointer would later
  // reach a freed object.
  delete camera;  // the view forgets a freed source
  EXPECT_EQ(view->VideoSource(), nullptr);
}

TEST(CamView, PlacementOfA640x480PictureIn400x400PerMode) {
  const TRect area = Rect(0, 0, 400, 400);
  struct Case {
    TVsCamViewMode mode;
    TRect want;
  } cases[] = {
      {vvmNormal, Rect(0, 0, 640, 480)},
      {vvmCenter, Rect(-120, -40, 520, 440)},
      {vvmCut, Rect(-66, 0, 467, 400)},  // -66.5 rounds to even
      {vvmAspect, Rect(0, 50, 400, 350)},
      {vvmStretch, Rect(0, 0, 400, 400)},
  };
  // Centre moves the picture by (400 - 640) / 2 = -120 and (400 - 480) / 2 = -40. Cut scales by
  // the larger ratio, 400 / 480, to a width of 533, and the right edge is -66 + 533 = 467. Aspect
  // scales by the smaller, 400 / 640, to a height of 300, leaving 50 above and below.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const TRect r = CamViewVideoRect(area, 640, 480, c.mode);
    EXPECT_EQ(r.Left, c.want.Left);
    EXPECT_EQ(r.Top, c.want.Top);
    EXPECT_EQ(r.Right, c.want.Right);
    EXPECT_EQ(r.Bottom, c.want.Bottom);
  }
  // A side of 0 gives the whole area; an area below a caption keeps its offset.
  const TRect below = Rect(0, 20, 400, 420);
  // With a side of 0 there is no ratio to scale by.
  const TRect r = CamViewVideoRect(below, 0, 480, vvmAspect);
  EXPECT_EQ(r.Top, 20);
  EXPECT_EQ(CamViewVideoRect(below, 640, 480, vvmAspect).Top, 70);
}

TEST(CamView, PaintsThePictureWithMarginsAndTheNewestFrameAtEachPaint) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 420);
  auto* camera = new PushCamera(&form);
  auto* view = new TVsCamView(&form);
  view->SetParent(&form);
  view->SetBounds(0, 0, 400, 420);
  view->SetColor(clGreen);
  view->SetShowFrameRect(false);
  view->SetCaptionHeight(5);  // at least 10 pixels at 96 DPI
  // Without parts, no address, date or time can cover the pixel of the bar that is read below.
  view->SetCaptionParts(0);
  view->SetVideoSource(camera);
  form.Show();
  EXPECT_EQ(view->CaptionRect().Bottom, 10);
  EXPECT_EQ(view->VideoArea().Top, 10);
  camera->SetURL("rtsp://127.0.0.1:9/stream");
  camera->Play();

  // Two frames before a paint: the second replaces the first, and one paint shows it.
  view->ReceiveFrame(Solid(640, 480, 0xFFFF0000u));  // red
  view->ReceiveFrame(Solid(640, 480, 0xFF0000FFu));  // blue
  // Both frames count as taken although the first is never painted.
  EXPECT_EQ(view->FramesTaken(), 2u);
  // 640 x 480 in 400 x 410: 400 x 300 from y = 10 + 55.
  EXPECT_TRUE(PumpUntil([&] { return Shown(view, 200, 200) == clBlue; }));
  // The picture covers y from 65 to 365 and the area runs from 10 to 420, so 30 and 400 fall in
  // the margins and 70 just inside the picture.
  EXPECT_EQ(Shown(view, 200, 30), clGreen);   // margin above
  EXPECT_EQ(Shown(view, 200, 400), clGreen);  // margin below
  EXPECT_EQ(Shown(view, 200, 70), clBlue);
  EXPECT_EQ(Shown(view, 200, 4), static_cast<TColor>(0xA77E4F));  // caption bar
  view->ReceiveFrame(Solid(640, 480, 0xFFFF0000u));  // painted meanwhile: taken
  EXPECT_EQ(view->FramesTaken(), 3u);
  EXPECT_TRUE(PumpUntil([&] { return Shown(view, 200, 200) == clRed; }));

  // A frame that is not renewed is forgotten at the second check without RememberLastFrame.
  view->SetRememberLastFrame(false);
  // The periodic check is called by hand. The first call uses up the note that a frame has come;
  // the second finds no new one and drops the picture.
  view->StaleCheckTick();  // a frame came since the last check
  EXPECT_TRUE(view->HasPicture());
  view->StaleCheckTick();
  EXPECT_FALSE(view->HasPicture());
  view->Invalidate();
  EXPECT_TRUE(PumpUntil([&] { return Shown(view, 200, 200) == clGreen; }));  // "No Video" on green
  camera->Stop();
}

TEST(CamView, CaptionTexts) {
  TForm form(nullptr);
  auto* camera = new TVsCamera(&form);
  auto* view = new TVsCamView(&form);
  view->SetParent(&form);
  // The caption reads the clock itself, so the expected texts hold only within this second; once
  // it has passed, the loop skips the rest of the test.
  const std::string date = DateToStr(Now()), time = TimeToStr(Now());
  const TVsCameraCaptionParts address = CaptionPart(vsccpAddress), alias = CaptionPart(vsccpAlias),
                              onDate = CaptionPart(vsccpDate), onTime = CaptionPart(vsccpTime);
  camera->SetDeviceType(vsdtHTTP);
  camera->SetURL("http://127.0.0.1:8/v");
  // The title comes first, then the address in brackets, then date and time. The dash appears when
  // something stands before the date or time, so an empty title leaves no stray separator. An
  // alias that is asked for but not set adds nothing.
  struct Case {
    bool camera;
    const char* title;
    TVsCameraCaptionParts parts;
    std::string want;
  } cases[] = {
      {true, "Cam", TVsCameraCaptionParts(address | onTime), "Cam [http://127.0.0.1:8/v] - " + time},
      {true, "", TVsCameraCaptionParts(onDate | onTime), date + " " + time},
      {false, "", TVsCameraCaptionParts(onDate | onTime), date + " " + time},
      {false, "T", TVsCameraCaptionParts(onTime), "T - " + time},
      {true, "", TVsCameraCaptionParts(address | alias), "[http://127.0.0.1:8/v]"},
      {true, "Cam", 0, "Cam"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    view->SetVideoSource(c.camera ? camera : nullptr);
    view->SetTitle(c.title);
    view->SetCaptionParts(c.parts);
    if (TimeToStr(Now()) != time) GTEST_SKIP() << "the clock moved on";
    EXPECT_EQ(view->CaptionText(), c.want);
  }
  // For this device type the address is built from host and port, not from the URL.
  camera->SetDeviceType(vsdtIPCamera);
  camera->SetURL("");
  camera->SetCameraHost("cam");
  camera->SetCameraPort(8080);
  view->SetVideoSource(camera);
  view->SetCaptionParts(address);
  view->SetTitle("");
  EXPECT_EQ(view->CaptionText(), "[cam:8080]");
  view->SetLanguage(vsmlGerman);
  EXPECT_EQ(view->NoVideoText(), "Kein Video");
}

TEST(CamView, TheFrameLineShowsFocusBeforeHoverBeforeTheCaptionColour) {
  TForm form(nullptr);
  form.SetBounds(400, 400, 200, 150);  // away from the pointer
  auto* view = new TVsCamView(&form);
  view->SetParent(&form);
  view->SetAlign(alClient);
  view->SetColor(clBlack);
  view->SetShowCaption(false);
  view->SetCaptionColor(clBlue);
  view->SetFocusLineColor(clRed);
  view->SetHoverLineColor(clLime);
  form.Show();
  const struct {
    bool focus, hover;
    TColor hoverColour, line;
  } cases[] = {
      {false, false, clLime, clBlue}, {false, true, clLime, clLime}, {true, true, clLime, clRed},
      {true, false, clLime, clRed},   {false, true, clNone, clBlue},
  };
  // Focus wins over hover, so the third row is red although the mouse is inside. A hover colour of
  // clNone switches the hover line off, and the last row falls back to the caption's blue. The
  // pixel read is on the left edge at half height.
  for (const auto& c : cases) {
    view->SetHoverLineColor(c.hoverColour);
    view->SetIsInFocus(c.focus);
    view->Perform(c.hover ? CM_MOUSEENTER : CM_MOUSELEAVE);
    EXPECT_EQ(view->MouseInside(), c.hover);
    EXPECT_TRUE(PumpUntil([&] { return Shown(view, 0, 75) == c.line; }, 2000))
        << "focus " << c.focus << " hover " << c.hover << " shown " << std::hex << Shown(view, 0, 75);
  }
}

TEST(CamView, AutoSizeFollowsThePictureUnlessTheViewFillsItsParent) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* camera = new PushCamera(&form);
  auto* view = new TVsCamView(&form);
  view->SetParent(&form);
  view->SetBounds(10, 10, 100, 100);
  view->SetAutoSize(true);
  view->SetVideoSource(camera);
  form.Show();
  camera->SetURL("rtsp://127.0.0.1:9/stream");
  camera->Play();
  view->ReceiveFrame(Solid(64, 48, 0xFFFF0000u));
  EXPECT_TRUE(PumpUntil([&] { return view->Width() == 64 && view->Height() == 48; }, 2000));
  EXPECT_EQ(view->Left(), 10);
  // Filling the parent, it keeps the parent's size.
  view->SetAlign(alClient);
  ASSERT_TRUE(PumpUntil([&] { return view->Width() == form.ClientWidth(); }));
  const int w = view->Width();
  view->ReceiveFrame(Solid(32, 24, 0xFF00FF00u));
  // Shows that the smaller picture did arrive, so an unchanged width is not just a frame that was
  // ignored.
  EXPECT_EQ(view->FramesTaken(), 2u);
  PumpFor(100);  // a window in which the smaller picture may not resize the view
  EXPECT_EQ(view->Width(), w);
  camera->Stop();
}

TEST(CamView, OptimalResolutionFollowsTheShownSize) {
  const struct {
    int w, h;
    TVsVideoResolution resolution;
  } cases[] = {
      {1281, 721, vs1900_1280}, {1281, 720, vs1024_768}, {1025, 769, vs1280_720}, {641, 481, vs1024_768},
      {640, 481, vs640_480},    {321, 241, vs640_480},   {320, 240, vs320_240},   {161, 121, vs320_240},
      {160, 600, vs160_120},    {600, 120, vs160_120},
  };
  // Both sides must exceed a step's limits. At 1281 x 720 the height is not above 720, nor above
  // the 768 of the next step, so the choice falls to 1024 x 768, whose limits are 640 and 480. A
  // long, thin view such as 600 x 120 gets the smallest.
  for (const auto& c : cases)
    EXPECT_EQ(OptimalVideoResolution(c.w, c.h), c.resolution) << c.w << "x" << c.h;

  TForm form(nullptr);
  form.SetBounds(0, 0, 700, 560);
  auto* camera = new TVsCamera(&form);
  auto* view = new TVsCamView(&form);
  view->SetParent(&form);
  view->SetBounds(0, 0, 700, 520);  // video area 700 x 500
  view->SetVideoSource(camera);
  form.Show();
  EXPECT_EQ(camera->VideoResolution(), vsDefault);
  // Turning the setting on asks at once: 700 x 500 is above 640 x 480 but not above 1024 x 768.
  // After the resize the video area is 150 x 120, which gives the smallest resolution.
  view->SetUseOptimalVideoResolution(true);
  EXPECT_EQ(camera->VideoResolution(), vs1024_768);
  view->SetBounds(0, 0, 150, 140);  // a resize asks again
  EXPECT_EQ(camera->VideoResolution(), vs160_120);
}

TEST(CamView, AssignTakesTheSettingsAndChangeScaleTheCaptionFont) {
  TForm form(nullptr);
  auto* camera = new TVsCamera(&form);
  auto* a = new TVsCamView(&form);
  auto* b = new TVsCamView(&form);
  a->SetVideoSource(camera);
  a->SetTitle("Cam");
  a->SetCaptionParts(CaptionPart(vsccpTime));
  a->SetCaptionHeight(30);
  a->SetShowCaption(false);
  a->SetShowFrameRect(false);
  a->SetViewMode(vvmCut);
  a->SetLanguage(vsmlGerman);
  a->SetCaptionColor(clRed);
  a->SetHoverLineColor(clLime);
  a->SetFocusLineColor(clBlue);
  a->SetRememberLastFrame(false);
  a->SetAllowEmptyGUID(false);
  a->SetGUIDFrom("{G}");
  a->SetIndexFrom(3);
  a->SetIsInFocus(true);
  a->SetAutoSize(true);
  a->CaptionFont().SetHeight(-20);
  a->SetShowCameraSearch(false);
  a->SetSearchPanelColor(clYellow);
  a->SetSearchPanelTextColor(clNavy);
  a->SetAllowFullScreen(true);
  int clicks = 0, events = 0;
  a->OnClick = [&](TObject*) { ++clicks; };
  a->OnPaint = [&](TObject*, TVsMBitmap&, TCanvas&, bool&) { ++events; };
  a->OnOwnerDraw = [&](TObject*, bool) { ++events; };
  a->OnOwnerCameraSearch = [&](TObject*) { ++events; };
  a->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) { ++events; };
  a->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool&) { ++events; };
  a->OnMouseWheelUp = [&](TObject*, TShiftState, TPoint, bool&) { ++events; };
  b->Assign(*a);
  EXPECT_FALSE(b->ShowCameraSearch());
  EXPECT_EQ(b->SearchPanelColor(), clYellow);
  EXPECT_EQ(b->SearchPanelTextColor(), clNavy);
  EXPECT_TRUE(b->AllowFullScreen());
  // Stops here if a handler was not copied, since calling an empty one below would throw.
  ASSERT_TRUE(b->OnPaint && b->OnOwnerDraw && b->OnOwnerCameraSearch && b->OnMouseWheel && b->OnMouseWheelDown &&
              b->OnMouseWheelUp);
  b->OnOwnerCameraSearch(b);
  // One handler ran, from the call just made; assigning the events did not raise them.
  EXPECT_EQ(events, 1);
  EXPECT_EQ(b->VideoSource(), camera);
  EXPECT_EQ(b->Title(), "Cam");
  EXPECT_EQ(b->CaptionParts(), CaptionPart(vsccpTime));
  EXPECT_EQ(b->CaptionHeight(), 30);
  EXPECT_FALSE(b->ShowCaption());
  EXPECT_FALSE(b->ShowFrameRect());
  EXPECT_EQ(b->ViewMode(), vvmCut);
  EXPECT_EQ(b->Language(), vsmlGerman);
  EXPECT_EQ(b->CaptionColor(), clRed);
  EXPECT_EQ(b->HoverLineColor(), clLime);
  EXPECT_EQ(b->FocusLineColor(), clBlue);
  EXPECT_FALSE(b->RememberLastFrame());
  EXPECT_FALSE(b->AllowEmptyGUID());
  EXPECT_EQ(b->GUIDFrom(), "{G}");
  EXPECT_EQ(b->IndexFrom(), 3);
  EXPECT_TRUE(b->IsInFocus());
  EXPECT_TRUE(b->AutoSize());
  EXPECT_EQ(b->CaptionFont().Height(), -20);
  b->OnClick(b);
  EXPECT_EQ(clicks, 1);
  // The height is scaled by 3 / 2 and keeps its sign: -20 becomes -30.
  b->ChangeScale(3, 2);
  EXPECT_EQ(b->CaptionFont().Height(), -30);
}

TEST(CamView, TellsTheSizeItDrawsAFrameAtPerPlacement) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  auto* view = new TVsCamView(&form);
  view->SetParent(&form);
  view->SetAlign(alClient);
  view->SetShowCaption(false);
  form.Show();
  // A view laid out on a form not shown yet (a monitor still hidden) needs what it will draw.
  TForm hidden(nullptr);
  // This form is never shown, so the answer has to come from the layout alone, without a paint
  // before it.
  hidden.SetBounds(0, 0, 400, 300);
  auto* unseen = new TVsCamView(&hidden);
  unseen->SetViewMode(vvmAspect);
  unseen->SetShowCaption(false);
  unseen->SetParent(&hidden);
  unseen->SetAlign(alClient);
  EXPECT_EQ(unseen->FrameSizeNeeded(4000, 2000), (TSize{400, 200}));
  struct Case {
    TVsCamViewMode mode;
    TSize need;
  };
  // 4000 x 2000 in 400 x 300: fitted 400 x 200, stretched 400 x 300, filled 600 x 300 (cut), and
  // the placements at the picture's own size need all of it; a small frame is never enlarged.
  for (const Case& c : {Case{vvmAspect, {400, 200}}, Case{vvmStretch, {400, 300}}, Case{vvmCut, {600, 300}},
                        Case{vvmCenter, {4000, 2000}}, Case{vvmNormal, {4000, 2000}}}) {
    // Cut takes the larger of 400 / 4000 and 300 / 2000, which is 0.15, and so needs 600 x 300;
    // aspect takes the smaller, 0.1, and needs 400 x 200.
    view->SetViewMode(c.mode);
    view->Repaint();
    Application->ProcessMessages();
    EXPECT_EQ(view->FrameSizeNeeded(4000, 2000), c.need) << static_cast<int>(c.mode);
    EXPECT_EQ(view->FrameSizeNeeded(100, 50), (TSize{100, 50}));
  }
}

namespace {

// A view of 200 x 100 on a form, without caption and frame line, showing a playing push camera.
struct PaintRig {
  // The form is a member and owns camera and view, so it is destroyed after the destructor's body:
  // the camera is stopped while everything it feeds still exists.
  TForm form{nullptr};
  PushCamera* camera = new PushCamera(&form);
  TVsCamView* view = new TVsCamView(&form);
  PaintRig() {
    form.SetBounds(0, 0, 200, 100);
    view->SetParent(&form);
    view->SetAlign(alClient);
    view->SetColor(clBlack);
    view->SetShowFrameRect(false);
    view->SetShowCaption(false);
    view->SetVideoSource(camera);
    form.Show();
    camera->SetURL("rtsp://127.0.0.1:9/stream");
    camera->Play();
  }
  ~PaintRig() { camera->Stop(); }
};

}  // namespace

TEST(CamView, OnPaintSeesThePictureAndMayKeepItFromBeingDrawn) {
  PaintRig rig;
  TVsCamView* view = rig.view;
  int paints = 0;
  bool drawFrame = true;
  std::uint32_t seen = 0;
  // CanDrawFrame comes in as true, and the handler refuses the picture by setting it to false.
  // Frame is the picture about to be drawn, and Canvas is the surface it will be drawn on.
  view->OnPaint = [&](TObject* Sender, TVsMBitmap& Frame, TCanvas& Canvas, bool& CanDrawFrame) {
    EXPECT_EQ(Sender, view);
    EXPECT_TRUE(CanDrawFrame);
    ++paints;
    seen = Frame.ScanLine(0)[0] & 0xFFFFFFu;
    // A mark of the handler's own in the corner; the picture is drawn after it unless refused.
    Canvas.Brush().SetColor(clYellow);
    Canvas.FillRect(Rect(0, 0, 10, 10));
    CanDrawFrame = drawFrame;
  };
  // Without a picture there is nothing to hand over: "No Video" without the event.
  EXPECT_EQ(Shown(view, 100, 50), clBlack);
  EXPECT_EQ(paints, 0);

  rig.camera->PushFrame(Solid(40, 20, 0xFF0000FFu));  // blue
  EXPECT_TRUE(PumpUntil([&] { return Shown(view, 100, 50) == clBlue; }));
  EXPECT_GT(paints, 0);
  EXPECT_EQ(seen, 0x0000FFu);
  EXPECT_EQ(Shown(view, 5, 5), clBlue);  // drawn over the mark

  // No new frame arrives from here on, so the view has to be invalidated to paint the same picture
  // again.
  drawFrame = false;
  view->Invalidate();
  EXPECT_TRUE(PumpUntil([&] { return Shown(view, 5, 5) == clYellow; }));
  // Refusing the drawing does not drop the picture: the view still holds it and reports its size.
  const TVsCamViewPictureState state = view->PictureState();
  EXPECT_TRUE(state.HasPicture);
  EXPECT_TRUE(state.FirstFrame);
  EXPECT_EQ(state.Width, 40);
  EXPECT_EQ(state.Height, 20);
  EXPECT_EQ(view->Picture().ScanLine(0)[0] & 0xFFFFFFu, 0x0000FFu);
}

TEST(CamView, OwnerDrawReplacesAllPainting) {
  PaintRig rig;
  TVsCamView* view = rig.view;
  std::vector<bool> calls;
  view->OnOwnerDraw = [&](TObject* Sender, bool FullRedraw) {
    EXPECT_EQ(Sender, view);
    calls.push_back(FullRedraw);
    view->Canvas().Brush().SetColor(clFuchsia);
    view->Canvas().FillRect(view->ClientRect());
  };
  bool paintEvent = false;
  view->OnPaint = [&](TObject*, TVsMBitmap&, TCanvas&, bool&) { paintEvent = true; };
  // The handler is used even before there is a picture.
  EXPECT_EQ(Shown(view, 100, 50), clFuchsia);  // not "No Video"
  rig.camera->PushFrame(Solid(40, 20, 0xFF0000FFu));
  // Waits for the picture and for a second paint, so that the pixel read next is not left from
  // before the frame came.
  EXPECT_TRUE(PumpUntil([&] { return view->PictureState().HasPicture && view->Paints() > 1; }));
  EXPECT_EQ(Shown(view, 100, 50), clFuchsia);  // not the picture
  EXPECT_FALSE(paintEvent);
  // Without this, the loop below would pass on an empty list.
  ASSERT_FALSE(calls.empty());
  for (bool full : calls) EXPECT_TRUE(full);
  // The owner-drawn view still takes the next frame: the pending picture counts as painted.
  const std::uint64_t taken = view->FramesTaken();
  view->ReceiveFrame(Solid(40, 20, 0xFFFF0000u));
  EXPECT_EQ(view->FramesTaken(), taken + 1);
}

TEST(CamView, WheelTurnsReachTheWheelEventsUntilOneHandlesThem) {
  PaintRig rig;
  TVsCamView* view = rig.view;
  std::vector<std::string> log;
  bool handleFirst = false;
  // This handler is asked first for each turn. If it leaves Handled false, the sign of Delta
  // decides whether the down or the up handler is asked next.
  view->OnMouseWheel = [&](TObject*, TShiftState Shift, int Delta, TPoint Pos, bool& Handled) {
    log.push_back("wheel " + std::to_string(Delta) + " " + std::to_string(Pos.X) + "," + std::to_string(Pos.Y) +
                  ((Shift & ssCtrl) ? " ctrl" : ""));
    Handled = handleFirst;
  };
  view->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& Handled) {
    log.push_back("down");
    Handled = true;
  };
  view->OnMouseWheelUp = [&](TObject*, TShiftState, TPoint, bool&) { log.push_back("up"); };
  const auto turn = [&](int delta, TShiftState shift) {
    // The turn goes into the high word and the keys into the low one. The cast to 16 bits keeps a
    // negative turn within its word: -120 becomes 0xFF88. The position packs y = 30 above x = 20.
    const WPARAM w = (static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16) | static_cast<WPARAM>(shift);
    return view->Perform(WM_MOUSEWHEEL, w, (30 << 16) | 20);
  };
  EXPECT_EQ(turn(-120, ssCtrl), 1);
  // The up handler leaves Handled alone, so the message returns 0.
  EXPECT_EQ(turn(120, 0), 0);
  handleFirst = true;
  // The first handler now takes the turn, so no further "down" follows in the log.
  EXPECT_EQ(turn(-240, 0), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"wheel -120 20,30 ctrl", "down", "wheel 120 20,30", "up",
                                           "wheel -240 20,30"}));
}
