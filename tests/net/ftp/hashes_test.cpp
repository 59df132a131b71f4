/*
 * Runs the FTP hash classes over in-memory streams and compares their digests with known values.
 * HexOf fills a stream and hashes a range of it in one call, while the range test drives a single
 * hash object by hand to control the stream position. The last two tests deal with
 * NetHashProvider(), a process-wide table of callbacks that can take over an algorithm. A test
 * that changes this table has to reset it before it ends.
 */
#include <gtest/gtest.h>

#include "net/ftp/hashes.h"

#include <string>

namespace {

// Writing leaves the position behind the text, so it is set back to 0 for reads that start at the
// current position.
void Fill(TMemoryStream& s, const std::string& text) {
  s.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  s.SetPosition(0);
}

// By default the whole stream is hashed: start 0, and size -1 for everything up to the end.
template <class H>
std::string HexOf(const std::string& text, std::int64_t start = 0, std::int64_t size = -1) {
  TMemoryStream s;
  Fill(s, text);
  H hash;
  return hash.HashStreamAsHex(s, start, size);
}

// Published check values; the 55/56/64-byte messages cross the padding boundaries.
TEST(Hashes, KnownDigests) {
  struct Case {
    std::string message, crc32, md5, sha1;
  };
  // MD5 and SHA-1 append one marker byte and an 8-byte length: 55 + 1 + 8 = 64 just fills a block,
  // 56 spills into a second one, and 64 needs a further block of padding alone.
  const Case cases[] = {
      {"", "00000000", "D41D8CD98F00B204E9800998ECF8427E", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
      {"123456789", "CBF43926", "25F9E794323B453885F5181F1B624D0B", "F7C3BC1D808E04732ADF679965CCC34CA7AE3441"},
      {"abc", "352441C2", "900150983CD24FB0D6963F7D28E17F72", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {std::string(55, 'a'), "AADFE34E", "EF1772B6DFF9A122358552954AD0DF65",
       "C1C8BBDC22796E28C0E15163D20899B65621D65A"},
      {std::string(56, 'a'), "79790D37", "3B0C8AC703F828B04C6C197006D17218",
       "C2DB330F6083854C99D4B5BFB6E8F29F201BE699"},
      {std::string(64, 'a'), "89B46555", "014842D480B571495A4A0363793F7367",
       "0098BA824B5C16427BD7A1122A5A442A25EC644D"},
      {std::string(1000, 'x'), "3B41C9E6", "398533D48111E9F664B1F64CB10C4B63",
       "C3EFA690FA3FDD2E2526853EED670538EA127638"},
  };
  for (const auto& c : cases) {
    // The rows have no names, but their lengths all differ, so the printed size identifies the
    // failing one.
    EXPECT_EQ(HexOf<TNetHashCRC32>(c.message), c.crc32) << c.message.size();
    EXPECT_EQ(HexOf<TNetHashMessageDigest5>(c.message), c.md5) << c.message.size();
    EXPECT_EQ(HexOf<TNetHashSHA1>(c.message), c.sha1) << c.message.size();
  }
}

TEST(Hashes, MD4OfTheReferenceMessages) {
  EXPECT_EQ(HexOf<TNetHashMessageDigest4>(""), "31D6CFE0D16AE931B73C59D7E0C089C0");
  EXPECT_EQ(HexOf<TNetHashMessageDigest4>("abc"), "A448017AAF21D8525FC10AE87AA6729D");
  EXPECT_EQ(HexOf<TNetHashMessageDigest4>(
                "12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "E33B4DDC9C38F2199C3E7B164FCC0536");
}

TEST(Hashes, RangesOfTheStream) {
  const std::string text = "xx123456789yy";
  // Start and size pick the range.
  EXPECT_EQ(HexOf<TNetHashCRC32>(text, 2, 9), "CBF43926");
  // Size 0 is an empty range, unlike -1, so the result is the checksum of no bytes.
  EXPECT_EQ(HexOf<TNetHashCRC32>(text, 2, 0), "00000000");
  // A size beyond the end hashes only the rest, with the digest of the bytes actually hashed.
  EXPECT_EQ(HexOf<TNetHashMessageDigest5>("xx123456789", 2, 1000), "25F9E794323B453885F5181F1B624D0B");
  EXPECT_EQ(HexOf<TNetHashSHA1>("xx123456789", 2, 1000), "F7C3BC1D808E04732ADF679965CCC34CA7AE3441");
  // A negative start hashes from the current position.
  TMemoryStream s;
  Fill(s, "xx123456789");
  s.SetPosition(2);
  TNetHashCRC32 crc;
  EXPECT_EQ(crc.HashStreamAsHex(s, -1, -1), "CBF43926");
  // The CRC digest bytes are least significant first.
  s.SetPosition(2);
  // Hashing moved the stream on, hence the second SetPosition(2). The text form CBF43926 reads
  // these four bytes in reverse order.
  EXPECT_EQ(crc.HashStream(s), (TNetBytes{0x26, 0x39, 0xF4, 0xCB}));
}

TEST(Hashes, ProviderOnlyAlgorithmsAreUnavailable) {
  EXPECT_TRUE(TNetHashCRC32::ClassCanHash());
  EXPECT_TRUE(TNetHashMessageDigest5::ClassCanHash());
  EXPECT_TRUE(TNetHashSHA1::ClassCanHash());
  EXPECT_FALSE(TNetHashSHA256::ClassCanHash());
  EXPECT_FALSE(TNetHashSHA512::ClassCanHash());
  EXPECT_FALSE(NetHashProvider().IsFIPSMode());
  // Hashing with them anyway gives an empty digest.
  EXPECT_EQ(HexOf<TNetHashSHA256>("abc"), "");
}

TEST(Hashes, ProviderIsUsedWhenItReportsTheAlgorithm) {
  struct Ctx : TNetHashContext {
    size_t bytes = 0;
  };
  TNetHashProvider& p = NetHashProvider();
  p.IsHashingAvailable = [] { return true; };
  p.IsAlgorithmAvailable = [](TNetHashAlgorithm a) { return a == TNetHashAlgorithm::MD5; };
  p.NewContext = [](TNetHashAlgorithm) { return std::make_shared<Ctx>(); };
  p.Update = [](const TNetHashContextPtr& c, const std::uint8_t*, std::size_t n) {
    static_cast<Ctx&>(*c).bytes += n;
  };
  p.Finish = [](const TNetHashContextPtr& c) { return TNetBytes{static_cast<std::uint8_t>(static_cast<Ctx&>(*c).bytes)}; };
  // Three bytes went through Update, so "03" can only come from the callbacks.
  EXPECT_EQ(HexOf<TNetHashMessageDigest5>("abc"), "03");
  // SHA-1 stays native because the provider does not report it.
  EXPECT_EQ(HexOf<TNetHashSHA1>("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  // The callbacks would otherwise stay in place for later tests in the same process; after the
  // reset MD5 is computed natively again.
  ResetNetHashProvider();
  EXPECT_EQ(HexOf<TNetHashMessageDigest5>("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

}  // namespace
