// The configuration dialog, which is also the live store of the settings: its controls hold the
// values that the rest of the program reads when it needs them. A tree on the left chooses one of
// seven pages. The wall's position and size, the running-time window and the text-table dimming
// follow some controls at once while the operator edits them; the rest take effect when the main
// window applies the dialog after OK (TFormMain::Konfiguration1Click). The dialog never reads or
// writes the settings file itself: TFormMain::ReadFromIni and WriteToIni do.
#pragma once

#include <array>
#include <string>

#include "platform/gui/buttons.h"
#include "platform/gui/combobox.h"
#include "platform/gui/comctrls.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "platform/gui/treeview.h"

class TFormCfg : public TForm {
public:
  explicit TFormCfg(TComponent* AOwner);
  ~TFormCfg() override;

  static constexpr int PageCount = 7;

  TPanel* PnAbortOk;
  TButton* BBAbort;
  TButton* BBOk;
  TTreeView* TVConfig;
  TPageControl* PCConfig;
  TTabSheet* TS0;  // LED-Screen
  TTabSheet* TS1;  // Zeitanzeige
  TTabSheet* TS2;  // Netzwerk
  TTabSheet* TS3;  // COSA direkt
  TTabSheet* TS4;  // Textanzeige
  TTabSheet* TS5;  // 4er Panel
  TTabSheet* TS6;  // LiveCam

  // --- LED screen
  TLabel* LbImageSize;
  TEdit* EdX0;
  TUpDown* UDX0;
  TEdit* EdY0;
  TUpDown* UDY0;
  TSpeedButton* SBMoveScreenX;
  TEdit* EdX;
  TUpDown* UDX;
  TEdit* EdY;
  TUpDown* UDY;
  TCheckBox* CBShowFrame;
  // Panel1 ... Panel19 (index 1..19): the colours of the cleared wall, for testing it.
  std::array<TPanel*, 20> ColorSwatches{};
  TCheckBox* CBDistributeTextLines;
  TColorBox* ColBClock;
  TColorBox* ColBClockText;

  // --- running time
  TComboBox* CBScoreboardType;
  TComboBox* CBSerial;
  TComboBox* CBSerZeitProtocol;
  TComboBox* CBSERZeitInterface;
  TGroupBox* GBZeitleiste;
  TRadioButton* RBAuto;
  TRadioButton* RBPermanentEin;
  TRadioButton* RBPermanentAus;
  TEdit* EdTimeDisplayAutoAus;
  TUpDown* UDTimeDisplayAutoAus;
  TGroupBox* GBSeparatesDisplay;
  TCheckBox* CBShowFormLaufzeitFrame;
  TCheckBox* CBUseSeparateScoreboard;
  TEdit* EdLaufzeitX;
  TUpDown* UDLaufzeitX;
  TEdit* EdLaufzeitY;
  TUpDown* UDLaufzeitY;
  TEdit* EdLaufzeitHeight;
  TUpDown* UDLaufzeitHeight;

  // --- network
  TLabel* LbUdpBinary;
  TCheckBox* CheckBox1;
  TCheckBox* CBAllowBinaryRx;
  TLabel* LbUdpJSON;
  TCheckBox* CheckBox2;
  TEdit* EdJsonIdPrefix;
  TEdit* EdJsonKey;
  TCheckBox* CBAllowJsonRx;
  TCheckBox* CBAllowQPanel;
  TEdit* EdTimeBlockTextScreen;
  TUpDown* UDTimeBlockTextScreen;
  TEdit* EdTimeClearPanel;
  TUpDown* UDTimeClearPanel;

  // --- COSA
  TCheckBox* CBReceiveFromCosa;
  TCheckBox* CheckBox4;
  TEdit* EdOpacity;
  TUpDown* UDOpacity;

  // --- text table
  TEdit* EdHRows;
  TUpDown* UDHRows;
  TEdit* EdHCols;
  TUpDown* UDHCols;
  TEdit* EdTRows;
  TUpDown* UDTRows;
  TEdit* EdTCols;
  TUpDown* UDTCols;
  TEdit* EdHeaderColor;
  TPanel* PnDelimiterColor;
  TEdit* EdContentsColor;
  TColorBox* CLBHeader;
  TColorBox* CLBDelimiter;
  TColorBox* CLBContents;
  TEdit* EdColWidths;
  TEdit* EdAlign;
  TEdit* EdMatchX;

  // --- four panels
  TEdit* EdQHeaderC;
  TPanel* PnQuadHeader;
  std::array<TEdit*, 8> EdCP{};  // EdCP1 ... EdCP7 (index 1..7)
  TColorBox* CoBF0;
  TColorBox* CoBB99;
  std::array<TColorBox*, 8> CoBF{};  // CoBF1 ... CoBF7 (index 1..7)
  TColorBox* CoBB1;
  TEdit* EdQHeader;
  std::array<TEdit*, 8> EdP{};  // EdP1 ... EdP7 (index 1..7)

  // --- live camera
  TEdit* EdIPCamURL;
  TEdit* EdIPCamUser;
  TEdit* EdIPCamPasswd;

  // --- handlers
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormResize(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  // Shows page Index (page 0 for an index out of range), every tab hidden.
  void ShowTab(int Index);
  void TVConfigChange(TObject* Sender, TTreeNode* Node);
  void SBMoveScreenXClick(TObject* Sender);
  void EdX0Change(TObject* Sender);
  void EdY0Change(TObject* Sender);
  void EdXChange(TObject* Sender);
  void EdYChange(TObject* Sender);
  void SetBlackscreenColor(TObject* Sender);
  void CBShowFrameClick(TObject* Sender);
  void CLHeaderColorChange(TObject* Sender);
  void CLBDelimiterChange(TObject* Sender);
  void CLBContentsChange(TObject* Sender);
  void CLQuadHeaderChange(TObject* Sender);
  void CBShowFormLaufzeitFrameClick(TObject* Sender);
  void EdLaufzeitXChange(TObject* Sender);
  void EdLaufzeitYChange(TObject* Sender);
  void EdLaufzeitHeightChange(TObject* Sender);
  void UDOpacityClick(TObject* Sender, TUDBtnType Button);

  // The popup mode the radio buttons choose: 0 off, 1 on, 2 automatic.
  int PopupMode() const;
  // Checks the radio button of a popup mode; any other value leaves them as they are.
  void SetPopupMode(int Mode);

private:
  void BuildLedScreenPage();
  void BuildRunningTimePage();
  void BuildNetworkPage();
  void BuildCosaPage();
  void BuildTextTablePage();
  void BuildQuadPanelPage();
  void BuildCameraPage();
};

extern TFormCfg* FormCfg;

// The column weights of the text table from the weight text: for column i (1..12), 5.0 when the
// text has fewer than i characters, else the value of its i-th character, 1 when that is not a
// digit. Index 0 is unused.
std::array<double, 13> ColumnWeightsFromText(const std::string& Text);
