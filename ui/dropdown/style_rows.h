// The look tables of the drop-down kinds: rows of colours, each for one component style.
#pragma once

#include <cstddef>

#include "ui/style/style_if.h"

// The row of Rows that belongs to Style (each row names its style in `style`), or nullptr when
// the table has none for it.
template <class Row, std::size_t N>
const Row* StyleRowOf(const Row (&Rows)[N], DERIRerur Style) {
  for (const Row& r : Rows)
    if (r.style == Style) return &r;
  return nullptr;
}
