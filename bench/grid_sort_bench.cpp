// Sorting 1,000,000 rows of five columns (a number, a date, a time of day, a text, a row tag):
// the string grid's SortByColumn (ssAutomatic, on the number column), its index sort (date
// ascending, then text descending) and RestoreRowOrder, next to a std::stable_sort of row indexes
// on keys parsed beforehand and QSortFilterProxyModel::sort over a QStandardItemModel holding the
// same texts (sorting by the number column as numbers). All run in one process on the same texts;
// each is repeated and the medians and ratios printed (goal: at most 3x std::stable_sort and at
// most 1.0x the proxy model).
#include <QApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_stats.h"
#include "platform/base/datetime.h"
#include "platform/gui/forms.h"
#include "ui/core/int_list.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/string_grid.h"

namespace {

constexpr int Cols = 5, Repeats = 3;
// 1,000,000 unless the first argument gives another row count.
int Rows = 1000000;

struct Row {
  std::string number, date, time, text;
  double key = 0;
};

std::vector<Row> MakeRows() {
  std::mt19937 rng(42);
  std::vector<Row> rows(Rows);
  char buf[32];
  for (Row& r : rows) {
    const int n = static_cast<int>(rng() % 10000000);
    r.number = std::to_string(n);
    r.key = n;
    std::snprintf(buf, sizeof buf, "%02u.%02u.%04u", 1 + rng() % 28, 1 + rng() % 12, 1990 + rng() % 35);
    r.date = buf;
    std::snprintf(buf, sizeof buf, "%02u:%02u", rng() % 24, rng() % 60);
    r.time = buf;
    std::string t;
    for (int i = 0; i < 8; ++i) t += static_cast<char>('a' + rng() % 26);
    r.text = t;
  }
  return rows;
}

void Fill(TQvStringGrid& G, const std::vector<Row>& Data) {
  G.SetRowCount(Rows + 1);
  for (int i = 0; i < Rows; ++i) {
    const Row& r = Data[static_cast<std::size_t>(i)];
    G.SetPlainCell(0, i + 1, std::to_string(i));
    G.SetPlainCell(1, i + 1, r.number);
    G.SetPlainCell(2, i + 1, r.date);
    G.SetPlainCell(3, i + 1, r.time);
    G.SetPlainCell(4, i + 1, r.text);
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc > 1 && std::atoi(argv[1]) > 0) Rows = std::atoi(argv[1]);
  FormatSettings.DecimalSeparator = ',';
  FormatSettings.DateSeparator = '.';
  FormatSettings.ShortDateFormat = "dd.mm.yyyy";
  RegisterGridDataWithGrid();
  const std::vector<Row> data = MakeRows();

  TForm form(nullptr);
  form.SetBounds(0, 0, 620, 520);
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 600, 500);
  grid->SetColCount(Cols);
  TGridDataFeatures& features = *GridDataFeatures(*grid);

  QStandardItemModel model(Rows, Cols);
  for (int i = 0; i < Rows; ++i) {
    const Row& r = data[static_cast<std::size_t>(i)];
    model.setItem(i, 0, new QStandardItem(QString::number(i)));
    auto* number = new QStandardItem(QString::fromStdString(r.number));
    number->setData(r.key, Qt::UserRole);
    model.setItem(i, 1, number);
    model.setItem(i, 2, new QStandardItem(QString::fromStdString(r.date)));
    model.setItem(i, 3, new QStandardItem(QString::fromStdString(r.time)));
    model.setItem(i, 4, new QStandardItem(QString::fromStdString(r.text)));
  }

  std::vector<double> column, index, restore, stable, proxy;
  for (int rep = 0; rep < Repeats; ++rep) {
    Fill(*grid, data);
    features.ResetRowOrder();
    grid->SortSettings()->SetAutoFormat(true);
    column.push_back(Millis([&] { features.SortByColumn(1); }));
    restore.push_back(Millis([&] { features.RestoreRowOrder(); }));
    grid->SortIndexes()->Clear();
    grid->SortIndexes()->AddIndex(2, true);
    grid->SortIndexes()->AddIndex(4, false);
    index.push_back(Millis([&] { features.SortByIndexColumns(); }));

    std::vector<int> order(Rows);
    for (int i = 0; i < Rows; ++i) order[static_cast<std::size_t>(i)] = i;
    stable.push_back(Millis([&] {
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return data[static_cast<std::size_t>(a)].key < data[static_cast<std::size_t>(b)].key;
      });
    }));

    QSortFilterProxyModel sorter;
    sorter.setSourceModel(&model);
    sorter.setSortRole(Qt::UserRole);
    proxy.push_back(Millis([&] { sorter.sort(1, Qt::AscendingOrder); }));
  }
  const double c = Median(column), i = Median(index), r = Median(restore), s = Median(stable), p = Median(proxy);
  std::printf("grid sort, %d rows x %d columns (medians of %d)\n", Rows, Cols, Repeats);
  std::printf("  SortByColumn (ssAutomatic, numbers)   %10.1f ms\n", c);
  std::printf("  SortByIndexColumns (date, text desc)  %10.1f ms\n", i);
  std::printf("  RestoreRowOrder                       %10.1f ms\n", r);
  std::printf("  std::stable_sort, parsed keys         %10.1f ms\n", s);
  std::printf("  QSortFilterProxyModel::sort           %10.1f ms\n", p);
  std::printf("  SortByColumn / stable_sort  %6.2fx (goal <= 3)\n", c / s);
  std::printf("  SortByColumn / proxy model  %6.2fx (goal <= 1.0)\n", c / p);
  return 0;
}
