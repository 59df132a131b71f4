// The configuration dialog: opening with the wall's state, OK applying to both displays, cancel
// applying nothing, and the controls that act on the wall while they are edited.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/components/udp_morv.h"
#include "media/camera/vs_camera.h"
#include "platform/os/settings_store.h"
#include "platform/kernel/timer.h"
#include "platform/gui/input.h"
#include "tests/support/program_fixture.h"
#include "ui/controls/smooth_label.h"

namespace {

class ConfigDialog : public ProgramTest {
protected:
  void SetUp() override {
    setup_.BinaryRxPort = setup_.BinaryTxPort = setup_.JsonPort = setup_.CosaRxPort = setup_.CosaTxPort = 0;
    ProgramTest::SetUp();
    Start();
    // The receivers are on once the network start has run.
    ASSERT_TRUE(PumpUntil([] { return !FormMain->TimerWaitForNet->Enabled(); }, 5000));
  }

  // Opens the dialog from the main window; while it is shown the operator does Edit and then
  // presses Button.
  void RunDialog(const std::function<void()>& Edit, TButton* TFormCfg::*Button) {
    TTimer operatorActs(nullptr);
    operatorActs.SetInterval(1);
    operatorActs.OnTimer = [&](TObject*) {
      operatorActs.SetEnabled(false);
      ASSERT_TRUE(FormCfg->Modal());
      Edit();
      (FormCfg->*Button)->Click();
    };
    operatorActs.SetEnabled(true);
    FormMain->Konfiguration1Click(FormMain);
    EXPECT_FALSE(FormCfg->Visible());
  }

  // The edits of both tests.
  void EditEverything() {
    TFormCfg* c = FormCfg;
    c->UDTRows->SetPosition(12);
    c->UDTCols->SetPosition(7);
    c->EdAlign->SetText("LMR");
    c->EdMatchX->SetText("%%%");
    c->EdColWidths->SetText("55");
    c->ColBClock->SetSelected(clLime);
    c->ColBClockText->SetSelected(clRed);
    c->CLBHeader->SetSelected(clGreen);
    c->RBAuto->SetChecked(true);
    c->EdX0->SetText("100");
    c->EdY->SetText("222");
    c->EdJsonIdPrefix->SetText(" ab ");
    c->CBAllowJsonRx->SetChecked(false);
    c->EdIPCamURL->SetText("http://192.0.2.9/video");
    c->EdIPCamUser->SetText("u2");
    c->EdIPCamPasswd->SetText("p2");
  }

  static std::vector<TFormDisplay*> Displays() { return {FormDisplay, FormControlMonitor}; }
};

TEST_F(ConfigDialog, OpensWithTheWallsStateAndOkAppliesToBothDisplays) {
  FormDisplay->SetBounds(30, 40, 640, 360);
  FormDisplay->PnLaufzeit->SetTag(1);
  ASSERT_TRUE(DM->UDPJson->Active());
  RunDialog(
      [&] {
        EXPECT_EQ(FormCfg->UDX0->Position(), 30);
        EXPECT_EQ(FormCfg->UDY0->Position(), 40);
        EXPECT_EQ(FormCfg->UDX->Position(), 640);
        EXPECT_EQ(FormCfg->UDY->Position(), 360);
        EXPECT_TRUE(FormCfg->RBPermanentEin->Checked());
        EXPECT_EQ(FormCfg->PCConfig->ActivePageIndex(), 0);
        EditEverything();
      },
      &TFormCfg::BBOk);

  const std::array<double, 13> weights = {0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
  for (TFormDisplay* d : Displays()) {
    EXPECT_EQ(d->RowCount, 12);
    EXPECT_EQ(d->ColCount, 7);
    EXPECT_EQ(d->ColAligns, "LMR");
    EXPECT_EQ(d->ColMatchings, "%%%");
    EXPECT_EQ(d->ColWeights, weights);
    EXPECT_EQ(d->LbRunningTime->Font().Color(), clLime);
    EXPECT_EQ(d->LbButtonLabel->Font().Color(), clRed);
    EXPECT_EQ(d->PnLaufzeit->Tag(), 2);
    EXPECT_EQ(d->LbHeaderN[1]->Font().Color(), clRed) << "table colours wait for the next start";
    EXPECT_EQ(d->VsCamera1->URL(), "http://192.0.2.9/video");
    EXPECT_EQ(d->VsCamera1->UserName(), "u2");
    EXPECT_EQ(d->VsCamera1->UserPassword(), "p2");
  }
  EXPECT_EQ(FormDisplay->BoundsRect(), Bounds(100, 40, 640, 222));
  EXPECT_EQ(FormCfg->EdJsonIdPrefix->Text(), "AB");
  EXPECT_FALSE(DM->UDPJson->Active());
  EXPECT_TRUE(DM->UDPMorvBin->Active());

  // ... and saved.
  TSettingsStore stored(TSettingsStore::DefaultFileName());
  EXPECT_EQ(stored.ReadString("TextTable", "TRows", ""), "12");
  EXPECT_EQ(stored.ReadString("Display", "PnLaufzeitTag", ""), "2");
  EXPECT_EQ(stored.ReadString("JSON", "RxPrefix", ""), "AB");
  EXPECT_EQ(stored.ReadString("Color", "Header", ""), "32768");
  EXPECT_EQ(stored.ReadString("RxData", "FromJSON", ""), "0");
}

TEST_F(ConfigDialog, CancelAppliesNothingButTheControlsKeepTheirValues) {
  const int tag = static_cast<int>(FormDisplay->PnLaufzeit->Tag());
  RunDialog([&] { EditEverything(); }, &TFormCfg::BBAbort);
  for (TFormDisplay* d : Displays()) {
    EXPECT_EQ(d->RowCount, 8);
    EXPECT_EQ(d->ColCount, 5);
    EXPECT_EQ(d->ColAligns, "RRLLR");
    // The weights 1 1 9 3 1, as the layout passes keep them: shares of 100.
    EXPECT_DOUBLE_EQ(d->ColWeights[1], 100.0 / 15);
    EXPECT_EQ(d->LbRunningTime->Font().Color(), clYellow);
    EXPECT_EQ(d->PnLaufzeit->Tag(), tag);
    EXPECT_NE(d->VsCamera1->URL(), "http://192.0.2.9/video");
  }
  EXPECT_TRUE(DM->UDPJson->Active());
  EXPECT_FALSE(std::filesystem::exists(TSettingsStore::DefaultFileName())) << "nothing saved";
  // What acts while it is edited has acted; the controls hold what the operator set.
  EXPECT_EQ(FormDisplay->Left(), 100);
  EXPECT_EQ(FormDisplay->Height(), 222);
  EXPECT_EQ(FormCfg->UDTRows->Position(), 12);
  EXPECT_EQ(FormCfg->EdJsonIdPrefix->Text(), " ab ");
}

TEST_F(ConfigDialog, SomeControlsActOnTheWallWhileTheyAreEdited) {
  TFormCfg* c = FormCfg;
  // The move button knows the first monitor's width and puts the wall right of it.
  const int width = Screen->Monitors(0).Width;
  EXPECT_EQ(c->SBMoveScreenX->Caption(), "X +" + std::to_string(width));
  c->SBMoveScreenX->Click();
  EXPECT_EQ(FormDisplay->Left(), std::min(width, 6000));

  // The border comes and goes; the client area keeps its size.
  const int cw = FormDisplay->ClientWidth(), ch = FormDisplay->ClientHeight();
  for (bool frame : {true, false}) {
    c->CBShowFrame->SetChecked(frame);
    EXPECT_EQ(FormDisplay->BorderStyle(), frame ? bsSizeable : bsNone);
    EXPECT_EQ(FormDisplay->ClientWidth(), cw);
    EXPECT_EQ(FormDisplay->ClientHeight(), ch);
  }

  // Each click on the dimming arrows applies the value it leads to.
  ASSERT_EQ(c->UDOpacity->Position(), 120);
  c->UDOpacity->Step(btNext);
  EXPECT_EQ(FormDisplay->QvSmooLb->Fill().Opacity(), 121);
  EXPECT_EQ(FormDisplay->QvSmooLb->Fill().OpacityTo(), 121);
  c->UDOpacity->Step(btPrev);
  c->UDOpacity->Step(btPrev);
  EXPECT_EQ(FormDisplay->QvSmooLb->Fill().Opacity(), 119);

  // A swatch colours the wall's empty page and shows it; the wall's page number and the monitor
  // stay as they are.
  const auto wallTag = FormDisplay->Tag();
  c->ColorSwatches[2]->Click();
  EXPECT_EQ(FormDisplay->PnEmpty->Color(), clRed);
  EXPECT_EQ(FormDisplay->PCDisplay->ActivePageIndex(), dpEmpty);
  EXPECT_EQ(FormDisplay->Tag(), wallTag);
  EXPECT_EQ(FormControlMonitor->PnEmpty->Color(), clBlack);

  // Colour boxes change only the dialog's samples.
  auto choose = [](TColorBox* box, TColor color) {
    for (int i = 0; i < box->ColorCount(); ++i)
      if (box->Colors(i) == color) return box->UserSelect(i);
    FAIL() << "no such colour";
  };
  choose(c->CLBHeader, clGreen);
  EXPECT_EQ(c->EdHeaderColor->Font().Color(), clGreen);
  choose(c->CoBB1, clNavy);
  EXPECT_EQ(c->EdCP[1]->Color(), clNavy);
  EXPECT_EQ(c->EdP[1]->Color(), clNavy);
  choose(c->CoBF[3], clAqua);
  EXPECT_EQ(c->EdP[3]->Font().Color(), clAqua);
  EXPECT_EQ(FormDisplay->LbHeaderN[1]->Font().Color(), clRed);
  EXPECT_EQ(FormDisplay->P_LbQuadContents[1][1]->Color(), 28348);
}

TEST_F(ConfigDialog, LoweringTheRowsHidesTheRowsNoLongerInUse) {
  // Eight rows: the first five with a place in column 1 only, rows 6 to 8 with a name in column 3.
  FormDisplay->SetBounds(0, 0, 640, 320);
  for (TFormDisplay* d : Displays()) {
    ASSERT_EQ(d->RowCount, 8);
    for (int r = 1; r <= 8; ++r) d->LbContentsXY[r <= 5 ? 1 : 3][r]->SetCaption(r <= 5 ? std::to_string(r) : "Zeile " + std::to_string(r));
    d->PCDisplay->SetActivePageIndex(dpTextTable);
    d->ResizeContents();
  }
  const TLabel* row6 = FormDisplay->LbContentsXY[3][6];
  const TRect oldRows = Bounds(row6->Left(), row6->Top(), row6->Width(), FormDisplay->ClientHeight() - row6->Top());
  RunDialog([&] { FormCfg->UDTRows->SetPosition(5); }, &TFormCfg::BBOk);
  FormDisplay->TimerResize->SetEnabled(false);

  for (TFormDisplay* d : Displays())
    for (int r = 1; r <= MaxTableRows; ++r) EXPECT_EQ(d->LbContentsXY[3][r]->Visible(), r <= 5) << r;
  // Where rows 6 to 8 stood, rows 4 and 5 now stand, and they have nothing in column 3.
  Application->ProcessMessages();
  TBitmap wall;
  GrabControl(FormDisplay, wall);
  int lit = 0;
  for (int y = oldRows.Top; y < oldRows.Bottom && y < wall.Height(); ++y)
    for (int x = oldRows.Left; x < oldRows.Right && x < wall.Width(); ++x) {
      const TColor c = wall.Canvas().Pixel(x, y);
      lit += (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) > 400;  // text, not the grey dimming
    }
  EXPECT_EQ(lit, 0);
}

TEST_F(ConfigDialog, OnlyTheFixedSettingsAreDisabled) {
  TFormCfg* c = FormCfg;
  const std::set<TControl*> disabled = {c->CBDistributeTextLines, c->ColBClockText, c->CheckBox1, c->CheckBox2,
                                        c->EdJsonKey, c->CheckBox4, c->EdHRows, c->UDHRows, c->EdHCols, c->UDHCols};
  int controls = 0;
  for (int i = 0; i < c->ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(c->Components(i));
    if (control == nullptr) continue;
    ++controls;
    EXPECT_EQ(control->Enabled(), disabled.count(control) == 0) << control->Name();
  }
  EXPECT_GT(controls, 100);

  // The disabled up-downs look disabled: their arrows are drawn in the disabled text colour
  // (the frames are grey on both).
  c->ShowTab(4);
  auto pixels = [](TUpDown* box, TColor colour) {
    Application->ProcessMessages();
    TBitmap b;
    GrabControl(box, b);
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) n += b.Canvas().Pixel(x, y) == static_cast<TColor>(ColorToRGB(colour));
    return n;
  };
  EXPECT_EQ(pixels(c->UDHRows, clBtnText), 0);
  EXPECT_GT(pixels(c->UDTRows, clBtnText), 10);
  EXPECT_GT(pixels(c->UDHRows, clGrayText), pixels(c->UDTRows, clGrayText) + 10);
}

TEST_F(ConfigDialog, TheTreeChoosesThePage) {
  TFormCfg* c = FormCfg;
  c->FormShow(c);
  EXPECT_EQ(c->PCConfig->ActivePageIndex(), 0);
  EXPECT_EQ(c->TVConfig->Selected(), c->TVConfig->Items().GetFirstNode());
  EXPECT_EQ(c->LbUdpBinary->Caption(), "Rx: 0, Tx: 0");
  c->TVConfig->SetSelected(c->TVConfig->Items().Item(6));
  EXPECT_EQ(c->PCConfig->ActivePage(), c->TS6);
  for (int index : {7, -1}) {
    c->ShowTab(index);
    EXPECT_EQ(c->PCConfig->ActivePageIndex(), 0) << index;
  }
  for (int i = 0; i < c->PCConfig->PageCount(); ++i) EXPECT_FALSE(c->PCConfig->Pages(i)->TabVisible());
}

}  // namespace
