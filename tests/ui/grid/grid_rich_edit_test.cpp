// The string grid's rich-text editor: its requested size and growing with its text.
#include <gtest/gtest.h>

#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "ui/grid/grid_rich_edit.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

// The editor is refused at construction when its owner is not a string grid. Inside a grid,
// RequestSize records the size the text wants, and for a cell editor it can also resize the row
// being edited.
TEST(GridRichEdit, BelongsToAStringGrid) {
  TForm form(nullptr);
  EXPECT_THROW(TQvRichEdit edit(&form), EQvGridError);
}

TEST(GridRichEdit, ConverterRemembersTheRequestedSize) {
  TForm form(nullptr);
  auto* g = new TQvStringGrid(&form);
  g->SetParent(&form);
  auto* edit = new TQvRichEdit(g);
  edit->SetParent(g);
  edit->SetBounds(0, 0, 200, 30);
  edit->SetText("one line");
  edit->RequestSize();
  EXPECT_GT(edit->ReqWidth(), 0);
  EXPECT_GT(edit->ReqHeight(), 0);
}

TEST(GridRichEdit, CellEditorGrowsTheRowWhileTyping) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 420, 420);
  auto* g = new TQvStringGrid(&form);
  g->SetParent(&form);
  g->SetBounds(0, 0, 400, 400);
  g->SetFixedRows(1);
  g->SetCurrentRow(1);
  auto* edit = new TQvRichEdit(g);
  edit->SetParent(g);
  edit->CellEditor = true;
  edit->SetBounds(0, 22, 60, 20);
  edit->SetWordWrap(true);
  // -1 is no row index, so the final check for 1 also proves that the handler ran.
  int ended = -1;
  g->OnEndRowSize = [&](TObject*, int ARow) { ended = ARow; };
  edit->SetText("many words that wrap over several lines in a narrow editor");
  edit->RequestSize();
  EXPECT_EQ(g->RowHeights(1), 22);  // without SizeWhileTyping.Height nothing grows
  g->SizeWhileTyping()->SetHeight(true);
  // Height sizing is already on here, so only the lock can be holding the row at 22.
  edit->Lock();
  edit->RequestSize();
  EXPECT_EQ(g->RowHeights(1), 22);
  edit->Unlock();
  edit->RequestSize();
  EXPECT_GT(g->RowHeights(1), 22);
  // The editor stays one pixel shorter than its row: a row grown to 60 would give an editor height
  // of 59.
  EXPECT_EQ(edit->Height(), g->RowHeights(1) - 1);
  EXPECT_EQ(ended, 1);
}
