// The drop-downs' prefix index against a plain scan of the same texts: every prefix of every
// text and some keys that match nothing, upper-cased and exact, across block boundaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/sysutils.h"
#include "ui/dropdown/lookup_index.h"

namespace {

std::string Fold(const std::string& Text, TLookupIndex::TFold F) {
  return F == TLookupIndex::TFold::Upper ? AnsiUpperCase(Text) : Text;
}

int ScanPrefix(const std::vector<std::string>& Texts, const std::string& Key, TLookupIndex::TFold F) {
  if (Key.empty()) return -1;
  const std::string key = Fold(Key, F);
  for (std::size_t i = 0; i < Texts.size(); ++i)
    if (Fold(Texts[i], F).compare(0, key.size(), key) == 0 && Texts[i].size() >= key.size()) return static_cast<int>(i);
  return -1;
}

int ScanEqual(const std::vector<std::string>& Texts, const std::string& Key, TLookupIndex::TFold F) {
  for (std::size_t i = 0; i < Texts.size(); ++i)
    if (Fold(Texts[i], F) == Fold(Key, F)) return static_cast<int>(i);
  return -1;
}

// Short texts over a few letters in both cases, Windows-1252 letters (é/É, ÿ/Ÿ) and a blank, so
// that prefixes are shared by long runs and equal texts repeat.
std::vector<std::string> Texts(int Count) {
  const char alphabet[] = {'a', 'B', 'b', 'A', ' ', '\xE9', '\xC9', '\xFF', '\x9F', 'c'};
  std::vector<std::string> texts;
  unsigned seed = 7;
  for (int i = 0; i < Count; ++i) {
    std::string t;
    seed = seed * 1103515245u + 12345u;
    const unsigned length = seed >> 28;  // 0..15, empty texts included
    for (unsigned k = 0; k < length; ++k) {
      seed = seed * 1103515245u + 12345u;
      t.push_back(alphabet[(seed >> 16) % sizeof alphabet]);
    }
    texts.push_back(t);
  }
  return texts;
}

}  // namespace

TEST(LookupIndex, FindsWhatAPlainScanFindsInBothFolds) {
  for (int count : {0, 1, 63, 64, 65, 700}) {
    const std::vector<std::string> texts = Texts(count);
    std::vector<std::string> keys = {"", "zz", "\xE9\xFF", "B", "b"};
    for (const std::string& t : texts)
      for (std::size_t n = 1; n <= t.size(); ++n) keys.push_back(t.substr(0, n));
    for (auto fold : {TLookupIndex::TFold::Upper, TLookupIndex::TFold::Exact}) {
      TLookupIndex index;
      index.Build(texts, fold);
      for (const std::string& key : keys) {
        ASSERT_EQ(index.FirstWithPrefix(key), ScanPrefix(texts, key, fold)) << count << " items, key '" << key << "'";
        ASSERT_EQ(index.FirstEqual(key), ScanEqual(texts, key, fold)) << count << " items, key '" << key << "'";
      }
    }
  }
}
