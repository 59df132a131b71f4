/*
 * Spreads a colour style or a metro palette from a styler over the form or frame that owns it,
 * reaching components through the style interfaces they implement. A change travels from an
 * application styler's setter through its list of form stylers into their setters, and from there
 * down the tree of owned components. The two schemes exclude each other: applying metro colours
 * sets the style to tsCustom, and metro updates are only applied in that state. Values set during
 * loading are mostly just stored, and Loaded applies them afterwards.
 */
#include "ui/style/app_styler.h"

#include <algorithm>

#include "platform/gui/combobox.h"
#include "platform/gui/forms.h"
#include "platform/kernel/application.h"

namespace {

// A frame: a windowed container of its own components that is not a form.
bool IsFrame(TComponent* c) {
  // The test goes by ownership, not by visual parent: a panel that merely holds controls owned by
  // the form has no components of its own and is not entered, as its controls are already in the
  // form's list.
  return dynamic_cast<TWinControl*>(c) != nullptr && dynamic_cast<TCustomForm*>(c) == nullptr &&
         c->ComponentCount() > 0;
}

// Gives the background of the form itself. Styles without a case, tsCustom among them, get the
// system's button face colour.
TColor FormColorOf(DERIRerur s) {
  switch (s) {
    case tsOffice2013White:
    case tsOffice2016White:
    case tsOffice2019White: return clWhite;
    case tsOffice2013LightGray: return clSilver;
    case tsOffice2013Gray:
    case tsOffice2016Gray: return clGray;
    case tsOffice2019Gray: return 0x666666;
    case tsOffice2016Black:
    case tsOffice2019Black: return clBlack;
    default: return clBtnFace;
  }
}

}  // namespace

// --- what both stylers share

TQvStylerBase::TQvStylerBase(TComponent* AOwner, TColor InitialAppColor)
    : TComponent(AOwner), appColor_(InitialAppColor) {
  // The window lives as long as the styler, so its callback can hold this. At design time there is
  // none, and a desktop theme change does not alter the style being edited.
  if (!HasState(csDesigning))
    themeWindow_ = std::make_unique<TThemeNotifierWindow>(WM_THEMECHANGED, [this] { ThemeChanged(); });
}

// Switching on adopts the detected style at once instead of waiting for the next theme change;
// switching off keeps the current style.
void TQvStylerBase::SetAutoThemeAdapt(bool Value) {
  autoThemeAdapt_ = Value;
  ThemeChanged();
}

void TQvStylerBase::SetMetroStyle(TMetroStyle Value) {
  if (Value == metroStyle_) return;
  metroStyle_ = Value;
  UpdateMetro();
}

void TQvStylerBase::SetMetroColor(TColor Value) {
  if (Value == metroColor_) return;
  metroColor_ = Value;
  UpdateMetro();
}

void TQvStylerBase::SetMetroTextColor(TColor Value) {
  if (Value == metroTextColor_) return;
  metroTextColor_ = Value;
  UpdateMetro();
}

void TQvStylerBase::DoChange() {
  if (OnChange) OnChange(this);
}

// SetStyle is virtual, so a form styler restyles its own form here while an application styler
// passes the style on to its form stylers.
void TQvStylerBase::ThemeChanged() {
  if (autoThemeAdapt_) SetStyle(DetectSystemStyle(false));
}

// --- form styler

TQvFormStyler::TQvFormStyler(TComponent* AOwner) : TQvStylerBase(AOwner, clBlack) {}

// Notification clears appStyle_ when the application styler goes first, so a pointer that is still
// set can be used here. Design-time stylers were never registered and have nothing to remove.
TQvFormStyler::~TQvFormStyler() {
  if (!HasState(csDesigning) && appStyle_ != nullptr) appStyle_->RemoveFormStyler(this);
}

void TQvFormStyler::SetStyle(DERIRerur Value) {
  if (Value == style_) return;
  style_ = Value;
  // tsCustom is stored without touching the components, which keep their present look. During
  // loading the owner's components may not all exist yet, so applying waits for Loaded.
  if (style_ != tsCustom && !HasState(csLoading)) ApplyStyle();
}

void TQvFormStyler::SetAppColor(TColor Value) {
  if (Value == appColor_) return;
  appColor_ = Value;
  if (style_ != tsCustom && !HasState(csLoading)) ApplyStyle();
}

void TQvFormStyler::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  if (enabled_) ApplyStyle();
}

// Switching off only clears the flag: tones already applied stay until a style is applied.
void TQvFormStyler::SetMetro(bool Value) {
  if (Value == metro_) return;
  metro_ = Value;
  if (metro_) UpdateMetro();
}

void TQvFormStyler::SetAppStyle(TQvAppStyler* Value) {
  if (appStyle_ != nullptr && appStyle_ != Value) {
    appStyle_->RemoveFormStyler(this);
    RemoveFreeNotification(appStyle_);
  }
  appStyle_ = Value;
  if (Value == nullptr) return;
  FreeNotification(Value);
  // The style is taken over before registering. While loading, the application styler may not have
  // read its own properties yet, so Loaded fetches them later.
  if (!HasState(csLoading)) SetStyle(Value->Style());
  if (!HasState(csDesigning)) Value->AddFormStyler(this);
}

// The order matters: SetComboBox fills the items from this list and ComboChange maps the item
// index back through it, so index 7 is "Windows XP" and gives tsWindowsXP.
std::vector<std::pair<std::string, DERIRerur>> TQvFormStyler::GetStyleList() {
  return {{"Office 2003 Blue", tsOffice2003Blue},     {"Office 2003 Silver", tsOffice2003Silver},
          {"Office 2003 Olive", tsOffice2003Olive},   {"Office 2003 Classic", tsOffice2003Classic},
          {"Office 2007 Blue", tsOffice2007Luna},     {"Office 2007 Silver", tsOffice2007Silver},
          {"Office 2007 Black", tsOffice2007Obsidian}, {"Windows XP", tsWindowsXP},
          {"Windows Vista", tsWindowsVista},          {"Windows 7", tsWindows7},
          {"Windows 8", tsWindows8},                  {"Windows 10", tsWindows10},
          {"Terminal", tsTerminal},                   {"Office 2010 Blue", tsOffice2010Blue},
          {"Office 2010 Silver", tsOffice2010Silver}, {"Office 2010 Black", tsOffice2010Black},
          {"Office 2013 White", tsOffice2013White},   {"Office 2013 Light gray", tsOffice2013LightGray},
          {"Office 2013 Gray", tsOffice2013Gray},     {"Office 2016 White", tsOffice2016White},
          {"Office 2016 Gray", tsOffice2016Gray},     {"Office 2016 Black", tsOffice2016Black},
          {"Office 2019 White", tsOffice2019White},   {"Office 2019 Gray", tsOffice2019Gray},
          {"Office 2019 Black", tsOffice2019Black},   {"Custom", tsCustom}};
}

void TQvFormStyler::SetComboBox(TComboBox* Value) {
  if (comboBox_ != nullptr && comboBox_ != Value) RemoveFreeNotification(comboBox_);
  comboBox_ = Value;
  if (Value == nullptr) return;
  FreeNotification(Value);
  const auto list = GetStyleList();
  Value->Items().Clear();
  // Stays -1, no selection, when the current style is not in the list.
  int current = -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Value->Items().Add(list[i].first);
    if (list[i].second == style_) current = int(i);
  }
  Value->OnChange = [this](TObject*) { ComboChange(); };
  Value->SetStyle(csDropDownList);
  Value->SetItemIndex(current);
}

void TQvFormStyler::ComboChange() {
  if (comboBox_ == nullptr) return;
  const int i = comboBox_->ItemIndex();
  const auto list = GetStyleList();
  if (i >= 0 && i < int(list.size())) SetStyle(list[std::size_t(i)].second);
}

// The style is set last, so the source's style wins over one that SetAutoThemeAdapt has just
// detected.
void TQvFormStyler::Assign(const TObject* Source) {
  const auto* s = dynamic_cast<const TQvFormStyler*>(Source);
  if (s == nullptr) return;
  SetAutoThemeAdapt(s->autoThemeAdapt_);
  SetStyle(s->style_);
}

void TQvFormStyler::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  if (AComponent == appStyle_) appStyle_ = nullptr;
  if (AComponent == comboBox_) comboBox_ = nullptr;
}

void TQvFormStyler::Loaded() {
  TComponent::Loaded();
  if (HasState(csDesigning)) return;
  if (appStyle_ != nullptr) {
    SetStyle(appStyle_->Style());
    metroColors_ = appStyle_->MetroColors();
    SetMetro(appStyle_->Metro());
    SetMetroStyle(appStyle_->MetroStyle());
    SetMetroTextColor(appStyle_->MetroTextColor());
    SetMetroColor(appStyle_->MetroColor());
  } else {
    // SetStyle ignores an equal value, and the loaded style was only stored. Going through
    // tsCustom, which applies nothing, makes the second call see a change and apply it.
    const DERIRerur loaded = style_;
    SetStyle(tsCustom);
    SetStyle(loaded);
  }
  // Metro wins over a loaded style: with tsWindows10 and metro_ set, the style ends as tsCustom.
  // ThemeChanged comes after it, so a detected desktop style can still replace both.
  if (metro_) ApplyMetro(metroColors_);
  ThemeChanged();
}

void TQvFormStyler::StyleOne(TComponent* C, DERIRerur S) {
  // The interface with the application colour is tried first, so a component that has both is
  // styled once, with the colour. A component with neither raises no events. OnApplyStyle can veto
  // by clearing allow, and then OnAppliedStyle is not raised.
  if (auto* withColor = dynamic_cast<IComponentStyleAppColor*>(C)) {
    bool allow = true;
    if (OnApplyStyle) OnApplyStyle(this, C, allow);
    if (!allow) return;
    withColor->ApplyStyleWithAppColor(S, appColor_);
    if (OnAppliedStyle) OnAppliedStyle(this, C);
  } else if (auto* styled = dynamic_cast<IComponentStyle*>(C)) {
    bool allow = true;
    if (OnApplyStyle) OnApplyStyle(this, C, allow);
    if (!allow) return;
    styled->ApplyStyle(S);
    if (OnAppliedStyle) OnAppliedStyle(this, C);
  }
}

void TQvFormStyler::ApplyStyleToForm(TComponent* Form, DERIRerur S) {
  // The plain background comes first, so a form that implements a style interface can still
  // override it in StyleOne.
  if (auto* control = dynamic_cast<TControl*>(Form)) control->SetColor(FormColorOf(S));
  StyleOne(Form, S);
  // Looping over a copy keeps the iteration valid when styling or an event handler adds components
  // to the form; those added are not visited in this pass.
  for (TComponent* c : std::vector<TComponent*>(Form->ComponentList())) {
    if (IsFrame(c)) ApplyStyleToComponents(c, S);
    StyleOne(c, S);
  }
}

void TQvFormStyler::ApplyStyleToComponents(TComponent* Container, DERIRerur S) {
  for (TComponent* c : std::vector<TComponent*>(Container->ComponentList())) {
    StyleOne(c, S);
    if (IsFrame(c)) ApplyStyleToComponents(c, S);
  }
}

void TQvFormStyler::ApplyStyle() {
  if (!enabled_) return;
  TComponent* owner = Owner();
  if (dynamic_cast<TCustomForm*>(owner) != nullptr)
    ApplyStyleToForm(owner, style_);
  else if (owner != nullptr && IsFrame(owner))
    ApplyStyleToComponents(owner, style_);
  // Raised even when the owner is neither a form nor a frame and nothing was styled.
  DoChange();
}

void TQvFormStyler::MetroOne(TComponent* C, const TMetroColors& Colors) {
  auto* metro = dynamic_cast<IMetroStyle*>(C);
  if (metro == nullptr) return;
  bool allow = true;
  if (OnApplyColorTones) OnApplyColorTones(this, C, allow);
  if (!allow) return;
  metro->ApplyMetroColors(Colors);
  if (OnAppliedColorTones) OnAppliedColorTones(this, C);
}

void TQvFormStyler::ApplyMetroToComponents(TComponent* Container, const TMetroColors& Colors) {
  for (TComponent* c : std::vector<TComponent*>(Container->ComponentList())) {
    MetroOne(c, Colors);
    if (IsFrame(c)) ApplyMetroToComponents(c, Colors);
  }
}

void TQvFormStyler::ApplyMetro(const TMetroColors& Colors) {
  metro_ = true;
  // Written directly, since SetStyle is not needed to store it. tsCustom lets UpdateMetro reapply
  // later palettes, and makes a return to the earlier style count as a change: after tsWindows10
  // and then metro, SetStyle(tsWindows10) applies again.
  style_ = tsCustom;
  TComponent* owner = Owner();
  if (dynamic_cast<TCustomForm*>(owner) != nullptr) {
    MetroOne(owner, Colors);
    for (TComponent* c : std::vector<TComponent*>(owner->ComponentList())) {
      if (IsFrame(c)) ApplyMetroToComponents(c, Colors);
      MetroOne(c, Colors);
    }
  } else if (owner != nullptr && IsFrame(owner)) {
    ApplyMetroToComponents(owner, Colors);
  }
}

void TQvFormStyler::UpdateMetro() {
  if (!enabled_) return;
  // The palette is rebuilt even while metro is off, so that it is current once metro is applied.
  metroColors_ = MakeMetroColors(metroStyle_ == msLight, metroColor_);
  if (style_ == tsCustom && metro_) ApplyMetro(metroColors_);
}

// --- application styler

TQvAppStyler::TQvAppStyler(TComponent* AOwner) : TQvStylerBase(AOwner, clNone) {}

TQvAppStyler::~TQvAppStyler() {
  // SetAppStyle(nullptr) calls back into RemoveFormStyler, which erases from formStylers_, so the
  // loop needs a copy. It also clears each form styler's pointer to this object.
  for (TQvFormStyler* f : std::vector<TQvFormStyler*>(formStylers_)) f->SetAppStyle(nullptr);
  formStylers_.clear();
}

void TQvAppStyler::SetStyle(DERIRerur Value) {
  if (Value == style_) return;
  style_ = Value;
  if (!Quiet()) ApplyToFormStylers();
}

// Unlike the form styler's setter this has no test for an equal value, so setting the same colour
// again still passes style and colour on; form stylers that already have both ignore it.
void TQvAppStyler::SetAppColor(TColor Value) {
  appColor_ = Value;
  if (Quiet()) return;
  for (TQvFormStyler* f : std::vector<TQvFormStyler*>(formStylers_)) {
    f->SetStyle(style_);
    f->SetAppColor(appColor_);
  }
  DoChange();
}

void TQvAppStyler::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  if (enabled_) ApplyToFormStylers();
}

void TQvAppStyler::SetMetro(bool Value) {
  if (Value == metro_) return;
  metro_ = Value;
  UpdateMetro();
}

// The list does not own its entries. Skipping duplicates lets SetAppStyle be called again with the
// same application styler without a double entry.
void TQvAppStyler::AddFormStyler(TQvFormStyler* Styler) {
  if (Styler != nullptr && std::find(formStylers_.begin(), formStylers_.end(), Styler) == formStylers_.end())
    formStylers_.push_back(Styler);
}

void TQvAppStyler::RemoveFormStyler(TQvFormStyler* Styler) {
  formStylers_.erase(std::remove(formStylers_.begin(), formStylers_.end(), Styler), formStylers_.end());
}

void TQvAppStyler::Assign(const TObject* Source) {
  const auto* s = dynamic_cast<const TQvAppStyler*>(Source);
  if (s == nullptr) return;
  // Here the style goes first, so with adaptation on the detected desktop style replaces the
  // copied one.
  SetStyle(s->style_);
  SetAutoThemeAdapt(s->autoThemeAdapt_);
}

void TQvAppStyler::Loaded() {
  TComponent::Loaded();
  if (autoThemeAdapt_) ThemeChanged();
}

void TQvAppStyler::ApplyToFormStylers() {
  if (!enabled_) return;
  for (TQvFormStyler* f : std::vector<TQvFormStyler*>(formStylers_)) {
    // Metro values and colour go before the style, so that SetStyle already applies the new colour
    // and a style other than tsCustom has the last word over metro tones. The closing SetAppColor
    // returns at once when the colour is unchanged.
    f->SetMetro(metro_);
    f->SetMetroStyle(metroStyle_);
    f->SetMetroColor(metroColor_);
    f->SetMetroTextColor(metroTextColor_);
    f->SetAppColor(appColor_);
    f->SetStyle(style_);
    f->SetAppColor(appColor_);
  }
  DoChange();
}

void TQvAppStyler::UpdateMetro() {
  metroColors_ = MakeMetroColors(metroStyle_ == msLight, metroColor_);
  // With another style active the new palette is only kept, so metro changes do not disturb it.
  if (style_ != tsCustom || !metro_) return;
  if (!Quiet())
    for (TQvFormStyler* f : std::vector<TQvFormStyler*>(formStylers_)) f->ApplyMetro(metroColors_);
  DoChange();
}

// --- queries

DERIRerur FindFormStylerStyle(TComponent* Component, DERIRerur Default) {
  if (Component == nullptr) return Default;
  TComponent* form = dynamic_cast<TCustomForm*>(Component);
  if (form == nullptr) {
    auto* control = dynamic_cast<TControl*>(Component);
    if (control == nullptr) return Default;
    form = control->GetParentForm();
    if (form == nullptr) return Default;
  }
  // Only components owned directly by the form are searched, in list order; a styler inside a
  // frame is not found. Disabled and tsCustom stylers are passed over, so a later one can still
  // answer.
  for (TComponent* c : form->ComponentList()) {
    auto* styler = dynamic_cast<TQvFormStyler*>(c);
    if (styler != nullptr && styler->Enabled() && styler->Style() != tsCustom) return styler->Style();
  }
  return Default;
}
