/*
 * Draws a control's edge as up to two nested one-pixel rings, then fills the middle on request.
 * DrawEdge picks each ring's colours from the flags, and Ring paints the sides and shrinks the
 * working rectangle, so the next step starts inside. The canvas's brush keeps the last colour
 * used.
 */
#include "platform/graphics/draw_edge.h"

namespace {

// One ring of the edge: top-left colour, bottom-right colour.
void Ring(TCanvas& c, TRect& r, unsigned flags, TColor topLeft, TColor bottomRight) {
  auto line = [&](TColor color, int x0, int y0, int x1, int y1) {
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(color);
    c.FillRect(Rect(x0, y0, x1, y1));
  };
  if (flags & BF_LEFT) line(topLeft, r.Left, r.Top, r.Left + 1, r.Bottom);
  if (flags & BF_TOP) line(topLeft, r.Left, r.Top, r.Right, r.Top + 1);
  // Right and bottom come after left and top, so they win the corners they share.
  if (flags & BF_RIGHT) line(bottomRight, r.Right - 1, r.Top, r.Right, r.Bottom);
  if (flags & BF_BOTTOM) line(bottomRight, r.Left, r.Bottom - 1, r.Right, r.Bottom);
  if (flags & BF_LEFT) ++r.Left;
  if (flags & BF_TOP) ++r.Top;
  if (flags & BF_RIGHT) --r.Right;
  if (flags & BF_BOTTOM) --r.Bottom;
}

}  // namespace

bool DrawEdge(TCanvas& Canvas, TRect& R, unsigned Edge, unsigned Flags) {
  if (R.IsEmpty()) return false;
  TRect r = R;
  const bool mono = (Flags & BF_MONO) != 0, flat = (Flags & BF_FLAT) != 0;
  // Outer ring.
  if (Edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
    if (mono) Ring(Canvas, r, Flags, clWindowText, clWindowText);
    else if (flat) Ring(Canvas, r, Flags, clBtnShadow, clBtnShadow);
    else if (Edge & BDR_RAISEDOUTER) Ring(Canvas, r, Flags, (Flags & BF_SOFT) ? clBtnHighlight : cl3DLight, cl3DDkShadow);
    else Ring(Canvas, r, Flags, clBtnShadow, clBtnHighlight);
  }
  // Inner ring.
  if (Edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
    if (mono || flat) Ring(Canvas, r, Flags, clBtnFace, clBtnFace);
    else if (Edge & BDR_RAISEDINNER) Ring(Canvas, r, Flags, (Flags & BF_SOFT) ? cl3DLight : clBtnHighlight, clBtnShadow);
    else Ring(Canvas, r, Flags, cl3DDkShadow, cl3DLight);
  }
  if ((Flags & BF_MIDDLE) && !r.IsEmpty()) {
    Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    Canvas.Brush().SetColor(mono ? clWindow : clBtnFace);
    Canvas.FillRect(r);
  }
  // With all four sides and both rings, (0, 0, 10, 10) becomes (2, 2, 8, 8); sides not named in
  // the flags stay put.
  if (Flags & BF_ADJUST) R = r;
  return true;
}
