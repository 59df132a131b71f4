// The floating footer taken out of the grid while rows are counted, moved or cut.
#pragma once

#include <string>
#include <vector>

class TObject;
class TQvStringGrid;

// Hides the floating footer for the scope and shows it again after, with FixedFooters as it was.
// A last-row footer's row stays meanwhile as the grid's last row. A previewing footer's row under
// its panel leaves with the panel, so that the scope counts and moves only the grid's own rows,
// and comes back as the last row with its texts and cell objects. With KeepPreview a previewing
// footer stays shown (for callers that keep its row last themselves).
class TFooterParked {
public:
  explicit TFooterParked(TQvStringGrid& Grid, bool KeepPreview = false);
  ~TFooterParked();
  TFooterParked(const TFooterParked&) = delete;
  TFooterParked& operator=(const TFooterParked&) = delete;
  bool Visible() const { return visible_; }
  // FixedFooters from before the scope.
  int Footers() const { return footers_; }
  // Whether the footer is hidden meanwhile.
  bool Parked() const { return parked_; }

private:
  void TakeAddedRow();
  void PutAddedRowBack();
  TQvStringGrid& g_;
  bool visible_;
  int footers_;
  bool parked_;
  bool rowTaken_ = false;
  std::vector<std::string> texts_;
  std::vector<TObject*> objects_;
};
