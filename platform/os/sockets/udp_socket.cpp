/*
 * Runs one non-blocking IPv4 datagram socket and reports waiting data through the Qt event loop.
 * Create opens the descriptor that the other methods work on, Bind gives it a port, and NotifyRead
 * attaches a notifier whose callback would normally call ReceiveFrom. System failures that go
 * through Fail are kept as Winsock numbers for LastError. Close takes down the notifier before the
 * descriptor, and the destructor relies on it. The two free functions at the end turn text or a
 * host name into the network-order address that SendTo takes.
 */
#include "platform/os/sockets/udp_socket.h"

#include "platform/base/winsock_errors.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

// QPointer turns null when Qt deletes the notifier, so Close and NotifyRead do not touch a dead
// object.
struct TUdpSocket::Notifier {
  QPointer<QSocketNotifier> notifier;
};

TUdpSocket::TUdpSocket() = default;

TUdpSocket::~TUdpSocket() { Close(); }

// Must come directly after the failed call, before anything else can change errno. It returns
// false so that callers can return its result.
bool TUdpSocket::Fail() {
  last_error_ = WinsockErrorOfErrno(errno);
  return false;
}

bool TUdpSocket::Create() {
  // Creating again drops the old descriptor along with its notifier and binding.
  if (IsOpen()) Close();
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP);
  if (fd_ < 0) return Fail();
  // Room for bursts (a results system may send a whole table as a train of datagrams) while
  // the GUI thread is busy: the default buffer drops at some thousand datagrams a second. The
  // system caps the size at its maximum unless we may pass it; either way is fine.
  int size = ReceiveBufferBytes;
  if (::setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  return true;
}

// Linux reports twice the size that was set, as it counts its own bookkeeping: a full 4 MiB grant
// reads as 8388608. A closed socket or a failure gives 0 and leaves LastError alone.
int TUdpSocket::ReceiveBufferSize() const {
  int size = 0;
  socklen_t length = sizeof size;
  if (!IsOpen() || ::getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0) return 0;
  return size;
}

bool TUdpSocket::Bind(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  // Port 0 lets the system choose a free port, which LocalPort then tells.
  address.sin_port = htons(port);
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return Fail();
  return true;
}

bool TUdpSocket::NotifyRead(std::function<void()> on_read_ready) {
  if (!IsOpen()) {
    last_error_ = WSAENOTSOCK;
    return false;
  }
  if (!QCoreApplication::instance()) {
    last_error_ = WSANOTINITIALISED;  // no event loop to deliver the notifications
    return false;
  }
  if (!notifier_) notifier_ = std::make_unique<Notifier>();
  // The old notifier is switched off at once, because deleteLater acts only when the event loop
  // gets to it. Until then two notifiers would watch the same descriptor.
  if (notifier_->notifier) {
    notifier_->notifier->setEnabled(false);
    notifier_->notifier->deleteLater();
  }
  auto* notifier = new QSocketNotifier(fd_, QSocketNotifier::Read);
  // The callback lives inside the connection and goes away with the notifier. A handler that
  // leaves a datagram unread is called again.
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [callback = std::move(on_read_ready)] {
    // A copy runs, so the handler may close or free the socket from inside.
    auto run = callback;
    if (run) run();
  });
  notifier_->notifier = notifier;
  return true;
}

bool TUdpSocket::GetSendBufferSize(int& size) {
  socklen_t length = sizeof size;
  if (::getsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &size, &length) != 0) return Fail();
  return length == sizeof size;
}

bool TUdpSocket::GetReceiveBufferSize(int& size) {
  socklen_t length = sizeof size;
  if (::getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0) return Fail();
  return length == sizeof size;
}

bool TUdpSocket::SetBroadcast(bool on) {
  int value = on ? 1 : 0;
  if (::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) != 0) return Fail();
  return true;
}

// A negative size counts as zero. On failure address and port keep their old values.
int TUdpSocket::ReceiveFrom(char* buffer, int size, std::uint32_t& address, std::uint16_t& port) {
  sockaddr_in from{};
  socklen_t from_length = sizeof from;
  // MSG_TRUNC: the result is the datagram's real length even when the buffer was too small.
  ssize_t received = ::recvfrom(fd_, buffer, static_cast<std::size_t>(size < 0 ? 0 : size),
                                MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &from_length);
  if (received < 0) {
    Fail();
    return -1;
  }
  // The address stays in network byte order, while the port is turned to host order. SendTo takes
  // both in the same form, so a reply can use them directly.
  address = from.sin_addr.s_addr;
  port = ntohs(from.sin_port);
  return static_cast<int>(received);
}

int TUdpSocket::SendTo(std::uint32_t address, std::uint16_t port, const char* data, int count) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  to.sin_port = htons(port);
  ssize_t sent = ::sendto(fd_, data, static_cast<std::size_t>(count < 0 ? 0 : count), MSG_NOSIGNAL,
                          reinterpret_cast<const sockaddr*>(&to), sizeof to);
  if (sent < 0) {
    Fail();
    return -1;
  }
  return static_cast<int>(sent);
}

// Can be called repeatedly, since both parts are reset. The notifier goes first: a closed
// descriptor number may soon be given to another file, which it would then watch.
void TUdpSocket::Close() {
  if (notifier_ && notifier_->notifier) {
    // Deleted later: Close may run inside the notifier's own signal.
    notifier_->notifier->setEnabled(false);
    // Without an application there is no event loop to carry out a deferred delete, so the
    // notifier is deleted directly.
    if (QCoreApplication::instance())
      notifier_->notifier->deleteLater();
    else
      delete notifier_->notifier.data();
    notifier_->notifier = nullptr;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

std::uint16_t TUdpSocket::LocalPort() const {
  if (fd_ < 0) return 0;
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

bool ParseIPv4(const std::string& text, std::uint32_t& address) {
  in_addr parsed{};
  // inet_aton takes short forms too, so 10.1 is read as 10.0.0.1. On failure address is left
  // unchanged.
  if (text.empty() || ::inet_aton(text.c_str(), &parsed) == 0) return false;
  address = parsed.s_addr;
  return true;
}

// May block the calling thread while the name is resolved. No error number is kept, and address is
// left unchanged on failure.
bool LookupIPv4(const std::string& host, std::uint32_t& address) {
  if (host.empty()) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps the resolver from listing each address once per type.
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* result = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return false;
  address = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(result);
  return true;
}
