#include "ui/grid/grid_item_blocks.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QV_ITEM_BLOCKS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ITEM_BLOCKS_ASAN 1
#endif
#endif

#ifdef QV_ITEM_BLOCKS_ASAN
#include <sanitizer/asan_interface.h>
// Room not handed out and room given back is poisoned: a read of a freed item is reported as
// with the heap.
#define QV_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define QV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define QV_POISON(p, n) ((void)(p), (void)(n))
#define QV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace grid_item_blocks {
namespace {

// Blocks are aligned to their size: an object's block is its address rounded down, so objects
// carry no word naming it, and an item of a cache line's size fills one line. The objects start
// one line into the block.
constexpr std::size_t kBlockBytes = 16384;
constexpr std::size_t kWord = sizeof(void*);
constexpr std::size_t kLine = 64;

struct TBlock {
  // Objects handed out and not given back.
  std::size_t live;
  // The block still takes new objects (it is its thread's current block).
  bool open;
};

constexpr std::size_t kFirst = (sizeof(TBlock) + kLine - 1) / kLine * kLine;

// An object's room.
constexpr std::size_t SlotSize(std::size_t Size) { return (Size + kWord - 1) / kWord * kWord + (Size == 0 ? kWord : 0); }

TBlock* BlockOf(void* Object) {
  return reinterpret_cast<TBlock*>(reinterpret_cast<std::uintptr_t>(Object) & ~std::uintptr_t(kBlockBytes - 1));
}

void FreeBlock(TBlock* Block) {
  QV_UNPOISON(Block, kBlockBytes);
  std::free(Block);
}

// The thread's current block and the next free byte in it. Plain data: usable while the
// thread's other objects are destroyed.
struct TCursor {
  TBlock* block;
  std::size_t next;
};
thread_local TCursor cursor{nullptr, 0};

// A block that takes no new objects: freed now when empty, else with its last object.
void Close(TBlock* Block) {
  Block->open = false;
  if (Block->live == 0) FreeBlock(Block);
}

// Closes the thread's current block when the thread ends.
struct TCursorCloser {
  ~TCursorCloser() {
    TBlock* block = cursor.block;
    cursor = {nullptr, 0};
    if (block) Close(block);
  }
};

TBlock* NewBlock() {
  void* p = std::aligned_alloc(kBlockBytes, kBlockBytes);
  if (!p) throw std::bad_alloc();
  auto* block = new (p) TBlock{0, true};
  QV_POISON(reinterpret_cast<char*>(p) + kFirst, kBlockBytes - kFirst);
  return block;
}

}  // namespace

void* Allocate(std::size_t Size) {
  if (Size > MaxSize) return ::operator new(Size);
  const std::size_t size = SlotSize(Size);
  thread_local TCursorCloser closer;
  (void)closer;
  if (!cursor.block || cursor.next + size > kBlockBytes) {
    TBlock* fresh = NewBlock();
    if (cursor.block) Close(cursor.block);
    cursor = {fresh, kFirst};
  }
  char* object = reinterpret_cast<char*>(cursor.block) + cursor.next;
  cursor.next += size;
  ++cursor.block->live;
  QV_UNPOISON(object, size);
  return object;
}

void Release(void* Object, std::size_t Size) noexcept {
  if (!Object) return;
  if (Size > MaxSize) {
    ::operator delete(Object);
    return;
  }
  TBlock* block = BlockOf(Object);
  QV_POISON(Object, SlotSize(Size));
  if (--block->live != 0) return;
  if (block == cursor.block) {
    // The current block is empty again: it takes new objects from its start.
    cursor.next = kFirst;
    return;
  }
  if (!block->open) FreeBlock(block);
}

}  // namespace grid_item_blocks
