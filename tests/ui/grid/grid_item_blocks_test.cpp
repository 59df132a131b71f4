#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "ui/grid/grid_item_blocks.h"
#include "ui/grid/grid_support.h"

namespace {

// Each live object holds a pattern of its own; an object handed out twice or overwritten by a
// neighbour breaks another's pattern.
struct Live {
  unsigned char* p;
  std::size_t size;
  unsigned char mark;
};

void Fill(const Live& L) { std::memset(L.p, L.mark, L.size); }
bool Intact(const Live& L) {
  return std::all_of(L.p, L.p + L.size, [&](unsigned char c) { return c == L.mark; });
}

}  // namespace

TEST(GridItemBlocks, ObjectsMadeAndFreedInAnyOrderKeepTheirBytes) {
  std::mt19937 rng(3);
  std::vector<Live> live;
  const std::size_t sizes[] = {1, 8, 24, 96, 100, grid_item_blocks::MaxSize, grid_item_blocks::MaxSize + 1, 4000};
  for (int step = 0; step < 40000; ++step) {
    // Runs of making (as a hide makes one item per row) and of freeing, in order or scattered.
    const bool make = live.empty() || (step / 500) % 3 != 2;
    if (make) {
      const std::size_t size = sizes[rng() % std::size(sizes)];
      Live l{static_cast<unsigned char*>(grid_item_blocks::Allocate(size)), size, static_cast<unsigned char>(rng())};
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(l.p) % grid_item_blocks::Alignment, 0u);
      Fill(l);
      live.push_back(l);
    } else {
      const std::size_t k = rng() % 4 ? live.size() - 1 : rng() % live.size();
      ASSERT_TRUE(Intact(live[k])) << step;
      grid_item_blocks::Release(live[k].p, live[k].size);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  for (const Live& l : live) {
    EXPECT_TRUE(Intact(l));
    grid_item_blocks::Release(l.p, l.size);
  }
}

TEST(GridItemBlocks, ObjectsOfALinesSizeEachFillOneLine) {
  // A walk over a million hidden-row items reads each item's cache line; an item that straddles
  // two lines costs two reads. Many objects, over several blocks.
  std::vector<void*> made;
  for (int i = 0; i < 2000; ++i) {
    made.push_back(grid_item_blocks::Allocate(64));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(made.back()) % 64, 0u) << i;
  }
  for (void* p : made) grid_item_blocks::Release(p, 64);
}

TEST(GridItemBlocks, ItemsOfAThreadThatEndedAreFreedByAnother) {
  std::vector<TGridItem*> items;
  std::thread maker([&items] {
    for (int i = 0; i < 1000; ++i) {
      items.push_back(new TGridItem(nullptr));
      items.back()->SetIdx(i);
    }
  });
  maker.join();
  // And the thread's blocks stay usable for what this thread makes meanwhile.
  TGridItems store;
  for (int i = 0; i < 1000; ++i) store.Add()->SetIdx(-i);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(items[static_cast<std::size_t>(i)]->Idx(), i);
    delete items[static_cast<std::size_t>(i)];
  }
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(store.Items(i)->Idx(), -i);
}

TEST(HiddenRowSupport, SortingAscendingRunsGivesTheSortedList) {
  const std::vector<std::vector<int>> cases = {
      {},
      {5},
      {1, 2, 3, 7},
      {4, 9, 1, 2, 10},           // two runs
      {3, 8, 2, 9, 1, 10, 0, 4},  // four runs
      {5, 5, 1, 5, 0},            // equal values
  };
  for (const std::vector<int>& c : cases) {
    std::vector<int> v = c, sorted = c;
    std::sort(sorted.begin(), sorted.end());
    SortAscendingRuns(v);
    EXPECT_EQ(v, sorted);
  }
  // Many runs: sorted as a whole.
  std::vector<int> many;
  for (int run = 0; run < 40; ++run)
    for (int k = 0; k < 5; ++k) many.push_back(run % 7 + k * 3);
  std::vector<int> sorted = many;
  std::sort(sorted.begin(), sorted.end());
  SortAscendingRuns(many);
  EXPECT_EQ(many, sorted);
}
