// Moving the entries of a row list to its end in one pass, shared by the grid's axes and its cell
// store.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Sends Items' entries at the ascending Rows (checked by the caller) to the end, in their order;
// the other entries close up in their order before them. From the first entry gathered, each
// entry that stays moves up once; the gathered ones wait aside.
template <class T>
void GatherToEnd(std::vector<T>& Items, const std::vector<int>& Rows) {
  const std::size_t n = Items.size(), m = Rows.size();
  if (m == 0 || m > n) return;
  std::vector<T> gathered;
  gathered.reserve(m);
  std::size_t write = static_cast<std::size_t>(Rows.front()), p = 0;
  for (std::size_t i = write; i < n; ++i) {
    if (p < m && static_cast<std::size_t>(Rows[p]) == i) {
      ++p;
      gathered.push_back(std::move(Items[i]));
    } else {
      Items[write++] = std::move(Items[i]);
    }
  }
  for (T& item : gathered) Items[write++] = std::move(item);
}
