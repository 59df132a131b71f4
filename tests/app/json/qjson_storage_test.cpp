// Where parsed trees keep their nodes and texts: strings of every length around the bulk
// decoding's steps, trees that outlive later parses or are freed on other threads, and the
// names of parsed objects found as the builders' objects find them, also after changes.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/json/qjson.h"

namespace {

std::unique_ptr<TQJSONbase> Parse(const std::string& text) {
  std::string error;
  auto value = TQJSON::FromText(text, &error);
  EXPECT_NE(value, nullptr) << error << " in " << text;
  return value;
}

std::u16string OnlyString(const TQJSONbase* list) {
  auto text = dynamic_cast<const TQJSONstring*>(list ? list->ChildAt(0) : nullptr);
  return text ? std::u16string(text->Value()) : u"<none>";
}

}  // namespace

// Every length from empty to beyond two bulk steps, with a special piece (escape, two- and
// three-byte UTF-8, an escaped quote) at every position, as the last thing in the text and
// with more text behind it; each also written back and read again.
TEST(QJSONStorage, StringsOfEveryLengthAndSpecialPosition) {
  struct Special {
    const char* json;
    std::u16string units;
  };
  const Special specials[] = {{"", u""}, {"\\n", u"\n"}, {"\\u00fc", u"\u00fc"}, {"\xC3\xA4", u"\u00e4"},
                              {"\xE2\x82\xAC", u"\u20ac"}, {"\\\"", u"\""}, {"\\\\", u"\\"}};
  for (const auto& special : specials) {
    for (std::size_t length = 0; length <= 40; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        std::string json;
        std::u16string expected;
        for (std::size_t k = 0; k < length; ++k) {
          if (k == at) {
            json += special.json;
            expected += special.units;
          }
          char c = static_cast<char>('a' + k % 26);
          json += c;
          expected += static_cast<char16_t>(c);
        }
        if (at == length) {
          json += special.json;
          expected += special.units;
        }
        for (const char* behind : {"", ",\"tail of the message that goes on\"", ",1,2,3,4,5,6,7,8,9,10"}) {
          auto list = Parse("[\"" + json + "\"" + behind + "]");
          ASSERT_EQ(OnlyString(list.get()), expected) << "text " << json << " behind " << behind;
        }
        // Written back (eight units at a time where they can stand as they are) and read again.
        auto written = Parse(TQJSON::ToText(Parse("[\"" + json + "\"]").get()));
        ASSERT_EQ(OnlyString(written.get()), expected) << "written " << json;
        auto object = Parse("{\"" + json + "\":1}");
        ASSERT_NE(object, nullptr);
        auto member = static_cast<const TQJSONobjectmethod*>(object->ChildAt(0));
        ASSERT_EQ(member->Name(), expected) << "name " << json;
      }
    }
  }
}

// Nodes of one parse stay intact while later parses run and their trees come and go, when
// parts of a tree are replaced or removed before the rest, and when another thread frees it.
TEST(QJSONStorage, TreesOutliveLaterParsesAndMayBeFreedAnywhere) {
  auto message = [](int n) {
    std::string text = "{\"JIDS\":\"TBQ" + std::to_string(n) + "\",\"Lines\":[";
    for (int row = 0; row < 200; ++row)
      text += (row ? ",[\"" : "[\"") + std::to_string(n * 1000 + row) + "\",\"M\\u00fcller-L\\u00fcdenscheidt\"]";
    return text + "]}";
  };
  auto check = [](const TQJSONbase* tree, int n) {
    auto object = static_cast<const TQJSONobject*>(tree);
    auto lines = static_cast<const TQJSONlist*>(object->FieldByName("Lines"));
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->ChildCount(), 200);
    for (int row = 0; row < 200; ++row) {
      auto line = static_cast<const TQJSONlist*>(lines->ChildAt(row));
      ASSERT_EQ(line->StringAt(0), std::to_string(n * 1000 + row));
      ASSERT_EQ(line->WideStringAt(1), u"M\u00fcller-L\u00fcdenscheidt");
    }
  };

  auto first = Parse(message(1));
  for (int n = 2; n < 20; ++n) {
    auto later = Parse(message(n));
    auto lines = static_cast<TQJSONlist*>(static_cast<TQJSONobject*>(later.get())->FieldByName("Lines"));
    lines->RemoveChildAt(0);
    lines->PutChildAt(0, Parse(message(n + 100)));
    lines->AddElement(Parse(message(n + 200)));  // a node of another parse joins this tree
  }
  check(first.get(), 1);

  std::vector<std::unique_ptr<TQJSONbase>> trees;
  for (int n = 0; n < 8; ++n) trees.push_back(Parse(message(n)));
  std::thread freer([&] {
    for (std::size_t n = 0; n < trees.size(); n += 2) trees[n].reset();
  });
  freer.join();
  for (int n = 20; n < 30; ++n) check(Parse(message(n)).get(), n);
  for (std::size_t n = 1; n < trees.size(); n += 2) check(trees[n].get(), static_cast<int>(n));
  check(first.get(), 1);
}

// Parsed objects, small and large, find their members exactly as objects made member by member,
// before and after changes: the first member of a name wins, an empty name is never found.
TEST(QJSONStorage, ParsedObjectsFindNamesAsBuiltOnesDo) {
  for (int count : {1, 3, 16, 17, 40}) {
    std::string text = "{";
    TQJSONobject built;
    std::vector<std::u16string> names;
    for (int i = 0; i < count; ++i) {
      std::string name = i % 5 == 4 ? "" : "n" + std::to_string(i % 7);  // repeats and empty names
      text += (i ? ",\"" : "\"") + name + "\":" + std::to_string(i);
      built.AddMember(std::string_view(name), std::make_unique<TQJSONnumber>(i));
      names.push_back(std::u16string(name.begin(), name.end()));
    }
    auto parsed_tree = Parse(text + "}");
    auto parsed = static_cast<TQJSONobject*>(parsed_tree.get());
    auto same = [&](const char* step) {
      for (const auto& name : names) EXPECT_EQ(parsed->MemberIndex(name), built.MemberIndex(name)) << step << " " << count;
      EXPECT_EQ(parsed->MemberIndex(u"absent"), -1);
      for (int i = 0; i < built.ChildCount(); ++i)
        EXPECT_EQ(parsed->MemberValueAt(i) == nullptr, built.MemberValueAt(i) == nullptr) << step << " " << i;
    };
    same("as parsed");
    parsed->RemoveChildAt(0);
    built.RemoveChildAt(0);
    same("after a removal");
    parsed->AddMember(std::string_view("n1"), std::make_unique<TQJSONnull>());
    built.AddMember(std::string_view("n1"), std::make_unique<TQJSONnull>());
    parsed->AddMember(std::string_view("new"), std::make_unique<TQJSONnull>());
    built.AddMember(std::string_view("new"), std::make_unique<TQJSONnull>());
    names.push_back(u"new");
    same("after additions");
  }
}
