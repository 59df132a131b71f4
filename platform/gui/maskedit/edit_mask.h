// The edit-mask engine of the masked edit, without any widget: the mask syntax, the layout of
// the edit text, the text a program reads and writes, validation, and the editing steps of the
// keyboard (typing, deleting, caret moves, pasting) on a text and its selection.
//
// A mask reads "mask;keep-literals;blank". The mask part:
//   0  a digit, required            9  a digit, optional
//   #  a digit or "+" / "-", optional
//   L  a letter, required           l  a letter, optional
//   A  a letter or digit, required  a  a letter or digit, optional
//   C  any character, required      c  any character, optional
//   >  the following letters upper case, <  lower case, <>  neither
//   !  optional characters missing from a value stand at the start instead of the end
//   \  the next character is a literal
//   :  the time separator, /  the date separator (of FormatSettings when the mask is set)
//   _  a blank literal
//   anything else stands in the text as it is.
// The second field "0" drops the literals from Text (any other value or none keeps them); the
// third field's first character marks an empty position in the edit text ("_" when missing).
// Letters are those of Windows-1252. A blank typed or set goes into a position as its empty mark.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TEditMask {
public:
  enum TCharClass { ccLiteral, ccDigit, ccDigitOrSign, ccLetter, ccLetterOrDigit, ccAny };
  enum TCaseRule { crNone, crUpper, crLower };
  struct TPosition {
    TCharClass Class = ccLiteral;
    bool Required = false;
    TCaseRule Case = crNone;
    char Literal = '\0';  // the character a literal position shows
  };

  TEditMask() = default;
  explicit TEditMask(std::string_view Mask);

  const std::string& Mask() const { return mask_; }
  // At least one position: a mask part of directives only (">") masks nothing.
  bool IsMasked() const { return !positions_.empty(); }
  bool KeepLiterals() const { return keepLiterals_; }
  char Blank() const { return blank_; }
  bool LeadingBlanks() const { return leadingBlanks_; }
  int Length() const { return static_cast<int>(positions_.size()); }
  const TPosition& Position(int Index) const { return positions_.at(static_cast<std::size_t>(Index)); }
  bool IsLiteral(int Index) const { return Position(Index).Class == ccLiteral; }

  // What position Index stores for the character C (case applied; a blank becomes the empty
  // mark); false when C does not fit there or the position is a literal.
  bool Accept(int Index, char C, char& Stored) const;
  // The first input position at or after Index, Length() when there is none.
  int NextInput(int Index) const;
  // The last input position before Index, -1 when there is none.
  int PrevInput(int Index) const;
  // The first literal position after Index, -1 when there is none.
  int NextLiteral(int Index) const;

  // Literals and empty marks only.
  std::string EmptyText() const;
  // The edit text showing a value as Text gives it: with the literals when KeepLiterals() (a
  // literal of the value is taken where the mask has it, and put in where the value lacks it),
  // without them otherwise; characters that do not fit their position leave it empty.
  std::string FormatText(std::string_view Value) const;
  // The edit text of a text laid position by position over the mask (as EditText gives it).
  std::string LayText(std::string_view Edit) const;
  // The value of an edit text as Text gives it: without the literals unless KeepLiterals(); the
  // empty marks at the end (at the start with "!") dropped when the literals go, the others
  // read as blanks.
  std::string StripText(std::string_view Edit) const;
  // The first required position left empty in an edit text, -1 when there is none.
  int FirstMissing(std::string_view Edit) const;

private:
  std::string mask_;
  std::vector<TPosition> positions_;
  bool keepLiterals_ = true;
  char blank_ = '_';
  bool leadingBlanks_ = false;
};

// An edit text under a mask with its selection, and the editing steps of the keyboard. A
// selection of one character is the caret of the masked edit: typing overwrites the character
// under it. Every step keeps the text a valid edit text of the mask.
class TMaskEditBuffer {
public:
  TMaskEditBuffer() = default;
  explicit TMaskEditBuffer(TEditMask Mask);

  const TEditMask& Mask() const { return mask_; }
  const std::string& Text() const { return text_; }
  int SelStart() const { return selStart_; }
  int SelLength() const { return selLength_; }
  // The text is laid over the mask (LayText); the caret goes to the first input position.
  void SetText(std::string_view Edit);
  // Clipped to the text.
  void SetSel(int Start, int Length);
  // The caret on a position: on the next input position at or after it, as a one-character
  // selection; at the end of the text when there is none.
  void SetCaret(int Pos);

  // A typed character: false when it fits nowhere (the text is unchanged). A character that
  // does not fit the caret's position but equals the literal the caret just skipped changes
  // nothing; one that equals the next literal moves the caret past it.
  bool TypeChar(char C);
  void Backspace();
  void Delete();
  // Empties the input positions of the selection.
  void ClearSelection();
  // The characters one by one as typed; those that fit nowhere are dropped. Stops at the end of
  // the text and at the end of the first line.
  void Paste(std::string_view Clip);
  void MoveLeft();
  void MoveRight();
  void MoveHome();
  void MoveEnd();

private:
  void ClearRange(int Start, int Length);
  // Whether C is one of the literals the caret skipped to reach Pos (typing it changes nothing).
  bool JustPassed(int Pos, char C) const;
  TEditMask mask_;
  std::string text_;
  int selStart_ = 0;
  int selLength_ = 0;
};
