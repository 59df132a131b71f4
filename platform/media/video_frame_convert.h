// Captured frames to 32-bit pixels (blue in the lowest byte, rows top-down) for the capture
// window's picture, through the platform's scaler for raw formats and libjpeg for MJPEG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/capture/video_device.h"

// The bytes a raw frame of the format needs (its rows at the format's line length); 0 for
// compressed and unknown formats.
std::size_t RawFrameBytes(const TVideoCaptureFormat& Format);
// Whether the frame's pixel format can be converted.
bool CanConvertFrameFormat(std::uint32_t FourCC);
// False, and Pixels untouched, for unknown formats, frames shorter than their format needs and
// damaged JPEG pictures.
bool ConvertFrameToBgra(const TVideoCaptureFrame& Frame, std::vector<std::uint32_t>& Pixels, int& Width, int& Height);
