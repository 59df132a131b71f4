// The version text of a component: the four numbers packed into a 32-bit value, major highest.
#pragma once

#include <cstdint>
#include <string>

constexpr std::uint32_t PackVersion(unsigned Major, unsigned Minor, unsigned Release, unsigned Build) {
  return (Major << 24) | ((Minor & 0xFF) << 16) | ((Release & 0xFF) << 8) | (Build & 0xFF);
}

// "major.minor.release.build".
std::string VersionText(std::uint32_t Packed);
