/*
 * Builds an RTF document from the runs of a rich text in two passes. The first gathers the
 * distinct fonts and colours and notes for each run its place in those tables; the second writes
 * the text and puts a format word before a run only where the format differs from the run before.
 * The index lists run parallel to the runs, so both passes must walk them in the same order. The
 * result is plain ASCII, as higher characters leave as escapes.
 */
#include <string>
#include <vector>

#include "platform/base/textconv.h"
#include "platform/gui/richedit/rtf.h"

namespace {

void AppendInt(std::string& out, long long v) { out += std::to_string(v); }

// A semicolon ends a font table entry, and braces and backslashes are RTF syntax, so none of them
// may stay in a name. The cast keeps bytes from 0x80 up, which a signed char would compare as
// negative. " A;b{ " gives "Ab"; a name with nothing left gives "Arial".
std::string CleanFontName(const std::string& name) {
  std::string s;
  for (char c : name)
    if (c != ';' && c != '{' && c != '}' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) s += c;
  const std::size_t first = s.find_first_not_of(' ');
  s.erase(0, first == std::string::npos ? s.size() : first);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s.empty() ? std::string("Arial") : s;
}

void AppendEscapedByte(std::string& out, unsigned char b) {
  static const char hex[] = "0123456789abcdef";
  out += "\\'";
  out += hex[b >> 4];
  out += hex[b & 15];
}

}  // namespace

std::string WriteRtf(const TRichText& Text) {
  // The tables: fonts and colours in the order the runs use them.
  std::vector<std::string> fonts;
  std::vector<TColor> colors;
  std::vector<int> fontOf, colorOf;
  for (const TRichRun& r : Text.Runs()) {
    const std::string name = CleanFontName(r.Format.FontName);
    std::size_t f = 0;
    while (f < fonts.size() && fonts[f] != name) ++f;
    if (f == fonts.size()) fonts.push_back(name);
    fontOf.push_back(static_cast<int>(f));
    int c = 0;
    // The default text colour keeps index 0, the empty first entry of the colour table, so the
    // reader picks its own. Listed colours therefore count from 1.
    if (r.Format.Color != clWindowText) {
      const TColor rgb = static_cast<TColor>(ColorToRGB(r.Format.Color));
      std::size_t k = 0;
      while (k < colors.size() && colors[k] != rgb) ++k;
      if (k == colors.size()) colors.push_back(rgb);
      c = static_cast<int>(k) + 1;
    }
    colorOf.push_back(c);
  }
  // \deff0 names font 0, so the table needs an entry even without runs.
  if (fonts.empty()) fonts.push_back("Arial");

  std::string out;
  out.reserve(256 + Text.Runs().size() * 24);
  out += "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  for (std::size_t f = 0; f < fonts.size(); ++f) {
    out += "{\\f";
    AppendInt(out, static_cast<long long>(f));
    out += "\\fnil\\fcharset0 ";
    for (char c : fonts[f]) {
      const auto b = static_cast<unsigned char>(c);
      if (b >= 0x80) AppendEscapedByte(out, b);
      else out += c;
    }
    out += ";}";
  }
  out += "}\r\n{\\colortbl ;";
  for (TColor c : colors) {
    // Red sits in the low byte: 0xFF8000 gives red 0, green 128, blue 255.
    const std::uint32_t rgb = static_cast<std::uint32_t>(c);
    out += "\\red";
    AppendInt(out, rgb & 0xFF);
    out += "\\green";
    AppendInt(out, (rgb >> 8) & 0xFF);
    out += "\\blue";
    AppendInt(out, (rgb >> 16) & 0xFF);
    out += ';';
  }
  out += "}\r\n\\viewkind4\\uc1\\pard";

  // The format in force: nothing is assumed before the first run.
  int curFont = -1, curSize = -1, curColor = -1;
  TFontStyles curStyle = 0;
  bool first = true;
  const auto& runs = Text.Runs();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const TRichFormat& fmt = runs[i].Format;
    bool wrote = false;
    auto word = [&](const char* w, long long v, bool withValue) {
      out += w;
      if (withValue) AppendInt(out, v);
      wrote = true;
    };
    if (first || fontOf[i] != curFont) word("\\f", fontOf[i], true);
    if (first || fmt.HalfPoints != curSize) word("\\fs", fmt.HalfPoints, true);
    const TFontStyles style = fmt.Style & (fsBold | fsItalic | fsUnderline);
    if ((style ^ curStyle) & fsBold) word(style & fsBold ? "\\b" : "\\b0", 0, false);
    if ((style ^ curStyle) & fsItalic) word(style & fsItalic ? "\\i" : "\\i0", 0, false);
    if ((style ^ curStyle) & fsUnderline) word(style & fsUnderline ? "\\ul" : "\\ulnone", 0, false);
    if (first || colorOf[i] != curColor) word("\\cf", colorOf[i], true);
    // The space ends the last control word and is swallowed by the reader; without it a text "5"
    // after \fs20 would read as \fs205.
    if (wrote) out += ' ';
    curFont = fontOf[i];
    curSize = fmt.HalfPoints;
    curStyle = style;
    curColor = colorOf[i];
    first = false;
    for (const char16_t ch : runs[i].Text) {
      switch (ch) {
        case u'\\': out += "\\\\"; continue;
        case u'{': out += "\\{"; continue;
        case u'}': out += "\\}"; continue;
        case u'\n': out += "\\par\r\n"; continue;
        case u'\t': out += "\\tab "; continue;
        default: break;
      }
      if (ch < 0x20) continue;  // control characters (NUL included) are no text
      if (ch < 0x80) {
        out += static_cast<char>(ch);
        continue;
      }
      const int b = CodePointToCp1252(ch);
      if (b >= 0 && !(ch >= 0xD800 && ch <= 0xDFFF)) {
        AppendEscapedByte(out, static_cast<unsigned char>(b));
        continue;
      }
      out += "\\u";
      AppendInt(out, static_cast<std::int16_t>(ch));
      out += '?';
    }
  }
  // The document's own paragraph end, which the reader drops again.
  out += "\\par\r\n}";
  return out;
}
