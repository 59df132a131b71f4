// The edit in its multi-line mode: lines and their positions (a line break counts as CR LF),
// line breaks typed by Enter and Ctrl+Enter, word wrap, the length limit, switching the mode
// (and a password) on a focused edit, the formatting rectangle and the mouse on the lines.
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/gui/stdctrls.h"
#include "tests/support/pump.h"
#include "tests/support/ui_rig.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct LinesFixture : ::testing::Test {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TEdit* edit = nullptr;
  int changes = 0;
  std::vector<std::string> focusNotices;
  void SetUp() override {
    form->SetBounds(10, 10, 320, 220);
    edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 200, 90);
    edit->SetMultiLine(true);
    edit->OnChange = [this](TObject*) { ++changes; };
    edit->OnEnter = [this](TObject*) { focusNotices.push_back("enter"); };
    edit->OnExit = [this](TObject*) { focusNotices.push_back("exit"); };
    form->Show();
    edit->SetFocus();
    PumpUntil([&] { return edit->Focused(); }, 2000);
    focusNotices.clear();
  }
  // A mouse button event where the window system delivers it: on the widget under the point.
  void Mouse(QEvent::Type Type, TPoint P) {
    QWidget* host = edit->Widget();
    QWidget* w = host->childAt(P.X, P.Y);
    if (w == nullptr) w = host;
    const QPointF local = w->mapFrom(host, QPointF(P.X, P.Y));
    QMouseEvent e(Type, local, w->mapToGlobal(local), Qt::LeftButton,
                  Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
};

}  // namespace

TEST_F(LinesFixture, LinesAndPositionsCountALineBreakAsTwoCharacters) {
  edit->SetText("ab\r\ncd\r\nef");
  EXPECT_EQ(edit->LineCount(), 3);
  EXPECT_EQ(edit->Perform(EM_GETLINECOUNT), 3);
  const struct {
    int line, index;
  } starts[] = {{0, 0}, {1, 4}, {2, 8}, {3, -1}};
  for (const auto& s : starts) {
    EXPECT_EQ(edit->LineIndex(s.line), s.index) << "line " << s.line;
    EXPECT_EQ(edit->Perform(EM_LINEINDEX, static_cast<WPARAM>(s.line)), s.index) << "line " << s.line;
  }
  const struct {
    int index, line;
  } lines[] = {{0, 0}, {2, 0}, {4, 1}, {6, 1}, {8, 2}, {10, 2}};
  for (const auto& l : lines) {
    EXPECT_EQ(edit->LineFromChar(l.index), l.line) << "index " << l.index;
    EXPECT_EQ(edit->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(l.index)), l.line) << "index " << l.index;
  }

  // The selection and the caret in the same positions.
  edit->SetSel(4, 10);
  EXPECT_EQ(edit->SelStart(), 4);
  EXPECT_EQ(edit->SelLength(), 6);
  EXPECT_EQ(edit->SelText(), "cd\r\nef");
  edit->SetSel(5, 5);
  EXPECT_EQ(edit->LineFromChar(), 1);
  EXPECT_EQ(edit->LineIndex(), 4);
  // Up, Down, Home and End move within the lines.
  SendKey(edit, VK_DOWN);
  EXPECT_EQ(edit->CaretPos(), 9);
  EXPECT_EQ(edit->LineFromChar(), 2);
  SendKey(edit, VK_UP);
  SendKey(edit, VK_UP);
  EXPECT_EQ(edit->CaretPos(), 1);
  SendKey(edit, VK_END);
  EXPECT_EQ(edit->CaretPos(), 2);
  SendKey(edit, VK_DOWN, ssShift);
  EXPECT_EQ(edit->SelText(), "\r\ncd");
  EXPECT_EQ(changes, 1) << "only the assignment changed the text";
}

TEST_F(LinesFixture, EnterTypesALineBreakOnlyWhenWantedCtrlEnterAlways) {
  edit->SetText("ab");
  edit->SetSel(2, 2);
  changes = 0;
  std::vector<int> pressed;
  edit->OnKeyPress = [&](TObject*, char& key) { pressed.push_back(key); };
  TypeText(edit, "\r");
  EXPECT_EQ(edit->Text(), "ab") << "no line break without WantReturns";
  edit->SetWantReturns(true);
  TypeText(edit, "\rc");
  EXPECT_EQ(edit->Text(), "ab\r\nc");
  SendKey(edit, VK_RETURN, ssCtrl);
  EXPECT_EQ(edit->Text(), "ab\r\nc\r\n");
  EXPECT_EQ(pressed, (std::vector<int>{'\r', '\r', 'c', '\n'})) << "Ctrl+Enter arrives as a line feed";
  EXPECT_EQ(edit->LineCount(), 3);
  EXPECT_EQ(edit->CaretPos(), 7);
  EXPECT_TRUE(edit->Modified());
  EXPECT_EQ(changes, 3);
  // Backspace behind a line break takes the whole break.
  TypeText(edit, "\b");
  EXPECT_EQ(edit->Text(), "ab\r\nc");
  // A key handler that drops the line feed keeps the line.
  edit->OnKeyPress = [](TObject*, char& key) {
    if (key == '\n') key = 0;
  };
  SendKey(edit, VK_RETURN, ssCtrl);
  EXPECT_EQ(edit->Text(), "ab\r\nc");
}

TEST_F(LinesFixture, WordWrapBreaksAtTheWidthAndCountsRows) {
  edit->SetText("alpha beta gamma delta epsilon zeta eta theta iota kappa");
  EXPECT_EQ(edit->LineCount(), 1) << "without word wrap the line runs on";
  edit->SetWordWrap(true);
  const int rows = edit->LineCount();
  EXPECT_GT(rows, 1);
  // Each row after the first starts at a word.
  const std::string text = edit->Text();
  for (int line = 1; line < rows; ++line) {
    const int start = edit->LineIndex(line);
    ASSERT_GT(start, 0);
    EXPECT_EQ(text[static_cast<std::size_t>(start - 1)], ' ') << "row " << line;
    EXPECT_EQ(edit->LineFromChar(start), line);
  }
  // A narrower edit takes more rows; the text itself has no breaks.
  edit->SetWidth(100);
  EXPECT_GT(edit->LineCount(), rows);
  EXPECT_EQ(edit->Text().find('\r'), std::string::npos);
  edit->SetWordWrap(false);
  EXPECT_EQ(edit->LineCount(), 1);
}

TEST_F(LinesFixture, LengthLimitCountsALineBreakAsTwo) {
  edit->SetMaxLength(6);
  edit->SetText("ab");
  edit->SetSel(2, 2);
  SendKey(edit, VK_RETURN, ssCtrl);
  TypeText(edit, "cdef");
  EXPECT_EQ(edit->Text(), "ab\r\ncd");
  // A paste goes in as far as there is room, its line breaks as CR LF.
  edit->SetSel(0, 6);
  QApplication::clipboard()->setText("1\n2\r\n3");
  edit->PasteFromClipboard();
  EXPECT_EQ(edit->Text(), "1\r\n2\r\n");
  edit->SetSel(6, 6);
  edit->PasteFromClipboard();
  EXPECT_EQ(edit->Text(), "1\r\n2\r\n") << "full: nothing goes in";
  // Copied and cut lines keep their CR LF.
  edit->SetSel(0, 4);
  edit->CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1\r\n2"));
  edit->SetSel(2, 6);  // between the CR and the LF: the break is taken whole
  edit->CutToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\r\n2\r\n"));
  EXPECT_EQ(edit->Text(), "1");
}

TEST_F(LinesFixture, SwitchingTheModeKeepsTextSelectionAndFocus) {
  edit->SetText("ab\r\ncd");
  edit->SetSel(5, 1);
  edit->SetModified(true);
  changes = 0;
  edit->SetMultiLine(false);
  EXPECT_EQ(edit->Text(), "ab\r\ncd");
  EXPECT_EQ(edit->LineCount(), 1);
  EXPECT_EQ(edit->SelStart(), 1);
  EXPECT_EQ(edit->SelLength(), 4);
  EXPECT_EQ(edit->CaretPos(), 1);
  EXPECT_TRUE(edit->Modified());
  EXPECT_TRUE(edit->Focused());
  edit->SetMultiLine(true);
  EXPECT_EQ(edit->LineCount(), 2);
  EXPECT_EQ(edit->SelText(), "b\r\nc");
  EXPECT_EQ(edit->CaretPos(), 1);
  EXPECT_TRUE(edit->Focused());
  // A password shows one line; taking it away shows the lines again.
  edit->SetPasswordChar('*');
  EXPECT_EQ(edit->LineCount(), 1);
  EXPECT_TRUE(edit->Focused());
  edit->SetSel(1, 1);
  TypeText(edit, "x");
  EXPECT_EQ(edit->Text(), "axb\r\ncd");
  edit->SetPasswordChar('\0');
  EXPECT_EQ(edit->LineCount(), 2);
  EXPECT_EQ(edit->CaretPos(), 2);
  TypeText(edit, "y");
  EXPECT_EQ(edit->Text(), "axyb\r\ncd");
  EXPECT_TRUE(edit->Focused());
  EXPECT_TRUE(focusNotices.empty()) << "the focus never left the edit";
  EXPECT_EQ(changes, 2) << "switching changes no text";
}

TEST_F(LinesFixture, FormatRectPlacesTheLinesAndTheMouseFindsThem) {
  edit->SetBorderStyle(bsNone);
  edit->SetText("one\r\ntwo");
  edit->SetFormatRect(Rect(3, 5, edit->ClientWidth() - 4, edit->ClientHeight()));
  const TPoint first = edit->PosFromChar(0);
  EXPECT_EQ(first.X, 3);
  EXPECT_EQ(first.Y, 5);
  const TPoint second = edit->PosFromChar(5);
  EXPECT_EQ(second.X, 3);
  EXPECT_GT(second.Y, first.Y);
  EXPECT_EQ(edit->PosFromChar(8).X, -1) << "past the text";
  EXPECT_EQ(edit->CharFromPos({second.X + 1, second.Y + 2}), 5);
  EXPECT_EQ(edit->CharFromPos({first.X + 1, first.Y + 2}), 0);
  // A press on the second line reaches the edit's mouse handlers in its own coordinates and
  // puts the caret there.
  std::vector<TPoint> downs;
  edit->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) { downs.push_back({X, Y}); };
  const TPoint at{second.X + 1, second.Y + 2};
  Mouse(QEvent::MouseButtonPress, at);
  Mouse(QEvent::MouseButtonRelease, at);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].X, at.X);
  EXPECT_EQ(downs[0].Y, at.Y);
  EXPECT_EQ(edit->LineFromChar(), 1);
  EXPECT_EQ(edit->LineIndex(), 5);
  // The test input's click lands on the lines as well.
  SendClick(edit, first.X + 1, first.Y + 2);
  EXPECT_EQ(edit->LineFromChar(), 0);
  EXPECT_EQ(downs.size(), 2u);
  // The edit's colour fills the lines' area.
  edit->SetColor(clYellow);
  Application->ProcessMessages();
  const ControlPicture picture(edit);
  EXPECT_EQ(picture.Pixel(edit->ClientWidth() - 8, edit->ClientHeight() - 8), clYellow);
}
