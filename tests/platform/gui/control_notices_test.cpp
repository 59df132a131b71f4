// Notices through the window procedure: property changes, accelerators offered with
// CM_DIALOGCHAR, hints through CM_HINTSHOW, CM_CANCELMODE before a mouse press, and the
// application-wide screen cursor.
#include "platform/gui/controls.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"
#include "tests/support/pump.h"
#include "tests/support/ui_rig.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QToolTip>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A control that takes its caption's accelerator, may rewrite or suppress its hint, and notes
// the sender of a cancel-mode notice.
class NoticeControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  // Counts accelerators taken through CM_DIALOGCHAR; mouse presses go to mouseDowns.
  int clicks = 0;
  std::string hintOverride;
  bool suppressHint = false;
  // Holds the LParam of each CM_CANCELMODE, which carries the address of the control being
  // pressed.
  std::vector<LPARAM> cancelSenders;
  int mouseDowns = 0;

protected:
  // Accelerators that match and hint requests are answered here and return at once. Everything
  // else, CM_CANCELMODE included, is passed on to the base procedure, so noting a message does not
  // take it away from the control.
  void WndProc(TMessage& M) override {
    switch (M.Msg) {
      case CM_DIALOGCHAR:
        if (IsAccel(static_cast<char>(M.WParam), Caption())) {
          ++clicks;
          // A result of 1 reports the character as taken. A character that does not match leaves
          // the result alone and goes on to the base procedure.
          M.Result = 1;
          return;
        }
        break;
      case CM_HINTSHOW: {
        auto* info = reinterpret_cast<THintInfo*>(M.LParam);
        if (!hintOverride.empty()) info->HintStr = hintOverride;
        // Zero lets the hint appear, with the text possibly replaced just above; 1 holds it back.
        M.Result = suppressHint ? 1 : 0;
        return;
      }
      case CM_CANCELMODE:
        cancelSenders.push_back(M.LParam);
        break;
      default:
        break;
    }
    TCustomControl::WndProc(M);
  }
  void MouseDown(TMouseButton, TShiftState, int, int) override { ++mouseDowns; }
};

// Three controls sit on the form, and inner sits inside panel, which gives the tests one nested
// level. The focus starts on a, and the accelerator and cancel-mode tests depend on that.
struct NoticeFixture : ::testing::Test {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  NoticeControl* a = nullptr;
  NoticeControl* b = nullptr;
  NoticeControl* panel = nullptr;
  NoticeControl* inner = nullptr;
  void SetUp() override {
    form->SetBounds(10, 10, 300, 200);
    a = Make(form.get(), "&Alpha", 10);
    b = Make(form.get(), "&Beta", 50);
    panel = Make(form.get(), "Panel", 90);
    inner = Make(panel, "&Inner", 0);
    inner->SetBounds(0, 0, 50, 20);
    form->Show();
    a->SetFocus();
    // Lets the messages caused by showing and focusing run out, so they do not mix with what a
    // test records afterwards.
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  }
  // The form owns each control whatever its parent is; parent only decides where it sits. That is
  // why inner is freed with the form although it lives in panel.
  NoticeControl* Make(TWinControl* parent, const std::string& caption, int top) {
    auto* c = new NoticeControl(form.get());
    c->SetParent(parent);
    c->SetBounds(10, top, 100, 30);
    c->SetTabStop(true);
    c->SetCaption(caption);
    return c;
  }
};

}  // namespace

TEST_F(NoticeFixture, PropertyChangesArriveAsMessagesAndReachTheChildren) {
  MessageLog log;
  // Limits the log to the property notices, so painting or layout messages cannot upset the exact
  // comparison below.
  log.Only({CM_ENABLEDCHANGED, CM_COLORCHANGED, CM_FONTCHANGED, CM_TEXTCHANGED, CM_VISIBLECHANGED,
            CM_PARENTCOLORCHANGED, CM_PARENTFONTCHANGED, CM_CURSORCHANGED});
  log.Watch(panel, "panel");
  log.Watch(inner, "inner");
  panel->SetColor(clRed);
  panel->Font().SetSize(14);
  panel->SetCaption("P");
  panel->SetEnabled(false);
  panel->SetVisible(false);
  panel->SetCursor(crHandPoint);
  // The order matters: the panel hears of its own change first, then inner gets the parent notice,
  // and then inner reports its own change because it follows the parent. Caption, enabled, visible
  // and cursor changes add no entry for inner. Entries built with to_string are ones the log
  // writes as bare numbers.
  EXPECT_EQ(log.Entries(), (std::vector<std::string>{
                               "panel:CM_COLORCHANGED", "inner:" + std::to_string(CM_PARENTCOLORCHANGED),
                               "inner:CM_COLORCHANGED", "panel:CM_FONTCHANGED",
                               "inner:" + std::to_string(CM_PARENTFONTCHANGED), "inner:CM_FONTCHANGED",
                               "panel:CM_TEXTCHANGED", "panel:CM_ENABLEDCHANGED", "panel:CM_VISIBLECHANGED",
                               "panel:" + std::to_string(CM_CURSORCHANGED)}));
  EXPECT_EQ(inner->Color(), clRed);
  EXPECT_EQ(inner->Font().Size(), 14);
  EXPECT_EQ(panel->Widget()->cursor().shape(), Qt::PointingHandCursor);

  // A child with a colour of its own ignores the parent's.
  inner->SetColor(clBlue);
  log.Clear();
  panel->SetColor(clLime);
  EXPECT_EQ(inner->Color(), clBlue);
  // The parent notice still arrives at inner, but no CM_COLORCHANGED follows it, since its colour
  // did not change.
  EXPECT_EQ(log.Entries(), (std::vector<std::string>{"panel:CM_COLORCHANGED",
                                                     "inner:" + std::to_string(CM_PARENTCOLORCHANGED)}));
}

TEST_F(NoticeFixture, AltCharacterGoesToTheControlWithThatAccelerator) {
  std::vector<std::string> chars;
  a->OnKeyPress = [&](TObject*, char& c) { chars.push_back(std::string(1, c)); };
  // The key is sent to a, which has the focus, yet b must answer, because the accelerator in
  // "&Beta" decides.
  SendKey(a, 'B', ssAlt);
  EXPECT_EQ(b->clicks, 1);
  EXPECT_EQ(a->clicks, 0);
  SendKey(a, 'I', ssAlt);  // found inside a child container
  EXPECT_EQ(inner->clicks, 1);
  b->SetEnabled(false);  // disabled controls are skipped
  SendKey(a, 'B', ssAlt);
  EXPECT_EQ(b->clicks, 1);
  EXPECT_TRUE(chars.empty());  // Alt characters never arrive as WM_CHAR
  // Without Alt the character goes to the focused control only.
  SendKey(a, 'A');
  // The caption "&Alpha" would match this key, but without Alt no accelerator is looked for. The
  // key arrives as a lower-case "a" because Shift is not held.
  EXPECT_EQ(a->clicks, 0);
  EXPECT_EQ(chars, (std::vector<std::string>{"a"}));
}

// Case does not matter, a doubled ampersand is a literal one, and a trailing one marks nothing. In
// "A && B &x" the pair is passed over and the single one marks x. The last case pairs a small
// accented letter with its capital in a one-byte encoding. The hex escapes there end properly only
// because no hex digit follows them.
TEST(Accelerators, AmpersandRules) {
  struct Case {
    char key;
    const char* caption;
    bool accel;
  } cases[] = {{'f', "&Find", true}, {'F', "&find", true}, {'i', "F&ind", true}, {'f', "Find", false},
               {'f', "&&Find", false}, {'x', "A && B &x", true}, {'a', "A &", false}, {'\xE9', "&\xC9t\xE9", true}};
  for (const Case& c : cases) EXPECT_EQ(IsAccel(c.key, c.caption), c.accel) << c.caption;
}

TEST_F(NoticeFixture, HintShowMayRewriteOrSuppressTheHint) {
  b->SetHint("plain");
  b->SetShowHint(true);
  b->hintOverride = "cell 3";
  // Sends the tooltip event straight to the widget, so there is no hover delay to wait for.
  // sendEvent returns after the event is handled, so the text can be checked at once.
  auto ask = [&] {
    const QPoint local(5, 5);
    QHelpEvent e(QEvent::ToolTip, local, b->Widget()->mapToGlobal(local));
    QApplication::sendEvent(b->Widget(), &e);
  };
  ask();
  EXPECT_EQ(QToolTip::text(), QString("cell 3"));
  // A hidden tip fades out over a moment before its text is gone.
  auto hidden = [] { return PumpUntil([] { return QToolTip::text().isEmpty(); }, 3000); };
  b->suppressHint = true;
  ask();
  EXPECT_TRUE(hidden());
  b->suppressHint = false;
  ask();
  // The tip has to be up again first, or the check after switching ShowHint off would pass without
  // proving anything.
  ASSERT_EQ(QToolTip::text(), QString("cell 3"));
  b->SetShowHint(false);  // no hint without ShowHint
  ask();
  EXPECT_TRUE(hidden());
}

TEST_F(NoticeFixture, HintWindowsShowTheirTextOnAnOpaqueBox) {
  // The system's hint window gets an alpha channel (an X server without a compositing manager
  // shows only such a window over the program's own windows) and still paints its box opaque.
  QToolTip::hideText();
  // A tip left fading by an earlier test would also be found by the search through the top-level
  // windows.
  ASSERT_TRUE(PumpUntil([] { return QToolTip::text().isEmpty(); }, 3000));
  b->SetHint("Bildschirm l\xF6schen");
  b->SetShowHint(true);
  const QPoint local(5, 5);
  QHelpEvent e(QEvent::ToolTip, local, b->Widget()->mapToGlobal(local));
  QApplication::sendEvent(b->Widget(), &e);
  QWidget* tip = nullptr;
  // Qt's tooltip label is a private class, so it can only be recognised by its class name.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->testAttribute(Qt::WA_TranslucentBackground));
  const QImage shot = tip->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  int seeThrough = 0, text = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      seeThrough += c.alpha() < 255;
      // Leaves out three pixels on each side so that a dark frame is not counted as text: at a
      // width of 50, x runs from 3 to 46.
      const bool inside = x > 2 && y > 2 && x < shot.width() - 3 && y < shot.height() - 3;
      text += inside && c.lightness() < 100;
    }
  EXPECT_EQ(seeThrough, 0);
  EXPECT_GT(text, 20);
  QToolTip::hideText();
}

// The notice goes to a, which has the focus from SetUp, and names b as the control pressed. The
// pressed control gets no notice itself, and its MouseDown still runs.
TEST_F(NoticeFixture, PressSendsCancelModeToTheFocusedControlFirst) {
  SendClick(b);
  ASSERT_EQ(a->cancelSenders.size(), 1u);
  EXPECT_EQ(a->cancelSenders[0], reinterpret_cast<LPARAM>(b));
  EXPECT_EQ(b->mouseDowns, 1);
  EXPECT_TRUE(b->cancelSenders.empty());
}

// Qt keeps override cursors on a stack. Six shapes are set in a row and one reset must leave none,
// so they must not pile up. The reset also keeps the cursor from leaking into later tests.
TEST(ScreenCursor, CoversTheWholeApplicationUntilReset) {
  const struct {
    TCursor cursor;
    Qt::CursorShape shape;
  } cases[] = {{crDrag, Qt::DragMoveCursor}, {crNoDrop, Qt::ForbiddenCursor}, {crHSplit, Qt::SplitHCursor},
               {crVSplit, Qt::SplitVCursor}, {crSizeNS, Qt::SizeVerCursor}, {crHourGlass, Qt::WaitCursor}};
  for (const auto& c : cases) {
    Screen->SetCursor(c.cursor);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), c.shape);
  }
  Screen->SetCursor(crDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
