// The date-time picker: its time half, auto-tabbing while digits are typed, the null date, the
// label and the tool-tip reference.
#include <gtest/gtest.h>

#include <memory>

#include "platform/base/date_values.h"
#include "platform/gui/forms.h"
#include "tests/support/ui_rig.h"
#include "ui/controls/date_texts.h"
#include "ui/dropdown/datetime_picker.h"
#include "ui/dropdown/tooltip.h"

namespace {
struct PickerStage {
  PickerStage() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 200);
    picker = new TQvDateTimePicker(form.get());
    picker->SetParent(form.get());
    picker->SetBounds(100, 50, 220, 24);
    after = new TEdit(form.get());
    after->SetParent(form.get());
    after->SetBounds(100, 100, 80, 24);
    form->Show();
  }
  void Type(const QString& Text) {
    for (const QChar c : Text) {
      TypeText(picker, QString(c));
      Application->ProcessMessages();
    }
  }
  std::unique_ptr<TForm> form;
  TQvDateTimePicker* picker = nullptr;
  TEdit* after = nullptr;
};
}  // namespace

TEST(DateTimePicker, TheTimeHalfHoldsTheTimeAndGetDateTimeReadsItBack) {
  PickerStage s;
  ASSERT_EQ(s.picker->Kind(), dkDateTime);
  s.picker->SetDateTime(EncodeDate(2024, 3, 15) + EncodeTime(10, 20, 30, 400));
  ASSERT_NE(s.picker->TimePicker(), nullptr);
  EXPECT_TRUE(s.picker->TimePicker()->Visible());
  EXPECT_EQ(s.picker->TimePicker()->Parent(), s.picker);
  EXPECT_GT(s.picker->TimePicker()->Left(), s.picker->Width() / 3);
  // Milliseconds are dropped; an edit of the time half alone shows in GetDateTime.
  EXPECT_DOUBLE_EQ(s.picker->GetDateTime(), EncodeDate(2024, 3, 15) + EncodeTime(10, 20, 30, 0));
  s.picker->TimePicker()->SetTime(EncodeTime(18, 5, 7, 0));
  EXPECT_DOUBLE_EQ(s.picker->GetDateTime(), EncodeDate(2024, 3, 15) + EncodeTime(18, 5, 7, 0));
  // SetDate keeps the time of day to the second.
  s.picker->SetDate(EncodeDate(2025, 1, 2) + 0.9);
  EXPECT_DOUBLE_EQ(s.picker->GetDateTime(), EncodeDate(2025, 1, 2) + EncodeTime(18, 5, 7, 0));
  // A time set on the control reaches the time half, which the value is read back from.
  s.picker->SetTime(EncodeTime(7, 45, 0, 0));
  EXPECT_NEAR(s.picker->GetTime(), EncodeTime(7, 45, 0, 0), 1e-9);
  EXPECT_DOUBLE_EQ(s.picker->GetDateTime(), EncodeDate(2025, 1, 2) + EncodeTime(7, 45, 0, 0));
  s.picker->SetTime(EncodeTime(18, 5, 7, 0));
  s.picker->SetKind(dkDate);
  EXPECT_EQ(s.picker->TimePicker(), nullptr);
  s.picker->SetKind(dkDateTime);
  ASSERT_NE(s.picker->TimePicker(), nullptr);
  EXPECT_DOUBLE_EQ(s.picker->GetDateTime(), EncodeDate(2025, 1, 2) + EncodeTime(18, 5, 7, 0));
}

// With the check box, the time half is usable only while the box is checked: after a value set
// by the program as after a click on the box.
// Created without a time half; placing the picker, like the end of loading, makes it.
TEST(DateTimePicker, TheTimeHalfIsMadeWhenThePickerIsPlacedOrLoaded) {
  PickerStage s;
  auto* placed = new TQvDateTimePicker(s.form.get());
  EXPECT_EQ(placed->TimePicker(), nullptr);
  placed->SetBounds(10, 150, 220, 24);
  placed->SetParent(s.form.get());
  ASSERT_NE(placed->TimePicker(), nullptr);
  EXPECT_TRUE(placed->TimePicker()->Visible());
  TQvDateTimePicker loaded(nullptr);
  loaded.BeginLoading();
  loaded.SetShowCheckbox(true);
  loaded.SetChecked(false);
  loaded.Loaded();
  ASSERT_NE(loaded.TimePicker(), nullptr);
  EXPECT_FALSE(loaded.TimePicker()->Enabled());
}

TEST(DateTimePicker, TheCheckBoxDecidesWhetherTheTimeHalfIsUsable) {
  PickerStage s;
  s.picker->SetShowCheckbox(true);
  s.picker->SetDateTime(EncodeDate(2024, 3, 15) + EncodeTime(10, 0, 0, 0));
  ASSERT_NE(s.picker->TimePicker(), nullptr);
  EXPECT_TRUE(s.picker->TimePicker()->Enabled());
  s.picker->SetChecked(false);
  s.picker->SetDateTime(EncodeDate(2024, 3, 16) + EncodeTime(11, 0, 0, 0));
  EXPECT_FALSE(s.picker->TimePicker()->Enabled());
  s.picker->SetChecked(true);
  s.picker->SetDateTime(EncodeDate(2024, 3, 17) + EncodeTime(12, 0, 0, 0));
  EXPECT_TRUE(s.picker->TimePicker()->Enabled());
  EXPECT_DOUBLE_EQ(s.picker->GetDateTime(), EncodeDate(2024, 3, 17) + EncodeTime(12, 0, 0, 0));
  // Switching the value off and on by the program alone takes the time half with it.
  s.picker->SetChecked(false);
  EXPECT_FALSE(s.picker->TimePicker()->Enabled());
  s.picker->SetChecked(true);
  EXPECT_TRUE(s.picker->TimePicker()->Enabled());
}

TEST(DateTimePicker, SettingsReachTheTimeHalf) {
  PickerStage s;
  s.picker->SetDateTime(EncodeDate(2024, 3, 15));
  s.picker->SetAutoTabToNext(false);
  s.picker->SetAutoTab(true);
  ASSERT_NE(s.picker->TimePicker(), nullptr);
  EXPECT_FALSE(s.picker->TimePicker()->AutoTabToNext());
  EXPECT_TRUE(s.picker->TimePicker()->AutoTab());
  s.picker->SetAutoTabToNext(true);
  EXPECT_TRUE(s.picker->TimePicker()->AutoTabToNext());
  EXPECT_TRUE(s.picker->TimePicker()->IsTimeHalf);
  EXPECT_EQ(s.picker->Version(), "1.3.6.5");
}

// In a grid cell, Tab leaving the time half forward is the key handlers' (it ends the editing);
// without Shift the date half leaves Tab to the form, which moves on into the time half.
TEST(DateTimePicker, TheInCellTabRuleClaimsTabOnlyWhereItLeavesThePicker) {
  PickerStage s;
  s.picker->SetDateTime(EncodeDate(2024, 3, 15));
  ASSERT_NE(s.picker->TimePicker(), nullptr);
  auto wantsTab = [](TWinControl* C) { return (C->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB) != 0; };
  EXPECT_FALSE(wantsTab(s.picker->TimePart()));
  s.picker->CaptureEndTabs = true;
  s.picker->SetBounds(100, 50, 240, 24);  // the next layout hands the rule to the time half
  EXPECT_TRUE(wantsTab(s.picker->TimePart()));
  EXPECT_FALSE(wantsTab(s.picker));
}

TEST(DateTimePicker, TimeLimitsHoldTheTimeHalfInsideAndEqualLimitsHoldNothing) {
  PickerStage s;
  s.picker->SetDateTime(EncodeDate(2024, 3, 15) + EncodeTime(12, 0, 0, 0));
  int changes = 0;
  s.picker->OnTimePickerChange = [&](TObject*) { ++changes; };
  auto editHalf = [&](double Time) {
    s.picker->TimePicker()->SetTime(Time);
    TNMDateTimeChange n;
    n.hdr.code = DTN_DATETIMECHANGE;
    s.picker->TimePicker()->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&n.hdr));
  };
  editHalf(EncodeTime(6, 0, 0, 0));
  EXPECT_DOUBLE_EQ(s.picker->TimePicker()->Time(), EncodeTime(6, 0, 0, 0));
  s.picker->SetMinTime(EncodeTime(8, 0, 0, 0));
  s.picker->SetMaxTime(EncodeTime(17, 0, 0, 0));
  editHalf(EncodeTime(6, 0, 0, 0));
  EXPECT_NEAR(s.picker->TimePicker()->Time(), EncodeTime(8, 0, 0, 0), 1e-8);
  editHalf(EncodeTime(20, 0, 0, 0));
  EXPECT_NEAR(s.picker->TimePicker()->Time(), EncodeTime(17, 0, 0, 0), 1e-8);
  EXPECT_EQ(changes, 3);
}

TEST(DateTimePicker, TheNullDateShowsItsFormatAndTodayWhileEntered) {
  PickerStage s;
  s.picker->SetFormat("dd.MM.yyyy");
  s.picker->SetTimeFormat("HH:mm");
  s.picker->SetNullDateDate(EncodeDate(2000, 1, 1));
  s.picker->SetNullDateFormat("'-'");
  s.picker->SetDateTime(EncodeDate(2000, 1, 1));
  EXPECT_EQ(s.picker->Format(), "'-'");
  EXPECT_EQ(s.picker->TimeFormat(), "'-'");
  s.picker->SetFocus();
  Application->ProcessMessages();
  EXPECT_DOUBLE_EQ(std::trunc(s.picker->GetDateTime()), std::trunc(NowValue()));
  EXPECT_EQ(s.picker->Format(), "dd.MM.yyyy");
  s.after->SetFocus();  // left without an edit: the null date again
  Application->ProcessMessages();
  EXPECT_DOUBLE_EQ(s.picker->GetDateTime(), EncodeDate(2000, 1, 1));
  EXPECT_EQ(s.picker->Format(), "'-'");
  s.picker->SetDateTime(EncodeDate(2024, 5, 5));
  EXPECT_EQ(s.picker->Format(), "dd.MM.yyyy");
  s.picker->SetFocus();
  Application->ProcessMessages();
  SendKey(s.picker, VK_DELETE, ssCtrl);
  EXPECT_DOUBLE_EQ(std::trunc(s.picker->GetDateTime()), 0);
  // Without a null format nothing is shown specially.
  s.picker->SetNullDateFormat("");
  s.picker->SetDateTime(EncodeDate(2000, 1, 1));
  EXPECT_EQ(s.picker->Format(), "dd.MM.yyyy");
}

TEST(DateTimePicker, DigitsMoveOnFieldByFieldWithAutoTab) {
  PickerStage s;
  s.picker->SetKind(dkDate);
  s.picker->SetFormat("dd.MM.yyyy");
  s.picker->SetDateTime(EncodeDate(2020, 1, 1));
  s.picker->SetAutoTab(true);
  s.picker->SetFocus();
  Application->ProcessMessages();
  s.Type("15032024");
  EXPECT_DOUBLE_EQ(s.picker->GetDateTime(), EncodeDate(2024, 3, 15));
}

// The date typed in full moves on into the time half; there a field typed in full moves on when
// it changed the hour or the minute, and leaves the control when it changed only the second.
TEST(DateTimePicker, TypingRunsThroughTheTimeHalfAndOnToTheNextControl) {
  PickerStage s;
  s.picker->SetFormat("dd.MM.yyyy");
  s.picker->SetTimeFormat("HH:mm:ss");
  s.picker->SetDateTime(EncodeDate(2020, 1, 1));
  s.picker->SetAutoTab(true);
  s.picker->SetFocus();
  Application->ProcessMessages();
  s.Type("15032024");
  ASSERT_TRUE(s.picker->TimePart()->Focused());
  for (const char c : std::string("123045")) {
    TypeText(s.picker->TimePart(), QString(QChar(c)));
    Application->ProcessMessages();
  }
  EXPECT_DOUBLE_EQ(s.picker->GetDateTime(), EncodeDate(2024, 3, 15) + EncodeTime(12, 30, 45, 0));
  EXPECT_TRUE(s.after->Focused());
}

TEST(DateTimePicker, TheSameTwoDigitsStillMoveOnWithTheSystemFormat) {
  PickerStage s;
  s.picker->SetKind(dkDate);
  s.picker->SetDateTime(EncodeDate(2020, 11, 12));
  s.picker->SetAutoTab(true);
  s.picker->SetFocus();
  Application->ProcessMessages();
  s.Type("12");  // the day it already holds
  s.Type("05");
  EXPECT_DOUBLE_EQ(s.picker->GetDateTime(), EncodeDate(2020, 5, 12));
}

TEST(DateTimePicker, LabelPositionsPlaceTheLabelAndOnlySomeMakeRoom) {
  PickerStage s;
  s.picker->SetLabelCaption("Datum");
  TLabel* label = s.picker->Label();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Parent(), s.form.get());
  s.picker->SetLabelMargin(4);
  s.picker->SetLabelPosition(lpLeftTop);
  EXPECT_EQ(label->Top(), 50);
  EXPECT_EQ(label->Left(), 100 - label->TextSize().cx - 4);
  s.picker->SetLabelPosition(lpTopRight);
  EXPECT_EQ(label->Left(), 320 - label->Width());
  EXPECT_EQ(label->Top(), 50 - label->Height() - 4);
  s.picker->SetLabelPosition(lpBottomCenter);
  EXPECT_EQ(label->Top(), 50 + 24 + 4);
  const TLabelPosition noRoom[] = {lpBottomLeft, lpLeftTopLeft, lpLeftCenterLeft, lpLeftBottomLeft, lpBottomCenter,
                                   lpBottomRight};
  // Aligned to the top the control spans the form, less the room a left or right label takes.
  const int full = s.form->ClientWidth();
  s.picker->SetAlign(alTop);
  for (TLabelPosition p : noRoom) {
    s.picker->SetLabelPosition(p);
    s.picker->SetBounds(0, 0, full, 24);
    EXPECT_EQ(s.picker->Left(), 0) << p;
    EXPECT_EQ(s.picker->Width(), full) << p;
  }
  s.picker->SetLabelPosition(lpLeftCenter);
  s.picker->SetBounds(0, 0, full, 24);
  EXPECT_EQ(s.picker->Left(), 4 + label->Width());
  EXPECT_EQ(s.picker->Width(), full - 4 - label->Width());
  // The label goes and comes with the control, and takes its font while ParentFont is on.
  s.picker->SetVisible(false);
  EXPECT_FALSE(label->Visible());
  s.picker->SetVisible(true);
  EXPECT_TRUE(label->Visible());
  s.picker->SetParentFont(true);
  s.form->Font().SetSize(15);
  EXPECT_EQ(s.picker->Font().Size(), 15);
  EXPECT_EQ(label->Font().Size(), 15);
}

TEST(DateTimePicker, FreedToolTipIsForgotten) {
  PickerStage s;
  auto* tip = new TQvToolTip(nullptr);
  s.picker->SetToolTip(tip);
  EXPECT_EQ(s.picker->ToolTip(), tip);
  delete tip;
  EXPECT_EQ(s.picker->ToolTip(), nullptr);
}

// Free text with ParseInput: F2 opens the text line; Enter reads the text by the regional
// settings, OnUserInput decides; a text that does not parse changes nothing unless the handler
// gives a value; Esc drops the text.
TEST(DateTimePicker, TypedTextIsReadOnEnterAndTheHandlerDecides) {
  ScopedLocale german(GermanLocale());
  PickerStage s;
  s.picker->SetKind(dkDate);
  s.picker->SetDateTime(EncodeDate(2020, 1, 1));
  s.picker->SetAutoTab(true);
  int changes = 0;
  s.picker->OnChange = [&](TObject*) { ++changes; };
  s.picker->SetFocus();
  Application->ProcessMessages();
  SendKey(s.picker, VK_F2);
  EXPECT_FALSE(s.picker->EditingText()) << "only with ParseInput";
  s.picker->SetParseInput(true);

  struct Case {
    const char* typed;
    bool handler, allow;
    double handlerValue;
    bool escape;
    double expected;
  };
  const double start = EncodeDate(2020, 1, 1);
  const Case cases[] = {
      {"24.12.2023", false, true, 0, false, EncodeDate(2023, 12, 24)},
      {"kein Datum", false, true, 0, false, start},
      {"kein Datum", true, true, EncodeDate(2021, 5, 6), false, EncodeDate(2021, 5, 6)},
      {"24.12.2023", true, false, 0, false, start},
      {"24.12.2023", false, true, 0, true, start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    s.picker->SetDateTime(start);
    std::string seen;
    s.picker->OnUserInput = nullptr;
    if (c.handler)
      s.picker->OnUserInput = [&, c](TObject*, const std::string& Text, double& Value, bool& Allow) {
        seen = Text;
        if (c.handlerValue != 0) Value = c.handlerValue;
        Allow = c.allow;
      };
    changes = 0;
    SendKey(s.picker, VK_F2);
    ASSERT_TRUE(s.picker->EditingText());
    QWidget* line = QApplication::focusWidget();
    ASSERT_NE(line, nullptr);
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(line, &selectAll);
    s.Type(QString::fromLatin1(c.typed));
    QKeyEvent end(QEvent::KeyPress, c.escape ? Qt::Key_Escape : Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(line, &end);
    Application->ProcessMessages();
    EXPECT_FALSE(s.picker->EditingText());
    EXPECT_DOUBLE_EQ(s.picker->GetDateTime(), c.expected);
    EXPECT_EQ(changes, c.expected != start ? 1 : 0);
    if (c.handler) {
      EXPECT_EQ(seen, c.typed);
    }
  }
  s.picker->OnChange = nullptr;
  s.picker->OnUserInput = nullptr;
}

// A flat picker with a single border: the themed frame colour outside, the parent's colour on
// the inner top and left lines. The time half lies flat and borderless in the control's colour.
TEST(DateTimePicker, FlatFramesTakeTheirColours) {
  PickerStage s;
  EXPECT_TRUE(s.picker->Ctl3D());
  EXPECT_FALSE(TCustomDateTimePicker(nullptr).Ctl3D());
  s.form->SetColor(RGB(10, 200, 10));
  auto* flat = new TCustomDateTimePicker(s.form.get());
  flat->SetParent(s.form.get());
  flat->SetBounds(10, 150, 120, 24);
  flat->SetBorderStyle(bsSingle);
  flat->SetCtl3D(false);
  Application->ProcessMessages();
  const QImage shot = flat->Widget()->grab().toImage();
  EXPECT_EQ(PixelColor(shot, 0, 0), RGB(127, 157, 185));
  EXPECT_EQ(PixelColor(shot, 119, 23), RGB(127, 157, 185));
  EXPECT_EQ(PixelColor(shot, 1, 12), RGB(10, 200, 10));
  EXPECT_EQ(PixelColor(shot, 60, 1), RGB(10, 200, 10));
  flat->SetCtl3D(true);
  const QImage sunken = flat->Widget()->grab().toImage();
  EXPECT_NE(PixelColor(sunken, 60, 1), RGB(10, 200, 10));

  s.picker->SetDateTime(EncodeDate(2024, 3, 15) + EncodeTime(10, 20, 30, 0));
  s.picker->SetColor(RGB(200, 20, 20));
  TCustomDateTimePicker* half = s.picker->TimePicker();
  ASSERT_NE(half, nullptr);
  EXPECT_FALSE(half->Ctl3D());
  const QImage h = half->Widget()->grab().toImage();
  EXPECT_EQ(PixelColor(h, 0, 0), RGB(200, 20, 20));
  EXPECT_EQ(PixelColor(h, h.width() - 1, h.height() - 1), RGB(200, 20, 20));
}

// A new resolution: the time half makes room for the wider button zone (21 px at 96 pixels
// per inch, 32 at 144) and the label font grows with it.
TEST(DateTimePicker, ChangeScaleMovesTheTimeHalfAndScalesTheLabelFont) {
  PickerStage s;
  s.picker->SetLabelCaption("Datum");
  s.picker->SetDateTime(EncodeDate(2024, 3, 15) + EncodeTime(10, 20, 30, 0));
  TCustomDateTimePicker* half = s.picker->TimePicker();
  ASSERT_NE(half, nullptr);
  const int left = half->Left(), height = s.picker->LabelFont().Height();
  s.picker->ChangeScale(144, 96);
  EXPECT_EQ(half->Left(), left - 2 * (32 - 21));  // the zone counts in the width and the place
  EXPECT_EQ(s.picker->LabelFont().Height(), MulDiv(height, 144, 96));
}
