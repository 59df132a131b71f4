// Small text and number routines of the grid and its editors: clamping, positions, tokens and
// quoted lists, accents, line-break masking for the one-line-per-cell text stream, counting,
// mixed case and "R<row>C<col>" references.
#pragma once

#include "platform/graphics/graphics.h"

#include <string>
#include <string_view>

class TStrings;

int ClampInt(int Value, int Low, int High);
// Unchanged when Low = High; a bound of 0 or less does not limit.
int ClampToLimits(int Value, int Low, int High);
int MaxInteger(int A, int B);
int MinInteger(int A, int B);
// Col in Left..Right and Row in Top..Bottom, bounds included.
bool PointInGridRect(const TRect& Rect, int Col, int Row);

// 1-based positions, 0 when absent; the Var forms also store the result.
int CharPos(char C, std::string_view Text);
int CharPosVar(char C, std::string_view Text, int& Pos);
int PosVar(std::string_view Sub, std::string_view Text, int& Pos);
// Position of Sub in the upper-cased text (Sub itself is taken as it is).
int UpperPos(std::string_view Sub, std::string_view Text);

// The text before the first Delimiter; that text and the delimiter's first character leave Text.
// Without a delimiter: empty, and Text unchanged.
std::string SplitOffToken(std::string& Text, std::string_view Delimiter);
// Adds the pieces between delimiters to List; a piece holding a blank goes in double quotes.
void SplitToQuotedList(std::string_view Delimiter, std::string_view Text, TStrings& List);
// A text longer than 2 characters in double quotes loses them.
std::string RemoveQuotes(std::string_view Text);
// Accented letters become their base letters; characters outside Latin-1 are dropped.
std::string RemoveAccents(std::string_view Text);
// Each "\n" (backslash, n) becomes a carriage return.
std::string EscapedNewlinesToCR(std::string_view Text);
void FillString(std::string& Text, char C);
void OemToAnsiString(std::string& Text);
// "cc" becomes "c".
std::string UndoubleChar(char C, std::string_view Text);
// CR LF becomes character 11, then the text goes in double quotes.
void QuoteMultiLine(std::string& Text);
void VerticalTabsToCRLF(std::string& Text);
// "~" becomes CR LF; a text that is then "^" becomes empty.
void TildesToCRLF(std::string& Text);
std::string CRToLF(std::string_view Text);
// Texts holding a CR: CR -> 9, LF -> 8, NUL -> 1 (and back when the text holds a character 8).
std::string MaskLineBreaks(std::string_view Text);
// With Whole false only the first line comes back.
std::string UnmaskLineBreaks(std::string_view Text, bool Whole);
// The text up to the first CR. With KeepRest the source keeps what follows the CR (and a
// directly following LF); otherwise, and for a text without CR, the source is emptied.
std::string CutFirstLine(std::string& Text, bool KeepRest);
int CountLines(std::string_view Text, bool MultiLine);
// The last position of the first run of C of odd length; the text's length for a run reaching
// the end; 0 when there is none. Pos takes the result too.
int PosSingleChar(char C, std::string_view Text, int& Pos);
// Occurrences outside single- or double-quoted stretches; all of them when a quote stays open.
int CountCharOutsideQuotes(char C, std::string_view Text);
int CountChar(char C, std::string_view Text);
int CountCharOccurrences(char C, std::string_view Text);
// Blank, "'", ",", "-" or ".".
bool IsWordBreakChar(char C);
char LowerCaseChar(char C);
// Words capitalised: "mcdonald" -> "McDonald", "henry ii" -> "Henry II".
std::string ToMixedCase(std::string_view Text);
// "R<row>C<col>" (any case, longer than 3 characters): Point.X the column, Point.Y the row.
bool ParseRowColRef(std::string_view Text, TPoint& Point);
