/*
 * Runs the started program and operates its main window by button, key and menu, then checks the
 * two displays: the wall (FormDisplay) and the control monitor (FormControlMonitor). Both are
 * TFormDisplay windows, so the tests mostly ask which of them follows a command and which stays as
 * it was. A display's Tag holds the chosen page, while Page() reads the one its page control
 * really shows. Forms react only after Start(), and settings the program should come up with are
 * written before it. Dialogs, message boxes, help and browser calls are answered or recorded
 * through fixture members such as pictureToChoose, boxes, helpShown and shellOpened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "app/formlaufzeit.h"
#include "app/formliste.h"
#include "app/formprt.h"
#include "app/components/udp_morv.h"
#include "media/camera/vs_camera.h"
#include "media/view/vs_camview.h"
#include "platform/gui/input.h"
#include "platform/graphics/jpeg.h"
#include "tests/support/program_fixture.h"
#include "slideshow/slideshow.h"
#include "tests/support/camera/mjpeg_camera_server.h"
#include "tests/support/fake_timers.h"

using MainWindow = ProgramTest;

namespace {

int Page(TFormDisplay* d) { return d->PCDisplay->ActivePageIndex(); }

}  // namespace

TEST_F(MainWindow, PageButtonsSwitchBothDisplays) {
  // The cameras that the camera button starts stream from a loopback camera.
  MjpegCameraServer server;
  // Entered and saved before Start, so that the program comes up with the loopback address.
  FormCfg->EdIPCamURL->SetText(server.Url());
  FormMain->WriteToIni();
  Start();
  struct Case {
    TSpeedButton* TFormMain::*button;
    int page;
    bool monitorFollowsWhileHidden;
  } cases[] = {
      {&TFormMain::SBClearScreen, dpEmpty, false},
      {&TFormMain::SBShowDigitalClock, dpRunningTime, false},
      {&TFormMain::SBMJPEG, dpIPCamera, false},
      {&TFormMain::SBShowAnalogClock, dpAnalogClock, true},
  };
  for (const Case& k : cases) {
    for (bool monitorVisible : {false, true}) {
      // Start every round from a page that no case uses.
      FormDisplay->SetTag(dpFootball);
      FormDisplay->FormShow(FormDisplay);
      // Only the wall's Tag was set above, yet the monitor is expected on the football page too:
      // its FormShow has to take over the wall's choice.
      FormControlMonitor->FormShow(FormControlMonitor);
      FormControlMonitor->SetVisible(monitorVisible);
      SendClick(FormMain->*k.button);
      EXPECT_TRUE((FormMain->*k.button)->Down()) << k.page;
      EXPECT_EQ(FormDisplay->Tag(), k.page);
      EXPECT_EQ(Page(FormDisplay), k.page);
      // With the monitor hidden, the clear-screen button leaves it on football, but the analog
      // clock button switches it all the same. A visible monitor follows all four buttons.
      const bool follows = monitorVisible || k.monitorFollowsWhileHidden;
      EXPECT_EQ(Page(FormControlMonitor), follows ? k.page : dpFootball) << k.page << " " << monitorVisible;
    }
  }
  // The clock buttons run both clock timers; the camera button starts the wall's camera, whose
  // pictures the control monitor shows (its own camera has the same settings).
  EXPECT_TRUE(FormDisplay->Timer1->Enabled());
  EXPECT_TRUE(FormControlMonitor->Timer1->Enabled());
  EXPECT_NE(FormDisplay->VsCamera1->CameraState(), TVsCameraState::Stopped);
  EXPECT_TRUE(FormDisplay->VsCamera1->IsPlaying());
  EXPECT_EQ(FormControlMonitor->VsCamView1->VideoSource(), FormDisplay->VsCamera1);
  EXPECT_EQ(FormControlMonitor->VsCamera1->CameraState(), TVsCameraState::Stopped);
}

TEST_F(MainWindow, ClockPagesKeepALongRunningTimeAndReplaceAShortOne) {
  Start();
  // Ten characters on the wall against four on the monitor. Each display judges its own label, so
  // one click keeps the first text and replaces the second.
  FormDisplay->LbRunningTime->SetCaption("12:34:56,7");
  FormControlMonitor->LbRunningTime->SetCaption("1:00");
  FormMain->SBShowDigitalClockClick(nullptr);
  EXPECT_EQ(FormDisplay->LbRunningTime->Caption(), "12:34:56,7");
  EXPECT_EQ(FormControlMonitor->LbRunningTime->Caption(), "KELMOR");
  EXPECT_FALSE(FormMain->SBShowDigitalClock->Down());  // a handler run from code presses nothing
}

TEST_F(MainWindow, F3TogglesTheControlMonitorOnTheWallsPage) {
  Start();
  FormMain->SBClearScreenClick(nullptr);
  SendKey(FormMain, VK_F3);
  TFormDisplay* monitor = FormControlMonitor;
  ASSERT_TRUE(monitor->Visible());
  EXPECT_EQ(monitor->Width(), 400);
  EXPECT_EQ(monitor->Height(), 300);
  EXPECT_EQ(monitor->FormStyle(), fsNormal);
  // The monitor overlaps the main window's right edge by 40 pixels and, being 300 high, ends level
  // with its bottom. A main window at left 100 with width 800 puts it at 860.
  EXPECT_EQ(monitor->Left(), FormMain->Left() + FormMain->Width() - 40);
  EXPECT_EQ(monitor->Top(), FormMain->Top() + FormMain->Height() - 300);
  EXPECT_EQ(Page(monitor), dpEmpty);
  EXPECT_EQ(monitor->Tag(), dpEmpty);
  SendKey(FormMain, VK_F3);
  EXPECT_FALSE(monitor->Visible());
  EXPECT_EQ(FormControlMonitor, monitor);  // hidden, not freed

  // Without a monitor the menu makes one.
  delete FormControlMonitor;
  // Deleting the form must also reset the global pointer, because the menu handler decides by it
  // whether to make a new monitor. The local copy dangles from here on.
  ASSERT_EQ(FormControlMonitor, nullptr);
  FormMain->SBShowAnalogClockClick(nullptr);
  FormMain->KontrollmonitorAnzeigen->Click();
  ASSERT_NE(FormControlMonitor, nullptr);
  EXPECT_TRUE(FormControlMonitor->Visible());
  // The page was chosen while no monitor existed, so the new one can only have it from the wall.
  EXPECT_EQ(Page(FormControlMonitor), dpAnalogClock);
  // Made with the caption "Kontrollmonitor"; the running analog clock then writes the time into
  // the title of both displays.
  EXPECT_TRUE(std::regex_match(FormControlMonitor->Caption(), std::regex(R"(\d\d:\d\d:\d\d)")))
      << FormControlMonitor->Caption();
}

TEST_F(MainWindow, F10OnTheWallBringsTheMainWindowBackButNotOnTheMonitor) {
  Start();
  FormMain->SBShowDisplayFormClick(nullptr);
  EXPECT_FALSE(FormMain->Visible());
  EXPECT_EQ(FormDisplay->Left(), 0);
  EXPECT_EQ(FormDisplay->Top(), 0);
  EXPECT_EQ(FormDisplay->FormStyle(), fsStayOnTop);

  FormControlMonitor->Show();
  // The monitor has the same class as the wall and so the same key handling; F10 must act only
  // when the wall itself receives it.
  SendKey(FormControlMonitor, VK_F10);
  EXPECT_FALSE(FormMain->Visible());
  EXPECT_EQ(FormDisplay->FormStyle(), fsStayOnTop);

  SendKey(FormDisplay, VK_F10);
  EXPECT_TRUE(FormMain->Visible());
  EXPECT_EQ(FormDisplay->FormStyle(), fsNormal);

  FormMain->FormDblClick(nullptr);  // a double click on the main window: the wall stays on top again
  EXPECT_EQ(FormDisplay->FormStyle(), fsStayOnTop);
  SendKey(FormMain, VK_F11);  // F10 to F12 on the main window act as the wall's double click
  EXPECT_EQ(FormDisplay->FormStyle(), fsNormal);

  // Set by hand because the F11 above left the style normal, and the double click needs something
  // to change.
  FormDisplay->SetFormStyle(fsStayOnTop);
  SendDblClick(FormDisplay->LbContentsXY[1][1]);  // the cells took the double-click handler along
  EXPECT_EQ(FormDisplay->FormStyle(), fsNormal);
}

TEST_F(MainWindow, PictureButtonRunsThePictureShowOnTheWallOnly) {
  Start();
  TBitmap b;
  b.Canvas().Brush().SetColor(clRed);
  b.SetSize(20, 10);
  TJPEGImage jpeg;
  jpeg.Assign(b);
  // Stands for the file picked in the open dialog. It has to exist before the click, as the
  // handler loads it at once.
  pictureToChoose = (dir_ / "show.jpg").string();
  jpeg.SaveToFile(pictureToChoose);
  SendClick(FormMain->SBLoadPicture);
  EXPECT_EQ(FormDisplay->Tag(), dpSlideShow);
  EXPECT_EQ(Page(FormDisplay), dpSlideShow);
  EXPECT_EQ(FormDisplay->SlideShow->Picture().Width(), 20);
  EXPECT_FALSE(FormDisplay->SlideShow->ScreenBitmap().Empty());
  // The monitor keeps the page it had after Start; the picture show is not mirrored there.
  EXPECT_EQ(Page(FormControlMonitor), dpAnalogClock);
  EXPECT_EQ(DM->OpenPicture->Title(), "Bild laden ...");

  pictureToChoose.clear();  // cancelled: nothing changes
  FormMain->SBClearScreenClick(nullptr);
  FormMain->SBLoadPictureClick(nullptr);
  EXPECT_EQ(FormDisplay->Tag(), dpEmpty);
}

TEST_F(MainWindow, PicturesFadeIntoEachOtherOnTheWall) {
  Start();
  FakeTimers timers;
  TSlideShow* show = FormDisplay->SlideShow;
  // With the fake timers the fade advances only when the test calls Tick, so the colours below do
  // not depend on the machine's speed.
  show->SetTimers(&timers);
  auto choose = [&](const char* name, TColor color) {
    TBitmap b;
    // The brush comes before the size: nothing else paints the bitmap, so sizing it has to fill it
    // with the brush colour.
    b.Canvas().Brush().SetColor(color);
    b.SetSize(40, 30);
    TJPEGImage jpeg;
    jpeg.Assign(b);
    pictureToChoose = (dir_ / name).string();
    jpeg.SaveToFile(pictureToChoose);
    SendClick(FormMain->SBLoadPicture);
  };
  auto wallCentre = [&] {
    show->Repaint();
    TBitmap shot;
    GrabControl(show, shot);
    // The pictures are black and white, so every blend is a grey and the red channel alone gives
    // its brightness.
    return GetRValue(ColorToRGB(shot.Canvas().Pixel(shot.Width() / 2, shot.Height() / 2)));
  };
  choose("black.jpg", clBlack);
  EXPECT_EQ(timers.period, 40u);
  while (timers.Running()) timers.Tick();
  EXPECT_LE(wallCentre(), 3);

  choose("white.jpg", clWhite);
  // Each tick adds 4 to the progress, so 12 ticks give 48 and a whole fade takes 25.
  for (int i = 0; i < 12; ++i) timers.Tick();  // progress 48: about half way
  EXPECT_EQ(Page(FormDisplay), dpSlideShow);
  // 48 percent of the way from 0 to 255 is about 122; the tolerance covers rounding and JPEG loss.
  EXPECT_NEAR(wallCentre(), 122, 6);

  int stops = 0;
  // Attached only now, so that the end of the first fade is not counted.
  show->OnStop = [&](TObject*) { ++stops; };
  choose("black2.jpg", clBlack);  // during the fade: it stops and fades again from what it showed
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(show->Busy());
  EXPECT_EQ(show->Progress(), 0);
  // Progress is back at 0 but the wall still shows the half-way grey: the new fade starts from the
  // blended picture, neither from white nor from black.
  EXPECT_NEAR(wallCentre(), 122, 6);
  for (int i = 0; i < 25; ++i) timers.Tick();
  EXPECT_FALSE(show->Busy());
  EXPECT_LE(wallCentre(), 3);
  // The fake timers are local and die before the slide show does, so the show must let go of them
  // here.
  show->SetTimers(nullptr);
}

TEST_F(MainWindow, HelpShowsTheHelpFileOrSaysItIsMissing) {
  Start();
  const std::string helpFile = Application->HelpFile();
  EXPECT_EQ(std::filesystem::path(helpFile).extension(), ".chm");
  SendKey(FormMain, VK_F1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Caption, "Keine Hilfe");
  // The umlaut is the single Windows-1252 byte FC, not UTF-8. The escape ends by itself, since the
  // g after it is no hex digit.
  EXPECT_EQ(boxes[0].Text, "Hilfedatei \r\"" + helpFile + "\"\r nicht verf\xFCgbar.");
  EXPECT_EQ(boxes[0].Flags, MB_TOPMOST | MB_TASKMODAL | MB_ICONERROR);
  EXPECT_TRUE(helpShown.empty());

  const std::string present = (dir_ / "QuorvelServer.chm").string();
  { std::ofstream(present) << "help"; }
  // From here the two names differ: the check for a missing file sees the new one and opens no
  // box, while help is still shown for the old one.
  Application->SetHelpFile(present);
  SendKey(FormMain, VK_F1);
  // The help hook keeps the help file it was made with.
  EXPECT_EQ(helpShown, (std::vector<std::string>{helpFile + "#1"}));
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(MainWindow, HelpDeskAddressIsUrlEncoded) {
  Start();
  FormMain->ProblemWunschanHelpDeskmelden1->Click();
  ASSERT_EQ(shellOpened.size(), 1u);
  // Spaces become %20 rather than a plus sign, and the line break tag at the end arrives as
  // %3Cbr%3E. The dots of the version stay as they are.
  EXPECT_EQ(shellOpened[0],
            "https://helpdesk.example.invalid/htdocs/public/ticket/create_ticket.php"
            "?subject=QuorvelServerVariable%3A%20"
            "&options_foundatversion=V00.02.21"
            "&message=Zum%20QuorvelServerVariable%20%28V00.02.21%29%20habe%20ich%20folgende%20Problemmeldung%20"
            "%2F%20folgenden%20Wunsch%3A%3Cbr%3E");
  EXPECT_EQ(Screen->Cursor(), crDefault);

  // The cursor comes back also when the browser cannot be started.
  SetShellOpenHandler([](const std::string&) { return false; });
  FormMain->ProblemWunschanHelpDeskmelden1->Click();
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(MainWindow, SideWindowsAreShownBesideTheMainWindow) {
  Start();
  FormMain->Protokollbox1Click(nullptr);
  EXPECT_TRUE(FormPrt->Visible());
  EXPECT_EQ(FormPrt->Left(), FormMain->Left() + FormMain->Width());
  EXPECT_EQ(FormPrt->Top(), FormMain->Top());
  FormMain->ShowFormListeClick(nullptr);
  EXPECT_TRUE(FormListe->Visible());
  EXPECT_EQ(FormListe->Left(), FormMain->Left() + 20);
  FormMain->SeparatesZeitdisplayanzeigen1Click(nullptr);
  EXPECT_TRUE(FormLaufzeit->Visible());
}

TEST_F(MainWindow, ClosingRunsTheShutDownInOrder) {
  Start();
  // Receivers as the datagram component makes them, on ports the system picks.
  for (TUDPMorv** socket : {&DM->UDPMorvBin, &DM->UDPJson, &DM->UDPCosa}) {
    *socket = new TUDPMorv(DM);
    (*socket)->SetRxPort(0);
    (*socket)->SetActive(true);
    // Without this the check after closing would also pass for a socket that never opened.
    ASSERT_TRUE((*socket)->Active());
  }
  FormMain->KontrollmonitorAnzeigenClick(nullptr);
  bool monitorAliveAtHelpClose = false;
  SetHelpCloser([&] {
    ++helpClosed;
    // Only the first call counts. Help may be closed again after the monitor is gone, and that
    // call would overwrite the result with false.
    if (helpClosed == 1) monitorAliveAtHelpClose = FormControlMonitor != nullptr;
  });
  SendClick(FormMain->SBExit);
  EXPECT_TRUE(Application->Terminated());
  for (TUDPMorv* socket : {DM->UDPMorvBin, DM->UDPJson, DM->UDPCosa}) EXPECT_FALSE(socket->Active());
  EXPECT_GE(helpClosed, 1);
  EXPECT_TRUE(monitorAliveAtHelpClose);  // help closes before the monitor goes
  EXPECT_EQ(FormControlMonitor, nullptr);
  EXPECT_EQ(FormMain->SBar->Panels()[1]->Text(), "");
}

TEST_F(MainWindow, WallRenderingShowsTheSelectedPage) {
  Start();
  FormDisplay->SetClientWidth(320);
  FormDisplay->SetClientHeight(200);
  FormDisplay->PnEmpty->SetColor(clRed);  // as the dialog's colour swatches do
  auto shot = [] {
    // Lets pending layout and paint messages run first, so that the picture shows the new page and
    // not the one before.
    Application->ProcessMessages();
    TBitmap b;
    GrabControl(FormDisplay, b);
    return b;
  };
  FormMain->SBClearScreenClick(nullptr);
  TBitmap empty = shot();
  // The client area was set to 320 by 200, so the corner pixels 0,0 and 319,199 below belong to
  // the page only if the window has no border.
  EXPECT_EQ(empty.Width(), FormDisplay->Width());
  EXPECT_EQ(empty.Canvas().Pixel(0, 0), clRed);  // the page fills the window, no frame
  EXPECT_EQ(empty.Canvas().Pixel(160, 100), clRed);
  EXPECT_EQ(empty.Canvas().Pixel(319, 199), clRed);

  FormMain->SBShowDigitalClockClick(nullptr);
  TBitmap clock = shot();
  EXPECT_NE(clock.Canvas().Pixel(160, 100), clRed);
  int yellow = 0;
  for (int y = 0; y < clock.Height(); ++y)
    for (int x = 0; x < clock.Width(); ++x) yellow += clock.Canvas().Pixel(x, y) == clYellow;
  // A low bar out of 64000 pixels: smoothed glyph edges are not exactly clYellow and do not count.
  EXPECT_GT(yellow, 50);  // the running-time text in yellow on the black page

  FormMain->SBShowAnalogClockClick(nullptr);
  TBitmap analog = shot();
  EXPECT_EQ(analog.Canvas().Pixel(0, 0), clBlack);  // the black clock page, outside the face
  int leftovers = 0;
  for (int y = 0; y < analog.Height(); ++y)
    for (int x = 0; x < analog.Width(); ++x) {
      const TColor c = analog.Canvas().Pixel(x, y);
      // Yellow would come from the digital clock and red from the empty page, the two pages shown
      // before; the clock face itself may use neither colour.
      leftovers += c == clYellow || c == clRed;
    }
  EXPECT_EQ(leftovers, 0);  // nothing of the other pages shows
}
