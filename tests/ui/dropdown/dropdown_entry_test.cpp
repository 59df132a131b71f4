// Typing, pasting and the value rules of the drop-down edit's input kinds, under the English and
// the German regional settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/gui/qt/clipboard.h"
#include "tests/support/ui_rig.h"
#include "ui/dropdown/dropdown.h"

namespace {

// One row of the table. The test applies the settings, gives the start text to SetText, focuses
// the edit, plays the input and compares the result with text and caret. A new input rule
// therefore needs only a new row, unless its script uses a key that Play does not know.
struct EntryCase {
  const char* name;
  TDropDownEditKind kind;
  const char* prefix;
  const char* suffix;
  // Digits behind the decimal separator. With 0 the decimal kind takes no separator at all, so
  // typing 3,5 leaves 35; the rows with -1 keep the start text's fraction or exponent as it was
  // given, as 4.5 and 4E20 show.
  int precision;
  bool isSigned;
  bool german;
  // The edit may already reformat this before the script runs: the hexadecimal row starts with ff
  // and ends with FF1a, the start text in capitals and the typed a as it came.
  const char* start;  // given to SetText
  // Typed characters; "{...}" are keys: HOME END LEFT RIGHT BS DEL ALL (select the value), BSKEY
  // (the Backspace key without its character), SLEFT (Shift+Left), SETEND (the caret put behind
  // everything by the program) and
  // PASTE=<text> (the text through the clipboard).
  const char* input;
  // Compared with Text(), so prefix and suffix have to be written out here as well.
  const char* text;  // the edit text afterwards
  // Counted from the start of the whole text, prefix included: in "$-12 kg" position 4 lies behind
  // the 2.
  int caret;         // -1: not checked
};

// Runs the script of one case on the focused edit.
void Play(TQvCustomDropDown* d, const std::string& Script) {
  // A brace always opens a key name here, so a script cannot type one, and each opening brace
  // needs its closing one for the name to be cut out.
  for (std::size_t i = 0; i < Script.size(); ++i) {
    if (Script[i] != '{') {
      // The cast keeps a byte above 127 from turning negative before it becomes a character. Each
      // byte is typed on its own, so scripts stay within ASCII.
      TypeText(d, QString(QChar(static_cast<unsigned char>(Script[i]))));
      continue;
    }
    const std::size_t end = Script.find('}', i);
    // For "{BS}9" with i at 0 the closing brace is at 3, which gives a length of 2 and the name
    // BS.
    const std::string key = Script.substr(i + 1, end - i - 1);
    // Leaves i on the closing brace; the loop's own increment then moves to the character behind
    // it.
    i = end;
    // Names are compared whole, so BS and BSKEY cannot be confused. A name that matches no branch
    // does nothing, and a misspelt key shows up only through a wrong result.
    if (key == "HOME") SendKey(d, VK_HOME);
    else if (key == "END") SendKey(d, VK_END);
    else if (key == "LEFT") SendKey(d, VK_LEFT);
    else if (key == "RIGHT") SendKey(d, VK_RIGHT);
    else if (key == "BS") TypeText(d, QString(QChar(8)));
    else if (key == "BSKEY") SendKey(d, VK_BACK);  // a Backspace key without its character
    else if (key == "SLEFT") SendKey(d, VK_LEFT, ssShift);
    else if (key == "SETEND") d->SetSel(static_cast<int>(d->Text().size()), static_cast<int>(d->Text().size()));
    else if (key == "DEL") SendKey(d, VK_DELETE);
    else if (key == "ALL") d->SelectValue();
    else if (key.rfind("PASTE=", 0) == 0) {
      // Skips the six characters of "PASTE=", so PASTE=42 puts 42 on the clipboard. This replaces
      // whatever the clipboard held before.
      SetClipboardText(key.substr(6));
      d->PasteFromClipboard();
    }
  }
}

// Holds no state: each case builds its own form and edit, so no row depends on the one before it.
class DropDownEntry : public ::testing::TestWithParam<EntryCase> {};

}  // namespace

TEST_P(DropDownEntry, TypedAndPastedTextFollowsTheKind) {
  const EntryCase& c = GetParam();
  // Comes before the edit gets its text, because both the start text and the typed separators are
  // read by these settings: ",88" is a fraction only where the comma is the decimal separator.
  ScopedLocale locale(c.german ? GermanLocale() : EnglishLocale());
  TForm form(nullptr);
  form.SetBounds(20, 20, 400, 200);
  auto* d = new TQvCustomDropDown(&form);
  d->SetParent(&form);
  d->SetEditKind(c.kind);
  d->Signed = c.isSigned;
  d->SetPrefix(c.prefix);
  d->SetSuffix(c.suffix);
  d->SetPrecision(c.precision);
  // Set for every row, though only the character-set row is about it: there the a of "1+a2" is
  // dropped, while the upper-case row still accepts letters outside this set.
  d->AllowedChars = "0123456789+-*/";
  d->SetText(c.start);
  form.Show();
  d->SetFocus();
  // Lets the showing and focusing finish first, so that the caret set below is the one the script
  // starts from.
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  // The end of the value, before the suffix: "$12 kg" has 6 characters and the suffix 3, so the
  // caret starts at 3.
  const int end = static_cast<int>(d->Text().size() - std::string(c.suffix).size());
  d->SetSel(end, end);
  Play(d, c.input);
  EXPECT_EQ(d->Text(), c.text);
  if (c.caret >= 0) {
    EXPECT_EQ(d->CaretPos(), c.caret);
  }
}

// Each name becomes part of the test's name, so it must be unique and use only letters, digits or
// underscores. Two rows traced: in 12.3.4 the second point is refused and puts the caret at 3, so
// the 4 lands before the 3 and gives 12.43; in 1.25 Home and two Rights put the caret at 2, and
// the 9 replaces the 2 instead of being inserted, giving 1.95 with the caret at 3.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DropDownEntry,
    ::testing::Values(
        EntryCase{"CurrencyGroupsAndStopsAtAFullFraction", ekCurrency, "", "", 2, false, false, "", "{ALL}1234.567",
                  "1,234.56", 8},
        EntryCase{"CurrencyGroupsInGerman", ekCurrency, "", "", 2, false, true, "", "{ALL}1234,567", "1.234,56", 8},
        // More digits than a double holds: every typed digit stays; leading zeros go.
        EntryCase{"CurrencyKeepsEveryTypedDigit", ekCurrency, "$", "", 2, false, false, "", "{ALL}0012345678901234567890.5",
                  "$12,345,678,901,234,567,890.5", 29},
        // A second separator is refused and the caret jumps behind the first one.
        EntryCase{"CurrencySecondSeparatorJumpsIntoTheFraction", ekCurrency, "", " EUR", 2, false, false, "",
                  "{ALL}12.3.4", "12.43 EUR", 4},
        EntryCase{"DecimalDigitOverwritesInAFullFraction", ekDecimal, "", "", 2, false, false, "1.25",
                  "{HOME}{RIGHT}{RIGHT}9", "1.95", 3},
        EntryCase{"DecimalWithoutPrecisionRefusesTheSeparator", ekDecimal, "", "", 0, false, true, "1", "{ALL}3,5",
                  "35", -1},
        EntryCase{"DecimalRefusesAForeignSeparator", ekDecimal, "", "", 2, false, true, "1", "{ALL}3;5", "35", -1},
        EntryCase{"UnsignedIntegerRefusesMinus", ekInteger, "", "", 0, false, false, "12", "-", "12", -1},
        EntryCase{"SignedMinusTogglesInsidePrefixAndSuffix", ekInteger, "$", " kg", 0, true, false, "12", "-",
                  "$-12 kg", 4},
        EntryCase{"NoDigitBeforeTheMinus", ekInteger, "#", "", 0, true, false, "-4", "{HOME}9", "#-4", 1},
        EntryCase{"SecondMinusTogglesBack", ekInteger, "$", " kg", 0, true, false, "12", "--", "$12 kg", 3},
        EntryCase{"IntegerRefusesLetters", ekInteger, "", "", 0, false, false, "1", "a2", "12", -1},
        EntryCase{"HexTakesHexDigits", ekHex, "", "", 0, false, false, "ff", "g1a", "FF1a", -1},
        EntryCase{"HomeStopsAfterThePrefix", ekText, "$", "", 0, false, false, "123", "{HOME}{BS}", "$123", 1},
        EntryCase{"BackspaceKeyStopsAtThePrefix", ekText, "$", "", 0, false, false, "123", "{HOME}{BSKEY}", "$123",
                  1},
        EntryCase{"ShiftLeftSelectsNoPartOfThePrefix", ekText, "$", "", 0, false, false, "123",
                  "{HOME}{RIGHT}{SLEFT}{SLEFT}x", "$x23", 2},
        // The caret that SetText left behind the suffix is pulled back into the value.
        EntryCase{"TypingAfterSetTextGoesIntoTheValue", ekInteger, "#", "kg", 0, false, false, "12", "{SETEND}3",
                  "#123kg", 4},
        EntryCase{"EndStopsBeforeTheSuffix", ekText, "", "%", 0, false, false, "50", "{HOME}{END}{RIGHT}{DEL}",
                  "50%", 2},
        // With a prefix as well, End and Right stop at the value's end, not a prefix's length short.
        EntryCase{"EndAndRightStopAtTheValuesEndBehindAPrefix", ekText, "$", " EUR", 0, false, false, "12",
                  "{HOME}{END}{LEFT}{RIGHT}{RIGHT}x", "$12x EUR", 4},
        EntryCase{"UpperCase", ekUpper, "", "", 0, false, false, "", "abc", "ABC", -1},
        EntryCase{"MixedCase", ekMixedCase, "", "", 0, false, false, "", "john smith", "John Smith", 10},
        EntryCase{"LettersAndDigits", ekLetterDigit, "", "", 0, false, false, "", "a-1 b", "a1b", -1},
        EntryCase{"CharacterSet", ekCharSet, "", "", 0, false, false, "", "1+a2", "1+2", -1},
        EntryCase{"NumberListSeparatorsNeitherLeadNorDouble", ekNumberList, "", "", 0, false, false, "",
                  ",1,,2;-3", "1,2;3", -1},
        EntryCase{"PasteOfALetterIntoAnIntegerIsRefused", ekInteger, "", "", 0, false, false, "5",
                  "{ALL}{PASTE=12a}", "5", -1},
        EntryCase{"PasteOfAMinusInsideANumberIsRefused", ekInteger, "", "", 0, true, false, "52", "{HOME}{RIGHT}{PASTE=-}",
                  "52", -1},
        EntryCase{"PasteOfANumberIntoAnInteger", ekInteger, "", "", 0, false, false, "5", "{ALL}{PASTE=42}", "42",
                  -1},
        EntryCase{"PasteOfAFractionIntoAWholeDecimalIsRefused", ekDecimal, "", "", 0, false, false, "1",
                  "{ALL}{PASTE=3.5}", "1", -1},
        EntryCase{"PasteIntoCurrencyIsGrouped", ekCurrency, "", "", 2, false, true, "1", "{ALL}{PASTE=1234567,5}",
                  "1.234.567,50", -1},
        EntryCase{"PasteUpperCases", ekUpper, "<", ">", 0, false, false, "", "{PASTE=abc}", "<ABC>", 4},
        EntryCase{"MinusOverAPartOfTheValueTogglesTheSign", ekDecimal, "$", "", 0, true, false, "-5", "{END}{SLEFT}-",
                  "$5", -1},
        EntryCase{"NoThousandSeparatorInTheFraction", ekDecimal, "", "", -1, false, false, "4.5", "{END},", "4.5", -1},
        EntryCase{"NoThousandSeparatorInAnExponent", ekDecimal, "", "", -1, false, false, "4E20", "{END},", "4E20", -1},
        EntryCase{"DeleteOfTheWholeValueKeepsTheSuffix", ekCurrency, "<<<", "\x0b>", -1, true, true, ",88",
                  "{ALL}{DEL}", "<<<\x0b>", -1},
        EntryCase{"DeleteOfTheWholeValueKeepsAPrintableSuffix", ekCurrency, "<<<", "[>", -1, true, true, ",88",
                  "{ALL}{DEL}", "<<<[>", -1},
        EntryCase{"PasteIntoHexInsertsNothing", ekHex, "", "", 0, false, false, "A", "{PASTE=B}", "A", -1}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

// Plain whole numbers give 0, and numbers with a decimal point or proper thousand groups give 1.
// Broken ones give 2, among them the empty text and "1,23", whose comma is not followed by three
// digits. The two texts with letters, both readable as hexadecimal, give 5.
TEST(DropDownValue, ClassifyNumberWithEnglishSeparators) {
  ScopedLocale locale(EnglishLocale());
  const struct {
    const char* text;
    int cls;
  } cases[] = {{"12", 0}, {"1.5", 1}, {"1,234", 1}, {"1,23", 2}, {"ff", 5}, {"-1-2", 2}, {"", 2},
               {"1.2.3", 2}, {"1,234,567.25", 1}, {"-7", 0}, {"12a", 5}, {"1 2", 2}};
  // The text is added to the message because the loop would otherwise not tell which row failed.
  for (const auto& c : cases) EXPECT_EQ(ClassifyNumber(c.text), c.cls) << c.text;
}

// Point and comma swap their roles: "1.5" is broken here, since a point must be followed by a
// group of three digits.
TEST(DropDownValue, ClassifyNumberWithGermanSeparators) {
  ScopedLocale locale(GermanLocale());
  EXPECT_EQ(ClassifyNumber("1,5"), 1);
  EXPECT_EQ(ClassifyNumber("1.234,5"), 1);
  EXPECT_EQ(ClassifyNumber("1.5"), 2);
  EXPECT_EQ(ClassifyNumber("1,2,3"), 2);
}

// One edit goes through several kinds and carries its value and precision along, so the order of
// the steps matters.
TEST(DropDownValue, SetTextFormatsByKindAndGetTextStripsPrefixAndSuffix) {
  ScopedLocale locale(EnglishLocale());
  TQvCustomDropDown d(nullptr);
  d.SetEditKind(ekHex);
  d.SetText("");
  EXPECT_EQ(d.Text(), "0");
  d.SetText("ff");
  EXPECT_EQ(d.Text(), "FF");
  EXPECT_EQ(d.GetFloatValue(), 255);
  d.SetEditKind(ekCurrency);  // FF is hexadecimal: the value becomes 0
  d.SetPrecision(2);
  EXPECT_EQ(d.Text(), "0.00");
  d.SetText("1234567.891");
  EXPECT_EQ(d.Text(), "1,234,567.89");
  // The value is read back from what is shown: the third decimal of 1234567.891 is gone for good.
  EXPECT_DOUBLE_EQ(d.GetFloatValue(), 1234567.89);
  d.SetText("Error");  // the calculator's answer stays as it is
  EXPECT_EQ(d.Text(), "Error");
  EXPECT_EQ(d.GetFloatValue(), 0);

  d.SetEditKind(ekText);
  d.SetPrefix("$");
  d.SetSuffix(" kg");
  d.SetText("12");
  EXPECT_EQ(d.Text(), "$12 kg");
  EXPECT_EQ(d.GetText(), "12");
  // A NUL would end the shown text and cut the suffix off: it is left out.
  d.SetText(std::string("a\0b", 3));
  // The explicit length 3 is needed above, as a string built from the bare literal would stop at
  // the NUL and hold only "a".
  EXPECT_EQ(d.Text(), "$ab kg");
  // A text that does not end with the suffix keeps its end.
  d.SetPlainText("$12 lb");
  // SetPlainText takes the whole text, prefix included. The "$" is stripped again on reading, but
  // " lb" is not the suffix " kg" and so counts as value.
  EXPECT_EQ(d.GetText(), "12 lb");
}

TEST(DropDownValue, NumbersReadAndWrittenByKind) {
  ScopedLocale locale(GermanLocale());
  TQvCustomDropDown d(nullptr);
  d.SetEditKind(ekDecimal);
  d.SetPrecision(3);
  d.SetFloatValue(2.5);
  EXPECT_EQ(d.Text(), "2,500");
  d.SetEditKind(ekHex);
  d.SetIntValue(3054);
  // 11 * 256 + 14 * 16 + 14 = 3054; reading accepts small letters too.
  EXPECT_EQ(d.Text(), "BEE");
  EXPECT_EQ(HexToInt("bee"), 3054);
  // A character that is no hexadecimal digit gives 0, the same as '0' itself, so the result cannot
  // be used to check a digit.
  EXPECT_EQ(HexDigitValue('z'), 0);
  d.SetEditKind(ekCurrency);
  d.SetIntValue(-1234567);  // the three decimals stay from the decimal kind
  EXPECT_EQ(d.Text(), "-1.234.567,000");
  EXPECT_EQ(RemoveThousandSeparators("1.234.567"), "1234567");
}

// The second edit is there to take the focus, since it is the leaving that completes the number.
TEST(DropDownValue, LeavingAnEmptyNumberWritesZero) {
  ScopedLocale locale(EnglishLocale());
  TForm form(nullptr);
  form.SetBounds(20, 20, 400, 200);
  auto* d = new TQvCustomDropDown(&form);
  auto* other = new TEdit(&form);
  d->SetParent(&form);
  other->SetParent(&form);
  other->SetTop(40);
  d->SetEditKind(ekDecimal);
  d->SetPrecision(2);
  form.Show();
  // The messages are handled before returning, so that the effects of gaining or losing the focus
  // are in place when the next line looks at the text.
  auto focus = [](TWinControl* C) {
    C->SetFocus();
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  };
  focus(d);
  // Without the focus there would be nothing to leave, and the checks below would say nothing
  // about leaving.
  ASSERT_TRUE(d->Focused());
  d->SetPlainText("");
  focus(other);
  ASSERT_TRUE(other->Focused());
  EXPECT_EQ(d->Text(), "0.00");
  focus(d);
  d->SetPlainText("3.1");
  focus(other);
  // The text set as 3.1 is filled up to the two decimals on leaving, so the rule covers short
  // fractions as well as empty values.
  EXPECT_EQ(d->Text(), "3.10");
}
