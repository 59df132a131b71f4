// Canvas operations that read pixels or keep state: flood fill, brush copy, the focus frame and
// saved drawing states.
#include "platform/graphics/canvas.h"

#include <QImage>
#include <QPainter>

#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/qt_graphics.h"
#include "platform/graphics/region.h"

// One entry of the stack that SaveState pushes and RestoreState reads; region is an own copy, and
// null there means that no clipping region was selected.
struct TCanvas::SavedState {
  TFont font;
  TPen pen;
  TBrush brush;
  int bkMode = OPAQUE;
  TPoint viewportOrg;
  TRect clip;
  std::unique_ptr<TRegion> region;
};

// Works directly on the image's pixels in surface coordinates, so painting ends first and the
// viewport origin is added to x and y. Each popped seed grows into a horizontal run, which is
// painted and then seeds the rows above and below it. A clear brush, a start outside the clipping
// or a start pixel that isn't part of the area gives false.
bool TCanvas::FloodFill(int x, int y, TColor color, TFillStyle style) {
  Release();
  auto* image = dynamic_cast<QImage*>(device_);
  x += viewportOrg_.X;
  y += viewportOrg_.Y;
  if (image == nullptr || !image->valid(x, y) || brush_.Style() == TBrushStyle::bsClear) return false;
  const int w = image->width(), h = image->height();
  TRect limit = ClipRect();
  // A set clip rectangle is in drawing coordinates: with the origin at (10, 0), a left edge of 5
  // limits the fill at surface column 15.
  if (!clip_.IsEmpty()) limit = Rect(limit.Left + viewportOrg_.X, limit.Top + viewportOrg_.Y,
                                     limit.Right + viewportOrg_.X, limit.Bottom + viewportOrg_.Y);
  limit.Left = std::max(limit.Left, 0);
  limit.Top = std::max(limit.Top, 0);
  limit.Right = std::min(limit.Right, w);
  limit.Bottom = std::min(limit.Bottom, h);
  if (!limit.Contains({x, y})) return false;
  const QRgb key = ToQColor(color).rgb() & 0xFFFFFF;
  const QRgb fill = ToQColor(brush_.Color()).rgb();
  auto pixel = [&](int px, int py) { return image->pixel(px, py) & 0xFFFFFF; };
  // A pixel belongs to the area: fsSurface, it has the key colour; fsBorder, it has not.
  auto inside = [&](int px, int py) {
    const bool isKey = pixel(px, py) == key;
    return style == TFillStyle::fsSurface ? isKey : !isKey;
  };
  if (!inside(x, y)) return false;
  if ((fill & 0xFFFFFF) == key && style == TFillStyle::fsSurface) return true;
  // Needed for fsBorder: a painted pixel usually still differs from the border colour, so without
  // this mark it would count as open again and the fill would not end.
  std::vector<std::uint8_t> done(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  std::vector<TPoint> stack{{x, y}};
  while (!stack.empty()) {
    const TPoint p = stack.back();
    stack.pop_back();
    int l = p.X;
    auto open = [&](int px, int py) {
      return px >= limit.Left && px < limit.Right && py >= limit.Top && py < limit.Bottom &&
             !done[static_cast<std::size_t>(py) * static_cast<std::size_t>(w) + static_cast<std::size_t>(px)] &&
             inside(px, py);
    };
    // Two runs can seed the same stretch, so it may already be painted when its second seed is
    // popped.
    if (!open(l, p.Y)) continue;
    while (open(l - 1, p.Y)) --l;
    int r = p.X;
    while (open(r + 1, p.Y)) ++r;
    for (int px = l; px <= r; ++px) {
      done[static_cast<std::size_t>(p.Y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(px)] = 1;
      image->setPixel(px, p.Y, fill);
    }
    // One seed per open stretch is enough, as it grows both ways when popped. For a run of 2..9
    // below a row open at 0..4 and 7..8, the seeds are 2 and 7, and 2 later reaches back to 0.
    for (int dy : {-1, 1}) {
      const int ny = p.Y + dy;
      for (int px = l; px <= r; ++px)
        if (open(px, ny) && (px == l || !open(px - 1, ny))) stack.push_back({px, ny});
    }
  }
  return true;
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap& bitmap, const TRect& source, TColor color) {
  QPainter* p = Painter();
  if (p == nullptr || dest.IsEmpty() || source.IsEmpty()) return;
  // A copy, so the bitmap keeps its pixels; 32 bits per pixel let the loop read each scan line as
  // QRgb values.
  QImage part = bitmap.Image().copy(ToQRect(source)).convertToFormat(QImage::Format_RGB32);
  const QRgb key = ToQColor(color).rgb() & 0xFFFFFF;
  const QRgb fill = ToQColor(brush_.Color()).rgb();
  for (int y = 0; y < part.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
    for (int x = 0; x < part.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key) line[x] = fill;
  }
  p->drawImage(ToQRect(dest), part);
}

void TCanvas::DrawFocusRect(const TRect& r) {
  QPainter* p = Painter();
  if (p == nullptr || r.IsEmpty()) return;
  p->save();
  // XOR with white inverts a pixel, and the same XOR again brings it back.
  p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p->setPen(Qt::NoPen);
  const QColor white(255, 255, 255);
  auto dot = [&](int x, int y) { p->fillRect(QRect(x, y, 1, 1), white); };
  // Every other pixel along the frame, the pattern anchored at the surface's origin.
  for (int x = r.Left; x < r.Right; ++x) {
    if (((x + r.Top) & 1) == 0) dot(x, r.Top);
    // In a frame one row high the bottom row is the top row; a second XOR would erase the dots
    // just drawn.
    if (r.Bottom - 1 > r.Top && ((x + r.Bottom - 1) & 1) == 0) dot(x, r.Bottom - 1);
  }
  // Leaves out the first and last row, whose corner dots are already drawn and would be inverted
  // back.
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
    if (((r.Left + y) & 1) == 0) dot(r.Left, y);
    if (r.Right - 1 > r.Left && ((r.Right - 1 + y) & 1) == 0) dot(r.Right - 1, y);
  }
  p->restore();
}

int TCanvas::SaveState() {
  auto state = std::make_shared<SavedState>();
  state->font = font_;
  state->pen.Assign(pen_);
  state->brush.Assign(brush_);
  state->bkMode = bkMode_;
  state->viewportOrg = viewportOrg_;
  state->clip = clip_;
  if (clipRegion_) state->region = std::make_unique<TRegion>(*clipRegion_);
  saved_.push_back(std::move(state));
  // The id is the depth of the stack after the push, so the first saved state is 1.
  return static_cast<int>(saved_.size());
}

void TCanvas::RestoreState(int id) {
  if (saved_.empty()) return;
  if (id < 0) id = static_cast<int>(saved_.size());
  if (id < 1 || id > static_cast<int>(saved_.size())) return;
  const std::shared_ptr<SavedState> state = saved_[static_cast<std::size_t>(id - 1)];
  // Drops the restored state and those saved after it: with three saved, id 2 applies the second
  // and leaves one. The shared pointer taken above keeps the state alive past this.
  saved_.resize(static_cast<std::size_t>(id - 1));
  font_.Assign(state->font);
  pen_.Assign(state->pen);
  brush_.Assign(state->brush);
  bkMode_ = state->bkMode;
  SetViewportOrg(state->viewportOrg.X, state->viewportOrg.Y);
  SelectClipRegion(state->region.get());
  // Must follow SelectClipRegion, which removes the clip rectangle too when given null.
  SetClipRect(state->clip);
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
  QPainter* p = Painter();
  if (p == nullptr || right - left < 1 || bottom - top < 1) return;
  p->save();
  ApplyPen(*p);
  SetShapeBrush(*p, brush_);
  p->setClipRect(QRect(left, top, right - left, bottom - top), Qt::IntersectClip);
  // Qt's one-pixel outline falls one pixel beyond the rectangle's right and bottom, hence the - 1;
  // the clip above holds back wider pens. Qt takes corner radii, so the ellipse's width and height
  // are halved.
  p->drawRoundedRect(QRect(left, top, right - left - 1, bottom - top - 1), cornerWidth / 2.0, cornerHeight / 2.0);
  p->restore();
}

void TCanvas::CombineClipRegion(const TRegion& region, int op) {
  TRegion current = clipRegion_ ? *clipRegion_ : TRegion(ClipRect());
  if (clipRegion_ && !clip_.IsEmpty()) current.Combine(TRegion(clip_), TRegionOp::roAnd);
  current.Combine(region, static_cast<TRegionOp>(op));
  // The rectangle is already part of current; left set, it would go on cutting off whatever roOr
  // adds outside it.
  clip_ = TRect{};
  SelectClipRegion(&current);
}

void TCanvas::ExcludeClipRect(const TRect& r) { CombineClipRegion(TRegion(r), static_cast<int>(TRegionOp::roDiff)); }
