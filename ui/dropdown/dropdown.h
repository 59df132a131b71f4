// The drop-down edit base: a one-line masked edit with a drop-down button inside its right edge,
// an optional caption label, a grey text while it is empty, a prefix and suffix around the value,
// input kinds that check what is typed and pasted, and a pop-up form with header and footer bars
// that hosts the kind's own control. Every drop-down kind (each in its own header beside this one)
// derives from TQvCustomDropDown; the grid's cell editors derive from the kinds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/collection.h"
#include "platform/base/persistent.h"
#include "platform/base/strings.h"
#include "platform/gui/maskedit/maskedit.h"
#include "platform/gui/stdctrls.h"
#include "ui/controls/combo_box.h"
#include "ui/dropdown/bar_button.h"
#include "ui/dropdown/dropdown_bars.h"
#include "ui/style/style_if.h"

class TBitmap;
class TCanvas;
class TCustomImageList;
class TDropDownEditButton;
class TDropDownForm;
class TItemAppearance;
class TPaintOverlay;

// Fills R with Bands bands (1 when 0) of colours running from FromColor to ToColor; Direction
// false stacks them top to bottom, true left to right.
void DrawStepGradient(TCanvas& Canvas, TColor FromColor, TColor ToColor, bool Direction, const TRect& R,
                      int Bands);

// Registers the two looks as the makers the grid's control look uses (call once at start-up).
void RegisterDropDownAppearancesWithGrid();

enum TDropPosition { dpAuto, dpDown, dpUp };

// What the edit accepts as its value.
enum TDropDownEditKind {
  ekText, ekInteger, ekDecimal, ekUpper, ekMixedCase, ekLower, ekPassword, ekCurrency, ekNumberList, ekHex,
  ekLetterDigit, ekCharSet
};

// Number classes of ClassifyNumber.
enum TNumberClass { ncInteger = 0, ncDecimal = 1, ncOther = 2, ncHex = 5 };

// 0 whole number, 1 decimal number, 5 hexadecimal, 2 anything else (the empty text included), with
// the regional decimal and thousand separators.
int ClassifyNumber(const std::string& Text);
std::string RemoveThousandSeparators(const std::string& Text);
int HexDigitValue(char C);
long long HexToInt(const std::string& Text);
bool IsListSeparator(char C);

using TDropDownButtonItemClick = std::function<void(TObject* Sender, int ButtonIndex)>;
using TDropDown = std::function<void(TObject* Sender, bool& AcceptDrop)>;
using TDropUp = std::function<void(TObject* Sender, bool Cancelled)>;
using TGetDropDownPosEvent = std::function<void(TObject* Sender, TPoint& Pos)>;

class TQvCustomDropDown : public TCustomMaskEdit, public IComponentStyle, public IMetroStyle {
public:
  explicit TQvCustomDropDown(TComponent* AOwner);
  ~TQvCustomDropDown() override;

  bool DroppedDown() const { return droppedDown_; }
  // Paints the focused text with the highlight colours while the edit part is disabled.
  bool FocusedSelection = true;
  // The value: the edit text without a leading Prefix and without a trailing Suffix.
  virtual std::string GetText() const;
  // Formats the value by kind and shows Prefix + value + Suffix.
  virtual void SetText(const std::string& Value);
  // Shows the text as it is, without prefix, suffix or formatting.
  void SetPlainText(const std::string& Value) { TCustomMaskEdit::SetText(Value); }
  bool EditorEnabled() const { return editorEnabled_; }
  // With the edit part off, a double click is two ordinary clicks.
  void SetEditorEnabled(bool Value) {
    editorEnabled_ = Value;
    SetDoubleClicks(Value);
  }
  THeaderAppearance& DropDownHeader() { return header_; }
  void SetDropDownHeader(const THeaderAppearance& Value) { header_.Assign(&Value); }
  TFooterAppearance& DropDownFooter() { return footer_; }
  void SetDropDownFooter(const TFooterAppearance& Value) { footer_.Assign(&Value); }
  TQvButtonAppearance& ButtonAppearance() { return buttonAppearance_; }
  // Unscaled pixels, 0 automatic; a new width forgets the width the user gave the pop-up.
  int DropDownWidth() const { return dropDownWidth_; }
  void SetDropDownWidth(int Value);
  int DropDownHeight() const { return dropDownHeight_; }
  void SetDropDownHeight(int Value);
  // Forgets the size the user gave the pop-up.
  void ForgetDropDownSize();
  // The pop-up size at the last close (unscaled; -1 none).
  int RememberedWidth() const { return rememberedWidth_; }
  int RememberedHeight() const { return rememberedHeight_; }
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* ImageList() const { return images_; }
  TControl* Control() const { return control_; }
  void SetControl(TControl* Value);
  TDropDownButtonItemClick OnDropDownHeaderButtonClick;
  TDropDownButtonItemClick OnDropDownFooterButtonClick;

  // Closes the pop-up (DoDropUp with Cancel) and lets it open again after a deactivation.
  virtual void CloseDropDown(bool Cancel);
  virtual void DoDropDown();
  void OpenDropDown() { DoDropDown(); }
  // Closes the pop-up; with Cancel the value from before the opening comes back.
  virtual void DoDropUp(bool Cancel);
  // The drop-down button was released (or a non-editable edit clicked): opens the pop-up unless it
  // is shown or lost the activation less than 250 ms ago.
  void ButtonClick();
  // Stores the style; for any style but tsCustom also the colours of the edit, the pop-up, the
  // bars, the bar buttons and the drop-down button that go with it.
  virtual void SetComponentStyle(DERIRerur Style);
  // Hover and selection colours of a picker's item list for the style; stores the style. Nothing
  // for a null appearance or tsCustom.
  void SetItemAppearanceStyle(TItemAppearance* Appearance, DERIRerur Style);
  DERIRerur UIStyle() const { return uiStyle_; }
  void SetUIStyle(DERIRerur Value) { SetComponentStyle(Value); }
  // A form styler reaches the drop-down through these.
  void ApplyStyle(DERIRerur Style) override { SetComponentStyle(Style); }
  void ApplyMetroColors(const TMetroColors& Colors) override { SetComponentColors(Colors); }
  // Edit button colours from a colour set: colour 1, hot colour 10, down colour 7, border 2.
  virtual void SetComponentColors(const TMetroColors& Colors);
  TColor ButtonColor = clBtnFace;
  TColor ButtonColorHot = clNone;
  TColor ButtonColorDown = clNone;
  TColor BorderColor = clNone;
  TColor FocusBorderColor = clNone;
  void SetBorderColor(TColor Value);
  bool DisabledBorder = true;
  // Repaints when it changes.
  void SetDisabledBorder(bool Value);

  // Input kinds and value.
  TDropDownEditKind EditKind() const { return editKind_; }
  void SetEditKind(TDropDownEditKind Value);
  int Precision() const { return precision_; }
  void SetPrecision(int Value);
  int MaxIntegerDigits = 0;
  const std::string& Prefix() const { return prefix_; }
  void SetPrefix(const std::string& Value);
  const std::string& Suffix() const { return suffix_; }
  void SetSuffix(const std::string& Value);
  bool Signed = false;
  bool ReturnIsTab = false;
  std::string AllowedChars;
  double GetFloatValue() const;
  void SetFloatValue(double Value);
  void SetIntValue(long long Value);
  // Selects the value between prefix and suffix.
  void SelectValue();
  void SetModifiedFlag(bool Value);
  bool GetModifiedFlag() const { return valueModified_; }
  // Rewrites a currency value with thousand separators.
  void RegroupThousands();
  // The value at the last opening or SetText.
  const std::string& DropText() const { return dropText_; }

  // Pop-up settings.
  TDropPosition DropPosition = dpAuto;
  bool DropDownShadow = true;
  bool ShadowRestart = false;
  bool DropDownSizeable = true;
  int DropDownBorderWidth = 1;
  TColor DropDownColor = clWhite;
  // The pop-up's background colour; an open pop-up repaints.
  void SetDropDownColor(TColor Value);
  TColor DropDownColorTo = clNone;
  TColor DropDownBorderColor = clBlack;
  TGradientDirection DropDownGradient = gdHorizontal;
  bool DropDownEnabled() const { return dropDownEnabled_; }
  void SetDropDownEnabled(bool Value);
  int DropDownButtonWidth() const { return dropDownButtonWidth_; }
  void SetDropDownButtonWidth(int Value);
  int GetDropDownButtonWidth() const { return dropDownButtonWidth_; }
  const std::string& DropDownButtonHint() const { return dropDownButtonHint_; }
  void SetDropDownButtonHint(const std::string& Value);
  // The picture on the drop-down button (empty: the arrow).
  TBitmap& DropDownButtonGlyph();
  void SetDropDownButtonGlyph(const TBitmap& Value);
  TDropDownForm* DropDownForm() const { return form_; }
  TDropDownEditButton* Button() const { return button_; }
  double ScaleFactor() const { return scale_; }

  // Selection colours of the kinds' lists.
  TColor SelectionColor() const { return selectionColor_; }
  void SetSelectionColor(TColor Value);
  TColor SelectionColorTo() const { return selectionColorTo_; }
  void SetSelectionColorTo(TColor Value) { selectionColorTo_ = Value; }
  int SelectionColorStyle() const { return selectionColorStyle_; }
  virtual void SetSelectionColorStyle(int Style);
  void DrawSelection(TCanvas& ACanvas, const TRect& R, int Part, TColor BackColor);
  // A step gradient of Steps bands for the kinds' lists (DrawStepGradient; Direction true: left to
  // right).
  virtual void DrawGradient(TCanvas& ACanvas, TColor FromColor, TColor ToColor, int Steps, const TRect& R,
                            bool Direction) {
    DrawStepGradient(ACanvas, FromColor, ToColor, Direction, R, Steps);
  }

  // Label, empty text, focused value.
  std::string LabelCaption() const;
  void SetLabelCaption(const std::string& Value);
  TLabel* Label() const { return label_; }
  TLabelPosition LabelPosition() const { return labelPosition_; }
  void SetLabelPosition(TLabelPosition Value);
  int LabelMargin() const { return labelMargin_; }
  void SetLabelMargin(int Value);
  bool LabelTransparent = false;
  // Stores the flag and places the label anew.
  void SetLabelTransparent(bool Value) {
    LabelTransparent = Value;
    PlaceLabel();
  }
  bool LabelAlwaysEnabled = false;
  TFont& LabelFont() { return labelFont_; }
  std::string EmptyText() const { return emptyText_; }
  void SetEmptyText(const std::string& Value);
  bool EmptyTextFocused = false;
  TFontStyles EmptyTextStyle;
  // Stores the style and repaints.
  void SetEmptyTextStyle(TFontStyles Value);
  bool FocusedValueHighlight = true;
  int GetMinHeight();
  TRect GetEditRect() const { return editRect_; }
  // Repaints the edit and what the drop-down paints over it.
  void Invalidate() override;
  // Whether the mouse is over the edit.
  bool IsHot() const { return hot_; }
  // Repaints the border the edit draws itself (border colours, disabled frame) and its button;
  // nothing for an enabled edit without border colours.
  void RedrawBorder();
  // A read-only edit's button looks disabled: it repaints with the flag.
  void SetReadOnly(bool Value);
  // A new scale (M / D): the button's width follows and the label's font height.
  void ChangeScale(int M, int D);

  // The version, packed one byte per number (major highest).
  virtual std::uint32_t GetVersionNr() const;
  std::string Version() const;

  // Copies the drop-down settings of another drop-down; other sources are ignored.
  void Assign(const TObject* Source);
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetParent(TWinControl* AParent) override;

  TDropDown OnDropDown;
  TDropUp OnDropUp;
  TNotifyEvent OnBeforeDropDown;
  TNotifyEvent OnAfterDropDown;
  TNotifyEvent OnBeforeDropUp;
  TGetDropDownPosEvent OnGetDropDownPos;
  TDrawBackGroundEvent OnDrawHeader;
  TDrawBackGroundEvent OnDrawFooter;
  TGetTextEvent OnGetHeaderText;
  TGetTextEvent OnGetFooterText;
  TNotifyEvent OnLabelClick;
  TNotifyEvent OnLabelDblClick;

  // Pop-up hooks the form and kinds call.
  virtual void DropDownHidden();
  virtual void DropDownDestroyed() {}
  virtual void DropDownResized() {}
  virtual void PopupKeyDown(std::uint16_t& Key, TShiftState Shift);
  virtual void PopupKeyUp(std::uint16_t& Key, TShiftState Shift);
  virtual void PopupKeyPress(char& Key);
  void PopupWheelDown() { WheelDown(); }
  void PopupWheelUp() { WheelUp(); }
  void HeaderChanged();
  void FooterChanged();
  void DrawEmptyText(TCanvas& ACanvas);
  // Paints the value over the edit while it is focused and not editable; the picker kinds paint
  // their chosen item or colour here instead.
  virtual void DrawFocusedValue(TCanvas& ACanvas);
  void DrawBorder(TCanvas& ACanvas);
  void PlaceLabel();
  void ResizeButton();
  void Loaded() override;

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  virtual void Change() {}
  void WndProc(TMessage& Message) override;
  // CM_WANTSPECIALKEY (WParam the key): the edit's own answer, and Esc is claimed while the
  // pop-up is open. The grid's drop-down editors call it from their own handling.
  virtual void CMWantSpecialKey(TMessage& Message);
  // WM_SETFOCUS: the edit's own handling; with the edit part disabled the control repaints
  // (its focused text is painted, not edited).
  virtual void WMSetFocus(TMessage& Message);
  void TextChanged() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Resize() override;
  // Entering the edit sets its text area anew (the screen's scale may have changed).
  void DoEnter() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  virtual void CreateDropDownForm();
  virtual void CreateDropDownButton();
  virtual void UpdateDropDownButton();
  virtual void BeforeDropDown();
  virtual void AdjustDropDownHeight(int&) {}
  virtual void AfterDropDown();
  virtual void PlaceDropDownControl();
  virtual void UpdateDropDownSize();
  virtual void ControlKeyDown(std::uint16_t& Key, TShiftState Shift);
  virtual void ControlKeyUp(std::uint16_t& Key, TShiftState Shift);
  virtual void ControlKeyPress(char& Key);
  virtual void WheelDown() {}
  virtual void WheelUp() {}
  virtual int GetEmptyIntValue() { return 0; }
  virtual void SetEditRect();
  virtual void LabelClick();
  virtual void LabelDblClick();
  // The caption label on the edit's parent, made at the first caption.
  void CreateLabel();
  // The label font changed: the label is placed anew.
  void LabelFontChanged();
  // A hook kinds may fill; the base never calls it.
  virtual void ReservedHook() {}

  // Text entry (one step of the window procedure each).
  void CharMessage(TMessage& Message);
  bool CaretKeyDown(std::uint16_t Key, TShiftState Shift);
  void AfterKeyDown(std::uint16_t Key, TShiftState Shift);
  void DeleteInValue();
  void PasteMessage(TMessage& Message);
  void KeepSelectionInValue();
  void KillFocusSteps();

  // Value positions.
  int PrefixLength() const { return static_cast<int>(prefix_.size()); }
  int IntegerPartLength(const std::string& Value) const;
  int DecimalCaretPos() const;
  void CaretBeforeDecimal();
  void CaretAfterDecimal();

private:
  // Steps of opening the pop-up.
  bool CanDropDown() const;
  TPoint DropAnchor() const;
  void PlacePopupVertically(TPoint Anchor, int& Left, int& Top, int Height) const;
  void FitPopupIntoWorkArea(TPoint Anchor, int& Left, int Width) const;
  void ShowPopup(int Left, int Top, int Width, int Height);
  void RestartShadow(TPoint Pos);
  // Posts a key's press and release to the parent.
  void PostToParent(std::uint16_t Key);
  // Key rules of the edit.
  bool NonEditableKeyDown(std::uint16_t Key);
  void NonEditablePopupKey(std::uint16_t Key);
  void ToggleDropDown();
  // Typing rules.
  bool TypedByKind(char& Key);
  bool TypedDecimal(char& Key, bool Currency);
  bool DecimalSeparatorRules(char Key);
  bool FullFractionRule(char Key);
  void ToggleMinus();
  void ReplaceValue(const std::string& Value, int CaretInValue);
  bool TypedNumberList(char Key) const;
  bool PasteAcceptedByKind(const std::string& Clip, std::string& Value) const;
  std::string FormatForKind(const std::string& Value) const;
  std::string GroupedIntegerPart(const std::string& Integer) const;
  void PaintExtras(TCanvas& ACanvas);

  bool droppedDown_ = false;
  bool dropping_ = false;
  bool editorEnabled_ = true;
  THeaderAppearance header_;
  TFooterAppearance footer_;
  TQvButtonAppearance buttonAppearance_;
  int dropDownWidth_ = 0;
  int dropDownHeight_ = 0;
  int rememberedWidth_ = -1;
  int rememberedHeight_ = -1;
  int controlWidth_ = 0;
  int controlHeight_ = 0;
  TCustomImageList* images_ = nullptr;
  TControl* control_ = nullptr;
  std::string dropText_;
  DERIRerur uiStyle_ = tsCustom;
  double scale_ = 1.0;
  TDropDownForm* form_ = nullptr;
  TDropDownEditButton* button_ = nullptr;
  std::unique_ptr<TPaintOverlay> overlay_;
  bool dropDownEnabled_ = true;
  int dropDownButtonWidth_ = 17;
  std::string dropDownButtonHint_;
  TColor selectionColor_ = clHighlight;
  TColor selectionColorTo_ = clNone;
  int selectionColorStyle_ = 0;
  TLabel* label_ = nullptr;
  TLabelPosition labelPosition_ = lpLeftTop;
  int labelMargin_ = 4;
  TFont labelFont_;
  std::string emptyText_;
  bool hot_ = false;
  TRect editRect_;
  // Input state.
  TDropDownEditKind editKind_ = ekText;
  int precision_ = 0;
  std::string prefix_;
  std::string suffix_;
  bool changeSuppressed_ = false;
  bool valueModified_ = false;
  bool escapeHandling_ = true;
  bool thousandSeparators_ = true;
  bool deferredClick_ = false;
  bool parentFontAtLoad_ = false;
};

// The published form of the drop-down base.
class TQvDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
};

// A collection that makes and hands out items of one class.
template <class Item>
class TItemCollection : public TCollection {
public:
  TItemCollection() : TCollection([](TCollection* C) { return new Item(C); }) {}
  Item* Items(int Index) const { return static_cast<Item*>(TCollection::Items(Index)); }
  Item* Add() { return static_cast<Item*>(TCollection::Add()); }
};
