// Data channels and transfers of the FTP server: PORT, EPRT, PASV, EPSV, SPSV and CPSV prepare
// a data connection; TYPE, STRU, MODE, REST and ALLO set the transfer parameters; STOR, STOU,
// APPE and RETR move a stream over it while the control connection is watched for ABOR and
// STAT.
#include "net/ftp/ftp_common.h"
#include "net/ftp/ftp_exceptions.h"
#include "net/ftp/ftp_internal.h"
#include "net/ftp/ftp_server.h"
#include "net/ftp/simple_server.h"
#include "net/system/ip_address_text.h"
#include "net/system/protocol_text.h"
#include "platform/base/textconv.h"
#include "platform/base/swallow.h"

#include <algorithm>

using namespace ftpserver;

namespace {

// Downloads and listings go out in blocks of this size (fewer reads, sends and control checks).
constexpr std::int64_t SendBlockSize = 1024 * 1024;
// Received data is taken in blocks of this size straight from the socket.
constexpr int ReceiveBlockSize = 256 * 1024;
// How often the control connection is looked at while data arrives (ms).
constexpr int ControlLookInterval = 50;

// The list for a 522 reply, in the protocol numbers of EPRT and EPSV: 1 for IPv4, 2 for IPv6. When
// the stack reports neither, the answer is "1".
std::string SupportedProtocols() {
  const bool v4 = GStackInstance->HasIPv4Support();
  const bool v6 = GStackInstance->HasIPv6Support();
  if (v4 && v6) return "1,2";
  return v6 ? "2" : "1";
}

// Moves the stream to a restart position; false when the position lies beyond the stream's
// end or the seek does not reach it.
bool SeekRestart(TStream& stream, std::int64_t position) {
  try {
    // The end itself is a valid position: in a stream of 1000 bytes 1000 passes and 1001 fails.
    if (position > stream.Size()) return false;
    stream.SetPosition(position);
    // The position is read back because a stream may ignore a seek without throwing. Exceptions
    // become false as well, so the callers have one failure case, which they answer with 554.
    return stream.Position() == position;
  } catch (const Exception&) {
    return false;
  }
}

void CopyReplyTo(const TNetReply& from, TNetReply& to) {
  to.StoreReply(from.NumericCode(), std::string());
  to.SetText(from.Text());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up commands

void TNetFTPServer::RefusePORT(TNetCommand* command, TNetFTPServerContext* context, int code,
                               const std::string& text) {
  // The refused mark is what makes the next STOR or RETR answer 425, even if a channel from an
  // earlier set-up command still exists.
  context->SetDataPort(0);
  context->SetDataChannelRefused(true);
  command->Reply().StoreReply(code, text);
}

void TNetFTPServer::CommandPORT(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  // This refusal comes before any state is touched, so a channel already prepared by EPSV stays
  // usable.
  if (context->EPSVAll()) {
    command->Reply().StoreReply(501, FormatEnglish("%s not allowed after EPSV ALL", {"PORT"}));
    return;
  }
  const TNetFTPSecurityOptions& options = context->SecurityOptions();
  if (options.BlockAllPORTTransfers) {
    RefusePORT(command, context, 502, "PORT/EPRT Command disabled.");
    return;
  }
  context->SetPassiveMode(false);
  std::vector<std::string> fields;
  std::string rest = command->UnparsedParams();
  // Five tokens are taken off and the remainder is the sixth field. Missing fields come out empty.
  for (int i = 0; i < 5; ++i) fields.push_back(Trim(FetchToken(rest, ",")));
  fields.push_back(Trim(rest));
  const std::string address = fields[0] + "." + fields[1] + "." + fields[2] + "." + fields[3];
  // The port arrives as two numbers, high byte first: "19,137" means 137 + 256 * 19 = 5001.
  const int port = StrToIntTrimmed(fields[5]) + 256 * StrToIntTrimmed(fields[4]);
  // The reserved-range test and the connection both use this 16-bit value, so an oversized field
  // cannot slip past the test: "256,80" adds up to 65616, becomes 80 and is treated as reserved.
  const int low = port & 0xFFFF;
  if (options.NoReservedRangePORT && low >= 1 && low <= 1024) {
    RefusePORT(command, context, 504, "PORT/EPRT Command disabled for reserved port range (1-1024).");
    return;
  }
  // Without a binding the peer is empty and cannot equal the address, which holds at least its
  // three dots. The same-IP rule then refuses the command.
  const std::string peer = context->Binding() != nullptr ? context->Binding()->PeerIP() : std::string();
  if (options.RequirePORTFromSameIP && address != peer) {
    RefusePORT(command, context, 504, "Data port can only be used by the same IP address used by the control connection.");
    return;
  }
  // The false argument asks for an active channel, whose connection is a TNetTCPClient. The cast
  // below depends on it.
  context->CreateDataChannel(false);
  auto* client = static_cast<TNetTCPClient*>(context->DataChannel()->DataConnection());
  client->SetHost(address);
  client->SetPort(static_cast<std::uint16_t>(low));
  client->SetIPVersion(Net_IPv4);
  context->SetDataPort(static_cast<std::uint16_t>(low));
  // Cleared only after all checks have passed, so that a refused command cannot leave the channel
  // looking usable.
  context->SetDataChannelRefused(false);
  command->Reply().StoreReply(200, FormatEnglish("%s Command successful.", {"PORT"}));
}

void TNetFTPServer::CommandEPRT(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  context->SetPassiveMode(false);
  const std::string& param = command->UnparsedParams();
  // The empty case has to leave first, because the delimiter is read from the first character
  // below.
  if (param.empty()) {
    context->SetDataChannelRefused(true);
    command->Reply().StoreReply(501, FormatEnglish("Invalid number of arguments %s", {"EPRT"}));
    return;
  }
  if (securityOptions_.BlockAllPORTTransfers) {
    RefusePORT(command, context, 502, "PORT/EPRT Command disabled.");
    return;
  }
  // The client chooses the delimiter by using it first. "|2|address|5001|" is read as protocol
  // "2", then the address, then port "5001".
  const std::string delimiter(1, param[0]);
  std::string rest = param.substr(1);
  const std::string protocolText = FetchToken(rest, delimiter);
  const std::string address = FetchToken(rest, delimiter);
  const std::string portText = FetchToken(rest, delimiter);
  // Text that is no number becomes -1, which matches neither protocol and ends in the 522 reply
  // listing the supported ones.
  const std::int64_t protocol = Int64OfTextDef(protocolText, -1);
  TNetIPVersion version = Net_IPv4;
  if (protocol == 1) {
    if (!GStackInstance->HasIPv4Support()) {
      RefusePORT(command, context, 522, FormatEnglish("Network protocol not supported, use (%s)", {"2"}));
      return;
    }
  } else if (protocol == 2) {
    if (!GStackInstance->HasIPv6Support()) {
      RefusePORT(command, context, 522, FormatEnglish("Network protocol not supported, use (%s)", {"1"}));
      return;
    }
    version = Net_IPv6;
  } else {
    RefusePORT(command, context, 522, FormatEnglish("Network protocol not supported, use (%s)", {SupportedProtocols()}));
    return;
  }
  if (address.empty()) {
    RefusePORT(command, context, 500, "Invalid IP Address");
    return;
  }
  const std::int64_t port = Int64OfTextDef(portText, 0);
  // The port is stored before it is checked, which works because RefusePORT sets it back to 0.
  context->SetDataPort(static_cast<std::uint16_t>(port));
  // The test uses the 64-bit value, not the cast one: 65537 would be cut to 1 by the cast. Text
  // that is no number became 0 and is refused here too.
  if (port <= 0 || port > 65535) {
    RefusePORT(command, context, 500, "Invalid port number");
    return;
  }
  if (securityOptions_.NoReservedRangePORT && port >= 1 && port <= 1024) {
    RefusePORT(command, context, 504, "PORT/EPRT Command disabled for reserved port range (1-1024).");
    return;
  }
  if (securityOptions_.RequirePORTFromSameIP) {
    // The comparison is between texts, and one IPv6 address can be written in several ways, so the
    // client's spelling is first brought to its canonical form.
    const std::string canonical = version == Net_IPv4 ? CanonicalIPv4Text(address) : CanonicalIPv6Text(address);
    const std::string peer = context->Binding() != nullptr ? context->Binding()->PeerIP() : std::string();
    if (canonical != peer) {
      RefusePORT(command, context, 504,
                 "Data port can only be used by the same IP address used by the control connection.");
      return;
    }
  }
  context->CreateDataChannel(false);
  auto* client = static_cast<TNetTCPClient*>(context->DataChannel()->DataConnection());
  client->SetHost(address);
  client->SetPort(static_cast<std::uint16_t>(port));
  client->SetIPVersion(version);
  context->SetDataChannelRefused(false);
  command->Reply().StoreReply(200, FormatEnglish("%s Command successful.", {"EPRT"}));
}

// Common part of PASV and EPSV: replaces the data channel by a passive one, starts listening and
// hands back the address and port really bound. A failure to listen is thrown on to the caller, so
// code after the call can rely on an open listener.
void TNetFTPServer::PreparePassive(TNetFTPServerContext* context, const std::string& ip, std::uint16_t portMin,
                                   std::uint16_t portMax, TNetIPVersion ipVersion, std::string& boundIP,
                                   std::uint16_t& boundPort) {
  context->CreateDataChannel(true);
  auto* listener = static_cast<TNetSimpleServer*>(context->DataChannel()->DataConnection());
  listener->SetBoundIP(ip);
  // Equal limits mean one fixed port, different limits a range. 5000 and 5000 binds port 5000;
  // 5000 and 5010 leaves the port at 0 and lets the listener choose within the range.
  if (portMin == portMax) {
    listener->SetBoundPort(portMin);
    listener->SetBoundPortMin(0);
    listener->SetBoundPortMax(0);
  } else {
    listener->SetBoundPort(0);
    listener->SetBoundPortMin(portMin);
    listener->SetBoundPortMax(portMax);
  }
  listener->SetIPVersion(ipVersion);
  try {
    listener->BeginListen();
  } catch (...) {
    // The channel is removed and marked refused before the exception goes on, so a later transfer
    // command gets 425 instead of waiting on a listener that never opened.
    context->KillDataChannel();
    context->SetDataChannelRefused(true);
    throw;
  }
  // Read back only after listening has begun, since a port picked from a range is not known
  // earlier. The replies must announce this port.
  boundIP = listener->Binding()->IP();
  boundPort = listener->Binding()->Port();
}

void TNetFTPServer::CommandPASV(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  // PASV, CPSV and SPSV share this method; the keyword selects what differs between them.
  const std::string keyword = command->CommandHandler()->Command();
  const TNetIPVersion version = context->Binding() != nullptr ? context->Binding()->IPVersion() : Net_IPv4;
  // CPSV exists only for TLS over IPv4. Otherwise it is answered as an unknown command, before the
  // login is looked at.
  if (keyword == "CPSV" && (UseTLS() == utNoTLSSupport || version != Net_IPv4)) {
    ReplyUnknownCommandFor(command);
    return;
  }
  if (!context->CheckLoggedIn(command)) return;
  if (context->EPSVAll()) {
    command->Reply().StoreReply(501, FormatEnglish("%s not allowed after EPSV ALL", {keyword}));
    return;
  }
  // The 227 reply can only carry an IPv4 address; IPv6 clients use EPSV.
  if (version != Net_IPv4 && keyword != "SPSV") {
    // A channel left from an earlier command is dropped too, so the next transfer fails with 425
    // instead of using a set-up the client believes replaced.
    context->KillDataChannel();
    context->SetDataChannelRefused(true);
    command->Reply().StoreReply(425, "Can't open data connection.");
    return;
  }
  std::string ip = context->Binding() != nullptr ? context->Binding()->IP() : std::string();
  std::uint16_t portMin = defaultDataPort_, portMax = defaultDataPort_;
  // The range counts only when both ends are set; otherwise both limits stay at the default port,
  // which PreparePassive treats as a fixed one.
  if (pasvBoundPortMin_ != 0 && pasvBoundPortMax_ != 0) {
    portMin = pasvBoundPortMin_;
    portMax = pasvBoundPortMax_;
  }
  // The event has to run before PreparePassive, which puts the address and ports to use.
  if (OnPASVBeforeBind) OnPASVBeforeBind(context, ip, portMin, portMax, version);
  std::string boundIP;
  std::uint16_t port = 0;
  PreparePassive(context, ip, portMin, portMax, version, boundIP, port);
  context->SetPassiveMode(true);
  context->SetDataChannelRefused(false);
  // SPSV replies with the bare port number and no address, which is why the IPv4 test above
  // exempts it.
  if (keyword == "SPSV") {
    command->Reply().StoreReply(227, std::to_string(port));
    return;
  }
  if (OnPASVReply) OnPASVReply(context, boundIP, port, version);
  // The reply format separates everything by commas and splits the port into two bytes: 5001
  // becomes "19,137", since 5001 / 256 is 19 with remainder 137.
  const std::string text = ReplaceText(boundIP, ".", ",") + "," + std::to_string(port / 256) + "," +
                           std::to_string(port % 256);
  command->Reply().StoreReply(227, FormatEnglish("Entering Passive Mode (%s).", {text}));
  if (keyword == "CPSV")
    if (auto* tls = dynamic_cast<TNetSSLIOHandlerSocketBase*>(context->DataChannel()->DataConnection()->IOHandler()))
      tls->SetIsPeer(true);
}

void TNetFTPServer::CommandEPSV(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  const TNetIPVersion controlVersion = context->Binding() != nullptr ? context->Binding()->IPVersion() : Net_IPv4;
  // Without a parameter the data connection uses the address family of the control connection.
  TNetIPVersion version = controlVersion;
  const std::string param = Trim(command->UnparsedParams());
  if (param == "1") {
    if (!GStackInstance->HasIPv4Support()) {
      command->Reply().StoreReply(522, FormatEnglish("Network protocol not supported, use (%s)", {"2"}));
      return;
    }
    version = Net_IPv4;
  } else if (param == "2") {
    if (!GStackInstance->HasIPv6Support()) {
      command->Reply().StoreReply(522, FormatEnglish("Network protocol not supported, use (%s)", {"1"}));
      return;
    }
    version = Net_IPv6;
  } else if (SameTextIgnoringCase(param, "ALL")) {
    // ALL only sets the mark and opens no listener; the client still has to send a plain EPSV.
    // From here on CommandPORT and CommandPASV answer 501.
    context->SetEPSVAll(true);
    command->Reply().StoreReply(200, " EPSV ALL sent, now only accepting EPSV connections");
    return;
  } else if (!param.empty()) {
    command->Reply().StoreReply(522, FormatEnglish("Network protocol not supported, use (%s)", {SupportedProtocols()}));
    return;
  }
  std::string ip;
  // The control connection's own address can only be bound in its own family. If the client asked
  // for the other one, ip stays empty.
  if (version == controlVersion && context->Binding() != nullptr) ip = context->Binding()->IP();
  std::uint16_t portMin = defaultDataPort_, portMax = defaultDataPort_;
  if (pasvBoundPortMin_ != 0 && pasvBoundPortMax_ != 0) {
    portMin = pasvBoundPortMin_;
    portMax = pasvBoundPortMax_;
  }
  if (OnPASVBeforeBind) OnPASVBeforeBind(context, ip, portMin, portMax, version);
  std::string boundIP;
  std::uint16_t port = 0;
  PreparePassive(context, ip, portMin, portMax, version, boundIP, port);
  if (OnPASVReply) OnPASVReply(context, boundIP, port, version);
  // Protocol and address are left empty between the first bars, as in "|||5001|": the client
  // connects to the host it already uses for control.
  command->Reply().StoreReply(229, FormatEnglish("Entering Extended Passive Mode (%s)", {"|||" + std::to_string(port) + "|"}));
  // The listener is already open when this reply leaves, so a client that connects at once finds
  // it waiting.
  command->SendReply();
  context->SetPassiveMode(true);
  context->SetDataChannelRefused(false);
}

// ---------------------------------------------------------------------------------------------
// Transfer parameters

void TNetFTPServer::CommandTYPE(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  // Only the first word decides, so "A N" selects ASCII just as "A" does.
  const std::string type = FirstWordOf(command->UnparsedParams());
  if (type == "A")
    context->SetDataType(TNetFTPTransferType::ASCII);
  else if (type == "I")
    context->SetDataType(TNetFTPTransferType::Binary);
  else {
    command->Reply().StoreReply(504, "Command not implemented for that parameter.");
    return;
  }
  command->Reply().StoreReply(200, FormatEnglish("Type set to %s.", {type}));
}

void TNetFTPServer::CommandSTRU(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  const std::string structure = FirstWordOf(command->UnparsedParams());
  if (structure == "F")
    context->SetFileStructure(TNetFTPDataStructure::File);
  else if (structure == "R")
    context->SetFileStructure(TNetFTPDataStructure::Record);
  else if (structure == "P")
    context->SetFileStructure(TNetFTPDataStructure::Page);
  else {
    // The structure set earlier stays in force after a refusal.
    command->Reply().StoreReply(504, "Command not implemented for that parameter.");
    return;
  }
  command->Reply().StoreReply(200, FormatEnglish("Structure set to %s.", {structure}));
}

void TNetFTPServer::CommandMODE(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  const std::string mode = FirstWordOf(command->UnparsedParams());
  if (mode == "S") {
    context->SetTransferMode(TNetFTPTransferMode::Stream);
  } else if (mode == "Z" && compressor_ != nullptr) {
    // Deflate can be selected only while a compressor is present. SendStream and ReceiveStream
    // test for it again and fall back to plain bytes without one.
    context->SetTransferMode(TNetFTPTransferMode::Deflate);
  } else {
    command->Reply().StoreReply(504, "Unimplemented mode.");
    return;
  }
  command->Reply().StoreReply(200, FormatEnglish("Mode set to %s.", {mode}));
}

// The position is only remembered here. The next STOR, STOU or RETR that gets as far as an open
// stream applies it and sets it back to 0.
void TNetFTPServer::CommandREST(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  // A position that is no number (or too large for one) is refused rather than taken as 0,
  // which would overwrite the file from its start.
  const std::int64_t position = StrToInt64TrimmedDef(command->UnparsedParams(), -1);
  if (position < 0) {
    // A refused REST also drops a position from an earlier one, so the next transfer does not
    // start at a place the client no longer means.
    context->SetRestartPosition(0);
    command->Reply().StoreReply(501, "Syntax error in parameters or arguments.");
    return;
  }
  context->SetRestartPosition(position);
  command->Reply().StoreReply(350, "Requested file action pending further information.");
}

void TNetFTPServer::CommandALLO(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  std::string param = command->UnparsedParams();
  // For an empty or all-blank parameter the search finds nothing, and min turns that into the full
  // length. Everything is erased and the missing size is refused below.
  param.erase(0, std::min(param.find_first_not_of(' '), param.size()));
  // Skips a leading record marker, so "R 100" yields 100. In "5000 R 100" the first token is 5000
  // and the rest is ignored.
  if (param.size() >= 2 && (param[0] == 'R' || param[0] == 'r') && param[1] == ' ') param.erase(0, 2);
  const std::string size = FetchToken(param, " ");
  if (size.empty()) {
    command->Reply().StoreReply(504, "Command not implemented for that parameter.");
    return;
  }
  const std::int64_t value = Int64OfTextDef(size, 0);
  // A number that cannot be read, or a negative one, becomes 0, which CommandSTOR takes as no size
  // announced.
  context->SetALLOSize(value > 0 ? value : 0);
  command->Reply().StoreReply(200, FormatEnglish("%s Command successful.", {"ALLO"}));
}

// ---------------------------------------------------------------------------------------------
// Store and retrieve

void TNetFTPServer::CommandSTOR(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  // STOR, STOU and APPE share this method. STOU replaces the file name, APPE writes at the end of
  // the stream, and the rest is common.
  const std::string keyword = command->CommandHandler()->Command();
  if (!context->CheckLoggedIn(command)) return;
  // Tested before the store target is opened, so a client without a data connection cannot cause
  // an existing file to be touched.
  if (context->DataChannel() == nullptr || context->DataChannelRefused()) {
    command->Reply().StoreReply(425, "Can't open data connection.");
    return;
  }
  std::string name = command->UnparsedParams();
  std::string prepared = "File status okay; about to open data connection.";
  if (keyword == "STOU") {
    // STOU disregards any name from the client. The generated one is reported in the 150 reply,
    // where the client learns it.
    name = MakeUniqueFileName(std::string(), "Temp", std::string());
    prepared = FormatEnglish("FILE: %s", {name});
  }
  const std::string resolved = ResolvePath(context, name);
  const bool append = keyword == "APPE";
  if (fileSystem_ == nullptr && !OnStoreFile) {
    // Each early exit from here on frees the channel, so a passive listener does not stay open for
    // a transfer that will not happen.
    context->KillDataChannel();
    ReplyNotImplemented(command, keyword);
    return;
  }
  // Zero means no finished upload. DoDataChannelOperation stores the final code once the data
  // connection has been opened and the transfer is over.
  context->SetLastStoreReply(0);
  std::unique_ptr<TStream> stream;
  try {
    if (fileSystem_ != nullptr)
      fileSystem_->StoreFile(context, Cp1252ToUtf16(resolved), append, stream);
    else
      OnStoreFile(context, Cp1252ToUtf16(JoinedClientPath(context, name)), append, stream);
  } catch (const Exception& e) {
    context->KillDataChannel();
    command->Reply().StoreReply(550, e.Message());
    return;
  }
  // A handler may return without an exception and without a stream; that is reported as a local
  // error.
  if (!stream) {
    context->KillDataChannel();
    ReplyLocalError(command);
    return;
  }
  // APPE ignores a restart position and leaves it stored. The other commands reset it before
  // trying the seek, so a failed attempt does not carry over to the next transfer.
  const std::int64_t restart = append ? 0 : context->RestartPosition();
  if (!append) context->SetRestartPosition(0);
  // An upload resumes at most at the end of what the file holds: a position beyond it would
  // leave a hole (or fail to seek and write from the start while reporting success).
  if (restart > 0 && !SeekRestart(*stream, restart)) {
    context->KillDataChannel();
    command->Reply().StoreReply(554, "Requested action not taken: invalid REST parameter.");
    return;
  }
  if (context->ALLOSize() > 0) {
    // The position is noted and restored around SetSize because resizing may move it. In stream
    // mode ReceiveStream cuts off what was not filled: with 5000 bytes announced and 3000 received
    // from the start, 3000 remain.
    const std::int64_t at = stream->Position();
    stream->SetSize(context->ALLOSize());
    stream->SetPosition(std::min(at, context->ALLOSize()));
  }
  if (append) stream->Seek(0, TSeekOrigin::soEnd);
  TNetDataChannel* channel = context->DataChannel();
  channel->Direction = TNetDataChannel::TDirection::Receive;
  // The channel only borrows the stream, which the local unique_ptr owns. This works because
  // DoDataChannelOperation finishes with the channel before this method returns.
  channel->DataStream = stream.get();
  // Both outcomes are prepared in advance and the transfer step picks one. CommandABOR may
  // overwrite them while the transfer runs.
  channel->OkReply().StoreReply(226, "Closing data connection.");
  channel->ErrorReply().StoreReply(426, "Data connection closed abnormally.");
  command->Reply().StoreReply(150, prepared);
  // The 150 reply must go out before the data connection is opened. The same reply object is
  // filled again with the final result afterwards.
  command->SendReply();
  DoDataChannelOperation(command, context->SSCNClientMethod());
}

void TNetFTPServer::CommandRETR(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  // Checked before the file is opened, as in CommandSTOR, so that nothing is read for a client
  // without a data connection.
  if (context->DataChannel() == nullptr || context->DataChannelRefused()) {
    command->Reply().StoreReply(425, "Can't open data connection.");
    return;
  }
  const std::string resolved = ResolvePath(context, command->UnparsedParams());
  if (fileSystem_ == nullptr && !OnRetrieveFile) {
    context->KillDataChannel();
    ReplyNotImplemented(command, "RETR");
    return;
  }
  std::unique_ptr<TStream> stream;
  try {
    if (fileSystem_ != nullptr)
      fileSystem_->RetrieveFile(context, Cp1252ToUtf16(resolved), stream);
    else
      OnRetrieveFile(context, Cp1252ToUtf16(resolved), stream);
  } catch (const Exception& e) {
    context->KillDataChannel();
    command->Reply().StoreReply(550, e.Message());
    return;
  }
  if (!stream) {
    context->KillDataChannel();
    ReplyLocalError(command);
    return;
  }
  const std::int64_t restart = context->RestartPosition();
  // Reset before the seek is tried, so the position serves one download only, even when it turns
  // out to be invalid.
  context->SetRestartPosition(0);
  if (restart > 0 && !SeekRestart(*stream, restart)) {
    context->KillDataChannel();
    command->Reply().StoreReply(554, "Requested action not taken: invalid REST parameter.");
    return;
  }
  TNetDataChannel* channel = context->DataChannel();
  channel->Direction = TNetDataChannel::TDirection::Send;
  // Borrowed as in CommandSTOR: the local unique_ptr must stay alive until the transfer step below
  // has returned.
  channel->DataStream = stream.get();
  channel->OkReply().StoreReply(226, "Closing data connection.");
  channel->ErrorReply().StoreReply(426, "Data connection closed abnormally.");
  command->Reply().StoreReply(150, "File status okay; about to open data connection.");
  command->SendReply();
  DoDataChannelOperation(command, context->SSCNClientMethod());
}

void TNetFTPServer::CommandABOR(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  TNetDataChannel* channel = context->DataChannel();
  // With nothing left to abort the command simply succeeds.
  if (channel == nullptr || channel->Stopped()) {
    command->Reply().StoreReply(226, FormatEnglish("%s Command successful.", {"ABOR"}));
    return;
  }
  // Both prepared replies become 426, so the transfer reports an abort whether its loop ends
  // normally or through an exception. The 226 below answers ABOR itself.
  channel->OkReply().StoreReply(426, "Data connection closed abnormally.");
  channel->ErrorReply().StoreReply(426, "Data connection closed abnormally.");
  // Stopping only sets the state that SendStream and ReceiveStream test on each pass; they leave
  // their loops at the next test.
  channel->Stop();
  command->Reply().StoreReply(226, "Closing data connection.");
  // During a transfer the transfer step frees the channel after its own final reply.
  if (!context->TransferActive()) context->KillDataChannel();
}

// ---------------------------------------------------------------------------------------------
// The transfer step

bool TNetFTPServer::OpenDataConnection(TNetFTPServerContext* context, TNetDataChannel* channel, bool tlsClient) {
  // Returns false only if a passive connection came from the wrong address. A failed or timed-out
  // connection leaves as an exception, which the caller tells apart by type.
  TNetTCPConnection* data = channel->DataConnection();
  if (channel->Passive()) {
    auto* listener = static_cast<TNetSimpleServer*>(data);
    listener->Listen(dataConnectTimeout_ > 0 ? dataConnectTimeout_ : -1);
    // The peer is known only once the connection has been accepted, so the same-IP rule is applied
    // here and not when the listener is prepared.
    if (channel->RequirePASVFromSameIP()) {
      const std::string peer = listener->Binding() != nullptr ? listener->Binding()->PeerIP() : std::string();
      const std::string controlPeer = context->Binding() != nullptr ? context->Binding()->PeerIP() : std::string();
      if (peer != controlPeer) {
        context->SetDataChannelRefused(true);
        channel->ErrorReply().StoreReply(504,
                                         "Data port can only be used by the same IP address used by the control "
                                         "connection.");
        // Written straight to the control connection, because the caller skips its final-reply
        // step when this method returns false.
        context->Connection()->IOHandler()->WriteStrings(channel->ErrorReply().ReplyAsText(), false);
        data->Disconnect(true);
        return false;
      }
    }
  } else {
    auto* client = static_cast<TNetTCPClient*>(data);
    if (dataConnectTimeout_ > 0) client->SetConnectTimeout(dataConnectTimeout_);
    client->Connect();
  }
  if (channel->NegotiateTLS)
    if (auto* tls = dynamic_cast<TNetSSLIOHandlerSocketBase*>(data->IOHandler())) {
      // TLS is set up only on a connected socket, and the role must be settled before pass-through
      // ends, because encryption starts there.
      tls->SetIsPeer(tlsClient);
      tls->SetPassThrough(false);
    }
  return true;
}

// Takes at most one line and does not wait for it. Commands in transferCommands_ run at once, in
// the middle of the transfer; other lines are queued for DoDataChannelOperation to run afterwards.
void TNetFTPServer::ExamineControl(TNetFTPServerContext* context, std::vector<std::string>& waiting) {
  const std::string line = ReadTelnetLine(context, 0);
  if (line.empty()) return;
  // The dispatcher gets a copy, so the queue keeps the line as the client sent it.
  std::string dispatched = line;
  if (!transferCommands_->HandleCommand(context, dispatched)) waiting.push_back(line);
}

void TNetFTPServer::SendStream(TNetFTPServerContext* context, TNetDataChannel* channel,
                               std::vector<std::string>& waiting) {
  TStream* source = channel->DataStream;
  TMemoryStream compressed;
  // The whole source is compressed into memory first. The loop below can then treat it like any
  // other stream with a known size, at the cost of memory for the compressed data.
  if (context->TransferMode() == TNetFTPTransferMode::Deflate && compressor_ != nullptr) {
    compressor_->CompressStreamLevel(*source, compressed, context->ZLibLevel(), context->ZLibWindowBits(),
                                     context->ZLibMemLevel(), context->ZLibStrategy());
    compressed.SetPosition(0);
    source = &compressed;
  }
  TNetTCPConnection* data = channel->DataConnection();
  TNetBytes block;
  for (;;) {
    // Tested before each block, so an abort takes effect after the block being written.
    if (channel->Stopped() || !data->Connected()) break;
    // The last block is whatever remains: 2.5 MiB goes out as 1, 1 and 0.5 MiB. An empty source
    // leaves at the next line without sending anything.
    const std::int64_t size = std::min<std::int64_t>(source->Size() - source->Position(), SendBlockSize);
    if (size <= 0) break;
    block.resize(static_cast<size_t>(size));
    source->ReadBuffer(block.data(), size);
    data->IOHandler()->Write(block);
    // Skipped after the last block: a command arriving then can wait for the normal processing
    // after the transfer.
    if (source->Position() < source->Size()) ExamineControl(context, waiting);
  }
}

void TNetFTPServer::ReceiveStream(TNetFTPServerContext* context, TNetDataChannel* channel,
                                  std::vector<std::string>& waiting) {
  TStream* target = channel->DataStream;
  TMemoryStream scratch;
  const bool deflate = context->TransferMode() == TNetFTPTransferMode::Deflate && compressor_ != nullptr;
  // Compressed data is collected in scratch and unpacked at the end; plain data goes straight to
  // the target.
  TStream* out = deflate ? static_cast<TStream*>(&scratch) : target;
  TNetTCPConnection* data = channel->DataConnection();
  TNetIOHandler* io = data->IOHandler();
  TNetSocketHandle* binding = data->Socket() != nullptr ? data->Socket()->Binding() : nullptr;
  // What the transfer reached is the end of the target, also after a failure.
  const auto cutBack = [out] {
    if (out->Size() > out->Position()) out->SetSize(out->Position());
  };
  try {
    // Bytes the handler has already buffered are the beginning of the file. The loop reads the
    // socket directly and would miss them, so they are written first.
    if (io->InputBuffer()->Size() > 0) io->InputBuffer()->TakeStream(out, -1);
    TNetBytes buffer(ReceiveBlockSize);
    // Two clocks run side by side: lastData measures silence for the idle timeout, lastLook spaces
    // out the looks at the control connection.
    std::int64_t lastData = SteadyMs();
    std::int64_t lastLook = lastData;
    for (;;) {
      if (channel->Stopped() || binding == nullptr || !binding->HasSocketHandle()) break;
      // The wait is short so that an abort, the timeout and the control connection are also
      // noticed while no data arrives.
      if (binding->Select(ControlLookInterval)) {
        const int n = binding->Receive(buffer);
        if (n <= 0) break;  // the client closed the data connection: the upload is complete
        out->WriteBuffer(buffer.data(), n);
        lastData = SteadyMs();
      } else if (idleTimeout_ > 0 && SteadyMs() - lastData > idleTimeout_) {
        throw ENetReadTimeout("Read timed out.");
      }
      // While data flows steadily Select returns at once. This test keeps the control connection
      // from being polled after every block.
      if (SteadyMs() - lastLook >= ControlLookInterval) {
        ExamineControl(context, waiting);
        lastLook = SteadyMs();
      }
    }
  } catch (...) {
    // The cut has to happen before the exception goes on, so that an interrupted upload ends at
    // its last received byte.
    cutBack();
    throw;
  }
  cutBack();
  // One last look catches an ABOR or STAT that came in with the end of the data.
  ExamineControl(context, waiting);
  if (deflate) {
    // Unpacking starts only once the data has been collected. An exception in the loop bypasses
    // it, so then nothing has been written to the target from this transfer.
    scratch.SetPosition(0);
    compressor_->DecompressStreamAuto(scratch, *target, context->ZLibWindowBits());
  }
}

void TNetFTPServer::DoDataChannelOperation(TNetCommand* command, bool tlsClient) {
  TNetFTPServerContext* context = FTPContext(command);
  TNetDataChannel* channel = context->DataChannel();
  if (channel == nullptr) return;
  std::vector<std::string> waiting;
  // The mark tells CommandABOR to leave the channel alone: this method still uses it and frees it
  // itself.
  context->SetTransferActive(true);
  // On every way out the transfer ends and its channel is freed.
  struct TransferEnd {
    TNetFTPServerContext* context;
    bool done = false;
    void Finish() {
      // Finish runs both explicitly and from the destructor. Without this test the second run
      // would kill a channel that a waiting command has just prepared.
      if (done) return;
      done = true;
      context->SetTransferActive(false);
      context->KillDataChannel();
    }
    ~TransferEnd() {
      // An exception leaving a destructor would end the program, so failures while cleaning up are
      // swallowed.
      Swallow("FTP transfer: finish", [&] { Finish(); });
    }
  } transferEnd{context};

  // A stream grown to the size that ALLO announced keeps only what arrived.
  const auto cutReceivedStream = [channel] {
    TStream* stream = channel->DataStream;
    // Only uploads may be cut. A stream being sent is the file itself and would lose everything
    // after the current position.
    if (stream == nullptr || channel->Direction != TNetDataChannel::TDirection::Receive) return;
    Swallow("FTP transfer: cutting the received stream", [stream] {
      if (stream->Size() > stream->Position()) stream->SetSize(stream->Position());
    });
  };
  bool opened = false;
  try {
    opened = OpenDataConnection(context, channel, tlsClient);
    if (!opened) cutReceivedStream();
  } catch (const ENetAcceptTimeout&) {
    cutReceivedStream();
    // The client never opened the data connection: the transfer is refused, the control
    // connection goes on.
    context->SetDataChannelRefused(true);
    // A new reply is used because the command's own has already gone out as the 150. No line can
    // be waiting yet, as the control connection is not read before the transfer starts.
    auto reply = NewReply();
    reply->StoreReply(425, "Can't open data connection.");
    Swallow("FTP transfer: the refusal reply", [&] { WriteReply(context, *reply); });
    return;
  } catch (const Exception&) {
    cutReceivedStream();
    // The client has seen 150 and needs a closing reply before the exception moves on. The channel
    // is then freed by the destructor of transferEnd.
    context->Connection()->IOHandler()->WriteStrings(channel->ErrorReply().ReplyAsText(), false);
    throw;
  }

  if (opened) {
    TNetTCPConnection* data = channel->DataConnection();
    const auto disconnectData = [data] {
      Swallow("FTP transfer: closing the data connection", [data] { data->Disconnect(true); });
    };
    try {
      if (channel->DataStream != nullptr) {
        if (channel->Direction == TNetDataChannel::TDirection::Send)
          SendStream(context, channel, waiting);
        else
          ReceiveStream(context, channel, waiting);
      }
      // The data connection is closed before the final reply is chosen and sent, since in stream
      // mode its closing is what marks the end of the file.
      disconnectData();
      CopyReplyTo(channel->OkReply(), channel->FinalReply());
    } catch (const Exception& e) {
      // After an abort an exception is expected, and OkReply already holds the 426 that
      // CommandABOR stored. A silent exception sets no final reply here.
      if (channel->Stopped())
        CopyReplyTo(channel->OkReply(), channel->FinalReply());
      else if (dynamic_cast<const ENetSilentException*>(&e) == nullptr)
        CopyReplyTo(channel->ErrorReply(), channel->FinalReply());
      disconnectData();
    }
    if (channel->Direction == TNetDataChannel::TDirection::Receive)
      context->SetLastStoreReply(channel->FinalReply().NumericCode());
    // A code below 1 means that no result was set, and then nothing is sent.
    if (channel->FinalReply().NumericCode() >= 1) {
      CopyReplyTo(channel->FinalReply(), command->Reply());
      command->SendReply();
    }
  }

  // The channel is used up before the waiting commands run: they may prepare the next one.
  transferEnd.Finish();
  for (const std::string& line : waiting) {
    // A queued command such as QUIT may close the control connection, so this is tested before
    // each line.
    if (!context->Connection()->Connected()) break;
    std::string dispatched = line;
    // Now the full command table is used, not just the few commands allowed during a transfer. An
    // unknown command is answered with the untouched line.
    if (!CommandHandlers().HandleCommand(context, dispatched)) DoReplyUnknownCommand(context, line);
  }
}
