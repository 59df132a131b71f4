/*
 * Answers text commands, one line at a time, from a table of handlers. RunContextStep reads a line
 * and gives it to HandleCommand, which offers it to the enabled handlers in table order;
 * MatchCommand splits off the parameters, and the handler's DoCommand builds a TNetCommand, fires
 * OnCommand and sends reply and response. A line without a match gets the unknown-command reply.
 * Startup fills the table once, and the server's reply class makes the replies.
 */
#include "net/core/cmdserver.h"

#include <algorithm>

#include "net/core/exceptions.h"
#include "net/core/textutil.h"
#include "platform/base/swallow.h"


// ---------------------------------------------------------------------------------------------
// Command handler

TNetCommandHandler::TNetCommandHandler(TNetCollection* collection) : TNetCollectionItem(collection) {
  auto* handlers = dynamic_cast<TNetCommandHandlers*>(collection);
  replyClass_ = handlers != nullptr && handlers->ReplyClass() != nullptr ? handlers->ReplyClass()
                                                                          : &ReplyClassOf<TNetReplyRFC>;
  if (handlers != nullptr) parseParams_ = handlers->ParseParamsDefault();
  name_ = ClassName() + std::to_string(ID());
  exceptionReply_ = replyClass_(nullptr, nullptr);
  normalReply_ = replyClass_(nullptr, nullptr);
  // Other reply classes are given no code here; while the code is empty, DoCommand does not copy
  // normalReply_ into the reply.
  if (dynamic_cast<TNetReplyRFC*>(normalReply_.get()) != nullptr) normalReply_->SetCode("200");
}

TNetCommandHandler::~TNetCommandHandler() = default;

TNetCommandHandlers* TNetCommandHandler::Handlers() const { return dynamic_cast<TNetCommandHandlers*>(Collection()); }

// With the command HELP and a space as delimiter, "help me" matches with the parameter text "me"
// and "helpme" does not; with no delimiter "helpme" matches too. The command runs before this
// returns, so its exceptions pass through to HandleCommand.
bool TNetCommandHandler::MatchCommand(const std::string& line, TNetContext* context) {
  std::string params;
  bool match = false;
  if (netcore::SameTextIgnoringCase(line, command_)) {
    match = true;
  } else if (cmdDelimiter_ != '\0') {
    const std::string prefix = command_ + cmdDelimiter_;
    if (netcore::StartsWithIgnoringCase(line, prefix)) {
      match = true;
      params = line.substr(prefix.size());
    }
  } else if (netcore::StartsWithIgnoringCase(line, command_)) {
    match = true;
    params = line.substr(command_.size());
  }
  if (match) DoCommand(line, context, params);
  return match;
}

// Empty pieces are dropped, so two spaces in a row do not yield an empty parameter. With another
// delimiter the pieces are trimmed as well: "a, b,,c" split at commas gives a, b and c.
void TNetCommandHandler::DoParseParams(const std::string& unparsedParams, std::vector<std::string>& params) {
  params.clear();
  const bool spaces = paramDelimiter_ == ' ';
  const std::string text = spaces ? unparsedParams : Trim(unparsedParams);
  if (text.empty()) return;
  size_t start = 0;
  for (;;) {
    const size_t pos = text.find(paramDelimiter_, start);
    const std::string piece = text.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
    if (!piece.empty()) params.push_back(spaces ? piece : Trim(piece));
    if (pos == std::string::npos) break;
    start = pos + 1;
  }
}

// The reply goes out first, then the response lines, and a requested disconnect comes last so that
// the answer is written before the connection closes. The disconnect is also carried out when an
// exception leaves.
void TNetCommandHandler::DoCommand(const std::string& line, TNetContext* context, const std::string& unparsedParams) {
  TNetCommand command(this);
  command.rawLine_ = line;
  command.context_ = context;
  command.unparsedParams_ = unparsedParams;
  if (parseParams_) DoParseParams(unparsedParams, command.params_);
  TNetCommandHandlers* handlers = Handlers();
  if (handlers != nullptr) command.performReply_ = handlers->PerformReplies();

  TNetTCPConnection* connection = context != nullptr ? context->Connection() : nullptr;
  auto disconnectIfAsked = [&] {
    if (command.disconnect_ && connection != nullptr) connection->Disconnect(true);
  };

  try {
    bool failed = false;
    std::string failure;
    std::exception_ptr pending;
    try {
      // OnCommand starts from the normal reply and may change it; the same copy after the call
      // covers a handler that leaves the code empty.
      if (command.reply_->Code().empty() && !normalReply_->Code().empty()) command.reply_->Assign(*normalReply_);
      command.DoCommand();
      if (command.reply_->Code().empty() && !normalReply_->Code().empty()) command.reply_->Assign(*normalReply_);
      command.reply_->FillReplyText();
    } catch (const Exception& e) {
      failed = true;
      failure = e.Message();
      pending = std::current_exception();
    } catch (const std::exception& e) {
      failed = true;
      failure = e.what();
      pending = std::current_exception();
    }
    if (failed) {
      command.reply_->Clear();
      // performReply_ is false when replies are off or one has already been sent. The error cannot
      // be reported as a reply then, so it goes to the caller.
      if (!command.performReply_) std::rethrow_exception(pending);
      // The handler's own exception reply wins over the table's. Whichever is used supplies the
      // code, and the exception's message becomes the text; with no code from either, the
      // exception is rethrown.
      if (!exceptionReply_->Code().empty())
        command.reply_->Assign(*exceptionReply_);
      else if (handlers != nullptr && handlers->ExceptionReply() != nullptr &&
               !handlers->ExceptionReply()->Code().empty())
        command.reply_->Assign(*handlers->ExceptionReply());
      if (command.reply_->Code().empty()) std::rethrow_exception(pending);
      command.reply_->SetText(SplitReplyText(failure));
      command.SendReply();
    }
    if (command.performReply_) command.SendReply();
    if (connection != nullptr) {
      // Lines set on the command replace the handler's fixed response, and sendEmptyResponse_
      // suppresses that fallback even when the command has no lines.
      if (!command.response_.empty() || command.sendEmptyResponse_)
        connection->WriteRFCStrings(command.response_);
      else if (!response_.empty())
        connection->WriteRFCStrings(response_);
    }
  } catch (...) {
    disconnectIfAsked();
    throw;
  }
  disconnectIfAsked();
}

// ---------------------------------------------------------------------------------------------
// Handler table

TNetCommandHandlers::TNetCommandHandlers(TComponent* base, TNetReply* exceptionReply, TNetReplies* replyTexts,
                                         TNetReplyClass replyClass, TItemClass itemClass)
    : TNetCollection(base),
      base_(base),
      exceptionReply_(exceptionReply),
      replyClass_(replyClass),
      replyTexts_(replyTexts),
      itemClass_(std::move(itemClass)) {}

std::unique_ptr<TNetCollectionItem> TNetCommandHandlers::NewItem() {
  if (itemClass_) return itemClass_(this);
  return std::make_unique<TNetCommandHandler>(this);
}

// OnBeforeCommandHandler may rewrite line before it is matched. The first enabled match ends the
// search, so table order decides between overlapping commands. The after hook also runs when a
// handler throws, but not when the before hook does.
bool TNetCommandHandlers::HandleCommand(TNetContext* context, std::string& line) {
  const int count = Count();
  if (OnBeforeCommandHandler) OnBeforeCommandHandler(this, line, context);
  bool handled = false;
  try {
    // Handlers appended by a hook are not tried for this line, and the second test ends the loop
    // in time if the table has shrunk.
    for (int i = 0; i < count && i < Count(); ++i) {
      TNetCommandHandler* h = Items(i);
      if (h->Enabled() && h->MatchCommand(line, context)) {
        handled = true;
        break;
      }
    }
  } catch (...) {
    if (OnAfterCommandHandler) OnAfterCommandHandler(this, context);
    throw;
  }
  if (OnAfterCommandHandler) OnAfterCommandHandler(this, context);
  return handled;
}

// ---------------------------------------------------------------------------------------------
// Command

TNetCommand::TNetCommand(TNetCommandHandler* handler) : handler_(handler), disconnect_(handler->Disconnect()) {
  TNetCommandHandlers* handlers = handler->Handlers();
  reply_ = handler->ReplyClass()(nullptr, handlers != nullptr ? handlers->ReplyTexts() : nullptr);
}

void TNetCommand::DoCommand() {
  if (handler_->OnCommand) handler_->OnCommand(this);
}

// Clearing performReply_ first keeps DoCommand from sending a second reply when OnCommand has sent
// its own. Without a connection or I/O handler nothing is written.
void TNetCommand::SendReply() {
  performReply_ = false;
  reply_->FillReplyText();
  if (context_ != nullptr && context_->Connection() != nullptr && context_->Connection()->IOHandler() != nullptr)
    context_->Connection()->IOHandler()->WriteStrings(reply_->ReplyAsText(), false);
}

// ---------------------------------------------------------------------------------------------
// Command server

TNetCmdTCPServer::TNetCmdTCPServer(TComponent* owner, TNetReplyClass replyClass, TNetRepliesClass repliesClass)
    : TNetTCPServer(owner), replyClass_(replyClass) {
  if (repliesClass)
    replyTexts_ = repliesClass(this, replyClass_);
  else
    replyTexts_ = std::make_unique<TNetRepliesRFC>(this, replyClass_);
  // Uses replyTexts_ through NewReply, and must come before the table, which is handed raw
  // pointers to both.
  exceptionReply_ = CreateExceptionReply();
  commandHandlers_ = std::make_unique<TNetCommandHandlers>(this, exceptionReply_.get(), replyTexts_.get(), replyClass_);
  // The server's hook is looked up at call time, so one assigned after construction still takes
  // effect.
  commandHandlers_->OnBeforeCommandHandler = [this](TNetCommandHandlers*, std::string& line, TNetContext* context) {
    if (OnBeforeCommandHandler) OnBeforeCommandHandler(this, line, context);
  };
  commandHandlers_->OnAfterCommandHandler = [this](TNetCommandHandlers*, TNetContext* context) {
    if (OnAfterCommandHandler) OnAfterCommandHandler(this, context);
  };
}

// Stopping here means the members still exist while connections end. An exception leaving a
// destructor would end the program, hence Swallow.
TNetCmdTCPServer::~TNetCmdTCPServer() {
  // Connections use the table and the replies until the last of them has ended.
  Swallow("command server: stop", [&] { SetActive(false); });
}

std::unique_ptr<TNetReply> TNetCmdTCPServer::NewReply(int code, const std::string& text) {
  auto r = replyClass_(nullptr, replyTexts_.get());
  r->StoreReply(code, text);
  return r;
}

std::unique_ptr<TNetReply> TNetCmdTCPServer::CreateExceptionReply() { return NewReply(500, "Unknown Internal Error"); }
std::unique_ptr<TNetReply> TNetCmdTCPServer::CreateGreeting() { return NewReply(200, "Welcome"); }
std::unique_ptr<TNetReply> TNetCmdTCPServer::CreateHelpReply() { return NewReply(100, "Help follows"); }
std::unique_ptr<TNetReply> TNetCmdTCPServer::CreateMaxConnectionReply() {
  return NewReply(300, "Too many connections. Try again later.");
}
std::unique_ptr<TNetReply> TNetCmdTCPServer::CreateReplyUnknownCommand() { return NewReply(400, "Unknown Command"); }

TNetReply& TNetCmdTCPServer::ExceptionReply() { return *exceptionReply_; }

TNetReply& TNetCmdTCPServer::HelpReply() {
  if (!helpReply_) helpReply_ = CreateHelpReply();
  return *helpReply_;
}

TNetReply& TNetCmdTCPServer::Greeting() {
  if (!greeting_) greeting_ = CreateGreeting();
  return *greeting_;
}

TNetReply& TNetCmdTCPServer::MaxConnectionReply() {
  if (!maxConnectionReply_) maxConnectionReply_ = CreateMaxConnectionReply();
  return *maxConnectionReply_;
}

TNetReply& TNetCmdTCPServer::ReplyUnknownCommand() {
  if (!replyUnknownCommand_) replyUnknownCommand_ = CreateReplyUnknownCommand();
  return *replyUnknownCommand_;
}

// The base check is skipped before the table has been set up and while it holds handlers. Only a
// table that is empty after set-up must meet the base server's requirements.
void TNetCmdTCPServer::CheckOkToBeActive() {
  if (commandHandlersInitialized_ && commandHandlers_->Count() == 0) TNetTCPServer::CheckOkToBeActive();
}

void TNetCmdTCPServer::Startup() {
  // The table is complete before the first connection can be accepted.
  if (!commandHandlersInitialized_) {
    // A stop and restart keeps the table, so Help is not added twice.
    commandHandlersInitialized_ = true;
    InitializeCommandHandlers();
    if (!HelpReply().Code().empty()) {
      TNetCommandHandler* help = commandHandlers_->Add();
      help->SetCommand("Help");
      help->Description() = {"Displays commands that the servers supports."};
      help->NormalReply().Assign(HelpReply());
      std::vector<std::string> topics;
      // Help is already in the table and can list itself. The text is composed once, so handlers
      // added later do not appear in it.
      for (int i = 0; i < commandHandlers_->Count(); ++i) {
        TNetCommandHandler* h = commandHandlers_->Items(i);
        if (h->HelpVisible()) topics.push_back(h->Command() + h->HelpSuperScript());
      }
      std::stable_sort(topics.begin(), topics.end(), [](const std::string& a, const std::string& b) {
        return UpperCase(a) < UpperCase(b);
      });
      // A topic gives its name, its description indented by two spaces, and an empty line as
      // separator.
      for (const auto& topic : topics) {
        help->Response().push_back(topic);
        for (int i = 0; i < commandHandlers_->Count(); ++i) {
          TNetCommandHandler* h = commandHandlers_->Items(i);
          if (h->HelpVisible() && h->Command() + h->HelpSuperScript() == topic) {
            for (const auto& d : h->Description()) help->Response().push_back("  " + d);
            break;
          }
        }
        help->Response().push_back(std::string());
      }
    }
  }
  TNetTCPServer::Startup();
}

void TNetCmdTCPServer::DoConnect(TNetContext* context) {
  TNetTCPServer::DoConnect(context);
  // The base class step may have ended the connection already.
  if (context->Connection() == nullptr || !context->Connection()->Connected()) return;
  TNetReply& greeting = Greeting();
  if (!greeting.ReplyIsKnown()) return;
  greeting.FillReplyText();
  // SendGreeting gets a copy, so what it changes for one client stays out of the shared greeting.
  auto reply = replyClass_(nullptr, nullptr);
  reply->Assign(greeting);
  SendGreeting(context, *reply);
}

std::string TNetCmdTCPServer::ReadCommandLine(TNetContext* context) {
  return context->Connection()->IOHandler()->ReadTextLine();
}

// Handles at most one line per call; with an empty table the base server does the work instead.
// Empty lines are ignored. Connected is asked again at the end because the command may have closed
// the connection.
bool TNetCmdTCPServer::RunContextStep(TNetContext* context) {
  if (commandHandlers_->Count() == 0) return TNetTCPServer::RunContextStep(context);
  TNetTCPConnection* connection = context->Connection();
  if (connection != nullptr && connection->Connected()) {
    std::string line = ReadCommandLine(context);
    if (!line.empty() && !commandHandlers_->HandleCommand(context, line)) DoReplyUnknownCommand(context, line);
  }
  return connection == nullptr || connection->Connected();
}

void TNetCmdTCPServer::DoReplyUnknownCommand(TNetContext* context, const std::string& line) {
  if (!commandHandlers_->PerformReplies()) return;
  // The rejected line is added to a fresh reply, since adding it to the shared one would pile up
  // lines from call to call.
  auto reply = replyClass_(nullptr, replyTexts_.get());
  reply->Assign(ReplyUnknownCommand());
  reply->TextLines().push_back(line);
  context->Connection()->IOHandler()->WriteStrings(reply->ReplyAsText(), false);
}

void TNetCmdTCPServer::DoMaxConnectionsExceeded(TNetIOHandler* ioHandler) {
  TNetTCPServer::DoMaxConnectionsExceeded(ioHandler);
  ioHandler->WriteStrings(MaxConnectionReply().ReplyAsText(), false);
}
