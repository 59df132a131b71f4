// The markup language: tag recognition, attributes, colours, entities, numeric references,
// text preparation, tag removal and search-hit highlighting.
#include "ui/html/markup.h"

#include <gtest/gtest.h>

// Rows with the same first letter sit together because the letters after it decide: "<hi>" is
// Highlight, "<hr>" is Rule and "<hx>" is None. A blank before ">" is not ignored, so "<B >" and
// "<SUB >" are no tags, while forms with attributes are. Several closing tags share one kind:
// "</blink>" and "</body>" both give EndColor. The last rows cover input that stops right after
// the bracket or the slash.
TEST(MarkupTags, RecognisedByTheirFirstLetters) {
  struct Case {
    const char* tag;
    TMarkupTag kind;
  } cases[] = {
      {"<b>", TMarkupTag::Bold},          {"<B >", TMarkupTag::None},        {"<br>", TMarkupTag::LineBreak},
      {"<BLINK>", TMarkupTag::Blink},     {"<body bgcolor=\"x\">", TMarkupTag::Body},
      {"<a href=\"x\">", TMarkupTag::Anchor}, {"<CONTROL type=\"EDIT\">", TMarkupTag::Control},
      {"<e>", TMarkupTag::Error},         {"<font color=\"red\">", TMarkupTag::Font},
      {"<hi>", TMarkupTag::Highlight},    {"<hr>", TMarkupTag::Rule},        {"<hx>", TMarkupTag::None},
      {"<i>", TMarkupTag::Italic},        {"<ind x=\"5\">", TMarkupTag::Indent}, {"<img src=\"a\">", TMarkupTag::Image},
      {"<ix>", TMarkupTag::None},         {"<li>", TMarkupTag::ListItem},    {"<ol>", TMarkupTag::OrderedList},
      {"<ox>", TMarkupTag::None},         {"<p align=\"right\">", TMarkupTag::Paragraph},
      {"<r a=\"90\">", TMarkupTag::Rotate}, {"<s>", TMarkupTag::StrikeOut}, {"<strike>", TMarkupTag::StrikeOut},
      {"<sub>", TMarkupTag::Subscript},   {"<SUP>", TMarkupTag::Superscript}, {"<SUB >", TMarkupTag::None},
      {"<span style=\"x\">", TMarkupTag::Span}, {"<shad>", TMarkupTag::Shadow}, {"<u>", TMarkupTag::Underline},
      {"<ul>", TMarkupTag::UnorderedList}, {"<z>", TMarkupTag::Hidden},     {"<q>", TMarkupTag::None},
      {"</a>", TMarkupTag::EndAnchor},    {"</b>", TMarkupTag::EndBold},     {"</blink>", TMarkupTag::EndColor},
      {"</body>", TMarkupTag::EndColor},  {"</e>", TMarkupTag::EndError},    {"</font>", TMarkupTag::EndFont},
      {"</hi>", TMarkupTag::EndHighlight}, {"</i>", TMarkupTag::EndItalic},  {"</li>", TMarkupTag::EndListItem},
      {"</ol>", TMarkupTag::EndOrderedList}, {"</o>", TMarkupTag::None},     {"</p>", TMarkupTag::EndParagraph},
      {"</r>", TMarkupTag::EndRotate},    {"</s>", TMarkupTag::EndStrikeOut}, {"</strike>", TMarkupTag::EndStrikeOut},
      {"</sub>", TMarkupTag::EndSubSup},  {"</span>", TMarkupTag::EndSpan},  {"</shad>", TMarkupTag::EndShadow},
      {"</u>", TMarkupTag::EndUnderline}, {"</ul>", TMarkupTag::EndUnorderedList}, {"</z>", TMarkupTag::EndHidden},
      {"</>", TMarkupTag::None},          {"<", TMarkupTag::None},
  };
  for (const auto& c : cases) EXPECT_EQ(IdentifyMarkupTag(c.tag), c.kind) << c.tag;
}

TEST(MarkupTags, AttributesByNameInAnyCase) {
  const std::string attrs = " face=\"Arial\" Color=\"#ff0000\" bgcolor=\"clRed\" size=3";
  // The third argument decides the case of the value: false returns it in upper case, true as
  // written. The name matches in any case either way.
  EXPECT_EQ(GetMarkupAttribute(attrs, "FACE", false), "ARIAL");
  EXPECT_EQ(GetMarkupAttribute(attrs, "face", true), "Arial");
  EXPECT_EQ(GetMarkupAttribute(attrs, " COLOR", true), "#ff0000");  // the leading blank skips BGCOLOR
  EXPECT_EQ(GetMarkupAttribute(attrs, "BGCOLOR", true), "clRed");
  EXPECT_EQ(GetMarkupAttribute(attrs, "SIZE", true), "");  // unquoted
  // An absent attribute gives the same empty string as an unquoted one, so a caller cannot tell
  // the two apart.
  EXPECT_EQ(GetMarkupAttribute(attrs, "HREF", true), "");
}

TEST(MarkupColors, HexNamesAndSystemColours) {
  // The exact size is pinned, so adding or dropping a name in the table has to change this number
  // too.
  EXPECT_EQ(ColorNameCount(), 172);
  // The text has red first, while a TColor keeps red in its lowest byte, so the parts must be
  // swapped on reading.
  EXPECT_EQ(ColorFromValue("#FF0000"), clRed);
  EXPECT_EQ(ColorFromValue("#ff0000"), clRed);
  EXPECT_EQ(ColorFromValue("red"), clRed);
  EXPECT_EQ(ColorFromValue("clRed"), clRed);
  EXPECT_EQ(ColorFromValue("RED"), clRed);
  // An unknown name falls back to black and looks the same as a real black.
  EXPECT_EQ(ColorFromValue("nosuch"), clBlack);
  EXPECT_EQ(ColorFromName("rebeccapurple"), RGB(0x66, 0x33, 0x99));
  EXPECT_EQ(ColorFromName("grey"), ColorFromName("gray"));
  EXPECT_EQ(ColorFromName("aliceblue"), RGB(0xF0, 0xF8, 0xFF));
  EXPECT_EQ(ColorFromName("yellowgreen"), RGB(0x9A, 0xCD, 0x32));
  // System colours are found with or without the "cl" prefix, as this line and the next show.
  EXPECT_EQ(ColorFromName("btnface"), clBtnFace);
  EXPECT_EQ(ColorFromName("clHighlight"), clHighlight);
  // The mask keeps only the low byte; the higher bits are not checked here.
  EXPECT_EQ(ColorFromName("3ddkshadow") & 0xFF, 21);
  // The digits fill red, then green, then blue: "00" and "80" are read, and blue has none left.
  EXPECT_EQ(HexColor("#0080"), RGB(0, 0x80, 0));  // missing digits read as 0
}

TEST(MarkupEntities, EncodeAndDecodeWithTheTable) {
  EXPECT_EQ(EntityCount(), 83);
  // With false only the markup characters are encoded, so the blanks stay as they are.
  EXPECT_EQ(EncodeEntities("a<b & c", false), "a&lt;b &amp; c");
  EXPECT_EQ(EncodeEntities("\"x\" > y", false), "&quot;x&quot; &gt; y");
  // With true the whole table applies: bytes count as Windows-1252 characters, and even blanks,
  // "$" and apostrophes are replaced.
  EXPECT_EQ(EncodeEntities("\xC9t\xE9 5$ '\x80'", true), "&Eacute;t&eacute;&nbsp;5&dollar;&nbsp;&#39;&euro;&#39;");
  EXPECT_EQ(DecodeEntities("&Eacute;t&eacute;", true), "\xC9t\xE9");
  EXPECT_EQ(DecodeEntities("&Eacute;t&eacute;", false), "&Eacute;t&eacute;");
  EXPECT_EQ(DecodeEntities("&lt;b&gt; &amp; &quot;", false), "<b> & \"");
  EXPECT_EQ(DecodeEntities("&EURO;&euro;", true), "&EURO;\x80");  // exact case
  // For drawing, "&amp;" becomes a doubled ampersand, which text drawing with prefix handling
  // shows as a single one; the encoded angle brackets are left alone.
  EXPECT_EQ(DecodeEntitiesForDraw("a &amp; &lt;b&gt;", false), "a && &lt;b&gt;");
  // Each entity is decoded once: an encoded entity name comes back as that name.
  EXPECT_EQ(DecodeEntities("&amp;lt; &amp;nbsp; &amp;amp;", true), "&lt; &nbsp; &amp;");
  // Encoding gives "&amp;euro;&nbsp;&amp;lt;". A decoder that scanned its own output again would
  // turn this into the euro sign and "<".
  EXPECT_EQ(DecodeEntities(EncodeEntities("&euro; &lt;", true), true), "&euro; &lt;");
  EXPECT_EQ(DecodeEntities("& &x; &", true), "& &x; &");
  // Holds each byte from 1 to 255 once; zero is left out.
  const std::string all = [] {
    std::string s;
    for (int c = 1; c < 256; ++c) s += static_cast<char>(c);
    return s;
  }();
  // Blanks become "&nbsp;" and must come back as blanks, so byte 0xA0, which is also in the
  // string, cannot be encoded under that same name.
  EXPECT_EQ(DecodeEntities(EncodeEntities(all, true), true), all);
  EXPECT_EQ(DecodeEntities(EncodeEntities(all, false), false), all);
}

// The digits are read as one number and turned into a single Windows-1252 byte, or "?" if there is
// none; malformed references stay as written. The large values catch a cut to one byte: 8364
// modulo 256 is 172, a different character, and 321 modulo 256 is 65, which would show as "A".
// When "&&#" stops the decoding, what was decoded before it is kept.
TEST(MarkupEntities, NumericReferencesReadWholeNumbers) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"&#65;&#x42;", "AB"},
      {"&#;", "&#;"},
      {"&#abc;", "&#abc;"},
      {"&#x20AC;", "\x80"},      // all its digits, as its Windows-1252 character
      {"&#8364;", "\x80"},       // not taken modulo 256
      {"&#321;x", "?x"},         // no Windows-1252 character
      {"a&#65 b", "aA b"},       // the ";" may be left out
      {"&#1234567;", "&#1234567;"},  // more than six digits
      {"x&&#65;", "x&&#65;"},    // "&&#" ends the decoding
      {"&#65;&&#66;", "A&&#66;"},
      {"&#xZZ;", "&#xZZ;"},
      {"&#", "&#"},
      {"&#9999999999;", "&#9999999999;"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeNumericReferences(c.in), c.out) << c.in;
}

TEST(MarkupText, PreparationAndTagRemoval) {
  // Each "<#" loses its "<" together with the next ">" only, so the second ">" after "y" survives.
  EXPECT_EQ(RemoveHashMarks("<#name> and <#x>y>"), "#name and #xy>");
  // The "\r" makes the break and the "\n" is dropped, so "\r\n" gives one break and the lone "\n"
  // at the end gives none.
  EXPECT_EQ(LineBreaksToMarkup("a\r\nb\rc\n"), "a<BR>b<BR>c");
  EXPECT_EQ(RemoveHTMLTags("a<b>b</b><i>c"), "abc");
  // A ">" ahead of the first "<" stops the removal, and even the proper tag after it stays.
  EXPECT_EQ(RemoveHTMLTags("a > b <i>c"), "a > b <i>c");
  EXPECT_EQ(RemoveHTMLTags("a <i"), "a <i");
}

// The search sees the text without its tags and takes an entity as one character. The count is of
// matches, not of inserted pairs: "BC" runs across "</font>", so its mark is closed and opened
// again there, giving two pairs but one match. With whole set, the entire visible text must equal
// the search text: "XY" fits "x<b>y</b>", but "A" does not fit "ab". Bare "&" and "<" come out
// encoded.
TEST(MarkupText, HighlightingKeepsTagsAndEntities) {
  struct Case {
    const char* text;
    const char* search;
    bool whole, caseSensitive;
    const char* result;
    int marks;
  } cases[] = {
      {"<b>x</b> bar", "BAR", false, false, "<b>x</b> <HI>bar</HI>", 1},
      {"a & bar", "BAR", false, false, "a &amp; <HI>bar</HI>", 1},
      {"bar bar", "bar", false, true, "<HI>bar</HI> <HI>bar</HI>", 2},
      {"bar", "BAR", false, true, "bar", 0},
      {"<i>a&amp;b</i> c", "A&B", false, false, "<i><HI>a&amp;b</HI></i> c", 1},
      {"<font color=\"red\">ab</font>cd</b>", "BC", false, false,
       "<font color=\"red\">a<HI>b</font></HI><HI>c</HI>d</b>", 1},
      {"<HI>old</HI> bar", "OLD", false, false, "<HI>old</HI> bar", 1},
      {"x<b>y</b>", "XY", true, false, "<HI>x<b>y</b></HI>", 1},
      {"a<b", "A<B", true, false, "<HI>a&lt;b</HI>", 1},
      {"ab", "A", true, false, "ab", 0},
      {"", "", false, false, "", 0},
  };
  for (const auto& c : cases) {
    // The preset value shows that the result is written even when nothing matches or the text is
    // empty.
    std::string result = "unset";
    EXPECT_EQ(HighlightTextInHTML(c.text, c.search, "hi", result, c.whole, c.caseSensitive), c.marks) << c.text;
    EXPECT_EQ(result, c.result) << c.text;
  }
}
