/*
 * Paints a label made of an optional fill, an optional shadow caption and a caption whose letters
 * are filled by a brush. Changes to the captions and the fill arrive through their OnChange at the
 * label's Changed, which resizes when AutoSize is on, invalidates and raises the label's own
 * OnChange. Painting goes from Paint through DrawLabel to DrawCaption, once for each caption
 * shown. DrawCaption and DoAutoSize build family, format and font the same way, so the measured
 * size fits what is drawn.
 */
#include "ui/controls/smooth_label.h"

#include <cmath>

#include "platform/base/textconv.h"
#include "platform/graphics/bitmap.h"
#include "ui/style/theme.h"

namespace {

constexpr int NoWrap = 0x1000;

bool CenterColumn(TQvSmoothLabelLocation l) { return l == plTopCenter || l == plCenterCenter || l == plBottomCenter; }
bool RightColumn(TQvSmoothLabelLocation l) { return l == plTopRight || l == plCenterRight || l == plBottomRight; }
bool CenterRow(TQvSmoothLabelLocation l) { return l == plCenterLeft || l == plCenterCenter || l == plCenterRight; }
bool BottomRow(TQvSmoothLabelLocation l) { return l == plBottomLeft || l == plBottomCenter || l == plBottomRight; }

// The family of the caption's font, "Arial" when its name is not installed.
std::unique_ptr<TGPFontFamily> FamilyOf(const TFont& font) {
  auto family = std::make_unique<TGPFontFamily>(Cp1252ToUtf16(font.Name()));
  const GpStatus status = family->LastStatus();
  // Only these two results bring the fallback; any other status leaves the family as it was made.
  if (status == StatusFontFamilyNotFound || status == StatusFontStyleNotFound)
    family = std::make_unique<TGPFontFamily>(u"Arial");
  return family;
}

int StyleOf(const TFont& font) {
  // Bold, italic and underline become the GDI+ style bits 1, 2 and 4, so bold underlined text
  // gives 5.
  return ((font.Style() & fsBold) ? 1 : 0) | ((font.Style() & fsItalic) ? 2 : 0) |
         ((font.Style() & fsUnderline) ? 4 : 0);
}

std::unique_ptr<TGPStringFormat> FormatFor(bool wordWrap, TQvSmoothLabelLocation location) {
  auto format = std::make_unique<TGPStringFormat>(wordWrap ? 0 : NoWrap, 0);
  // Without wrapping the whole text is placed by its measured box in DrawCaption, so alignment
  // matters only between wrapped lines.
  if (wordWrap && location != plCustom)
    format->SetAlignment(CenterColumn(location) ? 1 : RightColumn(location) ? 2 : 0);
  return format;
}

}  // namespace

// --- caption

TQvSmoothLabelCaption::TQvSmoothLabelCaption(TQvSmoothLabel* Owner) : owner_(Owner) {
  font_.SetName("Tahoma");
  font_.SetSize(20);
  font_.OnChange = [this](TFont&) { Changed(); };
  picture_.OnChange = [this](TObject*) { Changed(); };
}

void TQvSmoothLabelCaption::Changed() {
  if (OnChange) OnChange(this);
}

void TQvSmoothLabelCaption::SetText(const std::string& Value) {
  if (Value == text_) return;
  text_ = Value;
  // The last test keeps the shadow caption from setting itself. The shadow raises its own change
  // first, so one new text can run the label's Changed twice.
  if (owner_ != nullptr && owner_->AutoShadowCaption() && this != &owner_->CaptionShadow())
    owner_->CaptionShadow().SetText(Value);
  Changed();
}

void TQvSmoothLabelCaption::Assign(const TObject* Source) {
  const auto* s = dynamic_cast<const TQvSmoothLabelCaption*>(Source);
  if (s == nullptr || s == this) return;
  location_ = s->location_;
  left_ = s->left_;
  top_ = s->top_;
  colorStart_ = s->colorStart_;
  colorEnd_ = s->colorEnd_;
  gradientType_ = s->gradientType_;
  hatchStyle_ = s->hatchStyle_;
  opacityStart_ = s->opacityStart_;
  opacityEnd_ = s->opacityEnd_;
  picture_.Assign(&s->picture_);
  text_ = s->text_;
  Changed();
}

// --- label

TQvSmoothLabel::TQvSmoothLabel(TComponent* AOwner)
    : TGraphicControl(AOwner), caption_(this), captionShadow_(this) {
  SetBounds(Left(), Top(), 280, 50);
  caption_.OnChange = [this](TObject*) { CaptionChanged(); };
  captionShadow_.OnChange = [this](TObject*) { CaptionChanged(); };
  fill_.OnChange = [this](TObject*) { FillChanged(); };
}

void TQvSmoothLabel::SetAutoSize(bool Value) {
  if (Value == autoSize_) return;
  autoSize_ = Value;
  DoAutoSize();
}

void TQvSmoothLabel::Assign(const TObject* Source) {
  const auto* s = dynamic_cast<const TQvSmoothLabel*>(Source);
  if (s == nullptr || s == this) return;
  autoShadowCaption_ = s->autoShadowCaption_;
  autoSize_ = s->autoSize_;
  // These Assign calls can raise Changed while later fields are still old; the final Changed
  // measures and repaints with everything copied.
  fill_.Assign(&s->fill_);
  caption_.Assign(&s->caption_);
  captionShadow_.Assign(&s->captionShadow_);
  transparent_ = s->transparent_;
  wordWrap_ = s->wordWrap_;
  textRendering_ = s->textRendering_;
  captionShadowVisible_ = s->captionShadowVisible_;
  captionShadowOffsetTop_ = s->captionShadowOffsetTop_;
  captionShadowOffsetLeft_ = s->captionShadowOffsetLeft_;
  Changed();
}

void TQvSmoothLabel::ChangeScale(int M, int D) {
  // MulDiv rounds, so size 20 at 144 / 96 becomes 30; D must not be 0.
  caption_.Font().SetSize(MulDiv(caption_.Font().Size(), M, D));
  captionShadow_.Font().SetSize(MulDiv(captionShadow_.Font().Size(), M, D));
}

void TQvSmoothLabel::Changed() {
  if (autoSize_) DoAutoSize();
  Invalidate();
  if (OnChange) OnChange(this);
}

void TQvSmoothLabel::Resize() {
  TGraphicControl::Resize();
  if (autoSize_) DoAutoSize();
}

void TQvSmoothLabel::Loaded() {
  TGraphicControl::Loaded();
  if (autoSize_) DoAutoSize();
}

void TQvSmoothLabel::Paint() {
  ++paintCount_;
  DrawLabel(Canvas());
}

void TQvSmoothLabel::DrawLabel(TCanvas& canvas) {
  // Below 2 pixels the rectangle, one less than the size, would have no extent.
  if (Width() < 2 || Height() < 2) return;
  TGPGraphics graphics(canvas);
  GpRectF r = MakeGPRect(0, 0, float(Width() - 1), float(Height() - 1));
  if (!transparent_) {
    const double s = GetControlDPIScale(this, &canvas);
    const int offset = fill_.ShadowOffset();
    // The offset is changed only for this one Fill call. The update bracket is there because a
    // change reaching FillChanged would invalidate the label while it paints.
    fill_.BeginUpdate();
    fill_.SetShadowOffset(static_cast<int>(std::lrint(offset * s)));
    r = fill_.Fill(&graphics, r, 255, 255, 255, 255, 255);
    // The stored offset comes back exactly (scaling there and back could drift by one).
    fill_.SetShadowOffset(offset);
    fill_.EndUpdate();
  }
  if (!captionShadow_.Text().empty() && captionShadowVisible_)
    DrawCaption(graphics, captionShadow_, captionShadowOffsetLeft_, captionShadowOffsetTop_, r);
  if (!caption_.Text().empty()) DrawCaption(graphics, caption_, 0, 0, r);
}

void TQvSmoothLabel::DrawCaption(TGPGraphics& G, TQvSmoothLabelCaption& C, int LeftOffset, int TopOffset,
                                 const GpRectF& R) {
  auto family = FamilyOf(C.Font());
  auto format = FormatFor(wordWrap_, C.Location());
  TGPFont font(family.get(), float(C.Font().Size()), StyleOf(C.Font()), 3);
  const std::u16string text = Cp1252ToUtf16(C.Text());
  GpRectF box;
  // Code page 1252 holds one byte per character and each becomes one UTF-16 unit, so the byte
  // count also serves as the length here.
  G.MeasureString(text, int(C.Text().size()), &font, R, format.get(), box);
  const float w = box.Width, h = box.Height;
  float x = 0, y = 0;
  if (C.Location() == plCustom) {
    // Both captions start from the main caption's position, so a custom-placed shadow stays tied
    // to it and differs only by its offsets.
    x = float(caption_.Left());
    y = float(caption_.Top());
  } else {
    const float dx = R.Width - w, dy = R.Height - h;
    // Spare room decides the place: in a 279 wide area a 79 wide text leaves 200, so a centred one
    // starts at 100.
    x = CenterColumn(C.Location()) ? dx / 2 : RightColumn(C.Location()) ? dx : 0;
    y = CenterRow(C.Location()) ? dy / 2 : BottomRow(C.Location()) ? dy : 0;
  }
  x += float(LeftOffset);
  y += float(TopOffset);
  if (fill_.ShadowType() == stSurround) {
    x += float(fill_.ShadowOffset());
    y += float(fill_.ShadowOffset());
  }
  const ARGB c1 = ColorToGPColor(C.OpacityStart(), C.ColorStart());
  const ARGB c2 = C.ColorEnd() == clNone ? c1 : ColorToGPColor(C.OpacityEnd(), C.ColorEnd());
  G.SetTextRenderingHint(textRendering_ == tAntiAlias ? 3 : 5);
  std::unique_ptr<TGPBrush> brush;
  switch (C.GradientType()) {
    case gtSolid: brush = std::make_unique<TGPSolidBrush>(c1); break;
    case gtVertical:
      brush = std::make_unique<TGPLinearGradientBrush>(MakeGPPointF(x, y), MakeGPPointF(x, y + h), c1, c2);
      break;
    case gtHorizontal:
      brush = std::make_unique<TGPLinearGradientBrush>(MakeGPPointF(x, y), MakeGPPointF(x + w, y), c1, c2);
      break;
    case gtForwardDiagonal:
      brush = std::make_unique<TGPLinearGradientBrush>(MakeGPPointF(x, y), MakeGPPointF(x + w, y + h), c1, c2);
      break;
    case gtBackwardDiagonal:
      // Drawn from bottom left to top right with the colours swapped, so the start colour sits at
      // the top right.
      brush = std::make_unique<TGPLinearGradientBrush>(MakeGPPointF(x, y + h), MakeGPPointF(x + w, y), c2, c1);
      break;
    case gtHatch: brush = std::make_unique<TGPHatchBrush>(C.HatchStyle(), c1, c2); break;
    case gtTexture:
      if (!C.Picture().Empty()) {
        const std::vector<std::uint8_t>& data = C.Picture().Data();
        // The image is declared before the brush that uses it, so it is destroyed after it.
        TGPImage image(data.data(), data.size());
        TGPTextureBrush texture(&image, 0);
        G.DrawAnsiString(C.Text(), int(C.Text().size()), &font, MakeGPRect(x, y, w, h), format.get(), &texture);
      }
      return;
    // These types have no brush here and draw no text.
    case gtRadial:
    case gtAngle:
    case gtPath:
    case gtNone:
      return;
  }
  G.DrawAnsiString(C.Text(), int(C.Text().size()), &font, MakeGPRect(x, y, w + 2, h), format.get(), brush.get());
}

void TQvSmoothLabel::DoAutoSize() {
  if (autoSizing_) return;
  const std::string& textA = caption_.Text();
  if (textA.empty()) return;
  TBitmap scratch(1, 1);
  float w = 0, h = 0;
  {
    TGPGraphics graphics(scratch.Canvas());
    auto family = FamilyOf(caption_.Font());
    auto format = FormatFor(wordWrap_, caption_.Location());
    TGPFont font(family.get(), float(caption_.Font().Size()), StyleOf(caption_.Font()), 3);
    GpRectF box;
    // The 10000 square leaves practically no limit, so even with WordWrap the label takes the
    // width of the unwrapped text. A failed measurement or an empty caption keeps the current
    // size.
    if (graphics.MeasureString(Cp1252ToUtf16(textA), int(textA.size()), &font, MakeGPRect(0, 0, 10000, 10000),
                               format.get(), box) != StatusOk)
      return;
    w = box.Width;
    h = box.Height;
  }
  // SetBounds can come back through Resize; the flag stops that second call. A measured 120.4 x
  // 24.1 gives 122 x 26.
  autoSizing_ = true;
  SetBounds(Left(), Top(), static_cast<int>(std::lrint(w + 2)), static_cast<int>(std::lrint(h + 2)));
  autoSizing_ = false;
}
