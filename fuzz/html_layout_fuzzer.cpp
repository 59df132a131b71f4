// Random markup through the mini-HTML renderer on a small picture: measuring, control queries
// and painting, with pictures from a list and a container and controls of every kind; and random
// bytes through an HTML picture's GIF frame reading. Nothing may crash, hang or read past the text.
// Painted markup is painted once more inside a frame of its own colour: the layout stays inside
// its rectangle.
#include <QApplication>
#include <QStyleFactory>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/image_list.h"
#include "ui/html/html_draw.h"
#include "ui/html/html_picture.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication app(*argc, *argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  return 0;
}

namespace {

// Markup painted in the rectangle (8, 8)-(72, 56) of a picture filled with one colour: the frame
// around it keeps its colour, whatever the markup holds.
void PaintInsideFrame(const std::string& Text, bool WordWrap, TImageList* Images, TPictureContainer* Container) {
  const TColor frame = static_cast<TColor>(0x123456);
  TBitmap surface(80, 64);
  TCanvas& c = surface.Canvas();
  c.Brush().SetColor(frame);
  c.FillRect(Rect(0, 0, 80, 64));
  const TRect r = Rect(8, 8, 72, 56);
  std::string anchorValue, plain, focusValue, title, controlId, controlValue, controlType;
  int width = 0, height = 0, anchors = 0, mouseAnchor = 0;
  TRect hover, controlRect;
  DrawHTMLMarkup(&c, Text, r, Images, -1, -1, -1, -1, 1, false, false, false, false, false, false, WordWrap, true,
                 "", 1.0, clBlue, clNone, clNone, clGray, anchorValue, plain, focusValue, title, width, height,
                 anchors, mouseAnchor, hover, controlRect, controlId, controlValue, controlType, nullptr, Container, 0,
                 1.0, bdLeftToRight);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 80; ++x)
      if ((x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom) && surface.Canvas().Pixel(x, y) != frame)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode == 0xFF) {
    THTMLPicture picture;
    picture.LoadFromBytes(std::vector<std::uint8_t>(data + 1, data + size));
    const int frames = picture.CountFrames();
    if (frames < -1) std::abort();
    picture.SetFrame(2);
    return 0;
  }
  static TImageList images;
  static TPictureContainer container;
  static THTMLPictureCache cache;
  static bool ready = false;
  if (!ready) {
    images.SetSize(8, 8);
    TBitmap strip(24, 8);
    images.AddMasked(strip, clWhite);
    TBitmap logo(6, 4);
    logo.Canvas().Brush().SetColor(clRed);
    logo.Canvas().FillRect(Rect(0, 0, 6, 4));
    TPictureItem* item = container.Items().Add();
    item->SetName("logo");
    item->Picture().LoadFromBytes(logo.SaveToBytes());
    ready = true;
  }
  if (cache.Count() > 16) cache.FreeAll();
  TBitmap surface(64, 48);
  TCanvas& c = surface.Canvas();
  std::string anchorValue, plain, focusValue, title, controlId = "e1", controlValue, controlType;
  int width = 0, height = 0, anchors = 0, mouseAnchor = 0;
  TRect hover, controlRect;
  const bool measureOnly = (mode & 3) == 0;
  const bool controlQuery = (mode & 3) == 1;
  const bool wordWrap = (mode & 4) != 0;
  DrawHTMLMarkup(&c, text, Rect(0, 0, 64, 48), &images, (mode >> 3) & 31, (mode >> 2) & 31, 0, 1, 1, controlQuery,
                 measureOnly, (mode & 0x80) != 0, false, (mode & 0x40) != 0, (mode & 0x20) != 0, wordWrap, true, "b1",
                 1.0, clBlue, clYellow, clRed, clGray, anchorValue, plain, focusValue, title, width, height, anchors,
                 mouseAnchor, hover, controlRect, controlId, controlValue, controlType, &cache, &container, 0, 1.0,
                 bdLeftToRight);
  if (width < 0 || height <= 0 || anchors < 0) std::abort();
  if (!measureOnly && !controlQuery) PaintInsideFrame(text, wordWrap, &images, &container);
  return 0;
}
