// Test support for the FTP server: a raw control-connection client on plain sockets (so tests see
// the exact bytes), data-connection helpers, and a fixture with a running server configured as
// the data module configures it.
#pragma once

#include <gtest/gtest.h>

#include "net/core/useraccounts.h"
#include "net/ftp/ftp_server.h"
#include "platform/base/streams.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace ftptest {

using Lines = std::vector<std::string>;

// A TCP connection on plain sockets.
class RawConnection {
public:
  RawConnection() = default;
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // Connects to the address (IPv4 or IPv6 text); with a local address the socket is bound to
  // it first. False when the connection was refused.
  bool Connect(const std::string& ip, int port, const std::string& localIP = std::string());
  void Send(const std::string& bytes);
  // One line without its CR LF; empty with timedOut/closed set when none came.
  std::string ReadLine(int timeoutMs = 10000);
  // Every byte until the peer closes (or the time-out).
  std::string ReadAll(int timeoutMs = 10000);
  // Up to count bytes that arrive within the time-out.
  std::string ReadSome(size_t count, int timeoutMs);
  // True when the peer closed the connection within the time-out.
  bool WaitClosed(int timeoutMs = 10000);
  void Close();
  // Closes with a reset instead of an orderly shutdown.
  void Abort();
  bool IsOpen() const { return fd_ >= 0; }
  int LocalPort() const;

  bool timedOut = false;
  bool closed = false;

private:
  int fd_ = -1;
  std::string pending_;
};

// The control connection of a client: commands out, replies (all lines) in.
class ControlClient : public RawConnection {
public:
  // The lines of one reply, up to the line that ends it.
  Lines Reply(int timeoutMs = 10000);
  Lines Command(const std::string& line, int timeoutMs = 10000) {
    Send(line + "\r\n");
    return Reply(timeoutMs);
  }
  // Logs in as the test account.
  void Login();
};

// The port of a 227 reply, or -1.
int PortOf227(const std::string& line);
// The port of a 229 reply, or -1.
int PortOf229(const std::string& line);
std::string ReadFile(const std::string& name);
void WriteFile(const std::string& name, const std::string& bytes);
bool FileExists(const std::string& name);
// A unique fresh directory below the test's temp directory, with a trailing "/".
std::string MakeTempDir(const std::string& label);
bool HasIPv6Loopback();
// Bytes 0..255 repeated and mixed, of the given size.
std::string TestBytes(size_t size, unsigned seed = 1);

extern const char* const kUser;
extern const char* const kPassword;

// A running server as the data module sets it up, on an ephemeral port of 127.0.0.1, storing
// uploads into a temp directory.
class FtpServerTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Configures before Start (the defaults are the data module's).
  virtual void Configure() {}
  void Start();
  void Stop();

  // Connects and reads the greeting.
  void Connect(ControlClient& client);
  // Connects until the greeting is 220 (a busy server answers 300 and closes), trying again
  // every 50 ms, as a client would; the time it took, or -1 when the slot stayed taken.
  long long ConnectWhenFree(ControlClient& client, int timeoutMs, const std::string& localIP = std::string());
  // Waits until at least Count bytes of an upload under Name are stored.
  bool WaitStored(const std::string& name, size_t count = 1);
  // An upload over PASV; the final reply.
  Lines UploadPasv(ControlClient& client, const std::string& name, const std::string& bytes);

  struct Stored {
    std::string fileName;  // the server path, as 8-bit text
    bool append = false;
  };
  std::vector<Stored> StoredNames();
  int DisconnectCount() const { return disconnects_.load(); }
  // Waits until the number of ended connections reaches the count.
  bool WaitForDisconnects(int count, int timeoutMs = 10000);

  TNetUserManager users_;
  TNetFTPServer server_;
  std::string dir_;
  int port_ = 0;
  // The upload handler returns no stream for names shorter than this (as the application does).
  size_t minimumName_ = 2;

private:
  std::mutex lock_;
  std::vector<Stored> stored_;
  std::atomic<int> disconnects_{0};
};

}  // namespace ftptest
