// The masked edit on a form: keys through the window system reach the mask (the edit itself
// never inserts a masked character), the key handlers still see and may drop characters,
// clipboard keys go through the mask, values in and out, a new mask keeps the value, text set
// behind the mask's back is laid over it, and the check on leaving the edit.
#include "platform/gui/maskedit/maskedit.h"

#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/gui/message_beep.h"
#include "platform/kernel/application.h"
#include "tests/support/pump.h"
#include "tests/support/ui_rig.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct MaskEditFixture : ::testing::Test {
  ScopedLocale german{GermanLocale()};
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TMaskEdit* edit = nullptr;
  TEdit* other = nullptr;
  void SetUp() override {
    form->SetBounds(10, 10, 300, 200);
    edit = new TMaskEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 150, 24);
    other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 60, 150, 24);
    form->Show();
    edit->SetFocus();
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  }
  // A character key the way a keyboard sends it (any printable ASCII character).
  void Type(const std::string& Keys) {
    for (char c : Keys) {
      if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) {
        SendKey(edit, static_cast<std::uint16_t>(c >= 'a' ? c - 32 : c));
        continue;
      }
      QKeyEvent press(QEvent::KeyPress, c, Qt::NoModifier, QString(QChar(c)));
      QApplication::sendEvent(edit->Widget(), &press);
      QKeyEvent release(QEvent::KeyRelease, c, Qt::NoModifier, QString(QChar(c)));
      QApplication::sendEvent(edit->Widget(), &release);
    }
  }
  std::string WidgetText() const {
    return static_cast<QLineEdit*>(edit->Widget())->text().toStdString();
  }
};

TEST_F(MaskEditFixture, TypedKeysGoThroughTheMask) {
  edit->SetEditMask("!99/99/00;1;_");
  EXPECT_EQ(edit->EditText(), "__.__.__");
  edit->SetSel(0, 1);
  ClearMessageBeepLog();
  Type("12x.3");
  EXPECT_EQ(edit->EditText(), "12.3_.__");
  EXPECT_EQ(WidgetText(), "12.3_.__");
  EXPECT_EQ(edit->Text(), "12.3 .  ");
  EXPECT_EQ(edit->SelStart(), 4);
  EXPECT_EQ(edit->SelLength(), 1);
  EXPECT_EQ(MessageBeepLog().size(), 1u);  // the x
  EXPECT_TRUE(edit->Modified());

  // Backspace empties positions, skipping the literal, and closes nothing up.
  SendKey(edit, VK_BACK);
  SendKey(edit, VK_BACK);
  EXPECT_EQ(edit->EditText(), "1_.__.__");
  EXPECT_EQ(edit->SelStart(), 1);
  SendKey(edit, VK_END);
  SendKey(edit, VK_LEFT);
  SendKey(edit, VK_LEFT);
  EXPECT_EQ(edit->SelStart(), 6);
  SendKey(edit, VK_HOME);
  SendKey(edit, VK_DELETE);
  EXPECT_EQ(edit->EditText(), "__.__.__");
  EXPECT_EQ(edit->SelStart(), 0);
}

TEST_F(MaskEditFixture, KeyHandlersSeeTheCharactersFirst) {
  edit->SetEditMask("0000;0;_");
  std::string seen;
  edit->OnKeyPress = [&](TObject*, char& Key) {
    seen += Key;
    if (Key == '5') Key = '\0';
    if (Key == '7') Key = '8';
  };
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  edit->SetSel(0, 1);
  Type("1572");
  EXPECT_EQ(seen, "1572");
  EXPECT_EQ(edit->Text(), "182");
  EXPECT_EQ(changes, 3);
}

TEST_F(MaskEditFixture, ClipboardKeysGoThroughTheMask) {
  edit->SetEditMask("00-00;1;_");
  edit->SetSel(0, 1);
  QGuiApplication::clipboard()->setText("1x2-34");
  SendKey(edit, 'V', ssCtrl);
  EXPECT_EQ(edit->EditText(), "12-34");
  edit->SetSel(1, 4);
  SendKey(edit, 'X', ssCtrl);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "2-3");
  EXPECT_EQ(edit->EditText(), "1_-_4");
  EXPECT_EQ(edit->SelStart(), 1);
  QGuiApplication::clipboard()->setText("9");
  SendKey(edit, VK_INSERT, ssShift);
  EXPECT_EQ(edit->EditText(), "19-_4");
  // The edit's own undo would bring back a text the mask did not make.
  SendKey(edit, 'Z', ssCtrl);
  EXPECT_EQ(edit->EditText(), "19-_4");
  // The commands of the context menu take the same road.
  edit->SetSel(0, 2);
  edit->Perform(WM_CLEAR);
  EXPECT_EQ(edit->EditText(), "__-_4");
  QGuiApplication::clipboard()->setText("5:6");  // the colon fits nowhere and is dropped
  edit->Perform(WM_PASTE);
  EXPECT_EQ(edit->EditText(), "56-_4");
  // A character beyond the code page fits no position.
  ClearMessageBeepLog();
  edit->SetSel(0, 1);
  edit->Perform(WM_CHAR, 0x4E2D);
  EXPECT_EQ(edit->EditText(), "56-_4");
  EXPECT_EQ(MessageBeepLog().size(), 1u);
}

TEST_F(MaskEditFixture, ReadOnlyRefusesChangesButMoves) {
  edit->SetEditMask("00-00;1;_");
  edit->SetText("12-34");
  edit->SetReadOnly(true);
  edit->SetSel(0, 1);
  Type("9");
  SendKey(edit, VK_DELETE);
  SendKey(edit, VK_RIGHT);
  EXPECT_EQ(edit->EditText(), "12-34");
  EXPECT_EQ(edit->SelStart(), 1);
  EXPECT_FALSE(edit->Modified());
}

TEST_F(MaskEditFixture, ValuesAndMaskChanges) {
  // Without a mask it is a plain edit.
  edit->SetText("1234");
  EXPECT_EQ(edit->Text(), "1234");
  EXPECT_EQ(edit->EditText(), "1234");
  // A new mask keeps the value.
  edit->SetEditMask("00-00;0;_");
  EXPECT_EQ(edit->EditText(), "12-34");
  EXPECT_EQ(edit->Text(), "1234");
  edit->SetEditMask("00:00;1;*");
  EXPECT_EQ(edit->EditText(), "12:34");
  EXPECT_EQ(edit->Text(), "12:34");
  edit->SetText("9");
  EXPECT_EQ(edit->EditText(), "9*:**");
  EXPECT_EQ(edit->Text(), "9 :  ");
  edit->SetEditText("56:7");
  EXPECT_EQ(edit->EditText(), "56:7*");
  // Dropping the mask leaves the value as plain text.
  edit->SetEditMask("");
  EXPECT_EQ(edit->EditText(), "56:7 ");
  EXPECT_EQ(static_cast<QLineEdit*>(edit->Widget())->maxLength(), 32767);
}

TEST_F(MaskEditFixture, TextSetBehindTheMaskIsLaidOverIt) {
  edit->SetEditMask("00-00;1;_");
  static_cast<TControl*>(edit)->SetText("1a345");
  EXPECT_EQ(edit->EditText(), "1_-45");
  EXPECT_EQ(WidgetText(), "1_-45");
  // The edit's own editing (its context menu) is laid over the mask as well.
  auto* line = static_cast<QLineEdit*>(edit->Widget());
  line->selectAll();
  line->insert("9");
  EXPECT_EQ(edit->EditText(), "9_-__");
  EXPECT_EQ(WidgetText(), "9_-__");
  EXPECT_EQ(line->maxLength(), 5);
  // A length limit below the mask's cuts nothing.
  edit->SetMaxLength(2);
  edit->SetText("12-34");
  EXPECT_EQ(WidgetText(), "12-34");
  EXPECT_EQ(edit->Text(), "12-34");
}

TEST_F(MaskEditFixture, LeavingAnIncompleteChangedEditFails) {
  edit->SetEditMask("00-00;1;_");
  {
    // Untouched: no check.
    ExceptionCatcher caught;
    other->SetFocus();
    PumpUntil([&] { return other->Focused(); }, 2000);
    EXPECT_TRUE(caught.messages.empty());
  }
  edit->SetFocus();
  PumpUntil([&] { return edit->Focused(); }, 2000);
  edit->SetSel(0, 1);
  Type("123");
  int pos = -1;
  EXPECT_FALSE(edit->Validate(edit->EditText(), pos));
  EXPECT_EQ(pos, 4);
  {
    ExceptionCatcher caught;
    other->SetFocus();
    for (int i = 0; i < 5; ++i) Application->ProcessMessages();
    ASSERT_EQ(caught.messages.size(), 1u);
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->SelStart(), 4);
    EXPECT_EQ(edit->SelLength(), 1);
  }
  EXPECT_THROW(edit->ValidateEdit(), EDBEditError);
  Type("4");
  EXPECT_NO_THROW(edit->ValidateEdit());
}

}  // namespace
