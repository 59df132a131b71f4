// Buffers that grow without clearing what they add (TUnclearedAllocator).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/uncleared_allocator.h"

// Received stream bytes on their way from a grab thread into a camera's pipeline.
using TVsByteBuffer = std::vector<std::uint8_t, TUnclearedAllocator<std::uint8_t>>;

// Appends Count bytes at Data to Buffer with block copies, also when it has to grow (a vector
// with this allocator would otherwise move and copy its bytes one by one).
inline void AppendBytesTo(TVsByteBuffer& Buffer, const std::uint8_t* Data, std::size_t Count) {
  if (Count == 0) return;
  const std::size_t size = Buffer.size();
  if (Buffer.capacity() - size < Count) {
    TVsByteBuffer grown;
    grown.reserve(std::max(size + Count, 2 * Buffer.capacity()));
    grown.resize(size);
    if (size > 0) std::memcpy(grown.data(), Buffer.data(), size);
    Buffer.swap(grown);
  }
  Buffer.resize(size + Count);
  std::memcpy(Buffer.data() + size, Data, Count);
}
