#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "media/local/vs_ds_grabber.h"

// A media type's stored form is the 72-byte record followed by its format block, and reads back
// to an equal type; a memory block's is its size, then its bytes. Forms of another length are
// refused and leave the object as it was.
TEST(StoredForms, MediaTypesAndMemoryBlocksReadBackWhatTheyStored) {
  for (const std::size_t formatSize : {std::size_t{0}, std::size_t{1}, sizeof(VIDEOINFOHEADER)}) {
    SCOPED_TRACE(formatSize);
    TVsMediaType type;
    type.SetFormatType(FORMAT_VideoInfo);
    type.SampleSize = 0x01020304;
    type.TemporalCompression = true;
    for (std::size_t i = 0; i < formatSize; ++i) type.Format().push_back(static_cast<std::uint8_t>(i * 7 + 1));
    const std::vector<std::uint8_t> stored = type.SaveToBytes();
    ASSERT_EQ(stored.size(), 72 + formatSize);
    EXPECT_EQ(std::vector<std::uint8_t>(stored.begin() + 72, stored.end()), type.Format());
    TVsMediaType back(FORMAT_VideoInfo2);
    ASSERT_TRUE(back.LoadFromBytes(stored));
    EXPECT_TRUE(back.Equal(type));
    std::vector<std::uint8_t> cut(stored.begin(), stored.end() - 1);
    TVsMediaType untouched(FORMAT_VideoInfo2);
    EXPECT_FALSE(untouched.LoadFromBytes(cut));
    EXPECT_EQ(untouched.MajorType, FORMAT_VideoInfo2);

    TVsPersistentMemory memory;
    memory.SetSize(formatSize);
    for (std::size_t i = 0; i < formatSize; ++i) memory.Data()[i] = static_cast<std::uint8_t>(255 - i);
    const std::vector<std::uint8_t> kept = memory.SaveToBytes();
    ASSERT_EQ(kept.size(), 4 + formatSize);
    EXPECT_EQ(kept[0], static_cast<std::uint8_t>(formatSize));
    TVsPersistentMemory read;
    ASSERT_TRUE(read.LoadFromBytes(kept));
    ASSERT_EQ(read.Size(), formatSize);
    EXPECT_TRUE(std::equal(read.Data(), read.Data() + formatSize, memory.Data()));
    EXPECT_FALSE(read.LoadFromBytes({kept.begin(), kept.end() - 1}));
  }
}
