// The disjunct row selection is asked for and set by real row with RowSelectPersistent and by
// displayed row without it. Every path that selects rows from what the user pointed at (keys,
// clicks, find) has to end on the rows the user saw there, also with rows hidden above them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/input.h"
#include "tests/ui/grid/interact/mouse_stage.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"

namespace {

using Rows = std::vector<int>;

// 4 columns, 10 rows, column 1 names each row by its real row ("r5"); real rows 2 and 3 hidden,
// so displayed row d >= 2 is real row d + 2.
struct HiddenAbove : MouseStage {
  explicit HiddenAbove(bool Persistent) : MouseStage(4, 10) {
    for (int r = 1; r < grid->RowCount(); ++r) grid->SetCells(1, r, "r" + std::to_string(r));
    grid->MouseActions()->SetDisjunctRowSelect(true);
    grid->MouseActions()->SetRowSelectPersistent(Persistent);
    GridDataFeatures(*grid)->HideRows(2, 3);
  }
  TGridDataFeatures& Data() const { return *GridDataFeatures(*grid); }
  // The real rows whose selection flag is set, whichever numbering the grid is asked in.
  Rows SelectedReal() const {
    Rows v;
    const std::vector<bool>& flags = grid->RowSelectedFlags();
    for (int r = 0; r < static_cast<int>(flags.size()); ++r)
      if (flags[static_cast<std::size_t>(r)]) v.push_back(r);
    return v;
  }
  void Current(int ACol, int ADisplRow) {
    grid->MoveColRow(ACol, ADisplRow, true, true);
    grid->ClearRowSelection();
  }
  // A key with its text pressed and released on the focused control, as the keyboard sends it.
  void Key(int QtKey, const QString& Text) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : grid->Widget();
      QKeyEvent e(type, QtKey, Qt::NoModifier, Text);
      QApplication::sendEvent(w, &e);
    }
    Application->ProcessMessages();
  }
  void RightClick(int ACol, int ARow, TShiftState Shift) {
    const TRect r = grid->CellRect(ACol, ARow);
    grid->DispatchMouseDown(mbRight, Shift, r.Left + 5, r.Top + 5, false);
    grid->DispatchMouseUp(mbRight, Shift, r.Left + 5, r.Top + 5);
    Application->ProcessMessages();
  }
};

struct SelectCase {
  const char* what;
  std::function<void(HiddenAbove&)> act;
  std::optional<Rows> selected;  // real rows; none: the case checks for itself
};

const Rows kAllShown{1, 4, 5, 6, 7, 8, 9};

}  // namespace

TEST(SelectionNumbering, EveryPathSelectsTheRealRowsTheUserSaw) {
  const SelectCase cases[] = {
      {"Shift+Down from displayed row 2",
       [](HiddenAbove& s) {
         s.grid->SetOptions(s.grid->Options() | goRangeSelect);
         s.Current(1, 2);
         SendKey(s.grid, VK_DOWN, ssShift);
       },
       Rows{4, 5}},
      {"Tab on displayed row 3",
       [](HiddenAbove& s) {
         s.grid->SetOptions(s.grid->Options() | goTabs);
         s.Current(1, 3);
         SendKey(s.grid, VK_TAB);
       },
       Rows{5}},
      {"Enter advancing from displayed row 3",
       [](HiddenAbove& s) {
         s.grid->SetOptions(s.grid->Options() | goEditing);
         s.grid->Navigation()->SetAdvanceOnEnter(true);
         s.Current(1, 3);
         s.Key(Qt::Key_X, "x");
         s.Key(Qt::Key_Return, "\r");
       },
       Rows{5}},
      {"Ctrl+right click on displayed row 3",
       [](HiddenAbove& s) {
         s.grid->MouseActions()->SetSelectOnRightClick(true);
         s.Current(1, 1);
         s.RightClick(2, 3, ssCtrl);
       },
       Rows{5}},
      {"Ctrl+click on the header of displayed row 3",
       [](HiddenAbove& s) {
         s.grid->MouseActions()->SetRowSelect(true);
         s.Current(1, 1);
         s.Move(s.Middle(0, 3));
         s.Click(s.Middle(0, 3), Qt::ControlModifier);
       },
       Rows{5}},
      {"a click on the all-select corner",
       [](HiddenAbove& s) {
         s.grid->MouseActions()->SetAllSelect(true);
         s.Current(1, 1);
         s.Move({4, 4});
         s.Click({4, 4});
       },
       kAllShown},
      {"a click on the row check box in displayed row 3",
       [](HiddenAbove& s) {
         s.grid->ControlLook()->SetCheckAlwaysActive(true);
         for (int r = 1; r < s.grid->RowCount(); ++r) s.grid->NewCellGraphic(3, r)->SetCellType(ctRowCheckBox);
         s.Current(1, 1);
         s.Click(s.Middle(3, 3), Qt::ControlModifier);
       },
       Rows{5}},
      {"a Ctrl tap with touch scrolling on displayed row 3",
       [](HiddenAbove& s) {
         s.grid->SetOptions(s.grid->Options() | goRowSelect);
         s.grid->MouseActions()->SetTouchScroll(true);
         s.Current(1, 1);
         s.Click(s.Middle(2, 3), Qt::ControlModifier);
       },
       Rows{5}},
      {"a Ctrl click on selected displayed row 3 where cells can be dragged",
       [](HiddenAbove& s) {
         s.grid->DragDropSettings()->SetOleDropSource(true);
         s.Current(2, 3);
         s.grid->SetRowSelected(s.grid->SelectionApiRow(5), true);
         s.Click(s.Middle(2, 3), Qt::ControlModifier);
       },
       Rows{}},
      {"a press on selected displayed row 3 that may start a row drag",
       [](HiddenAbove& s) {
         s.grid->MouseActions()->SetDisjunctRowSelectDrag(true);
         s.Current(2, 1);
         s.grid->SetRowSelected(s.grid->SelectionApiRow(5), true);
         int asked = -1;
         s.grid->OnCanDisjunctRowSelectDrag = [&](TObject*, int ARow, bool& Allow) {
           asked = ARow;
           Allow = false;
         };
         s.Click(s.Middle(2, 3));
         EXPECT_EQ(asked, 3);
       },
       std::nullopt},
      {"find with the focus on the match",
       [](HiddenAbove& s) {
         s.Current(1, 1);
         int col = -1, row = -1;
         ASSERT_TRUE(s.Data().FindCell(-1, -1, "r6", col, row, 0x100));
       },
       Rows{6}},
  };
  for (const bool persistent : {false, true}) {
    for (const SelectCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (persistent ? ", persistent" : ", not persistent"));
      HiddenAbove s(persistent);
      ASSERT_EQ(s.grid->Cells(1, 3), "r5");
      c.act(s);
      if (c.selected) {
        EXPECT_EQ(s.SelectedReal(), *c.selected);
      }
    }
  }
}
