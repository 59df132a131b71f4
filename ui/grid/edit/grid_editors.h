// The special editors of a string grid: one instance of each kind, owned by the grid, made with
// the grid or on first use through a getter each.
#pragma once

class TQvStringGrid;

class TGridEditors {
public:
  explicit TGridEditors(TQvStringGrid& Grid);
  TGridEditors(const TGridEditors&) = delete;
  TGridEditors& operator=(const TGridEditors&) = delete;
  ~TGridEditors();

  TQvStringGrid& Grid() const { return grid_; }

private:
  TQvStringGrid& grid_;
};
