// The widget bridge on its own: a Qt widget passes its events to the control it carries in the
// control model's terms, and stops calling once the control's liveness token says it is gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/qt/paint_area.h"
#include "platform/gui/qt/widget_bridge.h"

namespace {

// Plays the control's side of the bridge and writes each dispatch as one line into log, so that
// the tests compare plain strings. Setting *alive to false plays the start of the control's
// destruction while the object itself still exists and can show whether it was called.
class FakeControl : public TBridgedControl {
public:
  explicit FakeControl(QWidget* W) : widget_(W) {}
  std::shared_ptr<const bool> LivenessToken() const override { return alive; }
  QWidget* Widget() const override { return widget_; }
  bool CustomPainted() const override { return true; }
  // Reads the area and parts inside the dispatch, because they are set only while a paint runs.
  // The line holds the bounds first, then " | " and a rectangle for each part.
  void DispatchPaint(void*) override {
    auto text = [](const TRect& A) {
      return std::to_string(A.Left) + "," + std::to_string(A.Top) + "-" + std::to_string(A.Right) + "," +
             std::to_string(A.Bottom);
    };
    std::string line = "paint " + text(CurrentPaintArea());
    for (const TRect& part : CurrentPaintParts()) line += " | " + text(part);
    Log(line);
  }
  // The press is logged before onDown runs, so it is on record whatever the hook then does to the
  // widget.
  void DispatchMouseDown(TMouseButton B, TShiftState S, int X, int Y, bool Double) override {
    Log(std::string(Double ? "dbl " : "down ") + Args(B, S, X, Y));
    if (onDown) onDown();
  }
  void DispatchMouseUp(TMouseButton B, TShiftState S, int X, int Y) override { Log("up " + Args(B, S, X, Y)); }
  // A move has no button of its own; mbLeft only fills the place, so the lines of moves start with
  // 0.
  void DispatchMouseMove(TShiftState S, int X, int Y) override { Log("move " + Args(mbLeft, S, X, Y)); }
  void DispatchSetCursor() override { Log("set cursor"); }
  void DispatchMouseEnter() override { Log("enter"); }
  void DispatchMouseLeave() override { Log("leave"); }
  bool DispatchContextMenu(int X, int Y) override {
    Log("menu " + std::to_string(X) + "," + std::to_string(Y));
    return false;
  }
  bool DispatchHint(TPoint, TBridgeHint&) override { return false; }
  void DispatchFocusIn() override { Log("focus in"); }
  void DispatchFocusOut(bool Stays) override { Log(Stays ? "focus out, stays" : "focus out"); }
  void DispatchResize(int W, int H) override { Log("resize " + std::to_string(W) + "x" + std::to_string(H)); }
  void DispatchMove(int X, int Y) override { Log("move to " + std::to_string(X) + "," + std::to_string(Y)); }
  void DispatchShowing(bool Shown) override { Log(Shown ? "shown" : "hidden"); }

  // Handed out as a pointer to const: the bridge can read the token, but only the test can change
  // it.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  std::function<void()> onDown;
  std::vector<std::string> log;

private:
  QWidget* widget_;
  void Log(const std::string& Line) { log.push_back(Line); }
  // Gives button, shift state and position as numbers: a left press at 1,1 without modifiers reads
  // "0 <ssLeft> 1,1".
  static std::string Args(TMouseButton B, TShiftState S, int X, int Y) {
    return std::to_string(static_cast<int>(B)) + " " + std::to_string(S) + " " + std::to_string(X) + "," +
           std::to_string(Y);
  }
};

// sendEvent delivers before it returns, so the log can be read straight after the call. The rvalue
// parameter lets the callers pass temporaries.
bool Send(QWidget& W, QEvent&& E) { return QApplication::sendEvent(&W, &E); }

// The point serves as local and global position alike. Held is the button state after the event,
// as Qt reports it: a press includes its own button, a release no longer does.
QMouseEvent Mouse(QEvent::Type T, QPoint P, Qt::MouseButton B, Qt::MouseButtons Held, Qt::KeyboardModifiers M = {}) {
  return QMouseEvent(T, QPointF(P), QPointF(P), B, Held, M);
}

}  // namespace

TEST(WidgetBridge, QtEventsReachTheControlInItsOwnTerms) {
  QvWidget<QWidget> widget;
  FakeControl control(&widget);
  widget.Attach(&control);
  widget.resize(40, 30);

  // The shift state joins held buttons and modifier keys, so the middle release leaves only
  // ssShift. A drag asks for the cursor before it reports the move. The context menu comes in
  // screen coordinates: 103,204 and not the local 3,4.
  struct Case {
    const char* what;
    std::function<void()> send;
    std::string heard;
  } cases[] = {
      {"right press with Ctrl",
       [&] { Send(widget, Mouse(QEvent::MouseButtonPress, {4, 5}, Qt::RightButton, Qt::RightButton, Qt::ControlModifier)); },
       "down 1 " + std::to_string(ssRight | ssCtrl) + " 4,5"},
      {"left double click",
       [&] { Send(widget, Mouse(QEvent::MouseButtonDblClick, {6, 7}, Qt::LeftButton, Qt::LeftButton)); },
       "dbl 0 " + std::to_string(ssLeft) + " 6,7"},
      {"middle release with Shift",
       [&] { Send(widget, Mouse(QEvent::MouseButtonRelease, {8, 9}, Qt::MiddleButton, Qt::NoButton, Qt::ShiftModifier)); },
       "up 2 " + std::to_string(ssShift) + " 8,9"},
      {"drag with Alt",
       [&] { Send(widget, Mouse(QEvent::MouseMove, {1, 2}, Qt::NoButton, Qt::LeftButton, Qt::AltModifier)); },
       "set cursor; move 0 " + std::to_string(ssAlt | ssLeft) + " 1,2"},
      {"resize", [&] { Send(widget, QResizeEvent(QSize(50, 20), QSize(40, 30))); }, "resize 50x20"},
      {"enter", [&] { Send(widget, QEvent(QEvent::Enter)); }, "enter"},
      {"leave", [&] { Send(widget, QEvent(QEvent::Leave)); }, "leave"},
      {"show", [&] { Send(widget, QShowEvent()); }, "shown"},
      {"hide", [&] { Send(widget, QHideEvent()); }, "hidden"},
      {"context menu",
       [&] { Send(widget, QContextMenuEvent(QContextMenuEvent::Mouse, QPoint(3, 4), QPoint(103, 204))); },
       "menu 103,204"},
  };
  for (const Case& c : cases) {
    // Drops what the resize above or the case before has logged.
    control.log.clear();
    c.send();
    std::string heard;
    // Joining with "; " checks the number and order of the dispatches too, as in "set cursor; move
    // ...".
    for (const std::string& line : control.log) heard += (heard.empty() ? "" : "; ") + line;
    EXPECT_EQ(heard, c.heard) << c.what;
  }
}

TEST(WidgetBridge, APaintKnowsTheAreaAskedForOnlyWhileItRuns) {
  QvWidget<QWidget> widget;
  FakeControl control(&widget);
  widget.Attach(&control);
  widget.resize(40, 30);
  widget.show();
  // Lets the paints caused by showing the window run first, so that the log holds only the repaint
  // asked for below.
  QApplication::processEvents();
  control.log.clear();
  widget.repaint(QRect(2, 3, 10, 5));
  ASSERT_FALSE(control.log.empty());
  // Right and bottom are exclusive: 2 + 10 = 12 and 3 + 5 = 8. A single rectangle leaves the list
  // of parts empty, so no " | " follows.
  EXPECT_EQ(control.log.back(), "paint 2,3-12,8");
  const TRect after = CurrentPaintArea();
  EXPECT_TRUE(after.Left == 0 && after.Top == 0 && after.Right == 0 && after.Bottom == 0);
}

// Two places far apart come as their bounds and the two rectangles, so that a paint can leave
// out what lies between them.
TEST(WidgetBridge, APaintOfPlacesFarApartKnowsEachOfThem) {
  QvWidget<QWidget> widget;
  FakeControl control(&widget);
  widget.Attach(&control);
  widget.resize(100, 80);
  widget.show();
  QApplication::processEvents();
  control.log.clear();
  // The bounds span both rectangles: left 2, top 3, right 60 + 20 = 80, bottom 50 + 10 = 60.
  widget.repaint(QRegion(QRect(2, 3, 10, 5)) + QRegion(QRect(60, 50, 20, 10)));
  ASSERT_FALSE(control.log.empty());
  EXPECT_EQ(control.log.back(), "paint 2,3-80,60 | 2,3-12,8 | 60,50-80,60");
  EXPECT_TRUE(CurrentPaintParts().empty());
}

TEST(WidgetBridge, AClientAreaPassesNoGeometry) {
  QvWidget<QWidget> widget;
  FakeControl control(&widget);
  widget.Attach(&control);
  // In this role the widget keeps its resize to itself but still passes mouse events, so the press
  // must be the only line in the log.
  widget.clientRole = true;
  Send(widget, QResizeEvent(QSize(50, 20), QSize(40, 30)));
  Send(widget, Mouse(QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton, Qt::LeftButton));
  EXPECT_EQ(control.log, std::vector<std::string>{"down 0 " + std::to_string(ssLeft) + " 1,1"});
}

// A widget may outlive its control (deferred deletion, a form's client area, queued paints):
// once the control's destruction has begun, nothing reaches it and the widget acts alone.
TEST(WidgetBridge, AWidgetWhoseControlIsGoingCallsNothing) {
  QWidget parent;
  auto* widget = new QvWidget<QWidget>(&parent);
  QWidget* child = new QWidget(widget);
  FakeControl control(widget);
  widget->Attach(&control);
  parent.resize(40, 30);
  widget->resize(40, 30);
  parent.show();
  // The child carries no control of its own; the search climbs to the nearest parent widget that
  // does.
  EXPECT_EQ(BridgedControlOfWidget(child), &control);

  *control.alive = false;
  control.log.clear();
  // The control object is still there, so only the token can make these lookups give null.
  EXPECT_EQ(widget->Control(), nullptr);
  EXPECT_EQ(BridgedControlOfWidget(child), nullptr);
  Send(*widget, Mouse(QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton, Qt::LeftButton));
  Send(*widget, QResizeEvent(QSize(50, 20), QSize(40, 30)));
  Send(*widget, QEvent(QEvent::Enter));
  widget->repaint();
  // repaint paints at once, while update only queues a paint; processEvents runs that one, so both
  // ways are covered.
  widget->update();
  QApplication::processEvents();
  EXPECT_TRUE(control.log.empty());

  // Disposing detaches the widget and hides it (deleted at once outside a dispatch).
  QPointer<QWidget> watch(widget);
  DisposeWidget(widget);
  EXPECT_TRUE(watch.isNull());
}

// A control freed from inside its own mouse handler: the widget is only hidden then, and deleted
// once the event's dispatch has ended, so Qt never returns into a deleted widget.
TEST(WidgetBridge, AWidgetDisposedDuringItsOwnEventGoesAfterIt) {
  // Without a parent, nothing but DisposeWidget deletes this widget.
  auto* widget = new QvWidget<QWidget>();
  auto control = std::make_unique<FakeControl>(widget);
  widget->Attach(control.get());
  widget->resize(40, 30);
  widget->show();
  QPointer<QWidget> watch(widget);
  bool existedAfterDispose = false;
  // The order is that of a control being destroyed: the token goes false first, then the widget is
  // disposed of, all inside the widget's own mouse event.
  control->onDown = [&] {
    *control->alive = false;
    DisposeWidget(widget);
    existedAfterDispose = !watch.isNull() && !watch->isVisible();
  };
  Send(*widget, Mouse(QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton, Qt::LeftButton));
  EXPECT_TRUE(existedAfterDispose);
  // The count of running dispatches must be back at 0 although the control went away in the middle
  // of one.
  EXPECT_EQ(ControlDispatchDepth(), 0);
  // The control is freed while its widget still waits for deletion, so the widget's end must not
  // touch it.
  control.reset();
  // Deferred deletions are sent by name here, because processEvents alone does not carry them out
  // when no event loop is running.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull());
}
