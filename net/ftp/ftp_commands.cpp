// The command tables of the FTP server and the commands whose work is the answer itself:
// HELP, FEAT, OPTS, SYST, CLNT, the TLS commands (refused without a TLS layer) and the
// file, directory and listing commands for which this server has no events.
#include "net/ftp/ftp_common.h"
#include "net/ftp/ftp_exceptions.h"
#include "net/ftp/ftp_internal.h"
#include "net/ftp/ftp_server.h"
#include "net/ftp/hashes.h"
#include "platform/base/textconv.h"

#include <algorithm>

using namespace ftpserver;

namespace {

using Work = void (TNetFTPServer::*)(TNetCommand*);

// Compares without regard to case, so "Help" and "HELP" count as equal. CommandHELP passes it to a
// stable sort, which keeps such equals in table order.
bool SortLess(const std::string& a, const std::string& b) { return AnsiUpperCase(a) < AnsiUpperCase(b); }

}  // namespace

// Adds one row to a command table and hands back the handler, so that the caller can go on to set
// replies or marks. A null work leaves OnCommand unset, and the command is then answered by its
// stored reply alone. Description lines are what HELP shows for the command.
TNetCommandHandler* TNetFTPServer::AddHandler(TNetCommandHandlers& table, const std::string& keyword, Work work,
                                              int exceptionCode, const std::vector<std::string>& description) {
  TNetCommandHandler* handler = table.Add();
  handler->SetCommand(keyword);
  // The lambda keeps the bare server pointer and the member pointer, so the handler must not be
  // run after the server is gone.
  if (work != nullptr) handler->OnCommand = [this, work](TNetCommand* command) { (this->*work)(command); };
  // Zero means "no code of its own": the exception reply stays as the table created it. A code
  // such as 550 becomes the answer code when the work throws.
  if (exceptionCode > 0) handler->ExceptionReply().SetNumericCode(exceptionCode);
  handler->Description() = description;
  return handler;
}

namespace {

// What some commands answer besides their work: QUIT disconnects, the unimplemented ones say
// so, the multi-line replies are indented.
void SetSpecialReplies(TNetCommandHandler* h, const std::string& k) {
  // The keywords are compared exactly, so they must be spelled here as in the table of
  // InitializeCommandHandlers. A keyword without a branch keeps the replies that AddHandler left.
  if (k == "QUIT") {
    h->SetDisconnect(true);
    h->NormalReply().StoreReply(221, "Goodbye.");
  } else if (k == "P@SW") {
    // CommandHELP tests this flag both for the list and for a single command, so "HELP P@SW" is
    // answered with 502 like an unknown word although the command itself works as PASV.
    h->SetHelpVisible(false);
  } else if (k == "SMNT" || k == "MLFL" || k == "MAIL" || k == "MSND" || k == "MSOM" || k == "MSAM" || k == "MRSQ" ||
             k == "MRCP") {
    h->SetHelpSuperScript("*");
    // These commands have no work in the table, so this stored 502 is their whole answer.
    h->NormalReply().StoreReply(502, NotImplementedText(k));
  } else if (k == "MIC" || k == "CONF" || k == "ENC") {
    // Only the help mark is set here. The answer is chosen at run time by CommandSecurityData,
    // because it depends on whether the server has a TLS layer.
    h->SetHelpSuperScript("*");
  } else if (k == "FEAT" || k == "MLST") {
    // The cast is not checked: it relies on the main table creating its normal replies as
    // TNetReplyFTP. A table with another reply class would make this undefined behaviour.
    static_cast<TNetReplyFTP&>(h->NormalReply()).SetReplyFormat(rfIndentMidLines);
  } else if (k == "HELP") {
    h->NormalReply().SetNumericCode(214);
  } else if (k == "CLNT") {
    // CommandCLNT never touches the reply, so this text is what the client gets whether or not the
    // event is set.
    h->NormalReply().StoreReply(200, "Noted.");
  } else if (k == "NOOP") {
    h->NormalReply().StoreReply(200, FormatEnglish("%s Command successful.", {"NOOP"}));
  }
}

}  // namespace

// Fills the main table row by row, then the ACCT help, then the smaller tables. It adds without
// clearing or looking for duplicates, so a second call would append the same commands again.
void TNetFTPServer::InitializeCommandHandlers() {
  TNetCommandHandlers& main = CommandHandlers();
  struct Entry {
    const char* keyword;
    Work work;
    // The reply code used when the work throws; 0 keeps the default of the handler, see
    // AddHandler.
    int exceptionCode;
    // The help line. A null pointer gives a handler with no help lines at all, while an empty
    // string gives one empty line.
    const char* description;
  };
  using S = TNetFTPServer;
  // Several keywords may share one method: STOR, STOU and APPE all run CommandSTOR, and XCRC, XMD5
  // and the XSHA commands all run CommandXCRC. The exception code still belongs to the row, so
  // STOR fails with 551 but APPE with 550. ACCT has an empty text here because UpdateACCTHelp
  // writes the real one.
  const Entry entries[] = {
      {"USER", &S::CommandUSER, 0, "Syntax: USER <sp> username"},
      {"PASS", &S::CommandPASS, 0, "Syntax: PASS <sp> password"},
      {"ACCT", &S::CommandACCT, 0, ""},
      {"CWD", &S::CommandCWD, 550, "Syntax: CWD [ <sp> directory-name ]"},
      {"CDUP", &S::CommandCDUP, 550, "Syntax: CDUP (change to parent directory)"},
      {"SMNT", nullptr, 0, "SMNT        (structure mount); unimplemented."},
      {"QUIT", &S::CommandQUIT, 0, "Syntax: QUIT (terminate service)"},
      {"REIN", &S::CommandREIN, 0, "Syntax: REIN (reinitialize server state)"},
      {"PORT", &S::CommandPORT, 0, "Syntax: PORT <sp> b0, b1, b2, b3, b4"},
      {"PASV", &S::CommandPASV, 0, "Syntax: PASV (set server in passive mode)"},
      {"P@SW", &S::CommandPASV, 0, nullptr},
      {"TYPE", &S::CommandTYPE, 0, "Syntax: TYPE <sp> [ A | E | I | L ]"},
      {"STRU", &S::CommandSTRU, 0, "Syntax: STRU (specify file structure)"},
      {"MODE", &S::CommandMODE, 501, "Syntax: MODE (specify transfer mode)"},
      {"RETR", &S::CommandRETR, 550, "Syntax: RETR <sp> file-name"},
      {"STOR", &S::CommandSTOR, 551, "Syntax: STOR <sp> file-name"},
      {"STOU", &S::CommandSTOR, 551, "Syntax: STOU <sp> file-name"},
      {"APPE", &S::CommandSTOR, 550, "Syntax: APPE <sp> file-name"},
      {"ALLO", &S::CommandALLO, 550, "Syntax: ALLO allocate storage (vacuously)"},
      {"REST", &S::CommandREST, 550, "Syntax: REST (restart command)"},
      {"RNFR", &S::CommandRNFR, 550, "Syntax: RNFR <sp> file-name"},
      {"RNTO", &S::CommandRNTO, 550, "Syntax: RNTO <sp> file-name"},
      {"ABOR", &S::CommandABOR, 550, "Syntax: ABOR (abort operation)"},
      {"DELE", &S::CommandDELE, 550, "Syntax: DELE <sp> file-name"},
      {"RMD", &S::CommandRMD, 550, "Syntax: RMD <sp> path-name"},
      {"MKD", &S::CommandMKD, 550, "Syntax: MKD <sp> path-name"},
      {"PWD", &S::CommandPWD, 550, "Syntax: PWD (return current directory)"},
      {"LIST", &S::CommandLIST, 450, "Syntax: LIST [ <sp> path-name ]"},
      {"NLST", &S::CommandLIST, 450, "Syntax: NLST [ <sp> path-name ]"},
      {"SITE", &S::CommandSITE, 501, "Syntax: SITE (site-specific commands)"},
      {"SYST", &S::CommandSYST, 501, "Syntax: SYST (get type of operating system)"},
      {"STAT", &S::CommandSTAT, 450, "Syntax: STAT [ <sp> path-name ]"},
      {"NOOP", nullptr, 550, "Syntax: NOOP"},
      {"XMKD", &S::CommandMKD, 551, "Syntax: XMKD <sp> path-name"},
      {"XCWD", &S::CommandCWD, 550, "Syntax: XCWD [ <sp> directory-name ]"},
      {"XRMD", &S::CommandRMD, 551, "Syntax: XRMD <sp> path-name"},
      {"XPWD", &S::CommandPWD, 502, "Syntax: PWD (return current directory)"},
      {"XCUP", &S::CommandCDUP, 551, "Syntax: XCUP (change to parent directory)"},
      {"FEAT", &S::CommandFEAT, 501, "Syntax: FEAT (returns feature list)"},
      {"OPTS", &S::CommandOPTS, 501, "Syntax: OPTS <sp> command [<sp> options]"},
      {"SIZE", &S::CommandSIZE, 550, "Syntax: SIZE <sp> path-name"},
      {"EPSV", &S::CommandEPSV, 501, "Syntax: EPSV (returns port |||port|)"},
      {"EPRT", &S::CommandEPRT, 501, "Syntax: EPRT <sp> |proto|addr|port|"},
      {"MDTM", &S::CommandMDTM, 550, "Syntax: MDTM <sp> path-name"},
      {"AUTH", &S::CommandAUTH, 501, "Syntax: AUTH <sp> mechanism-name"},
      {"PBSZ", &S::CommandPBSZ, 501, "Syntax: PBSZ <sp> protection buffer size"},
      {"PROT", &S::CommandPROT, 501, "Syntax: PROT <sp> protection code"},
      {"CCC", &S::CommandCCC, 0, "Syntax: CCC (clear command channel)"},
      {"MIC", &S::CommandSecurityData, 0, "MIC         (integrity protected command); unimplemented."},
      {"CONF", &S::CommandSecurityData, 0, "CONF        (confidentiality protected command); unimplemented."},
      {"ENC", &S::CommandSecurityData, 0, "ENC         (privacy protected command); unimplemented."},
      {"MLSD", &S::CommandMLSD, 550, "Syntax: MLSD [ <sp> path-name ]"},
      {"MLST", &S::CommandMLST, 550, "Syntax: MLST [ <sp> path-name ]"},
      {"MFMT", &S::CommandMFMT, 550, "Syntax: MFMT [ATime] [Path-name]<CRLF>"},
      {"MFCT", &S::CommandMFCT, 550, "Syntax: MFCT [ATime] [Path-name]"},
      {"MFF", &S::CommandMFF, 550, "Syntax: MFF [ mff-facts ] SP path-name"},
      {"MD5", &S::CommandMD5, 504, "Syntax: MD5 [Pathname]"},
      {"MMD5", &S::CommandMMD5, 504, "Syntax: MMD5 [Filepath1], [Filepath2] [...]"},
      {"XCRC", &S::CommandXCRC, 550, "Syntax: XCRC \"[file-name]\" [start] [finish]"},
      {"COMB", &S::CommandCOMB, 550, "Syntax: COMB \"[file-name]\" [start] [finish]"},
      {"SSCN", &S::CommandSSCN, 550, "Syntax: SSCN [ON|OFF]"},
      {"CPSV", &S::CommandPASV, 0, "Syntax: CPSV (set server in passive mode with SSL Connect)"},
      {"XMD5", &S::CommandXCRC, 550, "Syntax: XMD5 \"[filename]\" [start] [finish]"},
      {"XSHA1", &S::CommandXCRC, 550, "Syntax: XSHA1 \"[filename]\" [start] [finish]"},
      {"XSHA256", &S::CommandXCRC, 550, "Syntax: XSHA256 \"[filename]\" [start] [finish]"},
      {"XSHA512", &S::CommandXCRC, 550, "Syntax: XSHA512 \"[filename]\" [start] [finish]"},
      {"AVBL", &S::CommandAVBL, 500,
       "Syntax: AVBL [<sp> dirpath] (returns the number of bytes available for uploading in the directory or "
       "current working directory)"},
      {"DSIZ", &S::CommandAVBL, 500,
       "DSIZ [<sp> dirpath] (returns the number of bytes in the directory or current working directory, "
       "including sub directories)"},
      {"RMDA", &S::CommandRMDA, 550,
       "RMDA <sp> pathname (deletes (removes) the specified directory and it s contents)"},
      {"CLNT", &S::CommandCLNT, 550, "Syntax: CLNT<space><clientname>"},
      {"SPSV", &S::CommandPASV, 0, "Syntax: SPSV (set server in passive mode)"},
      {"HOST", &S::CommandHOST, 504, "Syntax: HOST <sp> domain (select a domain prior to logging in)"},
      {"MLFL", nullptr, 0, "MLFL        (mail file); unimplemented."},
      {"MAIL", nullptr, 0, "MAIL        (mail to user); unimplemented."},
      {"MSND", nullptr, 0, "MSND        (mail send to terminal); unimplemented."},
      {"MSOM", nullptr, 0, "MSOM        (mail send to terminal or mailbox); unimplemented."},
      {"MSAM", nullptr, 0, "MSAM        (mail send to terminal and mailbox); unimplemented."},
      {"MRSQ", nullptr, 0, "MRSQ        (mail recipient scheme question); unimplemented."},
      {"MRCP", nullptr, 0, "MRCP        (mail recipient); unimplemented."},
      {"HELP", &S::CommandHELP, 0, "Syntax: HELP [ <sp> <string> ]"},
      {"XAUT", &S::CommandXAUT, 0, "Syntax: XAUT <sp> 2 <sp> <encrypted username and password>"},
  };
  // AddHandler has to run first, since SetSpecialReplies changes the handler it returns. The
  // keyword goes along as text so that the special cases can be picked by name.
  for (const Entry& e : entries)
    SetSpecialReplies(AddHandler(main, e.keyword, e.work, e.exceptionCode,
                                 e.description != nullptr ? std::vector<std::string>{e.description}
                                                          : std::vector<std::string>{}),
                      e.keyword);
  // Must follow the loop: it searches the table for the ACCT row and does nothing if there is none
  // yet.
  UpdateACCTHelp();
  InitializeSubCommandHandlers();
}

// The commands inside a transfer, after SITE and after OPTS.
void TNetFTPServer::InitializeSubCommandHandlers() {
  using S = TNetFTPServer;
  // These two repeat the methods and exception codes of the main table, so a change to ABOR or
  // STAT there probably belongs here as well.
  AddHandler(*transferCommands_, "ABOR", &S::CommandABOR, 550, {});
  AddHandler(*transferCommands_, "STAT", &S::CommandSTAT, 450, {});

  AddHandler(*siteCommands_, "HELP", &S::CommandSiteHELP, 501, {"Syntax: SITE HELP [ <sp> <string> ]"});
  AddHandler(*siteCommands_, "ATTRIB", &S::CommandSiteATTRIB, 501, {"Syntax: SITE ATTRIB<SP>Attribs<SP>Filename"});
  AddHandler(*siteCommands_, "UMASK", &S::CommandSiteUMASK, 501, {"Syntax: SITE UMASK"});
  AddHandler(*siteCommands_, "CHMOD", &S::CommandSiteCHMOD, 501,
             {"Syntax: SITE CHMOD<SP>Permission numbers<SP>Filename"});
  AddHandler(*siteCommands_, "CHOWN", &S::CommandSiteCHOWN, 501,
             {"Syntax: SITE CHOWN<SP>Owner[:Group]<SP>Filename<CRLF>"});
  AddHandler(*siteCommands_, "CHGRP", &S::CommandSiteCHGRP, 501, {"Syntax: SITE CHGRP<SP>Group<SP>Filename<CRLF>"});
  AddHandler(*siteCommands_, "DIRSTYLE", &S::CommandSiteDIRSTYLE, 501,
             {"Syntax: SITE DIRSTYLE (toggle directory format)"});
  AddHandler(*siteCommands_, "ZONE", &S::CommandSiteZONE, 530,
             {"Syntax: SITE ZONE (returns the server offset from GMT)"});
  TNetCommandHandler* utime =
      AddHandler(*siteCommands_, "UTIME", &S::CommandSiteUTIME, 530,
                 {"Syntax:  SITE UTIME <file> <access-time> <modification-time> <creation time>",
                  "         Each timestamp must be in the format YYYYMMDDhhmmss"});
  // A ready success answer for the handler, stored in the same way as the one for CLNT.
  utime->NormalReply().StoreReply(200, "Date/time changed okay.");

  AddHandler(*optsCommands_, "MLST", &S::CommandOptsMLST, 501, {});
  // This keyword holds a space. CommandOPTS therefore passes the whole rest of the line to the
  // table and not just its first word, and CommandOptsModeZ sees only the parameters behind the
  // "Z".
  AddHandler(*optsCommands_, "MODE Z", &S::CommandOptsModeZ, 501, {});
  // Both spellings run the same method, but they are not synonyms: CommandOptsUTF8 looks at the
  // keyword of the handler and accepts different arguments for each.
  AddHandler(*optsCommands_, "UTF-8", &S::CommandOptsUTF8, 501, {});
  AddHandler(*optsCommands_, "UTF8", &S::CommandOptsUTF8, 501, {});
}

// Makes the help for ACCT follow the account event: with an event it is shown as a normal command,
// without one it gets the star and the "unimplemented" text. Both branches write the mark and the
// text, so the method can be called again whenever the event is set or removed.
void TNetFTPServer::UpdateACCTHelp() {
  TNetCommandHandlers& main = CommandHandlers();
  for (int i = 0; i < main.Count(); ++i) {
    TNetCommandHandler* h = main.Items(i);
    if (h->Command() != "ACCT") continue;
    if (onUserAccount_) {
      h->SetHelpSuperScript("");
      h->Description() = {"Syntax: ACCT <SP> <account-information> <CRLF>"};
    } else {
      h->SetHelpSuperScript("*");
      h->Description() = {"ACCT        (specify account); unimplemented."};
    }
    return;
  }
}

// ---------------------------------------------------------------------------------------------
// HELP and FEAT

bool TNetFTPServer::HelpOffers(const std::string& keyword) const {
  // Decides whether HELP admits that a command exists. On false the command is left out of the
  // list and "HELP <command>" answers 502. Commands without a test below count as offered. The
  // result affects only the help text and does not stop the command from being run.
  const std::string k = AnsiUpperCase(keyword);
  const bool fips = NetHashProvider().IsFIPSMode();
  // AUTH starts TLS on a clear connection, so it is offered in the two modes where that can
  // happen. With implicit TLS it is hidden, while PBSZ, PROT and the others below stay visible.
  if (k == "AUTH") return UseTLS() == utUseRequireTLS || UseTLS() == utUseExplicitTLS;
  if (k == "PBSZ" || k == "PROT" || k == "CCC" || k == "MIC" || k == "CONF" || k == "ENC" || k == "SSCN" ||
      k == "CPSV")
    return UseTLS() != utNoTLSSupport;
  if (k == "HOST") return static_cast<bool>(OnHostCheck);
  if (k == "XAUT") return xautEnabled_ && !fips;
  // The checksum, time, size and space commands are offered only with their events.
  const bool fileSystem = fileSystem_ != nullptr;
  if (k == "SIZE") return fileSystem || static_cast<bool>(OnGetFileSize);
  if (k == "MDTM") return fileSystem || static_cast<bool>(OnGetFileDate);
  if (k == "MFMT") return fileSystem || static_cast<bool>(OnSetModifiedTime);
  if (k == "MFF") return static_cast<bool>(OnSetModifiedTime) || static_cast<bool>(OnSetCreationTime);
  // In FIPS mode the MD5 and CRC commands disappear, while XSHA1 stays, and the two longer hashes
  // depend on whether the hash classes can work at all. CommandFEAT applies the same conditions to
  // its XCRC, XMD5 and XSHA lines, so the two places should be changed together.
  if (k == "MD5" || k == "MMD5" || k == "XCRC" || k == "XMD5") return HasChecksumSource() && !fips;
  if (k == "XSHA1") return HasChecksumSource();
  if (k == "XSHA256") return HasChecksumSource() && TNetHashSHA256::ClassCanHash();
  if (k == "XSHA512") return HasChecksumSource() && TNetHashSHA512::ClassCanHash();
  if (k == "COMB") return fileSystem || static_cast<bool>(OnCombineFiles);
  if (k == "AVBL") return static_cast<bool>(OnAvailDiskSpace);
  if (k == "DSIZ") return static_cast<bool>(OnCompleteDirSize);
  if (k == "RMDA") return static_cast<bool>(OnRemoveDirectoryTree);
  return true;
}

// Tells HELP whether a command from the table below has nothing behind it, neither a file system
// nor an event. Only then does it return true and fill fixedText; otherwise fixedText is left as
// it was.
bool TNetFTPServer::HelpMarksUnimplemented(const std::string& keyword, std::string& fixedText) const {
  struct Mark {
    const char* keyword;
    const char* text;
  };
  static const Mark marks[] = {
      {"RETR", "RETR        (retrieve); unimplemented."},
      {"STOR", "STOR        (store); unimplemented."},
      {"STOU", "STOU        (store unique); unimplemented."},
      {"APPE", "APPE        (append); unimplemented."},
      {"RNFR", "RNFR        (rename from); unimplemented."},
      {"RNTO", "RNTO        (rename to); unimplemented."},
      {"DELE", "DELE        (delete); unimplemented."},
      {"LIST", "LIST        (list); unimplemented."},
      {"NLST", "NLIST       (name-list); unimplemented."},
      {"CWD", "CWD         (change working directory); unimplemented."},
      {"XCWD", "XCWD        (change working directory); unimplemented."},
      {"CDUP", "CDUP        (change to parent directory); unimplemented."},
      {"XCUP", "XCDUP       (change to parent directory); unimplemented."},
      {"RMD", "RMD         (remove Directory); unimplemented."},
      {"XRMD", "XRMD        (remove Directory); unimplemented."},
      {"MKD", "MKD         (make Directory); unimplemented."},
      {"XMKD", "XMKD        (make Directory); unimplemented."},
  };
  const std::string k = AnsiUpperCase(keyword);
  for (const Mark& m : marks) {
    if (k != m.keyword) continue;
    const bool fileSystem = fileSystem_ != nullptr;
    // Starts as false, so a new row in the table above needs its own test here. Without one the
    // command would be reported as unimplemented for good.
    bool implemented = false;
    if (k == "RETR") implemented = fileSystem || static_cast<bool>(OnRetrieveFile);
    if (k == "STOR" || k == "STOU" || k == "APPE") implemented = fileSystem || static_cast<bool>(OnStoreFile);
    if (k == "RNFR" || k == "RNTO") implemented = fileSystem || static_cast<bool>(OnRenameFile);
    if (k == "DELE") implemented = fileSystem || static_cast<bool>(OnDeleteFile);
    // A custom format lists only through its own event; the others through the listing
    // event or the file system.
    if (k == "LIST" || k == "NLST")
      implemented = dirFormat_ == ftpdfCustom ? static_cast<bool>(OnCustomListDirectory)
                                              : fileSystem || static_cast<bool>(OnListDirectory);
    if (k == "CWD" || k == "XCWD" || k == "CDUP" || k == "XCUP") implemented = HasDirectoryEvent(OnChangeDirectory);
    if (k == "RMD" || k == "XRMD") implemented = HasDirectoryEvent(OnRemoveDirectory);
    if (k == "MKD" || k == "XMKD") implemented = HasDirectoryEvent(OnMakeDirectory);
    if (implemented) return false;
    fixedText = m.text;
    return true;
  }
  // Not in the table: CommandHELP then falls back to the mark and description stored in the
  // handler.
  return false;
}

// Lays the help texts out in columns that are read downwards, which is why the caller sorts them
// first. Up to five texts fit on a single line and need no column arithmetic.
std::string TNetFTPServer::HelpColumns(const std::vector<std::string>& texts) {
  const size_t n = texts.size();
  if (n == 0) return std::string();
  // Pads on the right to ten characters. A longer text is not cut and would push the columns
  // behind it out of line.
  const auto field = [](const std::string& t) { return FormatEnglish("%-10s", {t}); };
  std::string block;
  if (n <= 5) {
    block = "    ";
    for (const auto& t : texts) block += field(t);
    return block + "\r";
  }
  const size_t rows = n / 6, extra = n % 6;
  for (size_t i = 0; i < rows; ++i) {
    std::string line = "    ";
    for (size_t c = 0; c < 6; ++c) line += field(texts[i + c * rows]);
    if (i < extra && i + 6 * rows < n) line += field(texts[i + 6 * rows]);
    block += line + "\r";
  }
  return block;
}

// Without a parameter it builds the list of commands; with one it explains that command, and
// further words are ignored. Both paths pass through HelpVisible, HelpOffers and
// HelpMarksUnimplemented, so the list and the single answers agree.
void TNetFTPServer::CommandHELP(TNetCommand* command) {
  TNetCommandHandlers& main = CommandHandlers();
  const std::string endOfHelp = endOfHelpLine_.empty() ? std::string("\r\n") : endOfHelpLine_;
  if (command->Params().empty()) {
    std::vector<std::string> texts;
    for (int i = 0; i < main.Count(); ++i) {
      TNetCommandHandler* h = main.Items(i);
      if (!h->HelpVisible() || !HelpOffers(h->Command())) continue;
      std::string fixed;
      // A missing event wins over the mark stored in the handler. With no file system and no
      // retrieve event the entry is "RETR*", otherwise RETR followed by its own superscript.
      texts.push_back(h->Command() + (HelpMarksUnimplemented(h->Command(), fixed) ? "*" : h->HelpSuperScript()));
    }
    // The marks are already attached at this point and take part in the comparison. Sorting has to
    // happen before HelpColumns, which only places the texts by index.
    std::stable_sort(texts.begin(), texts.end(), SortLess);
    command->Reply().StoreReply(214, "The following commands are recognized (* => unimplemented, + => extension).\r\n" +
                                         HelpColumns(texts) + endOfHelp);
    return;
  }
  const std::string& asked = command->Params().front();
  for (int i = 0; i < main.Count(); ++i) {
    TNetCommandHandler* h = main.Items(i);
    if (!SameTextIgnoringCase(h->Command(), asked)) continue;
    if (h->HelpVisible() && HelpOffers(h->Command())) {
      std::string fixed;
      // The fixed text replaces the syntax line, since explaining the syntax of a command that
      // cannot work would mislead the client.
      if (HelpMarksUnimplemented(h->Command(), fixed))
        command->Reply().StoreReply(214, fixed);
      else {
        // A description can have several lines, as a vector, so code and text are set separately
        // here and not through StoreReply.
        command->Reply().SetNumericCode(214);
        command->Reply().SetText(h->Description());
      }
      return;
    }
    // The command exists but is hidden or not offered. Leaving the loop leads to the same 502 as
    // for a word that is not in the table.
    break;
  }
  command->Reply().StoreReply(502, FormatEnglish("Unknown command %s.", {AnsiUpperCase(asked)}));
}

// Collects the feature lines in a vector and sets the reply once at the end. Most lines depend on
// an event, the file system, the TLS setting or the session, so the answer can differ between
// servers and between clients. The first and the last entry frame the list, and new features
// belong between them.
void TNetFTPServer::CommandFEAT(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  // Two separate questions: tlsHandler asks whether the server's IO handler can do TLS, tls
  // whether the settings allow it. The AUTH line depends on the handler, the lines for CCC, PBSZ,
  // PROT and SSCN on the setting.
  const bool tlsHandler = ServerIOHandlerIsTLS();
  const bool tls = UseTLS() != utNoTLSSupport;
  // A connection without a binding counts as IPv4. The value only decides whether CPSV is listed.
  const bool ipv4 = context->Binding() == nullptr || context->Binding()->IPVersion() == Net_IPv4;
  std::vector<std::string> lines = {"Extensions supported:"};
  // With implicit TLS the connection is encrypted from the start and AUTH has no use. The same
  // flag later adds 4217 to the RFC line.
  const bool authLine = tlsHandler && UseTLS() != utUseImplicitTLS;
  if (authLine) lines.push_back("AUTH TLS;AUTH TLS-C;SSL;TLS-P;");
  const bool fileSystem = fileSystem_ != nullptr;
  const bool listing = fileSystem || static_cast<bool>(OnListDirectory);
  // Appended directly to the "-l" of the LIST and STAT lines: "LIST -laT" when the session may use
  // switches, otherwise "LIST -l".
  const std::string lsSwitches = ListSwitchesAllowed(context) ? "aT" : "";
  if (OnAvailDiskSpace) lines.push_back("AVBL");
  if (tls) lines.push_back("CCC");
  if (OnClientID) lines.push_back("CLNT");
  if (fileSystem || OnCombineFiles) lines.push_back("COMB target;source_list");
  if (tls && ipv4) lines.push_back("CPSV");
  if (OnCompleteDirSize) lines.push_back("DSIZ");
  lines.push_back("EPRT");
  lines.push_back("EPSV");
  if (OnHostCheck) lines.push_back("HOST domain");
  if (listing) lines.push_back("LIST -l" + lsSwitches);
  if (fileSystem || OnGetFileDate) {
    lines.push_back("MDTM");
    // The second form sets a file time instead of reading it, so it needs the event for changing
    // times as well.
    if (OnSetModifiedTime) lines.push_back("MDTM YYYYMMDDHHMMSS filename");
  }
  if (OnSetCreationTime) lines.push_back("MFCT");
  // Gathers the facts that MFF can change; the line is left out if none is found. A server with a
  // file system and a CHMOD event, and none of the other events, lists "MFF Modify;Unix.mode;".
  // Creation and access time need both their event and their bit in mlsdFacts_.
  std::string mff;
  if (OnSetCreationTime && (mlsdFacts_ & mlsdFileCreationTime)) mff += "Create;";
  if (OnSetModifiedTime || fileSystem) mff += "Modify;";
  if (OnSiteCHMOD) mff += "Unix.mode;";
  if (OnSiteCHOWN) mff += "Unix.owner;";
  if (OnSiteCHGRP) mff += "Unix.group;";
  if (OnSiteUTIME && (mlsdFacts_ & mlsdFileLastAccessTime)) mff += "Windows.lastaccesstime;";
  if (OnSetATTRIB) mff += "Win32.ea;";
  if (!mff.empty()) lines.push_back("MFF " + mff);
  if (OnSetModifiedTime || fileSystem) lines.push_back("MFMT");
  if (listing) {
    lines.push_back("MLSD");
    lines.push_back(MLSTFactsLine(context));
  }
  if (compressor_ != nullptr) lines.push_back("MODE Z");
  // Gives "OPTS MLST;MODE;UTF8" with a listing and a compressor, and plain "OPTS UTF8" with
  // neither. The MLST condition is the one CommandOPTS uses to accept or refuse that option.
  lines.push_back(std::string("OPTS ") + (listing ? "MLST;" : "") + (compressor_ != nullptr ? "MODE;" : "") + "UTF8");
  if (tls) {
    lines.push_back("PBSZ");
    lines.push_back("PROT");
  }
  lines.push_back("REST STREAM");
  if (OnRemoveDirectoryTree) lines.push_back("RMDA directoryname");
  lines.push_back(SiteFeatureLine());
  if (fileSystem || OnGetFileSize) lines.push_back("SIZE");
  lines.push_back("SPSV");
  if (tls) lines.push_back("SSCN");
  if (listing) lines.push_back("STAT -l" + lsSwitches);
  if (pathProcessing_ != ftppCustom) lines.push_back("TVFS");
  lines.push_back("UTF8");
  if (HasChecksumSource()) {
    if (!NetHashProvider().IsFIPSMode()) {
      lines.push_back("XCRC \"filename\" SP EP");
      lines.push_back("XMD5 \"filename\" SP EP");
    }
    lines.push_back("XSHA1 \"filename\" SP EP");
    if (TNetHashSHA256::ClassCanHash()) lines.push_back("XSHA256 \"filename\" SP EP");
    if (TNetHashSHA512::ClassCanHash()) lines.push_back("XSHA512 \"filename\" SP EP");
  }
  // Each number brings its own trailing blank, and Trim removes the last one. Without a password
  // delay and without the AUTH line the result is "RFC 959 2389 3659".
  std::string rfc = "RFC 959 2389 ";
  if (context->SecurityOptions().InvalidPassDelay != 0) rfc += "2577 ";
  rfc += "3659 ";
  if (authLine) rfc += "4217 ";
  lines.push_back(Trim(rfc));
  lines.push_back("End of extentions.");
  command->Reply().SetNumericCode(211);
  command->Reply().SetText(lines);
}

// ---------------------------------------------------------------------------------------------
// SYST, CLNT

void TNetFTPServer::CommandSYST(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  // Tested before the login, so a disabled SYST is refused in the same way for everyone. A custom
  // listing format without a system name has nothing to report and is treated as disabled.
  if (context->SecurityOptions().DisableSYSTCommand ||
      (dirFormat_ == ftpdfCustom && Trim(customSystID_).empty())) {
    ReplyNotImplemented(command, "SYST");
    return;
  }
  if (!context->CheckLoggedIn(command)) return;
  std::string system;
  // The answer follows the listing format, because clients use it to choose how to parse a
  // listing. There is no default branch: a new format needs a case here, or the 215 reply would go
  // out with an empty name.
  switch (dirFormat_) {
    case ftpdfDOS:
    case ftpdfOSDependent: system = "Windows_NT"; break;
    case ftpdfCustom: system = customSystID_; break;
    case ftpdfUnix:
    case ftpdfEPLF: system = "UNIX Type: L8"; break;
  }
  command->Reply().StoreReply(215, system);
}

void TNetFTPServer::CommandCLNT(TNetCommand* command) {
  if (OnClientID) OnClientID(FTPContext(command), command->UnparsedParams());
}

// ---------------------------------------------------------------------------------------------
// OPTS

void TNetFTPServer::CommandOPTS(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  // Starts from an empty reply, so that only one of the refusals below can end up in it.
  command->Reply().Clear();
  // MLST options need a listing.
  if (FirstWordOf(command->UnparsedParams()) == "MLST" && fileSystem_ == nullptr && !OnListDirectory) {
    command->Reply().StoreReply(501, "Option not recognized.");
    return;
  }
  // HandleCommand works on a local copy, so the parameters stored in the command stay as they were
  // received.
  std::string line = command->UnparsedParams();
  if (optsCommands_->HandleCommand(context, line)) {
    // The handler from the option table has its own command object and answers through that. If
    // this outer reply were sent too, the client would get two answers to one command and be out
    // of step from then on.
    command->SetPerformReply(false);
    return;
  }
  command->Reply().StoreReply(501, "Option not recognized.");
}

void TNetFTPServer::CommandOptsMLST(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  const std::string& param = command->UnparsedParams();
  // The fact list must be one word, with semicolons between the names. The test runs on the
  // untrimmed text, so even a trailing blank is refused and the earlier selection is kept.
  if (param.find(' ') != std::string::npos) {
    command->Reply().StoreReply(501, FormatEnglish("Invalid %s options", {"MLST"}));
    return;
  }
  struct Fact {
    const char* name;
    // The bit that is stored in the session when the client selects this fact.
    std::uint16_t flag;
    TNetMLSDAttrs needs;  // 0: always selectable
    // The spelling used in the answer, including the semicolon, whatever case the client wrote.
    const char* written;
  };
  static const Fact facts[] = {
      {"size", mlsxSize, 0, "size;"},
      {"type", mlsxType, 0, "type;"},
      {"perm", mlsxPerm, mlsdPerms, "perm;"},
      {"create", mlsxCreate, mlsdFileCreationTime, "create;"},
      {"modify", mlsxModify, 0, "modify;"},
      {"UNIX.mode", mlsxUnixMode, mlsdUnixModes, "UNIX.mode;"},
      {"UNIX.owner", mlsxUnixOwner, mlsdUnixOwner, "UNIX.owner;"},
      {"UNIX.group", mlsxUnixGroup, mlsdUnixGroup, "UNIX.group;"},
      {"unique", mlsxUnique, mlsdUniqueID, "unique;"},
      {"windows.lastaccesstime", mlsxLastAccess, mlsdFileLastAccessTime, "windows.lastaccesstime;"},
      {"win32.ea", mlsxWin32Attributes, mlsdWin32Attributes, "win32.ea;"},
      {"win32.dt", mlsxWin32DriveType, mlsdWin32DriveType, "Win32.dt;"},
      {"win32.dl", mlsxWin32DriveLabel, mlstWin32DriveLabel, "Win32.dl;"},
  };
  std::vector<std::string> names;
  SplitText(AnsiUpperCase(Trim(param)), names, false, ";");
  // Unknown facts and facts the server has switched off are dropped without an error. With
  // mlsdPerms off, "Size;foo;Perm;" selects only size and is answered with "MLST OPTS size;".
  std::uint16_t selected = 0;
  for (const std::string& n : names)
    for (const Fact& f : facts)
      if (SameTextIgnoringCase(n, f.name) && (f.needs == 0 || (mlsdFacts_ & f.needs) != 0)) selected |= f.flag;
  // Replaces the earlier selection completely. An empty parameter therefore clears all facts, and
  // Trim shortens the answer to "MLST OPTS".
  context->SetMLSxFacts(selected);
  std::string list;
  // Walks the table and not the client's list, so the answer has a fixed order and a fact named
  // twice appears once.
  for (const Fact& f : facts)
    if (selected & f.flag) list += f.written;
  command->Reply().StoreReply(200, Trim(FormatEnglish("MLST OPTS %s", {list})));
}

void TNetFTPServer::CommandOptsModeZ(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  // The session defaults: level 7, the largest zlib window, and zlib's usual memory level and
  // strategy. They are set together, so no value from an earlier option remains.
  const auto resetValues = [context] {
    context->SetZLibLevel(7);
    context->SetZLibWindowBits(15);
    context->SetZLibMemLevel(8);
    context->SetZLibStrategy(0);
  };
  // Reads the level from the session, so it must be called after the change it reports. Engine and
  // method are fixed texts, because the values sent for them are never stored.
  const auto settingsReply = [&] {
    command->Reply().SetNumericCode(200);
    command->Reply().SetText({"MODE Z ENGINE set to ZLIB.",
                              "MODE Z LEVEL set to " + std::to_string(context->ZLibLevel()) + ".",
                              "MODE Z METHOD set to 8."});
  };
  // Quotes the client's own words behind "MODE". For a line ending in "MODE Z LEVEL 12" the answer
  // is "Invalid Z LEVEL 12 options". The search uses an uppercase copy, but the text is cut from
  // the original, so its case is kept.
  const auto refuse = [&] {
    std::string after = command->RawLine();
    const size_t at = AnsiUpperCase(after).find("MODE");
    after = at == std::string::npos ? after : after.substr(at + 4);
    const size_t first = after.find_first_not_of(' ');
    after = first == std::string::npos ? std::string() : after.substr(first);
    command->Reply().StoreReply(501, FormatEnglish("Invalid %s options", {after}));
  };
  const std::vector<std::string>& p = command->Params();
  if (p.empty()) {
    resetValues();
    settingsReply();
    return;
  }
  static const char* const known[] = {"ENGINE", "LEVEL", "METHOD", "BLOCKSIZE", "EXTRA"};
  const auto isKnown = [](const std::string& name) {
    for (const char* k : known)
      if (SameTextIgnoringCase(name, k)) return true;
    return false;
  };
  // A lone word has no value, and a single pair must have a known name. In longer lists an unknown
  // name passes this test and is skipped by the loop, so "FOO 1 LEVEL 3" still sets level 3.
  if (p.size() == 1 || (p.size() == 2 && !isKnown(p[0]))) {
    refuse();
    return;
  }
  // One acceptable pair is enough to make the whole command valid; a bad pair beside it is
  // ignored. levelTaken separately records whether a level was really stored.
  bool valid = false, levelTaken = false;
  // Goes through name and value pairs. A last name without a value is not looked at: "LEVEL 5
  // EXTRA" sets level 5.
  for (size_t i = 0; i + 1 < p.size(); i += 2) {
    const std::string name = AnsiUpperCase(p[i]);
    const std::string& value = p[i + 1];
    std::int64_t number = 0;
    const bool numeric = TryTextToInt64(value, number);
    if (name == "ENGINE") {
      valid = true;
    } else if (name == "LEVEL") {
      // Only 0 to 7 is accepted. The level is stored at once, which is harmless for the refusal
      // below, because the same step sets valid.
      if (numeric && number >= 0 && number <= 7) {
        context->SetZLibLevel(static_cast<int>(number));
        valid = levelTaken = true;
      }
    } else if (name == "METHOD" || name == "BLOCKSIZE") {
      if (numeric) valid = true;
    } else if (name == "EXTRA") {
      if (SameTextIgnoringCase(value, "ON") || SameTextIgnoringCase(value, "OFF")) valid = true;
    }
  }
  if (!valid) {
    refuse();
    return;
  }
  // Without an accepted level everything returns to the defaults. After "LEVEL 3", a later "ENGINE
  // ZLIB" alone brings the level back to 7.
  if (!levelTaken) resetValues();
  settingsReply();
}

void TNetFTPServer::CommandOptsUTF8(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  TNetIOHandler* io = context->Connection()->IOHandler();
  const std::string& param = command->UnparsedParams();
  const std::string value = Trim(param);
  // The UTF8 form takes ON or OFF and switches the file names and the encoding of the control
  // connection together. Other values, including none, get 501 and change nothing.
  if (command->CommandHandler()->Command() == "UTF8") {
    if (SameTextIgnoringCase(value, "ON")) {
      context->SetUTF8Names(true);
      io->SetDefStringEncoding(EncodingOfKind(EncodingUTF8));
    } else if (SameTextIgnoringCase(value, "OFF")) {
      context->SetUTF8Names(false);
      io->SetDefStringEncoding(EncodingOfKind(Encoding8Bit));
    } else {
      command->Reply().StoreReply(501, FormatEnglish("Invalid %s options", {param}));
    }
    return;
  }
  // The UTF-8 form always ends with a UTF-8 control connection when it is accepted; its argument
  // only decides the flag for names. No argument turns the flag off and NLST turns it on.
  if (value.empty()) {
    context->SetUTF8Names(false);
  } else if (SameTextIgnoringCase(value, "NLST")) {
    context->SetUTF8Names(true);
  } else {
    command->Reply().StoreReply(501, FormatEnglish("Invalid %s options", {param}));
    // Leaves before the encoding is changed, so a refused option has no effect on the session.
    return;
  }
  io->SetDefStringEncoding(EncodingOfKind(EncodingUTF8));
}

// ---------------------------------------------------------------------------------------------
// TLS commands

void TNetFTPServer::CommandAUTH(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  const std::string& param = command->UnparsedParams();
  // The mechanism is compared exactly, without trimming or ignoring case, so it must match an
  // entry of TLSAuthNames letter for letter.
  const auto pos = std::find(TLSAuthNames.begin(), TLSAuthNames.end(), param);
  // Null if this connection has no TLS handler; the condition below turns that into the same
  // refusal as an unknown mechanism.
  auto* tls = dynamic_cast<TNetSSLIOHandlerSocketBase*>(context->Connection()->IOHandler());
  if (pos == TLSAuthNames.end() || tls == nullptr ||
      (UseTLS() != utUseRequireTLS && UseTLS() != utUseExplicitTLS)) {
    ReplyUnknownCommandFor(command);
    return;
  }
  command->Reply().StoreReply(234, "AUTH Command OK. Initializing SSL");
  // The 234 must leave in clear text before encryption is switched on, because the client starts
  // its handshake only after reading it. Setting PassThrough first would send the answer into a
  // TLS session that does not exist yet.
  command->SendReply();
  tls->SetPassThrough(false);
  // SSL and TLS-P protect the data connections from the start. The other accepted names begin with
  // clear data until the client sends PROT P.
  context->SetProtectData(param == "SSL" || param == "TLS-P");
  // Stored as "TLS" for whichever name was accepted; CommandPBSZ tests for exactly this value.
  context->SetAuthMechanism("TLS");
}

// Second step of the order AUTH, PBSZ, PROT. The order of the tests matters: missing argument,
// missing AUTH, then CCC, and only after those a success. With implicit TLS there is no AUTH to
// wait for, so that step is skipped.
void TNetFTPServer::CommandPBSZ(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!ServerIOHandlerIsTLS()) {
    ReplyUnknownCommandFor(command);
    return;
  }
  const std::string param = Trim(command->UnparsedParams());
  if (param.empty()) {
    command->Reply().StoreReply(501, FormatEnglish("Invalid number of arguments %s", {"PBSZ"}));
  } else if (context->AuthMechanism().empty() && UseTLS() != utUseImplicitTLS) {
    command->Reply().StoreReply(503, "AUTH Data required.");
  } else if (context->ClearCommandChannel()) {
    command->Reply().StoreReply(503, "Not permitted after CCC");
  } else if (context->AuthMechanism() == "TLS" || UseTLS() == utUseImplicitTLS) {
    // The size sent by the client is not read: "PBSZ 1024" is also answered with 0, since TLS does
    // its own buffering.
    command->Reply().StoreReply(200, "PBSZ Command OK. Protection buffer size set to 0.");
    // Opens the way for CommandPROT, which answers 503 until this flag is set.
    context->SetPBSZDone(true);
  } else if (IsNumericText(param)) {
    command->Reply().StoreReply(200, "PBSZ=0");
    context->SetPBSZDone(true);
  } else {
    command->Reply().StoreReply(501, FormatEnglish("Error in parameters to %s", {"PBSZ"}));
  }
}

void TNetFTPServer::CommandPROT(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (!ServerIOHandlerIsTLS()) {
    ReplyNotImplemented(command, "PROT");
    return;
  }
  // Compared as sent, without trimming or changing case: "PROT p" ends in the 504 at the bottom.
  const std::string& param = command->UnparsedParams();
  if (context->ClearCommandChannel()) {
    // Once the command channel is clear, a level change could be forged on the way, so the level
    // chosen before CCC stays in force.
    command->Reply().StoreReply(503, "Not permitted after CCC");
  } else if (!context->PBSZDone()) {
    command->Reply().StoreReply(503, "PBSZ Data Buffer Size required.");
  } else if (param == "C") {
    context->SetProtectData(false);
    command->Reply().StoreReply(200, "PROT Command OK. Using Clear data connection");
  } else if (param == "S" || param == "E") {
    command->Reply().StoreReply(536, "Requested PROT level not supported by mechanism.");
  } else if (param == "P") {
    // Only the flag for data connections changes. The control connection is governed by AUTH and
    // CCC.
    context->SetProtectData(true);
    command->Reply().StoreReply(200, "PROT Command OK. Using Private data connection");
  } else {
    command->Reply().StoreReply(504, "Command not implemented for that parameter.");
  }
}

void TNetFTPServer::CommandCCC(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (UseTLS() == utNoTLSSupport) {
    ReplyUnknownCommandFor(command);
    return;
  }
  if (!context->CheckLoggedIn(command)) return;
  if (!context->SecurityOptions().PermitCCC) {
    command->Reply().StoreReply(534, "Clear command channel is not permitted.");
    return;
  }
  command->Reply().StoreReply(200, "Command channel switched to clear-text.");
  // The mirror image of CommandAUTH: the 200 is still sent encrypted, and only then does the
  // handler go back to clear text. Turned round, the client would receive plain bytes while it
  // still expects TLS.
  command->SendReply();
  if (auto* tls = dynamic_cast<TNetSSLIOHandlerSocketBase*>(context->Connection()->IOHandler()))
    tls->SetPassThrough(true);
  // From now on PBSZ and PROT are refused. The protection of data connections is left as it was.
  context->SetClearCommandChannel(true);
}

void TNetFTPServer::CommandSSCN(TNetCommand* command) {
  TNetFTPServerContext* context = FTPContext(command);
  if (UseTLS() == utNoTLSSupport) {
    ReplyNotImplemented(command, "SSCN");
    return;
  }
  if (!context->CheckLoggedIn(command)) return;
  // An empty parameter is a question, not an error: nothing changes and the current method is
  // reported.
  const std::string param = Trim(command->UnparsedParams());
  if (SameTextIgnoringCase(param, "ON")) {
    context->SetSSCNClientMethod(true);
  } else if (SameTextIgnoringCase(param, "OFF")) {
    context->SetSSCNClientMethod(false);
  } else if (!param.empty()) {
    command->Reply().StoreReply(504, "Command not implemented for that parameter.");
    return;
  }
  // Built after the change, so "SSCN ON" answers with the client method it has just set.
  command->Reply().StoreReply(200, context->SSCNClientMethod() ? "SSCN:CLIENT METHOD" : "SSCN:SERVER METHOD");
}

void TNetFTPServer::CommandSecurityData(TNetCommand* command) {
  // Serves MIC, CONF and ENC, which is why the name in the reply is taken from the handler. With a
  // TLS layer the command is known but not implemented; without one it is treated as unknown.
  if (ServerIOHandlerIsTLS())
    ReplyNotImplemented(command, command->CommandHandler()->Command());
  else
    ReplyUnknownCommandFor(command);
}

// ---------------------------------------------------------------------------------------------
// PWD

void TNetFTPServer::CommandPWD(TNetCommand* command) {
  // Also runs for XPWD. The directory is kept as UTF-16 in the session and converted to code page
  // 1252 for the reply, with the quotes that clients look for around the path.
  TNetFTPServerContext* context = FTPContext(command);
  if (!context->CheckLoggedIn(command)) return;
  command->Reply().StoreReply(257, "\"" + Utf16ToCp1252(context->CurrentDir()) + "\" is working directory.");
}
