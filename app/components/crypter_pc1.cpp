/*
 * Turns bytes into letter text and back with a key stream that also depends on the plain text
 * already handled. Both directions call Start once, then for each byte take a 16-bit value from
 * AssembleKey, XOR both its halves into the byte and fold the plain byte into the whole key. They
 * stay in step only while these steps keep the same order on both sides.
 */
#include "app/components/crypter_pc1.h"

#include <algorithm>
#include <cstring>

namespace {

// Widened to 32 unsigned bits first: two 16-bit values would be promoted to int, where 0xFFFF *
// 0xFFFF overflows.
inline std::uint16_t Mul(std::uint16_t x, std::uint16_t y) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(x) * y);
}
inline std::uint16_t Add(std::uint16_t x, std::uint16_t y) {
  return static_cast<std::uint16_t>(x + y);
}

}  // namespace

void TCrypterPC1::Start(std::string_view key) {
  std::memset(key_, 0, sizeof key_);
  std::memcpy(key_, key.data(), std::min<std::size_t>(key.size(), sizeof key_));
  std::memset(w_, 0, sizeof w_);
  s_ = 0;
  m_ = 0;
  j_ = 0;
}

// One mixing step over w[j]; all arithmetic wraps at 16 bits.
void TCrypterPC1::CodeRound() {
  // Worked out, with w, s and m as the old values, the swaps give s = 0x015A * w, m = old s +
  // 0x015A * w + 0x4E35 * (m + j), and w[j] = 0x4E35 * w + 1. The result r is the new w[j] XOR the
  // new m.
  d_ = Add(m_, static_cast<std::uint16_t>(j_));
  a_ = w_[j_];
  g_ = 0x015A;
  b_ = 0x4E35;

  t_ = a_; a_ = s_; s_ = t_;
  t_ = a_; a_ = d_; d_ = t_;
  if (a_ != 0) a_ = Mul(a_, b_);
  t_ = a_; a_ = g_; g_ = t_;
  if (a_ != 0) {
    a_ = Mul(a_, s_);
    g_ = Add(a_, g_);
  }
  t_ = a_; a_ = s_; s_ = t_;
  a_ = Mul(a_, b_);
  d_ = Add(g_, d_);
  a_ = Add(a_, 1);

  m_ = d_;
  w_[j_] = a_;
  r_ = static_cast<std::uint16_t>(a_ ^ d_);
  ++j_;
}

std::uint16_t TCrypterPC1::AssembleKey() {
  // Key bytes are paired high byte first: 0x12 and 0x34 give 0x1234.
  w_[0] = static_cast<std::uint16_t>(key_[0] * 256 + key_[1]);
  CodeRound();
  std::uint16_t k = r_;
  for (int i = 1; i < 8; ++i) {
    // Uses w[i - 1] as the round before has just changed it, so each round must run before the
    // next word is set.
    w_[i] = static_cast<std::uint16_t>(w_[i - 1] ^ (key_[2 * i] * 256 + key_[2 * i + 1]));
    CodeRound();
    k = static_cast<std::uint16_t>(k ^ r_);
  }
  // Only the index goes back, which keeps the next call inside w; s and m carry on from byte to
  // byte.
  j_ = 0;
  return k;
}

std::string TCrypterPC1::EncryptToLetters(std::string_view key, std::string_view source) {
  Start(key);
  std::string letters;
  letters.reserve(source.size() * 2);
  for (char ch : source) {
    auto c = static_cast<std::uint8_t>(ch);
    std::uint16_t k = AssembleKey();
    // Must follow AssembleKey: the receiver knows this byte only after using the same key value.
    for (auto& byte : key_) byte ^= c;
    auto e = static_cast<std::uint8_t>(c ^ (k >> 8) ^ (k & 0xFF));
    // 0x4B becomes "el": 4 steps and 11 steps from 'a'.
    letters.push_back(static_cast<char>('a' + (e >> 4)));
    letters.push_back(static_cast<char>('a' + (e & 0x0F)));
  }
  return letters;
}

std::string TCrypterPC1::DecryptFromLetters(std::string_view key, std::string_view letters) {
  Start(key);
  std::string plain;
  plain.reserve(letters.size() / 2);
  for (std::size_t i = 0; i + 1 < letters.size(); i += 2) {
    int high = letters[i] - 'a';
    int low = letters[i + 1] - 'a';
    // Also drops the bytes already decoded, so a caller never gets a partial text.
    if (high < 0 || high > 15 || low < 0 || low > 15) return {};
    auto e = static_cast<std::uint8_t>(high * 16 + low);
    std::uint16_t k = AssembleKey();
    auto c = static_cast<std::uint8_t>(e ^ (k >> 8) ^ (k & 0xFF));
    for (auto& byte : key_) byte ^= c;
    plain.push_back(static_cast<char>(c));
  }
  return plain;
}
