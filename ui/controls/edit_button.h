// The edit with an embedded push button, and its unit edit: pressing the button or F4 fires
// OnClickBtn; the unit edit shows a unit text beside the value and offers its units in a popup
// menu opened by the button. The button is a container (TQsgEditButton) holding one speed
// button (TQvSpeedButton) painted flat, themed or in the container's colours. TQsgSpeedButton
// draws an image-list image or a picture centred over an ordinary speed button.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/strings.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/image_list.h"
#include "platform/graphics/picture.h"
#include "platform/gui/buttons.h"
#include "platform/gui/maskedit/maskedit.h"
#include "platform/gui/stdctrls.h"

class TPopupMenu;
class TQsgEditButton;

enum TButtonAlign { btnRight, btnLeft };

using TUnitChangeEvent = std::function<void(TObject* Sender, const std::string& NewUnit)>;

class TQvSpeedButton : public TSpeedButton {
public:
  explicit TQvSpeedButton(TComponent* AOwner);
  bool IsWinXP() const { return isWinXP_; }
  void SetIsWinXP(bool Value);
  bool MouseInControl() const { return mouseIn_; }

protected:
  void Paint() override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

private:
  bool isWinXP_ = false;
  bool mouseIn_ = false;
};

// For an edit with a button whose editor can be switched off: true when the edit takes the
// message itself — typed characters are swallowed while the editor is off, paste and cut do
// nothing while it is off or the edit is read-only.
bool EditorOffTakesMessage(TMessage& Message, bool EditorEnabled, bool ReadOnly);

class TQsgEditButton : public TWinControl {
public:
  explicit TQsgEditButton(TComponent* AOwner);
  ~TQsgEditButton() override;

  TBitmap& Glyph() { return button_->Glyph(); }
  void SetGlyph(const TBitmap& Value) { button_->SetGlyph(Value); }
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int Value) { numGlyphs_ = Value; }
  const std::string& ButtonCaption() const { return button_->Caption(); }
  void SetButtonCaption(const std::string& Value) { button_->SetCaption(Value); }
  bool Flat() const { return button_->Flat(); }
  void SetFlat(bool Value) { button_->SetFlat(Value); }
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* Value);
  TQvSpeedButton* SpeedButton() const { return button_; }

  TColor ButtonColor = clNone;
  TColor ButtonColorHot = clNone;
  TColor ButtonColorDown = clNone;
  TColor ButtonTextColor = clNone;
  TColor ButtonTextColorHot = clNone;
  TColor ButtonTextColorDown = clNone;
  TColor ButtonBorderColor = clNone;

  // --- called by the speed button when the left button is released over it
  void ButtonReleased();

protected:
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TQvSpeedButton* button_ = nullptr;
  TWinControl* focusControl_ = nullptr;
  int numGlyphs_ = 1;
};

class TQsgEditBtn : public TCustomMaskEdit {
public:
  explicit TQsgEditBtn(TComponent* AOwner);
  ~TQsgEditBtn() override;

  TButtonAlign ButtonAlign() const { return buttonAlign_; }
  void SetButtonAlign(TButtonAlign Value);
  int ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(int Value);
  const std::string& ButtonCaption() const { return button_->ButtonCaption(); }
  void SetButtonCaption(const std::string& Value) { button_->SetButtonCaption(Value); }
  TBitmap& Glyph() { return button_->Glyph(); }
  void SetGlyph(const TBitmap& Value) { button_->SetGlyph(Value); }
  // Off: typed characters, paste and cut do nothing; F4 and the button still work.
  bool EditorEnabled() const { return editorEnabled_; }
  void SetEditorEnabled(bool Value) { editorEnabled_ = Value; }
  bool RightAlign() const { return rightAlign_; }
  void SetRightAlign(bool Value);
  bool IsWinXP() const { return isWinXP_; }
  void SetIsWinXP(bool Value);
  TQsgEditButton* Button() const { return button_; }

  // The least height the edit keeps.
  int MinHeight() const;

  // Fires OnClickBtn with the sender it gets: the button container from the mouse, the edit
  // from F4.
  virtual void ClickButton(TObject* Sender);

  TNotifyEvent OnClickBtn;

protected:
  void WndProc(TMessage& Message) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Sets the button's place and the text's formatting rectangle.
  void LayoutButton();
  void SetFormatRectangle();
  // Pixels reserved left of the button for a unit text.
  int unitWidth_ = 0;

private:
  TQsgEditButton* button_ = nullptr;
  TButtonAlign buttonAlign_ = btnRight;
  int buttonWidth_ = 0;
  bool editorEnabled_ = true;
  bool rightAlign_ = false;
  bool isWinXP_ = false;
};

class TQsgUnitEditBtn : public TQsgEditBtn {
public:
  explicit TQsgUnitEditBtn(TComponent* AOwner);
  ~TQsgUnitEditBtn() override;

  TStringList& Units() { return units_; }
  // Copies the list; null is ignored.
  void SetUnits(const TStrings* Value);
  const std::string& UnitID() const { return unitID_; }
  void SetUnitID(const std::string& Value);
  int UnitSpace() const { return unitWidth_; }
  void SetUnitSpace(int Value);

  // Splits a text ending in one of the units into the value text and the unit: the units are
  // tried in list order, and the first whose first occurrence ends the text wins. Nothing
  // changes when none does.
  void SetTextWithUnit(const std::string& S);
  std::string GetTextWithUnit() const { return Text() + unitID_; }

  void ClickButton(TObject* Sender) override;

  // The unit menu while it is open, null otherwise.
  TPopupMenu* UnitMenu() const;
  // Where the unit text is drawn (client coordinates).
  TRect UnitRect() const;

  TUnitChangeEvent OnUnitChanged;

protected:
  void WndProc(TMessage& Message) override;
  void Resize() override;

private:
  void PlaceUnitLabel();
  TStringList units_;
  std::string unitID_;
  std::unique_ptr<TPopupMenu> menu_;
  TLabel* unitLabel_ = nullptr;
};

class TQsgSpeedButton : public TSpeedButton {
public:
  explicit TQsgSpeedButton(TComponent* AOwner);
  ~TQsgSpeedButton() override;
  TPicture& Picture() { return picture_; }
  void SetPicture(const TPicture& Value);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value) { images_ = Value; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value);

protected:
  void Paint() override;

private:
  TPicture picture_;
  TCustomImageList* images_ = nullptr;
  int imageIndex_ = -1;
};
