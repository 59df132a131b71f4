/*
 * Checks how an FTP reply object turns a code and text lines into the lines sent to a client, and
 * how it reads such lines back. The layout of the middle lines is part of the object's state: it
 * is set directly, recognised when parsing and carried along by assignment. Further tests cover
 * finding the last line of a reply, raising a reply as an exception and filling in default texts
 * from a table.
 */
#include <gtest/gtest.h>

#include "net/ftp/ftp_exceptions.h"
#include "net/ftp/ftp_reply.h"

namespace {

using Lines = std::vector<std::string>;

TEST(FtpReply, FormatsNormalAndIndentedForms) {
  const Lines feat = {"Extensions supported:", "EPSV", "End of extentions."};
  struct Case {
    int code;
    Lines text;
    TNetReplyRFCFormat format;
    Lines expected;
  };
  // Only lines between the first and the last differ by format: "211-EPSV" or " EPSV". A reply of
  // two lines has none, so 214 looks normal. Without text, the space after the code remains.
  const Case cases[] = {
      {226, {}, rfNormal, {"226 "}},
      {220, {"ready"}, rfIndentMidLines, {"220 ready"}},
      {211, feat, rfNormal, {"211-Extensions supported:", "211-EPSV", "211 End of extentions."}},
      {211, feat, rfIndentMidLines, {"211-Extensions supported:", " EPSV", "211 End of extentions."}},
      {214, {"a", "b"}, rfIndentMidLines, {"214-a", "214 b"}},
  };
  for (const auto& c : cases) {
    TNetReplyFTP r;
    r.SetNumericCode(c.code);
    r.SetText(c.text);
    r.SetReplyFormat(c.format);
    EXPECT_EQ(r.ReplyAsText(), c.expected) << c.code;
  }
  TNetReplyFTP noCode;
  noCode.SetText({"plain"});
  EXPECT_EQ(noCode.ReplyAsText(), (Lines{"plain"}));
}

TEST(FtpReply, ParsesReceivedLines) {
  TNetReplyFTP r;
  r.ReplyFromLines({"230-Welcome", " to the", "230 server"});
  EXPECT_EQ(r.Code(), "230");
  EXPECT_EQ(r.Text(), (Lines{"Welcome", "to the", "server"}));
  // The leading space of the middle line reveals the indented form and is removed from the text.
  EXPECT_EQ(r.ReplyFormat(), rfIndentMidLines);

  r.ReplyFromLines({"211-a", "211-b", "211 c"});
  EXPECT_EQ(r.Text(), (Lines{"a", "b", "c"}));
  // The same object is used again, so parsing must also reset the format found before.
  EXPECT_EQ(r.ReplyFormat(), rfNormal);

  r.ReplyFromLines({"220"});
  EXPECT_EQ(r.Code(), "220");
  EXPECT_EQ(r.Text(), (Lines{""}));

  EXPECT_THROW(r.ReplyFromLines({"xyz hello"}), ENetException);
}

TEST(FtpReply, EndMarker) {
  TNetReplyFTP r;
  EXPECT_TRUE(r.LineEndsReply("226"));
  EXPECT_TRUE(r.LineEndsReply("226 done"));
  EXPECT_FALSE(r.LineEndsReply("226-more"));
  // The first three characters must all be digits, followed by a space or the end of the line.
  EXPECT_FALSE(r.LineEndsReply(" 22 x"));
  EXPECT_FALSE(r.LineEndsReply("22"));
  EXPECT_FALSE(r.LineEndsReply("abc def"));
}

TEST(FtpReply, AssignmentKeepsTheFormatBetweenFtpReplies) {
  TNetReplyFTP source;
  source.SetNumericCode(211);
  source.SetText({"a", "b", "c"});
  source.SetReplyFormat(rfIndentMidLines);

  TNetReplyFTP ftp;
  ftp.Assign(source);
  EXPECT_EQ(ftp.ReplyAsText(), source.ReplyAsText());

  TNetReplyRFC rfc;
  rfc.Assign(source);
  EXPECT_EQ(rfc.Code(), "211");
  // The plain RFC reply does not take over the indentation, so the middle line gets its code back.
  EXPECT_EQ(rfc.ReplyAsText(), (Lines{"211-a", "211-b", "211 c"}));

  // A reply without a code copies as one without a code.
  TNetReplyFTP empty;
  // The target still holds 211 and three lines, so assigning has to clear them.
  ftp.Assign(empty);
  EXPECT_EQ(ftp.Code(), "");
  EXPECT_TRUE(ftp.ReplyAsText().empty());
}

TEST(FtpReply, ServiceNotAvailableIsItsOwnError) {
  TNetReplyFTP r;
  r.StoreReply(421, "closing");
  try {
    r.RaiseReplyAsError();
    // Reached only if nothing was thrown.
    FAIL();
  } catch (const ENetFTPServiceNotAvailable& e) {
    EXPECT_EQ(e.LastErrorCode(), 421);
    EXPECT_EQ(e.Message(), "closing\r\n");
  }
  r.StoreReply(550, "no");
  EXPECT_THROW(r.RaiseReplyAsError(), ENetReplyRFCError);
}

TEST(FtpReply, RepliesTableFillsDefaultWords) {
  TNetRepliesFTP texts;
  TNetReplyFTP r(nullptr, &texts);
  r.SetNumericCode(200);
  r.FillReplyText();
  EXPECT_EQ(r.ReplyAsText(), (Lines{"200 Ok"}));
  EXPECT_NE(dynamic_cast<TNetReplyFTP*>(texts.Add()), nullptr);
}

}  // namespace
