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

void* Allocate(std::size_t size);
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
  struct Arena* arena_;
  struct Arena* outer_;
};

}  // namespace qjson_pool
