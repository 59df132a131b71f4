// Picture sizes read from file headers, without decoding: JPEG (start-of-frame segment), PNG
// (IHDR), BMP (info header; top-down files give their real height), TIFF (first directory, either
// byte order) and GIF (first image descriptor). Malformed or truncated data gives 0 x 0; nothing
// throws and every scan ends at the end of the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct TPictureSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TPictureSize&, const TPictureSize&) = default;
};

TPictureSize JPEGSizeOf(const std::uint8_t* data, std::size_t size);
TPictureSize PNGSizeOf(const std::uint8_t* data, std::size_t size);
TPictureSize BMPSizeOf(const std::uint8_t* data, std::size_t size);
TPictureSize TIFFSizeOf(const std::uint8_t* data, std::size_t size);
TPictureSize GIFSizeOf(const std::uint8_t* data, std::size_t size);

// The same on files (Windows-1252 names); a missing or unreadable file gives 0 x 0.
TPictureSize GetJPEGSize(const std::string& fileName);
TPictureSize GetPNGSize(const std::string& fileName);
TPictureSize GetBMPSize(const std::string& fileName);
TPictureSize GetTIFFSize(const std::string& fileName);
TPictureSize GetGIFSize(const std::string& fileName);
// By the file's extension (".JPG", ".JPEG", ".PNG", ".BMP", ".TIF", ".TIFF", ".GIF", any case);
// other extensions give 0 x 0.
TPictureSize GetFileImageSizes(const std::string& fileName);
