// The camera library's own texts (view status lines, the login dialog) in eight languages, 40 per
// language, with each language's Windows code page and font character set. Texts come out as
// 8-bit text of the language's code page.
#pragma once

#include <cstdint>
#include <string>

enum TVsMLanguage {
  vsmlEnglish,
  vsmlFrench,
  vsmlGerman,
  vsmlRussian,
  vsmlSpanish,
  vsmlPortugueseBr,
  vsmlChineseSimplified,
  vsmlChineseTraditional
};

struct TVsLanguageInfo {
  int CodePage;
  std::uint8_t Charset;
  int FirstId;
};

inline constexpr int VsLanguageTextCount = 40;

const TVsLanguageInfo& LanguageInfo(TVsMLanguage Language);
// Text Index (0..39) of the language, in its code page; empty for an index out of range.
void GetLanguageString(TVsMLanguage Language, int Index, std::string& Text);
std::string LanguageString(TVsMLanguage Language, int Index);
// The font character set; the high bit of Language is ignored.
std::uint8_t GetLanguageCharset(int Language);
// Text Id (the language's first id + index) converted to CodePage.
void LoadLanguageResString(int Id, int CodePage, std::string& Text);
// UTF-16 to the code page; characters it lacks become "?".
void WideToAnsi(int CodePage, const std::u16string& WideText, std::string& Text);
