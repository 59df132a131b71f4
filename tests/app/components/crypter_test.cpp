// The settings crypter and the hex/token routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "app/components/crypter.h"
#include "app/components/hex_bin.h"

namespace {

using namespace std::string_literals;

// Runs one action on a fresh TCrypter, so no key or data carries over between calls. The data text
// comes back even when Execute refuses, which lets callers check that refused input is left as it
// was; the verdict itself goes to ok.
std::string Crypt(TCrypter::TAction action, std::string key, std::string data, std::uint8_t key_type = 1,
                bool* ok = nullptr) {
  TCrypter crypter;
  crypter.SetAction(action);
  crypter.SetKeyType(key_type);
  crypter.SetKeyStr(std::move(key));
  crypter.SetDataStr(std::move(data));
  bool result = crypter.Execute();
  if (ok) *ok = result;
  return crypter.DataStr();
}

std::string Hex(const std::string& bytes) { return THexBin::BytesToHexText(bytes); }

TEST(Crypter, TableIsAPermutationAndGivesTheDefaultKey) {
  const auto& table = TCrypter::PermutationTable();
  std::array<int, 256> seen{};
  // Counts how often each byte value occurs. With 256 entries, a count of exactly one everywhere
  // means that none is missing and none is doubled.
  for (auto value : table) ++seen[value];
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
  EXPECT_EQ(TCrypter::DefaultKey(), std::string(table.begin(), table.begin() + 15));
}

// Computed once and frozen: stored settings and the peers of the byte-frame link depend on
// these exact bytes.
TEST(Crypter, KnownCipherTexts) {
  EXPECT_EQ(Hex(Crypt(TCrypter::crEncrypt, "%Kpal&73204!", "pinvakedro")), "40 3B 1E 17 03 42 45 58 53 59");
  EXPECT_EQ(Hex(Crypt(TCrypter::crEncrypt, "K", "Quorvel Server")),
            "24 39 39 2E 6B 18 2E 3D 2E 3D 39 3E 27 1A");
  // One byte: the transposition leaves it, the XOR takes the first key byte.
  EXPECT_EQ(Crypt(TCrypter::crEncrypt, "\x0F\x55"s, "\xA0"s), "\xAF"s);
}

TEST(Crypter, RoundTripsEveryLengthWithRandomKeys) {
  // The fixed seed gives the same keys and texts on each run, so a failing length can be
  // reproduced.
  std::mt19937 random(2024);
  for (std::size_t n = 1; n <= 255; ++n) {
    std::string key, plain;
    // The length lies between 1 and 255. Zero is kept out because an empty key is replaced by a
    // random or default one, and the second Crypt call would not know the random one.
    std::size_t key_length = 1 + random() % 255;
    for (std::size_t i = 0; i < key_length; ++i) key.push_back(static_cast<char>(random()));
    for (std::size_t i = 0; i < n; ++i) plain.push_back(static_cast<char>(random()));
    std::string cipher = Crypt(TCrypter::crEncrypt, key, plain);
    ASSERT_EQ(cipher.size(), n);
    // A very short text can by chance encrypt to itself, so a difference is only demanded from
    // nine bytes on.
    if (n > 8) {
      EXPECT_NE(cipher, plain);
    }
    ASSERT_EQ(Crypt(TCrypter::crDecrypt, key, cipher), plain) << "length " << n;
  }
}

// Calls Scramble and Unscramble directly, without Execute. The plain bytes ascend from 0, so
// sorting the scrambled text must give the plain text back if bytes were only moved and none was
// changed, lost or doubled.
TEST(Crypter, TranspositionMovesEveryByte) {
  std::string plain;
  for (int i = 0; i < 255; ++i) plain.push_back(static_cast<char>(i));
  std::string previous;
  for (int first : {0, 1, 77, 254, 255}) {
    for (std::size_t n : {std::size_t{2}, std::size_t{17}, std::size_t{255}}) {
      TCrypter crypter;
      crypter.SetKeyStr(std::string(1, static_cast<char>(first)) + "rest of key");
      crypter.SetDataStr(plain.substr(0, n));
      crypter.Scramble();
      std::string moved = crypter.DataStr();
      std::string sorted = moved;
      // Plain char may be signed, which would sort the bytes from 128 up before 0 and break the
      // comparison with the ascending plain text.
      std::sort(sorted.begin(), sorted.end(),
                [](char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); });
      EXPECT_EQ(sorted, plain.substr(0, n)) << first << " " << n;
      // Only the full length is compared between keys, because two bytes have just two possible
      // orders and would often coincide. For the first key previous is still empty, so the
      // comparison starts to count with the second.
      if (n == 255) {
        EXPECT_NE(moved, previous) << "the start in the table follows the key's first byte";
        previous = moved;
      }
      crypter.Unscramble();
      EXPECT_EQ(crypter.DataStr(), plain.substr(0, n));
    }
  }
}

TEST(Crypter, RefusesKeysAndDataOf256Bytes) {
  // Starts as true, so the first EXPECT_FALSE proves that the call reported the refusal.
  bool ok = true;
  std::string data(256, 'x');
  EXPECT_EQ(Crypt(TCrypter::crEncrypt, "key", data, 1, &ok), data);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Crypt(TCrypter::crDecrypt, "key", data, 1, &ok), data);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Crypt(TCrypter::crEncrypt, std::string(256, 'k'), "data", 1, &ok), "data");
  EXPECT_FALSE(ok);
  // 255 bytes is the longest key and the longest data accepted; both limits are tried in one call.
  std::string longest(255, 'x');
  EXPECT_NE(Crypt(TCrypter::crEncrypt, std::string(255, 'k'), longest, 1, &ok), longest);
  EXPECT_TRUE(ok);
}

TEST(Crypter, EmptyKeys) {
  // Encrypting with an empty key makes up a random 15-byte key and leaves it in KeyStr.
  TCrypter crypter;
  crypter.SetAction(TCrypter::crEncrypt);
  crypter.SetDataStr("Kamera-Passwort");
  ASSERT_TRUE(crypter.Execute());
  // The made-up key must be fetched from the same object, since nothing else could decrypt the
  // text later. The byte 255 never occurs in such a key.
  std::string key = crypter.KeyStr();
  ASSERT_EQ(key.size(), 15u);
  for (char c : key) EXPECT_NE(static_cast<unsigned char>(c), 255);
  EXPECT_EQ(Crypt(TCrypter::crDecrypt, key, crypter.DataStr()), "Kamera-Passwort");

  // Decrypting with an empty key uses the default key.
  std::string cipher = Crypt(TCrypter::crEncrypt, TCrypter::DefaultKey(), "frame");
  TCrypter decrypter;
  decrypter.SetAction(TCrypter::crDecrypt);
  decrypter.SetDataStr(cipher);
  ASSERT_TRUE(decrypter.Execute());
  EXPECT_EQ(decrypter.DataStr(), "frame");
  // The default key is also written back to KeyStr, so a caller can see which key was used.
  EXPECT_EQ(decrypter.KeyStr(), TCrypter::DefaultKey());

  // Empty data: true, nothing to do, the key is still filled in.
  TCrypter empty;
  empty.SetAction(TCrypter::crEncrypt);
  EXPECT_TRUE(empty.Execute());
  EXPECT_EQ(empty.DataStr(), "");
  EXPECT_EQ(empty.KeyStr().size(), 15u);
}

TEST(Crypter, KeyTypeCountsOnlyItsLowSevenBits) {
  // The type is masked with 0x7F: 129 becomes 1 and transforms, 128 becomes 0, which succeeds but
  // leaves the data alone, and 130 becomes 2, which is refused. 255 becomes 127 and is refused
  // too.
  const std::pair<std::uint8_t, bool> cases[] = {{0, true}, {128, true}, {1, true}, {129, true},
                                                 {2, false}, {130, false}, {255, false}};
  std::string transformed = Crypt(TCrypter::crEncrypt, "key", "some data");
  for (auto [key_type, ok_expected] : cases) {
    for (auto action : {TCrypter::crEncrypt, TCrypter::crDecrypt}) {
      bool ok = false;
      std::string input = action == TCrypter::crEncrypt ? "some data" : transformed;
      std::string result = Crypt(action, "key", input, key_type, &ok);
      EXPECT_EQ(ok, ok_expected) << int(key_type);
      bool transforms = (key_type & 0x7F) == 1;
      // Types that do not transform must return the input unchanged, whether Execute succeeded or
      // not.
      EXPECT_EQ(result, transforms ? (action == TCrypter::crEncrypt ? transformed : "some data") : input)
          << int(key_type);
    }
  }
}

// The enciphered camera password may hold any byte (NUL, CR, LF, '='); as hexadecimal text
// it is stored and read back exactly.
TEST(Crypter, CipherTextSurvivesAsHexText) {
  // The s suffix keeps the bytes after an embedded NUL; a plain literal would end the password
  // there.
  const std::string passwords[] = {"pinvakedro", "a\0b\r\n=c"s, "=\n\r"s, std::string(40, '\0')};
  for (const auto& password : passwords) {
    std::string cipher = Crypt(TCrypter::crEncrypt, "%Kpal&73204!", password);
    std::string text = Hex(cipher);
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF "), std::string::npos);
    std::string back;
    ASSERT_TRUE(THexBin::HexTextToBytes(text, back));
    EXPECT_EQ(Crypt(TCrypter::crDecrypt, "%Kpal&73204!", back), password);
  }
  // All 256 byte values, including those that the passwords above may not produce.
  std::string every;
  for (int b = 0; b < 256; ++b) every.push_back(static_cast<char>(b));
  std::string back;
  ASSERT_TRUE(THexBin::HexTextToBytes(Hex(every), back));
  EXPECT_EQ(back, every);
}

TEST(HexBin, BytesToHexText) {
  EXPECT_EQ(Hex(""), "");
  EXPECT_EQ(Hex("\x0A\xFF\x00"s), "0A FF 00");
  EXPECT_EQ(Hex("\x7F"), "7F");
}

TEST(HexBin, HexTextToBytes) {
  // Blanks between pairs and at the ends are optional and lower-case digits count. Empty text is
  // valid and empties the output.
  const std::pair<const char*, std::string> good[] = {
      {"0A FF 00", "\x0A\xFF\x00"s}, {"0aff00", "\x0A\xFF\x00"s}, {"", ""}, {"  7f  ", "\x7F"}};
  for (const auto& [text, bytes] : good) {
    std::string out = "old";
    EXPECT_TRUE(THexBin::HexTextToBytes(text, out)) << text;
    EXPECT_EQ(out, bytes) << text;
  }
  // Each digit needs its partner right beside it, so "0 A" fails although it holds two digits, and
  // a tab does not count as a blank. On failure the output keeps its old value.
  for (const char* text : {"0", "0G", "0A F", "0A-FF", "0 A", "\xC3\xA4", "0A\t"}) {
    std::string out = "old";
    EXPECT_FALSE(THexBin::HexTextToBytes(text, out)) << text;
    EXPECT_EQ(out, "old") << text;
  }
}

// Only blanks and tabs are cut, and only at the ends; line breaks stay.
TEST(HexBin, TrimBlanks) {
  EXPECT_EQ(THexBin::TrimBlanks(" \t ab c\t  "), "ab c");
  EXPECT_EQ(THexBin::TrimBlanks("\r\nx\n"), "\r\nx\n");
  EXPECT_EQ(THexBin::TrimBlanks(" \t "), "");
}

// The token is what stands before the first delimiter, and both token and rest are trimmed: "  ab
// ; cd; " gives "ab" and "cd;". Without a delimiter in the text the whole of it becomes the token
// and the rest is empty. An empty delimiter gives an empty token and leaves the rest untouched,
// blanks included.
TEST(HexBin, NextToken) {
  struct Case {
    std::string delimiter;
    bool upper;
    std::string rest;
    std::string token_after;
    std::string rest_after;
  };
  const Case cases[] = {
      {";", false, "  ab ; cd; ", "ab", "cd;"},
      {";", false, "  no delimiter \t", "no delimiter", ""},
      {";", true, "wetb;Name", "WETB", "Name"},
      {";", true, "\xE4rger;x", "\xE4RGER", "x"},  // only ASCII letters are upper-cased
      {";", false, ";leading", "", "leading"},
      {"CDC;", false, "xCDC;y", "x", "y"},
      {";", false, "", "", ""},
      {"", false, " unchanged ", "", " unchanged "},
  };
  for (const auto& c : cases) {
    std::string token = "old", rest = c.rest;
    THexBin::NextToken(c.delimiter, c.upper, token, rest);
    EXPECT_EQ(token, c.token_after) << c.rest;
    EXPECT_EQ(rest, c.rest_after) << c.rest;
  }

  // Walking a telegram field by field.
  std::string rest = "CDC;SCR;4;;x", token;
  std::vector<std::string> fields;
  // The loop stops on an empty rest, not on an empty token: after "4" the rest is ";x", which
  // gives the empty field and then "x". With an empty delimiter the rest would never shrink.
  while (!rest.empty()) {
    THexBin::NextToken(";", false, token, rest);
    fields.push_back(token);
  }
  EXPECT_EQ(fields, (std::vector<std::string>{"CDC", "SCR", "4", "", "x"}));
}

}  // namespace
