// The calculator drop-down: key clicks and typed characters computing on the display.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gui/forms.h"
#include "tests/support/locale_fixture.h"
#include "tests/support/ui_rig.h"
#include "ui/dropdown/calculator_dropdown.h"

namespace {
struct CalcStage {
  explicit CalcStage(char Decimal = '.') {
    settings.DecimalSeparator = Decimal;
    settings.ThousandSeparator = Decimal == '.' ? ',' : '.';
    locale = std::make_unique<ScopedLocale>(settings);
    form = std::make_unique<TForm>(nullptr);
    calc = new TQvCalculatorDropdown(form.get());
    calc->SetParent(form.get());
    form->Show();
    calc->SetText("0");
    calc->DoDropDown();
  }
  // Clicks the panel's keys by caption, separated by blanks.
  void Keys(const std::string& Captions) {
    std::size_t i = 0;
    while (i < Captions.size()) {
      std::size_t j = Captions.find(' ', i);
      if (j == std::string::npos) j = Captions.size();
      Click(Captions.substr(i, j - i));
      i = j + 1;
    }
  }
  void Click(const std::string& Caption) {
    TCalcButtonItems& keys = calc->KeyPanel()->Keys();
    for (int k = 0; k < keys.Count(); ++k)
      if (keys.Items(k)->Caption == Caption) {
        calc->ButtonClick(calc->KeyPanel(), k);
        return;
      }
    ADD_FAILURE() << "no key " << Caption;
  }
  void Type(const std::string& Text) {
    calc->SetFocus();
    for (char c : Text) {
      TypeText(calc, QString(QChar(c)));
      Application->ProcessMessages();
    }
  }
  TFormatSettings settings = FormatSettings;
  std::unique_ptr<ScopedLocale> locale;
  std::unique_ptr<TForm> form;
  TQvCalculatorDropdown* calc = nullptr;
};
}  // namespace

// Key sequences on the panel against what a pocket calculator shows: operators chain left to
// right without precedence, each one applying the pending one; an operator right after another
// replaces it.
TEST(Calculator, KeyTable) {
  struct Case {
    const char* keys;
    const char* display;
    int precision = 2;
  };
  const Case cases[] = {
      {"2 + 3 =", "5.00"},
      {"2 + 3 = * 2 =", "10.00"},
      {"2 + 3 + 4 =", "9.00"},
      {"2 + 3 + 4 +", "9.00"},  // the running sum shows at each operator
      {"2 + 3 = 4 + 5 =", "9.00"},
      {"2 + 3 * 4 =", "20.00"},
      {"9 - 4 - 3 =", "2.00"},
      {"1 0 / 4 =", "2.50"},
      {"2 + * 3 =", "6.00"},
      {"2 * - + 3 =", "5.00"},
      {".", "0"},
      {". 5", "0.50"},
      {". 5 7", "0.57"},
      {". 5 7 3", "0.57"},  // a third decimal rounds away
      {"5 +/-", "-5"},
      {"5 +/- +/-", "5"},
      {"2 + 5 +/- =", "-3.00"},
      {"8 / 0 =", "Error"},
      {"8 / 0 = 5 + 1 =", "6.00"},
      {"8 / 0 = C 3 =", "3.00"},
      {"4 +/- sqrt", "Error"},
      {"0 1/x", "Error"},
      {"9 sqrt", "3.00"},
      {"4 1/x", "0.25"},
      {"7 C", "0"},
      // Percent of the running value, with all its digits.
      {"2 0 0 + 1 0 % =", "220.00"},
      {"1 2 3 4 5 6 7 + 1 0 %", "123456.7"},
      {"1 2 3 4 5 6 7 + 1 0 % =", "1358023.70"},
      // Memory: MR starts a new number, the keys after it do not extend the recalled value.
      {"1 2 MS C MR", "12.00"},
      {"4 MS C 1 + MR 2 =", "3.00"},
      {"5 MS C 2 M+ MR", "7.00"},
      {"5 MS MC C MR", "0.00"},
      {"3 MS C 1 . 5 MR 7 + 1 =", "8.00"},
      // A negative precision shows up to 15 significant digits, while typing and after a result.
      {"1 2 3 4 5 6 7", "1234567", -1},
      {"1 2 3 4 5 6 7 8 9", "123456789", -1},
      {"1 . 5", "1.5", -1},
      {"2 / 3 =", "0.666666666666667", -1},
      {"1 2 3 4 5 6 7 + 1 0 %", "123456.7", -1},
  };
  for (const Case& c : cases) {
    CalcStage s;
    s.calc->SetPrecision(c.precision);
    s.Keys(c.keys);
    EXPECT_EQ(s.calc->Text(), c.display) << c.keys << " (precision " << c.precision << ")";
  }
}

TEST(Calculator, PercentBackAndMemoryReadErrorAsZero) {
  CalcStage s;
  s.Keys("2 0 0 + 1 0 %");  // accumulator 200, display 10
  EXPECT_EQ(s.calc->Text(), "20");
  EXPECT_EQ(s.calc->PendingOperator(), 0);
  s.Keys("C");
  s.calc->SetText("12.50");
  s.Keys("Back");
  EXPECT_EQ(s.calc->Text(), "12.");
  s.Keys("+");
  s.calc->SetText("7");
  s.Keys("Back");  // an operator is pending: nothing
  EXPECT_EQ(s.calc->Text(), "7");
  // A display beyond the range of a double, typed into the exponent, keeps its value's text.
  s.Keys("C");
  s.calc->SetText("2.5e+0622");
  s.Keys("Back");
  EXPECT_EQ(s.calc->Text(), "2.5E62");
  // MS and M+ read an "Error" display as 0 rather than failing.
  s.Keys("C 5 MS C 1/x");
  ASSERT_EQ(s.calc->Text(), "Error");
  s.Keys("M+");
  EXPECT_EQ(static_cast<double>(s.calc->Memory()), 5.0);
  s.Keys("MS");
  EXPECT_EQ(static_cast<double>(s.calc->Memory()), 0.0);
  s.Keys("MR");
  EXPECT_EQ(s.calc->Text(), "0.00");
}

TEST(Calculator, TypedOperatorsAlwaysEvaluateAndEqualsComputes) {
  CalcStage s;
  s.Type("12+3+4=");
  EXPECT_EQ(s.calc->Text(), "19.00");
  s.Type("C");
  EXPECT_EQ(s.calc->Text(), "0");
  s.Type("-5*2=");  // a "-" at the start types a sign
  EXPECT_EQ(s.calc->Text(), "-10.00");
  s.Type("x%");  // filtered out
  EXPECT_EQ(s.calc->Text(), "-10.00");
}

// Keys typed while the pop-up form itself has the focus: relayed to the edit, then the pop-up's
// own steps.
TEST(Calculator, KeysOfThePopUpFormEditComputeAndClose) {
  CalcStage s;
  auto press = [&](char Key) { s.calc->PopupKeyPress(Key); };
  auto down = [&](std::uint16_t Key) { s.calc->PopupKeyDown(Key, TShiftState()); };
  s.calc->SetPlainText("123");
  down(VK_BACK);
  EXPECT_EQ(s.calc->Text(), "12");
  press('.');
  EXPECT_EQ(s.calc->Text(), "12.");
  press('.');  // one separator is enough
  EXPECT_EQ(s.calc->Text(), "12.");
  s.Keys("C 1/x");
  ASSERT_EQ(s.calc->Text(), "Error");
  down(VK_BACK);
  EXPECT_EQ(s.calc->Text(), "0");
  s.Keys("2 +");
  press('c');  // clears everything, the accumulator too
  EXPECT_EQ(s.calc->Text(), "0");
  EXPECT_EQ(s.calc->PendingOperator(), -1);
  EXPECT_EQ(static_cast<double>(s.calc->Accumulator()), 0.0);
  s.calc->DoDropUp(false);
  s.calc->DoDropDown();  // a new opening: the first operator key evaluates again
  s.Keys("2 + 3");
  press('\r');  // computes and closes accepting
  EXPECT_FALSE(s.calc->DroppedDown());
  EXPECT_EQ(s.calc->Text(), "5.00");
  s.calc->DoDropDown();
  down(VK_F4);
  EXPECT_FALSE(s.calc->DroppedDown());
}

TEST(Calculator, ResultOnEnterAndTheLocaleSeparator) {
  CalcStage s(',');
  s.Keys("1 . 5 * 4");
  s.calc->CalcResult();
  EXPECT_EQ(s.calc->Text(), "6,00");
  s.calc->SetShowThousandSeparator(true);
  EXPECT_EQ(s.calc->EditKind(), ekCurrency);
  s.Keys("* 1 0 0 0 =");
  EXPECT_EQ(s.calc->Text(), "6.000,00");
  // The currency kind's filter now takes the typed characters: an operator is refused.
  s.Type("+");
  EXPECT_EQ(s.calc->Text(), "6.000,00");
  s.calc->SetShowThousandSeparator(false);
  EXPECT_EQ(s.calc->EditKind(), ekDecimal);
  EXPECT_EQ(s.calc->Text(), "6000,00");
}

// Looks other than the three newest take the colours the base gave the bar buttons.
TEST(Calculator, ComponentStylesColourTheKeys) {
  CalcStage s;
  s.calc->SetComponentStyle(tsOffice2007Luna);
  const TQvButtonAppearance& bar = s.calc->ButtonAppearance();
  const TButtonAppearance& keys = s.calc->CalcButtonAppearance();
  EXPECT_EQ(keys.BorderColorHot(), bar.BorderColorHot());
  EXPECT_EQ(keys.ColorTo(), bar.ColorTo());
  EXPECT_EQ(keys.ColorHotTo(), bar.ColorHotTo());
  EXPECT_EQ(keys.GlowColorHot(), bar.ColorDownTo());
  EXPECT_EQ(keys.GlowColorDown(), TColor(0xD5C244));
  EXPECT_EQ(keys.SpecialTextColor(), TColor(128));
  s.calc->SetComponentStyle(tsOffice2010Blue);
  EXPECT_EQ(keys.GlowColorHot(), bar.ColorHot());
  EXPECT_EQ(keys.GlowColorDown(), bar.ColorHot());
  s.calc->SetComponentStyle(tsOffice2019Black);
  EXPECT_EQ(keys.Color(), TColor(0x444444));
  EXPECT_EQ(keys.BorderColorDown(), TColor(0xB5B5B5));
  EXPECT_EQ(keys.ShineColor(), clNone);
  EXPECT_EQ(keys.SpecialTextColor(), TColor(0xFFFFFF));
}

// A result beyond the 80-bit range is an error, not a number: "Error", and the next number starts
// afresh.
TEST(Calculator, AnOverflowShowsError) {
  CalcStage s;
  s.calc->SetText("1e4900");
  s.Keys("*");
  s.calc->SetText("1e4900");
  s.Keys("=");
  EXPECT_EQ(s.calc->Text(), "Error");
  EXPECT_EQ(static_cast<double>(s.calc->Accumulator()), 0.0);
  s.Keys("2 + 3 =");
  EXPECT_EQ(s.calc->Text(), "5.00");
  // Percent of a value that overflows likewise.
  s.calc->SetText("1e4900");
  s.Keys("+");
  s.calc->SetText("1e4900");
  s.Keys("%");
  EXPECT_EQ(s.calc->Text(), "Error");
}
