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
  // Copies the looks, the style and the visibility (through its setter) of another footer.
  void Assign(const TFloatingFooter& Source);
  bool Visible() const { return visible_; }
  // Shows or hides the panel, makes the last row the fixed footer row (fsFixedLastRow) or adds
  // a row under the panel for the preview styles, and repaints the grid.
  void SetVisible(bool Value);
  TFooterStyle FooterStyle() const { return footerStyle_; }
  void SetFooterStyle(TFooterStyle Value);
  bool CalculateHiddenRows = true;
  // Off: the grid leaves the footer row's calculations alone.
  bool EnableCalculation = true;
  TCalcFooterEvent OnCalcFooter;
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value);
  int Column() const { return column_; }
  void SetColumn(int Value);
  // The HTML of fsCustomPreview; "<#n>" stands for the current row's text of column n.
  const std::string& CustomTemplate() const { return customTemplate_; }
  void SetCustomTemplate(const std::string& Value);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool Value);
  // The footer's height in pixels: the grid's default row height.
  int Height() const;
  // Whether the footer added the row that lies under its panel.
  bool RowAdded() const { return rowAdded_; }
  // Paints the footer panel again.
  void RepaintPanel();

private:
  bool Designing() const;
  void AdjustAddedRow();
  TBaseGrid* grid_;
  bool visible_ = false;
  TFooterStyle footerStyle_ = fsFixedLastRow;
  TColor color_ = clBtnFace;
  TColor borderColor_ = clNone;
  int column_ = 0;
  std::string customTemplate_;
  bool showHint_ = false;
  bool rowAdded_ = false;
};

// The grid as a source of drags (StartTextDragDrop, StartColumnDragDrop): the drop source's
// hooks bound to its grid.
class TGridDropSource : public TQSGDropSource {
public:
  explicit TGridDropSource(TBaseGrid* AGrid) : grid_(AGrid) {}
  TBaseGrid* Grid() const { return grid_; }
  // Remembers a copy or move effect (grid_drop_source.cpp).
  void CurrentEffect(DWORD Effect) override;
  // Moves the picture of the dragged cells (ShowCells), else the header drag button, with the
  // cursor.
  void QueryDrag() override;
  // Frees the picture of the dragged cells (ShowCells).
  void DragDropStop() override;
  DWORD LastEffect() const { return lastEffect_; }

private:
  TBaseGrid* grid_;
  DWORD lastEffect_ = 0;
};

// The editors of fixed cells and of the filter row, one of each per grid (owned by it, hidden until
// a fixed cell is edited). CommitEdit validates the text through OnCellValidate and stores it in
// the edited cell (display column); false when the value was refused: the invalid-entry balloon
// shows (a title or text being set), the editor keeps the focus and nothing is stored. Both commit
// as they lose the focus; Enter commits and does not reach the control.
class TQvStringGrid;

class TGridTransEdit : public TEdit {
public:
  // The owner is the grid whose fixed cells it edits.
  explicit TGridTransEdit(TComponent* AOwner);
  int Col() const { return col_; }
  int Row() const { return row_; }
  void SetCell(int ACol, int ARow) {
    col_ = ACol;
    row_ = ARow;
  }
  // Set by the caller when the edit serves the filter row: a commit then applies the column's
  // filter instead of firing OnEditCellDone.
  bool FilterRow() const { return filterRow_; }
  void SetFilterRow(bool Value) { filterRow_ = Value; }
  // Commits only while it shows.
  virtual bool CommitEdit();

protected:
  void DoExit() override;
  void KeyPress(char& Key) override;

private:
  TQvStringGrid* grid_;
  int col_ = -1;
  int row_ = -1;
  bool filterRow_ = false;
};

class TGridTransCombo : public TComboBox {
public:
  explicit TGridTransCombo(TComponent* AOwner);
  int Col() const { return col_; }
  int Row() const { return row_; }
  void SetCell(int ACol, int ARow) {
    col_ = ACol;
    row_ = ARow;
  }
  // Commits only while it shows (a closed combo holds no edit); a title alone shows the balloon
  // only when the combo has an edit part.
  virtual bool CommitEdit();
  // Widens the drop-down list to its widest item (measured on the grid's canvas).
  void AdjustDropDownWidth();

protected:
  void DoExit() override;
  void KeyPress(char& Key) override;

private:
  TQvStringGrid* grid_;
  int col_ = -1;
  int row_ = -1;
};
