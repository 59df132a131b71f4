// Splits a fuzz input into datagrams at 0xFF bytes (a byte no UTF-8 text holds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

inline std::vector<std::string_view> SplitDatagrams(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> parts;
  const char* text = reinterpret_cast<const char*>(data);
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == 0xFF) {
      parts.emplace_back(text + begin, i - begin);
      begin = i + 1;
    }
  }
  return parts;
}
