// The grid's editor follows the edit mask the grid gives for the cell: the cell text is shown
// through it, typed characters go through it from the character that opened the editor on,
// and the value stored back is the mask's Text.
#include "grid_fixture.h"
#include "platform/gui/input.h"
#include "tests/support/locale_fixture.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

TEST(GridEditor, CellEditMaskShapesTheEditor) {
  ScopedLocale german(GermanLocale());
  GridStage s;
  LoggingGrid& g = *s.grid;
  g.SetOptions(g.Options() | goEditing);
  g.OnGetEditMask = [](TObject*, int ACol, int, std::string& Value) {
    if (ACol == 1) Value = "!90:00;1;_";
  };
  g.SetCells(1, 1, "9:30");
  g.SetCells(2, 1, "plain");
  s.Show();
  SendKey(&g, VK_F2);
  ASSERT_TRUE(g.EditorMode());
  TInplaceEdit* e = g.InplaceEditor();
  EXPECT_EQ(e->EditMask(), "!90:00;1;_");
  EXPECT_EQ(e->EditText(), "_9:30");
  SendKey(e, VK_RETURN);
  EXPECT_EQ(g.Cells(1, 1), "9:30");  // unchanged: not written back in the mask's form
  SendKey(&g, VK_F2);
  SendKey(e, VK_HOME);
  SendKey(e, '0');
  SendKey(e, VK_RETURN);
  EXPECT_EQ(g.Cells(1, 1), "09:30");

  // A typed digit opens the editor through the mask, and typing goes on after it.
  SendKey(&g, VK_DOWN);
  SendKey(&g, '1');
  ASSERT_TRUE(g.EditorMode());
  EXPECT_EQ(e->EditText(), "1_:__");
  for (std::uint16_t k : {'2', '4', '5'}) SendKey(e, k);
  EXPECT_EQ(e->EditText(), "12:45");
  SendKey(e, 'X');  // no place for it
  SendKey(e, VK_RETURN);
  EXPECT_EQ(g.Cells(1, 2), "12:45");

  // The next column has no mask.
  SendKey(&g, VK_UP);
  SendKey(&g, VK_RIGHT);
  SendKey(&g, VK_F2);
  EXPECT_FALSE(e->IsMasked());
  EXPECT_EQ(e->Text(), "plain");
}

TEST(GridEditor, IncompleteMaskedTextKeepsTheEditorOnItsCell) {
  ScopedLocale german(GermanLocale());
  GridStage s;
  LoggingGrid& g = *s.grid;
  g.SetOptions(g.Options() | goEditing);
  g.OnGetEditMask = [](TObject*, int, int, std::string& Value) { Value = "!90:00;1;_"; };
  g.SetCells(1, 1, "8:00");
  s.Show();
  SendKey(&g, '1');
  TInplaceEdit* e = g.InplaceEditor();
  ASSERT_TRUE(g.EditorMode());
  {
    ExceptionCatcher caught;
    SendKey(e, VK_RETURN);
    SendKey(e, VK_DOWN);
    Application->ProcessMessages();
    EXPECT_EQ(caught.messages.size(), 2u);
  }
  // Nothing was stored and the editor stays where it was, its caret on the missing digit.
  EXPECT_TRUE(g.EditorMode());
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Cells(1, 1), "8:00");
  EXPECT_EQ(e->SelStart(), 1);
  // Escape gives up the change; completed text is stored.
  SendKey(e, VK_ESCAPE);
  EXPECT_FALSE(g.EditorMode());
  EXPECT_EQ(g.Cells(1, 1), "8:00");
  SendKey(&g, '1');
  for (std::uint16_t k : {'2', '3', '0'}) SendKey(e, k);
  SendKey(e, VK_DOWN);
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Cells(1, 1), "12:30");
}

TEST(GridEditor, LineBreaksOfACellSurviveTheEditor) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  g.SetOptions(g.Options() | goEditing);
  g.SetCells(1, 1, "first\r\nsecond");
  s.Show();
  SendKey(&g, VK_F2);
  ASSERT_TRUE(g.EditorMode());
  TInplaceEdit* e = g.InplaceEditor();
  EXPECT_EQ(e->Text(), "first\r\nsecond");
  SendKey(e, VK_RETURN);
  EXPECT_EQ(g.Cells(1, 1), "first\r\nsecond");
  EXPECT_EQ(g.Row(), 1);
  SendKey(&g, VK_F2);
  EXPECT_TRUE(g.EditorMode());
  SendKey(e, VK_END);
  SendKey(e, 'Z');
  EXPECT_EQ(e->Text(), "first\r\nsecondz");
  SendKey(e, VK_RETURN);
  EXPECT_EQ(g.Cells(1, 1), "first\r\nsecondz");
}
