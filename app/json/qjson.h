// The program's JSON library: a tree of value objects, builders for it, a parser from
// UTF-8 text (TQJSON::FromText) and a writer of compact UTF-8 text (TQJSON::ToText).
// Strings and member names are wide strings inside the tree; numbers are extended
// precision and always use '.' as decimal separator, whatever the locale.
//
// Ownership: a list or object owns its children, a member owns its value. Builders take a
// std::unique_ptr and hand it to the parent. Lookups return plain pointers that stay valid
// as long as the tree does; "absent" is nullptr.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "app/json/bal_tree.h"
#include "app/json/node_pool.h"
#include "platform/base/invalid_cast.h"
#include "platform/base/object.h"

// The loose value that GetVariant and PutVariant exchange and that ChildByKey takes as key:
// null, a boolean, a number or a wide string. 8-bit text is taken as Windows-1252.
class TQJSONVariant {
public:
  enum class Kind { Null, Boolean, Number, String };

  TQJSONVariant() = default;
  TQJSONVariant(bool value) : value_(value) {}
  TQJSONVariant(double value) : value_(value) {}
  template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  TQJSONVariant(T value) : value_(static_cast<double>(value)) {}
  TQJSONVariant(std::u16string value) : value_(std::move(value)) {}
  TQJSONVariant(const char16_t* value) : value_(std::u16string(value)) {}
  TQJSONVariant(std::string_view ansi);
  TQJSONVariant(const std::string& ansi) : TQJSONVariant(std::string_view(ansi)) {}
  TQJSONVariant(const char* ansi) : TQJSONVariant(std::string_view(ansi)) {}

  Kind GetKind() const { return static_cast<Kind>(value_.index()); }
  bool IsNull() const { return GetKind() == Kind::Null; }

  // Conversions; one that cannot be made raises EInvalidCast.
  double AsDouble() const;
  std::u16string AsWideString() const;
  bool AsBoolean() const;

  bool operator==(const TQJSONVariant&) const = default;

private:
  std::variant<std::monostate, bool, double, std::u16string> value_;
};

enum TQJSONKind { jsBase = 0, jsNumber = 1, jsString = 2, jsBoolean = 3, jsNull = 4, jsList = 5, jsObject = 6 };

class TQJSONbase : public TObject {
public:
  TQJSONbase() = default;

  // Nodes come from the tree's node memory (app/json/node_pool.h).
  static void* operator new(std::size_t size) { return qjson_pool::Allocate(size); }
  static void operator delete(void* block) { qjson_pool::Release(block); }

  virtual TQJSONVariant GetVariant() const { return {}; }
  virtual void PutVariant(const TQJSONVariant&) {}
  // Lists and objects: the child at the index (for an object the member, not its value),
  // nullptr outside 0..count-1.
  virtual TQJSONbase* ChildAt(int) const { return nullptr; }
  // Lists and objects: replaces the child inside 0..count-1; outside nothing happens.
  virtual void PutChildAt(int, std::unique_ptr<TQJSONbase>) {}
  virtual int ChildCount() const { return 0; }
  // Base: the value itself. List: a numeric key gives ChildAt. Object: a string key gives
  // FieldByName, any other key behaves as for a list.
  virtual TQJSONbase* ChildByKey(const TQJSONVariant& key);
  virtual int KindCode() const { return jsBase; }
  virtual const char* KindName() const { return "jsBase"; }
};

class TQJSONnumber : public TQJSONbase {
public:
  explicit TQJSONnumber(long double value = 0) : value_(value) {}
  long double Value() const { return value_; }
  void SetValue(long double value) { value_ = value; }

  TQJSONVariant GetVariant() const override { return static_cast<double>(value_); }
  void PutVariant(const TQJSONVariant& value) override { value_ = value.AsDouble(); }
  int KindCode() const override { return jsNumber; }
  const char* KindName() const override { return "jsNumber"; }

private:
  long double value_;
};

// The text of a parsed string is kept behind the node, in the same block; a text set later is
// kept in a string of the node's own.
class TQJSONstring : public TQJSONbase {
public:
  TQJSONstring() = default;
  explicit TQJSONstring(std::u16string value) { SetValue(std::move(value)); }
  static std::unique_ptr<TQJSONstring> CreateFromText(std::u16string value) {
    return std::make_unique<TQJSONstring>(std::move(value));
  }
  std::u16string_view Value() const { return text_; }
  void SetValue(std::u16string value) {
    if (own_)
      *own_ = std::move(value);
    else
      own_ = std::make_unique<std::u16string>(std::move(value));
    text_ = *own_;
  }

  TQJSONVariant GetVariant() const override { return std::u16string(text_); }
  void PutVariant(const TQJSONVariant& value) override { SetValue(value.AsWideString()); }
  int KindCode() const override { return jsString; }
  const char* KindName() const override { return "jsString"; }

private:
  friend class TQJSONParser;
  struct InlineText {};
  explicit TQJSONstring(InlineText) {}
  // A node with the text behind it: count units, or (ascii set) count bytes of plain ASCII
  // that are followed by at least 16 - count readable bytes.
  static std::unique_ptr<TQJSONstring> CreateInline(const char* ascii, const char16_t* units, std::size_t count);

  std::unique_ptr<std::u16string> own_;  // a text set after the node was made
  std::u16string_view text_;
};

class TQJSONboolean : public TQJSONbase {
public:
  explicit TQJSONboolean(bool value = false) : value_(value) {}
  bool Value() const { return value_; }
  void SetValue(bool value) { value_ = value; }

  TQJSONVariant GetVariant() const override { return value_; }
  void PutVariant(const TQJSONVariant& value) override { value_ = value.AsBoolean(); }
  int KindCode() const override { return jsBoolean; }
  const char* KindName() const override { return "jsBoolean"; }

private:
  bool value_;
};

class TQJSONnull : public TQJSONbase {
public:
  int KindCode() const override { return jsNull; }
  const char* KindName() const override { return "jsNull"; }
};

// An ordered list of owned children; the common base of list and object.
class TQJSONcustomlist : public TQJSONbase {
public:
  ~TQJSONcustomlist() override;

  TQJSONbase* ChildAt(int index) const override;
  void PutChildAt(int index, std::unique_ptr<TQJSONbase> value) override;
  int ChildCount() const override { return static_cast<int>(children_.size()); }
  TQJSONbase* ChildByKey(const TQJSONVariant& key) override;

  // List: name := the index as decimal text, result ChildAt. Object: name := the member's
  // name as 8-bit text, result MemberValueAt.
  virtual TQJSONbase* GetChildWithName(int index, std::string& name) const;
  // Appends and returns the new index; an absent value is refused with -1.
  virtual int AppendChild(std::unique_ptr<TQJSONbase> value);
  // Frees the child; the last child moves into its place.
  virtual void RemoveChildAt(int index);
  // Index of that very object among the children, -1 when absent.
  int PositionOf(const TQJSONbase* value) const;

  // Typed getters: an absent child gives the neutral value; a child of another kind raises
  // EInvalidCast. IntAt truncates toward zero; StringAt converts to Windows-1252.
  int IntAt(int index) const;
  std::string StringAt(int index) const;
  std::u16string WideStringAt(int index) const;
  double DoubleAt(int index) const;
  bool BooleanAt(int index) const;

protected:
  friend class TQJSONParser;
  friend class TQJSONWriter;

  // The value the typed getters read: the child (list) or the member's value (object).
  virtual TQJSONbase* TypedChildAt(int index) const { return ChildAt(index); }

  std::vector<std::unique_ptr<TQJSONbase>, qjson_pool::NodeAllocator<std::unique_ptr<TQJSONbase>>> children_;
};

class TQJSONlist : public TQJSONcustomlist {
public:
  int KindCode() const override { return jsList; }
  const char* KindName() const override { return "jsList"; }

  int AddElement(std::unique_ptr<TQJSONbase> value) { return AppendChild(std::move(value)); }
  // Appends a string value made from 8-bit text.
  int AddText(std::string_view ansi);
};

// One member of an object: a name and an owned value (which may be absent). The name of a
// parsed member is kept behind the node, in the same block.
class TQJSONobjectmethod : public TQJSONbase {
public:
  TQJSONobjectmethod(std::u16string name, std::unique_ptr<TQJSONbase> value)
      : own_name_(std::make_unique<std::u16string>(std::move(name))), name_(*own_name_), value_(std::move(value)) {}
  std::u16string_view Name() const { return name_; }
  TQJSONbase* Value() const { return value_.get(); }

private:
  friend class TQJSONParser;
  struct InlineName {};
  explicit TQJSONobjectmethod(InlineName) {}
  // A member without its value yet, its name behind the node (given as for TQJSONstring).
  static std::unique_ptr<TQJSONobjectmethod> CreateInline(const char* ascii, const char16_t* units, std::size_t count);

  std::unique_ptr<std::u16string> own_name_;  // the name of a member made by the program
  std::u16string_view name_;
  std::unique_ptr<TQJSONbase> value_;
};

class TQJSONobject : public TQJSONcustomlist {
public:
  // Every object the program makes keeps a name index.
  explicit TQJSONobject(bool keeps_name_index = true) : keeps_name_index_(keeps_name_index) {}
  ~TQJSONobject() override;

  bool KeepsNameIndex() const { return keeps_name_index_; }

  int KindCode() const override { return jsObject; }
  const char* KindName() const override { return "jsObject"; }
  TQJSONbase* ChildByKey(const TQJSONVariant& key) override;
  TQJSONbase* GetChildWithName(int index, std::string& name) const override;
  // Only members (TQJSONobjectmethod) are taken; other values are refused with -1.
  int AppendChild(std::unique_ptr<TQJSONbase> value) override;
  void PutChildAt(int index, std::unique_ptr<TQJSONbase> value) override;
  void RemoveChildAt(int index) override;

  // Appends a member; an absent value is refused with -1. Names given as 8-bit text are
  // taken as Windows-1252.
  int AddMember(std::u16string_view name, std::unique_ptr<TQJSONbase> value);
  int AddMember(std::string_view name, std::unique_ptr<TQJSONbase> value);
  int AddTextMember(std::u16string_view name, std::string_view ansi);
  int AddTextMember(std::string_view name, std::string_view ansi);

  // The index of the first member of that name, -1 when absent. With the name index an
  // empty name is never found.
  int MemberIndex(std::u16string_view name) const;
  int MemberIndex(std::string_view name) const;
  TQJSONbase* FieldByName(std::u16string_view name) const;
  TQJSONbase* FieldByName(std::string_view name) const;
  std::u16string MemberNameAt(int index) const;
  // The value of the first member that carries the name of the member at the index;
  // nullptr when that name is empty.
  TQJSONbase* MemberValueAt(int index) const;

protected:
  TQJSONbase* TypedChildAt(int index) const override { return MemberValueAt(index); }

private:
  friend class TQJSONParser;

  // A parsed object of few members enters their names only when it is first changed; until
  // then a lookup compares the names in order, which finds what the index would.
  static constexpr int kMembersFoundInOrder = 16;
  void EnterPendingNames();

  bool keeps_name_index_;
  bool names_pending_ = false;
  TlkBalTree name_index_;
};

class TQJSON {
public:
  // Parses the first JSON value of the UTF-8 text (a leading byte-order mark is skipped,
  // text behind the value is ignored). Malformed text gives nullptr and never raises; when
  // error is given it receives a short description of what was wrong and where.
  static std::unique_ptr<TQJSONbase> FromText(std::string_view text, std::string* error = nullptr);
  // The compact UTF-8 text of the tree; an absent value gives an empty text.
  static std::string ToText(const TQJSONbase* value);

  // The number form of the writer: shortest general form, up to 15 significant digits.
  static std::string FormatNumber(long double value);
};
