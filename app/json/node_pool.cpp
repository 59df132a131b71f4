/*
 * Hands out node memory from 32 KiB blocks chained to a counted arena, and from the general
 * allocator outside a scope or for large requests. ArenaScope opens an arena and points the
 * thread's cursor into it; Allocate cuts from there, and AllocateElsewhere adds a block when the
 * current one is full. Release reads the header in front of the node and drops one count, and the
 * last drop frees the chain.
 */
#include "app/json/node_pool.h"

#include <cstdint>
#include <new>

namespace qjson_pool {

struct Block {
  Block* next;
};

thread_local constinit ArenaCursor tArenaCursor = {nullptr, nullptr, nullptr};

namespace {

constexpr std::size_t kBlockBytes = 32 * 1024;

constexpr std::size_t Round(std::size_t n) { return (n + 15) & ~std::size_t{15}; }

// Plain data, so it stays usable after the thread's destructors ran.
struct SpareBlock {
  Block* block;
  bool closed;
};
thread_local constinit SpareBlock tSpare = {nullptr, false};

struct SpareCloser {
  bool armed = false;  // set on first use: registers the destructor for the thread's end
  ~SpareCloser() {
    if (tSpare.block != nullptr) ::operator delete(tSpare.block);
    tSpare.block = nullptr;
    tSpare.closed = true;
  }
};
thread_local SpareCloser tCloser;

Block* NewBlock() {
  Block* block = tSpare.block;
  if (block != nullptr)
    tSpare.block = nullptr;
  else
    block = static_cast<Block*>(::operator new(kBlockBytes));
  return block;
}

void FreeBlocks(Block* block) {
  while (block != nullptr) {
    Block* next = block->next;
    // Keeps one block per thread for its next arena; once closed is set the thread is ending and
    // blocks go straight back.
    if (tSpare.block == nullptr && !tSpare.closed) {
      tCloser.armed = true;
      tSpare.block = block;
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

// A new block for the current arena; the cursor moves into it.
void Extend(ArenaCursor& cursor) {
  Block* block = NewBlock();
  block->next = cursor.arena->blocks;
  cursor.arena->blocks = block;
  cursor.cut = reinterpret_cast<char*>(block) + Round(sizeof(Block));
  cursor.end = reinterpret_cast<char*>(block) + kBlockBytes;
}

}  // namespace

void* AllocateElsewhere(std::size_t size) {
  ArenaCursor& cursor = tArenaCursor;
  // kLargestCut is far below a block's size, so the repeated Allocate finds room in the new block.
  if (cursor.arena != nullptr && size <= kLargestCut) {
    Extend(cursor);
    return Allocate(size);
  }
  char* raw = static_cast<char*>(::operator new(kHeader + size));
  *reinterpret_cast<Arena**>(raw) = nullptr;
  return raw + kHeader;
}

void Release(void* node) noexcept {
  if (node == nullptr) return;
  char* raw = static_cast<char*>(node) - kHeader;
  Arena* arena = *reinterpret_cast<Arena**>(raw);
  if (arena == nullptr)
    ::operator delete(raw);
  else
    Unref(arena);
}

ArenaScope::ArenaScope() : outer_(tArenaCursor) {
  Block* block = NewBlock();
  block->next = nullptr;
  char* start = reinterpret_cast<char*>(block) + Round(sizeof(Block));
  Arena* arena = ::new (start) Arena();
  arena->blocks = block;
  tArenaCursor = ArenaCursor{arena, start + Round(sizeof(Arena)), reinterpret_cast<char*>(block) + kBlockBytes};
}

ArenaScope::~ArenaScope() {
  Arena* arena = tArenaCursor.arena;
  // Restoring the outer cursor lets scopes nest. The count dropped next is the scope's own; nodes
  // still alive keep the arena.
  tArenaCursor = outer_;
  Unref(arena);
}

}  // namespace qjson_pool
