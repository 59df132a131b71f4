/*
 * Answers version queries from a small built-in table, matching the bare file name without regard
 * to case; the file itself is not opened.
 */
#include "platform/os/file_version.h"

#include "platform/base/sysutils.h"

namespace {

// Each half packs two 16-bit numbers: 6.10 is (6 << 16) | 10 = 0x0006000A in ms.
struct Known {
  const char* name;
  std::uint32_t ms, ls;
};

// The common-controls library of a current system with visual styles (6.10).
constexpr Known kKnown[] = {
    {"COMCTL32.DLL", (6u << 16) | 10u, (19041u << 16) | 1u},
};

}  // namespace

bool GetFixedFileVersion(std::string_view FileName, TFixedFileVersion& Version) {
  std::string_view base = FileName;
  const std::size_t slash = base.find_last_of("\\/");
  if (slash != std::string_view::npos) base.remove_prefix(slash + 1);
  for (const auto& k : kKnown)
    if (AnsiSameText(base, k.name)) {
      Version.Signature = kFixedFileInfoSignature;
      Version.FileVersionMS = k.ms;
      Version.FileVersionLS = k.ls;
      return true;
    }
  return false;
}
