#include "platform/graphics/pixel_memory.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
// The advice that collapses pages in use into large ones at once (Linux 6.1 on; the C library's
// header may not name it yet, and older systems refuse it).
constexpr int kAdviceCollapse = 25;

std::size_t RoundedUp(std::size_t Bytes) { return (Bytes + kLargePage - 1) & ~(kLargePage - 1); }

// Blocks freed lately, kept for the next block of their size: a camera frees and asks for a
// frame's memory many times a second, and fresh memory is cleared by the system on its first
// write (8 MiB per 1080p frame). A few blocks and no more than kKeptMost bytes are kept; the
// oldest go first.
constexpr std::size_t kKeptBlocks = 4, kKeptMost = std::size_t{32} << 20;

struct TKeptBlock {
  void* memory;
  std::size_t size;
};

class TKeptBlocks {
public:
  void* Take(std::size_t Size) {
    std::lock_guard<std::mutex> guard(lock_);
    for (std::size_t i = blocks_.size(); i-- > 0;)
      if (blocks_[i].size == Size) {
        void* memory = blocks_[i].memory;
        bytes_ -= Size;
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
        return memory;
      }
    return nullptr;
  }
  void Keep(void* Memory, std::size_t Size) {
    std::vector<TKeptBlock> dropped;
    {
      std::lock_guard<std::mutex> guard(lock_);
      blocks_.push_back({Memory, Size});
      bytes_ += Size;
      while (blocks_.size() > kKeptBlocks || bytes_ > kKeptMost) {
        dropped.push_back(blocks_.front());
        bytes_ -= blocks_.front().size;
        blocks_.erase(blocks_.begin());
      }
    }
    for (const TKeptBlock& b : dropped) munmap(b.memory, b.size);
  }

private:
  std::mutex lock_;
  std::vector<TKeptBlock> blocks_;
  std::size_t bytes_ = 0;
};

TKeptBlocks& KeptBlocks() {
  // Never destroyed: blocks may be freed by other static objects' destructors at exit.
  static auto* kept = new TKeptBlocks;
  return *kept;
}

}  // namespace

void* AllocatePixelMemory(std::size_t Bytes) {
  if (Bytes < kLargePage) return ::operator new(Bytes);
  // Mapped on its own, one large page more than needed, and cut to the aligned part: the memory is
  // fresh, so its first writes fault large pages in.
  const std::size_t size = RoundedUp(Bytes);
  if (void* kept = KeptBlocks().Take(size)) return kept;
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
  KeptBlocks().Keep(Memory, RoundedUp(Bytes));
}

void ReturnPixelMemory(void* Memory, std::size_t Bytes) noexcept {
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
