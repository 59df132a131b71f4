// A string grid on a shown form with its protected steps opened and a log of the hooks the
// engine calls.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/gui/grid/grids.h"
#include "platform/kernel/application.h"

// The grid writes a line to its log whenever the engine calls one of its hooks, and apart from the
// sizing line it hands the call on to the real grid, so tests can compare the order of calls while
// the grid behaves as usual. The stage puts such a grid on a form with fixed cell sizes and sends
// it mouse events in the grid's own coordinates. A test sets up cells and options, calls Show,
// acts through the mouse helpers or the opened methods, and then reads the log.
class LoggingGrid : public TStringGrid {
public:
  using TStringGrid::TStringGrid;
  using TCustomGrid::CalcSizingState;
  using TCustomGrid::CanEditShow;
  using TCustomGrid::ChangeScale;
  using TCustomGrid::KeyDown;
  std::vector<std::string> log;
  // Makes SelectCell answer false for any cell.
  bool refuse = false;
  // Off by default, so painting leaves drawn alone until a test asks for it.
  bool logDraw = false;
  std::vector<std::pair<int, int>> drawn;

protected:
  // The question is logged even when it is refused. With refuse set, the inherited check is not
  // asked.
  bool SelectCell(int ACol, int ARow) override {
    log.push_back("SelectCell " + std::to_string(ACol) + "," + std::to_string(ARow));
    return !refuse && TStringGrid::SelectCell(ACol, ARow);
  }
  // The state is logged after the inherited call, so it shows what the press started. Hooks called
  // during the press stand between the two entries.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    log.push_back("MouseDown");
    TStringGrid::MouseDown(Button, Shift, X, Y);
    log.push_back("state " + std::to_string(GridState()));
  }
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    log.push_back("MouseUp");
    TStringGrid::MouseUp(Button, Shift, X, Y);
  }
  void ColumnMoved(int From, int To) override {
    log.push_back("ColumnMoved " + std::to_string(From) + "," + std::to_string(To));
    TStringGrid::ColumnMoved(From, To);
  }
  void RowMoved(int From, int To) override {
    log.push_back("RowMoved " + std::to_string(From) + "," + std::to_string(To));
    TStringGrid::RowMoved(From, To);
  }
  void ColWidthsChanged() override {
    log.push_back("ColWidthsChanged");
    TStringGrid::ColWidthsChanged();
  }
  void TopLeftChanged() override {
    log.push_back("TopLeftChanged");
    TStringGrid::TopLeftChanged();
  }
  // The inherited method is not called, so no line is painted; position 65 switched on is logged
  // as "line on 65".
  void DrawSizingLine(TGridState, int Pos, bool Visible) override {
    log.push_back(std::string(Visible ? "line on " : "line off ") + std::to_string(Pos));
  }
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override {
    if (logDraw) drawn.emplace_back(ACol, ARow);
    TStringGrid::DrawCell(ACol, ARow, ARect, AState);
  }
};

// Columns 64 wide and rows 24 high with 1-pixel lines: column c starts at 65 * c, row r at 25 * r.
// No scroll bars unless a test asks for them, so the whole grid shows cells.
struct GridStage {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  // Created with the form as owner, so it must not be used after the form is gone.
  LoggingGrid* grid;
  // The form is 40 pixels larger each way so that the grid fits inside. At 200 by 105, three whole
  // columns and four whole rows show, plus a strip 5 pixels wide of the next column and row.
  explicit GridStage(int Width = 200, int Height = 105) {
    form->SetBounds(0, 0, Width + 40, Height + 40);
    grid = new LoggingGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, Width, Height);
    grid->SetDefaultColWidth(64);
    grid->SetDefaultRowHeight(24);
    grid->SetScrollBars(ssNone);
  }
  // Pending messages are handled before the test goes on, so its input meets a grid that is
  // already shown.
  void Show() {
    form->Show();
    grid->SetFocus();
    Application->ProcessMessages();
  }
  void Mouse(QEvent::Type Type, int X, int Y, Qt::MouseButton Button = Qt::LeftButton,
             Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QWidget* w = grid->Widget();
    const QPointF local(X, Y);
    // A release reports no button held and a press the button given. A move reports the left
    // button held, so MoveTo is a drag even without a Press before it.
    const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton
                                  : Type == QEvent::MouseMove        ? Qt::MouseButtons(Qt::LeftButton)
                                                                     : Qt::MouseButtons(Button);
    // Qt expects a move to name no button as its cause; the held buttons carry that information
    // instead.
    QMouseEvent e(Type, local, w->mapToGlobal(local), Type == QEvent::MouseMove ? Qt::NoButton : Button,
                  held, Mods);
    // The event is delivered before the call returns, so the log can be read right away.
    QApplication::sendEvent(w, &e);
  }
  void Press(int X, int Y, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, X, Y, Qt::LeftButton, Mods);
  }
  void MoveTo(int X, int Y) { Mouse(QEvent::MouseMove, X, Y); }
  void Release(int X, int Y) { Mouse(QEvent::MouseButtonRelease, X, Y); }
};
