// The two serial ports of the data module follow the operator's choice: the scoreboard output
// and the running-time input. The main window's keep-front tick closes a port whose choice
// became void and opens a chosen port that is closed (a failed open is simply tried again on
// the next tick); the state goes to the status bar as "COM n ein." / "COM n aus.".
//
// A port whose device went away while open (an adapter pulled out, the far end of a
// pseudo-terminal closed) is closed by the same check, reported "aus.", and opened again
// once the device is back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "serial/com_port.h"

// Shows a port state text (status panel 1); an empty text clears it.
using TPortStateProc = std::function<void(const std::string&)>;

// The line settings a protocol asks for.
struct TComLine {
  int32_t Baud;
  uint16_t DataBits;
  uint16_t StopBits;
  TParity Parity;
};
// The line of a protocol item; none for a protocol that keeps the port's own settings.
using TProtocolLineProc = std::optional<TComLine> (*)(int protocol);

// The scoreboard protocols (item indices of the scoreboard type choice).
enum TScoreboardType : int { sbtNone = 0, sbtFavero = 1 };

// "COM n ein." and "COM n aus.".
std::string ComPortOnText(uint16_t comNumber);
std::string ComPortOffText(uint16_t comNumber);

// Favero: 19200 baud, 8 data bits, odd parity, 1 stop bit.
std::optional<TComLine> ScoreboardLine(int scoreboardType);
// Omega UNT: 9600 baud, 7 data bits, even parity, 1 stop bit; Timetronics: 9600 baud, 8 data
// bits, no parity, 1 stop bit.
std::optional<TComLine> TimeSourceLine(int protocol);

// Whether an open port's device failed: its worker threads ended and it neither receives nor
// sends any more.
bool ComPortDeviceLost(const TSerCustomComPort& port);

// The close check of an open port. Its choice is void when the port item or the protocol item
// is 0 or below or the port item differs from the port's number; it has changed when the
// port's line differs from the one the protocol asks for (another protocol on the same port).
// Such a port is closed and the state text cleared; a port whose device was lost is closed
// and shown "aus.". A failing close is swallowed (the text then stays).
void CloseVoidComPort(TSerCustomComPort& port, int portItem, int protocolItem, TProtocolLineProc lineOf,
                      const TPortStateProc& showState);

// The open step: with a port item and a protocol item above 0 and the port closed, the line
// of the protocol is set, the port number set and the port opened; the state text says "ein."
// or, when any step raised, "aus." (the port then stays closed).
void OpenChosenComPort(TSerCustomComPort& port, int portItem, int protocolItem, TProtocolLineProc lineOf,
                       const TPortStateProc& showState);

// Shut-down: an open port is closed and the state text cleared; a failure is swallowed.
void CloseComPortAtExit(TSerCustomComPort& port, const TPortStateProc& showState);
