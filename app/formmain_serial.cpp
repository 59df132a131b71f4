// The main window's two 300 ms timers that run the serial ports: the keep-front tick brings the
// scoreboard port and the running-time port in line with the configuration dialog's choice, and
// the scoreboard tick sends the wall's score and time to a Favero scoreboard, time and score in
// turn.
#include "app/formmain.h"

#include "app/dm.h"
#include "app/favero_telegram.h"
#include "app/formcfg.h"
#include "app/formdisplay.h"
#include "app/serial_ports.h"
#include "serial/com_port.h"

void TFormMain::TimerKeepFrontTimer(TObject*) {
  KeepFront = true;
  if (DM == nullptr || FormCfg == nullptr || DM->SER == nullptr || DM->SERTime == nullptr) return;
  const TPortStateProc showState = [this](const std::string& text) { SBar->Panels()[1]->SetText(text); };
  const int boardPort = FormCfg->CBSerial->ItemIndex();
  const int boardType = FormCfg->CBScoreboardType->ItemIndex();
  const int timePort = FormCfg->CBSERZeitInterface->ItemIndex();
  const int timeProtocol = FormCfg->CBSerZeitProtocol->ItemIndex();
  CloseVoidComPort(*DM->SER, boardPort, boardType, ScoreboardLine, showState);
  CloseVoidComPort(*DM->SERTime, timePort, timeProtocol, TimeSourceLine, showState);
  OpenChosenComPort(*DM->SER, boardPort, boardType, ScoreboardLine, showState);
  OpenChosenComPort(*DM->SERTime, timePort, timeProtocol, TimeSourceLine, showState);
}

void TFormMain::TimerSerialScoreboardTimer(TObject*) {
  if (DM == nullptr || DM->SER == nullptr || !DM->SER->Open()) return;
  std::string left = "  ", right = "  ", time = "  :  ";
  if (FormDisplay != nullptr) {
    switch (FormDisplay->PCDisplay->ActivePageIndex()) {
      case dpFootball:
        left = FormDisplay->LbToreLinks->Caption();
        right = FormDisplay->LbToreRechts->Caption();
        break;
      case dpAmericanFootball:
        left = FormDisplay->LbAFStandLinks->Caption();
        right = FormDisplay->LbAFStandRechts->Caption();
        time = FormDisplay->LbAFZeit->Caption();
        break;
      default: break;
    }
  }
  const int type = FormCfg != nullptr ? FormCfg->CBScoreboardType->ItemIndex() : sbtNone;
  TSerComPort* port = DM->SER;
  FaveroScoreboardTick(ScoreboardPhase, type, left, right, time,
                       [port](const std::string& telegram) { port->PutString(telegram); });
}
