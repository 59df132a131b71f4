// Painting of the watch: the face (background, outline, marks, numbers, AM/PM box) into a kept
// picture, then the hands and the centre point on top.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/base/date_values.h"
#include "platform/graphics/canvas.h"
#include "ui/dropdown/watch.h"
#include "ui/gdiplus/qv_gdip.h"

namespace {
// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double V) { return static_cast<int>(std::nearbyint(V)); }

// A clock point: angle clockwise from 12 o'clock.
GpPointF ClockPoint(float cx, float cy, double degrees, double distance) {
  // Screen y grows downwards, so the cosine is subtracted: 90 degrees at distance 10 gives (cx +
  // 10, cy). A negative distance lands on the opposite side of the centre, which is how DrawHands
  // gets the tails of the hands.
  const double a = WatchDegToRad(degrees);
  return {float(cx + distance * std::sin(a)), float(cy - distance * std::cos(a))};
}

// The stored colour's red, green and blue bytes at an alpha (a system colour is not resolved).
ARGB RawColor(TColor c, unsigned alpha) {
  // TColor holds red in its lowest byte and blue in its third, so the bytes are picked apart here:
  // 0x0000FF at alpha 80 becomes a translucent red.
  const auto v = static_cast<std::uint32_t>(c);
  return MakeARGBColor(alpha, v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Four straight edges joined by quarter arcs of 2r x 2r squares.
void AddRoundRect(TGPGraphicsPath& P, float x, float y, float w, float h, float r) {
  // The path runs clockwise from the left end of the top left corner, each arc ending where the
  // next edge begins. With r = 8 each corner arc is cut from a 16 x 16 square.
  const float d = 2 * r;
  P.AddArc(x, y, d, d, 180, 90);
  P.AddLine(x + r, y, x + w - r, y);
  P.AddArc(x + w - d, y, d, d, 270, 90);
  P.AddLine(x + w, y + r, x + w, y + h - r);
  P.AddArc(x + w - d, y + h - d, d, d, 0, 90);
  P.AddLine(x + w - r, y + h, x + r, y + h);
  P.AddArc(x, y + h - d, d, d, 90, 90);
  P.AddLine(x, y + h - r, x, y + r);
  P.CloseFigure();
}

std::unique_ptr<TGPFontFamily> FamilyFor(const TFont& F) {
  std::u16string name;
  // The cast to unsigned char keeps bytes above 0x7F from being sign-extended into 0xFFxx code
  // units.
  for (char c : F.Name()) name.push_back(static_cast<unsigned char>(c));
  auto family = std::make_unique<TGPFontFamily>(name);
  // A family that could not be created has no native handle; Arial takes its place, so that the
  // font built in DrawAMPMText has a family to start from.
  if (family->Native() == nullptr) family = std::make_unique<TGPFontFamily>(u"Arial");
  return family;
}

int GPFontStyle(const TFont& F) {
  // Each font style adds its own bit, so bold with underline gives 1 + 4 = 5.
  return ((F.Style() & fsBold) ? 1 : 0) | ((F.Style() & fsItalic) ? 2 : 0) | ((F.Style() & fsUnderline) ? 4 : 0);
}
}  // namespace

TRect TQvWatch::AMPMRect() {
  if (!showAMPM_) return Rect(-1, -1, -1, -1);
  // Measuring needs a canvas with the font selected. A bitmap of its own leaves the font of the
  // control's canvas alone and lets the box be computed outside painting too.
  TBitmap scratch(1, 1);
  scratch.Canvas().Font().Assign(appearance_->AMPMFont());
  // "AM" is measured even while "PM" is shown, so the box keeps its size when the half of the day
  // changes.
  const TSize s = scratch.Canvas().TextExtent("AM");
  const TPoint c = FaceCenter();
  const int R = FaceRadius();
  // The box is the text plus 4 pixels on either side, with its top a third of the way down the
  // space between centre and rim. A text of 20 x 13 on a face of radius 100 gives a box 28 wide,
  // starting 14 left of the centre and RoundEven(87 / 3.0) = 29 below it.
  const int w = s.cx + 8, h = s.cy;
  const int left = c.X - w / 2, top = c.Y + RoundEven((R - h) / 3.0);
  return Rect(left, top, left + w, top + h);
}

void TQvWatch::Paint() { PaintTo(Canvas()); }

void TQvWatch::PaintTo(TCanvas& Canvas) {
  const int W = ClientWidth(), H = ClientHeight();
  // The face picture is resized only when the client size differs, but its content is painted anew
  // on every call. The hands go onto the target canvas after the copy, so face_ itself holds no
  // hands.
  if (face_.Width() != W || face_.Height() != H) face_.SetSize(W, H);
  PaintFace(face_.Canvas());
  Canvas.CopyRect(Rect(0, 0, W, H), face_.Canvas(), Rect(0, 0, W, H));
  DrawHands(Canvas);
}

void TQvWatch::PaintFace(TCanvas& Canvas) {
  // The whole rectangle is filled first, since a circle or rounded shape leaves the corners
  // uncovered; the parent's colour makes them blend in.
  Canvas.Brush().SetColor(Parent() != nullptr ? Parent()->Color() : Color());
  Canvas.FillRect(Rect(0, 0, ClientWidth(), ClientHeight()));
  {
    // This graphics object lives only inside the block: GDI+ can hold back its output, and
    // DrawNumbers writes through the plain canvas. Ending it first keeps the numbers above the
    // background and marks; the AM/PM box then gets a new one.
    TGPGraphics g(Canvas);
    g.SetSmoothingMode(4);
    DrawBackground(g);
    DrawOutline(g);
    DrawMarks(g);
  }
  DrawNumbers(Canvas);
  TGPGraphics g(Canvas);
  g.SetSmoothingMode(4);
  DrawAMPMBox(Canvas, g);
}

// --- background

void TQvWatch::DrawBackground(TGPGraphics& G) {
  const TWatchAppearance& a = *appearance_;
  const int W = ClientWidth(), H = ClientHeight();
  const TPoint c = FaceCenter();
  const float R = float(FaceRadius());
  // A picture replaces the colours, the gradient and the shape: both branches below return before
  // the shape is built.
  if (!a.Picture().Empty()) {
    std::vector<std::uint8_t> bytes = a.Picture().Graphic()->SaveToBytes();
    TGPBitmap image(bytes.data(), bytes.size());
    // Pictures of this format are drawn at their own size from the top left corner; the others are
    // stretched over the client area with one colour left out.
    if (image.GetFormat() == 6) {
      G.DrawImageAt(&image, 0, 0);
      return;
    }
    // The top left pixel picks the transparent colour. Lower and upper key are equal, so only
    // exact matches drop out, but they do so everywhere: a white corner also removes pure white
    // inside the picture.
    ARGB key = 0;
    image.GetPixel(0, 0, key);
    TGPImageAttributes attributes;
    attributes.SetColorKey(key, key);
    G.DrawImageRectRect(&image, MakeGPRect(0, 0, float(W), float(H)), 0, 0, float(image.GetWidth()),
                        float(image.GetHeight()), 2, &attributes);
    return;
  }
  const TColor from = a.BackgroundColor();
  // Without a second colour both ends of the gradient are the same, which gives a plain fill
  // through the same code.
  const TColor to = a.BackgroundColorTo() == clNone ? from : a.BackgroundColorTo();
  TGPGraphicsPath shape;
  switch (a.Shape()) {
    // Only the circle depends on the centre and radius; both rectangle shapes cover the whole
    // client area.
    case wsCircle: shape.AddEllipse(c.X - R, c.Y - R, 2 * R, 2 * R); break;
    case wsRect: shape.AddPolygon(std::array<GpPoint, 4>{{{0, 0}, {W, 0}, {W, H}, {0, H}}}.data(), 4); break;
    case wsRoundRect: AddRoundRect(shape, 0, 0, float(W), float(H), 8); break;
  }
  if (a.BackgroundGradient() == wgRadial) {
    // The colour runs from the face's centre to the outline of the shape, and a single surround
    // colour serves the entire outline.
    TGPPathGradientBrush brush(&shape);
    brush.SetCenterColor(ColorToARGB(from));
    brush.SetCenterPointF(MakeGPPointF(float(c.X), float(c.Y)));
    const ARGB rim = RawColor(to, 255);
    int n = 1;
    brush.SetSurroundColors(&rim, n);
    G.FillPath(&brush, &shape);
    return;
  }
  const int mode = a.BackgroundGradient() == wgVertical ? 1 : a.BackgroundGradient() == wgDiagonalForward ? 2 : 3;
  // The gradient is laid over the client rectangle, not the shape. In a control wider than it is
  // high, a circle with a diagonal gradient therefore shows only the middle part of the colour
  // range.
  TGPLinearGradientBrush brush(MakeGPRect(0, 0, float(W), float(H)), ColorToARGB(from), ColorToARGB(to), mode);
  G.FillPath(&brush, &shape);
}

void TQvWatch::DrawOutline(TGPGraphics& G) {
  const TWatchAppearance& a = *appearance_;
  // The early return is needed because GDI+ still draws a thin line with a pen of width 0.
  if (a.BorderWidth() < 1) return;
  const TPoint c = FaceCenter();
  const float R = float(FaceRadius());
  TGPPen pen(ColorToARGB(a.BorderColor()), float(a.BorderWidth()));
  // One pixel less, because the right and bottom lines are drawn at x = W and y = H: a client
  // width of 100 has its last column at 99.
  const float W = float(ClientWidth() - 1), H = float(ClientHeight() - 1);
  switch (a.Shape()) {
    case wsCircle: G.DrawEllipse(&pen, c.X - R, c.Y - R, 2 * R, 2 * R); break;
    case wsRect: G.DrawRectangle(&pen, 0, 0, W, H); break;
    case wsRoundRect: {
      TGPGraphicsPath p;
      AddRoundRect(p, 0, 0, W, H, 8);
      G.DrawPath(&pen, &p);
      break;
    }
  }
}

// --- marks and numbers

void TQvWatch::DrawMarks(TGPGraphics& G) {
  const TWatchAppearance& a = *appearance_;
  if (a.TickMarks() == tmNone) return;
  const TPoint c = FaceCenter();
  // The pen straddles the outline, so half the border reaches inwards and the marks end at its
  // inner edge. The halving is in integers: a border of 5 takes off 2.
  const double Ro = FaceRadius() - a.BorderWidth() / 2;
  // Marks count their angle clockwise from 3 o'clock.
  auto mark = [&](TGPPen& pen, double t, double ri, float dx, float dy) {
    // With y growing downwards, plain cosine and sine already run clockwise: t = 90 points down to
    // 6 o'clock.
    const double r = WatchDegToRad(t);
    G.DrawLine(&pen, float(c.X + ri * std::cos(r)) + dx, float(c.Y + ri * std::sin(r)) + dy,
               float(c.X + Ro * std::cos(r)) + dx, float(c.Y + Ro * std::sin(r)) + dy);
  };
  TGPPen hourPen(ColorToARGB(a.HourColor()), float(a.HourMarkWidth()));
  // A length of 0 means in proportion to the face: with Ro = 98 the mark runs from 88.2 to 98,
  // while a length of 8 starts it at 90.
  const double hri = a.HourMarkLength() != 0 ? Ro - a.HourMarkLength() : Ro * 0.9;
  for (int t = 0; t < 360; t += 30) {
    const bool quarter = t % 90 == 0;
    // The marks at 12, 3, 6 and 9 are drawn in every mode that gets this far; the other eight need
    // tmAll or tmHours.
    if (!quarter && a.TickMarks() != tmAll && a.TickMarks() != tmHours) continue;
    if (quarter && a.HourMarkStyle() == hmsQuartDblLine) {
      // The pair is shifted across the direction of the mark: up and down at 3 and 9 o'clock, left
      // and right at 12 and 6. The two lines lie 4 pixels apart, centre to centre.
      const bool horizontal = t == 0 || t == 180;
      mark(hourPen, t, hri, horizontal ? 0 : -2, horizontal ? -2 : 0);
      mark(hourPen, t, hri, horizontal ? 0 : 2, horizontal ? 2 : 0);
    } else {
      mark(hourPen, t, hri, 0, 0);
    }
  }
  if (a.TickMarks() != tmAll) return;
  TGPPen minutePen(ColorToARGB(a.MinuteColor()), float(a.MinuteMarkWidth()));
  const double mri = a.MinuteMarkLength() != 0 ? Ro - a.MinuteMarkLength() : Ro * 0.95;
  // Six degrees are one minute. Multiples of 30 already carry an hour mark and are left out, so 48
  // minute marks remain.
  for (int t = 0; t < 360; t += 6)
    if (t % 30 != 0) mark(minutePen, t, mri, 0, 0);
}

void TQvWatch::DrawNumbers(TCanvas& Canvas) {
  const TWatchAppearance& a = *appearance_;
  if (!showNumbers_) return;
  const TPoint c = FaceCenter();
  const int Ro = FaceRadius() - a.BorderWidth() / 2;
  // L is the room kept for the hour marks. With a length of 0 it follows the face: Ro = 98 gives
  // RoundEven(9.8) + 2 = 12.
  const int L = a.HourMarkLength() != 0 ? a.HourMarkLength() : RoundEven(0.1 * Ro) + 2;
  Canvas.Font().Assign(a.HourFont());
  Canvas.SetBkMode(TRANSPARENT);
  for (int n = 1; n <= 12; ++n) {
    // With quarter marks only, the numbers are thinned out in the same way to 3, 6, 9 and 12.
    if (a.TickMarks() == tmQuartHours && n % 3 != 0) continue;
    const std::string text = std::to_string(n);
    const TSize s = Canvas.TextExtent(text);
    // Distance from the face's centre to the middle of the number. L / 2 is an integer division;
    // Ro = 98 and L = 12 give 98 - 24 - 2 + 6 = 78.
    double d = Ro - 2 * L - 2 + L / 2;
    // The two-digit numbers on the left move inwards by a share of the text height: at 16 pixels
    // 10 moves by 3 and 11 by 2.
    if (n == 10) d -= RoundEven(0.2 * s.cy);
    if (n == 11) d -= RoundEven(0.15 * s.cy);
    const double r = WatchDegToRad(n * 30.0);
    const int x = c.X + 1 + RoundEven(d * std::sin(r));
    const int y = c.Y + 1 - RoundEven(d * std::cos(r));
    // TextOut takes the top left corner, so half the text size is subtracted to centre the number
    // on its point. The 1 taken off here cancels the 1 added to x and y above.
    Canvas.TextOut(x - s.cx / 2 - 1, y - s.cy / 2 - 1, text);
  }
}

// --- AM/PM box

void TQvWatch::DrawAMPMText(TGPGraphics& G, const TRect& Box, const std::string& Text) {
  // Box only places the text. During a roll it lies partly outside the frame, so the caller has to
  // set the clip beforehand.
  const TFont& f = appearance_->AMPMFont();
  auto family = FamilyFor(f);
  TGPFont font(family.get(), float(f.Size()), GPFontStyle(f));
  TGPStringFormat format;
  format.SetAlignment(1);
  format.SetLineAlignment(1);
  // A disabled watch writes its AM/PM text in grey.
  TGPSolidBrush brush(ColorToARGB(Enabled() ? f.Color() : TColor(0x808080)));
  G.SetTextRenderingHint(4);
  G.DrawAnsiString(Text, -1, &font, MakeGPRect(float(Box.Left), float(Box.Top), float(Box.Width()), float(Box.Height())),
                   &format, &brush);
}

void TQvWatch::DrawAMPMBox(TCanvas& Canvas, TGPGraphics& G) {
  (void)Canvas;
  if (!showAMPM_) return;
  const TWatchAppearance& a = *appearance_;
  const TRect box = AMPMRect();
  const float x = float(box.Left), y = float(box.Top), w = float(box.Width()), h = float(box.Height());
  // With both colours set to clNone no frame is built, and the text stands directly on the face.
  if (a.AMPMColor() != clNone || a.AMPMBorderColor() != clNone) {
    TGPGraphicsPath frame;
    if (a.AMPMFrame() == apRect)
      frame.AddPolygon(std::array<GpPoint, 4>{{{box.Left, box.Top}, {box.Right, box.Top}, {box.Right, box.Bottom},
                                               {box.Left, box.Bottom}}}.data(), 4);
    else
      AddRoundRect(frame, x, y, w, h, 2.5f);
    if (a.AMPMColor() != clNone) {
      TGPSolidBrush fill(ColorToARGB(a.AMPMColor()));
      G.FillPath(&fill, &frame);
    }
    if (a.AMPMBorderColor() != clNone) {
      TGPPen pen(ColorToARGB(a.AMPMBorderColor()));
      G.DrawPath(&pen, &frame);
    }
  }
  if (rollStep_ <= 0) {
    DrawAMPMText(G, box, am_ ? "AM" : "PM");
    return;
  }
  // Rolling: the strip "AM" over "PM" shows an h-high window moving one pixel a step.
  TGPRegion clip(MakeGPRect(x + 1, y + 1, w - 2, h - 2));
  // The clip lies one pixel inside the box, so the moving text does not run over the border line.
  G.SetClip(&clip);
  const int inner = box.Height();
  // Offset 0 shows "AM" and offset inner shows "PM". With inner = 13 and rollStep_ = 3 a roll to
  // AM gives 3 and a roll to PM gives 10, so in both directions a smaller rollStep_ is closer to
  // the target.
  const int offset = rollToAM_ ? rollStep_ : inner - rollStep_;
  TRect amBox = box, pmBox = box;
  amBox.Top -= offset;
  amBox.Bottom -= offset;
  pmBox.Top += inner - offset;
  pmBox.Bottom += inner - offset;
  DrawAMPMText(G, amBox, "AM");
  DrawAMPMText(G, pmBox, "PM");
  G.ResetClip();
}

// --- hands

void TQvWatch::DrawHands(TCanvas& Canvas) {
  const TWatchAppearance& a = *appearance_;
  int h = 0, m = 0, s = 0, ms = 0;
  const double shown = DisplayedTime();
  DecodeTime(shown, h, m, s, ms);
  // This has to come before the reduction to 12 hours, which loses the half of the day: 15 becomes
  // 3.
  if (settings_->Auto()) FollowAM(h);
  h %= 12;
  // The hour hand moves on with the minutes, half a degree each: 3:30 gives 90 + 15 = 105 degrees.
  // The minute hand ignores the seconds and jumps 6 degrees at a time.
  const double ah = h * 30.0 + m / 12.0 * 6.0, am = m * 6.0, as = s * 6.0;
  const TPoint c = FaceCenter();
  const float cx = float(c.X), cy = float(c.Y);
  const double R = FaceRadius();
  TGPGraphics g(Canvas);
  g.SetSmoothingMode(4);
  auto line = [&](ARGB color, float width, double angle, double from, double to, float dx, float dy) {
    TGPPen pen(color, width);
    const GpPointF p = ClockPoint(cx + dx, cy + dy, angle, from), q = ClockPoint(cx + dx, cy + dy, angle, to);
    g.DrawLine(&pen, p.X, p.Y, q.X, q.Y);
  };
  auto pointer = [&](ARGB color, double angle, double tip, float dx, float dy) {
    // A four-cornered hand: tail, left corner, tip, right corner. With R = 100 the tail reaches 10
    // behind the centre and the hand is 10 wide there.
    const GpPointF pts[4] = {ClockPoint(cx + dx, cy + dy, angle, -0.1 * R),
                             ClockPoint(cx + dx, cy + dy, angle - 90, 0.05 * R),
                             ClockPoint(cx + dx, cy + dy, angle, tip),
                             ClockPoint(cx + dx, cy + dy, angle + 90, 0.05 * R)};
    TGPGraphicsPath path;
    for (int i = 0; i < 4; ++i) path.AddLine(pts[i].X, pts[i].Y, pts[(i + 1) % 4].X, pts[(i + 1) % 4].Y);
    path.CloseFigure();
    TGPSolidBrush brush(color);
    g.FillPath(&brush, &path);
  };
  const bool hourShadow = a.HourPointerShadow() != clNone, minuteShadow = a.MinutePointerShadow() != clNone;
  if (a.PointerStyle() == psPointer) {
    // Both shadows are drawn before either hand, so that no shadow falls on top of a hand. Alpha
    // 80 of 255 lets the face show through.
    if (hourShadow) pointer(RawColor(a.HourPointerShadow(), 80), ah, 0.5 * R, 1, 3);
    if (minuteShadow) pointer(RawColor(a.MinutePointerShadow(), 80), am, 0.7 * R, 1, 3);
    pointer(ColorToARGB(a.HourPointer()), ah, 0.5 * R, 0, 0);
    pointer(ColorToARGB(a.MinutePointer()), am, 0.7 * R, 0, 0);
  } else {
    // T is the length of the tail behind the centre; psShortLine starts its hands at the centre
    // itself.
    const double T = a.PointerStyle() == psShortLine ? 0 : 0.1 * R;
    if (hourShadow) line(RawColor(a.HourPointerShadow(), 80), a.HourPointerSize(), ah, -T, 0.46 * R, -1, 3);
    if (minuteShadow) line(RawColor(a.MinutePointerShadow(), 80), a.MinutePointerSize(), am, -T, 0.65 * R, 0, 3);
    const ARGB hc = ColorToARGB(a.HourPointer()), mc = ColorToARGB(a.MinutePointer());
    line(hc, a.HourPointerSize(), ah, -T, 0.5 * R, 0, 0);
    line(mc, a.MinutePointerSize(), am, -T, 0.7 * R, 0, 0);
    if (a.PointerStyle() == psLineArrow) {
      // Two strokes run from points beside the hand to its tip. With R = 100 the hour head starts
      // 40 * sin 10 = 6.9 to each side and the minute head 60 * sin 7 = 7.3, so the smaller angle
      // keeps both about equally wide.
      auto head = [&](ARGB color, float width, double angle, double base, double tip, double spread) {
        TGPPen pen(color, width);
        const GpPointF t = ClockPoint(cx, cy, angle, tip);
        const GpPointF l = ClockPoint(cx, cy, angle + spread, base), r = ClockPoint(cx, cy, angle - spread, base);
        g.DrawLine(&pen, l.X, l.Y, t.X, t.Y);
        g.DrawLine(&pen, t.X, t.Y, r.X, r.Y);
      };
      head(hc, a.HourPointerSize(), ah, 0.4 * R, 0.5 * R, 10);
      head(mc, a.MinutePointerSize(), am, 0.6 * R, 0.7 * R, 7);
    }
  }
  if (settings_->Auto() && settings_->Second())
    line(ColorToARGB(a.SecondPointer()), a.SecondPointerSize(), as, -0.2 * R, 0.9 * R, 0, 0);
  // Drawn last, to cover the place where the hands cross.
  DrawCenterPoint(g);
}

void TQvWatch::DrawCenterPoint(TGPGraphics& G) {
  const TWatchAppearance& a = *appearance_;
  const int c = a.CenterPointSize();
  if (c == 0) return;
  const TPoint p = FaceCenter();
  auto circle = [&](double d) { return MakeGPRect(float(p.X - d / 2), float(p.Y - d / 2), float(d), float(d)); };
  if (a.CenterPointColor() != clNone) {
    TGPSolidBrush b(ColorToARGB(a.CenterPointColor()));
    const GpRectF r = circle(c);
    G.FillEllipse(&b, r.X, r.Y, r.Width, r.Height);
  }
  int k = 0;
  if (a.CenterPointOuterBorderColor() != clNone) {
    // k is the outer ring's pen width and also narrows the inner ring. Size 20 gives an outer ring
    // 4 wide on diameter 20 and an inner ring 2 wide on diameter 16; without an outer ring k stays
    // 0 and the inner ring takes the full diameter.
    k = RoundEven(0.2 * c);
    TGPPen pen(ColorToARGB(a.CenterPointOuterBorderColor()), float(k));
    const GpRectF r = circle(c);
    G.DrawEllipse(&pen, r.X, r.Y, r.Width, r.Height);
  }
  if (a.CenterPointBorderColor() != clNone) {
    TGPPen pen(ColorToARGB(a.CenterPointBorderColor()), float(RoundEven(0.1 * c)));
    const GpRectF r = circle(c - k);
    G.DrawEllipse(&pen, r.X, r.Y, r.Width, r.Height);
  }
}
