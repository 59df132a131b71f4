// Parsing and writing JSON text: valid documents written back compactly, malformed
// documents refused with an error text, string escapes and UTF-8.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "app/json/qjson.h"

namespace {

std::string RoundTrip(std::string_view text) {
  std::string error;
  auto value = TQJSON::FromText(text, &error);
  if (!value) return "<fail: " + error + ">";
  EXPECT_TRUE(error.empty());
  return TQJSON::ToText(value.get());
}

struct Case {
  std::string input;
  std::string output;
};

TEST(QJSONParse, ValidDocumentsAreWrittenBackCompactly) {
  const Case cases[] = {
      {R"({"SCR":"4"})", R"({"SCR":"4"})"},
      {" \r\n\t{ \"a\" : 1 ,\n \"b\" : [ true , false , null ] } ", R"({"a":1,"b":[true,false,null]})"},
      {"\xEF\xBB\xBF{\"a\":1}", R"({"a":1})"},
      {"[]", "[]"},
      {"{}", "{}"},
      {"[[],{},[[]]]", "[[],{},[[]]]"},
      {"\"\"", "\"\""},
      // Commas are optional between elements, a trailing one is accepted.
      {"[1 2]", "[1,2]"},
      {"[1,2,]", "[1,2]"},
      {R"({"a":1 "b":2})", R"({"a":1,"b":2})"},
      {R"({"a":1,})", R"({"a":1})"},
      // Numbers.
      {"+5", "5"},
      {"007", "7"},
      {"1e5", "100000"},
      {"1E+5", "100000"},
      {"-2.5", "-2.5"},
      {"0.125", "0.125"},
      {"1e20", "1E20"},
      {"1e-7", "1E-7"},
      {"-0.0", "0"},
      {"1e-99999", "0"},
      {"[0.1,100,123456789012345,1234567890123456]", "[0.1,100,123456789012345,1.23456789012346E15]"},
      // Only the first value counts; what follows the words is not examined.
      {R"({"SCR":"4"}{"SCR":"5"})", R"({"SCR":"4"})"},
      {R"({"SCR":"4"} garbage)", R"({"SCR":"4"})"},
      {std::string("{\"a\":1}\0", 8), R"({"a":1})"},
      {"truex", "true"},
      {"nullnull", "null"},
      {"[\"x\"] ]", "[\"x\"]"},
      // Escapes.
      {R"("a\/b")", R"("a\/b")"},
      {R"("a/b")", R"("a\/b")"},
      {R"("\"\\\b\f\n\r\t")", R"("\"\\\b\f\n\r\t")"},
      {R"("it\'s")", R"("it's")"},
      {R"("x\qy")", R"("xy")"},
      {R"("\u0041\u00e9\u00E9")", "\"A\xC3\xA9\xC3\xA9\""},
      {R"("\u0001\u001f")", R"("\u0001\u001F")"},
      {R"("\u20AC")", "\"\xE2\x82\xAC\""},
      // A surrogate pair, escaped or as standard UTF-8 or as two three-byte sequences,
      // is written back as one four-byte sequence.
      {R"("\uD83D\uDE00")", "\"\xF0\x9F\x98\x80\""},
      {"\"\xF0\x9F\x98\x80\"", "\"\xF0\x9F\x98\x80\""},
      {"\"\xED\xA0\xBD\xED\xB8\x80\"", "\"\xF0\x9F\x98\x80\""},
      // A lone surrogate has no UTF-8 form and stays an escape.
      {R"("\uD800x")", R"("\uD800x")"},
      // Raw control bytes inside a string are taken and written as escapes.
      {"\"a\x01" "b\"", R"("a\u0001b")"},
      // Bytes of 128 and above pass unchanged.
      {"\"\xC3\xBC\xE2\x82\xAC\"", "\"\xC3\xBC\xE2\x82\xAC\""},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundTrip(c.input), c.output) << "input: " << c.input;
}

TEST(QJSONParse, MalformedDocumentsGiveNothingAndAnError) {
  const std::string cases[] = {
      "",
      "\xEF\xBB\xBF",
      "   ",
      "True",
      "FALSE",
      "Null",
      "nul",
      "[,1]",
      "[1,,2]",
      "1.",
      ".5",
      "1e",
      "1e+",
      "-",
      "+",
      "{",
      "[1",
      "[1,",
      "\"abc",
      "\"abc\\\"",
      R"({"a"})",
      R"({"a":})",
      R"({a:1})",
      R"({"a":1,,})",
      R"({,})",
      R"([{"a":1])",
      R"("\u12")",
      R"("\uZZZZ")",
      R"(["ok","\u00G0"])",
      "1e99999",
      "]",
      "}",
      ":",
      "\x01\x02",
      "\xFF\xFE",
  };
  for (const auto& text : cases) {
    std::string error;
    auto value = TQJSON::FromText(text, &error);
    EXPECT_EQ(value, nullptr) << "input: " << text << " gave " << TQJSON::ToText(value.get());
    EXPECT_NE(error.find("JSON-Fehler"), std::string::npos) << "input: " << text;
  }
}

TEST(QJSONParse, ErrorNamesTheBytePosition) {
  std::string error;
  EXPECT_EQ(TQJSON::FromText(R"({"a":1,"b":tru})", &error), nullptr);
  EXPECT_NE(error.find("Byte 11"), std::string::npos) << error;
}

TEST(QJSONParse, DeepNestingIsRefusedWithoutCrashing) {
  std::string deep(100000, '[');
  EXPECT_EQ(TQJSON::FromText(deep), nullptr);
  std::string closed = std::string(100000, '[') + std::string(100000, ']');
  std::string error;
  EXPECT_EQ(TQJSON::FromText(closed, &error), nullptr);
  EXPECT_NE(error.find("verschachtelt"), std::string::npos) << error;
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
  EXPECT_EQ(TQJSON::FromText(objects), nullptr);

  // Nesting that messages really use is fine.
  std::string fine = std::string(100, '[') + std::string(100, ']');
  EXPECT_EQ(RoundTrip(fine), fine);
}

TEST(QJSONParse, InvalidUtf8MakesTheStringEmptyButTheDocumentStands) {
  const std::string cases[] = {
      "Caf\xE9 au lait",    // Windows-1252 text
      "\xE9",               // lead byte at the end
      "\x80" "abc",         // stray continuation byte
      "\xC0\x80",           // overlong NUL
      "\xE0\x80\xAF",       // overlong slash
      "\xF4\x90\x80\x80",   // above U+10FFFF
      "\xF5\x80\x80\x80",   // not a lead byte
      "\xE2\x82",           // cut short
      "ok\xC3(",            // continuation missing
  };
  for (const auto& raw : cases) {
    auto value = TQJSON::FromText("{\"T\":\"" + raw + "\",\"N\":\"next\"}");
    ASSERT_NE(value, nullptr) << raw;
    auto object = dynamic_cast<TQJSONobject*>(value.get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->WideStringAt(0), u"") << raw;
    EXPECT_EQ(object->WideStringAt(1), u"next") << raw;
  }
}

TEST(QJSONParse, DecodesUtf8IntoWideUnits) {
  auto value = TQJSON::FromText("[\"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\\u00e9\"]");
  ASSERT_NE(value, nullptr);
  auto list = dynamic_cast<TQJSONlist*>(value.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->WideStringAt(0), std::u16string(u"\u00E4\u20AC\U0001F600\u00E9"));
  EXPECT_EQ(list->WideStringAt(0).size(), 5u);
}

TEST(QJSONParse, ParsedValuesHaveTheirKinds) {
  auto value = TQJSON::FromText(R"({"n":-12.75,"s":"x","b":true,"z":null,"l":[1],"o":{}})");
  ASSERT_NE(value, nullptr);
  auto object = dynamic_cast<TQJSONobject*>(value.get());
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->KeepsNameIndex());
  const std::pair<const char*, int> kinds[] = {{"n", jsNumber}, {"s", jsString}, {"b", jsBoolean},
                                               {"z", jsNull},   {"l", jsList},   {"o", jsObject}};
  for (auto [name, kind] : kinds) {
    ASSERT_NE(object->FieldByName(name), nullptr) << name;
    EXPECT_EQ(object->FieldByName(name)->KindCode(), kind) << name;
  }
  EXPECT_STREQ(object->FieldByName("l")->KindName(), "jsList");
  EXPECT_EQ(object->DoubleAt(0), -12.75);
  EXPECT_TRUE(object->BooleanAt(2));
}

// Random bytes and damaged copies of a real message: every call ends with a tree or with
// nothing, and a tree always writes text that parses to the same text.
TEST(QJSONParse, SurvivesDamagedInput) {
  const std::string message =
      R"({"JIDS":"TBQ22B65460","TL":{"Header":["Kopf","31.12.2023"],"Lines":{"Line":["1.","234",)"
      R"("M\u00fcller, Anna","SN","12.50"]}},"SCR":"4","CLK":[{"ATEXT":"x\/y","N":-1.5e3}],"SDIJ":"TBQ22B65460"})";
  std::mt19937 random(12345);
  for (int round = 0; round < 20000; ++round) {
    std::string text = message;
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      std::size_t at = random() % text.size();
      switch (random() % 3) {
        case 0: text[at] = static_cast<char>(random() % 256); break;
        case 1: text.erase(at, 1 + random() % 8); break;
        default: text.insert(at, 1, "{}[]\",:\\u0"[random() % 11]); break;
      }
      if (text.empty()) text = "x";
    }
    if (round % 4 == 0) text = text.substr(0, random() % (text.size() + 1));
    auto value = TQJSON::FromText(text);
    if (value) {
      std::string written = TQJSON::ToText(value.get());
      EXPECT_EQ(RoundTrip(written), written) << text;
    }
  }
}

}  // namespace

// Numbers are read to the nearest extended-precision value, as the C library reads them: short
// ones by a quicker way, long ones and large exponents by the general reader.
TEST(QJSONParse, NumbersAreReadToTheNearestValue) {
  std::mt19937 random(11);
  for (int i = 0; i < 20000; ++i) {
    std::string text = random() % 2 ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 24);
    const int point = static_cast<int>(random() % (digits + 1));
    for (int k = 0; k < digits; ++k) {
      if (k == point && k > 0) text += '.';
      text += static_cast<char>('0' + (k == 0 && digits > 1 && point != 1 ? 1 + random() % 9 : random() % 10));
    }
    if (random() % 2) text += "e" + std::to_string(static_cast<int>(random() % 81) - 40);
    auto list = TQJSON::FromText("[" + text + "]");
    ASSERT_NE(list, nullptr) << text;
    const auto* number = dynamic_cast<const TQJSONnumber*>(list->ChildAt(0));
    ASSERT_NE(number, nullptr) << text;
    const long double expected = std::strtold(text.c_str(), nullptr);
    ASSERT_EQ(number->Value(), expected) << text;
    ASSERT_EQ(std::signbit(number->Value()), std::signbit(expected)) << text;
  }
}
