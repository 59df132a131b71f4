// Stands in for the Windows Sockets 1.1 datagram calls and the asynchronous-select read
// notification: one IPv4 UDP socket, bound on all local addresses, whose readiness to read
// is reported on the thread that asked for it (the GUI thread) through its event loop.
// Failures are given as Winsock error numbers (10048 address in use, 10040 message too
// long, ...) so that callers keep the texts the program always showed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TUdpSocket {
public:
  TUdpSocket();
  ~TUdpSocket();
  TUdpSocket(const TUdpSocket&) = delete;
  TUdpSocket& operator=(const TUdpSocket&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The receive buffer a new socket asks for, and what the system granted (bytes).
  static constexpr int ReceiveBufferBytes = 4 * 1024 * 1024;
  int ReceiveBufferSize() const;
  // The Winsock number of the last failed call (0 when none failed yet).
  int LastError() const { return last_error_; }

  // Each returns false on failure and leaves the error in LastError().
  bool Create();
  bool Bind(std::uint16_t port);
  // Calls OnReadReady on the calling thread, from its event loop, while a datagram waits.
  bool NotifyRead(std::function<void()> on_read_ready);
  bool GetSendBufferSize(int& size);
  bool GetReceiveBufferSize(int& size);
  bool SetBroadcast(bool on);

  // Receives one datagram. Returns the datagram's full length, which is larger than size
  // when it did not fit (only size bytes were stored then), or -1 on failure (LastError).
  // Never blocks: with nothing waiting it fails with 10035 (would block).
  int ReceiveFrom(char* buffer, int size, std::uint32_t& address, std::uint16_t& port);
  // Sends one datagram to an IPv4 address (network byte order); the count sent or -1.
  int SendTo(std::uint32_t address, std::uint16_t port, const char* data, int count);

  // Stops the notifications and closes the socket; safe inside OnReadReady.
  void Close();

  // The local port the socket is bound to (0 when not bound); useful with port 0.
  std::uint16_t LocalPort() const;

private:
  bool Fail();

  int fd_ = -1;
  int last_error_ = 0;
  struct Notifier;
  std::unique_ptr<Notifier> notifier_;
};

// A dotted IPv4 address (network byte order) without a name lookup; false when the text is
// none.
bool ParseIPv4(const std::string& text, std::uint32_t& address);
// The first IPv4 address of a host name; false when not found.
bool LookupIPv4(const std::string& host, std::uint32_t& address);
