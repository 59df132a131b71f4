// The PC1 cipher with its letter text. The known answers come from the independent
// implementation in tests/tools/pc1.py.
#include <gtest/gtest.h>

#include <string>

#include "app/components/crypter_pc1.h"

namespace {

using namespace std::string_literals;

TEST(CrypterPC1, KnownAnswers) {
  struct Vector {
    std::string key;
    std::string plain;
    std::string letters;
  };
  const Vector vectors[] = {
      {"brovikt.qz", "A", "gm"},
      {"brovikt.qz", "{\"JIDS\":\"TBQ22B65460\",\"SCR\":\"4\",\"SDIJ\":\"TBQ22B65460\"}\0"s,
       "fgoinjehiahicilbejimdcjepcgcdpncfhhdjkbnpinhaopfgfenddbgodkohcjcefjjnnphjfdmcfnpemnmeeblfmkkhp"
       "kghimjncbkgano"},
      {"", "\0\0\0\xFF"s, "gemjcahi"},
      // Only the first 16 key bytes count.
      {"Schl\xFCssel-ist-l\xE4nger-als-16", "Gr\xFC\xDF" "e\r\n", "ccdackcchihola"},
      {"brovikt.qz", "abcdef", "emeobgnoiphe"},
      // One changed byte changes its own cipher byte and, through the key feedback, the
      // ones after it.
      {"brovikt.qz", "abXdef", "emeocnjcdigl"},
  };
  TCrypterPC1 crypter;
  for (const auto& v : vectors) {
    EXPECT_EQ(crypter.EncryptToLetters(v.key, v.plain), v.letters) << v.letters;
    EXPECT_EQ(crypter.DecryptFromLetters(v.key, v.letters), v.plain) << v.letters;
  }
}

TEST(CrypterPC1, EveryByteRoundTripsAsTwoLettersPerByte) {
  std::string plain;
  for (int round = 0; round < 3; ++round)
    for (int b = 0; b < 256; ++b) plain.push_back(static_cast<char>(b));
  TCrypterPC1 crypter;
  std::string letters = crypter.EncryptToLetters(TCrypterPC1::JsonKey, plain);
  ASSERT_EQ(letters.size(), plain.size() * 2);
  for (char c : letters) ASSERT_TRUE(c >= 'a' && c <= 'p') << c;
  EXPECT_EQ(crypter.DecryptFromLetters(TCrypterPC1::JsonKey, letters), plain);
  // The same call again gives the same letters: no state survives a call.
  EXPECT_EQ(crypter.EncryptToLetters(TCrypterPC1::JsonKey, plain), letters);
  // Another key gives other bytes.
  EXPECT_NE(crypter.DecryptFromLetters("brovikt.qZ", letters), plain);
  EXPECT_EQ(crypter.EncryptToLetters("key", ""), "");
}

TEST(CrypterPC1, OddAndForeignLetters) {
  TCrypterPC1 crypter;
  std::string letters = crypter.EncryptToLetters(TCrypterPC1::JsonKey, "hello");
  EXPECT_EQ(crypter.DecryptFromLetters(TCrypterPC1::JsonKey, letters + "p"), "hello");
  EXPECT_EQ(crypter.DecryptFromLetters(TCrypterPC1::JsonKey, "a"), "");
  // Not letter text: nothing comes out of it.
  for (std::string bad : {letters.substr(0, 4) + "aq", letters.substr(0, 4) + "A" + "a", "{}"s, "`a"s})
    EXPECT_EQ(crypter.DecryptFromLetters(TCrypterPC1::JsonKey, bad), "") << bad;
}

}  // namespace
