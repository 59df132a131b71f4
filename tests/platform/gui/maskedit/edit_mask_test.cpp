// The edit-mask engine without a widget: parsing of the mask fields, keys on the edit text and
// its caret, values in and out (with and without literals, blanks at the start with "!"),
// pasting through the mask and the check for missing required characters.
#include "platform/gui/maskedit/edit_mask.h"

#include "tests/support/locale_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs a key script on a buffer: characters are typed; {L} {R} {H} {E} are the caret keys,
// {B} Backspace, {D} Delete, {Ss,n} selects n characters from s.
void RunKeys(TMaskEditBuffer& b, const std::string& keys, int* refused = nullptr) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '{') {
      if (!b.TypeChar(keys[i]) && refused != nullptr) ++*refused;
      continue;
    }
    const std::size_t close = keys.find('}', i);
    const std::string cmd = keys.substr(i + 1, close - i - 1);
    i = close;
    if (cmd == "L") b.MoveLeft();
    else if (cmd == "R") b.MoveRight();
    else if (cmd == "H") b.MoveHome();
    else if (cmd == "E") b.MoveEnd();
    else if (cmd == "B") b.Backspace();
    else if (cmd == "D") b.Delete();
    else if (cmd[0] == 'S') {
      const std::size_t comma = cmd.find(',');
      b.SetSel(std::stoi(cmd.substr(1, comma - 1)), std::stoi(cmd.substr(comma + 1)));
    }
  }
}

struct KeyCase {
  const char* mask;
  const char* start;  // edit text before the keys
  const char* keys;
  const char* text;   // edit text after them
  int caret;          // SelStart after them
  int refused;        // characters that fit nowhere
};

class MaskKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MaskKeys, KeysGiveTextAndCaret) {
  ScopedLocale german(GermanLocale());
  const KeyCase& c = GetParam();
  TMaskEditBuffer b{TEditMask(c.mask)};
  b.SetText(c.start);
  int refused = 0;
  RunKeys(b, c.keys, &refused);
  EXPECT_EQ(b.Text(), c.text);
  EXPECT_EQ(b.SelStart(), c.caret);
  EXPECT_EQ(refused, c.refused);
  // The caret of a masked edit is one selected character, except at the end.
  EXPECT_EQ(b.SelLength(), b.SelStart() < static_cast<int>(b.Text().size()) ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MaskKeys,
    ::testing::Values(
        // The date separator of the locale stands for "/"; literals are skipped while typing.
        KeyCase{"!99/99/00;1;_", "", "1203", "12.03.__", 6, 0},
        KeyCase{"!99/99/00;1;_", "", "120399", "12.03.99", 8, 0},
        // The next literal typed into an optional field jumps to the field after it.
        KeyCase{"!90:00;1;_", "", "1:", "1_:__", 3, 0},
        KeyCase{"!90:00;1;_", "", "1:45", "1_:45", 5, 0},
        // A literal typed on itself passes over it.
        KeyCase{"00-00", "", "12-3", "12-3_", 4, 0},
        // Characters of the wrong kind are refused and leave text and caret alone.
        KeyCase{"000", "", "a1b", "1__", 1, 2},
        KeyCase{"#00", "", "-12", "-12", 3, 0},
        KeyCase{"#00", "", "+x", "+__", 1, 1},
        KeyCase{"LLAA", "", "ab1c", "ab1c", 4, 0},
        KeyCase{"LLAA", "", "1", "____", 0, 1},
        KeyCase{"cC", "", "%&", "%&", 2, 0},
        // Case switches: ">" upper, "<" lower, "<>" neither; Windows-1252 letters included.
        KeyCase{">LL<ll", "", "abCD", "ABcd", 4, 0},
        KeyCase{">L<>L", "", "ab", "Ab", 2, 0},
        KeyCase{">L", "", "\xE4", "\xC4", 1, 0},
        // An escaped mask character is a literal.
        KeyCase{"\\A00", "", "12", "A12", 3, 0},
        // The literal the caret just skipped may be typed as well.
        KeyCase{"\\A00", "", "A12", "A12", 3, 0},
        KeyCase{"\\A00", "", "B", "A__", 1, 1},
        // "_" stands as a blank literal.
        KeyCase{"00_00", "", "1234", "12 34", 5, 0},
        // Typing at the end is refused.
        KeyCase{"00", "12", "{E}3", "12", 2, 1},
        // A blank typed empties the position.
        KeyCase{"99", "12", "{H} ", "_2", 1, 0},
        // Backspace empties the input position before the caret, skipping literals.
        KeyCase{"00-00", "12-34", "{E}{B}", "12-3_", 4, 0},
        KeyCase{"00-00", "12-34", "{E}{B}{B}{B}", "1_-__", 1, 0},
        KeyCase{"00-00", "12-34", "{B}", "12-34", 0, 0},
        // Delete empties the position under the caret and stays.
        KeyCase{"00-00", "12-34", "{D}", "_2-34", 0, 0},
        KeyCase{"00-00", "12-34", "{R}{R}{D}", "12-_4", 3, 0},
        // A selection is emptied first, then the character goes to its start.
        KeyCase{"00-00", "12-34", "{S1,3}9", "19-_4", 3, 0},
        KeyCase{"00-00", "12-34", "{S0,5}{D}", "__-__", 0, 0},
        KeyCase{"00-00", "12-34", "{S1,3}{B}", "1_-_4", 1, 0},
        // Caret moves skip the literals and stop at the ends.
        KeyCase{"00-00", "12-34", "{R}{R}", "12-34", 3, 0},
        KeyCase{"00-00", "12-34", "{L}", "12-34", 0, 0},
        KeyCase{"00-00", "12-34", "{E}{L}{L}", "12-34", 3, 0},
        KeyCase{"00-00", "12-34", "{E}{H}", "12-34", 0, 0},
        KeyCase{"-00", "", "{H}", "-__", 1, 0}));

// The locale's separators are read when the mask is set.
TEST(EditMask, SeparatorsFollowTheLocale) {
  {
    ScopedLocale english(EnglishLocale());
    TMaskEditBuffer b{TEditMask("!99/99/0000;1;_")};
    RunKeys(b, "1/2/2024");
    EXPECT_EQ(b.Text(), "1_/2_/2024");
    EXPECT_EQ(TEditMask("!99/99/0000;1;_").StripText(b.Text()), "1 /2 /2024");
  }
  {
    ScopedLocale german(GermanLocale());
    TMaskEditBuffer b{TEditMask("!99/99/0000;1;_")};
    RunKeys(b, "1.2.2024");
    EXPECT_EQ(b.Text(), "1_.2_.2024");
  }
}

TEST(EditMask, Fields) {
  struct Case {
    const char* mask;
    bool masked;
    int length;
    bool keep;
    char blank;
    bool leading;
  };
  const Case cases[] = {
      {"00", true, 2, true, '_', false},
      {"00;0", true, 2, false, '_', false},
      {"00;1;*", true, 2, true, '*', false},
      {"00;0; ", true, 2, false, ' ', false},
      {"!00;;#", true, 2, true, '#', true},
      {"\\;0", true, 2, true, '_', false},  // an escaped ";" is a literal
      {"<>", false, 0, true, '_', false},
      {";0;_", false, 0, false, '_', false},
      {"", false, 0, true, '_', false},
      {"00\\", true, 2, true, '_', false},  // a lone escape at the end stands for nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    const TEditMask m(c.mask);
    EXPECT_EQ(m.IsMasked(), c.masked);
    EXPECT_EQ(m.Length(), c.length);
    EXPECT_EQ(m.KeepLiterals(), c.keep);
    EXPECT_EQ(m.Blank(), c.blank);
    EXPECT_EQ(m.LeadingBlanks(), c.leading);
  }
}

TEST(EditMask, ValuesInAndOut) {
  ScopedLocale german(GermanLocale());
  struct Case {
    const char* mask;
    const char* value;  // as Text is assigned
    const char* edit;   // the edit text it gives
    const char* text;   // Text read back
  };
  const Case cases[] = {
      // Without literals: the value fills the input positions in order.
      {"00-00;0;_", "1234", "12-34", "1234"},
      {"00-00;0;_", "12", "12-__", "12"},
      {"00-00;0;_", "12x4", "12-_4", "12 4"},  // a character of the wrong kind leaves a gap
      {"00-00;0;_", "123456", "12-34", "1234"},
      // With literals: a literal of the value is taken, a missing one put in.
      {"00-00;1;_", "12-34", "12-34", "12-34"},
      {"00-00;1;_", "1234", "12-34", "12-34"},
      {"!99/99/00;1;_", "", "__.__.__", "  .  .  "},
      // "!": a short value stands at the end.
      {"!99:99;1;_", "1:30", "_1:30", " 1:30"},
      {"!9999;0;_", "12", "__12", "12"},
      {"9999;0;_", "12", "12__", "12"},
      {">LL;0", "ab", "AB", "AB"},
      {"999;0;*", "1 2", "1*2", "1 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " <- " + c.value);
    const TEditMask m(c.mask);
    const std::string edit = m.FormatText(c.value);
    EXPECT_EQ(edit, c.edit);
    EXPECT_EQ(m.StripText(edit), c.text);
    // Text read back and assigned again gives the same edit text.
    EXPECT_EQ(m.FormatText(m.StripText(edit)), edit);
  }
}

TEST(EditMask, LayTextKeepsTheLayout) {
  const TEditMask m("00-LL;1;_");
  EXPECT_EQ(m.LayText("12-ab"), "12-ab");
  EXPECT_EQ(m.LayText("1x+a"), "1_-a_");  // misfits are emptied, literals always the mask's
  EXPECT_EQ(m.LayText("1234567"), "12-__");
  EXPECT_EQ(m.LayText(""), "__-__");
}

TEST(EditMask, PasteGoesThroughTheMask) {
  ScopedLocale german(GermanLocale());
  struct Case {
    const char* mask;
    const char* start;
    int selStart, selLength;
    const char* clip;
    const char* text;
    int caret;
  };
  const Case cases[] = {
      {"!99/99/00;1;_", "", 0, 1, "12.03.99", "12.03.99", 8},
      {"00-00", "", 0, 1, "12x34", "12-34", 5},         // misfits dropped
      {"00-00", "", 0, 1, "1234567", "12-34", 5},       // stops at the end
      {"00-00", "", 0, 1, "12\n34", "12-__", 3},        // the first line only
      {"90-00", "", 0, 1, "1-3", "1_-3_", 4},           // a literal jumps to the next field
      {"00-00", "12-34", 1, 3, "9", "19-_4", 3},        // the selection is emptied first
      {"00-00", "12-34", 3, 1, "", "12-34", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " <- " + c.clip);
    TMaskEditBuffer b{TEditMask(c.mask)};
    b.SetText(c.start);
    b.SetSel(c.selStart, c.selLength);
    b.Paste(c.clip);
    EXPECT_EQ(b.Text(), c.text);
    EXPECT_EQ(b.SelStart(), c.caret);
  }
}

TEST(EditMask, FirstMissingRequiredPosition) {
  ScopedLocale german(GermanLocale());
  struct Case {
    const char* mask;
    const char* edit;
    int missing;
  };
  const Case cases[] = {
      {"00-00", "12-3_", 4},
      {"00-00", "12-34", -1},
      {"99-00", "__-12", -1},  // optional positions may stay empty
      {"LL", "A_", 1},
      {"!99/99/00;1;_", "__.__.__", 6},
      {"0;1; ", " ", 0},       // a blank as the empty mark counts as missing
      {"Cc", "x", -1},
      {"Cc", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " / " + c.edit);
    EXPECT_EQ(TEditMask(c.mask).FirstMissing(c.edit), c.missing);
  }
}

}  // namespace
