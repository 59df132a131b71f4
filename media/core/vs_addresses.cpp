/*
 * Converts between host names, IPv4 addresses and dotted text through the socket function table;
 * LocalIPAddress chains the other two, looking up the machine's own name and printing the address
 * found.
 */
#include "media/core/vs_addresses.h"

#include <cstring>

#include "media/core/vs_winsock.h"

std::string AddressToText(std::uint32_t Address) {
  auto* b = reinterpret_cast<const unsigned char*>(&Address);
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
         std::to_string(b[3]);
}

std::uint32_t HostToAddress(std::string_view Name) {
  const TVsWinsock* ws = VsWinsock();
  if (ws == nullptr) return 0;
  std::string name(Name);
  TWsHostEnt* entry = ws->gethostbyname(name.c_str());
  if (entry == nullptr || entry->h_addrtype != WS_AF_INET || entry->h_length != 4 ||
      entry->h_addr_list == nullptr || entry->h_addr_list[0] == nullptr) {
    return 0;
  }
  std::uint32_t address = 0;
  std::memcpy(&address, entry->h_addr_list[0], 4);
  return address;
}

void LocalIPAddress(std::string& Text) {
  const TVsWinsock* ws = VsWinsock();
  if (ws == nullptr) return;
  char name[128] = {};
  if (ws->gethostname(name, sizeof name) != 0) return;
  std::uint32_t address = HostToAddress(name);
  Text = address == 0 ? std::string() : AddressToText(address);
}
