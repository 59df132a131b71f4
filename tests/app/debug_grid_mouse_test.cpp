// The debug panel's grid as the operator works it with the mouse and the keyboard: clicks move
// the current cell, a drag selects a range, the clicked cell's text goes out in the send-list
// message, typed keys go into the clicked cell and the Delete key removes its row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <string>

#include "app/components/crypter_pc1.h"
#include "app/components/udp_morv.h"
#include "app/formcfg.h"
#include "tests/support/sent_json.h"
#include "platform/gui/input.h"
#include "tests/support/program_fixture.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"

namespace {

class DebugGridMouse : public ProgramTest {
protected:
  void SetUp() override {
    setup_.JsonPort = FreeProgramPort();
    ProgramTest::SetUp();
    Start();
    // The JSON link up, as the debug panel's senders need it.
    FormCfg->CBAllowJsonRx->SetChecked(true);
    ASSERT_TRUE(PumpUntil([] { return !FormMain->TimerWaitForNet->Enabled(); }, 5000));
    FormMain->TimerWaitForNetTimer(FormMain);
    ASSERT_TRUE(DM->UDPJson->Active());
    FormMain->GBDebugPanel->SetVisible(true);
    grid = FormMain->QSG;
    grid->SetFocus();
    Application->ProcessMessages();
  }

  TPoint Middle(int ACol, int ARow) const {
    const TRect r = grid->CellRect(ACol, ARow);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  // A mouse event as the window system delivers it.
  void Mouse(QEvent::Type Type, TPoint P, Qt::MouseButtons Held) {
    QWidget* w = grid->Widget();
    const QPointF local(P.X, P.Y);
    const Qt::MouseButton button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(Type, local, w->mapToGlobal(local), button, Held, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
    Application->ProcessMessages();
  }
  void Click(TPoint P) {
    Mouse(QEvent::MouseButtonPress, P, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, P, Qt::NoButton);
  }
  // The main window as the window system leaves it when the operator clicks into it: active, so
  // that the control a click focuses gets the keys.
  static void ActivateMainWindow() {
    FormMain->Widget()->activateWindow();
    ASSERT_TRUE(PumpUntil([] { return FormMain->Active(); }, 5000));
  }
  // Enter as the keyboard sends it, with its character, to the focused control (the editor).
  static void PressEnter() {
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(w, &press);
    QWidget* after = QApplication::focusWidget() ? QApplication::focusWidget() : w;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(after, &release);
    Application->ProcessMessages();
  }
  // The text of the send-list datagram.
  static std::string SentList() { return SentJsonText(FormMain->SBSendList); }

  TQvStringGrid* grid = nullptr;
};

TEST_F(DebugGridMouse, ClicksAndDragsMoveTheCellAndTheRangeTheSentListReads) {
  Click(Middle(3, 2));
  EXPECT_EQ(grid->Col(), 3);
  EXPECT_EQ(grid->Row(), 2);

  // A drag from (1, 1) to (2, 3) selects the block between them.
  Mouse(QEvent::MouseButtonPress, Middle(1, 1), Qt::LeftButton);
  Mouse(QEvent::MouseMove, Middle(2, 2), Qt::LeftButton);
  Mouse(QEvent::MouseMove, Middle(2, 3), Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, Middle(2, 3), Qt::NoButton);
  EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 2, 3}));
  EXPECT_EQ(grid->GridState(), gsNormal);

  // The clicked cell is the one the operator's new text goes into, and the send-list message
  // carries it.
  Click(Middle(2, 5));
  ASSERT_EQ(grid->Row(), 5);
  grid->SetCells(grid->Col(), grid->Row(), "kowalski");
  EXPECT_NE(SentList().find("\"kowalski\""), std::string::npos);
}

// The operator clicks a name, types another one and takes the row out with the Delete key (row
// deletion switched on as a program would for such a list); every key takes the way of a real
// one through the window system to the focused control.
TEST_F(DebugGridMouse, TypedKeysEditTheClickedCellAndTheDeleteKeyRemovesItsRow) {
  ActivateMainWindow();
  Click(Middle(2, 3));
  ASSERT_EQ(grid->Row(), 3);
  ASSERT_TRUE(grid->Focused());
  const std::string below = grid->Cells(2, 4);
  for (const char c : std::string("NOWAK")) SendKey(grid, static_cast<std::uint16_t>(c));
  ASSERT_TRUE(grid->EditorMode());
  PressEnter();
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(grid->Cells(2, 3), "nowak");
  EXPECT_NE(SentList().find("\"nowak\""), std::string::npos);

  grid->Navigation()->SetAllowDeleteRow(true);
  const int rows = grid->RowCount();
  SendKey(grid, VK_DELETE);
  EXPECT_EQ(grid->RowCount(), rows - 1);
  EXPECT_EQ(grid->Cells(2, 3), below);
  EXPECT_EQ(SentList().find("\"nowak\""), std::string::npos);
  EXPECT_EQ(grid->Row(), 3);
}

}  // namespace
