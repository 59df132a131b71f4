// CONTROL tags: finding, reading and rewriting in-cell controls, and the plain text of markup.
#include "ui/html/control_tags.h"
#include "ui/html/markup.h"

#include <gtest/gtest.h>

// Runs the control tag functions on literal markup and compares whole strings, so the attribute
// order and escaping of a rewritten tag are pinned too. Lookups go by ID and yield an empty
// string, 0 or false when nothing matches. SetControlValue edits its string in place, while
// UncheckRadioControls returns a new one. No state is shared between the tests.
TEST(ControlTags, ScanningNeedsTheBlankAfterControl) {
  EXPECT_TRUE(HasControlTag("x <controls> y"));
  EXPECT_FALSE(HasControlTag("x <contro y"));
  // HasControlTag accepts the bare prefix, but the lookups need a blank after it, so "s" in the
  // CONTROLS tag is never found. Lower-case tags and attributes count.
  const std::string text = "<CONTROLS ID=\"s\" TYPE=\"EDIT\"><control type=\"edit\" id=\"e\" maxlen=\"12x\" prop=\"99&amp;\">";
  EXPECT_EQ(NextEditControlID(text, ""), "e");
  // The leading digits are taken, so "12x" gives 12.
  EXPECT_EQ(GetControlMaxLen(text, "e"), 12);
  EXPECT_EQ(GetControlMaxLen(text, "nosuch"), 0);
  EXPECT_EQ(GetControlProp(text, "e"), "99&");
  EXPECT_EQ(GetControlProp(text, "s"), "");
}

TEST(ControlTags, NextEditControlSkipsButtonsChecksAndRadios) {
  const std::string text =
      "<CONTROL TYPE=\"BUTTON\" ID=\"b1\" WIDTH=\"40\"> <CONTROL TYPE=\"EDIT\" ID=\"e1\" WIDTH=\"40\">"
      "<CONTROL TYPE=\"CHECK\" ID=\"c1\" WIDTH=\"20\"><CONTROL TYPE=\"COMBO\" ID=\"e2\" WIDTH=\"40\">";
  // An empty ID starts at the beginning of the text. COMBO counts as an edit control here.
  EXPECT_EQ(NextEditControlID(text, ""), "e1");
  EXPECT_EQ(NextEditControlID(text, "e1"), "e2");
  EXPECT_EQ(NextEditControlID(text, "e2"), "");
  // The starting ID may belong to a control that is itself skipped, but an unknown one ends the
  // search instead of restarting it.
  EXPECT_EQ(NextEditControlID(text, "b1"), "e1");
  EXPECT_EQ(NextEditControlID(text, "nosuch"), "");
}

TEST(ControlTags, ValuesRewrittenAndReadBackUnchanged) {
  std::string text = "a <CONTROL TYPE=\"edit\" ID=\"e1\" WIDTH=\"80\" PROP=\"99/99\" MAXLEN=\"5\" VALUE=\"old\"> b";
  const std::string value = "a \"b\" & c";
  ASSERT_TRUE(SetControlValue(text, "e1", value));
  // The tag is rebuilt, not patched: attributes come out in a fixed order, the type in capitals
  // and blanks as &nbsp;. The absent HEIGHT is left out.
  EXPECT_EQ(text,
            "a <CONTROL ID=\"e1\" VALUE=\"a&nbsp;&quot;b&quot;&nbsp;&amp;&nbsp;c\" WIDTH=\"80\" TYPE=\"EDIT\" "
            "PROP=\"99/99\" MAXLEN=\"5\"> b");
  // ReadControlAttributes takes the inside of the tag, without its angle brackets.
  const std::size_t lt = text.find('<'), gt = text.find('>');
  const TControlAttributes a = ReadControlAttributes(text.substr(lt + 1, gt - lt - 1));
  EXPECT_EQ(a.Value, value);
  EXPECT_EQ(a.Prop, "99/99");
  EXPECT_EQ(a.Type, "EDIT");
  EXPECT_EQ(a.Height, "");

  // Texts that look like entities survive the round trip.
  for (const std::string v : {"&nbsp;", "&amp;lt;", "x&#65;", "<b>", "\xE9t\xE9 \x80"}) {
    std::string t = "<CONTROL TYPE=\"EDIT\" ID=\"x\" WIDTH=\"9\">";
    ASSERT_TRUE(SetControlValue(t, "x", v));
    EXPECT_EQ(ReadControlAttributes(t.substr(1, t.size() - 2)).Value, v) << v;
  }
  std::string unchanged = text;
  EXPECT_FALSE(SetControlValue(unchanged, "nosuch", "v"));
  EXPECT_EQ(unchanged, text);
}

TEST(ControlTags, RadioGroupKeepsOneChecked) {
  std::string text =
      "<CONTROL TYPE=\"RADIO\" ID=\"r1\" VALUE=\"TRUE\" WIDTH=\"20\" HEIGHT=\"18\">"
      "<CONTROL TYPE=\"RADIO\" ID=\"r2\" VALUE=\"FALSE\" WIDTH=\"20\" HEIGHT=\"18\">"
      "<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"TRUE\" WIDTH=\"20\">";
  // Unchecking must come first; after SetControlValue it would clear r2 as well. The check box
  // keeps its original attribute order because its tag is not rewritten.
  text = UncheckRadioControls(text);
  ASSERT_TRUE(SetControlValue(text, "r2", "TRUE"));
  EXPECT_EQ(text,
            "<CONTROL ID=\"r1\" VALUE=\"FALSE\" WIDTH=\"20\" TYPE=\"RADIO\" HEIGHT=\"18\">"
            "<CONTROL ID=\"r2\" VALUE=\"TRUE\" WIDTH=\"20\" TYPE=\"RADIO\" HEIGHT=\"18\">"
            "<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"TRUE\" WIDTH=\"20\">");
}

TEST(ControlTags, EveryRadioIsUncheckedWhereItStandsWhateverItsId) {
  // A radio that shares its ID with an earlier control, and one without an ID: looked up by ID,
  // the earlier control would be rewritten and the radio stay checked.
  const std::string text =
      "<CONTROL TYPE=\"EDIT\" ID=\"r1\" VALUE=\"TRUE\" WIDTH=\"20\"> "
      "<CONTROL TYPE=\"RADIO\" ID=\"r1\" VALUE=\"TRUE\" WIDTH=\"20\"> "
      "<CONTROL TYPE=\"CHECK\" VALUE=\"TRUE\" WIDTH=\"20\"> "
      "<CONTROL TYPE=\"RADIO\" VALUE=\"TRUE\" WIDTH=\"20\">!";
  EXPECT_EQ(UncheckRadioControls(text),
            "<CONTROL TYPE=\"EDIT\" ID=\"r1\" VALUE=\"TRUE\" WIDTH=\"20\"> "
            "<CONTROL ID=\"r1\" VALUE=\"FALSE\" WIDTH=\"20\" TYPE=\"RADIO\"> "
            "<CONTROL TYPE=\"CHECK\" VALUE=\"TRUE\" WIDTH=\"20\"> "
            "<CONTROL ID=\"\" VALUE=\"FALSE\" WIDTH=\"20\" TYPE=\"RADIO\">!");
  // An unclosed radio tag has no type.
  EXPECT_EQ(UncheckRadioControls("<CONTROL TYPE=\"RADIO\" VALUE=\"TRUE\""), "<CONTROL TYPE=\"RADIO\" VALUE=\"TRUE\"");
}

TEST(ControlTags, ATagInsideAnotherIsPartOfItsText) {
  // The first tag has no ">" of its own: up to the next ">" it is one control, c1, as it is drawn.
  const std::string text =
      "<CONTROL TYPE=\"EDIT\" ID=\"c1\" WIDTH=\"20\" <CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"TRUE\"> "
      "<CONTROL TYPE=\"RADIO\" ID=\"e1\" VALUE=\"TRUE\" WIDTH=\"20\">";
  // The tag of c1 runs to the first ">", which swallows the inner EDIT e1; only the radio follows,
  // so there is no next edit control.
  EXPECT_EQ(NextEditControlID(text, "c1"), "");
  std::string edited = text;
  // For the same reason e1 here means the radio, and everything before the last "<" must stay as
  // it was.
  ASSERT_TRUE(SetControlValue(edited, "e1", "x"));
  EXPECT_EQ(edited, text.substr(0, text.rfind('<')) + "<CONTROL ID=\"e1\" VALUE=\"x\" WIDTH=\"20\" TYPE=\"RADIO\">");
  // The missing WIDTH is written out empty, unlike a missing HEIGHT.
  EXPECT_EQ(UncheckRadioControls("<CONTROL TYPE=\"RADIO\" ID=\"a\" VALUE=\"<CONTROL TYPE=\"RADIO\"> x"),
            "<CONTROL ID=\"a\" VALUE=\"FALSE\" WIDTH=\"\" TYPE=\"RADIO\"> x");
}

TEST(ControlTags, UnclosedTagReadsWithoutAttributes) {
  std::string text = "x <CONTROL TYPE=\"EDIT\" ID=\"e\"";
  EXPECT_EQ(NextEditControlID(text, ""), "");
  EXPECT_FALSE(SetControlValue(text, "e", "v"));
  EXPECT_EQ(ReadControlAttributes("").Type, "");
}

TEST(StripHtml, PlainTextOfMarkup) {
  // BR and HR in any case become CR LF and other tags vanish. A ">" outside a tag stays, as does a
  // "<" that is never closed, with the text after it.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"a<b>b</b><br>c", "ab\r\nc"}, {"x > y <i>z", "x > y z"}, {"a<b", "a<b"},
               {"1<HR>2<Br>3", "1\r\n2\r\n3"}, {"", ""},                  {"<a href=\"x\">link</a>", "link"}};
  for (const auto& c : cases) EXPECT_EQ(StripHTML(c.in), c.out) << c.in;
}
