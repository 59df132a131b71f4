// One axis of the drawn grid (its columns or its rows): the count, the leading fixed count, the
// default size and the sizes that differ from it, and the pixel layout along the axis. Every
// shown entry takes its size plus the line width; an entry of size 0 is hidden and takes nothing.
// Offsets come from a Fenwick tree over the entries' extents, so neither painting nor scrolling
// nor the thumb ever walks all entries.
#pragma once

#include <cstdint>
#include <vector>

class TGridAxis {
public:
  int Count() const { return count_; }
  // New entries take the default size; the remaining ones keep theirs.
  void SetCount(int Value);
  int DefaultSize() const { return defaultSize_; }
  // Every entry takes the new default (individual sizes are dropped).
  void SetDefaultSize(int Value);
  int LineWidth() const { return lineWidth_; }
  void SetLineWidth(int Value);

  int Size(int Index) const;
  void SetSize(int Index, int Value);
  // Size plus line, 0 for a hidden entry.
  int Extent(int Index) const;
  // Pixels from the start of entry 0 to the start of entry Index (0 <= Index <= Count).
  std::int64_t Start(int Index) const;
  std::int64_t Total() const { return Start(count_); }
  // The entry whose extent holds the offset; Count when the offset lies beyond the last one,
  // -1 for a negative offset.
  int IndexAt(std::int64_t Offset) const;

  // Takes entry From out and puts it in at To (entries between shift by one).
  void Move(int From, int To);
  void Exchange(int A, int B);
  // Entry i takes the size of entry Order[i] (Order: each index once).
  void Permute(const std::vector<int>& Order);
  // The last Places.size() entries go to the ascending Places; the others keep their order in
  // the places left (Places: checked by the caller).
  void Spread(const std::vector<int>& Places);
  // The entries at the ascending Rows go to the end in their order; the others keep their order
  // before them (Rows: checked by the caller). Spread's reverse.
  void Gather(const std::vector<int>& Rows);

private:
  void Build() const;
  void Add(int Index, std::int64_t Delta) const;
  std::int64_t Remember(int Index, std::int64_t Start) const;

  int count_ = 0;
  int defaultSize_ = 24;
  int lineWidth_ = 1;
  std::vector<int> sizes_;                     // empty while every entry has the default size
  mutable std::vector<std::int64_t> tree_;     // Fenwick tree over the extents (1-based)
  mutable bool dirty_ = true;
  // The last starts asked for: painting asks for the same few (the top row, the row being
  // painted and the one after it) over and over, and the tree of a long axis is far apart in
  // memory.
  struct Memo {
    int index = -1;
    std::int64_t start = 0;
  };
  mutable Memo memo_[2];
  mutable int memoNext_ = 0;
  void ForgetStarts() const { memo_[0].index = memo_[1].index = -1; }
};
