// The camera view steering a pan/tilt camera (a web camera on a fake device whose pan and tilt
// values show every step): directions towards the mouse and along a drag, the move cursors,
// arrow keys, the held direction commanded again after each finished request, focus and hover,
// and the full-screen copy.
#include <gtest/gtest.h>

#include <memory>

#include "media/view/vs_camview.h"
#include "platform/gui/custom_cursors.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"
#include "platform/kernel/tick_clock.h"
#include "tests/support/camera/pan_tilt_webcam.h"
#include "tests/support/pump.h"

namespace {

// The flags stand in the order home, left, right, up, down, so right and up together are the third
// and fourth.
constexpr TVsCamPadFlags kNone{};
constexpr TVsCamPadFlags kHome{true, false, false, false, false};
constexpr TVsCamPadFlags kRight{false, false, true, false, false};
constexpr TVsCamPadFlags kRightUp{false, false, true, true, false};
constexpr TVsCamPadFlags kRightDown{false, false, true, false, true};
constexpr TVsCamPadFlags kDown{false, false, false, false, true};

// Members are set up in declaration order, and the later ones use the earlier: the fake cameras
// and the view need the form, and camera is read out of cams. The view is created with the form as
// owner, hence the plain pointer.
struct SteeredView {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  PanTiltWebCams cams{form.get(), 1};
  TVsCamera* camera = cams.cameras[0];
  TVsCamView* view = new TVsCamView(form.get());

  // The view fills the 400 x 300 form without a caption, so the points in the tests are read
  // against a centre of (200, 150). Play comes last, once the form is shown and laid out.
  explicit SteeredView(TVsCamMoveMode Mode, bool Play = true) {
    form->SetBounds(300, 300, 400, 300);
    view->SetParent(form.get());
    view->SetAlign(alClient);
    view->SetShowCaption(false);
    view->SetCamMoveMode(Mode);
    view->SetVideoSource(camera);
    form->Show();
    Application->ProcessMessages();
    if (Play) camera->Play();
  }
  void Press(int X, int Y) { view->DispatchMouseDown(mbLeft, ssLeft, X, Y, false); }
  // Passes ssLeft, so the view sees the button as held; the hover checks dispatch moves with no
  // button.
  void Drag(int X, int Y) { view->DispatchMouseMove(ssLeft, X, Y); }
  void Release(int X, int Y) { view->DispatchMouseUp(mbLeft, 0, X, Y); }
  void Key(std::uint16_t K, bool Down) {
    std::uint16_t key = K;
    if (Down) view->DispatchKeyDown(key, 0);
    else view->DispatchKeyUp(key, 0);
  }
};

}  // namespace

TEST(CamViewMoves, DirectionGeometryTowardsTheMouse) {
  // A 400 x 300 video area: centre (200, 150), home radius 90.
  const struct {
    int x, y;
    TVsCamPadFlags flags;
    TCursor cursor;
  } cases[] = {
      {380, 160, kRight, crCamRight},    // 3 degrees below the horizontal
      {205, 150, kHome, crCamCenter},    // 5 from the centre
      {289, 150, kHome, crCamCenter},    // 89
      {290, 150, kRight, crCamRight},    // 90: outside the circle
      {300, 50, kRightUp, crCamRightUp}, // 45 degrees
      {20, 100, {false, true, false, false, false}, crCamLeft},
      {100, 290, {false, true, false, false, true}, crCamLeftDown},
      {80, 10, {false, true, false, true, false}, crCamLeftUp},
      {210, 5, {false, false, false, true, false}, crCamUp},
      {200, 299, kDown, crCamDown},
  };
  // (20, 100) is 180 left and 50 up of the centre, about 15 degrees off the horizontal, and gives
  // left alone; (100, 290) is 100 left and 140 down, about 54 degrees, and gives left and down.
  for (const auto& c : cases) {
    const TVsCamPadFlags f = CamViewDirections(c.x, c.y, 200, 150, 400, true);
    EXPECT_EQ(f, c.flags) << c.x << "," << c.y;
    EXPECT_EQ(CamViewCursorOf(f), c.cursor) << c.x << "," << c.y;
  }
  // Without home the centre has no direction.
  EXPECT_EQ(CamViewDirections(205, 150, 200, 150, 400, false), kRight);
  EXPECT_EQ(CamViewDirections(200, 150, 200, 150, 400, false), kNone);
  EXPECT_EQ(CamViewCursorOf(kNone), crDefault);
}

TEST(CamViewMoves, TheMoveCursorsAreRegistered) {
  LoadCamViewCursors();
  // The loop needs the move cursors to be numbered without gaps from crCamLeft to crCamStop.
  for (TCursor c = crCamLeft; c <= crCamStop; ++c) EXPECT_TRUE(HasCustomCursor(c)) << c;
  EXPECT_FALSE(HasCustomCursor(crCamStop + 1));
  // The arrows' hot spots are their tips.
  EXPECT_GT(CustomCursorHotSpot(crCamRight).X, 24);
  EXPECT_LT(CustomCursorHotSpot(crCamUp).Y, 8);
}

// One command turns the fake camera by 10 in pan or 5 in tilt, and has taken effect when the
// dispatch returns, so nothing is pumped before the checks. Screen y grows downwards but tilt
// upwards: (200, 290) gives a tilt of -5.
TEST(CamViewMoves, ClicksMoveTheCameraTowardsTheMouseUntilReleased) {
  SteeredView s(vcmmToCursor);
  ASSERT_TRUE(s.camera->IsPlaying());
  const struct {
    int x, y;
    TCursor cursor;
    int pan, tilt;  // after the press, from (0, 0)
  } cases[] = {
      {380, 160, crCamRight, 10, 0},
      {300, 50, crCamRightUp, 10, 5},
      {20, 150, crCamLeft, -10, 0},
      {200, 290, crCamDown, 0, -5},
  };
  for (const auto& c : cases) {
    s.Press(205, 150);  // home first: back to (0, 0)
    EXPECT_EQ(s.view->Cursor(), crCamCenter);
    s.Release(205, 150);
    ASSERT_EQ(s.cams.Pan(), 0);
    ASSERT_EQ(s.cams.Tilt(), 0);
    s.Press(c.x, c.y);
    EXPECT_EQ(s.view->Cursor(), c.cursor) << c.x << "," << c.y;
    EXPECT_EQ(s.cams.Pan(), c.pan) << c.x << "," << c.y;
    EXPECT_EQ(s.cams.Tilt(), c.tilt) << c.x << "," << c.y;
    EXPECT_TRUE(s.camera->RepeatActive());
    s.Release(c.x, c.y);
    EXPECT_FALSE(s.camera->RepeatActive());
    EXPECT_EQ(s.view->Cursor(), crDefault);
    EXPECT_EQ(s.view->ActiveDirections(), kNone);
  }
}

// Directions in this mode are measured from the press point, not from the centre of the view.
// (150, 180) is 50 right and 80 down of (100, 100) and gives both directions; (150, 200) is 50 and
// 100, and down alone remains. Pan and tilt add up over the steps, one command for each change.
TEST(CamViewMoves, ADragChangesTheMoveAsItCrossesTheDiagonals) {
  SteeredView s(vcmmDrag);
  s.view->Perform(CM_MOUSEENTER);
  s.Press(100, 100);
  EXPECT_EQ(s.view->ActiveDirections(), kNone);  // no direction at the press point
  EXPECT_EQ(s.view->DragOrigin(), (TPoint{100, 100}));
  EXPECT_EQ(s.cams.Pan(), 0);
  const struct {
    int x, y;
    TVsCamPadFlags flags;
    TCursor cursor;
    int pan, tilt;
  } steps[] = {
      {150, 102, kRight, crCamRight, 10, 0},
      {150, 180, kRightDown, crCamRightDown, 20, -5},  // 58 degrees below the horizontal
      {150, 200, kDown, crCamDown, 20, -10},           // 63 degrees: down only
  };
  for (const auto& st : steps) {
    s.Drag(st.x, st.y);
    EXPECT_EQ(s.view->ActiveDirections(), st.flags) << st.x << "," << st.y;
    EXPECT_EQ(s.view->HoverDirections(), st.flags);
    EXPECT_EQ(s.view->Cursor(), st.cursor);
    // Each change stopped the old move (the repeat restarted from the new press).
    EXPECT_EQ(s.cams.Pan(), st.pan) << st.x << "," << st.y;
    EXPECT_EQ(s.cams.Tilt(), st.tilt) << st.x << "," << st.y;
  }
  // From the press point this is 50 right and 101 down, the same flags as before; a command per
  // mouse move would bring the tilt to -15.
  s.Drag(150, 201);  // still down: nothing new is sent
  EXPECT_EQ(s.cams.Tilt(), -10);
  s.Release(150, 201);
  EXPECT_FALSE(s.camera->RepeatActive());
  EXPECT_EQ(s.view->DragOrigin(), (TPoint{-1, -1}));
  // Moving without a button shows no move cursor in drag mode.
  s.view->DispatchMouseMove(0, 300, 100);
  EXPECT_EQ(s.view->HoverDirections(), kNone);
}

TEST(CamViewMoves, ArrowKeysMoveAndAFinishedRequestCommandsTheHeldDirectionAgain) {
  SteeredView s(vcmmDrag);
  TObject* endSender = nullptr;
  int endStatus = -1;
  s.view->OnEndMove = [&](TObject* Sender, int Status) {
    endSender = Sender;
    endStatus = Status;
  };
  s.Key(VK_UP, true);
  EXPECT_EQ(s.cams.Tilt(), 5);
  // The camera reports the request finished: the held key sends the next one.
  s.view->DoEndMove(s.camera, 0);
  EXPECT_EQ(endSender, s.camera);
  EXPECT_EQ(endStatus, 0);
  EXPECT_EQ(s.cams.Tilt(), 10);
  s.Key(VK_UP, false);
  EXPECT_FALSE(s.camera->RepeatActive());
  // The release cleared the held direction, so a late end report starts no further step; otherwise
  // the tilt would be 15.
  s.view->DoEndMove(s.camera, 0);  // nothing held any more
  EXPECT_EQ(s.cams.Tilt(), 10);
  s.Key(VK_RIGHT, true);
  EXPECT_EQ(s.cams.Pan(), 10);
  // The right arrow is still down here; home takes precedence and brings both pan and tilt back
  // from 10.
  s.Key(VK_SPACE, true);  // home
  EXPECT_EQ(s.cams.Pan(), 0);
  EXPECT_EQ(s.cams.Tilt(), 0);
  s.Key(VK_SPACE, false);
}

// Steering needs a playing camera and a mode other than vcmmNone, and each is taken away in turn:
// first both modes run with a stopped camera, then the camera plays with the mode switched off.
TEST(CamViewMoves, NothingMovesWithoutASteerableCamera) {
  const TVsCamMoveMode modes[] = {vcmmToCursor, vcmmDrag};
  for (TVsCamMoveMode mode : modes) {
    SteeredView s(mode, false);  // not playing
    s.view->Perform(CM_MOUSEENTER);
    s.Press(380, 160);
    s.Drag(390, 160);
    s.Key(VK_LEFT, true);
    EXPECT_EQ(s.cams.Pan(), 0);
    EXPECT_EQ(s.view->Cursor(), crDefault);
    EXPECT_FALSE(s.camera->RepeatActive());
    s.Key(VK_LEFT, false);
    s.Release(390, 160);
  }
  SteeredView none(vcmmNone);
  none.Press(380, 160);
  none.Key(VK_LEFT, true);
  EXPECT_EQ(none.cams.Pan(), 0);
  none.Key(VK_LEFT, false);
  EXPECT_EQ(none.view->ActiveDirections(), kNone);
}

TEST(CamViewMoves, FocusAndHoverAreReportedAndResetTheMove) {
  SteeredView s(vcmmToCursor);
  int focusChanges = 0, enters = 0, leaves = 0;
  s.view->OnChangeFocus = [&](TObject* Sender) {
    EXPECT_EQ(Sender, s.view);
    ++focusChanges;
  };
  s.view->OnMouseEnter = [&](TObject*) { ++enters; };
  s.view->OnMouseLeave = [&](TObject*) { ++leaves; };
  s.view->Perform(CM_MOUSEENTER);
  EXPECT_TRUE(s.view->MouseInside());
  EXPECT_EQ(enters, 1);
  s.view->DispatchMouseMove(0, 380, 160);
  EXPECT_EQ(s.view->HoverDirections(), kRight);
  EXPECT_EQ(s.view->Cursor(), crCamRight);
  s.view->Perform(CM_MOUSELEAVE);
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(s.view->HoverDirections(), kNone);
  EXPECT_EQ(s.view->Cursor(), crDefault);

  // The press takes the focus; the focus notice ends the move the press began.
  s.Press(380, 160);
  EXPECT_EQ(s.cams.Pan(), 10);
  s.view->Perform(WM_SETFOCUS);
  EXPECT_TRUE(s.view->IsInFocus());
  // At least one, not exactly one: the press can already have brought a focus change of its own.
  EXPECT_GE(focusChanges, 1);
  EXPECT_EQ(s.view->ActiveDirections(), kNone);
  EXPECT_FALSE(s.camera->RepeatActive());
  s.view->Perform(WM_KILLFOCUS);
  EXPECT_FALSE(s.view->IsInFocus());
  // This answer asks for the arrow keys to reach the view; dialog handling would otherwise use
  // them to move the focus between controls.
  EXPECT_EQ(s.view->Perform(WM_GETDLGCODE), DLGC_WANTARROWS);
}

TEST(CamViewMoves, TheFullScreenButtonShowsOnMovesAndHidesAfterThreeSeconds) {
  // Time now moves by AdvanceTickClock. The inner block makes sure the view is gone before the
  // real clock comes back.
  UseManualTickClock(true);
  {
    SteeredView s(vcmmToCursor, false);
    s.view->DispatchMouseMove(0, 10, 10);
    EXPECT_FALSE(s.view->FullScreenButtonShown());  // not allowed
    s.view->SetAllowFullScreen(true);
    s.view->DispatchMouseMove(0, 10, 10);
    EXPECT_TRUE(s.view->FullScreenButtonShown());
    const int S = ScreenPixelsPerInch;
    // At 96 DPI the square of 30 starts at 400 - 40 = 360 and ends 10 short of the right edge; its
    // offsets and size scale with the DPI.
    EXPECT_EQ(s.view->FullScreenButtonRect(), Bounds(400 - 40 * S / 96, 10 * S / 96, 30 * S / 96, 30 * S / 96));
    const TRect b = s.view->FullScreenButtonRect();
    s.view->DispatchMouseMove(0, b.Left + 2, b.Top + 2);
    EXPECT_TRUE(s.view->FullScreenButtonHover());
    // After two seconds the button still shows; the next two make four in all, past its three. The
    // mouse rests on it throughout, which does not keep it shown. Messages are processed
    // repeatedly so that a timer that has come due can run.
    for (int i = 0; i < 2; ++i) {
      AdvanceTickClock(1000);
      for (int k = 0; k < 3; ++k) Application->ProcessMessages();
    }
    EXPECT_TRUE(s.view->FullScreenButtonShown());
    for (int i = 0; i < 2; ++i) {
      AdvanceTickClock(1000);
      for (int k = 0; k < 3; ++k) Application->ProcessMessages();
    }
    EXPECT_FALSE(s.view->FullScreenButtonShown());
    EXPECT_FALSE(s.view->FullScreenButtonHover());
  }
  UseManualTickClock(false);
}

TEST(CamViewMoves, TheFullScreenCopyTakesThePicturesUntilEscapeClosesIt) {
  SteeredView s(vcmmToCursor);
  s.view->SetAllowFullScreen(true);
  std::vector<bool> shows;
  s.view->OnFullScreen = [&](TObject* Sender, bool Show) {
    EXPECT_EQ(Sender, s.view);
    shows.push_back(Show);
  };
  ASSERT_TRUE(PumpUntil([&] { return s.view->HasPicture(); }, 5000));
  s.view->DispatchMouseMove(0, 10, 10);
  const TRect b = s.view->FullScreenButtonRect();
  // At 96 DPI this is (365, 15), outside the home circle, where a press in this mode would steer
  // up or right. The button has to take the press first.
  s.Press(b.Left + 5, b.Top + 5);
  s.Release(b.Left + 5, b.Top + 5);
  ASSERT_NE(s.view->FullScreenForm(), nullptr);
  TVsCamView* copy = s.view->FullScreenCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(s.view->FullScreen());
  EXPECT_EQ(shows, std::vector<bool>{true});
  TForm* form = s.view->FullScreenForm();
  EXPECT_EQ(form->BorderStyle(), bsNone);
  EXPECT_EQ(form->FormStyle(), fsStayOnTop);
  EXPECT_EQ(form->WindowState(), wsMaximized);
  EXPECT_EQ(copy->VideoSource(), s.camera);
  EXPECT_TRUE(copy->HasPicture());  // the home view's picture at once
  EXPECT_EQ(s.cams.Pan(), 0);       // the button press moved nothing

  // The pictures go to the copy only.
  const std::uint64_t homeTaken = s.view->FramesTaken(), copyTaken = copy->FramesTaken();
  ASSERT_TRUE(PumpUntil([&] { return copy->FramesTaken() >= copyTaken + 3; }, 5000));
  EXPECT_EQ(s.view->FramesTaken(), homeTaken);

  // The copy steers the camera too; Escape closes it.
  const int forms = Screen->FormCount();
  std::uint16_t key = VK_ESCAPE;
  copy->DispatchKeyDown(key, 0);
  // The view lets go of the form at once, but the form is still inside its own key event and is
  // destroyed later from the message loop, so its count is waited for below.
  EXPECT_EQ(s.view->FullScreenForm(), nullptr);
  EXPECT_FALSE(s.view->FullScreen());
  EXPECT_EQ(shows, (std::vector<bool>{true, false}));
  EXPECT_TRUE(s.view->HasPicture());  // the copy's last picture
  ASSERT_TRUE(PumpUntil([&] { return Screen->FormCount() == forms - 1; }));  // freed after the event
  ASSERT_TRUE(PumpUntil([&] { return s.view->FramesTaken() > homeTaken; }, 5000));
}

TEST(CamViewMoves, AViewGoingAwayTakesItsFullScreenWindowWithIt) {
  SteeredView s(vcmmToCursor, false);
  s.view->SetAllowFullScreen(true);
  s.view->DispatchMouseMove(0, 10, 10);
  s.view->FullScreenButtonTimer();
  s.view->ToggleFullScreen();
  ASSERT_NE(s.view->FullScreenForm(), nullptr);
  const int forms = Screen->FormCount();
  // The form count must drop within the delete itself, with no messages processed, unlike after
  // Escape.
  delete s.view;
  s.view = nullptr;
  EXPECT_EQ(Screen->FormCount(), forms - 1);
  PumpFor(20);  // a window in which no queued event may reach the freed view
}
