// The texts the string grid's save and load routines exchange per cell, its filter and progress
// hooks, and the filter row's step from typed text to an applied filter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/datetime.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/kernel/application.h"
#include "tests/support/grid_data_scope.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/string_grid.h"
#include "ui/grid/string_grid_init.h"

namespace {

// The type is set before the pointer goes back, so a state setter chained onto the call lands on a
// graphic that already is a check box.
TCellGraphic* MakeCheck(TQvStringGrid& G, int ACol, int ARow, TCellType Type) {
  TCellGraphic* g = G.NewCellGraphic(ACol, ARow);
  g->SetCellType(Type);
  return g;
}

}  // namespace

TEST(CellSaveText, CheckBoxesRichTextAndHandlers) {
  TForm form(nullptr);
  // The form is given as owner and then as parent; the test itself never deletes the grid.
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  TQvStringGrid& g = *grid;
  g.SetColCount(6);
  g.SetRowCount(6);
  MakeCheck(g, 1, 1, ctCheckBox)->SetCellBoolean(true);
  MakeCheck(g, 2, 1, ctCheckBox)->SetCellBoolean(false);
  MakeCheck(g, 3, 1, ctCheckBox)->SetCellBoolean(true);
  // The box in this cell is checked, yet its text is expected to win: the cell saves "own text"
  // where the checked cell at 1,1 saves "Y".
  g.SetCells(3, 1, "own text");
  // The grayed state has its own saved mark, "-", so it stays distinct from "Y" and "N".
  MakeCheck(g, 1, 2, ctTriStateCheckBox)->SetCellCheckBoxState(cbGrayed);
  MakeCheck(g, 2, 2, ctTriStateCheckBox)->SetCellCheckBoxState(cbChecked);
  MakeCheck(g, 3, 2, ctTriStateCheckBox)->SetCellCheckBoxState(cbUnchecked);
  // Rich text is saved as its bare words: the font table and the bold switches go, leaving "Erste
  // fett". The mini-HTML in the next cell keeps its tags.
  g.SetCells(1, 3, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Erste \\b fett\\b0\\par}");
  g.SetCells(2, 3, "<b>bold</b> text");
  g.SetCells(3, 3, "42");
  // Column 3 is declared numeric as a whole, so "own text" in row 1 and the unchecked box in row 2
  // pass through this handler's answer too and must still save unchanged. Only "42" gains two
  // decimals.
  g.OnGetFloatFormat = [](TObject*, int ACol, int, bool& IsFloat, std::string& Format) {
    IsFloat = ACol == 3;
    Format = "%.2f";
  };
  // A number cell is written as it is shown.
  const std::string decimal = std::string("42") + FormatSettings.DecimalSeparator + "00";
  struct Case {
    int col, row;
    // A borrowed pointer. For the number cell it points into the string built above, which
    // therefore has to outlive the loop.
    const char* text;
  };
  const std::vector<Case> cases = {
      {1, 1, "Y"}, {2, 1, "N"}, {3, 1, "own text"}, {1, 2, "-"}, {2, 2, "Y"}, {3, 2, "N"},
      {1, 3, "Erste fett"}, {2, 3, "<b>bold</b> text"}, {3, 3, decimal.c_str()}, {4, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
    // Line ends at the tail are dropped before comparing, so a paragraph end from the rich text
    // does not matter; a stray blank would still fail.
    std::string saved = g.GetSaveCellText(c.col, c.row);
    while (!saved.empty() && (saved.back() == '\n' || saved.back() == '\r')) saved.pop_back();
    EXPECT_EQ(saved, c.text);
  }
  // The handler has the last word, an empty text included.
  g.OnSaveCell = [](TObject*, int ACol, int, std::string& Value) {
    if (ACol == 1) Value.clear();
  };
  EXPECT_EQ(g.GetSaveCellText(1, 1), "");
  EXPECT_EQ(g.GetSaveCellText(2, 1), "N");
}

TEST(CellSaveText, MergedAreaGivesTheBaseCellsText) {
  TQvStringGrid g(nullptr);
  g.SetColCount(5);
  g.SetRowCount(5);
  g.SetCells(1, 1, "base");
  // The merge starts at 1,1 and spans two columns and two rows. All four cells must answer with
  // the base text; 3,3 lies just outside and stays empty.
  g.MergeCells(1, 1, 2, 2);
  for (int c = 1; c <= 2; ++c)
    for (int r = 1; r <= 2; ++r) EXPECT_EQ(g.GetSaveCellText(c, r), "base") << c << "," << r;
  EXPECT_EQ(g.GetSaveCellText(3, 3), "");
}

TEST(CellLoadText, HandlerRunsFirstAndTheCellIsStoredPlainly) {
  TQvStringGrid g(nullptr);
  g.SetColCount(3);
  g.SetRowCount(3);
  std::vector<std::string> seen;
  g.OnLoadCell = [&](TObject*, int ACol, int ARow, std::string& Value) {
    // The value is logged before it is replaced, so "1,2=raw" shows what the handler received and
    // "cooked" in the cell shows what was stored afterwards.
    seen.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + "=" + Value);
    if (Value == "raw") Value = "cooked";
  };
  g.DoLoadCell(1, 2, "raw");
  g.DoLoadCell(2, 2, "kept");
  EXPECT_EQ(g.GetCells(1, 2), "cooked");
  EXPECT_EQ(g.GetCells(2, 2), "kept");
  EXPECT_EQ(seen, (std::vector<std::string>{"1,2=raw", "2,2=kept"}));
}

TEST(GridHooks, EventsPassTheirArgumentsOn) {
  TQvStringGrid g(nullptr);
  bool allow = true;
  g.DoFilterShow(2, allow);  // no handler: as the caller set it
  EXPECT_TRUE(allow);
  g.OnFilterShow = [](TObject*, int ACol, bool& Allow) { Allow = ACol != 2; };
  g.DoFilterShow(2, allow);
  EXPECT_FALSE(allow);
  bool hover = true;
  // With 1 and 5 the comparison gives false; swapped arguments would give true and fail the test.
  g.OnHoverButtonsShow = [](TObject*, int X, int Y, bool& Allow) { Allow = X > Y; };
  g.DoHoverButtonsShow(1, 5, hover);
  EXPECT_FALSE(hover);
  TGridFixedCellEditor editor = fceEdit;
  TStringList values;
  g.OnFixedEdit = [](TObject*, int, int ARow, TGridFixedCellEditor& AEditor, TStrings* Values) {
    AEditor = fceComboList;
    // Column 1 and row 0 are passed, so "r0" also proves that the two were not exchanged.
    Values->Add("r" + std::to_string(ARow));
  };
  g.DoFixedEdit(1, 0, editor, &values);
  EXPECT_EQ(editor, fceComboList);
  ASSERT_EQ(values.Count(), 1);
  EXPECT_EQ(values.Strings(0), "r0");
  int closed = -1, zooms = 0;
  g.OnFilterClose = [&](TObject*, int ACol) { closed = ACol; };
  g.OnIntelliZoom = [&](TObject*) { ++zooms; };
  g.DoFilterClose(4);
  g.DoIntelliZoom();
  EXPECT_EQ(closed, 4);
  EXPECT_EQ(zooms, 1);
  g.OperationProgress(0, -1);
  g.PasteProgress(1, 3);
  EXPECT_FALSE(g.FooterScrollSuppressed());
}

namespace {
// Records when the data features are asked to switch the filter off and on.
class TFilterLogData : public TGridDataServices {
public:
  TFilterLogData(TBaseGrid& Grid, std::vector<std::string>& Log) : TGridDataServices(&Grid), log_(Log) {}
  // The request is only logged and not handed to the base class.
  void SetFilterActive(bool Value) override { log_.push_back(Value ? "filter on" : "filter off"); }

private:
  std::vector<std::string>& log_;
};

// Member order matters: the log comes first because the factory and the handlers write to it, and
// the scope is set up before the grid is constructed. Destruction runs the other way, so the grid
// goes first. The lambdas hold this, so a stage must not be copied or moved.
struct FilterRowStage {
  std::vector<std::string> log;
  GridDataServicesScope scope{[this](TBaseGrid& Grid) { return std::make_unique<TFilterLogData>(Grid, log); }};
  TQvStringGrid g{nullptr};
  FilterRowStage() {
    g.SetColCount(4);
    g.SetRowCount(6);
    // Row 1 becomes the filter row, which is why the tests put their filter texts into row 1.
    g.FilterEdit()->SetRow(1);
    // The active flag is read at the moment of the event, so the log shows the filter's state on
    // both sides of the filtering.
    g.OnBeforeFilter = [this](TObject*) { log.push_back(std::string("before ") + (g.FilterActive ? "on" : "off")); };
    g.OnFilterDone = [this](TObject*) { log.push_back(std::string("done ") + (g.FilterActive ? "on" : "off")); };
    g.OnFilterEditUpdate = [this](TObject*, int ACol, const std::string& Text, TFilterType Type) {
      log.push_back("update " + std::to_string(ACol) + " " + Text + " " + std::to_string(Type));
    };
  }
};
}  // namespace

TEST(FilterRow, ApplyFilterEditKinds) {
  {
    FilterRowStage s;
    s.g.SetCells(2, 1, "abc");
    s.g.FilterEdit()->SetCaseSensitive(false);
    s.g.ApplyFilterEdit(2, ftStartsWith);
    ASSERT_TRUE(s.g.Filter()->HasColumnFilter(2));
    TFilterData* item = s.g.Filter()->GetColumnFilter(2);
    EXPECT_EQ(item->FilterType, ftStartsWith);
    EXPECT_TRUE(item->Enabled);
    EXPECT_FALSE(item->CaseSensitive);
    EXPECT_EQ(item->Column(), 2);
    EXPECT_FALSE(item->Condition().empty());
    EXPECT_TRUE(s.g.FilterActive);
    // The filter is switched off before the update handler runs, is still off at the before event,
    // and is on again by the done event.
    EXPECT_EQ(s.log, (std::vector<std::string>{"filter off", "update 2 abc " + std::to_string(ftStartsWith),
                                               "before off", "filter on", "done on"}));
    // ftNone takes the new text and keeps the kind.
    s.g.SetCells(2, 1, "xyz");
    s.g.ApplyFilterEdit(2, ftNone);
    EXPECT_EQ(s.g.Filter()->GetColumnFilter(2)->FilterType, ftStartsWith);
    // The second call reuses the column's item instead of adding another.
    EXPECT_EQ(s.g.Filter()->Count(), 1);
    // ftClear empties the filter row cell and leaves the item disabled, the filter on.
    s.log.clear();
    s.g.ApplyFilterEdit(2, ftClear);
    EXPECT_EQ(s.g.GetCells(2, 1), "");
    EXPECT_FALSE(s.g.Filter()->GetColumnFilter(2)->Enabled);
    EXPECT_EQ(s.g.Filter()->GetColumnFilter(2)->FilterType, ftContains);
    EXPECT_TRUE(s.g.FilterActive);
    // The two blanks after the column enclose the now empty text. The kind reported is the
    // contains filter the item falls back to, not the clear request.
    EXPECT_EQ(s.log, (std::vector<std::string>{"filter off", "update 2  " + std::to_string(ftContains), "before off",
                                               "filter on", "done on"}));
  }
  {
    FilterRowStage s;  // a new item with ftNone is a contains filter
    s.g.SetCells(1, 1, "q");
    s.g.ApplyFilterEdit(1, ftNone);
    EXPECT_EQ(s.g.Filter()->GetColumnFilter(1)->FilterType, ftContains);
  }
}

// A handler that clears FilterNow puts the filtering off: nothing is filtered now; the grid keeps
// the column, text and kind and posts "FilterEditUpdate" to itself for the later report.
TEST(FilterRow, ClearedFilterNowPostsTheUpdate) {
  TForm form(nullptr);
  auto* g = new TQvStringGrid(&form);
  g->SetParent(&form);
  g->SetColCount(4);
  g->SetRowCount(6);
  g->FilterEdit()->SetRow(1);
  form.Show();
  std::vector<std::string> log;
  // The flag is cleared from inside the apply call, while the grid is reporting the new text.
  g->OnFilterEditUpdate = [&](TObject*, int, const std::string&, TFilterType) { g->FilterNow = false; };
  g->OnBeforeFilter = [&](TObject*) { log.push_back("before"); };
  const TWndMethod inherited = g->WindowProc;
  // Each message is still forwarded to the grid's own procedure; the wrapper only notes the posted
  // one, whose WParam carries the column.
  g->WindowProc = [&](TMessage& M) {
    if (M.Msg == GridMessages().FilterEditUpdate) log.push_back("posted " + std::to_string(M.WParam));
    inherited(M);
  };
  g->SetCells(2, 1, "abc");
  g->ApplyFilterEdit(2, ftEndsWith);
  EXPECT_FALSE(g->FilterActive);
  EXPECT_EQ(g->PendingFilterEditCol(), 2);
  EXPECT_EQ(g->PendingFilterEditText(), "abc");
  EXPECT_EQ(g->PendingFilterEditType(), ftEndsWith);
  // Neither the before event nor the message has arrived yet, so the update was not sent
  // synchronously.
  EXPECT_TRUE(log.empty());
  Application->ProcessMessages();
  // Handling the message does not raise the before event either, since the log holds nothing else.
  EXPECT_EQ(log, (std::vector<std::string>{"posted 2"}));
  // The wrapper refers to locals that are destroyed before the form, so the grid must have its own
  // procedure back by then.
  g->WindowProc = inherited;
}

TEST(FilterRow, KindMenuAppliesTheChosenKindToItsColumn) {
  FilterRowStage s;
  TStringList names;
  // Eleven names are given but the menu must hold nine items; the last two are ignored.
  for (const char* n : {"Starts with", "Ends with", "Contains", "Not contains", "Equal", "Not equal", "Larger",
                        "Smaller", "Clear", "Ten", "Eleven"})
    names.Add(n);
  s.g.FilterEdit()->SetTypeNames(names);
  s.g.SetCells(3, 1, "needle");
  TPopupMenu* menu = s.g.FilterKindMenu(3);
  EXPECT_EQ(menu->Tag(), 3);
  ASSERT_EQ(menu->Items()->Count(), 9);
  EXPECT_EQ(menu->Items()->Items(3)->Caption(), "Not contains");
  // Each kind shows its filter-row glyph.
  ASSERT_NE(s.g.SortIndicatorGlyphs(), nullptr);
  EXPECT_EQ(menu->Images(), s.g.SortIndicatorGlyphs());
  EXPECT_EQ(menu->Items()->Items(3)->ImageIndex(), 3);
  // Item 3 is "Not contains", and the click passes no column, so the filter must land on column 3,
  // for which the menu was requested.
  menu->Items()->Items(3)->Click();
  EXPECT_EQ(s.g.Filter()->GetColumnFilter(3)->FilterType, ftNotContains);
  EXPECT_TRUE(s.g.FilterActive);
}
