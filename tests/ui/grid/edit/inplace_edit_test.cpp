// The grid's text editor: what each text editor type lets in when typed and when pasted, the
// length limit, autocomplete from the lookup list, the right alignment (VAlign).
#include <gtest/gtest.h>

#include "platform/gui/qt/clipboard.h"
#include "platform/gui/message_beep.h"
#include "tests/support/locale_fixture.h"
#include "tests/ui/grid/edit/edit_stage.h"

namespace {

// One typing run: the keys sent, the text the editor then shows, and how many beeps the whole run
// logs. A dropped character need not beep, so text and beeps are checked apart.
struct TypedCase {
  TEditorType type;
  std::string typed;
  std::string shown;
  std::size_t beeps;
};

TEST(InplaceEditFilter, EachTextTypeLetsInWhatItsRuleAllowsAndBeepsOnlyForNumbersAndValidChars) {
  // German separators are in force here: the comma is the decimal sign and the point groups
  // thousands, which is why "1.000" ends as "1000" and "-1,5" keeps its comma.
  ScopedLocale german(GermanLocale());
  // Refused keys beep once each while the rest of the text goes on: in "-12a-3" the letter and the
  // second minus are refused, which leaves "-123" and two beeps. The positive types refuse the
  // leading minus as well.
  const TypedCase cases[] = {
      {edNormal, "aB1-,.", "aB1-,.", 0},
      {edNumeric, "-12a-3", "-123", 2},
      {edPositiveNumeric, "-12a3", "123", 2},
      {edFloat, "-1,5,2x", "-1,52", 1},      // a second separator is dropped without a beep
      {edFloat, "1.000", "1000", 0},           // the thousand separator is dropped silently
      {edPositiveFloat, "-2,5", "2,5", 1},
      {edUpperCase, "abc", "ABC", 0},
      {edCapital, "abc", "ABC", 0},
      {edLowerCase, "AbC", "abc", 0},
      {edMixedCase, "hans meier", "Hans Meier", 0},
      {edValidChars, "a1b2", "12", 2},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.typed);
    EditStage stage;
    // Set for every type on purpose: the edNormal row still takes letters and signs, so the list
    // restricts only edValidChars.
    stage.grid->ValidChars = "0123456789";
    stage.grid->DefaultEditor = c.type;
    stage.Show();
    stage.Key(VK_F2);
    ASSERT_TRUE(stage.EditorShown());
    // The log lives outside the stage and would carry beeps over from the case before, so it is
    // emptied right before the typing.
    ClearMessageBeepLog();
    stage.Type(c.typed);
    EXPECT_EQ(stage.Editor()->Text(), c.shown);
    EXPECT_EQ(MessageBeepLog().size(), c.beeps);
  }
}

TEST(InplaceEditFilter, TheLengthLimitDropsCharactersSilentlyAndKeepsBackspace) {
  EditStage stage;
  stage.grid->SetMaxEditLength(3);
  stage.Show();
  stage.Key(VK_F2);
  ClearMessageBeepLog();
  stage.Type("abcd");
  EXPECT_EQ(stage.Editor()->Text(), "abc");
  EXPECT_TRUE(MessageBeepLog().empty());
  // The text is at its limit of three here, so this shows that Backspace is not counted as one
  // more character and dropped.
  stage.Key(VK_BACK);
  EXPECT_EQ(stage.Editor()->Text(), "ab");
  // A new limit holds for the open editor at once.
  stage.grid->SetMaxEditLength(4);
  // "ab" leaves room for two more under the limit of four: x and y go in and z is dropped.
  stage.Type("xyz");
  EXPECT_EQ(stage.Editor()->Text(), "abxy");
}

// One paste at the end of the cell's text; for a refused paste the text after equals the text
// before.
struct PasteCase {
  TEditorType type;
  std::string before;
  std::string pasted;
  std::string after;
};

// Unlike typing, a paste is not filtered character by character: "2x" after "1" leaves "1", not
// "12". Line breaks are the exception: they are taken out first, so "0\r\n" passes as "0".
TEST(InplaceEditPaste, APasteGoesInOnlyWhenTheWholeTextObeysTheTypesRule) {
  ScopedLocale english(EnglishLocale());
  const PasteCase cases[] = {
      {edNumeric, "1", "23", "123"},
      {edNumeric, "1", "2x", "1"},
      {edPositiveNumeric, "", "-5", ""},
      {edFloat, "", "-2.5", "-2.5"},
      {edPositiveFloat, "", "-2.5", ""},
      {edUpperCase, "A", "bc", "ABC"},
      {edMixedCase, "", "anna karenina", "Anna Karenina"},
      {edValidChars, "", "1a", ""},
      {edValidChars, "1", "0\n\b", "1"},  // a backspace is no character to paste
      {edValidChars, "1", "0\r\n", "10"},
      {edNormal, "x", "line\r\n", "xline"},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.pasted);
    EditStage stage;
    stage.grid->ValidChars = "0123456789";
    stage.grid->DefaultEditor = c.type;
    stage.grid->SetCells(1, 1, c.before);
    stage.Show();
    stage.Key(VK_F2);
    ASSERT_TRUE(stage.EditorShown());
    // An empty selection at the end makes the paste append to the old text instead of replacing
    // some of it.
    stage.Editor()->SetSel(static_cast<int>(c.before.size()), static_cast<int>(c.before.size()));
    std::string after;
    int afterEvents = 0;
    stage.grid->OnClipboardAfterPasteCell = [&](TObject*, int, int, const std::string& Value) {
      after = Value;
      ++afterEvents;
    };
    SetClipboardText(c.pasted);
    stage.Editor()->PasteFromClipboard();
    EXPECT_EQ(stage.Editor()->Text(), c.after);
    // Refused or not, the paste is reported with the editor's text.
    EXPECT_EQ(afterEvents, 1);
    EXPECT_EQ(after, c.after);
  }
}

// The limit is held against the text as it would be after the paste, without the selected part: 2
// - 1 + 2 = 3 fits, 3 - 1 + 2 = 4 does not. A paste that is too long is refused whole, not cut to
// fit.
TEST(InplaceEditPaste, APasteLongerThanTheLimitOrMakingTheTextTooLongChangesNothing) {
  EditStage stage;
  stage.grid->SetMaxEditLength(3);
  stage.grid->SetCells(1, 1, "ab");
  stage.Show();
  stage.Key(VK_F2);
  stage.Editor()->SetSel(1, 2);  // "b" selected
  SetClipboardText("xy");        // "a" + "xy" fits
  stage.Editor()->PasteFromClipboard();
  EXPECT_EQ(stage.Editor()->Text(), "axy");
  EXPECT_EQ(stage.Editor()->SelText(), "xy");
  stage.Editor()->SetSel(2, 3);
  SetClipboardText("12");  // "ax" + "12" would be four
  stage.Editor()->PasteFromClipboard();
  EXPECT_EQ(stage.Editor()->Text(), "axy");
}

// Both items begin with the typed letters, and the one added first is taken. Case is ignored in
// the match, and the typed small b stays in the text.
TEST(InplaceEditLookup, TypingCompletesFromTheLookupListWithTheTailSelected) {
  EditStage stage;
  stage.grid->Lookup = true;
  stage.grid->LookupItems()->Add("Berlin");
  stage.grid->LookupItems()->Add("Bern");
  stage.Show();
  stage.Key(VK_F2);
  stage.Type("ber");
  EXPECT_EQ(stage.Editor()->Text(), "berlin");
  EXPECT_EQ(stage.Editor()->SelText(), "lin");
  stage.Key(VK_BACK);  // Backspace removes the completion and completes nothing
  EXPECT_EQ(stage.Editor()->Text(), "ber");
}

}  // namespace

TEST(InplaceEdit, VAlignPutsTheTextAtTheEditorsRightEdgeForEveryCell) {
  EditStage s;
  TQvStringGrid& g = *s.grid;
  g.SetWordWrap(false);
  s.Show();
  s.Key(VK_F2);
  ASSERT_TRUE(s.EditorShown());
  TQvInplaceEdit* e = s.Editor();
  s.Type("ab");
  EXPECT_LT(e->PosFromChar(0).X, e->Width() / 2) << "left-aligned by default";
  // Despite its name the property moves the text horizontally, and it does so in the editor that
  // is already open.
  e->SetVAlign(true);
  EXPECT_GT(e->PosFromChar(0).X, e->Width() / 2);
  s.Key(VK_RETURN);
  g.SetCol(2);
  s.Key(VK_F2);
  ASSERT_TRUE(s.EditorShown());
  s.Type("cd");
  EXPECT_TRUE(s.Editor()->VAlign());
  EXPECT_GT(s.Editor()->PosFromChar(0).X, s.Editor()->Width() / 2) << "kept for the next cell";
  // The pointer was taken while the first cell was edited, so these lines rely on the grid using
  // the same editor object for the second cell.
  e->SetVAlign(false);
  EXPECT_LT(e->PosFromChar(0).X, e->Width() / 2);
}
