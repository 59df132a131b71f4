/*
 * Drives a serial device over a pseudo-terminal pair: the device opens the slave, and the test
 * plays the far end through the master. Settings go in as a control block and are checked twice,
 * in the slave's termios2 and by reading the block back. Failing calls return false or -1 and
 * leave the reason in GetLastSystemError, which is read before another call can replace it. Waits
 * end on input, a hang-up, a set event or the time-out.
 */
#include "platform/os/serial_device.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/os/system_errors.h"
#include "tests/support/pty_pair.h"
#include "tests/support/pump.h"

namespace {

// The terminal settings of the pair's slave (the serial device).
termios2 Settings(const PtyPair& pty) {
  termios2 t{};
  ioctl(pty.Slave(), TCGETS2, &t);
  return t;
}

}  // namespace

TEST(SerialDevice, OpenFailuresGiveTheSystemErrorsThePortTranslates) {
  TSerialDevice device;
  EXPECT_FALSE(device.Open("/dev/no-such-serial-device"));
  EXPECT_EQ(GetLastSystemError(), sys_error::FileNotFound);
  EXPECT_FALSE(device.Open("/dev/null"));  // not a terminal
  EXPECT_EQ(GetLastSystemError(), sys_error::BadUnit);

  PtyPair pty;
  // Stays open while the second device tries the same path; only the Close below gives up the
  // exclusive claim and lets that open succeed.
  ASSERT_TRUE(device.Open(pty.SlavePath()));
  TSerialDevice second;
  EXPECT_FALSE(second.Open(pty.SlavePath()));  // exclusive, also within one process
  EXPECT_EQ(GetLastSystemError(), sys_error::AccessDenied);
  device.Close();
  EXPECT_TRUE(second.Open(pty.SlavePath()));
}

TEST(SerialDevice, ControlBlockBecomesTheTerminalSettings) {
  struct Case {
    uint32_t baud;
    uint8_t byteSize, parity, stopBits;
    bool cts, outX, inX;
    tcflag_t size;
    tcflag_t parityFlags;  // of PARENB | PARODD | CMSPAR
    bool cstopb;
  };
  const Case cases[] = {
      {19200, 8, dcb::OddParity, dcb::OneStopBit, false, false, false, CS8, PARENB | PARODD, false},
      {9600, 7, dcb::EvenParity, dcb::OneStopBit, false, false, false, CS7, PARENB, false},
      {9600, 8, dcb::NoParity, dcb::OneStopBit, false, false, false, CS8, 0, false},
      {115200, 8, dcb::MarkParity, dcb::TwoStopBits, true, false, false, CS8, PARENB | PARODD | CMSPAR, true},
      {14400, 6, dcb::SpaceParity, dcb::OneStopBit, false, true, true, CS6, PARENB | CMSPAR, false},
      {250000, 5, dcb::NoParity, dcb::One5StopBits, false, false, false, CS5, 0, true},
  };
  // Some pseudo-terminals do not keep the character size and PARENB. The rows then compare PARODD
  // and CMSPAR alone, so the even parity row expects 0 instead of PARENB.
  const bool formatKept = PtyKeepsCharacterFormat();
  PtyPair pty;
  TSerialDevice device;
  ASSERT_TRUE(device.Open(pty.SlavePath()));
  for (const Case& c : cases) {
    // A fresh block for each row keeps one row's settings from reaching the next.
    TDeviceControlBlock block;
    block.BaudRate = c.baud;
    block.ByteSize = c.byteSize;
    block.Parity = c.parity;
    block.StopBits = c.stopBits;
    block.OutxCtsFlow = c.cts;
    block.RtsControl = c.cts ? dcb::RtsControlHandshake : dcb::RtsControlEnable;
    block.OutX = c.outX;
    block.InX = c.inX;
    block.XonChar = 0x11;
    block.XoffChar = 0x13;
    ASSERT_TRUE(device.SetState(block)) << c.baud;
    const termios2 t = Settings(pty);
    // termios2 holds the speed as a plain number, so 250000, which has no B constant, can be
    // compared directly.
    EXPECT_EQ(t.c_ospeed, c.baud);
    EXPECT_EQ(t.c_ispeed, c.baud);
    if (formatKept) {
      EXPECT_EQ(t.c_cflag & CSIZE, c.size) << c.baud;
      EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parityFlags) << c.baud;
    } else {
      EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), c.parityFlags & (PARODD | CMSPAR)) << c.baud;
    }
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.cstopb) << c.baud;
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.cts) << c.baud;
    EXPECT_EQ((t.c_iflag & IXON) != 0, c.outX) << c.baud;
    EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.inX) << c.baud;
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_oflag & OPOST);
    TDeviceControlBlock back;
    ASSERT_TRUE(device.GetState(back));
    EXPECT_EQ(back, block) << c.baud;
  }
  TDeviceControlBlock bad;
  // Character sizes run from 5 to 8 bits, CS5 to CS8, so 9 has no terminal setting.
  bad.ByteSize = 9;
  EXPECT_FALSE(device.SetState(bad));
  EXPECT_EQ(GetLastSystemError(), sys_error::InvalidParameter);
  TDeviceControlBlock dsr;
  dsr.OutxDsrFlow = true;  // no DTR/DSR handshake on this system
  EXPECT_FALSE(device.SetState(dsr));
  EXPECT_EQ(GetLastSystemError(), sys_error::NotSupported);
  TDeviceControlBlock dtr;
  dtr.DtrControl = dcb::DtrControlHandshake;
  EXPECT_FALSE(device.SetState(dtr));
}

TEST(SerialDevice, ReadsAndWritesWithoutBlockingAndNoticesAClosedFarEnd) {
  PtyPair pty;
  TSerialDevice device;
  ASSERT_TRUE(device.Open(pty.SlavePath()));
  char buffer[64];
  EXPECT_EQ(device.Read(buffer, sizeof buffer), 0);  // nothing waits: no blocking
  EXPECT_EQ(device.WaitReadable({}, 30), TSerialDevice::wrTimeout);

  // The length is given because the text starts with a NUL byte, which would end a C string at
  // once.
  ASSERT_EQ(write(pty.Master(), "\x00\x11\r\nab", 6), 6);
  ASSERT_EQ(device.WaitReadable({}, 2000), TSerialDevice::wrReady);
  std::string got;
  // One read may return only part of the six bytes. A result of 0 means nothing is waiting yet, so
  // the loop waits and tries again; -1 ends the test.
  while (got.size() < 6) {
    long n = device.Read(buffer, sizeof buffer);
    ASSERT_GE(n, 0);
    got.append(buffer, static_cast<size_t>(n));
    if (n == 0) device.WaitReadable({}, 100);
  }
  EXPECT_EQ(got, std::string("\x00\x11\r\nab", 6));  // raw: nothing translated or eaten

  EXPECT_EQ(device.Write("xyz\n", 4), 4);
  char echo[8] = {};
  pollfd p{pty.Master(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  // With output processing on, the newline could arrive as CR LF and make five bytes.
  EXPECT_EQ(read(pty.Master(), echo, sizeof echo), 4);
  EXPECT_EQ(std::string(echo, 4), "xyz\n");

  pty.CloseMaster();
  // A hang-up counts as readable, so the waiting caller goes on to Read, and the -1 there tells it
  // apart from an empty line's 0.
  EXPECT_EQ(device.WaitReadable({}, 2000), TSerialDevice::wrReady);
  EXPECT_EQ(device.Read(buffer, sizeof buffer), -1);
  EXPECT_EQ(GetLastSystemError(), sys_error::GenFailure);
}

TEST(SerialDevice, WaitsEndWhenAnEventIsSet) {
  PtyPair pty;
  TSerialDevice device;
  ASSERT_TRUE(device.Open(pty.SlavePath()));
  TPollEvent stop(true, false);
  TPollEvent other(false, false);
  // Taken before the setter starts, because the setter must watch this thread and not itself.
  const int waiter = ThreadKernelId();
  std::thread setter([&] {
    EXPECT_TRUE(WaitBlocked(waiter));  // set while the wait runs
    stop.Set();
  });
  const auto start = std::chrono::steady_clock::now();
  // The result is the event's place in the list counted from 1: stop is second and gives 2.
  // WaitForPollEvents below counts from 0.
  EXPECT_EQ(device.WaitReadable({&other, &stop}, 10000), 2);
  // Half the time-out, so a wait that merely ran out cannot pass.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  setter.join();
  EXPECT_TRUE(stop.TryTake());  // manual reset: stays set
  other.Set();
  EXPECT_EQ(WaitForPollEvents({&other}, 0), 0);
  EXPECT_EQ(WaitForPollEvents({&other}, 0), -1);  // auto reset: taken by the wait
}

TEST(SerialDevice, LinesAndErrorsOfADeviceWithoutModemLinesReadAsNone) {
  PtyPair pty;
  TSerialDevice device;
  ASSERT_TRUE(device.Open(pty.SlavePath()));
  // Preset to a nonzero value, so the 0 below shows that the call stored it.
  uint32_t lines = 0xFF;
  EXPECT_TRUE(device.GetModemStatus(lines));
  EXPECT_EQ(lines, 0u);
  EXPECT_TRUE(device.EscapeFunction(SETDTR));
  EXPECT_TRUE(device.EscapeFunction(CLRRTS));
  EXPECT_EQ(device.TakeErrors(), 0u);
  EXPECT_EQ(device.PollEvents(0xFFFFFFFF), 0u);
  EXPECT_TRUE(device.Purge(PURGE_RXCLEAR | PURGE_TXCLEAR));
}
