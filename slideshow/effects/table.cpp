/*
 * Maps a style number to its display name and drawing procedure, and draws one frame of a
 * transition from an old picture to a new one. Styles count from 1, so the tables hold each one at
 * index Style - 1, while 0 stands for custom drawing and has no entry. A frame starts in
 * RunEffectFrom, which either copies the old picture into the screen and goes on through
 * RunEffect, or hands the old picture to the procedure directly. Both paths turn the progress into
 * pixel extents, pack everything into a TEffectFrame and call the procedure found in the table.
 */
#include "slideshow/effects/effects.h"

#include <array>
#include <utility>

#include "platform/base/textconv.h"
#include "platform/graphics/rastercopy.h"
#include "slideshow/effects/families.h"

namespace {

// The family procedure that draws a style.
TStyleProc FamilyOf(int Style) {
  if (Style == 119) return FadeEffect;
  if ((Style >= 1 && Style <= 57) || (Style >= 129 && Style <= 136) || Style >= 173) {
    if (Style != 58 && Style != 59) return SlideEffect;
  }
  if (Style == 58 || Style == 59 || Style == 69 || Style == 70 || (Style >= 80 && Style <= 85) || Style == 128 ||
      (Style >= 137 && Style <= 143) || (Style >= 146 && Style <= 149) || Style == 153)
    return ShapeEffect;
  if ((Style >= 60 && Style <= 68) || (Style >= 71 && Style <= 79) || (Style >= 86 && Style <= 109) ||
      (Style >= 124 && Style <= 127))
    return BarEffect;
  if ((Style >= 110 && Style <= 118) || Style == 144 || Style == 145 || (Style >= 150 && Style <= 152) ||
      (Style >= 154 && Style <= 167))
    return PolygonEffect;
  // The ranges above leave 120 to 123 and 168 to 172 for this fallback. A style numbered above 172
  // does not get here, because the open-ended test sends it to SlideEffect.
  return PixelEffect;
}

// Table entries receive only the frame, but a family procedure also needs the style number. One
// instance per style fixes that number at compile time, so a plain function pointer is enough.
template <int S>
void Draw(const TEffectFrame& F) {
  FamilyOf(S)(S, F);
}

// Expands the indices 0 to EffectCount - 1 into pointers to Draw<1> up to Draw<EffectCount>. The +
// 1 is what ties index 0 to style 1.
template <std::size_t... I>
constexpr std::array<TEffectProc, sizeof...(I)> Procs(std::index_sequence<I...>) {
  return {&Draw<static_cast<int>(I) + 1>...};
}

// Position is meaning here: the string at index i names style i + 1, so inserting or reordering
// entries shifts the styles after them. One string too many does not compile, but one too few
// leaves a null pointer at the end. The texts are also the keys FindEffect compares with, so
// rewording one changes which names are found.
constexpr std::array<const char*, EffectCount> Names = {
    "Expand from right",
    "Expand from left",
    "Slide in from right",
    "Slide in from left",
    "Reveal from left",
    "Reveal from right",
    "Expand in from right",
    "Expand in from left",
    "Expand in to middle",
    "Expand out from middle",
    "Reveal out from middle",
    "Reveal in from sides",
    "Expand in from sides",
    "Unroll from left",
    "Unroll from right",
    "Build up from right",
    "Build up from left",
    "Expand from bottom",
    "Expand from top",
    "Slide in from bottom",
    "Slide in from top",
    "Reveal from top",
    "Reveal from bottom",
    "Expand in from bottom",
    "Expand in from top",
    "Expand in to middle (horizontal)",
    "Expand out from middle (horizontal)",
    "Reveal from middle (horizontal)",
    "Slide in from top and bottom",
    "Expand in from top and bottom",
    "Unroll from top",
    "Unroll from bottom",
    "Expand from bottom",
    "Expand in from top",
    "Expand from bottom right",
    "Expand from top right",
    "Expand from top left",
    "Expand from bottom left",
    "Slide in from bottom right",
    "Slide in from top right",
    "Slide in from top left",
    "Slide in from bottom left",
    "Reveal from top left",
    "Reveal from bottom left",
    "Reveal from bottom right",
    "Reveal from top right",
    "Appear and Contract to top left",
    "Appear and Contract to bottom left",
    "Appear and Contract to bottom right",
    "Appear and Contract to top right",
    "Appear and Contract to middle",
    "Expand out from centre",
    "Reveal out from centre",
    "Reveal in to centre",
    "Quarters Reveal in to middle",
    "Quarters Expand to middle",
    "Quarters Slide in to middle",
    "Curved Reveal from left",
    "Curved Reveal from right",
    "Bars in from right",
    "Bars in from left",
    "Bars left then right",
    "Bars right then left",
    "Bars from both sides",
    "Uneven shred from right",
    "Uneven shred from left",
    "Uneven shred out from middle (horizontal)",
    "Uneven shred in to middle (horizontal)",
    "Curved Reveal from top",
    "Curved Reveal from bottom",
    "Bars from bottom",
    "Bars from top",
    "Bars top then bottom",
    "Bars bottom then top",
    "Bars from top and bottom",
    "Unven shred from bottom",
    "Uneven shred from top",
    "Uneven shred from horizon",
    "Uneven shred in to horizon",
    "Curved reveal from top left",
    "Curved reveal from top right",
    "Curved reveal from bottom left",
    "Curved reveal from bottom right",
    "Elliptic reveal out from centre",
    "Elliptic reveal in to centre",
    "Criss Cross reveal from bottom right",
    "Criss Cross reveal from top right",
    "Criss Cross reveal from bottom left",
    "Criss Cross reveal from top left",
    "Criss Cross reveal bounce from top left",
    "Criss Cross reveal bounce from bottom left",
    "Criss Cross reveal bounce from top right",
    "Criss Cross reveal bounce from bottom right",
    "Criss Cross reveal from right top and bottom",
    "Criss Cross reveal from left top and bottom",
    "Criss Cross reveal from left right and bottom",
    "Criss Cross reveal from left right and top",
    "Criss Cross reveal from top left right and bottom",
    "Criss Cross reveal from bottom left top right",
    "Uneven shred from bottom and right",
    "Uneven shred from top and right",
    "Uneven shred from bottom and left",
    "Uneven shred from top and left",
    "Uneven shred from horizon and right",
    "Uneven shred from horizon and left",
    "Uneven shred from bottom and vert middle",
    "Uneven shred from top and vert middle",
    "Uneven shred from centre",
    "Uneven shred to centre",
    "Reveal diagonal from top left",
    "Reveal diagonal from top right",
    "Reveal diagonal from bottom left",
    "Reveal diagonal from bottom right",
    "Diagonal sweep from top left bottom right anticlockwise",
    "Diagonal sweep from top left bottom right clockwise",
    "Starburst clockwise from center",
    "Starburst anticlockwise from center",
    "Triangular shred",
    "Fade",
    "Pivot from top left",
    "Pivot from bottom left",
    "Pivot from top right",
    "Pivot from bottom right",
    "Speckle appear from right",
    "Speckle appear from left",
    "Speckle appear from bottom",
    "Speckle appear from top",
    "Random squares appear",
    "Push right",
    "Push left",
    "Push and squeeze right",
    "Push and squeeze left",
    "Push down",
    "Push up",
    "Push and sqeeze down",
    "Push and sqeeze up",
    "Blind vertically",
    "Blind horizontally",
    "Uneven blind from left",
    "Uneven blind from right",
    "Uneven blind from top",
    "Uneven blind from bottom",
    "Rectangular shred",
    "Sweep clockwise",
    "Sweep anticlockwise",
    "Rectangles apear from left and disapear to right",
    "Rectangles apear from right and disapear to left",
    "Rectangles apear from up and disapear to bottom",
    "Rectangles apear from bottom and disapear to up",
    "Rotational rectangle in center",
    "Rotational star in center",
    "Spiral rectangle",
    "Circular shred",
    "Reveal V from left",
    "Reveal V from right",
    "Reveal V from top",
    "Reveal V from bottom",
    "Bow Tie Horizontal",
    "Bow Tie Vertical",
    "Diagonal Cross In",
    "Diagonal Cross Out",
    "Zigzag Horizontal",
    "Zigzag Vertical",
    "Diamond shred",
    "Reveal diamond out from centre",
    "Reveal diamond in to centre",
    "Diagonal Box Out",
    "Pixelate",
    "Dissolve",
    "Random Bars Horizontal",
    "Random Bars Vertical",
    "Channel Mix",
    "Slide out from right",
    "Slide out from left",
    "Slide out from bottom",
    "Slide out from top",
};

const std::array<TEffect, EffectCount>& Table() {
  // Built on the first call and kept until the program ends, so references handed out by Effect
  // stay valid. C++ makes this initialisation thread-safe, which matters because frames can be
  // drawn on a timer thread.
  static const std::array<TEffect, EffectCount> table = [] {
    std::array<TEffect, EffectCount> t{};
    const auto procs = Procs(std::make_index_sequence<EffectCount>());
    for (int i = 0; i < EffectCount; ++i) t[static_cast<std::size_t>(i)] = {Names[static_cast<std::size_t>(i)], procs[static_cast<std::size_t>(i)]};
    return t;
  }();
  return table;
}

}  // namespace

// Style must be 1 to EffectCount. For 0 the index wraps round to a huge unsigned value, and at()
// throws std::out_of_range as it does for a style past the end.
const TEffect& Effect(int Style) { return Table().at(static_cast<std::size_t>(Style - 1)); }

std::string EffectName(int Style) {
  if (Style == 0) return "Custom";
  // Returns an empty string for an unknown style instead of letting Effect throw.
  if (Style < 1 || Style > EffectCount) return {};
  return Effect(Style).Name;
}

// Returns 0 for the custom style and -1 when nothing matches, so callers must test for >= 0. The
// scan runs upwards and the lowest style wins where names repeat: "Expand from bottom" gives 18,
// although style 33 has the same name.
int FindEffect(const std::string& Name) {
  if (SameTextAscii(Name, "Custom")) return 0;
  for (int s = 1; s <= EffectCount; ++s)
    if (SameTextAscii(Name, Effect(s).Name)) return s;
  return -1;
}

// Scales the longer side by the percentage and derives the shorter from that rounded result, which
// keeps X and Y close to the frame's proportions. For 150 x 100 at 33 percent, X is 49.5 rounded
// to 50, and Y is 50 * 100 / 150, rounded to 33.
void EffectExtents(int W, int H, int Progress, int& X, int& Y) {
  if (H <= W) {
    X = MulDiv(W, Progress, 100);
    // A 0 x 0 frame comes through here, since RunEffectFrom computes extents before acting on its
    // size check; the test avoids dividing by zero.
    Y = W == 0 ? 0 : MulDiv(X, H, W);
  } else {
    Y = MulDiv(H, Progress, 100);
    X = H == 0 ? 0 : MulDiv(Y, W, H);
  }
}

// Screen must already hold the old picture, because the null last field gives the procedure no
// separate copy of it. An unknown style, an empty screen or a picture of another size leaves
// Screen as it was.
void RunEffect(int Style, TBitmap& Screen, TBitmap& Picture, int Progress, std::uint32_t Seed) {
  if (Style < 1 || Style > EffectCount) return;
  const int w = Screen.Width(), h = Screen.Height();
  if (w <= 0 || h <= 0 || Picture.Width() != w || Picture.Height() != h) return;
  int x = 0, y = 0;
  EffectExtents(w, h, Progress, x, y);
  Effect(Style).Proc(TEffectFrame{Screen, Picture, w, h, x, y, Progress, Seed, nullptr});
}

void RunEffectFrom(int Style, TBitmap& Screen, TBitmap& Old, TBitmap& Picture, int Progress, std::uint32_t Seed) {
  const int w = Screen.Width(), h = Screen.Height();
  // Direct drawing needs three bitmaps of one size, and Screen must be distinct from both sources,
  // since it is written while they are still being read.
  const bool sized = w > 0 && h > 0 && Old.Width() == w && Old.Height() == h && Picture.Width() == w &&
                     Picture.Height() == h && &Old != &Screen && &Picture != &Screen;
  // These styles get the old picture through the frame: 119 is drawn by FadeEffect, the others by
  // PixelEffect.
  const bool fromOld = Style == 119 || Style == 169 || Style == 172 || (Style >= 120 && Style <= 123);
  int x = 0, y = 0;
  EffectExtents(w, h, Progress, x, y);
  // The expansions inward stretch a part of the new picture over the whole frame once their
  // extent is not zero: nothing of the old picture shows, so it is not copied first.
  // The pushes and squeezes move the old picture out while the new one comes in: between them
  // they write every pixel, reading the old one from Old.
  const bool covered = ((Style >= 7 && Style <= 9) && x > 0) || ((Style >= 24 && Style <= 26) && y > 0) ||
                       (Style >= 129 && Style <= 136) || Style >= 173;
  // A zero extent brings the inward expansions back to the copy. At 200 x 40 and 1 percent, x is 2
  // but y rounds to 0, so style 7 draws directly while style 24 has Old copied first.
  if (!sized || !(fromOld || covered)) {
    CopyBits(Screen, 0, 0, w, h, Old, 0, 0);
    RunEffect(Style, Screen, Picture, Progress, Seed);
    return;
  }
  // Screen still holds whatever was there before, so the procedure has to produce the whole frame
  // from Old and Picture.
  Effect(Style).Proc(TEffectFrame{Screen, Picture, w, h, x, y, Progress, Seed, &Old});
}
