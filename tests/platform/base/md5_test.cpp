/*
 * Checks the MD5 routines against known digests and then against each other: a 1000-byte text goes
 * through init, uneven updates and final, and must end in the 16 bytes that the one-call form
 * gives.
 */
#include "platform/base/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

TEST(MD5, MatchesTheReferenceVectors) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"}};
  for (const auto& [text, hex] : cases) EXPECT_EQ(MD5Hex(text), hex) << text;
  // 80 characters, so the input runs past one 64-byte MD5 block.
  EXPECT_EQ(MD5Hex("1234567890123456789012345678901234567890123456789012345678901234567890"
                   "1234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
  // Fed in uneven pieces, the digest is the same as in one piece.
  std::string text(1000, 'q');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
  TMD5Context c;
  MD5Init(c);
  // The old step moves p before the next step is worked out: pieces of 1, 4, 13, 40, 24 and 73
  // bytes come first, and the fifth crosses byte 64. min cuts the last piece at the end of the
  // text.
  for (std::size_t p = 0, step = 1; p < text.size(); p += step, step = step * 3 % 97 + 1) {
    MD5Update(c, text.data() + p, std::min(step, text.size() - p));
  }
  std::uint8_t pieces[16], whole[16];
  MD5Final(pieces, c);
  MD5Buffer(text.data(), text.size(), whole);
  EXPECT_EQ(0, std::memcmp(pieces, whole, 16));
}

}  // namespace
