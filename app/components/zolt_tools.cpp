/*
 * Asks the operating system for the temporary directory and for an IPv4 address of this machine,
 * each with a fixed fallback when the query yields nothing.
 */
#include "app/components/zolt_tools.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/os/sockets/bsd_sockets.h"

std::string TZOLTTools::GetTempDir() {
  std::error_code ec;
  std::string dir = std::filesystem::temp_directory_path(ec).string();
  if (ec || dir.empty()) dir = "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::string TZOLTTools::GetLocalIP() {
  std::string result = "0.0.0.0";
  // The first call passes no buffer and only gets the count that sizes the vector; interfaces can
  // come or go before the second call, so the loop stops at the smaller number.
  const int count = WsListInterfaceAddresses(nullptr, 0);
  if (count <= 0) return result;
  std::vector<TWsInterfaceAddress> entries(static_cast<std::size_t>(count));
  const int got = WsListInterfaceAddresses(entries.data(), count);
  for (int i = 0; i < got && i < count; ++i) {
    const TWsInterfaceAddress& e = entries[static_cast<std::size_t>(i)];
    if (e.Family != WS_AF_INET || e.Loopback || !e.Up) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", e.Address[0], e.Address[1], e.Address[2], e.Address[3]);
    result = text;
  }
  return result;
}
