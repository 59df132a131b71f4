// The value tree: building messages, member lookup by name and index, typed getters,
// list operations, the name index and number text independent of the locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/json/bal_tree.h"
#include "app/json/qjson.h"

namespace {

// Builds or parses JSON trees and compares what the tree's getters and TQJSON::ToText give back,
// so writing, parsing and lookup check each other. Later tests cover number text, which must not
// depend on the C locale, and TlkBalTree, which maps names to indices, on its own. ParseObject
// hands the parsed tree to the caller as an object and gives null when the text does not parse or
// its top value is no object. Wide literals are UTF-16, narrow ones with high bytes are
// Windows-1252, and ToText yields UTF-8.
std::unique_ptr<TQJSONobject> ParseObject(std::string_view text) {
  auto value = TQJSON::FromText(text);
  auto object = dynamic_cast<TQJSONobject*>(value.get());
  if (!object) return nullptr;
  // Ownership moves only after the cast has succeeded. On the early return above, value still owns
  // the node and deletes it.
  value.release();
  return std::unique_ptr<TQJSONobject>(object);
}

TEST(QJSONTree, BuildsTheMessagesTheSendersWrite) {
  TQJSONobject message;
  // Adding gives back the index of the new member, so the first one is 0 and "TL" below becomes 1.
  EXPECT_EQ(message.AddTextMember("JIDS", "TBQ22B65460"), 0);
  auto table = std::make_unique<TQJSONobject>();
  auto header = std::make_unique<TQJSONlist>();
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
  // "be" of "berschrift" would become part of \xDC.
  header->AddText("Allgemeine \xDC" "berschrift");  // Windows-1252
  header->AddText("31.12.2023");
  table->AddMember("Header", std::move(header));
  auto lines = std::make_unique<TQJSONobject>();
  for (int row = 0; row < 2; ++row) {
    auto line = std::make_unique<TQJSONlist>();
    line->AddText(std::to_string(row + 1) + ".");
    line->AddElement(TQJSONstring::CreateFromText(u"M\u00FCller \u20AC"));
    // Both rows are added under the same name. The object keeps each of them in order, and the
    // written text repeats "Line".
    lines->AddMember(u"Line", std::move(line));
  }
  table->AddMember("Lines", std::move(lines));
  EXPECT_EQ(message.AddMember("TL", std::move(table)), 1);
  message.AddTextMember(u"SCR", "4");
  message.AddTextMember("SDIJ", "TBQ22B65460");

  // One Windows-1252 byte may become several in the output: \xDC is written as C3 9C, and the euro
  // sign as E2 82 AC.
  EXPECT_EQ(TQJSON::ToText(&message),
            "{\"JIDS\":\"TBQ22B65460\",\"TL\":{\"Header\":[\"Allgemeine \xC3\x9C" "berschrift\",\"31.12.2023\"],"
            "\"Lines\":{\"Line\":[\"1.\",\"M\xC3\xBCller \xE2\x82\xAC\"],\"Line\":[\"2.\",\"M\xC3\xBCller \xE2\x82\xAC\"]}},"
            "\"SCR\":\"4\",\"SDIJ\":\"TBQ22B65460\"}");

  // Read back through the parser, the 8-bit getters give the Windows-1252 text again.
  auto parsed = ParseObject(TQJSON::ToText(&message));
  ASSERT_NE(parsed, nullptr);
  auto tl = dynamic_cast<TQJSONobject*>(parsed->FieldByName("TL"));
  ASSERT_NE(tl, nullptr);
  auto parsed_header = dynamic_cast<TQJSONlist*>(tl->FieldByName("Header"));
  ASSERT_NE(parsed_header, nullptr);
  EXPECT_EQ(parsed_header->StringAt(0), "Allgemeine \xDC" "berschrift");
  auto parsed_lines = dynamic_cast<TQJSONobject*>(tl->FieldByName("Lines"));
  ASSERT_NE(parsed_lines, nullptr);
  ASSERT_EQ(parsed_lines->ChildCount(), 2);
  // Members are taken by index whatever their names; both are named "Line".
  std::string name;
  // ChildAt on an object gives the member node, a name with its value, so Value() is needed to
  // reach the list itself.
  auto second = dynamic_cast<TQJSONlist*>(
      static_cast<TQJSONobjectmethod*>(parsed_lines->ChildAt(1))->Value());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->StringAt(0), "2.");
  // 0x80 is the euro sign in Windows-1252. It went in as UTF-16 and went through UTF-8, so this
  // covers the whole round trip.
  EXPECT_EQ(second->StringAt(1), "M\xFCller \x80");
  EXPECT_NE(parsed_lines->GetChildWithName(1, name), nullptr);
  EXPECT_EQ(name, "Line");
}

TEST(QJSONTree, RepeatedNamesFindTheFirstMember) {
  auto object = ParseObject(R"({"SCR":"4","SCR":"5"})");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(TQJSON::ToText(object.get()), R"({"SCR":"4","SCR":"5"})");
  EXPECT_EQ(object->MemberIndex("SCR"), 0);
  EXPECT_EQ(object->StringAt(0), "4");
  // Reading by index answers with the first member of that name: index 1 holds "5" in the text but
  // gives "4".
  EXPECT_EQ(object->StringAt(1), "4");
  EXPECT_EQ(object->MemberNameAt(1), u"SCR");

  // Constructed with false, the object must give the same answers for repeated names as the parsed
  // one above.
  TQJSONobject linear(false);
  linear.AddTextMember("SCR", "4");
  linear.AddTextMember("SCR", "5");
  EXPECT_EQ(linear.MemberIndex("SCR"), 0);
  EXPECT_EQ(linear.StringAt(1), "4");
}

TEST(QJSONTree, EmptyNamesAreKeptButNotFound) {
  auto indexed = ParseObject(R"({"":"e","a":"x"})");
  ASSERT_NE(indexed, nullptr);
  EXPECT_EQ(TQJSON::ToText(indexed.get()), R"({"":"e","a":"x"})");
  EXPECT_EQ(indexed->FieldByName(""), nullptr);
  EXPECT_EQ(indexed->MemberValueAt(0), nullptr);
  // The value "e" is in the tree and is written out, but the getter by index treats the unnamed
  // member as absent and gives the empty default.
  EXPECT_EQ(indexed->StringAt(0), "");

  TQJSONobject linear(false);
  linear.AddTextMember("", "e");
  // This is where the two kinds of object differ: the one constructed with false does find the
  // empty name by FieldByName, though MemberValueAt still gives null.
  ASSERT_NE(linear.FieldByName(""), nullptr);
  EXPECT_EQ(linear.MemberValueAt(0), nullptr);
}

TEST(QJSONTree, LookupsOutsideTheTreeGiveNothing) {
  auto object = ParseObject(R"({"l":[1,"a"],"n":2})");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->FieldByName("missing"), nullptr);
  EXPECT_EQ(object->FieldByName("L"), nullptr);  // names are case-sensitive
  EXPECT_EQ(object->ChildAt(-1), nullptr);
  EXPECT_EQ(object->ChildAt(2), nullptr);
  EXPECT_EQ(object->MemberNameAt(5), u"");
  EXPECT_EQ(object->MemberValueAt(5), nullptr);
  // An index outside the object gives zero, empty or false and does not throw. The exception is
  // kept for a value that exists but has another kind.
  EXPECT_EQ(object->IntAt(7), 0);
  EXPECT_EQ(object->StringAt(7), "");
  EXPECT_EQ(object->WideStringAt(7), u"");
  EXPECT_EQ(object->DoubleAt(7), 0.0);
  EXPECT_FALSE(object->BooleanAt(7));

  // ChildByKey: a string key looks a member up by name, a number gives the child (the
  // member itself), a scalar gives itself.
  auto list = object->ChildByKey("l");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->KindCode(), jsList);
  EXPECT_EQ(list->ChildByKey(1)->KindCode(), jsString);
  EXPECT_EQ(list->ChildByKey(5), nullptr);
  // A list has no names to search, so a string key gives the list itself, as it does for a scalar.
  EXPECT_EQ(list->ChildByKey("x"), list);
  EXPECT_EQ(object->ChildByKey(0), object->ChildAt(0));
  auto number = object->ChildByKey("n");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->ChildByKey("anything"), number);
  EXPECT_EQ(number->ChildCount(), 0);
  EXPECT_EQ(number->ChildAt(0), nullptr);
}

TEST(QJSONTree, TypedGettersRefuseOtherKinds) {
  auto object = ParseObject(R"({"a":2.9,"b":-2.9,"c":"4","d":true,"e":null,"f":1e20})");
  ASSERT_NE(object, nullptr);
  // Fractions are cut toward zero, not rounded: 2.9 gives 2 and -2.9 gives -2.
  EXPECT_EQ(object->IntAt(0), 2);
  EXPECT_EQ(object->IntAt(1), -2);
  EXPECT_DOUBLE_EQ(object->DoubleAt(1), -2.9);
  EXPECT_THROW(object->IntAt(2), EInvalidCast);
  EXPECT_THROW(object->DoubleAt(2), EInvalidCast);
  EXPECT_THROW(object->StringAt(0), EInvalidCast);
  EXPECT_THROW(object->WideStringAt(3), EInvalidCast);
  EXPECT_THROW(object->BooleanAt(2), EInvalidCast);
  EXPECT_THROW(object->StringAt(4), EInvalidCast);
  EXPECT_THROW(object->IntAt(5), EInvalidCast);  // no integer holds it
  // That the call throws is asserted above; this block looks at the message, whose \xFC is the
  // 8-bit form of the umlaut.
  try {
    object->StringAt(0);
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Ung\xFCltige Typumwandlung");
  }
}

TEST(QJSONTree, ListOperations) {
  TQJSONlist list;
  // A null child is refused with -1 and takes no place, so the next text still gets index 0.
  EXPECT_EQ(list.AppendChild(nullptr), -1);
  EXPECT_EQ(list.AddText("a"), 0);
  EXPECT_EQ(list.AddText("b"), 1);
  EXPECT_EQ(list.AddElement(std::make_unique<TQJSONnumber>(3)), 2);
  TQJSONbase* third = list.ChildAt(2);
  EXPECT_EQ(list.PositionOf(third), 2);
  TQJSONnull stranger;
  EXPECT_EQ(list.PositionOf(&stranger), -1);

  std::string name;
  EXPECT_EQ(list.GetChildWithName(1, name), list.ChildAt(1));
  EXPECT_EQ(name, "1");

  // Removing moves the last child into the freed place.
  list.RemoveChildAt(0);
  // From "a", "b", 3 the removal of index 0 puts 3 in front. Indices held by a caller may
  // therefore name another child after a removal.
  EXPECT_EQ(TQJSON::ToText(&list), R"([3,"b"])");
  list.RemoveChildAt(1);
  // An index past the end is ignored; only the call before it has removed something, the "b" at
  // the end.
  list.RemoveChildAt(9);
  EXPECT_EQ(TQJSON::ToText(&list), "[3]");

  list.PutChildAt(0, std::make_unique<TQJSONboolean>(true));
  // Putting replaces an existing child and does not extend the list, so index 4 of a one-element
  // list changes nothing.
  list.PutChildAt(4, std::make_unique<TQJSONboolean>(true));
  EXPECT_EQ(TQJSON::ToText(&list), "[true]");
}

TEST(QJSONTree, ObjectsTakeOnlyMembers) {
  TQJSONobject object;
  EXPECT_EQ(object.AddMember("a", nullptr), -1);
  EXPECT_EQ(object.ChildCount(), 0);
  // An object accepts only TQJSONobjectmethod nodes as children; a bare value is refused with -1.
  EXPECT_EQ(object.AppendChild(std::make_unique<TQJSONnumber>(1)), -1);
  EXPECT_EQ(object.AppendChild(std::make_unique<TQJSONobjectmethod>(u"m", std::make_unique<TQJSONnull>())), 0);
  // The same rule holds for replacing: the bare number is dropped and the old member "m" stays
  // with its null.
  object.PutChildAt(0, std::make_unique<TQJSONnumber>(2));
  EXPECT_EQ(TQJSON::ToText(&object), R"({"m":null})");
  object.PutChildAt(0, std::make_unique<TQJSONobjectmethod>(u"m", std::make_unique<TQJSONnumber>(2)));
  EXPECT_EQ(TQJSON::ToText(&object), R"({"m":2})");
  EXPECT_EQ(TQJSON::ToText(nullptr), "");
}

TEST(QJSONTree, VariantsConvertBetweenKinds) {
  TQJSONnumber number;
  EXPECT_EQ(number.GetVariant(), TQJSONVariant(0.0));
  number.PutVariant(u"2.5");
  EXPECT_EQ(number.Value(), 2.5L);
  number.PutVariant(7);
  EXPECT_EQ(number.GetVariant(), TQJSONVariant(7.0));
  EXPECT_THROW(number.PutVariant("zwei"), EInvalidCast);
  // An empty variant is refused like unreadable text; it is not taken as zero.
  EXPECT_THROW(number.PutVariant(TQJSONVariant()), EInvalidCast);

  TQJSONstring text;
  text.PutVariant(-2.5);
  EXPECT_EQ(text.Value(), u"-2.5");
  // Split again for the hex escape, as "e" is a hex digit too.
  text.PutVariant("Gr\xFC\xDF" "e");
  EXPECT_EQ(text.Value(), u"Gr\u00FC\u00DFe");

  TQJSONboolean flag;
  // The words for truth values are matched without regard to case, while other words such as "ja"
  // are refused.
  flag.PutVariant("TRUE");
  EXPECT_TRUE(flag.Value());
  flag.PutVariant(0);
  EXPECT_FALSE(flag.Value());
  EXPECT_THROW(flag.PutVariant("ja"), EInvalidCast);

  TQJSONnull null;
  EXPECT_TRUE(null.GetVariant().IsNull());
}

// Fifteen significant digits decide the form: 123456789012345 is still written out, 1e15 would
// need sixteen digits and becomes 1E15. Rounding comes first, so 99999999999999.99 turns into 1e14
// and is written with its fifteen digits.
TEST(QJSONTree, NumberText) {
  const std::pair<long double, const char*> cases[] = {
      {4, "4"},
      {-2.5L, "-2.5"},
      {0.125L, "0.125"},
      {1e20L, "1E20"},
      {1e-7L, "1E-7"},
      {1.5e-7L, "1.5E-7"},
      {0.00001L, "0.00001"},
      {123456789012345.0L, "123456789012345"},
      {1e15L, "1E15"},
      {1.0L / 3, "0.333333333333333"},
      {2.0L / 3, "0.666666666666667"},
      {-1e300L, "-1E300"},
      {0.1L, "0.1"},
      {100, "100"},
      {99999999999999.99L, "100000000000000"},
      {0, "0"},
  };
  for (auto [value, text] : cases) {
    EXPECT_EQ(TQJSON::FormatNumber(value), text) << text;
    TQJSONnumber number(value);
    EXPECT_EQ(TQJSON::ToText(&number), text) << "written " << text;
    // The mirrored value has no expected text of its own. Here the writer and FormatNumber only
    // have to agree, which also covers minus zero.
    TQJSONnumber negative(-value);
    EXPECT_EQ(TQJSON::ToText(&negative), TQJSON::FormatNumber(-value)) << "written -" << text;
  }
}

// Fifteen significant digits, rounded from the value itself: values of every magnitude, parsed
// decimal texts (which lie between doubles) and values just beside a half in the sixteenth digit.
TEST(QJSONTree, NumberTextKeepsFifteenDigitsOfTheValue) {
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(5);
  std::vector<long double> values;
  for (int i = 0; i < 20000; ++i) {
    const long double mantissa = static_cast<long double>(random()) / static_cast<long double>(random.max());
    // The exponent runs from -40 to 39, which reaches both the plain and the exponent form.
    values.push_back(mantissa * std::pow(10.0L, static_cast<int>(random() % 80) - 40));
  }
  for (const char* text : {"8.02", "1.234567890123455", "1.2345678901234549999", "1.2345678901234550001",
                           "9.999999999999995", "9.9999999999999949", "0.30000000000000004", "123456.78901234567"})
    values.push_back(std::strtold(text, nullptr));
  // Starts at a 5 in the sixteenth digit and climbs in about 500 steps. A step of 1e-17 is far
  // below the spacing of doubles near 1, about 2.2e-16, so these values differ only in long
  // double.
  for (long double tie = 1.000000000000005L; tie < 1.00000000000001L; tie += 1e-17L) values.push_back(tie);
  for (long double value : values) {
    char reference[64];
    // One digit before the point and fourteen behind it make the fifteen significant digits.
    std::snprintf(reference, sizeof reference, "%.14Le", value);
    const std::string text = TQJSON::FormatNumber(value);
    // Both texts are read back before comparing because their notation differs, as in 1E20 and
    // 1.00000000000000e+20.
    ASSERT_EQ(std::strtold(text.c_str(), nullptr), std::strtold(reference, nullptr)) << reference << " written " << text;
  }
}

// Switches LC_NUMERIC to German (decimal comma) for the life of the object. Builds the
// locale into the test's temporary directory when the system has none installed.
class GermanNumbers {
public:
  GermanNumbers() {
    // A null name only asks for the current locale. The answer is copied because later setlocale
    // calls may overwrite the returned text.
    old_ = std::setlocale(LC_NUMERIC, nullptr);
    if (Try()) return;
    const char* tmp = std::getenv("TMPDIR");
    std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "qv-locale";
    std::filesystem::create_directories(dir);
    std::string command = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // Only a failure to start a process ends the attempt here. Whether localedef managed to build
    // the locale shows in the second Try.
    if (std::system(command.c_str()) == -1) return;
    // The C library looks for locales in LOCPATH, so it must be set before trying again.
    setenv("LOCPATH", dir.c_str(), 1);
    Try();
  }
  ~GermanNumbers() { std::setlocale(LC_NUMERIC, old_.c_str()); }
  bool Active() const { return active_; }

private:
  bool Try() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE@euro"}) {
      // A name that setlocale accepts is not enough; the decimal point must really be a comma,
      // otherwise the next name is tried.
      if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',') {
        active_ = true;
        return true;
      }
    }
    return false;
  }
  std::string old_;
  bool active_ = false;
};

TEST(QJSONTree, NumbersIgnoreTheLocale) {
  GermanNumbers german;
  if (!german.Active()) GTEST_SKIP() << "no German locale available";
  char probe[16];
  // Proves that the C library's own formatting now uses the comma; without that the checks below
  // would show nothing.
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  ASSERT_STREQ(probe, "2,5");

  auto value = TQJSON::FromText("[2.5,-0.125,1e-7]");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(TQJSON::ToText(value.get()), "[2.5,-0.125,1E-7]");
  EXPECT_EQ(dynamic_cast<TQJSONlist*>(value.get())->DoubleAt(0), 2.5);
  // The parser ends the number at the comma even though the locale would read 2,5 as one number,
  // so the result is 2.
  EXPECT_EQ(TQJSON::FromText("2,5") ? TQJSON::ToText(TQJSON::FromText("2,5").get()) : "", "2");

  TQJSONnumber number;
  number.PutVariant(u"3.75");
  EXPECT_EQ(number.Value(), 3.75L);
  TQJSONstring text;
  text.PutVariant(3.75);
  EXPECT_EQ(text.Value(), u"3.75");
}

TEST(QJSONNameIndex, FindsEveryNameInAnyInsertOrder) {
  std::vector<std::u16string> names;
  for (int i = 0; i < 2000; ++i) {
    std::u16string name;
    // Spells i in base 7 with the lowest digit first: 9 is 1*7+2 and becomes "cb". Each number
    // gives a different name, and 0, which gives no letters, is replaced by "@".
    for (int n = i; n; n /= 7) name.push_back(static_cast<char16_t>(u'a' + n % 7));
    names.push_back(name.empty() ? u"@" : name);
  }
  names.push_back(u"\uFFFF");
  names.push_back(u"\u00E4");
  for (int order = 0; order < 3; ++order) {
    std::vector<std::u16string> inserted = names;
    // Order 0 is as generated, 1 sorted and 2 shuffled with a fixed seed. Sorted input is the hard
    // case for a search tree that does not rebalance.
    if (order == 1) std::sort(inserted.begin(), inserted.end());
    if (order == 2) std::shuffle(inserted.begin(), inserted.end(), std::mt19937(7));
    TlkBalTree tree;
    EXPECT_TRUE(tree.Empty());
    for (std::size_t i = 0; i < inserted.size(); ++i)
      EXPECT_TRUE(tree.AddName(inserted[i], static_cast<int>(i)));
    // The search runs only after the last insertion, so names entered early must still be found
    // after all later changes to the tree.
    for (std::size_t i = 0; i < inserted.size(); ++i) EXPECT_EQ(tree.Find(inserted[i]), static_cast<int>(i));
    // A name already present keeps its first index.
    EXPECT_FALSE(tree.AddName(inserted[5], 99999));
    EXPECT_EQ(tree.Find(inserted[5]), 5);
    EXPECT_EQ(tree.Find(u"not there"), -1);
    EXPECT_EQ(tree.Find(u""), -1);
    tree.FreeAllNodes();
    EXPECT_TRUE(tree.Empty());
    EXPECT_EQ(tree.Find(inserted[0]), -1);
    // Freeing the nodes leaves an empty tree that can be filled again, and the old index of the
    // name is gone.
    EXPECT_TRUE(tree.AddName(inserted[0], 1));
    EXPECT_EQ(tree.Find(inserted[0]), 1);
  }
}

}  // namespace
