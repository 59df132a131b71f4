// The rich edit control: RTF in and out through the widget keeps the runs, plain text with CR LF
// and without NULs, streams, the selection's format read and changed, the size a text asks for
// (bold wider than plain), painting into a canvas rectangle, and the change notices.
#include "platform/gui/richedit/richedit.h"

#include "platform/graphics/bitmap.h"
#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "tests/support/ui_rig.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sizes are in half points, as in RTF: 20 is 10 point.
TRichFormat Fmt(const char* font, int half, TFontStyles style, TColor color = clWindowText) {
  TRichFormat f;
  f.FontName = font;
  f.HalfPoints = half;
  f.Style = style;
  f.Color = color;
  return f;
}

// The form owns both controls' lifetime: edit is made with it as owner and is never deleted here.
// Showing the form and processing messages comes first, so the tests work on a control that is
// already on screen.
struct RichEditFixture : ::testing::Test {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TRichEdit* edit = nullptr;
  void SetUp() override {
    form->SetBounds(10, 10, 400, 300);
    edit = new TRichEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 300, 200);
    form->Show();
    Application->ProcessMessages();
  }
};

TEST_F(RichEditFixture, RtfThroughTheControlKeepsTheRuns) {
  TRichText t;
  t.Append(Fmt("Arial", 20, 0), u"plain ");
  t.Append(Fmt("Arial", 20, fsBold), u"bold\n");
  t.Append(Fmt("Times New Roman", 28, fsItalic | fsUnderline, RGB(200, 0, 0)), u"red \u20ac \u4e2d\ttab\n");
  t.Append(Fmt("Arial", 20, 0), u"last");
  edit->SetRtfText(WriteRtf(t));
  EXPECT_EQ(edit->RichText(), t);
  EXPECT_EQ(ReadRtf(edit->RtfText(), edit->DefaultFormat()), t);
  // A line end is one "\n" in the model and CR LF in Text. Text is in Windows-1252, where the euro
  // sign is \x80 and U+4E2D has no place and becomes "?"; WideText keeps both.
  EXPECT_EQ(edit->Text(), "plain bold\r\nred \x80 ?\ttab\r\nlast");
  EXPECT_EQ(edit->WideText(), u"plain bold\r\nred \u20ac \u4e2d\ttab\r\nlast");
}

TEST_F(RichEditFixture, PlainTextLeavesOutNul) {
  TRichText t;
  // The length 3 is needed: without it the string would end at the NUL and the test would check
  // nothing.
  t.Append(Fmt("Arial", 20, 0), std::u16string(u"a\0b", 3));
  edit->SetRichText(t);
  EXPECT_EQ(edit->Text(), "ab");
  EXPECT_EQ(edit->RtfText().find('\0'), std::string::npos);
  // Text that is no RTF loads as plain text.
  edit->SetRtfText("line 1\r\nline 2");
  EXPECT_EQ(edit->Text(), "line 1\r\nline 2");
}

TEST_F(RichEditFixture, Streams) {
  // The closing \par ends the last paragraph and adds no empty line, so the plain stream below is
  // just "Hello World".
  edit->SetRtfText("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Hello \\b World\\par}");
  TMemoryStream rtf;
  edit->SaveToStream(rtf);
  // Chooses the format of the streams only; the runs in the control stay, as the comparison with
  // the other control shows.
  edit->SetPlainText(true);
  TMemoryStream plain;
  edit->SaveToStream(plain);
  EXPECT_EQ(std::string(plain.Bytes().begin(), plain.Bytes().end()), "Hello World");

  TRichEdit other(nullptr);
  // Loading reads from the stream's position, so it is set back before each load.
  rtf.SetPosition(0);
  other.LoadFromStream(rtf);
  EXPECT_EQ(other.RichText(), edit->RichText());
  other.SetPlainText(true);
  rtf.SetPosition(0);
  other.LoadFromStream(rtf);  // as plain text the RTF shows as it stands
  EXPECT_EQ(other.Text().substr(0, 6), "{\\rtf1");
}

TEST_F(RichEditFixture, SelectionAttributes) {
  edit->SetRichText(PlainToRich("Hello World", Fmt("Arial", 20, 0)));
  // The arguments are start and length: five characters from 6 are "World".
  edit->SetSel(6, 5);
  EXPECT_EQ(edit->SelText(), u"World");
  edit->SelAttributes().SetStyle(fsBold | fsItalic);
  edit->SelAttributes().SetColor(RGB(0, 0, 255));
  edit->SelAttributes().SetName("Courier New");
  // Points here, half points in the run: 14 becomes the 28 expected below.
  edit->SelAttributes().SetSize(14);
  EXPECT_EQ(edit->SelAttributes().Style(), fsBold | fsItalic);
  EXPECT_EQ(edit->SelAttributes().Color(), RGB(0, 0, 255));
  EXPECT_EQ(edit->SelAttributes().Name(), "Courier New");
  EXPECT_EQ(edit->SelAttributes().Size(), 14);
  const auto runs = edit->RichText().Runs();
  // All four changes fall on the same five characters, so they make one new run and leave "Hello "
  // whole.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (TRichRun{Fmt("Arial", 20, 0), u"Hello "}));
  EXPECT_EQ(runs[1], (TRichRun{Fmt("Courier New", 28, fsBold | fsItalic, RGB(0, 0, 255)), u"World"}));
  // Reading a selection gives its first character's format.
  edit->SetSel(0, 8);
  // The eight characters are the plain "Hello " and the bold italic "Wo"; the first one decides,
  // so no style is reported.
  EXPECT_EQ(edit->SelAttributes().Style(), 0u);
  EXPECT_EQ(edit->SelLength(), 8);
  // The default attributes are the control's font and apply to the whole text.
  edit->DefAttributes().SetColor(RGB(0, 128, 0));
  EXPECT_EQ(edit->Font().Color(), RGB(0, 128, 0));
  const TRichText all = edit->RichText();
  for (const TRichRun& r : all.Runs()) EXPECT_EQ(r.Format.Color, RGB(0, 128, 0));
}

TEST_F(RichEditFixture, BoldRunAsksForMoreWidth) {
  // Without wrapping, the requested width is that of the text itself, so the two formats can be
  // compared.
  edit->SetWordWrap(false);
  edit->SetRichText(PlainToRich("Measure this text", Fmt("Arial", 20, 0)));
  const TSize plain = edit->RequestedSize();
  edit->SetRichText(PlainToRich("Measure this text", Fmt("Arial", 20, fsBold)));
  const TSize bold = edit->RequestedSize();
  EXPECT_GT(plain.cx, 50);
  EXPECT_GT(bold.cx, plain.cx);
  EXPECT_EQ(bold.cy, plain.cy);
  // Wrapped to the control's width a long text asks for more lines.
  edit->SetWordWrap(true);
  edit->SetRichText(PlainToRich(std::string(40, 'w') + " " + std::string(40, 'w'), Fmt("Arial", 20, 0)));
  EXPECT_EQ(edit->RequestedSize().cx, edit->ClientWidth());
  // bold.cy is the height of one line; the wrapped text breaks at least at its space and needs
  // more.
  EXPECT_GT(edit->RequestedSize().cy, bold.cy);
}

TEST_F(RichEditFixture, FormattingRectangleHoldsTheText) {
  edit->SetBorderStyle(bsNone);
  // Sixty wide letters in one row would run far past the 100 pixels of the rectangle set below.
  edit->SetRichText(PlainToRich(std::string(60, 'W'), Fmt("Arial", 20, fsBold, RGB(0, 0, 0))));
  EXPECT_EQ(edit->FormatRect(), edit->ClientRect());
  const TRect r = Rect(40, 30, 140, 150);
  edit->SetFormatRect(r);
  EXPECT_EQ(edit->FormatRect(), r);
  // Wrapped to the rectangle's width.
  EXPECT_EQ(edit->RequestedSize().cx, r.Width());
  Application->ProcessMessages();
  ControlPicture pic(edit);
  // Starts with an empty box turned inside out, so the first dark pixel sets all its sides; right
  // stays -1 if none is found.
  int left = pic.Width(), top = pic.Height(), right = -1;
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width() - 20; ++x) {  // the scroll bar at the right aside
      const TColor c = pic.Pixel(x, y);
      // The text is black, so a pixel with more red than 100 counts as background.
      if (GetRValue(static_cast<std::uint32_t>(c)) > 100) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
    }
  // Must come first: with no text drawn, right would be -1 and pass the last check for nothing.
  ASSERT_GE(right, 0);
  EXPECT_GE(left, r.Left);
  EXPECT_GE(top, r.Top);
  EXPECT_LT(right, r.Right);
}

TEST_F(RichEditFixture, NoticesOfChangeSizeAndSelection) {
  int changes = 0, selections = 0;
  std::vector<TRect> requests;
  edit->OnChange = [&](TObject*) { ++changes; };
  edit->OnSelectionChange = [&](TObject*) { ++selections; };
  edit->OnResizeRequest = [&](TObject*, TRect& R) { requests.push_back(R); };
  edit->SetWordWrap(false);
  edit->SetText("one");
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Left, 0);
  EXPECT_GT(requests[0].Right, 0);
  edit->SetText("one\r\ntwo");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_GT(requests[1].Bottom, requests[0].Bottom);
  // Setting the text may have moved the selection; only the notices of the SetSel calls are to
  // count.
  selections = 0;
  edit->SetSel(1, 2);
  edit->SetSel(1, 2);  // no change, no notice
  EXPECT_EQ(selections, 1);
}

TEST_F(RichEditFixture, PaintsIntoACanvasRectangle) {
  TRichText t;
  // Every second line is bold, so the painting crosses a change of run at each line.
  for (int i = 0; i < 20; ++i) t.Append(Fmt("Arial", 20, i % 2 ? TFontStyles{fsBold} : 0u, RGB(0, 0, 0)), u"line of text\n");
  edit->SetRichText(t);
  TBitmap bmp;
  bmp.SetSize(200, 120);
  bmp.Canvas().Brush().SetColor(clWhite);
  bmp.Canvas().FillRect(Rect(0, 0, 200, 120));
  const TRect r = Rect(20, 10, 180, 70);
  // The result is the index of the first character that found no room, counted in the plain text.
  // It can be passed back as the start of the next rectangle.
  const int next = edit->PaintTo(bmp.Canvas(), r);
  const int length = static_cast<int>(edit->RichText().PlainText().size());
  EXPECT_GT(next, 0);
  EXPECT_LT(next, length);  // 20 lines do not fit into 60 pixels
  // The text continues from there.
  const int after = edit->PaintTo(bmp.Canvas(), Rect(0, 0, 200, 2000), next);
  // A rectangle 2000 pixels high holds all remaining lines, so the index returned is the end of
  // the text.
  EXPECT_EQ(after, length);
  bmp.Canvas().Release();
  (void)after;
}

TEST_F(RichEditFixture, PaintedPixelsStayInsideTheRectangle) {
  edit->SetRichText(PlainToRich("Dark text that is wide enough to be clipped at the right edge",
                                Fmt("Arial", 24, fsBold, RGB(0, 0, 0))));
  TBitmap bmp;
  bmp.SetSize(200, 100);
  bmp.Canvas().Brush().SetColor(clWhite);
  bmp.Canvas().FillRect(Rect(0, 0, 200, 100));
  const TRect r = Rect(30, 20, 130, 60);
  edit->PaintTo(bmp.Canvas(), r);
  bmp.Canvas().Release();
  const QImage& img = bmp.Image();
  int inside = 0, outside = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      // Only pixels darker than middle grey count as text; the light edges of smoothed letters are
      // passed over.
      if (qGray(img.pixel(x, y)) > 128) continue;
      if (r.Contains(Point(x, y))) ++inside;
      else ++outside;
    }
  // Proves that text was drawn at all; without it an empty picture would pass the check for the
  // outside.
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
}

}  // namespace
