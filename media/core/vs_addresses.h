// The machine's own IPv4 address and host-name lookups of the camera library. They never
// raise: failures give an empty text (or the unchanged text when the machine's name cannot be
// read) and address 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void LocalIPAddress(std::string& Text);
// The first IPv4 address of the name, bytes in network order; 0 when the lookup fails.
std::uint32_t HostToAddress(std::string_view Name);
// Dotted decimal text of an address held in network order.
std::string AddressToText(std::uint32_t Address);
