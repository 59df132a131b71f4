// The grid's window procedure: the wheel (increment, wheel lines, hidden rows, waScroll,
// waMouseOver, the parent's offer, OnMouseWheelDown, EnableWheel, Ctrl zoom), panning with the
// middle button (timer, directions, cursors, the mark, its end), the combo editor's notices and
// the typed text written through with LiveEditUpdate.
#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QComboBox>
#include <QLineEdit>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "platform/gui/combobox.h"
#include "platform/gui/set_cursor.h"
#include "platform/gui/stdctrls.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/tick_clock.h"
#include "tests/ui/grid/interact/mouse_stage.h"
#include "ui/grid/edit/combo_spin_wrappers.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/edit/inplace_edit.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/drop_lists.h"
#include "ui/grid/grid_support.h"

namespace {

void Wheel(MouseStage& S, TPoint P, int Delta, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
  QWidget* w = S.grid->Widget();
  const QPointF local(P.X, P.Y);
  QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, Delta), Qt::NoButton, Mods, Qt::NoScrollPhase,
                false);
  QSpontaneKeyEvent::setSpontaneous(&e);
  qApp->notify(w, &e);
  Application->ProcessMessages();
}

void MiddlePress(MouseStage& S, TPoint P) {
  S.grid->Perform(WM_MBUTTONDOWN, 0, static_cast<LPARAM>((P.Y << 16) | (P.X & 0xFFFF)));
  Application->ProcessMessages();
}

// Ticks of the pan timer on the manual clock, the pointer resting at P.
void PanTicks(MouseStage& S, TPoint P, int Ticks) {
  QCursor::setPos(S.grid->Widget()->mapToGlobal(QPoint(P.X, P.Y)));
  for (int i = 0; i < Ticks; ++i) {
    AdvanceTickClock(TGridInteraction::kPanPeriod);
    Application->ProcessMessages();
  }
}

struct ManualClock {
  ManualClock() { UseManualTickClock(true); }
  ~ManualClock() { UseManualTickClock(false); }
};

}  // namespace

TEST(GridWheel, MovesTheCurrentRowByTheIncrementOrTheWheelLinesOverShownRows) {
  const struct Case {
    int increment;
    int hiddenRow;  // -1: none
    int startRow;
    int delta;
    int row;
  } cases[] = {
      {0, -1, 1, -120, 4},  // three wheel lines toward the user
      {0, 3, 1, -120, 5},   // the row of height 0 does not count
      {0, -1, 1, -240, 7},  // two notches, the second stops at the last row
      {2, -1, 5, 120, 3},   // away from the user
      {2, -1, 2, 120, 1},   // not into the fixed row
      {0, -1, 1, -60, 1},   // half a notch does nothing yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.increment) + " from " + std::to_string(c.startRow) + " by " + std::to_string(c.delta));
    MouseStage s;
    ASSERT_EQ(s.grid->WheelScrollLines(), 3);
    s.grid->MouseActions()->SetWheelIncrement(c.increment);
    if (c.hiddenRow >= 0) s.grid->SetRowHeights(c.hiddenRow, 0);
    s.grid->SetRow(c.startRow);
    std::vector<int> selectionChanges;
    s.grid->OnSelectionChanged = [&](TObject*, int, int, int, int) { selectionChanges.push_back(s.grid->Row()); };
    Wheel(s, s.Middle(2, 2), c.delta);
    EXPECT_EQ(s.grid->Row(), c.row);
    EXPECT_EQ(s.grid->Col(), 1);
    EXPECT_EQ(selectionChanges.empty(), c.row == c.startRow);
  }
}

TEST(GridWheel, ScrollModeMovesTheViewAndLeavesTheCurrentRow) {
  MouseStage s(6, 30);
  s.grid->MouseActions()->SetWheelAction(waScroll);
  const int maxTop = s.grid->RowCount() - s.grid->VisibleRowCount();
  Wheel(s, s.Middle(2, 2), -120);
  EXPECT_EQ(s.grid->TopRow(), 4);
  EXPECT_EQ(s.grid->Row(), 1);
  Wheel(s, s.Middle(2, 2), 120);
  Wheel(s, s.Middle(2, 2), 120);
  EXPECT_EQ(s.grid->TopRow(), 1);
  for (int i = 0; i < 12; ++i) Wheel(s, s.Middle(2, 2), -120);
  EXPECT_EQ(s.grid->TopRow(), maxTop);
}

TEST(GridWheel, TurnsTheGridDoesNotTakeLeaveItAsItIs) {
  enum Gate { MouseOutside, HandledByEvent, WheelOff, ParentTakes, ParentDeclines };
  const struct Case {
    Gate gate;
    int row;     // current row afterwards (from 1)
    int events;  // OnMouseWheelDown calls
  } cases[] = {
      {MouseOutside, 1, 0}, {HandledByEvent, 1, 1}, {WheelOff, 1, 1}, {ParentTakes, 1, 0}, {ParentDeclines, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.gate));
    MouseStage s;
    int events = 0;
    s.grid->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& Handled) {
      ++events;
      Handled = c.gate == HandledByEvent;
    };
    TPoint at = s.Middle(2, 2);
    if (c.gate == MouseOutside) {
      s.grid->MouseActions()->SetWheelActive(waMouseOver);
      at = {10, s.grid->ClientHeight() + 5};
    }
    if (c.gate == WheelOff) s.grid->EnableWheel = false;
    auto* other = new TEdit(s.form.get());
    TWndMethod formProc = s.form->WindowProc;
    int offers = 0;
    if (c.gate == ParentTakes || c.gate == ParentDeclines) {
      other->SetParent(s.form.get());
      other->SetBounds(0, 250, 80, 20);
      other->SetFocus();
      Application->ProcessMessages();
      ASSERT_FALSE(s.grid->Focused());
      s.form->WindowProc = [&](TMessage& M) {
        if (M.Msg == CM_BASE + 67) {
          ++offers;
          M.Result = c.gate == ParentTakes ? 1 : 0;
          return;
        }
        formProc(M);
      };
    }
    Wheel(s, at, -120);
    s.form->WindowProc = formProc;
    EXPECT_EQ(s.grid->Row(), c.row);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(offers, c.gate == ParentTakes || c.gate == ParentDeclines ? 1 : 0);
  }
}

TEST(GridWheel, CtrlZoomsByTheWheelLinesAndTellsOnIntelliZoom) {
  MouseStage s;
  const int width = s.grid->ColWidths(2);
  int zooms = 0;
  s.grid->OnIntelliZoom = [&](TObject*) { ++zooms; };
  s.Move(s.Middle(2, 2), Qt::ControlModifier);
  Wheel(s, s.Middle(2, 2), 120, Qt::ControlModifier);
  EXPECT_EQ(s.grid->ZoomStep, 3);
  EXPECT_GT(s.grid->ColWidths(2), width);
  EXPECT_EQ(zooms, 1);
  EXPECT_EQ(s.grid->Row(), 1);
  Wheel(s, s.Middle(2, 2), -120, Qt::ControlModifier);
  EXPECT_EQ(s.grid->ZoomStep, 0);
  EXPECT_EQ(zooms, 2);
  // Without IntelliZoom Ctrl+wheel moves the row.
  s.grid->IntelliZoom = false;
  Wheel(s, s.Middle(2, 2), -120, Qt::ControlModifier);
  EXPECT_EQ(s.grid->ZoomStep, 0);
  EXPECT_EQ(s.grid->Row(), 4);
  s.Move(s.Middle(2, 2));
}

TEST(GridPan, MiddleButtonStartsPanningOnlyWithDataRowsAndIntelliPan) {
  const struct Case {
    TIntelliPan pan;
    int rows;
    bool panning;
  } cases[] = {{ipVertical, 8, true}, {ipBoth, 8, true}, {ipNone, 8, false}, {ipVertical, 1, false}};
  // The pan timer stays still: a tick would turn the cursor toward wherever the pointer rests.
  ManualClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pan) + " rows " + std::to_string(c.rows));
    MouseStage s(6, c.rows);
    // One row that stays the fixed row: no data row to pan over.
    if (c.rows == 1) s.grid->FixedRowAlways = true;
    s.grid->IntelliPan = c.pan;
    s.grid->SetShowHint(true);
    MiddlePress(s, s.Middle(2, 3));
    EXPECT_EQ(s.Mouse().Panning(), c.panning);
    EXPECT_EQ(s.grid->ShowHint(), !c.panning);
    if (!c.panning) continue;
    EXPECT_EQ(s.Mouse().PanOrigin(), s.Middle(2, 3));
    EXPECT_EQ(ShownControlCursor(*s.grid), 8000);
    EXPECT_TRUE(s.Mouse().PanMarkShown());
    s.Click(s.Middle(1, 1));
    EXPECT_FALSE(s.Mouse().Panning());
    EXPECT_TRUE(s.grid->ShowHint());
    EXPECT_FALSE(s.Mouse().PanMarkShown());
    EXPECT_NE(ShownControlCursor(*s.grid), 8000);
  }
}

TEST(GridPan, EachTickStepsTowardThePointerTheWaysIntelliPanAllows) {
  const struct Case {
    TIntelliPan pan;
    TWheelAction action;
    int dx, dy;  // pointer offset from the origin
    int col, row, left, top;
    TCursor cursor;
  } cases[] = {
      {ipVertical, waMoveSelection, 30, 30, 2, 5, 1, 1, 8001},  // down only
      {ipBoth, waMoveSelection, 30, 30, 4, 5, 1, 1, 8007},      // down and right
      {ipBoth, waMoveSelection, 3, -4, 2, 3, 1, 1, 8000},       // within 5 px: still
      {ipHorizontal, waMoveSelection, -30, 30, 1, 3, 1, 1, 8002},  // left, stops at the fixed column
      {ipVertical, waScroll, 30, 30, 2, 3, 1, 3, 8001},         // the view moves, not the cell
  };
  ManualClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pan) + " " + std::to_string(c.dx) + "," + std::to_string(c.dy));
    MouseStage s(8, 30);
    s.grid->IntelliPan = c.pan;
    s.grid->MouseActions()->SetWheelAction(c.action);
    s.grid->SetCol(2);
    s.grid->SetRow(3);
    const TPoint origin = s.Middle(2, 3);
    MiddlePress(s, origin);
    ASSERT_TRUE(s.Mouse().Panning());
    PanTicks(s, {origin.X + c.dx, origin.Y + c.dy}, 2);
    EXPECT_EQ(s.grid->Col(), c.col);
    EXPECT_EQ(s.grid->Row(), c.row);
    EXPECT_EQ(s.grid->LeftCol(), c.left);
    EXPECT_EQ(s.grid->TopRow(), c.top);
    EXPECT_EQ(s.Mouse().PanCursor(), c.cursor);
    EXPECT_EQ(ShownControlCursor(*s.grid), c.cursor);
    // A key ends it; the timer stops with it.
    s.grid->Perform(WM_KEYDOWN, VK_SHIFT, 0);
    EXPECT_FALSE(s.Mouse().Panning());
    PanTicks(s, {origin.X + c.dx, origin.Y + c.dy}, 2);
    EXPECT_EQ(s.grid->Row(), c.row);
    EXPECT_EQ(s.grid->TopRow(), c.top);
  }
}

TEST(GridPan, TheMarkShowsAtTheOriginWhilePanning) {
  ManualClock clock;
  MouseStage s;
  s.grid->IntelliPan = ipVertical;
  const TPoint origin = s.Middle(3, 4);
  auto middleOfMark = [&] {
    const QImage shot = s.grid->Widget()->grab().toImage();
    return QColor(shot.pixel(origin.X + 16, origin.Y + 16));
  };
  const QColor before = middleOfMark();
  MiddlePress(s, origin);
  EXPECT_EQ(middleOfMark(), QColor(Qt::black));
  const QImage shot = s.grid->Widget()->grab().toImage();
  // The mark's corner colour is left out: white there, on a white square.
  EXPECT_EQ(QColor(shot.pixel(origin.X + 1, origin.Y + 1)), QColor(Qt::white));
  s.grid->Perform(WM_KEYDOWN, VK_SHIFT, 0);
  EXPECT_EQ(middleOfMark(), before);
}

namespace {

struct ComboStage : MouseStage {
  std::vector<std::string> log;
  ComboStage() {
    grid->SetOptions(grid->Options() | goEditing);
    grid->OnGetEditorType = [](TObject*, int, int, TEditorType& E) { E = edComboEdit; };
    grid->OnGetEditorProp = [this](TObject*, int, int, TEditLink*) {
      TGridCombo& combo = *Combo();
      combo.Items().Clear();
      for (const char* t : {"Apfel", "Birne", "Kirsche"}) combo.Items().Add(t);
    };
    grid->OnComboChange = [this](TObject*, int C, int R, int I, const std::string& S) {
      log.push_back("change " + std::to_string(C) + "," + std::to_string(R) + " " + std::to_string(I) + " " + S);
    };
    grid->OnComboDropDown = [this](TObject*, int R, int C) {
      log.push_back("dropdown " + std::to_string(C) + "," + std::to_string(R));
    };
    grid->OnComboCloseUp = [this](TObject*, int R, int C) {
      log.push_back("closeup " + std::to_string(C) + "," + std::to_string(R));
    };
    grid->SetCol(2);
    grid->SetRow(3);
    grid->SetCells(2, 3, "Birne");
    Mouse().StartCellEdit();
    Application->ProcessMessages();
  }
  TGridCombo* Combo() { return Mouse().Editors().Combo(); }
};

}  // namespace

TEST(GridComboNotices, SelectionTypingAndTheListAreReportedWithTheCurrentCell) {
  ComboStage s;
  ASSERT_NE(s.Combo(), nullptr);
  ASSERT_TRUE(s.grid->EditorActive());
  TGridCombo& combo = *s.Combo();
  combo.DispatchDropDown();
  combo.UserSelect(2);
  combo.DispatchCloseUp();
  // Typed into the edit part with no item chosen: the typed text with index -1.
  combo.SetItemIndex(-1);
  static_cast<QComboBox*>(combo.Widget())->lineEdit()->setText("Kirschex");
  Application->ProcessMessages();
  EXPECT_EQ(s.log, (std::vector<std::string>{"dropdown 2,3", "change 2,3 2 Kirsche", "closeup 2,3",
                                            "change 2,3 -1 Kirschex"}));
  // Without DirectComboClose the edit stays open after the list closed.
  EXPECT_TRUE(s.grid->EditorActive());
}

TEST(GridComboNotices, DirectComboCloseTakesTheChosenItemAndEndsTheEdit) {
  ComboStage s;
  s.grid->MouseActions()->SetDirectComboClose(true);
  ASSERT_NE(s.Combo(), nullptr);
  TGridCombo& combo = *s.Combo();
  combo.DispatchDropDown();
  combo.UserSelect(0);
  s.log.clear();
  combo.DispatchCloseUp();
  Application->ProcessMessages();
  EXPECT_FALSE(s.grid->EditorActive());
  EXPECT_EQ(s.grid->Cells(2, 3), "Apfel");
  EXPECT_EQ(s.log, (std::vector<std::string>{"change 2,3 0 Apfel", "closeup 2,3"}));
}

// The application's own editor (edCustom) over a combo box: choosing an item is told as the
// grid's combo change with the chosen item's text; the grid's own combo notices stay silent.
namespace {
class ComboLink : public TEditLink {
public:
  explicit ComboLink(TComponent* AOwner) : TEditLink(AOwner) {}
  TComboBox* combo = nullptr;
  TWinControl* GetEditorControl() override { return combo; }
  void CreateEditorControl(TWinControl* Parent) override {
    if (!combo) combo = new TComboBox(Parent);
    combo->SetParent(Parent);
    combo->Items().Clear();
    for (const char* t : {"rot", "gelb", "blau"}) combo->Items().Add(t);
  }
};
}  // namespace

TEST(GridComboNotices, TheApplicationsComboEditorReportsItsChosenItem) {
  MouseStage s;
  TQvStringGrid& g = *s.grid;
  g.SetOptions(g.Options() | goEditing);
  g.DefaultEditor = edCustom;
  auto* link = new ComboLink(s.form.get());
  s.Mouse().SetEditLink(link);
  std::vector<std::string> log;
  g.OnComboChange = [&](TObject*, int C, int R, int I, const std::string& S) {
    log.push_back(std::to_string(C) + "," + std::to_string(R) + " " + std::to_string(I) + " " + S);
  };
  g.SetCol(2);
  g.SetRow(3);
  s.Mouse().StartCellEdit();
  Application->ProcessMessages();
  ASSERT_NE(link->combo, nullptr);
  ASSERT_TRUE(g.EditorActive());
  link->combo->UserSelect(2);
  Application->ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"2,3 2 blau"}));
  s.Mouse().SetEditLink(nullptr);
}

TEST(GridLiveEdit, TypedTextReachesTheCellAtOnceOnlyWithLiveEditUpdate) {
  for (const bool live : {false, true}) {
    SCOPED_TRACE(live ? "live" : "not live");
    MouseStage s;
    s.grid->SetOptions(s.grid->Options() | goEditing);
    s.Mouse().SetLiveEditUpdate(live);
    s.grid->SetCol(2);
    s.grid->SetRow(2);
    s.grid->SetCells(2, 2, "alt");
    s.Mouse().StartCellEdit();
    TQvInplaceEdit* editor = s.Mouse().TextEditor();
    ASSERT_NE(editor, nullptr);
    editor->SetText("neu");
    Application->ProcessMessages();
    EXPECT_EQ(s.grid->Cells(2, 2), live ? "neu" : "alt");
    EXPECT_TRUE(s.grid->EditorActive());
  }
}

// A filter edit put off by its OnFilterEditUpdate handler is reported later, when the grid's
// posted notice arrives, with the column, text and kind it was put off with.
TEST(GridFilterEditDone, ThePutOffEditIsReportedWithItsColumnTextAndKind) {
  MouseStage s;
  TQvStringGrid& g = *s.grid;
  g.FilterEdit()->SetRow(1);
  g.OnFilterEditUpdate = [&](TObject*, int, const std::string&, TFilterType) { g.FilterNow = false; };
  std::vector<std::string> done;
  g.OnFilterEditDone = [&](TObject* Sender, int ACol, const std::string& Condition, TFilterType Type) {
    EXPECT_EQ(Sender, &g);
    done.push_back(std::to_string(ACol) + " " + Condition + " " + std::to_string(static_cast<int>(Type)));
  };
  g.SetCells(2, 1, "abc");
  g.ApplyFilterEdit(2, ftEndsWith);
  EXPECT_TRUE(done.empty());
  Application->ProcessMessages();
  EXPECT_EQ(done, (std::vector<std::string>{"2 abc " + std::to_string(static_cast<int>(ftEndsWith))}));
  EXPECT_FALSE(g.FilterActive);
}

// Proportional thumbs follow sizes changed behind the grid's back at the next release of the
// left button and when the focus arrives.
TEST(GridScrollThumbs, AReleaseAndTheFocusArrivingBringTheProportionalThumbUpToDate) {
  for (const bool byRelease : {true, false}) {
    SCOPED_TRACE(byRelease ? "release" : "focus");
    MouseStage s(6, 40);
    TQvStringGrid& g = *s.grid;
    g.SetScrollBars(ssBoth);
    g.SetScrollProportional(true);
    const unsigned before = g.WindowScrollInfo(SB_VERT).Page;
    ASSERT_GT(before, 0u);
    // Every row twice as high, measured without the grid hearing of it.
    g.ScrollProportional = false;
    for (int r = 1; r < g.RowCount(); ++r) g.SetRowHeights(r, 44);
    g.ScrollProportional = true;
    ASSERT_EQ(g.WindowScrollInfo(SB_VERT).Page, before);
    if (byRelease)
      s.Click(s.Middle(2, 2));
    else
      g.Perform(CM_ENTER, 0, 0);
    EXPECT_LT(g.WindowScrollInfo(SB_VERT).Page, before);
  }
}

// The wheel the window procedure lets through while panning: the grid's wheel step moves the
// current row, but not while a filter list, plain or with check boxes, is open over the grid.
TEST(GridWheel, TheControlLevelStepLeavesTheGridAloneWhileAFilterListShows) {
  // The pan timer stands still: a tick on a busy machine would move the row toward the pointer.
  ManualClock clock;
  for (const int list : {0, 1, 2}) {
    SCOPED_TRACE(list == 0 ? "no list" : list == 1 ? "plain list" : "check list");
    MouseStage s;
    s.grid->IntelliPan = ipVertical;
    s.grid->SetRow(2);
    if (list == 1) s.grid->FilterList()->Show();
    if (list == 2) s.grid->FilterCheckList()->Show();
    MiddlePress(s, s.Middle(2, 3));
    ASSERT_TRUE(s.Mouse().Panning());
    Wheel(s, s.Middle(2, 3), -120);
    if (list == 0)
      EXPECT_GT(s.grid->Row(), 2);
    else
      EXPECT_EQ(s.grid->Row(), 2);
  }
}
