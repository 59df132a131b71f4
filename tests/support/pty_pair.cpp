/*
 * Opens a pseudo-terminal pair, moves bytes through its master and decodes the settings of a
 * terminal descriptor. A closed descriptor becomes -1, so CloseMaster, Unplug and the destructor
 * can follow one another in any order. The calls with a time-out fix their start once and give
 * poll only the time that is left. Set-up failures are reported to gtest instead of being thrown.
 */
#include "tests/support/pty_pair.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "tests/support/pump.h"

PtyPair::PtyPair() {
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << errno;
    return;
  }
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    ADD_FAILURE() << "ptsname failed";
    return;
  }
  slavePath_ = name;
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) ADD_FAILURE() << "cannot open " << name;
}

PtyPair::~PtyPair() { Unplug(); }

void PtyPair::CloseMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void PtyPair::Unplug() {
  CloseMaster();
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

// Loops because one write may take only part of the bytes. A failed ASSERT_GT leaves this function
// only; the calling test runs on.
void PtyPair::Write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ASSERT_GT(n, 0) << "write to the master failed: " << errno;
    done += static_cast<std::size_t>(n);
  }
}

std::size_t PtyPair::WriteWithin(const std::string& bytes, int timeoutMs) {
  const int flags = fcntl(master_, F_GETFL);
  // POLLOUT promises room for some bytes, not for all of them, so a blocking write could still
  // outlast the time-out. The old flags are put back before returning.
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  std::size_t done = 0;
  const auto start = SteadyClock::now();
  while (done < bytes.size()) {
    const long long left = timeoutMs - MsSince(start);
    if (left <= 0) break;
    pollfd p{master_, POLLOUT, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR && errno != EAGAIN) break;
  }
  fcntl(master_, F_SETFL, flags);
  return done;
}

std::string PtyPair::Read(std::size_t count, int timeoutMs) {
  std::string result;
  const auto start = SteadyClock::now();
  while (result.size() < count) {
    const long long left = timeoutMs - MsSince(start);
    if (left <= 0) break;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    // Asks for no more than is still missing, so surplus bytes stay queued for the next read.
    const ssize_t n = read(master_, buffer, std::min(sizeof buffer, count - result.size()));
    if (n <= 0) break;
    result.append(buffer, static_cast<std::size_t>(n));
  }
  return result;
}

std::string PtyPair::ReadAvailable() {
  std::string result;
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    // A hang-up can wake poll without POLLIN, and then there is nothing to read.
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    result.append(buffer, static_cast<std::size_t>(n));
  }
  return result;
}

LineSettings ReadLineSettings(int fd) {
  LineSettings s;
  struct termios2 t;
  if (ioctl(fd, TCGETS2, &t) != 0) {
    ADD_FAILURE() << "TCGETS2 failed";
    return s;
  }
  s.baud = t.c_ospeed;
  switch (t.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    default: s.dataBits = 8; break;
  }
  // With CMSPAR the parity bit is constant, and PARODD then selects mark instead of space; without
  // it, PARODD selects odd instead of even.
  if (!(t.c_cflag & PARENB))
    s.parity = 'N';
  else if (t.c_cflag & CMSPAR)
    s.parity = (t.c_cflag & PARODD) ? 'M' : 'S';
  else
    s.parity = (t.c_cflag & PARODD) ? 'O' : 'E';
  s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
  s.rtsCts = (t.c_cflag & CRTSCTS) != 0;
  s.xonXoff = (t.c_iflag & IXON) && (t.c_iflag & IXOFF);
  s.cflag = t.c_cflag;
  // A single flag for line editing, echo, signal characters, output processing or CR/NL
  // translation is enough to make this false.
  s.raw = !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_oflag & OPOST) && !(t.c_iflag & (ICRNL | INLCR | IGNCR));
  return s;
}

// Sets 7 bits with parity on a scratch pair and trusts only what is read back, since a kernel may
// accept the request and still keep 8 bits without parity.
bool PtyKeepsCharacterFormat() {
  PtyPair pty;
  struct termios2 t;
  ioctl(pty.Slave(), TCGETS2, &t);
  t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB;
  ioctl(pty.Slave(), TCSETS2, &t);
  ioctl(pty.Slave(), TCGETS2, &t);
  return (t.c_cflag & CSIZE) == CS7 && (t.c_cflag & PARENB);
}

// PARENB is not part of the result, so 'E' and 'N' both give 0 and a caller must check that bit
// separately.
unsigned ParityFlags(char parity) {
  switch (parity) {
    case 'O': return PARODD;
    case 'M': return PARODD | CMSPAR;
    case 'S': return CMSPAR;
    default: return 0;
  }
}
