/*
 * Turns RTF or plain Windows-1252 bytes into runs of uniformly formatted UTF-16 text. The reader
 * makes one pass over the bytes: braces save and restore a per-group state, control words change
 * that state or the font and colour tables, and characters go to whichever destination the current
 * group has. Text collects in a pending buffer that is handed to the result only when a character
 * arrives in a different format, so format changes with no text between them make no run. Font and
 * colour numbers are resolved when a word uses them, so a table must come before the text that
 * refers to it.
 */
#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/base/textconv.h"
#include "platform/gui/richedit/rtf.h"

// ---- TRichText

void TRichText::Append(const TRichFormat& Format, std::u16string_view Text) {
  // Dropping empty text here and joining equal neighbours below keeps the rule that runs are never
  // empty and adjacent ones always differ in format.
  if (Text.empty()) return;
  if (!runs_.empty() && runs_.back().Format == Format)
    runs_.back().Text += Text;
  else
    runs_.push_back(TRichRun{Format, std::u16string(Text)});
}

void TRichText::Append(const TRichFormat& Format, char16_t C) { Append(Format, std::u16string_view(&C, 1)); }

std::u16string TRichText::PlainText() const {
  std::u16string s;
  for (const TRichRun& r : runs_) s += r.Text;
  return s;
}

// Looks at the opening five characters only, so "{\rtf1" passes and empty or all-blank data does
// not.
bool IsRtf(std::string_view Data) {
  std::size_t i = 0;
  while (i < Data.size() && (Data[i] == ' ' || Data[i] == '\t' || Data[i] == '\r' || Data[i] == '\n')) ++i;
  return Data.substr(i, 5) == "{\\rtf";
}

// Unlike the RTF reader it keeps a final paragraph end: "a\r\nb\r" becomes "a\nb\n". Empty input
// gives a text with no runs.
TRichText PlainToRich(std::string_view Text, const TRichFormat& Format) {
  std::u16string s;
  s.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const auto b = static_cast<unsigned char>(Text[i]);
    if (b == 0) continue;
    if (b == '\r') {
      // Steps over the LF of a CR LF pair, which would otherwise end a second paragraph.
      if (i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      s += u'\n';
      continue;
    }
    s += static_cast<char16_t>(Cp1252ToCodePoint(b));
  }
  TRichText t;
  t.Append(Format, s);
  return t;
}

namespace {

enum class Dest { Text, FontTable, ColorTable, Skip };

enum class Word {
  Unknown, Par, Tab, Plain, Bold, Italic, Underline, UnderlineNone, FontSize, Font, Color, Uc, U,
  Deff, Red, Green, Blue, FontTable, ColorTable, SkipDest, Pard, Char
};

struct WordInfo {
  Word word;
  char16_t ch = 0;  // for Word::Char
};

// Built once, on first use. The keys are views of string literals, so they stay valid for the
// whole run; lookup is case-sensitive. Table rows and cells are flattened to paragraph ends and
// tabs.
const std::unordered_map<std::string_view, WordInfo>& Words() {
  static const std::unordered_map<std::string_view, WordInfo> words = [] {
    std::unordered_map<std::string_view, WordInfo> w;
    w["par"] = {Word::Par};
    w["line"] = {Word::Par};
    w["row"] = {Word::Par};
    w["page"] = {Word::Par};
    w["sect"] = {Word::Par};
    w["tab"] = {Word::Tab};
    w["cell"] = {Word::Tab};
    w["plain"] = {Word::Plain};
    w["pard"] = {Word::Pard};
    w["b"] = {Word::Bold};
    w["i"] = {Word::Italic};
    w["ul"] = {Word::Underline};
    w["ulnone"] = {Word::UnderlineNone};
    w["fs"] = {Word::FontSize};
    w["f"] = {Word::Font};
    w["cf"] = {Word::Color};
    w["uc"] = {Word::Uc};
    w["u"] = {Word::U};
    w["deff"] = {Word::Deff};
    w["red"] = {Word::Red};
    w["green"] = {Word::Green};
    w["blue"] = {Word::Blue};
    w["fonttbl"] = {Word::FontTable};
    w["colortbl"] = {Word::ColorTable};
    for (const char* d : {"stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
                          "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "fldinst",
                          "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl",
                          "listtable", "listoverridetable", "rsidtbl", "generator", "filetbl", "revtbl",
                          "pntext", "pntxta", "pntxtb", "bkmkstart", "bkmkend", "private", "xe", "tc",
                          "txe", "atnid", "atnauthor", "comment", "doccomm", "operator", "title",
                          "subject", "author", "keywords", "category", "company", "manager", "mmathPr",
                          "userprops", "nonshppict", "shpinst", "template"})
      w[d] = {Word::SkipDest};
    w["emdash"] = {Word::Char, 0x2014};
    w["endash"] = {Word::Char, 0x2013};
    w["lquote"] = {Word::Char, 0x2018};
    w["rquote"] = {Word::Char, 0x2019};
    w["ldblquote"] = {Word::Char, 0x201C};
    w["rdblquote"] = {Word::Char, 0x201D};
    w["bullet"] = {Word::Char, 0x2022};
    w["emspace"] = {Word::Char, 0x2003};
    w["enspace"] = {Word::Char, 0x2002};
    return w;
  }();
  return words;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Serves a single reading: Run moves the result out, and the bytes are only viewed, so they must
// outlive the object.
class Reader {
public:
  Reader(std::string_view Data, const TRichFormat& Default) : data_(Data), default_(Default) {
    state_.fmt = Default;
    pendingFmt_ = Default;
  }

  TRichText Run() {
    const std::size_t n = data_.size();
    while (pos_ < n && !done_) {
      const char c = data_[pos_++];
      switch (c) {
        case '{':
          skip_ = 0;
          // 256 groups may be open at once; the next opening brace stops the reading and keeps the
          // text so far.
          if (static_cast<int>(stack_.size()) >= kRtfMaxGroupDepth) {
            done_ = true;
            break;
          }
          // The new group goes on with a copy of the current state, which is how groups nested in
          // a skipped destination stay skipped.
          stack_.push_back(state_);
          if (state_.dest == Dest::FontTable) fontName_.clear();
          break;
        case '}':
          skip_ = 0;
          EndGroup();
          break;
        case '\\':
          ControlWord();
          break;
        case '\r':
        case '\n':
        case '\0':
          break;
        default:
          Character(static_cast<unsigned char>(c));
          break;
      }
    }
    // The last paragraph end is the document's own (writers put it after the last line).
    if (!pending_.empty() && pending_.back() == u'\n') pending_.pop_back();
    // Emit flushes only just before it adds a character, so the last one emitted is still pending
    // here; that is why the check above can find it. Only one paragraph end goes: "a\par\par"
    // gives "a\n".
    Flush();
    return std::move(out_);
  }

private:
  // What a closing brace undoes. Tables, pending text and the fallback count live outside it, so
  // fonts and colours defined in a group remain after it closes.
  struct State {
    TRichFormat fmt;
    Dest dest = Dest::Text;
    int uc = 1;
  };

  void EndGroup() {
    if (stack_.empty()) {
      done_ = true;  // the document's closing brace
      return;
    }
    // Stores a name that had no closing semicolon, as in "{\f0 Arial}". It must run before the
    // state is restored, while the destination is still the font table.
    if (state_.dest == Dest::FontTable) EndFontEntry();
    // Entries are often groups of their own inside the table, so the table ends only when the
    // enclosing group has another destination.
    const bool fontTableEnds = state_.dest == Dest::FontTable && stack_.back().dest != Dest::FontTable;
    state_ = stack_.back();
    stack_.pop_back();
    dirty_ = true;
    if (fontTableEnds) ApplyDefaultFont();
    if (stack_.empty()) done_ = true;
  }

  void Character(unsigned char b) {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    switch (state_.dest) {
      case Dest::Text:
        Emit(static_cast<char16_t>(Cp1252ToCodePoint(b)));
        break;
      case Dest::FontTable:
        if (b == ';')
          EndFontEntry();
        else
          fontName_ += static_cast<char>(b);
        break;
      case Dest::ColorTable:
        if (b == ';') {
          // An entry without components is the automatic colour. In
          // "\colortbl;\red255\green0\blue0;" the first semicolon stores automatic as entry 0 and
          // the second stores red as entry 1.
          colors_.push_back(colorSet_ ? RGB(static_cast<std::uint8_t>(red_), static_cast<std::uint8_t>(green_),
                                            static_cast<std::uint8_t>(blue_))
                                      : clWindowText);
          red_ = green_ = blue_ = 0;
          colorSet_ = false;
        }
        break;
      case Dest::Skip:
        break;
    }
  }

  void Emit(char16_t c) {
    if (c < 0x20 && c != u'\t' && c != u'\n') return;  // control characters are no text
    // The flag saves comparing formats for every character. A change that was undone before any
    // text came, such as "\b\b0", compares equal and does not split the run.
    if (dirty_) {
      if (!(state_.fmt == pendingFmt_)) {
        Flush();
        pendingFmt_ = state_.fmt;
      }
      dirty_ = false;
    }
    pending_ += c;
  }

  void Flush() {
    out_.Append(pendingFmt_, pending_);
    pending_.clear();
  }

  // Runs at a semicolon and again at the group's end. The second call finds an empty name and
  // returns, leaving the stored font as it is.
  void EndFontEntry() {
    std::string name;
    for (char c : fontName_)
      if (c != ';' && c != '{' && c != '}' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) name += c;
    fontName_.clear();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const std::size_t first = name.find_first_not_of(' ');
    name.erase(0, first == std::string::npos ? name.size() : first);
    if (name.empty() || fontIndex_ < 0) return;
    fonts_[fontIndex_] = name;
    fontIndex_ = -1;
  }

  std::string FontName(int Index) const {
    const auto it = fonts_.find(Index);
    return it != fonts_.end() ? it->second : default_.FontName;
  }

  // \deff usually precedes the font table, so its number can be resolved only once the table
  // closes. The saved states get the font too, or closing a group would bring the old one back.
  void ApplyDefaultFont() {
    if (fonts_.count(deff_) != 0) {
      state_.fmt.FontName = FontName(deff_);
      for (State& s : stack_) s.fmt.FontName = state_.fmt.FontName;
      dirty_ = true;
    }
  }

  void ControlWord() {
    if (pos_ >= data_.size()) return;
    const char c = data_[pos_];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
      ++pos_;
      ControlSymbol(c);
      return;
    }
    const std::size_t start = pos_;
    while (pos_ < data_.size() && ((data_[pos_] >= 'a' && data_[pos_] <= 'z') || (data_[pos_] >= 'A' && data_[pos_] <= 'Z')))
      ++pos_;
    // Only the first 32 letters are looked up, though the whole word is consumed.
    const std::string_view word = data_.substr(start, std::min<std::size_t>(pos_ - start, 32));
    bool hasParam = false;
    bool negative = false;
    long long param = 0;
    // A minus sign belongs to the word only when a digit follows; otherwise it stays in the input
    // as text.
    if (pos_ < data_.size() && data_[pos_] == '-' && pos_ + 1 < data_.size() && data_[pos_ + 1] >= '0' &&
        data_[pos_ + 1] <= '9') {
      negative = true;
      ++pos_;
    }
    while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
      hasParam = true;
      // Stops growing at nine digits, at most 999999999, so the value fits an int; further digits
      // are consumed and ignored.
      if (param < 100000000) param = param * 10 + (data_[pos_] - '0');
      ++pos_;
    }
    // One space ends the word and is part of it; a second one is text, so "\b  x" gives " x".
    if (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
    if (negative) param = -param;
    const bool star = star_;
    star_ = false;
    const auto& words = Words();
    const auto it = words.find(word);
    const WordInfo info = it != words.end() ? it->second : WordInfo{Word::Unknown};
    if (star && info.word != Word::FontTable && info.word != Word::ColorTable) {
      state_.dest = Dest::Skip;  // an optional destination we do not know
      return;
    }
    Apply(info, hasParam, static_cast<int>(param));
  }

  void ControlSymbol(char c) {
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Character(static_cast<unsigned char>(c));
        break;
      case '~':
        // While a fallback is skipped or outside text, a plain space goes through Character
        // instead, so it is counted, or added to a font name.
        if (state_.dest == Dest::Text && skip_ == 0) Emit(0x00A0);
        else Character(' ');
        break;
      case '_':
        if (state_.dest == Dest::Text && skip_ == 0) Emit(0x2011);
        else Character('-');
        break;
      case '*':
        star_ = true;
        break;
      case '\'': {
        const int hi = pos_ < data_.size() ? HexDigit(data_[pos_]) : -1;
        const int lo = pos_ + 1 < data_.size() ? HexDigit(data_[pos_ + 1]) : -1;
        if (hi < 0 || lo < 0) {  // a broken escape and its digits stand for nothing
          pos_ += hi < 0 ? 0 : 1;
          return;
        }
        pos_ += 2;
        Character(static_cast<unsigned char>(hi * 16 + lo));
        break;
      }
      case '\r':
      case '\n':
        if (state_.dest == Dest::Text && skip_ == 0) Emit(u'\n');
        break;
      default:
        break;  // "\-" (optional hyphen) and the rest stand for nothing
    }
  }

  void Apply(const WordInfo& info, bool hasParam, int param) {
    const bool text = state_.dest == Dest::Text;
    switch (info.word) {
      case Word::Par:
        if (text) Emit(u'\n');
        break;
      case Word::Tab:
        if (text) Emit(u'\t');
        break;
      case Word::Char:
        if (text) Emit(info.ch);
        break;
      case Word::U:
        if (text) Emit(static_cast<char16_t>(static_cast<std::uint16_t>(param)));
        skip_ = state_.uc;
        return;  // the fallback characters follow
      case Word::Uc:
        state_.uc = std::clamp(param, 0, 16);
        break;
      case Word::Plain:
        state_.fmt = default_;
        state_.fmt.FontName = FontName(deff_);
        dirty_ = true;
        break;
      case Word::Bold:
      case Word::Italic:
      case Word::Underline: {
        const TFontStyles bit = info.word == Word::Bold ? fsBold : info.word == Word::Italic ? fsItalic : fsUnderline;
        // A bare word or a nonzero parameter switches the style on, and 0 switches it off: "\b"
        // and "\b1" against "\b0".
        if (!hasParam || param != 0) state_.fmt.Style |= bit;
        else state_.fmt.Style &= ~bit;
        dirty_ = true;
        break;
      }
      case Word::UnderlineNone:
        state_.fmt.Style &= ~static_cast<TFontStyles>(fsUnderline);
        dirty_ = true;
        break;
      case Word::FontSize:
        // A missing, zero or negative size leaves the current one; larger ones are capped at 3276
        // half points, which is 1638 points.
        if (hasParam && param > 0) state_.fmt.HalfPoints = std::min(param, 3276);
        dirty_ = true;
        break;
      case Word::Font:
        // Inside the font table \f names the entry being defined; elsewhere it selects a font, and
        // a number not in the table gives the default font name.
        if (state_.dest == Dest::FontTable) {
          fontIndex_ = param;
          fontName_.clear();
        } else {
          state_.fmt.FontName = FontName(param);
          dirty_ = true;
        }
        break;
      case Word::Color:
        // Entry 0, negative numbers and numbers past the table all give the automatic colour.
        state_.fmt.Color = param > 0 && param < static_cast<int>(colors_.size()) ? colors_[static_cast<std::size_t>(param)]
                                                                             : clWindowText;
        dirty_ = true;
        break;
      case Word::Deff:
        deff_ = param;
        break;
      case Word::Red:
      case Word::Green:
      case Word::Blue:
        if (state_.dest == Dest::ColorTable) {
          const int v = std::clamp(param, 0, 255);
          (info.word == Word::Red ? red_ : info.word == Word::Green ? green_ : blue_) = v;
          // Tells an explicit black, "\red0\green0\blue0", from an empty entry, since both leave
          // the components at 0.
          colorSet_ = true;
        }
        break;
      case Word::FontTable:
        state_.dest = Dest::FontTable;
        fontIndex_ = -1;
        fontName_.clear();
        break;
      case Word::ColorTable:
        state_.dest = Dest::ColorTable;
        colors_.clear();
        red_ = green_ = blue_ = 0;
        colorSet_ = false;
        break;
      case Word::SkipDest:
        state_.dest = Dest::Skip;
        break;
      case Word::Pard:
      case Word::Unknown:
        break;
    }
    // A control word ends the fallback of \u only as one of its characters.
    if (skip_ > 0) --skip_;
  }

  std::string_view data_;
  std::size_t pos_ = 0;
  TRichFormat default_;
  State state_;
  std::vector<State> stack_;
  bool done_ = false;
  bool star_ = false;
  int skip_ = 0;
  bool dirty_ = false;
  TRichFormat pendingFmt_;
  std::u16string pending_;
  TRichText out_;
  std::unordered_map<int, std::string> fonts_;
  int fontIndex_ = -1;
  std::string fontName_;
  int deff_ = 0;
  std::vector<TColor> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorSet_ = false;
};

}  // namespace

TRichText ReadRtf(std::string_view Rtf, const TRichFormat& Default) { return Reader(Rtf, Default).Run(); }
