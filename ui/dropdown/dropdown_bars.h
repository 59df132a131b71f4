// The header and footer bars of a drop-down's pop-up: their looks (THeaderAppearance and
// TFooterAppearance, owned by the drop-down and by the grid's control look), the button items of
// each bar, and the bar controls the pop-up form creates (TQvHeader, TQvFooter) that paint a
// gradient, a border, an image, a mini-HTML caption, a row of buttons and, on the footer, a size
// grip.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/collection.h"
#include "platform/base/list.h"
#include "platform/base/persistent.h"
#include "platform/gui/controls.h"
#include "platform/gui/forms.h"
#include "ui/dropdown/bar_button.h"

// A pointer list whose item reads past its end raise "Index out of bounds in list read access".
class TDbgList : public TList {
public:
  void* Items(int Index) const;
};

class TCustomImageList;
class TQvCustomDropDown;

enum TButtonAlignment { baLeft, baRight };

using TDrawBackGroundEvent = std::function<void(TObject* Sender, TCanvas& ACanvas, const TRect& ARect)>;
using TGetTextEvent = std::function<void(TObject* Sender, std::string& Text)>;

// One button of a bar; a width or height of 0 keeps the size the button works out for itself.
class THeaderButton : public TCollectionItem {
public:
  explicit THeaderButton(TCollection* ACollection) : TCollectionItem(ACollection) {}
  // From the same kind of item through the setters; other sources raise the assignment error.
  void Assign(const TPersistent* Source) override;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  int Width() const { return width_; }
  void SetWidth(int Value);
  // Stored without a change notice.
  int Height() const { return height_; }
  void SetHeight(int Value) { height_ = Value; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value) { imageIndex_ = Value; }

private:
  std::string caption_;
  int imageIndex_ = -1;
  bool enabled_ = true;
  int height_ = 0;
  int width_ = 0;
};

class TFooterButton : public THeaderButton {
public:
  using THeaderButton::THeaderButton;
  void Assign(const TPersistent* Source) override;
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult Value) { modalResult_ = Value; }

private:
  TModalResult modalResult_ = mrNone;
};

// The buttons of a bar; a change of an item's caption, state or width fires OnItemChange.
template <class Item>
class TBarButtons : public TOwnedCollection {
public:
  explicit TBarButtons(TPersistent* AOwner)
      : TOwnedCollection(AOwner, [](TCollection* C) { return new Item(C); }) {}
  Item* Items(int Index) const { return static_cast<Item*>(TCollection::Items(Index)); }
  Item* Add() { return static_cast<Item*>(TCollection::Add()); }
  TNotifyEvent OnItemChange;

protected:
  void Update(TCollectionItem* AItem) override {
    TCollection::Update(AItem);
    if (AItem != nullptr && OnItemChange) OnItemChange(this);
  }
};

using THeaderButtons = TBarButtons<THeaderButton>;
using TFooterButtons = TBarButtons<TFooterButton>;

// The look of a drop-down's header or footer bar.
class TDropDownBandAppearance : public TPersistent {
public:
  explicit TDropDownBandAppearance(TComponent* AOwner);
  TComponent* Owner() const { return owner_; }
  TColor Color = clSilver;
  TColor ColorTo = clWhite;
  TColor BorderColor = clBlack;
  // Mini-HTML text.
  std::string Caption;
  bool Visible = true;
  // Stores a changed value and fires OnChange.
  void SetVisible(bool Value);
  // Unscaled pixels.
  int Height = 22;
  int BorderWidth = 1;
  int ImageIndex = -1;
  TGradientDirection GradientDirection = gdVertical;
  TButtonAlignment ButtonAlignment = baRight;
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& Value) { font_.Assign(Value); }
  TNotifyEvent OnChange;
  // An item of the buttons changed.
  TNotifyEvent OnButtonsChanged;

protected:
  void CopyLook(const TDropDownBandAppearance& Source);
  void Changed() {
    if (OnChange) OnChange(this);
  }

private:
  TComponent* owner_;
  TFont font_;
};

class THeaderAppearance : public TDropDownBandAppearance {
public:
  explicit THeaderAppearance(TComponent* AOwner);
  // Only from another header look; anything else is ignored.
  void Assign(const TPersistent* Source) override;
  THeaderButtons& Buttons() { return buttons_; }
  void SetButtons(const THeaderButtons& Value) { buttons_.Assign(&Value); }

private:
  THeaderButtons buttons_;
};

class TFooterAppearance : public TDropDownBandAppearance {
public:
  explicit TFooterAppearance(TComponent* AOwner);
  // Only from another footer look; anything else is ignored.
  void Assign(const TPersistent* Source) override;
  // Stores the caption and always fires OnChange.
  void SetCaption(const std::string& Value);
  bool SizeGrip = true;
  TFooterButtons& Buttons() { return buttons_; }
  void SetButtons(const TFooterButtons& Value) { buttons_.Assign(&Value); }

private:
  TFooterButtons buttons_;
};

// What the header and footer bar controls share: the attached drop-down, the image list, the
// buttons built from the drop-down's button items, and the painting of background, border, image
// and caption.
class TQvDropDownBar : public TCustomControl {
public:
  explicit TQvDropDownBar(TComponent* AOwner);
  ~TQvDropDownBar() override;
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value);
  TQvCustomDropDown* DropDown() const { return dropDown_; }
  // Attaches the bar to the drop-down: its images, and a copy of its bar look.
  virtual void SetDropDown(TQvCustomDropDown* ADropDown);
  // Rebuilds the buttons from the drop-down's button items.
  virtual void CreateButtons();
  virtual void ClearButtons();
  virtual void ArrangeButtons();
  // Gives the existing buttons the drop-down's look, images and the items' captions again.
  virtual void RefreshButtons();
  int ButtonCount() const { return buttons_.Count(); }
  // Raises "Index out of bounds in list read access" past the last button.
  TQvButton* Button(int Index) const;
  virtual TRect GetButtonArea() const = 0;
  TRect GetCaptionRect() const;
  TDrawBackGroundEvent OnDrawBackGround;
  TGetTextEvent OnGetText;

protected:
  virtual TDropDownBandAppearance& Look() = 0;
  // The drop-down's items, or null while no drop-down is attached.
  virtual TCollection* Items() const = 0;
  virtual THeaderButton* Item(int Index) const = 0;
  virtual void PrepareButton(TQvButton& Button, int Index);
  virtual void DrawBorder(TCanvas& ACanvas, const TRect& R) = 0;
  // Scale of the caption font (the footer scales with the drop-down).
  virtual double CaptionFontScale() const { return 1.0; }
  virtual void PaintExtras(TCanvas&, const TRect&) {}
  void Paint() override;
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The pop-up form's drop-down scale (1.0 without one).
  double OwnerScale() const;
  bool FramedByPopup() const;
  void ButtonClicked(TObject* Sender);
  virtual void FireButtonClick(int Index) = 0;
  void AppearanceChanged();

  TQvCustomDropDown* dropDown_ = nullptr;

private:
  void PaintBackground(TCanvas& ACanvas, const TRect& R);
  void PaintImageAndCaption(TCanvas& ACanvas, const TRect& R);
  TCustomImageList* images_ = nullptr;
  TDbgList buttons_;  // of TQvButton*, owned by the bar as components
};

class TQvHeader : public TQvDropDownBar {
public:
  explicit TQvHeader(TComponent* AOwner);
  THeaderAppearance& Appearance() { return appearance_; }
  void SetAppearance(const THeaderAppearance& Value) { appearance_.Assign(&Value); }
  void SetDropDown(TQvCustomDropDown* ADropDown) override;
  // The attached drop-down's header buttons; null while none is attached.
  THeaderButtons* Buttons() const;
  TRect GetButtonArea() const override;

protected:
  TDropDownBandAppearance& Look() override { return appearance_; }
  TCollection* Items() const override { return Buttons(); }
  THeaderButton* Item(int Index) const override { return Buttons()->Items(Index); }
  void DrawBorder(TCanvas& ACanvas, const TRect& R) override;
  void FireButtonClick(int Index) override;

private:
  THeaderAppearance appearance_;
};

class TQvFooter : public TQvDropDownBar {
public:
  explicit TQvFooter(TComponent* AOwner);
  TFooterAppearance& Appearance() { return appearance_; }
  void SetAppearance(const TFooterAppearance& Value) { appearance_.Assign(&Value); }
  void SetDropDown(TQvCustomDropDown* ADropDown) override;
  TFooterButtons* Buttons() const;
  TRect GetButtonArea() const override;
  // The look's SizeGrip and an attached, sizeable drop-down.
  bool HasSizeGrip() const;
  // Whether a footer point lies in the grip's zone.
  bool InGripZone(int X, int Y) const;

protected:
  TDropDownBandAppearance& Look() override { return appearance_; }
  TCollection* Items() const override { return Buttons(); }
  THeaderButton* Item(int Index) const override { return Buttons()->Items(Index); }
  void PrepareButton(TQvButton& Button, int Index) override;
  void DrawBorder(TCanvas& ACanvas, const TRect& R) override;
  double CaptionFontScale() const override;
  void PaintExtras(TCanvas& ACanvas, const TRect& R) override;
  void FireButtonClick(int Index) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

private:
  void DrawSizeGrip(TCanvas& ACanvas, const TRect& R);
  void RestoreCursor();
  TFooterAppearance appearance_;
  TCursor savedCursor_ = crDefault;
};
