#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "app/components/udp_morv.h"
#include "app/formlaufzeit.h"
#include "app/formliste.h"
#include "app/formprt.h"
#include "media/camera/vs_camera.h"
#include "platform/gui/input.h"
#include "platform/graphics/jpeg.h"
#include "tests/support/program_fixture.h"
#include "slideshow/slideshow.h"

using StartUp = ProgramTest;

TEST_F(StartUp, ProgramEntryMakesTheFormsAndTheMainWindowStartsTheWall) {
  EXPECT_EQ(Application->Title(), "Quorvel Server");
  EXPECT_EQ(Application->MainForm(), FormMain);
  for (TComponent* c : std::initializer_list<TComponent*>{FormMain, FormDisplay, DM, FormPrt, FormCfg, FormListe,
                                                         FormLaufzeit})
    ASSERT_NE(c, nullptr);
  // Before the first tick: the main window shows, the wall does not, no monitor yet.
  EXPECT_TRUE(FormMain->Visible());
  EXPECT_FALSE(FormDisplay->Visible());
  EXPECT_EQ(FormControlMonitor, nullptr);

  // The camera's address and credentials come from the settings.
  FormCfg->EdIPCamURL->SetText("http://192.0.2.7/cgi-bin/video.cgi?msubmenu=mjpg");
  FormCfg->EdIPCamUser->SetText("operator");
  FormCfg->EdIPCamPasswd->SetText("secret");
  FormMain->WriteToIni();
  FormCfg->EdIPCamURL->SetText("");
  FormCfg->EdIPCamUser->SetText("");
  FormCfg->EdIPCamPasswd->SetText("");
  Start();

  EXPECT_EQ(FormMain->Caption(), "Quorvel Server Autoscale");
  EXPECT_EQ(FormMain->Width(), 349);
  EXPECT_EQ(FormMain->Height(), 115);
  EXPECT_EQ(FormMain->Left(), 5);
  EXPECT_EQ(FormMain->Top(), Screen->Height() - 115 - 40);
  for (TControl* c : std::initializer_list<TControl*>{FormMain->SBNext, FormMain->SBLeft, FormMain->BtnText2List,
                                                     FormMain->GBDebugPanel, FormMain->SBShowDisplayForm})
    EXPECT_FALSE(c->Visible()) << c->Name();

  EXPECT_TRUE(FormDisplay->Showing());
  EXPECT_EQ(FormDisplay->Tag(), dpAnalogClock);
  EXPECT_EQ(FormDisplay->PCDisplay->ActivePageIndex(), dpAnalogClock);
  EXPECT_TRUE(FormDisplay->Timer1->Enabled());
  EXPECT_EQ(FormDisplay->BorderStyle(), bsNone);  // CBShowFrame unchecked

  ASSERT_NE(FormControlMonitor, nullptr);
  EXPECT_FALSE(FormControlMonitor->Visible());
  EXPECT_EQ(FormControlMonitor->Caption(), "Kontrollmonitor");
  EXPECT_EQ(FormControlMonitor->PCDisplay->ActivePageIndex(), dpAnalogClock);
  EXPECT_EQ(FormControlMonitor->Owner(), FormMain);

  for (TFormDisplay* d : {FormDisplay, FormControlMonitor}) {
    EXPECT_EQ(d->VsCamera1->URL(), "http://192.0.2.7/cgi-bin/video.cgi?msubmenu=mjpg");
    EXPECT_EQ(d->VsCamera1->UserName(), "operator");
    EXPECT_EQ(d->VsCamera1->UserPassword(), "secret");
  }
  EXPECT_TRUE(FormMain->TimerKeepFront->Enabled());
  EXPECT_EQ(FormMain->TimerKeepFront->Interval(), 300u);
  for (TSpeedButton* b : {FormMain->SBClearScreen, FormMain->SBLoadPicture, FormMain->SBShowDigitalClock,
                          FormMain->SBShowAnalogClock, FormMain->SBMJPEG})
    EXPECT_FALSE(b->Down()) << b->Name();
  EXPECT_EQ(FormMain->EdTopL->Text(), "Allgemeine \xDC" "berschrift zur Anzeige");
  EXPECT_EQ(FormMain->UDX->Position(), FormDisplay->Width());
  // The dialog sits 15 pixels right of and below the main window, moved up to stay on the screen.
  EXPECT_EQ(FormCfg->Left(), FormMain->Left() + 15);
  EXPECT_LE(FormCfg->Top() + FormCfg->Height(), Screen->Height());
}

TEST_F(StartUp, NetworkStartShowsTheHostAddressAboutOneSecondLater) {
  Start();
  // Unless the start-up took longer than the timer's second (a loaded machine), it still waits.
  if (MsSince(created_) < FormMain->TimerWaitForNet->Interval()) {
    EXPECT_TRUE(FormMain->TimerWaitForNet->Enabled());
  }
  ASSERT_TRUE(PumpUntil([] { return !FormMain->TimerWaitForNet->Enabled(); }, 5000));
  const std::string status = FormMain->SBar->Panels()[0]->Text();
  EXPECT_EQ(status.rfind("Host: ", 0), 0u) << status;
  EXPECT_GT(status.size(), std::string("Host: ").size());
}

// The JSON receiver on a port of the test's own.
class SlowStart : public ProgramTest {
protected:
  void SetUp() override {
    setup_.JsonPort = 0;
    ProgramTest::SetUp();
  }
};

TEST_F(SlowStart, OpensTheReceiversTheSettingsAllow) {
  // JSON receiving allowed in the settings, the switch off until they are read.
  FormCfg->CBAllowJsonRx->SetChecked(true);
  FormMain->WriteToIni();
  FormCfg->CBAllowJsonRx->SetChecked(false);
  // Both the start-up tick and the network timer are due when the loop first runs: a start-up
  // that keeps the GUI thread busy past the network timer (shortened here from its second).
  FormMain->TimerWaitForNet->SetInterval(50);
  BusyFor(150);
  Start();
  ASSERT_TRUE(PumpUntil([] { return !FormMain->TimerWaitForNet->Enabled(); }, 5000));
  EXPECT_TRUE(FormCfg->CBAllowJsonRx->Checked());
  EXPECT_TRUE(DM->UDPJson->Active());
}

TEST_F(StartUp, DisplayMakesItsRuntimeLabelsFromThePrototypes) {
  // The table parameters at creation; the settings replace them at start-up.
  EXPECT_EQ(FormDisplay->ColAligns, "rrllrlllllll");
  EXPECT_EQ(FormDisplay->ColMatchings, "ffv%f%%%%%%%");
  // As made, before the start-up's layout passes fit the fonts and turn the weights into
  // percentages: athlete fields use the text table's cell font, whatever the panel prototypes say.
  EXPECT_EQ(FormDisplay->P_LbQuadContents[3][7]->Font(), FormDisplay->LbContents->Font());
  EXPECT_EQ(FormDisplay->ColWeights[3], 47);
  Start();
  for (TFormDisplay* d : {FormDisplay, FormControlMonitor}) {
    TLabel* cell = d->LbContentsXY[12][20];
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Name(), "LbContentsX12Y20");
    // Empty, not with the prototype's caption; beyond the table's rows and columns, hidden.
    EXPECT_EQ(cell->Caption(), "");
    EXPECT_EQ(cell->Parent(), d->Panel1);
    EXPECT_EQ(cell->Font(), d->LbContents->Font());
    EXPECT_FALSE(cell->Visible());
    EXPECT_TRUE(d->LbContentsXY[5][8]->Visible());
    EXPECT_FALSE(d->LbContents->Visible());
    EXPECT_EQ(d->LbContents->Name(), "LbContents");
    TLabel* field = d->P_LbQuadContents[3][7];
    EXPECT_EQ(field->Name(), "P_LbQuadContentsX3Y7");
    EXPECT_EQ(field->Parent(), d->PnQ42);
    EXPECT_EQ(field->Font().Name(), d->LbContents->Font().Name());
    EXPECT_EQ(d->LbLqContents[20]->Name(), "LbLqContents20");
    EXPECT_EQ(d->LbEqHeader1->Caption(), "");  // emptied by the show handler
    EXPECT_EQ(d->ColAligns, "RRLLR");
    EXPECT_EQ(d->ColMatchings, "FFV%F");
    // The weights from the settings, as the layout passes left them: percentages.
    EXPECT_DOUBLE_EQ(d->ColWeights[3], 60) << d->ColCount;  // 9 of 1 1 9 3 1
    cell->SetCaption("Text");
    d->ClearContents();
    EXPECT_EQ(cell->Caption(), "");
  }
  EXPECT_NE(FormDisplay->LbContentsXY[1][1], FormControlMonitor->LbContentsXY[1][1]);
}

TEST_F(StartUp, BackgroundPictureShowsOnlyAnExistingFile) {
  TImage* image = FormDisplay->ImFootball;
  FormDisplay->BackgroundPicture(image, (dir_ / "missing.jpg").string());
  EXPECT_FALSE(image->Visible());
  TBitmap b;
  b.SetSize(8, 8);
  TJPEGImage jpeg;
  jpeg.Assign(b);
  const std::string file = (dir_ / "Background.jpg").string();
  jpeg.SaveToFile(file);
  FormDisplay->BackgroundPicture(image, file);
  EXPECT_TRUE(image->Visible());
  EXPECT_EQ(image->Picture().Width(), 8);
  { std::ofstream(dir_ / "broken.jpg") << "no picture"; }
  EXPECT_THROW(FormDisplay->BackgroundPicture(image, (dir_ / "broken.jpg").string()), EJPEG);
}
