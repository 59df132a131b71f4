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

// The store's counts by level follow every way an item comes, changes level and goes.
TEST(HiddenRowSupport, TheStoreCountsItsItemsByLevelThroughEveryChange) {
  TGridItems store;
  auto expectCounts = [&store](int Level0, int Level1, int Level2) {
    EXPECT_EQ(store.LevelCount(0), Level0);
    EXPECT_EQ(store.LevelCount(1), Level1);
    EXPECT_EQ(store.LevelCount(2), Level2);
  };
  for (int i = 0; i < 5; ++i) store.Add()->SetLevel(1);
  store.Add();
  expectCounts(1, 5, 0);
  store.Items(0)->SetLevel(2);
  store.Items(1)->SetLevel(-3);   // counted nowhere
  store.Items(2)->SetLevel(500);  // nor here
  expectCounts(1, 2, 1);
  EXPECT_EQ(store.LevelCount(-3), -1);
  EXPECT_EQ(store.LevelCount(500), -1);
  store.Delete(0);                // a level-2 item
  delete store.Items(0);          // the -3 one
  expectCounts(1, 2, 0);
  // Taken out: no longer counted, and a level set afterwards does not count either.
  std::vector<TCollectionItem*> taken = store.ExtractAll();
  expectCounts(0, 0, 0);
  for (TCollectionItem* item : taken) static_cast<TGridItem*>(item)->SetLevel(2);
  expectCounts(0, 0, 0);
  // Back in another store, counted there at the level it has.
  TGridItems other;
  taken[0]->SetCollection(&other);
  EXPECT_EQ(other.LevelCount(2), 1);
  for (std::size_t i = 1; i < taken.size(); ++i) delete taken[i];
  // A copy of a store counts its copies.
  TGridItems copy;
  copy.Assign(&other);
  EXPECT_EQ(copy.LevelCount(2), 1);
  EXPECT_EQ(copy.LevelCount(0), 0);
  copy.Clear();
  EXPECT_EQ(copy.LevelCount(2), 0);
  // Taken and handed back one by one (the whole store coming back).
  for (int i = 0; i < 3; ++i) other.Add()->SetLevel(1);
  std::vector<TCollectionItem*> all = other.TakeAll();
  for (TCollectionItem* item : all) {
    other.ReleaseTaken(item);
    delete item;
  }
  EXPECT_EQ(other.LevelCount(1), 0);
  EXPECT_EQ(other.LevelCount(2), 0);
}
