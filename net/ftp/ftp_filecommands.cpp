// The file, directory and listing commands of the FTP server: CWD, CDUP, MKD, RMD, RMDA, DELE,
// RNFR, RNTO, SIZE, MDTM, LIST, NLST, MLSD, MLST and STAT. Every operation goes to the linked
// file system when there is one, else to its event; without either the command is answered
// as not implemented, not understood or refused.
#include "net/ftp/ftp_common.h"
#include "net/ftp/ftp_exceptions.h"
#include "net/ftp/ftp_internal.h"
#include "net/ftp/ftp_listoutput.h"
#include "net/ftp/ftp_server.h"
#include "net/system/format.h"
#include "platform/base/streams.h"
#include "platform/base/textconv.h"

#include <algorithm>
#include <cstring>

using namespace ftpserver;

namespace {

// Carries out file commands in a common pattern: fetch the context, check the login and that
// something can do the work, resolve the client's path, convert it to UTF-16, call the file system
// or event, and store the reply. Listings pass through FillListing, which yields either a
// structured listing or ready-made lines. LIST, NLST and MLSD send the resulting text over the
// data channel, while MLST and STAT answer on the control connection. The context carries state
// between commands: the current directory, the rename source that RNFR leaves for RNTO, and the
// chosen facts.
std::u16string U(const std::string& s) { return Cp1252ToUtf16(s); }
std::string A(const std::u16string& s) { return Utf16ToCp1252(s); }

// The lines as wire bytes, each ended by CR LF: UTF-8, or 7-bit ASCII with "?" for the rest.
void EncodeLines(const std::vector<std::u16string>& lines, bool utf8, std::string& out) {
  // Counts two extra bytes a line for CR LF. The sum fits ASCII text exactly; UTF-8 names with
  // wider characters can outgrow it, and the string then simply reallocates.
  size_t length = 0;
  for (const std::u16string& line : lines) length += line.size() + 2;
  out.reserve(out.size() + length);
  for (const std::u16string& line : lines) AppendListingLine(out, line, utf8);
}

// Reads the bytes of a text it does not own (a listing on its way out).
class TTextReadStream : public TStream {
public:
  // Keeps a reference and not a copy, so the text must outlive the stream and stay unchanged while
  // it is being read.
  explicit TTextReadStream(const std::string& text) : text_(text) {}
  std::int64_t Read(void* buffer, std::int64_t count) override {
    // Limits the read to what is left, so a read at the end returns 0 and a negative count is
    // treated as 0. With 10 bytes of text and position 8, a request for 4 copies 2 and moves to
    // 10.
    const std::int64_t n = std::max<std::int64_t>(0, std::min(count, Size() - position_));
    if (n > 0) std::memcpy(buffer, text_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
  }
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    const std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                              : origin == TSeekOrigin::soCurrent ? position_
                                                                 : Size();
    // A seek beyond either edge stops at that edge, which keeps position_ within 0 to Size() for
    // the pointer arithmetic in Read. In a 10-byte text, an offset of 5 from the end gives 10, and
    // -3 from the beginning gives 0.
    position_ = std::clamp<std::int64_t>(base + offset, 0, Size());
    return position_;
  }
  std::int64_t Size() override { return static_cast<std::int64_t>(text_.size()); }
  void SetSize(std::int64_t) override {}

private:
  const std::string& text_;
  std::int64_t position_ = 0;
};

// Splits "-switches path" into its parts; a parameter not starting with "-" is all path.
void SplitSwitches(const std::string& param, std::string& switches, std::string& path) {
  switches.clear();
  path = param;
  if (param.empty() || param[0] != '-') return;
  const size_t blank = param.find(' ');
  // Only the first blank separates the parts, and blank - 1 leaves out the dash: "-la my dir"
  // gives the switches "la" and the path "my dir", while "-la" alone gives an empty path.
  switches = param.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
  path = blank == std::string::npos ? std::string() : Trim(param.substr(blank + 1));
}

}  // namespace

void TNetFTPServer::SetFTPFileSystem(TNetFTPBaseFileSystem* v) {
  if (v == fileSystem_) return;
  // The old file system is unregistered while its pointer is still at hand, and only then
  // replaced. Passing null unlinks it, which hands the operations back to the events.
  if (fileSystem_ != nullptr) RemoveFreeNotification(fileSystem_);
  fileSystem_ = v;
  if (fileSystem_ != nullptr) FreeNotification(fileSystem_);
}

// Both callers pass the result on to ResolvePath, so it is a relative text in the Unix and default
// cases. Any style other than Unix or custom gets the backslash form.
std::string TNetFTPServer::ParentText(TNetFTPServerContext* context) const {
  switch (pathProcessing_) {
    case ftppUnix: return "../";
    case ftppCustom: return ResolvePath(context, "..");
    default: return "..\\";
  }
}

// The path goes in and comes out: the file system or event may rewrite it, and the callers store
// the rewritten text as the current directory. They test HasDirectoryEvent first, because calling
// an empty std::function throws std::bad_function_call.
void TNetFTPServer::CallChangeDirectory(TNetFTPServerContext* context, std::string& path) {
  std::u16string dir = U(path);
  if (fileSystem_ != nullptr)
    fileSystem_->ChangeDirectory(context, dir);
  else
    OnChangeDirectory(context, dir);
  path = A(dir);
}

// ---------------------------------------------------------------------------------------------
// Directories

void TNetFTPServer::CommandCWD(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  // Taken from the handler and not written as a fixed text, so the replies name the command under
  // which the handler is registered.
  const std::string keyword = command->CommandHandler()->Command();
  if (!context->CheckLoggedIn(command)) return;
  std::string path = StripTrailingSlash(command->UnparsedParams());
  if (!HasDirectoryEvent(OnChangeDirectory)) {
    ReplyNotImplemented(command, keyword);
    return;
  }
  // The two special names are replaced before the handler is called: ".." goes through the parent
  // text of the path style, and "." becomes the session's current directory without being resolved
  // again.
  if (path == "..")
    path = ResolvePath(context, ParentText(context));
  else if (path == ".")
    path = A(context->CurrentDir());
  else
    path = ResolvePath(context, path);
  path = FTPCollapseDelimiters(path);
  CallChangeDirectory(context, path);
  // Reached only when the change did not raise, so a failed change leaves the old current
  // directory in force.
  context->SetCurrentDir(U(path));
  command->Reply().StoreReply(250, FormatEnglish("%s Command successful.", {keyword}));
}

void TNetFTPServer::CommandCDUP(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  if (!HasDirectoryEvent(OnChangeDirectory)) {
    ReplyNotImplemented(command, command->CommandHandler()->Command());
    return;
  }
  // The command's parameter is not read; the target comes from ParentText alone. The reply then
  // quotes the path as the handler left it.
  std::string path = ResolvePath(context, ParentText(context));
  CallChangeDirectory(context, path);
  context->SetCurrentDir(U(path));
  command->Reply().StoreReply(250, "\"" + path + "\" is working directory.");
}

void TNetFTPServer::CommandMKD(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  // Nothing made is not reported as made.
  if (!HasDirectoryEvent(OnMakeDirectory)) {
    ReplyNotImplemented(command, command->CommandHandler()->Command());
    return;
  }
  // A named variable is needed because both calls take the directory by non-const reference.
  // Changes a handler makes to it do not show in the reply.
  std::u16string dir = U(ResolvePath(context, StripTrailingSlash(command->UnparsedParams())));
  if (fileSystem_ != nullptr)
    fileSystem_->MakeDirectory(context, dir);
  else
    OnMakeDirectory(context, dir);
  command->Reply().StoreReply(257, "Requested file action okay, completed.");
}

void TNetFTPServer::CommandRMD(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  if (!HasDirectoryEvent(OnRemoveDirectory)) {
    ReplyNotImplemented(command, command->CommandHandler()->Command());
    return;
  }
  std::u16string dir = U(ResolvePath(context, StripTrailingSlash(command->UnparsedParams())));
  if (fileSystem_ != nullptr)
    fileSystem_->RemoveDirectory(context, dir);
  else
    OnRemoveDirectory(context, dir);
  // An exception from the file system or event skips this line, so success is reported only after
  // the call has returned normally.
  command->Reply().StoreReply(250, "Requested file action okay, completed.");
}

void TNetFTPServer::CommandRMDA(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->Authenticated()) {
    command->Reply().StoreReply(550, "Requested file action not taken.");
    return;
  }
  // Served by the event alone: the file-system interface has no operation for removing a tree, so
  // linking a file system does not enable this command.
  if (!OnRemoveDirectoryTree) {
    ReplyNotImplemented(command, "RMDA");
    return;
  }
  std::u16string dir = U(ResolvePath(context, command->UnparsedParams()));
  OnRemoveDirectoryTree(context, dir);
  command->Reply().StoreReply(250, "Requested file action okay, completed.");
}

// ---------------------------------------------------------------------------------------------
// Files

void TNetFTPServer::CommandDELE(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->Authenticated()) {
    command->Reply().StoreReply(550, "Requested file action not taken.");
    return;
  }
  // The event is needed only while no file system is linked; with one linked, OnDeleteFile is not
  // called even if it is set.
  if (fileSystem_ == nullptr && !OnDeleteFile) {
    ReplyNotImplemented(command, "DELE");
    return;
  }
  const std::u16string path = U(ResolvePath(context, command->UnparsedParams()));
  if (fileSystem_ != nullptr)
    fileSystem_->RemoveFile(context, path);
  else
    OnDeleteFile(context, path);
  command->Reply().StoreReply(250, "Requested file action okay, completed.");
}

void TNetFTPServer::CommandRNFR(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  if (fileSystem_ == nullptr && !OnRenameFile) {
    ReplyNotImplemented(command, "RNFR");
    return;
  }
  // Stores the source already resolved, so a change of directory between RNFR and RNTO does not
  // alter which file is meant. The rename itself happens in CommandRNTO, for which the 350 reply
  // asks.
  context->SetRenameFrom(ResolvePath(context, command->UnparsedParams()));
  command->Reply().StoreReply(350, "Requested file action pending further information.");
}

void TNetFTPServer::CommandRNTO(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  if (fileSystem_ == nullptr && !OnRenameFile) {
    ReplyNotImplemented(command, "RNTO");
    return;
  }
  const std::u16string target = U(ResolvePath(context, command->UnparsedParams()));
  // The two routes differ in their arguments: the event receives the old and the new name, while
  // the file system has to fetch the old one from the context.
  if (fileSystem_ != nullptr)
    fileSystem_->RenameFile(context, target);
  else
    OnRenameFile(context, U(context->RenameFrom()), target);
  command->Reply().Clear();
  command->Reply().SetNumericCode(250);
}

void TNetFTPServer::CommandSIZE(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  if (fileSystem_ == nullptr && !OnGetFileSize) {
    ReplyUnknownCommandFor(command);
    return;
  }
  // A negative size stands for no answer, so a handler that leaves the value alone causes the
  // local error reply. Zero is a valid size: an empty file is answered with 213 and "0".
  std::int64_t size = -1;
  const std::u16string name = U(ResolvePath(context, command->UnparsedParams()));
  if (fileSystem_ != nullptr)
    fileSystem_->GetFileSize(context, name, size);
  else
    OnGetFileSize(context, name, size);
  if (size < 0)
    ReplyLocalError(command);
  else
    command->Reply().StoreReply(213, std::to_string(size));
}

void TNetFTPServer::CommandMDTM(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  // Tested before the login, so a server with no source for file dates gives the unknown-command
  // answer to clients whether or not they are logged in.
  if (fileSystem_ == nullptr && !OnGetFileDate) {
    ReplyUnknownCommandFor(command);
    return;
  }
  if (!context->CheckLoggedIn(command)) return;
  const std::string param = command->UnparsedParams();
  const size_t blank = param.find(' ');
  // Without a blank, find returns npos and substr takes the whole parameter.
  const std::string first = param.substr(0, blank);
  // A valid time stamp followed by a blank may turn this query into a request to set the time: the
  // first word is the new time and the rest is the file name.
  if (blank != std::string::npos && FTPIsValidTimeStamp(first)) {
    bool exists = false;
    // Asks about the whole parameter as a single name. If a file is really called by a stamp, a
    // blank and more text, its date is reported below and no time is set. Without the event,
    // exists stays false and the parameter is read as a stamp and a name.
    if (OnFileExistCheck) OnFileExistCheck(context, U(ResolvePath(context, param)), exists);
    if (!exists) {
      TDateTime time = FTPTimeStampToDateTime(first);
      DoSetModifiedTime(context, ResolvePath(context, Trim(param.substr(blank + 1))), time);
      command->Reply().StoreReply(253, "Date/time changed okay.");
      return;
    }
  }
  // Zero stands for no date: unless the handler sets a value above it, the client gets the local
  // error reply.
  TDateTime date = 0;
  const std::u16string name = U(ResolvePath(context, param));
  if (fileSystem_ != nullptr) {
    fileSystem_->GetFileDate(context, name, date);
    // The file system reports local time, so it is converted here, while the event's date is used
    // as it comes. Zero is left alone, since shifting it by a time zone could make it positive and
    // pass it off as a real date.
    if (date > 0) date = LocalToUTC(date);
  } else {
    OnGetFileDate(context, name, date);
  }
  if (date > 0)
    command->Reply().StoreReply(213, FTPDateTimeToFactTime(date, true));
  else
    ReplyLocalError(command);
}

// ---------------------------------------------------------------------------------------------
// Listings

bool TNetFTPServer::ListSwitchesAllowed(TNetFTPServerContext* context) const {
  // Under ftpdfDOS and ftpdfOSDependent the answer depends on the session: switches count only
  // while its listings are not in DOS style. The formats that reach the default branch refuse
  // them.
  switch (dirFormat_) {
    case ftpdfDOS:
    case ftpdfOSDependent: return !context->MSDOSDirStyle();
    case ftpdfUnix: return true;
    default: return false;
  }
}

// Returns true when listing has been filled, and false when the custom format put its lines into
// customLines instead, so a caller must look at the result before choosing which one to write out.
bool TNetFTPServer::FillListing(TNetFTPServerContext* context, const std::string& path, const std::string& switches,
                                const std::string& cmd, TNetFTPListOutput& listing,
                                std::vector<std::u16string>& customLines) {
  // MLSD and MLST skip the custom branch because their lines have a fixed fact syntax. For other
  // commands a custom format without its event yields an empty listing and no error.
  if (dirFormat_ == ftpdfCustom && cmd != "MLSD" && cmd != "MLST") {
    if (OnCustomListDirectory) OnCustomListDirectory(context, U(path), customLines, cmd, switches);
    return false;
  }
  if (!OnListDirectory && fileSystem_ == nullptr) throw ENetFTPServerNoOnListDirectory();
  if (dirFormat_ == ftpdfEPLF)
    listing.OutputStyle = flfEPLF;
  else if ((dirFormat_ == ftpdfDOS || dirFormat_ == ftpdfOSDependent) && context->MSDOSDirStyle())
    listing.OutputStyle = flfDos;
  // The "l" switch is taken over in each format that gets here, "a" and "T" only where the format
  // allows them. For "laR", the Unix format adds "la" and EPLF adds just "l". The handler still
  // receives the full switches text as an argument.
  if (switches.find('l') != std::string::npos) listing.Switches += 'l';
  if (ListSwitchesAllowed(context)) {
    if (switches.find('a') != std::string::npos) listing.Switches += 'a';
    if (switches.find('T') != std::string::npos) listing.Switches += 'T';
  }
  // Set before the handler runs, as are the style and switches, so the handler can still change
  // them on the listing it is given.
  listing.ExportTotalLine = true;
  std::string dir = path;
  if (dir.empty() || dir.back() != '/') dir += '/';
  if (fileSystem_ != nullptr)
    fileSystem_->ListDirectory(context, U(dir), listing, cmd, switches);
  else
    OnListDirectory(context, U(dir), listing, cmd, switches);
  return true;
}

void TNetFTPServer::ListDirectory(TNetFTPServerContext* context, const std::string& path, const std::string& switches,
                                  const std::string& cmd, bool longForm, std::vector<std::u16string>& lines) {
  TNetFTPListOutput listing;
  // With a custom format the event has already written into lines, so no formatting is left to do.
  if (!FillListing(context, path, switches, cmd, listing, lines)) return;
  // The command name is tested before longForm, so the value that MLSD and MLST pass for longForm
  // has no effect.
  if (cmd == "MLSD" || cmd == "MLST")
    listing.WriteMlsxOutput(lines, context->MLSxFacts());
  else if (longForm)
    listing.WriteListOutput(lines);
  else
    listing.WriteNlstOutput(lines);
}

// Works like ListDirectory but produces wire bytes directly. Both branches have to append to bytes
// and not replace it, because CommandSTAT has already put the opening line of its reply there.
void TNetFTPServer::ListDirectoryText(TNetFTPServerContext* context, const std::string& path,
                                      const std::string& switches, const std::string& cmd, bool longForm,
                                      std::string& bytes) {
  const bool utf8 = context->UTF8Names();
  TNetFTPListOutput listing;
  std::vector<std::u16string> customLines;
  if (FillListing(context, path, switches, cmd, listing, customLines))
    listing.WriteListingText(bytes, longForm, utf8);
  else
    EncodeLines(customLines, utf8, bytes);
}

void TNetFTPServer::SendListing(TNetCommand* command, const std::vector<std::u16string>& lines, bool utf8,
                                const std::string& preliminary) {
  std::string bytes;
  EncodeLines(lines, utf8, bytes);
  SendListingText(command, bytes, preliminary);
}

void TNetFTPServer::SendListingText(TNetCommand* command, const std::string& bytes, const std::string& preliminary) {
  TNetFTPServerContext* context = FTPContext(command);
  // The listing is encoded once and then sent in blocks like a file, so the control
  // connection stays served (ABOR, STAT) while a long listing goes out.
  TTextReadStream stream(bytes);
  // Not tested for null here: a caller must first make sure that a data channel exists, as
  // CommandLIST and CommandMLSD do with their 425 reply.
  TNetDataChannel* channel = context->DataChannel();
  channel->Direction = TNetDataChannel::TDirection::Send;
  // The channel receives a bare pointer to a local object, which is valid only until this method
  // returns.
  channel->DataStream = &stream;
  // The replies for both outcomes are set up before the transfer begins, so the channel has the
  // fitting one ready when it ends.
  channel->OkReply().StoreReply(226, "Closing data connection.");
  channel->ErrorReply().StoreReply(426, "Data connection closed abnormally.");
  // The preliminary reply must leave before the data operation starts, because it tells the client
  // to expect the listing on the data connection.
  command->Reply().StoreReply(125, preliminary);
  command->SendReply();
  DoDataChannelOperation(command, context->SSCNClientMethod());
}

void TNetFTPServer::CommandLIST(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  const std::string keyword = command->CommandHandler()->Command();
  if (!context->CheckLoggedIn(command)) return;
  if (context->DataChannel() == nullptr || context->DataChannelRefused()) {
    command->Reply().StoreReply(425, "Can't open data connection.");
    return;
  }
  // Refuses only the custom format when it has no listing source at all. In the other formats a
  // missing source is left to FillListing, which raises.
  if (!OnListDirectory && fileSystem_ == nullptr && dirFormat_ == ftpdfCustom && !OnCustomListDirectory) {
    context->KillDataChannel();
    ReplyNotImplemented(command, keyword);
    return;
  }
  std::string switches, path;
  SplitSwitches(command->UnparsedParams(), switches, path);
  // EPLF drops each "R" before the handler sees the switches, so "lR" arrives as "l".
  if (dirFormat_ == ftpdfEPLF) switches.erase(std::remove(switches.begin(), switches.end(), 'R'), switches.end());
  // Filled completely before any preliminary reply goes out, so an error while listing is raised
  // before the client has been told to expect data.
  std::string bytes;
  // Without a listing event this raises the refusal; the prepared data channel stays.
  ListDirectoryText(context, ResolvePath(context, path), switches, keyword, keyword == "LIST", bytes);
  // NLST with switches gets the same text as LIST, but the long form of the listing follows the
  // keyword alone.
  std::string preliminary;
  if (dirFormat_ == ftpdfEPLF)
    preliminary = "File status okay; about to open data connection.";
  else if (keyword == "LIST" || !switches.empty())
    preliminary = "Opening ASCII mode data connection for /bin/ls.";
  else
    preliminary = "Opening ASCII mode data connection for file list.";
  SendListingText(command, bytes, preliminary);
}

void TNetFTPServer::CommandMLSD(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!OnListDirectory && fileSystem_ == nullptr) {
    ReplyUnknownCommandFor(command);
    return;
  }
  if (!context->CheckLoggedIn(command)) return;
  if (context->DataChannel() == nullptr || context->DataChannelRefused()) {
    command->Reply().StoreReply(425, "Can't open data connection.");
    return;
  }
  std::vector<std::u16string> lines;
  // The whole parameter is the path, since MLSD takes no switches; a name that begins with "-"
  // therefore stays a name.
  ListDirectory(context, ResolvePath(context, command->UnparsedParams()), std::string(), "MLSD", false, lines);
  // UTF-8 is used whatever the session's UTF8Names setting says, unlike in LIST and NLST.
  SendListing(command, lines, true, "File status okay; about to open data connection.");
}

void TNetFTPServer::CommandMLST(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!OnListDirectory && fileSystem_ == nullptr && !OnMLST) {
    ReplyUnknownCommandFor(command);
    return;
  }
  if (!context->CheckLoggedIn(command)) return;
  const std::string path = ResolvePath(context, command->UnparsedParams());
  std::vector<std::u16string> lines;
  // Here the event comes first: OnMLST is used even when a file system is linked, and
  // ListDirectory serves only as the fallback.
  if (OnMLST) {
    TNetFTPListOutput listing;
    OnMLST(context, U(path), listing);
    listing.WriteMlsxOutput(lines, context->MLSxFacts());
  } else {
    ListDirectory(context, path, std::string(), "MLST", true, lines);
  }
  // The fact lines travel on the control connection, in UTF-8 (their names may need it).
  std::vector<std::string> text = {"Begin"};
  for (const std::u16string& line : lines) text.push_back(A(line));
  text.push_back("End");
  command->Reply().SetNumericCode(250);
  command->Reply().SetText(text);
}

std::string TNetFTPServer::MLSTFactsLine(TNetFTPServerContext* context) const {
  // One row for each fact that can be offered: flag is its bit in the session's selection, and
  // needs holds the bit that must be enabled in mlsdFacts_. A needs of 0 offers the fact
  // unconditionally.
  struct Fact {
    const char* name;
    std::uint16_t flag;
    TNetMLSDAttrs needs;
  };
  static const Fact facts[] = {
      {"size", mlsxSize, 0},
      {"Type", mlsxType, 0},
      {"Perm", mlsxPerm, mlsdPerms},
      {"Create", mlsxCreate, mlsdFileCreationTime},
      {"Modify", mlsxModify, 0},
      {"UNIX.mode", mlsxUnixMode, mlsdUnixModes},
      {"UNIX.owner", mlsxUnixOwner, mlsdUnixOwner},
      {"UNIX.group", mlsxUnixGroup, mlsdUnixGroup},
      {"Unique", mlsxUnique, mlsdUniqueID},
      {"Windows.lastaccesstime", mlsxLastAccess, mlsdFileLastAccessTime},
      {"Win32.ea", mlsxWin32Attributes, mlsdWin32Attributes},
      {"Win32.dt", mlsxWin32DriveType, mlsdWin32DriveType},
      {"Win32.dl", mlsxWin32DriveLabel, mlstWin32DriveLabel},
  };
  std::string line = "MLST ";
  for (const Fact& f : facts) {
    if (f.needs != 0 && (mlsdFacts_ & f.needs) == 0) continue;
    line += f.name;
    // The asterisk marks a fact as selected for this session. With mlsdFacts_ at 0 and only the
    // size selected, the finished line is "MLST size*;Type;Modify".
    line += (context->MLSxFacts() & f.flag) ? "*;" : ";";
  }
  // Removes the last semicolon. The rows without a requirement guarantee at least one fact, so the
  // character removed is never the blank after "MLST".
  line.pop_back();
  return line;
}

void TNetFTPServer::CommandSTAT(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  const std::string param = Trim(command->UnparsedParams());
  // The option turns off only the plain status query; STAT with a path still gives a listing.
  if (param.empty() && context->SecurityOptions().DisableSTATCommand) {
    ReplyNotImplemented(command, "STAT");
    return;
  }
  if (!context->CheckLoggedIn(command)) return;
  TNetDataChannel* channel = context->DataChannel();
  // A path is listed only while no transfer is running. During one, STAT answers with the system
  // status even if a path was given.
  if (!param.empty() && (channel == nullptr || channel->Stopped())) {
    std::string switches, path;
    SplitSwitches(param, switches, path);
    // Written by hand because the listing must stand between the two ends of one multi-line reply:
    // "213-" opens it, and the 213 reply stored below closes it.
    std::string bytes = "213-File status okay; about to open data connection.\r\n";
    ListDirectoryText(context, ResolvePath(context, path), switches, "STAT", true, bytes);
    context->Connection()->IOHandler()->Write(TNetBytes(bytes.begin(), bytes.end()));
    command->Reply().StoreReply(213, "End of Status");
    return;
  }
  command->Reply().SetNumericCode(211);
  std::vector<std::string> text = {"System status"};
  if (OnStat) {
    // The cast is unchecked and relies on the command's reply being a TNetReplyFTP.
    static_cast<TNetReplyFTP&>(command->Reply()).SetReplyFormat(rfIndentMidLines);
    std::vector<std::string> info;
    OnStat(context, info);
    for (const std::string& line : info) {
      // Leading blanks give way to exactly four, so " users" becomes "    users" and a line of
      // blanks becomes four blanks. The indent also keeps a line that starts with digits from
      // being read as the end of the reply.
      const size_t first = line.find_first_not_of(' ');
      text.push_back("    " + (first == std::string::npos ? std::string() : line.substr(first)));
    }
  }
  text.push_back("End of Status");
  command->Reply().SetText(text);
}
