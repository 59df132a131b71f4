// Combo box, colour box with its custom colour, and tree view.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include <memory>
#include <vector>

#include "platform/gui/combobox.h"
#include "platform/gui/forms.h"
#include "platform/gui/hint_windows.h"
#include "platform/gui/treeview.h"

namespace {

// The form owns every control the tests create with form.get(), so they use plain new and never
// delete. GoogleTest builds a fresh fixture for each test, so no control or selection carries
// over.
struct Form : ::testing::Test {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
};

using ComboBoxTest = Form;

// The balloon object outlives its showing: after the key press the test still calls it to ask
// whether it is up. Perform hands the key message to the combo directly, so no focus is needed for
// it.
TEST_F(ComboBoxTest, ABalloonShowsInTheEditPartGoesOnTheNextKeyAndAListOnlyComboShowsNone) {
  auto* box = new TComboBox(form.get());
  box->SetParent(form.get());
  box->SetBounds(10, 10, 120, 22);
  form->Show();
  box->ShowBalloonTip("Titel", "Text", 2);
  ASSERT_NE(box->BalloonTip(), nullptr);
  EXPECT_TRUE(box->BalloonTip()->Showing());
  EXPECT_EQ(box->BalloonTip()->Title(), "Titel");
  // It hangs below the combo's top edge, from its left part.
  const TPoint topLeft = box->ClientToScreen(Point(0, 0));
  const TRect balloon = box->BalloonTip()->BoundsRect();
  EXPECT_GT(balloon.Top, topLeft.Y);
  EXPECT_LE(balloon.Left, topLeft.X + 10);
  box->Perform(WM_KEYDOWN, 'A', 0);
  EXPECT_FALSE(box->BalloonTip()->Showing());

  auto* list = new TComboBox(form.get());
  list->SetParent(form.get());
  list->SetStyle(csDropDownList);
  list->ShowBalloonTip("Titel", "Text", 2);
  // Either outcome will do here: no balloon object was made, or there is one that is not up.
  EXPECT_TRUE(list->BalloonTip() == nullptr || !list->BalloonTip()->Showing());
}

TEST_F(ComboBoxTest, CodeChoosesQuietlyTheUserWithOnChange) {
  auto* box = new TComboBox(form.get());
  box->SetParent(form.get());
  box->SetStyle(csDropDownList);
  int changes = 0;
  box->OnChange = [&](TObject*) { ++changes; };
  for (const char* item : {"keine", "COM 1", "COM 2"}) box->Items().Add(item);
  EXPECT_EQ(box->ItemIndex(), -1);

  // Of the items 0 to 2, index 2 gives "COM 2", while 7 is turned into -1 and not cut to the last
  // item. Neither call counts as a change, so the counter stays 0 until UserSelect below raises it
  // to 1.
  box->SetItemIndex(2);
  EXPECT_EQ(box->ItemIndex(), 2);
  EXPECT_EQ(box->Text(), "COM 2");
  box->SetItemIndex(7);  // out of range: no item
  EXPECT_EQ(box->ItemIndex(), -1);
  EXPECT_EQ(changes, 0);

  box->UserSelect(1);
  EXPECT_EQ(box->ItemIndex(), 1);
  EXPECT_EQ(changes, 1);
}

// Answers the colour dialog for as long as the object lives, then puts the earlier handler back.
// The handler holds this object's address, so the object must stay where it was built, and nested
// ones must end in reverse order.
struct ColorDialogAnswer {
  bool ok;
  TColor color;
  int asked = 0;
  TColor shown = clNone;
  TColorDialogHandler previous;
  ColorDialogAnswer(bool Ok, TColor Color) : ok(Ok), color(Color) {
    previous = SetColorDialogHandler([this](TColorDialog& d) {
      ++asked;
      // The dialog's colour is noted before it is overwritten, so shown holds what the dialog was
      // opened with.
      shown = d.Color();
      if (ok) d.SetColor(color);
      return ok;
    });
  }
  ~ColorDialogAnswer() { SetColorDialogHandler(previous); }
};

TEST_F(ComboBoxTest, ColorBoxHoldsAnyColourThroughItsCustomItem) {
  auto* box = new TColorBox(form.get());
  box->SetParent(form.get());
  box->SetColorStyle(cbStandardColors | cbExtendedColors | cbCustomColor | cbPrettyNames);
  // One custom item, 16 standard colours and 4 extended ones, with the custom item in front at
  // index 0.
  ASSERT_EQ(box->ColorCount(), 1 + 16 + 4);
  EXPECT_EQ(box->ColorNames(0), "Custom...");

  for (TColor c : {clYellow, clSkyBlue, static_cast<TColor>(28348), clBlack}) {
    box->SetSelected(c);
    EXPECT_EQ(box->Selected(), c);
  }
  box->SetSelected(28348);
  EXPECT_EQ(box->ItemIndex(), 0) << "an unlisted colour lives in the custom item";
  // The custom item was in use just before, so this also shows that a listed colour moves the
  // choice back to its own item.
  box->SetSelected(clRed);
  EXPECT_EQ(box->ColorNames(box->ItemIndex()), "Red");
}

TEST_F(ComboBoxTest, ChoosingTheCustomItemAsksTheColourDialog) {
  auto* box = new TColorBox(form.get());
  box->SetParent(form.get());
  box->SetColorStyle(cbStandardColors | cbCustomColor);
  std::vector<TColor> changes;
  box->OnChange = [&](TObject*) { changes.push_back(box->Selected()); };
  box->SetSelected(clRed);
  {
    // The inner block limits this answer's life: its handler is gone before the accepting one
    // below is installed.
    ColorDialogAnswer cancel(false, 0);
    box->UserSelect(0);
    EXPECT_EQ(cancel.asked, 1);
    EXPECT_EQ(cancel.shown, clRed) << "the dialog starts on the current colour";
    EXPECT_EQ(box->Selected(), clRed) << "a cancelled dialog leaves the choice";
    EXPECT_TRUE(changes.empty());
  }
  {
    ColorDialogAnswer ok(true, RGB(1, 2, 3));
    box->UserSelect(0);
    EXPECT_EQ(box->Selected(), RGB(1, 2, 3));
    EXPECT_EQ(changes, std::vector<TColor>{RGB(1, 2, 3)});
  }
  // With the custom item at 0, index 2 is the second standard colour. No dialog answer is
  // installed any more, so this choice has to go through by itself.
  box->UserSelect(2);
  EXPECT_EQ(changes.back(), clMaroon);
}

using TreeViewTest = Form;

TEST_F(TreeViewTest, NodesCountAbsoluteAndSelectionRunsOnChange) {
  auto* tree = new TTreeView(form.get());
  tree->SetParent(form.get());
  std::vector<int> changes;
  // A null node is noted as -1, so clearing the selection would show up in the list as well.
  tree->OnChange = [&](TObject*, TTreeNode* node) { changes.push_back(node ? node->AbsoluteIndex() : -1); };
  TTreeNode* a = tree->Items().Add("A");
  TTreeNode* a1 = tree->Items().AddChild(a, "A1");
  TTreeNode* b = tree->Items().Add("B");
  EXPECT_EQ(tree->Items().Count(), 3);
  // Absolute indexes run through the tree depth first: A is 0, its child A1 is 1, and B comes
  // after the whole branch at 2.
  EXPECT_EQ(a1->AbsoluteIndex(), 1);
  EXPECT_EQ(b->AbsoluteIndex(), 2);
  EXPECT_EQ(tree->Items().Item(2), b);
  EXPECT_TRUE(changes.empty()) << "adding nodes selects none";

  tree->SetSelected(b);
  tree->SetSelected(b);  // no change, no event
  EXPECT_TRUE(b->Selected());
  // The user clicks A1.
  auto* qt = static_cast<QTreeWidget*>(tree->Widget());
  // Setting the current item on the Qt widget goes round SetSelected, as a click would. Top-level
  // item 0 is A and its child 0 is A1, hence the second noted index, 1.
  qt->setCurrentItem(qt->topLevelItem(0)->child(0));
  EXPECT_EQ(tree->Selected(), a1);
  EXPECT_EQ(changes, (std::vector<int>{2, 1}));
}

}  // namespace
