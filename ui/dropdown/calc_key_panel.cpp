/*
 * Holds the key collection of the calculator, places it on the panel, paints it and turns mouse
 * actions into key clicks. BuildKeys fills the collection, LayoutKeys then finds keys by caption
 * and gives them rectangles, and both hit testing and painting read those rectangles, so the keys
 * must be built before they are laid out. The mouse handlers turn a point into a collection index,
 * kept in hotKey_ and pressedKey_ with -1 for none. DrawKey picks its colours from these two
 * fields, and a completed press leaves through KeyClick to OnKeyClick.
 */
#include "ui/dropdown/calc_key_panel.h"

#include <algorithm>
#include <array>

#include "platform/graphics/canvas.h"
#include "platform/graphics/image_list.h"
#include "platform/gui/mouse_tracking.h"
#include "ui/gdiplus/qv_gdip.h"

// --- TButtonAppearance

TButtonAppearance::TButtonAppearance() {
  font_.SetSize(10);
  font_.SetStyle(fsBold);
}

// An equal value raises no event. The field is stored before OnChange runs, so a handler already
// reads the new colour.
void TButtonAppearance::Set(TColor& Field, TColor Value) {
  if (Field == Value) return;
  Field = Value;
  if (OnChange) OnChange(this);
}

void TButtonAppearance::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TButtonAppearance*>(Source);
  if (s == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  // The fields are written directly instead of through Set, so a listener hears one change for the
  // whole look, not one for each colour.
  borderColor_ = s->borderColor_;
  borderColorHot_ = s->borderColorHot_;
  borderColorDown_ = s->borderColorDown_;
  color_ = s->color_;
  colorTo_ = s->colorTo_;
  colorHot_ = s->colorHot_;
  colorHotTo_ = s->colorHotTo_;
  colorDown_ = s->colorDown_;
  colorDownTo_ = s->colorDownTo_;
  glowColorHot_ = s->glowColorHot_;
  glowColorDown_ = s->glowColorDown_;
  shineColor_ = s->shineColor_;
  textColor_ = s->textColor_;
  specialTextColor_ = s->specialTextColor_;
  font_.Assign(s->font_);
  if (OnChange) OnChange(this);
}

// --- keys

TCalcButtonItem::TCalcButtonItem(TCollection* ACollection)
    : TCollectionItem(ACollection), image_(std::make_unique<TPicture>()) {}

void TCalcButtonItem::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TCalcButtonItem*>(Source);
  if (s == nullptr) {
    TCollectionItem::Assign(Source);
    return;
  }
  Caption = s->Caption;
  CaptionColor = s->CaptionColor;
  Tag = s->Tag;
  ImageIndex = s->ImageIndex;
  // The item keeps its own TPicture object and takes over the content. The key's rectangle is not
  // copied; LayoutKeys sets it.
  image_->Assign(*s->image_);
  KeyUsable = s->KeyUsable;
  KeyName = s->KeyName;
}

TCalcButtonItems::TCalcButtonItems(TCustomButtonPanel* AOwner)
    : TCollection([](TCollection* C) { return new TCalcButtonItem(C); }), owner_(AOwner) {}

// --- panel

TCustomButtonPanel::TCustomButtonPanel(TComponent* AOwner)
    : TCustomControl(AOwner),
      keys_(std::make_unique<TCalcButtonItems>(this)),
      keyAppearance_(std::make_unique<TButtonAppearance>()) {
  SetDoubleBuffered(true);
  TrackMouseMoves(this);
  // A hosted panel does not repaint here: its drop-down copies a whole look into it before each
  // opening.
  keyAppearance_->OnChange = [this](TObject*) {
    if (OwnerDropDown == nullptr) Invalidate();
  };
}

// The handler captures this, and the appearance is a member that outlives the destructor body, so
// the link is cut first.
TCustomButtonPanel::~TCustomButtonPanel() { keyAppearance_->OnChange = nullptr; }

void TCustomButtonPanel::SetImages(TCustomImageList* Value) {
  if (images_ == Value) return;
  // The panel only refers to the list and does not own it. The notification moves from the old
  // list to the new one, so that Notification hears when the current list goes away.
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = Value;
  if (images_ != nullptr) images_->FreeNotification(this);
  LayoutKeys();
  Invalidate();
}

void TCustomButtonPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // Without this, DrawKey would go on using a list that is being destroyed.
  if (Operation == TOperation::opRemove && AComponent == images_) images_ = nullptr;
}

void TCustomButtonPanel::Loaded() {
  TCustomControl::Loaded();
  // A hosted panel skips this because the drop-down calls BuildKeys when it creates its form and
  // LayoutKeys before each opening.
  if (OwnerDropDown == nullptr) {
    BuildKeys();
    LayoutKeys();
  }
}

void TCustomButtonPanel::ClearKeys() {
  keys_->Clear();
  // Both indexes point into the collection just emptied, so they have to be reset together with
  // it.
  hotKey_ = pressedKey_ = -1;
}

void TCustomButtonPanel::RebuildKeys() {
  // Clearing comes first because BuildKeys returns at once when keys exist. The new keys have
  // empty rectangles, and so cannot be hit, until LayoutKeys runs.
  ClearKeys();
  BuildKeys();
}

namespace {
struct KeyDef {
  // The caption is also what LayoutKeys searches for, so it must be unique and spelled as in
  // kColumns; a renamed key would no longer be placed.
  const char* caption;
  const char* name;
  // For the digit keys the tag is the digit itself; the drop-down treats 10 and above as actions.
  int tag;
  bool accent;
};
// The calculator's keys in collection order.
constexpr std::array<KeyDef, 28> kCalculatorKeys{{
    {"", "BTN_ON", 30, false},        {"Back", "BTN_BACK", 31, true}, {"CE", "BTN_CE", 32, true},
    {"C", "BTN_C", 16, true},         {"MC", "BTN_MC", 33, true},     {"MR", "BTN_MR", 34, true},
    {"MS", "BTN_MS", 35, true},       {"M+", "BTN_M+", 36, true},     {"0", "BTN_0", 0, false},
    {"1", "BTN_1", 1, false},         {"4", "BTN_4", 4, false},       {"7", "BTN_7", 7, false},
    {"8", "BTN_8", 8, false},         {"5", "BTN_5", 5, false},       {"2", "BTN_2", 2, false},
    {"+/-", "BTN_+/-", 14, false},    {".", "BTN_.", 15, false},      {"3", "BTN_3", 3, false},
    {"6", "BTN_6", 6, false},         {"9", "BTN_9", 9, false},       {"/", "BTN_/", 13, true},
    {"*", "BTN_*", 12, true},         {"-", "BTN_-", 11, true},       {"+", "BTN_+", 10, true},
    {"=", "BTN_=", 17, true},         {"1/x", "BTN_1/x", 38, false},  {"%", "BTN_%", 18, false},
    {"sqrt", "BTN_sqrt", 37, true},
}};

// Rows 1 to 4, top to bottom, of the six columns (captions).
constexpr std::array<std::array<const char*, 4>, 6> kColumns{{
    {"MC", "MR", "MS", "M+"},
    {"7", "4", "1", "0"},
    {"8", "5", "2", "+/-"},
    {"9", "6", "3", "."},
    {"/", "*", "-", "+"},
    {"sqrt", "%", "1/x", "="},
}};
}  // namespace

void TCustomButtonPanel::BuildKeys() {
  if (keys_->Count() > 0 || PanelKind != 0) return;
  keys_->BeginUpdate();
  for (const KeyDef& d : kCalculatorKeys) {
    TCalcButtonItem* k = keys_->Add();
    k->Caption = d.caption;
    k->KeyName = d.name;
    k->Tag = d.tag;
    k->KeyAccent = d.accent;
    if (d.accent) k->CaptionColor = 128;
  }
  keys_->EndUpdate();
}

void TCustomButtonPanel::GetKeyArea(TRect& R) {
  R = Rect(0, 0, ClientWidth(), ClientHeight());
  R.Left += PanelMarginX;
  R.Right -= PanelMarginX;
  R.Top += PanelMarginY;
  R.Bottom -= PanelMarginY;
}

// Three column groups and the top row are set apart by G, while keys inside a group overlap by one
// pixel to share a border line. For a 230 by 150 client area with margins of 8, the area is 8,8 to
// 222,142, so W = 206 / 6 = 34 and H = 130 / 5 = 26. The columns start at 8, 46, 79, 112, 150 and
// 183, and the lower rows at 38, 63, 88 and 113.
void TCustomButtonPanel::LayoutKeys() {
  if (keys_->Count() == 0 || PanelKind != 0) return;
  TRect a;
  GetKeyArea(a);
  constexpr int G = 4;
  const int W = (a.Right - a.Left - 2 * G) / 6;
  const int H = (a.Bottom - a.Top - G) / 5;
  const int y1 = a.Top + H + G;
  const int x0 = a.Left, x1 = x0 + W + G, x4 = x1 + 2 * (W - 1) + W + G;
  const std::array<int, 6> xs{x0, x1, x1 + W - 1, x1 + 2 * (W - 1), x4, x4 + W - 1};
  // Sets the first key with this caption; a caption that no key has is passed over.
  auto place = [&](const std::string& caption, int x, int y, int w) {
    for (int i = 0; i < keys_->Count(); ++i) {
      TCalcButtonItem* k = keys_->Items(i);
      if (k->Caption != caption) continue;
      k->KeyLeft = x;
      k->KeyTop = y;
      k->KeyWidth = w;
      k->KeyHeight = H;
      return;
    }
  };
  for (int c = 0; c < 6; ++c)
    for (int r = 0; r < 4; ++r) place(kColumns[c][r], xs[c], y1 + r * (H - 1), W);
  // Row 0: ON, then Back, CE and C sharing the rest of the width.
  place("", x0, a.Top, W);
  // E is the right edge of the last column. C takes what the division leaves over: with E = 217
  // and O = 46, W3 = 163 / 3 = 54, and C runs from 162 to 217, 55 wide.
  const int E = xs[5] + W, O = x0 + W + G;
  const int W3 = (E - O - 2 * G) / 3;
  place("Back", O, a.Top, W3);
  place("CE", O + W3 + G, a.Top, W3);
  place("C", O + 2 * (W3 + G), a.Top, E - (O + 2 * (W3 + G)));
}

void TCustomButtonPanel::Resize() {
  TCustomControl::Resize();
  LayoutKeys();
}

int TCustomButtonPanel::KeyAtPoint(int X, int Y) const {
  for (int i = 0; i < keys_->Count(); ++i) {
    const TRect r = keys_->Items(i)->GetKeyRect();
    // Right and bottom edges are exclusive. On the pixel column or row that two neighbours share,
    // the lower index wins: "7" (index 11) before "8" (index 12).
    if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) return i;
  }
  return -1;
}

// An unusable key counts as no key, so it becomes neither hot nor pressed.
int TCustomButtonPanel::UsableKeyAt(int X, int Y) const {
  const int i = KeyAtPoint(X, Y);
  return (i >= 0 && keys_->Items(i)->KeyUsable) ? i : -1;
}

void TCustomButtonPanel::InvalidateKey(int Index) {
  // MarkKey passes -1 for "no key", which ends here.
  if (Index < 0 || Index >= keys_->Count()) return;
  (void)keys_->Items(Index)->GetKeyRect();
  // The halo reaches 8 pixels around the key; the panel repaints as a whole.
  Invalidate();
}

// Field is hotKey_ or pressedKey_. The early return keeps mouse moves within one key from
// repainting the panel. The new index is stored before the invalidation, so an overridden
// InvalidateKey sees the new state.
void TCustomButtonPanel::MarkKey(int& Field, int Index) {
  if (Field == Index) return;
  const int old = Field;
  Field = Index;
  InvalidateKey(old);
  InvalidateKey(Index);
}

void TCustomButtonPanel::SetHotKey(int Index) { MarkKey(hotKey_, Index); }
void TCustomButtonPanel::SetPressedKey(int Index) { MarkKey(pressedKey_, Index); }

void TCustomButtonPanel::KeyClick(int Index) {
  if (OnKeyClick) OnKeyClick(this, Index);
}

void TCustomButtonPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  SetPressedKey(UsableKeyAt(X, Y));
}

void TCustomButtonPanel::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  SetHotKey(UsableKeyAt(X, Y));
}

void TCustomButtonPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (pressedKey_ < 0) return;
  // The index is saved and the press ended before KeyClick, so a handler may clear the keys or
  // close the pop-up without a stale pressed key remaining.
  const int pressed = pressedKey_;
  const bool counts = UsableKeyAt(X, Y) == pressed;
  SetPressedKey(-1);
  if (counts) KeyClick(pressed);
}

void TCustomButtonPanel::WndProc(TMessage& Message) {
  TCustomControl::WndProc(Message);
  // Only the hot key is dropped. The pressed key stays, so returning to it before the release
  // still clicks.
  if (Message.Msg == CM_MOUSELEAVE) SetHotKey(-1);
}

// --- painting

namespace {
struct KeyColours {
  TColor border, upper, lower, glow;
};

void FillGlowBand(TGPGraphics& G, const GpRectF& R, ARGB inner, ARGB outer, int mode, bool innerFirst) {
  if (R.Width <= 0 || R.Height <= 0) return;
  // The brush rectangle is one pixel larger on every side than the filled band, which keeps the
  // point where a linear gradient repeats out of the visible part. The straight bands left of and
  // above the key pass innerFirst as false, since their fade begins at the outer edge.
  TGPLinearGradientBrush b(MakeGPRect(R.X - 1, R.Y - 1, R.Width + 2, R.Height + 2), innerFirst ? inner : outer,
                           innerFirst ? outer : inner, mode);
  G.FillRectangleF(&b, R);
}

// The halo: gradients from the key's edge outward, fading out.
void DrawGlow(TGPGraphics& G, const TRect& k, TColor glow) {
  TGPPen edge(ColorToGPColor(100, glow));
  G.DrawRectangle(&edge, float(k.Left), float(k.Top), float(k.Right - k.Left), float(k.Bottom - k.Top - 1));
  // Both ends have the same colour and differ only in opacity, so the halo fades into whatever is
  // already painted beneath it.
  const ARGB in = ColorToGPColor(130, glow), out = ColorToGPColor(0, glow);
  const float l = float(k.Left), t = float(k.Top), r = float(k.Right), b = float(k.Bottom);
  FillGlowBand(G, MakeGPRect(l - 8, t, 8, b - t), in, out, 0, false);
  FillGlowBand(G, MakeGPRect(r - 1, t, 9, b - t), in, out, 0, true);
  FillGlowBand(G, MakeGPRect(l, t - 8, r - l, 8), in, out, 1, false);
  FillGlowBand(G, MakeGPRect(l, b - 1, r - l, 8), in, out, 1, true);
  FillGlowBand(G, MakeGPRect(l - 6, b - 1, 6, 6), in, out, 3, false);
  FillGlowBand(G, MakeGPRect(r, b, 5, 5), in, out, 2, true);
  FillGlowBand(G, MakeGPRect(l - 6, t - 6, 6, 6), in, out, 2, false);
  FillGlowBand(G, MakeGPRect(r, t - 6, 5, 6), in, out, 3, true);
}

void DrawKeyBody(TGPGraphics& G, const TRect& k, const KeyColours& c, TColor shine) {
  // The key is split in two: a key from 38 to 64 has mid = 51, a 13 pixel upper half in one colour
  // under a translucent shine, and a 12 pixel lower half running from upper to lower colour.
  const int mid = k.Top + (k.Bottom - k.Top) / 2;
  const float w = float(k.Right - k.Left - 1);
  if (k.Bottom - mid - 1 > 0) {
    const GpRectF lower = MakeGPRect(float(k.Left), float(mid), w, float(k.Bottom - mid - 1));
    TGPLinearGradientBrush b(MakeGPRect(lower.X, lower.Y - 1, lower.Width, lower.Height + 2), ColorToARGB(c.upper),
                             ColorToARGB(c.lower), 1);
    G.FillRectangleF(&b, lower);
  }
  if (mid - k.Top > 0) {
    const GpRectF upper = MakeGPRect(float(k.Left), float(k.Top), w, float(mid - k.Top));
    TGPSolidBrush fill(ColorToARGB(c.upper));
    G.FillRectangleF(&fill, upper);
    TGPLinearGradientBrush gloss(MakeGPRect(upper.X, upper.Y - 1, upper.Width, upper.Height + 2),
                                 ColorToGPColor(160, shine), ColorToGPColor(90, shine), 1);
    G.FillRectangleF(&gloss, upper);
  }
  TGPPen white(MakeOpaqueColor(255, 255, 255));
  G.DrawLine(&white, float(k.Left), float(k.Top + 1), float(k.Right), float(k.Top + 1));
  TGPPen inner(ColorToARGB(0xE7E0C7));
  G.DrawLine(&inner, float(k.Left + 1), float(k.Top + 2), float(k.Left + 1), float(k.Bottom - 2));
  G.DrawLine(&inner, float(k.Left + 1), float(k.Bottom - 2), float(k.Right - 1), float(k.Bottom - 2));
  G.DrawLine(&inner, float(k.Right - 1), float(k.Bottom - 2), float(k.Right - 1), float(k.Top + 1));
  // The border comes last, over the fills and the inner lines that touch its edge.
  TGPPen border(ColorToARGB(c.border));
  G.DrawRectangle(&border, float(k.Left), float(k.Top), float(k.Right - k.Left), float(k.Bottom - k.Top - 1));
}
}  // namespace

void TCustomButtonPanel::DrawKey(int Index, TCanvas& Canvas) {
  if (Index < 0 || Index >= keys_->Count()) return;
  TCalcButtonItem& key = *keys_->Items(Index);
  const TRect k = key.GetKeyRect();
  if (k.Left < 0 && k.Right < 0) return;
  const TButtonAppearance& a = *keyAppearance_;
  KeyColours c{a.BorderColor(), a.Color(), a.ColorTo(), clNone};
  // Pressed is tested before hot, because a key under the mouse is usually both.
  if (Index == pressedKey_)
    c = {a.BorderColorDown(), a.ColorDown(), a.ColorDownTo(), a.GlowColorDown()};
  else if (Index == hotKey_)
    c = {a.BorderColorHot(), a.ColorHot(), a.ColorHotTo(), a.GlowColorHot()};
  {
    // The block ends the GDI+ object before the caption is drawn with plain GDI on the same
    // canvas.
    TGPGraphics g(Canvas);
    g.SetSmoothingMode(4);
    DrawKeyBody(g, k, c, a.ShineColor());
    if (c.glow != clNone) DrawGlow(g, k, c.glow);
  }
  // The caption, on one line, centred in the key less its insets (after an image when it has one).
  Canvas.Font().Assign(a.Font());
  // This must follow the font assignment, which would otherwise replace the colour; the appearance
  // font's own colour therefore never reaches a caption.
  Canvas.Font().SetColor(key.KeyAccent ? a.SpecialTextColor() : a.TextColor());
  Canvas.SetBkMode(TRANSPARENT);
  TRect r = Rect(k.Left + KeyInsetX, k.Top + KeyInsetY, k.Right - KeyInsetX, k.Bottom - KeyInsetY);
  const TSize ts = Canvas.TextExtent(key.Caption);
  int x = r.Left + (r.Width() - ts.cx) / 2;
  // A valid list image takes precedence over the key's own picture; an index outside the list
  // falls back to that picture.
  const bool hasListImage = images_ != nullptr && key.ImageIndex >= 0 && key.ImageIndex < images_->Count();
  if (!key.Image().Empty() || hasListImage) {
    const int iw = hasListImage ? images_->Width() : key.Image().Width();
    const int ih = hasListImage ? images_->Height() : key.Image().Height();
    const int iy = r.Top + (r.Height() - ih) / 2;
    if (hasListImage)
      images_->Draw(Canvas, r.Left, iy, key.ImageIndex);
    else
      Canvas.Draw(r.Left, iy, *key.Image().Graphic());
    // Beside an image the caption is no longer centred: with r.Left = 50, a 16 pixel image and no
    // gap, it starts at 66.
    x = r.Left + iw + CaptionGap;
  }
  Canvas.TextRect(r, x, r.Top + (r.Height() - ts.cy) / 2, key.Caption);
}

void TCustomButtonPanel::Paint() {
  TCanvas& c = Canvas();
  c.Brush().SetColor(Color());
  c.FillRect(Rect(0, 0, ClientWidth(), ClientHeight()));
  if (OwnerDropDown == nullptr) {
    c.Brush().SetColor(clBlack);
    c.FrameRect(Rect(0, 0, ClientWidth(), ClientHeight()));
  }
  // The hot key is left for last, because its halo extends over neighbours that would otherwise
  // paint across it.
  for (int i = 0; i < keys_->Count(); ++i)
    if (i != hotKey_) DrawKey(i, c);
  if (hotKey_ >= 0) DrawKey(hotKey_, c);
}
