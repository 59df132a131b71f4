// The drop-down controls as the grid uses them before their pop-ups exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "tests/support/ui_rig.h"
#include "ui/dropdown/calculator_dropdown.h"
#include "ui/dropdown/colorpicker_dropdown.h"
#include "ui/dropdown/control_dropdown.h"
#include "ui/dropdown/datetime_picker.h"
#include "ui/dropdown/detail_dropdown.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/grid_dropdown.h"
#include "ui/dropdown/imagepicker_dropdown.h"
#include "ui/dropdown/memo_dropdown.h"
#include "ui/dropdown/multicolumn_dropdown.h"
#include "ui/dropdown/timepicker_dropdown.h"
#include "ui/dropdown/trackbar_dropdown.h"
#include "ui/grid/base_grid.h"
#include "ui/grid/look_settings.h"

// Band i of n is i/n of the way from the first colour to the second, so the last band stops one
// step short of it; the bands overlap by one pixel and cover the rectangle, no more.
TEST(DropDown, StepGradientBandsRunFromTheFirstColourTowardsTheSecond) {
  TBitmap bmp;
  bmp.SetSize(50, 40);
  bmp.Canvas().Brush().SetColor(clLime);
  bmp.Canvas().FillRect(Rect(0, 0, 50, 40));
  // 32 rows, the bottom one pixel in: bands of 7.75 rows at 0, 8, 16 and 23, each 9 rows high.
  DrawStepGradient(bmp.Canvas(), RGB(0, 0, 0), RGB(255, 0, 0), false, Rect(0, 0, 40, 32), 4);
  struct Probe {
    int y;
    TColor colour;
  };
  for (const Probe& p : {Probe{0, RGB(0, 0, 0)}, Probe{7, RGB(0, 0, 0)}, Probe{8, RGB(64, 0, 0)},
                         Probe{16, RGB(128, 0, 0)}, Probe{22, RGB(128, 0, 0)}, Probe{23, RGB(191, 0, 0)},
                         Probe{31, RGB(191, 0, 0)}, Probe{32, clLime}})
    EXPECT_EQ(bmp.Canvas().Pixel(5, p.y), p.colour) << p.y;
  EXPECT_EQ(bmp.Canvas().Pixel(40, 5), clLime) << "nothing right of the rectangle";
  DrawStepGradient(bmp.Canvas(), clWhite, clBlack, true, Rect(0, 0, 40, 32), 0);  // one band
  EXPECT_EQ(bmp.Canvas().Pixel(39, 31), clWhite);
  EXPECT_EQ(bmp.Canvas().Pixel(0, 0), clWhite);
  // Equal colours: one colour throughout.
  DrawStepGradient(bmp.Canvas(), 0x336699, 0x336699, true, Rect(0, 0, 40, 32), 80);
  for (int x : {0, 13, 39}) EXPECT_EQ(bmp.Canvas().Pixel(x, 10), TColor(0x336699)) << x;
}

TEST(DropDown, AltArrowsOpenAndCloseAndCancelRestoresTheText) {
  TForm form(nullptr);
  auto* d = new TQvCustomDropDown(&form);
  d->SetParent(&form);
  d->SetText("before");
  form.Show();
  d->SetFocus();
  SendKey(d, VK_DOWN, ssAlt);
  EXPECT_TRUE(d->DroppedDown());
  d->SetPlainText("typed");  // as the user changes it (SetText would set the value to come back)
  d->CloseDropDown(true);
  EXPECT_FALSE(d->DroppedDown());
  EXPECT_EQ(d->GetText(), "before");
  SendKey(d, VK_UP, ssAlt);
  SendKey(d, VK_UP, ssAlt);
  EXPECT_FALSE(d->DroppedDown());
}

TEST(DropDown, WithoutTheEditPartADoubleClickIsTwoPresses) {
  TForm form(nullptr);
  auto* d = new TQvCustomDropDown(&form);
  d->SetParent(&form);
  form.Show();
  int doubles = 0;
  std::vector<bool> pressDoubled;
  d->OnDblClick = [&](TObject*) { ++doubles; };
  d->OnMouseDown = [&](TObject*, TMouseButton, TShiftState Shift, int, int) {
    pressDoubled.push_back((Shift & ssDouble) != 0);
  };
  SendDblClick(d);
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(pressDoubled, (std::vector<bool>{false, true}));
  d->SetEditorEnabled(false);
  EXPECT_FALSE(d->DoubleClicks());
  pressDoubled.clear();
  SendDblClick(d);
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(pressDoubled, (std::vector<bool>{false, false}));
  d->SetEditorEnabled(true);
  SendDblClick(d);
  EXPECT_EQ(doubles, 2);
}

TEST(DropDown, ComponentStyleAndColourSet) {
  TQvCustomDropDown d(nullptr);
  struct Case {
    DERIRerur style;
    TColor color, text;
  } cases[] = {
      {tsOffice2019White, RGB(0xFF, 0xFF, 0xFF), RGB(0x48, 0x46, 0x44)},
      {tsOffice2019Gray, RGB(0xBE, 0xBB, 0xB8), RGB(0x25, 0x24, 0x23)},
      {tsOffice2019Black, RGB(0x44, 0x44, 0x44), RGB(0xFF, 0xFF, 0xFF)},
      {tsWindows10, clWindow, clWindowText},
  };
  for (const Case& c : cases) {
    d.SetComponentStyle(c.style);
    EXPECT_EQ(d.Color(), c.color) << c.style;
    EXPECT_EQ(d.Font().Color(), c.text) << c.style;
  }
  d.SetColor(clRed);
  d.SetComponentStyle(tsCustom);  // stored, nothing else
  EXPECT_EQ(d.UIStyle(), tsCustom);
  EXPECT_EQ(d.Color(), clRed);
  TMetroColors colors{};
  for (int i = 0; i < 15; ++i) colors[static_cast<std::size_t>(i)] = static_cast<TColor>(i + 1);
  d.SetComponentColors(colors);
  EXPECT_EQ(d.ButtonColor, 1);
  EXPECT_EQ(d.ButtonColorHot, 10);
  EXPECT_EQ(d.ButtonColorDown, 7);
  EXPECT_EQ(d.BorderColor, 2);
}

TEST(DropDown, DetailPickerIndexSelectsTheCaption) {
  TQvDetailDropDown d(nullptr);
  d.Items().Add()->Caption = "one";
  d.Items().Add()->Caption = "two";
  int selects = 0;
  d.OnSelect = [&](TObject*) { ++selects; };
  d.SetItemIndex(1);
  EXPECT_EQ(d.Text(), "two");
  EXPECT_EQ(d.IndexOfCaption("one"), 0);
  d.SetItemIndex(5);  // out of range: nothing
  EXPECT_EQ(d.ItemIndex(), 1);
  d.SetItemIndex(-1);
  EXPECT_EQ(d.Text(), "");
  EXPECT_EQ(selects, 1);
}

TEST(DropDown, DatePartKeepsTheTimeOfDay) {
  TQvDateTimePicker p(nullptr);
  p.SetDateTime(45000.75);
  p.SetDate(45010.2);
  EXPECT_DOUBLE_EQ(p.DateTime(), 45010.75);
}

TEST(DropDown, GridControlLookHoldsTheRegisteredLooks) {
  RegisterDropDownAppearancesWithGrid();
  TForm form(nullptr);
  auto* grid = new TBaseGrid(&form);
  TControlLook look(grid);
  ASSERT_NE(look.DropDownHeader(), nullptr);
  THeaderAppearance wanted(nullptr);
  wanted.Caption = "Pick";
  look.SetDropDownHeader(&wanted);
  EXPECT_EQ(static_cast<THeaderAppearance*>(look.DropDownHeader())->Caption, "Pick");
  EXPECT_EQ(static_cast<THeaderAppearance*>(look.DropDownHeader())->Owner(), grid);
  RegisterDropDownAppearances(nullptr, nullptr);
}

namespace {

// Records the message steps a drop-down editor of the grid overrides, then runs the base step.
class RecordingDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  std::vector<std::string> log;

protected:
  void CMWantSpecialKey(TMessage& Message) override {
    log.push_back("want " + std::to_string(Message.WParam));
    TQvCustomDropDown::CMWantSpecialKey(Message);
  }
  void WMSetFocus(TMessage& Message) override {
    log.push_back("setfocus");
    TQvCustomDropDown::WMSetFocus(Message);
  }
};

}  // namespace

TEST(DropDown, SpecialKeyAndFocusStepsReachTheOverrides) {
  TForm form(nullptr);
  auto* d = new RecordingDropDown(&form);
  d->SetParent(&form);
  form.Show();
  d->DispatchFocusIn();  // as the window system reports the focus coming in
  EXPECT_NE(std::find(d->log.begin(), d->log.end(), "setfocus"), d->log.end());

  // Esc is the control's own only while the pop-up is open; Tab stays the form's.
  const struct {
    bool dropped;
    std::uint16_t key;
    bool claimed;
  } cases[] = {{false, VK_ESCAPE, false}, {true, VK_ESCAPE, true}, {true, VK_TAB, false}, {false, VK_TAB, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dropped << " " << c.key);
    if (c.dropped) d->DoDropDown();
    else d->CloseDropDown(false);
    d->log.clear();
    EXPECT_EQ(d->WantsSpecialKey(c.key), c.claimed);
    ASSERT_FALSE(d->log.empty());
    EXPECT_EQ(d->log.front(), "want " + std::to_string(c.key));
  }
}
