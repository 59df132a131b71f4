// Stands in for the version resources of files (GetFileVersionInfoSize, GetFileVersionInfo and
// VerQueryValue of the fixed file information). Linux files carry no version resource; the
// system libraries that callers ask about answer with the versions of a current system, every
// other file has no version data.
#pragma once

#include <cstdint>
#include <string_view>

struct TFixedFileVersion {
  std::uint32_t Signature = 0;  // 0xFEEF04BD
  std::uint32_t FileVersionMS = 0;
  std::uint32_t FileVersionLS = 0;
};

inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

// False when the file has no version data.
bool GetFixedFileVersion(std::string_view FileName, TFixedFileVersion& Version);
