/*
 * Checks for a regular file under a Windows-1252 name, converted to UTF-8 for Linux.
 */
#include "platform/os/files.h"

#include "platform/base/textconv.h"

#include <filesystem>
#include <system_error>

bool FileExists(std::string_view FileName) {
  if (FileName.empty()) return false;
  std::error_code ec;
  // With the error code, an unreadable path gives false instead of an exception.
  return std::filesystem::is_regular_file(std::filesystem::path(Cp1252ToUtf8(FileName)), ec);
}
