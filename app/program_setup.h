// What the program is started with: the ports of its datagram links, the defaults of its FTP
// server's ports, and where the JSON keys read the configuration they follow. The program entry
// starts with the defaults; tests and benchmarks give free ports and their own configuration.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/graphics/graphics.h"

// The configuration the JSON keys and the text-table background follow (the configuration
// dialog's controls in the program).
struct TDisplayKeyConfig {
  int BlockTextScreenSeconds = 0;  // page block after a text page (UDTimeBlockTextScreen)
  int ClearPanelSeconds = 0;       // an athlete panel is blanked after this (UDTimeClearPanel)
  bool AllowQPanel = true;         // panel messages may switch the page (CBAllowQPanel)
  TColor Field7Color = clWhite;    // normal colour of an athlete panel's result field (CoBF7)
  int ListOpacity = 120;           // dimming of the text-table background (UDOpacity)
  bool UseSeparateScoreboard = false;  // running time in the separate window (CBUseSeparateScoreboard)
  int DisplayAutoOffSeconds = 8;   // running-time popup off after this (UDTimeDisplayAutoAus)
};

struct TProgramSetup {
  // Byte frames in and out, JSON both ways, COSA in and out.
  std::uint16_t BinaryRxPort = 57001;
  std::uint16_t BinaryTxPort = 57000;
  std::uint16_t JsonPort = 65443;
  std::uint16_t CosaRxPort = 11991;
  std::uint16_t CosaTxPort = 11990;
  // The defaults of the FTP settings "Port" and "DataPort".
  std::uint16_t FtpDefaultPort = 21;
  std::uint16_t FtpDefaultDataPort = 20;
  // Read whenever a key needs the configuration; empty: the configuration dialog's controls.
  std::function<TDisplayKeyConfig()> DisplayKeyConfig;
};
