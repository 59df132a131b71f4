// Helpers of the serial tests: pseudo-terminal pairs, a private settings file that points
// port numbers at them, and pumping the test thread's messages.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pump.h"


// A pseudo-terminal: the master is the far end of the line, the slave the port's device. The
// test keeps a descriptor of the slave to read its line settings.
class PtyPair {
public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int Master() const { return master_; }
  int Slave() const { return slave_; }
  const std::string& SlavePath() const { return slavePath_; }
  void CloseMaster();
  // Writes all bytes to the master.
  void Write(const std::string& bytes);
  // Reads from the master until count bytes came or the time has passed.
  std::string Read(size_t count, int timeoutMs = 3000);

private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

// The line settings of a terminal, read back with the arbitrary-baud interface.
struct LineSettings {
  uint32_t baud = 0;
  int dataBits = 0;
  char parity = '?';  // N, O, E, M, S
  int stopBits = 0;
  bool rtsCts = false;
  bool xonXoff = false;  // both directions
  bool raw = false;
  unsigned cflag = 0;
};
LineSettings ReadLineSettings(int fd);
// Whether this kernel keeps data bits and parity in a pseudo-terminal's settings (newer ones
// force 8 bits without parity there, so only the rate, stop bits and flow control show).
bool PtyKeepsCharacterFormat();
// The PARODD and CMSPAR bits of a terminal's settings, which a pseudo-terminal keeps.
unsigned ParityFlags(char parity);

// Points XDG_CONFIG_HOME at a fresh directory for the lifetime of the object, so that the
// settings file the ports read is the test's own.
class ScopedSettings {
public:
  ScopedSettings();
  ~ScopedSettings();
  // Writes "COM<n>=<path>" into section Serial.
  void MapPort(uint16_t comNumber, const std::string& path);

private:
  std::string dir_;
  std::string oldValue_;
  bool hadOld_ = false;
};

// A fresh folder below the temporary folder, removed with everything in it at the end.
class ScopedTempDir {
public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  const std::string& Path() const { return path_; }
  // The path of a name inside the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// The lines of a text file without their line ends (CR LF or LF).
std::vector<std::string> ReadTextLines(const std::string& file);
