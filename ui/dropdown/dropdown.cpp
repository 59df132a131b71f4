#include "ui/dropdown/dropdown.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/canvas.h"
#include "ui/grid/look_settings.h"

void DrawStepGradient(TCanvas& Canvas, TColor FromColor, TColor ToColor, bool Direction, const TRect& R,
                      int Bands) {
  if (Bands <= 0) Bands = 1;
  const std::uint32_t a = ColorToRGB(FromColor), b = ColorToRGB(ToColor);
  const int extent = Direction ? R.Width() : R.Height();
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  for (int i = 0; i < Bands; ++i) {
    auto mix = [&](int from, int to) {
      return static_cast<std::uint8_t>(from + (Bands > 1 ? (to - from) * i / (Bands - 1) : 0));
    };
    Canvas.Brush().SetColor(RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
                                mix(GetBValue(a), GetBValue(b))));
    const int start = extent * i / Bands, end = extent * (i + 1) / Bands;
    if (end <= start) continue;
    Canvas.FillRect(Direction ? Rect(R.Left + start, R.Top, R.Left + end, R.Bottom)
                              : Rect(R.Left, R.Top + start, R.Right, R.Top + end));
  }
}

void TDropDownBandAppearance::CopyLook(const TDropDownBandAppearance& Source) {
  Color = Source.Color;
  ColorTo = Source.ColorTo;
  BorderColor = Source.BorderColor;
  Caption = Source.Caption;
  Visible = Source.Visible;
}

// A header takes only a header's look, a footer only a footer's.
void THeaderAppearance::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const THeaderAppearance*>(Source)) CopyLook(*src);
}

void TFooterAppearance::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TFooterAppearance*>(Source)) CopyLook(*src);
}

void RegisterDropDownAppearancesWithGrid() {
  RegisterDropDownAppearances(
      [](TComponent* Owner) -> std::unique_ptr<TPersistent> { return std::make_unique<THeaderAppearance>(Owner); },
      [](TComponent* Owner) -> std::unique_ptr<TPersistent> { return std::make_unique<TFooterAppearance>(Owner); });
}

TQvCustomDropDown::TQvCustomDropDown(TComponent* AOwner) : TEdit(AOwner), header_(this), footer_(this) {}
TQvCustomDropDown::~TQvCustomDropDown() = default;

void TQvCustomDropDown::SetDropDownWidth(int Value) {
  if (dropDownWidth_ == Value) return;
  dropDownWidth_ = Value;
  popupSizeStale_ = true;
}

void TQvCustomDropDown::DoDropDown() {
  if (droppedDown_) return;
  textAtDrop_ = Text();
  droppedDown_ = true;
}

void TQvCustomDropDown::CloseDropDown(bool Cancel) {
  if (!droppedDown_) return;
  droppedDown_ = false;
  if (Cancel) TEdit::SetText(textAtDrop_);
}

void TQvCustomDropDown::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TEdit::KeyDown(Key, Shift);
  if ((Shift & ssAlt) && (Key == VK_UP || Key == VK_DOWN)) {
    if (droppedDown_)
      CloseDropDown(false);
    else
      DoDropDown();
    Key = 0;
  }
}

void TQvCustomDropDown::KeyPress(char& Key) {
  TEdit::KeyPress(Key);
  if (Key == '\r') Key = 0;
}

void TQvCustomDropDown::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_WANTSPECIALKEY: CMWantSpecialKey(Message); return;
    case WM_SETFOCUS: WMSetFocus(Message); return;
    default: TEdit::WndProc(Message); return;
  }
}

void TQvCustomDropDown::CMWantSpecialKey(TMessage& Message) {
  TEdit::WndProc(Message);
  if (Message.WParam == VK_ESCAPE && droppedDown_) Message.Result = 1;
}

void TQvCustomDropDown::WMSetFocus(TMessage& Message) {
  TEdit::WndProc(Message);
  if (!editorEnabled_) Invalidate();
}

void TQvCustomDropDown::SetComponentStyle(DERIRerur Style) {
  uiStyle_ = Style;
  if (Style == tsCustom) return;
  TColor color = clWindow, text = clWindowText;
  switch (Style) {
    case tsOffice2019White: color = RGB(0xFF, 0xFF, 0xFF); text = RGB(0x48, 0x46, 0x44); break;
    case tsOffice2019Gray: color = RGB(0xBE, 0xBB, 0xB8); text = RGB(0x25, 0x24, 0x23); break;
    case tsOffice2019Black: color = RGB(0x44, 0x44, 0x44); text = RGB(0xFF, 0xFF, 0xFF); break;
    default: break;
  }
  SetColor(color);
  Font().SetColor(text);
}

void TQvCustomDropDown::SetComponentColors(const TMetroColors& Colors) {
  ButtonColor = Colors[0];
  ButtonColorHot = Colors[9];
  ButtonColorDown = Colors[6];
  BorderColor = Colors[1];
}
