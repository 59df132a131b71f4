// The data module's serial ports: the running-time source, whose frames become the running
// time of the wall's popup or of the separate running-time window, and the scoreboard output,
// whose input is drained. Which port each one uses and when it is open is the main window's
// keep-front tick (app/serial_ports.h).
#include "app/dm.h"

#include "app/formcfg.h"
#include "app/formdisplay.h"
#include "app/formlaufzeit.h"
#include "serial/com_port.h"

void TDM::CreateSerialPorts() {
  SER = new TSerComPort(this);
  SER->SetName("SER");
  SER->SetAutoOpen(false);
  SER->OnTriggerAvail = [this](TObject* cp, std::uint16_t count) { SERTriggerAvail(cp, count); };

  SERTime = new TSerComPort(this);
  SERTime->SetName("SERTime");
  SERTime->SetAutoOpen(false);
  SERTime->SetBaud(9600);
  SERTime->SetParity(pEven);
  SERTime->SetDataBits(7);
  SERTime->OnTriggerAvail = [this](TObject* cp, std::uint16_t count) { SERTimeTriggerAvail(cp, count); };
  SERTime->OnPortOpen = [this](TObject* s) { SERTimePortOpen(s); };
}

void TDM::SERTimeTriggerAvail(TObject*, std::uint16_t) {
  const int protocol = FormCfg != nullptr ? FormCfg->CBSerZeitProtocol->ItemIndex() : tpNone;
  while (SERTime->CharReady()) {
    const auto byte = static_cast<std::uint8_t>(SERTime->GetChar());
    std::string value;
    if (UartFrames.Take(protocol, byte, value)) HandleUartFrame(value);
  }
}

void TDM::SERTimePortOpen(TObject*) { UartFrames.Clear(); }

void TDM::HandleUartFrame(const std::string& Value) {
  if (FormDisplay == nullptr || !RunningTimeMayShow(FormDisplay->PnLaufzeit->Tag(), Value)) return;
  if (FormCfg != nullptr && FormCfg->CBUseSeparateScoreboard->Checked()) {
    if (FormLaufzeit != nullptr) {
      FormLaufzeit->SetVisible(true);
      // Showing places the window and so starts its fit, which resets the shown time: fit it
      // now, so that the value set below is not wiped a moment later.
      if (FormLaufzeit->TimerResize->Enabled()) FormLaufzeit->TimerResizeTimer(FormLaufzeit);
      FormLaufzeit->PnLaufzeitWert->SetCaption(Value);
    }
  } else {
    FormDisplay->PnLaufzeit->SetVisible(true);
    FormDisplay->PnLaufzeitWert->SetCaption(Value);
  }
  SEROffDelay->SetEnabled(false);
  const int seconds = FormCfg != nullptr ? FormCfg->UDTimeDisplayAutoAus->Position() : 8;
  SEROffDelay->SetInterval(static_cast<std::uint32_t>(seconds) * 1000);
  SEROffDelay->SetEnabled(true);
}

void TDM::SERTriggerAvail(TObject*, std::uint16_t) {
  while (SER->CharReady()) SER->GetChar();
}
