/*
 * Computes MD5 digests, in pieces or in one call. A context holds the running state, the message
 * length in bits as two words, and the bytes of a block not yet full. MD5Init comes first,
 * MD5Update may follow any number of times with pieces of any size, and MD5Final pads, writes the
 * digest and zeroes the context, so the next message needs MD5Init again.
 */
#include "platform/base/md5.h"

#include <cstring>

namespace {

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

std::uint32_t Rotl(std::uint32_t V, int N) { return (V << N) | (V >> (32 - N)); }

// Mixes one 64-byte block into State. The sixteen words are put together byte by byte, low byte
// first, so the result does not depend on the host's byte order.
void Transform(std::uint32_t State[4], const std::uint8_t Block[64]) {
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i) {
    x[i] = std::uint32_t(Block[i * 4]) | (std::uint32_t(Block[i * 4 + 1]) << 8) |
           (std::uint32_t(Block[i * 4 + 2]) << 16) | (std::uint32_t(Block[i * 4 + 3]) << 24);
  }
  std::uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    // Four rounds of sixteen steps, each with its own mixing function and its own order of words.
    // In the second round step 16 takes word 81 & 15 = 1 and step 17 word 86 & 15 = 6.
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) & 15;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) & 15;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) & 15;
    }
    std::uint32_t t = d;
    d = c;
    c = b;
    b = b + Rotl(a + f + kSine[i] + x[g], kShift[i]);
    a = t;
  }
  // Adding to the old state, not replacing it, chains each block to those before it.
  State[0] += a;
  State[1] += b;
  State[2] += c;
  State[3] += d;
  // Written through volatile because a plain memset of a dying local may be dropped by the
  // compiler.
  volatile std::uint8_t* wipe = reinterpret_cast<volatile std::uint8_t*>(x);
  for (std::size_t i = 0; i < sizeof x; ++i) wipe[i] = 0;
}

}  // namespace

void MD5Init(TMD5Context& Context) {
  std::memset(&Context, 0, sizeof Context);
  Context.State[0] = 0x67452301;
  Context.State[1] = 0xefcdab89;
  Context.State[2] = 0x98badcfe;
  Context.State[3] = 0x10325476;
}

void MD5Update(TMD5Context& Context, const void* Data, std::size_t Count) {
  auto* in = static_cast<const std::uint8_t*>(Data);
  std::size_t used = (Context.Count[0] >> 3) & 63;
  std::uint64_t bits = (std::uint64_t(Context.Count[1]) << 32 | Context.Count[0]) +
                       (std::uint64_t(Count) << 3);
  Context.Count[0] = std::uint32_t(bits);
  Context.Count[1] = std::uint32_t(bits >> 32);
  std::size_t i = 0;
  // With used = 60 and Count = 100, 4 bytes complete the buffered block, 64 are hashed straight
  // from the input, and the last 32 start the buffer anew.
  if (used + Count >= 64) {
    i = 64 - used;
    std::memcpy(Context.Buffer + used, in, i);
    Transform(Context.State, Context.Buffer);
    for (; i + 64 <= Count; i += 64) Transform(Context.State, in + i);
    used = 0;
  }
  if (Count > i) std::memcpy(Context.Buffer + used, in + i, Count - i);
}

void MD5Final(std::uint8_t Digest[16], TMD5Context& Context) {
  // Taken before padding, because MD5Update counts the padding bytes as well.
  std::uint8_t length[8];
  for (int i = 0; i < 4; ++i) {
    length[i] = std::uint8_t(Context.Count[0] >> (8 * i));
    length[i + 4] = std::uint8_t(Context.Count[1] >> (8 * i));
  }
  std::size_t used = (Context.Count[0] >> 3) & 63;
  static const std::uint8_t kPad[64] = {0x80};
  // Pads to 56 bytes modulo 64 with at least one byte: used = 55 adds 1, used = 56 adds 64. The 8
  // length bytes then fill the last block exactly.
  MD5Update(Context, kPad, used < 56 ? 56 - used : 120 - used);
  MD5Update(Context, length, 8);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) Digest[i * 4 + j] = std::uint8_t(Context.State[i] >> (8 * j));
  }
  std::memset(&Context, 0, sizeof Context);
}

void MD5Buffer(const void* Data, std::size_t Count, std::uint8_t Digest[16]) {
  TMD5Context context;
  MD5Init(context);
  MD5Update(context, Data, Count);
  MD5Final(Digest, context);
}

std::string MD5Hex(std::string_view Text) {
  std::uint8_t digest[16];
  MD5Buffer(Text.data(), Text.size(), digest);
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (auto b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}
