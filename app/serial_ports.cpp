/*
 * Brings a serial port into line with the chosen port and protocol items, one step per call. The
 * close check has to come before the open step, because the open step leaves an open port alone: a
 * changed choice takes effect only once the port has been closed. No state is kept here; each call
 * compares the choice with the port's own number, settings and open state.
 */
#include "app/serial_ports.h"

#include <exception>

#include "app/time_source.h"
#include "platform/base/swallow.h"
#include "serial/dispatcher.h"

std::string ComPortOnText(uint16_t comNumber) { return "COM " + std::to_string(comNumber) + " ein."; }

std::string ComPortOffText(uint16_t comNumber) { return "COM " + std::to_string(comNumber) + " aus."; }

std::optional<TComLine> ScoreboardLine(int scoreboardType) {
  if (scoreboardType == sbtFavero) return TComLine{19200, 8, 1, pOdd};
  return std::nullopt;
}

std::optional<TComLine> TimeSourceLine(int protocol) {
  switch (protocol) {
    case tpOmegaUnt: return TComLine{9600, 7, 1, pEven};
    case tpTimetronics: return TComLine{9600, 8, 1, pNone};
    default: return std::nullopt;
  }
}

namespace {
// A protocol without a line matches whatever the port is set to, so its settings never cause a
// close.
bool LineMatches(const TSerCustomComPort& port, const std::optional<TComLine>& line) {
  return !line || (port.Baud() == line->Baud && port.DataBits() == line->DataBits &&
                   port.StopBits() == line->StopBits && port.Parity() == line->Parity);
}

// The port item is itself the COM number: item 3 stands for COM 3.
bool ChoiceVoid(const TSerCustomComPort& port, int portItem, int protocolItem) {
  return portItem <= 0 || protocolItem <= 0 || portItem != port.ComNumber();
}
}  // namespace

bool ComPortDeviceLost(const TSerCustomComPort& port) {
  const TSerBaseDispatcher* dispatcher = port.Dispatcher();
  return port.PortState() == TSerCustomComPort::psOpen && dispatcher && dispatcher->Killed();
}

void CloseVoidComPort(TSerCustomComPort& port, int portItem, int protocolItem, TProtocolLineProc lineOf,
                      const TPortStateProc& showState) {
  if (!port.Open()) return;
  // Read before the close, since the test needs the port state to be still open and would answer
  // false afterwards.
  const bool lost = ComPortDeviceLost(port);
  // Going from Omega UNT to Timetronics on the same port keeps the number but changes 7 data bits,
  // even parity to 8, none, so the port is closed here for the open step to set up anew.
  if (!lost && !ChoiceVoid(port, portItem, protocolItem) && LineMatches(port, lineOf(protocolItem))) return;
  // A close that fails is tried again on the next tick.
  Swallow("closing a serial port", [&] {
    port.SetOpen(false);
    showState(lost ? ComPortOffText(port.ComNumber()) : std::string());
  });
}

void OpenChosenComPort(TSerCustomComPort& port, int portItem, int protocolItem, TProtocolLineProc lineOf,
                       const TPortStateProc& showState) {
  if (protocolItem <= 0 || portItem <= 0 || port.Open()) return;
  // A failed open shows "aus" and is tried again on the next tick; the protocol says why.
  const std::string where = "opening serial port COM " + std::to_string(portItem);
  const bool opened = Swallow(where.c_str(), [&] {
    if (const std::optional<TComLine> line = lineOf(protocolItem)) {
      port.SetBaud(line->Baud);
      port.SetDataBits(line->DataBits);
      port.SetStopBits(line->StopBits);
      port.SetParity(line->Parity);
    }
    port.SetComNumber(static_cast<uint16_t>(portItem));
    port.SetOpen(true);
  });
  showState(opened ? ComPortOnText(port.ComNumber()) : ComPortOffText(port.ComNumber()));
}

void CloseComPortAtExit(TSerCustomComPort& port, const TPortStateProc& showState) {
  if (!port.Open()) return;
  Swallow("closing a serial port at exit", [&] {
    port.SetOpen(false);
    showState(std::string());
  });
}
