// The drop-down edit base with its header and footer looks, and the banded gradient painter.
// Every drop-down kind (each in its own header beside this one) derives from TQvCustomDropDown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/collection.h"
#include "platform/base/persistent.h"
#include "platform/base/strings.h"
#include "platform/gui/stdctrls.h"
#include "ui/style/style_if.h"

class TCanvas;

// Fills R with Bands bands (1 when 0) of colours running from FromColor to ToColor; Direction
// false stacks them top to bottom, true left to right.
void DrawStepGradient(TCanvas& Canvas, TColor FromColor, TColor ToColor, bool Direction, const TRect& R,
                      int Bands);

// The look of a drop-down's header or footer band.
class TDropDownBandAppearance : public TPersistent {
public:
  explicit TDropDownBandAppearance(TComponent* AOwner) : owner_(AOwner) {}
  TComponent* Owner() const { return owner_; }
  TColor Color = clBtnFace;
  TColor ColorTo = clNone;
  TColor BorderColor = clNone;
  std::string Caption;
  bool Visible = false;

protected:
  void CopyLook(const TDropDownBandAppearance& Source);

private:
  TComponent* owner_;
};

class THeaderAppearance : public TDropDownBandAppearance {
public:
  using TDropDownBandAppearance::TDropDownBandAppearance;
  void Assign(const TPersistent* Source) override;
};

class TFooterAppearance : public TDropDownBandAppearance {
public:
  using TDropDownBandAppearance::TDropDownBandAppearance;
  void Assign(const TPersistent* Source) override;
};

// Registers the two looks as the makers the grid's control look uses (call once at start-up).
void RegisterDropDownAppearancesWithGrid();

using TDropDownButtonClickEvent = std::function<void(TObject* Sender, int ButtonIndex)>;

class TQvCustomDropDown : public TEdit {
public:
  explicit TQvCustomDropDown(TComponent* AOwner);
  ~TQvCustomDropDown() override;

  bool DroppedDown() const { return droppedDown_; }
  // Paints the focused text with the highlight colours while the edit part is disabled.
  bool FocusedSelection = true;
  virtual std::string GetText() const { return Text(); }
  virtual void SetText(const std::string& Value) { TEdit::SetText(Value); }
  void SetPlainText(const std::string& Value) { TEdit::SetText(Value); }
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
  int DropDownWidth() const { return dropDownWidth_; }
  void SetDropDownWidth(int Value);
  bool PopupSizeStale() const { return popupSizeStale_; }
  TObject* Images() const { return images_; }
  void SetImages(TObject* Value) { images_ = Value; }
  TDropDownButtonClickEvent OnDropDownHeaderButtonClick;
  TDropDownButtonClickEvent OnDropDownFooterButtonClick;

  // Closes the pop-up; with Cancel the text it had when it opened comes back.
  virtual void CloseDropDown(bool Cancel);
  virtual void DoDropDown();
  // Stores the style; for any style but tsCustom also the colours that go with it.
  virtual void SetComponentStyle(DERIRerur Style);
  DERIRerur UIStyle() const { return uiStyle_; }
  // Edit button colours from a colour set: colour 1, hot colour 10, down colour 7, border 2.
  virtual void SetComponentColors(const TMetroColors& Colors);
  TColor ButtonColor = clBtnFace;
  TColor ButtonColorHot = clNone;
  TColor ButtonColorDown = clNone;
  TColor BorderColor = clNone;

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

private:
  bool droppedDown_ = false;
  bool editorEnabled_ = true;
  THeaderAppearance header_;
  TFooterAppearance footer_;
  int dropDownWidth_ = 0;
  bool popupSizeStale_ = false;
  TObject* images_ = nullptr;
  std::string textAtDrop_;
  DERIRerur uiStyle_ = tsCustom;
};

// A collection that makes and hands out items of one class.
template <class Item>
class TItemCollection : public TCollection {
public:
  TItemCollection() : TCollection([](TCollection* C) { return new Item(C); }) {}
  Item* Items(int Index) const { return static_cast<Item*>(TCollection::Items(Index)); }
  Item* Add() { return static_cast<Item*>(TCollection::Add()); }
};
