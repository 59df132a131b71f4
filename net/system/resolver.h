// Name resolution of the socket stack: the protocol-independent routines getaddrinfo,
// getnameinfo and freeaddrinfo, taken from the socket library when it has them and otherwise
// replaced by an IPv4-only resolver of our own on the classic gethostbyname family; and the
// conversion of international host names to their ASCII form (libidn2).
#pragma once

#include "platform/os/sockets/bsd_sockets.h"

#include <string>

// The resolver entry points; nullptr until LoadNameResolution.
namespace Resolver {
WsFn::getaddrinfo GetAddrInfo();
WsFn::getnameinfo GetNameInfo();
WsFn::freeaddrinfo FreeAddrInfo();
WsFn::inet_pton InetPton();  // optional: nullptr when the library lacks it
WsFn::inet_ntop InetNtop();  // optional
}  // namespace Resolver

// Loads the socket library when needed (StartWinsock) and binds the three resolver routines,
// or, when the library lacks them, the fallback routines below.
void LoadNameResolution();
// Clears the resolver entry points; a second call does nothing more.
void ReleaseNameResolution();
bool FallbackResolverInUse();

// The Winsock code of a resolver result: the portable numbers 1 to 10 are mapped, 11 raises
// the operating-system error of the last error code, anything else passes unchanged.
int MapResolverError(int resolverResult);

// The fallback routines (IPv4 only); they return 0 or a Winsock code.
int FallbackGetAddrInfo(const char* node, const char* service, const TWsAddrInfo* hints, TWsAddrInfo** result);
int FallbackGetNameInfo(const void* addr, int addrLen, char* host, std::uint32_t hostLen, char* serv,
                        std::uint32_t servLen, int flags);
void FallbackFreeAddrInfo(TWsAddrInfo* info);

// International domain names.
void LoadIDNLibraries();
void ReleaseIDNLibraries();
// Whether host names are converted to their ASCII form before resolution.
bool UseIDN();
// The ASCII-compatible form of the host name (labels with other characters become "xn--"
// labels); empty when no IDN support is loaded. A name that is no valid international name
// raises EOSError.
std::string HostNameToASCII(const std::u16string& hostName);
