/*
 * Paints and drives three colour pickers: a grid of boxes, a honeycomb of 127 cells and a spectrum
 * picture with an eyedropper. In each, a mouse position becomes a box, a cell or a pixel colour,
 * the state behind it changes, and only the touched rectangles are invalidated; Paint then redraws
 * from that state. A user's pick stores selectedColor_ first and raises OnSelect last, so a
 * handler reads the new colour. The grid needs LayoutBoxes after it is filled, and the spectrum
 * needs LayoutPanel, since hit tests and painting use the rectangles computed there.
 */
#include "ui/dropdown/color_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/resources.h"
#include "platform/gui/custom_cursors.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/hint_windows.h"
#include "platform/gui/key_state.h"
#include "platform/gui/mouse_tracking.h"

namespace {

// The theme palette: six rows of ten, RGB.
constexpr std::uint8_t kPalette[60][3] = {
    {255, 255, 255}, {0, 0, 0},       {238, 236, 225}, {31, 73, 125},   {79, 129, 189},
    {192, 80, 77},   {155, 187, 89},  {128, 100, 162}, {75, 172, 198},  {247, 150, 70},
    {242, 242, 242}, {127, 127, 127}, {221, 217, 195}, {194, 206, 218}, {219, 229, 241},
    {242, 220, 219}, {235, 241, 221}, {229, 224, 236}, {219, 238, 243}, {253, 234, 218},
    {216, 216, 216}, {89, 89, 89},    {196, 189, 151}, {141, 179, 226}, {184, 204, 228},
    {229, 185, 183}, {215, 227, 188}, {204, 193, 217}, {183, 221, 232}, {251, 213, 181},
    {191, 191, 191}, {63, 63, 63},    {147, 137, 83},  {84, 141, 212},  {149, 179, 215},
    {217, 150, 148}, {195, 214, 155}, {178, 162, 199}, {146, 205, 220}, {250, 192, 143},
    {165, 165, 165}, {38, 38, 38},    {73, 68, 41},    {23, 54, 93},    {54, 96, 146},
    {149, 55, 52},   {118, 146, 60},  {95, 73, 122},   {49, 133, 155},  {227, 108, 9},
    {127, 127, 127}, {12, 12, 12},    {29, 27, 16},    {15, 36, 62},    {36, 64, 97},
    {99, 36, 35},    {79, 97, 40},    {63, 49, 81},    {32, 88, 103},   {151, 72, 6},
};

// The honeycomb's colours (TColor values), row by row.
constexpr TColor kCube[127] = {
    0x663300, 0x996633, 0xCC6633, 0x993300, 0x990000, 0xCC0000, 0x660000,                                 // 1
    0x666600, 0x996600, 0xCC9900, 0xCC6600, 0xCC3300, 0xFF0000, 0xFF3333, 0x993333,                       // 2
    0x808000, 0x999900, 0xCCCC33, 0xFFCC00, 0xFF9900, 0xFF6600, 0xFF6633, 0xCC3333, 0x996666,             // 3
    0x669933, 0x99CC00, 0xCCFF00, 0xFFFF00, 0xFFCC33, 0xFF9933, 0xFF9966, 0xFF6666, 0xFF0066, 0xCC0066,   // 4
    0x339933, 0x66CC00, 0x99FF00, 0xCCFF66, 0xFFFF66, 0xFFCC66, 0xFFCC99, 0xFF9999, 0xFF6699, 0xFF3399,
    0xFF0099,  // 5
    0x006600, 0x00CC00, 0x00FF00, 0x99FF66, 0xCCFF99, 0xFFFFCC, 0xFFECCC, 0xFFCCCC, 0xFF99CC, 0xFF66CC,
    0xFF00CC, 0xCC0099,  // 6
    0x003300, 0x008000, 0x33CC33, 0x66FF66, 0x99FF99, 0xCCFFCC, 0xFFFFFF, 0xFFCCFF, 0xFF99FF, 0xFF66FF,
    0xFF00FF, 0xCC00CC, 0x660066,  // 7
    0x006633, 0x009900, 0x33FF66, 0x66FF99, 0x99FFCC, 0xCCFFFF, 0xCCCCFF, 0xCC99FF, 0xCC66FF, 0xCC33FF,
    0x9900CC, 0x800080,  // 8
    0x003333, 0x009966, 0x33FF99, 0x66FFCC, 0x99FFFF, 0x99CCFF, 0x9999FF, 0x9966FF, 0x9933FF, 0x9933CC,
    0x990099,                                                                                             // 9
    0x336666, 0x00CC99, 0x33FFCC, 0x66FFFF, 0x66CCFF, 0x6699FF, 0x807CFF, 0x6600FF, 0x9300D6, 0x663399,   // 10
    0x008080, 0x00CCCC, 0x00FFFF, 0x00CCFF, 0x3399FF, 0x0066FF, 0x5050FF, 0x6600CC, 0x330066,             // 11
    0x336699, 0x0099CC, 0x0099FF, 0x0066CC, 0x0033FF, 0x0000FF, 0x0000CC, 0x330099,                       // 12
    0x003366, 0x006699, 0x0033CC, 0x003399, 0x000099, 0x000080, 0x2100A5,                                 // 13
};

// Hue (0..1) and lightness (0..1) at full saturation as RGB.
TColor HueLightness(double H, double L) {
  // One RGB channel of the hue circle: it ramps up from p to q over the first sixth, holds q until
  // one half, ramps down until two thirds and stays at p for the rest. With L = 0.25, q is 0.5 and
  // p is 0; with L = 0.75, q is 1 and p is 0.5.
  auto channel = [&](double t) {
    // Wraps the shifted hue into 0..1, so that -1/3 becomes 2/3.
    t -= std::floor(t);
    const double q = L < 0.5 ? L * 2 : 1.0;
    const double p = 2 * L - q;
    double v = p;
    if (t < 1.0 / 6) v = p + (q - p) * 6 * t;
    else if (t < 0.5) v = q;
    else if (t < 2.0 / 3) v = p + (q - p) * (2.0 / 3 - t) * 6;
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  // Red, green and blue read the same curve a third of the circle apart. H = 0 with L = 0.5 gives
  // 1, 0 and 0, which is pure red.
  return RGB(channel(H + 1.0 / 3), channel(H), channel(H - 1.0 / 3));
}

// 128 x 128: the hues from left to right, the lightness from near white down to near black.
void PaintSpectrum(TBitmap& B) {
  B.SetPixelFormat(TPixelFormat::pf24bit);
  B.SetSize(128, 128);
  // The half-pixel offset keeps the rows off both extremes: L runs from about 0.996 in row 0 to
  // 0.004 in row 127. The hue ends at 127/128, so the last column does not repeat the red of the
  // first.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) B.Canvas().SetPixel(x, y, HueLightness(x / 128.0, 1.0 - (y + 0.5) / 128.0));
}

// A 32 x 32 eyedropper on magenta (see-through): the tip at the lower left, the bulb at the top
// right.
void PaintEyedropper(TBitmap& B) {
  B.SetSize(32, 32);
  TCanvas& c = B.Canvas();
  c.Brush().SetColor(clFuchsia);
  c.FillRect(Rect(0, 0, 32, 32));
  c.Pen().SetWidth(1);
  // The glass tube: two outlines with a white inside, from the tip up to the collar.
  for (int i = 0; i < 18; ++i) {
    // Each pass paints one row of black, white, black and moves one pixel up and to the right,
    // from x 1..3 at y 30 to x 18..20 at y 13.
    c.SetPixel(1 + i, 30 - i, clBlack);
    c.SetPixel(2 + i, 31 - i - 1, clWhite);
    c.SetPixel(3 + i, 30 - i, clBlack);
    c.SetPixel(2 + i, 30 - i, clWhite);
  }
  // The collar across the tube and the bulb above it.
  for (int i = 0; i < 6; ++i) c.SetPixel(17 + i, 9 + i, clBlack);
  c.Brush().SetColor(clBlack);
  c.Pen().SetColor(clBlack);
  c.Ellipse(Rect(21, 2, 30, 11));
}

// Registers both pictures and builds the eyedropper cursor exactly once per process, however many
// panels are created. The pointer picture must be registered before it can be loaded by name.
void EnsureResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterResourceBitmap("ZUV_SPECTRUM", PaintSpectrum);
    RegisterResourceBitmap("ZUV_POINTER", PaintEyedropper);
    TBitmap pointer;
    LoadResourceBitmap("ZUV_POINTER", pointer);
    // Magenta is the see-through colour, matching the background fill in PaintEyedropper. The hot
    // spot (1, 30) is the first pixel of the tube, so the colour is picked at the visible tip.
    SetCustomCursor(crEyedropper, pointer, clFuchsia, 1, 30);
  });
}

// Draws a one-pixel frame and leaves the inside untouched. The brush is solid again on return
// because callers go on to fill, but the pen keeps the frame's colour.
void Outline(TCanvas& C, const TRect& R, TColor Color) {
  C.Brush().SetStyle(TBrushStyle::bsClear);
  C.Pen().SetColor(Color);
  C.Rectangle(R);
  C.Brush().SetStyle(TBrushStyle::bsSolid);
}

}  // namespace

// May be called repeatedly, since the work behind it runs once; the spectrum panel's constructor
// goes through the same function.
void RegisterColorPanelResources() { EnsureResources(); }

// ---- boxes

void TColorBoxAppearance::Assign(const TPersistent* Source) {
  // A null source or one of another type fails the cast and is left to the base class. Copying the
  // five colours does not trigger a repaint here.
  const auto* s = dynamic_cast<const TColorBoxAppearance*>(Source);
  if (s == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  BorderColor = s->BorderColor;
  OuterBorderColorHot = s->OuterBorderColorHot;
  InnerBorderColorHot = s->InnerBorderColorHot;
  OuterBorderColorSelected = s->OuterBorderColorSelected;
  InnerBorderColorSelected = s->InnerBorderColorSelected;
}

void TColorBoxItem::SetColor(TColor Value) {
  // Setting the same colour again sends no change notice to the collection.
  if (Value == color_) return;
  color_ = Value;
  Changed(false);
}

void TColorBoxItem::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TColorBoxItem*>(Source);
  if (s == nullptr) {
    TCollectionItem::Assign(Source);
    return;
  }
  // The colour goes through the setter so that the collection hears of a change. BoxRect and
  // ColorBoxPos are not copied; the target keeps its own.
  SetColor(s->color_);
  Enabled = s->Enabled;
}

// ---- discrete selector

TCustomColorSelector::TCustomColorSelector(TComponent* AOwner) : TQvCustomColorSelectorPanel(AOwner), boxes_(this) {
  SetBoxColorStyle(1);
  SetParentColor(true);
  // The hot box has to follow the pointer while no button is held.
  TrackMouseMoves(this);
}

// Replaces all boxes with the 60 theme colours. It sets no rectangles; those come from
// LayoutBoxes.
void TCustomColorSelector::FillDiscretePalette() {
  boxes_.Clear();
  for (int i = 0; i < 60; ++i) {
    TColorBoxItem* b = boxes_.Add();
    b->SetColor(RGB(kPalette[i][0], kPalette[i][1], kPalette[i][2]));
    const int row = i / 10;
    // The first row stands alone, while rows 1 to 5 join into one strip per column: a top, three
    // middles and a bottom. Box 37 is in row 3 and so is a middle. This grouping fits a layout of
    // ten columns.
    b->ColorBoxPos = row == 0 ? ipStandAlone : row == 1 ? ipTop : row == 5 ? ipBottom : ipMiddle;
  }
}

void TCustomColorSelector::GetBoxSize(TSize& Size) { Size = {BoxWidth, BoxHeight}; }

// LayoutBoxes reads only the left and top, as the corner of the first box. The right and bottom
// follow the current panel size, which LayoutBoxes is about to change.
void TCustomColorSelector::GetOffsets(TRect& R) {
  R = Rect(OffsetX, OffsetY, Width() - OffsetX, Height() - OffsetY);
}

// Places the boxes row by row and then sizes the panel around them. With 12 x 12 boxes, a gap of
// 4, offsets of 6 and ten columns, the left edges run from 6 to 150 and the width becomes 150 + 12
// + 6 + 1 = 169. An empty collection gets a fixed 100 x 50.
void TCustomColorSelector::LayoutBoxes() {
  if (boxes_.Count() == 0) {
    SetBounds(Left(), Top(), 100, 50);
    return;
  }
  // The boxes may move under the pointer, so the old hot index is dropped until the next mouse
  // move.
  hot_ = -1;
  TSize size{0, 0};
  GetBoxSize(size);
  TRect offsets;
  GetOffsets(offsets);
  const int x0 = offsets.Left, y0 = offsets.Top;
  int x = x0, y = y0, column = 0, right = 0;
  bool gapRow = false;
  const int last = boxes_.Count() - 1;
  for (int i = 0; i <= last; ++i) {
    TColorBoxItem& b = *boxes_.Items(i);
    b.BoxRect = Rect(x, y, x + size.cx, y + size.cy);
    ++column;
    // Stops before advancing, so x and y stay at the last box for the size computed below; a full
    // last row therefore adds no blank row.
    if (i == last) break;
    // One stand-alone box is enough to put a gap below its whole row. Rows of joined boxes get
    // none, so that their side borders meet.
    if (b.ColorBoxPos == ipStandAlone) gapRow = true;
    if (column < ColumnCount) {
      x += size.cx + ColumnGap;
    } else {
      // Keeps the left edge of the last box in the widest finished row. The final maximum with x
      // covers a layout of one unfinished row.
      right = std::max(right, x);
      x = x0;
      y += gapRow ? size.cy + ColumnGap : size.cy;
      column = 0;
      gapRow = false;
    }
  }
  SetBounds(Left(), Top(), std::max(right, x) + size.cx + x0 + 1, y + size.cy + y0);
  Invalidate();
}

// Leaves open the sides where joined boxes touch, so a column of top, middle and bottom boxes
// looks like one framed strip. LineTo does not paint its end point, which is why open ends run one
// pixel further, to r.Bottom or r.Top - 1.
void TCustomColorSelector::DrawOutline(TCanvas& C, const TColorBoxItem& Box) {
  const TRect& r = Box.BoxRect;
  C.Pen().SetColor(appearance_.BorderColor);
  switch (Box.ColorBoxPos) {
    case ipStandAlone:
      C.MoveTo(r.Left, r.Bottom - 1);
      C.LineTo(r.Left, r.Top);
      C.LineTo(r.Right - 1, r.Top);
      C.LineTo(r.Right - 1, r.Bottom - 1);
      C.LineTo(r.Left, r.Bottom - 1);
      break;
    case ipTop:
      C.MoveTo(r.Left, r.Bottom);
      C.LineTo(r.Left, r.Top);
      C.LineTo(r.Right - 1, r.Top);
      C.LineTo(r.Right - 1, r.Bottom);
      break;
    case ipMiddle:
      C.MoveTo(r.Left, r.Top);
      C.LineTo(r.Left, r.Bottom);
      C.MoveTo(r.Right - 1, r.Top);
      C.LineTo(r.Right - 1, r.Bottom);
      break;
    case ipBottom:
      C.MoveTo(r.Left, r.Top);
      C.LineTo(r.Left, r.Bottom - 1);
      C.LineTo(r.Right - 1, r.Bottom - 1);
      C.LineTo(r.Right - 1, r.Top - 1);
      break;
  }
}

void TCustomColorSelector::DrawBox(int Index, TCanvas& C) {
  if (Index < 0 || Index >= boxes_.Count()) return;
  const TColorBoxItem& box = *boxes_.Items(Index);
  TRect r = box.BoxRect;
  if (r.Width() <= 0 || r.Height() <= 0) return;
  TColor outer = appearance_.BorderColor, inner = clNone;
  bool framed = false;
  if (Index == hot_) {
    outer = appearance_.OuterBorderColorHot;
    inner = appearance_.InnerBorderColorHot;
    framed = true;
  }
  // Tested after the hot state, so a box that is both hot and selected shows the selected frame.
  if (Index == selected_) {
    outer = appearance_.OuterBorderColorSelected;
    inner = appearance_.InnerBorderColorSelected;
    framed = true;
  }
  C.Pen().SetWidth(1);
  // A box with clNone gets no fill and shows the panel's background, but its outline or frame is
  // still drawn.
  if (box.Color() != clNone) {
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Brush().SetColor(box.Color());
    C.Pen().SetColor(box.Color());
    C.FillRect(r);
  }
  if (!framed) {
    DrawOutline(C, box);
    return;
  }
  if (outer != clNone) {
    Outline(C, r, outer);
    // The inner frame moves in by one pixel only when an outer one was drawn; without it, the
    // inner frame sits on the box's edge.
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  if (inner != clNone) Outline(C, r, inner);
}

void TCustomColorSelector::Paint() {
  TCanvas& c = Canvas();
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(Color());
  c.FillRect(ClientRect());
  for (int i = 0; i < boxes_.Count(); ++i) DrawBox(i, c);
}

void TCustomColorSelector::InvalidateBox(int Index) {
  // Callers pass -1 for "no box" without checking first.
  if (Index < 0 || Index >= boxes_.Count()) return;
  InvalidateRect(boxes_.Items(Index)->BoxRect);
}

// Right and bottom edges are exclusive, so a pixel between two touching boxes belongs to just one.
// Disabled boxes are found as well; the mouse handlers check Enabled themselves.
int TCustomColorSelector::BoxAtPos(int X, int Y) const {
  for (int i = 0; i < boxes_.Count(); ++i) {
    const TRect& r = boxes_.Items(i)->BoxRect;
    if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) return i;
  }
  return -1;
}

void TCustomColorSelector::SetHot(int Index) {
  if (Index == hot_) return;
  // A disabled box is refused and the present hot box stays. An index of -1 passes and clears the
  // highlight.
  if (Index >= 0 && Index < boxes_.Count() && !boxes_.Items(Index)->Enabled) return;
  const int old = hot_;
  hot_ = -1;
  InvalidateBox(old);
  hot_ = Index;
  InvalidateBox(Index);
}

void TCustomColorSelector::MouseMove(TShiftState Shift, int X, int Y) {
  TQvCustomColorSelectorPanel::MouseMove(Shift, X, Y);
  const int i = BoxAtPos(X, Y);
  // A disabled box is turned into -1 here, because SetHot would ignore its index and leave the
  // previous box highlighted.
  SetHot(i >= 0 && boxes_.Items(i)->Enabled ? i : -1);
}

void TCustomColorSelector::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TQvCustomColorSelectorPanel::MouseUp(Button, Shift, X, Y);
  // The box under the pointer at release is chosen, whichever button was used; the place of the
  // press plays no part.
  const int i = BoxAtPos(X, Y);
  if (i >= 0 && boxes_.Items(i)->Enabled) SelectBox(i);
}

void TCustomColorSelector::WndProc(TMessage& Message) {
  TQvCustomColorSelectorPanel::WndProc(Message);
  // No further moves arrive once the pointer has left, so the highlight has to be cleared here.
  if (Message.Msg == CM_MOUSELEAVE) SetHot(-1);
}

// Refuses a disabled box. With -1 it drops the selection, keeps selectedColor_ and raises no
// event. A valid index raises OnSelect even when that box was already selected.
void TCustomColorSelector::SelectBox(int Index) {
  if (Index >= 0 && Index < boxes_.Count() && !boxes_.Items(Index)->Enabled) return;
  if (selected_ >= 0 && selected_ != Index) {
    const int old = selected_;
    selected_ = -1;
    InvalidateBox(old);
  }
  selected_ = Index;
  if (Index < 0 || Index >= boxes_.Count()) return;
  selectedColor_ = boxes_.Items(Index)->Color();
  InvalidateBox(Index);
  if (OnSelect) OnSelect(this);
}

void TCustomColorSelector::SetSelectedColor(TColor Value) {
  // Also keeps the chosen box when its own colour is set back. The grey 127, 127, 127 is in the
  // theme palette twice, as boxes 11 and 50; without this return, a selected box 50 would jump to
  // 11.
  if (Value == selectedColor_) return;
  selectedColor_ = Value;
  if (Value != clNone)
    for (int i = 0; i < boxes_.Count(); ++i)
      if (boxes_.Items(i)->Color() == Value) {
        // The first box with the colour wins, and SelectBox raises OnSelect, so setting the colour
        // from code can notify too.
        SelectBox(i);
        return;
      }
  // No box has this colour: it stays in selectedColor_, but no box is marked and no event is
  // raised.
  const int old = selected_;
  selected_ = -1;
  InvalidateBox(old);
}

void TCustomColorSelector::SelectFirst() {
  if (boxes_.Count() > 0) SelectBox(0);
}

void TCustomColorSelector::SelectLast() {
  if (boxes_.Count() > 0) SelectBox(boxes_.Count() - 1);
}

void TCustomColorSelector::SelectNext() {
  // Starts at the first box when none is selected and stops at the last one without wrapping.
  if (selected_ + 1 < boxes_.Count()) SelectBox(selected_ < 0 ? 0 : selected_ + 1);
}

void TCustomColorSelector::SelectPrevious() {
  if (selected_ - 1 >= 0) SelectBox(selected_ - 1);
}

// Moves only the highlight; selection, colour and OnSelect are untouched until SelectBox is
// called.
void TCustomColorSelector::HotNext() {
  if (hot_ + 1 < boxes_.Count()) SetHot(hot_ < 0 ? 0 : hot_ + 1);
}

void TCustomColorSelector::HotPrevious() {
  if (hot_ - 1 >= 0) SetHot(hot_ - 1);
}

void TCustomColorSelector::SetBoxColorStyle(int Style) {
  if (Style == boxColorStyle_) return;
  boxColorStyle_ = Style;
  // Styles 1 to 3 all load the same default colours, replacing any set in appearance_. Other
  // values are stored and leave the colours alone.
  if (Style < 1 || Style > 3) return;
  const TColorBoxAppearance defaults;
  appearance_.Assign(&defaults);
}

// Keyboard selection for an open or closed drop-down. The range test works because the virtual key
// codes from VK_PRIOR to VK_DOWN are contiguous and cover just the paging, Home, End and arrow
// keys.
void TCustomColorSelector::HandleKey(std::uint16_t Key, bool EditorEnabled, bool DroppedDown) {
  if (!Enabled() || Key < VK_PRIOR || Key > VK_DOWN) return;
  // While the list is closed and the text can be edited, Left and Right are left to the caret.
  const bool freeArrows = DroppedDown || !EditorEnabled;
  // Moves a whole row and ignores a step past either end. With ten columns, Down from box 4
  // selects 14, while Up would give -6 and does nothing. With no selection, it goes to box 0.
  auto byColumns = [&](int Delta) {
    const int to = selected_ < 0 ? 0 : selected_ + Delta;
    if (to >= 0 && to < boxes_.Count()) SelectBox(to);
  };
  switch (Key) {
    case VK_PRIOR:
    case VK_HOME: SelectFirst(); break;
    case VK_NEXT:
    case VK_END: SelectLast(); break;
    case VK_LEFT:
      if (freeArrows) SelectPrevious();
      break;
    case VK_RIGHT:
      if (freeArrows) SelectNext();
      break;
    case VK_UP:
      if (DroppedDown) byColumns(-ColumnCount);
      else SelectPrevious();
      break;
    case VK_DOWN:
      if (DroppedDown) byColumns(ColumnCount);
      else SelectNext();
      break;
    default: break;
  }
}

// ---- colour cube

TQvColorCubePanel::TQvColorCubePanel(TComponent* AOwner) : TQvCustomColorSelectorPanel(AOwner) {
  SetShowRGBHint(true);
  TrackMouseMoves(this);
  InitCells();
  ResetHot();
}

void TQvColorCubePanel::SetShowRGBHint(bool Value) {
  showRGBHint_ = Value;
  SetShowHint(Value);
}

// Builds 13 rows of 7 up to 13 and back to 7 cells, numbered from 1 to 127. Each row shifts by
// half a cell, 6 pixels, so that the hexagons interlock, and all rows centre on x = 91. Cell 64,
// the white one in the middle, lands at (91, 80).
void TQvColorCubePanel::InitCells() {
  halfWidth_ = 6;
  unit_ = 3;
  int number = 1;
  for (int n = 1; n <= 13; ++n) {
    const int count = n <= 7 ? 6 + n : 20 - n;
    const int x0 = n <= 7 ? 55 - 6 * (n - 1) : 19 + 6 * (n - 7);
    const int y = 20 + 10 * (n - 1);
    for (int k = 0; k < count; ++k, ++number)
      cells_[static_cast<std::size_t>(number)] = {x0 + 12 * k, y, kCube[number - 1]};
  }
}

// The fixed size puts the honeycomb's centre (91, 80) in the middle of the panel.
void TQvColorCubePanel::ResetHot() {
  hot_ = -1;
  SetHeight(160);
  SetWidth(182);
}

// Marks the first cell with exactly this colour, or none. Unlike the grid, it raises no OnSelect.
void TQvColorCubePanel::SetSelectedColor(TColor Value) {
  selectedColor_ = Value;
  selected_ = -1;
  for (int i = 1; i <= 127; ++i)
    if (cells_[static_cast<std::size_t>(i)].Color == Value) {
      selected_ = i;
      break;
    }
  Invalidate();
}

int TQvColorCubePanel::CellAtPos(int X, int Y) const {
  for (int i = 1; i <= 127; ++i) {
    const Cell& c = cells_[static_cast<std::size_t>(i)];
    const int dx = c.X - X, dy = c.Y - Y;
    // Hit test by a circle of radius 6 around each centre. Where circles touch or overlap the
    // lower number wins: (97, 80) lies 6 from both cells 64 and 65 and gives 64. Points in the
    // corners between circles give -1.
    if (dx * dx + dy * dy <= 36) return i;
  }
  return -1;
}

// A hexagon standing on its point, 2 * W wide and 4 * H high: 6 and 3 give 12 by 12. It uses the
// current pen and brush, so a clear brush draws only the ring.
void TQvColorCubePanel::Hexagon(TCanvas& C, const Cell& Where, int W, int H) {
  const int x = Where.X, y = Where.Y;
  C.Polygon({{x - W, y - H}, {x, y - 2 * H}, {x + W, y - H}, {x + W, y + H}, {x, y + 2 * H}, {x - W, y + H}});
}

void TQvColorCubePanel::DrawCell(TCanvas& C, int Number) {
  if (Number < 1 || Number > 127) return;
  const Cell& cell = cells_[static_cast<std::size_t>(Number)];
  C.Pen().SetWidth(1);
  C.Pen().SetColor(cell.Color);
  C.Brush().SetStyle(TBrushStyle::bsSolid);
  C.Brush().SetColor(cell.Color);
  Hexagon(C, cell, halfWidth_, unit_);
  // A plain cell ends here. The hot or selected one gets two rings inside its fill, black or red
  // outside and white within; black wins when it is both.
  if (Number != hot_ && Number != selected_) return;
  C.Brush().SetStyle(TBrushStyle::bsClear);
  C.Pen().SetColor(Number == selected_ ? clBlack : clRed);
  Hexagon(C, cell, 5, 3);
  C.Pen().SetColor(clWhite);
  Hexagon(C, cell, 4, 2);
  // The next cell and the rest of Paint expect a solid brush.
  C.Brush().SetStyle(TBrushStyle::bsSolid);
}

void TQvColorCubePanel::RedrawCell(int Number) {
  if (Number < 1 || Number > 127) return;
  const Cell& c = cells_[static_cast<std::size_t>(Number)];
  // Covers the hexagon with a margin of one pixel on every side; right and bottom are exclusive,
  // hence 2 instead of 1. Cell 64 gives (84, 73, 99, 88).
  InvalidateRect(Rect(c.X - halfWidth_ - 1, c.Y - 2 * unit_ - 1, c.X + halfWidth_ + 2, c.Y + 2 * unit_ + 2));
}

void TQvColorCubePanel::Paint() {
  TCanvas& c = Canvas();
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(Color());
  c.FillRect(ClientRect());
  for (int i = 1; i <= 127; ++i) DrawCell(c, i);
}

void TQvColorCubePanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TQvCustomColorSelectorPanel::MouseDown(Button, Shift, X, Y);
  const int i = CellAtPos(X, Y);
  // A press between the cells keeps the present selection and raises no event.
  if (i < 0) return;
  const int old = selected_;
  selected_ = -1;
  RedrawCell(old);
  selectedColor_ = cells_[static_cast<std::size_t>(i)].Color;
  selected_ = i;
  RedrawCell(i);
  if (OnSelect) OnSelect(this);
}

void TQvColorCubePanel::MouseMove(TShiftState Shift, int X, int Y) {
  TQvCustomColorSelectorPanel::MouseMove(Shift, X, Y);
  const int i = CellAtPos(X, Y);
  // Off the cells only the hint is withdrawn; the ring stays on the last hot cell.
  if (i < 0) {
    if (showRGBHint_) {
      SetHint("");
      CancelHint();
    }
    return;
  }
  // Moving within one cell must not cancel and restart its hint.
  if (i == hot_) return;
  const int old = hot_;
  hot_ = -1;
  RedrawCell(old);
  hot_ = i;
  RedrawCell(i);
  if (showRGBHint_) {
    // The new cell's values; the hint showing for the last cell goes, so that this one shows.
    const std::uint32_t rgb = ColorToRGB(cells_[static_cast<std::size_t>(i)].Color);
    char hint[64];
    std::snprintf(hint, sizeof hint, "Red: %d,  Green: %d,  Blue: %d", GetRValue(rgb), GetGValue(rgb),
                  GetBValue(rgb));
    SetHint(hint);
    CancelHint();
  }
}

// ---- spectrum

TQvColorSpectrumPanel::TQvColorSpectrumPanel(TComponent* AOwner) : TQvCustomColorSelectorPanel(AOwner) {
  // The spectrum picture must be registered before it is loaded by name below.
  EnsureResources();
  // The panel is the image's owner and frees it, so the handlers that capture this do not outlive
  // the panel. Their X and Y are relative to the image.
  image_ = new TImage(this);
  image_->SetParent(this);
  image_->SetBounds(0, 0, 128, 128);
  LoadResourceBitmap("ZUV_SPECTRUM", image_->Picture().Bitmap());
  image_->OnMouseMove = [this](TObject*, TShiftState, int X, int Y) { ImageMouseMove(X, Y); };
  image_->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ImageMouseDown(); };
  image_->SetCursor(crEyedropper);
  // The colour under the pointer is picked up before any button is pressed.
  TrackMouseMoves(image_);
}

// Sizes the panel and places the two colour fields side by side under the picture. With the image
// 128 wide, its left is 11, the selected field spans x 10 to 73 and the hot field 77 to 140, both
// from y 146 to 166. The hot colour starts again as clNone.
void TQvColorSpectrumPanel::LayoutPanel() {
  SetHeight(174);
  SetWidth(150);
  image_->SetLeft((Width() - image_->Width()) / 2);
  image_->SetTop(10);
  const int b = image_->Top() + image_->Height();
  selectedRect_ = Rect(image_->Left() - 1, b + 8, image_->Left() + image_->Width() / 2 - 2, b + 28);
  hotRect_ = Rect(selectedRect_.Right + 4, selectedRect_.Top, image_->Left() + image_->Width() + 1,
                  selectedRect_.Bottom);
  hotColor_ = clNone;
  Invalidate();
}

void TQvColorSpectrumPanel::ImageMouseMove(int X, int Y) {
  TBitmap& picture = image_->Picture().Bitmap();
  if (X < 0 || Y < 0 || X >= picture.Width() || Y >= picture.Height()) return;
  // The colour comes from the spectrum picture itself, never from the screen.
  hotColor_ = picture.Canvas().Pixel(X, Y);
  // One pixel larger than the field, because Paint draws a grey frame just outside it.
  InvalidateRect(Rect(hotRect_.Left - 1, hotRect_.Top - 1, hotRect_.Right + 1, hotRect_.Bottom + 1));
}

void TQvColorSpectrumPanel::ImageMouseDown() {
  // Takes the colour stored by the last ImageMouseMove rather than reading a position, so a move
  // has to arrive before the press.
  selectedColor_ = hotColor_;
  InvalidateRect(Rect(selectedRect_.Left - 1, selectedRect_.Top - 1, selectedRect_.Right + 1, selectedRect_.Bottom + 1));
  if (OnSelect) OnSelect(this);
}

void TQvColorSpectrumPanel::Paint() {
  TCanvas& c = Canvas();
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(Color());
  c.FillRect(ClientRect());
  const TRect img = image_->BoundsRect();
  // Both frames lie outside the image's bounds, where the image does not paint over them.
  Outline(c, Rect(img.Left - 1, img.Top - 1, img.Right + 1, img.Bottom + 1), clWhite);
  Outline(c, Rect(img.Left - 2, img.Top - 2, img.Right + 2, img.Bottom + 2), 0x808080);
  for (const auto& [r, colour] : {std::pair{selectedRect_, selectedColor_}, std::pair{hotRect_, hotColor_}}) {
    Outline(c, Rect(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1), 0x808080);
    // Must follow Outline, which leaves the pen grey; the field then gets a white border inside
    // the grey one.
    c.Pen().SetColor(clWhite);
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(colour);
    c.Rectangle(r);
  }
}
