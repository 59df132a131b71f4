// TCrypterPC1: the PC1 stream cipher (128-bit key) that wraps JSON messages, with the cipher
// text carried as lower-case letters 'a'..'p', two per byte (high nibble first), so that it
// fits into a JSON string. Every call starts afresh from its key; nothing is kept between
// calls. Not for concurrent use of one instance.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/component.h"

class TCrypterPC1 : public TComponent {
public:
  explicit TCrypterPC1(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  // The key that every sender and receiver of the JSON envelope uses.
  static constexpr std::string_view JsonKey = "brovikt.qz";

  // 2n letters for n bytes. Only the first 16 bytes of the key count; a shorter key is
  // padded with zero bytes.
  std::string EncryptToLetters(std::string_view key, std::string_view source);
  // One byte per letter pair; an odd last letter is ignored. A character outside 'a'..'p'
  // is no letter text at all: the result is then empty.
  std::string DecryptFromLetters(std::string_view key, std::string_view letters);

private:
  void Start(std::string_view key);
  void CodeRound();
  std::uint16_t AssembleKey();

  std::uint8_t key_[16] = {};
  std::uint16_t w_[8] = {};
  std::uint16_t a_ = 0, b_ = 0, g_ = 0, d_ = 0, s_ = 0, t_ = 0, m_ = 0, r_ = 0;
  int j_ = 0;
};
