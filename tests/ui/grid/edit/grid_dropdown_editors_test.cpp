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
