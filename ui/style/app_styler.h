// Form and application stylers: a form styler gives its form (or frame) and every component on
// it a colour style through the style interfaces; an application styler drives the form stylers
// registered with it. Both can follow the detected desktop style and apply a metro colour scheme.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/component.h"
#include "ui/style/style_if.h"
#include "ui/style/theme.h"

class TComboBox;
class TQvAppStyler;

using TApplyStyleEvent = std::function<void(TObject* Sender, TComponent* AComponent, bool& Allow)>;
using TAppliedStyleEvent = std::function<void(TObject* Sender, TComponent* AComponent)>;

// What both stylers share: the chosen style and application colour, following the desktop
// style, and the metro colour scheme.
class TQvStylerBase : public TComponent {
public:
  DERIRerur Style() const { return style_; }
  virtual void SetStyle(DERIRerur Value) = 0;
  TColor AppColor() const { return appColor_; }
  bool AutoThemeAdapt() const { return autoThemeAdapt_; }
  void SetAutoThemeAdapt(bool Value);
  bool Enabled() const { return enabled_; }
  bool Metro() const { return metro_; }
  TMetroStyle MetroStyle() const { return metroStyle_; }
  void SetMetroStyle(TMetroStyle Value);
  TColor MetroColor() const { return metroColor_; }
  void SetMetroColor(TColor Value);
  TColor MetroTextColor() const { return metroTextColor_; }
  void SetMetroTextColor(TColor Value);
  std::string Version() const { return "2.4.0.1"; }
  const TMetroColors& MetroColors() const { return metroColors_; }
  // Follows the desktop style while AutoThemeAdapt is set.
  void ThemeChanged();

  TNotifyEvent OnChange;

protected:
  TQvStylerBase(TComponent* AOwner, TColor InitialAppColor);
  virtual void UpdateMetro() = 0;
  virtual void DoChange();

  DERIRerur style_ = tsCustom;
  TColor appColor_;
  bool autoThemeAdapt_ = false;
  bool enabled_ = true;
  bool metro_ = false;
  TMetroStyle metroStyle_ = msLight;
  TColor metroColor_ = clHighlight;
  TColor metroTextColor_ = clBlack;
  TMetroColors metroColors_ = InitMetroColors();

private:
  std::unique_ptr<TThemeNotifierWindow> themeWindow_;
};

class TQvFormStyler : public TQvStylerBase {
public:
  explicit TQvFormStyler(TComponent* AOwner);
  ~TQvFormStyler() override;

  void SetStyle(DERIRerur Value) override;
  void SetAppColor(TColor Value);
  TQvAppStyler* AppStyle() const { return appStyle_; }
  void SetAppStyle(TQvAppStyler* Value);
  void SetEnabled(bool Value);
  void SetMetro(bool Value);
  TComboBox* ComboBox() const { return comboBox_; }
  // Fills the combo box with the style names and lets it choose the style.
  void SetComboBox(TComboBox* Value);
  void SetMetroColors(const TMetroColors& Value) { metroColors_ = Value; }

  // The styles a user can choose, with their display names ("Office 2003 Blue" ... "Custom").
  static std::vector<std::pair<std::string, DERIRerur>> GetStyleList();
  void Assign(const TObject* Source);
  void Loaded() override;
  void ApplyStyle();
  void ApplyMetro(const TMetroColors& Colors);

  TApplyStyleEvent OnApplyStyle;
  TAppliedStyleEvent OnAppliedStyle;
  TApplyStyleEvent OnApplyColorTones;
  TAppliedStyleEvent OnAppliedColorTones;

protected:
  void UpdateMetro() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void ApplyStyleToForm(TComponent* Form, DERIRerur S);
  void ApplyStyleToComponents(TComponent* Container, DERIRerur S);
  void StyleOne(TComponent* C, DERIRerur S);
  void MetroOne(TComponent* C, const TMetroColors& Colors);
  void ApplyMetroToComponents(TComponent* Container, const TMetroColors& Colors);
  void ComboChange();

  TQvAppStyler* appStyle_ = nullptr;
  TComboBox* comboBox_ = nullptr;
};

class TQvAppStyler : public TQvStylerBase {
public:
  explicit TQvAppStyler(TComponent* AOwner);
  ~TQvAppStyler() override;

  void SetStyle(DERIRerur Value) override;
  void SetAppColor(TColor Value);
  void SetEnabled(bool Value);
  void SetMetro(bool Value);

  void AddFormStyler(TQvFormStyler* Styler);
  void RemoveFormStyler(TQvFormStyler* Styler);
  int FormStylerCount() const { return int(formStylers_.size()); }
  void Assign(const TObject* Source);
  void Loaded() override;

protected:
  void UpdateMetro() override;

private:
  void ApplyToFormStylers();
  bool Quiet() const { return HasState(csLoading) || HasState(csDesigning); }

  std::vector<TQvFormStyler*> formStylers_;
};

// The style of the first enabled form styler (with a style other than tsCustom) on the
// component's form, or the component's parent form; the default otherwise.
DERIRerur FindFormStylerStyle(TComponent* Component, DERIRerur Default);
