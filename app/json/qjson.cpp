/*
 * Reads JSON text into a tree of nodes and writes such trees back as text. FromText runs a
 * recursive-descent parser that collects finished children on a per-thread stack until their
 * container closes; a soft failure lets the enclosing container restore the position and decide,
 * while a fatal one unwinds every level. Objects are lists of name/value members, looked up
 * through a name index or by a scan in order. ToText walks the tree by kind code and stores UTF-8
 * bytes in a buffer whose room is made ahead.
 */
#include "app/json/qjson.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

#include "platform/base/textconv.h"

// ---------------------------------------------------------------------------------------
// TQJSONVariant

TQJSONVariant::TQJSONVariant(std::string_view ansi) : value_(Cp1252ToUtf16(ansi)) {}

// Text converts only when all of it is a number. The plus sign is skipped by hand because
// from_chars does not accept one: "+12" gives 12, while "12 " and the empty text throw, as Null
// does.
double TQJSONVariant::AsDouble() const {
  switch (GetKind()) {
    case Kind::Number:
      return std::get<double>(value_);
    case Kind::Boolean:
      return std::get<bool>(value_) ? 1.0 : 0.0;
    case Kind::String: {
      std::string text = Utf16ToCp1252(std::get<std::u16string>(value_));
      auto first = text.data(), last = text.data() + text.size();
      if (first != last && *first == '+') ++first;
      double result = 0;
      auto [ptr, ec] = std::from_chars(first, last, result);
      if (ec == std::errc() && ptr == last && first != last) return result;
      break;
    }
    case Kind::Null:
      break;
  }
  throw EInvalidCast();
}

// Numbers take the form FormatNumber gives them in JSON text, but booleans become True and False
// with a capital, unlike the words in JSON.
std::u16string TQJSONVariant::AsWideString() const {
  switch (GetKind()) {
    case Kind::String:
      return std::get<std::u16string>(value_);
    case Kind::Number:
      return Cp1252ToUtf16(TQJSON::FormatNumber(std::get<double>(value_)));
    case Kind::Boolean:
      return std::get<bool>(value_) ? u"True" : u"False";
    case Kind::Null:
      break;
  }
  throw EInvalidCast();
}

// Only the ASCII letters of a copy are lowered, so "TRUE" and "False" are understood, while other
// text, "1" included, throws. For numbers, everything but zero is true.
bool TQJSONVariant::AsBoolean() const {
  switch (GetKind()) {
    case Kind::Boolean:
      return std::get<bool>(value_);
    case Kind::Number:
      return std::get<double>(value_) != 0;
    case Kind::String: {
      std::u16string text = std::get<std::u16string>(value_);
      for (auto& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      if (text == u"true") return true;
      if (text == u"false") return false;
      break;
    }
    case Kind::Null:
      break;
  }
  throw EInvalidCast();
}

// ---------------------------------------------------------------------------------------
// Values

TQJSONbase* TQJSONbase::ChildByKey(const TQJSONVariant&) { return this; }

namespace {

// Room behind a node for a parsed text: ASCII is widened sixteen bytes at a time.
std::size_t UnitsRoom(const char* ascii, std::size_t count) { return ascii != nullptr && count < 16 ? 16 : count; }

// In the short case sixteen bytes are read and sixteen units written whatever count says. The
// source therefore needs sixteen readable bytes, which ShortPlain checks, and the target needs the
// room UnitsRoom asks for. Units behind count are leftovers outside the returned view.
std::u16string_view StoreText(void* behind, const char* ascii, const char16_t* units, std::size_t count) {
  auto* to = static_cast<char16_t*>(behind);
  if (ascii != nullptr && count < 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ascii));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
  } else if (ascii != nullptr) {
    for (std::size_t i = 0; i < count; ++i) to[i] = static_cast<unsigned char>(ascii[i]);
  } else {
    // An empty text may come with units at nullptr, which memcpy must not be given even for zero
    // bytes.
    if (count != 0) std::memcpy(to, units, count * sizeof(char16_t));
  }
  return std::u16string_view(to, count);
}

}  // namespace

// Node and name share one allocation: the units start directly behind the node, at member + 1, and
// go when the node's memory goes. The name is copied there, so the caller's bytes or scratch units
// may change afterwards.
std::unique_ptr<TQJSONobjectmethod> TQJSONobjectmethod::CreateInline(const char* ascii, const char16_t* units,
                                                                     std::size_t count) {
  void* block = TQJSONbase::operator new(sizeof(TQJSONobjectmethod) + UnitsRoom(ascii, count) * sizeof(char16_t));
  auto* member = ::new (block) TQJSONobjectmethod(InlineName{});
  member->name_ = StoreText(member + 1, ascii, units, count);
  return std::unique_ptr<TQJSONobjectmethod>(member);
}

std::unique_ptr<TQJSONstring> TQJSONstring::CreateInline(const char* ascii, const char16_t* units, std::size_t count) {
  void* block = TQJSONbase::operator new(sizeof(TQJSONstring) + UnitsRoom(ascii, count) * sizeof(char16_t));
  auto* text = ::new (block) TQJSONstring(InlineText{});
  text->text_ = StoreText(text + 1, ascii, units, count);
  return std::unique_ptr<TQJSONstring>(text);
}

TQJSONcustomlist::~TQJSONcustomlist() {
  // Last child first.
  while (!children_.empty()) children_.pop_back();
}

// Positions out of range, -1 included, give nullptr. FieldByName counts on this when MemberIndex
// finds nothing.
TQJSONbase* TQJSONcustomlist::ChildAt(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)].get();
}

// The assignment frees the child that stood there. With an index out of range nothing is stored,
// and the value passed in is freed with the parameter.
void TQJSONcustomlist::PutChildAt(int index, std::unique_ptr<TQJSONbase> value) {
  if (index < 0 || index >= ChildCount()) return;
  children_[static_cast<std::size_t>(index)] = std::move(value);
}

// A number key is cut toward zero, so 2.9 picks child 2. The range test is negated so that NaN
// fails it as well, since converting such a value to int would be undefined. Keys of other kinds
// lead back to the list itself.
TQJSONbase* TQJSONcustomlist::ChildByKey(const TQJSONVariant& key) {
  if (key.GetKind() == TQJSONVariant::Kind::Number) {
    double number = key.AsDouble();
    if (!(number >= INT_MIN && number <= INT_MAX)) return nullptr;
    return ChildAt(static_cast<int>(number));
  }
  return this;
}

TQJSONbase* TQJSONcustomlist::GetChildWithName(int index, std::string& name) const {
  name = std::to_string(index);
  return ChildAt(index);
}

int TQJSONcustomlist::AppendChild(std::unique_ptr<TQJSONbase> value) {
  if (!value) return -1;
  children_.push_back(std::move(value));
  return ChildCount() - 1;
}

// The last child fills the gap, so removal moves one element at most but does not keep the order:
// taking position 1 from A, B, C, D leaves A, D, C. Positions a caller has remembered may be stale
// afterwards.
void TQJSONcustomlist::RemoveChildAt(int index) {
  if (index < 0 || index >= ChildCount()) return;
  auto position = static_cast<std::size_t>(index);
  children_[position].reset();
  if (position + 1 != children_.size()) children_[position] = std::move(children_.back());
  children_.pop_back();
}

int TQJSONcustomlist::PositionOf(const TQJSONbase* value) const {
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == value) return static_cast<int>(i);
  return -1;
}

namespace {

// Tells a missing child from one of the wrong type: nullptr passes through, and the getters below
// turn it into 0, empty text or false, whereas a child of another type throws.
template <typename T>
const T* TypedOrNull(const TQJSONbase* child) {
  if (!child) return nullptr;
  auto typed = dynamic_cast<const T*>(child);
  if (!typed) throw EInvalidCast();
  return typed;
}

}  // namespace

int TQJSONcustomlist::IntAt(int index) const {
  auto number = TypedOrNull<TQJSONnumber>(TypedChildAt(index));
  if (!number) return 0;
  // Cutting the fraction before the range test lets 2147483647.9 still give INT_MAX. NaN fails the
  // negated test and throws.
  long double value = std::trunc(number->Value());
  if (!(value >= INT_MIN && value <= INT_MAX)) throw EInvalidCast();
  return static_cast<int>(value);
}

std::string TQJSONcustomlist::StringAt(int index) const {
  auto text = TypedOrNull<TQJSONstring>(TypedChildAt(index));
  return text ? Utf16ToCp1252(text->Value()) : std::string();
}

std::u16string TQJSONcustomlist::WideStringAt(int index) const {
  auto text = TypedOrNull<TQJSONstring>(TypedChildAt(index));
  return text ? std::u16string(text->Value()) : std::u16string();
}

double TQJSONcustomlist::DoubleAt(int index) const {
  auto number = TypedOrNull<TQJSONnumber>(TypedChildAt(index));
  return number ? static_cast<double>(number->Value()) : 0.0;
}

bool TQJSONcustomlist::BooleanAt(int index) const {
  auto flag = TypedOrNull<TQJSONboolean>(TypedChildAt(index));
  return flag ? flag->Value() : false;
}

int TQJSONlist::AddText(std::string_view ansi) {
  return AppendChild(std::make_unique<TQJSONstring>(Cp1252ToUtf16(ansi)));
}

TQJSONobject::~TQJSONobject() {
  while (!children_.empty()) children_.pop_back();
  name_index_.FreeAllNodes();
}

// Text keys lead to a member's value. A number key goes through the list's version and yields the
// member node at that position, not its value.
TQJSONbase* TQJSONobject::ChildByKey(const TQJSONVariant& key) {
  if (key.GetKind() == TQJSONVariant::Kind::String) return FieldByName(key.AsWideString());
  return TQJSONcustomlist::ChildByKey(key);
}

TQJSONbase* TQJSONobject::GetChildWithName(int index, std::string& name) const {
  name = Utf16ToCp1252(MemberNameAt(index));
  return MemberValueAt(index);
}

// Fills the index for an object the parser left without one. Members are entered in order, and
// AddName keeps the first index of a repeated name, so lookups give the same answer before and
// after. The methods that change the children call this first, while the positions are still those
// of the parse.
void TQJSONobject::EnterPendingNames() {
  if (!names_pending_) return;
  names_pending_ = false;
  for (int i = 0; i < ChildCount(); ++i)
    name_index_.AddName(static_cast<const TQJSONobjectmethod*>(ChildAt(i))->Name(), i);
}

int TQJSONobject::AppendChild(std::unique_ptr<TQJSONbase> value) {
  // A null value fails the cast too. Whatever is refused is freed with the parameter, and -1 tells
  // the caller.
  if (!dynamic_cast<TQJSONobjectmethod*>(value.get())) return -1;
  EnterPendingNames();
  return TQJSONcustomlist::AppendChild(std::move(value));
}

void TQJSONobject::PutChildAt(int index, std::unique_ptr<TQJSONbase> value) {
  if (!dynamic_cast<TQJSONobjectmethod*>(value.get())) return;
  EnterPendingNames();
  TQJSONcustomlist::PutChildAt(index, std::move(value));
}

void TQJSONobject::RemoveChildAt(int index) {
  EnterPendingNames();
  TQJSONcustomlist::RemoveChildAt(index);
}

// A repeated name is appended as a further member, but the index keeps the first one, so
// FieldByName goes on finding the earlier value. A null value adds nothing and returns -1.
int TQJSONobject::AddMember(std::u16string_view name, std::unique_ptr<TQJSONbase> value) {
  if (!value) return -1;
  EnterPendingNames();
  int index = AppendChild(std::make_unique<TQJSONobjectmethod>(std::u16string(name), std::move(value)));
  if (index >= 0 && keeps_name_index_) name_index_.AddName(name, index);
  return index;
}

int TQJSONobject::AddMember(std::string_view name, std::unique_ptr<TQJSONbase> value) {
  // The converted name is a temporary that lives until the call returns, which is long enough
  // because AddMember copies it into the new member.
  return AddMember(std::u16string_view(Cp1252ToUtf16(name)), std::move(value));
}

int TQJSONobject::AddTextMember(std::u16string_view name, std::string_view ansi) {
  return AddMember(name, std::make_unique<TQJSONstring>(Cp1252ToUtf16(ansi)));
}

int TQJSONobject::AddTextMember(std::string_view name, std::string_view ansi) {
  return AddMember(std::u16string_view(Cp1252ToUtf16(name)),
                   std::make_unique<TQJSONstring>(Cp1252ToUtf16(ansi)));
}

// Uses the index once it is filled and scans in order before that. Both ways find the first member
// of a repeated name. The check for an empty name makes the scan answer -1, as Find does, when the
// object keeps an index.
int TQJSONobject::MemberIndex(std::u16string_view name) const {
  if (keeps_name_index_ && !names_pending_) return name_index_.Find(name);
  if (keeps_name_index_ && name.empty()) return -1;
  for (int i = 0; i < ChildCount(); ++i)
    if (static_cast<const TQJSONobjectmethod*>(ChildAt(i))->Name() == name) return i;
  return -1;
}

int TQJSONobject::MemberIndex(std::string_view name) const {
  return MemberIndex(std::u16string_view(Cp1252ToUtf16(name)));
}

TQJSONbase* TQJSONobject::FieldByName(std::u16string_view name) const {
  auto member = static_cast<const TQJSONobjectmethod*>(ChildAt(MemberIndex(name)));
  return member ? member->Value() : nullptr;
}

TQJSONbase* TQJSONobject::FieldByName(std::string_view name) const {
  return FieldByName(std::u16string_view(Cp1252ToUtf16(name)));
}

std::u16string TQJSONobject::MemberNameAt(int index) const {
  auto member = static_cast<const TQJSONobjectmethod*>(ChildAt(index));
  return member ? std::u16string(member->Name()) : std::u16string();
}

// Looks the value up again by name, so with a repeated name each position shows the first member's
// value: for a parsed {"a":1,"a":2}, index 1 gives the node holding 1. Members with an empty name
// give nullptr.
TQJSONbase* TQJSONobject::MemberValueAt(int index) const {
  auto member = static_cast<const TQJSONobjectmethod*>(ChildAt(index));
  if (member == nullptr || member->Name().empty()) return nullptr;
  return FieldByName(member->Name());
}

// ---------------------------------------------------------------------------------------
// Parser

namespace {

// Deeper nesting than any message needs; it keeps hostile input from exhausting the stack.
constexpr int kMaxDepth = 512;

}  // namespace

// The elements of the lists and the members of the objects being read wait on one stack until
// their container is complete; the container then takes them with one allocation of the
// right size.
class TQJSONParser {
public:
  // The stack belongs to the thread and is shared by its parsers, so clearing it here would free
  // the children of another parser still at work: only one may be alive on a thread at a time.
  explicit TQJSONParser(std::string_view text) : text_(text), stack_(Stack()) { stack_.clear(); }
  ~TQJSONParser() { stack_.clear(); }
  TQJSONParser(const TQJSONParser&) = delete;
  TQJSONParser& operator=(const TQJSONParser&) = delete;

  // Reads one value from start on; text that follows it is not looked at.
  std::unique_ptr<TQJSONbase> Run(std::size_t start) {
    pos_ = start;
    auto value = Value();
    if (!value || fatal_) return nullptr;
    return value;
  }

  // The position counts bytes from 0 at the start of the whole text, a skipped byte order mark
  // included. The reasons are 8-bit text in the program's code page.
  std::string Error() const {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "JSON-Fehler bei Byte %zu: %s", error_pos_, error_reason_);
    return buffer;
  }

private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  unsigned char Peek() const { return static_cast<unsigned char>(text_[pos_]); }

  void SkipBlanks() {
    while (!AtEnd() && Peek() <= 32) ++pos_;
  }

  // The failure farthest into the text wins, and of two at the same place the later one. In
  // {"a":tru} the value fails at byte 5, and the object's own complaint at byte 1 does not replace
  // it. In [1,} the list's "']' erwartet" replaces "kein Wert", both at byte 3. Lists that end
  // normally record a failure here too; it is reported only if the whole parse fails.
  std::nullptr_t Fail(std::size_t at, const char* reason) {
    if (!have_error_ || at >= error_pos_) {
      error_pos_ = at;
      error_reason_ = reason;
      have_error_ = true;
    }
    return nullptr;
  }

  // Ends the parse: the containers check fatal_ after each value and unwind without trying to go
  // on. The first fatal error is the one reported, wherever earlier soft failures lay.
  std::nullptr_t Fatal(std::size_t at, const char* reason) {
    if (!fatal_) {
      error_pos_ = at;
      error_reason_ = reason;
      have_error_ = true;
      fatal_ = true;
    }
    return nullptr;
  }

  bool Word(std::string_view word) {
    // substr stops at the end of the text, so a word that is cut short simply does not match.
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // One value at the current position. On failure the position is unspecified; callers
  // that go on restore it.
  std::unique_ptr<TQJSONbase> Value() {
    SkipBlanks();
    if (AtEnd()) return Fail(pos_, "Text endet vor einem Wert");
    switch (Peek()) {
      case 't':
        if (Word("true")) return std::make_unique<TQJSONboolean>(true);
        break;
      case 'f':
        if (Word("false")) return std::make_unique<TQJSONboolean>(false);
        break;
      case 'n':
        if (Word("null")) return std::make_unique<TQJSONnull>();
        break;
      case '"': {
        // Kept because ShortPlain moves pos_ behind the string when it succeeds, and the text is
        // then addressed from the opening quote.
        const std::size_t open = pos_;
        if (const int plain = ShortPlain(); plain >= 0)
          return TQJSONstring::CreateInline(text_.data() + open + 1, nullptr, static_cast<std::size_t>(plain));
        Text text;
        if (!String(text)) return nullptr;
        return TQJSONstring::CreateInline(text.ascii, text.units, text.size);
      }
      case '[':
        return List();
      case '{':
        return Object();
      default:
        if (Peek() == '+' || Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) return Number();
        break;
    }
    return Fail(pos_, "kein Wert");
  }

  bool Digits() {
    std::size_t start = pos_;
    while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++pos_;
    return pos_ > start;
  }

  // The scan by grammar comes first and fixes where the number ends; the conversion then sees
  // exactly those bytes. A leading plus and leading zeros are let through, though JSON has
  // neither.
  std::unique_ptr<TQJSONbase> Number() {
    std::size_t start = pos_;
    bool negative_exponent = false;
    if (Peek() == '+' || Peek() == '-') ++pos_;
    if (!Digits()) return Fail(pos_, "Ziffer erwartet");
    if (!AtEnd() && Peek() == '.') {
      ++pos_;
      if (!Digits()) return Fail(pos_, "Ziffer nach '.' erwartet");
    }
    if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
      ++pos_;
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) negative_exponent = Peek() == '-', ++pos_;
      if (!Digits()) return Fail(pos_, "Ziffer im Exponenten erwartet");
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    if (*first == '+') ++first;
    long double value = 0;
    if (ExactNumber(first, last, value)) return std::make_unique<TQJSONnumber>(value);
    auto [ptr, ec] = std::from_chars(first, last, value);
    // With a negative exponent the value is taken as too small and becomes a zero that keeps its
    // sign, so 1e-5000 reads as 0 while 1e5000 is fatal. The message literal is split because the
    // hex escape would otherwise take the following e as one more digit.
    if (ec == std::errc::result_out_of_range) {
      if (!negative_exponent) return Fatal(start, "Zahl au\xDF" "erhalb des Wertebereichs");
      value = *first == '-' ? -0.0L : 0.0L;  // too small: it is zero
    } else if (ec != std::errc() || ptr != last) {
      return Fatal(start, "Zahl nicht lesbar");
    }
    return std::make_unique<TQJSONnumber>(value);
  }

  // A number of up to 19 significant digits whose decimal exponent is at most 27 either way:
  // both the digits and the power of ten are exact in extended precision, so one multiplication
  // or division gives the correctly rounded value, as the general reader would.
  static bool ExactNumber(const char* first, const char* last, long double& value) {
    const bool negative = *first == '-';
    if (negative) ++first;
    std::uint64_t digits = 0;
    int count = 0, exponent = 0;
    bool fraction = false;
    const char* p = first;
    for (; p != last && *p != 'e' && *p != 'E'; ++p) {
      if (*p == '.') {
        fraction = true;
        continue;
      }
      // Leading zeros are not significant, but behind the point they still shift the exponent. For
      // 0.025 the loop ends with digits 25 and exponent -3, and 25 / 1000 gives the value.
      if (digits == 0 && *p == '0') {
        if (fraction) --exponent;
        continue;
      }
      // Nineteen digits make at most 10^19 - 1, which fits in 64 bits; a twentieth might not.
      if (++count > 19) return false;
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
      if (fraction) --exponent;
    }
    if (p != last) {
      ++p;
      const bool down = *p == '-';
      if (*p == '-' || *p == '+') ++p;
      int e = 0;
      for (; p != last; ++p) {
        // Tested before the next digit is taken, so e stays below 10010 and cannot overflow,
        // however long the exponent is.
        if (e > 1000) return false;
        e = e * 10 + (*p - '0');
      }
      // The digits behind the point have already lowered the exponent: 1.5e3 has digits 15 and
      // exponent -1 + 3 = 2, giving 15 * 100.
      exponent += down ? -e : e;
    }
    if (exponent < -27 || exponent > 27) return false;
    long double power = 1;
    // Each product is exact: 10^27 is 5^27 * 2^27, and 5^27 lies below 2^63, so it fits the 64-bit
    // significand of extended precision.
    for (int k = exponent < 0 ? -exponent : exponent; k > 0; --k) power *= 10;
    const long double whole = static_cast<long double>(digits);
    value = exponent < 0 ? whole / power : whole * power;
    if (negative) value = -value;
    return true;
  }

  static int HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // A string read: plain ASCII in the text, or units in the scratch buffer.
  struct Text {
    // CreateInline chooses by this pointer: set, it shows bytes to be widened; nullptr means that
    // units holds the text, or that the text is empty.
    const char* ascii = nullptr;
    const char16_t* units = nullptr;
    std::size_t size = 0;
  };

  // A string at the opening quote: the bytes up to the first unescaped quote (a backslash
  // hides the byte behind it), unescaped and decoded from UTF-8 in one pass into the parser's
  // scratch buffer, which holds a unit per byte of the text; out shows the text there (or, for
  // short plain ASCII, in the text itself) until the next string is read. Invalid UTF-8 makes the value empty, the parse goes on behind the
  // closing quote.
  // Most strings are short plain ASCII, taken from the text as they stand: when the string at
  // the opening quote is one, its length (below 16), and the position moves behind it; else -1.
  int ShortPlain() {
    const std::size_t open = pos_;
    // The load takes the sixteen bytes behind the quote, so a string too near the end of the text
    // is left to String, even if it is short.
    if (open + 17 > text_.size()) return -1;
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_.data() + open + 1));
    __m128i quotes = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('"'));
    // movemask collects the top bit of each byte, so or-ing in the raw bytes marks those above
    // 0x7F without a comparison of their own.
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(quotes, _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))), chunk)));
    unsigned first = mask & (0u - mask);  // the first quote, backslash or byte above 0x7F
    // The first stop must be a quote. A backslash or high byte before it needs decoding, and with
    // no stop at all first is 0; both give -1. For "abc" the quote is at bit 3, so the length is 3
    // and the position moves five bytes on.
    if (!(first & static_cast<unsigned>(_mm_movemask_epi8(quotes)))) return -1;
    const int plain = __builtin_ctz(mask);
    pos_ = open + static_cast<std::size_t>(plain) + 2;
    return plain;
  }

  bool String(Text& out) {
    const std::size_t open = pos_;
    const char* const text = text_.data();
    const std::size_t end = text_.size();
    if (const int plain = ShortPlain(); plain >= 0) {
      out = Text{text + open + 1, nullptr, static_cast<std::size_t>(plain)};
      return true;
    }
    // The output cannot outrun the input: an escape of two or six bytes gives at most one unit,
    // and a UTF-8 sequence of four bytes gives two.
    char16_t* const start = Scratch();
    char16_t* w = start;
    std::size_t i = open + 1;
    for (;;) {
      // Plain ASCII, most of every message, sixteen bytes at a time: they are widened all at
      // once, and the first quote, backslash or byte above 0x7F among them ends the run (the
      // scratch has room for the units written behind it).
      while (i + 16 <= end) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')),
                                                  _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))),
                                     chunk);
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
        __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 8), _mm_unpackhi_epi8(chunk, zero));
        if (mask != 0) {
          unsigned plain = static_cast<unsigned>(__builtin_ctz(mask));
          w += plain;
          i += plain;
          break;
        }
        w += 16;
        i += 16;
      }
      // Fewer than sixteen bytes may be left here, so the tail of the text goes through the code
      // below byte by byte.
      if (i >= end) return Unterminated(open);
      auto b = static_cast<unsigned char>(text[i]);
      if (b == '"') break;
      if (b < 0x80 && b != '\\') {
        *w++ = b;
        ++i;
        continue;
      }
      if (b == '\\') {
        if (i + 1 >= end) return Unterminated(open);
        auto e = static_cast<unsigned char>(text[i + 1]);
        std::size_t escape = i;
        // Both bytes of the escape are passed before the switch, so its cases only store what they
        // stand for.
        i += 2;
        switch (e) {
          case '"': *w++ = u'"'; break;
          case '\'': *w++ = u'\''; break;
          case '/': *w++ = u'/'; break;
          case '\\': *w++ = u'\\'; break;
          case 'b': *w++ = 8; break;
          case 'f': *w++ = 12; break;
          case 'n': *w++ = 10; break;
          case 'r': *w++ = 13; break;
          case 't': *w++ = 9; break;
          case 'u': {
            unsigned code = 0;
            for (int k = 0; k < 4; ++k) {
              int digit = i + k < end ? HexDigit(static_cast<unsigned char>(text[i + k])) : -1;
              if (digit < 0) {
                // Cut short by the end of the string or of the text: the scan for the
                // closing quote decides which message fits.
                if (!ClosingQuote(escape + 2)) return Unterminated(open);
                Fatal(escape, "ung\xFCltige \\u-Folge");
                return false;
              }
              code = code * 16 + static_cast<unsigned>(digit);
            }
            i += 4;
            *w++ = static_cast<char16_t>(code);
            break;
          }
          default:
            break;  // unknown escape: both bytes are dropped
        }
        continue;
      }
      // A multi-byte UTF-8 sequence.
      unsigned code;
      int more;
      unsigned min;
      // The lead bytes C0 and C1 could only start overlong forms, and those from F5 on exceed
      // U+10FFFF. min catches the other overlong forms: E0 80 AF would give 0x2F, which is below
      // 0x800.
      if (b >= 0xC2 && b <= 0xDF) code = b & 0x1F, more = 1, min = 0x80;
      else if (b >= 0xE0 && b <= 0xEF) code = b & 0x0F, more = 2, min = 0x800;
      else if (b >= 0xF0 && b <= 0xF4) code = b & 0x07, more = 3, min = 0x10000;
      else return Invalid(open, i, out);
      // Checked before the loop, whose condition tests valid first, so no continuation byte is
      // read past the end of the text.
      bool valid = i + static_cast<std::size_t>(more) < end;
      for (int k = 1; valid && k <= more; ++k) {
        auto c = static_cast<unsigned char>(text[i + k]);
        if (c < 0x80 || c > 0xBF) valid = false;
        code = (code << 6) | (c & 0x3F);
      }
      if (!valid || code < min || code > 0x10FFFF) return Invalid(open, i, out);
      i += static_cast<std::size_t>(more) + 1;
      if (code >= 0x10000) {
        // The 20 bits left are split in halves: U+1F600 leaves 0xF600, whose upper ten bits 0x3D
        // give D83D and whose lower ten bits 0x200 give DE00.
        code -= 0x10000;
        *w++ = static_cast<char16_t>(0xD800 + (code >> 10));
        *w++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
      } else {
        // Surrogates written one by one as three bytes, as older senders do, come back
        // as the two units they stood for.
        *w++ = static_cast<char16_t>(code);
      }
    }
    pos_ = i + 1;
    out = Text{nullptr, start, static_cast<std::size_t>(w - start)};
    return true;
  }

  // The position of the quote that ends a string, scanning from inside it; false at the end
  // of the text.
  bool ClosingQuote(std::size_t& i) const {
    while (i < text_.size() && text_[i] != '"') i += text_[i] == '\\' ? 2 : 1;
    // The two-byte step over an escape can carry i past the end, not just to it.
    return i < text_.size();
  }
  bool ClosingQuote(std::size_t&& i) const { return ClosingQuote(i); }

  bool Unterminated(std::size_t open) {
    // A soft failure placed at the opening quote, since the scan has run to the end of the text
    // and that place would tell a reader little.
    Fail(open, "Zeichenkette ohne schlie\xDF" "endes Anf\xFChrungszeichen");
    return false;
  }

  // Invalid UTF-8 at i: the string is empty, the parse goes on behind its closing quote.
  bool Invalid(std::size_t open, std::size_t i, Text& out) {
    if (!ClosingQuote(i)) return Unterminated(open);
    pos_ = i + 1;
    out = {};
    return true;
  }

  // A unit for every byte of the text and sixteen more; kept by the thread for its next parses.
  char16_t* Scratch() {
    thread_local std::u16string scratch;
    // The size depends on the text alone, so within one parse only the first call can move the
    // buffer.
    if (scratch.size() < text_.size() + 16) scratch.resize(text_.size() + 16);
    return scratch.data();
  }

  // Moves the children waiting on the stack above base into the container.
  void TakeChildren(TQJSONcustomlist& container, std::size_t base) {
    // The stack is used in nested fashion: entries below base belong to containers still open
    // further out and are left untouched. The resize then drops the pointers emptied by the moves.
    container.children_.reserve(stack_.size() - base);
    for (std::size_t i = base; i < stack_.size(); ++i) container.children_.push_back(std::move(stack_[i]));
    stack_.resize(base);
  }

  std::unique_ptr<TQJSONbase> List() {
    // Fatal rather than soft, so that no outer level goes on reading after the limit is hit. pos_
    // still stands at the bracket and gives the place for the message.
    if (++depth_ > kMaxDepth) return Fatal(pos_, "zu tief verschachtelt");
    ++pos_;  // '['
    std::size_t base = stack_.size();
    for (;;) {
      std::size_t before = pos_;
      auto element = Value();
      if (fatal_) return Drop(base);
      // This is also how a list ends normally: at ']' Value finds no value. Since a failed Value
      // leaves pos_ anywhere, it goes back to where the element began; if something other than ']'
      // stands there, the list fails below.
      if (!element) {
        pos_ = before;
        break;
      }
      stack_.push_back(std::move(element));
      SkipBlanks();
      // The comma is skipped when present but not demanded, so [1 2] reads like [1,2] and [1,]
      // like [1]. A second comma in a row starts no value and makes the list fail.
      if (!AtEnd() && Peek() == ',') ++pos_;
    }
    SkipBlanks();
    if (AtEnd() || Peek() != ']') {
      Drop(base);
      return Fail(pos_, "']' erwartet");
    }
    ++pos_;
    --depth_;
    auto list = std::make_unique<TQJSONlist>();
    TakeChildren(*list, base);
    return list;
  }

  std::unique_ptr<TQJSONbase> Object() {
    if (++depth_ > kMaxDepth) return Fatal(pos_, "zu tief verschachtelt");
    ++pos_;  // '{'
    std::size_t base = stack_.size();
    std::size_t name_units = 0;
    for (;;) {
      std::size_t before = pos_;
      Text name;
      SkipBlanks();
      // A missing quote records no failure here: it is the normal end at '}', and the check behind
      // the loop reports anything else.
      bool ok = !AtEnd() && Peek() == '"';
      if (ok) {
        const std::size_t open = pos_;
        if (const int plain = ShortPlain(); plain >= 0)
          name = Text{text_.data() + open + 1, nullptr, static_cast<std::size_t>(plain)};
        else
          ok = String(name);
      }
      if (fatal_) return Drop(base);
      if (ok) {
        SkipBlanks();
        ok = !AtEnd() && Peek() == ':';
        if (!ok) Fail(pos_, "':' erwartet");
      }
      std::unique_ptr<TQJSONobjectmethod> member;
      if (ok) {
        ++pos_;
        // Made before the value's strings reuse the scratch.
        member = TQJSONobjectmethod::CreateInline(name.ascii, name.units, name.size);
        member->value_ = Value();
        if (fatal_) return Drop(base);
      }
      // The member may exist without its value; it is then freed with the local pointer and does
      // not reach the stack. pos_ returns to the member's start, where the check for '}' fails.
      if (!member || !member->value_) {
        pos_ = before;
        break;
      }
      name_units += name.size;
      stack_.push_back(std::move(member));
      SkipBlanks();
      if (!AtEnd() && Peek() == ',') ++pos_;
    }
    SkipBlanks();
    if (AtEnd() || Peek() != '}') {
      Drop(base);
      return Fail(pos_, "'}' erwartet");
    }
    ++pos_;
    --depth_;
    auto object = std::make_unique<TQJSONobject>(true);
    std::size_t count = stack_.size() - base;
    // Small objects get no index yet: MemberIndex scans them in order, and the names are entered
    // only if the object is changed later. This spares the tree's allocations for objects that are
    // just read.
    if (count <= static_cast<std::size_t>(TQJSONobject::kMembersFoundInOrder)) {
      object->names_pending_ = count > 0;
    } else {
      // The names are entered while the members still wait on the stack, because TakeChildren
      // empties those pointers. It keeps their order, so i - base is the position each member will
      // have in the object.
      object->name_index_.Reserve(count, name_units);
      for (std::size_t i = base; i < stack_.size(); ++i)
        object->name_index_.AddName(static_cast<TQJSONobjectmethod&>(*stack_[i]).name_, static_cast<int>(i - base));
    }
    TakeChildren(*object, base);
    return object;
  }

  // Frees the children this container had collected; outer levels drop their own. Returning
  // nullptr lets a caller clean up and fail in one statement.
  std::nullptr_t Drop(std::size_t base) {
    stack_.resize(base);
    return nullptr;
  }

  // The waiting children; the thread keeps the vector's room for its next parses.
  static std::vector<std::unique_ptr<TQJSONbase>>& Stack() {
    thread_local std::vector<std::unique_ptr<TQJSONbase>> stack;
    return stack;
  }

  std::string_view text_;
  std::vector<std::unique_ptr<TQJSONbase>>& stack_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  bool fatal_ = false;
  bool have_error_ = false;
  std::size_t error_pos_ = 0;
  // Points to string literals only, so it needs no copy and no owner.
  const char* error_reason_ = "";
};

// The error pointer may be null. When given, it holds a message after a failure and is emptied
// after success. Text that is empty or just a byte order mark is answered here; text of blanks
// alone reaches the parser and fails there.
std::unique_ptr<TQJSONbase> TQJSON::FromText(std::string_view text, std::string* error) {
  std::size_t start = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
  if (start >= text.size()) {
    if (error) *error = "JSON-Fehler: leerer Text";
    return nullptr;
  }
  // Declared before the parser, so it is destroyed after it: children left on the parser's stack
  // are freed while the scope still exists.
  qjson_pool::ArenaScope arena;
  TQJSONParser parser(text);
  auto value = parser.Run(start);
  if (!value && error) *error = parser.Error();
  if (value && error) error->clear();
  return value;
}

// ---------------------------------------------------------------------------------------
// Writer

namespace {

// The value with 15 significant digits in scientific form ("d.dddddddddddddde+x") from the
// nearest double, whose 17 digits are quick to get: the two digits behind the fifteenth decide
// the rounding unless they lie so close to a half that the double's distance from the value
// (up to twelve units of the seventeenth digit) could tip it; then false.
bool ScientificFromDouble(long double value, char* buffer, std::size_t size, std::size_t& length) {
  const double near = static_cast<double>(value);
  // Values outside the normal range of a double go to the general way: subnormals carry too few
  // digits for the estimate. NaN fails the comparison too.
  if (!(std::fabs(near) >= DBL_MIN && std::fabs(near) <= DBL_MAX)) return false;
  char wide[40];
  const auto result = std::to_chars(wide, wide + sizeof wide, near, std::chars_format::scientific, 16);
  std::string_view text(wide, static_cast<std::size_t>(result.ptr - wide));
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t e = text.find('e');
  if (e != 18) return false;  // d.dddddddddddddddd
  char digits[17];
  digits[0] = text[0];
  std::memcpy(digits + 1, text.data() + 2, 16);
  // The sixteenth and seventeenth digit read as a number from 0 to 99, with the half at 50. The
  // double nearest 0.1 prints as 1.0000000000000001e-01, so this is 01 and the first fifteen
  // digits stand.
  const int behind = (digits[15] - '0') * 10 + (digits[16] - '0');
  if (behind >= 36 && behind <= 64) return false;
  int exponent = 0;
  std::string_view exponentText = text.substr(e + 1);
  if (exponentText.front() == '+') exponentText.remove_prefix(1);
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
  if (behind > 50) {
    // Rounding up carries through trailing nines. When all fifteen digits are nines they have
    // become zeros, and the leading one goes into digits[0] with the exponent raised:
    // 9.99999999999999 and 87 behind it give 1.00000000000000 one power higher.
    int k = 14;
    while (k >= 0 && digits[k] == '9') digits[k--] = '0';
    if (k >= 0) {
      ++digits[k];
    } else {
      digits[0] = '1';
      ++exponent;
    }
  }
  char* to = buffer;
  if (negative) *to++ = '-';
  *to++ = digits[0];
  *to++ = '.';
  std::memcpy(to, digits + 1, 14);
  to += 14;
  *to++ = 'e';
  to = std::to_chars(to, buffer + size, exponent).ptr;
  length = static_cast<std::size_t>(to - buffer);
  return true;
}

}  // namespace

// Takes the fifteen digits from the scientific form, drops trailing zeros and places the point
// itself. With exponent 3, digits 15 become 1500; with exponent 1, digits 125 become 12.5; with
// exponent -2, digits 25 become 0.025. Below exponent -5 and from 15 on the E form is used, as in
// 1.5E-7 and 1E15.
std::string TQJSON::FormatNumber(long double value) {
  if (!std::isfinite(value)) return "null";  // JSON has no form for these
  // Negative zero compares equal too, so its sign is not written.
  if (value == 0) return "0";
  char buffer[64];
  std::size_t length = 0;
  if (!ScientificFromDouble(value, buffer, sizeof buffer, length)) {
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    length = static_cast<std::size_t>(result.ptr - buffer);
  }
  std::string_view sci(buffer, length);
  bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  std::string_view exp_text = sci.substr(e + 1);
  // from_chars reads a minus sign but refuses a plus, which the general form writes for positive
  // exponents.
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  if (exponent < -5 || exponent >= 15) {
    out += digits[0];
    if (digits.size() > 1) out += '.' + digits.substr(1);
    out += 'E';
    out += std::to_string(exponent);
  } else if (exponent >= 0) {
    auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out += digits + std::string(whole - digits.size(), '0');
    } else {
      out += digits.substr(0, whole) + '.' + digits.substr(whole);
    }
  } else {
    out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return out;
}

// The writer reads the children of lists and objects directly.
class TQJSONWriter {
public:
  // The cast is unchecked: the value must be a list or an object, which WriteValue has made sure
  // of by the kind code.
  static const auto& Children(const TQJSONbase* value) { return static_cast<const TQJSONcustomlist*>(value)->children_; }
};

namespace {

// The text being written: room is made ahead for the longest form of what comes (a string unit
// takes at most six bytes), then bytes are stored without further checks.
class TextWriter {
public:
  // The pointer holds only until the next call, which may move the buffer. Bytes stored there
  // count only after Advance. Doubling the size keeps the number of moves small for long texts.
  char* Room(std::size_t bytes) {
    if (used_ + bytes > text_.size()) text_.resize(std::max(text_.size() * 2, used_ + bytes));
    return text_.data() + used_;
  }
  // Takes the position behind the last byte written, not a count, and it must lie in the room last
  // handed out.
  void Advance(char* to) { used_ = static_cast<std::size_t>(to - text_.data()); }
  void Put(std::string_view bytes) {
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  void Put(char c) {
    *Room(1) = c;
    ++used_;
  }
  // Cuts off the unused room and moves the text out, so the writer is done with after this call.
  std::string Take() {
    text_.resize(used_);
    return std::move(text_);
  }

private:
  // The size of the string is the room available; used_ says how much of it is written.
  std::string text_ = std::string(256, '\0');
  std::size_t used_ = 0;
};

char* WriteByte(char* to, unsigned char b) {
  static const char kHex[] = "0123456789ABCDEF";
  const char* escape = nullptr;
  switch (b) {
    case 8: escape = "\\b"; break;
    case 9: escape = "\\t"; break;
    case 10: escape = "\\n"; break;
    case 12: escape = "\\f"; break;
    case 13: escape = "\\r"; break;
    case '"': escape = "\\\""; break;
    // JSON allows the slash with or without a backslash; the writer puts one, and the parser takes
    // both forms.
    case '/': escape = "\\/"; break;
    case '\\': escape = "\\\\"; break;
    default:
      if (b < 32) {
        std::memcpy(to, "\\u00", 4);
        to[4] = kHex[b >> 4];
        to[5] = kHex[b & 15];
        return to + 6;
      }
      *to = static_cast<char>(b);
      return to + 1;
  }
  to[0] = escape[0];
  to[1] = escape[1];
  return to + 2;
}

// Units 0x20..0x7F other than the quote, the slash and the backslash stand as they are in the
// text. Eight units from From are checked and narrowed to To at once; the count of them that can
// stand as they are (8 when all can).
inline unsigned PlainOfEight(const char16_t* from, char* to) {
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  // (unit - 0x20) below 0x60 unsigned, compared signed with both sides moved by 0x8000.
  const __m128i printable = _mm_cmplt_epi16(_mm_add_epi16(units, _mm_set1_epi16(static_cast<short>(0x8000 - 0x20))),
                                            _mm_set1_epi16(static_cast<short>(0x8000 + 0x60 - 0x10000)));
  const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('"')),
                                                    _mm_cmpeq_epi16(units, _mm_set1_epi16('/'))),
                                       _mm_cmpeq_epi16(units, _mm_set1_epi16('\\')));
  // Each unit has two bits in the mask, and the inversion leaves those set that cannot stand as
  // they are. With a quote as unit 3, bits 6 and 7 are set, and the lowest of them halved gives 3.
  const unsigned bad = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(special, printable))) ^ 0xFFFFu;
  // Eight bytes are stored whatever the count is, so to needs that much room; bytes from the first
  // special unit on are overwritten by the caller.
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(units, units));
  return bad == 0 ? 8 : static_cast<unsigned>(__builtin_ctz(bad)) / 2;
}

// The same rule as in PlainOfEight for one unit; the two must agree, or a character would be
// written differently depending on its place in the string.
inline bool IsPlain(char16_t unit) { return unit >= 0x20 && unit < 0x80 && unit != '"' && unit != '/' && unit != '\\'; }

// Writes the unit at i in at most six bytes, the bound on which WriteString bases its room. For a
// surrogate pair i moves one further onto the second unit, and the caller's own step then passes
// it.
char* WriteUnit(char* to, std::u16string_view text, std::size_t& i) {
  static const char kHex[] = "0123456789ABCDEF";
  unsigned code = text[i];
  if (code < 0x80) return WriteByte(to, static_cast<unsigned char>(code));
  if (code < 0x800) {
    to[0] = static_cast<char>(0xC0 | (code >> 6));
    to[1] = static_cast<char>(0x80 | (code & 0x3F));
    return to + 2;
  }
  if (code >= 0xD800 && code < 0xE000) {
    if (code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // Puts the halves back together: D83D and DE00 give 0x10000 + 0xF400 + 0x200, which is
      // U+1F600.
      unsigned full = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
      to[0] = static_cast<char>(0xF0 | (full >> 18));
      to[1] = static_cast<char>(0x80 | ((full >> 12) & 0x3F));
      to[2] = static_cast<char>(0x80 | ((full >> 6) & 0x3F));
      to[3] = static_cast<char>(0x80 | (full & 0x3F));
      return to + 4;
    }
    // A lone surrogate has no UTF-8 form; the escape keeps it.
    to[0] = '\\';
    to[1] = 'u';
    for (int k = 0, shift = 12; shift >= 0; ++k, shift -= 4) to[2 + k] = kHex[(code >> shift) & 15];
    return to + 6;
  }
  to[0] = static_cast<char>(0xE0 | (code >> 12));
  to[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  to[2] = static_cast<char>(0x80 | (code & 0x3F));
  return to + 3;
}

void WriteString(TextWriter& out, std::u16string_view text) {
  // Six bytes a unit at most, the quotes, and room for the last eight narrowed at once.
  char* to = out.Room(6 * text.size() + 2 + 8);
  *to++ = '"';
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i + 8 <= size) {
    const unsigned plain = PlainOfEight(text.data() + i, to);
    to += plain;
    i += plain;
    // The unit that stopped the run is written singly, and the next eight are taken from right
    // behind it, wherever that falls.
    if (plain < 8) {
      to = WriteUnit(to, text, i);
      ++i;
    }
  }
  for (; i < size; ++i) {
    if (IsPlain(text[i]))
      *to++ = static_cast<char>(text[i]);
    else
      to = WriteUnit(to, text, i);
  }
  *to++ = '"';
  out.Advance(to);
}

// Whole numbers below 10^15 are their digits (what FormatNumber gives them, quicker).
void WriteNumber(TextWriter& out, long double value) {
  // The limit is where FormatNumber changes to the E form, so both ways give the same text.
  // Infinity passes the first comparison but not the second, and NaN fails the first; both reach
  // FormatNumber and become null.
  if (value == std::trunc(value) && std::fabs(value) < 1e15L && value != 0) {
    char* to = out.Room(24);
    out.Advance(std::to_chars(to, to + 24, static_cast<long long>(value)).ptr);
    return;
  }
  out.Put(TQJSON::FormatNumber(value));
}

// Calls itself for children, so the stack needed grows with the depth of the tree; kMaxDepth
// bounds it for parsed trees, not for trees put together by calls.
void WriteValue(TextWriter& out, const TQJSONbase* value) {
  if (!value) return;
  switch (value->KindCode()) {
    case jsNumber:
      WriteNumber(out, static_cast<const TQJSONnumber*>(value)->Value());
      return;
    case jsString:
      WriteString(out, static_cast<const TQJSONstring*>(value)->Value());
      return;
    case jsBoolean:
      out.Put(static_cast<const TQJSONboolean*>(value)->Value() ? std::string_view("true") : std::string_view("false"));
      return;
    case jsNull:
      out.Put(std::string_view("null"));
      return;
    case jsList: {
      out.Put('[');
      bool first = true;
      for (const auto& child : TQJSONWriter::Children(value)) {
        if (!first) out.Put(',');
        first = false;
        WriteValue(out, child.get());
      }
      out.Put(']');
      return;
    }
    case jsObject: {
      out.Put('{');
      bool first = true;
      for (const auto& child : TQJSONWriter::Children(value)) {
        if (!first) out.Put(',');
        first = false;
        auto member = static_cast<const TQJSONobjectmethod*>(child.get());
        WriteString(out, member->Name());
        out.Put(':');
        WriteValue(out, member->Value());
      }
      out.Put('}');
      return;
    }
    default:
      // A member handed in by itself comes out as name, colon and value, without braces around it.
      if (auto member = dynamic_cast<const TQJSONobjectmethod*>(value)) {
        WriteString(out, member->Name());
        out.Put(':');
        WriteValue(out, member->Value());
      }
      return;
  }
}

}  // namespace

// A null value writes nothing, so the result is then an empty string.
std::string TQJSON::ToText(const TQJSONbase* value) {
  TextWriter out;
  WriteValue(out, value);
  return out.Take();
}
