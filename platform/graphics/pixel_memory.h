// Memory for large pictures. A picture's rows are written and read from end to end many times a
// second (decoded, then copied into a window), and with small pages every 4 KiB of them costs an
// address translation, which under a virtual machine's nested page tables is dearer still: blocks
// of a large page (2 MiB) and more are therefore aligned to large pages and advised to be backed
// by them. Smaller blocks come from the ordinary heap.
#pragma once

#include <cstddef>

#include "platform/base/uncleared_allocator.h"

// Bytes of memory; never null (throws std::bad_alloc). Freed with FreePixelMemory and the same
// count.
void* AllocatePixelMemory(std::size_t Bytes);
void FreePixelMemory(void* Memory, std::size_t Bytes) noexcept;
// The same, but a block of a large page and more goes back to the system at once rather than being
// kept for the next block of its size: for blocks that come seldom and stay long (a photo's
// stream), where keeping one would only add to the memory held.
void ReturnPixelMemory(void* Memory, std::size_t Bytes) noexcept;
// Advises that the whole large pages inside the Bytes at Memory (memory allocated elsewhere, such
// as a window's backing store) be backed by large pages, and asks for them at once where the
// system can. Only a hint: nothing changes for the caller when the system declines.
void AdviseLargePages(void* Memory, std::size_t Bytes) noexcept;

// A vector allocator on that memory that, like TUnclearedAllocator, leaves what a vector grows by
// uncleared. Free says how a block goes back: FreePixelMemory, or ReturnPixelMemory for blocks
// given back at once (TReturnedPixelAllocator).
template <class T, void (*Free)(void*, std::size_t) noexcept = FreePixelMemory>
struct TPixelAllocator : TUnclearedAllocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = TPixelAllocator<U, Free>;
  };
  TPixelAllocator() = default;
  template <class U>
  TPixelAllocator(const TPixelAllocator<U, Free>&) noexcept {}
  T* allocate(std::size_t Count) { return static_cast<T*>(AllocatePixelMemory(Count * sizeof(T))); }
  void deallocate(T* Memory, std::size_t Count) noexcept { Free(Memory, Count * sizeof(T)); }
  template <class U>
  bool operator==(const TPixelAllocator<U, Free>&) const noexcept {
    return true;
  }
};

// The same memory given back at once when freed (ReturnPixelMemory).
template <class T>
using TReturnedPixelAllocator = TPixelAllocator<T, ReturnPixelMemory>;
