// Memory for the nodes of JSON trees. A message of the wall becomes a few hundred small nodes
// that live until the tree is freed; while a parse runs (ArenaScope), the nodes it makes are
// cut one after the other from blocks of a document arena, which goes when its last node was
// freed. The thread keeps an arena block back for its next parse, so parsing a message and
// freeing the one before costs no trip through the general allocator. Every node knows where
// it came from (a header in front of it), so nodes with text stored behind them, and nodes the
// program makes one by one, are freed alike.
//
// A tree may be freed on another thread than the one that parsed it, but the nodes of one
// document are freed one after the other (a tree is never changed by two threads at once).
#pragma once

#include <cstddef>

namespace qjson_pool {

struct Arena {
  std::size_t live = 1;  // the nodes cut from it, and the parse while it runs
  struct Block* blocks = nullptr;
};

// Where the thread's current arena cuts its next node; arena is nullptr outside a parse.
struct ArenaCursor {
  Arena* arena;
  char* cut;
  char* end;
};
extern thread_local constinit ArenaCursor tArenaCursor;

inline constexpr std::size_t kHeader = 16;  // keeps the node behind it aligned as new would
inline constexpr std::size_t kLargestCut = 2048;  // larger nodes come from the general allocator

// From a new arena block, or from the general allocator.
void* AllocateElsewhere(std::size_t size);

inline void* Allocate(std::size_t size) {
  ArenaCursor& cursor = tArenaCursor;
  const std::size_t bytes = kHeader + ((size + 15) & ~std::size_t{15});
  if (cursor.arena != nullptr && bytes <= static_cast<std::size_t>(cursor.end - cursor.cut)) {
    char* raw = cursor.cut;
    cursor.cut += bytes;
    *reinterpret_cast<Arena**>(raw) = cursor.arena;
    ++cursor.arena->live;
    return raw + kHeader;
  }
  return AllocateElsewhere(size);
}

void Release(void* block) noexcept;

// An allocator for the containers of a tree (the children of lists and objects), so they come
// from the document arena as well.
template <typename T>
struct NodeAllocator {
  using value_type = T;
  NodeAllocator() = default;
  template <typename U>
  NodeAllocator(const NodeAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t) noexcept { Release(p); }
  template <typename U>
  bool operator==(const NodeAllocator<U>&) const { return true; }
};

// While one exists on the thread, Allocate takes the nodes from a new document arena.
class ArenaScope {
public:
  ArenaScope();
  ~ArenaScope();
  ArenaScope(const ArenaScope&) = delete;
  ArenaScope& operator=(const ArenaScope&) = delete;

private:
  ArenaCursor outer_;
};

}  // namespace qjson_pool
