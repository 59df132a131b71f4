// The exception tree of the internet library, rooted in ENetException, and the fixed English
// message texts its raisers use. Templates holding "%d" or "%s" are filled with FormatEnglish.
#pragma once

#include "net/system/format.h"
#include "platform/base/exception.h"

#include <cstdint>
#include <string>

// Message texts.
inline constexpr const char* RSInvalidCharPos = "Invalid ACharPos";
// Takes one integer; a text argument here would make FormatEnglish raise EConvertError instead of
// giving the message.
inline constexpr const char* RSInvalidCodePage = "Invalid codepage (%d)";
inline constexpr const char* RSConnClosedGracefully = "Connection Closed Gracefully.";
inline constexpr const char* RSPackageSizeTooBig = "Package Size Too Big.";
inline constexpr const char* RSNotAllBytesSent = "Not all bytes sent.";
inline constexpr const char* RSCouldNotBindSocket = "Could not bind socket.";
// Takes the two ports as integers, lower one first: 8000 and 8010 give "Can not bind in port range
// (8000 - 8010)".
inline constexpr const char* RSCanNotBindPortInRange = "Can not bind in port range (%d - %d)";
inline constexpr const char* RSInvalidPortRange = "Invalid Port Range (%d - %d)";
inline constexpr const char* RSCannotSetIPVersionWhenConnected = "Cannot change IPVersion when connected";
inline constexpr const char* RSInvalidIPv6Address = "%s is not a valid IPv6 address";
inline constexpr const char* RSFailedTimeZoneInfo = "Failed attempting to retrieve time zone information.";
inline constexpr const char* RSWinsockLoadError = "Error on loading Winsock2 library (%s)";
inline constexpr const char* RSWinsockCallError = "Error on call to Winsock2 library function %s";
inline constexpr const char* RSInvalidServiceName = "%s is not a valid service.";
inline constexpr const char* RSStackAlreadyCreated = "Stack already created.";
inline constexpr const char* RSStackClassUndefined = "Stack Class is undefined.";
inline constexpr const char* RSStackLockMissingInc = "GStackCriticalSection is nil in TNetStack.IncUsage";
inline constexpr const char* RSStackLockMissingDec = "GStackCriticalSection is nil in TNetStack.DecUsage";
inline constexpr const char* RSSetSizeExceeded = "Set Size Exceeded.";
inline constexpr const char* RSIPVersionUnsupported = "The requested IPVersion / Address family is not supported.";
// Takes the integer code first and the text second, the order of the two directives; the carriage
// return and line feed put the text on a line of its own.
inline constexpr const char* RSSocketError = "Socket Error # %d\r\n%s";

// A handler for this class also catches the classes derived from it, so handlers for narrower
// classes must stand before it.
class ENetException : public Exception {
public:
  // Leaves the message to a later SetMessage, which ENetWinsockStubError needs because its text is
  // put together in the constructor body.
  ENetException() = default;
  explicit ENetException(std::string message) : Exception(std::move(message)) {}
};

// Failures that callers pass over without an error report.
class ENetSilentException : public ENetException {
public:
  using ENetException::ENetException;
};

class ENetConnClosedGracefully : public ENetSilentException {
public:
  using ENetSilentException::ENetSilentException;
  // A using-declaration does not bring in the base's default constructor, and the implicit one
  // would leave this text out.
  ENetConnClosedGracefully() : ENetSilentException(RSConnClosedGracefully) {}
};

// Lets one handler catch failed binds, bad port ranges, oversized packages, partial sends and a
// late IP version change. ENetSocketError sits on another branch and is not caught by it.
class ENetSocketHandleError : public ENetException {
public:
  using ENetException::ENetException;
};

class ENetPackageSizeTooBig : public ENetSocketHandleError {
public:
  using ENetSocketHandleError::ENetSocketHandleError;
  ENetPackageSizeTooBig() : ENetSocketHandleError(RSPackageSizeTooBig) {}
};

class ENetNotAllBytesSent : public ENetSocketHandleError {
public:
  using ENetSocketHandleError::ENetSocketHandleError;
  ENetNotAllBytesSent() : ENetSocketHandleError(RSNotAllBytesSent) {}
};

class ENetCouldNotBindSocket : public ENetSocketHandleError {
public:
  using ENetSocketHandleError::ENetSocketHandleError;
  ENetCouldNotBindSocket() : ENetSocketHandleError(RSCouldNotBindSocket) {}
};

class ENetCanNotBindPortInRange : public ENetSocketHandleError {
public:
  using ENetSocketHandleError::ENetSocketHandleError;
  ENetCanNotBindPortInRange(int minPort, int maxPort)
      : ENetSocketHandleError(FormatEnglish(RSCanNotBindPortInRange, {minPort, maxPort})) {}
};

class ENetInvalidPortRange : public ENetSocketHandleError {
public:
  using ENetSocketHandleError::ENetSocketHandleError;
  ENetInvalidPortRange(int minPort, int maxPort)
      : ENetSocketHandleError(FormatEnglish(RSInvalidPortRange, {minPort, maxPort})) {}
};

class ENetCannotSetIPVersionWhenConnected : public ENetSocketHandleError {
public:
  using ENetSocketHandleError::ENetSocketHandleError;
  ENetCannotSetIPVersionWhenConnected() : ENetSocketHandleError(RSCannotSetIPVersionWhenConnected) {}
};

// Derives straight from ENetException, so a handler for socket handle errors does not catch it.
// IPv6TextToWords raises it with the rejected text in the message.
class ENetInvalidIPv6Address : public ENetException {
public:
  using ENetException::ENetException;
};

class ENetFailedToRetreiveTimeZoneInfo : public ENetException {
public:
  using ENetException::ENetException;
  ENetFailedToRetreiveTimeZoneInfo() : ENetException(RSFailedTimeZoneInfo) {}
};

// A socket library or one of its functions could not be bound. Title is the filled template;
// with a non-zero code the message goes on with ": " and the system's text for the code.
class ENetWinsockStubError : public ENetException {
public:
  // The arguments are used up inside the constructor and the object keeps strings of its own, so
  // the texts behind them need not outlive the call. With the default empty list the template must
  // hold no directive that takes an argument, or FormatEnglish raises EConvertError before this
  // object exists.
  ENetWinsockStubError(std::uint32_t code, std::string_view titleTemplate,
                       std::initializer_list<TNetFormatArg> args = {});

  std::uint32_t LastErrorCode() const { return lastErrorCode_; }
  // Empty when the code was zero, since the system is not asked then.
  const std::string& SystemErrorText() const { return systemErrorText_; }
  const std::string& Title() const { return title_; }

private:
  std::uint32_t lastErrorCode_ = 0;
  std::string systemErrorText_;
  std::string title_;
};

class ENetInvalidServiceName : public ENetException {
public:
  using ENetException::ENetException;
};

// Handling this class covers a failed initialization, an exceeded set size and an unsupported IP
// version together.
class ENetStackError : public ENetException {
public:
  using ENetException::ENetException;
};

class ENetStackInitializationFailed : public ENetStackError {
public:
  using ENetStackError::ENetStackError;
};

class ENetStackSetSizeExceeded : public ENetStackError {
public:
  using ENetStackError::ENetStackError;
  ENetStackSetSizeExceeded() : ENetStackError(RSSetSizeExceeded) {}
};

class ENetIPVersionUnsupported : public ENetStackError {
public:
  using ENetStackError::ENetStackError;
  ENetIPVersionUnsupported() : ENetStackError(RSIPVersionUnsupported) {}
};

// A socket call failed; SocketErrorCode is the Winsock number.
class ENetSocketError : public ENetException {
public:
  using ENetException::ENetException;
  // The number is stored as given and not written into the message; constructors inherited from
  // the base leave it 0.
  ENetSocketError(int code, std::string message) : ENetException(std::move(message)), socketErrorCode_(code) {}

  int SocketErrorCode() const { return socketErrorCode_; }
  // Changes the number alone; a message built earlier from another code stays as it was.
  void SetSocketErrorCode(int code) { socketErrorCode_ = code; }

private:
  int socketErrorCode_ = 0;
};

// Socket error 10038: the handle is not a socket.
class ENetNotASocket : public ENetSocketError {
public:
  using ENetSocketError::ENetSocketError;
};
