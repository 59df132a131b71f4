// Line-oriented protocol servers built from a table of command handlers.
//
// Each received line is matched against the handlers in table order; the first enabled match
// runs its handler with the parsed parameters, and a numeric reply goes back. TNetCmdTCPServer
// reads one command line per work step of a connection and dispatches it through its
// TNetCommandHandlers; TNetCommandHandler is one table entry; TNetCommand carries one received
// command, its parameters, its reply and its response to the handler's OnCommand event.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/core/reply.h"
#include "net/core/tcpserver.h"

class TNetCommand;
class TNetCommandHandlers;
class TNetCmdTCPServer;

using TNetCommandEvent = std::function<void(TNetCommand* sender)>;

// The owning collection holds each entry through its own pointer, so an entry's address stays the
// same while others are added or deleted. A pointer to it is good until that entry is deleted or
// the collection is cleared or destroyed.
class TNetCommandHandler : public TNetCollectionItem {
public:
  explicit TNetCommandHandler(TNetCollection* collection);
  ~TNetCommandHandler() override;

  char CmdDelimiter() const { return cmdDelimiter_; }
  void SetCmdDelimiter(char v) { cmdDelimiter_ = v; }
  const std::string& Command() const { return command_; }
  void SetCommand(const std::string& v) { command_ = v; }
  void* Data() const { return data_; }
  void SetData(void* v) { data_ = v; }
  std::vector<std::string>& Description() { return description_; }
  bool Disconnect() const { return disconnect_; }
  void SetDisconnect(bool v) { disconnect_ = v; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  // Dereferences the owned pointer without a check, so exceptionReply_ has to be filled before the
  // first call; NormalReply() needs the same of normalReply_.
  TNetReply& ExceptionReply() { return *exceptionReply_; }
  const std::string& HelpSuperScript() const { return helpSuperScript_; }
  void SetHelpSuperScript(const std::string& v) { helpSuperScript_ = v; }
  bool HelpVisible() const { return helpVisible_; }
  void SetHelpVisible(bool v) { helpVisible_ = v; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& v) { name_ = v; }
  TNetReply& NormalReply() { return *normalReply_; }
  char ParamDelimiter() const { return paramDelimiter_; }
  void SetParamDelimiter(char v) { paramDelimiter_ = v; }
  bool ParseParams() const { return parseParams_; }
  void SetParseParams(bool v) { parseParams_ = v; }
  TNetReplyClass ReplyClass() const { return replyClass_; }
  std::vector<std::string>& Response() { return response_; }
  int Tag() const { return tag_; }
  void SetTag(int v) { tag_ = v; }

  TNetCommandEvent OnCommand;

  // An entry without a command word falls back to its name: command "QUIT" with name "h1" shows
  // "QUIT", an empty command shows "h1".
  std::string DisplayName() const override { return command_.empty() ? name_ : command_; }
  virtual std::string ClassName() const { return "TNetCommandHandler"; }

  // Runs the handler when the line is its command; True when it matched.
  virtual bool MatchCommand(const std::string& line, TNetContext* context);
  virtual void DoCommand(const std::string& line, TNetContext* context, const std::string& unparsedParams);
  virtual void DoParseParams(const std::string& unparsedParams, std::vector<std::string>& params);

  TNetCommandHandlers* Handlers() const;

private:
  char cmdDelimiter_ = ' ';
  std::string command_;
  void* data_ = nullptr;
  std::vector<std::string> description_;
  bool disconnect_ = false;
  bool enabled_ = true;
  // Owned by this entry, unlike the exceptionReply_ of TNetCommandHandlers, which is a plain
  // pointer that the table does not free.
  std::unique_ptr<TNetReply> exceptionReply_;
  std::string helpSuperScript_;
  bool helpVisible_ = true;
  std::string name_;
  std::unique_ptr<TNetReply> normalReply_;
  char paramDelimiter_ = ' ';
  bool parseParams_ = true;
  TNetReplyClass replyClass_;
  std::vector<std::string> response_;
  int tag_ = 0;
};

using TNetBeforeCommandHandlerHook = std::function<void(TNetCommandHandlers* sender, std::string& line, TNetContext* context)>;
using TNetAfterCommandHandlerHook = std::function<void(TNetCommandHandlers* sender, TNetContext* context)>;

class TNetCommandHandlers : public TNetCollection {
public:
  using TItemClass = std::function<std::unique_ptr<TNetCommandHandler>(TNetCommandHandlers*)>;

  TNetCommandHandlers(TComponent* base, TNetReply* exceptionReply, TNetReplies* replyTexts,
                      TNetReplyClass replyClass = &ReplyClassOf<TNetReplyRFC>, TItemClass itemClass = nullptr);

  // Gives null for an index outside 0 to Count() - 1, because ItemAt does and the cast keeps null.
  // The cast itself is unchecked, so NewItem must make nothing but TNetCommandHandler objects or
  // objects derived from it.
  TNetCommandHandler* Items(int index) const { return static_cast<TNetCommandHandler*>(ItemAt(index)); }
  // The entry is already listed when it is returned, and enabled_ starts true. Entries are tried
  // in the order they were added, so when two could take the same line, the one added earlier
  // wins.
  TNetCommandHandler* Add() { return static_cast<TNetCommandHandler*>(AddItem()); }

  TComponent* Base() const { return base_; }
  TNetReply* ExceptionReply() const { return exceptionReply_; }
  bool ParseParamsDefault() const { return parseParamsDefault_; }
  void SetParseParamsDefault(bool v) { parseParamsDefault_ = v; }
  bool PerformReplies() const { return performReplies_; }
  void SetPerformReplies(bool v) { performReplies_ = v; }
  TNetReplyClass ReplyClass() const { return replyClass_; }
  TNetReplies* ReplyTexts() const { return replyTexts_; }

  // The line comes as a non-const reference, so this hook can rewrite it in place; the after hook
  // gets no line at all.
  TNetBeforeCommandHandlerHook OnBeforeCommandHandler;
  TNetAfterCommandHandlerHook OnAfterCommandHandler;

  // Dispatches the line to the first enabled handler that takes it; True when one did.
  virtual bool HandleCommand(TNetContext* context, std::string& line);

protected:
  std::unique_ptr<TNetCollectionItem> NewItem() override;

private:
  // The class declares no destructor, so base_, exceptionReply_ and replyTexts_ are borrowed:
  // whoever passes them in must keep them alive for as long as the table uses them.
  TComponent* base_;
  TNetReply* exceptionReply_;
  bool parseParamsDefault_ = true;
  bool performReplies_ = true;
  TNetReplyClass replyClass_;
  TNetReplies* replyTexts_;
  // The constructor's itemClass parameter defaults to an empty function. Calling an empty
  // std::function throws std::bad_function_call, so code that uses this member must test it first
  // or have put a default in its place.
  TItemClass itemClass_;
};

// Copying is disabled because the command owns its reply. The friend declaration lets
// TNetCommandHandler fill in the raw line, the context and the unparsed parameters, which have
// getters but no setters, so other code can read them but not replace them.
class TNetCommand {
public:
  explicit TNetCommand(TNetCommandHandler* handler);
  virtual ~TNetCommand() = default;
  TNetCommand(const TNetCommand&) = delete;
  TNetCommand& operator=(const TNetCommand&) = delete;

  TNetCommandHandler* CommandHandler() const { return handler_; }
  bool Disconnect() const { return disconnect_; }
  void SetDisconnect(bool v) { disconnect_ = v; }
  std::vector<std::string>& Params() { return params_; }
  bool PerformReply() const { return performReply_; }
  void SetPerformReply(bool v) { performReply_ = v; }
  const std::string& RawLine() const { return rawLine_; }
  TNetReply& Reply() { return *reply_; }
  std::vector<std::string>& Response() { return response_; }
  TNetContext* Context() const { return context_; }
  const std::string& UnparsedParams() const { return unparsedParams_; }
  bool SendEmptyResponse() const { return sendEmptyResponse_; }
  void SetSendEmptyResponse(bool v) { sendEmptyResponse_ = v; }

  // Sends the reply now (filling an empty text from the reply texts); automatic replying ends.
  void SendReply();

protected:
  virtual void DoCommand();

private:
  friend class TNetCommandHandler;
  // The defaulted destructor frees reply_ but not this pointer, so the table entry must outlive
  // the commands that refer to it.
  TNetCommandHandler* handler_;
  // Has no initializer, unlike the other flags of this class: the constructor must set it, or
  // Disconnect() would read an indeterminate value.
  bool disconnect_;
  std::vector<std::string> params_;
  bool performReply_ = true;
  std::string rawLine_;
  std::unique_ptr<TNetReply> reply_;
  std::vector<std::string> response_;
  TNetContext* context_ = nullptr;
  std::string unparsedParams_;
  bool sendEmptyResponse_ = false;
};

using TNetCmdTCPServerBeforeCommandHandlerEvent =
    std::function<void(TNetCmdTCPServer* sender, std::string& data, TNetContext* context)>;
using TNetCmdTCPServerAfterCommandHandlerEvent = std::function<void(TNetCmdTCPServer* sender, TNetContext* context)>;
// Makes the reply-text table of a server.
using TNetRepliesClass = std::function<std::unique_ptr<TNetReplies>(void* owner, TNetReplyClass itemClass)>;

class TNetCmdTCPServer : public TNetTCPServer {
public:
  explicit TNetCmdTCPServer(TComponent* owner = nullptr, TNetReplyClass replyClass = &ReplyClassOf<TNetReplyRFC>,
                            TNetRepliesClass repliesClass = nullptr);
  ~TNetCmdTCPServer() override;

  TNetCommandHandlers& CommandHandlers() { return *commandHandlers_; }
  bool CommandHandlersInitialized() const { return commandHandlersInitialized_; }
  TNetReply& ExceptionReply();
  TNetReply& HelpReply();
  TNetReply& Greeting();
  TNetReply& MaxConnectionReply();
  TNetReply& ReplyUnknownCommand();
  TNetReplies& ReplyTexts() { return *replyTexts_; }
  TNetReplyClass ReplyClass() const { return replyClass_; }

  TNetCmdTCPServerBeforeCommandHandlerEvent OnBeforeCommandHandler;
  TNetCmdTCPServerAfterCommandHandlerEvent OnAfterCommandHandler;

  void CheckOkToBeActive() override;
  void DoConnect(TNetContext* context) override;
  bool RunContextStep(TNetContext* context) override;
  void DoMaxConnectionsExceeded(TNetIOHandler* ioHandler) override;

protected:
  // These factories are virtual so that a derived server can supply its own standard replies. C++
  // does not dispatch to derived overrides while a base constructor runs, so a call from this
  // class's constructor would reach only the versions declared here.
  virtual std::unique_ptr<TNetReply> CreateExceptionReply();
  virtual std::unique_ptr<TNetReply> CreateGreeting();
  virtual std::unique_ptr<TNetReply> CreateHelpReply();
  virtual std::unique_ptr<TNetReply> CreateMaxConnectionReply();
  virtual std::unique_ptr<TNetReply> CreateReplyUnknownCommand();
  virtual void DoReplyUnknownCommand(TNetContext* context, const std::string& line);
  virtual TNetReplyClass GetReplyClass() const { return replyClass_; }
  // A derived server overrides this to add its handlers; the empty body suits a server whose table
  // is filled from outside through CommandHandlers().
  virtual void InitializeCommandHandlers() {}
  virtual std::string ReadCommandLine(TNetContext* context);
  void Startup() override;

  // A new reply of the server's class with the server's reply texts.
  std::unique_ptr<TNetReply> NewReply(int code, const std::string& text);

private:
  TNetReplyClass replyClass_;
  // Member order matters. Members are destroyed in reverse order, so commandHandlers_ goes first,
  // then the replies, then these texts. The handler table keeps plain pointers to a reply and a
  // text table, and with this order those of the server still exist while the table is torn down.
  std::unique_ptr<TNetReplies> replyTexts_;
  std::unique_ptr<TNetReply> exceptionReply_;
  std::unique_ptr<TNetReply> helpReply_;
  std::unique_ptr<TNetReply> greeting_;
  std::unique_ptr<TNetReply> maxConnectionReply_;
  std::unique_ptr<TNetReply> replyUnknownCommand_;
  std::unique_ptr<TNetCommandHandlers> commandHandlers_;
  bool commandHandlersInitialized_ = false;
};
