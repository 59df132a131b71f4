// Rich text as runs of characters with one format each, and the RTF subset the rich edit reads
// and writes: font and colour tables, \b \i \ul \fs \f \cf \plain, \par, \line, \tab, \'hh
// (Windows-1252), \uN with its fallback characters (\ucN), groups, and a few named characters.
// Unknown control words are skipped, and so are unknown destinations (\*) and the known ones
// that hold no text (style sheet, information, pictures, headers, ...). Reading never fails:
// groups nested deeper than kRtfMaxGroupDepth and text after the document's closing brace end
// the reading, and what was read so far is the result. No widget below it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/graphics.h"

inline constexpr int kRtfMaxGroupDepth = 256;

struct TRichFormat {
  std::string FontName;
  int HalfPoints = 24;         // the size in half points (\fs)
  TFontStyles Style = 0;       // fsBold, fsItalic, fsUnderline
  TColor Color = clWindowText; // clWindowText: the automatic colour (\cf0)
  friend bool operator==(const TRichFormat&, const TRichFormat&) = default;
};

struct TRichRun {
  TRichFormat Format;
  std::u16string Text;  // paragraphs end with '\n'; '\t' is a tab
  friend bool operator==(const TRichRun&, const TRichRun&) = default;
};

// Runs in order; adjacent runs of the same format are joined and empty ones left out.
class TRichText {
public:
  void Append(const TRichFormat& Format, std::u16string_view Text);
  void Append(const TRichFormat& Format, char16_t C);
  const std::vector<TRichRun>& Runs() const { return runs_; }
  bool Empty() const { return runs_.empty(); }
  // All characters, paragraphs ending with '\n'.
  std::u16string PlainText() const;
  friend bool operator==(const TRichText&, const TRichText&) = default;

private:
  std::vector<TRichRun> runs_;
};

// Reads RTF; text before any control word of the document starts in Default (also what \plain
// and font 0 of an empty font table give).
TRichText ReadRtf(std::string_view Rtf, const TRichFormat& Default);
// Whether the bytes begin an RTF document ("{\rtf", blanks before it allowed).
bool IsRtf(std::string_view Data);
// Plain Windows-1252 text as one run: CR LF, CR and LF end paragraphs; NUL characters dropped.
TRichText PlainToRich(std::string_view Text, const TRichFormat& Format);

// Writes the runs as RTF (Windows-1252 with \'hh, other characters as \uN with "?" as the
// fallback); control characters other than tab and paragraph end are left out, NUL included.
std::string WriteRtf(const TRichText& Text);
