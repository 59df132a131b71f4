// The grid's editor holds lines: Ctrl+Enter (and Enter where the editor wants returns) types a
// line break and editing goes on; Enter stores the lines; under an edit mask and with a password
// the editor is one line and Ctrl+Enter ends the edit as Enter does.
#include "grid_fixture.h"
#include "platform/gui/input.h"
#include "tests/support/ui_rig.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// Enter as a keyboard sends it: the key with the character 13.
void PressEnter(TControl* Target) {
  QWidget* w = Target->Widget()->window()->focusWidget();
  ASSERT_NE(w, nullptr);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(w, &press);
}

}  // namespace

TEST(GridEditorLines, LineBreaksAreTypedInTheEditorAndStored) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  g.SetOptions(g.Options() | goEditing);
  g.SetRowHeights(1, 60);
  g.SetCells(1, 1, "first");
  s.Show();
  SendKey(&g, VK_F2);
  TInplaceEdit* e = g.InplaceEditor();
  ASSERT_TRUE(g.EditorMode());
  EXPECT_TRUE(e->MultiLine());
  SendKey(e, VK_END);
  SendKey(e, VK_RETURN, ssCtrl);
  ASSERT_TRUE(g.EditorMode()) << "Ctrl+Enter stays in the editor";
  TypeText(e, "second");
  EXPECT_EQ(e->Text(), "first\r\nsecond");
  EXPECT_EQ(e->LineCount(), 2);
  EXPECT_EQ(e->LineFromChar(), 1);
  SendKey(e, VK_RETURN);
  EXPECT_FALSE(g.EditorMode());
  EXPECT_EQ(g.Cells(1, 1), "first\r\nsecond");
  EXPECT_EQ((std::pair{g.Col(), g.Row()}), (std::pair{1, 1}));

  // An editor that wants returns types the break for Enter too; Enter's key-down stays with it.
  SendKey(&g, VK_F2);
  e->SetWantReturns(true);
  SendKey(e, VK_END);
  PressEnter(e);
  ASSERT_TRUE(g.EditorMode());
  TypeText(e, "third");
  EXPECT_EQ(e->Text(), "first\r\nsecond\r\nthird");
  EXPECT_EQ(e->LineCount(), 3);
  e->SetWantReturns(false);
  PressEnter(e);
  EXPECT_FALSE(g.EditorMode());
  EXPECT_EQ(g.Cells(1, 1), "first\r\nsecond\r\nthird");
}

TEST(GridEditorLines, MaskedOrPasswordEditorEndsTheEditOnCtrlEnter) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  g.SetOptions(g.Options() | goEditing);
  g.OnGetEditMask = [](TObject*, int ACol, int, std::string& Value) {
    if (ACol == 1) Value = "000;1;_";
  };
  g.SetCells(1, 1, "123");
  g.SetCells(2, 1, "secret");
  s.Show();
  SendKey(&g, VK_F2);
  TInplaceEdit* e = g.InplaceEditor();
  ASSERT_TRUE(g.EditorMode());
  SendKey(e, VK_HOME);
  SendKey(e, '4');
  SendKey(e, VK_RETURN, ssCtrl);
  EXPECT_FALSE(g.EditorMode());
  EXPECT_EQ(g.Cells(1, 1), "423");

  SendKey(&g, VK_RIGHT);
  SendKey(&g, VK_F2);
  ASSERT_TRUE(g.EditorMode());
  e->SetPasswordChar('*');
  EXPECT_EQ(e->LineCount(), 1);
  SendKey(e, VK_END);
  SendKey(e, 'X');
  SendKey(e, VK_RETURN, ssCtrl);
  EXPECT_FALSE(g.EditorMode());
  EXPECT_EQ(g.Cells(2, 1), "secretx");
  e->SetPasswordChar('\0');
  EXPECT_TRUE(e->MultiLine());
}
