#include "platform/graphics/pixel_memory.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
// The advice that collapses pages in use into large ones at once (Linux 6.1 on; the C library's
// header may not name it yet, and older systems refuse it).
constexpr int kAdviceCollapse = 25;

std::size_t RoundedUp(std::size_t Bytes) { return (Bytes + kLargePage - 1) & ~(kLargePage - 1); }

}  // namespace

void* AllocatePixelMemory(std::size_t Bytes) {
  if (Bytes < kLargePage) return ::operator new(Bytes);
  // Mapped on its own, one large page more than needed, and cut to the aligned part: the memory is
  // fresh, so its first writes fault large pages in.
  const std::size_t size = RoundedUp(Bytes);
  void* mapped = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const std::size_t tail = kLargePage - (aligned - start);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
  auto* memory = reinterpret_cast<void*>(aligned);
  madvise(memory, size, MADV_HUGEPAGE);
  return memory;
}

void FreePixelMemory(void* Memory, std::size_t Bytes) noexcept {
  if (Memory == nullptr) return;
  if (Bytes < kLargePage) {
    ::operator delete(Memory);
    return;
  }
  munmap(Memory, RoundedUp(Bytes));
}

void AdviseLargePages(void* Memory, std::size_t Bytes) noexcept {
  const auto start = reinterpret_cast<std::uintptr_t>(Memory);
  const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (start + Bytes) & ~(kLargePage - 1);
  if (Memory == nullptr || end <= first) return;
  void* from = reinterpret_cast<void*>(first);
  if (madvise(from, end - first, MADV_HUGEPAGE) != 0) return;
  // Pages already in use become large ones now rather than whenever the system's background scan
  // comes by.
  madvise(from, end - first, kAdviceCollapse);
}
