/*
 * Holds a protocol reply as a code with text lines, and the tables that supply standard texts for
 * codes. Text comes in through StoreReply or, in the RFC form, is parsed from lines by
 * ReplyFromLines and rendered again by ReplyAsText. Setting a different code wipes the text, so
 * these paths set the code first and the lines after it. FillReplyText looks the code up in a
 * table; the RFC table then falls back to the code's hundred and finally to a fixed word.
 */
#include "net/core/reply.h"

#include "net/core/exceptions.h"
#include "net/core/textutil.h"
#include "platform/base/sysutils.h"


// CR LF, a lone CR and a lone LF each end one line, so "a\r\n\r\nb" gives "a", "" and "b". A break
// at the very end adds no further empty line, and empty text gives no lines.
std::vector<std::string> SplitReplyText(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  bool pending = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      pending = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
      pending = true;
    }
  }
  if (pending) lines.push_back(cur);
  return lines;
}

std::string JoinReplyLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) {
    s += l;
    s += "\r\n";
  }
  return s;
}

// ---------------------------------------------------------------------------------------------

TNetReply::TNetReply(TNetReplies* collection, TNetReplies* replyTexts)
    : TNetCollectionItem(collection), replyTexts_(replyTexts) {}

void TNetReply::SetCode(const std::string& code) {
  // Setting the same code again returns here and keeps the text.
  if (code == code_) return;
  if (!IsValidReplyCode(code)) throw ENetException("Reply Code is not valid: " + code);
  if (auto* table = dynamic_cast<TNetReplies*>(Collection())) {
    // Find returns null for an empty code, so several items of a table may be without one.
    const TNetReply* other = table->Find(code, nullptr);
    if (other != nullptr && other != this) throw ENetException("Reply Code already exists: " + code);
  }
  // Comes after both checks, so a refused code leaves the old code and text in place.
  Clear();
  code_ = code;
}

// A code that is empty or not a number counts as 0.
int TNetReply::NumericCode() const { return StrToIntDef(Trim(code_), 0); }

void TNetReply::SetNumericCode(int code) { SetCode(std::to_string(code)); }

bool TNetReply::IsValidReplyCode(const std::string&) const { return true; }

void TNetReply::Clear() {
  text_.clear();
  code_.clear();
}

bool TNetReply::LineEndsReply(const std::string&) const { return false; }

void TNetReply::StoreReply(int code, const std::string& text) { StoreReply(std::to_string(code), text); }

void TNetReply::StoreReply(const std::string& code, const std::string& text) {
  SetCode(code);
  text_ = SplitReplyText(text);
}

void TNetReply::FillReplyText() {
  if (replyTexts_ != nullptr) replyTexts_->FillReplyText(*this);
}

std::string TNetReply::DisplayName() const {
  std::string s = code_;
  if (!text_.empty()) s += " " + text_.front();
  return s;
}

void TNetReply::CopyReplyInto(TNetReply& dest) const {
  if (&dest == this) return;
  dest.SetCode(code_);
  dest.text_ = text_;
}

// ---------------------------------------------------------------------------------------------

TNetReplies::TNetReplies(void* owner, TNetReplyClass itemClass) : TNetCollection(owner), itemClass_(itemClass) {}

std::unique_ptr<TNetCollectionItem> TNetReplies::NewItem() { return itemClass_(this, nullptr); }

TNetReply* TNetReplies::Add(const std::string& code, const std::string& text) {
  TNetReply* reply = Add();
  try {
    reply->StoreReply(code, text);
  } catch (...) {
    // The item joined the table before its code was checked; a refused or duplicate code takes it
    // out again before the exception travels on.
    Delete(Count() - 1);
    throw;
  }
  return reply;
}

TNetReply* TNetReplies::Find(const std::string& code, const TNetReply* ignore) const {
  if (code.empty()) return nullptr;
  for (int i = 0; i < Count(); ++i) {
    TNetReply* r = Items(i);
    if (r != ignore && r->Code() == code) return r;
  }
  return nullptr;
}

void TNetReplies::FillReplyText(TNetReply& reply) const {
  // Text that is already present wins over the table.
  if (!reply.Text().empty()) return;
  // Passing the reply as the one to ignore keeps a table item from finding itself.
  if (const TNetReply* found = Find(reply.Code(), &reply)) reply.SetText(found->Text());
}

// ---------------------------------------------------------------------------------------------

std::vector<std::string> TNetReplyRFC::ReplyAsText() const {
  std::vector<std::string> out;
  const int code = NumericCode();
  if (code < 1) return Text();
  const std::string c = std::to_string(code);
  const auto& text = Text();
  if (text.empty()) {
    out.push_back(c);
    return out;
  }
  // Code 250 with lines "a", "b", "c" gives "250-a", "250-b", "250 c"; the space marks the last
  // line, which is what LineEndsReply tests for.
  for (size_t i = 0; i < text.size(); ++i) out.push_back(c + (i + 1 < text.size() ? "-" : " ") + text[i]);
  return out;
}

void TNetReplyRFC::ReplyFromLines(const std::vector<std::string>& lines) {
  Clear();
  if (lines.empty()) return;
  SetCode(Trim(lines.front().substr(0, 3)));
  // Cuts the three code characters and the separator: "250-SIZE" leaves "SIZE". A line of four
  // characters or fewer becomes an empty one, so the line count is kept.
  for (const auto& line : lines) TextLines().push_back(line.size() > 4 ? line.substr(4) : std::string());
}

bool TNetReplyRFC::IsValidReplyCode(const std::string& code) const {
  const int n = StrToIntDef(Trim(code), 0);
  // An empty or blank code passes as "no code"; otherwise 99 and 1000 are refused.
  return (n >= 100 && n <= 999) || Trim(code).empty();
}

// The length test must come first, as it guards line[3]; it also lets a bare "250" end the reply.
bool TNetReplyRFC::LineEndsReply(const std::string& line) const { return line.size() < 4 || line[3] == ' '; }

void TNetReplyRFC::RaiseReplyAsError() const { throw ENetReplyRFCError(NumericCode(), JoinReplyLines(Text())); }

bool TNetReplyRFC::ReplyIsKnown() const { return NumericCode() >= 1 || !Text().empty(); }

void TNetReplyRFC::CopyReplyInto(TNetReply& dest) const {
  if (&dest == this) return;
  if (dynamic_cast<TNetReplyRFC*>(&dest) == nullptr) {
    TNetReply::CopyReplyInto(dest);
    return;
  }
  dest.SetNumericCode(NumericCode());
  dest.SetText(Text());
}

// ---------------------------------------------------------------------------------------------

void TNetRepliesRFC::FillReplyText(TNetReply& reply) const {
  TNetReplies::FillReplyText(reply);
  if (!reply.Text().empty()) return;
  // Integer division drops the last two digits: 554 becomes 500, so the table's text for 500
  // serves when 554 has none.
  const int hundred = reply.NumericCode() / 100 * 100;
  if (const TNetReply* found = Find(std::to_string(hundred), &reply)) {
    reply.SetText(found->Text());
    return;
  }
  const char* word = nullptr;
  switch (hundred) {
    case 100: word = "Information"; break;
    case 200: word = "Ok"; break;
    case 300: word = "Temporary Error"; break;
    case 400: word = "Permanent Error"; break;
    case 500: word = "Unknown Internal Error"; break;
    default: break;
  }
  // Codes outside 100 to 599 without a table entry, such as 650, keep an empty text.
  if (word != nullptr) reply.SetText({word});
}
