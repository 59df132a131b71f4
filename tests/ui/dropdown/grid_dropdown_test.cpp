// The grid drop-down: lookup and completion of typed text in both styles, the choice in the open
// grid (accepted, cancelled, kept by a click outside), the height and width arithmetic, the
// inner grid's rows and item indexes, sorting, relayed events and the grid's data features as
// the program registers them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/gui/key_state.h"
#include "platform/kernel/application.h"
#include "tests/support/ui_rig.h"
#include "tests/ui/dropdown/list_stage.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/grid_dropdown.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_editing.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/search_panel.h"

namespace {

// The grid's data features as the program registers them (sorting, rows, cell graphics).
struct DataFeatures {
  DataFeatures() { RegisterGridDataWithGrid(); }
  ~DataFeatures() { RegisterGridDataServices(nullptr); }
};

struct GridStage : DataFeatures, ListStageOf<TCustomQvGridDropDown> {
  explicit GridStage(const std::vector<std::string>& Names = {"Apple", "Banana", "Cherry"}) : ListStageOf(Names) {}
  grid_dropdown::TQvColGrid* Grid() const { return d->GetGrid(); }
  void TypeInGrid(char Ch) {
    if (Grid()->OnKeyPress) Grid()->OnKeyPress(Grid(), Ch);
  }
  void GridKey(std::uint16_t Vk) { Grid()->Perform(WM_KEYDOWN, Vk, 0); }
};

}  // namespace

TEST(GridDropDown, TypingLooksUpCompletesAndKeepsTheItemOnAMiss) {
  struct Case {
    const char* name;
    TDropDownStyle style;
    bool caseSensitive;
    std::string keys;
    std::string text;
    int index;
    std::string typed;
  };
  const Case cases[] = {
      {"b in an edit", dsDropDown, false, "b", "Banana", 1, "b"},
      {"bx in an edit", dsDropDown, false, "bx", "Bx", 1, "bx"},
      {"bc in a list", dsDropDownList, false, "bc", "Cherry", 2, "bc"},
      {"case-sensitive b", dsDropDown, true, "b", "Banana", 1, "b"},
      {"z in a list", dsDropDownList, false, "z", "", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridStage s;
    s.d->SetStyle(c.style);
    s.d->CaseSensitive = c.caseSensitive;
    for (char ch : c.keys) s.Key(static_cast<std::uint16_t>(std::toupper(static_cast<unsigned char>(ch))), ch);
    EXPECT_EQ(s.d->Text(), c.text);
    EXPECT_EQ(s.d->ItemIndex(), c.index);
    EXPECT_EQ(s.d->TypedText(), c.typed);
  }
  GridStage s;
  s.Key('B', 'b');
  EXPECT_EQ(s.Selected(), "anana") << "the rest after the typed letter is selected";
  EXPECT_EQ(s.selects, 1);
  std::string match = "x";
  int index = 7;
  EXPECT_FALSE(s.d->FindLookupMatch("", match, index)) << "an empty key matches nothing";
  EXPECT_EQ(index, -1);
  EXPECT_EQ(match, "");
  // Case-sensitive, the lookup misses the lower-case key (the completion above, which always
  // compares upper-cased, found Banana all the same).
  s.d->CaseSensitive = true;
  EXPECT_FALSE(s.d->FindLookupMatch("b", match, index));
  EXPECT_TRUE(s.d->FindLookupMatch("B", match, index));
  EXPECT_EQ(index, 1);
  s.d->SetItemIndex(-2);
  EXPECT_EQ(s.d->ItemIndex(), -1) << "any negative index is none";
  EXPECT_EQ(s.d->Text(), "");
}

TEST(GridDropDown, ThePopupHeightSnapsToRowsAndTheRowHeightMustBePositive) {
  struct Case {
    bool footer;
    int height;
    int expected;
  };
  for (const Case& c : {Case{false, 200, 185}, Case{false, 120, 119}, Case{true, 200, 0}}) {
    GridStage s;
    s.d->DropDownHeader().SetVisible(false);
    s.d->DropDownFooter().SetVisible(c.footer);
    s.d->SetDropDownHeight(c.height);
    s.d->DoDropDown();
    ASSERT_TRUE(s.d->DroppedDown());
    const int bars = c.footer ? s.d->DropDownFooter().Height : 0;
    const int expected = c.footer ? bars + 25 + 2 + 22 * ((200 - bars - 27) / 22) + 4 : c.expected;
    EXPECT_EQ(s.d->DropDownForm()->Height(), expected) << c.height;
    s.d->CloseDropDown(true);
  }
  GridStage s;
  s.d->SetDropDownRowHeight(0);
  EXPECT_EQ(s.d->DropDownRowHeight(), 22);
}

TEST(GridDropDown, ColumnsScaleToThePopupWidth) {
  struct Case {
    int width;
    int expected;
  };
  for (const Case& c : {Case{242, 80}, Case{300, 100}}) {
    GridStage s;
    s.d->Columns().Add()->Header = "Third";
    s.d->AutoSizeColumns = false;
    s.d->DropDownAutoWidth = false;
    s.d->SetDropDownWidth(c.width);
    s.d->DoDropDown();
    ASSERT_TRUE(s.d->DroppedDown());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Grid()->ColWidths(i), c.expected) << c.width << " column " << i;
    s.d->CloseDropDown(true);
  }
}

TEST(GridDropDown, ThePopupWidthFollowsTheContent) {
  GridStage s;
  s.d->AutoSizeColumns = false;
  s.d->ColumnSizeWithDropDown = false;
  s.d->Columns().Items(0)->Width = 90;
  s.d->Columns().Items(1)->Width = 50;
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  EXPECT_EQ(s.Grid()->GetContentWidth(), 140) << "all three rows fit";
  EXPECT_EQ(s.d->DropDownForm()->Width(), 140 + 2 * s.d->DropDownBorderWidth);
  s.d->CloseDropDown(true);
}

TEST(GridDropDown, TheInnerGridHoldsHeadersTextsAndItemIndexes) {
  GridStage s;
  s.d->SetItemIndex(2);
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  grid_dropdown::TQvColGrid* g = s.Grid();
  EXPECT_EQ(s.d->Control(), g);
  EXPECT_EQ(g->RowCount(), 4);
  EXPECT_EQ(g->Cells(0, 0), "Name");
  EXPECT_EQ(g->Cells(1, 0), "Code");
  EXPECT_EQ(g->Cells(0, 2), "Banana");
  EXPECT_EQ(g->Cells(1, 3), "3");
  for (int row = 1; row < 4; ++row) EXPECT_EQ(g->GetCellObject(0, row), row - 1);
  EXPECT_EQ(g->Row(), 3) << "the selected item's row is current";
  EXPECT_TRUE(g->TabStop());
  s.d->CloseDropDown(true);
}

TEST(GridDropDown, AClickOutsideAndEnterAcceptTheRowEscRestores) {
  struct Case {
    const char* name;
    int close;  // 0 outside, 1 Enter in the grid, 2 Esc
    int index;
    std::string text;
  };
  for (const Case& c : {Case{"outside", 0, 2, "Cherry"}, Case{"Enter", 1, 2, "Cherry"}, Case{"Esc", 2, 0, "Apple"}}) {
    SCOPED_TRACE(c.name);
    GridStage s;
    s.d->SetItemIndex(0);
    s.d->DoDropDown();
    ASSERT_TRUE(s.d->DroppedDown());
    s.GridKey(VK_DOWN);
    s.GridKey(VK_DOWN);
    EXPECT_EQ(s.Grid()->Row(), 3);
    if (c.close == 0) {
      s.d->DropDownForm()->Deactivated(&s.form);
    } else if (c.close == 1) {
      s.GridKey(VK_RETURN);
    } else {
      std::uint16_t key = VK_ESCAPE;
      s.Grid()->OnKeyDown(s.Grid(), key, 0);
    }
    PumpList();
    EXPECT_FALSE(s.d->DroppedDown());
    EXPECT_EQ(s.d->ItemIndex(), c.index);
    EXPECT_EQ(s.d->Text(), c.text);
  }
}

TEST(GridDropDown, TypingInTheOpenGridLooksUpPunctuationToo) {
  GridStage s({"Apple", "!Bang", "Banana"});
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  s.TypeInGrid('!');
  EXPECT_EQ(s.d->ItemIndex(), 1);
  EXPECT_EQ(s.Grid()->Row(), 2);
  EXPECT_EQ(s.d->Text(), "!Bang");
  s.TypeInGrid('\r');
  EXPECT_EQ(s.d->TypedText(), "") << "Enter only clears the typed text";
  s.d->CloseDropDown(true);
}

TEST(GridDropDown, SortingTheOpenGridKeepsTheSelectedItem) {
  GridStage s({"Cherry", "Apple", "Banana"});
  s.d->SetItemIndex(0);
  s.d->Sorting = gsSingleColumn;
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  grid_dropdown::TQvColGrid* g = s.Grid();
  int sortedColumn = -1;
  s.d->OnGridClickSort = [&](TObject* Sender, int ACol) {
    EXPECT_EQ(Sender, s.d);
    sortedColumn = ACol;
  };
  // What a header click does: ask, sort, tell.
  bool doSort = true;
  g->OnCanSort(g, 0, doSort);
  g->SortSettings()->SetColumn(0);
  g->DataServices().SortByColumn(0);
  g->OnClickSort(g, 0);
  EXPECT_EQ(g->Cells(0, 1), "Apple");
  EXPECT_EQ(g->Cells(0, 3), "Cherry");
  EXPECT_EQ(g->Row(), 3) << "Cherry's row";
  EXPECT_EQ(s.d->ItemOfRow(g->Row()), 0);
  EXPECT_EQ(sortedColumn, 0);
  for (int row = 1; row < 4; ++row) EXPECT_EQ(s.d->Items().Items(s.d->ItemOfRow(row))->TextOf(0), g->Cells(0, row));
  s.GridKey(VK_UP);
  s.GridKey(VK_RETURN);
  PumpList();
  EXPECT_EQ(s.d->Text(), "Banana") << "the row above Cherry after sorting";
  EXPECT_EQ(s.d->ItemIndex(), 2);
}

// A key typed into the open grid moves to the row that shows the found item, also when sorting
// has moved the rows away from the items' order.
TEST(GridDropDown, TypingInASortedGridFindsTheItemsRow) {
  GridStage s({"Cherry", "Apple", "Banana"});
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  grid_dropdown::TQvColGrid* g = s.Grid();
  g->DataServices().SortByColumn(0);
  ASSERT_EQ(g->Cells(0, 1), "Apple");
  s.TypeInGrid('a');
  EXPECT_EQ(s.d->ItemIndex(), 1);
  EXPECT_EQ(g->Row(), 1) << "Apple's row";
  s.TypeInGrid('x');
  s.TypeInGrid('c');
  EXPECT_EQ(s.d->ItemIndex(), 0);
  EXPECT_EQ(g->Row(), 3) << "Cherry's row";
  s.d->CloseDropDown(true);
}

TEST(GridDropDown, AnEditableGridKeepsThePopupOpenOnAChosenRow) {
  for (bool editable : {false, true}) {
    GridStage s;
    s.d->GridEditable = editable;
    s.d->DoDropDown();
    ASSERT_TRUE(s.d->DroppedDown());
    EXPECT_EQ((s.Grid()->Options() & goEditing) != 0, editable);
    s.Grid()->UserNavigated = true;
    s.Grid()->SetRow(2);
    s.Grid()->DoSelectRow();
    PumpList();
    EXPECT_EQ(s.d->DroppedDown(), editable) << editable;
    EXPECT_EQ(s.d->ItemIndex(), 1);
    EXPECT_EQ(s.selects, 1);
    s.d->CloseDropDown(true);
  }
}

namespace {
// An editing that only says whether a cell editor is open: enough to see what Enter in an open
// cell editor does to the pop-up.
struct OpenCellEditing : TGridEditing {
  using TGridEditing::TGridEditing;
  bool EditorActive() const override { return open; }
  void CloseCellEditor() override { open = false; }
  bool open = false;
};
struct CellEditingStage : DataFeatures {
  CellEditingStage() {
    RegisterGridEditing([this](TQvStringGrid& Grid) {
      auto e = std::make_unique<OpenCellEditing>(Grid);
      made.push_back(e.get());
      return e;
    });
  }
  ~CellEditingStage() { RegisterGridEditing(nullptr); }
  std::vector<OpenCellEditing*> made;
};
}  // namespace

// Enter in a cell being edited commits it; only in the lookup column does it also close the
// pop-up, accepting the row.
TEST(GridDropDown, EnterInAnEditedCellClosesThePopupOnlyInTheLookupColumn) {
  for (int column : {0, 1}) {
    SCOPED_TRACE(column);
    CellEditingStage editing;
    GridStage s;
    // No modifier held: a Shift key event without the Shift flag leaves Shift in the key state
    // (the stage sends one); one carrying the flag clears it.
    SendKey(&s.form, VK_SHIFT, ssShift);
    ASSERT_GE(GetKeyState(VK_SHIFT), 0);
    s.d->GridEditable = true;
    s.d->DoDropDown();
    ASSERT_TRUE(s.d->DroppedDown());
    ASSERT_FALSE(editing.made.empty());
    auto* cells = dynamic_cast<OpenCellEditing*>(s.Grid()->Editing());
    ASSERT_NE(cells, nullptr);
    s.Grid()->SetRow(2);
    s.Grid()->SetCol(column);
    cells->open = true;
    std::uint16_t key = VK_RETURN;
    s.Grid()->OnKeyDown(s.Grid(), key, 0);  // the grid's key, relayed to the edit
    PumpList();
    EXPECT_FALSE(cells->open) << "the cell's edit is committed";
    EXPECT_EQ(s.d->DroppedDown(), column != 0);
    EXPECT_EQ(s.d->ItemIndex(), 1);
    EXPECT_EQ(s.d->Text(), "Banana");
    s.d->CloseDropDown(true);
  }
}

TEST(GridDropDown, GridEventsReachTheDropDownsEvents) {
  GridStage s;
  s.d->Columns().Items(1)->Alignment = taRightJustify;
  std::vector<std::string> seen;
  s.d->OnGridGetAlignment = [&](TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment&) {
    EXPECT_EQ(Sender, s.Grid());
    if (ARow == 7) seen.push_back("align " + std::to_string(ACol) + " " + std::to_string(HAlign));
  };
  s.d->OnGridTopLeftChanged = [&](TObject* Sender) { seen.push_back(Sender == s.d ? "topleft by drop-down" : "?"); };
  s.d->OnGridButtonClick = [&](TObject*, int, int) {
    seen.push_back(s.d->DropDownForm()->KeepOpen ? "button, kept open" : "button");
  };
  s.d->OnGridKeyPress = [&](TObject* Sender, char&) { seen.push_back(Sender == s.d ? "key by drop-down" : "?"); };
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  grid_dropdown::TQvColGrid* g = s.Grid();
  TAlignment h = taLeftJustify;
  TVAlignment v = vtaTop;
  g->OnGetAlignment(g, 7, 1, h, v);
  EXPECT_EQ(h, taRightJustify) << "the column's alignment comes first";
  g->OnTopLeftChanged(g);
  g->OnButtonClick(g, 0, 1);
  s.TypeInGrid('c');
  EXPECT_EQ(seen, (std::vector<std::string>{"align 1 1", "topleft by drop-down", "button, kept open", "key by drop-down"}));
  EXPECT_FALSE(s.d->DropDownForm()->KeepOpen);
  s.d->CloseDropDown(true);
}

TEST(GridDropDown, WithoutItemsTheRowsAreTheGridsCells) {
  GridStage s(std::vector<std::string>{});
  s.d->UseItems = false;
  grid_dropdown::TQvColGrid* g = s.Grid();
  g->SetColCount(2);
  g->SetRowCount(4);
  for (int r = 1; r < 4; ++r) g->SetCells(0, r, std::vector<std::string>{"Oak", "Elm", "Ash"}[r - 1]);
  s.d->SetItemIndex(1);
  EXPECT_EQ(s.d->Text(), "Elm");
  std::string match;
  int row = -1;
  EXPECT_TRUE(s.d->FindLookupMatch("as", match, row));
  EXPECT_EQ(match, "Ash");
  EXPECT_EQ(row, 3);
  s.d->SetPlainText("Ash");
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  EXPECT_EQ(g->Row(), 3);
  s.d->CloseDropDown(true);
}

// The look-up keeps an index of the items' texts: every way of changing the items, the lookup
// column or the case flag after a first look-up must show in the next one.
TEST(GridDropDown, TheLookupFollowsChangedItems) {
  using Items = TCustomQvGridDropDown::TDropDownItems;
  struct Case {
    const char* name;
    std::function<void(TCustomQvGridDropDown&)> change;
    std::string key;
    int index;
    std::string match;
  };
  const Case cases[] = {
      {"an item added", [](TCustomQvGridDropDown& d) { d.Items().AddRow({"Blueberry", "4"}); }, "bl", 3, "Blueberry"},
      {"an item inserted before",
       [](TCustomQvGridDropDown& d) { static_cast<grid_dropdown::TDropDownItem*>(d.Items().Insert(0))->Text().Add("Banjo"); }, "ba", 0, "Banjo"},
      {"a text changed", [](TCustomQvGridDropDown& d) { d.Items().Items(0)->Text().Put(0, "Bread"); }, "b", 0, "Bread"},
      {"an item deleted", [](TCustomQvGridDropDown& d) { d.Items().Delete(1); }, "b", -1, ""},
      {"an item moved", [](TCustomQvGridDropDown& d) { d.Items().Items(2)->SetIndex(0); }, "c", 0, "Cherry"},
      {"the items replaced",
       [](TCustomQvGridDropDown& d) {
         Items other(nullptr);
         other.AddRow({"Bean", "9"});
         d.SetItems(other);
       },
       "b", 0, "Bean"},
      {"changed inside an update",
       [](TCustomQvGridDropDown& d) {
         d.Items().BeginUpdate();
         d.Items().Items(2)->Text().Put(0, "Berry");
         d.Items().Items(2)->SetIndex(0);
       },
       "be", 0, "Berry"},
      {"another lookup column", [](TCustomQvGridDropDown& d) { d.LookupColumn = 1; }, "2", 1, "2"},
      {"case-sensitive", [](TCustomQvGridDropDown& d) { d.CaseSensitive = true; }, "b", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridStage s;
    std::string match;
    int index = -1;
    ASSERT_TRUE(s.d->FindLookupMatch("b", match, index));
    ASSERT_EQ(index, 1);
    c.change(*s.d);
    EXPECT_EQ(s.d->FindLookupMatch(c.key, match, index), c.index >= 0);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(match, c.match);
  }
  // The completion's list follows a refill of the lookup list.
  GridStage s;
  s.Key('B', 'b');
  EXPECT_EQ(s.d->Text(), "Banana");
  static_cast<grid_dropdown::TDropDownItem*>(s.d->Items().Insert(0))->Text().Add("Bagel");
  s.d->SetPlainText("");
  s.d->RefreshLookupList();
  s.Key('B', 'b');
  EXPECT_EQ(s.d->Text(), "Bagel");
  EXPECT_EQ(s.d->ItemIndex(), 0);
}

// The drop-down scales its grid's columns to the pop-up, which may leave them a little wider than
// the grid's client area: the search footer still sits on the grid's bottom edge. Without the
// scaling, wider columns mean a horizontal bar, and the footer stands above it.
TEST(GridDropDown, TheSearchFooterLeavesNoRoomForABarUnderScaledColumns) {
  for (bool scaled : {true, false}) {
    SCOPED_TRACE(scaled ? "scaled" : "not scaled");
    GridStage s;
    s.d->ColumnSizeWithDropDown = scaled;
    s.d->AutoSizeColumns = false;
    s.d->DropDownAutoWidth = false;
    s.d->SetDropDownWidth(200);
    s.d->Columns().Items(0)->Width = 300;
    s.d->Columns().Items(1)->Width = 300;
    s.d->SearchFooter().SetVisible(true);
    s.d->DoDropDown();
    ASSERT_TRUE(s.d->DroppedDown());
    PumpList();
    grid_dropdown::TQvColGrid* g = s.Grid();
    int columns = 0;
    for (int c = 0; c < g->ColCount(); ++c) columns += g->ColWidths(c);
    ASSERT_GT(columns, g->ClientWidth());
    TSearchPanel* panel = g->SearchPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->Visible());
    EXPECT_EQ(panel->Top(), g->Height() - panel->Height() - (scaled ? 0 : g->ScrollWidth));
    s.d->CloseDropDown(true);
  }
}

// Narrowing down filters the inner grid through the grid's own filter: rows and their items stay
// matched, the chosen row gives its item, and entering the control again shows every row.
TEST(GridDropDown, NarrowingDownFiltersTheGridRows) {
  GridStage s({"Apple", "Banana", "Cherry", "Blueberry"});
  s.d->LookupMethod = lmNarrowDown;
  s.d->SetStyle(dsDropDownList);
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  grid_dropdown::TQvColGrid* g = s.Grid();
  auto rows = [g] {
    std::vector<std::string> r;
    for (int row = g->FixedRows(); row < g->RowCount(); ++row) r.push_back(g->Cells(0, row));
    return r;
  };
  s.TypeInGrid('b');
  EXPECT_EQ(rows(), (std::vector<std::string>{"Banana", "Blueberry"}));
  EXPECT_TRUE(g->FixedRowAlways);
  s.TypeInGrid('l');
  EXPECT_EQ(s.d->TypedText(), "bl") << "a list keeps what was typed";
  EXPECT_EQ(rows(), (std::vector<std::string>{"Blueberry"}));
  EXPECT_EQ(s.d->ItemOfRow(1), 3);
  EXPECT_EQ(g->Cells(0, 0), "Name") << "the header row stays";
  EXPECT_EQ(g->Row(), 1) << "the first row left";
  s.GridKey(VK_RETURN);
  PumpList();
  EXPECT_FALSE(s.d->DroppedDown());
  EXPECT_EQ(s.d->ItemIndex(), 3);
  EXPECT_EQ(s.d->Text(), "Blueberry");
  // The next opening shows every item once, and narrows from there.
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  EXPECT_EQ(rows(), (std::vector<std::string>{"Apple", "Banana", "Cherry", "Blueberry"}));
  std::uint16_t down = VK_DOWN;
  g->OnKeyUp(g, down, 0);  // a navigation key ends the typed text
  s.TypeInGrid('a');
  EXPECT_EQ(rows(), (std::vector<std::string>{"Apple", "Banana"}));
  s.d->CloseDropDown(true);

  // An edit narrows by each character on its own and completes from the first row left.
  GridStage e({"Apple", "Banana", "Cherry", "Blueberry"});
  e.d->LookupMethod = lmNarrowDown;
  e.d->DoDropDown();
  ASSERT_TRUE(e.d->DroppedDown());
  e.Key('C', 'c');
  EXPECT_EQ(e.Grid()->RowCount(), 2);
  EXPECT_EQ(e.d->Text(), "Cherry");
  EXPECT_EQ(e.Selected(), "herry");
  EXPECT_EQ(e.d->TypedText(), "");
  e.d->CloseDropDown(true);
}

// A click on the node cell of a node row toggles the node: it neither takes the row nor closes
// the pop-up. A click beside it takes the row.
TEST(GridDropDown, AClickOnANodeCellKeepsThePopupOpen) {
  GridStage s(std::vector<std::string>{});
  s.d->UseItems = false;
  grid_dropdown::TQvColGrid* g = s.Grid();
  g->SetColCount(2);
  g->SetRowCount(5);
  const char* names[] = {"Fruit", "Apple", "Pear", "Plum"};
  for (int r = 1; r < 5; ++r) g->SetCells(1, r, names[r - 1]);
  s.d->LookupColumn = 1;
  GridDataFeatures(*g)->AddNode(1, 4);
  ASSERT_TRUE(g->IsNodeRow(1));
  s.d->SetItemIndex(2);
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  PumpList();
  auto click = [g](int Col, int Row) {
    const TRect r = g->CellRect(Col, Row);
    g->DispatchMouseDown(mbLeft, ssLeft, r.Left + 3, r.Top + 3, false);
    g->DispatchMouseUp(mbLeft, 0, r.Left + 3, r.Top + 3);
    PumpList();
  };
  click(0, 1);
  EXPECT_TRUE(s.d->DroppedDown()) << "the node cell";
  EXPECT_EQ(s.d->ItemIndex(), 2);
  EXPECT_EQ(s.selects, 0);
  click(1, 1);
  EXPECT_FALSE(s.d->DroppedDown()) << "beside the node cell";
  EXPECT_EQ(s.d->Text(), "Fruit");
  EXPECT_EQ(s.selects, 1);
}

// Narrowing key by key in a list filters the rows left from the key before; the rows, their
// item indexes and what comes back afterwards must be those of one narrowing by the whole key.
TEST(GridDropDown, NarrowingKeyByKeyEqualsNarrowingByTheWholeKey) {
  const std::vector<std::string> names = {"Banana", "bandana", "Cabana", "ANNA", "an.a", "Banal", "nab", "a n a"};
  GridStage s(names);
  s.d->LookupMethod = lmNarrowDown;
  s.d->SetStyle(dsDropDownList);
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  auto shown = [](TCustomQvGridDropDown* D) {
    std::vector<std::pair<std::string, int>> r;
    grid_dropdown::TQvColGrid* g = D->GetGrid();
    for (int row = g->FixedRows(); row < g->RowCount(); ++row) r.emplace_back(g->Cells(0, row), D->ItemOfRow(row));
    return r;
  };
  std::string key;
  for (char ch : std::string("ana")) {
    key += ch;
    SCOPED_TRACE(key);
    s.TypeInGrid(ch);
    ASSERT_EQ(s.d->TypedText(), key);
    GridStage whole(names);
    whole.d->LookupMethod = lmNarrowDown;
    whole.d->DoDropDown();
    ASSERT_TRUE(whole.d->DroppedDown());
    whole.Grid()->DataServices().NarrowDownFilter(key, 0, 0);
    EXPECT_EQ(shown(s.d), shown(whole.d));
    EXPECT_EQ(s.Grid()->HiddenRowCount(), whole.Grid()->HiddenRowCount());
    whole.d->CloseDropDown(true);
  }
  EXPECT_EQ(shown(s.d).size(), 4u) << "Banana, bandana, Cabana and Banal hold ana";
  s.d->CloseDropDown(true);
  // Every level comes back: all rows in their order, each naming its item.
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  std::vector<std::pair<std::string, int>> all;
  for (int i = 0; i < static_cast<int>(names.size()); ++i) all.emplace_back(names[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(shown(s.d), all);
  EXPECT_EQ(s.Grid()->HiddenRowCount(), 0);
  s.d->CloseDropDown(true);
}

// Characters typed into the open grid of a list longer than the pop-up bring the found row to
// the top and make it current; a character that finds the row already shown there changes
// nothing. After every key the window shows what a fresh paint of the grid shows.
TEST(GridDropDown, TypingInTheOpenGridShowsTheFoundRowAsAFreshPaintWould) {
  std::vector<std::string> names;
  for (int i = 1; i <= 20; ++i) names.push_back("Item " + std::to_string(100 + i));
  for (const char* n : {"Banana", "Bandana", "Blueberry", "Cherry"}) names.push_back(n);
  GridStage s(names);
  s.d->SetStyle(dsDropDownList);
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  PumpList();
  grid_dropdown::TQvColGrid* g = s.Grid();
  ASSERT_LT(g->VisibleRowCount() + g->FixedRows(), g->RowCount()) << "the list scrolls";
  auto shownAsPainted = [g] {
    const ShownPicture shown(g);
    const ControlPicture painted(g);
    if (shown.Width() != painted.Width() || shown.Height() != painted.Height()) return false;
    for (int y = 0; y < shown.Height(); ++y)
      for (int x = 0; x < shown.Width(); ++x)
        if (shown.Pixel(x, y) != painted.Pixel(x, y)) return false;
    return true;
  };
  struct Step {
    char key;
    std::string current;
  };
  const Step steps[] = {{'b', "Banana"}, {'a', "Banana"}, {'n', "Banana"}, {'d', "Bandana"}, {'a', "Bandana"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(1, step.key));
    s.TypeInGrid(step.key);
    PumpList();
    EXPECT_EQ(g->Cells(0, g->Row()), step.current);
    EXPECT_EQ(g->TopRow(), std::min(g->Row(), g->RowCount() - g->VisibleRowCount()));
    EXPECT_EQ(g->Col(), 0);
    EXPECT_TRUE(shownAsPainted());
  }
  s.d->CloseDropDown(true);
}

// The lookup column is a real column of the inner grid: with a column left of it hidden, Enter in
// its edited cell closes the pop-up and takes its text, Enter in another one does not, and the
// next opening keeps the hidden column hidden and the texts in their columns.
TEST(GridDropDown, TheLookupColumnPastAHiddenColumnIsStillTheLookupColumn) {
  for (const int realColumn : {1, 2}) {
    SCOPED_TRACE(realColumn);
    CellEditingStage editing;
    GridStage s;
    s.d->Columns().Add()->Header = "Note";
    for (int c = 0; c < 3; ++c) s.d->Columns().Items(c)->Width = (std::vector<int>{120, 40, 80})[c];
    for (int i = 0; i < s.d->Items().Count(); ++i) s.d->Items().Items(i)->Text().Add("n" + std::to_string(i));
    SendKey(&s.form, VK_SHIFT, ssShift);
    s.d->LookupColumn = 1;
    s.d->RefreshLookupList();
    s.d->GridEditable = true;
    s.d->DoDropDown();
    ASSERT_TRUE(s.d->DroppedDown());
    grid_dropdown::TQvColGrid* g = s.Grid();
    g->HideColumn(0);
    auto* cells = dynamic_cast<OpenCellEditing*>(g->Editing());
    ASSERT_NE(cells, nullptr);
    g->SetRow(2);
    g->SetCol(g->RealToDisplCol(realColumn));
    cells->open = true;
    std::uint16_t key = VK_RETURN;
    g->OnKeyDown(g, key, 0);
    PumpList();
    EXPECT_FALSE(cells->open);
    EXPECT_EQ(s.d->DroppedDown(), realColumn != 1);
    EXPECT_EQ(s.d->Text(), "2");
    if (s.d->DroppedDown()) s.d->CloseDropDown(true);

    s.d->DoDropDown();
    ASSERT_TRUE(s.d->DroppedDown());
    EXPECT_EQ(g->GetAllColCount(), 3);
    EXPECT_EQ(g->ColCount(), 2);
    EXPECT_TRUE(g->IsHiddenColumn(0));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(g->Cells(c, 0), (std::vector<std::string>{"Name", "Code", "Note"})[c]);
    EXPECT_EQ(g->Cells(1, 3), "3");
    EXPECT_EQ(g->Cells(2, 3), "n2");
    // Each shown column has its own entry's width: the code column is the narrower one.
    EXPECT_LT(g->ColWidths(0), g->ColWidths(1));
    s.d->CloseDropDown(true);
  }
}

// Narrowing down reads the lookup column's own texts when a column before it is hidden, and the
// row left takes the lookup column's text.
TEST(GridDropDown, NarrowingDownPastAHiddenColumnReadsTheLookupColumn) {
  GridStage s({"Apple", "Banana", "Cherry", "Blueberry"});
  s.d->LookupColumn = 1;
  s.d->RefreshLookupList();
  s.d->LookupMethod = lmNarrowDown;
  s.d->SetStyle(dsDropDownList);
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  grid_dropdown::TQvColGrid* g = s.Grid();
  g->HideColumn(0);
  s.TypeInGrid('3');
  ASSERT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->Cells(0, 1), "Cherry");
  EXPECT_EQ(g->Cells(1, 1), "3");
  s.GridKey(VK_RETURN);
  PumpList();
  EXPECT_FALSE(s.d->DroppedDown());
  EXPECT_EQ(s.d->ItemIndex(), 2);
  EXPECT_EQ(s.d->Text(), "3");
}
