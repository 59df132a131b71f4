/*
 * Draws a push button without a window of its own and turns mouse and group messages into state
 * changes, clicks and a drop-down menu. Setters and mouse handlers mostly record state and
 * invalidate; Paint later derives background, glyph and caption from it, leaving the geometry to
 * LayoutGridButton. Two fields run side by side: down_ is the lasting pressed or checked value,
 * state_ the momentary look. Buttons of one group agree through a message sent to the parent's
 * controls, with no shared group object. Shadow and theme work asked for during loading waits for
 * Loaded. The string list at the end is a separate forward reader.
 */
#include "ui/controls/grid_button.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/frame_control.h"
#include "platform/gui/menus.h"
#include "platform/gui/qt/theme_parts.h"

namespace {

// Paint reserves this width for the arrow and MouseDown tests clicks against it, so the drawn part
// and the clickable part stay together.
constexpr int kDropDownWidth = 12;

TRect Inflate(const TRect& R, int D) { return Rect(R.Left - D, R.Top - D, R.Right + D, R.Bottom + D); }

// Approximates a vertical gradient with 16 flat bands. Band i mixes i/16 of To into From, so the
// last band stops at 15/16: from 0 to 160 a channel ends at 150.
void GradientBands(TCanvas& C, const TRect& R, TColor From, TColor To) {
  const std::uint32_t a = ColorToRGB(From), b = ColorToRGB(To);
  const int h = R.Height();
  for (int i = 0; i < 16; ++i) {
    auto channel = [&](std::uint8_t s, std::uint8_t e) {
      return static_cast<std::uint8_t>(s + std::lround(i * (static_cast<int>(e) - static_cast<int>(s)) / 16.0));
    };
    const TColor band = RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
                            channel(GetBValue(a), GetBValue(b)));
    const int top = R.Top + static_cast<int>(std::lround(i * h / 16.0));
    // The extra pixel closes gaps left by rounding the band tops, and the next band paints over
    // any overlap. With a height of 22 a band is 2 pixels high while the tops advance by 1 or 2.
    // The minimum keeps the last band inside R.
    const int bottom = std::min(R.Bottom, top + static_cast<int>(std::lround(h / 16.0)) + 1);
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Brush().SetColor(band);
    C.FillRect(Rect(R.Left, top, R.Right, bottom));
  }
}

}  // namespace

// Works along one main axis, horizontal or vertical, so the four layouts share the same
// arithmetic; the other axis is simply centred. Right-to-left only swaps left and right layouts.
TGridButtonLayout LayoutGridButton(const TRect& R, TSize GlyphSize, TSize TextSize, TButtonLayout Layout, int Margin,
                                   int Spacing, bool RightToLeft) {
  if (RightToLeft) {
    if (Layout == blGlyphLeft) Layout = blGlyphRight;
    else if (Layout == blGlyphRight) Layout = blGlyphLeft;
  }
  const bool horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
  const int extent = horizontal ? R.Width() : R.Height();
  const int cross = horizontal ? R.Height() : R.Width();
  const int g = horizontal ? GlyphSize.cx : GlyphSize.cy;
  const int t = horizontal ? TextSize.cx : TextSize.cy;
  // With only a glyph or only a text there is nothing to separate. This also turns a spacing of -1
  // into 0, so a lone item with margin -1 is centred instead of being placed at a third of the
  // room.
  if (TextSize.cx == 0 || GlyphSize.cx == 0) Spacing = 0;
  if (Margin == -1) {
    if (Spacing == -1) {
      const int free = extent - g - t;
      // Equal room before, between and after: extent 100, glyph 16 and text 40 leave 44, so margin
      // and spacing are both 14, the glyph starts at 14 and the text at 44.
      Margin = Spacing = free / 3;
    } else {
      // Glyph, gap and text are centred as one block. Extent 100, glyph 16, spacing 4 and text 40
      // give (40 + 1) / 2 = 20, so the glyph starts at 20 and the text at 40.
      Margin = (extent - g - Spacing - t + 1) / 2;
    }
  } else if (Spacing == -1) {
    // With a fixed margin, the text is centred in what remains beyond the glyph: margin 10 in the
    // same example leaves 34, hence 17 on either side of the text.
    Spacing = (extent - Margin - g - t) / 2;
  }
  int gpos = 0, tpos = 0;
  if (Layout == blGlyphLeft || Layout == blGlyphTop) {
    gpos = Margin;
    tpos = gpos + g + Spacing;
  } else {
    // Mirrored case: the margin is measured from the far edge and the text lies before the glyph.
    // Extent 100, margin 20, glyph 16, spacing 4 and text 40 put the glyph at 64 and the text at
    // 20.
    gpos = extent - Margin - g;
    tpos = gpos - Spacing - t;
  }
  const int gcross = ((cross - (horizontal ? GlyphSize.cy : GlyphSize.cx)) + 1) / 2;
  const int tcross = ((cross - (horizontal ? TextSize.cy : TextSize.cx)) + 1) / 2;
  TGridButtonLayout out;
  if (horizontal) {
    out.GlyphPos = {R.Left + gpos, R.Top + gcross};
    out.TextBounds = Bounds(R.Left + tpos, R.Top + tcross, TextSize.cx, TextSize.cy);
  } else {
    out.GlyphPos = {R.Left + gcross, R.Top + gpos};
    out.TextBounds = Bounds(R.Left + tcross, R.Top + tpos, TextSize.cx, TextSize.cy);
  }
  return out;
}

// ---- TQvGridButton

TQvGridButton::TQvGridButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  // MouseUp calls Click itself, after the down state has been settled.
  clickOnRelease_ = false;
  SetColor(clBtnFace);
  SetParentColor(false);
  SetBounds(0, 0, 23, 22);
}

// Withdraws the free notification, so the menu does not keep a reference to a destroyed button.
TQvGridButton::~TQvGridButton() { SetDropDownMenu(nullptr); }

// A disabled button or one in the form designer is not hot, even with the mouse over it.
bool TQvGridButton::Hot() const { return mouseIn_ && Enabled() && !HasState(csDesigning); }

void TQvGridButton::SetShowCaption(bool Value) {
  showCaption_ = Value;
  Invalidate();
}

void TQvGridButton::SetGlyph(const TBitmap& Value) {
  glyph_.Assign(Value);
  glyph_.SetTransparent(true);
  if (glyphDisabled_.Empty() && !glyph_.Empty()) {
    // The greyed copy: every pixel takes half its grey level on a light base.
    TBitmap grey(glyph_.Width(), glyph_.Height());
    for (int y = 0; y < glyph_.Height(); ++y)
      for (int x = 0; x < glyph_.Width(); ++x) {
        const std::uint32_t c = ColorToRGB(glyph_.Canvas().Pixel(x, y));
        // Halving the average and adding 96 confines the result to 96 for black up to 223 for
        // white, so the casts to a byte below cannot overflow.
        const int level = ((GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3) / 2 + 96;
        grey.Canvas().SetPixel(x, y, RGB(static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level),
                                         static_cast<std::uint8_t>(level)));
      }
    glyphDisabled_.Assign(grey);
    glyphDisabled_.SetTransparent(true);
  }
  Invalidate();
}

void TQvGridButton::SetGlyphHot(const TBitmap& Value) {
  glyphHot_.Assign(Value);
  glyphHot_.SetTransparent(true);
  Invalidate();
}

void TQvGridButton::SetGlyphDown(const TBitmap& Value) {
  glyphDown_.Assign(Value);
  glyphDown_.SetTransparent(true);
  Invalidate();
}

void TQvGridButton::SetGlyphDisabled(const TBitmap& Value) {
  glyphDisabled_.Assign(Value);
  glyphDisabled_.SetTransparent(true);
  Invalidate();
}

void TQvGridButton::SetLayout(TButtonLayout Value) {
  layout_ = Value;
  Invalidate();
}

void TQvGridButton::SetMargin(int Value) {
  if (Value < -1) return;
  margin_ = Value;
  Invalidate();
}

void TQvGridButton::SetSpacing(int Value) {
  spacing_ = Value;
  Invalidate();
}

void TQvGridButton::SetFlat(bool Value) {
  flat_ = Value;
  Invalidate();
}

void TQvGridButton::SetRounded(bool Value) {
  rounded_ = Value;
  Invalidate();
}

void TQvGridButton::SetShaded(bool Value) {
  shaded_ = Value;
  // During loading the glyph may not have been read yet; Loaded builds the shadow then.
  if (Value && !HasState(csLoading)) BuildShadow();
  Invalidate();
}

void TQvGridButton::SetStyle(TQvGridButtonStyle Value) {
  style_ = Value;
  Invalidate();
}

void TQvGridButton::SetDropDownButton(bool Value) {
  dropDownButton_ = Value;
  Invalidate();
}

// The button does not own the menu. It registers for the menu's destruction and leaves the old
// menu's list before switching, so Notification can clear the pointer in time.
void TQvGridButton::SetDropDownMenu(TPopupMenu* Value) {
  if (Value == dropDownMenu_) return;
  if (dropDownMenu_ != nullptr) dropDownMenu_->RemoveFreeNotification(this);
  dropDownMenu_ = Value;
  if (dropDownMenu_ != nullptr) dropDownMenu_->FreeNotification(this);
}

void TQvGridButton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == dropDownMenu_) dropDownMenu_ = nullptr;
}

void TQvGridButton::SetAutoThemeAdapt(bool Value) {
  autoThemeAdapt_ = Value;
  if (Value && !HasState(csLoading)) ThemeAdapt();
}

void TQvGridButton::SetAutoXPStyle(bool Value) {
  autoXPStyle_ = Value;
  Invalidate();
}

// Setting the value may be refused or changed. A plain button without a group cannot stay down,
// and a grouped one that is down cannot be released here unless AllowAllUp is set; otherwise it
// comes up when another button of its group goes down.
void TQvGridButton::SetDown(bool Value) {
  if (groupIndex_ == 0 && style_ == tasButton) Value = false;
  // A check button ignores the group rules and leaves state_ alone; Paint derives its pressed look
  // from down_.
  if (style_ == tasCheck) {
    down_ = Value;
    Invalidate();
    return;
  }
  if (Value == down_) return;
  if (down_ && !allowAllUp_) return;
  // Must be set before NotifyGroup, because the receivers read the sender's down_ to decide
  // whether to come up.
  down_ = Value;
  if (Value) {
    // After a mouse press state_ is already gbsDown and a repaint has been requested, so only a
    // change made from the up state needs one here.
    if (state_ == gbsUp) Invalidate();
    state_ = gbsExclusive;
    NotifyGroup();
  } else {
    state_ = gbsUp;
    Invalidate();
  }
}

void TQvGridButton::SetGroupIndex(int Value) {
  if (Value == groupIndex_) return;
  groupIndex_ = Value;
  // A button that joins a group while down releases the one that was down there, and the group
  // takes over its AllowAllUp.
  NotifyGroup();
}

void TQvGridButton::SetAllowAllUp(bool Value) {
  if (Value == allowAllUp_) return;
  allowAllUp_ = Value;
  NotifyGroup();
}

// The message goes to all controls of the parent, this one included; the receiver sorts out itself
// and other groups. Group 0 means no group.
void TQvGridButton::NotifyGroup() {
  if (groupIndex_ == 0 || Parent() == nullptr) return;
  TWinControl* parent = Parent();
  for (int i = 0; i < parent->ControlCount(); ++i)
    parent->Controls(i)->Perform(CM_GRIDBUTTONPRESSED, static_cast<WPARAM>(groupIndex_), reinterpret_cast<LPARAM>(this));
}

// Replaces the colours, borders, flat and rounded settings together, so custom values set earlier
// are lost. The fields are written directly to avoid a repaint request for each one.
void TQvGridButton::ApplySchemeColors(const std::string& Scheme) {
  struct Set {
    TColor color, colorTo, hot, hotTo, down, downTo, checked, checkedTo, border;
  };
  const Set classic{clBtnFace,         clNone, RGB(193, 210, 238), clNone, RGB(152, 181, 226),
                    clNone,            RGB(225, 230, 232), clNone, RGB(49, 106, 197)};
  Set set = classic;
  const TColor hot = RGB(255, 244, 204), hotTo = RGB(255, 208, 145), down = RGB(254, 145, 78),
               downTo = RGB(255, 211, 142), checked = RGB(255, 211, 142), checkedTo = RGB(255, 173, 85);
  if (Scheme == "NormalColor")
    set = {RGB(218, 234, 253), RGB(136, 174, 228), hot, hotTo, down, downTo, checked, checkedTo, RGB(0, 0, 0)};
  else if (Scheme == "HomeStead")
    set = {RGB(234, 240, 207), RGB(177, 192, 140), hot, hotTo, down, downTo, checked, checkedTo, RGB(0, 0, 0)};
  else if (Scheme == "Metallic")
    set = {RGB(225, 226, 236), RGB(152, 150, 179), hot, hotTo, down, downTo, checked, checkedTo, RGB(0, 0, 0)};
  SetColor(set.color);
  colorTo_ = set.colorTo;
  colorHot_ = set.hot;
  colorHotTo_ = set.hotTo;
  colorDown_ = set.down;
  colorDownTo_ = set.downTo;
  colorChecked_ = set.checked;
  colorCheckedTo_ = set.checkedTo;
  borderDownColor_ = set.border;
  borderHotColor_ = set.border;
  borderColor_ = clNone;
  rounded_ = false;
  flat_ = true;
  Invalidate();
}

// If theming is off or the theme name cannot be read, no scheme matches and the classic set is
// applied.
void TQvGridButton::ThemeAdapt() {
  std::string scheme;
  if (IsThemeActive()) {
    char16_t file[260] = {}, color[260] = {}, size[260] = {};
    // The scheme names compared against are plain ASCII, so cutting each character to seven bits
    // is enough for the match.
    if (GetCurrentThemeName(file, 260, color, 260, size, 260) == S_OK)
      for (const char16_t* p = color; *p != 0; ++p) scheme += static_cast<char>(*p & 0x7F);
  }
  ApplySchemeColors(scheme);
}

// Catches up on the work SetShaded and SetAutoThemeAdapt put off while the properties were being
// read.
void TQvGridButton::Loaded() {
  TGraphicControl::Loaded();
  if (shaded_) BuildShadow();
  if (autoThemeAdapt_) ThemeAdapt();
}

// Every pixel that differs from the bottom left one becomes mid grey, and the rest keeps the
// transparent colour. Leaving early for an empty glyph also avoids reading a pixel at row -1.
void TQvGridButton::BuildShadow() {
  if (glyph_.Empty()) {
    shadow_.SetSize(0, 0);
    return;
  }
  const int w = glyph_.Width(), h = glyph_.Height();
  const TColor transparent = glyph_.Canvas().Pixel(0, h - 1);
  TBitmap s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      s.Canvas().SetPixel(x, y, glyph_.Canvas().Pixel(x, y) == transparent ? transparent : RGB(128, 128, 128));
  shadow_.Assign(s);
  shadow_.SetTransparent(true);
}

void TQvGridButton::EnabledChanged() {
  // CM_MOUSELEAVE clears this flag only while the button is enabled; without the reset here, a
  // button left while disabled would look hot once enabled again.
  if (!Enabled()) mouseIn_ = false;
  TGraphicControl::EnabledChanged();
  Invalidate();
}

// With To as clNone the area is filled in one colour, and a missing border is drawn in that same
// colour so no edge shows. Otherwise the outline goes over the bands with a clear brush, which
// would else cover them.
void TQvGridButton::FillBackground(TCanvas& C, const TRect& R, TColor From, TColor To, TColor Border) {
  if (To == clNone) {
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Brush().SetColor(From);
    C.Pen().SetColor(Border == clNone ? From : Border);
    C.Rectangle(R);
    return;
  }
  GradientBands(C, R, From, To);
  if (Border != clNone) {
    C.Brush().SetStyle(TBrushStyle::bsClear);
    C.Pen().SetColor(Border);
    C.Rectangle(R);
    C.Brush().SetStyle(TBrushStyle::bsSolid);
  }
}

// Paints background, arrow, glyph and caption in that order, shrinking r on the way so that each
// step works in the room the previous one left.
void TQvGridButton::Paint() {
  if (!Enabled()) {
    state_ = gbsDisabled;
    // Ends a press that was under way when the button was disabled, so the later MouseUp does not
    // click.
    dragging_ = false;
  } else if (state_ == gbsDisabled) {
    state_ = down_ && groupIndex_ != 0 ? gbsExclusive : gbsUp;
  }
  TQvGridButtonState paintState = state_;
  // A checked button looks pressed without its stored state being changed, which the mouse
  // handlers still rely on.
  if (style_ == tasCheck && down_) paintState = gbsDown;
  TCanvas& c = Canvas();
  c.Font().Assign(Font());
  TRect r = Rect(0, 0, Width(), Height());
  const bool hot = Hot();
  const bool designing = HasState(csDesigning);
  if (flat_) {
    // Leaves a pixel around the fill; the rounded outline is drawn one pixel outside r and needs
    // that room.
    if (borderDownColor_ == clNone || rounded_) r = Inflate(r, -1);
    if (!hot) {
      if (style_ == tasCheck && down_) {
        FillBackground(c, r, colorChecked_, colorCheckedTo_, borderDownColor_);
      } else if (colorTo_ == clNone) {
        c.Brush().SetStyle(TBrushStyle::bsSolid);
        c.Brush().SetColor(Color());
        c.FillRect(r);
      } else {
        // A rounded button passes no border here, because FillBackground would draw square
        // corners; RoundRect follows below.
        FillBackground(c, r, Color(), colorTo_, rounded_ ? clNone : (down_ ? borderDownColor_ : borderColor_));
      }
      if (borderColor_ != clNone) {
        c.Brush().SetStyle(TBrushStyle::bsClear);
        c.Pen().SetColor(borderColor_);
        if (rounded_) {
          const TRect o = Inflate(r, 1);
          c.RoundRect(o.Left, o.Top, o.Right, o.Bottom, 8, 8);
        } else {
          c.Rectangle(r);
        }
        c.Brush().SetStyle(TBrushStyle::bsSolid);
      }
    } else {
      TColor from = colorHot_, to = colorHotTo_, border = borderHotColor_;
      // A checked button keeps its checked colours under the mouse. While it is being pressed the
      // test fails, and it takes the down colours because paintState is gbsDown.
      if (style_ == tasCheck && down_ && !dragging_) {
        from = colorChecked_;
        to = colorCheckedTo_;
        border = borderDownColor_;
      } else if (paintState == gbsDown) {
        from = colorDown_;
        to = colorDownTo_;
        border = borderDownColor_;
      }
      FillBackground(c, r, from, to, rounded_ ? clNone : border);
      if (rounded_ && border != clNone) {
        const TRect o = Inflate(r, 1);
        c.Brush().SetStyle(TBrushStyle::bsClear);
        c.Pen().SetColor(border);
        c.RoundRect(o.Left, o.Top, o.Right, o.Bottom, 8, 8);
        c.Brush().SetStyle(TBrushStyle::bsSolid);
      }
      if (dropDownButton_) {
        c.Pen().SetColor(border == clNone ? from : border);
        c.MoveTo(r.Right - kDropDownWidth, r.Top);
        c.LineTo(r.Right - kDropDownWidth, r.Bottom);
      }
    }
    r = Inflate(r, -1);
  } else {
    bool themed = false;
    if (autoXPStyle_ && IsThemeActive())
      if (HTHEME theme = OpenThemeData(Parent() != nullptr ? Parent()->Handle() : 0, u"button")) {
        // Pressed (3) wins over mouse over (2), and that over normal (1).
        const int stateId = (paintState == gbsDown || paintState == gbsExclusive) ? 3 : mouseIn_ ? 2 : 1;
        DrawThemeBackground(theme, &c, BP_PUSHBUTTON, stateId, &r, nullptr);
        CloseThemeData(theme);
        themed = true;
      }
    // Also reached when theming is on but no theme data could be opened, so the button still gets
    // a frame.
    if (!themed)
      DrawFrameControl(c, r, DFC_BUTTON,
                       DFCS_BUTTONPUSH | ((paintState == gbsDown || paintState == gbsExclusive) ? DFCS_PUSHED : 0));
    r = Inflate(r, -2);
  }
  TPoint offset{0, 0};
  const bool pressedLook = paintState == gbsDown || paintState == gbsExclusive;
  if (pressedLook) {
    // A grouped button that is down gets the checked colours over the background painted so far,
    // except when flat and hot, where the hot colours stay visible.
    if (paintState == gbsExclusive && !(hot && flat_)) {
      const TRect f = Inflate(r, 1);
      FillBackground(c, f, colorChecked_, colorCheckedTo_, down_ ? borderDownColor_ : borderColor_);
    }
    // A raised button shifts its content by a pixel when pressed; a hot shaded flat one lifts it
    // up and left instead, away from its shadow.
    if (!flat_ && !designing) offset = {1, 1};
  } else if (hot && shaded_ && flat_ && Enabled() && !designing) {
    offset = {-1, -1};
  }
  if (dropDownButton_) {
    const int m = r.Top + (r.Bottom - r.Top) / 2;
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(Font().Color());
    c.Pen().SetColor(Font().Color());
    // The triangle's tip is 6 pixels from the right edge, the middle of the 12 pixel drop-down
    // part. The part is then cut off r so glyph and caption keep clear of it.
    c.Polygon({{r.Right - 8, m - 1}, {r.Right - 4, m - 1}, {r.Right - 6, m + 1}});
    r.Right -= kDropDownWidth;
  }
  // Glyph and caption.
  const std::string caption = showCaption_ ? Caption() : std::string();
  TSize textSize{0, 0};
  if (!caption.empty()) textSize = c.TextExtent(caption);
  TBitmap* glyph = &glyph_;
  if (!Enabled() && !glyphDisabled_.Empty()) glyph = &glyphDisabled_;
  else if (hot && pressedLook && !glyphDown_.Empty()) glyph = &glyphDown_;
  else if (hot && !pressedLook && !glyphHot_.Empty() && !designing) glyph = &glyphHot_;
  else if (!hot && pressedLook && !glyphDown_.Empty()) glyph = &glyphDown_;
  // The size comes from the normal glyph even when a variant is drawn, so the caption does not
  // jump when the state changes.
  const TSize glyphSize{glyph_.Empty() ? 0 : glyph_.Width(), glyph_.Empty() ? 0 : glyph_.Height()};
  const TGridButtonLayout l = LayoutGridButton(r, glyphSize, textSize, layout_, margin_, spacing_);
  TPoint gpos{l.GlyphPos.X + offset.X, l.GlyphPos.Y + offset.Y};
  if (caption.empty()) gpos = {(r.Width() - glyphSize.cx) / 2, (r.Height() - glyphSize.cy) / 2};
  if (!glyph->Empty()) {
    if (hot && shaded_ && Enabled() && !pressedLook && !shadow_.Empty()) {
      const int d = caption.empty() ? 0 : 2;
      c.Draw(gpos.X + d, gpos.Y + d, shadow_);
    }
    glyph->SetTransparent(true);
    c.Draw(gpos.X, gpos.Y, *glyph);
  }
  if (!caption.empty()) {
    TRect t = l.TextBounds;
    t = Rect(t.Left + offset.X, t.Top + offset.Y, t.Right + offset.X, t.Bottom + offset.Y);
    // Cancels the lift of -1 applied above: on hover only the glyph rises and the caption stays
    // where it was.
    if (hot && shaded_ && flat_ && Enabled() && !pressedLook && !designing)
      t = Rect(t.Left + 1, t.Top + 1, t.Right + 1, t.Bottom + 1);
    c.Brush().SetStyle(TBrushStyle::bsClear);
    // Gives the disabled caption an engraved look: a light copy one pixel down and right, then the
    // darker text over it.
    if (!Enabled()) {
      c.Font().SetColor(clBtnHighlight);
      c.TextOut(t.Left + 1, t.Top + 1, caption);
      c.Font().SetColor(clBtnShadow);
    }
    c.TextOut(t.Left, t.Top, caption);
    c.Brush().SetStyle(TBrushStyle::bsSolid);
  }
}

void TQvGridButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  // A press on the drop-down part leaves dragging_ unset, so the release that follows makes no
  // click.
  if (dropDownButton_ && X > ClientWidth() - kDropDownWidth) {
    state_ = gbsUp;
    Invalidate();
    // The handler may destroy the button. The token is taken beforehand and checked before any
    // member is read again; the menu is read only afterwards, so a menu assigned in the handler is
    // the one shown.
    auto alive = LivenessToken();
    if (OnDropDown) OnDropDown(this);
    if (!*alive) return;
    if (dropDownMenu_ != nullptr) {
      const TPoint p = ClientToScreen({0, Height()});
      dropDownMenu_->Popup(p.X, p.Y);
    }
    return;
  }
  // A grouped button already down stays gbsExclusive. A check button is set to gbsDown from either
  // value and repainted at once.
  if (state_ == gbsUp) {
    state_ = gbsDown;
    Invalidate();
  }
  if (style_ == tasCheck) {
    state_ = gbsDown;
    Repaint();
  }
  dragging_ = true;
}

void TQvGridButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!dragging_) return;
  const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
  // The pressed look follows the mouse in and out of the button during a press, while a button
  // that was already down keeps its look outside too.
  TQvGridButtonState next = inside ? (down_ ? gbsExclusive : gbsDown) : (down_ ? gbsExclusive : gbsUp);
  if (style_ == tasCheck && down_) next = gbsDown;
  if (next != state_) {
    state_ = next;
    Invalidate();
  }
}

// Finishes only a press that MouseDown began. Inside the button it toggles a check or grouped
// button before clicking; outside it restores the look from before the press.
void TQvGridButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!dragging_) return;
  dragging_ = false;
  const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
  if (groupIndex_ == 0) {
    state_ = gbsUp;
    if (style_ == tasCheck && inside) SetDown(!down_);
  } else if (inside) {
    SetDown(!down_);
    // Tests down_ again because SetDown may have refused the release: clicking the down button of
    // a group without AllowAllUp leaves it down.
    if (down_) state_ = gbsExclusive;
  } else if (down_) {
    state_ = gbsExclusive;
  } else {
    state_ = gbsUp;
  }
  Invalidate();
  // Click comes last, so the handler sees the new Down value and no member is touched after it.
  if (inside) Click();
}

void TQvGridButton::Click() { TGraphicControl::Click(); }

void TQvGridButton::DblClick() {
  // Double clicks are passed on only while the button is down.
  if (down_) TGraphicControl::DblClick();
}

void TQvGridButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      if (!mouseIn_ && Enabled()) {
        mouseIn_ = true;
        Invalidate();
      }
      // The event fires for a disabled button too, although that one does not become hot.
      if (OnMouseEnter) OnMouseEnter(this);
      break;
    case CM_MOUSELEAVE:
      if (mouseIn_ && Enabled() && !dragging_) {
        mouseIn_ = false;
        Invalidate();
      }
      if (OnMouseLeave) OnMouseLeave(this);
      break;
    case CM_GRIDBUTTONPRESSED: {
      auto* sender = reinterpret_cast<TQvGridButton*>(Message.LParam);
      // The sender gets its own message as well and must skip it, or it would release itself.
      if (sender == this || static_cast<int>(Message.WParam) != groupIndex_) return;
      // If A is down in group 1 and B goes down, A gets the message with B's down_ set and comes
      // up. A sender that is up, such as one only changing AllowAllUp, releases nobody.
      if (sender->down_ && down_) {
        down_ = false;
        state_ = gbsUp;
        Invalidate();
      }
      // Written directly instead of through SetAllowAllUp, which would send another round of
      // messages.
      allowAllUp_ = sender->allowAllUp_;
      return;
    }
    case CM_DIALOGCHAR:
      // The accelerator works only when the button can be seen and used; otherwise the message
      // goes on to the inherited handling. Result 1 marks the key as taken.
      if (IsAccel(static_cast<char>(Message.WParam), Caption()) && Enabled() && Visible() && Parent() != nullptr &&
          Parent()->Showing()) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED: Invalidate(); break;
    default: break;
  }
  TGraphicControl::WndProc(Message);
}

// ---- TFileStringList

void TFileStringList::Reset() {
  position_ = 0;
  line_.clear();
}

// After two strings a third call returns an empty text and the position stays at 2. A blank string
// in the list reads the same, so loops must test Eof to find the end.
std::string TFileStringList::ReadLine() {
  if (Eof()) {
    line_.clear();
    return line_;
  }
  line_ = Strings(position_);
  ++position_;
  return line_;
}
