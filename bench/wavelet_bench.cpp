// Wavelet codec speed and size at quality 75 on 640x480 and 1920x1080 test pictures, next to
// libjpeg at the JPEG quality that gives the nearest PSNR not below the wavelet's (searched on the
// same picture). Encode and decode are timed interleaved on the same input; prints medians in
// source megabytes (32-bit pixels) per second, stream sizes, and the ratios wavelet / libjpeg.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "jpeg_loops.h"

#include "media/codec/vs_wavelet.h"
#include "platform/base/streams.h"

namespace {

using Clock = std::chrono::steady_clock;

// Mixes smooth ramps, a sharp-edged disc and bar, and faint noise, so both codecs meet flat areas
// as well as hard edges. Nothing random enters, so a given size gives the same picture on every
// run.
TVsMBitmap TestPicture(int w, int h) {
  TVsMBitmap b(w, h);
  std::uint32_t noise = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Unsigned arithmetic wraps, which keeps the sequence well defined; bits 16 to 18 give an
      // offset n from -3 to 4.
      noise = noise * 1103515245u + 12345u;
      const int n = static_cast<int>((noise >> 16) & 7) - 3;
      // Blue rises by one every 6 steps of x + y and wraps at 1536: 640x480 ends at 186, while
      // 1920x1080 gets one sharp diagonal edge.
      int r = x * 255 / w, g = y * 255 / h, bl = ((x + y) / 6) & 255;
      const int dx = x - w / 3, dy = y - h / 2;
      if (dx * dx + dy * dy < (h / 5) * (h / 5)) r = 220, g = 50, bl = 40;
      if (x > w * 2 / 3 && x < w * 5 / 6 && y > h / 4 && y < h * 3 / 4) r = g = bl = 25;
      // Without the clamp, a sum below 0 or above 255 would spill into the neighbouring channels
      // when packed.
      r = std::clamp(r + n, 0, 255);
      g = std::clamp(g + n, 0, 255);
      bl = std::clamp(bl + n, 0, 255);
      b.ScanLine(y)[x] = 0xFF000000u | (r << 16) | (g << 8) | bl;
    }
  return b;
}

// Drops the top byte and packs R, G, B without padding, the layout that JpegEncode's row stride
// and Psnr rely on.
std::vector<std::uint8_t> Rgb(const TVsMBitmap& b) {
  std::vector<std::uint8_t> out;
  out.reserve(b.GetPixelCount() * 3);
  for (std::size_t i = 0; i < b.GetPixelCount(); ++i) {
    const std::uint32_t p = b.Pixels()[i];
    out.push_back((p >> 16) & 255);
    out.push_back((p >> 8) & 255);
    out.push_back(p & 255);
  }
  return out;
}

std::vector<std::uint8_t> JpegEncode(const std::vector<std::uint8_t>& rgb, int w, int h, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  // Given a null buffer, libjpeg allocates and grows one itself; the caller owns it, hence the
  // free once the bytes are copied.
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &mem, &size);
  info.image_width = w;
  info.image_height = h;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space and reset the quality, so this call belongs between
  // those two settings.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const std::size_t row = static_cast<std::size_t>(w) * 3;
  while (info.next_scanline < info.image_height) {
    JSAMPROW line = const_cast<std::uint8_t*>(rgb.data()) + row * info.next_scanline;
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<std::uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&info);
  std::free(mem);
  return out;
}

// Walks a's length, so b must be at least as long. Identical input returns 99 instead of dividing
// by zero; a mean square error of 6.5025 gives 40 dB.
double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    sum += d * d;
  }
  const double mse = sum / a.size();
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void Run(int w, int h, int runs) {
  const TVsMBitmap picture = TestPicture(w, h);
  const std::vector<std::uint8_t> rgb = Rgb(picture);
  TWavelet coder, decoder;
  auto encode = [&](TMemoryStream& s) {
    s.Clear();
    coder.LoadBitmap(picture);
    coder.ResetCodingParameters();
    coder.SetQuality(75);
    coder.EncodeToStream(s);
  };
  TMemoryStream stream;
  encode(stream);
  stream.SetPosition(0);
  decoder.DecodeFromStream(stream);
  const double wPsnr = Psnr(rgb, Rgb(decoder.GetBitmap()));

  // Stays 100 if no quality reaches the wavelet's PSNR; otherwise the upward search stops at the
  // first that does.
  int jq = 100;
  std::vector<std::uint8_t> jpeg, back;
  for (int q = 5; q <= 100; ++q) {
    jpeg = JpegEncode(rgb, w, h, q);
    RawJpegDecode(jpeg, back, false);
    if (Psnr(rgb, back) >= wPsnr) {
      jq = q;
      break;
    }
  }
  jpeg = JpegEncode(rgb, w, h, jq);
  RawJpegDecode(jpeg, back, false);
  const double jPsnr = Psnr(rgb, back);

  std::vector<double> we, wd, je, jd;
  // The first two rounds are warm-up and are not recorded, so runs samples remain for each median.
  for (int i = 0; i < runs + 2; ++i) {
    auto t0 = Clock::now();
    encode(stream);
    auto t1 = Clock::now();
    stream.SetPosition(0);
    decoder.DecodeFromStream(stream);
    auto t2 = Clock::now();
    const std::vector<std::uint8_t> j = JpegEncode(rgb, w, h, jq);
    auto t3 = Clock::now();
    RawJpegDecode(j, back, false);
    auto t4 = Clock::now();
    if (i < 2) continue;
    we.push_back(Ms(t0, t1));
    wd.push_back(Ms(t1, t2));
    je.push_back(Ms(t2, t3));
    jd.push_back(Ms(t3, t4));
  }
  // At four bytes a pixel, 640x480 is 1.2288 MB, so a 10 ms median prints as 122.9 MB/s.
  const double mb = static_cast<double>(picture.GetDataSize()) / 1e6;
  const double mwe = Median(we), mwd = Median(wd), mje = Median(je), mjd = Median(jd);
  std::printf("%dx%d, median of %d runs\n", w, h, runs);
  std::printf("  wavelet Q75      PSNR %5.2f dB  %8zu bytes  encode %7.1f MB/s  decode %7.1f MB/s\n", wPsnr,
              static_cast<std::size_t>(stream.Size()), mb / mwe * 1000, mb / mwd * 1000);
  std::printf("  libjpeg Q%-3d     PSNR %5.2f dB  %8zu bytes  encode %7.1f MB/s  decode %7.1f MB/s\n", jq, jPsnr,
              jpeg.size(), mb / mje * 1000, mb / mjd * 1000);
  // Speed ratios divide libjpeg's time by the wavelet's: 5 ms against 10 ms prints 0.500, so above
  // 1 means the wavelet is faster.
  std::printf("  wavelet/libjpeg  size %.2f  encode speed %.3f  decode speed %.3f\n",
              static_cast<double>(stream.Size()) / jpeg.size(), mje / mwe, mjd / mwd);
}

}  // namespace

int main() {
  Run(640, 480, 21);
  Run(1920, 1080, 9);
  return 0;
}
