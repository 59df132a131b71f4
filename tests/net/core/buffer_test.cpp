/*
 * Exercises the byte buffer's observable contract: data enters at the tail, leaves at the head as
 * bytes, strings or integers, and can be searched or peeked at by an index counted from the
 * current head. The tests also fix storage behaviour, since capacity and head offset show when
 * memory grows, is compacted or is released. Refused calls raise library exceptions.
 */
#include <gtest/gtest.h>

#include "net/core/buffer.h"
#include "net/core/exceptions.h"

namespace {

TNetBytes Bytes(const std::string& s) { return TNetBytes(s.begin(), s.end()); }

TEST(Buffer, GrowthAndRelease) {
  int removed = -1;
  TNetBuffer b([&](TNetBuffer*, int n) { removed = n; });
  b.Write(TNetBytes(10, 1));
  EXPECT_EQ(b.Capacity(), 10);
  b.Write(TNetBytes(5, 2));
  // The first write allocates exactly 10; outgrowing it gives the 15 bytes needed plus 2048 spare.
  EXPECT_EQ(b.Capacity(), 10 + 5 + 2048);
  EXPECT_EQ(b.Size(), 15);

  b.Remove(15);
  EXPECT_EQ(removed, 15);
  EXPECT_EQ(b.Size(), 0);
  EXPECT_EQ(b.Capacity(), 0);
}

TEST(Buffer, HeadCompactsAfterGrowthFactor) {
  TNetBuffer b;
  TNetBytes data(5000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  b.Write(data);
  TNetBytes out;
  b.TakeBytes(out, 1000);
  EXPECT_EQ(b.HeadIndex(), 1000);  // no copying yet
  b.TakeBytes(out, 2000);
  EXPECT_EQ(b.Size(), 2000);
  // With 3000 of 5000 bytes taken, the remaining 2000 have moved to the front.
  EXPECT_EQ(b.HeadIndex(), 0);
  EXPECT_LE(b.Capacity(), 2000 + 2048);
  // Test bytes wrap at 256, so position 3000 holds 184.
  EXPECT_EQ(b.Peek(0), static_cast<uint8_t>(3000));
  ASSERT_EQ(out.size(), 3000u);
  EXPECT_EQ(out[2999], static_cast<uint8_t>(2999));
}

TEST(Buffer, PositionOf) {
  TNetBuffer b;
  b.Write(Bytes("ab\r\ncd"));
  const TNetBytes crlf = Bytes("\r\n");
  EXPECT_EQ(b.PositionOf(crlf, 0), 2);
  // Index 3 is the LF, already past the CR, so the pair no longer matches.
  EXPECT_EQ(b.PositionOf(crlf, 3), -1);
  try {
    b.PositionOf(crlf, 6);
    FAIL();
  } catch (const ENetException& e) {
    EXPECT_EQ(e.Message(), "Buffer start position is invalid.");
  }
  EXPECT_THROW(b.PositionOf(TNetBytes(), 0), ENetException);
  TNetBuffer empty;
  // An empty buffer answers -1 before the pattern is checked.
  EXPECT_EQ(empty.PositionOf(TNetBytes(), 0), -1);
}

TEST(Buffer, IntegersAndPeek) {
  TNetBuffer b;
  b.Write(TNetBytes{0, 0, 1, 2, 0x02, 0x01, 0, 0});
  EXPECT_EQ(b.ExtractToUInt32(true), 258u);
  EXPECT_EQ(b.ExtractToUInt32(false), 258u);
  b.Write(TNetBytes{0, 0, 0, 0, 0, 0, 1, 0});
  EXPECT_EQ(b.ExtractToInt64(true), 256);
  EXPECT_THROW(b.Peek(0), ENetException);
  b.Write(TNetBytes{7});
  EXPECT_EQ(b.Peek(0), 7);
  EXPECT_THROW(b.Peek(1), ENetException);
  EXPECT_EQ(b.ExtractToByte(), 7);
}

TEST(Buffer, TakeMoreThanHeldFailsAndLeavesBufferUnchanged) {
  TNetBuffer b;
  b.Write(Bytes("hello"));
  TNetBytes out;
  try {
    b.TakeBytes(out, 10);
    FAIL();
  } catch (const ENetNotEnoughDataInBuffer& e) {
    // Requested count first, then held.
    EXPECT_EQ(e.Message(), "Not enough data in buffer. (10/5)");
  }
  EXPECT_EQ(b.Size(), 5);
  EXPECT_TRUE(out.empty());
}

TEST(Buffer, TakeBytesAppendOrOverwrite) {
  TNetBuffer b;
  b.Write(Bytes("abcdef"));
  TNetBytes dest = Bytes("XYZW");
  b.TakeBytes(dest, 2, false);
  EXPECT_EQ(dest, Bytes("abZW"));
  b.TakeBytes(dest, 2, true);
  EXPECT_EQ(dest, Bytes("abZWcd"));
  EXPECT_EQ(b.TakeString(), "ef");
  EXPECT_EQ(b.TakeString(), "");
}

TEST(Buffer, WriteRangeIsCutToTheArray) {
  TNetBuffer b;
  b.Write(Bytes("0123456789"), 3, 8);
  // Count 3 from offset 8 leaves only two characters.
  EXPECT_EQ(b.TakeString(), "89");
  b.Write(Bytes("abc"), -1, 5);
  EXPECT_EQ(b.Size(), 0);
}

}  // namespace
