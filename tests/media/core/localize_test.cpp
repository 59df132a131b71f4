#include "media/core/vs_localize.h"

#include <gtest/gtest.h>

TEST(VsLocalize, TextsComeInTheLanguagesCodePage) {
  struct Case {
    TVsMLanguage language;
    int index;
    const char* expected;
  };
  const Case cases[] = {
      {vsmlGerman, 8, "Kein Video"},
      {vsmlGerman, 14, "\xDC" "bernehmen"},             // Windows-1252
      {vsmlEnglish, 8, "No Video"},
      {vsmlRussian, 13, "\xCE\xF2\xEC\xE5\xED\xE0"},     // "Отмена" in code page 1251
      {vsmlFrench, 37, "Connexion"},
      {vsmlFrench, 8, "No Video"},                       // not known in French: English
      {vsmlChineseSimplified, 37, "\xB5\xC7\xC2\xBC"},   // code page 936
      {vsmlChineseTraditional, 37, "\xB5\x6E\xBF\xFD"},  // code page 950
      {vsmlGerman, 40, ""},
      {vsmlGerman, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(LanguageString(c.language, c.index), c.expected);
  }
  std::string text;
  WideToAnsi(936, u"\u767B\u0E01", text);  // a Chinese and a Thai character: 936 lacks the Thai one
  EXPECT_EQ(text.substr(0, 2), "\xB5\xC7");
  EXPECT_EQ(text, "\xB5\xC7?");
  EXPECT_EQ(GetLanguageCharset(vsmlRussian | 0x80), 204);
  EXPECT_EQ(GetLanguageCharset(vsmlChineseTraditional), 136);
}
