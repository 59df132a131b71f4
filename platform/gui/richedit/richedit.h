// The rich edit: a multi-line edit of formatted text (fonts, sizes, bold, italic, underline,
// colours) that loads and saves the RTF subset of rtf.h or plain text, paints its content into
// any rectangle of a canvas, tells the size its text asks for, and reads and changes the format
// of the selection.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/streams.h"
#include "platform/gui/controls.h"
#include "platform/gui/richedit/rtf.h"

class TRichEdit;

// The format of the selection (atSelected) or of the whole text and what is typed into an empty
// edit (atDefaultText). Reading the selection's format gives that of its first character.
class TTextAttributes {
public:
  enum TAttributeType { atSelected, atDefaultText };
  TTextAttributes(TRichEdit* Owner, TAttributeType Type) : owner_(Owner), type_(Type) {}

  std::string Name() const;
  void SetName(const std::string& Value);
  // In points.
  int Size() const;
  void SetSize(int Value);
  TFontStyles Style() const;
  void SetStyle(TFontStyles Value);
  TColor Color() const;
  void SetColor(TColor Value);
  // Name, size, style and colour of the font.
  void Assign(const TFont& Font);

private:
  TRichFormat Get() const;
  void Set(const TRichFormat& Format, unsigned Fields);
  TRichEdit* owner_;
  TAttributeType type_;
};

// The rectangle (from 0, 0) that the text asks for.
using TRichEditResizeEvent = std::function<void(TObject* Sender, TRect& Rect)>;

class TRichEdit : public TWinControl {
public:
  explicit TRichEdit(TComponent* AOwner);
  ~TRichEdit() override;

  // Plain text: paragraphs end with CR LF (not the last), NUL characters left out; characters
  // outside Windows-1252 read as "?".
  std::string Text() const;
  std::u16string WideText() const;
  // Plain text in the default format.
  void SetText(const std::string& Value);
  void Clear();

  TRichText RichText() const;
  void SetRichText(const TRichText& Value);
  std::string RtfText() const { return WriteRtf(RichText()); }
  // RTF, or plain text when the data is no RTF document.
  void SetRtfText(std::string_view Value);
  // Streams carry plain text instead of RTF.
  bool PlainText() const { return plainText_; }
  void SetPlainText(bool Value) { plainText_ = Value; }
  // Reads the stream from its position to its end.
  void LoadFromStream(TStream& Stream);
  void SaveToStream(TStream& Stream) const;

  // Character positions; a paragraph end counts one.
  int SelStart() const;
  void SetSelStart(int Value);
  int SelLength() const;
  void SetSelLength(int Value);
  void SetSel(int Start, int Length);
  void SelectAll();
  std::u16string SelText() const;
  TTextAttributes& SelAttributes() { return selAttributes_; }
  TTextAttributes& DefAttributes() { return defAttributes_; }

  bool ReadOnly() const;
  void SetReadOnly(bool Value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool Value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);

  // The rectangle (client coordinates) the text is laid out in; the client rectangle until one
  // is set.
  TRect FormatRect() const;
  void SetFormatRect(const TRect& R);

  // Paints the text from character FirstChar on, wrapped to the rectangle's width and clipped
  // to it, onto the canvas; answers the first character that did not fit (the text's length
  // when all of it did).
  int PaintTo(TCanvas& Canvas, const TRect& Rect, int FirstChar = 0) const;
  // The size the text asks for: wrapped to the width of the formatting rectangle with WordWrap,
  // else as wide as its longest line.
  TSize RequestedSize() const;
  // Fires OnResizeRequest with the requested size now.
  void RequestSize();

  bool CustomPainted() const override { return false; }

  TNotifyEvent OnChange;
  TNotifyEvent OnSelectionChange;
  // Fires when the requested size changed after the text changed.
  TRichEditResizeEvent OnResizeRequest;

  // --- platform internals
  TRichFormat DefaultFormat() const;

protected:
  void TextChanged() override;
  void FontChanged() override;
  void ColorChanged() override;
  void Resize() override;

private:
  friend class TTextAttributes;
  void ApplyPalette();
  void ApplyFormatRect();
  void ContentChanged();
  void SelectionMoved();

  TTextAttributes selAttributes_;
  TTextAttributes defAttributes_;
  bool plainText_ = false;
  bool wordWrap_ = true;
  bool hideSelection_ = true;
  TBorderStyle borderStyle_ = bsSingle;
  bool loading_ = false;
  int lastSelStart_ = -1;
  int lastSelLength_ = -1;
  TSize lastRequest_{-1, -1};
  bool hasFormatRect_ = false;
  TRect formatRect_;
};
