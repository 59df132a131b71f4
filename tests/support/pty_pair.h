// Pseudo-terminal pairs for the serial tests: the master plays the device on the far end of
// the line, the slave's path is what a port opens. The pair keeps a descriptor of the slave
// open, so a test can read the line settings the port gave it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class PtyPair {
public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int Master() const { return master_; }
  int Slave() const { return slave_; }
  const std::string& SlavePath() const { return slavePath_; }
  // Closes the far end: the port sees a hang-up.
  void CloseMaster();
  // Closes both ends: the device is unplugged.
  void Unplug();
  // Writes all bytes to the master.
  void Write(const std::string& bytes);
  // Writes to the master what the line takes within the time, without blocking beyond it;
  // returns how many bytes went.
  std::size_t WriteWithin(const std::string& bytes, int timeoutMs);
  // Reads from the master until count bytes came or the time has passed.
  std::string Read(std::size_t count, int timeoutMs = 3000);
  // What arrived on the master so far, without waiting.
  std::string ReadAvailable();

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
// The PARODD and CMSPAR bits of a terminal's settings for a parity letter (N, O, E, M, S).
unsigned ParityFlags(char parity);
