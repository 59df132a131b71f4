/*
 * Converts text between numbered code pages and UTF-16. Both converters first turn the pseudo
 * numbers 0 to 3 into real pages, then switch on the result: Windows-1252, Latin-1, UTF-8 and
 * UTF-16 are handled by loops here, and other numbers are looked up by FindIconvPage and sent
 * through RunIconv. Lookup results, hits as well as misses, are kept in two maps shared by all
 * threads under one lock. The output string is cleared first, and a strict conversion that fails
 * can leave the part converted so far in it.
 */
#include "platform/base/codepages.h"

#include "platform/base/textconv.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

constexpr char16_t kReplacementChar = 0xFFFD;

char16_t Cp1252ToUnit(std::uint8_t b) { return static_cast<char16_t>(Cp1252ToCodePoint(b)); }

// -1 when the character has no Windows-1252 byte.
int UnitToCp1252(char16_t c) { return CodePointToCp1252(c); }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Code points above U+FFFF become a surrogate pair: for U+1F600 the rest after the subtraction is
// 0xF600, whose upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
void AppendCodePoint(std::u16string& out, std::uint32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    out += static_cast<char16_t>(cp);
  }
}

// UTF-8 decoding; each maximal invalid subsequence becomes one U+FFFD.
bool DecodeUtf8(const std::uint8_t* p, std::size_t n, bool strict, std::u16string& out) {
  std::size_t i = 0;
  while (i < n) {
    std::uint8_t b = p[i];
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    int need;
    std::uint32_t cp;
    // lo and hi bound only the second byte of a sequence; later bytes use 0x80 to 0xBF. The
    // narrower bounds below reject overlong forms (E0, F0), encoded surrogates (ED) and values
    // above U+10FFFF (F4).
    std::uint8_t lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII; they fall to
    // the last branch with stray continuation bytes and F5 to FF.
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      if (strict) return false;
      out += kReplacementChar;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    int got = 0;
    bool bad = false;
    while (got < need) {
      // Input that ends inside a sequence counts as bad, so a cut-off tail yields one replacement.
      if (j >= n) {
        bad = true;
        break;
      }
      std::uint8_t c = p[j];
      std::uint8_t l = got == 0 ? lo : 0x80, h = got == 0 ? hi : 0xBF;
      if (c < l || c > h) {
        bad = true;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
      ++j;
      ++got;
    }
    if (bad) {
      if (strict) return false;
      out += kReplacementChar;
      // The byte that broke the sequence is not consumed but read again as a possible start. E2 82
      // 41 gives one U+FFFD and then 'A'. Since j is at least i + 1, the loop moves forward even
      // when the second byte is already wrong.
      i = j;  // the maximal subpart that was valid so far
      continue;
    }
    AppendCodePoint(out, cp);
    i = j;
  }
  return true;
}

bool EncodeUtf8(const char16_t* s, std::size_t n, bool strict, std::string& out) {
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t cp = s[i];
    if (IsHighSurrogate(s[i]) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
      // Joins a pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // extra increment of i steps over the low half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(s[i]) || IsLowSurrogate(s[i])) {
      if (strict) return false;
      cp = kReplacementChar;
    }
    AppendUtf8(out, cp);
  }
  return true;
}

// A null iconvName means that GetCodePageInfo answers from this table alone. Such a page also
// needs its own case in both converters, or they would look for it in iconv.
struct CodePageDef {
  int codePage;
  const char* iconvName;  // nullptr: converted here directly
  int maxCharSize;
};

// Code pages with a fixed description; any other number is tried as "CP<n>" in iconv.
const CodePageDef kKnown[] = {
    {1252, nullptr, 1},          {28591, nullptr, 1},        {65001, nullptr, 4},
    {1200, nullptr, 4},          {1201, nullptr, 4},         {65000, "UTF-7", 5},
    {12000, "UTF-32LE", 4},      {12001, "UTF-32BE", 4},     {20127, "US-ASCII", 1},
    {932, "CP932", 2},           {936, "CP936", 2},          {949, "CP949", 2},
    {950, "BIG5", 2},            {1361, "JOHAB", 2},         {54936, "GB18030", 4},
    {20932, "EUC-JP", 3},        {51932, "EUC-JP", 3},       {51949, "EUC-KR", 2},
    {50220, "ISO-2022-JP", 5},   {50221, "ISO-2022-JP", 5},  {50222, "ISO-2022-JP", 5},
    {52936, "HZ", 5},            {20866, "KOI8-R", 1},       {21866, "KOI8-U", 1},
    {10000, "MACINTOSH", 1},     {20936, "GB2312", 2},
};

struct IconvPage {
  std::string name;
  int maxCharSize = 0;
};

// Guards gPages and gMissing, which FindIconvPage reads and fills.
std::mutex gPagesLock;
std::unordered_map<int, IconvPage> gPages;  // found iconv code pages
// Pages for which no candidate name opened. Only the presence of the key counts, and entries are
// not removed, so a miss lasts as long as the process.
std::unordered_map<int, bool> gMissing;

// Opens a converter only to see whether iconv knows the name, and only in the decoding direction.
bool IconvAvailable(const std::string& name) {
  iconv_t cd = iconv_open("UTF-16LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

// 1 when every single byte decodes on its own, 2 otherwise (lead bytes exist).
int ProbeMaxCharSize(const std::string& name) {
  int size = 1;
  for (int b = 0; b < 256 && size == 1; ++b) {
    // A fresh descriptor for each byte keeps shift state left by one byte from changing how the
    // next is read.
    iconv_t cd = iconv_open("UTF-16LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return 1;
    char in = static_cast<char>(b);
    char outBuf[16];
    char* ip = &in;
    char* op = outBuf;
    std::size_t il = 1, ol = sizeof outBuf;
    // EINVAL means that iconv wants more bytes after this one, so it is a lead byte. A byte that
    // is merely undefined gives EILSEQ and does not raise the size.
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) && errno == EINVAL) size = 2;
    iconv_close(cd);
  }
  return size;
}

const CodePageDef* KnownPage(int codePage) {
  for (const auto& d : kKnown)
    if (d.codePage == codePage) return &d;
  return nullptr;
}

int ResolveCodePage(int codePage) {
  switch (codePage) {
    case 0:  // the ANSI code page
    case 3:  // the thread's ANSI code page
      return CP_ANSI_DEFAULT;
    case 1:  // the OEM code page
      // 850 has no table entry, so it is found through iconv as "CP850".
      return 850;
    case 2:  // the Macintosh code page
      return 10000;
    default:
      return codePage;
  }
}

// The iconv name of a code page that is not converted directly, empty when unknown.
bool FindIconvPage(int codePage, IconvPage& page) {
  // The lock is held while iconv is probed, so two threads asking for the same new page do not
  // both probe it. The result is copied to the caller, and no reference into the map outlives the
  // lock.
  std::lock_guard<std::mutex> lock(gPagesLock);
  auto it = gPages.find(codePage);
  if (it != gPages.end()) {
    page = it->second;
    return true;
  }
  if (gMissing.count(codePage)) return false;
  std::vector<std::string> names;
  const CodePageDef* def = KnownPage(codePage);
  if (def && def->iconvName) names.push_back(def->iconvName);
  // The Latin pages follow the ISO part number: 28592 gives ISO-8859-2 and 28605 gives
  // ISO-8859-15. Names are tried in the order they are added, a table name first.
  if (codePage >= 28592 && codePage <= 28606) names.push_back("ISO-8859-" + std::to_string(codePage - 28590));
  names.push_back("CP" + std::to_string(codePage));
  names.push_back("WINDOWS-" + std::to_string(codePage));
  for (const auto& name : names) {
    if (IconvAvailable(name)) {
      // The size in the table wins; probing is left for pages without an entry.
      IconvPage p{name, def ? def->maxCharSize : ProbeMaxCharSize(name)};
      gPages[codePage] = p;
      page = p;
      return true;
    }
  }
  gMissing[codePage] = true;
  return false;
}

// Runs iconv over the whole input, replacing what cannot be converted. onBad is called with
// the remaining input when a sequence is invalid (EILSEQ) or incomplete at the end (EINVAL);
// it returns the number of input bytes to skip, or 0 to make the conversion fail.
template <typename OnBad>
bool RunIconv(const char* to, const char* from, const char* in, std::size_t inLen, std::string& out,
              OnBad onBad) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char buf[4096];
  char* ip = const_cast<char*>(in);
  std::size_t il = inLen;
  bool ok = true;
  while (il > 0) {
    char* op = buf;
    std::size_t ol = sizeof buf;
    std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    // The output is kept before the result is looked at, because iconv may have converted a good
    // stretch before it stopped at an error.
    out.append(buf, static_cast<std::size_t>(op - buf));
    if (r != static_cast<std::size_t>(-1)) continue;
    // A full buffer is no error: ip and il already stand after the converted part, and the next
    // round starts with the buffer empty.
    if (errno == E2BIG) continue;
    std::size_t skip = onBad(errno == EINVAL, ip, il, out);
    if (skip == 0) {
      ok = false;
      break;
    }
    // il is unsigned, so a skip longer than the rest would wrap it around and keep the loop
    // running past the input.
    if (skip > il) skip = il;
    ip += skip;
    il -= skip;
  }
  if (ok) {  // flush a shift state (ISO-2022, UTF-7)
    char* op = buf;
    std::size_t ol = sizeof buf;
    // A null input makes iconv write the bytes that bring a stateful encoding back to its initial
    // state, such as the escape sequence that returns ISO-2022-JP to ASCII.
    iconv(cd, nullptr, nullptr, &op, &ol);
    out.append(buf, static_cast<std::size_t>(op - buf));
  }
  iconv_close(cd);
  return ok;
}

bool IconvDecode(const std::string& name, bool strict, const std::uint8_t* bytes, std::size_t count,
                 std::u16string& out) {
  // Collects the UTF-16LE bytes apart from out, so a failed conversion adds nothing to out.
  std::string raw;
  bool ok = RunIconv("UTF-16LE", name.c_str(), reinterpret_cast<const char*>(bytes), count, raw,
                     [&](bool incomplete, const char*, std::size_t left, std::string& o) -> std::size_t {
                       if (strict) return 0;
                       // FD FF is U+FFFD with the low byte first, matching the UTF-16LE target.
                       o += '\xFD';
                       o += '\xFF';
                       // An incomplete tail is dropped whole and costs one replacement. After an
                       // invalid sequence only one byte is skipped, so decoding tries again at the
                       // very next byte.
                       return incomplete ? left : 1;
                     });
  if (!ok) return false;
  for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
    out += static_cast<char16_t>(static_cast<std::uint8_t>(raw[i]) | (static_cast<std::uint8_t>(raw[i + 1]) << 8));
  return true;
}

bool IconvEncode(const std::string& name, bool strict, const char16_t* chars, std::size_t count,
                 std::string& out) {
  // The units are written low byte first by hand, which makes the input UTF-16LE whatever the byte
  // order of the machine.
  std::string in;
  in.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    in += static_cast<char>(chars[i] & 0xFF);
    in += static_cast<char>(chars[i] >> 8);
  }
  // The replacement of the target: U+FFFD when it can hold it, else '?'.
  std::string replacement;
  {
    const char fffd[2] = {'\xFD', '\xFF'};
    std::string r;
    // Tries U+FFFD on the target itself. The callback returns 0, so a page that cannot hold the
    // character makes this call fail and '?' is used.
    if (RunIconv(name.c_str(), "UTF-16LE", fffd, 2, r,
                 [](bool, const char*, std::size_t, std::string&) -> std::size_t { return 0; }) &&
        !r.empty())
      replacement = r;
    else
      replacement = "?";
  }
  return RunIconv(name.c_str(), "UTF-16LE", in.data(), in.size(), out,
                  [&](bool, const char* at, std::size_t left, std::string& o) -> std::size_t {
                    if (strict) return 0;
                    o += replacement;
                    // a whole surrogate pair is one character
                    if (left >= 4) {
                      // Reads two units, which is why at least four bytes must be left. Skipping a
                      // pair as a whole gives one replacement instead of two.
                      char16_t c = static_cast<char16_t>(static_cast<std::uint8_t>(at[0]) |
                                                         (static_cast<std::uint8_t>(at[1]) << 8));
                      char16_t d = static_cast<char16_t>(static_cast<std::uint8_t>(at[2]) |
                                                         (static_cast<std::uint8_t>(at[3]) << 8));
                      if (IsHighSurrogate(c) && IsLowSurrogate(d)) return 4;
                    }
                    return 2;
                  });
}

}  // namespace

bool GetCodePageInfo(int codePage, TCodePageInfo& info) {
  int cp = ResolveCodePage(codePage);
  const CodePageDef* def = KnownPage(cp);
  // Pages converted here are answered without iconv or the lock. On failure info stays as the
  // caller passed it.
  if (def && !def->iconvName) {
    info.CodePage = cp;
    info.MaxCharSize = def->maxCharSize;
    return true;
  }
  IconvPage page;
  if (!FindIconvPage(cp, page)) return false;
  info.CodePage = cp;
  info.MaxCharSize = page.maxCharSize;
  return true;
}

bool MultiByteToWide(int codePage, std::uint32_t flags, const std::uint8_t* bytes, std::size_t count,
                     std::u16string& out) {
  out.clear();
  int cp = ResolveCodePage(codePage);
  bool strict = (flags & CP_FLAG_STRICT_DECODE) != 0;
  if (count == 0) {
    TCodePageInfo info;
    // Empty input succeeds exactly when the page is known, and bytes is not read. Resolving cp a
    // second time is harmless, as 1252, 850 and 10000 map to themselves.
    return GetCodePageInfo(cp, info);
  }
  switch (cp) {
    case 1252:
      out.reserve(count);
      for (std::size_t i = 0; i < count; ++i) out += Cp1252ToUnit(bytes[i]);
      return true;
    case 28591:
      out.reserve(count);
      // Latin-1 bytes equal the first 256 code points, so no byte can fail and strict plays no
      // part.
      for (std::size_t i = 0; i < count; ++i) out += static_cast<char16_t>(bytes[i]);
      return true;
    case 65001:
      out.reserve(count);
      return DecodeUtf8(bytes, count, strict, out);
    case 1200:
    case 1201: {
      // The extra unit is room for the replacement of an odd last byte: 41 00 42 in page 1200
      // gives 'A' and then U+FFFD.
      out.reserve(count / 2 + 1);
      for (std::size_t i = 0; i + 1 < count; i += 2)
        out += cp == 1200 ? static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8))
                          : static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
      if (count % 2) {
        if (strict) return false;
        out += kReplacementChar;
      }
      return true;
    }
    default: {
      IconvPage page;
      if (!FindIconvPage(cp, page)) return false;
      return IconvDecode(page.name, strict, bytes, count, out);
    }
  }
}

bool WideToMultiByte(int codePage, std::uint32_t flags, const char16_t* chars, std::size_t count,
                     std::string& out) {
  out.clear();
  int cp = ResolveCodePage(codePage);
  bool strict = (flags & CP_FLAG_STRICT_ENCODE) != 0;
  switch (cp) {
    case 1252:
    case 28591:
      out.reserve(count);
      for (std::size_t i = 0; i < count; ++i) {
        // A negative b marks a character that the page cannot hold.
        int b = cp == 1252 ? UnitToCp1252(chars[i]) : (chars[i] <= 0xFF ? chars[i] : -1);
        if (b < 0) {
          if (strict) return false;
          b = '?';
          // Steps over the low half so that a character outside the BMP becomes one '?' and not
          // two.
          if (IsHighSurrogate(chars[i]) && i + 1 < count && IsLowSurrogate(chars[i + 1])) ++i;
        }
        out += static_cast<char>(b);
      }
      return true;
    case 65001:
      out.reserve(count);
      return EncodeUtf8(chars, count, strict, out);
    case 1200:
    case 1201:
      out.reserve(count * 2);
      for (std::size_t i = 0; i < count; ++i) {
        // Page 1200 stores the low byte first, 1201 the high byte: 'A' becomes 41 00 or 00 41.
        char lo = static_cast<char>(chars[i] & 0xFF), hi = static_cast<char>(chars[i] >> 8);
        out += cp == 1200 ? lo : hi;
        out += cp == 1200 ? hi : lo;
      }
      return true;
    default: {
      IconvPage page;
      if (!FindIconvPage(cp, page)) return false;
      return IconvEncode(page.name, strict, chars, count, out);
    }
  }
}
