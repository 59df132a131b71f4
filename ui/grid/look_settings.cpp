/*
 * Holds the grid's look: control glyphs, the colours of fixed cells, the background, progress
 * colours and number colours. A fixed-cell colour setter stores its value, rebuilds the colour set
 * of its group (normal, hover or pressed) and hands the whole set to the grid through
 * IGridSettingsHost. Glyph and background bitmap setters copy the image and ask the grid to
 * repaint. Drop-down header and footer looks come from two registered factories, which must be in
 * place before a TControlLook is built.
 */
#include "ui/grid/look_settings.h"

#include "ui/grid/base_grid.h"

namespace {
// A static inside a function is built at first use, so a registration made during another unit's
// static initialisation finds it ready.
TAppearanceFactory& HeaderFactory() {
  static TAppearanceFactory f;
  return f;
}
TAppearanceFactory& FooterFactory() {
  static TAppearanceFactory f;
  return f;
}
}  // namespace

// Replaces both factories together. Looks that already exist keep the header and footer they were
// built with, and an empty function means that later looks get none.
void RegisterDropDownAppearances(TAppearanceFactory Header, TAppearanceFactory Footer) {
  HeaderFactory() = std::move(Header);
  FooterFactory() = std::move(Footer);
}

// --- control look

TControlLook::TControlLook(TBaseGrid* AGrid)
    : grid_(AGrid), unCheckedGlyph_(std::make_unique<TBitmap>()),
      checkedGlyph_(std::make_unique<TBitmap>()), radioOffGlyph_(std::make_unique<TBitmap>()),
      radioOnGlyph_(std::make_unique<TBitmap>()) {
  // Without a factory the pointer stays null, and SetDropDownHeader then does nothing; the footer
  // works alike.
  if (HeaderFactory()) dropDownHeader_ = HeaderFactory()(AGrid);
  if (FooterFactory()) dropDownFooter_ = FooterFactory()(AGrid);
}

TControlLook::~TControlLook() = default;

// Null when there is no grid or the grid does not implement the interface; the callers skip the
// hand-over then.
IGridSettingsHost* TControlLook::Host() const { return dynamic_cast<IGridSettingsHost*>(grid_); }

void TControlLook::Changed() {
  if (grid_) grid_->Invalidate();
}

void TControlLook::SetUnCheckedGlyph(const TBitmap& Value) {
  // The image goes into the existing bitmap object, so unCheckedGlyph_ is never replaced or null.
  unCheckedGlyph_->Assign(Value);
  Changed();
}
void TControlLook::SetCheckedGlyph(const TBitmap& Value) {
  checkedGlyph_->Assign(Value);
  Changed();
}
void TControlLook::SetRadioOffGlyph(const TBitmap& Value) {
  radioOffGlyph_->Assign(Value);
  Changed();
}
void TControlLook::SetRadioOnGlyph(const TBitmap& Value) {
  radioOnGlyph_->Assign(Value);
  Changed();
}

void TControlLook::SetDropDownHeader(const TPersistent* Value) {
  // Copies only when both sides exist: a null Value does not remove the header, and a missing
  // header is not created from Value.
  if (dropDownHeader_ && Value) dropDownHeader_->Assign(Value);
}
void TControlLook::SetDropDownFooter(const TPersistent* Value) {
  if (dropDownFooter_ && Value) dropDownFooter_->Assign(Value);
}

namespace {
// System colours become plain RGB values, but clNone passes through unchanged, so that it still
// reads as unset.
TColor AsRgb(TColor c) { return c == clNone ? clNone : static_cast<TColor>(ColorToRGB(c)); }
}  // namespace

// Fixed cells: From and To go to the grid only when set, the mirror colours always.
void TControlLook::HandOnFixed() {
  // An unset colour keeps the last one handed over. After clBlue and then clNone, fixed_.From is
  // still blue.
  if (fFixedGradientFrom != clNone) fixed_.From = AsRgb(fFixedGradientFrom);
  if (fFixedGradientTo != clNone) fixed_.To = AsRgb(fFixedGradientTo);
  // The mirror colours are written even when clNone, so they can be switched off again.
  fixed_.MirrorFrom = AsRgb(fFixedGradientMirrorFrom);
  fixed_.MirrorTo = AsRgb(fFixedGradientMirrorTo);
  if (IGridSettingsHost* h = Host()) h->SetFixedGradientColors(fixed_);
  // The repaint comes after the hand-over, so that drawing finds the new colours.
  if (grid_) grid_->Invalidate();
}

void TControlLook::HandOnHover() {
  // Same rule as for fixed cells, with the border added: clNone leaves the previous value in
  // hover_. The colours are passed as they are, without AsRgb.
  if (fFixedGradientHoverFrom != clNone) hover_.From = fFixedGradientHoverFrom;
  if (fFixedGradientHoverTo != clNone) hover_.To = fFixedGradientHoverTo;
  if (fFixedGradientHoverBorder != clNone) hover_.Border = fFixedGradientHoverBorder;
  hover_.MirrorFrom = fFixedGradientHoverMirrorFrom;
  hover_.MirrorTo = fFixedGradientHoverMirrorTo;
  // No repaint is asked for here, unlike in HandOnFixed.
  if (IGridSettingsHost* h = Host()) h->SetFixedHoverColors(hover_);
}

void TControlLook::HandOnDown() {
  // The pressed state follows the hover state's rule: From, To and Border only when set, the
  // mirror pair always.
  if (fFixedGradientDownFrom != clNone) down_.From = fFixedGradientDownFrom;
  if (fFixedGradientDownTo != clNone) down_.To = fFixedGradientDownTo;
  if (fFixedGradientDownBorder != clNone) down_.Border = fFixedGradientDownBorder;
  down_.MirrorFrom = fFixedGradientDownMirrorFrom;
  down_.MirrorTo = fFixedGradientDownMirrorTo;
  if (IGridSettingsHost* h = Host()) h->SetFixedDownColors(down_);
}

// Generates one setter per colour: store the field, then hand on the whole group. An equal value
// is not filtered out, so it is handed over again.
#define QV_FIXED_SETTER(Name, HandOn)           \
  void TControlLook::Set##Name(TColor Value) {  \
    f##Name = Value;                            \
    HandOn();                                   \
  }
// The second argument must name the group the colour belongs to. SetFixedGradientHoverTo(clWhite)
// stores fFixedGradientHoverTo, and HandOnHover copies it to hover_.To; with another group's
// function the field would change but hover_ would not.
QV_FIXED_SETTER(FixedGradientTo, HandOnFixed)
QV_FIXED_SETTER(FixedGradientFrom, HandOnFixed)
QV_FIXED_SETTER(FixedGradientMirrorTo, HandOnFixed)
QV_FIXED_SETTER(FixedGradientMirrorFrom, HandOnFixed)
QV_FIXED_SETTER(FixedGradientHoverTo, HandOnHover)
QV_FIXED_SETTER(FixedGradientHoverFrom, HandOnHover)
QV_FIXED_SETTER(FixedGradientHoverMirrorTo, HandOnHover)
QV_FIXED_SETTER(FixedGradientHoverMirrorFrom, HandOnHover)
QV_FIXED_SETTER(FixedGradientHoverBorder, HandOnHover)
QV_FIXED_SETTER(FixedGradientDownTo, HandOnDown)
QV_FIXED_SETTER(FixedGradientDownFrom, HandOnDown)
QV_FIXED_SETTER(FixedGradientDownMirrorTo, HandOnDown)
QV_FIXED_SETTER(FixedGradientDownMirrorFrom, HandOnDown)
QV_FIXED_SETTER(FixedGradientDownBorder, HandOnDown)
#undef QV_FIXED_SETTER

void TControlLook::ResetColors() {
  // Writes the fields directly, past the setters, so this method hands nothing to the grid and
  // asks for no repaint.
  fColor = clBlack;
  fCommentColor = clRed;
  fProgressBorderColor = clGray;
  fFixedGradientTo = fFixedGradientFrom = fFixedGradientMirrorTo = fFixedGradientMirrorFrom = clNone;
  fFixedGradientHoverTo = clWhite;
  fFixedGradientHoverFrom = clGray;
  fFixedGradientHoverMirrorTo = fFixedGradientHoverMirrorFrom = clNone;
  fFixedGradientHoverBorder = clSilver;
  fFixedGradientDownTo = clSilver;
  fFixedGradientDownFrom = clGray;
  fFixedGradientDownMirrorTo = fFixedGradientDownMirrorFrom = clNone;
  fFixedGradientDownBorder = clGray;
}

void TControlLook::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TControlLook*>(Source);
  if (!src) return;
  QV_COPY(ButtonPrefix);
  // Written out because the getter is called GetCheckSize.
  fCheckSize = src->GetCheckSize();
  QV_COPY(RadioSize);
  QV_COPY(ControlStyle);
  // The four glyphs are copied straight into the bitmaps rather than through their setters, which
  // would ask for a repaint each time.
  unCheckedGlyph_->Assign(*src->unCheckedGlyph_);
  checkedGlyph_->Assign(*src->checkedGlyph_);
  radioOffGlyph_->Assign(*src->radioOffGlyph_);
  radioOnGlyph_->Assign(*src->radioOnGlyph_);
  QV_COPY(ProgressMarginX);
  QV_COPY(ProgressMarginY);
  QV_COPY(ProgressHeight);
  QV_COPY(ProgressBorderColor);
  QV_COPY(ProgressXP);
  QV_COPY(CommentColor);
  QV_COPY(Color);
  QV_COPY(CheckAlwaysActive);
  QV_COPY(RadioAlwaysActive);
  QV_COPY(FixedGradientTo);
  QV_COPY(FixedGradientFrom);
  QV_COPY(FixedGradientMirrorTo);
  QV_COPY(FixedGradientMirrorFrom);
  QV_COPY(FixedGradientHoverTo);
  QV_COPY(FixedGradientHoverFrom);
  QV_COPY(FixedGradientHoverMirrorTo);
  QV_COPY(FixedGradientHoverMirrorFrom);
  QV_COPY(FixedGradientHoverBorder);
  QV_COPY(FixedGradientDownTo);
  QV_COPY(FixedGradientDownFrom);
  QV_COPY(FixedGradientDownMirrorTo);
  QV_COPY(FixedGradientDownMirrorFrom);
  QV_COPY(FixedGradientDownBorder);
  QV_COPY(DropDownAlwaysVisible);
  QV_COPY(SpinButtonsAlwaysVisible);
  QV_COPY(DropDownCount);
  // Goes through the null-tolerant setters: if either look lacks a footer or header, the target's
  // one stays as it is.
  SetDropDownFooter(src->dropDownFooter_.get());
  SetDropDownHeader(src->dropDownHeader_.get());
  QV_COPY(HintMaxWidth);
  QV_COPY(DropDownButtonWidth);
  QV_COPY(RadioRange);
}

// --- background

TBackGround::TBackGround(TBaseGrid* AGrid) : grid_(AGrid), bitmap_(std::make_unique<TBitmap>()) {}
TBackGround::~TBackGround() = default;

void TBackGround::Changed() {
  // Works without a grid too; the settings then only hold their values.
  if (grid_) grid_->Invalidate();
}

void TBackGround::SetBitmap(const TBitmap& Value) {
  bitmap_->Assign(Value);
  Changed();
}

void TBackGround::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TBackGround*>(Source);
  if (!src) return;
  QV_COPY(Top);
  QV_COPY(Left);
  QV_COPY(Display);
  QV_COPY(Cells);
  QV_COPY(ColorTo);
  QV_COPY(Color);
  // Copied directly rather than through SetBitmap, so this step does not call Changed.
  bitmap_->Assign(*src->bitmap_);
}

// --- progress colours

void TGridProgressAppearance::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGridProgressAppearance*>(Source);
  if (!src) return;
  QV_COPY(UnCompleteFontColor);
  QV_COPY(CompleteColor);
  QV_COPY(UnCompleteColor);
  QV_COPY(CompleteFontColor);
  QV_COPY(Stacked);
  QV_COPY(ShowPercentage);
  QV_COPY(ShowBorder);
  QV_COPY(CompletionSmooth);
  QV_COPY(ShowGradient);
  QV_COPY(Level2Perc);
  QV_COPY(Level1Perc);
  QV_COPY(Steps);
  QV_COPY(Level3Color);
  QV_COPY(Level1Color);
  QV_COPY(Level0Color);
  QV_COPY(Level3ColorTo);
  QV_COPY(Level2ColorTo);
  QV_COPY(Level0ColorTo);
  QV_COPY(Level1ColorTo);
  QV_COPY(BorderColor);
  QV_COPY(Level2Color);
  // Announced once more at the end, when all values are in place, so a listener sees the complete
  // set.
  Changed();
}

// --- automatic number colours

void TColorSetting::Assign(const TPersistent* Source) {
  // Copies the two colours only; the target's OnChange stays, which TAutoColor relies on for its
  // two parts.
  const auto* src = dynamic_cast<const TColorSetting*>(Source);
  if (!src) return;
  QV_COPY(TextColor);
  QV_COPY(BkgColor);
}

TAutoColor::TAutoColor() {
  // Forwards a change of either part as a change of the whole. The handlers capture this, so the
  // object must stay at its address: a copied handler would still call the original.
  negative_.OnChange = [this](TObject*) { Changed(); };
  positive_.OnChange = [this](TObject*) { Changed(); };
}

void TAutoColor::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TAutoColor*>(Source);
  if (!src) return;
  // Assigning part by part keeps the handlers set in the constructor.
  negative_.Assign(&src->negative_);
  positive_.Assign(&src->positive_);
}

bool TAutoColor::IsActive() const {
  // One colour that is set, out of the four, is enough.
  return negative_.TextColor() != clNone || negative_.BkgColor() != clNone ||
         positive_.TextColor() != clNone || positive_.BkgColor() != clNone;
}

void TAutoColor::Apply(double Value, TColor& FontColor, TColor& BrushColor) const {
  if (!IsActive()) return;
  // Zero counts as positive. With a negative text colour of clRed and no negative background, -5
  // sets FontColor to clRed and leaves BrushColor alone, while 0 takes the positive colours.
  const TColorSetting& s = Value < 0 ? negative_ : positive_;
  // Each colour is replaced on its own; clNone leaves the caller's value, so both arguments must
  // hold valid colours beforehand.
  if (s.TextColor() != clNone) FontColor = s.TextColor();
  if (s.BkgColor() != clNone) BrushColor = s.BkgColor();
}
