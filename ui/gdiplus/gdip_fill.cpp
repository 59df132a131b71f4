/*
 * Paints a control's background on a GDI+ surface in layers, where later layers cover earlier
 * ones: shadow, body, inside background picture, border, glow, focus outline, outside background
 * picture, foreground picture. Fill drives the sequence; the shadow step shrinks the working
 * rectangle, and the layers after it use what is left. Radial bodies go through
 * DrawRadialGradient, while other kinds go through FillPart, which turns the stored properties
 * into a parameter block for PaintFillPart. Clip region and smoothing mode are state of the shared
 * surface, so a step that changes one puts it back or resets it. Property and picture changes meet
 * in Changed, which is silent while the update count is above zero.
 */
#include "ui/gdiplus/gdip_fill.h"

#include <cmath>

namespace {

int RoundEven(double v) { return static_cast<int>(std::lrint(v)); }

TRect RoundedArea(const GpRectF& R) {
  // Width and height are rounded on their own, not derived from a rounded right or bottom edge, so
  // the size does not vary with the position: a width of 10.4 gives 10 at any X.
  return Bounds(RoundEven(R.X), RoundEven(R.Y), RoundEven(R.Width), RoundEven(R.Height));
}

// Paints the rectangle in the base colour and lays a radial highlight over it from the middle of
// its top (or bottom) edge.
void DrawRadialGradient(TGPGraphics& G, const GpRectF& R, TColor Base, std::uint8_t BaseAlpha, TColor Highlight,
                        std::uint8_t HighlightAlpha, bool Top, int Radius, TFillRoundingType Type) {
  auto outline = CreateRoundRectPath(R, Radius, Type);
  TGPSolidBrush base(ColorToGPColor(BaseAlpha, Base));
  G.FillPath(&base, outline.get());
  TGPRegion region(outline.get());
  // The highlight below is filled as a plain rectangle, so this clip keeps it out of the rounded
  // corners.
  G.SetClip(&region, 0);
  TGPGraphicsPath ellipse;
  GpPointF centre;
  if (Top) {
    // The ellipse reaches half a height beyond the highlighted edge and ends at the opposite one.
    // With Y 0 and height 20 it spans -10 to 20 for the top case and 0 to 30 for the bottom case,
    // with the brightest point at y 0 or y 20.
    ellipse.AddEllipse(R.X, R.Y - R.Height / 2, R.Width, 1.5f * R.Height);
    centre = MakeGPPointF(R.X + R.Width / 2, R.Y);
  } else {
    ellipse.AddEllipse(R.X, R.Y, R.Width, 1.5f * R.Height);
    centre = MakeGPPointF(R.X + R.Width / 2, R.Y + R.Height);
  }
  TGPPathGradientBrush brush(&ellipse);
  brush.SetCenterPointF(centre);
  brush.SetCenterColor(ColorToGPColor(HighlightAlpha, Highlight));
  // The rim of the gradient has the base colour and alpha, so the highlight fades into the colour
  // already painted.
  const ARGB surround = ColorToGPColor(BaseAlpha, Base);
  int count = 1;
  brush.SetSurroundColors(&surround, count);
  G.FillRectangleF(&brush, R);
  // Clears the clip altogether instead of restoring an earlier one, so a caller that needs its own
  // clip has to set it again.
  G.ResetClip();
}

// Draws a picture into an area: placed by position at its own size, stretched (optionally
// keeping its proportions) or tiled.
void DrawFillPicture(TGPGraphics& G, const TRect& Area, int X, int Y, int W, int H, TFillPicturePosition Position,
                     bool Aspect, TPictureMode Mode, TQvGDIPPicture& Picture) {
  if (Picture.Empty()) return;
  const int aw = Area.Width(), ah = Area.Height();
  // A picture larger than the area gets a negative offset and hangs over both sides: an area 100
  // wide and a picture 120 wide start at Left - 10.
  const int cx = Area.Left + (aw - W) / 2, cy = Area.Top + (ah - H) / 2;
  int px = Area.Left, py = Area.Top;
  switch (Position) {
    case ppTopLeft: break;
    case ppTopCenter: px = cx; break;
    case ppTopRight: px = Area.Right - W; break;
    case ppBottomLeft: py = Area.Bottom - H; break;
    case ppBottomCenter: px = cx; py = Area.Bottom - H; break;
    case ppBottomRight: px = Area.Right - W; py = Area.Bottom - H; break;
    case ppCenterLeft: py = cy; break;
    case ppCenterCenter: px = cx; py = cy; break;
    case ppCenterRight: px = Area.Right - W; py = cy; break;
    // The custom position is taken as surface coordinates; the area plays no part in it.
    case ppCustom: px = X; py = Y; break;
    case ppStretched: {
      double sw = aw, sh = ah;
      // When the picture has no size, the fit returns 0 x 0 and the target rectangle below is
      // empty.
      if (Aspect) FitPictureSize(aw, ah, W, H, Mode, sw, sh);
      const int x = Area.Left + RoundEven((aw - sw) / 2), y = Area.Top + RoundEven((ah - sh) / 2);
      Picture.GDIPDraw(G, Bounds(x, y, RoundEven(sw), RoundEven(sh)));
      return;
    }
    case ppTiled: {
      // Tiling reuses the texture branch of PaintFillPart. The defaults left in place mean no path
      // and no outline, and W, H, X and Y are ignored.
      TFillPartParams p;
      p.Graphics = &G;
      p.Rect = MakeGPRect(float(Area.Left), float(Area.Top), float(aw), float(ah));
      p.Kind = gtTexture;
      p.Picture = &Picture;
      PaintFillPart(p);
      return;
    }
  }
  Picture.GDIPDraw(G, Bounds(px, py, W, H));
}

}  // namespace

// Goes round edge by edge, each line stopping short by the radius where an arc follows or precedes
// it. For a 100 wide rectangle at x 0 with radius 8, the top line runs from 8 to 92 and the top
// right arc sits in a 16 x 16 box starting at x 84. A radius of zero or less gives square corners
// whatever the type, which the focus outline in Fill relies on.
std::unique_ptr<TGPGraphicsPath> CreateRoundRectPath(const GpRectF& R, int Radius, int RoundingType) {
  auto path = std::make_unique<TGPGraphicsPath>(0);
  const int type = RoundingType & 0x7F;
  const bool round = Radius > 0;
  const bool tl = round && (type == rtTop || type == rtBoth || type == rtLeft);
  const bool tr = round && (type == rtTop || type == rtBoth || type == rtRight);
  const bool br = round && (type == rtBottom || type == rtBoth || type == rtRight);
  const bool bl = round && (type == rtBottom || type == rtBoth || type == rtLeft);
  const float x = R.X, y = R.Y, right = R.X + R.Width, bottom = R.Y + R.Height;
  const float r = float(Radius), d = 2 * r;
  if (tl) path->AddArc(x, y, d, d, 180, 90);
  path->AddLine(x + (tl ? r : 0), y, right - (tr ? r : 0), y);
  if (tr) path->AddArc(right - d, y, d, d, 270, 90);
  path->AddLine(right, y + (tr ? r : 0), right, bottom - (br ? r : 0));
  if (br) path->AddArc(right - d, bottom - d, d, d, 0, 90);
  path->AddLine(right - (br ? r : 0), bottom, x + (bl ? r : 0), bottom);
  if (bl) path->AddArc(x, bottom - d, d, d, 90, 90);
  path->CloseFigure();
  return path;
}

void FitPictureSize(double W, double H, double PW, double PH, TPictureMode Mode, double& OutW, double& OutH) {
  OutW = OutH = 0;
  if (W <= 0 || H <= 0 || PW <= 0 || PH <= 0) return;
  // Both directions must be smaller for the picture to keep its size; otherwise pmNormal scales
  // just like pmStretch.
  if (Mode == pmNormal && PW < W && PH < H) {
    OutW = PW;
    OutH = PH;
  } else if (W / H > PW / PH) {
    OutW = PW * H / PH;
    OutH = H;
  } else {
    OutW = W;
    OutH = PH * W / PW;
  }
}

// Fills first and outlines second, so the outline lies on top and is drawn even for kinds that
// fill nothing. Path and Picture are borrowed and need to live only for the duration of the call.
void PaintFillPart(const TFillPartParams& P) {
  if (P.Graphics == nullptr) return;
  TGPGraphics& G = *P.Graphics;
  const bool usePath = P.UsePath && P.Path != nullptr;
  const GpRectF& r = P.Rect;
  auto fill = [&](const TGPBrush& brush) {
    if (usePath)
      G.FillPath(&brush, P.Path);
    else
      G.FillRectangleF(&brush, r);
  };
  const ARGB from = ColorToGPColor(P.OpacityFrom, P.ColorFrom);
  const ARGB to = ColorToGPColor(P.OpacityTo, P.ColorTo);
  // Linear gradient brushes repeat outside their rectangle, so the brush is made one unit larger
  // on each side to keep the opposite colour from showing up along the edges.
  const GpRectF wide = MakeGPRect(r.X - 1, r.Y - 1, r.Width + 2, r.Height + 2);
  switch (P.Kind) {
    case gtSolid:
      fill(TGPSolidBrush(from));
      break;
    case gtVertical:
    case gtHorizontal:
    case gtForwardDiagonal:
    case gtBackwardDiagonal: {
      // The brush numbers its directions differently from TQvGradientType, where gtVertical is 2
      // and gtHorizontal is 3, so the kind cannot simply be cast.
      const int mode = P.Kind == gtVertical ? 1 : P.Kind == gtHorizontal ? 0 : P.Kind == gtForwardDiagonal ? 2 : 3;
      TGPLinearGradientBrush brush(wide, from, to, mode);
      brush.SetGammaCorrection(true);
      fill(brush);
      // The brush starts one unit above the part and has already moved on from the start colour at
      // its first row, so a mirror part gets that row repainted in the plain start colour.
      if (P.Mirror) {
        TGPSolidBrush line(from);
        G.FillRectangle(&line, r.X, r.Y, r.Width, 1);
      }
      break;
    }
    case gtAngle: {
      TGPLinearGradientBrush brush(wide, from, to, float(P.Angle), true);
      brush.SetGammaCorrection(true);
      fill(brush);
      break;
    }
    case gtHatch:
      fill(TGPHatchBrush(P.Hatch, from, to));
      break;
    case gtTexture:
      if (P.Picture != nullptr) {
        if (usePath)
          P.Picture->TextureFillPath(G, *P.Path);
        else
          P.Picture->TextureFillRect(G, r);
      }
      break;
    // Radial parts are painted by Fill through DrawRadialGradient and do not come through here.
    case gtRadial:
    case gtPath:
    case gtNone:
      break;
  }
  if (P.OutlineColor != clNone) {
    TGPPen pen(ColorToGPColor(P.OpacityFrom, P.OutlineColor), float(P.OutlineWidth));
    pen.SetDashStyle(P.OutlineDashStyle);
    if (usePath)
      G.DrawPath(&pen, P.Path);
    else
      G.DrawRectangleF(&pen, r);
  }
}

TGDIPFill::TGDIPFill() {
  // Edits made directly on the owned pictures are passed on as changes of the fill. The handlers
  // capture this, so they are bound to this very object.
  backGroundPicture_.OnChange = [this](TObject*) { Changed(); };
  picture_.OnChange = [this](TObject*) { Changed(); };
}

void TGDIPFill::SetBackGroundPicture(const TQvGDIPPicture* Value) {
  // Handing in the fill's own picture skips the copy. Unlike the plain property setters, nothing
  // is compared here, so the notice is sent even for equal content.
  if (Value != &backGroundPicture_) backGroundPicture_.Assign(Value);
  Changed();
}

void TGDIPFill::SetPicture(const TQvGDIPPicture* Value) {
  if (Value != &picture_) picture_.Assign(Value);
  Changed();
}

void TGDIPFill::Changed() {
  // A notice held back by an open update is dropped, not queued.
  if (updateCount_ == 0 && OnChange) OnChange(this);
}

void TGDIPFill::Assign(const TObject* Source) {
  // The cast also yields null for a null source, which is then ignored.
  const auto* s = dynamic_cast<const TGDIPFill*>(Source);
  if (s == nullptr || s == this) return;
  // The picture copies below can fire their own OnChange, which would otherwise reach the owner
  // while the fields are half copied.
  ++updateCount_;  // one notice at the end
  color_ = s->color_;
  colorTo_ = s->colorTo_;
  colorMirror_ = s->colorMirror_;
  colorMirrorTo_ = s->colorMirrorTo_;
  gradientType_ = s->gradientType_;
  gradientMirrorType_ = s->gradientMirrorType_;
  hatchStyle_ = s->hatchStyle_;
  hatchStyleMirror_ = s->hatchStyleMirror_;
  opacity_ = s->opacity_;
  opacityTo_ = s->opacityTo_;
  opacityMirror_ = s->opacityMirror_;
  opacityMirrorTo_ = s->opacityMirrorTo_;
  angle_ = s->angle_;
  backGroundPicture_.Assign(&s->backGroundPicture_);
  backGroundPictureMode_ = s->backGroundPictureMode_;
  backGroundPicturePosition_ = s->backGroundPicturePosition_;
  backGroundPictureLeft_ = s->backGroundPictureLeft_;
  backGroundPictureTop_ = s->backGroundPictureTop_;
  backGroundPictureAspectRatio_ = s->backGroundPictureAspectRatio_;
  backGroundPictureAspectMode_ = s->backGroundPictureAspectMode_;
  picture_.Assign(&s->picture_);
  picturePosition_ = s->picturePosition_;
  pictureLeft_ = s->pictureLeft_;
  pictureTop_ = s->pictureTop_;
  pictureSize_ = s->pictureSize_;
  pictureWidth_ = s->pictureWidth_;
  pictureHeight_ = s->pictureHeight_;
  pictureAspectRatio_ = s->pictureAspectRatio_;
  pictureAspectMode_ = s->pictureAspectMode_;
  borderColor_ = s->borderColor_;
  borderOpacity_ = s->borderOpacity_;
  borderWidth_ = s->borderWidth_;
  rounding_ = s->rounding_;
  roundingType_ = s->roundingType_;
  shadowColor_ = s->shadowColor_;
  shadowOffset_ = s->shadowOffset_;
  shadowType_ = s->shadowType_;
  glow_ = s->glow_;
  glowGradientColor_ = s->glowGradientColor_;
  glowRadialColor_ = s->glowRadialColor_;
  --updateCount_;
  // Stays silent if the caller already had an update open, because the count is then still above
  // zero.
  Changed();
}

void TGDIPFill::FillPart(TGPGraphics& G, const GpRectF& R, bool Mirror, std::uint8_t OpFrom, std::uint8_t OpTo) {
  TFillPartParams p;
  p.Graphics = &G;
  p.Rect = R;
  p.ColorFrom = Mirror ? colorMirror_ : color_;
  p.ColorTo = Mirror ? colorMirrorTo_ : colorTo_;
  p.OpacityFrom = OpFrom;
  p.OpacityTo = OpTo;
  p.Hatch = Mirror ? hatchStyleMirror_ : hatchStyle_;
  // The colours outrank the gradient kind: without a start colour nothing is painted, and without
  // an end colour the part is solid, even if the kind is gtHatch or gtTexture.
  if (p.ColorFrom == clNone)
    p.Kind = gtNone;
  else if (p.ColorTo == clNone)
    p.Kind = gtSolid;
  else
    p.Kind = Mirror ? gradientMirrorType_ : gradientType_;
  std::unique_ptr<TGPGraphicsPath> path;
  if (rounding_ != 0) {
    TFillRoundingType type = roundingType_;
    // With two halves, the rounding is trimmed so the seam between them stays straight: rtBoth
    // becomes rtTop for the upper half and rtBottom for the lower, while rtBottom leaves the upper
    // half square.
    if (colorMirror_ != clNone) {
      if (!Mirror)
        type = type == rtNone || type == rtBottom ? rtNone : type == rtTop || type == rtBoth ? rtTop : type;
      else
        type = type == rtNone || type == rtTop ? rtNone : type == rtBottom || type == rtBoth ? rtBottom : type;
    }
    path = CreateRoundRectPath(R, rounding_, type);
  }
  p.Path = path.get();
  p.UsePath = path != nullptr;
  // Only a tiled picture serves as a texture. With other positions the texture part paints
  // nothing, and Fill places the picture afterwards.
  p.Picture = backGroundPicturePosition_ == ppTiled ? &backGroundPicture_ : nullptr;
  p.Angle = angle_;
  p.Mirror = Mirror;
  if (path) {
    const int saved = G.GetSmoothingMode();
    G.SetSmoothingMode(4);
    PaintFillPart(p);
    // A negative reading is not a mode that can be set again, so 0 is put back instead.
    G.SetSmoothingMode(saved < 0 ? 0 : saved);
  } else {
    PaintFillPart(p);
  }
}

void TGDIPFill::DrawPictureIn(TGPGraphics& G, const GpRectF& R, TQvGDIPPicture& Pic, TFillPicturePosition Position,
                              int Left, int Top, int W, int H, bool Aspect, TPictureMode Mode) {
  TRect area = RoundedArea(R);
  // For the other positions Left and Top shift the whole area, so they act as an offset from the
  // aligned place; for ppCustom they pass through as the place itself.
  if (Position != ppCustom) area = Bounds(area.Left + Left, area.Top + Top, area.Width(), area.Height());
  DrawFillPicture(G, area, Left, Top, W, H, Position, Aspect, Mode, Pic);
}

void TGDIPFill::DrawGlow(TGPGraphics& G, const GpRectF& R) {
  if (glow_ == gmNone) return;
  // Needed because the radial ellipse below is far taller than the rectangle.
  TGPRegion clip(R);
  G.SetClip(&clip, 0);
  const GpRectF g = MakeGPRect(R.X + 1, R.Y + 1, R.Width - 2, R.Height - 2);
  if (glow_ == gmGradient || glow_ == gmRadialGradient) {
    auto outline = CreateRoundRectPath(g, rounding_, roundingType_);
    TGPPen pen(ColorToGPColor(200, glowGradientColor_), 1);
    G.DrawPath(&pen, outline.get());
    // Paints a strip whose ends taper to the corners: a rectangle starting 5 units in from each
    // side, plus a triangle at each end that is full height next to the rectangle and narrows to a
    // point at the outer edge.
    auto band = [&](const GpRectF& b, std::uint8_t topAlpha, std::uint8_t bottomAlpha, float edgeY, float innerY) {
      TGPLinearGradientBrush brush(MakeGPRect(b.X - 1, b.Y - 1, b.Width + 2, b.Height + 2),
                                   ColorToGPColor(topAlpha, glowGradientColor_),
                                   ColorToGPColor(bottomAlpha, glowGradientColor_), 1);
      const GpPoint left[3] = {MakeGPPoint(RoundEven(g.X), RoundEven(edgeY)),
                               MakeGPPoint(RoundEven(g.X + 5), RoundEven(edgeY)),
                               MakeGPPoint(RoundEven(g.X + 5), RoundEven(innerY))};
      const GpPoint right[3] = {MakeGPPoint(RoundEven(g.X + g.Width), RoundEven(edgeY)),
                                MakeGPPoint(RoundEven(g.X + g.Width - 5), RoundEven(edgeY)),
                                MakeGPPoint(RoundEven(g.X + g.Width - 5), RoundEven(innerY))};
      for (const GpPoint* tri : {left, right}) {
        TGPGraphicsPath path;
        path.AddPolygon(tri, 3);
        G.FillPath(&brush, &path);
      }
      G.FillRectangleF(&brush, b);
    };
    // The top strip fades out downwards over 4 units and the bottom one fades in over 7. With g.Y
    // 1 and g.Height 20 they cover 1 to 5 and 14 to 21.
    band(MakeGPRect(g.X + 5, g.Y, g.Width - 10, 4), 175, 0, g.Y, g.Y + 4);
    const float b = g.Y + g.Height;
    band(MakeGPRect(g.X + 5, g.Y + g.Height - 7, g.Width - 10, 7), 0, 220, b, b - 7);
  }
  if (glow_ == gmRadial || glow_ == gmRadialGradient) {
    // Three heights tall and starting half a height above, the ellipse has its centre on the
    // bottom edge: for g.Y 0 and height 20 it spans -10 to 50 with the centre at 20. The glow thus
    // rises from the bottom middle, and its lower half is clipped away.
    const GpRectF e = MakeGPRect(g.X + 10, g.Y - g.Height / 2, g.Width - 20, 3 * g.Height);
    TGPGraphicsPath ellipse;
    ellipse.AddEllipseRect(e);
    TGPPathGradientBrush brush(&ellipse);
    brush.SetCenterPointF(MakeGPPointF(e.X + e.Width / 2, e.Y + e.Height / 2));
    brush.SetCenterColor(ColorToGPColor(150, glowRadialColor_));
    // Alpha 0 at the rim lets the glow fade out completely.
    const ARGB surround = ColorToGPColor(0, color_);
    int count = 1;
    brush.SetSurroundColors(&surround, count);
    G.FillPath(&brush, &ellipse);
  }
  G.ResetClip();
}

GpRectF TGDIPFill::Fill(TGPGraphics* Graphics, const GpRectF& Rect, std::uint8_t BorderOpacity, std::uint8_t Opacity,
                        std::uint8_t OpacityTo, std::uint8_t OpacityMirror, std::uint8_t OpacityMirrorTo) {
  // Since 255 stands for the property, it cannot force full opacity: with a property of 100,
  // passing 255 paints at 100 while 254 paints at 254.
  const std::uint8_t bo = BorderOpacity == 255 ? borderOpacity_ : BorderOpacity;
  const std::uint8_t op = Opacity == 255 ? opacity_ : Opacity;
  const std::uint8_t opTo = OpacityTo == 255 ? opacityTo_ : OpacityTo;
  const std::uint8_t opM = OpacityMirror == 255 ? opacityMirror_ : OpacityMirror;
  const std::uint8_t opMTo = OpacityMirrorTo == 255 ? opacityMirrorTo_ : OpacityMirrorTo;
  GpRectF R = Rect;
  // Without a surface the rectangle comes back unchanged and focusRect_ keeps its value from the
  // previous call.
  if (Graphics == nullptr) return R;
  TGPGraphics& G = *Graphics;
  const bool border = borderWidth_ > 0 && borderColor_ != clNone;

  // A rectangle exactly one unit thick is treated as a separator line: shadow and body are
  // skipped, but the steps after this block still run.
  if (R.Height == 1.0f || R.Width == 1.0f) {
    if (border) {
      TGPPen pen(ColorToGPColor(bo, borderColor_), float(borderWidth_));
      G.DrawLine(&pen, R.X, R.Y, R.X + R.Width, R.Y + R.Height);
    }
  } else {
    // Shadow.
    const int o = shadowOffset_;
    // The shadow is painted first, then R shrinks so that the body covers all but the visible rim.
    // For 100 x 40 at the origin and an offset of 4, the body becomes 92 x 32 at (4, 4) for
    // stSurround, 96 x 36 for stRightBottom and 100 x 36 for stBottom.
    if (o > 0 && shadowColor_ != clNone) {
      if (shadowType_ == stRightBottom || shadowType_ == stSurround) {
        auto path = shadowType_ == stSurround ? CreateRoundRectPath(R, o, rtBoth)
                                              : CreateRoundRectPath(R, rounding_, roundingType_);
        TGPPathGradientBrush brush(path.get());
        brush.SetWrapMode(4);
        const ARGB shade = ColorToGPColor(180, shadowColor_);
        const ARGB colors[3] = {0, shade, shade};
        // Positions run from the outline at 0 to the centre at 1, so the shadow is transparent at
        // its edge and reaches full shade a tenth of the way in.
        const float positions[3] = {0.0f, 0.1f, 1.0f};
        brush.SetInterpolationColors(colors, positions, 3);
        G.FillPath(&brush, path.get());
        if (shadowType_ == stSurround) {
          R.X += o;
          R.Y += o;
          R.Width -= 2 * o;
          R.Height -= 2 * o;
        } else {
          R.Width -= o;
          R.Height -= o;
        }
      } else {
        // The strip is twice the offset tall; the body hides its upper half, where the shadow is
        // strongest.
        DrawRadialGradient(G, MakeGPRect(R.X, R.Y + R.Height - 2 * o, R.Width, 2.0f * o), shadowColor_, 0,
                           shadowColor_, 255, true, rounding_, rtBottom);
        R.Height -= o;
      }
    }
    // Body.
    const TColor highlight = colorTo_ == clNone ? color_ : colorTo_;
    // Hatch and texture bodies are not split, even when a mirror colour is set.
    if (gradientType_ == gtHatch || gradientType_ == gtTexture || colorMirror_ == clNone) {
      if (gradientType_ == gtRadial) {
        if (color_ != clNone) DrawRadialGradient(G, R, color_, op, highlight, opTo, true, rounding_, roundingType_);
      } else {
        FillPart(G, R, false, op, opTo);
      }
    } else {
      const float h = R.Height / 2;
      // The halves overlap by two units so that no gap shows at the seam: at height 40 the upper
      // covers 0 to 21 and the lower 19 to 40. The lower half is painted second and wins in the
      // overlap.
      const GpRectF upper = MakeGPRect(R.X, R.Y, R.Width, R.Height - h + 1);
      const GpRectF lower = MakeGPRect(R.X, R.Y + h - 1, R.Width, R.Height - h + 1);
      if (gradientType_ == gtRadial) {
        if (color_ != clNone) DrawRadialGradient(G, upper, color_, op, highlight, opTo, true, rounding_, rtTop);
      } else {
        FillPart(G, upper, false, op, opTo);
      }
      // The radial mirror swaps the roles of its colours: the end colour is the base and the start
      // colour is the highlight, which rises from the bottom edge.
      if (gradientMirrorType_ == gtRadial) {
        if (colorMirror_ != clNone)
          DrawRadialGradient(G, lower, colorMirrorTo_ == clNone ? colorMirror_ : colorMirrorTo_, opMTo, colorMirror_,
                             opM, false, rounding_, rtBottom);
      } else {
        FillPart(G, lower, true, opM, opMTo);
      }
    }
    // Background picture inside the outline.
    if (backGroundPictureMode_ == pmInsideFill && !backGroundPicture_.Empty() && gradientType_ == gtTexture) {
      backGroundPicture_.GetImageSizes();
      auto path = CreateRoundRectPath(R, rounding_, roundingType_);
      TGPRegion region(path.get());
      G.SetClip(&region, 0);
      DrawPictureIn(G, R, backGroundPicture_, backGroundPicturePosition_, backGroundPictureLeft_,
                    backGroundPictureTop_, backGroundPicture_.Width(), backGroundPicture_.Height(),
                    backGroundPictureAspectRatio_, backGroundPictureAspectMode_);
      G.ResetClip();
    }
    // Border.
    if (border) {
      auto path = CreateRoundRectPath(R, rounding_, roundingType_);
      TGPPen pen(ColorToGPColor(bo, borderColor_), float(borderWidth_));
      pen.SetDashStyle(0);
      G.DrawPath(&pen, path.get());
    }
  }
  DrawGlow(G, R);
  const float b = float(borderWidth_);
  // The inset uses the border width even when the border colour is clNone and no border is drawn.
  focusRect_ = MakeGPRect(R.X + b, R.Y + b, R.Width - 2 * b, R.Height - 2 * b);
  if (focus_) {
    const int saved = G.GetSmoothingMode();
    G.SetSmoothingMode(0);
    // Reducing the radius by the border width keeps the focus corners parallel to the border:
    // rounding 8 and width 2 give 6. A result of zero or below gives square corners.
    auto path = CreateRoundRectPath(focusRect_, rounding_ - borderWidth_, roundingType_);
    TGPPen pen(ColorToGPColor(op, focusColor_), 1.0f);
    pen.SetDashStyle(2);
    G.DrawPath(&pen, path.get());
    G.SetSmoothingMode(saved < 0 ? 0 : saved);
  }
  // In this mode the picture is not clipped to the outline and covers the border, glow and focus
  // outline.
  if (backGroundPictureMode_ == pmOutsideFill && !backGroundPicture_.Empty() && gradientType_ == gtTexture) {
    backGroundPicture_.GetImageSizes();
    DrawPictureIn(G, R, backGroundPicture_, backGroundPicturePosition_, backGroundPictureLeft_, backGroundPictureTop_,
                  backGroundPicture_.Width(), backGroundPicture_.Height(), backGroundPictureAspectRatio_,
                  backGroundPictureAspectMode_);
  }
  if (!picture_.Empty()) {
    picture_.GetImageSizes();
    // The custom size replaces the picture's own width and height; for ppStretched it matters only
    // as the proportions to keep, and for ppTiled not at all.
    const int w = pictureSize_ == psCustom ? pictureWidth_ : picture_.Width();
    const int h = pictureSize_ == psCustom ? pictureHeight_ : picture_.Height();
    DrawPictureIn(G, R, picture_, picturePosition_, pictureLeft_, pictureTop_, w, h, pictureAspectRatio_,
                  pictureAspectMode_);
  }
  return R;
}
