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

#include <QHelpEvent>
#include <QToolTip>
#include <QWheelEvent>
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/dropdown_bars.h"
#include "ui/dropdown/dropdown_form.h"

namespace {

TMonitor Monitor(int Index, TRect Bounds, TRect Work) {
  TMonitor m{Index, Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height(), Index == 0, Work};
  return m;
}

struct PopupFixture : ::testing::Test {
  TForm form{nullptr};
  TQvCustomDropDown* d = nullptr;
  void SetUp() override {
    form.SetBounds(100, 100, 400, 200);
    d = new TQvCustomDropDown(&form);
    d->SetParent(&form);
    d->SetBounds(10, 10, 150, 21);
    d->DropDownHeader().SetVisible(false);
    d->DropDownFooter().SetVisible(false);
    d->SetDropDownHeight(100);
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
