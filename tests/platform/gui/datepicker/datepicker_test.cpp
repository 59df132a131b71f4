// The date-time picker on a form: key sequences through the window system (field moves, steps,
// typed digits) under MinDate and MaxDate, the check box, the calendar drop-down with the order
// of the notices its parent and its events see, values set by the program, and the translation
// of picker and regional formats.
#include "platform/gui/datepicker/datepicker.h"

#include "platform/base/date_values.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"
#include "tests/support/pump.h"
#include "tests/support/ui_rig.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct PickerFixture : ::testing::Test {
  ScopedLocale german{GermanLocale()};
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TDateTimePicker* picker = nullptr;
  std::vector<std::string> log;
  TWndMethod formProc;
  void SetUp() override {
    form->SetBounds(10, 10, 300, 200);
    formProc = form->WindowProc;
    form->WindowProc = [this](TMessage& M) {
      if (M.Msg == WM_NOTIFY) {
        const auto* n = reinterpret_cast<const TNMDateTimeChange*>(M.LParam);
        std::string entry = "parent " + std::to_string(n->hdr.code);
        if (n->hdr.code == DTN_DATETIMECHANGE) entry += n->Flags == GDT_NONE ? " none" : " valid";
        log.push_back(entry);
      }
      formProc(M);
    };
    picker = new TDateTimePicker(form.get());
    picker->SetParent(form.get());
    picker->SetBounds(10, 10, 160, 24);
    picker->OnChange = [this](TObject*) { log.push_back("OnChange"); };
    picker->OnDropDown = [this](TObject*) { log.push_back("OnDropDown"); };
    picker->OnCloseUp = [this](TObject*) { log.push_back("OnCloseUp"); };
    picker->SetFormat("dd.MM.yyyy");
    picker->SetDateTime(EncodeDate(2024, 1, 31) + EncodeTime(10, 30, 0, 0));
    form->Show();
    picker->SetFocus();
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();
    // The day field.
    for (int i = 0; i < 3; ++i) SendKey(picker, VK_LEFT);
    log.clear();
  }
  void TearDown() override { form->WindowProc = formProc; }
  void Keys(std::initializer_list<std::uint16_t> keys) {
    for (auto k : keys) SendKey(picker, k);
  }
  std::string Shown() const { return picker->Text(); }
};

const std::string kChange = "parent -759 valid";

TEST_F(PickerFixture, FieldMovesStepsAndDigits) {
  Keys({VK_DOWN});
  EXPECT_EQ(Shown(), "30.01.2024");
  Keys({VK_RIGHT, VK_UP});
  EXPECT_EQ(Shown(), "29.02.2024");  // 30 February does not exist
  Keys({VK_RIGHT, VK_DOWN});
  EXPECT_EQ(Shown(), "28.02.2023");
  Keys({VK_LEFT, VK_LEFT, '1', '5'});
  EXPECT_EQ(Shown(), "15.02.2023");
  // The time of day stays.
  EXPECT_DOUBLE_EQ(picker->Time(), EncodeTime(10, 30, 0, 0));
  // Every change reports to the parent first, then to the picker's own event.
  ASSERT_GE(log.size(), 8u);
  for (std::size_t i = 0; i < log.size(); i += 2) {
    EXPECT_EQ(log[i], kChange);
    EXPECT_EQ(log[i + 1], "OnChange");
  }
}

TEST_F(PickerFixture, DigitsStayInTheirField) {
  // A completed field stays current: only Right moves on, as the platform's picker does.
  Keys({'1', '5'});
  EXPECT_EQ(Shown(), "15.01.2024");
  Keys({'0', '3'});
  EXPECT_EQ(Shown(), "03.01.2024");
  Keys({VK_RIGHT, '1', '2', VK_RIGHT, '2', '0', '2', '5'});
  EXPECT_EQ(Shown(), "03.12.2025");
}

TEST_F(PickerFixture, BoundsRefuseValuesOutside) {
  picker->SetMaxDate(EncodeDate(2024, 2, 10));
  picker->SetMinDate(EncodeDate(2024, 1, 20));
  Keys({VK_RIGHT, VK_UP});  // 29.02 would lie after the maximum
  EXPECT_LE(picker->Date(), EncodeDate(2024, 2, 10));
  Keys({VK_LEFT});
  for (int i = 0; i < 20; ++i) Keys({VK_DOWN});
  EXPECT_GE(picker->Date(), EncodeDate(2024, 1, 20));
  EXPECT_THROW(picker->SetDateTime(EncodeDate(2024, 2, 11)), EDateTimeError);
  EXPECT_THROW(picker->SetDate(EncodeDate(2024, 1, 19)), EDateTimeError);
  EXPECT_THROW(picker->SetMinDate(EncodeDate(2024, 3, 1)), EDateTimeError);
  // A bound that excludes the value moves it.
  picker->SetDateTime(EncodeDate(2024, 2, 5));
  picker->SetMaxDate(EncodeDate(2024, 2, 1));
  EXPECT_EQ(Shown(), "01.02.2024");
  // The program setting a value reports nothing.
  log.clear();
  picker->SetDateTime(EncodeDate(2024, 1, 25));
  picker->SetDate(EncodeDate(2024, 1, 26));
  EXPECT_TRUE(log.empty());
}

TEST_F(PickerFixture, CheckBoxSaysWhetherThereIsAValue) {
  picker->SetShowCheckbox(true);
  picker->SetChecked(false);
  const std::string before = Shown();
  Keys({VK_UP, '7'});
  EXPECT_EQ(Shown(), before);
  EXPECT_TRUE(log.empty());
  Keys({VK_SPACE});
  EXPECT_TRUE(picker->Checked());
  Keys({VK_UP});
  EXPECT_EQ(Shown(), "01.01.2024");  // a field wraps within its range
  Keys({VK_SPACE});
  EXPECT_FALSE(picker->Checked());
  const std::vector<std::string> expected = {kChange, "OnChange", kChange, "OnChange", "parent -759 none", "OnChange"};
  EXPECT_EQ(log, expected);
}

TEST_F(PickerFixture, CalendarDropsDownAndReportsInOrder) {
  Keys({VK_F4});
  ASSERT_TRUE(picker->DroppedDown());
  QWidget* window = picker->CalendarWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  auto* cal = window->findChild<QCalendarWidget*>();
  ASSERT_NE(cal, nullptr);
  EXPECT_EQ(cal->selectedDate(), QDate(2024, 1, 31));
  // Choosing a day: the change comes before the close-up.
  cal->setSelectedDate(QDate(2024, 1, 12));
  QAbstractItemView* view = cal->findChild<QAbstractItemView*>();
  ASSERT_NE(view, nullptr);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(view, &enter);
  EXPECT_FALSE(picker->DroppedDown());
  EXPECT_EQ(Shown(), "12.01.2024");
  EXPECT_DOUBLE_EQ(picker->Time(), EncodeTime(10, 30, 0, 0));
  const std::vector<std::string> expected = {"parent -754", "OnDropDown", kChange, "OnChange", "parent -753",
                                             "OnCloseUp"};
  EXPECT_EQ(log, expected);

  // Alt+Down opens it as well; Escape closes it without a change.
  log.clear();
  SendKey(picker, VK_DOWN, ssAlt);
  ASSERT_TRUE(picker->DroppedDown());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(view, &escape);
  EXPECT_FALSE(picker->DroppedDown());
  EXPECT_EQ(Shown(), "12.01.2024");
  const std::vector<std::string> closed = {"parent -754", "OnDropDown", "parent -753", "OnCloseUp"};
  EXPECT_EQ(log, closed);
}

TEST_F(PickerFixture, FreedWithItsCalendarOpen) {
  Keys({VK_F4});
  ASSERT_TRUE(picker->DroppedDown());
  log.clear();
  delete picker;
  picker = nullptr;
  Application->ProcessMessages();
  EXPECT_TRUE(log.empty());
}

TEST_F(PickerFixture, TimeKindAndUpDownMode) {
  picker->SetKind(dtkTime);
  picker->SetFormat("HH:mm:ss");
  EXPECT_EQ(Shown(), "10:30:00");
  for (int i = 0; i < 3; ++i) Keys({VK_LEFT});
  Keys({VK_UP, VK_RIGHT, VK_DOWN});
  EXPECT_EQ(Shown(), "11:29:00");
  EXPECT_DOUBLE_EQ(picker->Date(), EncodeDate(2024, 1, 31));
  // A time picker has no calendar.
  Keys({VK_F4});
  EXPECT_FALSE(picker->DroppedDown());
  picker->SetKind(dtkDate);
  picker->SetDateMode(dmUpDown);
  picker->SetFormat("");
  EXPECT_EQ(Shown(), "31.01.2024");  // the regional short date
  Keys({VK_F4});
  EXPECT_FALSE(picker->DroppedDown());
  picker->SetDateFormat(dfLong);
  EXPECT_EQ(Shown(), "31.01.2024");
}

TEST(PickerFormats, Translation) {
  ScopedLocale german(GermanLocale());
  struct Case {
    const char* from;
    const char* to;
  };
  const Case picker[] = {
      {"dd.MM.yyyy", "dd.MM.yyyy"},
      {"d/M/yy", "d/M/yy"},
      {"dddd, MMMM d, yyy", "dddd, MMMM d, yyyy"},
      {"HH:mm:ss", "HH:mm:ss"},
      {"hh:mm tt", "hh:mm AP"},
      {"hh:mm", "hh:mm"},
      {"'Day' d 'o''clock'", "'Day 'd' o''clock'"},
      {"yyyy-MM-dd'T'HH", "yyyy-MM-dd'T'HH"},
  };
  for (const Case& c : picker) EXPECT_EQ(PickerFormatToQt(c.from), c.to) << c.from;
  const Case settings[] = {
      {"dd.mm.yyyy", "dd.MM.yyyy"},
      {"hh:nn:ss", "HH:mm:ss"},
      {"hh:mm", "HH:mm"},  // m right after an hour is the minute
      {"h:nn AMPM", "h:mm AP"},
      {"M/d/yyyy", "M.d.yyyy"},  // "/" is the locale's date separator
      {"dddd, mmmm d", "dddd, MMMM d"},
      {"\"at\" hh", "'at 'HH"},
  };
  for (const Case& c : settings) EXPECT_EQ(SettingsFormatToQt(c.from), c.to) << c.from;
}

}  // namespace
