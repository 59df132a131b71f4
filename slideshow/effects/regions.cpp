#include "slideshow/effects/regions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "slideshow/effects/random.h"

namespace {

int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

void TComplexRegion::Clear() {
  rects_.clear();
  rects_.shrink_to_fit();
  capacity_ = 0;
  bounds_ = Rect(INT_MAX, INT_MAX, -INT_MAX, -INT_MAX);
}

void TComplexRegion::AddRect(int Left, int Top, int Right, int Bottom) {
  if (Count() == capacity_) {
    capacity_ += 500;
    rects_.reserve(static_cast<std::size_t>(capacity_));
  }
  rects_.push_back(Rect(Left, Top, Right, Bottom));
  bounds_.Left = std::min(bounds_.Left, Left);
  bounds_.Top = std::min(bounds_.Top, Top);
  bounds_.Right = std::max(bounds_.Right, Right);
  bounds_.Bottom = std::max(bounds_.Bottom, Bottom);
}

std::optional<TRegion> TComplexRegion::CreateRegion() const {
  if (rects_.empty()) return std::nullopt;
  return TRegion::FromRects(rects_);
}

std::optional<TRegion> BarRegion(int ax, int ay, int W, int H, int RowMode, int ColumnMode) {
  TComplexRegion r;
  const int e = std::min(W, H) / 50 + 1;
  if (RowMode != 0) {
    if (ax <= W) {
      for (int f = 0; f < H + e; f += 2 * e) {
        if (RowMode == 1 || RowMode == 5) r.AddRect(W - ax, f, W, f + e);
        if (RowMode == 2 || RowMode == 4) r.AddRect(0, f, ax, f + e);
        if (RowMode == 3) {
          r.AddRect(0, f + e, ax, f + 2 * e);
          r.AddRect(W - ax, f, W, f + e);
        }
      }
    } else {
      for (int f = e; f < H + e; f += 2 * e) {
        r.AddRect(0, f - e, W, f);
        if (RowMode == 1 || RowMode == 4) r.AddRect(2 * W - ax, f, W, f + e);
        if (RowMode == 2 || RowMode == 5) r.AddRect(0, f, ax - W, f + e);
      }
    }
  }
  if (ColumnMode != 0) {
    if (ay <= H) {
      for (int g = 0; g < W + e; g += 2 * e) {
        if (ColumnMode == 1 || ColumnMode == 5) r.AddRect(g, H - ay, g + e, H);
        if (ColumnMode == 2 || ColumnMode == 4) r.AddRect(g, 0, g + e, ay);
        if (ColumnMode == 3) {
          r.AddRect(g, H - ay, g + e, H);
          r.AddRect(g + e, 0, g + 2 * e, ay);
        }
      }
    } else {
      for (int g = e; g < W + e; g += 2 * e) {
        r.AddRect(g - e, 0, g, H);
        if (ColumnMode == 1 || ColumnMode == 4) r.AddRect(g, 2 * H - ay, g + e, H);
        if (ColumnMode == 2 || ColumnMode == 5) r.AddRect(g, 0, g + e, ay - H);
      }
    }
  }
  return r.CreateRegion();
}

std::optional<TRegion> ShredRegion(int ax, int ay, int W, int H, int RowMode, int ColumnMode) {
  TComplexRegion r;
  TEffectRandom& random = UnseededRandom();
  const int e = std::min(W, H) / 200 + 1;
  if (RowMode != 0) {
    const int j = ax < W ? W / 10 : 0;
    for (int o = 0; o < H; o += e) {
      const int len = random.Random(2 * j) - j + ax;
      const int bottom = o + e + H % e;
      const int r2 = len / 2, m = W / 2;
      switch (RowMode) {
        case 1: r.AddRect(W - len, o, W, bottom); break;
        case 2: r.AddRect(0, o, len, bottom); break;
        case 3:
          r.AddRect(m - r2, o, m, bottom);
          r.AddRect(m, o, m + r2, bottom);
          break;
        case 4:
          r.AddRect(W - r2, o, W, bottom);
          r.AddRect(0, o, r2, bottom);
          break;
        default: break;
      }
    }
  }
  if (ColumnMode != 0) {
    const int j = ay < H ? H / 10 : 0;
    for (int o = 0; o < W; o += e) {
      const int len = random.Random(2 * j) - j + ay;
      const int right = o + e + W % e;
      const int r2 = len / 2, m = H / 2;
      switch (ColumnMode) {
        case 1: r.AddRect(o, H - len, right, H); break;
        case 2: r.AddRect(o, 0, right, len); break;
        case 3:
          r.AddRect(o, m - r2, right, m);
          r.AddRect(o, m, right, m + r2);
          break;
        case 4:
          r.AddRect(o, H - r2, right, H);
          r.AddRect(o, 0, right, r2);
          break;
        default: break;
      }
    }
  }
  return r.CreateRegion();
}

std::optional<TRegion> SpeckleRegion(int ax, int ay, int W, int H, int RowMode, int ColumnMode) {
  TComplexRegion r;
  TEffectRandom& random = UnseededRandom();
  // One direction: the solid part behind the edge, then cells ahead of it, denser near it.
  auto speckles = [&](int extent, int along, int across, int mode, bool rows) {
    const int g = extent < along ? along / 10 : 0;
    const int c = std::max(g / 20, 2);
    const int n = g / c, l = 3 * g / (4 * c);
    const int half = c / 2;
    // The solid part is the same c-wide band at every step: one rectangle over all of them.
    const int steps = (across + half - 1) / half;
    if (steps > 0) {
      const int a0 = mode == 1 ? along - extent : 0, a1 = mode == 1 ? along : extent, end = (steps - 1) * half + c;
      if (rows)
        r.AddRect(a0, 0, a1, end);
      else
        r.AddRect(0, a0, end, a1);
    }
    for (int p = 0; p < across; p += half) {
      auto add = [&](int a0, int a1) {
        if (rows)
          r.AddRect(a0, p, a1, p + c);
        else
          r.AddRect(p, a0, p + c, a1);
      };
      for (int i = n; i >= 1; --i) {
        const int k = random.Random(i);
        if ((i <= l && k <= 1) || (i > l && k == 0)) {
          const int a = mode == 1 ? along - extent - c * i : extent + c * i - c;
          add(a, a + c);
        }
      }
    }
  };
  if (RowMode == 1 || RowMode == 2) speckles(ax, W, H, RowMode, true);
  if (ColumnMode == 1 || ColumnMode == 2) speckles(ay, H, W, ColumnMode, false);
  return r.CreateRegion();
}

TRegion ArcRegion(int cx, int cy, int Radius, int Count, double EndAngle, double StartAngle) {
  std::vector<TPoint> points;
  points.reserve(static_cast<std::size_t>(std::max(Count, 0)) + 1);
  points.push_back({cx, cy});
  for (int k = 0; k < Count; ++k) {
    const double a = StartAngle + k * (EndAngle - StartAngle) / Count;
    points.push_back({cx + Round(Radius * std::cos(a)), cy + Round(Radius * std::sin(a))});
  }
  return PolygonRegion(points);
}

namespace {

// One edge of a polygon while it is scanned: it covers the rows Top..End-1 and crosses row y at
// X, which steps from row to row along the edge as the polygon scan of the region code does
// (whole-number steps with an error term, so every row gets the same pixel as there).
struct TScanEdge {
  int Top, End, X, D, M, M1, Incr1, Incr2, Winding;

  TScanEdge(TPoint A, TPoint B) {
    const bool down = A.Y < B.Y;  // drawn downward: +1 to the winding number
    const TPoint top = down ? A : B, bottom = down ? B : A;
    Top = top.Y;
    End = bottom.Y;
    Winding = down ? 1 : -1;
    const int dy = bottom.Y - top.Y, dx = bottom.X - top.X;
    X = top.X;
    M = dy == 0 ? 0 : dx / dy;
    if (dx < 0) {
      M1 = M - 1;
      Incr1 = -2 * dx + 2 * dy * M1;
      Incr2 = -2 * dx + 2 * dy * M;
      D = 2 * M * dy - 2 * dx - 2 * dy;
    } else {
      M1 = M + 1;
      Incr1 = 2 * dx - 2 * dy * M1;
      Incr2 = 2 * dx - 2 * dy * M;
      D = -2 * M * dy + 2 * dx;
    }
  }

  void NextRow() {
    if (M1 > 0 ? D > 0 : D >= 0) {
      X += M1;
      D += Incr1;
    } else {
      X += M;
      D += Incr2;
    }
  }
};

// The spans of one row where the winding number is not zero, from the crossings sorted by x.
void WindingSpans(std::vector<std::pair<int, int>>& Crossings, std::vector<std::pair<int, int>>& Spans) {
  std::sort(Crossings.begin(), Crossings.end());
  Spans.clear();
  int winding = 0;
  for (std::size_t i = 0; i + 1 < Crossings.size(); ++i) {
    winding += Crossings[i].second;
    const int from = Crossings[i].first, to = Crossings[i + 1].first;
    if (winding == 0 || from == to) continue;
    if (!Spans.empty() && Spans.back().second == from)
      Spans.back().second = to;
    else
      Spans.emplace_back(from, to);
  }
}

}  // namespace

// The rows are scanned here rather than by the region code, whose polygon regions grow their
// list of rectangles one row at a time (a copy of all of them per row: on a 4K page a triangle's
// region took most of a frame). Rows with the same spans as the row above lengthen its rectangles.
TRegion PolygonRegion(const std::vector<TPoint>& Points) {
  if (Points.size() < 3) return TRegion();
  std::vector<TScanEdge> edges;
  int top = INT_MAX, end = INT_MIN;
  for (std::size_t i = 0; i < Points.size(); ++i) {
    const TPoint a = Points[i == 0 ? Points.size() - 1 : i - 1], b = Points[i];
    if (a.Y == b.Y) continue;
    edges.emplace_back(a, b);
    top = std::min(top, edges.back().Top);
    end = std::max(end, edges.back().End);
  }
  if (edges.empty()) return TRegion();
  std::sort(edges.begin(), edges.end(), [](const TScanEdge& a, const TScanEdge& b) { return a.Top < b.Top; });
  std::vector<TRect> rects;
  std::vector<TScanEdge> active;
  std::vector<std::pair<int, int>> crossings, spans, previous;
  std::size_t next = 0, rowStart = 0;  // rowStart: the first rectangle of the row above
  for (int y = top; y < end; ++y) {
    while (next < edges.size() && edges[next].Top == y) active.push_back(edges[next++]);
    crossings.clear();
    for (const TScanEdge& e : active) crossings.emplace_back(e.X, e.Winding);
    WindingSpans(crossings, spans);
    if (!spans.empty() && spans == previous && rects.size() - rowStart == spans.size()) {
      for (std::size_t i = rowStart; i < rects.size(); ++i) rects[i].Bottom = y + 1;
    } else {
      rowStart = rects.size();
      for (const auto& [from, to] : spans) rects.push_back(Rect(from, y, to, y + 1));
    }
    previous.swap(spans);
    // Edges that end below this row leave; the others step to the next row.
    std::size_t kept = 0;
    for (TScanEdge& e : active)
      if (e.End - 1 != y) {
        e.NextRow();
        active[kept++] = e;
      }
    active.erase(active.begin() + static_cast<std::ptrdiff_t>(kept), active.end());
  }
  return TRegion::FromRects(rects);
}

void RotatePoints(std::vector<TPoint>& Points, int cx, int cy, double Angle) {
  const double c = std::cos(Angle), s = std::sin(Angle);
  for (TPoint& p : Points) {
    const double dx = p.X - cx, dy = p.Y - cy;
    p = {cx + Round(dx * c - dy * s), cy + Round(dx * s + dy * c)};
  }
}
