// The drop-down's pop-up: where it opens, how it closes (value kept or restored), the guard
// against reopening right after a deactivation, windows the pop-up owns, the remembered size and
// the header and footer bars with their buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/gui/popup_window.h"
#include "tests/support/ui_rig.h"

#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include "ui/dropdown/dropdown.h"
#include "platform/gui/extctrls.h"
#include "ui/dropdown/dropdown_bars.h"
#include "ui/dropdown/dropdown_button.h"
#include "ui/dropdown/dropdown_form.h"

namespace {

TMonitor Monitor(int Index, TRect Bounds, TRect Work) {
  TMonitor m{Index, Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height(), Index == 0, Work};
  return m;
}

// A drop-down of class T, 150 x 21 at (10, 10) on a shown form, its pop-up without header and
// footer; the monitors a test injects are forgotten after it.
template <class T>
struct DropDownStage : ::testing::Test {
  TForm form{nullptr};
  T* d = nullptr;
  void SetUp() override {
    form.SetBounds(100, 100, 400, 200);
    d = new T(&form);
    d->SetParent(&form);
    d->SetBounds(10, 10, 150, 21);
    d->DropDownHeader().SetVisible(false);
    d->DropDownFooter().SetVisible(false);
    form.Show();
    Pump();
  }
  void TearDown() override { Screen->SetMonitorsForTesting({}); }
  static void Pump() {
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  }
  TPoint Anchor() const { return form.ClientToScreen({d->Left(), d->Top()}); }
  TDropDownForm* Popup() const { return d->DropDownForm(); }
};

// The plain drop-down with a pop-up 100 pixels high.
struct PopupFixture : DropDownStage<TQvCustomDropDown> {
  void SetUp() override {
    DropDownStage::SetUp();
    d->SetDropDownHeight(100);
  }
};

}  // namespace

TEST_F(PopupFixture, PlacementBelowAboveAndInsideTheWorkArea) {
  const struct {
    const char* name;
    std::vector<TMonitor> monitors;
    TDropPosition position;
    int dropWidth;
    // Expected left and top, as offsets from the anchor unless absolute.
    int dx, dy;
    bool absoluteLeft;
  } cases[] = {
      {"below", {Monitor(0, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040))}, dpDown, 200, 0, 20, false},
      {"above when asked", {Monitor(0, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040))}, dpUp, 200, 0, -100, false},
      // The screen ends 50 pixels below the edit: dpAuto opens above.
      {"auto near the bottom", {Monitor(0, Rect(0, 0, 1920, 0), Rect(0, 0, 1920, 0))}, dpAuto, 200, 0, -100, false},
      {"auto with room", {Monitor(0, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040))}, dpAuto, 200, 0, 20, false},
      // Wider than the room to the right: it ends at the work area's right edge.
      {"right edge", {Monitor(0, Rect(0, 0, 400, 1080), Rect(0, 0, 390, 1040))}, dpDown, 300, 390 - 300, 20, true},
      // A work area starting left of 0 is not clamped.
      {"work area left of 0", {Monitor(0, Rect(-2000, 0, 2100, 1080), Rect(-2000, 0, 2100, 1040))}, dpDown, 300, 0,
       20, false},
  };
  for (const auto& c : cases) {
    std::vector<TMonitor> monitors = c.monitors;
    if (std::string(c.name) == "auto near the bottom") {
      monitors[0].Height = Anchor().Y + 50;
      monitors[0].WorkareaRect.Bottom = Anchor().Y + 50;
    }
    Screen->SetMonitorsForTesting(monitors);
    d->DropPosition = c.position;
    d->SetDropDownWidth(c.dropWidth);
    d->DoDropDown();
    ASSERT_TRUE(d->DroppedDown()) << c.name;
    const TPoint a = Anchor();
    EXPECT_EQ(Popup()->Left(), c.absoluteLeft ? c.dx : a.X + c.dx) << c.name;
    EXPECT_EQ(Popup()->Top(), a.Y + c.dy) << c.name;
    EXPECT_EQ(Popup()->Width(), c.dropWidth) << c.name;
    d->CloseDropDown(false);
    EXPECT_FALSE(d->DroppedDown()) << c.name;
  }
}

TEST_F(PopupFixture, EachClosePathKeepsOrRestoresTheValue) {
  const struct {
    const char* name;
    std::function<void(PopupFixture&)> close;
    bool restored;
  } cases[] = {
      {"Esc", [](PopupFixture& f) { f.d->Perform(WM_KEYDOWN, VK_ESCAPE, 0); }, true},
      {"Enter", [](PopupFixture& f) { f.d->Perform(WM_KEYDOWN, VK_RETURN, 0); }, false},
      {"F4", [](PopupFixture& f) { f.d->Perform(WM_KEYDOWN, VK_F4, 0); }, false},
      {"Alt+Up", [](PopupFixture& f) { SendKey(f.d, VK_UP, ssAlt); }, false},
      {"Esc in the pop-up", [](PopupFixture& f) {
         std::uint16_t key = VK_ESCAPE;
         f.d->PopupKeyDown(key, 0);
       }, true},
      {"deactivation", [](PopupFixture& f) { f.Popup()->Deactivated(&f.form); }, true},
      {"deactivation keeping the value", [](PopupFixture& f) {
         f.Popup()->CancelOnDeactivate = false;
         f.Popup()->Deactivated(nullptr);
         f.Popup()->CancelOnDeactivate = true;
       }, false},
      {"CloseDropDown with cancel", [](PopupFixture& f) { f.d->CloseDropDown(true); }, true},
  };
  for (const auto& c : cases) {
    d->SetText("before");
    d->SetFocus();
    d->DoDropDown();
    ASSERT_TRUE(d->DroppedDown()) << c.name;
    d->SetPlainText("typed");
    c.close(*this);
    Pump();
    EXPECT_FALSE(d->DroppedDown()) << c.name;
    EXPECT_FALSE(Popup()->Visible()) << c.name;
    EXPECT_EQ(d->GetText(), c.restored ? "before" : "typed") << c.name;
    d->CloseDropDown(false);  // lets the pop-up open at once again
  }
}

// An OnKeyDown that clears Enter, Esc or F4 keeps the pop-up as it is, in an editable and in a
// non-editable edit; a handler that lets the key stand leaves it to work the pop-up.
TEST_F(PopupFixture, AKeyHandlerThatClearsEnterEscOrF4KeepsThePopup) {
  const struct {
    const char* name;
    std::uint16_t key;
    bool open;
    bool openAfter;  // without the handler clearing the key
  } cases[] = {
      {"Enter", VK_RETURN, true, false},
      {"Esc", VK_ESCAPE, true, false},
      {"F4 while open", VK_F4, true, false},
      {"F4 while closed", VK_F4, false, true},
  };
  for (bool editable : {true, false}) {
    d->SetEditorEnabled(editable);
    for (const auto& c : cases) {
      for (bool clear : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + (editable ? ", editable" : ", not editable") + (clear ? ", cleared" : ""));
        int seen = 0;
        d->OnKeyDown = [&](TObject*, std::uint16_t& Key, TShiftState) {
          if (Key == c.key) ++seen;
          if (clear) Key = 0;
        };
        d->SetText("before");
        d->SetFocus();
        if (c.open) d->DoDropDown();
        ASSERT_EQ(d->DroppedDown(), c.open);
        d->SetPlainText("typed");
        d->Perform(WM_KEYDOWN, c.key, 0);
        Pump();
        EXPECT_EQ(seen, 1) << "the handler saw the key";
        EXPECT_EQ(d->DroppedDown(), clear ? c.open : c.openAfter);
        EXPECT_EQ(d->GetText(), !clear && c.key == VK_ESCAPE ? "before" : "typed");
        d->OnKeyDown = nullptr;
        d->CloseDropDown(false);
      }
    }
  }
}

TEST_F(PopupFixture, AltDownOpensAndOnDropDownMayRefuse) {
  d->SetText("v1");
  d->SetFocus();
  Pump();
  SendKey(d, VK_DOWN, ssAlt);
  EXPECT_TRUE(d->DroppedDown());
  d->CloseDropDown(false);
  int asked = 0;
  d->OnDropDown = [&](TObject*, bool& Accept) {
    ++asked;
    Accept = false;
  };
  d->SetPlainText("v2");
  d->DoDropDown();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(d->DroppedDown());
  EXPECT_FALSE(Popup()->Visible());
  EXPECT_EQ(d->DropText(), "v2");
}

TEST_F(PopupFixture, ButtonReopensOnlyAQuarterSecondAfterADeactivation) {
  ManualClock clock;
  clock.Advance(1000);
  d->ButtonClick();
  ASSERT_TRUE(d->DroppedDown());
  d->ButtonClick();  // while shown: nothing
  EXPECT_TRUE(d->DroppedDown());
  // The click on the button itself deactivated the pop-up.
  Popup()->Deactivated(&form);
  EXPECT_FALSE(d->DroppedDown());
  d->ButtonClick();
  EXPECT_FALSE(d->DroppedDown());
  clock.Advance(200);
  d->ButtonClick();
  EXPECT_FALSE(d->DroppedDown());
  clock.Advance(60);
  d->ButtonClick();
  EXPECT_TRUE(d->DroppedDown());
  d->CloseDropDown(false);
}

TEST_F(PopupFixture, AWindowThePopupOwnsKeepsItOpenAndItOpensAgainAfterClosing) {
  TForm dialog(nullptr);
  dialog.SetBounds(0, 0, 100, 100);
  d->DoDropDown();
  SetWindowOwner(&dialog, Popup());
  Popup()->Deactivated(&dialog);
  EXPECT_TRUE(d->DroppedDown());
  EXPECT_TRUE(Popup()->Deactivating);
  // Closed by its own key: the deactivation that was under way is over.
  d->Perform(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_FALSE(d->DroppedDown());
  EXPECT_FALSE(Popup()->Deactivating);
  d->DoDropDown();
  EXPECT_TRUE(d->DroppedDown());
  // Keep-open: nothing happens and the time is not taken.
  Popup()->KeepOpen = true;
  const std::uint32_t before = Popup()->DeactivationTime;
  Popup()->Deactivated(&form);
  EXPECT_TRUE(d->DroppedDown());
  EXPECT_EQ(Popup()->DeactivationTime, before);
  Popup()->KeepOpen = false;
  d->CloseDropDown(false);
  SetWindowOwner(&dialog, nullptr);
}

TEST_F(PopupFixture, TheUsersSizeIsRememberedUntilTheWidthChanges) {
  d->SetDropDownWidth(200);
  d->DoDropDown();
  Popup()->SetBounds(Popup()->Left(), Popup()->Top(), 320, 240);  // as the grip leaves it
  d->CloseDropDown(false);
  EXPECT_EQ(d->RememberedWidth(), 320);
  EXPECT_EQ(d->RememberedHeight(), 240);
  d->DoDropDown();
  EXPECT_EQ(Popup()->Width(), 320);
  EXPECT_EQ(Popup()->Height(), 240);
  d->CloseDropDown(false);
  d->SetDropDownWidth(250);
  d->DoDropDown();
  EXPECT_EQ(Popup()->Width(), 250);
  EXPECT_EQ(Popup()->Height(), 240);
  d->CloseDropDown(false);
}

// A hint shown while the pop-up is open (the edit's own, over the edit) does not stay behind when
// the pop-up closes.
TEST_F(PopupFixture, AShowingHintGoesWhenThePopupCloses) {
  d->SetHint("the value");
  d->SetShowHint(true);
  d->DoDropDown();
  ASSERT_TRUE(d->DroppedDown());
  QHelpEvent ask(QEvent::ToolTip, QPoint(5, 5), d->Widget()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(d->Widget(), &ask);
  ASSERT_TRUE(QToolTip::isVisible());
  d->CloseDropDown(false);
  EXPECT_FALSE(d->DroppedDown());
  EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(PopupFixture, BarsAreBuiltFromTheLooksAndTheirButtonsReportOrClose) {
  d->DropDownHeader().SetVisible(true);
  d->DropDownHeader().Height = 30;
  d->DropDownFooter().SetVisible(true);
  d->SetDropDownHeight(0);
  for (const char* caption : {"A", "B", "C"}) d->DropDownHeader().Buttons().Add()->SetCaption(caption);
  auto* ok = d->DropDownFooter().Buttons().Add();
  ok->SetCaption("OK");
  ok->SetModalResult(mrOk);
  auto* cancel = d->DropDownFooter().Buttons().Add();
  cancel->SetCaption("Cancel");
  cancel->SetModalResult(mrCancel);
  auto* retry = d->DropDownFooter().Buttons().Add();
  retry->SetCaption("Again");
  retry->SetModalResult(mrRetry);
  std::vector<std::string> events;
  d->OnDropDownHeaderButtonClick = [&](TObject*, int i) { events.push_back("header " + std::to_string(i)); };
  d->OnDropDownFooterButtonClick = [&](TObject*, int i) {
    events.push_back("footer " + std::to_string(i) + (d->DroppedDown() ? " open" : " closed"));
  };
  d->SetText("before");
  d->DoDropDown();
  // Header and footer inside a border of 1.
  EXPECT_EQ(Popup()->Height(), 2 + 30 + 22);
  TQvHeader* header = Popup()->HeaderBar();
  ASSERT_NE(header, nullptr);
  ASSERT_EQ(header->ButtonCount(), 3);
  // baRight: button 0 rightmost, the others leftwards, touching.
  const TRect area = header->GetButtonArea();
  EXPECT_EQ(header->Button(0)->Left() + header->Button(0)->Width(), area.Right);
  EXPECT_EQ(header->Button(1)->Left() + header->Button(1)->Width(), header->Button(0)->Left());
  EXPECT_EQ(header->Button(2)->Left() + header->Button(2)->Width(), header->Button(1)->Left());
  EXPECT_EQ(header->GetCaptionRect().Right, header->Button(2)->Left() - 2);
  EXPECT_THROW(header->Button(3), Exception);
  header->Button(1)->Click();
  TQvFooter* footer = Popup()->FooterBar();
  ASSERT_NE(footer, nullptr);
  ASSERT_EQ(footer->ButtonCount(), 3);
  footer->Button(2)->Click();  // Retry keeps the pop-up open
  EXPECT_TRUE(d->DroppedDown());
  d->SetPlainText("typed");
  footer->Button(1)->Click();  // Cancel closes first and restores
  EXPECT_FALSE(d->DroppedDown());
  EXPECT_EQ(d->GetText(), "before");
  d->DoDropDown();
  d->SetPlainText("typed");
  footer->Button(0)->Click();  // OK keeps the value
  EXPECT_EQ(d->GetText(), "typed");
  EXPECT_EQ(events, (std::vector<std::string>{"header 1", "footer 2 open", "footer 1 closed", "footer 0 closed"}));
}

TEST_F(PopupFixture, SizeGripNeedsASizeableDropDown) {
  d->DropDownFooter().SetVisible(true);
  d->DoDropDown();
  TQvFooter* footer = Popup()->FooterBar();
  ASSERT_NE(footer, nullptr);
  EXPECT_TRUE(footer->HasSizeGrip());
  EXPECT_EQ(footer->GetButtonArea().Right, footer->ClientWidth() - 2 - 12);
  d->CloseDropDown(false);
  d->DropDownSizeable = false;
  d->DoDropDown();
  EXPECT_FALSE(footer->HasSizeGrip());
  EXPECT_EQ(footer->GetButtonArea().Right, footer->ClientWidth() - 2);
  d->CloseDropDown(false);
}

TEST(DropDownLooks, AppearancesCopyOnlyTheirOwnKindAndButtonItemsNotifyAsTheySay) {
  THeaderAppearance header(nullptr);
  TFooterAppearance footer(nullptr);
  header.Caption = "Head";
  header.Height = 30;
  header.Buttons().Add()->SetCaption("x");
  THeaderAppearance copy(nullptr);
  copy.Assign(&header);
  EXPECT_EQ(copy.Caption, "Head");
  EXPECT_EQ(copy.Height, 30);
  EXPECT_EQ(copy.Buttons().Count(), 1);
  footer.Assign(&header);  // ignored
  EXPECT_EQ(footer.Caption, "");
  int changes = 0, buttonChanges = 0;
  footer.OnChange = [&](TObject*) { ++changes; };
  footer.OnButtonsChanged = [&](TObject*) { ++buttonChanges; };
  footer.SetCaption("same");
  footer.SetCaption("same");  // the footer's caption always reports
  EXPECT_EQ(changes, 2);
  footer.SetVisible(false);
  EXPECT_EQ(changes, 3);
  auto* item = footer.Buttons().Add();
  item->SetHeight(40);  // no notice
  EXPECT_EQ(buttonChanges, 0);
  item->SetWidth(40);
  EXPECT_EQ(buttonChanges, 1);
}

namespace {

class WheelCounting : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  int downs = 0, ups = 0;

protected:
  void WheelDown() override { ++downs; }
  void WheelUp() override { ++ups; }
};

void Wheel(QWidget* Target, int Delta) {
  QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(Target, &e);
}

}  // namespace

TEST(DropDownWheel, TurnsOverTheEditAndThePopupReachTheKind) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 100);
  auto* d = new WheelCounting(&form);
  d->SetParent(&form);
  form.Show();
  Wheel(d->Widget(), -120);
  EXPECT_EQ(d->downs, 1);
  d->DoDropDown();
  Wheel(d->DropDownForm()->Widget(), 120);
  EXPECT_EQ(d->ups, 1);
  d->CloseDropDown(false);
}

namespace {

void SendMouse(QWidget* W, QEvent::Type Type, Qt::MouseButton Button, QPoint At) {
  const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Button);
  QMouseEvent e(Type, At, W->mapToGlobal(At), Type == QEvent::MouseMove ? Qt::NoButton : Button, held, Qt::NoModifier);
  QApplication::sendEvent(W, &e);
}

// Records each size the pop-up reports and exposes the sizing step.
class SizeLoggingDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  std::vector<std::pair<int, int>> sizes;
  using TQvCustomDropDown::CreateDropDownForm;
  using TQvCustomDropDown::UpdateDropDownSize;

protected:
  void DropDownResized() override { sizes.emplace_back(DropDownForm()->Width(), DropDownForm()->Height()); }
};

using SizeFixture = DropDownStage<SizeLoggingDropDown>;

}  // namespace

// Hidden, made as small as it may be and shown again before it takes its place: only with both
// the shadow and the restart asked for.
TEST_F(SizeFixture, ShadowRestartShowsThePopupSmallFirst) {
  d->SetDropDownHeight(100);
  const struct {
    bool shadow, restart, smallFirst;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shadow << " " << c.restart);
    d->DropDownShadow = c.shadow;
    d->ShadowRestart = c.restart;
    d->sizes.clear();
    d->DoDropDown();
    ASSERT_TRUE(d->DroppedDown());
    EXPECT_EQ(d->DropDownForm()->Width(), 150);
    EXPECT_EQ(d->DropDownForm()->Height(), 100);
    bool small = false;
    std::string all;
    for (const auto& s : d->sizes) {
      small = small || (s.first <= 80 && s.second <= 50);
      all += std::to_string(s.first) + "x" + std::to_string(s.second) + " ";
    }
    EXPECT_EQ(small, c.smallFirst) << all;
    d->CloseDropDown(false);
    d->ForgetDropDownSize();
  }
}

// The automatic size counts the hosted control only while it is visible; each programmatic resize
// of the pop-up is reported once.
TEST_F(SizeFixture, TheAutomaticSizeCountsOnlyAVisibleControl) {
  d->CreateDropDownForm();
  auto* panel = new TPanel(&form);
  panel->SetBounds(0, 0, 300, 120);
  d->SetControl(panel);
  ASSERT_FALSE(panel->Visible());
  d->sizes.clear();
  d->UpdateDropDownSize();
  EXPECT_EQ(d->DropDownForm()->Width(), 150);
  EXPECT_EQ(d->DropDownForm()->Height(), 2);
  EXPECT_EQ(d->sizes.size(), 1u);
  panel->SetVisible(true);
  d->sizes.clear();
  d->UpdateDropDownSize();
  EXPECT_EQ(d->DropDownForm()->Width(), 300);
  EXPECT_EQ(d->DropDownForm()->Height(), 122);
  EXPECT_EQ(d->sizes, (std::vector<std::pair<int, int>>{{300, 122}}));
  d->SetControl(nullptr);
}

// The pop-up's own bottom-right 10 x 10 pixels resize it while its grip is on; elsewhere, or with
// the grip off, a press there does nothing.
TEST_F(SizeFixture, TheFormsOwnCornerResizesItWhileTheGripIsOn) {
  d->SetDropDownHeight(100);
  d->DoDropDown();
  TDropDownForm* popup = d->DropDownForm();
  ASSERT_TRUE(popup->Visible());
  QWidget* w = popup->Widget();
  const struct {
    bool grip;
    QPoint at;
    bool resized;
  } cases[] = {{true, QPoint(145, 95), true}, {false, QPoint(145, 95), false}, {true, QPoint(130, 80), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.grip << " " << c.at.x() << "," << c.at.y());
    popup->SetBounds(popup->Left(), popup->Top(), 150, 100);
    popup->Grip = c.grip;
    EXPECT_EQ(popup->HitTest({c.at.x(), c.at.y()}) == TDropDownForm::kSizingCorner, c.grip && c.at.x() > 140);
    QCursor::setPos(w->mapToGlobal(c.at));
    SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, c.at);
    QCursor::setPos(w->mapToGlobal(c.at + QPoint(40, 30)));
    SendMouse(w, QEvent::MouseMove, Qt::LeftButton, c.at + QPoint(40, 30));
    SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, c.at + QPoint(40, 30));
    Pump();
    EXPECT_EQ(popup->Width(), c.resized ? 190 : 150);
    EXPECT_EQ(popup->Height(), c.resized ? 130 : 100);
  }
  d->CloseDropDown(false);
}

// The drop-down button opens the pop-up when the left button is released over it, after the edit
// took the focus; the press alone or the right button does nothing.
TEST_F(SizeFixture, TheButtonOpensOnTheLeftButtonsRelease) {
  d->SetDropDownHeight(60);
  auto* other = new TEdit(&form);
  other->SetParent(&form);
  other->SetBounds(10, 100, 100, 21);
  QWidget* arrow = d->Button()->SpeedButton()->Widget();
  const QPoint mid(arrow->width() / 2, arrow->height() / 2);
  other->SetFocus();
  SendMouse(arrow, QEvent::MouseButtonPress, Qt::RightButton, mid);
  SendMouse(arrow, QEvent::MouseButtonRelease, Qt::RightButton, mid);
  EXPECT_FALSE(d->DroppedDown());
  SendMouse(arrow, QEvent::MouseButtonPress, Qt::LeftButton, mid);
  EXPECT_FALSE(d->DroppedDown());
  SendMouse(arrow, QEvent::MouseButtonRelease, Qt::LeftButton, mid);
  EXPECT_TRUE(d->DroppedDown());
  EXPECT_TRUE(d->Focused());
  d->CloseDropDown(false);
}
