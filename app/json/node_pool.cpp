#include "app/json/node_pool.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace qjson_pool {

struct Arena;

namespace {

constexpr std::size_t kHeader = 16;  // keeps the node behind it aligned as new would
constexpr std::size_t kBlockBytes = 32 * 1024;
constexpr std::size_t kLargestCut = 2048;  // larger nodes come from the general allocator

struct Header {
  Arena* arena;  // nullptr: from the general allocator
};

struct Block {
  Block* next;
  std::size_t size;
};

}  // namespace

struct Arena {
  std::size_t live = 1;  // the nodes cut from it, and the parse while it runs
  Block* blocks = nullptr;
  char* cut = nullptr;
  char* end = nullptr;
};

namespace {

// Plain data, so it stays usable after the thread's destructors ran.
struct ThreadState {
  Arena* current;
  Block* spare;  // a block of kBlockBytes kept for the next arena
  bool closed;
};
thread_local ThreadState tState;

struct SpareCloser {
  bool armed = false;  // set on first use: registers the destructor for the thread's end
  ~SpareCloser() {
    if (tState.spare != nullptr) ::operator delete(tState.spare);
    tState.spare = nullptr;
    tState.closed = true;
  }
};
thread_local SpareCloser tCloser;

Block* NewBlock(std::size_t size) {
  ThreadState& state = tState;
  Block* block;
  if (size == kBlockBytes && state.spare != nullptr) {
    block = state.spare;
    state.spare = nullptr;
  } else {
    block = static_cast<Block*>(::operator new(size));
  }
  block->size = size;
  return block;
}

void FreeBlocks(Block* block) {
  ThreadState& state = tState;
  while (block != nullptr) {
    Block* next = block->next;
    if (block->size == kBlockBytes && state.spare == nullptr && !state.closed) {
      tCloser.armed = true;
      state.spare = block;
    } else {
      ::operator delete(block);
    }
    block = next;
  }
}

void Unref(Arena* arena) {
  if (--arena->live != 0) return;
  FreeBlocks(arena->blocks);  // the arena itself lives in its first block
}

constexpr std::size_t Round(std::size_t n) { return (n + 15) & ~std::size_t{15}; }

void* Cut(Arena* arena, std::size_t bytes) {
  if (static_cast<std::size_t>(arena->end - arena->cut) < bytes) {
    Block* block = NewBlock(kBlockBytes);
    block->next = arena->blocks;
    arena->blocks = block;
    arena->cut = reinterpret_cast<char*>(block) + Round(sizeof(Block));
    arena->end = reinterpret_cast<char*>(block) + kBlockBytes;
  }
  void* at = arena->cut;
  arena->cut += bytes;
  return at;
}

}  // namespace

void* Allocate(std::size_t size) {
  Arena* arena = tState.current;
  if (arena != nullptr && size <= kLargestCut) {
    char* raw = static_cast<char*>(Cut(arena, kHeader + Round(size)));
    reinterpret_cast<Header*>(raw)->arena = arena;
    ++arena->live;
    return raw + kHeader;
  }
  char* raw = static_cast<char*>(::operator new(kHeader + size));
  reinterpret_cast<Header*>(raw)->arena = nullptr;
  return raw + kHeader;
}

void Release(void* node) noexcept {
  if (node == nullptr) return;
  char* raw = static_cast<char*>(node) - kHeader;
  Arena* arena = reinterpret_cast<Header*>(raw)->arena;
  if (arena == nullptr)
    ::operator delete(raw);
  else
    Unref(arena);
}

ArenaScope::ArenaScope() : outer_(tState.current) {
  Block* block = NewBlock(kBlockBytes);
  block->next = nullptr;
  char* start = reinterpret_cast<char*>(block) + Round(sizeof(Block));
  arena_ = ::new (start) Arena();
  arena_->blocks = block;
  arena_->cut = start + Round(sizeof(Arena));
  arena_->end = reinterpret_cast<char*>(block) + kBlockBytes;
  tState.current = arena_;
}

ArenaScope::~ArenaScope() {
  tState.current = outer_;
  Unref(arena_);
}

}  // namespace qjson_pool
