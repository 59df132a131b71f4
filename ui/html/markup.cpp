/*
 * Reads and rewrites mini-HTML held as single-byte Windows-1252 text. It classifies tags by their
 * first letters, picks out attribute values, turns colour texts into colours, converts entities in
 * both directions and wraps search matches in a tag. The functions keep no state between calls;
 * what they share is the entity table, in which the first fitting row wins. Highlighting is the
 * longest path: it cuts the markup into pieces, searches the plain characters alone and maps the
 * matches back onto the pieces.
 */
#include "ui/html/markup.h"

#include "platform/base/sysutils.h"
#include "platform/base/textconv.h"
#include "ui/html/color_names.h"

#include <algorithm>
#include <cstring>

namespace {

char Up(char c) { return AnsiUpperChar(c); }

struct Entity {
  const char* name;
  char ch;
};

// Names and their Windows-1252 characters; in this order for encoding and decoding. The second
// rows of "&sect;" and "&para;" never take effect.
constexpr Entity kEntities[] = {
    {"&quot;", '"'},        {"&nbsp;", ' '},        {"&eacute;", '\xE9'},   {"&egrave;", '\xE8'},
    {"&euml;", '\xEB'},     {"&ecirc;", '\xEA'},    {"&oacute;", '\xF3'},   {"&ograve;", '\xF2'},
    {"&ouml;", '\xF6'},     {"&ocirc;", '\xF4'},    {"&iacute;", '\xED'},   {"&igrave;", '\xEC'},
    {"&iuml;", '\xEF'},     {"&icirc;", '\xEE'},    {"&uacute;", '\xFA'},   {"&ugrave;", '\xF9'},
    {"&uuml;", '\xFC'},     {"&ucirc;", '\xFB'},    {"&aacute;", '\xE1'},   {"&agrave;", '\xE0'},
    {"&auml;", '\xE4'},     {"&acirc;", '\xE2'},    {"&Eacute;", '\xC9'},   {"&Egrave;", '\xC8'},
    {"&Euml;", '\xCB'},     {"&Ecirc;", '\xCA'},    {"&Oacute;", '\xD3'},   {"&Ograve;", '\xD2'},
    {"&Ouml;", '\xD6'},     {"&Ocirc;", '\xD4'},    {"&Iacute;", '\xCD'},   {"&Igrave;", '\xCC'},
    {"&Iuml;", '\xCF'},     {"&Icirc;", '\xCE'},    {"&Uacute;", '\xDA'},   {"&Ugrave;", '\xD9'},
    {"&Uuml;", '\xDC'},     {"&Ucirc;", '\xDB'},    {"&Aacute;", '\xC1'},   {"&Agrave;", '\xC0'},
    {"&Auml;", '\xC4'},     {"&Acirc;", '\xC2'},    {"&ccedil;", '\xE7'},   {"&Ccedil;", '\xC7'},
    {"&oslash;", '\xF8'},   {"&Oslash;", '\xD8'},   {"&aring;", '\xE5'},    {"&Aring;", '\xC5'},
    {"&copy;", '\xA9'},     {"&reg;", '\xAE'},      {"&euro;", '\x80'},     {"&laquo;", '\xAB'},
    {"&raquo;", '\xBB'},    {"&atilde;", '\xE3'},   {"&Atilde;", '\xC3'},   {"&otilde;", '\xF5'},
    {"&Otilde;", '\xD5'},   {"&trade;", '\x99'},    {"&sect;", '\xA7'},     {"&para;", '\xB6'},
    {"&szlig;", '\xDF'},    {"&pound;", '\xA3'},    {"&dollar;", '$'},      {"&sect;", '\xA7'},
    {"&permil;", '\x89'},   {"&para;", '\xB6'},     {"&#39;", '\''},        {"&yen;", '\xA5'},
    {"&curren;", '\xA4'},   {"&cent;", '\xA2'},     {"&plusmn;", '\xB1'},   {"&iexcl;", '\xA1'},
    {"&deg;", '\xB0'},      {"&#x00FD;", '\xFD'},   {"&#221;", '\xDD'},     {"&frac14;", '\xBC'},
    {"&frac12;", '\xBD'},   {"&frac34;", '\xBE'},   {"&AElig;", '\xC6'},    {"&aelig;", '\xE6'},
    {"&Ntilde;", '\xD1'},   {"&ntilde;", '\xF1'},   {"&ETH;", '\xD0'},
};

// Gives -1 for a character that is not a hex digit, so callers use it both as a test and as the
// value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// --- tags and attributes

TMarkupTag IdentifyMarkupTag(std::string_view Tag) {
  if (Tag.size() < 2 || Tag[0] != '<') return TMarkupTag::None;
  // Reading past the end gives a zero character, which fits no case, so short tags need no length
  // checks of their own.
  auto at = [&](std::size_t i) { return i < Tag.size() ? Up(Tag[i]) : '\0'; };
  if (at(1) == '/') {
    // The shortest closing tag accepted has four characters, such as "</B>"; "</B" without its
    // bracket is refused.
    if (Tag.size() <= 3) return TMarkupTag::None;
    const char a = at(2), b = at(3), c = at(4);
    switch (a) {
      case 'A': return TMarkupTag::EndAnchor;
      // Only the exact "</B>" ends bold. Other closing tags that begin with B give EndColor.
      case 'B': return b == '>' ? TMarkupTag::EndBold : TMarkupTag::EndColor;
      case 'E': return TMarkupTag::EndError;
      case 'F': return TMarkupTag::EndFont;
      case 'H': return TMarkupTag::EndHighlight;
      case 'I': return TMarkupTag::EndItalic;
      case 'L': return TMarkupTag::EndListItem;
      case 'O': return b == '>' ? TMarkupTag::None : TMarkupTag::EndOrderedList;
      case 'P': return TMarkupTag::EndParagraph;
      case 'R': return TMarkupTag::EndRotate;
      case 'S':
        // "</SUB>" and "</SUP>" share one result, so the tag alone does not tell which of the two
        // was open.
        if (b == 'U') return TMarkupTag::EndSubSup;
        if (b == 'P') return TMarkupTag::EndSpan;
        if (b == 'H') return TMarkupTag::EndShadow;
        // Reached by "</S>" and "</STRIKE>", and by other spellings whose second letter is not U,
        // P or H.
        return TMarkupTag::EndStrikeOut;
      case 'U': return b == '>' ? TMarkupTag::EndUnderline : TMarkupTag::EndUnorderedList;
      case 'Z': return TMarkupTag::EndHidden;
      default: (void)c; return TMarkupTag::None;
    }
  }
  const char a = at(1), b = at(2);
  switch (a) {
    case 'A': return TMarkupTag::Anchor;
    case 'B':
      if (b == '>') return TMarkupTag::Bold;
      if (b == 'R') return TMarkupTag::LineBreak;
      if (b == 'L') return TMarkupTag::Blink;
      if (b == 'O') return TMarkupTag::Body;
      return TMarkupTag::None;
    case 'C': return TMarkupTag::Control;
    case 'E': return TMarkupTag::Error;
    case 'F': return TMarkupTag::Font;
    case 'H':
      if (b == 'I') return TMarkupTag::Highlight;
      if (b == 'R') return TMarkupTag::Rule;
      return TMarkupTag::None;
    case 'I':
      if (b == '>') return TMarkupTag::Italic;
      if (b == 'N') return TMarkupTag::Indent;
      if (b == 'M') return TMarkupTag::Image;
      return TMarkupTag::None;
    case 'L': return TMarkupTag::ListItem;
    case 'O': return b == 'L' ? TMarkupTag::OrderedList : TMarkupTag::None;
    case 'P': return TMarkupTag::Paragraph;
    case 'R': return TMarkupTag::Rotate;
    case 'S': {
      // The second letter is U for both, so the whole tag is compared, in either case. A spelling
      // with anything extra, such as "<SUB >", falls through to None.
      const std::string whole = AnsiUpperCase(Tag);
      if (whole == "<SUB>") return TMarkupTag::Subscript;
      if (whole == "<SUP>") return TMarkupTag::Superscript;
      if (b == '>' || b == 'T') return TMarkupTag::StrikeOut;
      if (b == 'P') return TMarkupTag::Span;
      if (b == 'H') return TMarkupTag::Shadow;
      return TMarkupTag::None;
    }
    // Everything that begins with U and is not exactly "<U>" counts as an unordered list.
    case 'U': return b == '>' ? TMarkupTag::Underline : TMarkupTag::UnorderedList;
    case 'Z': return TMarkupTag::Hidden;
    default: return TMarkupTag::None;
  }
}

// Finds the first place where Name occurs, as a plain substring, and returns what stands between
// the next two quotes. With FACE="Arial" SIZE="9" the name SIZE gives 9. A missing name or quote
// gives an empty string, which the caller cannot tell from an empty value.
std::string GetMarkupAttribute(std::string_view AttributeText, std::string_view Name, bool AsWritten) {
  // An empty name would be found at position 0 and return the first quoted value of the text.
  if (Name.empty()) return std::string();
  const std::string upper = AnsiUpperCase(AttributeText);
  const std::size_t at = upper.find(AnsiUpperCase(Name));
  if (at == std::string::npos) return std::string();
  const std::size_t open = upper.find('"', at + Name.size());
  if (open == std::string::npos) return std::string();
  const std::size_t close = upper.find('"', open + 1);
  if (close == std::string::npos) return std::string();
  // Positions found in the upper-cased copy are used on the original too, which works because
  // upper-casing single-byte text keeps its length. Without AsWritten the value comes back in
  // upper case.
  return std::string((AsWritten ? AttributeText : std::string_view(upper)).substr(open + 1, close - open - 1));
}

// --- colours

TColor HexColor(std::string_view Text) {
  // Reads two hex digits from position i; a missing or wrong digit counts as 0. "#FF8000" gives
  // 255, 128 and 0, and "#F" gives a red of 240 with the rest 0.
  auto channel = [&](std::size_t i) {
    int v = 0;
    for (std::size_t k = i; k < i + 2; ++k) {
      const int d = k < Text.size() ? HexDigit(Text[k]) : -1;
      v = v * 16 + (d < 0 ? 0 : d);
    }
    return static_cast<std::uint8_t>(v);
  };
  // Position 0 is skipped without a look, since it is expected to hold the hash sign.
  return RGB(channel(1), channel(3), channel(5));
}

TColor ColorFromName(std::string_view Name) {
  std::string name = AnsiLowerCase(Name);
  // Lets Delphi-style names through, so "clRed" is looked up as "red".
  if (name.compare(0, 2, "cl") == 0) name.erase(0, 2);
  const auto* begin = std::begin(markup_colors::kColorNames);
  const auto* end = std::end(markup_colors::kColorNames);
  // The binary search needs the table in ascending strcmp order with lower-case names; an entry
  // out of place may not be found.
  const auto* it = std::lower_bound(begin, end, name, [](const markup_colors::TNamedColor& c, const std::string& n) {
    return std::strcmp(c.name, n.c_str()) < 0;
  });
  // An unknown name gives black, so the result does not show whether the name existed.
  return it != end && name == it->name ? it->color : clBlack;
}

TColor ColorFromValue(std::string_view Value) {
  return !Value.empty() && Value[0] == '#' ? HexColor(Value) : ColorFromName(Value);
}

int ColorNameCount() { return static_cast<int>(std::size(markup_colors::kColorNames)); }

// --- entities

int EntityCount() { return static_cast<int>(std::size(kEntities)); }

std::string EncodeEntities(std::string_view Text, bool Full) {
  std::string out;
  out.reserve(Text.size() + 16);
  for (char c : Text) {
    // These four are encoded whatever Full says, because they would otherwise be read as markup or
    // entities. The continue keeps them away from the table below.
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '"': out += "&quot;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      default: break;
    }
    const Entity* hit = nullptr;
    // Full also replaces characters that have a table row though they are harmless in markup: an
    // apostrophe becomes "&#39;" and a dollar sign "&dollar;".
    if (Full)
      for (const auto& e : kEntities)
        if (e.ch == c) {
          hit = &e;
          break;
        }
    if (hit) out += hit->name;
    else out += c;
  }
  return out;
}

namespace {

// One left-to-right pass: every entity is replaced once, so a decoded "&" never starts another
// entity ("&amp;lt;" gives "&lt;", the reverse of EncodeEntities).
std::string DecodePass(std::string_view text, bool full, bool forDraw) {
  struct Basic {
    const char* name;
    const char* text;
  };
  // For drawing, the ampersand is doubled because Windows text drawing takes a single one as the
  // mark of an underlined letter. A null text switches the row off, so "&lt;" and "&gt;" stay
  // encoded and no new angle bracket appears among the tags.
  const Basic basic[] = {{"&quot;", "\""}, {"&amp;", forDraw ? "&&" : "&"}, {"&gt;", forDraw ? nullptr : ">"},
                         {"&lt;", forDraw ? nullptr : "<"}};
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) break;
    out.append(text.substr(i, amp - i));
    // Stays 0 until a name matches. The comparison is case-sensitive, which keeps "&eacute;" and
    // "&Eacute;" apart.
    std::size_t used = 0;
    for (const auto& b : basic)
      if (b.text && text.compare(amp, std::strlen(b.name), b.name) == 0) {
        out += b.text;
        used = std::strlen(b.name);
        break;
      }
    if (!used && full)
      for (const auto& e : kEntities)
        if (text.compare(amp, std::strlen(e.name), e.name) == 0) {
          out += e.ch;
          used = std::strlen(e.name);
          break;
        }
    if (!used) {
      // An ampersand that starts no known entity is kept, and scanning goes on right behind it.
      out += '&';
      used = 1;
    }
    i = amp + used;
  }
  // Adds what follows the last ampersand. For "a&amp;b" the loop leaves i at 6 and this line adds
  // the "b".
  out.append(text.substr(std::min(i, text.size())));
  return out;
}

}  // namespace

std::string DecodeEntities(std::string_view Text, bool Full) { return DecodePass(Text, Full, false); }

std::string DecodeEntitiesForDraw(std::string_view Text, bool Full) { return DecodePass(Text, Full, true); }

std::string DecodeNumericReferences(std::string_view Text) {
  std::string out;
  std::size_t i = 0;
  const std::size_t n = Text.size();
  while (i < n) {
    const std::size_t p = Text.find("&#", i);
    if (p == std::string_view::npos) break;
    out.append(Text.substr(i, p - i));
    // DecodeEntitiesForDraw makes such a pair from "&amp;#", so a reference written as literal
    // text is not decoded afterwards. The first ampersand is already in the output, and the rest
    // is appended once from p.
    if (p > 0 && Text[p - 1] == '&') {
      i = p;
      break;  // "&&#": the rest stays as it is
    }
    const bool hex = p + 2 < n && (Text[p + 2] == 'x' || Text[p + 2] == 'X');
    const std::size_t start = p + 2 + (hex ? 1 : 0);
    std::size_t end = start;
    while (end < n && (hex ? HexDigit(Text[end]) >= 0 : (Text[end] >= '0' && Text[end] <= '9'))) ++end;
    const std::size_t len = end - start;
    // One to six digits are accepted, which keeps the number below 16 to the power of 6, so the
    // 32-bit sum cannot overflow. Otherwise "&#" stays as text and the scan continues behind it.
    if (len < 1 || len > 6) {
      out += "&#";
      i = p + 2;
      continue;
    }
    std::uint32_t code = 0;
    // HexDigit serves decimal numbers too, because the scan above let only digits 0 to 9 through
    // for them. "&#x41;" gives 4 * 16 + 1 = 65, the letter A.
    for (std::size_t k = start; k < end; ++k) code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(HexDigit(Text[k]));
    const int byte = code <= 0x10FFFF ? CodePointToCp1252(code) : -1;
    // A number outside Unicode, or one for which the conversion gives a negative result, becomes a
    // question mark.
    out += byte < 0 ? '?' : static_cast<char>(byte);
    // The closing semicolon is optional and is swallowed when present.
    i = end < n && Text[end] == ';' ? end + 1 : end;
  }
  out.append(Text.substr(std::min(i, n)));
  return out;
}

// --- preparation

std::string RemoveHashMarks(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  // Remembers that an opening bracket before a hash sign was dropped, so the next closing bracket
  // goes as well. The hash sign itself stays: "a<#b>c" becomes "a#bc". Being a flag and not a
  // counter, it drops one closing bracket even after two such openings.
  bool dropNextGt = false;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == '<' && i + 1 < Text.size() && Text[i + 1] == '#') {
      dropNextGt = true;
      continue;
    }
    if (c == '>' && dropNextGt) {
      dropNextGt = false;
      continue;
    }
    out += c;
  }
  return out;
}

std::string LineBreaksToMarkup(std::string_view Text) {
  std::string out;
  for (char c : Text) {
    // The carriage return alone makes the break, so a CR LF pair gives one "<BR>" and not two; a
    // lone line feed disappears.
    if (c == '\r') out += "<BR>";
    else if (c != '\n') out += c;
  }
  return out;
}

// --- utilities

std::string RemoveHTMLTags(std::string_view Text) {
  std::string s(Text);
  for (;;) {
    const std::size_t lt = s.find('<');
    const std::size_t gt = s.find('>');
    // The loop has to stop when the closing bracket comes first: the unsigned length gt - lt + 1
    // would wrap around, or be 0 for "><" and repeat forever.
    if (lt == std::string::npos || gt == std::string::npos || gt < lt) break;
    s.erase(lt, gt - lt + 1);
  }
  return s;
}

namespace {

// One piece of a markup text: a tag (no plain character), an entity (one plain character) or a
// single character.
struct Piece {
  // Half-open: end is the position behind the piece, so end - begin is its length.
  std::size_t begin, end;  // in the markup
  bool tag;
  char plain;
};

const Entity* FindEntity(std::string_view text, std::size_t at) {
  // Holds the three basic entities that kEntities lacks. Both tables are static, so the returned
  // pointer stays valid.
  static constexpr Entity kBasic[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}};
  for (const auto& e : kBasic)
    if (text.compare(at, std::strlen(e.name), e.name) == 0) return &e;
  for (const auto& e : kEntities)
    if (text.compare(at, std::strlen(e.name), e.name) == 0) return &e;
  return nullptr;
}

// The pieces follow one another without gaps, so copying them all gives the text back. "<B>a&lt;"
// splits into a tag at 0 to 3, an "a" at 3 to 4 and a "<" at 4 to 8. A "<" without a closing
// bracket and an unknown entity are taken as single plain characters.
std::vector<Piece> SplitMarkup(std::string_view text) {
  std::vector<Piece> pieces;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const std::size_t gt = text.find('>', i);
      if (gt != std::string_view::npos) {
        pieces.push_back({i, gt + 1, true, 0});
        i = gt + 1;
        continue;
      }
    } else if (text[i] == '&') {
      if (const Entity* e = FindEntity(text, i)) {
        const std::size_t len = std::strlen(e->name);
        pieces.push_back({i, i + len, false, e->ch});
        i += len;
        continue;
      }
    }
    pieces.push_back({i, i + 1, false, text[i]});
    ++i;
  }
  return pieces;
}

// Both strings are cut at the same place so that positions in one hold for the other. Each search
// starts at the front again, which also catches a tag formed by the cut. The tag must not be
// empty, or the loop would not end.
std::string RemoveTagCaseBlind(std::string_view text, const std::string& tag) {
  std::string s(text);
  const std::string upperTag = AnsiUpperCase(tag);
  std::string upper = AnsiUpperCase(s);
  std::size_t p;
  while ((p = upper.find(upperTag)) != std::string::npos) {
    s.erase(p, tag.size());
    upper.erase(p, tag.size());
  }
  return s;
}

}  // namespace

// Writes the text to Result with the matches wrapped in the tag, and returns their number. The
// inputs are copied before Result is written, so Result may be the very string that Text views.
int HighlightTextInHTML(std::string_view Text, std::string_view Search, std::string_view TagName,
                        std::string& Result, bool WholeText, bool CaseSensitive) {
  const std::string tag = AnsiUpperCase(TagName);
  const std::string open = "<" + tag + ">", close = "</" + tag + ">";
  // Marks of an earlier call are removed first, so repeated calls do not nest them and an empty
  // search simply clears them.
  std::string text = RemoveTagCaseBlind(RemoveTagCaseBlind(Text, open), close);
  const std::string search = CaseSensitive ? std::string(Search) : AnsiUpperCase(Search);
  // A closing tag anywhere decides that the text is markup. Otherwise it is taken as plain text,
  // and the partial search below encodes its special characters.
  const bool markup = text.find("</") != std::string::npos;
  const std::vector<Piece> pieces = markup ? SplitMarkup(text) : std::vector<Piece>();
  std::string plain;
  if (markup) {
    // One character is kept for each piece that is not a tag, so an index in plain equals the
    // number of plain pieces before it. The mapping below depends on that.
    for (const auto& p : pieces)
      if (!p.tag) plain += p.plain;
  } else {
    plain = text;
  }
  if (!CaseSensitive) plain = AnsiUpperCase(plain);

  if (WholeText) {
    if (!search.empty() && plain == search) {
      Result = open + (markup ? text : EncodeEntities(text, true)) + close;
      return 1;
    }
    Result = text;
    return 0;
  }
  int marks = 0;
  if (!markup) {
    std::string out;
    std::size_t from = 0, at;
    // Positions come from the possibly upper-cased plain, while the output is cut from text and
    // keeps its case. Searching "bc" in "abcabc" matches at 1 and at 4. The empty check matters
    // because an empty search would match without moving on.
    while (!search.empty() && (at = plain.find(search, from)) != std::string::npos) {
      out += EncodeEntities(std::string_view(text).substr(from, at - from), false) + open +
             EncodeEntities(std::string_view(text).substr(at, search.size()), false) + close;
      from = at + search.size();
      ++marks;
    }
    Result = out + EncodeEntities(std::string_view(text).substr(from), false);
    return marks;
  }
  // Markup: plain positions mapped onto the pieces; tags copied whole and entities kept.
  std::string out;
  // piece is the next piece to copy and plainPos counts the plain characters already copied. After
  // each match plainPos equals from again.
  std::size_t piece = 0, plainPos = 0, from = 0, at;
  // Copies pieces until count plain characters are out, taking along the tags between them. It
  // stops right after the last one, so tags that follow a match stay outside the mark.
  auto copyPlain = [&](std::size_t count, bool insideMatch) {
    while (piece < pieces.size() && count > 0) {
      const Piece& p = pieces[piece++];
      out.append(text, p.begin, p.end - p.begin);
      if (!p.tag) {
        --count;
        ++plainPos;
      } else if (insideMatch && AnsiUpperCase(std::string_view(text).substr(p.begin, 6)) == "</FONT") {
        // When a font ends inside a match, the mark is closed and opened again behind it. The
        // match still counts once.
        out += close + open;
      }
    }
  };
  while (!search.empty() && (at = plain.find(search, from)) != std::string::npos) {
    // The difference is the number of plain characters between the last match and this one.
    copyPlain(at - plainPos, false);
    // Tags standing right before the match stay outside it.
    while (piece < pieces.size() && pieces[piece].tag) {
      out.append(text, pieces[piece].begin, pieces[piece].end - pieces[piece].begin);
      ++piece;
    }
    out += open;
    // Searching "bc" in "a<B>bc</B>" has copied "a", "<B>" and the opening mark by now; this adds
    // "bc", and the closing mark lands before "</B>".
    copyPlain(search.size(), true);
    out += close;
    from = at + search.size();
    ++marks;
  }
  // Copies what follows the last match, or the whole text when there was none.
  for (; piece < pieces.size(); ++piece) out.append(text, pieces[piece].begin, pieces[piece].end - pieces[piece].begin);
  Result = out;
  return marks;
}
