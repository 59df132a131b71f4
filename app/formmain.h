// The main window: the operator's window with the page buttons, the menu and the status bar, and
// the spine of the program. Its creation arms the start timer whose first tick reads the settings,
// shows the wall display, makes the control monitor and starts on the analog-clock page; about a
// second later the network receivers and the FTP server come up; closing runs the shut-down.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gui/buttons.h"
#include "platform/gui/comctrls.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/gui/stdctrls.h"
#include "platform/kernel/timer.h"

class TRegstry;
class TAboutBoxDlg;
class TJustOne32;
class TPreviousInstance;
class TQvStringGrid;
class THookHelpSystem;
class TFormDisplay;

class TFormMain : public TForm {
public:
  explicit TFormMain(TComponent* AOwner);
  ~TFormMain() override;

  // --- tool bar
  TPanel* PSButton;
  TSpeedButton* SBClearScreen;
  TSpeedButton* SBLoadPicture;
  TSpeedButton* SBShowDigitalClock;
  TSpeedButton* SBShowAnalogClock;
  TSpeedButton* SBMJPEG;
  TSpeedButton* SBShowDisplayForm;
  TSpeedButton* SBConfig;
  TSpeedButton* SBLeft;
  TSpeedButton* SBNext;
  TButton* BtnText2List;
  TSpeedButton* SBExit;
  TStatusBar* SBar;

  // --- menus
  TMainMenu* MainMenu1;
  TMenuItem* Datei1;
  TMenuItem* Beenden1;
  TMenuItem* Konfiguration1;
  TMenuItem* Hilfe1;
  TMenuItem* Hilfe2;
  TMenuItem* KontrollmonitorAnzeigen;
  TMenuItem* ProblemWunschanHelpDeskmelden1;
  TMenuItem* ber1;
  TPopupMenu* PMExit;
  TMenuItem* Ansicht1;
  TMenuItem* ShowFormListe;
  TMenuItem* Protokollbox1;
  TMenuItem* SeparatesZeitdisplayanzeigen1;

  // --- the hidden debug panel
  TGroupBox* GBDebugPanel;
  // The captions beside the edits.
  TLabel* LbX;
  TLabel* LbY;
  TLabel* LbColWidths;
  TLabel* LbAlign;
  TLabel* LbMatchX;
  TEdit* EdX;
  TUpDown* UDX;
  TEdit* EdY;
  TUpDown* UDY;
  TSpeedButton* SBPictClock;
  TSpeedButton* SBPictFBall;
  TSpeedButton* SBPictABall;
  TSpeedButton* SBPictTextList;
  TEdit* EdColWidths;
  TEdit* EdAlign;
  TEdit* EdMatchX;
  TSpeedButton* SBSend1;
  TEdit* EdTopL;
  TEdit* EdTopR;
  TQvStringGrid* QSG;
  TSpeedButton* SBShowPicture;
  TSpeedButton* SBShowVideo;
  TSpeedButton* SBWettbewerb;
  TSpeedButton* SBSendList;
  // The hidden auto-sizing label the display layout measures texts with.
  TLabel* LbTestSize;

  // --- components
  TRegstry* Regstry1;
  TAboutBoxDlg* About;
  TJustOne32* JustOne321;
  TTimer* TimerWaitForNet;
  TTimer* TimerKeepFront;
  TTimer* TimerSerialScoreboard;
  TTimer* StartTimer = nullptr;  // made at creation, freed by its first tick

  // The large and the small text of the running-time page (settings ServerLargeText and
  // ServerSmallText).
  std::string ServerLargeText = "00:00:00";
  std::string ServerSmallText = "kelmor.example";
  // Alternates the scoreboard telegrams.
  int ScoreboardPhase = 0;

  // --- settings
  void ReadFromIni();
  void WriteToIni();

  // --- handlers
  void FormCreate(TObject* Sender);
  void FormMainShowParams();
  void FormShow(TObject* Sender);
  void FormResize(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormHide(TObject* Sender);
  void FormDblClick(TObject* Sender);
  void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
  void AppOnIdleTask(bool& Done);
  void StartTimerTimer(TObject* Sender);
  void TimerWaitForNetTimer(TObject* Sender);
  void TimerKeepFrontTimer(TObject* Sender);
  void TimerSerialScoreboardTimer(TObject* Sender);
  void SBExitClick(TObject* Sender);
  void SBClearScreenClick(TObject* Sender);
  void SBShowDigitalClockClick(TObject* Sender);
  void SBShowAnalogClockClick(TObject* Sender);
  void SBLoadPictureClick(TObject* Sender);
  void SBMJPEGClick(TObject* Sender);
  void SBShowDisplayFormClick(TObject* Sender);
  void Protokollbox1Click(TObject* Sender);
  void ShowFormListeClick(TObject* Sender);
  void SeparatesZeitdisplayanzeigen1Click(TObject* Sender);
  void KontrollmonitorAnzeigenClick(TObject* Sender);
  void Hilfe2Click(TObject* Sender);
  void ber1Click(TObject* Sender);
  void ProblemWunschanHelpDeskmelden1Click(TObject* Sender);
  void Konfiguration1Click(TObject* Sender);
  void SBNextPrevScreenClick(TObject* Sender);
  void SBSend1Click(TObject* Sender);
  void SBSendListClick(TObject* Sender);
  void SBPictLoad(TObject* Sender);
  void SBShowPictureClick(TObject* Sender);
  void SBShowVideoClick(TObject* Sender);
  void BtnText2ListClick(TObject* Sender);
  void SBWettbewerbClick(TObject* Sender);
  void WMOnMove() {}
  void ResizeVideo() {}

  // The address of the help-desk ticket form, its query URL-encoded.
  static std::string HelpDeskAddress();
  // Base address of the help-desk web service (ends with "/").
  static const char* const HelpDeskBase;
  // The single-instance guard the main window consults (null: the process's own).
  static TPreviousInstance* InstanceGuard;

private:
  void CreateControlMonitor(bool FromStartUp);
  // The configuration dialog's camera address and login into both displays' cameras; a camera
  // page that played starts again with them.
  void ApplyCameraSettings();
  void ShowClock(int Page);
  void BuildControls();
  void BuildMenus();
  void BuildDebugPanel();
  // The debug panel's sample rows of QSG, made at start-up.
  void FillSampleRows();
  // A fresh message id with the configured sender prefix.
  static std::string NewTestMessageId();
  // Sends a test message through the program's own JSON input (enciphered); a text too long for
  // the link's buffers is refused with a line in the protocol window.
  static void SendTestMessage(const std::string& Text);
  THookHelpSystem* hookHelp_ = nullptr;
};

extern TFormMain* FormMain;
// Set by every keep-front tick, cleared by every idle pass.
extern bool KeepFront;
