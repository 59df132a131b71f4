// The grid's hint window: a borderless pop-up that shows mini-HTML (or a wide-encoded text on one
// line) on the hint colour inside a raised frame, placed so that it stays on its monitor, shown on
// top without taking the activation. Cell hints and the scroll hints use it.
#pragma once

#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/hint_windows.h"

class TCustomImageList;
class TPictureContainer;

// The font name a hint window without an owning control writes wide texts in (the grid whose
// cell hint shows sets it); empty: the window's own font.
void SetHTMLHintFontName(const std::string& Name);
const std::string& HTMLHintFontName();

class THTMLHintWindow : public TCustomControl, public THintWindowBase {
public:
  explicit THTMLHintWindow(TComponent* AOwner);

  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value) { images_ = Value; }
  TPictureContainer* PictureContainer() const { return pictureContainer_; }
  void SetPictureContainer(TPictureContainer* Value) { pictureContainer_ = Value; }

  void SetHintColor(TColor Value) override { SetColor(Value); }
  // The size the hint needs at (0, 0), text only, wrapped at MaxWidth.
  TRect CalcHintRect(int MaxWidth, const std::string& Hint) override;
  // Shows the hint with its top left corner at R's (screen coordinates), sized for the text and
  // moved back inside the monitor nearest to that corner.
  void ActivateHint(const TRect& R, const std::string& Hint) override;
  // Hides the window.
  void ReleaseHandle() override;
  bool Showing() const override;
  std::string ShownHint() const override { return Hint(); }

  // The shown text; a change repaints the window.
  const std::string& Hint() const { return Caption(); }
  void SetCaption(const std::string& Value);
  // The text size measured last.
  int TextWidth() const { return textWidth_; }
  int TextHeight() const { return textHeight_; }

protected:
  void Paint() override;

private:
  // The font name of the owning control (the grid), else the window's own.
  std::string HintFontName() const;
  // Measures into textWidth_ / textHeight_ on the given canvas.
  void Measure(TCanvas& Canvas, int MaxWidth, const std::string& Hint);

  TCustomImageList* images_ = nullptr;
  TPictureContainer* pictureContainer_ = nullptr;
  int textWidth_ = 0;
  int textHeight_ = 0;
  std::u16string wideCaption_;
};
