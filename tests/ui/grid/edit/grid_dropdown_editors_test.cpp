// The grid drop-down and the multi-column drop-down as cell editors: typed, chosen and entered,
// the cell holds the chosen item's lookup text.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/grid/edit/edit_stage.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/grid/edit/dropdown_wrappers.h"
#include "ui/grid/edit/grid_editors.h"

namespace {

template <class Editor>
void FillFruit(Editor* d) {
  d->Columns().Add()->Header = "Fruit";
  for (const char* name : {"Apple", "Banana", "Cherry"}) d->Items().AddRow({name});
}

}  // namespace

TEST(ListDropDownEditors, TypeChooseAndEnterStoreTheLookupText) {
  EditStage stage;
  stage.grid->OnGetEditorType = [](TObject*, int ACol, int, TEditorType& AEditor) {
    AEditor = ACol == 1 ? edQvGridDropDown : edGridDropDown;
  };
  stage.Show();
  TGridQvGridDropDown* grid = stage.Cycle().Editors().GetQvGridDropDownEditor();
  TGridGridDropDown* list = stage.Cycle().Editors().GetGridDropDownEditor();
  FillFruit(grid);
  FillFruit(list);

  // The grid drop-down: b looks Banana up; Enter commits it.
  stage.grid->SetCol(1);
  stage.grid->SetRow(1);
  stage.Key(VK_F2);
  ASSERT_TRUE(grid->Visible());
  EXPECT_NE(grid->GetDropDownGrid(), nullptr);
  EXPECT_TRUE(grid->GetGrid()->FixedRowAlways);
  stage.Type("b");
  EXPECT_EQ(grid->ItemIndex(), 1);
  stage.Key(VK_RETURN);
  EXPECT_EQ(stage.grid->Cells(1, 1), "Banana");

  // The multi-column drop-down: c completes, a click in the open list chooses Cherry, Enter commits.
  stage.grid->SetCol(2);
  stage.grid->SetRow(2);
  stage.Key(VK_F2);
  ASSERT_TRUE(list->Visible());
  stage.Type("c");
  EXPECT_EQ(list->Text(), "cherry");
  list->DoDropDown();
  ASSERT_TRUE(list->DroppedDown());
  const TRect cherry = list->ListGrid()->CellRect(0, 3);
  list->ListGrid()->DispatchMouseDown(mbLeft, ssLeft, cherry.Left + 3, cherry.Top + 3, false);
  list->ListGrid()->DispatchMouseUp(mbLeft, 0, cherry.Left + 3, cherry.Top + 3);
  Application->ProcessMessages();
  EXPECT_FALSE(list->DroppedDown());
  EXPECT_EQ(list->Text(), "Cherry");
  stage.Key(VK_RETURN);
  EXPECT_EQ(stage.grid->Cells(2, 2), "Cherry");
}

// The completion keeps the typed case of what was typed ("ch" shows "cherry"); the cell must
// still get the item's text, whichever key commits.
TEST(ListDropDownEditors, ACompletedTextIsCommittedAsTheItemsText) {
  struct Case {
    int col;
    const char* typed;
    std::uint16_t commit;
    const char* cell;
  };
  const Case cases[] = {
      {1, "ch", VK_RETURN, "Cherry"}, {2, "ch", VK_RETURN, "Cherry"}, {2, "BANANA", VK_RETURN, "Banana"},
      {2, "ap", VK_DOWN, "Apple"},    {2, "kiwi", VK_RETURN, "kiwi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in column " + std::to_string(c.col));
    EditStage stage;
    stage.grid->OnGetEditorType = [](TObject*, int ACol, int, TEditorType& AEditor) {
      AEditor = ACol == 1 ? edQvGridDropDown : edGridDropDown;
    };
    stage.Show();
    FillFruit(stage.Cycle().Editors().GetQvGridDropDownEditor());
    FillFruit(stage.Cycle().Editors().GetGridDropDownEditor());
    stage.grid->SetCol(c.col);
    stage.grid->SetRow(1);
    stage.Key(VK_F2);
    stage.Type(c.typed);
    stage.Key(c.commit);
    EXPECT_EQ(stage.grid->Cells(c.col, 1), c.cell);
  }
}
