// Keys and focus through the window procedure: the order of the focus messages between two
// controls, key messages and their consumption, Tab claimed through WM_GETDLGCODE, and the
// keypad's decimal key in the key data.
#include "platform/gui/controls.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"
#include "tests/support/ui_rig.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A focusable control that logs its key events, may consume keys and may claim Tab.
class KeyControl : public TCustomControl {
public:
  KeyControl(TComponent* Owner, std::vector<std::string>& Log, std::string Name)
      : TCustomControl(Owner), log_(Log), name_(std::move(Name)) {
    SetTabStop(true);
  }
  std::uint16_t consume = 0;
  char consumeChar = 0;
  LRESULT dialogCode = 0;
  LPARAM lastKeyData = 0;

protected:
  void WndProc(TMessage& M) override {
    if (M.Msg == WM_GETDLGCODE) {
      M.Result = dialogCode;
      return;
    }
    if (M.Msg == WM_KEYDOWN || M.Msg == WM_CHAR) lastKeyData = M.LParam;
    TCustomControl::WndProc(M);
  }
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override {
    log_.push_back(name_ + " KeyDown " + std::to_string(Key));
    if (Key == consume) Key = 0;
    TCustomControl::KeyDown(Key, Shift);
  }
  void KeyPress(char& Key) override {
    log_.push_back(name_ + " KeyPress " + std::to_string(static_cast<unsigned char>(Key)));
    if (Key == consumeChar) Key = 0;
  }
  void KeyUp(std::uint16_t& Key, TShiftState) override { log_.push_back(name_ + " KeyUp " + std::to_string(Key)); }

private:
  std::vector<std::string>& log_;
  std::string name_;
};

struct KeyFocusFixture : ::testing::Test {
  std::vector<std::string> events;
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  KeyControl* a = nullptr;
  KeyControl* b = nullptr;
  void SetUp() override {
    form->SetBounds(10, 10, 300, 200);
    a = new KeyControl(form.get(), events, "a");
    a->SetParent(form.get());
    a->SetBounds(10, 10, 100, 30);
    b = new KeyControl(form.get(), events, "b");
    b->SetParent(form.get());
    b->SetBounds(10, 60, 100, 30);
    form->Show();
    a->SetFocus();
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();
    events.clear();
  }
};

}  // namespace

TEST_F(KeyFocusFixture, FocusMoveSendsKillSetExitEnterInOrder) {
  MessageLog log;
  log.Only({WM_SETFOCUS, WM_KILLFOCUS, CM_ENTER, CM_EXIT});
  log.Watch(a, "a");
  log.Watch(b, "b");
  std::vector<std::string> handlers;
  a->OnExit = [&](TObject*) { handlers.push_back("a exit"); };
  b->OnEnter = [&](TObject*) { handlers.push_back("b enter"); };
  b->SetFocus();
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  EXPECT_EQ(log.Entries(), (std::vector<std::string>{"a:WM_KILLFOCUS", "b:WM_SETFOCUS", "a:CM_EXIT", "b:CM_ENTER"}));
  EXPECT_EQ(handlers, (std::vector<std::string>{"a exit", "b enter"}));
}

// Focus coming back to a control from its own child (an in-place editor) exits the child but
// does not enter the parent again; leaving the parent for a sibling still exits it.
TEST_F(KeyFocusFixture, FocusBackFromOwnChildSendsNoEnter) {
  auto* child = new KeyControl(form.get(), events, "c");
  child->SetParent(b);
  child->SetBounds(2, 2, 40, 20);
  child->SetFocus();
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  MessageLog log;
  log.Only({WM_SETFOCUS, WM_KILLFOCUS, CM_ENTER, CM_EXIT});
  log.Watch(a, "a");
  log.Watch(b, "b");
  log.Watch(child, "c");
  b->SetFocus();
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  a->SetFocus();
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  EXPECT_EQ(log.Entries(), (std::vector<std::string>{"c:WM_KILLFOCUS", "b:WM_SETFOCUS", "c:CM_EXIT", "b:WM_KILLFOCUS",
                                                     "a:WM_SETFOCUS", "b:CM_EXIT", "a:CM_ENTER"}));
}

// A container is left and entered with its children: focus moving from a control into its own
// child (an in-place editor) neither exits nor enters the control; leaving the child for a
// sibling of the control exits the child, then the control; coming into the child from outside
// enters the control first.
TEST_F(KeyFocusFixture, FocusIntoOwnChildAndOutOfItExitsAndEntersTheContainerOnce) {
  auto* child = new KeyControl(form.get(), events, "c");
  child->SetParent(b);
  child->SetBounds(2, 2, 40, 20);
  b->SetFocus();
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  MessageLog log;
  log.Only({CM_ENTER, CM_EXIT});
  log.Watch(a, "a");
  log.Watch(b, "b");
  log.Watch(child, "c");
  const auto step = [&](TWinControl* Target) {
    log.Clear();
    Target->SetFocus();
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();
    return log.Entries();
  };
  using Log = std::vector<std::string>;
  EXPECT_EQ(step(child), (Log{"c:CM_ENTER"}));
  EXPECT_EQ(step(a), (Log{"c:CM_EXIT", "b:CM_EXIT", "a:CM_ENTER"}));
  EXPECT_EQ(step(child), (Log{"a:CM_EXIT", "b:CM_ENTER", "c:CM_ENTER"}));
  EXPECT_EQ(step(b), (Log{"c:CM_EXIT"}));
  EXPECT_EQ(step(a), (Log{"b:CM_EXIT", "a:CM_ENTER"}));
}

// A child that frees its container while it is left: the container's exit is not sent to freed
// memory.
TEST_F(KeyFocusFixture, AContainerFreedByItsChildsExitGetsNoNotice) {
  auto* holder = new KeyControl(form.get(), events, "h");
  holder->SetParent(form.get());
  holder->SetBounds(150, 10, 100, 60);
  auto* child = new KeyControl(form.get(), events, "c");
  child->SetParent(holder);
  child->SetBounds(2, 2, 40, 20);
  child->SetFocus();
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  int holderExits = 0;
  holder->OnExit = [&](TObject*) { ++holderExits; };
  child->OnExit = [&](TObject*) {
    holder->OnExit = nullptr;
    delete holder;  // frees the child too
  };
  a->SetFocus();
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  EXPECT_EQ(holderExits, 0);
  EXPECT_TRUE(a->Focused());
}

TEST_F(KeyFocusFixture, KeyOrderAndConsumption) {
  SendKey(a, 'A');
  EXPECT_EQ(events, (std::vector<std::string>{"a KeyDown 65", "a KeyPress 97", "a KeyUp 65"}));
  events.clear();
  a->consume = 'B';  // a consumed key down sends no character
  SendKey(a, 'B');
  EXPECT_EQ(events, (std::vector<std::string>{"a KeyDown 66", "a KeyUp 66"}));
  events.clear();
  a->consumeChar = 'c';
  std::vector<std::string> handler;
  a->OnKeyPress = [&](TObject*, char&) { handler.push_back("press"); };
  SendKey(a, 'C');
  EXPECT_EQ(events, (std::vector<std::string>{"a KeyDown 67", "a KeyPress 99", "a KeyUp 67"}));
  EXPECT_TRUE(handler.empty());

  // Messages sent by the program take the same road.
  events.clear();
  EXPECT_EQ(a->Perform(WM_KEYDOWN, 'B'), 1);  // consumed
  EXPECT_EQ(a->Perform(WM_KEYDOWN, 'D'), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"a KeyDown 66", "a KeyDown 68"}));
}

TEST_F(KeyFocusFixture, TabMovesFocusUnlessClaimed) {
  SendKey(a, VK_TAB);
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  EXPECT_TRUE(b->Focused());
  EXPECT_TRUE(events.empty());  // the Tab never reached the controls

  a->SetFocus();
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  a->dialogCode = DLGC_WANTTAB | DLGC_WANTCHARS;
  events.clear();
  SendKey(a, VK_TAB);
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  EXPECT_TRUE(a->Focused());
  EXPECT_EQ(events, (std::vector<std::string>{"a KeyDown 9", "a KeyPress 9", "a KeyUp 9"}));
}

TEST_F(KeyFocusFixture, KeyDataMarksTheKeypadDecimal) {
  a->Perform(WM_KEYDOWN, VK_DECIMAL, KF_KEYPAD_DECIMAL);
  EXPECT_NE(a->lastKeyData & KF_KEYPAD_DECIMAL, 0);
  SendKey(a, 'A');
  EXPECT_EQ(a->lastKeyData & KF_KEYPAD_DECIMAL, 0);
}
