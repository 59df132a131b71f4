// The header image that follows the mouse while a column is dragged: a bordered pop-up painted as
// the grid's fixed cell with the column's caption.
#pragma once

#include <string>

#include "platform/gui/controls.h"

class TQvStringGrid;

class THeaderDragButton : public TCustomControl {
public:
  explicit THeaderDragButton(TComponent* AOwner);

  const std::string& Caption() const { return TCustomControl::Caption(); }
  void SetCaption(const std::string& Value);
  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  TQvStringGrid* Grid() const { return grid_; }
  void SetGrid(TQvStringGrid* Value) { grid_ = Value; }

protected:
  void Paint() override;

private:
  bool flat_ = false;
  TQvStringGrid* grid_ = nullptr;
};
