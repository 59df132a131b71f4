/*
 * Asks the operating system for the user, host, release and locale names and turns the answers
 * into Windows-1252 text, with an empty text or a fixed word when a query gives nothing.
 */
#include "platform/os/system_names.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/base/textconv.h"

std::string GetLogonUserName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // The account of the effective user comes first; USER is read when there is no entry or its name
  // is empty. The name lies in buffer, so it is converted before buffer goes.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && *found->pw_name != '\0')
    return Utf8ToCp1252(found->pw_name);
  const char* user = std::getenv("USER");
  return user != nullptr ? Utf8ToCp1252(user) : std::string();
}

std::string GetLocalComputerName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The array starts zeroed and its last byte is not offered to the call, so a name cut to fit
  // still ends in a zero.
  if (::gethostname(name, sizeof(name) - 1) != 0) return {};
  return Utf8ToCp1252(name);
}

std::string GetOSVersionText() {
  utsname names{};
  if (::uname(&names) != 0) return "Unknown";
  return Utf8ToCp1252(std::string(names.sysname) + " " + names.release);
}

std::string GetUserLocaleName() {
  for (const char* name : {"LC_ALL", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return Utf8ToCp1252(value);
  }
  return "C";
}
