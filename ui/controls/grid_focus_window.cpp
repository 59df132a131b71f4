/*
 * Builds a soft coloured frame and shows it around a grid cell as a per-pixel-alpha popup.
 * ShowAroundCell draws a rounded outline into a mask, blurs it, turns it into the alpha of a flat
 * colour image and hands the result to ShowPicture. The blur runs in two passes, rows then
 * columns, and works fully only near the edges, repeating one finished row and column across the
 * middle. Mask and image are 24-bit, while the finished picture is 32-bit.
 */
#include "ui/controls/grid_focus_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gui/layered_window.h"

namespace {
constexpr std::uint32_t Channel(std::uint32_t Pixel, int Shift) { return (Pixel >> Shift) & 0xFF; }

struct TGaussKernel {
  std::array<float, 21> Weights{};  // offsets -10 .. 10
  int Taps = 10;
  float W(int k) const { return Weights[static_cast<std::size_t>(k + 10)]; }
};

// A radius below 1 counts as 1. The weights are scaled to sum 1, then the outermost pairs are
// dropped until they hold at least 1/510 of the total, half a grey level, and the rest is scaled
// to 1 again. For Radius 3 the pairs at 10 and 9 weigh about 0.001 and 0.003, so Taps ends at 8.
TGaussKernel MakeGaussKernel(int Radius) {
  TGaussKernel k;
  const double r = std::max(1, Radius);
  float sum = 0;
  for (int i = -10; i <= 10; ++i) {
    const double x = i / r;
    k.Weights[static_cast<std::size_t>(i + 10)] = static_cast<float>(std::exp(-x * x / 2));
    sum += k.Weights[static_cast<std::size_t>(i + 10)];
  }
  for (float& w : k.Weights) w /= sum;
  int j = 10;
  float accumulated = 0;
  while (accumulated < 1.0f / (2 * 255) && j > 1) {
    accumulated += 2 * k.W(j);
    --j;
  }
  k.Taps = j;
  sum = 0;
  for (int i = -j; i <= j; ++i) sum += k.W(i);
  for (int i = -10; i <= 10; ++i)
    k.Weights[static_cast<std::size_t>(i + 10)] = std::abs(i) <= j ? k.W(i) / sum : 0.0f;
  return k;
}

std::uint32_t ClampToByte(float V) {
  if (V < 0) return 0;
  if (V >= 255) return 255;
  return static_cast<std::uint32_t>(V);
}

// Offsets past an end read the end pixel again, so borders do not darken. The result goes to a
// second vector because later pixels still need the unblurred neighbours; the top byte is copied
// unblurred.
void BlurLine(std::vector<std::uint32_t>& Line, const TGaussKernel& K) {
  const int n = static_cast<int>(Line.size());
  std::vector<std::uint32_t> out(Line.size());
  for (int a = 0; a < n; ++a) {
    float b = 0, g = 0, r = 0;
    for (int k = -K.Taps; k <= K.Taps; ++k) {
      const std::uint32_t p = Line[static_cast<std::size_t>(std::clamp(a - k, 0, n - 1))];
      b += K.W(k) * Channel(p, 0);
      g += K.W(k) * Channel(p, 8);
      r += K.W(k) * Channel(p, 16);
    }
    out[static_cast<std::size_t>(a)] =
        (Line[static_cast<std::size_t>(a)] & 0xFF000000u) | (ClampToByte(r) << 16) | (ClampToByte(g) << 8) | ClampToByte(b);
  }
  Line.swap(out);
}
}  // namespace

TGridAlphaMask::TGridAlphaMask() { SetPixelFormat(TPixelFormat::pf32bit); }

void TGridAlphaMask::Assign(const TGraphic& Source) {
  if (&Source == this) return;
  if (const auto* src = dynamic_cast<const TGridAlphaMask*>(&Source)) {
    Opacity = src->Opacity;
    // Rows are copied whole, so the target takes the source's size first.
    SetSize(src->Width(), src->Height());
    SetPixelFormat(TPixelFormat::pf32bit);
    auto& from = const_cast<TGridAlphaMask&>(*src);
    for (int y = 0; y < Height(); ++y)
      std::memcpy(ScanLine(y), from.ScanLine(y), static_cast<std::size_t>(Width()) * 4);
    return;
  }
  TBitmap::Assign(Source);
  SetPixelFormat(TPixelFormat::pf32bit);
}

void TGridAlphaMask::BuildFromMask(TBitmap& Mask, TBitmap& Image, TColor) {
  if (Image.PixelFormat() != TPixelFormat::pf24bit) return;
  const int w = Image.Width(), h = Image.Height();
  SetSize(w, h);
  SetPixelFormat(TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* img = Image.ScanLine(y);
    const std::uint32_t* mask = y < Mask.Height() ? Mask.ScanLine(y) : nullptr;
    std::uint32_t* out = ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Pixels the mask does not reach get alpha 0 and so come out fully transparent.
      const std::uint32_t a = mask && x < Mask.Width() ? Channel(mask[x], 16) : 0;
      // Premultiplies with rounding: colour 151 at alpha 128 gives 75.8, stored as 76.
      auto mul = [a](std::uint32_t c) { return static_cast<std::uint32_t>(std::lround(c * a / 255.0)); };
      out[x] = (a << 24) | (mul(Channel(img[x], 16)) << 16) | (mul(Channel(img[x], 8)) << 8) | mul(Channel(img[x], 0));
    }
  }
}

void DrawRoundRectMask(TBitmap& Bitmap, int Width, int Height, int Radius, int CornerSize, int PenWidth) {
  Bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  Bitmap.SetSize(Width, Height);
  TCanvas& c = Bitmap.Canvas();
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(clBlack);
  c.FillRect(Rect(0, 0, Width, Height));
  // The pen straddles the outline, so an inset of half its width plus 2 pixels keeps the stroke
  // inside the bitmap: pen width 4 puts the outline 4 pixels in.
  const int p = PenWidth / 2;
  c.Pen().SetColor(clWhite);
  c.Pen().SetStyle(TPenStyle::psSolid);
  if (PenWidth < 1) {
    c.Pen().SetWidth(1);
    c.Brush().SetColor(clWhite);
  } else {
    c.Pen().SetWidth(PenWidth);
    c.Brush().SetStyle(TBrushStyle::bsClear);
  }
  c.RoundRect(p + 2, p + 2, Width - p - 2, Height - p - 2, CornerSize, CornerSize);
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Pen().SetWidth(1);
  c.Release();
  if (Radius > 0) BlurBitmap(Bitmap, Radius);
}

void BlurBitmap(TBitmap& Bitmap, int Radius) {
  if (Bitmap.PixelFormat() != TPixelFormat::pf24bit) throw Exception("Blur only works for 24-bit bitmaps");
  const TGaussKernel k = MakeGaussKernel(Radius);
  const int w = Bitmap.Width(), h = Bitmap.Height();
  if (w <= 0 || h <= 0) return;
  std::vector<std::uint32_t> line;
  // Rows near the top and bottom edges; the rows between repeat row 15.
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = Bitmap.ScanLine(y);
    // Row 15 is blurred before any row past 20 copies it, because y rises. Up to a height of 41
    // every row is blurred itself.
    if (y <= 20 || y >= h - 20) {
      line.assign(row, row + w);
      BlurLine(line, k);
      std::copy(line.begin(), line.end(), row);
    } else if (h > 15) {
      std::memcpy(row, Bitmap.ScanLine(15), static_cast<std::size_t>(w) * 4);
    }
  }
  // Columns near the left and right edges; the columns between repeat column 15.
  line.resize(static_cast<std::size_t>(h));
  // This pass reads the rows already blurred; together the two passes make the two-dimensional
  // blur.
  for (int x = 0; x < w; ++x) {
    if (x <= 20 || x >= w - 20) {
      for (int y = 0; y < h; ++y) line[static_cast<std::size_t>(y)] = Bitmap.ScanLine(y)[x];
      BlurLine(line, k);
      for (int y = 0; y < h; ++y) Bitmap.ScanLine(y)[x] = line[static_cast<std::size_t>(y)];
    } else if (w > 15) {
      for (int y = 0; y < h; ++y) Bitmap.ScanLine(y)[x] = Bitmap.ScanLine(y)[15];
    }
  }
}

TGridFocusWindow::TGridFocusWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 0, 0);
  SetColor(clRed);
  MakeLayeredPopup(this);
  Hide();  // until it has a picture to show
}

void TGridFocusWindow::ShowPicture(const TGridAlphaMask& Picture, TPoint ScreenPos) {
  // The picture goes in before Show, so the window does not appear without it.
  UpdateLayeredPicture(this, Picture, ScreenPos, Picture.Opacity);
  if (!Visible()) Show();
}

void TGridFocusWindow::ShowAroundCell(const TRect& ScreenCell) {
  // A 100 x 20 cell gives a 109 x 29 picture reaching 4 pixels out on the left and top and 5 on
  // the right and bottom.
  const int w = ScreenCell.Width() + 9, h = ScreenCell.Height() + 9;
  TBitmap mask;
  DrawRoundRectMask(mask, w, h, 3, 5, 4);
  TBitmap image;
  image.SetPixelFormat(TPixelFormat::pf24bit);
  image.SetSize(w, h);
  image.Canvas().Brush().SetColor(RGB(0x97, 0xD3, 0xFD));
  image.Canvas().FillRect(Rect(0, 0, w, h));
  image.Canvas().Release();
  TGridAlphaMask picture;
  picture.BuildFromMask(mask, image, clNone);
  picture.Opacity = 230;
  ShowPicture(picture, Point(ScreenCell.Left - 4, ScreenCell.Top - 4));
}
