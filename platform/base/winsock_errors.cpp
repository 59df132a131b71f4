/*
 * Translates Linux errno values into Winsock error numbers and gives an English text for either
 * kind. Both functions search the same table from the top and take the first match, so the order
 * of rows matters where a number occurs twice. An errno without a row passes through unchanged,
 * and SystemErrorMessage can then still describe it through the C library.
 */
#include "platform/base/winsock_errors.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>

namespace {

// One row links a Winsock number to an errno and a text. Several errnos may share a Winsock
// number, as EACCES and EPERM do; such rows carry the same text, so it makes no difference which
// one a search by Winsock number finds.
struct ErrorEntry {
  int winsock;
  int err;  // 0 when Linux has no errno of that meaning
  const char* text;
};

// The one mapping table: Winsock number, errno, English system text.
const ErrorEntry kErrors[] = {
    {WSA_NOT_ENOUGH_MEMORY, ENOMEM, "Not enough memory is available"},
    {WSAEINTR, EINTR, "A blocking call was interrupted"},
    {WSAEBADF, EBADF, "The file handle is not valid"},
    {WSAEACCES, EACCES, "Access to the socket was denied"},
    {WSAEACCES, EPERM, "Access to the socket was denied"},
    {WSAEFAULT, EFAULT, "An address given to a socket call is not valid"},
    {WSAEINVAL, EINVAL, "An invalid argument was given"},
    {WSAEMFILE, EMFILE, "Too many open sockets"},
    {WSAEMFILE, ENFILE, "Too many open sockets"},
    {WSAEWOULDBLOCK, EWOULDBLOCK, "The operation on a non-blocking socket could not be completed at once"},
    {WSAEINPROGRESS, EINPROGRESS, "A blocking operation is in progress"},
    {WSAEALREADY, EALREADY, "An operation is already in progress on the socket"},
    {WSAENOTSOCK, ENOTSOCK, "The handle is not a socket"},
    {WSAEDESTADDRREQ, EDESTADDRREQ, "A destination address is required"},
    {WSAEMSGSIZE, EMSGSIZE, "The message is larger than the buffer or the protocol allows"},
    {WSAEPROTOTYPE, EPROTOTYPE, "The protocol does not fit the socket type"},
    {WSAENOPROTOOPT, ENOPROTOOPT, "Unknown, invalid or unsupported socket option or level"},
    {WSAEPROTONOSUPPORT, EPROTONOSUPPORT, "The protocol is not supported"},
    {WSAESOCKTNOSUPPORT, ESOCKTNOSUPPORT, "The socket type is not supported in this address family"},
    {WSAEOPNOTSUPP, EOPNOTSUPP, "The operation is not supported for this kind of socket"},
    {WSAEPFNOSUPPORT, EPFNOSUPPORT, "The protocol family is not supported"},
    {WSAEAFNOSUPPORT, EAFNOSUPPORT, "The address family is not supported by the protocol"},
    {WSAEADDRINUSE, EADDRINUSE, "The socket address (protocol, address and port) is already in use"},
    {WSAEADDRNOTAVAIL, EADDRNOTAVAIL, "The requested address is not valid in its context"},
    {WSAENETDOWN, ENETDOWN, "The network is down"},
    {WSAENETUNREACH, ENETUNREACH, "The network cannot be reached"},
    {WSAENETRESET, ENETRESET, "The connection was broken by keep-alive activity"},
    {WSAECONNABORTED, ECONNABORTED, "The connection was aborted by the software of the host"},
    {WSAECONNRESET, ECONNRESET, "The connection was reset by the remote host"},
    {WSAENOBUFS, ENOBUFS, "No buffer space is available or a queue is full"},
    {WSAEISCONN, EISCONN, "The socket is already connected"},
    {WSAENOTCONN, ENOTCONN, "The socket is not connected"},
    {WSAESHUTDOWN, EPIPE, "The socket has already been shut down in that direction"},
    {WSAESHUTDOWN, ESHUTDOWN, "The socket has already been shut down in that direction"},
    {WSAETOOMANYREFS, ETOOMANYREFS, "Too many references to a kernel object"},
    {WSAETIMEDOUT, ETIMEDOUT, "The connection attempt timed out: the peer did not answer"},
    {WSAECONNREFUSED, ECONNREFUSED, "The connection was refused by the target machine"},
    {WSAELOOP, ELOOP, "The name cannot be translated"},
    {WSAENAMETOOLONG, ENAMETOOLONG, "The name or name component is too long"},
    {WSAEHOSTDOWN, EHOSTDOWN, "The destination host is down"},
    {WSAEHOSTUNREACH, EHOSTUNREACH, "No route to the host"},
    {WSAENOTEMPTY, ENOTEMPTY, "The directory is not empty"},
    {WSAEUSERS, EUSERS, "Quota of users exceeded"},
    {WSAEDQUOT, EDQUOT, "Disk quota exceeded"},
    {WSAESTALE, ESTALE, "The file handle is no longer available"},
    {WSAEREMOTE, EREMOTE, "The item is not available locally"},
    {WSASYSNOTREADY, 0, "The network subsystem is not ready"},
    {WSAVERNOTSUPPORTED, 0, "The requested Windows Sockets version is not supported"},
    {WSANOTINITIALISED, 0, "Either the application has not called WSAStartup, or WSAStartup failed"},
    {WSAEDISCON, 0, "The remote party has begun a graceful shutdown"},
    {WSATYPE_NOT_FOUND, 0, "The class type was not found"},
    {WSAHOST_NOT_FOUND, 0, "No such host is known"},
    {WSATRY_AGAIN, 0, "A temporary failure of name resolution; try again later"},
    {WSANO_RECOVERY, 0, "A non-recoverable error occurred during a database lookup"},
    {WSANO_DATA, 0, "The requested name is valid, but no data of the requested type was found"},
};

}  // namespace

int WinsockErrorOfErrno(int err) {
  // Must come before the search: rows without an errno hold 0, and success would otherwise match
  // the first of them and be reported as an error.
  if (err == 0) return 0;
  // POSIX lets EAGAIN and EWOULDBLOCK differ, and the table lists only the second, so both are
  // tested here.
  if (err == EAGAIN || err == EWOULDBLOCK) return WSAEWOULDBLOCK;
  for (const auto& e : kErrors)
    if (e.err == err) return e.winsock;
  // The caller gets the errno itself back, so a result is not necessarily a Winsock number.
  return err;
}

// Accepts Winsock numbers as well as the plain errnos that WinsockErrorOfErrno passes through. The
// table goes first, so a number that could be read both ways gets its Winsock text.
std::string SystemErrorMessage(int code) {
  for (const auto& e : kErrors)
    if (e.winsock == code) return e.text;
  // Zero, negative and large numbers that are not in the table skip the C library and get the
  // generic text at the end.
  if (code > 0 && code < 4096) {
    // The C locale's texts are English, whatever locale the process uses.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // The locale object is created on the first call that gets here and kept for the life of the
    // process. If creating it failed, the generic text is used instead. The returned string copies
    // the text, so it does not depend on the library's buffer.
    if (c) return strerror_l(code, c);
  }
  return "Unknown error " + std::to_string(code);
}
