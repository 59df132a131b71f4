// Three-dimensional edges of controls: stands in for the GDI call DrawEdge with the system
// colours of the edges (light, highlight, shadow, dark shadow) and its BDR_, EDGE_ and BF_ flags.
#pragma once

#include "platform/graphics/canvas.h"

constexpr unsigned BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8;
constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER, EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
                   EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER, EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr unsigned BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8, BF_RECT = 0xF, BF_MIDDLE = 0x800,
                   BF_SOFT = 0x1000, BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000;

// Draws the edge's outer and inner line on the sides the flags name; BF_MIDDLE fills the inside
// with the face colour, BF_ADJUST shrinks R by the lines drawn. False for an empty rectangle.
bool DrawEdge(TCanvas& Canvas, TRect& R, unsigned Edge, unsigned Flags);
