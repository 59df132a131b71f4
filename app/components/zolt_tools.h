// Small system queries of the display server: the temporary directory (where FTP uploads are
// stored) and the local IPv4 address that the status bar shows.
#pragma once

#include <string>

#include "platform/base/component.h"

class TZOLTTools : public TComponent {
public:
  explicit TZOLTTools(TComponent* AOwner) : TComponent(AOwner) {}
  // The system's temporary directory with a trailing path delimiter. Safe on any thread.
  static std::string GetTempDir();
  // The local IPv4 address: the last address of an interface that is up and not the loopback,
  // "0.0.0.0" when there is none. (A name lookup of the host name gives a loopback address on
  // many Linux systems, so the interfaces are asked instead.)
  static std::string GetLocalIP();
};
