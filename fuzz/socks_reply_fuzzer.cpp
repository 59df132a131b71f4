// Arbitrary bytes as the answer of a SOCKS server: the SOCKS 4 and SOCKS 5 reply readers (the
// bind reply in two parts included) take what they need from them and raise for short or broken
// replies, never reading past the end; and the same bytes as a datagram from a UDP relay.
#include "net/core/socks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (int version : {4, 40, 5}) {
    std::size_t position = 0;
    const TNetSocksReader read = [&](TNetBytes& buffer, int count) {
      if (count < 0 || size - position < static_cast<std::size_t>(count))
        throw ENetSocksServerRespondError("Socks server did not respond.");
      buffer.assign(data + position, data + position + count);
      position += static_cast<std::size_t>(count);
    };
    try {
      if (version == 4)
        ReadSocks4Reply(read);
      else if (version == 40)
        ReadSocks4BindReply(read);
      else
        ReadSocks5Reply(read);
    } catch (const ENetException&) {
      // A refused or broken reply.
    }
  }
  TNetSocksDatagram datagram;
  if (ParseSocksDatagram(data, size, datagram) && datagram.Data.size() > size) __builtin_trap();
  return 0;
}
