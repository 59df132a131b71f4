/*
 * Checks the fallback name resolver by its plain C-style calls, then the loading of the library's
 * resolver routines, the mapping of error codes and the conversion of international host names.
 * The fixture starts Winsock before each fallback test. A helper copies the returned chain into
 * plain entries and frees it, so the tests compare values and own no resolver memory. The last
 * tests work on process-wide state, which has to be loaded before use and is released afterwards.
 */
#include "net/system/resolver.h"
#include "net/system/stack.h"
#include "net/system/winsock2.h"
#include "platform/base/errors.h"
#include "platform/base/winsock_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Copies of one list node's values, which stay valid after the list itself has been freed.
struct Entry {
  int family, socktype, flags;
  std::string address;
  int port;
  std::string canonical;
};

// Runs the fallback resolver and lists its result; the code goes to *code.
std::vector<Entry> Fallback(const char* node, const char* service, const TWsAddrInfo* hints, int* code) {
  // A non-null start value that is never dereferenced. On failure the helper expects null, which
  // then proves that the resolver reset the pointer itself.
  TWsAddrInfo* result = reinterpret_cast<TWsAddrInfo*>(1);
  *code = FallbackGetAddrInfo(node, service, hints, &result);
  std::vector<Entry> out;
  if (*code != 0) {
    EXPECT_EQ(result, nullptr);
    return out;
  }
  for (TWsAddrInfo* e = result; e; e = e->ai_next) {
    // The address is read byte by byte: the port lies in bytes 2 and 3, the IPv4 address in bytes
    // 4 to 7.
    const auto* sa = static_cast<const std::uint8_t*>(e->ai_addr);
    Entry x;
    x.family = e->ai_family;
    x.socktype = e->ai_socktype;
    x.flags = e->ai_flags;
    x.address = std::to_string(sa[4]) + "." + std::to_string(sa[5]) + "." + std::to_string(sa[6]) + "." +
                std::to_string(sa[7]);
    // The port is in network order, high byte first: bytes 0 and 80 give (0 << 8) | 80 = 80.
    x.port = (sa[2] << 8) | sa[3];
    x.canonical = e->ai_canonname ? e->ai_canonname : "";
    EXPECT_EQ(e->ai_addrlen, 16u);
    out.push_back(x);
  }
  FallbackFreeAddrInfo(result);
  return out;
}

TWsAddrInfo Hints(int family, int socktype, int flags = 0) {
  // Zeroing matters because the resolver refuses hints whose canonical name is set, as the "hints
  // with a name" case shows.
  TWsAddrInfo h{};
  h.ai_family = family;
  h.ai_socktype = socktype;
  h.ai_flags = flags;
  return h;
}

class FallbackResolver : public ::testing::Test {
protected:
  void SetUp() override { StartWinsock(); }
};

}  // namespace

TEST_F(FallbackResolver, LiteralsAndWildcards) {
  int code;
  TWsAddrInfo stream = Hints(WS_AF_INET, WS_SOCK_STREAM);
  auto r = Fallback("127.0.0.1", nullptr, &stream, &code);
  ASSERT_EQ(code, 0);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].address, "127.0.0.1");
  // The hints did not ask for this flag; the resolver sets it in the result to mark a literal
  // address.
  EXPECT_EQ(r[0].flags & WS_AI_NUMERICHOST, WS_AI_NUMERICHOST);
  EXPECT_EQ(r[0].family, WS_AF_INET);

  // Without a node the passive flag picks the address: the wildcard when it is set, loopback when
  // it is not.
  TWsAddrInfo passive = Hints(0, WS_SOCK_STREAM, WS_AI_PASSIVE);
  r = Fallback(nullptr, "80", &passive, &code);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].address, "0.0.0.0");
  EXPECT_EQ(r[0].port, 80);
  TWsAddrInfo active = Hints(0, WS_SOCK_STREAM);
  r = Fallback(nullptr, "80", &active, &code);
  EXPECT_EQ(r[0].address, "127.0.0.1");

  // A number without a socket type: a stream entry followed by a datagram copy.
  r = Fallback("10.0.0.1", "21", nullptr, &code);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].socktype, WS_SOCK_STREAM);
  EXPECT_EQ(r[1].socktype, WS_SOCK_DGRAM);
  EXPECT_EQ(r[0].port, 21);
  EXPECT_EQ(r[1].port, 21);

  TWsAddrInfo canon = Hints(0, 0, WS_AI_CANONNAME);
  r = Fallback("10.1.2.3", nullptr, &canon, &code);
  EXPECT_EQ(r[0].canonical, "10.1.2.3");
}

TEST_F(FallbackResolver, NamesServicesAndErrors) {
  int code;
  // One call covers a host name, a service name that becomes port 21, and the canonical name.
  TWsAddrInfo stream = Hints(WS_AF_INET, WS_SOCK_STREAM, WS_AI_CANONNAME);
  auto r = Fallback("localhost", "ftp", &stream, &code);
  ASSERT_EQ(code, 0);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0].address, "127.0.0.1");
  EXPECT_EQ(r[0].port, 21);
  EXPECT_EQ(r[0].canonical, "localhost");

  TWsAddrInfo v6 = Hints(WS_AF_INET6, 0);
  TWsAddrInfo badType = Hints(0, 7);
  TWsAddrInfo numeric = Hints(0, WS_SOCK_STREAM, WS_AI_NUMERICHOST);
  TWsAddrInfo dirty = Hints(0, 0);
  char name[] = "x";
  dirty.ai_canonname = name;
  TWsAddrInfo canonNoNode = Hints(0, 0, WS_AI_CANONNAME);
  TWsAddrInfo stream2 = Hints(0, WS_SOCK_STREAM);
  struct Case {
    const char* name;
    const char* node;
    const char* service;
    const TWsAddrInfo* hints;
    int code;
  };
  // The expected values are Winsock codes. The same unknown service gives 10109 when the hints
  // name a socket type, but 11001 when there are no hints.
  const Case cases[] = {
      {"nothing asked", nullptr, nullptr, nullptr, 11001},
      {"family 23", "127.0.0.1", nullptr, &v6, 10047},
      {"socket type 7", "127.0.0.1", nullptr, &badType, 10044},
      {"numeric host only", "localhost", nullptr, &numeric, 11001},
      {"hints with a name", "127.0.0.1", nullptr, &dirty, 11003},
      {"canonical name without node", nullptr, "21", &canonNoNode, 10022},
      {"unknown service with a type", "127.0.0.1", "no-such-service", &stream2, 10109},
      {"unknown service", "127.0.0.1", "no-such-service", nullptr, 11001},
      {"IPv6 literal is a name", "::1", nullptr, nullptr, 11001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fallback(c.node, c.service, c.hints, &code);
    EXPECT_EQ(code, c.code);
  }
}

TEST_F(FallbackResolver, NameInfo) {
  std::uint8_t sa[16] = {};
  sa[0] = WS_AF_INET;
  sa[2] = 0;
  sa[3] = 21;
  sa[4] = 127;
  sa[7] = 1;
  char host[64], serv[32];
  EXPECT_EQ(FallbackGetNameInfo(sa, 16, host, sizeof host, serv, sizeof serv, WS_NI_NUMERICHOST | WS_NI_NUMERICSERV), 0);
  EXPECT_STREQ(host, "127.0.0.1");
  EXPECT_STREQ(serv, "21");
  // A null buffer of size 0 leaves that half out. With no flags the port is turned into a service
  // name.
  EXPECT_EQ(FallbackGetNameInfo(sa, 16, nullptr, 0, serv, sizeof serv, 0), 0);
  EXPECT_STREQ(serv, "ftp");
  EXPECT_EQ(FallbackGetNameInfo(sa, 16, host, sizeof host, nullptr, 0, 0), 0);
  EXPECT_STREQ(host, "localhost");
  EXPECT_EQ(FallbackGetNameInfo(sa, 16, host, 4, nullptr, 0, WS_NI_NUMERICHOST), 11003);  // does not fit
  // A length of 8 is too short for a 16-byte IPv4 address.
  EXPECT_EQ(FallbackGetNameInfo(sa, 8, host, sizeof host, nullptr, 0, 0), 11003);
  EXPECT_EQ(FallbackGetNameInfo(sa, 16, nullptr, 0, nullptr, 0, 0), 11001);
  // Asking for a numeric host while requiring a name is a contradiction, so the arguments are
  // refused.
  EXPECT_EQ(FallbackGetNameInfo(sa, 16, host, sizeof host, nullptr, 0, WS_NI_NUMERICHOST | WS_NI_NAMEREQD), 10022);
  sa[0] = 23;
  EXPECT_EQ(FallbackGetNameInfo(sa, 16, host, sizeof host, nullptr, 0, 0), 10047);
}

TEST(NameResolution, LoadsTheLibraryRoutines) {
  LoadNameResolution();
  EXPECT_FALSE(FallbackResolverInUse());
  ASSERT_NE(Resolver::GetAddrInfo(), nullptr);
  TWsAddrInfo hints{};
  hints.ai_family = WS_AF_INET6;
  hints.ai_flags = WS_AI_NUMERICHOST;
  TWsAddrInfo* result = nullptr;
  ASSERT_EQ(Resolver::GetAddrInfo()("::1", "21", &hints, &result), 0);
  EXPECT_EQ(result->ai_family, WS_AF_INET6);
  // Copying the two family bytes out avoids reading the untyped address through a pointer of
  // another type.
  std::uint16_t family;
  std::memcpy(&family, result->ai_addr, 2);
  EXPECT_EQ(family, WS_AF_INET6);
  // The list goes back while the routines are still loaded, since releasing them clears the
  // pointers.
  Resolver::FreeAddrInfo()(result);
  ReleaseNameResolution();
  EXPECT_EQ(Resolver::GetAddrInfo(), nullptr);
  // A second release must pass quietly.
  ReleaseNameResolution();
}

TEST(NameResolution, MapsResolverCodes) {
  struct Case {
    int in, out;
  };
  // Codes 1 to 10 are translated, with 1 meaning success, and Winsock codes such as 10061 pass
  // through unchanged. The code 11 below belongs to neither group and raises.
  const Case cases[] = {{1, 0},     {2, 11002}, {3, 10022}, {4, 11003}, {5, 10047}, {6, 8},
                        {7, 11004}, {8, 11001}, {9, 10109}, {10, 10044}, {11001, 11001}, {10061, 10061}};
  for (const auto& c : cases) EXPECT_EQ(MapResolverError(c.in), c.out) << c.in;
  EXPECT_THROW(MapResolverError(11), EOSError);
}

TEST(NameResolution, InternationalNames) {
  LoadIDNLibraries();
  EXPECT_TRUE(UseIDN());
  EXPECT_EQ(HostNameToASCII(u"b\u00FCcher.example"), "xn--bcher-kva.example");
  EXPECT_EQ(HostNameToASCII(u"plain.example"), "plain.example");
  EXPECT_THROW(HostNameToASCII(u"\u2028x.example"), EOSError);  // a disallowed character
  ReleaseIDNLibraries();
  // After the release the conversion returns an empty text instead of raising.
  EXPECT_EQ(HostNameToASCII(u"b\u00FCcher.example"), "");
  // Leaves the process with the libraries loaded for whatever runs next.
  LoadIDNLibraries();
}
