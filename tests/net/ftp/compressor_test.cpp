/*
 * Tests the steps that the compressor base class does itself. Gzip members made with zlib go
 * through DecompressGZipStream, which gets past the gzip header and passes the data on to the
 * virtual InflateZLibStream, implemented here with real zlib. The other two overrides only record
 * an argument, which shows how the base converts window bits and checks the level before it
 * delegates.
 */
#include <gtest/gtest.h>

#include "net/ftp/compressor.h"
#include "net/ftp/ftp_rtl.h"

#include <zlib.h>

#include <string>
#include <vector>

namespace {

// A compressor over zlib, enough to drive the base's own steps.
class ZLibCompressor : public TNetZLibCompressorBase {
public:
  int lastWindowBits = 0;
  int lastLevel = -1;

  void InflateZLibStream(TStream& input, TStream& output) override {
    // Reads from the current position, not from the start, so whatever the caller has consumed
    // stays skipped.
    std::vector<std::uint8_t> in(static_cast<size_t>(input.Size() - input.Position()));
    input.ReadBuffer(in.data(), static_cast<std::int64_t>(in.size()));
    z_stream z{};
    // Plain inflateInit expects a zlib header, not a gzip one or bare deflate data, so the base
    // has to supply input in that form.
    inflateInit(&z);
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(in.size());
    std::uint8_t out[4096];
    int rc = Z_OK;
    // A full output buffer can mean that more is pending, so the loop goes on even with no input
    // left. Any code other than Z_OK ends it, after the bytes produced so far have been written.
    do {
      z.next_out = out;
      z.avail_out = sizeof out;
      rc = inflate(&z, Z_NO_FLUSH);
      output.WriteBuffer(out, static_cast<std::int64_t>(sizeof out - z.avail_out));
    } while (rc == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
    inflateEnd(&z);
  }
  void DecompressStream(TStream&, TStream&, int windowBits) override { lastWindowBits = windowBits; }
  void CompressStream(TStream&, TStream&, int level, int, int, int) override { lastLevel = level; }
};

std::vector<std::uint8_t> Gzip(const std::string& data) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out(data.size() + 256);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The same member with an extra field, a file name, a comment and a header check inserted.
std::vector<std::uint8_t> WithOptionalHeaderFields(const std::vector<std::uint8_t>& plain) {
  // Without optional fields the gzip header is ten bytes long, so the deflate data starts at index
  // 10.
  std::vector<std::uint8_t> out(plain.begin(), plain.begin() + 10);
  // The flags announce extra field, name, comment and header check. The fields must follow in
  // exactly that order, whatever the order of the flag values.
  out[3] = 4 | 8 | 16 | 2;
  // The extra field starts with its length, low byte first: 3, 0, then three bytes.
  for (int b : {3, 0, 0x61, 0x62, 0x63}) out.push_back(static_cast<std::uint8_t>(b));
  const std::string name = "clip.mp4", comment = "uploaded";
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
  out.insert(out.end(), comment.begin(), comment.end());
  out.push_back(0);
  // These two bytes are not computed from the header, so the expected success means that the check
  // is stepped over, not verified.
  out.push_back(0x12);
  out.push_back(0x34);
  out.insert(out.end(), plain.begin() + 10, plain.end());
  return out;
}

std::string Decompress(const std::vector<std::uint8_t>& member) {
  TMemoryStream in, out;
  in.WriteBuffer(member.data(), static_cast<std::int64_t>(member.size()));
  // Writing left the position at the end; without the rewind there would be nothing to read.
  in.SetPosition(0);
  ZLibCompressor c;
  c.DecompressGZipStream(in, out);
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

TEST(Compressor, GzipMemberWithOrWithoutOptionalFields) {
  std::string data;
  // This gives 70 + 720 + 3600 = 4390 bytes, more than the 4096-byte buffer, so the inflate loop
  // needs more than one round.
  for (int i = 0; i < 500; ++i) data += "line " + std::to_string(i) + "\n";
  const auto plain = Gzip(data);
  EXPECT_EQ(Decompress(plain), data);
  EXPECT_EQ(Decompress(WithOptionalHeaderFields(plain)), data);
}

TEST(Compressor, WindowBitsAndLevelChecks) {
  ZLibCompressor c;
  TMemoryStream a, b;
  c.DecompressStreamAuto(a, b, 15);
  // 15 + 32 = 47 asks zlib to detect gzip or zlib headers by itself. A negative value means raw
  // deflate, which has no header to detect, so it passes unchanged.
  EXPECT_EQ(c.lastWindowBits, 47);
  c.DecompressStreamAuto(a, b, -15);
  EXPECT_EQ(c.lastWindowBits, -15);
  c.CompressStreamLevel(a, b, 7, 15, 8, 0);
  EXPECT_EQ(c.lastLevel, 7);
  // Levels run from 0 to 9. Even -1, which zlib itself takes as its default level, is refused.
  EXPECT_THROW(c.CompressStreamLevel(a, b, 10, 15, 8, 0), ERangeError);
  EXPECT_THROW(c.CompressStreamLevel(a, b, -1, 15, 8, 0), ERangeError);
  // The base leaves the real work to a concrete compressor.
  TNetZLibCompressorBase base;
  EXPECT_TRUE(base.IsReady());
  EXPECT_THROW(base.DecompressStream(a, b, 15), EAbstractError);
}

}  // namespace
