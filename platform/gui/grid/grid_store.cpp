#include "platform/gui/grid/grid_store.h"

#include <algorithm>

namespace {
const std::string kEmpty;

template <class V>
void MoveEntry(V& Items, int From, int To) {
  auto first = Items.begin();
  if (From < To)
    std::rotate(first + From, first + From + 1, first + To + 1);
  else
    std::rotate(first + To, first + From, first + From + 1);
}

// A row's texts grow by doubling, as a vector does, but never past the column count: a row
// filled cell by cell from the left keeps no room for texts it can never hold.
void GrowTexts(std::vector<std::string>& Texts, std::size_t Need, int Cols) {
  const std::size_t cols = static_cast<std::size_t>(Cols);
  if (Need > Texts.capacity()) Texts.reserve(std::min(cols, std::max(Need, 2 * Texts.capacity())));
  Texts.resize(Need);
}
}  // namespace

void TGridCellStore::SetSize(int Cols, int Rows) {
  Cols = std::max(0, Cols);
  Rows = std::max(0, Rows);
  rows_.resize(static_cast<std::size_t>(Rows));
  if (Cols < cols_) {
    for (auto& rec : rows_) {
      if (!rec) continue;
      if (static_cast<int>(rec->texts.size()) > Cols) rec->texts.resize(static_cast<std::size_t>(Cols));
      if (static_cast<int>(rec->objects.size()) > Cols) rec->objects.resize(static_cast<std::size_t>(Cols));
    }
  }
  cols_ = Cols;
}

const std::string& TGridCellStore::Text(int Col, int Row) const {
  if (Row < 0 || Row >= RowCount() || Col < 0) return kEmpty;
  const Record* rec = rows_[static_cast<std::size_t>(Row)].get();
  if (!rec || Col >= static_cast<int>(rec->texts.size())) return kEmpty;
  return rec->texts[static_cast<std::size_t>(Col)];
}

TObject* TGridCellStore::Object(int Col, int Row) const {
  if (Row < 0 || Row >= RowCount() || Col < 0) return nullptr;
  const Record* rec = rows_[static_cast<std::size_t>(Row)].get();
  if (!rec || Col >= static_cast<int>(rec->objects.size())) return nullptr;
  return rec->objects[static_cast<std::size_t>(Col)];
}

TGridCellStore::Record* TGridCellStore::Ensure(int Row) {
  auto& rec = rows_[static_cast<std::size_t>(Row)];
  if (!rec) rec = std::make_unique<Record>();
  return rec.get();
}

void TGridCellStore::SetText(int Col, int Row, std::string Value) {
  if (Row < 0 || Row >= RowCount() || Col < 0 || Col >= cols_) return;
  Record* rec = rows_[static_cast<std::size_t>(Row)].get();
  if (!rec) {
    if (Value.empty()) return;
    rec = Ensure(Row);
  }
  if (Col >= static_cast<int>(rec->texts.size())) {
    if (Value.empty()) return;
    GrowTexts(rec->texts, static_cast<std::size_t>(Col) + 1, cols_);
  }
  rec->texts[static_cast<std::size_t>(Col)] = std::move(Value);
}

void TGridCellStore::SetObject(int Col, int Row, TObject* Value) {
  if (Row < 0 || Row >= RowCount() || Col < 0 || Col >= cols_) return;
  Record* rec = rows_[static_cast<std::size_t>(Row)].get();
  if (!rec) {
    if (!Value) return;
    rec = Ensure(Row);
  }
  if (Col >= static_cast<int>(rec->objects.size())) {
    if (!Value) return;
    rec->objects.resize(static_cast<std::size_t>(Col) + 1, nullptr);
  }
  rec->objects[static_cast<std::size_t>(Col)] = Value;
}

void TGridCellStore::MoveRow(int From, int To) {
  if (From == To || From < 0 || To < 0 || From >= RowCount() || To >= RowCount()) return;
  MoveEntry(rows_, From, To);
}

void TGridCellStore::MoveCol(int From, int To) {
  if (From == To || From < 0 || To < 0 || From >= cols_ || To >= cols_) return;
  for (auto& rec : rows_) {
    if (!rec) continue;
    const std::size_t need = static_cast<std::size_t>(std::max(From, To)) + 1;
    if (rec->texts.size() < need) rec->texts.resize(need);
    MoveEntry(rec->texts, From, To);
    if (!rec->objects.empty()) {
      if (rec->objects.size() < need) rec->objects.resize(need, nullptr);
      MoveEntry(rec->objects, From, To);
    }
  }
}

void TGridCellStore::ExchangeRows(int A, int B) {
  if (A < 0 || B < 0 || A >= RowCount() || B >= RowCount()) return;
  std::swap(rows_[static_cast<std::size_t>(A)], rows_[static_cast<std::size_t>(B)]);
}

std::unique_ptr<TGridCellStore::Record> TGridCellStore::TakeRow(int Row) {
  if (Row < 0 || Row >= RowCount()) return nullptr;
  return std::move(rows_[static_cast<std::size_t>(Row)]);
}

void TGridCellStore::PutRow(int Row, std::unique_ptr<Record> Value) {
  if (Row < 0 || Row >= RowCount()) return;
  if (Value) {
    const std::size_t cols = static_cast<std::size_t>(cols_);
    if (Value->texts.size() > cols) Value->texts.resize(cols);
    if (Value->objects.size() > cols) Value->objects.resize(cols);
  }
  rows_[static_cast<std::size_t>(Row)] = std::move(Value);
}

void TGridCellStore::PermuteRows(const std::vector<int>& Order) {
  if (static_cast<int>(Order.size()) != RowCount()) return;
  std::vector<std::unique_ptr<Record>> rows(rows_.size());
  for (std::size_t i = 0; i < Order.size(); ++i) rows[i] = std::move(rows_[static_cast<std::size_t>(Order[i])]);
  rows_.swap(rows);
}
