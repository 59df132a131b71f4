// The transport of one connection as every protocol layer sees it.
//
// TNetIOHandler owns an input buffer that the transport fills and offers reading of bytes,
// integers, lines (terminator, maximum length, time-out), streams and captured line lists;
// writing of bytes, integers in network byte order, strings and lines in a chosen text
// encoding, string lists, streams and files, optionally gathered in a write buffer; and the
// rules by which a closed peer is detected and reported. The raw moving of bytes is left to
// virtual primitives that the socket I/O handlers implement.
//
// Time-out arguments: 0 or more is milliseconds, -1 the default (reads use ReadTimeout, where
// -1 and 0 mean no limit), -2 no limit.
//
// TNetConnectionIntercept is a chainable filter that sees (and may rewrite) every block of
// bytes sent or received on a handler; TNetServerIntercept makes such filters for accepted
// connections.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/core/buffer.h"
#include "net/core/netcomponent.h"
#include "platform/base/streams.h"
#include "net/system/encodings.h"

class TNetConnectionIntercept;

using TNetInterceptNotifyEvent = std::function<void(TNetConnectionIntercept* sender)>;
using TNetInterceptStreamEvent = std::function<void(TNetConnectionIntercept* sender, TNetBytes& buffer)>;

class TNetConnectionIntercept : public TNetBaseComponent {
public:
  explicit TNetConnectionIntercept(TComponent* owner = nullptr);
  ~TNetConnectionIntercept() override;

  // The next intercept of the chain; a chain that would contain this one is refused.
  TNetConnectionIntercept* Intercept() const { return intercept_; }
  void SetIntercept(TNetConnectionIntercept* next);
  TComponent* Connection() const { return connection_; }
  bool IsClient() const { return isClient_; }
  void SetIsClient(bool v) { isClient_ = v; }

  TNetInterceptNotifyEvent OnConnect;
  TNetInterceptNotifyEvent OnDisconnect;
  TNetInterceptStreamEvent OnReceive;
  TNetInterceptStreamEvent OnSend;

  virtual void Connect(TComponent* connection);
  virtual void Disconnect();
  virtual void Receive(TNetBytes& buffer);
  virtual void Send(TNetBytes& buffer);

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  TNetConnectionIntercept* intercept_ = nullptr;
  TComponent* connection_ = nullptr;
  bool isClient_ = true;
};

class TNetServerIntercept : public TNetBaseComponent {
public:
  using TNetBaseComponent::TNetBaseComponent;
  virtual void Init() = 0;
  // A filter for a newly accepted connection, or null.
  virtual TNetConnectionIntercept* Accept(TComponent* connection) = 0;
};

enum TNetMaxLineAction { maException, maSplit };

class TNetIOHandler;
// An I/O handler "class": makes one handler owned by the component.
struct TNetIOHandlerClass {
  std::string name;
  std::function<TNetIOHandler*(TComponent* owner)> create;
};

class TNetIOHandler : public TNetComponent {
public:
  explicit TNetIOHandler(TComponent* owner = nullptr);
  ~TNetIOHandler() override;

  // --- properties
  virtual std::string Destination() const { return destination_; }
  virtual void SetDestination(const std::string& v) { destination_ = v; }
  const std::string& Host() const { return host_; }
  virtual void SetHost(const std::string& v) { host_ = v; }
  int Port() const { return port_; }
  virtual void SetPort(int v) { port_ = v; }
  TNetConnectionIntercept* Intercept() const { return intercept_; }
  virtual void SetIntercept(TNetConnectionIntercept* intercept);
  int MaxLineLength() const { return maxLineLength_; }
  void SetMaxLineLength(int v) { maxLineLength_ = v; }
  TNetMaxLineAction MaxLineAction() const { return maxLineAction_; }
  void SetMaxLineAction(TNetMaxLineAction v) { maxLineAction_ = v; }
  int RecvBufferSize() const { return recvBufferSize_; }
  void SetRecvBufferSize(int v) { recvBufferSize_ = v; }
  int SendBufferSize() const { return sendBufferSize_; }
  void SetSendBufferSize(int v) { sendBufferSize_ = v; }
  int ReadTimeout() const { return readTimeout_; }
  void SetReadTimeout(int v) { readTimeout_ = v; }
  int ConnectTimeout() const { return connectTimeout_; }
  void SetConnectTimeout(int v) { connectTimeout_ = v; }
  int MaxCapturedLines() const { return maxCapturedLines_; }
  void SetMaxCapturedLines(int v) { maxCapturedLines_ = v; }
  bool LargeStream() const { return largeStream_; }
  void SetLargeStream(bool v) { largeStream_ = v; }
  const INetTextEncoding& DefStringEncoding() const { return defStringEncoding_; }
  void SetDefStringEncoding(const INetTextEncoding& v);
  const INetTextEncoding& DefAnsiEncoding() const { return defAnsiEncoding_; }
  void SetDefAnsiEncoding(const INetTextEncoding& v);

  bool Opened() const { return opened_; }
  bool ClosedGracefully() const { return closedGracefully_; }
  TNetBuffer* InputBuffer() const { return inputBuffer_.get(); }
  bool ReadLnSplit() const { return readLnSplit_; }
  bool ReadLnTimedOut() const { return readLnTimedOut_; }

  // --- life cycle
  virtual void Open();
  virtual void Close();
  virtual void CloseGracefully() { closedGracefully_ = true; }
  virtual void AfterAccept() {}
  virtual bool Connected();
  // Decides whether the connection is gone; raises ENetConnClosedGracefully when asked and
  // either nothing is buffered or the buffer is to be ignored. True when gone.
  virtual bool CheckForDisconnect(bool raiseIfDisconnected = true, bool ignoreBuffer = false) = 0;
  virtual bool CheckForDataOnSource(int timeout = 0);
  virtual bool WaitReadable(int) { return false; }

  // Receives once into the input buffer: the count, 0, or -1 (time-out without raising).
  int ReceiveSome(bool raiseIfDisconnected = true, int timeout = -1, bool raiseOnTimeout = true);

  // --- reading
  std::string ReadTextLine();
  std::string ReadTextLine(const std::string& terminator, int timeout = -1, int maxLength = -1,
                           const INetTextEncoding& byteEncoding = nullptr, const INetTextEncoding& ansiEncoding = nullptr);
  std::string ReadTextLineWaiting(int failCount = 0x7FFFFFFF, const INetTextEncoding& byteEncoding = nullptr,
                                  const INetTextEncoding& ansiEncoding = nullptr);
  void ReadByteArray(TNetBytes& buffer, int count, bool append = true);
  uint8_t ReadByte();
  int32_t ReadLongInt(bool convert = true);
  int64_t ReadInt64Value(bool convert = true);
  char ReadTextChar(const INetTextEncoding& byteEncoding = nullptr, const INetTextEncoding& ansiEncoding = nullptr);
  void ReadIntoStream(TStream* stream, int64_t byteCount = -1, bool readUntilDisconnect = false);
  // Reads lines until the delimiter line (not delivered) into the list.
  void Capture(std::vector<std::string>& dest, int& lineCount, const std::string& delimiter = ".",
               bool usesDotTransparency = true, const INetTextEncoding& byteEncoding = nullptr,
               const INetTextEncoding& ansiEncoding = nullptr);
  // The same into a stream, each line followed by CR LF in the wire encoding.
  void Capture(TStream* dest, int& lineCount, const std::string& delimiter = ".", bool usesDotTransparency = true,
               const INetTextEncoding& byteEncoding = nullptr, const INetTextEncoding& ansiEncoding = nullptr);
  std::string ReadMaskedLine(char mask = '*', bool echo = true, int tabWidth = 8, int maxLength = -1,
                             const INetTextEncoding& byteEncoding = nullptr,
                             const INetTextEncoding& ansiEncoding = nullptr);
  std::string ReadUntilClosed(const INetTextEncoding& byteEncoding = nullptr,
                              const INetTextEncoding& ansiEncoding = nullptr);
  std::string BufferedText(const INetTextEncoding& byteEncoding = nullptr, const INetTextEncoding& ansiEncoding = nullptr);
  bool NothingBuffered() const { return inputBuffer_->Size() == 0; }

  // --- writing
  // The range of the array (length -1: to the end).
  virtual void Write(const TNetBytes& buffer, int length = -1, int offset = 0);
  void Write(const std::string& text, const INetTextEncoding& byteEncoding = nullptr,
             const INetTextEncoding& ansiEncoding = nullptr);
  void WriteChar(char c, const INetTextEncoding& byteEncoding = nullptr, const INetTextEncoding& ansiEncoding = nullptr);
  void WriteByte(uint8_t value);
  void WriteInt16(int16_t value, bool convert = true);
  void WriteInt32(int32_t value, bool convert = true);
  void WriteInt64(int64_t value, bool convert = true);
  void WriteTextLine(const std::string& text = std::string(), const INetTextEncoding& byteEncoding = nullptr,
                     const INetTextEncoding& ansiEncoding = nullptr);
  // A line that begins with "." is sent with one more "." in front.
  void WriteReplyLine(const std::string& text, const INetTextEncoding& byteEncoding = nullptr,
                      const INetTextEncoding& ansiEncoding = nullptr);
  void WriteRFCStrings(const std::vector<std::string>& lines, bool writeTerminator = true,
                       const INetTextEncoding& byteEncoding = nullptr, const INetTextEncoding& ansiEncoding = nullptr);
  // Optionally the line count (32 bits, network order), then every line; all in one send.
  void WriteStrings(const std::vector<std::string>& lines, bool writeLinesCount = false,
                    const INetTextEncoding& byteEncoding = nullptr, const INetTextEncoding& ansiEncoding = nullptr);
  // size 0: the whole stream; negative: from the position to the end.
  void WriteStream(TStream* stream, int64_t size = 0, bool writeByteCount = false);
  virtual int64_t WriteFile(const std::string& fileName, bool enableTransferFile = false);

  void OpenWriteBuffer(int threshold = -1);
  void FlushWriteBuffer(int byteCount = -1);
  void CloseWriteBuffer();
  void ClearWriteBuffer();
  void CancelWriteBuffer();
  bool WriteBufferingActive() const { return pendingOutput_ != nullptr; }

  // --- class registry
  static void RegisterHandlerClass(const TNetIOHandlerClass& cls);
  static void SetDefaultHandlerClass(const TNetIOHandlerClass& cls);
  static TNetIOHandler* CreateDefaultIOHandler(TComponent* owner = nullptr);
  // The most recently registered class whose instances are a Base.
  template <class Base>
  static Base* CreateIOHandlerOfClass(TComponent* owner, const std::string& baseName) {
    for (const auto& cls : RegisteredClasses()) {
      TNetIOHandler* h = cls.create(owner);
      if (auto* b = dynamic_cast<Base*>(h)) return b;
      delete h;
    }
    RaiseNoHandlerOfClass(baseName);
  }

protected:
  virtual int ReadDataFromSource(TNetBytes& buffer) = 0;
  virtual int WriteDataToTarget(const TNetBytes& buffer, int offset, int length) = 0;
  virtual bool SourceIsAvailable() = 0;
  // Maps a negative result to an error code, returning the codes that mean the connection
  // ended or timed out, and raising otherwise.
  virtual int CheckForError(int result) = 0;
  [[noreturn]] virtual void RaiseForErrorCode(int code) = 0;

  // Sends the bytes at once, bypassing the write buffer.
  void SendDirect(const TNetBytes& buffer, int length = -1, int offset = 0);
  void Notification(TComponent* component, TOperation operation) override;

  static std::vector<TNetIOHandlerClass>& RegisteredClasses();  // most recent first
  [[noreturn]] static void RaiseNoHandlerOfClass(const std::string& baseName);

private:
  // Waits until count bytes are buffered (count < 0: receives once when the buffer is empty).
  void WaitForBytes(int count);
  INetTextEncoding WireEncoding(const INetTextEncoding& e) const { return e ? e : defStringEncoding_; }
  INetTextEncoding AnsiEncoding(const INetTextEncoding& e) const { return e ? e : defAnsiEncoding_; }

  std::string destination_;
  std::string host_;
  int port_ = 0;
  TNetConnectionIntercept* intercept_ = nullptr;
  int maxLineLength_ = 16384;
  TNetMaxLineAction maxLineAction_ = maException;
  int recvBufferSize_ = 32768;
  int sendBufferSize_ = 32768;
  int readTimeout_ = -1;
  int connectTimeout_ = 0;
  int maxCapturedLines_ = -1;
  bool largeStream_ = false;
  INetTextEncoding defStringEncoding_;
  INetTextEncoding defAnsiEncoding_;

  bool opened_ = false;
  bool closedGracefully_ = false;
  bool readLnSplit_ = false;
  bool readLnTimedOut_ = false;
  std::unique_ptr<TNetBuffer> inputBuffer_;
  std::unique_ptr<TNetBuffer> pendingOutput_;
  int writeBufferThreshold_ = 0;
};
