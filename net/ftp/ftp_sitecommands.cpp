// The SITE command and its sub-commands: HELP, ATTRIB, UMASK, CHMOD, CHOWN, CHGRP, DIRSTYLE,
// ZONE and UTIME. A sub-command whose event is missing answers as it would without the feature;
// none of them reports a change that nothing carried out.
#include "net/ftp/ftp_common.h"
#include "net/ftp/ftp_internal.h"
#include "net/ftp/ftp_server.h"
#include "net/system/format.h"
#include "net/system/routines.h"
#include "platform/base/textconv.h"

using namespace ftpserver;

namespace {

// Windows file attribute bits of the SITE ATTRIB letters.
constexpr std::uint32_t kAttrReadOnly = 1;
constexpr std::uint32_t kAttrHidden = 2;
constexpr std::uint32_t kAttrSystem = 4;
constexpr std::uint32_t kAttrArchive = 32;
constexpr std::uint32_t kAttrNormal = 128;

const char* const kPermissionDenied = "Permission denied.";
const char* const kInvalidAttribute = " failed, invalid attribute.";

// "+N", or "+" and one or more of R, A, S, H (already upper-cased).
bool ValidAttributeText(const std::string& text) {
  // A lone "+" is refused by the length test. "+RAS" passes, and so does a repeated letter, but
  // "+RN" fails because N may only stand alone.
  if (text.size() < 2 || text[0] != '+') return false;
  if (text == "+N") return true;
  return text.find_first_not_of("RASH", 1) == std::string::npos;
}

// One row ties the letter a client types to the bit handed to the event and the name shown in the
// reply.
struct AttributeLetter {
  char letter;
  std::uint32_t bit;
  const char* name;
};

// The order of the rows is the order of the reply lines, whatever order the client typed the
// letters in.
const AttributeLetter kAttributeLetters[] = {
    {'R', kAttrReadOnly, "FILE_ATTRIBUTE_READONLY"}, {'A', kAttrArchive, "FILE_ATTRIBUTE_ARCHIVE"},
    {'S', kAttrSystem, "FILE_ATTRIBUTE_SYSTEM"},     {'H', kAttrHidden, "FILE_ATTRIBUTE_HIDDEN"},
    {'N', kAttrNormal, "FILE_ATTRIBUTE_NORMAL"},
};

// The 220 reply lines of a valid attribute text, and the attribute value it stands for.
std::string AttributeReply(const std::string& text, std::uint32_t& value) {
  std::string reply;
  value = 0;
  // Walking the table instead of the text adds a bit at most once, even when its letter is
  // repeated. "+HR" gives 1 + 2 = 3 and names READONLY before HIDDEN.
  for (const AttributeLetter& a : kAttributeLetters) {
    if (text.find(a.letter, 1) == std::string::npos) continue;
    value += a.bit;
    reply += std::string("site attrib : +") + a.name + "\r\n";
  }
  // The total is the number of characters after the plus sign, so "+RAS" reports 3.
  reply += "site attrib" +
           FormatEnglish(" done, total %s attributes changed.", {std::to_string(text.size() - 1)});
  return reply;
}

// The parameters from first to last (exclusive), joined by blanks.
std::string JoinParams(const std::vector<std::string>& params, size_t first, size_t last) {
  std::string text;
  // The blank goes before each parameter but the first, so the result has none at either end. It
  // is empty when first equals last.
  for (size_t i = first; i < last; ++i) text += (i > first ? " " : "") + params[i];
  return text;
}

}  // namespace

// The automatic reply of SITE itself is switched off because the sub-command found in
// siteCommands_ answers for itself. Only when no sub-command matches does this method write a
// reply of its own.
void TNetFTPServer::CommandSITE(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  command->SetPerformReply(false);
  // The dispatcher works on a separate copy. The refusal below reads the command's parameters
  // again, so it quotes what the client sent.
  std::string line = command->UnparsedParams();
  if (siteCommands_->HandleCommand(context, line)) return;
  auto reply = NewReply();
  reply->Assign(ReplyUnknownCommand());
  BuildNotUnderstood(*reply, "SITE " + command->UnparsedParams());
  WriteReply(context, *reply);
}

// The list is built anew for each call from the events assigned at that moment. ZONE is
// unconditional because its handler needs no event.
void TNetFTPServer::CommandSiteHELP(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  std::vector<std::string> texts;
  if (OnSetATTRIB) texts.push_back("ATTRIB");
  if (OnSiteCHMOD) texts.push_back("CHMOD");
  // CommandSiteDIRSTYLE and SiteFeatureLine test the same two formats. Change all three together,
  // or the server announces a command that it then refuses.
  if (dirFormat_ == ftpdfDOS || dirFormat_ == ftpdfOSDependent) texts.push_back("DIRSTYLE");
  if (OnSiteUMASK) texts.push_back("UMASK");
  texts.push_back("ZONE");
  command->Reply().StoreReply(214, "The following SITE commands are supported:\r\n" + HelpColumns(texts) +
                                       (endOfHelpLine_.empty() ? std::string("\r\n") : endOfHelpLine_));
}

// ZONE comes first because it is present in every configuration, so each optional name can simply
// be appended with its own semicolon. With CHMOD as the one optional command the line is "SITE
// ZONE;CHMOD".
std::string TNetFTPServer::SiteFeatureLine() const {
  std::string site = "SITE ZONE";
  if (OnSetATTRIB) site += ";ATTRIB";
  if (OnSiteUMASK) site += ";UMASK";
  if (OnSiteCHMOD) site += ";CHMOD";
  if (dirFormat_ == ftpdfDOS || dirFormat_ == ftpdfOSDependent) site += ";DIRSTYLE";
  // These are the two events that the short form of UTIME accepts.
  if (OnSiteUTIME || OnSetModifiedTime) site += ";UTIME";
  if (OnSiteCHOWN) site += ";CHOWN";
  if (OnSiteCHGRP) site += ";CHGRP";
  return site;
}

void TNetFTPServer::CommandSiteATTRIB(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  if (!OnSetATTRIB) {
    command->Reply().Assign(*replyUnknownSITCommand_);
    return;
  }
  std::string rest = command->UnparsedParams();
  // FetchToken takes the attribute text off rest, which leaves the file name for ResolvePath
  // below. Upper case is needed because the check and the letter table know capitals only.
  const std::string text = AnsiUpperCase(FetchToken(rest, " "));
  if (!ValidAttributeText(text)) {
    command->Reply().StoreReply(550, kInvalidAttribute);
    return;
  }
  std::uint32_t value = 0;
  // This call also fills value, so it has to come before the event. The success reply is
  // provisional: a handler that clears auth has it replaced by the 553 below.
  command->Reply().StoreReply(220, AttributeReply(text, value));
  bool auth = true;
  OnSetATTRIB(context, value, Cp1252ToUtf16(ResolvePath(context, rest)), auth);
  if (!auth) command->Reply().StoreReply(553, kPermissionDenied);
}

void TNetFTPServer::CommandSiteUMASK(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  const std::string param = Trim(command->UnparsedParams());
  // An empty parameter is let through because it asks for the current mask. Even that query needs
  // the event to be assigned.
  if (!OnSiteUMASK || (!param.empty() && !IsOctalText(param))) {
    ReplyNotImplemented(command, command->CommandHandler()->Command());
    return;
  }
  if (param.empty()) {
    command->Reply().StoreReply(200, FormatEnglish("Current UMASK is %.3d", {context->UMask()}));
    return;
  }
  int value = StrToIntTrimmed(param);
  bool auth = true;
  OnSiteUMASK(context, value, auth);
  if (!auth) {
    command->Reply().StoreReply(553, kPermissionDenied);
    return;
  }
  // The reply is built before SetUMask because it quotes the old mask. Swapping the two lines
  // would show the new value twice. The format pads to three digits, so 22 appears as 022.
  command->Reply().StoreReply(200, FormatEnglish("UMASK set to %.3d (was %.3d)", {value, context->UMask()}));
  context->SetUMask(value);
}

void TNetFTPServer::CommandSiteCHMOD(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  // There are two kinds of refusal. With neither event nor file system the sub-command counts as
  // unknown; with a file system but no event, or with a mode that is not octal, it counts as not
  // implemented.
  if (!OnSiteCHMOD && fileSystem_ == nullptr) {
    command->Reply().Assign(*replyUnknownSITCommand_);
    return;
  }
  std::string rest = command->UnparsedParams();
  const std::string mode = FetchToken(rest, " ");
  // A file system alone has no way to change permissions: that is not reported as done.
  if (!IsOctalText(mode) || !OnSiteCHMOD) {
    ReplyNotImplemented(command, command->CommandHandler()->Command());
    return;
  }
  const int value = StrToIntTrimmed(mode);
  bool auth = true;
  // What FetchToken left in rest is the file name, so the mode must have been taken off before
  // this point.
  OnSiteCHMOD(context, value, Cp1252ToUtf16(ResolvePath(context, rest)), auth);
  if (auth)
    command->Reply().StoreReply(220, "CHMOD command successful.");
  else
    command->Reply().StoreReply(553, kPermissionDenied);
}

void TNetFTPServer::CommandSiteCHOWN(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  // Without the event nothing would change: not reported as success.
  if (!OnSiteCHOWN) {
    ReplyNotImplemented(command, command->CommandHandler()->Command());
    return;
  }
  std::string rest = command->UnparsedParams();
  std::string owner = FetchToken(rest, " ");
  std::string group;
  // The first colon splits owner from group: "web:staff" gives "web" and "staff". Without a colon
  // the group stays empty and the event has to cope with that.
  const size_t colon = owner.find(':');
  if (colon != std::string::npos) {
    // The group is copied out before the resize, which cuts it off the owner text.
    group = owner.substr(colon + 1);
    owner.resize(colon);
  }
  bool auth = true;
  OnSiteCHOWN(context, owner, group, Cp1252ToUtf16(ResolvePath(context, rest)), auth);
  ReplyOwnerChanged(command, auth, 220);
}

// Shared end of CHOWN and CHGRP, which differ only in the success code they pass (220 and 200). A
// refusal is 553 for both.
void TNetFTPServer::ReplyOwnerChanged(TNetCommand* command, bool auth, int code) {
  if (auth)
    command->Reply().StoreReply(code, FormatEnglish("%s Command successful.", {command->RawLine()}));
  else
    command->Reply().StoreReply(553, kPermissionDenied);
}

void TNetFTPServer::CommandSiteCHGRP(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  if (!OnSiteCHGRP) {
    ReplyNotImplemented(command, command->CommandHandler()->Command());
    return;
  }
  std::string rest = command->UnparsedParams();
  const std::string group = FetchToken(rest, " ");
  bool auth = true;
  OnSiteCHGRP(context, group, Cp1252ToUtf16(ResolvePath(context, rest)), auth);
  ReplyOwnerChanged(command, auth, 200);
}

void TNetFTPServer::CommandSiteDIRSTYLE(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  // The format is tested before the login, so a server with another listing format answers as for
  // an unknown sub-command even to a client that is not logged in.
  if (dirFormat_ != ftpdfDOS && dirFormat_ != ftpdfOSDependent) {
    command->Reply().Assign(*replyUnknownSITCommand_);
    return;
  }
  if (!context->CheckLoggedIn(command)) return;
  if (!command->Params().empty()) return;
  // The command is a toggle kept in the connection's context. It flips before the reply is built,
  // so the text names the new state.
  context->SetMSDOSDirStyle(!context->MSDOSDirStyle());
  command->Reply().StoreReply(
      200, FormatEnglish("MSDOS-like directory output is %s", {context->MSDOSDirStyle() ? "on" : "off"}));
}

void TNetFTPServer::CommandSiteZONE(TNetCommand* command) {
  const int minutes = FTPMinutesFromGMT();
  // A negative number brings its own minus sign, so only the other format adds a plus: -300 gives
  // "UTC-300" and 60 gives "UTC+60".
  command->Reply().StoreReply(210, FormatEnglish(minutes < 0 ? "UTC%d" : "UTC+%d", {minutes}));
}

void TNetFTPServer::CommandSiteUTIME(TNetCommand* command) {
  if (!FTPContext(command)->CheckLoggedIn(command)) return;
  // The long form returns false before it has changed or answered anything, so the short form can
  // still judge the same line.
  if (!SiteUTIMELongForm(command)) SiteUTIMEShortForm(command);
}

// Parses the line from its end: "UTC" last, the stamps before it, and everything in front of them
// as the file name. That is why a name may contain blanks.
bool TNetFTPServer::SiteUTIMELongForm(TNetCommand* command) {
  const std::vector<std::string>& params = command->Params();
  const size_t n = params.size();
  if ((!OnSiteUTIME && !OnSetModifiedTime && !OnSetCreationTime) || n < 3 ||
      !SameTextIgnoringCase(params[n - 1], "UTC") || !FTPTimeStampFieldsValid(params[n - 2]))
    return false;
  // Three stamps (access, modification, creation) when three valid ones stand before "UTC",
  // else two (access, modification); the access stamp of the two-stamp form is not checked.
  // (Checking only the stamp before the modification would take the access stamp of a valid
  // two-stamp line for a modification time and the file name for the access time.)
  const bool three = n >= 4 && FTPTimeStampFieldsValid(params[n - 3]) && FTPTimeStampFieldsValid(params[n - 4]);
  // For "my file.txt T1 T2 UTC" n is 5. "file.txt" is no stamp, so the two-stamp form applies and
  // firstTime is 2: parameters 0 and 1 make the name, T1 is the access time and T2 the
  // modification time.
  const size_t firstTime = three ? n - 4 : n - 3;
  TDateTime access = FTPFactTimeToDateTime(params[firstTime]);
  TDateTime modified = FTPFactTimeToDateTime(params[firstTime + 1]);
  // Zero stands for "no creation time given"; the fallback below skips a zero stamp.
  TDateTime created = three ? FTPFactTimeToDateTime(params[firstTime + 2]) : 0;
  TNetFTPServerContext* context = FTPContext(command);
  const std::u16string file = Cp1252ToUtf16(ResolvePath(context, JoinParams(params, 0, firstTime)));
  bool auth = true;
  // OnSiteUTIME takes precedence and receives all the times at once. The two single events have no
  // auth argument, so on their path the 553 below cannot occur.
  if (OnSiteUTIME) {
    OnSiteUTIME(context, file, access, modified, created, auth);
  } else {
    if (modified != 0 && OnSetModifiedTime) OnSetModifiedTime(context, file, modified);
    if (created != 0 && OnSetCreationTime) OnSetCreationTime(context, file, created);
  }
  if (!auth) command->Reply().StoreReply(553, kPermissionDenied);
  // True means the line was in the long form, even if the handler refused it. Returning false here
  // would make the short form process the line a second time.
  return true;
}

void TNetFTPServer::SiteUTIMEShortForm(TNetCommand* command) {
  const std::vector<std::string>& params = command->Params();
  // The empty test must come first, since front() on an empty vector is undefined.
  if (params.empty() || !FTPTimeStampFieldsValid(params.front())) {
    ReplyUnknownCommandFor(command, "SITE " + command->RawLine());
    return;
  }
  // Without a time event nothing would change: not reported as success.
  if (!OnSiteUTIME && !OnSetModifiedTime) {
    ReplyNotImplemented(command, command->CommandHandler()->Command());
    return;
  }
  TNetFTPServerContext* context = FTPContext(command);
  std::string rest = command->UnparsedParams();
  // Taking the stamp off rest leaves the file name for the next line, so these two steps cannot be
  // swapped. This form has no "UTC" marker and uses FTPFactTimeToLocal, unlike the long form.
  TDateTime modified = FTPFactTimeToLocal(FetchToken(rest, " "));
  const std::u16string file = Cp1252ToUtf16(ResolvePath(context, rest));
  bool auth = true;
  if (OnSiteUTIME) {
    // The short form carries one stamp only; zero tells the event that the other two times were
    // not given.
    TDateTime access = 0, created = 0;
    OnSiteUTIME(context, file, access, modified, created, auth);
  } else {
    OnSetModifiedTime(context, file, modified);
  }
  if (!auth) command->Reply().StoreReply(553, kPermissionDenied);
}
