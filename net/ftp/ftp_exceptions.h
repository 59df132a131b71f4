// Exceptions of the FTP server, its data-channel listener and its TLS hooks, with the texts
// their raisers use.
#pragma once

#include "net/core/exceptions.h"

// Gives raisers ready-made messages: a default constructor passes one of the text constants to its
// base, while the inherited constructors let a raiser supply a text of its own. The bound-port and
// missing-listing errors derive from ENetFTPServerException, so one handler for that type catches
// them together. The accept, socket and TLS errors derive straight from ENetException and pass
// such a handler by.
inline constexpr const char* RSAcceptTimeout = "Accept timed out.";
inline constexpr const char* RSCannotUseNonSocketIOHandler = "Cannot use a non-socket IOHandler";
inline constexpr const char* RSTLSClientCanNotSetWhileActive = "This value can not be set while the client is connected.";
inline constexpr const char* RSTLSServerSSLIOHandlerRequired = "SSL IOHandler is required for this setting";
inline constexpr const char* RSFTPBoundPortMaxGreater = "PASVBoundPortMax must be greater than PASVBoundPortMax.";
inline constexpr const char* RSFTPBoundPortMinLess = "PASVBoundPortMin must be less than PASVBoundPortMax.";
inline constexpr const char* RSFTPNoOnListDirectory = "No OnListDirectory event found!";

// A 421 reply read by a client.
class ENetFTPServiceNotAvailable : public ENetReplyRFCError {
public:
  using ENetReplyRFCError::ENetReplyRFCError;
};

class ENetAcceptTimeout : public ENetException {
public:
  using ENetException::ENetException;
  // A using-declaration does not bring in the base's default constructor, so this one is written
  // out to allow a raise without arguments.
  ENetAcceptTimeout() : ENetException(RSAcceptTimeout) {}
};

class ENetCannotUseNonSocketIOHandler : public ENetException {
public:
  using ENetException::ENetException;
  ENetCannotUseNonSocketIOHandler() : ENetException(RSCannotUseNonSocketIOHandler) {}
};

class ENetTLSClientCanNotSetWhileActive : public ENetException {
public:
  using ENetException::ENetException;
  ENetTLSClientCanNotSetWhileActive() : ENetException(RSTLSClientCanNotSetWhileActive) {}
};

class ENetTLSServerSSLIOHandlerRequired : public ENetException {
public:
  using ENetException::ENetException;
  ENetTLSServerSSLIOHandlerRequired() : ENetException(RSTLSServerSSLIOHandlerRequired) {}
};

class ENetFTPServerException : public ENetException {
public:
  using ENetException::ENetException;
};

class ENetFTPBoundPortMaxGreater : public ENetFTPServerException {
public:
  using ENetFTPServerException::ENetFTPServerException;
  ENetFTPBoundPortMaxGreater() : ENetFTPServerException(RSFTPBoundPortMaxGreater) {}
};

class ENetFTPBoundPortMinLess : public ENetFTPServerException {
public:
  using ENetFTPServerException::ENetFTPServerException;
  ENetFTPBoundPortMinLess() : ENetFTPServerException(RSFTPBoundPortMinLess) {}
};

// FillListing raises this when neither a linked file system nor OnListDirectory can fill a
// listing, unless the custom format handles the command by itself.
class ENetFTPServerNoOnListDirectory : public ENetFTPServerException {
public:
  using ENetFTPServerException::ENetFTPServerException;
  ENetFTPServerNoOnListDirectory() : ENetFTPServerException(RSFTPNoOnListDirectory) {}
};
