// Reads a fuzz input as a stream of small choices: each byte taken modulo the number of choices,
// 0 once the input is used up.
#pragma once

#include <cstddef>
#include <cstdint>

class Bytes {
public:
  Bytes(const std::uint8_t* Data, std::size_t Size) : data_(Data), size_(Size) {}
  bool More() const { return pos_ < size_; }
  int Next(int Mod) { return Mod <= 0 ? 0 : (pos_ < size_ ? data_[pos_++] : 0) % Mod; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};
