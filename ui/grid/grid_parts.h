// Parts of the string grid that its data features fill in: the floating footer, the OLE drop
// source and target bound to the grid, and the filter-row editors. Each keeps its values and
// answers neutrally until those features are built.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/component.h"
#include "platform/gui/combobox.h"
#include "platform/gui/stdctrls.h"
#include "ui/core/drag_drop.h"

class TBaseGrid;

enum TFooterStyle { fsFixedLastRow, fsColumnPreview, fsCustomPreview, fsCustomPaint };

// A custom footer value: the handler sets Value (it starts empty) for the column and row.
using TCalcFooterEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;

class TFloatingFooter : public TComponent {
public:
  explicit TFloatingFooter(TBaseGrid* AGrid);
  TBaseGrid* Grid() const { return grid_; }
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool Value) { visible_ = Value; }
  TFooterStyle FooterStyle = fsFixedLastRow;
  bool CalculateHiddenRows = false;
  bool CalculationEnabled = true;
  TCalcFooterEvent OnCalcFooter;
  TColor Color() const { return color_; }
  virtual void SetColor(TColor Value) { color_ = Value; }
  // Paints the footer panel again (there is no panel until the footer features make one).
  virtual void RepaintPanel() {}

private:
  TBaseGrid* grid_;
  bool visible_ = false;
  TColor color_ = clBtnFace;
};

// The grid as a source of drags (StartTextDragDrop, StartColumnDragDrop): the drop source's
// hooks bound to its grid.
class TGridDropSource : public TQSGDropSource {
public:
  explicit TGridDropSource(TBaseGrid* AGrid) : grid_(AGrid) {}
  TBaseGrid* Grid() const { return grid_; }
  // Remembers a copy or move effect (grid_drop_source.cpp).
  void CurrentEffect(DWORD Effect) override;
  // Moves the header drag button with the cursor.
  void QueryDrag() override;
  void DragDropStop() override;
  DWORD LastEffect() const { return lastEffect_; }

private:
  TBaseGrid* grid_;
  DWORD lastEffect_ = 0;
};

// The filter-row editors: CommitEdit ends the input and answers whether it was accepted.
class TGridTransEdit : public TEdit {
public:
  using TEdit::TEdit;
  virtual bool CommitEdit() { return true; }
};

class TGridTransCombo : public TComboBox {
public:
  using TComboBox::TComboBox;
  virtual bool CommitEdit() { return true; }
};
