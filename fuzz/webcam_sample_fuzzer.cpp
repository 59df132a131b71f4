// Arbitrary samples with arbitrary format descriptions through the web camera's conversion step:
// the first 12 bytes describe the sample (pixel format choice, width, height, claimed filled
// length, format block size), the rest is the buffer. No crash, no read past the buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "media/core/vs_bitmap.h"
#include "media/local/vs_webcam.h"
#include "platform/media/capture/video_device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 12) return 0;
  static const std::uint32_t formats[] = {
      video_format::YUYV,   video_format::YVYU,   video_format::UYVY, video_format::NV12,
      video_format::I420,   video_format::YV12,   video_format::RGB24, video_format::BGR24,
      video_format::BGR32,  video_format::RGB565, video_format::RGB555, video_format::MJPEG,
      VideoFourCC('A', 'Y', 'U', 'V')};
  const std::uint32_t fourCC = formats[Data[0] % (sizeof formats / sizeof formats[0])];
  std::int16_t w, h;
  std::memcpy(&w, Data + 1, 2);
  std::memcpy(&h, Data + 3, 2);
  std::uint32_t claimed;
  std::memcpy(&claimed, Data + 5, 4);
  const std::size_t formatSize = Data[9] % 2 ? sizeof(VIDEOINFOHEADER) : Data[10];
  const bool secondVersion = Data[11] & 1;
  std::vector<std::uint8_t> buffer(Data + 12, Data + Size);

  TVsMediaType type;
  type.SetSubtype(MediaSubtypeOf(fourCC));
  type.SetFormatType(secondVersion ? FORMAT_VideoInfo2 : FORMAT_VideoInfo);
  type.Format().assign(formatSize, 0);
  if (VIDEOINFOHEADER* vi = type.VideoInfo()) {
    vi->bmiHeader.biWidth = w;
    vi->bmiHeader.biHeight = h;
  }
  TVsMediaSample sample;
  sample.Buffer = buffer.empty() ? nullptr : buffer.data();
  sample.Size = buffer.size();
  sample.ActualLength = claimed;  // may claim more than the buffer holds
  sample.MediaType = &type;
  TVsMBitmap frame;
  std::vector<std::uint32_t> scratch;
  (void)ConvertWebCamSample(sample, frame, scratch);
  return 0;
}
