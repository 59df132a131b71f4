/*
 * Answers Basic and Digest challenges found in a raw response header with one authorization line.
 * ParseChallenge notes just the scheme and realm in a credential record, while BuildAuthorization
 * searches the header again and, for Digest, refreshes the challenge fields before DigestLine
 * hashes them. So the header that held the challenge must still be at hand when the line is built,
 * and the record must already hold user name and password, which nothing here fills in. Each
 * Digest line also changes the record's nonce count and client nonce.
 */
#include "media/http/vs_auth.h"

#include <atomic>
#include <chrono>
#include <cstdio>

#include "media/core/vs_addresses.h"
#include "platform/base/md5.h"
#include "media/http/vs_url.h"
#include "platform/base/sysutils.h"

namespace {

bool SameBlind(std::string_view A, std::string_view B) { return AnsiSameText(A, B); }

// "auth" when the offered list holds it, else the first entry ("auth-int" is answered as auth
// without a body hash); empty without a qop.
std::string ChooseQop(std::string_view Offered) {
  std::string first;
  std::size_t start = 0;
  // The <= gives an empty list or an empty tail one last pass, which yields an empty item and ends
  // the loop. For "auth-int,auth" the first comma is at 8, the next item starts at 9 and matches,
  // so the result is "auth".
  while (start <= Offered.size()) {
    auto end = Offered.find(',', start);
    if (end == std::string_view::npos) end = Offered.size();
    std::string item = Trim(Offered.substr(start, end - start));
    if (SameBlind(item, "auth")) return "auth";
    if (first.empty()) first = item;
    start = end + 1;
  }
  return first.empty() ? std::string() : std::string("auth");
}

std::string Realm(std::string_view Challenge, unsigned char Scheme) {
  return Unquote(Scheme == vsAuthDigest ? GetListValue(Challenge, "realm")
                                        : GetHeaderValue(Challenge, "realm"));
}

void ReadDigest(std::string_view Challenge, TVsMHeaderInfo& Info) {
  Info.Scheme = vsAuthDigest;
  Info.Realm = Unquote(GetListValue(Challenge, "realm"));
  // Kept as sent, quotes included; DigestLine unquotes it before use.
  Info.Algorithm = GetListValue(Challenge, "algorithm");
  Info.Qop = Unquote(GetListValue(Challenge, "qop"));
  Info.Nonce = Unquote(GetListValue(Challenge, "nonce"));
  Info.Opaque = Unquote(GetListValue(Challenge, "opaque"));
}

std::string DigestLine(std::string_view HeaderName, std::string_view Verb, std::string_view Path,
                       std::string_view ClientNonce, TVsMHeaderInfo& Info) {
  // Stored in the record first, because the hash and the cnonce field of the line must carry the
  // same value.
  Info.CNonce = MakeCNonce(ClientNonce);
  ++Info.NonceCount;
  char nc[16];
  std::snprintf(nc, sizeof nc, "%08x", static_cast<unsigned>(Info.NonceCount));
  std::string algorithm = Unquote(Info.Algorithm);
  std::string qop = ChooseQop(Info.Qop);
  // The server repeats this hash from the fields of the line, so nc, cnonce, qop and path must go
  // into both in exactly the same spelling.
  std::string response = DigestResponse(Info.UserName, Info.Realm, Info.Password, algorithm,
                                         Info.Nonce, nc, Info.CNonce, qop, Verb, Path);
  std::string line = std::string(HeaderName) + ": Digest username=\"" + Info.UserName +
                     "\", realm=\"" + Info.Realm + "\", nonce=\"" + Info.Nonce + "\", uri=\"" +
                     std::string(Path) + "\", algorithm=" + (algorithm.empty() ? "MD5" : algorithm) +
                     ", response=\"" + response + "\"";
  if (!qop.empty()) line += ", qop=" + qop;
  line += std::string(", nc=") + nc + ", cnonce=\"" + Info.CNonce + "\"";
  if (!Info.Opaque.empty()) line += ", opaque=\"" + Info.Opaque + "\"";
  return line;
}

}  // namespace

std::string FindChallenge(std::string_view ResponseHeader, std::string_view HeaderName,
                          std::string_view Scheme) {
  std::string name = std::string(HeaderName) + ":";
  // Goes on past a line with another scheme, so a Digest challenge is found even when a Basic line
  // of the same name stands before it.
  for (auto p = FindNameAt(ResponseHeader, name); p != std::string_view::npos;
       p = FindNameAt(ResponseHeader, name, p + 1)) {
    if (p != 0 && ResponseHeader[p - 1] != '\n') continue;  // only at a line start
    std::size_t s = p + name.size();
    while (s < ResponseHeader.size() && (ResponseHeader[s] == ' ' || ResponseHeader[s] == '\t')) ++s;
    std::string_view rest = ResponseHeader.substr(s);
    // The scheme must be a whole word: after it comes a space, a line end or the end of the text,
    // so "Digest" does not match "Digests".
    if (rest.size() >= Scheme.size() && SameBlind(rest.substr(0, Scheme.size()), Scheme) &&
        (rest.size() == Scheme.size() || rest[Scheme.size()] == ' ' ||
         rest[Scheme.size()] == '\r' || rest[Scheme.size()] == '\n')) {
      return std::string(rest);
    }
  }
  return {};
}

// The first match ends the search, so at most one record is changed. An empty result can also mean
// a challenge with an empty realm.
std::string ParseChallenge(std::string_view ResponseHeader, TVsMHeaderInfo& Server,
                           TVsMHeaderInfo& Proxy) {
  struct Kind {
    const char* header;
    const char* scheme;
    unsigned char code;
    bool proxy;
  };
  // The order is the preference: Digest before Basic, server before proxy. BuildAuthorization
  // tests in the same order; keep both alike, or the record marked here is not the one answered
  // there.
  static const Kind kinds[] = {{"WWW-Authenticate", "Digest", vsAuthDigest, false},
                               {"WWW-Authenticate", "Basic", vsAuthBasic, false},
                               {"Proxy-Authenticate", "Digest", vsAuthDigest, true},
                               {"Proxy-Authenticate", "Basic", vsAuthBasic, true}};
  for (const auto& k : kinds) {
    std::string challenge = FindChallenge(ResponseHeader, k.header, k.scheme);
    if (challenge.empty()) continue;
    TVsMHeaderInfo& info = k.proxy ? Proxy : Server;
    info.Scheme = k.code;
    info.Realm = Realm(challenge, k.code);
    return info.Realm;
  }
  return {};
}

std::string BuildAuthorization(std::string_view ResponseHeader, std::string_view Verb,
                               std::string_view Path, std::string_view ClientNonce,
                               TVsMHeaderInfo& Server, TVsMHeaderInfo& Proxy) {
  if (auto c = FindChallenge(ResponseHeader, "WWW-Authenticate", "Digest"); !c.empty()) {
    ReadDigest(c, Server);
    return DigestLine("Authorization", Verb, Path, ClientNonce, Server);
  }
  if (auto c = FindChallenge(ResponseHeader, "WWW-Authenticate", "Basic"); !c.empty()) {
    Server.Scheme = vsAuthBasic;
    Server.Realm = Realm(c, vsAuthBasic);
    // Basic sends the pair merely encoded, not hashed: user "u" with password "p" gives "u:p" and
    // then "dTpw".
    return "Authorization: Basic " + Base64Encode(Server.UserName + ":" + Server.Password);
  }
  if (auto c = FindChallenge(ResponseHeader, "Proxy-Authenticate", "Digest"); !c.empty()) {
    ReadDigest(c, Proxy);
    return DigestLine("Proxy-Authorization", Verb, Path, ClientNonce, Proxy);
  }
  if (auto c = FindChallenge(ResponseHeader, "Proxy-Authenticate", "Basic"); !c.empty()) {
    Proxy.Scheme = vsAuthBasic;
    Proxy.Realm = Realm(c, vsAuthBasic);
    std::string line =
        "Proxy-Authorization: Basic " + Base64Encode(Proxy.UserName + ":" + Proxy.Password);
    if (!Proxy.Realm.empty()) line += ", realm=\"" + Proxy.Realm + "\"";
    return line;
  }
  return {};
}

std::string MakeCNonce(std::string_view ClientNonce) {
  // Shared by all handles and threads; it keeps two nonces made in the same microsecond apart.
  static std::atomic<unsigned> serial{0};
  std::string address;
  LocalIPAddress(address);
  auto now = std::chrono::system_clock::now().time_since_epoch();
  std::string time = IntToStr(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) +
                     "." + IntToStr(serial++);
  return MD5Hex(address + ":" + time + ":" + std::string(ClientNonce));
}

std::string DigestResponse(std::string_view UserName, std::string_view Realm,
                           std::string_view Password, std::string_view Algorithm,
                           std::string_view Nonce, std::string_view Nc, std::string_view CNonce,
                           std::string_view Qop, std::string_view Verb, std::string_view Uri) {
  auto s = [](std::string_view v) { return std::string(v); };
  std::string ha1 = MD5Hex(s(UserName) + ":" + s(Realm) + ":" + s(Password));
  // The session variant hashes the first digest again with both nonces, so the result depends on
  // the client nonce even without a qop.
  if (SameBlind(Algorithm, "MD5-sess")) ha1 = MD5Hex(ha1 + ":" + s(Nonce) + ":" + s(CNonce));
  std::string ha2 = MD5Hex(s(Verb) + ":" + s(Uri));
  // The older form for challenges without a qop, which leaves out count and client nonce.
  if (Qop.empty()) return MD5Hex(ha1 + ":" + s(Nonce) + ":" + ha2);
  return MD5Hex(ha1 + ":" + s(Nonce) + ":" + s(Nc) + ":" + s(CNonce) + ":" + s(Qop) + ":" + ha2);
}
