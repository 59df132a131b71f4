// The calculator's key panel: 28 keys in five rows, painted as glossy buttons with a glow around
// the hot and the pressed key, reporting a key clicked when the button is released over the key
// it went down on. The key's Tag is the calculator action it stands for.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/collection.h"
#include "platform/base/persistent.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/picture.h"
#include "platform/gui/controls.h"

class TCustomImageList;
class TCustomButtonPanel;

// The colours and font of the calculator keys.
class TButtonAppearance : public TPersistent {
public:
  TButtonAppearance();
  void Assign(const TPersistent* Source) override;

  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor V) { Set(borderColor_, V); }
  TColor BorderColorHot() const { return borderColorHot_; }
  void SetBorderColorHot(TColor V) { Set(borderColorHot_, V); }
  TColor BorderColorDown() const { return borderColorDown_; }
  void SetBorderColorDown(TColor V) { Set(borderColorDown_, V); }
  TColor Color() const { return color_; }
  void SetColor(TColor V) { Set(color_, V); }
  TColor ColorTo() const { return colorTo_; }
  void SetColorTo(TColor V) { Set(colorTo_, V); }
  TColor ColorHot() const { return colorHot_; }
  void SetColorHot(TColor V) { Set(colorHot_, V); }
  TColor ColorHotTo() const { return colorHotTo_; }
  void SetColorHotTo(TColor V) { Set(colorHotTo_, V); }
  TColor ColorDown() const { return colorDown_; }
  void SetColorDown(TColor V) { Set(colorDown_, V); }
  TColor ColorDownTo() const { return colorDownTo_; }
  void SetColorDownTo(TColor V) { Set(colorDownTo_, V); }
  TColor GlowColorHot() const { return glowColorHot_; }
  void SetGlowColorHot(TColor V) { Set(glowColorHot_, V); }
  TColor GlowColorDown() const { return glowColorDown_; }
  void SetGlowColorDown(TColor V) { Set(glowColorDown_, V); }
  TColor TextColor() const { return textColor_; }
  void SetTextColor(TColor V) { Set(textColor_, V); }
  TColor SpecialTextColor() const { return specialTextColor_; }
  void SetSpecialTextColor(TColor V) { Set(specialTextColor_, V); }
  // Neither the shine colour nor the font reports a change.
  TColor ShineColor() const { return shineColor_; }
  void SetShineColor(TColor V) { shineColor_ = V; }
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& V) { font_.Assign(V); }

  TNotifyEvent OnChange;

private:
  void Set(TColor& Field, TColor Value);

  TColor borderColor_ = 0, borderColorHot_ = 0, borderColorDown_ = 0;
  TColor color_ = 0x9A915F, colorTo_ = 0xB0A170;
  TColor colorHot_ = 0x9F6F1C, colorHotTo_ = 0xD5C244;
  TColor colorDown_ = 0x4B2F08, colorDownTo_ = 0xADB514;
  TColor glowColorHot_ = 0xD5C244, glowColorDown_ = 0xD5C244;
  TColor shineColor_ = 0xFFFFFF;
  TColor textColor_ = 0, specialTextColor_ = 128;
  TFont font_;
};

// One key of the panel.
class TCalcButtonItem : public TCollectionItem {
public:
  explicit TCalcButtonItem(TCollection* ACollection);
  void Assign(const TPersistent* Source) override;

  std::string Caption;
  int ImageIndex = -1;
  bool KeyUsable = true;
  TPicture& Image() { return *image_; }
  void SetImage(const TPicture& Value) { image_->Assign(Value); }
  int Tag = 0;
  int KeyHeight = 0, KeyLeft = 0, KeyWidth = 0, KeyTop = 0;
  std::string KeyName;
  TColor CaptionColor = 0xFFFFFF;
  // The caption is drawn in the appearance's SpecialTextColor.
  bool KeyAccent = false;

  TRect GetKeyRect() const { return Rect(KeyLeft, KeyTop, KeyLeft + KeyWidth, KeyTop + KeyHeight); }

private:
  std::unique_ptr<TPicture> image_;
};

class TCalcButtonItems : public TCollection {
public:
  explicit TCalcButtonItems(TCustomButtonPanel* AOwner);
  TCalcButtonItem* Items(int Index) const { return static_cast<TCalcButtonItem*>(TCollection::Items(Index)); }
  TCalcButtonItem* Add() { return static_cast<TCalcButtonItem*>(TCollection::Add()); }
  TCustomButtonPanel* Owner() const { return owner_; }

private:
  TCustomButtonPanel* owner_;
};

using TKeyClickEvent = std::function<void(TObject* Sender, int Index)>;

class TCustomButtonPanel : public TCustomControl {
public:
  explicit TCustomButtonPanel(TComponent* AOwner);
  ~TCustomButtonPanel() override;

  TCalcButtonItems& Keys() { return *keys_; }
  int HotKey() const { return hotKey_; }
  int PressedKey() const { return pressedKey_; }
  int PanelMarginX = 8, PanelMarginY = 8;
  int KeyInsetX = 4, KeyInsetY = 4;
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value);
  int CaptionGap = 0;
  // 0: the calculator, the only kind; other kinds build and lay out nothing.
  int PanelKind = 0;
  TButtonAppearance& KeyAppearance() { return *keyAppearance_; }
  void SetKeyAppearance(const TButtonAppearance& Value) { keyAppearance_->Assign(&Value); }
  // The drop-down that hosts the panel (none when it stands on a form).
  TObject* OwnerDropDown = nullptr;
  TKeyClickEvent OnKeyClick;

  void Loaded() override;
  virtual void DrawKey(int Index, TCanvas& Canvas);
  // The area the keys fill: the client rectangle less the panel margins.
  virtual void GetKeyArea(TRect& R);
  virtual void ClearKeys();
  virtual void RebuildKeys();
  virtual void BuildKeys();
  virtual void LayoutKeys();
  virtual void InvalidateKey(int Index);
  virtual void KeyClick(int Index);
  // The first key whose rectangle holds the point; -1 when none.
  int KeyAtPoint(int X, int Y) const;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

private:
  void SetHotKey(int Index);
  void SetPressedKey(int Index);
  void MarkKey(int& Field, int Index);
  int UsableKeyAt(int X, int Y) const;

  std::unique_ptr<TCalcButtonItems> keys_;
  std::unique_ptr<TButtonAppearance> keyAppearance_;
  TCustomImageList* images_ = nullptr;
  int hotKey_ = -1;
  int pressedKey_ = -1;
};
