// Brushes of the flat drawing layer: solid, hatch (an 8 x 8 pattern per style), texture tiled
// from the surface origin, linear gradients (optionally interpolated in linear light) and path
// gradients from a centre colour to the outline's colours. Every brush but the solid one is drawn
// by computing the colour of each covered pixel (see FillShape).
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "platform/graphics/gdiplus/gdiplus_internal.h"

namespace {

// Thresholds for ordered dithering: each value from 0 to 63 occurs once, so taking those below n
// sets exactly n of the 64 pixels, spread over the tile.
constexpr int Bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                             {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
                             {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
                             {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};

using Pattern = std::array<std::uint8_t, 8>;

// Builds a pattern from a test on (x, y): one byte per row with the leftmost pixel in the highest
// bit, the layout GpHatchBrush::At reads.
template <class F>
Pattern Make(F set) {
  Pattern p{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (set(x, y)) p[y] |= static_cast<std::uint8_t>(0x80 >> x);
  return p;
}

// The pixel count is cut to a whole number: 25 gives 16 pixels of 64, 5 gives 3.
Pattern Percent(int percent) {
  return Make([percent](int x, int y) { return Bayer[y][x] < percent * 64 / 100; });
}

// A remainder that stays within 0 and m - 1 for negative a too: Mod(-1, 8) is 7 where % gives -1.
// Patterns and textures need this left of and above the origin.
int Mod(int a, int m) { return ((a % m) + m) % m; }

// The index is the hatch style number that callers pass, so entries must keep their places.
std::array<Pattern, HatchStyleCount> MakeTable() {
  std::array<Pattern, HatchStyleCount> t{};
  t[0] = Make([](int, int y) { return y == 0; });                               // horizontal
  t[1] = Make([](int x, int) { return x == 0; });                               // vertical
  t[2] = Make([](int x, int y) { return x == y; });                             // forward diagonal
  t[3] = Make([](int x, int y) { return x == 7 - y; });                         // backward diagonal
  t[4] = Make([](int x, int y) { return x == 0 || y == 0; });                   // cross
  t[5] = Make([](int x, int y) { return x == y || x == 7 - y; });               // diagonal cross
  const int percents[] = {5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90};       // 6 .. 17
  for (int i = 0; i < 12; ++i) t[6 + i] = Percent(percents[i]);
  // y grows downwards, so a constant x - y runs down to the right and a constant x + y runs up.
  // The periods 4 and 8 divide the tile size, which lets the stripes join across tiles.
  t[18] = Make([](int x, int y) { return Mod(x - y, 4) == 0; });                // light downward diagonal
  t[19] = Make([](int x, int y) { return Mod(x + y, 4) == 3; });                // light upward diagonal
  t[20] = Make([](int x, int y) { return Mod(x - y, 4) < 2; });                 // dark downward diagonal
  t[21] = Make([](int x, int y) { return Mod(x + y, 4) >= 2; });                // dark upward diagonal
  t[22] = Make([](int x, int y) { return Mod(x - y, 8) < 3; });                 // wide downward diagonal
  t[23] = Make([](int x, int y) { return Mod(x + y, 8) >= 5; });                // wide upward diagonal
  t[24] = Make([](int x, int) { return x % 4 == 0; });                          // light vertical
  t[25] = Make([](int, int y) { return y % 4 == 0; });                          // light horizontal
  t[26] = Make([](int x, int) { return x % 2 == 0; });                          // narrow vertical
  t[27] = Make([](int, int y) { return y % 2 == 0; });                          // narrow horizontal
  t[28] = Make([](int x, int) { return x % 4 < 2; });                           // dark vertical
  t[29] = Make([](int, int y) { return y % 4 < 2; });                           // dark horizontal
  t[30] = Make([](int x, int y) { return y < 4 && Mod(x - y, 4) == 0; });       // dashed downward diagonal
  t[31] = Make([](int x, int y) { return y < 4 && Mod(x + y, 4) == 3; });       // dashed upward diagonal
  t[32] = Make([](int x, int y) { return (y == 0 && x < 4) || (y == 4 && x >= 4); });  // dashed horizontal
  t[33] = Make([](int x, int y) { return (x == 0 && y < 4) || (x == 4 && y >= 4); });  // dashed vertical
  t[34] = Pattern{0x80, 0x08, 0x40, 0x02, 0x10, 0x01, 0x20, 0x04};              // small confetti
  t[35] = Pattern{0x8D, 0x0C, 0xC0, 0xD8, 0x1B, 0x03, 0x30, 0xB1};              // large confetti
  t[36] = Pattern{0x81, 0x42, 0x24, 0x18, 0x81, 0x42, 0x24, 0x18};              // zig zag
  t[37] = Pattern{0x00, 0x18, 0xA4, 0x03, 0x00, 0x18, 0xA4, 0x03};              // wave
  t[38] = Pattern{0x01, 0x02, 0x04, 0x08, 0x18, 0x24, 0x42, 0x81};              // diagonal brick
  t[39] = Pattern{0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08};              // horizontal brick
  t[40] = Pattern{0x88, 0x54, 0x22, 0x45, 0x88, 0x14, 0x22, 0x51};              // weave
  t[41] = Pattern{0xAA, 0x55, 0xAA, 0x55, 0xF0, 0xF0, 0xF0, 0xF0};              // plaid
  t[42] = Pattern{0x00, 0x10, 0x08, 0x10, 0x00, 0x01, 0x80, 0x01};              // divot
  t[43] = Pattern{0xAA, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00};              // dotted grid
  t[44] = Pattern{0x80, 0x00, 0x22, 0x00, 0x08, 0x00, 0x22, 0x00};              // dotted diamond
  t[45] = Pattern{0x03, 0x84, 0x48, 0x30, 0x0C, 0x02, 0x01, 0x01};              // shingle
  t[46] = Pattern{0xFF, 0x66, 0xFF, 0x99, 0xFF, 0x66, 0xFF, 0x99};              // trellis
  t[47] = Pattern{0x77, 0x98, 0xF8, 0xF8, 0x77, 0x89, 0x8F, 0x8F};              // sphere
  t[48] = Make([](int x, int y) { return x % 4 == 0 || y % 4 == 0; });          // small grid
  t[49] = Make([](int x, int y) { return ((x / 2) + (y / 2)) % 2 == 0; });      // small checker board
  t[50] = Make([](int x, int y) { return ((x / 4) + (y / 4)) % 2 == 0; });      // large checker board
  t[51] = Pattern{0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41, 0x80};              // outlined diamond
  t[52] = Pattern{0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10, 0x00};              // solid diamond
  return t;
}

// Channel by channel, rounded half away from zero (t stays within 0 and 1, so no channel drops
// below -0.5 and adding a half then cutting the fraction rounds as lround does).
ARGB Lerp(ARGB a, ARGB b, double t) {
  ARGB out = 0;
  // Alpha is blended like the colour channels, and the colours are not weighted by it;
  // premultiplying is left to the Row methods.
  for (int shift = 0; shift < 32; shift += 8) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<ARGB>(static_cast<int>(ca + (cb - ca) * t + 0.5)) << shift;
  }
  return out;
}

// Light is taken as the 2.2th power of the channel value. Halfway between 0 and 255 in light comes
// back as 186, where Lerp gives 128.
double ToLinear(int c) { return std::pow(c / 255.0, 2.2); }
int FromLinear(double v) { return static_cast<int>(std::lround(std::pow(std::clamp(v, 0.0, 1.0), 1 / 2.2) * 255)); }

ARGB LerpLinearLight(ARGB a, ARGB b, double t) {
  // Alpha is no light value and is blended directly. The conversion to double keeps the difference
  // from wrapping around when b's alpha is smaller than a's.
  const double alpha = ((a >> 24) & 0xFF) + (((b >> 24) & 0xFF) - double((a >> 24) & 0xFF)) * t;
  ARGB out = static_cast<ARGB>(std::lround(alpha)) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const double la = ToLinear((a >> shift) & 0xFF), lb = ToLinear((b >> shift) & 0xFF);
    out |= static_cast<ARGB>(FromLinear(la + (lb - la) * t)) << shift;
  }
  return out;
}

// Brings t into 0 to 1, which GpLinearBrush::At needs for its table index. Mode 4 clamps, 0 and 2
// repeat, the others mirror: 1.25 becomes 0.25 when repeated and 0.75 when mirrored, -0.25 becomes
// 0.75 and 0.25.
double Wrap(double t, int mode) {
  if (mode == 4) return std::clamp(t, 0.0, 1.0);
  if (mode == 0 || mode == 2) return t - std::floor(t);
  const double m = t - 2 * std::floor(t / 2);  // flipped tiles mirror every other period
  return m > 1 ? 2 - m : m;
}

double Cross(QPointF a, QPointF b) { return a.x() * b.y() - a.y() * b.x(); }

// The new brush belongs to the caller, who gives it back through GdipDeleteBrush.
template <class B>
B* Create(GpBrush** out) {
  auto* b = new B;
  *out = b;
  return b;
}

// Clears the result before anything else can fail, so a creation refused later leaves a null
// pointer rather than an old one.
bool Started(GpBrush** out) {
  if (out != nullptr) *out = nullptr;
  return GdiplusStarted();
}

}  // namespace

// Steps two positions side by side: the linear and path gradients read W, hatch and texture read
// P. At gives plain ARGB, and the row is stored premultiplied.
void GpBrush::Row(QPointF W, QPointF DW, QPointF P, QPointF DP, int Count, QRgb* Out) const {
  for (int i = 0; i < Count; ++i, W += DW, P += DP) Out[i] = qPremultiply(At(W.x(), W.y(), P.x(), P.y()));
}

// The table is built on the first call and kept. Styles out of range are clamped to the first or
// last pattern.
const std::array<std::uint8_t, 8>& HatchPattern(int style) {
  static const std::array<Pattern, HatchStyleCount> table = MakeTable();
  return table[static_cast<std::size_t>(std::clamp(style, 0, HatchStyleCount - 1))];
}

ARGB GpHatchBrush::At(double, double, double px, double py) const {
  const auto& p = HatchPattern(style);
  // floor, not a plain cast: -0.5 must become -1 and so column 7, while a cast would give 0 and
  // make the column at the origin twice as wide.
  const int x = Mod(static_cast<int>(std::floor(px)), 8), y = Mod(static_cast<int>(std::floor(py)), 8);
  return (p[y] & (0x80 >> x)) != 0 ? fore : back;
}

ARGB GpTextureBrush::At(double, double, double px, double py) const {
  if (image.isNull()) return 0;
  const int x = Mod(static_cast<int>(std::floor(px)), image.width());
  const int y = Mod(static_cast<int>(std::floor(py)), image.height());
  // Reading the scan line as QRgb relies on the 32-bit format GdipCreateTexture converts to.
  return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

ARGB GpLinearBrush::At(double wx, double wy, double, double) const {
  constexpr int steps = 1024;
  // The colours are computed once, on first use. Whatever changes a colour or the gamma setting
  // must empty the table, as GdipSetLineGammaCorrection does.
  if (table.empty()) {
    table.resize(steps + 1);
    for (int i = 0; i <= steps; ++i)
      table[i] = gamma ? LerpLinearLight(color1, color2, double(i) / steps) : Lerp(color1, color2, double(i) / steps);
  }
  // ax, ay and c map a position to 0 at the first colour and 1 at the second. A t of exactly 1
  // picks entry 1024, which is why the table has steps + 1 entries.
  const double t = Wrap(ax * wx + ay * wy + c, wrap);
  return table[static_cast<std::size_t>(std::lround(t * steps))];
}

namespace {

// Grows with the direction's angle from +x towards +y, 0 to 4 over a full turn; cheaper than atan2
// and ordered the same way.
double PseudoAngle(double dx, double dy) {
  const double sum = std::abs(dx) + std::abs(dy);
  // The zero vector has no direction; 0 avoids the division by zero.
  if (sum == 0) return 0;
  // The four axes give whole numbers: +x 0, +y 1, -x 2, -y 3. The diagonal (-1, 1) has t = 0.5 and
  // gives 1.5.
  const double t = dy / sum;
  if (dx >= 0) return dy >= 0 ? t : 4 + t;
  return 2 - t;
}

constexpr int Sectors = 256;

// Each quarter turn has 64 sectors, so (1, 1) falls into 32. The min catches a direction just
// short of a full turn whose value rounds up to 4.
int SectorOf(double dx, double dy) {
  return std::min(Sectors - 1, static_cast<int>(PseudoAngle(dx, dy) * (Sectors / 4.0)));
}

// Fills the lists from (list, edge) pairs given in edge order, so each list keeps that order.
template <class Each>
void FillLists(std::vector<int>& start, std::vector<int>& edges, int lists, Each each) {
  // All lists lie one after another in edges, list i from start[i] up to start[i + 1]. Counts are
  // stored one place higher, so the running sum turns them into starts: 2, 0 and 1 entries give 0,
  // 2, 2, 3. each runs twice, to count and to fill, and must give the same pairs both times.
  start.assign(static_cast<std::size_t>(lists) + 1, 0);
  each([&](int list, int) { ++start[static_cast<std::size_t>(list) + 1]; });
  for (int i = 0; i < lists; ++i) start[i + 1] += start[i];
  edges.assign(static_cast<std::size_t>(start.back()), 0);
  // A copy of the starts serves as the write positions, so start itself stays intact.
  std::vector<int> next(start.begin(), start.end() - 1);
  each([&](int list, int edge) { edges[static_cast<std::size_t>(next[list]++)] = edge; });
}

}  // namespace

// Prepares two indexes over the outline's edges, edge i running from point i to the next one
// around: bands by height for the inside test, and sectors by direction from the centre for the
// colour. There must be at least one point; At and Row call it with three or more.
void GpPathGradientBrush::MakeLookup() const {
  const int n = static_cast<int>(points.size());
  lookup.centre = centre;
  double top = points.front().y(), bottom = top;
  for (const QPointF& p : points) {
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
  }
  // About one band per edge keeps the lists short, with 512 as the upper limit.
  const int bandCount = std::clamp(n, 1, 512);
  lookup.top = top;
  lookup.bottom = bottom;
  // The 1 keeps a flat outline from causing a division by zero.
  lookup.bandHeight = bottom > top ? (bottom - top) / bandCount : 1;
  // The lowest point would fall one band too far: with 4 bands over 0 to 100, y = 100 gives 4 and
  // is clamped to 3.
  auto band = [&](double y) { return std::clamp(static_cast<int>((y - top) / lookup.bandHeight), 0, bandCount - 1); };
  FillLists(lookup.bands.start, lookup.bands.edges, bandCount, [&](auto add) {
    for (int i = 0; i < n; ++i) {
      const double y1 = points[i].y(), y2 = points[(i + 1) % n].y();
      // A level edge can't pass the half-open height test, and leaving it out also keeps its zero
      // height out of the crossing formula's divisor.
      if (y1 == y2) continue;
      for (int b = band(std::min(y1, y2)); b <= band(std::max(y1, y2)); ++b) add(b, i);
    }
  });
  lookup.rays.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const QPointF a = points[i] - centre, e = points[(i + 1) % n] - points[i];
    // Start relative to the centre, edge vector and their cross product: the parts of Inner's
    // intersection that don't depend on the pixel.
    lookup.rays[i] = {a.x(), a.y(), e.x(), e.y(), Cross(a, e)};
  }
  FillLists(lookup.sectors.start, lookup.sectors.edges, Sectors, [&](auto add) {
    for (int i = 0; i < n; ++i) {
      const QPointF a = points[i] - centre, b = points[(i + 1) % n] - centre;
      const double cross = Cross(a, b), scale = std::hypot(a.x(), a.y()) * std::hypot(b.x(), b.y());
      // The line of such an edge passes through the centre or nearly so, or one end lies on it.
      // Its range of directions can't be told reliably, so it goes into every sector.
      if (std::abs(cross) <= 1e-6 * scale || scale == 0) {
        for (int s = 0; s < Sectors; ++s) add(s, i);
        continue;
      }
      // The directions from the centre to the edge's points sweep less than half a turn; one
      // sector more on each side absorbs rounding.
      int from = SectorOf(a.x(), a.y()), to = SectorOf(b.x(), b.y());
      // After the swap, the way from from to to follows growing angles.
      if (cross < 0) std::swap(from, to);
      // Handles ranges that pass the +x direction: from 250 to 5 the sweep is 11.
      const int sweep = ((to - from) % Sectors + Sectors) % Sectors;
      // The limit Sectors - 2 allows at most 256 steps, so no sector gets the same edge twice.
      for (int k = -1; k <= std::min(sweep + 1, Sectors - 2); ++k) add(((from + k) % Sectors + Sectors) % Sectors, i);
    }
  });
}

// Even-odd rule: a point is inside when a ray to its left crosses the outline an odd number of
// times (edges count from their upper end, inclusive, to their lower end, exclusive).
bool GpPathGradientBrush::Inside(double x, double y) const {
  if (y < lookup.top || y > lookup.bottom) return false;
  const int bandCount = static_cast<int>(lookup.bands.start.size()) - 1;
  // Must use the same formula as MakeLookup, or the band's list could lack an edge that crosses
  // this height.
  const int b = std::clamp(static_cast<int>((y - lookup.top) / lookup.bandHeight), 0, bandCount - 1);
  const std::size_t n = points.size();
  bool inside = false;
  for (int k = lookup.bands.start[b]; k < lookup.bands.start[b + 1]; ++k) {
    const int i = lookup.bands.edges[static_cast<std::size_t>(k)];
    QPointF p1 = points[i], p2 = points[(i + 1) % n];
    if (p2.y() < p1.y()) std::swap(p1, p2);
    // With the lower end left out, a corner where the outline continues downwards counts once:
    // edges over 0 to 5 and 5 to 10 give one crossing at y = 5, not two.
    if (y < p1.y() || y >= p2.y()) continue;
    const double cx = p1.x() + (p2.x() - p1.x()) / (p2.y() - p1.y()) * (y - p1.y());
    if (cx <= x) inside = !inside;
  }
  return inside;
}

ARGB GpPathGradientBrush::At(double wx, double wy, double, double) const {
  if (points.size() < 3) return 0;
  // The lookup is checked against the centre alone, so the points must stay as they were when it
  // was built.
  if (lookup.sectors.start.empty() || lookup.centre != centre) MakeLookup();
  return Inside(wx, wy) ? Inner(wx, wy) : 0;
}

// Along a level row the outline's crossings are found once; a pixel is inside when an odd number
// of them lie at or left of it, as Inside counts.
void GpPathGradientBrush::Row(QPointF W, QPointF DW, QPointF P, QPointF DP, int Count, QRgb* Out) const {
  // The sweep below moves forward only, over crossings of a single height, so it needs a level row
  // that runs to the right. Other rows go pixel by pixel through At.
  if (DW.y() != 0 || DW.x() <= 0 || points.size() < 3) {
    GpBrush::Row(W, DW, P, DP, Count, Out);
    return;
  }
  if (lookup.sectors.start.empty() || lookup.centre != centre) MakeLookup();
  const double y = W.y();
  if (y < lookup.top || y > lookup.bottom) {
    std::fill(Out, Out + Count, 0u);
    return;
  }
  const int bandCount = static_cast<int>(lookup.bands.start.size()) - 1;
  const int b = std::clamp(static_cast<int>((y - lookup.top) / lookup.bandHeight), 0, bandCount - 1);
  const std::size_t n = points.size();
  // Each edge gives at most one crossing, so the band's edge count bounds the array. Up to 64 fit
  // on the stack, and longer lists take the vector.
  double crossings[64];
  std::vector<double> many;
  double* xs = crossings;
  const int edges = lookup.bands.start[b + 1] - lookup.bands.start[b];
  if (edges > 64) {
    many.resize(static_cast<std::size_t>(edges));
    xs = many.data();
  }
  int found = 0;
  for (int k = lookup.bands.start[b]; k < lookup.bands.start[b + 1]; ++k) {
    const int i = lookup.bands.edges[static_cast<std::size_t>(k)];
    QPointF p1 = points[i], p2 = points[(i + 1) % n];
    if (p2.y() < p1.y()) std::swap(p1, p2);
    if (y < p1.y() || y >= p2.y()) continue;
    xs[found++] = p1.x() + (p2.x() - p1.x()) / (p2.y() - p1.y()) * (y - p1.y());
  }
  // The crossings come in outline order, while the sweep needs them from left to right.
  std::sort(xs, xs + found);
  int passed = 0;
  for (int i = 0; i < Count; ++i) {
    // Computed from i each time, so rounding errors don't add up along the row. With crossings at
    // 2 and 8, x = 1.5 has passed none, 2.5 one and is inside, 8.5 two and is outside.
    const double x = W.x() + i * DW.x();
    while (passed < found && xs[passed] <= x) ++passed;
    Out[i] = (passed & 1) != 0 ? qPremultiply(Inner(x, y)) : 0;
  }
}

// The colour at a point already known to be inside. s is 0 on the outline and 1 at the centre, and
// the lookup must have been built for the current centre.
ARGB GpPathGradientBrush::Inner(double wx, double wy) const {
  const double dx = wx - centre.x(), dy = wy - centre.y();
  double s = 1;
  ARGB edge = surround.empty() ? 0xFFFFFFFF : surround.front();
  // At the centre itself there is no direction to follow, so s stays 1.
  if (std::abs(dx) > 1e-9 || std::abs(dy) > 1e-9) {
    // The outline's edge the ray from the centre through the point meets first beyond it: with
    // den the cross product of the ray and the edge, the ray meets the edge at k times its length
    // (k = reach / den) and at u along the edge (u = cross(start, ray) / den); both are compared
    // multiplied out and divided only for a hit.
    double best = -1;
    const std::size_t n = points.size();
    const int sector = SectorOf(dx, dy);
    for (int j = lookup.sectors.start[sector]; j < lookup.sectors.start[sector + 1]; ++j) {
      const std::size_t i = static_cast<std::size_t>(lookup.sectors.edges[static_cast<std::size_t>(j)]);
      const EdgeRay& r = lookup.rays[i];
      const double den = dx * r.ey - dy * r.ex;
      // The ray runs parallel to the edge, so there is no meeting point to compute.
      if (std::abs(den) < 1e-12) continue;
      // Turning both sides by den's sign makes m positive, so the comparisons below hold for edges
      // of either direction.
      const double sign = den > 0 ? 1 : -1, m = den * sign;
      const double uu = (r.ax * dy - r.ay * dx) * sign, kk = r.reach * sign;
      // The margins let a ray through a corner hit at least one of its two edges, and let a point
      // on the outline count although rounding puts k just below 1.
      if (uu < -1e-9 * m || uu > (1 + 1e-9) * m || kk < (1 - 1e-6) * m) continue;
      const double k = kk / m;
      if (best < 0 || k < best) {
        best = k;
        if (surround.size() > 1) {
          const double u = uu / m;
          // The colours are spread over the outline by edge number, not by length. With 4 edges
          // and 2 colours, the middle of edge 1 gives f = 1.5 / 4 * 2 = 0.75, three quarters of
          // the way from the first colour to the second.
          const double f = (i + std::clamp(u, 0.0, 1.0)) / n * surround.size();
          const std::size_t i0 = std::min(static_cast<std::size_t>(f), surround.size() - 1);
          // From the last colour's index on, both ends are that colour and it stays constant.
          const std::size_t i1 = std::min(i0 + 1, surround.size() - 1);
          edge = Lerp(surround[i0], surround[i1], f - std::floor(f));
        }
      }
    }
    // best is how many times farther the outline is than the point: 4 gives s = 0.75, and 1, on
    // the outline, gives 0. Without a hit s stays 1.
    if (best > 0) s = 1 - 1 / best;
  }
  // A preset blend replaces both the centre and the outline colours. Its positions run from the
  // outline at 0 to the centre at 1, so with stops at 0, 0.5 and 1 an s of 0.25 mixes the first
  // two colours equally.
  if (!blendColors.empty()) {
    if (s <= blendPositions.front()) return blendColors.front();
    for (std::size_t i = 1; i < blendColors.size(); ++i)
      if (s <= blendPositions[i]) {
        const double span = blendPositions[i] - blendPositions[i - 1];
        return Lerp(blendColors[i - 1], blendColors[i], span > 0 ? (s - blendPositions[i - 1]) / span : 1);
      }
    return blendColors.back();
  }
  return Lerp(edge, centreColor, s);
}

GpStatus GdipDeleteBrush(GpBrush* brush) {
  if (brush == nullptr) return StatusInvalidParameter;
  delete brush;
  return StatusOk;
}

GpStatus GdipCreateSolidFill(ARGB color, GpBrush** brush) {
  if (brush == nullptr) return StatusInvalidParameter;
  if (!Started(brush)) return StatusNotInitialized;
  Create<GpSolidBrush>(brush)->color = color;
  return StatusOk;
}

GpStatus GdipCreateHatchBrush(int hatchStyle, ARGB foreColor, ARGB backColor, GpBrush** brush) {
  if (brush == nullptr) return StatusInvalidParameter;
  if (!Started(brush)) return StatusNotInitialized;
  // Tested after Started, so a wrong style also leaves a null brush behind.
  if (hatchStyle < 0 || hatchStyle >= HatchStyleCount) return StatusInvalidParameter;
  auto* b = Create<GpHatchBrush>(brush);
  b->style = hatchStyle;
  b->fore = foreColor;
  b->back = backColor;
  return StatusOk;
}

GpStatus GdipCreateTexture(const GpImage* image, int wrapMode, GpBrush** brush) {
  if (brush == nullptr) return StatusInvalidParameter;
  if (!Started(brush)) return StatusNotInitialized;
  if (image == nullptr || image->image.isNull() || wrapMode < 0 || wrapMode > 4) return StatusInvalidParameter;
  auto* b = Create<GpTextureBrush>(brush);
  // The brush keeps its own image, so later changes to the source don't show in it. The format
  // isn't premultiplied, which suits Row's own premultiplying.
  b->image = image->image.convertToFormat(QImage::Format_ARGB32);
  b->wrap = wrapMode;
  return StatusOk;
}

GpStatus GdipCreateLineBrush(const GpPointF* point1, const GpPointF* point2, ARGB color1, ARGB color2, int wrapMode,
                             GpBrush** brush) {
  if (brush == nullptr) return StatusInvalidParameter;
  if (!Started(brush)) return StatusNotInitialized;
  if (point1 == nullptr || point2 == nullptr || wrapMode < 0 || wrapMode > 3) return StatusInvalidParameter;
  const double dx = point2->X - point1->X, dy = point2->Y - point1->Y, len2 = dx * dx + dy * dy;
  // Two equal points give no direction to divide by.
  if (len2 <= 0) return StatusOutOfMemory;
  auto* b = Create<GpLinearBrush>(brush);
  // Projects a position onto the line from point 1 to point 2. From (10, 0) to (30, 0), ax is 20 /
  // 400 = 0.05 and c is -0.5, so x = 20 gives 0.5.
  b->ax = dx / len2;
  b->ay = dy / len2;
  b->c = -(point1->X * dx + point1->Y * dy) / len2;
  b->color1 = color1;
  b->color2 = color2;
  b->wrap = wrapMode;
  return StatusOk;
}

// Colour 1 on the side of the rectangle where the direction (cos, sin), taken in the rectangle's
// own proportions when scalable, starts; colour 2 on the far corner.
static GpStatus LineFromRect(const GpRectF* rect, ARGB color1, ARGB color2, double angle, bool scalable, int wrapMode,
                             GpBrush** brush) {
  if (brush == nullptr) return StatusInvalidParameter;
  if (!Started(brush)) return StatusNotInitialized;
  if (rect == nullptr || rect->Width <= 0 || rect->Height <= 0 || wrapMode < 0 || wrapMode > 3)
    return rect != nullptr && (rect->Width <= 0 || rect->Height <= 0) ? StatusOutOfMemory : StatusInvalidParameter;
  const double rad = angle * M_PI / 180.0;
  double cx = std::cos(rad), cy = std::sin(rad);
  // Cosine and sine of right angles come out as tiny non-zero values; an exact 0 keeps the
  // gradient constant across its direction.
  if (std::abs(cx) < 1e-12) cx = 0;
  if (std::abs(cy) < 1e-12) cy = 0;
  // Dividing by the sides measures the direction in a unit square. At 45 degrees the gradient then
  // runs from corner to corner, and the other two corners both lie at 0.5, whatever the
  // rectangle's shape.
  const double sx = scalable ? 1.0 / rect->Width : 1.0, sy = scalable ? 1.0 / rect->Height : 1.0;
  const double ax = cx * sx, ay = cy * sy;
  double lo = 0, hi = 0;
  bool first = true;
  // The four corners hold the extremes of the projection. Directions with negative parts, such as
  // 135 degrees, start at another corner than the top left, so lo can be below 0.
  for (double u : {0.0, double(rect->Width)})
    for (double v : {0.0, double(rect->Height)}) {
      const double s = ax * u + ay * v;
      lo = first ? s : std::min(lo, s);
      hi = first ? s : std::max(hi, s);
      first = false;
    }
  const double range = hi - lo;
  if (range <= 0) return StatusOutOfMemory;
  auto* b = Create<GpLinearBrush>(brush);
  b->ax = ax / range;
  b->ay = ay / range;
  // Moves the lowest corner to 0. For X = 50, width 200 and an unscaled angle of 0, c is -0.25, so
  // x = 50 gives 0 and x = 250 gives 1.
  b->c = (-(ax * rect->X + ay * rect->Y) - lo) / range;
  b->color1 = color1;
  b->color2 = color2;
  b->wrap = wrapMode;
  return StatusOk;
}

GpStatus GdipCreateLineBrushFromRect(const GpRectF* rect, ARGB color1, ARGB color2, int mode, int wrapMode,
                                     GpBrush** brush) {
  static const double angles[] = {0, 90, 45, 135};
  if (mode < 0 || mode > 3) {
    // LineFromRect isn't reached on this way out, so the result is cleared here.
    if (brush != nullptr) *brush = nullptr;
    return StatusInvalidParameter;
  }
  return LineFromRect(rect, color1, color2, angles[mode], true, wrapMode, brush);
}

GpStatus GdipCreateLineBrushFromRectWithAngle(const GpRectF* rect, ARGB color1, ARGB color2, float angle,
                                              bool isAngleScalable, int wrapMode, GpBrush** brush) {
  return LineFromRect(rect, color1, color2, angle, isAngleScalable, wrapMode, brush);
}

GpStatus GdipSetLineGammaCorrection(GpBrush* brush, bool useGammaCorrection) {
  if (brush == nullptr || brush->kind != GpBrush::Linear) return StatusInvalidParameter;
  auto* b = static_cast<GpLinearBrush*>(brush);
  b->gamma = useGammaCorrection;
  // The colours were computed with the old setting; an empty table makes the next At build them
  // again.
  b->table.clear();
  return StatusOk;
}

// Gives null for a null brush and for one of another kind, so callers need a single test before
// they use the fields.
static GpPathGradientBrush* PathBrush(GpBrush* brush) {
  return brush != nullptr && brush->kind == GpBrush::PathGradient ? static_cast<GpPathGradientBrush*>(brush)
                                                                  : nullptr;
}

GpStatus GdipCreatePathGradientFromPath(const GpPath* path, GpBrush** brush) {
  if (brush == nullptr) return StatusInvalidParameter;
  if (!Started(brush)) return StatusNotInitialized;
  if (path == nullptr) return StatusInvalidParameter;
  const QList<QPolygonF> polygons = path->Shape().toFillPolygons();
  // Only the first polygon becomes the outline, with its curves already flattened into straight
  // edges.
  if (polygons.isEmpty() || polygons.front().size() < 3) return StatusOutOfMemory;
  auto* b = Create<GpPathGradientBrush>(brush);
  QPolygonF outline = polygons.front();
  // A closed polygon repeats its first point at the end. The edges wrap around by index, so the
  // repeat would add an edge of no length and pull the mean below to one side.
  if (outline.isClosed()) outline.removeLast();
  b->points.assign(outline.begin(), outline.end());
  QPointF sum;
  for (const QPointF& p : b->points) sum += p;
  // The centre starts as the mean of the outline's points and can be moved by
  // GdipSetPathGradientCenterPoint.
  b->centre = sum / static_cast<double>(b->points.size());
  // Counts the elements of the given path, not the flattened points. It is the limit for the
  // number of surround colours.
  b->pointCount = path->path.elementCount();
  b->source = path->Shape();
  QPainterPath one;
  one.addEllipse(path->path.boundingRect());
  // Notes whether the path equals an ellipse drawn in its own bounds, one of the conditions
  // AsRadial asks for.
  b->ellipse = one == path->path;
  return StatusOk;
}

bool GpPathGradientBrush::AsRadial(const QPainterPath& Shape, QBrush& Out) const {
  // A Qt radial gradient can stand in only for the brush's own ellipse with a single outline
  // colour and no preset blend. On false, Out is left as it was.
  if (!ellipse || surround.size() != 1 || !blendColors.empty() || Shape != source) return false;
  const ARGB rim = surround.front();
  if ((rim >> 24) != 0xFF || (centreColor >> 24) != 0xFF) return false;
  const QRectF r = source.boundingRect();
  if (r.width() <= 0 || r.height() <= 0 || std::abs(centre.x() - r.center().x()) > 1e-6 ||
      std::abs(centre.y() - r.center().y()) > 1e-6)
    return false;
  // A circle of the ellipse's width, squeezed to its height.
  QRadialGradient g(QPointF(0, 0), r.width() / 2);
  g.setColorAt(0, QColor::fromRgba(centreColor));
  g.setColorAt(1, QColor::fromRgba(rim));
  Out = QBrush(g);
  // The scale applies before the move. An ellipse of 200 by 100 gets radius 100 and a vertical
  // factor of 0.5, so the circle's lowest point lands 50 below the centre.
  Out.setTransform(QTransform::fromScale(1, r.height() / r.width()) * QTransform::fromTranslate(centre.x(), centre.y()));
  return true;
}

GpStatus GdipSetPathGradientCenterColor(GpBrush* brush, ARGB color) {
  auto* b = PathBrush(brush);
  if (b == nullptr) return StatusInvalidParameter;
  b->centreColor = color;
  return StatusOk;
}

GpStatus GdipSetPathGradientCenterPoint(GpBrush* brush, const GpPointF* point) {
  auto* b = PathBrush(brush);
  if (b == nullptr || point == nullptr) return StatusInvalidParameter;
  // The lookup isn't touched here: At and Row compare its centre with this one and build it anew.
  b->centre = QPointF(point->X, point->Y);
  return StatusOk;
}

GpStatus GdipSetPathGradientCenterPointI(GpBrush* brush, const GpPoint* point) {
  // Tested here because the point is read before the call that would check it.
  if (point == nullptr) return StatusInvalidParameter;
  const GpPointF f{static_cast<float>(point->X), static_cast<float>(point->Y)};
  return GdipSetPathGradientCenterPoint(brush, &f);
}

GpStatus GdipGetPathGradientPointCount(const GpBrush* brush, int* count) {
  // The const is cast away only to share PathBrush; the brush is just read.
  const auto* b = PathBrush(const_cast<GpBrush*>(brush));
  if (b == nullptr || count == nullptr) return StatusInvalidParameter;
  *count = b->pointCount;
  return StatusOk;
}

GpStatus GdipSetPathGradientSurroundColorsWithCount(GpBrush* brush, const ARGB* colors, int* count) {
  auto* b = PathBrush(brush);
  if (b == nullptr || colors == nullptr || count == nullptr || *count < 1 || *count > b->pointCount)
    return StatusInvalidParameter;
  // The colours are copied, so the caller's array may go afterwards. AsRadial asks for exactly one
  // to remain after the loop below.
  b->surround.assign(colors, colors + *count);
  // Trailing repeats of the last colour mean the same as one.
  while (b->surround.size() > 1 && b->surround[b->surround.size() - 2] == b->surround.back()) b->surround.pop_back();
  return StatusOk;
}

GpStatus GdipSetPathGradientPresetBlend(GpBrush* brush, const ARGB* colors, const float* positions, int count) {
  auto* b = PathBrush(brush);
  if (b == nullptr || colors == nullptr || positions == nullptr || count < 2) return StatusInvalidParameter;
  // Inner's search relies on positions that rise from 0 to 1; equal neighbours are allowed.
  // Everything is checked before the first assignment, so a refused call keeps the earlier blend.
  if (positions[0] != 0.0f || positions[count - 1] != 1.0f) return StatusInvalidParameter;
  for (int i = 1; i < count; ++i)
    if (positions[i] < positions[i - 1]) return StatusInvalidParameter;
  b->blendColors.assign(colors, colors + count);
  b->blendPositions.assign(positions, positions + count);
  return StatusOk;
}

GpStatus GdipSetPathGradientWrapMode(GpBrush* brush, int wrapMode) {
  auto* b = PathBrush(brush);
  if (b == nullptr || wrapMode < 0 || wrapMode > 4) return StatusInvalidParameter;
  b->wrap = wrapMode;
  return StatusOk;
}
