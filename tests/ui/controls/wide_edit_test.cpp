// Wide text in edits and combo boxes: typed characters above 255 go in while the key handlers
// see 255 and may drop them, an input-method commit comes as one WM_CHAR per character, the text
// survives style changes; the wide string list's text, search and copies.
#include "ui/controls/wide_edit.h"
#include "ui/controls/wide_strings.h"

#include "platform/gui/forms.h"
#include "tests/support/pump.h"
#include "tests/support/ui_rig.h"

#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets its own fixture, so each starts with a fresh form and an empty edit. The edit is
// created with the form as its owner and is held here by a plain pointer, so tests use it without
// deleting it.
struct WideFixture : ::testing::Test {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TQsgUniEdit* edit = nullptr;
  void SetUp() override {
    form->SetBounds(10, 10, 300, 200);
    edit = new TQsgUniEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 150, 24);
    form->Show();
    edit->SetFocus();
    // Focus can arrive after SetFocus has returned, so events are run until the edit reports it,
    // up to the limit of 2000. The typing in the tests relies on this state.
    PumpUntil([&] { return edit->Focused(); }, 2000);
  }
};

// A list of wide strings kept in memory, for the list operations.
class MemoryWideStrings : public TWideStrings {
public:
  // A negative index turns into a very large std::size_t in the cast, so at() throws
  // std::out_of_range for it just as it does for an index past the end.
  std::u16string Get(int Index) const override { return items_.at(static_cast<std::size_t>(Index)).first; }
  int GetCount() const override { return static_cast<int>(items_.size()); }
  TObject* GetObject(int Index) const override { return items_.at(static_cast<std::size_t>(Index)).second; }
  void PutObject(int Index, TObject* Object) override { items_.at(static_cast<std::size_t>(Index)).second = Object; }
  // The new entry starts without an object. Index may equal the count, which appends; beyond that
  // the iterator arithmetic has no check, so callers keep it within 0 to the count.
  void Insert(int Index, const std::u16string& S) override { items_.insert(items_.begin() + Index, {S, nullptr}); }
  void Delete(int Index) override { items_.erase(items_.begin() + Index); }
  void Clear() override { items_.clear(); }
  int updates = 0;

protected:
  void SetUpdateState(bool Updating) override {
    if (Updating) ++updates;
  }

private:
  // Text and object sit in one pair, so inserting or deleting an entry cannot shift one against
  // the other. The pointers are not owned: Delete and Clear drop them without freeing anything.
  std::vector<std::pair<std::u16string, TObject*>> items_;
};

}  // namespace

TEST_F(WideFixture, WideCharacterGoesInAndHandlersSee255) {
  std::vector<int> seen;
  // char may be signed, and then 255 would be stored as -1; the cast to unsigned char gives the
  // same number on either kind of platform.
  edit->OnKeyPress = [&](TObject*, char& key) { seen.push_back(static_cast<unsigned char>(key)); };
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  TypeText(edit, QString::fromUtf8("a中文"));
  EXPECT_EQ(edit->Text(), u"a中文");
  // A character outside the code page becomes one question mark, so the three wide characters give
  // three bytes.
  EXPECT_EQ(edit->AnsiText(), "a??");
  EXPECT_EQ(seen, (std::vector<int>{'a', 255, 255}));
  EXPECT_EQ(changes, 3) << "each wide character is a change even where the 8-bit text looks alike";

  // Setting the key to 0 drops the character. The text from the first half is still there, so of
  // the two typed here just the b is added at its end.
  edit->OnKeyPress = [](TObject*, char& key) {
    if (static_cast<unsigned char>(key) == 255) key = 0;
  };
  TypeText(edit, QString::fromUtf8("字b"));
  EXPECT_EQ(edit->Text(), u"a中文b");
  edit->OnKeyPress = [](TObject*, char& key) {
    if (static_cast<unsigned char>(key) == 255) key = 'x';
  };
  TypeText(edit, QString::fromUtf8("字"));
  EXPECT_EQ(edit->Text(), u"a中文bx") << "a replacement wins over the wide character";
}

TEST_F(WideFixture, InputMethodCommitArrivesAsOneCharacterEach) {
  MessageLog log;
  log.Watch(edit, "edit");
  // With the log limited to WM_CHAR its size is the number of characters delivered: three in the
  // commit, three entries. Other messages would upset the count.
  log.Only({WM_CHAR});
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("北京市"));
  // sendEvent returns after the event has been handled, so log and text can be checked at once
  // without pumping.
  QApplication::sendEvent(edit->Widget(), &commit);
  EXPECT_EQ(log.Entries().size(), 3u);
  EXPECT_EQ(edit->Text(), u"北京市");
}

TEST_F(WideFixture, TextSetBeforeShowingAndAcrossStyleChangesStays) {
  // The button is a local with the form as owner, so it is destroyed at the end of the test body,
  // before the fixture's form.
  TQsgUniEditBtn button(form.get());
  EXPECT_EQ(button.Text(), u"") << "the wide edit with button starts empty";
  // The text is set while the control has no parent yet, and must still be there once it has been
  // given one and shown.
  button.SetText(u"Größe 中");
  button.SetParent(form.get());
  button.SetTop(60);
  button.Show();
  EXPECT_EQ(button.Text(), u"Größe 中");
  button.SetRightAlign(true);
  EXPECT_EQ(button.Text(), u"Größe 中");
  int clicks = 0;
  button.OnClickBtn = [&](TObject*) { ++clicks; };
  button.SetFocus();
  PumpUntil([&] { return button.Focused(); }, 2000);
  SendKey(&button, VK_F4, ssCtrl);
  EXPECT_EQ(clicks, 1) << "F4 opens whatever modifiers are held";
  // With the editor disabled both kinds of character are kept out, the 8-bit x as well as the wide
  // one.
  button.SetEditorEnabled(false);
  TypeText(&button, QString::fromUtf8("x中"));
  EXPECT_EQ(button.Text(), u"Größe 中");
}

TEST(WideStrings, TextSplitsAtEveryKindOfBreak) {
  MemoryWideStrings list;
  // The last literal is split because a hex escape takes every hex digit after it: written
  // together, the a of acht would become part of the escape. The CR LF pair counts as one break,
  // while two LF in a row leave an empty line between them.
  list.SetTextStr(u"eins\r\nzwei\n\ndrei\rvier\u2028fünf\u2029sechs\x0Bsieben\x0C" u"acht");
  std::vector<std::u16string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"eins", u"zwei", u"", u"drei", u"vier", u"fünf", u"sechs",
                                                u"sieben", u"acht"}));
  list.SetTextStr(u"a\r\nb\r\n");
  EXPECT_EQ(list.Count(), 2) << "a final break adds no empty line";
  EXPECT_EQ(list.GetTextStr(), u"a\r\nb\r\n");
  // The length is given because a string built from the pointer alone would end at the zero. The
  // zero itself counts as a break, leaving x and y.
  list.SetTextStr(std::u16string(u"x\0y", 3));
  EXPECT_EQ(list.Count(), 2);
}

TEST(WideStrings, SearchIgnoresCaseEqualsDoesNot) {
  MemoryWideStrings a, b;
  a.Add(u"Straße");
  a.Add(u"ÄRGER");
  EXPECT_EQ(a.IndexOf(u"ärger"), 1);
  // Ignoring case does not turn ß into ss, so the two spellings stay different and the search
  // gives -1.
  EXPECT_EQ(a.IndexOf(u"strasse"), -1);
  b.Add(u"Straße");
  b.Add(u"ärger");
  EXPECT_FALSE(a.Equals(b));
  b.Put(1, u"ÄRGER");
  EXPECT_TRUE(a.Equals(b));
  int tag = 0;
  // The address serves to follow one entry's object through Exchange and Move. It belongs to an
  // int, so nothing may use it as a real TObject.
  auto* object = reinterpret_cast<TObject*>(&tag);
  a.PutObject(0, object);
  a.Exchange(0, 1);
  EXPECT_EQ(a[1], u"Straße");
  EXPECT_EQ(a.Objects(1), object);
  a.Move(1, 0);
  EXPECT_EQ(a[0], u"Straße");
  EXPECT_EQ(a.Objects(0), object);

  TStringList ansi;
  ansi.Assign(&a);
  // The ß becomes the single byte DF. The literal is split there since the following e is a hex
  // digit too.
  EXPECT_EQ(ansi.Strings(0), "Stra\xDF" "e");
  ansi.Add("neu");
  // Assign replaces what b held: three entries afterwards, not its former two plus three.
  b.Assign(&ansi);
  EXPECT_EQ(b.Count(), 3);
  EXPECT_EQ(b[2], u"neu");
  EXPECT_EQ(b.AnsiStrings().Strings(0), "Stra\xDF" "e");
  // Adding through the 8-bit view changes the wide list itself. Byte 80 is the euro sign in code
  // page 1252, so that is what entry 3 reads.
  b.AnsiStrings().Add("\x80");
  EXPECT_EQ(b[3], u"€");
}

TEST_F(WideFixture, WideComboKeepsItsItemsAndText) {
  auto* combo = new TQSGUniComboBox(form.get());
  combo->SetParent(form.get());
  combo->SetBounds(10, 100, 150, 24);
  combo->Items().Add(u"北京");
  combo->Items().Add(u"Zürich");
  EXPECT_EQ(combo->Items().Count(), 2);
  EXPECT_EQ(combo->Items()[0], u"北京");
  // The search ignores case beyond ASCII as well, matching Ü with ü.
  EXPECT_EQ(combo->Items().IndexOf(u"ZÜRICH"), 1);
  combo->UserSelect(0);
  EXPECT_EQ(combo->Text(), u"北京");
  combo->Items().Clear();
  EXPECT_EQ(combo->Items().Count(), 0);
  EXPECT_EQ(combo->Text(), u"北京") << "clearing the items keeps the text";
  // The list is empty here, so position 5 lies past its end; the insert raises an error instead of
  // appending.
  EXPECT_THROW(combo->Items().Insert(5, u"x"), EOutOfResources);
  combo->SetButtonWidth(40);
  // The width of 40 is not taken over: the result is the scroll bar width plus 4, for example 21
  // with a bar of 17.
  EXPECT_EQ(combo->ButtonWidth(), VerticalScrollBarWidth() + 4);

  combo->SetFocus();
  PumpUntil([&] { return combo->Focused(); }, 2000);
  // The text chosen earlier outlived the clearing of the items, so it is removed before typing.
  combo->SetText(u"");
  std::vector<int> seen;
  combo->OnKeyPress = [&](TObject*, char& key) { seen.push_back(static_cast<unsigned char>(key)); };
  TypeText(combo, QString::fromUtf8("中a"));
  EXPECT_EQ(combo->Text(), u"中a");
  EXPECT_EQ(seen, (std::vector<int>{255, 'a'}));
}

TEST_F(WideFixture, WideMemoTakesReturnsAndTabsOnlyWhenAsked) {
  auto* memo = new TQsgUniMemo(form.get());
  memo->SetParent(form.get());
  memo->SetTop(50);
  EXPECT_EQ(memo->Width(), 200);
  EXPECT_EQ(memo->Height(), 100);
  memo->SetText(u"北\r\n京");
  EXPECT_EQ(memo->LineCount(), 2);
  EXPECT_EQ(memo->Text(), u"北\r\n京");
  memo->SetFocus();
  PumpUntil([&] { return memo->Focused(); }, 2000);
  // The line break counts as two positions, so 北 is at 0, the break at 1 and 2, 京 at 3, and 4 is
  // the end of the text.
  memo->SetSel(4, 4);
  std::vector<int> seen;
  memo->OnKeyPress = [&](TObject*, char& key) { seen.push_back(static_cast<unsigned char>(key)); };
  TypeText(memo, QString::fromUtf8("市\r"));
  EXPECT_EQ(memo->Text(), u"北\r\n京市") << "Enter is not the memo's";
  memo->SetWantReturns(true);
  TypeText(memo, QString::fromUtf8("\r中"));
  EXPECT_EQ(memo->Text(), u"北\r\n京市\r\n中");
  // The handler sees Return both times, also when the memo then leaves it out of the text.
  // WantReturns decides about the insertion, not about the event.
  EXPECT_EQ(seen, (std::vector<int>{255, '\r', '\r', 255}));
  // The DLGC_WANTTAB bit in the answer tells dialog navigation that the control wants the Tab key
  // for itself.
  EXPECT_EQ(memo->Perform(WM_GETDLGCODE) & DLGC_WANTTAB, 0);
  memo->SetWantTabs(true);
  EXPECT_NE(memo->Perform(WM_GETDLGCODE) & DLGC_WANTTAB, 0);
  memo->SetSel(0, 1);
  EXPECT_EQ(memo->SelLength(), 1);
  memo->SetWordWrap(false);
  memo->SetScrollBars(ssBoth);
  EXPECT_EQ(memo->Text(), u"北\r\n京市\r\n中") << "style changes keep the text";
}

// An input-method commit reaches the wide memo as it reaches the wide edit: a character each, the
// key handlers seeing them (255 for one outside the code page), the length limit and read-only
// state holding.
TEST_F(WideFixture, InputMethodCommitReachesTheWideMemoAsTypedCharacters) {
  auto* memo = new TQsgUniMemo(form.get());
  memo->SetParent(form.get());
  memo->SetTop(50);
  memo->SetFocus();
  PumpUntil([&] { return memo->Focused(); }, 2000);
  std::vector<int> seen;
  memo->OnKeyPress = [&](TObject*, char& key) {
    seen.push_back(static_cast<unsigned char>(key));
    if (key == 'x') key = 0;
  };
  auto commit = [&](const char* Utf8) {
    QInputMethodEvent e;
    e.setCommitString(QString::fromUtf8(Utf8));
    // The event goes to the memo's TextWidget, whereas the edit's commit is sent to its Widget.
    QApplication::sendEvent(memo->TextWidget(), &e);
  };
  commit("北äx京");
  EXPECT_EQ(memo->Text(), u"北ä京") << "the handler dropped x";
  // ä is in the code page and arrives as its own byte E4; the two Chinese characters arrive as
  // 255. The dropped x is listed too, since the handler records it before clearing it.
  EXPECT_EQ(seen, (std::vector<int>{255, 0xE4, 'x', 255}));
  memo->SetMaxLength(4);
  // Three characters are in the memo and the limit is 4, so the first of the two goes in and the
  // second is cut off.
  commit("市場");
  EXPECT_EQ(memo->Text(), u"北ä京市");
  memo->SetReadOnly(true);
  commit("中");
  EXPECT_EQ(memo->Text(), u"北ä京市");
}
