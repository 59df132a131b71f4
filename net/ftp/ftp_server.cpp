/*
 * Runs the control connection of the FTP server from greeting to goodbye. A new connection has its
 * context filled from the server's settings, is greeted, and then has its command lines read byte
 * by byte through a Telnet filter. The login commands store name, password and user type in the
 * context, and a shared routine checks them and chooses the reply. Failed logins are counted per
 * connection and, on some paths, per client address, whose delays are waited out without holding a
 * connection slot. Deadlines are measured on one steady clock, so a change of the system time does
 * not move them.
 */
#include "net/ftp/ftp_server.h"

#include "net/ftp/ftp_common.h"
#include "net/ftp/ftp_exceptions.h"
#include "net/ftp/ftp_internal.h"
#include "platform/base/textconv.h"
#include "platform/base/swallow.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

using namespace ftpserver;

std::int64_t ftpserver::SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TNetFTPServerContext* ftpserver::FTPContext(TNetCommand* command) {
  return static_cast<TNetFTPServerContext*>(command->Context());
}

std::string ftpserver::NotImplementedText(const std::string& keyword) {
  return "\"" + keyword + "\" Command not implemented.";
}

// Leading blanks are skipped and the word is put in upper case, so "  stor a.txt" gives "STOR". A
// text of blanks alone gives an empty word.
std::string ftpserver::FirstWordOf(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return std::string();
  const size_t end = text.find(' ', start);
  return AnsiUpperCase(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

// The lines are copied before the code is set and put back afterwards, so they survive whatever
// setting the code does to them. The banner handlers rely on this: they may reword a reply, but
// the code the protocol needs at that point is restored.
void ftpserver::SetCodeKeepingText(TNetReply& reply, int code) {
  const std::vector<std::string> text = reply.Text();
  reply.SetNumericCode(code);
  reply.SetText(text);
}

// ---------------------------------------------------------------------------------------------
// Component

TNetFTPServer::TNetFTPServer(TComponent* owner)
    : TNetExplicitTLSServer(owner, &ReplyClassOf<TNetReplyFTP>, [](void* o, TNetReplyClass) {
        return std::unique_ptr<TNetReplies>(std::make_unique<TNetRepliesFTP>(o));
      }) {
  SetDefaultPort(21);
  // Replies go out at once instead of waiting for the client's delayed acknowledgement.
  SetUseNagle(false);
  Greeting().StoreReply(220, "Quorvel FTP Server ready.");
  ReplyUnknownCommand().StoreReply(500, "Unknown Command");
  // No generic help handler: HELP is a command of the table.
  HelpReply().Clear();
  replyUnknownSITCommand_ = NewReply();
  replyUnknownSITCommand_->StoreReply(500, "Invalid SITE command.");
  SetTLSPorts(21, 990, 21);
  // The three tables are built alike and share the server's exception reply and reply texts.
  const auto makeTable = [this] {
    return std::make_unique<TNetCommandHandlers>(this, &ExceptionReply(), &ReplyTexts(), &ReplyClassOf<TNetReplyFTP>);
  };
  siteCommands_ = makeTable();
  transferCommands_ = makeTable();
  optsCommands_ = makeTable();
  // Every connection gets this context class. The static casts from TNetContext in this code
  // depend on it, so a replacement has to derive from TNetFTPServerContext.
  SetContextClass([](TNetTCPConnection* c, TNetContextList* l, TNetYarn* y) -> TNetContext* {
    return new TNetFTPServerContext(c, l, y);
  });
}

TNetFTPServer::~TNetFTPServer() {
  // Connections use the tables and options below until the last of them has ended.
  Swallow("FTP server: stop", [&] { SetActive(false); });
  SetUserAccounts(nullptr);
  SetCompressor(nullptr);
}

std::unique_ptr<TNetReply> TNetFTPServer::NewReply() const {
  // ReplyTexts() is not const, hence the cast. The new reply refers to the server's shared texts
  // but belongs to no collection, so the caller owns it alone.
  return std::make_unique<TNetReplyFTP>(nullptr, &const_cast<TNetFTPServer*>(this)->ReplyTexts());
}

// A linked component that is being freed elsewhere is forgotten here, which keeps these pointers
// from dangling. The setters ask for this notice with FreeNotification and withdraw it when the
// link changes.
void TNetFTPServer::Notification(TComponent* component, TOperation operation) {
  TNetExplicitTLSServer::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == userAccounts_) userAccounts_ = nullptr;
  if (component == compressor_) compressor_ = nullptr;
  if (component == fileSystem_) fileSystem_ = nullptr;
}

// A user manager and an account handler exclude each other: linking a manager drops the handler,
// and SetOnUserAccount ignores a handler while a manager is linked. A manager that issues
// challenges also switches XAUT off, and unlinking it does not switch XAUT on again.
void TNetFTPServer::SetUserAccounts(TNetCustomUserManager* v) {
  if (v == userAccounts_) return;
  if (userAccounts_ != nullptr) RemoveFreeNotification(userAccounts_);
  userAccounts_ = v;
  if (userAccounts_ != nullptr) {
    FreeNotification(userAccounts_);
    onUserAccount_ = nullptr;
    if (userAccounts_->HasChallenge()) xautEnabled_ = false;
    UpdateACCTHelp();
  }
}

void TNetFTPServer::SetCompressor(TNetZLibCompressorBase* v) {
  if (v == compressor_) return;
  if (compressor_ != nullptr) RemoveFreeNotification(compressor_);
  compressor_ = v;
  if (compressor_ != nullptr) FreeNotification(compressor_);
}

void TNetFTPServer::SetOnUserAccount(TOnFTPUserAccountEvent v) {
  if (userAccounts_ != nullptr) return;
  onUserAccount_ = std::move(v);
  UpdateACCTHelp();
}

// A bound of 0 counts as not set, and otherwise the minimum must stay strictly below the maximum.
// The order of calls matters: to move 5000-6000 up to 7000-8000 the maximum is set first, to move
// it down the minimum. To clear both, the minimum goes to 0 first, because a maximum of 0 is
// refused while a minimum is set.
void TNetFTPServer::SetPASVBoundPortMin(std::uint16_t v) {
  if (pasvBoundPortMax_ != 0 && v >= pasvBoundPortMax_) throw ENetFTPBoundPortMinLess();
  pasvBoundPortMin_ = v;
}

void TNetFTPServer::SetPASVBoundPortMax(std::uint16_t v) {
  if (pasvBoundPortMin_ != 0 && pasvBoundPortMin_ >= v) throw ENetFTPBoundPortMaxGreater();
  pasvBoundPortMax_ = v;
}

// The data port follows the TLS mode only while it has the standard value of the other mode: 20
// becomes 989 for implicit TLS and goes back afterwards. A port such as 2020 is left alone.
void TNetFTPServer::ApplyUseTLS(TNetUseTLS value) {
  TNetExplicitTLSServer::ApplyUseTLS(value);
  if (value == utUseImplicitTLS) {
    if (defaultDataPort_ == 20) defaultDataPort_ = 989;
  } else if (defaultDataPort_ == 989) {
    defaultDataPort_ = 20;
  }
}

// Port 990 is only the preset answer; the event may turn it either way for any port.
bool TNetFTPServer::QuerySSLPort(std::uint16_t port) {
  bool useSSL = port == 990;
  if (OnQuerySSLPort) OnQuerySSLPort(port, useSSL);
  return useSSL;
}

void TNetFTPServer::DoDataPortBeforeBind(TNetFTPServerContext* context) {
  if (OnDataPortBeforeBind) OnDataPortBeforeBind(context);
}

void TNetFTPServer::DoDataPortAfterBind(TNetFTPServerContext* context) {
  if (OnDataPortAfterBind) OnDataPortAfterBind(context);
}

// ---------------------------------------------------------------------------------------------
// Paths

std::string TNetFTPServer::NormalizeSlashes(const std::string& path) const {
  if (pathProcessing_ == ftppDOS || pathProcessing_ == ftpOSDependent) return FTPBackslashesToSlashes(path);
  return path;
}

std::string TNetFTPServer::StripTrailingSlash(const std::string& path) const {
  if (pathProcessing_ == ftppCustom) return path;
  std::string s = path;
  // "/pub/" becomes "/pub", while "/" is emptied here and restored to "/" by the next line. In
  // Unix mode a trailing backslash stays, since it may belong to the name there.
  if (!s.empty() && (s.back() == '/' || (pathProcessing_ != ftppUnix && s.back() == '\\'))) s.pop_back();
  return s.empty() ? "/" : s;
}

std::string TNetFTPServer::JoinedClientPath(TNetFTPServerContext* context, const std::string& path) const {
  // With custom processing the handler rewrites the path in place, as a wide text, and its result
  // is used as it is. Without a handler the client's text passes unchanged.
  if (pathProcessing_ == ftppCustom) {
    if (!OnCustomPathProcess) return path;
    std::u16string custom = Cp1252ToUtf16(path);
    OnCustomPathProcess(context, custom);
    return Utf16ToCp1252(custom);
  }
  const std::string joined = FTPProcessPath(Utf16ToCp1252(context->CurrentDir()), NormalizeSlashes(path), "/");
  return joined.empty() ? std::string("/") : joined;
}

std::string TNetFTPServer::ResolvePath(TNetFTPServerContext* context, const std::string& path) const {
  // Custom paths need not be slash-separated, so they skip the resolving below the root; the
  // handler alone decides what they mean.
  if (pathProcessing_ == ftppCustom) return JoinedClientPath(context, path);
  // ".." never climbs above the root.
  return RootedPath(JoinedClientPath(context, path));
}

std::string TNetFTPServer::RootedPath(const std::string& path) {
  // The joining leaves an absolute client path as it came ("/../x") and takes ".." for a step up
  // even when a name goes on after it ("..x" gives "x"): the events would get a path outside the
  // root or a relative one. Every step is resolved here once more, below the root.
  std::vector<std::string> steps;
  // Running to start == size visits the empty piece after a trailing slash too, which is ignored
  // like the one before the first slash. For "/a/../../b/" the steps go a, none, none, b, and the
  // result is "/b/": a ".." with nothing left to remove does nothing.
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string step = path.substr(start, end - start);
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    start = end + 1;
  }
  std::string rooted;
  for (const std::string& step : steps) rooted += "/" + step;
  if (rooted.empty()) return "/";
  // A trailing slash is kept, as the client may have meant a directory by it. The root has
  // returned before this, so "/" is not doubled.
  if (path.size() > 1 && path.back() == '/') rooted += "/";
  return rooted;
}

// ---------------------------------------------------------------------------------------------
// Replies

void TNetFTPServer::BuildNotUnderstood(TNetReply& reply, const std::string& line) const {
  // Only the command word is shown in upper case: "foo Bar" is quoted as 'FOO Bar'. A line without
  // a separator, or one that starts with a blank or tab, is raised as a whole.
  const size_t cut = line.find_first_of(" \t");
  std::string shown;
  if (cut == std::string::npos || cut == 0)
    shown = AnsiUpperCase(line);
  else
    shown = AnsiUpperCase(line.substr(0, cut)) + line.substr(cut);
  reply.SetText({FormatEnglish("'%s': command not understood.", {shown})});
}

void TNetFTPServer::ReplyUnknownCommandFor(TNetCommand* command) const {
  ReplyUnknownCommandFor(command, command->RawLine());
}

void TNetFTPServer::ReplyUnknownCommandFor(TNetCommand* command, const std::string& line) const {
  TNetReply& reply = command->Reply();
  // Assign brings the configured code along, and the text is then replaced by the quoted line. The
  // cast is needed because ReplyUnknownCommand() is not const.
  reply.Assign(const_cast<TNetFTPServer*>(this)->ReplyUnknownCommand());
  BuildNotUnderstood(reply, line);
}

void TNetFTPServer::ReplyNotImplemented(TNetCommand* command, const std::string& keyword) {
  command->Reply().StoreReply(550, NotImplementedText(keyword));
}

void TNetFTPServer::ReplyLocalError(TNetCommand* command) {
  command->Reply().StoreReply(550, "Requested action aborted: local error in processing.");
}

void TNetFTPServer::WriteReply(TNetFTPServerContext* context, TNetReply& reply) {
  reply.FillReplyText();
  context->Connection()->IOHandler()->WriteStrings(reply.ReplyAsText(), false);
}

void TNetFTPServer::DoReplyUnknownCommand(TNetContext* context, const std::string& line) {
  auto reply = NewReply();
  reply->Assign(ReplyUnknownCommand());
  BuildNotUnderstood(*reply, line);
  WriteReply(static_cast<TNetFTPServerContext*>(context), *reply);
}

// Marks the command for disconnection and answers 421. The banner event may change the wording,
// but the code stays 421 so that the client can tell that the connection is ending.
void TNetFTPServer::CloseAfterLoginFailure(TNetCommand* command) {
  command->SetDisconnect(true);
  command->Reply().StoreReply(421, "Service not available, closing control connection.");
  if (OnLoginFailureBanner) {
    OnLoginFailureBanner(FTPContext(command), command->Reply());
    SetCodeKeepingText(command->Reply(), 421);
  }
}

// ---------------------------------------------------------------------------------------------
// Connections

void TNetFTPServer::ContextCreated(TNetContext* context) {
  auto* ctx = static_cast<TNetFTPServerContext*>(context);
  ctx->SetFTPServer(this);
  ctx->SetDataPort(0);
  ctx->SetFailedLogins(0);
  ctx->SetDataChannelRefused(false);
  // The login code reads its delay and attempt limits from this copy in the context, not from the
  // server's own options.
  ctx->SecurityOptions().CopySettingsFrom(securityOptions_);
  ctx->SetMSDOSDirStyle(dirFormat_ == ftpdfOSDependent || dirFormat_ == ftpdfDOS);
  // Type, modification time and size are on for every connection; the other facts are added only
  // where the server's own option set names them.
  std::uint16_t facts = mlsxType | mlsxModify | mlsxSize;
  if (mlsdFacts_ & mlsdUniqueID) facts |= mlsxUnique;
  if (mlsdFacts_ & mlsdPerms) facts |= mlsxPerm;
  if (mlsdFacts_ & mlsdUnixModes) facts |= mlsxUnixMode;
  if (mlsdFacts_ & mlsdUnixOwner) facts |= mlsxUnixOwner;
  if (mlsdFacts_ & mlsdUnixGroup) facts |= mlsxUnixGroup;
  if (mlsdFacts_ & mlsdFileCreationTime) facts |= mlsxCreate;
  if (mlsdFacts_ & mlsdFileLastAccessTime) facts |= mlsxLastAccess;
  if (mlsdFacts_ & mlsdWin32Attributes) facts |= mlsxWin32Attributes;
  if (mlsdFacts_ & mlsdWin32DriveType) facts |= mlsxWin32DriveType;
  if (mlsdFacts_ & mlstWin32DriveLabel) facts |= mlsxWin32DriveLabel;
  ctx->SetMLSxFacts(facts);
  // Both times are the starting points of the deadlines in ReadTelnetLine: silence is measured
  // from the last activity, the login deadline from the connection time.
  ctx->SetLastActivity(SteadyMs());
  ctx->SetConnectedAt(SteadyMs());
  TNetExplicitTLSServer::ContextCreated(context);
}

// The greeting becomes a single line: its lines are joined and everything from the first CR or LF
// on is cut off. The number in parentheses has to be the context's current value, because
// CommandXAUT decodes the client's answer with it.
std::string TNetFTPServer::XAUTGreetingText(TNetFTPServerContext* context, const TNetReply& greeting) const {
  std::string text = FormatEnglish("%s X2 WS_FTP Server Compatible(%d)",
                                   {GStackInstance->ReadHostName(), static_cast<int>(context->XAUTValue())});
  std::string joined;
  for (size_t i = 0; i < greeting.Text().size(); ++i) {
    if (i > 0) joined += "\r\n";
    joined += greeting.Text()[i];
  }
  text += " " + joined;
  text = text.substr(0, text.find('\r'));
  return text.substr(0, text.find('\n'));
}

void TNetFTPServer::DoConnect(TNetContext* context) {
  auto* ctx = static_cast<TNetFTPServerContext*>(context);
  ctx->SetLastActivity(SteadyMs());
  TNetIOHandler* io = ctx->Connection()->IOHandler();
  io->SetDefStringEncoding(EncodingOfKind(Encoding8Bit));
  if (auto* tls = dynamic_cast<TNetSSLIOHandlerSocketBase*>(io)) {
    // With implicit TLS the client speaks TLS from its first byte, so pass-through ends before any
    // greeting is written.
    if (UseTLS() == utUseImplicitTLS && ctx->Binding() != nullptr && QuerySSLPort(ctx->Binding()->Port()))
      tls->SetPassThrough(false);
  }
  ctx->SetXAUTValue(XAUTNewSessionValue());
  // The event works on a copy, so what it changes for one client does not reach the shared
  // greeting. The branches that write the greeting here continue with TNetCustomTCPServer's step;
  // only the last path, which has written nothing, goes through TNetExplicitTLSServer's.
  if (OnGreeting) {
    auto reply = NewReply();
    reply->Assign(Greeting());
    OnGreeting(ctx, *reply);
    reply->FillReplyText();
    if (xautEnabled_ && reply->NumericCode() == 220) {
      ctx->SetXAUTValue(XAUTNewSessionValue());
      reply->SetText({XAUTGreetingText(ctx, *reply)});
    }
    WriteReply(ctx, *reply);
    TNetCustomTCPServer::DoConnect(context);
    // A handler turns a client away by setting 421. The reply has been written by then, so the
    // client still learns the reason.
    if (reply->NumericCode() == 421) ctx->Connection()->Disconnect(true);
    return;
  }
  if (xautEnabled_ && Greeting().NumericCode() == 220) {
    auto reply = NewReply();
    reply->Assign(Greeting());
    reply->FillReplyText();
    reply->SetText({XAUTGreetingText(ctx, *reply)});
    WriteReply(ctx, *reply);
    TNetCustomTCPServer::DoConnect(context);
    return;
  }
  TNetExplicitTLSServer::DoConnect(context);
}

void TNetFTPServer::DoDisconnect(TNetContext* context) {
  auto* ctx = static_cast<TNetFTPServerContext*>(context);
  if (userAccounts_ != nullptr) userAccounts_->UserConnectionEnded(ctx->UserName());
  TNetExplicitTLSServer::DoDisconnect(context);
}

void TNetFTPServer::TerminateContext(TNetContext* context) {
  // The data connection first, which ends a running transfer, then the control connection.
  static_cast<TNetFTPServerContext*>(context)->StopDataChannel();
  TNetExplicitTLSServer::TerminateContext(context);
}

// ---------------------------------------------------------------------------------------------
// Reading command lines with Telnet handling

namespace {

constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, EL = 248, EC = 247,
                       AO = 245, IP = 244, DM = 242, SE = 240;

// The filter sees one byte per call, so whatever it must remember between bytes is in this state.
// Mark and MarkIAC skip input after an interrupt until the data mark, and Sub and SubIAC skip a
// sub-negotiation until IAC SE.
enum class TTelnetState { Data, AfterCR, Command, OptionWill, OptionDo, OptionDrop, Sub, SubIAC, Mark, MarkIAC };

// One command line taken byte by byte with the Telnet rules: CR NUL and a lone CR stay in the
// line, CR LF ends it, IAC commands edit it (erase character and line, interrupt with its data
// mark), options are refused, sub-negotiations skipped. Bytes beyond MaxLength are dropped and
// the line marked too long.
class TTelnetLine {
public:
  TTelnetLine(TNetIOHandler* Io, int MaxLength) : io_(Io), maxLength_(MaxLength) {}
  const std::string& Text() const { return line_; }
  bool TooLong() const { return tooLong_; }

  // True when the byte ended the line.
  bool Take(std::uint8_t B) {
    switch (state_) {
      case TTelnetState::Data: TakeData(B); break;
      // This is the only state that can end a line: an LF without a CR before it is taken as data.
      case TTelnetState::AfterCR: return TakeAfterCR(B);
      case TTelnetState::Command: TakeCommand(B); break;
      // An offer (WILL) is answered with DONT and a request (DO) with WONT. WONT and DONT get no
      // answer; only their option byte is swallowed, which avoids endless exchanges of refusals.
      case TTelnetState::OptionWill: Refuse(DONT, B); break;
      case TTelnetState::OptionDo: Refuse(WONT, B); break;
      case TTelnetState::OptionDrop: state_ = TTelnetState::Data; break;
      case TTelnetState::Sub:
        if (B == IAC) state_ = TTelnetState::SubIAC;
        break;
      // Only IAC SE ends a sub-negotiation. IAC followed by another byte, such as the doubled IAC
      // of a data byte 255, goes back to skipping.
      case TTelnetState::SubIAC: state_ = B == SE ? TTelnetState::Data : TTelnetState::Sub; break;
      case TTelnetState::Mark:
        if (B == IAC) state_ = TTelnetState::MarkIAC;
        break;
      case TTelnetState::MarkIAC: state_ = B == DM ? TTelnetState::Data : TTelnetState::Mark; break;
    }
    return false;
  }

private:
  // The mark is never taken back, so a line that once ran over stays too long even if erase
  // commands shorten it later.
  void Append(char C) {
    if (static_cast<int>(line_.size()) < maxLength_)
      line_ += C;
    else
      tooLong_ = true;
  }
  void TakeData(std::uint8_t B) {
    if (B == '\r')
      state_ = TTelnetState::AfterCR;
    else if (B == IAC)
      state_ = TTelnetState::Command;
    else
      Append(static_cast<char>(B));
  }
  bool TakeAfterCR(std::uint8_t B) {
    state_ = TTelnetState::Data;
    if (B == '\n') return true;
    // The CR did not belong to a line end, so it is put into the line before the new byte is
    // looked at. A NUL is then dropped, and an IAC starts a command as it would anywhere else.
    Append('\r');
    if (B == IAC)
      state_ = TTelnetState::Command;
    else if (B != 0)
      Append(static_cast<char>(B));
    return false;
  }
  void TakeCommand(std::uint8_t B) {
    state_ = TTelnetState::Data;
    switch (B) {
      case IP:
        // An interrupt discards what has been typed so far, and the input up to IAC DM is skipped
        // with it.
        line_.clear();
        state_ = TTelnetState::Mark;
        break;
      case AO: io_->Write(TNetBytes{IAC, IP, IAC, DM}); break;
      case EC:
        if (!line_.empty()) line_.pop_back();
        break;
      case EL: line_.clear(); break;
      case SB: state_ = TTelnetState::Sub; break;
      case WILL: state_ = TTelnetState::OptionWill; break;
      case DO: state_ = TTelnetState::OptionDo; break;
      case WONT:
      case DONT: state_ = TTelnetState::OptionDrop; break;
      // A doubled IAC stands for the data byte 255.
      case IAC: Append(static_cast<char>(IAC)); break;
      default: break;
    }
  }
  void Refuse(std::uint8_t Answer, std::uint8_t Option) {
    io_->Write(TNetBytes{IAC, Answer, Option});
    state_ = TTelnetState::Data;
  }

  TNetIOHandler* io_;
  int maxLength_;
  std::string line_;
  bool tooLong_ = false;
  TTelnetState state_ = TTelnetState::Data;
};

}  // namespace

std::string TNetFTPServer::ReadCommandLine(TNetContext* context) {
  // A silent client costs one wake-up every 50 ms; a closed socket ends the wait at once.
  return ReadTelnetLine(static_cast<TNetFTPServerContext*>(context), 50);
}

// Returns one complete line, or an empty text when there is none to run: nothing arrived, the
// connection ended, a deadline passed or the line was too long. In the last two cases the 421 or
// 500 reply has been handled here. A waitMs of 0 only looks for input and leaves the login
// deadline and the idle check before the first byte out.
std::string TNetFTPServer::ReadTelnetLine(TNetFTPServerContext* context, int waitMs) {
  TNetTCPConnection* connection = context->Connection();
  TNetIOHandler* io = connection->IOHandler();
  const auto closeIdle = [&] {
    // As after QUIT: the slot is free by the time the client reads the 421.
    ReleaseSlot(context);
    auto reply = NewReply();
    reply->StoreReply(421, "Service not available, closing control connection.");
    // A client that has gone can make this write fail, and the disconnection below has to happen
    // all the same.
    Swallow("FTP server: the idle reply", [&] { WriteReply(context, *reply); });
    connection->Disconnect(true);
  };
  // Only the command loop (not the look at the control connection during a transfer) counts
  // time against the login deadline and silence against the idle time-out.
  const auto loginOverdue = [&] {
    return waitMs > 0 && loginTimeout_ > 0 && !context->Authenticated() &&
           SteadyMs() - context->ConnectedAt() > loginTimeout_;
  };
  if (loginOverdue()) {
    closeIdle();
    return std::string();
  }
  // Bytes left in the buffer from an earlier read, such as a second command sent along with the
  // first, are used without waiting on the socket.
  if (io->InputBuffer()->Size() == 0 && !io->CheckForDataOnSource(waitMs)) {
    if (waitMs > 0 && idleTimeout_ > 0 && SteadyMs() - context->LastActivity() > idleTimeout_) closeIdle();
    return std::string();
  }
  if (io->InputBuffer()->Size() == 0) return std::string();

  TTelnetLine line(io, io->MaxLineLength() > 0 ? io->MaxLineLength() : 16384);
  // A line must be complete within the line deadline from its first byte, however slowly its
  // bytes drip in; and a client that is not logged in must not outlast the login deadline.
  // (A line that stops arriving altogether ends with the idle time-out since its last byte.)
  const std::int64_t lineStart = SteadyMs();
  std::int64_t lastByte = lineStart;
  const auto lineOverdue = [&] {
    const std::int64_t now = SteadyMs();
    return (lineTimeout_ > 0 && now - lineStart > lineTimeout_) || (idleTimeout_ > 0 && now - lastByte > idleTimeout_);
  };
  bool complete = false;
  while (!complete) {
    while (io->InputBuffer()->Size() == 0) {
      // (Asking whether the connection is still there may itself receive bytes.)
      if (!connection->Connected()) return std::string();
      if (io->InputBuffer()->Size() > 0) break;
      if (lineOverdue() || loginOverdue()) {
        closeIdle();
        return std::string();
      }
      // Waiting in slices of 250 ms brings the loop back to the deadline checks above even when
      // the client sends nothing.
      io->CheckForDataOnSource(250);
    }
    lastByte = SteadyMs();
    // A client that keeps the buffer filled never enters the inner loop, so the deadlines are
    // checked for each byte as well. As lastByte has just been renewed, it is the line or the
    // login deadline that ends the connection here.
    if (lineOverdue() || loginOverdue()) {
      closeIdle();
      return std::string();
    }
    complete = line.Take(io->ReadByte());
  }
  context->SetLastActivity(SteadyMs());
  // The overlong line has been read to its CR LF, so its tail is not taken for the next command.
  if (line.TooLong()) {
    auto reply = NewReply();
    reply->StoreReply(500, "Command line too long.");
    WriteReply(context, *reply);
    return std::string();
  }
  // Commands are handled in code page 1252 whatever the wire uses, so a UTF-8 line is converted
  // once it is complete; a single byte could be half a character.
  if (io->DefStringEncoding() == EncodingOfKind(EncodingUTF8)) return Utf8ToCp1252(line.Text());
  return line.Text();
}

// ---------------------------------------------------------------------------------------------
// Login

bool TNetFTPServer::TLSRequirementMet(TNetFTPServerContext* context) const {
  // Only the mode that requires TLS asks for a preceding AUTH; in the other modes the login goes
  // ahead in any case.
  return UseTLS() != utUseRequireTLS || context->AuthMechanism() == "TLS";
}

bool TNetFTPServer::IsAnonymousName(const std::string& name) const {
  // Only the client's name is put in lower case, so an entry of anonymousAccounts_ has to be
  // stored in lower case to match.
  const std::string lower = AnsiLowerCase(name);
  return std::find(anonymousAccounts_.begin(), anonymousAccounts_.end(), lower) != anonymousAccounts_.end();
}

std::string TNetFTPServer::PeerAddress(TNetFTPServerContext* context) {
  TNetSocketHandle* binding = context->Binding();
  return binding != nullptr ? binding->PeerIP() : std::string();
}

// Waits until the given steady time and tells whether the session may go on. It returns false when
// the server stops, the client leaves, or the slot given up for the wait cannot be had again;
// callers then close the connection.
bool TNetFTPServer::HoldWithoutSlot(TNetFTPServerContext* context, std::int64_t untilMs) {
  if (untilMs <= SteadyMs()) return true;
  // A client waiting out a delay must not keep the real user out.
  ReleaseSlot(context);
  TNetTCPConnection* connection = context->Connection();
  while (SteadyMs() < untilMs) {
    if (!Active() || !connection->Connected()) return false;
    // The wait is cut into pieces of at most 100 ms so that a stopping server or a departed client
    // is noticed soon, not after the whole delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::int64_t>(100, untilMs - SteadyMs())));
  }
  return ReclaimSlot(context) && connection->Connected();
}

// Comes before the password check, so a client still under a delay learns nothing about its
// password until the delay has passed. On false the 421 reply is already set and the caller must
// leave it. A base delay of 0 turns the waiting off.
bool TNetFTPServer::WaitLoginTurn(TNetCommand* command, TNetFTPServerContext* context) {
  const std::int64_t base = context->SecurityOptions().InvalidPassDelay;
  if (base == 0) return true;
  if (HoldWithoutSlot(context, loginGuard_.CheckAt(PeerAddress(context), base, SteadyMs()))) return true;
  context->SetPassword(std::string());
  CloseAfterLoginFailure(command);
  return false;
}

// Forgets the password, raises the connection's count and sets the reply. With delay false only
// this count grows and the guard of the address is not told. With PasswordAttempts at 3 the first
// two failures get 530 and the third closes the connection; 0 sets no limit.
void TNetFTPServer::CountFailedLogin(TNetCommand* command, TNetFTPServerContext* context, bool delay) {
  context->SetPassword(std::string());
  context->SetFailedLogins(context->FailedLogins() + 1);
  const TNetFTPSecurityOptions& options = context->SecurityOptions();
  bool holdOn = true;
  if (delay && options.InvalidPassDelay != 0) {
    // The delay grows with the failures of the client's address, on every connection.
    holdOn = HoldWithoutSlot(context, loginGuard_.Failed(PeerAddress(context), options.InvalidPassDelay, SteadyMs()));
  }
  if (!holdOn || (options.PasswordAttempts != 0 && context->FailedLogins() >= options.PasswordAttempts))
    CloseAfterLoginFailure(command);
  else
    command->Reply().StoreReply(530, "Not logged in.");
}

// The user type left by USER or XAUT selects the check. An exception from the user manager or a
// login event is answered with 503 and its message, so it does not leave this method.
void TNetFTPServer::AuthenticateLogin(TNetCommand* command, TNetFTPServerContext* context) {
  TNetReply& reply = command->Reply();
  const auto successBanner = [&](int code) {
    if (OnLoginSuccessBanner) {
      OnLoginSuccessBanner(context, reply);
      SetCodeKeepingText(reply, code);
    }
  };
  try {
    switch (context->UserType()) {
      case TNetFTPUserType::Anonymous: {
        if (!WaitLoginTurn(command, context)) break;
        const std::string& password = context->Password();
        // Any password that is not empty will do, unless the strict check is on: then it must
        // contain "@" or ".", so "guest" fails and "me@host" passes.
        const bool ok = !password.empty() && (!anonymousPassStrictCheck_ ||
                                              password.find_first_of("@.") != std::string::npos);
        if (ok) {
          context->SetAuthenticated(true);
          reply.StoreReply(230, "Anonymous user logged in, proceed.");
          successBanner(230);
          context->SetFailedLogins(0);
          loginGuard_.Succeeded(PeerAddress(context));
        } else {
          // After a failed anonymous login the client must send USER again; another PASS alone is
          // answered with 503. A named user keeps the type and may repeat PASS.
          context->SetUserType(TNetFTPUserType::NoUser);
          context->SetAuthenticated(false);
          CountFailedLogin(command, context, true);
        }
        break;
      }
      case TNetFTPUserType::Named:
        if (userAccounts_ != nullptr) {
          if (!WaitLoginTurn(command, context)) break;
          const bool ok = userAccounts_->AuthenticateUser(context->UserName(), context->Password());
          context->SetAuthenticated(ok);
          if (ok) {
            context->SetFailedLogins(0);
            loginGuard_.Succeeded(PeerAddress(context));
            reply.StoreReply(230, "User logged in, proceed.");
          } else {
            CountFailedLogin(command, context, true);
          }
        } else if (OnUserLogin) {
          // Starting from false means that a handler which decides nothing refuses the login.
          bool ok = false;
          OnUserLogin(context, context->UserName(), context->Password(), ok);
          context->SetAuthenticated(ok);
          // The password was right, but the login is held back until CommandACCT succeeds. The
          // password stays in the context, because the account handler receives it together with
          // the name.
          if (ok && context->AccountRequired() && onUserAccount_) {
            context->SetAuthenticated(false);
            reply.StoreReply(332, "Need account for login.");
          } else if (ok) {
            reply.StoreReply(230, "User logged in, proceed.");
            successBanner(230);
            context->SetFailedLogins(0);
          } else {
            CountFailedLogin(command, context, false);
          }
        } else {
          reply.StoreReply(530, "Not logged in.");
        }
        break;
      case TNetFTPUserType::NoUser:
        reply.StoreReply(503, "Login with USER first.");
        break;
    }
  } catch (const Exception& e) {
    reply.StoreReply(503, e.Message());
  }
  // Runs after the reply is chosen and only for a completed login, so not while an account is
  // still awaited.
  if (!command->Disconnect() && context->Authenticated() && OnAfterUserLogin) OnAfterUserLogin(context);
}

void TNetFTPServer::CommandUSER(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!TLSRequirementMet(context)) {
    CloseAfterLoginFailure(command);
    return;
  }
  // A USER during a session logs the current user out at once, before the new name is looked at.
  context->SetAuthenticated(false);
  const std::string& name = command->UnparsedParams();
  if (allowAnonymousLogin_ && IsAnonymousName(name)) {
    context->SetUserType(TNetFTPUserType::Anonymous);
    context->SetUserName(name);
    command->Reply().StoreReply(331, "Anonymous login OK, send e-mail as password.");
    return;
  }
  context->SetUserType(TNetFTPUserType::Named);
  if (name.empty()) {
    command->Reply().StoreReply(332, "Need account for login.");
    return;
  }
  context->SetUserName(name);
  if (userAccounts_ != nullptr) {
    // The manager can refuse the name by clearing this flag, which closes the connection before a
    // password is sent. Otherwise a challenge, if there is one, replaces the usual request for the
    // password.
    bool safe = true;
    const std::string challenge = userAccounts_->UserChallenge(safe, name);
    if (!safe) {
      CloseAfterLoginFailure(command);
      return;
    }
    if (!challenge.empty()) {
      command->Reply().StoreReply(331, challenge);
      return;
    }
  }
  command->Reply().StoreReply(331, "User name okay, need password.");
}

void TNetFTPServer::CommandPASS(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!TLSRequirementMet(context)) {
    CloseAfterLoginFailure(command);
    return;
  }
  context->SetAuthenticated(false);
  context->SetPassword(command->UnparsedParams());
  AuthenticateLogin(command, context);
}

void TNetFTPServer::CommandXAUT(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!TLSRequirementMet(context)) {
    CloseAfterLoginFailure(command);
    return;
  }
  const std::string decoded = XAUTDecode(command->UnparsedParams(), context->XAUTValue());
  // The last colon separates the parts, so a name may contain colons but a password may not:
  // "a:b:c" gives the user "a:b" and the password "c". Without a colon, or with only a leading
  // one, the whole text is the name and the password is empty.
  const size_t colon = decoded.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    context->SetUserName(decoded);
    context->SetPassword(std::string());
  } else {
    context->SetUserName(decoded.substr(0, colon));
    // The text is cut to 255 characters before the trailer is looked for, so in a longer one the
    // trailer may no longer be found.
    std::string rest = decoded.substr(colon + 1, 255);
    static const std::string trailer = "~kqz7m3";
    if (rest.size() >= trailer.size() && SameTextIgnoringCase(rest.substr(rest.size() - trailer.size()), trailer))
      rest.resize(rest.size() - trailer.size());
    // Without the trailer the text after the colon is taken as it is.
    context->SetPassword(rest);
  }
  context->SetAuthenticated(false);
  context->SetUserType(allowAnonymousLogin_ && IsAnonymousName(context->UserName()) ? TNetFTPUserType::Anonymous
                                                                                     : TNetFTPUserType::Named);
  AuthenticateLogin(command, context);
}

void TNetFTPServer::CommandACCT(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  // Without a handler the command counts as not implemented. A user manager never gets this far,
  // since linking one clears the handler.
  if (!onUserAccount_) {
    command->Reply().StoreReply(502, NotImplementedText("ACCT"));
    return;
  }
  context->SetAccount(command->UnparsedParams());
  bool ok = false;
  onUserAccount_(context, context->UserName(), context->Password(), context->Account(), ok);
  context->SetAuthenticated(ok);
  if (ok) {
    context->SetAccountRequired(false);
    command->Reply().StoreReply(230, "User logged in, proceed.");
    if (OnLoginSuccessBanner) {
      OnLoginSuccessBanner(context, command->Reply());
      SetCodeKeepingText(command->Reply(), 230);
    }
    context->SetFailedLogins(0);
  } else {
    CountFailedLogin(command, context, false);
  }
}

void TNetFTPServer::CommandHOST(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!OnHostCheck) {
    ReplyUnknownCommandFor(command);
    return;
  }
  // HOST chooses the host before the login, so it is refused as soon as a user name is known, even
  // if no password has followed.
  if (!context->UserName().empty()) {
    command->Reply().StoreReply(530, "Not in authorization state, already logged in.");
    return;
  }
  if (command->Params().empty()) return;
  std::string host = command->Params().front();
  // An address may come in brackets: "[::1]" becomes "::1". A plain host name has no "]" and stays
  // whole.
  if (!host.empty() && host[0] == '[') host.erase(0, 1);
  host = host.substr(0, host.find(']'));
  bool accepted = false;
  OnHostCheck(context, host, accepted);
  if (!accepted) {
    command->Reply().StoreReply(530, "Host not found.");
    return;
  }
  context->SetHost(host);
  TNetReply& reply = command->Reply();
  // The chosen host may have its own greeting. A 421 from the handler ends the connection with the
  // handler's text; any other code is set to 220 at the end. The XAUT line repeats the value drawn
  // at connection time, so decoding still fits.
  if (OnGreeting) OnGreeting(context, reply);
  if (reply.NumericCode() == 421) {
    command->SetDisconnect(true);
    return;
  }
  if (xautEnabled_ && reply.NumericCode() == 220) reply.SetText({XAUTGreetingText(context, reply)});
  SetCodeKeepingText(reply, 220);
}

void TNetFTPServer::CommandREIN(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  context->ResetSession();
  TNetIOHandler* io = context->Connection()->IOHandler();
  // The new user starts with the 8-bit encoding, as after connecting, even if the previous one had
  // switched to UTF-8.
  io->SetDefStringEncoding(EncodingOfKind(Encoding8Bit));
  command->Reply().StoreReply(220, "Service ready for new user.");
  // In the modes where TLS is negotiated by command, the channel returns to plain text so that the
  // next user can negotiate afresh. With implicit TLS it stays encrypted.
  if (UseTLS() == utUseRequireTLS || UseTLS() == utUseExplicitTLS) {
    if (auto* tls = dynamic_cast<TNetSSLIOHandlerSocketBase*>(io))
      if (!tls->PassThrough()) tls->SetPassThrough(true);
    context->SetClearCommandChannel(false);
  }
}

void TNetFTPServer::CommandQUIT(TNetCommand* command) {
  // The session is over: a client that reconnects as soon as it reads 221 finds the slot free.
  ReleaseSlot(command->Context());
  if (OnQuitBanner) OnQuitBanner(FTPContext(command), command->Reply());
  // The quit event may reword the goodbye, but the client still gets 221.
  SetCodeKeepingText(command->Reply(), 221);
}
