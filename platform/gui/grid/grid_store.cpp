/*
 * Keeps the texts and object pointers of a grid's cells, one record for each row. A record packs
 * its texts into a single block, allocated when a first text that is not empty arrives, and holds
 * its objects in a separate list; cells past the end of either simply count as empty. The store's
 * methods check indexes and pass the work to the records, whose InsertText and EraseText rely on
 * their callers for that. Rows are taken out, put back and reordered by moving records, so their
 * texts are not copied. The object pointers are only stored: nothing here deletes them.
 */
#include "platform/gui/grid/grid_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <functional>
#include <utility>

#include "platform/gui/grid/gather_to_end.h"

namespace {

// Takes one entry out and puts it back at To, the ones between closing up by one place. In A B C
// D, moving 1 to 3 gives A C D B and moving 3 to 1 gives A D B C. Both indexes must be valid.
template <class V>
void MoveEntry(V& Items, int From, int To) {
  auto first = Items.begin();
  if (From < To)
    std::rotate(first + From, first + From + 1, first + To + 1);
  else
    std::rotate(first + To, first + From, first + From + 1);
}

// The packed texts of a row, one block: three counters (texts kept, room for end offsets, room
// for characters), the end offset of each text, then the characters of all texts one after the
// other. Text i runs from the end of text i - 1 (0 for the first) to its own end.
constexpr std::size_t kHead = 3;
std::uint32_t* Head(char* Block) { return reinterpret_cast<std::uint32_t*>(Block); }
const std::uint32_t* Head(const char* Block) { return reinterpret_cast<const std::uint32_t*>(Block); }
std::uint32_t& Count(char* Block) { return Head(Block)[0]; }
std::uint32_t Count(const char* Block) { return Head(Block)[0]; }
std::uint32_t Slots(const char* Block) { return Head(Block)[1]; }
std::uint32_t Capacity(const char* Block) { return Head(Block)[2]; }
std::uint32_t* Ends(char* Block) { return Head(Block) + kHead; }
const std::uint32_t* Ends(const char* Block) { return Head(Block) + kHead; }
// Depends on the room for offsets, not on the texts in use, so a new text that fits leaves the
// characters where they are. With room for 4 offsets they begin at byte (3 + 4) * 4 = 28.
std::size_t CharsAt(const char* Block) { return (kHead + Slots(Block)) * sizeof(std::uint32_t); }
char* Chars(char* Block) { return Block + CharsAt(Block); }
// The end of the last text is also the number of character bytes in use.
std::uint32_t Used(const char* Block) { return Count(Block) ? Ends(Block)[Count(Block) - 1] : 0; }
std::uint32_t Start(const char* Block, std::uint32_t Index) { return Index ? Ends(Block)[Index - 1] : 0; }

std::uint32_t CheckedBytes(std::size_t Bytes) {
  // Offsets and counters are 32 bits wide; a row too long for them throws here and is never cut
  // short silently.
  if (Bytes > std::numeric_limits<std::uint32_t>::max() - 64) throw std::length_error("grid row texts too long");
  return static_cast<std::uint32_t>(Bytes);
}

// Room for end offsets: doubling, as a vector does, but never past the column count, so a row
// filled from the left keeps no room for texts it can never hold.
std::uint32_t GrownSlots(std::uint32_t Have, std::uint32_t Need, int Cols) {
  if (Need <= Have) return Have;
  const std::uint32_t cols = static_cast<std::uint32_t>(std::max(Cols, 0));
  // Have 4, Need 5 and 6 columns give min(6, 8) = 6. Need wins even over the column count, so the
  // result is always enough.
  return std::max(Need, std::min(cols, std::max<std::uint32_t>(2 * Have, 4)));
}

// Room for characters: half as much again, in steps of 8 bytes.
std::uint32_t GrownCapacity(std::uint32_t Have, std::size_t Need) {
  if (Need <= Have) return Have;
  // Have 8 and Need 9 give max(9, 12) = 12, rounded up to 16.
  const std::size_t want = std::max<std::size_t>(Need, std::size_t(Have) + Have / 2);
  return CheckedBytes((want + 7) & ~std::size_t(7));
}

}  // namespace

// --- a row's record

void TGridCellStore::Record::Reserve(std::uint32_t SlotsNeeded, std::size_t Bytes) {
  const std::uint32_t slots = texts_ ? Slots(texts_) : 0;
  const std::uint32_t capacity = texts_ ? Capacity(texts_) : 0;
  // Room never shrinks here. When this test fails the block is replaced, so pointers from Ends or
  // Chars must be fetched again after each call.
  if (texts_ && SlotsNeeded <= slots && Bytes <= capacity) return;
  const std::uint32_t newSlots = std::max(slots, SlotsNeeded);
  const std::uint32_t newCapacity = std::max<std::uint32_t>(capacity, CheckedBytes(Bytes));
  const std::size_t size = (kHead + std::size_t(newSlots)) * sizeof(std::uint32_t) + newCapacity;
  char* block = static_cast<char*>(std::malloc(size));
  // The old block is still untouched at this point, so a failed allocation leaves the row as it
  // was.
  if (!block) throw std::bad_alloc();
  Head(block)[0] = texts_ ? Count(texts_) : 0;
  // Must be written before the copying below, since Chars(block) finds its place from this
  // counter.
  Head(block)[1] = newSlots;
  Head(block)[2] = newCapacity;
  if (texts_) {
    std::memcpy(Ends(block), Ends(texts_), Count(texts_) * sizeof(std::uint32_t));
    std::memcpy(Chars(block), Chars(texts_), Used(texts_));
    std::free(texts_);
  }
  texts_ = block;
}

void TGridCellStore::Record::SetText(int Col, std::string_view Value, int Cols) {
  if (Col < 0) return;
  // Value may point anywhere, and std::less orders unrelated pointers where a plain < need not.
  const std::less<const char*> before;
  if (texts_ && !before(Value.data(), texts_) && before(Value.data(), Chars(texts_) + Capacity(texts_))) {
    // A text of this very row: its place may move while the row is rewritten.
    const std::string own(Value);
    // The copy lies outside the block, so this call can't come back here.
    SetText(Col, own, Cols);
    return;
  }
  const auto i = static_cast<std::uint32_t>(Col);
  const std::uint32_t count = texts_ ? Count(texts_) : 0;
  const std::uint32_t used = texts_ ? Used(texts_) : 0;
  const std::size_t len = Value.size();
  if (i >= count) {
    // An empty text past the end is what the cell already reads as, so no room is spent on it.
    if (Value.empty()) return;
    Reserve(GrownSlots(texts_ ? Slots(texts_) : 0, i + 1, Cols),
            GrownCapacity(texts_ ? Capacity(texts_) : 0, std::size_t(used) + len));
    std::uint32_t* ends = Ends(texts_);
    // The skipped columns become empty texts that end where the last one did. With 2 texts of 7
    // bytes in all, writing "abc" to column 4 gives the ends 7, 7 and 10 for columns 2 to 4.
    std::fill(ends + count, ends + i, used);
    std::memcpy(Chars(texts_) + used, Value.data(), len);
    ends[i] = used + static_cast<std::uint32_t>(len);
    Count(texts_) = i + 1;
    return;
  }
  const std::uint32_t start = Start(texts_, i);
  const std::uint32_t old = Ends(texts_)[i] - start;
  // A shorter or equal text fits where it is. A longer one may replace the block, which is why
  // chars is fetched afterwards.
  if (len > old) Reserve(Slots(texts_), GrownCapacity(Capacity(texts_), std::size_t(used) + (len - old)));
  char* chars = Chars(texts_);
  // The tail moves first, or a longer text would overwrite it. Replacing "cde" by "x" in "ab",
  // "cde", "f" moves one byte from 5 to 3, and the ends 2, 5, 6 become 2, 3, 4.
  std::memmove(chars + start + len, chars + start + old, used - start - old);
  if (len) std::memcpy(chars + start, Value.data(), len);
  std::uint32_t* ends = Ends(texts_);
  for (std::uint32_t j = i; j < count; ++j) ends[j] = ends[j] - old + static_cast<std::uint32_t>(len);
}

// Col must lie between 0 and the number of texts, and Value must not point into this row's block,
// which may be replaced or shifted before Value is read.
void TGridCellStore::Record::InsertText(int Col, std::string_view Value, int Cols) {
  const auto i = static_cast<std::uint32_t>(Col);
  const auto count = static_cast<std::uint32_t>(TextCount());
  const std::uint32_t used = texts_ ? Used(texts_) : 0;
  const auto len = static_cast<std::uint32_t>(Value.size());
  Reserve(GrownSlots(texts_ ? Slots(texts_) : 0, count + 1, Cols),
          GrownCapacity(texts_ ? Capacity(texts_) : 0, std::size_t(used) + len));
  const std::uint32_t start = Start(texts_, i);
  char* chars = Chars(texts_);
  std::memmove(chars + start + len, chars + start, used - start);
  if (len) std::memcpy(chars + start, Value.data(), len);
  std::uint32_t* ends = Ends(texts_);
  // Goes from the top down so that each end is read before it is overwritten. Inserting 2 bytes at
  // 1 into the ends 2, 5 gives 2, 4, 7.
  for (std::uint32_t j = count; j > i; --j) ends[j] = ends[j - 1] + len;
  ends[i] = start + len;
  Count(texts_) = count + 1;
}

// The row must have a text at Col. The block keeps its size, so the room is there for the next
// text.
void TGridCellStore::Record::EraseText(int Col) {
  const auto i = static_cast<std::uint32_t>(Col);
  const std::uint32_t count = Count(texts_);
  const std::uint32_t start = Start(texts_, i);
  const std::uint32_t end = Ends(texts_)[i];
  char* chars = Chars(texts_);
  std::memmove(chars + start, chars + end, Used(texts_) - end);
  std::uint32_t* ends = Ends(texts_);
  for (std::uint32_t j = i + 1; j < count; ++j) ends[j - 1] = ends[j] - (end - start);
  Count(texts_) = count - 1;
}

void TGridCellStore::Record::SetObject(int Col, TObject* Value) {
  if (Col < 0) return;
  if (Col >= ObjectCount()) {
    // Clearing an object past the end needs no entry, and a row without objects gets no list.
    if (!Value) return;
    if (!objects_) objects_ = std::make_unique<std::vector<TObject*>>();
    objects_->resize(static_cast<std::size_t>(Col) + 1, nullptr);
  }
  (*objects_)[static_cast<std::size_t>(Col)] = Value;
}

void TGridCellStore::Record::Truncate(int Cols) {
  Cols = std::max(0, Cols);
  // Only the counter drops. The characters of the cut texts stay in the block unused, and later
  // texts are written over them.
  if (TextCount() > Cols) Count(texts_) = static_cast<std::uint32_t>(Cols);
  if (ObjectCount() > Cols) objects_->resize(static_cast<std::size_t>(Cols));
}

void TGridCellStore::Record::MoveCell(int From, int To, int Cols) {
  if (From == To || From < 0 || To < 0) return;
  const int need = std::max(From, To) + 1;
  // If both places lie past the last text, both cells are empty and no text has to move.
  if (TextCount() > std::min(From, To)) {
    // Both places exist as texts, then the text travels.
    if (TextCount() < need) {
      Reserve(GrownSlots(Slots(texts_), static_cast<std::uint32_t>(need), Cols), Used(texts_));
      std::uint32_t* ends = Ends(texts_);
      std::fill(ends + Count(texts_), ends + need, Used(texts_));
      Count(texts_) = static_cast<std::uint32_t>(need);
    }
    // Copied out because EraseText closes the gap over it. After the erase To is already the final
    // place: B moved from 1 to 3 in A B C D leaves A C D and goes in at 3.
    const std::string moving(Text(From));
    EraseText(From);
    InsertText(To, moving, Cols);
  }
  if (ObjectCount() > 0) {
    if (ObjectCount() < need) objects_->resize(static_cast<std::size_t>(need), nullptr);
    MoveEntry(*objects_, From, To);
  }
}

// --- the store

void TGridCellStore::SetSize(int Cols, int Rows) {
  Cols = std::max(0, Cols);
  Rows = std::max(0, Rows);
  rows_.resize(static_cast<std::size_t>(Rows));
  // Widening needs no work on the rows, since columns without an entry read as empty.
  if (Cols < cols_)
    for (Record& rec : rows_) rec.Truncate(Cols);
  cols_ = Cols;
}

void TGridCellStore::SetText(int Col, int Row, std::string_view Value) {
  // Writes outside the grid are ignored without an error.
  if (Row < 0 || Row >= RowCount() || Col < 0 || Col >= cols_) return;
  rows_[static_cast<std::size_t>(Row)].SetText(Col, Value, cols_);
}

void TGridCellStore::SetObject(int Col, int Row, TObject* Value) {
  if (Row < 0 || Row >= RowCount() || Col < 0 || Col >= cols_) return;
  rows_[static_cast<std::size_t>(Row)].SetObject(Col, Value);
}

void TGridCellStore::MoveRow(int From, int To) {
  if (From == To || From < 0 || To < 0 || From >= RowCount() || To >= RowCount()) return;
  MoveEntry(rows_, From, To);
}

void TGridCellStore::MoveCol(int From, int To) {
  if (From == To || From < 0 || To < 0 || From >= cols_ || To >= cols_) return;
  for (Record& rec : rows_) rec.MoveCell(From, To, cols_);
}

void TGridCellStore::ExchangeRows(int A, int B) {
  if (A < 0 || B < 0 || A >= RowCount() || B >= RowCount()) return;
  std::swap(rows_[static_cast<std::size_t>(A)], rows_[static_cast<std::size_t>(B)]);
}

std::unique_ptr<TGridCellStore::Record> TGridCellStore::TakeRow(int Row) {
  if (Row < 0 || Row >= RowCount()) return nullptr;
  Record& rec = rows_[static_cast<std::size_t>(Row)];
  // An empty row comes back as null, and the PutRow that takes a pointer turns null into an empty
  // row again.
  if (rec.Empty()) return nullptr;
  return std::make_unique<Record>(std::move(rec));
}

TGridCellStore::Record TGridCellStore::ReleaseRow(int Row) {
  if (Row < 0 || Row >= RowCount()) return Record();
  return std::move(rows_[static_cast<std::size_t>(Row)]);
}

void TGridCellStore::PutRow(int Row, Record&& Value) {
  if (Row < 0 || Row >= RowCount()) return;
  // The grid may have become narrower since the row was taken out; a row must not hold cells past
  // the last column.
  Value.Truncate(cols_);
  rows_[static_cast<std::size_t>(Row)] = std::move(Value);
}

void TGridCellStore::PutRow(int Row, Record&& Value, int ValueCols) {
  if (Row < 0 || Row >= RowCount()) return;
  // ValueCols is the width the row was kept for; if that still fits, cutting is not needed.
  if (ValueCols > cols_) Value.Truncate(cols_);
  rows_[static_cast<std::size_t>(Row)] = std::move(Value);
}

void TGridCellStore::PutRow(int Row, std::unique_ptr<Record> Value) {
  if (Row < 0 || Row >= RowCount()) return;
  Record& rec = rows_[static_cast<std::size_t>(Row)];
  if (!Value) {
    rec = Record();
    return;
  }
  Value->Truncate(cols_);
  rec = std::move(*Value);
}

// Entry i of the result is the old index of the row that ends up at i: the last rows go to Places,
// the others fill the gaps in order. Places must ascend. Five rows with places 1 and 3 give 0, 3,
// 1, 4, 2.
std::vector<int> SpreadOrder(std::size_t Rows, const std::vector<int>& Places) {
  const std::size_t m = Places.size();
  std::vector<int> order(Rows);
  std::size_t from = 0, p = 0;
  for (std::size_t i = 0; i < Rows; ++i)
    order[i] = p < m && static_cast<std::size_t>(Places[p]) == i ? static_cast<int>(Rows - m + p++) : static_cast<int>(from++);
  return order;
}

// The reverse of SpreadOrder: the listed rows go to the end. Five rows with 1 and 3 listed give 0,
// 2, 4, 1, 3. Rows must ascend without duplicates and stay below Count, or more entries would be
// written than order holds.
std::vector<int> GatherOrder(std::size_t Count, const std::vector<int>& Rows) {
  std::vector<int> order(Count);
  std::size_t write = 0, p = 0;
  for (std::size_t i = 0; i < Count; ++i) {
    if (p < Rows.size() && static_cast<std::size_t>(Rows[p]) == i) ++p;
    else order[write++] = static_cast<int>(i);
  }
  for (int r : Rows) order[write++] = r;
  return order;
}

void TGridCellStore::GatherRows(const std::vector<int>& Rows) {
  // The gathered rows mostly hold nothing: their records have left the store.
  GatherToEnd(rows_, Rows);
}

void TGridCellStore::SpreadRows(const std::vector<int>& Places) {
  const std::size_t n = rows_.size(), m = Places.size();
  if (m == 0 || m > n) return;
  // The usual case: the rows that spread were just added and hold nothing. One pass from the
  // bottom then moves each row once, and the places are left empty.
  const bool empty = std::all_of(rows_.end() - static_cast<std::ptrdiff_t>(m), rows_.end(),
                                 [](const Record& R) { return R.Empty(); });
  if (!empty) {
    PermuteRows(SpreadOrder(n, Places));
    return;
  }
  // from is one past the last row still to be moved. With 5 rows and places 1 and 3, row 2 goes to
  // 4, 3 is emptied, row 1 goes to 2 and 1 is emptied; row 0 stays, as the loop ends with the last
  // place.
  std::size_t from = n - m, p = m;
  for (std::size_t i = n; i-- > 0 && p > 0;) {
    if (static_cast<std::size_t>(Places[p - 1]) == i) {
      // Row i has moved down already, or is one of the empty rows.
      --p;
      rows_[i] = Record();
    } else {
      rows_[i] = std::move(rows_[--from]);
    }
  }
}

// Row i receives the row that was at Order[i]: for A B C, the order 2, 0, 1 gives C, A, B. A list
// of the wrong length changes nothing.
void TGridCellStore::PermuteRows(const std::vector<int>& Order) {
  if (static_cast<int>(Order.size()) != RowCount()) return;
  // In place, one cycle of the permutation after the other: a row that stays where it is costs
  // a comparison, and no second list of a million records is made.
  std::vector<bool> done(Order.size(), false);
  for (std::size_t start = 0; start < Order.size(); ++start) {
    if (done[start] || Order[start] == static_cast<int>(start)) continue;
    // Taking out the first row of the cycle leaves a hole; each step fills the hole and opens the
    // next, and the kept row goes into the last one.
    Record kept = std::move(rows_[start]);
    std::size_t at = start;
    for (;;) {
      done[at] = true;
      const auto from = static_cast<std::size_t>(Order[at]);
      // Besides the normal end, an index out of range or one already used stops the cycle, so a
      // faulty list can't lead outside rows_ or loop forever.
      if (from == start || from >= Order.size() || done[from]) break;  // the cycle closes
      rows_[at] = std::move(rows_[from]);
      at = from;
    }
    rows_[at] = std::move(kept);
  }
}
