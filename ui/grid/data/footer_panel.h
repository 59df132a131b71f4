// The panel along the bottom of a string grid that shows its floating footer: the grid's last row
// (fsFixedLastRow), a preview of a cell or of a template filled from the current row, or whatever
// the grid's OnFooterPaint draws; a click on it is a click on the footer row's cell.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/extctrls.h"

class TGridBalloonWindow;
class TQvStringGrid;

class TFooterPanel : public TCustomPanel {
public:
  // The owner is the grid whose footer it shows.
  explicit TFooterPanel(TQvStringGrid* AGrid);
  ~TFooterPanel() override;
  TQvStringGrid* Grid() const { return grid_; }
  // The widths of the fixed columns and of the columns from the grid's left column to the last.
  int ContentWidth() const;
  // The grid column under panel X: the fixed columns, then those from the left column, from the
  // right edge on in a right-to-left grid; -1 past the last one.
  int ColumnAt(int X) const;
  // The column whose hint shows, -1 when none.
  int HintColumn() const { return hintColumn_; }
  // The panel's balloon tool tip (made with its window while Balloon.Enable is on), nullptr
  // when there is none; the base cell of its last text request, (-2, -2) when none.
  TGridBalloonWindow* BalloonWindow() const { return balloonWindow_.get(); }
  TPoint BalloonCell() const { return balloonCell_; }

protected:
  void Paint() override;
  void ParentChanged() override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

private:
  // Each style paints and answers the width it painted.
  int PaintLastRow(TCanvas& C);
  int PaintColumnPreview(TCanvas& C);
  int PaintCustomPreview(TCanvas& C);
  int PaintCustom(TCanvas& C);
  void PaintFooterCell(TCanvas& C, int ACol, int ARow, const TRect& R);
  // The colour that the cell itself or the grid's OnGetCellColor gives a footer cell fills it.
  void FillFooterCellColor(TCanvas& C, int ACol, int ARow, const TRect& R);
  // Fills the content width with the footer's colour and the rest with the grid's: the area.
  TRect PaintPreviewArea(TCanvas& C);
  void DrawRaisedFrame(TCanvas& C, const TRect& R);
  TRect Mirrored(const TRect& R) const;
  // The balloon window, its tool over the panel and the grid's balloon settings.
  void CreateBalloonWindow();
  // CM_HINTSHOW, and the balloon window's text request (WM_NOTIFY).
  void CMHintShow(TMessage& Message);
  void WMNotify(TMessage& Message);
  // The base cell (real column) of the footer cell under panel X, (-1, -1) past the last column.
  TPoint FooterCellAt(int X) const;
  TQvStringGrid* grid_;
  int hintColumn_ = -1;
  std::unique_ptr<TGridBalloonWindow> balloonWindow_;
  TPoint balloonCell_{-2, -2};
  std::string balloonTitle_;
  std::string balloonText_;
};

// The template with every "<#n>" replaced by the text of column n in the row; a placeholder
// whose number does not parse is dropped.
std::string ExpandFooterTemplate(const TQvStringGrid& Grid, const std::string& Template, int ARow);
