// Random bytes through each picture header reader and through the picture size query (the
// decoder): nothing may crash or hang, and nonsense gives 0 x 0.
#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/gdiplus/gdip_picture.h"
#include "ui/gdiplus/picture_headers.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::int64_t largest = 0;
  for (auto reader : {JPEGSizeOf, PNGSizeOf, BMPSizeOf, TIFFSizeOf, GIFSizeOf}) {
    const TPictureSize s = reader(data, size);
    if ((s.Width == 0) != (s.Height == 0) || s.Width < 0 || s.Height < 0) std::abort();
    largest = std::max<std::int64_t>(largest, std::int64_t(s.Width) * s.Height);
  }
  // The picture reader takes any "GIF8" start; its screen size stands at bytes 6 to 9.
  if (size >= 10 && std::memcmp(data, "GIF8", 4) == 0)
    largest = std::max<std::int64_t>(largest, std::int64_t(data[6] | data[7] << 8) * (data[8] | data[9] << 8));
  // A picture the header says is large (a GIF's 11308 x 1071 screen fits in 43 bytes) takes
  // seconds to decode under the sanitizers: work, not a hang. The decoder's size limit is the
  // unit tests' matter.
  if (largest > 4 * 1024 * 1024) return 0;
  TQvGDIPPicture picture;
  picture.LoadFromBytes(std::vector<std::uint8_t>(data, data + size));
  if (picture.GetImageSizes() && (picture.Width() <= 0 || picture.Height() <= 0)) std::abort();
  if (!picture.GetImageSizes() && size > 0 && (picture.Width() != 0 || picture.Height() != 0)) std::abort();
  return 0;
}
