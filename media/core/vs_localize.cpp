/*
 * Looks up a text by language and index and returns it as 8-bit text of the language's code page.
 * GetLanguageString turns the pair into an id, FirstId + index; LoadLanguageResString finds the
 * language back from that id, takes the UTF-8 text, widens it to UTF-16 and converts it. The
 * tables are constant, so concurrent lookups share no state that changes.
 */
#include "media/core/vs_localize.h"

#include "platform/base/codepages.h"
#include "platform/base/textconv.h"

namespace {

// Indexed by the value of TVsMLanguage, so the rows follow the enum's order, not the order of the
// ids. The FirstId values must lie at least VsLanguageTextCount apart, or one id would match two
// languages.
constexpr TVsLanguageInfo kLanguages[] = {
    {1252, 0, 1000}, {1252, 0, 4000}, {1252, 0, 3000}, {1251, 204, 2000},
    {1252, 0, 5000}, {1252, 0, 6000}, {936, 134, 7000}, {950, 136, 8000},
};

// UTF-8. English is complete; the other languages hold the texts known for them and fall back to
// English for the rest.
constexpr const char* kEnglish[VsLanguageTextCount] = {
    "English", "English", "Abort", "Aborting...", "Accessing camera at %s...", "Sender sent:",
    "Receiver received:", "Camera received from host:", "No Video", "Web Camera", "Desktop", "total", "OK",
    "Cancel", "Apply", "&Default", "%s Properties", "Video Processing Amplifier", "Camera Control", "Auto",
    "&Pan:", "&Tilt:", "&Roll:", "&Zoom:", "&Exposure:", "&Aperture (iris):", "&Focus:", "&Brightness:",
    "&Contrast:", "&Hue:", "&Saturation:", "Shar&pness:", "&Gamma:", "Color &enable", "&White balance:",
    "&Backlight compensation:", "&Gain:", "Login", "&Username:", "&Password:"};

// Same index order as kEnglish. A list with fewer than 40 texts still compiles and leaves null
// pointers at its end.
constexpr const char* kGerman[VsLanguageTextCount] = {
    "German", "Deutsch", "Anhalten", "Wird angehalten...", "Verbindung zur Kamera wird hergestellt (%s)...",
    "Vom Sender gesendet:", "Vom Empfänger empfangen:", "Kamera hat vom Host erhalten:", "Kein Video", "Webcam",
    "Desktop", "gesamt", "OK", "Abbrechen", "Übernehmen", "&Standard", "Eigenschaften von %s",
    "Video-Proc-Verstärker", "Kamerasteuerung", "Autom.", "S&chwenkung:", "&Neigung:", "&Rollen:", "&Zoom:",
    "&Belichtung:", "Ö&ffnungsgrad (Iris):", "Fo&kus:", "&Helligkeit:", "&Kontrast:", "&Farbton:", "Sä&ttigung:",
    "S&chärfe:", "&Gamma:", "Fa&rbaktivierung", "&Weißabgleich:", "Hi&ntergrund:", "&Verstärkung:", "Einloggen",
    "&Benutzername:", "&Kennwort:"};

struct KnownText {
  TVsMLanguage language;
  int index;
  const char* text;
};

// The indexes point into kEnglish: 13 is "Cancel", 37 is "Login". A text inserted before them
// shifts these numbers too.
constexpr KnownText kOther[] = {
    {vsmlFrench, 37, "Connexion"},
    {vsmlRussian, 13, "Отмена"},
    {vsmlRussian, 37, "Доступ"},
    {vsmlSpanish, 37, "Autenticación"},
    {vsmlPortugueseBr, 37, "Autenticação obrigatória"},
    {vsmlChineseSimplified, 37, "登录"},
    {vsmlChineseTraditional, 37, "登錄"},
};

// Index is not checked here; LoadLanguageResString has already limited it to 0..39.
const char* Utf8Text(TVsMLanguage Language, int Index) {
  if (Language == vsmlGerman) return kGerman[Index];
  for (const KnownText& k : kOther)
    if (k.language == Language && k.index == Index) return k.text;
  return kEnglish[Index];
}

}  // namespace

const TVsLanguageInfo& LanguageInfo(TVsMLanguage Language) {
  const int i = static_cast<int>(Language);
  // A value outside the enum gets the English row.
  return kLanguages[i >= 0 && i < 8 ? i : 0];
}

void WideToAnsi(int CodePage, const std::u16string& WideText, std::string& Text) {
  Text.clear();
  if (WideText.empty()) return;
  if (!WideToMultiByte(CodePage, 0, WideText.data(), WideText.size(), Text)) Text.clear();
}

void LoadLanguageResString(int Id, int CodePage, std::string& Text) {
  Text.clear();
  for (int l = 0; l < 8; ++l) {
    // Id 3013 gives 2013 for English and -987 for French, both skipped, then 13 for German:
    // "Abbrechen". An id in no range leaves Text empty.
    const int index = Id - kLanguages[l].FirstId;
    if (index < 0 || index >= VsLanguageTextCount) continue;
    std::u16string wide = Utf8ToUtf16(Utf8Text(static_cast<TVsMLanguage>(l), index));
    // Counts UTF-16 units before the conversion, so a double-byte code page can still give more
    // than 199 bytes.
    if (wide.size() > 199) wide.resize(199);  // the resource loader's 200-character buffer
    WideToAnsi(CodePage, wide, Text);
    return;
  }
}

void GetLanguageString(TVsMLanguage Language, int Index, std::string& Text) {
  Text.clear();
  if (Index < 0 || Index >= VsLanguageTextCount) return;
  const TVsLanguageInfo& info = LanguageInfo(Language);
  LoadLanguageResString(info.FirstId + Index, info.CodePage, Text);
}

std::string LanguageString(TVsMLanguage Language, int Index) {
  std::string text;
  GetLanguageString(Language, Index, text);
  return text;
}

// 0x83 becomes 3, Russian, charset 204; masked values from 8 up get the English charset.
std::uint8_t GetLanguageCharset(int Language) { return LanguageInfo(static_cast<TVsMLanguage>(Language & 0x7F)).Charset; }
