// An allocator whose vectors grow without clearing what they add, for callers that write the new
// room next (a socket read, a decoder, a copy): resizing such a vector up to its capacity costs
// nothing. Values are still set where a caller gives one (resize(n, 0), assign, insert).
#pragma once

#include <memory>
#include <new>
#include <utility>

template <class T>
struct TUnclearedAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = TUnclearedAllocator<U>;
  };
  TUnclearedAllocator() = default;
  template <class U>
  TUnclearedAllocator(const TUnclearedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
