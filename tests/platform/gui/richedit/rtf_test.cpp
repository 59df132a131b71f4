// The RTF subset without a widget: written runs read back unchanged, the text of hand-written
// documents (code page escapes, \u with its fallback, skipped destinations and words, broken
// and hostile input), and the formats the tables and words give.
#include "platform/gui/richedit/rtf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TRichFormat Fmt(const char* font, int half, TFontStyles style, TColor color = clWindowText) {
  TRichFormat f;
  f.FontName = font;
  f.HalfPoints = half;
  f.Style = style;
  f.Color = color;
  return f;
}

const TRichFormat kDefault = Fmt("Tahoma", 16, 0);

std::u16string Plain(const std::string& rtf) { return ReadRtf(rtf, kDefault).PlainText(); }

TEST(Rtf, WrittenRunsReadBackUnchanged) {
  TRichText t;
  t.Append(Fmt("Arial", 20, 0), u"plain {braces} and \\ back\tslash\n");
  t.Append(Fmt("Arial", 20, fsBold), u"bold ");
  t.Append(Fmt("Arial", 20, fsBold | fsItalic), u"bold italic ");
  t.Append(Fmt("Times New Roman", 36, fsUnderline, RGB(255, 0, 0)), u"big red underlined\n");
  t.Append(Fmt("Courier New", 17, fsItalic, RGB(0, 0, 0)), u"\u00e4\u00f6\u00fc\u00df \u20ac \u4e2d\u6587 \U0001F600");
  t.Append(Fmt("Arial", 20, 0), u"\n\n");  // empty paragraphs at the end survive
  const std::string rtf = WriteRtf(t);
  EXPECT_EQ(rtf.find('\0'), std::string::npos);
  const TRichText back = ReadRtf(rtf, kDefault);
  ASSERT_EQ(back.Runs().size(), t.Runs().size()) << rtf;
  EXPECT_EQ(back, t) << rtf;
}

TEST(Rtf, WritingLeavesOutControlCharacters) {
  TRichText t;
  t.Append(Fmt("Arial", 20, 0), std::u16string(u"a\0b\x01" u"c", 5));
  const std::string rtf = WriteRtf(t);
  EXPECT_EQ(rtf.find('\0'), std::string::npos);
  EXPECT_EQ(ReadRtf(rtf, kDefault).PlainText(), u"abc");
}

TEST(Rtf, TextOfDocuments) {
  struct Case {
    std::string rtf;
    std::u16string text;
  };
  std::string deep = "{\\rtf1 a";
  for (int i = 0; i < 300; ++i) deep += "{";
  deep += "b";
  for (int i = 0; i < 300; ++i) deep += "}";
  deep += "c}";
  const Case cases[] = {
      {"{\\rtf1\\ansi Hello\\par World}", u"Hello\nWorld"},
      {"{\\rtf1 A\\line B\\tab C}", u"A\nB\tC"},
      // Windows-1252 escapes: 0x80 is the euro sign.
      {"{\\rtf1 \\'80 \\'e4\\'C4}", u"\u20ac \u00e4\u00c4"},
      // \u with its fallback characters skipped (one by default, \ucN many, an escape counts one).
      {"{\\rtf1 \\u8364?x}", u"\u20acx"},
      {"{\\rtf1 \\u8364\\'80x}", u"\u20acx"},
      {"{\\rtf1\\uc2 \\u20013 abc}", u"\u4e2dc"},
      {"{\\rtf1\\uc0 \\u20013 abc}", u"\u4e2dabc"},
      {"{\\rtf1 \\u-10179?\\u-8704?}", u"\U0001F600"},
      // A group ends a fallback.
      {"{\\rtf1 {\\uc3\\u8364}xy}", u"\u20acxy"},
      // Unknown destinations and the known ones without text are skipped; unknown words too.
      {"{\\rtf1{\\*\\unknowndest hidden {nested} text}{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}\\foo123 shown}",
       u"shown"},
      {"{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}", u"link"},
      // Escaped specials and named characters.
      {"{\\rtf1 \\{\\}\\\\ \\emdash\\~\\lquote}", u"{}\\ \u2014\u00a0\u2018"},
      // Raw line ends and NUL bytes are no text; the last paragraph end is the document's own.
      {std::string("{\\rtf1 a\r\nb\0c\\par}", 18), u"abc"},
      {"{\\rtf1 a\\par\\par}", u"a\n"},
      // Broken input gives the text read so far.
      {"{\\rtf1 abc{\\b def", u"abcdef"},
      {"{\\rtf1 abc\\'4", u"abc"},
      {"{\\rtf1 a}b", u"a"},
      // Control characters are no text, however they come; a tab is one.
      {"{\\rtf1 a\x17" "b\\'01c\\u9?d\\u0?}", u"abc\td"},
      {"}{\\rtf1 a}", u""},
      {deep, u"a"},
      // A very long word or number is still one word.
      {"{\\rtf1 \\" + std::string(100, 'x') + "99999999999999999999 ok}", u"ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf.substr(0, 80));
    EXPECT_EQ(Plain(c.rtf), c.text);
  }
}

TEST(Rtf, FormatsFromTablesAndWords) {
  const std::string rtf =
      "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman\\fcharset0 Times New Roman;}"
      "{\\f2 Caf\\'e9 Sans;}}"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
      "default \\f0\\fs20 plain \\b bold\\b0  {\\i\\f2\\cf1 red italic} \\ul under\\ulnone "
      "\\fs36\\cf2 big\\plain  reset\\cf9  bad colour}";
  const TRichText t = ReadRtf(rtf, kDefault);
  const auto& runs = t.Runs();
  ASSERT_EQ(runs.size(), 9u);
  EXPECT_EQ(runs[0], (TRichRun{Fmt("Times New Roman", 16, 0), u"default "}));
  EXPECT_EQ(runs[1], (TRichRun{Fmt("Arial", 20, 0), u"plain "}));
  EXPECT_EQ(runs[2], (TRichRun{Fmt("Arial", 20, fsBold), u"bold"}));
  EXPECT_EQ(runs[3], (TRichRun{Fmt("Arial", 20, 0), u" "}));
  EXPECT_EQ(runs[4], (TRichRun{Fmt("Caf\xe9 Sans", 20, fsItalic, RGB(255, 0, 0)), u"red italic"}));
  EXPECT_EQ(runs[5], (TRichRun{Fmt("Arial", 20, 0), u" "}));  // the group's format ended with it
  EXPECT_EQ(runs[6], (TRichRun{Fmt("Arial", 20, fsUnderline), u"under"}));
  EXPECT_EQ(runs[7], (TRichRun{Fmt("Arial", 36, 0, RGB(0, 128, 0)), u"big"}));
  // \plain: the default format with the default font of the table; a colour outside the table
  // is the automatic one.
  EXPECT_EQ(runs[8], (TRichRun{Fmt("Times New Roman", 16, 0), u" reset bad colour"}));
}

TEST(Rtf, PlainTextAndDetection) {
  EXPECT_TRUE(IsRtf("  {\\rtf1 x}"));
  EXPECT_FALSE(IsRtf("{\\rt"));
  EXPECT_FALSE(IsRtf("plain"));
  const TRichText t = PlainToRich(std::string("a\r\nb\rc\nd\0\x80", 10), kDefault);
  EXPECT_EQ(t.PlainText(), u"a\nb\nc\nd\u20ac");
}

}  // namespace
