// Pop-up windows that never take the focus: the hint window (a framed text on the info colour
// with a drop shadow at its right and bottom edges) and the balloon tip (a rounded box with an
// optional icon and bold title, and a stem pointing at a screen point). Both are borderless,
// stay on top and show without activating their window, so the control that has the focus keeps
// it while they are up.
#pragma once

#include <string>

#include "platform/graphics/graphics.h"

class QWidget;

// Hides the hint that is showing for the control under the pointer (its Hint), if one is; the
// next pause of the pointer over a control shows one again.
void CancelHint();

// The width of the drop shadow below and right of a hint window.
constexpr int kHintShadowSize = 4;

class THintWindow {
public:
  THintWindow();
  ~THintWindow();
  THintWindow(const THintWindow&) = delete;
  THintWindow& operator=(const THintWindow&) = delete;

  TColor Color() const { return color_; }
  void SetColor(TColor Value) { color_ = Value; }
  TColor TextColor() const { return textColor_; }
  void SetTextColor(TColor Value) { textColor_ = Value; }
  bool Shadow() const { return shadow_; }
  void SetShadow(bool Value) { shadow_ = Value; }

  // The rectangle (at 0, 0) the hint text needs, wrapped at MaxWidth; the shadow comes on top.
  TRect CalcHintRect(int MaxWidth, const std::string& Hint) const;
  // Shows the hint with its top left corner at the rectangle's (screen coordinates).
  void ActivateHint(const TRect& R, const std::string& Hint);
  void ReleaseHandle();
  bool Showing() const;
  // The screen rectangle of the window, shadow included.
  TRect BoundsRect() const;

  // --- platform internals
  QWidget* Widget() const;
  const std::string& Hint() const { return hint_; }

private:
  TColor color_ = clInfoBk;
  TColor textColor_ = clBlack;
  bool shadow_ = true;
  std::string hint_;
  QWidget* widget_ = nullptr;
};

// Icons of a balloon tip.
enum TBalloonIcon { biNone = 0, biInfo = 1, biWarning = 2, biError = 3 };

class TBalloonTip {
public:
  TBalloonTip();
  ~TBalloonTip();
  TBalloonTip(const TBalloonTip&) = delete;
  TBalloonTip& operator=(const TBalloonTip&) = delete;

  // Text wider than MaxWidth wraps (300 by default).
  int MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int Value) { maxWidth_ = Value > 0 ? Value : 300; }
  TColor Color() const { return color_; }
  void SetColor(TColor Value) { color_ = Value; }
  TColor TextColor() const { return textColor_; }
  void SetTextColor(TColor Value) { textColor_ = Value; }

  // Shows the balloon with its stem's tip at a screen point. An icon outside 0..3 shows none.
  void Show(const TPoint& Tip, const std::string& Title, const std::string& Text, int Icon);
  void Hide();
  bool Showing() const;
  const std::string& Title() const { return title_; }
  const std::string& Text() const { return text_; }
  int Icon() const { return icon_; }
  // The screen rectangle of the balloon, stem included.
  TRect BoundsRect() const;

  // --- platform internals
  QWidget* Widget() const;

private:
  int maxWidth_ = 300;
  TColor color_ = clInfoBk;
  TColor textColor_ = clBlack;
  std::string title_;
  std::string text_;
  int icon_ = 0;
  QWidget* widget_ = nullptr;
};

// Makes a top-level widget a pop-up that shows without taking the focus: borderless, on top of
// the other windows, never activated. Forms shown this way keep the focus where it was.
void MakeNonActivatingPopup(QWidget* Widget);
