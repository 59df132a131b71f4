// The list view in its report style: a header of columns (caption, width, alignment) over rows of
// items, each a caption and the texts of the further columns (sub-items). Stands in for the
// framework's TListView as far as a table preview needs it; it draws itself with optional grid
// lines and does not scroll.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/controls.h"

class TListView;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

class TListColumn {
public:
  explicit TListColumn(TListView* Owner) : owner_(Owner) {}
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value);
  int Width() const { return width_; }
  void SetWidth(int Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  int Index() const;

private:
  TListView* owner_;
  std::string caption_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
};

class TListColumns {
public:
  explicit TListColumns(TListView* Owner) : owner_(Owner) {}
  int Count() const { return static_cast<int>(columns_.size()); }
  TListColumn* Items(int Index) const;
  TListColumn* operator[](int Index) const { return Items(Index); }
  TListColumn* Add();
  void Delete(int Index);
  void Clear();
  int IndexOf(const TListColumn* Column) const;

private:
  TListView* owner_;
  std::vector<std::unique_ptr<TListColumn>> columns_;
};

class TListItem {
public:
  explicit TListItem(TListView* Owner) : owner_(Owner) {}
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value);
  // The texts of columns 1, 2, ...
  const std::vector<std::string>& SubItems() const { return subItems_; }
  void AddSubItem(const std::string& Text);
  void SetSubItem(int Index, const std::string& Text);
  void ClearSubItems();
  // The text shown in a column: the caption in column 0, else sub-item Column - 1 (empty when
  // there is none).
  std::string ColumnText(int Column) const;

private:
  TListView* owner_;
  std::string caption_;
  std::vector<std::string> subItems_;
};

class TListItems {
public:
  explicit TListItems(TListView* Owner) : owner_(Owner) {}
  int Count() const { return static_cast<int>(items_.size()); }
  TListItem* Item(int Index) const;
  TListItem* operator[](int Index) const { return Item(Index); }
  TListItem* Add();
  void Delete(int Index);
  void Clear();

private:
  TListView* owner_;
  std::vector<std::unique_ptr<TListItem>> items_;
};

class TListView : public TCustomControl {
public:
  explicit TListView(TComponent* AOwner);
  ~TListView() override;

  TListColumns& Columns() { return columns_; }
  TListItems& Items() { return items_; }
  TViewStyle ViewStyle() const { return viewStyle_; }
  void SetViewStyle(TViewStyle Value);
  bool GridLines() const { return gridLines_; }
  void SetGridLines(bool Value);
  bool RowSelect() const { return rowSelect_; }
  void SetRowSelect(bool Value) { rowSelect_ = Value; }
  bool ColumnClick() const { return columnClick_; }
  void SetColumnClick(bool Value) { columnClick_ = Value; }
  bool ShowColumnHeaders() const { return showColumnHeaders_; }
  void SetShowColumnHeaders(bool Value);
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int Value);

  // Height of the header and of one row in the present font.
  int HeaderHeight();
  int RowHeight();

  // --- platform internals
  void Changed() { Invalidate(); }

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  TListColumns columns_;
  TListItems items_;
  TViewStyle viewStyle_ = vsIcon;
  bool gridLines_ = false;
  bool rowSelect_ = false;
  bool columnClick_ = true;
  bool showColumnHeaders_ = true;
  int itemIndex_ = -1;
};
