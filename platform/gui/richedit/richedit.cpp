/*
 * Implements a rich text control on top of a QTextEdit. SetRichText writes runs of formatted text
 * into Qt's document and DocumentRuns reads them back, with ToCharFormat and FromCharFormat
 * translating the formats. Plain text, RTF and stream input all end in SetRichText, which holds
 * back change notices with loading_ and sends one when it is done. Qt's signals return through
 * ContentChanged and SelectionMoved, which raise the control's events. Whatever a piece of text
 * does not specify is read as the control's own font. Measuring and painting work on clones, so
 * the edited document keeps its layout.
 */
#include "platform/gui/richedit/richedit.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "platform/base/textconv.h"
#include "platform/gui/qt/widget_bridge.h"
#include "platform/graphics/qt_graphics.h"
#include "platform/kernel/application.h"
#include "platform/kernel/qtext.h"

namespace {

// The font name as the text gave it ("Arial"), beside the family that draws it.
constexpr int kFontNameProperty = QTextFormat::UserProperty + 1;

// Bits that say which members of a TRichFormat count; kAll is their sum, so a new bit has to be
// added there too.
enum : unsigned { kName = 1, kSize = 2, kStyle = 4, kColor = 8, kAll = 15 };

// The rich edit's widget, with its text area's margins open to the control.
class RichWidget : public QvWidget<QTextEdit> {
public:
  // setViewportMargins is protected in Qt, so only a derived class can pass it on.
  void SetMargins(int Left, int Top, int Right, int Bottom) { setViewportMargins(Left, Top, Right, Bottom); }
};

// The cast is unchecked and relies on the constructor having given the control a RichWidget.
QTextEdit* Editor(const TRichEdit* Control) { return static_cast<QTextEdit*>(Control->Widget()); }

// Sets only the properties named in Fields, so that merging the result leaves the other attributes
// of the text alone. The font name goes in twice: the substituted family for drawing, and the name
// as given, which FromCharFormat returns so that a substitution does not leak into saved text.
QTextCharFormat ToCharFormat(const TRichFormat& f, unsigned Fields = kAll) {
  QTextCharFormat c;
  if (Fields & kName) {
    c.setFontFamilies({ToQString(SubstituteFontFamily(f.FontName))});
    c.setProperty(kFontNameProperty, ToQString(f.FontName));
  }
  if (Fields & kSize) c.setFontPointSize(f.HalfPoints / 2.0);
  if (Fields & kStyle) {
    c.setFontWeight((f.Style & fsBold) ? QFont::Bold : QFont::Normal);
    c.setFontItalic((f.Style & fsItalic) != 0);
    c.setFontUnderline((f.Style & fsUnderline) != 0);
  }
  if (Fields & kColor) {
    if (f.Color == clWindowText)
      c.clearForeground();
    else
      c.setForeground(ToQColor(f.Color));
  }
  return c;
}

// Starts from Default and overrides only what the format really sets, so an explicit normal weight
// clears a bold default while a missing weight keeps it. Weights from DemiBold up count as bold.
// Sizes are rounded to half points: 10.5 points give 21.
TRichFormat FromCharFormat(const QTextCharFormat& c, const TRichFormat& Default) {
  TRichFormat f = Default;
  if (c.hasProperty(kFontNameProperty))
    f.FontName = FromQString(c.stringProperty(kFontNameProperty));
  else if (c.hasProperty(QTextFormat::FontFamilies) && !c.fontFamilies().toStringList().isEmpty())
    f.FontName = FromQString(c.fontFamilies().toStringList().first());
  if (c.hasProperty(QTextFormat::FontPointSize) && c.fontPointSize() > 0)
    f.HalfPoints = std::max(1, static_cast<int>(std::lround(c.fontPointSize() * 2)));
  if (c.hasProperty(QTextFormat::FontWeight))
    f.Style = c.fontWeight() >= QFont::DemiBold ? (f.Style | fsBold) : (f.Style & ~static_cast<TFontStyles>(fsBold));
  if (c.hasProperty(QTextFormat::FontItalic))
    f.Style = c.fontItalic() ? (f.Style | fsItalic) : (f.Style & ~static_cast<TFontStyles>(fsItalic));
  if (c.hasProperty(QTextFormat::TextUnderlineStyle))
    f.Style = c.fontUnderline() ? (f.Style | fsUnderline) : (f.Style & ~static_cast<TFontStyles>(fsUnderline));
  if (c.hasProperty(QTextFormat::ForegroundBrush) && c.foreground().style() != Qt::NoBrush) {
    const QColor q = c.foreground().color();
    f.Color = RGB(static_cast<std::uint8_t>(q.red()), static_cast<std::uint8_t>(q.green()),
                  static_cast<std::uint8_t>(q.blue()));
  }
  return f;
}

// The document's text by runs; paragraphs end with '\n' (not the last).
TRichText DocumentRuns(const QTextDocument& Doc, const TRichFormat& Default) {
  TRichText t;
  // For an empty paragraph there is no fragment, so its end keeps the block's own character
  // format; SetRichText stores one with insertBlock. Paragraphs "a", "" and "b" come out as
  // "a\n\nb".
  for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next()) {
    // The paragraph end takes the format of the paragraph's last character.
    TRichFormat last = FromCharFormat(b.charFormat(), Default);
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      const QString s = frag.text();
      last = FromCharFormat(frag.charFormat(), Default);
      // The view points into s, which has to live until Append returns.
      t.Append(last, std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())));
    }
    if (b.next().isValid()) t.Append(last, u'\n');
  }
  return t;
}

}  // namespace

// ---- TTextAttributes

TRichFormat TTextAttributes::Get() const {
  const TRichFormat def = owner_->DefaultFormat();
  if (type_ == atDefaultText) return def;
  QTextCursor c = Editor(owner_)->textCursor();
  if (c.hasSelection()) {
    // The format of the selection's first character.
    QTextCursor first(Editor(owner_)->document());
    // A cursor reports the format of the character before it. With a selection starting at 5 it is
    // therefore moved on to 6 to read character 5; left at 5 it could report the text in front of
    // the selection.
    first.setPosition(c.selectionStart());
    first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    return FromCharFormat(first.charFormat(), def);
  }
  return FromCharFormat(Editor(owner_)->currentCharFormat(), def);
}

// Members of Format outside Fields are ignored, which lets the setters below fill in just one
// member and leave the rest at their initial values.
void TTextAttributes::Set(const TRichFormat& Format, unsigned Fields) {
  QTextEdit* e = Editor(owner_);
  const QTextCharFormat cf = ToCharFormat(Format, Fields);
  if (type_ == atDefaultText) {
    // The control's font carries the default; the whole text takes it as well.
    TFont font = owner_->Font();
    if (Fields & kName) font.SetName(Format.FontName);
    if (Fields & kSize) font.SetSize(std::max(1, Format.HalfPoints / 2));
    if (Fields & kStyle) font.SetStyle(Format.Style);
    if (Fields & kColor) font.SetColor(Format.Color);
    owner_->SetFont(font);
    QTextCursor all(e->document());
    all.select(QTextCursor::Document);
    // Merging changes only the chosen fields: a new default size keeps the bold words bold. The
    // next line does the same for text typed later at the caret.
    all.mergeCharFormat(cf);
    e->mergeCurrentCharFormat(cf);
    return;
  }
  e->mergeCurrentCharFormat(cf);  // the selection, or what is typed next at the caret
}

std::string TTextAttributes::Name() const { return Get().FontName; }
void TTextAttributes::SetName(const std::string& Value) {
  TRichFormat f;
  f.FontName = Value;
  Set(f, kName);
}
// Whole points, rounded down: 21 half points read as 10.
int TTextAttributes::Size() const { return Get().HalfPoints / 2; }
void TTextAttributes::SetSize(int Value) {
  TRichFormat f;
  // The limits apply to points, before doubling: 0 becomes 1 point, stored as 2 half points, and
  // the largest value stored is 3276.
  f.HalfPoints = std::clamp(Value, 1, 1638) * 2;
  Set(f, kSize);
}
TFontStyles TTextAttributes::Style() const { return Get().Style; }
void TTextAttributes::SetStyle(TFontStyles Value) {
  TRichFormat f;
  f.Style = Value;
  Set(f, kStyle);
}
TColor TTextAttributes::Color() const { return Get().Color; }
void TTextAttributes::SetColor(TColor Value) {
  TRichFormat f;
  f.Color = Value;
  Set(f, kColor);
}
void TTextAttributes::Assign(const TFont& Font) {
  TRichFormat f;
  f.FontName = Font.Name();
  f.HalfPoints = std::max(1, Font.Size()) * 2;
  f.Style = Font.Style();
  f.Color = Font.Color();
  Set(f, kAll);
}

// ---- TRichEdit

TRichEdit::TRichEdit(TComponent* AOwner)
    : TWinControl(AOwner, new RichWidget()),
      selAttributes_(this, TTextAttributes::atSelected),
      defAttributes_(this, TTextAttributes::atDefaultText) {
  clickOnRelease_ = false;
  SetTabStop(true);
  SetBounds(0, 0, 185, 89);
  SetColor(clWindow);
  QTextEdit* e = Editor(this);
  e->setAcceptRichText(false);  // pasted text comes in as plain text in the current format
  e->setLineWrapMode(QTextEdit::WidgetWidth);
  e->document()->setDefaultFont(ToQFont(Font()));
  e->setCurrentCharFormat(ToCharFormat(DefaultFormat()));
  ApplyPalette();
  // The widget can outlive the control and still send signals. Each handler holds its own copy of
  // the token and tests it before it touches this.
  const auto alive = LivenessToken();
  QObject::connect(e, &QTextEdit::textChanged, [this, alive] {
    if (*alive) SafeCall([this] { ContentChanged(); });
  });
  // One user action can raise both this signal and selectionChanged; SelectionMoved drops the
  // repeat.
  QObject::connect(e, &QTextEdit::cursorPositionChanged, [this, alive] {
    if (*alive) SafeCall([this] { SelectionMoved(); });
  });
  QObject::connect(e, &QTextEdit::selectionChanged, [this, alive] {
    if (*alive) SafeCall([this] { SelectionMoved(); });
  });
}

TRichEdit::~TRichEdit() = default;

// Style bits other than bold, italic and underline are masked out, as ToCharFormat writes no
// others.
TRichFormat TRichEdit::DefaultFormat() const {
  TRichFormat f;
  f.FontName = Font().Name();
  f.HalfPoints = std::max(1, Font().Size()) * 2;
  f.Style = Font().Style() & (fsBold | fsItalic | fsUnderline);
  f.Color = Font().Color();
  return f;
}

// Each paragraph end grows from one character to two and zero characters are dropped, so indexes
// here differ from document positions. In "ab\ncd" the 'c' is at SelStart 3 but at index 4 of this
// string. The extra sixteenth reserved is only a guess at the line ends.
std::u16string TRichEdit::WideText() const {
  std::u16string s = RichText().PlainText();
  std::u16string out;
  out.reserve(s.size() + s.size() / 16);
  for (char16_t c : s) {
    if (c == 0) continue;
    if (c == u'\n') {
      out += u"\r\n";
      continue;
    }
    out += c;
  }
  return out;
}

std::string TRichEdit::Text() const { return Utf16ToCp1252(WideText()); }

void TRichEdit::SetText(const std::string& Value) { SetRichText(PlainToRich(Value, DefaultFormat())); }

void TRichEdit::Clear() { SetRichText(TRichText()); }

TRichText TRichEdit::RichText() const { return DocumentRuns(*Editor(this)->document(), DefaultFormat()); }

void TRichEdit::SetRichText(const TRichText& Value) {
  QTextEdit* e = Editor(this);
  // Clearing and inserting make Qt send textChanged; while this is set, ContentChanged returns at
  // once, so OnChange handlers do not see a half-filled document.
  loading_ = true;
  e->clear();
  QTextCursor c(e->document());
  c.beginEditBlock();
  for (const TRichRun& r : Value.Runs()) {
    const QTextCharFormat cf = ToCharFormat(r.Format);
    std::size_t start = 0;
    // A run may span several paragraphs. For "ab\n" the first pass inserts "ab" and a new block,
    // start becomes 3, and the <= allows a second pass that finds nothing more and leaves the
    // loop.
    while (start <= r.Text.size()) {
      const std::size_t nl = r.Text.find(u'\n', start);
      const std::size_t end = nl == std::u16string::npos ? r.Text.size() : nl;
      if (end > start)
        c.insertText(QString::fromUtf16(r.Text.data() + start, static_cast<qsizetype>(end - start)), cf);
      if (nl == std::u16string::npos) break;
      c.insertBlock(QTextBlockFormat(), cf);
      start = nl + 1;
    }
  }
  c.endEditBlock();
  e->moveCursor(QTextCursor::Start);
  // Has to follow moveCursor, because moving the caret resets the format for typing. Text typed at
  // the start then looks like the first run, or like the default when there is none.
  e->setCurrentCharFormat(Value.Empty() ? ToCharFormat(DefaultFormat()) : ToCharFormat(Value.Runs().front().Format));
  // Must be cleared before the call below, which would otherwise return without raising OnChange.
  loading_ = false;
  ContentChanged();
}

// Input that is not recognised as RTF is taken as plain text in the default format rather than
// refused.
void TRichEdit::SetRtfText(std::string_view Value) {
  SetRichText(IsRtf(Value) ? ReadRtf(Value, DefaultFormat()) : PlainToRich(Value, DefaultFormat()));
}

// Gathers the whole stream before converting, since the RTF test and the reader take the text in
// one piece. A read of 0 or less ends the loop, and what was read up to then replaces the content.
void TRichEdit::LoadFromStream(TStream& Stream) {
  std::string data;
  char buf[65536];
  for (;;) {
    const std::int64_t n = Stream.Read(buf, sizeof buf);
    if (n <= 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  if (plainText_)
    SetText(data);
  else
    SetRtfText(data);
}

void TRichEdit::SaveToStream(TStream& Stream) const {
  const std::string data = plainText_ ? Text() : RtfText();
  Stream.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
}

int TRichEdit::SelStart() const { return Editor(this)->textCursor().selectionStart(); }

int TRichEdit::SelLength() const {
  const QTextCursor c = Editor(this)->textCursor();
  return c.selectionEnd() - c.selectionStart();
}

// Qt counts the closing paragraph mark as a character, so "hello" has 6 and the last caret
// position is 5. SetSel(3, 10) is cut to 3..5, and a negative length selects to the end. The
// anchor stays at Start and the caret goes to the end.
void TRichEdit::SetSel(int Start, int Length) {
  QTextEdit* e = Editor(this);
  const int last = std::max(0, e->document()->characterCount() - 1);
  Start = std::clamp(Start, 0, last);
  const int end = Length < 0 ? last : std::clamp(Start + Length, Start, last);
  QTextCursor c(e->document());
  c.setPosition(Start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  e->setTextCursor(c);
}

// Setting the start drops the selection, so callers set the start first and the length after it.
void TRichEdit::SetSelStart(int Value) { SetSel(Value, 0); }
void TRichEdit::SetSelLength(int Value) { SetSel(SelStart(), Value); }
void TRichEdit::SelectAll() { Editor(this)->selectAll(); }

std::u16string TRichEdit::SelText() const {
  QString s = Editor(this)->textCursor().selectedText();
  // Qt marks paragraph ends in selected text with U+2029; they become "\r\n" to agree with
  // WideText.
  s.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

bool TRichEdit::ReadOnly() const { return Editor(this)->isReadOnly(); }
void TRichEdit::SetReadOnly(bool Value) { Editor(this)->setReadOnly(Value); }

void TRichEdit::SetWordWrap(bool Value) {
  wordWrap_ = Value;
  Editor(this)->setLineWrapMode(Value ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TRichEdit::SetHideSelection(bool Value) {
  hideSelection_ = Value;
  ApplyPalette();
}

void TRichEdit::SetBorderStyle(TBorderStyle Value) {
  borderStyle_ = Value;
  Editor(this)->setFrameShape(Value == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

// Until a rectangle has been set, the whole client area stands in for it, which RequestedSize uses
// as its wrapping width.
TRect TRichEdit::FormatRect() const { return hasFormatRect_ ? formatRect_ : ClientRect(); }

void TRichEdit::SetFormatRect(const TRect& R) {
  hasFormatRect_ = true;
  formatRect_ = R;
  ApplyFormatRect();
}

void TRichEdit::ApplyFormatRect() {
  if (!hasFormatRect_) return;
  auto* w = static_cast<RichWidget*>(Widget());
  // The margins count from the text area inside the frame.
  const int frame = w->frameWidth();
  // Turns the rectangle into distances from the four inner edges. With a 200 x 100 client area, a
  // frame of 1 and the rectangle (10, 5, 190, 95), the margins are 9, 4, 9 and 4. An edge that
  // lies outside the text area gives 0, not a negative margin.
  const TRect& r = formatRect_;
  w->SetMargins(std::max(0, r.Left - frame), std::max(0, r.Top - frame),
                std::max(0, ClientWidth() - frame - r.Right), std::max(0, ClientHeight() - frame - r.Bottom));
  // Qt's own document margin would push the text further in than the rectangle says.
  w->document()->setDocumentMargin(0);
}

// The right and bottom margins depend on the client size, so they are worked out again whenever it
// changes.
void TRichEdit::Resize() {
  ApplyFormatRect();
  TWinControl::Resize();
}

void TRichEdit::ApplyPalette() {
  QTextEdit* e = Editor(this);
  QPalette pal = e->palette();
  pal.setColor(QPalette::Base, ToQColor(Color()));
  pal.setColor(QPalette::Text, ToQColor(Font().Color()));
  // A kept selection shows while the focus is elsewhere.
  if (!hideSelection_) {
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
  }
  e->setPalette(pal);
}

void TRichEdit::ColorChanged() {
  ApplyPalette();
  TWinControl::ColorChanged();
}

void TRichEdit::FontChanged() {
  // This reaches only text whose format names no font; runs inserted by SetRichText carry their
  // own name and size and keep them.
  Editor(this)->document()->setDefaultFont(ToQFont(Font()));
  ApplyPalette();
  TWinControl::FontChanged();
}

void TRichEdit::TextChanged() {
  // A caption assigned through the control's base becomes the plain text.
  if (!loading_) SetText(Caption());
  TWinControl::TextChanged();
}

void TRichEdit::ContentChanged() {
  if (loading_) return;
  if (OnChange) OnChange(this);
  if (OnResizeRequest) {
    const TSize size = RequestedSize();
    if (size != lastRequest_) {
      // Stored before the event is raised, so a change made by the handler that leaves the size
      // the same does not raise it again.
      lastRequest_ = size;
      TRect r = Rect(0, 0, size.cx, size.cy);
      OnResizeRequest(this, r);
    }
  }
}

void TRichEdit::SelectionMoved() {
  const int start = SelStart();
  const int length = SelLength();
  if (start == lastSelStart_ && length == lastSelLength_) return;
  // Remembered before the event, so a handler that sets the same selection again ends at the test
  // above instead of recursing.
  lastSelStart_ = start;
  lastSelLength_ = length;
  if (OnSelectionChange) OnSelectionChange(this);
}

// Lays out a clone, so that the width set here does not rewrap the text on screen. With word wrap
// the width is given and only the height follows the text; without it the longest line gives the
// width. Fractions round up, 37.2 to 38, so that no edge is cut off.
TSize TRichEdit::RequestedSize() const {
  std::unique_ptr<QTextDocument> doc(Editor(this)->document()->clone());
  doc->setDocumentMargin(0);
  if (wordWrap_) {
    const int width = std::max(1, FormatRect().Width());
    doc->setTextWidth(width);
    return TSize{width, static_cast<int>(std::ceil(doc->size().height()))};
  }
  doc->setTextWidth(-1);
  return TSize{static_cast<int>(std::ceil(doc->idealWidth())), static_cast<int>(std::ceil(doc->size().height()))};
}

// Sends the request even when the size has not changed, unlike ContentChanged, and records it so
// that the next edit compares with it.
void TRichEdit::RequestSize() {
  const TSize size = RequestedSize();
  lastRequest_ = size;
  TRect r = Rect(0, 0, size.cx, size.cy);
  if (OnResizeRequest) OnResizeRequest(this, r);
}

// Draws the text from FirstChar on, as many whole lines as fit in R, and returns the position of
// the first character left out, or the text length when everything fitted. Passing the result back
// in continues on the next page. If not even one line fits, the result equals FirstChar, so a loop
// over pages must check for progress.
int TRichEdit::PaintTo(TCanvas& Canvas, const TRect& R, int FirstChar) const {
  std::unique_ptr<QTextDocument> doc(Editor(this)->document()->clone());
  const int length = std::max(0, doc->characterCount() - 1);
  FirstChar = std::clamp(FirstChar, 0, length);
  if (FirstChar > 0) {
    // A new cursor stands at 0, so moving it with the anchor kept selects everything before
    // FirstChar. Deleting that puts the first wanted character at the top of the layout.
    QTextCursor c(doc.get());
    c.setPosition(FirstChar, QTextCursor::KeepAnchor);
    c.removeSelectedText();
  }
  doc->setDocumentMargin(0);
  doc->setTextWidth(std::max(1, R.Width()));
  QPainter* p = Canvas.Painter();
  if (p == nullptr || R.IsEmpty()) return FirstChar;
  // The first line that does not fit whole ends what is drawn.
  int fit = length;
  qreal bottom = 0;
  for (QTextBlock b = doc->begin(); b.isValid() && fit == length; b = b.next()) {
    const QRectF br = doc->documentLayout()->blockBoundingRect(b);
    const QTextLayout* layout = b.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const qreal lineBottom = br.top() + line.y() + line.height();
      // Half a pixel of tolerance absorbs fractional line heights: in a height of 100, a line
      // ending at 100.4 is drawn and one ending at 100.6 is not.
      if (lineBottom > R.Height() + 0.5) {
        // Positions in the clone start after the removed text, so FirstChar is added back: 100
        // removed, block at 40 and line at 12 give 152.
        fit = FirstChar + b.position() + line.textStart();
        break;
      }
      bottom = lineBottom;
    }
  }
  p->save();
  // Ends at the last whole line, or the top of the next one would show. This clip is in canvas
  // coordinates and so comes before the translation, while ctx.clip below counts from the
  // document's origin.
  p->setClipRect(QRect(R.Left, R.Top, R.Width(), static_cast<int>(std::ceil(bottom))), Qt::IntersectClip);
  p->translate(R.Left, R.Top);
  QAbstractTextDocumentLayout::PaintContext ctx;
  ctx.clip = QRectF(0, 0, R.Width(), bottom);
  // Text without a colour of its own is drawn with this palette entry, here the control's font
  // colour.
  ctx.palette.setColor(QPalette::Text, ToQColor(Font().Color()));
  doc->documentLayout()->draw(p, ctx);
  p->restore();
  return fit;
}
