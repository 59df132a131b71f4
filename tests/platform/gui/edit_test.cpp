// The edit's typed characters, clipboard commands, selection, positions and notices; the combo
// box's notices and edit part; popup menus answering with command ids; pop-ups that leave the
// focus where it is.
#include "platform/gui/combobox.h"
#include "platform/gui/forms.h"
#include "platform/gui/hint_windows.h"
#include "platform/gui/memo.h"
#include "platform/gui/menus.h"
#include "platform/gui/scrollbar.h"
#include "platform/gui/stdctrls.h"
#include "tests/support/pump.h"
#include "tests/support/ui_rig.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests drive real controls on a shown form with typed text, keys and direct calls, then
// compare text, selection, positions and the order of notices. SetUp builds the form with one
// focused edit and hooks the form's window procedure, so the notification code of each WM_COMMAND
// that reaches the form is kept in commands as decimal text. Tests add further controls to the
// same form, so their notices land in the same list. A test that compares the list after such
// preparation clears it first.
struct EditFixture : ::testing::Test {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TEdit* edit = nullptr;
  std::vector<std::string> commands;
  void SetUp() override {
    form->SetBounds(10, 10, 300, 200);
    edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 150, 24);
    // The init capture reads the old procedure before the assignment replaces it. Calling it
    // afterwards keeps the form's own message handling alive; the code is recorded first, so
    // notices stand in order of arrival even if handling one leads to another.
    form->WindowProc = [this, old = form->WindowProc](TMessage& M) {
      if (M.Msg == WM_COMMAND) commands.push_back(std::to_string(HiWord(M.WParam)));
      old(M);
    };
    form->Show();
    edit->SetFocus();
    // Focus may arrive only once events are processed, and the typing tests need a focused edit,
    // so events are pumped until it reports the focus.
    PumpUntil([&] { return edit->Focused(); }, 2000);
  }
};

// An edit that refuses clipboard commands while Locked and counts them.
class GuardedEdit : public TEdit {
public:
  using TEdit::TEdit;
  // While set, clipboard messages are recorded but go no further.
  bool locked = false;
  std::vector<UINT> seen;

protected:
  // A command is recorded before the lock is looked at, so refused ones count as well. Returning
  // without the inherited call is what leaves the text and the clipboard alone; other messages
  // pass through in either state.
  void WndProc(TMessage& M) override {
    if (M.Msg == WM_PASTE || M.Msg == WM_CUT || M.Msg == WM_COPY) {
      seen.push_back(M.Msg);
      if (locked) return;
    }
    TEdit::WndProc(M);
  }
};

}  // namespace

TEST_F(EditFixture, TypedCharactersPassKeyPressBeforeTheyAreInserted) {
  // The handler replaces "." with "," and drops "x": what it answers is what goes in.
  edit->OnKeyPress = [](TObject*, char& key) {
    if (key == '.') key = ',';
    if (key == 'x') key = 0;
  };
  TypeText(edit, "1.5x€");
  // Text holds one byte per character, with the euro sign as 0x80, while the Qt widget below holds
  // the same text as Unicode. "1.5x€" becomes "1,5€": the point is replaced, the x is dropped.
  EXPECT_EQ(edit->Text(), "1,5\x80");
  EXPECT_EQ(edit->LineWidget()->text(), QString::fromUtf8("1,5€"));
  EXPECT_TRUE(edit->Modified());
  // Backspace travels the same way as a character and takes the euro sign as one.
  TypeText(edit, "\b");
  EXPECT_EQ(edit->Text(), "1,5");

  edit->SetText("abc");
  EXPECT_FALSE(edit->Modified()) << "text set by the program";
  edit->SetMaxLength(4);
  // The caret goes behind "abc" so that typing appends. With a limit of 4 the "d" still fits and
  // the "e" is dropped.
  edit->SetSelStart(3);
  TypeText(edit, "de");
  EXPECT_EQ(edit->Text(), "abcd");
  edit->SetReadOnly(true);
  TypeText(edit, "\b");
  EXPECT_EQ(edit->Text(), "abcd");
}

TEST_F(EditFixture, SelectionKeepsTheCaretAtEitherEnd) {
  edit->SetText("Stadion");
  // The first argument is the anchor, the second the caret. SelStart is the smaller of the two and
  // SelLength their distance, so (5, 1) gives start 1 and length 4, while CaretPos tells the
  // direction.
  edit->SetSel(5, 1);  // anchor behind, caret in front
  EXPECT_EQ(edit->SelStart(), 1);
  EXPECT_EQ(edit->SelLength(), 4);
  EXPECT_EQ(edit->CaretPos(), 1);
  EXPECT_EQ(edit->SelText(), "tadi");
  edit->SetSel(1, 5);
  EXPECT_EQ(edit->CaretPos(), 5);
  EXPECT_EQ(edit->SelStart(), 1);
  // Positions 1 to 5 are replaced: "S" + "x" + "on".
  edit->SetSelText("x");
  EXPECT_EQ(edit->Text(), "Sxon");
  edit->SetSelStart(2);
  // The length is cut at the end of the text: four characters less a start of 2 leave 2 of the 10
  // asked for.
  edit->SetSelLength(10);
  EXPECT_EQ(edit->SelLength(), 2);
  // The position of each character maps back to it.
  for (int i = 0; i < 4; ++i) {
    // The point is moved one pixel right and two down so that it lies inside the character and not
    // on the edge it shares with its neighbour.
    const TPoint p = edit->PosFromChar(i);
    EXPECT_EQ(edit->CharFromPos({p.X + 1, p.Y + 2}), i) << i;
  }
  // Index 4 is the length of "Sxon", so no character stands there and X answers -1.
  EXPECT_EQ(edit->PosFromChar(4).X, -1);
  EXPECT_EQ(edit->SelStart(), 2) << "asking positions leaves the selection alone";
  EXPECT_EQ(edit->SelLength(), 2);
}

TEST_F(EditFixture, ClipboardKeysAndMenuGoThroughTheWindowProcedure) {
  auto* guarded = new GuardedEdit(form.get());
  guarded->SetParent(form.get());
  guarded->SetBounds(10, 40, 150, 24);
  guarded->SetText("Tor");
  guarded->SetFocus();
  PumpUntil([&] { return guarded->Focused(); }, 2000);
  QApplication::clipboard()->setText("Halbzeit");
  guarded->locked = true;
  SendKey(guarded, 'V', ssCtrl);
  SendKey(guarded, VK_INSERT, ssShift);
  // With everything selected the cut would empty the edit if it got through, so the unchanged
  // "Tor" shows that it was refused.
  guarded->SelectAll();
  SendKey(guarded, 'X', ssCtrl);
  EXPECT_EQ(guarded->Text(), "Tor");
  // Ctrl+V and Shift+Insert both arrive as WM_PASTE, Ctrl+X as WM_CUT.
  EXPECT_EQ(guarded->seen, (std::vector<UINT>{WM_PASTE, WM_PASTE, WM_CUT}));

  guarded->locked = false;
  // The caret moves to the end and drops the selection left by SelectAll; otherwise the paste
  // would replace "Tor" instead of following it.
  guarded->SetSelStart(3);
  SendKey(guarded, 'V', ssCtrl);
  EXPECT_EQ(guarded->Text(), "TorHalbzeit");
  guarded->SetSel(0, 3);
  SendKey(guarded, 'C', ssCtrl);
  EXPECT_EQ(QApplication::clipboard()->text(), "Tor");

  // The context menu's paste entry takes the same road.
  guarded->seen.clear();
  guarded->locked = true;
  bool triggered = false;
  // The timer is set before the event is sent because the menu is handled inside sendEvent:
  // triggered is checked straight after it, with no pumping in between. The callback finds the
  // visible menu among the top-level widgets, triggers the paste entry and closes the menu.
  QTimer::singleShot(0, [&] {
    QMenu* menu = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMenu*>(w); m != nullptr && m->isVisible()) menu = m;
    // Without a menu the callback leaves triggered false, and the test fails on that check rather
    // than on a null pointer.
    if (menu == nullptr) return;
    for (QAction* action : menu->actions())
      if (action->objectName() == "edit-paste") {
        action->trigger();
        triggered = true;
      }
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), guarded->Widget()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(guarded->Widget(), &event);
  EXPECT_TRUE(triggered);
  guarded->PasteFromClipboard();
  // One paste comes from the menu entry and one from the direct call. Both meet the lock, so the
  // text stays as it was.
  EXPECT_EQ(guarded->seen, (std::vector<UINT>{WM_PASTE, WM_PASTE}));
  EXPECT_EQ(guarded->Text(), "TorHalbzeit");
}

TEST_F(EditFixture, ChangesNotifyTheParentAndEnteringSelectsAll) {
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  edit->SetText("Heim");
  TypeText(edit, "!");
  // Text set by the program notifies just as typed text does: one change for "Heim", one for "!".
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(commands, (std::vector<std::string>{std::to_string(EN_CHANGE), std::to_string(EN_CHANGE)}));

  auto* other = new TEdit(form.get());
  other->SetParent(form.get());
  other->SetTop(50);
  // The focus has to leave the edit first, since only a fresh entry selects the text.
  other->SetFocus();
  PumpUntil([&] { return other->Focused(); }, 2000);
  edit->SetFocus();
  PumpUntil([&] { return edit->Focused(); }, 2000);
  // "Heim!" has five characters and AutoSelect is still on, so entering selects all five.
  EXPECT_EQ(edit->SelLength(), 5);
  edit->SetAutoSelect(false);
  edit->SetSelStart(1);
  other->SetFocus();
  PumpUntil([&] { return other->Focused(); }, 2000);
  // The enter message is sent directly, without moving the focus back. With AutoSelect off the
  // caret set at 1 stays without a selection.
  edit->Perform(CM_ENTER);
  EXPECT_EQ(edit->SelLength(), 0);
}

TEST_F(EditFixture, FormatRectNarrowsTheTextArea) {
  EXPECT_EQ(edit->FormatRect().Right, edit->ClientWidth());
  edit->SetFormatRect(Rect(3, 3, edit->ClientWidth() - 20, edit->ClientHeight()));
  // The rectangle becomes margins of the line widget: the left one is 3, the right one is the
  // client width less the right edge, here 20.
  const QMargins m = edit->LineWidget()->textMargins();
  EXPECT_EQ(m.left(), 3);
  EXPECT_EQ(m.right(), 20);
  EXPECT_EQ(edit->FormatRect().Right, edit->ClientWidth() - 20);
}

TEST_F(EditFixture, TextOriginIsWhereTheFirstCharacterStandsAlsoWhileEmpty) {
  edit->SetBounds(10, 10, 150, 40);  // taller than a line: the text is centred vertically
  edit->SetText("");
  // The origin is taken while there is no character to measure, then compared with the position of
  // a real first character.
  const TPoint empty = edit->TextOrigin();
  EXPECT_GT(empty.Y, 5);
  edit->SetText("Tor");
  EXPECT_EQ(edit->PosFromChar(0), empty);
  edit->SetSel(1, 3);
  EXPECT_EQ(edit->TextOrigin(), empty);
  EXPECT_EQ(edit->SelStart(), 1) << "asking leaves the selection alone";
  EXPECT_EQ(edit->SelLength(), 2);
  edit->SetText("");
  edit->SetFormatRect(Rect(9, 0, edit->ClientWidth(), edit->ClientHeight()));
  // The rectangle's left edge of 9 is added to the inset the edit already had, so the check
  // compares with the earlier origin and not with a fixed number.
  EXPECT_EQ(edit->TextOrigin().X, empty.X + 9) << "the format rectangle moves the start";
}

TEST_F(EditFixture, BalloonAndHintShowWithoutTakingTheFocus) {
  edit->SetText("12");
  edit->ShowBalloonTip("Eingabe", "Nur Ziffern", biError);
  ASSERT_NE(edit->BalloonTip(), nullptr);
  EXPECT_TRUE(edit->BalloonTip()->Showing());
  EXPECT_EQ(edit->BalloonTip()->Icon(), biError);
  EXPECT_LE(edit->BalloonTip()->BoundsRect().Width(), 300);
  PumpFor(30);  // a window in which the balloon may not take the focus
  EXPECT_TRUE(edit->Focused());
  EXPECT_TRUE(edit->BalloonTip()->Widget()->testAttribute(Qt::WA_ShowWithoutActivating));
  // This key also ends the balloon, so the focus and attribute checks have to come before it.
  SendKey(edit, 'A');
  EXPECT_FALSE(edit->BalloonTip()->Showing()) << "the next key closes the balloon";

  TBalloonTip balloon;
  // A run of 400 characters without a space must still stay within the width of 300. The icon
  // number 7 is answered as biNone.
  balloon.Show({50, 50}, "Titel", std::string(400, 'x') + " " + std::string(50, 'y'), 7);
  EXPECT_EQ(balloon.Icon(), biNone);
  EXPECT_LE(balloon.BoundsRect().Width(), 300);

  THintWindow hint;
  const TRect r = hint.CalcHintRect(200, "Anstoss");
  hint.ActivateHint(Rect(40, 40, 40 + r.Width(), 40 + r.Height()), "Anstoss");
  PumpFor(30);  // a window in which the hint may not take the focus
  EXPECT_TRUE(hint.Showing());
  EXPECT_TRUE(edit->Focused());
  // CalcHintRect measures the box alone; the shown window is wider by the shadow.
  EXPECT_EQ(hint.BoundsRect().Width(), r.Width() + kHintShadowSize);
  // The shadow darkens the area right of the box; the box itself shows the info colour.
  QImage shot = hint.Widget()->grab().toImage();
  // The sample lies two pixels inside the right edge on the second row, where the plain background
  // is expected.
  const QColor box = shot.pixelColor(r.Width() - 2, 1);
  EXPECT_EQ(RGB(box.red(), box.green(), box.blue()), static_cast<TColor>(ColorToRGB(clInfoBk)));
  // The sample lies just outside the box at half its height, so any alpha above zero there belongs
  // to the shadow.
  EXPECT_GT(shot.pixelColor(r.Width() + 1, r.Height() / 2).alpha(), 0);
  hint.ReleaseHandle();
  EXPECT_FALSE(hint.Showing());
}

TEST_F(EditFixture, PopupMenuAnswersWithCommandIds) {
  std::vector<unsigned> ids;
  int clicks = 0;
  auto* target = new TEdit(form.get());
  // The menu's command reaches the target as WM_COMMAND with the id in the low word, whereas the
  // fixture's hook reads the high word.
  target->WindowProc = [&, old = target->WindowProc](TMessage& M) {
    if (M.Msg == WM_COMMAND) ids.push_back(LoWord(M.WParam));
    old(M);
  };
  TPopupMenu menu(nullptr);
  for (int i = 1; i <= 3; ++i) {
    auto* item = new TMenuItem(&menu);
    item->SetCaption("Einheit " + std::to_string(i));
    item->SetCommand(i);
    item->OnClick = [&](TObject*) { ++clicks; };
    menu.Items()->Add(item);
  }
  menu.SetCommandWindow(target);
  menu.Popup(20, 20);
  ASSERT_NE(menu.ShownMenu(), nullptr);
  // Index 1 is the second item, whose command is 2. With a command window set, the id is sent
  // there and OnClick stays silent.
  menu.ShownMenu()->actions().at(1)->trigger();
  EXPECT_EQ(ids, (std::vector<unsigned>{2}));
  EXPECT_EQ(clicks, 0);
  menu.CloseUp();
  // Deleting the target also clears the menu's reference to it, so the Click below falls back to
  // OnClick.
  delete target;
  EXPECT_EQ(menu.CommandWindow(), nullptr);
  menu.Items()->Items(0)->Click();
  EXPECT_EQ(clicks, 1) << "without a command window the item clicks";
}

TEST_F(EditFixture, ComboReportsDropDownCloseUpAndSelectionInOrder) {
  std::vector<std::string> log;
  auto* combo = new TComboBox(form.get());
  combo->SetParent(form.get());
  combo->SetBounds(10, 80, 120, 24);
  int objectTag = 7;
  // The address of a local int serves as a recognisable pointer to store and compare. No real
  // object stands behind it, so nothing may call through it.
  auto* object = reinterpret_cast<TObject*>(&objectTag);
  combo->Items().Add("Nord");
  combo->Items().AddObject("Sued", object);
  combo->Items().Add("sued");
  EXPECT_EQ(combo->Items().Objects(1), object);
  EXPECT_EQ(combo->Items().IndexOfObject(object), 1);
  // Removing "Nord" moves "Sued" to index 0, and its object must move along. "Nord" is then put
  // back, giving Nord, Sued, sued for the searches below.
  combo->Items().Delete(0);
  EXPECT_EQ(combo->Items().Objects(0), object);
  combo->Items().Insert(0, "Nord");

  combo->OnDropDown = [&](TObject*) { log.push_back("dropdown"); };
  combo->OnCloseUp = [&](TObject*) { log.push_back("closeup"); };
  combo->OnSelect = [&](TObject*) { log.push_back("select"); };
  combo->OnChange = [&](TObject*) { log.push_back("change"); };
  commands.clear();
  combo->SetDroppedDown(true);
  EXPECT_TRUE(combo->DroppedDown());
  // UserSelect acts as a user's pick: OnSelect runs before OnChange, yet the form gets a single
  // CBN_SELCHANGE for both.
  combo->UserSelect(2);
  combo->SetDroppedDown(false);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(log, (std::vector<std::string>{"dropdown", "select", "change", "closeup"}));
  EXPECT_EQ(commands, (std::vector<std::string>{std::to_string(CBN_DROPDOWN), std::to_string(CBN_SELCHANGE),
                                                std::to_string(CBN_CLOSEUP)}));
  EXPECT_EQ(combo->Text(), "sued");

  EXPECT_EQ(combo->FindStringExact("SUE"), -1) << "exact find compares whole texts";
  EXPECT_EQ(combo->FindStringExact("SUED"), 1);
  // The search ignores case and begins behind the given index: from 1 it finds "sued" at 2. From 0
  // it passes 1 and 2 and comes back to "Nord" at 0.
  EXPECT_EQ(combo->FindStringExact("SUED", 1), 2);
  EXPECT_EQ(combo->FindStringExact("NORD"), 0);
  EXPECT_EQ(combo->FindStringExact("nord", 0), 0) << "the search wraps round";
  combo->SetStyle(csSimple);
  ASSERT_NE(combo->EditWidget(), nullptr);
  combo->SetMaxLength(3);
  // The text is set on the Qt widget itself, so the limit of 3 has to hold there too: "Westkurve"
  // is cut to "Wes".
  combo->EditWidget()->setText("Westkurve");
  EXPECT_EQ(combo->EditWidget()->text(), "Wes");
  combo->SelectAll();
  EXPECT_EQ(combo->SelLength(), 3);
  // This style has no edit part, so a widget pointer taken earlier must not be kept across a
  // change of style.
  combo->SetStyle(csDropDownList);
  EXPECT_EQ(combo->EditWidget(), nullptr);
}

TEST_F(EditFixture, MemoTypesLinesAndReportsChanges) {
  auto* memo = new TMemo(form.get());
  memo->SetParent(form.get());
  memo->SetBounds(10, 40, 200, 80);
  memo->SetText("Heim\r\nGast");
  EXPECT_FALSE(memo->Modified());
  EXPECT_EQ(memo->LineCount(), 2);
  EXPECT_EQ(memo->Lines(1), "Gast");
  memo->SetFocus();
  PumpUntil([&] { return memo->Focused(); }, 2000);
  memo->SetSel(4, 4);
  // Notices from filling and focusing the memo are dropped, so only those from typing are counted.
  commands.clear();
  memo->OnKeyPress = [](TObject*, char& key) {
    if (key == 'x') key = 0;
  };
  TypeText(memo, "!x\r");
  // The caret stood behind "Heim", before its line break. The "!" goes in, the x is dropped and
  // Enter adds a CR LF in front of the existing one, which leaves an empty line.
  EXPECT_EQ(memo->Text(), "Heim!\r\n\r\nGast");
  EXPECT_TRUE(memo->Modified());
  EXPECT_EQ(commands.size(), 2u) << "one change notice per change";
  // The text has 13 characters counting each CR LF as two, so the limit becomes 11. Text already
  // over the limit is kept; it just cannot grow.
  memo->SetMaxLength(static_cast<int>(memo->Text().size()) - 2);
  TypeText(memo, "y");
  EXPECT_EQ(memo->Text(), "Heim!\r\n\r\nGast") << "full: nothing more goes in";
  // The limit is lifted so that read-only alone has to hold back the typing that follows.
  memo->SetMaxLength(0);
  memo->SetReadOnly(true);
  TypeText(memo, "z\b");
  EXPECT_EQ(memo->Text(), "Heim!\r\n\r\nGast");
  memo->SetSel(0, 4);
  EXPECT_EQ(memo->SelText(), "Heim");
  EXPECT_EQ(memo->CaretPos(), 4);
}

TEST_F(EditFixture, ScrollBarMovesWithinItsRange) {
  auto* bar = new TScrollBar(form.get());
  bar->SetParent(form.get());
  bar->SetBounds(10, 150, 150, 17);
  std::vector<std::string> log;
  bar->OnChange = [&](TObject*) { log.push_back("change " + std::to_string(bar->Position())); };
  bar->OnScroll = [&](TObject*, TScrollCode code, int& pos) {
    log.push_back("scroll " + std::to_string(code) + " " + std::to_string(pos));
    if (code == scBottom) pos = 90;  // the handler may hold the bar back
  };
  bar->SetParams(50, 0, 100);
  bar->SetLargeChange(20);
  bar->UserScroll(scLineDown, 0);
  bar->UserScroll(scPageUp, 0);
  bar->UserScroll(scBottom, 0);
  // A position beyond the range is brought to its end, so 500 becomes 100 and is logged as a
  // change.
  bar->SetPosition(500);
  EXPECT_EQ(bar->Position(), 100);
  bar->SetParams(10, 20, 5);
  EXPECT_EQ(bar->Max(), 100) << "a range the wrong way round is refused";
  // From 50 a line down gives 51 and a page of 20 up gives 31. The bottom proposes 100, but the
  // handler lowers it to 90, and that is the position taken. Each scroll is logged before its
  // change, and the refused range logs nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"change 50", "scroll 1 51", "change 51", "scroll 2 31", "change 31",
                                           "scroll 7 100", "change 90", "change 100"}));
  // Turning the bar swaps its sides: 150 by 17 becomes 17 wide.
  bar->SetKind(sbVertical);
  EXPECT_EQ(bar->Width(), 17);
}

TEST_F(EditFixture, CheckListStatesMoveWithTheirItems) {
  auto* list = new TCheckListBox(form.get());
  list->SetParent(form.get());
  list->SetBounds(10, 40, 150, 100);
  list->Items().Add("Nord");
  list->Items().Add("Ost");
  list->SetChecked(1, true);
  // The check belongs to the item and not to the index: "Ost" moves from 1 to 2 here and back to 1
  // when "Nord" is deleted.
  list->Items().Insert(0, "West");
  EXPECT_FALSE(list->Checked(0));
  EXPECT_TRUE(list->Checked(2));
  list->Items().Delete(1);
  EXPECT_TRUE(list->Checked(1));
  int clicks = 0;
  list->OnClickCheck = [&](TObject*) { ++clicks; };
  list->SetAllowGrayed(true);
  // With grayed allowed, a toggle leads from checked to grayed and the next one to unchecked; each
  // raises OnClickCheck once.
  list->UserToggled(1);
  EXPECT_EQ(list->State(1), cbGrayed);
  list->UserToggled(1);
  EXPECT_EQ(list->State(1), cbUnchecked);
  EXPECT_EQ(clicks, 2);
  list->Items().Clear();
  list->Items().Add("Sued");
  EXPECT_FALSE(list->Checked(0));
}
