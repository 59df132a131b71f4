// A controller of the byte-frame link as a peer would write it: the envelope and the cipher
// written out once more, sharing only the permutation table with the program.
#pragma once

#include <string>
#include <vector>

#include "app/components/crypter.h"

namespace frame_peer {

// The key's first byte picks the start in
// the shared permutation table, the positions are the entries below the length in table order
// (wrapping after 255); enciphering permutes and then XORs with the repeated key.
inline std::vector<std::size_t> Positions(std::size_t n, unsigned char start) {
  const auto& table = TCrypter::PermutationTable();
  std::vector<std::size_t> positions;
  for (std::size_t index = start; positions.size() < n; index = (index + 1) % 256)
    if (table[index] < n) positions.push_back(table[index]);
  return positions;
}

inline std::string PeerKey(const std::string& key) { return key.empty() ? TCrypter::DefaultKey() : key; }

inline std::string PeerEncode(const std::string& envelope_key, const std::string& plain) {
  const std::string key = PeerKey(envelope_key);
  const auto positions = Positions(plain.size(), static_cast<unsigned char>(key[0]));
  std::string cipher(plain.size(), '\0');
  for (std::size_t j = 0; j < plain.size(); ++j) cipher[j] = static_cast<char>(plain[positions[j]] ^ key[j % key.size()]);
  return std::string(1, static_cast<char>(0xA0 | envelope_key.size())) + envelope_key + cipher;
}

inline std::string PeerDecode(const std::string& datagram) {
  const std::size_t n = static_cast<unsigned char>(datagram[0]) & 0x0F;
  const std::string key = PeerKey(datagram.substr(1, n));
  const std::string cipher = datagram.substr(1 + n);
  const auto positions = Positions(cipher.size(), static_cast<unsigned char>(key[0]));
  std::string plain(cipher.size(), '\0');
  for (std::size_t j = 0; j < cipher.size(); ++j)
    plain[positions[j]] = static_cast<char>(cipher[j] ^ key[j % key.size()]);
  return plain;
}

}  // namespace frame_peer

using frame_peer::PeerDecode;
using frame_peer::PeerEncode;
