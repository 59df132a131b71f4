// Filtering 1,000,000 rows of five columns (a row tag, a number, two words, a text): the string
// grid's FilterActive with a wildcard condition, with a numeric range, switched off again, and a
// five-key narrow-down, next to QSortFilterProxyModel over a table model holding the same texts
// with the equivalent QRegularExpression (setFilterFixedString per key for the narrow-down). Both
// sides run in one process on the same texts; each step is repeated and the medians and ratios
// printed (goal: at most 1.0x the proxy model each). The proxy model gets each new filter with its
// source model detached and builds its row map once when attached again: set on a proxy holding a
// map, it inserts and removes the rows range by range, which at 1,000,000 rows takes minutes a
// step (it grows with the square of the row count), so the benchmark would not finish.
#include <QAbstractTableModel>
#include <QApplication>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_stats.h"
#include "platform/gui/forms.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/string_grid.h"

namespace {

constexpr int Rows = 1000000, Cols = 5, Repeats = 3;
const char* const kKeys = "abcde";

std::vector<std::vector<std::string>> MakeRows() {
  std::mt19937 rng(7);
  const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "abcde", "foxtrot", "golf"};
  std::vector<std::vector<std::string>> rows(Rows);
  for (int i = 0; i < Rows; ++i) {
    std::string text;
    for (int k = 0; k < 6; ++k) text += static_cast<char>('a' + rng() % 6);
    rows[i] = {std::to_string(i), std::to_string(rng() % 10000000),
               std::string(words[rng() % 8]) + " " + words[rng() % 8], words[rng() % 8], text};
  }
  return rows;
}

class RowsModel : public QAbstractTableModel {
public:
  explicit RowsModel(const std::vector<std::vector<std::string>>& Rows) {
    texts_.reserve(Rows.size());
    for (const auto& r : Rows) {
      std::vector<QString> row;
      for (const auto& t : r) row.push_back(QString::fromLatin1(t.c_str()));
      texts_.push_back(std::move(row));
    }
  }
  int rowCount(const QModelIndex& = QModelIndex()) const override { return static_cast<int>(texts_.size()); }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return Cols; }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (Role != Qt::DisplayRole) return {};
    return texts_[static_cast<std::size_t>(Index.row())][static_cast<std::size_t>(Index.column())];
  }

private:
  std::vector<std::vector<QString>> texts_;
};

// Sets what the proxy filters with and lets it filter all rows in one pass.
template <typename SetFilter> int Refilter(QSortFilterProxyModel& Proxy, QAbstractItemModel& Source, SetFilter Set) {
  Proxy.setSourceModel(nullptr);
  Set();
  Proxy.setSourceModel(&Source);
  return Proxy.rowCount();
}

struct Step {
  const char* name;
  std::vector<double> grid, proxy;
};

void SetCondition(TQvStringGrid& G, int Col, const std::string& Condition) {
  G.Filter()->Clear();
  TFilterData* f = G.Filter()->Add();
  f->SetColumn(Col);
  f->SetCondition(Condition);
  f->CaseSensitive = false;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterGridDataWithGrid();
  const auto data = MakeRows();

  TForm form(nullptr);
  form.SetBounds(0, 0, 620, 520);
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 600, 500);
  grid->SetColCount(Cols);
  grid->SetRowCount(Rows + 1);
  grid->SetFixedRows(1);
  for (int i = 0; i < Rows; ++i)
    for (int c = 0; c < Cols; ++c) grid->SetPlainCell(c, i + 1, data[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)]);
  TGridDataFeatures& features = *GridDataFeatures(*grid);

  RowsModel model(data);
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&model);
  proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
  int sink = 0;

  Step wildcard{"wildcard on", {}, {}}, wildcardOff{"wildcard off", {}, {}}, range{"numeric range", {}, {}},
      rangeOff{"range off", {}, {}}, narrow{"narrow-down 5 keys", {}, {}};
  for (int rep = 0; rep < Repeats; ++rep) {
    SetCondition(*grid, 3, "a*");
    wildcard.grid.push_back(Millis([&] { features.SetFilterActive(true); }));
    sink += grid->RowCount();
    wildcardOff.grid.push_back(Millis([&] { features.SetFilterActive(false); }));
    SetCondition(*grid, 1, ">=1000000&<3000000");
    range.grid.push_back(Millis([&] { features.SetFilterActive(true); }));
    sink += grid->RowCount();
    rangeOff.grid.push_back(Millis([&] { features.SetFilterActive(false); }));
    narrow.grid.push_back(Millis([&] {
      std::string typed;
      for (int k = 0; k < 5; ++k) {
        typed += kKeys[k];
        features.NarrowDownFilter(typed, 0, 4);
        sink += grid->RowCount();
      }
    }));
    features.NarrowDownFilter("", 0, 4);
    grid->Filter()->Clear();
    if (grid->RowCount() != Rows + 1) std::fprintf(stderr, "rows lost: %d\n", grid->RowCount());

    const auto setExpression = [&](int Column, const QRegularExpression& Expression) {
      return Refilter(proxy, model, [&] {
        proxy.setFilterKeyColumn(Column);
        proxy.setFilterRegularExpression(Expression);
      });
    };
    wildcard.proxy.push_back(Millis([&] {
      sink += setExpression(3, QRegularExpression(QRegularExpression::wildcardToRegularExpression("a*"),
                                                  QRegularExpression::CaseInsensitiveOption));
    }));
    wildcardOff.proxy.push_back(Millis([&] { sink += setExpression(3, QRegularExpression()); }));
    range.proxy.push_back(Millis([&] { sink += setExpression(1, QRegularExpression("^[12][0-9]{6}$")); }));
    rangeOff.proxy.push_back(Millis([&] { sink += setExpression(1, QRegularExpression()); }));
    narrow.proxy.push_back(Millis([&] {
      QString typed;
      for (int k = 0; k < 5; ++k) {
        typed += QChar(kKeys[k]);
        sink += Refilter(proxy, model, [&] {
          proxy.setFilterKeyColumn(4);
          proxy.setFilterFixedString(typed);
        });
      }
    }));
    Refilter(proxy, model, [&] { proxy.setFilterFixedString(QString()); });
  }
  std::printf("%-20s %12s %12s %8s\n", "step", "grid ms", "proxy ms", "ratio");
  for (const Step* s : {&wildcard, &wildcardOff, &range, &rangeOff, &narrow}) {
    const double g = Median(s->grid), p = Median(s->proxy);
    std::printf("%-20s %12.1f %12.1f %8.2f\n", s->name, g, p, p > 0 ? g / p : 0.0);
  }
  std::printf("(checksum %d)\n", sink);
  return 0;
}
