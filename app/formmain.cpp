/*
 * Starts the program in stages, switches the pages of the wall and the control monitor, and shuts
 * everything down. FormCreate arms StartTimer, whose tick reads the settings and lays out both
 * displays; TimerWaitForNetTimer holds the receivers back until that timer is gone. The page
 * buttons put a page number into a display's Tag and then call its FormShow to apply it.
 * FormControlMonitor may be null and is made again on demand, while the page buttons need an
 * existing FormDisplay. KeepFront carries a request from a timer tick to the next idle pass.
 */
#include "app/formmain.h"
#include "app/button_glyphs.h"

#include <filesystem>

#include "app/components/about.h"
#include "app/components/help_hook.h"
#include "app/components/help_viewer.h"
#include "app/components/just_one.h"
#include "app/components/regstry.h"
#include "app/components/sleeper.h"
#include "app/components/udp_morv.h"
#include "app/components/version.h"
#include "app/components/zolt_tools.h"
#include "app/dm.h"
#include "app/formcfg.h"
#include "app/formdisplay.h"
#include "app/formlaufzeit.h"
#include "app/formliste.h"
#include "app/formprt.h"
#include "media/camera/vs_camera.h"
#include "platform/base/datetime.h"
#include "platform/gui/dialogs.h"
#include "platform/os/shell.h"
#include "serial/com_port.h"
#include "slideshow/slideshow.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"
#include "platform/base/swallow.h"

TFormMain* FormMain = nullptr;
bool KeepFront = false;
TPreviousInstance* TFormMain::InstanceGuard = nullptr;
const char* const TFormMain::HelpDeskBase = "https://helpdesk.example.invalid/";

namespace {

// Drops the last extension and keeps the folder: "app/wall.v2.exe" becomes "app/wall.v2".
std::string WithoutExtension(const std::string& path) {
  return std::filesystem::path(path).replace_extension().string();
}

}  // namespace

TFormMain::~TFormMain() {
  // The idle handler set in FormCreate captures this window, so it has to be removed before the
  // window is gone.
  if (Application != nullptr) Application->OnIdle = nullptr;
  UnregisterHelpViewer();
  // FormClose may have freed and nulled the hook already; deleting null does nothing.
  delete hookHelp_;
  hookHelp_ = nullptr;
  if (FormMain == this) FormMain = nullptr;
}

// ---- creation, start-up and network start

void TFormMain::FormCreate(TObject*) {
  // Keeps the application from showing the main window by itself; SetVisible does it further down,
  // once the size is settled.
  Application->SetShowMainForm(false);
  FormResize(this);
  // In these format strings "mm" stands for the month and "nn" for the minutes.
  FormatSettings.ShortDateFormat = "dd.mm.yyyy";
  FormatSettings.ShortTimeFormat = "hh:nn";
  KeepFront = false;
  ScoreboardPhase = 0;
  Application->SetHelpFile(WithoutExtension(Application->ExeName()) + ".chm");
  hookHelp_ = new THookHelpSystem(Application->HelpFile(), "", 0);
  // The help requests of the user interface reach the hook through the help manager.
  RegisterHelpViewer();
  Application->OnIdle = [this](bool& done) { AppOnIdleTask(done); };
  SBNext->SetVisible(false);
  // The visibility of SBNext decides for the whole debug layout: with the button hidden, the other
  // debug controls go too and the window shrinks to 349 x 115.
  if (!SBNext->Visible()) {
    SBLeft->SetVisible(false);
    BtnText2List->SetVisible(false);
    GBDebugPanel->SetVisible(false);
    SetHeight(115);
    SetWidth(349);
  }
  SetVisible(true);
  StartTimer = new TTimer(this);
  // The rest of the start-up runs from the message loop, after this handler has returned.
  StartTimer->SetInterval(1);
  StartTimer->OnTimer = [this](TObject* s) { StartTimerTimer(s); };
  StartTimer->SetEnabled(true);
}

// Needs FormDisplay, whose Tag it copies. The global is assigned before ReadFromIni runs, because
// that call has to find the new instance. The main window owns the monitor.
void TFormMain::CreateControlMonitor(bool FromStartUp) {
  FormControlMonitor = new TFormDisplay(this);
  TFormDisplay* monitor = FormControlMonitor;
  monitor->SetTag(FormDisplay->Tag());
  monitor->Constraints().SetMaxWidth(800);
  monitor->Constraints().SetMaxHeight(600);
  monitor->SetWindowState(wsNormal);
  monitor->SetBorderStyle(bsSizeable);
  monitor->SetBorderIcons(biSystemMenu);
  monitor->SetCaption("Kontrollmonitor");
  if (FromStartUp) {
    // The colours and table parameters reach the new instance.
    ReadFromIni();
  } else {
    monitor->SetFormStyle(fsNormal);
    monitor->SetPosition(poDefault);
  }
  // The monitor overlaps the main window's right edge by 40 pixels, and the bottom edges line up.
  // A main window at 5 with a width of 349 puts the monitor at 5 + 349 - 40 = 314.
  monitor->SetLeft(Left() + Width() - 40);
  monitor->SetTop(Top() + Height() - monitor->Height());
}

void TFormMain::StartTimerTimer(TObject*) {
  // 1: the start timer runs once
  delete StartTimer;
  // The null pointer is also the sign TimerWaitForNetTimer waits for before it looks at the
  // receive switches.
  StartTimer = nullptr;
  // 2-4: settings, then the wall
  FormDisplay->SetTag(dpEmpty);
  // Has to come before the steps below, which take the frame setting and the camera login from the
  // controls of FormCfg.
  ReadFromIni();
  FormDisplay->SetBorderStyle(FormCfg->CBShowFrame->Checked() ? bsSizeable : bsNone);
  FormDisplay->Show();
  // 5: the control monitor
  if (FormControlMonitor == nullptr) CreateControlMonitor(true);
  // 6: camera address and credentials of both displays
  for (TFormDisplay* display : {FormDisplay, FormControlMonitor}) {
    display->VsCamera1->SetURL(FormCfg->EdIPCamURL->Text());
    display->VsCamera1->SetUserName(FormCfg->EdIPCamUser->Text());
    display->VsCamera1->SetUserPassword(FormCfg->EdIPCamPasswd->Text());
  }
  // 7: the main window at the bottom left
  FormMainShowParams();
  // 8: lay both displays out
  FormDisplay->SetTag(dpSlideShow);
  for (TFormDisplay* display : {FormDisplay, FormControlMonitor}) {
    // The handler is called directly instead of waiting for its timer, so both displays have their
    // size before the contents are laid out and the later steps run.
    display->TimerResizeTimer(display);
    DM->Sleeper->Sleep(10);
    display->ResizeContents();
  }
  // 9: the configuration dialog beside the main window
  FormCfg->SetTop(Top() + 15);
  FormCfg->SetLeft(Left() + 15);
  // Lifts the dialog when it would reach below the screen. On a screen 1080 high the main window
  // stands at 1080 - 115 - 40 = 925 and the dialog would start at 940; if it is 400 high it moves
  // to 1080 - 400 - 40 = 640.
  if (FormCfg->Top() + FormCfg->Height() > Screen->Height())
    FormCfg->SetTop(Screen->Height() - FormCfg->Height() - 40);
  // 10: debug panel defaults
  UDX->SetPosition(FormDisplay->Width());
  // SBSend1Click sends these two positions as XSIZE and YSIZE, so the test message starts out from
  // the wall's present size.
  UDY->SetPosition(FormDisplay->Height());
  EdTopL->SetText("Allgemeine \xDC" "berschrift zur Anzeige");
  EdTopR->SetText(FormatDateTime("dd.mm.yyyy", Now()));
  FillSampleRows();
  // 11-13: analog clock, monitor hidden, keep-front on
  SBShowAnalogClockClick(this);
  // Comes after the clock page has been set up on both displays; KontrollmonitorAnzeigenClick
  // shows the monitor again on demand.
  FormControlMonitor->Hide();
  TimerKeepFront->SetEnabled(true);
}

void TFormMain::TimerWaitForNetTimer(TObject*) {
  // On a slow start this second can pass before the start-up tick has read the settings; the
  // receive switches are not known yet, so wait for the next tick.
  if (StartTimer != nullptr) return;
  // Makes this a single pass: a receiver whose box is unchecked now is not started from here
  // later.
  TimerWaitForNet->SetEnabled(false);
  if (DM->UDPMorvBin != nullptr && FormCfg->CBAllowBinaryRx->Checked() && !DM->UDPMorvBin->Active())
    DM->UDPMorvBin->SetActive(true);
  if (DM->UDPJson != nullptr && FormCfg->CBAllowJsonRx->Checked() && !DM->UDPJson->Active())
    DM->UDPJson->SetActive(true);
  if (DM->UDPCosa != nullptr && FormCfg->CBReceiveFromCosa->Checked() && !DM->UDPCosa->Active())
    DM->UDPCosa->SetActive(true);
  DM->SetFtpServerActive(true);
  SBar->Panels()[0]->SetText("Host: " + TZOLTTools::GetLocalIP());
}

void TFormMain::AppOnIdleTask(bool& Done) {
  // Acts only while the main window is hidden, so that the wall does not cover the operator's
  // buttons. A wall in fsNormal style is left where it is. The running-time window comes second
  // and so ends up above the wall.
  if (KeepFront && !Visible()) {
    if (FormDisplay != nullptr && FormDisplay->Visible() && FormDisplay->FormStyle() != fsNormal)
      FormDisplay->BringToFront();
    if (FormLaufzeit != nullptr && FormLaufzeit->Visible()) FormLaufzeit->BringToFront();
  }
  // Clearing the flag limits each tick to one raise. Done set to true lets the application wait
  // for the next message instead of calling the idle handler over and over.
  KeepFront = false;
  Done = true;
}

// ---- window handlers

void TFormMain::FormMainShowParams() {
  SetLeft(5);
  SetTop(Screen->Height() - Height() - 40);
}

// Each show puts the window back into the bottom left corner and undoes a minimised or maximised
// state, so a position the operator chose is not kept.
void TFormMain::FormShow(TObject*) {
  FormMainShowParams();
  SetWindowState(wsNormal);
}

void TFormMain::FormResize(TObject*) { SBExit->SetLeft(PSButton->ClientWidth() - SBExit->Width() - 10); }

void TFormMain::FormHide(TObject*) {}


// The inputs, the video and the FTP server are stopped before the control monitor is deleted. The
// close action is left as it came.
void TFormMain::FormClose(TObject*, TCloseAction&) {
  if (DM != nullptr) {
    if (DM->UDPJson != nullptr) DM->UDPJson->SetActive(false);
    if (DM->UDPCosa != nullptr) DM->UDPCosa->SetActive(false);
    for (TSerComPort* port : {DM->SER, DM->SERTime}) {
      // Each port gets a Swallow call of its own, so the two are handled apart. The status panel
      // is cleared only after a port that was open has been closed.
      Swallow("main window: closing a serial port", [&] {
        if (port != nullptr && port->Open()) {
          port->SetOpen(false);
          SBar->Panels()[1]->SetText("");
        }
      });
    }
    Swallow("main window: stopping the video", [&] { DM->StopVideo(); });
    if (DM->UDPMorvBin != nullptr) DM->UDPMorvBin->SetActive(false);
    DM->SetFtpServerActive(false);
  }
  HHCloseAll();
  delete hookHelp_;
  hookHelp_ = nullptr;
  if (FormControlMonitor != nullptr) {
    // The global goes null before the delete, so code reached during the destruction finds no
    // monitor instead of a half-destroyed one.
    TFormDisplay* monitor = FormControlMonitor;
    FormControlMonitor = nullptr;
    delete monitor;
  }
}

void TFormMain::FormDblClick(TObject*) {
  if (FormDisplay != nullptr) FormDisplay->SetFormStyle(fsStayOnTop);
}

void TFormMain::FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState) {
  // These keys act like a double click on the wall. Key is set to 0 to mark it as handled, which
  // keeps F10 from going on to the menu bar.
  if (Key == VK_F10 || Key == VK_F11 || Key == VK_F12) {
    if (FormDisplay != nullptr) FormDisplay->FormDblClick(Sender);
    Key = 0;
  }
}

// ---- page buttons

void TFormMain::SBExitClick(TObject*) { Close(); }

void TFormMain::SBClearScreenClick(TObject*) {
  FormDisplay->SetTag(dpEmpty);
  FormDisplay->FormShow(FormDisplay);
  // A hidden monitor takes over the page number without being redrawn.
  if (FormControlMonitor != nullptr) {
    FormControlMonitor->SetTag(dpEmpty);
    if (FormControlMonitor->Visible()) FormControlMonitor->FormShow(FormControlMonitor);
  }
}

void TFormMain::ShowClock(int Page) {
  for (TFormDisplay* display : {FormDisplay, FormControlMonitor}) {
    if (display == nullptr) continue;
    display->SetTag(Page);
    display->Timer1->SetEnabled(true);
    // The wall is refreshed for either clock. A hidden monitor is refreshed for the analog clock
    // only; for the digital one it just gets the Tag and a running timer.
    if (display == FormDisplay || Page == dpAnalogClock || display->Visible()) display->FormShow(display);
    // A full time such as "00:00:00" has 8 characters and stays; an empty or shorter caption, such
    // as "12:34" with 5, gives way to the placeholder.
    if (display->LbRunningTime->Caption().size() < 8) display->LbRunningTime->SetCaption("KELMOR");
  }
}

void TFormMain::SBShowDigitalClockClick(TObject*) { ShowClock(dpRunningTime); }

void TFormMain::SBShowAnalogClockClick(TObject*) { ShowClock(dpAnalogClock); }

void TFormMain::SBLoadPictureClick(TObject*) {
  DM->OpenPicture->SetFileName("*.jpg");
  if (!DM->OpenPicture->Execute()) return;
  TSlideShow* show = FormDisplay->SlideShow;
  show->Picture().LoadFromFile(DM->OpenPicture->FileName());
  // A show still running is stopped first, so that Execute starts afresh with the picture just
  // loaded. Cancelling the dialog leaves the show and the page untouched.
  if (show->Busy()) show->Stop();
  show->Execute();
  if (FormDisplay->Tag() != dpSlideShow) {
    FormDisplay->SetTag(dpSlideShow);
    FormDisplay->FormShow(FormDisplay);
  }
}

void TFormMain::SBMJPEGClick(TObject*) {
  FormDisplay->SetTag(dpIPCamera);
  FormDisplay->PlayCamera();
  FormDisplay->FormShow(FormDisplay);
  if (FormControlMonitor != nullptr) {
    FormControlMonitor->SetTag(dpIPCamera);
    // The monitor's camera is started even while the monitor is hidden; only the redraw depends on
    // its visibility.
    FormControlMonitor->PlayCamera();
    if (FormControlMonitor->Visible()) FormControlMonitor->FormShow(FormControlMonitor);
  }
}

void TFormMain::SBShowDisplayFormClick(TObject*) {
  FormDisplay->SetLeft(0);
  FormDisplay->SetTop(0);
  FormDisplay->SetBorderStyle(FormCfg->CBShowFrame->Checked() ? bsSizeable : bsNone);
  // Only a page number above 9 shows and raises the wall here; with 9 or less it just gets its
  // position, border and style.
  if (FormDisplay->Tag() > 9) {
    FormDisplay->Show();
    FormDisplay->BringToFront();
  }
  if (FormDisplay->FormStyle() != fsStayOnTop) FormDisplay->SetFormStyle(fsStayOnTop);
  // Hiding the main window is also what lets AppOnIdleTask raise the wall from now on.
  Hide();
}

// ---- menu entries

void TFormMain::Protokollbox1Click(TObject*) {
  FormPrt->Show();
  FormPrt->SetLeft(Left() + Width());
  FormPrt->SetTop(Top());
}

void TFormMain::ShowFormListeClick(TObject*) {
  FormListe->SetLeft(Left() + 20);
  FormListe->SetTop(Top() + 20);
  // The lists are not refilled here; they show what the last CalculateColumnWidths left in them.
  FormListe->Show();
}

void TFormMain::SeparatesZeitdisplayanzeigen1Click(TObject*) {
  FormLaufzeit->Show();
  FormLaufzeit->BringToFront();
}

// Works as a switch: a visible monitor is hidden and nothing else happens, otherwise it is set up
// anew at 400 x 300 beside the main window.
void TFormMain::KontrollmonitorAnzeigenClick(TObject*) {
  if (FormControlMonitor == nullptr) CreateControlMonitor(false);
  TFormDisplay* monitor = FormControlMonitor;
  if (monitor->Visible()) {
    monitor->Hide();
    return;
  }
  monitor->SetFormStyle(fsNormal);
  monitor->SetPosition(poDesigned);
  monitor->SetTag(FormDisplay->Tag());
  monitor->Constraints().SetMaxWidth(800);
  monitor->Constraints().SetMaxHeight(600);
  monitor->SetHeight(300);
  monitor->SetWidth(400);
  monitor->SetLeft(Left() + Width() - 40);
  monitor->SetTop(Top() + Height() - monitor->Height());
  monitor->Show();
  // The page the wall shows now: an input path may have changed it since the last button.
  monitor->PCDisplay->SetActivePageIndex(FormDisplay->PCDisplay->ActivePageIndex());
  // The layout follows the page change, so it is worked out for the page now active. The Tag is
  // copied again afterwards and so matches the wall whatever the steps before did to it.
  monitor->ResizeContents();
  monitor->SetTag(FormDisplay->Tag());
}

void TFormMain::Hilfe2Click(TObject*) {
  // With the error code, exists does not throw on a file system error; the help file then counts
  // as missing and the message box appears.
  std::error_code ec;
  const std::string& file = Application->HelpFile();
  if (!file.empty() && std::filesystem::exists(std::filesystem::path(file), ec)) {
    HelpManager().HelpContext(1);
    return;
  }
  MessageBox(Handle(), "Hilfedatei \r\"" + file + "\"\r nicht verf\xFC" "gbar.", "Keine Hilfe",
             MB_TOPMOST | MB_TASKMODAL | MB_ICONERROR);
}

void TFormMain::ber1Click(TObject*) {
  About->SetVersion(GetVersionText());
  About->SetProductName(std::filesystem::path(Application->ExeName()).stem().string());
  About->Execute();
}

std::string TFormMain::HelpDeskAddress() {
  const std::string version = GetVersionNumber();
  // Only the values pass through UrlEncode; the "?", "&" and "=" that build the query stay bare.
  // Version 1.2 goes out as "V1.2" in its own field and again inside the message text.
  return std::string(HelpDeskBase) + "htdocs/public/ticket/create_ticket.php" +
         "?subject=" + UrlEncode("QuorvelServerVariable: ") +
         "&options_foundatversion=" + UrlEncode("V" + version) +
         "&message=" + UrlEncode("Zum QuorvelServerVariable (V" + version +
                                 ") habe ich folgende Problemmeldung / folgenden Wunsch:<br>");
}

void TFormMain::ProblemWunschanHelpDeskmelden1Click(TObject*) {
  Screen->SetCursor(crHourGlass);
  // The cursor is reset on both paths, and an error from the shell call still reaches the caller.
  try {
    ShellExecuteOpen(HelpDeskAddress(), "");
  } catch (...) {
    Screen->SetCursor(crDefault);
    throw;
  }
  Screen->SetCursor(crDefault);
}
