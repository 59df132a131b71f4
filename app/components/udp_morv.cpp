/*
 * Carries datagrams between one IPv4 socket and the program's handlers. SetActive(true) creates,
 * binds and hooks up the socket; from then on a read notification runs SocketReadReady, which
 * takes one datagram and passes it to OnReceive, while SendData checks its arguments, finds the
 * target address and sends at once. Both directions share active_, socket_ and size_limit_:
 * nothing is received or sent before an open has succeeded, and neither direction handles more
 * than size_limit_ bytes. Reported failures go through Error to OnError instead of being thrown.
 */
#include "app/components/udp_morv.h"

#include <array>
#include <chrono>
#include <iostream>
#include <thread>

#include "platform/kernel/application.h"
#include "platform/os/sockets/udp_socket.h"
#include "platform/base/winsock_errors.h"

namespace {

// The default handlers' message box: the application's message box when the visual layer
// has set one up, the error stream otherwise.
void ShowBox(const std::string& caption, const std::string& text) {
  // Application is tested first because it may be null. The hook takes only the text, so the
  // caption appears on the error stream alone.
  if (Application && Application->ShowExceptionHook)
    Application->ShowExceptionHook(text);
  else
    std::cerr << caption << ": " << text << std::endl;
}

// Blocks the calling thread without processing messages, unlike TSleeper::Sleep.
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

}  // namespace

TUDPMorv::TUDPMorv(TComponent* AOwner) : TComponent(AOwner) {
  // A handler assigned later replaces this one. An empty one silences the event, since OnReceive
  // and OnError are tested before they are called.
  OnReceive = [](const std::string& host, std::uint16_t port, const char*, int size) {
    ShowBox("Easy_UDP", "UDP Data Received\rOnReiceive not Assigned\rHost: " + host + "\rPort: " +
                            std::to_string(port) + "\rSize: " + std::to_string(size));
  };
  OnError = [](int, const std::string& msg) { ShowBox("UDPMorv", "Error:\r" + msg); };
}

TUDPMorv::~TUDPMorv() { CloseSocket(); }

void TUDPMorv::SetActive(bool value) {
  if (value)
    OpenSocket();
  else
    CloseSocket();
}

std::uint16_t TUDPMorv::BoundPort() const { return active_ && socket_ ? socket_->LocalPort() : 0; }

void TUDPMorv::Error(int error_no, const std::string& message) {
  if (OnError) OnError(error_no, message);
}

void TUDPMorv::OpenSocket() {
  if (active_) {
    Error(0, "UDP: Socket not started because ist's already running");
    return;
  }
  // Kept local until every step has succeeded, so a failed open leaves socket_ null and active_
  // false.
  auto socket = std::make_unique<TUdpSocket>();
  if (!socket->Create()) {
    Error(0, "UDP: Socket kann nicht angelegt werden.");
    Pause();
    return;
  }
  if (!socket->Bind(rx_port_)) {
    socket->Close();
    // Umlauts are single Latin-1 bytes, not UTF-8. The escape ends at the t, which is no hex
    // digit; a following letter from a to f would be drawn into it.
    Error(0, "UDP: Socket schon anderweitig gebunden oder nicht unterst\xFCtzt.");
    Pause();
    return;
  }
  // The notification stands in for the asynchronous-select window message: it arrives on
  // this (the GUI) thread, from its event loop.
  if (!socket->NotifyRead([this] { SocketReadReady(); })) {
    socket->Close();
    Error(0, "UDP: Socket kann nicht ausgew\xE4hlt werden.");
    Pause();
    return;
  }
  // From here active_ and socket_ change together. CloseSocket, SocketReadReady and SendData rely
  // on that: they test active_ alone before using the pointer.
  socket_ = std::move(socket);
  active_ = true;
  int size = 0;
  // The limit is only ever lowered. Starting at 8192, a send buffer of 65536 leaves it alone and a
  // receive buffer of 4096 brings it down to 4096, for sending as well.
  if (socket_->GetSendBufferSize(size) && size < size_limit_) size_limit_ = size;
  if (socket_->GetReceiveBufferSize(size) && size < size_limit_) size_limit_ = size;
  socket_->SetBroadcast(true);
  Pause();
}

void TUDPMorv::CloseSocket() {
  // Makes closing repeatable: the destructor does nothing more after an earlier SetActive(false).
  if (!active_) return;
  socket_->Close();
  socket_.reset();
  active_ = false;
}

void TUDPMorv::SocketReadReady() {
  if (!active_) return;
  // Each delivery has a buffer of its own: a handler that pumps messages may see the next
  // datagram before it returns, and must not find its own bytes overwritten.
  std::array<char, BufferSize> buffer;
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  // size_limit_ starts at BufferSize and never grows, so the length passed here cannot exceed the
  // array.
  int received = socket_->ReceiveFrom(buffer.data(), size_limit_, address, port);
  if (received < 0) {
    int code = socket_->LastError();
    // Nothing waiting (the datagram went to a nested delivery) is no error; a reset after a
    // datagram to a closed port is ignored.
    if (code == WSAEWOULDBLOCK || code == WSAECONNRESET || code == WSAECONNREFUSED) return;
    std::string text = WinsockErrorText(code);
    if (!text.empty()) Error(0, "UDPOnReceive: " + text);
    return;
  }
  if (received > size_limit_) {
    // Longer than the buffer: dropped and reported, never handed on cut short.
    Error(0, "UDPOnReceive: " + WinsockErrorText(WSAEMSGSIZE));
    return;
  }
  if (OnReceive) OnReceive(IPAddrToStr(address), port, buffer.data(), received);
}

int TUDPMorv::SendData(const char* buffer, int count) {
  if (tx_ip_addr_.empty()) {
    Error(0, "UDP SendData: kein Ziel angegeben.");
    return 0;
  }
  if (!active_) {
    Error(0, "UDP SendData: kein Socket gebunden.");
    return 0;
  }
  // A negative count becomes an empty datagram. For that one a return of 0 is also the normal
  // result.
  if (count < 0) count = 0;
  // With a limit of 8192, 8192 bytes still go out and 8193 are refused whole; nothing is split.
  if (count > size_limit_) {
    Error(0, "UDP SendData: Paket zu gro\xDF (" + std::to_string(count) + ", max.: " + std::to_string(size_limit_) +
                 " Byte).");
    return 0;
  }
  std::uint32_t address = 0;
  if (!TargetAddress(address)) {
    Error(0, "UDP SendData: Ziel nicht gefunden.");
    return 0;
  }
  int sent = socket_->SendTo(address, tx_port_, buffer, count);
  if (sent < 0) {
    std::string text = WinsockErrorText(socket_->LastError());
    // Errors from the send call itself carry the number -1, while the component's other reports
    // use 0.
    if (!text.empty()) Error(-1, "UDP SendData: " + text);
    return 0;
  }
  return sent;
}

void TUDPMorv::SetTxIPAddr(std::string value) {
  tx_ip_addr_ = std::move(value);
  // target_address_ counts only while target_dotted_ is true. The default "localhost" never passes
  // through here and matches the flag's initial false.
  target_dotted_ = ParseIPv4(tx_ip_addr_, target_address_);
}

bool TUDPMorv::TargetAddress(std::uint32_t& address) {
  // A host name is looked up for every datagram.
  if (!target_dotted_) return LookupIPv4(tx_ip_addr_, address);
  address = target_address_;
  return true;
}

std::string IPAddrToStr(std::uint32_t address) {
  auto bytes = reinterpret_cast<const unsigned char*>(&address);
  // Written into one buffer: the text of every received datagram's sender.
  char text[16];
  std::size_t length = 0;
  for (int i = 0; i < 4; ++i) {
    const unsigned value = bytes[i];
    if (i > 0) text[length++] = '.';
    if (value >= 100) text[length++] = static_cast<char>('0' + value / 100);
    // Testing the whole value, not the tens digit, keeps inner zeros: 105 gives 1, then 10 % 10 =
    // 0, then 5.
    if (value >= 10) text[length++] = static_cast<char>('0' + value / 10 % 10);
    text[length++] = static_cast<char>('0' + value % 10);
  }
  return std::string(text, length);
}

bool ResolveHostAddr(const std::string& host, std::uint32_t& address) {
  // The lookup runs only when the text does not parse as a dotted address.
  return ParseIPv4(host, address) || LookupIPv4(host, address);
}

std::string WinsockErrorText(int code) {
  // SocketReadReady passes WSAEMSGSIZE, 10040, to report an oversized datagram as "Message too
  // long".
  switch (code) {
    case 10004: return "Interrupted system call";
    case 10009: return "Bad file number";
    case 10013: return "Permission denied";
    case 10014: return "Bad address";
    case 10022: return "Invalid argument";
    case 10024: return "Too many open files";
    case 10035: return "Operation would block";
    case 10036: return "Operation now in progress";
    case 10037: return "Operation already in progress";
    case 10038: return "Socket operation on non-socket";
    case 10039: return "Destination address required";
    case 10040: return "Message too long";
    case 10041: return "Protocol wrong type for socket";
    case 10042: return "Protocol not available";
    case 10043: return "Protocol not supported";
    case 10044: return "Socket type not supported";
    case 10045: return "Operation not supported on socket";
    case 10046: return "Protocol family not supported";
    case 10047: return "Address family not supported by protocol family";
    case 10048: return "Address already in use";
    case 10049: return "Can't assign requested address";
    case 10050: return "Network is down";
    case 10051: return "Network is unreachable";
    case 10052: return "Network dropped connection on reset";
    case 10053: return "Software caused connection abort";
    case 10054: return "Connection reset by peer";
    case 10055: return "No buffer space available";
    case 10056: return "Socket is already connected";
    case 10057: return "Socket is not connected";
    case 10058: return "Can't send after socket shutdown";
    case 10059: return "Too many references: can't splice";
    case 10060: return "Connection timed out";
    case 10061: return "Connection refused";
    case 10062: return "Too many levels of symbolic links";
    case 10063: return "File name too long";
    case 10064: return "Host is down";
    case 10065: return "No route to host";
    case 10066: return "Directory not empty";
    case 10067: return "Too many processes";
    case 10068: return "Too many users";
    case 10069: return "Disc quota exceeded";
    case 10070: return "Stale NFS file handle";
    case 10071: return "Too many levels of remote in path";
    case 10091: return "Network sub-system is unusable";
    case 10092: return "WinSock DLL cannot support this application";
    case 10093: return "WinSock not initialized";
    case 11001: return "Host not found";
    case 11002: return "Non-authoritative host not found";
    case 11003: return "Non-recoverable error";
    case 11004: return "No Data";
    default: return "";
  }
}
