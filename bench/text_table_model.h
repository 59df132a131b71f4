// The QTableView side of the grid benchmarks: a read-only model whose display texts come from a
// function of column and row, so both sides show the same texts.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <string>
#include <utility>

class TextTableModel : public QAbstractTableModel {
public:
  TextTableModel(int Rows, int Cols, std::function<std::string(int Col, int Row)> Text)
      : rows_(Rows), cols_(Cols), text_(std::move(Text)) {}
  int rowCount(const QModelIndex&) const override { return rows_; }
  int columnCount(const QModelIndex&) const override { return cols_; }
  QVariant data(const QModelIndex& i, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return QString::fromStdString(text_(i.column(), i.row()));
  }

private:
  int rows_, cols_;
  std::function<std::string(int, int)> text_;
};
