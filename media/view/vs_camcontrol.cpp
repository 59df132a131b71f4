/*
 * Implements the round pad control that steers cameras by mouse or arrow keys and paints itself.
 * Input sets pressed_, the flags of the part held down, from which StartMove and StopMove derive
 * the calls to every camera in cameras_; hot_ holds the part under the mouse and only affects
 * painting. When a camera reports a finished move, MoveDone starts the next one, so movement goes
 * on until StopMove empties pressed_. Painting builds the whole picture in a bitmap, mixing canvas
 * drawing with direct pixel blending, and copies it to the canvas at the end.
 */
#include "media/view/vs_camcontrol.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/bitmap.h"
#include "platform/gui/parent_background.h"

namespace {

// These three plain functions are handed to SetCamControlCalls in the constructor, so that code
// holding only function pointers can reach the pad.
void PadAddCamera(TVsCamControl* Control, TVsCamera* Camera) { Control->AddCamera(Camera); }
void PadRemoveCamera(TVsCamControl* Control, TVsCamera* Camera) { Control->RemoveCamera(Camera); }
TComponent* PadComponent(TVsCamControl* Control) { return Control; }

int R(double V) { return static_cast<int>(std::lround(V)); }

// Bitmap pixels are 0x00RRGGBB, colours 0x00BBGGRR.
std::uint32_t PixelOf(TColor Color) {
  // ColorToRGB comes first, because system colours are not plain RGB values. Then red and blue
  // swap places: 0x000000FF (red as a colour) becomes the pixel 0x00FF0000.
  const std::uint32_t c = ColorToRGB(Color);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

std::uint32_t Grey(int Level) {
  // The clamp is needed: at the middle of the home disc DrawShading arrives at 127.5 + 280, which
  // is cut to 255. Without it the value would spill into the next channel.
  const auto l = static_cast<std::uint32_t>(std::clamp(Level, 0, 255));
  return (l << 16) | (l << 8) | l;
}

// Moves the pixel at (X, Y) towards Colour by Coverage (0..1); points outside are skipped.
void Blend(TBitmap& B, int X, int Y, std::uint32_t Colour, double Coverage) {
  if (X < 0 || Y < 0 || X >= B.Width() || Y >= B.Height() || Coverage <= 0) return;
  Coverage = std::min(Coverage, 1.0);
  std::uint32_t& p = B.ScanLine(Y)[X];
  std::uint32_t out = 0;
  // Each 8-bit channel is mixed on its own. A channel going from 0 to 255 with coverage 0.25 gives
  // 63.75, rounded to 64.
  for (int shift = 0; shift <= 16; shift += 8) {
    const double a = (p >> shift) & 0xFF, b = (Colour >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>(std::lround(a + (b - a) * Coverage)) << shift;
  }
  p = out;
}

// A line blended into the pixels: plain for horizontal and vertical ones, else stepped along the
// longer axis with the two pixels straddling the exact position sharing the coverage.
void DrawSmoothLine(TBitmap& B, double X0, double Y0, double X1, double Y1, std::uint32_t Colour) {
  const double dx = X1 - X0, dy = Y1 - Y0;
  const int steps = static_cast<int>(std::max(std::fabs(dx), std::fabs(dy)));
  // A line shorter than one pixel becomes a single point, which also avoids the division by zero
  // steps below.
  if (steps == 0) {
    Blend(B, R(X0), R(Y0), Colour, 1);
    return;
  }
  const bool alongX = std::fabs(dx) >= std::fabs(dy);
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    const double x = X0 + dx * t, y = Y0 + dy * t;
    if (alongX) {
      // The fraction splits the coverage between two rows: at y = 10.25, row 10 gets 0.75 and row
      // 11 gets 0.25. On a whole number the second pixel is skipped.
      const double f = y - std::floor(y);
      Blend(B, R(x), static_cast<int>(std::floor(y)), Colour, 1 - f);
      if (f > 0) Blend(B, R(x), static_cast<int>(std::floor(y)) + 1, Colour, f);
    } else {
      const double f = x - std::floor(x);
      Blend(B, static_cast<int>(std::floor(x)), R(y), Colour, 1 - f);
      if (f > 0) Blend(B, static_cast<int>(std::floor(x)) + 1, R(y), Colour, f);
    }
  }
}

// A circle outline blended into the pixels, its eight octants mirrored.
void DrawSmoothCircle(TBitmap& B, int CX, int CY, int Radius, std::uint32_t Colour) {
  // The four points on the axes are set once here, as the loop starts at 1; its mirroring would
  // blend each of them twice.
  Blend(B, CX + Radius, CY, Colour, 1);
  Blend(B, CX - Radius, CY, Colour, 1);
  Blend(B, CX, CY + Radius, Colour, 1);
  Blend(B, CX, CY - Radius, Colour, 1);
  for (int i = 1;; ++i) {
    const double y = std::sqrt(static_cast<double>(Radius) * Radius - static_cast<double>(i) * i);
    // The loop covers the arc up to 45 degrees, the mirrored points do the rest. For radius 10 it
    // handles i = 7 (y about 7.14) and stops at i = 8, where y is 6.
    if (i > y) break;
    const int yi = static_cast<int>(std::floor(y));
    const double f = y - yi;
    const int points[8][2] = {{i, yi}, {-i, yi}, {i, -yi}, {-i, -yi}, {yi, i}, {-yi, i}, {yi, -i}, {-yi, -i}};
    // The neighbour one pixel further out takes the remaining coverage. For radius 10 and i = 3, y
    // is about 9.54, so the inner pixel gets 0.46 and the outer one 0.54.
    const int outer[8][2] = {{i, yi + 1}, {-i, yi + 1}, {i, -yi - 1}, {-i, -yi - 1},
                             {yi + 1, i}, {-yi - 1, i}, {yi + 1, -i}, {-yi - 1, -i}};
    for (int k = 0; k < 8; ++k) {
      Blend(B, CX + points[k][0], CY + points[k][1], Colour, 1 - f);
      Blend(B, CX + outer[k][0], CY + outer[k][1], Colour, f);
    }
  }
}

// Grey shading: a ring (Inner < d <= Outer) or a disc (Inner < 0), with a light gradient that
// falls off along the diagonals.
void DrawShading(TBitmap& B, int CX, int CY, double Inner, double Outer, double ProfileCentre, int Gradient,
                 double Diagonal) {
  const int r = static_cast<int>(std::ceil(Outer));
  // Both loops are cut to the bitmap, because the pixels are written through the row pointer
  // without the bounds check that Blend has.
  for (int y = std::max(0, CY - r); y <= std::min(B.Height() - 1, CY + r); ++y) {
    std::uint32_t* row = B.ScanLine(y);
    for (int x = std::max(0, CX - r); x <= std::min(B.Width() - 1, CX + r); ++x) {
      const double dx = x - CX, dy = y - CY, d = std::sqrt(dx * dx + dy * dy);
      if (d > Outer || (Inner >= 0 && d < Inner)) continue;
      // The profile peaks at 127.5 on ProfileCentre and falls with distance from it. For a ring
      // with Outer 22 and centre 16.5, d = 11 gives (255 - 63.75) / 2, about 95.6.
      const double profile = (255 - std::fabs(d - ProfileCentre) * 255 / Outer) * 50 / 100;
      const double light = Gradient * (1 - (std::fabs(dx) + std::fabs(dy)) / Diagonal);
      row[x] = Grey(static_cast<int>(profile + light));
    }
  }
}

}  // namespace

bool StopCamMoves(TVsCamera& Camera, const TVsCamPadFlags& Flags) {
  bool taken = false;
  // The stop call stands before "|| taken" on purpose: the other way round, the first success
  // would short-circuit and leave the remaining directions running.
  if (Flags.Left) taken = Camera.StopLeft() || taken;
  if (Flags.Right) taken = Camera.StopRight() || taken;
  if (Flags.Up) taken = Camera.StopUp() || taken;
  if (Flags.Down) taken = Camera.StopDown() || taken;
  return taken;
}

TVsCamControl::TVsCamControl(TComponent* AOwner) : TCustomControl(AOwner) {
  SetCamControlCalls({&PadAddCamera, &PadRemoveCamera, &PadComponent});
  SetBounds(Left(), Top(), 50, 50);
  SetTabStop(true);
  SetColor(clWindow);
  SetParentColor(true);
  SetDoubleBuffered(true);
}

TVsCamControl::~TVsCamControl() {
  // Each camera leaves the pad while it still exists.
  while (!cameras_.empty()) {
    TVsCamera* camera = cameras_.back();
    // The loop ends only if each pass takes the camera out of cameras_. A camera still tied to
    // this pad is detached through its own setter, so that it keeps no pointer to the pad; any
    // other is removed directly.
    if (camera->GetCameraControl() == this) camera->SetCameraControl(nullptr);
    else RemoveCamera(camera);
  }
}

void TVsCamControl::SetEnabled(bool Value) {
  TCustomControl::SetEnabled(Value);
  Invalidate();
}

void TVsCamControl::SetShowFocus(bool Value) {
  if (Value == showFocus_) return;
  showFocus_ = Value;
  Invalidate();
}

void TVsCamControl::SetColorValue(TColor& Field, TColor Value) {
  if (Field == Value) return;
  Field = Value;
  Invalidate();
}

void TVsCamControl::AddCamera(TObject* Camera) {
  // Null and objects of another type both give a null cast and are ignored.
  auto* camera = dynamic_cast<TVsCamera*>(Camera);
  if (camera == nullptr) return;
  cameras_.push_back(camera);
  // The handler captures this pad, so it must be cleared before the pad is gone; RemoveCamera does
  // that.
  camera->MoveDoneHandler = [this](TObject* Sender, int Status) { MoveDone(Sender, Status); };
}

void TVsCamControl::RemoveCamera(TObject* Camera) {
  auto* camera = dynamic_cast<TVsCamera*>(Camera);
  if (camera == nullptr) return;
  const auto it = std::find(cameras_.begin(), cameras_.end(), camera);
  if (it == cameras_.end()) return;
  camera->MoveDoneHandler = nullptr;
  cameras_.erase(it);
}

void TVsCamControl::MoveDone(TObject* Camera, int Status) {
  if (OnEndMove) OnEndMove(Camera, Status);
  // The next step starts only while pressed_ still names a direction. This is what keeps a camera
  // moving while the button or key is held.
  StartMove();
}

bool TVsCamControl::CanMove(std::uint8_t Code) const {
  // One camera that can make the move is enough. With no cameras the answer is false, so HitTest
  // reports nothing.
  return std::any_of(cameras_.begin(), cameras_.end(), [&](TVsCamera* c) { return c->CanMove(Code); });
}

TVsCamPadFlags TVsCamControl::HitTest(int X, int Y, bool Compute) {
  if (!Compute) return {};
  const TVsCamPadFlags flags = CamPadHitTest(Width(), Height(), X, Y);
  const auto code = CamPadDirectionOf(flags);
  // A part that no camera can act on counts as not hit, so it neither lights up nor starts a move.
  if (!code || !CanMove(*code)) return {};
  return flags;
}

void TVsCamControl::StartMove() {
  if (!Enabled()) return;
  const auto code = CamPadDirectionOf(pressed_);
  if (!code) return;
  // The loop runs over a copy, so cameras being added or removed during a call do not invalidate
  // it. StopMove does the same.
  for (TVsCamera* camera : std::vector<TVsCamera*>(cameras_)) camera->StartMove(*code);
}

void TVsCamControl::StopMove() {
  for (TVsCamera* camera : std::vector<TVsCamera*>(cameras_))
    if (StopCamMoves(*camera, pressed_) && OnBeginMove) OnBeginMove(camera);
  // The flags are cleared after the loop, since StopCamMoves needs them to know which directions
  // to stop.
  pressed_ = {};
}

void TVsCamControl::ResetState() {
  StopMove();
  hot_ = {};
  Invalidate();
}

void TVsCamControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (CanFocus() && !Focused()) SetFocus();
  // The hit is worked out before the inherited handler and StartMove run, as StartMove reads only
  // pressed_. A click outside any usable part stores empty flags.
  pressed_ = HitTest(X, Y, true);
  TCustomControl::MouseDown(Button, Shift, X, Y);
  StartMove();
  Invalidate();
}

void TVsCamControl::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (cameras_.empty()) return;
  const TVsCamPadFlags hot = HitTest(X, Y, mouseInside_);
  // Repainting only on a change avoids redrawing the pad for every mouse movement.
  if (hot == hot_) return;
  hot_ = hot;
  Invalidate();
}

void TVsCamControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  StopMove();
  TCustomControl::MouseUp(Button, Shift, X, Y);
  Invalidate();
}

void TVsCamControl::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  // Space stands for home. Any other key clears all five flags, replacing a direction that was
  // held before.
  pressed_ = {Key == VK_SPACE, Key == VK_LEFT, Key == VK_RIGHT, Key == VK_UP, Key == VK_DOWN};
  StartMove();
  TCustomControl::KeyDown(Key, Shift);
  Invalidate();
}

void TVsCamControl::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  StopMove();
  TCustomControl::KeyUp(Key, Shift);
  Invalidate();
}

void TVsCamControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    // Without this answer a dialog would use the arrow keys to move the focus, and KeyDown would
    // not get them.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS; return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomControl::WndProc(Message);
      // After a focus change the key-up may go to another window, so a running move is stopped
      // here and not left waiting for it.
      ResetState();
      return;
    case CM_MOUSEENTER:
      TCustomControl::WndProc(Message);
      // MouseMove passes this flag to HitTest, so no part turns hot until the mouse has entered.
      mouseInside_ = true;
      Invalidate();
      if (OnMouseEnter) OnMouseEnter(this);
      return;
    case CM_MOUSELEAVE:
      hot_ = {};
      mouseInside_ = false;
      TCustomControl::WndProc(Message);
      Invalidate();
      if (OnMouseLeave) OnMouseLeave(this);
      return;
    case CM_PARENTCOLORCHANGED:
      TCustomControl::WndProc(Message);
      Invalidate();
      return;
    default: TCustomControl::WndProc(Message);
  }
}

TColor TVsCamControl::StateColor(bool HotFlag, bool PressedFlag) const {
  // The order sets the priority: disabled before pressed, pressed before hot.
  if (!Enabled()) return clBtnShadow;
  if (PressedFlag) return arrowColorClicked_;
  if (HotFlag) return arrowColorHot_;
  return arrowColor_;
}

void TVsCamControl::Paint() { DrawPad(Canvas()); }

void TVsCamControl::DrawPad(TCanvas& Canvas) {
  const int W = Width(), H = Height();
  if (W <= 0 || H <= 0) return;
  TBitmap pad(W, H);
  // 1. The background: the own colour, else what the parent shows behind the pad.
  if ((!ParentColor() && Color() != clNone) || !GrabParentBackground(this, pad)) {
    // This branch is also reached when the parent's background could not be grabbed, possibly with
    // no own colour; clNone is then replaced by the button face colour.
    pad.Canvas().Brush().SetColor(Color() == clNone ? clBtnFace : Color());
    pad.Canvas().FillRect(Rect(0, 0, W, H));
  }
  // Direct pixel writes follow, so the canvas is released first. The same happens after the arrows
  // are filled and before the finished bitmap is drawn.
  pad.Canvas().Release();
  // The outer radius is 45 percent of the width; the height plays no part in it. A pad of 50 by 50
  // gives the centre 25, 25 and h = 22, so the largest circle, h + 2 = 24, still fits.
  const int cx = W / 2, cy = H / 2, h = (W * 45) / 100;
  const double diagonal = std::sqrt(4.0 * cx * cx + 4.0 * cy * cy);
  const bool line = arrowLineColor_ != clNone;
  const std::uint32_t L = line ? PixelOf(arrowLineColor_) : 0;
  // 2. The shaded ring with its outlines and the focus circle.
  DrawShading(pad, cx, cy, h / 2.0, h, 3.0 * h / 4, 250, diagonal);
  DrawSmoothCircle(pad, cx, cy, h + 2, 0xC0C0C0);
  if (line) DrawSmoothCircle(pad, cx, cy, h + 1, L);
  DrawSmoothCircle(pad, cx, cy, h, 0xFFFFFF);
  if (showFocus_ && Focused()) {
    // Sixty dots, one every 6 degrees, just inside the white outline.
    for (int deg = 0; deg < 360; deg += 6) {
      const double a = deg * M_PI / 180;
      Blend(pad, R(cx + (h - 1) * std::cos(a)), R(cy + (h - 1) * std::sin(a)), 0x808080, 1);
    }
  }
  // 3. The shaded home disc.
  DrawShading(pad, cx, cy, -1, h / 2.0, 0, 280, diagonal);
  // 4. The arrows: filled in their state's colour, outlined in the line colour.
  const TVsCamPadGeometry g = CamPadGeometry(W, H);
  struct Arrow {
    // Points into g above, which must live as long as the arrows array.
    const TVsCamPadArrow* shape;
    bool hot, pressed;
  };
  const Arrow arrows[] = {{&g.Up, hot_.Up, pressed_.Up},
                          {&g.Right, hot_.Right, pressed_.Right},
                          {&g.Down, hot_.Down, pressed_.Down},
                          {&g.Left, hot_.Left, pressed_.Left}};
  for (const Arrow& a : arrows) {
    const TColor colour = StateColor(a.hot, a.pressed);
    pad.Canvas().Brush().SetColor(colour);
    pad.Canvas().Pen().SetColor(colour);
    // The fill comes first and the smooth outline later, so the blended edge lies over the arrow's
    // colour.
    pad.Canvas().Polygon({{a.shape->X[0], a.shape->Y[0]}, {a.shape->X[1], a.shape->Y[1]}, {a.shape->X[2], a.shape->Y[2]}});
  }
  pad.Canvas().Release();
  if (line)
    for (const Arrow& a : arrows)
      for (int k = 0; k < 3; ++k)
        DrawSmoothLine(pad, a.shape->X[k], a.shape->Y[k], a.shape->X[(k + 1) % 3], a.shape->Y[(k + 1) % 3], L);
  // 5. The home symbol: a disc with a cross, and a light X over it.
  const int s = h / 2, rHome = s / 3;
  const TColor home = StateColor(hot_.Home, pressed_.Home);
  TCanvas& c = pad.Canvas();
  c.Pen().SetWidth(std::max(W * 3 / 100, 1));
  c.Pen().SetColor(home);
  c.Brush().SetColor(home);
  // The right and bottom edges of an ellipse are exclusive, hence the + 1: with rHome = 3 it spans
  // 7 pixels, centred on cx. The line ends below get + 1 because LineTo leaves out its last pixel.
  c.Ellipse(cx - rHome, cy - rHome, cx + rHome + 1, cy + rHome + 1);
  const int cross = 3 * s / 5;
  c.MoveTo(cx - cross, cy);
  c.LineTo(cx + cross + 1, cy);
  c.MoveTo(cx, cy - cross);
  c.LineTo(cx, cy + cross + 1);
  // The X reaches one pixel past the disc's edge along the diagonals: for rHome = 3, 3 / 1.414
  // rounds to 2, plus 1 makes 3.
  const int x = R(rHome / std::sqrt(2.0)) + 1;
  c.Pen().SetColor(static_cast<TColor>(0xEEEEEE));
  c.MoveTo(cx - x, cy - x);
  c.LineTo(cx + x + 1, cy + x + 1);
  c.MoveTo(cx + x, cy - x);
  c.LineTo(cx - x - 1, cy + x + 1);
  c.Pen().SetWidth(1);
  c.Release();
  // The screen is touched only here, with the finished picture, so no half-drawn state shows.
  Canvas.Draw(0, 0, pad);
}
