// The FTP commands that set file times and facts (MFMT, MFCT, MFF), take checksums of whole
// files or byte ranges (XCRC, XMD5, XSHA1, XSHA256, XSHA512, MD5, MMD5), combine parts into
// one file (COMB) and report space (AVBL, DSIZ). They act only through the server's events or
// its linked file system.
#include "net/ftp/ftp_common.h"
#include "net/ftp/ftp_internal.h"
#include "net/ftp/ftp_server.h"
#include "net/ftp/hashes.h"
#include "net/system/format.h"
#include "platform/base/errors.h"
#include "platform/base/streams.h"
#include "platform/base/textconv.h"

using namespace ftpserver;

namespace {

// Paths are handled as Windows-1252 text in the commands and widened only where an event or the
// file system receives them.
std::u16string U(const std::string& s) { return Cp1252ToUtf16(s); }

// The text between the first two double quotes, and what follows them (trimmed).
bool QuotedHead(const std::string& text, std::string& quoted, std::string& rest) {
  const size_t open = text.find('"');
  if (open == std::string::npos) return false;
  const size_t close = text.find('"', open + 1);
  // Without a closing quote everything after the opening one is taken and the rest becomes empty.
  // Text before the first quote is dropped.
  quoted = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  // CommandCOMB passes one string as both text and rest, so text must not be read again after this
  // assignment.
  rest = close == std::string::npos ? std::string() : Trim(text.substr(close + 1));
  return true;
}

// The value may already be written when a later test fails, so callers use it only on True.
bool ReadOffset(const std::string& word, std::int64_t& value) {
  return IsDecimalText(word) && TryTextToInt64(word, value) && value >= 0;
}

}  // namespace

// A linked file system takes precedence, and the event is then not called. The time is passed on
// by reference, and callers build their reply from it after the call.
void TNetFTPServer::DoSetModifiedTime(TNetFTPServerContext* context, const std::string& fileName, TDateTime& time) {
  if (fileSystem_ != nullptr)
    fileSystem_->SetModifiedTime(context, U(fileName), time);
  else if (OnSetModifiedTime)
    OnSetModifiedTime(context, U(fileName), time);
}

void TNetFTPServer::DoSetCreationTime(TNetFTPServerContext* context, const std::string& fileName, TDateTime& time) {
  if (fileSystem_ == nullptr && OnSetCreationTime) OnSetCreationTime(context, U(fileName), time);
}

// The caller owns the stream. Null means that there is no source or that the source supplied
// nothing.
std::unique_ptr<TStream> TNetFTPServer::DoGetCRCStream(TNetFTPServerContext* context, const std::string& fileName) {
  std::unique_ptr<TStream> stream;
  if (fileSystem_ != nullptr)
    fileSystem_->CRCFile(context, U(fileName), stream);
  else if (OnCRCFile)
    OnCRCFile(context, U(fileName), stream);
  return stream;
}

// An empty result means failure, which the callers turn into reply 504.
std::string TNetFTPServer::FileMD5(TNetFTPServerContext* context, const std::string& fileName) {
  if (OnMD5Cache) {
    std::string cached;
    OnMD5Cache(context, U(fileName), cached);
    // A cached sum is returned without opening the file and without calling OnMD5Verify.
    if (!cached.empty()) return cached;
  }
  std::unique_ptr<TStream> stream = DoGetCRCStream(context, fileName);
  if (!stream) return std::string();
  TNetHashMessageDigest5 md5;
  const std::string sum = md5.HashStreamAsHex(*stream, 0, stream->Size());
  if (OnMD5Verify) OnMD5Verify(context, U(fileName), sum);
  return sum;
}

// ---------------------------------------------------------------------------------------------
// Times and facts

void TNetFTPServer::CommandMFMT(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  if (fileSystem_ == nullptr && !OnSetModifiedTime) {
    ReplyUnknownCommandFor(command);
    return;
  }
  std::string rest = command->UnparsedParams();
  // Only the first word is split off, so a file name containing spaces stays whole in rest.
  const std::string stamp = FetchToken(rest, " ");
  const std::string file = ResolvePath(context, rest);
  TDateTime time = FTPFactTimeToDateTime(stamp);
  DoSetModifiedTime(context, file, time);
  // The reply is formatted from the time as it stands after the call, not from the text the client
  // sent.
  command->Reply().StoreReply(213, FormatEnglish("Modify=%s %s", {FTPDateTimeToFactTime(time, true), file}));
}

void TNetFTPServer::CommandMFCT(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  if (fileSystem_ == nullptr && !OnSetCreationTime) {
    ReplyUnknownCommandFor(command);
    return;
  }
  std::string rest = command->UnparsedParams();
  const std::string stamp = FetchToken(rest, " ");
  const std::string file = ResolvePath(context, rest);
  // Creation times are read as local time and written back as GMT below. The two conversions
  // belong together; mixing in the pair used by MFMT could shift the reported time.
  TDateTime time = FTPFactTimeToLocal(stamp);
  DoSetCreationTime(context, file, time);
  command->Reply().StoreReply(213, FormatEnglish("CreateTime=%s %s", {FTPLocalToFactTimeGMT(time, true), file}));
}

void TNetFTPServer::CommandMFF(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!OnSetModifiedTime && !OnSetCreationTime) {
    ReplyUnknownCommandFor(command);
    return;
  }
  const std::string param = command->UnparsedParams();
  if (Trim(param).empty()) {
    command->Reply().StoreReply(501, FormatEnglish("Invalid number of arguments %s", {"MFF"}));
    return;
  }
  if (!context->CheckLoggedIn(command)) return;
  std::vector<std::string> facts;
  std::string rest;
  // The facts come first, separated by semicolons, and the path follows after a space, as in
  // "Modify=20240102030405;Unix.mode=644; file.txt".
  FTPSplitFactList(param, facts, ";", rest, " ");
  const std::string path = ResolvePath(context, rest);
  const std::u16string wpath = U(path);
  // Fact names match in any case and the first match wins. A missing fact and one with an empty
  // value both give an empty text, so "Modify=;" is skipped like an absent fact.
  const auto valueOf = [&facts](const char* name) {
    for (const std::string& f : facts) {
      const size_t eq = f.find('=');
      if (eq != std::string::npos && SameTextIgnoringCase(f.substr(0, eq), name)) return f.substr(eq + 1);
    }
    return std::string();
  };
  bool auth = true;
  // Collects the facts that were passed on. One without a handler is just left out, so the client
  // learns from the reply which were taken.
  std::string done;
  std::string v = valueOf("Modify");
  if (!v.empty() && (OnSetModifiedTime || fileSystem_ != nullptr)) {
    TDateTime time = FTPFactTimeToDateTime(v);
    DoSetModifiedTime(context, path, time);
    done += FormatEnglish("Modify=%s;", {FTPDateTimeToFactTime(time, true)});
  }
  v = valueOf("Create");
  if (!v.empty() && OnSetCreationTime) {
    TDateTime time = FTPFactTimeToLocal(v);
    DoSetCreationTime(context, path, time);
    done += FormatEnglish("Create=%s;", {FTPLocalToFactTimeGMT(time, true)});
  }
  v = valueOf("Win32.ea");
  if (!v.empty() && OnSetATTRIB) {
    std::int64_t number = 0;
    // The range is checked before narrowing to 32 bits; otherwise 4294967296 would silently become
    // 0.
    if (!TryTextToInt64(v, number) || number < 0 || number > 0xFFFFFFFFLL)
      throw EConvertError(FormatEnglish("'%s' is not a valid integer value", {v}));
    std::uint32_t attr = static_cast<std::uint32_t>(number);
    OnSetATTRIB(context, attr, wpath, auth);
    // The value is echoed as eight hexadecimal digits, so 32 appears as 0x00000020.
    done += FormatEnglish("Win32.ea=%s;", {"0x" + FormatEnglish("%.8x", {attr})});
  }
  v = valueOf("Unix.mode");
  // A mode that is not octal text is skipped like an unsupported fact and does not raise an error.
  if (!v.empty() && OnSiteCHMOD && IsOctalText(v)) {
    const int mode = StrToIntTrimmed(v);
    OnSiteCHMOD(context, mode, wpath, auth);
    // Pads to at least four digits, so the number 644 is echoed as 0644.
    done += FormatEnglish("Unix.mode=%s;", {FormatEnglish("%.4d", {mode})});
  }
  v = valueOf("Unix.owner");
  if (!v.empty() && OnSiteCHOWN) {
    OnSiteCHOWN(context, v, std::string(), wpath, auth);
    done += FormatEnglish("Unix.owner=%s;", {v});
  }
  v = valueOf("Unix.group");
  if (!v.empty() && OnSiteCHGRP) {
    OnSiteCHGRP(context, v, wpath, auth);
    done += FormatEnglish("Unix.group=%s;", {v});
  }
  v = valueOf("Windows.lastaccesstime");
  // Last access time is accepted only while the server also has that fact enabled for listings.
  // The event takes three times; the other two are passed as 0 and only the access time is echoed.
  if (!v.empty() && OnSiteUTIME && (mlsdFacts_ & mlsdFileLastAccessTime) != 0) {
    TDateTime access = FTPFactTimeToDateTime(v), modified = 0, created = 0;
    OnSiteUTIME(context, wpath, access, modified, created, auth);
    done += FormatEnglish("Windows.lastaccesstime=%s;", {FTPDateTimeToFactTime(access, true)});
  }
  // With nothing taken the command fails. Otherwise each entry already ends in a semicolon, so one
  // space is enough before the path, as in "Unix.group=staff; /a.txt".
  if (done.empty())
    command->Reply().StoreReply(504, FormatEnglish("Error in parameters to %s", {"MFF"}));
  else
    command->Reply().StoreReply(213, done + " " + path);
}

// ---------------------------------------------------------------------------------------------
// Checksums

void TNetFTPServer::CommandXCRC(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  // One body serves all the X checksum commands; the registered keyword, not the client's
  // spelling, selects the hash.
  const std::string keyword = command->CommandHandler()->Command();
  // FIPS mode withdraws CRC32 and MD5 here, while the SHA commands go on to the provider check.
  if (NetHashProvider().IsFIPSMode() && (keyword == "XCRC" || keyword == "XMD5")) {
    ReplyUnknownCommandFor(command);
    return;
  }
  // A hash without a provider would answer an empty checksum as if it were one.
  const bool available = keyword == "XSHA256"   ? TNetHashSHA256::ClassCanHash()
                         : keyword == "XSHA512" ? TNetHashSHA512::ClassCanHash()
                                                : true;
  if (!HasChecksumSource() || !available) {
    ReplyUnknownCommandFor(command);
    return;
  }
  if (!context->CheckLoggedIn(command)) return;
  const std::string param = command->UnparsedParams();
  std::string name, rest;
  // A quoted name may contain spaces; an unquoted one ends at the first space, and what remains is
  // the byte range.
  if (!QuotedHead(param, name, rest)) {
    rest = param;
    name = FetchToken(rest, " ");
    rest = Trim(rest);
  }
  if (name.empty()) {
    command->Reply().StoreReply(501, FormatEnglish("Invalid number of arguments %s", {keyword}));
    return;
  }
  // An end of -1 means "not given". ReadOffset accepts no negative number, so a client cannot send
  // this value itself.
  std::int64_t start = 0, end = -1;
  if (!rest.empty()) {
    const std::string first = FetchToken(rest, " ");
    const std::string second = FetchToken(rest, " ");
    // The end is optional but the start is not: "XCRC a.bin 100" hashes from byte 100 to the end
    // of the file. Words after the second number are ignored.
    if (!ReadOffset(first, start) || (!second.empty() && !ReadOffset(second, end))) {
      command->Reply().StoreReply(501, FormatEnglish("Error in parameters to %s", {keyword}));
      return;
    }
  }
  // The file is opened only after the arguments have been parsed, so a malformed range never
  // reaches the event or file system.
  std::unique_ptr<TStream> stream = DoGetCRCStream(context, ResolvePath(context, name));
  if (!stream) {
    ReplyLocalError(command);
    return;
  }
  const std::int64_t size = stream->Size();
  // The size is known only now, so the missing end is filled in here and the limits are tested
  // afterwards. A start equal to the size passes and hashes zero bytes.
  if (end < 0) end = size;
  // A range must lie inside the file and not run backwards.
  if (start > size || end > size || end < start) {
    command->Reply().StoreReply(501, FormatEnglish("Error in parameters to %s", {keyword}));
    return;
  }
  // The last branch takes every keyword not named above it, so a new checksum command needs its
  // own branch here and, if its hash depends on a provider, a test in the availability check.
  std::unique_ptr<TNetHash> hash;
  if (keyword == "XCRC")
    hash = std::make_unique<TNetHashCRC32>();
  else if (keyword == "XMD5")
    hash = std::make_unique<TNetHashMessageDigest5>();
  else if (keyword == "XSHA1")
    hash = std::make_unique<TNetHashSHA1>();
  else if (keyword == "XSHA256")
    hash = std::make_unique<TNetHashSHA256>();
  else
    hash = std::make_unique<TNetHashSHA512>();
  // The end is exclusive and the hash takes a length: "10 20" covers bytes 10 to 19, which is 10
  // bytes.
  command->Reply().StoreReply(250, hash->HashStreamAsHex(*stream, start, end - start));
}

void TNetFTPServer::CommandMD5(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (NetHashProvider().IsFIPSMode()) {
    ReplyUnknownCommandFor(command);
    return;
  }
  if (!context->CheckLoggedIn(command)) return;
  if (!HasChecksumSource()) {
    ReplyUnknownCommandFor(command);
    return;
  }
  // The whole parameter is the file name, with no quotes removed and no range read.
  const std::string sum = FileMD5(context, ResolvePath(context, command->UnparsedParams()));
  if (sum.empty())
    command->Reply().StoreReply(504, "Requested action aborted: local error in processing.");
  else
    command->Reply().StoreReply(251, sum);
}

void TNetFTPServer::CommandMMD5(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (NetHashProvider().IsFIPSMode()) {
    ReplyUnknownCommandFor(command);
    return;
  }
  if (!context->CheckLoggedIn(command)) return;
  // The cache event alone is enough here, because FileMD5 asks it before it needs a stream.
  if (!HasChecksumSource() && !OnMD5Cache) {
    ReplyUnknownCommandFor(command);
    return;
  }
  std::vector<std::string> names;
  FTPParseQuotedList(command->UnparsedParams(), names);
  std::string answer;
  for (const std::string& given : names) {
    std::string name = given;
    // Quotes are removed only for the lookup; the answer repeats the name as given. The size test
    // keeps a lone quote character from counting as both the opening and the closing one.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    const std::string sum = FileMD5(context, ResolvePath(context, name));
    // One failing file ends the command, and sums already gathered are not sent.
    if (sum.empty()) {
      command->Reply().StoreReply(504, "Requested action aborted: local error in processing.");
      return;
    }
    // Entries are joined by commas with no space, each being the name, a space and its sum.
    if (!answer.empty()) answer += ",";
    answer += given + " " + sum;
  }
  command->Reply().StoreReply(252, answer);
}

// ---------------------------------------------------------------------------------------------
// Combining and space

void TNetFTPServer::CommandCOMB(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (fileSystem_ == nullptr && !OnCombineFiles) {
    ReplyNotImplemented(command, "COMB");
    return;
  }
  if (!context->CheckLoggedIn(command)) return;
  const std::string param = command->UnparsedParams();
  if (Trim(param).empty()) {
    command->Reply().StoreReply(501, FormatEnglish("Invalid number of arguments %s", {"COMB"}));
    return;
  }
  std::string target, rest;
  // The target must be quoted, since quotes are what separates it from the parts that follow.
  if (!QuotedHead(param, target, rest)) {
    command->Reply().StoreReply(501, FormatEnglish("Error in parameters to %s", {"COMB"}));
    return;
  }
  std::vector<std::u16string> parts;
  // Each round takes one quoted name and leaves the text behind it in rest, so the loop ends when
  // no quote remains. The parts keep the order in which the client listed them.
  std::string part;
  while (QuotedHead(rest, part, rest)) parts.push_back(U(ResolvePath(context, part)));
  const std::u16string resolvedTarget = U(ResolvePath(context, target));
  if (fileSystem_ != nullptr)
    fileSystem_->CombineFiles(context, resolvedTarget, parts);
  else
    OnCombineFiles(context, resolvedTarget, parts);
  command->Reply().StoreReply(250, "File Operation Successful");
}

void TNetFTPServer::CommandAVBL(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  // AVBL and the directory size command share this body; any keyword other than AVBL uses
  // OnCompleteDirSize.
  const std::string keyword = command->CommandHandler()->Command();
  // The login is tested directly, so a client that is not logged in gets 550 rather than the reply
  // of CheckLoggedIn.
  if (!context->Authenticated()) {
    command->Reply().StoreReply(550, "Requested file action not taken.");
    return;
  }
  const TNetOnDirSizeInfo& event = keyword == "AVBL" ? OnAvailDiskSpace : OnCompleteDirSize;
  if (!event) {
    ReplyNotImplemented(command, keyword);
    return;
  }
  const std::string path = ResolvePath(context, command->UnparsedParams());
  // Starts as True, so a handler must clear it to report a size. One that leaves both values alone
  // produces the 550 reply instead of a false 0 bytes.
  bool isAFile = true;
  std::int64_t space = 0;
  event(context, U(path), isAFile, space);
  if (isAFile)
    command->Reply().StoreReply(550, FormatEnglish("%s: Is a file.", {path}));
  else
    command->Reply().StoreReply(213, std::to_string(space));
}
