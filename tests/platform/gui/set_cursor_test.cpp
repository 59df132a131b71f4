// The set-cursor notice: sent as the pointer moves over a control, before the move; a control
// that answers it shows the shape it chose, one that leaves it to the default shows its Cursor.
#include "platform/gui/set_cursor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "tests/support/ui_rig.h"

namespace {

class CursorControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  TCursor choose = crDefault;  // crDefault: leaves the cursor to the default
  std::vector<std::string> heard;

protected:
  void WndProc(TMessage& M) override {
    if (M.Msg == WM_SETCURSOR) {
      heard.push_back("set cursor " + std::to_string(LoWord(M.LParam)) + " " + std::to_string(HiWord(M.LParam)));
      if (choose != crDefault) {
        SetControlCursorShape(*this, choose);
        M.Result = 1;
        return;
      }
    }
    TCustomControl::WndProc(M);
  }
  void MouseMove(TShiftState Shift, int X, int Y) override {
    heard.push_back("move");
    TCustomControl::MouseMove(Shift, X, Y);
  }
};

void MoveOver(TControl* Control, int X, int Y) {
  QMouseEvent move(QEvent::MouseMove, QPointF(X, Y), QPointF(X, Y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Control->Widget(), &move);
}

}  // namespace

TEST(SetCursorNotice, AChosenShapeShowsUntilTheControlLeavesTheCursorToItsOwnAgain) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  auto* control = new CursorControl(&form);
  control->SetParent(&form);
  control->SetBounds(10, 10, 100, 50);
  control->SetCursor(crHandPoint);
  control->Widget()->setMouseTracking(true);  // moves without a button reach it
  form.Show();

  control->choose = crHSplit;
  MoveOver(control, 5, 5);
  EXPECT_EQ(control->heard, (std::vector<std::string>{"set cursor " + std::to_string(HTCLIENT) + " " +
                                                          std::to_string(WM_MOUSEMOVE),
                                                      "move"}));
  EXPECT_EQ(ShownControlCursor(*control), crHSplit);
  EXPECT_EQ(control->Widget()->cursor().shape(), Qt::SplitHCursor);
  EXPECT_EQ(control->Cursor(), crHandPoint);  // the property stays

  control->choose = crDefault;
  MoveOver(control, 6, 5);
  EXPECT_EQ(ShownControlCursor(*control), crHandPoint);
  EXPECT_EQ(control->Widget()->cursor().shape(), Qt::PointingHandCursor);

  // Setting the Cursor property replaces a chosen shape at once.
  control->choose = crVSplit;
  MoveOver(control, 7, 5);
  EXPECT_EQ(control->Widget()->cursor().shape(), Qt::SplitVCursor);
  control->SetCursor(crIBeam);
  EXPECT_EQ(ShownControlCursor(*control), crIBeam);
  EXPECT_EQ(control->Widget()->cursor().shape(), Qt::IBeamCursor);
}
