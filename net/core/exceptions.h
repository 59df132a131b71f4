// Exception classes of the connection, server and reply layers of the internet library.
// All derive from ENetException; the texts are the ones the raisers use.
#pragma once

#include "net/system/exceptions.h"

#define QV_NET_EXCEPTION(Name, Parent)   \
  class Name : public Parent {           \
  public:                                \
    using Parent::Parent;                \
  }

// I/O handler and reading
QV_NET_EXCEPTION(ENetReadTimeout, ENetException);                    // "Read timed out."
QV_NET_EXCEPTION(ENetReadLnMaxLineLengthExceeded, ENetException);    // "Max line length exceeded."
QV_NET_EXCEPTION(ENetReadLnWaitMaxAttemptsExceeded, ENetException);  // "Max line read attempts exceeded."
QV_NET_EXCEPTION(ENetNotConnected, ENetException);                   // "Not Connected"
QV_NET_EXCEPTION(ENetClosedSocket, ENetException);                   // "Disconnected."
QV_NET_EXCEPTION(ENetMaxCaptureLineExceeded, ENetException);
QV_NET_EXCEPTION(ENetInterceptCircularLink, ENetException);
QV_NET_EXCEPTION(ENetTCPConnectionError, ENetException);
QV_NET_EXCEPTION(ENetNoDataToRead, ENetTCPConnectionError);          // "No data to read."
QV_NET_EXCEPTION(ENetFileNotFound, ENetTCPConnectionError);          // "File "%s" not found"
QV_NET_EXCEPTION(ENetObjectTypeNotSupported, ENetTCPConnectionError);
QV_NET_EXCEPTION(ENetIOHandler, ENetException);
QV_NET_EXCEPTION(ENetIOHandlerRequiresLargeStream, ENetIOHandler);
QV_NET_EXCEPTION(ENetIOHandlerStreamDataTooLarge, ENetIOHandler);

// Byte buffer
QV_NET_EXCEPTION(ENetTooMuchDataInBuffer, ENetException);    // "Too much data in buffer."
QV_NET_EXCEPTION(ENetNotEnoughDataInBuffer, ENetException);  // "Not enough data in buffer. (%d/%d)"

// Connections and clients
QV_NET_EXCEPTION(ENetAlreadyConnected, ENetException);  // "Already connected."
QV_NET_EXCEPTION(ENetHostRequired, ENetException);      // "A Host is required"
QV_NET_EXCEPTION(ENetPortRequired, ENetException);      // "A Port is required"
QV_NET_EXCEPTION(ENetConnectTimeout, ENetException);    // "Connect timed out."
QV_NET_EXCEPTION(ENetConnectException, ENetException);

// Servers, threads and schedulers
QV_NET_EXCEPTION(ENetTCPServerError, ENetException);
QV_NET_EXCEPTION(ENetTCPNoOnExecute, ENetTCPServerError);  // "You must have an OnExecute event."
QV_NET_EXCEPTION(ENetSchedulerMaxThreadsExceeded, ENetException);
QV_NET_EXCEPTION(ENetThreadTerminateAndWaitFor, ENetException);
// Stopping a server gave up waiting for connection threads that did not end.
QV_NET_EXCEPTION(ENetTerminateThreadTimeout, ENetException);

// Replies
QV_NET_EXCEPTION(ENetReplyError, ENetException);

class ENetReplyRFCError : public ENetReplyError {
public:
  using ENetReplyError::ENetReplyError;
  ENetReplyRFCError(int code, const std::string& message) : ENetReplyError(message), lastErrorCode_(code) {}
  int LastErrorCode() const { return lastErrorCode_; }
  void SetLastErrorCode(int code) { lastErrorCode_ = code; }

private:
  int lastErrorCode_ = 0;
};

#undef QV_NET_EXCEPTION
