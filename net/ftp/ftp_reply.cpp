/*
 * Converts a reply to the lines that go out and parses received lines back, with one format flag
 * deciding how middle lines look. Writing obeys the flag, while parsing sets it from the lines it
 * meets. Copying to another reply of this class carries the flag along, and raising gives code 421
 * an exception class of its own.
 */
#include "net/ftp/ftp_reply.h"

#include "net/ftp/ftp_exceptions.h"
#include "net/system/routines.h"

std::vector<std::string> TNetReplyFTP::ReplyAsText() const {
  const int code = NumericCode();
  const auto& text = Text();
  if (code < 1) return text;
  const std::string c = std::to_string(code);
  if (text.empty()) return {c + " "};
  std::vector<std::string> out;
  const size_t last = text.size() - 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == last)
      out.push_back(c + " " + text[i]);
    else if (i == 0 || replyFormat_ == rfNormal)
      out.push_back(c + "-" + text[i]);
    else
      out.push_back(" " + text[i]);
  }
  return out;
}

void TNetReplyFTP::ReplyFromLines(const std::vector<std::string>& lines) {
  Clear();
  if (lines.empty()) return;
  // Four characters are enough to tell the forms apart: "220 Hi" is trimmed to "220", and "220-Hi"
  // gives "220-", which the next line cuts to "220".
  std::string code = Trim(lines.front().substr(0, 4));
  if (code.size() >= 4 && code[3] == '-') code.resize(3);
  SetCode(code);
  auto& text = TextLines();
  const auto after = [](const std::string& line, size_t skip) {
    return line.size() > skip ? line.substr(skip) : std::string();
  };
  text.push_back(after(lines.front(), code.size() + 1));
  replyFormat_ = rfNormal;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // An empty code would match every line and cost each its first character, so the comparison is
    // skipped then.
    if (!code.empty() && line.size() >= code.size() && SameTextIgnoringCase(line.substr(0, code.size()), code)) {
      text.push_back(after(line, code.size() + 1));
      continue;
    }
    // One middle line starting with a blank is enough to mark the whole reply as indented.
    if (!line.empty() && line[0] == ' ') replyFormat_ = rfIndentMidLines;
    const size_t first = line.find_first_not_of(' ');
    text.push_back(first == std::string::npos ? std::string() : line.substr(first));
  }
}

bool TNetReplyFTP::LineEndsReply(const std::string& line) const {
  if (line.size() <= 2) return false;
  for (int i = 0; i < 3; ++i)
    if (line[static_cast<size_t>(i)] < '0' || line[static_cast<size_t>(i)] > '9') return false;
  return line.size() == 3 || line[3] == ' ';
}

void TNetReplyFTP::RaiseReplyAsError() const {
  if (NumericCode() == 421) throw ENetFTPServiceNotAvailable(421, JoinReplyLines(Text()));
  TNetReplyRFC::RaiseReplyAsError();
}

void TNetReplyFTP::CopyReplyInto(TNetReply& dest) const {
  if (&dest == this) return;
  auto* ftp = dynamic_cast<TNetReplyFTP*>(&dest);
  if (ftp == nullptr) {
    TNetReplyRFC::CopyReplyInto(dest);
    return;
  }
  // A reply without a code copies as one without a code (not as the invalid code "0").
  if (NumericCode() < 1)
    ftp->SetCode(std::string());
  else
    ftp->SetNumericCode(NumericCode());
  ftp->replyFormat_ = replyFormat_;
  ftp->SetText(Text());
}
