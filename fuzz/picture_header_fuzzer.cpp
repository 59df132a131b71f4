// Random bytes through each picture header reader and through the picture size query (the
// decoder): nothing may crash or hang, and nonsense gives 0 x 0.
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ui/gdiplus/gdip_picture.h"
#include "ui/gdiplus/picture_headers.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (auto reader : {JPEGSizeOf, PNGSizeOf, BMPSizeOf, TIFFSizeOf, GIFSizeOf}) {
    const TPictureSize s = reader(data, size);
    if ((s.Width == 0) != (s.Height == 0) || s.Width < 0 || s.Height < 0) std::abort();
  }
  TQvGDIPPicture picture;
  picture.LoadFromBytes(std::vector<std::uint8_t>(data, data + size));
  if (picture.GetImageSizes() && (picture.Width() <= 0 || picture.Height() <= 0)) std::abort();
  if (!picture.GetImageSizes() && size > 0 && (picture.Width() != 0 || picture.Height() != 0)) std::abort();
  return 0;
}
