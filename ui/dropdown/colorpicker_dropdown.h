// The colour picker drop-down: the edit shows a colour box with the colour's text beside it; the
// pop-up offers one of four choosers: a list of named colours, the 60-colour theme palette, a
// honeycomb of 127 colours or a hue and lightness spectrum. The edit is not editable: the colour
// is chosen in the pop-up, with the keys or with the wheel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/dropdown/color_panels.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/item_selector.h"

class TTimer;

class TColorItem : public TCollectionItem {
public:
  explicit TColorItem(TCollection* ACollection) : TCollectionItem(ACollection) {}
  std::string Caption;
  TColor Color = clNone;
  bool Enabled = true;
  std::string Hint;
  void Assign(const TPersistent* Source) override;
};

using TColorItems = TItemCollection<TColorItem>;

enum TColorSelectionStyle { csList, csDiscrete, csColorCube, csSpectrum };
enum TColorValueText { cvtNone, cvtHex, cvtWebName, cvtRGB, cvtHTML };
using TOnDrawSelectedColor = std::function<void(TObject* Sender, TCanvas& Canvas, const TRect& R)>;

// The text of a colour: hexadecimal in colour byte order, "#" with those digits, the decimal
// channels or "#" with red, green and blue.
std::string ColorValueString(TColor Color, TColorValueText Kind);

class TQvColorPickerDropDown : public TQvCustomDropDown {
public:
  explicit TQvColorPickerDropDown(TComponent* AOwner);
  ~TQvColorPickerDropDown() override;

  // The text of the chosen colour the grid writes into its cell.
  virtual std::string GetColorValueText() {
    std::string text;
    GetColorText(text);
    return text;
  }
  void DropDownHidden() override { TQvCustomDropDown::DropDownHidden(); }
  void BeginUpdate() { ++updates_; }
  // The last EndUpdate rebuilds the list's items from Colors.
  void EndUpdate();
  // Replaces Colors by the 16 named standard colours.
  virtual void AddDefaultColors();
  TColor SelectedColor() const { return selected_; }
  // Takes the colour's RGB value and selects the first item of that value (ItemIndex stays when
  // none has it).
  virtual void SetSelectedColor(TColor Value);
  // The font of the list's captions.
  TFont& ItemFont() { return appearance_.Font(); }
  TColorItems& Colors() { return colors_; }
  void SetColors(const TColorItems& Value) { colors_.Assign(&Value); }
  int ItemIndex() const { return itemIndex_; }
  // Ignores indexes at or beyond the colours; an index ≥ 0 selects its colour; fires OnSelect.
  void SetItemIndex(int Value);
  void SelectFirst();
  void SelectLast();
  void SelectNext();
  void SelectPrevious();

  int Columns = 1;
  TItemLayout Layout = ilCaptionRight;
  int ColorBoxWidth() const { return boxWidth_; }
  void SetColorBoxWidth(int Value);
  int ColorBoxHeight() const { return boxHeight_; }
  void SetColorBoxHeight(int Value);
  TColor ColorBoxBorderColor() const { return boxBorder_; }
  void SetColorBoxBorderColor(TColor Value);
  bool ShowText() const { return showText_; }
  void SetShowText(bool Value);
  TColorSelectionStyle ColorSelectionStyle() const { return style_; }
  void SetColorSelectionStyle(TColorSelectionStyle Value);
  TColorValueText ColorValueText = cvtNone;
  TItemAppearance& ItemAppearance() { return appearance_; }
  void SetItemAppearance(const TItemAppearance& Value) { appearance_.Assign(&Value); }
  const std::string& LookupText() const { return lookup_.Text(); }

  TQvCustomItemSelector* ListSelector() const { return list_; }
  TCustomColorSelector* DiscreteSelector() const { return discrete_; }
  TQvColorCubePanel* CubePanel() const { return cube_; }
  TQvColorSpectrumPanel* SpectrumPanel() const { return spectrum_; }

  // A colour was chosen.
  TNotifyEvent OnSelect;
  TOnDrawSelectedColor OnDrawSelectedColor;
  TDrawItemEvent OnDrawColor;

  // After loading: the list takes the loaded colours and the pop-up the loaded style's content.
  void Loaded() override;
  void DoDropUp(bool Cancel) override;
  void DropDownDestroyed() override;
  void SetSelectionColorStyle(int Style) override;
  void SetComponentStyle(DERIRerur Style) override;
  void DrawFocusedValue(TCanvas& ACanvas) override;

protected:
  virtual void CreateListSelector();
  virtual void CreateCubePanel();
  virtual void CreateSpectrumPanel();
  virtual void CreateDiscreteSelector();
  virtual void GetColorText(std::string& Text);
  void CreateDropDownForm() override;
  void BeforeDropDown() override;
  void PlaceDropDownControl() override;
  void UpdateDropDownSize() override;
  void WheelDown() override;
  void WheelUp() override;
  void WndProc(TMessage& Message) override;

private:
  void UpdateListSelector();
  void RebuildListItems();
  // Makes the content of the current style, hides the others and wires it up.
  void PrepareContent();
  // Prepares the current style's content in an existing pop-up, shown and sized.
  void ShowStyleContent();
  void HideAllBut(TControl* Keep);
  void ListSelected();
  void DiscreteSelected();
  void CubeSelected();
  void SpectrumSelected();
  void PanelSelected(TColor Color);
  void KeyMessage(TMessage& Message);
  void ListKey(std::uint16_t Key, bool HandledEnter);
  void PageKey(bool Down);
  void Keyboard(const std::function<void()>& Move);
  bool PanelStyle() const { return style_ != csList; }

  int updates_ = 0;
  TQvCustomItemSelector* list_ = nullptr;
  TQvColorCubePanel* cube_ = nullptr;
  TQvColorSpectrumPanel* spectrum_ = nullptr;
  TCustomColorSelector* discrete_ = nullptr;
  TColorItems colors_;
  int itemIndex_ = -1;
  int boxWidth_ = 14, boxHeight_ = 14;
  TColorSelectionStyle style_ = csList;
  TColor selected_ = clNone;
  bool showText_ = true;
  TItemAppearance appearance_;
  bool keyboard_ = false;
  TTypeAheadText lookup_;
  int savedIndex_ = -1;
  TColor savedColor_ = clNone;
  TColor boxBorder_ = clBlack;
};
