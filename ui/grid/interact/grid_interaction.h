// The string grid's mouse: the left button's press and release (with header-click sorting),
// mouse moves (hover, sizing, selection drags, drag start), the right and middle buttons, the
// wheel and the mouse leaving the grid. TGridInteraction extends the editor cycle, whose state
// (commit, forced validation, spin steps, the double-click latch) the mouse steps interleave
// with; RegisterGridInteractionWithGrid hands it to every string grid made afterwards in place of
// the plain editor cycle. The program calls it once at start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/grid/cell_graphic.h"

#include "platform/gui/grid/grids.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/grid_types.h"

void RegisterGridInteractionWithGrid();

// The modifier state of a press, one modifier at most: Alt, else Shift, else Ctrl (so Ctrl+Shift
// counts as Shift).
TShiftState PressShiftState();
// The physical primary button is down now.
bool IsLeftButtonDown();

// Where the mouse rests over the grid's fixed parts.
class TBitmap;
class TGridDataFeatures;
class TGridDropSource;
class THTMLHintWindow;
class TNoActiveForm;
class TPaintOverlay;
class TPopupMenu;

// The full modifier state of the keyboard now (Shift, Ctrl and Alt as held).
TShiftState KeyboardShiftState();

enum class THoverZone { None = 0, ColumnHeader = 1, RowHeader = 2, AllSelectCorner = 3, ResizerGrip = 5 };

class TGridInteraction : public TGridEditCycle {
public:
  explicit TGridInteraction(TQvStringGrid& Grid);
  ~TGridInteraction() override;

  // Buttons, moves, the wheel and the mouse leaving go to the steps below; the rest to the
  // editor cycle.
  bool WndProc(TMessage& Message) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // A key an editor hands back also ends a double click's hold on the next release's sorting.
  void EditorKeyHandback(std::uint16_t& Key, TShiftState Shift) override {
    dblClickLatch_ = false;
    TGridEditCycle::EditorKeyHandback(Key, Shift);
  }
  // The control-level mouse-down step of both buttons (grid_fixed_mouse.cpp).
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // The cell the last mouse-down step found under the point; the column whose filter-type icon
  // it pressed (-1: none); whether the fixed hover cell stays as a drop-down menu left it.
  TPoint MouseDownCell() const { return mouseDownCell_; }
  int FilterTypeColumn() const { return filterTypeColumn_; }
  bool KeepFixedCellHighlighted() const { return keepFixedHighlight_; }
  bool InBaseMouseDown() const { return inBaseMouseDown_; }
  // The real column whose filter list shows; -1 when none.
  int OpenFilterColumn() const;
  TPopupMenu* FilterTypeMenu() const { return filterTypeMenu_; }

  // ==== the left button's press (grid_press.cpp)
  void WMLButtonDown(TMessage& Message);
  // Picks the item of a radio group cell (real column) under a point relative to the cell's
  // top-left corner.
  void ClickRadioGroup(int ACol, int ARow, int X, int Y);

  // ==== the release and header-click sorting (grid_release.cpp)
  void WMLButtonUp(TMessage& Message);
  void WMRButtonUp(TMessage& Message);

  // ==== mouse moves (grid_move.cpp)
  void WMMouseMove(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);

  // ==== the window procedure's own branches, panning and the wheel (grid_window_proc.cpp,
  // grid_wndproc_relays.cpp, grid_wndproc_pan.cpp, grid_wndproc_wheel.cpp)
  // The branches that run before the mouse steps; true when the message was taken.
  bool WindowBranches(TMessage& Message);
  void WMRButtonDown(TMessage& Message);
  void WMMButtonDown(TMessage& Message);
  void WMMButtonUp(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  // A text editor's change notice (EN_CHANGE); with LiveEditUpdate the text goes into the cell.
  void EditChangeNotice(TMessage& Message);
  // The combo editor's notices: selection and text changes, close-up, drop-down.
  void ComboNotice(TMessage& Message);
  // While set, every change typed into an editor is written into the current cell at once.
  bool LiveEditUpdate() const { return liveEditUpdate_; }
  void SetLiveEditUpdate(bool Value) { liveEditUpdate_ = Value; }
  // --- panning with the middle button (IntelliPan)
  static constexpr std::uintptr_t kPanTimer = 999;
  static constexpr std::uint32_t kPanPeriod = 10;
  bool Panning() const { return panning_; }
  TPoint PanOrigin() const { return panOrigin_; }
  // The cursor number the last pan step chose (8000 while the mouse rests near the origin).
  TCursor PanCursor() const { return panCursor_; }
  bool PanMarkShown() const { return panMarkShown_; }
  // The pan mark at the pan origin, its corner colour left out; ErasePanMark takes it away.
  void DrawPanMark();
  void ErasePanMark();
  // The control-level wheel steps, run when the window procedure passes a wheel turn on.
  bool MouseWheelStep(bool Down, TShiftState Shift, TPoint MousePos) override;

  // --- the click and hover state the steps share
  THoverZone HoverZone() const { return hoverZone_; }
  TShiftState PressShift() const { return pressShift_; }
  TPoint PressPoint() const { return pressPoint_; }
  TPoint PressedCell() const { return pressedCell_; }
  bool DragCandidate() const { return dragCandidate_; }
  bool SwallowRelease() const { return swallowRelease_; }
  bool ColSizingArmed() const { return colSizingArmed_; }
  bool RowSizingArmed() const { return rowSizingArmed_; }
  bool ColSizingActive() const { return colSizingActive_; }
  bool RowSizingActive() const { return rowSizingActive_; }
  bool SelectionResizeActive() const { return selectionResizeActive_; }
  bool TouchScrolling() const { return touch_.Active; }
  int HeaderAnchor() const { return headerAnchor_; }
  int ClickedHeader() const { return clickedHeader_; }
  // The column under the press, kept for the range selection's timer.
  int PressColumn() const { return pressColumn_; }
  // The text of the sizing hint last shown ("cw=<b>85</b>"), empty when none shows.
  const std::string& SizingHintText() const { return sizingHintText_; }

private:
  // What one press found out as its steps went (display column and row of the base cell; the
  // pressed cell before the merged area was resolved).
  struct TPressContext {
    TMessage& Message;
    int X = 0, Y = 0;
    int Col = -1, Row = -1;
    int PressedCol = -1, PressedRow = -1;
    int RealCol = -1;
    TRect Cell{};
    bool PositionalFixed = false, SpecialFixed = false, NodeRow = false;
    bool HasDropDown = false, Editable = false;
    bool DirectEditAllowed = true;
    bool SkipToLinks = false, Stop = false;
  };
  // The link or in-cell control under a point of a cell's text.
  struct TAnchorHit {
    std::string Anchor, Title;
    int Index = -1;
    std::string ControlId, ControlType, ControlValue;
    TRect ControlRect{};
  };

  // --- shared small steps
  TGridDataFeatures* Data() const;
  TCellType CellKind(int ARealCol, int ARow) const;
  bool IsButtonKind(int ARealCol, int ARow) const;
  bool IsCheckKind(int ARealCol, int ARow) const;
  void FireMouseDown(TShiftState Shift);
  void FocusGrid();
  // The engine's own press (focus, current cell, range selection, sizing and moving states).
  void BasePress(TMessage& Message);
  // The resizer grip: the square at the corner of the selection's bottom-right cell.
  TRect GripRect();
  TAnchorHit AnchorAt(int ACol, int ARow, int X, int Y);
  // A clicked link: "CELL://RnCm" jumps to that cell; web and mail links open outside.
  void FollowAnchor(const std::string& Anchor);
  static std::string ControlTagOf(const std::string& Text, const std::string& Id);
  void SelectForClick(int ACol, int ARow);

  // What one release found out as its steps went.
  struct TReleaseContext {
    TMessage& Message;
    int X = 0, Y = 0;
    int Col = -1, Row = -1;
    bool MoveDrop = false, RowDeselected = false, Stop = false;
  };

  // --- the release's steps (grid_release.cpp)
  void ReleaseTouch(TReleaseContext& R);
  void TouchTap(TReleaseContext& R);
  void ReleaseStates(TReleaseContext& R);
  void ReleasePressedCell(TReleaseContext& R);
  bool ReleaseButtons(TReleaseContext& R);
  void ReleaseClicks(TReleaseContext& R);
  void ReleaseDisjunct(TReleaseContext& R);
  // A release on an expanded node row selects its group (Grouping.AutoSelectGroup).
  void ReleaseGroup(TReleaseContext& R);
  void ReleaseMoveDrop(TReleaseContext& R);
  void ReleaseSelectionResize();
  void ReleaseControlEvents(TReleaseContext& R);
  void ReleaseSort(TReleaseContext& R);
  void SortByHeader(int ACol);
  // Both take the real column of the header clicked.
  void SortByIndexHeader(int ARealCol);
  void SortByOneHeader(int ARealCol);
  bool MouseUpDisjunctCells(int ACol, int ARow, TShiftState Shift, bool& Changed);

  // --- the move's steps (grid_move.cpp)
  void MoveTouch(int X, int Y);
  void MoveHover(int ACol, int ARow);
  void MoveHotButton(int ACol, int ARow, int X, int Y);
  void MoveHeaderDrags(int ACol, int ARow, int Y);
  void MoveSizingBorders(int ACol, int ARow, int X, int Y);
  bool MoveGrip(int ACol, int ARow, int X, int Y);
  void MoveZones(int ACol, int ARow, int X, int Y, bool OverGrip);
  void MoveLinks(int ACol, int ARow, int X, int Y);
  void ClearHoverAnchor();
  void MoveHints(int ACol, int ARow);
  void MoveRangeRectangle();
  void MoveSizingFeedback(int X, int Y);
  void ShowSizingHint(int ACol, int ARow);
  void HideSizingHint();

  // --- drags started by moves, column and row moving feedback (grid_drag.cpp)
  bool MoveDragStart(int ACol, int ARow, int X, int Y, bool OverGrip);
  void DragColumn(const std::shared_ptr<TGridDropSource>& Source, int ACol, int X, int Y);
  void DragCells(const std::shared_ptr<TGridDropSource>& Source, int ACol, int ARow);
  // The picture of a cell range (corners in any order) in a form of its own that shows it
  // half-transparent (alpha 192) above everything and never takes the activation.
  void CreateDragImage(const TGridRect& Area);
  bool PlaceDragImage(TPoint ScreenPoint) override;
  void FreeDragImage() override;
  void MoveColumnRowFeedback(int ACol, int ARow, int X, int Y);
  void CancelMove();
  void MoveFeedbackPicture(int ACol, int ARow, int X, int Y);
  void MoveArrows(int ACol, int ARow);
  void PlaceArrow(int Index, TPoint ScreenPoint, bool Visible);
  void MoveAutoScroll(int X, int Y);
  void HideMoveArrows();

  // --- the press's steps (grid_press.cpp, grid_press_cells.cpp, grid_anchor.cpp); true: stop
  void PressBegin(TPressContext& P);
  bool PressResizerGrip(TPressContext& P, bool FromZone);
  bool PressTouchScroll(TPressContext& P);
  void PressPrepare(TPressContext& P);
  void PressProbe(TPressContext& P);
  bool PressOutside(TPressContext& P);
  bool PressMergedBase(TPressContext& P);
  bool PressSizing(TPressContext& P);
  void PressFixedButton(TPressContext& P);
  bool PressDisjunctRowDrag(TPressContext& P);
  bool PressCellKinds(TPressContext& P);
  void PressNode(TPressContext& P);
  bool PressDragCandidate(TPressContext& P);
  bool PressControlCells(TPressContext& P);
  bool PressBaseChecks(TPressContext& P);
  void PressDisjunct(TPressContext& P, bool Second);
  bool PressLinks(TPressContext& P);
  void PressCellControl(TPressContext& P, const TAnchorHit& Hit);
  bool PressHeaders(TPressContext& P);
  void PressRowHeader(TPressContext& P);
  bool PressCheckBoxes(TPressContext& P);
  // RowInverted: the toggle of the row check box inverted the row's selection already.
  void CheckBoxChanged(TPressContext& P, bool Hit, bool Hotmail, bool RowInverted);
  bool PressEllipsis(TPressContext& P);
  void PressEditing(TPressContext& P);
  bool PressValidatesEdit();
  bool PressSelectForEdit(TPressContext& P);
  void PressBase(TPressContext& P);
  void PressPartialScroll(TPressContext& P, int TopBefore, int LeftBefore);
  void PressDirectEdit(TPressContext& P);

  // The hover buttons follow the row under the mouse (grid_hover_buttons.cpp).
  void MoveHoverButtons(int ACol, int ARow, int X, int Y);
  void BuildHoverButtons(TNoActiveForm& Form);

  // The mouse-down step's parts (grid_fixed_mouse.cpp).
  struct TFixedPress {
    TMouseButton Button;
    TShiftState Shift;
    int X = 0, Y = 0;
    int Col = -1, Row = -1;
    TRect Rect{};
  };
  TRect MouseDownCellRect(int ACol, int ARow) const;
  void BaseMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  bool MouseDownRangeEdit(const TFixedPress& F);
  bool MouseDownFixedDropDown(const TFixedPress& F);
  void PopFixedDropDown(const TFixedPress& F);
  void MouseDownCellChanging(const TFixedPress& F);
  bool MouseDownFixedEditors(const TFixedPress& F);
  void MouseDownSyncGrid();
  // The filter part of the mouse-up step; true when it ended the step.
  bool MouseUpFilters(int ACol, int ARow, int X, int Y);
  void PopFilterTypeMenu(int ACol, const TRect& R);
  void CloseFilterDropDown();
  TPoint mouseDownCell_{-1, -1};
  int filterTypeColumn_ = -1;
  bool keepFixedHighlight_ = false;
  bool inBaseMouseDown_ = false;
  bool syncing_ = false;
  TPopupMenu* filterTypeMenu_ = nullptr;  // owned by the grid as a component

  // Press state.
  bool clickFixedPending_ = false;  // the release fires OnClick for fixed cells
  bool keepLeftCol_ = false;        // moves keep LeftCol with KeepHorizScroll
  bool rangeEditPress_ = false;     // moves drop goEditing for RangeSelectAndEdit
  bool swallowRelease_ = false;
  bool spinUpPressed_ = false;
  bool spinDownPressed_ = false;
  TPoint pressedCell_{-1, -1};
  bool fixedButtonPressed_ = false;
  TRect fixedButtonRect_{};
  TGridRect selectionAtPress_{};
  TPoint pressPoint_{-1, -1};
  TPoint pressOffset_{0, 0};
  struct {
    int Col = -1, Row = -1, Width = 0, Height = 0;
  } probe_;
  THoverZone hoverZone_ = THoverZone::None;
  bool colSizingArmed_ = false, colSizingActive_ = false;
  bool rowSizingArmed_ = false, rowSizingActive_ = false;
  int colSizingIndex_ = -1, rowSizingIndex_ = -1;
  int colSizingLine_ = 0, rowSizingLine_ = 0;
  bool selectionResizeActive_ = false;
  TGridRect resizeOrigin_{};
  bool dragCandidate_ = false;
  bool clickedRowSelected_ = false;
  bool clickedColSelected_ = false;
  bool plainDisjunctClick_ = false;
  int headerAnchor_ = -1;
  int clickedHeader_ = -1;
  int pressColumn_ = -1;
  TShiftState pressShift_ = 0;
  TPoint pressInCell_{0, 0};
  bool selectionHidden_ = false;
  bool clickSelecting_ = false;
  bool dblClickLatch_ = false;
  int pressRow_ = -1;
  bool movedByDrop_ = false;
  std::uint32_t sortDuration_ = 0;
  struct {
    bool Active = false;
    std::uint32_t Tick = 0;
    TPoint Point{-1, -1};
    int TopRow = -1, LeftCol = -1;
    int Speed = 0;
  } touch_;
  int pressTopRow_ = 0, pressLeftCol_ = 0;

  // Release state.
  bool movedInGesture_ = false;
  bool widthsChangedInGesture_ = false;
  TGridRect lastNotifiedSelection_{-1, -1, -1, -1};

  // Move state.
  int hoverRow_ = -1;
  TPoint listViewHover_{-1, -1};
  TPoint hotButtonCell_{-1, -1};
  std::string lastAnchor_;
  bool sizingInGestureCol_ = false, sizingInGestureRow_ = false;
  bool moving_ = false;
  bool scrolledUpInMove_ = false;
  TGridRect lastDrawnSelection_{-1, -1, -1, -1};
  TGridRect lastDrawnDrag_{-1, -1, -1, -1};
  std::string sizingHintText_;
  THTMLHintWindow* sizingHint_ = nullptr;  // owned by the grid as a component
  TNoActiveForm* dragImage_ = nullptr;
  std::unique_ptr<TBitmap> dragPicture_;
  bool selectCursor_ = false;
  bool linkCursorShown_ = false;
  bool moveAsked_ = false;
  int moveIndicator_ = -1;

  // Window procedure state: panning, the wheel, the combo editor's notices.
  struct TWheelTurn;
  void CancelHeaderMove();
  void UpdateProportionalThumbs();
  bool StartPanning(TMessage& Message);
  void StopPanning();
  void PanStep();
  void PanSelectionStep(int DCol, int DRow);
  void PanScrollStep(int DCol, int DRow);
  bool WheelOffered(TMessage& Message, bool Down);
  void WheelMoveOrScroll(TWheelTurn& T);
  void WheelMoveSelection(TWheelTurn& T);
  void WheelAfter(TMessage& Message, const TWheelTurn& T);
  void WheelZoom(bool Down, int Notches);
  bool ComboReported(TMessage& Message);
  bool CustomComboReported(TMessage& Message);
  void ComboClosedUp();
  void FollowSyncedRow(int RowBefore);
  bool liveEditUpdate_ = false;
  bool panning_ = false;
  TPoint panOrigin_{-1, -1};
  TCursor panCursor_ = 0;
  TCursor panPreviousCursor_ = 0;
  bool panMarkShown_ = false;
  std::unique_ptr<TPaintOverlay> panOverlay_;
  int wheelRest_ = 0;
  bool comboChangeReported_ = false;
  std::string comboDropDownText_;
};
