/*
 * Exercises the stream helpers on memory streams and the sharing rules of the exclusive read
 * stream on a real file. The helpers move data between a stream's current position and a byte
 * array, so the checks within a test build on the position left by the previous call. A count of
 * -1 stands for whatever remains.
 */
#include "net/system/netbase.h"
#include "net/system/routines.h"
#include "platform/base/errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

TNetBytes B(std::initializer_list<int> v) {
  TNetBytes out;
  for (int x : v) out.push_back(static_cast<std::uint8_t>(x));
  return out;
}

}  // namespace

TEST(StreamHelper, ReadIntoBytes) {
  TMemoryStream s;
  s.WriteBuffer("abcdef", 6);
  s.SetPosition(2);

  TNetBytes none;
  EXPECT_EQ(TNetStreamHelperVCL::ReadIntoBytes(&s, none, 0), 0);
  EXPECT_TRUE(none.empty());

  TNetBytes bytes = B({'x'});
  // The arguments are count 2, then offset 1: "cd" goes behind the existing byte, which is kept.
  EXPECT_EQ(TNetStreamHelperVCL::ReadIntoBytes(&s, bytes, 2, 1), 2);  // lengthened to offset + count
  EXPECT_EQ(bytes, B({'x', 'c', 'd'}));

  TNetBytes longer(10, '-');
  // Only "ef" is left. The array is already long enough and is not shortened to the two bytes
  // read.
  EXPECT_EQ(TNetStreamHelperVCL::ReadIntoBytes(&s, longer, -1, 0), 2);  // the rest of the stream
  EXPECT_EQ(longer.size(), 10u);
  EXPECT_EQ(longer[0], 'e');
  EXPECT_EQ(longer[2], '-');

  EXPECT_EQ(TNetStreamHelperVCL::ReadIntoBytes(&s, longer, -1, 0), 0);  // at the end
  EXPECT_EQ(TNetStreamHelperVCL::ReadIntoBytes(&s, longer, 5, 0), 0);   // the stream gives nothing
  EXPECT_THROW(TNetStreamHelperVCL::ReadIntoBytes(nullptr, longer, 1, 0), EAssertionFailed);
}

TEST(StreamHelper, WriteFromBytes) {
  const TNetBytes ten = B({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  struct Case {
    int count, offset, written;
  };
  // The source has ten bytes, so 3 from offset 8 is cut to 2, and -1 from offset 7 writes 3. An
  // offset at or past the end writes nothing and does not fail.
  const Case cases[] = {{3, 8, 2}, {-1, 10, 0}, {-1, 12, 0}, {-1, 7, 3}, {0, 2, 0}, {4, 0, 4}};
  for (const auto& c : cases) {
    TMemoryStream s;
    EXPECT_EQ(TNetStreamHelperVCL::WriteFromBytes(&s, ten, c.count, c.offset), c.written);
    EXPECT_EQ(s.Size(), c.written);
  }
  TMemoryStream s;
  EXPECT_EQ(TNetStreamHelperVCL::WriteFromBytes(&s, TNetBytes(), -1, 0), 0);
  EXPECT_EQ(TNetStreamHelperVCL::SeekStream(&s, 0, TSeekOrigin::soEnd), 0);
}

TEST(StreamHelper, TextToStreamAndBack) {
  TMemoryStream s;
  WriteTextToStream(&s, "x\xE4y", nullptr, EncodingOfKind(EncodingUTF8));
  // Count 1 from index 3, counted from 1, writes just the "c".
  WriteTextToStream(&s, "abc", 1, 3);
  EXPECT_EQ(s.Bytes(), B({'x', 0xC3, 0xA4, 'y', 'c'}));
  // Skips the "x", so four of the five bytes remain to be read.
  s.SetPosition(1);
  TNetBytes bytes;
  EXPECT_EQ(ReadBytesFromStream(&s, bytes), 4);
  EXPECT_EQ(bytes, B({0xC3, 0xA4, 'y', 'c'}));
}

TEST(FileStreams, ReadExclusiveKeepsWritersOut) {
  std::string dir = std::filesystem::temp_directory_path().string();
  std::string name = dir + "/netbase_exclusive_\xE4.txt";  // 8-bit name
  {
    // The inner block closes the new file before the reader opens it.
    TFileStream f(name, fmCreate);
    f.WriteBuffer("hello", 5);
  }
  {
    TNetReadFileExclusiveStream reader(name);
    EXPECT_EQ(reader.Size(), 5);
    TNetReadFileExclusiveStream second(name);  // readers share
    EXPECT_THROW(TFileStream(name, fmOpenWrite | fmShareExclusive), EFOpenError);
    // Creating the file anew would also write to it, so it is refused too, though with the
    // exception for creation.
    EXPECT_THROW(TFileStream(name, fmCreate), EFCreateError);
    char buf[5];
    reader.ReadBuffer(buf, 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
  }
  TFileStream writer(name, fmOpenWrite | fmShareExclusive);  // free again
  // The 8-bit name reaches the disk as UTF-8: E4 in the name given above becomes C3 A4.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "netbase_exclusive_\xC3\xA4.txt"));
  std::filesystem::remove(std::filesystem::path(dir) / "netbase_exclusive_\xC3\xA4.txt");
  EXPECT_THROW(TNetReadFileExclusiveStream(dir + "/no_such_file"), EFOpenError);
}
