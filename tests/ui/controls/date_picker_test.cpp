// The grid's date-time picker: its fixed version, the Metro look drawn over the platform's
// picture (borders and the drop-down button), a time picker keeping its arrows, and the plain
// look untouched.
#include "ui/controls/date_picker.h"

#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "tests/support/pump.h"
#include "tests/support/ui_rig.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The form is constructed as owner of the controls, so the raw pointers are never deleted here.
// SetUp parks the focus on the edit, so the picker starts unfocused and the first border checks
// meet BorderColor rather than FocusBorderColor.
struct QsgPickerFixture : ::testing::Test {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TPanel* panel = nullptr;
  TQsgDateTimePicker* picker = nullptr;
  TEdit* other = nullptr;
  void SetUp() override {
    form->SetBounds(10, 10, 300, 200);
    panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetAlign(alClient);
    other = new TEdit(form.get());
    other->SetParent(panel);
    other->SetBounds(10, 100, 80, 24);
    picker = new TQsgDateTimePicker(form.get());
    picker->SetParent(panel);
    picker->SetBounds(10, 10, 150, 24);
    form->Show();
    other->SetFocus();
    PumpUntil([&] { return other->Focused(); }, 2000);
  }
  // Pending messages are handled before the picture is taken, so a repaint asked for by the
  // preceding setter is already in it.
  TColor Shown(int X, int Y) {
    Application->ProcessMessages();
    return ControlPicture(picker).Pixel(X, Y);
  }
};

}  // namespace

TEST_F(QsgPickerFixture, VersionIsFixed) {
  EXPECT_EQ(picker->Version(), "1.0.0.0");
  // The setter accepts a value but leaves the version alone.
  picker->SetVersion("2.0");
  EXPECT_EQ(picker->Version(), "1.0.0.0");
}

TEST_F(QsgPickerFixture, MetroLookDrawsBordersAndItsButton) {
  picker->SetBorderColor(clRed);
  EXPECT_NE(Shown(0, 12), clRed) << "without the Metro look the platform's picture stays";
  picker->SetMetroLook(true);
  EXPECT_EQ(Shown(0, 12), clRed);
  // On a picker 150 by 24, column 0 is the left border and row 23 the bottom one.
  EXPECT_EQ(Shown(75, 23), clRed);
  picker->FocusBorderColor = clLime;
  picker->SetFocus();
  PumpUntil([&] { return picker->Focused(); }, 2000);
  picker->Redraw();
  EXPECT_EQ(Shown(0, 12), clLime);

  picker->ButtonColor = RGB(0, 0, 200);
  picker->ButtonColorHot = RGB(0, 200, 0);
  picker->Redraw();
  // Middle of the button column at the right edge: a ButtonWidth of 20 would give 150 - 10 = 140.
  const int x = 150 - picker->ButtonWidth / 2;
  EXPECT_EQ(Shown(x, 6), RGB(0, 0, 200));
  picker->DispatchMouseMove(0, x, 12);
  EXPECT_TRUE(picker->ButtonHot());
  EXPECT_EQ(Shown(x, 6), RGB(0, 200, 0));
  // Still inside the picker but left of the button, so the hot state depends on the button's area
  // and not on the whole control.
  picker->DispatchMouseMove(0, 20, 12);
  EXPECT_FALSE(picker->ButtonHot());
}

TEST_F(QsgPickerFixture, TimePickerKeepsItsArrows) {
  picker->SetKind(dtkTime);
  picker->SetMetroLook(true);
  picker->SetBorderColor(clRed);
  picker->ButtonColor = RGB(0, 0, 200);
  picker->Redraw();
  const int x = 150 - picker->ButtonWidth / 2;
  EXPECT_NE(Shown(x, 6), RGB(0, 0, 200)) << "no drop-down button over a time picker";
  EXPECT_EQ(Shown(0, 12), clRed) << "but the borders change";
}
