// The look settings of the string grid: control look (check boxes, radios, buttons, progress
// bars, fixed-cell gradients, drop-down editors), background picture or gradient, progress
// colours and automatic number colours.
#pragma once

#include <functional>
#include <memory>

#include "platform/base/component.h"
#include "platform/base/persistent.h"
#include "platform/graphics/bitmap.h"
#include "ui/grid/grid_settings_host.h"
#include "ui/grid/settings_props.h"

// A pointer and the Grid() accessors are all this header needs of the grid, so the class is named
// here without including its header.
class TBaseGrid;

enum TControlStyle { csClassic, csFlat, csWinXP, csKestrel, csZUV, csGlyph, csTheme };

// Makers of the drop-down editors' header and footer looks. The drop-down library registers
// them at start-up; without them the control look holds none.
using TAppearanceFactory = std::function<std::unique_ptr<TPersistent>(TComponent* Owner)>;
// Both makers return a unique_ptr, so ownership passes to the caller; the Owner argument is a
// component, while the made object is only required to be a TPersistent.
void RegisterDropDownAppearances(TAppearanceFactory Header, TAppearanceFactory Footer);

// The look keeps its values in fields and works on one grid through a plain pointer. Glyphs and
// drop-down looks are held in unique_ptr, and their setters take const sources, so a caller's
// object is not handed over.
class TControlLook : public TPersistent {
public:
  explicit TControlLook(TBaseGrid* AGrid);
  ~TControlLook() override;
  void Assign(const TPersistent* Source) override;
  TBaseGrid* Grid() const { return grid_; }

  // 16 while ControlStyle is csZUV, else the stored size.
  int GetCheckSize() const { return fControlStyle == csZUV ? 16 : fCheckSize; }
  // Reads through GetCheckSize, so it can differ from what was set: with 20 stored it gives 16
  // under csZUV and 20 again after the style changes.
  int CheckSize() const { return GetCheckSize(); }
  // Stores the value under any style, even while csZUV hides it from the readers. There is no
  // range check and no test for an equal value, so Changed runs on each call.
  void SetCheckSize(int Value) {
    fCheckSize = Value;
    Changed();
  }
  // Hands out the bitmap itself, not a copy. The pointer is dereferenced untested, so it must be
  // set before the first call; a caller should not keep the reference longer than this object.
  TBitmap& UnCheckedGlyph() { return *unCheckedGlyph_; }
  void SetUnCheckedGlyph(const TBitmap& Value);
  TBitmap& CheckedGlyph() { return *checkedGlyph_; }
  void SetCheckedGlyph(const TBitmap& Value);
  // GetCheckSize reads the field fControlStyle that this setting provides, so renaming the setting
  // breaks the check size.
  QV_NOTIFY_CHANGED(TControlStyle, ControlStyle, csTheme)
  QV_STORED(TColor, Color, clBlack)
  QV_NOTIFY(int, RadioSize, 10)
  TBitmap& RadioOffGlyph() { return *radioOffGlyph_; }
  void SetRadioOffGlyph(const TBitmap& Value);
  TBitmap& RadioOnGlyph() { return *radioOnGlyph_; }
  void SetRadioOnGlyph(const TBitmap& Value);
  QV_NOTIFY(bool, FlatButton, false)
  QV_NOTIFY(int, ProgressMarginY, 2)
  QV_NOTIFY(int, ProgressMarginX, 2)
  QV_NOTIFY(bool, ProgressXP, false)
  QV_NOTIFY_CHANGED(bool, DropDownAlwaysVisible, false)
  QV_NOTIFY(bool, SpinButtonsAlwaysVisible, false)
  QV_NOTIFY(bool, NoDisabledCheckRadioLook, false)
  QV_NOTIFY(bool, NoDisabledButtonLook, false)
  QV_NOTIFY(TColor, CommentColor, clRed)
  QV_STORED(TColor, ProgressBorderColor, clGray)
  TColor FixedGradientTo() const { return fFixedGradientTo; }
  // The getter beside each gradient setter returns this object's own field, not the copy in
  // fixed_, hover_ or down_. The two can differ, because clNone does not replace a From, To or
  // Border already handed on.
  void SetFixedGradientTo(TColor Value);
  TColor FixedGradientFrom() const { return fFixedGradientFrom; }
  void SetFixedGradientFrom(TColor Value);
  TColor FixedGradientMirrorTo() const { return fFixedGradientMirrorTo; }
  void SetFixedGradientMirrorTo(TColor Value);
  TColor FixedGradientMirrorFrom() const { return fFixedGradientMirrorFrom; }
  void SetFixedGradientMirrorFrom(TColor Value);
  TColor FixedGradientHoverTo() const { return fFixedGradientHoverTo; }
  void SetFixedGradientHoverTo(TColor Value);
  TColor FixedGradientHoverFrom() const { return fFixedGradientHoverFrom; }
  void SetFixedGradientHoverFrom(TColor Value);
  TColor FixedGradientHoverMirrorTo() const { return fFixedGradientHoverMirrorTo; }
  void SetFixedGradientHoverMirrorTo(TColor Value);
  TColor FixedGradientHoverMirrorFrom() const { return fFixedGradientHoverMirrorFrom; }
  void SetFixedGradientHoverMirrorFrom(TColor Value);
  // Hover and down states each have a border colour of their own; the plain fixed-cell gradient
  // has no such setting.
  TColor FixedGradientHoverBorder() const { return fFixedGradientHoverBorder; }
  void SetFixedGradientHoverBorder(TColor Value);
  TColor FixedGradientDownTo() const { return fFixedGradientDownTo; }
  void SetFixedGradientDownTo(TColor Value);
  TColor FixedGradientDownFrom() const { return fFixedGradientDownFrom; }
  void SetFixedGradientDownFrom(TColor Value);
  TColor FixedGradientDownMirrorTo() const { return fFixedGradientDownMirrorTo; }
  void SetFixedGradientDownMirrorTo(TColor Value);
  TColor FixedGradientDownMirrorFrom() const { return fFixedGradientDownMirrorFrom; }
  void SetFixedGradientDownMirrorFrom(TColor Value);
  TColor FixedGradientDownBorder() const { return fFixedGradientDownBorder; }
  void SetFixedGradientDownBorder(TColor Value);
  QV_STORED(bool, FixedDropDownButton, false)
  QV_STORED(bool, CheckAlwaysActive, false)
  QV_STORED(bool, RadioAlwaysActive, false)
  QV_STORED(int, DropDownCount, 8)
  // The drop-down editors' header and footer looks (null while no maker is registered).
  TPersistent* DropDownHeader() const { return dropDownHeader_.get(); }
  // The getter can return null, so test it before use; the setter takes a pointer to a const
  // source and therefore cannot take over the object passed in.
  void SetDropDownHeader(const TPersistent* Value);
  TPersistent* DropDownFooter() const { return dropDownFooter_.get(); }
  void SetDropDownFooter(const TPersistent* Value);
  QV_STORED(int, HintMaxWidth, 0)
  QV_STORED(bool, ButtonPrefix, false)
  QV_NOTIFY_CHANGED(int, DropDownButtonWidth, 16)
  QV_NOTIFY_CHANGED(bool, RadioRange, false)
  int ProgressHeight() const { return fProgressHeight; }
  // A negative value is dropped without a word: after 12, a call with -5 leaves 12 in place and
  // Changed does not run. Zero is accepted and is also the starting value.
  void SetProgressHeight(int Value) {
    if (Value < 0) return;
    fProgressHeight = Value;
    Changed();
  }

  // The check colour, the comment and progress border colours and every fixed-cell gradient
  // colour back to their first values.
  void ResetColors();

protected:
  // The inline setters call this after writing their field, so whatever it reads is already the
  // new value. It is not virtual: a derived class can call it but not replace its effect here.
  void Changed();

private:
  IGridSettingsHost* Host() const;
  // The three hand-on methods take no arguments, so the colours have to be in the fields before
  // one is called. They match the three records fixed_, hover_ and down_.
  void HandOnFixed();
  void HandOnHover();
  void HandOnDown();

  // Returned by Grid() as it stands, without a test for null.
  TBaseGrid* grid_;
  // The stored size only; code that draws or measures should ask GetCheckSize, which applies the
  // csZUV rule.
  int fCheckSize = 15;
  // The glyph getters dereference these without a test, so all four must be non-null for as long
  // as the object is in use.
  std::unique_ptr<TBitmap> unCheckedGlyph_, checkedGlyph_, radioOffGlyph_, radioOnGlyph_;
  // The plain fixed-cell gradient starts with no colours at all, unlike the hover and down sets
  // below, which start with a From, a To and a border.
  TColor fFixedGradientTo = clNone;
  TColor fFixedGradientFrom = clNone;
  TColor fFixedGradientMirrorTo = clNone;
  TColor fFixedGradientMirrorFrom = clNone;
  TColor fFixedGradientHoverTo = clWhite;
  TColor fFixedGradientHoverFrom = clGray;
  TColor fFixedGradientHoverMirrorTo = clNone;
  // In the hover and down sets too, the mirror colours start as clNone, so only the first gradient
  // pair has colours at first.
  TColor fFixedGradientHoverMirrorFrom = clNone;
  TColor fFixedGradientHoverBorder = clSilver;
  TColor fFixedGradientDownTo = clSilver;
  TColor fFixedGradientDownFrom = clGray;
  TColor fFixedGradientDownMirrorTo = clNone;
  TColor fFixedGradientDownMirrorFrom = clNone;
  TColor fFixedGradientDownBorder = clGray;
  // These two may stay null, unlike the glyphs above.
  std::unique_ptr<TPersistent> dropDownHeader_, dropDownFooter_;
  int fProgressHeight = 0;
  // What was last handed to the grid (a clNone From, To or Border keeps the old value there).
  TFixedCellColors fixed_, hover_, down_;
};

enum TBackGroundDisplay { bdTile, bdFixed, bdGradientHorz, bdGradientVert };
enum TBackGroundCells { bcNormal, bcFixed, bcAll };

// The background reaches its grid through the stored pointer and has no OnChange, unlike the
// progress and number colour classes below.
class TBackGround : public TPersistent {
public:
  explicit TBackGround(TBaseGrid* AGrid);
  ~TBackGround() override;
  void Assign(const TPersistent* Source) override;
  QV_NOTIFY(int, Top, 0)
  QV_NOTIFY(int, Left, 0)
  QV_NOTIFY(TBackGroundDisplay, Display, bdTile)
  QV_NOTIFY(TBackGroundCells, Cells, bcNormal)
  QV_NOTIFY(TColor, ColorTo, clBtnFace)
  QV_NOTIFY(TColor, Color, clWindow)
  TBitmap& Bitmap() { return *bitmap_; }
  // Takes a reference, so there is no null case: to clear the picture, pass an empty bitmap.
  void SetBitmap(const TBitmap& Value);

protected:
  void Changed();

private:
  TBaseGrid* grid_;
  std::unique_ptr<TBitmap> bitmap_;
};

// Knows no grid: whoever owns the object listens through OnChange, so the same class can serve any
// owner.
class TGridProgressAppearance : public TPersistent {
public:
  void Assign(const TPersistent* Source) override;
  // May be left empty; Changed tests it before the call.
  TNotifyEvent OnChange;
  QV_NOTIFY_CHANGED(TColor, UnCompleteFontColor, clWindowText)
  QV_NOTIFY_CHANGED(TColor, CompleteColor, clRed)
  QV_NOTIFY_CHANGED(TColor, UnCompleteColor, clNone)
  QV_NOTIFY_CHANGED(TColor, CompleteFontColor, clBlue)
  QV_NOTIFY_CHANGED(bool, Stacked, false)
  QV_NOTIFY_CHANGED(bool, ShowPercentage, true)
  QV_NOTIFY_CHANGED(bool, ShowBorder, false)
  QV_NOTIFY_CHANGED(bool, CompletionSmooth, true)
  QV_NOTIFY_CHANGED(bool, ShowGradient, true)
  QV_NOTIFY_CHANGED(int, Level2Perc, 90)
  QV_NOTIFY_CHANGED(int, Level1Perc, 70)
  QV_NOTIFY_CHANGED(int, Steps, 11)
  QV_NOTIFY_CHANGED(TColor, Level3Color, clRed)
  QV_NOTIFY_CHANGED(TColor, Level1Color, clYellow)
  QV_NOTIFY_CHANGED(TColor, Level0Color, clLime)
  QV_NOTIFY_CHANGED(TColor, Level3ColorTo, static_cast<TColor>(0x00CACAFF))
  QV_NOTIFY_CHANGED(TColor, Level2ColorTo, static_cast<TColor>(0x00A8D3FF))
  QV_NOTIFY_CHANGED(TColor, Level0ColorTo, static_cast<TColor>(0x00E1FFE1))
  QV_NOTIFY_CHANGED(TColor, Level1ColorTo, static_cast<TColor>(0x00CAFFFF))
  QV_NOTIFY_CHANGED(TColor, BorderColor, clBlack)
  QV_NOTIFY_CHANGED(TColor, Level2Color, static_cast<TColor>(0x0053A9FF))

protected:
  // The object passes itself as the sender, so one handler can serve several objects and tell them
  // apart.
  void Changed() {
    if (OnChange) OnChange(this);
  }
};

// A text and background colour pair in which clNone stands for a colour that is not set.
class TColorSetting : public TPersistent {
public:
  void Assign(const TPersistent* Source) override;
  TNotifyEvent OnChange;
  QV_NOTIFY_CHANGED(TColor, TextColor, clNone)
  QV_NOTIFY_CHANGED(TColor, BkgColor, clNone)

protected:
  // Virtual, so a derived class can react itself; it must then call this version or OnChange no
  // longer fires.
  virtual void Changed() {
    if (OnChange) OnChange(this);
  }
};

// Two colour pairs, one per sign. Each pair has an OnChange of its own besides the one declared
// here, so there are three separate handlers.
class TAutoColor : public TPersistent {
public:
  TAutoColor();
  void Assign(const TPersistent* Source) override;
  TNotifyEvent OnChange;
  TColorSetting& NegativeNumber() { return negative_; }
  // Copies into the existing member instead of replacing it, so references from NegativeNumber()
  // stay valid.
  void SetNegativeNumber(const TColorSetting& Value) { negative_.Assign(&Value); }
  TColorSetting& PositiveNumber() { return positive_; }
  void SetPositiveNumber(const TColorSetting& Value) { positive_.Assign(&Value); }
  // False while all four colours are clNone.
  bool IsActive() const;
  // The colours for a cell's number: font and brush colour, each only when set.
  void Apply(double Value, TColor& FontColor, TColor& BrushColor) const;

protected:
  virtual void Changed() {
    if (OnChange) OnChange(this);
  }

private:
  // Held by value, so the getters cannot meet a null, and the references they return end with this
  // object.
  TColorSetting negative_, positive_;
};
