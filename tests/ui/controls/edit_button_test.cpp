// The edit with a button and the unit edit: splitting a text into value and unit, the button
// and F4, the unit menu's choice, a disabled editor, the button's place.
#include "ui/controls/edit_button.h"

#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "tests/support/pump.h"
#include "tests/support/ui_rig.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Every click notice is logged as the name of its sender, which lets the tests compare order,
// count and origin in one vector. The edit has the focus when a test starts, so keys can be sent
// at once.
struct EditBtnFixture : ::testing::Test {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TQsgUnitEditBtn* edit = nullptr;
  std::vector<std::string> clicks;
  void SetUp() override {
    form->SetBounds(10, 10, 300, 200);
    edit = new TQsgUnitEditBtn(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 150, 24);
    edit->OnClickBtn = [this](TObject* Sender) {
      clicks.push_back(Sender == edit ? "edit" : Sender == edit->Button() ? "button" : "other");
    };
    form->Show();
    edit->SetFocus();
    PumpUntil([&] { return edit->Focused(); }, 2000);
  }
  // The list is a local that is gone when this returns; the tests depend on the edit keeping its
  // own units afterwards.
  void SetUnits(std::initializer_list<const char*> Units) {
    TStringList list;
    for (const char* u : Units) list.Add(u);
    edit->SetUnits(&list);
  }
  // Presses in the middle of the inner speed button and releases at X, Y in that button's
  // coordinates. A point outside its bounds, such as -10, -10, plays a drag off the button.
  void ClickInnerButton(int X, int Y) {
    TQvSpeedButton* b = edit->Button()->SpeedButton();
    b->DispatchMouseDown(mbLeft, 0, b->Width() / 2, b->Height() / 2, false);
    b->DispatchMouseUp(mbLeft, 0, X, Y);
  }
};

// One text to split, with the text part and unit expected afterwards. The order of units matters,
// because the first match wins.
struct UnitCase {
  std::vector<const char*> units;
  const char* input;
  const char* text;
  const char* unit;
};

}  // namespace

TEST_F(EditBtnFixture, TextWithUnitTakesTheFirstListedUnitThatEndsTheText) {
  // With "m" listed first, "12cm" already ends in a listed unit, so the split leaves "12c" and
  // "m"; listing "cm" first gives "12" and "cm". In "m5m" the first "m" stands at position 0 and
  // not at the end, so nothing is split.
  const UnitCase cases[] = {
      {{"m", "cm", "mm"}, "12mm", "12", "mm"},
      {{"m", "cm", "mm"}, "12cm", "12c", "m"},
      {{"cm", "m", "mm"}, "12cm", "12", "cm"},
      {{"m", "cm", "mm"}, "7,5m", "7,5", "m"},
      {{"m"}, "m5m", "old", "kg"},  // the unit's first occurrence does not end the text
      {{"m", "cm"}, "12 kg", "old", "kg"},
  };
  for (const UnitCase& c : cases) {
    TStringList list;
    for (const char* u : c.units) list.Add(u);
    edit->SetUnits(&list);
    // Known values are put back before each case, so "old" and "kg" afterwards prove that a
    // refused input changed neither part. The unit "kg" is accepted here although no case lists
    // it.
    edit->SetText("old");
    edit->SetUnitID("kg");
    edit->SetTextWithUnit(c.input);
    EXPECT_EQ(edit->Text(), c.text) << c.input;
    EXPECT_EQ(edit->UnitID(), c.unit) << c.input;
  }
  edit->SetText("12");
  edit->SetUnitID("cm");
  EXPECT_EQ(edit->GetTextWithUnit(), "12cm");
  // The units left are "m" and "cm" from the last case, hence the count of 2.
  edit->SetUnits(nullptr);
  EXPECT_EQ(edit->Units().Count(), 2) << "assigning no list keeps the units";
}

TEST_F(EditBtnFixture, ButtonAndF4FireWithTheirSenders) {
  SetUnits({});
  const TQvSpeedButton* b = edit->Button()->SpeedButton();
  ClickInnerButton(b->Width() / 2, b->Height() / 2);
  // Only the bare key counts: F4 with Ctrl or Alt adds no entry, so the log ends with two clicks,
  // one from the mouse and one from this key.
  SendKey(edit, VK_F4);
  SendKey(edit, VK_F4, ssCtrl);
  SendKey(edit, VK_F4, ssAlt);
  ClickInnerButton(-10, -10);  // dragged off the button: no click
  // The unit edit reports itself as the sender, whatever pressed its button.
  EXPECT_EQ(clicks, (std::vector<std::string>{"edit", "edit"}));

  TQsgEditBtn plain(form.get());
  plain.SetParent(form.get());
  plain.SetTop(60);
  std::vector<TObject*> senders;
  plain.OnClickBtn = [&](TObject* Sender) { senders.push_back(Sender); };
  TQvSpeedButton* pb = plain.Button()->SpeedButton();
  pb->DispatchMouseDown(mbLeft, 0, 2, 2, false);
  pb->DispatchMouseUp(mbLeft, 0, 2, 2);
  plain.SetFocus();
  PumpUntil([&] { return plain.Focused(); }, 2000);
  SendKey(&plain, VK_F4);
  // Unlike the unit edit, the plain edit passes on who fired: its button for the mouse click,
  // itself for F4.
  EXPECT_EQ(senders, (std::vector<TObject*>{plain.Button(), &plain}));
  EXPECT_TRUE(plain.Focused()) << "the button hands the focus to the edit";
}

TEST_F(EditBtnFixture, UnitMenuChoosesByCommandId) {
  SetUnits({"m", "cm", "mm"});
  std::vector<std::string> changes;
  edit->OnUnitChanged = [&](TObject*, const std::string& unit) { changes.push_back(unit); };
  edit->SetUnitID("m");
  // Opening the menu through the button also fires OnClickBtn, which is the single "edit" entry
  // checked at the end.
  edit->ClickButton(edit->Button());
  ASSERT_NE(edit->UnitMenu(), nullptr);
  QMenu* menu = edit->UnitMenu()->ShownMenu();
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions().at(1)->text(), "cm");
  menu->actions().at(1)->trigger();
  EXPECT_EQ(edit->UnitID(), "cm");
  menu->actions().at(1)->trigger();  // the same unit again: no notice
  // The low word is the one-based place in the unit list and the high word must be 0. So 3 with
  // EN_CHANGE is ignored, 4 is beyond the three units, and 3 with 0 selects "mm".
  edit->Perform(WM_COMMAND, MakeWParam(3, EN_CHANGE));
  edit->Perform(WM_COMMAND, MakeWParam(4, 0));
  EXPECT_EQ(edit->UnitID(), "cm");
  edit->Perform(WM_COMMAND, MakeWParam(3, 0));
  EXPECT_EQ(edit->UnitID(), "mm");
  EXPECT_EQ(changes, (std::vector<std::string>{"cm", "mm"}));
  EXPECT_EQ(clicks, (std::vector<std::string>{"edit"}));
}

TEST_F(EditBtnFixture, DisabledEditorKeepsItsTextButTheButtonWorks) {
  SetUnits({});
  edit->SetText("42");
  edit->SetEditorEnabled(false);
  int keyPresses = 0;
  edit->OnKeyPress = [&](TObject*, char&) { ++keyPresses; };
  // One printable character and one backspace; neither may change the text or raise OnKeyPress.
  TypeText(edit, "7\b");
  QApplication::clipboard()->setText("99");
  // With everything selected, a paste would replace the text and a cut would empty it, so an
  // unchanged "42" shows that both were refused.
  edit->SelectAll();
  SendKey(edit, 'V', ssCtrl);
  SendKey(edit, 'X', ssCtrl);
  EXPECT_EQ(edit->Text(), "42");
  EXPECT_EQ(keyPresses, 0) << "characters do not even reach the key handlers";
  SendKey(edit, VK_F4);
  ClickInnerButton(2, 2);
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(EditBtnFixture, ButtonSitsInsideTheFrameAndTheTextKeepsClearOfIt) {
  TQsgEditButton* button = edit->Button();
  EXPECT_EQ(button->Width(), 18);
  // For the width of 150 this is 150 - 18 - 5 + 2 = 129.
  EXPECT_EQ(button->Left(), edit->Width() - 18 - 5 + 2);
  EXPECT_EQ(button->SpeedButton()->BoundsRect(), Rect(0, 0, button->Width(), button->Height()));
  // 150 - 4 = 146, so the text's right limit below is 2 + 146 - 18 - 5 - 20 - 3 = 102.
  const int clientWidth = edit->Width() - 4;
  // The unit area (20) and its gap come off the text's room.
  EXPECT_EQ(edit->FormatRect().Right, 2 + clientWidth - 18 - 5 - 20 - 3);
  EXPECT_EQ(edit->UnitRect().Right, edit->ClientWidth() - 21);
  edit->SetUnitSpace(30);
  EXPECT_EQ(edit->UnitRect().Width(), 30);
  edit->SetButtonWidth(25);
  EXPECT_EQ(button->Width(), 25);
  EXPECT_EQ(button->SpeedButton()->Width(), 25);
  // On the left the button starts at 7 and the text gives way from the other side, beginning at 25
  // + 1 + 2 = 28.
  edit->SetButtonAlign(btnLeft);
  EXPECT_EQ(button->Left(), 5 + 2);
  EXPECT_EQ(edit->FormatRect().Left, 25 + 1 + 2);
  // A height too small for the edit is raised to MinHeight instead of being taken as given.
  edit->SetHeight(4);
  EXPECT_EQ(edit->Height(), edit->MinHeight());
}
