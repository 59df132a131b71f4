/*
 * Covers replies made of a three-digit code and text lines: formatting them to wire lines, parsing
 * them back, refusing bad codes, filling in missing texts and raising a reply as an exception. The
 * tests build their own TNetReplyRFC and share no state. Where a table of replies matters, it is
 * either passed to the reply's constructor or makes the reply itself through Add.
 */
#include <gtest/gtest.h>

#include "net/core/exceptions.h"
#include "net/core/reply.h"

namespace {

using Lines = std::vector<std::string>;

TEST(ReplyRFC, FormatsCodeAndTextLines) {
  struct Case {
    std::string code;
    Lines text;
    Lines expected;
  };
  // Text lines before the last are joined to the code by a dash, the last by a space. Without text
  // the code stands alone, and without a code the text goes out bare.
  const Case cases[] = {
      {"250", {"first", "second"}, {"250-first", "250 second"}},
      {"250", {}, {"250"}},
      {"", {"hello"}, {"hello"}},
      {"", {}, {}},
      {"220", {"only"}, {"220 only"}},
      {"211", {"a", "b", "c"}, {"211-a", "211-b", "211 c"}},
  };
  for (const auto& c : cases) {
    TNetReplyRFC r;
    r.SetCode(c.code);
    r.SetText(c.text);
    EXPECT_EQ(r.ReplyAsText(), c.expected) << "code " << c.code;
  }
}

TEST(ReplyRFC, ParsesReceivedLines) {
  TNetReplyRFC r;
  r.ReplyFromLines({"220-Welcome", "220-to the", "220 server"});
  EXPECT_EQ(r.Code(), "220");
  EXPECT_EQ(r.Text(), (Lines{"Welcome", "to the", "server"}));

  // A bare code reads back as one empty text line, not as an empty list.
  r.ReplyFromLines({"220"});
  EXPECT_EQ(r.Code(), "220");
  EXPECT_EQ(r.Text(), (Lines{""}));

  EXPECT_THROW(r.ReplyFromLines({"hello world"}), ENetException);
}

TEST(ReplyRFC, LineEndsReply) {
  TNetReplyRFC r;
  EXPECT_TRUE(r.LineEndsReply("220"));
  EXPECT_TRUE(r.LineEndsReply(""));
  EXPECT_TRUE(r.LineEndsReply("220 text"));
  // The fourth character decides: a dash announces more lines. In "2200 x" it is a digit, so that
  // line does not end the reply either.
  EXPECT_FALSE(r.LineEndsReply("220-more"));
  EXPECT_FALSE(r.LineEndsReply("2200 x"));
}

TEST(ReplyRFC, CodeValidation) {
  TNetReplyRFC r;
  // The range is 100 to 999. An empty or blank code means "no code" and is accepted too.
  for (const char* ok : {"", "100", "599", "999", " "}) EXPECT_TRUE(r.IsValidReplyCode(ok)) << ok;
  for (const char* bad : {"99", "1000", "abc", "0"}) EXPECT_FALSE(r.IsValidReplyCode(bad)) << bad;

  r.StoreReply(200, "fine");
  try {
    r.SetCode("1000");
    FAIL();
  } catch (const ENetException& e) {
    EXPECT_EQ(e.Message(), "Reply Code is not valid: 1000");
  }
  // a refused code leaves the reply unchanged
  EXPECT_EQ(r.Code(), "200");
  EXPECT_EQ(r.Text(), (Lines{"fine"}));
}

TEST(ReplyRFC, NewCodeEmptiesTextSameCodeKeepsIt) {
  TNetReplyRFC r;
  r.StoreReply("250", "line one\r\nline two");
  EXPECT_EQ(r.Text().size(), 2u);
  r.SetCode("250");
  EXPECT_EQ(r.Text().size(), 2u);
  // Changing the code drops the text, so set the code before the text.
  r.SetCode("251");
  EXPECT_TRUE(r.Text().empty());
}

TEST(ReplyRFC, DuplicateCodeInTableIsRefused) {
  TNetRepliesRFC table;
  table.Add("200", "Fine");
  TNetReply* second = table.Add("500", "Bad");
  try {
    // An entry made by Add is checked against the other codes of its table.
    second->SetCode("200");
    FAIL();
  } catch (const ENetException& e) {
    EXPECT_EQ(e.Message(), "Reply Code already exists: 200");
  }
  EXPECT_EQ(second->Code(), "500");
}

TEST(ReplyRFC, DefaultTextsByHundred) {
  struct Case {
    int code;
    const char* text;
  };
  // The hundred selects the built-in text, so 331 gets that of 300; 600 has none and stays empty.
  const Case cases[] = {{150, "Information"}, {200, "Ok"},  {331, "Temporary Error"}, {421, "Permanent Error"},
                        {550, "Unknown Internal Error"}, {600, nullptr}};
  TNetRepliesRFC empty;
  for (const auto& c : cases) {
    TNetReplyRFC r(nullptr, &empty);
    r.SetNumericCode(c.code);
    r.FillReplyText();
    if (c.text == nullptr)
      EXPECT_TRUE(r.Text().empty()) << c.code;
    else
      EXPECT_EQ(r.Text(), (Lines{c.text})) << c.code;
  }

  // the table's own text wins, first for the exact code, then for the hundred
  TNetRepliesRFC table;
  table.Add("400", "Refused");
  table.Add("421", "Closing");
  TNetReplyRFC a(nullptr, &table);
  a.SetCode("421");
  a.FillReplyText();
  EXPECT_EQ(a.Text(), (Lines{"Closing"}));
  TNetReplyRFC b(nullptr, &table);
  // 450 is not in the table, so the entry for its hundred, 400, supplies the text.
  b.SetCode("450");
  b.FillReplyText();
  EXPECT_EQ(b.Text(), (Lines{"Refused"}));
  // a reply that has text keeps it
  TNetReplyRFC c(nullptr, &table);
  c.StoreReply(421, "Mine");
  c.FillReplyText();
  EXPECT_EQ(c.Text(), (Lines{"Mine"}));
}

TEST(ReplyRFC, RaiseReplyAsErrorCarriesCodeAndLines) {
  TNetReplyRFC r;
  r.StoreReply(250, "a\nb");
  try {
    r.RaiseReplyAsError();
  } catch (const ENetReplyRFCError& e) {
    // The bare LF split the text in two; the message ends each line with CRLF.
    EXPECT_EQ(e.LastErrorCode(), 250);
    EXPECT_EQ(e.Message(), "a\r\nb\r\n");
  }
}

TEST(ReplyRFC, AssignCopiesNumericCodeAndText) {
  TNetReplyRFC src, dst;
  // The copy goes by the number, so the leading zero is lost.
  src.StoreReply("0421", "x");
  dst.Assign(src);
  EXPECT_EQ(dst.Code(), "421");
  EXPECT_EQ(dst.Text(), (Lines{"x"}));

  TNetReplyRFC noCode;
  noCode.SetText({"only text"});
  EXPECT_THROW(dst.Assign(noCode), ENetException);  // "0" is no valid code
}

}  // namespace
