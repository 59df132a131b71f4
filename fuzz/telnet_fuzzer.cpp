// Feeds the TCP device layer's Telnet filter and encoder with arbitrary bytes, in reads of
// arbitrary lengths, against a socket that takes arbitrary amounts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "serial/winsock/ws_connection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const uint8_t window = data[1];
  data += 2;
  size -= 2;
  TWsConnection c(64 + (flags & 0x70), 16);
  c.Telnet = (flags & 1) != 0;
  if (flags & 2) c.SetOptionState(telnet::OptBinary, TWsConnection::osAgreed);
  c.RawSend = [window](const uint8_t*, int length) { return length < window ? length : window; };
  uint8_t sink[256];
  size_t i = 0;
  while (i < size) {
    // Each piece: a length byte, then that many bytes either received or sent.
    const size_t n = data[i] & 0x7F;
    const bool send = (data[i] & 0x80) != 0;
    ++i;
    const size_t take = n < size - i ? n : size - i;
    if (send) {
      const int taken = c.Send(data + i, static_cast<uint32_t>(take));
      if (taken < 0 || static_cast<size_t>(taken) > take) abort();
    } else {
      const size_t room = c.InputFree() < take ? c.InputFree() : take;
      c.FilterReceived(data + i, room);
      c.Receive(sink, sizeof sink);
    }
    i += take;
  }
  return 0;
}
