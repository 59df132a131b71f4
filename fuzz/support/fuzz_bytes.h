// The input of a fuzz target read as small choices: a byte at a time taken modulo the number of
// choices (0 once the input is used up), texts of characters from a given alphabet, and the
// report of a broken invariant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

class FuzzBytes {
public:
  FuzzBytes(const std::uint8_t* Data, std::size_t Size) : data_(Data), size_(Size) {}
  bool More() const { return pos_ < size_; }
  int Next(int Mod) { return Mod <= 0 ? 0 : (pos_ < size_ ? data_[pos_++] : 0) % Mod; }
  // The next byte without taking it; -1 once the input is used up.
  int Peek() const { return pos_ < size_ ? data_[pos_] : -1; }
  // Up to MaxLen characters, each one of Alphabet.
  std::string Text(int MaxLen, std::string_view Alphabet) {
    std::string t;
    const int n = Next(MaxLen + 1);
    for (int i = 0; i < n; ++i) t += Alphabet[static_cast<std::size_t>(Next(static_cast<int>(Alphabet.size())))];
    return t;
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

inline void FuzzCheck(bool Ok, const char* What) {
  if (Ok) return;
  std::fprintf(stderr, "broken: %s\n", What);
  std::abort();
}
