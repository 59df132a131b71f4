/*
 * Turns a range of a stream into a digest or its hex text. HashStream sets the position and clamps
 * the length, then the virtual HashRange does the work: checksums run byte by byte through
 * AddByte, provider hashes run through the callbacks of the shared TNetHashProvider, and classes
 * with a native version use NativeHash unless ProviderReady says yes. HashStreamAsHex hands the
 * digest to HexOfDigest, whose byte order differs between the 32-bit and the longer digests. MD4
 * and SHA-1 keep their block and chaining state in members, so one object serves one hash at a
 * time.
 */
#include "net/ftp/hashes.h"

#include "platform/base/md5.h"

#include <algorithm>
#include <vector>

namespace {

// Gives every operation a target, because calling an empty std::function throws
// std::bad_function_call. With these in place NewContext yields a null context and Finish an empty
// digest, whose hex text is an empty string.
void InstallStubs(TNetHashProvider& p) {
  p.IsFIPSMode = [] { return false; };
  p.SetFIPSMode = [](bool) { return false; };
  p.IsHashingAvailable = [] { return false; };
  p.IsAlgorithmAvailable = [](TNetHashAlgorithm) { return false; };
  p.NewContext = [](TNetHashAlgorithm) { return TNetHashContextPtr(); };
  p.Update = [](const TNetHashContextPtr&, const std::uint8_t*, std::size_t) {};
  p.Finish = [](const TNetHashContextPtr&) { return TNetBytes(); };
  p.IsHMACAvailable = [] { return false; };
  p.IsHMACAlgorithmAvailable = [](TNetHMACAlgorithm) { return false; };
  p.NewHMACContext = [](TNetHMACAlgorithm, const TNetBytes&) { return TNetHashContextPtr(); };
  p.UpdateHMAC = [](const TNetHashContextPtr&, const std::uint8_t*, std::size_t) {};
  p.FinishHMAC = [](const TNetHashContextPtr&) { return TNetBytes(); };
}

const std::array<std::uint32_t, 256>& CRC32Table() {
  // Built once, on first use; C++ makes the initialization of a local static thread-safe. Each
  // entry is the effect of eight single-bit steps on one byte value, low bit first: 128 is shifted
  // down to 1 in seven steps, and the eighth gives t[128] = 0xEDB88320.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

// n must be 1 to 31: with 0 the right shift would be by 32, which is undefined for a 32-bit value.
std::uint32_t Rol(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The bytes 01 02 03 04 give 0x04030201. The casts come before the shifts so that a high p[3] is
// not shifted into the sign bit of an int.
std::uint32_t LittleWord(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t BigWord(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// Reads up to count bytes; the number read.
std::int64_t ReadSome(TStream& stream, std::uint8_t* into, std::int64_t count) {
  std::int64_t done = 0;
  // One Read may deliver less than asked, so it is repeated until the block is full; zero or a
  // negative result ends the loop and leaves a short count.
  while (done < count) {
    const std::int64_t n = stream.Read(into + done, count - done);
    if (n <= 0) break;
    done += n;
  }
  return done;
}

const char HexDigits[] = "0123456789ABCDEF";

}  // namespace

TNetHashProvider& NetHashProvider() {
  static TNetHashProvider provider = [] {
    TNetHashProvider p;
    InstallStubs(p);
    return p;
  }();
  return provider;
}

// Overwrites the operations in place, so references already obtained from NetHashProvider() stay
// valid and see the stubs. No lock is taken, so this must not overlap a hash that is using the
// provider.
void ResetNetHashProvider() { InstallStubs(NetHashProvider()); }

// ---------------------------------------------------------------------------------------------

TNetBytes TNetHash::HashStream(TStream& stream, std::int64_t start, std::int64_t size) {
  if (start >= 0) stream.SetPosition(start);
  // Never more than the stream still holds: a range past the end hashes what is there, and
  // the message-digest length fields then count the bytes actually hashed.
  const std::int64_t rest = std::max<std::int64_t>(0, stream.Size() - stream.Position());
  // With 100 bytes in the stream, start 90 and size 20, rest is 10 and 10 bytes are hashed. A
  // position past the end gives rest 0, which hashes as an empty message.
  return HashRange(stream, size < 0 ? rest : std::min(size, rest));
}

std::string TNetHash::HashStreamAsHex(TStream& stream, std::int64_t start, std::int64_t size) {
  return HexOfDigest(HashStream(stream, start, size));
}

// ---------------------------------------------------------------------------------------------

TNetBytes TNetHash32::HashRange(TStream& stream, std::int64_t size) {
  std::uint32_t value = 0;
  StartValue(value);
  std::uint8_t block[1024];
  while (size > 0) {
    const std::int64_t n = stream.Read(block, std::min<std::int64_t>(size, sizeof block));
    if (n <= 0) break;
    for (std::int64_t i = 0; i < n; ++i) AddByte(value, block[i]);
    size -= n;
  }
  FinishValue(value);
  // Least significant byte first: the CRC-32 of "123456789" is 0xCBF43926, stored as 26 39 F4 CB.
  // HexOfDigest walks backwards to print CBF43926, so the two orders must change together.
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::string TNetHash32::HexOfDigest(const TNetBytes& digest) const {
  std::string s;
  for (size_t i = digest.size(); i > 0; --i) {
    s += HexDigits[digest[i - 1] >> 4];
    s += HexDigits[digest[i - 1] & 15];
  }
  return s;
}

void TNetHashCRC32::AddByte(std::uint32_t& value, std::uint8_t byte) {
  // The low byte of the running value, mixed with the input byte, picks the table entry that
  // replaces eight single-bit steps; the other 24 bits move down.
  value = CRC32Table()[(value ^ byte) & 0xFF] ^ (value >> 8);
}

// ---------------------------------------------------------------------------------------------

bool TNetHashIntF::ProviderReady(TNetHashAlgorithm algorithm) {
  TNetHashProvider& p = NetHashProvider();
  return p.IsHashingAvailable() && p.IsAlgorithmAvailable(algorithm);
}

TNetBytes TNetHashIntF::HashRange(TStream& stream, std::int64_t size) {
  TNetHashProvider& p = NetHashProvider();
  const TNetHashContextPtr context = p.NewContext(Algorithm());
  std::uint8_t block[2048];
  try {
    while (size > 0) {
      const std::int64_t n = stream.Read(block, std::min<std::int64_t>(size, sizeof block));
      if (n <= 0) break;
      p.Update(context, block, static_cast<std::size_t>(n));
      size -= n;
    }
  } catch (...) {
    // A throwing Read or Update still finishes the context, so the provider sees an end for every
    // context it handed out; the partial digest is dropped and the error passed on.
    p.Finish(context);
    throw;
  }
  return p.Finish(context);
}

std::string TNetHashIntF::HexOfDigest(const TNetBytes& digest) const {
  std::string s;
  for (std::uint8_t b : digest) {
    s += HexDigits[b >> 4];
    s += HexDigits[b & 15];
  }
  return s;
}

TNetBytes TNetHashNativeAndIntF::HashRange(TStream& stream, std::int64_t size) {
  // Asked anew for each hash, so a provider installed later is picked up by existing objects.
  if (ProviderReady(Algorithm())) return TNetHashIntF::HashRange(stream, size);
  return NativeHash(stream, size);
}

// ---------------------------------------------------------------------------------------------

TNetBytes TNetHashMessageDigest4::NativeHash(TStream& stream, std::int64_t size) {
  // Chaining state starts afresh on each call, which lets one object hash several streams in turn.
  state_ = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
  const std::int64_t bits = size * 8;
  std::int64_t left = size;
  while (left >= 64) {
    ResetBuffer();
    ReadSome(stream, buffer_.data(), 64);
    TransformBlock();
    left -= 64;
  }
  ResetBuffer();
  std::int64_t used = ReadSome(stream, buffer_.data(), left);
  // Fewer than 64 bytes remain here, so the 0x80 end marker always fits, even for an empty
  // message.
  buffer_[static_cast<size_t>(used++)] = 0x80;
  // The last 8 bytes of the final block hold the length. A tail of 55 bytes makes used 56 and
  // still fits; a tail of 56 makes it 57, so this block is processed and the length goes into a
  // further zeroed one.
  if (used > 56) {
    TransformBlock();
    ResetBuffer();
  }
  // The bit count is stored low byte first: a 3-byte message has 24 bits, so buffer_[56] is 0x18
  // and the other seven bytes are 0.
  for (int i = 0; i < 8; ++i) buffer_[56 + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(bits) >> (8 * i));
  TransformBlock();
  TNetBytes digest;
  for (std::uint32_t w : state_)
    for (int i = 0; i < 4; ++i) digest.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
  return digest;
}

void TNetHashMessageDigest4::TransformBlock() {
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LittleWord(&buffer_[static_cast<size_t>(i * 4)]);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  const auto F = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (~x & z); };
  const auto G = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (x & z) | (y & z); };
  const auto H = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; };
  static const int r1[4] = {3, 7, 11, 19}, r2[4] = {3, 5, 9, 13}, r3[4] = {3, 9, 11, 15};
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t t = Rol(a + F(b, c, d) + x[i], r1[i % 4]);
    // The registers are renamed instead of writing four variants of the step. Each round has 16
    // steps, a multiple of four, so every register is back in its own role when the next round or
    // the final additions begin.
    a = d; d = c; c = b; b = t;
  }
  static const int o2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t t = Rol(a + G(b, c, d) + x[o2[i]] + 0x5A827999u, r2[i % 4]);
    a = d; d = c; c = b; b = t;
  }
  static const int o3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t t = Rol(a + H(b, c, d) + x[o3[i]] + 0x6ED9EBA1u, r3[i % 4]);
    a = d; d = c; c = b; b = t;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

TNetBytes TNetHashMessageDigest5::NativeHash(TStream& stream, std::int64_t size) {
  TMD5Context context;
  MD5Init(context);
  std::vector<std::uint8_t> block(64 * 1024);
  while (size > 0) {
    const std::int64_t want = std::min<std::int64_t>(size, static_cast<std::int64_t>(block.size()));
    // ReadSome fills the block as far as the stream allows, so a short count means that the stream
    // ended or failed; the next pass then reads nothing and leaves the loop.
    const std::int64_t n = ReadSome(stream, block.data(), want);
    if (n <= 0) break;
    MD5Update(context, block.data(), static_cast<std::size_t>(n));
    size -= n;
  }
  TNetBytes digest(16);
  MD5Final(digest.data(), context);
  return digest;
}

// ---------------------------------------------------------------------------------------------

TNetBytes TNetHashSHA1::NativeHash(TStream& stream, std::int64_t size) {
  state_ = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::uint64_t bits = 0;
  std::int64_t left = size;
  while (left >= 64) {
    buffer_.fill(0);
    const std::int64_t n = ReadSome(stream, buffer_.data(), 64);
    TransformBlock();
    bits += static_cast<std::uint64_t>(n) * 8;
    left -= 64;
  }
  buffer_.fill(0);
  std::int64_t used = ReadSome(stream, buffer_.data(), left);
  bits += static_cast<std::uint64_t>(used) * 8;
  buffer_[static_cast<size_t>(used++)] = 0x80;
  if (used > 56) {
    TransformBlock();
    buffer_.fill(0);
  }
  // Unlike MD4, the length is stored high byte first: 24 bits put 0x18 into buffer_[63]. The
  // digest words below are written in the same order.
  for (int i = 0; i < 8; ++i) buffer_[63 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  TransformBlock();
  TNetBytes digest;
  for (std::uint32_t w : state_)
    for (int i = 3; i >= 0; --i) digest.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
  return digest;
}

void TNetHashSHA1::TransformBlock() {
  std::uint32_t w[80];
  for (int i = 0; i < 16; ++i) w[i] = BigWord(&buffer_[static_cast<size_t>(i * 4)]);
  // Stretches the 16 message words to 80; each new word depends only on earlier ones, so the loop
  // must run upwards.
  for (int i = 16; i < 80; ++i) w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
  for (int i = 0; i < 80; ++i) {
    std::uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    // t needs the old values of all five registers, so it is computed before they shift; the moves
    // then run from e up to a so that none is overwritten before it is copied.
    const std::uint32_t t = Rol(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = Rol(b, 30);
    b = a;
    a = t;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
}
