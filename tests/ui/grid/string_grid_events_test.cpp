// The string grid's event dispatch: the decisions around the events and the order in which a
// descendant's operations are asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/strings.h"
#include "platform/base/sysutils.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/style/hint_info.h"

namespace {

// Logs the operations a descendant overrides, in the order the grid asks them.
class LoggingGrid : public TQvStringGrid {
public:
  using TQvStringGrid::TQvStringGrid;
  std::vector<std::string> log;
  // Each entry is written before the base version runs, so the yes or no in it is the value the
  // grid brings to the question, not what a handler makes of it afterwards.
  void DoCanEditCell(int ACol, int ARow, bool& CanEdit) override {
    log.push_back("DoCanEditCell " + IntToStr(ACol) + "," + IntToStr(ARow) + " " +
                  (CanEdit ? "yes" : "no"));
    TQvStringGrid::DoCanEditCell(ACol, ARow, CanEdit);
  }
  void GetEditorType(int ACol, int ARow, TEditorType& AEditor) override {
    log.push_back("GetEditorType " + IntToStr(ACol) + "," + IntToStr(ARow));
    TQvStringGrid::GetEditorType(ACol, ARow, AEditor);
  }
  // A separate operation from GetEditorType, logged under its own name so that a test can tell
  // which of the two the grid went through.
  void GetEditorTypeForSpin(int ACol, int ARow, TEditorType& AEditor) override {
    log.push_back("GetEditorTypeForSpin " + IntToStr(ACol) + "," + IntToStr(ARow));
    TQvStringGrid::GetEditorTypeForSpin(ACol, ARow, AEditor);
  }
};

}  // namespace

// The merge covers columns 1 to 2 and rows 1 to 2, so questions about (2, 2) and (2, 1) must both
// reach the descendant as (1, 1).
TEST(StringGridEvents, CanEditCellAsksTheBaseCellOfAMerge) {
  LoggingGrid g(nullptr);
  g.SetColCount(5);
  g.SetOptions(g.Options() | goEditing);
  g.MergeCells(1, 1, 2, 2);
  bool can = true;
  g.CanEditCell(2, 2, can);
  EXPECT_TRUE(can);
  // The size is asserted first because the next line indexes the log; it also proves that one
  // question to the grid asks the descendant just once.
  ASSERT_EQ(g.log.size(), 1u);
  EXPECT_EQ(g.log[0], "DoCanEditCell 1,1 yes");

  // A read-only base cell: the handler is still asked and sees the refusal.
  g.log.clear();
  g.GetCellProperties(1, 1)->ReadOnly = true;
  // The assignment yields can itself, so the flag is reset to true and bound to the reference
  // parameter in one go. The false afterwards therefore comes from this call.
  g.CanEditCell(2, 1, can = true);
  EXPECT_FALSE(can);
  EXPECT_EQ(g.log, std::vector<std::string>{"DoCanEditCell 1,1 no"});
}

// Every case starts from true. The property object at (2, 2) makes the grid look at goEditing and
// the range-select-and-edit setting, and with both off it turns the answer to false. The last case
// has both off as well, but its handler sets true again, which shows that the handler has the
// final say.
TEST(StringGridEvents, CellsWithPropertiesNeedEditingOptionOrRangeSelectAndEdit) {
  struct Case {
    bool editing, rangeSelectAndEdit, handlerAllows;
    bool expected;
  } cases[] = {
      {true, false, false, true},  {false, false, false, false},
      {false, true, false, true},  {false, false, true, true},
  };
  for (const Case& c : cases) {
    TQvStringGrid g(nullptr);
    // The option is set or cleared explicitly, so no case depends on the options a new grid starts
    // with.
    g.SetOptions(c.editing ? g.Options() | goEditing : g.Options() & ~goEditing);
    g.MouseActions()->SetRangeSelectAndEdit(c.rangeSelectAndEdit);
    if (c.handlerAllows) g.OnCanEditCell = [](TObject*, int, int, bool& CanEdit) { CanEdit = true; };
    g.CreateCellProperties(2, 2);
    bool can = true;
    g.CanEditCell(2, 2, can);
    EXPECT_EQ(can, c.expected) << c.editing << c.rangeSelectAndEdit << c.handlerAllows;
  }
  // A cell without a property object is left to the handler alone.
  TQvStringGrid g(nullptr);
  // This grid never gets CreateCellProperties for the cell, so although editing is off the
  // incoming true survives.
  g.SetOptions(g.Options() & ~goEditing);
  bool can = true;
  g.CanEditCell(1, 1, can);
  EXPECT_TRUE(can);
}

// The one flag drives both visibility settings. For each editor kind at most one of the three
// questions may answer true, and the second edComboList case shows that the kind alone is not
// enough: with the flag off its drop-down button disappears.
TEST(StringGridEvents, DropDownAndSpinButtonsShowOnlyForTheirEditorKinds) {
  struct Case {
    TEditorType editor;
    bool alwaysVisible;
    bool combo, spin, button;
  } cases[] = {
      {edComboList, true, true, false, false},   {edComboList, false, false, false, false},
      {edQvGridDropDown, true, true, false, false}, {edSpinEdit, true, false, true, false},
      {edDateSpinEdit, true, false, true, false}, {edEditBtn, true, false, false, true},
      {edNormal, true, false, false, false},
  };
  for (const Case& c : cases) {
    TQvStringGrid g(nullptr);
    g.ControlLook()->SetDropDownAlwaysVisible(c.alwaysVisible);
    g.ControlLook()->SetSpinButtonsAlwaysVisible(c.alwaysVisible);
    EXPECT_EQ(g.HasComboBox(2, 2, c.editor), c.combo) << c.editor;
    EXPECT_EQ(g.HasSpinEdit(2, 2, c.editor), c.spin) << c.editor;
    EXPECT_EQ(g.HasEditBtn(2, 2, c.editor), c.button) << c.editor;
  }
}

// Passing edNone makes the grid find the kind itself. DefaultEditor supplies edComboEdit for (3,
// 4), which gives a drop-down; for (1, 2) the handler replaces it with edFloatSpinEdit, because
// the row is 2, which gives a spin button.
TEST(StringGridEvents, EditorKindComesFromTheDefaultAndTheHandler) {
  LoggingGrid g(nullptr);
  g.ControlLook()->SetDropDownAlwaysVisible(true);
  g.ControlLook()->SetSpinButtonsAlwaysVisible(true);
  g.DefaultEditor = edComboEdit;
  EXPECT_TRUE(g.HasComboBox(3, 4, edNone));
  g.OnGetEditorType = [](TObject*, int, int ARow, TEditorType& E) {
    if (ARow == 2) E = edFloatSpinEdit;
  };
  EXPECT_TRUE(g.HasSpinEdit(1, 2, edNone));
  // The whole log is compared, so HasComboBox must ask only GetEditorType and HasSpinEdit only
  // GetEditorTypeForSpin, once each. OnGetEditorType is thus reached from the spin question
  // without passing through the other override.
  EXPECT_EQ(g.log, (std::vector<std::string>{"GetEditorType 3,4", "GetEditorTypeForSpin 1,2"}));
  // A custom editor shows a drop-down button when its link says so.
  g.DefaultEditor = edCustom;
  // The handler is still attached but acts on row 2 alone, so row 1 keeps edCustom, and without a
  // link function the answer is no.
  EXPECT_FALSE(g.HasComboBox(1, 1, edNone));
  g.EditLinkDropDown = [] { return true; };
  EXPECT_TRUE(g.HasComboBox(1, 1, edNone));
}

// The spin handler says yes to every cell, yet column 0 and row 0 still answer false: being fixed
// outranks the handler. In other cells a handler overrules the editor kind both ways, as edNormal
// gets a drop-down in column 3 and edComboList loses it in column 2.
TEST(StringGridEvents, HandlersDecideButFixedCellsNeverSpin) {
  TQvStringGrid g(nullptr);
  g.SetFixedRows(1);
  g.SetFixedCols(1);
  g.OnHasSpinEdit = [](TObject*, int, int, bool& Has) { Has = true; };
  g.OnHasComboBox = [](TObject*, int ACol, int, bool& Has) { Has = ACol == 3; };
  EXPECT_FALSE(g.HasSpinEdit(0, 2, edSpinEdit));
  EXPECT_FALSE(g.HasSpinEdit(2, 0, edSpinEdit));
  EXPECT_TRUE(g.HasSpinEdit(2, 2, edNormal));
  EXPECT_TRUE(g.HasComboBox(3, 1, edNormal));
  EXPECT_FALSE(g.HasComboBox(2, 1, edComboList));
}

TEST(StringGridEvents, FixedCellsByCountsAlwaysFlagsAndHandler) {
  TQvStringGrid g(nullptr);
  g.SetColCount(4);
  g.FixedRowAlways = true;
  g.SetFixedRows(1);
  g.SetRowCount(1);
  // The grid keeps no scrollable row: row 1 (<= the asked fixed rows) counts as fixed.
  struct Case {
    int col, row;
    bool fixed;
  } cases[] = {{2, 0, true}, {2, 1, true}, {2, 2, false}};
  for (const Case& c : cases) {
    bool fixed = false;
    g.IsFixedCell(c.col, c.row, fixed);
    EXPECT_EQ(fixed, c.fixed) << c.row;
  }
  // With five rows there is room to scroll, so only row 0 is fixed and row 1 becomes an ordinary
  // row.
  g.SetRowCount(5);
  bool fixed = false;
  g.IsFixedCell(2, 1, fixed);
  EXPECT_FALSE(fixed);
  // This handler takes the row before the column, while IsFixedCell takes the column first. The
  // call for (2, 3) therefore arrives with ARow equal to 3.
  g.OnIsFixedCell = [](TObject*, int ARow, int, bool& IsFixed) { IsFixed = ARow == 3; };
  g.IsFixedCell(2, 3, fixed = false);
  EXPECT_TRUE(fixed);
}

TEST(StringGridEvents, FloatFormatAndCheckTextsPassThroughTheirHandlers) {
  TQvStringGrid g(nullptr);
  std::string f;
  g.GetFloatFormat(1, 1, f);
  EXPECT_EQ(f, "%.2f");
  g.OnGetFloatFormat = [](TObject*, int ACol, int, bool& IsFloat, std::string& Format) {
    Format = "%.4f";
    IsFloat = ACol == 2;
  };
  g.GetFloatFormat(1, 1, f);
  EXPECT_EQ(f, "%.2f");  // a format without IsFloat is not taken
  g.GetFloatFormat(2, 1, f);
  EXPECT_EQ(f, "%.4f");

  std::string t;
  g.GetCheckTrue(0, 0, t);
  EXPECT_EQ(t, "Y");
  // The handler receives the default text and may extend it: "N" comes in and "No" goes out. The
  // "Y" that t still holds from the call before plays no part.
  g.OnGetCheckFalse = [](TObject*, int, int, std::string& V) { V += "o"; };
  g.GetCheckFalse(0, 0, t);
  EXPECT_EQ(t, "No");
}

TEST(StringGridEvents, FilterRowCellsAndEditorKindNone) {
  TQvStringGrid g(nullptr);
  g.SetColCount(5);
  g.SetFixedCols(1);
  g.FilterEdit()->SetEnabled(true);
  g.FilterEdit()->SetRow(1);
  EXPECT_TRUE(g.HasFilterEdit(2, 1));
  EXPECT_FALSE(g.HasFilterEdit(0, 1));  // fixed column
  EXPECT_FALSE(g.HasFilterEdit(2, 2));  // another row
  // fdAll lifts the limit to scrollable columns, so the fixed column refused above now has a
  // filter editor too.
  g.FilterEdit()->SetColumns(fdAll);
  EXPECT_TRUE(g.HasFilterEdit(0, 1));
  // The handler hears only the column and can take the editor away: column 3 is refused although
  // it lies in the filter row.
  g.OnHasFilterEdit = [](TObject*, int ACol, bool& Has) { Has = ACol != 3; };
  EXPECT_FALSE(g.HasFilterEdit(3, 1));

  // The kind is passed by reference and serves as input and output. With no handler, edComboList
  // comes back untouched.
  TEditorType e = edComboList;
  EXPECT_FALSE(g.IsEditorTypeNone(1, 1, e));
  EXPECT_EQ(e, edComboList);
  g.OnGetEditorType = [](TObject*, int ACol, int, TEditorType& E) {
    if (ACol == 4) E = edNone;
  };
  EXPECT_TRUE(g.IsEditorTypeNone(4, 1, e));
  // The handler leaves column 3 alone, and e ends as edNormal rather than the edComboList it
  // started with, so callers must not expect their value to survive a series of calls.
  EXPECT_FALSE(g.IsEditorTypeNone(3, 1, e));
  EXPECT_EQ(e, edNormal);
}

// The current cell is (2, 3), so the headers to highlight are (2, 0) above it and (0, 3) beside
// it. Cell (3, 4) shares neither its row nor its column, which keeps the highlight out of the
// property and handler checks.
TEST(StringGridEvents, CellColoursLayerActiveHeadersPropertiesAndHandler) {
  TQvStringGrid g(nullptr);
  g.SetFixedRows(1);
  g.SetFixedCols(1);
  g.ActiveCellShow = true;
  g.SetCurrentCol(2);
  g.SetCurrentRow(3);
  TBrush brush;
  TFont font;
  g.DoGetCellColor(2, 0, 0, brush, font);
  EXPECT_EQ(brush.Color(), clGray);
  EXPECT_TRUE(font.Style() & fsBold);
  // A fresh brush, so the grey cannot be left over from the first header.
  TBrush other;
  g.DoGetCellColor(0, 3, 0, other, font);
  EXPECT_EQ(other.Color(), clGray);

  TCellProperties* p = g.CreateCellProperties(3, 4);
  p->SetBrushColor(clYellow);
  p->FontColor = clRed;
  p->FontName = "Arial";
  TBrush b2;
  TFont f2;
  g.DoGetCellColor(3, 4, 0, b2, f2);
  EXPECT_EQ(b2.Color(), clYellow);
  EXPECT_EQ(f2.Color(), clRed);
  EXPECT_EQ(f2.Name(), "Arial");

  g.OnGetCellColor = [](TObject*, int, int, TGridDrawState, TBrush& B, TFont&) {
    B.SetColor(clLime);
  };
  // The brush comes in yellow and the properties would make it yellow again; lime shows that the
  // handler runs after them.
  g.DoGetCellColor(3, 4, 0, b2, f2);
  EXPECT_EQ(b2.Color(), clLime);
}

TEST(StringGridEvents, BordersAlignmentHintsAndRating) {
  TQvStringGrid g(nullptr);
  TPen pen;
  TCellBorders borders = 0;
  // The row comes first here, so DoGetCellBorder(1, 2) meets the test for row 2.
  g.OnGetCellBorder = [](TObject*, int ARow, int, TPen&, TCellBorders& B) {
    if (ARow == 2) B |= cbLeft;
  };
  g.DoGetCellBorder(1, 2, pen, borders);
  EXPECT_EQ(borders, static_cast<TCellBorders>(cbLeft));

  TAlignment h = taLeftJustify;
  TVAlignment v = vtaTop;
  g.MouseActions()->SetHotmailRowSelect(true);
  g.DoGetAlignment(0, 1, h, v);
  EXPECT_EQ(h, taCenter);
  // The call before left taCenter in h, so it is reset; otherwise column 1 would seem to be
  // centred too.
  h = taLeftJustify;
  g.DoGetAlignment(1, 1, h, v);
  EXPECT_EQ(h, taLeftJustify);

  std::string hint;
  std::u16string wide;
  g.OnGridHint = [](TObject*, int ARow, int ACol, std::string& H) {
    H = "cell " + IntToStr(ACol) + "/" + IntToStr(ARow);
  };
  // Column 3 and row 4 go in, and the handler gets them as row, then column. A mix-up would read
  // "cell 4/3".
  g.DoGridHint(3, 4, hint, wide);
  EXPECT_EQ(hint, "cell 3/4");
  // The same text must also reach the office hint's notes; Trim keeps line ends around it out of
  // the comparison.
  EXPECT_EQ(Trim(g.OfficeHint()->Notes().Text()), "cell 3/4");

  // Without a handler a rating is accepted. With the limit below 3, 3.5 is refused and 2 passes.
  EXPECT_TRUE(g.DoRatingChange(1, 1, 3.5));
  g.OnRatingChange = [](TObject*, int, int, double Rate, bool& Allow) { Allow = Rate < 3; };
  EXPECT_FALSE(g.DoRatingChange(1, 1, 3.5));
  EXPECT_TRUE(g.DoRatingChange(1, 1, 2));
}
