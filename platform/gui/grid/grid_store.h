// The cell store of the drawn string grid: a text and an object per cell. A row that never held
// anything owns no memory; a row's texts up to its last written column lie packed in one buffer
// (their end offsets, then their characters), its objects in a list of their own made only once
// one is set. Rows are small records that own their buffers, so moving and exchanging rows moves
// two pointers per row. Objects are never freed here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/object.h"

// The order PermuteRows takes to send the last Places.size() of Rows rows to the ascending
// Places, the other rows keeping their order in the rows left.
std::vector<int> SpreadOrder(std::size_t Rows, const std::vector<int>& Places);
// The order PermuteRows takes to send the ascending Rows of Count rows to the end, in their
// order, the other rows keeping their order before them: SpreadOrder's reverse.
std::vector<int> GatherOrder(std::size_t Count, const std::vector<int>& Rows);

class TGridCellStore {
public:
  int ColCount() const { return cols_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Cells outside the new size are dropped; the others keep text and object.
  void SetSize(int Cols, int Rows);

  // The text stays valid until the row is written, moved or dropped.
  std::string_view Text(int Col, int Row) const {
    return Row >= 0 && Row < RowCount() ? rows_[static_cast<std::size_t>(Row)].Text(Col) : std::string_view();
  }
  void SetText(int Col, int Row, std::string_view Value);
  // See Record::Prefetch; nothing for a row outside the store.
  void PrefetchRow(int Row) const {
    // One unsigned comparison: GCC drops the prefetch behind the two signed ones.
    if (static_cast<std::size_t>(Row) < rows_.size()) rows_[static_cast<std::size_t>(Row)].Prefetch();
  }
  TObject* Object(int Col, int Row) const {
    return Row >= 0 && Row < RowCount() ? rows_[static_cast<std::size_t>(Row)].Object(Col) : nullptr;
  }
  void SetObject(int Col, int Row, TObject* Value);

  void MoveRow(int From, int To);
  void MoveCol(int From, int To);
  void ExchangeRows(int A, int B);
  // Row i takes the record of row Order[i] (Order: each row once).
  void PermuteRows(const std::vector<int>& Order);
  // The last Places.size() rows go to the ascending Places; the others keep their order in the
  // rows left (Places: checked by the caller).
  void SpreadRows(const std::vector<int>& Places);
  // The ascending Rows go to the end in their order; the others keep their order before them
  // (Rows: checked by the caller). SpreadRows' reverse.
  void GatherRows(const std::vector<int>& Rows);

  // One row's texts and objects. A row can leave the store whole and come back later: its
  // buffers never move or copy on the way.
  class Record {
  public:
    Record() = default;
    // Inline: walks that move many rows (spreading, gathering, permuting) move each in a few
    // instructions.
    Record(Record&& Other) noexcept : texts_(std::exchange(Other.texts_, nullptr)), objects_(std::move(Other.objects_)) {}
    Record& operator=(Record&& Other) noexcept {
      if (this != &Other) {
        // Most records a move writes over hold nothing.
        if (texts_) std::free(texts_);
        texts_ = std::exchange(Other.texts_, nullptr);
        objects_ = std::move(Other.objects_);
      }
      return *this;
    }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    ~Record() {
      if (texts_) std::free(texts_);
    }

    // Holds no memory: nothing was ever written, or everything written was empty and null.
    bool Empty() const { return !texts_ && !objects_; }
    // Texts are kept up to the last column written with a non-empty text.
    int TextCount() const { return texts_ ? static_cast<int>(Words()[0]) : 0; }
    // "" past the count; valid until the record is written.
    std::string_view Text(int Col) const {
      if (Col < 0 || Col >= TextCount()) return {};
      // The block's layout: see Reserve.
      const std::uint32_t* words = Words();
      const std::uint32_t* ends = words + kHeadWords;
      const auto i = static_cast<std::size_t>(Col);
      const std::uint32_t start = i ? ends[i - 1] : 0;
      return {texts_ + (kHeadWords + std::size_t(words[1])) * sizeof(std::uint32_t) + start, ends[i] - start};
    }
    // Writes a text; Cols bounds the room kept for later texts. An empty text past the count
    // changes nothing.
    void SetText(int Col, std::string_view Value, int Cols);
    // Asks the processor to fetch the row's texts ahead of a read soon after (a walk over many
    // rows waits on memory otherwise).
    void Prefetch() const {
      if (texts_) __builtin_prefetch(texts_);
    }
    // A walk over many rows' objects would wait, per record, on three reads one after the other:
    // the object list, the list's array, the objects. Each hint below asks for one of them, read
    // from what the hint before brought into the cache; a walk gives them at falling distances
    // ahead of the record it works on.
    void PrefetchObjectList() const {
      if (objects_) __builtin_prefetch(objects_.get());
    }
    void PrefetchObjectArray() const {
      if (objects_) __builtin_prefetch(objects_->data());
    }
    void PrefetchObjects() const {
      if (!objects_) return;
      for (TObject* o : *objects_)
        if (o) __builtin_prefetch(o);
    }
    int ObjectCount() const { return objects_ ? static_cast<int>(objects_->size()) : 0; }
    // Null past the count.
    TObject* Object(int Col) const {
      return Col >= 0 && Col < ObjectCount() ? (*objects_)[static_cast<std::size_t>(Col)] : nullptr;
    }
    void SetObject(int Col, TObject* Value);
    // Drops texts and objects from column Cols on.
    void Truncate(int Cols);
    // The cell at From (text and object) moves to To; the cells between close up.
    void MoveCell(int From, int To, int Cols);

  private:
    // The block starts with three counters: texts kept, room for end offsets, room for characters.
    static constexpr std::size_t kHeadWords = 3;
    const std::uint32_t* Words() const { return reinterpret_cast<const std::uint32_t*>(texts_); }
    void Reserve(std::uint32_t Slots, std::size_t Bytes);
    void InsertText(int Col, std::string_view Value, int Cols);
    void EraseText(int Col);

    // [count][slots][capacity][ends of the slots][characters]; null while no text was kept.
    char* texts_ = nullptr;
    std::unique_ptr<std::vector<TObject*>> objects_;
  };
  // The row's record, for the hints it gives (Record::PrefetchObjectList and the two after it);
  // null for a row outside the store.
  const Record* RowRecord(int Row) const {
    return static_cast<std::size_t>(Row) < rows_.size() ? &rows_[static_cast<std::size_t>(Row)] : nullptr;
  }
  // The row's record leaves the store (the row is empty afterwards; null when it held nothing).
  std::unique_ptr<Record> TakeRow(int Row);
  // A record taken before becomes the row's contents (whatever the row held goes); texts and
  // objects of columns past the store's count are dropped, so free such objects first.
  void PutRow(int Row, std::unique_ptr<Record> Value);
  // The same two by value, for a keeper that holds the record itself: no box is made per row.
  Record ReleaseRow(int Row);
  void PutRow(int Row, Record&& Value);
  // The same for a record that holds no cell at or past column ValueCols (one taken from a store
  // of that many columns): when this store has as many, there is nothing to drop and the record
  // is not looked into.
  void PutRow(int Row, Record&& Value, int ValueCols);

  // A record on its way into a row, taken from a store of Cols columns (see PutRow).
  struct TIncoming {
    Record Row;
    int Cols = 0;
  };
  // SpreadRows whose places take their records on the way: as the pass from the bottom reaches
  // Places[k], it puts Fill(k) there (k from the last place to the first), so every row is
  // written once, at its final place. The rows that spread are expected to hold nothing (rows
  // just added); what they hold goes, as with SpreadRows followed by a PutRow at each place:
  // every one of the last rows is written over in the pass (the first place is at or above them).
  template <class Fill>
  void SpreadRowsFilling(const std::vector<int>& Places, Fill&& Take) {
    const std::size_t n = rows_.size(), m = Places.size();
    if (m == 0 || m > n) return;
    std::size_t from = n - m, p = m;
    for (std::size_t i = n; i-- > 0 && p > 0;) {
      if (static_cast<std::size_t>(Places[p - 1]) == i) {
        --p;
        Place(rows_[i], Take(p));
      } else {
        rows_[i] = std::move(rows_[--from]);
      }
    }
  }

  // SpreadRowsFilling for places not worked out ahead: the last Count rows (rows just added)
  // spread for Count records, the k-th of which goes to Target(k) (ascending in k) or as near
  // below it as the rows above allow; the last Keep rows before the added ones stay last. As the
  // pass from the bottom comes to record k, it asks Target(k), lets the rows above pass down until
  // the target is reached, then puts Fill(k, place) there: each record is asked for once.
  template <class TargetOf, class Fill>
  void SpreadRowsToTargets(std::size_t Count, std::size_t Keep, TargetOf&& Target, Fill&& Take) {
    const std::size_t n = rows_.size();
    if (Count == 0 || Count > n || Keep > n - Count) return;
    std::size_t from = n - Count, i = n;
    for (std::size_t k = 0; k < Keep; ++k) rows_[--i] = std::move(rows_[--from]);
    for (std::size_t k = Count; k-- > 0;) {
      // Wide: a target is any row number.
      const long long target = Target(k);
      while (from > 0 && static_cast<long long>(i) - 1 > target) rows_[--i] = std::move(rows_[--from]);
      --i;
      Place(rows_[i], Take(k, static_cast<int>(i)));
    }
  }

  // Calls Visit(col, row, object) for every cell in the rectangle that holds an object.
  template <class F>
  void ForEachObject(int Left, int Top, int Right, int Bottom, F&& Visit) const {
    for (int r = std::max(0, Top); r <= Bottom && r < RowCount(); ++r) {
      const Record& rec = rows_[static_cast<std::size_t>(r)];
      for (int c = std::max(0, Left); c <= Right && c < rec.ObjectCount(); ++c)
        if (TObject* o = rec.Object(c)) Visit(c, r, o);
    }
  }

private:
  void Place(Record& At, TIncoming&& Value) {
    if (Value.Cols > cols_) Value.Row.Truncate(cols_);
    At = std::move(Value.Row);
  }

  int cols_ = 0;
  std::vector<Record> rows_;
};
