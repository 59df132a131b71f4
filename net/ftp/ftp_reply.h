// The reply class of the FTP server: the multi-line form of RFC 959, optionally with the
// middle lines indented by one blank instead of carrying the code, and its parsing on the
// client side. A code without text is sent as the code and one blank.
#pragma once

#include "net/core/reply.h"

enum TNetReplyRFCFormat { rfNormal, rfIndentMidLines };

class TNetReplyFTP : public TNetReplyRFC {
public:
  explicit TNetReplyFTP(TNetReplies* collection = nullptr, TNetReplies* replyTexts = nullptr)
      : TNetReplyRFC(collection, replyTexts) {}

  TNetReplyRFCFormat ReplyFormat() const { return replyFormat_; }
  void SetReplyFormat(TNetReplyRFCFormat value) { replyFormat_ = value; }

  std::vector<std::string> ReplyAsText() const override;
  void ReplyFromLines(const std::vector<std::string>& lines) override;
  bool LineEndsReply(const std::string& line) const override;
  [[noreturn]] void RaiseReplyAsError() const override;

protected:
  void CopyReplyInto(TNetReply& dest) const override;

private:
  TNetReplyRFCFormat replyFormat_ = rfNormal;
};

class TNetRepliesFTP : public TNetRepliesRFC {
public:
  explicit TNetRepliesFTP(void* owner = nullptr) : TNetRepliesRFC(owner, &ReplyClassOf<TNetReplyFTP>) {}
};
