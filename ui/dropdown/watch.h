// The analogue watch: a drawn clock face (colour, linear or radial gradient, or a picture, as a
// circle, a rectangle or a rounded rectangle) with hour and minute marks, the numbers 1 to 12, an
// AM/PM box, hour and minute hands in four styles, a seconds hand in automatic mode and a centre
// point. A click inside the dial sets the hour, a click in the ring around it the minute, a click
// on the AM/PM box the half of the day; keys step the time. Hand moves can be animated on a 1 ms
// timer; automatic mode follows the system clock on a 100 ms timer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/persistent.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/picture.h"
#include "platform/gui/controls.h"
#include "ui/style/style_if.h"

class TTimer;
class TGPGraphics;

enum TAMPMFrame { apRect, apRoundRect };
enum TWatchShape { wsCircle, wsRect, wsRoundRect };
enum TPointerStyle { psLine, psShortLine, psPointer, psLineArrow };
enum TWatchGradient { wgRadial, wgVertical, wgDiagonalForward, wgDiagonalBackward };
enum TTickMarks { tmAll, tmHours, tmQuartHours, tmNone };
enum THourMarkStyle { hmsLine, hmsQuartDblLine };
enum TWatchStyle {
  wsClassic,
  wsTower,
  wsFluorescent,
  wsEmerald,
  wsBlueStar,
  wsFuchsia,
  wsBlack,
  wsBlackWhite,
  wsGray,
  wsSuperNova,
  wsSports,
  wsSmooth,
  wsCustom
};

// The look of the watch. Every setter stores the value and reports a change; the fonts and the
// picture report every assignment.
class TWatchAppearance : public TPersistent {
public:
  TWatchAppearance();
  ~TWatchAppearance() override;
  void Assign(const TPersistent* Source) override;
  // Back to the values after creation, without reports; the fonts keep their colours and
  // styles, the picture stays.
  void ResetToCreation();

#define QV_WATCH_PROP(Type, Name, field) \
  Type Name() const { return field; }    \
  void Set##Name(Type V) { Set(field, V); }
  QV_WATCH_PROP(int, Size, size_)
  QV_WATCH_PROP(TColor, HourPointer, hourPointer_)
  QV_WATCH_PROP(TColor, BackgroundColor, backgroundColor_)
  QV_WATCH_PROP(TColor, MinutePointerShadow, minutePointerShadow_)
  QV_WATCH_PROP(TColor, BackgroundColorTo, backgroundColorTo_)
  QV_WATCH_PROP(TColor, HourPointerShadow, hourPointerShadow_)
  QV_WATCH_PROP(TColor, SecondPointer, secondPointer_)
  QV_WATCH_PROP(TColor, BorderColor, borderColor_)
  QV_WATCH_PROP(TColor, MinutePointer, minutePointer_)
  QV_WATCH_PROP(TAMPMFrame, AMPMFrame, ampmFrame_)
  QV_WATCH_PROP(TWatchShape, Shape, shape_)
  QV_WATCH_PROP(TPointerStyle, PointerStyle, pointerStyle_)
  QV_WATCH_PROP(std::uint8_t, HourPointerSize, hourPointerSize_)
  QV_WATCH_PROP(std::uint8_t, SecondPointerSize, secondPointerSize_)
  QV_WATCH_PROP(std::uint8_t, MinutePointerSize, minutePointerSize_)
  QV_WATCH_PROP(TColor, HourColor, hourColor_)
  QV_WATCH_PROP(TColor, MinuteColor, minuteColor_)
  QV_WATCH_PROP(std::uint8_t, CenterPointSize, centerPointSize_)
  QV_WATCH_PROP(TColor, CenterPointColor, centerPointColor_)
  QV_WATCH_PROP(TColor, CenterPointBorderColor, centerPointBorderColor_)
  QV_WATCH_PROP(TWatchGradient, BackgroundGradient, backgroundGradient_)
  QV_WATCH_PROP(std::uint8_t, HourMarkLength, hourMarkLength_)
  QV_WATCH_PROP(std::uint8_t, HourMarkWidth, hourMarkWidth_)
  QV_WATCH_PROP(std::uint8_t, MinuteMarkLength, minuteMarkLength_)
  QV_WATCH_PROP(std::uint8_t, MinuteMarkWidth, minuteMarkWidth_)
  QV_WATCH_PROP(int, BorderWidth, borderWidth_)
  QV_WATCH_PROP(TColor, AMPMColor, ampmColor_)
  QV_WATCH_PROP(TColor, AMPMBorderColor, ampmBorderColor_)
  QV_WATCH_PROP(TColor, CenterPointOuterBorderColor, centerPointOuterBorderColor_)
  QV_WATCH_PROP(TTickMarks, TickMarks, tickMarks_)
  QV_WATCH_PROP(THourMarkStyle, HourMarkStyle, hourMarkStyle_)
#undef QV_WATCH_PROP

  TFont& HourFont() { return hourFont_; }
  const TFont& HourFont() const { return hourFont_; }
  void SetHourFont(const TFont& V);
  TFont& AMPMFont() { return ampmFont_; }
  const TFont& AMPMFont() const { return ampmFont_; }
  void SetAMPMFont(const TFont& V);
  TPicture& Picture() { return *picture_; }
  const TPicture& Picture() const { return *picture_; }
  void SetPicture(const TPicture& V);

  TNotifyEvent OnChange;

private:
  template <class T>
  void Set(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    Changed();
  }
  void Changed();
  void SetFields(const TWatchAppearance& S);

  int size_ = 0;
  TColor hourPointer_ = 0x000000;
  TColor backgroundColor_ = 0xFFFFFF;
  TColor minutePointerShadow_ = clBtnShadow;
  TColor backgroundColorTo_ = clNone;
  TColor hourPointerShadow_ = clBtnShadow;
  TColor secondPointer_ = 0x0000FF;
  TColor borderColor_ = 0x000000;
  TColor minutePointer_ = 0x000000;
  TFont hourFont_;
  TFont ampmFont_;
  std::unique_ptr<TPicture> picture_;
  TAMPMFrame ampmFrame_ = apRect;
  TWatchShape shape_ = wsCircle;
  TPointerStyle pointerStyle_ = psLine;
  std::uint8_t hourPointerSize_ = 4, secondPointerSize_ = 1, minutePointerSize_ = 3;
  TColor hourColor_ = 0x000000;
  TColor minuteColor_ = 0x808080;
  std::uint8_t centerPointSize_ = 4;
  TColor centerPointColor_ = 0x000000;
  TColor centerPointBorderColor_ = clNone;
  TWatchGradient backgroundGradient_ = wgVertical;
  std::uint8_t hourMarkLength_ = 0, hourMarkWidth_ = 1, minuteMarkLength_ = 0, minuteMarkWidth_ = 1;
  int borderWidth_ = 4;
  TColor ampmColor_ = 0xFFFFFF;
  TColor ampmBorderColor_ = 0x000000;
  TColor centerPointOuterBorderColor_ = clNone;
  TTickMarks tickMarks_ = tmAll;
  THourMarkStyle hourMarkStyle_ = hmsLine;
  bool assigning_ = false;
};

// Automatic mode: the watch shows the system clock plus TimeOffset minutes.
class TWatchSettings : public TPersistent {
public:
  void Assign(const TPersistent* Source) override;
  bool Auto() const { return auto_; }
  void SetAuto(bool V);
  bool Second() const { return second_; }
  void SetSecond(bool V);
  int TimeOffset() const { return timeOffset_; }
  void SetTimeOffset(int V);
  TNotifyEvent OnChange;

private:
  bool auto_ = false;
  bool second_ = true;
  int timeOffset_ = 0;
};

class TQvWatch : public TCustomControl {
public:
  explicit TQvWatch(TComponent* AOwner);
  ~TQvWatch() override;

  TWatchAppearance& Appearance() { return *appearance_; }
  void SetAppearance(const TWatchAppearance& V) { appearance_->Assign(&V); }
  TWatchSettings& Settings() { return *settings_; }
  void SetSettings(const TWatchSettings& V) { settings_->Assign(&V); }
  double Time() const { return time_; }
  void SetTime(double Value);
  bool Animation() const { return animation_; }
  void SetAnimation(bool V) { animation_ = V; }
  int AnimationFactor() const { return animationFactor_; }
  void SetAnimationFactor(int V) { animationFactor_ = V; }
  bool ShowAMPM() const { return showAMPM_; }
  void SetShowAMPM(bool V);
  bool ShowNumbers() const { return showNumbers_; }
  void SetShowNumbers(bool V);
  TWatchStyle Style() const { return style_; }
  void SetStyle(TWatchStyle Value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool V) { readOnly_ = V; }
  int Resolution() const { return resolution_; }
  void SetResolution(int V) {
    if (V <= 30) resolution_ = V;
  }
  // The colours of a named look (tsCustom keeps the current ones).
  virtual void SetComponentStyle(DERIRerur Style);
  virtual std::uint32_t GetVersionNr() const;
  std::string Version() const;
  void SetVersion(const std::string&) {}

  // A key pressed in the drop-down's pop-up.
  void PopupKey(std::uint16_t Key);
  // Whether the AM/PM box reads "AM".
  bool IsAM() const { return am_; }
  // The AM/PM box; (-1, -1, -1, -1) without ShowAMPM.
  TRect AMPMRect();
  // The face's centre and radius in client pixels.
  TPoint FaceCenter() const;
  int FaceRadius() const;
  // What the hands show: the system clock plus the offset in automatic mode, else Time.
  double DisplayedTime() const;
  bool Animating() const;
  // The minute and the hour a click at the point would set.
  int MinuteAtPoint(int X, int Y) const;
  int HourAtPoint(int X, int Y) const;

  // Paints the whole face with the hands onto a canvas of the control's size.
  void PaintTo(TCanvas& Canvas);

  TNotifyEvent OnChange;

protected:
  void Paint() override;
  void Resize() override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void WndProc(TMessage& Message) override;

private:
  void SetHour(int Hour);
  void SetMinute(int Minute);
  void SetHourDirect(int Hour);
  void SetMinuteDirect(int Minute);
  void ChangeTimeInternal(double Value);
  void SetAM(bool Value);
  void FollowAM(int Hour);
  void AnimationTick();
  void AnimateHour();
  void AnimateMinute();
  void AutoTick();
  void SettingsChanged();
  void StartAMPMRoll(bool ToAM);
  void AMPMRollStep();
  void RedrawHands();
  void ClickAt(int X, int Y);
  void ApplyPreset(TWatchStyle Style);

  // Painting steps.
  void PaintFace(TCanvas& Canvas);
  void DrawBackground(TGPGraphics& G);
  void DrawOutline(TGPGraphics& G);
  void DrawMarks(TGPGraphics& G);
  void DrawNumbers(TCanvas& Canvas);
  void DrawAMPMBox(TCanvas& Canvas, TGPGraphics& G);
  void DrawHands(TCanvas& Canvas);
  void DrawCenterPoint(TGPGraphics& G);
  void DrawAMPMText(TGPGraphics& G, const TRect& Box, const std::string& Text);

  std::unique_ptr<TWatchAppearance> appearance_;
  std::unique_ptr<TWatchSettings> settings_;
  double time_ = 0;
  TBitmap face_;
  TTimer* autoTimer_ = nullptr;
  bool animation_ = true;
  int animationFactor_ = 10;
  TTimer* animationTimer_ = nullptr;
  std::uint8_t hourTarget_ = 0, minuteTarget_ = 0, minuteBefore_ = 0;
  bool animatingHour_ = false;
  bool directSet_ = false;
  bool am_ = true;
  bool showAMPM_ = true, showNumbers_ = true;
  bool following_ = false;
  TWatchStyle style_ = wsClassic;
  bool readOnly_ = false;
  int resolution_ = 1;
  // The AM/PM roll: one pixel of the strip per step on the animation clock.
  TTimer* rollTimer_ = nullptr;
  int rollStep_ = 0;
  bool rollToAM_ = false;
};

// Radians of a clock angle in degrees.
double WatchDegToRad(double Degrees);

// The colours of a named look for a watch appearance (tsCustom changes nothing); the time picker
// drop-down applies them to its own copy of the appearance.
void ApplyWatchComponentStyle(TWatchAppearance& Appearance, DERIRerur Style);
