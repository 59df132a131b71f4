// The grid's cell store keeps a row's texts packed in one buffer. These tests hold it against a
// plain table of strings and objects: every write, move, resize and row hand-over must leave the
// same cells as the table, with empty and long texts, rows shorter and longer than the column
// count, and texts written from the row they land in.
#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/gui/grid/grid_store.h"

namespace {

// The reference: a full table, every cell a text and an object.
struct Table {
  int cols = 0;
  std::vector<std::vector<std::string>> texts;
  std::vector<std::vector<TObject*>> objects;

  void SetSize(int Cols, int Rows) {
    cols = Cols;
    texts.resize(static_cast<std::size_t>(Rows));
    objects.resize(static_cast<std::size_t>(Rows));
    for (auto& r : texts) r.resize(static_cast<std::size_t>(Cols));
    for (auto& r : objects) r.resize(static_cast<std::size_t>(Cols), nullptr);
  }
  template <class V>
  static void Move(V& Items, int From, int To) {
    auto v = std::move(Items[static_cast<std::size_t>(From)]);
    Items.erase(Items.begin() + From);
    Items.insert(Items.begin() + To, std::move(v));
  }
};

void ExpectSame(const TGridCellStore& Store, const Table& T, const std::string& Step) {
  ASSERT_EQ(Store.ColCount(), T.cols) << Step;
  ASSERT_EQ(Store.RowCount(), static_cast<int>(T.texts.size())) << Step;
  for (int r = 0; r < Store.RowCount(); ++r)
    for (int c = -1; c <= T.cols; ++c) {
      const bool inside = c >= 0 && c < T.cols;
      const auto rr = static_cast<std::size_t>(r), cc = static_cast<std::size_t>(c);
      ASSERT_EQ(std::string(Store.Text(c, r)), inside ? T.texts[rr][cc] : "") << Step << " at " << c << "," << r;
      ASSERT_EQ(Store.Object(c, r), inside ? T.objects[rr][cc] : nullptr) << Step << " at " << c << "," << r;
    }
}

std::string MakeText(std::mt19937& Rng, int Serial) {
  switch (Rng() % 6) {
    case 0: return {};
    case 1: return std::string(1 + Rng() % 3, char('a' + Serial % 26));
    case 2: return "cell " + std::to_string(Serial);
    case 3: return std::string(200 + Rng() % 2000, char('A' + Serial % 26));  // long
    case 4: return std::string("with\0zero", 9);
    default: return "Zeile " + std::to_string(Serial) + "\r\nzwei";
  }
}

}  // namespace

TEST(GridCellStore, EveryOperationLeavesTheCellsOfAPlainTable) {
  std::vector<TObject> objects(8);
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::mt19937 rng(seed);
    TGridCellStore store;
    Table table;
    store.SetSize(6, 7);
    table.SetSize(6, 7);
    std::vector<std::unique_ptr<TGridCellStore::Record>> out;  // rows handed out
    std::vector<Table> outRows;
    for (int step = 0; step < 600; ++step) {
      const int rows = store.RowCount(), cols = store.ColCount();
      const int r = rows ? int(rng() % unsigned(rows)) : 0, c = cols ? int(rng() % unsigned(cols)) : 0;
      const int op = int(rng() % 20);
      std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " + std::to_string(op);
      if (rows == 0 || cols == 0) {
        store.SetSize(3 + int(rng() % 6), 3 + int(rng() % 6));
        table.SetSize(store.ColCount(), store.RowCount());
      } else if (op < 8) {
        const std::string text = MakeText(rng, step);
        store.SetText(c, r, text);
        table.texts[size_t(r)][size_t(c)] = text;
      } else if (op == 8) {
        // A text of the same row, read in place, written to another column of it.
        const int from = int(rng() % unsigned(cols));
        store.SetText(c, r, store.Text(from, r));
        table.texts[size_t(r)][size_t(c)] = table.texts[size_t(r)][size_t(from)];
      } else if (op == 9) {
        TObject* o = rng() % 3 ? &objects[rng() % objects.size()] : nullptr;
        store.SetObject(c, r, o);
        table.objects[size_t(r)][size_t(c)] = o;
      } else if (op == 10) {
        const int to = int(rng() % unsigned(rows));
        store.MoveRow(r, to);
        Table::Move(table.texts, r, to);
        Table::Move(table.objects, r, to);
      } else if (op == 11) {
        const int to = int(rng() % unsigned(cols));
        store.MoveCol(c, to);
        for (auto& row : table.texts) Table::Move(row, c, to);
        for (auto& row : table.objects) Table::Move(row, c, to);
      } else if (op == 12) {
        const int b = int(rng() % unsigned(rows));
        store.ExchangeRows(r, b);
        std::swap(table.texts[size_t(r)], table.texts[size_t(b)]);
        std::swap(table.objects[size_t(r)], table.objects[size_t(b)]);
      } else if (op == 13 && rng() % 2) {
        // The last rows spread to some places, the others keep their order around them; the
        // last rows are mostly emptied first (as rows just added).
        const std::size_t m = 1 + rng() % size_t(rows);
        if (rng() % 4)
          for (int i = rows - int(m); i < rows; ++i) {
            store.ReleaseRow(i);
            table.texts[size_t(i)].assign(size_t(cols), "");
            table.objects[size_t(i)].assign(size_t(cols), nullptr);
          }
        std::vector<int> all(static_cast<std::size_t>(rows)), places;
        for (int i = 0; i < rows; ++i) all[size_t(i)] = i;
        std::sample(all.begin(), all.end(), std::back_inserter(places), m, rng);
        store.SpreadRows(places);
        Table t = table;
        std::size_t from = 0, p = 0;
        for (int i = 0; i < rows; ++i) {
          const std::size_t src = p < m && places[p] == i ? size_t(rows) - m + p++ : from++;
          t.texts[size_t(i)] = table.texts[src];
          t.objects[size_t(i)] = table.objects[src];
        }
        table = t;
      } else if (op == 13 && rng() % 2) {
        // Some rows go to the end in their order, the others move up in theirs.
        const std::size_t m = 1 + rng() % size_t(rows);
        std::vector<int> all(static_cast<std::size_t>(rows)), gathered;
        for (int i = 0; i < rows; ++i) all[size_t(i)] = i;
        std::sample(all.begin(), all.end(), std::back_inserter(gathered), m, rng);
        store.GatherRows(gathered);
        Table t = table;
        std::size_t to = 0, p = 0;
        for (int i = 0; i < rows; ++i) {
          if (p < m && gathered[p] == i) {
            ++p;
            continue;
          }
          t.texts[to] = table.texts[size_t(i)];
          t.objects[to++] = table.objects[size_t(i)];
        }
        for (int g : gathered) {
          t.texts[to] = table.texts[size_t(g)];
          t.objects[to++] = table.objects[size_t(g)];
        }
        table = t;
      } else if (op == 13) {
        std::vector<int> order(static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i) order[size_t(i)] = i;
        std::shuffle(order.begin(), order.end(), rng);
        store.PermuteRows(order);
        Table t = table;
        for (int i = 0; i < rows; ++i) {
          t.texts[size_t(i)] = table.texts[size_t(order[size_t(i)])];
          t.objects[size_t(i)] = table.objects[size_t(order[size_t(i)])];
        }
        table = t;
      } else if (op == 14) {
        const int newCols = 1 + int(rng() % 9), newRows = 1 + int(rng() % 9);
        store.SetSize(newCols, newRows);
        table.SetSize(newCols, newRows);
      } else if (op == 15 || op == 16) {
        // The row leaves the store whole and the row is empty.
        // Either way out: boxed (null for a row that held nothing) or by value.
        if (op == 15) out.push_back(store.TakeRow(r));
        else out.push_back(std::make_unique<TGridCellStore::Record>(store.ReleaseRow(r)));
        Table one;
        one.cols = cols;
        one.texts = {table.texts[size_t(r)]};
        one.objects = {table.objects[size_t(r)]};
        outRows.push_back(one);
        table.texts[size_t(r)].assign(size_t(cols), "");
        table.objects[size_t(r)].assign(size_t(cols), nullptr);
      } else if (!out.empty()) {
        // A row handed out comes back into some row, cut to the columns the store has now.
        const std::size_t k = rng() % out.size();
        if (out[k] && rng() % 2) store.PutRow(r, std::move(*out[k]));
        else store.PutRow(r, std::move(out[k]));
        for (int i = 0; i < cols; ++i) {
          const bool had = i < outRows[k].cols;
          table.texts[size_t(r)][size_t(i)] = had ? outRows[k].texts[0][size_t(i)] : "";
          table.objects[size_t(r)][size_t(i)] = had ? outRows[k].objects[0][size_t(i)] : nullptr;
        }
        out.erase(out.begin() + std::ptrdiff_t(k));
        outRows.erase(outRows.begin() + std::ptrdiff_t(k));
      }
      ExpectSame(store, table, what);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(GridCellStore, RowsHoldTextsUpToTheirLastWrittenColumnOnly) {
  TGridCellStore store;
  store.SetSize(4, 3);
  // Nothing written: nothing held, and an empty text past the end holds nothing either.
  store.SetText(2, 0, "");
  EXPECT_EQ(store.TakeRow(0), nullptr);
  // A long text between short ones; rewriting it shorter and longer keeps the neighbours.
  const std::string longText(100000, 'x');
  store.SetText(0, 1, "a");
  store.SetText(1, 1, longText);
  store.SetText(2, 1, "c");
  store.SetText(1, 1, "b");
  EXPECT_EQ(store.Text(0, 1), "a");
  EXPECT_EQ(store.Text(1, 1), "b");
  EXPECT_EQ(store.Text(2, 1), "c");
  store.SetText(1, 1, longText + longText);
  EXPECT_EQ(store.Text(1, 1).size(), 200000u);
  EXPECT_EQ(store.Text(2, 1), "c");
  // Texts written past the columns are refused, and fewer columns cut the rest of a row.
  store.SetText(4, 1, "outside");
  EXPECT_EQ(store.Text(4, 1), "");
  store.SetSize(2, 3);
  store.SetSize(4, 3);
  EXPECT_EQ(store.Text(0, 1), "a");
  EXPECT_EQ(store.Text(2, 1), "");
  // An empty text ends up empty, not as the text it replaced.
  store.SetText(0, 1, "");
  EXPECT_EQ(store.Text(0, 1), "");
  EXPECT_EQ(store.Text(1, 1).size(), 200000u);
}

TEST(GridCellStore, ARowHandedOutKeepsItsBuffersAndComesBackCutToTheColumns) {
  TGridCellStore store;
  store.SetSize(5, 2);
  TObject o;
  store.SetText(0, 0, "eins");
  store.SetText(4, 0, "fünf");
  store.SetObject(3, 0, &o);
  const char* where = store.Text(0, 0).data();
  std::unique_ptr<TGridCellStore::Record> row = store.TakeRow(0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(store.Text(0, 0), "");
  EXPECT_EQ(store.Object(3, 0), nullptr);
  EXPECT_EQ(row->Text(4), "fünf");
  EXPECT_EQ(row->Object(3), &o);
  // Fewer columns now: the record comes back with the first three, its text where it was.
  store.SetSize(3, 2);
  store.PutRow(1, std::move(row));
  EXPECT_EQ(store.Text(0, 1), "eins");
  EXPECT_EQ(store.Text(0, 1).data(), where);
  store.SetSize(5, 2);
  EXPECT_EQ(store.Text(4, 1), "");
  EXPECT_EQ(store.Object(3, 1), nullptr);
  // A row of objects only is handed out as well; a null record empties a row.
  store.SetObject(1, 0, &o);
  EXPECT_NE(store.TakeRow(0), nullptr);
  store.PutRow(1, nullptr);
  EXPECT_EQ(store.Text(0, 1), "");
}

// A record put back with the column count it was taken with is cut only when the store has fewer
// columns now; with as many or more it comes back whole.
TEST(GridCellStore, ARecordPutBackWithItsColumnCountIsCutOnlyWhenTheStoreShrank) {
  struct Case {
    int colsNow;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {{5, {"a", "", "c", "", "e"}}, {6, {"a", "", "c", "", "e", ""}}, {3, {"a", "", "c"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colsNow);
    TGridCellStore store;
    store.SetSize(5, 2);
    store.SetText(0, 0, "a");
    store.SetText(2, 0, "c");
    store.SetText(4, 0, "e");
    TGridCellStore::Record row = store.ReleaseRow(0);
    store.SetSize(c.colsNow, 2);
    store.PutRow(1, std::move(row), 5);
    std::vector<std::string> texts;
    for (int col = 0; col < c.colsNow; ++col) texts.emplace_back(store.Text(col, 1));
    EXPECT_EQ(texts, c.texts);
    // Growing again shows nothing of what was cut.
    store.SetSize(6, 2);
    EXPECT_EQ(store.Text(4, 1), c.colsNow >= 5 ? "e" : "");
  }
}

// A walk asks for rows ahead of the one it works on, past the last row near the end: a row
// outside the store has no record, and the hints read a record as it stands (a row never
// written, one with a null object among its objects) without changing it.
TEST(GridCellStore, RowRecordsForHintsAreTheRowsOwnAndNoneOutsideTheStore) {
  TGridCellStore store;
  store.SetSize(3, 3);
  TObject o;
  store.SetText(0, 0, "x");
  store.SetObject(2, 0, &o);
  store.SetObject(1, 1, &o);
  store.SetObject(1, 1, nullptr);
  for (int row : {-1, 3, 3 + 24, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(store.RowRecord(row), nullptr);
  }
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const TGridCellStore::Record* record = store.RowRecord(row);
    ASSERT_NE(record, nullptr);
    record->PrefetchObjectList();
    record->PrefetchObjectArray();
    record->PrefetchObjects();
    for (int col = 0; col < 3; ++col) {
      EXPECT_EQ(record->Object(col), store.Object(col, row));
      EXPECT_EQ(record->Text(col), store.Text(col, row));
    }
  }
  EXPECT_EQ(store.Object(2, 0), &o);
  EXPECT_EQ(store.Text(0, 0), "x");
}
