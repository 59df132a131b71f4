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
#include <string>

#include "serial/com_port.h"

// Shows a port state text (status panel 1); an empty text clears it.
using TPortStateProc = std::function<void(const std::string&)>;
// Sets the line settings of the chosen protocol on a closed port before it is opened.
using TLineSettingsProc = std::function<void(TSerCustomComPort& port, int protocol)>;

// The scoreboard protocols (item indices of the scoreboard type choice).
enum TScoreboardType : int { sbtNone = 0, sbtFavero = 1 };

// "COM n ein." and "COM n aus.".
std::string ComPortOnText(uint16_t comNumber);
std::string ComPortOffText(uint16_t comNumber);

// Favero: 19200 baud, 8 data bits, odd parity, 1 stop bit; any other type keeps the port's
// settings.
void ApplyScoreboardLineSettings(TSerCustomComPort& port, int scoreboardType);
// Omega UNT: 9600, 7 data bits, even parity, 1 stop bit; Timetronics: 9600, 8 data bits, no
// parity, 1 stop bit; any other protocol keeps the port's settings.
void ApplyTimeSourceLineSettings(TSerCustomComPort& port, int protocol);

// Whether an open port's device failed: its worker threads ended and it neither receives nor
// sends any more.
bool ComPortDeviceLost(const TSerCustomComPort& port);

// The close check: the choice is void when the port item or the protocol item is 0 or below,
// or the port item differs from the port's number. An open port with a void choice is closed
// and the state text cleared; an open port whose device was lost is closed and shown "aus.".
// A failing close is swallowed (the text then stays).
void CloseVoidComPort(TSerCustomComPort& port, int portItem, int protocolItem, const TPortStateProc& showState);

// The open step: with a port item and a protocol item above 0 and the port closed, the line
// settings of the protocol are applied, the port number set and the port opened; the state
// text says "ein." or, when any step raised, "aus." (the port then stays closed).
void OpenChosenComPort(TSerCustomComPort& port, int portItem, int protocolItem,
                       const TLineSettingsProc& applyLineSettings, const TPortStateProc& showState);

// Shut-down: an open port is closed and the state text cleared; a failure is swallowed.
void CloseComPortAtExit(TSerCustomComPort& port, const TPortStateProc& showState);
