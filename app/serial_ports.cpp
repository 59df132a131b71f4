#include "app/serial_ports.h"

#include <exception>

#include "app/time_source.h"
#include "serial/dispatcher.h"

std::string ComPortOnText(uint16_t comNumber) { return "COM " + std::to_string(comNumber) + " ein."; }

std::string ComPortOffText(uint16_t comNumber) { return "COM " + std::to_string(comNumber) + " aus."; }

namespace {
void SetLine(TSerCustomComPort& port, int32_t baud, uint16_t dataBits, uint16_t stopBits, TParity parity) {
  port.SetBaud(baud);
  port.SetDataBits(dataBits);
  port.SetStopBits(stopBits);
  port.SetParity(parity);
}

bool ChoiceVoid(const TSerCustomComPort& port, int portItem, int protocolItem) {
  return portItem <= 0 || protocolItem <= 0 || portItem != port.ComNumber();
}
}  // namespace

void ApplyScoreboardLineSettings(TSerCustomComPort& port, int scoreboardType) {
  if (scoreboardType == sbtFavero) SetLine(port, 19200, 8, 1, pOdd);
}

void ApplyTimeSourceLineSettings(TSerCustomComPort& port, int protocol) {
  switch (protocol) {
    case tpOmegaUnt: SetLine(port, 9600, 7, 1, pEven); break;
    case tpTimetronics: SetLine(port, 9600, 8, 1, pNone); break;
    default: break;
  }
}

bool ComPortDeviceLost(const TSerCustomComPort& port) {
  const TSerBaseDispatcher* dispatcher = port.Dispatcher();
  return port.PortState() == TSerCustomComPort::psOpen && dispatcher && dispatcher->Killed();
}

void CloseVoidComPort(TSerCustomComPort& port, int portItem, int protocolItem, const TPortStateProc& showState) {
  if (!port.Open()) return;
  const bool lost = ComPortDeviceLost(port);
  if (!lost && !ChoiceVoid(port, portItem, protocolItem)) return;
  try {
    port.SetOpen(false);
    showState(lost ? ComPortOffText(port.ComNumber()) : std::string());
  } catch (const std::exception&) {
    // the next tick tries again
  }
}

void OpenChosenComPort(TSerCustomComPort& port, int portItem, int protocolItem,
                       const TLineSettingsProc& applyLineSettings, const TPortStateProc& showState) {
  if (protocolItem <= 0 || portItem <= 0 || port.Open()) return;
  try {
    applyLineSettings(port, protocolItem);
    port.SetComNumber(static_cast<uint16_t>(portItem));
    port.SetOpen(true);
    showState(ComPortOnText(port.ComNumber()));
  } catch (const std::exception&) {
    showState(ComPortOffText(port.ComNumber()));
  }
}

void CloseComPortAtExit(TSerCustomComPort& port, const TPortStateProc& showState) {
  if (!port.Open()) return;
  try {
    port.SetOpen(false);
    showState(std::string());
  } catch (const std::exception&) {
  }
}
