// Basic and Digest login of the HTTP client: the challenge of a 401 (server) or 407 (proxy)
// answer is read into a credential record, and the next request carries one authorization
// line built from it.
#pragma once

#include <string>
#include <string_view>

struct TVsMHeaderInfo {
  std::string UserName;
  std::string Password;
  std::string Realm;      // unquoted
  std::string Algorithm;  // as the challenge sent it
  std::string Qop;        // unquoted; may be a list such as auth,auth-int
  std::string Nonce;      // unquoted
  std::string Opaque;     // unquoted; echoed back when the challenge has one
  std::string CNonce;     // client nonce of the last Digest line
  int NonceCount = 0;     // Digest lines built so far
  unsigned char Scheme = 0;  // 0 none, 1 Basic, 2 Digest
  int TryCount = 0;          // automatic retries after 401/407
};

inline constexpr unsigned char vsAuthNone = 0;
inline constexpr unsigned char vsAuthBasic = 1;
inline constexpr unsigned char vsAuthDigest = 2;

// The challenge text of the first challenge of that header (case-blind) and scheme, from the
// scheme name to the end of the header; empty when there is none.
std::string FindChallenge(std::string_view ResponseHeader, std::string_view HeaderName,
                          std::string_view Scheme);

// Reads scheme and realm of the first challenge (server Digest, server Basic, proxy Digest,
// proxy Basic) into its record and returns the realm; empty without a challenge.
std::string ParseChallenge(std::string_view ResponseHeader, TVsMHeaderInfo& Server,
                           TVsMHeaderInfo& Proxy);

// The authorization line (without CR LF) answering the challenge of the last response header,
// or empty when that header holds none. A Digest line counts the nonce and makes a new cnonce.
std::string BuildAuthorization(std::string_view ResponseHeader, std::string_view Verb,
                               std::string_view Path, std::string_view ClientNonce,
                               TVsMHeaderInfo& Server, TVsMHeaderInfo& Proxy);

// A client nonce that changes with every call: MD5 of the local address, the time and the
// handle's own nonce.
std::string MakeCNonce(std::string_view ClientNonce);

// The Digest "response" value (exposed so that a test server can check a login).
std::string DigestResponse(std::string_view UserName, std::string_view Realm,
                           std::string_view Password, std::string_view Algorithm,
                           std::string_view Nonce, std::string_view Nc, std::string_view CNonce,
                           std::string_view Qop, std::string_view Verb, std::string_view Uri);
