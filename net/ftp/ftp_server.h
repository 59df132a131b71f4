// The FTP server component: a command server on the threaded TCP server, with every control
// connection in a thread of its own and a TNetFTPServerContext carrying its login state,
// transfer settings and data channel.
//
// The server keeps no file system of its own: uploads go into streams that the application
// supplies through OnStoreFile (downloads through OnRetrieveFile). Directory listings and the
// file, directory, time and checksum commands have no events here; they are answered as not
// implemented, not understood or refused as the command table says.
//
// All events fire in the connection's thread.
#pragma once

#include "net/core/useraccounts.h"
#include "net/ftp/compressor.h"
#include "net/ftp/ftp_context.h"
#include "net/ftp/ftp_filesystem.h"
#include "net/ftp/ftp_reply.h"
#include "net/ftp/login_guard.h"
#include "net/ftp/tls_hooks.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum TNetFTPPathProcessing { ftppDOS, ftppUnix, ftpOSDependent, ftppCustom };
enum TNetFTPDirFormat { ftpdfDOS, ftpdfUnix, ftpdfEPLF, ftpdfCustom, ftpdfOSDependent };

enum TNetMLSDAttr : unsigned {
  mlsdUniqueID = 1u << 0,
  mlsdPerms = 1u << 1,
  mlsdUnixModes = 1u << 2,
  mlsdUnixOwner = 1u << 3,
  mlsdUnixGroup = 1u << 4,
  mlsdFileCreationTime = 1u << 5,
  mlsdFileLastAccessTime = 1u << 6,
  mlsdWin32Attributes = 1u << 7,
  mlsdWin32DriveType = 1u << 8,
  mlstWin32DriveLabel = 1u << 9,
};
using TNetMLSDAttrs = unsigned;

using TOnFTPUserLoginEvent = std::function<void(TNetFTPServerContext* sender, const std::string& userName,
                                                const std::string& password, bool& authenticated)>;
using TOnFTPUserAccountEvent =
    std::function<void(TNetFTPServerContext* sender, const std::string& userName, const std::string& password,
                       const std::string& account, bool& authenticated)>;
using TOnAfterUserLoginEvent = std::function<void(TNetFTPServerContext* sender)>;
using TNetOnBanner = std::function<void(TNetFTPServerContext* sender, TNetReply& greeting)>;
using TOnHostCheck = std::function<void(TNetFTPServerContext* sender, const std::string& host, bool& accepted)>;
using TNetOnClientID = std::function<void(TNetFTPServerContext* sender, const std::string& id)>;
using TNetOnQuerySSLPort = std::function<void(std::uint16_t port, bool& useSSL)>;
// The application supplies the stream of an upload (or leaves it empty to refuse it); the
// server owns and frees it. The file name is the client's, joined to the current directory
// (JoinedClientPath): an absolute name comes as the client sent it, ".." steps and all, so a
// handler that maps it onto a folder of its own keeps it inside that folder itself.
using TOnStoreFileEvent = std::function<void(TNetFTPServerContext* sender, const std::u16string& fileName,
                                             bool append, std::unique_ptr<TStream>& stream)>;
using TOnRetrieveFileEvent = std::function<void(TNetFTPServerContext* sender, const std::u16string& fileName,
                                                std::unique_ptr<TStream>& stream)>;
using TNetOnPASVRange = std::function<void(TNetFTPServerContext* sender, std::string& ip, std::uint16_t& portMin,
                                           std::uint16_t& portMax, TNetIPVersion ipVersion)>;
using TNetOnPASV = std::function<void(TNetFTPServerContext* sender, std::string& ip, std::uint16_t& port,
                                      TNetIPVersion ipVersion)>;
using TOnDataPortBind = std::function<void(TNetFTPServerContext* sender)>;

class TNetFTPServer : public TNetExplicitTLSServer {
public:
  explicit TNetFTPServer(TComponent* owner = nullptr);
  ~TNetFTPServer() override;

  // --- properties
  TNetReply& ReplyUnknownSITCommand() { return *replyUnknownSITCommand_; }
  const std::vector<std::string>& AnonymousAccounts() const { return anonymousAccounts_; }
  void SetAnonymousAccounts(const std::vector<std::string>& v) { anonymousAccounts_ = v; }
  bool AllowAnonymousLogin() const { return allowAnonymousLogin_; }
  void SetAllowAnonymousLogin(bool v) { allowAnonymousLogin_ = v; }
  bool AnonymousPassStrictCheck() const { return anonymousPassStrictCheck_; }
  void SetAnonymousPassStrictCheck(bool v) { anonymousPassStrictCheck_ = v; }
  TNetCustomUserManager* UserAccounts() const { return userAccounts_; }
  void SetUserAccounts(TNetCustomUserManager* v);
  const std::string& SystemType() const { return systemType_; }
  void SetSystemType(const std::string& v) { systemType_ = v; }
  std::uint16_t DefaultDataPort() const { return defaultDataPort_; }
  void SetDefaultDataPort(std::uint16_t v) { defaultDataPort_ = v; }
  std::uint16_t PASVBoundPortMin() const { return pasvBoundPortMin_; }
  void SetPASVBoundPortMin(std::uint16_t v);
  std::uint16_t PASVBoundPortMax() const { return pasvBoundPortMax_; }
  void SetPASVBoundPortMax(std::uint16_t v);
  TNetFTPPathProcessing PathProcessing() const { return pathProcessing_; }
  void SetPathProcessing(TNetFTPPathProcessing v) { pathProcessing_ = v; }
  TNetFTPDirFormat DirFormat() const { return dirFormat_; }
  void SetDirFormat(TNetFTPDirFormat v) { dirFormat_ = v; }
  TNetMLSDAttrs MLSDFacts() const { return mlsdFacts_; }
  void SetMLSDFacts(TNetMLSDAttrs v) { mlsdFacts_ = v; }
  TNetFTPSecurityOptions& FTPSecurityOptions() { return securityOptions_; }
  void SetFTPSecurityOptions(const TNetFTPSecurityOptions& v) { securityOptions_.CopySettingsFrom(v); }
  TNetZLibCompressorBase* Compressor() const { return compressor_; }
  void SetCompressor(TNetZLibCompressorBase* v);
  const std::string& EndOfHelpLine() const { return endOfHelpLine_; }
  void SetEndOfHelpLine(const std::string& v) { endOfHelpLine_ = v; }
  const std::string& CustomSystID() const { return customSystID_; }
  void SetCustomSystID(const std::string& v) { customSystID_ = v; }
  bool XAUTEnabled() const { return xautEnabled_; }
  void SetXAUTEnabled(bool v) { xautEnabled_ = v; }
  TNetCommandHandlers& SITECommands() { return *siteCommands_; }
  TNetCommandHandlers& TransferCommands() { return *transferCommands_; }
  TNetCommandHandlers& OPTSCommands() { return *optsCommands_; }
  // A control connection without a command line for this long (ms) is answered 421 and
  // closed; a data connection that stays silent this long ends its transfer. 0: no limit.
  int IdleTimeout() const { return idleTimeout_; }
  void SetIdleTimeout(int v) { idleTimeout_ = v; }
  // A command line must be complete this long (ms) after its first byte, or the connection is
  // answered 421 and closed; 0: no limit.
  int LineTimeout() const { return lineTimeout_; }
  void SetLineTimeout(int v) { lineTimeout_ = v; }
  // A connection must have logged in this long (ms) after it was accepted, or it is answered
  // 421 and closed; 0: no limit.
  int LoginTimeout() const { return loginTimeout_; }
  void SetLoginTimeout(int v) { loginTimeout_ = v; }
  // Failed logins per client address, across connections.
  TNetFTPLoginGuard& LoginGuard() { return loginGuard_; }
  // How long (ms) a passive data listener waits for the client; 0: no limit.
  int DataConnectTimeout() const { return dataConnectTimeout_; }
  void SetDataConnectTimeout(int v) { dataConnectTimeout_ = v; }

  const TOnFTPUserAccountEvent& OnUserAccount() const { return onUserAccount_; }
  // Ignored while a user manager is linked; rewrites the help of ACCT.
  void SetOnUserAccount(TOnFTPUserAccountEvent v);

  // --- events
  TOnFTPUserLoginEvent OnUserLogin;
  TOnAfterUserLoginEvent OnAfterUserLogin;
  TNetOnBanner OnGreeting;
  TNetOnBanner OnLoginSuccessBanner;
  TNetOnBanner OnLoginFailureBanner;
  TNetOnBanner OnQuitBanner;
  TOnHostCheck OnHostCheck;
  TNetOnClientID OnClientID;
  TNetOnQuerySSLPort OnQuerySSLPort;
  TOnStoreFileEvent OnStoreFile;
  TOnRetrieveFileEvent OnRetrieveFile;
  TNetOnPASVRange OnPASVBeforeBind;
  TNetOnPASV OnPASVReply;
  TOnDataPortBind OnDataPortBeforeBind;
  TOnDataPortBind OnDataPortAfterBind;
  // File, directory and listing commands (a linked file system takes precedence).
  TOnDirectoryEvent OnChangeDirectory;
  TOnDirectoryEvent OnMakeDirectory;
  TOnDirectoryEvent OnRemoveDirectory;
  TOnDirectoryEvent OnRemoveDirectoryTree;
  TOnFileEvent OnDeleteFile;
  TOnRenameFileEvent OnRenameFile;
  TOnGetFileSizeEvent OnGetFileSize;
  TOnGetFileDateEvent OnGetFileDate;
  TOnCheckFileEvent OnFileExistCheck;
  TOnListDirectoryEvent OnListDirectory;
  TOnCustomListDirectoryEvent OnCustomListDirectory;
  TNetOnMLST OnMLST;
  TNetOnFTPStatEvent OnStat;
  TOnCustomPathProcess OnCustomPathProcess;
  // File times, facts, checksums and space.
  TOnSetFileDateEvent OnSetModifiedTime;
  TOnSetFileDateEvent OnSetCreationTime;
  TOnSetATTRIB OnSetATTRIB;
  TOnSiteUMASK OnSiteUMASK;
  TOnSiteCHMOD OnSiteCHMOD;
  TOnSiteCHOWN OnSiteCHOWN;
  TOnSiteCHGRP OnSiteCHGRP;
  TOnSiteUTIME OnSiteUTIME;
  TOnCheckSumFile OnCRCFile;
  TOnCacheChecksum OnMD5Cache;
  TOnVerifyChecksum OnMD5Verify;
  TOnCombineFiles OnCombineFiles;
  TNetOnDirSizeInfo OnAvailDiskSpace;
  TNetOnDirSizeInfo OnCompleteDirSize;

  TNetFTPBaseFileSystem* FTPFileSystem() const { return fileSystem_; }
  void SetFTPFileSystem(TNetFTPBaseFileSystem* v);

  // --- server steps
  void ContextCreated(TNetContext* context) override;
  void DoConnect(TNetContext* context) override;
  void DoDisconnect(TNetContext* context) override;
  void TerminateContext(TNetContext* context) override;

  virtual void DoDataPortBeforeBind(TNetFTPServerContext* context);
  virtual void DoDataChannelOperation(TNetCommand* command, bool tlsClient);
  virtual void DoDataPortAfterBind(TNetFTPServerContext* context);
  virtual bool QuerySSLPort(std::uint16_t port);

  // The server path of a client path, resolved against the context's current directory and
  // kept below the root: what the events and a linked file system get.
  std::string ResolvePath(TNetFTPServerContext* context, const std::string& path) const;
  // The client path joined to the current directory as the path routines join it: an absolute
  // client path stays as it came ("/../x"), a relative one has its "." and ".." steps resolved.
  // The store event gets this name: an upload is named after what the client sent.
  std::string JoinedClientPath(TNetFTPServerContext* context, const std::string& path) const;
  // The path with every "." and ".." step resolved below the root, rooted at "/".
  static std::string RootedPath(const std::string& path);
  std::string NormalizeSlashes(const std::string& path) const;
  std::string StripTrailingSlash(const std::string& path) const;
  // The column layout of HELP and SITE HELP.
  static std::string HelpColumns(const std::vector<std::string>& texts);
  // Whether the ls switches "a" and "T" apply to this connection's listings.
  bool ListSwitchesAllowed(TNetFTPServerContext* context) const;
  // The lines of a listing of the path; raises ENetFTPServerNoOnListDirectory without a
  // listing event or file system.
  void ListDirectory(TNetFTPServerContext* context, const std::string& path, const std::string& switches,
                     const std::string& cmd, bool longForm, std::vector<std::u16string>& lines);
  // The same listing (LIST, NLST, STAT) appended to the bytes as they go out, in the
  // connection's encoding of names, CR LF after each line.
  void ListDirectoryText(TNetFTPServerContext* context, const std::string& path, const std::string& switches,
                         const std::string& cmd, bool longForm, std::string& bytes);

protected:
  void Notification(TComponent* component, TOperation operation) override;
  void DoReplyUnknownCommand(TNetContext* context, const std::string& line) override;
  void InitializeCommandHandlers() override;
  std::string ReadCommandLine(TNetContext* context) override;
  void ApplyUseTLS(TNetUseTLS value) override;

private:
  // --- replies
  std::unique_ptr<TNetReply> NewReply() const;
  // "'%s': command not understood." for the line, its first word upper-cased.
  void BuildNotUnderstood(TNetReply& reply, const std::string& line) const;
  // Answers the command's raw line as not understood and suppresses its own reply.
  void ReplyUnknownCommandFor(TNetCommand* command) const;
  void ReplyUnknownCommandFor(TNetCommand* command, const std::string& line) const;
  static void ReplyNotImplemented(TNetCommand* command, const std::string& keyword);
  static void ReplyLocalError(TNetCommand* command);
  static void WriteReply(TNetFTPServerContext* context, TNetReply& reply);
  void CloseAfterLoginFailure(TNetCommand* command);

  // --- reading
  std::string ReadTelnetLine(TNetFTPServerContext* context, int waitMs);
  std::string XAUTGreetingText(TNetFTPServerContext* context, const TNetReply& greeting) const;

  // --- login
  bool TLSRequirementMet(TNetFTPServerContext* context) const;
  bool IsAnonymousName(const std::string& name) const;
  void AuthenticateLogin(TNetCommand* command, TNetFTPServerContext* context);
  void CountFailedLogin(TNetCommand* command, TNetFTPServerContext* context, bool delay);
  // Waits for the address's turn before a delayed login check; false (with the connection
  // refused) when the slot was taken meanwhile.
  bool WaitLoginTurn(TNetCommand* command, TNetFTPServerContext* context);
  // Sleeps until the time without holding the connection slot; false when the connection
  // ended or the slot is no longer free afterwards.
  bool HoldWithoutSlot(TNetFTPServerContext* context, std::int64_t untilMs);
  static std::string PeerAddress(TNetFTPServerContext* context);
  void CommandUSER(TNetCommand* command);
  void CommandPASS(TNetCommand* command);
  void CommandXAUT(TNetCommand* command);
  void CommandACCT(TNetCommand* command);
  void CommandHOST(TNetCommand* command);
  void CommandREIN(TNetCommand* command);
  void CommandQUIT(TNetCommand* command);

  // --- table, help and options
  TNetCommandHandler* AddHandler(TNetCommandHandlers& table, const std::string& keyword,
                                 void (TNetFTPServer::*work)(TNetCommand*), int exceptionCode,
                                 const std::vector<std::string>& description);
  void UpdateACCTHelp();
  void InitializeSubCommandHandlers();
  bool HelpOffers(const std::string& keyword) const;
  bool HelpMarksUnimplemented(const std::string& keyword, std::string& fixedText) const;
  void CommandHELP(TNetCommand* command);
  void CommandFEAT(TNetCommand* command);
  void CommandSYST(TNetCommand* command);
  void CommandCLNT(TNetCommand* command);
  void CommandSITE(TNetCommand* command);
  void CommandSiteHELP(TNetCommand* command);
  void CommandSiteATTRIB(TNetCommand* command);
  void CommandSiteUMASK(TNetCommand* command);
  void CommandSiteCHMOD(TNetCommand* command);
  void CommandSiteCHOWN(TNetCommand* command);
  void CommandSiteCHGRP(TNetCommand* command);
  // "<line> Command successful." with the code, or 553 when the event refused.
  void ReplyOwnerChanged(TNetCommand* command, bool auth, int code);
  void CommandSiteDIRSTYLE(TNetCommand* command);
  void CommandSiteZONE(TNetCommand* command);
  void CommandSiteUTIME(TNetCommand* command);
  // The SITE line of FEAT: ZONE and the sub-commands whose events or settings are there.
  std::string SiteFeatureLine() const;
  // SITE UTIME with a trailing "UTC" and two or three time stamps; false when the line is not
  // of that form (or no time event is assigned).
  bool SiteUTIMELongForm(TNetCommand* command);
  void SiteUTIMEShortForm(TNetCommand* command);
  void CommandOPTS(TNetCommand* command);
  void CommandOptsMLST(TNetCommand* command);
  void CommandOptsModeZ(TNetCommand* command);
  void CommandOptsUTF8(TNetCommand* command);
  void CommandAUTH(TNetCommand* command);
  void CommandPBSZ(TNetCommand* command);
  void CommandPROT(TNetCommand* command);
  void CommandCCC(TNetCommand* command);
  void CommandSSCN(TNetCommand* command);
  void CommandSecurityData(TNetCommand* command);

  // --- working directory and listings
  void CommandPWD(TNetCommand* command);
  void CommandLIST(TNetCommand* command);
  void CommandSTAT(TNetCommand* command);

  // --- file, directory and listing commands
  bool HasDirectoryEvent(const TOnDirectoryEvent& event) const { return fileSystem_ != nullptr || event; }
  std::string ParentText(TNetFTPServerContext* context) const;
  void CallChangeDirectory(TNetFTPServerContext* context, std::string& path);
  void CommandCWD(TNetCommand* command);
  void CommandCDUP(TNetCommand* command);
  void CommandMKD(TNetCommand* command);
  void CommandRMD(TNetCommand* command);
  void CommandRMDA(TNetCommand* command);
  void CommandDELE(TNetCommand* command);
  void CommandRNFR(TNetCommand* command);
  void CommandRNTO(TNetCommand* command);
  void CommandSIZE(TNetCommand* command);
  void CommandMDTM(TNetCommand* command);
  void CommandMLSD(TNetCommand* command);
  void CommandMLST(TNetCommand* command);
  // Starts sending the lines over the prepared data channel after the preliminary reply.
  void SendListing(TNetCommand* command, const std::vector<std::u16string>& lines, bool utf8,
                   const std::string& preliminary);
  void SendListingText(TNetCommand* command, const std::string& bytes, const std::string& preliminary);
  // Fills the listing of the path through the listing event or the file system; with the custom
  // directory format the custom event writes the lines instead and this answers false.
  bool FillListing(TNetFTPServerContext* context, const std::string& path, const std::string& switches,
                   const std::string& cmd, TNetFTPListOutput& listing, std::vector<std::u16string>& customLines);
  std::string MLSTFactsLine(TNetFTPServerContext* context) const;

  // --- file times, facts, checksums and space
  void DoSetModifiedTime(TNetFTPServerContext* context, const std::string& fileName, TDateTime& time);
  void DoSetCreationTime(TNetFTPServerContext* context, const std::string& fileName, TDateTime& time);
  std::unique_ptr<TStream> DoGetCRCStream(TNetFTPServerContext* context, const std::string& fileName);
  std::string FileMD5(TNetFTPServerContext* context, const std::string& fileName);
  bool HasChecksumSource() const { return fileSystem_ != nullptr || OnCRCFile; }
  void CommandMFMT(TNetCommand* command);
  void CommandMFCT(TNetCommand* command);
  void CommandMFF(TNetCommand* command);
  void CommandXCRC(TNetCommand* command);
  void CommandMD5(TNetCommand* command);
  void CommandMMD5(TNetCommand* command);
  void CommandCOMB(TNetCommand* command);
  void CommandAVBL(TNetCommand* command);

  // --- data channels and transfers
  void CommandPORT(TNetCommand* command);
  void CommandEPRT(TNetCommand* command);
  void CommandPASV(TNetCommand* command);
  void CommandEPSV(TNetCommand* command);
  void CommandTYPE(TNetCommand* command);
  void CommandSTRU(TNetCommand* command);
  void CommandMODE(TNetCommand* command);
  void CommandREST(TNetCommand* command);
  void CommandALLO(TNetCommand* command);
  void CommandSTOR(TNetCommand* command);
  void CommandRETR(TNetCommand* command);
  void CommandABOR(TNetCommand* command);
  void RefusePORT(TNetCommand* command, TNetFTPServerContext* context, int code, const std::string& text);
  // Makes a passive channel listening on the address and port range; the address and port bound.
  void PreparePassive(TNetFTPServerContext* context, const std::string& ip, std::uint16_t portMin,
                      std::uint16_t portMax, TNetIPVersion ipVersion, std::string& boundIP,
                      std::uint16_t& boundPort);
  // Opens the data connection; False when a refused passive peer already got its reply.
  bool OpenDataConnection(TNetFTPServerContext* context, TNetDataChannel* channel, bool tlsClient);
  void ExamineControl(TNetFTPServerContext* context, std::vector<std::string>& waiting);
  void SendStream(TNetFTPServerContext* context, TNetDataChannel* channel, std::vector<std::string>& waiting);
  void ReceiveStream(TNetFTPServerContext* context, TNetDataChannel* channel, std::vector<std::string>& waiting);

  std::unique_ptr<TNetReply> replyUnknownSITCommand_;
  std::vector<std::string> anonymousAccounts_{"anonymous", "ftp", "guest"};
  bool allowAnonymousLogin_ = false;
  bool anonymousPassStrictCheck_ = true;
  TNetCustomUserManager* userAccounts_ = nullptr;
  std::string systemType_;
  std::uint16_t defaultDataPort_ = 20;
  std::uint16_t pasvBoundPortMin_ = 0;
  std::uint16_t pasvBoundPortMax_ = 0;
  TNetFTPPathProcessing pathProcessing_ = ftpOSDependent;
  TNetFTPDirFormat dirFormat_ = ftpdfUnix;
  TNetMLSDAttrs mlsdFacts_ = 0;
  TNetFTPSecurityOptions securityOptions_;
  TNetZLibCompressorBase* compressor_ = nullptr;
  std::string endOfHelpLine_;
  std::string customSystID_;
  bool xautEnabled_ = false;
  int idleTimeout_ = 300000;
  int lineTimeout_ = 30000;
  int loginTimeout_ = 60000;
  TNetFTPLoginGuard loginGuard_;
  int dataConnectTimeout_ = 60000;
  TOnFTPUserAccountEvent onUserAccount_;
  TNetFTPBaseFileSystem* fileSystem_ = nullptr;
  std::unique_ptr<TNetCommandHandlers> siteCommands_;
  std::unique_ptr<TNetCommandHandlers> transferCommands_;
  std::unique_ptr<TNetCommandHandlers> optsCommands_;
};
