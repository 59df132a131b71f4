// The string grid: the grid base with typed cell values, counts that remember their fixed rows and
// columns and kept sizes, column and row headers, the current cell kept in step with a
// synchronised grid, display-to-real column maps, the exchange block and column stretching.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/datetime.h"
#include "ui/grid/base_grid.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/grid_settings_host.h"

class TColumnSize;
class TMouseActions;
class TSyncGrid;
class TStringList;

using TRowCountChangeEvent = std::function<void(TObject* Sender, int FromCount, int ToCount)>;
using TRowChangedEvent = std::function<void(TObject* Sender, int OldRow, int NewRow)>;
using TColumnSizeEvent = std::function<void(TObject* Sender, int ACol, bool& Allow)>;
using TCalcFooterValueEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;

class TQvStringGrid : public TBaseGrid, public IGridSettingsHost {
public:
  explicit TQvStringGrid(TComponent* AOwner);
  ~TQvStringGrid() override;

  // --- owned settings
  TColumnSize* ColumnSize() const { return columnSize_.get(); }
  TFloatingFooter* FloatingFooter() const { return floatingFooter_.get(); }
  TSyncGrid* SyncGrid() const { return syncGrid_.get(); }
  TMouseActions* MouseActions() const { return mouseActions_.get(); }
  TFont* FixedFont() const { return fixedFont_.get(); }
  void SetFixedFont(const TFont& Value);
  TFont* ActiveCellFont() const { return activeCellFont_.get(); }

  // --- typed values (real columns)
  void SetCellInt(int ACol, int ARow, int Value);
  int GetCellInt(int ACol, int ARow);
  void SetCellFloat(int ACol, int ARow, double Value);
  double GetCellFloat(int ACol, int ARow);
  void SetCellDate(int ACol, int ARow, TDateTime Value);

  // --- dimensions
  int RowCount() const { return TBaseGrid::RowCount(); }
  void SetRowCount(int Value);
  int ColCount() const { return TBaseGrid::ColCount(); }
  void SetColCount(int Value);
  int FixedRows() const;
  void SetFixedRows(int Value);
  int FixedCols() const;
  void SetFixedCols(int Value);
  bool FixedRowAlways = false;
  bool FixedColAlways = false;
  int FixedFooters() const { return fixedFooters_; }
  void SetFixedFooters(int Value);
  int FixedRightCols() const { return fixedRightCols_; }
  void SetFixedRightCols(int Value);
  int FixedRowHeight() const { return fixedRowHeight_; }
  void SetFixedRowHeight(int Value);
  int FixedColWidth() const { return TBaseGrid::ColWidths(0); }
  void SetFixedColWidth(int Value);
  virtual void SetDefaultRowHeight(int Value);
  TAlignment DefaultAlignment() const { return defaultAlignment_; }
  void SetDefaultAlignment(TAlignment Value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);
  // The fixed columns at the left and, one more than FixedRightCols, the columns at the right.
  int GetFixedColsWidth() const;
  int MaxRowCount() const { return maxRowCount_; }
  int MaxColCount() const { return maxColCount_; }
  const std::vector<int>& RowHeightsKept() const { return rowHeightsKept_; }
  const std::vector<int>& ColWidthsKept() const { return colWidthsKept_; }

  // --- headers and version
  TStringList* ColumnHeaders() const { return columnHeaders_.get(); }
  void SetColumnHeaders(const TStrings& Value);
  void ApplyColumnHeaders();
  void ClearHeaderRow();
  TStringList* RowHeaders() const { return rowHeaders_.get(); }
  void SetRowHeaders(const TStrings& Value);
  void ApplyRowHeaders();
  std::string GetVersion() const;
  void SetVersion(const std::string&) {}
  static unsigned GetVersionNumber();

  // --- current cell
  int GetCurrentCol() const { return Col(); }
  void SetCurrentCol(int ACol);
  virtual void SetCurrentRow(int ARow);

  // --- hidden columns: display and real indexes
  int HiddenColCount() const { return hiddenColCount_; }
  bool ColVisible(int ARealCol) const;
  void SetColVisible(int ARealCol, bool Visible);
  int RealToDisplCol(int ARealCol) const;
  int DisplToRealCol(int ADisplCol) const;
  int ToRealCol(int ACol) const override { return DisplToRealCol(ACol); }
  int ToDisplCol(int ACol) const override { return RealToDisplCol(ACol); }
  int GetAllColCount() const override { return ColCount() + hiddenColCount_; }

  // --- the block copy, paste and the text streams exchange
  bool ExchangeFixedCells = true;
  bool ExchangeFixedCols = false;
  bool ExchangeFixedRows = false;
  int GetExchangeStartCol() const;
  int GetExchangeStartRow() const;
  int GetExchangeEndCol() const;
  int GetExchangeEndRow() const;
  int GetExchangeColCount() const;
  int GetExchangeRowCount() const;

  // --- rows and content
  virtual void AddRow() { SetRowCount(RowCount() + 1); }
  // The smallest block holding every non-empty cell; (0, 0, 0, 0) when all are empty.
  virtual void GetCellsBoundingRect(TRect& R);
  // Whether a client point lies within 4 pixels of a border the user may drag.
  bool IsOnSizingBorder(int X, int Y) const;
  bool GetNoSelectionFill() override { return false; }

  // --- floating footer
  virtual void CalcFooter(int ACol);
  virtual void CalcFooterColumn(int ACol) { CalcFooter(ACol); }
  std::string FloatFormat = "%.2f";

  // --- column stretching
  // Widens column ACol (-1: the last) so that the columns fill AWidth (-1: the client width).
  void StretchColumn(int ACol, int AWidth);
  void StretchColumns() override;
  virtual bool ColumnSizeAllowed(int ACol);

  // --- plain state with defaults of its own
  std::string CheckTrueText = "Y";
  std::string CheckFalseText = "N";
  char PasswordChar = '*';
  TColor SelectionColor = static_cast<TColor>(0xEACAB6);  // RGB (182, 202, 234)
  TColor SelectionTextColor = clBlack;
  TColor ActiveCellColor = clGray;
  TColor ActiveCellColorTo = clNone;
  TColor DisabledFontColor = clSilver;
  TColor URLColor = clBlue;
  bool ShowSelection = true;

  TRowCountChangeEvent OnRowCountChange;
  TRowChangedEvent OnRowUpdate;
  TColumnSizeEvent OnColumnSize;
  TCalcFooterValueEvent OnFooterCalc;
  TNotifyEvent OnClick;

protected:
  void ColWidthsChanged() override;
  // The in-memory statistics of a column over rows FromRow..ToRow (real columns).
  double ColumnSum(int ACol, int FromRow, int ToRow);

private:
  // Hands the current row or column on to the synchronised grid, its click handler detached.
  void SyncPartner(bool Rows);
  int HiddenRowCountForFooter() const { return 0; }

  std::unique_ptr<TColumnSize> columnSize_;
  std::unique_ptr<TFloatingFooter> floatingFooter_;
  std::unique_ptr<TSyncGrid> syncGrid_;
  std::unique_ptr<TMouseActions> mouseActions_;
  std::unique_ptr<TFont> fixedFont_;
  std::unique_ptr<TFont> activeCellFont_;
  std::unique_ptr<TStringList> columnHeaders_;
  std::unique_ptr<TStringList> rowHeaders_;

  std::vector<int> rowHeightsKept_;
  std::vector<int> colWidthsKept_;
  std::vector<bool> colVisible_;
  std::vector<int> hiddenColWidths_;
  int hiddenColCount_ = 0;
  int fixedRowsAsked_ = 0;
  int fixedColsAsked_ = 0;
  int fixedFooters_ = 0;
  int fixedRightCols_ = 0;
  int fixedRowHeight_ = 22;
  int maxRowCount_ = 0;
  int maxColCount_ = 0;
  TAlignment defaultAlignment_ = taLeftJustify;
  bool wordWrap_ = true;
  int lastReportedRow_ = -1;
  TGridRect lastSelection_{};
  bool stretching_ = false;
  bool stretchReady_ = true;
  bool destroying_ = false;
};
