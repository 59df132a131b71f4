// Moving the entries of a row list to its end in one pass, shared by the grid's axes and its cell
// store.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Sends Items' entries at the ascending Rows (checked by the caller) to the end, in their order;
// the other entries close up in their order before them. From the first entry gathered, each
// entry moves once; the fewer of the two kinds (those gathered or those that stay) wait aside
// and move twice.
template <class T>
void GatherToEnd(std::vector<T>& Items, const std::vector<int>& Rows) {
  const std::size_t n = Items.size(), m = Rows.size();
  if (m == 0 || m > n) return;
  const std::size_t first = static_cast<std::size_t>(Rows.front()), staying = n - first - m;
  if (m <= staying) {
    // The gathered entries wait aside; those that stay move up.
    std::vector<T> gathered;
    gathered.reserve(m);
    std::size_t write = first, p = 0;
    for (std::size_t i = first; i < n; ++i) {
      if (p < m && static_cast<std::size_t>(Rows[p]) == i) {
        ++p;
        gathered.push_back(std::move(Items[i]));
      } else {
        Items[write++] = std::move(Items[i]);
      }
    }
    for (T& item : gathered) Items[write++] = std::move(item);
    return;
  }
  // Most entries are gathered: those that stay wait aside (last first), and from the last entry
  // up each gathered one moves down to the end, to a place already left.
  std::vector<T> kept;
  kept.reserve(staying);
  std::size_t write = n, p = m;
  for (std::size_t i = n; i-- > first;) {
    if (p > 0 && static_cast<std::size_t>(Rows[p - 1]) == i) {
      --p;
      if (--write != i) Items[write] = std::move(Items[i]);
    } else {
      kept.push_back(std::move(Items[i]));
    }
  }
  write = first;
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) Items[write++] = std::move(*it);
}
