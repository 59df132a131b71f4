// Geometry of the round pan/tilt pad: the home disc in the middle, the four arrows around it and
// which of them a point of the pad hits. W and H are the pad's client size; the pad is usually
// square (50 x 50 by default).
#pragma once

#include <cstdint>
#include <optional>

// The pad's elements a point hits or a key or button presses.
struct TVsCamPadFlags {
  bool Home = false, Left = false, Right = false, Up = false, Down = false;
  bool Any() const { return Home || Left || Right || Up || Down; }
  bool operator==(const TVsCamPadFlags&) const = default;
};

// The camera move code of the flags (first match: home 0; left+up 7; left+down 9; right+up 8;
// right+down 10; left 3; right 5; up 4; down 6); nothing without a flag.
std::optional<std::uint8_t> CamPadDirectionOf(const TVsCamPadFlags& Flags);

// The directions of (X, Y) seen from (CX, CY): home only when nearer than HomeRadius (and
// WithHome); else each direction whose 120-degree sector around its axis holds the point, so a
// point between 30 and 60 degrees off an axis has two.
TVsCamPadFlags CamDirectionsAround(int X, int Y, int CX, int CY, int HomeRadius, bool WithHome);

// The elements under (X, Y): inside the home disc only home; else each arrow whose 120-degree
// sector around its axis holds the point.
TVsCamPadFlags CamPadHitTest(int W, int H, int X, int Y);

struct TVsCamPadArrow {
  // Tip, then the two corners of the base.
  int X[3] = {}, Y[3] = {};
};

struct TVsCamPadGeometry {
  int CenterX = 0, CenterY = 0;
  int HomeRadius = 0;   // of the hit area and the shaded disc
  int RingOuter = 0;    // outer radius of the shaded ring
  int ArrowSize = 0;    // height and base width of an arrow
  int TipDistance = 0;  // from the centre to each arrow's tip
  TVsCamPadArrow Up, Right, Down, Left;
};

TVsCamPadGeometry CamPadGeometry(int W, int H);
