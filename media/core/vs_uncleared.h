// Buffers that grow without clearing what they add, for callers that write the new room next
// (a socket read, a decoder, a copy): resizing such a vector up to its capacity costs nothing.
// Values are still set where a caller gives one (resize(n, 0), assign, insert).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

template <class T>
struct TVsUnclearedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = TVsUnclearedAllocator<U>;
  };
  TVsUnclearedAllocator() = default;
  template <class U>
  TVsUnclearedAllocator(const TVsUnclearedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* P) noexcept {
    ::new (static_cast<void*>(P)) U;
  }
  template <class U, class... Args>
  void construct(U* P, Args&&... A) {
    ::new (static_cast<void*>(P)) U(std::forward<Args>(A)...);
  }
};

// Received stream bytes on their way from a grab thread into a camera's pipeline.
using TVsByteBuffer = std::vector<std::uint8_t, TVsUnclearedAllocator<std::uint8_t>>;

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
