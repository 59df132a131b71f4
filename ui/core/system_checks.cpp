/*
 * Reads the system version and a file's version data, and combines them to decide whether themed
 * drawing applies.
 */
#include "ui/core/system_checks.h"

#include "platform/gui/qt/visual_styles.h"
#include "platform/os/file_version.h"
#include "platform/os/system_version.h"

bool IsWindowsXPOrLater() {
  const TSystemVersion v = GetSystemVersion();
  return v.Major > 5 || (v.Major == 5 && v.Minor > 0);
}

bool AreVisualStylesActive() {
  // Version 6.0 arrives as 0x00060000 and shifts down to 6; the -1 for missing version data stays
  // negative and fails the test.
  return IsWindowsXPOrLater() && IsThemeActive() && (GetFileVersionMS("COMCTL32.DLL") >> 16) > 5;
}

int GetFileVersionMS(std::string_view FileName) {
  TFixedFileVersion v;
  if (!GetFixedFileVersion(FileName, v) || v.Signature != kFixedFileInfoSignature) return -1;
  return static_cast<int>(v.FileVersionMS);
}
