// The per-connection state of the FTP server: the session base (login state, names, current
// directory), the connection context with its transfer settings and data channel, the
// security options that every connection copies from the server, and the data channel that
// lives between a PASV/EPSV/PORT/EPRT command and the transfer that uses it.
#pragma once

#include "net/core/cmdserver.h"
#include "net/core/tcpserver.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TNetFTPServer;
class TNetFTPServerContext;
class TStream;

enum class TNetFTPUserType { NoUser, Anonymous, Named };
enum class TNetFTPTransferType { ASCII, Binary };
enum class TNetFTPDataStructure { File, Record, Page };
enum class TNetFTPTransferMode { Stream, Deflate };

// Fact flags of MLSx listings.
enum TNetMLSxFact : std::uint16_t {
  mlsxType = 1,
  mlsxModify = 2,
  mlsxSize = 4,
  mlsxPerm = 8,
  mlsxUnique = 16,
  mlsxUnixMode = 32,
  mlsxUnixOwner = 64,
  mlsxUnixGroup = 128,
  mlsxCreate = 256,
  mlsxLastAccess = 512,
  mlsxWin32Attributes = 1024,
  mlsxWin32DriveType = 2048,
  mlsxWin32DriveLabel = 4096,
};

struct TNetFTPSecurityOptions {
  unsigned PasswordAttempts = 3;    // failed logins that close the connection; 0: never
  unsigned InvalidPassDelay = 3000;  // ms slept after a failed login; 0: none
  bool RequirePASVFromSameIP = true;
  bool RequirePORTFromSameIP = true;
  bool NoReservedRangePORT = true;
  bool BlockAllPORTTransfers = false;
  bool DisableSYSTCommand = false;
  bool DisableSTATCommand = false;
  bool PermitCCC = false;

  void CopySettingsFrom(const TNetFTPSecurityOptions& source) { *this = source; }
};

class TNetFTPServerContextBase : public TNetServerContext {
public:
  TNetFTPServerContextBase(TNetTCPConnection* connection, TNetContextList* list, TNetYarn* yarn);

  TNetFTPUserType UserType() const { return userType_; }
  void SetUserType(TNetFTPUserType v) { userType_ = v; }
  bool Authenticated() const { return authenticated_; }
  void SetAuthenticated(bool v) { authenticated_ = v; }
  std::int64_t ALLOSize() const { return alloSize_; }
  void SetALLOSize(std::int64_t v) { alloSize_ = v; }
  const std::u16string& CurrentDir() const { return currentDir_; }
  void SetCurrentDir(const std::u16string& v) { currentDir_ = v; }
  const std::string& Host() const { return host_; }
  void SetHost(const std::string& v) { host_ = v; }
  const std::string& UserName() const { return userName_; }
  void SetUserName(const std::string& v) { userName_ = v; }
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& v) { password_ = v; }
  const std::string& Account() const { return account_; }
  void SetAccount(const std::string& v) { account_ = v; }
  bool AccountRequired() const { return accountRequired_; }
  void SetAccountRequired(bool v) { accountRequired_ = v; }
  const std::string& RenameFrom() const { return renameFrom_; }
  void SetRenameFrom(const std::string& v) { renameFrom_ = v; }
  bool UTF8Names() const { return utf8Names_; }
  void SetUTF8Names(bool v) { utf8Names_ = v; }

  // Back to "no user logged in" (also REIN).
  virtual void ResetSession();

private:
  TNetFTPUserType userType_ = TNetFTPUserType::NoUser;
  bool authenticated_ = false;
  std::int64_t alloSize_ = 0;
  std::u16string currentDir_ = u"/";
  std::u16string homeDir_;
  std::string host_;
  std::string userName_;
  std::string password_;
  std::string account_;
  bool accountRequired_ = false;
  std::string renameFrom_;
  int sessionNumber_ = 0;
  bool utf8Names_ = false;
};

class TNetReplyRFC;

// The data connection prepared by PASV, EPSV, SPSV, PORT or EPRT, used by the next transfer.
class TNetDataChannel {
public:
  enum class TDirection { Send, Receive };

  TNetDataChannel(bool passive, TNetFTPServer* server, bool requirePASVFromSameIP, TNetFTPServerContext* context);
  ~TNetDataChannel();
  TNetDataChannel(const TNetDataChannel&) = delete;
  TNetDataChannel& operator=(const TNetDataChannel&) = delete;

  bool Passive() const { return passive_; }
  TNetTCPConnection* DataConnection() const { return dataConnection_.get(); }
  TNetFTPServerContext* Context() const { return context_; }
  TNetFTPServer* Server() const { return server_; }
  TNetReplyRFC& ErrorReply() { return *errorReply_; }
  TNetReplyRFC& OkReply() { return *okReply_; }
  TNetReplyRFC& FinalReply() { return *finalReply_; }
  bool RequirePASVFromSameIP() const { return requirePASVFromSameIP_; }
  bool Stopped() const { return stopped_; }

  TDirection Direction = TDirection::Send;
  bool NegotiateTLS = false;
  // What the transfer copies (not owned).
  TStream* DataStream = nullptr;

  // Marks the channel stopped and closes the data connection's socket; safe from another
  // thread (a server that is being deactivated), where it ends a running transfer.
  void Stop();

private:
  bool passive_;
  TNetFTPServerContext* context_;
  TNetFTPServer* server_;
  std::unique_ptr<TNetTCPConnection> dataConnection_;
  std::unique_ptr<TNetReplyRFC> errorReply_;
  std::unique_ptr<TNetReplyRFC> okReply_;
  std::unique_ptr<TNetReplyRFC> finalReply_;
  bool requirePASVFromSameIP_;
  std::atomic<bool> stopped_{false};
};

class TNetFTPServerContext : public TNetFTPServerContextBase {
public:
  TNetFTPServerContext(TNetTCPConnection* connection, TNetContextList* list, TNetYarn* yarn);
  ~TNetFTPServerContext() override;

  std::uint32_t XAUTValue() const { return xautValue_; }
  void SetXAUTValue(std::uint32_t v) { xautValue_ = v; }
  std::int64_t RestartPosition() const { return restartPosition_; }
  void SetRestartPosition(std::int64_t v) { restartPosition_ = v; }
  TNetDataChannel* DataChannel() const { return dataChannel_.get(); }
  const std::string& AuthMechanism() const { return authMechanism_; }
  void SetAuthMechanism(const std::string& v) { authMechanism_ = v; }
  bool ClearCommandChannel() const { return clearCommandChannel_; }
  void SetClearCommandChannel(bool v) { clearCommandChannel_ = v; }
  TNetFTPTransferType DataType() const { return dataType_; }
  void SetDataType(TNetFTPTransferType v) { dataType_ = v; }
  TNetFTPTransferMode TransferMode() const { return transferMode_; }
  void SetTransferMode(TNetFTPTransferMode v) { transferMode_ = v; }
  std::uint16_t DataPort() const { return dataPort_; }
  void SetDataPort(std::uint16_t v) { dataPort_ = v; }
  TNetFTPDataStructure FileStructure() const { return fileStructure_; }
  void SetFileStructure(TNetFTPDataStructure v) { fileStructure_ = v; }
  unsigned FailedLogins() const { return failedLogins_; }
  void SetFailedLogins(unsigned v) { failedLogins_ = v; }
  bool PassiveMode() const { return passiveMode_; }
  void SetPassiveMode(bool v) { passiveMode_ = v; }
  bool EPSVAll() const { return epsvAll_; }
  void SetEPSVAll(bool v) { epsvAll_ = v; }
  bool DataChannelRefused() const { return dataChannelRefused_; }
  void SetDataChannelRefused(bool v) { dataChannelRefused_ = v; }
  bool ProtectData() const { return protectData_; }
  void SetProtectData(bool v) { protectData_ = v; }
  bool PBSZDone() const { return pbszDone_; }
  void SetPBSZDone(bool v) { pbszDone_ = v; }
  std::uint16_t MLSxFacts() const { return mlsxFacts_; }
  void SetMLSxFacts(std::uint16_t v) { mlsxFacts_ = v; }
  bool SSCNClientMethod() const { return sscnClientMethod_; }
  void SetSSCNClientMethod(bool v) { sscnClientMethod_ = v; }
  TNetFTPServer* FTPServer() const { return ftpServer_; }
  void SetFTPServer(TNetFTPServer* v) { ftpServer_ = v; }
  TNetFTPSecurityOptions& SecurityOptions() { return securityOptions_; }
  int UMask() const { return umask_; }
  void SetUMask(int v) { umask_ = v; }
  bool MSDOSDirStyle() const { return msdosDirStyle_; }
  void SetMSDOSDirStyle(bool v) { msdosDirStyle_ = v; }
  int ZLibLevel() const { return zlibLevel_; }
  void SetZLibLevel(int v) { zlibLevel_ = v; }
  int ZLibWindowBits() const { return zlibWindowBits_; }
  void SetZLibWindowBits(int v) { zlibWindowBits_ = v; }
  int ZLibMemLevel() const { return zlibMemLevel_; }
  void SetZLibMemLevel(int v) { zlibMemLevel_ = v; }
  int ZLibStrategy() const { return zlibStrategy_; }
  void SetZLibStrategy(int v) { zlibStrategy_ = v; }
  // A transfer step is running on this connection.
  bool TransferActive() const { return transferActive_; }
  void SetTransferActive(bool v) { transferActive_ = v; }
  // When the last command line arrived (for the idle time-out), steady milliseconds.
  std::int64_t LastActivity() const { return lastActivity_; }
  void SetLastActivity(std::int64_t v) { lastActivity_ = v; }
  // When the connection was accepted, steady milliseconds (for the login deadline).
  std::int64_t ConnectedAt() const { return connectedAt_; }
  void SetConnectedAt(std::int64_t v) { connectedAt_ = v; }
  // The final reply code of the last upload on this connection: 226 when it arrived whole,
  // anything else (426, 425, 554, 0 before any) when not.
  int LastStoreReply() const { return lastStoreReply_.load(); }
  void SetLastStoreReply(int v) { lastStoreReply_.store(v); }

  void ResetSession() override;
  // True when logged in; otherwise the command's reply becomes 530 "Not logged in.".
  bool CheckLoggedIn(TNetCommand* command);
  // Kills the old channel, then makes a new one.
  void CreateDataChannel(bool passive);
  // Stops and frees the data channel.
  void KillDataChannel();
  // Stops a running transfer from another thread; the channel is freed by the connection's
  // own thread.
  void StopDataChannel();

private:
  std::uint32_t xautValue_ = 0;
  std::int64_t restartPosition_ = 0;
  std::mutex channelLock_;  // guards the channel pointer against StopDataChannel
  std::unique_ptr<TNetDataChannel> dataChannel_;
  std::string authMechanism_;
  bool clearCommandChannel_ = false;
  TNetFTPTransferType dataType_ = TNetFTPTransferType::ASCII;
  TNetFTPTransferMode transferMode_ = TNetFTPTransferMode::Stream;
  std::uint16_t dataPort_ = 0;
  TNetFTPDataStructure fileStructure_ = TNetFTPDataStructure::File;
  unsigned failedLogins_ = 0;
  bool passiveMode_ = false;
  bool epsvAll_ = false;
  bool dataChannelRefused_ = false;
  bool protectData_ = false;
  bool pbszDone_ = false;
  std::uint16_t mlsxFacts_ = mlsxType | mlsxModify | mlsxSize;
  bool sscnClientMethod_ = false;
  TNetFTPServer* ftpServer_ = nullptr;
  TNetFTPSecurityOptions securityOptions_;
  int umask_ = 22;
  bool msdosDirStyle_ = false;
  int zlibLevel_ = 7;
  int zlibWindowBits_ = 15;
  int zlibMemLevel_ = 8;
  int zlibStrategy_ = 0;
  std::int64_t lastActivity_ = 0;
  std::int64_t connectedAt_ = 0;
  std::atomic<int> lastStoreReply_{0};
  bool transferActive_ = false;
};
