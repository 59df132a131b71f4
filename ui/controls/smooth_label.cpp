#include "ui/controls/smooth_label.h"

TQvSmoothLabelCaption::TQvSmoothLabelCaption(TQvSmoothLabel* Owner) : owner_(Owner) {
  font_.SetName("Tahoma");
  font_.SetSize(20);
  font_.OnChange = [this](TFont&) { Changed(); };
}

void TQvSmoothLabelCaption::Changed() {
  if (owner_ != nullptr) owner_->Changed();
}

void TQvSmoothLabelCaption::SetText(const std::string& Value) {
  if (Value == text_) return;
  text_ = Value;
  Changed();
}

void TQvSmoothLabelCaption::SetLocation(TQvSmoothLabelLocation Value) {
  if (Value == location_) return;
  location_ = Value;
  Changed();
}

void TQvSmoothLabelCaption::SetColorStart(TColor Value) {
  if (Value == colorStart_) return;
  colorStart_ = Value;
  Changed();
}

void TQvSmoothLabelCaption::SetColorEnd(TColor Value) {
  if (Value == colorEnd_) return;
  colorEnd_ = Value;
  Changed();
}

TQvSmoothLabel::TQvSmoothLabel(TComponent* AOwner) : TGraphicControl(AOwner), caption_(this) {
  SetBounds(0, 0, 280, 50);
  fill_.OnChange = [this](TObject*) { Changed(); };
}

void TQvSmoothLabel::SetTransparent(bool Value) {
  if (Value == transparent_) return;
  transparent_ = Value;
  Changed();
}

void TQvSmoothLabel::Changed() {
  Invalidate();
  if (OnChange) OnChange(this);
}

void TQvSmoothLabel::Paint() {
  ++paintCount_;
  if (Width() < 2 || Height() < 2) return;
  TCanvas& canvas = Canvas();
  TRect r = Rect(0, 0, Width() - 1, Height() - 1);
  if (!transparent_) r = fill_.Fill(canvas, r);
  const std::string& text = caption_.Text();
  if (text.empty()) return;
  canvas.Font() = caption_.Font();
  canvas.Font().SetColor(caption_.ColorStart());
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  const TSize size = canvas.TextExtent(text);
  int x = r.Left, y = r.Top;
  const TQvSmoothLabelLocation loc = caption_.Location();
  if (loc == plTopCenter || loc == plCenterCenter || loc == plBottomCenter) x = r.Left + (r.Width() - size.cx) / 2;
  if (loc == plTopRight || loc == plCenterRight || loc == plBottomRight) x = r.Right - size.cx;
  if (loc == plCenterLeft || loc == plCenterCenter || loc == plCenterRight) y = r.Top + (r.Height() - size.cy) / 2;
  if (loc == plBottomLeft || loc == plBottomCenter || loc == plBottomRight) y = r.Bottom - size.cy;
  canvas.TextOut(x, y, text);
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
}
