// The configuration dialog, which is also the live store of the settings: its controls hold the
// values that the rest of the program reads when it needs them.
#pragma once

#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

class TFormCfg : public TForm {
public:
  explicit TFormCfg(TComponent* AOwner);
  ~TFormCfg() override;

  TPanel* PnAbortOk;
  TButton* BBAbort;
  TButton* BBOk;
  TPageControl* PCConfig;
  TTabSheet* TS0;  // LED-Screen
  TTabSheet* TS1;  // Zeitanzeige
  TTabSheet* TS2;  // Netzwerk
  TTabSheet* TS3;  // COSA direkt
  TTabSheet* TS4;  // Textanzeige
  TTabSheet* TS5;  // 4er Panel
  TTabSheet* TS6;  // LiveCam

  // LED screen
  TLabel* LbImageSize;
  TEdit* EdX0;
  TUpDown* UDX0;
  TEdit* EdY0;
  TUpDown* UDY0;
  TEdit* EdX;
  TUpDown* UDX;
  TEdit* EdY;
  TUpDown* UDY;
  TCheckBox* CBShowFrame;
  TCheckBox* CBDistributeTextLines;
  // Network and COSA
  TCheckBox* CBAllowBinaryRx;
  TCheckBox* CBAllowJsonRx;
  TEdit* EdJsonIdPrefix;
  TCheckBox* CBReceiveFromCosa;
  // Live camera
  TEdit* EdIPCamURL;
  TEdit* EdIPCamUser;
  TEdit* EdIPCamPasswd;
};

extern TFormCfg* FormCfg;
