// Whether a port can be offered for opening: the probe that the port selection dialog runs for
// each port number. Port n is the device that ComDevicePath(n) names.
#pragma once

#include <cstdint>
#include <string>

// Probe through a dispatcher's device open (true) or through a direct device open (false).
extern bool ProbeWithDispatcher;
// Count ports that another program holds as available (they exist, they are merely busy).
extern bool ShowPortsInUse;

// True when port n can be opened now, or (with ShowPortsInUse) exists and is held by another
// program. Port 0 is never available.
bool IsPortAvailable(uint16_t n);
// The Windows-style name of port n, "\\.\COM<n>", as the dispatch log shows it.
std::string FormatComDeviceName(uint16_t n);
