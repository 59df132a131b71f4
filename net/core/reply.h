// Numbered replies of line-oriented internet protocols.
//
// TNetReply is a code and text lines; TNetReplies is a table of replies that supplies default
// texts by code. TNetReplyRFC / TNetRepliesRFC add the multi-line RFC form in which every line
// starts with the three-digit code, followed by "-" on continuation lines and " " on the last.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "net/core/collection.h"

class TNetReply;
class TNetReplies;

// A reply "class": makes a reply of one kind, as an item of a table (or standing alone when
// the collection is null) that takes its default texts from replyTexts.
using TNetReplyClass = std::unique_ptr<TNetReply> (*)(TNetReplies* collection, TNetReplies* replyTexts);

template <class R>
std::unique_ptr<TNetReply> ReplyClassOf(TNetReplies* collection, TNetReplies* replyTexts) {
  return std::make_unique<R>(collection, replyTexts);
}

// Splits a text into lines at CR LF, LF or CR; an empty text gives no line, a trailing
// line break adds none.
std::vector<std::string> SplitReplyText(const std::string& text);

class TNetReply : public TNetCollectionItem {
public:
  explicit TNetReply(TNetReplies* collection = nullptr, TNetReplies* replyTexts = nullptr);
  ~TNetReply() override = default;

  const std::string& Code() const { return code_; }
  // Refuses an invalid code and, inside a table, a code that another item already has;
  // a changed code empties the text.
  void SetCode(const std::string& code);
  int NumericCode() const;
  void SetNumericCode(int code);

  const std::vector<std::string>& Text() const { return text_; }
  std::vector<std::string>& TextLines() { return text_; }
  void SetText(const std::vector<std::string>& lines) { text_ = lines; }

  TNetReplies* ReplyTexts() const { return replyTexts_; }
  void SetReplyTexts(TNetReplies* replyTexts) { replyTexts_ = replyTexts; }

  // The lines as sent.
  virtual std::vector<std::string> ReplyAsText() const { return {}; }
  virtual void ReplyFromLines(const std::vector<std::string>& lines) = 0;
  virtual bool IsValidReplyCode(const std::string& code) const;
  virtual void Clear();
  virtual bool LineEndsReply(const std::string& line) const;
  [[noreturn]] virtual void RaiseReplyAsError() const = 0;
  virtual bool ReplyIsKnown() const { return !code_.empty(); }
  virtual void StoreReply(int code, const std::string& text);
  virtual void StoreReply(const std::string& code, const std::string& text);

  // this := source, by the copy rule of the source's kind.
  void Assign(const TNetReply& source) { source.CopyReplyInto(*this); }
  // Lets the reply-text table fill an empty text.
  void FillReplyText();

  std::string DisplayName() const override;

protected:
  // Copies this reply into dest: the code through the setter, and the text.
  virtual void CopyReplyInto(TNetReply& dest) const;

private:
  std::string code_;
  std::vector<std::string> text_;
  TNetReplies* replyTexts_;
};

class TNetReplies : public TNetCollection {
public:
  TNetReplies(void* owner, TNetReplyClass itemClass);

  TNetReply* Items(int index) const { return static_cast<TNetReply*>(ItemAt(index)); }
  TNetReply* Add() { return static_cast<TNetReply*>(AddItem()); }
  TNetReply* Add(const std::string& code, const std::string& text);
  TNetReplyClass ItemClass() const { return itemClass_; }

  // The first item whose code equals the code exactly and that is not the ignored reply.
  virtual TNetReply* Find(const std::string& code, const TNetReply* ignore = nullptr) const;
  // Gives a reply without text the text of the table's item of the same code.
  virtual void FillReplyText(TNetReply& reply) const;

protected:
  std::unique_ptr<TNetCollectionItem> NewItem() override;

private:
  TNetReplyClass itemClass_;
};

class TNetReplyRFC : public TNetReply {
public:
  using TNetReply::TNetReply;

  std::vector<std::string> ReplyAsText() const override;
  void ReplyFromLines(const std::vector<std::string>& lines) override;
  bool IsValidReplyCode(const std::string& code) const override;
  bool LineEndsReply(const std::string& line) const override;
  [[noreturn]] void RaiseReplyAsError() const override;
  bool ReplyIsKnown() const override;

protected:
  void CopyReplyInto(TNetReply& dest) const override;
};

class TNetRepliesRFC : public TNetReplies {
public:
  explicit TNetRepliesRFC(void* owner = nullptr) : TNetReplies(owner, &ReplyClassOf<TNetReplyRFC>) {}
  TNetRepliesRFC(void* owner, TNetReplyClass itemClass) : TNetReplies(owner, itemClass) {}

  // Table text for the code, else for its hundred, else the built-in word of the hundred.
  void FillReplyText(TNetReply& reply) const override;
};

// Text lines joined, each followed by CR LF.
std::string JoinReplyLines(const std::vector<std::string>& lines);
