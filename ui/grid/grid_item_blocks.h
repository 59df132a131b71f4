// Memory for the hidden-row items: items made one after another (a hide or filter step makes
// one per row, in row order) lie one after another in small blocks, so walking and freeing them
// goes through memory in order. A block goes back to the heap when its last item goes; a block
// holds at most a few hundred items, so a few items that stay hidden pin little memory.
//
// Items are made and freed on the thread that owns their grid (the GUI thread); a thread makes
// its items in blocks of its own.
#pragma once

#include <cstddef>

namespace grid_item_blocks {

// Room for one object of Size bytes, aligned to the size of a pointer: for types of that
// alignment or less.
void* Allocate(std::size_t Size);
// Gives back what Allocate gave; the block goes when nothing in it is left.
void Release(void* Object, std::size_t Size) noexcept;
// The largest object the blocks take; bigger ones go to the heap.
constexpr std::size_t Alignment = sizeof(void*);
constexpr std::size_t MaxSize = 512;

}  // namespace grid_item_blocks
