// Helpers of the serial tests of the application: pseudo-terminals that play the devices on
// the far end of a line, a private settings directory whose settings file points port
// numbers at them, and pumping the GUI thread's messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tests/support/pump.h"


// A pseudo-terminal: the master is the device, the slave the port's device file.
class LinePty {
public:
  LinePty();
  ~LinePty();
  LinePty(const LinePty&) = delete;
  LinePty& operator=(const LinePty&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  int Slave() const { return slave_; }
  // Closes both ends: the device is unplugged.
  void Unplug();
  void Write(const std::string& bytes);
  // What arrived on the master so far, without waiting.
  std::string ReadAvailable();

private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

// The baud rate and the parity flags (PARENB, PARODD) of a terminal's settings.
uint32_t LineBaud(int fd);
unsigned LineParityFlags(int fd);

// Writes a value into the program's settings file under the current XDG_CONFIG_HOME.
void WriteProgramSetting(const std::string& section, const std::string& name, const std::string& value);
// Points COM<n> at a device path (section Serial of the settings file).
void MapComPort(uint16_t comNumber, const std::string& path);

// Points XDG_CONFIG_HOME at a fresh directory while the object lives, so that the program's
// settings file is the test's own.
class ScopedConfigHome {
public:
  ScopedConfigHome();
  ~ScopedConfigHome();
  const std::string& Dir() const { return dir_; }

private:
  std::string dir_;
  std::string oldValue_;
  bool hadOld_ = false;
};
