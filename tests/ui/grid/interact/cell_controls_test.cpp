// In-cell HTML controls under the mouse: check boxes and radio buttons rewrite the cell's markup,
// the edit kinds open an editor over the control whose text becomes the control's VALUE when it
// is left, and a cell that cannot be edited leaves its controls alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/sysutils.h"
#include "tests/support/ui_rig.h"
#include "tests/ui/grid/interact/mouse_stage.h"
#include "ui/grid/drop_lists.h"
#include "ui/grid/grid_options.h"
#include "ui/html/control_tags.h"

namespace {

std::string ValueOf(TQvStringGrid& G, int ACol, int ARow, const std::string& Id) {
  const std::string text = G.Cells(ACol, ARow);
  const std::string upper = AnsiUpperCase(text);
  std::size_t at = 0;
  while ((at = upper.find("<CONTROL", at)) != std::string::npos) {
    const std::size_t end = text.find('>', at);
    const TControlAttributes a = ReadControlAttributes(std::string_view(text).substr(at + 1, end - at - 1));
    if (a.Id == Id) return a.Value;
    at = end;
  }
  return "?";
}

struct ControlStage : MouseStage {
  std::vector<std::string> log;
  ControlStage() {
    grid->SetOptions(grid->Options() | goEditing);
    grid->SetColWidths(2, 200);
    grid->SetRowHeights(2, 30);
    grid->OnControlClick = [this](TObject*, int R, int C, const std::string& Id, const std::string& Type,
                                  const std::string& Value) {
      log.push_back("click " + Id + " " + Type + " " + Value + " at " + std::to_string(C) + "," + std::to_string(R));
    };
    grid->OnControlEditDone = [this](TObject*, int, int, const std::string& Id, const std::string& Type,
                                     const std::string& Value) { log.push_back("done " + Id + " " + Type + " " + Value); };
    grid->OnAnchorClick = [this](TObject*, int, int, const std::string& Anchor, bool& AutoHandle) {
      AutoHandle = false;
      log.push_back("anchor " + Anchor);
    };
  }
  // The point 10 pixels into the Index-th control of 40 pixels (each followed by a blank).
  TPoint At(int Index) const {
    const TRect r = grid->CellRect(2, 2);
    return {r.Left + 14 + Index * 44, r.Top + 12};
  }
  // The middle of the Index-th of check boxes and radio buttons (16 pixels each) side by side.
  TPoint AtBox(int Index) const {
    const TRect r = grid->CellRect(2, 2);
    return {r.Left + 11 + Index * 16, r.Top + 10};
  }
};

const char* kTwoRadiosAndCheck =
    "<CONTROL TYPE=\"RADIO\" ID=\"r1\" VALUE=\"TRUE\"><CONTROL TYPE=\"RADIO\" ID=\"r2\" "
    "VALUE=\"FALSE\"><CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"FALSE\">";

}  // namespace

TEST(GridCellControls, CheckAndRadioRewriteTheMarkupAndReportTheValueBeforeTheClick) {
  ControlStage s;
  s.grid->SetCells(2, 2, kTwoRadiosAndCheck);
  s.Click(s.AtBox(2));
  EXPECT_EQ(ValueOf(*s.grid, 2, 2, "c1"), "TRUE");
  s.Click(s.AtBox(2));
  EXPECT_EQ(ValueOf(*s.grid, 2, 2, "c1"), "FALSE");
  s.Click(s.AtBox(1));
  EXPECT_EQ(ValueOf(*s.grid, 2, 2, "r1"), "FALSE");
  EXPECT_EQ(ValueOf(*s.grid, 2, 2, "r2"), "TRUE");
  EXPECT_EQ(s.log, (std::vector<std::string>{"click c1 CHECK FALSE at 2,2", "click c1 CHECK TRUE at 2,2",
                                             "click r2 RADIO FALSE at 2,2"}));
}

TEST(GridCellControls, AControlOfACellThatCannotBeEditedIsAnAnchorClick) {
  ControlStage s;
  s.grid->SetCells(2, 2, kTwoRadiosAndCheck);
  s.grid->SetOptions(s.grid->Options() & ~goEditing);
  s.Click(s.AtBox(2));
  EXPECT_EQ(ValueOf(*s.grid, 2, 2, "c1"), "FALSE");
  ASSERT_EQ(s.log.size(), 1u);
  EXPECT_EQ(s.log[0].rfind("anchor", 0), 0u) << s.log[0];
}

TEST(GridCellControls, EditorsWriteTheirTextBackAsTheControlsValue) {
  ControlStage s;
  s.grid->SetCells(2, 2,
                   "<CONTROL TYPE=\"PASSWORD\" ID=\"p1\" VALUE=\"old\" WIDTH=\"40\" MAXLEN=\"6\"> <CONTROL "
                   "TYPE=\"MASK\" ID=\"m1\" VALUE=\"\" WIDTH=\"40\" PROP=\"99:99\">");
  TControlEdit& edit = *s.grid->ControlEditor();
  s.Click(s.At(0));
  ASSERT_TRUE(s.grid->CellControlEditorOpen());
  EXPECT_TRUE(edit.Visible());
  EXPECT_EQ(edit.PasswordChar(), '*');
  EXPECT_EQ(edit.MaxLength(), 6);
  EXPECT_EQ(edit.Text(), "old");
  const TRect cell = s.grid->CellRect(2, 2);
  EXPECT_GE(edit.Left(), cell.Left);
  EXPECT_LT(edit.Left() + edit.Width(), cell.Left + 60);
  edit.SetText("secret");
  // A press on another control stores the open editor's text first.
  s.Click(s.At(1));
  EXPECT_EQ(ValueOf(*s.grid, 2, 2, "p1"), "secret");
  ASSERT_TRUE(s.grid->CellControlEditorOpen());
  EXPECT_EQ(edit.PasswordChar(), '\0');
  EXPECT_EQ(edit.EditMask(), "99:99");
  edit.SetText("1234");
  s.grid->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(s.grid->CellControlEditorOpen());
  EXPECT_FALSE(edit.Visible());
  EXPECT_EQ(ValueOf(*s.grid, 2, 2, "m1"), "12:34");
  EXPECT_EQ(s.log, (std::vector<std::string>{"click p1 PASSWORD old at 2,2", "done p1 PASSWORD secret",
                                             "click m1 MASK  at 2,2", "done m1 MASK 12:34"}));
}

TEST(GridCellControls, ComboControlIsFilledByTheApplicationAndReportsItsChoice) {
  ControlStage s;
  s.grid->SetCells(2, 2, "<CONTROL TYPE=\"COMBO\" ID=\"k1\" VALUE=\"Pear\" WIDTH=\"80\">");
  s.grid->OnControlComboList = [](TObject*, int, int, const std::string&, const std::string&, const std::string&,
                                  TStringList* Values, bool& Edit, int& DropCount) {
    Values->Add("Apple");
    Values->Add("Pear");
    Values->Add("Plum");
    Edit = false;
    DropCount = 3;
  };
  std::vector<std::string> picks;
  s.grid->OnControlComboSelect = [&](TObject*, int, int, int Index, const std::string& Id, const std::string& Value) {
    picks.push_back(Id + " " + std::to_string(Index) + " " + Value);
  };
  const TRect cell = s.grid->CellRect(2, 2);
  s.Click({cell.Left + 20, cell.Top + 12});
  TControlCombo& combo = *s.grid->ControlComboEditor();
  ASSERT_TRUE(combo.Visible());
  EXPECT_EQ(combo.Style(), csDropDownList);
  EXPECT_EQ(combo.ItemIndex(), 1);
  EXPECT_EQ(combo.DropDownCount(), 3);
  combo.SetItemIndex(2);
  if (combo.OnChange) combo.OnChange(&combo);
  s.grid->DoneCellControlEditor();
  EXPECT_EQ(picks, (std::vector<std::string>{"k1 2 Plum"}));
  EXPECT_EQ(ValueOf(*s.grid, 2, 2, "k1"), "Plum");
  EXPECT_FALSE(combo.Visible());
}

// A hidden column shifts the real columns right of it: the last real column lies beyond the shown
// column count, and its control's edited value must still reach that cell.
TEST(GridCellControls, AnEditorInTheLastRealColumnBehindAHiddenColumnStoresItsValue) {
  ControlStage s;
  s.grid->SetCells(5, 2, "<CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"old\" WIDTH=\"40\">");
  s.grid->HideColumn(1);
  ASSERT_EQ(s.grid->ColCount(), 5);
  s.grid->SetColWidths(4, 120);
  const TRect cell = s.grid->CellRect(4, 2);
  s.Click({cell.Left + 14, cell.Top + 12});
  ASSERT_TRUE(s.grid->CellControlEditorOpen());
  s.grid->ControlEditor()->SetText("new");
  s.grid->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(s.grid->CellControlEditorOpen());
  EXPECT_EQ(ValueOf(*s.grid, 5, 2, "e1"), "new");
  EXPECT_EQ(s.log, (std::vector<std::string>{"click e1 EDIT old at 4,2", "done e1 EDIT new"}));
}

// A BUTTON control is drawn down while the mouse holds it and comes up with the release, although
// the press on a control lets nothing else of the release run.
TEST(GridCellControls, AButtonControlIsDownUntilTheRelease) {
  ControlStage s;
  s.grid->SetCells(2, 2, "<CONTROL TYPE=\"BUTTON\" ID=\"b1\" VALUE=\"Go\" WIDTH=\"40\">");
  s.grid->SetCells(2, 3, "");
  const TRect cell = s.grid->CellRect(2, 2);
  auto pixels = [&] {
    const ControlPicture p(s.grid);
    std::vector<TColor> v;
    for (int y = cell.Top; y < cell.Bottom; ++y)
      for (int x = cell.Left; x < cell.Left + 60; ++x) v.push_back(p.Pixel(x, y));
    return v;
  };
  s.Click(s.Middle(2, 3));  // the current cell elsewhere, so that only the control changes the cell's look
  const std::vector<TColor> up = pixels();
  s.Press(s.At(0));
  EXPECT_NE(pixels(), up);
  EXPECT_EQ(s.log, (std::vector<std::string>{"click b1 BUTTON Go at 2,2"}));
  s.Release(s.At(0));
  EXPECT_EQ(pixels(), up);
}
