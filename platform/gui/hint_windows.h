// Pop-up windows that never take the focus: the hint window (a framed text on the info colour
// with a drop shadow at its right and bottom edges) and the balloon tip (a rounded box with an
// optional icon and bold title, and a stem pointing at a screen point). Both are borderless,
// stay on top and show without activating their window, so the control that has the focus keeps
// it while they are up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/graphics.h"
#include "platform/gui/controls.h"

class QWidget;

// Hides the hint that is showing for the control under the pointer (its Hint), if one is; the
// next pause of the pointer over a control shows one again.
void CancelHint();

// A window that shows a control's hint: the platform's THintWindow or a kind of the control's
// own (a hint record's HintWindowClass makes one).
class THintWindowBase {
public:
  virtual ~THintWindowBase() = default;
  virtual void SetHintColor(TColor Value) = 0;
  // The rectangle (at 0, 0) the hint needs, wrapped at MaxWidth.
  virtual TRect CalcHintRect(int MaxWidth, const std::string& Hint) = 0;
  // Shows the hint with its top left corner at R's (screen coordinates).
  virtual void ActivateHint(const TRect& R, const std::string& Hint) = 0;
  virtual void ReleaseHandle() = 0;
  virtual bool Showing() const = 0;
  virtual std::string ShownHint() const = 0;
};

// The hint a control shows in a window of ours (its hint record asked for a colour, a maximum
// width or a window class of its own): made with WindowClass (the platform's THintWindow when
// empty), in Color, the text wrapped at MaxWidth (a screen's width when 0), its top left corner
// at ScreenPos. It stays while the pointer is inside CursorRect (screen coordinates) of Owner's
// window and goes when the pointer leaves it, on a press, on CancelHint and after a pause.
void ShowHintWindow(QWidget* Owner, const THintWindowClass& WindowClass, TColor Color, int MaxWidth,
                    const TPoint& ScreenPos, const TRect& CursorRect, const std::string& Hint);
// The pointer moved to a screen point over Owner's window (Inside false: it left the window).
void HintPointerMoved(QWidget* Owner, const TPoint& ScreenPos, bool Inside);
// The hint window showing now (nullptr when none shows).
THintWindowBase* ShowingHintWindow();

// The width of the drop shadow below and right of a hint window.
constexpr int kHintShadowSize = 4;

class THintWindow : public THintWindowBase {
public:
  THintWindow();
  ~THintWindow() override;
  THintWindow(const THintWindow&) = delete;
  THintWindow& operator=(const THintWindow&) = delete;

  TColor Color() const { return color_; }
  void SetColor(TColor Value) { color_ = Value; }
  TColor TextColor() const { return textColor_; }
  void SetTextColor(TColor Value) { textColor_ = Value; }
  bool Shadow() const { return shadow_; }
  void SetShadow(bool Value) { shadow_ = Value; }

  void SetHintColor(TColor Value) override { color_ = Value; }
  // The rectangle (at 0, 0) the hint text needs, wrapped at MaxWidth; the shadow comes on top.
  TRect CalcHintRect(int MaxWidth, const std::string& Hint) override;
  // Shows the hint with its top left corner at the rectangle's (screen coordinates).
  void ActivateHint(const TRect& R, const std::string& Hint) override;
  void ReleaseHandle() override;
  bool Showing() const override;
  std::string ShownHint() const override { return hint_; }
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
  // The balloon's overall opacity (255 opaque), kept for the next showing too.
  std::uint8_t Opacity() const { return opacity_; }
  void SetOpacity(std::uint8_t Value);

  // --- platform internals
  QWidget* Widget() const;

private:
  std::uint8_t opacity_ = 255;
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
