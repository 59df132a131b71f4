// Layout and painting of the drop-down edit: minimum height, the button inside the right edge,
// the text area, the caption label in its fifteen places, the border, the grey empty text, the
// highlighted value of a non-editable edit, and the selection colour presets of the kinds' lists.
#include <algorithm>
#include <cmath>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/draw_edge.h"
#include "platform/graphics/draw_text.h"
#include "platform/gui/paint_overlay.h"
#include "platform/gui/qt/visual_styles.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/dropdown_button.h"
#include "ui/dropdown/dropdown_draw.h"
#include "ui/style/paint_utils.h"
#include "ui/style/theme.h"

namespace {

void Frame(TCanvas& C, const TRect& R, TColor Color) {
  C.Brush().SetStyle(TBrushStyle::bsClear);
  C.Pen().SetWidth(1);
  C.Pen().SetColor(Color);
  C.Rectangle(R);
  C.Brush().SetStyle(TBrushStyle::bsSolid);
}

// Colour pairs and frame colours of the selection presets 1 to 3.
struct SelectionPreset {
  TColor color, colorTo, corner, border, lowerInner, upperInner, mirror, mirrorTo;
};
constexpr SelectionPreset kPresets[3] = {
    {0xD7FFFD, 0x58D4FC, 0xC3D9DF, 0x8DD7D3, 0xCAF8FF, 0xF4FEFF, 0x58D4FC, 0xB3F1FC},
    {0xFDF8F1, 0xFCEFD5, 0xFCEDCB, 0xFDDE99, 0xFDF5E7, 0xFDFBF6, clNone, clNone},
    {0xFCEBDC, 0xFCDBC1, 0xE0C5AE, 0xCEA27D, 0xFDEADB, 0xFDF4EB, clNone, clNone},
};

}  // namespace

// ---- layout

int TQvCustomDropDown::GetMinHeight() {
  TBitmap probe(1, 1);
  probe.Canvas().Font().Assign(Font());
  const int edit = probe.Canvas().TextHeight("0");
  TFont system;
  probe.Canvas().Font().Assign(system);
  const int sys = probe.Canvas().TextHeight("0");
  return edit + std::min(sys, edit) / 4;
}

void TQvCustomDropDown::ResizeButton() {
  const int a = BorderStyle() != bsNone ? 4 : 2;
  const int c = 0;  // the edit is always drawn three-dimensional
  const int minimum = GetMinHeight();
  if (Height() < minimum) {
    SetHeight(minimum);
    return;
  }
  if (button_ != nullptr) {
    const int w = button_->ButtonWidth();
    // Our client area includes the border; inside it the button's place moves by the border's
    // width (a / 2), so it fills the inside up to the frame on the right, top and bottom.
    const int frame = a / 2;
    if (BorderStyle() != bsNone) button_->SetBounds(frame + Width() - w - a - c, frame, w, Height() - a);
    else button_->SetBounds(Width() - w - c, 1, w, Height() - 2);
  }
  SetEditRect();
  Invalidate();
}

void TQvCustomDropDown::SetEditRect() {
  scale_ = ScreenDPIScale(this);
  const int s = BorderStyle() != bsNone ? 1 : 2;
  const int inset = static_cast<int>(std::lround(scale_ * s));
  const int buttonWidth = button_ != nullptr ? static_cast<int>(std::lround(button_->ButtonWidth() * scale_)) : 0;
  editRect_ = Rect(inset, inset, ClientWidth() - buttonWidth - 3, ClientHeight() + 1);
  SetFormatRect(editRect_);
}

void TQvCustomDropDown::Resize() {
  TCustomMaskEdit::Resize();
  ResizeButton();
}

void TQvCustomDropDown::DoEnter() {
  TCustomMaskEdit::DoEnter();
  SetEditRect();
}

void TQvCustomDropDown::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TCustomMaskEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (label_ != nullptr && label_->Parent() != nullptr) PlaceLabel();
}

void TQvCustomDropDown::SetParent(TWinControl* AParent) {
  TCustomMaskEdit::SetParent(AParent);
  if (label_ == nullptr) return;
  label_->SetParent(AParent);
  label_->SetVisible(Visible());
  if (AParent != nullptr) PlaceLabel();
}

// ---- label

std::string TQvCustomDropDown::LabelCaption() const { return label_ != nullptr ? label_->Caption() : std::string(); }

void TQvCustomDropDown::CreateLabel() {
  label_ = new TLabel(this);
  label_->SetParent(Parent());
  label_->Font().Assign(labelFont_);
  label_->OnClick = [this](TObject*) { LabelClick(); };
  label_->OnDblClick = [this](TObject*) { LabelDblClick(); };
  label_->SetParentFont(ParentFont());
}

void TQvCustomDropDown::SetLabelCaption(const std::string& Value) {
  if (label_ == nullptr) CreateLabel();
  label_->SetCaption(Value);
  PlaceLabel();
}

void TQvCustomDropDown::LabelFontChanged() {
  if (label_ != nullptr) PlaceLabel();
}

void TQvCustomDropDown::Loaded() {
  TCustomMaskEdit::Loaded();
  parentFontAtLoad_ = ParentFont();
  SetEditRect();
  ResizeButton();
  if (button_ != nullptr) button_->SetEnabled(Enabled());
  if (label_ != nullptr && !LabelAlwaysEnabled) label_->SetEnabled(Enabled());
  PlaceLabel();
  if (label_ != nullptr && ParentFont()) label_->Font().Assign(Font());
}

void TQvCustomDropDown::ChangeScale(int M, int D) {
  // The label and the form paint on the screen: its DPI gives the scale.
  scale_ = GetControlDPIScale(this, nullptr);
  if (button_ != nullptr) button_->SetButtonWidth(static_cast<int>(std::lround(dropDownButtonWidth_ * scale_)));
  ResizeButton();
  if (D != 0) labelFont_.SetHeight(MulDiv(labelFont_.Height(), M, D));
}

void TQvCustomDropDown::SetLabelPosition(TLabelPosition Value) {
  labelPosition_ = Value;
  PlaceLabel();
}

void TQvCustomDropDown::SetLabelMargin(int Value) {
  labelMargin_ = Value;
  PlaceLabel();
}

void TQvCustomDropDown::PlaceLabel() {
  if (label_ == nullptr) return;
  label_->SetTransparent(LabelTransparent);
  label_->Font().Assign(parentFontAtLoad_ ? Font() : labelFont_);
  int w = 0;
  if (label_->Parent() != nullptr) {
    TBitmap probe(1, 1);
    probe.Canvas().Font().Assign(label_->Font());
    TRect r = Rect(0, 0, 1000, 255);
    DrawTextEx(probe.Canvas(), label_->Caption(), r, DT_CALCRECT | DT_HIDEPREFIX);
    w = r.Width();
  }
  const TPoint p = LabelPlace(labelPosition_, BoundsRect(), {label_->Width(), label_->Height()}, w, labelMargin_);
  label_->SetBounds(p.X, p.Y, label_->Width(), label_->Height());
  label_->SetVisible(Visible());
}

// ---- painting

void TQvCustomDropDown::PaintExtras(TCanvas& ACanvas) {
  DrawFocusedValue(ACanvas);
  DrawEmptyText(ACanvas);
  if (BorderColor != clNone || FocusBorderColor != clNone || (!Enabled() && DisabledBorder)) DrawBorder(ACanvas);
}

void TQvCustomDropDown::RedrawBorder() {
  if (Enabled() && BorderColor == clNone && FocusBorderColor == clNone) return;
  if (overlay_) overlay_->Invalidate();
  // The button's look follows whether the edit is active (hot or focused).
  if (button_ != nullptr) button_->SpeedButton()->Invalidate();
}

void TQvCustomDropDown::DrawBorder(TCanvas& ACanvas) {
  const TRect r = Rect(0, 0, Width(), Height());
  if (!Enabled() && IsThemeActive() && DisabledBorder) {
    Frame(ACanvas, r, 0xC0C0C0);
  } else if (BorderColor != clNone && (!Focused() || FocusBorderColor == clNone)) {
    Frame(ACanvas, r, BorderColor);
  } else if (FocusBorderColor != clNone) {
    if (Focused()) Frame(ACanvas, r, FocusBorderColor);
  } else if (hot_) {
    // Neither colour: a sunken edge with the face colour inside while the mouse is over it.
    TRect edge = r;
    DrawEdge(ACanvas, edge, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    Frame(ACanvas, edge, clBtnFace);
  } else {
    // ... else two frames in the parent's colour.
    const TColor parent = Parent() != nullptr ? Parent()->Color() : clBtnFace;
    Frame(ACanvas, r, parent);
    Frame(ACanvas, Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), parent);
  }
}

void TQvCustomDropDown::DrawEmptyText(TCanvas& ACanvas) {
  if (!GetText().empty() || emptyText_.empty() || (Focused() && !EmptyTextFocused)) return;
  ACanvas.Font().Assign(Font());
  ACanvas.Font().SetStyle(EmptyTextStyle);
  ACanvas.Font().SetColor(0x808080);
  // On the edit's own colour, where typed text would start (over a prefix too: the value is empty
  // here), so that the hint's letters stand where the value's will.
  ACanvas.Brush().SetStyle(TBrushStyle::bsSolid);
  ACanvas.Brush().SetColor(Color());
  const TPoint origin = TextOrigin();
  TRect r = Rect(origin.X, origin.Y, editRect_.Right, Height() - 2);
  DrawTextEx(ACanvas, emptyText_, r, DT_SINGLELINE | DT_NOPREFIX);
}

void TQvCustomDropDown::DrawFocusedValue(TCanvas& ACanvas) {
  if (editorEnabled_ || !Focused() || !FocusedValueHighlight || !FocusedSelection) return;
  const int buttonWidth = button_ != nullptr ? static_cast<int>(std::lround(button_->ButtonWidth() * scale_)) : 0;
  TRect r = Rect(2, 2, Width() - buttonWidth - 1, Height() - 2);
  ACanvas.Brush().SetStyle(TBrushStyle::bsSolid);
  ACanvas.Brush().SetColor(clHighlight);
  ACanvas.Pen().SetColor(clBlack);
  ACanvas.FillRect(r);
  ACanvas.Font().Assign(Font());
  ACanvas.Font().SetColor(clHighlightText);
  ACanvas.Brush().SetStyle(TBrushStyle::bsClear);
  TRect text = Rect(r.Left + 2, r.Top, r.Right - 3, r.Bottom);
  DrawTextEx(ACanvas, GetText(), text, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  ACanvas.Brush().SetStyle(TBrushStyle::bsSolid);
}

// ---- selection colours

void TQvCustomDropDown::SetSelectionColorStyle(int Style) {
  selectionColorStyle_ = Style;
  if (Style >= 1 && Style <= 3) {
    selectionColor_ = kPresets[Style - 1].color;
    selectionColorTo_ = kPresets[Style - 1].colorTo;
  }
}

void TQvCustomDropDown::DrawSelection(TCanvas& ACanvas, const TRect& R, int Part, TColor BackColor) {
  if (selectionColorStyle_ == 0) {
    ACanvas.Brush().SetStyle(TBrushStyle::bsSolid);
    ACanvas.Brush().SetColor(selectionColor_);
    ACanvas.Pen().SetColor(selectionColor_);
    ACanvas.FillRect(R);
    return;
  }
  if (selectionColorStyle_ < 1 || selectionColorStyle_ > 3) return;
  const SelectionPreset& p = kPresets[selectionColorStyle_ - 1];
  DrawSelectionGradient(ACanvas, selectionColor_, selectionColorTo_, Part, R, BackColor, p.corner, p.border,
                        p.lowerInner, p.upperInner, p.mirrorTo, p.mirror);
}
