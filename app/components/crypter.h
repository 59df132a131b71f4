// TCrypter: the settings crypter, used for every byte frame in both directions and for the
// stored camera password. A keyed byte transposition (positions taken from one fixed
// permutation table, starting at the key's first byte) combined with a repeating-key XOR.
// Key and data are byte strings of at most 255 bytes; any byte value may occur in both.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/component.h"

class TCrypter : public TComponent {
public:
  enum TAction { crEncrypt, crDecrypt };

  // Key and data empty; seeds the process's random generator from the clock.
  explicit TCrypter(TComponent* AOwner = nullptr);

  const std::string& KeyStr() const { return key_; }
  void SetKeyStr(std::string key) { key_ = std::move(key); }
  const std::string& DataStr() const { return data_; }
  void SetDataStr(std::string data) { data_ = std::move(data); }
  // The lowest seven bits count: 0 leaves the data as it is, 1 transposes and XORs.
  std::uint8_t KeyType() const { return key_type_; }
  void SetKeyType(std::uint8_t key_type) { key_type_ = key_type; }
  TAction Action() const { return action_; }
  void SetAction(TAction action) { action_ = action; }

  // Encrypts or decrypts DataStr in place by Action. False, with nothing changed, when key
  // or data hold 256 bytes or more, or for an unknown KeyType.
  bool Execute();
  // An empty key is first replaced: by 15 random bytes (0..254) for Encrypt, by the
  // default key for Decrypt.
  bool Encrypt();
  bool Decrypt();

  void Scramble();
  void Unscramble();
  void EncryptXor();
  void DecryptXor() { EncryptXor(); }

  // The one permutation of 0..255 that both ends of the byte-frame link and the stored
  // settings share. Never change it: stored passwords and peers depend on it.
  static const std::array<std::uint8_t, 256>& PermutationTable();
  // The first 15 entries of the table.
  static std::string DefaultKey();
  // Random key bytes, each 0..254, from the process's generator.
  static std::string RandomKey(std::size_t length);

private:
  std::vector<std::size_t> Positions() const;

  std::string key_;
  std::string data_;
  std::uint8_t key_type_ = 1;
  TAction action_ = crDecrypt;
};
