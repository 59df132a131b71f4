// A prefix index over a list of texts for the drop-downs' lookups: the texts, folded once (upper-
// cased or as they are), sorted with their list positions, so that the first text in list order
// that starts with (or equals) a key is found by a binary search and a look at the block minima
// of the matching range, without converting any text at lookup time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TLookupIndex {
public:
  // The texts' folds: upper-cased (AnsiUpperCase) or unchanged.
  enum class TFold { Upper, Exact };

  // Replaces the index by one over the texts; a text's position is its place in the vector.
  void Build(std::vector<std::string> Texts, TFold Fold);
  void Clear();
  bool Empty() const { return keys_.empty(); }
  TFold Fold() const { return fold_; }
  // The key folded as the texts were.
  std::string FoldKey(std::string_view Key) const;

  // The smallest position whose text starts with the key, -1 when none; an empty key matches
  // nothing. The key is folded here.
  int FirstWithPrefix(std::string_view Key) const;
  // The smallest position whose text equals the key (both folded), -1 when none.
  int FirstEqual(std::string_view Key) const;

private:
  struct Range {
    std::size_t from = 0, to = 0;
  };
  Range PrefixRange(const std::string& Folded) const;
  int SmallestPosition(Range R) const;

  TFold fold_ = TFold::Upper;
  // Folded texts in ascending byte order, each with its list position.
  std::vector<std::string> keys_;
  std::vector<int> positions_;
  // The smallest position of each block of kBlock sorted entries.
  std::vector<int> blockMin_;
};
